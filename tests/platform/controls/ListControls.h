// Dialog items and readings shared by the list box and combo box tests.
#pragma once

#include <string>
#include <vector>

#include "../dialogs/DialogFixture.h"

namespace listtest {

inline dlgtest::ItemDesc ListBoxItem(WORD id, short y, short cy, DWORD style)
{
    return dlgtest::ItemDesc{DWORD(WS_VISIBLE | WS_TABSTOP | style), 6, y, 100, cy, id,
                             dlgtest::Field::Ord(dlgtest::kListBox), {}, {}};
}

// cy is the dropped list's height with the field's.
inline dlgtest::ItemDesc ComboItem(WORD id, short y, DWORD style, short cy = 70)
{
    return dlgtest::ItemDesc{DWORD(WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | style), 6, y, 100, cy, id,
                             dlgtest::Field::Ord(dlgtest::kComboBox), {}, {}};
}

// The notification codes the control sent its parent, in order.
inline std::vector<WORD> NotificationsOf(HWND control)
{
    std::vector<WORD> codes;
    for (const wmtest::Event &e : dlgtest::g_seen.Of({WM_COMMAND}))
        if (HWND(e.lParam) == control)
            codes.push_back(HIWORD(e.wParam));
    return codes;
}

// The tmHeight of the control's font, as WM_GETFONT gives it.
inline int FontHeight(HWND control)
{
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, HFONT(SendMessageW(control, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return int(metrics.tmHeight);
}

}  // namespace listtest
