// The roads a message takes between devices whose transports run as their
// own processes: received, sent with a delivery report, answered with a
// read report, held while the centre is down, sent once although its
// transport was killed mid-send, crossed with a device that runs no
// transport, handed over by a client program, and unwrapped on arrival.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "EndToEndFixture.h"
#include "core/files/RegUtils.h"
#include "core/framework/Global.h"
#include "core/settings/SettingIds.h"
#include "platform/comref.h"
#include "platform/loader.h"
#include "store/MmsMessage.h"
#include "store/StoreFinders.h"
#include "store/StoreSession.h"
#include "support/MmscTestSupport.h"
#include "support/TestPluginCalls.h"
#include "transport/include/corvane/MmsClient.h"

namespace endtoend {
namespace {

using mmsc::JournalRecord;
using mmsc::RequestKind;

// The bubbles of new messages and of new reports.
constexpr unsigned long kNewMessageBubble = 4717;
constexpr unsigned long kNewReportBubble = 4721;
// Properties as `tessaly store show` names them.
constexpr char kMessageIdTag[] = "0x8006001F";
constexpr char kCountdownTag[] = "0x80090003";
constexpr char kReportStatusTag[] = "0x801C0003";
// The state group of a message waiting for a retry (0x100000), as
// `tessaly store show` prints its flags.
constexpr char kWaitingForRetry[] = "R=0x0010";

constexpr char kSentFolder[] = "Sent Items";
// The transport's log of its last send attempt.
constexpr char kSendLog[] = "My Documents/UAContents/MMS Log/Send.txt";
// The IPM subtree root, where client messages are kept out of sight.
constexpr char kRootFolder[] = "SMS";
constexpr char kClientApp[] = "com.example.client";

const InboxEntry *FirstOfKind(const std::vector<InboxEntry> &entries, const std::string &kind)
{
    auto found = std::find_if(entries.begin(), entries.end(), [&](const InboxEntry &e) { return e.kind == kind; });
    return found == entries.end() ? nullptr : &*found;
}

size_t CountOfKind(const std::vector<InboxEntry> &entries, const std::string &kind)
{
    return size_t(std::count_if(entries.begin(), entries.end(), [&](const InboxEntry &e) { return e.kind == kind; }));
}

// The "part" lines of a `tessaly package list`.
std::vector<std::string> PartLines(const std::string &listing)
{
    std::vector<std::string> parts;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("part ", 0) == 0)
            parts.push_back(line);
    return parts;
}

std::u16string RoadWide(const std::string &ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

class TransportRoads : public EndToEndTest {
protected:
    // A to B with a text and a picture; the key of A's message.
    int SendTextAndPicture(const std::string &to, const std::string &subject)
    {
        PutFile(a, "in/note.txt", std::string("\xEF\xBB\xBF") + kText);
        PutFile(a, "in/p.gif", picture);
        return Send(a, to + " --subject '" + subject + "' --text /in/note.txt --picture /in/p.gif");
    }

    // Waits until the message is in A's Sent Items.
    bool SentFromA(int key)
    {
        return WaitUntil([&] {
            std::optional<StoredEntry> entry = StoredByKey(a, key);
            return entry && entry->folder == kSentFolder;
        });
    }

    // The first retrieved message on the phone; key 0 when none came.
    InboxEntry Received(const Phone &phone)
    {
        InboxEntry received;
        WaitUntil([&] {
            const std::vector<InboxEntry> entries = Inbox(phone);
            if (const InboxEntry *message = FirstOfKind(entries, "message"))
                received = *message;
            return received.key != 0;
        });
        return received;
    }

    // The "part" lines of `tessaly package list` of a stored message's package.
    std::vector<std::string> PartsOf(const Phone &phone, int key)
    {
        const std::string shown = Run(phone, "store show " + std::to_string(key));
        const size_t at = shown.find("\npackage: ");
        const size_t end = shown.find(" (", at);
        if (at == std::string::npos || end == std::string::npos)
            return {};
        const std::string package = shown.substr(at + 10, end - at - 10);
        return PartLines(Run(phone, "package list '" + package + "'"));
    }

    // The Message-ID a confirmation of the centre carried, by the number of
    // the request it answered.
    std::string ConfirmedMessageId(uint64_t request) const
    {
        for (const JournalRecord &record : Journal())
            if (record.kind == JournalRecord::Kind::Answer && record.number == request && !record.body.empty())
                return mmsc_test::Decode(record.body).messageId.value_or("");
        return "";
    }

    // The numbers of the journal's m-send-req requests, in order.
    std::vector<uint64_t> SendRequestNumbers() const
    {
        std::vector<uint64_t> numbers;
        for (const JournalRecord &record : Journal())
            if (record.kind == JournalRecord::Kind::Request && !record.body.empty() &&
                mmsc_test::Decode(record.body).messageType == mms::kSendReq)
                numbers.push_back(record.number);
        return numbers;
    }

    static constexpr char kText[] = "See you at eight";
    const std::string picture = EndToEndPicture();
};

TEST_F(TransportRoads, AMessageIsPushedFiledAsANotificationRetrievedAndAnnounced)
{
    StartTransport(a);
    StartTransport(b);
    // The centre holds the retrieve a while, so the notification is seen.
    centre->AddFault(RequestKind::Retrieve, 1, mmsc_test::StallFault(5000));
    const int sent = SendTextAndPicture("+15550002", "Road test");
    ASSERT_NE(sent, 0);

    ASSERT_TRUE(WaitUntil([&] { return FirstOfKind(Inbox(b), "notification") != nullptr; }));
    const InboxEntry received = Received(b);
    ASSERT_NE(received.key, 0);
    EXPECT_EQ(received.subject, "Road test");
    EXPECT_NE(received.from.find("+15550001"), std::string::npos) << received.from;
    EXPECT_FALSE(received.read);
    EXPECT_EQ(CountOfKind(Inbox(b), "notification"), 0u);

    ASSERT_TRUE(SentFromA(sent));
    EXPECT_EQ(PushesTo(b), 1u);
    const std::vector<std::string> parts = PartsOf(b, received.key);
    EXPECT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts, PartsOf(a, sent));

    EXPECT_TRUE(WaitUntil([&] { return HasBubble(b, kNewMessageBubble); }));
    const std::string inbox = Run(b, "inbox");
    EXPECT_NE(inbox.find("\nunread 1\n"), std::string::npos) << inbox;
    const std::vector<mms::Pdu> answers = Requests(mms::kNotifyRespInd);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].status, 0x81);  // Retrieved
}

TEST_F(TransportRoads, ASentMessageKeepsTheCentresIdAndItsDeliveryReportArrives)
{
    SetSetting(a, SETTING_DWORD_NEED_DELIVERY_REPORT, 1);
    StartTransport(a);
    StartTransport(b);
    const int sent = SendTextAndPicture("+15550002", "Delivery test");
    ASSERT_NE(sent, 0);

    ASSERT_TRUE(SentFromA(sent));
    const std::vector<uint64_t> requests = SendRequestNumbers();
    ASSERT_EQ(requests.size(), 1u);
    const std::string given = ConfirmedMessageId(requests[0]);
    EXPECT_FALSE(given.empty());
    EXPECT_EQ(Property(a, sent, kMessageIdTag), given);
    ASSERT_NE(Received(b).key, 0);

    // The report is filed first and takes the sent message's subject a
    // moment later.
    const InboxEntry *report = nullptr;
    std::vector<InboxEntry> inbox;
    WaitUntil([&] {
        inbox = Inbox(a);
        report = FirstOfKind(inbox, "delivery-report");
        return report != nullptr && report->subject == "Delivery test";
    });
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->subject, "Delivery test");
    const std::optional<StoredEntry> stored = StoredByKey(a, report->key);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->kind, 4);
    EXPECT_EQ(Property(a, report->key, kReportStatusTag), "129");  // 0x81: retrieved
    EXPECT_TRUE(WaitUntil([&] { return HasBubble(a, kNewReportBubble); }));
}

TEST_F(TransportRoads, ReadingAMessageThatAsksForItSendsAReadReport)
{
    SetSetting(a, SETTING_DWORD_NEED_READ_REPORT, 1);
    StartTransport(a);
    StartTransport(b);
    ASSERT_NE(SendTextAndPicture("+15550002", "Read test"), 0);
    const InboxEntry received = Received(b);
    ASSERT_NE(received.key, 0);

    const std::string key = std::to_string(received.key);
    EXPECT_EQ(Run(b, "inbox read " + key), "read " + key + "\nread report requested\n");
    ASSERT_TRUE(WaitUntil([&] { return !Requests(mms::kReadRecInd).empty(); }));

    const InboxEntry *report = nullptr;
    std::vector<InboxEntry> inbox;
    ASSERT_TRUE(WaitUntil([&] {
        inbox = Inbox(a);
        report = FirstOfKind(inbox, "read-report");
        return report != nullptr;
    }));
    const std::optional<StoredEntry> stored = StoredByKey(a, report->key);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->kind, 5);
    const std::string shown = Run(a, "store show " + std::to_string(report->key));
    EXPECT_NE(shown.find("\nto: +15550002"), std::string::npos) << shown;
}

TEST_F(TransportRoads, ASendWhileTheCentreIsDownWaitsAndGoesOnceItIsBack)
{
    SetSetting(a, SETTING_DWORD_TRY_DEFAULT, 3);
    Use(a);
    // Each wait lasts eight retry passes (eight seconds at the fixture's
    // clock rate), so a look slowed by a loaded machine still finds one.
    constexpr int kPasses = 8;
    for (const char16_t *interval : {u"Interval1", u"Interval2", u"Interval3"})
        ASSERT_TRUE(Reg_WriteDword(u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI\\TryLimit", interval, kPasses,
                                   TRUE, HKEY_LOCAL_MACHINE));
    StartTransport(a);
    StartTransport(b);
    centre->Stop();

    const int sent = SendTextAndPicture("+15550002", "Centre down");
    ASSERT_NE(sent, 0);
    // One snapshot shows the wait with its countdown of passes left; each
    // attempt writes the send log afresh, and each fails alike.
    const std::string countdownTag = std::string("\n") + kCountdownTag + " PT_LONG ";
    const auto countdown = [&](const std::string &shown) {
        const size_t at = shown.find(countdownTag);
        return at == std::string::npos ? 0 : std::atoi(shown.c_str() + at + countdownTag.size());
    };
    std::string shown;
    ASSERT_TRUE(WaitUntil([&] {
        shown = Run(a, "store show " + std::to_string(sent));
        const int left = countdown(shown);
        return shown.find(kWaitingForRetry) != std::string::npos && left >= 1 && left <= kPasses &&
               a.device.ReadFile(kSendLog).find("Send Result : -6") != std::string::npos;
    })) << shown;
    ASSERT_TRUE(centre->Start(port));

    ASSERT_TRUE(SentFromA(sent));
    ASSERT_NE(Received(b).key, 0);
    EXPECT_EQ(PushesTo(b), 1u);
    EXPECT_EQ(CountOfKind(Inbox(b), "message"), 1u);
}

TEST_F(TransportRoads, AHostKilledMidSendSendsAgainUnderTheSameTransactionOnce)
{
    StartTransport(a);
    StartTransport(b);
    // Served at once, answered long after the test is over.
    centre->AddFault(RequestKind::Send, 1, mmsc_test::StallAnswerFault(600000));
    const int sent = SendTextAndPicture("+15550002", "Killed mid-send");
    ASSERT_NE(sent, 0);
    ASSERT_TRUE(WaitUntil([&] { return SendRequestNumbers().size() == 1 && PushesTo(b) == 1; }));

    KillTransport(a);
    StartTransport(a);
    ASSERT_TRUE(SentFromA(sent));

    const std::vector<mms::Pdu> sends = Requests(mms::kSendReq);
    ASSERT_EQ(sends.size(), 2u);
    EXPECT_TRUE(sends[0].transactionId.has_value());
    EXPECT_EQ(sends[1].transactionId, sends[0].transactionId);
    const std::vector<uint64_t> numbers = SendRequestNumbers();
    std::vector<JournalRecord> repeats;
    for (const JournalRecord &record : Journal())
        if (record.kind == JournalRecord::Kind::Repeat)
            repeats.push_back(record);
    ASSERT_EQ(repeats.size(), 1u);
    EXPECT_EQ(repeats[0].number, numbers[1]);
    EXPECT_EQ(repeats[0].repeatOf, numbers[0]);

    const InboxEntry received = Received(b);
    ASSERT_NE(received.key, 0);
    EXPECT_EQ(PushesTo(b), 1u);
    EXPECT_EQ(CountOfKind(Inbox(b), "message"), 1u);
    // The id the centre gave the first request, which B's copy carries too;
    // the first answer is written once the centre stops stalling it.
    const std::optional<std::string> id = Property(a, sent, kMessageIdTag);
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(Property(b, received.key, kMessageIdTag), id);
    EXPECT_EQ(*id, ConfirmedMessageId(numbers[1]));
    centre->Stop();
    EXPECT_EQ(*id, ConfirmedMessageId(numbers[0]));
}

TEST_F(TransportRoads, ADeviceWithoutATransportCrossesWithTheTransports)
{
    StartTransport(a);
    StartTransport(b);
    PutFile(c, "Out/hello.txt", "Hello from C");
    PutFile(c, "Out/p.gif", picture);
    Run(c, "package pack /Out /out.dat");
    EXPECT_EQ(Run(c, "mm1 send /out.dat +15550002 --subject 'From C'").rfind("sent Message-ID ", 0), 0u);

    const InboxEntry fromC = Received(b);
    ASSERT_NE(fromC.key, 0);
    EXPECT_EQ(fromC.subject, "From C");
    EXPECT_NE(fromC.from.find("+15550003"), std::string::npos) << fromC.from;
    EXPECT_TRUE(WaitUntil([&] { return HasBubble(b, kNewMessageBubble); }));

    const int toC = SendTextAndPicture("+15550003", "To C");
    ASSERT_NE(toC, 0);
    ASSERT_TRUE(SentFromA(toC));
    const std::string taken = Run(c, "mm1 receive /In");
    ASSERT_NE(taken.find("retrieved /In/1.dat"), std::string::npos) << taken;
    EXPECT_EQ(PartLines(Run(c, "package list /In/1.dat")), PartsOf(a, toC));
}

// The test process as a client program: it reaches Corvane by name and
// works on one device, then on the other.
class ClientRoad : public TransportRoads {
protected:
    void SetUp() override
    {
        TransportRoads::SetUp();
        corvane = LoadLibraryW(u"Corvane.dll");
        ASSERT_NE(corvane, nullptr);
    }
    void TearDown() override
    {
        if (corvane) {
            if (auto destroy = ProcAs<void (*)()>(GetProcAddressA(corvane, "_ZN10QVR_Global13DestroyGlobalEv")))
                destroy();
            FreeLibrary(corvane);
        }
        TransportRoads::TearDown();
    }

    template <class F>
    F Export(const char16_t *name)
    {
        F found = ProcAs<F>(GetProcAddressW(corvane, name));
        EXPECT_NE(found, nullptr);
        return found;
    }

    // The plug-in's calls on the phone, once one of the kind was written.
    std::vector<TestPluginCall> PluginCalls(const Phone &phone, INT kind)
    {
        std::vector<TestPluginCall> calls;
        WaitUntil([&] {
            Use(phone);
            calls = ReadTestPluginCalls();
            return std::any_of(calls.begin(), calls.end(), [&](const TestPluginCall &c) { return c.kind == kind; });
        });
        return calls;
    }

    HMODULE corvane = nullptr;
};

TEST_F(ClientRoad, AClientsPackageIsSentAndItsPluginsAreToldOnBothDevices)
{
    auto registerClient = Export<PFN_MMSAPI_REGISTERCLIENT>(u"MMSAPI_RegisterClient");
    auto send = Export<PFN_MMSAPI_SENDMESSAGE>(u"MMSAPI_SendMessage");
    auto info = Export<PFN_MMSAPI_GETMESSAGEINFO>(u"MMSAPI_GetMessageInfo");
    ASSERT_TRUE(registerClient && send && info);
    const std::u16string app = RoadWide(kClientApp);
    for (const Phone *phone : {&a, &b}) {
        Use(*phone);
        ASSERT_EQ(registerClient(TEST_PLUGIN_PATH, app.c_str()), MMSAPI_OK);
    }
    StartTransport(a);
    StartTransport(b);
    PutFile(a, "Out/hello.txt", "Hello from a client");
    Run(a, std::string("package pack /Out /client.mms --appid ") + kClientApp);

    Use(a);
    MMSAPI_SEND_INFO sendInfo = {};
    sendInfo.cbSize = sizeof sendInfo;
    std::u16string(u"+15550002").copy(sendInfo.to, MMSAPI_TEXT_CHARS - 1);
    std::u16string(u"Client road").copy(sendInfo.subject, MMSAPI_TEXT_CHARS - 1);
    DWORD key = 0;
    ASSERT_EQ(send(&sendInfo, u"\\client.mms", u"", &key), MMSAPI_OK);
    ASSERT_NE(key, 0u);

    const std::vector<TestPluginCall> sentCalls = PluginCalls(a, MMSPLUGIN_KIND_SENT);
    EXPECT_EQ(sentCalls, (std::vector<TestPluginCall>{{app, 16, MMSPLUGIN_KIND_SENT, key, 0}}));

    const std::vector<TestPluginCall> receivedCalls = PluginCalls(b, MMSPLUGIN_KIND_RETRIEVED);
    ASSERT_EQ(receivedCalls.size(), 1u);
    const TestPluginCall &retrieved = receivedCalls[0];
    EXPECT_EQ(retrieved, (TestPluginCall{app, 16, MMSPLUGIN_KIND_RETRIEVED, retrieved.key, 0}));
    const std::optional<StoredEntry> stored = StoredByKey(b, int(retrieved.key));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->folder, kRootFolder);

    Use(b);
    MMSAPI_MESSAGE_INFO message = {};
    message.cbSize = sizeof message;
    ASSERT_EQ(info(retrieved.key, &message), MMSAPI_OK);
    EXPECT_NE(std::u16string(message.from).find(u"+15550001"), std::u16string::npos);
    EXPECT_EQ(std::u16string(message.subject), u"Client road");
    EXPECT_EQ(std::u16string(message.appId), app);
    const std::u16string package(message.packagePath);
    ASSERT_FALSE(package.empty());
    EXPECT_EQ(GetFileAttributesW(package.c_str()) == INVALID_FILE_ATTRIBUTES, false);
}

TEST_F(ClientRoad, AReceivedMessageUnwrapsIntoTheSentFiles)
{
    auto unwrap = Export<PFN_UNWRAPMESSAGE>(u"UnwrapMessage");
    ASSERT_NE(unwrap, nullptr);
    StartTransport(a);
    StartTransport(b);
    ASSERT_NE(SendTextAndPicture("+15550002", "Unwrap test"), 0);
    const InboxEntry received = Received(b);
    ASSERT_NE(received.key, 0);

    Use(b);
    STORE_SESSION session = {};
    ASSERT_TRUE(StoreSession_Logon(&session));
    QVR_Global::GetGlobal()->m_pMsgStore = session.store;
    int unwrapped = -1;
    {
        CStoreHelper helper(session.store);
        std::unique_ptr<CMMSMessage> found(helper.FindMessage(
            PR_STORE_INBOX_ENTRYID, Msg_KeyEquals, reinterpret_cast<void *>(uintptr_t(received.key))));
        ComRef<IMessage> message(found ? found->OpenMapiMessage() : nullptr);
        if (message)
            unwrapped = unwrap(message.Get(), u"\\Unwrapped");
    }
    QVR_Global::GetGlobal()->m_pMsgStore = nullptr;
    StoreSession_Logoff(&session);
    QVR_Global::DestroyGlobal();

    ASSERT_EQ(unwrapped, 0);
    std::set<std::string> files;
    const std::filesystem::path root = b.device.Host("Unwrapped");
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root))
        files.insert(std::filesystem::relative(entry.path(), root).generic_string());
    EXPECT_EQ(files, (std::set<std::string>{"Slide1", "Slide1/note_temp.txt", "Slide1/p.gif"}));
    EXPECT_EQ(b.device.ReadFile("Unwrapped/Slide1/p.gif"), picture);
    // Text parts are kept as UTF-16LE with a byte-order mark, whatever
    // charset they travelled in.
    std::string text = "\xFF\xFE";
    for (char ascii : std::string(kText))
        text += std::string{ascii, '\0'};
    EXPECT_EQ(b.device.ReadFile("Unwrapped/Slide1/note_temp.txt"), text);
}

}  // namespace
}  // namespace endtoend
