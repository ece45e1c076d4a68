#include "forms/toolkit/PolicyWatch.h"

#include "core/framework/ResModule.h"
#include "core/framework/TransportMessages.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "resources/tessaly_res.h"

namespace {

constexpr LPCWSTR kPolicyWatchKey = u"Security\\Policies\\Policies";
constexpr LPCWSTR kPolicyWatchValue = u"00001033";

}  // namespace

CPolicyWatch::~CPolicyWatch()
{
    Close();
}

void CPolicyWatch::Close()
{
    if (m_hNotify)
        RegistryCloseNotification(m_hNotify);
    m_hNotify = nullptr;
}

BOOL CPolicyWatch::Start(HWND notified)
{
    Close();
    m_nPolicy = int(Config_GetDword(SETTING_DWORD_PUSH_POLICY));
    // Every change is posted, whichever way it goes: the window greys or
    // enables its commands by the new value.
    if (RegistryNotifyWindow(HKEY_LOCAL_MACHINE, kPolicyWatchKey, kPolicyWatchValue, notified, WM_MMS_POLICY_CHANGED,
                             0, nullptr, &m_hNotify) != S_OK) {
        m_hNotify = nullptr;
        return FALSE;
    }
    return TRUE;
}

void CPolicyWatch::OnChanged(HWND window)
{
    m_bPending = TRUE;
    if (window && GetActiveWindow() == window)
        SendMessageW(window, WM_ACTIVATE, WA_ACTIVE, 0);
}

BOOL CPolicyWatch::OnActivate(HWND owner, WPARAM wParam)
{
    // A tap that activates the window would have the box pop up under the
    // pen; the notice waits for an activation of the window as a whole.
    if (!m_bPending || LOWORD(wParam) != WA_ACTIVE)
        return FALSE;
    m_bPending = FALSE;
    const int policy = int(Config_GetDword(SETTING_DWORD_PUSH_POLICY));
    if (policy == m_nPolicy)
        return FALSE;
    m_nPolicy = policy;
    const CString caption = Res_LoadUiString(IDS_POLICY_CAPTION);
    MessageBoxW(owner, Res_LoadUiString(policy ? IDS_POLICY_ON : IDS_POLICY_OFF), caption, MB_ICONEXCLAMATION);
    return TRUE;
}
