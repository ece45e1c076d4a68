// The record of Mail* calls as the messaging host reads it back, beside the
// one-line args text people read.
#include <optional>
#include <string>
#include <vector>

#include "StoreFixture.h"

namespace {

using Text = std::optional<std::u16string>;

struct MailRecordCompose {
    const char *what;
    DWORD flags;
    Text to, cc, bcc, subject, body;
    std::vector<LPCWSTR> attachments;
    Text account, messageClass;
    std::vector<std::u16string> recordedPaths;
    const char *arguments;  // the args line, when every text is plain
};

LPCWSTR MailRecordPointer(const Text &text)
{
    return text ? text->c_str() : nullptr;
}

std::string MailRecordHex(const Bytes &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (BYTE b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

// The record of the call this thread made last; fails the test when it
// cannot be read.
MAILHOST_REQUEST MailRecordOfLastCall()
{
    MAILHOST_REQUEST request;
    EXPECT_EQ(S_OK, MailHost_ReadRequest(Test_LastMailCallSequence(), &request));
    return request;
}

}  // namespace

TEST_F(StoreTest, ComposeTextsComeBackApartAndTheArgsLineStaysAsItWas)
{
    const MailRecordCompose cases[] = {
        {"texts that read ambiguously in the args line", 1, u"+1 cc=+2", u"-", std::nullopt, u"", u"b\u00e9 body=x",
         {u"\\My Documents\\a b.jpg", nullptr, u"c|d"}, u"MMS", u"IPM.MMS",
         {u"\\My Documents\\a b.jpg", u"c|d"},
         "to=+1 cc=+2 cc=- bcc=- subject= body=b\xc3\xa9 body=x attachments=\\My Documents\\a b.jpg|-|c|d"
         " account=MMS class=IPM.MMS"},
        {"every character, and the whole flags word", 0x80000003, u"\r\n;", std::nullopt, u"", u"\xD800 lone",
         u"\U0001F600", {}, std::nullopt, u"", {}, nullptr},
    };
    for (const MailRecordCompose &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<LPCWSTR> paths = c.attachments;
        MAILCOMPOSEMESSAGE compose{};
        compose.cbSize = sizeof compose;
        compose.dwFlags = c.flags;
        compose.pszTo = MailRecordPointer(c.to);
        compose.pszCc = MailRecordPointer(c.cc);
        compose.pszBcc = MailRecordPointer(c.bcc);
        compose.pszSubject = MailRecordPointer(c.subject);
        compose.pszBody = MailRecordPointer(c.body);
        compose.ppszAttachments = paths.empty() ? nullptr : paths.data();
        compose.cAttachments = DWORD(paths.size());
        compose.pszAccount = MailRecordPointer(c.account);
        compose.pszMsgClass = MailRecordPointer(c.messageClass);
        ASSERT_EQ(S_OK, MailComposeMessage(&compose));

        std::vector<TEST_MAIL_CALL> calls = Test_ReadMailCalls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().sequence, Test_LastMailCallSequence());
        if (c.arguments) {
            EXPECT_EQ(c.arguments, calls.back().arguments);
        }

        MAILHOST_REQUEST request = MailRecordOfLastCall();
        EXPECT_EQ(MAILHOST_COMPOSEMESSAGE, request.call);
        EXPECT_EQ(c.flags, request.flags);
        EXPECT_TRUE(request.entryId.empty());
        EXPECT_EQ(c.to, request.to);
        EXPECT_EQ(c.cc, request.cc);
        EXPECT_EQ(c.bcc, request.bcc);
        EXPECT_EQ(c.subject, request.subject);
        EXPECT_EQ(c.body, request.body);
        EXPECT_EQ(c.recordedPaths, request.attachments);
        EXPECT_EQ(c.account, request.account);
        EXPECT_EQ(c.messageClass, request.messageClass);
    }
}

TEST_F(StoreTest, DisplayAndSwitchCallsKeepTheirEntryIdBytes)
{
    Bytes inboxId = GetProp(store.get(), PR_STORE_INBOX_ENTRYID).bin;
    Bytes messageId = EntryId(NewMessage(Folder(PR_STORE_INBOX_ENTRYID).get()).get());
    Bytes unknownId = messageId;
    unknownId[24] ^= 0x5A;
    SBinary inbox{ULONG(inboxId.size()), inboxId.data()};
    SBinary message{ULONG(messageId.size()), messageId.data()};
    SBinary unknown{ULONG(unknownId.size()), unknownId.data()};

    struct {
        HRESULT (*call)(const SBinary *);
        const SBinary *id;
        HRESULT result;
        MAILHOST_CALL recorded;
        Bytes bytes;
    } cases[] = {
        {MailSwitchToFolder, &inbox, S_OK, MAILHOST_SWITCHTOFOLDER, inboxId},
        {MailDisplayMessage, &message, S_OK, MAILHOST_DISPLAYMESSAGE, messageId},
        {MailDisplayMessage, &unknown, MAPI_E_NOT_FOUND, MAILHOST_DISPLAYMESSAGE, unknownId},
        {MailSwitchToFolder, nullptr, MAPI_E_NOT_FOUND, MAILHOST_SWITCHTOFOLDER, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(&c - cases));
        ASSERT_EQ(c.result, c.call(c.id));
        MAILHOST_REQUEST request = MailRecordOfLastCall();
        EXPECT_EQ(c.recorded, request.call);
        EXPECT_EQ(c.bytes, request.entryId);
        EXPECT_EQ(0u, request.flags);
        EXPECT_FALSE(request.to || request.subject || request.messageClass);
    }
}

TEST_F(StoreTest, OnlyRecordedCallsCanBeRead)
{
    MAILCOMPOSEMESSAGE wrongSize{};
    wrongSize.cbSize = sizeof wrongSize - 4;
    wrongSize.pszTo = u"+1";
    ASSERT_EQ(E_INVALIDARG, MailComposeMessage(&wrongSize));
    LONGLONG refused = Test_LastMailCallSequence();
    ASSERT_NE(0, refused);

    MAILHOST_REQUEST request;
    request.to = u"left over";
    ASSERT_EQ(S_OK, MailHost_ReadRequest(refused, &request));
    EXPECT_EQ(MAILHOST_COMPOSEMESSAGE, request.call);
    EXPECT_FALSE(request.to);  // a record that was refused is not read from

    for (LONGLONG sequence : {LONGLONG(0), LONGLONG(-1), refused + 1})
        EXPECT_EQ(MAPI_E_NOT_FOUND, MailHost_ReadRequest(sequence, &request)) << sequence;
    EXPECT_EQ(E_INVALIDARG, MailHost_ReadRequest(refused, nullptr));
}

TEST_F(StoreTest, ChosenCommandsKeepTheirMessageCommandAndBody)
{
    Bytes inboxId = GetProp(store.get(), PR_STORE_INBOX_ENTRYID).bin;
    Bytes messageId = EntryId(NewMessage(Folder(PR_STORE_INBOX_ENTRYID).get()).get());
    SBinary inbox{ULONG(inboxId.size()), inboxId.data()};
    SBinary message{ULONG(messageId.size()), messageId.data()};
    const std::string to = MailRecordHex(messageId) + " command=";
    const std::string key = " key=" + std::to_string(Crc16Xmodem(messageId));

    struct {
        MAILHOST_COMMAND command;
        const SBinary *id;
        Text body;
        HRESULT result;
        DWORD recordedCommand;
        Text recordedBody;
        std::string arguments;
    } cases[] = {
        {MAILHOST_COMMAND_REPLY, &message, u"Thanks \u00e9", S_OK, 1, u"Thanks \u00e9",
         to + "Reply" + key + " body=Thanks \xc3\xa9"},
        {MAILHOST_COMMAND_REPLYALL, &message, std::nullopt, S_OK, 2, std::nullopt, to + "ReplyAll" + key + " body=-"},
        {MAILHOST_COMMAND_FORWARD, &message, u"", S_OK, 4, u"", to + "Forward" + key + " body="},
        // A folder is no message to reply to, and neither is nothing.
        {MAILHOST_COMMAND_FORWARD, &inbox, u"x", MAPI_E_NOT_FOUND, 0, std::nullopt,
         MailRecordHex(inboxId) + " command=Forward body=x"},
        {MAILHOST_COMMAND_REPLY, nullptr, u"x", MAPI_E_NOT_FOUND, 0, std::nullopt, "- command=Reply body=x"},
        // Reply-with is a form type but no command a user chooses.
        {MAILHOST_COMMAND(FORMTYPE_REPLYWITH), &message, u"x", E_INVALIDARG, 0, std::nullopt, to + "3"},
    };
    size_t accepted = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments);
        ASSERT_EQ(c.result, MailHost_ChooseCommand(c.command, c.id, MailRecordPointer(c.body)));
        accepted += c.result == S_OK;

        std::vector<TEST_MAIL_CALL> calls = Test_ReadMailCalls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ("MailHost_ChooseCommand", calls.back().call);
        EXPECT_EQ(c.arguments, calls.back().arguments);
        EXPECT_EQ(c.result, calls.back().result);

        MAILHOST_REQUEST request = MailRecordOfLastCall();
        EXPECT_EQ(MAILHOST_CHOOSECOMMAND, request.call);
        EXPECT_EQ(c.recordedCommand, request.command);
        EXPECT_EQ(c.recordedBody, request.body);
        EXPECT_EQ(c.id ? Bytes(c.id->lpb, c.id->lpb + c.id->cb) : Bytes(), request.entryId);
        EXPECT_FALSE(request.to || request.subject || request.messageClass);
    }
    // Only the accepted calls went on to the messaging application.
    EXPECT_EQ(accepted, LaunchesOf("\\Windows\\tmail.exe").size());
}

TEST_F(StoreTest, ShownMenusKeepTheirMenuAndMessage)
{
    Bytes inboxId = GetProp(store.get(), PR_STORE_INBOX_ENTRYID).bin;
    Bytes messageId = EntryId(NewMessage(Folder(PR_STORE_INBOX_ENTRYID).get()).get());
    SBinary inbox{ULONG(inboxId.size()), inboxId.data()};
    SBinary message{ULONG(messageId.size()), messageId.data()};
    const std::string key = " key=" + std::to_string(Crc16Xmodem(messageId));

    struct {
        MAILHOST_MENU menu;
        const SBinary *id;
        HRESULT result;
        std::string arguments;
    } cases[] = {
        {MAILHOST_MENU_MAIN, nullptr, S_OK, "menu=Main -"},
        {MAILHOST_MENU_MAIN, &message, S_OK, "menu=Main " + MailRecordHex(messageId) + key},
        {MAILHOST_MENU_CONTEXT, &message, S_OK, "menu=Context " + MailRecordHex(messageId) + key},
        // A Context menu is a message's; a folder is none.
        {MAILHOST_MENU_CONTEXT, nullptr, E_INVALIDARG, "menu=Context -"},
        {MAILHOST_MENU_CONTEXT, &inbox, MAPI_E_NOT_FOUND, "menu=Context " + MailRecordHex(inboxId)},
        {MAILHOST_MENU_CONVERSATION, &message, S_OK, "menu=Conversation " + MailRecordHex(messageId) + key},
        // A conversation needs its message.
        {MAILHOST_MENU_CONVERSATION, nullptr, MAPI_E_NOT_FOUND, "menu=Conversation -"},
        {MAILHOST_MENU_CONVERSATION, &inbox, MAPI_E_NOT_FOUND, "menu=Conversation " + MailRecordHex(inboxId)},
        {MAILHOST_MENU(7), nullptr, E_INVALIDARG, "menu=7 -"},
    };
    size_t accepted = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments);
        ASSERT_EQ(c.result, MailHost_ShowMenu(c.menu, c.id));
        accepted += c.result == S_OK;
        std::vector<TEST_MAIL_CALL> calls = Test_ReadMailCalls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ("MailHost_ShowMenu", calls.back().call);
        EXPECT_EQ(c.arguments, calls.back().arguments);
        MAILHOST_REQUEST request = MailRecordOfLastCall();
        EXPECT_EQ(MAILHOST_SHOWMENU, request.call);
        EXPECT_EQ(c.result == S_OK ? DWORD(c.menu) : 0u, request.command);
    }
    EXPECT_EQ(accepted, LaunchesOf("\\Windows\\tmail.exe").size());
}

TEST_F(StoreTest, OnlyDraftsAndTheOutboxCarryTheUnsentFolderBits)
{
    const struct {
        ULONG folder;
        LONG flags;
    } cases[] = {{PR_STORE_DRAFTS_ENTRYID, LONG(CE_FOLDER_DRAFTS)},
                 {PR_IPM_OUTBOX_ENTRYID, LONG(CE_FOLDER_OUTBOX)},
                 {PR_STORE_INBOX_ENTRYID, 0},
                 {PR_IPM_SENTMAIL_ENTRYID, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder);
        const Prop flags = GetProp(Folder(c.folder).get(), PR_CE_FOLDER_FLAGS);
        EXPECT_TRUE(flags.ok);
        EXPECT_EQ(c.flags, flags.l);
    }
    // Computed: no one sets it.
    SPropValue value{};
    value.ulPropTag = PR_CE_FOLDER_FLAGS;
    EXPECT_EQ(MAPI_E_COMPUTED, Folder(PR_STORE_INBOX_ENTRYID)->SetProps(1, &value, nullptr));
}
