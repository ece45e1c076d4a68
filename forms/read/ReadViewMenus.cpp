// The read view's soft-key menu, the commands it offers on the message, the
// links of the slide's text with their commands, the Talk key and the
// sending policy's watch. Every target a link names goes through the rule
// for received links; nothing here hands one to the shell directly.
#include <new>

#include "core/framework/Global.h"
#include "core/framework/UiUtils.h"
#include "core/media/MediaTypes.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/compose/ComposeHandOff.h"
#include "forms/compose/ContactChooser.h"
#include "forms/picker/AddFavoriteDlg.h"
#include "forms/read/DialDlg.h"
#include "forms/read/MsgDetailsDlg.h"
#include "forms/read/MsgTextDlg.h"
#include "forms/read/ObjectsDlg.h"
#include "forms/read/PartListDlg.h"
#include "forms/read/PlayController.h"
#include "forms/read/ReadView.h"
#include "forms/read/SaveContactDlg.h"
#include "forms/read/TextViewDlg.h"
#include "forms/toolkit/BlackListEntryDlg.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/HyperLink.h"
#include "forms/toolkit/LinkPolicy.h"
#include "forms/toolkit/StoreHelpers.h"
#include "forms/toolkit/Toolbar.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/htmlview.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

namespace {

// The HTML subtype of the text kind.
constexpr uint32_t kHtmlSubtype = 9;
// What the sending policy (setting 181) at 0 greys: the replies and the
// forward.
constexpr UINT kSendingItems[] = {IDM_READVIEW_REPLY_MMS, IDM_READVIEW_REPLY_SMS, IDM_READVIEW_REPLY_VOICEMAIL,
                                  IDM_READVIEW_FORWARD};

// After a nested modal step: the view and the form it belongs to still
// stand. The view is not touched again when they do not.
bool ViewStands(HWND view)
{
    return ::IsWindow(view) && QVR_Global::GetGlobal()->m_hFormWnd;
}

// A link's menu or a tapped link leaves the show standing paused where it
// is. A show that ended stays on the slide whose link was used: playing it
// would start it again from the first slide.
void PauseForLink(CReadView &view)
{
    if (view.m_bEnded)
        return;
    view.OnPlay(0, 0);
    view.OnPause(0, 0);
}

// The middle of the window on the screen, where a menu without a point of
// its own opens.
POINT CentreOf(HWND window)
{
    RECT r{};
    ::GetWindowRect(window, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace

// ---- The soft-key menu --------------------------------------------------------------

LRESULT CReadView::OnInitMenuPopup(WPARAM wParam, LPARAM)
{
    HMENU menu = reinterpret_cast<HMENU>(wParam);
    const DWORD policy = Config_GetDword(SETTING_DWORD_PUSH_POLICY);
    // The first pop-up to open is the menu's own: without a sender there is
    // nobody to answer, and the preview's message is the one being written.
    if (m_strSender.IsEmpty() && !m_bMenuTrimmed) {
        DeleteMenu(menu, 0, MF_BYPOSITION);
        if (m_bPreview)
            DeleteMenu(menu, 0, MF_BYPOSITION);
        m_bMenuTrimmed = TRUE;
    }
    EnableMenuItem(menu, IDM_READVIEW_PART_LIST, MF_BYCOMMAND | (GetPartCount() < 1 ? MF_GRAYED : MF_ENABLED));
    Ui_AdjustVoiceMailItem(menu, IDM_READVIEW_REPLY_VOICEMAIL);
    for (UINT item : kSendingItems)
        EnableMenuItem(menu, item, MF_BYCOMMAND | (policy ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(menu, IDM_READVIEW_TEXT_PART, MF_BYCOMMAND | (m_bHasText ? MF_ENABLED : MF_GRAYED));
    // The speaker choice is never offered.
    DeleteMenu(menu, IDM_READVIEW_SPEAKER, MF_BYCOMMAND);
    return 1;
}

// ---- Commands on the message -----------------------------------------------------------

LRESULT CReadView::OnReplySms(WPARAM, LPARAM)
{
    Msg_Reply(m_hWnd, m_pMessage, MSG_REPLY_SMS);
    return 0;
}

LRESULT CReadView::OnReplyMms(WPARAM, LPARAM)
{
    Msg_Reply(m_hWnd, m_pMessage, MSG_REPLY_MMS);
    return 0;
}

LRESULT CReadView::OnReplyVoiceMail(WPARAM, LPARAM)
{
    Msg_Reply(m_hWnd, m_pMessage, MSG_REPLY_VOICEMAIL);
    return 0;
}

LRESULT CReadView::OnForward(WPARAM, LPARAM)
{
    CWaitCursor wait;
    Msg_Forward(m_hWnd, m_pMessage);
    return 0;
}

LRESULT CReadView::OnObjects(WPARAM, LPARAM)
{
    OnStop(0, 0);
    CObjectsDlg::Show(m_hWnd, m_pMessage);
    SipShowIM(SIPF_OFF);
    return 0;
}

LRESULT CReadView::OnPartList(WPARAM, LPARAM)
{
    OnStop(0, 0);
    CPartListDlg::Show(m_hWnd, m_pMessage);
    SipShowIM(SIPF_OFF);
    return 0;
}

LRESULT CReadView::OnDetails(WPARAM, LPARAM)
{
    OnStop(0, 0);
    MsgDetailsDlg_Show(m_hWnd, m_pMessage);
    SipShowIM(SIPF_OFF);
    return 0;
}

LRESULT CReadView::OnMessageText(WPARAM, LPARAM)
{
    OnStop(0, 0);
    MsgTextDlg_Show(m_hWnd, m_pMessage);
    return 0;
}

LRESULT CReadView::OnTextPart(WPARAM, LPARAM)
{
    OnPause(0, 0);
    // A copy: the slide's text may change while the viewer is up.
    const CString path = m_strTextPath;
    const BOOL html = Media_Subtype(Media_TypeFromExtension(path, TRUE)) == kHtmlSubtype;
    TextViewDlg_Show(m_hWnd, path, 1, 0, 0, html);
    SipShowIM(SIPF_OFF);
    return 0;
}

// ---- The current link ---------------------------------------------------------------

LRESULT CReadView::OnLinkFocus(WPARAM wParam, LPARAM)
{
    if (const auto *link = reinterpret_cast<const CHyperLink *>(wParam)) {
        const LINK_CHOICE choice = Ui_GetLinkChoice(*link);
        m_strLink = choice.text;
        m_nLinkKind = choice.kind;
    }
    return 0;
}

LRESULT CReadView::OnLinkActivated(WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow() || !m_pMessage)
        return 0;
    const HWND self = m_hWnd;
    const HWND player = m_pController ? m_pController->GetPlayerWindow() : nullptr;
    LINK_CHOICE choice{m_strLink, m_nLinkKind};
    const int result = Ui_TrackLinkMenu(self, player, reinterpret_cast<const CHyperLink *>(wParam), lParam, &choice);
    if (!ViewStands(self))
        return result;
    m_strLink = choice.text;
    m_nLinkKind = choice.kind;
    return result;
}

LRESULT CReadView::OnHtmlFolder(WPARAM, LPARAM lParam)
{
    m_strHtmlFolder = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
    return 1;
}

LRESULT CReadView::OnHtmlNotify(WPARAM, LPARAM lParam)
{
    const auto *header = reinterpret_cast<const NMHDR *>(lParam);
    if (!m_pController || !header)
        return 0;
    m_strLink.Empty();
    const HWND self = m_hWnd;
    const HWND player = m_pController->GetPlayerWindow();
    HMENU menu = nullptr;
    HMENU popup = nullptr;
    POINT at{};
    LINK_CHOICE chosen{CString(), LINK_TYPE_NONE};
    if (header->code == NM_HOTSPOT) {
        PauseForLink(*this);
        if (!ViewStands(self))
            return 0;
        Link_FromPageTarget(reinterpret_cast<const NM_HTMLVIEW *>(lParam)->szTarget, &m_strLink);
        if (m_strLink.IsEmpty())
            return 0;
        if (!Link_IsMailtoTarget(m_strLink)) {
            // Copies: the view may go while a refusal's box is up.
            const CString link = m_strLink, folder = m_strHtmlFolder;
            Link_OpenReceived(self, link, folder);
            return 0;
        }
        // The tap gives no point: the address's menu opens over the page.
        popup = Ui_LoadPageLinkMenu(m_strLink, &menu, &chosen);
        at = CentreOf(header->hwndFrom);
    } else if (header->code == NM_CONTEXTMENU) {
        const auto *context = reinterpret_cast<const NM_HTMLCONTEXT *>(lParam);
        popup = Ui_LoadPageLinkMenu(context->szLinkHREF, &menu, &chosen);
        at = context->pt;
        if (popup && !chosen.text.IsEmpty()) {
            PauseForLink(*this);
            if (!ViewStands(self))
                popup = nullptr;
        }
    }
    if (popup && !chosen.text.IsEmpty()) {
        m_strLink = chosen.text;
        m_nLinkKind = chosen.kind;
        TrackPopupMenuEx(popup, 0, at.x, at.y, player, nullptr);
    }
    if (menu)
        DestroyMenu(menu);
    return 0;
}

// ---- Commands on the link ---------------------------------------------------------------

LRESULT CReadView::OnDialLink(WPARAM, LPARAM)
{
    const HWND self = m_hWnd;
    CDialDlg::Show(self, m_strLink);
    if (ViewStands(self))
        m_strLink.Empty();
    return 0;
}

LRESULT CReadView::OnOpenLink(WPARAM, LPARAM)
{
    const HWND self = m_hWnd;
    const CString link = m_strLink, folder = m_strHtmlFolder;
    Link_OpenReceived(self, link, folder);
    if (ViewStands(self))
        m_strLink.Empty();
    return 0;
}

LRESULT CReadView::OnAddFavourite(WPARAM, LPARAM)
{
    return AddFavoriteDlg_Show(m_hWnd, m_strLink) ? 0 : -1;
}

LRESULT CReadView::OnSaveContact(WPARAM, LPARAM)
{
    const HWND self = m_hWnd;
    CSaveContactDlg::Show(self, m_strLink, m_nLinkKind == LINK_TYPE_EMAIL);
    if (!ViewStands(self))
        return 0;
    // The contact dialog took the screen: the player starts again.
    SipShowIM(SIPF_OFF);
    CreateMenuBar();
    CreatePlayer();
    ::PostMessageW(self, WM_COMMAND, IDM_PLAYER_PLAY, m_bAutoPlay ? 0 : -1);
    return 0;
}

LRESULT CReadView::OnSaveToContact(WPARAM, LPARAM)
{
    Contact_SaveNumberToExisting(m_hWnd, m_strLink);
    return 0;
}

LRESULT CReadView::OnComposeToLink(WPARAM wParam, LPARAM)
{
    int kind;
    switch (LOWORD(wParam)) {
    case IDM_LINK_SMS:
        kind = MSG_COMPOSE_SMS;
        break;
    case IDM_LINK_MMS:
        kind = MSG_COMPOSE_MMS;
        break;
    case IDM_LINK_EMAIL:
        kind = MSG_COMPOSE_EMAIL;
        break;
    case IDM_LINK_VOICE_MAIL:
        kind = MSG_COMPOSE_VOICEMAIL;
        break;
    default:
        return 0;
    }
    Msg_ComposeByKind(m_hWnd, m_strLink, kind, CString());
    return 0;
}

LRESULT CReadView::OnBlackList(WPARAM, LPARAM)
{
    const HWND self = m_hWnd;
    CBlackListEntryDlg::AddSender(self, m_strLink);
    if (ViewStands(self))
        m_strLink.Empty();
    return 0;
}

// ---- The Talk key and the policy -----------------------------------------------------------

LRESULT CReadView::OnHotKey(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(lParam) != VK_TTALK)
        return DefWindowProc(m_hWnd, WM_HOTKEY, wParam, lParam);
    if (m_nLinkKind != LINK_TYPE_PHONE)
        Phone_Dial(u"", TRUE);
    else if (!m_strLink.IsEmpty())
        CDialDlg::Show(m_hWnd, CString(m_strLink));
    return 0;
}

LRESULT CReadView::OnPolicyChanged(WPARAM, LPARAM)
{
    m_policyWatch.OnChanged(m_hWnd);
    // While the show plays its player holds the activation: the view is
    // what the person looks at all the same, and hears of the change now.
    const HWND player = m_pController ? m_pController->GetPlayerWindow() : nullptr;
    if (m_policyWatch.m_bPending && player && GetActiveWindow() == player)
        SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
    return 0;
}
