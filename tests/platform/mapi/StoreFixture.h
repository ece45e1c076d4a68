// A logon to the device's message store and small readers over it.
#pragma once

#include <string>
#include <vector>

#include "support/LaunchJournal.h"
#include "support/TestDevice.h"
#include "platform/testing.h"
#include "platform/windows.h"

// Owns one reference.
template <class T>
class Ref {
public:
    // A Ref made without a pointer owns nothing, and Reset and the destructor then do nothing.
    Ref() = default;
    // Takes over the caller's reference without an AddRef, so the caller must not release the
    // pointer as well.
    explicit Ref(T *p) : m_p(p) {}
    ~Ref() { Reset(); }
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;
    Ref(Ref &&other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
    Ref &operator=(Ref &&other) noexcept
    {
        // Without this test, assigning a Ref to itself would release the object and lose the
        // pointer before it could be copied.
        if (this != &other) {
            Reset();
            m_p = other.m_p;
            other.m_p = nullptr;
        }
        return *this;
    }
    void Reset()
    {
        if (m_p)
            m_p->Release();
        m_p = nullptr;
    }
    T *get() const { return m_p; }
    T *operator->() const { return m_p; }
    // Gives calls a place to write a new reference. The old one is released first, so one Ref can
    // serve several calls in turn without leaking.
    T **out()
    {
        Reset();
        return &m_p;
    }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T *m_p = nullptr;
};

using Bytes = std::vector<BYTE>;

// CRC-16/XMODEM, bit by bit.
inline int Crc16Xmodem(const Bytes &bytes)
{
    // The register is wider than 16 bits, so each shift is masked back. For the single byte 0x01
    // it starts as 0x0100, reaches 0x8000 after seven shifts, and the eighth drops the top bit and
    // leaves 0x1021.
    unsigned crc = 0;
    for (BYTE b : bytes) {
        crc ^= unsigned(b) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) & 0xFFFF : (crc << 1) & 0xFFFF;
    }
    return int(crc);
}

// One property of an object; ok false when it was not returned.
struct Prop {
    bool ok = false;
    ULONG tag = 0;
    LONG l = 0;
    unsigned short b = 0;
    LONGLONG li = 0;
    FILETIME ft{};
    std::u16string text;
    Bytes bin;
};

// A missing property still arrives as one value, tagged PT_ERROR, under a warning that FAILED lets
// through. The caller then sees ok false, the error tag in tag and the error code in l. When the
// call itself fails, the Prop keeps its defaults.
inline Prop GetProp(IMAPIProp *object, ULONG tag)
{
    SizedSPropTagArray<1> tags{1, {tag}};
    ULONG count = 0;
    LPSPropValue values = nullptr;
    Prop prop;
    HRESULT hr = object->GetProps(tags.get(), MAPI_UNICODE, &count, &values);
    if (FAILED(hr) || count != 1)
        return prop;
    const SPropValue &v = values[0];
    prop.tag = v.ulPropTag;
    prop.ok = hr == S_OK && v.ulPropTag == tag;
    switch (PROP_TYPE(v.ulPropTag)) {
    case PT_LONG:
        prop.l = v.Value.l;
        break;
    case PT_BOOLEAN:
        prop.b = v.Value.b;
        break;
    case PT_I8:
        prop.li = v.Value.li;
        break;
    case PT_SYSTIME:
        prop.ft = v.Value.ft;
        break;
    case PT_UNICODE:
        prop.text = v.Value.lpszW;
        break;
    case PT_BINARY:
        prop.bin.assign(v.Value.bin.lpb, v.Value.bin.lpb + v.Value.bin.cb);
        break;
    case PT_ERROR:
        prop.l = v.Value.err;
        break;
    default:
        break;
    }
    // The string and the binary value point into this block, so both were copied into prop before
    // it is freed.
    MAPIFreeBuffer(values);
    return prop;
}

// The result of reading every property, as a check that the object lives.
inline HRESULT GetProps(IMAPIProp *object)
{
    ULONG count = 0;
    LPSPropValue values = nullptr;
    HRESULT hr = object->GetProps(nullptr, MAPI_UNICODE, &count, &values);
    MAPIFreeBuffer(values);
    return hr;
}

inline HRESULT SetLong(IMAPIProp *object, ULONG tag, LONG value)
{
    SPropValue v{};
    v.ulPropTag = tag;
    v.Value.l = value;
    return object->SetProps(1, &v, nullptr);
}

inline HRESULT SetText(IMAPIProp *object, ULONG tag, const std::u16string &text)
{
    SPropValue v{};
    v.ulPropTag = tag;
    // The property structure wants a mutable pointer. The text stays the caller's and has to live
    // only until SetProps returns.
    v.Value.lpszW = const_cast<LPWSTR>(text.c_str());
    return object->SetProps(1, &v, nullptr);
}

inline Bytes EntryId(IMAPIProp *object)
{
    return GetProp(object, PR_ENTRYID).bin;
}

// Entry ids of every row of a table, read one row at a time.
inline std::vector<Bytes> TableIds(IMAPITable *table)
{
    std::vector<Bytes> ids;
    for (;;) {
        LPSRowSet rows = nullptr;
        if (FAILED(table->QueryRows(1, 0, &rows)))
            return ids;
        // An empty row set marks the end. The answer is kept in a variable because the rows are
        // freed before it is used, which frees the final empty set too.
        bool done = rows->cRows == 0;
        // Reads only the first column, so a table whose columns put something else first yields no
        // ids.
        if (!done && rows->aRow[0].lpProps[0].ulPropTag == PR_ENTRYID) {
            const SBinary &bin = rows->aRow[0].lpProps[0].Value.bin;
            ids.emplace_back(bin.lpb, bin.lpb + bin.cb);
        }
        FreeProws(rows);
        if (done)
            return ids;
    }
}

// Logs on and opens the device's only store; false when any step fails.
inline bool LogonStore(Ref<IMAPISession> &session, Ref<IMsgStore> &store)
{
    if (FAILED(MAPILogonEx(0, nullptr, nullptr, 0, session.out())))
        return false;
    Ref<IMAPITable> table;
    if (FAILED(session->GetMsgStoresTable(MAPI_UNICODE, table.out())))
        return false;
    std::vector<Bytes> ids = TableIds(table.get());
    if (ids.size() != 1)
        return false;
    ULONG type = 0;
    IUnknown *unknown = nullptr;
    if (FAILED(session->OpenEntry(ULONG(ids[0].size()), ids[0].data(), nullptr, MAPI_BEST_ACCESS, &type, &unknown)))
        return false;
    *store.out() = static_cast<IMsgStore *>(unknown);
    // The store already owns the opened reference here, so a wrong type returns false without
    // leaking it.
    return type == MAPI_STORE;
}

// A folder named by a store property.
inline Ref<IMAPIFolder> FolderOf(IMsgStore *store, ULONG tag)
{
    Bytes id = GetProp(store, tag).bin;
    ULONG type = 0;
    IUnknown *unknown = nullptr;
    if (FAILED(store->OpenEntry(ULONG(id.size()), id.data(), nullptr, MAPI_MODIFY, &type, &unknown)))
        return Ref<IMAPIFolder>();
    Ref<IMAPIFolder> folder(static_cast<IMAPIFolder *>(unknown));
    // The object was wrapped before its type is checked, so one that is not a folder is released
    // on return. The move is needed because Ref cannot be copied.
    return type == MAPI_FOLDER ? std::move(folder) : Ref<IMAPIFolder>();
}

class StoreTest : public DeviceTest {
protected:
    // A fatal failure here keeps the test body from running with an empty session or store.
    void SetUp() override { ASSERT_TRUE(Logon()); }

    bool Logon() { return LogonStore(session, store); }

    Ref<IMAPIFolder> Folder(ULONG tag) { return FolderOf(store.get(), tag); }

    // T and wantedType must name the same kind of object: the type reported by the store is
    // compared with wantedType, and the cast to T is then unchecked.
    template <class T>
    Ref<T> OpenAs(Bytes id, ULONG wantedType)
    {
        ULONG type = 0;
        IUnknown *unknown = nullptr;
        if (FAILED(store->OpenEntry(ULONG(id.size()), id.data(), nullptr, MAPI_MODIFY, &type, &unknown)))
            return Ref<T>();
        if (type != wantedType) {
            unknown->Release();
            return Ref<T>();
        }
        return Ref<T>(static_cast<T *>(unknown));
    }

    // A failed creation is recorded but does not stop the test, and the Ref may then be empty.
    Ref<IMessage> NewMessage(IMAPIFolder *folder)
    {
        Ref<IMessage> message;
        EXPECT_EQ(S_OK, folder->CreateMessage(nullptr, 0, message.out()));
        return message;
    }

    // A folder without messages and a table that could not be opened both give an empty list.
    std::vector<Bytes> Contents(IMAPIFolder *folder)
    {
        Ref<IMAPITable> table;
        if (FAILED(folder->GetContentsTable(0, table.out())))
            return {};
        return TableIds(table.get());
    }

    // The Mail* calls of these tests reach no messaging host: their hand-off
    // is only written to the launch journal.
    JournalHostMap hostMap{device.Root(), JournalHostMap::kNoMessagingHost};
    // Members are destroyed in reverse order: the store goes before its session, and both go
    // before hostMap.
    Ref<IMAPISession> session;
    Ref<IMsgStore> store;
};
