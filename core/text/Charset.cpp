#include "core/text/Charset.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "core/files/FileUtils.h"

namespace {

constexpr WCHAR kReplacement = 0xFFFD;
constexpr uint32_t kLastCodePoint = 0x10FFFF;
// Codes 7 and 8 both select the ANSI code page; above them detection starts.
constexpr int kLastKnownCode = 8;

bool IsHighSurrogate(uint32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(uint32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// ---------------------------------------------------------------------------
// Text built in place inside a CString

// Room for units characters and a terminator inside out, all zero; null when
// the block cannot be allocated.
LPWSTR ZeroedText(CString *out, int units)
{
    LPWSTR chars = out->GetBuffer(units);
    if (chars)
        std::fill_n(chars, static_cast<size_t>(units) + 1, WCHAR{0});
    return chars;
}

// Ends text written through ZeroedText at its first NUL within units.
void EndAtNul(CString *out, int units)
{
    LPCWSTR chars = *out;
    int length = 0;
    while (length < units && chars[length])
        ++length;
    out->ReleaseBuffer(length);
}

WCHAR LeUnit(const BYTE *bytes)
{
    return static_cast<WCHAR>(bytes[0] | bytes[1] << 8);
}

WCHAR BeUnit(const BYTE *bytes)
{
    return static_cast<WCHAR>(bytes[0] << 8 | bytes[1]);
}

// count / 2 units read with unitAt; an odd last byte is ignored.
template <typename UnitAt>
int UnitsToString(CString *out, const BYTE *bytes, int count, UnitAt unitAt)
{
    out->Empty();
    int units = bytes && count > 0 ? count / 2 : 0;
    if (units == 0)
        return 1;
    LPWSTR chars = ZeroedText(out, units);
    if (!chars)
        return 0;
    for (int i = 0; i < units; ++i)
        chars[i] = unitAt(bytes + 2 * i);
    out->ReleaseBuffer(units);
    return 1;
}

// Converts with a code page, measuring first; the text ends at its first NUL.
// The characters produced, or -1 when the conversion or allocation failed.
int CodePageToString(CString *out, UINT codePage, DWORD flags, const BYTE *bytes, int count)
{
    out->Empty();
    LPCSTR in = reinterpret_cast<LPCSTR>(bytes);
    int units = MultiByteToWideChar(codePage, flags, in, count, nullptr, 0);
    if (units <= 0)
        return -1;
    LPWSTR chars = ZeroedText(out, units);
    if (!chars)
        return -1;
    int converted = MultiByteToWideChar(codePage, flags, in, count, chars, units);
    EndAtNul(out, converted);
    return converted;
}

// ---------------------------------------------------------------------------
// UTF-8

// Length of the sequence a lead byte starts and the value bits it carries;
// 0 for a byte that cannot start a sequence.
int SequenceLength(BYTE lead, uint32_t *bits)
{
    struct Form {
        BYTE below;
        BYTE mask;
        int length;
    };
    // Continuation bytes (80-BF), FE and FF start nothing.
    static constexpr Form forms[] = {
        {0x80, 0x7F, 1}, {0xC0, 0x00, 0}, {0xE0, 0x1F, 2}, {0xF0, 0x0F, 3},
        {0xF8, 0x07, 4}, {0xFC, 0x03, 5}, {0xFE, 0x01, 6},
    };
    for (const Form &form : forms) {
        if (lead < form.below) {
            *bits = lead & form.mask;
            return form.length;
        }
    }
    return 0;
}

// Decodes the sequence at bytes into its value. Following bytes are taken
// for their low six bits without checking their pattern, as peers send them.
// Returns the bytes consumed, -1 for a byte that cannot start a sequence and
// 0 when the sequence is cut off by the end of the bytes or a NUL.
int DecodeSequence(const BYTE *bytes, int count, uint32_t *value)
{
    if (!bytes)
        return -1;
    if (count <= 0)
        return 0;
    int length = SequenceLength(bytes[0], value);
    if (length == 0)
        return -1;
    for (int i = 1; i < length; ++i) {
        if (i >= count || bytes[i] == 0)
            return 0;
        *value = *value << 6 | (bytes[i] & 0x3F);
    }
    return length;
}

// Writes a decoded value as UTF-16: the units written (1 or 2).
int PutCodePoint(LPWSTR out, uint32_t value)
{
    if (value <= 0xFFFF) {
        out[0] = static_cast<WCHAR>(value);
        return 1;
    }
    if (value > kLastCodePoint) {
        out[0] = kReplacement;
        return 1;
    }
    value -= 0x10000;
    out[0] = static_cast<WCHAR>(0xD800 + (value >> 10));
    out[1] = static_cast<WCHAR>(0xDC00 + (value & 0x3FF));
    return 2;
}

int EncodeSupplementary(BYTE *out, WCHAR high, WCHAR low)
{
    uint32_t value = 0x10000 + ((high - 0xD800u) << 10) + (low - 0xDC00u);
    out[0] = static_cast<BYTE>(0xF0 | value >> 18);
    out[1] = static_cast<BYTE>(0x80 | (value >> 12 & 0x3F));
    out[2] = static_cast<BYTE>(0x80 | (value >> 6 & 0x3F));
    out[3] = static_cast<BYTE>(0x80 | (value & 0x3F));
    return 4;
}

// ---------------------------------------------------------------------------
// Detection and files

bool StartsWith(const BYTE *bytes, int count, const BYTE *mark, int markLength)
{
    return bytes && count >= markLength && std::memcmp(bytes, mark, static_cast<size_t>(markLength)) == 0;
}

constexpr BYTE kUtf8Mark[] = {0xEF, 0xBB, 0xBF};
constexpr BYTE kUcs2BeMark[] = {0xFE, 0xFF};
constexpr BYTE kUcs2LeMark[] = {0xFF, 0xFE};

// The decoder a byte-order mark names; the system code page without one.
int DetectCode(const BYTE *bytes, int count)
{
    if (StartsWith(bytes, count, kUcs2LeMark, 2))
        return TEXT_CODE_UCS2LE;
    if (StartsWith(bytes, count, kUcs2BeMark, 2))
        return TEXT_CODE_UCS2BE;
    if (StartsWith(bytes, count, kUtf8Mark, 3))
        return TEXT_CODE_UTF8;
    return TEXT_CODE_SYSTEM;
}

bool IsKnownCode(int code)
{
    return code >= TEXT_CODE_UTF8 && code <= kLastKnownCode;
}

// Skips a leading mark, if the bytes start with it.
void SkipMark(const BYTE **bytes, int *count, const BYTE *mark, int markLength)
{
    if (!StartsWith(*bytes, *count, mark, markLength))
        return;
    *bytes += markLength;
    *count -= markLength;
}

}  // namespace

// ---------------------------------------------------------------------------
// UTF-8

int Text_DecodeUtf8Char(WCHAR *out, const BYTE *bytes, int count)
{
    if (!out)
        return -1;
    uint32_t value = 0;
    int used = DecodeSequence(bytes, count, &value);
    if (used > 0)
        *out = value <= 0xFFFF ? static_cast<WCHAR>(value) : kReplacement;
    return used;
}

int Text_EncodeUtf8Char(BYTE *out, WCHAR unit)
{
    if (!out || unit == 0)
        return -1;
    if (unit < 0x80) {
        out[0] = static_cast<BYTE>(unit);
        return 1;
    }
    if (unit < 0x800) {
        out[0] = static_cast<BYTE>(0xC0 | unit >> 6);
        out[1] = static_cast<BYTE>(0x80 | (unit & 0x3F));
        return 2;
    }
    out[0] = static_cast<BYTE>(0xE0 | unit >> 12);
    out[1] = static_cast<BYTE>(0x80 | (unit >> 6 & 0x3F));
    out[2] = static_cast<BYTE>(0x80 | (unit & 0x3F));
    return 3;
}

int Text_EncodeUtf8(const CString &text, BYTE *buffer, int capacity)
{
    int length = text.GetLength();
    if (length == 0 || !buffer || capacity < 3LL * length)
        return -1;
    std::fill_n(buffer, capacity, BYTE{0});
    int written = 0;
    for (int i = 0; i < length && text[i]; ++i) {
        WCHAR unit = text[i];
        // A pair takes 4 of the 6 bytes its two units are allowed.
        if (IsHighSurrogate(unit) && i + 1 < length && IsLowSurrogate(text[i + 1])) {
            written += EncodeSupplementary(buffer + written, unit, text[i + 1]);
            ++i;
            continue;
        }
        written += Text_EncodeUtf8Char(buffer + written, unit);
    }
    return written;
}

int Text_Utf8ToString(CString *out, const BYTE *bytes, int count)
{
    out->Empty();
    if (!bytes || count <= 0)
        return 1;
    // No sequence makes more units than it has bytes.
    LPWSTR chars = ZeroedText(out, count);
    if (!chars)
        return 0;
    int units = 0;
    for (int i = 0; i < count;) {
        uint32_t value = 0;
        int used = DecodeSequence(bytes + i, count - i, &value);
        if (used == 0)
            break;
        if (used < 0) {
            ++i;
            continue;
        }
        units += PutCodePoint(chars + units, value);
        i += used;
    }
    EndAtNul(out, units);
    return 1;
}

int Text_Utf8ToWide(const char *utf8, WCHAR *out, int capacity)
{
    if (!utf8)
        return -1;
    if (!out || capacity <= 0)
        return 0;
    const auto *p = reinterpret_cast<const BYTE *>(utf8);
    int written = 0;
    while (*p) {
        if (written + 1 >= capacity)
            return 0;
        uint32_t value = 0;
        int length = SequenceLength(*p, &value);
        if (length < 1 || length > 3)
            return -1;
        // The sequence's own length bounds the walk, so the terminator is
        // never passed.
        if (DecodeSequence(p, length, &value) != length)
            return -1;
        out[written++] = static_cast<WCHAR>(value);
        p += length;
    }
    out[written] = 0;
    return written;
}

// ---------------------------------------------------------------------------
// Other encodings

char *Text_WideToAnsi(const CString &text)
{
    if (text.IsEmpty())
        return nullptr;
    int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return nullptr;
    char *ansi = new (std::nothrow) char[static_cast<size_t>(size) + 1]();
    if (!ansi)
        return nullptr;
    int converted = WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, size, nullptr, nullptr);
    if (converted <= 0) {
        delete[] ansi;
        return nullptr;
    }
    ansi[converted - 1] = 0;
    return ansi;
}

int Text_Ucs2BeToString(CString *out, const BYTE *bytes, int count)
{
    return UnitsToString(out, bytes, count, BeUnit);
}

int Text_Ucs2LeToString(CString *out, const BYTE *bytes, int count)
{
    return UnitsToString(out, bytes, count, LeUnit);
}

int Text_Latin1ToString(CString *out, const BYTE *bytes, int count)
{
    out->Empty();
    if (!bytes || count <= 0)
        return 1;
    LPWSTR chars = ZeroedText(out, count);
    if (!chars)
        return 0;
    std::copy_n(bytes, count, chars);
    EndAtNul(out, count);
    return 1;
}

int Text_Cp1250ToString(CString *out, const BYTE *bytes, int count)
{
    if (!bytes || count <= 0) {
        out->Empty();
        return 1;
    }
    if (CodePageToString(out, 1250, 0, bytes, count) == count)
        return 1;
    out->Empty();
    return 0;
}

int Text_SystemCodePageToString(CString *out, const BYTE *bytes, int count)
{
    if (!bytes || count <= 0) {
        out->Empty();
        return 1;
    }
    return CodePageToString(out, GetACP(), 0, bytes, count) == count ? 1 : 0;
}

int Text_AnsiToString(CString *out, const BYTE *bytes, int count)
{
    if (!bytes || count <= 0) {
        out->Empty();
        return 0;
    }
    return CodePageToString(out, CP_ACP, MB_PRECOMPOSED, bytes, count) >= 0 ? 1 : 0;
}

void Str_AssignAnsiOrEmpty(CString *out, LPCSTR ansi)
{
    out->Empty();
    if (ansi && *ansi)
        *out = ansi;
}

// ---------------------------------------------------------------------------
// Decoder and file loader

int Text_DecodeBytes(CString *out, const BYTE *bytes, int count, int *code)
{
    out->Empty();
    if (!bytes)
        count = 0;
    int chosen = code ? *code : TEXT_CODE_DETECT;
    if (!IsKnownCode(chosen)) {
        chosen = DetectCode(bytes, count);
        if (code)
            *code = chosen;
    }
    switch (chosen) {
    case TEXT_CODE_UTF8:
        SkipMark(&bytes, &count, kUtf8Mark, 3);
        return Text_Utf8ToString(out, bytes, count);
    case TEXT_CODE_NONE:
        return 0;
    case TEXT_CODE_UCS2BE:
        SkipMark(&bytes, &count, kUcs2BeMark, 2);
        return Text_Ucs2BeToString(out, bytes, count);
    case TEXT_CODE_UCS2LE:
        SkipMark(&bytes, &count, kUcs2LeMark, 2);
        return Text_Ucs2LeToString(out, bytes, count);
    case TEXT_CODE_LATIN1:
        return Text_Latin1ToString(out, bytes, count);
    case TEXT_CODE_CP1250:
        return Text_Cp1250ToString(out, bytes, count);
    case TEXT_CODE_SYSTEM:
        return Text_SystemCodePageToString(out, bytes, count);
    default:
        return Text_AnsiToString(out, bytes, count);
    }
}

int Text_LoadFile(CString *out, LPCWSTR path, int code)
{
    if (!path)
        return 0;
    // The decoders count bytes in an int.
    std::string bytes;
    if (!File_ReadAll(path, &bytes, INT32_MAX - 1))
        return 0;
    return Text_DecodeBytes(out, reinterpret_cast<const BYTE *>(bytes.c_str()), int(bytes.size()), &code);
}
