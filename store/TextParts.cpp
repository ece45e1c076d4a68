/*
 * Converts text part files in place: from a given charset into UTF-16 little-endian behind a
 * byte-order mark, and from that form into UTF-8. A charset name is first mapped to a kind, and
 * the kind selects either the Chinese code page or a decoder code for Text_LoadFile. Both
 * directions hold the whole decoded text in memory before the same path is opened for writing.
 * That order must stay, because opening for writing empties the file.
 */
#include "store/TextParts.h"

#include <memory>
#include <string>

#include "core/files/FileUtils.h"
#include "core/text/Charset.h"
#include "core/text/StringFunctions.h"
#include "platform/holders.h"

namespace {

// Chinese text arrives as "gb2312" or "gbk"; the device's ANSI code page is
// 1252, which would garble it, so both go through the GBK code page.
constexpr UINT kChineseCodePage = 936;

constexpr BYTE kUtf8Bom[] = {0xEF, 0xBB, 0xBF};
constexpr BYTE kUcs2LeBom[] = {0xFF, 0xFE};

struct CharsetKind {
    const char *name;
    int kind;
};

constexpr CharsetKind kCharsetKinds[] = {
    {"iso-10646-ucs-2", TEXT_KIND_UCS2}, {"utf_8", TEXT_KIND_UTF8},     {"iso-8859-1", TEXT_KIND_LATIN1},
    {"iso-8859-2", TEXT_KIND_LATIN2},    {"gb2312", TEXT_KIND_GB2312}, {"gbk", TEXT_KIND_GBK},
};

// True only when head and body both go out in full. A size of 0 skips that write, so its pointer
// may be null, as it is for an empty text.
bool WriteBytes(LPCWSTR path, const void *head, DWORD headSize, const void *body, DWORD bodySize)
{
    FileHandle file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    DWORD written = 0;
    if (headSize && (!WriteFile(file.Get(), head, headSize, &written, nullptr) || written != headSize))
        return false;
    return bodySize == 0 || (WriteFile(file.Get(), body, bodySize, &written, nullptr) && written == bodySize);
}

bool LoadChinese(LPCWSTR path, CString *text)
{
    std::string bytes;
    if (!File_ReadAll(path, &bytes))
        return false;
    text->Empty();
    if (bytes.empty())
        return true;
    const int count = int(bytes.size());
    // This call only measures. The byte count is passed explicitly, so units includes no
    // terminator: the two bytes D6 D0 give 1.
    const int units = MultiByteToWideChar(kChineseCodePage, 0, bytes.data(), count, nullptr, 0);
    if (units <= 0)
        return false;
    LPWSTR chars = text->GetBuffer(units);
    if (!chars)
        return false;
    const int made = MultiByteToWideChar(kChineseCodePage, 0, bytes.data(), count, chars, units);
    text->ReleaseBuffer(made > 0 ? made : 0);
    return made > 0;
}

// The decoder code a kind selects; kind 1 looks at the file first and gives
// TEXT_CODE_UCS2LE for a file that is already UTF-16 little-endian.
int CodeForKind(LPCWSTR path, int kind)
{
    switch (kind) {
    case TEXT_KIND_UCS2:
        return File_GetTextBom(path) == TEXT_BOM_UTF16LE ? TEXT_CODE_UCS2LE : TEXT_CODE_UCS2BE;
    case TEXT_KIND_UNMARKED:
        return TEXT_CODE_SYSTEM;
    case TEXT_KIND_UTF8:
        return TEXT_CODE_UTF8;
    case TEXT_KIND_LATIN1:
        return TEXT_CODE_LATIN1;
    case TEXT_KIND_LATIN2:
        return TEXT_CODE_CP1250;
    default:
        // The two Chinese kinds never get here, as Text_ConvertFileToUcs2 handles them before it
        // asks for a code.
        return TEXT_CODE_DETECT;
    }
}

// Every line ends in CR LF afterwards: CR LF first becomes LF, then every LF
// becomes CR LF, so lines already ended right are not doubled.
std::u16string WithCrLf(const CString &text)
{
    std::u16string out;
    out.reserve(size_t(text.GetLength()) + 16);
    LPCWSTR chars = text;
    const int length = text.GetLength();
    for (int i = 0; i < length; i++) {
        // The CR is dropped because the LF after it brings its own: "a\r\nb\nc" becomes
        // "a\r\nb\r\nc". A CR without an LF behind it is copied as it stands.
        if (chars[i] == u'\r' && i + 1 < length && chars[i + 1] == u'\n')
            continue;
        if (chars[i] == u'\n')
            out += u'\r';
        out += chars[i];
    }
    return out;
}

bool WriteUcs2(LPCWSTR path, const CString &text)
{
    const std::u16string lines = WithCrLf(text);
    std::string bytes;
    bytes.reserve(lines.size() * 2);
    for (char16_t unit : lines) {
        // Low byte first, to agree with the FF FE mark: U+4E2D is written as 2D 4E.
        bytes += char(unit & 0xFF);
        bytes += char(unit >> 8);
    }
    return WriteBytes(path, kUcs2LeBom, sizeof kUcs2LeBom, bytes.data(), DWORD(bytes.size()));
}

}  // namespace

int Text_KindFromCharset(const char *charset)
{
    if (!charset)
        return TEXT_KIND_DETECT;
    for (const CharsetKind &row : kCharsetKinds) {
        if (Str_AsciiEqualNoCase(row.name, charset))
            return row.kind;
    }
    return TEXT_KIND_DETECT;
}

BOOL Text_ConvertFileToUcs2(LPCWSTR path, int kind)
{
    if (!path)
        return FALSE;
    CString text;
    if (kind == TEXT_KIND_GB2312 || kind == TEXT_KIND_GBK) {
        if (!LoadChinese(path, &text))
            return FALSE;
        return WriteUcs2(path, text);
    }
    const int code = CodeForKind(path, kind);
    // The file is neither decoded nor rewritten here, so its line ends stay as they are.
    if (kind == TEXT_KIND_UCS2 && code == TEXT_CODE_UCS2LE)
        return TRUE;
    if (!Text_LoadFile(&text, path, code))
        return FALSE;
    return WriteUcs2(path, text);
}

BOOL Text_ConvertFileToUtf8(LPCWSTR path, BOOL withBom)
{
    if (!path)
        return FALSE;
    CString text;
    if (!Text_LoadFile(&text, path, TEXT_CODE_UCS2LE))
        return FALSE;
    const DWORD bomSize = withBom ? sizeof kUtf8Bom : 0;
    if (text.IsEmpty())
        return WriteBytes(path, kUtf8Bom, bomSize, nullptr, 0);
    // UTF-8 needs at most three bytes per UTF-16 unit, since a surrogate pair takes four bytes for
    // two units. A text of 10 units gets 31 bytes.
    const int capacity = text.GetLength() * 3 + 1;
    std::unique_ptr<BYTE[]> utf8(new (std::nothrow) BYTE[size_t(capacity)]);
    if (!utf8)
        return FALSE;
    const int count = Text_EncodeUtf8(text, utf8.get(), capacity);
    if (count < 0)
        return FALSE;
    return WriteBytes(path, kUtf8Bom, bomSize, utf8.get(), DWORD(count));
}
