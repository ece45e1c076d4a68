#include <atomic>

#include "mapi/Notify.h"
#include "mapi/Objects.h"
#include "mapi/UnreadCount.h"

namespace {

// MAPIInitialize calls not yet matched by MAPIUninitialize in this process.
std::atomic<int> g_initialized{0};

}  // namespace

PLATFORM_API HRESULT MAPIInitialize(LPVOID)
{
    ++g_initialized;
    return S_OK;
}

PLATFORM_API void MAPIUninitialize()
{
    int count = g_initialized.load();
    while (count > 0 && !g_initialized.compare_exchange_weak(count, count - 1)) {
    }
    if (count == 1)
        plat::mapi::notify::StopAll();
}

PLATFORM_API HRESULT MAPILogonEx(ULONG_PTR, LPCWSTR, LPCWSTR, ULONG, LPMAPISESSION *session)
{
    if (!session)
        return E_INVALIDARG;
    *session = nullptr;
    auto db = std::make_shared<plat::mapi::Db>();
    HRESULT hr = db->Open();
    if (FAILED(hr))
        return hr;
    // A store made before the count was kept, or changed while it could not
    // be written, has it right from its next logon on.
    plat::mapi::PublishSmsUnread(*db);
    *session = new plat::mapi::Session(std::move(db));
    return S_OK;
}
