// The platform's printf family. One engine serves the wide and the narrow
// formats. It writes what fits and counts everything, so one pass both
// prints and measures. Every conversion follows the device CRT: its flags,
// its size prefixes, zero padding even for text, "(null)" for a null string
// and an unknown conversion letter printed as itself.

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/format.h"
#include "platform/nls.h"
#include "strings/FloatText.h"

namespace {

// Turns a format string and an argument list into UTF-16 or single-byte text. The exported
// functions reach Print through a wrapper that sets their rules for null pointers, terminators and
// return values, or call it directly to measure. Print joins a Sink for the output, an Arguments
// for the list and a Formatter that walks the format. For each '%' the Formatter fills a
// Conversion, then reads the value and hands a prefix and a body to Emit, which does the padding.
// Arguments are consumed in the order the format names them, so each path must read exactly what
// its conversion stands for, or later ones read the wrong values.
constexpr int kMaxPrecision = 512;
// wsprintf's buffer, terminator included, as the platform documents it.
constexpr size_t kWsprintfCapacity = 1024;
// The page is single-byte, so Widen and Narrow can size their buffers one to one from the source
// length. A multi-byte page would need a measuring call first.
constexpr UINT kNarrowCodePage = 1252;

// The length is passed explicitly, so the result carries no terminator and a zero character inside
// the text is converted like any other. If the conversion reports 0, the result is empty.
std::u16string Widen(std::string_view narrow)
{
    if (narrow.empty())
        return {};
    std::u16string wide(narrow.size(), u'\0');
    int n = MultiByteToWideChar(kNarrowCodePage, 0, narrow.data(), int(narrow.size()), wide.data(), int(wide.size()));
    wide.resize(size_t(std::max(n, 0)));
    return wide;
}

// Characters the code page lacks become '?'.
std::string Narrow(std::u16string_view wide)
{
    if (wide.empty())
        return {};
    std::string narrow(wide.size(), '\0');
    int n = WideCharToMultiByte(kNarrowCodePage, 0, wide.data(), int(wide.size()), narrow.data(), int(narrow.size()),
                                nullptr, nullptr);
    narrow.resize(size_t(std::max(n, 0)));
    return narrow;
}

// FromNarrow and FromWide bring text to the output's character type. The branch is chosen at
// compile time, so text that already has the right type is copied without passing through the code
// page.
template <class Char>
std::basic_string<Char> FromNarrow(std::string_view text)
{
    if constexpr (std::is_same_v<Char, char>)
        return std::string(text);
    else
        return Widen(text);
}

template <class Char>
std::basic_string<Char> FromWide(std::u16string_view text)
{
    if constexpr (std::is_same_v<Char, char>)
        return Narrow(text);
    else
        return std::u16string(text);
}

// The output buffer: stores up to its capacity, counts beyond it.
template <class Char>
class Sink {
public:
    Sink(Char *buffer, size_t capacity) : m_buffer(buffer), m_capacity(capacity) {}

    // The count goes up even when the character is dropped. That is how callers learn the full
    // length, and why a null buffer with capacity 0 works for measuring: it is never written to.
    void Put(Char c)
    {
        if (m_count < m_capacity)
            m_buffer[m_count] = c;
        ++m_count;
    }

    void Put(std::basic_string_view<Char> text)
    {
        for (Char c : text)
            Put(c);
    }

    // Does in one step what n calls of Put would do. Only the part that fits is filled, so a huge
    // width costs no more than the buffer's size, while the count still grows by all of n. Emit
    // passes zero or negative padding when the text is as wide as the field or wider, and nothing
    // is added then.
    void Repeat(Char c, long long n)
    {
        if (n <= 0)
            return;
        // The count may already be past the capacity, and the unsigned subtraction would then wrap
        // to a huge room.
        size_t room = m_count < m_capacity ? m_capacity - m_count : 0;
        if (room > 0)
            std::fill_n(m_buffer + m_count, std::min(room, size_t(n)), c);
        m_count += size_t(n);
    }

    size_t Count() const { return m_count; }

private:
    Char *m_buffer;
    size_t m_capacity;
    size_t m_count = 0;
};

// The caller's arguments, read from a copy so the caller's list stays put.
class Arguments {
public:
    // Holding the list in an object that is passed by reference keeps one reading position for the
    // whole run. Copying is deleted because each va_copy must be matched by exactly one va_end.
    explicit Arguments(va_list args) { va_copy(m_list, args); }
    ~Arguments() { va_end(m_list); }
    Arguments(const Arguments &) = delete;
    Arguments &operator=(const Arguments &) = delete;

    // Variadic calls promote char and short to int, and float to double, so the smaller types need
    // no reader of their own.
    int Int() { return va_arg(m_list, int); }
    long long Int64() { return va_arg(m_list, long long); }
    intptr_t IntPtr() { return va_arg(m_list, intptr_t); }
    const void *Pointer() { return va_arg(m_list, const void *); }
    double Double() { return va_arg(m_list, double); }

private:
    va_list m_list;
};

// Integer sizes: none = int, h = short, l = 32 bits, I64/ll = 64 bits,
// I = pointer-sized.
enum class IntSize { Int, Short, Int64, Pointer };
// Text sizes: h = narrow, l/w = wide, none = the format's own.
enum class TextSize { Native, Narrow, Wide };

// What stands between '%' and the conversion letter. A precision of -1 means none was given, which
// differs from 0: "%.0d" prints nothing for the value 0, "%d" prints "0".
struct Conversion {
    bool left = false;
    bool plus = false;
    bool blank = false;
    bool alternate = false;
    bool zero = false;
    int width = 0;
    int precision = -1;
    IntSize intSize = IntSize::Int;
    TextSize textSize = TextSize::Native;
};

template <class Char>
class Formatter {
public:
    Formatter(Sink<Char> &out, Arguments &args) : m_out(out), m_args(args) {}

    // Plain characters are copied. After '%' the parser returns the position of the conversion
    // letter, and Convert handles it.
    void Run(const Char *format)
    {
        const Char *p = format;
        while (*p) {
            if (*p != Char('%')) {
                m_out.Put(*p++);
                continue;
            }
            Conversion conv;
            p = ParseConversion(p + 1, &conv);
            // The format ended inside a conversion, as in "50%". Nothing is printed for it, and
            // stopping here keeps p from stepping past the terminator.
            if (!*p)
                return;
            Convert(conv, *p++);
        }
    }

private:
    static bool IsDigit(Char c) { return c >= Char('0') && c <= Char('9'); }

    // Moves p past the digits and returns 0 if there are none. Clamping at each digit keeps the
    // next multiplication well inside 64 bits, however many digits follow.
    static int ReadNumber(const Char *&p)
    {
        long long n = 0;
        for (; IsDigit(*p); ++p)
            n = std::min<long long>(n * 10 + (*p - Char('0')), INT_MAX);
        return int(n);
    }

    // Flags may come in any order and repeat. A leading '0' is taken here and not as part of the
    // width: "%08d" gives zero = true and width = 8.
    static const Char *ParseFlags(const Char *p, Conversion *conv)
    {
        for (;; ++p) {
            switch (*p) {
            case Char('-'): conv->left = true; break;
            case Char('+'): conv->plus = true; break;
            case Char(' '): conv->blank = true; break;
            case Char('#'): conv->alternate = true; break;
            case Char('0'): conv->zero = true; break;
            default: return p;
            }
        }
    }

    const Char *ParseWidth(const Char *p, Conversion *conv)
    {
        if (*p != Char('*')) {
            conv->width = ReadNumber(p);
            return p;
        }
        // A negative width from the arguments means left alignment.
        long long width = m_args.Int();
        if (width < 0) {
            conv->left = true;
            // The negation is done in 64 bits because -INT_MIN does not fit an int. The result,
            // 2147483648, is then clamped to INT_MAX.
            width = -width;
        }
        conv->width = int(std::min<long long>(width, INT_MAX));
        return p + 1;
    }

    // A point without digits means precision 0, since ReadNumber returns 0 there.
    const Char *ParsePrecision(const Char *p, Conversion *conv)
    {
        if (*p != Char('.'))
            return p;
        ++p;
        if (*p != Char('*')) {
            conv->precision = ReadNumber(p);
            return p;
        }
        // A negative precision from the arguments counts as none.
        int precision = m_args.Int();
        conv->precision = precision < 0 ? -1 : precision;
        return p + 1;
    }

    // Loops until a character is no size prefix, so prefixes can be combined and a later one
    // overrides what an earlier one set. Integer and text sizes are recorded side by side because
    // the conversion letter, which decides which one counts, is not known yet. 'L', 'F' and 'N'
    // are skipped without effect.
    static const Char *ParseSize(const Char *p, Conversion *conv)
    {
        for (;;) {
            switch (*p) {
            case Char('h'):
                conv->intSize = IntSize::Short;
                conv->textSize = TextSize::Narrow;
                ++p;
                break;
            case Char('l'):
                conv->intSize = p[1] == Char('l') ? IntSize::Int64 : IntSize::Int;
                conv->textSize = TextSize::Wide;
                // p[1] can be read here because p[0] is 'l' and so not the terminator.
                p += p[1] == Char('l') ? 2 : 1;
                break;
            case Char('w'):
                conv->textSize = TextSize::Wide;
                ++p;
                break;
            case Char('I'):
                p = ParsePlatformSize(p + 1, conv);
                break;
            case Char('L'):
            case Char('F'):
            case Char('N'):
                ++p;
                break;
            default:
                return p;
            }
        }
    }

    // After 'I': "64", "32" or nothing (pointer-sized).
    static const Char *ParsePlatformSize(const Char *p, Conversion *conv)
    {
        if (p[0] == Char('6') && p[1] == Char('4')) {
            conv->intSize = IntSize::Int64;
            return p + 2;
        }
        if (p[0] == Char('3') && p[1] == Char('2')) {
            conv->intSize = IntSize::Int;
            return p + 2;
        }
        conv->intSize = IntSize::Pointer;
        return p;
    }

    // The order is fixed by the syntax and also by the arguments: a '*' width is read from the
    // list before a '*' precision, and both before the value itself.
    const Char *ParseConversion(const Char *p, Conversion *conv)
    {
        p = ParseFlags(p, conv);
        p = ParseWidth(p, conv);
        p = ParsePrecision(p, conv);
        return ParseSize(p, conv);
    }

    void Convert(const Conversion &conv, Char letter)
    {
        switch (letter) {
        case Char('c'):
        case Char('C'): Character(conv, IsWideText(conv, letter)); break;
        case Char('s'):
        case Char('S'): String(conv, IsWideText(conv, letter)); break;
        case Char('d'):
        case Char('i'): Integer(conv, true, 10, false); break;
        case Char('u'): Integer(conv, false, 10, false); break;
        case Char('o'): Integer(conv, false, 8, false); break;
        case Char('x'): Integer(conv, false, 16, false); break;
        case Char('X'): Integer(conv, false, 16, true); break;
        case Char('p'): Pointer(conv); break;
        case Char('e'):
        case Char('E'):
        case Char('f'):
        case Char('g'):
        case Char('G'): Float(conv, char(letter)); break;
        // The pointer is still taken from the list, so that the conversions after it read their
        // own arguments.
        case Char('n'): m_args.Pointer(); break;   // counts are never written back
        // Takes no argument and ignores flags and width, so "%5%" prints a single '%'.
        default: m_out.Put(letter); break;         // "%%" and unknown letters
        }
    }

    // Lower case is the format's own width, upper case the other one; an
    // explicit size prefix decides over both.
    static bool IsWideText(const Conversion &conv, Char letter)
    {
        if (conv.textSize != TextSize::Native)
            return conv.textSize == TextSize::Wide;
        bool native = letter == Char('c') || letter == Char('s');
        return native == std::is_same_v<Char, char16_t>;
    }

    // Spaces go outside the prefix, zeros between prefix and body. For -42 the prefix is "-" and
    // the body "42", so width 5 leaves a padding of 2: "%5d" gives "  -42", "%05d" gives "-0042"
    // and "%-5d" gives "-42  ". Left alignment overrides the zero flag, because zeros after the
    // digits would change the number.
    void Emit(const Conversion &conv, std::basic_string_view<Char> prefix, std::basic_string_view<Char> body)
    {
        long long padding = conv.width - (long long)(prefix.size() + body.size());
        if (!conv.left && !conv.zero)
            m_out.Repeat(Char(' '), padding);
        m_out.Put(prefix);
        if (conv.zero && !conv.left)
            m_out.Repeat(Char('0'), padding);
        m_out.Put(body);
        if (conv.left)
            m_out.Repeat(Char(' '), padding);
    }

    // The view has a fixed length of 1, so the character 0 is also written and counted. The
    // precision plays no part.
    void Character(const Conversion &conv, bool wide)
    {
        int value = m_args.Int();
        std::basic_string<Char> text;
        if (wide) {
            auto c = char16_t(value);
            text = FromWide<Char>(std::u16string_view(&c, 1));
        } else {
            auto c = char(value);
            text = FromNarrow<Char>(std::string_view(&c, 1));
        }
        Emit(conv, {}, text);
    }

    // Tests the limit before it reads the next unit, so text with a precision needs no terminator
    // within that many units. The limit counts units of the source, before any conversion to the
    // output's type.
    template <class Source>
    static std::basic_string_view<Source> Limited(const Source *text, int precision)
    {
        size_t n = 0;
        size_t limit = precision < 0 ? size_t(-1) : size_t(precision);
        while (n < limit && text[n])
            ++n;
        return {text, n};
    }

    // "(null)" goes through the same path as real text, so a precision shortens it too: "%.3s"
    // gives "(nu".
    void String(const Conversion &conv, bool wide)
    {
        const void *arg = m_args.Pointer();
        if (wide) {
            auto *text = static_cast<const char16_t *>(arg);
            Emit(conv, {}, FromWide<Char>(Limited(text ? text : u"(null)", conv.precision)));
        } else {
            auto *text = static_cast<const char *>(arg);
            Emit(conv, {}, FromNarrow<Char>(Limited(text ? text : "(null)", conv.precision)));
        }
    }

    // The argument as its size prefix reads it; a negative signed value is
    // returned as its magnitude.
    uint64_t ReadInteger(IntSize size, bool isSigned, bool *negative)
    {
        int64_t value = 0;
        switch (size) {
        case IntSize::Short: {
            int v = m_args.Int();
            // Only the low 16 bits count: 0xFFFF reads as -1 when signed and as 65535 when
            // unsigned.
            value = isSigned ? int64_t(int16_t(v)) : int64_t(uint16_t(v));
            break;
        }
        case IntSize::Int: {
            int v = m_args.Int();
            // Going through uint32_t prevents sign extension to 64 bits, so -1 under "%u" becomes
            // 4294967295 and under "%x" ffffffff.
            value = isSigned ? int64_t(v) : int64_t(uint32_t(v));
            break;
        }
        case IntSize::Int64: value = m_args.Int64(); break;
        case IntSize::Pointer: value = m_args.IntPtr(); break;
        }
        *negative = isSigned && value < 0;
        // Negating as unsigned is defined for every value, including the smallest int64_t, whose
        // magnitude does not fit the signed type.
        return *negative ? 0 - uint64_t(value) : uint64_t(value);
    }

    void Integer(const Conversion &conv, bool isSigned, int radix, bool upper)
    {
        bool negative = false;
        uint64_t magnitude = ReadInteger(conv.intSize, isSigned, &negative);
        EmitInteger(conv, magnitude, negative, isSigned, radix, upper);
    }

    // A pointer always shows all its digits, in upper case.
    void Pointer(Conversion conv)
    {
        auto value = reinterpret_cast<uintptr_t>(m_args.Pointer());
        // Two hex digits per byte. Since a precision is now set, EmitInteger turns zero padding
        // off, and a wider field is filled with spaces.
        conv.precision = int(2 * sizeof(void *));
        EmitInteger(conv, value, false, false, 16, true);
    }

    // Builds the digits from the lowest up and hands them to Emit with their sign or radix prefix.
    // The precision is the minimum number of digits: 5 with precision 3 gives "005", and "%08.3d"
    // pads that with five spaces.
    void EmitInteger(Conversion conv, uint64_t magnitude, bool negative, bool isSigned, int radix, bool upper)
    {
        int precision = conv.precision;
        if (precision < 0) {
            precision = 1;
        } else {
            // A precision replaces zero padding.
            conv.zero = false;
            // Limits the number of leading zeros, and with it the size of the temporary string.
            // The digits of the value itself are never cut.
            precision = std::min(precision, kMaxPrecision);
        }
        // Must be noted before the loop, which divides magnitude down to 0.
        bool isZero = magnitude == 0;
        const char *symbols = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        std::basic_string<Char> digits;
        // Runs until both the precision and the value are used up. With the default precision of 1
        // a zero value still gives one "0"; with precision 0 it gives no digit at all.
        while (precision-- > 0 || magnitude != 0) {
            digits.insert(digits.begin(), Char(symbols[magnitude % unsigned(radix)]));
            magnitude /= unsigned(radix);
        }
        // The octal '#' guarantees a leading zero but does not double it: 8 gives "010", 5 with
        // precision 3 stays "005", and 0 with precision 0 gives "0".
        if (conv.alternate && radix == 8 && (digits.empty() || digits[0] != Char('0')))
            digits.insert(digits.begin(), Char('0'));
        std::basic_string<Char> prefix;
        // Unsigned conversions ignore '+' and blank. The hex prefix is left out for the value 0,
        // so "%#x" prints "0".
        if (isSigned)
            prefix = SignPrefix(conv, negative);
        else if (conv.alternate && radix == 16 && !isZero)
            prefix = {Char('0'), Char(upper ? 'X' : 'x')};
        Emit(conv, prefix, digits);
    }

    // The order of the tests is the precedence: a minus first, then '+', then the blank.
    static std::basic_string<Char> SignPrefix(const Conversion &conv, bool negative)
    {
        if (negative)
            return {Char('-')};
        if (conv.plus)
            return {Char('+')};
        if (conv.blank)
            return {Char(' ')};
        return {};
    }

    // The minus is taken off the text and passed as prefix, so that zeros land behind it: -2.5
    // under "%06.1f" gives "-002.5". Unlike in EmitInteger, a precision does not switch zero
    // padding off here.
    void Float(const Conversion &conv, char letter)
    {
        std::string text = plat::FormatDouble(m_args.Double(), letter, conv.precision, conv.alternate);
        bool negative = !text.empty() && text[0] == '-';
        std::string_view body(text);
        if (negative)
            body.remove_prefix(1);
        Emit(conv, SignPrefix(conv, negative), FromNarrow<Char>(body));
    }

    Sink<Char> &m_out;
    Arguments &m_args;
};

// Adds no terminator. The result is the length of the complete text and may exceed the capacity,
// so callers must compare before they use it as an index.
template <class Char>
size_t Print(Char *out, size_t capacity, const Char *format, va_list args)
{
    Sink<Char> sink(out, capacity);
    Arguments arguments(args);
    Formatter<Char>(sink, arguments).Run(format);
    return sink.Count();
}

// At most count characters. The terminator follows only when there is room;
// -1 when the text did not fit.
template <class Char>
int PrintBounded(Char *out, size_t count, const Char *format, va_list args)
{
    // A null buffer is accepted with count 0 only. The call then returns 0 for an empty result and
    // -1 for any other.
    if (!format || (!out && count > 0))
        return -1;
    size_t n = Print(out, count, format, args);
    // With count 4, "abc" is terminated and returns 3, "abcd" fills the buffer without a
    // terminator and returns 4, and "abcde" leaves "abcd" and returns -1.
    if (n < count)
        out[n] = 0;
    if (n > count || n > size_t(INT_MAX))
        return -1;
    return int(n);
}

// wsprintf cuts its output to its fixed buffer and always terminates.
template <class Char>
int PrintLimited(Char *out, const Char *format, va_list args)
{
    if (!out || !format)
        return 0;
    // One place is kept back for the terminator, so at most 1023 characters are stored and
    // returned. Print may report more than it stored, hence the second limit before n is used as
    // an index.
    size_t n = std::min(Print(out, kWsprintfCapacity - 1, format, args), kWsprintfCapacity - 1);
    out[n] = 0;
    return int(n);
}

}  // namespace

extern "C" {

PLATFORM_API int wvsprintfW(LPWSTR out, LPCWSTR fmt, va_list args)
{
    return PrintLimited(out, fmt, args);
}

PLATFORM_API int wsprintfW(LPWSTR out, LPCWSTR fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int n = wvsprintfW(out, fmt, args);
    va_end(args);
    return n;
}

PLATFORM_API int wvsprintfA(LPSTR out, LPCSTR fmt, va_list args)
{
    return PrintLimited(out, fmt, args);
}

PLATFORM_API int wsprintfA(LPSTR out, LPCSTR fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int n = wvsprintfA(out, fmt, args);
    va_end(args);
    return n;
}

PLATFORM_API int _vsnwprintf(WCHAR *out, size_t count, const WCHAR *fmt, va_list args)
{
    return PrintBounded(out, count, fmt, args);
}

PLATFORM_API int _snwprintf(WCHAR *out, size_t count, const WCHAR *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int n = _vsnwprintf(out, count, fmt, args);
    va_end(args);
    return n;
}

PLATFORM_API int _vsnprintf(char *out, size_t count, const char *fmt, va_list args)
{
    return PrintBounded(out, count, fmt, args);
}

PLATFORM_API int _snprintf(char *out, size_t count, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int n = _vsnprintf(out, count, fmt, args);
    va_end(args);
    return n;
}

PLATFORM_API int _vscwprintf(const WCHAR *fmt, va_list args)
{
    if (!fmt)
        return -1;
    // Capacity 0 means that nothing is written, and the result is the length without a terminator.
    size_t n = Print<WCHAR>(nullptr, 0, fmt, args);
    return n > size_t(INT_MAX) ? -1 : int(n);
}

}  // extern "C"
