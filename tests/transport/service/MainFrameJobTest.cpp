// The main frame with jobs that really run: the worker talks to the local
// MMS centre run in this process, which holds the requests back long enough
// for the phone's state or the user to change under a running job.
#include <algorithm>
#include <memory>

#include "MainFrameFixture.h"
#include "Mmsc.h"
#include "core/files/RegUtils.h"
#include "core/framework/ResModule.h"
#include "outside/tarvik/Mm1TestUtil.h"
#include "platform/comms.h"
#include "platform/connmgr.h"
#include "resources/tessaly_res.h"
#include "support/MmscTestSupport.h"
#include "support/PackageWriter.h"
#include "support/TempFolder.h"

namespace main_frame {
namespace {

constexpr const char *kPhone = "+15550001";
constexpr int kStallMs = 15000;

class MainFrameJobTest : public MainFrameTest {
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        centre = std::make_unique<mmsc::Centre>(data.Path());
        centre->AddDevice(kPhone, device.Root());
        ASSERT_TRUE(centre->Start(0));
        ASSERT_EQ(mm1_test::UseProfile(centre->DeviceUrl(kPhone)), 1);
        // The connection manager answers at once.
        ASSERT_TRUE(Reg_WriteDword(CONNMGR_SCRIPT_KEY, CONNMGR_DELAY_VALUE, 0, FALSE, HKEY_LOCAL_MACHINE));
    }

    void Start(BOOL withHub)
    {
        ASSERT_TRUE(StartFrame(withHub));
        Pump();
    }

    void TearDown() override
    {
        MainFrameTest::TearDown();
        centre->Stop();
    }

    // A notification of a message at the centre, whose retrieve the centre
    // holds back.
    std::unique_ptr<StoredMessage> StalledNotification()
    {
        centre->AddFault(mmsc::RequestKind::Retrieve, 1, mmsc_test::StallFault(kStallMs));
        auto notification = NewMessage(PR_STORE_INBOX_ENTRYID, 3, false);
        const std::string location = centre->Url() + "/held";
        notification->Props()->SetContentLocation(std::u16string(location.begin(), location.end()).c_str());
        notification->Props()->SetTransactionId(u"T-held");
        return notification;
    }

    // A held-back retrieve that the frame queued and runs; null when it did
    // not come to run.
    std::unique_ptr<StoredMessage> RunningRetrieve()
    {
        auto notification = StalledNotification();
        if (!frame->QueueRetrieveById(&notification->id) ||
            !PumpUntil([&] { return RunsJobOf(*notification); }, std::chrono::seconds(10)))
            return nullptr;
        return notification;
    }

    // An Outbox message to another phone, whose send the centre holds back.
    std::unique_ptr<StoredMessage> StalledSend()
    {
        centre->AddFault(mmsc::RequestKind::Send, 1, mmsc_test::StallFault(kStallMs));
        auto send = NewMessage(PR_IPM_OUTBOX_ENTRYID, 1, true);
        send->Props()->SetRecipients(u"+15550002", u"", u"");
        CString package;
        send->message->GetPackagePath(&package);
        WritePartsPackage(device, static_cast<LPCWSTR>(package),
                          {{"a.txt", "text/plain; charset=utf-8", "Hello", u"", u"a.txt"}}, "");
        send->message->UpdateSize(0);
        return send;
    }

    bool RunsJobOf(const StoredMessage &stored)
    {
        TRANSPORT_JOB *job = frame->RunningJob();
        return job && job->key == DWORD(stored.key) && job->cancelResult != 0;
    }

    TempFolder data{"tessaly-frame"};
    std::unique_ptr<mmsc::Centre> centre;
};

TEST_F(MainFrameJobTest, TheRadioGoingOffCancelsARunningRetrieveAndComingBackRunsTheQueue)
{
    Start(FALSE);
    auto first = RunningRetrieve();
    ASSERT_TRUE(first);
    auto second = StalledNotification();
    ASSERT_TRUE(frame->QueueRetrieveById(&second->id));

    frame->SendMessage(WM_MMS_RADIO_CHANGED, 0, 0);

    TRANSPORT_JOB *cancelled = frame->RunningJob();
    ASSERT_NE(cancelled, nullptr);
    EXPECT_EQ(cancelled->cancelResult, 0);
    EXPECT_EQ(cancelled->keep, 1);
    EXPECT_EQ(cancelled->requeue, 1);
    // The worker ends the cancelled job; the queue stays paused.
    ASSERT_TRUE(PumpUntil([&] { return !frame->completions.empty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(frame->completions[0].msg, UINT(WM_MMS_RETRIEVE_DONE));
    EXPECT_EQ(frame->completions[0].result, WPARAM(-3));
    EXPECT_EQ(frame->RunningJob(), nullptr);
    EXPECT_EQ(Queue().size(), 1u);

    frame->SendMessage(WM_MMS_RADIO_CHANGED, 1, 0);

    // The job the queue starts keeps running.
    ASSERT_TRUE(PumpUntil([&] { return RunsJobOf(*second); }, std::chrono::seconds(10)));
    PumpUntil([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_TRUE(RunsJobOf(*second));
    EXPECT_EQ(frame->RunningJob()->cancelResult, 2);
    EXPECT_EQ(frame->completions.size(), 1u);
}

TEST_F(MainFrameJobTest, ARunningSendMovedOutOfTheOutboxIsCancelled)
{
    const struct {
        ULONG folder;
        int keep;
    } cases[] = {{PR_IPM_WASTEBASKET_ENTRYID, 1}, {PR_STORE_DRAFTS_ENTRYID, 0}};
    Start(FALSE);
    for (const auto &c : cases) {
        auto send = StalledSend();
        ASSERT_TRUE(frame->QueueSendChecked(&send->id));
        ASSERT_TRUE(PumpUntil([&] { return RunsJobOf(*send); }, std::chrono::seconds(10)));
        frame->seen.clear();
        frame->completions.clear();

        Move(*send, PR_IPM_OUTBOX_ENTRYID, c.folder);
        SettleStore();

        ASSERT_TRUE(PumpUntil([&] { return !frame->completions.empty(); }, std::chrono::seconds(10)));
        // Phone-state events may come in between; the progress is cleared once.
        EXPECT_EQ(std::count_if(frame->seen.begin(), frame->seen.end(),
                                [](const StateEvent &e) { return e.msg == WM_MMS_CLEAR_PROGRESS; }),
                  1);
        const Completion &done = frame->completions[0];
        EXPECT_EQ(done.msg, UINT(WM_MMS_SEND_DONE));
        EXPECT_EQ(done.result, WPARAM(-3));
        EXPECT_EQ(done.cancelResult, 0);
        EXPECT_EQ(done.keep, c.keep);
        EXPECT_EQ(send->Props()->GetFlags() & 0xFF0000, 0x10000u);
        EXPECT_TRUE(frame->foreignThreads.empty());
    }
}

TEST_F(MainFrameJobTest, AVoiceCallHoldingTheDataLinkCancelsTheRunningJobUntilItEnds)
{
    // Not on 3G: a call takes the 1x radio from data.
    ASSERT_TRUE(Reg_WriteDword(RSSI_STATE_KEY, RSSI_CSAF_VALUE, 0, TRUE, HKEY_LOCAL_MACHINE));
    Start(TRUE);
    auto first = RunningRetrieve();
    ASSERT_TRUE(first);
    auto second = StalledNotification();
    ASSERT_TRUE(frame->QueueRetrieveById(&second->id));

    ASSERT_TRUE(Reg_WriteDword(PHONE_STATE_KEY, PHONE_STATUS_VALUE, PHONE_STATUS_VOICE_CALL, TRUE, HKEY_LOCAL_MACHINE));

    ASSERT_TRUE(PumpUntil([&] { return !frame->completions.empty(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(frame->DataBlocked());
    EXPECT_EQ(frame->completions[0].result, WPARAM(-3));
    EXPECT_EQ(frame->completions[0].cancelResult, 0);
    EXPECT_EQ(frame->completions[0].keep, 1);
    EXPECT_EQ(frame->completions[0].requeue, 1);
    EXPECT_EQ(frame->RunningJob(), nullptr);

    // The call ends; after the hub's delay the queue runs on.
    ASSERT_TRUE(Reg_WriteDword(PHONE_STATE_KEY, PHONE_STATUS_VALUE, 0, TRUE, HKEY_LOCAL_MACHINE));
    ASSERT_TRUE(PumpUntil([&] { return RunsJobOf(*second); }, std::chrono::seconds(10)));
    EXPECT_FALSE(frame->DataBlocked());
}

TEST_F(MainFrameJobTest, AVoiceCallOn3GLeavesTheRunningJobAlone)
{
    ASSERT_TRUE(Reg_WriteDword(RSSI_STATE_KEY, RSSI_CSAF_VALUE, RSSI_CSAF_3G, TRUE, HKEY_LOCAL_MACHINE));
    Start(TRUE);
    auto retrieve = RunningRetrieve();
    ASSERT_TRUE(retrieve);

    ASSERT_TRUE(Reg_WriteDword(PHONE_STATE_KEY, PHONE_STATUS_VALUE, PHONE_STATUS_VOICE_CALL, TRUE, HKEY_LOCAL_MACHINE));
    // Other state (the connection count) may reach the frame first.
    auto callEvent = [&]() -> const StateEvent * {
        for (const StateEvent &event : frame->seen)
            if (event.msg == WM_MMS_CALL_STATE_CHANGED)
                return &event;
        return nullptr;
    };
    ASSERT_TRUE(PumpUntil([&] { return callEvent() != nullptr; }));
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));

    EXPECT_EQ(callEvent()->value, 1u);
    EXPECT_FALSE(frame->DataBlocked());
    EXPECT_TRUE(RunsJobOf(*retrieve));
    EXPECT_EQ(frame->RunningJob()->cancelResult, 2);
}

// The progress bubble's cancel and postpone commands, and the MMS policy
// switched off, end the running transfer and file its message.
TEST_F(MainFrameJobTest, CancelAndPostponeEndTheRunningTransferAndFileItsMessage)
{
    struct Case {
        const char *name;
        bool retrieve;
        UINT msg;
        WPARAM command;
        int cancelResult;
        ULONG folder;     // where the message is afterwards
        DWORD stateBits;  // set in its flags afterwards
        UINT box;         // the message box shown, 0 for none
    };
    const Case cases[] = {
        {"cancel a send", false, WM_COMMAND, ID_BUBBLE_CANCEL_TRANSFER, 0, PR_STORE_DRAFTS_ENTRYID, 0x10000, 0},
        {"postpone a send", false, WM_COMMAND, ID_BUBBLE_POSTPONE, 1, PR_IPM_OUTBOX_ENTRYID, 0, 0},
        {"cancel link", false, WM_COMMAND, ID_BUBBLE_LINK_CANCEL, 0, PR_STORE_DRAFTS_ENTRYID, 0x10000, 0},
        {"policy off", false, WM_MMS_POLICY_CHANGED, 0, 0, PR_STORE_DRAFTS_ENTRYID, 0x10000, 0},
        {"cancel a retrieve", true, WM_COMMAND, ID_BUBBLE_CANCEL_TRANSFER, 0, PR_STORE_INBOX_ENTRYID,
         0x1000000 | MSGFLAG_READ, IDS_DOWNLOAD_CANCELLED},
        {"postpone a retrieve", true, WM_COMMAND, ID_BUBBLE_LINK_POSTPONE, 1, PR_STORE_INBOX_ENTRYID,
         0x1000000 | MSGFLAG_READ, IDS_DOWNLOAD_POSTPONED},
    };
    Start(FALSE);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<StoredMessage> running;
        if (c.retrieve) {
            running = RunningRetrieve();
            ASSERT_TRUE(running);
        } else {
            running = StalledSend();
            ASSERT_TRUE(frame->QueueSendChecked(&running->id));
            ASSERT_TRUE(PumpUntil([&] { return RunsJobOf(*running); }, std::chrono::seconds(10)));
        }
        frame->completions.clear();
        Test_ClearMessageBoxJournal();

        frame->SendMessage(c.msg, c.command, 0);

        // The worker stops the job at once and reports the cancel.
        ASSERT_TRUE(PumpUntil([&] { return !frame->completions.empty(); }, std::chrono::seconds(10)));
        const Completion &done = frame->completions[0];
        EXPECT_EQ(done.result, WPARAM(-3));
        EXPECT_EQ(done.cancelResult, c.cancelResult);
        EXPECT_EQ(done.keep, 0);
        EXPECT_EQ(done.requeue, 0);
        SettleStore();
        SBinary found = {};
        EXPECT_TRUE(frame->FindEntryId(DWORD(running->key), c.folder, &found));
        SBinary_Free(&found);
        EXPECT_EQ(running->Props()->GetFlags() & c.stateBits, c.stateBits);
        std::vector<std::u16string> boxes;
        for (const TEST_MESSAGE_BOX &box : Test_ReadMessageBoxJournal())
            boxes.push_back(box.text);
        std::vector<std::u16string> expected;
        if (c.box)
            expected.push_back(std::u16string(static_cast<LPCWSTR>(Res_LoadUiString(c.box))));
        EXPECT_EQ(boxes, expected);
        EXPECT_TRUE(Queue().empty());
    }
    // With nothing running the commands do nothing.
    EXPECT_EQ(frame->SendMessage(WM_COMMAND, ID_BUBBLE_CANCEL_TRANSFER, 0), 0);
    EXPECT_EQ(frame->SendMessage(WM_COMMAND, ID_BUBBLE_POSTPONE, 0), 0);
}

}  // namespace
}  // namespace main_frame
