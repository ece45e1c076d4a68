// tessaly send: messages handed to the transport through Corvane's exports
// as a user types the command, and followed while this process plays the
// transport's part: it owns a window of the transport's class, answers its
// job question and files the message the way the transport would.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "core/framework/Global.h"
#include "core/framework/TransportMessages.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "platform/windows.h"
#include "store/MmsMessage.h"
#include "store/StoreFinders.h"
#include "store/StoreSession.h"
#include "support/ClassWindow.h"
#include "support/MessagePump.h"
#include "support/ToolCommandTest.h"
#include "transport/service/RecordingWindow.h"

namespace {

using namespace std::chrono_literals;

// Runs the send command against a device's store and checks its output, its exit status and what
// it left in the store. Run executes a command to its end; WhileRunning puts it on a second
// thread, so that the test thread can answer the transport window and change the queued message
// through SendingStandIn. The printed key ties the parts together: it names the message in the
// store, in the transport's messages and in later follow commands. Status 0 goes with success, 1
// with failure, 2 with wrong arguments and 3 with a message still pending.
constexpr DWORD kSentAndRead = 0x10001;
constexpr DWORD kSendFailed = 0x80000;
constexpr DWORD kSendQueued = 0x20000;
constexpr DWORD kSendRunning = 0x40000;

// Accepts whatever it is offered, which is how File takes the first message when its key is 0.
BOOL AnyQueuedMessage(CMMSMessage *, void *)
{
    return TRUE;
}

// This process's logon to the device's store, for changing a queued message
// the way the transport does.
class SendingStandIn {
public:
    // The logon comes first because both the global pointer and the helper use the store it
    // yields.
    SendingStandIn()
    {
        StoreSession_Logon(&m_session);
        QVR_Global::GetGlobal()->m_pMsgStore = m_session.store;
        m_helper = std::make_unique<CStoreHelper>(m_session.store);
    }
    // Undoes the constructor in reverse: the helper and the global pointer let go of the store
    // before the logoff.
    ~SendingStandIn()
    {
        m_helper.reset();
        QVR_Global::GetGlobal()->m_pMsgStore = nullptr;
        StoreSession_Logoff(&m_session);
        QVR_Global::DestroyGlobal();
    }
    // A copy would log off the same session a second time.
    SendingStandIn(const SendingStandIn &) = delete;
    SendingStandIn &operator=(const SendingStandIn &) = delete;

    // Changes the message with the key (0: the first one) of folder from
    // and moves it to folder to (0: deletes it); its key, 0 when there was
    // none.
    int File(ULONG from, int key, const std::function<void(CMsgProps *)> &change, ULONG to)
    {
        // The pointer carries the key's number itself and is not an address to read from.
        void *wanted = reinterpret_cast<void *>(intptr_t(key));
        std::unique_ptr<CMMSMessage> message(
            m_helper->FindMessage(from, key ? Msg_KeyEquals : AnyQueuedMessage, wanted));
        if (!message)
            return 0;
        CMsgProps *props = message->GetProps();
        // Read before the change and the move, so the caller gets the key the message was found
        // under.
        const int found = props->GetKey();
        change(props);
        SBinary id{};
        props->GetEntryId(&id);
        // The list only points at id, so id may be freed only after the delete or move below.
        ENTRYLIST list{1, &id};
        // With to equal to from neither branch runs, and the message is changed where it is.
        HRESULT hr = S_OK;
        if (to == 0)
            hr = m_helper->DeleteMessages(from, &list);
        else if (to != from)
            hr = m_helper->CopyMessages(from, &list, to, MESSAGE_MOVE);
        SBinary_Free(&id);
        EXPECT_EQ(hr, S_OK);
        return found;
    }

private:
    STORE_SESSION m_session{};
    std::unique_ptr<CStoreHelper> m_helper;
};

// The key of a "queued <key>" line; -1 without one.
int QueuedKey(const std::string &out)
{
    std::smatch match;
    static const std::regex queued("^queued ([0-9]+)\n");
    // For "queued 12\npending 12\n" this gives 12; the pattern needs the line end, so a cut-off
    // line gives -1.
    return std::regex_search(out, match, queued) ? std::stoi(match[1]) : -1;
}

// Replaces each capital K, so the text may hold no other: "queued K\npending K\n" with key 7
// becomes "queued 7\npending 7\n".
std::string WithSendKey(std::string text, int key)
{
    return std::regex_replace(text, std::regex("K"), std::to_string(key));
}

// Gives each test the input files, a transport window and a messaging window. Run leaves its
// streams in out and err, so a check on them must come before the next Run.
class SendCommand : public ToolCommandTest {
protected:
    SendCommand() : ToolCommandTest("tessaly send") {}

    void SetUp() override
    {
        // Lets both messages through even when the sender runs at a lower integrity level than
        // this process.
        for (UINT msg : {WM_MMS_SEND_RECEIVE, WM_MMS_IS_JOB_QUEUED})
            ChangeWindowMessageFilterEx(transport.Handle(), msg, MSGFLT_ALLOW, nullptr);
        // Says the transport holds a job, so a follow keeps waiting unless a test changes the
        // answer.
        transport.jobQueuedAnswer = 1;
        // This file starts with the UTF-8 byte-order mark; plain.txt has none, which one of the
        // refused calls relies on.
        device.WriteFile("In/t.txt", "\xEF\xBB\xBFHello\n");
        device.WriteFile("In/plain.txt", "no mark\n");
        device.WriteFile("In/c.vcf", "BEGIN:VCARD\r\nEND:VCARD\r\n");
        ASSERT_EQ(std::system(("/usr/bin/convert -size 16x16 xc:red '" + device.Host("In/p.png") + "'").c_str()), 0);
        // Has to follow the writing of t.txt, which it wraps.
        ASSERT_EQ(RunTool(device.Root(), "tessaly package wrap /In/m.mms --slide 0 /In/t.txt"), 0);
    }

    // Overwrites out and err, and returns -1 when no queued line was printed.
    int QueuePackage()
    {
        EXPECT_EQ(Run("+15550002 --package /In/m.mms --subject Pk"), 0) << err;
        return QueuedKey(out);
    }

    // The last run printed only that it queued the key, and tessaly store
    // show prints each line for it; what it printed.
    std::string ExpectShown(int key, const std::vector<std::string> &lines)
    {
        EXPECT_EQ(out, "queued " + std::to_string(key) + "\n");
        const std::string shown = Tool("tessaly store show " + std::to_string(key));
        // The added line end stops "subject: Hello" from matching a longer subject; the start of
        // the line is left open.
        for (const std::string &line : lines)
            EXPECT_NE(shown.find(line + "\n"), std::string::npos) << line << "\n" << shown;
        return shown;
    }

    // Collects into its own string, so out and err still belong to the last Run.
    std::string Tool(const std::string &commandLine)
    {
        std::string text;
        EXPECT_EQ(RunTool(device.Root(), commandLine, &text), 0) << commandLine;
        return text;
    }

    // Runs "tessaly send <args>" in another thread while this one answers
    // the transport window's messages and tries change until it has done its
    // part.
    ToolRun WhileRunning(const std::string &args, const std::function<bool()> &change)
    {
        // Takes root and args by value because the command runs on another thread.
        std::future<ToolRun> run = std::async(std::launch::async, [root = device.Root(), args] {
            ToolRun result{};
            result.status = RunTool(root, "tessaly send " + args, &result.out, &result.err);
            return result;
        });
        EXPECT_TRUE(PumpMessagesUntil(change, 60s)) << args;
        // Goes on pumping after the change, since the command may ask the transport again before
        // it ends and this thread owns the window that answers.
        EXPECT_TRUE(PumpMessagesUntil([&] { return run.wait_for(0s) == std::future_status::ready; }, 120s));
        return run.get();
    }

    // Whether the follow asked the transport about its job since the last
    // look: it is then waiting.
    bool AskedAboutJob()
    {
        const std::vector<RecordedMessage> received = transport.Take();
        return std::any_of(received.begin(), received.end(),
                           [](const RecordedMessage &m) { return m.msg == UINT(WM_MMS_IS_JOB_QUEUED); });
    }

    RecordingWindow transport;
    // The messaging application's window, so that nothing is started for it.
    ClassWindow messaging{u"Inbox.MainWnd"};
};

TEST_F(SendCommand, BuildsOneSlideInTheOutboxAndDeletesItsTextFile)
{
    // One recipient is a number and one a mail address, and the attachment's path uses backslashes
    // where the picture's uses slashes.
    ASSERT_EQ(Run("'+15550002;bob@example.com' --subject Hello --message 'Hi there' --picture /In/p.png "
                  "--attach '\\In\\c.vcf'"),
              0)
        << err;
    const int key = QueuedKey(out);
    ASSERT_GT(key, 0) << out;
    const std::string shown =
        ExpectShown(key, {"key " + std::to_string(key) + " in Outbox",
                          "to: +15550002 (+15550002); bob@example.com (bob@example.com)", "subject: Hello"});
    const std::string tree = Tool("tessaly store");
    // One message in the Outbox and none in Drafts shows that building it left no draft behind.
    EXPECT_NE(tree.find("Outbox\ttags=0x35E20102\tmessages=1\t"), std::string::npos) << tree;
    EXPECT_NE(tree.find("Drafts\ttags=0x81040102\tmessages=0\t"), std::string::npos) << tree;

    std::smatch package;
    // Captures the path between "package: " and the last " (" on that line.
    ASSERT_TRUE(std::regex_search(shown, package, std::regex("package: (.*) \\(")));
    const std::string parts = Tool("tessaly package unpack '" + package[1].str() + "' /Back");
    EXPECT_EQ(device.ReadFile("Back/p.png"), device.ReadFile("In/p.png"));
    EXPECT_EQ(device.ReadFile("Back/c.vcf"), device.ReadFile("In/c.vcf"));
    // A text part is kept as UTF-16 with its mark, whatever it came in.
    std::string text;
    // The text part is found by its extension, as the test doesn't fix its name.
    for (const auto &entry : std::filesystem::directory_iterator(device.Host("Back"))) {
        if (entry.path().extension() == ".txt")
            text = device.ReadFile("Back/" + entry.path().filename().string());
    }
    // The length is given because the literal holds zero bytes: 2 for the mark and 2 for each of
    // the 8 characters make 18.
    EXPECT_EQ(text, std::string("\xFF\xFEH\0i\0 \0t\0h\0e\0r\0e\0", 18)) << parts;
    // The text file made for --message must be gone again.
    EXPECT_TRUE(std::filesystem::is_empty(device.Host("Temp")));
}

TEST_F(SendCommand, SendsAtOnceOnOneDeviceEachNameTheirOwnMessage)
{
    std::vector<std::future<ToolRun>> runs;
    for (int i = 0; i < 4; ++i) {
        // Copies i, which the loop goes on changing while the thread runs.
        runs.push_back(std::async(std::launch::async, [root = device.Root(), i] {
            ToolRun result{};
            result.status = RunTool(root, "tessaly send +15550002 --subject Same" + std::to_string(i) +
                                              " --message 'At once'", &result.out, &result.err);
            return result;
        }));
    }
    std::vector<int> keys;
    for (int i = 0; i < 4; ++i) {
        // Pumps while it waits, so that messages sent to this thread's windows don't hold up the
        // commands.
        ASSERT_TRUE(PumpMessagesUntil([&] { return runs[i].wait_for(0s) == std::future_status::ready; }, 120s));
        const ToolRun run = runs[i].get();
        ASSERT_EQ(run.status, 0) << run.err;
        keys.push_back(QueuedKey(run.out));
        ASSERT_GT(keys.back(), 0) << run.out;
        const std::string shown = Tool("tessaly store show " + std::to_string(keys.back()));
        // Run 2 must have printed the key of the message with subject Same2, so keys swapped
        // between runs fail here.
        EXPECT_NE(shown.find("\nsubject: Same" + std::to_string(i) + "\n"), std::string::npos) << shown;
    }
    // Sorting puts equal keys side by side, where adjacent_find would see them.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
}

TEST_F(SendCommand, HandsAPackageToTheClientApiAndTheTransport)
{
    ASSERT_EQ(Run("+15550002 --package /In/m.mms --appid com.example.client --subject Pk"), 0) << err;
    const int key = QueuedKey(out);
    ASSERT_GT(key, 0) << out;
    // The subtree root is the store's top folder.
    ExpectShown(key, {"key " + std::to_string(key) + " in SMS", "to: +15550002 (+15550002)", "subject: Pk",
                      "PT_UNICODE com.example.client"});
    // The client API's copy is named after the key and equals the wrapped package byte for byte.
    EXPECT_EQ(device.ReadFile("My Documents/UAContents/" + std::to_string(key) + ".dat"), device.ReadFile("In/m.mms"));

    const std::vector<RecordedMessage> posted = transport.Take();
    // The transport is told once, with the new message's key in lParam.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].msg, UINT(WM_MMS_SEND_RECEIVE));
    EXPECT_EQ(posted[0].wParam, WPARAM(1));
    EXPECT_EQ(posted[0].lParam, LPARAM(key));
}

TEST_F(SendCommand, RefusedCallsPrintTheirCodeAndMeaning)
{
    const struct {
        const char *args;
        const char *message;
    } cases[] = {
        {"x --message hi", "-1021 the recipient list is empty, starts with ';' or holds an invalid address"},
        {"';+15550002' --message hi", "-1021 the recipient list is empty, starts with ';' or holds an invalid address"},
        {"+15550002 --text /In/plain.txt", "-1017 the slide's text file has no byte-order mark"},
        {"+15550002 --video /In/p.png", "-1016 a file is not of the kind its place on the slide takes"},
        {"+15550002 --package /In/none.mms", "4 not found: no such package file"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Run(c.args), 1) << c.args;
        EXPECT_EQ(err, std::string("send failed: ") + c.message + "\n") << c.args;
        EXPECT_EQ(out, "") << c.args;
    }
    // The call below has valid arguments, so only this setting can refuse it. It comes last
    // because it would refuse the rows above too.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_PUSH_POLICY, 0, TRUE));
    EXPECT_EQ(Run("+15550002 --message hi"), 1);
    EXPECT_EQ(err, "send failed: -1022 sending without a user interface is switched off\n");

    const std::string tree = Tool("tessaly store");
    // None of the refused calls may leave a message, finished or half built.
    EXPECT_NE(tree.find("Outbox\ttags=0x35E20102\tmessages=0\t"), std::string::npos) << tree;
    EXPECT_NE(tree.find("Drafts\ttags=0x81040102\tmessages=0\t"), std::string::npos) << tree;
}

TEST_F(SendCommand, WrongArgumentsPrintTheUsage)
{
    for (const char *args : {"", "+15550002 --subject", "+15550002 --message a --text /In/t.txt",
                             "+15550002 --package /In/m.mms --picture /In/p.png", "+15550002 --appid x",
                             "+15550002 --wait -1", "+15550002 --wait soon", "+15550002 --colour red", "follow",
                             "follow 0", "follow x1", "follow 12 --wait", "follow 12 --until 3"}) {
        EXPECT_EQ(Run(args), 2) << args;
        // The reason on the first line, then the usage.
        EXPECT_EQ(err.rfind("tessaly send", 0), 0u) << args;
        // The line break in front makes sure that a reason stands above the usage.
        EXPECT_NE(err.find("\nusage: tessaly send TO"), std::string::npos) << args;
    }
}

TEST_F(SendCommand, WaitingWhileNothingSendsEndsPending)
{
    ASSERT_EQ(Run("+15550002 --message hi --wait 1"), 3) << err;
    const int key = QueuedKey(out);
    EXPECT_EQ(out, WithSendKey("queued K\npending K\n", key));
    // A follow prints only the verdict, as the queued line belongs to the send.
    EXPECT_EQ(Run(WithSendKey("follow K --wait 0", key)), 3);
    EXPECT_EQ(out, WithSendKey("pending K\n", key));

    // An unknown key is an error with status 1, not a pending message.
    EXPECT_EQ(Run("follow 999 --wait 1"), 1);
    EXPECT_EQ(err, "send: no message with key 999\n");
}

// The Outbox road ends where the transport files the message, as the
// command waits for it.
TEST_F(SendCommand, WaitSeesWhereTheTransportFiledAnOutboxMessage)
{
    // A Message-ID is printed only where the message was kept to read it from. In Drafts with the
    // failed flag, 5 attempts end as failed, while 2 attempts stay pending until the 2 seconds are
    // over.
    const struct {
        const char *name;
        DWORD saveSent;
        ULONG folder;  // 0: deleted from the Outbox
        DWORD flags;
        int attempts;
        int seconds;
        int status;
        const char *verdict;
    } cases[] = {
        {"sent and kept", 1, PR_IPM_SENTMAIL_ENTRYID, kSentAndRead, 0, 60, 0, "sent K Message-ID mid-1\n"},
        {"sent, not kept", 0, 0, kSentAndRead, 0, 60, 0, "sent K\n"},
        {"attempts used", 1, PR_STORE_DRAFTS_ENTRYID, kSendFailed, 5, 60, 1, "failed K\n"},
        {"tried again later", 1, PR_STORE_DRAFTS_ENTRYID, kSendFailed, 2, 2, 3, "pending K\n"},
    };
    SendingStandIn transportSide;
    for (const auto &c : cases) {
        // Set before the command starts: with 0, a message gone from the Outbox counts as sent.
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SAVE_SENT, c.saveSent, TRUE));
        int key = 0;
        const ToolRun run = WhileRunning("+15550002 --message Hi --wait " + std::to_string(c.seconds), [&] {
            // The command's output can't be read until it ends, so the key isn't known yet and 0
            // asks for the first message. That is this row's own, because each earlier row moved
            // or deleted its message. Until one is queued, File returns 0 and the pump tries
            // again.
            key = transportSide.File(PR_IPM_OUTBOX_ENTRYID, 0,
                                     [&](CMsgProps *props) {
                                         props->SetMessageId(u"mid-1");
                                         props->SetRetryCount(c.attempts);
                                         props->SetFlags(c.flags, FALSE, FALSE);
                                     },
                                     c.folder);
            return key != 0;
        });
        EXPECT_EQ(run.status, c.status) << c.name << run.err;
        EXPECT_EQ(run.out, WithSendKey("queued K\n" + std::string(c.verdict), key)) << c.name;
    }
}

// A client's message stays where the client API put it; its one attempt
// ends with a Message-ID, or with the transport holding no job for it.
TEST_F(SendCommand, FollowAsksTheTransportAboutAClientPackage)
{
    // An answer of 0 means failure only once the message was taken: "attempt failed" ends with
    // status 1, but "not taken yet" gets the same answer and stays pending with 3.
    const struct {
        const char *name;
        bool taken;
        const char16_t *messageId;
        LRESULT jobHeld;
        int seconds;
        int status;
        const char *verdict;
    } cases[] = {
        {"sent", true, u"mid-2", 1, 60, 0, "sent K Message-ID mid-2\n"},
        {"attempt failed", true, u"", 0, 60, 1, "failed K\n"},
        {"running", true, u"", 1, 2, 3, "pending K\n"},
        {"not taken yet", false, u"", 0, 2, 3, "pending K\n"},
    };
    SendingStandIn transportSide;
    for (const auto &c : cases) {
        // The row before may have left the answer at 0.
        transport.jobQueuedAnswer = 1;
        const int key = QueuePackage();
        ASSERT_GT(key, 0) << c.name;
        const auto queued = [](CMsgProps *props) { props->SetFlags(kSendQueued, TRUE, FALSE); };
        if (c.taken) {
            // Both folders are the same, so this only sets the queued flag, as if the transport
            // had picked the message up.
            ASSERT_EQ(transportSide.File(PR_IPM_SUBTREE_ENTRYID, key, queued, PR_IPM_SUBTREE_ENTRYID), key);
        }
        // Drops what was recorded while queueing, so that AskedAboutJob sees only this follow's
        // questions.
        transport.Take();
        const std::string follow = "follow " + std::to_string(key) + " --wait " + std::to_string(c.seconds);
        const ToolRun run = WhileRunning(follow, [&] {
            // Holds the change back until the follow has asked once and so is known to be waiting.
            // The row not taken yet goes ahead without a question.
            if (c.taken && !AskedAboutJob())
                return false;
            const auto attempted = [&](CMsgProps *props) {
                props->SetMessageId(c.messageId);
                if (c.taken)
                    props->SetFlags(kSendRunning, TRUE, FALSE);
            };
            EXPECT_EQ(transportSide.File(PR_IPM_SUBTREE_ENTRYID, key, attempted, PR_IPM_SUBTREE_ENTRYID), key);
            // From here on the follow hears the row's answer: 0 with an empty Message-ID ends as
            // failed, while 1 keeps it waiting until its time is up.
            transport.jobQueuedAnswer = c.jobHeld;
            return true;
        });
        EXPECT_EQ(run.status, c.status) << c.name << run.err;
        EXPECT_EQ(run.out, WithSendKey(c.verdict, key)) << c.name;
    }
}

}  // namespace
