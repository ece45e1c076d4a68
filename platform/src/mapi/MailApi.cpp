// The messaging host's calls: each is answered and recorded in the store
// database, where tests and the tessaly tool read them back.
#include <cstdio>
#include <mutex>

#include "internal/Clock.h"
#include "internal/Utf.h"
#include "mapi/Objects.h"
#include "platform/kernel.h"
#include "platform/systime.h"
#include "platform/testing.h"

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

void Record(Db &db, const char *call, const std::string &arguments, HRESULT result)
{
    devicedb::Transaction tx(db.Sql(), devicedb::Transaction::Kind::Write);
    devicedb::Statement q = db.Sql().Query("INSERT INTO mail_calls(time, pid, call, args, result) VALUES(?, ?, ?, ?, ?)");
    q.Bind(1, std::u16string_view(FromUtf8(IsoTime(NowFileTime()))));
    q.Bind(2, int64_t(GetCurrentProcessId()));
    q.Bind(3, std::u16string_view(FromUtf8(call)));
    q.Bind(4, std::u16string_view(FromUtf8(arguments)));
    q.Bind(5, int64_t(result));
    if (tx.Status() == ERROR_SUCCESS && q.Run() == ERROR_SUCCESS)
        tx.Commit();
}

HRESULT ShowEntry(const char *call, const SBinary *id, ULONG wantedType)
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
    Record(db, call, arguments, result);
    return result;
}

}  // namespace

}  // namespace plat::mapi

using namespace plat::mapi;

PLATFORM_API HRESULT MailSwitchToFolder(const SBinary *folder)
{
    return ShowEntry("MailSwitchToFolder", folder, MAPI_FOLDER);
}

PLATFORM_API HRESULT MailDisplayMessage(const SBinary *message)
{
    return ShowEntry("MailDisplayMessage", message, MAPI_MESSAGE);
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
        for (DWORD i = 0; request->ppszAttachments && i < request->cAttachments; ++i)
            arguments += (i ? "|" : "") + Text(request->ppszAttachments[i]);
        arguments += " account=" + Text(request->pszAccount) + " class=" + Text(request->pszMsgClass);
    }
    Record(db, "MailComposeMessage", arguments, result);
    return result;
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
