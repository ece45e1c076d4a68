// Jobs that run: from the queue through the connection to the MM1 worker and
// the local centre, and back to the frame's completion hooks; the
// connection requests, a failed connection, cancels, dropped jobs, the MDN
// header and the shutdown.
#include <algorithm>

#include "TransportWndFixture.h"
#include "core/net/EventHub.h"
#include "core/net/OwnNumber.h"

namespace twnd {
namespace {

// All three lie in the byte that the tests cut out with 0x00FF0000, so a comparison fails when
// another bit of that byte is set as well and ignores the rest of the flags word.
constexpr DWORD kSendingFlags = 0x40000;
constexpr DWORD kQueuedSendFlags = 0x20000;
constexpr DWORD kSendFailedFlags = 0x80000;

// Reads the whole journal anew on each call and keeps its order, so a test can count the calls
// before and after a step and take the last one as the newest.
std::vector<TEST_CONNMGR_CALL> ConnMgrCalls(const std::string &kind)
{
    std::vector<TEST_CONNMGR_CALL> calls;
    for (const TEST_CONNMGR_CALL &call : Test_ReadConnMgrJournal()) {
        if (call.call == kind)
            calls.push_back(call);
    }
    return calls;
}

std::string Braced(const GUID &guid)
{
    WCHAR text[40] = {};
    StringFromGUID2(guid, text, 40);
    // The text is 36 characters and two braces, 38 in all, and the terminator stays out. It is
    // plain ASCII, so narrowing each WCHAR to char loses nothing.
    return std::string(text, text + 38);
}

// The profile of the current network names its connection so.
void UseConnectionName(const std::u16string &name)
{
    MM1_CONFIG cfg;
    Mm1_GetDefaultConfig(MM1_NETWORK_GSM, &cfg);
    // The zeros remove the default name and also end the new one, since the copy writes no
    // terminator. Without them a shorter name would keep the tail of the old. The name must be
    // shorter than the array.
    std::fill(std::begin(cfg.connection), std::end(cfg.connection), u'\0');
    std::copy(name.begin(), name.end(), cfg.connection);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(Mm1_SaveProfile(&cfg, 1), 1);
}

TEST_F(TransportWndTest, AQueuedSendRunsThroughTheConnectionAndTheWorkerAndComesBack)
{
    auto send = Outgoing();
    const DWORD key = KeyOf(send.get());
    auto view = Reopen(send.get());
    ASSERT_TRUE(Enqueue(send, TRANSPORT_JOB_SEND));
    EXPECT_TRUE(frame->Kick());
    ASSERT_TRUE(UntilDone(kSendDone));

    // Started before the worker took it, flags still those of the queue;
    // the start flags were set before the worker ran.
    const std::vector<int> order = frame->Order();
    const auto start = std::find(order.begin(), order.end(), int(kSendStart));
    ASSERT_NE(start, order.end());
    EXPECT_LT(start - order.begin(), std::find(order.begin(), order.end(), int(kWorkerBusy)) - order.begin());
    // Each SlotCall holds the flags as they were when its hook ran. That is why the same message
    // can show 0x20000 here and 0x40000 in the record of its end.
    const SlotCall started = frame->CallsOf(kSendStart)[0];
    EXPECT_EQ(started.key, key);
    EXPECT_EQ(started.flags & 0x00FF0000, kQueuedSendFlags);
    const SlotCall done = frame->CallsOf(kSendDone)[0];
    EXPECT_EQ(done.wParam, WPARAM(0));
    EXPECT_EQ(done.key, key);
    EXPECT_EQ(done.flags & 0x00FF0000, kSendingFlags);
    // The current thread is the test's own, the one that pumps the window's messages, so no hook
    // may run directly on another thread.
    for (const SlotCall &call : frame->calls)
        EXPECT_EQ(call.thread, GetCurrentThreadId()) << "slot " << call.slot;
    EXPECT_EQ(frame->Running(), nullptr);
    EXPECT_TRUE(frame->QueuedKeys().empty());

    // The connection was asked for once, for exclusive use.
    const std::vector<TEST_CONNMGR_CALL> requests = ConnMgrCalls("request");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].exclusive);
    // Phone B was told of the message. Reading its pushes makes its device
    // the process's, which takes the frame's window out of reach: a window
    // belongs to the device it was made on, so the frame goes first.
    frame.reset();
    EXPECT_EQ(mmsc_test::TakePushBodies(b).size(), 1u);
    // Makes phone A's device the process's again after phone B's was read, so that what follows
    // the test finds the device it began with.
    Test_SetDevice(a.Root().c_str());
}

TEST_F(TransportWndTest, TheStatusTextIsTheCentresTextOfTheLastOperation)
{
    CString text;
    // No operation has run yet, so there is no text to give; the same call succeeds once the
    // centre has answered the send.
    EXPECT_FALSE(frame->GetStatusText(&text));
    centre->AddFault(mmsc::RequestKind::Send, 1, mmsc_test::StatusFault(0xE2, "Sending refused"));
    auto send = Outgoing();
    ASSERT_TRUE(Enqueue(send, TRANSPORT_JOB_SEND));
    ASSERT_TRUE(frame->Kick());
    ASSERT_TRUE(UntilDone(kSendDone));
    EXPECT_NE(frame->CallsOf(kSendDone)[0].wParam, WPARAM(0));
    EXPECT_TRUE(frame->GetStatusText(&text));
    EXPECT_EQ(std::u16string(text), u"Sending refused");
}

TEST_F(TransportWndTest, ConnectAsksForTheProfilesDestinationByDescriptionOrByGuid)
{
    // The setting decides how the connection name is read: as a description to look up, or as a
    // GUID in text form. In the last row a description stands where a GUID is expected, so Connect
    // must fail and the destination is not compared.
    const struct {
        const char *name;
        DWORD byGuid;
        std::u16string connection;
        BOOL reuse;
        BOOL result;
        GUID destination;
    } cases[] = {
        {"description, exclusive", 0, CONNMGR_DEST_WAP_NAME, FALSE, TRUE, CONNMGR_DEST_WAP},
        {"description, shared", 0, CONNMGR_DEST_INTERNET_NAME, TRUE, TRUE, CONNMGR_DEST_INTERNET},
        {"GUID", 1, u"{436EF144-B4FB-4863-A041-8F905A62C572}", FALSE, TRUE, CONNMGR_DEST_INTERNET},
        {"GUID setting, a description", 1, CONNMGR_DEST_WAP_NAME, FALSE, FALSE, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MakeFrame();
        // Profile and setting are written after the frame is made, so a case passes only if
        // Connect goes by their present values and not by some read earlier.
        UseConnectionName(c.connection);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_CONNECT_VIA_MATCH_BY_ID, c.byGuid, TRUE));
        const size_t before = ConnMgrCalls("request").size();
        EXPECT_EQ(frame->Connect(c.reuse), c.result);
        if (!c.result) {
            // A name that cannot be read as a GUID must stop Connect before it reaches the
            // connection manager, so the journal has not grown.
            EXPECT_EQ(ConnMgrCalls("request").size(), before);
            continue;
        }
        // The journal still holds the requests of the earlier cases. Waiting for it to grow past
        // the old count makes sure that back() is this case's request.
        ASSERT_TRUE(Until([&] { return ConnMgrCalls("request").size() > before; }));
        const TEST_CONNMGR_CALL request = ConnMgrCalls("request").back();
        EXPECT_EQ(request.destination, Braced(c.destination));
        EXPECT_EQ(request.exclusive, !c.reuse);
    }
}

TEST_F(TransportWndTest, WithOtherDataConnectionsUpKickAsksForTheConnectionAgainInsteadOfDispatching)
{
    ASSERT_TRUE(frame->Connect(FALSE));
    ASSERT_TRUE(UntilDone(kConnectionStatus));
    ASSERT_EQ(frame->Connection()->Status(), CONNMGR_STATUS_CONNECTED);
    const DWORD key = EnqueueNew(TRANSPORT_JOB_SEND, PR_IPM_OUTBOX_ENTRYID);
    // Written only after the connection is up, so the first Connect is not affected and the Kick
    // below is the first to meet the count of 2.
    ASSERT_TRUE(Reg_WriteDword(CELLULAR_CONNECTIONS_KEY, CONNECTIONS_COUNT_VALUE, 2, FALSE, HKEY_LOCAL_MACHINE));
    EXPECT_TRUE(frame->Kick());
    EXPECT_TRUE(frame->CallsOf(kJobDispatched).empty());
    // The connection reports itself connected again, and that dispatches.
    ASSERT_TRUE(Until([&] { return !frame->CallsOf(kJobDispatched).empty(); }));
    // One report came from the Connect at the start, the other from the Kick. The single journal
    // entry below shows that the second round was served by the connection already held.
    EXPECT_EQ(frame->CallsOf(kConnectionStatus).size(), 2u);
    EXPECT_EQ(frame->CallsOf(kConnectionStatus)[1].lParam, 0);
    EXPECT_EQ(frame->CallsOf(kJobDispatched)[0].key, key);
    EXPECT_EQ(ConnMgrCalls("request").size(), 1u);
}

TEST_F(TransportWndTest, AJobTheFrameHoldsBackStaysFirstInTheQueue)
{
    const DWORD first = EnqueueNew(TRANSPORT_JOB_SEND, PR_IPM_OUTBOX_ENTRYID);
    const DWORD second = EnqueueNew(TRANSPORT_JOB_SEND, PR_IPM_OUTBOX_ENTRYID);
    frame->holdJobs = true;
    ASSERT_TRUE(frame->Kick());
    // The connection has to be up before the queue is checked: without one the jobs would stay
    // queued anyway, and the hold would not be tested.
    ASSERT_TRUE(UntilDone(kConnectionStatus));
    ASSERT_EQ(frame->Connection()->Status(), CONNMGR_STATUS_CONNECTED);
    EXPECT_EQ(frame->Running(), nullptr);
    EXPECT_EQ(frame->QueuedKeys(), (std::vector<DWORD>{first, second}));
    EXPECT_TRUE(frame->CallsOf(kJobDispatched).empty());

    frame->holdJobs = false;
    // With the connection up this Kick dispatches before it returns, so the result is read without
    // pumping. Only the first job goes out; the second stays behind it.
    ASSERT_TRUE(frame->Kick());
    const std::vector<SlotCall> dispatched = frame->CallsOf(kJobDispatched);
    ASSERT_EQ(dispatched.size(), 1u);
    EXPECT_EQ(dispatched[0].key, first);
}

TEST_F(TransportWndTest, AFailedConnectionEndsTheDueJobWithMinus201AndLeavesAWaitingSendAlone)
{
    SetConnMgrScript(CONNMGR_OUTCOME_VALUE, CONNMGR_STATUS_CONNECTIONFAILED);
    auto waiting = NewMessage(PR_IPM_OUTBOX_ENTRYID);
    const DWORD waitingKey = KeyOf(waiting.get());
    ASSERT_TRUE(waiting->GetProps()->SetRetryCountdown(2));
    ASSERT_TRUE(Enqueue(waiting, TRANSPORT_JOB_SEND, TRUE));
    ASSERT_TRUE(frame->Kick());
    // This wait is meant to run out: for the full 500 ms no completion may arrive, because the
    // only job is still counting down its retry.
    EXPECT_FALSE(Until([&] { return !frame->CallsOf(kSendDone).empty(); }, std::chrono::milliseconds(500)));

    const DWORD due = EnqueueNew(TRANSPORT_JOB_SEND, PR_IPM_OUTBOX_ENTRYID);
    const DWORD response = EnqueueNew(TRANSPORT_JOB_NOTIFY_RESPONSE, PR_STORE_INBOX_ENTRYID, 3);
    ASSERT_TRUE(frame->Kick());
    ASSERT_TRUE(UntilDone(kNotifyRespDone));
    ASSERT_TRUE(UntilDone(kSendDone));
    const SlotCall responded = frame->CallsOf(kNotifyRespDone)[0];
    EXPECT_EQ(responded.key, response);
    // A notify response packs its result into the high word and the job type into the low one:
    // -201 is 0xFFFFFF37, shifted it is 0xFF370000, and the type is put in below. The shift is
    // done on an unsigned value because the number is negative. A send reports the bare -201.
    EXPECT_EQ(int(responded.wParam), int((unsigned(-201) << 16) | TRANSPORT_JOB_NOTIFY_RESPONSE));
    const SlotCall sent = frame->CallsOf(kSendDone)[0];
    EXPECT_EQ(sent.key, due);
    EXPECT_EQ(int(sent.wParam), -201);
    EXPECT_EQ(frame->QueuedKeys(), std::vector<DWORD>{waitingKey});
    EXPECT_TRUE(frame->CallsOf(kJobDispatched).empty());

    // While paused, a failure fails nothing.
    auto again = NewMessage(PR_IPM_OUTBOX_ENTRYID);
    ASSERT_TRUE(Enqueue(again, TRANSPORT_JOB_SEND));
    frame->SetRadioOff(1);
    // The failure is sent to the window by hand, with 2 in lParam where the report of a working
    // connection carries 0. The count of one below is the send that failed earlier.
    frame->SendMessage(WM_MMS_CONNECTION_STATUS, 0, 2);
    Pump();
    EXPECT_EQ(frame->CallsOf(kSendDone).size(), 1u);
    EXPECT_EQ(frame->Running(), nullptr);
}

TEST_F(TransportWndTest, JobsThatCanNeverRunAreDroppedAndTheNextOneRuns)
{
    auto gone = Outgoing();
    SBinary entry{};
    // The entry identifier is taken while the message is still at hand, since the deletion below
    // needs it after the queue has been given the message. It is freed once the deletion is done.
    ASSERT_TRUE(gone->GetProps()->GetEntryId(&entry));
    ASSERT_TRUE(Enqueue(gone, TRANSPORT_JOB_SEND));
    auto next = Outgoing();
    const DWORD nextKey = KeyOf(next.get());
    ASSERT_TRUE(Enqueue(next, TRANSPORT_JOB_SEND));

    CStoreHelper helper(store.store);
    ENTRYLIST list = {1, &entry};
    ASSERT_EQ(helper.DeleteMessages(PR_IPM_OUTBOX_ENTRYID, &list), S_OK);
    SBinary_Free(&entry);
    // A type the worker does not run can never run either; it stands first.
    EnqueueNew(9);
    // Neither the deletion nor the odd type takes a job out of the queue by itself; all three are
    // still there until Kick looks at them. Dropped jobs then leave without a dispatch call, which
    // is why just one is recorded.
    ASSERT_EQ(frame->QueuedKeys().size(), 3u);

    ASSERT_TRUE(frame->Kick());
    ASSERT_TRUE(UntilDone(kSendDone));
    const std::vector<SlotCall> dispatched = frame->CallsOf(kJobDispatched);
    ASSERT_EQ(dispatched.size(), 1u);
    EXPECT_EQ(dispatched[0].key, nextKey);
    EXPECT_EQ(frame->CallsOf(kSendDone)[0].wParam, WPARAM(0));
    EXPECT_TRUE(frame->QueuedKeys().empty());
}

TEST_F(TransportWndTest, JobFinishedCancelsTheRunningJobThroughTheWorker)
{
    // The stall is far longer than the steps up to the cancel, so the send cannot end by itself
    // first.
    centre->AddFault(mmsc::RequestKind::Send, 1, mmsc_test::StallFault(15000));
    auto send = Outgoing();
    // A second object on the same stored message, with which the test can still name the job after
    // the first has gone to the queue.
    auto view = Reopen(send.get());
    ASSERT_TRUE(Enqueue(send, TRANSPORT_JOB_SEND));
    ASSERT_TRUE(frame->Kick());
    ASSERT_TRUE(UntilDone(kWorkerBusy));

    EXPECT_TRUE(frame->JobFinished(view.get(), 0, TRUE, TRUE));
    // The cancel only marks the running job, and the worker has yet to end it. The marks are
    // therefore read before messages are pumped again, as the completion takes the job away.
    ASSERT_NE(frame->Running(), nullptr);
    EXPECT_EQ(frame->Running()->cancelResult, 0);
    EXPECT_EQ(frame->Running()->keep, 1);
    EXPECT_EQ(frame->Running()->requeue, 1);
    ASSERT_TRUE(UntilDone(kSendDone));
    EXPECT_EQ(int(frame->CallsOf(kSendDone)[0].wParam), TRANSPORT_RESULT_CANCELLED);
}

TEST_F(TransportWndTest, DroppingTheLastJobEndsAnIdleConnectionWhenAutoDisconnectIsOn)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_AUTO_DISCONNECT, 1, TRUE));
    auto message = NewMessage(PR_IPM_OUTBOX_ENTRYID);
    auto view = Reopen(message.get());
    ASSERT_TRUE(Enqueue(message, TRANSPORT_JOB_SEND));
    // Holding the job lets the connection come up while the job is still queued, so the next call
    // drops a waiting job and not a running one.
    frame->holdJobs = true;
    ASSERT_TRUE(frame->Kick());
    ASSERT_TRUE(Until([&] { return frame->Connection()->Status() == CONNMGR_STATUS_CONNECTED; }));

    EXPECT_TRUE(frame->JobFinished(view.get(), 0, FALSE, FALSE));
    EXPECT_TRUE(frame->QueuedKeys().empty());
    // Read without pumping, so the disconnect has to happen within JobFinished, once the queue is
    // empty and nothing runs.
    EXPECT_EQ(frame->Connection()->Status(), CONNMGR_STATUS_DISCONNECTED);
    EXPECT_EQ(ConnMgrCalls("release").size(), 1u);
}

// The process's event hub for one test, on a SIM of the home network.
class HomeSimHub {
public:
    // The SIM and network values are in the registry before the hub is made. The IMSI starts with
    // 31026, the same digits as the home network value. EXPECT is used because ASSERT cannot
    // return from a constructor.
    HomeSimHub()
    {
        EXPECT_TRUE(Reg_WriteDword(SIM_STATE_KEY, u"Present", 1, FALSE, HKEY_LOCAL_MACHINE));
        EXPECT_TRUE(Reg_WriteString(SIM_STATE_KEY, SIM_IMSI_VALUE, u"310260123456789", FALSE, HKEY_LOCAL_MACHINE));
        EXPECT_TRUE(Reg_WriteString(RADIO_STATE_KEY, RADIO_HOME_NETWORK_VALUE, u"31026", FALSE, HKEY_LOCAL_MACHINE));
        m_hub = std::make_unique<CEventHub>();
        QVR_Global::GetGlobal()->m_pEventHub = m_hub.get();
    }
    // The global pointer does not own the hub. This body runs before m_hub is destroyed, so the
    // pointer is cleared while the hub still exists.
    ~HomeSimHub() { QVR_Global::GetGlobal()->m_pEventHub = nullptr; }
    HomeSimHub(const HomeSimHub &) = delete;
    HomeSimHub &operator=(const HomeSimHub &) = delete;

private:
    std::unique_ptr<CEventHub> m_hub;
};

TEST_F(TransportWndTest, OnTheGsmSideOfAHomeSimADispatchWritesTheMdnAndTheEndOfTheJobRemovesIt)
{
    for (int id : {SETTING_DWORD_IS_SUPPORT_CDMA, SETTING_DWORD_ENABLE_CDMA_TIME_STAMP, SETTING_DWORD_MULTI_NETWORK_FLAG})
        ASSERT_TRUE(Config_SetDword(id, 1, TRUE));
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_LAST_SCANNED_NETWORK_TYPE, 0, TRUE));
    ASSERT_TRUE(Config_SetString(SETTING_STRING_CDMA_MDN, u"5550001", TRUE));
    const HomeSimHub hub;
    const int header = Config_GetMdnHeaderSettings().first;
    CString value;
    // Empty beforehand, so the number found later can only have been put there by the dispatch.
    ASSERT_TRUE(Config_GetString(header, &value, 64)->IsEmpty());

    // The centre holds the send, so the header can be read while it runs.
    centre->AddFault(mmsc::RequestKind::Send, 1, mmsc_test::StallFault(1500));
    auto send = Outgoing();
    ASSERT_TRUE(Enqueue(send, TRANSPORT_JOB_SEND));
    ASSERT_TRUE(frame->Kick());
    ASSERT_TRUE(UntilDone(kSendStart));
    // The start hook has run and the stalled send is still open, so the header must be written by
    // now. The number is searched for, so other text around it does no harm.
    EXPECT_NE(std::u16string(*Config_GetString(header, &value, 64)).find(u"5550001"), std::u16string::npos);
    ASSERT_TRUE(UntilDone(kSendDone));
    EXPECT_TRUE(Config_GetString(header, &value, 64)->IsEmpty());
}

TEST_F(TransportWndTest, ShutdownFailsTheSendsAndLeavesNothingRunning)
{
    centre->AddFault(mmsc::RequestKind::Send, 1, mmsc_test::StallFault(15000));
    // The queue gets the messages themselves; these second objects let the test set the countdown
    // and read the flags after the shutdown.
    std::vector<std::unique_ptr<CMMSMessage>> views;
    for (int i = 0; i < 3; ++i) {
        auto send = Outgoing();
        views.push_back(Reopen(send.get()));
        ASSERT_TRUE(Enqueue(send, TRANSPORT_JOB_SEND));
    }
    // One waits for its retry, so the retry thread runs.
    ASSERT_TRUE(views[2]->GetProps()->SetRetryCountdown(3));
    ASSERT_TRUE(frame->Kick());
    ASSERT_TRUE(UntilDone(kWorkerBusy));
    ASSERT_NE(frame->Running(), nullptr);
    ASSERT_TRUE(frame->RetryThreadSet());
    ASSERT_TRUE(frame->Owns(true, true, true, true));

    // The checks that follow do not pump, so everything must be ended and released by the time
    // Shutdown returns, although the centre would hold the send for 15 seconds.
    EXPECT_TRUE(frame->Shutdown());
    for (const auto &view : views)
        EXPECT_EQ(FlagsOf(view.get()) & 0x00FF0000, kSendFailedFlags);
    EXPECT_EQ(frame->Running(), nullptr);
    EXPECT_TRUE(frame->QueuedKeys().empty());
    EXPECT_TRUE(frame->Owns(false, false, false, false));
    EXPECT_FALSE(frame->RetryThreadSet());
    // The retry wake-up is registered as a user notification; one left behind would still wake the
    // device after the transport has gone.
    EXPECT_TRUE(Test_ListUserNotifications().empty());

    // Nothing of the transport reaches the window afterwards, and it starts
    // nothing again.
    const size_t calls = frame->calls.size();
    EXPECT_FALSE(frame->Kick());
    EXPECT_FALSE(Until([&] { return frame->calls.size() > calls; }, std::chrono::seconds(1)));
    // Shutdown may be called again when everything is already down, and still reports success.
    EXPECT_TRUE(frame->Shutdown());
}

}  // namespace
}  // namespace twnd
