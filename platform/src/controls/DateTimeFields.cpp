/*
 * Turns a SYSTEMTIME into locale text with its editable fields located, and applies steps and
 * typed numbers to those fields. To find the fields, Show formats both the value and a fixed probe
 * date with the same style, splits both texts into runs, and matches them by position. Stepped and
 * Entered change one field of a copy and pass it through Checked, so a result off the calendar is
 * not handed back as a change. There is no state between calls; the caller keeps the value.
 */
#include "controls/DateTimeFields.h"

#include <algorithm>

#include "platform/commctrl.h"
#include "platform/nls.h"
#include "platform/systime.h"

namespace plat::controls::datetime {

namespace {

// Every part of it different, so each number in its text tells which part
// it shows, whatever order and widths the locale's format has.
constexpr SYSTEMTIME kProbe = {1987, 11, 0, 22, 13, 47, 58, 0};

bool IsTime(DWORD style)
{
    // DTS_TIMEFORMAT has several bits and shares one with DTS_UPDOWN, so the whole mask is
    // compared; a date picker with an up-down pair would otherwise count as a time picker.
    return (style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT;
}

std::u16string Format(const SYSTEMTIME &value, DWORD style)
{
    char16_t text[128];
    int length = IsTime(style)
                     ? GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &value, nullptr, text, 128)
                     : GetDateFormatW(LOCALE_USER_DEFAULT,
                                      (style & DTS_LONGDATEFORMAT) ? DATE_LONGDATE : DATE_SHORTDATE, &value,
                                      nullptr, text, 128);
    // The returned length counts the terminator, which is dropped; a failed format gives an empty
    // text and so no fields.
    return length > 0 ? std::u16string(text, size_t(length - 1)) : std::u16string();
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool IsLetter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

struct Run {
    size_t start;
    size_t length;
    bool digits;
};

// The text's runs of digits and of letters, in order.
std::vector<Run> RunsOf(const std::u16string &text)
{
    std::vector<Run> runs;
    for (size_t i = 0; i < text.size();) {
        bool digits = IsDigit(text[i]);
        if (!digits && !IsLetter(text[i])) {
            ++i;
            continue;
        }
        size_t start = i;
        // A run ends where its kind changes, so "5PM" gives a digit run and a letter run.
        while (i < text.size() && (digits ? IsDigit(text[i]) : IsLetter(text[i])))
            ++i;
        runs.push_back(Run{start, i - start, digits});
    }
    return runs;
}

bool IsMarker(std::u16string_view run)
{
    return run == u"AM" || run == u"PM" || run == u"A" || run == u"P";
}

// Matches a digit run to the probe's parts. The year may show as 1987 or 87, and hour 13 shows as
// 1 on a twelve-hour clock. Reading at most four digits keeps the number small.
std::optional<Field> ProbeField(const std::u16string &run)
{
    int number = 0;
    for (char16_t c : run.substr(0, 4))
        number = number * 10 + (c - u'0');
    switch (number) {
    case 1987:
    case 87:
        return Field::Year;
    case 11:
        return Field::Month;
    case 22:
        return Field::Day;
    case 13:
    case 1:
        return Field::Hour;
    case 47:
        return Field::Minute;
    default:
        return std::nullopt;
    }
}

// What each run of the format's text shows, learnt from the probe; runs
// that are no field (names of days and months) give nothing.
std::vector<std::optional<Field>> FieldsOfRuns(DWORD style)
{
    std::u16string text = Format(kProbe, style);
    std::vector<std::optional<Field>> fields;
    for (const Run &run : RunsOf(text)) {
        std::u16string part = text.substr(run.start, run.length);
        if (run.digits)
            fields.push_back(ProbeField(part));
        else
            fields.push_back(IsMarker(part) ? std::optional<Field>(Field::AmPm) : std::nullopt);
    }
    return fields;
}

// Tries days 31, 30 and 29 until one converts, leaving leap years to the system: April stops at
// 30, and February 2023 falls through to 28.
int DaysIn(int year, int month)
{
    for (WORD day = 31; day > 28; --day) {
        SYSTEMTIME st{WORD(year), WORD(month), 0, day, 0, 0, 0, 0};
        FILETIME ft;
        if (SystemTimeToFileTime(&st, &ft))
            return day;
    }
    return 28;
}

// A month or year change past the day's end lands on the month's last day.
SYSTEMTIME WithinMonth(SYSTEMTIME value)
{
    value.wDay = WORD(std::min<int>(value.wDay, DaysIn(value.wYear, value.wMonth)));
    return value;
}

int Wrapped(int value, int delta, int first, int count)
{
    // The second "+ count" handles a negative remainder: month 1 stepped by -1 gives 1 + (-1 + 12)
    // % 12 = 12, and month 12 stepped by +1 gives 1.
    return first + ((value - first + delta) % count + count) % count;
}

}  // namespace

Shown Show(const SYSTEMTIME &value, DWORD style)
{
    Shown shown{Format(value, style), {}};
    std::vector<std::optional<Field>> fields = FieldsOfRuns(style);
    std::vector<Run> runs = RunsOf(shown.text);
    // Runs pair up by index, so names without a field must keep their empty place in the list; the
    // double bound covers texts with different run counts.
    for (size_t i = 0; i < runs.size() && i < fields.size(); ++i)
        if (fields[i])
            shown.fields.push_back(FieldSpan{*fields[i], runs[i].start, runs[i].length});
    return shown;
}

std::optional<SYSTEMTIME> Checked(const SYSTEMTIME &value)
{
    // Converting to FILETIME rejects impossible dates and times; converting back fills in
    // wDayOfWeek, whatever the caller had there.
    FILETIME ft;
    SYSTEMTIME checked{};
    if (value.wYear < kFirstYear || value.wYear > kLastYear || !SystemTimeToFileTime(&value, &ft) ||
        !FileTimeToSystemTime(&ft, &checked))
        return std::nullopt;
    return checked;
}

SYSTEMTIME Stepped(const SYSTEMTIME &value, Field field, int delta)
{
    SYSTEMTIME next = value;
    switch (field) {
    case Field::Year:
        next.wYear = WORD(std::clamp<int>(value.wYear + delta, kFirstYear, kLastYear));
        next = WithinMonth(next);
        break;
    case Field::Month:
        next.wMonth = WORD(Wrapped(value.wMonth, delta, 1, 12));
        // The day follows the new month: 31 March stepped up becomes 30 April, not an invalid
        // date.
        next = WithinMonth(next);
        break;
    case Field::Day:
        next.wDay = WORD(Wrapped(value.wDay, delta, 1, DaysIn(value.wYear, value.wMonth)));
        break;
    case Field::Hour:
        next.wHour = WORD(Wrapped(value.wHour, delta, 0, 24));
        break;
    case Field::Minute:
        next.wMinute = WORD(Wrapped(value.wMinute, delta, 0, 60));
        break;
    case Field::AmPm:
        next.wHour = WORD((value.wHour + 12) % 24);
        break;
    }
    // If the result does not check out, the value comes back unchanged.
    return Checked(next).value_or(value);
}

std::optional<SYSTEMTIME> Entered(const SYSTEMTIME &value, Field field, int number, bool twelveHour)
{
    SYSTEMTIME next = value;
    switch (field) {
    case Field::Year:
        if (number < kFirstYear || number > kLastYear)
            return std::nullopt;
        next.wYear = WORD(number);
        return Checked(WithinMonth(next));
    case Field::Month:
        if (number < 1 || number > 12)
            return std::nullopt;
        next.wMonth = WORD(number);
        return Checked(WithinMonth(next));
    case Field::Day:
        // A typed day is refused rather than clamped when the current month is too short for it.
        if (number < 1 || number > DaysIn(value.wYear, value.wMonth))
            return std::nullopt;
        next.wDay = WORD(number);
        return Checked(next);
    case Field::Hour:
        if (twelveHour && (number < 1 || number > 12))
            return std::nullopt;
        if (!twelveHour && (number < 0 || number > 23))
            return std::nullopt;
        // "% 12" makes a typed 12 the start of its half: at 15:00 it gives 0 + 12 = 12, at 09:00
        // it gives 0.
        next.wHour = WORD(twelveHour ? number % 12 + (value.wHour >= 12 ? 12 : 0) : number);
        return Checked(next);
    case Field::Minute:
        if (number < 0 || number > 59)
            return std::nullopt;
        next.wMinute = WORD(number);
        return Checked(next);
    case Field::AmPm:
        return std::nullopt;
    }
    return std::nullopt;
}

size_t DigitsOf(Field field)
{
    // The picker's OnChar starts a new number once this many digits are typed.
    return field == Field::Year ? 4 : 2;
}

}  // namespace plat::controls::datetime
