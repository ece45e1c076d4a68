// The shell's registry change notification calls: argument rules; the
// watching itself is the hub's.
#include "platform/regnotify.h"
#include "regnotify/RegistryNotifyHub.h"

using plat::regnotify::NotifyCondition;
using plat::regnotify::NotifyHub;
using plat::regnotify::NotifyRecipient;
using plat::regnotify::WatchTarget;

namespace {

// Shared tail of both registration calls. The target and the condition are built before the hub is
// touched, so a bad argument is refused with no watch added.
HRESULT Watch(HKEY root, LPCWSTR subKey, LPCWSTR valueName, const NotifyRecipient &recipient,
              const NOTIFICATIONCONDITION *condition, HREGNOTIFY *out)
{
    if (!out)
        return E_INVALIDARG;
    WatchTarget target;
    // Any failure of Make is reported as E_INVALIDARG; its own error code is dropped.
    if (WatchTarget::Make(root, subKey, valueName, &target) != ERROR_SUCCESS)
        return E_INVALIDARG;
    NotifyCondition rule;
    HRESULT hr = NotifyCondition::FromRecord(condition, &rule);
    if (FAILED(hr))
        return hr;
    return NotifyHub::Instance().Add(target, rule, recipient, out);
}

}  // namespace

HRESULT RegistryNotifyCallback(HKEY root, LPCWSTR subKey, LPCWSTR valueName, REGISTRYNOTIFYCALLBACK callback,
                               DWORD userData, NOTIFICATIONCONDITION *condition, HREGNOTIFY *out)
{
    // Checked before Watch, which sees only a finished recipient and cannot tell a null callback.
    if (!callback)
        return E_INVALIDARG;
    return Watch(root, subKey, valueName, plat::regnotify::CallbackRecipient{callback, userData}, condition, out);
}

HRESULT RegistryNotifyWindow(HKEY root, LPCWSTR subKey, LPCWSTR valueName, HWND hwnd, UINT msg, DWORD userData,
                             NOTIFICATIONCONDITION *condition, HREGNOTIFY *out)
{
    // Only a null window is refused here.
    if (!hwnd)
        return E_INVALIDARG;
    return Watch(root, subKey, valueName, plat::regnotify::WindowRecipient{hwnd, msg, userData}, condition, out);
}

HRESULT RegistryCloseNotification(HREGNOTIFY notify)
{
    // No check is needed first: the hub answers E_INVALIDARG for a null handle and E_NOT_FOUND for
    // one it does not hold.
    return NotifyHub::Instance().Close(notify);
}
