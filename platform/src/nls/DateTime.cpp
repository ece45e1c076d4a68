// The device's locale (US English) and its date and time formats: the
// default formats and the picture language of GetDateFormatW and
// GetTimeFormatW.

#include <atomic>
#include <string>
#include <string_view>

#include "files/HostError.h"
#include "platform/kernel.h"
#include "platform/nls.h"
#include "platform/systime.h"
#include "platform/testing.h"

namespace {

constexpr LCID kUsEnglish = 0x0409;
// Locale 0 is accepted as another name for the device's one locale.
constexpr LCID kNeutralLocale = 0;

constexpr std::u16string_view kShortDate = u"M/d/yyyy";
constexpr std::u16string_view kLongDate = u"dddd, MMMM dd, yyyy";
constexpr std::u16string_view kTime = u"h:mm:ss tt";

constexpr const char16_t *kDayNames[] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                         u"Thursday", u"Friday", u"Saturday"};
constexpr const char16_t *kDayAbbreviations[] = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
constexpr const char16_t *kMonthNames[] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                                           u"July",    u"August",   u"September", u"October", u"November", u"December"};
constexpr const char16_t *kMonthAbbreviations[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                   u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};

// Bits outside this set make DateFlagsValid refuse the call.
constexpr DWORD kDateFlags = DATE_SHORTDATE | DATE_LONGDATE | LOCALE_NOUSEROVERRIDE;
constexpr DWORD kTimeFlags =
    TIME_NOMINUTESORSECONDS | TIME_NOSECONDS | TIME_NOTIMEMARKER | TIME_FORCE24HOURFORMAT | LOCALE_NOUSEROVERRIDE;

// While set, both formatters fail with ERROR_OUTOFMEMORY before they look at an argument. It is
// atomic so that it can be switched while another thread is formatting.
std::atomic<bool> g_failFormats{false};

bool IsDeviceLocale(LCID locale)
{
    return locale == kUsEnglish || locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT ||
           locale == kNeutralLocale;
}

bool IsLeapYear(int year)
{
    // 1900 is not a leap year but 2000 is, since 400 divides it.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, because it indexes the table unchecked.
int DaysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(const SYSTEMTIME &st)
{
    // The month is tested before DaysInMonth runs, which keeps the table index in range. 29
    // February passes for 2024 and fails for 2023. wDayOfWeek is not looked at.
    return st.wYear >= 1601 && st.wYear <= 30827 && st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1 &&
           st.wDay <= DaysInMonth(st.wYear, st.wMonth);
}

bool IsValidTime(const SYSTEMTIME &st)
{
    // Only the time fields count, so a SYSTEMTIME with an empty date still formats as a time.
    // Second 60 is refused.
    return st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60 && st.wMilliseconds < 1000;
}

// 0 = Sunday; the caller's wDayOfWeek is not trusted.
int DayOfWeek(int year, int month, int day)
{
    // One offset for each month, added to the day and the leap days gone by. For 29 February 2024
    // the year becomes 2023, and 2023 + 505 - 20 + 5 + 3 + 29 = 2545, which leaves 4 after
    // division by 7: Thursday.
    static constexpr int kMonthOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count with the year before, so that a leap day shifts only the dates
    // after it.
    if (month < 3)
        --year;
    return (year + year / 4 - year / 100 + year / 400 + kMonthOffsets[month - 1] + day) % 7;
}

// Takes digits from the low end and pads with zeros in front: 7 with two digits gives "07".
// minDigits never shortens a number, and the value must not be negative.
std::u16string Number(int value, size_t minDigits)
{
    std::u16string digits;
    // The body runs once even for 0, which gives "0" and not an empty string.
    do {
        digits.insert(digits.begin(), char16_t(u'0' + value % 10));
        value /= 10;
    } while (value > 0);
    if (digits.size() < minDigits)
        digits.insert(0, minDigits - digits.size(), u'0');
    return digits;
}

// One piece of a picture: a run of one element letter, or literal text.
struct PictureToken {
    bool isElement = false;
    char16_t letter = 0;
    size_t count = 0;
    std::u16string literal;
};

// Reads a picture as runs of the given element letters and literal text.
// Text in single quotes is literal; two quotes stand for one, inside quotes
// or not; an unclosed quote runs to the end.
class PictureReader {
public:
    PictureReader(std::u16string_view picture, std::u16string_view letters) : m_text(picture), m_letters(letters) {}

    // Returns false only at the end of the picture. Plain and quoted text in a row come back as
    // one literal: h 'o''clock' gives the element h with count 1, then the literal " o'clock".
    bool Next(PictureToken *token)
    {
        if (m_pos >= m_text.size())
            return false;
        *token = PictureToken();
        if (IsElement(m_text[m_pos])) {
            token->isElement = true;
            token->letter = m_text[m_pos];
            while (m_pos < m_text.size() && m_text[m_pos] == token->letter) {
                ++token->count;
                ++m_pos;
            }
            return true;
        }
        // Letters are tested only between calls of ReadLiteral, which takes a quoted stretch
        // whole, so an element letter inside quotes stays text. Each call moves m_pos on, so the
        // loop ends.
        while (m_pos < m_text.size() && !IsElement(m_text[m_pos]))
            ReadLiteral(&token->literal);
        return true;
    }

private:
    bool IsElement(char16_t c) const { return m_letters.find(c) != std::u16string_view::npos; }

    void ReadLiteral(std::u16string *out)
    {
        if (m_text[m_pos] != u'\'') {
            *out += m_text[m_pos++];
            return;
        }
        ++m_pos;
        if (m_pos < m_text.size() && m_text[m_pos] == u'\'') {
            *out += u'\'';
            ++m_pos;
            return;
        }
        while (m_pos < m_text.size()) {
            char16_t c = m_text[m_pos++];
            if (c != u'\'') {
                *out += c;
                continue;
            }
            if (m_pos < m_text.size() && m_text[m_pos] == u'\'') {
                *out += u'\'';
                ++m_pos;
                continue;
            }
            return;
        }
    }

    // Both are views, so the picture and the letters must outlive the reader.
    std::u16string_view m_text;
    std::u16string_view m_letters;
    size_t m_pos = 0;
};

// Needs a date that passed IsValidDate, since the month and the weekday index the name tables. The
// length of the run picks the form: for a Sunday the 5th, d is "5", dd "05", ddd "Sun" and dddd
// "Sunday".
std::u16string DateElement(const SYSTEMTIME &st, char16_t letter, size_t count)
{
    switch (letter) {
    case u'd':
        if (count >= 4)
            return kDayNames[DayOfWeek(st.wYear, st.wMonth, st.wDay)];
        if (count == 3)
            return kDayAbbreviations[DayOfWeek(st.wYear, st.wMonth, st.wDay)];
        return Number(st.wDay, count);
    case u'M':
        if (count >= 4)
            return kMonthNames[st.wMonth - 1];
        if (count == 3)
            return kMonthAbbreviations[st.wMonth - 1];
        return Number(st.wMonth, count);
    case u'y':
        // For 2005, y gives "5" and yy gives "05".
        if (count <= 2)
            return Number(st.wYear % 100, count);
        // Three or more letters give the whole year; four digits is a minimum, so 30827 keeps its
        // five.
        return Number(st.wYear, 4);
    default:   // 'g', the era
        return u"A.D.";
    }
}

std::u16string FormatDate(const SYSTEMTIME &st, std::u16string_view picture)
{
    std::u16string out;
    // These letters must match the cases of DateElement, whose default answers for the era. Time
    // letters such as h are plain text here.
    PictureReader reader(picture, u"dMyg");
    PictureToken token;
    while (reader.Next(&token))
        out += token.isElement ? DateElement(st, token.letter, token.count) : token.literal;
    return out;
}

class TimeFormatter {
public:
    TimeFormatter(const SYSTEMTIME &st, DWORD flags) : m_st(st), m_flags(flags) {}

    // An element the flags leave out takes the separator before it along;
    // when it opens the picture, the separator after it.
    std::u16string Format(std::u16string_view picture)
    {
        // pending holds the text since the last element until the next one is known to stay. With
        // the default picture, TIME_NOSECONDS and 14:05:09, the colon before ss is dropped with it
        // and the result is "2:05 PM".
        std::u16string out, pending;
        bool skipNextLiteral = false;
        PictureReader reader(picture, u"hHmst");
        PictureToken token;
        while (reader.Next(&token)) {
            if (!token.isElement) {
                if (!skipNextLiteral)
                    pending += token.literal;
                skipNextLiteral = false;
                continue;
            }
            if (IsLeftOut(token.letter)) {
                pending.clear();
                // With TIME_NOTIMEMARKER the picture "tt h:mm" drops the marker and then the space
                // after it, so the text starts with the hour.
                skipNextLiteral = out.empty();
                continue;
            }
            out += pending;
            pending.clear();
            out += Element(token.letter, token.count);
        }
        // Text after the last element has no later element to release it, so it is added here.
        return out + pending;
    }

private:
    bool IsLeftOut(char16_t letter) const
    {
        if (letter == u't')
            return m_flags & TIME_NOTIMEMARKER;
        if (letter == u'm')
            return m_flags & TIME_NOMINUTESORSECONDS;
        // Leaving out the minutes leaves out the seconds too.
        if (letter == u's')
            return m_flags & (TIME_NOMINUTESORSECONDS | TIME_NOSECONDS);
        return false;
    }

    std::u16string Element(char16_t letter, size_t count) const
    {
        // Runs longer than two letters format like two.
        size_t digits = count >= 2 ? 2 : 1;
        switch (letter) {
        case u'h':
            // The flag turns h into the 24-hour form but leaves the marker in place; only
            // TIME_NOTIMEMARKER removes that.
            if (m_flags & TIME_FORCE24HOURFORMAT)
                return Number(m_st.wHour, digits);
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            return Number(m_st.wHour % 12 == 0 ? 12 : m_st.wHour % 12, digits);
        case u'H':
            return Number(m_st.wHour, digits);
        case u'm':
            return Number(m_st.wMinute, digits);
        case u's':
            return Number(m_st.wSecond, digits);
        default: {   // 't', the marker
            std::u16string marker = m_st.wHour < 12 ? u"AM" : u"PM";
            return count >= 2 ? marker : marker.substr(0, 1);
        }
        }
    }

    // A reference, so the SYSTEMTIME must outlive the formatter.
    const SYSTEMTIME &m_st;
    DWORD m_flags;
};

using plat::Fail;

// Sizes count the terminator; size 0 asks for the size.
int Deliver(const std::u16string &text, LPWSTR out, int size)
{
    int needed = static_cast<int>(text.size()) + 1;
    if (size == 0)
        return needed;
    // The buffer is left untouched when it is too small: "2:05 PM" has 7 characters and needs a
    // size of 8.
    if (size < needed)
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    text.copy(out, text.size());
    out[text.size()] = 0;
    return needed;
}

// The checks both formatters share; 0 when the call may go on.
DWORD CheckCall(LCID locale, LPWSTR out, int size)
{
    if (g_failFormats.load())
        return ERROR_OUTOFMEMORY;
    // A null buffer is allowed only with size 0, the call that asks for the size.
    if (!IsDeviceLocale(locale) || size < 0 || (size > 0 && !out))
        return ERROR_INVALID_PARAMETER;
    return 0;
}

SYSTEMTIME TimeOrNow(const SYSTEMTIME *st)
{
    if (st)
        return *st;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return now;
}

std::u16string_view DatePicture(DWORD flags, LPCWSTR picture)
{
    // A picture wins over the flags. An empty one is not null, so it gives empty text and a result
    // of 1 for the terminator.
    if (picture)
        return picture;
    return (flags & DATE_LONGDATE) ? kLongDate : kShortDate;
}

bool DateFlagsValid(DWORD flags, LPCWSTR picture)
{
    if (flags & ~kDateFlags)
        return false;
    if ((flags & DATE_SHORTDATE) && (flags & DATE_LONGDATE))
        return false;
    // With a picture, no flag at all is accepted.
    return !picture || (flags & kDateFlags) == 0;
}

bool TimeFlagsValid(DWORD flags, LPCWSTR picture)
{
    if (flags & ~kTimeFlags)
        return false;
    // The TIME_ flags stay allowed beside a picture, because TimeFormatter applies them to its
    // elements; only LOCALE_NOUSEROVERRIDE is refused.
    return !picture || (flags & LOCALE_NOUSEROVERRIDE) == 0;
}

}  // namespace

// Holds for the whole process until it is called again with false.
PLATFORM_API void Test_SetLocaleFormatFailure(bool fail)
{
    g_failFormats.store(fail);
}

extern "C" {

PLATFORM_API LCID GetUserDefaultLCID()
{
    return kUsEnglish;
}

PLATFORM_API LCID GetSystemDefaultLCID()
{
    return kUsEnglish;
}

PLATFORM_API int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME *date, LPCWSTR picture, LPWSTR out,
                                int size)
{
    // The checks run in the order locale and buffer, flags, date, so a call with several mistakes
    // reports the first of these.
    if (DWORD error = CheckCall(locale, out, size))
        return Fail(error);
    if (!DateFlagsValid(flags, picture))
        return Fail(ERROR_INVALID_FLAGS);
    SYSTEMTIME st = TimeOrNow(date);
    if (!IsValidDate(st))
        return Fail(ERROR_INVALID_PARAMETER);
    return Deliver(FormatDate(st, DatePicture(flags, picture)), out, size);
}

PLATFORM_API int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME *time, LPCWSTR picture, LPWSTR out,
                                int size)
{
    if (DWORD error = CheckCall(locale, out, size))
        return Fail(error);
    if (!TimeFlagsValid(flags, picture))
        return Fail(ERROR_INVALID_FLAGS);
    SYSTEMTIME st = TimeOrNow(time);
    if (!IsValidTime(st))
        return Fail(ERROR_INVALID_PARAMETER);
    // The formatter refers to st, which lives until the text has been delivered.
    return Deliver(TimeFormatter(st, flags).Format(picture ? std::u16string_view(picture) : kTime), out, size);
}

}  // extern "C"
