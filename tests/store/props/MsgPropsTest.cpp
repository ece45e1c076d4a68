// The typed header properties of a stored message: every get/set pair, the
// state and flag words, priority, recipients and their report status, times,
// and a message that went away.
#include <memory>
#include <string>
#include <vector>

#include "core/net/MessageTime.h"
#include "core/net/Network.h"
#include "store/MsgProps.h"
#include "store/session/StoreFixture.h"
#include "support/CStringText.h"

namespace {

// Checks CMsgProps against a message created in the store's inbox, looking at it from two sides:
// through the typed methods and through the raw MAPI properties. The fixture keeps the open
// IMessage and builds CMsgProps from the entry id alone, so both are separate handles to one
// stored message. Tests usually seed a value on one side, act, and compare on the other, which
// catches a getter and setter that agree with each other but use the wrong property. Steps within
// a test often build on the state left by the step before. Two tests need no message and call free
// functions directly.
constexpr ULONGLONG kUnixEpochUnits = 116444736000000000ULL;

// Owns copies of the four column values, so a row outlives the MAPI row set it came from. The
// defaulted comparison lets a whole vector of rows be compared at once, order included.
struct RecipientRow {
    LONG type;
    std::u16string addressType;
    std::u16string address;
    std::u16string name;
    bool operator==(const RecipientRow &) const = default;
};

class MsgPropsTest : public StoreTest {
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs, so the members must be
    // valid to tear down at any point of the set-up.
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_NE(nullptr, m_session.store);
        CStoreHelper helper(m_session.store);
        ASSERT_EQ(S_OK, helper.CreateMessage(PR_STORE_INBOX_ENTRYID, &m_message));
        m_id = EntryIdOf(m_message);
        ASSERT_FALSE(m_id.empty());
        // The id bytes belong to the fixture, and TearDown destroys m_props first, so they outlive
        // the object built from them.
        m_props = std::make_unique<CMsgProps>(ULONG(m_id.size()), m_id.data());
    }
    // Undoes the set-up in reverse: both handles to the message go before the base class tears
    // down the store session.
    void TearDown() override
    {
        m_props.reset();
        // Still null when the set-up stopped before the message was created.
        if (m_message)
            m_message->Release();
        StoreTest::TearDown();
    }

    // Reads a property without going through CMsgProps. A missing property gives -12345, which no
    // test expects, so it can't pass for a stored 0.
    LONG RawLong(ULONG tag)
    {
        SPropValue *value = nullptr;
        if (!Mapi_GetOneProp(m_message, tag, &value))
            return -12345;
        // Value is a union, and a boolean fills only its 16-bit member; reading the LONG would
        // take in bytes that are not part of the value. The result is copied before the buffer is
        // freed.
        LONG result = PROP_TYPE(tag) == PT_BOOLEAN ? value->Value.b : value->Value.l;
        MAPIFreeBuffer(value);
        return result;
    }
    // Fills the LONG member whatever the tag says, so use it only with 32-bit integer properties.
    // A failed ASSERT leaves this helper but not the calling test.
    void SetRawLong(ULONG tag, LONG v)
    {
        SPropValue value = {};
        value.ulPropTag = tag;
        value.Value.l = v;
        ASSERT_EQ(S_OK, m_message->SetProps(1, &value, nullptr));
    }
    void SetRawText(ULONG tag, const char16_t *text)
    {
        SPropValue value = {};
        value.ulPropTag = tag;
        // The MAPI structure has no const string member. SetProps only reads the text, so casting
        // away const on a literal is harmless here.
        value.Value.lpszW = const_cast<LPWSTR>(text);
        ASSERT_EQ(S_OK, m_message->SetProps(1, &value, nullptr));
    }

    // Walks the recipient table in table order. A table that can't be opened gives an empty
    // vector, the same as a message without recipients.
    std::vector<RecipientRow> RecipientRows()
    {
        std::vector<RecipientRow> rows;
        IMAPITable *table = nullptr;
        if (m_message->GetRecipientTable(0, &table) != S_OK)
            return rows;
        // The order of these tags fixes the order of the values in each row; v[0] to v[3] below
        // depend on it.
        SizedSPropTagArray<4> columns = {4, {PR_RECIPIENT_TYPE, PR_ADDRTYPE, PR_EMAIL_ADDRESS, PR_DISPLAY_NAME}};
        table->SetColumns(columns.get(), 0);
        for (;;) {
            SRowSet *set = nullptr;
            // Asks for one row at a time and moves the cursor on. The end of the table is a
            // successful call with an empty set, not an error.
            if (FAILED(table->QueryRows(1, 0, &set)) || !set)
                break;
            // Remembered now because the set is freed before the loop decides whether to stop; the
            // empty set has to be freed too.
            bool end = set->cRows == 0;
            if (!end) {
                const SPropValue *v = set->aRow[0].lpProps;
                // The strings belong to the row set, so they are copied into the new row before
                // FreeProws.
                rows.push_back({v[0].Value.l, v[1].Value.lpszW, v[2].Value.lpszW, v[3].Value.lpszW});
            }
            FreeProws(set);
            if (end)
                break;
        }
        table->Release();
        return rows;
    }

    IMessage *m_message = nullptr;
    std::vector<BYTE> m_id;
    std::unique_ptr<CMsgProps> m_props;
};

// Runs tables of member function pointers over one message. Each row first expects an unset value,
// so a row also fails if a setter that ran earlier wrote to its property.
TEST_F(MsgPropsTest, EveryGetSetPairRoundTripsThroughItsProperty)
{
    struct IntPair {
        const char *name;
        int (CMsgProps::*get)();
        BOOL (CMsgProps::*set)(int);
        ULONG tag;
        int value;
    } ints[] = {
        {"Size", &CMsgProps::GetSize, &CMsgProps::SetSize, PR_MESSAGE_SIZE, 40960},
        {"RetryCount", &CMsgProps::GetRetryCount, &CMsgProps::SetRetryCount, PR_MMS_RETRY_COUNT, 3},
        {"RetryCountdown", &CMsgProps::GetRetryCountdown, &CMsgProps::SetRetryCountdown, PR_MMS_RETRY_COUNTDOWN, 15},
        {"ReportStatus", &CMsgProps::GetReportStatus, &CMsgProps::SetReportStatus, PR_MMS_REPORT_STATUS, 129},
        {"MmsClass", &CMsgProps::GetMmsClass, &CMsgProps::SetMmsClass, PR_MMS_MESSAGE_CLASS, 130},
        {"SenderVisibility", &CMsgProps::GetSenderVisibility, &CMsgProps::SetSenderVisibility,
         PR_MMS_SENDER_VISIBILITY, 128},
        {"OptionByte", &CMsgProps::GetOptionByte, &CMsgProps::SetOptionByte, PR_MMS_OPTION_BYTE, 7},
        {"Priority", &CMsgProps::GetPriority, &CMsgProps::SetPriority, PR_MMS_PRIORITY, 130},
        {"ExtraValue", &CMsgProps::GetExtraValue, &CMsgProps::SetExtraValue, PR_MMS_EXTRA_VALUE, 2},
    };
    for (const IntPair &p : ints) {
        // The outer parentheses are needed because a call binds tighter than .*, and unique_ptr
        // has no ->* operator, hence the dereference.
        EXPECT_EQ(0, ((*m_props).*p.get)()) << p.name;
        EXPECT_TRUE(((*m_props).*p.set)(p.value)) << p.name;
        EXPECT_EQ(p.value, ((*m_props).*p.get)()) << p.name;
        // The raw read ties the pair to its tag; the getter alone would also pass if both methods
        // shared a wrong property.
        EXPECT_EQ(p.value, RawLong(p.tag)) << p.name;
    }

    struct DwordPair {
        const char *name;
        DWORD (CMsgProps::*get)();
        BOOL (CMsgProps::*set)(DWORD);
        ULONG tag;
        DWORD value;
    } dwords[] = {
        {"Date", &CMsgProps::GetDate, &CMsgProps::SetDate, PR_MMS_DATE, 1700000000},
        {"Expiry", &CMsgProps::GetExpiry, &CMsgProps::SetExpiry, PR_MMS_EXPIRY, 604800},
        {"DeliveryTime", &CMsgProps::GetDeliveryTime, &CMsgProps::SetDeliveryTime, PR_MMS_DELIVERY_TIME, 3600},
        {"OptionValue1", &CMsgProps::GetOptionValue1, &CMsgProps::SetOptionValue1, PR_MMS_OPTION_VALUE1, 11},
        {"OptionValue2", &CMsgProps::GetOptionValue2, &CMsgProps::SetOptionValue2, PR_MMS_OPTION_VALUE2, 0xFFFFFFFE},
        {"MsgStatus", &CMsgProps::GetMsgStatus, &CMsgProps::SetMsgStatus, PR_MSG_STATUS, 0x00010004},
    };
    for (const DwordPair &p : dwords) {
        EXPECT_EQ(0u, ((*m_props).*p.get)()) << p.name;
        EXPECT_TRUE(((*m_props).*p.set)(p.value)) << p.name;
        EXPECT_EQ(p.value, ((*m_props).*p.get)()) << p.name;
        // RawLong returns a signed value, so 0xFFFFFFFE comes back as -2; the cast restores it for
        // the comparison.
        EXPECT_EQ(p.value, DWORD(RawLong(p.tag))) << p.name;
    }

    struct BoolPair {
        const char *name;
        BOOL (CMsgProps::*get)();
        BOOL (CMsgProps::*set)(BOOL);
        ULONG tag;
    } bools[] = {
        {"InitFlag", &CMsgProps::GetInitFlag, &CMsgProps::SetInitFlag, PR_MMS_INIT_FLAG},
        {"DeliveryReport", &CMsgProps::GetDeliveryReport, &CMsgProps::SetDeliveryReport, PR_MMS_DELIVERY_REPORT},
        {"ReadReport", &CMsgProps::GetReadReport, &CMsgProps::SetReadReport, PR_MMS_READ_REPORT},
        {"ExpiryAbsolute", &CMsgProps::GetExpiryAbsolute, &CMsgProps::SetExpiryAbsolute, PR_MMS_EXPIRY_ABSOLUTE},
        {"DeliveryTimeAbsolute", &CMsgProps::GetDeliveryTimeAbsolute, &CMsgProps::SetDeliveryTimeAbsolute,
         PR_MMS_DELIVERY_TIME_ABSOLUTE},
        {"OptionAbsolute", &CMsgProps::GetOptionAbsolute, &CMsgProps::SetOptionAbsolute, PR_MMS_OPTION_ABSOLUTE},
        {"ExtraFlag", &CMsgProps::GetExtraFlag, &CMsgProps::SetExtraFlag, PR_MMS_EXTRA_FLAG},
    };
    for (const BoolPair &p : bools) {
        EXPECT_FALSE(((*m_props).*p.get)()) << p.name;
        EXPECT_TRUE(((*m_props).*p.set)(TRUE)) << p.name;
        EXPECT_TRUE(((*m_props).*p.get)()) << p.name;
        EXPECT_EQ(1, RawLong(p.tag)) << p.name;
        // The setter's result reports success, not the new value, so storing FALSE must return
        // TRUE as well.
        EXPECT_TRUE(((*m_props).*p.set)(FALSE)) << p.name;
        EXPECT_FALSE(((*m_props).*p.get)()) << p.name;
    }

    // These setters take no argument: they can turn the property on but not off, so there is no
    // way back to test.
    struct OnePair {
        const char *name;
        BOOL (CMsgProps::*get)();
        BOOL (CMsgProps::*set)();
        ULONG tag;
    } ones[] = {
        {"Kindral", &CMsgProps::GetKindral, &CMsgProps::SetKindral, PR_MMS_KINDRAL},
        {"AppIdPresent", &CMsgProps::GetAppIdPresent, &CMsgProps::SetAppIdPresent, PR_MMS_APPID_PRESENT},
    };
    for (const OnePair &p : ones) {
        EXPECT_FALSE(((*m_props).*p.get)()) << p.name;
        EXPECT_TRUE(((*m_props).*p.set)()) << p.name;
        EXPECT_TRUE(((*m_props).*p.get)()) << p.name;
        EXPECT_EQ(1, RawLong(p.tag)) << p.name;
    }

    struct TextPair {
        const char *name;
        CString *(CMsgProps::*get)(CString *);
        BOOL (CMsgProps::*set)(LPCWSTR);
        ULONG tag;
        const char16_t *value;
    } texts[] = {
        {"Subject", &CMsgProps::GetSubject, &CMsgProps::SetSubject, PR_SUBJECT, u"Holiday \u00e9t\u00e9"},
        {"ContentLocation", &CMsgProps::GetContentLocation, &CMsgProps::SetContentLocation, PR_MMS_CONTENT_LOCATION,
         u"http://mmsc.example/x?id=1"},
        {"TransactionId", &CMsgProps::GetTransactionId, &CMsgProps::SetTransactionId, PR_MMS_TRANSACTION_ID, u"T42"},
        {"MessageId", &CMsgProps::GetMessageId, &CMsgProps::SetMessageId, PR_MMS_MESSAGE_ID, u"<m1@mmsc>"},
        {"MessageClass", &CMsgProps::GetMessageClass, &CMsgProps::SetMessageClass, PR_MESSAGE_CLASS, u"IPM.MMS"},
        {"OptionText", &CMsgProps::GetOptionText, &CMsgProps::SetOptionText, PR_MMS_OPTION_TEXT, u"opt"},
        {"SubjectPrefix", &CMsgProps::GetSubjectPrefix, &CMsgProps::SetSubjectPrefix, PR_SUBJECT_PREFIX, u"Fw: "},
        {"ApplicationId", &CMsgProps::GetApplicationId, &CMsgProps::SetApplicationId, PR_MMS_APPLICATION_ID,
         u"com.example.app"},
        {"SenderName", &CMsgProps::GetSenderName, &CMsgProps::SetSenderName, PR_SENDER_NAME, u"Ann Lee"},
    };
    for (const TextPair &p : texts) {
        // Filled beforehand to show that a getter clears the string when the property is absent,
        // instead of leaving the old text in it.
        CString out(u"stale");
        EXPECT_EQ(u"", S(*((*m_props).*p.get)(&out))) << p.name;
        EXPECT_TRUE(((*m_props).*p.set)(p.value)) << p.name;
        EXPECT_EQ(p.value, S(*((*m_props).*p.get)(&out))) << p.name;
        EXPECT_EQ(p.value, TextProp(m_message, p.tag)) << p.name;
        // A null text is refused and reported as FALSE; it is not a way to clear the property.
        EXPECT_FALSE(((*m_props).*p.set)(nullptr)) << p.name;
    }
}

TEST_F(MsgPropsTest, StateIsOneOfTheKnownKinds)
{
    // Stored values outside the known kinds read as 1: 2, 9 and -1 all give 1, while 3, 5 and 8
    // come back unchanged. The check before the loop shows that a message without the property
    // also reads as 1.
    struct Case {
        LONG stored;
        int state;
    } cases[] = {{1, 1}, {2, 1}, {3, 3}, {5, 5}, {8, 8}, {9, 1}, {-1, 1}};
    EXPECT_EQ(1, m_props->GetState());
    for (const Case &c : cases) {
        SetRawLong(PR_MMS_MSG_STATE, c.stored);
        EXPECT_EQ(c.state, m_props->GetState()) << c.stored;
    }
}

// States 3, 4 and 6 turn on 0x10000 in the status word; 1, 5 and 7 turn it off. The seeded 0x5
// must survive every step.
TEST_F(MsgPropsTest, SetStateKeepsThePendingBitOfTheStatus)
{
    SetRawLong(PR_MSG_STATUS, 0x5);
    struct Step {
        int state;
        // The steps run on one message, so each starts from the last result: 3 gives 0x10005, 4
        // leaves it so, and 1 takes it back to 0x5.
        DWORD status;
    } steps[] = {{3, 0x10005}, {4, 0x10005}, {1, 0x5}, {6, 0x10005}, {7, 0x5}, {5, 0x5}};
    for (const Step &s : steps) {
        EXPECT_TRUE(m_props->SetState(s.state));
        EXPECT_EQ(s.status, DWORD(RawLong(PR_MSG_STATUS))) << s.state;
        EXPECT_EQ(s.state, RawLong(PR_MMS_MSG_STATE));
        // PR_MESSAGE_FLAGS and PR_MSG_STATUS are two separate words; the pending bit must not leak
        // into the first.
        EXPECT_EQ(0u, m_props->GetFlags() & MSGSTATUS_PENDING) << "the message flags are not the status";
    }
}

// A request replaces a group only when it has bits in that group; a group it leaves at zero keeps
// its value. Bits of the low word are added, and the read bit 0x1 has its own two switches.
TEST_F(MsgPropsTest, SetFlagsReplacesOnlyTheGroupsARequestNames)
{
    // In the last case 0x12FF0001 with request 0x01000000 becomes 0x11FF0000: the 2 in the second
    // digit gives way to 1, the leading 1 and the FF stay, and clearRead drops the final 1. In the
    // fourth, 0x20000001 with 0x40000000 gives 0x40000001, not 0x60000001.
    struct Case {
        DWORD current;
        DWORD request;
        BOOL clearRead;
        BOOL setRead;
        DWORD result;
    } cases[] = {
        {0x00000021, 0x01010000, TRUE, FALSE, 0x01010020},
        {0x41230021, 0x00000000, FALSE, FALSE, 0x41230021},
        {0x01010000, 0x00020000, FALSE, FALSE, 0x01030000},  // group K's 0x0001 stays
        {0x20000001, 0x40000000, FALSE, FALSE, 0x40000001},
        {0x00000001, 0x00000028, FALSE, FALSE, 0x00000029},
        {0x00000028, 0x00000000, FALSE, TRUE, 0x00000029},
        {0x12FF0001, 0x01000000, TRUE, FALSE, 0x11FF0000},
    };
    for (const Case &c : cases) {
        SetRawLong(PR_MESSAGE_FLAGS, LONG(c.current));
        EXPECT_TRUE(m_props->SetFlags(c.request, c.clearRead, c.setRead));
        EXPECT_EQ(c.result, m_props->GetFlags()) << std::hex << c.current << " + " << c.request;
    }
}

TEST_F(MsgPropsTest, PrioritySetsTheFlagGroupOfKnownValuesOnly)
{
    // 128, 129 and 130 set the top digit of the flags to 2, 1 and 4. 131 is stored and read back
    // like the others, but leaves the flags as they were.
    struct Case {
        int priority;
        DWORD flags;
    } cases[] = {{128, 0x21010009}, {129, 0x11010009}, {130, 0x41010009}, {131, 0x41010009}};
    SetRawLong(PR_MESSAGE_FLAGS, 0x41010009);
    for (const Case &c : cases) {
        EXPECT_TRUE(m_props->SetPriority(c.priority));
        EXPECT_EQ(c.priority, m_props->GetPriority());
        EXPECT_EQ(c.flags, m_props->GetFlags()) << c.priority;
        // Puts the starting flags back, so each case is judged from the same word and not from the
        // previous priority.
        SetRawLong(PR_MESSAGE_FLAGS, 0x41010009);
    }
}

// One running sequence, so the order matters. From 0x00E10029, SetFromMe(FALSE) drops 0x20,
// SetSent(TRUE) drops 0x8, and ResetReports drops 0x00E00000 and empties the recipient status. The
// last two calls add 0x8 and 0x20 again, giving 0x00010029.
TEST_F(MsgPropsTest, FromMeSentAndResetReportsRemoveTheirBits)
{
    SetRawLong(PR_MESSAGE_FLAGS, 0x00E10029);
    SetRawText(PR_MMS_RECIPIENT_STATUS, u"11");
    EXPECT_TRUE(m_props->SetFromMe(FALSE));
    EXPECT_EQ(0x00E10009u, m_props->GetFlags());
    EXPECT_TRUE(m_props->SetSent(TRUE));
    EXPECT_EQ(0x00E10001u, m_props->GetFlags());
    EXPECT_TRUE(m_props->ResetReports());
    EXPECT_EQ(0x00010001u, m_props->GetFlags());
    EXPECT_EQ(u"", TextProp(m_message, PR_MMS_RECIPIENT_STATUS));
    EXPECT_TRUE(m_props->SetSent(FALSE));
    EXPECT_TRUE(m_props->SetFromMe(TRUE));
    EXPECT_EQ(0x00010029u, m_props->GetFlags());
}

TEST_F(MsgPropsTest, SetRecipientsWritesTheListsAndReplacesTheTable)
{
    ASSERT_TRUE(m_props->SetRecipients(u"5551111;5552222", u"ann@mail.example", u"5553333"));
    // Each stored list ends with a semicolon even though the input had none at its end. The name
    // lists repeat the address when a recipient came without a name.
    EXPECT_EQ(u"5551111;5552222;", TextProp(m_message, PR_MMS_TO));
    EXPECT_EQ(u"ann@mail.example;", TextProp(m_message, PR_MMS_CC));
    EXPECT_EQ(u"5553333;", TextProp(m_message, PR_MMS_BCC));
    EXPECT_EQ(u"5551111;5552222;", TextProp(m_message, PR_MMS_TO_NAMES));
    EXPECT_EQ(u"ann@mail.example;", TextProp(m_message, PR_MMS_CC_NAMES));
    EXPECT_EQ(u"5553333;", TextProp(m_message, PR_MMS_BCC_NAMES));
    // Rows come out in the order To, Cc, Bcc. The address type is SMTP for phone numbers too.
    std::vector<RecipientRow> expected = {
        {LONG(MAPI_TO), u"SMTP", u"5551111", u"5551111"},
        {LONG(MAPI_TO), u"SMTP", u"5552222", u"5552222"},
        {LONG(MAPI_CC), u"SMTP", u"ann@mail.example", u"ann@mail.example"},
        {LONG(MAPI_BCC), u"SMTP", u"5553333", u"5553333"},
    };
    EXPECT_EQ(expected, RecipientRows());

    // A draft saved again: the table holds only the second set.
    ASSERT_TRUE(m_props->SetRecipients(u"\"Bob\"<5559999>", nullptr, nullptr));
    // The quoted part goes to the name list and the part in angle brackets to the address list, so
    // the two lists differ here. The null Cc list also wipes the address stored by the first call.
    EXPECT_EQ(u"5559999;", TextProp(m_message, PR_MMS_TO));
    EXPECT_EQ(u"Bob;", TextProp(m_message, PR_MMS_TO_NAMES));
    EXPECT_EQ(u"", TextProp(m_message, PR_MMS_CC));
    std::vector<RecipientRow> second = RecipientRows();
    // Stops the test before second[0] is used on an empty vector.
    ASSERT_EQ(1u, second.size());
    EXPECT_EQ(u"5559999", second[0].address);
    EXPECT_EQ(LONG(MAPI_TO), second[0].type);

    CString to, cc, bcc;
    // An output the caller doesn't want may be null; the call still succeeds.
    EXPECT_TRUE(m_props->GetRecipients(&to, &cc, nullptr));
    EXPECT_EQ(u"5559999;", S(to));
    EXPECT_EQ(u"", S(cc));
}

// The status string holds one mark per recipient, in list order, with N for no report. Each report
// overwrites the mark at its recipient's position, and the summary is worked out from the whole
// string.
TEST_F(MsgPropsTest, RecipientStatusFollowsTheReports)
{
    ASSERT_TRUE(m_props->SetRecipients(u"5551111;5552222", nullptr, nullptr));
    EXPECT_EQ(u'N', m_props->GetRecipientStatus(u"5552222"));
    EXPECT_TRUE(m_props->SetRecipientStatus(u"5552222", 129, TRUE));
    // The report for the second recipient writes position 1; position 0 is filled with N to keep
    // the string aligned with the list.
    EXPECT_EQ(u"N1", TextProp(m_message, PR_MMS_RECIPIENT_STATUS));
    EXPECT_EQ(u'1', m_props->GetRecipientStatus(u"5552222"));
    EXPECT_EQ(u'N', m_props->GetRecipientStatus(u"5551111"));
    // An empty address and one not in the list both read as N, the same as a recipient without a
    // report.
    EXPECT_EQ(u'N', m_props->GetRecipientStatus(u""));
    EXPECT_EQ(u'N', m_props->GetRecipientStatus(u"5550000"));
    // One of two recipients has reported, which gives 128. Once both carry delivery marks the
    // summary is 32, and with read marks for both it is 64.
    EXPECT_EQ(128, m_props->GetReportSummary());
    EXPECT_TRUE(m_props->SetRecipientStatus(u"5551111", 129, TRUE));
    EXPECT_EQ(u"11", TextProp(m_message, PR_MMS_RECIPIENT_STATUS));
    EXPECT_EQ(32, m_props->GetReportSummary());

    // With FALSE the status counts as a read report, so 128 becomes the mark 7 and replaces the
    // delivery mark 1.
    EXPECT_TRUE(m_props->SetRecipientStatus(u"5551111", 128, FALSE));
    EXPECT_TRUE(m_props->SetRecipientStatus(u"5552222", 128, FALSE));
    EXPECT_EQ(u"77", TextProp(m_message, PR_MMS_RECIPIENT_STATUS));
    EXPECT_EQ(64, m_props->GetReportSummary());
    EXPECT_FALSE(m_props->SetRecipientStatus(nullptr, 128, TRUE));
}

// Positions run on from To into Cc, so the address sits at 0 and 2. One report marks both and
// leaves the other recipient at N: 2N2.
TEST_F(MsgPropsTest, ARecipientListedTwiceGetsBothPositions)
{
    ASSERT_TRUE(m_props->SetRecipients(u"5551111;5552222", u"5551111", nullptr));
    EXPECT_TRUE(m_props->SetRecipientStatus(u"5551111", 130, TRUE));
    EXPECT_EQ(u"2N2", TextProp(m_message, PR_MMS_RECIPIENT_STATUS));
}

TEST_F(MsgPropsTest, AShortStatusStringIsPaddedBeforeItIsWritten)
{
    ASSERT_TRUE(m_props->SetRecipients(u"5551111;5552222;5553333", nullptr, nullptr));
    // Two marks for three recipients: the third one's position, 2, is just past the end, so the
    // string has to grow before the mark can be written.
    SetRawText(PR_MMS_RECIPIENT_STATUS, u"1N");
    EXPECT_TRUE(m_props->SetRecipientStatus(u"5553333", 128, TRUE));
    EXPECT_EQ(u"1N0", TextProp(m_message, PR_MMS_RECIPIENT_STATUS));
    EXPECT_EQ(u'0', m_props->GetRecipientStatus(u"5553333"));
}

TEST(RecipientStatusChar, MapsEachReportKindAndStatus)
{
    // A delivery status from 128 to 134 becomes the digit of its distance from 128, so 131 gives
    // 3; the neighbours 127 and 135 give N. For read reports 128 gives 7, 129 gives 8, and 130
    // already gives N.
    struct Case {
        BYTE status;
        BOOL delivery;
        WCHAR mark;
    } cases[] = {{128, TRUE, u'0'}, {131, TRUE, u'3'}, {134, TRUE, u'6'}, {135, TRUE, u'N'}, {127, TRUE, u'N'},
                 {128, FALSE, u'7'}, {129, FALSE, u'8'}, {130, FALSE, u'N'}};
    // The status is cast to int because a BYTE would be printed as a character in the failure
    // message.
    for (const Case &c : cases)
        EXPECT_EQ(c.mark, MsgProp_RecipientStatusChar(c.status, c.delivery)) << int(c.status) << " " << c.delivery;
}

TEST_F(MsgPropsTest, ReportSummaryOfStoredStrings)
{
    // No marks give 0, delivery marks alone 32, read marks alone 64. 128 stands for a mixture,
    // either of both kinds, as in 70, or of marked and unmarked recipients, as in 1N. No
    // recipients are set here, so the string alone decides.
    struct Case {
        const char16_t *status;
        int summary;
    } cases[] = {{u"", 0}, {u"N", 0}, {u"NN", 0}, {u"6", 32}, {u"88", 64}, {u"70", 128}, {u"1N", 128}};
    for (const Case &c : cases) {
        SetRawText(PR_MMS_RECIPIENT_STATUS, c.status);
        EXPECT_EQ(c.summary, m_props->GetReportSummary());
    }
}

TEST_F(MsgPropsTest, SubjectIsFlattenedForDisplay)
{
    // Written raw, so the control characters reach the store and the flattening has to happen in
    // GetSubject. The tab becomes a run of spaces; the CR LF pair becomes one space.
    SetRawText(PR_SUBJECT, u"a\tb\r\nc");
    CString subject;
    EXPECT_EQ(u"a        b c", S(*m_props->GetSubject(&subject)));
}

TEST_F(MsgPropsTest, TimestampRoundTripsInALocalZone)
{
    TIME_ZONE_INFORMATION zone{};
    // Bias is what must be added to local time to get UTC, in minutes, so -120 is a zone two hours
    // ahead of UTC.
    zone.Bias = -120;
    ASSERT_TRUE(SetTimeZoneInformation(&zone));
    const DWORD seconds = 1700000000;
    ASSERT_TRUE(m_props->SetTimestamp(seconds));
    SPropValue *stored = nullptr;
    ASSERT_TRUE(Mapi_GetOneProp(m_message, PR_MMS_TIMESTAMP, &stored));
    // The high half must be widened before the shift; shifting a 32-bit value by 32 is undefined.
    ULONGLONG units = (ULONGLONG(stored->Value.ft.dwHighDateTime) << 32) | stored->Value.ft.dwLowDateTime;
    MAPIFreeBuffer(stored);
    // The stored time is in 100-nanosecond units and stays in UTC: 116444736000000000 plus
    // 1700000000 times 10000000 is 133444736000000000, with no trace of the two-hour zone.
    EXPECT_EQ(kUnixEpochUnits + seconds * 10000000ULL, units);
    EXPECT_EQ(seconds, m_props->GetTimestamp());
}

TEST_F(MsgPropsTest, CdmaRulesFollowTheMessagesNetwork)
{
    // With the multi-network flag at 1, the message's own network flag wins over the last scanned
    // network; a message with neither flag follows the last scanned one. With it at 0, the GSM
    // flag is not honoured.
    struct Case {
        DWORD multiNetwork;
        DWORD lastScanned;
        DWORD flags;
        BOOL cdma;
    } cases[] = {
        {1, 1, MSGFLAG_GSM, FALSE}, {1, 0, MSGFLAG_GSM, FALSE}, {1, 0, MSGFLAG_CDMA, TRUE},
        {1, 1, 0, TRUE},           {0, 0, MSGFLAG_GSM, TRUE},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_MULTI_NETWORK_FLAG, c.multiNetwork, FALSE));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_LAST_SCANNED_NETWORK_TYPE, c.lastScanned, FALSE));
        SetRawLong(PR_MESSAGE_FLAGS, LONG(c.flags));
        EXPECT_EQ(c.cdma, Net_UsesCdmaRules(m_props.get())) << c.multiNetwork << c.lastScanned << std::hex << c.flags;
    }

    // On a CDMA network with CDMA time stamps, a GSM message's time stays
    // the device's local time.
    TIME_ZONE_INFORMATION zone{};
    zone.Bias = -120;
    ASSERT_TRUE(SetTimeZoneInformation(&zone));
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_CDMA_TIME_STAMP, 1, FALSE));
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_MULTI_NETWORK_FLAG, 1, FALSE));
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_LAST_SCANNED_NETWORK_TYPE, 1, FALSE));
    // Stored once, while the message still carries MSGFLAG_GSM from the last case. Only the
    // network flag changes below, so any difference between the two reads comes from GetTimestamp.
    ASSERT_TRUE(m_props->SetTimestamp(1700000000));
    SetRawLong(PR_MESSAGE_FLAGS, LONG(MSGFLAG_GSM));
    EXPECT_EQ(1700000000u, m_props->GetTimestamp());
    SetRawLong(PR_MESSAGE_FLAGS, LONG(MSGFLAG_CDMA));
    EXPECT_EQ(Time_CdmaUtcSecondsToLocal(1700000000, m_props.get()), m_props->GetTimestamp());
}

TEST_F(MsgPropsTest, KeyEntryIdsAndParentComeFromTheStore)
{
    std::vector<BYTE> id = m_id;
    // The key is the CRC of the entry id bytes, so it can be worked out without opening the
    // message.
    EXPECT_EQ(Crc16_Ccitt(id.data(), int(id.size())), m_props->GetKey());
    SBinary copy = {};
    ASSERT_TRUE(m_props->GetEntryId(&copy));
    EXPECT_EQ(id, std::vector<BYTE>(copy.lpb, copy.lpb + copy.cb));
    // GetEntryId hands over an allocated copy that the caller frees. It is freed here before the
    // same variable receives the parent's id.
    SBinary_Free(&copy);
    ASSERT_TRUE(m_props->GetParentEntryId(&copy));
    EXPECT_EQ(StoreEntryId(PR_STORE_INBOX_ENTRYID), std::vector<BYTE>(copy.lpb, copy.lpb + copy.cb));
    SBinary_Free(&copy);

    SYSTEMTIME time = {};
    // A year the check below rejects, so the test passes only if GetModificationTime fills in the
    // structure.
    time.wYear = 1999;
    m_props->SetSize(1);
    m_props->GetModificationTime(&time);
    EXPECT_GE(time.wYear, 2000);
}

TEST_F(MsgPropsTest, CopyOneCarriesPriorityFlagsAndMissesAbsentValues)
{
    CStoreHelper helper(m_session.store);
    IMessage *other = nullptr;
    ASSERT_EQ(S_OK, helper.CreateMessage(PR_STORE_INBOX_ENTRYID, &other));
    std::vector<BYTE> otherId = EntryIdOf(other);
    // The target works from the entry id, so the open handle is no longer needed.
    other->Release();
    CMsgProps target(ULONG(otherId.size()), otherId.data());

    ASSERT_TRUE(m_props->SetPriority(130));
    ASSERT_TRUE(m_props->SetSubject(u"copied"));
    EXPECT_TRUE(target.CopyOne(PR_MMS_PRIORITY, m_props.get()));
    EXPECT_EQ(130, target.GetPriority());
    // Copying the priority also sets the matching flag group, as SetPriority does. The constant is
    // for the high word, hence the shift by 16.
    EXPECT_EQ(MSGFLAGS_PRIORITY_HIGH << 16, target.GetFlags());
    EXPECT_TRUE(target.CopyOne(MsgProp_CopyTag(MSGPROP_COPY_SUBJECT), m_props.get()));
    CString subject;
    EXPECT_EQ(u"copied", S(*target.GetSubject(&subject)));
    // The source never had a transaction id, so there is nothing to copy and the call reports
    // FALSE.
    EXPECT_FALSE(target.CopyOne(PR_MMS_TRANSACTION_ID, m_props.get()));
    // The count is one past the last valid index and maps to no tag.
    EXPECT_EQ(0u, MsgProp_CopyTag(MSGPROP_COPY_COUNT));
}

TEST_F(MsgPropsTest, AVanishedMessageReadsEmptyAndRefusesWrites)
{
    // Gives the message real values first, so the empty results after the deletion can't be
    // mistaken for properties that were never set.
    m_props->SetSubject(u"gone soon");
    m_props->SetSize(99);
    CStoreHelper helper(m_session.store);
    SBinary entry = {ULONG(m_id.size()), m_id.data()};
    ENTRYLIST list = {1, &entry};
    ASSERT_EQ(S_OK, helper.DeleteMessages(PR_STORE_INBOX_ENTRYID, &list));

    CMsgProps reopened(ULONG(m_id.size()), m_id.data());
    // Covers an object that was in use before the deletion and one built afterwards from the dead
    // id; both must behave alike.
    for (CMsgProps *props : {m_props.get(), &reopened}) {
        CString text(u"stale");
        EXPECT_EQ(0, props->GetSize());
        EXPECT_EQ(u"", S(*props->GetSubject(&text)));
        EXPECT_EQ(0u, props->GetFlags());
        EXPECT_EQ(1, props->GetState());
        EXPECT_EQ(0u, props->GetTimestamp());
        EXPECT_FALSE(props->SetSubject(u"x"));
        EXPECT_FALSE(props->SetFlags(0x01010000, FALSE, FALSE));
        EXPECT_FALSE(props->SetState(3));
        EXPECT_FALSE(props->SetRecipients(u"5551111", nullptr, nullptr));
        EXPECT_FALSE(props->SetRecipientStatus(u"5551111", 128, TRUE));
        SBinary parent = {};
        EXPECT_FALSE(props->GetParentEntryId(&parent));
        // IsValid stays true after the deletion, so it can't be used to find out whether the
        // message still exists.
        EXPECT_TRUE(props->IsValid());
    }
}

// A null array on either side or a count of 0 returns TRUE and leaves both the list and the
// running index untouched.
TEST(AddRecipients, NothingToAddIsSuccess)
{
    ADRLIST list = {};
    int index = 0;
    WCHAR address[] = u"5551111";
    WCHAR *addresses[] = {address};
    EXPECT_TRUE(Mapi_AddRecipients(MAPI_TO, nullptr, addresses, 1, u"SMTP", &list, &index));
    EXPECT_TRUE(Mapi_AddRecipients(MAPI_TO, addresses, nullptr, 1, u"SMTP", &list, &index));
    EXPECT_TRUE(Mapi_AddRecipients(MAPI_TO, addresses, addresses, 0, u"SMTP", &list, &index));
    EXPECT_EQ(0u, list.cEntries);
    EXPECT_EQ(0, index);
}

}  // namespace
