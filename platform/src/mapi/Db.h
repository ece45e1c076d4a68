// The message store database of a device (store.db beside the registry's):
// stores, their folders and messages, typed properties, recipient rows, the
// change journal that advise sinks read and the record of Mail* calls.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "internal/DeviceDb.h"
#include "platform/mapi.h"

namespace plat::mapi {

using Identity = std::array<BYTE, 16>;

constexpr ULONG kEntryIdSize = 40;
constexpr ULONG kMaxKey = 65535;

// What an entry id names; the salt only serves the key and is not checked.
struct EntryRef {
    Identity store{};
    ULONG type = 0;
    int64_t row = 0;
};

std::vector<BYTE> MakeEntryId(const Identity &store, ULONG type, int64_t row, ULONG salt);
std::optional<EntryRef> ParseEntryId(const BYTE *id, ULONG cb);
// The salt that makes the key of the entry id exactly `key`; nothing when no
// salt does.
std::optional<ULONG> SaltForKey(const Identity &store, ULONG type, int64_t row, ULONG key);
// CRC-16/XMODEM, the key of an entry id.
uint16_t Crc16(std::span<const BYTE> bytes);

// One stored property value.
struct StoredProp {
    ULONG tag = 0;
    int64_t number = 0;          // PT_LONG, PT_I2, PT_BOOLEAN, PT_I8, PT_SYSTIME
    std::vector<BYTE> bytes;     // PT_UNICODE (UTF-16 units), PT_BINARY
};

struct ObjectRow {
    int64_t row = 0;
    int64_t store = 0;
    ULONG type = 0;
    int64_t parent = 0;
    ULONG key = 0;
    ULONG salt = 0;
    bool fixed = false;
    uint64_t modified = 0;
};

// One attachment of a message: its row and its number.
struct AttachmentRow {
    int64_t row = 0;
    ULONG number = 0;
};

struct StoreRow {
    int64_t row = 0;
    Identity identity{};
};

// Properties of a store are kept under the negated store row, so one table
// serves stores, folders and messages.
inline int64_t StoreOwner(int64_t storeRow) { return -storeRow; }

// The stored form of a value given to SetProps or ModifyRecipients; nothing
// for types the store does not keep.
std::optional<StoredProp> ToStored(const SPropValue &value);

class Db {
public:
    // Opens the device's store.db, creating the schema and, unless told
    // otherwise, on the first logon of the device the store "SMS".
    HRESULT Open(bool createFirstStore = true);

    devicedb::Database &Sql() { return m_db; }
    // Serialises the calls made on this connection.
    std::recursive_mutex &Lock() { return m_lock; }

    std::vector<StoreRow> Stores();
    std::optional<StoreRow> StoreByIdentity(const Identity &identity);
    std::optional<ObjectRow> Object(int64_t row);
    std::optional<ObjectRow> Resolve(const EntryRef &ref);
    std::vector<BYTE> EntryIdOf(const ObjectRow &object);
    std::vector<BYTE> StoreEntryId(int64_t storeRow);
    std::optional<Identity> IdentityOf(int64_t storeRow);

    std::vector<StoredProp> Props(int64_t owner);
    std::optional<StoredProp> Prop(int64_t owner, ULONG propId);
    HRESULT PutProp(int64_t owner, const StoredProp &prop);

    // Children of a folder in row order: messages or folders.
    std::vector<int64_t> Children(int64_t folder, ULONG type);
    LONG CountChildren(int64_t folder, ULONG type, bool unreadOnly);
    std::optional<int64_t> FolderByName(int64_t parent, std::u16string_view name);
    // A new display name of a folder, unique among its siblings.
    HRESULT RenameFolder(const ObjectRow &folder, const StoredProp &name);

    // New folder or message in `parent` with a fresh key; the row or nothing
    // when no key is free.
    std::optional<int64_t> CreateObject(int64_t store, ULONG type, int64_t parent, const std::u16string *name);
    HRESULT DeleteObject(int64_t row);
    HRESULT SetParent(int64_t row, int64_t parent);
    // Properties, recipient rows and attachments of one message onto another.
    HRESULT CopyContent(int64_t from, int64_t to);
    HRESULT Touch(int64_t row);

    std::vector<std::vector<StoredProp>> Recipients(int64_t message);
    HRESULT PutRecipients(int64_t message, const ADRLIST &list, bool append);

    // Attachments of a message in number order.
    std::vector<AttachmentRow> Attachments(int64_t message);
    std::optional<int64_t> Attachment(int64_t message, ULONG number);
    bool HasAttachments(int64_t message);
    // A new attachment without data; its number, or nothing.
    std::optional<ULONG> CreateAttachment(int64_t message);
    HRESULT DeleteAttachment(int64_t attachment);
    // Its stored properties with the computed number and size; the data
    // only when asked for (and written). Nothing when the row is gone.
    std::optional<std::vector<StoredProp>> AttachmentProps(int64_t attachment, bool withData);
    // PR_ATTACH_DATA_BIN goes to the data.
    HRESULT PutAttachmentProp(int64_t attachment, const StoredProp &prop);
    // Nothing when the row is gone or no data was written.
    std::optional<std::vector<BYTE>> AttachmentData(int64_t attachment);
    // MAPI_E_NOT_ENOUGH_MEMORY over MAX_ATTACH_DATA bytes.
    HRESULT PutAttachmentData(int64_t attachment, std::span<const BYTE> data);

    // A journal row for advise sinks, in the caller's transaction.
    struct Change {
        ULONG event = 0;
        int64_t store = 0;
        std::vector<BYTE> id, parent, oldId, oldParent;
        ULONG objType = 0;
        std::vector<ULONG> tags;
    };
    HRESULT Journal(const Change &change);
    // Commits; a transaction that wrote journal rows also lets go of the
    // rows no sink needs any more, brings the platform's unread count of
    // the "SMS" Inbox up to date when it changed messages there, and wakes
    // this process's notification thread.
    bool Commit(devicedb::Transaction &tx);

private:
    HRESULT CreateFirstStore();
    HRESULT CopyAttachments(int64_t from, int64_t to);
    std::optional<ULONG> NextKey(int64_t store);

    devicedb::Database m_db;
    std::recursive_mutex m_lock;
    bool m_journaled = false;
    // Folders whose unread messages the journaled changes may have changed.
    std::vector<int64_t> m_unreadFolders;
};

// Whether the store is the one named "SMS", in any case.
bool IsSmsStore(Db &db, int64_t storeRow);

// Makes the stores of a device that has none yet; the one named "SMS" in any
// case gets the folders. Runs inside the caller's write transaction.
HRESULT CreateStores(Db &db, const std::vector<std::u16string> &names);

// UTC time of the platform clock as 100-ns intervals since 1601.
uint64_t NowFileTime();

}  // namespace plat::mapi
