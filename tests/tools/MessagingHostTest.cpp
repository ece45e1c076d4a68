// The messaging host as the device runs it: tessaly-messaging, one per
// device, reached by the Mail* calls of any process and by its command line,
// and closed through its window.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../transport/forms_fake/PravelJournal.h"
#include "TransportHostFixture.h"
#include "core/files/RegUtils.h"
#include "core/settings/Settings.h"
#include "store/StoreSession.h"
#include "platform/automation.h"
#include "platform/testing.h"
#include "support/ClassWindow.h"
#include "support/LaunchJournal.h"
#include "tools/StoreFixture.h"

namespace transport_host {
namespace {

using device_hosts::kMessagingHostProgram;
using store_fixture::StoreLogon;
using store_fixture::Text;

// One minute, in milliseconds. It bounds the waits for a window as well as the Auto_WaitFor polls
// on journals and drafts; the waits that go through HostProcess and WaitForMessagingJournal use
// kHostWait instead.
constexpr DWORD kWindowWaitMs = 60000;
constexpr char kMailHostProgram[] = "\\Windows\\tmail.exe";

// One line of the host's journal, without its time.
struct MessagingEvent {
    // All four are compared as text, so expectations must match the host's spelling: a result is
    // "0x" and eight hex digits, a status is decimal. msgClass holds the folder's name in a
    // "folder" event ("Drafts") and "-" where the request gave no class or its message could not
    // be opened.
    std::string kind, msgClass, result, status;
    bool operator==(const MessagingEvent &) const = default;
};

// Lets gtest print the events in words when two lists of them differ.
std::ostream &operator<<(std::ostream &os, const MessagingEvent &e)
{
    return os << e.kind << " " << e.msgClass << " " << e.result << " " << e.status;
}

// A line of the journal with the request it serves and its message's key,
// as written: "seq=N" and "key=K".
struct MessagingLine {
    // Used where a test must tell one request's lines from another's; most expectations compare
    // the event alone.
    MessagingEvent event;
    std::string seq, key;
};

// Reads the whole journal anew on each call, so callers get a cumulative list and can poll. A file
// that does not exist yet gives an empty list, since the first getline fails.
std::vector<MessagingLine> MessagingLines(const std::string &deviceRoot)
{
    std::vector<MessagingLine> lines;
    std::ifstream in(deviceRoot + "/messaging.journal");
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        // Empty fields between tabs are kept, but an empty one after the last tab is not: "a\t\tb"
        // gives three fields, "a\t" gives one.
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        // Field 0, the time, is dropped. A line with another number of fields is left out, such as
        // one caught half written before its last tab; the next poll reads it again.
        if (fields.size() == 7)
            lines.push_back({{fields[1], fields[2], fields[3], fields[4]}, fields[5], fields[6]});
    }
    return lines;
}

std::vector<MessagingEvent> MessagingJournal(const std::string &deviceRoot)
{
    std::vector<MessagingEvent> events;
    for (const MessagingLine &line : MessagingLines(deviceRoot))
        events.push_back(line.event);
    return events;
}

// The journal once it holds at least `count` lines, or as it is when they
// did not come in time.
std::vector<MessagingEvent> WaitForMessagingJournal(const std::string &deviceRoot, size_t count)
{
    // The steady clock keeps the deadline right if the system time changes. A timeout is not
    // reported here: the caller compares the returned list with what it expects, and a short list
    // fails there with its contents printed.
    const auto until = std::chrono::steady_clock::now() + kHostWait;
    std::vector<MessagingEvent> events = MessagingJournal(deviceRoot);
    while (events.size() < count && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        events = MessagingJournal(deviceRoot);
    }
    return events;
}

// For tests whose requests may be served in varying order. The result is not part of the sort key,
// so two events that differ in it alone have no fixed order. "-" sorts before "IPM.Note", which is
// why expected lists start with it.
std::vector<MessagingEvent> Sorted(std::vector<MessagingEvent> events)
{
    std::sort(events.begin(), events.end(), [](const MessagingEvent &a, const MessagingEvent &b) {
        return std::tie(a.kind, a.msgClass, a.status) < std::tie(b.kind, b.msgClass, b.status);
    });
    return events;
}

// Returns a copy of the entry id, or an empty vector when the object is null or the id cannot be
// had; a caller can check that with empty().
std::vector<BYTE> EntryIdOf(IMAPIProp *object)
{
    SizedSPropTagArray<1> tags{1, {PR_ENTRYID}};
    ULONG count = 0;
    LPSPropValue values = nullptr;
    std::vector<BYTE> id;
    // S_OK alone is accepted, not a success code that carries a warning, and the tag is checked
    // too, because a property that could not be read comes back under a different tag with no
    // binary value behind it.
    if (object && object->GetProps(tags.get(), 0, &count, &values) == S_OK && values[0].ulPropTag == PR_ENTRYID)
        id.assign(values[0].Value.bin.lpb, values[0].Value.bin.lpb + values[0].Value.bin.cb);
    // The id was copied above, as the values' memory goes here.
    MAPIFreeBuffer(values);
    return id;
}

// The key the store's tools name a message by.
std::string KeyOf(std::vector<BYTE> id)
{
    // The number is written in decimal, the form in which the journal has it after "key=".
    return std::to_string(Crc16_Ccitt(id.data(), int(id.size())));
}

// Sends a compose request that differs between calls in its class alone. msgClass may be null; the
// host then journals the class as "-".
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
        // The SBinary borrows the vector's bytes, so id has to outlive the call that reads them.
        SBinary folder{ULONG(id.size()), id.data()};
        return MailSwitchToFolder(&folder);
    }

    // A switch to the folder recorded while no host can be reached: its
    // sequence number, for a start of the host to hand on.
    std::string RecordedSwitchTo(ULONG folderTag)
    {
        // Hides the host for the length of this function, so the request is recorded but neither
        // reaches a running host nor starts one. The mapping ends with the function's scope.
        JournalHostMap noHost(device.Root(), JournalHostMap::kNoMessagingHost);
        // EXPECT rather than ASSERT: gtest's ASSERT macros return without a value, which a
        // function returning a string cannot do.
        EXPECT_EQ(SwitchTo(folderTag), S_OK);
        // Must be read before another Mail* call is made, as it gives the sequence of the latest
        // one. The text is what "-call" takes on the host's command line.
        return std::to_string(Test_LastMailCallSequence());
    }

    static DWORD PidOf(HWND window)
    {
        // Stays 0 when the window has no process to report, so a lost window does not pass for a
        // host's.
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        return pid;
    }

    StoreLogon store;
};

TEST_F(MessagingHost, AMailCallStartsTheHostAndRequestsNoModuleServesAreUnhandled)
{
    // The message is held by a temporary reference that lives until the end of this statement,
    // long enough for its id to be copied out.
    std::vector<BYTE> noteId =
        EntryIdOf(store.File(PR_STORE_INBOX_ENTRYID, {Text(PR_MESSAGE_CLASS, u"IPM.Note")}).Get());
    ASSERT_FALSE(noteId.empty());

    // No host is running yet, so this call is the one that has to start it.
    ASSERT_EQ(ComposeOfClass(u"IPM.Unregistered"), S_OK);
    std::vector<TEST_LAUNCH> launches = LaunchesOf(kMailHostProgram);
    ASSERT_EQ(launches.size(), 1u);
    // The started host learns of its request through the command line: the call's sequence number
    // follows "-call".
    EXPECT_EQ(launches[0].args, "-RunInBKG -call " + std::to_string(Test_LastMailCallSequence()));
    EXPECT_EQ(launches[0].outcome, "started");
    // The next two calls must find a running host. Without this wait they could come while it is
    // still starting, and the launch count below would no longer show what it is meant to.
    ASSERT_NE(Auto_WaitForDeviceWindow(MAILHOST_WINDOW_CLASS, u"Messaging", kWindowWaitMs), nullptr);

    ASSERT_EQ(ComposeOfClass(nullptr), S_OK);
    SBinary id{ULONG(noteId.size()), noteId.data()};
    ASSERT_EQ(MailDisplayMessage(&id), S_OK);
    // The running host took both: nothing more was started.
    EXPECT_EQ(LaunchesOf(kMailHostProgram).size(), 1u);

    const std::vector<MessagingEvent> expected{{"unhandled", "-", "0x80040102", "0"},
                                               {"unhandled", "IPM.Note", "0x80040102", "0"},
                                               {"unhandled", "IPM.Unregistered", "0x80040102", "0"}};
    // Sorted, as the test does not depend on the order in which the starting host gets to the
    // three requests. The displayed message shows its stored class, IPM.Note, though the request
    // named just an id.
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
    // The parent is found at a dot: IPM.Test.NT falls back to IPM.Test, while IPM.Testing merely
    // begins with the same letters and stays unregistered. The two results tell the cases apart: a
    // served class whose module cannot be loaded gives "compose" with 0x80004005, an unserved one
    // "unhandled" with 0x80040102.
    for (LPCWSTR msgClass : {u"IPM.Test.NT", u"IPM.Testing"})
        ASSERT_EQ(ComposeOfClass(msgClass), S_OK);
    const std::vector<MessagingEvent> expected{{"compose", "IPM.Test.NT", "0x80004005", "0"},
                                               {"unhandled", "IPM.Testing", "0x80040102", "0"}};
    EXPECT_EQ(Sorted(WaitForMessagingJournal(device.Root(), 2)), expected);
}

TEST_F(MessagingHost, FolderSwitchesRetitleTheWindowAndAClosedWindowEndsTheHost)
{
    // Started by the test itself and not by a Mail* call, so the launch count checked further down
    // must stay at zero.
    HostProcess host(device.Root(), kMessagingHostProgram, {"-RunInBKG"});
    HWND window = Auto_WaitForDeviceWindow(MAILHOST_WINDOW_CLASS, u"Messaging", kWindowWaitMs);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(PidOf(window), DWORD(host.Pid()));

    // The first pair names its type, from which the braced list takes the type of the second.
    // Waiting for each title before the next switch proves both changes, and comparing handles
    // proves that the one window was retitled and not replaced.
    for (const auto &[tag, title] : {std::pair{PR_STORE_DRAFTS_ENTRYID, u"Drafts"}, {PR_STORE_INBOX_ENTRYID, u"Inbox"}}) {
        ASSERT_EQ(SwitchTo(tag), S_OK);
        EXPECT_EQ(Auto_WaitForDeviceWindow(MAILHOST_WINDOW_CLASS, title, kWindowWaitMs), window);
    }
    EXPECT_EQ(LaunchesOf(kMailHostProgram).size(), 0u);

    // Posted, so the test does not wait inside the call for the other process to handle the close;
    // the host's exit is awaited on the next line.
    ASSERT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
    EXPECT_TRUE(host.ExitsCleanly(kHostWait));
    EXPECT_EQ(host.Errors(), "");
}

TEST_F(MessagingHost, ALaterStartHandsItsCallToTheRunningHost)
{
    // Started without "-RunInBKG"; its window must be up before the second start, or the two would
    // race to become the host.
    HostProcess first(device.Root(), kMessagingHostProgram);
    ASSERT_NE(Auto_WaitForDeviceWindow(MAILHOST_WINDOW_CLASS, u"Messaging", kWindowWaitMs), nullptr);

    // The call is recorded while the argument list is built, so before the second process exists,
    // and with the first host hidden. The first host can therefore learn of it only through the
    // second.
    HostProcess second(device.Root(), kMessagingHostProgram, {"-RunInBKG", "-call", RecordedSwitchTo(PR_STORE_DRAFTS_ENTRYID)});
    EXPECT_TRUE(second.ExitsCleanly(kHostWait));
    EXPECT_EQ(second.Errors(), "");
    HWND window = Auto_WaitForDeviceWindow(MAILHOST_WINDOW_CLASS, u"Drafts", kWindowWaitMs);
    ASSERT_NE(window, nullptr);
    // The title changed in the first process's window: the second passed its call on and ended
    // without becoming a host.
    EXPECT_EQ(PidOf(window), DWORD(first.Pid()));

    // The command returns 0 once the host has gone, and prints nothing on either stream.
    EXPECT_EQ(Tessaly("messaging stop"), 0);
    EXPECT_EQ(out + err, "");
    EXPECT_TRUE(first.ExitsCleanly(kHostWait));
    EXPECT_EQ(first.Errors(), "");
    // With no host left, a stop has nothing to do.
    EXPECT_EQ(Tessaly("messaging stop"), 0);
    EXPECT_EQ(out + err, "");
}

TEST_F(MessagingHost, AStopFailsWhenTheHostDoesNotEndInTime)
{
    // A window of this process, which takes no message while the tool runs.
    ClassWindow stuck(MAILHOST_WINDOW_CLASS);
    ASSERT_NE(stuck.Get(), nullptr);
    // The test's thread is waiting in this call, so the close stays unhandled in its queue and the
    // tool gives up after its 5 s. Status 1 marks this failure; a wrong command line gives 2.
    EXPECT_EQ(Tessaly("messaging stop"), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "messaging: the host did not end within 5 s\n");
}

TEST_F(MessagingHost, TwoStartsAtOnceLeaveOneHostThatServesBoth)
{
    // Both calls are recorded before either process starts, so each process brings exactly one
    // request and neither call starts a host of its own.
    const std::string drafts = RecordedSwitchTo(PR_STORE_DRAFTS_ENTRYID);
    const std::string inbox = RecordedSwitchTo(PR_STORE_INBOX_ENTRYID);
    HostProcess one(device.Root(), kMessagingHostProgram, {"-RunInBKG", "-call", drafts});
    HostProcess other(device.Root(), kMessagingHostProgram, {"-RunInBKG", "-call", inbox});

    const std::vector<MessagingEvent> expected{{"folder", "Drafts", "0x00000000", "0"},
                                               {"folder", "Inbox", "0x00000000", "0"}};
    // Either process may win and either call may be served first, hence the sort. Two lines with
    // result 0x00000000 show that no request was lost or served twice in that time.
    EXPECT_EQ(Sorted(WaitForMessagingJournal(device.Root(), 2)), expected);
    // The one that handed its call on has ended; the other runs on.
    HostProcess *handedOn = nullptr;
    // A wait of 0 ms asks whether a process has ended without blocking, so the loop can look at
    // both in turn. handedOn lives outside the lambda because the result is needed after the poll.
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
    // Compares the full list of host processes, so a third one left behind, or none at all, fails
    // as well.
    EXPECT_EQ(HostsOfDevice(device.Root(), kMessagingHostProgram), std::vector<pid_t>{running});
}

TEST_F(MessagingHost, TheSeededMmsRegistrationLeavesVoiceMailUnregistered)
{
    // Read before and after the key is written, with no host started: a VoiceMail key under
    // MsgTypes\IPM is enough to turn the value from 0 to 1, even with no DLL named in it.
    EXPECT_EQ(Config_GetDword(167), 0u);
    ASSERT_TRUE(Reg_WriteString(u"\\Software\\Microsoft\\Inbox\\MsgTypes\\IPM\\VoiceMail", u"Name", u"Voice Mail",
                                TRUE, HKEY_CURRENT_USER));
    EXPECT_EQ(Config_GetDword(167), 1u);
}

TEST_F(MessagingHost, ABadCommandLineStartsNothing)
{
    // Three ways to be wrong: "-call" without its number, a number that is not one, and an unknown
    // option. The first element spells out its type so that the braced list can take it for the
    // others.
    for (std::vector<std::string> args : {std::vector<std::string>{"-call"}, {"-call", "x1"}, {"--colour"}}) {
        HostProcess host(device.Root(), kMessagingHostProgram, args);
        const std::optional<int> status = host.Wait(kHostWait);
        // An empty status means the process is still running; stopping here keeps the next line
        // from reading a value that is not there. What Wait returns is the raw wait status, from
        // which WEXITSTATUS takes the exit code.
        ASSERT_TRUE(status);
        EXPECT_EQ(WEXITSTATUS(*status), 2);
    }
    EXPECT_EQ(Auto_FindDeviceWindow(MAILHOST_WINDOW_CLASS, nullptr), nullptr);
    EXPECT_EQ(Tessaly("messaging"), 2);
}

// The host with Corvane as the MMS classes' form provider (the device's own
// registration of "IPM.MMS") over the fake forms library, and no transport.
class MessagingForms : public MessagingHost {
protected:
    void SetUp() override
    {
        // Hosts take over the test's environment when they start, so these variables have to be
        // set before the first host of a test. Changing one later has no effect on a host that
        // already runs.
        setenv("TESSALY_MODULE_PATH", (std::string(TESSALY_LIB_DIR) + "/fakes/pravel").c_str(), 1);
        pravelJournal = device.Root() + "/pravel.journal";
        setenv(PRAVEL_FAKE_JOURNAL_ENV, pravelJournal.c_str(), 1);
        // Clears the fake's switches for failure and delay, so a value left in the environment
        // cannot alter a test that expects a form to open.
        for (const char *name : {PRAVEL_FAKE_INIT_FAILS_ENV, PRAVEL_FAKE_CREATE_RESULT_ENV, PRAVEL_FAKE_UNINIT_MS_ENV})
            unsetenv(name);
        ASSERT_TRUE(Config_SetString(SETTING_STRING_TRANSPORT_PATH, u"", FALSE));
    }
    void TearDown() override
    {
        // The base goes first, while the variables are still set. They are removed afterwards
        // because they belong to the test process and would otherwise reach the hosts of later
        // tests.
        MessagingHost::TearDown();
        for (const char *name : {"TESSALY_MODULE_PATH", PRAVEL_FAKE_JOURNAL_ENV, PRAVEL_FAKE_CREATE_RESULT_ENV})
            unsetenv(name);
    }

    // Fields not set here stay null or zero. That matters to the tests: the form must get a null
    // cc as null, and the flag value 1 comes out as "flags" in the fake's journal.
    static HRESULT Compose(LPCWSTR to, LPCWSTR subject)
    {
        MAILCOMPOSEMESSAGE compose{};
        compose.cbSize = sizeof compose;
        compose.dwFlags = 1;
        compose.pszTo = to;
        compose.pszSubject = subject;
        compose.pszAccount = u"MMS";
        compose.pszMsgClass = u"IPM.MMS";
        return MailComposeMessage(&compose);
    }

    static HWND WaitForComposeWindow()
    {
        // This is the form's own window, inside the host's frame. Null after the timeout, which
        // callers check.
        return Auto_WaitForDeviceWindow(u"Ppc_WndCls_ComposerFrame", u"ComposerFrame", kWindowWaitMs);
    }

    // The lines of one event of the fake's journal once there are `count`.
    std::vector<PravelJournalLine> WaitForFormEvents(const std::string &event, size_t count)
    {
        std::vector<PravelJournalLine> lines;
        // The count covers the whole test, not the time since the last wait: a test's second form
        // needs a count of 2. After a timeout the last lines read are returned, so callers check
        // the size themselves.
        Auto_WaitFor(
            [&] {
                lines = PravelJournal_Events(PravelJournal_Read(pravelJournal), event);
                return lines.size() >= count;
            },
            kWindowWaitMs);
        return lines;
    }

    // The classes and flags of the messages in Drafts.
    std::vector<std::pair<std::u16string, LONG>> Drafts()
    {
        std::vector<std::pair<std::u16string, LONG>> drafts;
        ComRef<IMAPIFolder> folder = store.Folder(PR_STORE_DRAFTS_ENTRYID);
        ComRef<IMAPITable> table;
        if (!folder || FAILED(folder->GetContentsTable(0, table.Out())))
            return drafts;
        // The order of the tags fixes the places read below: 0 is the class, 1 the flags.
        SizedSPropTagArray<2> columns{2, {PR_MESSAGE_CLASS, PR_MESSAGE_FLAGS}};
        table->SetColumns(columns.get(), 0);
        LPSRowSet rows = nullptr;
        if (FAILED(table->QueryRows(100, 0, &rows)))
            return drafts;
        for (ULONG i = 0; i < rows->cRows; ++i) {
            const SRow &row = rows->aRow[i];
            // A property the message lacks comes back under another tag, and its value must not be
            // read as text or number. "?" and -1 stand for such a gap and match no expected draft.
            // The text is copied before the rows are freed.
            drafts.emplace_back(row.lpProps[0].ulPropTag == PR_MESSAGE_CLASS ? row.lpProps[0].Value.lpszW : u"?",
                                row.lpProps[1].ulPropTag == PR_MESSAGE_FLAGS ? row.lpProps[1].Value.l : -1);
        }
        FreeProws(rows);
        return drafts;
    }

    // Comparable as a whole, so that two readings of the folder can be checked for equality in one
    // step.
    struct Draft {
        std::u16string msgClass;
        LONG flags;
        bool operator==(const Draft &) const = default;
    };
    // The messages in Drafts by their entry ids as the fake's journal
    // writes them.
    std::map<std::string, Draft> DraftsById()
    {
        std::map<std::string, Draft> drafts;
        ComRef<IMAPIFolder> folder = store.Folder(PR_STORE_DRAFTS_ENTRYID);
        ComRef<IMAPITable> table;
        if (!folder || FAILED(folder->GetContentsTable(0, table.Out())))
            return drafts;
        // The order of the tags fixes v[0] to v[2] below. The id is included so a draft can be
        // matched with the "messageid" of a form.
        SizedSPropTagArray<3> columns{3, {PR_ENTRYID, PR_MESSAGE_CLASS, PR_MESSAGE_FLAGS}};
        table->SetColumns(columns.get(), 0);
        LPSRowSet rows = nullptr;
        if (FAILED(table->QueryRows(100, 0, &rows)))
            return drafts;
        for (ULONG i = 0; i < rows->cRows; ++i) {
            const SPropValue *v = rows->aRow[i].lpProps;
            drafts[PravelJournal_Hex(v[0].Value.bin.lpb, v[0].Value.bin.cb)] =
                Draft{v[1].ulPropTag == PR_MESSAGE_CLASS ? v[1].Value.lpszW : u"?",
                      v[2].ulPropTag == PR_MESSAGE_FLAGS ? v[2].Value.l : -1};
        }
        FreeProws(rows);
        return drafts;
    }

    // The journal's lines of the request of that sequence, once there are
    // `count`.
    std::vector<MessagingLine> WaitForRequestLines(LONGLONG sequence, size_t count)
    {
        // Compared with the whole field, so that "seq=1" does not also pick up "seq=12".
        const std::string seq = "seq=" + std::to_string(sequence);
        std::vector<MessagingLine> lines;
        Auto_WaitFor(
            [&] {
                // Each poll reads the file from its start; without clearing, lines found earlier
                // would be counted again.
                lines.clear();
                for (const MessagingLine &line : MessagingLines(device.Root()))
                    if (line.seq == seq)
                        lines.push_back(line);
                return lines.size() >= count;
            },
            kWindowWaitMs);
        return lines;
    }

    // Closes the one form open through its frame, and waits for the frame
    // to go.
    void CloseTheForm()
    {
        // An ASSERT that fails in this helper ends the helper and not the test that called it.
        HWND frame = Auto_FindDeviceWindow(u"Inbox.FormFrame", nullptr);
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(PostMessageW(frame, WM_CLOSE, 0, 0));
        // The host opens one form at a time, so a request made before the frame has gone could be
        // refused.
        EXPECT_TRUE(Auto_WaitFor([&] { return !Auto_FindDeviceWindow(u"Inbox.FormFrame", nullptr); }, kWindowWaitMs));
    }

    std::string pravelJournal;
};

bool IsNullText(const PravelJournalLine &line, const std::string &key)
{
    // Has comes first because at() throws for a key that is not there. The result separates a null
    // text from an empty one and from a missing key.
    return line.Has(key) && !line.args.at(key);
}

TEST_F(MessagingForms, AComposeRequestStartsTheHostWithAComposeFormOnItsDraft)
{
    ASSERT_EQ(Compose(u"+15550001", u"Hello"), S_OK);
    std::vector<TEST_LAUNCH> launches = LaunchesOf(kMailHostProgram);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].outcome, "started");
    HWND compose = WaitForComposeWindow();
    ASSERT_NE(compose, nullptr);
    // The form's window must belong to the host's process and not to the caller's: the compose
    // call was served on the other side.
    EXPECT_NE(PidOf(compose), GetCurrentProcessId());
    EXPECT_EQ(PidOf(compose), PidOf(Auto_FindDeviceWindow(MAILHOST_WINDOW_CLASS, nullptr)));

    std::vector<PravelJournalLine> created = WaitForFormEvents("Pravel_CreateComposeForm", 1);
    ASSERT_EQ(created.size(), 1u);
    const PravelJournalLine &line = created[0];
    // Type 0 with a base of 0x0 is a compose that starts from no other message.
    EXPECT_EQ(line["type"], "0");
    EXPECT_EQ(line["base"], "0x0");
    EXPECT_EQ(line["to"], "+15550001");
    EXPECT_EQ(line["subject"], "Hello");
    EXPECT_TRUE(line.Has("cc") && !line.args.at("cc"));  // a null text stays null
    EXPECT_EQ(line["flags"], "1");
    EXPECT_EQ(line["class"], "IPM.MMS");
    EXPECT_EQ(line["result"], "0");
    // The draft exists as soon as the form is open, already with its class and marked unsent.
    EXPECT_EQ(Drafts(), (std::vector<std::pair<std::u16string, LONG>>{{u"IPM.MMS", LONG(MSGFLAG_UNSENT)}}));

    // Closed with the host, the abandoned compose leaves no draft.
    EXPECT_EQ(Tessaly("messaging stop"), 0) << err;
    std::vector<PravelJournalLine> closed = WaitForFormEvents("Form.CloseForm", 1);
    ASSERT_EQ(closed.size(), 1u);
    // A compose closed without being sent ends with status 4, and its draft is deleted. A stored
    // draft closed after editing gives 0 and is kept.
    EXPECT_EQ(closed[0]["status"], "4");
    // No wait is needed: the stop returned 0, so the host has ended and its deletions are done.
    EXPECT_TRUE(Drafts().empty());
}

TEST_F(MessagingForms, FormsCloseOnceOnTheirFrameAndEveryFormClosesWithTheHost)
{
    HostProcess host(device.Root(), kMessagingHostProgram, {"-RunInBKG"});
    ASSERT_NE(Auto_WaitForDeviceWindow(MAILHOST_WINDOW_CLASS, u"Messaging", kWindowWaitMs), nullptr);

    ASSERT_EQ(Compose(u"+15550001", u"First"), S_OK);
    HWND compose = WaitForComposeWindow();
    ASSERT_NE(compose, nullptr);
    // The frame the form lives in has the soft-key bar the form hides.
    HWND frame = Auto_FindDeviceWindow(u"Inbox.FormFrame", u"IPM.MMS");
    ASSERT_NE(frame, nullptr);

    // While the form is open, a second request gets no form, and no draft.
    ASSERT_EQ(Compose(u"+15550002", u"Second"), S_OK);
    const std::vector<MessagingEvent> opened{{"compose", "IPM.MMS", "0x00000000", "0"},
                                             {"compose", "IPM.MMS", "0x80004005", "0"}};
    // Not sorted: the second request was made after the first form's window was up, so the order
    // of the lines is itself part of the check.
    EXPECT_EQ(WaitForMessagingJournal(device.Root(), 2), opened);
    // The same handle as before: the refused request neither replaced nor closed the open form.
    EXPECT_EQ(Auto_FindDeviceWindow(u"Ppc_WndCls_ComposerFrame", u"ComposerFrame"), compose);
    // The refused request's draft goes after its journal line.
    EXPECT_TRUE(Auto_WaitFor([&] { return Drafts().size() == 1; }, kWindowWaitMs));

    // The frame's WM_CLOSE closes the form once, which deletes its draft.
    ASSERT_TRUE(PostMessageW(frame, WM_CLOSE, 0, 0));
    // The journal is cumulative, so the two lines from opening stay in front and the close adds
    // two, four in all. "closing" carries the form's status 4, "closed" comes after it with 0.
    std::vector<MessagingEvent> closed = opened;
    closed.push_back({"closing", "IPM.MMS", "0x00000000", "4"});
    closed.push_back({"closed", "IPM.MMS", "0x00000000", "0"});
    EXPECT_EQ(WaitForMessagingJournal(device.Root(), 4), closed);
    EXPECT_EQ(WaitForFormEvents("Form.Release", 1).size(), 1u);
    // Counted after the form was released, when a second close would already have been written.
    EXPECT_EQ(PravelJournal_Events(PravelJournal_Read(pravelJournal), "Form.CloseForm").size(), 1u);
    EXPECT_TRUE(Drafts().empty());
    EXPECT_TRUE(Auto_WaitFor([&] { return !Auto_FindDeviceWindow(u"Inbox.FormFrame", nullptr); }, kWindowWaitMs));

    // So does its IDOK, as a form that refuses its request sends it.
    ASSERT_EQ(Compose(u"+15550003", u"Third"), S_OK);
    ASSERT_NE(WaitForComposeWindow(), nullptr);
    // Looked up again, as the first form's frame is gone and its handle with it.
    frame = Auto_FindDeviceWindow(u"Inbox.FormFrame", u"IPM.MMS");
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(PostMessageW(frame, WM_COMMAND, IDOK, 0));
    EXPECT_EQ(WaitForFormEvents("Form.Release", 2).size(), 2u);
    EXPECT_EQ(PravelJournal_Events(PravelJournal_Read(pravelJournal), "Form.CloseForm").size(), 2u);
    EXPECT_TRUE(Drafts().empty());

    // A stored message of a subclass is shown by its parent's provider, with
    // its own class.
    std::vector<BYTE> id = EntryIdOf(store.File(PR_STORE_INBOX_ENTRYID, {Text(PR_MESSAGE_CLASS, u"IPM.MMS.NT")}).Get());
    SBinary entry{ULONG(id.size()), id.data()};
    ASSERT_EQ(MailDisplayMessage(&entry), S_OK);
    // A received message goes to the read form, not the compose form, though the provider is the
    // same.
    std::vector<PravelJournalLine> read = WaitForFormEvents("Pravel_CreateReadForm", 1);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]["class"], "IPM.MMS.NT");
    EXPECT_EQ(read[0]["result"], "0");

    // Closing the host window closes the form on the way out.
    ASSERT_TRUE(PostMessageW(Auto_FindDeviceWindow(MAILHOST_WINDOW_CLASS, nullptr), WM_CLOSE, 0, 0));
    EXPECT_TRUE(host.ExitsCleanly(kHostWait));
    EXPECT_EQ(host.Errors(), "");
    std::vector<PravelJournalLine> closes = PravelJournal_Events(PravelJournal_Read(pravelJournal), "Form.CloseForm");
    // Two composes closed through their frames and the read form closed by the host's exit. The
    // host has ended, so the files are complete and can be read without waiting.
    ASSERT_EQ(closes.size(), 3u);
    EXPECT_EQ(closes[2]["kind"], "read");
    EXPECT_EQ(MessagingJournal(device.Root()).back(), (MessagingEvent{"closed", "IPM.MMS.NT", "0x00000000", "0"}));
}

TEST_F(MessagingForms, AFormThatFailsIsLetGoAtOnceAndTheHostStillEndsCleanly)
{
    // Set before the host starts, since a running host would not see it. The fake then answers
    // each form creation with this result.
    setenv(PRAVEL_FAKE_CREATE_RESULT_ENV, "0x80070005", 1);
    HostProcess host(device.Root(), kMessagingHostProgram, {"-RunInBKG"});
    ASSERT_NE(Auto_WaitForDeviceWindow(MAILHOST_WINDOW_CLASS, u"Messaging", kWindowWaitMs), nullptr);

    ASSERT_EQ(Compose(u"+15550001", u"Refused"), S_OK);
    // The form library's own result reaches the journal unchanged, not a general failure code.
    EXPECT_EQ(WaitForMessagingJournal(device.Root(), 1),
              (std::vector<MessagingEvent>{{"compose", "IPM.MMS", "0x80070005", "0"}}));
    // The proxy went without a shut-down: the library is unloaded.
    EXPECT_EQ(WaitForFormEvents("Pravel_Uninit.end", 1).size(), 1u);
    // The unload runs on its own thread while the host lets the frame and the
    // draft go.
    EXPECT_TRUE(Auto_WaitFor([&] { return !Auto_FindDeviceWindow(u"Inbox.FormFrame", nullptr) && Drafts().empty(); },
                             kWindowWaitMs));

    ASSERT_EQ(Tessaly("messaging stop"), 0) << err;
    EXPECT_TRUE(host.ExitsCleanly(kHostWait));
    EXPECT_EQ(host.Errors(), "");
}

TEST_F(MessagingForms, TheRequestsFilesAreAttachedToTheDraftInOrderAndAnUnreadableOneIsSkipped)
{
    device.WriteFile("My Documents/Pictures/a.jpg", "JPEG bytes");
    device.WriteFile("My Documents/b.txt", std::string(5000, 't'));
    // Paths as the device sees them, from its root with backslashes, for the files written above
    // relative to that root. The third was not written.
    LPCWSTR paths[] = {u"\\My Documents\\Pictures\\a.jpg", u"\\My Documents\\b.txt",
                       u"\\My Documents\\missing.gif"};
    MAILCOMPOSEMESSAGE compose{};
    compose.cbSize = sizeof compose;
    compose.pszTo = u"+15550001";
    compose.ppszAttachments = paths;
    compose.cAttachments = 3;
    compose.pszMsgClass = u"IPM.MMS";
    ASSERT_EQ(MailComposeMessage(&compose), S_OK);

    // The form still comes, on a draft that holds the two files read.
    ASSERT_NE(WaitForComposeWindow(), nullptr);
    ASSERT_EQ(WaitForFormEvents("Pravel_CreateComposeForm", 1).size(), 1u);
    // Only the file that failed has an "attach" line, and it comes before the "compose" line, as
    // the files are attached before the form is made. Two files read and one missing therefore
    // give two lines.
    EXPECT_EQ(WaitForMessagingJournal(device.Root(), 2),
              (std::vector<MessagingEvent>{{"attach", "IPM.MMS", "0x80070002", "0"},
                                           {"compose", "IPM.MMS", "0x00000000", "0"}}));
    ComRef<IMAPIFolder> drafts = store.Folder(PR_STORE_DRAFTS_ENTRYID);
    ASSERT_TRUE(drafts);
    ComRef<IMAPITable> contents;
    ASSERT_EQ(drafts->GetContentsTable(0, contents.Out()), S_OK);
    LPSRowSet rows = nullptr;
    ASSERT_EQ(contents->QueryRows(10, 0, &rows), S_OK);
    ASSERT_EQ(rows->cRows, 1u);
    // The SBinary still points into the rows, so the message is opened before they are freed. The
    // result is checked after that, so a failed ASSERT does not skip the release. With no columns
    // set, the first one is the entry id.
    const SBinary id = rows->aRow[0].lpProps[0].Value.bin;
    ULONG type = 0;
    ComRef<IUnknown> unknown;
    HRESULT opened = drafts->OpenEntry(id.cb, id.lpb, nullptr, 0, &type, unknown.Out());
    FreeProws(rows);
    ASSERT_EQ(opened, S_OK);
    // Borrowed from unknown, which has to stay in scope as long as draft is used.
    auto *draft = static_cast<IMessage *>(unknown.Get());

    ComRef<IMAPITable> table;
    ASSERT_EQ(draft->GetAttachmentTable(0, table.Out()), S_OK);
    ASSERT_EQ(table->QueryRows(10, 0, &rows), S_OK);
    std::vector<std::tuple<LONG, std::u16string, LONG, LONG>> attached;
    for (ULONG i = 0; i < rows->cRows; ++i) {
        const SPropValue *v = rows->aRow[i].lpProps;
        // Without chosen columns the table gives number, file name, size and method in this order.
        // The numbers 0 and 1 follow the order of the paths, and the sizes are those of the
        // contents: "JPEG bytes" is 10 bytes, the text file 5000.
        attached.emplace_back(v[0].Value.l, v[1].ulPropTag == PR_ATTACH_FILENAME ? v[1].Value.lpszW : u"-",
                              v[2].Value.l, v[3].Value.l);
    }
    FreeProws(rows);
    EXPECT_EQ(attached, (std::vector<std::tuple<LONG, std::u16string, LONG, LONG>>{
                            {0, u"a.jpg", 10, LONG(ATTACH_BY_VALUE)}, {1, u"b.txt", 5000, LONG(ATTACH_BY_VALUE)}}));
    ComRef<IAttach> first;
    ASSERT_EQ(draft->OpenAttach(0, nullptr, 0, first.Out()), S_OK);
    ComRef<IUnknown> stream;
    ASSERT_EQ(first->OpenProperty(PR_ATTACH_DATA_BIN, &IID_IStream, 0, 0, stream.Out()), S_OK);
    char data[32] = {};
    ULONG read = 0;
    ASSERT_EQ(static_cast<IStream *>(stream.Get())->Read(data, sizeof data, &read), S_OK);
    // Built from the count that was read and not from a terminator, so extra bytes in the stream
    // would show; the buffer has room for 32 against the 10 expected.
    EXPECT_EQ(std::string(data, read), "JPEG bytes");

    ASSERT_EQ(Tessaly("messaging stop"), 0) << err;
}

// The whole road from the command line: a forward hands the stored message to
// the host, whose compose form shows on the host's screen.
TEST_F(MessagingForms, AForwardOpensAComposeWindowThatTheScreenshotShows)
{
    // The next message stored after this gets key 501, which lets the command line below name it
    // with a fixed number.
    Test_SetStoreKeyCursor(500);
    store.File(PR_STORE_INBOX_ENTRYID, {Text(PR_MESSAGE_CLASS, u"IPM.MMS"), Text(PR_SUBJECT, u"Picnic")});
    ASSERT_EQ(Tessaly("forward 501"), 0) << err;
    EXPECT_EQ(out, "0\n");

    HWND compose = WaitForComposeWindow();
    ASSERT_NE(compose, nullptr);
    std::vector<PravelJournalLine> created = WaitForFormEvents("Pravel_CreateComposeForm", 1);
    ASSERT_EQ(created.size(), 1u);
    // The To field is the forward request: the package, '=', the header values.
    EXPECT_TRUE(created[0]["to"].ends_with("=0 : 0 : 0 : 0 : 0 : 0 : 0 : 0 :0 : 0 : 0 : 0")) << created[0]["to"];
    EXPECT_EQ(created[0]["subject"], "Fw:Picnic");
    EXPECT_EQ(created[0]["marker"], "1");
    EXPECT_EQ(created[0]["result"], "0");

    // The form covers the frame the host placed over the whole screen, and
    // writes its fields in white at the top.
    AUTO_SCREEN_IMAGE screen;
    ASSERT_TRUE(Auto_CaptureProcessScreen(compose, &screen));
    ASSERT_EQ(screen.width, GetSystemMetrics(SM_CXSCREEN));
    ASSERT_EQ(screen.height, GetSystemMetrics(SM_CYSCREEN));
    const int x = screen.width / 2, y = screen.height / 2;
    // The pixels lie row by row, so a point is at y * width + x: the middle of a 240 by 320 screen
    // would be 160 * 240 + 120 = 38520. The cast makes the product a size_t.
    EXPECT_EQ(screen.pixels[size_t(y) * screen.width + x], COLORREF(PRAVEL_FAKE_FORM_FILL));
    // The end of the first 40 rows. std::find returns this same iterator when no white pixel lies
    // in them, hence the comparison with top.
    const auto top = screen.pixels.begin() + 40 * screen.width;
    EXPECT_NE(std::find(screen.pixels.begin(), top, RGB(0xFF, 0xFF, 0xFF)), top);

    const std::string shot = device.Root() + "/compose.png";
    ASSERT_EQ(Tessaly("screenshot " + shot), 0) << err;
    const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
    EXPECT_EQ(out, shot + " " + size + " pid " + std::to_string(PidOf(compose)) + "\n");
    const COLORREF fill = PRAVEL_FAKE_FORM_FILL;
    // Written the way ImageMagick prints a pixel, so that its answer can be compared as text.
    const std::string rgb = "srgb(" + std::to_string(GetRValue(fill)) + "," + std::to_string(GetGValue(fill)) + "," +
                            std::to_string(GetBValue(fill)) + ")";
    // Checks the saved file through an outside program: its format, its size, and the same middle
    // pixel that was found in the captured screen.
    EXPECT_EQ(HostOutput("/usr/bin/identify -format '%m %wx%h %[pixel:p{" + std::to_string(x) + "," +
                         std::to_string(y) + "}]' '" + shot + "'"),
              "PNG " + size + " " + rgb);

    ASSERT_EQ(Tessaly("messaging stop"), 0) << err;
    EXPECT_EQ(Auto_FindDeviceWindow(MAILHOST_WINDOW_CLASS, nullptr), nullptr);
}

TEST_F(MessagingForms, ADisplayedDraftOpensForEditingAndStaysTheUsersWhateverTheForm)
{
    ComRef<IMessage> stored = store.File(PR_STORE_DRAFTS_ENTRYID, {Text(PR_MESSAGE_CLASS, u"IPM.MMS"),
                                                                   store_fixture::Long(PR_MESSAGE_FLAGS, MSGFLAG_UNSENT)});
    std::vector<BYTE> id = EntryIdOf(stored.Get());
    // Lets go of the message before the host is asked to open it; the test needs just its id from
    // here on.
    stored.Reset();
    SBinary entry{ULONG(id.size()), id.data()};
    const std::string key = "key=" + KeyOf(id);
    const std::map<std::string, Draft> drafts{{PravelJournal_Hex(id.data(), id.size()), {u"IPM.MMS", MSGFLAG_UNSENT}}};

    // A form that cannot be made takes nothing from the user.
    setenv(PRAVEL_FAKE_CREATE_RESULT_ENV, "0x80070005", 1);
    ASSERT_EQ(MailDisplayMessage(&entry), S_OK);
    std::vector<MessagingLine> refused = WaitForRequestLines(Test_LastMailCallSequence(), 1);
    ASSERT_EQ(refused.size(), 1u);
    // Displaying an unsent draft is served as "edit", and the failure of the form is journaled
    // under the draft's own class.
    EXPECT_EQ(refused[0].event, (MessagingEvent{"edit", "IPM.MMS", "0x80070005", "0"}));
    EXPECT_EQ(refused[0].key, key);
    // The host has to be stopped before the variable is removed: a running one keeps the
    // environment it started with. The next display call then starts a new host, whose form
    // succeeds.
    ASSERT_EQ(Tessaly("messaging stop"), 0) << err;
    unsetenv(PRAVEL_FAKE_CREATE_RESULT_ENV);
    EXPECT_EQ(DraftsById(), drafts);

    ASSERT_EQ(MailDisplayMessage(&entry), S_OK);
    const LONGLONG opened = Test_LastMailCallSequence();
    ASSERT_NE(WaitForComposeWindow(), nullptr);
    // Two, because the refused attempt was also written to the fake's journal; the form that
    // opened is the second line.
    std::vector<PravelJournalLine> created = WaitForFormEvents("Pravel_CreateComposeForm", 2);
    ASSERT_EQ(created.size(), 2u);
    const PravelJournalLine &line = created[1];
    // The form loads the stored draft by its id. It gets no base message, no fields and no texts,
    // which could stand in the way of what the user had written.
    EXPECT_EQ(line["type"], std::to_string(FORMTYPE_LOAD));
    EXPECT_EQ(line["messageid"], PravelJournal_Hex(id.data(), id.size()));
    EXPECT_EQ(line["base"], "0x0");
    EXPECT_EQ(line["fields"], "0x0");
    EXPECT_FALSE(line.Has("to") || line.Has("bodytext"));
    EXPECT_EQ(line["class"], "IPM.MMS");
    EXPECT_EQ(line["result"], "0");
    EXPECT_TRUE(PravelJournal_Events(PravelJournal_Read(pravelJournal), "Pravel_CreateReadForm").empty());

    // Every line of the form names its request and its draft, and the form
    // that closes with nothing to say leaves the draft as it was.
    CloseTheForm();
    std::vector<MessagingLine> lines = WaitForRequestLines(opened, 3);
    ASSERT_EQ(lines.size(), 3u);
    // "closing" has status 0 here, unlike the 4 of an abandoned new compose, and the draft stays.
    const std::vector<MessagingEvent> events{{"edit", "IPM.MMS", "0x00000000", "0"},
                                             {"closing", "IPM.MMS", "0x00000000", "0"},
                                             {"closed", "IPM.MMS", "0x00000000", "0"}};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].event, events[i]);
        EXPECT_EQ(lines[i].key, key);
    }
    EXPECT_EQ(DraftsById(), drafts);
    ASSERT_EQ(Tessaly("messaging stop"), 0) << err;
}

TEST_F(MessagingForms, AChosenCommandComposesOnANewDraftFromItsMessage)
{
    struct Case {
        MAILHOST_COMMAND command;
        LPCWSTR sourceClass;
        const char *journalClass;
        // No value is passed on as a null body and u"" as an empty one. The journal must keep them
        // apart, so journalBody repeats the difference. It holds UTF-8: U+00E9 becomes the two
        // bytes C3 A9.
        std::optional<std::u16string> body;
        const char *kind;
        std::optional<std::string> journalBody;
    };
    const Case cases[] = {
        {MAILHOST_COMMAND_REPLY, u"IPM.MMS", "IPM.MMS", u"Thanks \u00e9", "reply", "Thanks \xc3\xa9"},
        {MAILHOST_COMMAND_REPLYALL, u"IPM.MMS", "IPM.MMS", std::nullopt, "replyall", std::nullopt},
        // The draft takes its message's own class, whichever serves it.
        {MAILHOST_COMMAND_FORWARD, u"IPM.MMS.NT", "IPM.MMS.NT", u"", "forward", ""},
    };
    // Counts the forms made over all rounds, because the fake's journal grows through the loop and
    // is not reset between cases.
    size_t made = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        std::vector<BYTE> sourceId = EntryIdOf(
            store.File(PR_STORE_INBOX_ENTRYID, {Text(PR_MESSAGE_CLASS, c.sourceClass), Text(PR_SUBJECT, u"Picnic")})
                .Get());
        SBinary source{ULONG(sourceId.size()), sourceId.data()};
        // Taken before the command, so that the new draft can be found by difference, whatever the
        // folder holds from earlier rounds.
        const std::map<std::string, Draft> before = DraftsById();
        ASSERT_EQ(MailHost_ChooseCommand(c.command, &source, c.body ? c.body->c_str() : nullptr), S_OK);
        const LONGLONG sequence = Test_LastMailCallSequence();

        ASSERT_NE(WaitForComposeWindow(), nullptr);
        std::vector<PravelJournalLine> created = WaitForFormEvents("Pravel_CreateComposeForm", ++made);
        ASSERT_EQ(created.size(), made);
        const PravelJournalLine &line = created.back();
        EXPECT_EQ(line["type"], std::to_string(c.command));
        EXPECT_EQ(line["baseid"], PravelJournal_Hex(sourceId.data(), sourceId.size()));
        EXPECT_NE(line["fields"], "0x0");
        for (const char *field : {"to", "cc", "bcc", "subject"})
            EXPECT_TRUE(IsNullText(line, field)) << field;
        ASSERT_TRUE(line.Has("bodytext"));
        EXPECT_EQ(line.args.at("bodytext"), c.journalBody);
        EXPECT_EQ(line["flags"], "0");
        EXPECT_EQ(line["result"], "0");

        // The form's message is the one new draft, of the base's class.
        std::map<std::string, Draft> after = DraftsById();
        ASSERT_EQ(after.size(), before.size() + 1);
        ASSERT_TRUE(after.count(line["messageid"]));
        EXPECT_FALSE(before.count(line["messageid"]));
        // The draft has the source's full class, IPM.MMS.NT in the forward case, although the
        // registration of IPM.MMS serves it.
        EXPECT_EQ(after[line["messageid"]], (Draft{c.sourceClass, MSGFLAG_UNSENT}));

        std::vector<MessagingLine> lines = WaitForRequestLines(sequence, 1);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].event, (MessagingEvent{c.kind, c.journalClass, "0x00000000", "0"}));
        std::vector<BYTE> draftId;
        // Turns the hex text back into bytes, two digits at a time: "0a1f" gives 10 and 31.
        // Testing i + 1 keeps the loop from running on an empty text.
        for (size_t i = 0; i + 1 < line["messageid"].size(); i += 2)
            draftId.push_back(BYTE(std::stoi(line["messageid"].substr(i, 2), nullptr, 16)));
        EXPECT_EQ(lines[0].key, "key=" + KeyOf(draftId));
        // Has to come before the next round, as the host would refuse a second form while this one
        // is open.
        CloseTheForm();
    }

    // People see the command among the calls.
    ASSERT_EQ(Tessaly("store calls"), 0) << err;
    EXPECT_NE(out.find("\tMailHost_ChooseCommand\t"), std::string::npos) << out;
    EXPECT_NE(out.find(" command=Forward key="), std::string::npos) << out;
    ASSERT_EQ(Tessaly("messaging stop"), 0) << err;
}

TEST_F(MessagingForms, ACommandOnAMessageGoneOrUnservedMakesNoDraft)
{
    std::vector<BYTE> goneId =
        EntryIdOf(store.File(PR_STORE_INBOX_ENTRYID, {Text(PR_MESSAGE_CLASS, u"IPM.MMS")}).Get());
    SBinary gone{ULONG(goneId.size()), goneId.data()};
    // Declared outside the block because the number is needed after the host can be reached again.
    // The block confines the hiding to this one call, which must wait unserved until its message
    // has been deleted.
    LONGLONG goneCall = 0;
    {
        JournalHostMap noHost(device.Root(), JournalHostMap::kNoMessagingHost);
        ASSERT_EQ(MailHost_ChooseCommand(MAILHOST_COMMAND_REPLY, &gone, u"Hi"), S_OK);
        goneCall = Test_LastMailCallSequence();
    }
    // Deleted before the host serves the call.
    ENTRYLIST list{1, &gone};
    ASSERT_EQ(store.Folder(PR_STORE_INBOX_ENTRYID)->DeleteMessages(&list, 0, nullptr, 0), S_OK);
    HostProcess host(device.Root(), kMessagingHostProgram, {"-RunInBKG", "-call", std::to_string(goneCall)});
    std::vector<MessagingLine> lines = WaitForRequestLines(goneCall, 1);
    ASSERT_EQ(lines.size(), 1u);
    // The message cannot be opened any more, so there is neither a class nor a key to write and
    // both show as "-". The line still has the request's sequence, by which it was found.
    EXPECT_EQ(lines[0].event, (MessagingEvent{"reply", "-", "0x8004010F", "0"}));
    EXPECT_EQ(lines[0].key, "key=-");

    // A message of a class no module serves.
    std::vector<BYTE> noteId =
        EntryIdOf(store.File(PR_STORE_INBOX_ENTRYID, {Text(PR_MESSAGE_CLASS, u"IPM.Note")}).Get());
    SBinary note{ULONG(noteId.size()), noteId.data()};
    // Handed to the host already running from the first half of the test. The message exists but
    // its class has no module, so the event is "unhandled" and not "forward".
    ASSERT_EQ(MailHost_ChooseCommand(MAILHOST_COMMAND_FORWARD, &note, nullptr), S_OK);
    lines = WaitForRequestLines(Test_LastMailCallSequence(), 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].event, (MessagingEvent{"unhandled", "IPM.Note", "0x80040102", "0"}));

    // Checked after both requests have their journal lines, so an empty folder means that neither
    // left a draft behind, not that they are still waiting.
    EXPECT_TRUE(DraftsById().empty());
    EXPECT_TRUE(PravelJournal_Events(PravelJournal_Read(pravelJournal), "Pravel_CreateComposeForm").empty());
    ASSERT_EQ(Tessaly("messaging stop"), 0) << err;
    EXPECT_TRUE(host.ExitsCleanly(kHostWait));
    EXPECT_EQ(host.Errors(), "");
}

}  // namespace
}  // namespace transport_host
