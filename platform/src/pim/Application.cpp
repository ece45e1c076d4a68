/*
 * Gives callers the folders, item lists and items of the store that Logon opened. Folders and
 * collections hold just the application and an item kind, and ask the application for the store
 * when a listing is needed, so they fail after Logoff and work again after a new Logon. Each call
 * takes its own shared pointer to the store under the lock and then works without the lock, so a
 * Logoff in between does not close the store under it. Items take such a pointer with them.
 */
#include "pim/Application.h"

#include <vector>

#include "pim/Items.h"

namespace plat::pim {

namespace {

// The application's items of one kind, listed when asked.
class ItemCollection : public ComObject<IPOutlookItemCollection> {
public:
    ItemCollection(Application *app, int kind) : ComObject(IID_IPOutlookItemCollection), m_app(app), m_kind(kind)
    {
        // The collection can outlive the caller's own reference to the application, so it holds
        // one until its destructor.
        m_app->AddRef();
    }
    ~ItemCollection() override { m_app->Release(); }

    HRESULT get_Count(int *count) override
    {
        if (!count)
            return E_POINTER;
        // Nothing is cached: each call lists the store again, so a count can be out of date by the
        // time Item is called.
        std::vector<LONG> oids;
        HRESULT hr = List(&oids);
        if (SUCCEEDED(hr))
            *count = int(oids.size());
        return hr;
    }

    HRESULT Item(int index, IDispatch **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        std::vector<LONG> oids;
        HRESULT hr = List(&oids);
        if (FAILED(hr))
            return hr;
        // Positions start at 1. Refusing 0 here also keeps the subtraction below from wrapping
        // round.
        if (index < 1 || size_t(index) > oids.size())
            return E_INVALIDARG;
        return m_app->OpenItem(oids[size_t(index) - 1], IID_IDispatch, reinterpret_cast<void **>(out));
    }

private:
    HRESULT List(std::vector<LONG> *oids)
    {
        std::shared_ptr<Store> store;
        HRESULT hr = m_app->CurrentStore(&store);
        return FAILED(hr) ? hr : store->List(m_kind, oids);
    }

    Application *m_app;
    int m_kind;
};

class Folder : public ComObject<IFolder> {
public:
    Folder(Application *app, int kind) : ComObject(IID_IFolder), m_app(app), m_kind(kind) { m_app->AddRef(); }
    ~Folder() override { m_app->Release(); }

    HRESULT get_Items(IPOutlookItemCollection **out) override
    {
        if (!out)
            return E_POINTER;
        *out = new ItemCollection(m_app, m_kind);
        return S_OK;
    }

    HRESULT get_DefaultItemType(int *kind) override
    {
        if (!kind)
            return E_POINTER;
        *kind = m_kind;
        return S_OK;
    }

private:
    Application *m_app;
    int m_kind;
};

// What every call that hands back an object checks first: a place to put it,
// emptied, and a logged-on store.
template <class T>
HRESULT StartCall(Application &app, T **out, std::shared_ptr<Store> *store)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    return app.CurrentStore(store);
}

}  // namespace

HRESULT Application::Logon(HWND)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // A second Logon succeeds and keeps the store already open.
    if (m_store)
        return S_OK;
    return Store::Open(&m_store);
}

HRESULT Application::Logoff()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_store)
        return E_FAIL;
    // Drops only the application's share; the store lives on while an item or a running call still
    // holds it.
    m_store.reset();
    return S_OK;
}

HRESULT Application::CurrentStore(std::shared_ptr<Store> *store)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_store)
        return E_FAIL;
    *store = m_store;
    return S_OK;
}

HRESULT Application::GetDefaultFolder(int folder, IFolder **out)
{
    std::shared_ptr<Store> store;
    // The store is not used further here; the call only makes sure that someone is logged on.
    HRESULT hr = StartCall(*this, out, &store);
    if (FAILED(hr))
        return hr;
    int kind = KindOfFolder(folder);
    if (kind == 0)
        return E_INVALIDARG;
    *out = new Folder(this, kind);
    return S_OK;
}

HRESULT Application::CreateItem(int kind, IDispatch **out)
{
    std::shared_ptr<Store> store;
    HRESULT hr = StartCall(*this, out, &store);
    if (FAILED(hr))
        return hr;
    if (!IsItemKind(kind))
        return E_INVALIDARG;
    // The new record carries only its kind, and nothing is written to the store by this method.
    ItemRecord record;
    record.kind = kind;
    return NewItemObject(std::move(store), std::move(record), IID_IDispatch, reinterpret_cast<void **>(out));
}

HRESULT Application::OpenItem(LONG oid, REFIID iid, void **out)
{
    std::shared_ptr<Store> store;
    HRESULT hr = StartCall(*this, out, &store);
    if (FAILED(hr))
        return hr;
    // Zero and negative oids are refused before the store is asked.
    if (oid <= 0)
        return E_INVALIDARG;
    ItemRecord record;
    hr = store->Load(oid, &record);
    if (FAILED(hr))
        return hr;
    return NewItemObject(std::move(store), std::move(record), iid, out);
}

HRESULT Application::GetItemFromOid(LONG oid, IDispatch **out)
{
    return OpenItem(oid, IID_IDispatch, reinterpret_cast<void **>(out));
}

// The flags are ignored; the difference from GetItemFromOid is the interface asked for.
HRESULT Application::GetItemFromOidEx(LONG oid, DWORD, IItem **out)
{
    return OpenItem(oid, IID_IItem, reinterpret_cast<void **>(out));
}

}  // namespace plat::pim
