// The objects of the handle table other than device contexts.
#pragma once

#include "gdi/GdiTable.h"
#include "gdi/Pixels.h"

namespace plat::gdi {

class Brush : public GdiObject {
public:
    Brush(bool hollow, COLORREF color) : GdiObject(ObjectKind::Brush), m_hollow(hollow), m_color(color) {}
    bool Hollow() const { return m_hollow; }
    COLORREF Color() const { return m_color; }

private:
    bool m_hollow;
    COLORREF m_color;
};

class Pen : public GdiObject {
public:
    Pen(int style, COLORREF color) : GdiObject(ObjectKind::Pen), m_style(style), m_color(color) {}
    int Style() const { return m_style; }
    COLORREF Color() const { return m_color; }

private:
    int m_style;
    COLORREF m_color;
};

class Font : public GdiObject {
public:
    explicit Font(const LOGFONTW &logFont) : GdiObject(ObjectKind::Font), m_logFont(logFont) {}
    const LOGFONTW &LogFont() const { return m_logFont; }

private:
    LOGFONTW m_logFont;
};

// A device bitmap (monochrome or 32 bits) or a DIB section, whose pixel
// memory the application reads and writes directly.
class Bitmap : public GdiObject {
public:
    Bitmap(std::shared_ptr<PixelBuffer> pixels, bool dibSection)
        : GdiObject(ObjectKind::Bitmap), m_pixels(std::move(pixels)), m_dibSection(dibSection)
    {
    }
    const std::shared_ptr<PixelBuffer> &Pixels() const { return m_pixels; }
    bool IsDibSection() const { return m_dibSection; }

private:
    std::shared_ptr<PixelBuffer> m_pixels;
    bool m_dibSection;
};

// The brush FillRect and the class background mean: a brush handle or
// COLOR_x + 1, with or without the device's flag 0x40000000. Null for
// anything else.
std::shared_ptr<Brush> ResolveBrush(HBRUSH brush);

// The stock default bitmap: 1x1 monochrome, selected into every new memory DC.
HBITMAP DefaultBitmap();

// The stock system font's description.
LOGFONTW SystemLogFont();

}  // namespace plat::gdi
