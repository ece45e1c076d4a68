// tessaly inbox over entries this process filed in the device's store: the
// listing a user reads, and reading, downloading and deleting one entry,
// with the transport window stood in for by a window of this process.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/files/RegUtils.h"
#include "platform/comref.h"
#include "platform/testing.h"
#include "platform/windows.h"
#include "support/MessagePump.h"
#include "support/ToolCommandTest.h"
#include "tools/StoreFixture.h"
#include "transport/service/RecordingWindow.h"

namespace {

using store_fixture::StoreLogon;
using store_fixture::Text;

// Runs tessaly inbox against a device store that the test fills itself, then checks the exit code,
// the text in out and err, and the properties left on the entries. A test files entries through
// File, which fixes the key each one gets, passes that key to Run, and reads the entry back with
// InboxPropOf through the reference File returned. KeepOwnBoxes has to run before anything is
// filed in the new box or the report box, since it makes those folders. While a RecordingWindow is
// alive the command finds a transport; without one it reports the request as pending.
constexpr WCHAR kInboxUiKey[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI";
constexpr WCHAR kInboxUnreadKey[] = u"\\System\\State\\Messages\\MMS\\Unread";
constexpr LONG kInboxNoState = -1;
// Where the cursor goes while the test makes folders, so that they keep out
// of the keys its entries get.
constexpr ULONG kInboxFolderKeys = 60000;

SPropValue InboxBool(ULONG tag, bool value)
{
    SPropValue prop{};
    prop.ulPropTag = tag;
    prop.Value.b = value ? 1 : 0;
    return prop;
}

// One stored entry as the test files it.
struct InboxEntry {
    const char16_t *messageClass;
    LONG state;  // kInboxNoState: none stored
    LONG flags;
    const char16_t *from;
    const char16_t *subject;
};

// Builds the properties every filed entry carries. An empty sender or subject is still stored, as
// empty text, so the listing has to turn it into "-" itself.
std::vector<SPropValue> InboxEntryProps(const InboxEntry &entry)
{
    std::vector<SPropValue> props = {Text(PR_MESSAGE_CLASS, entry.messageClass),
                                     store_fixture::Long(PR_MESSAGE_FLAGS, entry.flags), Text(PR_MMS_FROM, entry.from),
                                     Text(PR_SUBJECT, entry.subject)};
    // Leaving the property out, rather than storing -1, is what gives the IPM.VIDRA case an entry
    // with no state at all; the listing is then expected to call it a message.
    if (entry.state != kInboxNoState)
        props.push_back(store_fixture::Long(PR_MMS_MSG_STATE, entry.state));
    return props;
}

// A property of the entry as the store holds it now; -1 when it has none.
LONG InboxPropOf(IMessage *message, ULONG tag)
{
    SizedSPropTagArray<1> tags = {1, {tag}};
    ULONG count = 0;
    SPropValue *values = nullptr;
    LONG value = -1;
    // GetProps can succeed without the property: MAPI then puts an error-typed tag in the slot, so
    // the tag is compared before the value is read. The type picks the union member, because a
    // boolean fills only the 16-bit b and reading l would take in bytes it does not set. A failed
    // call also gives -1, so no test may store -1 and expect to tell it apart.
    if (SUCCEEDED(message->GetProps(tags.get(), 0, &count, &values)) && values && values[0].ulPropTag == tag)
        value = PROP_TYPE(tag) == PT_BOOLEAN ? values[0].Value.b : values[0].Value.l;
    MAPIFreeBuffer(values);
    return value;
}

class InboxCommand : public ToolCommandTest {
protected:
    InboxCommand() : ToolCommandTest("tessaly inbox") {}

    // Files the entry in the folder under the next key.
    ComRef<IMessage> File(ULONG folderTag, const InboxEntry &entry, std::vector<SPropValue> extra = {})
    {
        std::vector<SPropValue> props = InboxEntryProps(entry);
        props.insert(props.end(), extra.begin(), extra.end());
        // The cursor holds the last key used, so the entry gets the one after it: the first call
        // sets 100, raises lastKey to 101, and the entry is filed under 101. Setting it on each
        // call keeps keys predictable whatever else took a key in between.
        Test_SetStoreKeyCursor(ULONG(lastKey++));
        return logon.File(folderTag, props);
    }

    // The device keeps its own new box and report box, each a folder of
    // the subtree recorded under its tag.
    void KeepOwnBoxes()
    {
        ASSERT_TRUE(Reg_WriteDword(kInboxUiKey, u"CreateMessageFolder", 3, TRUE, HKEY_LOCAL_MACHINE));
        ComRef<IMAPIFolder> subtree = logon.Folder(PR_IPM_SUBTREE_ENTRYID);
        ASSERT_TRUE(subtree);
        // Set before the folders are made, since they take keys too. The next File call moves the
        // cursor back to lastKey, so entries still count from 101.
        Test_SetStoreKeyCursor(kInboxFolderKeys);
        for (ULONG tag : {ULONG(PR_MMS_NEWBOX_ENTRYID), ULONG(PR_MMS_REPORTBOX_ENTRYID)}) {
            ComRef<IMAPIFolder> box;
            ASSERT_EQ(subtree->CreateFolder(FOLDER_GENERIC, tag == PR_MMS_NEWBOX_ENTRYID ? u"New" : u"Reports", nullptr,
                                            nullptr, 0, box.Out()),
                      S_OK);
            SizedSPropTagArray<1> idTag = {1, {PR_ENTRYID}};
            ULONG count = 0;
            SPropValue *id = nullptr;
            ASSERT_EQ(box->GetProps(idTag.get(), 0, &count, &id), S_OK);
            // The id is copied into a vector of its own because the buffer it lies in is freed on
            // the next line.
            ASSERT_TRUE(logon.Record(tag, std::vector<BYTE>(id->Value.bin.lpb, id->Value.bin.lpb + id->Value.bin.cb)));
            MAPIFreeBuffer(id);
        }
    }

    // The key of the entry filed last. A later File changes it, so a test that needs an earlier
    // key has to save it first.
    std::string Key() const { return std::to_string(lastKey); }

    StoreLogon logon;
    int lastKey = 100;
};

const InboxEntry kInboxMessage = {u"IPM.MMS", 1, 0, u"+15550001", u"Hello"};
const InboxEntry kInboxNotification = {u"IPM.MMS.NT", 3, 0x00020000, u"+15550002", u"Later"};

// The kind follows class and state together: IPM.MMS with state 1 or 2 is a message, with 6 a
// forward, with 7 outgoing. The lowest flag bit alone decides read or unread, so 0x00400001 is
// read and 0x1000 is not. The sender loses its trailing semicolon, and the class is compared with
// its case, which keeps "ipm.mms" out.
TEST_F(InboxCommand, ListsEachMmsEntryOfTheInboxInTableOrderThenTheUnreadCount)
{
    const struct {
        InboxEntry entry;
        const char *line;  // null: not listed
    } cases[] = {
        {{u"IPM.MMS", 1, 0, u"+15550001;", u"Hello"}, "message\tunread\t+15550001\tHello"},
        {{u"IPM.MMS.NT", 3, 1, u"+15550002", u""}, "notification\tread\t+15550002\t-"},
        {{u"IPM.MMS.DR", 4, 0, u"", u"Delivered"}, "delivery-report\tunread\t-\tDelivered"},
        {{u"IPM.MMS.RR", 5, 0x00400001, u"+15550003", u"Read"}, "read-report\tread\t+15550003\tRead"},
        {{u"IPM.MMS", 6, 0, u"+15550004", u"Pass on"}, "forward\tunread\t+15550004\tPass on"},
        {{u"IPM.MMS", 7, 0, u"+15550005", u"Built"}, "outgoing\tunread\t+15550005\tBuilt"},
        {{u"IPM.VoiceMail", 8, 0x1000, u"+15550006", u"Voice"}, "voice-mail\tunread\t+15550006\tVoice"},
        {{u"IPM.VIDRA", kInboxNoState, 0, u"+15550007", u"Clip"}, "message\tunread\t+15550007\tClip"},
        // A tab of the subject and a line break of the sender stay inside their field.
        {{u"IPM.MMS", 2, 0, u"+1555\n0008", u"a\tb"}, "message\tunread\t+1555 0008\ta        b"},
        {{u"IPM.SMStext", 1, 0, u"+15550009", u"Text"}, nullptr},
        {{u"IPM.Note", 1, 0, u"+15550010", u"Mail"}, nullptr},
        {{u"ipm.mms", 1, 0, u"+15550011", u"Case"}, nullptr},
    };
    std::vector<ComRef<IMessage>> filed;
    std::string expected;
    for (const auto &c : cases) {
        filed.push_back(File(PR_STORE_INBOX_ENTRYID, c.entry));
        // An entry that is not listed still uses up a key, so the expected text takes Key() per
        // entry and not a running count of lines.
        if (c.line)
            expected += Key() + "\t" + c.line + "\n";
    }
    // Entries of other folders are not the Inbox's.
    filed.push_back(File(PR_IPM_SENTMAIL_ENTRYID, kInboxMessage));
    // Seven of the nine listed entries are unread, so a count of 4 can only come from this
    // registry value and not from counting the entries.
    ASSERT_TRUE(Reg_WriteDword(kInboxUnreadKey, u"Count", 4, TRUE, HKEY_CURRENT_USER));

    ASSERT_EQ(Run(""), 0) << err;
    EXPECT_EQ(out, expected + "unread 4\n");
}

TEST_F(InboxCommand, AnEmptyInboxShowsOnlyTheUnreadCount)
{
    ASSERT_EQ(Run(""), 0) << err;
    EXPECT_EQ(out, "unread 0\n");
}

// The new box entry is filed first and gets key 101, the Inbox entry 102, yet 102 is expected on
// top: the order goes by folder and not by key.
TEST_F(InboxCommand, TheDevicesOwnBoxesFollowTheInboxEachOnce)
{
    KeepOwnBoxes();
    // The report box recorded on the Inbox itself is the Inbox, listed once.
    ASSERT_TRUE(logon.Record(PR_MMS_REPORTBOX_ENTRYID, logon.FolderId(PR_STORE_INBOX_ENTRYID)));
    ComRef<IMessage> inNewBox = File(PR_MMS_NEWBOX_ENTRYID, kInboxNotification);
    const std::string newBoxKey = Key();
    ComRef<IMessage> inInbox = File(PR_STORE_INBOX_ENTRYID, kInboxMessage);
    const std::string inboxKey = Key();

    ASSERT_EQ(Run(""), 0) << err;
    EXPECT_EQ(out, inboxKey + "\tmessage\tunread\t+15550001\tHello\n" + newBoxKey +
                       "\tnotification\tunread\t+15550002\tLater\nunread 0\n");

    // Without the setting the Inbox is the new box again.
    ASSERT_TRUE(Reg_WriteDword(kInboxUiKey, u"CreateMessageFolder", 0, TRUE, HKEY_LOCAL_MACHINE));
    ASSERT_EQ(Run(""), 0) << err;
    EXPECT_EQ(out, inboxKey + "\tmessage\tunread\t+15550001\tHello\nunread 0\n");
}

TEST_F(InboxCommand, ReadOfAMessageAskingAReadReportHandsItToTheTransport)
{
    KeepOwnBoxes();
    RecordingWindow transport;
    // Lets the message through the window's message filter, which can otherwise hold back posts
    // from a process of lower integrity; the wait below would then run out.
    ASSERT_TRUE(ChangeWindowMessageFilterEx(transport.Handle(), WM_MMS_SEND_READ_REPORT, MSGFLT_ALLOW, nullptr));
    // The transport looks for an entry of the new box in the Inbox.
    for (ULONG folder : {ULONG(PR_STORE_INBOX_ENTRYID), ULONG(PR_MMS_NEWBOX_ENTRYID)}) {
        SCOPED_TRACE(folder);
        ComRef<IMessage> message = File(folder, kInboxMessage, {InboxBool(PR_MMS_READ_REPORT, true)});
        ASSERT_EQ(Run("read " + Key()), 0) << err;
        EXPECT_EQ(out, "read " + Key() + "\nread report requested\n");

        std::vector<RecordedMessage> arrived;
        // Gathers what Take hands over on each poll and stops at the first arrival. The second
        // round starts with an empty list, so a message left from the first would break the count
        // of one.
        EXPECT_TRUE(PumpMessagesUntil(
            [&] {
                for (const RecordedMessage &m : transport.Take())
                    arrived.push_back(m);
                return !arrived.empty();
            },
            std::chrono::seconds(20)));
        ASSERT_EQ(arrived.size(), 1u);
        EXPECT_EQ(arrived[0].msg, UINT(WM_MMS_SEND_READ_REPORT));
        EXPECT_EQ(arrived[0].wParam, WPARAM(lastKey));
        EXPECT_EQ(arrived[0].lParam, LPARAM(PR_STORE_INBOX_ENTRYID));
        // Once the request is handed over it is cleared on the entry and a status is stored in its
        // place, so a second read has nothing left to ask for.
        // ReadWithoutATransportKeepsTheReadReportRequest shows the other side, where both stay as
        // they were.
        EXPECT_EQ(InboxPropOf(message.Get(), PR_MMS_READ_REPORT), 0);
        EXPECT_EQ(InboxPropOf(message.Get(), PR_MMS_REPORT_STATUS), 128);
        EXPECT_EQ(InboxPropOf(message.Get(), PR_MESSAGE_FLAGS), 0x00010001);
    }
}

// Reading adds bits and keeps those already set. A message gains 0x00010001, so 0x10000000 becomes
// 0x10010001; voice mail gains 0x1000 as well; a notification gains 0x01000001, a delivery report
// 0x02000001 and a read report 0x04000001. The entry in state 7 gains none. Several cases carry a
// read report request that must stay unanswered, as with the message that has no sender to report
// to.
TEST_F(InboxCommand, ReadMarksEachKindAsTheReadFormDoesAndAsksNoReportUnwanted)
{
    RecordingWindow transport;
    // Both messages are let in, so that a read report sent by mistake would be recorded too and
    // fail the last check.
    for (UINT msg : {UINT(WM_MMS_SEND_READ_REPORT), UINT(WM_MMS_MESSAGE_READ)})
        ASSERT_TRUE(ChangeWindowMessageFilterEx(transport.Handle(), msg, MSGFLT_ALLOW, nullptr));
    const struct {
        InboxEntry entry;
        bool readReport;
        LONG flags;
    } cases[] = {
        {{u"IPM.MMS", 1, 0x10000000, u"+15550001", u"No report"}, false, 0x10010001},
        {{u"IPM.MMS", 1, 0, u"", u"No sender"}, true, 0x00010001},
        {{u"IPM.VoiceMail", 8, 0, u"+15550001", u"Voice"}, false, 0x00011001},
        {{u"IPM.MMS.NT", 3, 0x10020000, u"+15550001", u"Notice"}, false, 0x11020001},
        {{u"IPM.MMS.DR", 4, 0x00210000, u"+15550001", u"Delivered"}, true, 0x02210001},
        {{u"IPM.MMS.RR", 5, 0, u"+15550001", u"Read"}, true, 0x04000001},
        // The read form shows nothing for it and leaves it as it is.
        {{u"IPM.MMS", 7, 0x00020000, u"+15550001", u"Outgoing"}, true, 0x00020000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "flags after 0x" << std::hex << c.flags);
        ComRef<IMessage> message = File(PR_STORE_INBOX_ENTRYID, c.entry, {InboxBool(PR_MMS_READ_REPORT, c.readReport)});
        ASSERT_EQ(Run("read " + Key()), 0) << err;
        EXPECT_EQ(out, "read " + Key() + "\n");
        EXPECT_EQ(InboxPropOf(message.Get(), PR_MESSAGE_FLAGS), c.flags);
        EXPECT_EQ(InboxPropOf(message.Get(), PR_MMS_READ_REPORT), c.readReport ? 1 : 0);
    }
    // Only the notification told the transport, which counts what is
    // unread. Its post was on its way before the last read; a short look
    // after the one expected is enough to see another.
    std::vector<UINT> arrived;
    const auto take = [&] {
        for (const RecordedMessage &m : transport.Take())
            arrived.push_back(m.msg);
        return !arrived.empty();
    };
    EXPECT_TRUE(PumpMessagesUntil(take, std::chrono::seconds(20)));
    // The result is ignored because running into the time limit is the good outcome. take() stands
    // first in the condition so that it goes on collecting on every poll.
    PumpMessagesUntil([&] { return take() && arrived.size() > 1; }, std::chrono::milliseconds(300));
    EXPECT_EQ(arrived, std::vector<UINT>{WM_MMS_MESSAGE_READ});
}

// A missing transport is no error: the exit code is 0 and the entry is marked read. The request
// stays at 1 and no status is stored, so the report is not lost.
TEST_F(InboxCommand, ReadWithoutATransportKeepsTheReadReportRequest)
{
    ComRef<IMessage> message = File(PR_STORE_INBOX_ENTRYID, kInboxMessage, {InboxBool(PR_MMS_READ_REPORT, true)});
    ASSERT_EQ(Run("read " + Key()), 0) << err;
    EXPECT_EQ(out, "read " + Key() + "\nread report pending: transport not running\n");
    EXPECT_EQ(InboxPropOf(message.Get(), PR_MESSAGE_FLAGS), 0x00010001);
    EXPECT_EQ(InboxPropOf(message.Get(), PR_MMS_READ_REPORT), 1);
    EXPECT_EQ(InboxPropOf(message.Get(), PR_MMS_REPORT_STATUS), -1);
}

// The download is asked for by setting PR_MMS_INIT_FLAG on the entry, with or without a transport.
// The first case has to run before the RecordingWindow is made, as its output depends on none
// being there.
TEST_F(InboxCommand, RetrieveAsksTheDownloadOfANotificationOnly)
{
    ComRef<IMessage> early = File(PR_STORE_INBOX_ENTRYID, kInboxNotification);
    ASSERT_EQ(Run("retrieve " + Key()), 0) << err;
    EXPECT_EQ(out, "retrieve requested " + Key() + "\nretrieve pending: transport not running\n");
    EXPECT_EQ(InboxPropOf(early.Get(), PR_MMS_INIT_FLAG), 1);

    RecordingWindow transport;
    ComRef<IMessage> notification = File(PR_STORE_INBOX_ENTRYID, kInboxNotification);
    ASSERT_EQ(Run("retrieve " + Key()), 0) << err;
    EXPECT_EQ(out, "retrieve requested " + Key() + "\n");
    EXPECT_EQ(InboxPropOf(notification.Get(), PR_MMS_INIT_FLAG), 1);

    ComRef<IMessage> message = File(PR_STORE_INBOX_ENTRYID, kInboxMessage);
    EXPECT_EQ(Run("retrieve " + Key()), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "inbox: " + Key() + " is not a notification\n");
    EXPECT_EQ(InboxPropOf(message.Get(), PR_MMS_INIT_FLAG), -1);
}

// Also shows that a key is looked up beyond the Inbox, since the entry lies in the report box. The
// reference taken before the delete still reaches the entry afterwards and gives its new parent
// folder.
TEST_F(InboxCommand, DeleteMovesTheEntryToDeletedItems)
{
    KeepOwnBoxes();
    ComRef<IMessage> report = File(PR_MMS_REPORTBOX_ENTRYID, {u"IPM.MMS.DR", 4, 0, u"+15550001", u"Delivered"});
    ASSERT_EQ(Run("delete " + Key()), 0) << err;
    EXPECT_EQ(out, "deleted " + Key() + "\n");
    SizedSPropTagArray<1> parentTag = {1, {PR_PARENT_ENTRYID}};
    ULONG count = 0;
    SPropValue *parent = nullptr;
    ASSERT_EQ(report->GetProps(parentTag.get(), 0, &count, &parent), S_OK);
    EXPECT_EQ(std::vector<BYTE>(parent->Value.bin.lpb, parent->Value.bin.lpb + parent->Value.bin.cb),
              logon.FolderId(PR_IPM_WASTEBASKET_ENTRYID));
    MAPIFreeBuffer(parent);
    ASSERT_EQ(Run(""), 0) << err;
    EXPECT_EQ(out, "unread 0\n");
}

TEST_F(InboxCommand, KeysOfNoListedEntryAndWrongArgumentsAreRefused)
{
    // Carries state 3, the state of a notification, so that only its class can be the ground for
    // refusing it.
    ComRef<IMessage> text = File(PR_STORE_INBOX_ENTRYID, {u"IPM.SMStext", 3, 0, u"+15550001", u"Text"});
    const std::string textKey = Key();
    // A real notification that retrieve would accept if the folder were not checked. It moves
    // Key() on, which is why textKey was saved above.
    ComRef<IMessage> sent = File(PR_IPM_SENTMAIL_ENTRYID, kInboxNotification);
    for (const std::string action : {"read", "retrieve", "delete"}) {
        for (const std::string &key : {textKey, Key(), std::string("999"), std::string("0"), std::string("65536"),
                                       std::string("x")}) {
            SCOPED_TRACE(action + " " + key);
            EXPECT_EQ(Run(action + " " + key), 1);
            EXPECT_EQ(out, "");
            EXPECT_EQ(err, "inbox: no entry with key " + key + "\n");
        }
    }
    EXPECT_EQ(InboxPropOf(text.Get(), PR_MESSAGE_FLAGS), 0);
    EXPECT_EQ(InboxPropOf(sent.Get(), PR_MMS_INIT_FLAG), -1);
    // Wrong arguments end with 2 and the usage text, while a well-formed command whose key matches
    // nothing ends with 1.
    for (const char *args : {"list", "read", "read 101 102", "open 101", "delete"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(Run(args), 2);
        EXPECT_EQ(out, "");
        EXPECT_NE(err.find("usage: tessaly inbox"), std::string::npos);
    }
}

}  // namespace
