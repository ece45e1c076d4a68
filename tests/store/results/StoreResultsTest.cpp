// The protocol library's results filed into a stored message: a retrieved
// message, a notification and a delivery report, each checked over every
// property it writes.
#include <ostream>
#include <string>

#include "store/MessageResults.h"
#include "store/results/ResultsFixture.h"
#include "tools/common/Utf8.h"

namespace results {
namespace {

// Files records of the protocol library into stored messages and compares whole sets of
// properties, so that a value which should have stayed is checked as well. A group pairs a result
// struct with a Read that collects the same properties from the store, and a table whose loop
// makes a fresh message, applies settings, fills a record and calls one CMMSMessage method.
// FiledResultTest supplies the presets that tell replaced values from kept ones. The last two
// tests cover null records and the conversion of UTC seconds. The constant here is matched by
// address in Make.
constexpr const char16_t *kUndecodable = u"<undecodable>";
// With MSGFLAG_READ as 1 and MSGFLAG_FROMME as 0x20 this is 0x31. A delivery report with status
// 0x30 turns it into 0x80010010, so of the preset only 0x10 is left.
constexpr DWORD kPresetFlags = MSGFLAG_READ | MSGFLAG_FROMME | 0x10;
// Differs from the kinds 5, 2 and 3 that the filing methods write, so a 7 read back means the
// property was not touched.
constexpr LONG kPresetListKind = 7;

// Turns a table entry into a record field. A null text is passed on as null and stands for an
// absent field, which the tables treat as a different case from a text that cannot be decoded.
Encoded Make(const char16_t *text)
{
    return text == kUndecodable ? Encoded::Undecodable() : Encoded(text);
}

// What every table starts from: a message that was read, marked as sent by
// the user, and already had a subject, a sender, recipients and a Message-ID.
class FiledResultTest : public ResultsTest {
protected:
    void NewMessage() override
    {
        // The base call replaces m_msg, so the presets have to come after it; Props() then refers
        // to the new message.
        ResultsTest::NewMessage();
        if (HasFatalFailure())
            return;
        SetLong(PR_MESSAGE_FLAGS, LONG(kPresetFlags));
        SetLong(kPropListKind, kPresetListKind);
        ASSERT_TRUE(Props()->SetSubject(u"old subject"));
        ASSERT_TRUE(Props()->SetFrom(u"old@mail.example"));
        ASSERT_TRUE(Props()->SetRecipients(u"5559999999", u"", u""));
        ASSERT_TRUE(Props()->SetMessageId(u"old-id"));
    }
};

// ---- retrieved message ----

struct Received {
    // Rows and Read fill these members by position. A member added at the end but forgotten in
    // both would be zero or empty on either side and compare equal, so extend the struct, Read and
    // PrintTo together.
    std::u16string messageClass;
    LONG state;
    DWORD flags;
    LONG listKind;
    LONG size;
    std::u16string subject, from, messageId, to, cc, bcc;
    LONG mmsClass, priority, deliveryReport, readReport;
    DWORD date, timestamp, deliveryTime;
    bool operator==(const Received &) const = default;
};

// GoogleTest finds this overload through the namespace of the struct and uses it to print both
// sides of a failed comparison. The stream goes back to decimal after the flags, or the later
// numbers would come out in hex.
void PrintTo(const Received &r, std::ostream *os)
{
    *os << Narrow(r.messageClass) << " state=" << r.state << " flags=0x" << std::hex << r.flags << std::dec
        << " list=" << r.listKind << " size=" << r.size << " subject=" << Narrow(r.subject)
        << " from=" << Narrow(r.from) << " id=" << Narrow(r.messageId) << " to=" << Narrow(r.to)
        << " cc=" << Narrow(r.cc) << " bcc=" << Narrow(r.bcc) << " class=" << r.mmsClass
        << " priority=" << r.priority << " dr=" << r.deliveryReport << " rr=" << r.readReport
        << " date=" << r.date << " ts=" << r.timestamp << " dt=" << r.deliveryTime;
}

struct RetrieveCase {
    const char *name;
    // Chooses the source of the two stored times: with 1 both follow the Date, with 0 both take
    // the arrival time, and with 2 only the timestamp is set, to the arrival time.
    DWORD dispTimeType;
    bool cdmaTimeStamps;
    bool dateUseLocalTime;
    DWORD packageBytes;   // 0: no package file
    const char16_t *subject, *from, *to, *cc, *bcc;
    const char *messageId;
    BYTE priority;
    Received expected;
};

class RetrieveTest : public FiledResultTest {
protected:
    // Reads through the store's message and not through CMMSMessage, so the values compared are
    // those that reached the store.
    Received Read()
    {
        return {Text(PR_MESSAGE_CLASS), Long(PR_MMS_MSG_STATE), DWORD(Long(PR_MESSAGE_FLAGS)),
                Long(kPropListKind), Long(PR_MESSAGE_SIZE), Text(PR_SUBJECT), Text(PR_MMS_FROM),
                Text(PR_MMS_MESSAGE_ID), Text(PR_MMS_TO), Text(PR_MMS_CC), Text(PR_MMS_BCC),
                Long(PR_MMS_MESSAGE_CLASS), Long(PR_MMS_PRIORITY), Long(PR_MMS_DELIVERY_REPORT),
                Long(PR_MMS_READ_REPORT), DWORD(Long(PR_MMS_DATE)), Seconds(PR_MMS_TIMESTAMP),
                Seconds(PR_MESSAGE_DELIVERY_TIME)};
    }
};

TEST_F(RetrieveTest, FillsTheMessageFromTheRecord)
{
    // The fixture's zone has a bias of -120 minutes, so a shifted Date is 1773000000 + 7200 =
    // 1773007200.
    const DWORD shifted = kDate + kTwoHours;
    // Priority 130 puts the high-priority bit in the flags word; the read
    // and from-me bits go, the other low bit stays.
    const DWORD high = 0x40000010;
    const RetrieveCase cases[] = {
        {"every field, times follow the Date", 1, false, false, 0, u"\x7fHello", u"\x7f" u"5551234567",
         u"5550001111;5550002222", u"ann@mail.example", nullptr, "mid-1@mmsc", 130,
         {u"IPM.MMS", 1, high, 5, 1024, u"Hello", u"5551234567", u"mid-1@mmsc", u"5550001111;5550002222;",
          u"ann@mail.example;", u"", 128, 130, 1, 0, kDate, kDate, kDate}},
        {"package size, times of arrival", 0, false, false, 2345, u"Hi", u"5551234567", u"5550001111", nullptr,
         nullptr, "mid-2", 130,
         {u"IPM.MMS", 1, high, 5, 2345, u"Hi", u"5551234567", u"mid-2", u"5550001111;", u"", u"", 128, 130, 1, 0,
          kDate, kNowSeconds, kNowSeconds}},
        {"display time type 2 stamps only the arrival", 2, false, false, 0, u"Hi", u"5551234567", nullptr, nullptr,
         nullptr, "mid-3", 130,
         {u"IPM.MMS", 1, high, 5, 1024, u"Hi", u"5551234567", u"mid-3", u"", u"", u"", 128, 130, 1, 0, kDate,
          kNowSeconds, 0}},
        {"absent fields", 1, false, false, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
         {u"IPM.MMS", 1, 0x10, 5, 1024, u"old subject", u"", u"", u"", u"", u"", 128, 0, 1, 0, kDate, kDate,
          kDate}},
        {"undecodable texts are skipped", 1, false, false, 0, kUndecodable, kUndecodable, kUndecodable, nullptr,
         nullptr, "", 130,
         {u"IPM.MMS", 1, high, 5, 1024, u"old subject", u"old@mail.example", u"", u"", u"", u"", 128, 130, 1, 0,
          kDate, kDate, kDate}},
        {"CDMA time stamps move the Date by the zone", 1, true, false, 0, u"Hi", u"5551234567", nullptr, nullptr,
         nullptr, "mid-4", 130,
         {u"IPM.MMS", 1, high, 5, 1024, u"Hi", u"5551234567", u"mid-4", u"", u"", u"", 128, 130, 1, 0, shifted,
          shifted, shifted}},
        {"DateUseLocalTime keeps the Date as given", 1, true, true, 0, u"Hi", u"5551234567", nullptr, nullptr,
         nullptr, "mid-5", 130,
         {u"IPM.MMS", 1, high, 5, 1024, u"Hi", u"5551234567", u"mid-5", u"", u"", u"", 128, 130, 1, 0, kDate,
          kDate, kDate}},
    };
    for (const RetrieveCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new message for each row, since a property that one row wrote could hide a missing
        // write in the next.
        NewMessage();
        // The settings outlast a row, so all four are written each time, the switched-off ones
        // included.
        SetDword(kInboxDispTimeType, c.dispTimeType);
        SetDword(kEnableCdmaTimeStamp, c.cdmaTimeStamps);
        SetDword(kCdmaTime, c.cdmaTimeStamps);
        SetDword(kDateUseLocalTime, c.dateUseLocalTime);
        // Must follow NewMessage, because the path is asked from the current m_msg. With a file of
        // 2345 bytes the stored size is 2345; without one the rows expect 1024.
        if (c.packageBytes)
            WritePackage(c.packageBytes);
        // These objects must live until StoreReceived returns, because the record holds the
        // pointers their Get gave.
        Encoded subject = Make(c.subject), from = Make(c.from), to = Make(c.to), cc = Make(c.cc), bcc = Make(c.bcc);
        MM1_RETRIEVE_RESULT record = {};
        record.messageId = c.messageId;
        record.date = kDate;
        record.from = from.Get();
        record.to = to.Get();
        record.cc = cc.Get();
        record.bcc = bcc.Get();
        record.subject = subject.Get();
        record.messageClass = 128;
        record.priority = c.priority;
        // The two report fields get opposite values, so the expected 1 and 0 would reveal a mix-up
        // between them.
        record.deliveryReport = TRUE;
        record.readReport = FALSE;
        // Matches no expected size, so a row fails if the stored size is taken from here instead
        // of from the package.
        record.notifiedSize = 99999;
        EXPECT_TRUE(m_msg->StoreReceived(&record));
        EXPECT_EQ(c.expected, Read());
    }
}

// ---- notification ----

struct Notified {
    // Has no recipients or Message-ID, so what a notification does to those presets is not checked
    // here.
    std::u16string messageClass;
    LONG state;
    DWORD flags;
    LONG listKind;
    LONG size;
    std::u16string subject, from, contentLocation, transactionId;
    LONG mmsClass, expiry, expiryAbsolute, reportStatus;
    DWORD date, timestamp, deliveryTime;
    bool operator==(const Notified &) const = default;
};

void PrintTo(const Notified &n, std::ostream *os)
{
    *os << Narrow(n.messageClass) << " state=" << n.state << " flags=0x" << std::hex << n.flags << std::dec
        << " list=" << n.listKind << " size=" << n.size << " subject=" << Narrow(n.subject)
        << " from=" << Narrow(n.from) << " location=" << Narrow(n.contentLocation)
        << " tid=" << Narrow(n.transactionId) << " class=" << n.mmsClass << " expiry=" << n.expiry
        << " absolute=" << n.expiryAbsolute << " status=" << n.reportStatus << " date=" << n.date
        << " ts=" << n.timestamp << " dt=" << n.deliveryTime;
}

struct NotificationCase {
    const char *name;
    // When set, the list kind is left alone: the row expects the preset 7 where the others expect
    // 2.
    bool forwardWithoutDownload;
    const char16_t *subject, *from;
    const char *contentLocation, *transactionId;
    // Stored beside the expiry and not worked into it: 86400 is read back as 86400 whether this is
    // TRUE or FALSE.
    BOOL expiryAbsolute;
    Notified expected;
};

class NotificationTest : public FiledResultTest {
protected:
    Notified Read()
    {
        // Long gives -1 and Text gives <missing> for a property that is not there, so an unwritten
        // one shows up plainly in the failure output.
        return {Text(PR_MESSAGE_CLASS), Long(PR_MMS_MSG_STATE), DWORD(Long(PR_MESSAGE_FLAGS)),
                Long(kPropListKind), Long(PR_MESSAGE_SIZE), Text(PR_SUBJECT), Text(PR_MMS_FROM),
                Text(PR_MMS_CONTENT_LOCATION), Text(PR_MMS_TRANSACTION_ID), Long(PR_MMS_MESSAGE_CLASS),
                Long(PR_MMS_EXPIRY), Long(PR_MMS_EXPIRY_ABSOLUTE), Long(PR_MMS_REPORT_STATUS),
                DWORD(Long(PR_MMS_DATE)), Seconds(PR_MMS_TIMESTAMP), Seconds(PR_MESSAGE_DELIVERY_TIME)};
    }
};

TEST_F(NotificationTest, FillsTheEntryFromTheRecord)
{
    // Notification kind and state bits; the read and from-me bits go.
    const DWORD flags = 0x01010010;
    // Unlike a retrieved message, a notification without a sender keeps the old one, just as it
    // does when the sender cannot be decoded.
    const NotificationCase cases[] = {
        {"every field", false, u"\x7fSale", u"\x7f" u"5551234567", "http://mmsc.example/m1", "T1", FALSE,
         {u"IPM.MMS.NT", 3, flags, 2, 30000, u"Sale", u"5551234567", u"http://mmsc.example/m1", u"T1", 130, 86400,
          0, 0x81, kNowSeconds, kNowSeconds, kNowSeconds}},
        {"forward without download, absent fields", true, nullptr, nullptr, nullptr, nullptr, TRUE,
         {u"IPM.MMS.NT", 3, flags, kPresetListKind, 30000, u"old subject", u"old@mail.example", u"", u"", 130,
          86400, 1, 0x81, kNowSeconds, kNowSeconds, kNowSeconds}},
        {"undecodable texts are skipped", false, kUndecodable, kUndecodable, "loc", "tid", FALSE,
         {u"IPM.MMS.NT", 3, flags, 2, 30000, u"old subject", u"old@mail.example", u"loc", u"tid", 130, 86400, 0,
          0x81, kNowSeconds, kNowSeconds, kNowSeconds}},
    };
    for (const NotificationCase &c : cases) {
        SCOPED_TRACE(c.name);
        NewMessage();
        SetDword(kEnableForwardWithoutDownload, c.forwardWithoutDownload);
        Encoded subject = Make(c.subject), from = Make(c.from);
        // Cleared first, so a field not assigned below reaches CreateNotification as zero. No date
        // is assigned, and the rows expect all three times to be the driven clock's kNowSeconds.
        MM1_NOTIFICATION_INFO record = {};
        record.from = from.Get();
        record.subject = subject.Get();
        record.messageClass = 130;
        record.reportStatus = 0x81;
        // Becomes the stored size directly, as no package has been written for these messages.
        record.messageSize = 30000;
        record.expiry = 86400;
        record.expiryAbsolute = c.expiryAbsolute;
        record.contentLocation = c.contentLocation;
        record.transactionId = c.transactionId;
        EXPECT_TRUE(m_msg->CreateNotification(&record));
        EXPECT_EQ(c.expected, Read());
    }
}

// ---- delivery report ----

struct Reported {
    // The sender is not among the members, so a change to it by a delivery report would pass
    // unnoticed.
    std::u16string messageClass;
    LONG state;
    DWORD flags;
    LONG listKind;
    std::u16string to, messageId;
    LONG reportStatus;
    DWORD date, timestamp, deliveryTime;
    bool operator==(const Reported &) const = default;
};

void PrintTo(const Reported &r, std::ostream *os)
{
    *os << Narrow(r.messageClass) << " state=" << r.state << " flags=0x" << std::hex << r.flags << std::dec
        << " list=" << r.listKind << " to=" << Narrow(r.to) << " id=" << Narrow(r.messageId)
        << " status=" << r.reportStatus << " date=" << r.date << " ts=" << r.timestamp << " dt=" << r.deliveryTime;
}

struct DeliveryCase {
    const char *name;
    bool cdmaTimeStamps;
    const char16_t *to;
    const char *messageId;
    // Stored as it is and also turned into a flag: 0x30 gives 0x80010010, while 0x81 gives
    // 0x02010010.
    BYTE status;
    Reported expected;
};

class DeliveryReportTest : public FiledResultTest {
protected:
    Reported Read()
    {
        return {Text(PR_MESSAGE_CLASS), Long(PR_MMS_MSG_STATE), DWORD(Long(PR_MESSAGE_FLAGS)),
                Long(kPropListKind), Text(PR_MMS_TO), Text(PR_MMS_MESSAGE_ID), Long(PR_MMS_REPORT_STATUS),
                DWORD(Long(PR_MMS_DATE)), Seconds(PR_MMS_TIMESTAMP), Seconds(PR_MESSAGE_DELIVERY_TIME)};
    }
};

TEST_F(DeliveryReportTest, FillsTheEntryFromTheRecord)
{
    // With CDMA time stamps on, the arrival times move as well as the Date: 1773152730 + 7200 =
    // 1773159930.
    const DWORD shiftedNow = kNowSeconds + kTwoHours;
    // An undecodable recipient keeps the old one here, whereas a retrieved message loses it. The
    // stored list ends each address with a semicolon, so 5550001111 is read back as 5550001111;.
    const DeliveryCase cases[] = {
        {"delivered", false, u"5550001111", "mid-1", 0x30,
         {u"IPM.MMS.DR", 4, 0x80010010, 3, u"5550001111;", u"mid-1", 0x30, kDate, kNowSeconds, kNowSeconds}},
        {"any other status, absent fields", false, nullptr, nullptr, 0x81,
         {u"IPM.MMS.DR", 4, 0x02010010, 3, u"5559999999;", u"old-id", 0x81, kDate, kNowSeconds, kNowSeconds}},
        {"undecodable recipient is skipped", false, kUndecodable, "mid-2", 0x81,
         {u"IPM.MMS.DR", 4, 0x02010010, 3, u"5559999999;", u"mid-2", 0x81, kDate, kNowSeconds, kNowSeconds}},
        {"CDMA time stamps", true, u"5550001111", "mid-3", 0x30,
         {u"IPM.MMS.DR", 4, 0x80010010, 3, u"5550001111;", u"mid-3", 0x30, kDate + kTwoHours, shiftedNow,
          shiftedNow}},
    };
    for (const DeliveryCase &c : cases) {
        SCOPED_TRACE(c.name);
        NewMessage();
        SetDword(kEnableCdmaTimeStamp, c.cdmaTimeStamps);
        SetDword(kCdmaTime, c.cdmaTimeStamps);
        Encoded to = Make(c.to);
        // Filled by position, so the order has to match the members of MM1_DELIVERY_REPORT_INFO.
        MM1_DELIVERY_REPORT_INFO record = {c.messageId, to.Get(), kDate, c.status};
        EXPECT_TRUE(m_msg->CreateDeliveryReport(&record));
        EXPECT_EQ(c.expected, Read());
    }
}

// ---- every slot ----

TEST_F(FiledResultTest, NullRecordsWriteNothing)
{
    EXPECT_FALSE(m_msg->StoreReceived(nullptr));
    EXPECT_FALSE(m_msg->CreateNotification(nullptr));
    EXPECT_FALSE(m_msg->CreateDeliveryReport(nullptr));
    EXPECT_FALSE(m_msg->CreateReadReport(nullptr));
    // NewMessage does not set the state itself; 1 is what the message holds before anything is
    // filed, while the notification and report rows expect 3, 4 or 5.
    EXPECT_EQ(1, Long(PR_MMS_MSG_STATE));
    EXPECT_EQ(LONG(kPresetFlags), Long(PR_MESSAGE_FLAGS));
    EXPECT_EQ(u"old subject", Text(PR_SUBJECT));
}

TEST_F(ResultsTest, UtcSecondsToLocal)
{
    // The last two rows differ only in gsmNow, which alone decides whether 7200 seconds are added.
    struct Case {
        const char *name;
        bool cdmaTimeStamps, cdmaTime, gsmNow;
        DWORD expected;
    } cases[] = {
        // Message seconds count from the local epoch, so the device zone
        // leaves them as they are.
        {"device zone", false, false, false, kDate},
        {"CDMA zone from the device clock", true, true, false, kDate + kTwoHours},
        {"CDMA time stamps while on the GSM network", true, true, true, kDate},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetDword(kEnableCdmaTimeStamp, c.cdmaTimeStamps);
        SetDword(kCdmaTime, c.cdmaTime);
        SetDword(kMultiNetworkFlag, c.gsmNow);
        // Kept at 0 in every row, so the result depends on the multi-network flag and not on a
        // type left from an earlier scan.
        SetDword(kLastScannedNetworkType, 0);
        EXPECT_EQ(c.expected, Msg_UtcSecondsToLocal(kDate));
    }
}

}  // namespace
}  // namespace results
