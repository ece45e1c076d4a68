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

// Button images cut from strips into cells of one size, which holds once
// there are images. A new store's cells are 16 x 15 at the window's DPI.
class ButtonImages {
public:
    explicit ButtonImages(HWND hwnd);
    ~ButtonImages();
    ButtonImages(const ButtonImages &) = delete;
    ButtonImages &operator=(const ButtonImages &) = delete;

    // Whether the cells are now cx x cy.
    bool SetCellSize(int cx, int cy);
    // The strip a TBADDBITMAP names: the module's bitmap resource, or with a
    // null module the caller's own HBITMAP, copied. The first new image's
    // index, or -1.
    int Add(const TBADDBITMAP *strip);
    int Add(HBITMAP strip);
    HIMAGELIST List() const { return m_images; }
    SIZE Cell() const { return m_cell; }

private:
    HIMAGELIST m_images = nullptr;
    SIZE m_cell{};
};

// Lengths are the screen's pixels: the sizes the creator gives as they are,
// the toolbar's own spacings scaled from 96 DPI.
class Toolbar {
public:
    explicit Toolbar(HWND hwnd);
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

    void SetButtonSize(int cx, int cy);
    HIMAGELIST Images() const { return images.List(); }
    SIZE BitmapSize() const { return images.Cell(); }

    // A strip of another cell size is refused once the toolbar has images.
    ButtonImages images;

    std::vector<ToolbarButton> buttons;

private:
    int Width(const ToolbarButton &button) const;

    HWND m_hwnd;
    SIZE m_button{};  // 0 for the defaults
};

void PaintToolbar(const Toolbar &bar, HDC dc, RECT client);

// The tip a held button shows, above the button's screen rectangle (below
// it when there is no room), owned by the toolbar's top-level window.
HWND ShowToolTip(HWND toolbar, const RECT &button, const std::u16string &text);

}  // namespace plat::controls
