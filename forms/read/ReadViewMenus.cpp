// The read view's soft-key menu and the commands it offers on the message.
#include <new>

#include "core/media/MediaTypes.h"
#include "forms/read/MsgDetailsDlg.h"
#include "forms/read/MsgTextDlg.h"
#include "forms/read/ObjectsDlg.h"
#include "forms/read/PartListDlg.h"
#include "forms/read/ReadView.h"
#include "forms/read/TextViewDlg.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

namespace {

// The HTML subtype of the text kind.
constexpr uint32_t kHtmlSubtype = 9;

}  // namespace

LRESULT CReadView::OnInitMenuPopup(WPARAM wParam, LPARAM)
{
    HMENU menu = reinterpret_cast<HMENU>(wParam);
    EnableMenuItem(menu, IDM_READVIEW_TEXT_PART, MF_BYCOMMAND | (m_bHasText ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(menu, IDM_READVIEW_PART_LIST, MF_BYCOMMAND | (GetPartCount() < 1 ? MF_GRAYED : MF_ENABLED));
    return 0;
}

LRESULT CReadView::OnObjects(WPARAM, LPARAM)
{
    CObjectsDlg::Show(m_hWnd, m_pMessage);
    SipShowIM(SIPF_OFF);
    return 0;
}

LRESULT CReadView::OnPartList(WPARAM, LPARAM)
{
    CPartListDlg::Show(m_hWnd, m_pMessage);
    SipShowIM(SIPF_OFF);
    return 0;
}

LRESULT CReadView::OnDetails(WPARAM, LPARAM)
{
    MsgDetailsDlg_Show(m_hWnd, m_pMessage);
    SipShowIM(SIPF_OFF);
    return 0;
}

LRESULT CReadView::OnMessageText(WPARAM, LPARAM)
{
    MsgTextDlg_Show(m_hWnd, m_pMessage);
    return 0;
}

LRESULT CReadView::OnTextPart(WPARAM, LPARAM)
{
    const BOOL html = Media_Subtype(Media_TypeFromExtension(m_strTextPath, TRUE)) == kHtmlSubtype;
    TextViewDlg_Show(m_hWnd, m_strTextPath, 1, 0, 0, html);
    SipShowIM(SIPF_OFF);
    return 0;
}
