/*
 * Runs a message centre and three phones for a test, drives the phones through the `tessaly` tool
 * and turns its printed text back into records. SetUp starts the centre before it prepares the
 * phones, because each phone's profile needs an address the centre gives out. A transport is a
 * process of its own: starting one keeps its pid in the phone's `host`, stopping or killing it
 * clears that, and TearDown ends what is left. What a phone holds is read by running the tool
 * again on each call, while pushes and requests come from the centre's journal, so a test can
 * compare both sides.
 */
#include "EndToEndFixture.h"

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/files/RegUtils.h"
#include "core/net/Mm1Library.h"
#include "core/settings/Settings.h"
#include "outside/tarvik/Mm1TestUtil.h"
#include "platform/comms.h"
#include "platform/connmgr.h"
#include "platform/testing.h"
#include "support/DeviceHosts.h"
#include "support/GifBuilder.h"
#include "support/MmscTestSupport.h"
#include "support/TestPluginCalls.h"

namespace endtoend {
namespace {

// Bounds each wait for a host process to go. TearDown can spend it twice on one phone: after the
// polite stop, and again after SIGKILL.
constexpr std::chrono::seconds kHostEndWait{30};

bool HostRuns(pid_t pid)
{
    return !device_hosts::ProcessEnded(pid);
}

// The number after "(pid " in a line of `tessaly transport`.
std::optional<pid_t> PidOf(const std::string &text)
{
    const size_t at = text.find("(pid ");
    if (at == std::string::npos)
        return std::nullopt;
    const long pid = std::strtol(text.c_str() + at + 5, nullptr, 10);
    // Text without a number after "(pid " gives 0 here. It must not pass as a pid, since kill()
    // with 0 signals the test's own process group.
    return pid > 0 ? std::optional<pid_t>(pid_t(pid)) : std::nullopt;
}

// Keeps empty fields, so positions stay fixed: "7\t\tx" gives three fields, the second empty. An
// empty line gives one empty field.
std::vector<std::string> TabFields(const std::string &line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}


// The number of a "name=value" field; -1 when the field is another.
long NamedNumber(const std::string &field, const std::string &name)
{
    if (field.rfind(name + "=", 0) != 0)
        return -1;
    return std::strtol(field.c_str() + name.size() + 1, nullptr, 10);
}

}  // namespace

void EndToEndTest::SetUp()
{
    // The hosts this test starts inherit it, so they find the test plug-in.
    setenv("TESSALY_MODULE_PATH", TestPluginFolder().c_str(), 1);
    centre = std::make_unique<mmsc::Centre>(data.Path());
    ASSERT_TRUE(centre->Start(0));
    port = centre->Port();
    for (const Phone *phone : {&a, &b, &c}) {
        centre->AddDevice(phone->number, phone->device.Root());
        Prepare(*phone);
    }
}

void EndToEndTest::TearDown()
{
    for (Phone *phone : m_started) {
        if (!phone->host)
            continue;
        const pid_t pid = *phone->host;
        // Through Tool, not Run, so a stop that fails is no test failure by itself; whether the
        // process ends decides.
        Tool(*phone, "transport stop");
        if (!WaitUntil([pid] { return !HostRuns(pid); }, kHostEndWait)) {
            ADD_FAILURE() << "the transport of " << phone->number << " did not stop";
            kill(pid, SIGKILL);
            WaitUntil([pid] { return !HostRuns(pid); }, kHostEndWait);
        }
        phone->host.reset();
    }
    // Hosts the test did not start itself: one that a send started, or one
    // that came up after its start was given up.
    for (const Phone *phone : {&a, &b, &c})
        device_hosts::KillHostsOfDevice(phone->device.Root());
    // The centre goes only after the hosts, so none of them is left running against a centre that
    // has stopped.
    centre->Stop();
    unsetenv("TESSALY_MODULE_PATH");
}

// Picks the device for calls made in the test's own process, such as Config_SetDword; tool runs
// get the device root as an argument instead. SetUp leaves the last phone, `c`, selected, so code
// that makes such calls names its phone first.
void EndToEndTest::Use(const Phone &phone)
{
    Test_SetDevice(phone.device.Root().c_str());
}

void EndToEndTest::SetSetting(const Phone &phone, int id, unsigned value)
{
    Use(phone);
    ASSERT_TRUE(Config_SetDword(id, value, TRUE));
}

// The device's own number, and its current profile: the centre's address
// for it, over a destination network of the connection manager.
void EndToEndTest::Prepare(const Phone &phone)
{
    Use(phone);
    const std::u16string number(phone.number.begin(), phone.number.end());
    ASSERT_TRUE(Reg_WriteString(SMS_STATE_KEY, u"OwnNumber", number.c_str(), TRUE, HKEY_LOCAL_MACHINE));
    ASSERT_EQ(mm1_test::UseProfile(centre->DeviceUrl(phone.number)), 1);
    MM1_CONFIG profile;
    // Reads back the profile just put in use, so that only its connection changes and the centre's
    // address is kept.
    ASSERT_EQ(Mm1_GetDefaultConfig(MM1_NETWORK_GSM, &profile), 1);
    // The copy below leaves out the terminating zero; clearing the whole array supplies it and
    // removes any longer name that was there.
    std::memset(profile.connection, 0, sizeof profile.connection);
    std::memcpy(profile.connection, CONNMGR_DEST_INTERNET_NAME,
                std::char_traits<char16_t>::length(CONNMGR_DEST_INTERNET_NAME) * sizeof(WCHAR));
    ASSERT_EQ(Mm1_SaveProfile(&profile, 1), 1);
}

ToolRun EndToEndTest::Tool(const Phone &phone, const std::string &command)
{
    ToolRun run{};
    run.status = RunTool(phone.device.Root(), "tessaly " + command, &run.out, &run.err);
    return run;
}

// A failed command is recorded but does not end the test: the caller still gets whatever was
// printed and must cope with empty text.
std::string EndToEndTest::Run(const Phone &phone, const std::string &command)
{
    const ToolRun run = Tool(phone, command);
    EXPECT_EQ(run.status, 0) << "tessaly " << command << " on " << phone.number << ":\n" << run.out << run.err;
    return run.out;
}

void EndToEndTest::StartTransport(Phone &phone)
{
    const std::string out = Run(phone, "transport start --clock-rate 60");
    ASSERT_EQ(out.rfind("transport running (pid ", 0), 0u) << out;
    phone.host = PidOf(out);
    ASSERT_TRUE(phone.host.has_value()) << out;
    // A phone started again after a kill is already listed. The list holds pointers, so a Phone
    // passed here has to live until TearDown.
    if (std::find(m_started.begin(), m_started.end(), &phone) == m_started.end())
        m_started.push_back(&phone);
}

void EndToEndTest::StopTransport(Phone &phone)
{
    ASSERT_TRUE(phone.host.has_value());
    EXPECT_EQ(Run(phone, "transport stop"), "transport stopped\n");
    const pid_t pid = *phone.host;
    EXPECT_TRUE(WaitUntil([pid] { return !HostRuns(pid); }, kHostEndWait));
    phone.host.reset();
}

void EndToEndTest::KillTransport(Phone &phone)
{
    ASSERT_TRUE(phone.host.has_value());
    const pid_t pid = *phone.host;
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    // Waits until the process is really gone, so that a StartTransport right after cannot meet the
    // old host. If the wait fails, `host` stays set and TearDown tries again.
    ASSERT_TRUE(WaitUntil([pid] { return !HostRuns(pid); }, kHostEndWait));
    phone.host.reset();
}

int EndToEndTest::Send(const Phone &from, const std::string &arguments)
{
    const std::string out = Run(from, "send " + arguments);
    EXPECT_EQ(out.rfind("queued ", 0), 0u) << out;
    // "queued 12" gives 12, read after the 7 characters of "queued ". 0 stands for a send that was
    // not queued.
    return out.rfind("queued ", 0) == 0 ? std::atoi(out.c_str() + 7) : 0;
}

// The condition is tested before the clock, so it runs at least once and a late success still
// counts. The limit is no hard bound: a condition that runs the tool can overrun it.
bool EndToEndTest::WaitUntil(const std::function<bool()> &done, std::chrono::seconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// Folder lines are "<indent><name>\ttags=..."; message lines, one level
// deeper, "<indent><key>\t<class>\tstate=<n>\tflags=0x...\tsize=<n>\t<subject>\t<from>".
std::vector<StoredEntry> EndToEndTest::Stored(const Phone &phone)
{
    std::vector<StoredEntry> entries;
    std::vector<std::string> folders;
    for (const std::string &line : OutputLines(Run(phone, "store"))) {
        const size_t depth = line.find_first_not_of(' ') / 2;
        std::vector<std::string> fields = TabFields(line.substr(depth * 2));
        if (fields.size() >= 2 && fields[1].rfind("tags=", 0) == 0) {
            // `folders` is the path down to the current folder. With {Root, Inbox} held, a folder
            // line "  Outbox" has depth 1: the path is cut to {Root} and becomes {Root, Outbox}. A
            // message at depth 2 then belongs to folders[1], Outbox.
            folders.resize(depth);
            folders.push_back(fields[0]);
            continue;
        }
        // A message with no folder line above it at the right depth has no name to take; the check
        // also keeps the index below in range.
        if (fields.size() < 7 || depth == 0 || depth > folders.size())
            continue;
        StoredEntry entry;
        entry.folder = folders[depth - 1];
        entry.key = std::atoi(fields[0].c_str());
        // `kind` carries the number of the state field: "state=3" gives 3, and a field of another
        // name gives -1.
        entry.kind = int(NamedNumber(fields[2], "state"));
        entry.subject = fields[5];
        entries.push_back(entry);
    }
    return entries;
}

std::optional<StoredEntry> EndToEndTest::StoredByKey(const Phone &phone, int key)
{
    for (const StoredEntry &entry : Stored(phone))
        if (entry.key == key)
            return entry;
    return std::nullopt;
}

// Compares the folder's own name, not its path, so folders of one name under different parents are
// taken together.
std::vector<StoredEntry> EndToEndTest::StoredIn(const Phone &phone, const std::string &folder)
{
    std::vector<StoredEntry> entries;
    for (const StoredEntry &entry : Stored(phone))
        if (entry.folder == folder)
            entries.push_back(entry);
    return entries;
}

// Property lines of `tessaly store show` are "<tag> <type> <value>".
std::optional<std::string> EndToEndTest::Property(const Phone &phone, int key, const std::string &tag)
{
    // A key the tool fails on is an answer here, not a test failure, hence Tool and not Run.
    const ToolRun run = Tool(phone, "store show " + std::to_string(key));
    if (run.status != 0)
        return std::nullopt;
    for (const std::string &line : OutputLines(run.out)) {
        // The space belongs to the match, so that tag "12" does not take the line of "123".
        if (line.rfind(tag + " ", 0) != 0)
            continue;
        // The search starts at the type, so the value is all that follows the type's space, with
        // its own spaces kept. A line without a value gives an empty string, which differs from no
        // such property.
        const size_t value = line.find(' ', tag.size() + 1);
        return value == std::string::npos ? std::string() : line.substr(value + 1);
    }
    return std::nullopt;
}

std::vector<InboxEntry> EndToEndTest::Inbox(const Phone &phone)
{
    std::vector<InboxEntry> entries;
    for (const std::string &line : OutputLines(Run(phone, "inbox"))) {
        std::vector<std::string> fields = TabFields(line);
        if (fields.size() != 5)
            continue;
        entries.push_back({std::atoi(fields[0].c_str()), fields[1], fields[2] == "read", fields[3], fields[4]});
    }
    return entries;
}

// Only the number that leads each line counts; strtoul stops at the first character after it.
std::vector<unsigned long> EndToEndTest::BubbleIds(const Phone &phone)
{
    std::vector<unsigned long> ids;
    for (const std::string &line : OutputLines(Run(phone, "bubbles")))
        ids.push_back(std::strtoul(line.c_str(), nullptr, 10));
    return ids;
}

bool EndToEndTest::HasBubble(const Phone &phone, unsigned long id)
{
    const std::vector<unsigned long> ids = BubbleIds(phone);
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::vector<mmsc::JournalRecord> EndToEndTest::Journal() const
{
    return mmsc_test::JournalOf(*centre);
}

std::vector<mms::Pdu> EndToEndTest::Requests(uint8_t type) const
{
    std::vector<mms::Pdu> pdus;
    for (const mmsc::JournalRecord &record : Journal()) {
        if (record.kind != mmsc::JournalRecord::Kind::Request || record.body.empty())
            continue;
        mms::Pdu pdu = mmsc_test::Decode(record.body);
        if (pdu.messageType == type)
            pdus.push_back(pdu);
    }
    return pdus;
}

size_t EndToEndTest::PushesTo(const Phone &phone) const
{
    size_t count = 0;
    // The number need only begin the address, so an address with a suffix counts too. Records are
    // counted, not messages: one announced twice adds two.
    for (const mmsc::JournalRecord &record : Journal())
        count += record.kind == mmsc::JournalRecord::Kind::Push && record.address.rfind(phone.number, 0) == 0;
    return count;
}

std::string EndToEndTest::PutFile(const Phone &phone, const std::string &devicePath, const std::string &bytes)
{
    phone.device.WriteFile(devicePath, bytes);
    return "/" + devicePath;
}

std::string EndToEndPicture()
{
    GifDesc picture = Screen(8, 8, {0x000000, 0xFF8000});
    picture.frames.push_back(SolidFrame(0, 0, 8, 8, 1));
    return BuildGif(picture);
}

std::vector<std::pair<std::string, std::string>> Screenshots(const std::string &out)
{
    std::vector<std::pair<std::string, std::string>> shots;
    for (const std::string &line : OutputLines(out)) {
        if (line.rfind("screenshot ", 0) != 0)
            continue;
        // The last space parts the two halves, so a name with spaces stays whole: "screenshot a
        // b.png 8x8" gives "a b.png" and "8x8".
        const size_t size = line.rfind(' ');
        shots.emplace_back(line.substr(11, size - 11), line.substr(size + 1));
    }
    return shots;
}


// Returns 0 when the time runs out, so 0 cannot serve as a real key. If several entries match, the
// last one listed wins.
int EndToEndTest::WaitForEntry(const Phone &phone, const std::string &kind, const std::string &subject)
{
    int key = 0;
    WaitUntil([&] {
        for (const InboxEntry &entry : Inbox(phone))
            if (entry.kind == kind && entry.subject == subject)
                key = entry.key;
        return key != 0;
    });
    return key;
}

void EndToEndTest::StopMessaging(const Phone &phone)
{
    Tool(phone, "messaging stop");
    // Looks for host processes that outlive the stop command. One that has to be killed fails the
    // test, but is still ended so that it does not run on into later steps.
    for (pid_t pid : device_hosts::HostsOfDevice(phone.device.Root(), device_hosts::kMessagingHostProgram)) {
        if (!device_hosts::WaitUntilEnded(pid, std::chrono::seconds(10))) {
            ADD_FAILURE() << "the messaging host of " << phone.number << " did not end";
            kill(pid, SIGKILL);
            device_hosts::WaitUntilEnded(pid, std::chrono::seconds(10));
        }
    }
}

}  // namespace endtoend
