// Devices that talk to each other through the local MMS centre, each with
// its transport running as its own tessaly-transport process at 60 times
// the host's clock, so a retry pass of the transport takes one second. The
// centre runs in this process, where its faults can be set. The tests look
// at a device through the commands a user has.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Mmsc.h"
#include "MmsPdu.h"
#include "support/TempFolder.h"
#include "support/TestDevice.h"

namespace endtoend {

// Long enough for an ASan build on a loaded machine; the waits end as soon
// as what they wait for holds.
constexpr std::chrono::seconds kRoadWait{60};

struct Phone {
    explicit Phone(std::string own) : number(std::move(own)) {}
    std::string number;
    TestDevice device;
    // The transport host this test started and has not seen end.
    std::optional<pid_t> host;
};

// One message line of `tessaly store`, with the folder it was listed under.
struct StoredEntry {
    std::string folder;
    int key = 0;
    int kind = 0;
    std::string subject;
};

// One entry line of `tessaly inbox`.
struct InboxEntry {
    int key = 0;
    std::string kind;
    bool read = false;
    std::string from;
    std::string subject;
};

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the phone's device this process's device.
    static void Use(const Phone &phone);
    // A DWORD setting of the phone's device, by its setting id.
    static void SetSetting(const Phone &phone, int id, unsigned value);

    // `tessaly COMMAND` on the phone's device.
    static ToolRun Tool(const Phone &phone, const std::string &command);
    // The same, failing the test unless it exits 0; what it printed.
    static std::string Run(const Phone &phone, const std::string &command);

    // The transport host of a phone: started with `tessaly transport start`,
    // stopped with `tessaly transport stop`, or killed without warning.
    void StartTransport(Phone &phone);
    void StopTransport(Phone &phone);
    void KillTransport(Phone &phone);

    // `tessaly send` on the phone; the key of the queued message (0 when the
    // command failed, which fails the test).
    int Send(const Phone &from, const std::string &arguments);

    // Polls until done holds or the limit passes; whether it held.
    static bool WaitUntil(const std::function<bool()> &done, std::chrono::seconds limit = kRoadWait);

    static std::vector<StoredEntry> Stored(const Phone &phone);
    static std::optional<StoredEntry> StoredByKey(const Phone &phone, int key);
    static std::vector<StoredEntry> StoredIn(const Phone &phone, const std::string &folder);
    // A property of `tessaly store show KEY` by its tag ("0x8006001F"); none
    // when the message or the property is missing.
    static std::optional<std::string> Property(const Phone &phone, int key, const std::string &tag);
    static std::vector<InboxEntry> Inbox(const Phone &phone);
    // The key of the phone's inbox entry of the kind with the subject, once
    // it is there; 0 when none came.
    static int WaitForEntry(const Phone &phone, const std::string &kind, const std::string &subject);
    // Ends the phone's messaging program as a person does and waits for it
    // to be gone, so the next request starts it afresh.
    static void StopMessaging(const Phone &phone);
    // The ids of the phone's notification bubbles.
    static std::vector<unsigned long> BubbleIds(const Phone &phone);
    static bool HasBubble(const Phone &phone, unsigned long id);

    // The centre's journal, and its requests that carry a PDU of the type,
    // decoded.
    std::vector<mmsc::JournalRecord> Journal() const;
    std::vector<mms::Pdu> Requests(uint8_t type) const;
    size_t PushesTo(const Phone &phone) const;

    // Writes the files under the phone's fs/ and returns their device path.
    static std::string PutFile(const Phone &phone, const std::string &devicePath, const std::string &bytes);

    TempFolder data{"tessaly-e2e"};
    std::unique_ptr<mmsc::Centre> centre;
    uint16_t port = 0;
    Phone a{"+15550001"};
    Phone b{"+15550002"};
    Phone c{"+15550003"};

private:
    void Prepare(const Phone &phone);
    std::vector<Phone *> m_started;
};

// A small picture to send, the same bytes every time.
std::string EndToEndPicture();

// The "screenshot <path> <w>x<h>" lines a form command printed: path and
// size.
std::vector<std::pair<std::string, std::string>> Screenshots(const std::string &out);

}  // namespace endtoend
