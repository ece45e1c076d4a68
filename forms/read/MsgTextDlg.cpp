/*
 * Shows a message's details as one scrolling text and lets the user act on the link that has the
 * focus. OnInitDialog builds the text once into m_strText, and a turn of the screen lays out and
 * fills the view again from that string without asking the message. The kind of the focused link,
 * m_nLinkKind, steers the rest: OnFocusChanged names the action key by it, OnAction carries out
 * that action and OnInitMenuPopup greys the commands that don't fit. With an empty text there is
 * no view, and OnDraw paints a notice instead.
 */
#include "forms/read/MsgTextDlg.h"

#include <new>

#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/compose/ComposeHandOff.h"
#include "forms/compose/MessageTexts.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/HyperLink.h"
#include "forms/toolkit/HyperTextCtrl.h"
#include "forms/toolkit/MenuBar.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

namespace {

// Done button, full screen, input panel down.
constexpr DWORD kMsgTextFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
// Word-wrapped with its own bars, links underlined, the focused one framed.
constexpr DWORD kMsgTextViewStyle =
    WS_CHILD | WS_VISIBLE | HTS_WRAP | HTS_SCROLLBARS | HTS_UNDERLINE_LINKS | HTS_FRAME_FOCUS;
// Links found in the text and walked with the keys, no emoticons.
constexpr DWORD kMsgTextViewFlags = HTF_LINK_NAVIGATION | HTF_DETECT_LINKS | HTF_MANAGED_BARS;
// The dialog's result when the text view cannot be made.
constexpr int kMsgTextNoView = 2;

// Which link kinds each command of the menu serves.
struct MSGTEXT_ITEM_RULE {
    UINT item;
    bool phone;
    bool email;
    bool web;
};
// With an e-mail address focused, for example, IDM_LINK_MMS stays enabled because its email column
// is true, while IDM_LINK_CALL_NUMBER is greyed. A command missing from this table is left alone
// by the first pass of OnInitMenuPopup.
constexpr MSGTEXT_ITEM_RULE kMsgTextItemRules[] = {
    {IDM_LINK_CALL_NUMBER, true, false, false},      {IDM_LINK_SMS, true, false, false},
    {IDM_LINK_MMS, true, true, false},               {IDM_LINK_VOICE_MAIL, true, true, false},
    {IDM_LINK_EMAIL, false, true, false},            {IDM_LINK_NEW_CONTACT, true, true, false},
    {IDM_LINK_EXISTING_CONTACT, true, true, false},  {IDM_LINK_BLACK_LIST, true, true, false},
    {IDM_LINK_OPEN, false, false, true},             {IDM_LINK_FAVOURITES, false, false, true},
};
// Sending, and the black list, only while the policy (setting 181) allows it.
constexpr UINT kMsgTextPolicyItems[] = {IDM_LINK_SMS, IDM_LINK_MMS, IDM_LINK_VOICE_MAIL, IDM_LINK_BLACK_LIST};

const MSGMAP_ENTRY kMsgTextEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CMsgTextDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CMsgTextDlg::OnFocusChanged>(WM_HYPERTEXT_FOCUS),
    MsgMap_Message<&CMsgTextDlg::OnInitMenuPopup>(WM_INITMENUPOPUP),
    MsgMap_Command<&CMsgTextDlg::OnAction>(IDM_MSGTEXT_ACTION),
    MsgMap_End(),
};

// The action key's text for a link of the kind; none for no link.
UINT MsgTextActionOf(int kind)
{
    if (kind == LINK_TYPE_PHONE)
        return IDS_MSGTEXT_CALL;
    if (kind == LINK_TYPE_EMAIL)
        return IDS_MSGTEXT_EMAIL;
    return Link_IsWebType(kind) ? IDS_MSGTEXT_OPEN : 0;
}

}  // namespace

const MSGMAP CMsgTextDlg::s_messageMap = {&CLinkTextDlg::s_messageMap, kMsgTextEntries};

int MsgTextDlg_Show(HWND parent, CMMSMessage *message)
{
    if (!message)
        return 0;
    std::unique_ptr<CMsgTextDlg> dialog(new (std::nothrow) CMsgTextDlg(message));
    if (!dialog)
        return 0;
    // The dialog's own result is dropped, so the caller gets 1 even when the dialog ended with
    // kMsgTextNoView.
    dialog->DoModal(Res_GetStringModule(), IDD_TEXT_VIEW, parent);
    return 1;
}

CMsgTextDlg::CMsgTextDlg(CMMSMessage *message) : m_pMessage(message) {}

CMsgTextDlg::~CMsgTextDlg() = default;

const MSGMAP *CMsgTextDlg::GetMessageMap() const
{
    return &s_messageMap;
}

void CMsgTextDlg::LayOut()
{
    // The shell sets the dialog's size here, so the client area has to be read after this call,
    // not before it.
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kMsgTextFlags);
    const RECT client = ClientArea();
    if (HWND area = GetDlgItem(IDC_TEXT_VIEW_AREA))
        MoveWindow(area, client.left, client.top, client.right - client.left, client.bottom - client.top, TRUE);
}

LRESULT CMsgTextDlg::OnInitDialog(WPARAM, LPARAM)
{
    const CWaitCursor wait;
    AttachToForm();
    // The starting orientation, against which Ui_OrientationChanged later tells a turn from other
    // setting changes.
    m_bPortrait = Ui_IsPortrait();
    SetWindowTextW(m_hWnd, Res_LoadUiString(IDS_MSGTEXT_TITLE));
    Msg_BuildDetailsText(m_pMessage, &m_strText);
    LayOut();
    // m_pTextView stays null on this path; OnDraw and OnSettingChange both rely on that to tell
    // the empty dialog from one with a view.
    if (m_strText.IsEmpty()) {
        CreateMenuBar(0);
        ::ShowWindow(GetDlgItem(IDC_TEXT_VIEW_AREA), SW_HIDE);
    } else if (!ShowText()) {
        EndDialog(kMsgTextNoView);
    }
    return 0;
}

BOOL CMsgTextDlg::ShowText()
{
    m_pTextView.reset(new (std::nothrow) CHyperTextCtrl);
    if (!m_pTextView || !CreateMenuBar(IDM_MSGTEXT))
        return FALSE;
    ::ShowWindow(GetDlgItem(IDC_TEXT_VIEW_AREA), SW_HIDE);
    const RECT client = ClientArea();
    if (!m_pTextView->Create(m_hWnd, &client, kMsgTextViewStyle, kMsgTextViewFlags)) {
        // Dropped because OnSettingChange takes a view that is not null to have a window it can
        // move and fill.
        m_pTextView.reset();
        return FALSE;
    }
    m_pTextView->SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(m_strText)));
    m_pTextView->SetFocus();
    return TRUE;
}

LRESULT CMsgTextDlg::OnFocusChanged(WPARAM wParam, LPARAM lParam)
{
    // Comes first, since the key's text below is chosen from m_nLinkKind as the base leaves it for
    // this focus change.
    OnLinkFocus(wParam, lParam);
    if (m_pMenuBar) {
        const UINT textId = MsgTextActionOf(m_nLinkKind);
        // Without a link MsgTextActionOf gives 0 and the key gets an empty text, which matches
        // OnAction doing nothing then.
        m_pMenuBar->SetButtonText(IDM_MSGTEXT_ACTION, textId ? Res_LoadUiString(textId) : CString());
    }
    return 0;
}

// Works in two passes whose order matters: the first enables or greys by link kind, the second
// only greys by policy. Swapped, the first pass would enable sending again. For a phone link under
// policy 0, IDM_LINK_SMS is enabled and then greyed, while IDM_LINK_CALL_NUMBER stays enabled.
// With no link of a known kind the first pass is skipped.
LRESULT CMsgTextDlg::OnInitMenuPopup(WPARAM wParam, LPARAM)
{
    HMENU menu = reinterpret_cast<HMENU>(wParam);
    Ui_AdjustVoiceMailItem(menu);
    const bool phone = m_nLinkKind == LINK_TYPE_PHONE;
    const bool email = m_nLinkKind == LINK_TYPE_EMAIL;
    const bool web = Link_IsWebType(m_nLinkKind);
    if (phone || email || web)
        for (const MSGTEXT_ITEM_RULE &rule : kMsgTextItemRules) {
            const bool serves = (phone && rule.phone) || (email && rule.email) || (web && rule.web);
            EnableMenuItem(menu, rule.item, MF_BYCOMMAND | (serves ? MF_ENABLED : MF_GRAYED));
        }
    if (Config_GetDword(SETTING_DWORD_PUSH_POLICY) == 0)
        for (UINT item : kMsgTextPolicyItems)
            EnableMenuItem(menu, item, MF_BYCOMMAND | MF_GRAYED);
    return 0;
}

// The branches test the kinds in the same order as MsgTextActionOf; a kind added to one needs
// adding to the other, or the key's text and its action part ways.
LRESULT CMsgTextDlg::OnAction(WPARAM, LPARAM)
{
    if (m_nLinkKind == LINK_TYPE_PHONE)
        DialLink();
    else if (m_nLinkKind == LINK_TYPE_EMAIL)
        ComposeToLink(MSG_COMPOSE_EMAIL);
    else if (Link_IsWebType(m_nLinkKind))
        OpenLink();
    return 0;
}

BOOL CMsgTextDlg::OnDraw(HDC dc, PAINTSTRUCT *)
{
    if (m_strText.IsEmpty() && !m_pTextView) {
        const RECT client = ClientArea();
        Ui_DrawEmptyNotice(dc, &client, IDS_MSGTEXT_EMPTY);
    }
    return TRUE;
}

LRESULT CMsgTextDlg::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (!Ui_OrientationChanged(wParam, &m_bPortrait))
        return 0;
    LayOut();
    // LayOut moved only the hidden text area; the view is a window of its own and has to be moved
    // as well. The empty dialog needs just the repaint below, which centres its notice in the new
    // client area.
    if (m_pTextView && !m_strText.IsEmpty()) {
        const RECT client = ClientArea();
        MoveWindow(m_pTextView->m_hWnd, client.left, client.top, client.right - client.left,
                   client.bottom - client.top, TRUE);
        m_pTextView->SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(m_strText)));
        m_pTextView->SetFocus();
    }
    InvalidateRect(nullptr, TRUE);
    return 0;
}
