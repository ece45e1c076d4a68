/*
 * Checks that a send or forward whose answer was lost goes out again under its first transaction
 * id, and that a confirmed one gets a new id. A fault makes the centre answer later than the
 * lowered HTTP timeout; the tests then compare the ids in the centre's journal, the pending
 * entries in the sender's registry and the pushes waiting on the recipient. The registry helpers
 * act on the process's current device, so Use must have chosen the sender before they run. The
 * last test forks two children to compare ids made from the same starting state.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CentreFixture.h"
#include "platform/registry.h"

namespace mm1_centre {
namespace {

using mmsc::JournalRecord;
using mmsc::RequestKind;
using mmsc_test::StallAnswerFault;
using mmsc_test::StatusFault;

// Holds one subkey per pending attempt, named by its digest, with the values TransactionId and
// Since.
constexpr LPCWSTR kPendingSendKey = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\mm1\\PendingSend";
constexpr DWORD kDaySeconds = 24 * 3600;
// Longer than the lowered HTTP timeout, short enough to wait out.
constexpr int kAnswerStallMs = 1500;

// One entry of the current device's pending sends.
struct PendingEntry {
    // Stays empty when the entry has no readable TransactionId.
    std::u16string transactionId;
    // Optional, so that an entry without a readable Since differs from one that stores 0.
    std::optional<DWORD> since;
};

// Walks the subkeys by index until the enumeration fails, which marks the end of the list. A
// missing key gives an empty map, so a device that never sent and one whose entries were all
// dropped look the same to the tests.
std::map<std::u16string, PendingEntry> ReadPendingSends()
{
    std::map<std::u16string, PendingEntry> entries;
    HKEY pending = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPendingSendKey, 0, 0, &pending) != ERROR_SUCCESS)
        return entries;
    for (DWORD i = 0;; ++i) {
        WCHAR name[256] = {};
        DWORD nameSize = 256;
        if (RegEnumKeyExW(pending, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        HKEY entry = nullptr;
        if (RegOpenKeyExW(pending, name, 0, 0, &entry) != ERROR_SUCCESS)
            continue;
        PendingEntry read;
        WCHAR id[64] = {};
        // One WCHAR is held back, so the zero-filled buffer still ends in a terminator when the
        // value was stored without one.
        DWORD size = sizeof(id) - sizeof(WCHAR);
        if (RegQueryValueExW(entry, u"TransactionId", nullptr, nullptr, reinterpret_cast<BYTE *>(id), &size) ==
            ERROR_SUCCESS)
            read.transactionId = id;
        DWORD since = 0;
        // The query overwrites size with the length it found, so it has to be set again before the
        // second value is read.
        size = sizeof(since);
        if (RegQueryValueExW(entry, u"Since", nullptr, nullptr, reinterpret_cast<BYTE *>(&since), &size) ==
            ERROR_SUCCESS)
            read.since = since;
        RegCloseKey(entry);
        entries[name] = read;
    }
    RegCloseKey(pending);
    return entries;
}

// Creates the entry, or overwrites the values of one that already has this name. A failed create
// is recorded as a test failure, but the ASSERT returns from this helper alone and the calling
// test goes on.
void WritePendingSend(const std::u16string &digest, const std::u16string &transactionId, DWORD since)
{
    HKEY entry = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (std::u16string(kPendingSendKey) + u"\\" + digest).c_str(), 0,
                              nullptr, 0, 0, nullptr, &entry, nullptr),
              ERROR_SUCCESS);
    // The registry counts bytes and includes the terminator: an id of 17 characters is stored as
    // 18 * 2 = 36 bytes.
    RegSetValueExW(entry, u"TransactionId", 0, REG_SZ, reinterpret_cast<const BYTE *>(transactionId.c_str()),
                   DWORD((transactionId.size() + 1) * sizeof(WCHAR)));
    RegSetValueExW(entry, u"Since", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&since), sizeof(since));
    RegCloseKey(entry);
}

// Widens character by character, which is enough for ASCII ids. A missing id becomes a marker
// text, so it cannot compare equal to an entry whose id is empty.
std::u16string WideId(const std::optional<std::string> &id)
{
    return id ? std::u16string(id->begin(), id->end()) : u"<none>";
}

// Waits for a child process; false when it failed or took over 30 s.
bool ChildSucceeded(pid_t child)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    // With WNOHANG a result of 0 means the child is still running, so this polls until it ends or
    // the deadline passes.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(child, SIGKILL);
            // The killed child is still waited for, or it would stay behind as a zombie.
            waitpid(child, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A child ended by a signal counts as failed too, whatever its status bits hold.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class ExactlyOnce : public CentreTest {
protected:
    void SetUp() override
    {
        CentreTest::SetUp();
        MakePackage(a);
        // Settings go to the current device, so A must be chosen before the timeout is lowered.
        // The value 500 lies below the stall of 1500 ms, so a stalled answer comes too late for
        // the caller.
        Use(a);
        SetMm1Setting(u"HTTPDefaultTimeout", 500);
    }

    // The answer the centre gave request n, once written (it follows a stall).
    std::optional<mms::Pdu> AnswerTo(uint64_t number) const
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            // The centre records a stalled answer after the caller has given up, so the journal is
            // fetched anew on every round. A request and its answer share a number, which is why
            // the kind is compared as well.
            for (const JournalRecord &record : Journal())
                if (record.kind == JournalRecord::Kind::Answer && record.number == number)
                    return Decode(record.body);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }

    // Counts the requests the centre recognised as repeats: the tests expect one after a resend
    // under a known id and none where the ids differ.
    size_t RepeatCount() const
    {
        size_t count = 0;
        for (const JournalRecord &record : Journal())
            count += record.kind == JournalRecord::Kind::Repeat;
        return count;
    }

    // The Transaction-IDs of the requests of the type, in order.
    std::vector<std::string> TransactionIds(uint8_t type) const
    {
        std::vector<std::string> ids;
        // A request without an id adds an empty string, so positions in the list still match the
        // order of the requests.
        for (const mms::Pdu &pdu : Requests(type))
            ids.push_back(pdu.transactionId.value_or(""));
        return ids;
    }
};

// The answer of the first attempt is lost; the second attempt goes out
// under the same id and the centre confirms it as the first, so B hears of
// the message once.
TEST_F(ExactlyOnce, ASendWhoseAnswerWasLostIsSentAgainUnderItsId)
{
    // Only the answer is held back: the centre has already received the request and passes the
    // message on to B. The fault covers one send, so the second one below is answered in time.
    centre->AddFault(RequestKind::Send, 1, StallAnswerFault(kAnswerStallMs));
    EXPECT_EQ(Send(a, u"+15550002", false, nullptr), MM1_RESULT_TIMEOUT);
    const std::vector<std::string> first = TransactionIds(mms::kSendReq);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].size(), 17u);
    // The search starts at index 1 because the first character is a prefix; the other 16 must be
    // upper-case hex digits.
    EXPECT_EQ(first[0].find_first_not_of("0123456789ABCDEF", 1), std::string::npos) << first[0];
    Use(a);
    std::map<std::u16string, PendingEntry> pending = ReadPendingSends();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending.begin()->first.size(), 64u) << "a SHA-256 digest in hex";
    EXPECT_EQ(pending.begin()->second.transactionId, WideId(first[0]));

    std::string messageId;
    EXPECT_EQ(Send(a, u"+15550002", false, &messageId), 0);
    EXPECT_EQ(TransactionIds(mms::kSendReq), std::vector<std::string>(2, first[0]));
    // Waits for the late answer to the first request. The second call must return the Message-ID
    // from that answer, which shows that the centre did not make a second message.
    const std::optional<mms::Pdu> firstAnswer = AnswerTo(1);
    ASSERT_TRUE(firstAnswer);
    EXPECT_EQ(messageId, firstAnswer->messageId.value_or("<none>"));
    EXPECT_EQ(TakePushes(b).size(), 1u);
    EXPECT_EQ(RepeatCount(), 1u);
    // Confirmed, it stays pending while its caller may still end before
    // keeping the outcome: until the session's next send or its close.
    Use(a);
    EXPECT_EQ(ReadPendingSends().size(), 1u);
    Mm1_CloseSession(session);
    // The closed handle must not be used again, so the fixture's session is replaced at once.
    session = Mm1_OpenSession();
    EXPECT_TRUE(ReadPendingSends().empty()) << "confirmed";
}

// A confirmation of any status ends the attempt: the same package sent
// again is a new transaction.
TEST_F(ExactlyOnce, AConfirmedSendSentAgainGetsANewId)
{
    const struct {
        const char *name;
        std::optional<mmsc::Fault> fault;
        int result;
    } cases[] = {
        {"accepted", std::nullopt, 0},
        {"refused", StatusFault(0xE3, "Unknown sender"), 454},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        // The journal spans both cases, so ids are compared from this offset: the second case
        // starts at 2 and looks at ids 2 and 3.
        const size_t before = Requests(mms::kSendReq).size();
        if (test.fault)
            centre->AddFault(RequestKind::Send, 1, *test.fault);
        EXPECT_EQ(Send(a, u"+15550002", false, nullptr), test.result);
        EXPECT_EQ(Send(a, u"+15550002", false, nullptr), 0);
        const std::vector<std::string> ids = TransactionIds(mms::kSendReq);
        ASSERT_EQ(ids.size(), before + 2);
        EXPECT_NE(ids[before], ids[before + 1]);
        TakePushes(b);
        Use(a);
        const std::map<std::u16string, PendingEntry> pending = ReadPendingSends();
        // One entry with the second id: the first attempt, confirmed as well, has left none of its
        // own.
        ASSERT_EQ(pending.size(), 1u) << "the last attempt, until the session's next send";
        EXPECT_EQ(pending.begin()->second.transactionId, WideId(ids[before + 1]));
    }
    EXPECT_EQ(RepeatCount(), 0u);
}

TEST_F(ExactlyOnce, AForwardWhoseAnswerWasLostIsSentAgainUnderItsId)
{
    ASSERT_EQ(Send(a, u"+15550002", false, nullptr), 0);
    MM1_NOTIFICATION_INFO notification = TakeNotification(b);
    ASSERT_NE(notification.contentLocation, nullptr);
    // The forwards below use these over several calls on the session, so the test keeps its own
    // copies.
    const std::string location = notification.contentLocation, transaction = notification.transactionId;
    Use(b);
    // SetUp lowered the timeout on A's device only, and here B is the one that must time out.
    SetMm1Setting(u"HTTPDefaultTimeout", 500);
    MM1_SEND_INFO info{};
    info.to = String(u"+15550003");
    // Repeats the same forward as B, with location, transaction and recipient unchanged, so that a
    // second call can be matched to the first. A null id from the library comes out as an empty
    // string.
    auto forward = [&](std::string *messageId) {
        Use(b);
        char *id = nullptr;
        const int result = Mm1_Forward(session, location.c_str(), transaction.c_str(), &info, &id);
        if (messageId)
            *messageId = id ? id : "";
        return result;
    };

    centre->AddFault(RequestKind::Forward, 1, StallAnswerFault(kAnswerStallMs));
    EXPECT_EQ(forward(nullptr), MM1_RESULT_TIMEOUT);
    std::string messageId;
    EXPECT_EQ(forward(&messageId), 0);
    std::vector<std::string> ids = TransactionIds(mms::kForwardReq);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], ids[1]);
    const std::optional<mms::Pdu> firstAnswer = AnswerTo(2);  // A's send was the first request
    ASSERT_TRUE(firstAnswer);
    EXPECT_EQ(firstAnswer->messageType, mms::kForwardConf);
    EXPECT_EQ(messageId, firstAnswer->messageId.value_or("<none>"));
    EXPECT_EQ(TakePushes(c).size(), 1u);
    EXPECT_EQ(RepeatCount(), 1u);

    EXPECT_EQ(forward(nullptr), 0);
    ids = TransactionIds(mms::kForwardReq);
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_NE(ids[2], ids[0]) << "confirmed once, a forward again is new";
    // The earlier push was taken above, so this one belongs to the third forward.
    EXPECT_EQ(TakePushes(c).size(), 1u);
}

// Entries first sent over seven days ago are dropped at the next send; one
// dated ahead of the clock is kept.
TEST_F(ExactlyOnce, PendingSendsOlderThanSevenDaysAreDropped)
{
    centre->AddFault(RequestKind::Send, 1, StallAnswerFault(kAnswerStallMs));
    ASSERT_EQ(Send(a, u"+15550002", false, nullptr), MM1_RESULT_TIMEOUT);
    ASSERT_TRUE(AnswerTo(1));
    Use(a);
    std::map<std::u16string, PendingEntry> pending = ReadPendingSends();
    ASSERT_EQ(pending.size(), 1u);
    const std::u16string digest = pending.begin()->first;
    const DWORD since = pending.begin()->second.since.value_or(0);
    // Since is unsigned, so the subtractions below would wrap round if it were under 8 * 86400 =
    // 691200. A missing Since was read as 0 and stops the test here too.
    ASSERT_GT(since, 8 * kDaySeconds);
    // Makes the real attempt 7 * 86400 + 2 = 604802 seconds old, just past the limit. It keeps its
    // digest and id, so a send that ignored the age would reuse the id and be noticed.
    WritePendingSend(digest, pending.begin()->second.transactionId, since - 7 * kDaySeconds - 2);
    // An unsigned age, now minus Since, would wrap to about 4294880896 seconds for this entry and
    // look very old, yet it has to be kept.
    WritePendingSend(u"ahead", u"T0123456789ABCDEF", since + kDaySeconds);
    WritePendingSend(u"old", u"T0123456789ABCDEF", since - 8 * kDaySeconds);

    ASSERT_EQ(Send(a, u"+15550002", false, nullptr), 0);
    const std::vector<std::string> ids = TransactionIds(mms::kSendReq);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_NE(ids[1], ids[0]) << "the stale attempt was not reused";
    EXPECT_EQ(RepeatCount(), 0u);
    Use(a);
    pending = ReadPendingSends();
    EXPECT_EQ(pending.count(u"ahead"), 1u);
    EXPECT_EQ(pending.count(u"old"), 0u);
    ASSERT_EQ(pending.count(digest), 1u) << "the confirmed attempt, until the session's next send";
    EXPECT_EQ(pending[digest].transactionId, WideId(ids[1]));
    EXPECT_EQ(pending.size(), 2u);
}

// Two processes started from one state within one second of a frozen
// clock still make different ids.
TEST_F(ExactlyOnce, TwoProcessesInOneSecondMakeDifferentIds)
{
    // The third field is the day of the week, so the 5 after the month stands for Friday and the 1
    // is the day.
    const SYSTEMTIME frozen{2026, 5, 5, 1, 9, 30, 0, 0};
    Test_DriveClock(frozen);
    // The children run one after the other, but both are copies of the same parent, so anything
    // the library keeps in memory starts out equal in them.
    for (int i = 0; i < 2; ++i) {
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        // Each ends its session, as a caller that kept the outcome does.
        if (child == 0) {
            // A failed expectation in the child would not reach the parent's results, so the
            // outcome travels as the exit code. _exit also skips the parent's cleanup, which the
            // child inherited.
            const bool sent = Send(a, u"+15550002", false, nullptr) == 0;
            Mm1_CloseSession(session);
            _exit(sent ? 0 : 1);
        }
        EXPECT_TRUE(ChildSucceeded(child)) << "child " << i;
    }
    Test_UseHostClock();
    const std::vector<std::string> ids = TransactionIds(mms::kSendReq);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_NE(ids[0], ids[1]);
    // Two pushes show that the centre took the sends as two messages, not as one and its repeat.
    EXPECT_EQ(TakePushes(b).size(), 2u);
}

}  // namespace
}  // namespace mm1_centre
