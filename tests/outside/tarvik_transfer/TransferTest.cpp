// Post and Get against servers on loopback: the roads, the headers, the
// answers passed on, and every way a transfer can end early.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "TestServers.h"
#include "Transfer.h"
#include "TransferTestUtil.h"
#include "support/TestDevice.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr char kMmsType[] = "application/vnd.wap.mms-message";

// Copies byte for byte, so a zero byte inside a std::string would survive. A literal argument
// becomes a std::string first and would end at its first zero byte.
std::vector<uint8_t> Bytes(const std::string &text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The letters repeat every 26 bytes, so a byte's place shows in its value: index 27 holds 'b'.
// Comparing whole bodies therefore catches lost or repeated pieces, unless their length is a
// multiple of 26.
std::string Pattern(size_t size)
{
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i)
        text[i] = char('a' + i % 26);
    return text;
}

// Starts from the defaults of CannedAnswer (status 200, the MMS type, the body "answer") and lets
// the callable change only what the case is about. The answer is built anew on each call, so
// nothing carries over from an earlier one.
template <typename Set>
CannedAnswer Canned(Set set)
{
    CannedAnswer answer;
    set(answer);
    return answer;
}

// The test framework builds a new fixture for each test, so every test starts with its own server
// and an empty request record. A test builds options, runs Post or Fetch with them, then compares
// three things: the returned code, what landed in answer or received, and what the server
// recorded.
class TransferTest : public DeviceTest {
protected:
    // The options hold only a pointer to the profile, so the profile is kept in the fixture to
    // outlive this call. There is one slot: a second call rewrites the profile that options from
    // an earlier call still point to, so use one set of options before building the next.
    mm1::TransferOptions Options(const MM1_CONFIG &profile, int network = MM1_NETWORK_GSM)
    {
        m_profile = profile;
        mm1::TransferOptions options;
        options.profile = &m_profile;
        options.network = network;
        return options;
    }
    // The profile names no gateway, so the transfer goes straight to the test server.
    mm1::TransferOptions Direct() { return Options(Profile(server.Url("/mms"))); }

    // A Get whose 2xx body lands in received.
    int Fetch(const mm1::TransferOptions &options, const std::string &location, uint64_t limit = 0,
              uint64_t notifiedSize = 0)
    {
        // Cleared on each call, so bytes from an earlier Fetch in the same test cannot satisfy a
        // later check. Post leaves it alone.
        received.clear();
        // Returning 0 asks for more. Any other value would end the Get with that value as its
        // result, so this sink never stops a transfer.
        const mm1::BodySink sink = [this](const uint8_t *bytes, size_t count) {
            received.append(reinterpret_cast<const char *>(bytes), count);
            return 0;
        };
        return mm1::Get(options, location, limit, notifiedSize, sink, answer);
    }

    HttpTestServer server;
    mm1::HttpAnswer answer;
    std::string received;

private:
    MM1_CONFIG m_profile{};
};

// Without a gateway the request line carries only the path, which is why the recorded url is
// "/mms" and not the full address.
TEST_F(TransferTest, DirectRoadPostsThePduAndGetsTheAnswer)
{
    // T is no hex digit, so the last escape ends before it and the PDU starts with the bytes 8c 80
    // 98 54 31. With the pattern it is 305 bytes, and the high bytes show that the body is passed
    // on as binary and not as text.
    const std::string pdu = "\x8c\x80\x98T1" + Pattern(300);
    ASSERT_EQ(mm1::Post(Direct(), Bytes(pdu), answer), 0);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.contentType, kMmsType);
    EXPECT_EQ(std::string(answer.body.begin(), answer.body.end()), "answer");
    const auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].url, "/mms");
    EXPECT_EQ(seen[0].body, pdu);
    EXPECT_EQ(seen[0].headers.at("content-type"), kMmsType);
    EXPECT_EQ(seen[0].headers.at("user-agent"), "Tarvik-MM1/1.0");
    // An Expect header would ask the server for an interim answer before the body is sent, which
    // can cost a wait on each send.
    EXPECT_EQ(seen[0].headers.count("expect"), 0u);
}

TEST_F(TransferTest, ProxyRoadSendsAbsoluteFormToTheGateway)
{
    // The centre's host does not resolve: only the gateway can carry it.
    const auto options = Options(Profile("http://mmsc.invalid/mms", "127.0.0.1", server.Port()));
    ASSERT_EQ(mm1::Post(options, Bytes("pdu"), answer), 0);
    // Only the body changes. The Post above was answered by the defaults, so "retrieved" can only
    // have come from the Get.
    server.Answer(Canned([](CannedAnswer &a) { a.body = "retrieved"; }));
    ASSERT_EQ(Fetch(options, "http://mmsc.invalid/m/1"), 0);
    EXPECT_EQ(received, "retrieved");
    const auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].url, "http://mmsc.invalid/mms");
    // The Host header names the centre although the connection goes to the gateway. It has no
    // port, because the address gives none and 80 is the default for http.
    EXPECT_EQ(seen[0].headers.at("host"), "mmsc.invalid");
    EXPECT_EQ(seen[1].method, "GET");
    EXPECT_EQ(seen[1].url, "http://mmsc.invalid/m/1");
    EXPECT_EQ(seen[1].headers.at("accept"), "application/vnd.wap.mms-message, */*");
}

// Every variable points at a port where nothing listens, so a transfer that obeyed one of them
// would fail instead of returning 0. Both spellings are set because clients differ in which they
// read.
TEST_F(TransferTest, EnvironmentProxiesChangeNothing)
{
    const std::string nowhere = "http://127.0.0.1:" + std::to_string(ClosedPort());
    ScopedEnv a("http_proxy", nowhere), b("HTTP_PROXY", nowhere), c("https_proxy", nowhere),
        d("all_proxy", nowhere), e("ALL_PROXY", nowhere);
    EXPECT_EQ(mm1::Post(Direct(), Bytes("pdu"), answer), 0);
    // With the gateway road, a no_proxy matching everything would send the
    // request straight to the unresolvable host.
    ScopedEnv f("no_proxy", "*"), g("NO_PROXY", "*");
    EXPECT_EQ(mm1::Post(Options(Profile("http://mmsc.invalid/mms", "127.0.0.1", server.Port())), Bytes("pdu"),
                        answer),
              0);
    const auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 2u);
    // The form of the url tells which road was taken: the bare path arrived directly, and the
    // absolute address came through the gateway named in the profile.
    EXPECT_EQ(seen[0].url, "/mms");
    EXPECT_EQ(seen[1].url, "http://mmsc.invalid/mms");
}

TEST_F(TransferTest, WapOneProfileMakesNoTraffic)
{
    // The address is that of a running server and only wap2 is cleared, so the refusal can come
    // from nothing but that flag. The empty request record then shows that both calls gave up
    // before sending a request.
    MM1_CONFIG profile = Profile(server.Url("/mms"));
    profile.wap2 = 0;
    const auto options = Options(profile);
    EXPECT_EQ(mm1::Post(options, Bytes("pdu"), answer), MM1_RESULT_UNREACHABLE);
    EXPECT_EQ(Fetch(options, server.Url("/m/1")), MM1_RESULT_UNREACHABLE);
    EXPECT_TRUE(server.Requests().empty());
}

// Each text value under the header key becomes a request header, with the value's name as the
// header name. Four values go into the first key and only X-MDN may reach the server; the second
// key holds the same name with another number, so the number received tells which key was read.
TEST_F(TransferTest, MdnHeadersFollowTheNetworkAndUnsafeOnesStayHome)
{
    SetText(kWspHeaderKey, u"X-MDN", u"15550001");
    // Written out as it stands, the line break would end this header and start a second one, so
    // neither x-nvx-mdn nor x-injected may arrive.
    SetText(kWspHeaderKey, u"X-Nvx-MDN", u"15550001\r\nX-Injected: yes");
    // Host has to follow from the address being fetched; a registry value must not replace it.
    SetText(kWspHeaderKey, u"Host", u"evil.example");
    SetText(kWspHeader2Key, u"X-MDN", u"2220002");
    // A number is not header text, so the value is passed over by its type.
    SetDword(kWspHeaderKey, u"X-Number", 5);

    ASSERT_EQ(mm1::Post(Direct(), Bytes("pdu"), answer), 0);
    // CDMA reads the second key only on a multi-network device.
    ASSERT_EQ(mm1::Post(Options(Profile(server.Url("/mms")), MM1_NETWORK_CDMA), Bytes("pdu"), answer), 0);
    // Set only now, so the two sends above ran without the flag and this third request is the
    // first that may use the second key. Being a Get, it also shows that retrieves carry these
    // headers.
    SetDword(kUiKey, u"MultiNetworkFlag", 1);
    ASSERT_EQ(Fetch(Options(Profile(server.Url("/mms")), MM1_NETWORK_CDMA), server.Url("/m/1")), 0);

    const auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 3u);
    // Request 0 was sent on GSM and request 1 on CDMA without the flag; both must look the same.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].headers.at("x-mdn"), "15550001");
        EXPECT_EQ(seen[i].headers.count("x-nvx-mdn"), 0u);
        EXPECT_EQ(seen[i].headers.count("x-injected"), 0u);
        EXPECT_EQ(seen[i].headers.count("x-number"), 0u);
        EXPECT_EQ(seen[i].headers.at("host"), "127.0.0.1:" + std::to_string(server.Port()));
    }
    EXPECT_EQ(seen[2].headers.at("x-mdn"), "2220002");
}

// A status outside 2xx is itself the return value, for instance 503, and the body of such an
// answer is kept in answer for the caller to look at.
TEST_F(TransferTest, FailureStatusesArePassedOnAndRedirectsNotFollowed)
{
    server.Answer(Canned([](CannedAnswer &a) {
        a.status = 503;
        a.contentType = "text/plain";
        a.body = "busy";
    }));
    EXPECT_EQ(mm1::Post(Direct(), Bytes("pdu"), answer), 503);
    EXPECT_EQ(answer.status, 503);
    EXPECT_EQ(std::string(answer.body.begin(), answer.body.end()), "busy");

    // The Location points at the running server, so a followed redirect would succeed and leave a
    // request for "/elsewhere" in the record.
    server.Answer(Canned([&](CannedAnswer &a) {
        a.status = 302;
        a.body = "";
        a.headers = {{"Location", server.Url("/elsewhere")}};
    }));
    EXPECT_EQ(mm1::Post(Direct(), Bytes("pdu"), answer), 302);
    EXPECT_EQ(Fetch(Direct(), server.Url("/m/1")), 302);

    server.Answer(Canned([](CannedAnswer &a) {
        a.status = 404;
        a.contentType = "text/html";
        a.body = "<p>gone</p>";
    }));
    EXPECT_EQ(Fetch(Direct(), server.Url("/m/2")), 404);
    // The body of a failed retrieve goes to answer.body and never through the sink, so an error
    // page cannot end up stored as a message.
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(std::string(answer.body.begin(), answer.body.end()), "<p>gone</p>");

    const auto seen = server.Requests();
    // Two sends and two retrieves make four requests. A fifth would mean that a redirect was
    // followed.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[2].url, "/m/1");
    EXPECT_EQ(seen[3].url, "/m/2");
}

// Three causes share one result: nothing listens at the centre, nothing listens at the gateway,
// and the profile has no address at all.
TEST_F(TransferTest, UnreachableCentreOrGateway)
{
    const std::string closed = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/mms";
    EXPECT_EQ(mm1::Post(Options(Profile(closed)), Bytes("pdu"), answer), MM1_RESULT_UNREACHABLE);
    // No answer was received, so there is no HTTP status to report.
    EXPECT_EQ(answer.status, 0);
    EXPECT_EQ(mm1::Post(Options(Profile("http://mmsc.invalid/mms", "127.0.0.1", ClosedPort())), Bytes("pdu"),
                        answer),
              MM1_RESULT_UNREACHABLE);
    EXPECT_EQ(mm1::Post(Options(Profile("")), Bytes("pdu"), answer), MM1_RESULT_UNREACHABLE);
}

// The registry value is in milliseconds. The first case stalls before the answer starts and the
// second after 4000 of 20000 body bytes, so both the wait for an answer and the wait for more body
// are bounded.
TEST_F(TransferTest, StretchWithoutProgressOverTheTimeoutEnds)
{
    SetDword(kMm1Key, u"HTTPDefaultTimeout", 500);
    const struct {
        const char *what;
        CannedAnswer canned;
        bool post;
    } cases[] = {
        {"no answer to a send", Canned([](CannedAnswer &a) { a.delayMs = 10000; }), true},
        {"retrieve body stops", Canned([](CannedAnswer &a) {
             a.body = Pattern(20000);
             a.stallAfter = 4000;
         }),
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        server.Answer(c.canned);
        const auto start = Clock::now();
        const int result = c.post ? mm1::Post(Direct(), Bytes("pdu"), answer) : Fetch(Direct(), server.Url("/m"));
        EXPECT_EQ(result, MM1_RESULT_TIMEOUT);
        // The bound leaves two seconds of slack over the 500 ms timeout for a slow machine, yet
        // stays far below the 10 seconds the server would take to answer.
        EXPECT_LT(Clock::now() - start, milliseconds(2500));
    }
}

TEST_F(TransferTest, BrokenConnectionEnds)
{
    // The server closes after 100 of 1000 body bytes. A connection lost midway gives the same code
    // as a timeout.
    server.Answer(Canned([](CannedAnswer &a) { a.body = Pattern(1000); a.cutAfter = 100; }));
    EXPECT_EQ(Fetch(Direct(), server.Url("/m")), MM1_RESULT_TIMEOUT);
    EXPECT_EQ(mm1::Post(Direct(), Bytes("pdu"), answer), MM1_RESULT_TIMEOUT);

    // This server closes before sending even a status line, which must end the same way as an
    // answer cut in the middle.
    SilentServer silent;
    const auto options = Options(Profile("http://127.0.0.1:" + std::to_string(silent.Port()) + "/mms"));
    EXPECT_EQ(mm1::Post(options, Bytes("pdu"), answer), MM1_RESULT_TIMEOUT);
    // One connection means that the request was not tried a second time after the close.
    EXPECT_EQ(silent.Accepted(), 1);
}

TEST_F(TransferTest, SendPercentagesRiseToOneHundred)
{
    // 204800 bytes are enough to leave in several pieces, so that at least three different
    // percentages can be seen.
    const std::string pdu = Pattern(200 * 1024);
    auto options = Direct();
    std::vector<int> seen;
    // The callback's return value steers the transfer: true lets it go on, false cancels it.
    options.progress = [&](int percent) {
        seen.push_back(percent);
        return true;
    };
    ASSERT_EQ(mm1::Post(options, Bytes(pdu), answer), 0);
    ASSERT_GE(seen.size(), 3u);
    // The comparison is strict, so a percentage that has not changed must not be reported again.
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_LT(seen[i - 1], seen[i]);
    EXPECT_EQ(seen.back(), 100);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].body, pdu);
}

// The body is 122880 bytes. In the first round the notified size is ten times that, so percentages
// based on it would stop at 10; reaching 100 proves that Content-Length was used. In the chunked
// round there is no length, and the notified size, here the true one, is all there is to go by.
TEST_F(TransferTest, RetrievePercentagesFollowTheLengthElseTheNotifiedSize)
{
    const std::string body = Pattern(120 * 1024);
    for (bool chunked : {false, true}) {
        SCOPED_TRACE(chunked ? "no length: notified size" : "Content-Length");
        server.Answer(Canned([&](CannedAnswer &a) { a.body = body; a.chunked = chunked; }));
        auto options = Direct();
        std::vector<int> seen;
        options.progress = [&](int percent) {
            seen.push_back(percent);
            return true;
        };
        // A notified size far off: the answer's own length wins when given.
        ASSERT_EQ(Fetch(options, server.Url("/m"), 0, chunked ? body.size() : 10 * body.size()), 0);
        EXPECT_EQ(received, body);
        ASSERT_GE(seen.size(), 3u);
        for (size_t i = 1; i < seen.size(); ++i)
            EXPECT_LT(seen[i - 1], seen[i]);
        EXPECT_EQ(seen.back(), 100);
        // Halfway through the body the percentage shows it.
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](int p) { return p > 10 && p < 90; }));
    }
}

TEST_F(TransferTest, ProgressAnsweringStopEndsTheTransferAtOnce)
{
    // The body stalls after a third: without the stop the Get would wait
    // for the default timeout of five minutes.
    server.Answer(Canned([](CannedAnswer &a) { a.body = Pattern(90000); a.stallAfter = 30000; }));
    auto options = Direct();
    Clock::time_point stopped;
    options.progress = [&](int percent) {
        // 30000 of 90000 bytes is 33 percent, so the threshold of 10 is passed before the server
        // stalls.
        if (percent < 10)
            return true;
        // Taken at the moment of refusal, so the check below measures only how long the Get needs
        // to end after it.
        stopped = Clock::now();
        return false;
    };
    EXPECT_EQ(Fetch(options, server.Url("/m")), MM1_RESULT_CANCELLED);
    EXPECT_LT(Clock::now() - stopped, milliseconds(1000));

    // A send stopped by its callback.
    options.progress = [&](int percent) { return percent < 20; };
    // The progress of a send is its upload, so this one stops around a fifth of the 204800 bytes
    // and never gets as far as the stalled answer.
    EXPECT_EQ(mm1::Post(options, Bytes(Pattern(200 * 1024)), answer), MM1_RESULT_CANCELLED);
}

// Nothing arrives for 20 seconds, so no progress call can carry the stop; the flag has to be
// noticed while the transfer is idle.
TEST_F(TransferTest, CancelFlagFromAnotherThreadEndsAStalledTransfer)
{
    server.Answer(Canned([](CannedAnswer &a) { a.delayMs = 20000; }));
    std::atomic<bool> cancel{false};
    auto options = Direct();
    options.cancel = &cancel;
    Clock::time_point cancelled;
    // The pause gives the Get time to connect and start waiting. The time is noted before the flag
    // is set, so the measured delay covers the whole reaction.
    std::thread canceller([&] {
        std::this_thread::sleep_for(milliseconds(300));
        cancelled = Clock::now();
        cancel = true;
    });
    const int result = Fetch(options, server.Url("/m"));
    // Read before the join, so that waiting for the other thread does not count. The variable
    // cancelled is read only after the join, when that thread can no longer write it.
    const auto ended = Clock::now();
    canceller.join();
    EXPECT_EQ(result, MM1_RESULT_CANCELLED);
    EXPECT_LT(ended - cancelled, milliseconds(1000));
}

// Two locations have another scheme and the third has a bare space, which a URL may not contain.
// All are refused with MM1_RESULT_FAILED, which sets them apart from a server that cannot be
// reached.
TEST_F(TransferTest, LocationsOtherThanHttpAreNotFetched)
{
    for (const char *location : {"file:///etc/passwd", "ftp://127.0.0.1/m", "http://127.0.0.1/a b"}) {
        SCOPED_TRACE(location);
        EXPECT_EQ(Fetch(Direct(), location), MM1_RESULT_FAILED);
    }
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(TransferTest, AnswersOverTheirLimitEnd)
{
    const std::string body = Pattern(10000);
    server.Answer(Canned([&](CannedAnswer &a) { a.body = body; }));
    EXPECT_EQ(Fetch(Direct(), server.Url("/m"), 5000), MM1_RESULT_TOO_LARGE);
    EXPECT_TRUE(received.empty()) << "a Content-Length over the limit stops before the body";

    // Without a Content-Length the excess shows only as bytes arrive, so part of the body may
    // reach the sink, but never more than the limit.
    server.Answer(Canned([&](CannedAnswer &a) { a.body = body; a.chunked = true; }));
    EXPECT_EQ(Fetch(Direct(), server.Url("/m"), 5000), MM1_RESULT_TOO_LARGE);
    EXPECT_LE(received.size(), 5000u);

    // A body of exactly the limit passes: the limit is the largest size allowed, not the first one
    // refused.
    EXPECT_EQ(Fetch(Direct(), server.Url("/m"), 10000), 0);
    EXPECT_EQ(received, body);

    // Post is given no limit by its caller, so it applies one of its own to the answer, and 70000
    // bytes are over it.
    server.Answer(Canned([](CannedAnswer &a) { a.body = Pattern(70000); }));
    EXPECT_EQ(mm1::Post(Direct(), Bytes("pdu"), answer), MM1_RESULT_TOO_LARGE);
}

TEST_F(TransferTest, SinkFailureEndsTheRetrieveWithItsCode)
{
    server.Answer(Canned([](CannedAnswer &a) { a.body = Pattern(50000); }));
    size_t taken = 0;
    // The sink accepts data until its total passes 8000 bytes and then reports a full disk. The
    // total may overshoot by part of a piece, so the check below asks only that the Get ended
    // before all 50000 bytes came.
    const mm1::BodySink sink = [&](const uint8_t *, size_t count) {
        taken += count;
        return taken > 8000 ? MM1_RESULT_NO_SPACE : 0;
    };
    // Get is called directly because the sink inside Fetch never fails.
    EXPECT_EQ(mm1::Get(Direct(), server.Url("/m"), 0, 0, sink, answer), MM1_RESULT_NO_SPACE);
    EXPECT_LT(taken, 50000u);
}

}  // namespace
