#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/net/Mm1Library.h"
#include "platform/testing.h"
#include "support/TestDevice.h"

namespace {

struct Fallback {
    const char *call;
    std::function<long()> run;
    long expected;
};

// Runs in a fresh process: the binding is made once per process, so the
// library must be hidden before anything binds it.
[[noreturn]] void CheckFallbacksAndExit()
{
    Test_HideModule(u"Tarvik.dll");
    const uint8_t body[] = {0x8C, 0x82};
    MM1_SEND_INFO info{};
    MM1_RETRIEVE_RESULT result{};
    MM1_NOTIFICATION_INFO notification{};
    MM1_DELIVERY_REPORT_INFO delivery{};
    MM1_READ_REPORT_INFO read{};
    // A session the library would misread: a call that reached the library
    // instead of its fallback would not come back with the right value.
    int notASession = 0;
    void *session = &notASession;
    char sentinel = 0;
    char *messageId = &sentinel;
    char *forwardId = &sentinel;
    const std::vector<Fallback> fallbacks = {
        {"session", [&] { return long(Mm1_OpenSession() != nullptr); }, 0},
        {"send", [&] { return long(Mm1_Send(session, u"\\p.dat", &info, &messageId)); }, -1},
        {"send's Message-ID", [&] { return long(messageId != nullptr); }, 0},
        {"notify", [&] { return long(Mm1_NotifyResponse(session, "http://c/1", "T1")); }, -1},
        {"reject", [&] { return long(Mm1_NotifyReject(session, "http://c/1", "T1")); }, -1},
        {"expired", [&] { return long(Mm1_NotifyExpired(session, "http://c/1", "T1")); }, -1},
        {"retrieve", [&] { return long(Mm1_Retrieve(session, "http://c/1", "T1", 0, u"\\p.dat", &result)); }, -1},
        {"read report", [&] { return long(Mm1_SendReadReport(session, "<id>", nullptr, nullptr, 0x80)); }, -1},
        {"forward", [&] { return long(Mm1_Forward(session, "http://c/1", "T1", &info, &forwardId)); }, -1},
        {"forward's Message-ID", [&] { return long(forwardId != nullptr); }, 0},
        {"push kind", [&] { return long(Mm1_PushKind(body, 2)); }, 0},
        {"notification", [&] { return long(Mm1_ParseNotification(session, body, 2, &notification)); }, 0},
        {"delivery report", [&] { return long(Mm1_ParseDeliveryReport(session, body, 2, &delivery)); }, 0},
        {"read report parse", [&] { return long(Mm1_ParseReadReport(session, body, 2, &read)); }, 0},
        {"progress", [&] { return long(Mm1_SetProgress(session, nullptr, nullptr)); }, 0},
        {"cancel", [&] { return long(Mm1_Cancel(session)); }, 0},
        {"status text", [&] { return long(Mm1_GetStatusText(session) != nullptr); }, 0},
    };
    int wrong = 0;
    for (const Fallback &f : fallbacks) {
        const long got = f.run();
        if (got != f.expected) {
            std::fprintf(stderr, "%s gave %ld, not %ld\n", f.call, got, f.expected);
            ++wrong;
        }
    }
    std::fflush(stderr);
    std::_Exit(wrong == 0 ? 0 : 1);
}

class Mm1Binding : public DeviceTest {};

// The death test's child runs this test's body again up to the statement,
// so nothing before it may bind the library.
TEST_F(Mm1Binding, EveryTransactionEntryFallsBackWithoutTheLibrary)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CheckFallbacksAndExit(), testing::ExitedWithCode(0), "");
}

}  // namespace
