/*
 * Checks the date and time formatters for US English: standard formats, caller's pictures, buffer
 * sizes and error codes. At builds the input, and Date and Time turn a formatter's result into a
 * string that the tables compare with the wanted text. A test switch that makes both formatters
 * fail, and a driven clock for the case without a time, cover what plain input can't reach.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/testing.h"
#include "platform/windows.h"
#include "support/TestDevice.h"

namespace {

SYSTEMTIME At(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0)
{
    SYSTEMTIME st{};
    st.wYear = year;
    st.wMonth = month;
    st.wDay = day;
    st.wHour = hour;
    st.wMinute = minute;
    st.wSecond = second;
    st.wDayOfWeek = 6;   // deliberately wrong: the formats work it out
    return st;
}

std::u16string Date(DWORD flags, const SYSTEMTIME *st, LPCWSTR picture = nullptr, LCID locale = LOCALE_USER_DEFAULT)
{
    // A failure becomes the text "<failed>", so it shows up in a table as an ordinary mismatch.
    WCHAR buf[80] = {};
    int n = GetDateFormatW(locale, flags, st, picture, buf, 80);
    return n > 0 ? std::u16string(buf) : u"<failed>";
}

std::u16string Time(DWORD flags, const SYSTEMTIME *st, LPCWSTR picture = nullptr)
{
    WCHAR buf[80] = {};
    // The locale is fixed here, while Date lets the caller choose it.
    int n = GetTimeFormatW(0x0409, flags, st, picture, buf, 80);
    return n > 0 ? std::u16string(buf) : u"<failed>";
}

TEST(Locale, DeviceIsUsEnglish)
{
    EXPECT_EQ(GetUserDefaultLCID(), 0x0409u);
    EXPECT_EQ(GetSystemDefaultLCID(), 0x0409u);
}

TEST(Locale, DateFormats)
{
    // This day is a Tuesday, so the long date proves that the weekday 6 set by At is ignored. 31
    // December 2005 really is a Saturday and can't show that.
    SYSTEMTIME jan2 = At(2024, 1, 2);
    SYSTEMTIME dec31 = At(2005, 12, 31);
    struct Row {
        std::u16string got;
        std::u16string want;
    };
    // In a picture, quoted text is copied, a doubled quote gives one quote, and an unclosed quote
    // runs to the end, so MMMM stays as letters there. The time letters hh:mm mean nothing to the
    // date formatter and pass through.
    const Row rows[] = {
        {Date(DATE_SHORTDATE, &jan2), u"1/2/2024"},
        {Date(0, &jan2, nullptr, LOCALE_SYSTEM_DEFAULT), u"1/2/2024"},
        {Date(DATE_LONGDATE, &jan2, nullptr, 0x0409), u"Tuesday, January 02, 2024"},
        {Date(0, &dec31, u"ddd dd MMM yy|d M y|MM yyyy"), u"Sat 31 Dec 05|31 12 5|12 2005"},
        {Date(0, &jan2, u"'Day' d 'o''clock' '' gg hh:mm"), u"Day 2 o'clock ' A.D. hh:mm"},
        {Date(0, &jan2, u"dddd 'unclosed MMMM"), u"Tuesday unclosed MMMM"},
    };
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(rows[i].got, rows[i].want) << "row " << i;
}

TEST(Locale, TimeFormats)
{
    SYSTEMTIME afternoon = At(2024, 1, 2, 15, 4, 5);
    SYSTEMTIME midnight = At(2024, 1, 2, 0, 7, 9);
    struct Row {
        std::u16string got;
        std::u16string want;
    };
    // Midnight is 12 on the 12-hour clock but 00 or 0 with HH or H. A flag that drops a part also
    // drops its separator, even from a picture: without seconds "hh:mm:ss tt" gives "03:04 PM",
    // and without the marker "tt h:mm" gives "3:04".
    const Row rows[] = {
        {Time(0, &afternoon), u"3:04:05 PM"},
        {Time(TIME_NOSECONDS, &afternoon), u"3:04 PM"},
        {Time(TIME_NOMINUTESORSECONDS, &afternoon), u"3 PM"},
        {Time(TIME_NOTIMEMARKER, &afternoon), u"3:04:05"},
        {Time(TIME_FORCE24HOURFORMAT | TIME_NOTIMEMARKER, &afternoon), u"15:04:05"},
        {Time(0, &midnight), u"12:07:09 AM"},
        {Time(0, &midnight, u"hh:mm t|HH'h'mm|H:m:s"), u"12:07 A|00h07|0:7:9"},
        {Time(TIME_NOSECONDS, &afternoon, u"hh:mm:ss tt"), u"03:04 PM"},
        {Time(TIME_NOTIMEMARKER, &afternoon, u"tt h:mm"), u"3:04"},
    };
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(rows[i].got, rows[i].want) << "row " << i;
}

TEST(Locale, BufferRulesAndErrors)
{
    SYSTEMTIME jan2 = At(2024, 1, 2, 15, 4, 0);
    WCHAR buf[16];
    // The size includes the terminator: "1/2/2024" is 8 units plus 1, and "3:04 PM" is 7 plus 1.
    EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &jan2, nullptr, nullptr, 0), 9);
    EXPECT_EQ(GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &jan2, nullptr, nullptr, 0), 8);
    // Nine units are just enough; the first row below fails with eight.
    EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &jan2, nullptr, buf, 9), 9);

    // Each is one step outside its range: month 13, 29 February in a year that isn't a leap year,
    // and hour 24.
    SYSTEMTIME badMonth = At(2024, 13, 1);
    SYSTEMTIME badDay = At(2023, 2, 29);
    SYSTEMTIME badHour = At(2024, 1, 1, 24, 0, 0);
    struct Row {
        int result;
        DWORD error;
    };
    // Every row is a failing call, so the error read is that call's own.
    auto call = [](int result) { return Row{result, GetLastError()}; };
    // A braced list is evaluated from left to right, and the formatter has returned before the
    // lambda body reads the error, so no row sees another row's code.
    Row rows[] = {
        call(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &jan2, nullptr, buf, 8)),
        call(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &jan2, u"d", buf, 16)),
        call(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE | DATE_LONGDATE, &jan2, nullptr, buf, 16)),
        call(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &badMonth, nullptr, buf, 16)),
        call(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &badDay, nullptr, buf, 16)),
        call(GetDateFormatW(0x0407, 0, &jan2, nullptr, buf, 16)),
        call(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &badHour, nullptr, buf, 16)),
        call(GetTimeFormatW(LOCALE_USER_DEFAULT, LOCALE_NOUSEROVERRIDE, &jan2, u"h", buf, 16)),
        call(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &jan2, nullptr, buf, 3)),
    };
    // Matched to the rows by position. A picture can't be combined with a flag that selects or
    // alters the standard format, and two standard formats exclude each other. The last row needs
    // 11 units for "3:04:00 PM" and gets 3.
    const DWORD expected[] = {ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_FLAGS,      ERROR_INVALID_FLAGS,
                              ERROR_INVALID_PARAMETER,   ERROR_INVALID_PARAMETER,  ERROR_INVALID_PARAMETER,
                              ERROR_INVALID_PARAMETER,   ERROR_INVALID_FLAGS,      ERROR_INSUFFICIENT_BUFFER};
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(rows[i].result, 0) << "row " << i;
        EXPECT_EQ(rows[i].error, expected[i]) << "row " << i;
    }
}

// Clears the failure switch even when a check fails.
struct FormatFailure {
    // The switch stays on across calls, so one left set would also fail later formatting in this
    // process.
    FormatFailure() { Test_SetLocaleFormatFailure(true); }
    ~FormatFailure() { Test_SetLocaleFormatFailure(false); }
};

TEST(Locale, TestSwitchMakesBothFormattersFail)
{
    SYSTEMTIME st = At(2024, 1, 2, 15, 4, 0);
    WCHAR buf[32];
    {
        FormatFailure failing;
        EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, buf, 32), 0);
        EXPECT_EQ(GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &st, nullptr, buf, 32), 0);
        // A mere size query must fail as well, or a caller could go on to allocate a buffer.
        EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, nullptr, 0), 0);
        EXPECT_NE(GetLastError(), 0u);
    }
    EXPECT_EQ(GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &st, nullptr, buf, 32), 8);
    EXPECT_EQ(std::u16string(buf), u"3:04 PM");
}

class LocaleClock : public DeviceTest {};

// Without a time the formats show the device's local time.
TEST_F(LocaleClock, NullTimeMeansNow)
{
    // With the clock driven to a known time, the expected strings don't depend on when the test
    // runs.
    Test_DriveClock(At(2031, 7, 9, 18, 30, 0));
    EXPECT_EQ(Date(DATE_SHORTDATE, nullptr), u"7/9/2031");
    EXPECT_EQ(Time(TIME_NOSECONDS, nullptr), u"6:30 PM");
}

}  // namespace
