// CEventHub: the phone and connection state that decides whether the
// transport may move data (roaming, a voice call, the radio switched off and
// the number of data connections), as the platform publishes it under
// HKLM "\System\State". One instance lives in QVR_Global::m_pEventHub.
#pragma once

#include "platform/windows.h"

// The events the hub reports, each with its own callback and delay timer.
enum EVENTHUB_EVENT {
    EVENTHUB_ROAMING = 0,
    EVENTHUB_VOICE_CALL = 1,
    EVENTHUB_CONNECTIONS = 2,
    EVENTHUB_RADIO = 3,
    EVENTHUB_EVENT_COUNT = 4
};

// Receives the event's value: 1 or 0 for roaming, call and radio on; 1 when
// the connection count changed.
typedef void (*EVENTHUB_CALLBACK)(int *value);

class CEventHub {
public:
    // Reads the start state: the phone status without the call and the other
    // high bits, with bit 0 standing for "a data connection exists". Anything
    // that cannot be read counts as 0.
    CEventHub();
    CEventHub(const CEventHub &) = delete;
    CEventHub &operator=(const CEventHub &) = delete;

    // Roaming and a call as last delivered to the callbacks; the radio as
    // last notified, so that it reads as off the moment it goes off.
    BOOL IsRoaming() const;
    BOOL IsCallActive() const;
    BOOL IsRadioOn() const;

    DWORD m_dwState;     // phone status as last notified
    DWORD m_dwReported;  // phone status as last delivered to a callback
    HREGNOTIFY m_hPhoneNotify;
    HREGNOTIFY m_hCountNotify;
    HWND m_hWnd;  // hidden "MMSTOOLNOTIFYWND" window of the delay timers
    // Pending delay timer per event, 0 when none, in the order of events 0, 1, 3, 2.
    UINT m_nTimer[EVENTHUB_EVENT_COUNT];
    EVENTHUB_CALLBACK m_pfnCallback[EVENTHUB_EVENT_COUNT];
    HMODULE m_hRil;  // "ril.dll"
    HANDLE m_hRilInstance;
    int m_bHomeSim;
    DWORD m_dwRilCommand;
    HANDLE m_hRilEvent;
    FARPROC m_pfnRilInitialize;
    FARPROC m_pfnRilDeinitialize;
    FARPROC m_pfnRilGetUserIdentity;
};

// The DWORD "Count" under HKLM "\System\State\Connections", 0 when missing.
DWORD NetState_GetConnectionCount();
// Whether the phone is camped on a 3G network: by setting 206 3G_Indicator
// when setting 205 Judge3GMethod is on, else by the signal indicator "CSAF".
BOOL NetState_IsCamped3G();
