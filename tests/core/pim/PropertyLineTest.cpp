// The property-line writer and the date, time, offset and id texts, without
// the store.
#include <gtest/gtest.h>

#include <string>

#include "ExportFixture.h"

using namespace exporttest;

namespace {

class PropertyLineTest : public DeviceTest {
protected:
    // Bytes one WriteStringBlock call leaves in a fresh text-mode file, or
    // "<failed>" when it reported failure.
    std::string Write(LPCWSTR name, LPCWSTR params, LPCWSTR value, BOOL quotedPrintable, BOOL utf8)
    {
        CreateDirectoryW(u"\\My Documents", nullptr);
        CRT_FILE *file = Crt_wfopen(u"\\My Documents\\line.txt", u"w");
        EXPECT_NE(nullptr, file);
        BOOL ok = poom.WriteStringBlock(file, name, params, value, quotedPrintable, utf8);
        Crt_fclose(file);
        return ok ? device.ReadFile("My Documents/line.txt") : "<failed>";
    }

    QVR_Poom poom{POOM_APPOINTMENTS};
};

struct LineCase {
    LPCWSTR name;
    LPCWSTR params;
    LPCWSTR value;
    BOOL quotedPrintable;
    BOOL utf8;
    const char *bytes;
};

TEST_F(PropertyLineTest, WritesOnePropertyLine)
{
    const LineCase cases[] = {
        // No line break: no encoding parameter.
        {u"SUMMARY", nullptr, u"Lunch", TRUE, TRUE, "SUMMARY:Lunch\r\n"},
        // A line break is encoded and the soft break is "=" CR LF.
        {u"DESCRIPTION", nullptr, u"a\r\nb", TRUE, TRUE, "DESCRIPTION;ENCODING=QUOTED-PRINTABLE:a=0D=0A=\r\nb\r\n"},
        // A bare line feed is the same line break.
        {u"DESCRIPTION", nullptr, u"a\nb\r\n", TRUE, TRUE,
         "DESCRIPTION;ENCODING=QUOTED-PRINTABLE:a=0D=0A=\r\nb=0D=0A=\r\n\r\n"},
        // Text that reads as an escape marks the line although it has no break.
        {u"SUMMARY", nullptr, u"x=3Dy", TRUE, TRUE, "SUMMARY;ENCODING=QUOTED-PRINTABLE:x=3D3Dy\r\n"},
        {u"SUMMARY", nullptr, u"a= b", TRUE, FALSE, "SUMMARY;ENCODING=QUOTED-PRINTABLE:a=3D b\r\n"},
        {u"NOTE", nullptr, u"=0D=0A", TRUE, FALSE, "NOTE;ENCODING=QUOTED-PRINTABLE:=3D0D=3D0A\r\n"},
        {u"NOTE", nullptr, u"end=\r\nnext", TRUE, FALSE, "NOTE;ENCODING=QUOTED-PRINTABLE:end=3D=0D=0A=\r\nnext\r\n"},
        // In a marked line every '=' is escaped: "=41" must not read as "A",
        // and a closing '=' must not swallow the next line.
        {u"NOTE", nullptr, u"x=41\r\ny=", TRUE, FALSE, "NOTE;ENCODING=QUOTED-PRINTABLE:x=3D41=0D=0A=\r\ny=3D\r\n"},
        // An unmarked line keeps its '=' as it is.
        {u"NOTE", nullptr, u"1+1=2", TRUE, FALSE, "NOTE:1+1=2\r\n"},
        // Without quoted-printable a line break is not encoded.
        {u"NOTE", nullptr, u"=3D", FALSE, FALSE, "NOTE:=3D\r\n"},
        // Parameters, with and without the encoding.
        {u"LABEL", u"HOME", u"Oslo,\r\n", TRUE, FALSE, "LABEL;HOME;ENCODING=QUOTED-PRINTABLE:Oslo,=0D=0A=\r\n\r\n"},
        {u"ATTENDEE", u"CN=\"Per\";RSVP=TRUE", u"MAILTO:per@example.no", FALSE, FALSE,
         "ATTENDEE;CN=\"Per\";RSVP=TRUE:MAILTO:per@example.no\r\n"},
        // UTF-8 values, empty values.
        {u"LOCATION", nullptr, u"Troms\u00f8 \u5317\u4eac \U0001F600", FALSE, TRUE,
         "LOCATION:Troms\xc3\xb8 \xe5\x8c\x97\xe4\xba\xac \xf0\x9f\x98\x80\r\n"},
        {u"DESCRIPTION", nullptr, u"\u00e6\r\n\u00f8", TRUE, TRUE,
         "DESCRIPTION;ENCODING=QUOTED-PRINTABLE:\xc3\xa6=0D=0A=\r\n\xc3\xb8\r\n"},
        {u"CATEGORIES", nullptr, u"", FALSE, TRUE, "CATEGORIES:\r\n"},
        {u"URL", nullptr, u"", FALSE, FALSE, "URL:\r\n"},
        // A null value writes nothing and succeeds.
        {u"URL", nullptr, nullptr, TRUE, TRUE, ""},
    };
    for (const LineCase &c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(c.bytes, Write(c.name, c.params, c.value, c.quotedPrintable, c.utf8));
    }
    EXPECT_EQ("<failed>", Write(nullptr, nullptr, u"x", FALSE, FALSE));
    EXPECT_FALSE(poom.WriteStringBlock(nullptr, u"URL", nullptr, u"x", FALSE, FALSE));
}

struct TimeCase {
    const char *zone;
    SYSTEMTIME local;
    SYSTEMTIME utc;
};

TIME_ZONE_INFORMATION UsEastern()
{
    TIME_ZONE_INFORMATION zone{};
    zone.Bias = 300;
    zone.StandardDate = {0, 11, 0, 1, 2, 0, 0, 0};
    zone.DaylightDate = {0, 3, 0, 2, 2, 0, 0, 0};
    zone.DaylightBias = -60;
    return zone;
}

// Daylight time across the turn of the year.
TIME_ZONE_INFORMATION Sydney()
{
    TIME_ZONE_INFORMATION zone{};
    zone.Bias = -600;
    zone.StandardDate = {0, 4, 0, 1, 3, 0, 0, 0};
    zone.DaylightDate = {0, 10, 0, 1, 2, 0, 0, 0};
    zone.DaylightBias = -60;
    return zone;
}

// A negative offset with minutes.
TIME_ZONE_INFORMATION Newfoundland()
{
    TIME_ZONE_INFORMATION zone = UsEastern();
    zone.Bias = 210;
    return zone;
}

TIME_ZONE_INFORMATION ZoneNamed(const std::string &name)
{
    if (name == "europe")
        return CentralEurope();
    if (name == "us")
        return UsEastern();
    if (name == "sydney")
        return Sydney();
    return India();
}

TEST_F(PropertyLineTest, LocalTimeToUtcAroundTransitions)
{
    // 2026: Europe changes on 29 March (the fifth Sunday) and 25 October (the
    // last, fourth one); the US on 8 March and 1 November; Sydney leaves
    // daylight time on 5 April and enters it on 4 October.
    const TimeCase cases[] = {
        {"europe", Time(2026, 1, 15, 12), Time(2026, 1, 15, 11)},
        {"europe", Time(2026, 3, 22, 12), Time(2026, 3, 22, 11)},
        {"europe", Time(2026, 3, 29, 1, 59), Time(2026, 3, 29, 0, 59)},
        {"europe", Time(2026, 3, 29, 3, 30), Time(2026, 3, 29, 1, 30)},
        {"europe", Time(2026, 10, 5, 12), Time(2026, 10, 5, 10)},
        {"europe", Time(2026, 10, 25, 2, 30), Time(2026, 10, 25, 0, 30)},
        {"europe", Time(2026, 10, 25, 3, 30), Time(2026, 10, 25, 2, 30)},
        {"us", Time(2026, 3, 7, 12), Time(2026, 3, 7, 17)},
        {"us", Time(2026, 3, 8, 1, 30), Time(2026, 3, 8, 6, 30)},
        {"us", Time(2026, 3, 8, 3, 30), Time(2026, 3, 8, 7, 30)},
        {"us", Time(2026, 11, 1, 1, 30), Time(2026, 11, 1, 5, 30)},
        {"us", Time(2026, 11, 1, 2, 30), Time(2026, 11, 1, 7, 30)},
        {"sydney", Time(2026, 1, 15, 12), Time(2026, 1, 15, 1)},
        {"sydney", Time(2026, 4, 5, 2, 30), Time(2026, 4, 4, 15, 30)},
        {"sydney", Time(2026, 7, 1, 12), Time(2026, 7, 1, 2)},
        {"sydney", Time(2026, 10, 3, 12), Time(2026, 10, 3, 2)},
        {"sydney", Time(2026, 10, 4, 3, 30), Time(2026, 10, 3, 16, 30)},
        {"india", Time(2026, 7, 1, 12), Time(2026, 7, 1, 6, 30)},
    };
    for (const TimeCase &c : cases) {
        SetZone(ZoneNamed(c.zone));
        SYSTEMTIME utc{};
        poom.LocalTimeToUTC(c.local, utc);
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.local.wMonth) + "-" +
                     std::to_string(c.local.wDay) + " " + std::to_string(c.local.wHour) + ":" +
                     std::to_string(c.local.wMinute));
        EXPECT_EQ(c.utc.wYear, utc.wYear);
        EXPECT_EQ(c.utc.wMonth, utc.wMonth);
        EXPECT_EQ(c.utc.wDay, utc.wDay);
        EXPECT_EQ(c.utc.wHour, utc.wHour);
        EXPECT_EQ(c.utc.wMinute, utc.wMinute);
    }
}

TEST_F(PropertyLineTest, FormatsDatesAndTimes)
{
    SetZone(CentralEurope());
    CString text;
    EXPECT_U16EQ(u"20260701T100005Z",
                 static_cast<LPCWSTR>(poom.FormatTimeString(Time(2026, 7, 1, 12, 0, 5), text, TRUE, TRUE)));
    EXPECT_U16EQ(u"20260701T120005", static_cast<LPCWSTR>(poom.FormatTimeString(Time(2026, 7, 1, 12, 0, 5), text,
                                                                                    TRUE, FALSE)));
    EXPECT_U16EQ(u"20260701", static_cast<LPCWSTR>(poom.FormatTimeString(Time(2026, 7, 1, 12), text, FALSE, FALSE)));
    // The UTC date of a local time just after midnight is the day before.
    EXPECT_U16EQ(u"20260630", static_cast<LPCWSTR>(poom.FormatTimeString(Time(2026, 7, 1, 1), text, FALSE, TRUE)));
    // The year is padded with blanks.
    EXPECT_U16EQ(u" 9990102", static_cast<LPCWSTR>(poom.FormatTimeString(Time(999, 1, 2), text, FALSE, FALSE)));
    EXPECT_U16EQ(u"-PT15M", static_cast<LPCWSTR>(poom.FormatTriggerTime(15, text)));
}

TEST_F(PropertyLineTest, FormatsZoneOffsets)
{
    struct {
        TIME_ZONE_INFORMATION zone;
        LPCWSTR from;
        LPCWSTR to;
    } cases[] = {
        {CentralEurope(), u"+0200", u"+0100"},
        {UsEastern(), u"-0400", u"-0500"},
        {India(), u"+0530", u"+0530"},
        {Sydney(), u"+1100", u"+1000"},
        {Newfoundland(), u"-0230", u"-0330"},
    };
    for (const auto &c : cases) {
        CString from;
        CString to;
        poom.FormatUTCOffset(c.zone, from, to);
        EXPECT_U16EQ(c.from, static_cast<LPCWSTR>(from));
        EXPECT_U16EQ(c.to, static_cast<LPCWSTR>(to));
    }
}

TEST_F(PropertyLineTest, UniqueIdIsTheNextGuidWithItsThirdGroupInLowerCase)
{
    Test_SeedGuids(7);
    GUID guid;
    ASSERT_OK(CoCreateGuid(&guid));
    WCHAR braced[GUID_STRING_CHARS];
    ASSERT_GT(StringFromGUID2(guid, braced, GUID_STRING_CHARS), 0);
    std::u16string expected(braced + 1, 36);
    for (int i = 14; i < 18; i++)
        if (expected[i] >= u'A' && expected[i] <= u'F')
            expected[i] = char16_t(expected[i] - u'A' + u'a');
    ASSERT_NE(std::u16string(braced + 1, 36), expected) << "pick a seed whose third group has a letter";

    Test_SeedGuids(7);
    CString uid;
    poom.FormatUID(uid);
    EXPECT_EQ(expected, std::u16string(static_cast<LPCWSTR>(uid)));
    CString next;
    EXPECT_NE(std::u16string(static_cast<LPCWSTR>(uid)), std::u16string(static_cast<LPCWSTR>(poom.FormatUID(next))));
}

TEST_F(PropertyLineTest, TrimsTrailingSemicolons)
{
    const LPCWSTR cases[][2] = {{u"a;b;;;", u"a;b"}, {u";;;", u""}, {u"a", u"a"}, {u";a", u";a"}, {u"", u""}};
    for (const auto &c : cases) {
        CString text(c[0]);
        Str_TrimTrailingSemicolons(text);
        EXPECT_U16EQ(c[1], static_cast<LPCWSTR>(text));
    }
}

}  // namespace
