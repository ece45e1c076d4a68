/*
 * Runs a modal full-screen preview of one picker item and reports whether it was chosen.
 * Initialisation sizes the dialog, creates the menu bar and then loads the single viewer that
 * suits the item's type; failure of the bar or the viewer ends the dialog as cancelled. A failed
 * picture decode is remembered, and later greys the wallpaper command. Focus loss and setting
 * changes are passed on to whichever viewer exists, so the handlers test each pointer first. The
 * item belongs to the caller and must outlive the dialog.
 */
#include "forms/picker/MediaPreviewDlg.h"

#include <new>

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/media/DrmChecks.h"
#include "forms/picker/wallpaper/WallpaperDlg.h"
#include "forms/read/viewers/ImageView.h"
#include "forms/read/viewers/SvgLargeView.h"
#include "forms/read/viewers/VideoView.h"
#include "forms/toolkit/EngineWrappers.h"
#include "forms/toolkit/FileList.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/MediaHelpers.h"
#include "forms/toolkit/MenuBar.h"
#include "forms/toolkit/ShellHelpers.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

namespace {

// Cancel button, full screen, input panel down.
constexpr DWORD kPreviewInitFlags = SHIDIF_CANCELBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
constexpr COLORREF kPreviewBackground = RGB(0xFF, 0xFF, 0xFF);
constexpr WPARAM kPreviewSettingOrientation = 0x3002;
// The engine that pauses by itself when its window loses the person.
constexpr int kPreviewEnginePausesItself = 1;

// WM_CANCELMODE shares the focus-loss handler, so a cancelled mode reaches the viewers as
// WM_KILLFOCUS too.
const MSGMAP_ENTRY kMediaPreviewEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CMediaPreviewDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CMediaPreviewDlg::OnInitMenuPopup>(WM_INITMENUPOPUP),
    MsgMap_Message<&CMediaPreviewDlg::OnActivate>(WM_ACTIVATE),
    MsgMap_Message<&CMediaPreviewDlg::OnKillFocus>(WM_KILLFOCUS),
    MsgMap_Message<&CMediaPreviewDlg::OnKillFocus>(WM_CANCELMODE),
    MsgMap_Command<&CMediaPreviewDlg::OnWallpaper>(IDM_PREVIEW_WALLPAPER),
    MsgMap_Command<&CMediaPreviewDlg::OnChoose>(IDM_MEDIA_CHOOSE),
    MsgMap_End(),
};

// The pictures the wallpaper is written from.
bool IsPreviewWallpaperFormat(MEDIA_TYPE type)
{
    // A range test, so it depends on the still-picture type values lying together between JPEG and
    // BMP.
    return type >= MEDIA_TYPE_JPEG && type <= MEDIA_TYPE_BMP;
}

HINSTANCE PreviewViewerModule()
{
    HINSTANCE module = QVR_Global::GetGlobal()->m_hInstance;
    return module ? module : GetModuleHandleW(nullptr);
}

}  // namespace

const MSGMAP CMediaPreviewDlg::s_messageMap = {&CBaseDialog::s_messageMap, kMediaPreviewEntries};

CMediaPreviewDlg::CMediaPreviewDlg() = default;

// The viewers go before the status icon because the image view may still be showing it, and an
// icon must not be destroyed while in use.
CMediaPreviewDlg::~CMediaPreviewDlg()
{
    DetachFromForm();
    DestroyViewers();
    m_pMenuBar.reset();
    if (m_hStatusIcon)
        DestroyIcon(m_hStatusIcon);
}

const MSGMAP *CMediaPreviewDlg::GetMessageMap() const
{
    return &s_messageMap;
}

BOOL MediaPreviewDlg_Show(HWND parent, CFileItem *item, int *chosen)
{
    if (!item)
        return FALSE;
    std::unique_ptr<CMediaPreviewDlg> dialog(new (std::nothrow) CMediaPreviewDlg);
    if (!dialog)
        return FALSE;
    dialog->m_pItem = item;
    // DoModal returns the code given to EndDialog, so only OnChoose's IDM_MEDIA_CHOOSE sets the
    // flag. A cancelled preview, or one that failed to initialise, still returns TRUE.
    if (dialog->DoModal(Res_GetStringModule(), IDD_BLANK_FULLSCREEN, parent) == IDM_MEDIA_CHOOSE && chosen)
        *chosen = 1;
    return TRUE;
}

BOOL MediaPreviewDlg_OpenInPlayer(HWND owner, const CFileItem *item)
{
    if (!item || item->m_nEntryKind != FILE_ENTRY_FILE || !Media_IsPlayableType(item->m_nType))
        return FALSE;
    Shell_OpenTempCopy(item->m_strPath, owner);
    return TRUE;
}

void CMediaPreviewDlg::DestroyViewers()
{
    m_pImageView.reset();
    m_pVideoView.reset();
    m_pSvgView.reset();
}

LRESULT CMediaPreviewDlg::OnInitDialog(WPARAM, LPARAM)
{
    AttachToForm();
    SetWindowTextW(m_hWnd, Res_LoadUiString(IDS_APP_NAME));
    // Full-screen sizing comes before LoadViewer, which measures the client area to place the
    // viewer.
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kPreviewInitFlags);
    m_pMenuBar.reset(new (std::nothrow) CMenuBar);
    if (!m_pMenuBar ||
        !m_pMenuBar->Create(Res_GetStringModule(), m_hWnd, IDM_MEDIA_PREVIEW_BAR, nullptr, TRUE, 0, 0)) {
        m_pMenuBar.reset();
        EndDialog(IDCANCEL);
        return 1;
    }
    if (!LoadViewer(m_pItem->m_strPath, m_pItem->m_nType)) {
        EndDialog(IDCANCEL);
        return 1;
    }
    return 0;
}

BOOL CMediaPreviewDlg::LoadViewer(LPCWSTR path, MEDIA_TYPE type)
{
    if (!path)
        return FALSE;
    // The open options are set before any viewer opens the file, and only when the check reports
    // something other than DRM_CHECK_NONE.
    if (Drm_CheckFile(path, FALSE, nullptr) != DRM_CHECK_NONE)
        Drm_SetOpenOptions(TRUE, m_hWnd, FALSE);
    RECT area{};
    GetClientRect(&area);
    const CWaitCursor wait;
    if (Media_Kind(type) == MEDIA_KIND_VIDEO) {
        if (!m_pVideoView) {
            m_pVideoView.reset(new (std::nothrow) CVideoView);
            // A failed Create leaves an object without a usable window, so it is dropped at once;
            // otherwise later handlers would find a non-null pointer and use it.
            if (!m_pVideoView || !m_pVideoView->Create(PreviewViewerModule(), &area, m_hWnd)) {
                DestroyViewers();
                return FALSE;
            }
        }
        m_pVideoView->ShowWindow(SW_SHOW);
        m_pVideoView->LoadFile(path, m_hWnd, TRUE);
        return TRUE;
    }
    // The exact type is tested ahead of the picture kind, so a drawing never reaches the image
    // view.
    if (type == MEDIA_TYPE_SVG) {
        if (!m_pSvgView) {
            m_pSvgView.reset(new (std::nothrow) CSVGLargeView);
            if (!m_pSvgView || !m_pSvgView->Create(PreviewViewerModule(), &area, m_hWnd)) {
                DestroyViewers();
                return FALSE;
            }
        }
        m_pSvgView->LoadFile(path, TRUE);
        return TRUE;
    }
    if (Media_Kind(type) == MEDIA_KIND_PICTURE)
        return LoadPicture(path, type, area);
    // With no viewer for the kind the dialog still opens, and the item can be chosen from the menu
    // bar.
    return TRUE;
}

BOOL CMediaPreviewDlg::LoadPicture(LPCWSTR path, MEDIA_TYPE type, const RECT &area)
{
    if (!m_pImageView) {
        m_pImageView.reset(new (std::nothrow) CImageView);
        if (!m_pImageView || !m_pImageView->Create(m_hWnd, &area, nullptr, nullptr, kPreviewBackground)) {
            DestroyViewers();
            return FALSE;
        }
    }
    int code = IMAGEVIEW_LOADED;
    if (!m_pImageView->LoadFile(path, type, &code, FALSE, TRUE, 0)) {
        // Not an error: the placeholder shows, and the file can still be
        // chosen.
        m_bDecodeFailed = TRUE;
        // The dialog owns the icon, so an earlier one is released before its handle is
        // overwritten.
        if (m_hStatusIcon)
            DestroyIcon(m_hStatusIcon);
        CResModule *resources = Res_GetProcessModule();
        m_hStatusIcon = resources ? resources->LoadIcon(IDI_MEDIA_PICTURE) : nullptr;
        if (m_hStatusIcon)
            m_pImageView->SetStatusIcon(m_hStatusIcon, TRUE, TRUE);
    }
    m_pImageView->Play();
    return TRUE;
}

// The cheap tests on type and decode result come first. A file with no DRM passes without
// Drm_CanUse being asked; a protected one passes only if that call allows it.
BOOL CMediaPreviewDlg::CanBeWallpaper() const
{
    if (!IsPreviewWallpaperFormat(m_pItem->m_nType) || m_bDecodeFailed)
        return FALSE;
    const LPCWSTR path = m_pItem->m_strPath;
    return Drm_CheckFile(path, FALSE, nullptr) == DRM_CHECK_NONE || Drm_CanUse(path);
}

LRESULT CMediaPreviewDlg::OnInitMenuPopup(WPARAM wParam, LPARAM)
{
    HMENU menu = reinterpret_cast<HMENU>(wParam);
    if (!menu)
        return 1;
    // The command is only ever greyed here, never enabled again.
    if (!CanBeWallpaper())
        EnableMenuItem(menu, IDM_PREVIEW_WALLPAPER, MF_BYCOMMAND | MF_GRAYED);
    return 0;
}

LRESULT CMediaPreviewDlg::OnWallpaper(WPARAM, LPARAM)
{
    WallpaperDlg_Show(m_hWnd, m_pItem->m_strPath, m_pItem->m_nType);
    return 0;
}

LRESULT CMediaPreviewDlg::OnChoose(WPARAM, LPARAM)
{
    EndDialog(IDM_MEDIA_CHOOSE);
    return 0;
}

LRESULT CMediaPreviewDlg::OnActivate(WPARAM wParam, LPARAM lParam)
{
    // The low word holds the activation state and the high word the minimised flag, so comparing
    // the whole value would miss a minimised window being deactivated.
    if (LOWORD(wParam) == WA_INACTIVE)
        OnKillFocus(wParam, lParam);
    return 0;
}

LRESULT CMediaPreviewDlg::OnKillFocus(WPARAM wParam, LPARAM lParam)
{
    // The engine type is queried only after InitVideoInstance succeeds. An engine of type 1 gets
    // no message, since it pauses without one.
    if (m_pVideoView && QVR_Global::InitVideoInstance() && Engine_VideoGetEngineType() != kPreviewEnginePausesItself)
        m_pVideoView->SendMessage(WM_KILLFOCUS, wParam, lParam);
    if (m_pSvgView)
        m_pSvgView->SendMessage(WM_KILLFOCUS, wParam, lParam);
    return 0;
}

LRESULT CMediaPreviewDlg::OnSettingChange(WPARAM wParam, LPARAM lParam)
{
    // An input-panel change leaves the layout alone and is posted, so the handler returns without
    // waiting for the video view.
    if (wParam == SPI_SETSIPINFO) {
        if (m_pVideoView && m_pVideoView->IsWindow())
            m_pVideoView->PostMessage(WM_SETTINGCHANGE, SPI_SETSIPINFO, lParam);
        return 0;
    }
    if (wParam != kPreviewSettingOrientation)
        return 0;
    // The dialog is resized first so that GetClientRect yields the turned dimensions: a 240 by 320
    // area, for example, may now read 320 by 240.
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kPreviewInitFlags);
    RECT area{};
    GetClientRect(&area);
    if (m_pImageView)
        m_pImageView->MoveToRect(&area);
    if (m_pVideoView)
        m_pVideoView->MoveToRect(&area);
    if (m_pSvgView)
        m_pSvgView->MoveToRect(&area);
    return 0;
}

LRESULT CMediaPreviewDlg::OnCloseRequest(WPARAM wParam, LPARAM lParam)
{
    // Viewers are destroyed while the dialog window still exists, and their pointers become null,
    // so messages arriving during the close skip them. When the item is chosen instead, this is
    // left to the destructor.
    DestroyViewers();
    return CBaseDialog::OnCloseRequest(wParam, lParam);
}
