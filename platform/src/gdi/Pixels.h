// Pixel memory in every format the platform draws into or reads from: 32-bit
// surfaces, monochrome bitmaps, and the layouts a DIB may have.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi.h"
#include "platform/user.h"

namespace plat::gdi {

// A pixel value inside the platform: 0x00RRGGBB, which is a BGRX pixel read
// as a little-endian word. Monochrome pixels are 0 (black) or 0xFFFFFF.
using Rgb = uint32_t;
constexpr Rgb kBlack = 0x000000;
constexpr Rgb kWhite = 0xFFFFFF;

// COLORREF (0x00BBGGRR) and Rgb are each other's mirror.
constexpr Rgb ToRgb(COLORREF c)
{
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr COLORREF ToColorref(Rgb v)
{
    return ToRgb(v);
}

// The nearer of black and white, by brightness.
Rgb NearestMono(Rgb v);

enum class Layout {
    Mono,     // a device monochrome bitmap: 1 bit, 1 is white
    Indexed,  // 1, 4 or 8 bits into a colour table
    Masked,   // 16 or 32 bits with a mask per channel
    Bgr24,
    Bgrx32,
};

struct ChannelMask {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
};

struct PixelFormat {
    Layout layout = Layout::Bgrx32;
    int bitsPerPixel = 32;
    std::vector<Rgb> palette;  // Indexed
    ChannelMask red, green, blue;  // Masked

    static PixelFormat Mono();
    static PixelFormat Bgrx32();
    static PixelFormat Bgr24();
    static PixelFormat Indexed(int bits, std::vector<Rgb> palette);
    // False when a mask is empty, not contiguous or overlaps another.
    static bool Masked(int bits, uint32_t red, uint32_t green, uint32_t blue, PixelFormat *out);
};

// Rows of pixels, owned or lent by the caller. Row 0 is the top row; a
// bottom-up buffer stores it last.
class PixelBuffer {
public:
    // Zeroed memory owned by the buffer; null when the size is refused.
    static std::shared_ptr<PixelBuffer> Create(int width, int height, PixelFormat format, bool topDown = true);
    // Memory that stays the caller's and must outlive the buffer.
    static std::shared_ptr<PixelBuffer> View(BYTE *bits, int width, int height, PixelFormat format, bool topDown);
    // Bytes per row, rows padded to 32 bits; 0 when too large.
    static size_t StrideFor(int width, int bitsPerPixel);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    size_t Stride() const { return m_stride; }
    const PixelFormat &Format() const { return m_format; }
    bool IsMono() const { return m_format.layout == Layout::Mono; }
    BYTE *Bits() const { return m_bits; }
    RECT Bounds() const { return RECT{0, 0, m_width, m_height}; }

    Rgb Get(int x, int y) const;
    // Stores the nearest value the format holds.
    void Set(int x, int y, Rgb value);
    // The value Set would store for this one.
    Rgb Quantize(Rgb value) const;
    void Fill(const RECT &r, Rgb value);

    // Keeps what lies inside both sizes; new pixels get `fill`. Owned
    // buffers only.
    bool Resize(int width, int height, Rgb fill);

private:
    PixelBuffer(int width, int height, PixelFormat format, bool topDown);
    BYTE *Row(int y) const;
    uint32_t Encode(Rgb value) const;  // the stored bits of a value
    Rgb Decode(uint32_t raw) const;
    uint32_t Raw(int x, int y) const;
    void PutRaw(int x, int y, uint32_t raw);

    int m_width;
    int m_height;
    size_t m_stride;
    PixelFormat m_format;
    bool m_topDown;
    BYTE *m_bits = nullptr;
    std::vector<BYTE> m_owned;
};

// Rectangles.
inline bool IsEmpty(const RECT &r)
{
    return r.right <= r.left || r.bottom <= r.top;
}
RECT Intersect(const RECT &a, const RECT &b);
RECT Offset(RECT r, int dx, int dy);

}  // namespace plat::gdi
