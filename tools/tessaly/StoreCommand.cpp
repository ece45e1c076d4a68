// tessaly store: the folders and messages of the store "SMS" as the system
// sees them (keys, states, flags), one message's every property, recipient,
// attachment and header, a MIME package filed as a received message, and the
// messaging host calls the device recorded.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/files/FileUtils.h"
#include "core/net/MessageTime.h"
#include "core/net/Mm1Library.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "core/text/Charset.h"
#include "platform/comref.h"
#include "platform/testing.h"
#include "store/MmsMessage.h"
#include "store/StoreSession.h"
#include "tools/tessaly/Cli.h"
#include "tools/tessaly/Commands.h"
#include "tools/tessaly/StoreLogon.h"
#include "tools/tessaly/UtcText.h"

namespace {

// Stands in the output for a value that is absent or of an unexpected type, so that columns keep
// their places.
constexpr char kMissing[] = "-";
constexpr ULONG kIgnoredIdTail = 4;  // ids name the same object whatever their last four bytes
// FILETIME counts units of 100 nanoseconds from 1601; this is the count at the start of 1970,
// taken off to get seconds since 1970.
constexpr ULONGLONG kEpochUnits = 116444736000000000ULL;
constexpr ULONGLONG kUnitsPerSecond = 10000000ULL;

// Property values handed out by the store, freed with the holder.
class PropBuffer {
public:
    PropBuffer() = default;
    ~PropBuffer() { MAPIFreeBuffer(m_values); }
    // A copy would hold the same pointer, and the values would be freed twice.
    PropBuffer(const PropBuffer &) = delete;
    PropBuffer &operator=(const PropBuffer &) = delete;

    ULONG *Count() { return &m_count; }
    // GetProps writes straight into the holder through this and Count(). What was held before is
    // not freed, so use a new holder for each call.
    LPSPropValue *Out() { return &m_values; }
    // Goes by the pointer first: a call that set a count but gave no values reads as empty, and
    // loops over Size() then touch nothing.
    ULONG Size() const { return m_values ? m_count : 0; }
    const SPropValue &operator[](ULONG i) const { return m_values[i]; }

private:
    ULONG m_count = 0;
    LPSPropValue m_values = nullptr;
};

// A row set of a table, freed with the holder.
class RowSet {
public:
    RowSet() = default;
    ~RowSet() { FreeProws(m_rows); }
    RowSet(const RowSet &) = delete;
    RowSet &operator=(const RowSet &) = delete;

    // As with PropBuffer, the old rows are not freed when the pointer is overwritten, which is why
    // ForEachRow makes a new RowSet for each batch.
    LPSRowSet *Out() { return &m_rows; }
    ULONG Size() const { return m_rows ? m_rows->cRows : 0; }
    const SRow &operator[](ULONG i) const { return m_rows->aRow[i]; }

private:
    LPSRowSet m_rows = nullptr;
};

// Compares the whole tag, type included. MAPI returns a property it could not supply under the
// same id but with type PT_ERROR, so that one is not found and gives null, as an absent one does.
// The result points into the array and lasts no longer than it.
const SPropValue *FindProp(const SPropValue *values, ULONG count, ULONG tag)
{
    for (ULONG i = 0; i < count; ++i) {
        if (values[i].ulPropTag == tag)
            return &values[i];
    }
    return nullptr;
}

// The type is checked before the union is read, so a null pointer, a PT_ERROR entry or a null
// string all give "-". A string that is present but empty stays empty.
std::string Text(const SPropValue *value)
{
    if (!value || PROP_TYPE(value->ulPropTag) != PT_UNICODE || !value->Value.lpszW)
        return kMissing;
    return Narrow(value->Value.lpszW);
}

std::string Number(const SPropValue *value)
{
    if (!value || PROP_TYPE(value->ulPropTag) != PT_LONG)
        return kMissing;
    return std::to_string(value->Value.l);
}

std::string Hex32(ULONG value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// A null pointer gives an empty string whatever the count says, since lpb is tested ahead of each
// read.
std::string HexBytes(const SBinary &bin)
{
    std::string out;
    char pair[3];
    for (ULONG i = 0; bin.lpb && i < bin.cb; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", bin.lpb[i]);
        out += pair;
    }
    return out;
}

std::string UtcTime(const FILETIME &ft)
{
    std::string text = UtcText(ft);
    return text.empty() ? kMissing : text;
}

bool SameEntry(const SBinary &a, const SBinary &b)
{
    // An id of four bytes or fewer has nothing left to compare once the tail is dropped, and would
    // equal any other of its length, so it matches nothing. With ids of 20 bytes the first 16
    // decide.
    if (a.cb != b.cb || a.cb <= kIgnoredIdTail || !a.lpb || !b.lpb)
        return false;
    return std::equal(a.lpb, a.lpb + a.cb - kIgnoredIdTail, b.lpb);
}

// The message key an entry id carries; the id itself is left as it is.
int KeyOf(const SBinary &id)
{
    if (!id.lpb)
        return -1;
    // The checksum works on a scratch copy, so the row that owns the id keeps its bytes. The key
    // has 16 bits, which means two ids can share one.
    std::vector<BYTE> copy(id.lpb, id.lpb + id.cb);
    return Crc16_Ccitt(copy.data(), int(copy.size()));
}

// The binary properties of the store that record a folder by its entry id.
class FolderTags {
public:
    // A null tag list asks for all properties. They are read once here and searched again for each
    // folder. If the read fails the list is empty and Of answers "-" for every folder.
    explicit FolderTags(IMsgStore *store) { store->GetProps(nullptr, MAPI_UNICODE, m_props.Count(), m_props.Out()); }

    std::string Of(const SBinary &folderId) const
    {
        std::vector<ULONG> tags;
        for (ULONG i = 0; i < m_props.Size(); ++i) {
            const SPropValue &prop = m_props[i];
            // PR_ENTRYID is the store's own id rather than a record of a folder, so it is passed
            // over.
            if (PROP_TYPE(prop.ulPropTag) == PT_BINARY && prop.ulPropTag != PR_ENTRYID &&
                SameEntry(prop.Value.bin, folderId))
                tags.push_back(prop.ulPropTag);
        }
        if (tags.empty())
            return kMissing;
        // Several properties can name one folder. Sorting makes the output independent of the
        // order in which the store lists them.
        std::sort(tags.begin(), tags.end());
        std::string out;
        // Appended piece by piece: gcc 12 at -O3 takes a literal put before
        // a temporary string for an overflowing copy.
        for (ULONG tag : tags) {
            if (!out.empty())
                out += ',';
            out += Hex32(tag);
        }
        return out;
    }

private:
    PropBuffer m_props;
};

// The object type the store reports is not checked against I, so the caller must ask for the
// interface that fits the id. Failure gives an empty reference, which callers have to test.
template <class I>
ComRef<I> OpenEntry(IMsgStore *store, const SBinary &id)
{
    ULONG type = 0;
    LPUNKNOWN object = nullptr;
    if (FAILED(store->OpenEntry(id.cb, id.lpb, nullptr, 0, &type, &object)))
        return ComRef<I>();
    return ComRef<I>(static_cast<I *>(object));
}

// Calls visit with each row of a table, the columns given, in table order.
void ForEachRow(IMAPITable *table, const SPropTagArray *columns, const std::function<void(const SRow &)> &visit)
{
    // Null columns leave the table's own column set in force, as PrintRecipients wants. If the
    // columns cannot be set, no row is visited.
    if (columns && FAILED(table->SetColumns(columns, 0)))
        return;
    // Reads batches until one comes back empty; a short batch does not end the loop. A table of
    // 150 rows may take four queries: 64, 64, 22 and 0. The rows of a batch are freed before the
    // next is read, so a visitor must copy what it wants to keep.
    for (;;) {
        RowSet rows;
        if (FAILED(table->QueryRows(64, 0, rows.Out())) || rows.Size() == 0)
            return;
        for (ULONG i = 0; i < rows.Size(); ++i)
            visit(rows[i]);
    }
}

// Passed to the visitor for the length of one call. The folder pointer and the bytes behind id are
// borrowed from the walker, so keep copies, not the struct.
struct FolderVisit {
    IMAPIFolder *folder;
    std::string name;
    SBinary id;
    int depth;
};

// Walks the folder tree of the store depth-first in hierarchy-table order,
// starting at the top folder.
class FolderWalker {
public:
    explicit FolderWalker(IMsgStore *store) : m_store(store) {}

    void Walk(const std::function<void(const FolderVisit &)> &visit)
    {
        // An empty entry id makes a MAPI store open its root folder.
        ComRef<IMAPIFolder> top = OpenEntry<IMAPIFolder>(m_store, SBinary{0, nullptr});
        if (top)
            Visit(top.Get(), 0, visit);
    }

private:
    // Reports the folder first, then opens each child and recurses one level deeper. A folder
    // whose properties cannot be read is skipped together with its subtree, while its siblings are
    // still visited. The visitor has no way to stop the walk.
    void Visit(IMAPIFolder *folder, int depth, const std::function<void(const FolderVisit &)> &visit)
    {
        PropBuffer props;
        SizedSPropTagArray<2> tags = {2, {PR_ENTRYID, PR_DISPLAY_NAME}};
        if (FAILED(folder->GetProps(tags.get(), MAPI_UNICODE, props.Count(), props.Out())) || props.Size() < 2)
            return;
        // GetProps can succeed with an error entry in place of the id. The id is then left empty,
        // which SameEntry matches with nothing, so the folder is still shown but with "-" for its
        // tags.
        SBinary id = PROP_TYPE(props[0].ulPropTag) == PT_BINARY ? props[0].Value.bin : SBinary{0, nullptr};
        visit(FolderVisit{folder, Text(&props[1]), id, depth});
        ComRef<IMAPITable> children;
        if (FAILED(folder->GetHierarchyTable(0, children.Out())))
            return;
        SizedSPropTagArray<1> columns = {1, {PR_ENTRYID}};
        ForEachRow(children.Get(), columns.get(), [&](const SRow &row) {
            const SPropValue *childId = FindProp(row.lpProps, row.cValues, PR_ENTRYID);
            if (!childId)
                return;
            ComRef<IMAPIFolder> child = OpenEntry<IMAPIFolder>(m_store, childId->Value.bin);
            if (child)
                Visit(child.Get(), depth + 1, visit);
        });
    }

    // Borrowed: the store must stay open for as long as the walker is used.
    IMsgStore *m_store;
};

// Calls visit with each message row of a folder, in table order.
void ForEachMessage(IMAPIFolder *folder, const SPropTagArray *columns,
                    const std::function<void(const SRow &)> &visit)
{
    ComRef<IMAPITable> contents;
    if (SUCCEEDED(folder->GetContentsTable(0, contents.Out())))
        ForEachRow(contents.Get(), columns, visit);
}

std::string Indent(int depth)
{
    return std::string(size_t(depth) * 2, ' ');
}

void PrintFolder(const FolderVisit &visit, const FolderTags &tags)
{
    PropBuffer counts;
    SizedSPropTagArray<2> countTags = {2, {PR_CONTENT_COUNT, PR_CONTENT_UNREAD}};
    // The result is not tested here. If the call gives no values, both counts print as "-", and so
    // does a single count that comes back as an error entry.
    visit.folder->GetProps(countTags.get(), MAPI_UNICODE, counts.Count(), counts.Out());
    const SPropValue *values = counts.Size() == 2 ? &counts[0] : nullptr;
    std::printf("%s%s\ttags=%s\tmessages=%s\tunread=%s\n", Indent(visit.depth).c_str(), visit.name.c_str(),
                tags.Of(visit.id).c_str(), Number(values ? &values[0] : nullptr).c_str(),
                Number(values ? &values[1] : nullptr).c_str());
}

void PrintMessage(const SRow &row, int depth)
{
    auto prop = [&row](ULONG tag) { return FindProp(row.lpProps, row.cValues, tag); };
    const SPropValue *id = prop(PR_ENTRYID);
    const SPropValue *flags = prop(PR_MESSAGE_FLAGS);
    // This key is what "store show" takes to find the message again; both sides compute it with
    // KeyOf.
    std::string key = id ? std::to_string(KeyOf(id->Value.bin)) : kMissing;
    std::printf("%s%s\t%s\tstate=%s\tflags=%s\tsize=%s\t%s\t%s\n", Indent(depth).c_str(), key.c_str(),
                Text(prop(PR_MESSAGE_CLASS)).c_str(), Number(prop(PR_MMS_MSG_STATE)).c_str(),
                flags ? Hex32(flags->Value.ul).c_str() : kMissing, Number(prop(PR_MESSAGE_SIZE)).c_str(),
                Text(prop(PR_SUBJECT)).c_str(), Text(prop(PR_MMS_FROM)).c_str());
}

int PrintTree(IMsgStore *store)
{
    // Made before the walk, so the store's properties are read once rather than for each folder.
    FolderTags tags(store);
    SizedSPropTagArray<7> columns = {7,
                                     {PR_ENTRYID, PR_MESSAGE_CLASS, PR_MMS_MSG_STATE, PR_MESSAGE_FLAGS,
                                      PR_MESSAGE_SIZE, PR_SUBJECT, PR_MMS_FROM}};
    FolderWalker(store).Walk([&](const FolderVisit &visit) {
        PrintFolder(visit, tags);
        // Messages are printed as soon as their folder is, one level deeper, so they stand between
        // the folder's line and those of its subfolders.
        ForEachMessage(visit.folder, columns.get(), [&](const SRow &row) { PrintMessage(row, visit.depth + 1); });
    });
    return 0;
}

// Null means a type without a name here; PrintProperty then shows its number.
const char *TypeName(ULONG type)
{
    switch (type) {
    case PT_I2: return "PT_I2";
    case PT_LONG: return "PT_LONG";
    case PT_BOOLEAN: return "PT_BOOLEAN";
    case PT_I8: return "PT_I8";
    case PT_SYSTIME: return "PT_SYSTIME";
    case PT_UNICODE: return "PT_UNICODE";
    case PT_BINARY: return "PT_BINARY";
    default: return nullptr;
    }
}

// The type half of the tag decides which union member is read. A type added here should be added
// to TypeName too, or it prints with a number for its name.
std::string ValueText(const SPropValue &value)
{
    switch (PROP_TYPE(value.ulPropTag)) {
    case PT_I2: return std::to_string(value.Value.i);
    case PT_LONG: return std::to_string(value.Value.l);
    case PT_BOOLEAN: return std::to_string(value.Value.b);
    case PT_I8: return std::to_string(value.Value.li);
    case PT_SYSTIME: return UtcTime(value.Value.ft);
    case PT_UNICODE: return Text(&value);
    case PT_BINARY: return HexBytes(value.Value.bin);
    default: return kMissing;
    }
}

void PrintProperty(const SPropValue &value)
{
    const char *name = TypeName(PROP_TYPE(value.ulPropTag));
    char type[16];
    // The buffer is filled only when there is no name, and is read only in that case. A PT_ERROR
    // entry, for example, prints as type 0x000A with the value "-".
    if (!name)
        std::snprintf(type, sizeof type, "0x%04X", unsigned(PROP_TYPE(value.ulPropTag)));
    std::printf("%s %s %s\n", Hex32(value.ulPropTag).c_str(), name ? name : type, ValueText(value).c_str());
}

const char *RecipientType(const SPropValue *value)
{
    if (!value || PROP_TYPE(value->ulPropTag) != PT_LONG)
        return kMissing;
    switch (value->Value.ul) {
    case MAPI_TO: return "To";
    case MAPI_CC: return "Cc";
    case MAPI_BCC: return "Bcc";
    default: return kMissing;
    }
}

void PrintRecipients(IMessage *message)
{
    ComRef<IMAPITable> table;
    if (FAILED(message->GetRecipientTable(0, table.Out())))
        return;
    int index = 0;
    // The index is held outside the visitor, so numbering runs on across batches.
    ForEachRow(table.Get(), nullptr, [&index](const SRow &row) {
        auto prop = [&row](ULONG tag) { return FindProp(row.lpProps, row.cValues, tag); };
        std::printf("recipient %d type=%s addrtype=%s address=%s name=%s\n", index++,
                    RecipientType(prop(PR_RECIPIENT_TYPE)), Text(prop(PR_ADDRTYPE)).c_str(),
                    Text(prop(PR_EMAIL_ADDRESS)).c_str(), Text(prop(PR_DISPLAY_NAME)).c_str());
    });
}

void PrintAttachments(IMessage *message)
{
    ComRef<IMAPITable> table;
    if (FAILED(message->GetAttachmentTable(0, table.Out())))
        return;
    SizedSPropTagArray<3> columns = {3, {PR_ATTACH_NUM, PR_ATTACH_FILENAME, PR_ATTACH_SIZE}};
    ForEachRow(table.Get(), columns.get(), [](const SRow &row) {
        auto prop = [&row](ULONG tag) { return FindProp(row.lpProps, row.cValues, tag); };
        std::printf("attachment %s name=%s size=%s\n", Number(prop(PR_ATTACH_NUM)).c_str(),
                    Text(prop(PR_ATTACH_FILENAME)).c_str(), Number(prop(PR_ATTACH_SIZE)).c_str());
    });
}

void PrintMessageProps(IMessage *message)
{
    PropBuffer props;
    message->GetProps(nullptr, MAPI_UNICODE, props.Count(), props.Out());
    // Pointers are sorted rather than values, which leaves the array as the store allocated it;
    // props must outlive the list. The property id is the upper half of a tag, so the order is by
    // id and then by type.
    std::vector<const SPropValue *> sorted;
    for (ULONG i = 0; i < props.Size(); ++i)
        sorted.push_back(&props[i]);
    std::sort(sorted.begin(), sorted.end(),
              [](const SPropValue *a, const SPropValue *b) { return a->ulPropTag < b->ulPropTag; });
    for (const SPropValue *value : sorted)
        PrintProperty(*value);
}

// Message seconds on the message's own clock, as "YYYY-MM-DD HH:MM:SS (s)".
std::string LocalTime(DWORD seconds, CMsgProps *props)
{
    // The returned time is owned here and freed on return. Null means the seconds could not be
    // converted, and the raw number is printed alone.
    std::unique_ptr<SYSTEMTIME> time(Time_SecondsToSystemTime(seconds, props));
    // Six fields of at most five digits, five separators, a ten-digit count, its brackets and
    // space and the final zero come to 49 bytes.
    char text[64];
    if (!time)
        std::snprintf(text, sizeof text, "- (%lu)", static_cast<unsigned long>(seconds));
    else
        std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u (%lu)", time->wYear, time->wMonth,
                      time->wDay, time->wHour, time->wMinute, time->wSecond, static_cast<unsigned long>(seconds));
    return text;
}

std::vector<CString> SplitList(const CString &list)
{
    std::vector<CString> entries;
    int start = 0;
    // Empty entries are dropped, and a last entry needs no semicolon. For "a;;b" the ends found
    // are 1, 2 and then -1, which becomes the length 4: "a" is taken, the gap at 2 is skipped, and
    // "b" is taken.
    for (int end = list.Find(u';'); start < list.GetLength(); end = list.Find(u';', start)) {
        if (end < 0)
            end = list.GetLength();
        if (end > start)
            entries.push_back(list.Mid(start, end - start));
        start = end + 1;
    }
    return entries;
}

// "address (name)" for each address of the list, joined by "; ".
std::string RecipientEntries(const CString &addresses, const CString &names)
{
    std::vector<CString> shown = SplitList(names);
    std::string out;
    std::vector<CString> entries = SplitList(addresses);
    for (size_t i = 0; i < entries.size(); ++i) {
        out += out.empty() ? "" : "; ";
        // There may be fewer names than addresses; the rest get empty brackets. Addresses "a;b"
        // with the names "Ann" give "a (Ann); b ()".
        out += Utf8(entries[i]) + " (" + (i < shown.size() ? Utf8(shown[i]) : std::string()) + ")";
    }
    return out;
}

void PrintHeaderFlags(DWORD flags)
{
    // The groups are masked out of the upper half after the shift, so they print as 16-bit values.
    // Flags of 0x12345678 give 0x1234 to mask and low=0x5678.
    const DWORD high = flags >> 16;
    std::printf("flags: P=0x%04X K=0x%04X R=0x%04X low=0x%04X\n", unsigned(high & MSGFLAGS_GROUP_PRIORITY),
                unsigned(high & MSGFLAGS_GROUP_KIND), unsigned(high & MSGFLAGS_GROUP_STATE), unsigned(flags & 0xFFFF));
}

// The header as the system reads it through the message's property wrapper.
void PrintHeader(CMsgProps *props)
{
    // text is filled again by several getters below, so each value has to be printed before the
    // next getter is called.
    CString text, names, to, cc, bcc, toNames, ccNames, bccNames;
    std::printf("state: %d\n", props->GetState());
    PrintHeaderFlags(props->GetFlags());
    props->GetFrom(&text);
    props->GetSenderName(&names);
    std::printf("from: %s (%s)\n", Utf8(text).c_str(), Utf8(names).c_str());
    props->GetRecipients(&to, &cc, &bcc);
    props->GetRecipientNames(&toNames, &ccNames, &bccNames);
    std::printf("to: %s\n", RecipientEntries(to, toNames).c_str());
    std::printf("cc: %s\n", RecipientEntries(cc, ccNames).c_str());
    std::printf("bcc: %s\n", RecipientEntries(bcc, bccNames).c_str());
    std::printf("subject: %s\n", Utf8(*props->GetSubject(&text)).c_str());
    std::printf("date: %s\n", LocalTime(props->GetDate(), props).c_str());
    std::printf("timestamp: %s\n", LocalTime(props->GetTimestamp(), props).c_str());
    std::printf("size: %d\n", props->GetSize());
    std::printf("priority: %d\n", props->GetPriority());
    std::printf("report-summary: %d\n", props->GetReportSummary());
    std::printf("recipient-status: %s\n", Utf8(*props->GetString(PR_MMS_RECIPIENT_STATUS, &text)).c_str());
}

// The files of the message. The part folder is named from the package path
// rather than asked for, since asking creates it.
void PrintBodyFiles(CMMSMessage *message)
{
    CString package;
    message->GetPackagePath(&package);
    if (File_Exists(package))
        std::printf("package: %s (%lu bytes)\n", Utf8(package).c_str(),
                    static_cast<unsigned long>(File_GetSize(package)));
    else
        std::printf("package: %s (missing)\n", Utf8(package).c_str());
    // Drops the dot and a three-letter extension, so "12.xyz" gives "12". The folder is printed
    // whether or not it exists.
    const CString stem = package.Left(package.GetLength() - 4);
    std::printf("part-folder: %s\\\n", Utf8(stem).c_str());
}

void PrintStoredMessage(const std::vector<BYTE> &id)
{
    CMMSMessage message;
    // Open has to succeed before the properties are asked for. On failure this section is left out
    // and the command still succeeds, the raw properties having been printed already.
    if (!message.Open(ULONG(id.size()), id.data(), nullptr, MMSMSG_OPEN_ATTACH) || !message.GetProps())
        return;
    PrintHeader(message.GetProps());
    PrintBodyFiles(&message);
}

// The entry id (copied) and folder name of the message holding key.
struct FoundMessage {
    std::vector<BYTE> id;
    std::string folder;
};

// Searches every folder by computing the key of each message id. When two messages share a key,
// the first in walk order wins. Without a match, found is left as it was.
bool FindByKey(IMsgStore *store, int key, FoundMessage *found)
{
    SizedSPropTagArray<1> columns = {1, {PR_ENTRYID}};
    bool hit = false;
    FolderWalker(store).Walk([&](const FolderVisit &visit) {
        ForEachMessage(visit.folder, columns.get(), [&](const SRow &row) {
            const SPropValue *id = FindProp(row.lpProps, row.cValues, PR_ENTRYID);
            // The walk cannot be stopped, so after a match the remaining rows are turned away
            // here, before their keys are computed.
            if (hit || !id || KeyOf(id->Value.bin) != key)
                return;
            // The bytes are copied because the row is freed with its batch, long before the caller
            // opens the message.
            found->id.assign(id->Value.bin.lpb, id->Value.bin.lpb + id->Value.bin.cb);
            found->folder = visit.name;
            hit = true;
        });
    });
    return hit;
}

int NoMessage(const std::string &keyText)
{
    std::fprintf(stderr, "store: no message with key %s\n", keyText.c_str());
    return 1;
}

int ShowMessage(IMsgStore *store, const std::string &keyText)
{
    int key = 0;
    FoundMessage found;
    // The order matters: the key is parsed before it is searched for, and text that is no key is
    // reported like a key nobody has.
    if (!ParseMessageKey(keyText, &key) || !FindByKey(store, key, &found))
        return NoMessage(keyText);
    // The message may have gone since the walk found it.
    ComRef<IMessage> message = OpenEntry<IMessage>(store, SBinary{ULONG(found.id.size()), found.id.data()});
    if (!message)
        return NoMessage(keyText);
    std::printf("key %d in %s\n", key, found.folder.c_str());
    PrintMessageProps(message.Get());
    PrintRecipients(message.Get());
    PrintAttachments(message.Get());
    // Opens the message a second time, by its id, through the CMMSMessage wrapper; the lines above
    // read it through plain MAPI.
    PrintStoredMessage(found.id);
    return 0;
}

// ---- import ----

struct ImportOptions {
    std::string package;
    std::string from, to, cc, subject, messageId;
    // Kept as text so that an empty value can mean "not given", which 0 could not, being a valid
    // date.
    std::string date;
};

bool ParseSeconds(const std::string &text, DWORD *seconds)
{
    // Ten digits are enough for 4294967295, the largest DWORD, and few enough that stoull cannot
    // overflow and throw. Signs and blanks are refused as well.
    if (text.empty() || text.size() > 10 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        return false;
    const unsigned long long value = std::stoull(text);
    *seconds = DWORD(value);
    // Ten digits can still be too many: 4294967296 is refused here, though *seconds has by then
    // been set to 0. Use the output only when the result is true.
    return value <= 0xFFFFFFFFull;
}

DWORD UtcNow()
{
    SYSTEMTIME now{};
    FILETIME units{};
    GetSystemTime(&now);
    if (!SystemTimeToFileTime(&now, &units))
        return 0;
    // The upper half is widened before the shift, or its bits would be lost. The division rounds
    // down: 25000000 units past the 1970 mark give 2 seconds.
    return DWORD(((ULONGLONG(units.dwHighDateTime) << 32 | units.dwLowDateTime) - kEpochUnits) / kUnitsPerSecond);
}

// The protocol library's record of a retrieved message, made from the
// command line; it owns its encoded strings and ANSI text.
class RetrieveRecord {
public:
    explicit RetrieveRecord(const ImportOptions &options, DWORD date)
        : m_from(Encode(options.from)), m_to(Encode(options.to)), m_cc(Encode(options.cc)),
          m_subject(Encode(options.subject)), m_messageId(Text_WideToAnsi(CString(Widen(options.messageId).c_str())))
    {
        // The record only borrows these pointers from the members that own them, so this object
        // must live until the library call that reads the record is over.
        m_record.messageId = m_messageId.get();
        m_record.date = date;
        m_record.from = m_from.get();
        m_record.to = m_to.get();
        m_record.cc = m_cc.get();
        m_record.subject = m_subject.get();
        // What a message that names neither is taken to be.
        m_record.messageClass = 128;   // personal
        m_record.priority = 129;       // normal
    }

    const MM1_RETRIEVE_RESULT *Get() const { return &m_record; }

private:
    // Lets unique_ptr give the encoded strings back to the library that made them; plain delete
    // would be the wrong way to free them.
    struct FreeString {
        void operator()(void *value) const { Mm1_FreeString(value); }
    };
    using EncodedString = std::unique_ptr<void, FreeString>;

    // Goes from the UTF-8 of the command line through UTF-16 to the library's string. Options not
    // given pass through here too, as empty text.
    static EncodedString Encode(const std::string &utf8)
    {
        return EncodedString(Text_ToMm1String(CString(Widen(utf8).c_str()), TEXT_CODE_UTF8));
    }

    EncodedString m_from, m_to, m_cc, m_subject;
    std::unique_ptr<char[]> m_messageId;
    // Starts zeroed, so fields the constructor does not set are 0 or null rather than random.
    MM1_RETRIEVE_RESULT m_record{};
};

int ImportFailed(const std::string &reason)
{
    std::fprintf(stderr, "import failed: %s\n", reason.c_str());
    return 1;
}

// Takes a message that could not be filed out of the Inbox again, with the
// package copy made for it.
void Discard(CStoreHelper *helper, IMessage *message, const CString &packageCopy)
{
    // An empty path means no copy was made yet. The file is deleted first because the missing-id
    // return below would otherwise leave it behind.
    if (!packageCopy.IsEmpty())
        File_Delete(packageCopy);
    SBinary id{};
    if (!Mapi_GetEntryId(message, &id))
        return;
    // The list points at id without owning its bytes, so they are freed after the deletion.
    ENTRYLIST list{1, &id};
    helper->DeleteMessages(PR_STORE_INBOX_ENTRYID, &list);
    SBinary_Free(&id);
}

int Import(IMsgStore *store, const ImportOptions &options)
{
    // Stands when no --date is given; ParseSeconds overwrites it otherwise.
    DWORD date = UtcNow();
    if (!options.date.empty() && !ParseSeconds(options.date, &date))
        return ImportFailed("bad date " + options.date);
    CString package(Widen(options.package).c_str());
    package.Replace(u"/", u"\\");
    // The package is opened just to learn whether it can be read, before anything is created, so
    // bad input leaves no message in the Inbox. The handle is a temporary and is gone before the
    // copy below starts.
    if (!CMm1MimeHandle(Mm1_MimeOpenReader(package)))
        return ImportFailed("cannot read " + options.package);

    CStoreHelper helper(store);
    ComRef<IMessage> message;
    if (FAILED(helper.CreateMessage(PR_STORE_INBOX_ENTRYID, message.Out())))
        return ImportFailed("cannot create a message in the Inbox");
    CString folder;
    Config_GetFolder(SETTING_FOLDER_UA_CONTENTS, &folder);
    CMMSMessage stored;
    // The new message must be bound before GetPackagePath can say where its package belongs. From
    // here on, each failure has to go through Discard, or an unfinished message would stay in the
    // Inbox.
    if (!stored.OpenFromMapi(message.Get(), folder, 0)) {
        Discard(&helper, message.Get(), CString());
        return ImportFailed("cannot bind the new message");
    }
    CString target;
    stored.GetPackagePath(&target);
    if (!File_Copy(package, target, FALSE)) {
        Discard(&helper, message.Get(), CString());
        return ImportFailed("cannot copy the package to " + Utf8(target));
    }
    RetrieveRecord record(options, date);
    // Runs once the package is in its place. If it fails, the copy exists already, so its path
    // goes to Discard as well.
    if (!stored.StoreReceived(record.Get())) {
        Discard(&helper, message.Get(), target);
        return ImportFailed("cannot store the message's header");
    }
    // The key is all that goes to standard output, since errors go to stderr, so a script can pass
    // it on.
    std::printf("%d\n", stored.GetProps()->GetKey());
    return 0;
}

int PrintCalls()
{
    for (const TEST_MAIL_CALL &call : Test_ReadMailCalls()) {
        // The cast shows a negative result in the usual HRESULT form: -2147467259 prints as
        // 0x80004005.
        std::printf("%lld\t%s\t%lu\t%s\t%s\t%s\n", static_cast<long long>(call.sequence), call.time.c_str(),
                    static_cast<unsigned long>(call.processId), call.call.c_str(), call.arguments.c_str(),
                    Hex32(ULONG(call.result)).c_str());
    }
    return 0;
}

int WithStore(const std::function<int(IMsgStore *)> &work)
{
    // The logon lasts until work has returned, so work must not keep the store pointer or anything
    // opened from it. Its return value becomes the exit code.
    ScopedLogon logon;
    if (!logon.Store()) {
        std::fprintf(stderr, "store: no store SMS\n");
        return 1;
    }
    return work(logon.Store());
}

}  // namespace

bool Store_FindMessageId(IMsgStore *store, int key, std::vector<BYTE> *id)
{
    FoundMessage found;
    // On failure *id keeps its old contents, so test the result and not the vector.
    if (!FindByKey(store, key, &found))
        return false;
    *id = std::move(found.id);
    return true;
}

void AddStoreCommand(Command &root)
{
    Command &store = root.Add("store", "prints the message store's folder tree with the messages in each", {""},
                              [](const Command &) { return WithStore(PrintTree); });

    auto key = std::make_shared<std::string>();
    store
        .Add("show", "shows a stored message: its properties, recipients, attachments and package", {"KEY"},
             [key](const Command &) {
                 // The key is read when the action runs; at registration the string is still
                 // empty.
                 return WithStore([&](IMsgStore *messages) { return ShowMessage(messages, *key); });
             })
        .Argument("KEY", "the message's key", key.get());

    AddStorePlayCommand(store);

    // Does without WithStore, so the recorded calls can be listed even when no store can be
    // opened.
    store.Add("calls", "lists the calls programs made to the messaging host, as the host recorded them", {""},
              [](const Command &) { return PrintCalls(); });

    // One shared struct backs the argument and all the options below, which are given the
    // addresses of its members. The action's copy of the pointer keeps them valid.
    auto import = std::make_shared<ImportOptions>();
    store
        .Add("import", "files a package in the Inbox as a retrieved message and prints its key",
             {"PACKAGE [--from A] [--to LIST] [--cc LIST] [--subject S] [--message-id ID] [--date SECONDS]"},
             [import](const Command &) {
                 return WithStore([&](IMsgStore *messages) { return Import(messages, *import); });
             })
        .Argument("PACKAGE", "the package, a device path", &import->package)
        .Option("--from", "A", "the sender", &import->from)
        .Option("--to", "LIST", "the To recipients", &import->to)
        .Option("--cc", "LIST", "the Cc recipients", &import->cc)
        .Option("--subject", "S", "the subject", &import->subject)
        .Option("--message-id", "ID", "the Message-ID", &import->messageId)
        .Option("--date", "SECONDS", "the date in seconds since 1970 (now when not given)", &import->date);
}

std::vector<BYTE> Tool_MessageIdOfKey(int key)
{
    ScopedLogon logon;
    FoundMessage found;
    // An empty result covers both a store that cannot be opened and an unknown key. The bytes
    // returned are a copy and stay valid after the logon ends.
    if (!logon.Store() || !FindByKey(logon.Store(), key, &found))
        return {};
    return found.id;
}
