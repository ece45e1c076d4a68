// The client API as a client program calls it: records refused by their size
// field, a stored message read back, a package handed over for sending, the
// receive request, removal from the backup, the type tests and the client
// registration. The transport window is a recording window of this process,
// a window of another process, or a main frame running here.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "MainFrameRequestsFixture.h"
#include "RecordingWindow.h"
#include "core/files/FileUtils.h"
#include "core/files/RegUtils.h"
#include "core/framework/Global.h"
#include "core/framework/TransportMessages.h"
#include "core/net/TransportStart.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "platform/testing.h"
#include "store/OperatorProfile.h"
#include "support/CStringText.h"
#include "support/LaunchJournal.h"
#include "support/PackageWriter.h"
#include "support/PipedProgram.h"
#include "transport/service/ClientApi.h"

namespace client_api {
namespace {

constexpr WCHAR kUiKey[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI";
// Its UAContentsPath value moves the folder of the stored packages; the path length test writes
// it.
constexpr WCHAR kFolderKey[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\Folder";
constexpr WCHAR kPackage[] = u"\\Temp\\client.mms";
// Narrow text, as the launch journal's entries are compared with it directly.
constexpr char kInboxProgram[] = "\\Windows\\tmail.exe";

// A search filter that takes any message, so FindMessage stops at the first one it offers.
BOOL AnyClientMessage(CMMSMessage *candidate, void *)
{
    return candidate != nullptr;
}

// An empty message record with the size field given.
MMSAPI_MESSAGE_INFO InfoRecord(DWORD cbSize = sizeof(MMSAPI_MESSAGE_INFO))
{
    // Zeroed first, so texts start empty and terminated. A size other than the real one makes a
    // record the API must refuse.
    MMSAPI_MESSAGE_INFO info = {};
    info.cbSize = cbSize;
    return info;
}

// The device paths here are plain ASCII.
std::u16string AsciiWide(const std::string &text)
{
    return std::u16string(text.begin(), text.end());
}

std::string AsciiNarrow(const std::u16string &text)
{
    return std::string(text.begin(), text.end());
}

// Fixture for the calls a client makes. It adds to the main frame tests a way to write packages, a
// complete send record, and views of what a call left behind: the stored message, the client list
// and the launch journal.
class ClientApiTest : public main_frame::MainFrameRequestsTest {
protected:
    // The messaging application's starts are only journalled.
    JournalHostMap noMessagingHost{device.Root(), JournalHostMap::kNoMessagingHost};

    // A one-part package at kPackage naming appId (none for null).
    void WritePackage(const char *appId)
    {
        // A null appId is passed on and gives a package without an application id, which the send
        // tests use to see the fallback end in an empty id.
        WritePartsPackage(device, kPackage, {{"hello.txt", "text/plain", "hello", u"", u""}}, "", appId);
    }

    static MMSAPI_SEND_INFO SendInfo()
    {
        // The zeroed record supplies the terminators, since basic_string::copy below writes none.
        MMSAPI_SEND_INFO info = {};
        info.cbSize = sizeof info;
        std::u16string to = u"+15550002;+15550003", subject = u"From a client";
        to.copy(info.to, to.size());
        subject.copy(info.subject, subject.size());
        // The values from here on differ from one another, so a field stored in the wrong property
        // shows up when the message is read back.
        info.date = 1700000000;
        info.expiry = 3600;
        info.mmsClass = 128;
        info.priority = 130;
        info.senderVisibility = 129;
        return info;
    }

    // The first message of the IPM subtree root, where client messages live.
    std::unique_ptr<CMMSMessage> FirstClientMessage()
    {
        // The caller owns the found message; the pointer is null when the folder has none, which
        // tests use to prove that nothing was stored.
        CStoreHelper helper(session.store);
        return std::unique_ptr<CMMSMessage>(helper.FindMessage(PR_IPM_SUBTREE_ENTRYID, AnyClientMessage, nullptr));
    }

    static std::u16string ClientList()
    {
        BYTE bytes[2 * 1300] = {};
        DWORD size = sizeof bytes;
        if (!Reg_ReadValue(kUiKey, u"JSRClientInfo", bytes, &size, HKEY_LOCAL_MACHINE))
            return u"<none>";
        CString list;
        return S(*Reg_ReadString(kUiKey, u"JSRClientInfo", &list, 1300, HKEY_LOCAL_MACHINE));
    }

    // Counts the starts of the messaging application in the background; a start with other
    // arguments is not counted.
    static size_t InboxLaunches()
    {
        size_t count = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const TEST_LAUNCH &launch : Test_ReadLaunchJournal())
            count += launch.program == kInboxProgram && launch.args == "-RunInBKG";
        return count;
    }
};

TEST_F(ClientApiTest, SettingsAreFilledOnlyWhereTheirFlagIsSet)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_MAX_RECIPIENTS, 17, TRUE));
    // A pattern no setting here has, so a field that keeps it was not written.
    const DWORD untouched = 0xA5A5A5A5;
    const DWORD sendSize = Config_GetMaxSendSize();
    const struct {
        DWORD flags;
        // What the three result fields must hold after the call, in order: maxRecipients,
        // maxRecipientsAgain and maxSendSize.
        DWORD at8, at12, at16;
    } cases[] = {
        {0, untouched, untouched, untouched},
        {3, 17, 17, untouched},
        {4, untouched, untouched, sendSize},
        {7, 17, 17, sendSize},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flags);
        MMSAPI_SETTING setting = {sizeof setting, c.flags, untouched, untouched, untouched};
        // The call succeeds with no flag set too; it then fills nothing. Flags 3 fill both
        // recipient fields with 17, flag 4 the send size alone.
        EXPECT_EQ(MMSAPI_GetMMSSetting(&setting), MMSAPI_OK);
        EXPECT_EQ(setting.maxRecipients, c.at8);
        EXPECT_EQ(setting.maxRecipientsAgain, c.at12);
        EXPECT_EQ(setting.maxSendSize, c.at16);
    }
}

TEST_F(ClientApiTest, ARecordWithAWrongSizeFieldOrANullArgumentIsABadArgument)
{
    WritePackage("com.example.client");
    RecordingWindow transport;
    auto stored = NewMessage(PR_IPM_SUBTREE_ENTRYID, 1, true);
    const DWORD key = DWORD(stored->key);
    const MMSAPI_SEND_INFO good = SendInfo();
    // A send record right in all but its subject, which is filled to the last character and so has
    // no terminator.
    MMSAPI_SEND_INFO unended = good;
    std::fill(std::begin(unended.subject), std::end(unended.subject), u'x');
    // Added to a DWORD, the first delta wraps around and gives the size less one; both neighbours
    // of the right size must be refused.
    for (DWORD delta : {DWORD(-1), DWORD(1)}) {
        SCOPED_TRACE(int(delta));
        MMSAPI_SETTING setting = {DWORD(sizeof setting) + delta, 7, 0, 0, 0};
        EXPECT_EQ(MMSAPI_GetMMSSetting(&setting), MMSAPI_BAD_ARGUMENT);
        // All three flags were set, so a zero here shows that the size was checked before any
        // field was filled.
        EXPECT_EQ(setting.maxRecipients, 0u);
        MMSAPI_MESSAGE_INFO info = InfoRecord(DWORD(sizeof info) + delta);
        EXPECT_EQ(MMSAPI_GetMessageInfo(key, &info), MMSAPI_BAD_ARGUMENT);
        MMSAPI_SEND_INFO send = good;
        send.cbSize += delta;
        // A marker: a refused send must leave the caller's key at 7.
        DWORD made = 7;
        EXPECT_EQ(MMSAPI_SendMessage(&send, kPackage, nullptr, &made), MMSAPI_BAD_ARGUMENT);
        EXPECT_EQ(made, 7u);
    }
    // A well-formed record, so the zero key is the one thing wrong in its call below. The other
    // calls likewise spoil one argument at a time.
    MMSAPI_MESSAGE_INFO info = InfoRecord();
    DWORD made = 7;
    EXPECT_EQ(MMSAPI_GetMMSSetting(nullptr), MMSAPI_BAD_ARGUMENT);
    EXPECT_EQ(MMSAPI_GetMessageInfo(key, nullptr), MMSAPI_BAD_ARGUMENT);
    EXPECT_EQ(MMSAPI_GetMessageInfo(0, &info), MMSAPI_BAD_ARGUMENT);
    EXPECT_EQ(MMSAPI_RemoveMessageFromBackup(0), MMSAPI_BAD_ARGUMENT);
    EXPECT_EQ(MMSAPI_SendMessage(nullptr, kPackage, nullptr, &made), MMSAPI_BAD_ARGUMENT);
    EXPECT_EQ(MMSAPI_SendMessage(&good, nullptr, nullptr, &made), MMSAPI_BAD_ARGUMENT);
    EXPECT_EQ(MMSAPI_SendMessage(&good, kPackage, nullptr, nullptr), MMSAPI_BAD_ARGUMENT);
    // A text that does not end within its field is not read past it.
    EXPECT_EQ(MMSAPI_SendMessage(&unended, kPackage, nullptr, &made), MMSAPI_BAD_ARGUMENT);
    EXPECT_EQ(made, 7u);
    // After all the refusals nothing was posted to the transport, no messaging application was
    // started and the stored message is still there.
    EXPECT_TRUE(transport.Take().empty());
    EXPECT_EQ(InboxLaunches(), 0u);
    EXPECT_TRUE(Exists(*stored));
}

TEST_F(ClientApiTest, AStoredMessageIsReadIntoTheRecord)
{
    auto stored = NewMessage(PR_IPM_SUBTREE_ENTRYID, 1, true);
    CMsgProps *props = stored->Props();
    ASSERT_TRUE(props->SetString(PR_MMS_FROM, u"+15550001"));
    ASSERT_TRUE(props->SetRecipients(u"+15550002", u"ann@example.com", u"+15550004"));
    ASSERT_TRUE(props->SetSubject(u"Hello"));
    ASSERT_TRUE(props->SetApplicationId(u"com.example.client"));
    // A made-up size: the record must give the stored property, not a length measured from the
    // package.
    ASSERT_TRUE(props->SetSize(4321));
    ASSERT_TRUE(props->SetDate(1700000000));
    ASSERT_TRUE(props->SetMmsClass(129));
    ASSERT_TRUE(props->SetPriority(130));
    CString package;
    // Taken from the message itself, so the path in the record is compared with the one the store
    // side uses.
    stored->message->GetPackagePath(&package);

    MMSAPI_MESSAGE_INFO info = InfoRecord();
    ASSERT_EQ(MMSAPI_GetMessageInfo(DWORD(stored->key), &info), MMSAPI_OK);
    EXPECT_EQ(std::u16string(info.from), u"+15550001");
    // Address lists read as the store keeps them, each address ended by ';'.
    EXPECT_EQ(std::u16string(info.to), u"+15550002;");
    EXPECT_EQ(std::u16string(info.cc), u"ann@example.com;");
    EXPECT_EQ(std::u16string(info.bcc), u"+15550004;");
    EXPECT_EQ(std::u16string(info.subject), u"Hello");
    EXPECT_EQ(std::u16string(info.appId), u"com.example.client");
    EXPECT_EQ(std::u16string(info.packagePath), S(package));
    EXPECT_EQ(info.size, 4321u);
    EXPECT_EQ(info.date, 1700000000u);
    EXPECT_EQ(info.mmsClass, 129u);
    EXPECT_EQ(info.priority, 130u);

    // Only the client messages' own folder is looked in.
    auto inbox = NewMessage(PR_STORE_INBOX_ENTRYID, 1, true);
    EXPECT_EQ(MMSAPI_GetMessageInfo(DWORD(inbox->key), &info), MMSAPI_NOT_FOUND);
    // Flipping one bit of the key gives a key that no message here is expected to have.
    EXPECT_EQ(MMSAPI_GetMessageInfo(DWORD(stored->key) ^ 0x8000, &info), MMSAPI_NOT_FOUND);
    // Keeps the low 16 bits of the key and sets one above them, so a lookup by a shortened key
    // would be caught.
    EXPECT_EQ(MMSAPI_GetMessageInfo(DWORD(stored->key) | 0x10000, &info), MMSAPI_NOT_FOUND);
}

TEST_F(ClientApiTest, ATextLongerThanItsFieldGivesThreeAndCopiesNothing)
{
    using Field = WCHAR(MMSAPI_MESSAGE_INFO::*)[MMSAPI_TEXT_CHARS];
    const struct {
        const char *name;
        ULONG tag;
        Field field;
        // 255 characters and the terminator fill a field; 256 leave no room for the terminator.
        int length;
        // The texts at the limit must come back whole; one character more must fail the whole call
        // instead of being cut.
        MMSAPI_RESULT result;
    } cases[] = {
        {"from", PR_MMS_FROM, &MMSAPI_MESSAGE_INFO::from, 255, MMSAPI_OK},
        {"from", PR_MMS_FROM, &MMSAPI_MESSAGE_INFO::from, 256, MMSAPI_TEXT_TOO_LONG},
        {"to", PR_MMS_TO, &MMSAPI_MESSAGE_INFO::to, 256, MMSAPI_TEXT_TOO_LONG},
        {"cc", PR_MMS_CC, &MMSAPI_MESSAGE_INFO::cc, 256, MMSAPI_TEXT_TOO_LONG},
        {"bcc", PR_MMS_BCC, &MMSAPI_MESSAGE_INFO::bcc, 255, MMSAPI_OK},
        {"bcc", PR_MMS_BCC, &MMSAPI_MESSAGE_INFO::bcc, 256, MMSAPI_TEXT_TOO_LONG},
        {"subject", PR_SUBJECT, &MMSAPI_MESSAGE_INFO::subject, 256, MMSAPI_TEXT_TOO_LONG},
        {"application id", PR_MMS_APPLICATION_ID, &MMSAPI_MESSAGE_INFO::appId, 255, MMSAPI_OK},
        {"application id", PR_MMS_APPLICATION_ID, &MMSAPI_MESSAGE_INFO::appId, 256, MMSAPI_TEXT_TOO_LONG},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.length);
        auto stored = NewMessage(PR_IPM_SUBTREE_ENTRYID, 1, true);
        const std::u16string text(size_t(c.length), u'7');
        // Written straight to the property, so no ';' is added to an address list and the length
        // stays exactly that of the case.
        ASSERT_TRUE(stored->Props()->SetString(c.tag, text.c_str()));
        MMSAPI_MESSAGE_INFO info;
        // Fills the record with a known byte, so a single byte written by a failing call shows in
        // the comparison.
        std::memset(&info, 0x5A, sizeof info);
        info.cbSize = sizeof info;
        // Taken after the size field is set, since that is the state a failing call must leave.
        const MMSAPI_MESSAGE_INFO before = info;
        EXPECT_EQ(MMSAPI_GetMessageInfo(DWORD(stored->key), &info), c.result);
        // On success the field named by the member pointer holds the full text; on failure no
        // field may have changed, not even those whose texts would fit.
        if (c.result == MMSAPI_OK)
            EXPECT_EQ(std::u16string(info.*c.field), text);
        else
            EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0);
        // Removes this case's message so that the next one starts with an empty folder.
        ASSERT_EQ(MMSAPI_RemoveMessageFromBackup(DWORD(stored->key)), MMSAPI_OK);
    }
}

TEST_F(ClientApiTest, APackagePathFitsItsFieldUpTo259Characters)
{
    auto stored = NewMessage(PR_IPM_SUBTREE_ENTRYID, 1, true);
    // The key's digits and the 4 characters of ".dat" are the file name's share of the path.
    const size_t keyChars = std::to_string(stored->key).size() + 4;  // "<key>.dat"
    // 1 + 100 + 1 + 100 + 1 = 203 characters; the last part, made below, brings the path to the
    // wanted length.
    const std::u16string base = u"\\" + std::u16string(100, u'p') + u"\\" + std::u16string(100, u'q') + u"\\";
    for (size_t length : {259u, 260u}) {
        SCOPED_TRACE(length);
        // With a key of 5 digits the name takes 9, so 259 needs 259 - 9 - 203 - 1 = 46 letters:
        // the folder has 203 + 46 + 1 = 250 characters and the whole path 259.
        const std::u16string folder = base + std::u16string(length - keyChars - base.size() - 1, u'r') + u"\\";
        // The message stays as it is; moving the contents folder is enough to change the path
        // reported for it.
        ASSERT_TRUE(Reg_WriteString(kFolderKey, u"UAContentsPath", folder.c_str(), TRUE, HKEY_LOCAL_MACHINE));
        MMSAPI_MESSAGE_INFO info = InfoRecord();
        const MMSAPI_RESULT result = MMSAPI_GetMessageInfo(DWORD(stored->key), &info);
        // 259 characters are the longest path that is given back; at 260 the call reports the text
        // as too long.
        if (length == 259) {
            ASSERT_EQ(result, MMSAPI_OK);
            EXPECT_EQ(std::u16string(info.packagePath), folder + AsciiWide(std::to_string(stored->key)) + u".dat");
        } else {
            EXPECT_EQ(result, MMSAPI_TEXT_TOO_LONG);
        }
    }
}

TEST_F(ClientApiTest, APackageIsStoredAsAClientMessageAndTheTransportOfAnotherProcessIsAsked)
{
    WritePackage("com.example.package");
    // The transport window lives in another process of the device.
    setenv("TESSALY_DEVICE", device.Root().c_str(), 1);
    // The environment variable must be set before this start, because the child takes its
    // environment then. It is removed at once so that nothing else started by this process gets
    // it.
    PipedProgram transport("tessaly-winhelper",
                           {"Ppc_WndCls_MainFrme", "", std::to_string(WM_MMS_SEND_RECEIVE), "0"});
    unsetenv("TESSALY_DEVICE");
    // The send looks for this window, so it must be visible from here first; otherwise the call
    // would meet no running transport.
    ASSERT_TRUE(PumpUntil([] { return Wnd_FindMainFrame() != nullptr; }, std::chrono::seconds(20)));

    const MMSAPI_SEND_INFO info = SendInfo();
    DWORD key = 0;
    // An application id of blanks counts as none, so the one in the package is stored.
    ASSERT_EQ(MMSAPI_SendMessage(&info, kPackage, u" \t ", &key), MMSAPI_OK);
    // The other process reports the message number, then wParam 1 and the new key: a request to
    // send that one message.
    EXPECT_EQ(transport.Line(), std::to_string(WM_MMS_SEND_RECEIVE) + " 1 " + std::to_string(key));
    // The messaging application was made sure of on the way.
    EXPECT_EQ(InboxLaunches(), 1u);

    auto message = FirstClientMessage();
    ASSERT_NE(message, nullptr);
    CMsgProps *props = message->GetProps();
    EXPECT_EQ(DWORD(props->GetKey()), key);
    EXPECT_EQ(props->GetState(), 1);
    // Tested as a bit, so other flags may be set beside it.
    EXPECT_TRUE(props->GetFlags() & 0x8);
    EXPECT_TRUE(props->GetAppIdPresent());
    CString text, to, cc, bcc, package;
    EXPECT_EQ(S(*props->GetApplicationId(&text)), u"com.example.package");
    EXPECT_EQ(S(*props->GetSubject(&text)), u"From a client");
    props->GetRecipients(&to, &cc, &bcc);
    // The store ends the last address with ';' although the record's list had none there.
    EXPECT_EQ(S(to), u"+15550002;+15550003;");
    EXPECT_EQ(props->GetDate(), 1700000000u);
    EXPECT_EQ(props->GetExpiry(), 3600u);
    EXPECT_EQ(props->GetMmsClass(), 128);
    EXPECT_EQ(props->GetPriority(), 130);
    EXPECT_EQ(props->GetSenderVisibility(), 129);
    // The record left the report fields at zero, so neither report may be asked for.
    EXPECT_FALSE(props->GetReadReport());
    EXPECT_FALSE(props->GetDeliveryReport());
    std::string sent, copied;
    // The message owns a byte-for-byte copy of the client's package, and its size property is that
    // file's length.
    ASSERT_TRUE(File_ReadAll(kPackage, &sent));
    ASSERT_TRUE(File_ReadAll(*message->GetPackagePath(&package), &copied));
    EXPECT_EQ(copied, sent);
    EXPECT_EQ(props->GetSize(), int(sent.size()));
}

TEST_F(ClientApiTest, TheApplicationIdIsTheCallersTrimmedElseThePackages)
{
    // Takes the posted requests, so these sends find a transport window in this process.
    RecordingWindow transport;
    // The order of choice: a given id that is not blank wins, then the package's, both without
    // outer blanks; with neither, the stored id is empty.
    const struct {
        const char *packageId;
        const WCHAR *given;
        const char16_t *stored;
    } cases[] = {
        {"com.example.package", u"  com.example.given ", u"com.example.given"},
        {"com.example.package", u"   ", u"com.example.package"},
        {" padded.id ", nullptr, u"padded.id"},
        {nullptr, nullptr, u""},
        {nullptr, u"", u""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.packageId ? c.packageId : "<none>"));
        WritePackage(c.packageId);
        const MMSAPI_SEND_INFO info = SendInfo();
        DWORD key = 0;
        ASSERT_EQ(MMSAPI_SendMessage(&info, kPackage, c.given, &key), MMSAPI_OK);
        auto message = FirstClientMessage();
        ASSERT_NE(message, nullptr);
        CString id;
        EXPECT_EQ(S(*message->GetProps()->GetApplicationId(&id)), c.stored);
        // The mark is set even for an empty id, so it tells a client's message from others where
        // the id text cannot.
        EXPECT_TRUE(message->GetProps()->GetAppIdPresent());
        // FirstClientMessage takes the first one in the folder, so a message left over would be
        // read in place of the next case's.
        ASSERT_EQ(MMSAPI_RemoveMessageFromBackup(key), MMSAPI_OK);
    }
}

TEST_F(ClientApiTest, AMissingPackageStartsNothing)
{
    const MMSAPI_SEND_INFO info = SendInfo();
    DWORD key = 7;
    // Makes \Temp\Folder exist as a folder, the second path below: something is there, but it is
    // no package.
    device.WriteFile("Temp/Folder/file", "x");
    for (LPCWSTR missing : {u"\\Temp\\none.mms", u"\\Temp\\Folder"}) {
        EXPECT_EQ(MMSAPI_SendMessage(&info, missing, u"id", &key), MMSAPI_NOT_FOUND);
        // The key is left alone, and below neither a start nor a message is found, so the package
        // is checked before anything else is done.
        EXPECT_EQ(key, 7u);
    }
    EXPECT_TRUE(Test_ReadLaunchJournal().empty());
    EXPECT_EQ(FirstClientMessage(), nullptr);
}

TEST_F(ClientApiTest, AMessageThatCannotBeMadeWholeIsTakenOutAndNothingIsPosted)
{
    WritePackage("com.example.client");
    RecordingWindow transport;
    // The contents folder cannot be made: a file has its name.
    CString contents;
    Config_GetFolder(SETTING_FOLDER_UA_CONTENTS, &contents);
    // The test must spoil the folder from outside, so it needs the path on the host.
    const std::string blocked = device.Host(AsciiNarrow(S(contents)));
    std::filesystem::remove_all(blocked);
    // A path ending in '/' cannot name a file, so trailing slashes are cut: the length kept is the
    // index of the last other character plus 1.
    WriteHostFile(blocked.substr(0, blocked.find_last_not_of('/') + 1), "in the way");

    const MMSAPI_SEND_INFO info = SendInfo();
    DWORD key = 7;
    EXPECT_EQ(MMSAPI_SendMessage(&info, kPackage, nullptr, &key), MMSAPI_NOT_CREATED);
    // Unlike the refusals that leave the key at 7, this failure comes after the work on the
    // message began, and the key is set to 0.
    EXPECT_EQ(key, 0u);
    // The half-made message must not stay in the store, where a later search could find it without
    // its package.
    EXPECT_EQ(FirstClientMessage(), nullptr);
    EXPECT_TRUE(transport.Take().empty());
}

TEST_F(ClientApiTest, WithoutATransportWindowTheSendFailsAndStoresNothing)
{
    // A transport host that never comes up.
    JournalHostMap journalOnly(device.Root(), {"tessalytransport.exe", "tmail.exe"});
    WritePackage("com.example.client");
    // No time to wait for the transport, so the send fails at once rather than holding up the
    // test.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_TRANSPORT_READY_TIMEOUT, 0, TRUE));
    const MMSAPI_SEND_INFO info = SendInfo();
    DWORD key = 7;
    EXPECT_EQ(MMSAPI_SendMessage(&info, kPackage, nullptr, &key), MMSAPI_FAILED);
    // The transport is looked for before anything is stored: the key keeps its 7 and the folder
    // stays empty.
    EXPECT_EQ(key, 7u);
    EXPECT_EQ(FirstClientMessage(), nullptr);
}

TEST_F(ClientApiTest, ReceivingAllAsksTheTransportOnlyWhenANotificationWaits)
{
    RecordingWindow transport;
    // A message already retrieved is in the inbox but gives the transport nothing to fetch, so the
    // call must neither post nor start a program.
    auto retrieved = NewMessage(PR_STORE_INBOX_ENTRYID, 1, false);
    EXPECT_EQ(MMSAPI_RecvAllMessage(), MMSAPI_NOT_FOUND);
    EXPECT_TRUE(transport.Take().empty());
    EXPECT_TRUE(Test_ReadLaunchJournal().empty());

    for (ULONG folder : {PR_STORE_INBOX_ENTRYID, PR_MMS_NEWBOX_ENTRYID}) {
        SCOPED_TRACE(folder);
        // This folder has to be made first. The call hands out a reference to it, which is
        // released as the test needs only the folder itself.
        if (folder == PR_MMS_NEWBOX_ENTRYID) {
            IMAPIFolder *created = nullptr;
            CStoreHelper helper(session.store);
            ASSERT_TRUE(helper.CreateFolderForProp(&created, PR_MMS_NEWBOX_ENTRYID, CString(u"New")));
            created->Release();
        }
        auto notification = NewNotification(folder);
        EXPECT_EQ(MMSAPI_RecvAllMessage(), MMSAPI_OK);
        const std::vector<RecordedMessage> posted = transport.Take();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].msg, UINT(WM_MMS_SEND_RECEIVE));
        // Both parameters are zero for "fetch what waits", where a send passes 1 and the message's
        // key.
        EXPECT_EQ(posted[0].wParam, 0u);
        EXPECT_EQ(posted[0].lParam, 0);
        // The state is changed before the next round, which must succeed through a notification in
        // its own folder.
        notification->Props()->SetState(1);
    }
}

TEST_F(ClientApiTest, RemovingAMessageTakesItsPackageAndPartFolder)
{
    auto stored = NewMessage(PR_IPM_SUBTREE_ENTRYID, 1, true);
    device.WriteFile("Src/part.txt", "part");
    CString package, parts;
    stored->message->GetPackagePath(&package);
    stored->message->GetPartFolder(&parts);
    // One file takes the place of the package and another goes into the part folder, so the
    // removal has something to delete in both places.
    ASSERT_TRUE(File_Copy(u"\\Src\\part.txt", package, FALSE));
    ASSERT_TRUE(File_Copy(u"\\Src\\part.txt", parts + u"part.txt", FALSE));
    // A second message in the same folder shows that the removal goes by the key.
    auto other = NewMessage(PR_IPM_SUBTREE_ENTRYID, 1, true);

    EXPECT_EQ(MMSAPI_RemoveMessageFromBackup(DWORD(stored->key)), MMSAPI_OK);
    EXPECT_FALSE(Exists(*stored));
    EXPECT_FALSE(File_Exists(package));
    EXPECT_FALSE(File_Exists(parts));
    EXPECT_TRUE(Exists(*other));
    // The second removal finds no message, so a repeated call reports that instead of succeeding.
    EXPECT_EQ(MMSAPI_RemoveMessageFromBackup(DWORD(stored->key)), MMSAPI_NOT_FOUND);
}

TEST_F(ClientApiTest, ClientsAreRegisteredWithoutSeparatorsAndUnregisteredByTheirWholeId)
{
    // The list is read back with at most 1299 characters.
    const std::u16string tooLong = u"\\Apps\\" + std::u16string(1280, u'l') + u".dll";
    // In the long row the path has 6 + 1280 + 4 = 1290 characters and its entry, with ":z;", 1293.
    // After the 10 of "ab.dll:xy;" that makes 1303, over the 1299 that can be read back, so it
    // fails and the list stays.
    const struct {
        const WCHAR *dll;
        const WCHAR *appId;
        MMSAPI_RESULT result;
        const char16_t *list;
    } registrations[] = {
        {u"a;b.dll", u"x;y", MMSAPI_OK, u"ab.dll:xy;"},
        {u"c.dll", u"xy", MMSAPI_REGISTERED, u"ab.dll:xy;"},
        {u"\\Apps\\c:d.dll", u"z", MMSAPI_FAILED, u"ab.dll:xy;"},
        {tooLong.c_str(), u"z", MMSAPI_FAILED, u"ab.dll:xy;"},
        {u";", u"z", MMSAPI_BAD_ARGUMENT, u"ab.dll:xy;"},
        {u"c.dll", u";;", MMSAPI_BAD_ARGUMENT, u"ab.dll:xy;"},
        {nullptr, u"z", MMSAPI_BAD_ARGUMENT, u"ab.dll:xy;"},
        {u"c.dll", nullptr, MMSAPI_BAD_ARGUMENT, u"ab.dll:xy;"},
        {u"c.dll", u"x", MMSAPI_OK, u"ab.dll:xy;c.dll:x;"},
        {u"\\Apps\\xy\\d.dll", u"d", MMSAPI_OK, u"ab.dll:xy;c.dll:x;\\Apps\\xy\\d.dll:d;"},
    };
    for (const auto &r : registrations) {
        SCOPED_TRACE(testing::Message() << "registration " << (&r - registrations));
        // Semicolons are taken out of both texts first: "a;b.dll" and "x;y" give "ab.dll:xy;". A
        // text with nothing left is a bad argument, an id already listed is reported as registered
        // even for another library, and a ':' in the library's path is refused.
        EXPECT_EQ(MMSAPI_RegisterClient(r.dll, r.appId), r.result);
        // The whole list is compared after each call, so a refused registration that still changed
        // it is caught.
        EXPECT_EQ(ClientList(), r.list);
    }

    // Ids are stripped as at registration, so ";x;y;" removes "xy". Removing "x" or "d" must not
    // touch an entry that merely has those letters in its path or in a longer id.
    const struct {
        const WCHAR *appId;
        MMSAPI_RESULT result;
        const char16_t *list;
    } removals[] = {
        {u";x;y;", MMSAPI_OK, u"c.dll:x;\\Apps\\xy\\d.dll:d;"},
        {u";", MMSAPI_BAD_ARGUMENT, u"c.dll:x;\\Apps\\xy\\d.dll:d;"},
        {nullptr, MMSAPI_BAD_ARGUMENT, u"c.dll:x;\\Apps\\xy\\d.dll:d;"},
        {u"unknown", MMSAPI_OK, u"c.dll:x;\\Apps\\xy\\d.dll:d;"},
        {u"x", MMSAPI_OK, u"\\Apps\\xy\\d.dll:d;"},
        {u"d", MMSAPI_OK, u"<none>"},
    };
    for (const auto &r : removals) {
        SCOPED_TRACE(testing::Message() << "removal " << (&r - removals));
        // An id that is not listed succeeds and changes nothing.
        EXPECT_EQ(MMSAPI_UnRegisterClient(r.appId), r.result);
        EXPECT_EQ(ClientList(), r.list);
    }
}

TEST_F(ClientApiTest, TypesAndCharsetsFollowTheMediaTablesAndTheirFilters)
{
    // Types match whatever their case, outer blanks or closing ';'. Charsets go by the table's own
    // spelling: "UTF_8" is found, "utf-8" is not. Each text is put to both tests, so a type must
    // not pass as a charset.
    const struct {
        const WCHAR *text;
        BOOL type;
        BOOL charset;
    } cases[] = {
        {u"image/gif", TRUE, FALSE},  {u" IMAGE/JPEG; ", TRUE, FALSE}, {u"image/x-unlisted", FALSE, FALSE},
        {u" UTF_8 ", FALSE, TRUE},    {u"utf-8", FALSE, FALSE},        {u"us-ascii", FALSE, TRUE},
        {nullptr, FALSE, FALSE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(MMSAPI_IsSupportedType(c.text), c.type);
        EXPECT_EQ(MMSAPI_IsSupportedCharset(c.text), c.charset);
    }
    // Each call reads the filters anew.
    ASSERT_TRUE(Config_SetString(SETTING_STRING_IMAGE_FILTER, CString(u".jpg;"), TRUE));
    // With ".jpg;" as the whole filter, GIF is no longer supported although it was a moment ago,
    // while JPEG still is.
    EXPECT_FALSE(MMSAPI_IsSupportedType(u"image/gif"));
    EXPECT_TRUE(MMSAPI_IsSupportedType(u"image/jpeg"));
}

TEST_F(ClientApiTest, APlainClientProcessHasNoGlobalObjectLeftAfterACall)
{
    // Made while the fixture's global object still exists; the calls below must then work without
    // one.
    auto stored = NewMessage(PR_IPM_SUBTREE_ENTRYID, 1, true);
    const DWORD key = DWORD(stored->key);
    QVR_Global *global = QVR_Global::GetGlobal();
    // The store and the resource module belong to the fixture, which still needs them, so the
    // global object is parted from both before it is destroyed.
    global->m_pMsgStore = nullptr;
    global->m_pResModule = nullptr;
    QVR_Global::DestroyGlobal();

    MMSAPI_MESSAGE_INFO info = InfoRecord();
    EXPECT_EQ(MMSAPI_GetMessageInfo(key, &info), MMSAPI_OK);
    // The call may make a global object for its own use but must take it down again; this is
    // checked after each of the four calls.
    EXPECT_EQ(QVR_Global::PeekGlobal(), nullptr);
    // No notification waits here, so this result also shows that the store could be opened and
    // searched without the fixture's global object.
    EXPECT_EQ(MMSAPI_RecvAllMessage(), MMSAPI_NOT_FOUND);
    EXPECT_EQ(QVR_Global::PeekGlobal(), nullptr);
    EXPECT_TRUE(MMSAPI_IsSupportedType(u"image/gif"));
    EXPECT_EQ(QVR_Global::PeekGlobal(), nullptr);
    EXPECT_EQ(MMSAPI_RemoveMessageFromBackup(key), MMSAPI_OK);
    EXPECT_EQ(QVR_Global::PeekGlobal(), nullptr);
}

TEST_F(ClientApiTest, ACallInsideTheTransportProcessLeavesTheTransportItsGlobalObjectAndStore)
{
    StartHeld();
    WritePackage("com.example.client");
    auto stored = NewMessage(PR_IPM_SUBTREE_ENTRYID, 1, true);
    // Has its own message to lose, because the first one is still needed for the request at the
    // end.
    auto gone = NewMessage(PR_IPM_SUBTREE_ENTRYID, 1, true);
    // The transport's global object and store are noted before the calls; the same pointers must
    // be there after each of them.
    QVR_Global *global = QVR_Global::GetGlobal();
    IMsgStore *store = global->m_pMsgStore;
    const MMSAPI_SEND_INFO send = SendInfo();
    // Filled by the send, which is the last of the calls, and compared with the transport's queue
    // at the end.
    DWORD sentKey = 0;

    const struct {
        const char *name;
        // Wraps the four different calls in one signature so that the same checks can follow each
        // of them.
        std::function<MMSAPI_RESULT()> call;
        MMSAPI_RESULT result;
    } calls[] = {
        {"read",
         [&] {
             MMSAPI_MESSAGE_INFO info = InfoRecord();
             return MMSAPI_GetMessageInfo(DWORD(stored->key), &info);
         },
         MMSAPI_OK},
        {"remove", [&] { return MMSAPI_RemoveMessageFromBackup(DWORD(gone->key)); }, MMSAPI_OK},
        {"receive all", [] { return MMSAPI_RecvAllMessage(); }, MMSAPI_NOT_FOUND},
        {"send", [&] { return MMSAPI_SendMessage(&send, kPackage, nullptr, &sentKey); }, MMSAPI_OK},
    };
    for (const auto &c : calls) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), c.result);
        // A call that finds a global object already there must use it and leave it: not replaced,
        // its store not exchanged and its main frame still set.
        EXPECT_EQ(QVR_Global::PeekGlobal(), global);
        EXPECT_EQ(global->m_pMsgStore, store);
        EXPECT_EQ(global->m_pMainFrame, frame);
    }

    // The transport goes on: it takes the client's message and a request.
    Pump();
    // Comes after Pump, which lets the frame take the request posted by the client's send, so that
    // job stands first in the queue and this one second.
    frame->SendMessage(WM_MMS_SEND_RECEIVE, 1, LPARAM(stored->key));
    EXPECT_EQ(Queue(), (main_frame::RequestJobs{{TRANSPORT_JOB_SEND, sentKey}, {TRANSPORT_JOB_SEND, DWORD(stored->key)}}));
}

}  // namespace
}  // namespace client_api
