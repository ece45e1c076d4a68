// What every form object the messaging host holds shares: the host's form
// interface as its only base, answered for IUnknown and that interface, and
// an interlocked reference count that starts at 1 and deletes the object at
// 0.
#pragma once

#include "platform/mapi.h"
#include "platform/windows.h"

class CFormObject : public IMessageFormEx {
public:
    CFormObject() = default;
    virtual ~CFormObject() = default;
    CFormObject(const CFormObject &) = delete;
    CFormObject &operator=(const CFormObject &) = delete;

    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IMessageFormEx)) {
            *out = static_cast<IMessageFormEx *>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ULONG(InterlockedIncrement(&m_nRefs)); }
    ULONG Release() override
    {
        const LONG refs = InterlockedDecrement(&m_nRefs);
        if (refs == 0)
            delete this;
        return ULONG(refs);
    }

    LONG m_nRefs = 1;
};
