// Mail* calls from several processes of a device at once, while the
// messaging host is closed under them and the calls that find none start
// it again: every call its caller saw accepted is served, once.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TransportHostFixture.h"
#include "platform/automation.h"
#include "platform/testing.h"
#include "tools/StoreFixture.h"

namespace transport_host {
namespace mail_calls {

// Set in a caller's environment: "<count> <result file>".
constexpr char kCallsVariable[] = "TESSALY_MAIL_CALLS";
constexpr int kCallers = 3;
constexpr int kCallsEach = 15;
constexpr int kCloses = 2;
constexpr DWORD kServeWaitMs = 60000;

// A caller: switches the host between Drafts and Inbox, and writes
// "<sequence> <result>" for each call to the file.
int Caller(const std::string &spec)
{
    std::istringstream in(spec);
    int count = 0;
    std::string file;
    in >> count >> file;
    store_fixture::StoreLogon store;
    const std::vector<BYTE> folders[] = {store.FolderId(PR_STORE_DRAFTS_ENTRYID),
                                         store.FolderId(PR_STORE_INBOX_ENTRYID)};
    std::ofstream results(file);
    for (int i = 0; i < count; ++i) {
        std::vector<BYTE> id = folders[i % 2];
        SBinary folder{ULONG(id.size()), id.data()};
        const HRESULT hr = MailSwitchToFolder(&folder);
        results << Test_LastMailCallSequence() << ' ' << hr << '\n' << std::flush;
    }
    return results ? 0 : 1;
}

const bool kCaller = [] {
    if (const char *spec = std::getenv(kCallsVariable))
        std::_Exit(Caller(spec));
    return false;
}();

// How many times the host journalled a folder switch for each call.
std::map<LONGLONG, int> Served(const std::string &deviceRoot)
{
    std::map<LONGLONG, int> served;
    std::ifstream in(deviceRoot + "/messaging.journal");
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        if (fields.size() == 7 && fields[1] == "folder" && fields[5].rfind("seq=", 0) == 0)
            ++served[std::atoll(fields[5].c_str() + 4)];
    }
    return served;
}

class MessagingHostCalls : public TransportHostTest {
protected:
    std::string ResultFile(int caller) const { return device.Root() + "/calls-" + std::to_string(caller); }

    // What the callers saw: sequence and result of every call.
    std::map<LONGLONG, HRESULT> Calls() const
    {
        std::map<LONGLONG, HRESULT> calls;
        for (int i = 0; i < kCallers; ++i) {
            std::ifstream in(ResultFile(i));
            LONGLONG sequence = 0;
            HRESULT hr = 0;
            while (in >> sequence >> hr)
                calls[sequence] = hr;
        }
        return calls;
    }
};

TEST_F(MessagingHostCalls, CallsOfSeveralProcessesWhileTheHostClosesAreEachServedOnce)
{
    std::vector<std::unique_ptr<HostProcess>> callers;
    for (int i = 0; i < kCallers; ++i) {
        setenv(kCallsVariable, (std::to_string(kCallsEach) + " " + ResultFile(i)).c_str(), 1);
        callers.push_back(std::make_unique<HostProcess>(device.Root(), "test_tools"));
    }
    unsetenv(kCallsVariable);
    // Each close comes once the host has served a few calls more, while the
    // callers go on.
    for (int close = 1; close <= kCloses; ++close) {
        HWND host = nullptr;
        ASSERT_TRUE(Auto_WaitFor(
            [&] {
                host = FindWindowW(MAILHOST_WINDOW_CLASS, nullptr);
                return host && Served(device.Root()).size() >= size_t(close * kCallers * 2);
            },
            kServeWaitMs));
        PostMessageW(host, WM_CLOSE, 0, 0);
    }
    for (const std::unique_ptr<HostProcess> &caller : callers)
        ASSERT_TRUE(caller->ExitsCleanly(kHostWait)) << caller->Errors();

    const std::map<LONGLONG, HRESULT> calls = Calls();
    ASSERT_EQ(calls.size(), size_t(kCallers * kCallsEach));
    std::map<LONGLONG, int> expected;
    for (const auto &[sequence, hr] : calls)
        if (hr == S_OK)
            expected[sequence] = 1;
    EXPECT_GT(expected.size(), 0u);
    std::map<LONGLONG, int> served;
    Auto_WaitFor(
        [&] {
            served = Served(device.Root());
            return served.size() >= expected.size();
        },
        kServeWaitMs);
    EXPECT_EQ(served, expected);
}

}  // namespace mail_calls
}  // namespace transport_host
