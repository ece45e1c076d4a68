#include "mapi/UnreadCount.h"

#include <algorithm>

#include "platform/holders.h"
#include "platform/registry.h"

namespace plat::mapi {

namespace {

// The Inbox folder of the first store named "SMS".
std::optional<int64_t> SmsInbox(Db &db)
{
    for (const StoreRow &store : db.Stores()) {
        if (!IsSmsStore(db, store.row))
            continue;
        std::optional<StoredProp> id = db.Prop(StoreOwner(store.row), PROP_ID(PR_STORE_INBOX_ENTRYID));
        std::optional<EntryRef> ref =
            id && PROP_TYPE(id->tag) == PT_BINARY ? ParseEntryId(id->bytes.data(), ULONG(id->bytes.size()))
                                                  : std::nullopt;
        std::optional<ObjectRow> inbox = ref ? db.Resolve(*ref) : std::nullopt;
        if (inbox && inbox->type == MAPI_FOLDER)
            return inbox->row;
    }
    return std::nullopt;
}

// An unchanged count is not written again: watchers hear only of changes.
void WriteCount(DWORD count)
{
    RegKeyHandle key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SMS_UNREAD_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Out(),
                        nullptr) != ERROR_SUCCESS)
        return;
    DWORD stored = 0;
    DWORD type = 0;
    DWORD size = sizeof stored;
    if (RegQueryValueExW(key.Get(), SMS_UNREAD_VALUE, nullptr, &type, reinterpret_cast<BYTE *>(&stored), &size) ==
            ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof stored && stored == count)
        return;
    RegSetValueExW(key.Get(), SMS_UNREAD_VALUE, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&count), sizeof count);
}

}  // namespace

void PublishSmsUnread(Db &db)
{
    devicedb::Transaction tx(db.Sql(), devicedb::Transaction::Kind::Write);
    if (tx.Status() != ERROR_SUCCESS)
        return;
    if (std::optional<int64_t> inbox = SmsInbox(db))
        WriteCount(DWORD(db.CountChildren(*inbox, MAPI_MESSAGE, true)));
}

void PublishSmsUnreadAfter(Db &db, const std::vector<int64_t> &changedFolders)
{
    if (changedFolders.empty())
        return;
    std::optional<int64_t> inbox = SmsInbox(db);
    if (inbox && std::find(changedFolders.begin(), changedFolders.end(), *inbox) != changedFolders.end())
        PublishSmsUnread(db);
}

}  // namespace plat::mapi
