// The frame's intake of pushed notifications and reports: filters, folders,
// duplicates, unreadable pushes, the responses and downloads each
// notification gets, and the reports matched with the sent message. The
// queue is held, so every job stays where the test can see it.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "MmsPdu.h"
#include "core/address/BlackList.h"
#include "core/framework/Global.h"
#include "core/framework/TransportMessages.h"
#include "core/settings/Settings.h"
#include "platform/automation.h"
#include "platform/testing.h"
#include "resources/tessaly_res.h"
#include "store/MmsMessage.h"
#include "store/StoreSession.h"
#include "transport/service/MainFrameFixture.h"
#include "transport/service/MsgIdQueue.h"
#include "transport/service/NotifyBubbles.h"
#include "transport/service/TransportBoxes.h"

namespace main_frame {
namespace {

using Jobs = std::vector<std::pair<int, DWORD>>;

// A property tag holds its id in the high 16 bits and its type in the low 16, so adding 0x10000
// steps to the next id and keeps the type. The two tags stand for the filtered folders of
// WriteFolderFile in file order: Work is the first, Team the second.
constexpr ULONG kFirstFilteredFolder = PR_MMS_CUSTOMFOLDER_ENTRYID + 0x10000;
constexpr ULONG kSecondFilteredFolder = PR_MMS_CUSTOMFOLDER_ENTRYID + 0x20000;

struct IncomingPush {
    std::string location;
    std::string transactionId = "T1";
    // std::nullopt leaves the sender out of the PDU altogether, which is how the anonymous case is
    // made.
    std::optional<std::string> from = "+15550001/TYPE=PLMN";
    std::string subject = "hello";
    uint8_t messageClass = 0x80;
    uint64_t size = 1000;
    // True makes the time relative, here one hour; the expired cases use false with an absolute
    // time in seconds.
    std::optional<mms::TimeValue> expiry = mms::TimeValue{true, 3600};
};

// Encodes the push into the bytes that the notification slot receives, so that the frame's own
// parser is exercised as well.
std::vector<uint8_t> IncomingNotificationBody(const IncomingPush &push)
{
    mms::Pdu pdu;
    pdu.messageType = mms::kNotificationInd;
    pdu.transactionId = push.transactionId;
    if (push.from)
        pdu.from = mms::FromValue{false, {*push.from, std::nullopt}};
    pdu.subject = mms::EncodedText{push.subject, std::nullopt};
    pdu.messageClass = mms::ClassValue{push.messageClass, ""};
    pdu.messageSize = push.size;
    pdu.expiry = push.expiry;
    pdu.contentLocation = push.location;
    return mms::EncodePdu(pdu);
}

// The address is the recipient whose report this is, and the type decides where it goes: a
// delivery report names that person in To, a read report in From, because the reader sends it.
std::vector<uint8_t> IncomingReportBody(uint8_t type, const std::string &messageId, const std::string &address,
                                        uint8_t status)
{
    mms::Pdu pdu;
    pdu.messageType = type;
    pdu.messageId = messageId;
    // A fixed date in November 2023, so the body does not depend on the clock.
    pdu.date = 1'700'000'000;
    if (type == mms::kDeliveryInd) {
        pdu.to.push_back({address, std::nullopt});
        pdu.status = status;
    } else {
        pdu.from = mms::FromValue{false, {address, std::nullopt}};
        // The recipient of a read report is the phone under test, so this number differs from the
        // addresses the tests look for.
        pdu.to.push_back({"+15559999/TYPE=PLMN", std::nullopt});
        pdu.readStatus = status;
    }
    return mms::EncodePdu(pdu);
}

BOOL IncomingHasLocation(CMMSMessage *candidate, void *location)
{
    CString text;
    candidate->GetProps()->GetContentLocation(&text);
    return std::u16string(text) == *static_cast<const std::u16string *>(location);
}

// Accepts the first entry it is offered, so a search with it fails only on an empty folder.
BOOL IncomingAnyEntry(CMMSMessage *, void *)
{
    return TRUE;
}

// Runs the frame's real intake on a driven clock with the queue held. A test hands in a PDU
// through Notify or Report, which also dispatch what the slot posted, and then looks at the store,
// the queued jobs, the id lists and the announcements.
class MainFrameIncomingTest : public MainFrameTest {
protected:
    void SetUp() override
    {
        // The base comes first: it logs on the store session that StartFrame and the folder helper
        // below use.
        MainFrameTest::SetUp();
        // Sleeps pass at once on the driven clock.
        SYSTEMTIME start = {2026, 3, 2, 10, 14, 25, 30, 0};
        // SYSTEMTIME has the day of the week before the day, so this is Tuesday 10 March 2026,
        // 14:25:30. The absolute expiry 1'600'000'000 of the later tests, in September 2020, is
        // therefore past.
        Test_DriveClock(start);
        // Together with the next line this is the pair {0, 1} of the deferred-response table: the
        // download is queued without a response ahead of it, which lets the filter cases expect
        // exactly one job.
        Config_SetDword(SETTING_DWORD_SEND_DELAYED_NOTIFY_RESP, 0, TRUE);
        Config_SetDword(SETTING_DWORD_SUPPRESS_DELAYED_NOTIFY_RESP, 1, TRUE);
        // With this on, a refused notification stays in the wastebasket with a reject job; the
        // test that turns it off expects the entry to be gone.
        Config_SetDword(SETTING_DWORD_SEND_REJECT_PDU, 1, TRUE);
        Config_SetString(SETTING_STRING_DOMAIN, u"http://mmsc.test/", TRUE);
        ASSERT_TRUE(StartFrame());
        // The MMS folders as the transport's start-up makes them.
        CStoreHelper helper(session.store);
        for (ULONG tag : {PR_MMS_NEWBOX_ENTRYID, PR_MMS_REPORTBOX_ENTRYID}) {
            IMAPIFolder *folder = nullptr;
            ASSERT_TRUE(helper.CreateFolderForProp(&folder, tag, tag == PR_MMS_NEWBOX_ENTRYID ? u"New" : u"Reports"));
            // The helper hands back a reference to the folder, which is not needed once the folder
            // exists.
            folder->Release();
        }
        // The frame exists only after StartFrame. Without this flag its slots would merely record
        // the call and answer TRUE, and nothing would reach the store.
        frame->realIntake = true;
        frame->Hold(TRUE);
        // Clears what the start-up left waiting. Pump is used and not PumpIncoming, so none of it
        // is noted as an announcement of the test.
        Pump();
    }

    void TearDown() override
    {
        // Posted messages are dispatched while the frame's window still exists, since the base
        // deletes the frame. The host clock comes back last, so the frame is torn down on the
        // driven clock it ran on.
        PumpIncoming();
        MainFrameTest::TearDown();
        Test_UseHostClock();
    }

    // Runs what waits in the queue, noting each new-entry announcement (list
    // and key of the entry) before the window shows its bubble.
    void PumpIncoming()
    {
        // The position in this table is recorded as the list number and compared with the
        // MSGID_LIST_ constants, so the messages must stand in the order of those constants.
        static const UINT lists[MSGID_LIST_COUNT] = {WM_MMS_NEW_MESSAGE, WM_MMS_NEW_NOTIFICATION, WM_MMS_NEW_REPORT,
                                                     WM_MMS_NEW_VOICEMAIL};
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // For example, WM_MMS_NEW_NOTIFICATION is found at index 1 and noted as list 1. A
            // message not in the table gives the end pointer and is simply dispatched.
            const UINT *list = std::find(std::begin(lists), std::end(lists), msg.message);
            if (list == std::end(lists)) {
                DispatchMessageW(&msg);
                continue;
            }
            // The key is read before the dispatch, which hands this pointer on to the window; it
            // is not touched afterwards. An announcement without an id is noted with key -1.
            auto *id = reinterpret_cast<SBinary *>(msg.wParam);
            announcements.emplace_back(int(list - std::begin(lists)), id ? CMsgProps(id->cb, id->lpb).GetKey() : -1);
            DispatchMessageW(&msg);
        }
    }

    // The push through the frame's notification slot, and what the posted
    // entry led to.
    BOOL Notify(const IncomingPush &push)
    {
        const std::vector<uint8_t> body = IncomingNotificationBody(push);
        // The slot's answer is taken before the posted work runs. It tells whether the push was
        // taken in; the questions and the choice between download and response can follow only
        // while PumpIncoming dispatches WM_MMS_NOTIFICATION_PARSED.
        const BOOL result = frame->OnNotificationPdu(body.data(), DWORD(body.size()));
        PumpIncoming();
        return result;
    }

    // Picks the slot by the type: kDeliveryInd goes to the delivery slot, any other type to the
    // read-report slot. The posted announcements have run by the time it returns.
    BOOL Report(uint8_t type, const std::string &messageId, const std::string &address, uint8_t status)
    {
        const std::vector<uint8_t> body = IncomingReportBody(type, messageId, address, status);
        const BOOL result = type == mms::kDeliveryInd ? frame->OnDeliveryReportPdu(body.data(), DWORD(body.size()))
                                                      : frame->OnReadReportPdu(body.data(), DWORD(body.size()));
        PumpIncoming();
        return result;
    }

    // Looks in this one folder and not below it as far as the tests rely on it; the caller owns
    // the message, and null means no entry has the location.
    std::unique_ptr<CMMSMessage> Find(ULONG folder, const std::u16string &location)
    {
        CStoreHelper helper(session.store);
        // The cast is there because the callback takes a plain void pointer; IncomingHasLocation
        // only reads the string.
        return std::unique_ptr<CMMSMessage>(
            helper.FindMessage(folder, IncomingHasLocation, const_cast<std::u16string *>(&location)));
    }

    // Used where a test expects a folder to be empty, or where any of its entries will do.
    std::unique_ptr<CMMSMessage> First(ULONG folder)
    {
        CStoreHelper helper(session.store);
        return std::unique_ptr<CMMSMessage>(helper.FindMessage(folder, IncomingAnyEntry, nullptr));
    }

    // Writes two filtered folders under Mine. Team also lists "work", so the subject "team work"
    // fits both folders and shows that the earlier one, Work, wins, while "team" alone reaches
    // Team.
    void WriteFolderFile()
    {
        device.WriteFile("My Documents/folders.xml",
                         "<folders><foldername>Mine</foldername>"
                         "<folder><foldername>Work</foldername><folderfilter>work</folderfilter></folder>"
                         "<folder><foldername>Team</foldername><folderfilter>team</folderfilter>"
                         "<folderfilter>work</folderfilter></folder></folders>");
        // The setting is what leads the frame to the file; it names the same file as above,
        // written as a device path.
        Config_SetString(SETTING_STRING_CHARACTER_XML_PATH, u"\\My Documents\\folders.xml", TRUE);
    }

    static void ListSender(LPCWSTR address)
    {
        auto *entry = new BLACKLIST_ENTRY;
        entry->address = address;
        // The list owns the entry once it has accepted it; a refused entry is still ours and is
        // deleted here.
        if (!QVR_Global::GetBlackList()->AddEntry(entry))
            delete entry;
    }

    // Pairs of list number and entry key in the order of arrival. Nothing clears it, so it grows
    // over the whole test.
    std::vector<std::pair<int, int>> announcements;

    // The WM_MMS_DELETE_ENTRY posts waiting in the queue, taken: the keys
    // of their entries and their folders.
    std::vector<std::pair<int, ULONG>> TakeDeletePosts()
    {
        std::vector<std::pair<int, ULONG>> posts;
        MSG msg;
        // Only this one message is taken out, and other posts stay in the queue. Because these
        // posts are not dispatched, the window never sees them and their ids have to be freed
        // here.
        while (PeekMessageW(&msg, frame->m_hWnd, WM_MMS_DELETE_ENTRY, WM_MMS_DELETE_ENTRY, PM_REMOVE)) {
            auto *id = reinterpret_cast<SBinary *>(msg.wParam);
            // Opens the entry by its id to read the key, so this must come before SBinary_Delete.
            CMsgProps props(id->cb, id->lpb);
            posts.emplace_back(props.GetKey(), ULONG(msg.lParam));
            SBinary_Delete(id);
        }
        return posts;
    }

    // The queued jobs of the entry, in queue order.
    Jobs JobsOf(CMMSMessage *entry) const
    {
        // Selecting by key lets a case ignore the jobs that earlier cases left in the held queue.
        // The order is kept, so a comparison also checks which job goes first.
        Jobs jobs;
        for (const auto &job : Queue())
            if (job.second == DWORD(entry->GetProps()->GetKey()))
                jobs.push_back(job);
        return jobs;
    }
};

// One push with the settings it arrives under and what should come of it. The stored flag is also
// the answer expected from the slot; when it is FALSE, the folder and job are 0 and are not looked
// at.
struct FilterCase {
    const char *name;
    std::vector<std::pair<int, DWORD>> settings;
    IncomingPush push;
    BOOL listed;
    BOOL stored;
    ULONG folder;
    int job;  // 0: none
};

// Sends each push through the same frame, so entries and jobs pile up. Each case therefore has its
// own location, which also keeps it from being dropped as a duplicate.
TEST_F(MainFrameIncomingTest, NotificationsAreFilteredFiledAndAnswered)
{
    WriteFolderFile();
    // The entry is the bare number, while the pushes carry it with "/TYPE=PLMN" and once inside a
    // display name, so the match has to see through both.
    ListSender(u"+15550666");
    // Two results are easy to miss: a black-listed sender whose subject matches a filter is still
    // rejected but filed in the custom folder, and a denied anonymous push leaves neither an entry
    // nor a reject job.
    const std::vector<FilterCase> cases = {
        {"plain", {}, {"http://c/1"}, FALSE, TRUE, PR_STORE_INBOX_ENTRYID, TRANSPORT_JOB_RETRIEVE},
        {"reject all", {{SETTING_DWORD_REJECT_ALL_MESSAGE, 1}}, {"http://c/2"}, FALSE, TRUE,
         PR_IPM_WASTEBASKET_ENTRYID, TRANSPORT_JOB_REJECT},
        {"advertisement denied", {{SETTING_DWORD_DENY_ADVERTISEMENT_MSG, 1}}, {"http://c/3", "T1", "+1/TYPE=PLMN",
         "ad", 0x81}, FALSE, TRUE, PR_IPM_WASTEBASKET_ENTRYID, TRANSPORT_JOB_REJECT},
        {"advertisement allowed", {}, {"http://c/4", "T1", "+1/TYPE=PLMN", "ad", 0x81}, FALSE, TRUE,
         PR_STORE_INBOX_ENTRYID, TRANSPORT_JOB_RETRIEVE},
        {"personal with adverts denied", {{SETTING_DWORD_DENY_ADVERTISEMENT_MSG, 1}}, {"http://c/5"}, FALSE, TRUE,
         PR_STORE_INBOX_ENTRYID, TRANSPORT_JOB_RETRIEVE},
        {"anonymous denied", {{SETTING_DWORD_DENY_ANONYMOUS_MSG, 1}}, {"http://c/6", "T1", std::nullopt}, FALSE,
         FALSE, 0, 0},
        {"black-listed", {}, {"http://c/7", "T1", "\"Spam\" <+15550666/TYPE=PLMN>"}, TRUE, TRUE,
         PR_IPM_WASTEBASKET_ENTRYID, TRANSPORT_JOB_REJECT},
        {"black-listed with a filtered subject", {}, {"http://c/8", "T1", "+15550666/TYPE=PLMN", "work plan"}, TRUE,
         TRUE, kFirstFilteredFolder, TRANSPORT_JOB_REJECT},
        {"first filter wins", {}, {"http://c/9", "T1", "+1/TYPE=PLMN", "team work"}, FALSE, TRUE, kFirstFilteredFolder,
         TRANSPORT_JOB_RETRIEVE},
        {"second folder's filter", {}, {"http://c/10", "T1", "+1/TYPE=PLMN", "team"}, FALSE, TRUE,
         kSecondFilteredFolder, TRANSPORT_JOB_RETRIEVE},
        {"hidden while downloaded", {{SETTING_DWORD_HIDE_NOTIFICATION, 1}}, {"http://c/11"}, FALSE, TRUE,
         PR_IPM_SUBTREE_ENTRYID, TRANSPORT_JOB_RETRIEVE},
        {"new box", {{SETTING_DWORD_CREATE_MESSAGE_FOLDER, 1}}, {"http://c/12"}, FALSE, TRUE, PR_MMS_NEWBOX_ENTRYID,
         TRANSPORT_JOB_RETRIEVE},
    };
    // Settings outlive a case, so these go back to 0 before each one. Otherwise "reject all" in
    // the second case would refuse the pushes after it.
    const int toggled[] = {SETTING_DWORD_REJECT_ALL_MESSAGE, SETTING_DWORD_DENY_ADVERTISEMENT_MSG,
                           SETTING_DWORD_DENY_ANONYMOUS_MSG, SETTING_DWORD_HIDE_NOTIFICATION,
                           SETTING_DWORD_CREATE_MESSAGE_FOLDER};
    for (const FilterCase &c : cases) {
        SCOPED_TRACE(c.name);
        for (int id : toggled)
            Config_SetDword(id, 0, TRUE);
        for (const auto &[id, value] : c.settings)
            Config_SetDword(id, value, TRUE);
        // On for every case, which is why the black-listed cases list no settings of their own.
        Config_SetDword(SETTING_DWORD_SUPPORT_BLACK_LIST, 1, TRUE);
        // Holds the jobs of the earlier cases; a push that is not stored must leave the count as
        // it was.
        const Jobs before = Queue();

        EXPECT_EQ(Notify(c.push), c.stored);

        // Widens byte by byte, which is enough for these ASCII addresses.
        const std::u16string location(c.push.location.begin(), c.push.location.end());
        if (!c.stored) {
            EXPECT_EQ(Find(PR_STORE_INBOX_ENTRYID, location), nullptr);
            EXPECT_EQ(Find(PR_IPM_WASTEBASKET_ENTRYID, location), nullptr);
            EXPECT_EQ(Queue().size(), before.size());
            continue;
        }
        std::unique_ptr<CMMSMessage> entry = Find(c.folder, location);
        ASSERT_NE(entry, nullptr);
        // State 3 is a notification not yet downloaded, the same kind the filing test below passes
        // for its notification cases.
        EXPECT_EQ(entry->GetProps()->GetState(), 3);
        // The whole list is compared, so a second job for the entry fails the case as much as a
        // wrong one.
        EXPECT_EQ(JobsOf(entry.get()), (Jobs{{c.job, DWORD(entry->GetProps()->GetKey())}}));
    }
    // Every automatic download woke the device first.
    const std::vector<TEST_POWER_REQUEST> wakes = Test_ReadPowerJournal();
    // The check stops here on an empty journal, because back() needs an element. The last case of
    // the table is a download, so its request is the one expected at the end.
    ASSERT_FALSE(wakes.empty());
    EXPECT_EQ(wakes.back().state, "");
    EXPECT_EQ(wakes.back().flags, DWORD(POWER_STATE_ON));
}

TEST_F(MainFrameIncomingTest, ARefusedNotificationWithoutRejectResponsesIsDeleted)
{
    Config_SetDword(SETTING_DWORD_SEND_REJECT_PDU, 0, TRUE);
    Config_SetDword(SETTING_DWORD_REJECT_ALL_MESSAGE, 1, TRUE);
    // The answer is still TRUE: the notification was accepted and then removed, unlike the denied
    // anonymous one, whose slot answers FALSE.
    EXPECT_TRUE(Notify({"http://c/refused"}));
    EXPECT_EQ(Find(PR_IPM_WASTEBASKET_ENTRYID, u"http://c/refused"), nullptr);
    EXPECT_TRUE(Queue().empty());
}

TEST_F(MainFrameIncomingTest, WhileRoamingOnlyAtHomeTheNotificationWaitsForTheUser)
{
    Config_SetDword(SETTING_DWORD_IS_TEST_ROAM, 1, TRUE);
    Config_SetDword(SETTING_DWORD_IS_ROAMING, 1, TRUE);
    Config_SetDword(SETTING_DWORD_DOWNLOAD_HOME_NETWORK_ONLY, 1, TRUE);
    // Hidden only while it is downloaded at once: roaming, it is shown.
    Config_SetDword(SETTING_DWORD_HIDE_NOTIFICATION, 1, TRUE);
    EXPECT_TRUE(Notify({"http://c/away"}));
    // With the same hide setting, the filter table expects PR_IPM_SUBTREE_ENTRYID for a push that
    // is downloaded at once; here the entry must be in the inbox.
    std::unique_ptr<CMMSMessage> entry = Find(PR_STORE_INBOX_ENTRYID, u"http://c/away");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(JobsOf(entry.get()).empty());
    // The notification is on the pending list instead of having a job, so the user can start the
    // download.
    EXPECT_EQ(MsgIdQueue_GetCount(MSGID_LIST_NOTIFICATIONS), 1);
}

TEST_F(MainFrameIncomingTest, APushFromTheDevicesSpoolIsStoredAndItsDownloadQueued)
{
    const std::vector<uint8_t> body = IncomingNotificationBody({"http://c/spool"});
    std::string name;
    // Hands the push to the device and not to the frame's slot, so the way from the spool to the
    // listener and the frame is covered too.
    ASSERT_EQ(Test_SubmitPush(nullptr, Test_WrapMmsPush(std::string(body.begin(), body.end()), 1), &name),
              DWORD(ERROR_SUCCESS));
    std::unique_ptr<CMMSMessage> entry;
    // The push arrives in its own time, and the entry can be in the store before its job is
    // queued. The condition waits for both and looks the entry up afresh in each round.
    ASSERT_TRUE(PumpUntil([&] {
        entry = Find(PR_STORE_INBOX_ENTRYID, u"http://c/spool");
        return entry && !JobsOf(entry.get()).empty();
    }));
    EXPECT_EQ(JobsOf(entry.get()), (Jobs{{TRANSPORT_JOB_RETRIEVE, DWORD(entry->GetProps()->GetKey())}}));
}

TEST_F(MainFrameIncomingTest, AMissingLocationIsTheDomainWithTheTransactionAndDuplicatesAreDropped)
{
    // A location of "0" counts as missing, just as the empty one further down does.
    IncomingPush push{"0", "T1"};
    EXPECT_TRUE(Notify(push));
    std::unique_ptr<CMMSMessage> entry = Find(PR_STORE_INBOX_ENTRYID, u"http://mmsc.test/T1");
    ASSERT_NE(entry, nullptr);
    CString transaction;
    entry->GetProps()->GetTransactionId(&transaction);
    EXPECT_EQ(std::u16string(transaction), u"T1");
    const Jobs before = Queue();

    push.location = "";
    EXPECT_FALSE(Notify(push));
    EXPECT_EQ(Queue(), before);

    // One location serving two messages, told apart by their transactions.
    Config_SetDword(SETTING_DWORD_APPEND_URI, 1, TRUE);
    EXPECT_TRUE(Notify({"http://c/shared", "A1"}));
    EXPECT_TRUE(Notify({"http://c/shared", "A2"}));
    EXPECT_FALSE(Notify({"http://c/shared", "A2"}));
    // A1 and the first A2 each add a download; the repeated A2 adds nothing.
    EXPECT_EQ(Queue().size(), before.size() + 2);
}

TEST_F(MainFrameIncomingTest, UnreadablePushesShowTheirBoxAndStoreNothing)
{
    struct Case {
        // The call through this pointer is virtual, so it lands in TestFrame's override and from
        // there in the frame's own slot.
        BOOL (CMainFrame::*slot)(const BYTE *, DWORD);
        UINT text;
    };
    const Case cases[] = {
        {&CMainFrame::OnNotificationPdu, IDS_NOTIFICATION_UNREADABLE},
        {&CMainFrame::OnDeliveryReportPdu, IDS_DELIVERY_REPORT_UNREADABLE},
        {&CMainFrame::OnReadReportPdu, IDS_READ_REPORT_UNREADABLE},
    };
    const BYTE junk[] = {0x8C, 0x99, 0x01};
    for (const Case &c : cases) {
        Auto_ClearModalJournal();
        // The box is modal, so the slot does not return until something answers it; the responder
        // has to be in place before the call.
        Auto_AddResponder(Auto_PressButton(IDOK));
        EXPECT_FALSE((frame->*c.slot)(junk, sizeof junk));
        PumpIncoming();
        const std::vector<AUTO_MODAL_EVENT> boxes = Auto_ReadModalJournal();
        ASSERT_EQ(boxes.size(), 1u);
        // Guards the comparison below: if the string could not be loaded, an empty box text would
        // otherwise match it.
        EXPECT_FALSE(Res_LoadUiString(c.text).IsEmpty());
        EXPECT_EQ(boxes[0].text, std::u16string(Res_LoadUiString(c.text)));
        EXPECT_EQ(boxes[0].caption, std::u16string(Res_LoadUiString(IDS_APP_NAME)));
    }
    EXPECT_EQ(First(PR_STORE_INBOX_ENTRYID), nullptr);

    // Read reports the user does not want make no entry at all.
    Config_SetDword(SETTING_DWORD_HIDE_DLG_CONTROL, 0x10, TRUE);
    // A report that is suppressed by the setting still counts as handled, so the answer is TRUE
    // although nothing is stored or listed.
    EXPECT_TRUE(Report(mms::kReadOrigInd, "M1", "+15550002/TYPE=PLMN", 0x80));
    EXPECT_EQ(First(PR_STORE_INBOX_ENTRYID), nullptr);
    EXPECT_EQ(MsgIdQueue_GetCount(MSGID_LIST_REPORTS), 0);
}

TEST_F(MainFrameIncomingTest, DeferredResponsesFollowTheDelayedAndSuppressSettings)
{
    struct Case {
        DWORD delayed;
        DWORD suppress;
        std::vector<int> jobs;
        int kept;
    };
    // The kept count runs on through the table, since the list is not emptied between cases. The
    // three delayed cases raise it to 1, 2 and 3; the other three download at once and leave it at
    // 3. Suppress 1 drops the response in both groups, 0 drops it only ahead of a download, and 2
    // always sends it.
    const Case cases[] = {
        {1, 0, {TRANSPORT_JOB_NOTIFY_RESPONSE}, 1},
        {1, 1, {}, 2},
        {1, 2, {TRANSPORT_JOB_NOTIFY_RESPONSE}, 3},
        {0, 0, {TRANSPORT_JOB_RETRIEVE}, 3},
        {0, 1, {TRANSPORT_JOB_RETRIEVE}, 3},
        // The response goes ahead of the download.
        {0, 2, {TRANSPORT_JOB_NOTIFY_RESPONSE, TRANSPORT_JOB_RETRIEVE}, 3},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "delayed " << c.delayed << " suppress " << c.suppress);
        Config_SetDword(SETTING_DWORD_SEND_DELAYED_NOTIFY_RESP, c.delayed, TRUE);
        Config_SetDword(SETTING_DWORD_SUPPRESS_DELAYED_NOTIFY_RESP, c.suppress, TRUE);
        // A new number for each case; a repeated location would be dropped as a duplicate.
        const std::string location = "http://c/r" + std::to_string(++n);
        ASSERT_TRUE(Notify({location}));
        const std::u16string wideLocation(location.begin(), location.end());
        std::unique_ptr<CMMSMessage> entry = Find(PR_STORE_INBOX_ENTRYID, wideLocation);
        ASSERT_NE(entry, nullptr);
        Jobs expected;
        for (int type : c.jobs)
            expected.emplace_back(type, DWORD(entry->GetProps()->GetKey()));
        EXPECT_EQ(JobsOf(entry.get()), expected);
        // Kept for the user: listed as a pending notification.
        EXPECT_EQ(MsgIdQueue_GetCount(MSGID_LIST_NOTIFICATIONS), c.kept);
    }
}

TEST_F(MainFrameIncomingTest, AKeptNotificationIsAnnouncedInTheNotificationBubbleWithItsEntryPending)
{
    // With suppress at 1 from SetUp this is the pair {1, 1}: no job at all, only the entry kept
    // for the user.
    Config_SetDword(SETTING_DWORD_SEND_DELAYED_NOTIFY_RESP, 1, TRUE);
    ASSERT_TRUE(Notify({"http://c/k1", "K1", "+15550001/TYPE=PLMN", "kept for later"}));
    std::unique_ptr<CMMSMessage> entry = Find(PR_STORE_INBOX_ENTRYID, u"http://c/k1");
    ASSERT_NE(entry, nullptr);
    const int key = entry->GetProps()->GetKey();
    EXPECT_EQ(announcements, (std::vector<std::pair<int, int>>{{MSGID_LIST_NOTIFICATIONS, key}}));

    const SBinary *pending = frame->Bubbles()->GetPendingEntry(NOTIFY_KIND_NOTIFICATION);
    // Stops the test before an empty id is opened as an entry in the next check.
    ASSERT_NE(pending->cb, 0u);
    EXPECT_EQ(CMsgProps(pending->cb, pending->lpb).GetKey(), key);
    const std::vector<AUTO_BUBBLE> shown = Auto_ListBubbles();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].html.find(u"kept for later"), std::u16string::npos);
}

TEST_F(MainFrameIncomingTest, ExpiredAndTooLargeNotificationsAskTheUser)
{
    // Absolute and before the driven clock of SetUp, so the notification has expired on arrival.
    const mms::TimeValue past{false, 1'600'000'000};
    struct Case {
        const char *name;
        IncomingPush push;
        DWORD sendExpired;
        int button;
        UINT prompt;
        std::vector<int> jobs;
        bool deletePosted;
    };
    // Deleting has two outcomes. With the expired response on, the entry stays for the queued job
    // and no delete is posted; with it off, there is no job and WM_MMS_DELETE_ENTRY is posted.
    // Keeping a message that is too large does neither.
    const std::vector<Case> cases = {
        {"expired, retrieved anyway", {"http://c/e1", "E1", "+1/TYPE=PLMN", "s", 0x80, 1000, past}, 0,
         IDC_CHOICE_RETRIEVE, IDS_CHOICE_EXPIRED, {TRANSPORT_JOB_RETRIEVE}, false},
        {"expired, deleted with the expired response", {"http://c/e2", "E2", "+1/TYPE=PLMN", "s", 0x80, 1000, past}, 1,
         IDC_CHOICE_DELETE, IDS_CHOICE_EXPIRED, {TRANSPORT_JOB_EXPIRED}, false},
        {"expired, deleted", {"http://c/e3", "E3", "+1/TYPE=PLMN", "s", 0x80, 1000, past}, 0, IDC_CHOICE_DELETE,
         IDS_CHOICE_EXPIRED, {}, true},
        {"too large, kept", {"http://c/e4", "E4", "+1/TYPE=PLMN", "s", 0x80, 500'000'000}, 0, IDC_CHOICE_KEEP,
         IDS_CHOICE_TOO_LARGE, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Config_SetDword(SETTING_DWORD_SEND_EXPIRED_PDU, c.sendExpired, TRUE);
        Auto_ClearModalJournal();
        // The responder of the previous case would otherwise still be there and could press its
        // own button first.
        Auto_ClearResponders();
        Auto_AddResponder(Auto_PressButton(c.button));
        const std::vector<uint8_t> body = IncomingNotificationBody(c.push);
        // Notify is not used here because it dispatches everything, including the delete post this
        // test wants to see.
        ASSERT_TRUE(frame->OnNotificationPdu(body.data(), DWORD(body.size())));
        MSG msg;
        // Only the parsed message runs, and with it the question. A delete post stays in the
        // queue, so the entry can still be found below.
        while (PeekMessageW(&msg, frame->m_hWnd, WM_MMS_NOTIFICATION_PARSED, WM_MMS_NOTIFICATION_PARSED, PM_REMOVE))
            DispatchMessageW(&msg);

        const std::vector<AUTO_MODAL_EVENT> questions = Auto_ReadModalJournal();
        ASSERT_EQ(questions.size(), 1u);
        // The prompt is searched for within the text, which may hold more than the prompt.
        EXPECT_NE(questions[0].text.find(std::u16string(Res_LoadUiString(c.prompt))), std::u16string::npos);
        std::unique_ptr<CMMSMessage> entry =
            Find(PR_STORE_INBOX_ENTRYID, std::u16string(c.push.location.begin(), c.push.location.end()));
        ASSERT_NE(entry, nullptr);
        const int key = entry->GetProps()->GetKey();
        Jobs expected;
        for (int type : c.jobs)
            expected.emplace_back(type, DWORD(key));
        EXPECT_EQ(JobsOf(entry.get()), expected);
        using Deletes = std::vector<std::pair<int, ULONG>>;
        const Deletes expectedDeletes = c.deletePosted ? Deletes{{key, PR_STORE_INBOX_ENTRYID}} : Deletes{};
        EXPECT_EQ(TakeDeletePosts(), expectedDeletes);
        // Runs what is left, such as the announcements, so the next case starts with an empty
        // queue.
        PumpIncoming();
    }
}

TEST_F(MainFrameIncomingTest, ASecondQuestionClosesTheOpenOneAsKeep)
{
    Config_SetDword(SETTING_DWORD_SEND_EXPIRED_PDU, 1, TRUE);
    const mms::TimeValue past{false, 1'600'000'000};
    const std::vector<uint8_t> second =
        IncomingNotificationBody({"http://c/q2", "Q2", "+1/TYPE=PLMN", "s", 0x80, 1000, past});
    // The distinct question windows in the order they were first seen; the responder may be asked
    // about the same window more than once.
    std::vector<HWND> shown;
    // The second notification arrives while the first question is open.
    Auto_AddResponder([&](const AUTO_MODAL &modal) {
        if (std::find(shown.begin(), shown.end(), modal.hwnd) == shown.end())
            shown.push_back(modal.hwnd);
        // While the first box is the only one, the second push is handed in and the box is left
        // waiting, so its message loop can run the posted work that opens the second box. If the
        // responder is asked again before that, the same push is a duplicate.
        if (shown.size() == 1) {
            frame->OnNotificationPdu(second.data(), DWORD(second.size()));
            return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
        }
        return AUTO_ANSWER{AUTO_REPLY::Answered, IDC_CHOICE_DELETE};
    });
    // Returns only when both questions are over, as the second runs inside the wait of the first.
    EXPECT_TRUE(Notify({"http://c/q1", "Q1", "+1/TYPE=PLMN", "s", 0x80, 1000, past}));

    EXPECT_EQ(shown.size(), 2u);
    std::unique_ptr<CMMSMessage> first = Find(PR_STORE_INBOX_ENTRYID, u"http://c/q1");
    std::unique_ptr<CMMSMessage> later = Find(PR_STORE_INBOX_ENTRYID, u"http://c/q2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(later, nullptr);
    // The first was kept; the second was answered.
    EXPECT_EQ(Queue(), (Jobs{{TRANSPORT_JOB_EXPIRED, DWORD(later->GetProps()->GetKey())}}));
    // Neither entry is to be deleted: the first was kept, and the second is answered by the
    // expired response.
    EXPECT_TRUE(TakeDeletePosts().empty());
}

TEST_F(MainFrameIncomingTest, TheOtherNetworkIsAskedAboutOnce)
{
    Config_SetDword(SETTING_DWORD_MULTI_NETWORK_FLAG, 1, TRUE);
    Auto_AddResponder(Auto_PressButton(IDNO));
    for (const char *location : {"http://c/n1", "http://c/n2"}) {
        // Stamped on GSM, decided on after the phone moved to CDMA.
        Config_SetDword(SETTING_DWORD_LAST_SCANNED_NETWORK_TYPE, 0, TRUE);
        const std::vector<uint8_t> body = IncomingNotificationBody({location});
        // The slot runs while the network type is 0 and the posted decision while it is 1. Calling
        // Notify would do both under one type, and no question would arise.
        ASSERT_TRUE(frame->OnNotificationPdu(body.data(), DWORD(body.size())));
        Config_SetDword(SETTING_DWORD_LAST_SCANNED_NETWORK_TYPE, 1, TRUE);
        PumpIncoming();
    }
    const std::vector<AUTO_MODAL_EVENT> questions = Auto_ReadModalJournal();
    // Two notifications but one question: the No given to the first also holds for the second, and
    // neither gets a job.
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_FALSE(Res_LoadUiString(IDS_OTHER_NETWORK_ON_CDMA).IsEmpty());
    EXPECT_EQ(questions[0].text, std::u16string(Res_LoadUiString(IDS_OTHER_NETWORK_ON_CDMA)));
    EXPECT_TRUE(Queue().empty());
}

TEST_F(MainFrameIncomingTest, ReportsTakeTheSentMessagesSubjectAndMarkItsRecipients)
{
    Config_SetDword(SETTING_DWORD_SUPPORT_SENT_STATUS, 1, TRUE);
    auto sent = NewMessage(PR_IPM_SENTMAIL_ENTRYID, 1, true);
    // The reports below carry the same id, which is how they find this message.
    sent->Props()->SetMessageId(u"M1");
    sent->Props()->SetSubject(u"Lunch");
    sent->Props()->SetRecipients(u"+15550001;+15550002;", u"", u"");

    const uint8_t retrieved = 129;
    ASSERT_TRUE(Report(mms::kDeliveryInd, "M1", "+15550002/TYPE=PLMN", retrieved));
    // 'N' marks a recipient with no report yet. The report names the second recipient, so only
    // that status may change, although "/TYPE=PLMN" is missing from the stored address.
    EXPECT_EQ(sent->Props()->GetRecipientStatus(u"+15550001"), u'N');
    EXPECT_EQ(sent->Props()->GetRecipientStatus(u"+15550002"), u'1');
    // The summary covers the message as a whole: 0x800000 with one of two recipients reported, and
    // 0xA00000, that is 0x200000 more, once both are.
    EXPECT_EQ(sent->Props()->GetFlags() & MSGFLAGS_REPORT_SUMMARY, 0x800000u);
    ASSERT_TRUE(Report(mms::kDeliveryInd, "M1", "+15550001/TYPE=PLMN", retrieved));
    EXPECT_EQ(sent->Props()->GetRecipientStatus(u"+15550001"), u'1');
    EXPECT_EQ(sent->Props()->GetFlags() & MSGFLAGS_REPORT_SUMMARY, 0xA00000u);

    // Both delivery reports have the same subject and sender name, so it does not matter which one
    // is found.
    std::unique_ptr<CMMSMessage> delivery = First(PR_STORE_INBOX_ENTRYID);
    ASSERT_NE(delivery, nullptr);
    CString subject;
    CString sender;
    delivery->GetProps()->GetSubject(&subject);
    delivery->GetProps()->GetSenderName(&sender);
    EXPECT_EQ(std::u16string(subject), u"Lunch");
    EXPECT_EQ(std::u16string(sender), std::u16string(Res_LoadUiString(IDS_BUBBLE_DELIVERY_REPORT_TITLE)));
    EXPECT_EQ(MsgIdQueue_GetCount(MSGID_LIST_REPORTS), 2);
    // Announced, for the report bubble.
    const std::pair<int, int> announced(MSGID_LIST_REPORTS, delivery->GetProps()->GetKey());
    // Searched for, not compared as a whole, because two reports were announced and either may be
    // the one found above.
    EXPECT_NE(std::find(announcements.begin(), announcements.end(), announced), announcements.end());

    // A read report names its reader as its recipient, in the report box.
    Config_SetDword(SETTING_DWORD_CREATE_MESSAGE_FOLDER, 2, TRUE);
    ASSERT_TRUE(Report(mms::kReadOrigInd, "M1", "+15550002/TYPE=PLMN", 128));
    std::unique_ptr<CMMSMessage> read = First(PR_MMS_REPORTBOX_ENTRYID);
    ASSERT_NE(read, nullptr);
    CString to;
    read->GetProps()->GetRecipients(&to, nullptr, nullptr);
    read->GetProps()->GetSubject(&subject);
    read->GetProps()->GetSenderName(&sender);
    EXPECT_NE(std::u16string(to).find(u"+15550002"), std::u16string::npos);
    EXPECT_EQ(std::u16string(subject), u"Lunch");
    EXPECT_EQ(std::u16string(sender), std::u16string(Res_LoadUiString(IDS_BUBBLE_READ_REPORT_TITLE)));
    // The two delivery reports are still listed, so the read report makes three.
    EXPECT_EQ(MsgIdQueue_GetCount(MSGID_LIST_REPORTS), 3);
    // Being read replaces the earlier delivery status '1' of this recipient.
    EXPECT_EQ(sent->Props()->GetRecipientStatus(u"+15550002"), u'7');
}

TEST_F(MainFrameIncomingTest, MessagesAreFiledWhereTheUserSeesThem)
{
    WriteFolderFile();
    Config_SetDword(SETTING_DWORD_IS_VOICEMAIL_TYPE_VALID, 1, TRUE);
    CStoreHelper helper(session.store);
    IMAPIFolder *voice = nullptr;
    // SetUp makes only the new box and the report box, so the voice mail folder is added here.
    ASSERT_TRUE(helper.CreateFolderForProp(&voice, PR_MMS_VOICEMAIL_ENTRYID, u"Voice"));
    voice->Release();
    struct Case {
        const char *name;
        int kind;
        const char16_t *subject;
        BOOL allowNotification;
        BOOL announce;
        DWORD createFolders;
        ULONG expected;
        int list;  // -1: none
    };
    // Kind 3 is a notification, 1 a message and 8 a voice mail. A notification is shown by
    // allowNotification and a message by announce; the other flag is set the opposite way in these
    // cases, so mixing them up files the entry in the wrong folder.
    const std::vector<Case> cases = {
        {"notification allowed", 3, u"s", TRUE, FALSE, 0, PR_STORE_INBOX_ENTRYID, -1},
        {"notification held back", 3, u"s", FALSE, TRUE, 0, PR_IPM_SUBTREE_ENTRYID, -1},
        {"message announced", 1, u"s", FALSE, TRUE, 0, PR_STORE_INBOX_ENTRYID, MSGID_LIST_MESSAGES},
        {"message not announced", 1, u"s", TRUE, FALSE, 0, PR_IPM_SUBTREE_ENTRYID, -1},
        {"message by its subject", 1, u"work", FALSE, TRUE, 0, kFirstFilteredFolder, MSGID_LIST_MESSAGES},
        {"message into the new box", 1, u"s", FALSE, TRUE, 1, PR_MMS_NEWBOX_ENTRYID, MSGID_LIST_MESSAGES},
        {"voice mail", 8, u"s", FALSE, TRUE, 1, PR_MMS_VOICEMAIL_ENTRYID, MSGID_LIST_VOICEMAIL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Config_SetDword(SETTING_DWORD_CREATE_MESSAGE_FOLDER, c.createFolders, TRUE);
        // Starts in the subtree folder, where an entry that is not to be shown is also expected to
        // end up.
        auto stored = NewMessage(PR_IPM_SUBTREE_ENTRYID, c.kind, false);
        stored->Props()->SetSubject(c.subject);
        // The id lists keep what earlier cases added, so the counts before the call are the base
        // for the comparison.
        int counts[MSGID_LIST_COUNT];
        for (int list = 0; list < MSGID_LIST_COUNT; ++list)
            counts[list] = MsgIdQueue_GetCount(list);

        EXPECT_TRUE(frame->FileIntoDisplayFolder(stored->message.get(), c.allowNotification, c.announce));

        ULONG folder = 0;
        EXPECT_TRUE(stored->message->GetParentFolderTag(&folder));
        EXPECT_EQ(folder, c.expected);
        // Only the expected list may grow, by one; with -1 no list matches and all counts must
        // stay as they were.
        for (int list = 0; list < MSGID_LIST_COUNT; ++list)
            EXPECT_EQ(MsgIdQueue_GetCount(list), counts[list] + (list == c.list ? 1 : 0)) << "list " << list;
    }
}

TEST_F(MainFrameIncomingTest, CustomFoldersCountTheirUnreadMessagesOnlyWithTheirFile)
{
    // Starts at -1 so that the 0 shows the call has written the count even though it answers
    // FALSE.
    int unread = -1;
    Config_SetString(SETTING_STRING_CHARACTER_XML_PATH, u"\\My Documents\\none.xml", TRUE);
    EXPECT_FALSE(frame->GetCustomFoldersUnread(&unread));
    EXPECT_EQ(unread, 0);

    WriteFolderFile();
    auto parent = NewMessage(PR_MMS_CUSTOMFOLDER_ENTRYID, 1, false);
    auto work = NewMessage(kFirstFilteredFolder, 1, false);
    auto seen = NewMessage(kFirstFilteredFolder, 1, true);
    auto team = NewMessage(kSecondFilteredFolder, 1, false);
    auto inbox = NewMessage(PR_STORE_INBOX_ENTRYID, 1, false);
    EXPECT_TRUE(frame->GetCustomFoldersUnread(&unread));
    // The parent folder, Work and Team give one unread message each; the read one in Work and the
    // one in the inbox do not count.
    EXPECT_EQ(unread, 3);
}

}  // namespace
}  // namespace main_frame
