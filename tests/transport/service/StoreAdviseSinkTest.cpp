// The store advise sink, through a test frame: store changes made here reach
// the sink on the store's thread and are handled on the frame's thread, where
// they keep the unread counters and the message-id queue right and queue or
// stop the jobs of messages the user moves.
#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <thread>

#include "MainFrameFixture.h"
#include "support/CStringText.h"
#include "core/files/RegUtils.h"
#include "platform/comms.h"
#include "resources/tessaly_res.h"
#include "transport/service/TransportBoxes.h"

namespace main_frame {
namespace {

constexpr DWORD kStateDone = 0x10000;
constexpr DWORD kStateWaiting = 0x20000;

class StoreAdviseSinkTest : public MainFrameTest {
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        Config_SetDword(SETTING_DWORD_MMS_UNREAD_COUNT, 0, TRUE);
    }

    // A frame whose queue holds its jobs, with the store's earlier changes
    // handled and the unread counts taken.
    void StartHeldFrame()
    {
        ASSERT_TRUE(StartFrame());
        frame->Hold(TRUE);
        SettleStore();
        frame->Sink()->RecountUnread();
    }

    static DWORD Unread() { return Setting(SETTING_DWORD_MMS_UNREAD_COUNT); }
};

TEST_F(StoreAdviseSinkTest, ConstructionWritesTheFolderKeys)
{
    CStoreHelper helper(session.store);
    for (ULONG tag : {PR_MMS_NEWBOX_ENTRYID, PR_MMS_REPORTBOX_ENTRYID, PR_MMS_VOICEMAIL_ENTRYID}) {
        IMAPIFolder *folder = nullptr;
        ASSERT_TRUE(helper.CreateFolderForProp(&folder, tag, tag == PR_MMS_NEWBOX_ENTRYID ? u"New" : u"Other"));
        folder->Release();
    }
    ASSERT_TRUE(StartFrame(FALSE));
    const std::pair<ULONG, int> folders[] = {
        {PR_STORE_INBOX_ENTRYID, SETTING_DWORD_ENTRYID_INBOX},
        {PR_IPM_OUTBOX_ENTRYID, SETTING_DWORD_ENTRYID_OUTBOX},
        {PR_IPM_WASTEBASKET_ENTRYID, SETTING_DWORD_ENTRYID_DELETED},
        {PR_IPM_SENTMAIL_ENTRYID, SETTING_DWORD_ENTRYID_SENT},
        {PR_MMS_NEWBOX_ENTRYID, SETTING_DWORD_ENTRYID_NEWBOX},
        {PR_MMS_REPORTBOX_ENTRYID, SETTING_DWORD_ENTRYID_REPORTBOX},
        {PR_MMS_VOICEMAIL_ENTRYID, SETTING_DWORD_ENTRYID_VOICEMAIL},
    };
    for (const auto &[tag, setting] : folders) {
        SBinary id = {};
        ASSERT_TRUE(Store_GetEntryIdProp(tag, &id)) << std::hex << tag;
        const int key = Crc16_Ccitt(id.lpb, int(id.cb));
        SBinary_Free(&id);
        EXPECT_EQ(Setting(setting), DWORD(key)) << "setting " << setting;
    }
}

TEST_F(StoreAdviseSinkTest, MarkingAnUnreadInboxMessageReadCountsDownAndLeavesTheList)
{
    auto message = NewMessage(PR_STORE_INBOX_ENTRYID, 1, false);
    StartHeldFrame();
    ASSERT_EQ(Unread(), 1u);
    ASSERT_TRUE(MsgIdQueue_Add(&message->id, MSGID_LIST_MESSAGES, FALSE));

    message->Props()->SetFlags(0, FALSE, TRUE);
    SettleStore();

    EXPECT_EQ(Unread(), 0u);
    EXPECT_EQ(MsgIdQueue_GetCount(MSGID_LIST_MESSAGES), 0);
    // Marked unread again, it counts again.
    message->Props()->SetFlags(0, TRUE, FALSE);
    SettleStore();
    EXPECT_EQ(Unread(), 1u);
}

TEST_F(StoreAdviseSinkTest, CountingDownStopsAtZero)
{
    auto message = NewMessage(PR_STORE_INBOX_ENTRYID, 1, false);
    StartHeldFrame();
    ASSERT_EQ(Unread(), 1u);
    // Another component reset the counter meanwhile.
    Config_SetDword(SETTING_DWORD_MMS_UNREAD_COUNT, 0, TRUE);

    message->Props()->SetFlags(0, FALSE, TRUE);
    SettleStore();
    EXPECT_EQ(Unread(), 0u);

    // The read was handled: made unread again, the message counts once more.
    message->Props()->SetFlags(0, TRUE, FALSE);
    SettleStore();
    EXPECT_EQ(Unread(), 1u);
}

TEST_F(StoreAdviseSinkTest, DeletingAMessageRemovesItsPackageAndRecounts)
{
    auto kept = NewMessage(PR_STORE_INBOX_ENTRYID, 1, false);
    auto deleted = NewMessage(PR_STORE_INBOX_ENTRYID, 1, false);
    StartHeldFrame();
    const std::string package = "My Documents/UAContents/" + std::to_string(deleted->key) + ".dat";
    device.WriteFile(package, "package");
    Config_SetDword(SETTING_DWORD_MMS_UNREAD_COUNT, 7, TRUE);

    CStoreHelper helper(session.store);
    SBinary id = deleted->id;
    ENTRYLIST list = {1, &id};
    ASSERT_EQ(helper.DeleteMessages(PR_STORE_INBOX_ENTRYID, &list), S_OK);
    SettleStore();

    EXPECT_FALSE(std::ifstream(device.Host(package)).good());
    EXPECT_EQ(Unread(), 1u);
}

TEST_F(StoreAdviseSinkTest, AMessageMovedOutOfTheInboxAndBackCountsDownAndUp)
{
    StartHeldFrame();
    // Counted as they arrive.
    auto message = NewMessage(PR_STORE_INBOX_ENTRYID, 1, false);
    auto other = NewMessage(PR_STORE_INBOX_ENTRYID, 1, false);
    SettleStore();
    ASSERT_EQ(Unread(), 2u);

    Move(*message, PR_STORE_INBOX_ENTRYID, PR_STORE_DRAFTS_ENTRYID);
    SettleStore();
    EXPECT_EQ(Unread(), 1u);

    Move(*message, PR_STORE_DRAFTS_ENTRYID, PR_STORE_INBOX_ENTRYID);
    SettleStore();
    EXPECT_EQ(Unread(), 2u);
}

TEST_F(StoreAdviseSinkTest, OnlyTheMmsSideClassesCount)
{
    CString mms;
    Config_GetString(SETTING_STRING_MMS_CLASS_NAME, &mms, CONFIG_STRING_CHARS);
    const struct {
        CString messageClass;
        DWORD counted;
    } cases[] = {
        {u"IPM.Note", 1},
        {mms, 1},
        {mms + u".DR", 1},
        {u"IPM.SMStext", 0},
        {mms + u".XX", 0},
    };
    for (const auto &c : cases) {
        auto message = NewMessage(PR_STORE_INBOX_ENTRYID, 1, false, c.messageClass);
        ASSERT_TRUE(StartFrame(FALSE));
        SettleStore();
        frame->Sink()->RecountUnread();
        EXPECT_EQ(Unread(), c.counted) << ::testing::PrintToString(S(c.messageClass));
        DeleteFrame();
        CStoreHelper helper(session.store);
        SBinary id = message->id;
        ENTRYLIST list = {1, &id};
        helper.DeleteMessages(PR_STORE_INBOX_ENTRYID, &list);
        Test_WaitForStoreNotifications();
    }
}

TEST_F(StoreAdviseSinkTest, AMessageBuiltWithoutUiMovedIntoTheOutboxIsQueuedForSending)
{
    auto message = NewMessage(PR_STORE_DRAFTS_ENTRYID, 7, true);
    StartHeldFrame();

    Move(*message, PR_STORE_DRAFTS_ENTRYID, PR_IPM_OUTBOX_ENTRYID);
    SettleStore();

    EXPECT_EQ(message->Props()->GetState(), 1);
    ASSERT_EQ(Queue().size(), 1u);
    EXPECT_EQ(Queue()[0], std::make_pair(int(TRANSPORT_JOB_SEND), DWORD(message->key)));
    EXPECT_NE(message->Props()->GetFlags() & kStateWaiting, 0u);
    EXPECT_TRUE(frame->foreignThreads.empty());
}

TEST_F(StoreAdviseSinkTest, AQueuedSendMovedToDraftsLosesItsJob)
{
    auto message = NewMessage(PR_STORE_DRAFTS_ENTRYID, 1, true);
    StartHeldFrame();
    Move(*message, PR_STORE_DRAFTS_ENTRYID, PR_IPM_OUTBOX_ENTRYID);
    SettleStore();
    ASSERT_EQ(Queue().size(), 1u);

    Move(*message, PR_IPM_OUTBOX_ENTRYID, PR_STORE_DRAFTS_ENTRYID);
    SettleStore();

    EXPECT_TRUE(Queue().empty());
    // Its flags tell it is no longer waiting to be sent.
    EXPECT_EQ(message->Props()->GetFlags() & 0xFF0000, kStateDone);
    EXPECT_TRUE(frame->foreignThreads.empty());
}

TEST_F(StoreAdviseSinkTest, AMessageOfAnotherClassMovedBetweenFoldersKeepsItsFlags)
{
    auto text = NewMessage(PR_STORE_INBOX_ENTRYID, 1, true, u"IPM.SMStext");
    text->Props()->SetFlags(0x4000000, FALSE, FALSE);
    StartHeldFrame();
    const DWORD before = text->Props()->GetFlags();

    Move(*text, PR_STORE_INBOX_ENTRYID, PR_STORE_DRAFTS_ENTRYID);
    SettleStore();

    EXPECT_EQ(text->Props()->GetFlags(), before);
}

TEST_F(StoreAdviseSinkTest, AMessageDeletedUnreadSendsItsReadReportWhenAllowed)
{
    for (DWORD allowed : {1u, 0u}) {
        Config_SetDword(SETTING_DWORD_ALLOW_SEND_READ_REPORT, allowed, TRUE);
        auto message = NewMessage(PR_STORE_INBOX_ENTRYID, 1, false);
        message->Props()->SetReadReport(TRUE);
        message->Props()->SetFrom(u"+15550001");
        StartHeldFrame();

        Move(*message, PR_STORE_INBOX_ENTRYID, PR_IPM_WASTEBASKET_ENTRYID);
        SettleStore();

        EXPECT_FALSE(message->Props()->GetReadReport());
        EXPECT_EQ(message->Props()->GetReportStatus(), 0x81);
        std::vector<std::pair<int, DWORD>> expected;
        if (allowed)
            expected.emplace_back(TRANSPORT_JOB_READ_REPORT, DWORD(message->key));
        EXPECT_EQ(Queue(), expected) << "AllowSendReadReport " << allowed;
        DeleteFrame();
    }
}

TEST_F(StoreAdviseSinkTest, ANotificationAskedForIsRetrieved)
{
    auto notification = NewMessage(PR_STORE_INBOX_ENTRYID, 3, false);
    StartHeldFrame();

    notification->Props()->SetInitFlag(TRUE);
    SettleStore();

    EXPECT_FALSE(notification->Props()->GetInitFlag());
    EXPECT_EQ(Queue(), (std::vector<std::pair<int, DWORD>>{{TRANSPORT_JOB_RETRIEVE, DWORD(notification->key)}}));
}

TEST_F(StoreAdviseSinkTest, WithTheRadioOffAMessageMovedIntoTheOutboxIsQueuedAfterABox)
{
    Reg_WriteDword(PHONE_STATE_KEY, PHONE_STATUS_VALUE, PHONE_STATUS_RADIO_OFF, TRUE, HKEY_LOCAL_MACHINE);
    auto message = NewMessage(PR_STORE_DRAFTS_ENTRYID, 1, true);
    ASSERT_TRUE(StartFrame());
    ASSERT_TRUE(frame->RadioOff());
    SettleStore();
    Auto_AddResponder(Auto_PressButton(IDOK));

    Move(*message, PR_STORE_DRAFTS_ENTRYID, PR_IPM_OUTBOX_ENTRYID);
    SettleStore();

    const std::vector<AUTO_MODAL_EVENT> boxes = Auto_ReadModalJournal();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, std::u16string(Res_LoadUiString(IDS_RADIO_OFF_QUEUED)));
    EXPECT_EQ(boxes[0].caption, std::u16string(Res_LoadUiString(IDS_APP_NAME)));
    EXPECT_EQ(boxes[0].how, AUTO_HOW::Responder);
    EXPECT_NE(boxes[0].flags & MB_TOPMOST, 0u);
    EXPECT_EQ(Queue(), (std::vector<std::pair<int, DWORD>>{{TRANSPORT_JOB_SEND, DWORD(message->key)}}));
}

// Each box runs a message loop, which may start on the next notification
// while the first one waits for its answer: every message is handled once.
TEST_F(StoreAdviseSinkTest, NotificationsHandledInsideABoxAreHandledOnce)
{
    Reg_WriteDword(PHONE_STATE_KEY, PHONE_STATUS_VALUE, PHONE_STATUS_RADIO_OFF, TRUE, HKEY_LOCAL_MACHINE);
    auto first = NewMessage(PR_STORE_DRAFTS_ENTRYID, 1, true);
    auto second = NewMessage(PR_STORE_DRAFTS_ENTRYID, 1, true);
    ASSERT_TRUE(StartFrame());
    SettleStore();
    // Each box stays up for a few idle turns of its loop before it is answered.
    auto turns = std::make_shared<int>(0);
    Auto_AddResponder([turns](const AUTO_MODAL &) {
        return ++*turns % 5 ? AUTO_ANSWER{AUTO_REPLY::Wait, 0} : AUTO_ANSWER{AUTO_REPLY::Answered, IDOK};
    });

    Move(*first, PR_STORE_DRAFTS_ENTRYID, PR_IPM_OUTBOX_ENTRYID);
    Move(*second, PR_STORE_DRAFTS_ENTRYID, PR_IPM_OUTBOX_ENTRYID);
    SettleStore();

    EXPECT_EQ(Auto_ReadModalJournal().size(), 2u);
    // The order depends on whether the second was handled inside the first
    // box; each is queued once either way.
    std::vector<std::pair<int, DWORD>> queued = Queue();
    std::sort(queued.begin(), queued.end());
    std::vector<std::pair<int, DWORD>> expected = {{TRANSPORT_JOB_SEND, DWORD(first->key)},
                                                   {TRANSPORT_JOB_SEND, DWORD(second->key)}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(queued, expected);
}

TEST_F(StoreAdviseSinkTest, CustomFoldersCountWithTheirFile)
{
    device.WriteFile("My Documents/folders.xml",
                     "<folders><foldername>Mine</foldername><folder><foldername>Work</foldername>"
                     "<folderfilter>work</folderfilter></folder></folders>");
    Config_SetString(SETTING_STRING_CHARACTER_XML_PATH, u"\\My Documents\\folders.xml", TRUE);
    CStoreHelper helper(session.store);
    IMAPIFolder *folder = nullptr;
    ASSERT_TRUE(helper.GetFolder(PR_MMS_CUSTOMFOLDER_ENTRYID + 0x10000, &folder));
    folder->Release();
    auto inbox = NewMessage(PR_STORE_INBOX_ENTRYID, 1, false);
    auto custom = NewMessage(PR_MMS_CUSTOMFOLDER_ENTRYID + 0x10000, 1, false);
    StartHeldFrame();
    EXPECT_EQ(Unread(), 2u);

    custom->Props()->SetFlags(0, FALSE, TRUE);
    SettleStore();
    EXPECT_EQ(Unread(), 1u);
}

TEST_F(StoreAdviseSinkTest, TheVoiceMailCountFollowsItsFolder)
{
    Config_SetDword(SETTING_DWORD_IS_VOICEMAIL_TYPE_VALID, 1, TRUE);
    CStoreHelper helper(session.store);
    IMAPIFolder *folder = nullptr;
    ASSERT_TRUE(helper.CreateFolderForProp(&folder, PR_MMS_VOICEMAIL_ENTRYID, u"Voice"));
    folder->Release();
    auto voiceMail = NewMessage(PR_MMS_VOICEMAIL_ENTRYID, 8, false);
    StartHeldFrame();
    Config_SetDword(SETTING_DWORD_VM_UNREAD_COUNT, 0, TRUE);
    ASSERT_TRUE(MsgIdQueue_Add(&voiceMail->id, MSGID_LIST_VOICEMAIL, FALSE));

    voiceMail->Props()->SetFlags(0, TRUE, FALSE);
    SettleStore();
    EXPECT_EQ(Setting(SETTING_DWORD_VM_UNREAD_COUNT), 1u);
    EXPECT_EQ(MsgIdQueue_GetCount(MSGID_LIST_VOICEMAIL), 1);

    voiceMail->Props()->SetFlags(0, FALSE, TRUE);
    SettleStore();
    EXPECT_EQ(Setting(SETTING_DWORD_VM_UNREAD_COUNT), 0u);
    EXPECT_EQ(MsgIdQueue_GetCount(MSGID_LIST_VOICEMAIL), 0);
}

// Another process files messages into the Inbox while this one moves
// messages in and out of the Outbox: the changes of both reach the sink on
// the store's thread, and the queue and the counters change on the window's
// thread only.
TEST_F(StoreAdviseSinkTest, StoreChangesOfAnotherProcessMeetAQueueInUse)
{
    constexpr int kImports = 4;
    device.WriteFile("Msg/src/a.txt", "Hello there");
    ASSERT_EQ(RunTool(device.Root(), "tessaly package pack /Msg/src /Msg/1.dat"), 0);
    StartHeldFrame();
    ASSERT_EQ(Unread(), 0u);

    std::atomic<int> imported{0};
    std::thread helper([&] {
        for (int i = 0; i < kImports; ++i) {
            if (RunTool(device.Root(), "tessaly store import /Msg/1.dat --subject 'From elsewhere'") == 0)
                ++imported;
        }
    });
    std::vector<std::unique_ptr<StoredMessage>> moved;
    size_t mostQueued = 0;
    while (imported < kImports && moved.size() < 40) {
        moved.push_back(NewMessage(PR_STORE_DRAFTS_ENTRYID, 1, true));
        Move(*moved.back(), PR_STORE_DRAFTS_ENTRYID, PR_IPM_OUTBOX_ENTRYID);
        PumpUntil([&] { return !Queue().empty(); }, std::chrono::milliseconds(200));
        mostQueued = std::max(mostQueued, Queue().size());
        Move(*moved.back(), PR_IPM_OUTBOX_ENTRYID, PR_STORE_DRAFTS_ENTRYID);
        Pump();
    }
    helper.join();
    SettleStore();

    ASSERT_EQ(imported, kImports);
    EXPECT_GT(mostQueued, 0u);
    // Every message moved back lost its job.
    EXPECT_TRUE(Queue().empty());
    EXPECT_EQ(Unread(), DWORD(kImports));
    EXPECT_TRUE(frame->foreignThreads.empty());
}

}  // namespace
}  // namespace main_frame
