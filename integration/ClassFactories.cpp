#include "integration/ClassFactories.h"

#include <atomic>
#include <new>

#include "integration/CalendarMenuExt.h"
#include "integration/CaptureMenuExt.h"
#include "integration/ContactMenuExt.h"
#include "integration/MmsProvisioner.h"
#include "integration/ModuleCount.h"

namespace {

// What every factory answers to QueryInterface: itself, for IUnknown and
// IClassFactory.
bool IsFactoryInterface(REFIID iid)
{
    return iid == IID_IUnknown || iid == IID_IClassFactory;
}

// An object made with no reference handed to the caller through its own
// QueryInterface; one that refuses the interface is destroyed again.
template <class Object>
HRESULT CreateUnreferenced(REFIID iid, void **out)
{
    Object *object = new (std::nothrow) Object;
    if (!object)
        return E_OUTOFMEMORY;
    HRESULT hr = object->QueryInterface(iid, out);
    if (FAILED(hr))
        delete object;
    return hr;
}

// The factory of a menu extension of the PIM applications. It holds the
// library from its making to its destruction, so a factory destroyed after a
// refused interface gives its count back; LockServer does nothing.
template <class Object>
class CPimMenuExtFactory final : public IClassFactory {
public:
    CPimMenuExtFactory() { Halvex_AddObject(); }
    ~CPimMenuExtFactory() { Halvex_ReleaseObject(); }
    CPimMenuExtFactory(const CPimMenuExtFactory &) = delete;
    CPimMenuExtFactory &operator=(const CPimMenuExtFactory &) = delete;

    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = nullptr;
        if (!IsFactoryInterface(iid))
            return E_NOINTERFACE;
        *out = static_cast<IClassFactory *>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT CreateInstance(IUnknown *outer, REFIID iid, void **out) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return CreateUnreferenced<Object>(iid, out);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    ULONG m_refs = 0;
};

using CContactMenuExtFactory = CPimMenuExtFactory<CContactMenuExt>;
using CCalendarMenuExtFactory = CPimMenuExtFactory<CCalendarMenuExt>;
using CTaskMenuExtFactory = CPimMenuExtFactory<CTaskMenuExt>;

// The provisioning factory: not counted itself, interlocked, and an outer
// object is an invalid argument rather than a refused aggregation.
class CMmsProvisionerFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = nullptr;
        if (!IsFactoryInterface(iid))
            return E_NOINTERFACE;
        *out = static_cast<IClassFactory *>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++m_refs); }
    ULONG Release() override
    {
        LONG left = --m_refs;
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }
    HRESULT CreateInstance(IUnknown *outer, REFIID iid, void **out) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = nullptr;
        if (outer)
            return E_INVALIDARG;
        return CreateUnreferenced<CMmsProvisioner>(iid, out);
    }
    HRESULT LockServer(BOOL lock) override
    {
        if (lock)
            Halvex_AddObject();
        else
            Halvex_ReleaseObject();
        return S_OK;
    }

private:
    std::atomic<LONG> m_refs{0};
};

// The capture menu's factory: not counted itself, plain arithmetic, and
// its object is made holding a reference of its own, given up once the
// caller has one (or none, when the interface is refused).
class CCaptureMenuExtFactory final : public IClassFactory {
public:
    CCaptureMenuExtFactory() = default;
    CCaptureMenuExtFactory(const CCaptureMenuExtFactory &) = delete;
    CCaptureMenuExtFactory &operator=(const CCaptureMenuExtFactory &) = delete;

    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        if (!out)
            return E_INVALIDARG;
        if (!IsFactoryInterface(iid))
            return E_NOINTERFACE;
        *out = static_cast<IClassFactory *>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT CreateInstance(IUnknown *outer, REFIID iid, void **out) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        CCaptureMenuExt *object = new (std::nothrow) CCaptureMenuExt;
        if (!object)
            return E_OUTOFMEMORY;
        HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }
    HRESULT LockServer(BOOL lock) override
    {
        if (lock)
            Halvex_AddObject();
        else
            Halvex_ReleaseObject();
        return S_OK;
    }

private:
    ULONG m_refs = 0;
};

struct ServedClass {
    const CLSID *clsid;
    HRESULT (*create)(REFIID iid, void **out);
};

// Matched in this order.
const ServedClass kClasses[] = {
    {&CLSID_ContactMenuExt, CreateUnreferenced<CContactMenuExtFactory>},
    {&CLSID_CalendarMenuExt, CreateUnreferenced<CCalendarMenuExtFactory>},
    {&CLSID_TaskMenuExt, CreateUnreferenced<CTaskMenuExtFactory>},
    {&CLSID_CaptureMenuExt, CreateUnreferenced<CCaptureMenuExtFactory>},
    {&CLSID_MmsProvisioner, CreateUnreferenced<CMmsProvisionerFactory>},
};

}  // namespace

HRESULT Halvex_GetClassObject(REFCLSID clsid, REFIID iid, void **out)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    for (const ServedClass &served : kClasses) {
        if (*served.clsid == clsid)
            return served.create(iid, out);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}
