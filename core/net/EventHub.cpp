#include "core/net/EventHub.h"

#include "core/files/RegUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"

namespace {

// Bit 0 of the hub's state stands for "a data connection exists"; the high
// half of the status (the call among it) is left to the notifications.
const DWORD kConnectionPresent = 0x1;
const DWORD kStartStateMask = 0x0000FFFEu;

// An HKLM DWORD as another process wrote it; 0 when the key or value is missing.
DWORD ReadMachineDword(LPCWSTR keyPath, LPCWSTR valueName)
{
    ScopedRegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, keyPath, KEY_READ) != ERROR_SUCCESS)
        return 0;
    return key.QueryDword(valueName, 0);
}

}  // namespace

CEventHub::CEventHub()
    : m_dwState(0), m_dwReported(0), m_hPhoneNotify(nullptr), m_hCountNotify(nullptr), m_hWnd(nullptr),
      m_nTimer{}, m_pfnCallback{}, m_hRil(nullptr), m_hRilInstance(nullptr), m_bHomeSim(0), m_dwRilCommand(0),
      m_hRilEvent(nullptr), m_pfnRilInitialize(nullptr), m_pfnRilDeinitialize(nullptr),
      m_pfnRilGetUserIdentity(nullptr)
{
    DWORD status = ReadMachineDword(PHONE_STATE_KEY, PHONE_STATUS_VALUE);
    DWORD state = status & kStartStateMask;
    if (NetState_GetConnectionCount() != 0)
        state |= kConnectionPresent;
    m_dwState = state;
    m_dwReported = state;
}

BOOL CEventHub::IsRoaming() const
{
    return (m_dwReported & PHONE_STATUS_ROAMING) != 0;
}

BOOL CEventHub::IsCallActive() const
{
    return (m_dwReported & PHONE_STATUS_VOICE_CALL) != 0;
}

BOOL CEventHub::IsRadioOn() const
{
    return (m_dwState & PHONE_STATUS_RADIO_OFF) == 0;
}

DWORD NetState_GetConnectionCount()
{
    return ReadMachineDword(CONNECTIONS_STATE_KEY, CONNECTIONS_COUNT_VALUE);
}

BOOL NetState_IsCamped3G()
{
    if (Config_GetDword(SETTING_DWORD_JUDGE_3G_METHOD) != 0)
        return Config_GetDword(SETTING_DWORD_3G_INDICATOR) == 1;
    DWORD csaf = ReadMachineDword(RSSI_STATE_KEY, RSSI_CSAF_VALUE);
    return csaf == RSSI_CSAF_3G_ALT || csaf == RSSI_CSAF_3G;
}
