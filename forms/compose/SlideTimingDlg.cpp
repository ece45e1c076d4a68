/*
 * Runs a full-screen modal dialog made of two child windows, a title strip and a slide grid that
 * fills the rest. The caller's signature flag goes in through the constructor, is handed to the
 * grid and is read back from it once the modal loop has ended, so the dialog object has to outlive
 * its window. Taking the focus and a change of the input panel share one path, which refits the
 * grid and passes the setting change on to it.
 */
#include "forms/compose/SlideTimingDlg.h"

#include <memory>
#include <new>

#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "forms/compose/SlideGridWnd.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/Theme.h"
#include "forms/toolkit/TopMenu.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

namespace {

// Done button, full screen, input panel down.
constexpr DWORD kTimingInitFlags = 13;
constexpr int kStripHeight = 20;
constexpr int kTitleLeft = 8;
constexpr int kTitleRightTheme = 4;
constexpr WPARAM kSettingOrientation = 0x3002;

const MSGMAP_ENTRY kSlideTimingEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CSlideTimingDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CSlideTimingDlg::OnSetFocus>(WM_SETFOCUS),
    MsgMap_End(),
};

}  // namespace

int SlideTiming_Show(CMMSMessage *message, HWND parent, HINSTANCE instance, CSlideModel *model,
                     BOOL *signatureSlide)
{
    if (!message || !model || !signatureSlide)
        return -1;
    std::unique_ptr<CSlideTimingDlg> dialog(new (std::nothrow) CSlideTimingDlg(message, model, *signatureSlide));
    if (!dialog)
        return -1;
    // The grid is made during this call, so m_pList is still null afterwards if the dialog never
    // got that far; the flag then comes back as it was given.
    const int result = dialog->DoModal(instance, IDD_SLIDE_TIMING, parent);
    *signatureSlide = dialog->m_pList ? dialog->m_pList->m_bSignatureSlide : dialog->m_bSignatureSlide;
    return result;
}

const MSGMAP CSlideTimingDlg::s_messageMap = {&CBaseDialog::s_messageMap, kSlideTimingEntries};

CSlideTimingDlg::CSlideTimingDlg(CMMSMessage *message, CSlideModel *model, BOOL signatureSlide)
    : m_pMessage(message), m_pModel(model), m_bSignatureSlide(signatureSlide)
{
}

CSlideTimingDlg::~CSlideTimingDlg()
{
    DetachFromForm();
    // Both children are owned here; either pointer may still be null, which delete accepts.
    delete m_pStrip;
    delete m_pList;
}

const MSGMAP *CSlideTimingDlg::GetMessageMap() const
{
    return &s_messageMap;
}

void CSlideTimingDlg::ComputeRects()
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // The two rectangles share one edge, so they neither overlap nor leave a gap: in a client area
    // 300 high with a strip scaled to 20, the strip takes rows 0 to 19 and the grid 20 to 299.
    const int strip = Ui_ScaleY(kStripHeight);
    m_rcStrip = RECT{client.left, client.top, client.right, client.top + strip};
    m_rcList = RECT{client.left, client.top + strip, client.right, client.bottom};
}

LRESULT CSlideTimingDlg::OnInitDialog(WPARAM, LPARAM)
{
    AttachToForm();
    Ui_InitScreenDpi();
    // Comes before ComputeRects, which measures the client area that this call leaves.
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kTimingInitFlags);
    m_bPortrait = Ui_IsPortrait();
    ComputeRects();

    HINSTANCE instance = Res_GetStringModule();
    m_pStrip = new (std::nothrow) CPTopMenu;
    if (m_pStrip && m_pStrip->Create(instance, m_hWnd, &m_rcStrip, u"CPTopMenu")) {
        const CString title = Res_LoadUiString(IDS_SLIDE_TIMING_TITLE);
        TOPMENU_ITEM item{};
        item.command = IDOK;
        item.text = title;
        item.style = TOPMENU_ALIGN_CENTER;
        item.rect = RECT{Ui_ScaleX(kTitleLeft), 0, Ui_ScaleX(Theme_GetValue(kTitleRightTheme)),
                         m_rcStrip.bottom - m_rcStrip.top};
        m_pStrip->SetItems(&item, 1);
    }
    m_pList = new (std::nothrow) CpSlideWnd(m_pMessage, m_pModel, m_bSignatureSlide);
    // A missing strip only costs the title, but without the grid the dialog ends at once and
    // SlideTiming_Show returns -1.
    if (!m_pList || !m_pList->Create(instance, m_hWnd, &m_rcList)) {
        EndDialog(-1);
        return 1;
    }
    m_pList->ShowWindow(SW_SHOW);
    return 0;
}

LRESULT CSlideTimingDlg::OnSetFocus(WPARAM, LPARAM)
{
    SendMessage(WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
    return 0;
}

LRESULT CSlideTimingDlg::OnSettingChange(WPARAM wParam, LPARAM lParam)
{
    if (wParam != SPI_SETSIPINFO && wParam != kSettingOrientation)
        return 0;
    if (!m_pList || !m_pList->IsWindow())
        return 0;
    // The stored m_bPortrait tells a real turn from a mere notice; the fit to the input panel
    // further down runs in both cases.
    if (wParam == kSettingOrientation && Ui_IsPortrait() != m_bPortrait) {
        m_bPortrait = Ui_IsPortrait();
        Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kTimingInitFlags);
        ComputeRects();
        if (m_pStrip && m_pStrip->IsWindow())
            MoveWindow(m_pStrip->m_hWnd, m_rcStrip.left, m_rcStrip.top, m_rcStrip.right - m_rcStrip.left,
                       m_rcStrip.bottom - m_rcStrip.top, TRUE);
        // Posted, so the grid handles it after the move and the setting change below.
        m_pList->PostMessage(WM_MMS_ORIENTATION_CHANGED, m_bPortrait, 0);
    }
    // A copy, so that m_rcList keeps the full height for when the panel goes. A grid from 20 to
    // 300 with a panel of 80 ends at 220; a panel taller than the grid gives height 0, not a
    // negative one.
    RECT list = m_rcList;
    list.bottom -= Ui_InputPanelHeight();
    if (list.bottom < list.top)
        list.bottom = list.top;
    MoveWindow(m_pList->m_hWnd, list.left, list.top, list.right - list.left, list.bottom - list.top, TRUE);
    m_pList->SendMessage(WM_SETTINGCHANGE, wParam, lParam);
    return 0;
}
