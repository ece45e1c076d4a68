// CEventHub: the phone and connection state that decides whether the
// transport may move data (roaming, a voice call, the radio switched off and
// the number of data connections), as the platform publishes it under
// HKLM "\System\State". One instance lives in QVR_Global::m_pEventHub; the
// watches reach their own hub without it.
#pragma once

#include "platform/comms.h"
#include "platform/holders.h"
#include "platform/regnotify.h"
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
    // that cannot be read counts as 0. Then watches the phone status and the
    // connection count and opens the radio interface when "ril.dll" is there.
    CEventHub();
    ~CEventHub();
    CEventHub(const CEventHub &) = delete;
    CEventHub &operator=(const CEventHub &) = delete;

    // Makes the hidden window on the first call; the window's thread (this
    // caller's) runs the delay timers and every callback. 0 for an unknown
    // event or when the window cannot be made.
    BOOL SetCallback(int event, EVENTHUB_CALLBACK callback);
    // Clears the event's callback and its pending timer; once no callback is
    // left, the watches are closed and the window destroyed.
    void RemoveCallback(int event);

    // Roaming and a call as last delivered to the callbacks; the radio as
    // last notified, so that it reads as off the moment it goes off.
    BOOL IsRoaming() const;
    BOOL IsCallActive() const;
    BOOL IsRadioOn() const;

    // Asks the radio for the SIM's IMSI and waits up to 5000 ms for the
    // answer: 1 when the SIM is the home network's (or once was).
    BOOL IsHomeSim();
    // Whether a data connection to the destination is up, or possible
    // without asking the user, by a probe that connects nothing.
    BOOL ProbeConnection(const GUID &destination) const;

    DWORD m_dwState;     // phone status as last notified
    DWORD m_dwReported;  // phone status as last delivered to a callback
    HREGNOTIFY m_hPhoneNotify;
    HREGNOTIFY m_hCountNotify;
    HWND m_hWnd;  // hidden "MMSTOOLNOTIFYWND" window of the delay timers
    // Pending delay timer per event, 0 when none, in the order of events 0, 1, 3, 2.
    UINT m_nTimer[EVENTHUB_EVENT_COUNT];
    EVENTHUB_CALLBACK m_pfnCallback[EVENTHUB_EVENT_COUNT];
    HMODULE m_hRil;  // "ril.dll"
    HRIL m_hRilInstance;
    int m_bHomeSim;
    DWORD m_dwRilCommand;
    HANDLE m_hRilEvent;
    PFN_RIL_Initialize m_pfnRilInitialize;
    PFN_RIL_Deinitialize m_pfnRilDeinitialize;
    PFN_RIL_GetUserIdentity m_pfnRilGetUserIdentity;
    // Guards the state words, the window handle the watches post to and the
    // radio request, which other threads touch.
    mutable CriticalSection m_lock;
    // The number the hub's watches find it by; each hub hears its own.
    const DWORD m_dwWatchId;

private:
    static void OnPhoneStatus(HREGNOTIFY notify, DWORD userData, const PBYTE data, const UINT cbData);
    static void OnConnectionCount(HREGNOTIFY notify, DWORD userData, const PBYTE data, const UINT cbData);
    static void OnRadioResult(DWORD code, HRESULT command, const void *data, DWORD size, DWORD_PTR param);
    static LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    void OpenWatches();
    void CloseWatches();
    void LoadRadio();
    void FreeRadio();
    BOOL CreateHiddenWindow();
    void HandOn(UINT msg, DWORD value);
    void PhoneStatusChanged(DWORD status);
    void ConnectionCountChanged();
    BOOL DelayTimerFired(UINT_PTR timerId);
    void StartDelay(int event);
    void StopDelay(int event);
    void Report(int event, int value);
    void TakeIdentity(DWORD code, HRESULT command, const void *data, DWORD size);
};

// The DWORD "Count" under HKLM "\System\State\Connections", 0 when missing.
DWORD NetState_GetConnectionCount();
// Whether the phone is camped on a 3G network: by setting 206 3G_Indicator
// when setting 205 Judge3GMethod is on, else by the signal indicator "CSAF".
BOOL NetState_IsCamped3G();
