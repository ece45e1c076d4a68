// A dialog template written in memory, in the classic binary layout the
// dialog manager reads: for dialogs the platform builds itself.
#pragma once

#include <string_view>
#include <vector>

#include "platform/user.h"

namespace plat::dlg {

// Ordinals of the predefined classes an item may name.
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kStaticClass = 0x0082;

// The font of the platform's own dialogs.
constexpr WORD kDialogPointSize = 9;
constexpr const char16_t *kDialogFace = u"Tahoma";

class TemplateWriter {
public:
    void Dword(DWORD v)
    {
        Word(WORD(v));
        Word(WORD(v >> 16));
    }
    void Word(WORD v)
    {
        m_bytes.push_back(BYTE(v));
        m_bytes.push_back(BYTE(v >> 8));
    }
    void Text(std::u16string_view text)
    {
        for (char16_t c : text)
            Word(WORD(c));
        Word(0);
    }
    void AlignDword()
    {
        while (m_bytes.size() % 4)
            m_bytes.push_back(0);
    }
    void Rect(const RECT &r)
    {
        for (LONG v : {r.left, r.top, r.right - r.left, r.bottom - r.top})
            Word(WORD(short(v)));
    }
    // A dialog of the "Dialog" class without a menu, in the platform's
    // dialog font; DS_SETFONT is added to the style.
    void Header(DWORD style, DWORD exStyle, WORD items, const RECT &r, std::u16string_view caption)
    {
        Dword(style | DS_SETFONT);
        Dword(exStyle);
        Word(items);
        Rect(r);
        Word(0);  // no menu
        Word(0);  // the "Dialog" class
        Text(caption);
        Word(kDialogPointSize);
        Text(kDialogFace);
    }
    // An item with a predefined class's ordinal, a text title and no
    // creation data.
    void Item(DWORD style, const RECT &r, WORD id, WORD classOrdinal, std::u16string_view title)
    {
        AlignDword();
        Dword(style);
        Dword(0);
        Rect(r);
        Word(id);
        Word(0xFFFF);
        Word(classOrdinal);
        Text(title);
        Word(0);
    }
    const BYTE *Data() const { return m_bytes.data(); }

private:
    std::vector<BYTE> m_bytes;
};

}  // namespace plat::dlg
