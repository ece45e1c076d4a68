// Code page conversions. The single-byte Windows code pages are read once
// from glibc iconv into byte tables, double-byte ones (936) are converted by
// iconv as a whole; UTF-8 is converted here directly so that
// invalid input and surrogates follow the platform's rules rather than
// iconv's.

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "files/HostError.h"
#include "platform/kernel.h"
#include "platform/nls.h"

namespace {

constexpr UINT kAnsiCodePage = 1252;
// The OEM code page of the US device.
constexpr UINT kOemCodePage = 437;
constexpr WCHAR kReplacement = 0xFFFD;

// An iconv descriptor that is closed with its owner.
class IconvHandle {
public:
    IconvHandle(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~IconvHandle()
    {
        if (Valid())
            iconv_close(m_cd);
    }
    IconvHandle(const IconvHandle &) = delete;
    IconvHandle &operator=(const IconvHandle &) = delete;

    bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    size_t Convert(char **in, size_t *inLeft, char **out, size_t *outLeft)
    {
        return iconv(m_cd, in, inLeft, out, outLeft);
    }
    void Reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

    // The one character a single byte stands for, or false when iconv
    // refuses the byte or makes more than one character of it.
    bool DecodeByte(unsigned char byte, uint32_t *ch)
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char in[1] = {static_cast<char>(byte)};
        char *inPtr = in;
        size_t inLeft = 1;
        uint32_t out[4] = {};
        char *outPtr = reinterpret_cast<char *>(out);
        size_t outLeft = sizeof(out);
        if (iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1))
            return false;
        // Code pages with combining marks hold a base letter back until the
        // input ends.
        if (iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft) == size_t(-1))
            return false;
        if (sizeof(out) - outLeft != sizeof(uint32_t))
            return false;
        *ch = out[0];
        return true;
    }

private:
    iconv_t m_cd;
};

// One single-byte code page in both directions. Bytes the code page leaves
// undefined stand for the character of the same value, so every byte round
// trips. Trivially destructible, so it outlives every other static.
class SingleByteTable {
public:
    bool Load(const char *iconvName)
    {
        IconvHandle cd("UTF-32LE", iconvName);
        if (!cd.Valid())
            return false;
        for (unsigned b = 0; b < 256; ++b) {
            uint32_t ch = b;
            if (!cd.DecodeByte(static_cast<unsigned char>(b), &ch) || ch > 0xFFFF)
                ch = b;
            m_toWide[b] = static_cast<WCHAR>(ch);
            m_toByte[b] = {static_cast<WCHAR>(ch), static_cast<unsigned char>(b)};
        }
        std::stable_sort(m_toByte.begin(), m_toByte.end(),
                         [](const Entry &a, const Entry &b) { return a.ch < b.ch; });
        return true;
    }

    WCHAR ToWide(unsigned char b) const { return m_toWide[b]; }

    bool ToByte(WCHAR ch, char *out) const
    {
        auto it = std::lower_bound(m_toByte.begin(), m_toByte.end(), ch,
                                   [](const Entry &e, WCHAR c) { return e.ch < c; });
        if (it == m_toByte.end() || it->ch != ch)
            return false;
        *out = static_cast<char>(it->byte);
        return true;
    }

private:
    struct Entry {
        WCHAR ch;
        unsigned char byte;
    };
    std::array<WCHAR, 256> m_toWide{};
    std::array<Entry, 256> m_toByte{};
};

struct SingleBytePage {
    UINT codePage;
    const char *iconvName;
    std::once_flag once;
    bool loaded;
    SingleByteTable table;
};

SingleBytePage g_pages[] = {
    {437, "IBM437", {}, false, {}},          {874, "WINDOWS-874", {}, false, {}},
    {1250, "WINDOWS-1250", {}, false, {}}, {1251, "WINDOWS-1251", {}, false, {}},
    {1252, "WINDOWS-1252", {}, false, {}}, {1253, "WINDOWS-1253", {}, false, {}},
    {1254, "WINDOWS-1254", {}, false, {}}, {1255, "WINDOWS-1255", {}, false, {}},
    {1256, "WINDOWS-1256", {}, false, {}}, {1257, "WINDOWS-1257", {}, false, {}},
    {1258, "WINDOWS-1258", {}, false, {}},
};

// Double-byte code pages, converted by iconv as a whole.
struct MultiBytePage {
    UINT codePage;
    const char *iconvName;
};

constexpr MultiBytePage kMultiBytePages[] = {{936, "CP936"}};
constexpr WCHAR kMultiByteDefaultChar = u'?';

const char *FindMultiBytePage(UINT codePage)
{
    for (const MultiBytePage &page : kMultiBytePages)
        if (page.codePage == codePage)
            return page.iconvName;
    return nullptr;
}

UINT ResolveCodePage(UINT codePage)
{
    if (codePage == CP_ACP)
        return kAnsiCodePage;
    if (codePage == CP_OEMCP)
        return kOemCodePage;
    return codePage;
}

// The table of a single-byte code page, or null when the platform has none.
const SingleByteTable *FindTable(UINT codePage)
{
    for (auto &page : g_pages) {
        if (page.codePage != codePage)
            continue;
        std::call_once(page.once, [&page] { page.loaded = page.table.Load(page.iconvName); });
        return page.loaded ? &page.table : nullptr;
    }
    return nullptr;
}

bool IsHighSurrogate(uint32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(uint32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

void AppendCodePoint(std::u16string &out, uint32_t c)
{
    if (c < 0x10000) {
        out += static_cast<WCHAR>(c);
        return;
    }
    c -= 0x10000;
    out += static_cast<WCHAR>(0xD800 + (c >> 10));
    out += static_cast<WCHAR>(0xDC00 + (c & 0x3FF));
}

// Length of the UTF-8 sequence at s that forms one character, or 0 when it
// is invalid; *invalidLength then says how many bytes make up the maximal
// invalid part, which becomes one replacement character.
size_t DecodeUtf8Char(const unsigned char *s, size_t n, uint32_t *ch, size_t *invalidLength)
{
    unsigned lead = s[0];
    *invalidLength = 1;
    if (lead < 0x80) {
        *ch = lead;
        return 1;
    }
    size_t need;
    unsigned lo = 0x80, hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        *ch = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        *ch = lead & 0x0F;
        lo = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        hi = lead == 0xED ? 0x9F : 0xBF;   // no encoded surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        *ch = lead & 0x07;
        lo = lead == 0xF0 ? 0x90 : 0x80;
        hi = lead == 0xF4 ? 0x8F : 0xBF;   // nothing above U+10FFFF
    } else {
        return 0;
    }
    size_t i = 1;
    for (; i <= need && i < n; ++i) {
        unsigned t = s[i];
        if (t < lo || t > hi)
            break;
        *ch = (*ch << 6) | (t & 0x3F);
        lo = 0x80;
        hi = 0xBF;
    }
    if (i == need + 1)
        return i;
    *invalidLength = i;
    return 0;
}

bool DecodeUtf8(std::string_view in, bool strict, std::u16string &out)
{
    const auto *s = reinterpret_cast<const unsigned char *>(in.data());
    size_t i = 0;
    while (i < in.size()) {
        uint32_t ch = 0;
        size_t invalid = 0;
        size_t used = DecodeUtf8Char(s + i, in.size() - i, &ch, &invalid);
        if (used == 0) {
            if (strict)
                return false;
            out += kReplacement;
            i += invalid;
            continue;
        }
        AppendCodePoint(out, ch);
        i += used;
    }
    return true;
}

void AppendUtf8(std::string &out, uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// An unpaired surrogate becomes U+FFFD.
std::string EncodeUtf8(std::u16string_view in)
{
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        uint32_t c = in[i];
        if (IsHighSurrogate(c) && i + 1 < in.size() && IsLowSurrogate(in[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

// Unmappable characters are replaced one by one; a surrogate pair is one
// character and so one default byte.
std::string EncodeSingleByte(const SingleByteTable &table, std::u16string_view in, char defaultByte,
                             bool *usedDefault)
{
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char byte;
        if (table.ToByte(in[i], &byte)) {
            out += byte;
            continue;
        }
        out += defaultByte;
        *usedDefault = true;
        if (IsHighSurrogate(in[i]) && i + 1 < in.size() && IsLowSurrogate(in[i + 1]))
            ++i;
    }
    return out;
}

// A byte that starts no character, or a character cut off by the end,
// becomes '?' unless strict.
bool DecodeMultiByte(const char *iconvName, std::string_view in, bool strict, std::u16string &out)
{
    IconvHandle cd("UTF-16LE", iconvName);
    if (!cd.Valid())
        return false;
    char *inPtr = const_cast<char *>(in.data());
    size_t inLeft = in.size();
    while (inLeft > 0) {
        char16_t buffer[256];
        char *outPtr = reinterpret_cast<char *>(buffer);
        size_t outLeft = sizeof(buffer);
        int error = cd.Convert(&inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) ? errno : 0;
        out.append(buffer, (sizeof(buffer) - outLeft) / sizeof(char16_t));
        if (error == 0 || error == E2BIG)
            continue;
        if (strict)
            return false;
        out += kMultiByteDefaultChar;
        // An incomplete character at the end ends the input.
        size_t skip = error == EINVAL ? inLeft : 1;
        inPtr += skip;
        inLeft -= skip;
    }
    return true;
}

// Characters the code page cannot hold become the default byte; a
// surrogate pair is one character.
std::string EncodeMultiByte(const char *iconvName, std::u16string_view in, char defaultByte, bool *usedDefault)
{
    std::string out;
    IconvHandle cd(iconvName, "UTF-16LE");
    if (!cd.Valid())
        return out;
    for (size_t i = 0; i < in.size(); ++i) {
        size_t units = IsHighSurrogate(in[i]) && i + 1 < in.size() && IsLowSurrogate(in[i + 1]) ? 2 : 1;
        char16_t ch[2] = {in[i], units == 2 ? in[i + 1] : u'\0'};
        char *inPtr = reinterpret_cast<char *>(ch);
        size_t inLeft = units * sizeof(char16_t);
        char bytes[8];
        char *outPtr = bytes;
        size_t outLeft = sizeof(bytes);
        if (cd.Convert(&inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1)) {
            cd.Reset();
            out += defaultByte;
            *usedDefault = true;
        } else {
            out.append(bytes, sizeof(bytes) - outLeft);
        }
        i += units - 1;
    }
    return out;
}

using plat::Fail;

// Win32 buffer rules: size 0 asks for the size; a buffer too small fails.
template <class Char>
int Deliver(const std::basic_string<Char> &result, Char *out, int outSize)
{
    if (result.size() > size_t(INT_MAX))
        return Fail(ERROR_INVALID_PARAMETER);
    int needed = static_cast<int>(result.size());
    if (outSize == 0)
        return needed;
    if (needed > outSize)
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::copy(result.begin(), result.end(), out);
    return needed;
}

}  // namespace

extern "C" {

PLATFORM_API int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR in, int inBytes, LPWSTR out, int outChars)
{
    if (!in || inBytes == 0 || inBytes < -1 || outChars < 0 || (outChars > 0 && !out))
        return Fail(ERROR_INVALID_PARAMETER);
    std::string_view input(in, inBytes == -1 ? std::strlen(in) + 1 : size_t(inBytes));
    codePage = ResolveCodePage(codePage);
    std::u16string wide;
    wide.reserve(input.size());
    if (codePage == CP_UTF8) {
        if (!DecodeUtf8(input, (flags & MB_ERR_INVALID_CHARS) != 0, wide))
            return Fail(ERROR_NO_UNICODE_TRANSLATION);
        return Deliver(wide, out, outChars);
    }
    if (const char *iconvName = FindMultiBytePage(codePage)) {
        if (!DecodeMultiByte(iconvName, input, (flags & MB_ERR_INVALID_CHARS) != 0, wide))
            return Fail(ERROR_NO_UNICODE_TRANSLATION);
        return Deliver(wide, out, outChars);
    }
    const SingleByteTable *table = FindTable(codePage);
    if (!table)
        return Fail(ERROR_INVALID_PARAMETER);
    for (char c : input)
        wide += table->ToWide(static_cast<unsigned char>(c));
    return Deliver(wide, out, outChars);
}

PLATFORM_API int WideCharToMultiByte(UINT codePage, DWORD /*flags*/, LPCWSTR in, int inChars, LPSTR out,
                                     int outBytes, LPCSTR defaultChar, LPBOOL usedDefault)
{
    if (!in || inChars == 0 || inChars < -1 || outBytes < 0 || (outBytes > 0 && !out))
        return Fail(ERROR_INVALID_PARAMETER);
    std::u16string_view input(in, inChars == -1 ? std::char_traits<WCHAR>::length(in) + 1 : size_t(inChars));
    codePage = ResolveCodePage(codePage);
    if (codePage == CP_UTF8) {
        // UTF-8 has no default character.
        if (defaultChar || usedDefault)
            return Fail(ERROR_INVALID_PARAMETER);
        return Deliver(EncodeUtf8(input), out, outBytes);
    }
    bool used = false;
    std::string narrow;
    if (const char *iconvName = FindMultiBytePage(codePage)) {
        narrow = EncodeMultiByte(iconvName, input, defaultChar ? defaultChar[0] : '?', &used);
    } else {
        const SingleByteTable *table = FindTable(codePage);
        if (!table)
            return Fail(ERROR_INVALID_PARAMETER);
        narrow = EncodeSingleByte(*table, input, defaultChar ? defaultChar[0] : '?', &used);
    }
    if (usedDefault)
        *usedDefault = used ? TRUE : FALSE;
    return Deliver(narrow, out, outBytes);
}

PLATFORM_API UINT GetACP()
{
    return kAnsiCodePage;
}

PLATFORM_API UINT GetOEMCP()
{
    return kOemCodePage;
}

}  // extern "C"
