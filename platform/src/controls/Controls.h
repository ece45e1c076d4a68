// The standard controls built so far, registered as system classes beside
// "Dialog".
#pragma once

#include <string>
#include <string_view>

#include "platform/user.h"

namespace plat::controls {

WNDCLASSW ButtonClass();
// BUTTON's procedure under a second name.
WNDCLASSW TTButtonClass();
WNDCLASSW StaticClass();
WNDCLASSW EditClass();
// "SysListView32".
WNDCLASSW ListViewClass();
// "msctls_updown32" and "SysDateTimePick32".
WNDCLASSW UpDownClass();
WNDCLASSW DateTimePickerClass();

// A window's whole text.
std::u16string TextOf(HWND hwnd);
// WM_GETTEXT's answer: as much of the text as the buffer of `size`
// characters holds with its terminator; the characters copied.
LRESULT CopyText(std::u16string_view text, WPARAM size, LPARAM buffer);

// WM_NOTIFY to the control's parent, the header filled in; the parent's
// answer.
LRESULT NotifyParent(HWND control, NMHDR *hdr, UINT code);

// A control's font in its window extra bytes: the system font until
// WM_SETFONT sets one.
HFONT FontOf(HWND control, int slot);
void SetFont(HWND control, int slot, HFONT font, BOOL redraw);

// Paints the control between BeginPaint and EndPaint: draw(dc, client).
template <class Draw>
void PaintWith(HWND control, Draw draw)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(control, &ps);
    if (!dc)
        return;
    RECT client{};
    GetClientRect(control, &client);
    draw(dc, client);
    EndPaint(control, &ps);
}

// The background the parent picks through WM_CTLCOLORSTATIC (it may set the
// DC's colours too); COLOR_WINDOW without one.
HBRUSH StaticBrush(HWND control, HDC dc);

// The list controls: a list box, a combo box and the list a combo box drops.
WNDCLASSW ListBoxClass();
WNDCLASSW ComboBoxClass();
WNDCLASSW ComboLBoxClass();
// The dropped list tells its combo box it closes, with a choice or without.
void EndDrop(HWND combo, bool chosen);
// The tmHeight of the control's font (FontOf the slot).
int FontHeight(HWND control, int slot);
// A COLOR_WINDOWFRAME frame `width` pixels wide just inside the rectangle.
void Frame(HDC dc, const RECT &r, int width);
// Pixels at 96 DPI in the DC's pixels.
int Scaled(HDC dc, int pixels);
// The background `owner` answers a WM_CTLCOLOR message with for the control
// (it may set the DC's colours too); COLOR_WINDOW without one.
HBRUSH OwnerBrush(HWND owner, UINT msg, HWND control, HDC dc);
// Marks shared by check boxes, radio buttons and menus. The tick fills the
// square box; the disc is drawn as rows of the brush.
void DrawTick(HDC dc, const RECT &box, COLORREF ink);
void FillDisc(HDC dc, POINT centre, int radius, HBRUSH brush);

// A memory DC holding one object for its lifetime (a bitmap to draw on, a
// font to measure with), put back before the DC goes. A bitmap is selected
// into one DC at a time.
class MemoryDc {
public:
    explicit MemoryDc(HGDIOBJ object) : m_dc(CreateCompatibleDC(nullptr))
    {
        if (m_dc)
            m_old = SelectObject(m_dc, object);
    }
    ~MemoryDc()
    {
        if (!m_dc)
            return;
        SelectObject(m_dc, m_old);
        DeleteDC(m_dc);
    }
    MemoryDc(const MemoryDc &) = delete;
    MemoryDc &operator=(const MemoryDc &) = delete;
    HDC Get() const { return m_dc; }

private:
    HDC m_dc;
    HGDIOBJ m_old = nullptr;
};

}  // namespace plat::controls
