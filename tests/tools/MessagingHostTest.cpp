// The messaging host as the device runs it: tessaly-messaging, one per
// device, reached by the Mail* calls of any process and by its command line,
// and closed through its window.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "TransportHostFixture.h"
#include "core/files/RegUtils.h"
#include "platform/automation.h"
#include "platform/testing.h"
#include "support/LaunchJournal.h"
#include "tools/StoreFixture.h"

namespace transport_host {
namespace {

using device_hosts::kMessagingHostProgram;
using store_fixture::StoreLogon;
using store_fixture::Text;

constexpr DWORD kWindowWaitMs = 60000;
constexpr char kMailHostProgram[] = "\\Windows\\tmail.exe";

// One line of the host's journal, without its time.
struct MessagingEvent {
    std::string kind, msgClass, result, status;
    bool operator==(const MessagingEvent &) const = default;
};

std::ostream &operator<<(std::ostream &os, const MessagingEvent &e)
{
    return os << e.kind << " " << e.msgClass << " " << e.result << " " << e.status;
}

std::vector<MessagingEvent> MessagingJournal(const std::string &deviceRoot)
{
    std::vector<MessagingEvent> events;
    std::ifstream in(deviceRoot + "/messaging.journal");
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        if (fields.size() == 5)
            events.push_back({fields[1], fields[2], fields[3], fields[4]});
    }
    return events;
}

// The journal once it holds at least `count` lines, or as it is when they
// did not come in time.
std::vector<MessagingEvent> WaitForMessagingJournal(const std::string &deviceRoot, size_t count)
{
    const auto until = std::chrono::steady_clock::now() + kHostWait;
    std::vector<MessagingEvent> events = MessagingJournal(deviceRoot);
    while (events.size() < count && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        events = MessagingJournal(deviceRoot);
    }
    return events;
}

std::vector<MessagingEvent> Sorted(std::vector<MessagingEvent> events)
{
    std::sort(events.begin(), events.end(), [](const MessagingEvent &a, const MessagingEvent &b) {
        return std::tie(a.kind, a.msgClass, a.status) < std::tie(b.kind, b.msgClass, b.status);
    });
    return events;
}

std::vector<BYTE> EntryIdOf(IMAPIProp *object)
{
    SizedSPropTagArray<1> tags{1, {PR_ENTRYID}};
    ULONG count = 0;
    LPSPropValue values = nullptr;
    std::vector<BYTE> id;
    if (object && object->GetProps(tags.get(), 0, &count, &values) == S_OK && values[0].ulPropTag == PR_ENTRYID)
        id.assign(values[0].Value.bin.lpb, values[0].Value.bin.lpb + values[0].Value.bin.cb);
    MAPIFreeBuffer(values);
    return id;
}

HRESULT ComposeOfClass(LPCWSTR msgClass)
{
    MAILCOMPOSEMESSAGE compose{};
    compose.cbSize = sizeof compose;
    compose.dwFlags = 1;
    compose.pszTo = u"+15550001";
    compose.pszMsgClass = msgClass;
    return MailComposeMessage(&compose);
}

class MessagingHost : public TransportHostTest {
protected:
    HRESULT SwitchTo(ULONG folderTag)
    {
        std::vector<BYTE> id = store.FolderId(folderTag);
        SBinary folder{ULONG(id.size()), id.data()};
        return MailSwitchToFolder(&folder);
    }

    // A switch to the folder recorded while no host can be reached: its
    // sequence number, for a start of the host to hand on.
    std::string RecordedSwitchTo(ULONG folderTag)
    {
        JournalHostMap noHost(device.Root(), JournalHostMap::kNoMessagingHost);
        EXPECT_EQ(SwitchTo(folderTag), S_OK);
        return std::to_string(Test_LastMailCallSequence());
    }

    static DWORD PidOf(HWND window)
    {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        return pid;
    }

    StoreLogon store;
};

TEST_F(MessagingHost, AMailCallStartsTheHostAndRequestsNoModuleServesAreUnhandled)
{
    std::vector<BYTE> noteId =
        EntryIdOf(store.File(PR_STORE_INBOX_ENTRYID, {Text(PR_MESSAGE_CLASS, u"IPM.Note")}).Get());
    ASSERT_FALSE(noteId.empty());

    ASSERT_EQ(ComposeOfClass(u"IPM.Unregistered"), S_OK);
    std::vector<TEST_LAUNCH> launches = LaunchesOf(kMailHostProgram);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].args, "-RunInBKG -call " + std::to_string(Test_LastMailCallSequence()));
    EXPECT_EQ(launches[0].outcome, "started");
    ASSERT_NE(Auto_WaitForDeviceWindow(MAILHOST_WINDOW_CLASS, u"Messaging", kWindowWaitMs), nullptr);

    ASSERT_EQ(ComposeOfClass(nullptr), S_OK);
    SBinary id{ULONG(noteId.size()), noteId.data()};
    ASSERT_EQ(MailDisplayMessage(&id), S_OK);
    // The running host took both: nothing more was started.
    EXPECT_EQ(LaunchesOf(kMailHostProgram).size(), 1u);

    const std::vector<MessagingEvent> expected{{"unhandled", "-", "0x80040102", "0"},
                                               {"unhandled", "IPM.Note", "0x80040102", "0"},
                                               {"unhandled", "IPM.Unregistered", "0x80040102", "0"}};
    EXPECT_EQ(Sorted(WaitForMessagingJournal(device.Root(), 3)), expected);
    // No draft was made for a request no form could take.
    ComRef<IMAPITable> drafts;
    ASSERT_TRUE(store.Folder(PR_STORE_DRAFTS_ENTRYID));
    ASSERT_EQ(store.Folder(PR_STORE_DRAFTS_ENTRYID)->GetContentsTable(0, drafts.Out()), S_OK);
    LPSRowSet rows = nullptr;
    ASSERT_EQ(drafts->QueryRows(10, 0, &rows), S_OK);
    EXPECT_EQ(rows->cRows, 0u);
    FreeProws(rows);
}

TEST_F(MessagingHost, AClassWithoutItsOwnRegistrationTakesItsParents)
{
    // A registered module that is not there: the class is served, and fails.
    ASSERT_TRUE(Reg_WriteString(u"\\Software\\Microsoft\\Inbox\\MsgTypes\\IPM\\Test", u"DLL", u"NoSuchForms.dll", TRUE,
                                HKEY_CURRENT_USER));
    for (LPCWSTR msgClass : {u"IPM.Test.NT", u"IPM.Testing"})
        ASSERT_EQ(ComposeOfClass(msgClass), S_OK);
    const std::vector<MessagingEvent> expected{{"compose", "IPM.Test.NT", "0x80004005", "0"},
                                               {"unhandled", "IPM.Testing", "0x80040102", "0"}};
    EXPECT_EQ(Sorted(WaitForMessagingJournal(device.Root(), 2)), expected);
}

TEST_F(MessagingHost, FolderSwitchesRetitleTheWindowAndAClosedWindowEndsTheHost)
{
    HostProcess host(device.Root(), kMessagingHostProgram, {"-RunInBKG"});
    HWND window = Auto_WaitForDeviceWindow(MAILHOST_WINDOW_CLASS, u"Messaging", kWindowWaitMs);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(PidOf(window), DWORD(host.Pid()));

    for (const auto &[tag, title] : {std::pair{PR_STORE_DRAFTS_ENTRYID, u"Drafts"}, {PR_STORE_INBOX_ENTRYID, u"Inbox"}}) {
        ASSERT_EQ(SwitchTo(tag), S_OK);
        EXPECT_EQ(Auto_WaitForDeviceWindow(MAILHOST_WINDOW_CLASS, title, kWindowWaitMs), window);
    }
    EXPECT_EQ(LaunchesOf(kMailHostProgram).size(), 0u);

    ASSERT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
    EXPECT_TRUE(host.ExitsCleanly(kHostWait));
    EXPECT_EQ(host.Errors(), "");
}

TEST_F(MessagingHost, ALaterStartHandsItsCallToTheRunningHost)
{
    HostProcess first(device.Root(), kMessagingHostProgram);
    ASSERT_NE(Auto_WaitForDeviceWindow(MAILHOST_WINDOW_CLASS, u"Messaging", kWindowWaitMs), nullptr);

    HostProcess second(device.Root(), kMessagingHostProgram, {"-RunInBKG", "-call", RecordedSwitchTo(PR_STORE_DRAFTS_ENTRYID)});
    EXPECT_TRUE(second.ExitsCleanly(kHostWait));
    EXPECT_EQ(second.Errors(), "");
    HWND window = Auto_WaitForDeviceWindow(MAILHOST_WINDOW_CLASS, u"Drafts", kWindowWaitMs);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(PidOf(window), DWORD(first.Pid()));

    EXPECT_EQ(Tessaly("messaging stop"), 0);
    EXPECT_EQ(out + err, "");
    EXPECT_TRUE(first.ExitsCleanly(kHostWait));
    EXPECT_EQ(first.Errors(), "");
    // With no host left, a stop has nothing to do.
    EXPECT_EQ(Tessaly("messaging stop"), 0);
    EXPECT_EQ(out + err, "");
}

TEST_F(MessagingHost, TwoStartsAtOnceLeaveOneHostThatServesBoth)
{
    const std::string drafts = RecordedSwitchTo(PR_STORE_DRAFTS_ENTRYID);
    const std::string inbox = RecordedSwitchTo(PR_STORE_INBOX_ENTRYID);
    HostProcess one(device.Root(), kMessagingHostProgram, {"-RunInBKG", "-call", drafts});
    HostProcess other(device.Root(), kMessagingHostProgram, {"-RunInBKG", "-call", inbox});

    const std::vector<MessagingEvent> expected{{"folder", "Drafts", "0x00000000", "0"},
                                               {"folder", "Inbox", "0x00000000", "0"}};
    EXPECT_EQ(Sorted(WaitForMessagingJournal(device.Root(), 2)), expected);
    // The one that handed its call on has ended; the other runs on.
    HostProcess *handedOn = nullptr;
    ASSERT_TRUE(Auto_WaitFor(
        [&] {
            for (HostProcess *host : {&one, &other})
                if (host->Wait(std::chrono::milliseconds(0)))
                    handedOn = host;
            return handedOn != nullptr;
        },
        kWindowWaitMs));
    EXPECT_TRUE(handedOn->ExitsCleanly(kHostWait));
    const pid_t running = handedOn == &one ? other.Pid() : one.Pid();
    EXPECT_EQ(HostsOfDevice(device.Root(), kMessagingHostProgram), std::vector<pid_t>{running});
}

TEST_F(MessagingHost, ABadCommandLineStartsNothing)
{
    for (std::vector<std::string> args : {std::vector<std::string>{"-call"}, {"-call", "x1"}, {"--colour"}}) {
        HostProcess host(device.Root(), kMessagingHostProgram, args);
        const std::optional<int> status = host.Wait(kHostWait);
        ASSERT_TRUE(status);
        EXPECT_EQ(WEXITSTATUS(*status), 2);
    }
    EXPECT_EQ(Auto_FindDeviceWindow(MAILHOST_WINDOW_CLASS, nullptr), nullptr);
    EXPECT_EQ(Tessaly("messaging"), 2);
}

}  // namespace
}  // namespace transport_host
