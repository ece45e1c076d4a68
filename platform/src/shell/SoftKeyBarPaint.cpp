// Where a soft-key bar's keys lie and how the bar looks.
#include "controls/Controls.h"
#include "shell/SoftKeyBar.h"

namespace plat::softkeys {

namespace {

// Measured at 96 DPI; LayOut scales it for the device before placing the button.
constexpr int kPanelButtonWidth = 26;

// `count` keys sharing [left, right) of the bar.
void Share(int left, int right, size_t count, int height, std::vector<RECT> *keys)
{
    for (size_t i = 0; i < count; ++i) {
        // Both edges come from the same running fraction, so a key's right edge is the next key's
        // left edge and the rounding leaves no gap. Three keys over 0 to 100 get the edges 0, 33,
        // 66 and 100. With a count of 0 the loop, and so the division, does not run.
        int from = left + int((right - left) * i / count);
        int to = left + int((right - left) * (i + 1) / count);
        keys->push_back(RECT{from, 0, to, height});
    }
}

void Fill(HDC dc, RECT r, HBRUSH brush)
{
    FillRect(dc, &r, brush);
}

// A small keyboard: a frame, two rows of keys and a space bar, in units of
// two pixels at 96 DPI.
void DrawKeyboardMark(HDC dc, const RECT &button, HBRUSH ink)
{
    int u = controls::Scaled(dc, 2);
    int line = controls::Scaled(dc, 1);
    int cx = (button.left + button.right) / 2;
    int cy = (button.top + button.bottom) / 2;
    // The frame is 9 by 7 units. Its far edges are the near ones plus the full size, so an odd
    // unit loses nothing to the halving: with u = 3 it runs from cx - 13 to cx + 14, exactly 27
    // wide.
    RECT outer{cx - 9 * u / 2, cy - 7 * u / 2, cx - 9 * u / 2 + 9 * u, cy - 7 * u / 2 + 7 * u};
    Fill(dc, RECT{outer.left, outer.top, outer.right, outer.top + line}, ink);
    Fill(dc, RECT{outer.left, outer.bottom - line, outer.right, outer.bottom}, ink);
    Fill(dc, RECT{outer.left, outer.top, outer.left + line, outer.bottom}, ink);
    Fill(dc, RECT{outer.right - line, outer.top, outer.right, outer.bottom}, ink);
    for (int row = 0; row < 2; ++row) {
        // Rows start at units 1 and 3, keys at units 1, 3, 5 and 7, which leaves a gap of one unit
        // between them.
        int top = outer.top + (1 + 2 * row) * u;
        for (int key = 0; key < 4; ++key) {
            int left = outer.left + (1 + 2 * key) * u;
            Fill(dc, RECT{left, top, left + u, top + u}, ink);
        }
    }
    Fill(dc, RECT{outer.left + 2 * u, outer.top + 5 * u, outer.right - 2 * u, outer.top + 6 * u}, ink);
}

}  // namespace

BarLayout LayOut(HDC dc, RECT client, size_t keys, bool panelButton)
{
    BarLayout layout;
    int width = client.right - client.left;
    int height = client.bottom - client.top;
    if (!panelButton) {
        Share(0, width, keys, height, &layout.keys);
        return layout;
    }
    int panel = controls::Scaled(dc, kPanelButtonWidth);
    int left = (width - panel) / 2;
    layout.panel = RECT{left, 0, left + panel, height};
    // The first half of the keys (the larger with an odd count) left of it.
    size_t leftKeys = (keys + 1) / 2;
    // With 3 keys, a width of 240 and a panel of 26, the panel starts at 107: two keys share 0 to
    // 107 and the third takes 133 to 240. A single key leaves the right side empty.
    Share(0, left, leftKeys, height, &layout.keys);
    Share(left + panel, width, keys - leftKeys, height, &layout.keys);
    return layout;
}

void PaintBar(HDC dc, RECT client, COLORREF face, const std::vector<SoftKey> &keys, const BarLayout &layout)
{
    HBRUSH faceBrush = CreateSolidBrush(face);
    // A system brush stands in when the creation fails; only the created brush is ours to delete.
    FillRect(dc, &client, faceBrush ? faceBrush : GetSysColorBrush(COLOR_BTNFACE));
    if (faceBrush)
        DeleteObject(faceBrush);
    Fill(dc, RECT{client.left, client.top, client.right, client.top + controls::Scaled(dc, 1)},
         GetSysColorBrush(COLOR_BTNSHADOW));
    SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; i < keys.size() && i < layout.keys.size(); ++i) {
        RECT area = layout.keys[i];
        SetTextColor(dc, GetSysColor(keys[i].Grey() ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
        DrawTextW(dc, keys[i].text.c_str(), int(keys[i].text.size()), &area,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    // LayOut leaves this rectangle empty when there is no panel button, so no mark is drawn.
    if (layout.panel.right > layout.panel.left)
        DrawKeyboardMark(dc, layout.panel, GetSysColorBrush(COLOR_MENUTEXT));
}

}  // namespace plat::softkeys
