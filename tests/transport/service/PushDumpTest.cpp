// Debug copies of pushes: the series of each kind, the rotation through ten
// files by their last-write times, and the debug setting.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "core/settings/Settings.h"
#include "support/TestDevice.h"
#include "transport/service/PushDump.h"

namespace {

namespace fs = std::filesystem;

constexpr char kLogFolder[] = "My Documents/UAContents/MMS Log/";

class PushDumpTest : public DeviceTest {
protected:
    std::string LogFile(const std::string &name) const { return device.Host(kLogFolder + name); }
    bool Dump(int kind, const std::string &body)
    {
        return Transport_DumpPushPdu(kind, reinterpret_cast<const BYTE *>(body.data()), DWORD(body.size()));
    }
};

TEST_F(PushDumpTest, EachKindHasItsOwnSeries)
{
    const struct {
        int kind;
        const char *file;
    } cases[] = {{PUSH_KIND_NOTIFICATION, "wappush_notification_0.dat"},
                 {PUSH_KIND_DELIVERY_REPORT, "wappush_deliveryreport_0.dat"},
                 {PUSH_KIND_READ_REPORT, "wappush_readreport_0.dat"},
                 {PUSH_KIND_GENERAL, "wappush_generalSMS_0.dat"},
                 {7, "wappush_unknown_0.dat"}};
    for (const auto &c : cases) {
        const std::string body = std::string("body of ") + c.file;
        ASSERT_TRUE(Dump(c.kind, body)) << c.file;
        EXPECT_EQ(device.ReadFile(kLogFolder + std::string(c.file)), body);
    }
    ASSERT_TRUE(Dump(PUSH_KIND_GENERAL, "second"));
    EXPECT_EQ(device.ReadFile(kLogFolder + std::string("wappush_generalSMS_1.dat")), "second");
}

TEST_F(PushDumpTest, NothingIsWrittenWithTheDebugSettingOff)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_DEBUG, 0, TRUE));
    EXPECT_FALSE(Dump(PUSH_KIND_GENERAL, "quiet"));
    EXPECT_FALSE(fs::exists(LogFile("wappush_generalSMS_0.dat")));
}

TEST_F(PushDumpTest, TheEleventhCopyReplacesTheOldest)
{
    for (int n = 0; n < 10; ++n)
        ASSERT_TRUE(Dump(PUSH_KIND_NOTIFICATION, "copy " + std::to_string(n)));
    // Written in the order 3, 4, ... 9, 0, 1, 2: number 3 is the oldest.
    const auto base = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (int n = 0; n < 10; ++n)
        fs::last_write_time(LogFile("wappush_notification_" + std::to_string(n) + ".dat"),
                            base + std::chrono::minutes((n + 7) % 10));
    ASSERT_TRUE(Dump(PUSH_KIND_NOTIFICATION, "eleventh"));
    EXPECT_EQ(device.ReadFile(kLogFolder + std::string("wappush_notification_3.dat")), "eleventh");
    EXPECT_EQ(device.ReadFile(kLogFolder + std::string("wappush_notification_4.dat")), "copy 4");

    // A gap in the series is filled first, wherever it is.
    fs::remove(LogFile("wappush_notification_9.dat"));
    CString picked;
    ASSERT_TRUE(File_PickRotatingName(u"\\My Documents\\UAContents\\MMS Log\\", u"wappush_notification.dat", &picked));
    EXPECT_EQ(std::u16string(picked), u"\\My Documents\\UAContents\\MMS Log\\wappush_notification_9.dat");
}

TEST_F(PushDumpTest, RotatingNamesOfUnusualBaseNames)
{
    CString picked;
    ASSERT_TRUE(File_PickRotatingName(u"\\Log\\", u"noextension", &picked));
    EXPECT_EQ(std::u16string(picked), u"\\Log\\noextension_0");
    ASSERT_TRUE(File_PickRotatingName(u"\\Log\\", u"two.dots.txt", &picked));
    EXPECT_EQ(std::u16string(picked), u"\\Log\\two.dots_0.txt");
    EXPECT_FALSE(File_PickRotatingName(nullptr, u"a.dat", &picked));
    EXPECT_FALSE(File_PickRotatingName(u"\\Log\\", u"", &picked));
}

}  // namespace
