// Dialogs whose template is built at run time rather than read from the
// resource module: the stand-ins for windows not built yet show their few
// controls this way, so they need no resources of their own.
#pragma once

#include <vector>

#include "core/framework/BaseDialog.h"

// The predefined control classes a built template names by ordinal.
enum DIALOG_CONTROL_CLASS : WORD {
    DIALOG_CLASS_BUTTON = 0x0080,
    DIALOG_CLASS_EDIT = 0x0081,
    DIALOG_CLASS_STATIC = 0x0082,
};

class CDialogTemplate {
public:
    // Dialog units throughout; the font is the dialogs' own (9 point Tahoma),
    // so the units measure as in the resource module's templates.
    CDialogTemplate(DWORD style, LPCWSTR caption, short x, short y, short cx, short cy);

    void AddControl(WORD id, DIALOG_CONTROL_CLASS controlClass, LPCWSTR text, DWORD style, short x, short y,
                    short cx, short cy);
    int GetControlCount() const { return m_nControls; }

    // Valid until the next AddControl.
    const DLGTEMPLATE *Get() const { return reinterpret_cast<const DLGTEMPLATE *>(m_words.data()); }

private:
    void AddDword(DWORD value);
    void AddText(LPCWSTR text);

    // Words keep the template's two-byte alignment; items start on four.
    std::vector<WORD> m_words;
    int m_nControls = 0;
};

// CBaseDialog::DoModal and CBaseDialog::Create on a built template: the same
// brush, modal count and framework procedure, so the dialog object's map
// gets WM_INITDIALOG and the rest as from a resource template.
int Dialog_DoModalIndirect(CBaseDialog *dialog, HINSTANCE module, const DLGTEMPLATE *dialogTemplate, HWND parent);
BOOL Dialog_CreateIndirect(CBaseDialog *dialog, HINSTANCE module, const DLGTEMPLATE *dialogTemplate, HWND parent);
