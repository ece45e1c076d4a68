// A read report filed into a stored message, with its reader shown by
// contact name from the device's contacts.
#include <ostream>
#include <string>

#include "core/framework/Global.h"
#include "store/results/ResultsFixture.h"
#include "store/session/ContactsFixture.h"
#include "tools/common/Utf8.h"

namespace results {
namespace {

// Files read-report records into stored messages with CreateReadReport and compares the properties
// read back against a full expected set. SetUp builds the store and a first message, then opens
// contacts holding one person, so that a reader's number can turn into a display name. The table
// loop starts each row from a fresh message with preset values, which shows what a null record
// field leaves alone. The constant here is matched by address, not by its text, to pick the row
// whose reader is encoded with charset 9999.
constexpr const char16_t *kUnknownCharset = u"<unknown charset>";

// Read and the expected rows fill the members by position, so two swapped members of one type
// would still compile and only show up as failing rows.
struct ReadReported {
    std::u16string messageClass;
    LONG state;
    DWORD flags;
    LONG listKind;
    std::u16string from, senderName, to, messageId;
    LONG reportStatus;
    DWORD date, timestamp, deliveryTime;
    bool operator==(const ReadReported &) const = default;
};

void PrintTo(const ReadReported &r, std::ostream *os)
{
    *os << Narrow(r.messageClass) << " state=" << r.state << " flags=0x" << std::hex << r.flags << std::dec
        << " list=" << r.listKind << " from=" << Narrow(r.from) << " name=" << Narrow(r.senderName)
        << " to=" << Narrow(r.to) << " id=" << Narrow(r.messageId) << " status=" << r.reportStatus
        << " date=" << r.date << " ts=" << r.timestamp << " dt=" << r.deliveryTime;
}

// The contacts hold one person.
class ReadReportTest : public ResultsTest {
protected:
    void SetUp() override
    {
        // The base SetUp calls the virtual NewMessage, so the first message has its presets before
        // the contacts are open. An ASSERT in a called function only leaves that function, hence
        // the check that follows.
        ResultsTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(m_contacts.Open());
        ASSERT_NO_FATAL_FAILURE(m_contacts.Add(u"Lee, Ann", u"5551234567"));
        ASSERT_NO_FATAL_FAILURE(m_contacts.StartFinder());
    }
    void TearDown() override
    {
        // Close frees the finder through the process-wide global, which the base TearDown
        // destroys, so the contacts must go first.
        m_contacts.Close();
        ResultsTest::TearDown();
    }
    void NewMessage() override
    {
        ResultsTest::NewMessage();
        if (HasFatalFailure())
            return;
        // Both bits have to be gone from the expected 0x04010000, which proves that filing clears
        // them.
        SetLong(PR_MESSAGE_FLAGS, LONG(MSGFLAG_READ | MSGFLAG_FROMME));
        ASSERT_TRUE(Props()->SetFrom(u"old@mail.example"));
        ASSERT_TRUE(Props()->SetRecipients(u"5559999999", u"", u""));
        ASSERT_TRUE(Props()->SetMessageId(u"old-id"));
    }

    ReadReported Read()
    {
        // The casts avoid narrowing from LONG to DWORD inside the braces. A missing flags or date
        // property would show as 0xFFFFFFFF, because Long returns -1 for it.
        return {Text(PR_MESSAGE_CLASS),   Long(PR_MMS_MSG_STATE),    DWORD(Long(PR_MESSAGE_FLAGS)),
                Long(kPropListKind),      Text(PR_MMS_FROM),         Text(PR_SENDER_NAME),
                Text(PR_MMS_TO),          Text(PR_MMS_MESSAGE_ID),   Long(PR_MMS_REPORT_STATUS),
                DWORD(Long(PR_MMS_DATE)), Seconds(PR_MMS_TIMESTAMP), Seconds(PR_MESSAGE_DELIVERY_TIME)};
    }

    TestContacts m_contacts;
};

TEST_F(ReadReportTest, FillsTheEntryFromTheRecord)
{
    // A null from, to or messageId keeps the value NewMessage set. The \x7f literal is split
    // because a hex escape would otherwise swallow the digits after it.
    struct Case {
        const char *name;
        const char16_t *from, *to;
        const char *messageId;
        ReadReported expected;
    } cases[] = {
        // The contact's name without the number-kind mark SetFrom gives.
        {"reader in the contacts", u"\x7f" u"5551234567", u"5550001111", "mid-1",
         {u"IPM.MMS.RR", 5, 0x04010000, 3, u"5551234567", u"Lee, Ann", u"5550001111;", u"mid-1", 0x80, kDate,
          kNowSeconds, kNowSeconds}},
        {"reader not in the contacts", u"5550000000", nullptr, nullptr,
         {u"IPM.MMS.RR", 5, 0x04010000, 3, u"5550000000", u"5550000000", u"5559999999;", u"old-id", 0x80, kDate,
          kNowSeconds, kNowSeconds}},
        // A charset nobody knows decodes to an empty text, whose name form is
        // empty too: the old name goes.
        {"reader whose name form is empty", kUnknownCharset, nullptr, nullptr,
         {u"IPM.MMS.RR", 5, 0x04010000, 3, u"", u"", u"5559999999;", u"old-id", 0x80, kDate, kNowSeconds,
          kNowSeconds}},
        {"absent reader", nullptr, nullptr, "mid-2",
         {u"IPM.MMS.RR", 5, 0x04010000, 3, u"old@mail.example", u"old@mail.example", u"5559999999;", u"mid-2",
          0x80, kDate, kNowSeconds, kNowSeconds}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        NewMessage();
        // Named objects, so that they still exist when CreateReadReport follows the pointers in
        // the record.
        Encoded from = c.from == kUnknownCharset ? Encoded::OfCharset("5550000000", 9999) : Encoded(c.from);
        Encoded to(c.to);
        MM1_READ_REPORT_INFO record = {c.messageId, from.Get(), to.Get(), kDate, 0x80};
        EXPECT_TRUE(m_msg->CreateReadReport(&record));
        EXPECT_EQ(c.expected, Read());
    }
}

}  // namespace
}  // namespace results
