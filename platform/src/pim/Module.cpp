#include "pim/Module.h"

#include "pim/Application.h"
#include "pim/ComObject.h"

namespace plat::pim {

namespace {

class Factory : public ComObject<IClassFactory> {
public:
    Factory() : ComObject(IID_IClassFactory) {}

    HRESULT CreateInstance(IUnknown *outer, REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto *app = new Application;
        HRESULT hr = app->QueryInterface(iid, out);
        app->Release();
        return hr;
    }

    HRESULT LockServer(BOOL lock) override
    {
        if (lock)
            ++LiveObjects();
        else
            --LiveObjects();
        return S_OK;
    }
};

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
    if (clsid != CLSID_PimApplication)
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

}  // namespace plat::pim
