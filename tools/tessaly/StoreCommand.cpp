// tessaly store: the folders and messages of the store "SMS" as the system
// sees them (keys, states, flags), one message's every property, and the
// messaging host calls the device recorded.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/comref.h"
#include "platform/testing.h"
#include "store/StoreSession.h"
#include "tools/tessaly/Commands.h"

namespace {

constexpr char kMissing[] = "-";
constexpr ULONG kIgnoredIdTail = 4;  // ids name the same object whatever their last four bytes

// Property values handed out by the store, freed with the holder.
class PropBuffer {
public:
    PropBuffer() = default;
    ~PropBuffer() { MAPIFreeBuffer(m_values); }
    PropBuffer(const PropBuffer &) = delete;
    PropBuffer &operator=(const PropBuffer &) = delete;

    ULONG *Count() { return &m_count; }
    LPSPropValue *Out() { return &m_values; }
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

    LPSRowSet *Out() { return &m_rows; }
    ULONG Size() const { return m_rows ? m_rows->cRows : 0; }
    const SRow &operator[](ULONG i) const { return m_rows->aRow[i]; }

private:
    LPSRowSet m_rows = nullptr;
};

// The logon of this command, undone when it ends.
class ScopedLogon {
public:
    ScopedLogon() { StoreSession_Logon(&m_session); }
    ~ScopedLogon() { StoreSession_Logoff(&m_session); }
    ScopedLogon(const ScopedLogon &) = delete;
    ScopedLogon &operator=(const ScopedLogon &) = delete;

    IMsgStore *Store() const { return m_session.store; }

private:
    STORE_SESSION m_session{};
};

const SPropValue *FindProp(const SPropValue *values, ULONG count, ULONG tag)
{
    for (ULONG i = 0; i < count; ++i) {
        if (values[i].ulPropTag == tag)
            return &values[i];
    }
    return nullptr;
}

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
    SYSTEMTIME st{};
    if (!FileTimeToSystemTime(&ft, &st))
        return kMissing;
    char text[48];
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02uZ", st.wYear, st.wMonth, st.wDay, st.wHour,
                  st.wMinute, st.wSecond);
    return text;
}

bool SameEntry(const SBinary &a, const SBinary &b)
{
    if (a.cb != b.cb || a.cb <= kIgnoredIdTail || !a.lpb || !b.lpb)
        return false;
    return std::equal(a.lpb, a.lpb + a.cb - kIgnoredIdTail, b.lpb);
}

// The message key an entry id carries; the id itself is left as it is.
int KeyOf(const SBinary &id)
{
    if (!id.lpb)
        return -1;
    std::vector<BYTE> copy(id.lpb, id.lpb + id.cb);
    return Crc16_Ccitt(copy.data(), int(copy.size()));
}

// The binary properties of the store that record a folder by its entry id.
class FolderTags {
public:
    explicit FolderTags(IMsgStore *store) { store->GetProps(nullptr, MAPI_UNICODE, m_props.Count(), m_props.Out()); }

    std::string Of(const SBinary &folderId) const
    {
        std::vector<ULONG> tags;
        for (ULONG i = 0; i < m_props.Size(); ++i) {
            const SPropValue &prop = m_props[i];
            if (PROP_TYPE(prop.ulPropTag) == PT_BINARY && prop.ulPropTag != PR_ENTRYID &&
                SameEntry(prop.Value.bin, folderId))
                tags.push_back(prop.ulPropTag);
        }
        if (tags.empty())
            return kMissing;
        std::sort(tags.begin(), tags.end());
        std::string out;
        for (ULONG tag : tags)
            out += (out.empty() ? "" : ",") + Hex32(tag);
        return out;
    }

private:
    PropBuffer m_props;
};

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
    if (columns && FAILED(table->SetColumns(columns, 0)))
        return;
    for (;;) {
        RowSet rows;
        if (FAILED(table->QueryRows(64, 0, rows.Out())) || rows.Size() == 0)
            return;
        for (ULONG i = 0; i < rows.Size(); ++i)
            visit(rows[i]);
    }
}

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
        ComRef<IMAPIFolder> top = OpenEntry<IMAPIFolder>(m_store, SBinary{0, nullptr});
        if (top)
            Visit(top.Get(), 0, visit);
    }

private:
    void Visit(IMAPIFolder *folder, int depth, const std::function<void(const FolderVisit &)> &visit)
    {
        PropBuffer props;
        SizedSPropTagArray<2> tags = {2, {PR_ENTRYID, PR_DISPLAY_NAME}};
        if (FAILED(folder->GetProps(tags.get(), MAPI_UNICODE, props.Count(), props.Out())) || props.Size() < 2)
            return;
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
    std::string key = id ? std::to_string(KeyOf(id->Value.bin)) : kMissing;
    std::printf("%s%s\t%s\tstate=%s\tflags=%s\tsize=%s\t%s\t%s\n", Indent(depth).c_str(), key.c_str(),
                Text(prop(PR_MESSAGE_CLASS)).c_str(), Number(prop(PR_MMS_MSG_STATE)).c_str(),
                flags ? Hex32(flags->Value.ul).c_str() : kMissing, Number(prop(PR_MESSAGE_SIZE)).c_str(),
                Text(prop(PR_SUBJECT)).c_str(), Text(prop(PR_MMS_FROM)).c_str());
}

int PrintTree(IMsgStore *store)
{
    FolderTags tags(store);
    SizedSPropTagArray<7> columns = {7,
                                     {PR_ENTRYID, PR_MESSAGE_CLASS, PR_MMS_MSG_STATE, PR_MESSAGE_FLAGS,
                                      PR_MESSAGE_SIZE, PR_SUBJECT, PR_MMS_FROM}};
    FolderWalker(store).Walk([&](const FolderVisit &visit) {
        PrintFolder(visit, tags);
        ForEachMessage(visit.folder, columns.get(), [&](const SRow &row) { PrintMessage(row, visit.depth + 1); });
    });
    return 0;
}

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
    ForEachRow(table.Get(), nullptr, [&index](const SRow &row) {
        auto prop = [&row](ULONG tag) { return FindProp(row.lpProps, row.cValues, tag); };
        std::printf("recipient %d type=%s addrtype=%s address=%s name=%s\n", index++,
                    RecipientType(prop(PR_RECIPIENT_TYPE)), Text(prop(PR_ADDRTYPE)).c_str(),
                    Text(prop(PR_EMAIL_ADDRESS)).c_str(), Text(prop(PR_DISPLAY_NAME)).c_str());
    });
}

void PrintMessageProps(IMessage *message)
{
    PropBuffer props;
    message->GetProps(nullptr, MAPI_UNICODE, props.Count(), props.Out());
    std::vector<const SPropValue *> sorted;
    for (ULONG i = 0; i < props.Size(); ++i)
        sorted.push_back(&props[i]);
    std::sort(sorted.begin(), sorted.end(),
              [](const SPropValue *a, const SPropValue *b) { return a->ulPropTag < b->ulPropTag; });
    for (const SPropValue *value : sorted)
        PrintProperty(*value);
}

// The entry id (copied) and folder name of the message holding key.
struct FoundMessage {
    std::vector<BYTE> id;
    std::string folder;
};

bool FindByKey(IMsgStore *store, int key, FoundMessage *found)
{
    SizedSPropTagArray<1> columns = {1, {PR_ENTRYID}};
    bool hit = false;
    FolderWalker(store).Walk([&](const FolderVisit &visit) {
        ForEachMessage(visit.folder, columns.get(), [&](const SRow &row) {
            const SPropValue *id = FindProp(row.lpProps, row.cValues, PR_ENTRYID);
            if (hit || !id || KeyOf(id->Value.bin) != key)
                return;
            found->id.assign(id->Value.bin.lpb, id->Value.bin.lpb + id->Value.bin.cb);
            found->folder = visit.name;
            hit = true;
        });
    });
    return hit;
}

bool ParseKey(const std::string &text, int *key)
{
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        return false;
    *key = std::stoi(text);
    return *key >= 1 && *key <= 0xFFFF;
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
    if (!ParseKey(keyText, &key) || !FindByKey(store, key, &found))
        return NoMessage(keyText);
    // The message may have gone since the walk found it.
    ComRef<IMessage> message = OpenEntry<IMessage>(store, SBinary{ULONG(found.id.size()), found.id.data()});
    if (!message)
        return NoMessage(keyText);
    std::printf("key %d in %s\n", key, found.folder.c_str());
    PrintMessageProps(message.Get());
    PrintRecipients(message.Get());
    return 0;
}

int PrintCalls()
{
    for (const TEST_MAIL_CALL &call : Test_ReadMailCalls()) {
        std::printf("%lld\t%s\t%lu\t%s\t%s\t%s\n", static_cast<long long>(call.sequence), call.time.c_str(),
                    static_cast<unsigned long>(call.processId), call.call.c_str(), call.arguments.c_str(),
                    Hex32(ULONG(call.result)).c_str());
    }
    return 0;
}

int Usage()
{
    std::fprintf(stderr, "usage: tessaly store [show KEY | calls]\n");
    return 2;
}

}  // namespace

int RunStoreCommand(const Args &args)
{
    bool show = args.size() == 2 && args[0] == "show";
    if (args.size() == 1 && args[0] == "calls")
        return PrintCalls();
    if (!args.empty() && !show)
        return Usage();
    ScopedLogon logon;
    if (!logon.Store()) {
        std::fprintf(stderr, "store: no store SMS\n");
        return 1;
    }
    return show ? ShowMessage(logon.Store(), args[1]) : PrintTree(logon.Store());
}
