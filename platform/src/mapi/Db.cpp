/*
 * Keeps message stores in an SQLite database: stores, their folders and messages, typed
 * properties, recipients, attachments and a journal of changes. Callers name an object by entry
 * id, which is parsed and resolved to a row number, and the other methods work on that number.
 * Methods that take several steps do not undo the earlier ones on failure, so they belong inside a
 * transaction of the caller. A change that sinks should hear of is passed to Journal within that
 * transaction, and Db::Commit then ends it. Journal leaves a flag and a list of folders in the
 * object, which Commit uses to trim the journal, publish unread counts and wake the sinks.
 */
#include "mapi/Db.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <random>
#include <utility>

#include "internal/Clock.h"
#include "internal/Device.h"
#include "internal/Utf.h"
#include "mapi/Notify.h"
#include "mapi/UnreadCount.h"

namespace plat::mapi {

namespace {

using devicedb::Statement;
using devicedb::Transaction;

// Journal rows older than this are of no use to any sink.
constexpr int64_t kJournalKeepMs = 10 * 60 * 1000;

// Version 1: stores, their folders and messages (one table, rows never
// reused), typed properties of all three under one owner number, recipient
// rows, the journal advise sinks read, and the record of Mail* calls.
constexpr const char *kTables =
    "CREATE TABLE IF NOT EXISTS stores(id INTEGER PRIMARY KEY AUTOINCREMENT, identity BLOB NOT NULL UNIQUE,"
    " cursor INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS objects(id INTEGER PRIMARY KEY AUTOINCREMENT, store INTEGER NOT NULL,"
    " type INTEGER NOT NULL, parent INTEGER NOT NULL, key INTEGER NOT NULL, salt INTEGER NOT NULL DEFAULT 0,"
    " fixed INTEGER NOT NULL DEFAULT 0, name BLOB, modified INTEGER NOT NULL DEFAULT 0);"
    "CREATE UNIQUE INDEX IF NOT EXISTS objects_key ON objects(store, key);"
    "CREATE UNIQUE INDEX IF NOT EXISTS folder_names ON objects(parent, name) WHERE name IS NOT NULL;"
    "CREATE INDEX IF NOT EXISTS objects_parent ON objects(parent, type);"
    "CREATE TABLE IF NOT EXISTS props(owner INTEGER NOT NULL, id INTEGER NOT NULL, type INTEGER NOT NULL,"
    " value, PRIMARY KEY(owner, id)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS recipients(message INTEGER NOT NULL, row INTEGER NOT NULL, id INTEGER NOT NULL,"
    " type INTEGER NOT NULL, value, PRIMARY KEY(message, row, id)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS journal(seq INTEGER PRIMARY KEY AUTOINCREMENT, time INTEGER NOT NULL,"
    " store INTEGER NOT NULL, event INTEGER NOT NULL, objtype INTEGER NOT NULL, id BLOB, parent BLOB,"
    " old_id BLOB, old_parent BLOB, tags BLOB);"
    "CREATE TABLE IF NOT EXISTS mail_calls(seq INTEGER PRIMARY KEY AUTOINCREMENT, time TEXT NOT NULL,"
    " pid INTEGER NOT NULL, call TEXT NOT NULL, args BLOB NOT NULL, result INTEGER NOT NULL);";

// Version 2: the journal by time, so that letting go of old rows reads only
// them and not every row of the last ten minutes.
constexpr const char *kJournalByTime = "CREATE INDEX IF NOT EXISTS journal_by_time ON journal(time);";

// Version 3: each Mail* call also as the messaging host reads it back: the
// entry id bytes, and for a compose the flags word, every text in a column
// of its own (NULL for a null text) and the attachment paths, each ended by
// a NUL unit. The args text stays for the people who read the record.
constexpr const char *kMailRequests = "ALTER TABLE mail_calls ADD COLUMN entry_id BLOB;"
                                      "ALTER TABLE mail_calls ADD COLUMN flags INTEGER;"
                                      "ALTER TABLE mail_calls ADD COLUMN to_text BLOB;"
                                      "ALTER TABLE mail_calls ADD COLUMN cc_text BLOB;"
                                      "ALTER TABLE mail_calls ADD COLUMN bcc_text BLOB;"
                                      "ALTER TABLE mail_calls ADD COLUMN subject_text BLOB;"
                                      "ALTER TABLE mail_calls ADD COLUMN body_text BLOB;"
                                      "ALTER TABLE mail_calls ADD COLUMN attachments BLOB;"
                                      "ALTER TABLE mail_calls ADD COLUMN account_text BLOB;"
                                      "ALTER TABLE mail_calls ADD COLUMN class_text BLOB;";

// Version 4: attachments of messages. Each is a row of its message by
// number, with its data (NULL until written) and its properties beside it;
// the next number of each message is kept apart from the rows, so that the
// number of a deleted attachment is never handed out again.
constexpr const char *kAttachments =
    "CREATE TABLE IF NOT EXISTS attachments(id INTEGER PRIMARY KEY AUTOINCREMENT, message INTEGER NOT NULL,"
    " num INTEGER NOT NULL, data BLOB, UNIQUE(message, num));"
    "CREATE TABLE IF NOT EXISTS attachment_props(attachment INTEGER NOT NULL, id INTEGER NOT NULL,"
    " type INTEGER NOT NULL, value, PRIMARY KEY(attachment, id)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS attachment_numbers(message INTEGER PRIMARY KEY, next INTEGER NOT NULL);";

// Stores made before versions were counted are at 0 and already have the
// tables of version 1.
constexpr devicedb::SchemaStep kSchema[] = {
    {1, kTables, nullptr}, {2, kJournalByTime, nullptr}, {3, kMailRequests, nullptr}, {4, kAttachments, nullptr}};

// A folder that CreateFolders makes under the root, with the store property that will hold its
// entry id.
struct FixedFolder {
    const char16_t *name;
    ULONG tag;
};
// Created in this order, so the order also decides their row numbers and keys within a new store.
const FixedFolder kFixedFolders[] = {
    {u"Inbox", PR_STORE_INBOX_ENTRYID},        {u"Outbox", PR_IPM_OUTBOX_ENTRYID},
    {u"Sent Items", PR_IPM_SENTMAIL_ENTRYID},  {u"Deleted Items", PR_IPM_WASTEBASKET_ENTRYID},
    {u"Drafts", PR_STORE_DRAFTS_ENTRYID},
};

// Folds every database error into E_FAIL, so callers cannot tell a broken constraint from a failed
// write.
HRESULT FromSql(LONG error)
{
    return error == ERROR_SUCCESS ? S_OK : E_FAIL;
}

// Writes the low byte first whatever the byte order of the machine: 0x0102 in two bytes becomes 02
// 01. Higher bytes that do not fit are dropped.
void PutLe(BYTE *at, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = BYTE(value >> (8 * i));
}

// Reverses PutLe by starting at the last byte, which is the highest, and shifting it up as lower
// ones are added.
uint64_t GetLe(const BYTE *at, int bytes)
{
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | at[i];
    return value;
}

// Remainders of each byte value for a 16-bit CRC with polynomial 0x1021, high bit first, built
// once on first use. For entry 1 the start value 0x0100 reaches 0x8000 after seven shifts, and the
// eighth pushes that bit out and leaves 0x1021.
const std::array<uint16_t, 256> &CrcTable()
{
    static const std::array<uint16_t, 256> table = [] {
        std::array<uint16_t, 256> t{};
        for (int i = 0; i < 256; ++i) {
            uint16_t crc = uint16_t(i << 8);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
            t[i] = crc;
        }
        return t;
    }();
    return table;
}

// Feeds one byte in: the high byte of the running CRC, mixed with the new byte, picks the table
// entry, and the low byte moves up.
uint16_t CrcStep(uint16_t crc, BYTE b)
{
    return uint16_t((crc << 8) ^ CrcTable()[((crc >> 8) ^ b) & 0xFF]);
}

// Takes the low eight bits of a fresh draw for each byte. The identity column is UNIQUE, so a
// repeat would fail the insert rather than give two stores the same identity.
Identity RandomIdentity()
{
    std::random_device random;
    Identity identity;
    for (BYTE &b : identity)
        b = BYTE(random());
    return identity;
}

// Wall clock time in milliseconds. Journal stamps rows with it and Commit trims by it, so both
// must keep using the same clock.
int64_t RealMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// A view and not a copy: the vector must stay alive and unchanged while the span is in use. Tags
// are stored in the byte order of the machine.
std::span<const BYTE> TagBytes(const std::vector<ULONG> &tags)
{
    return {reinterpret_cast<const BYTE *>(tags.data()), tags.size() * sizeof(ULONG)};
}

// Expects id, type and value in three columns side by side, starting at idColumn. Recipients
// passes 1 because its row number comes first.
StoredProp ReadProp(const Statement &q, int idColumn)
{
    StoredProp prop;
    prop.tag = PROP_TAG(ULONG(q.Int(idColumn + 1)), ULONG(q.Int(idColumn)));
    ULONG type = PROP_TYPE(prop.tag);
    if (type == PT_UNICODE || type == PT_BINARY) {
        std::span<const BYTE> bytes = q.Bytes(idColumn + 2);
        // Copied out, because SQLite keeps column memory valid only until the statement moves on
        // or ends.
        prop.bytes.assign(bytes.begin(), bytes.end());
    } else {
        prop.number = q.Int(idColumn + 2);
    }
    return prop;
}

// A message made, deleted, moved or copied, or its flags written: what can
// change how many unread messages a folder holds.
bool ChangesUnread(const Db::Change &change)
{
    if (change.objType != MAPI_MESSAGE)
        return false;
    if (change.event != fnevObjectModified)
        return true;
    // Compares ids without types, so a flags tag counts whatever type it was written with.
    return std::any_of(change.tags.begin(), change.tags.end(),
                       [](ULONG tag) { return PROP_ID(tag) == PROP_ID(PR_MESSAGE_FLAGS); });
}

// Must split the types the same way as ReadProp, or a value would be written as a blob and read
// back as a number. Text goes in as its raw UTF-16 bytes.
void BindValue(Statement &q, int index, const StoredProp &prop)
{
    ULONG type = PROP_TYPE(prop.tag);
    if (type == PT_UNICODE || type == PT_BINARY)
        q.Bind(index, std::span<const BYTE>(prop.bytes));
    else
        q.Bind(index, prop.number);
}

}  // namespace

// Copies a caller's value into the form the tables hold: numbers, booleans and times in one 64-bit
// integer, text and binary as bytes. Returns nothing for a type not listed here or for a null
// pointer where data is needed.
std::optional<StoredProp> ToStored(const SPropValue &value)
{
    StoredProp prop;
    prop.tag = value.ulPropTag;
    switch (PROP_TYPE(value.ulPropTag)) {
    case PT_I2:
        prop.number = value.Value.i;
        return prop;
    case PT_LONG:
        prop.number = value.Value.l;
        return prop;
    case PT_BOOLEAN:
        prop.number = value.Value.b;
        return prop;
    case PT_I8:
        prop.number = value.Value.li;
        return prop;
    case PT_SYSTIME:
        // Joins the two halves of the file time: high 1 and low 2 give 0x100000002.
        prop.number = int64_t((uint64_t(value.Value.ft.dwHighDateTime) << 32) | value.Value.ft.dwLowDateTime);
        return prop;
    case PT_UNICODE: {
        if (!value.Value.lpszW)
            return std::nullopt;
        // The terminator is not counted and so not stored. An empty text is valid and becomes zero
        // bytes, unlike a null one.
        size_t units = std::char_traits<char16_t>::length(value.Value.lpszW);
        auto *bytes = reinterpret_cast<const BYTE *>(value.Value.lpszW);
        prop.bytes.assign(bytes, bytes + units * sizeof(WCHAR));
        return prop;
    }
    case PT_BINARY:
        // A null pointer is accepted with a count of zero, as an empty value, and refused with any
        // other count.
        if (value.Value.bin.cb && !value.Value.bin.lpb)
            return std::nullopt;
        prop.bytes.assign(value.Value.bin.lpb, value.Value.bin.lpb + value.Value.bin.cb);
        return prop;
    default:
        return std::nullopt;
    }
}

// Starts from zero, so zero bytes at the front leave the result at zero. The four that begin an
// entry id therefore do not affect it.
uint16_t Crc16(std::span<const BYTE> bytes)
{
    uint16_t crc = 0;
    for (BYTE b : bytes)
        crc = CrcStep(crc, b);
    return crc;
}

// Lays out the id as four zero bytes, the store identity at 4, the type at 20, the row at 24 and
// the salt at 32, with zeros after it. Numbers are little-endian. ParseEntryId and SaltForKey rely
// on these offsets.
std::vector<BYTE> MakeEntryId(const Identity &store, ULONG type, int64_t row, ULONG salt)
{
    std::vector<BYTE> id(kEntryIdSize, 0);
    std::memcpy(id.data() + 4, store.data(), store.size());
    PutLe(id.data() + 20, type, 4);
    PutLe(id.data() + 24, uint64_t(row), 8);
    PutLe(id.data() + 32, salt, 4);
    return id;
}

// Accepts only the exact length and four leading zero bytes, and does not look into the database.
// Resolve does that with the result. The salt is not returned, since store, type and row are
// enough to find the object.
std::optional<EntryRef> ParseEntryId(const BYTE *id, ULONG cb)
{
    if (!id || cb != kEntryIdSize || GetLe(id, 4) != 0)
        return std::nullopt;
    EntryRef ref;
    std::memcpy(ref.store.data(), id + 4, ref.store.size());
    ref.type = ULONG(GetLe(id + 20, 4));
    ref.row = int64_t(GetLe(id + 24, 8));
    return ref;
}

// Finds the salt that makes the CRC of the whole entry id equal to the object's key. A 16-bit CRC
// differs for any two inputs that differ only within 16 adjacent bits, so each key up to 0xFFFF is
// met by exactly one salt. A larger key is never met and gives nothing.
std::optional<ULONG> SaltForKey(const Identity &store, ULONG type, int64_t row, ULONG key)
{
    std::vector<BYTE> id = MakeEntryId(store, type, row, 0);
    // The first 32 bytes, up to the salt, are the same for each attempt, so their CRC is worked
    // out once and the loop only continues it.
    uint16_t head = Crc16(std::span<const BYTE>(id.data(), 32));
    for (ULONG salt = 0; salt <= 0xFFFF; ++salt) {
        // Mirrors the end of the id as MakeEntryId writes it. The zero bytes after the salt still
        // change the CRC and cannot be left out.
        BYTE tail[8] = {BYTE(salt), BYTE(salt >> 8), 0, 0, 0, 0, 0, 0};
        uint16_t crc = head;
        for (BYTE b : tail)
            crc = CrcStep(crc, b);
        if (crc == key)
            return salt;
    }
    return std::nullopt;
}

uint64_t NowFileTime()
{
    return ClockUtc();
}

// Brings the tables up to date before anything reads them, then makes the first store if asked.
// The transaction is committed directly and not through Db::Commit, because creating stores writes
// nothing to the journal.
HRESULT Db::Open(bool createFirstStore)
{
    if (m_db.Open(DeviceFile("store.db")) != ERROR_SUCCESS || m_db.Upgrade(kSchema) != ERROR_SUCCESS)
        return E_FAIL;
    if (!createFirstStore)
        return S_OK;
    // Covers both the count of stores and the creation, so a store never becomes visible to other
    // connections without its folders.
    Transaction tx(m_db, Transaction::Kind::Write);
    if (tx.Status() != ERROR_SUCCESS || FAILED(CreateFirstStore()))
        return E_FAIL;
    return FromSql(tx.Commit());
}

// Does nothing once a store exists, whatever its name, so Open may ask for it each time.
HRESULT Db::CreateFirstStore()
{
    Statement q = m_db.Query("SELECT count(*) FROM stores");
    if (q.Step() != SQLITE_ROW)
        return E_FAIL;
    if (q.Int(0) > 0)
        return S_OK;
    return CreateStores(*this, {u"SMS"});
}

namespace {

// Makes the root and the fixed folders below it, then records their entry ids as properties of the
// store, which is how a caller gets from a store to its Inbox.
HRESULT CreateFolders(Db &db, int64_t store, int64_t storeRow)
{
    std::u16string rootName = u"SMS";
    // Parent 0 asks CreateObject to make the folder its own parent. No name is passed, which keeps
    // the root out of the index of sibling names, so its display name is written separately below.
    std::optional<int64_t> root = db.CreateObject(store, MAPI_FOLDER, 0, nullptr);
    if (!root)
        return E_FAIL;
    StoredProp name{PR_DISPLAY_NAME, 0, {}};
    auto *bytes = reinterpret_cast<const BYTE *>(rootName.data());
    name.bytes.assign(bytes, bytes + rootName.size() * sizeof(WCHAR));
    if (FAILED(db.PutProp(*root, name)))
        return E_FAIL;
    std::vector<std::pair<ULONG, int64_t>> tags = {{PR_IPM_SUBTREE_ENTRYID, *root}};
    for (const FixedFolder &fixed : kFixedFolders) {
        std::u16string folderName = fixed.name;
        std::optional<int64_t> row = db.CreateObject(store, MAPI_FOLDER, *root, &folderName);
        if (!row)
            return E_FAIL;
        tags.emplace_back(fixed.tag, *row);
    }
    // Runs after all folders exist, for the root as well as the fixed ones.
    for (auto [tag, row] : tags) {
        Statement mark = db.Sql().Query("UPDATE objects SET fixed = 1 WHERE id = ?");
        mark.Bind(1, row);
        // Read back from the table because the entry id needs the salt, which CreateObject works
        // out only after inserting the row.
        std::optional<ObjectRow> object = db.Object(row);
        if (mark.Run() != ERROR_SUCCESS || !object)
            return E_FAIL;
        StoredProp prop{tag, 0, db.EntryIdOf(*object)};
        if (FAILED(db.PutProp(StoreOwner(storeRow), prop)))
            return E_FAIL;
    }
    return S_OK;
}

}  // namespace

// Gives each name a store with a random identity, stopping at the first failure. Stores already
// inserted by then are left for the caller's transaction to undo.
HRESULT CreateStores(Db &db, const std::vector<std::u16string> &names)
{
    for (const std::u16string &name : names) {
        Identity identity = RandomIdentity();
        Statement insert = db.Sql().Query("INSERT INTO stores(identity) VALUES(?)");
        insert.Bind(1, std::span<const BYTE>(identity));
        if (insert.Run() != ERROR_SUCCESS)
            return E_FAIL;
        int64_t store = db.Sql().LastInsertId();
        StoredProp display{PR_DISPLAY_NAME, 0, {}};
        auto *bytes = reinterpret_cast<const BYTE *>(name.data());
        display.bytes.assign(bytes, bytes + name.size() * sizeof(WCHAR));
        // Store properties share the props table with folders and messages, so the row number goes
        // through StoreOwner and is not used as the owner directly.
        if (FAILED(db.PutProp(StoreOwner(store), display)))
            return E_FAIL;
        // Case is ignored, so "sms" gets folders too. Stores with other names start with no
        // folders at all, not even a root.
        if (FoldCase(name) == FoldCase(u"SMS") && FAILED(CreateFolders(db, store, store)))
            return E_FAIL;
    }
    return S_OK;
}

// Returns the stores in the order they were created, since ids only grow.
std::vector<StoreRow> Db::Stores()
{
    std::vector<StoreRow> stores;
    Statement q = m_db.Query("SELECT id, identity FROM stores ORDER BY id");
    while (q.Step() == SQLITE_ROW) {
        StoreRow store;
        store.row = q.Int(0);
        std::span<const BYTE> bytes = q.Bytes(1);
        // An identity of another length cannot be copied into the fixed array, so its row is
        // passed over, and the two lookups below do not find it either.
        if (bytes.size() != store.identity.size())
            continue;
        std::memcpy(store.identity.data(), bytes.data(), bytes.size());
        stores.push_back(store);
    }
    return stores;
}

// Searches the list from Stores, so each call reads the whole table again.
std::optional<StoreRow> Db::StoreByIdentity(const Identity &identity)
{
    for (const StoreRow &store : Stores()) {
        if (store.identity == identity)
            return store;
    }
    return std::nullopt;
}

// The reverse lookup. Entry ids carry the identity and not the store's row number, so building one
// goes through here.
std::optional<Identity> Db::IdentityOf(int64_t storeRow)
{
    for (const StoreRow &store : Stores()) {
        if (store.row == storeRow)
            return store.identity;
    }
    return std::nullopt;
}

// Columns are read by position, so the SELECT list and the indexes below must change together.
std::optional<ObjectRow> Db::Object(int64_t row)
{
    Statement q =
        m_db.Query("SELECT id, store, type, parent, key, salt, fixed, modified FROM objects WHERE id = ?");
    q.Bind(1, row);
    if (q.Step() != SQLITE_ROW)
        return std::nullopt;
    ObjectRow object;
    object.row = q.Int(0);
    object.store = q.Int(1);
    object.type = ULONG(q.Int(2));
    object.parent = q.Int(3);
    object.key = ULONG(q.Int(4));
    object.salt = ULONG(q.Int(5));
    object.fixed = q.Int(6) != 0;
    object.modified = uint64_t(q.Int(7));
    return object;
}

// Turns a parsed entry id into its row, and refuses it if the store is unknown or the row belongs
// to another store or type.
std::optional<ObjectRow> Db::Resolve(const EntryRef &ref)
{
    std::optional<StoreRow> store = StoreByIdentity(ref.store);
    if (!store)
        return std::nullopt;
    std::optional<ObjectRow> object = Object(ref.row);
    // A store's own entry id holds a number from the stores table. In a new database store 1 and
    // root folder 1 share that number, and the type check keeps the one from resolving to the
    // other.
    if (!object || object->store != store->row || object->type != ref.type)
        return std::nullopt;
    return object;
}

// Builds the id anew from the row and its stored salt. An empty result means that the store was
// not found.
std::vector<BYTE> Db::EntryIdOf(const ObjectRow &object)
{
    std::optional<Identity> identity = IdentityOf(object.store);
    if (!identity)
        return {};
    return MakeEntryId(*identity, object.type, object.row, object.salt);
}

std::vector<BYTE> Db::StoreEntryId(int64_t storeRow)
{
    std::optional<Identity> identity = IdentityOf(storeRow);
    if (!identity)
        return {};
    // A store has no key for the id to match, so its salt is simply zero.
    return MakeEntryId(*identity, MAPI_STORE, storeRow, 0);
}

// The owner is an object's row number or a value from StoreOwner. The result is sorted by property
// id.
std::vector<StoredProp> Db::Props(int64_t owner)
{
    std::vector<StoredProp> props;
    Statement q = m_db.Query("SELECT id, type, value FROM props WHERE owner = ? ORDER BY id");
    q.Bind(1, owner);
    while (q.Step() == SQLITE_ROW)
        props.push_back(ReadProp(q, 0));
    return props;
}

std::optional<StoredProp> Db::Prop(int64_t owner, ULONG propId)
{
    Statement q = m_db.Query("SELECT id, type, value FROM props WHERE owner = ? AND id = ?");
    q.Bind(1, owner);
    q.Bind(2, int64_t(propId));
    if (q.Step() != SQLITE_ROW)
        return std::nullopt;
    return ReadProp(q, 0);
}

// The table key is owner and id without the type, so writing a property with a new type replaces
// the old value instead of adding a second one.
HRESULT Db::PutProp(int64_t owner, const StoredProp &prop)
{
    Statement q = m_db.Query("INSERT OR REPLACE INTO props(owner, id, type, value) VALUES(?, ?, ?, ?)");
    q.Bind(1, owner);
    q.Bind(2, int64_t(PROP_ID(prop.tag)));
    q.Bind(3, int64_t(PROP_TYPE(prop.tag)));
    BindValue(q, 4, prop);
    return FromSql(q.Run());
}

std::vector<int64_t> Db::Children(int64_t folder, ULONG type)
{
    std::vector<int64_t> rows;
    // The root is its own parent. Without the last condition it would be listed as its own child,
    // and a walk down the tree would never end.
    Statement q = m_db.Query("SELECT id FROM objects WHERE parent = ? AND type = ? AND id <> ? ORDER BY id");
    q.Bind(1, folder);
    q.Bind(2, int64_t(type));
    q.Bind(3, folder);
    while (q.Step() == SQLITE_ROW)
        rows.push_back(q.Int(0));
    return rows;
}

// Counts the objects of one type directly in a folder. The left join keeps messages that have no
// flags row, and these count as unread. With unreadOnly, flags of 0 or 2 are counted and 1 or 3
// are not, as only the lowest bit matters. A failed query gives 0.
LONG Db::CountChildren(int64_t folder, ULONG type, bool unreadOnly)
{
    Statement q = m_db.Query(
        "SELECT count(*) FROM objects o LEFT JOIN props p ON p.owner = o.id AND p.id = ? AND p.type = ?"
        " WHERE o.parent = ? AND o.type = ? AND o.id <> ? AND (? = 0 OR p.value IS NULL OR (p.value & 1) = 0)");
    // Parameters are numbered in the order of the question marks, so the two of the join come
    // before the folder.
    q.Bind(1, int64_t(PROP_ID(PR_MESSAGE_FLAGS)));
    q.Bind(2, int64_t(PT_LONG));
    q.Bind(3, folder);
    q.Bind(4, int64_t(type));
    q.Bind(5, folder);
    q.Bind(6, int64_t(unreadOnly ? 1 : 0));
    return q.Step() == SQLITE_ROW ? LONG(q.Int(0)) : 0;
}

// The name column holds folded text, so the name sought is folded the same way and upper and lower
// case match. The root is left out as in Children.
std::optional<int64_t> Db::FolderByName(int64_t parent, std::u16string_view name)
{
    std::u16string folded = FoldCase(name);
    Statement q = m_db.Query("SELECT id FROM objects WHERE parent = ? AND name = ? AND id <> ?");
    q.Bind(1, parent);
    q.Bind(2, std::u16string_view(folded));
    q.Bind(3, parent);
    if (q.Step() != SQLITE_ROW)
        return std::nullopt;
    return q.Int(0);
}

// Changes only the folded name that lookups use. PR_DISPLAY_NAME, the text as it was typed, is a
// separate property that this method does not write.
HRESULT Db::RenameFolder(const ObjectRow &folder, const StoredProp &name)
{
    // The root has no name among siblings, and a value that is not text cannot be one, so both
    // succeed without a change.
    if (PROP_TYPE(name.tag) != PT_UNICODE || folder.parent == folder.row)
        return S_OK;
    // Whole units only: five bytes give two units, and the odd byte is dropped.
    std::u16string text(name.bytes.size() / sizeof(WCHAR), u'\0');
    if (!text.empty())
        std::memcpy(text.data(), name.bytes.data(), text.size() * sizeof(WCHAR));
    std::optional<int64_t> sibling = FolderByName(folder.parent, text);
    // Finding the folder itself is no collision, so a change of case alone, such as "work" to
    // "Work", goes through.
    if (sibling && *sibling != folder.row)
        return MAPI_E_COLLISION;
    std::u16string folded = FoldCase(text);
    Statement q = m_db.Query("UPDATE objects SET name = ? WHERE id = ?");
    q.Bind(1, std::u16string_view(folded));
    q.Bind(2, folder.row);
    return FromSql(q.Run());
}

// Picks a key from 1 to kMaxKey that no object of the store holds, starting after the last one
// handed out. The key of a deleted object therefore comes back only once the search has gone round
// to it. Gives nothing when the store is unknown or each key is taken.
std::optional<ULONG> Db::NextKey(int64_t store)
{
    Statement cursorQuery = m_db.Query("SELECT cursor FROM stores WHERE id = ?");
    cursorQuery.Bind(1, store);
    if (cursorQuery.Step() != SQLITE_ROW)
        return std::nullopt;
    ULONG cursor = ULONG(cursorQuery.Int(0)) % (kMaxKey + 1);
    // Marks the keys in use from a single query, so the search below needs no query per candidate.
    std::vector<bool> used(kMaxKey + 1, false);
    Statement keys = m_db.Query("SELECT key FROM objects WHERE store = ?");
    keys.Bind(1, store);
    while (keys.Step() == SQLITE_ROW) {
        int64_t key = keys.Int(0);
        // A key outside the range would index past the end of the vector.
        if (key >= 0 && key <= kMaxKey)
            used[size_t(key)] = true;
    }
    for (ULONG step = 1; step <= kMaxKey; ++step) {
        // The cursor is the last key used: 5 tries 6 first, and kMaxKey wraps to 1. Key 0 is never
        // produced, and kMaxKey steps try each key once.
        ULONG key = (cursor + step - 1) % kMaxKey + 1;
        if (!used[key])
            return key;
    }
    return std::nullopt;
}

// Inserts the row first, because the salt depends on the row number that the insert assigns, and
// then completes it. A failure after the insert leaves an unfinished row, so the caller must not
// commit when nothing is returned.
std::optional<int64_t> Db::CreateObject(int64_t store, ULONG type, int64_t parent, const std::u16string *name)
{
    std::optional<ULONG> key = NextKey(store);
    std::optional<Identity> identity = IdentityOf(store);
    if (!key || !identity)
        return std::nullopt;
    Statement insert =
        m_db.Query("INSERT INTO objects(store, type, parent, key, name, modified) VALUES(?, ?, ?, ?, ?, ?)");
    insert.Bind(1, store);
    insert.Bind(2, int64_t(type));
    insert.Bind(3, parent);
    insert.Bind(4, int64_t(*key));
    std::u16string folded = name ? FoldCase(*name) : std::u16string();
    // Left unbound the parameter is NULL, and the index of sibling names skips NULL, so unnamed
    // objects can share a parent.
    if (name)
        insert.Bind(5, std::u16string_view(folded));
    insert.Bind(6, int64_t(NowFileTime()));
    // Also fails when a sibling already has the same folded name, because the folder_names index
    // is unique.
    if (insert.Run() != ERROR_SUCCESS)
        return std::nullopt;
    int64_t row = m_db.LastInsertId();
    std::optional<ULONG> salt = SaltForKey(*identity, type, row, *key);
    if (!salt)
        return std::nullopt;
    // A parent of 0 becomes the row's own number, which was unknown at the insert: row 7 made with
    // parent 0 ends up with parent 7.
    Statement update = m_db.Query("UPDATE objects SET salt = ?, parent = CASE WHEN parent = 0 THEN id"
                                       " ELSE parent END WHERE id = ?");
    update.Bind(1, int64_t(*salt));
    update.Bind(2, row);
    // Remembers the key so that the next search starts after it.
    Statement cursor = m_db.Query("UPDATE stores SET cursor = ? WHERE id = ?");
    cursor.Bind(1, int64_t(*key));
    cursor.Bind(2, store);
    if (update.Run() != ERROR_SUCCESS || cursor.Run() != ERROR_SUCCESS)
        return std::nullopt;
    // The objects table has only the folded name, so the text as given is kept as a property for
    // display.
    if (name) {
        StoredProp display{PR_DISPLAY_NAME, 0, {}};
        auto *bytes = reinterpret_cast<const BYTE *>(name->data());
        display.bytes.assign(bytes, bytes + name->size() * sizeof(WCHAR));
        if (FAILED(PutProp(row, display)))
            return std::nullopt;
    }
    return row;
}

// Removes one object with what hangs on it. Objects inside a folder are not touched, so a caller
// deleting a folder has to deal with its contents itself.
HRESULT Db::DeleteObject(int64_t row)
{
    // The attachment properties must go first, as they are found through the attachment rows that
    // the second statement deletes. Each statement takes the row as its single parameter, which
    // lets one loop run them.
    const char *const statements[] = {
        "DELETE FROM attachment_props WHERE attachment IN (SELECT id FROM attachments WHERE message = ?)",
        "DELETE FROM attachments WHERE message = ?",
        "DELETE FROM attachment_numbers WHERE message = ?",
        "DELETE FROM props WHERE owner = ?",
        "DELETE FROM recipients WHERE message = ?",
        "DELETE FROM objects WHERE id = ?"};
    for (const char *sql : statements) {
        Statement q = m_db.Query(sql);
        q.Bind(1, row);
        if (q.Run() != ERROR_SUCCESS)
            return E_FAIL;
    }
    return S_OK;
}

// Row, key and salt stay, so the entry id survives the move. A named folder cannot move next to a
// sibling with the same folded name, because the unique index refuses the update.
HRESULT Db::SetParent(int64_t row, int64_t parent)
{
    Statement q = m_db.Query("UPDATE objects SET parent = ? WHERE id = ?");
    q.Bind(1, parent);
    q.Bind(2, row);
    return FromSql(q.Run());
}

// Copies properties, recipients and attachments to an object that must not have them yet. These
// are plain inserts, so a property id already present on the target makes the copy fail.
HRESULT Db::CopyContent(int64_t from, int64_t to)
{
    Statement props =
        m_db.Query("INSERT INTO props(owner, id, type, value) SELECT ?, id, type, value FROM props WHERE owner = ?");
    props.Bind(1, to);
    props.Bind(2, from);
    Statement recipients = m_db.Query("INSERT INTO recipients(message, row, id, type, value)"
                                           " SELECT ?, row, id, type, value FROM recipients WHERE message = ?");
    recipients.Bind(1, to);
    recipients.Bind(2, from);
    if (props.Run() != ERROR_SUCCESS || recipients.Run() != ERROR_SUCCESS)
        return E_FAIL;
    return CopyAttachments(from, to);
}

HRESULT Db::CopyAttachments(int64_t from, int64_t to)
{
    // The copy keeps the numbers, and the number its next attachment gets.
    Statement numbers = m_db.Query("INSERT INTO attachment_numbers(message, next)"
                                   " SELECT ?, next FROM attachment_numbers WHERE message = ?");
    numbers.Bind(1, to);
    numbers.Bind(2, from);
    if (numbers.Run() != ERROR_SUCCESS)
        return E_FAIL;
    // The list is read to its end before anything is inserted, so the table is not written while
    // it is being scanned.
    std::vector<std::pair<int64_t, int64_t>> rows;  // id, number
    Statement list = m_db.Query("SELECT id, num FROM attachments WHERE message = ? ORDER BY num");
    list.Bind(1, from);
    while (list.Step() == SQLITE_ROW)
        rows.emplace_back(list.Int(0), list.Int(1));
    // The loop ends on an error as well as on the last row. Without this check an interrupted read
    // would pass for a complete, shorter copy.
    if (list.Failed())
        return E_FAIL;
    for (auto [row, number] : rows) {
        Statement copy = m_db.Query("INSERT INTO attachments(message, num, data) SELECT ?, num, data"
                                    " FROM attachments WHERE id = ?");
        copy.Bind(1, to);
        copy.Bind(2, row);
        if (copy.Run() != ERROR_SUCCESS)
            return E_FAIL;
        Statement props = m_db.Query("INSERT INTO attachment_props(attachment, id, type, value)"
                                     " SELECT ?, id, type, value FROM attachment_props WHERE attachment = ?");
        // The id of the attachment row inserted just above, under which the copied properties are
        // filed.
        props.Bind(1, m_db.LastInsertId());
        props.Bind(2, row);
        if (props.Run() != ERROR_SUCCESS)
            return E_FAIL;
    }
    return S_OK;
}

std::vector<AttachmentRow> Db::Attachments(int64_t message)
{
    std::vector<AttachmentRow> rows;
    Statement q = m_db.Query("SELECT id, num FROM attachments WHERE message = ? ORDER BY num");
    q.Bind(1, message);
    while (q.Step() == SQLITE_ROW)
        rows.push_back({q.Int(0), ULONG(q.Int(1))});
    return rows;
}

// Translates the number a caller uses within a message into the table id that the other attachment
// methods take.
std::optional<int64_t> Db::Attachment(int64_t message, ULONG number)
{
    Statement q = m_db.Query("SELECT id FROM attachments WHERE message = ? AND num = ?");
    q.Bind(1, message);
    q.Bind(2, int64_t(number));
    if (q.Step() != SQLITE_ROW)
        return std::nullopt;
    return q.Int(0);
}

// Numbers start at 0 and only go up. After 0 and 1 have been given out and 1 deleted, the next is
// still 2. Returns the number, not the table id.
std::optional<ULONG> Db::CreateAttachment(int64_t message)
{
    Statement next = m_db.Query("SELECT next FROM attachment_numbers WHERE message = ?");
    next.Bind(1, message);
    int64_t number = next.Step() == SQLITE_ROW ? next.Int(0) : 0;
    // Tells a failed read from a message that has no counter yet, which would otherwise restart at
    // 0. The second test stops before a number no longer fits a ULONG.
    if (next.Failed() || number > int64_t(std::numeric_limits<ULONG>::max()))
        return std::nullopt;
    Statement count = m_db.Query("INSERT OR REPLACE INTO attachment_numbers(message, next) VALUES(?, ?)");
    count.Bind(1, message);
    count.Bind(2, number + 1);
    Statement insert = m_db.Query("INSERT INTO attachments(message, num) VALUES(?, ?)");
    insert.Bind(1, message);
    insert.Bind(2, number);
    if (count.Run() != ERROR_SUCCESS || insert.Run() != ERROR_SUCCESS)
        return std::nullopt;
    return ULONG(number);
}

// Leaves the message's counter alone, which is what keeps the number from being used again.
HRESULT Db::DeleteAttachment(int64_t attachment)
{
    Statement props = m_db.Query("DELETE FROM attachment_props WHERE attachment = ?");
    props.Bind(1, attachment);
    Statement row = m_db.Query("DELETE FROM attachments WHERE id = ?");
    row.Bind(1, attachment);
    if (props.Run() != ERROR_SUCCESS)
        return E_FAIL;
    return FromSql(row.Run());
}

bool Db::HasAttachments(int64_t message)
{
    Statement q = m_db.Query("SELECT 1 FROM attachments WHERE message = ? LIMIT 1");
    q.Bind(1, message);
    return q.Step() == SQLITE_ROW;
}

// Puts number and size, taken from the attachment row, ahead of the stored properties. Nothing is
// returned if the attachment does not exist.
std::optional<std::vector<StoredProp>> Db::AttachmentProps(int64_t attachment, bool withData)
{
    // The size is read without the data itself.
    Statement row = m_db.Query("SELECT num, length(data), data IS NOT NULL FROM attachments WHERE id = ?");
    row.Bind(1, attachment);
    if (row.Step() != SQLITE_ROW)
        return std::nullopt;
    std::vector<StoredProp> props = {{PR_ATTACH_NUM, row.Int(0), {}}, {PR_ATTACH_SIZE, row.Int(1), {}}};
    const bool hasData = row.Int(2) != 0;
    // Data not yet written is left out of the list and not reported as empty.
    if (withData && hasData) {
        std::optional<std::vector<BYTE>> data = AttachmentData(attachment);
        if (!data)
            return std::nullopt;
        props.push_back({PR_ATTACH_DATA_BIN, 0, std::move(*data)});
    }
    Statement q = m_db.Query("SELECT id, type, value FROM attachment_props WHERE attachment = ? ORDER BY id");
    q.Bind(1, attachment);
    while (q.Step() == SQLITE_ROW)
        props.push_back(ReadProp(q, 0));
    return props;
}

// The data property goes to the attachment's own column, where the size limit applies. Others
// become rows in attachment_props, replaced by id as in PutProp.
HRESULT Db::PutAttachmentProp(int64_t attachment, const StoredProp &prop)
{
    if (PROP_ID(prop.tag) == PROP_ID(PR_ATTACH_DATA_BIN) && PROP_TYPE(prop.tag) == PT_BINARY)
        return PutAttachmentData(attachment, prop.bytes);
    Statement q =
        m_db.Query("INSERT OR REPLACE INTO attachment_props(attachment, id, type, value) VALUES(?, ?, ?, ?)");
    q.Bind(1, attachment);
    q.Bind(2, int64_t(PROP_ID(prop.tag)));
    q.Bind(3, int64_t(PROP_TYPE(prop.tag)));
    BindValue(q, 4, prop);
    return FromSql(q.Run());
}

// Gives nothing both for an unknown attachment and for one whose data was never written.
std::optional<std::vector<BYTE>> Db::AttachmentData(int64_t attachment)
{
    Statement q = m_db.Query("SELECT data FROM attachments WHERE id = ? AND data IS NOT NULL");
    q.Bind(1, attachment);
    if (q.Step() != SQLITE_ROW)
        return std::nullopt;
    std::span<const BYTE> bytes = q.Bytes(0);
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

HRESULT Db::PutAttachmentData(int64_t attachment, std::span<const BYTE> data)
{
    // Data of exactly MAX_ATTACH_DATA bytes is still accepted.
    if (data.size() > MAX_ATTACH_DATA)
        return MAPI_E_NOT_ENOUGH_MEMORY;
    Statement q = m_db.Query("UPDATE attachments SET data = ? WHERE id = ?");
    q.Bind(1, data);
    q.Bind(2, attachment);
    return FromSql(q.Run());
}

// Uses the same clock as CreateObject, so creation and later changes can be compared.
HRESULT Db::Touch(int64_t row)
{
    Statement q = m_db.Query("UPDATE objects SET modified = ? WHERE id = ?");
    q.Bind(1, int64_t(NowFileTime()));
    q.Bind(2, row);
    return FromSql(q.Run());
}

// Gathers one property per database row into one list per recipient, starting a new list when the
// row number changes. This relies on the sort by row. Gaps vanish: rows 0, 0 and 2 give two
// recipients.
std::vector<std::vector<StoredProp>> Db::Recipients(int64_t message)
{
    std::vector<std::vector<StoredProp>> rows;
    Statement q = m_db.Query("SELECT row, id, type, value FROM recipients WHERE message = ? ORDER BY row, id");
    q.Bind(1, message);
    int64_t current = -1;
    while (q.Step() == SQLITE_ROW) {
        if (rows.empty() || q.Int(0) != current) {
            rows.emplace_back();
            current = q.Int(0);
        }
        rows.back().push_back(ReadProp(q, 1));
    }
    return rows;
}

// Either replaces the recipients or adds after the present ones. A failure partway leaves the old
// ones deleted and the new ones incomplete unless the caller's transaction is dropped.
HRESULT Db::PutRecipients(int64_t message, const ADRLIST &list, bool append)
{
    int64_t next = 0;
    if (append) {
        // The highest row plus one, so 3 gives 4. With no recipients max is NULL, and coalesce
        // turns that into 0.
        Statement last = m_db.Query("SELECT coalesce(max(row) + 1, 0) FROM recipients WHERE message = ?");
        last.Bind(1, message);
        if (last.Step() != SQLITE_ROW)
            return E_FAIL;
        next = last.Int(0);
    } else {
        Statement clear = m_db.Query("DELETE FROM recipients WHERE message = ?");
        clear.Bind(1, message);
        if (clear.Run() != ERROR_SUCCESS)
            return E_FAIL;
    }
    for (ULONG i = 0; i < list.cEntries; ++i, ++next) {
        const ADRENTRY &entry = list.aEntries[i];
        for (ULONG v = 0; entry.rgPropVals && v < entry.cValues; ++v) {
            std::optional<StoredProp> prop = ToStored(entry.rgPropVals[v]);
            // A value that cannot be stored is skipped and the rest of the recipient is kept. An
            // entry with nothing storable still uses up a row number but does not show up in
            // Recipients.
            if (!prop)
                continue;
            // If an entry has the same property id twice, the later value wins.
            Statement q = m_db.Query(
                "INSERT OR REPLACE INTO recipients(message, row, id, type, value) VALUES(?, ?, ?, ?, ?)");
            q.Bind(1, message);
            q.Bind(2, next);
            q.Bind(3, int64_t(PROP_ID(prop->tag)));
            q.Bind(4, int64_t(PROP_TYPE(prop->tag)));
            BindValue(q, 5, *prop);
            if (q.Run() != ERROR_SUCCESS)
                return E_FAIL;
        }
    }
    return S_OK;
}

// Adds the change to the journal and notes what Commit must do afterwards. It has to run in the
// same transaction as the change itself, so that both are kept or lost together.
HRESULT Db::Journal(const Change &change)
{
    Statement q = m_db.Query("INSERT INTO journal(time, store, event, objtype, id, parent, old_id, old_parent,"
                                  " tags) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)");
    q.Bind(1, RealMs());
    q.Bind(2, change.store);
    q.Bind(3, int64_t(change.event));
    q.Bind(4, int64_t(change.objType));
    q.Bind(5, std::span<const BYTE>(change.id));
    q.Bind(6, std::span<const BYTE>(change.parent));
    q.Bind(7, std::span<const BYTE>(change.oldId));
    q.Bind(8, std::span<const BYTE>(change.oldParent));
    q.Bind(9, TagBytes(change.tags));
    m_journaled = true;
    if (ChangesUnread(change)) {
        // A move changes the count on both sides: from folder 3 to folder 5, both 5 and 3 are
        // noted. An empty parent id does not parse and is passed over.
        for (const std::vector<BYTE> *folder : {&change.parent, &change.oldParent}) {
            if (std::optional<EntryRef> ref = ParseEntryId(folder->data(), ULONG(folder->size())))
                m_unreadFolders.push_back(ref->row);
        }
    }
    return FromSql(q.Run());
}

// Ends a transaction in which Journal may have been called. Returns false if trimming or
// committing failed, and then neither publishes counts nor wakes sinks.
bool Db::Commit(Transaction &tx)
{
    // Taken and cleared before anything can fail, so that notes from a failed transaction do not
    // carry over into the next one.
    bool journaled = std::exchange(m_journaled, false);
    std::vector<int64_t> unreadFolders = std::exchange(m_unreadFolders, {});
    if (journaled) {
        // Trimmed in the same transaction, and only when it added rows. At time 1,000,000 the
        // limit is 400,000, and a row stamped exactly 400,000 stays.
        Statement trim = m_db.Query("DELETE FROM journal WHERE time < ?");
        trim.Bind(1, RealMs() - kJournalKeepMs);
        if (trim.Run() != ERROR_SUCCESS)
            return false;
    }
    if (tx.Commit() != ERROR_SUCCESS)
        return false;
    // Written before the sinks are woken, so a sink of this process that
    // reads the count on hearing of the change reads the new one.
    PublishSmsUnreadAfter(*this, unreadFolders);
    // Woken only after the commit, as other connections cannot see the new journal rows before it.
    if (journaled)
        notify::Wake();
    return true;
}

// Decides by the store's display name with case ignored, the same test by which CreateStores gives
// a store its folders. A store whose name is missing or not text does not count.
bool IsSmsStore(Db &db, int64_t storeRow)
{
    std::optional<StoredProp> name = db.Prop(StoreOwner(storeRow), PROP_ID(PR_DISPLAY_NAME));
    if (!name || PROP_TYPE(name->tag) != PT_UNICODE)
        return false;
    std::u16string text(reinterpret_cast<const char16_t *>(name->bytes.data()), name->bytes.size() / sizeof(WCHAR));
    return FoldCase(text) == FoldCase(u"SMS");
}

}  // namespace plat::mapi
