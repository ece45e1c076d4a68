// Text to and from the protocol library's encoded strings.
#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "core/net/Mm1Library.h"
#include "core/text/Charset.h"

namespace {

constexpr WCHAR kMm1Replacement = 0xFFFD;

// Ends the text at its first NUL; the rest of the block is never read.
void CutAtNul(CString *text)
{
    int length = 0;
    while (length < text->GetLength() && (*text)[length])
        ++length;
    if (length == text->GetLength())
        return;
    text->GetBuffer(0);
    text->ReleaseBuffer(length);
}

void *NewUtf8String(const CString &text)
{
    int64_t size = 3LL * text.GetLength() + 3;
    if (size > INT32_MAX)
        return nullptr;
    std::unique_ptr<BYTE[]> bytes(new (std::nothrow) BYTE[static_cast<size_t>(size)]);
    if (!bytes)
        return nullptr;
    int written = Text_EncodeUtf8(text, bytes.get(), static_cast<int>(size));
    return written < 0 ? nullptr : Mm1_NewString(bytes.get(), written, MM1_MIB_UTF8);
}

// The units themselves, little-endian whatever the host's byte order.
void *NewUcs2String(const CString &text)
{
    int units = text.GetLength();
    std::unique_ptr<BYTE[]> bytes(new (std::nothrow) BYTE[2 * static_cast<size_t>(units)]);
    if (!bytes)
        return nullptr;
    for (int i = 0; i < units; ++i) {
        bytes[2 * i] = static_cast<BYTE>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<BYTE>(text[i] >> 8);
    }
    return Mm1_NewString(bytes.get(), 2 * units, MM1_MIB_UCS2);
}

struct AnsiDeleter {
    void operator()(char *p) const { delete[] p; }
};

// The converted bytes up to their terminator: one per character for every
// text the single-byte code page can hold.
void *NewAnsiString(const CString &text)
{
    std::unique_ptr<char, AnsiDeleter> ansi(Text_WideToAnsi(text));
    if (!ansi)
        return nullptr;
    return Mm1_NewString(reinterpret_cast<const BYTE *>(ansi.get()), static_cast<int>(std::strlen(ansi.get())),
                         MM1_MIB_ASCII);
}

// count / 2 little-endian units (an odd last byte ignored), ended at the
// first NUL.
int Ucs2LeUpToNul(CString *out, const BYTE *bytes, int count)
{
    if (!Text_Ucs2LeToString(out, bytes, count))
        return 0;
    CutAtNul(out);
    return 1;
}

// Charsets a received header may carry besides the three the system makes.
struct ForeignCharset {
    int mibenum;
    const char *iconvName;
};

constexpr ForeignCharset kForeignCharsets[] = {
    {MIB_ISO_8859_1, "ISO-8859-1"}, {MIB_ISO_8859_2, "ISO-8859-2"}, {MIB_SHIFT_JIS, "SHIFT_JIS"},
    {MIB_EUC_JP, "EUC-JP"},         {MIB_EUC_KR, "EUC-KR"},         {MIB_GBK, "GBK"},
    {MIB_GB18030, "GB18030"},       {MIB_UTF16BE, "UTF-16BE"},      {MIB_UTF16LE, "UTF-16LE"},
    {MIB_GB2312, "GB2312"},         {MIB_BIG5, "BIG5"},             {MIB_WINDOWS_1250, "WINDOWS-1250"},
    {2251, "WINDOWS-1251"},         {2252, "WINDOWS-1252"},         {2253, "WINDOWS-1253"},
    {2254, "WINDOWS-1254"},         {2255, "WINDOWS-1255"},         {2256, "WINDOWS-1256"},
    {2257, "WINDOWS-1257"},         {MIB_WINDOWS_1258, "WINDOWS-1258"},
};

bool StartsWithPair(const BYTE *bytes, int count, BYTE first, BYTE second)
{
    return count >= 2 && bytes[0] == first && bytes[1] == second;
}

// The iconv name for a charset, or null for one the system does not know.
// UTF-16 is big-endian unless a byte-order mark says otherwise; the mark is
// dropped here, since iconv would read unmarked UTF-16 as little-endian.
const char *IconvNameFor(int mibenum, const BYTE **bytes, int *count)
{
    if (mibenum == MIB_UTF16) {
        bool little = StartsWithPair(*bytes, *count, 0xFF, 0xFE);
        if (little || StartsWithPair(*bytes, *count, 0xFE, 0xFF)) {
            *bytes += 2;
            *count -= 2;
        }
        return little ? "UTF-16LE" : "UTF-16BE";
    }
    for (const ForeignCharset &charset : kForeignCharsets) {
        if (charset.mibenum == mibenum)
            return charset.iconvName;
    }
    return nullptr;
}

// An iconv descriptor decoding into UTF-16LE, closed with its owner.
class IconvDecoder {
public:
    explicit IconvDecoder(const char *from) : m_cd(iconv_open("UTF-16LE", from)) {}
    ~IconvDecoder()
    {
        if (IsOpen())
            iconv_close(m_cd);
    }
    IconvDecoder(const IconvDecoder &) = delete;
    IconvDecoder &operator=(const IconvDecoder &) = delete;

    bool IsOpen() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // A byte that does not decode becomes U+FFFD; a character cut off by the
    // end yields nothing. Returns the bytes written.
    size_t Decode(const BYTE *bytes, size_t count, BYTE *out, size_t capacity)
    {
        auto *in = reinterpret_cast<char *>(const_cast<BYTE *>(bytes));
        auto *next = reinterpret_cast<char *>(out);
        size_t inLeft = count;
        size_t outLeft = capacity;
        while (inLeft > 0) {
            if (iconv(m_cd, &in, &inLeft, &next, &outLeft) != static_cast<size_t>(-1))
                break;
            if (errno != EILSEQ || outLeft < 2)
                break;
            *next++ = static_cast<char>(kMm1Replacement & 0xFF);
            *next++ = static_cast<char>(kMm1Replacement >> 8);
            outLeft -= 2;
            ++in;
            --inLeft;
        }
        return capacity - outLeft;
    }

private:
    iconv_t m_cd;
};

// Every charset of the table makes at most one unit per byte, a replaced
// byte included, so count units hold the whole text.
int ForeignToString(CString *out, const char *iconvName, const BYTE *bytes, int count)
{
    if (count <= 0)
        return 1;
    IconvDecoder decoder(iconvName);
    if (!decoder.IsOpen())
        return 1;
    size_t capacity = 2 * static_cast<size_t>(count);
    std::unique_ptr<BYTE[]> wide(new (std::nothrow) BYTE[capacity]);
    if (!wide)
        return 0;
    size_t written = decoder.Decode(bytes, static_cast<size_t>(count), wide.get(), capacity);
    return Ucs2LeUpToNul(out, wide.get(), static_cast<int>(written));
}

}  // namespace

void *Text_ToMm1String(const CString &text, int kind)
{
    if (text.IsEmpty())
        return nullptr;
    switch (kind) {
    case TEXT_CODE_UTF8:
        return NewUtf8String(text);
    case 1:
    case TEXT_CODE_UCS2LE:
        return NewUcs2String(text);
    case TEXT_CODE_SYSTEM:
        return NewAnsiString(text);
    default:
        return nullptr;
    }
}

// The byte count bounds every read: a header value from the network need not
// end with a NUL.
int Text_FromMm1String(void *value, CString *out)
{
    out->Empty();
    int count = Mm1_StringLength(value);
    const BYTE *bytes = Mm1_StringBytes(value);
    if (count <= 0 || !bytes)
        return 0;
    int mibenum = Mm1_StringCharset(value);
    switch (mibenum) {
    case MM1_MIB_UTF8:
        return Text_Utf8ToString(out, bytes, count);
    case MM1_MIB_ASCII:
        return Text_AnsiToString(out, bytes, count);
    case MM1_MIB_UCS2:
        return Ucs2LeUpToNul(out, bytes, count);
    default:
        break;
    }
    const char *iconvName = IconvNameFor(mibenum, &bytes, &count);
    return iconvName ? ForeignToString(out, iconvName, bytes, count) : 1;
}
