// Reference counting and interface answers shared by the store's objects,
// and the count of live objects the module reports to DllCanUnloadNow.
#pragma once

#include <atomic>
#include <type_traits>

#include "platform/com.h"

namespace plat::pim {

// Objects and server locks alive in this process.
std::atomic<long> &LiveObjects();

// Counts its owner among the live objects for as long as it lives.
class LiveObject {
public:
    LiveObject() { ++LiveObjects(); }
    ~LiveObject() { --LiveObjects(); }
    LiveObject(const LiveObject &) = delete;
    LiveObject &operator=(const LiveObject &) = delete;
};

class RefCount {
public:
    ULONG Add() { return ++m_refs; }
    ULONG Drop() { return --m_refs; }

private:
    std::atomic<ULONG> m_refs{1};
    LiveObject m_live;
};

// An object with one interface (and the interfaces it derives from). It
// starts with one reference, the creator's.
template <class Interface>
class ComObject : public Interface {
public:
    explicit ComObject(const IID &own) : m_own(own) {}
    virtual ~ComObject() = default;
    ComObject(const ComObject &) = delete;
    ComObject &operator=(const ComObject &) = delete;

    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (!Answers(iid))
            return E_NOINTERFACE;
        *out = static_cast<Interface *>(this);
        this->AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return m_refs.Add(); }
    ULONG Release() override
    {
        ULONG left = m_refs.Drop();
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual bool Answers(REFIID iid) const
    {
        if (iid == IID_IUnknown || iid == m_own)
            return true;
        return std::is_base_of_v<IDispatch, Interface> && iid == IID_IDispatch;
    }

private:
    IID m_own;
    RefCount m_refs;
};

}  // namespace plat::pim
