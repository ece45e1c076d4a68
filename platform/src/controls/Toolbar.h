// The toolbar's buttons, images and geometry, shared by its window procedure,
// its painting and the automation.
#pragma once

#include <string>
#include <vector>

#include "platform/commctrl.h"

namespace plat::controls {

// Pixels of a strip in this colour show the button face.
constexpr COLORREF kStripFace = RGB(192, 192, 192);

struct ToolbarButton {
    int image = 0;
    int command = 0;
    BYTE state = 0;
    BYTE style = 0;
    DWORD_PTR data = 0;
    INT_PTR string = 0;
    int cx = 0;  // TBIF_SIZE; 0 for the default width
    std::u16string text;
    std::u16string tooltip;

    bool Separator() const { return (style & TBSTYLE_SEP) != 0; }
    bool Hidden() const { return (state & TBSTATE_HIDDEN) != 0; }
    bool Grey() const { return !(state & TBSTATE_ENABLED) || (state & TBSTATE_INDETERMINATE); }
};

// Lengths are the screen's pixels: the sizes the creator gives as they are,
// the toolbar's own spacings scaled from 96 DPI.
class Toolbar {
public:
    explicit Toolbar(HWND hwnd);
    ~Toolbar();
    Toolbar(const Toolbar &) = delete;
    Toolbar &operator=(const Toolbar &) = delete;

    HWND Hwnd() const { return m_hwnd; }
    int Scaled(int pixels) const;

    int Count() const { return int(buttons.size()); }
    bool Valid(int index) const { return index >= 0 && index < Count(); }
    int IndexOf(int command) const;
    // The button a message names: by command, or by index with TBIF_BYINDEX.
    int Find(WPARAM which, bool byIndex) const;
    // Client coordinates; empty for a hidden or missing button.
    RECT ButtonRect(int index) const;
    // The visible button that is no separator under a client point, or -1.
    int HitTest(POINT at) const;
    int ButtonHeight() const;
    int Height() const { return ButtonHeight() + Scaled(4); }

    // The image cell size; a strip of another size is refused once the
    // toolbar has images.
    void SetBitmapSize(int cx, int cy);
    void SetButtonSize(int cx, int cy);
    int AddStrip(HBITMAP strip, int cx, int cy);
    HIMAGELIST Images() const { return m_images; }
    SIZE BitmapSize() const { return m_bitmap; }

    std::vector<ToolbarButton> buttons;

private:
    int Width(const ToolbarButton &button) const;

    HWND m_hwnd;
    HIMAGELIST m_images = nullptr;
    SIZE m_bitmap{};
    SIZE m_button{};  // 0 for the defaults
};

void PaintToolbar(const Toolbar &bar, HDC dc, RECT client);

// The tip a held button shows, above the button's screen rectangle (below
// it when there is no room), owned by the toolbar's top-level window.
HWND ShowToolTip(HWND toolbar, const RECT &button, const std::u16string &text);

}  // namespace plat::controls
