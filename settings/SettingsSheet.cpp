/*
 * Shows the settings property sheet, gives its pages a common base and shuts the windows down when
 * the owner is told to close them. Static callbacks reach the running sheet through SheetState,
 * while Settings_Windows holds the open page and dialog handles and the owner's saved procedure.
 * Settings_OwnerWndProc watches the owner's messages: a policy change, WM_COPYDATA or a close
 * request leads to CloseSheet, which cancels the open windows, the sheet last, and the message
 * then goes on to the saved procedure.
 */
#include "settings/SettingsSheet.h"

#include "core/framework/FrameworkDialogs.h"
#include "core/framework/ResModule.h"
#include "core/framework/TransportMessages.h"
#include "core/framework/UiUtils.h"
#include "forms/toolkit/MenuBar.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

namespace {

constexpr int kSheetVersion = 526;
constexpr int kTitleBufferLength = 260;
constexpr LPCWSTR kPolicyKey = u"Security\\Policies\\Policies";
constexpr LPCWSTR kPolicyValue = u"00001033";
constexpr WCHAR kCommonHelp[] = u"file:Tessaly.htm#setting";

// What the platform's callbacks, which carry no object, share with the
// running sheet: its caption and the sheet itself.
struct SETTINGS_SHEET_STATE {
    CString caption;
    CSettingsSheet *current = nullptr;
};

SETTINGS_SHEET_STATE &SheetState()
{
    static SETTINGS_SHEET_STATE state;
    return state;
}

const MSGMAP_ENTRY kSettingsPageEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CSettingsPage::OnHelpMessage>(WM_HELP),
    MsgMap_End(),
};

bool IsLiveWindow(HWND hwnd)
{
    return hwnd && ::IsWindow(hwnd);
}

// A settings question still open over one of the sheet's windows is
// answered "no", so that the window under it can close.
void AnswerOpenQuestion(HWND sheet)
{
    const CString caption = Res_LoadUiString(IDS_APP_NAME) + u" ";
    HWND box = FindWindowW(u"Dialog", caption);
    if (!box)
        return;
    // A box with this caption may belong to some other window; it is answered only if its parent
    // or owner is the sheet or one of the two dialogs.
    const SETTINGS_WINDOWS &windows = Settings_Windows();
    HWND parent = ::GetParent(box);
    if (!parent)
        parent = GetWindow(box, GW_OWNER);
    if (!parent || (parent != windows.serverDialog && parent != sheet && parent != windows.entryDialog))
        return;
    SendMessageW(box, WM_COMMAND, IDNO, 0);
    // A box with OK alone has no "no": it is closed, or the windows under it
    // could not end.
    if (::IsWindow(box))
        SendMessageW(box, WM_CLOSE, 0, 0);
}

// Sends IDCANCEL to the open windows in turn, the sheet last so that what lies over it is done
// first. Liveness is tested again before each step, because an earlier cancel may have destroyed
// the next window. Without a live options page nothing happens.
void CloseSheet()
{
    SETTINGS_WINDOWS &windows = Settings_Windows();
    if (!IsLiveWindow(windows.optionsPage))
        return;
    // Read before the cancels: once the options page is gone, its parent cannot be asked for.
    HWND sheet = ::GetParent(windows.optionsPage);
    AnswerOpenQuestion(sheet);
    SendMessageW(windows.optionsPage, WM_COMMAND, IDCANCEL, 0);
    if (IsLiveWindow(windows.serverDialog))
        SendMessageW(windows.serverDialog, WM_COMMAND, IDCANCEL, 0);
    if (IsLiveWindow(windows.entryDialog))
        SendMessageW(windows.entryDialog, WM_COMMAND, IDCANCEL, 0);
    if (IsLiveWindow(sheet))
        SendMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
    windows.optionsPage = nullptr;
    windows.serverDialog = nullptr;
    windows.entryDialog = nullptr;
}

LRESULT CallOwner(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Null until COwnerHook has stored the old procedure; a message in between gets the default
    // handling.
    WNDPROC saved = Settings_Windows().ownerProc;
    return saved ? CallWindowProcW(saved, hwnd, msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

SETTINGS_WINDOWS &Settings_Windows()
{
    static SETTINGS_WINDOWS windows{};
    return windows;
}

// ---- CSettingsSheet ------------------------------------------------------------

CSettingsSheet::CSettingsSheet(UINT captionId, HWND owner, UINT startPage) : CPropertySheet(captionId, owner, startPage)
{
    SheetState().caption = Res_LoadUiString(captionId);
    // Has to be set before the sheet's window is created, as SettingsSheet_Callback finds the
    // object here.
    SheetState().current = this;
    m_psh.pfnCallback = &CSettingsSheet::SettingsSheet_Callback;
    // Only a change that turns MMS off is worth a word: bit 0 becoming 0.
    NOTIFICATIONCONDITION condition{REG_CT_EQUAL, 1, {}};
    // The value is masked with 1 and compared with 0: a change from 3 to 2 is reported, one from 1
    // to 3 is not.
    condition.TargetValue.dw = 0;
    if (RegistryNotifyWindow(HKEY_LOCAL_MACHINE, kPolicyKey, kPolicyValue, owner, WM_MMS_POLICY_CHANGED, 0,
                             &condition, &m_hPolicyNotify) != S_OK)
        m_hPolicyNotify = nullptr;
}

CSettingsSheet::~CSettingsSheet()
{
    // The notification is addressed to the owner, which can outlive the sheet; left open, it would
    // go on arriving there.
    if (m_hPolicyNotify)
        RegistryCloseNotification(m_hPolicyNotify);
    m_hPolicyNotify = nullptr;
    if (SheetState().current == this)
        SheetState().current = nullptr;
}

void CSettingsSheet::AddPage(CSettingsPage *page)
{
    // The sheet keeps plain pointers and does not own the pages. RecreateMenuBars walks them, so
    // they have to live as long as the sheet is shown.
    m_settingsPages.push_back(page);
    CPropertySheet::AddPage(page);
}

void CSettingsSheet::RecreateMenuBars(BOOL onlyIfForeground)
{
    for (CSettingsPage *page : m_settingsPages)
        if (page)
            page->RecreateMenuBar(onlyIfForeground);
}

int CSettingsSheet::SettingsSheet_Callback(HWND hwnd, UINT msg, LPARAM lParam)
{
    switch (msg) {
    case PSCB_INITIALIZED: {
        if (CSettingsSheet *sheet = SheetState().current)
            sheet->m_hWnd = hwnd;
        auto tabs = reinterpret_cast<HWND>(SendMessageW(hwnd, PSM_GETTABCONTROL, 0, 0));
        if (tabs)
            SetWindowLongW(tabs, GWL_STYLE, LONG(GetWindowLongW(tabs, GWL_STYLE) | TCS_BOTTOM));
        return 0;
    }
    case PSCB_GETVERSION:
        return kSheetVersion;
    case PSCB_GETTITLE:
        if (lParam)
            lstrcpynW(reinterpret_cast<LPWSTR>(lParam), SheetState().caption, kTitleBufferLength);
        return 0;
    default:
        return 0;
    }
}

// ---- CSettingsPage -------------------------------------------------------------

const MSGMAP CSettingsPage::s_messageMap = {&CPropertyPage::s_messageMap, kSettingsPageEntries};

CSettingsPage::CSettingsPage(UINT templateId, CSettingsSheet *sheet, UINT titleId)
    : CPropertyPage(templateId, titleId), m_pSheet(sheet)
{
    m_bPortrait = Ui_IsPortrait();
}

CSettingsPage::~CSettingsPage() = default;

const MSGMAP *CSettingsPage::GetMessageMap() const
{
    return &s_messageMap;
}

BOOL CSettingsPage::OnSetActive()
{
    SHSipPreference(m_hWnd, SIP_DOWN);
    return TRUE;
}

void CSettingsPage::CreatePageMenuBar()
{
    // Overwrites m_pMenuBar without freeing it, so callers make sure that it is null.
    m_pMenuBar = new CMenuBar;
    m_pMenuBar->Create(Res_GetStringModule(), m_hWnd, 0, nullptr, TRUE, 0, 0);
}

void CSettingsPage::OnInitPage()
{
    Ui_InitScreenDpi();
    if (!m_pMenuBar)
        CreatePageMenuBar();
    // Posted, not sent, so that it is handled after the page's initialisation has run through.
    PostMessage(WM_SETTINGCHANGE, 0, 0);
}

void CSettingsPage::RecreateMenuBar(BOOL onlyIfForeground)
{
    // A page not yet shown has no window; its bar is made later by OnInitPage.
    if (!IsWindow())
        return;
    if (onlyIfForeground && GetForegroundWindow() != m_hWnd)
        return;
    delete m_pMenuBar;
    m_pMenuBar = nullptr;
    CreatePageMenuBar();
}

// TRUE once per turn of the screen: m_bPortrait is updated here, so repeated notices of the same
// orientation give FALSE. The menu bars are rebuilt through the sheet, limited to a page in the
// foreground.
BOOL CSettingsPage::TakeOrientationChange(WPARAM settingChange)
{
    if (settingChange != SETTINGCHANGE_RESET || Ui_IsPortrait() == m_bPortrait)
        return FALSE;
    if (m_pSheet)
        m_pSheet->RecreateMenuBars(TRUE);
    m_bPortrait = Ui_IsPortrait();
    return TRUE;
}

LRESULT CSettingsPage::OnHelpMessage(WPARAM, LPARAM)
{
    return Settings_OnHelp();
}

// ---- The owner's procedure and help -------------------------------------------

LRESULT Settings_OwnerWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const SETTINGS_WINDOWS &windows = Settings_Windows();
    switch (msg) {
    case WM_ACTIVATE:
        for (HWND window : {windows.optionsPage, windows.serverDialog, windows.entryDialog})
            if (IsLiveWindow(window))
                PostMessageW(window, WM_ACTIVATE, wParam, lParam);
        break;
    case WM_GESTURE:
        // Swallowed: the owner's own procedure does not see gestures while the hook is on.
        return 0;
    case WM_MMS_POLICY_CHANGED:
        MessageBoxW(windows.optionsPage, Res_LoadUiString(IDS_POLICY_OFF), Res_LoadUiString(IDS_POLICY_CAPTION),
                    MB_OK | MB_ICONEXCLAMATION);
        CloseSheet();
        break;
    case WM_COPYDATA:
    case WM_SETTINGS_CLOSE_REQUEST:
        CloseSheet();
        break;
    default:
        break;
    }
    return CallOwner(hwnd, msg, wParam, lParam);
}

LRESULT Settings_OnHelp()
{
    CString reference;
    Res_FormatFromStrings(Res_GetStringModule(), IDS_HELP_SETTINGS_TOPIC, IDS_LANGUAGE_CODE, &reference);
    if (!Help_FileExists(reference))
        reference = kCommonHelp;
    if (reference.IsEmpty())
        return 0;
    PROCESS_INFORMATION pi{};
    // The help program runs on its own; both handles are closed at once, as nothing here waits for
    // it.
    if (CreateProcessW(u"peghelp.exe", reference, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi)) {
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    return 0;
}
