// The transport host: one per device however many start, a clean stop through
// the transport's shut-down, a free start after a killed one, and the starts
// of client programs that go through the device's host map.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "TransportHostFixture.h"
#include "core/files/RegUtils.h"
#include "corvane/MmsClient.h"
#include "platform/automation.h"
#include "platform/connmgr.h"
#include "platform/testing.h"
#include "support/LaunchJournal.h"

namespace transport_host {
namespace {

constexpr char kTransportProgram[] = "\\Windows\\TessalyTransport.exe";
// The stop test compares this single bit through a mask, so other flags set on the message do not
// matter.
constexpr DWORD kSendFailed = 0x80000;
// Either of the two bits is enough: the stop test only asks whether the masked value is non-zero.
constexpr DWORD kQueuedOrRunning = 0x20000 | 0x40000;

// Corvane loaded into the test process, as a client program loads it.
class ClientCorvane {
public:
    // A failed load leaves the module null, which the destructor checks before it frees.
    ClientCorvane() : m_module(LoadLibraryW(u"Corvane.dll")) {}
    ~ClientCorvane()
    {
        if (m_module)
            FreeLibrary(m_module);
    }
    // A copy would free the one module reference a second time.
    ClientCorvane(const ClientCorvane &) = delete;
    ClientCorvane &operator=(const ClientCorvane &) = delete;

    // SendMessageNoUI of one text file to +15550002; its result.
    int SendText(const std::u16string &file, DWORD flags) const
    {
        auto send = ProcAs<PFN_SENDMESSAGENOUI>(GetProcAddressW(m_module, u"SendMessageNoUI"));
        // -1 stands for a missing export. The tests expect 0, so it shows up as a failed send.
        if (!send)
            return -1;
        // The struct only borrows the path's characters. They last through the call because a
        // temporary passed by the caller, such as TextFile(), lives until the whole expression
        // ends.
        const MMS_NOUI_FILE_INFO info{u"Host test", u"+15550002", file.c_str(), flags};
        return send(&info);
    }

private:
    HMODULE m_module;
};

// One message line of `tessaly store`: its key and flags.
struct StoreEntry {
    std::string key;
    DWORD flags = 0;
};

// The message lines of `tessaly store` under the folder named.
std::vector<StoreEntry> EntriesOfFolder(const std::string &listing, const std::string &folder)
{
    // A line with "\ttags=" opens a folder, and the message lines after it belong to that folder
    // until the next such line. inFolder carries this from line to line.
    std::vector<StoreEntry> entries;
    std::istringstream lines(listing);
    std::string line;
    bool inFolder = false;
    while (std::getline(lines, line)) {
        const std::string text = line.substr(line.find_first_not_of(' '));
        if (text.find("\ttags=") != std::string::npos) {
            // The tab is part of the comparison, so for "Outbox" the first seven characters must
            // be "Outbox\t" and a longer name with the same beginning does not match.
            inFolder = text.compare(0, folder.size() + 1, folder + "\t") == 0;
            continue;
        }
        const size_t flags = text.find("\tflags=");
        // The key runs to the first tab and the flags are read as hex after the 7 characters of
        // "\tflags=". "12\tflags=0x20000" gives key "12" and flags 0x20000; stoul stops at the
        // first character that is no hex digit.
        if (inFolder && flags != std::string::npos)
            entries.push_back({text.substr(0, text.find('\t')), DWORD(std::stoul(text.substr(flags + 7), nullptr, 16))});
    }
    return entries;
}

class TransportHost : public TransportHostTest {
protected:
    // Each call overwrites out and err, so check what an earlier command printed before calling
    // it. Afterwards out holds the listing just parsed, which the tests print on failure.
    std::vector<StoreEntry> Outbox()
    {
        Tessaly("store");
        return EntriesOfFolder(out, "Outbox");
    }

    // The data connection never comes, so a send waits in the transport.
    static bool NoDataConnection()
    {
        // Both tests that use this set it before any host is started.
        return Reg_WriteDword(CONNMGR_SCRIPT_KEY, CONNMGR_DELAY_VALUE, 3600000, TRUE, HKEY_LOCAL_MACHINE);
    }

    std::u16string TextFile()
    {
        // The text starts with the UTF-8 byte-order mark. The escape ends at BF only because S is
        // no hex digit; a text starting with A to F would be drawn into it.
        device.WriteFile("Temp/note.txt", "\xEF\xBB\xBFSee you at eight");
        return u"\\Temp\\note.txt";
    }
};

TEST_F(TransportHost, TwoStartedAtOnceLeaveOneRunning)
{
    HostProcess first(device.Root());
    HostProcess second(device.Root());
    // Whichever comes second ends at once; the other runs the transport.
    HostProcess *ended = nullptr;
    ASSERT_TRUE(PumpMessagesUntil(
        [&] {
            // With a limit of 0, Wait looks once and returns. It keeps the status it reaped, so
            // the later checks on the same process still see it.
            ended = first.Wait(std::chrono::milliseconds(0)) ? &first
                    : second.Wait(std::chrono::milliseconds(0)) ? &second
                                                                 : nullptr;
            return ended != nullptr;
        },
        kHostWait));
    HostProcess &running = ended == &first ? second : first;
    EXPECT_TRUE(ended->ExitsCleanly(std::chrono::milliseconds(0)));
    EXPECT_EQ(ended->Errors(), "tessaly-transport: already running\n");
    // The stop below is sent only once the surviving host owns the transport window.
    ASSERT_TRUE(WaitForTransportOf(running.Pid()));
    EXPECT_FALSE(running.Wait(std::chrono::milliseconds(0)));

    ASSERT_EQ(Tessaly("transport stop"), 0);
    EXPECT_EQ(out, "transport stopped\n");
    EXPECT_TRUE(running.ExitsCleanly(kHostWait));
    EXPECT_EQ(running.Errors(), "");
}

TEST_F(TransportHost, AStopShutsTheTransportDownAndFailsItsQueuedSend)
{
    ASSERT_TRUE(NoDataConnection());
    HostProcess host(device.Root());
    ASSERT_TRUE(WaitForTransportOf(host.Pid()));
    ClientCorvane client;
    ASSERT_EQ(client.SendText(TextFile(), 0), 0);
    // The Outbox is listed anew on each round until the message shows as queued or running, so the
    // stop meets a send that is still pending.
    ASSERT_TRUE(PumpMessagesUntil(
        [&] {
            const auto outbox = Outbox();
            return outbox.size() == 1 && (outbox[0].flags & kQueuedOrRunning);
        },
        kHostWait))
        << out;

    ASSERT_EQ(Tessaly("transport stop"), 0);
    EXPECT_EQ(out, "transport stopped\n");
    EXPECT_TRUE(host.ExitsCleanly(kHostWait));
    EXPECT_EQ(host.Errors(), "");
    const auto outbox = Outbox();
    ASSERT_EQ(outbox.size(), 1u) << out;
    EXPECT_EQ(outbox[0].flags & kSendFailed, kSendFailed) << out;
}

TEST_F(TransportHost, WithoutTheStoreTheTransportDoesNotStart)
{
    ASSERT_TRUE(Test_CreateMessageStores({u"Other"}));
    HostProcess host(device.Root());
    const std::optional<int> status = host.Wait(kHostWait);
    ASSERT_TRUE(status);
    // Exit code 2 is the host's own answer; a program that could not be executed would end with
    // 127.
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 2) << *status;
    EXPECT_EQ(host.Errors(), "tessaly-transport: transport did not start\n");
    EXPECT_EQ(Wnd_FindMainFrame(), nullptr);
}

TEST_F(TransportHost, AClosedTransportWindowEndsTheHost)
{
    HostProcess host(device.Root());
    ASSERT_TRUE(WaitForTransportOf(host.Pid()));
    // A posted message returns before it is handled, so the result shows in the process ending.
    ASSERT_TRUE(PostMessageW(Wnd_FindMainFrame(), WM_CLOSE, 0, 0));
    EXPECT_TRUE(host.ExitsCleanly(kHostWait));
    EXPECT_EQ(host.Errors(), "");
    EXPECT_EQ(Wnd_FindMainFrame(), nullptr);
}

TEST_F(TransportHost, AfterAKilledHostANewOneStartsAtOnce)
{
    HostProcess killed(device.Root());
    ASSERT_TRUE(WaitForTransportOf(killed.Pid()));
    ASSERT_EQ(kill(killed.Pid(), SIGKILL), 0);
    // The killed host is reaped before the next one starts, so the two never overlap. Its status
    // is a signal, not an exit code, so only its presence is checked.
    ASSERT_TRUE(killed.Wait(kHostWait));

    HostProcess next(device.Root());
    // This compares the window's owner with the new pid, so a window of the killed host would not
    // satisfy it.
    ASSERT_TRUE(WaitForTransportOf(next.Pid()));
    EXPECT_FALSE(next.Wait(std::chrono::milliseconds(0)));
    EXPECT_EQ(next.Errors(), "");
}

TEST_F(TransportHost, AClientStartsTheHostThroughTheHostMap)
{
    HWND window = nullptr;
    ASSERT_TRUE(Transport_EnsureRunning(&window));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window, Wnd_FindMainFrame());
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    EXPECT_NE(pid, GetCurrentProcessId());
    // The start may have been repeated, so a second host can exist briefly; the test waits until
    // only the window's owner is left.
    EXPECT_TRUE(SettlesToOneHost(device.Root(), pid_t(pid)));
    EXPECT_EQ(SendMessageW(window, WM_MMS_IS_ALIVE, 0, 0), 1);
    const auto launches = LaunchesOf(kTransportProgram);
    // Without this an empty journal would pass the loop below unchecked.
    ASSERT_FALSE(launches.empty());
    for (const TEST_LAUNCH &launch : launches)
        EXPECT_EQ(launch.outcome, "started");
}

TEST_F(TransportHost, ASendAskingForTheMessagingApplicationAlsoStartsTheHost)
{
    ASSERT_TRUE(NoDataConnection());
    ClientCorvane client;
    // Flag 1 asks for the messaging application as well; the stop test sends with 0.
    ASSERT_EQ(client.SendText(TextFile(), 1), 0);
    const auto launches = Test_ReadLaunchJournal();
    // At least two, so both entries can be indexed; a repeated host start may add more. The
    // messaging application has to come first.
    ASSERT_GE(launches.size(), 2u);
    EXPECT_EQ(launches[0].program, "\\Windows\\tmail.exe");
    EXPECT_EQ(launches[0].args, "-RunInBKG");
    EXPECT_EQ(launches[0].outcome, "started");
    EXPECT_EQ(launches[1].program, kTransportProgram);
    EXPECT_EQ(launches[1].outcome, "started");
    // The host runs on, with the message it was handed in the Outbox.
    const DWORD pid = TransportPid();
    // TransportPid gives 0 when there is no transport window. It is asked without waiting, so the
    // window must exist by the time the send has returned.
    ASSERT_NE(pid, 0u);
    EXPECT_TRUE(SettlesToOneHost(device.Root(), pid_t(pid)));
    EXPECT_EQ(Outbox().size(), 1u) << out;

    // The messaging application it started is closed as a user closes it.
    HWND messaging = Auto_WaitForDeviceWindow(MAILHOST_WINDOW_CLASS, nullptr, 60000);
    ASSERT_NE(messaging, nullptr);
    // The pid is taken while the window still exists, because after the stop there is no window
    // left to ask.
    DWORD messagingPid = 0;
    GetWindowThreadProcessId(messaging, &messagingPid);
    EXPECT_EQ(Tessaly("messaging stop"), 0) << err;
    EXPECT_EQ(out + err, "");
    EXPECT_TRUE(WaitUntilEnded(pid_t(messagingPid), kHostWait));
}

}  // namespace
}  // namespace transport_host
