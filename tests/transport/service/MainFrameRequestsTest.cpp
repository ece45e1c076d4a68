// What the read form, the client API, the black-list editors and the frame
// itself ask of the transport window: each request as its sender posts it,
// and what it leaves in the store, the queue and the dialogs. Two requests
// run their job for real against the local MMS centre.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MainFrameRequestsFixture.h"
#include "Mmsc.h"
#include "MmsPdu.h"
#include "core/address/BlackList.h"
#include "core/files/RegUtils.h"
#include "core/framework/Global.h"
#include "core/framework/TransportMessages.h"
#include "outside/tarvik/Mm1TestUtil.h"
#include "platform/connmgr.h"
#include "support/MmscTestSupport.h"
#include "support/TempFolder.h"
#include "transport/service/NotifyBubbles.h"

namespace main_frame {
namespace {

// Zero works as a marker because the tables test the job with a plain condition: a row holding it
// expects an empty job list, any other value exactly one job of that type.
constexpr int kNoRequestJob = 0;

// One request that names its message by key in WPARAM and by folder tag in LPARAM. The entry
// itself is put in the Inbox for every row, so a postedFolder other than the Inbox means the
// request looks in the wrong place.
struct KeyedRequestCase {
    const char *name;
    UINT msg;
    // 3 makes a notification ready for download through NewNotification; another value goes to
    // NewMessage as it stands.
    int kind;
    DWORD allowReadReports;
    ULONG postedFolder;  // where the request says the message is
    int job;             // kNoRequestJob: none
    bool deleted;
    // What SendMessage returns. It does not prove that a job was queued: rejecting a received
    // message also gives 1 and queues nothing.
    LRESULT result;
};

TEST_F(MainFrameRequestsTest, KeyedRequestsActOnTheMessageOfTheNamedFolder)
{
    // The queue is held, so a queued job stays there to be compared. All rows share this frame and
    // the jobs of earlier rows remain, which is why the checks below pick jobs by the key of the
    // row's own entry.
    StartHeld();
    const std::vector<KeyedRequestCase> cases = {
        {"read report", WM_MMS_SEND_READ_REPORT, 1, 1, PR_STORE_INBOX_ENTRYID, TRANSPORT_JOB_READ_REPORT, false, 0},
        {"read report not allowed", WM_MMS_SEND_READ_REPORT, 1, 0, PR_STORE_INBOX_ENTRYID, kNoRequestJob, false, 0},
        {"expired response", WM_MMS_EXPIRE_NOTIFICATION, 3, 1, PR_STORE_INBOX_ENTRYID, TRANSPORT_JOB_EXPIRED, false, 0},
        {"reject", WM_MMS_REJECT_MESSAGE, 3, 1, PR_STORE_INBOX_ENTRYID, TRANSPORT_JOB_REJECT, false, 1},
        {"reject in another folder", WM_MMS_REJECT_MESSAGE, 3, 1, PR_STORE_DRAFTS_ENTRYID, kNoRequestJob, false, 0},
        {"reject of a received message", WM_MMS_REJECT_MESSAGE, 1, 1, PR_STORE_INBOX_ENTRYID, kNoRequestJob, false, 1},
        {"delete message", WM_MMS_DELETE_MESSAGE, 1, 1, PR_STORE_INBOX_ENTRYID, kNoRequestJob, true, 0},
        {"delete message in another folder", WM_MMS_DELETE_MESSAGE, 1, 1, PR_IPM_OUTBOX_ENTRYID, kNoRequestJob, false,
         0},
        {"delete notification", WM_MMS_DELETE_NOTIFICATION, 3, 1, PR_STORE_INBOX_ENTRYID, kNoRequestJob, true, 0},
    };
    for (const KeyedRequestCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Written for every row, since the value set by the row before would otherwise still
        // apply.
        Config_SetDword(SETTING_DWORD_ALLOW_SEND_READ_REPORT, c.allowReadReports, TRUE);
        auto entry =
            c.kind == 3 ? NewNotification(PR_STORE_INBOX_ENTRYID) : NewMessage(PR_STORE_INBOX_ENTRYID, c.kind, false);
        // The clock is driven, so the ticks that pass between here and the check come from the
        // waits inside the handler and can be compared exactly.
        const DWORD before = GetTickCount();

        // SendMessage returns only after the handler has run, so the store and the queue can be
        // read without pumping.
        EXPECT_EQ(frame->SendMessage(c.msg, WPARAM(entry->key), LPARAM(c.postedFolder)), c.result);

        const RequestJobs expected = c.job ? RequestJobs{{c.job, DWORD(entry->key)}} : RequestJobs{};
        EXPECT_EQ(JobsOfKey(entry->key), expected);
        EXPECT_EQ(Exists(*entry), !c.deleted);
        // A delete first lets the read form close its view of the message.
        const bool deletes = c.msg == WM_MMS_DELETE_MESSAGE || c.msg == WM_MMS_DELETE_NOTIFICATION;
        // The wait comes with the request, not with a successful delete: the row naming the wrong
        // folder deletes nothing and still takes 500 ticks.
        EXPECT_EQ(GetTickCount() - before, deletes ? 500u : 0u);
    }
}

// The reject question may wait while the user asks for the download.
TEST_F(MainFrameRequestsTest, ANotificationWhoseDownloadIsQueuedIsNotRejected)
{
    StartHeld();
    auto entry = NewNotification(PR_STORE_INBOX_ENTRYID);
    ASSERT_TRUE(frame->QueueRetrieveById(&entry->id));

    // The answer is 1, the same as for a reject that is queued, so only the job list shows that
    // the request was turned down.
    EXPECT_EQ(frame->SendMessage(WM_MMS_REJECT_MESSAGE, WPARAM(entry->key), LPARAM(PR_STORE_INBOX_ENTRYID)), 1);

    EXPECT_EQ(JobsOfKey(entry->key), (RequestJobs{{TRANSPORT_JOB_RETRIEVE, DWORD(entry->key)}}));
}

TEST_F(MainFrameRequestsTest, EntryIdsPostedWithARequestAreTheHandlers)
{
    StartHeld();
    struct Case {
        const char *name;
        UINT msg;
        // Its meaning depends on the message: the folder tag for WM_MMS_DELETE_ENTRY, the job type
        // for WM_MMS_QUEUE_JOB, and 0 for WM_MMS_DELETE_STORED.
        LPARAM lParam;
        int job;
        bool deleted;
    };
    const std::vector<Case> cases = {
        {"delete from its folder", WM_MMS_DELETE_ENTRY, LPARAM(PR_STORE_INBOX_ENTRYID), kNoRequestJob, true},
        {"delete from a folder it is not in", WM_MMS_DELETE_ENTRY, LPARAM(PR_STORE_DRAFTS_ENTRYID), kNoRequestJob,
         false},
        {"delete stored", WM_MMS_DELETE_STORED, 0, kNoRequestJob, true},
        {"deferred response", WM_MMS_QUEUE_JOB, TRANSPORT_JOB_NOTIFY_RESPONSE, TRANSPORT_JOB_NOTIFY_RESPONSE, false},
        {"expired response", WM_MMS_QUEUE_JOB, TRANSPORT_JOB_EXPIRED, TRANSPORT_JOB_EXPIRED, false},
        // A send would pass by the checks of its own road.
        {"not a notification job", WM_MMS_QUEUE_JOB, TRANSPORT_JOB_SEND, kNoRequestJob, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto entry = NewNotification(PR_STORE_INBOX_ENTRYID);
        // Posted as the frame posts it; the handler owns the copy (the leak
        // checker tells when one is dropped).
        ASSERT_TRUE(frame->PostMessage(c.msg, reinterpret_cast<WPARAM>(SBinary_New(&entry->id)), c.lParam));
        // PostMessage only puts the request in the message queue; the handler runs here, so the
        // checks must come after it.
        Pump();

        const RequestJobs expected = c.job ? RequestJobs{{c.job, DWORD(entry->key)}} : RequestJobs{};
        EXPECT_EQ(JobsOfKey(entry->key), expected);
        EXPECT_EQ(Exists(*entry), !c.deleted);
    }
}

TEST_F(MainFrameRequestsTest, TheBlackListIsReadAgainOnlyWhenTheUserHasOne)
{
    StartHeld();
    QVR_BlackList *list = QVR_Global::GetBlackList();
    ASSERT_NE(list, nullptr);
    // Listed in memory only: reading the file again forgets it.
    auto *entry = new BLACKLIST_ENTRY;
    entry->address = u"+15550666";
    ASSERT_TRUE(list->AddEntry(entry));

    // The switched-off case has to come first, because the second request drops the entry and
    // there would be nothing left to show that this one kept it.
    Config_SetDword(SETTING_DWORD_SUPPORT_BLACK_LIST, 0, TRUE);
    frame->SendMessage(WM_MMS_BLACKLIST_CHANGED, 0, 0);
    EXPECT_TRUE(list->Contains(u"+15550666"));

    Config_SetDword(SETTING_DWORD_SUPPORT_BLACK_LIST, 1, TRUE);
    frame->SendMessage(WM_MMS_BLACKLIST_CHANGED, 0, 0);
    EXPECT_FALSE(list->Contains(u"+15550666"));
}

TEST_F(MainFrameRequestsTest, TheClientSendsOneMessageOrRetrievesEverything)
{
    StartHeld();
    auto client = NewMessage(PR_IPM_SUBTREE_ENTRYID, 1, true);
    auto elsewhere = NewMessage(PR_IPM_OUTBOX_ENTRYID, 1, true);

    // WPARAM 1 asks for the one message whose key is in LPARAM, WPARAM 0 for all notifications.
    // The same key is sent twice to show that a message already queued gets no second job.
    frame->SendMessage(WM_MMS_SEND_RECEIVE, 1, LPARAM(client->key));
    frame->SendMessage(WM_MMS_SEND_RECEIVE, 1, LPARAM(client->key));
    // Only the client's own folder is looked in.
    frame->SendMessage(WM_MMS_SEND_RECEIVE, 1, LPARAM(elsewhere->key));
    // The whole queue is compared, not the jobs of one key, so this also shows that the Outbox
    // message was not taken.
    EXPECT_EQ(Queue(), (RequestJobs{{TRANSPORT_JOB_SEND, DWORD(client->key)}}));

    // Every notification of the Inbox, also one nobody asked to download.
    auto first = NewNotification(PR_STORE_INBOX_ENTRYID);
    auto second = NewNotification(PR_STORE_INBOX_ENTRYID);
    auto message = NewMessage(PR_STORE_INBOX_ENTRYID, 1, false);
    frame->SendMessage(WM_MMS_SEND_RECEIVE, 0, 0);
    for (const StoredMessage *notification : {first.get(), second.get()})
        EXPECT_EQ(JobsOfKey(notification->key), (RequestJobs{{TRANSPORT_JOB_RETRIEVE, DWORD(notification->key)}}));
    EXPECT_TRUE(JobsOfKey(message->key).empty());
    // One send from the first half and two retrieves make 3; the received message adds none.
    EXPECT_EQ(Queue().size(), 3u);
}

class MainFrameAskRejectTest : public MainFrameRequestsTest {
protected:
    // The notification bubble announcing the notification, as the intake
    // leaves it.
    void Announce(const StoredMessage &notification)
    {
        // Both halves are needed: the bubble is what the user sees, and the pending entry is what
        // ties it to a notification. The text "new" is the mark by which NotificationBubbleShown
        // finds this bubble.
        CNotifyBubbles *bubbles = frame->Bubbles();
        ASSERT_TRUE(bubbles->Show(NOTIFY_KIND_NOTIFICATION, nullptr, 0, u"new", 0, SHNF_DISPLAYON, FALSE));
        ASSERT_TRUE(bubbles->SetPendingEntry(NOTIFY_KIND_NOTIFICATION, &notification.id));
    }

    static bool NotificationBubbleShown()
    {
        const std::vector<AUTO_BUBBLE> shown = Auto_ListBubbles();
        return std::any_of(shown.begin(), shown.end(), [](const AUTO_BUBBLE &bubble) { return bubble.html == u"new"; });
    }
};

TEST_F(MainFrameAskRejectTest, TheUserIsAskedBeforeTheAnnouncedNotificationIsRejected)
{
    StartHeld();
    struct Case {
        const char *name;
        // True takes the bubble's own way in, WM_COMMAND with ID_BUBBLE_REJECT; false sends
        // WM_MMS_ASK_REJECT. Both must lead to the same question.
        bool command;
        bool retrieveQueued;
        int answer;
        UINT box;
        // The only job the key may have afterwards. When the download was already queued, that is
        // the untouched retrieve job.
        int job;
    };
    const std::vector<Case> cases = {
        {"yes", false, false, IDYES, IDS_ASK_REJECT, TRANSPORT_JOB_REJECT},
        {"no", false, false, IDNO, IDS_ASK_REJECT, kNoRequestJob},
        {"from the bubble's command", true, false, IDYES, IDS_ASK_REJECT, TRANSPORT_JOB_REJECT},
        {"already being downloaded", false, true, IDOK, IDS_CANNOT_REJECT, TRANSPORT_JOB_RETRIEVE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto notification = NewNotification(PR_STORE_INBOX_ENTRYID);
        if (c.retrieveQueued) {
            ASSERT_TRUE(frame->QueueRetrieveById(&notification->id));
        }
        Announce(*notification);
        // The button press has to be arranged before the request is sent, since the dialog opens
        // while SendMessage is still running. Clearing first keeps a responder of an earlier row
        // from answering in this one.
        Auto_ClearResponders();
        Auto_AddResponder(Auto_PressButton(c.answer));

        if (c.command)
            frame->SendMessage(WM_COMMAND, ID_BUBBLE_REJECT, 0);
        else
            frame->SendMessage(WM_MMS_ASK_REJECT, 0, 0);
        Pump();

        // Exactly one dialog may appear. Reading the texts also empties the journal, so the next
        // row sees only its own.
        EXPECT_EQ(TakeModalTexts(), std::vector<std::u16string>{UiText(c.box)});
        const RequestJobs expected = c.job ? RequestJobs{{c.job, DWORD(notification->key)}} : RequestJobs{};
        EXPECT_EQ(JobsOfKey(notification->key), expected);
        // The notification counts as read and its bubble goes away whatever the user answers, even
        // when the reject is refused.
        EXPECT_NE(notification->Props()->GetFlags() & MSGFLAG_READ, 0u);
        EXPECT_FALSE(NotificationBubbleShown());
        // An empty pending entry has a length of 0. The request after the loop relies on this to
        // find nothing announced.
        EXPECT_EQ(frame->Bubbles()->GetPendingEntry(NOTIFY_KIND_NOTIFICATION)->cb, 0u);
    }
    // Nothing announced: nothing to reject.
    frame->SendMessage(WM_MMS_ASK_REJECT, 0, 0);
    EXPECT_EQ(TakeModalTexts(), std::vector<std::u16string>{UiText(IDS_CANNOT_REJECT)});
}

// The frame with jobs that really run against the local MMS centre.
class MainFrameRequestsCentreTest : public MainFrameTest {
protected:
    static constexpr const char *kOwnPhone = "+15550001";

    void SetUp() override
    {
        MainFrameTest::SetUp();
        centre = std::make_unique<mmsc::Centre>(data.Path());
        centre->AddDevice(kOwnPhone, device.Root());
        ASSERT_TRUE(centre->Start(0));
        ASSERT_EQ(mm1_test::UseProfile(centre->DeviceUrl(kOwnPhone)), 1);
        // The connection manager answers at once.
        ASSERT_TRUE(Reg_WriteDword(CONNMGR_SCRIPT_KEY, CONNMGR_DELAY_VALUE, 0, FALSE, HKEY_LOCAL_MACHINE));
        ASSERT_TRUE(StartFrame(FALSE));
        Pump();
    }

    void TearDown() override
    {
        MainFrameTest::TearDown();
        // The centre is stopped last, so it still answers during the base tear-down. It exists
        // even after a failed set-up, because SetUp creates it before its own first assertion.
        centre->Stop();
    }

    // A notification whose download the centre holds back for a while.
    std::unique_ptr<StoredMessage> HeldBackNotification(const std::string &name)
    {
        // The fault is set for the kind of request, not for this location, so each call adds one
        // for whichever retrieve comes next.
        centre->AddFault(mmsc::RequestKind::Retrieve, 1, mmsc_test::StallFault(15000));
        auto notification = NewMessage(PR_STORE_INBOX_ENTRYID, 3, false);
        const std::string location = centre->Url() + "/" + name;
        notification->Props()->SetContentLocation(std::u16string(location.begin(), location.end()).c_str());
        notification->Props()->SetTransactionId(u"T-held");
        return notification;
    }

    // A job whose cancelResult is still 0 does not count as running yet. The value is 2 in an
    // undisturbed job and 1 in a cancelled one, so this stays true after a cancel and cannot tell
    // the two apart.
    bool Runs(const StoredMessage &stored) const
    {
        TRANSPORT_JOB *job = frame->RunningJob();
        return job && job->key == DWORD(stored.key) && job->cancelResult != 0;
    }

    // Declared before the centre so that it is destroyed after it: the folder must outlast the
    // centre that works in it.
    TempFolder data{"tessaly-requests"};
    std::unique_ptr<mmsc::Centre> centre;
};

TEST_F(MainFrameRequestsCentreTest, AReadReportRequestReachesTheCentre)
{
    Config_SetDword(SETTING_DWORD_ALLOW_SEND_READ_REPORT, 1, TRUE);
    auto read = NewMessage(PR_STORE_INBOX_ENTRYID, 1, true);
    read->Props()->SetFrom(u"+15550002");
    read->Props()->SetMessageId(u"M-read-1");
    // As the read form leaves the message before it asks.
    read->Props()->SetReadReport(FALSE);
    // 128 is 0x80, the read status expected in the report at the end.
    read->Props()->SetReportStatus(128);

    ASSERT_TRUE(frame->PostMessage(WM_MMS_SEND_READ_REPORT, WPARAM(read->key), LPARAM(PR_STORE_INBOX_ENTRYID)));

    // The job runs on its own after the request is handled, so the test waits for its completion
    // before reading the centre's journal.
    ASSERT_TRUE(PumpUntil([&] { return !frame->completions.empty(); }));
    EXPECT_EQ(frame->completions[0].msg, UINT(WM_MMS_READREPORT_DONE));
    EXPECT_EQ(frame->completions[0].result, WPARAM(0));
    std::optional<mms::Pdu> report;
    // The journal holds more than this request, so entries that are not requests or have no body
    // are passed over before decoding, and the report is known by its message type.
    for (const mmsc::JournalRecord &record : mmsc_test::JournalOf(*centre)) {
        if (record.kind != mmsc::JournalRecord::Kind::Request || record.body.empty())
            continue;
        mms::Pdu pdu = mmsc_test::Decode(record.body);
        if (pdu.messageType == mms::kReadRecInd)
            report = pdu;
    }
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->messageId, "M-read-1");
    EXPECT_EQ(report->readStatus, 0x80);
}

TEST_F(MainFrameRequestsCentreTest, FinishingAJobOfAKeyLeavesTheOtherKeysRunningJob)
{
    auto running = HeldBackNotification("running");
    ASSERT_TRUE(frame->QueueRetrieveById(&running->id));
    // The first job must really be running before the second is queued; only then does the second
    // stay in the queue, where the next check finds it alone.
    ASSERT_TRUE(PumpUntil([&] { return Runs(*running); }));
    auto queued = HeldBackNotification("queued");
    ASSERT_TRUE(frame->QueueRetrieveById(&queued->id));
    ASSERT_EQ(Queue(), (RequestJobs{{TRANSPORT_JOB_RETRIEVE, DWORD(queued->key)}}));

    frame->SendMessage(WM_MMS_FINISH_JOB, WPARAM(queued->key), 0);

    EXPECT_TRUE(Queue().empty());
    EXPECT_TRUE(Runs(*running));
    // Still 2, the value of a job nobody has cancelled.
    EXPECT_EQ(frame->RunningJob()->cancelResult, 2);

    // The running job is cancelled, as failed with the result given.
    frame->SendMessage(WM_MMS_FINISH_JOB, WPARAM(running->key), LPARAM(-3));
    // Unlike a queued job, a running one does not vanish at once. It is only marked here, and goes
    // on until its completion arrives.
    ASSERT_NE(frame->RunningJob(), nullptr);
    EXPECT_EQ(frame->RunningJob()->cancelResult, 1);
    EXPECT_EQ(frame->RunningJob()->keep, 0);
    EXPECT_EQ(frame->RunningJob()->requeue, 0);
    ASSERT_TRUE(PumpUntil([&] { return !frame->completions.empty(); }));
    EXPECT_EQ(frame->completions[0].msg, UINT(WM_MMS_RETRIEVE_DONE));
}

TEST_F(MainFrameRequestsCentreTest, TheQueueRunsWhenAsked)
{
    frame->Hold(TRUE);
    auto waiting = HeldBackNotification("waiting");
    ASSERT_TRUE(frame->QueueRetrieveById(&waiting->id));
    frame->Hold(FALSE);
    // Releasing the hold does not start anything by itself; the job is still waiting until the
    // kick below.
    ASSERT_EQ(Queue().size(), 1u);

    frame->SendMessage(WM_MMS_KICK_QUEUE, 0, 0);

    EXPECT_TRUE(PumpUntil([&] { return Runs(*waiting); }));
    // A job leaves the queue when it starts to run, so an empty queue together with Runs shows it
    // was moved, not copied.
    EXPECT_TRUE(Queue().empty());
}

}  // namespace
}  // namespace main_frame
