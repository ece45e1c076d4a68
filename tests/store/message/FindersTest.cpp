// Finding stored messages in a folder by key, state and identifiers, the
// subject of a sent message by its Message-ID, and the folder's MMS lines
// of the log export.
#include <cstdint>

#include "MessageFixture.h"
#include "platform/crt.h"
#include "store/StoreFinders.h"

namespace message_test {
namespace {

// Filled by position in the tests, so the order of the members matters. The strings are passed on
// to the setters as they are, and the tests use empty ones for a value that does not matter.
struct Fields {
    int state;   // 0: none stored
    LPCWSTR messageId;
    LPCWSTR location;
    LPCWSTR transactionId;
};

class FindersTest : public MessageTest {
protected:
    // A message of the folder with these fields, attached only so that the
    // state stays as given.
    std::vector<BYTE> Store(ULONG folderTag, const Fields &fields)
    {
        std::vector<BYTE> id = NewEntry(folderTag);
        auto message = Bind(id);
        CMsgProps *props = message->GetProps();
        // For state 0 the setter is not called at all, so the message has no stored state. The
        // predicate cases below rely on such a message being found under state 0.
        if (fields.state) {
            EXPECT_TRUE(props->SetState(fields.state));
        }
        EXPECT_TRUE(props->SetMessageId(fields.messageId));
        EXPECT_TRUE(props->SetContentLocation(fields.location));
        EXPECT_TRUE(props->SetTransactionId(fields.transactionId));
        return id;
    }

    // The entry id of what FindMessage found, empty for nothing.
    std::vector<BYTE> Found(ULONG folderTag, MSG_PREDICATE predicate, void *userData)
    {
        // The caller owns what FindMessage returns, so the pointer goes straight into a
        // unique_ptr.
        std::unique_ptr<CMMSMessage> found(m_helper->FindMessage(folderTag, predicate, userData));
        if (!found)
            return {};
        ComRef<IMessage> stored(found->OpenMapiMessage());
        // A message that was found but cannot be opened gives a dummy id. An empty one would look
        // the same as nothing found.
        return stored.Get() ? EntryIdOf(stored.Get()) : std::vector<BYTE>{9, 9, 9};
    }

    static int KeyOf(const std::vector<BYTE> &id)
    {
        // The key is the CRC of the entry id. It is computed here independently, from a copy that
        // gives the function a writable buffer.
        std::vector<BYTE> copy = id;
        return Crc16_Ccitt(copy.data(), int(copy.size()));
    }
};

void *Number(int value)
{
    // Puts a number into the untyped argument of a predicate; going through intptr_t matches the
    // pointer's width. The value 0 becomes a null pointer, which is why the cases write nullptr
    // for key 0 and state 0.
    return reinterpret_cast<void *>(intptr_t(value));
}

TEST_F(FindersTest, EachPredicateFindsTheFirstMatchInTableOrder)
{
    const std::vector<BYTE> none = Store(PR_STORE_INBOX_ENTRYID, {0, u"", u"", u""});
    const std::vector<BYTE> first = Store(PR_STORE_INBOX_ENTRYID, {4, u"MID-1", u"http://c/1", u"T1"});
    const std::vector<BYTE> second = Store(PR_STORE_INBOX_ENTRYID, {4, u"mid-1", u"http://c/2", u"T2"});
    const std::vector<BYTE> third = Store(PR_STORE_INBOX_ENTRYID, {5, u"MID-3", u"http://c/2", u"T1"});
    // The same identifiers in another folder are never looked at.
    Store(PR_IPM_OUTBOX_ENTRYID, {6, u"MID-6", u"http://c/6", u"T6"});

    // The string predicates take the address of a CString as their argument, so these objects have
    // to outlive the loop.
    CString mid1(u"MID-1"), midLower(u"mid-1"), mid6(u"MID-6"), location2(u"http://c/2"), t1(u"T1"),
        missing(u"nothing");
    const struct {
        const char *name;
        MSG_PREDICATE predicate;
        void *userData;
        const std::vector<BYTE> *expected;   // null: nothing found
    } cases[] = {
        {"key", Msg_KeyEquals, Number(KeyOf(second)), &second},
        {"key 0", Msg_KeyEquals, nullptr, nullptr},
        {"state 4", Msg_StateEquals, Number(4), &first},
        {"state 5", Msg_StateEquals, Number(5), &third},
        {"state 0 is a message without one", Msg_StateEquals, nullptr, &none},
        {"state 7", Msg_StateEquals, Number(7), nullptr},
        {"Message-ID", Msg_MessageIdEquals, &mid1, &first},
        {"Message-ID keeps its case", Msg_MessageIdEquals, &midLower, &second},
        {"Message-ID of another folder", Msg_MessageIdEquals, &mid6, nullptr},
        {"Message-ID null", Msg_MessageIdEquals, nullptr, nullptr},
        {"content location", Msg_ContentLocationEquals, &location2, &second},
        {"transaction id", Msg_TransactionIdEquals, &t1, &first},
        {"transaction id missing", Msg_TransactionIdEquals, &missing, nullptr},
        {"no predicate", nullptr, &t1, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Found(PR_STORE_INBOX_ENTRYID, c.predicate, c.userData),
                  c.expected ? *c.expected : std::vector<BYTE>{});
    }
    // Called directly with no message, the predicates answer FALSE even though the value they look
    // for exists.
    EXPECT_FALSE(Msg_StateEquals(nullptr, Number(4)));
    EXPECT_FALSE(Msg_KeyEquals(nullptr, Number(KeyOf(second))));
}

TEST_F(FindersTest, AFoundMessageIsAttachedWithTheContentsFolder)
{
    const std::vector<BYTE> id = Store(PR_STORE_INBOX_ENTRYID, {3, u"M", u"L", u"T"});
    CString t(u"T");
    std::unique_ptr<CMMSMessage> found(m_helper->FindMessage(PR_STORE_INBOX_ENTRYID, Msg_TransactionIdEquals, &t));
    ASSERT_NE(nullptr, found);
    // The path is built from the contents folder and the key, so a match shows that the finder
    // handed both to the new object.
    EXPECT_EQ(PackagePath(*found), kContents + Widen(std::to_string(KeyOf(id))) + u".dat");
    // Attached only: the notification state is kept.
    EXPECT_EQ(found->GetProps()->GetState(), 3);
}

TEST_F(FindersTest, SentSubjectIsTakenFromSentItemsOnly)
{
    // Carries the same Message-ID as the sent message below. A search that strayed into the inbox
    // would return "received".
    const std::vector<BYTE> inbox = Store(PR_STORE_INBOX_ENTRYID, {1, u"M-9", u"", u""});
    ASSERT_TRUE(Bind(inbox)->GetProps()->SetSubject(u"received"));
    const std::vector<BYTE> sent = Store(PR_IPM_SENTMAIL_ENTRYID, {1, u"M-9", u"", u""});
    ASSERT_TRUE(Bind(sent)->GetProps()->SetSubject(u"Lunch\tat\r\nnoon"));

    CString subject(u"unchanged");
    EXPECT_TRUE(m_helper->GetSentSubjectByMessageId(&subject, u"M-9"));
    // The subject comes back on one line: the tab turns into eight spaces and the CR LF pair into
    // a single one.
    EXPECT_EQ(S(subject), u"Lunch        at noon");

    subject = u"unchanged";
    EXPECT_FALSE(m_helper->GetSentSubjectByMessageId(&subject, u"M-10"));
    // When nothing is found the output string is left alone, so a caller can fill in a default
    // beforehand.
    EXPECT_EQ(S(subject), u"unchanged");
    EXPECT_FALSE(m_helper->GetSentSubjectByMessageId(&subject, nullptr));
}

TEST_F(FindersTest, ContentLocationAndTransactionIdAnswerForTheGivenFolder)
{
    Store(PR_STORE_INBOX_ENTRYID, {3, u"", u"http://c/1", u"T1"});
    EXPECT_TRUE(m_helper->HasContentLocation(PR_STORE_INBOX_ENTRYID, u"http://c/1"));
    // The value exists, but in the inbox; asking for the outbox must not find it.
    EXPECT_FALSE(m_helper->HasContentLocation(PR_IPM_OUTBOX_ENTRYID, u"http://c/1"));
    EXPECT_FALSE(m_helper->HasContentLocation(PR_STORE_INBOX_ENTRYID, u"http://c/2"));
    EXPECT_FALSE(m_helper->HasContentLocation(PR_STORE_INBOX_ENTRYID, nullptr));
    EXPECT_TRUE(m_helper->HasTransactionId(PR_STORE_INBOX_ENTRYID, u"T1"));
    EXPECT_FALSE(m_helper->HasTransactionId(PR_IPM_OUTBOX_ENTRYID, u"T1"));
    // The comparison is case-sensitive, so t1 does not match the stored T1.
    EXPECT_FALSE(m_helper->HasTransactionId(PR_STORE_INBOX_ENTRYID, u"t1"));
}

TEST_F(FindersTest, FolderStatsListTheMmsMessagesOnly)
{
    auto first = NewMessage(PR_IPM_SENTMAIL_ENTRYID);
    ASSERT_TRUE(first->GetProps()->SetSize(2048));
    auto other = NewMessage(PR_IPM_SENTMAIL_ENTRYID);
    // Changing the class turns this into a message of another kind in the same folder, which must
    // appear neither in the lines nor in the count.
    ASSERT_TRUE(other->GetProps()->SetMessageClass(u"IPM.SMStext"));
    auto second = NewMessage(PR_IPM_SENTMAIL_ENTRYID);
    ASSERT_TRUE(second->GetProps()->SetSize(77));

    CRT_FILE *file = Crt_wfopen(u"\\stats.txt", u"wb");
    ASSERT_NE(nullptr, file);
    int count = 0;
    EXPECT_TRUE(Log_WriteFolderMmsStats(file, m_helper.get(), PR_IPM_SENTMAIL_ENTRYID, &count));
    // The file is closed before it is read back, so that buffered output has reached it.
    ASSERT_EQ(0, Crt_fclose(file));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(device.ReadFile("stats.txt"),
              "dwMMSLabel: " + std::to_string(first->GetProps()->GetKey()) + ", nMMSSize: 2048\r\n" +
                  "dwMMSLabel: " + std::to_string(second->GetProps()->GetKey()) + ", nMMSSize: 77\r\n");

    EXPECT_FALSE(Log_WriteFolderMmsStats(nullptr, m_helper.get(), PR_IPM_SENTMAIL_ENTRYID, &count));
    // Without a file the call fails and leaves the count at the 2 from before.
    EXPECT_EQ(count, 2);
}

}  // namespace
}  // namespace message_test
