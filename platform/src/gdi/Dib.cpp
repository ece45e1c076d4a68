/*
 * Turns the leading bytes of a DIB into a DibLayout. ParseDib copies the header out field by field
 * and rejects sizes it can't use, then ReadFormat picks the pixel format from depth and
 * compression and steps over masks or colour table to find where the rows start. With the format
 * known, ParseDib works out the row stride and the image size.
 */
#include "gdi/Dib.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace plat::gdi {

namespace {

constexpr size_t kHeaderSize = 40;
constexpr size_t kHeaderWithMasks = 52;
constexpr DWORD kMaxColors = 256;

DWORD ReadDword(const BYTE *p)
{
    // Built byte by byte, so `p` needs no alignment and the order is little-endian on any machine:
    // 28 00 00 00 reads as 40.
    return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}

WORD ReadHeaderWord(const BYTE *p)
{
    return WORD(p[0] | (p[1] << 8));
}

struct Header {
    DWORD size;
    LONG width;
    LONG height;
    WORD planes;
    WORD bitCount;
    DWORD compression;
    DWORD colorsUsed;
};

Header ReadHeader(const BYTE *p)
{
    Header h;
    h.size = ReadDword(p);
    h.width = LONG(ReadDword(p + 4));
    h.height = LONG(ReadDword(p + 8));
    h.planes = ReadHeaderWord(p + 12);
    h.bitCount = ReadHeaderWord(p + 14);
    h.compression = ReadDword(p + 16);
    h.colorsUsed = ReadDword(p + 32);
    return h;
}

bool Fits(size_t offset, size_t length, size_t available)
{
    // Subtracting instead of adding keeps the sum from wrapping, even when `available` is
    // SIZE_MAX.
    return offset <= available && length <= available - offset;
}

// The colour table of an indexed DIB; `count` entries.
std::vector<Rgb> ReadPalette(const BYTE *p, DWORD count)
{
    std::vector<Rgb> palette;
    for (DWORD i = 0; i < count; ++i, p += 4)
        palette.push_back((Rgb(p[2]) << 16) | (Rgb(p[1]) << 8) | Rgb(p[0]));
    return palette;
}

bool ReadFormat(const BYTE *data, size_t available, const Header &h, DibLayout *out)
{
    size_t offset = h.size;
    switch (h.bitCount) {
    case 1:
    case 4:
    case 8: {
        // Zero colours used means a full table: 4 bits give 16 entries, so after a 40-byte header
        // the rows start at 40 + 64 = 104.
        DWORD maximum = DWORD(1) << h.bitCount;
        DWORD count = h.colorsUsed ? h.colorsUsed : maximum;
        // The count is limited before it is multiplied, so count * 4 cannot wrap.
        if (h.compression != BI_RGB || count > maximum || !Fits(offset, count * 4, available))
            return false;
        out->format = PixelFormat::Indexed(h.bitCount, ReadPalette(data + offset, count));
        out->headerBytes = offset + count * 4;
        return true;
    }
    case 16:
    case 32: {
        if (h.compression == BI_BITFIELDS) {
            // The masks end a long header, or follow a short one.
            size_t at = h.size >= kHeaderWithMasks ? kHeaderSize : offset;
            if (!Fits(at, 12, available))
                return false;
            if (!PixelFormat::Masked(h.bitCount, ReadDword(data + at), ReadDword(data + at + 4),
                                     ReadDword(data + at + 8), &out->format))
                return false;
            // Masks after a 40-byte header move the offset to 52; masks inside a 108-byte one end
            // at 52 too, and the offset stays 108.
            offset = std::max(offset, at + 12);
        } else if (h.compression == BI_RGB) {
            if (h.bitCount == 16)
                PixelFormat::Masked(16, 0x7C00, 0x03E0, 0x001F, &out->format);
            else
                out->format = PixelFormat::Bgrx32();
        } else {
            return false;
        }
        break;
    }
    case 24:
        if (h.compression != BI_RGB)
            return false;
        out->format = PixelFormat::Bgr24();
        break;
    default:
        return false;
    }
    // A colour table may come with deeper pixels too; it is skipped.
    if (h.colorsUsed > kMaxColors || !Fits(offset, h.colorsUsed * 4, available))
        return false;
    out->headerBytes = offset + h.colorsUsed * 4;
    return true;
}

}  // namespace

bool ParseDib(const BYTE *data, size_t available, DibLayout *out)
{
    if (!data || available < kHeaderSize)
        return false;
    Header h = ReadHeader(data);
    if (h.size < kHeaderSize || h.size > 1024 || !Fits(0, h.size, available))
        return false;
    // INT32_MIN has no positive counterpart, so negating it below would overflow.
    if (h.planes != 1 || h.width <= 0 || h.height == 0 || h.height == INT32_MIN)
        return false;
    // Filled locally, so a failure leaves `*out` untouched.
    DibLayout layout;
    layout.width = int(h.width);
    layout.height = h.height < 0 ? int(-h.height) : int(h.height);
    layout.topDown = h.height < 0;
    if (!ReadFormat(data, available, h, &layout))
        return false;
    size_t stride = PixelBuffer::StrideFor(layout.width, layout.format.bitsPerPixel);
    // Dividing the 2^28-byte limit avoids an overflowing product; a stride of 4000 allows 67108
    // rows. The zero test must come first.
    if (stride == 0 || size_t(layout.height) > (size_t(1) << 28) / stride)
        return false;
    layout.imageBytes = stride * size_t(layout.height);
    *out = std::move(layout);
    return true;
}

}  // namespace plat::gdi
