// The COM machinery of libplatform: the reference-counted object base, and
// what every in-process server inside it shares: its count of live objects
// and server locks (what DllCanUnloadNow reports) and the class factory of
// its one class.
#pragma once

#include <atomic>

#include "platform/com.h"

namespace plat {

// Objects and server locks alive in one server.
class ServerLife {
public:
    void Enter() { ++m_live; }
    void Leave() { --m_live; }
    // DllCanUnloadNow: S_OK when no object and no server lock is alive.
    HRESULT CanUnloadNow() const { return m_live.load() == 0 ? S_OK : S_FALSE; }

private:
    std::atomic<long> m_live{0};
};

// IUnknown for an object implementing Interfaces. It starts with one
// reference, the creator's, and goes with the last; QueryInterface hands out
// what Find answers, with a reference of its own.
template <class... Interfaces>
class Unknown : public Interfaces... {
public:
    Unknown() = default;
    virtual ~Unknown() = default;
    Unknown(const Unknown &) = delete;
    Unknown &operator=(const Unknown &) = delete;

    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        *out = Find(iid);
        if (!*out)
            return E_NOINTERFACE;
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

protected:
    // The interface pointer answering iid, or nullptr.
    virtual void *Find(REFIID iid) = 0;

private:
    std::atomic<ULONG> m_refs{1};
};

// An object of a server, counted among its live objects for as long as it
// lives.
template <ServerLife &(*Life)(), class... Interfaces>
class RefCounted : public Unknown<Interfaces...> {
public:
    RefCounted() { Life().Enter(); }
    ~RefCounted() override { Life().Leave(); }
};

// The class factory of a server's one class; Create makes a new object and
// answers iid from it.
template <ServerLife &(*Life)(), HRESULT (*Create)(REFIID, void **)>
class ClassFactory final : public RefCounted<Life, IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown *outer, REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return Create(iid, out);
    }
    HRESULT LockServer(BOOL lock) override
    {
        if (lock)
            Life().Enter();
        else
            Life().Leave();
        return S_OK;
    }

protected:
    void *Find(REFIID iid) override
    {
        if (iid == IID_IUnknown || iid == IID_IClassFactory)
            return static_cast<IClassFactory *>(this);
        return nullptr;
    }
};

// The answer of a new object to iid; the object goes when nobody took it.
template <class Object>
HRESULT Answer(Object *object, REFIID iid, void **out)
{
    HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
}

// DllGetClassObject of a server whose one class is served.
template <class Factory>
HRESULT GetFactory(REFCLSID clsid, REFCLSID served, REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (clsid != served)
        return CLASS_E_CLASSNOTAVAILABLE;
    return Answer(new Factory, iid, out);
}

}  // namespace plat
