/*
 * Builds and maintains the frame around one page that a derived class supplies through CreatePage,
 * PageWindow and GetTitle. WM_INITDIALOG sizes the dialog first, then adds bar, strip and page.
 * When the screen turns, the same sizing and strip steps run again before the page is told, so the
 * page can lay itself out against the finished frame.
 */
#include "forms/toolkit/PageHostDlg.h"

#include <new>

#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/MenuBar.h"
#include "forms/toolkit/TopMenu.h"
#include "platform/shell.h"

namespace {

const MSGMAP_ENTRY kPageHostEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CPageHostDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_End(),
};

// The title's item: from 8 to 240 units across the strip.
constexpr int kTitleLeft = 8;
constexpr int kTitleRight = 240;
constexpr UINT kTitleCommand = 1;
// Style bytes 6 and 0x21: the text centred on its line.
constexpr UINT kTitleStyle = 0x2106;

}  // namespace

const MSGMAP CPageHostDlg::s_messageMap = {&CBaseDialog::s_messageMap, kPageHostEntries};

CPageHostDlg::CPageHostDlg(DWORD initFlags) : m_dwInitFlags(initFlags) {}

// Defined here because the header only declares CMenuBar and CPTopMenu, and unique_ptr needs the
// complete types to delete them.
CPageHostDlg::~CPageHostDlg()
{
    DetachFromForm();
    m_pMenuBar.reset();
    m_pTopStrip.reset();
}

const MSGMAP *CPageHostDlg::GetMessageMap() const
{
    return &s_messageMap;
}

LRESULT CPageHostDlg::OnInitDialog(WPARAM, LPARAM)
{
    AttachToForm();
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, m_dwInitFlags);
    // The starting orientation, which OnSettingChange hands to Ui_OrientationChanged to detect a
    // turn.
    m_bPortrait = Ui_IsPortrait();
    m_pMenuBar.reset(new (std::nothrow) CMenuBar);
    // Neither a missing bar nor a missing strip stops the dialog; only a missing page does.
    if (m_pMenuBar)
        m_pMenuBar->Create(Res_GetStringModule(), m_hWnd, 0, nullptr, TRUE, 0, 0);
    CreateTopStrip();
    if (!CreatePage())
        EndDialog(1);
    return 0;
}

void CPageHostDlg::CreateTopStrip()
{
    // The old strip goes before its successor is made, so two never lie on the dialog at once.
    m_pTopStrip.reset();
    RECT client{};
    GetClientRect(&client);
    const RECT strip{client.left, client.top, client.right, client.top + Ui_ScaleY(PAGE_HOST_STRIP_UNITS)};
    m_pTopStrip.reset(new (std::nothrow) CPTopMenu);
    // Without a strip the function leaves before GetTitle is asked, and the window keeps the title
    // it had.
    if (!m_pTopStrip || !m_pTopStrip->Create(Res_GetStringModule(), m_hWnd, &strip, u"CPTopMenu")) {
        m_pTopStrip.reset();
        return;
    }
    // The title is asked for again at every rebuild, so a text that has changed shows after a
    // turn.
    const CString title = GetTitle();
    SetWindowTextW(m_hWnd, title);
    TOPMENU_ITEM item{};
    item.command = kTitleCommand;
    item.text = title;
    item.style = kTitleStyle;
    item.rect = RECT{Ui_ScaleX(kTitleLeft), 0, Ui_ScaleX(kTitleRight), Ui_ScaleY(PAGE_HOST_STRIP_UNITS)};
    m_pTopStrip->SetItems(&item, 1);
    m_pTopStrip->ShowWindow(SW_SHOW);
    m_pTopStrip->UpdateWindow();
}

LRESULT CPageHostDlg::OnSettingChange(WPARAM wParam, LPARAM lParam)
{
    // Setting changes other than a turn end here and are not passed to the page.
    if (!Ui_OrientationChanged(wParam, &m_bPortrait))
        return 0;
    // The shell sizes the dialog when it is made; a turn is the dialog's to
    // follow.
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, SHIDIF_SIZEDLGFULLSCREEN);
    // Must follow the resizing above, since the strip takes its width from the client area.
    CreateTopStrip();
    if (HWND page = PageWindow())
        SendMessageW(page, WM_SETTINGCHANGE, wParam, lParam);
    return 0;
}
