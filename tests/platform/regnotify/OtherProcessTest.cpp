// Writes made by another process of the device reach this process's watches.
#include "NotifyTestSupport.h"

using namespace std::chrono_literals;

using OtherProcessWrite = NotifyTest;

// The changes come from a separate tool process. The watch with user data 1 wants a Level above 5,
// and the one with 2 takes any change of the key.
TEST_F(OtherProcessWrite, ToolSetFiresAWatchHereWithinASecond)
{
    ASSERT_EQ(ERROR_SUCCESS, WriteDword(u"Remote\\State", u"Level", 1));
    NOTIFICATIONCONDITION condition{REG_CT_GREATER, 0xFFFFFFFF, {}};
    condition.TargetValue.dw = 5;
    WatchHandle level, wholeKey;
    ASSERT_EQ(S_OK, RegistryNotifyCallback(HKEY_LOCAL_MACHINE, u"Remote\\State", u"Level", &NoticeLog::Callback, 1,
                                           &condition, level.Out()));
    ASSERT_EQ(S_OK, RegistryNotifyCallback(HKEY_LOCAL_MACHINE, u"Remote\\State", nullptr, &NoticeLog::Callback, 2,
                                           nullptr, wholeKey.Out()));

    // Under the condition: the whole-key watch hears of it, the other does not.
    ASSERT_EQ(0, RunTool(device.Root(), "tessaly reg set 'HKLM\\Remote\\State' Level dword 3"));
    ASSERT_TRUE(NoticeLog::Instance().WaitFor(2, 1000ms));
    // Take empties the log for this watch, so the next wait cannot be met by an old notice.
    EXPECT_EQ(std::vector<std::optional<Bytes>>{DwordBytes(3)}, NoticeLog::Instance().Take(2));

    ASSERT_EQ(0, RunTool(device.Root(), "tessaly reg set 'HKLM\\Remote\\State' Level dword 7"));
    ASSERT_TRUE(NoticeLog::Instance().WaitFor(1, 1000ms)) << "no notice within 1 s of the other process's write";

    // Had the 3 wrongly fired, the list would be 3, 7. The barrier inside NoticesOf also lets the
    // next line read the other watch without waiting.
    EXPECT_EQ(std::vector<std::optional<Bytes>>{DwordBytes(7)}, NoticesOf(1));
    EXPECT_EQ(std::vector<std::optional<Bytes>>{DwordBytes(7)}, NoticeLog::Instance().Take(2));

    // Remote is the parent of the watched key, and its removal counts as a deletion of Level for
    // the whole-key watch only.
    ASSERT_EQ(0, RunTool(device.Root(), "tessaly reg delete 'HKLM\\Remote'"));
    ASSERT_TRUE(NoticeLog::Instance().WaitFor(2, 1000ms));
    EXPECT_EQ(std::vector<std::optional<Bytes>>{std::nullopt}, NoticeLog::Instance().Take(2));
    EXPECT_EQ(std::vector<std::optional<Bytes>>{}, NoticesOf(1));
}
