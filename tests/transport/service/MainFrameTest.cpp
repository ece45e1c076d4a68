// The main frame's start-up and teardown, its state events, its timer and
// the queue operations that take a stored entry, through a test frame.
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "MainFrameFixture.h"
#include "core/files/RegUtils.h"
#include "platform/comms.h"
#include "resources/tessaly_res.h"
#include "store/OperatorProfile.h"
#include "support/PackageWriter.h"
#include "transport/service/TransportBoxes.h"

namespace main_frame {
namespace {

// Drives a test frame with window messages, registry writes and stored entries, and reads the
// effect from its queue, its bubbles and the events it recorded. The start tests check what Init
// makes and that a failed Init or a Shutdown leaves nothing behind. The state and queue tests
// share a SetUp that starts the frame and holds its queue, so that jobs stay there to be compared.
// A message sent straight to the frame is handled before SendMessage returns, but a registry
// change arrives later, so tests wait for it with PumpUntil.
constexpr LPCWSTR kPolicyKey = u"Security\\Policies\\Policies";
// Under this value 0 switches the messaging off; the test of the switch first writes 1, so that
// the 0 is a change.
constexpr LPCWSTR kPolicyValue = u"00001033";
constexpr DWORD kStateSendFailed = 0x80000;

// Whether a message for the window waits in this thread's queue.
bool Waiting(HWND hwnd, UINT first, UINT last)
{
    MSG msg;
    // PM_NOREMOVE leaves the message where it is, so looking does not take from the frame what it
    // has yet to handle.
    return PeekMessageW(&msg, hwnd, first, last, PM_NOREMOVE) != FALSE;
}

// Adds nothing to the base but a suite of its own. Unlike MainFrameStateTest it starts no frame,
// so each test can choose its settings, or spoil the start, beforehand.
class MainFrameStartTest : public MainFrameTest {};

TEST_F(MainFrameStartTest, InitMakesWhatTheFrameRunsOn)
{
    // The message-id queue answers 0 until someone makes it.
    BYTE probeBytes[] = {1, 2, 3, 4};
    const SBinary probe = {sizeof probeBytes, probeBytes};
    // The same call is made again after the start. That it fails here and succeeds there shows
    // that the start made the queue.
    EXPECT_FALSE(MsgIdQueue_Add(&probe, MSGID_LIST_REPORTS, FALSE));
    ASSERT_TRUE(StartFrame());

    EXPECT_NE(frame->Sink(), nullptr);
    EXPECT_NE(frame->AdviseConnection(), 0u);
    EXPECT_NE(frame->PolicyWatch(), nullptr);
    // Null because the phone is not set up for two networks; the next test turns that setting on
    // and expects a watch.
    EXPECT_EQ(frame->NetworkTypeWatch(), nullptr);
    EXPECT_NE(frame->Session(), nullptr);
    EXPECT_NE(frame->PushListener(), nullptr);
    EXPECT_EQ(frame->FrameTimer(), UINT_PTR(MAINFRAME_TIMER_ID));
    EXPECT_NE(frame->Bubbles(), nullptr);
    EXPECT_TRUE(MsgIdQueue_Add(&probe, MSGID_LIST_REPORTS, FALSE));
    // Posted during the start and still unhandled. Nothing before this check may pump messages, or
    // it would be gone.
    EXPECT_TRUE(Waiting(frame->GetHwnd(), WM_MMS_RESEND_PENDING, WM_MMS_RESEND_PENDING));
    // The store is advised: a new unread message in the Inbox counts.
    auto message = NewMessage(PR_STORE_INBOX_ENTRYID, 1, false);
    // The store reports the new message some time after the write, so the count is read only once
    // that has settled.
    SettleStore();
    EXPECT_EQ(Setting(SETTING_DWORD_MMS_UNREAD_COUNT), 1u);
}

TEST_F(MainFrameStartTest, TheNetworkTypeIsWatchedOnAPhoneOfTwoNetworks)
{
    // Set before the start, since the frame decides then whether to make the watch.
    Config_SetDword(SETTING_DWORD_MULTI_NETWORK_FLAG, 1, TRUE);
    ASSERT_TRUE(StartFrame());
    ASSERT_NE(frame->NetworkTypeWatch(), nullptr);

    Config_SetDword(SETTING_DWORD_LAST_SCANNED_NETWORK_TYPE, 1, TRUE);

    // The change is reported through a callback, so the test pumps until it has been counted once.
    EXPECT_TRUE(PumpUntil([&] { return frame->networkTypeCalls == 1; }));
}

TEST_F(MainFrameStartTest, WithoutAStoreInitFailsHavingUndoneEverything)
{
    // Put together by hand and not by StartFrame, because Init has to be called with a null store
    // and the frame looked at afterwards. The hub and the frame are entered in the globals before
    // the window is created and Init runs.
    hub = std::make_unique<CEventHub>();
    QVR_Global::GetGlobal()->m_pEventHub = hub.get();
    frame = new TestFrame;
    QVR_Global::GetGlobal()->m_pMainFrame = frame;
    ASSERT_TRUE(frame->Create(MMS_TRANSPORT_WND_CLASS, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                              reinterpret_cast<HBRUSH>(-1)));
    EXPECT_FALSE(frame->Init(nullptr));

    EXPECT_EQ(frame->Sink(), nullptr);
    EXPECT_EQ(frame->PolicyWatch(), nullptr);
    EXPECT_EQ(frame->Session(), nullptr);
    EXPECT_EQ(frame->PushListener(), nullptr);
    EXPECT_EQ(frame->FrameTimer(), 0u);
    EXPECT_EQ(frame->Bubbles(), nullptr);
    // No state callback is left: a radio change reaches nobody.
    Reg_WriteDword(PHONE_STATE_KEY, PHONE_STATUS_VALUE, PHONE_STATUS_RADIO_OFF, TRUE, HKEY_LOCAL_MACHINE);
    // The condition is never true, so this pumps for the whole 300 ms and gives a callback that
    // was left behind the time to show up in frame->seen.
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_TRUE(frame->seen.empty());
}

// The protocol library is bound once in a process and stays bound: only a
// process that has not bound it yet starts without it, so the start runs in
// a fresh one.
TEST_F(MainFrameStartTest, WithoutTheProtocolLibraryInitFails)
{
    // The child leaves with code 0 whatever the start did, so the verdict is the line it writes to
    // stderr: not started, no sink, no bubbles, timer 0. std::_Exit ends it there, without the
    // fixture's teardown or static destructors.
    EXPECT_EXIT(
        {
            Test_HideModule(u"Tarvik.dll");
            const BOOL started = StartFrame();
            Test_HideModule(nullptr);
            std::fprintf(stderr, "started %d sink %d bubbles %d timer %d\n", started, frame->Sink() != nullptr,
                         frame->Bubbles() != nullptr, int(frame->FrameTimer()));
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "started 0 sink 0 bubbles 0 timer 0");
}

TEST_F(MainFrameStartTest, AfterShutdownNothingReachesTheWindow)
{
    ASSERT_TRUE(StartFrame());
    // Turned on only after the start, so the setting speaks of two networks while the frame was
    // started without a watch for them. Shutdown has to cope with that.
    Config_SetDword(SETTING_DWORD_MULTI_NETWORK_FLAG, 1, TRUE);
    Pump();
    ASSERT_TRUE(frame->Shutdown());
    // A second Shutdown must succeed as well, although everything is already released.
    ASSERT_TRUE(frame->Shutdown());
    // Empties the queue of what came before, so that a message found further down can only stem
    // from the changes made next.
    Pump();

    // From here on each source the frame listened to is changed once: the policy, the phone
    // status, the connection count and the store.
    Reg_WriteDword(kPolicyKey, kPolicyValue, 0, TRUE, HKEY_LOCAL_MACHINE);
    Reg_WriteDword(PHONE_STATE_KEY, PHONE_STATUS_VALUE, PHONE_STATUS_RADIO_OFF | PHONE_STATUS_ROAMING, TRUE,
                   HKEY_LOCAL_MACHINE);
    Reg_WriteDword(CONNECTIONS_STATE_KEY, CONNECTIONS_COUNT_VALUE, 2, TRUE, HKEY_LOCAL_MACHINE);
    auto message = NewMessage(PR_STORE_INBOX_ENTRYID, 1, false);
    EXPECT_TRUE(Test_WaitForStoreNotifications());
    // Sleeps and does not pump: a message that does arrive must stay in the queue for PeekMessageW
    // to find.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    MSG msg;
    // The filter 0, 0 lets through messages of every number, and the failure text names the one
    // found.
    EXPECT_FALSE(PeekMessageW(&msg, frame->GetHwnd(), 0, 0, PM_NOREMOVE)) << "message " << msg.message;
    EXPECT_EQ(frame->Sink(), nullptr);
    EXPECT_EQ(frame->PolicyWatch(), nullptr);
    EXPECT_EQ(frame->FrameTimer(), 0u);
}

class MainFrameStateTest : public MainFrameTest {
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        ASSERT_TRUE(StartFrame());
        // Held before a test queues its first job, or the frame could start the job and the queue
        // could no longer be compared. The Pump then lets the messages posted by the start run
        // before the test body.
        frame->Hold(TRUE);
        Pump();
    }

    // A message of the folder and a held job of the type for it.
    std::unique_ptr<StoredMessage> Queued(ULONG folder, int state, int type)
    {
        auto stored = NewMessage(folder, state, true);
        // The job gets a message object of its own, opened on the same entry; it is handed to
        // EnqueueJob and not deleted here. The caller keeps the other object for its checks.
        auto *message = new CMMSMessage;
        EXPECT_TRUE(message->Open(stored->id.cb, stored->id.lpb, nullptr, MMSMSG_OPEN_ATTACH));
        EXPECT_TRUE(frame->EnqueueJob(message, type, FALSE, FALSE, nullptr));
        return stored;
    }

    bool Saw(UINT msg, WPARAM value) const
    {
        // Message and value must match in the same event. Events are not used up by a match, so a
        // test that expects the same one twice has to clear frame->seen in between.
        for (const StateEvent &event : frame->seen)
            if (event.msg == msg && event.value == value)
                return true;
        return false;
    }
};

TEST_F(MainFrameStateTest, PhoneStateChangesReachTheFrameAfterTheHubsDelays)
{
    Reg_WriteDword(PHONE_STATE_KEY, PHONE_STATUS_VALUE, PHONE_STATUS_RADIO_OFF, TRUE, HKEY_LOCAL_MACHINE);
    // The value says whether the radio is on, the reverse of the status bit: setting
    // PHONE_STATUS_RADIO_OFF gives 0, clearing it gives 1.
    EXPECT_TRUE(PumpUntil([&] { return Saw(WM_MMS_RADIO_CHANGED, 0); }));
    EXPECT_TRUE(frame->RadioOff());

    Reg_WriteDword(PHONE_STATE_KEY, PHONE_STATUS_VALUE, 0, TRUE, HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(PumpUntil([&] { return Saw(WM_MMS_RADIO_CHANGED, 1); }));
    EXPECT_FALSE(frame->RadioOff());

    Reg_WriteDword(PHONE_STATE_KEY, PHONE_STATUS_VALUE, PHONE_STATUS_ROAMING, TRUE, HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(PumpUntil([&] { return Saw(WM_MMS_ROAMING_CHANGED, 1); }));

    // The roaming bit is written again along with the call, so that only the call state differs
    // from the step before.
    Reg_WriteDword(PHONE_STATE_KEY, PHONE_STATUS_VALUE, PHONE_STATUS_ROAMING | PHONE_STATUS_VOICE_CALL, TRUE,
                   HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(PumpUntil([&] { return Saw(WM_MMS_CALL_STATE_CHANGED, 1); }));

    Reg_WriteDword(CONNECTIONS_STATE_KEY, CONNECTIONS_COUNT_VALUE, 1, TRUE, HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(PumpUntil([&] { return Saw(WM_MMS_CONNECTIONS_CHANGED, 1); }));
}

TEST_F(MainFrameStateTest, RoamingThatStartsDropsTheRetrievesAndKeepsTheSends)
{
    Config_SetDword(SETTING_DWORD_SEND_DELAYED_NOTIFY_RESP, 0, TRUE);
    Config_SetDword(SETTING_DWORD_DOWNLOAD_HOME_NETWORK_ONLY, 1, TRUE);
    auto retrieve = Queued(PR_STORE_INBOX_ENTRYID, 3, TRANSPORT_JOB_RETRIEVE);
    auto send = Queued(PR_IPM_OUTBOX_ENTRYID, 1, TRANSPORT_JOB_SEND);

    // Roaming that ends changes nothing.
    frame->SendMessage(WM_MMS_ROAMING_CHANGED, 0, 0);
    // Value 0 means that roaming ended; both the retrieve and the send are still queued.
    EXPECT_EQ(Queue().size(), 2u);

    frame->SendMessage(WM_MMS_ROAMING_CHANGED, 1, 0);
    Pump();

    EXPECT_TRUE(Saw(WM_MMS_WARNING, NOTIFY_WARNING_ROAMING));
    EXPECT_EQ(Queue(), (std::vector<std::pair<int, DWORD>>{{TRANSPORT_JOB_SEND, DWORD(send->key)}}));
    // Dropping the job does not lose the notification: it is filed once, may be notified about,
    // but is not announced.
    ASSERT_EQ(frame->filed.size(), 1u);
    EXPECT_EQ(frame->filed[0].key, retrieve->key);
    EXPECT_TRUE(frame->filed[0].allowNotification);
    EXPECT_FALSE(frame->filed[0].announce);
}

TEST_F(MainFrameStateTest, RoamingWithoutTheHomeNetworkRuleChangesNothing)
{
    // The same roaming message as in the test above, with only the home-network rule off: the
    // retrieve stays queued and nothing is filed.
    Config_SetDword(SETTING_DWORD_DOWNLOAD_HOME_NETWORK_ONLY, 0, TRUE);
    auto retrieve = Queued(PR_STORE_INBOX_ENTRYID, 3, TRANSPORT_JOB_RETRIEVE);
    frame->SendMessage(WM_MMS_ROAMING_CHANGED, 1, 0);
    Pump();
    EXPECT_EQ(Queue().size(), 1u);
    EXPECT_TRUE(frame->filed.empty());
}

TEST_F(MainFrameStateTest, TheTestRoamingMessagesActOnlyWhenEnabled)
{
    for (DWORD enabled : {0u, 1u}) {
        Config_SetDword(SETTING_DWORD_IS_TEST_ROAM, enabled, TRUE);
        // Cleared for each pass, since Saw would otherwise find events from the pass before.
        frame->seen.clear();
        // The answer is 0 whether or not the setting is on, so only the recorded roaming events
        // show if the message acted.
        EXPECT_EQ(frame->SendMessage(WM_MMS_TEST_ROAM_ON, 0, 0), 0);
        EXPECT_EQ(frame->SendMessage(WM_MMS_TEST_ROAM_OFF, 0, 0), 0);
        Pump();
        EXPECT_EQ(Saw(WM_MMS_ROAMING_CHANGED, 1), enabled != 0);
        EXPECT_EQ(Saw(WM_MMS_ROAMING_CHANGED, 0), enabled != 0);
    }
}

TEST_F(MainFrameStateTest, ThePolicySwitchedOffMovesTheSendsToDraftsAndClearsEverything)
{
    // Starts from 1, so that writing 0 further down is a change the policy watch can report.
    Reg_WriteDword(kPolicyKey, kPolicyValue, 1, TRUE, HKEY_LOCAL_MACHINE);
    auto send = Queued(PR_IPM_OUTBOX_ENTRYID, 1, TRANSPORT_JOB_SEND);
    auto retrieve = Queued(PR_STORE_INBOX_ENTRYID, 3, TRANSPORT_JOB_RETRIEVE);
    // Two different bubbles, the sent one and a warning, to show that both kinds are taken away.
    ASSERT_TRUE(frame->Bubbles()->Show(NOTIFY_KIND_SENT, nullptr, 0, nullptr, 0, SHNF_DISPLAYON, FALSE));
    frame->OnWarning(2, 0);
    ASSERT_EQ(Auto_ListBubbles().size(), 2u);

    Reg_WriteDword(kPolicyKey, kPolicyValue, 0, TRUE, HKEY_LOCAL_MACHINE);

    // The policy change arrives through the watch, so the test waits for the queue to empty before
    // it looks at the rest.
    EXPECT_TRUE(PumpUntil([&] { return Queue().empty(); }));
    EXPECT_TRUE(Auto_ListBubbles().empty());
    // A later warning is shown again, not only updated.
    frame->OnWarning(2, 0);
    EXPECT_EQ(Auto_ListBubbles().size(), 1u);
    ULONG folder = 0;
    ASSERT_TRUE(send->message->GetParentFolderTag(&folder));
    EXPECT_EQ(folder, PR_STORE_DRAFTS_ENTRYID);
    // Within the mask only 0x10000 is left. The failed bit 0x80000 is clear: the send was moved to
    // Drafts but does not count as failed.
    EXPECT_EQ(send->Props()->GetFlags() & 0xFF0000, 0x10000u);
    ASSERT_TRUE(retrieve->message->GetParentFolderTag(&folder));
    EXPECT_EQ(folder, PR_STORE_INBOX_ENTRYID);
}

TEST_F(MainFrameStateTest, TheSentBubbleGoesAtTheFirstTickBelowFive)
{
    ASSERT_TRUE(frame->Bubbles()->Show(NOTIFY_KIND_SENT, nullptr, 0, nullptr, 0, SHNF_DISPLAYON, FALSE));
    // A tick takes 5 off. The first turns 7 into 2 and leaves the bubble; the second finds 2, less
    // than a whole tick, and removes it.
    frame->Bubbles()->SetCountdown(NOTIFY_KIND_SENT, 7);

    frame->SendMessage(WM_TIMER, MAINFRAME_TIMER_ID, 0);
    EXPECT_EQ(frame->Bubbles()->GetCountdown(NOTIFY_KIND_SENT), 2);
    EXPECT_EQ(Auto_ListBubbles().size(), 1u);

    frame->SendMessage(WM_TIMER, MAINFRAME_TIMER_ID, 0);
    EXPECT_TRUE(Auto_ListBubbles().empty());
}

TEST_F(MainFrameStateTest, MessagesWithoutActionAnswerZeroAndChangeNothing)
{
    auto send = Queued(PR_IPM_OUTBOX_ENTRYID, 1, TRANSPORT_JOB_SEND);
    // Sent with 1 and 2 and not with zeros, so that a handler acting on its parameters would have
    // something to act on.
    for (UINT msg : {UINT(WM_MMS_RESERVED_1274), UINT(WM_MMS_MESSAGE_READ), UINT(WM_MMS_FORM_OPENED)})
        EXPECT_EQ(frame->SendMessage(msg, 1, 2), 0) << msg;
    EXPECT_EQ(frame->SendMessage(WM_COMMAND, MAINFRAME_CMD_NOT_NOW, 0), 0);
    EXPECT_EQ(Queue().size(), 1u);
    // The answer 1 shows that the window still handles messages, so the zeros above are real
    // answers and not those of a dead window.
    EXPECT_EQ(frame->SendMessage(WM_MMS_IS_ALIVE, 0, 0), 1);
}

TEST_F(MainFrameStateTest, AConnectionCountChangeRunsTheQueueOnlyWithAFreeDataContext)
{
    // SetUp holds the queue, and a held queue would not run when the connection count changes.
    frame->Hold(FALSE);
    // A send waiting for its retry minute: running the queue starts the
    // retry thread that counts it down.
    auto stored = NewMessage(PR_IPM_OUTBOX_ENTRYID, 1, true);
    auto *message = new CMMSMessage;
    ASSERT_TRUE(message->Open(stored->id.cb, stored->id.lpb, nullptr, MMSMSG_OPEN_ATTACH));
    // A countdown above zero keeps the send from starting, so running the queue shows only in the
    // retry thread.
    ASSERT_TRUE(message->GetProps()->SetRetryCountdown(1));
    ASSERT_TRUE(frame->EnqueueJob(message, TRANSPORT_JOB_SEND, FALSE, FALSE, nullptr));
    SettleStore();
    ASSERT_EQ(frame->QueuedJobs().size(), 1u);
    ASSERT_FALSE(frame->RetryThreadStarted());
    // Answers 1 when the queue was run and 0 when no data context is free, as further down.
    EXPECT_EQ(frame->SendMessage(WM_MMS_CONNECTIONS_CHANGED, 1, 0), 1);
    ASSERT_TRUE(frame->RetryThreadStarted());
    EXPECT_FALSE(frame->RetryThreadEnded());

    // Every data context is taken by another connection.
    Config_SetDword(SETTING_DWORD_CONTEXTS, 1, TRUE);
    // One context by either setting and one connection counted under either key: 1 of 1 is taken,
    // so none is left for the frame.
    Config_SetDword(SETTING_DWORD_NETWORK_CONTEXTS, 1, TRUE);
    Reg_WriteDword(CONNECTIONS_STATE_KEY, CONNECTIONS_COUNT_VALUE, 1, TRUE, HKEY_LOCAL_MACHINE);
    Reg_WriteDword(CELLULAR_CONNECTIONS_KEY, CONNECTIONS_COUNT_VALUE, 1, TRUE, HKEY_LOCAL_MACHINE);
    EXPECT_EQ(frame->SendMessage(WM_MMS_CONNECTIONS_CHANGED, 1, 0), 0);
    // The thread started above ends in its own time, so the test waits for it; the send itself
    // must stay queued.
    EXPECT_TRUE(PumpUntil([&] { return frame->RetryThreadEnded(); }));
    EXPECT_EQ(frame->QueuedJobs().size(), 1u) << "the send waits for a free context";
}

TEST_F(MainFrameStateTest, AConnectionRequestAsksFirstWhenTheUserWantsTo)
{
    Config_SetDword(SETTING_DWORD_PROMPT_FOR_ACTIVE_CONNECTION, 1, TRUE);
    // The answer is 1 with or without the question. Whether a connection was really requested can
    // only be told from the journal growing.
    EXPECT_EQ(frame->SendMessage(WM_MMS_REQUEST_CONNECTION, 0, 0), 1);
    const std::vector<AUTO_BUBBLE> bubbles = Auto_ListBubbles();
    ASSERT_EQ(bubbles.size(), 1u);
    const size_t requestsBefore = Test_ReadConnMgrJournal().size();

    // Stands for the user's tap on the bubble; the request follows from this command, so the
    // journal is read before and after it.
    ASSERT_TRUE(Auto_PressBubbleCommand(bubbles[0].clsid, bubbles[0].id, MAINFRAME_CMD_CONNECT));
    EXPECT_TRUE(PumpUntil([&] { return Test_ReadConnMgrJournal().size() > requestsBefore; }));

    Config_SetDword(SETTING_DWORD_PROMPT_FOR_ACTIVE_CONNECTION, 0, TRUE);
    // Cleared first, so that the empty list below proves that no new question was shown.
    frame->Bubbles()->ClearAll();
    // Counted anew, because the request made through the bubble is in the journal too.
    const size_t requestsAfter = Test_ReadConnMgrJournal().size();
    EXPECT_EQ(frame->SendMessage(WM_MMS_REQUEST_CONNECTION, 0, 0), 1);
    EXPECT_TRUE(Auto_ListBubbles().empty());
    EXPECT_TRUE(PumpUntil([&] { return Test_ReadConnMgrJournal().size() > requestsAfter; }));
}

TEST_F(MainFrameStateTest, AnotherProcessAsksWhetherTheTransportLivesAndStopsAndStartsItsPushes)
{
    const auto send = [&](UINT msg) {
        std::string out;
        // Runs on a second thread because the tool's message can be answered only while this
        // thread pumps. Waiting for the tool here directly would leave both sides stuck.
        std::thread helper([&] {
            RunTool(device.Root(), "tessaly-winhelper --send Ppc_WndCls_MainFrme " + std::to_string(msg) + " 0 0",
                    &out);
        });
        PumpUntil([&] { return !out.empty(); }, std::chrono::seconds(5));
        helper.join();
        return out;
    };
    // The tool's output starts with the answer and a space, so two characters are enough; the rest
    // is not compared.
    EXPECT_EQ(send(WM_MMS_IS_ALIVE).substr(0, 2), "1 ");
    EXPECT_EQ(send(WM_MMS_STOP_PUSH).substr(0, 2), "1 ");
    EXPECT_EQ(frame->PushListener(), nullptr);
    EXPECT_EQ(send(WM_MMS_START_PUSH).substr(0, 2), "1 ");
    EXPECT_NE(frame->PushListener(), nullptr);
}

// Takes over the held frame of MainFrameStateTest, so the jobs these tests queue stay in place and
// can be compared as a whole.
class MainFrameQueueTest : public MainFrameStateTest {};

TEST_F(MainFrameQueueTest, ASendIsCheckedBeforeItIsQueued)
{
    // State 3 is a notification, which is not a thing to send: it is refused although it lies in
    // the Outbox.
    auto notification = NewMessage(PR_IPM_OUTBOX_ENTRYID, 3, true);
    EXPECT_FALSE(frame->QueueSendChecked(&notification->id));
    EXPECT_TRUE(Queue().empty());

    auto large = NewMessage(PR_IPM_OUTBOX_ENTRYID, 1, true);
    const DWORD limit = Config_GetMaxSendSize();
    large->Props()->SetSize(int(limit + 1));
    // Named before the call, because the box is modal and opens inside QueueSendChecked, which
    // returns only once it is closed.
    Auto_AddResponder(Auto_PressButton(IDOK));
    EXPECT_FALSE(frame->QueueSendChecked(large->message.get()));
    EXPECT_NE(large->Props()->GetFlags() & kStateSendFailed, 0u);
    const std::vector<AUTO_MODAL_EVENT> boxes = Auto_ReadModalJournal();
    ASSERT_EQ(boxes.size(), 1u);
    CString expected;
    // Both sizes are shown in KB, rounded up. For a limit of 307200 bytes, for example, the
    // message of 307201 shows as 301 and the limit as 300; rounded down, both would read 300.
    expected.Format(Res_LoadUiString(IDS_SEND_TOO_LARGE), int((limit + 1 + 1023) / 1024), int((limit + 1023) / 1024));
    EXPECT_EQ(boxes[0].text, std::u16string(expected));
    EXPECT_EQ(boxes[0].caption, std::u16string(Res_LoadUiString(IDS_APP_NAME)));
    EXPECT_TRUE(Queue().empty());

    auto fits = NewMessage(PR_IPM_OUTBOX_ENTRYID, 1, true);
    fits->Props()->SetSize(1000);
    EXPECT_TRUE(frame->QueueSendChecked(&fits->id));
    EXPECT_EQ(Queue(), (std::vector<std::pair<int, DWORD>>{{TRANSPORT_JOB_SEND, DWORD(fits->key)}}));
    // Queued again, the job stays one.
    EXPECT_TRUE(frame->QueueSendChecked(&fits->id));
    EXPECT_EQ(Queue().size(), 1u);
}

TEST_F(MainFrameQueueTest, ForwardLockedContentIsNotSent)
{
    // DRM support off together with the forward lock on is the pairing under which a locked
    // package is refused.
    Config_SetDword(SETTING_DWORD_IS_SUPPORT_DRM, 0, TRUE);
    Config_SetDword(SETTING_DWORD_ENABLE_DRM_FORWARD_LOCK, 1, TRUE);
    auto locked = NewMessage(PR_IPM_OUTBOX_ENTRYID, 1, true);
    WriteForwardLockedPackage(device, locked->message.get());
    Auto_AddResponder(Auto_PressButton(IDOK));

    EXPECT_FALSE(frame->QueueSendChecked(&locked->id));

    const std::vector<AUTO_MODAL_EVENT> boxes = Auto_ReadModalJournal();
    ASSERT_EQ(boxes.size(), 1u);
    // The text names the lock and not the size, so the refusal came from the right check.
    EXPECT_EQ(boxes[0].text, std::u16string(Res_LoadUiString(IDS_SEND_FORWARD_LOCKED)));
    EXPECT_TRUE(Queue().empty());
}

TEST_F(MainFrameQueueTest, ARejectThatIsNotSentDeletesTheEntryAfterHalfASecond)
{
    SYSTEMTIME start = {2026, 3, 2, 10, 14, 25, 30, 0};
    // With a driven clock the tick count moves only as the code waits, so the delay can be
    // compared with exactly 500 and not with a range.
    Test_DriveClock(start);
    Config_SetDword(SETTING_DWORD_SEND_REJECT_PDU, 0, TRUE);
    auto notification = NewMessage(PR_STORE_INBOX_ENTRYID, 3, false);
    const DWORD before = GetTickCount();

    EXPECT_FALSE(frame->QueueNotificationJob(&notification->id, TRANSPORT_JOB_REJECT));

    EXPECT_EQ(GetTickCount() - before, 500u);
    // A null result means that the entry can no longer be opened: it was deleted although no
    // reject was sent.
    EXPECT_EQ(Store_OpenMessage(notification->id.cb, notification->id.lpb), nullptr);
    EXPECT_TRUE(Queue().empty());
    // Back to the host's clock before the second half, which measures no time.
    Test_UseHostClock();

    Config_SetDword(SETTING_DWORD_SEND_REJECT_PDU, 1, TRUE);
    auto sent = NewMessage(PR_STORE_INBOX_ENTRYID, 3, false);
    EXPECT_TRUE(frame->QueueNotificationJob(&sent->id, TRANSPORT_JOB_REJECT));
    EXPECT_EQ(Queue(), (std::vector<std::pair<int, DWORD>>{{TRANSPORT_JOB_REJECT, DWORD(sent->key)}}));
    // A retrieve against the queued reject is refused, and its object freed.
    EXPECT_FALSE(frame->QueueRetrieveById(&sent->id));
    // The refused retrieve has neither replaced the reject nor been added beside it.
    EXPECT_EQ(Queue().size(), 1u);
}

TEST_F(MainFrameQueueTest, AReadReportIsQueuedOnlyWhenAllowed)
{
    auto message = NewMessage(PR_STORE_INBOX_ENTRYID, 1, true);
    Config_SetDword(SETTING_DWORD_ALLOW_SEND_READ_REPORT, 0, TRUE);
    EXPECT_FALSE(frame->QueueReadReport(message->message.get()));
    EXPECT_TRUE(Queue().empty());
    Config_SetDword(SETTING_DWORD_ALLOW_SEND_READ_REPORT, 1, TRUE);
    // The same message as in the refused call, so the setting alone makes the difference.
    EXPECT_TRUE(frame->QueueReadReport(message->message.get()));
    EXPECT_EQ(Queue(), (std::vector<std::pair<int, DWORD>>{{TRANSPORT_JOB_READ_REPORT, DWORD(message->key)}}));
}

TEST_F(MainFrameQueueTest, StoppingAQueuedJobDropsIt)
{
    auto send = Queued(PR_IPM_OUTBOX_ENTRYID, 1, TRANSPORT_JOB_SEND);
    // State 6 goes in through QueueForward; a second job of another message is needed to show that
    // only the named one is dropped.
    auto forward = NewMessage(PR_IPM_OUTBOX_ENTRYID, 6, true);
    EXPECT_TRUE(frame->QueueForward(&forward->id));
    ASSERT_EQ(Queue().size(), 2u);

    EXPECT_TRUE(frame->StopJobOfMessage(send->message.get(), FALSE, FALSE));

    EXPECT_EQ(Queue(), (std::vector<std::pair<int, DWORD>>{{TRANSPORT_JOB_FORWARD, DWORD(forward->key)}}));
    EXPECT_TRUE(frame->foreignThreads.empty());
}

}  // namespace
}  // namespace main_frame
