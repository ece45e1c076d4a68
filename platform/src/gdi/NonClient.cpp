// The frame the platform paints around a window's client area.
#include <algorithm>

#include "gdi/Pixels.h"
#include "gdi/WindowPaint.h"

namespace plat::gdi {

namespace {

// Converts a length at 96 DPI to the screen's, rounding up: 4 at 131 DPI is (524 + 95) / 96 = 6,
// where the exact value is 5.46.
int Scaled(int at96)
{
    return (at96 * plat::wm::GetScreen().dpi + 95) / 96;
}

void Fill(HDC hdc, const RECT &r, int sysColor)
{
    // FillRect accepts a colour index plus 1 in place of a brush, so none has to be created or
    // deleted. The 1 keeps COLOR_SCROLLBAR, index 0, from looking like a null brush.
    FillRect(hdc, &r, HBRUSH(uintptr_t(sysColor + 1)));
}

// A one-pixel outline just inside the rectangle.
void Outline(HDC hdc, const RECT &r, int sysColor)
{
    Fill(hdc, RECT{r.left, r.top, r.right, r.top + 1}, sysColor);
    Fill(hdc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, sysColor);
    Fill(hdc, RECT{r.left, r.top, r.left + 1, r.bottom}, sysColor);
    Fill(hdc, RECT{r.right - 1, r.top, r.right, r.bottom}, sysColor);
}

}  // namespace

void DrawButton(HDC hdc, const RECT &r)
{
    if (IsEmpty(r))
        return;
    Fill(hdc, r, COLOR_BTNFACE);
    Outline(hdc, r, COLOR_BTNSHADOW);
}

void DrawArrow(HDC hdc, const RECT &r, Arrow arrow, int sysColor)
{
    int w = r.right - r.left;
    int h = r.bottom - r.top;
    // The arrow has `half` rows. In a 16x16 button that is 4, with widths 1, 3, 5 and 7 from the
    // tip, starting 2 pixels before the centre.
    int half = std::max(1, std::min(w, h) / 4);
    int cx = r.left + w / 2;
    int cy = r.top + h / 2;
    for (int i = 0; i < half; ++i) {
        // Down and Right start at the base, so their width shrinks as i grows: 3, 2, 1, 0 pixels
        // to each side for 4 rows.
        int reach = half - 1 - i;  // row i from the tip has 2 * i + 1 pixels
        switch (arrow) {
        case Arrow::Up:
            Fill(hdc, RECT{cx - i, cy - half / 2 + i, cx + i + 1, cy - half / 2 + i + 1}, sysColor);
            break;
        case Arrow::Down:
            Fill(hdc, RECT{cx - reach, cy - half / 2 + i, cx + reach + 1, cy - half / 2 + i + 1}, sysColor);
            break;
        case Arrow::Left:
            Fill(hdc, RECT{cx - half / 2 + i, cy - i, cx - half / 2 + i + 1, cy + i + 1}, sysColor);
            break;
        case Arrow::Right:
            Fill(hdc, RECT{cx - half / 2 + i, cy - reach, cx - half / 2 + i + 1, cy + reach + 1}, sysColor);
            break;
        }
    }
}

namespace {

void DrawBar(HDC hdc, const plat::wm::ScrollBarParts &parts, bool vertical)
{
    Fill(hdc, parts.bar, COLOR_SCROLLBAR);
    DrawButton(hdc, parts.lineUp);
    DrawButton(hdc, parts.lineDown);
    // DrawArrow draws at least one pixel even in an empty rectangle, so the test is made here;
    // DrawButton makes its own.
    if (!IsEmpty(parts.lineUp))
        DrawArrow(hdc, parts.lineUp, vertical ? Arrow::Up : Arrow::Left, COLOR_BTNTEXT);
    if (!IsEmpty(parts.lineDown))
        DrawArrow(hdc, parts.lineDown, vertical ? Arrow::Down : Arrow::Right, COLOR_BTNTEXT);
    DrawButton(hdc, parts.thumb);
}

void DrawCaption(HDC hdc, const FrameInfo &frame, int border)
{
    // Fills the space between the border and the client area; when the client starts right at the
    // border this is empty.
    RECT caption{border, border, frame.size.cx - border, frame.client.top};
    if (IsEmpty(caption))
        return;
    Fill(hdc, caption, COLOR_ACTIVECAPTION);
    RECT text = caption;
    text.left += Scaled(4);
    text.right -= Scaled(4);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(COLOR_CAPTIONTEXT));
    DrawTextW(hdc, frame.title.c_str(), int(frame.title.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
}

}  // namespace

void PaintFrame(HDC hdc, const FrameInfo &frame)
{
    // The client's left edge gives the border's thickness for all four sides; the loop nests one
    // outline per pixel.
    int border = (frame.style & WS_BORDER) ? frame.client.left : 0;
    if (border > 0) {
        RECT whole{0, 0, frame.size.cx, frame.size.cy};
        for (int i = 0; i < border; ++i)
            Outline(hdc, RECT{whole.left + i, whole.top + i, whole.right - i, whole.bottom - i}, COLOR_WINDOWFRAME);
    }
    // WS_CAPTION is made of two bits, one of them WS_BORDER, so a non-zero test would give a
    // caption to a window that has just a border.
    if ((frame.style & WS_CAPTION) == WS_CAPTION)
        DrawCaption(hdc, frame, border);
    if (frame.hasBar[SB_VERT])
        DrawBar(hdc, frame.bar[SB_VERT], true);
    if (frame.hasBar[SB_HORZ])
        DrawBar(hdc, frame.bar[SB_HORZ], false);
    // The corner takes its columns from the vertical bar and its rows from the horizontal one.
    if (frame.hasBar[SB_VERT] && frame.hasBar[SB_HORZ]) {
        RECT corner{frame.bar[SB_VERT].bar.left, frame.bar[SB_HORZ].bar.top, frame.bar[SB_VERT].bar.right,
                    frame.bar[SB_HORZ].bar.bottom};
        Fill(hdc, corner, COLOR_BTNFACE);
    }
}

}  // namespace plat::gdi
