// The messaging host's calls: each is answered and recorded in the store
// database, where tests and the tessaly tool read them back.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string_view>

#include "internal/Clock.h"
#include "internal/Device.h"
#include "internal/Journal.h"
#include "internal/Utf.h"
#include "mapi/Objects.h"
#include "platform/kernel.h"
#include "platform/systime.h"
#include "platform/testing.h"
#include "platform/user.h"

namespace plat::mapi {

namespace {

std::string IsoTime(uint64_t fileTime)
{
    FILETIME ft{DWORD(fileTime), DWORD(fileTime >> 32)};
    SYSTEMTIME st{};
    FileTimeToSystemTime(&ft, &st);
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02uZ", st.wYear, st.wMonth, st.wDay, st.wHour,
                  st.wMinute, st.wSecond);
    return text;
}

std::string Hex(const BYTE *bytes, ULONG cb)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (ULONG i = 0; bytes && i < cb; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text.empty() ? "-" : text;
}

std::string Text(LPCWSTR text)
{
    return text ? ToUtf8(text) : "-";
}

// The object an id names in the store "SMS", with its row.
std::optional<ObjectRow> InSmsStore(Db &db, const SBinary *id)
{
    std::optional<EntryRef> ref = id ? ParseEntryId(id->lpb, id->cb) : std::nullopt;
    std::optional<ObjectRow> object = ref ? db.Resolve(*ref) : std::nullopt;
    if (!object || !IsSmsStore(db, object->store))
        return std::nullopt;
    return object;
}

std::string DisplayName(Db &db, int64_t row)
{
    std::optional<StoredProp> name = db.Prop(row, PROP_ID(PR_DISPLAY_NAME));
    if (!name || PROP_TYPE(name->tag) != PT_UNICODE)
        return "-";
    return ToUtf8(
        std::u16string_view(reinterpret_cast<const char16_t *>(name->bytes.data()), name->bytes.size() / sizeof(WCHAR)));
}

// The texts of a compose request in the order of their columns.
constexpr LPCWSTR MAILCOMPOSEMESSAGE::*kComposeTexts[] = {
    &MAILCOMPOSEMESSAGE::pszTo,      &MAILCOMPOSEMESSAGE::pszCc,   &MAILCOMPOSEMESSAGE::pszBcc,
    &MAILCOMPOSEMESSAGE::pszSubject, &MAILCOMPOSEMESSAGE::pszBody, &MAILCOMPOSEMESSAGE::pszAccount,
    &MAILCOMPOSEMESSAGE::pszMsgClass};
constexpr std::optional<std::u16string> MAILHOST_REQUEST::*kRequestTexts[] = {
    &MAILHOST_REQUEST::to,      &MAILHOST_REQUEST::cc,   &MAILHOST_REQUEST::bcc,
    &MAILHOST_REQUEST::subject, &MAILHOST_REQUEST::body, &MAILHOST_REQUEST::account,
    &MAILHOST_REQUEST::messageClass};
// Parameters of the insert; the reader's columns are one lower.
constexpr int kEntryIdParam = 6;
constexpr int kFlagsParam = 7;
constexpr int kFirstTextParam = 8;
constexpr int kBodyParam = kFirstTextParam + 4;
constexpr int kAttachmentsParam = kFirstTextParam + int(std::size(kComposeTexts));
static_assert(kComposeTexts[kBodyParam - kFirstTextParam] == &MAILCOMPOSEMESSAGE::pszBody);

struct CallName {
    MAILHOST_CALL call;
    const char *name;
};
constexpr CallName kCallNames[] = {{MAILHOST_SWITCHTOFOLDER, "MailSwitchToFolder"},
                                   {MAILHOST_DISPLAYMESSAGE, "MailDisplayMessage"},
                                   {MAILHOST_COMPOSEMESSAGE, "MailComposeMessage"},
                                   {MAILHOST_CHOOSECOMMAND, "MailHost_ChooseCommand"},
                                   {MAILHOST_SHOWMENU, "MailHost_ShowMenu"}};

struct CommandName {
    MAILHOST_COMMAND command;
    const char *name;
};
constexpr CommandName kCommandNames[] = {{MAILHOST_COMMAND_REPLY, "Reply"},
                                         {MAILHOST_COMMAND_REPLYALL, "ReplyAll"},
                                         {MAILHOST_COMMAND_FORWARD, "Forward"}};

// The command's name; nothing for a number that is none of them.
std::optional<std::string> CommandNameOf(DWORD command)
{
    for (const CommandName &entry : kCommandNames) {
        if (entry.command == command)
            return entry.name;
    }
    return std::nullopt;
}

const char *NameOf(MAILHOST_CALL call)
{
    for (const CallName &entry : kCallNames) {
        if (entry.call == call)
            return entry.name;
    }
    return "";
}

std::optional<MAILHOST_CALL> CallNamed(std::string_view name)
{
    for (const CallName &entry : kCallNames) {
        if (name == entry.name)
            return entry.call;
    }
    return std::nullopt;
}

// The sequence of the last call this thread recorded, for tests that read
// their own call back while other processes of the device make theirs.
thread_local LONGLONG t_lastCall = 0;

// Every path followed by a NUL unit, which no path holds; a null path names
// no file and is left out.
std::u16string JoinedPaths(const MAILCOMPOSEMESSAGE &request)
{
    std::u16string joined;
    for (DWORD i = 0; request.ppszAttachments && i < request.cAttachments; ++i) {
        if (request.ppszAttachments[i]) {
            joined += request.ppszAttachments[i];
            joined += u'\0';
        }
    }
    return joined;
}

std::vector<std::u16string> SplitPaths(const std::u16string &joined)
{
    std::vector<std::u16string> paths;
    for (size_t start = 0, end; (end = joined.find(u'\0', start)) != std::u16string::npos; start = end + 1)
        paths.push_back(joined.substr(start, end - start));
    return paths;
}

// What one call records: the args text for people, and beside it what the
// messaging host reads back.
struct CallRecord {
    MAILHOST_CALL call;
    std::string arguments;
    HRESULT result;
    const SBinary *entryId = nullptr;
    const MAILCOMPOSEMESSAGE *compose = nullptr;
    // A chosen command that was accepted: its number and body.
    std::optional<DWORD> command = std::nullopt;
    LPCWSTR body = nullptr;
};

void BindCompose(devicedb::Statement &q, const MAILCOMPOSEMESSAGE &request)
{
    q.Bind(kFlagsParam, int64_t(request.dwFlags));
    int column = kFirstTextParam;
    for (LPCWSTR MAILCOMPOSEMESSAGE::*text : kComposeTexts) {
        if (request.*text)
            q.Bind(column, std::u16string_view(request.*text));
        ++column;
    }
    q.Bind(kAttachmentsParam, std::u16string_view(JoinedPaths(request)));
}

// The call's sequence number; 0 when it could not be recorded.
LONGLONG Record(Db &db, const CallRecord &record)
{
    devicedb::Transaction tx(db.Sql(), devicedb::Transaction::Kind::Write);
    devicedb::Statement q = db.Sql().Query(
        "INSERT INTO mail_calls(time, pid, call, args, result, entry_id, flags, to_text, cc_text, bcc_text,"
        " subject_text, body_text, account_text, class_text, attachments)"
        " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    q.Bind(1, std::u16string_view(FromUtf8(IsoTime(NowFileTime()))));
    q.Bind(2, int64_t(GetCurrentProcessId()));
    q.Bind(3, std::u16string_view(FromUtf8(NameOf(record.call))));
    q.Bind(4, std::u16string_view(FromUtf8(record.arguments)));
    q.Bind(5, int64_t(record.result));
    if (record.entryId && record.entryId->lpb)
        q.Bind(kEntryIdParam, std::span<const BYTE>(record.entryId->lpb, record.entryId->cb));
    if (record.compose)
        BindCompose(q, *record.compose);
    if (record.command) {
        q.Bind(kFlagsParam, int64_t(*record.command));
        if (record.body)
            q.Bind(kBodyParam, std::u16string_view(record.body));
    }
    t_lastCall = 0;
    if (tx.Status() == ERROR_SUCCESS && q.Run() == ERROR_SUCCESS) {
        LONGLONG sequence = db.Sql().LastInsertId();
        if (tx.Commit() == ERROR_SUCCESS)
            t_lastCall = sequence;
    }
    return t_lastCall;
}

void ReadCompose(const devicedb::Statement &q, MAILHOST_REQUEST &request)
{
    request.flags = DWORD(q.Int(kFlagsParam - 1));
    int column = kFirstTextParam - 1;
    for (std::optional<std::u16string> MAILHOST_REQUEST::*text : kRequestTexts) {
        if (!q.IsNull(column))
            request.*text = q.Text(column);
        ++column;
    }
    request.attachments = SplitPaths(q.Text(kAttachmentsParam - 1));
}

// Hands a recorded call to the messaging host, which reads it back by its
// sequence number: to the host's window when one runs on the device, else
// to a host started for it. Nothing waits for the host to serve it.
bool HandToHost(LONGLONG sequence)
{
    HWND host = FindWindowW(MAILHOST_WINDOW_CLASS, nullptr);
    if (host && PostMessageW(host, WM_MAILHOST_REQUEST, WPARAM(sequence), 0))
        return true;
    const std::u16string args = u"-RunInBKG -call " + FromUtf8(std::to_string(sequence));
    return CreateProcessW(MAILHOST_PROGRAM, args.c_str(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                          nullptr) != FALSE;
}

void RecordResult(Db &db, LONGLONG sequence, HRESULT result)
{
    devicedb::Statement q = db.Sql().Query("UPDATE mail_calls SET result = ? WHERE seq = ?");
    q.Bind(1, int64_t(result));
    q.Bind(2, int64_t(sequence));
    q.Run();
}

// A call answered with S_OK is the host's to serve; one that cannot reach
// the host fails, and its record says so.
HRESULT RecordAndHandOn(Db &db, const CallRecord &record)
{
    const LONGLONG sequence = Record(db, record);
    if (record.result != S_OK)
        return record.result;
    if (sequence && HandToHost(sequence))
        return S_OK;
    if (sequence)
        RecordResult(db, sequence, E_FAIL);
    return E_FAIL;
}

HRESULT ShowEntry(MAILHOST_CALL call, const SBinary *id, ULONG wantedType)
{
    Db db;
    if (FAILED(db.Open()))
        return E_FAIL;
    std::optional<ObjectRow> object = InSmsStore(db, id);
    std::string arguments = Hex(id ? id->lpb : nullptr, id ? id->cb : 0);
    HRESULT result = MAPI_E_NOT_FOUND;
    if (object && object->type == wantedType) {
        result = S_OK;
        arguments += wantedType == MAPI_FOLDER ? " folder=" + DisplayName(db, object->row)
                                               : " key=" + std::to_string(object->key);
    }
    return RecordAndHandOn(db, CallRecord{call, arguments, result, id});
}

}  // namespace

}  // namespace plat::mapi

using namespace plat::mapi;

PLATFORM_API HRESULT MailSwitchToFolder(const SBinary *folder)
{
    return ShowEntry(MAILHOST_SWITCHTOFOLDER, folder, MAPI_FOLDER);
}

PLATFORM_API HRESULT MailDisplayMessage(const SBinary *message)
{
    return ShowEntry(MAILHOST_DISPLAYMESSAGE, message, MAPI_MESSAGE);
}

PLATFORM_API HRESULT MailComposeMessage(MAILCOMPOSEMESSAGE *request)
{
    Db db;
    if (FAILED(db.Open()))
        return E_FAIL;
    HRESULT result = (request && request->cbSize == sizeof(MAILCOMPOSEMESSAGE)) ? S_OK : E_INVALIDARG;
    std::string arguments = "-";
    if (result == S_OK) {
        arguments = "to=" + Text(request->pszTo) + " cc=" + Text(request->pszCc) + " bcc=" + Text(request->pszBcc) +
                    " subject=" + Text(request->pszSubject) + " body=" + Text(request->pszBody) + " attachments=";
        // Appended piece by piece: gcc 12 at -O3 takes a literal put before
        // a temporary string for an overflowing copy.
        for (DWORD i = 0; request->ppszAttachments && i < request->cAttachments; ++i) {
            if (i)
                arguments += '|';
            arguments += Text(request->ppszAttachments[i]);
        }
        arguments += " account=" + Text(request->pszAccount) + " class=" + Text(request->pszMsgClass);
    }
    return RecordAndHandOn(
        db, CallRecord{MAILHOST_COMPOSEMESSAGE, arguments, result, nullptr, result == S_OK ? request : nullptr});
}

PLATFORM_API HRESULT MailHost_ChooseCommand(MAILHOST_COMMAND command, const SBinary *message, LPCWSTR body)
{
    Db db;
    if (FAILED(db.Open()))
        return E_FAIL;
    const std::optional<std::string> name = CommandNameOf(command);
    std::optional<ObjectRow> object = InSmsStore(db, message);
    std::string arguments = Hex(message ? message->lpb : nullptr, message ? message->cb : 0) +
                            " command=" + name.value_or(std::to_string(command));
    HRESULT result = E_INVALIDARG;
    if (name) {
        result = object && object->type == MAPI_MESSAGE ? S_OK : MAPI_E_NOT_FOUND;
        if (result == S_OK)
            arguments += " key=" + std::to_string(object->key);
        arguments += " body=" + Text(body);
    }
    CallRecord record{MAILHOST_CHOOSECOMMAND, arguments, result, message};
    if (result == S_OK) {
        record.command = command;
        record.body = body;
    }
    return RecordAndHandOn(db, record);
}

PLATFORM_API HRESULT MailHost_ShowMenu(MAILHOST_MENU menu, const SBinary *message)
{
    Db db;
    if (FAILED(db.Open()))
        return E_FAIL;
    const bool known =
        menu == MAILHOST_MENU_MAIN || menu == MAILHOST_MENU_CONTEXT || menu == MAILHOST_MENU_CONVERSATION;
    std::string arguments = std::string("menu=") + (menu == MAILHOST_MENU_MAIN           ? "Main"
                                                    : menu == MAILHOST_MENU_CONTEXT      ? "Context"
                                                    : menu == MAILHOST_MENU_CONVERSATION ? "Conversation"
                                                                                         : std::to_string(menu)) +
                            " " + Hex(message ? message->lpb : nullptr, message ? message->cb : 0);
    HRESULT result = S_OK;
    if (!known || (menu == MAILHOST_MENU_CONTEXT && !message)) {
        result = E_INVALIDARG;
    } else if (menu == MAILHOST_MENU_CONVERSATION && !message) {
        // A conversation is always some message's.
        result = MAPI_E_NOT_FOUND;
    } else if (message) {
        std::optional<ObjectRow> object = InSmsStore(db, message);
        result = object && object->type == MAPI_MESSAGE ? S_OK : MAPI_E_NOT_FOUND;
        if (result == S_OK)
            arguments += " key=" + std::to_string(object->key);
    }
    CallRecord record{MAILHOST_SHOWMENU, arguments, result, message};
    if (result == S_OK)
        record.command = menu;
    return RecordAndHandOn(db, record);
}

PLATFORM_API BOOL MailHost_WriteMenu(LPCWSTR lines)
{
    // Written aside and renamed, so a reader never sees half a menu.
    const std::string path = plat::DeviceFile("messaging.menu");
    const std::string written = path + ".new";
    {
        std::ofstream out(written, std::ios::binary | std::ios::trunc);
        out << plat::ToUtf8(lines ? lines : u"");
        if (!out.flush())
            return FALSE;
    }
    return std::rename(written.c_str(), path.c_str()) == 0;
}

PLATFORM_API std::vector<TEST_MAIL_CALL> Test_ReadMailCalls()
{
    std::vector<TEST_MAIL_CALL> calls;
    Db db;
    if (FAILED(db.Open()))
        return calls;
    plat::devicedb::Statement q = db.Sql().Query("SELECT seq, time, pid, call, args, result FROM mail_calls ORDER BY seq");
    while (q.Step() == SQLITE_ROW) {
        calls.push_back(TEST_MAIL_CALL{q.Int(0), plat::ToUtf8(q.Text(1)), DWORD(q.Int(2)), plat::ToUtf8(q.Text(3)),
                                       plat::ToUtf8(q.Text(4)), HRESULT(q.Int(5))});
    }
    return calls;
}

PLATFORM_API LONGLONG Test_LastMailCallSequence()
{
    return t_lastCall;
}

PLATFORM_API HRESULT MailHost_ReadRequest(LONGLONG sequence, MAILHOST_REQUEST *request)
{
    if (!request)
        return E_INVALIDARG;
    Db db;
    if (FAILED(db.Open()))
        return E_FAIL;
    // The columns in the order of the insert's parameters.
    plat::devicedb::Statement q = db.Sql().Query(
        "SELECT time, pid, call, args, result, entry_id, flags, to_text, cc_text, bcc_text, subject_text,"
        " body_text, account_text, class_text, attachments FROM mail_calls WHERE seq = ?");
    q.Bind(1, int64_t(sequence));
    std::optional<MAILHOST_CALL> call = q.Step() == SQLITE_ROW ? CallNamed(plat::ToUtf8(q.Text(2))) : std::nullopt;
    if (!call)
        return MAPI_E_NOT_FOUND;
    *request = MAILHOST_REQUEST{};
    request->call = *call;
    std::span<const BYTE> id = q.Bytes(kEntryIdParam - 1);
    request->entryId.assign(id.begin(), id.end());
    // Calls recorded before the texts had columns of their own carry none.
    if (*call == MAILHOST_COMPOSEMESSAGE && !q.IsNull(kFlagsParam - 1))
        ReadCompose(q, *request);
    // A refused command recorded neither its number nor its body.
    if (*call == MAILHOST_SHOWMENU && !q.IsNull(kFlagsParam - 1))
        request->command = DWORD(q.Int(kFlagsParam - 1));
    if (*call == MAILHOST_CHOOSECOMMAND && !q.IsNull(kFlagsParam - 1)) {
        request->command = DWORD(q.Int(kFlagsParam - 1));
        if (!q.IsNull(kBodyParam - 1))
            request->body = q.Text(kBodyParam - 1);
    }
    return S_OK;
}

PLATFORM_API void MailHost_AppendJournal(const char *kind, LPCWSTR msgClass, HRESULT result, DWORD status,
                                         LONGLONG sequence, const SBinary *message)
{
    char hr[16];
    std::snprintf(hr, sizeof hr, "0x%08X", unsigned(result));
    // The key the store's tools name the message by, from its id alone: the
    // message may be gone by the time its form's last line is written.
    const std::string key = message && message->lpb && message->cb
                                ? std::to_string(Crc16(std::span<const BYTE>(message->lpb, message->cb)))
                                : "-";
    plat::AppendJournal("messaging.journal",
                        {plat::JournalTime(), kind ? kind : "", msgClass ? plat::ToUtf8(msgClass) : "-", hr,
                         std::to_string(status), "seq=" + std::to_string(sequence), "key=" + key});
}
