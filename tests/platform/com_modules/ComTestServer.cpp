// An in-process server for the COM tests: one class whose objects answer
// IComTestThing, and the counts DllCanUnloadNow goes by.
#include <atomic>

#include "platform/com_modules/ComTestServer.h"

namespace {

// Objects and factories alive in this module, kept by the constructor and destructor of Counted.
std::atomic<LONG> g_liveObjects{0};
std::atomic<LONG> g_locks{0};

// Reference counting shared by the object and its factory; each counts as
// a live object of the module while it exists.
template <typename Interface>
class Counted : public Interface {
public:
    Counted() { ++g_liveObjects; }
    // Virtual, so that the delete in Release destroys the derived object through this base.
    virtual ~Counted() { --g_liveObjects; }

    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        // The result is kept in a local because m_refs no longer exists once the object has
        // deleted itself.
        ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    // Hands out this object for IUnknown or for the one interface it implements, adding a
    // reference for the caller. Any other iid clears the result, so a caller never keeps a stale
    // pointer.
    HRESULT Grant(REFIID iid, REFIID own, void **out)
    {
        if (!out)
            return E_POINTER;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, own)) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<Interface *>(this);
        AddRef();
        return S_OK;
    }

private:
    // A new object starts with one reference, which belongs to whoever created it.
    std::atomic<ULONG> m_refs{1};
};

class Thing final : public Counted<IComTestThing> {
public:
    HRESULT QueryInterface(REFIID iid, void **out) override { return Grant(iid, IID_IComTestThing, out); }
    LONG Answer() override { return 42; }
};

class Factory final : public Counted<IClassFactory> {
public:
    HRESULT QueryInterface(REFIID iid, void **out) override { return Grant(iid, IID_IClassFactory, out); }
    HRESULT CreateInstance(IUnknown *outer, REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // The object starts at 1. A granted interface raises it to 2 and the Release leaves the
        // caller's 1; a refused one lets the Release bring it to 0 and delete the object, so a
        // failed creation does not keep the module loaded.
        auto *thing = new Thing;
        HRESULT hr = thing->QueryInterface(iid, out);
        thing->Release();
        return hr;
    }
    HRESULT LockServer(BOOL lock) override
    {
        g_locks += lock ? 1 : -1;
        return S_OK;
    }
};

}  // namespace

extern "C" {

// The iid names an interface of the factory, not of the objects it makes. The factory's first
// reference is given back in the same way as in CreateInstance.
PLATFORM_API HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!IsEqualCLSID(clsid, CLSID_ComTestThing))
        return CLASS_E_CLASSNOTAVAILABLE;
    auto *factory = new Factory;
    HRESULT hr = factory->QueryInterface(iid, out);
    factory->Release();
    return hr;
}

PLATFORM_API HRESULT DllCanUnloadNow()
{
    // Either a living object or factory or an outstanding LockServer keeps the module in memory.
    return g_liveObjects == 0 && g_locks == 0 ? S_OK : S_FALSE;
}

}  // extern "C"
