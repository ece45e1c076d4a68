// Calendar conversions, time zones and local time.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "platform/kernel.h"
#include "platform/registry.h"
#include "platform/systime.h"
#include "platform/testing.h"
#include "support/TestDevice.h"

namespace {

// The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined. The
// result counts 100 ns ticks, the form in which the tests compare and subtract file times.
ULONGLONG Value(const FILETIME &ft)
{
    return (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME MakeFileTime(ULONGLONG v)
{
    // The first cast keeps the low 32 bits, matching FILETIME's order of low half, then high half.
    return {DWORD(v), DWORD(v >> 32)};
}

TEST(Calendar, SystemTimeAndFileTimeConvertBothWays)
{
    // The fields run year, month, weekday, day, so {1900, 3, 4, 1} is Thursday 1 March 1900. Ticks
    // start at 1601: 1970 lies 134774 days later, which is 11644473600 seconds or
    // 116444736000000000 ticks. The two cases with 999 ms end in 9990000 ticks, so a lost
    // millisecond would show.
    struct Case {
        SYSTEMTIME st;  // with its day of the week
        ULONGLONG ft;
    } cases[] = {
        {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
        {{1900, 3, 4, 1, 0, 0, 0, 0}, 94405824000000000ull},
        {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ull},
        {{2000, 2, 2, 29, 23, 59, 59, 999}, 125963423999990000ull},
        {{2024, 3, 0, 10, 7, 0, 0, 0}, 133545276000000000ull},
        {{9999, 12, 5, 31, 23, 59, 59, 999}, 2650467743999990000ull},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.st.wYear);
        SYSTEMTIME in = c.st;
        // No case falls on a Saturday, so a conversion that merely handed this 6 back would fail
        // the comparison below.
        in.wDayOfWeek = 6;  // ignored on the way in
        FILETIME ft;
        ASSERT_TRUE(SystemTimeToFileTime(&in, &ft));
        EXPECT_EQ(Value(ft), c.ft);
        SYSTEMTIME out;
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &out));
        // SYSTEMTIME is eight 16-bit fields without padding, so a bytewise comparison is exact and
        // covers the computed weekday too.
        EXPECT_EQ(memcmp(&out, &c.st, sizeof out), 0);
    }
}

TEST(Calendar, OutOfRangeFieldsAreRefused)
{
    // Each entry breaks one field: a year before the 1601 epoch, months 0 and 13, days the month
    // lacks, day 0, then hour, minute, second and millisecond one past their largest value. 1900
    // has no 29 February because a century year must divide by 400.
    SYSTEMTIME bad[] = {
        {1600, 12, 0, 31, 0, 0, 0, 0}, {2024, 0, 0, 1, 0, 0, 0, 0},   {2024, 13, 0, 1, 0, 0, 0, 0},
        {2023, 2, 0, 29, 0, 0, 0, 0},  {1900, 2, 0, 29, 0, 0, 0, 0},  {2024, 4, 0, 31, 0, 0, 0, 0},
        {2024, 1, 0, 0, 0, 0, 0, 0},   {2024, 1, 0, 1, 24, 0, 0, 0},  {2024, 1, 0, 1, 0, 60, 0, 0},
        {2024, 1, 0, 1, 0, 0, 60, 0},  {2024, 1, 0, 1, 0, 0, 0, 1000},
    };
    for (const SYSTEMTIME &st : bad) {
        SCOPED_TRACE(testing::Message() << st.wYear << "-" << st.wMonth << "-" << st.wDay);
        FILETIME ft = {1, 1};
        // Cleared on each pass, so an error left by the previous entry cannot satisfy the check.
        SetLastError(0);
        EXPECT_FALSE(SystemTimeToFileTime(&st, &ft));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
    // 2000 divides by 400, so it is a leap year, unlike 1900 in the table above.
    SYSTEMTIME leap = {2000, 2, 0, 29, 0, 0, 0, 0};
    FILETIME ft;
    EXPECT_TRUE(SystemTimeToFileTime(&leap, &ft));

    // With the top bit set the value is negative when read as a signed 64-bit number, and the
    // conversion refuses it.
    FILETIME negative = MakeFileTime(0x8000000000000000ull);
    SYSTEMTIME st;
    EXPECT_FALSE(FileTimeToSystemTime(&negative, &st));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST(Calendar, CompareFileTimeOrdersOnAllSixtyFourBits)
{
    // The earlier time has the larger low half (FFFFFFFF against 0) and the smaller high half (1
    // against 2). Comparing low halves first would reverse the answer.
    FILETIME low = MakeFileTime(0x00000001FFFFFFFFull);
    FILETIME high = MakeFileTime(0x0000000200000000ull);
    EXPECT_EQ(CompareFileTime(&low, &high), -1);
    EXPECT_EQ(CompareFileTime(&high, &low), 1);
    EXPECT_EQ(CompareFileTime(&low, &low), 0);
}

// Clears all 32 units first, so that no stray data after the name reaches the stored record. At
// most 31 units are copied, which keeps the last one as the terminator.
void SetName(WCHAR (&field)[32], const char16_t *name)
{
    for (size_t i = 0; i < 32; ++i)
        field[i] = 0;
    for (size_t i = 0; name[i] && i < 31; ++i)
        field[i] = name[i];
}

// Biases are in minutes and are added to local time to get UTC. StandardBias stays 0 from the
// initializer, so a zone of 300 with a daylight bias of -60 is 300 minutes behind UTC in winter
// and 240 in summer.
TIME_ZONE_INFORMATION Zone(LONG bias, LONG daylightBias, SYSTEMTIME standard, SYSTEMTIME daylight)
{
    TIME_ZONE_INFORMATION tzi = {};
    tzi.Bias = bias;
    SetName(tzi.StandardName, u"Test Standard Time");
    tzi.StandardDate = standard;
    SetName(tzi.DaylightName, u"Test Daylight Time");
    tzi.DaylightDate = daylight;
    tzi.DaylightBias = daylightBias;
    return tzi;
}

// Annual rules: {0, month, weekday, week (5 = last), hour, ...}.
const TIME_ZONE_INFORMATION kEastern = Zone(300, -60, {0, 11, 0, 1, 2, 0, 0, 0}, {0, 3, 0, 2, 2, 0, 0, 0});
// East of Greenwich the bias is negative: UTC+1 in winter, and -60 + -60 = -120, or UTC+2, in
// summer. Week 5 picks the last Sunday, whether the month has four or five.
const TIME_ZONE_INFORMATION kCentralEurope = Zone(-60, -60, {0, 10, 0, 5, 3, 0, 0, 0}, {0, 3, 0, 5, 2, 0, 0, 0});
// Daylight time starts in October and ends in April, so within one calendar year its start comes
// after its end.
const TIME_ZONE_INFORMATION kSydney = Zone(-600, -60, {0, 4, 0, 1, 3, 0, 0, 0}, {0, 10, 0, 1, 2, 0, 0, 0});

// The stored record, written here field by field at its byte offsets.
std::array<BYTE, 172> RecordBytes(const TIME_ZONE_INFORMATION &tzi)
{
    // Built without copying the struct, so the expected bytes do not depend on the host's layout
    // or byte order.
    std::array<BYTE, 172> b{};
    auto put16 = [&](size_t at, uint16_t v) {
        b[at] = BYTE(v);
        b[at + 1] = BYTE(v >> 8);
    };
    // Going through uint32_t gives a negative bias its two's complement bits: -60 becomes FFFFFFC4
    // and is stored as C4 FF FF FF.
    auto put32 = [&](size_t at, LONG v) {
        put16(at, uint16_t(uint32_t(v)));
        put16(at + 2, uint16_t(uint32_t(v) >> 16));
    };
    auto putDate = [&](size_t at, const SYSTEMTIME &st) {
        // The weekday comes before the day, as in SYSTEMTIME itself.
        const WORD f[] = {st.wYear, st.wMonth, st.wDayOfWeek, st.wDay, st.wHour, st.wMinute, st.wSecond,
                          st.wMilliseconds};
        for (size_t i = 0; i < 8; ++i)
            put16(at + 2 * i, f[i]);
    };
    // The offsets add up from the field sizes: bias 4, name 64, date 16, bias 4, then name 64,
    // date 16 and bias 4 again, giving 4, 68, 84, 88, 152, 168 and a total of 172.
    put32(0, tzi.Bias);
    for (size_t i = 0; i < 32; ++i)
        put16(4 + 2 * i, tzi.StandardName[i]);
    putDate(68, tzi.StandardDate);
    put32(84, tzi.StandardBias);
    for (size_t i = 0; i < 32; ++i)
        put16(88 + 2 * i, tzi.DaylightName[i]);
    putDate(152, tzi.DaylightDate);
    put32(168, tzi.DaylightBias);
    return b;
}

// Writes the registry value directly, so a test can store a type, size or rule that
// SetTimeZoneInformation would not produce. The key is created if absent, and closed whether or
// not the write succeeds.
LONG WriteZoneValue(DWORD type, const BYTE *data, DWORD size)
{
    HKEY key;
    LONG rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\Time", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS)
        return rc;
    rc = RegSetValueExW(key, u"TimeZoneInformation", 0, type, data, size);
    RegCloseKey(key);
    return rc;
}

// Two digits per byte let a failed comparison print readable records. The same text also serves as
// the binary argument of the registry command further down.
std::string Hex(const BYTE *data, size_t size)
{
    std::string s;
    char two[3];
    for (size_t i = 0; i < size; ++i) {
        snprintf(two, sizeof two, "%02x", data[i]);
        s += two;
    }
    return s;
}

// Compares through the serialized record, so biases, dates and every unit of both names must
// match.
void ExpectSameZone(const TIME_ZONE_INFORMATION &a, const TIME_ZONE_INFORMATION &b)
{
    EXPECT_EQ(Hex(RecordBytes(a).data(), 172), Hex(RecordBytes(b).data(), 172));
}

// Weekday and milliseconds are left out, so comparisons of this text do not cover them.
std::string Clock(const SYSTEMTIME &st)
{
    char text[40];
    snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", st.wYear, st.wMonth, st.wDay, st.wHour,
             st.wMinute, st.wSecond);
    return text;
}

class TimeZones : public DeviceTest {
protected:
    // Runs after a failed assertion as well, so a driven clock does not carry over into the next
    // test.
    void TearDown() override { Test_UseHostClock(); }
};

TEST_F(TimeZones, FreshDeviceIsUtcWithoutDaylight)
{
    TIME_ZONE_INFORMATION tzi;
    // The filler makes a field the call leaves unwritten differ from the all-zero zone expected
    // below.
    memset(&tzi, 0xAB, sizeof tzi);
    EXPECT_EQ(GetTimeZoneInformation(&tzi), TIME_ZONE_ID_UNKNOWN);
    ExpectSameZone(tzi, TIME_ZONE_INFORMATION{});

    Test_DriveClock({2024, 7, 0, 1, 12, 30, 0, 0});
    SYSTEMTIME local, utc;
    GetLocalTime(&local);
    GetSystemTime(&utc);
    EXPECT_EQ(Clock(local), "2024-07-01 12:30:00");
    EXPECT_EQ(Clock(utc), "2024-07-01 12:30:00");
}

TEST_F(TimeZones, SetZoneIsStoredAsTheLittleEndianRecord)
{
    ASSERT_TRUE(SetTimeZoneInformation(&kEastern));
    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Time", 0, KEY_READ, &key), ERROR_SUCCESS);
    // Larger than the 172-byte record, so a value that is too long shows up as a wrong size.
    BYTE data[200] = {};
    DWORD type = 0, size = sizeof data;
    ASSERT_EQ(RegQueryValueExW(key, u"TimeZoneInformation", nullptr, &type, data, &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, REG_BINARY);
    ASSERT_EQ(size, 172u);
    EXPECT_EQ(Hex(data, size), Hex(RecordBytes(kEastern).data(), 172));
}

TEST_F(TimeZones, RulesDecideStandardOrDaylight)
{
    // The id tells which half of the year is in force, while the returned rules must equal the
    // ones set in either half.
    struct Case {
        const char *name;
        const TIME_ZONE_INFORMATION *zone;
        SYSTEMTIME utc;
        DWORD id;
    } cases[] = {
        {"eastern winter", &kEastern, {2024, 1, 0, 15, 12, 0, 0, 0}, TIME_ZONE_ID_STANDARD},
        {"eastern summer", &kEastern, {2024, 7, 0, 1, 12, 0, 0, 0}, TIME_ZONE_ID_DAYLIGHT},
        {"europe winter", &kCentralEurope, {2024, 12, 0, 1, 12, 0, 0, 0}, TIME_ZONE_ID_STANDARD},
        {"europe summer", &kCentralEurope, {2024, 8, 0, 1, 12, 0, 0, 0}, TIME_ZONE_ID_DAYLIGHT},
        // Daylight time spans the turn of the year in the south.
        {"sydney january", &kSydney, {2024, 1, 0, 15, 12, 0, 0, 0}, TIME_ZONE_ID_DAYLIGHT},
        {"sydney july", &kSydney, {2024, 7, 0, 1, 12, 0, 0, 0}, TIME_ZONE_ID_STANDARD},
        {"sydney december", &kSydney, {2024, 12, 0, 20, 12, 0, 0, 0}, TIME_ZONE_ID_DAYLIGHT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SetTimeZoneInformation(c.zone));
        Test_DriveClock(c.utc);
        TIME_ZONE_INFORMATION tzi;
        EXPECT_EQ(GetTimeZoneInformation(&tzi), c.id);
        ExpectSameZone(tzi, *c.zone);
    }
}

TEST_F(TimeZones, LocalTimeSwitchesAtDaylightBoundaries)
{
    // A rule's hour is local time as it runs before the change. Eastern spring: 06:59:59 UTC less
    // 300 minutes is 01:59:59, and one second later 07:00:00 less 240 is 03:00:00. In autumn
    // 05:59:59 less 240 is 01:59:59, then 06:00:00 less 300 is 01:00:00, so an hour repeats. The
    // Sydney UTC dates are Saturdays because local time is already Sunday.
    struct Case {
        const char *name;
        const TIME_ZONE_INFORMATION *zone;
        SYSTEMTIME utc;  // one second before the change
        const char *before;
        const char *after;
    } cases[] = {
        {"eastern spring", &kEastern, {2024, 3, 0, 10, 6, 59, 59, 0}, "2024-03-10 01:59:59", "2024-03-10 03:00:00"},
        {"eastern autumn", &kEastern, {2024, 11, 0, 3, 5, 59, 59, 0}, "2024-11-03 01:59:59", "2024-11-03 01:00:00"},
        // Last Sunday: March 2024 has five Sundays, October four.
        {"europe spring", &kCentralEurope, {2024, 3, 0, 31, 0, 59, 59, 0}, "2024-03-31 01:59:59",
         "2024-03-31 03:00:00"},
        {"europe autumn", &kCentralEurope, {2024, 10, 0, 27, 0, 59, 59, 0}, "2024-10-27 02:59:59",
         "2024-10-27 02:00:00"},
        {"sydney autumn", &kSydney, {2024, 4, 0, 6, 15, 59, 59, 0}, "2024-04-07 02:59:59", "2024-04-07 02:00:00"},
        {"sydney spring", &kSydney, {2024, 10, 0, 5, 15, 59, 59, 0}, "2024-10-06 01:59:59", "2024-10-06 03:00:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SetTimeZoneInformation(c.zone));
        Test_DriveClock(c.utc);
        SYSTEMTIME local;
        GetLocalTime(&local);
        EXPECT_EQ(Clock(local), c.before);
        // The argument is in milliseconds, so this is the one second that crosses the boundary.
        Test_AdvanceClock(1000);
        GetLocalTime(&local);
        EXPECT_EQ(Clock(local), c.after);
    }
}

TEST_F(TimeZones, FileTimeConversionsUseTheBiasInForceNow)
{
    ASSERT_TRUE(SetTimeZoneInformation(&kEastern));
    Test_DriveClock({2024, 7, 0, 1, 12, 0, 0, 0});
    SYSTEMTIME winter = {2024, 1, 0, 15, 12, 0, 0, 0};
    FILETIME utc, local, back;
    ASSERT_TRUE(SystemTimeToFileTime(&winter, &utc));
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    // Summer's four hours, although the time converted is in winter.
    EXPECT_EQ(Value(utc) - Value(local), 4ull * 3600 * 10000000);
    // The way back applies the same summer bias, so the round trip is exact as long as the clock
    // stays on one side of a change.
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
    EXPECT_EQ(Value(back), Value(utc));

    // Taking four hours from tick 0 would fall before 1601, so the conversion fails instead of
    // wrapping round.
    FILETIME zero = MakeFileTime(0);
    SetLastError(0);
    EXPECT_FALSE(FileTimeToLocalFileTime(&zero, &local));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(TimeZones, UnreadableOrMalformedZoneIsInvalid)
{
    // The setter checks the rules itself, so the malformed record has to be stored through
    // WriteZoneValue below.
    TIME_ZONE_INFORMATION badRule = kEastern;
    badRule.DaylightDate.wMonth = 13;
    SetLastError(0);
    EXPECT_FALSE(SetTimeZoneInformation(&badRule));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    auto record = RecordBytes(badRule);
    const DWORD five = 5;
    // One byte too few, the wrong type, and the right type and size with month 13: each makes the
    // stored zone unusable to the reader.
    struct Case {
        const char *name;
        DWORD type;
        const BYTE *data;
        DWORD size;
    } cases[] = {
        {"short", REG_BINARY, record.data(), 171},
        {"dword", REG_DWORD, reinterpret_cast<const BYTE *>(&five), 4},
        {"bad rule", REG_BINARY, record.data(), 172},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(WriteZoneValue(c.type, c.data, c.size), ERROR_SUCCESS);
        TIME_ZONE_INFORMATION tzi;
        EXPECT_EQ(GetTimeZoneInformation(&tzi), TIME_ZONE_ID_INVALID);
    }
}

TEST_F(TimeZones, ZoneSetByAnotherProcessIsSeen)
{
    auto record = RecordBytes(kCentralEurope);
    // The child is given this test's device root, so both processes work on the same registry.
    std::u16string args = u"--device \"" + std::u16string(device.Root().begin(), device.Root().end()) +
                          u"\" reg set HKLM\\Time TimeZoneInformation binary ";
    std::string hex = Hex(record.data(), record.size());
    args += std::u16string(hex.begin(), hex.end());
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessW(u"\\Windows\\tessaly.exe", args.c_str(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, nullptr, &pi));
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
    // Starts as a value other than 0, so a failed query cannot pass for success.
    DWORD code = 99;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 0u);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);

    // This process has not set a zone here, so the result must come from the child's write. Noon
    // UTC plus 60 + 60 minutes gives 14:00.
    Test_DriveClock({2024, 8, 0, 1, 12, 0, 0, 0});
    TIME_ZONE_INFORMATION tzi;
    EXPECT_EQ(GetTimeZoneInformation(&tzi), TIME_ZONE_ID_DAYLIGHT);
    ExpectSameZone(tzi, kCentralEurope);
    SYSTEMTIME local;
    GetLocalTime(&local);
    EXPECT_EQ(Clock(local), "2024-08-01 14:00:00");
}

}  // namespace
