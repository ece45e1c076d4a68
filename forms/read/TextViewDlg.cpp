/*
 * Shows a text, a text file, a list of phone numbers or a page of HTML in a modal dialog.
 * TextViewDlg_Show stores the choices in the dialog before DoModal, and OnInitDialog then builds
 * one view from them: m_pHtmlView for HTML, otherwise m_pTextView. Other methods test these
 * pointers, so a view whose window cannot be created is dropped at once. The HTML view reports
 * back by messages: OnHtmlFolder keeps the folder that OnHotspot passes on when it opens a link,
 * and OnHtmlNotify sorts taps from context menus.
 */
#include "forms/read/TextViewDlg.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/address/AddressCheck.h"
#include "core/address/BlackList.h"
#include "core/files/FileUtils.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "core/text/Charset.h"
#include "forms/compose/RecipientChecks.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/HyperLink.h"
#include "forms/toolkit/HyperTextCtrl.h"
#include "forms/toolkit/LinkPolicy.h"
#include "forms/toolkit/TextViews.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/htmlview.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

namespace {

// Done button, full screen, input panel down.
constexpr DWORD kViewerDlgFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
// Framed, word-wrapped with its own bars, links underlined, the focused one
// framed.
constexpr DWORD kViewerTextStyle =
    WS_CHILD | WS_VISIBLE | WS_BORDER | HTS_WRAP | HTS_SCROLLBARS | HTS_UNDERLINE_LINKS | HTS_UNDERLINE_FOCUS |
    HTS_FRAME_FOCUS;
// Links found in the text and walked with the keys; the other view option
// shows emoticons as well.
constexpr DWORD kViewerTextFlags = HTF_LINK_NAVIGATION | HTF_DETECT_LINKS | HTF_MANAGED_BARS;
constexpr int kViewerPlainOption = 1;
constexpr COLORREF kViewerPageBackground = RGB(0xFF, 0xFF, 0xFF);
constexpr int kViewerPagePoints = 12;

const MSGMAP_ENTRY kTextViewEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CTextViewDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CTextViewDlg::OnHtmlNotify>(WM_MMS_HTMLVIEW_NOTIFY),
    MsgMap_Message<&CTextViewDlg::OnHtmlFolder>(WM_MMS_HTMLVIEW_NAVIGATED),
    MsgMap_End(),
};

void MoveViewOver(HWND window, const RECT &area)
{
    if (window)
        MoveWindow(window, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
}

}  // namespace

const MSGMAP CTextViewDlg::s_messageMap = {&CLinkTextDlg::s_messageMap, kTextViewEntries};

int TextViewDlg_Show(HWND parent, LPCWSTR textOrPath, int readFile, int numberList, int viewOption, int html)
{
    if (!textOrPath || !*textOrPath || !QVR_Global::GetGlobal()->m_hFormWnd)
        return 0;
    std::unique_ptr<CTextViewDlg> dialog(new (std::nothrow) CTextViewDlg);
    if (!dialog)
        return 0;
    dialog->m_bHtml = html;
    dialog->m_bNumberList = numberList;
    dialog->m_nViewOption = viewOption;
    // HTML is passed on as given even when readFile is set; reading the file here is for plain
    // text.
    if (html || !readFile) {
        dialog->m_strText = textOrPath;
    } else if (!dialog->ReadUnicodeFile(textOrPath)) {
        // A text part gone from its folder is no empty text.
        Ui_MessageBoxId(parent, IDS_TEXTVIEW_UNREADABLE, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    return dialog->DoModal(Res_GetStringModule(), IDD_TEXT_VIEW, parent);
}

CTextViewDlg::CTextViewDlg() = default;

CTextViewDlg::~CTextViewDlg()
{
    m_pHtmlView.reset();
}

const MSGMAP *CTextViewDlg::GetMessageMap() const
{
    return &s_messageMap;
}

void CTextViewDlg::DeleteViews()
{
    m_pHtmlView.reset();
    CLinkTextDlg::DeleteViews();
}

HWND CTextViewDlg::GetKeyView() const
{
    if (m_pHtmlView)
        return m_pHtmlView->m_hWnd;
    return CLinkTextDlg::GetKeyView();
}

// Reads 16-bit units from the third byte on and stops at the first null unit or the end. FF FE 41
// 00 42 00 gives "AB": the first two bytes, the place of a byte order mark, never enter the text.
// FALSE means that the file could not be read; a file without text still gives TRUE.
BOOL CTextViewDlg::ReadUnicodeFile(LPCWSTR path)
{
    std::string bytes;
    if (!File_ReadAll(path, &bytes))
        return FALSE;
    std::vector<WCHAR> units;
    // i + 1 must lie inside the file, so a last odd byte is left out and a file shorter than four
    // bytes gives no text.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        // Low byte first: AC 20 becomes 0x20AC. The BYTE casts keep a byte above 0x7F from turning
        // negative and filling the upper bits.
        const WCHAR unit = WCHAR(BYTE(bytes[i]) | BYTE(bytes[i + 1]) << 8);
        if (unit == 0)
            break;
        units.push_back(unit);
    }
    m_strText = units.empty() ? CString() : CString(units.data(), int(units.size()));
    return TRUE;
}

LRESULT CTextViewDlg::OnInitDialog(WPARAM, LPARAM)
{
    AttachToForm();
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kViewerDlgFlags);
    // The navigation bar stays: its Done button is the way out, the soft-key
    // bar being empty.
    m_bPortrait = Ui_IsPortrait();
    SetWindowTextW(m_hWnd, Res_LoadUiString(IDS_TEXTVIEW_TITLE));
    ::ShowWindow(GetDlgItem(IDC_TEXT_VIEW_AREA), SW_HIDE);
    if (m_bHtml) {
        ShowHtml();
    } else if (!m_strText.IsEmpty() && !ShowPlainText()) {
        // Reached only when the control could not be allocated; a control whose window failed
        // still lets the menu bar be made.
        return 0;
    }
    CreateMenuBar(0);
    return 0;
}

void CTextViewDlg::ShowHtml()
{
    m_pHtmlView.reset(new (std::nothrow) CTextXMLViewWnd);
    if (!m_pHtmlView)
        return;
    const RECT client = ClientArea();
    if (!m_pHtmlView->Create(m_hWnd, &client)) {
        m_pHtmlView.reset();
        return;
    }
    m_pHtmlView->SetContent(m_strText, 0, kViewerPageBackground, kViewerPagePoints);
    m_pHtmlView->Start();
    m_pHtmlView->Move(&client);
}

BOOL CTextViewDlg::ShowPlainText()
{
    m_pTextView.reset(new (std::nothrow) CHyperTextCtrl);
    if (!m_pTextView)
        return FALSE;
    const RECT client = ClientArea();
    const DWORD flags = m_nViewOption == kViewerPlainOption ? kViewerTextFlags : kViewerTextFlags | HTF_EMOTICONS;
    if (!m_pTextView->Create(m_hWnd, &client, kViewerTextStyle, flags)) {
        m_pTextView.reset();
        return TRUE;
    }
    if (!m_bNumberList) {
        m_pTextView->SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(m_strText)));
        m_pTextView->SetFocus();
        return TRUE;
    }
    CPointerList entries;
    Addr_CheckPhoneList(m_strText, &entries);
    while (entries.m_nCount > 0) {
        // RemoveHead hands the entry over, and the unique_ptr frees it at the end of each turn,
        // whether it was shown or not.
        std::unique_ptr<BLACKLIST_ENTRY> entry(static_cast<BLACKLIST_ENTRY *>(entries.RemoveHead()));
        // The line break follows a link that was really added, so a rejected number leaves no
        // blank line.
        if (Addr_IsValidPhoneNumber(entry->address, TRUE, -1, -1) &&
            m_pTextView->AppendLink(entry->address, entry->name, LINK_TYPE_NONE))
            m_pTextView->AppendText(u"\n");
    }
    return TRUE;
}

LRESULT CTextViewDlg::OnHtmlFolder(WPARAM, LPARAM lParam)
{
    m_strBaseFolder = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
    return 0;
}

LRESULT CTextViewDlg::OnHtmlNotify(WPARAM, LPARAM lParam)
{
    const auto *header = reinterpret_cast<const NMHDR *>(lParam);
    if (!header)
        return 0;
    // Cleared for each notification, so a link from an earlier menu is not left behind when this
    // one brings none.
    m_strLink.Empty();
    // NMHDR is the common start of both structures; the code tells which one lParam points to, so
    // the cast waits for the test.
    if (header->code == NM_HOTSPOT) {
        OnHotspot(reinterpret_cast<const NM_HTMLVIEW *>(lParam)->szTarget);
        return 0;
    }
    if (header->code == NM_CONTEXTMENU) {
        const auto *context = reinterpret_cast<const NM_HTMLCONTEXT *>(lParam);
        return ShowPageLinkMenu(context->szLinkHREF, context->pt);
    }
    return 0;
}

void CTextViewDlg::OnHotspot(const char *target)
{
    CString link;
    if (!Link_FromPageTarget(target, &link))
        return;
    // Writing to an address is the menu's; a tap on it does nothing.
    if (Link_IsMailtoTarget(link))
        return;
    Link_OpenReceived(m_hWnd, link, m_strBaseFolder);
}

BOOL CTextViewDlg::ShowPageLinkMenu(LPCWSTR href, POINT point)
{
    HMENU menu = nullptr;
    LINK_CHOICE chosen{m_strLink, m_nLinkKind};
    HMENU popup = Ui_LoadPageLinkMenu(href, &menu, &chosen);
    if (!menu)
        return FALSE;
    // Stored before the menu opens: the choice reaches this window as a command, and the link must
    // already be in the members by then.
    m_strLink = chosen.text;
    m_nLinkKind = chosen.kind;
    if (popup)
        TrackPopupMenuEx(popup, TPM_LEFTALIGN | TPM_TOPALIGN, point.x, point.y, m_hWnd, nullptr);
    // Also reached when there is no popup, so a loaded menu is freed either way.
    DestroyMenu(menu);
    return TRUE;
}

LRESULT CTextViewDlg::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (!Ui_OrientationChanged(wParam, &m_bPortrait))
        return 0;
    // The dialog is made full-screen first, because ClientArea is to give the room of the turned
    // screen.
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kViewerDlgFlags);
    const RECT client = ClientArea();
    MoveViewOver(GetDlgItem(IDC_TEXT_VIEW_AREA), client);
    if (m_pTextView)
        MoveViewOver(m_pTextView->m_hWnd, client);
    if (m_pHtmlView)
        m_pHtmlView->Move(&client);
    InvalidateRect(nullptr, TRUE);
    return 0;
}
