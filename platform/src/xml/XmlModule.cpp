#include "xml/XmlModule.h"

#include "xml/ComBase.h"
#include "xml/Document.h"

namespace plat::xml {

namespace {

class Factory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IClassFactory)
            return GiveOut(static_cast<IClassFactory *>(this), out);
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return m_refs.Add(); }
    ULONG Release() override
    {
        ULONG left = m_refs.Drop();
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT CreateInstance(IUnknown *outer, REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return NewDocument(iid, out);
    }
    HRESULT LockServer(BOOL lock) override
    {
        if (lock)
            ++LiveObjects();
        else
            --LiveObjects();
        return S_OK;
    }

private:
    RefCount m_refs;
};

template <typename Fn>
void *Entry(Fn *fn)
{
    return reinterpret_cast<void *>(fn);
}

}  // namespace

std::atomic<long> &LiveObjects()
{
    static std::atomic<long> live{0};
    return live;
}

HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (clsid != CLSID_DOMDocument)
        return CLASS_E_CLASSNOTAVAILABLE;
    auto *factory = new Factory;
    HRESULT hr = factory->QueryInterface(iid, out);
    factory->Release();
    return hr;
}

HRESULT CanUnloadNow()
{
    return LiveObjects().load() == 0 ? S_OK : S_FALSE;
}

const MODULE_ORDINAL_EXPORT kModuleExports[] = {
    {kOrdinalGetClassObject, "DllGetClassObject", Entry(&GetClassObject)},
    {kOrdinalCanUnloadNow, "DllCanUnloadNow", Entry(&CanUnloadNow)},
    {0, nullptr, nullptr},
};

}  // namespace plat::xml
