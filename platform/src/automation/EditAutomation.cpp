// Tapping in an EDIT as a person would: at the character's place, inside
// its line, through the real input.
#include "platform/automation.h"
#include "platform/gdi.h"
#include "platform/wstring.h"

namespace {

// Gives the height of the control's current font, or 0 without a DC, which leaves the tap at the
// line's top edge.
int LineHeightOf(HWND edit)
{
    HDC dc = GetDC(edit);
    if (!dc)
        return 0;
    HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageW(edit, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(edit, dc);
    return metrics.tmHeight;
}

}  // namespace

PLATFORM_API BOOL Auto_TapEditChar(HWND edit, int index)
{
    if (index < 0 || !IsWindow(edit) || lstrcmpiW(Auto_GetClass(edit).c_str(), u"Edit") != 0)
        return FALSE;
    LRESULT at = SendMessageW(edit, EM_POSFROMCHAR, WPARAM(index), 0);
    if (at == -1)
        return FALSE;
    // The position is the character's top left and signed, as scrolled text can lie at negative
    // places; top 20 with height 16 taps at 28.
    POINT point{short(LOWORD(at)), short(HIWORD(at)) + LineHeightOf(edit) / 2};
    RECT client{};
    GetClientRect(edit, &client);
    // A character scrolled out of view is refused, since its point would land outside the
    // control's client area.
    if (point.x < client.left || point.x >= client.right || point.y < client.top || point.y >= client.bottom)
        return FALSE;
    ClientToScreen(edit, &point);
    Auto_ClickAt(point);
    return TRUE;
}
