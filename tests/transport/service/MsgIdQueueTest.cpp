// The message-id queue against a stand-in transport window that records the
// announcements: one entry per item, the newest entry's copy in each post,
// and no copy left behind.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "RecordingWindow.h"
#include "store/StoreSession.h"
#include "support/TestDevice.h"
#include "transport/service/MsgIdQueue.h"

namespace {

// An entry id of the store's shape: eight bytes naming the item, then four
// that the queue does not look at.
struct EntryIdBytes {
    explicit EntryIdBytes(BYTE item, BYTE tail = 0) : bytes{0x10, 0x20, 0x30, item, 0, 0, 0, item, tail, tail, tail, tail}
    {
        id.cb = ULONG(bytes.size());
        id.lpb = bytes.data();
    }
    std::vector<BYTE> bytes;
    SBinary id{};
};

// One announcement as the window got it: the message, the entry it names
// (none when wParam was null) and lParam. The posted copy is freed here.
struct Announcement {
    UINT msg;
    std::optional<std::vector<BYTE>> entry;
    LPARAM added;
};

class MsgIdQueueTest : public DeviceTest {
protected:
    void TearDown() override
    {
        MsgIdQueue_Destroy();
        Announcements();
    }

    std::vector<Announcement> Announcements()
    {
        std::vector<Announcement> out;
        for (const RecordedMessage &m : window.Take()) {
            auto *record = reinterpret_cast<SBinary *>(m.wParam);
            Announcement a{m.msg, std::nullopt, m.lParam};
            if (record)
                a.entry = std::vector<BYTE>(record->lpb, record->lpb + record->cb);
            SBinary_Delete(record);
            out.push_back(a);
        }
        return out;
    }

    RecordingWindow window;
};

TEST_F(MsgIdQueueTest, EveryCallAnswersZeroBeforeTheQueueExists)
{
    EntryIdBytes a(1);
    EXPECT_EQ(MsgIdQueue_Add(&a.id, MSGID_LIST_MESSAGES, TRUE), FALSE);
    EXPECT_EQ(MsgIdQueue_Remove(&a.id, MSGID_LIST_MESSAGES), FALSE);
    EXPECT_EQ(MsgIdQueue_Clear(MSGID_LIST_MESSAGES), FALSE);
    EXPECT_EQ(MsgIdQueue_GetCount(MSGID_LIST_MESSAGES), 0);
    EXPECT_EQ(MsgIdQueue_Destroy(), FALSE);
    EXPECT_TRUE(Announcements().empty());

    ASSERT_TRUE(MsgIdQueue_Create());
    EXPECT_TRUE(MsgIdQueue_Create());
    EXPECT_TRUE(MsgIdQueue_Destroy());
    EXPECT_EQ(MsgIdQueue_GetCount(MSGID_LIST_MESSAGES), 0);
}

TEST_F(MsgIdQueueTest, AnAdditionPostsACopyOfTheNewestEntryOfItsList)
{
    ASSERT_TRUE(MsgIdQueue_Create());
    const struct {
        int list;
        UINT msg;
    } lists[] = {{MSGID_LIST_MESSAGES, WM_MMS_NEW_MESSAGE},
                 {MSGID_LIST_NOTIFICATIONS, WM_MMS_NEW_NOTIFICATION},
                 {MSGID_LIST_REPORTS, WM_MMS_NEW_REPORT},
                 {MSGID_LIST_VOICEMAIL, WM_MMS_NEW_VOICEMAIL}};
    EntryIdBytes first(1), second(2);
    for (const auto &l : lists) {
        ASSERT_TRUE(MsgIdQueue_Add(&first.id, l.list, TRUE));
        ASSERT_TRUE(MsgIdQueue_Add(&second.id, l.list, TRUE));
        EXPECT_EQ(MsgIdQueue_GetCount(l.list), 2);
        std::vector<Announcement> got = Announcements();
        ASSERT_EQ(got.size(), 2u) << l.list;
        EXPECT_EQ(got[0].msg, l.msg);
        EXPECT_EQ(got[0].entry, first.bytes);
        EXPECT_EQ(got[0].added, 1);
        EXPECT_EQ(got[1].entry, second.bytes);

        // Without notice the entry goes in silently.
        EntryIdBytes third(3);
        EXPECT_TRUE(MsgIdQueue_Add(&third.id, l.list, FALSE));
        EXPECT_TRUE(Announcements().empty());
        EXPECT_EQ(MsgIdQueue_GetCount(l.list), 3);
    }
}

TEST_F(MsgIdQueueTest, AnEqualEntryIsKeptOnceAndPostedOnce)
{
    ASSERT_TRUE(MsgIdQueue_Create());
    EntryIdBytes a(7), again(7), otherTail(7, 0xEE), otherItem(8);
    EXPECT_TRUE(MsgIdQueue_Add(&a.id, MSGID_LIST_NOTIFICATIONS, TRUE));
    EXPECT_TRUE(MsgIdQueue_Add(&again.id, MSGID_LIST_NOTIFICATIONS, TRUE));
    // The last four bytes do not tell entries apart.
    EXPECT_TRUE(MsgIdQueue_Add(&otherTail.id, MSGID_LIST_NOTIFICATIONS, TRUE));
    EXPECT_EQ(MsgIdQueue_GetCount(MSGID_LIST_NOTIFICATIONS), 1);
    EXPECT_EQ(Announcements().size(), 1u);

    EXPECT_TRUE(MsgIdQueue_Add(&otherItem.id, MSGID_LIST_NOTIFICATIONS, TRUE));
    EXPECT_EQ(MsgIdQueue_GetCount(MSGID_LIST_NOTIFICATIONS), 2);
    // The same entry in another list is another entry.
    EXPECT_TRUE(MsgIdQueue_Add(&a.id, MSGID_LIST_REPORTS, TRUE));
    EXPECT_EQ(MsgIdQueue_GetCount(MSGID_LIST_REPORTS), 1);

    // Removing by an id that differs only in its tail removes the entry.
    EXPECT_TRUE(MsgIdQueue_Remove(&otherTail.id, MSGID_LIST_NOTIFICATIONS));
    EXPECT_EQ(MsgIdQueue_GetCount(MSGID_LIST_NOTIFICATIONS), 1);
}

TEST_F(MsgIdQueueTest, RemovalsAndClearingPostTheNewEnd)
{
    ASSERT_TRUE(MsgIdQueue_Create());
    EntryIdBytes a(1), b(2), absent(9);
    ASSERT_TRUE(MsgIdQueue_Add(&a.id, MSGID_LIST_MESSAGES, TRUE));
    ASSERT_TRUE(MsgIdQueue_Add(&b.id, MSGID_LIST_MESSAGES, TRUE));
    Announcements();

    // An entry that is not there: 1, and nothing posted.
    EXPECT_TRUE(MsgIdQueue_Remove(&absent.id, MSGID_LIST_MESSAGES));
    EXPECT_TRUE(Announcements().empty());

    EXPECT_TRUE(MsgIdQueue_Remove(&b.id, MSGID_LIST_MESSAGES));
    std::vector<Announcement> got = Announcements();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].msg, UINT(WM_MMS_NEW_MESSAGE));
    EXPECT_EQ(got[0].entry, a.bytes);
    EXPECT_EQ(got[0].added, 0);

    // The last one: the window hears the list is empty.
    EXPECT_TRUE(MsgIdQueue_Remove(&a.id, MSGID_LIST_MESSAGES));
    got = Announcements();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].entry.has_value());
    EXPECT_EQ(got[0].added, 0);

    ASSERT_TRUE(MsgIdQueue_Add(&a.id, MSGID_LIST_VOICEMAIL, FALSE));
    ASSERT_TRUE(MsgIdQueue_Add(&b.id, MSGID_LIST_VOICEMAIL, FALSE));
    EXPECT_TRUE(MsgIdQueue_Clear(MSGID_LIST_VOICEMAIL));
    EXPECT_EQ(MsgIdQueue_GetCount(MSGID_LIST_VOICEMAIL), 0);
    got = Announcements();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].msg, UINT(WM_MMS_NEW_VOICEMAIL));
    EXPECT_FALSE(got[0].entry.has_value());
    EXPECT_EQ(got[0].added, 0);
}

TEST_F(MsgIdQueueTest, RefusedArgumentsAndAMissingWindow)
{
    ASSERT_TRUE(MsgIdQueue_Create());
    EntryIdBytes a(1);
    SBinary empty{};
    EXPECT_FALSE(MsgIdQueue_Add(nullptr, MSGID_LIST_MESSAGES, TRUE));
    EXPECT_FALSE(MsgIdQueue_Add(&empty, MSGID_LIST_MESSAGES, TRUE));
    for (int list : {-1, 4}) {
        EXPECT_FALSE(MsgIdQueue_Add(&a.id, list, TRUE)) << list;
        EXPECT_FALSE(MsgIdQueue_Remove(&a.id, list)) << list;
        EXPECT_FALSE(MsgIdQueue_Clear(list)) << list;
        EXPECT_EQ(MsgIdQueue_GetCount(list), 0) << list;
    }
    EXPECT_TRUE(Announcements().empty());

    // No transport window: the addition is not announced, so it answers 0,
    // but the entry stays.
    DestroyWindow(window.Handle());
    EXPECT_FALSE(MsgIdQueue_Add(&a.id, MSGID_LIST_REPORTS, TRUE));
    EXPECT_EQ(MsgIdQueue_GetCount(MSGID_LIST_REPORTS), 1);
    EXPECT_TRUE(MsgIdQueue_Add(&a.id, MSGID_LIST_REPORTS, TRUE));
    EXPECT_TRUE(MsgIdQueue_Remove(&a.id, MSGID_LIST_REPORTS));
    EXPECT_EQ(MsgIdQueue_GetCount(MSGID_LIST_REPORTS), 0);
}

TEST_F(MsgIdQueueTest, TwoThreadsUseTheQueueAtOnce)
{
    ASSERT_TRUE(MsgIdQueue_Create());
    constexpr int kItems = 60;
    auto work = [](int list) {
        for (int round = 0; round < 3; ++round)
            for (int i = 0; i < kItems; ++i) {
                EntryIdBytes e{BYTE(i)};
                MsgIdQueue_Add(&e.id, list, TRUE);
                if (round < 2)
                    MsgIdQueue_Remove(&e.id, list);
            }
    };
    std::thread other(work, MSGID_LIST_NOTIFICATIONS);
    work(MSGID_LIST_NOTIFICATIONS);
    other.join();
    EXPECT_EQ(MsgIdQueue_GetCount(MSGID_LIST_NOTIFICATIONS), kItems);
    // Every post reached the window and every copy is freed with it.
    for (const Announcement &a : Announcements())
        EXPECT_EQ(a.msg, UINT(WM_MMS_NEW_NOTIFICATION));
}

}  // namespace
