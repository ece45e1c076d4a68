// The classic dialog template, read field by field. A template may come from
// a device file, so every field is checked against the bytes it lies in.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/user.h"

namespace plat::dlg {

// A menu, class or title field: 0xFFFF and an ordinal, or a text.
struct TemplateField {
    bool isOrdinal = false;
    WORD ordinal = 0;
    std::u16string text;
};

struct DialogItem {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    // The class's name: the predefined classes' ordinals become their names.
    std::u16string className;
    TemplateField title;
    // Starts with its own size word; empty when the item has none.
    std::span<const BYTE> creationData;
};

struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    // Read, never shown: the phone's dialogs have no menu bar.
    TemplateField menu;
    // Empty for the system "Dialog" class.
    std::u16string className;
    std::u16string title;
    bool hasFont = false;
    WORD pointSize = 0;
    std::u16string face;
    std::vector<DialogItem> items;
};

// False for a template that does not fit its bytes, leaves a string
// unterminated, names a class by an ordinal not built yet, or is otherwise
// malformed. Creation data spans point into bytes.
bool ParseDialogTemplate(std::span<const BYTE> bytes, DialogTemplate *out);

// The bytes a template pointer may be read within: up to the end of the
// resource holding it when it lies inside the module's resource image (an
// empty span when it lies in the image but in no resource's data), else the
// whole address space, as a template the platform or the program built in
// memory is trusted.
std::span<const BYTE> TemplateBytes(HINSTANCE module, const void *dialogTemplate);

}  // namespace plat::dlg
