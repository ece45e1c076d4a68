// Starting the transport and the messaging application, and finding the
// transport's window in this process or another one.

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "NetFixture.h"
#include "core/net/TransportStart.h"
#include "support/ClassWindow.h"
#include "support/LaunchJournal.h"

namespace {

// The number of a setting, not a time: the time-out is the value stored under it, in milliseconds.
constexpr int kTransportReadyTimeOut = 60;
constexpr char kTransportProgram[] = "\\Windows\\TessalyTransport.exe";

class TransportStartTest : public NetTest {
protected:
    void TearDown() override
    {
        // The environment belongs to the whole process, so a host map set by one test would
        // otherwise still apply to the next. Being in TearDown, this also runs after a failed
        // ASSERT.
        unsetenv("TESSALY_HOSTMAP");
        NetTest::TearDown();
    }
};

TEST_F(TransportStartTest, AnExistingWindowIsReturnedAtOnce)
{
    ClassWindow frame(u"Ppc_WndCls_MainFrme");
    ASSERT_NE(frame.Get(), nullptr);
    EXPECT_EQ(Wnd_FindMainFrame(), frame.Get());
    DWORD start = GetTickCount();
    HWND found = nullptr;
    EXPECT_TRUE(Transport_EnsureRunning(&found));
    EXPECT_EQ(found, frame.Get());
    EXPECT_TRUE(Transport_EnsureRunning(nullptr));
    // The test clock does not run by itself, so an equal tick count proves that the call never
    // slept.
    EXPECT_EQ(GetTickCount(), start);
    EXPECT_TRUE(Test_ReadLaunchJournal().empty());
}

TEST_F(TransportStartTest, AProgramThatCannotStartGivesZeroAtOnce)
{
    EXPECT_EQ(Wnd_FindMainFrame(), nullptr);
    for (LPCWSTR path : {u"", u"\\Windows\\NoSuchTransport.exe"}) {
        ASSERT_TRUE(Config_SetString(SETTING_STRING_TRANSPORT_PATH, path, FALSE));
        DWORD start = GetTickCount();
        // Starts as a non-null value, so that the null below proves that a failed call clears the
        // caller's handle.
        HWND found = reinterpret_cast<HWND>(1);
        EXPECT_FALSE(Transport_EnsureRunning(&found));
        EXPECT_EQ(found, nullptr);
        EXPECT_EQ(GetTickCount(), start);
    }
    auto launches = Test_ReadLaunchJournal();
    // The empty path is journalled as a failed launch too, hence one entry for each path.
    ASSERT_EQ(launches.size(), 2u);
    for (const TEST_LAUNCH &launch : launches)
        EXPECT_EQ(launch.outcome, "failed");
}

TEST_F(TransportStartTest, AProgramWithoutAWindowIsStartedEverySecondUntilTheTimeOut)
{
    // The seeded transport program is one the device only journals here.
    JournalHostMap journalOnly(device.Root());
    // A pass starts the program, waits one second and gives up once more than the time-out has
    // gone by. For 2500 that is after 3000 ms, the third pass; at 60000 the limit is reached but
    // not passed after 60, so a 61st follows; 0 still gives one try.
    const struct {
        DWORD timeout;
        size_t passes;
    } cases[] = {{60000, 61}, {2500, 3}, {0, 1}};
    // The journal grows across the cases, so each one looks only at the entries behind those
    // already counted.
    size_t journalled = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.timeout);
        SetDword(kTransportReadyTimeOut, c.timeout);
        DWORD start = GetTickCount();
        HWND found = reinterpret_cast<HWND>(1);
        EXPECT_FALSE(Transport_EnsureRunning(&found));
        EXPECT_EQ(found, nullptr);
        EXPECT_EQ(GetTickCount() - start, c.passes * 1000);
        auto launches = LaunchesOf(kTransportProgram);
        ASSERT_EQ(launches.size(), journalled + c.passes);
        for (size_t i = journalled; i < launches.size(); ++i) {
            EXPECT_EQ(launches[i].outcome, "journal");
            EXPECT_EQ(launches[i].args, "");
        }
        journalled = launches.size();
    }
    // One entry a second of clock time, from the clock's start on.
    auto launches = LaunchesOf(kTransportProgram);
    EXPECT_EQ(launches[0].time, "2026-03-10T14:25:30Z");
    EXPECT_EQ(launches[1].time, "2026-03-10T14:25:31Z");
    // Index 60 is the last pass of the first case, 60 seconds after its first.
    EXPECT_EQ(launches[60].time, "2026-03-10T14:26:30Z");
}

TEST_F(TransportStartTest, AHostIsStartedOncePerSecondUntilItsWindowOpens)
{
    // The host's window comes in real time, so the clock is the host's here.
    // Like the transport host, a second copy on the device ends at once.
    Test_UseHostClock();
    std::string script = device.Root() + "/transport.sh";
    // mkdir either creates the lock folder or fails, in one step, so just one copy gets past it.
    // exec replaces the shell, so the process that owns the window is the one started and no shell
    // stays behind when it is ended.
    std::ofstream(script) << "#!/bin/sh\n"
                          << "mkdir \"$TESSALY_DEVICE/transport.lock\" 2>/dev/null || exit 0\n"
                          << "exec '" << TESSALY_BIN_DIR << "/tessaly-winhelper' Ppc_WndCls_MainFrme Transport 1288 0\n";
    // A file made by ofstream has no execute permission.
    chmod(script.c_str(), 0755);
    std::string map = device.Root() + "/hostmap.txt";
    std::ofstream(map) << kTransportProgram << " = " << script << "\n";
    setenv("TESSALY_HOSTMAP", map.c_str(), 1);

    DWORD start = GetTickCount();
    HWND found = nullptr;
    EXPECT_TRUE(Transport_EnsureRunning(&found));
    DWORD elapsed = GetTickCount() - start;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, Wnd_FindMainFrame());
    DWORD host = 0;
    GetWindowThreadProcessId(found, &host);
    EXPECT_NE(host, GetCurrentProcessId());
    // The host opens its window well within the first second: one start.
    // On a machine too slow for that, one start per second waited.
    auto launches = LaunchesOf(kTransportProgram);
    // Whole seconds only: a window found after 1010 ms means one start, after 2010 ms two.
    EXPECT_EQ(launches.size(), elapsed / 1000) << elapsed << " ms";
    for (const TEST_LAUNCH &launch : launches)
        EXPECT_EQ(launch.outcome, "started");

    // The host was started by this process and ends with the test.
    ASSERT_NE(host, 0u);
    ASSERT_EQ(kill(pid_t(host), SIGTERM), 0);
    // Signal 0 sends nothing and only asks whether the process still exists. The loop stops
    // waiting after about five seconds.
    for (int i = 0; i < 500 && kill(pid_t(host), 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

TEST_F(TransportStartTest, TheMessagingApplicationStartsInTheBackgroundWhenItHasNoWindow)
{
    JournalHostMap journalOnly(device.Root(), JournalHostMap::kNoMessagingHost);
    ClassWindow frame(u"Ppc_WndCls_MainFrme");
    DWORD start = GetTickCount();
    EXPECT_TRUE(Inbox_EnsureRunning());
    // The one second is the wait after the start. No messaging window appears and the call still
    // succeeds; the frame above stands for a running transport, so that is not launched.
    EXPECT_EQ(GetTickCount() - start, 1000u);
    auto launches = Test_ReadLaunchJournal();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].program, "\\Windows\\tmail.exe");
    EXPECT_EQ(launches[0].args, "-RunInBKG");
    EXPECT_EQ(launches[0].outcome, "journal");

    ClassWindow inbox(u"Inbox.MainWnd");
    EXPECT_TRUE(Inbox_EnsureRunning());
    EXPECT_EQ(Test_ReadLaunchJournal().size(), 1u);
}

TEST_F(TransportStartTest, TheMessagingApplicationThenWaitsForTheTransport)
{
    JournalHostMap journalOnly(device.Root(), {"tessalytransport.exe", "tmail.exe"});
    SetDword(kTransportReadyTimeOut, 1500);
    EXPECT_TRUE(Inbox_EnsureRunning());
    EXPECT_EQ(LaunchesOf("\\Windows\\tmail.exe").size(), 1u);
    // With 1500 ms the first pass ends at 1000, within the limit, and the second at 2000, beyond
    // it. The result is still TRUE although the transport never showed a window.
    EXPECT_EQ(LaunchesOf(kTransportProgram).size(), 2u);
}

}  // namespace
