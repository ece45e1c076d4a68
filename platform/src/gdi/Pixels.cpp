/*
 * Stores images of 1 to 32 bits per pixel and lets callers read and write them as 24-bit colours.
 * A read fetches the stored value with Raw and turns it into a colour with Decode; a write runs
 * the other way through Encode and PutRaw. Callers count y from the top, and Row maps that to the
 * stored order. Create makes a buffer that owns its memory, while View borrows the caller's. Get
 * and Set check no bounds, so callers clip first; Fill clips for itself.
 */
#include "gdi/Pixels.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace plat::gdi {

namespace {

// Larger requests are refused rather than allocated: sizes come from
// headers anybody can write.
constexpr size_t kMaxBytes = size_t(1) << 28;
// Keeps the arithmetic small: the widest row at 32 bits is 65535 * 4 = 262140 bytes.
constexpr int kMaxSide = 65535;

int Red(Rgb v)
{
    return int((v >> 16) & 0xFF);
}
int Green(Rgb v)
{
    return int((v >> 8) & 0xFF);
}
int Blue(Rgb v)
{
    return int(v & 0xFF);
}

// Mask 0xF800 gives shift 11 and 5 bits. Masked has already refused empty and broken masks.
ChannelMask MaskOf(uint32_t mask)
{
    ChannelMask m;
    m.mask = mask;
    m.shift = std::countr_zero(mask);
    m.bits = std::popcount(mask);
    return m;
}

bool Contiguous(uint32_t mask)
{
    if (mask == 0)
        return false;
    uint32_t shifted = mask >> std::countr_zero(mask);
    // A single run of ones shares no bit with itself plus 1: 0xF800 shifts down to 0x1F, and 0x1F
    // & 0x20 is 0. Mask 0xF0F leaves 0xF00 and fails.
    return (shifted & (shifted + 1)) == 0;
}

// A channel's stored bits widened to 8 bits by repeating them.
int Widen(uint32_t value, int bits)
{
    if (bits >= 8)
        return int(value >> (bits - 8));
    // Repeating the bits makes the full value reach 255: 5-bit 31 becomes 10 ones, shifted right
    // by 2. 5-bit 16 becomes 528 >> 2 = 132. Zero bits would loop forever, which Contiguous rules
    // out by refusing an empty mask.
    int out = 0;
    for (int have = 0; have < 8; have += bits)
        out = (out << bits) | int(value);
    return (out >> (std::max(0, ((8 + bits - 1) / bits) * bits - 8))) & 0xFF;
}

uint32_t Narrow(int value, const ChannelMask &m)
{
    // Keeps the channel's top bits, so a widened value comes back unchanged: 132 >> 3 is 16 again.
    uint32_t v = m.bits >= 8 ? uint32_t(value) << (m.bits - 8) : uint32_t(value) >> (8 - m.bits);
    return (v << m.shift) & m.mask;
}

int Distance(Rgb a, Rgb b)
{
    int dr = Red(a) - Red(b);
    int dg = Green(a) - Green(b);
    int db = Blue(a) - Blue(b);
    return dr * dr + dg * dg + db * db;
}

}  // namespace

Rgb NearestMono(Rgb v)
{
    // The weights add up to 100, so a grey keeps its own value: 128 turns white and 127 black.
    // Pure green reaches 150 and turns white, pure red 76 and turns black.
    int brightness = (Red(v) * 30 + Green(v) * 59 + Blue(v) * 11) / 100;
    return brightness >= 128 ? kWhite : kBlack;
}

PixelFormat PixelFormat::Mono()
{
    PixelFormat f;
    f.layout = Layout::Mono;
    f.bitsPerPixel = 1;
    return f;
}

PixelFormat PixelFormat::Bgrx32()
{
    return PixelFormat{};
}

PixelFormat PixelFormat::Bgr24()
{
    PixelFormat f;
    f.layout = Layout::Bgr24;
    f.bitsPerPixel = 24;
    return f;
}

PixelFormat PixelFormat::Indexed(int bits, std::vector<Rgb> palette)
{
    PixelFormat f;
    f.layout = Layout::Indexed;
    f.bitsPerPixel = bits;
    // Filled up with black or cut to 2^bits entries, so that each value the bits can hold has a
    // colour.
    palette.resize(size_t(1) << bits, kBlack);
    f.palette = std::move(palette);
    return f;
}

bool PixelFormat::Masked(int bits, uint32_t red, uint32_t green, uint32_t blue, PixelFormat *out)
{
    // Shifting a 32-bit value by 32 is undefined, hence the separate case. On failure `out` is
    // left as it was.
    uint32_t limit = bits == 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
    for (uint32_t m : {red, green, blue})
        if (!Contiguous(m) || (m & ~limit))
            return false;
    if ((red & green) || (red & blue) || (green & blue))
        return false;
    PixelFormat f;
    f.layout = Layout::Masked;
    f.bitsPerPixel = bits;
    f.red = MaskOf(red);
    f.green = MaskOf(green);
    f.blue = MaskOf(blue);
    *out = f;
    return true;
}

size_t PixelBuffer::StrideFor(int width, int bitsPerPixel)
{
    if (width < 0 || width > kMaxSide || bitsPerPixel <= 0 || bitsPerPixel > 32)
        return 0;
    // Rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, so 32 bytes. A result of 0
    // means refused, and Create and View then return null.
    return ((size_t(width) * size_t(bitsPerPixel) + 31) / 32) * 4;
}

PixelBuffer::PixelBuffer(int width, int height, PixelFormat format, bool topDown)
    : m_width(width), m_height(height), m_stride(StrideFor(width, format.bitsPerPixel)),
      m_format(std::move(format)), m_topDown(topDown)
{
}

std::shared_ptr<PixelBuffer> PixelBuffer::Create(int width, int height, PixelFormat format, bool topDown)
{
    if (width <= 0 || height <= 0 || height > kMaxSide)
        return nullptr;
    size_t stride = StrideFor(width, format.bitsPerPixel);
    if (stride == 0 || stride * size_t(height) > kMaxBytes)
        return nullptr;
    std::shared_ptr<PixelBuffer> buffer(new PixelBuffer(width, height, std::move(format), topDown));
    buffer->m_owned.assign(stride * size_t(height), 0);
    buffer->m_bits = buffer->m_owned.data();
    return buffer;
}

// The memory must hold stride times height bytes and outlive the buffer; neither is checked here,
// so callers compare the sizes with their data first.
std::shared_ptr<PixelBuffer> PixelBuffer::View(BYTE *bits, int width, int height, PixelFormat format, bool topDown)
{
    if (!bits || width <= 0 || height <= 0 || height > kMaxSide || StrideFor(width, format.bitsPerPixel) == 0)
        return nullptr;
    std::shared_ptr<PixelBuffer> buffer(new PixelBuffer(width, height, std::move(format), topDown));
    buffer->m_bits = bits;
    return buffer;
}

BYTE *PixelBuffer::Row(int y) const
{
    // In a bottom-up image of 10 rows, y 0 is stored row 9.
    int stored = m_topDown ? y : m_height - 1 - y;
    return m_bits + size_t(stored) * m_stride;
}

uint32_t PixelBuffer::Raw(int x, int y) const
{
    const BYTE *row = Row(y);
    switch (m_format.bitsPerPixel) {
    case 1:
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
        // The left pixel of each pair sits in the high four bits.
        return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    case 8:
        return row[x];
    case 16:
        return uint32_t(row[x * 2]) | (uint32_t(row[x * 2 + 1]) << 8);
    case 24:
        return uint32_t(row[x * 3]) | (uint32_t(row[x * 3 + 1]) << 8) | (uint32_t(row[x * 3 + 2]) << 16);
    default: {
        uint32_t v;
        // Copied as a whole because borrowed memory may not be aligned for a uint32_t.
        std::memcpy(&v, row + size_t(x) * 4, 4);
        return v;
    }
    }
}

void PixelBuffer::PutRaw(int x, int y, uint32_t raw)
{
    BYTE *row = Row(y);
    switch (m_format.bitsPerPixel) {
    case 1: {
        BYTE bit = BYTE(0x80 >> (x & 7));
        row[x >> 3] = BYTE(raw ? row[x >> 3] | bit : row[x >> 3] & ~bit);
        return;
    }
    case 4: {
        BYTE &b = row[x >> 1];
        // Two pixels share the byte, so the neighbour's half is kept.
        b = (x & 1) ? BYTE((b & 0xF0) | (raw & 0xF)) : BYTE((b & 0x0F) | ((raw & 0xF) << 4));
        return;
    }
    case 8:
        row[x] = BYTE(raw);
        return;
    case 16:
        row[x * 2] = BYTE(raw);
        row[x * 2 + 1] = BYTE(raw >> 8);
        return;
    case 24:
        row[x * 3] = BYTE(raw);
        row[x * 3 + 1] = BYTE(raw >> 8);
        row[x * 3 + 2] = BYTE(raw >> 16);
        return;
    default:
        std::memcpy(row + size_t(x) * 4, &raw, 4);
        return;
    }
}

Rgb PixelBuffer::Decode(uint32_t raw) const
{
    switch (m_format.layout) {
    case Layout::Mono:
        return raw ? kWhite : kBlack;
    case Layout::Indexed:
        return raw < m_format.palette.size() ? m_format.palette[raw] : kBlack;
    case Layout::Masked: {
        auto channel = [raw](const ChannelMask &m) { return Rgb(Widen((raw & m.mask) >> m.shift, m.bits)); };
        return (channel(m_format.red) << 16) | (channel(m_format.green) << 8) | channel(m_format.blue);
    }
    case Layout::Bgr24:
    case Layout::Bgrx32:
        // Drops the fourth byte, so a 32-bit pixel's alpha does not reach the colour.
        return raw & 0xFFFFFF;
    }
    return kBlack;
}

uint32_t PixelBuffer::Encode(Rgb value) const
{
    switch (m_format.layout) {
    case Layout::Mono:
        return NearestMono(value) == kWhite ? 1 : 0;
    case Layout::Indexed: {
        uint32_t best = 0;
        int bestDistance = INT32_MAX;
        // Stops at an exact match; of equally near entries the lowest index wins.
        for (size_t i = 0; i < m_format.palette.size() && bestDistance > 0; ++i) {
            int d = Distance(value, m_format.palette[i]);
            if (d < bestDistance) {
                bestDistance = d;
                best = uint32_t(i);
            }
        }
        return best;
    }
    case Layout::Masked:
        return Narrow(Red(value), m_format.red) | Narrow(Green(value), m_format.green) |
               Narrow(Blue(value), m_format.blue);
    case Layout::Bgr24:
    case Layout::Bgrx32:
        return value & 0xFFFFFF;
    }
    return 0;
}

Rgb PixelBuffer::Get(int x, int y) const
{
    return Decode(Raw(x, y));
}

void PixelBuffer::Set(int x, int y, Rgb value)
{
    PutRaw(x, y, Encode(value));
}

// Returns the colour a Get would give after a Set of this value.
Rgb PixelBuffer::Quantize(Rgb value) const
{
    return Decode(Encode(value));
}

void PixelBuffer::Fill(const RECT &r, Rgb value)
{
    RECT c = Intersect(r, Bounds());
    // Encoded once for the whole area, since a palette search per pixel would be slow.
    uint32_t raw = Encode(value);
    for (int y = c.top; y < c.bottom; ++y) {
        if (m_format.bitsPerPixel == 32) {
            uint32_t *row = reinterpret_cast<uint32_t *>(Row(y));
            std::fill(row + c.left, row + c.right, raw);
            continue;
        }
        for (int x = c.left; x < c.right; ++x)
            PutRaw(x, y, raw);
    }
}

bool PixelBuffer::Resize(int width, int height, Rgb fill)
{
    // A view cannot be resized: its memory belongs to someone else.
    if (m_owned.empty() && m_bits)
        return false;
    auto resized = Create(width, height, m_format, m_topDown);
    if (!resized)
        return false;
    // Filled before the copy, so that the part outside the old image keeps the fill colour.
    resized->Fill(resized->Bounds(), fill);
    int w = std::min(width, m_width);
    int h = std::min(height, m_height);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            resized->PutRaw(x, y, Raw(x, y));
    m_width = width;
    m_height = height;
    m_stride = resized->m_stride;
    // Replaces the old memory, so m_bits must be set again and pointers taken from it earlier are
    // no longer valid. Holders of this buffer see the new size.
    m_owned = std::move(resized->m_owned);
    m_bits = m_owned.data();
    return true;
}

RECT Intersect(const RECT &a, const RECT &b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // Rectangles that do not meet give all zeros rather than negative sides, so loops over the
    // result do nothing.
    return IsEmpty(r) ? RECT{} : r;
}

RECT Offset(RECT r, int dx, int dy)
{
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    return r;
}

}  // namespace plat::gdi
