#include "forms/toolkit/TextViews.h"

#include "core/framework/Global.h"
#include "forms/toolkit/FormMessages.h"
#include "platform/htmlview.h"
#include "platform/loader.h"

namespace {

constexpr DWORD kHostStyle = WS_CHILD | WS_VISIBLE;
constexpr DWORD kHyperTextStyle = 0x5000001F;
constexpr DWORD kHyperTextFlags = HTF_EMOTICONS | HTF_MANAGED_BARS | HTF_KEYS_TO_PARENT | HTF_DETECT_LINKS |
                                  HTF_LINK_NAVIGATION;
constexpr DWORD kHtmlViewStyle = 0x5000000A;
constexpr WPARAM kNavigateFlags = 0x200;
// The link notifications of the view's page, which the page's own
// procedure must not see.
constexpr UINT kSwallowedNotifications[] = {NM_HOTSPOT, NM_CONTEXTMENU};
// After a key or a scroll of the HTML view: "the user scrolled vertically".
constexpr WPARAM kUserScrolled = 2;

HINSTANCE CoreInstance()
{
    QVR_Global *global = QVR_Global::PeekGlobal();
    return global && global->m_hInstance ? global->m_hInstance : GetModuleHandleW(nullptr);
}

HBRUSH WhiteStockBrush()
{
    return reinterpret_cast<HBRUSH>(INVALID_HANDLE_VALUE);
}

bool IsArrowKey(WPARAM key)
{
    return key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN;
}

const MSGMAP_ENTRY kHyperViewEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CTextHyperViewWnd::OnLink>(WM_HYPERTEXT_LINK),
    MsgMap_Message<&CTextHyperViewWnd::OnLinkFocus>(WM_HYPERTEXT_FOCUS),
    MsgMap_Message<&CTextHyperViewWnd::OnActivateLink>(WM_HYPERTEXT_ACTIVATE),
    MsgMap_Message<&CTextHyperViewWnd::OnClick>(WM_HYPERTEXT_CLICK),
    MsgMap_Message<&CTextHyperViewWnd::OnSetFocus>(WM_SETFOCUS),
    MsgMap_Message<&CTextHyperViewWnd::OnKeyDown>(WM_KEYDOWN),
    MsgMap_Message<&CTextHyperViewWnd::OnKeyUp>(WM_KEYUP),
    MsgMap_Message<&CTextHyperViewWnd::OnActivate>(WM_ACTIVATE),
    MsgMap_End(),
};

const MSGMAP_ENTRY kXmlViewEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CTextXMLViewWnd::OnNotify>(WM_NOTIFY),
    MsgMap_Message<&CTextXMLViewWnd::OnSetFocus>(WM_SETFOCUS),
    MsgMap_Message<&CTextXMLViewWnd::OnKeyDown>(WM_KEYDOWN),
    MsgMap_Message<&CTextXMLViewWnd::OnKeyUp>(WM_KEYUP),
    MsgMap_Message<&CTextXMLViewWnd::OnVScroll>(WM_VSCROLL),
    MsgMap_Message<&CTextXMLViewWnd::OnLButtonDown>(WM_LBUTTONDOWN),
    MsgMap_Message<&CTextXMLViewWnd::OnActivate>(WM_ACTIVATE),
    MsgMap_End(),
};

}  // namespace

LRESULT CTextHostWnd::SendToParent(UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND parent = GetParent();
    return parent ? ::SendMessageW(parent, msg, wParam, lParam) : 0;
}

// ---- The hypertext host ----------------------------------------------------------

const MSGMAP CTextHyperViewWnd::s_messageMap = {&CBaseWnd::s_messageMap, kHyperViewEntries};

const MSGMAP *CTextHyperViewWnd::GetMessageMap() const
{
    return &s_messageMap;
}

CTextHyperViewWnd::~CTextHyperViewWnd()
{
    m_pControl.reset();
}

BOOL CTextHyperViewWnd::Create(HWND parent, const RECT *rect, int, COLORREF bkColor)
{
    if (!CBaseWnd::Create(TEXTHYPERVIEW_CLASS, u"", kHostStyle, -1, -1, 1, 1, CoreInstance(), parent, nullptr,
                          WhiteStockBrush()))
        return FALSE;
    auto control = std::make_unique<CHyperTextCtrl>();
    if (!control->Create(m_hWnd, rect, kHyperTextStyle, kHyperTextFlags))
        return FALSE;
    m_pControl = std::move(control);
    // The control takes its background with its font.
    m_bkColor = bkColor;
    m_pControl->SetFont(m_textColor, m_bkColor, m_pointSize);
    return TRUE;
}

BOOL CTextHyperViewWnd::SetContent(LPCWSTR text, COLORREF textColor, COLORREF bkColor, int pointSize)
{
    if (!m_pControl || !text || !*text)
        return FALSE;
    m_strText = text;
    m_textColor = textColor;
    m_bkColor = bkColor;
    m_pointSize = pointSize;
    return TRUE;
}

BOOL CTextHyperViewWnd::Apply()
{
    if (!m_pControl)
        return FALSE;
    m_pControl->SetFont(m_textColor, m_bkColor, m_pointSize);
    return SetWindowTextW(m_pControl->m_hWnd, m_strText);
}

BOOL CTextHyperViewWnd::ClearText()
{
    m_strText.Empty();
    return m_pControl ? SetWindowTextW(m_pControl->m_hWnd, m_strText) : FALSE;
}

BOOL CTextHyperViewWnd::Move(const RECT *rect, int fixedLayout)
{
    if (!m_pControl || !rect)
        return FALSE;
    m_pControl->SetFixedLayout(fixedLayout != 0);
    MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, FALSE);
    m_pControl->Resize(rect);
    return TRUE;
}

BOOL CTextHyperViewWnd::Measure(const CString &text, int pointSize, int width, int width2, HT_MEASURE *out,
                                HT_MEASURE *out2)
{
    if (!m_pControl)
        return FALSE;
    m_pControl->SetFont(m_textColor, m_bkColor, pointSize);
    return m_pControl->MeasureText(text, pointSize, width, width2, out, out2);
}

BOOL CTextHyperViewWnd::IsAutoScrollDone()
{
    return m_pControl ? m_pControl->IsAutoScrollDone() : TRUE;
}

BOOL CTextHyperViewWnd::HasFocusedLink()
{
    return !m_pControl || m_pControl->GetFocusedLink() != nullptr;
}

LRESULT CTextHyperViewWnd::OnLink(WPARAM wParam, LPARAM lParam)
{
    return SendToParent(WM_HYPERTEXT_LINK, wParam, lParam);
}

LRESULT CTextHyperViewWnd::OnLinkFocus(WPARAM wParam, LPARAM lParam)
{
    return SendToParent(WM_HYPERTEXT_FOCUS, wParam, lParam);
}

LRESULT CTextHyperViewWnd::OnActivateLink(WPARAM wParam, LPARAM lParam)
{
    if (wParam == 1 && m_pControl)
        return ::SendMessageW(m_pControl->m_hWnd, WM_HYPERTEXT_ACTIVATE, 1, 0);
    return SendToParent(WM_HYPERTEXT_ACTIVATE, wParam, lParam);
}

LRESULT CTextHyperViewWnd::OnClick(WPARAM wParam, LPARAM lParam)
{
    HWND parent = GetParent();
    if (IsWindow(parent))
        PostMessageW(parent, WM_HYPERTEXT_CLICK, wParam, lParam);
    return 0;
}

LRESULT CTextHyperViewWnd::OnSetFocus(WPARAM, LPARAM)
{
    if (m_pControl)
        m_pControl->SetFocus();
    return 0;
}

LRESULT CTextHyperViewWnd::OnKeyDown(WPARAM wParam, LPARAM lParam)
{
    return SendToParent(WM_KEYDOWN, wParam, lParam);
}

LRESULT CTextHyperViewWnd::OnKeyUp(WPARAM wParam, LPARAM lParam)
{
    return SendToParent(WM_KEYUP, wParam, lParam);
}

// ---- The HTML host ---------------------------------------------------------------

const MSGMAP CTextXMLViewWnd::s_messageMap = {&CBaseWnd::s_messageMap, kXmlViewEntries};

const MSGMAP *CTextXMLViewWnd::GetMessageMap() const
{
    return &s_messageMap;
}

CTextXMLViewWnd::~CTextXMLViewWnd()
{
    if (m_hHtml && ::IsWindow(m_hHtml))
        DestroyWindow(m_hHtml);
    m_hHtml = nullptr;
    if (m_hHtmlLib)
        FreeLibrary(m_hHtmlLib);
}

BOOL CTextXMLViewWnd::Create(HWND parent, const RECT *rect, int, COLORREF)
{
    if (!rect || !CBaseWnd::Create(TEXTXMLVIEW_CLASS, u"", kHostStyle, -1, -1, 1, 1, CoreInstance(), parent,
                                   nullptr, WhiteStockBrush()))
        return FALSE;
    if (!m_hHtmlLib)
        m_hHtmlLib = LoadLibraryW(u"htmlview.dll");
    auto init = m_hHtmlLib ? ProcAs<PFN_InitHTMLControl>(GetProcAddressW(
                                 m_hHtmlLib, reinterpret_cast<LPCWSTR>(UINT_PTR(HTMLVIEW_ORDINAL_INITHTMLCONTROL))))
                           : nullptr;
    if (!init || !init(CoreInstance()))
        return FALSE;
    m_hHtml = CreateWindowExW(0, DISPLAYCLASS, nullptr, kHtmlViewStyle, rect->left, rect->top,
                              rect->right - rect->left, rect->bottom - rect->top, m_hWnd, nullptr, CoreInstance(),
                              nullptr);
    if (!m_hHtml)
        return FALSE;
    if (HWND page = GetWindow(m_hHtml, GW_CHILD)) {
        // The old procedure is in place before the new one can be called.
        LONG_PTR previous = GetWindowLongPtrW(page, GWLP_WNDPROC);
        SetWindowLongPtrW(page, GWLP_USERDATA, previous);
        SetWindowLongPtrW(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CTextXMLViewWnd::HtmlChildProc));
    }
    return TRUE;
}

BOOL CTextXMLViewWnd::SetContent(LPCWSTR path, COLORREF, COLORREF, int)
{
    if (!path || !*path)
        return FALSE;
    CString full(path);
    int slash = -1;
    for (int i = 0; i < full.GetLength(); ++i)
        if (full[i] == u'\\' || full[i] == u'/')
            slash = i;
    m_strFolder = slash >= 0 ? full.Left(slash + 1) : full;
    m_strUrl = CString(u"file://") + full;
    return TRUE;
}

BOOL CTextXMLViewWnd::Navigate()
{
    if (!m_hHtml || m_strUrl.IsEmpty() || lstrcmpW(m_strUrl, m_strShownUrl) == 0)
        return FALSE;
    m_strShownUrl = m_strUrl;
    ::SendMessageW(m_hHtml, DTM_NAVIGATE, kNavigateFlags, reinterpret_cast<LPARAM>(LPCWSTR(m_strUrl)));
    SetActiveWindow(m_hHtml);
    SendToParent(WM_MMS_HTMLVIEW_NAVIGATED, 0, reinterpret_cast<LPARAM>(LPCWSTR(m_strFolder)));
    return TRUE;
}

BOOL CTextXMLViewWnd::Clear()
{
    m_strUrl.Empty();
    Navigate();
    return TRUE;
}

BOOL CTextXMLViewWnd::Move(const RECT *rect, int)
{
    if (!m_hHtml || !rect || rect->left < 0 || rect->top < 0 || rect->right < 0 || rect->bottom < 0)
        return FALSE;
    int width = rect->right - rect->left;
    int height = rect->bottom - rect->top;
    MoveWindow(m_hWnd, rect->left, rect->top, width, height, TRUE);
    MoveWindow(m_hHtml, 0, 0, width, height, TRUE);
    SetActiveWindow(m_hHtml);
    UpdateWindow();
    return TRUE;
}

LRESULT CTextXMLViewWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(m_hWnd, WM_COMMAND, wParam, lParam);
}

LRESULT CTextXMLViewWnd::OnNotify(WPARAM wParam, LPARAM lParam)
{
    return SendToParent(WM_MMS_HTMLVIEW_NOTIFY, wParam, lParam);
}

LRESULT CTextXMLViewWnd::OnSetFocus(WPARAM, LPARAM)
{
    if (m_hHtml)
        ::SetFocus(m_hHtml);
    return 0;
}

LRESULT CTextXMLViewWnd::ForwardKey(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (wParam == VK_UP || wParam == VK_DOWN)
        SendToParent(WM_HYPERTEXT_ACTIVATE, kUserScrolled, 1);
    return SendToParent(msg, wParam, lParam);
}

LRESULT CTextXMLViewWnd::OnKeyDown(WPARAM wParam, LPARAM lParam)
{
    return ForwardKey(WM_KEYDOWN, wParam, lParam);
}

LRESULT CTextXMLViewWnd::OnKeyUp(WPARAM wParam, LPARAM lParam)
{
    return ForwardKey(WM_KEYUP, wParam, lParam);
}

LRESULT CTextXMLViewWnd::OnVScroll(WPARAM, LPARAM)
{
    SendToParent(WM_HYPERTEXT_ACTIVATE, kUserScrolled, 1);
    return 0;
}

LRESULT CTextXMLViewWnd::OnLButtonDown(WPARAM wParam, LPARAM lParam)
{
    SendToParent(WM_LBUTTONDOWN, wParam, lParam);
    return 1;
}

LRESULT CTextXMLViewWnd::HtmlChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (((msg == WM_KEYDOWN || msg == WM_KEYUP) && IsArrowKey(wParam)) || msg == WM_LBUTTONDOWN) {
        HWND view = ::GetParent(hwnd);
        if (HWND host = view ? ::GetParent(view) : nullptr)
            ::SendMessageW(host, msg, wParam, lParam);
    } else if (msg == WM_NOTIFY && lParam) {
        UINT code = reinterpret_cast<const NMHDR *>(lParam)->code;
        for (UINT swallowed : kSwallowedNotifications)
            if (code == swallowed)
                return 1;
    }
    return previous ? CallWindowProcW(previous, hwnd, msg, wParam, lParam) : 1;
}
