#include "core/net/EventHub.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "core/files/RegUtils.h"
#include "core/framework/Global.h"
#include "core/framework/UiUtils.h"
#include "core/net/Network.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "platform/connmgr.h"
#include "platform/loader.h"
#include "platform/user.h"

namespace {

constexpr WCHAR kWindowClass[] = u"MMSTOOLNOTIFYWND";

// The watches hand their value to the window's thread with these; they are
// the hub's own and never taken from another process.
constexpr UINT kPhoneStatusMessage = WM_APP + 0x50;
constexpr UINT kConnectionCountMessage = WM_APP + 0x51;

// Delay timer ids 0x3050-0x3053 are the timer slots 0-3, which hold the
// events in the order 0, 1, 3, 2.
constexpr UINT_PTR kFirstTimerId = 0x3050;
constexpr int kSlotOfEvent[EVENTHUB_EVENT_COUNT] = {0, 1, 3, 2};
constexpr int kEventOfSlot[EVENTHUB_EVENT_COUNT] = {EVENTHUB_ROAMING, EVENTHUB_VOICE_CALL, EVENTHUB_RADIO,
                                                    EVENTHUB_CONNECTIONS};

// The phone status bit behind each state event, in the order a change is
// looked for; the connection count has none.
struct StatusEvent {
    DWORD bit;
    int event;
};
constexpr StatusEvent kStatusEvents[] = {
    {PHONE_STATUS_ROAMING, EVENTHUB_ROAMING},
    {PHONE_STATUS_VOICE_CALL, EVENTHUB_VOICE_CALL},
    {PHONE_STATUS_RADIO_OFF, EVENTHUB_RADIO},
};

constexpr DWORD kRadioPort = 1;
constexpr DWORD kRadioNotificationClasses = 0xFF0000;
constexpr DWORD kIdentityWaitMs = 5000;
constexpr size_t kHomeNetworkCodeChars = 5;
constexpr int kImsiChars = 32;

// The probe asks without connecting, with the destination and a latency.
constexpr DWORD kProbeFlags = 6;
constexpr DWORD kProbePriority = 0x8000;
constexpr ULONG kProbeLatencyMs = 4000;
constexpr DWORD kProbeWaitMs = 1000;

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

// The live hubs by the number their watches carry. The watches call on
// the notification thread while the hubs are made, published and freed on
// others, so a watch finds its hub here, under the lock, and never through
// the process's global object, which other threads change unguarded.
class HubTable {
public:
    // It goes with the library: no hub, and so no watch, outlives it.
    static HubTable &Instance()
    {
        static HubTable table;
        return table;
    }

    DWORD Add(CEventHub *hub)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // 0 stays free, so that no hub answers to a watch without a number.
        do {
            ++m_last;
        } while (m_last == 0 || m_hubs.count(m_last));
        m_hubs[m_last] = hub;
        return m_last;
    }

    void Remove(DWORD id)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_hubs.erase(id);
    }

    // Runs hand with the hub of the number, if it still lives; the hub
    // cannot go before hand returns.
    template <class Hand>
    void WithHub(DWORD id, Hand hand)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const auto found = m_hubs.find(id);
        if (found != m_hubs.end())
            hand(found->second);
    }

private:
    std::mutex m_lock;
    std::map<DWORD, CEventHub *> m_hubs;
    DWORD m_last = 0;
};

DWORD NotifiedDword(const PBYTE data, UINT cbData)
{
    DWORD value = 0;
    if (data && cbData >= sizeof value)
        std::memcpy(&value, data, sizeof value);
    return value;
}

// The value a state event's callback gets for the phone status.
int StateValue(int event, DWORD status)
{
    if (event == EVENTHUB_RADIO)
        return (status & PHONE_STATUS_RADIO_OFF) ? 0 : 1;
    const DWORD bit = event == EVENTHUB_ROAMING ? PHONE_STATUS_ROAMING : PHONE_STATUS_VOICE_CALL;
    return (status & bit) ? 1 : 0;
}

// A connection manager request, released (cache time 0) with its holder.
class ScopedConnMgrRequest {
public:
    ScopedConnMgrRequest() = default;
    ~ScopedConnMgrRequest()
    {
        if (m_handle)
            ConnMgrReleaseConnection(m_handle, 0);
    }
    ScopedConnMgrRequest(const ScopedConnMgrRequest &) = delete;
    ScopedConnMgrRequest &operator=(const ScopedConnMgrRequest &) = delete;

    HANDLE *Out() { return &m_handle; }
    HANDLE Get() const { return m_handle; }

private:
    HANDLE m_handle = nullptr;
};

// Whether the IMSI is the home network's: its first five digits are the
// platform's home-network code, or test setting 53 names the whole IMSI.
bool IsHomeImsi(const std::u16string &imsi)
{
    CString home;
    Reg_ReadString(RADIO_STATE_KEY, RADIO_HOME_NETWORK_VALUE, &home, kImsiChars, HKEY_LOCAL_MACHINE);
    if (home.GetLength() == int(kHomeNetworkCodeChars) && imsi.size() >= kHomeNetworkCodeChars &&
        imsi.compare(0, kHomeNetworkCodeChars, static_cast<LPCWSTR>(home)) == 0)
        return true;
    CString testImsi;
    Config_GetString(SETTING_STRING_TEST_NVX_IMSI, &testImsi, kImsiChars);
    return !testImsi.IsEmpty() && imsi == static_cast<LPCWSTR>(testImsi);
}

void IgnoreRadioNotification(DWORD, const void *, DWORD, DWORD_PTR) {}

}  // namespace

CEventHub::CEventHub()
    : m_dwState(0), m_dwReported(0), m_hPhoneNotify(nullptr), m_hCountNotify(nullptr), m_hWnd(nullptr),
      m_nTimer{}, m_pfnCallback{}, m_hRil(nullptr), m_hRilInstance(nullptr), m_bHomeSim(0), m_dwRilCommand(0),
      m_hRilEvent(nullptr), m_pfnRilInitialize(nullptr), m_pfnRilDeinitialize(nullptr),
      m_pfnRilGetUserIdentity(nullptr), m_dwWatchId(HubTable::Instance().Add(this))
{
    // Watching first: a change after the read below is still told.
    OpenWatches();
    DWORD status = ReadMachineDword(PHONE_STATE_KEY, PHONE_STATUS_VALUE);
    DWORD state = status & kStartStateMask;
    if (NetState_GetConnectionCount() != 0)
        state |= kConnectionPresent;
    {
        // The watches may already be telling.
        CriticalSectionLock hold(&m_lock);
        m_dwState = state;
        m_dwReported = state;
    }
    LoadRadio();
}

CEventHub::~CEventHub()
{
    for (int event = 0; event < EVENTHUB_EVENT_COUNT; ++event)
        RemoveCallback(event);
    HubTable::Instance().Remove(m_dwWatchId);
    FreeRadio();
}

void CEventHub::OpenWatches()
{
    if (!m_hPhoneNotify)
        RegistryNotifyCallback(HKEY_LOCAL_MACHINE, PHONE_STATE_KEY, PHONE_STATUS_VALUE, &OnPhoneStatus, m_dwWatchId,
                               nullptr, &m_hPhoneNotify);
    if (!m_hCountNotify)
        RegistryNotifyCallback(HKEY_LOCAL_MACHINE, CONNECTIONS_STATE_KEY, CONNECTIONS_COUNT_VALUE,
                               &OnConnectionCount, m_dwWatchId, nullptr, &m_hCountNotify);
}

void CEventHub::CloseWatches()
{
    for (HREGNOTIFY *notify : {&m_hPhoneNotify, &m_hCountNotify}) {
        if (*notify)
            RegistryCloseNotification(*notify);
        *notify = nullptr;
    }
}

void CEventHub::LoadRadio()
{
    m_hRil = LoadLibraryW(u"ril.dll");
    if (!m_hRil)
        return;
    m_pfnRilInitialize = ProcAs<PFN_RIL_Initialize>(GetProcAddressW(m_hRil, u"RIL_Initialize"));
    m_pfnRilDeinitialize = ProcAs<PFN_RIL_Deinitialize>(GetProcAddressW(m_hRil, u"RIL_Deinitialize"));
    m_pfnRilGetUserIdentity = ProcAs<PFN_RIL_GetUserIdentity>(GetProcAddressW(m_hRil, u"RIL_GetUserIdentity"));
    if (!m_pfnRilInitialize || !m_pfnRilDeinitialize || !m_pfnRilGetUserIdentity) {
        FreeRadio();
        return;
    }
    if (!m_hRilEvent)
        m_hRilEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HRIL instance = nullptr;
    if (m_hRilEvent && SUCCEEDED(m_pfnRilInitialize(kRadioPort, &OnRadioResult, &IgnoreRadioNotification,
                                                    kRadioNotificationClasses, DWORD_PTR(this), &instance)))
        m_hRilInstance = instance;
}

// The instance goes first: its end waits for an answer being delivered, which
// sets the event.
void CEventHub::FreeRadio()
{
    if (m_hRilInstance)
        m_pfnRilDeinitialize(m_hRilInstance);
    m_hRilInstance = nullptr;
    if (m_hRilEvent)
        CloseHandle(m_hRilEvent);
    m_hRilEvent = nullptr;
    if (m_hRil)
        FreeLibrary(m_hRil);
    m_hRil = nullptr;
    m_pfnRilInitialize = nullptr;
    m_pfnRilDeinitialize = nullptr;
    m_pfnRilGetUserIdentity = nullptr;
}

BOOL CEventHub::CreateHiddenWindow()
{
    QVR_Global *global = QVR_Global::GetGlobal();
    HINSTANCE instance = global ? global->m_hInstance : nullptr;
    Wnd_RegisterSimpleClass(instance, kWindowClass, &WindowProc);
    HWND hwnd = CreateWindowExW(0, kWindowClass, kWindowClass, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance,
                                nullptr);
    if (!hwnd)
        return FALSE;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(this));
    {
        CriticalSectionLock hold(&m_lock);
        m_hWnd = hwnd;
    }
    // A hub whose callbacks were all removed watches again.
    OpenWatches();
    return TRUE;
}

BOOL CEventHub::SetCallback(int event, EVENTHUB_CALLBACK callback)
{
    if (event < 0 || event >= EVENTHUB_EVENT_COUNT)
        return FALSE;
    if (!m_hWnd && !CreateHiddenWindow())
        return FALSE;
    m_pfnCallback[event] = callback;
    return TRUE;
}

void CEventHub::RemoveCallback(int event)
{
    if (event < 0 || event >= EVENTHUB_EVENT_COUNT)
        return;
    m_pfnCallback[event] = nullptr;
    StopDelay(event);
    for (EVENTHUB_CALLBACK callback : m_pfnCallback) {
        if (callback)
            return;
    }
    // Closed first, so that no watch posts to the window once it is gone.
    CloseWatches();
    HWND hwnd = nullptr;
    {
        CriticalSectionLock hold(&m_lock);
        hwnd = m_hWnd;
        m_hWnd = nullptr;
    }
    if (hwnd)
        DestroyWindow(hwnd);
}

void CEventHub::OnPhoneStatus(HREGNOTIFY, DWORD hubId, const PBYTE data, const UINT cbData)
{
    const DWORD status = NotifiedDword(data, cbData);
    HubTable::Instance().WithHub(hubId, [status](CEventHub *hub) { hub->HandOn(kPhoneStatusMessage, status); });
}

void CEventHub::OnConnectionCount(HREGNOTIFY, DWORD hubId, const PBYTE data, const UINT cbData)
{
    const DWORD count = NotifiedDword(data, cbData);
    HubTable::Instance().WithHub(hubId, [count](CEventHub *hub) { hub->HandOn(kConnectionCountMessage, count); });
}

// On the notification thread: the window's thread does the work; before
// there is a window, only the phone status is kept.
void CEventHub::HandOn(UINT msg, DWORD value)
{
    CriticalSectionLock hold(&m_lock);
    if (m_hWnd)
        PostMessageW(m_hWnd, msg, WPARAM(value), 0);
    else if (msg == kPhoneStatusMessage)
        m_dwState = value;
}

LRESULT CEventHub::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto *hub = reinterpret_cast<CEventHub *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (hub) {
        switch (msg) {
        case kPhoneStatusMessage:
            hub->PhoneStatusChanged(DWORD(wParam));
            break;
        case kConnectionCountMessage:
            hub->ConnectionCountChanged();
            break;
        case WM_TIMER:
            if (!hub->DelayTimerFired(wParam))
                return 0;
            break;
        default:
            break;
        }
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Only the first of roaming, call and radio that changed is reported; the
// state word takes the whole new status either way.
void CEventHub::PhoneStatusChanged(DWORD status)
{
    const StatusEvent *changed = nullptr;
    {
        CriticalSectionLock hold(&m_lock);
        for (const StatusEvent &candidate : kStatusEvents) {
            if ((status ^ m_dwState) & candidate.bit) {
                changed = &candidate;
                break;
            }
        }
        m_dwState = status;
    }
    if (!changed || !m_pfnCallback[changed->event])
        return;
    // A state that clears is reported only once it has held for the delay.
    if (!(status & changed->bit)) {
        StartDelay(changed->event);
        return;
    }
    // A pending delay reports whatever holds when it ends.
    if (m_nTimer[kSlotOfEvent[changed->event]])
        return;
    {
        CriticalSectionLock hold(&m_lock);
        m_dwReported = status;
    }
    Report(changed->event, StateValue(changed->event, status));
}

void CEventHub::ConnectionCountChanged()
{
    if (m_pfnCallback[EVENTHUB_CONNECTIONS])
        StartDelay(EVENTHUB_CONNECTIONS);
}

// FALSE when the message is consumed here: a connection count delay that
// found no free data context.
BOOL CEventHub::DelayTimerFired(UINT_PTR timerId)
{
    if (timerId < kFirstTimerId || timerId >= kFirstTimerId + EVENTHUB_EVENT_COUNT)
        return TRUE;
    const int event = kEventOfSlot[timerId - kFirstTimerId];
    StopDelay(event);
    if (event == EVENTHUB_CONNECTIONS) {
        if (!Conn_HasFreeDataContext())
            return FALSE;
        Report(event, 1);
        return TRUE;
    }
    DWORD status = 0;
    {
        CriticalSectionLock hold(&m_lock);
        m_dwReported = m_dwState;
        status = m_dwState;
    }
    Report(event, StateValue(event, status));
    return TRUE;
}

void CEventHub::StartDelay(int event)
{
    StopDelay(event);
    const int slot = kSlotOfEvent[event];
    m_nTimer[slot] = UINT(SetTimer(m_hWnd, kFirstTimerId + slot, Config_GetDword(SETTING_DWORD_MMS_EVENT_TIMEOUT),
                                   nullptr));
}

void CEventHub::StopDelay(int event)
{
    const int slot = kSlotOfEvent[event];
    if (m_nTimer[slot] && m_hWnd)
        KillTimer(m_hWnd, m_nTimer[slot]);
    m_nTimer[slot] = 0;
}

void CEventHub::Report(int event, int value)
{
    if (EVENTHUB_CALLBACK callback = m_pfnCallback[event])
        callback(&value);
}

BOOL CEventHub::IsHomeSim()
{
    if (!m_hRilInstance || !m_pfnRilGetUserIdentity)
        return FALSE;
    {
        // The answer comes on the radio's thread; it must find the id stored.
        CriticalSectionLock hold(&m_lock);
        HRESULT command = m_pfnRilGetUserIdentity(m_hRilInstance);
        if (FAILED(command))
            return FALSE;
        m_dwRilCommand = DWORD(command);
    }
    const DWORD waited = WaitForSingleObject(m_hRilEvent, kIdentityWaitMs);
    ResetEvent(m_hRilEvent);
    if (waited != WAIT_OBJECT_0)
        return FALSE;
    CriticalSectionLock hold(&m_lock);
    return m_bHomeSim;
}

void CEventHub::OnRadioResult(DWORD code, HRESULT command, const void *data, DWORD size, DWORD_PTR param)
{
    reinterpret_cast<CEventHub *>(param)->TakeIdentity(code, command, data, size);
}

void CEventHub::TakeIdentity(DWORD code, HRESULT command, const void *data, DWORD size)
{
    std::u16string imsi;
    if (code == RIL_RESULT_OK && data) {
        const char *text = static_cast<const char *>(data);
        for (DWORD i = 0; i < size && text[i]; ++i)
            imsi.push_back(char16_t(static_cast<unsigned char>(text[i])));
    }
    CriticalSectionLock hold(&m_lock);
    if (m_dwRilCommand == 0 || DWORD(command) != m_dwRilCommand)
        return;
    m_dwRilCommand = 0;
    if (!imsi.empty() && IsHomeImsi(imsi))
        m_bHomeSim = 1;
    SetEvent(m_hRilEvent);
}

BOOL CEventHub::ProbeConnection(const GUID &destination) const
{
    CONNMGR_CONNECTIONINFO info{};
    info.cbSize = sizeof info;
    info.dwParams = CONNMGR_PARAM_GUIDDESTNET | CONNMGR_PARAM_MAXCONNLATENCY;
    info.dwFlags = kProbeFlags;
    info.dwPriority = kProbePriority;
    info.bDisabled = TRUE;
    info.guidDestNet = destination;
    info.ulMaxConnLatency = kProbeLatencyMs;
    ScopedConnMgrRequest request;
    if (FAILED(ConnMgrEstablishConnection(&info, request.Out())))
        return FALSE;
    DWORD status = 0;
    if (WaitForSingleObject(request.Get(), kProbeWaitMs) != WAIT_OBJECT_0 ||
        FAILED(ConnMgrConnectionStatus(request.Get(), &status)))
        return FALSE;
    return status == CONNMGR_STATUS_CONNECTED || status == CONNMGR_STATUS_CONNECTIONDISABLED;
}

BOOL CEventHub::IsRoaming() const
{
    CriticalSectionLock hold(&m_lock);
    return (m_dwReported & PHONE_STATUS_ROAMING) != 0;
}

BOOL CEventHub::IsCallActive() const
{
    CriticalSectionLock hold(&m_lock);
    return (m_dwReported & PHONE_STATUS_VOICE_CALL) != 0;
}

BOOL CEventHub::IsRadioOn() const
{
    CriticalSectionLock hold(&m_lock);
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
