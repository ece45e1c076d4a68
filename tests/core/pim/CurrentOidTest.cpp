// The selection a menu extension is handed: the host application's site and
// data object are stand-ins here, serving "ItemRefArray" global memory.
#include "PoomTestSupport.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/shell.h"

namespace {

// A host object with one interface besides IUnknown. refs counts the
// references held, 1 being the test's own; the test owns the object, so
// nothing is freed when the count falls.
template <class I>
class HostObject : public I {
public:
    explicit HostObject(REFIID iid) : m_iid(iid) {}

    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        *out = nullptr;
        if (iid != IID_IUnknown && iid != m_iid)
            return E_NOINTERFACE;
        *out = static_cast<I *>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }

    ULONG refs = 1;

private:
    IID m_iid;
};

// The host's data object: one block of global memory per request, in the
// clipboard format it was made for.
class FakeDataObject : public HostObject<IDataObject> {
public:
    FakeDataObject(UINT format, std::vector<BYTE> block)
        : HostObject(IID_IDataObject), m_format(format), m_block(std::move(block))
    {
    }

    HRESULT GetData(FORMATETC *format, STGMEDIUM *medium) override
    {
        ++requests;
        if (format->cfFormat != m_format || format->dwAspect != DVASPECT_CONTENT || format->lindex != -1)
            return DV_E_FORMATETC;
        if (!(format->tymed & TYMED_HGLOBAL))
            return DV_E_TYMED;
        HGLOBAL memory = GlobalAlloc(GMEM_FIXED, m_block.size());
        if (!memory)
            return E_OUTOFMEMORY;
        if (!m_block.empty())
            memcpy(GlobalLock(memory), m_block.data(), m_block.size());
        GlobalUnlock(memory);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = memory;
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }

    int requests = 0;

private:
    UINT m_format;
    std::vector<BYTE> m_block;
};

// The menu site; it hands out its data object, or has none.
class FakeSite : public HostObject<IObjectWithSite> {
public:
    explicit FakeSite(IDataObject *data) : HostObject(IID_IObjectWithSite), m_data(data) {}

    HRESULT SetSite(IUnknown *) override { return E_NOTIMPL; }
    HRESULT GetSite(REFIID iid, void **out) override
    {
        *out = nullptr;
        if (!m_data)
            return E_FAIL;
        return m_data->QueryInterface(iid, out);
    }

private:
    IDataObject *m_data;
};

// The native record: count, then each oid as an item's reference.
std::vector<BYTE> ItemRefArray(uint32_t count, const std::vector<uint32_t> &oids)
{
    std::vector<BYTE> block(ITEMREFARRAY_HEADER + oids.size() * sizeof(ITEMREF), 0xEE);
    memcpy(block.data(), &count, sizeof count);
    static const GUID kPimItem = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
    for (size_t i = 0; i < oids.size(); ++i) {
        ITEMREF item = {&kPimItem, reinterpret_cast<const void *>(uintptr_t(oids[i]))};
        memcpy(block.data() + ITEMREFARRAY_HEADER + i * sizeof(ITEMREF), &item, sizeof item);
    }
    return block;
}

class CurrentOidTest : public DeviceTest {
protected:
    UINT format = RegisterClipboardFormatW(CFSTR_ITEMREFARRAY);
};

}  // namespace

TEST_F(CurrentOidTest, CopiesTheSelectedOidsOnlyWhenTheBlockHoldsThem)
{
    struct Case {
        const char *name;
        std::vector<BYTE> block;
        HRESULT result;
        std::vector<ULONG> oids;
    };
    const Case cases[] = {
        {"three items", ItemRefArray(3, {11, 220, 0x7FFFFFF0}), S_OK, {11, 220, 0x7FFFFFF0}},
        {"one item, block with room to spare", [] {
             std::vector<BYTE> b = ItemRefArray(1, {5, 6});
             b.push_back(0);
             return b;
         }(),
         S_OK, {5}},
        {"count beyond the block", ItemRefArray(4, {1, 2, 3}), E_FAIL, {}},
        {"count far beyond the block", ItemRefArray(0x20000000, {1}), E_FAIL, {}},
        {"no items", ItemRefArray(0, {}), E_FAIL, {}},
        {"negative count", ItemRefArray(0xFFFFFFFF, {1}), E_FAIL, {}},
        {"shorter than its header", {1, 0, 0, 0}, E_FAIL, {}},
        {"a count with half an item", [] {
             std::vector<BYTE> b = ItemRefArray(2, {5, 6});
             b.resize(b.size() - 1);
             return b;
         }(),
         E_FAIL, {}},
    };
    ASSERT_NE(0u, format);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeDataObject data(format, c.block);
        FakeSite site(&data);
        ULONG *oids = reinterpret_cast<ULONG *>(1);
        int count = -5;
        EXPECT_EQ(c.result, QVR_Poom::GetCurrentOID(&site, &oids, count, format));
        if (c.result == S_OK) {
            ASSERT_NE(nullptr, oids);
            EXPECT_EQ(std::vector<ULONG>(oids, oids + count), c.oids);
        } else {
            EXPECT_EQ(nullptr, oids);
        }
        LocalFree(oids);
        EXPECT_EQ(1, data.requests);
        EXPECT_EQ(1u, data.refs) << "the data object is released";
        EXPECT_EQ(1u, site.refs);
    }
}

TEST_F(CurrentOidTest, RefusesMissingArgumentsAndPassesOnTheHostsFailures)
{
    FakeDataObject data(format, ItemRefArray(1, {9}));
    FakeSite site(&data);
    FakeSite bare(nullptr);
    ULONG *oids = nullptr;
    int count = 0;

    EXPECT_EQ(E_INVALIDARG, QVR_Poom::GetCurrentOID(nullptr, &oids, count, format));
    EXPECT_EQ(E_INVALIDARG, QVR_Poom::GetCurrentOID(&site, nullptr, count, format));
    EXPECT_EQ(E_INVALIDARG, QVR_Poom::GetCurrentOID(&site, &oids, count, 0));
    EXPECT_EQ(0, data.requests);

    EXPECT_EQ(static_cast<HRESULT>(0x800004E1), QVR_Poom::GetCurrentOID(&bare, &oids, count, format));
    EXPECT_EQ(nullptr, oids);

    // A format the host does not serve: its answer comes back unchanged.
    EXPECT_EQ(DV_E_FORMATETC, QVR_Poom::GetCurrentOID(&site, &oids, count, format + 1));
    EXPECT_EQ(nullptr, oids);
    EXPECT_EQ(1u, data.refs);
}
