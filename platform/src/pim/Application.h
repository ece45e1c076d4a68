// The application object (IPOutlookApp2): the door to the store. Logon opens
// the device's database for it; every other call fails with E_FAIL until
// then and after Logoff. Items it hands out keep their connection.
#pragma once

#include <memory>
#include <mutex>

#include "pim/ComObject.h"
#include "pim/Store.h"

namespace plat::pim {

class Application : public ComObject<IPOutlookApp2> {
public:
    Application() : ComObject(IID_IPOutlookApp2) {}

    HRESULT Logon(HWND owner) override;
    HRESULT Logoff() override;
    HRESULT GetDefaultFolder(int folder, IFolder **out) override;
    HRESULT CreateItem(int kind, IDispatch **out) override;
    HRESULT GetItemFromOid(LONG oid, IDispatch **out) override;
    HRESULT GetItemFromOidEx(LONG oid, DWORD flags, IItem **out) override;

    // The open database; E_FAIL before Logon.
    HRESULT CurrentStore(std::shared_ptr<Store> *store);
    // A new object for the item with that oid, asked for iid.
    HRESULT OpenItem(LONG oid, REFIID iid, void **out);

private:
    std::mutex m_lock;
    std::shared_ptr<Store> m_store;
};

}  // namespace plat::pim
