// The roads of a message when a transport is killed without warning while
// messages pass, and started again a moment later: the receiver's crashes
// lose none, the sender's send none twice. Each seed kills at other moments.
// And sends made all at once on one device are all queued and all arrive.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "EndToEndFixture.h"
#include "platform/loader.h"
#include "store/NoUiRecords.h"
#include "transport/include/corvane/MmsClient.h"

namespace endtoend {
namespace crash_roads {

constexpr int kMessages = 20;
constexpr char kOutbox[] = "Outbox";
constexpr char kText[] = "\xEF\xBB\xBF" "Crash road";

// One kill of a transport: after the centre has answered `afterSends` send
// requests, `delayMs` later; the transport is started again `downMs` after.
struct Kill {
    int afterSends;
    int delayMs;
    int downMs;
};

std::string SubjectOf(int i)
{
    return "Crash " + std::to_string(i);
}

// How many times each subject is in the phone's Inbox as a retrieved message.
std::map<std::string, int> ReceivedSubjects(const std::vector<InboxEntry> &inbox)
{
    std::map<std::string, int> subjects;
    for (const InboxEntry &entry : inbox)
        if (entry.kind == "message")
            ++subjects[entry.subject];
    return subjects;
}

std::map<std::string, int> EachOnce()
{
    std::map<std::string, int> subjects;
    for (int i = 1; i <= kMessages; ++i)
        subjects[SubjectOf(i)] = 1;
    return subjects;
}

class CrashRoads : public EndToEndTest, public ::testing::WithParamInterface<unsigned> {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        // Every request the centre answers counts, so a kill can wait for it.
        centre->SetLog([this](const std::string &line) {
            if (line.find(" m-send-req ") == std::string::npos)
                return;
            std::lock_guard hold(m_lock);
            ++m_sendsAnswered;
            m_answered.notify_all();
        });
        corvane = LoadLibraryW(u"Corvane.dll");
        ASSERT_NE(corvane, nullptr);
    }
    void TearDown() override
    {
        centre->SetLog(nullptr);
        if (corvane) {
            if (auto destroy = ProcAs<void (*)()>(GetProcAddressA(corvane, "_ZN10QVR_Global13DestroyGlobalEv")))
                destroy();
            FreeLibrary(corvane);
        }
        EndToEndTest::TearDown();
    }

    // The phone's Outbox gets the messages "Crash 1" to "Crash 20" for B, as
    // a client program hands them over, with no transport running.
    void QueueMessages(const Phone &from)
    {
        auto send = ProcAs<PFN_SENDMESSAGENOUIEX>(GetProcAddressW(corvane, u"SendMessageNoUIEx"));
        ASSERT_NE(send, nullptr);
        PutFile(from, "in/note.txt", kText);
        const MMS_NOUI_SLIDE slide{0, 0, nullptr, nullptr, nullptr, u"\\in\\note.txt"};
        Use(from);
        for (int i = 1; i <= kMessages; ++i) {
            const std::u16string subject = Wide(SubjectOf(i));
            const MMS_NOUI_INFO info{sizeof(MMS_NOUI_INFO), &slide, 1, nullptr, 0, 0, subject.c_str(),
                                     u"+15550002"};
            ASSERT_EQ(send(&info), 0) << SubjectOf(i);
        }
        ASSERT_EQ(StoredIn(from, kOutbox).size(), size_t(kMessages));
    }

    // 3 to 5 kills, each after a number of answered sends, at a moment and
    // for a time the seed picks.
    static std::vector<Kill> KillsOf(unsigned seed, int mostDelayMs)
    {
        std::mt19937 random(seed);
        std::vector<Kill> kills(3 + random() % 3);
        for (Kill &kill : kills) {
            kill.afterSends = 1 + int(random() % (kMessages - 2));
            kill.delayMs = int(random() % unsigned(mostDelayMs + 1));
            kill.downMs = 200 + int(random() % 1301);
        }
        std::sort(kills.begin(), kills.end(), [](const Kill &a, const Kill &b) { return a.afterSends < b.afterSends; });
        return kills;
    }

    // Kills the phone's transport as the schedule says, and starts it again.
    void KillAlong(Phone &phone, const std::vector<Kill> &kills)
    {
        for (const Kill &kill : kills) {
            {
                std::unique_lock hold(m_lock);
                ASSERT_TRUE(m_answered.wait_for(hold, kRoadWait, [&] { return m_sendsAnswered >= kill.afterSends; }))
                    << "the centre answered " << m_sendsAnswered << " sends";
            }
            // The moment of the kill, and how long the phone stays off.
            std::this_thread::sleep_for(std::chrono::milliseconds(kill.delayMs));
            KillTransport(phone);
            std::this_thread::sleep_for(std::chrono::milliseconds(kill.downMs));
            StartTransport(phone);
        }
    }

    // Once nothing moves any more: A's Outbox is empty and B has retrieved
    // every message the centre announced to it.
    bool Settled()
    {
        return WaitUntil([&] {
            const std::vector<InboxEntry> inbox = Inbox(b);
            const size_t messages = size_t(std::count_if(inbox.begin(), inbox.end(),
                                                         [](const InboxEntry &e) { return e.kind == "message"; }));
            return StoredIn(a, kOutbox).empty() && PushesTo(b) >= size_t(kMessages) && messages == PushesTo(b);
        });
    }

    // A sends B its twenty messages while the phone's transport is killed as
    // the seed says; in the end B has each once and A's Outbox is empty.
    void SendAllKilling(Phone &killed, int mostDelayMs)
    {
        QueueMessages(a);
        StartTransport(b);
        StartTransport(a);
        KillAlong(killed, KillsOf(GetParam(), mostDelayMs));

        EXPECT_TRUE(Settled());
        EXPECT_EQ(ReceivedSubjects(Inbox(b)), EachOnce());
        EXPECT_TRUE(StoredIn(a, kOutbox).empty());
    }

    static std::u16string Wide(const std::string &ascii) { return std::u16string(ascii.begin(), ascii.end()); }

    HMODULE corvane = nullptr;
    std::mutex m_lock;
    std::condition_variable m_answered;
    int m_sendsAnswered = 0;
};

TEST_P(CrashRoads, AReceiverKilledWhileMessagesArriveGetsEveryOneOnce)
{
    SendAllKilling(b, 1200);
}

// Each kill comes within moments of the centre's answer: before it arrives,
// while the sender keeps it, or after.
TEST_P(CrashRoads, ASenderKilledWhileItSendsSendsEveryMessageOnce)
{
    SendAllKilling(a, 150);
}

INSTANTIATE_TEST_SUITE_P(Seeds, CrashRoads, ::testing::Values(1u, 2u, 3u));

using ConcurrentSends = EndToEndTest;

TEST_F(ConcurrentSends, TwentySendsAtOnceOnOneDeviceAreAllQueuedAndAllArrive)
{
    StartTransport(a);
    StartTransport(b);
    // Long enough that each build's working copies live a while, as the
    // sends before it end.
    const std::string text(20000, 'x');
    std::vector<ToolRun> runs(kMessages);
    std::vector<std::thread> senders;
    for (int i = 0; i < kMessages; ++i)
        senders.emplace_back([this, &runs, &text, i] {
            runs[size_t(i)] = Tool(a, "send +15550002 --subject '" + SubjectOf(i + 1) + "' --message " + text);
        });
    for (std::thread &sender : senders)
        sender.join();
    for (const ToolRun &run : runs) {
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.rfind("queued ", 0), 0u) << run.out;
    }
    EXPECT_TRUE(WaitUntil([&] { return ReceivedSubjects(Inbox(b)).size() == size_t(kMessages); }));
    EXPECT_EQ(ReceivedSubjects(Inbox(b)), EachOnce());
}

// A sent message's working package goes; what others keep beside it in the
// content temporary folder stays.
TEST_F(ConcurrentSends, ASentMessageLeavesTheWorkingCopiesOfOthersAlone)
{
    StartTransport(a);
    StartTransport(b);
    constexpr char kWorkingCopy[] = "My Documents/UAContents/temp/text0/note_temp.txt";
    PutFile(a, kWorkingCopy, kText);
    ASSERT_NE(Send(a, "+15550002 --subject 'Beside' --message 'Hello'"), 0);

    EXPECT_TRUE(WaitUntil([&] { return ReceivedSubjects(Inbox(b)).count("Beside") == 1; }));
    EXPECT_TRUE(StoredIn(a, kOutbox).empty());
    EXPECT_EQ(a.device.ReadFile(kWorkingCopy), kText);
}

}  // namespace crash_roads
}  // namespace endtoend
