// The MM1 worker's jobs against the local MMS centre, as the transport
// window sees them: the busy and progress messages, one completion per job
// with its result, what reached the centre, and what the message keeps.
#include <atomic>
#include <sstream>
#include <thread>

#include "Mm1WorkerFixture.h"
#include "core/framework/TransportMessages.h"
#include "core/settings/SettingIds.h"
#include "ferrow/Ferrow.h"
#include "transport/service/TransportJob.h"

namespace mm1_worker {
namespace {

// A PDU carries its type in the second byte of its body; ConfirmedIds and Requests pick journal
// records by it.
constexpr uint8_t kSendReqType = 0x80, kSendConfType = 0x81, kNotifyRespType = 0x83, kReadRecType = 0x87,
                  kForwardReqType = 0x89;
constexpr int kStateReceived = 1;
constexpr int kStateHeaderOnly = 6;
// The dots do not survive the send: both the log and the request that reaches the centre show
// +15550002.
constexpr LPCWSTR kMessageToB = u"+1555.000.2";

// The Message-IDs the centre answered sends with, in order.
std::vector<std::string> ConfirmedIds(const mmsc::Centre &centre)
{
    std::vector<std::string> ids;
    for (const mmsc::JournalRecord &record : mmsc_test::JournalOf(centre)) {
        // The size is checked first, as a body may be too short to have a second byte. A
        // confirmation without an ID still adds an empty entry, so the number of entries equals
        // the number of confirmed sends.
        if (record.kind == mmsc::JournalRecord::Kind::Answer && record.body.size() >= 2 &&
            uint8_t(record.body[1]) == kSendConfType)
            ids.push_back(mmsc_test::Decode(record.body).messageId.value_or(""));
    }
    return ids;
}

std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // Each line is cut at its first carriage return, so CR LF text compares equal to plain
    // strings. Without one, find returns npos and substr keeps the whole line.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(0, line.find('\r')));
    return lines;
}

std::string LogFile(const Phone &phone, const std::string &name)
{
    return phone.device.ReadFile("My Documents/UAContents/MMS Log/" + name);
}

TEST_F(Mm1WorkerTest, ASendReportsBusyRisingProgressAndItsResultAndKeepsTheCentresMessageId)
{
    // The second round sends a new message through the same worker, which shows what is kept per
    // job: the log holds the latest send alone, while the centre's journal grows, hence round + 1
    // confirmations with the newest at the back.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CMMSMessage *message = Outgoing(a, kMessageToB, u"Greetings");
        const DWORD before = Msg_GetLocalSeconds();
        ASSERT_TRUE(worker.StartSend(message));
        const JobReports reports = Await(WM_MMS_SEND_DONE);
        const DWORD after = Msg_GetLocalSeconds();
        EXPECT_EQ(ResultOf(reports, WM_MMS_SEND_DONE, message), 0);

        // The least a good send reports is busy, one progress message and the completion.
        ASSERT_GE(reports.received.size(), 3u);
        EXPECT_EQ(reports.received.front().msg, UINT(WM_MMS_WORKER_BUSY));
        EXPECT_EQ(reports.received.back().msg, UINT(WM_MMS_SEND_DONE));
        WPARAM last = 0;
        // The first and last messages are checked above, so the loop covers those between.
        // Starting from 0 with a strict comparison, it fails on a progress of 0, on a repeated
        // value and on one that falls back.
        for (size_t i = 1; i + 1 < reports.received.size(); ++i) {
            EXPECT_EQ(reports.received[i].msg, UINT(WM_MMS_PROGRESS));
            EXPECT_GT(reports.received[i].wParam, last);
            last = reports.received[i].wParam;
        }
        EXPECT_EQ(last, WPARAM(100));

        CMsgProps *props = message->GetProps();
        CString id;
        const std::vector<std::string> confirmed = ConfirmedIds(*centre);
        ASSERT_EQ(confirmed.size(), size_t(round + 1));
        EXPECT_EQ(Narrow(*props->GetMessageId(&id)), confirmed.back());
        // Both stamps have to fall within the job, between the clock readings taken before
        // StartSend and after Await.
        for (DWORD stamp : {props->GetDate(), props->GetTimestamp()}) {
            EXPECT_GE(stamp, before);
            EXPECT_LE(stamp, after);
        }

        // The log starts again with each send.
        CString package;
        message->GetTempPackagePath(&package);
        EXPECT_EQ(Lines(LogFile(a, "Send.txt")),
                  (std::vector<std::string>{"Start Sending MMS", "Subject is : Greetings", "From is NULL",
                                            "To is : +15550002;  Cc is :   Bcc is : ", "Send Result : 0",
                                            "Mime Package : " + Narrow(package), "Msg ID : " + confirmed.back()}));
    }
    const std::vector<mms::Pdu> sent = Requests(kSendReqType, 2);
    ASSERT_EQ(sent.size(), 2u);
    ASSERT_EQ(sent[0].to.size(), 1u);
    // Nine characters are compared, the length of +15550002, so an address type following the
    // number does not matter.
    EXPECT_EQ(sent[0].to[0].bytes.substr(0, 9), "+15550002");
}

TEST_F(Mm1WorkerTest, ARetrieveMakesTheNotificationTheMessageThatWasSent)
{
    std::string messageId;
    // Deliver leaves the process on phone B, with the notification in B's Inbox and the worker
    // serving B's window. The ID of the message A sent comes back in messageId.
    CMMSMessage *notification = Deliver(b, &messageId);
    ASSERT_NE(notification, nullptr);
    ASSERT_TRUE(worker.StartRetrieve(notification));
    EXPECT_EQ(ResultOf(Await(WM_MMS_RETRIEVE_DONE), WM_MMS_RETRIEVE_DONE, notification), 0);

    CMsgProps *props = notification->GetProps();
    EXPECT_EQ(props->GetState(), kStateReceived);
    CString text;
    EXPECT_EQ(Narrow(*props->GetMessageId(&text)), messageId);
    props->GetFrom(&text);
    // The number is searched for, not compared whole, since the sender's address may carry more
    // than the number.
    EXPECT_NE(Narrow(text).find(a.address), std::string::npos) << Narrow(text);

    CString package;
    notification->GetPackagePath(&package);
    CMm1MimeHandle reader(Mm1_MimeOpenReader(package));
    ASSERT_TRUE(reader);
    ASSERT_EQ(Mm1_MimePartCount(reader.Get()), int(SentParts().size()));
    // Writing a file there puts the folder Out on the device before parts are extracted into it.
    b.device.WriteFile("Out/.keep", "");
    for (int i = 0; i < Mm1_MimePartCount(reader.Get()); ++i) {
        // The folder goes in, and the name the part was stored under is read from fileName after
        // the call. Comparing by index also checks that the parts kept their order.
        MIME_PART_INFO info{nullptr, u"\\Out", nullptr, nullptr, nullptr, 0};
        ASSERT_TRUE(Mm1_MimeExtractPart(reader.Get(), i, &info));
        EXPECT_EQ(b.device.ReadFile("Out/" + Narrow(info.fileName)), SentParts()[i].bytes);
    }
    EXPECT_EQ(Lines(LogFile(b, "Recv.txt")).front(), "Start Receiving");
}

TEST_F(Mm1WorkerTest, NotificationAnswersCarryTheirTypeBesideTheResult)
{
    const struct {
        int type;
        uint8_t status;
    } cases[] = {
        {TRANSPORT_JOB_NOTIFY_RESPONSE, 0x83},  // Deferred
        {TRANSPORT_JOB_REJECT, 0x82},           // Rejected
        {TRANSPORT_JOB_EXPIRED, 0x80},          // Expired
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        CMMSMessage *notification = Deliver(b);
        ASSERT_NE(notification, nullptr);
        ASSERT_TRUE(worker.StartNotifyResponse(notification, c.type));
        // The completion's wParam holds the result in its high half and the job type in its low
        // half, so a result of 0 leaves just the type.
        EXPECT_EQ(ResultOf(Await(WM_MMS_NOTIFYRESP_DONE), WM_MMS_NOTIFYRESP_DONE, notification), (0 << 16) | c.type);
        // The distance from the start of the array is the row's index, so Requests waits for 1, 2
        // and then 3 answers, and the last one belongs to this row.
        const std::vector<mms::Pdu> answers = Requests(kNotifyRespType, size_t(&c - cases + 1));
        // Requests returns what it has when its time is up, possibly nothing, and back() on an
        // empty vector is undefined.
        ASSERT_FALSE(answers.empty());
        EXPECT_EQ(answers.back().status, c.status);
    }
}

TEST_F(Mm1WorkerTest, AReadReportAndAForwardReachTheCentre)
{
    CMMSMessage *received = Deliver(b);
    ASSERT_NE(received, nullptr);
    // A read report is accepted only for a received message, so the notification has to be
    // retrieved first.
    ASSERT_TRUE(worker.StartRetrieve(received));
    ASSERT_EQ(ResultOf(Await(WM_MMS_RETRIEVE_DONE), WM_MMS_RETRIEVE_DONE, received), 0);
    received->GetProps()->SetReportStatus(0x80);
    ASSERT_TRUE(worker.StartReadReport(received));
    EXPECT_EQ(ResultOf(Await(WM_MMS_READREPORT_DONE), WM_MMS_READREPORT_DONE, received), 0);
    const std::vector<mms::Pdu> reports = Requests(kReadRecType, 1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].readStatus, uint8_t(0x80));

    // A message accepted with its header only goes on to C without being
    // fetched.
    CMMSMessage *headerOnly = Deliver(b);
    ASSERT_NE(headerOnly, nullptr);
    headerOnly->GetProps()->SetState(kStateHeaderOnly);
    headerOnly->GetProps()->SetRecipients(u"+15550003", u"", u"");
    ASSERT_TRUE(worker.StartForward(headerOnly));
    EXPECT_EQ(ResultOf(Await(WM_MMS_FORWARD_DONE), WM_MMS_FORWARD_DONE, headerOnly), 0);
    EXPECT_EQ(Requests(kForwardReqType, 1).size(), 1u);
    // TakePushes logs off from B and moves the window and the worker to C, so it comes after
    // everything that works on B's messages.
    EXPECT_EQ(TakePushes(c).size(), 1u);
}

TEST_F(Mm1WorkerTest, JobsThatCannotRunEndAtOnceWithTheirResult)
{
    // Too little room for the message and the reserve: nothing is sent.
    CMMSMessage *large = Outgoing(a, kMessageToB);
    // The message is filed and packed before the free space is lowered, so the shortage meets the
    // send and not its preparation.
    ASSERT_TRUE(Reg_WriteDword(u"\\Platform\\Storage", u"FreeKB", 1024, FALSE, HKEY_LOCAL_MACHINE));
    ASSERT_TRUE(worker.StartSend(large));
    EXPECT_EQ(ResultOf(Await(WM_MMS_SEND_DONE), WM_MMS_SEND_DONE, large), TRANSPORT_RESULT_NO_SPACE);
    EXPECT_EQ(RequestCount(), 0u);
    // The room is given back, 2^30 KB or one TiB, so that the jobs below fail for the kind of
    // message and not for lack of space.
    ASSERT_TRUE(Reg_WriteDword(u"\\Platform\\Storage", u"FreeKB", 1u << 30, FALSE, HKEY_LOCAL_MACHINE));

    // A retrieve, an answer or a forward needs a notification of its kind;
    // a read report a received message.
    CMMSMessage *plain = Outgoing(a, kMessageToB);
    // These three share one signature and can run through a member pointer; StartNotifyResponse
    // also takes a type and is checked on its own below.
    const struct {
        UINT done;
        BOOL (CMM1Worker::*start)(CMMSMessage *);
    } cases[] = {
        {WM_MMS_RETRIEVE_DONE, &CMM1Worker::StartRetrieve},
        {WM_MMS_READREPORT_DONE, &CMM1Worker::StartReadReport},
        {WM_MMS_FORWARD_DONE, &CMM1Worker::StartForward},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.done);
        // Starting succeeds even with an unusable message; the refusal comes only with the
        // completion, so a caller has to wait for that as with any other job.
        ASSERT_TRUE((worker.*c.start)(plain));
        EXPECT_EQ(ResultOf(Await(c.done), c.done, plain), TRANSPORT_RESULT_UNUSABLE);
    }
    ASSERT_TRUE(worker.StartNotifyResponse(plain, TRANSPORT_JOB_REJECT));
    // The result is shifted as unsigned so that the shift is well defined for a negative value
    // too, then turned back to int to match what ResultOf returns.
    EXPECT_EQ(ResultOf(Await(WM_MMS_NOTIFYRESP_DONE), WM_MMS_NOTIFYRESP_DONE, plain),
              int((unsigned(TRANSPORT_RESULT_UNUSABLE) << 16) | TRANSPORT_JOB_REJECT));
    EXPECT_EQ(RequestCount(), 0u);
}

TEST_F(Mm1WorkerTest, TheLibrarysFailuresPassThroughAndACdmaServiceErrorReplacesThem)
{
    // The first and last rows use the same fault, HTTP 503, and differ only in the CDMA settings,
    // so -302 in place of 503 shows the replacement.
    const struct {
        mmsc::Fault fault;
        bool cdmaServiceError;
        int expected;
    } cases[] = {
        {mmsc_test::HttpFault(503), false, 503},
        {mmsc_test::StatusFault(0xE3), false, 454},  // address unresolved
        {mmsc_test::StatusFault(0xC2), false, 652},  // message not found, transient
        {mmsc_test::HttpFault(503), true, -302},     // kind 0, code 3
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        // The helper library is loaded only where CDMA time stamps are on.
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_SUPPORT_CDMA, c.cdmaServiceError, FALSE));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_CDMA_TIME_STAMP, c.cdmaServiceError, FALSE));
        // The kind and code are written in every row, so the first three also show that a recorded
        // service error is ignored while the CDMA settings are off.
        ASSERT_TRUE(Reg_WriteDword(FERROW_STATE_KEY, FERROW_ERROR_KIND, 0, FALSE, HKEY_LOCAL_MACHINE));
        ASSERT_TRUE(Reg_WriteDword(FERROW_STATE_KEY, FERROW_ERROR_CODE, 3, FALSE, HKEY_LOCAL_MACHINE));
        centre->AddFault(mmsc::RequestKind::Send, 1, c.fault);
        CMMSMessage *message = Outgoing(a, kMessageToB);
        ASSERT_TRUE(worker.StartSend(message));
        EXPECT_EQ(ResultOf(Await(WM_MMS_SEND_DONE), WM_MMS_SEND_DONE, message), c.expected);
    }
}

TEST_F(Mm1WorkerTest, ACancelledSendThatTheCentreHoldsEndsWithinASecond)
{
    // The stall must outlast the limits below; otherwise the send could end by itself and the test
    // would say nothing about Cancel.
    centre->AddFault(mmsc::RequestKind::Send, 1, mmsc_test::StallFault(15000));
    CMMSMessage *message = Outgoing(a, kMessageToB);
    ASSERT_TRUE(worker.StartSend(message));
    // Let the request reach the centre and wait there.
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (RequestCount() == 0 && Clock::now() < until) {
        // The window belongs to this thread, so it has to be pumped while waiting: a worker held
        // in its busy message would never get as far as the request.
        window->Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(RequestCount(), 1u);
    const auto asked = Clock::now();
    EXPECT_TRUE(worker.Cancel());
    const JobReports reports = Await(WM_MMS_SEND_DONE, std::chrono::seconds(5));
    // Await sleeps 150 ms after it has seen the completion, and that is taken off here. A job that
    // ended after 900 ms would otherwise measure 1050 ms and fail the limit of one second.
    const auto ended = Clock::now() - std::chrono::milliseconds(150);
    EXPECT_EQ(ResultOf(reports, WM_MMS_SEND_DONE, message), TRANSPORT_RESULT_CANCELLED);
    EXPECT_LT(ended - asked, std::chrono::seconds(1));
    // With the job finished there is nothing left to cancel, and Cancel says so.
    EXPECT_FALSE(worker.Cancel());
}

TEST_F(Mm1WorkerTest, StopDuringAStalledRetrieveEndsTheThreadAndPostsNothing)
{
    CMMSMessage *notification = Deliver(b);
    ASSERT_NE(notification, nullptr);
    centre->AddFault(mmsc::RequestKind::Retrieve, 1, mmsc_test::StallFault(15000));
    // Deliver has already made requests of its own, so the wait below looks for one more than this
    // count and not for the first.
    const size_t before = RequestCount();
    ASSERT_TRUE(worker.StartRetrieve(notification));
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (RequestCount() == before && Clock::now() < until) {
        window->Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(RequestCount(), before + 1);

    const auto began = Clock::now();
    EXPECT_TRUE(worker.Stop());
    EXPECT_LT(Clock::now() - began, std::chrono::seconds(2));
    // The window is still there, as only the worker was stopped, so a late completion would be
    // seen. With none arriving, Await runs its full 500 ms and the moment after.
    const JobReports reports = Await(WM_MMS_RETRIEVE_DONE, std::chrono::milliseconds(500));
    EXPECT_TRUE(reports.Completions(WM_MMS_RETRIEVE_DONE).empty());
    EXPECT_FALSE(worker.Cancel());
}

TEST_F(Mm1WorkerTest, AThreadThatOutlivesStopEndsOnItsOwnAndRunsAndPostsNothing)
{
    // A window on a thread that answers nothing until released holds the
    // worker in its busy message past Stop's wait.
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(release, nullptr);
    // The handle passes from the owner thread to the test thread, which polls it below, so it is
    // atomic.
    std::atomic<HWND> held{nullptr};
    // The owner thread alone writes this list, and the test reads it only after join, so it needs
    // no lock.
    std::vector<RecordedMessage> received;
    std::thread owner([&] {
        // The window is made on this thread because a window's messages are handled by the thread
        // that created it.
        RecordingWindow busy;
        held = busy.Handle();
        // Nothing is dispatched during this wait, so a message sent to the window blocks its
        // sender until the event is set.
        WaitForSingleObject(release, INFINITE);
        // Long enough for the worker to see the stop and end.
        const auto until = Clock::now() + std::chrono::milliseconds(500);
        while (Clock::now() < until) {
            for (const RecordedMessage &m : busy.Take())
                received.push_back(m);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    CMMSMessage *message = Outgoing(a, kMessageToB);
    // Starting again with the held window makes it the receiver of the worker's reports in place
    // of the fixture's own window.
    ASSERT_TRUE(worker.Start(held, session));
    ASSERT_TRUE(worker.StartSend(message));
    // This gives the worker time to get into its busy message; a Stop that came earlier might
    // still end the thread in time.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    const auto began = Clock::now();
    // FALSE means the thread was still running when Stop gave up. The lower bound on the time
    // shows that Stop waited for it first and did not return at once.
    EXPECT_FALSE(worker.Stop());
    EXPECT_GE(Clock::now() - began, std::chrono::milliseconds(4900));
    SetEvent(release);
    // The handle is closed only after the join, since the owner thread waits on it.
    owner.join();
    CloseHandle(release);

    // The one message is the busy report the worker was held in. No progress or completion follows
    // it and no request reaches the centre, so the thread noticed the stop as soon as it was let
    // go.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].msg, UINT(WM_MMS_WORKER_BUSY));
    EXPECT_EQ(RequestCount(), 0u);
}

}  // namespace
}  // namespace mm1_worker
