/*
 * Wraps one multi-line edit control in a window that the input panel and the screen's rotation
 * keep resizing. Creating the window makes only the frame and the menu bar; the edit itself comes
 * with the first call of Edit, so the handlers test m_hEdit before they use it. OK sends the done
 * message to m_hOwner, which is expected to call TakeText while handling it. The cookie given to
 * Edit is kept unread and goes back with the text.
 */
#include "forms/compose/TextEditWnd.h"

#include <algorithm>
#include <new>

#include "core/framework/UiUtils.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/MenuBar.h"
#include "platform/shell.h"

namespace {

// A limit below this would cut texts the slide editor lets through.
constexpr DWORD kSmallestCharLimit = 5000;
constexpr int kTitleHeight = 26;
constexpr int kStripHeight = 20;
constexpr DWORD kEditStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_WANTRETURN | ES_AUTOVSCROLL |
                             ES_MULTILINE;
constexpr int kSipPrefId = 666;

const MSGMAP_ENTRY kTextEditEntries[] = {
    MsgMap_First(),
    MsgMap_Command<&CTextEditWnd::OnDone>(IDOK),
    MsgMap_Message<&CTextEditWnd::OnOrientation>(WM_MMS_ORIENTATION_CHANGED),
    MsgMap_Message<&CTextEditWnd::OnActivate>(WM_ACTIVATE),
    MsgMap_End(),
};

// With the setting off the largest DWORD stands for no limit, so the smaller-of-two in TakeText
// picks the text's own length. With it on, a configured 3000 is raised to 5000, while 8000 stays
// 8000.
DWORD CharLimit()
{
    if (!Config_GetDword(SETTING_DWORD_ENABLE_SLIDE_CHARS_LIMIT))
        return 0xFFFFFFFFu;
    return std::max<DWORD>(Config_GetDword(SETTING_DWORD_MAX_CHARS_IN_SLIDE), kSmallestCharLimit);
}

// The panel's rectangle is read whether or not it shows: the edit keeps room
// for it from the start. 0 when the panel cannot be asked.
int InputPanelHeight(bool onlyWhenShown)
{
    SIPINFO sip{};
    sip.cbSize = sizeof(sip);
    if (!SHSipInfo(SPI_GETSIPINFO, 0, &sip, 0))
        return 0;
    if (onlyWhenShown && !(sip.fdwFlags & SIPF_ON))
        return 0;
    return sip.rcSipRect.bottom - sip.rcSipRect.top;
}

}  // namespace

const MSGMAP CTextEditWnd::s_messageMap = {&CRotatableWnd::s_messageMap, kTextEditEntries};

CTextEditWnd::CTextEditWnd() : m_charLimit(CharLimit()) {}

CTextEditWnd::~CTextEditWnd()
{
    // The two child windows may already have gone together with their parent, hence the test of
    // each handle before it is destroyed.
    m_pMenuBar.reset();
    m_textBuffer.reset();
    if (m_hEdit && ::IsWindow(m_hEdit))
        DestroyWindow(m_hEdit);
    if (m_hSipPref && ::IsWindow(m_hSipPref))
        DestroyWindow(m_hSipPref);
}

const MSGMAP *CTextEditWnd::GetMessageMap() const
{
    return &s_messageMap;
}

void CTextEditWnd::PlaceWindow()
{
    // At a scale of one and a screen 320 high, top is 26 + 20 = 46 and height is 320 - 52 - 20 =
    // 248. The window thus ends at 294 and leaves one more title height free at the bottom.
    const int top = Ui_ScaleY(kTitleHeight) + Ui_ScaleY(kStripHeight);
    const int height = GetSystemMetrics(SM_CYSCREEN) - 2 * Ui_ScaleY(kTitleHeight) - Ui_ScaleY(kStripHeight);
    ::MoveWindow(m_hWnd, 0, top, GetSystemMetrics(SM_CXSCREEN), std::max(height, 0), TRUE);
}

BOOL CTextEditWnd::CreateMenuBar()
{
    m_pMenuBar.reset(new (std::nothrow) CMenuBar);
    return m_pMenuBar && m_pMenuBar->Create(nullptr, m_hWnd, 0, nullptr, FALSE, 0, 0);
}

BOOL CTextEditWnd::OnCreate()
{
    Ui_InitScreenDpi();
    // Remembered so that OnOrientation can tell a real turn from a repeated message.
    m_bPortrait = Ui_IsPortrait();
    SHDoneButton(m_hWnd, SHDB_SHOW);
    PlaceWindow();
    if (!m_pMenuBar)
        CreateMenuBar();
    return TRUE;
}

BOOL CTextEditWnd::Edit(LPCWSTR text, DWORD cookie)
{
    if (!m_hEdit || !::IsWindow(m_hEdit)) {
        RECT client{};
        GetClientRect(&client);
        client.bottom = std::max(client.top, client.bottom - InputPanelHeight(false));
        m_hEdit = CreateWindowExW(0, u"EDIT", u"", kEditStyle, client.left, client.top, client.right - client.left,
                                  client.bottom - client.top, m_hWnd, nullptr, GetModuleHandleW(nullptr), nullptr);
        // EM_LIMITTEXT restricts what the user enters, not what SetWindowTextW puts in, so a
        // longer text handed to Edit still arrives whole and is cut in TakeText.
        if (m_hEdit)
            ::SendMessageW(m_hEdit, EM_LIMITTEXT, m_charLimit, 0);
    }
    if (!m_hSipPref || !::IsWindow(m_hSipPref))
        m_hSipPref = CreateWindowExW(0, SIPPREF_CLASS, u"", WS_CHILD, -10, -10, 5, 5, m_hWnd,
                                     reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kSipPrefId)),
                                     GetModuleHandleW(nullptr), nullptr);
    if (m_hEdit) {
        SetWindowTextW(m_hEdit, text ? text : u"");
        // An empty selection that starts and ends at the text's length places the caret behind the
        // last character.
        const int length = GetWindowTextLengthW(m_hEdit);
        ::SendMessageW(m_hEdit, EM_SETSEL, length, length);
        ::SetFocus(m_hEdit);
    }
    m_cookie = cookie;
    return SHSipPreference(m_hWnd, SIP_UP);
}

LPCWSTR CTextEditWnd::TakeText(DWORD *cookie)
{
    m_textBuffer.reset();
    const int length = m_hEdit && ::IsWindow(m_hEdit) ? GetWindowTextLengthW(m_hEdit) : 0;
    if (length > 0) {
        // With a limit of 5000 and a text of 6000 characters, count is 5000 and the buffer holds
        // 5001, the last one for the terminating zero that GetWindowTextW counts in its size.
        const DWORD count = std::min<DWORD>(m_charLimit, DWORD(length));
        m_textBuffer.reset(new (std::nothrow) WCHAR[count + 1]());
        if (!m_textBuffer)
            return nullptr;
        GetWindowTextW(m_hEdit, m_textBuffer.get(), int(count + 1));
    }
    if (cookie)
        *cookie = m_cookie;
    m_cookie = 0;
    return m_textBuffer.get();
}

LRESULT CTextEditWnd::OnDone(WPARAM, LPARAM)
{
    // The owner may delete this window while it handles the message, as the quick-text list does,
    // so nothing after the send may touch a member.
    if (m_hOwner && ::IsWindow(m_hOwner))
        ::SendMessageW(m_hOwner, WM_MMS_TEXT_EDIT_DONE, 0, 0);
    SipShowIM(SIPF_OFF);
    return 0;
}

LRESULT CTextEditWnd::OnActivate(WPARAM wParam, LPARAM)
{
    if (LOWORD(wParam) == WA_ACTIVE) {
        if (IsWindow() && m_hEdit && ::IsWindow(m_hEdit)) {
            ::SetFocus(m_hEdit);
            SHSipPreference(m_hWnd, SIP_UP);
            // Sent to itself so that the edit is fitted to the panel as it stands now, which may
            // have changed while the window was inactive.
            SendMessage(WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
        }
    } else if (LOWORD(wParam) == WA_INACTIVE) {
        HWND parent = GetParent();
        if (parent)
            ::SendMessageW(parent, WM_SETFOCUS, 0, 0);
    }
    return 0;
}

LRESULT CTextEditWnd::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (wParam != SPI_SETSIPINFO)
        return 0;
    SIPINFO sip{};
    sip.cbSize = sizeof(sip);
    if (!SHSipInfo(SPI_GETSIPINFO, 0, &sip, 0))
        return 1;
    // A client area 248 high with a panel of 80 showing leaves the edit 168; with the panel hidden
    // the edit gets all 248 back.
    if (m_hEdit && ::IsWindow(m_hEdit)) {
        RECT client{};
        GetClientRect(&client);
        if (sip.fdwFlags & SIPF_ON)
            client.bottom = std::max(client.top, client.bottom - (sip.rcSipRect.bottom - sip.rcSipRect.top));
        ::MoveWindow(m_hEdit, client.left, client.top, client.right - client.left, client.bottom - client.top, TRUE);
        ::SetFocus(m_hEdit);
    }
    return 0;
}

LRESULT CTextEditWnd::OnOrientation(WPARAM wParam, LPARAM)
{
    if (BOOL(wParam) == m_bPortrait)
        return 0;
    m_bPortrait = BOOL(wParam);
    CreateMenuBar();
    PlaceWindow();
    if (m_hEdit && ::IsWindow(m_hEdit))
        ::SetFocus(m_hEdit);
    return 0;
}
