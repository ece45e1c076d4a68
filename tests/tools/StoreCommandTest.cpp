// tessaly store on a fresh device and after messages were filed in it by
// another process, as a user types it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/comref.h"
#include "platform/testing.h"
#include "platform/windows.h"
#include "support/LaunchJournal.h"
#include "support/TestDevice.h"
#include "tools/StoreFixture.h"

namespace {

using store_fixture::Long;
using store_fixture::StoreLogon;
using store_fixture::Text;

// Fills four values of one recipient row.
SPropValue *Recipient(ULONG type, const char16_t *address, const char16_t *name, SPropValue *props)
{
    // The caller's array must hold four values and live until ModifyRecipients returns, because
    // the list entry points to it instead of holding the values.
    props[0] = Long(PR_RECIPIENT_TYPE, LONG(type));
    props[1] = Text(PR_ADDRTYPE, u"SMTP");
    props[2] = Text(PR_EMAIL_ADDRESS, address);
    props[3] = Text(PR_DISPLAY_NAME, name);
    return props;
}


// Lines of the header and body files that end `store show`.
constexpr size_t kHeaderLines = 15;

// Two ways to run the tool share one name: the overload with out and err returns the exit code for
// tests that expect a failure, the other expects success and returns the output.
class StoreCommand : public DeviceTest {
protected:
    int Tessaly(const std::string &args, std::string *out, std::string *err = nullptr)
    {
        std::string ignored;
        // A caller that passes no err still gives RunTool a valid string to fill.
        return RunTool(device.Root(), "tessaly " + args, out, err ? err : &ignored);
    }
    std::string Tessaly(const std::string &args)
    {
        std::string out, err;
        // A nonzero exit is recorded as a failure but does not stop the test; the caller still
        // gets what was printed.
        EXPECT_EQ(Tessaly(args, &out, &err), 0) << args << ": " << err;
        return out;
    }
};

TEST_F(StoreCommand, AFreshDeviceHasTheSixEmptyFolders)
{
    // The count of six includes SMS itself; the five indented folders are its children.
    EXPECT_EQ(Tessaly("store"), "SMS\ttags=0x35E00102\tmessages=0\tunread=0\n"
                                "  Inbox\ttags=0x81060102\tmessages=0\tunread=0\n"
                                "  Outbox\ttags=0x35E20102\tmessages=0\tunread=0\n"
                                "  Sent Items\ttags=0x35E40102\tmessages=0\tunread=0\n"
                                "  Deleted Items\ttags=0x35E30102\tmessages=0\tunread=0\n"
                                "  Drafts\ttags=0x81040102\tmessages=0\tunread=0\n");
    std::string out;
    // A malformed command line ends with 2, unlike a key that is not found, which ends with 1.
    EXPECT_EQ(Tessaly("store show", &out), 2);
    EXPECT_EQ(Tessaly("store list", &out), 2);
}

TEST_F(StoreCommand, MessagesAppearUnderTheirFolderWithTheirKeys)
{
    StoreLogon logon;
    // The next message filed takes the cursor plus one, so the three below get the keys 101, 102
    // and 103 in the order they are filed.
    Test_SetStoreKeyCursor(100);
    // The lowest bit of 0x4001 is MAPI's read flag, so this message is left out of the unread
    // count.
    ComRef<IMessage> read = logon.File(PR_STORE_INBOX_ENTRYID,
                                       {Text(PR_MESSAGE_CLASS, u"IPM.MMS"), Long(PR_MMS_MSG_STATE, 3),
                                        Long(PR_MESSAGE_FLAGS, 0x4001), Long(PR_MESSAGE_SIZE, 2048),
                                        Text(PR_SUBJECT, u"Gr\u00fc\u00dfe"), Text(PR_MMS_FROM, u"+4912345")});
    // Without any properties of its own, this message shows a dash in each column and counts as
    // unread.
    ComRef<IMessage> bare = logon.File(PR_STORE_INBOX_ENTRYID, {});
    // Flags that are present but zero print as 0x00000000, where the bare message, which has none,
    // prints a dash.
    ComRef<IMessage> draft = logon.File(PR_STORE_DRAFTS_ENTRYID, {Long(PR_MESSAGE_FLAGS, 0)});

    // A folder recorded under a second tag lists both; one under none shows -.
    ASSERT_TRUE(logon.Record(PR_MMS_NEWBOX_ENTRYID, logon.FolderId(PR_STORE_DRAFTS_ENTRYID)));
    ComRef<IMAPIFolder> top = logon.Folder(PR_IPM_SUBTREE_ENTRYID);
    ComRef<IMAPIFolder> custom;
    // Checked with ASSERT because the next statement calls through the pointer.
    ASSERT_TRUE(top);
    ASSERT_EQ(top->CreateFolder(FOLDER_GENERIC, u"Voice", nullptr, nullptr, 0, custom.Out()), S_OK);

    std::string out = Tessaly("store");
    // Inbox holds 101, which is read, and 102, which is not: messages=2, unread=1. Drafts shows
    // the recorded tag after its own, and Voice, made directly through CreateFolder, has no tag to
    // show.
    EXPECT_EQ(out, "SMS\ttags=0x35E00102\tmessages=0\tunread=0\n"
                   "  Inbox\ttags=0x81060102\tmessages=2\tunread=1\n"
                   "    101\tIPM.MMS\tstate=3\tflags=0x00004001\tsize=2048\tGr\u00fc\u00dfe\t+4912345\n"
                   "    102\t-\tstate=-\tflags=-\tsize=-\t-\t-\n"
                   "  Outbox\ttags=0x35E20102\tmessages=0\tunread=0\n"
                   "  Sent Items\ttags=0x35E40102\tmessages=0\tunread=0\n"
                   "  Deleted Items\ttags=0x35E30102\tmessages=0\tunread=0\n"
                   "  Drafts\ttags=0x81040102,0x83EA0102\tmessages=1\tunread=1\n"
                   "    103\t-\tstate=-\tflags=0x00000000\tsize=-\t-\t-\n"
                   "  Voice\ttags=-\tmessages=0\tunread=0\n");
}

TEST_F(StoreCommand, ShowPrintsEveryPropertyInTagOrderThenTheRecipients)
{
    StoreLogon logon;
    Test_SetStoreKeyCursor(200);
    // The leading zero byte shows that the value is printed by its length and not cut at a null:
    // the three bytes come out as 00ab7f.
    BYTE transaction[] = {0x00, 0xAB, 0x7F};
    SPropValue binary{}, flag{}, stamp{};
    binary.ulPropTag = PROP_TAG(PT_BINARY, 0x8100);
    // The property points to the array, which must therefore stay alive until the message has been
    // filed.
    binary.Value.bin = SBinary{sizeof transaction, transaction};
    flag.ulPropTag = PR_MMS_DELIVERY_REPORT;
    flag.Value.b = 1;
    stamp.ulPropTag = PR_MMS_TIMESTAMP;
    stamp.Value.ft = FILETIME{0x41648000u, 0x01C19257u};  // 2002-01-01T00:00:00Z
    ComRef<IMessage> message =
        logon.File(PR_IPM_OUTBOX_ENTRYID, {Text(PR_SUBJECT, u"Hi"), binary, Long(PR_MMS_MSG_STATE, -2), flag, stamp});
    ASSERT_TRUE(message);
    // Each recipient needs an array of its own, since both are read together when the list is
    // passed on.
    SPropValue to[4], bcc[4];
    ADRLIST *list = nullptr;
    // One block holds the list with room for two entries. The property arrays are on the stack, so
    // the single MAPIFreeBuffer below releases all that was allocated.
    ASSERT_EQ(MAPIAllocateBuffer(CbNewADRLIST(2), reinterpret_cast<void **>(&list)), S_OK);
    list->cEntries = 2;
    list->aEntries[0] = ADRENTRY{0, 4, Recipient(MAPI_TO, u"a@x.org", u"Ann", to)};
    list->aEntries[1] = ADRENTRY{0, 4, Recipient(MAPI_BCC, u"+491", u"Bo", bcc)};
    EXPECT_EQ(message->ModifyRecipients(MODRECIP_ADD, list), S_OK);
    MAPIFreeBuffer(list);

    std::vector<std::string> lines = OutputLines(Tessaly("store show 201"));
    // At least the key line and two recipients must come before the header. Stopping here also
    // keeps the unsigned subtraction below from wrapping round on short output.
    ASSERT_GE(lines.size(), 3u + kHeaderLines);
    EXPECT_EQ(lines.front(), "key 201 in Outbox");
    // A tag carries the property id in its upper 16 bits and the type in its lower 16: 0x80080003
    // is id 0x8008 with type 0x0003, PT_LONG.
    for (const char *expected : {"0x0037001F PT_UNICODE Hi", "0x80080003 PT_LONG -2",
                                 "0x80130040 PT_SYSTIME 2002-01-01T00:00:00Z", "0x8017000B PT_BOOLEAN 1",
                                 "0x81000102 PT_BINARY 00ab7f"}) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    }
    // Counted from the end, because the number of properties before the recipients is not fixed
    // here.
    const size_t header = lines.size() - kHeaderLines;
    EXPECT_EQ(lines[header - 2], "recipient 0 type=To addrtype=SMTP address=a@x.org name=Ann");
    EXPECT_EQ(lines[header - 1], "recipient 1 type=Bcc addrtype=SMTP address=+491 name=Bo");
    // The header as the system reads it (an unknown state reads as 1); the
    // message has no package.
    EXPECT_EQ(lines[header], "state: 1");
    EXPECT_EQ(lines[header + 8], "timestamp: 2002-01-01 00:00:00 (1009843200)");
    EXPECT_EQ(lines[lines.size() - 2], "package: \\My Documents\\UAContents\\201.dat (missing)");
    EXPECT_EQ(lines.back(), "part-folder: \\My Documents\\UAContents\\201\\");
    // The computed properties are there too, and every property once, by tag.
    std::vector<std::string> tags;
    // Starts after the key line and stops before the two recipient lines. Ten characters cover a
    // tag: 0x and eight hex digits.
    for (size_t i = 1; i + 2 < header; ++i)
        tags.push_back(lines[i].substr(0, 10));
    // With a fixed width and upper-case digits, the order of the text is the order of the numbers.
    EXPECT_TRUE(std::is_sorted(tags.begin(), tags.end()));
    // Looking at neighbours finds every duplicate only because the tags are sorted.
    EXPECT_EQ(std::adjacent_find(tags.begin(), tags.end()), tags.end());
    for (const char *computed : {"0x0E090102", "0x0FFF0102", "0x30080040"})
        EXPECT_NE(std::find(tags.begin(), tags.end(), computed), tags.end()) << computed;
}

// Attachments made by this process, listed by the tool's after the
// recipients in number order.
TEST_F(StoreCommand, ShowListsTheAttachmentsAfterTheRecipients)
{
    StoreLogon logon;
    // The message filed next gets key 251.
    Test_SetStoreKeyCursor(250);
    ComRef<IMessage> message = logon.File(PR_STORE_DRAFTS_ENTRYID, {Text(PR_SUBJECT, u"Files")});
    ASSERT_TRUE(message);
    SPropValue to[4];
    ADRLIST *list = nullptr;
    ASSERT_EQ(MAPIAllocateBuffer(CbNewADRLIST(1), reinterpret_cast<void **>(&list)), S_OK);
    list->cEntries = 1;
    list->aEntries[0] = ADRENTRY{0, 4, Recipient(MAPI_TO, u"+491", u"Bo", to)};
    EXPECT_EQ(message->ModifyRecipients(MODRECIP_ADD, list), S_OK);
    MAPIFreeBuffer(list);
    // The first file is deleted again below, the second has a name outside ASCII, and the third,
    // with a null name, gets no file name property at all.
    const std::pair<const char16_t *, std::string> files[] = {
        {u"gone.txt", "x"}, {u"Gr\u00fc\u00dfe.jpg", std::string(1500, 'j')}, {nullptr, "no name"}};
    for (const auto &[name, data] : files) {
        ComRef<IAttach> attach;
        ULONG number = 0;
        ASSERT_EQ(message->CreateAttach(nullptr, 0, &number, attach.Out()), S_OK);
        SPropValue nameProp = Text(PR_ATTACH_FILENAME, name);
        if (name) {
            ASSERT_EQ(attach->SetProps(1, &nameProp, nullptr), S_OK);
        }
        ComRef<IUnknown> stream;
        // The data is written through a stream on the property; MAPI_CREATE is needed because a
        // new attachment has no data yet, and MAPI_MODIFY makes the stream writable.
        ASSERT_EQ(attach->OpenProperty(PR_ATTACH_DATA_BIN, &IID_IStream, 0, MAPI_MODIFY | MAPI_CREATE, stream.Out()),
                  S_OK);
        ASSERT_EQ(static_cast<IStream *>(stream.Get())->Write(data.data(), ULONG(data.size()), nullptr), S_OK);
    }
    // Removes gone.txt, which was created first and has number 0. The other two keep their numbers
    // 1 and 2, so the listing starts at 1.
    ASSERT_EQ(message->DeleteAttach(0, 0, nullptr, 0), S_OK);

    std::vector<std::string> lines = OutputLines(Tessaly("store show 251"));
    ASSERT_GE(lines.size(), 3u + kHeaderLines);
    const size_t header = lines.size() - kHeaderLines;
    // One recipient and two attachments make up the three lines before the header. The sizes are
    // those of the data written: 1500 bytes, and 7 for the text of the unnamed file.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + header - 3, lines.begin() + header),
              (std::vector<std::string>{"recipient 0 type=To addrtype=SMTP address=+491 name=Bo",
                                        "attachment 1 name=Gr\u00fc\u00dfe.jpg size=1500",
                                        "attachment 2 name=- size=7"}));
    // This tag is MAPI's PR_HASATTACH, which must be true while attachments remain.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "0x0E1B000B PT_BOOLEAN 1"), lines.end());
}

TEST_F(StoreCommand, ShowOfAnUnknownKeyFails)
{
    StoreLogon logon;
    Test_SetStoreKeyCursor(300);
    ComRef<IMessage> message = logon.File(PR_STORE_INBOX_ENTRYID, {});
    // Shows that the one message is found under 301, so the failures below are due to the keys
    // asked for.
    EXPECT_EQ(OutputLines(Tessaly("store show 301")).front(), "key 301 in Inbox");
    // 302 is one past the message filed, 65536 is the first number that does not fit in 16 bits,
    // and x is no number; each gets the same error, with the key repeated as typed.
    for (const char *key : {"302", "1", "0", "65536", "x"}) {
        std::string out, err;
        EXPECT_EQ(Tessaly(std::string("store show ") + key, &out, &err), 1) << key;
        EXPECT_EQ(out, "") << key;
        EXPECT_EQ(err, std::string("store: no message with key ") + key + "\n");
    }
}

TEST_F(StoreCommand, ImportFilesAPackageAsAReceivedMessage)
{
    device.WriteFile("Msg/src/a.txt", "Hello there");
    device.WriteFile("Msg/src/b.gif", "GIF89a");
    // The import needs a real package, so the tool makes one from the two files first.
    Tessaly("package pack /Msg/src /Msg/1.dat");
    // Set in this process but used by the tool's: the import prints 401, the cursor plus one.
    Test_SetStoreKeyCursor(400);
    EXPECT_EQ(Tessaly("store import /Msg/1.dat --from +15551234567 --to '5550001111;ann@mail.example' "
                      "--cc 5552223333 --subject 'Hi there' --message-id mid-1@mmsc --date 1773000000"),
              "401\n");
    // The package's length is taken from the host's file rather than written down here, and is
    // expected in both the header and the tree.
    const std::string packageSize = std::to_string(std::filesystem::file_size(device.Host("Msg/1.dat")));
    // The package must be filed under the message's key as an exact copy.
    EXPECT_EQ(device.ReadFile("My Documents/UAContents/401.dat"), device.ReadFile("Msg/1.dat"));

    std::vector<std::string> lines = OutputLines(Tessaly("store show 401"));
    ASSERT_GE(lines.size(), kHeaderLines);
    const std::vector<std::string> header(lines.end() - kHeaderLines, lines.end());
    // The --to value is split at the semicolon into two recipients. The one --date value fills
    // both date and timestamp: 1773000000 seconds after 1970 is 2026-03-08 20:00:00 UTC.
    EXPECT_EQ(header, (std::vector<std::string>{
                          "state: 1",
                          "flags: P=0x1000 K=0x0000 R=0x0000 low=0x0000",
                          "from: +15551234567 (+15551234567)",
                          "to: 5550001111 (5550001111); ann@mail.example (ann@mail.example)",
                          "cc: 5552223333 (5552223333)",
                          "bcc: ",
                          "subject: Hi there",
                          "date: 2026-03-08 20:00:00 (1773000000)",
                          "timestamp: 2026-03-08 20:00:00 (1773000000)",
                          "size: " + packageSize,
                          "priority: 129",
                          "report-summary: 0",
                          "recipient-status: ",
                          "package: \\My Documents\\UAContents\\401.dat (" + packageSize + " bytes)",
                          "part-folder: \\My Documents\\UAContents\\401\\",
                      }));
    // The message id is not among the header lines, so it is looked for among the properties.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "0x8006001F PT_UNICODE mid-1@mmsc"), lines.end());
    std::string tree = Tessaly("store");
    // The lowest bit of 0x10000000 is clear, so the imported message counts as unread.
    EXPECT_NE(tree.find("  Inbox\ttags=0x81060102\tmessages=1\tunread=1\n"
                        "    401\tIPM.MMS\tstate=1\tflags=0x10000000\tsize=" + packageSize +
                        "\tHi there\t+15551234567\n"),
              std::string::npos)
        << tree;
}

TEST_F(StoreCommand, ImportRefusesWhatIsNoPackage)
{
    device.WriteFile("Msg/junk.dat", "not a package");
    std::string out, err;
    // A file that is no package and a file that does not exist give the same error and exit code.
    for (const char *path : {"/Msg/junk.dat", "/Msg/none.dat"}) {
        EXPECT_EQ(Tessaly(std::string("store import ") + path, &out, &err), 1) << path;
        EXPECT_EQ(out, "");
        EXPECT_EQ(err, std::string("import failed: cannot read ") + path + "\n");
    }
    // The same junk file now yields the error for the date, so a bad date is reported ahead of an
    // unreadable package.
    EXPECT_EQ(Tessaly("store import /Msg/junk.dat --date soon", &out, &err), 1);
    EXPECT_EQ(err, "import failed: bad date soon\n");
    // Nothing was filed.
    EXPECT_NE(Tessaly("store").find("  Inbox\ttags=0x81060102\tmessages=0\t"), std::string::npos);
    // A missing path, an unknown option and an option without its value are usage errors and end
    // with 2, not 1.
    for (const char *args : {"store import", "store import /Msg/junk.dat --colour red", "store import /a --to"})
        EXPECT_EQ(Tessaly(args, &out, &err), 2) << args;
}

TEST_F(StoreCommand, CallsListsTheRecordedHostCalls)
{
    JournalHostMap noMessagingHost(device.Root(), JournalHostMap::kNoMessagingHost);
    StoreLogon logon;
    // The list must start out empty, so that the two lines expected later come from the two calls
    // below.
    EXPECT_EQ(Tessaly("store calls"), "");
    std::vector<BYTE> inbox = logon.FolderId(PR_STORE_INBOX_ENTRYID);
    // Points into the inbox vector, which must outlive the call that uses the id.
    SBinary id{ULONG(inbox.size()), inbox.data()};
    EXPECT_EQ(MailSwitchToFolder(&id), S_OK);
    // This call fails on its null argument and is expected in the list all the same, with a dash
    // for its arguments and E_INVALIDARG, 0x80070057, as its result.
    EXPECT_EQ(MailComposeMessage(nullptr), E_INVALIDARG);

    std::vector<std::string> lines = OutputLines(Tessaly("store calls"));
    std::vector<TEST_MAIL_CALL> calls = Test_ReadMailCalls();
    // Both sizes are asserted before the elements are used by index.
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(calls.size(), 2u);
    // The process recorded is the one that made the calls, this test, and not the tool that lists
    // them.
    std::string pid = std::to_string(GetCurrentProcessId());
    // Sequence number and time cannot be known beforehand, so they are taken from the journal as
    // this process reads it and compared with what the tool prints.
    EXPECT_EQ(lines[0], std::to_string(calls[0].sequence) + "\t" + calls[0].time + "\t" + pid +
                            "\tMailSwitchToFolder\t" + calls[0].arguments + "\t0x00000000");
    EXPECT_NE(calls[0].arguments.find("folder=Inbox"), std::string::npos) << calls[0].arguments;
    EXPECT_EQ(lines[1], std::to_string(calls[1].sequence) + "\t" + calls[1].time + "\t" + pid +
                            "\tMailComposeMessage\t-\t0x80070057");
}

}  // namespace
