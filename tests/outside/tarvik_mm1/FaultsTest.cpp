/*
 * Makes sends and retrieves fail and checks what the caller is left with: the result code, the
 * status text, the files on the device and the number of requests made. Faults that need nothing
 * but a result run as tables of cases, while timeouts, the receive limit, foreign schemes,
 * progress and cancelling have tests of their own. A fault is added to the centre just before the
 * call it should hit and covers one request, so a later call goes through normally.
 */
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "CentreFixture.h"

namespace mm1_centre {
namespace {

using Clock = std::chrono::steady_clock;
using mmsc::Fault;
using mmsc::RequestKind;
using mmsc_test::BytesFault;
using mmsc_test::CloseFault;
using mmsc_test::HttpFault;
using mmsc_test::StallFault;
using mmsc_test::StatusFault;

// A fault, the call's result under it, and the status text it leaves.
struct Case {
    const char *name;
    Fault fault;
    // Zero would be success. Otherwise an HTTP status as it came (503), a number derived from the
    // PDU's response status (0xE3 gives 454), or one of the MM1_RESULT values.
    int result;
    // Null when the library must have no status text to give.
    const char16_t *statusText;
};

class Faults : public CentreTest {
protected:
    void SetUp() override
    {
        CentreTest::SetUp();
        MakePackage(a);
    }

    // A's message to B, its notification taken by B; B's device is current.
    MM1_NOTIFICATION_INFO Notified()
    {
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(Send(a, u"+15550002", false, nullptr), 0);
        MM1_NOTIFICATION_INFO notification = TakeNotification(b);
        // The returned struct points into the two members, not into what the library handed out,
        // so it can be used across later calls. A missing field becomes an empty string, since a
        // std::string cannot be built from null.
        location = notification.contentLocation ? notification.contentLocation : "";
        transaction = notification.transactionId ? notification.transactionId : "";
        notification.contentLocation = location.c_str();
        notification.transactionId = transaction.c_str();
        Use(b);
        return notification;
    }

    // Back the pointers in the struct that Notified returns; its next call overwrites them.
    std::string location, transaction;
};

TEST_F(Faults, SendFaultsBecomeResultCodes)
{
    // The HTML page gives 200: an HTTP success that carries no MMS answer is still a failure to
    // the caller.
    const Case cases[] = {
        {"server error", HttpFault(503), 503, nullptr},
        {"redirect, not followed", HttpFault(302), 302, nullptr},
        {"HTML page", BytesFault("text/html", "<html><body>Welcome</body></html>"), 200, nullptr},
        {"unresolved sender", StatusFault(0xE3, "Unknown sender"), 454, u"Unknown sender"},
        {"cut connection", CloseFault(), MM1_RESULT_TIMEOUT, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        centre->AddFault(RequestKind::Send, 1, c.fault);
        // The journal keeps the requests of earlier cases, so only the growth by one is checked.
        const size_t before = Requests(0x80).size();
        EXPECT_EQ(Send(a, u"+15550002", false, nullptr), c.result);
        EXPECT_EQ(Wide(Mm1_GetStatusText(session)), c.statusText ? std::u16string(c.statusText) : u"<null>");
        EXPECT_EQ(Requests(0x80).size(), before + 1) << "one request, nothing followed";
    }
    EXPECT_TRUE(TakePushes(b).empty());
}

TEST_F(Faults, StallOverTheTimeoutAndAClosedPort)
{
    Use(a);
    SetMm1Setting(u"HTTPDefaultTimeout", 500);
    // The stall of 4000 ms is longer than the 3000 ms allowed below, so the call can pass only by
    // ending on its own timeout.
    centre->AddFault(RequestKind::Send, 1, StallFault(4000));
    const auto started = Clock::now();
    EXPECT_EQ(Send(a, u"+15550002", false, nullptr), MM1_RESULT_TIMEOUT);
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(3000));

    // Nothing listens on the profile's port any more.
    centre->Stop();
    // A refused connection has its own code, apart from the timeout of a centre that accepts but
    // stays silent.
    EXPECT_EQ(Send(a, u"+15550002", false, nullptr), MM1_RESULT_UNREACHABLE);
}

TEST_F(Faults, RetrieveFaultsLeaveNoPackage)
{
    const Case cases[] = {
        {"transient not found", StatusFault(0xC1, "Try later"), 652, u"Try later"},
        {"message not found", StatusFault(0xE2, "Gone"), 455, u"Gone"},
        {"server error", HttpFault(503), 503, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MM1_NOTIFICATION_INFO notification = Notified();
        // Known text stands in for an earlier retrieve's package; a failed one must neither
        // overwrite nor remove it.
        b.device.WriteFile("in.dat", "older package");
        centre->AddFault(RequestKind::Retrieve, 1, c.fault);
        MM1_RETRIEVE_RESULT result{};
        EXPECT_EQ(Retrieve(b, notification, &result), c.result);
        EXPECT_EQ(Wide(Mm1_GetStatusText(session)), c.statusText ? std::u16string(c.statusText) : u"<null>");
        EXPECT_EQ(b.device.ReadFile("in.dat"), "older package");
    }
}

TEST_F(Faults, OverTheReceiveLimitAndForeignSchemes)
{
    MM1_NOTIFICATION_INFO notification = Notified();
    b.device.WriteFile("in.dat", "older package");
    MM1_CONFIG cfg;
    Mm1_GetDefaultConfig(MM1_NETWORK_GSM, &cfg);
    // Less than the test message needs. Notified left B current, so the limit is saved on B's
    // device.
    cfg.maxRecvSize = 100;
    ASSERT_EQ(Mm1_SaveProfile(&cfg, 1), 1);
    MM1_RETRIEVE_RESULT result{};
    EXPECT_EQ(Retrieve(b, notification, &result), MM1_RESULT_TOO_LARGE);
    EXPECT_EQ(b.device.ReadFile("in.dat"), "older package");
    // Lists B's whole folder, to show that the aborted download left no partial file beside
    // in.dat.
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(b.device.Host("")))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"in.dat"});

    const size_t requests = Journal().size();
    // The file exists and its path is right, so the failure below comes from the scheme and not
    // from a missing file.
    b.device.WriteFile("secret.txt", "secret");
    const std::string file = "file://" + b.device.Host("secret.txt");
    notification.contentLocation = file.c_str();
    EXPECT_EQ(Retrieve(b, notification, &result), MM1_RESULT_FAILED);
    EXPECT_EQ(Journal().size(), requests) << "no request for a file: location";
}

TEST_F(Faults, ALargeSendReportsRisingPercentagesAndStopsWhenAsked)
{
    Use(a);
    // Takes the place of the small package that SetUp made, so that the body is 200 * 1024 =
    // 204800 bytes plus headers.
    a.device.WriteFile("parts/big.bin", std::string(200 * 1024, 'x'));
    MIME_PART_INFO big{"application/octet-stream", u"\\parts", u"big.bin", nullptr, u"big.bin", 0};
    CMm1MimeHandle writer(Mm1_MimeNewWriter());
    ASSERT_TRUE(Mm1_MimeAddPart(writer.Get(), &big));
    ASSERT_TRUE(Mm1_MimeWritePackage(writer.Get(), u"\\out.dat", nullptr, nullptr));

    struct Seen {
        std::vector<int> values;
        bool stop = false;
        Clock::time_point stoppedAt;
    } seen;
    // Captures nothing, so it converts to the plain function pointer the library takes; its state
    // travels through context. Returning 0 asks the library to stop. The time is taken at the
    // first such answer, and later calls do not move it.
    auto progress = [](int value, void *context) {
        auto *s = static_cast<Seen *>(context);
        s->values.push_back(value);
        if (s->stop && s->values.size() == 1)
            s->stoppedAt = Clock::now();
        return s->stop ? 0 : 1;
    };
    ASSERT_EQ(Mm1_SetProgress(session, progress, &seen), 1);
    ASSERT_EQ(Send(a, u"+15550002", false, nullptr), 0);
    ASSERT_FALSE(seen.values.empty());
    for (size_t i = 1; i < seen.values.size(); ++i)
        EXPECT_GT(seen.values[i], seen.values[i - 1]);
    // The percentage sits above the low byte, so 100 percent is 100 << 8 = 25600 and the low byte
    // stays 0.
    EXPECT_EQ(seen.values.back(), 100 << 8);
    for (int value : seen.values)
        EXPECT_EQ(value & 0xFF, 0);

    // The callback is still registered with the address of seen, so the struct is reset in place
    // and not replaced by another.
    seen = Seen{};
    seen.stop = true;
    centre->AddFault(RequestKind::Send, 1, StallFault(5000));
    const int result = Send(a, u"+15550002", false, nullptr);
    const auto ended = Clock::now();
    EXPECT_EQ(result, MM1_RESULT_CANCELLED);
    ASSERT_FALSE(seen.values.empty());
    EXPECT_LT(ended - seen.stoppedAt, std::chrono::milliseconds(1000));
}

TEST_F(Faults, CancelFromAnotherThreadEndsAStalledRetrieve)
{
    MM1_NOTIFICATION_INFO notification = Notified();
    int calls = 0;
    // Counts its calls and returns 1 to carry on, so only Mm1_Cancel can end the retrieve early.
    Mm1_SetProgress(
        session, [](int, void *context) { return ++*static_cast<int *>(context), 1; }, &calls);
    centre->AddFault(RequestKind::Retrieve, 1, StallFault(8000));
    std::atomic<Clock::time_point> cancelledAt{};
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // Taken before the cancel call, so the time measured below includes it. It is atomic
        // because another thread writes it.
        cancelledAt = Clock::now();
        EXPECT_EQ(Mm1_Cancel(session), 1);
    });
    MM1_RETRIEVE_RESULT result{};
    const int code = Retrieve(b, notification, &result);
    const auto ended = Clock::now();
    canceller.join();
    EXPECT_EQ(code, MM1_RESULT_CANCELLED);
    EXPECT_LT(ended - cancelledAt.load(), std::chrono::milliseconds(1000));
    // The callback is dropped: a later operation does not call it.
    const int before = calls;
    // The fault was used up by the cancelled call, and the same notification can still be
    // retrieved.
    EXPECT_EQ(Retrieve(b, notification, &result), 0);
    EXPECT_EQ(calls, before);
}

}  // namespace
}  // namespace mm1_centre
