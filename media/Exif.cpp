/*
 * Finds the EXIF data of a JPEG stream, parses it into a record, turns single values into display
 * text, and patches the pixel dimensions of segments already held in memory. Reading runs from
 * Image_ReadExif to Exif_ReadJpeg, which loads the first APP1 payload and passes it to
 * Exif_ParseTiff, where a CExifParser reads IFD0 and then the EXIF directory it points to.
 * CTiffBlock supplies bounds checks and byte order to both parsing and patching. The record owns
 * its malloc'ed texts and arrays and is released through Exif_Free, which acts on a marked record
 * alone. Present bits gathered while parsing let the formatter tell a tag that was met from a
 * field that is merely zero.
 */
#include "media/Exif.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "core/framework/ResModule.h"
#include "core/settings/Settings.h"
#include "core/text/StringFunctions.h"
#include "media/ImageDispatch.h"
#include "resources/tessaly_res.h"

namespace {

constexpr BYTE kApp1 = 0xE1;
constexpr BYTE kQuantisationTable = 0xDB;
constexpr BYTE kComment = 0xFE;
constexpr char kExifHeader[] = "Exif\0";  // with the zero after it: six bytes
constexpr int kExifHeaderBytes = 6;
// Comes to 10, so a segment must be longer than ten bytes to hold any TIFF data; offsets inside
// the TIFF block count from here, not from the marker.
constexpr int kTiffOffset = 4 + kExifHeaderBytes;  // FF E1, length, "Exif\0\0"
constexpr WORD kExifIfdPointer = 0x8769;
constexpr WORD kPixelXDimension = 0xA002;
constexpr WORD kPixelYDimension = 0xA003;
constexpr WORD kTypeShort = 3;
constexpr WORD kTypeLong = 4;
// Two bytes of tag, two of type, four of count and four of value field, hence the +2, +4 and +8
// used on entry offsets.
constexpr int kEntryBytes = 12;
constexpr int kCharacterCodeBytes = 8;
// A marker holds a value's byte count in 16 bits.
constexpr uint64_t kMostMarked = 0xFFFF;

// One 12-byte directory entry.
struct TIFF_ENTRY {
    WORD tag;
    WORD type;
    DWORD count;
    size_t fieldAt;  // the block offset of its 4-byte value field
    // 64 bits wide because the count comes from the file: 0xFFFFFFFF values of 8 bytes make
    // 34359738360, which would wrap in a DWORD and pass the bounds checks as a small size.
    uint64_t size;   // the value's bytes
};

// The bytes one value of a TIFF type takes; 0 for a type the format does not
// define.
uint64_t TypeBytes(WORD type)
{
    switch (type) {
    case 1:   // BYTE
    case 2:   // ASCII
    case 6:   // SBYTE
    case 7:   // UNDEFINED
        return 1;
    case 3:   // SHORT
    case 8:   // SSHORT
        return 2;
    case 4:   // LONG
    case 9:   // SLONG
    case 11:  // FLOAT
        return 4;
    case 5:   // RATIONAL
    case 10:  // SRATIONAL
    case 12:  // DOUBLE
        return 8;
    default:
        // Zero doubles as the "unknown type" signal that makes ReadDirectory skip the entry.
        return 0;
    }
}

// The TIFF block inside the APP1 segment, every access checked against its
// end.
class CTiffBlock {
public:
    // Anything but "II" is read as big-endian, a block shorter than two bytes included. The block
    // is viewed, not copied, so the bytes must outlive this object.
    CTiffBlock(const BYTE *start, size_t size)
        : m_start(start), m_size(size), m_little(size >= 2 && start[0] == 'I' && start[1] == 'I')
    {
    }

    bool IsLittleEndian() const { return m_little; }

    // Whether `bytes` bytes from `at` lie inside the block.
    bool Holds(uint64_t at, uint64_t bytes) const { return at <= m_size && bytes <= m_size - at; }

    // Does no check of its own: the caller has to have passed the same range to Holds first.
    const BYTE *At(size_t at) const { return m_start + at; }

    bool Read16(size_t at, WORD *value) const
    {
        // On failure the caller's value stays untouched, so callers that ignore the result
        // initialise it or check the range beforehand.
        if (!Holds(at, 2))
            return false;
        const BYTE *p = m_start + at;
        *value = m_little ? static_cast<WORD>(p[0] | p[1] << 8) : static_cast<WORD>(p[0] << 8 | p[1]);
        return true;
    }

    bool Read32(size_t at, DWORD *value) const
    {
        if (!Holds(at, 4))
            return false;
        const BYTE *p = m_start + at;
        *value = m_little ? (DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24)
                          : (DWORD(p[0]) << 24 | DWORD(p[1]) << 16 | DWORD(p[2]) << 8 | DWORD(p[3]));
        return true;
    }

    // The entry at `at`, whole inside the block.
    bool ReadEntry(size_t at, TIFF_ENTRY *entry) const
    {
        // One check covers all twelve bytes, which is why the results of the three reads below can
        // be ignored.
        if (!Holds(at, kEntryBytes))
            return false;
        Read16(at, &entry->tag);
        Read16(at + 2, &entry->type);
        Read32(at + 4, &entry->count);
        entry->fieldAt = at + 8;
        // TypeBytes returns 64 bits, so the product is computed in 64 bits and cannot overflow.
        entry->size = entry->count * TypeBytes(entry->type);
        return true;
    }

    // The value field as a number: in a big-endian block the first 16 bits
    // alone for a two-byte value.
    DWORD FieldNumber(const TIFF_ENTRY &entry) const
    {
        WORD shortValue = 0;
        DWORD value = 0;
        // A big-endian SHORT of 1 is stored as 00 01 00 00; read as 32 bits it would be 65536. In
        // a little-endian block the value sits in the low half either way, so the 32-bit read
        // below serves.
        if (!m_little && entry.size == 2) {
            Read16(entry.fieldAt, &shortValue);
            return shortValue;
        }
        Read32(entry.fieldAt, &value);
        return value;
    }

    // Where the value lies: in the field when it fits there, else at the
    // offset the field holds.
    uint64_t ValueAt(const TIFF_ENTRY &entry) const
    {
        // Four ASCII bytes lie in the field itself, five lie at the offset it holds. That offset
        // comes straight from the file and is unchecked here; callers pass it to Holds before
        // reading.
        return entry.size <= 4 ? entry.fieldAt : FieldNumber(entry);
    }

    // The offset of the 12-byte entry with `tag` in the directory at `ifd`.
    bool FindEntry(size_t ifd, WORD tag, size_t *entry) const
    {
        WORD count = 0;
        if (!Read16(ifd, &count))
            return false;
        for (WORD i = 0; i < count; ++i) {
            // The first 2 skips the directory's entry count. With the directory at 8, the third
            // entry (i = 2) starts at 8 + 2 + 24 = 34.
            const size_t at = ifd + 2 + static_cast<size_t>(i) * kEntryBytes;
            WORD entryTag = 0;
            if (!Read16(at, &entryTag))
                return false;
            if (entryTag == tag) {
                *entry = at;
                // So far just the two tag bytes are known to be inside. The full check lets
                // callers use the value field at entry + 8, for reading and for writing, without
                // another one.
                return Holds(at, kEntryBytes);
            }
        }
        return false;
    }

private:
    const BYTE *m_start;
    size_t m_size;
    bool m_little;
};

// A TIFF block whose numbers may be rewritten in place.
class CWritableTiffBlock : public CTiffBlock {
public:
    // The base keeps a const view and m_bytes a writable one of the same memory, so a later read
    // sees what was written.
    CWritableTiffBlock(BYTE *start, size_t size) : CTiffBlock(start, size), m_bytes(start) {}

    // Writes a dimension found at `entry` in the tag's own width; a SHORT
    // that cannot hold it is left as it is.
    bool SetDimension(size_t entry, int value)
    {
        // The entry offset must come from FindEntry, which proved its twelve bytes lie inside the
        // block; the writes below rely on that and check nothing themselves.
        WORD type = 0;
        if (value < 0 || !Read16(entry + 2, &type))
            return false;
        if (type == kTypeLong) {
            Write(entry + 8, static_cast<DWORD>(value), 4);
            return true;
        }
        // A SHORT fills the first two bytes of the value field in both byte orders, so it is
        // written at the same offset as a LONG but two bytes wide.
        if (type == kTypeShort && value <= 0xFFFF) {
            Write(entry + 8, static_cast<DWORD>(value), 2);
            return true;
        }
        return false;
    }

private:
    void Write(size_t at, DWORD value, int bytes)
    {
        // Takes the value from its lowest byte up and picks the position by byte order. 640 is
        // 0x0280: as two bytes it becomes 80 02 in a little-endian block and 02 80 in a big-endian
        // one.
        BYTE *p = m_bytes + at;
        for (int i = 0; i < bytes; ++i)
            p[IsLittleEndian() ? i : bytes - 1 - i] = static_cast<BYTE>(value >> (8 * i));
    }

    BYTE *m_bytes;
};

// The first APP1 segment and its length, walking the segment lengths.
bool FindApp1(BYTE *segments, int length, BYTE **segment, size_t *size)
{
    // The buffer has to begin at a marker that carries a length, not at the FF D8 that opens a
    // JPEG, since the two bytes after each marker are taken as its length.
    size_t at = 0;
    const size_t end = static_cast<size_t>(length);
    // The check at the end of the loop keeps at no greater than end, so this unsigned subtraction
    // cannot wrap.
    while (end - at >= 4 && segments[at] == 0xFF) {
        // JPEG lengths are big-endian whatever the byte order of the TIFF block. The length counts
        // its own two bytes but not the marker: 00 10 means 16, and the next marker is 18 bytes
        // on.
        const size_t segmentLength = static_cast<size_t>(segments[at + 2]) << 8 | segments[at + 3];
        if (segmentLength < 2)
            return false;
        // The size handed back includes the marker and is cut to the end of the buffer when the
        // stated length runs past it.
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

// ---- Reading the record -------------------------------------------------------

// What reading one entry leaves the parse to do.
enum class Step { Next, End, NoMemory };

// Fills a cleared record from the two directories it reads: IFD0 and the
// EXIF IFD. A value that does not lie whole inside the block ends the
// reading and keeps what came before it, so no allocation exceeds the block.
class CExifParser {
public:
    // The block is viewed and has to outlive the parser. Neither the record nor the present word
    // may be null, as both are written without a test; Exif_ParseTiff sees to that.
    CExifParser(const BYTE *block, DWORD length, EXIF_INFO *info, DWORD *tagsPresent)
        : m_tiff(block, length), m_info(info), m_present(tagsPresent)
    {
    }

    // Returns -1 when memory runs out and 0 otherwise. A damaged or truncated block still counts
    // as parsed, with whatever was read before the damage.
    int Parse()
    {
        // The directory's offset stands at byte 4, after the byte order mark and the TIFF magic
        // number.
        DWORD ifd0 = 0;
        if (!m_tiff.Read32(4, &ifd0))
            return 0;
        Step step = ReadDirectory(ifd0, &CExifParser::KeepIfd0Entry);
        // The EXIF directory is read after the whole of IFD0, and not at all if IFD0 ended early,
        // even when its pointer had been seen. Each directory is visited at most once, so offsets
        // that point back at each other cannot make the parser loop.
        if (step == Step::Next && m_hasExifIfd)
            step = ReadDirectory(m_exifIfd, &CExifParser::KeepExifEntry);
        return step == Step::NoMemory ? -1 : 0;
    }

private:
    using KeepEntry = Step (CExifParser::*)(const TIFF_ENTRY &entry);

    // Walks one directory and hands each entry to the given member function, so both directories
    // share the same bounds and stop rules. End or NoMemory from an entry stops the walk at once.
    Step ReadDirectory(size_t ifd, KeepEntry keep)
    {
        WORD count = 0;
        if (!m_tiff.Read16(ifd, &count))
            return Step::End;
        for (size_t i = 0; i < count; ++i) {
            TIFF_ENTRY entry{};
            if (!m_tiff.ReadEntry(ifd + 2 + i * kEntryBytes, &entry))
                return Step::End;
            // An entry of a type the format does not define has no size to
            // read it by.
            if (!TypeBytes(entry.type))
                continue;
            const Step step = (this->*keep)(entry);
            if (step != Step::Next)
                return step;
        }
        return Step::Next;
    }

    Step KeepIfd0Entry(const TIFF_ENTRY &entry)
    {
        EXIF_INFO &info = *m_info;
        switch (entry.tag) {
        case 270:
            return Text(entry, &info.imageDescription, &info.imageDescriptionLength);
        case 271:
            return Text(entry, &info.make, &info.makeLength);
        case 272:
            return Text(entry, &info.model, &info.modelLength);
        case 274:
            *m_present |= EXIF_PRESENT_ORIENTATION;
            return Word(entry, &info.orientation, &info.hasOrientation);
        case 282:
            return Rational(entry, &info.xResolution, &info.hasXResolution);
        case 283:
            return Rational(entry, &info.yResolution, &info.hasYResolution);
        case 296:
            info.resolutionUnit = m_tiff.FieldNumber(entry);
            info.hasResolutionUnit = 1;
            return Step::Next;
        case 305:
            return Text(entry, &info.software, &info.softwareLength);
        case 306:
            return Date(entry, info.dateTime, &info.dateTimeLength);
        case 531:
            return Word(entry, &info.yCbCrPositioning, &info.hasYCbCrPositioning);
        case 33432:
            return Text(entry, &info.copyright, &info.copyrightLength);
        case kExifIfdPointer:
            // Remembered rather than followed, so the rest of IFD0 is read first; if the pointer
            // occurs twice, the last one counts.
            m_exifIfd = m_tiff.FieldNumber(entry);
            m_hasExifIfd = true;
            return Step::Next;
        default:
            return Step::Next;
        }
    }

    // Some writers swap the two bytes of the Flashpix tags.
    static WORD ExifTag(WORD tag)
    {
        switch (tag) {
        case 160:
        case 416:
        case 672:
        case 928:
            // 672 is 0x02A0, and swapped it is 0xA002, or 40962, the pixel width. The cast drops
            // the bits that the left shift pushes above the low sixteen.
            return static_cast<WORD>(tag << 8 | tag >> 8);
        default:
            return tag;
        }
    }

    Step KeepExifEntry(const TIFF_ENTRY &entry)
    {
        EXIF_INFO &info = *m_info;
        // The tag is put right before the switch, so a swapped tag reaches the same case as a
        // proper one. Where a case has a present bit, it is set before the value is read.
        switch (ExifTag(entry.tag)) {
        case 33434:
            return Rational(entry, &info.exposureTime, &info.hasExposureTime, EXIF_PRESENT_EXPOSURE_TIME);
        case 33437:
            return Rational(entry, &info.fNumber, &info.hasFNumber, EXIF_PRESENT_F_NUMBER);
        case 37122:
            return Rational(entry, &info.compressedBitsPerPixel, &info.hasCompressedBitsPerPixel,
                            EXIF_PRESENT_COMPRESSED_BPP);
        case 37378:
            return Rational(entry, &info.aperture, &info.hasAperture, EXIF_PRESENT_APERTURE);
        case 37381:
            return Rational(entry, &info.maxAperture, &info.hasMaxAperture, EXIF_PRESENT_MAX_APERTURE);
        case 37382:
            return Rational(entry, &info.subjectDistance, &info.hasSubjectDistance, EXIF_PRESENT_SUBJECT_DISTANCE);
        case 37386:
            return Rational(entry, &info.focalLength, &info.hasFocalLength, EXIF_PRESENT_FOCAL_LENGTH);
        case 41493:
            return Rational(entry, &info.exposureIndex, &info.hasExposureIndex, EXIF_PRESENT_EXPOSURE_INDEX);
        case 37377:
            return SignedRational(entry, &info.shutterSpeed, &info.hasShutterSpeed, EXIF_PRESENT_SHUTTER_SPEED);
        case 37379:
            return SignedRational(entry, &info.brightness, &info.hasBrightness, EXIF_PRESENT_BRIGHTNESS);
        case 37380:
            return SignedRational(entry, &info.exposureBias, &info.hasExposureBias, EXIF_PRESENT_EXPOSURE_BIAS);
        case 34850:
            *m_present |= EXIF_PRESENT_EXPOSURE_PROGRAM;
            return Word(entry, &info.exposureProgram, &info.hasExposureProgram);
        case 37384:
            *m_present |= EXIF_PRESENT_LIGHT_SOURCE;
            return Word(entry, &info.lightSource, &info.hasLightSource);
        case 37385:
            *m_present |= EXIF_PRESENT_FLASH;
            return Word(entry, &info.flash, &info.hasFlash);
        case 40961:
            *m_present |= EXIF_PRESENT_COLOR_SPACE;
            return Word(entry, &info.colorSpace, &info.hasColorSpace);
        case 40962:
            *m_present |= EXIF_PRESENT_PIXEL_X;
            return Word(entry, &info.pixelXDimension, &info.hasPixelXDimension);
        case 40963:
            *m_present |= EXIF_PRESENT_PIXEL_Y;
            return Word(entry, &info.pixelYDimension, &info.hasPixelYDimension);
        case 37383:
            *m_present |= EXIF_PRESENT_METERING_MODE;
            info.meteringMode = LOWORD(m_tiff.FieldNumber(entry));
            info.hasMeteringMode = 1;
            return Step::Next;
        case 37121:
            *m_present |= EXIF_PRESENT_COMPONENTS;
            return ComponentsConfiguration(entry);
        case 36864:
            // The EXIF version has no present bit; its has flag alone tells that it was read.
            return FourBytes(entry, info.exifVersion, &info.hasExifVersion);
        case 40960:
            *m_present |= EXIF_PRESENT_FLASHPIX_VERSION;
            return FourBytes(entry, info.flashpixVersion, &info.hasFlashpixVersion);
        case 36867:
            return Date(entry, info.dateTimeOriginal, &info.dateTimeOriginalLength);
        case 36868:
            return Date(entry, info.dateTimeDigitized, &info.dateTimeDigitizedLength);
        case 34855:
            return IsoSpeeds(entry);
        case 37500:
            return MakerNote(entry);
        case 37510:
            *m_present |= EXIF_PRESENT_USER_COMMENT;
            return UserComment(entry);
        default:
            return Step::Next;
        }
    }

    // LOWORD drops whatever pads a little-endian SHORT in its four-byte field, and lets a LONG
    // that fits 16 bits, such as 4000, come out the same as a SHORT.
    Step Word(const TIFF_ENTRY &entry, WORD *value, WORD *has) const
    {
        *value = LOWORD(m_tiff.FieldNumber(entry));
        *has = 1;
        return Step::Next;
    }

    // Eight bytes at the offset the field holds.
    bool ReadPair(const TIFF_ENTRY &entry, DWORD *first, DWORD *second) const
    {
        // The field is always taken as an offset, since eight bytes cannot fit in it. The second
        // read runs only once the first has succeeded, so at + 4 cannot wrap.
        const size_t at = m_tiff.FieldNumber(entry);
        return m_tiff.Read32(at, first) && m_tiff.Read32(at + 4, second);
    }

    Step Rational(const TIFF_ENTRY &entry, EXIF_RATIONAL *value, WORD *has, DWORD presentBit = 0)
    {
        *m_present |= presentBit;
        // The present bit is already set here while the has flag waits for success. After a failed
        // read the bit can therefore stand without a usable value, which is why the formatters
        // also test the denominator.
        if (!ReadPair(entry, &value->numerator, &value->denominator))
            return Step::End;
        *has = 1;
        return Step::Next;
    }

    Step SignedRational(const TIFF_ENTRY &entry, EXIF_SRATIONAL *value, WORD *has, DWORD presentBit)
    {
        *m_present |= presentBit;
        // Read into locals first, so a pair cut off halfway leaves the record's value as it was.
        DWORD numerator = 0, denominator = 0;
        if (!ReadPair(entry, &numerator, &denominator))
            return Step::End;
        // The same 32 bits seen as signed: 0xFFFFFFFE becomes -2.
        value->numerator = static_cast<LONG>(numerator);
        value->denominator = static_cast<LONG>(denominator);
        *has = 1;
        return Step::Next;
    }

    // Twenty bytes at the offset, as they are: they need not end with a zero.
    Step Date(const TIFF_ENTRY &entry, char (&date)[EXIF_DATE_CHARS], WORD *length) const
    {
        const size_t at = m_tiff.FieldNumber(entry);
        if (!m_tiff.Holds(at, EXIF_DATE_CHARS))
            return Step::End;
        // Copied without a terminator; Exif_DateText adds one before the bytes are used as a
        // string.
        std::memcpy(date, m_tiff.At(at), EXIF_DATE_CHARS);
        *length = EXIF_DATE_CHARS;
        return Step::Next;
    }

    // The four value bytes in file order.
    Step FourBytes(const TIFF_ENTRY &entry, BYTE (&bytes)[4], WORD *has) const
    {
        // Copied as bytes, not through FieldNumber, so the block's byte order does not rearrange
        // them. A value shorter than four bytes still gives the whole field, which lies inside the
        // entry.
        const uint64_t at = m_tiff.ValueAt(entry);
        if (!m_tiff.Holds(at, 4))
            return Step::End;
        std::memcpy(bytes, m_tiff.At(at), 4);
        *has = 1;
        return Step::Next;
    }

    // The components' four bytes in file order, the first in the lowest
    // byte, so both byte orders give the same number.
    Step ComponentsConfiguration(const TIFF_ENTRY &entry) const
    {
        // Starts at zero because the number is stored even when the read fails. Bytes 1, 2, 3, 0
        // give 0x00030201.
        BYTE bytes[4] = {};
        const Step step = FourBytes(entry, bytes, &m_info->hasComponentsConfiguration);
        m_info->componentsConfiguration =
            DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16 | DWORD(bytes[3]) << 24;
        return step;
    }

    // The value's bytes checked to lie whole inside the block and to fit
    // their marker; null when they do not.
    const BYTE *ValueBytes(const TIFF_ENTRY &entry) const
    {
        const uint64_t at = m_tiff.ValueAt(entry);
        // The size limit keeps the later casts to WORD lengths from losing bits. An empty value
        // gives a valid pointer and a size of 0, not null.
        if (entry.size > kMostMarked || !m_tiff.Holds(at, entry.size))
            return nullptr;
        // The cast loses nothing, because Holds has just shown the offset to be within the block's
        // size.
        return m_tiff.At(static_cast<size_t>(at));
    }

    // A copy of bytes with a zero after them, replacing what the pointer held
    // (a tag the file gives twice keeps its last value).
    template <typename Char>
    static bool Copy(const BYTE *bytes, size_t count, Char **kept)
    {
        // Uses malloc because Exif_Free releases these buffers with free. The size is counted in
        // bytes, so Char has to be a one-byte type.
        auto *copy = static_cast<Char *>(std::malloc(count + 1));
        if (!copy)
            return false;
        std::memcpy(copy, bytes, count);
        copy[count] = 0;
        // The old buffer goes only after the new one exists. If the allocation fails, the record
        // still holds a pointer that Exif_Free can release once.
        std::free(*kept);
        *kept = copy;
        return true;
    }

    // The length is the entry's own byte count: it includes a zero stored in the file but not the
    // one Copy appends.
    Step Text(const TIFF_ENTRY &entry, char **text, WORD *length) const
    {
        const BYTE *bytes = ValueBytes(entry);
        if (!bytes)
            return Step::End;
        if (!Copy(bytes, entry.size, text))
            return Step::NoMemory;
        *length = static_cast<WORD>(entry.size);
        return Step::Next;
    }

    Step MakerNote(const TIFF_ENTRY &entry) const
    {
        const BYTE *bytes = ValueBytes(entry);
        if (!bytes)
            return Step::End;
        if (!Copy(bytes, entry.size, &m_info->makerNote))
            return Step::NoMemory;
        m_info->makerNoteLength = static_cast<WORD>(entry.size);
        return Step::Next;
    }

    // The 8-byte character code, then the text; a Unicode comment keeps its
    // length but no text.
    Step UserComment(const TIFF_ENTRY &entry) const
    {
        const BYTE *bytes = ValueBytes(entry);
        if (!bytes)
            return Step::End;
        // The length covers the character code as well: a value of 20 bytes records 20 but keeps
        // 12 bytes of text.
        m_info->userCommentLength = static_cast<WORD>(entry.size);
        // Dropped before the early returns below, so a repeated tag without usable text does not
        // leave the previous comment beside the new length.
        std::free(m_info->userComment);
        m_info->userComment = nullptr;
        // Too short to hold a character code. Without this return the subtraction of eight below
        // would wrap to a huge count.
        if (entry.size < kCharacterCodeBytes)
            return Step::Next;
        const char *code = reinterpret_cast<const char *>(bytes);
        // strnlen stops at the code's padding zeros, or after eight bytes if it has none, so the
        // comparison sees the bare name and never runs into the text.
        if (Str_AsciiEqualNoCase(std::string_view(code, strnlen(code, kCharacterCodeBytes)), "Unicode"))
            return Step::Next;
        return Copy(bytes + kCharacterCodeBytes, entry.size - kCharacterCodeBytes, &m_info->userComment)
                   ? Step::Next
                   : Step::NoMemory;
    }

    // 16-bit values, in the field when the entry's value fits there. Without
    // a value no array is kept.
    Step IsoSpeeds(const TIFF_ENTRY &entry) const
    {
        // malloc(0) may return null, which would be taken for running out of memory below.
        if (entry.count == 0)
            return Step::Next;
        const uint64_t at = m_tiff.ValueAt(entry);
        const uint64_t bytes = uint64_t{entry.count} * sizeof(WORD);
        // The limit is on the count here, not on the bytes, because isoSpeedCount is a WORD. Two
        // speeds take four bytes and sit in the field; three take six and lie at the offset.
        if (entry.count > kMostMarked || !m_tiff.Holds(at, bytes))
            return Step::End;
        auto *speeds = static_cast<WORD *>(std::malloc(static_cast<size_t>(bytes)));
        if (!speeds)
            return Step::NoMemory;
        // The range was checked as a whole, so no read fails and no element of the malloc'ed array
        // is left unset.
        for (size_t i = 0; i < entry.count; ++i)
            m_tiff.Read16(static_cast<size_t>(at) + 2 * i, &speeds[i]);
        // As in Copy, the earlier array is released only once its replacement is complete.
        std::free(m_info->isoSpeeds);
        m_info->isoSpeeds = speeds;
        m_info->isoSpeedCount = static_cast<WORD>(entry.count);
        return Step::Next;
    }

    CTiffBlock m_tiff;
    EXIF_INFO *m_info;
    DWORD *m_present;
    // Means something only when m_hasExifIfd is set, since 0 could also be an offset given by the
    // file.
    DWORD m_exifIfd = 0;
    bool m_hasExifIfd = false;
};

// ---- Finding the segment --------------------------------------------------------

bool ReadByte(IO_STREAM *stream, BYTE *value)
{
    return Stream_Read(stream, value, 1) == 1;
}

// Reads the big-endian length after a JPEG marker; a short read fails and leaves the value alone.
bool ReadLength(IO_STREAM *stream, WORD *length)
{
    BYTE bytes[2];
    if (Stream_Read(stream, bytes, 2) != 2)
        return false;
    *length = static_cast<WORD>(bytes[0] << 8 | bytes[1]);
    return true;
}

// Walks the markers up to the first APP1 and reads its payload. The first
// APP1 decides: one that is not EXIF (an XMP packet, say) hides any later
// one.
int ReadExifPayload(IO_STREAM *stream, std::unique_ptr<BYTE[]> *payload, DWORD *length)
{
    // The stream may have been read already, and the check for FF D8 has to see the file's first
    // bytes.
    if (Stream_Seek(stream, STREAM_SEEK_SET, 0) != 0)
        return EXIF_READ_SEEK_FAILED;
    BYTE start[2];
    if (Stream_Read(stream, start, 2) != 2 || start[0] != 0xFF || start[1] != 0xD8)
        return EXIF_READ_NONE;
    for (;;) {
        BYTE value = 0;
        if (!ReadByte(stream, &value))
            return EXIF_READ_FAILED;
        // Ends the search at the quantisation table even when no FF was read just before it: in FF
        // FF DB the two FFs are taken as a pair and the DB arrives here alone.
        if (value == kQuantisationTable)
            return EXIF_READ_NONE;
        if (value != 0xFF)
            continue;
        if (!ReadByte(stream, &value))
            return EXIF_READ_FAILED;
        if (value == kQuantisationTable)
            return EXIF_READ_NONE;
        if (value == kApp1)
            break;
        // Application and comment segments are jumped over whole, so bytes in them that look like
        // markers are not examined. After another marker the scan goes on byte by byte.
        if ((value < 0xE0 || value > 0xEF) && value != kComment)
            continue;
        WORD skip = 0;
        if (!ReadLength(stream, &skip))
            return EXIF_READ_FAILED;
        // The length counts the two bytes just read: a length of 16 leaves 14 to skip.
        if (Stream_Seek(stream, STREAM_SEEK_CUR, LONG(skip) - 2) != 0)
            return EXIF_READ_SEEK_FAILED;
    }
    WORD segmentLength = 0;
    BYTE header[kExifHeaderBytes];
    if (!ReadLength(stream, &segmentLength) || Stream_Read(stream, header, kExifHeaderBytes) != kExifHeaderBytes)
        return EXIF_READ_FAILED;
    // The length counts itself and the header: a shorter one holds nothing.
    if (std::memcmp(header, kExifHeader, kExifHeaderBytes) != 0 || segmentLength <= 2 + kExifHeaderBytes)
        return EXIF_READ_NONE;
    *length = segmentLength - 2 - kExifHeaderBytes;
    // A segment length of 100 leaves 92 bytes of TIFF data. The 16-bit length caps this at 65527,
    // so a file cannot ask for a larger buffer.
    payload->reset(new (std::nothrow) BYTE[*length]);
    // No memory and a cut-off payload are both reported as no EXIF. The buffer may then hold
    // partial data, so callers use it only after EXIF_READ_OK.
    if (!*payload || Stream_Read(stream, payload->get(), *length) != *length)
        return EXIF_READ_NONE;
    return EXIF_READ_OK;
}

// ---- The details page's values --------------------------------------------------

// The page computes its quotients in single precision.
template <typename Number>
float Quotient(Number numerator, Number denominator)
{
    // Both sides are converted before the division, so integers do not truncate: 28/10 gives 2.8.
    // Callers rule out a zero denominator first.
    return static_cast<float>(numerator) / static_cast<float>(denominator);
}

BOOL AnsiText(const char *ansi, CString *text)
{
    // A null pointer means the text tag was not kept, which is what makes the value absent; an
    // empty text still counts as a value.
    if (!ansi)
        return FALSE;
    *text = CString(ansi);
    return TRUE;
}

// Returns TRUE every time, so it can follow a present-bit test after && and leave the result to
// that test.
BOOL UiText(UINT id, CString *text)
{
    *text = Res_LoadUiString(id);
    return TRUE;
}

// Gives the id of a string, not the string: UiText loads it. The same holds for the two functions
// below.
UINT ColorSpaceText(WORD colorSpace)
{
    if (colorSpace == 1)
        return IDS_EXIF_COLOR_SRGB;
    return colorSpace == 0xFFFF ? IDS_EXIF_COLOR_UNCALIBRATED : IDS_VALUE_UNKNOWN;
}

UINT MeteringModeText(DWORD mode)
{
    // Needs the six metering strings to have consecutive ids in the order of the EXIF modes: mode
    // 5 becomes the first id plus 4. Mode 0 falls through to unknown.
    if (mode >= 1 && mode <= 6)
        return IDS_EXIF_METERING_AVERAGE + mode - 1;
    return mode == 255 ? IDS_EXIF_OTHER : IDS_VALUE_UNKNOWN;
}

UINT LightSourceText(WORD source)
{
    switch (source) {
    case 1:
        return IDS_EXIF_LIGHT_DAYLIGHT;
    case 2:
        return IDS_EXIF_LIGHT_FLUORESCENT;
    case 3:
        return IDS_EXIF_LIGHT_TUNGSTEN;
    // The standard's flash is 4; 6 names no light source.
    case 4:
        return IDS_EXIF_LIGHT_FLASH;
    case 17:
        return IDS_EXIF_LIGHT_STANDARD_A;
    case 18:
        return IDS_EXIF_LIGHT_STANDARD_B;
    case 20:
        return IDS_EXIF_LIGHT_D55;
    case 21:
        return IDS_EXIF_LIGHT_D65;
    case 22:
        return IDS_EXIF_LIGHT_D75;
    case 255:
        return IDS_EXIF_OTHER;
    default:
        return IDS_VALUE_UNKNOWN;
    }
}

// A second or longer in seconds; shorter as "1/n" of a second.
BOOL ExposureTimeText(const EXIF_RATIONAL &time, CString *text)
{
    // An absent tag leaves 0/0 in the cleared record, so this test also covers a missing value.
    // The numerator matters as much as the denominator, because a short time is divided the other
    // way round.
    if (!time.numerator || !time.denominator)
        return FALSE;
    const CString seconds = Res_LoadUiString(IDS_EXIF_SECONDS);
    if (time.numerator < time.denominator) {
        // Adding a half before the cut to an integer rounds to the nearest: 10/1250 gives 125 and
        // shows as 1/125, while 3/10 gives 3.33 and shows as 1/3.
        const auto parts = static_cast<unsigned long long>(Quotient(time.denominator, time.numerator) + 0.5f);
        text->Format(u"1/%llu %s", parts, static_cast<LPCWSTR>(seconds));
    } else if (time.numerator % time.denominator == 0) {
        // Whole seconds show no decimals: 30/10 prints 3, whereas 5/2 takes the branch below and
        // prints 2.5.
        text->Format(u"%lu %s", time.numerator / time.denominator, static_cast<LPCWSTR>(seconds));
    } else {
        text->Format(u"%.1f %s", double(Quotient(time.numerator, time.denominator)), static_cast<LPCWSTR>(seconds));
    }
    return TRUE;
}

// The sign follows the quotient, so a bias of -2/-3 shows as +0.67.
BOOL ExposureBiasText(const EXIF_SRATIONAL &bias, CString *text)
{
    if (!bias.denominator)
        return FALSE;
    const CString ev = Res_LoadUiString(IDS_EXIF_EV);
    const float quotient = Quotient(bias.numerator, bias.denominator);
    if (quotient == 0) {
        text->Format(u"%ld %s", 0, static_cast<LPCWSTR>(ev));
        return TRUE;
    }
    // The sign is a string resource of its own, so the number is printed from its absolute value:
    // -1/3 shows the minus string and then 0.33.
    const CString sign = Res_LoadUiString(quotient < 0 ? IDS_EXIF_MINUS : IDS_EXIF_PLUS);
    text->Format(u"%s%.2f %s", static_cast<LPCWSTR>(sign), double(std::abs(quotient)), static_cast<LPCWSTR>(ev));
    return TRUE;
}

// Handles the values for which zero may be genuine, so each needs its present bit before the field
// is trusted to mean anything. Fractions need a non-zero denominator as well.
BOOL FormatPresentValue(const EXIF_INFO &info, EXIF_VALUE value, DWORD present, CString *text)
{
    switch (value) {
    case EXIF_VALUE_COLOR_SPACE:
        return (present & EXIF_PRESENT_COLOR_SPACE) && UiText(ColorSpaceText(info.colorSpace), text);
    case EXIF_VALUE_SHUTTER_SPEED:
        if (!(present & EXIF_PRESENT_SHUTTER_SPEED) || !info.shutterSpeed.denominator)
            return FALSE;
        text->Format(u"%0.2f %s", double(Quotient(info.shutterSpeed.numerator, info.shutterSpeed.denominator)),
                     static_cast<LPCWSTR>(Res_LoadUiString(IDS_EXIF_SHUTTER_UNIT)));
        return TRUE;
    case EXIF_VALUE_FLASH:
        // Bit 0 alone says whether the flash fired; the others are ignored, so 25 counts as fired
        // and 16 as not fired. A stored 0 is a real "not fired", which the present bit separates
        // from a missing tag.
        return (present & EXIF_PRESENT_FLASH) &&
               UiText(info.flash & 1 ? IDS_EXIF_FLASH_FIRED : IDS_EXIF_FLASH_NOT_FIRED, text);
    case EXIF_VALUE_F_NUMBER:
        if (!(present & EXIF_PRESENT_F_NUMBER) || !info.fNumber.denominator)
            return FALSE;
        text->Format(u"%.2f", double(Quotient(info.fNumber.numerator, info.fNumber.denominator)));
        return TRUE;
    case EXIF_VALUE_METERING_MODE:
        return (present & EXIF_PRESENT_METERING_MODE) && UiText(MeteringModeText(info.meteringMode), text);
    case EXIF_VALUE_LIGHT_SOURCE:
        return (present & EXIF_PRESENT_LIGHT_SOURCE) && UiText(LightSourceText(info.lightSource), text);
    case EXIF_VALUE_EXPOSURE_BIAS:
        return (present & EXIF_PRESENT_EXPOSURE_BIAS) && ExposureBiasText(info.exposureBias, text);
    default:
        return FALSE;
    }
}

}  // namespace

// On TRUE the caller owns the record and returns it through Image_FreeExif. On FALSE the caller's
// pointer, if one was given, is null.
BOOL Image_ReadExif(LPCWSTR path, EXIF_INFO **info, MEDIA_TYPE type)
{
    if (info)
        *info = nullptr;
    if (!path || !info || !Config_GetDword(SETTING_DWORD_SUPPORT_EXIF) ||
        Image_ResolveType(path, type) != MEDIA_TYPE_JPEG)
        return FALSE;
    StreamPtr stream(Image_OpenForInfo(path));
    // Asks for the tagged kind because Exif_FormatValue needs the present bits kept with the
    // record.
    return stream && Exif_ReadJpeg(stream.get(), info, EXIF_KIND_TAGGED) == EXIF_READ_OK;
}

void Image_FreeExif(EXIF_INFO *info)
{
    if (info)
        Exif_Free(info);
}

int Exif_ReadJpeg(IO_STREAM *stream, EXIF_INFO **info, int kind)
{
    // The one refusal that leaves the caller's pointer untouched; later failures leave it null.
    if (!info || (kind != EXIF_KIND_RECORD && kind != EXIF_KIND_TAGGED))
        return EXIF_READ_NO_RECORD;
    *info = nullptr;
    // Zeroed, the tagged words with it.
    auto *record = static_cast<EXIF_INFO *>(
        std::calloc(1, kind == EXIF_KIND_TAGGED ? sizeof(EXIF_INFO_TAGGED) : sizeof(EXIF_INFO)));
    if (!record)
        return EXIF_READ_NO_RECORD;
    // Set before anything can fail, because Exif_Free ignores an unmarked record and the failure
    // path below would then leak it.
    record->recordMark = 1;
    DWORD scratch = 0;
    // The tagged view is valid only because the record was allocated at that larger size. A plain
    // record has no room for the bits, so they go to a local that is thrown away.
    DWORD *present = kind == EXIF_KIND_TAGGED ? &reinterpret_cast<EXIF_INFO_TAGGED *>(record)->tagsPresent : &scratch;
    std::unique_ptr<BYTE[]> payload;
    DWORD length = 0;
    int result = ReadExifPayload(stream, &payload, &length);
    // With a block and record at hand, a non-zero result means memory ran out; a damaged block
    // passes with the fields it yielded.
    if (result == EXIF_READ_OK && Exif_ParseTiff(payload.get(), length, record, present) != 0)
        result = EXIF_READ_NONE;
    if (result != EXIF_READ_OK) {
        // Also releases the texts and arrays stored before the failure.
        Exif_Free(record);
        return result;
    }
    *info = record;
    return EXIF_READ_OK;
}

// Present bits are added to the caller's word, not assigned, so it should start at zero. After -1
// the record may still own some buffers, which remain the caller's to release.
int Exif_ParseTiff(const BYTE *block, DWORD length, EXIF_INFO *info, DWORD *tagsPresent)
{
    if (!block || !info)
        return -1;
    // Overwrites pointers without freeing them, so the record must not own buffers when it comes
    // in.
    std::memset(info, 0, sizeof *info);
    info->recordMark = 1;
    DWORD scratch = 0;
    return CExifParser(block, length, info, tagsPresent ? tagsPresent : &scratch).Parse();
}

void Exif_Free(EXIF_INFO *info)
{
    // The mark is the guard against memory that was never set up as a record. The record itself is
    // freed at the end, so it has to come from malloc or calloc, not from the stack.
    if (!info || (info->recordMark != 1 && info->recordMark != 2))
        return;
    for (char *text : {info->make, info->model, info->userComment, info->software, info->imageDescription,
                       info->copyright})
        std::free(text);
    std::free(info->isoSpeeds);
    std::free(info->makerNote);
    std::free(info);
}

CString Exif_DateText(const char (&date)[EXIF_DATE_CHARS])
{
    // One character longer than the date and zeroed, so the text ends even when the file's bytes
    // hold no zero.
    char text[EXIF_DATE_CHARS + 1] = {};
    std::memcpy(text, date, EXIF_DATE_CHARS);
    return CString(text);
}

BOOL Exif_FormatValue(const EXIF_INFO *info, EXIF_VALUE value, CString *text)
{
    // Emptied before any test, so a FALSE result does not leave the previous value's text showing.
    // The text pointer itself must not be null.
    text->Empty();
    if (!info)
        return FALSE;
    switch (value) {
    case EXIF_VALUE_MAKE:
        return AnsiText(info->make, text);
    case EXIF_VALUE_MODEL:
        return AnsiText(info->model, text);
    case EXIF_VALUE_SOFTWARE:
        return AnsiText(info->software, text);
    case EXIF_VALUE_EXPOSURE_TIME:
        return ExposureTimeText(info->exposureTime, text);
    case EXIF_VALUE_ISO:
        if (!info->isoSpeeds || !info->isoSpeedCount)
            return FALSE;
        // Shows the first speed alone. The format comes from the resources, so each translation of
        // it has to take exactly one integer.
        text->Format(Res_LoadUiString(IDS_EXIF_ISO_FORMAT), int(info->isoSpeeds[0]));
        return TRUE;
    case EXIF_VALUE_DATE_TAKEN:
        *text = Exif_DateText(info->dateTimeOriginal);
        // TRUE even without the tag: the cleared record's date is all zeros and gives an empty
        // text.
        return TRUE;
    default: {
        const BOOL shown = FormatPresentValue(*info, value, Exif_TagsPresent(info), text);
        if (!shown)
            text->Empty();
        return shown;
    }
    }
}

// Patches the buffer in place without changing its length, so the segment lengths and offsets
// around it stay valid. FALSE means that nothing was written.
BOOL Exif_SetPixelSize(BYTE *segments, int length, int width, int height)
{
    if (!segments || length <= 0)
        return FALSE;
    BYTE *segment = nullptr;
    size_t size = 0;
    // A size of ten or less leaves no TIFF block, and the unsigned subtraction below would wrap.
    if (!FindApp1(segments, length, &segment, &size) || size <= kTiffOffset)
        return FALSE;
    if (std::memcmp(segment + 4, kExifHeader, kExifHeaderBytes) != 0)
        return FALSE;
    CWritableTiffBlock tiff(segment + kTiffOffset, size - kTiffOffset);
    DWORD ifd0 = 0;
    size_t pointer = 0;
    DWORD exifIfd = 0;
    // Each step depends on the one before: the offset of IFD0, the pointer entry in it, then the
    // EXIF directory's offset in that entry's value field.
    if (!tiff.Read32(4, &ifd0) || !tiff.FindEntry(ifd0, kExifIfdPointer, &pointer) ||
        !tiff.Read32(pointer + 8, &exifIfd))
        return FALSE;
    // Both tags are found before either is written.
    size_t xEntry = 0;
    size_t yEntry = 0;
    if (!tiff.FindEntry(exifIfd, kPixelXDimension, &xEntry) || !tiff.FindEntry(exifIfd, kPixelYDimension, &yEntry))
        return FALSE;
    // Two statements rather than one || expression, which would skip the height once the width was
    // written. With SHORT tags, 70000 by 600 leaves the width alone, writes the height and returns
    // TRUE.
    const bool x = tiff.SetDimension(xEntry, width);
    const bool y = tiff.SetDimension(yEntry, height);
    return x || y;
}
