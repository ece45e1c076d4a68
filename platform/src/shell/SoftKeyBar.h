// The soft-key bar inside the platform: which bar serves which window, the
// keys as a person sees them, and how they are laid out and painted.
#pragma once

#include <string>
#include <vector>

#include "platform/shell.h"

namespace plat::softkeys {

// A key of a bar, left to right.
struct SoftKey {
    int command = 0;       // 0 for a popup key
    HMENU popup = nullptr;  // the menu a popup key opens
    std::u16string text;   // as shown, without '&' marks
    BYTE state = 0;        // TBSTATE_ bits
    int image = 0;
    DWORD_PTR lParam = 0;

    PLATFORM_API bool Grey() const;
};

// The keys of a bar of this process with their screen rectangles; false for
// a window that is no bar. Answered by the bar's own thread; exported for the
// platform's tests.
struct ShownKey {
    SoftKey key;
    RECT screen{};
};
PLATFORM_API bool ReadKeys(HWND bar, std::vector<ShownKey> *keys);

// The newest live bar made for the window, else null.
HWND RecordedBarOf(HWND parent);
// Whether the window is of the bar class.
bool IsBarWindow(HWND hwnd);

// Where the keys and the panel button lie in a bar's client area.
struct BarLayout {
    std::vector<RECT> keys;
    RECT panel{};  // empty without a panel button
};
BarLayout LayOut(HDC dc, RECT client, size_t keys, bool panelButton);

// Paints the bar: its face, a shadow line on top, the texts and the panel
// button's keyboard mark.
void PaintBar(HDC dc, RECT client, COLORREF face, const std::vector<SoftKey> &keys, const BarLayout &layout);

}  // namespace plat::softkeys
