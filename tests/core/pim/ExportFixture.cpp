/*
 * Builds a repeatable device for the export tests, seeds items through the PIM application, and
 * judges what QVR_Poom writes. SetUp fixes the zone, clock and GUID seed before it logs the
 * application on, and TearDown undoes the logon before COM goes away. A test saves an item for its
 * oid, passes that to Export, then hands the bytes to ExpectGolden or lets Read run the Python
 * reader over the file left at kOut. Read therefore needs a successful Export first.
 */
#include "ExportFixture.h"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace exporttest {

namespace {

void Name(WCHAR (&out)[32], const std::u16string &text)
{
    std::fill(std::begin(out), std::end(out), u'\0');
    std::copy(text.begin(), text.end(), out);
}

// Binary mode keeps CR LF pairs as they are, which the byte comparison needs. A file that cannot
// be opened reads as empty, so ExpectGolden checks that it exists first.
std::string ReadHostFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

template <class T>
T *Create(IPOutlookApp2 *app, int kind, REFIID iid)
{
    ComRef<IDispatch> item;
    EXPECT_OK(app->CreateItem(kind, item.Out()));
    if (!item)
        return nullptr;
    ComRef<T> typed;
    EXPECT_OK(item->QueryInterface(iid, typed.OutVoid()));
    return typed.Detach();
}

template <class T>
LONG SaveItem(T *item)
{
    LONG oid = 0;
    EXPECT_OK(item->Save());
    EXPECT_OK(item->get_Oid(&oid));
    EXPECT_GT(oid, 0);
    return oid;
}

}  // namespace

TIME_ZONE_INFORMATION CentralEurope()
{
    TIME_ZONE_INFORMATION zone{};
    zone.Bias = -60;
    Name(zone.StandardName, u"Central Europe Standard Time");
    // A year of 0 makes this a yearly rule: month 10, weekday 0 (Sunday), occurrence 5 (the last
    // one in the month), at 03:00.
    zone.StandardDate = {0, 10, 0, 5, 3, 0, 0, 0};
    Name(zone.DaylightName, u"Central Europe Daylight Time");
    zone.DaylightDate = {0, 3, 0, 5, 2, 0, 0, 0};
    // Added to Bias while daylight time is in force: -60 + -60 = -120 minutes, which is +0200.
    zone.DaylightBias = -60;
    return zone;
}

TIME_ZONE_INFORMATION India()
{
    TIME_ZONE_INFORMATION zone{};
    // UTC is local time plus Bias, so +05:30 is -(5 * 60 + 30). The switch dates stay zero, and a
    // month of 0 means no daylight time.
    zone.Bias = -330;
    Name(zone.StandardName, u"India Standard Time");
    Name(zone.DaylightName, u"India Daylight Time");
    return zone;
}

void SetZone(const TIME_ZONE_INFORMATION &zone)
{
    ASSERT_TRUE(SetTimeZoneInformation(&zone));
}

SYSTEMTIME Time(int year, int month, int day, int hour, int minute, int second)
{
    return {WORD(year), WORD(month), 0, WORD(day), WORD(hour), WORD(minute), WORD(second), 0};
}

DATE Date(int year, int month, int day, int hour, int minute)
{
    SYSTEMTIME st = Time(year, month, day, hour, minute);
    DATE date = 0;
    EXPECT_TRUE(SystemTimeToVariantTime(&st, &date));
    return date;
}

std::string SourceFile(const std::string &name)
{
    return std::string(TESSALY_SOURCE_DIR) + "/tests/core/pim/" + name;
}

void ExportTest::SetUp()
{
    SetZone(CentralEurope());
    Test_DriveClock(Time(2026, 12, 14, 10, 30, 15));
    Test_SeedGuids(20261214);
    CreateDirectoryW(u"\\My Documents", nullptr);
    ASSERT_OK(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    ASSERT_OK(
        CoCreateInstance(CLSID_PimApplication, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2, m_app.OutVoid()));
    ASSERT_OK(m_app->Logon(nullptr));
}

void ExportTest::TearDown()
{
    if (m_app) {
        m_app->Logoff();
        // The reference must go before CoUninitialize; left to the member's destructor, it would
        // be released after COM had shut down.
        m_app.Reset();
    }
    CoUninitialize();
}

IAppointment *ExportTest::NewAppointment()
{
    return Create<IAppointment>(m_app.Get(), PIM_ITEM_APPOINTMENT, IID_IAppointment);
}

ITask *ExportTest::NewTask()
{
    return Create<ITask>(m_app.Get(), PIM_ITEM_TASK, IID_ITask);
}

IContact *ExportTest::NewContact()
{
    return Create<IContact>(m_app.Get(), PIM_ITEM_CONTACT, IID_IContact);
}

IItem *ExportTest::ItemOf(LONG oid)
{
    IItem *item = nullptr;
    EXPECT_OK(m_app->GetItemFromOidEx(oid, 0, &item));
    return item;
}

// Seeded, a template in the header, picks among these overloads by the item's type, as SaveItem is
// visible only in this file.
LONG ExportTest::Saved(IAppointment *item)
{
    return SaveItem(item);
}

LONG ExportTest::Saved(ITask *item)
{
    return SaveItem(item);
}

LONG ExportTest::Saved(IContact *item)
{
    return SaveItem(item);
}

bool ExportTest::OutExists() const
{
    return std::filesystem::exists(device.Host(kOutHost));
}

bool ExportTest::Export(poom_type type, LONG oid, std::string *bytes)
{
    QVR_Poom poom(type);
    EXPECT_EQ(1, poom.Initialize());
    bytes->clear();
    if (!poom.Export(oid, kOut)) {
        EXPECT_FALSE(OutExists()) << "a failed export left its file";
        return false;
    }
    *bytes = device.ReadFile(kOutHost);
    return true;
}

void ExportTest::ExpectGolden(const std::string &bytes, const std::string &golden)
{
    std::string path = SourceFile("golden/" + golden);
    ASSERT_TRUE(std::filesystem::exists(path)) << path << " is missing; the export wrote:\n" << bytes;
    EXPECT_EQ(ReadHostFile(path), bytes) << "differs from " << path;
}

std::string ExportTest::Read(const std::string &kind, const std::string &args)
{
    // args stays unquoted so that it can carry several arguments; stderr is merged so that the
    // reader's complaint appears in the failure text.
    std::string command = "/usr/bin/python3 '" + SourceFile("validate.py") + "' " + kind + " '" +
                          device.Host(kOutHost) + "' " + args + " 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return "";
    }
    std::string out;
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, got);
    int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader refused the file:\n" << out;
    return out;
}

}  // namespace exporttest
