// Device contexts: where drawing lands (a window's part of its top-level
// surface, the screen's desktop, or a memory DC's bitmap), the objects
// selected and the text and background colours.
#pragma once

#include <utility>
#include <vector>

#include "gdi/Objects.h"

namespace plat::gdi {

enum class DcKind { Window, Screen, Memory };

// The pixels a drawing lands on: logical (0, 0) is `origin` in the buffer,
// and nothing outside `clip` (buffer coordinates) changes.
struct Canvas {
    PixelBuffer *pixels = nullptr;
    POINT origin{};
    RECT clip{};
};

template <class T>
struct Selection {
    HGDIOBJ handle = nullptr;
    std::shared_ptr<T> object;
};

class DeviceContext : public GdiObject {
public:
    // A window's or the screen's DC drawing into a surface.
    DeviceContext(DcKind kind, HWND window, std::shared_ptr<PixelBuffer> surface, POINT origin, RECT clip);
    // A memory DC with the default bitmap selected.
    DeviceContext();

    DcKind Type() const { return m_type; }
    HWND Window() const { return m_window; }
    Canvas GetCanvas() const;
    // The depth drawing lands in: the bitmap's for a memory DC.
    int BitsPerPixel() const;
    bool IsMono() const;

    // The previous handle of that kind, or null when the object cannot go
    // into this DC.
    HGDIOBJ Select(HGDIOBJ handle, const std::shared_ptr<GdiObject> &object);
    HGDIOBJ Current(UINT kind) const;
    // Drops every selection; called when the DC goes.
    void ReleaseSelections();

    const Selection<Brush> &SelectedBrush() const { return m_brush; }
    const Selection<Pen> &SelectedPen() const { return m_pen; }
    const Selection<Font> &SelectedFont() const { return m_font; }

    COLORREF TextColor() const { return m_textColor; }
    COLORREF BkColor() const { return m_bkColor; }
    int BkMode() const { return m_bkMode; }
    COLORREF SetTextColor(COLORREF c) { return std::exchange(m_textColor, c); }
    COLORREF SetBkColor(COLORREF c) { return std::exchange(m_bkColor, c); }
    int SetBkMode(int mode) { return std::exchange(m_bkMode, mode); }

    // SaveDC: the new depth of the saved-state stack. Saved objects count as
    // selected, so they cannot be deleted while a state holds them.
    int Save();
    // RestoreDC: a negative level counts back from the newest state; the
    // states above the one restored are dropped. False for no such state.
    bool Restore(int level);

private:
    struct SavedState {
        Selection<Brush> brush;
        Selection<Pen> pen;
        Selection<Font> font;
        Selection<Bitmap> bitmap;
        COLORREF textColor;
        COLORREF bkColor;
        int bkMode;
    };
    static void Release(SavedState &state);

    void SelectDefaults();
    template <class T>
    HGDIOBJ Swap(Selection<T> &slot, HGDIOBJ handle, const std::shared_ptr<GdiObject> &object);

    DcKind m_type;
    HWND m_window = nullptr;
    std::shared_ptr<PixelBuffer> m_surface;
    POINT m_origin{};
    RECT m_clip{};

    Selection<Brush> m_brush;
    Selection<Pen> m_pen;
    Selection<Font> m_font;
    Selection<Bitmap> m_bitmap;

    COLORREF m_textColor = 0x000000;
    COLORREF m_bkColor = 0xFFFFFF;
    int m_bkMode = OPAQUE;
    std::vector<SavedState> m_saved;
};

// With the draw lock held.
std::shared_ptr<DeviceContext> FindDeviceContext(HDC hdc);
HDC AddDeviceContext(std::shared_ptr<DeviceContext> dc);
// Deselects everything and frees the handle.
bool RemoveDeviceContext(HDC hdc);

}  // namespace plat::gdi
