// The transport window's queue without the network: where jobs go, which
// are duplicates, how jobs end, and what the queue answers, also to another
// process.
#include <algorithm>
#include <atomic>
#include <thread>

#include "TransportWndFixture.h"

namespace twnd {
namespace {

// Drives the frame's job queue by direct calls and reads the result back as keys, head first, and
// as flags and retry counters of the messages. Jobs enter through Enqueue or EnqueueNew,
// NextJob(FALSE) moves one into the running slot, and JobFinished, RequeueRunningJob,
// EndRunningJob or RemoveJobs takes jobs out of their place again. A new job takes over the test's
// message object, so tests fetch the raw pointer or the key before queueing, or work on a second
// object from Reopen. The last tests put the same question to the window from another process.
constexpr DWORD kReadBit = 0x1;
// Comparisons keep the high half and the read bit, so other low bits of a message's flags cannot
// upset them.
constexpr DWORD kStateMask = 0xFFFF0000;

TEST_F(TransportWndTest, TheSameSendQueuedTwiceIsOneJobDueAtOnce)
{
    auto send = NewMessage(PR_IPM_OUTBOX_ENTRYID);
    CMMSMessage *queued = send.get();
    ASSERT_TRUE(queued->GetProps()->SetFlags(kReadBit, FALSE, FALSE));
    ASSERT_TRUE(Enqueue(send, TRANSPORT_JOB_SEND));
    // The read bit set just above is gone: a fresh send clears it along with setting 0x20000.
    EXPECT_EQ(FlagsOf(queued) & (kStateMask | kReadBit), 0x20000u);
    // A retry pending, then the same message asked for again.
    ASSERT_TRUE(queued->GetProps()->SetRetryCountdown(4));
    // Countdown and count get different values to tell them apart: asking again clears the
    // countdown from 4 to 0, so the job is due, but leaves the count of 2 alone.
    ASSERT_TRUE(queued->GetProps()->SetRetryCount(2));
    auto again = Reopen(queued);
    BOOL already = FALSE;
    EXPECT_TRUE(Enqueue(again, TRANSPORT_JOB_SEND, FALSE, FALSE, &already));
    EXPECT_TRUE(already);
    // Enqueue gives up the pointer only for a new job. A duplicate returns TRUE as well, so the
    // already flag is what tells the caller that it still owns its object.
    ASSERT_NE(again, nullptr) << "the caller keeps its object";
    EXPECT_EQ(frame->QueuedKeys(), std::vector<DWORD>{KeyOf(queued)});
    EXPECT_EQ(queued->GetProps()->GetRetryCountdown(), 0);
    EXPECT_EQ(queued->GetProps()->GetRetryCount(), 2);
}

// Refusal goes by message, not by object: the retrieve comes in on a second object of the same
// store entry. It must hold both while the reject waits in the queue and after NextJob has moved
// it to the running slot.
TEST_F(TransportWndTest, ARetrieveIsRefusedWhileARejectOfItsMessageIsQueuedOrRunning)
{
    auto notification = NewMessage(PR_STORE_INBOX_ENTRYID, 3);
    CMMSMessage *rejected = notification.get();
    ASSERT_TRUE(Enqueue(notification, TRANSPORT_JOB_REJECT));
    auto retrieve = Reopen(rejected);
    EXPECT_FALSE(Enqueue(retrieve, TRANSPORT_JOB_RETRIEVE));

    TRANSPORT_JOB *running = frame->NextJob(FALSE);
    ASSERT_NE(running, nullptr);
    ASSERT_EQ(running, frame->Running());
    EXPECT_FALSE(Enqueue(retrieve, TRANSPORT_JOB_RETRIEVE));
    ASSERT_NE(retrieve, nullptr);

    // Another message's retrieve is taken; so is this one once the running
    // reject was cancelled without failure.
    EXPECT_NE(EnqueueNew(TRANSPORT_JOB_RETRIEVE, PR_STORE_INBOX_ENTRYID, 3), 0u);
    EXPECT_FALSE(frame->JobFinished(rejected, 0, TRUE, FALSE)) << "no worker answers the cancel";
    // The reject still sits in the running slot here. The retrieve below is taken because of the
    // cancel result of 0, not because the job has gone.
    EXPECT_EQ(frame->Running()->cancelResult, 0);
    EXPECT_TRUE(Enqueue(retrieve, TRANSPORT_JOB_RETRIEVE));
}

// Sends line up at the tail in order of arrival. Retrieves go in front of earlier retrieves but
// behind responses and rejects, so the newest retrieve runs first: B, queued after A, stands ahead
// of it. A later response goes to the very head.
TEST_F(TransportWndTest, JobsTakeTheirPlacesByType)
{
    const DWORD s = EnqueueNew(TRANSPORT_JOB_SEND, PR_IPM_OUTBOX_ENTRYID);
    const DWORD retrieveA = EnqueueNew(TRANSPORT_JOB_RETRIEVE);
    const DWORD reject = EnqueueNew(TRANSPORT_JOB_REJECT);
    const DWORD response = EnqueueNew(TRANSPORT_JOB_NOTIFY_RESPONSE);
    ASSERT_EQ(frame->QueuedKeys(), (std::vector<DWORD>{response, reject, retrieveA, s}));

    const DWORD retrieveB = EnqueueNew(TRANSPORT_JOB_RETRIEVE);
    EXPECT_EQ(frame->QueuedKeys(), (std::vector<DWORD>{response, reject, retrieveB, retrieveA, s}));
    const DWORD t = EnqueueNew(TRANSPORT_JOB_SEND, PR_IPM_OUTBOX_ENTRYID);
    EXPECT_EQ(frame->QueuedKeys(), (std::vector<DWORD>{response, reject, retrieveB, retrieveA, s, t}));
    const DWORD response2 = EnqueueNew(TRANSPORT_JOB_NOTIFY_RESPONSE);
    EXPECT_EQ(frame->QueuedKeys(), (std::vector<DWORD>{response2, response, reject, retrieveB, retrieveA, s, t}));

    // Read reports, forwards and types the worker does not know go where
    // retrieves go; a job asked for at the head goes there.
    const DWORD report = EnqueueNew(TRANSPORT_JOB_READ_REPORT);
    const DWORD forward = EnqueueNew(TRANSPORT_JOB_FORWARD, PR_STORE_INBOX_ENTRYID, 6);
    // Type 9 stands for a type unknown to the worker; it is still queued, not refused, and lands
    // ahead of the forward queued just before it.
    const DWORD other = EnqueueNew(9);
    EXPECT_EQ(frame->QueuedKeys(), (std::vector<DWORD>{response2, response, reject, other, forward, report, retrieveB,
                                                       retrieveA, s, t}));
    auto urgent = NewMessage(PR_IPM_OUTBOX_ENTRYID);
    const DWORD first = KeyOf(urgent.get());
    // Without the atHead argument this send would join the tail behind t.
    ASSERT_TRUE(Enqueue(urgent, TRANSPORT_JOB_SEND, FALSE, TRUE));
    EXPECT_EQ(frame->QueuedKeys().front(), first);
}

TEST_F(TransportWndTest, QueueingGivesEachTypeItsFlagsAndRestartsRetriesUnlessKept)
{
    // Each message starts with 0x100000, the read bit and a countdown of 3, so kept and replaced
    // values can be told apart. A retrieve turns 0x100000 into 0x1020000, while a response merely
    // adds 0x1000000 and ends at 0x1100000. Keeping retries leaves sends and retrieves untouched;
    // a forward restarts its countdown even when asked to keep it.
    const struct {
        int type;
        BOOL keepRetries;
        DWORD flags;      // state half and read bit afterwards
        int countdown;    // after a countdown of 3
    } cases[] = {
        {TRANSPORT_JOB_SEND, FALSE, 0x20000, 0},
        {TRANSPORT_JOB_SEND, TRUE, 0x100000 | kReadBit, 3},
        {TRANSPORT_JOB_RETRIEVE, FALSE, 0x1020000 | kReadBit, 0},
        {TRANSPORT_JOB_RETRIEVE, TRUE, 0x100000 | kReadBit, 3},
        {TRANSPORT_JOB_NOTIFY_RESPONSE, FALSE, 0x1100000 | kReadBit, 3},
        {TRANSPORT_JOB_READ_REPORT, FALSE, 0x10000 | kReadBit, 3},
        {TRANSPORT_JOB_FORWARD, TRUE, 0x8020000 | kReadBit, 0},
        {TRANSPORT_JOB_REJECT, FALSE, 0x1040000 | kReadBit, 3},
        {TRANSPORT_JOB_EXPIRED, FALSE, 0x1040000 | kReadBit, 3},
        {9, FALSE, 0x10000 | kReadBit, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " keep " << c.keepRetries);
        auto message = NewMessage(PR_STORE_INBOX_ENTRYID);
        CMMSMessage *queued = message.get();
        ASSERT_TRUE(queued->GetProps()->SetFlags(0x100000 | kReadBit, FALSE, FALSE));
        ASSERT_TRUE(queued->GetProps()->SetRetryCountdown(3));
        ASSERT_TRUE(Enqueue(message, c.type, c.keepRetries));
        EXPECT_EQ(FlagsOf(queued) & (kStateMask | kReadBit), c.flags);
        EXPECT_EQ(queued->GetProps()->GetRetryCountdown(), c.countdown);
    }
}

TEST_F(TransportWndTest, ASendOrForwardThatFixedDiallingForbidsIsRefusedMarkedFailedAndWarnedAbout)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SUPPORT_FDN, 1, TRUE));
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_FDN_EMULATOR, 1, TRUE));
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_FDN_TEST_COUNT, 0, TRUE));
    for (int type : {TRANSPORT_JOB_SEND, TRANSPORT_JOB_FORWARD}) {
        SCOPED_TRACE(type);
        auto message = NewMessage(PR_IPM_OUTBOX_ENTRYID);
        ASSERT_TRUE(message->GetProps()->SetRecipients(u"+15550002", u"", u""));
        EXPECT_FALSE(Enqueue(message, type));
        ASSERT_NE(message, nullptr);
        // The mask picks out one group of the high half, so the mark of 0x80000 is checked without
        // regard to the top byte.
        EXPECT_EQ(FlagsOf(message.get()) & 0x00FF0000, 0x80000u);
        MSG warning{};
        // The warning is removed as it is read; otherwise the send's warning could satisfy the
        // check in the forward's round.
        ASSERT_TRUE(PeekMessageW(&warning, frame->GetHwnd(), WM_MMS_WARNING, WM_MMS_WARNING, PM_REMOVE));
        EXPECT_EQ(warning.wParam, WPARAM(3));
        EXPECT_EQ(warning.lParam, 0);
    }
    // Only what goes out is checked.
    auto retrieve = NewMessage(PR_STORE_INBOX_ENTRYID, 3);
    ASSERT_TRUE(retrieve->GetProps()->SetRecipients(u"+15550002", u"", u""));
    EXPECT_TRUE(Enqueue(retrieve, TRANSPORT_JOB_RETRIEVE));
    // One job in all: the retrieve, to the same number that was refused above. The refused send
    // and forward left nothing behind in the queue.
    EXPECT_EQ(frame->QueuedKeys().size(), 1u);
}

// Sends count as 1 and retrieves as 2, added together. A read report gives 4 when it is alone, but
// does not show beside the others: with a send the answer is 1, not 5, and with a retrieve as well
// it is 3, not 7.
TEST_F(TransportWndTest, TheQueueTellsWhatItHolds)
{
    EXPECT_EQ(frame->GetQueuedKinds(), 0);
    const DWORD report = EnqueueNew(TRANSPORT_JOB_READ_REPORT);
    EXPECT_EQ(frame->GetQueuedKinds(), 4);
    const DWORD send = EnqueueNew(TRANSPORT_JOB_SEND, PR_IPM_OUTBOX_ENTRYID);
    EXPECT_EQ(frame->GetQueuedKinds(), 1);
    const DWORD retrieve = EnqueueNew(TRANSPORT_JOB_RETRIEVE);
    EXPECT_EQ(frame->GetQueuedKinds(), 3);

    EXPECT_EQ(frame->IsJobQueued(TRANSPORT_JOB_READ_REPORT, LPARAM(report)), 1);
    // Type and key must both match; the report's key under another type is not found.
    EXPECT_EQ(frame->IsJobQueued(TRANSPORT_JOB_SEND, LPARAM(report)), 0);
    EXPECT_FALSE(frame->IsRunningJob(TRANSPORT_JOB_READ_REPORT, report));

    // The running retrieve counts as queued and running, not as a kind.
    ASSERT_NE(frame->NextJob(FALSE), nullptr);
    EXPECT_EQ(frame->Running()->key, retrieve);
    EXPECT_EQ(frame->GetQueuedKinds(), 1);
    EXPECT_TRUE(frame->IsRunningJob(TRANSPORT_JOB_RETRIEVE, retrieve));
    EXPECT_EQ(frame->IsJobQueued(TRANSPORT_JOB_RETRIEVE, LPARAM(retrieve)), 1);
    EXPECT_EQ(frame->IsJobQueued(TRANSPORT_JOB_SEND, LPARAM(send)), 1);
    frame->RemoveJobs(0);
    EXPECT_EQ(frame->GetQueuedKinds(), 0);
}

// The queue stands as report, waiting send, due send. Peeking passes over the report for its type
// and the waiting send for its countdown of 2, and so finds the last one. Taking looks at the
// report too, and gets it from the head.
TEST_F(TransportWndTest, ADueJobIsTakenAndCountdownsGoDownByOne)
{
    auto waiting = NewMessage(PR_IPM_OUTBOX_ENTRYID);
    CMMSMessage *later = waiting.get();
    ASSERT_TRUE(later->GetProps()->SetRetryCountdown(2));
    // Retries are kept here, since a plain enqueue would reset the countdown to 0 and make this
    // send due.
    ASSERT_TRUE(Enqueue(waiting, TRANSPORT_JOB_SEND, TRUE));
    auto due = NewMessage(PR_IPM_OUTBOX_ENTRYID);
    const DWORD dueKey = KeyOf(due.get());
    ASSERT_TRUE(Enqueue(due, TRANSPORT_JOB_SEND));
    const DWORD reportKey = EnqueueNew(TRANSPORT_JOB_READ_REPORT);

    // Only sends, retrieves and forwards are looked at when peeking; a
    // peeked job stays queued.
    TRANSPORT_JOB *peeked = frame->NextJob(TRUE);
    ASSERT_NE(peeked, nullptr);
    EXPECT_EQ(peeked->key, dueKey);
    EXPECT_EQ(frame->Running(), nullptr);
    TRANSPORT_JOB *taken = frame->NextJob(FALSE);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->key, reportKey);
    EXPECT_EQ(frame->NextJob(FALSE), nullptr) << "one job runs at a time";
    // A job that waits for its retry goes back to the tail.
    frame->RequeueRunningJob();
    EXPECT_EQ(frame->Running(), nullptr);
    // A requeued job does not return to the place of its type: the report, which first stood ahead
    // of both sends, is now behind them.
    EXPECT_EQ(frame->QueuedKeys().back(), reportKey);

    frame->DecrementRetries();
    EXPECT_EQ(later->GetProps()->GetRetryCountdown(), 1);
    frame->DecrementRetries();
    // The third call finds the countdown at 0 already and must not take it below that.
    frame->DecrementRetries();
    EXPECT_EQ(later->GetProps()->GetRetryCountdown(), 0);
}

TEST_F(TransportWndTest, JobFinishedDropsAQueuedJobOnlyWithoutAFailureAndResetsTheFlagsByState)
{
    // A flags word replaces only the groups of the high half it names: the
    // queued retrieve's 0x1020000 keeps its state bits under 0x1000000.
    const struct {
        int state;
        DWORD flags;  // high half and read bit afterwards
    } cases[] = {{1, 0x10000}, {3, 0x1020000 | kReadBit}, {6, 0x8020000 | kReadBit}, {4, 0x1020000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        auto message = NewMessage(PR_STORE_INBOX_ENTRYID, c.state);
        // The second object is made before Enqueue takes the first. It outlives the dropped job,
        // so the flags can still be read through it afterwards.
        auto finished = Reopen(message.get());
        ASSERT_TRUE(Enqueue(message, TRANSPORT_JOB_RETRIEVE));
        const std::vector<DWORD> before = frame->QueuedKeys();

        // The call returns TRUE though it drops nothing, so its result does not tell whether a job
        // was removed.
        EXPECT_TRUE(frame->JobFinished(finished.get(), 1, FALSE, FALSE));
        EXPECT_EQ(frame->QueuedKeys(), before) << "a failure ends only a running job";
        EXPECT_EQ(FlagsOf(finished.get()) & (kStateMask | kReadBit), 0x1020000u);

        EXPECT_TRUE(frame->JobFinished(finished.get(), 0, FALSE, FALSE));
        EXPECT_TRUE(frame->QueuedKeys().empty());
        EXPECT_EQ(FlagsOf(finished.get()) & (kStateMask | kReadBit), c.flags);
        // Nothing queued for it any more: nothing changes.
        ASSERT_TRUE(finished->GetProps()->SetFlags(0x80000, FALSE, FALSE));
        // The value is read back, not assumed to be 0x80000, because setting flags leaves the
        // groups it does not name as they were.
        const DWORD marked = FlagsOf(finished.get());
        EXPECT_TRUE(frame->JobFinished(finished.get(), 0, FALSE, FALSE));
        EXPECT_EQ(FlagsOf(finished.get()), marked);
    }
    EXPECT_FALSE(frame->JobFinished(nullptr, 0, FALSE, FALSE));
}

// Here the caller passes the very object the queued job holds, as opposed to a second one. The
// object may go with the job, so own is not used after the call.
TEST_F(TransportWndTest, AQueuedJobFinishedWithItsOwnMessageObjectIsDroppedSafely)
{
    auto message = NewMessage(PR_STORE_INBOX_ENTRYID, 3);
    CMMSMessage *own = message.get();
    ASSERT_TRUE(Enqueue(message, TRANSPORT_JOB_RETRIEVE));
    EXPECT_TRUE(frame->JobFinished(own, 0, FALSE, FALSE));
    EXPECT_TRUE(frame->QueuedKeys().empty());
}

// RemoveJobs(1) drops the retrieves and leaves the response and the send; RemoveJobs(0) drops
// whatever is left. Messages are filed in queue order, so retrieveB, which was put ahead of
// retrieveA, comes first.
TEST_F(TransportWndTest, RemoveJobsFilesTheDroppedMessages)
{
    const DWORD send = EnqueueNew(TRANSPORT_JOB_SEND, PR_IPM_OUTBOX_ENTRYID);
    const DWORD retrieveA = EnqueueNew(TRANSPORT_JOB_RETRIEVE);
    const DWORD retrieveB = EnqueueNew(TRANSPORT_JOB_RETRIEVE);
    const DWORD response = EnqueueNew(TRANSPORT_JOB_NOTIFY_RESPONSE);

    frame->RemoveJobs(1);
    EXPECT_EQ(frame->QueuedKeys(), (std::vector<DWORD>{response, send}));
    std::vector<SlotCall> filed = frame->CallsOf(kFileIntoDisplayFolder);
    ASSERT_EQ(filed.size(), 2u);
    EXPECT_EQ(filed[0].key, retrieveB);
    EXPECT_EQ(filed[1].key, retrieveA);
    for (const SlotCall &call : filed) {
        EXPECT_EQ(call.wParam, WPARAM(1));
        EXPECT_EQ(call.lParam, 0);
    }

    frame->RemoveJobs(0);
    EXPECT_TRUE(frame->QueuedKeys().empty());
    filed = frame->CallsOf(kFileIntoDisplayFolder);
    // The recorded calls were not cleared, so this is the total: two retrieves from the first
    // round, then the response and the send.
    ASSERT_EQ(filed.size(), 4u);
    EXPECT_EQ(filed[2].key, response);
    EXPECT_EQ(filed[3].key, send);
}

// Filing a dropped job may run a nested message loop, and what it runs may
// drop jobs of the queue too: each job is filed once, none is touched after
// it went.
TEST_F(TransportWndTest, RemoveJobsHoldsWhenFilingDropsJobsToo)
{
    const DWORD send = EnqueueNew(TRANSPORT_JOB_SEND, PR_IPM_OUTBOX_ENTRYID);
    const DWORD retrieveA = EnqueueNew(TRANSPORT_JOB_RETRIEVE);
    const DWORD retrieveB = EnqueueNew(TRANSPORT_JOB_RETRIEVE);
    const DWORD retrieveC = EnqueueNew(TRANSPORT_JOB_RETRIEVE);
    // The nested call drops all types, so it also takes the send, which the outer RemoveJobs(1)
    // would have left, and the retrieves the outer call has yet to reach.
    frame->whileFiling = [&] { frame->RemoveJobs(0); };

    frame->RemoveJobs(1);

    EXPECT_TRUE(frame->QueuedKeys().empty());
    std::vector<DWORD> filed;
    for (const SlotCall &call : frame->CallsOf(kFileIntoDisplayFolder))
        filed.push_back(call.key);
    // Both lists are sorted because the order of nested and outer filing is left open. Comparing
    // whole lists still catches a job filed twice or not at all.
    std::sort(filed.begin(), filed.end());
    std::vector<DWORD> all{send, retrieveA, retrieveB, retrieveC};
    std::sort(all.begin(), all.end());
    EXPECT_EQ(filed, all);
}

TEST_F(TransportWndTest, KickDoesNothingWhilePausedAndGivesZeroForAnEmptyQueue)
{
    EXPECT_FALSE(frame->Kick());
    EnqueueNew(TRANSPORT_JOB_SEND, PR_IPM_OUTBOX_ENTRYID);
    frame->SetRadioOff(1);
    // TRUE means that jobs are waiting, not that one was started: with the radio off no connection
    // is made.
    EXPECT_TRUE(frame->Kick());
    EXPECT_EQ(frame->Connection(), nullptr);
    // Showing that nothing happens takes the full 300 ms of pumping, as a late hook call would
    // otherwise be missed.
    EXPECT_FALSE(Until([&] { return !frame->calls.empty(); }, std::chrono::milliseconds(300)));
}

// Asked from another process, as the read form asks.
class JobQueuedFromOutside : public TransportWndTest {
protected:
    // The tool runs on a helper thread because this thread owns the window and has to keep pumping
    // to answer the message; waiting for the tool here would block both sides. The results are
    // read after the join, and the answer is the first line of the tool's output.
    std::string Ask(WPARAM type, DWORD key)
    {
        std::string out, err;
        int status = -1;
        std::atomic<bool> done{false};
        std::thread helper([&] {
            status = RunTool(a.Root(),
                             "tessaly-winhelper --send Ppc_WndCls_MainFrme " + std::to_string(WM_MMS_IS_JOB_QUEUED) +
                                 " " + std::to_string(type) + " " + std::to_string(key),
                             &out, &err);
            done = true;
        });
        Until([&] { return done.load(); });
        helper.join();
        EXPECT_EQ(status, 0) << err;
        return out.substr(0, out.find('\n'));
    }
};

// The two jobs belong to different messages. The expired job, though queued second, goes ahead of
// the retrieve, so the retrieve is asked about first while waiting and then while running; the
// answer must be the same.
TEST_F(JobQueuedFromOutside, ARunningRetrieveIsQueuedForItsKeyOnly)
{
    const DWORD retrieve = EnqueueNew(TRANSPORT_JOB_RETRIEVE, PR_STORE_INBOX_ENTRYID, 3);
    const DWORD expired = EnqueueNew(TRANSPORT_JOB_EXPIRED, PR_STORE_INBOX_ENTRYID, 3);
    ASSERT_NE(frame->NextJob(FALSE), nullptr);
    ASSERT_EQ(frame->Running()->key, expired);
    // The expired job is the one running now; the retrieve waits.
    EXPECT_EQ(Ask(TRANSPORT_JOB_EXPIRED, expired), "1 0");
    EXPECT_EQ(Ask(TRANSPORT_JOB_RETRIEVE, retrieve), "1 0");
    EXPECT_EQ(Ask(TRANSPORT_JOB_RETRIEVE, expired), "0 0");
    EXPECT_EQ(Ask(TRANSPORT_JOB_REJECT, retrieve), "0 0");

    // The running slot has to be emptied first, as NextJob gives nothing while a job occupies it.
    frame->EndRunningJob();
    ASSERT_NE(frame->NextJob(FALSE), nullptr);
    ASSERT_EQ(frame->Running()->key, retrieve);
    EXPECT_EQ(Ask(TRANSPORT_JOB_RETRIEVE, retrieve), "1 0");
    // Flipping the lowest bit gives a key that differs as little as possible, so the whole key has
    // to be compared.
    EXPECT_EQ(Ask(TRANSPORT_JOB_RETRIEVE, retrieve ^ 1), "0 0");
}

}  // namespace
}  // namespace twnd
