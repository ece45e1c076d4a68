// This process's own logon to a device's store "SMS", for the tests of the
// commands that read and change what the tool sees there.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/comref.h"
#include "platform/windows.h"

namespace store_fixture {

// This process's logon to the device's store "SMS", the one the tool sees.
class StoreLogon {
public:
    // A failed step returns early and leaves m_store empty instead of failing a test; FolderId and
    // Record check for that.
    StoreLogon()
    {
        if (FAILED(MAPILogonEx(0, nullptr, nullptr, 0, m_session.Out())))
            return;
        ComRef<IMAPITable> stores;
        SRowSet *rows = nullptr;
        if (FAILED(m_session->GetMsgStoresTable(0, stores.Out())) || FAILED(stores->QueryRows(1, 0, &rows)))
            return;
        const SPropValue *id = Find(rows->aRow[0], PR_ENTRYID);
        IUnknown *store = nullptr;
        ULONG type = 0;
        // The reference from OpenEntry goes straight into m_store. id points into rows, so rows
        // are freed only after the open.
        if (id && SUCCEEDED(m_session->OpenEntry(id->Value.bin.cb, id->Value.bin.lpb, nullptr, 0, &type, &store)))
            *m_store.Out() = static_cast<IMsgStore *>(store);
        FreeProws(rows);
    }
    ~StoreLogon()
    {
        // The store has to go before its session logs off; left to member destruction, it would be
        // released after the Logoff below.
        m_store.Reset();
        if (m_session)
            m_session->Logoff(0, 0, 0);
    }
    StoreLogon(const StoreLogon &) = delete;
    StoreLogon &operator=(const StoreLogon &) = delete;

    // Compares whole tags, type bits included, so a value returned as PT_ERROR does not match. The
    // result points into the row and lasts only as long as the row does.
    static const SPropValue *Find(const SRow &row, ULONG tag)
    {
        for (ULONG i = 0; i < row.cValues; ++i) {
            if (row.lpProps[i].ulPropTag == tag)
                return &row.lpProps[i];
        }
        return nullptr;
    }

    // The entry id the store records under a folder tag.
    std::vector<BYTE> FolderId(ULONG tag)
    {
        SizedSPropTagArray<1> tags = {1, {tag}};
        ULONG count = 0;
        SPropValue *values = nullptr;
        std::vector<BYTE> id;
        // GetProps can succeed with a warning and put an error value in the slot; the tag check
        // keeps that from being read as binary. The bytes are copied because values is freed
        // below.
        if (m_store && SUCCEEDED(m_store->GetProps(tags.get(), 0, &count, &values)) &&
            values[0].ulPropTag == tag)
            id.assign(values[0].Value.bin.lpb, values[0].Value.bin.lpb + values[0].Value.bin.cb);
        MAPIFreeBuffer(values);
        return id;
    }

    bool Record(ULONG tag, std::vector<BYTE> id)
    {
        SPropValue prop{};
        prop.ulPropTag = tag;
        prop.Value.bin = SBinary{ULONG(id.size()), id.data()};
        return m_store && m_store->SetProps(1, &prop, nullptr) == S_OK;
    }

    ComRef<IMAPIFolder> Folder(ULONG tag)
    {
        std::vector<BYTE> id = FolderId(tag);
        IUnknown *folder = nullptr;
        ULONG type = 0;
        // An empty id also covers a missing store, so m_store is not dereferenced without one.
        if (id.empty() || FAILED(m_store->OpenEntry(ULONG(id.size()), id.data(), nullptr, 0, &type, &folder)))
            return ComRef<IMAPIFolder>();
        return ComRef<IMAPIFolder>(static_cast<IMAPIFolder *>(folder));
    }

    // A message in the folder with the given properties.
    ComRef<IMessage> File(ULONG folderTag, std::vector<SPropValue> props)
    {
        ComRef<IMAPIFolder> folder = Folder(folderTag);
        ComRef<IMessage> message;
        // ASSERT macros need a void function, so a missing folder is recorded here and then
        // returned as an empty message.
        EXPECT_TRUE(folder);
        if (!folder)
            return message;
        EXPECT_EQ(folder->CreateMessage(nullptr, 0, message.Out()), S_OK);
        if (message) {
            EXPECT_EQ(message->SetProps(ULONG(props.size()), props.data(), nullptr), S_OK);
        }
        return message;
    }

private:
    ComRef<IMAPISession> m_session;
    ComRef<IMsgStore> m_store;
};

inline SPropValue Long(ULONG tag, LONG value)
{
    SPropValue prop{};
    prop.ulPropTag = tag;
    prop.Value.l = value;
    return prop;
}

// Only the pointer is stored: the string must outlive every use of the property.
inline SPropValue Text(ULONG tag, const char16_t *value)
{
    SPropValue prop{};
    prop.ulPropTag = tag;
    prop.Value.lpszW = const_cast<LPWSTR>(value);
    return prop;
}

}  // namespace store_fixture
