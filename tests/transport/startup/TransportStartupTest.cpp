// The transport host's start-up and shut-down, the forms' start-up counted by
// users, the contents folder's clean-up beside other processes of the device,
// and the module's wait for the forms-unload thread.
#include <atomic>
#include <filesystem>

#include "StartupFixture.h"
#include "core/net/TransportStart.h"
#include "platform/pim.h"
#include "support/DeviceHosts.h"

namespace startup_test {
namespace {

class TransportStartupTest : public StartupTest {};

TEST_F(TransportStartupTest, StartingTwiceMakesOneHiddenWindowThatAnswersItIsAlive)
{
    EXPECT_EQ(GetMMSGlobal(), nullptr);

    ASSERT_TRUE(InitTransport());
    CMMSGlobal *started = GetMMSGlobal();
    ASSERT_NE(started, nullptr);
    EXPECT_TRUE(InitTransport());

    EXPECT_EQ(GetMMSGlobal(), started);
    const std::vector<HWND> windows = TransportWindows();
    ASSERT_EQ(windows.size(), 1u);
    WCHAR title[16] = {u'x'};
    EXPECT_EQ(GetWindowTextW(windows[0], title, 16), 0);
    EXPECT_EQ(std::u16string_view(title), u"");
    EXPECT_FALSE(IsWindowVisible(windows[0]));
    EXPECT_EQ(SendMessageW(windows[0], WM_MMS_IS_ALIVE, 0, 0), 1);
    QVR_Global *global = QVR_Global::PeekGlobal();
    ASSERT_NE(global, nullptr);
    EXPECT_NE(global->m_pContactHelper, nullptr);
    EXPECT_EQ(global->m_pMsgStore, g_TransportSession.store);

    EXPECT_TRUE(UnInitTransport());
    EXPECT_EQ(GetMMSGlobal(), nullptr);
    EXPECT_TRUE(TransportWindows().empty());
    EXPECT_EQ(QVR_Global::PeekGlobal(), nullptr);
    // The start-up's logon outlives the transport.
    EXPECT_NE(g_TransportSession.session, nullptr);
}

TEST_F(TransportStartupTest, ADeviceWithoutTheStoreSmsLeavesNothingBehind)
{
    ASSERT_TRUE(Test_CreateMessageStores({u"Archive"}));

    EXPECT_FALSE(InitTransport());

    EXPECT_EQ(GetMMSGlobal(), nullptr);
    EXPECT_EQ(QVR_Global::PeekGlobal(), nullptr);
    EXPECT_EQ(g_TransportSession.session, nullptr);
    EXPECT_TRUE(TransportWindows().empty());
}

// Each start logs the previous start's session off; a session left over
// would be reported as a leak when the test ends.
TEST_F(TransportStartupTest, StartedAndStoppedTwiceEachStartWorksOnTheStore)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(InitTransport());
        EXPECT_TRUE(TransportSeesNewMessages());
        EXPECT_TRUE(UnInitTransport());
        EXPECT_TRUE(TransportWindows().empty());
    }
}

// The contact finder cannot log on without the contacts store's module.
TEST_F(TransportStartupTest, AFrameThatCannotFinishStartingGoesAndTheNextStartBeginsAfresh)
{
    Test_HideModule(PIM_STORE_MODULE);

    EXPECT_FALSE(InitTransport());

    EXPECT_TRUE(TransportWindows().empty());
    ASSERT_NE(QVR_Global::PeekGlobal(), nullptr);
    EXPECT_EQ(QVR_Global::PeekGlobal()->m_pMainFrame, nullptr);
    EXPECT_NE(GetMMSGlobal(), nullptr);

    Test_HideModule(nullptr);
    ASSERT_TRUE(InitTransport());
    EXPECT_EQ(TransportWindows().size(), 1u);
    EXPECT_TRUE(TransportSeesNewMessages());
}

class FormsStartupTest : public StartupTest {};

TEST_F(FormsStartupTest, ThreeUsersStartTheCoreOnceAndTheThirdReleaseEndsIt)
{
    ASSERT_TRUE(Transport_FormsInit());
    CMMSGlobal *started = GetMMSGlobal();
    ASSERT_NE(started, nullptr);
    EXPECT_TRUE(Transport_FormsInit());
    EXPECT_TRUE(Transport_FormsInit());

    EXPECT_EQ(GetMMSGlobal(), started);
    EXPECT_EQ(QVR_Global::PeekGlobal()->m_nFormFactoryUsers, 3);
    EXPECT_NE(QVR_Global::PeekGlobal()->m_pContactHelper, nullptr);
    EXPECT_EQ(QVR_Global::PeekGlobal()->m_pMsgStore, g_TransportSession.store);
    EXPECT_TRUE(TransportWindows().empty());

    Transport_FormsUninit();
    Transport_FormsUninit();
    EXPECT_EQ(GetMMSGlobal(), started);
    EXPECT_NE(g_TransportSession.session, nullptr);

    Transport_FormsUninit();
    EXPECT_EQ(GetMMSGlobal(), nullptr);
    EXPECT_EQ(g_TransportSession.session, nullptr);
    EXPECT_EQ(QVR_Global::PeekGlobal(), nullptr);
}

TEST_F(FormsStartupTest, AFailedFirstUserLetsTheNextOneStartTheCore)
{
    Test_HideModule(PIM_STORE_MODULE);
    EXPECT_FALSE(Transport_FormsInit());
    EXPECT_EQ(GetMMSGlobal(), nullptr);
    EXPECT_EQ(g_TransportSession.session, nullptr);

    Test_HideModule(nullptr);
    ASSERT_TRUE(Transport_FormsInit());
    EXPECT_NE(GetMMSGlobal(), nullptr);
    EXPECT_EQ(QVR_Global::PeekGlobal()->m_nFormFactoryUsers, 1);

    Transport_FormsUninit();
    EXPECT_EQ(GetMMSGlobal(), nullptr);
}

// A library linked against Corvane brings it in without a DllMain call; the
// loader still knows the module by name.
TEST_F(FormsStartupTest, WithoutADllMainCallTheModuleHandleComesFromTheLoader)
{
    HMODULE corvane = LoadLibraryW(u"Corvane.dll");
    ASSERT_NE(corvane, nullptr);
    ASSERT_EQ(g_hInstance, nullptr);

    ASSERT_TRUE(Transport_FormsInit());

    EXPECT_EQ(g_hInstance, corvane);
    EXPECT_EQ(QVR_Global::PeekGlobal()->m_hInstance, corvane);
    Transport_FormsUninit();
    g_hInstance = nullptr;
    EXPECT_TRUE(FreeLibrary(corvane));
}

TEST_F(FormsStartupTest, AReleaseWithoutAUserLeavesARunningTransportAlone)
{
    ASSERT_TRUE(InitTransport());
    CMMSGlobal *started = GetMMSGlobal();

    Transport_FormsUninit();

    EXPECT_EQ(GetMMSGlobal(), started);
    ASSERT_EQ(TransportWindows().size(), 1u);
    EXPECT_TRUE(TransportSeesNewMessages());
}

// A start cleans the contents folder only of what no other process of the
// device works on: the forms leave a running transport's send alone, the
// transport an open compose form's recordings; what a process that died
// left goes with the next start. The transport runs as its own host
// process, started as a client starts it, on the host's clock.
class ContentsStartupTest : public StartupTest {
protected:
    static constexpr const char *kSendWork = "My Documents/UAContents/4711/part1.txt";
    static constexpr const char *kComposeWork = "My Documents/UAContents/temp/rec.amr";

    void SetUp() override
    {
        StartupTest::SetUp();
        Test_UseHostClock();
    }
    void TearDown() override
    {
        KillHosts();
        StartupTest::TearDown();
    }

    bool Exists(const char *path) const { return std::filesystem::exists(device.Host(path)); }

    // Kills the device's hosts and waits until each has gone for good: a
    // killed host reads as ended while its other threads still hold its
    // files, until the platform reaps it.
    void KillHosts()
    {
        std::vector<pid_t> hosts = device_hosts::HostsOfDevice(device.Root());
        for (pid_t pid : device_hosts::HostsOfDevice(device.Root(), device_hosts::kMessagingHostProgram))
            hosts.push_back(pid);
        device_hosts::KillHostsOfDevice(device.Root());
        for (pid_t pid : hosts) {
            const std::string proc = "/proc/" + std::to_string(pid);
            EXPECT_TRUE(PumpMessagesUntil([&] { return !std::filesystem::exists(proc); }, std::chrono::seconds(30)))
                << "host " << pid << " was not reaped";
        }
    }
};

TEST_F(ContentsStartupTest, AFormsStartSparesTheSendOfARunningTransport)
{
    ASSERT_TRUE(Transport_EnsureRunning(nullptr));
    device.WriteFile(kSendWork, "part");

    ASSERT_TRUE(Transport_FormsInit());
    EXPECT_TRUE(Exists(kSendWork));
    Transport_FormsUninit();

    KillHosts();
    ASSERT_TRUE(Transport_FormsInit());
    EXPECT_FALSE(Exists(kSendWork)) << "left by a transport that died";
    Transport_FormsUninit();
}

TEST_F(ContentsStartupTest, ATransportStartSparesTheWorkOfAnOpenComposeForm)
{
    ASSERT_TRUE(Transport_FormsInit());
    device.WriteFile(kComposeWork, "amr");

    ASSERT_TRUE(Transport_EnsureRunning(nullptr));
    EXPECT_TRUE(Exists(kComposeWork));
    Transport_FormsUninit();
}

// The forms-unload thread of these tests: it ends when released, and says so.
struct UnloadThreadState {
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> ended = false;
};

DWORD UnloadThreadProc(LPVOID param)
{
    auto *state = static_cast<UnloadThreadState *>(param);
    WaitForSingleObject(state->release, INFINITE);
    state->ended = true;
    return 0;
}

class FormsUnloadWaitTest : public StartupTest {
protected:
    void TearDown() override
    {
        SetEvent(unload.release);
        EXPECT_TRUE(PumpMessagesUntil([&] { return unload.ended || !started; }, std::chrono::seconds(10)));
        CloseHandle(unload.release);
        StartupTest::TearDown();
    }

    // The module holds the thread's only handle, as the form proxy leaves it.
    void StartUnloadThread()
    {
        g_hFormsUnloadThread = CreateThread(nullptr, 0, UnloadThreadProc, &unload, 0, nullptr);
        started = g_hFormsUnloadThread != nullptr;
        ASSERT_TRUE(started);
    }

    UnloadThreadState unload;
    bool started = false;
};

TEST_F(FormsUnloadWaitTest, AThreadThatDoesNotEndIsGivenUpAfterFifteenSecondsOfClock)
{
    StartUnloadThread();
    HANDLE held = g_hFormsUnloadThread;
    const DWORD start = GetTickCount();

    Transport_WaitForFormsUnload();

    EXPECT_EQ(GetTickCount() - start, 15000u);
    EXPECT_EQ(g_hFormsUnloadThread, nullptr);
    EXPECT_EQ(WaitForSingleObject(held, 0), WAIT_FAILED) << "the handle is closed";
    EXPECT_FALSE(unload.ended) << "the thread itself is left to run";
}

TEST_F(FormsUnloadWaitTest, AnEndedThreadOrNoneIsNotWaitedFor)
{
    const DWORD start = GetTickCount();
    Transport_WaitForFormsUnload();
    EXPECT_EQ(GetTickCount() - start, 0u);

    StartUnloadThread();
    HANDLE held = g_hFormsUnloadThread;
    SetEvent(unload.release);
    ASSERT_EQ(WaitForSingleObject(held, INFINITE), WAIT_OBJECT_0);

    Transport_WaitForFormsUnload();

    EXPECT_EQ(GetTickCount() - start, 0u);
    EXPECT_EQ(g_hFormsUnloadThread, nullptr);
    EXPECT_EQ(WaitForSingleObject(held, 0), WAIT_FAILED);
}

}  // namespace
}  // namespace startup_test
