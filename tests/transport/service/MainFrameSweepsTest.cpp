// The sweeps that queue whole folders: the start-up sweep, the Outbox on
// request, retrieve-all and the reprocessed queue, with the questions a
// sweep asks once and the answers that hold for the rest of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "MainFrameRequestsFixture.h"
#include "core/files/RegUtils.h"
#include "core/framework/TransportMessages.h"
#include "platform/comms.h"
#include "store/OperatorProfile.h"
#include "support/PackageWriter.h"

namespace main_frame {
namespace {

// Runs the folder sweeps of a test frame and reads their outcome from the job queue, the modal
// boxes shown and the stored properties. A test stores its entries and settings, sends the message
// that starts a sweep, then compares the jobs found under each message's key with the expected
// ones; the start-up sweep needs no message, so its entries must exist before StartHeld. Questions
// are modal, so Answer has to name the button before the sweep is sent, and TakeModalTexts gives
// the texts afterwards. Cases that share one frame delete their entries at the end of a pass, or
// the next sweep would meet them again.
constexpr DWORD kSweepStateBits = 0x00FF0000;
// The three states below are single bits inside kSweepStateBits. Masking the flags and comparing
// with one of them therefore also proves that the other two are clear.
constexpr DWORD kSweepFailed = 0x80000;
constexpr DWORD kSweepRunning = 0x40000;
constexpr DWORD kSweepRetryWait = 0x100000;
// A bit of the message status, not of the flags: 0x1000 lies outside kSweepStateBits and is set
// through SetMsgStatus.
constexpr DWORD kSweepRemoteDownload = 0x1000;

class MainFrameSweepsTest : public MainFrameRequestsTest {
protected:
    // A notification the user asked to download (the sweeps without the
    // retrieve-all override take only those).
    std::unique_ptr<StoredMessage> AskedFor(ULONG folder, DWORD size = 1000)
    {
        auto notification = NewNotification(folder, size);
        CMsgProps *props = notification->Props();
        // Or-ed in, so that the status bits the notification was made with are kept.
        props->SetMsgStatus(props->GetMsgStatus() | kSweepRemoteDownload);
        return notification;
    }

    // The kinds used here are 1, queued as a send; 6, queued as a forward; 7, which a sweep turns
    // into 1 and then sends; and 3, a notification, which the Outbox sweeps leave alone.
    std::unique_ptr<StoredMessage> Outgoing(int kind, DWORD flags = 0)
    {
        auto message = NewMessage(PR_IPM_OUTBOX_ENTRYID, kind, true);
        // Without flags the entry keeps those NewMessage gave it; SetFlags with 0 could clear
        // them.
        if (flags)
            message->Props()->SetFlags(flags, FALSE, FALSE);
        return message;
    }

    static void Roam()
    {
        // Roaming is set through the settings and not through the phone status in the registry.
        // The home-network rule belongs to it: a retrieve is questioned for roaming only where
        // that rule is on.
        Config_SetDword(SETTING_DWORD_IS_TEST_ROAM, 1, TRUE);
        Config_SetDword(SETTING_DWORD_IS_ROAMING, 1, TRUE);
        Config_SetDword(SETTING_DWORD_DOWNLOAD_HOME_NETWORK_ONLY, 1, TRUE);
    }

    void Answer(int button)
    {
        // Old responders go first, or the button of an earlier case could be pressed again. The
        // journal is emptied so that TakeModalTexts counts only the boxes shown from here on.
        Auto_ClearResponders();
        Auto_ClearModalJournal();
        Auto_AddResponder(Auto_PressButton(button));
    }

    bool Filed(const StoredMessage &stored) const
    {
        // Looks in the list the test frame keeps of filed messages, by store key. Nothing is
        // removed here, so a test with several cases clears the list before each sweep.
        return std::any_of(frame->filed.begin(), frame->filed.end(),
                           [&](const FiledMessage &filed) { return filed.key == stored.key; });
    }
};

TEST_F(MainFrameSweepsTest, TheStartUpSweepQueuesTheOutboxButLeavesWhatFailed)
{
    // Set before the start, so that neither the start-up sweep nor the first request takes the
    // forward.
    Config_SetDword(SETTING_DWORD_ENABLE_FORWARD_WITHOUT_DOWNLOAD, 0, TRUE);
    auto plain = Outgoing(1);
    auto failed = Outgoing(1, kSweepFailed);
    // A count other than zero tells the two sweeps apart: the start-up sweep leaves it at 3, the
    // request sets it to 0.
    failed->Props()->SetRetryCount(3);
    auto interrupted = Outgoing(1, kSweepRunning);
    // Carries the failed bit like the message above, yet is queued: for this kind the bit is no
    // reason to leave it out.
    auto toMake = Outgoing(7, kSweepFailed);
    auto forward = Outgoing(6);
    auto notification = Outgoing(3);

    StartHeld();

    const RequestJobs atStart = {{TRANSPORT_JOB_SEND, DWORD(plain->key)},
                                 {TRANSPORT_JOB_SEND, DWORD(interrupted->key)},
                                 {TRANSPORT_JOB_SEND, DWORD(toMake->key)}};
    RequestJobs queued = Queue();
    // Which job comes first is not part of the rule, so both lists are sorted before they are
    // compared.
    std::sort(queued.begin(), queued.end());
    RequestJobs expected = atStart;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(queued, expected);
    // Cut short by the end of the last run: it waits for its retry.
    EXPECT_EQ(interrupted->Props()->GetFlags() & kSweepStateBits, kSweepRetryWait);
    // The running bit 0x40000 has given way to 0x100000, and the countdown is the shortest that
    // still waits.
    EXPECT_EQ(interrupted->Props()->GetRetryCountdown(), 1);
    EXPECT_EQ(toMake->Props()->GetState(), 1);
    EXPECT_EQ(failed->Props()->GetRetryCount(), 3);

    // Asked for, the failed message goes again with its count started anew;
    // a forward waits until forwards without download are allowed.
    frame->SendMessage(WM_MMS_SEND_OUTBOX, 0, 0);
    EXPECT_EQ(JobsOfKey(failed->key), (RequestJobs{{TRANSPORT_JOB_SEND, DWORD(failed->key)}}));
    EXPECT_EQ(failed->Props()->GetRetryCount(), 0);
    EXPECT_TRUE(JobsOfKey(forward->key).empty());
    EXPECT_TRUE(JobsOfKey(notification->key).empty());

    Config_SetDword(SETTING_DWORD_ENABLE_FORWARD_WITHOUT_DOWNLOAD, 1, TRUE);
    frame->SendMessage(WM_MMS_SEND_OUTBOX, 0, 0);
    EXPECT_EQ(JobsOfKey(forward->key), (RequestJobs{{TRANSPORT_JOB_FORWARD, DWORD(forward->key)}}));
    // Three jobs from the start, the failed message and the forward make five. The second request
    // has doubled none of them, and the notification is still left out.
    EXPECT_EQ(Queue().size(), 5u);
}

TEST_F(MainFrameSweepsTest, TheStartUpSweepFollowsAutoResendAndHiddenNotifications)
{
    // The failed send follows autoResend alone. The hidden retrieve needs hide, and then either
    // delayed off or autoResend on: {0, 1, 1} leaves it out, while {1, 1, 1} takes it.
    struct Case {
        DWORD autoResend;
        DWORD hide;
        DWORD delayed;
        bool failedSendQueued;
        bool hiddenRetrieveQueued;
    };
    const Case cases[] = {
        {0, 1, 0, false, true},
        {0, 1, 1, false, false},
        {1, 1, 1, true, true},
        {1, 0, 0, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "AutoResend " << c.autoResend << " hidden " << c.hide << " delayed "
                                        << c.delayed);
        Config_SetDword(SETTING_DWORD_AUTO_RESEND, c.autoResend, TRUE);
        Config_SetDword(SETTING_DWORD_HIDE_NOTIFICATION, c.hide, TRUE);
        Config_SetDword(SETTING_DWORD_SEND_DELAYED_NOTIFY_RESP, c.delayed, TRUE);
        // Stored before StartHeld, because the sweep under test runs during the start. The checks
        // go by key, so other jobs in the queue do not matter.
        auto failed = Outgoing(1, kSweepFailed);
        auto hidden = NewNotification(PR_IPM_SUBTREE_ENTRYID);
        auto shown = NewNotification(PR_STORE_INBOX_ENTRYID);

        StartHeld();

        EXPECT_EQ(JobsOfKey(failed->key).size(), c.failedSendQueued ? 1u : 0u);
        EXPECT_EQ(JobsOfKey(hidden->key).size(), c.hiddenRetrieveQueued ? 1u : 0u);
        // Nobody asked for the shown one.
        EXPECT_TRUE(JobsOfKey(shown->key).empty());
        // The start-up sweep runs once for a frame, so each case needs a new one that starts with
        // its own settings.
        DeleteFrame();
    }
}

TEST_F(MainFrameSweepsTest, SendsTheSweepCannotMakeAreRefusedWithTheirBox)
{
    // Started before the messages exist, so that the boxes come from the requested sweep and not
    // from the start.
    StartHeld();
    Config_SetDword(SETTING_DWORD_IS_SUPPORT_DRM, 0, TRUE);
    Config_SetDword(SETTING_DWORD_ENABLE_DRM_FORWARD_LOCK, 1, TRUE);
    auto locked = Outgoing(1);
    WriteForwardLockedPackage(device, locked->message.get());
    auto large = Outgoing(1);
    // One byte over the limit is the smallest size that must be refused.
    large->Props()->SetSize(int(Config_GetMaxSendSize() + 1));
    Answer(IDOK);

    frame->SendMessage(WM_MMS_SEND_OUTBOX, 0, 0);

    // Either message may be refused first, so the texts are sorted. The single responder closes
    // both boxes.
    std::vector<std::u16string> boxes = TakeModalTexts();
    std::sort(boxes.begin(), boxes.end());
    std::vector<std::u16string> expected = {UiText(IDS_SEND_FORWARD_LOCKED), UiText(IDS_SEND_OVER_SIZE_LIMIT)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(boxes, expected);
    EXPECT_TRUE(Queue().empty());
}

TEST_F(MainFrameSweepsTest, TooLargeNotificationsAreAskedAboutOnceASweep)
{
    StartHeld();
    // Only the notification asked about may come down; the second waits.
    struct Case {
        const char *name;
        int button;
        bool firstRetrieved;
    };
    const Case cases[] = {
        {"later", IDC_CHOICE_LATER, false},
        {"retrieve anyway", IDC_CHOICE_RETRIEVE, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto first = NewNotification(PR_STORE_INBOX_ENTRYID, OverReceiveLimit());
        auto second = NewNotification(PR_STORE_INBOX_ENTRYID, OverReceiveLimit());
        Answer(c.button);
        frame->filed.clear();

        frame->SendMessage(WM_MMS_SEND_RECEIVE, 0, 0);

        const std::vector<std::u16string> questions = TakeModalTexts();
        ASSERT_EQ(questions.size(), 1u);
        // Searched for and not compared whole, since the question may hold more than this text.
        EXPECT_NE(questions[0].find(UiText(IDS_CHOICE_TOO_LARGE_SWEEP)), std::u16string::npos);
        for (const StoredMessage *notification : {first.get(), second.get()}) {
            // With "retrieve anyway" the first gets a job and the second is filed; with "later"
            // both are filed. A notification is thus either queued or filed, not both.
            const bool retrieved = c.firstRetrieved && notification == first.get();
            EXPECT_EQ(JobsOfKey(notification->key).size(), retrieved ? 1u : 0u);
            EXPECT_EQ(Filed(*notification), !retrieved);
            if (!retrieved) {
                EXPECT_EQ(notification->Props()->GetFlags() & MSGFLAG_READ, 0u);
            }
        }
        // Both go before the next case, whose sweep would otherwise ask about these first.
        frame->DeleteEntry(&first->id, PR_STORE_INBOX_ENTRYID);
        frame->DeleteEntry(&second->id, PR_STORE_INBOX_ENTRYID);
    }
}

TEST_F(MainFrameSweepsTest, TheRoamingAnswerHoldsForTheWholeSweep)
{
    StartHeld();
    Roam();
    struct Case {
        const char *name;
        int button;
        bool retrieved;
    };
    const Case cases[] = {
        {"declined", IDNO, false},
        {"allowed", IDYES, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto first = NewNotification(PR_STORE_INBOX_ENTRYID);
        auto second = NewNotification(PR_STORE_INBOX_ENTRYID);
        // The second one's download was cut off by the last shut-down.
        second->Props()->SetFlags(0x40000, FALSE, FALSE);
        Answer(c.button);
        frame->filed.clear();

        frame->SendMessage(WM_MMS_SEND_RECEIVE, 0, 0);

        // Compared as a whole list: two notifications, but one question.
        EXPECT_EQ(TakeModalTexts(), std::vector<std::u16string>{UiText(IDS_ROAMING_DOWNLOAD)});
        for (const StoredMessage *notification : {first.get(), second.get()}) {
            EXPECT_EQ(JobsOfKey(notification->key).size(), c.retrieved ? 1u : 0u);
            EXPECT_EQ(Filed(*notification), !c.retrieved);
        }
        // Of the mask 0x1140000, the bits 0x1000000 and 0x100000 must be set and the running bit
        // 0x40000 clear.
        if (!c.retrieved) {
            // It waits to be downloaded, no longer marked as running.
            EXPECT_EQ(second->Props()->GetFlags() & 0x1140000, 0x1100000u);
        }
        frame->DeleteEntry(&first->id, PR_STORE_INBOX_ENTRYID);
        frame->DeleteEntry(&second->id, PR_STORE_INBOX_ENTRYID);
    }
}

TEST_F(MainFrameSweepsTest, ReprocessingTheQueueActsOnTheSweepsLastAnswer)
{
    StartHeld();
    // Only "skip" takes the send away. The retrieve queued earlier is dropped by "skip" and by
    // declining to roam, and the new one is queued only by "retrieve anyway".
    struct Case {
        const char *name;
        bool roaming;
        int button;
        bool sendStays;
        bool earlierRetrieveStays;
        bool retrieved;
    };
    const Case cases[] = {
        {"retrieve anyway", false, IDC_CHOICE_RETRIEVE, true, true, true},
        {"later", false, IDC_CHOICE_LATER, true, true, false},
        {"skip: nothing is sent either", false, IDC_CHOICE_SKIP, false, false, false},
        {"not while roaming", true, IDNO, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Config_SetDword(SETTING_DWORD_IS_ROAMING, c.roaming, TRUE);
        Config_SetDword(SETTING_DWORD_IS_TEST_ROAM, c.roaming, TRUE);
        Config_SetDword(SETTING_DWORD_DOWNLOAD_HOME_NETWORK_ONLY, c.roaming, TRUE);
        auto send = Outgoing(1);
        auto earlier = NewNotification(PR_STORE_INBOX_ENTRYID);
        // Queued directly and without the asked-for status bit, so its job shows what the answer
        // does to jobs that were there before the sweep.
        ASSERT_TRUE(frame->QueueRetrieveById(&earlier->id));
        // Over the limit only when not roaming, so that each case raises one question and not
        // both.
        auto notification = AskedFor(PR_STORE_INBOX_ENTRYID, c.roaming ? 1000 : OverReceiveLimit());
        Answer(c.button);

        frame->SendMessage(WM_MMS_REPROCESS_QUEUE, 0, 0);

        EXPECT_EQ(TakeModalTexts().size(), 1u);
        EXPECT_EQ(JobsOfKey(send->key).size(), c.sendStays ? 1u : 0u);
        EXPECT_EQ(JobsOfKey(earlier->key).size(), c.earlierRetrieveStays ? 1u : 0u);
        EXPECT_EQ(JobsOfKey(notification->key).size(), c.retrieved ? 1u : 0u);
        // The jobs are stopped before their entries are deleted, so the next case starts with
        // neither.
        for (const StoredMessage *stored : {send.get(), earlier.get(), notification.get()})
            frame->StopJobOfMessage(stored->message.get(), FALSE, FALSE);
        frame->DeleteEntry(&send->id, PR_IPM_OUTBOX_ENTRYID);
        frame->DeleteEntry(&earlier->id, PR_STORE_INBOX_ENTRYID);
        frame->DeleteEntry(&notification->id, PR_STORE_INBOX_ENTRYID);
    }
}

TEST_F(MainFrameSweepsTest, WithTheRadioOffTheUserIsToldOnlyWhenSomethingWasQueued)
{
    // Written before the start, so the frame comes up with the radio already off.
    Reg_WriteDword(PHONE_STATE_KEY, PHONE_STATUS_VALUE, PHONE_STATUS_RADIO_OFF, TRUE, HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(StartFrame());
    ASSERT_TRUE(frame->RadioOff());
    Pump();
    Answer(IDOK);

    // Nothing is stored yet, so this sweep queues nothing and must stay silent.
    frame->SendMessage(WM_MMS_REPROCESS_QUEUE, 0, 0);
    EXPECT_TRUE(TakeModalTexts().empty());

    auto send = Outgoing(1);
    frame->SendMessage(WM_MMS_REPROCESS_QUEUE, 0, 0);
    EXPECT_EQ(TakeModalTexts(), std::vector<std::u16string>{UiText(IDS_RADIO_OFF_QUEUED)});
    // The radio being off does not keep the send out of the queue; the box only tells the user
    // that it waits.
    EXPECT_EQ(Queue(), (RequestJobs{{TRANSPORT_JOB_SEND, DWORD(send->key)}}));
}

TEST_F(MainFrameSweepsTest, AnExpiredNotificationTheUserDeletesGoesFromTheHiddenFolder)
{
    Config_SetDword(SETTING_DWORD_HIDE_NOTIFICATION, 1, TRUE);
    StartHeld();
    frame->realIntake = true;
    // The order matters: the pass with 0 leaves neither entry nor job behind, while the pass with
    // 1 ends with a job still queued.
    for (DWORD sendExpired : {0u, 1u}) {
        SCOPED_TRACE(testing::Message() << "SendExpiredPDU " << sendExpired);
        Config_SetDword(SETTING_DWORD_SEND_EXPIRED_PDU, sendExpired, TRUE);
        auto expired = NewNotification(PR_IPM_SUBTREE_ENTRYID);
        // An expiry of 0 makes the notification count as expired, which brings up the question
        // below.
        expired->Props()->SetExpiry(0);
        Answer(IDC_CHOICE_DELETE);

        frame->SendMessage(WM_MMS_REPROCESS_QUEUE, 0, 0);
        Pump();

        const std::vector<std::u16string> questions = TakeModalTexts();
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_NE(questions[0].find(UiText(IDS_CHOICE_EXPIRED)), std::u16string::npos);
        if (sendExpired) {
            // The centre is told first; the entry goes once it has been.
            EXPECT_EQ(JobsOfKey(expired->key), (RequestJobs{{TRANSPORT_JOB_EXPIRED, DWORD(expired->key)}}));
            EXPECT_EQ(FolderOf(*expired), PR_IPM_SUBTREE_ENTRYID);
        } else {
            EXPECT_FALSE(Exists(*expired));
            EXPECT_TRUE(Queue().empty());
        }
    }
}

}  // namespace
}  // namespace main_frame
