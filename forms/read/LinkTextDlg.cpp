/*
 * Keeps one current link, m_strLink with m_nLinkKind, and runs the link commands on it. The text
 * view reports links by messages: OnLinkFocus and OnLink store the link, and the menu commands and
 * the Talk key then read it without asking the view again. Calls, opens and black-list entries end
 * in the OnLinkUsed hook. Derived dialogs supply the view, create the bar through CreateMenuBar
 * and may override the folder, the key view and the clean-up.
 */
#include "forms/read/LinkTextDlg.h"

#include <new>

#include "core/framework/ResModule.h"
#include "forms/compose/ComposeHandOff.h"
#include "forms/compose/ContactChooser.h"
#include "forms/picker/AddFavoriteDlg.h"
#include "forms/read/DialDlg.h"
#include "forms/read/SaveContactDlg.h"
#include "forms/toolkit/BlackListEntryDlg.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/HyperLink.h"
#include "forms/toolkit/HyperTextCtrl.h"
#include "forms/toolkit/LinkPolicy.h"
#include "forms/toolkit/MenuBar.h"
#include "forms/toolkit/StoreHelpers.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

namespace {

// The soft-key bar passes the Talk key to the dialog as WM_HOTKEY and does
// nothing of its own with it.
constexpr LPARAM kLinkTextTalkKey = MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY);

const MSGMAP_ENTRY kLinkTextEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CLinkTextDlg::OnLink>(WM_HYPERTEXT_LINK),
    MsgMap_Message<&CLinkTextDlg::OnLinkFocus>(WM_HYPERTEXT_FOCUS),
    MsgMap_Message<&CLinkTextDlg::OnHotKey>(WM_HOTKEY),
    MsgMap_Message<&CLinkTextDlg::OnActivate>(WM_ACTIVATE),
    MsgMap_Command<&CLinkTextDlg::OnCall>(IDM_LINK_CALL),
    MsgMap_Command<&CLinkTextDlg::OnCall>(IDM_LINK_CALL_NUMBER),
    MsgMap_Command<&CLinkTextDlg::OnNewContact>(IDM_LINK_NEW_CONTACT),
    MsgMap_Command<&CLinkTextDlg::OnOpen>(IDM_LINK_OPEN),
    MsgMap_Command<&CLinkTextDlg::OnFavourite>(IDM_LINK_FAVOURITES),
    MsgMap_Command<&CLinkTextDlg::OnExistingContact>(IDM_LINK_EXISTING_CONTACT),
    MsgMap_Command<&CLinkTextDlg::OnSms>(IDM_LINK_SMS),
    MsgMap_Command<&CLinkTextDlg::OnMms>(IDM_LINK_MMS),
    MsgMap_Command<&CLinkTextDlg::OnEmail>(IDM_LINK_EMAIL),
    MsgMap_Command<&CLinkTextDlg::OnVoiceMail>(IDM_LINK_VOICE_MAIL),
    MsgMap_Command<&CLinkTextDlg::OnBlackList>(IDM_LINK_BLACK_LIST),
    MsgMap_End(),
};

}  // namespace

const MSGMAP CLinkTextDlg::s_messageMap = {&CBaseDialog::s_messageMap, kLinkTextEntries};

CLinkTextDlg::CLinkTextDlg() = default;

CLinkTextDlg::~CLinkTextDlg()
{
    DetachFromForm();
    // Not the virtual one: the derived part is gone by now and deleted its
    // own views already.
    CLinkTextDlg::DeleteViews();
}

const MSGMAP *CLinkTextDlg::GetMessageMap() const
{
    return &s_messageMap;
}

void CLinkTextDlg::DeleteViews()
{
    m_pTextView.reset();
    m_pMenuBar.reset();
}

LRESULT CLinkTextDlg::OnCloseRequest(WPARAM wParam, LPARAM lParam)
{
    // The chooser is cancelled while the dialog's window still exists, and the virtual DeleteViews
    // lets a derived dialog drop its own views before the base closes.
    Contact_CancelChooser(m_hWnd);
    DeleteViews();
    return CBaseDialog::OnCloseRequest(wParam, lParam);
}

BOOL CLinkTextDlg::CreateMenuBar(UINT menuId)
{
    m_pMenuBar.reset(new (std::nothrow) CMenuBar);
    if (!m_pMenuBar)
        return FALSE;
    m_pMenuBar->Create(Res_GetStringModule(), m_hWnd, menuId, nullptr, TRUE, 0, 0);
    // TRUE only means that the bar object was allocated. The Talk key is claimed just when a bar
    // window is found, so without one the bar passes no WM_HOTKEY on.
    if (HWND bar = SHFindMenuBar(m_hWnd))
        ::SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_TTALK, kLinkTextTalkKey);
    return TRUE;
}

RECT CLinkTextDlg::ClientArea()
{
    RECT client{};
    GetClientRect(&client);
    return client;
}

LRESULT CLinkTextDlg::OnLink(WPARAM wParam, LPARAM lParam)
{
    // The choice starts as the current link, so a menu that leaves it alone leaves the dialog's
    // link as it was.
    LINK_CHOICE choice{m_strLink, m_nLinkKind};
    Ui_TrackLinkMenu(m_pTextView ? m_pTextView->m_hWnd : nullptr, m_hWnd, reinterpret_cast<const CHyperLink *>(wParam),
                     lParam, &choice);
    m_strLink = choice.text;
    m_nLinkKind = choice.kind;
    return 0;
}

LRESULT CLinkTextDlg::OnLinkFocus(WPARAM wParam, LPARAM)
{
    const auto *link = reinterpret_cast<const CHyperLink *>(wParam);
    // A null link means that no link has the focus: text and kind are cleared, and the Talk key
    // then starts the dialer.
    const LINK_CHOICE choice = link ? Ui_GetLinkChoice(*link) : LINK_CHOICE{CString(), LINK_TYPE_NONE};
    m_strLink = choice.text;
    m_nLinkKind = choice.kind;
    return 0;
}

HWND CLinkTextDlg::GetKeyView() const
{
    return m_pTextView ? m_pTextView->m_hWnd : nullptr;
}

LRESULT CLinkTextDlg::OnActivate(WPARAM wParam, LPARAM lParam)
{
    // GetKeyView is asked at each activation, since a derived dialog may answer with another view.
    // Losing the activation, or having no live view, goes to the default handling.
    HWND view = GetKeyView();
    if (LOWORD(wParam) == WA_INACTIVE || !view || !::IsWindow(view))
        return DefWindowProc(m_hWnd, WM_ACTIVATE, wParam, lParam);
    ::SetFocus(view);
    return 0;
}

LRESULT CLinkTextDlg::OnHotKey(WPARAM wParam, LPARAM lParam)
{
    // WM_HOTKEY carries the virtual key in the high word of lParam.
    if (HIWORD(lParam) != VK_TTALK)
        return DefWindowProc(m_hWnd, WM_HOTKEY, wParam, lParam);
    // An e-mail link or no link opens the dialer without a number; a phone link with an empty text
    // does nothing.
    if (m_nLinkKind != LINK_TYPE_PHONE)
        Phone_Dial(u"", TRUE);
    else if (!m_strLink.IsEmpty())
        DialLink();
    return 0;
}

void CLinkTextDlg::DialLink()
{
    CDialDlg::Show(m_hWnd, m_strLink);
}

LRESULT CLinkTextDlg::OnCall(WPARAM, LPARAM)
{
    DialLink();
    // The hook runs once the dial dialog has returned, whether or not a call was placed, as the
    // result of Show is not looked at.
    OnLinkUsed();
    return 0;
}

LRESULT CLinkTextDlg::OnNewContact(WPARAM, LPARAM)
{
    // The flag tells an e-mail address from every other kind of link.
    CSaveContactDlg::Show(m_hWnd, m_strLink, m_nLinkKind == LINK_TYPE_EMAIL);
    return 0;
}

void CLinkTextDlg::OpenLink()
{
    Link_OpenReceived(m_hWnd, m_strLink, GetLinkFolder());
}

LRESULT CLinkTextDlg::OnOpen(WPARAM, LPARAM)
{
    OpenLink();
    OnLinkUsed();
    return 0;
}

LRESULT CLinkTextDlg::OnFavourite(WPARAM, LPARAM)
{
    AddFavoriteDlg_Show(m_hWnd, m_strLink);
    return 0;
}

LRESULT CLinkTextDlg::OnExistingContact(WPARAM, LPARAM)
{
    Contact_SaveNumberToExisting(m_hWnd, m_strLink);
    return 0;
}

void CLinkTextDlg::ComposeToLink(int kind)
{
    Msg_ComposeByKind(m_hWnd, m_strLink, kind, CString());
}

LRESULT CLinkTextDlg::OnSms(WPARAM, LPARAM)
{
    ComposeToLink(MSG_COMPOSE_SMS);
    return 0;
}

LRESULT CLinkTextDlg::OnMms(WPARAM, LPARAM)
{
    ComposeToLink(MSG_COMPOSE_MMS);
    return 0;
}

LRESULT CLinkTextDlg::OnEmail(WPARAM, LPARAM)
{
    ComposeToLink(MSG_COMPOSE_EMAIL);
    return 0;
}

LRESULT CLinkTextDlg::OnVoiceMail(WPARAM, LPARAM)
{
    ComposeToLink(MSG_COMPOSE_VOICEMAIL);
    return 0;
}

LRESULT CLinkTextDlg::OnBlackList(WPARAM, LPARAM)
{
    CBlackListEntryDlg::AddSender(m_hWnd, m_strLink);
    OnLinkUsed();
    return 0;
}
