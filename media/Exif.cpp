#include "media/Exif.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr BYTE kApp1 = 0xE1;
constexpr int kTiffOffset = 10;   // FF E1, length, "Exif\0\0"
constexpr WORD kExifIfdPointer = 0x8769;
constexpr WORD kPixelXDimension = 0xA002;
constexpr WORD kPixelYDimension = 0xA003;
constexpr WORD kTypeShort = 3;
constexpr WORD kTypeLong = 4;
constexpr int kEntryBytes = 12;

// The TIFF block inside the APP1 segment, every access checked against its
// end.
class CTiffBlock {
public:
    CTiffBlock(BYTE *start, size_t size)
        : m_start(start), m_size(size), m_little(size >= 2 && start[0] == 'I' && start[1] == 'I')
    {
    }

    bool Read16(size_t at, WORD *value) const
    {
        if (at > m_size || m_size - at < 2)
            return false;
        const BYTE *p = m_start + at;
        *value = m_little ? static_cast<WORD>(p[0] | p[1] << 8) : static_cast<WORD>(p[0] << 8 | p[1]);
        return true;
    }

    bool Read32(size_t at, DWORD *value) const
    {
        if (at > m_size || m_size - at < 4)
            return false;
        const BYTE *p = m_start + at;
        *value = m_little ? (DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24)
                          : (DWORD(p[0]) << 24 | DWORD(p[1]) << 16 | DWORD(p[2]) << 8 | DWORD(p[3]));
        return true;
    }

    void Write16(size_t at, WORD value)
    {
        BYTE *p = m_start + at;
        p[m_little ? 0 : 1] = static_cast<BYTE>(value);
        p[m_little ? 1 : 0] = static_cast<BYTE>(value >> 8);
    }

    void Write32(size_t at, DWORD value)
    {
        BYTE *p = m_start + at;
        for (int i = 0; i < 4; ++i)
            p[m_little ? i : 3 - i] = static_cast<BYTE>(value >> (8 * i));
    }

    // The offset of the 12-byte entry with `tag` in the directory at `ifd`.
    bool FindEntry(size_t ifd, WORD tag, size_t *entry) const
    {
        WORD count = 0;
        if (!Read16(ifd, &count))
            return false;
        for (WORD i = 0; i < count; ++i) {
            const size_t at = ifd + 2 + static_cast<size_t>(i) * kEntryBytes;
            WORD entryTag = 0;
            if (!Read16(at, &entryTag))
                return false;
            if (entryTag == tag) {
                *entry = at;
                return at + kEntryBytes <= m_size;
            }
        }
        return false;
    }

    // Writes a dimension found at `entry` in the tag's own width; a SHORT
    // that cannot hold it is left as it is.
    bool SetDimension(size_t entry, int value)
    {
        WORD type = 0;
        if (value < 0 || !Read16(entry + 2, &type))
            return false;
        if (type == kTypeLong) {
            Write32(entry + 8, static_cast<DWORD>(value));
            return true;
        }
        if (type == kTypeShort && value <= 0xFFFF) {
            Write16(entry + 8, static_cast<WORD>(value));
            return true;
        }
        return false;
    }

private:
    BYTE *m_start;
    size_t m_size;
    bool m_little;
};

// The first APP1 segment and its length, walking the segment lengths.
bool FindApp1(BYTE *segments, int length, BYTE **segment, size_t *size)
{
    size_t at = 0;
    const size_t end = static_cast<size_t>(length);
    while (end - at >= 4 && segments[at] == 0xFF) {
        const size_t segmentLength = static_cast<size_t>(segments[at + 2]) << 8 | segments[at + 3];
        if (segmentLength < 2)
            return false;
        if (segments[at + 1] == kApp1) {
            *segment = segments + at;
            *size = std::min(segmentLength + 2, end - at);
            return true;
        }
        at += segmentLength + 2;
        if (at > end)
            return false;
    }
    return false;
}

}  // namespace

BOOL Exif_SetPixelSize(BYTE *segments, int length, int width, int height)
{
    if (!segments || length <= 0)
        return FALSE;
    BYTE *segment = nullptr;
    size_t size = 0;
    if (!FindApp1(segments, length, &segment, &size) || size <= kTiffOffset)
        return FALSE;
    if (std::memcmp(segment + 4, "Exif\0\0", 6) != 0)
        return FALSE;
    CTiffBlock tiff(segment + kTiffOffset, size - kTiffOffset);
    DWORD ifd0 = 0;
    size_t pointer = 0;
    DWORD exifIfd = 0;
    if (!tiff.Read32(4, &ifd0) || !tiff.FindEntry(ifd0, kExifIfdPointer, &pointer) ||
        !tiff.Read32(pointer + 8, &exifIfd))
        return FALSE;
    // Both tags are found before either is written.
    size_t xEntry = 0;
    size_t yEntry = 0;
    if (!tiff.FindEntry(exifIfd, kPixelXDimension, &xEntry) || !tiff.FindEntry(exifIfd, kPixelYDimension, &yEntry))
        return FALSE;
    const bool x = tiff.SetDimension(xEntry, width);
    const bool y = tiff.SetDimension(yEntry, height);
    return x || y;
}
