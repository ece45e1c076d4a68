/*
 * Shows one picture file full screen and offers it to the wallpaper dialog. Show stores the path,
 * type and owner before the modal loop starts; OnInitDialog then makes the menu bar and has
 * LoadPicture create the view, load the file and start it. A file that cannot be loaded sets
 * m_bFailed and is replaced by a placeholder icon, so the dialog still opens. That flag, the type
 * and the file's rights decide, whenever a menu opens, whether the wallpaper command is enabled.
 * DeleteChildren frees the view, icon and menu bar, on a close request or at the latest in the
 * destructor.
 */
#include "forms/read/viewers/ImagePreviewDlg.h"

#include <new>

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/media/DrmChecks.h"
#include "forms/picker/wallpaper/WallpaperDlg.h"
#include "forms/read/viewers/ImageView.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/MenuBar.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

namespace {

// Done button, full screen, input panel down.
constexpr DWORD kPreviewFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
constexpr int kPreviewBarUnits = 26;
constexpr int kPreviewTitleLength = 260;
constexpr COLORREF kPreviewBackground = RGB(0xFF, 0xFF, 0xFF);

const MSGMAP_ENTRY kImagePreviewEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CImagePreviewDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CImagePreviewDlg::OnInitMenuPopup>(WM_INITMENUPOPUP),
    MsgMap_Command<&CImagePreviewDlg::OnWallpaper>(IDM_PREVIEW_WALLPAPER),
    MsgMap_End(),
};

// The pictures the wallpaper is written from.
bool IsWallpaperFormat(MEDIA_TYPE type)
{
    // A range test: it relies on the accepted formats standing next to each other in the
    // enumeration, with JPEG first and BMP last.
    return type >= MEDIA_TYPE_JPEG && type <= MEDIA_TYPE_BMP;
}

}  // namespace

const MSGMAP CImagePreviewDlg::s_messageMap = {&CBaseDialog::s_messageMap, kImagePreviewEntries};

CImagePreviewDlg::CImagePreviewDlg() = default;

CImagePreviewDlg::~CImagePreviewDlg()
{
    DetachFromForm();
    DeleteChildren();
}

const MSGMAP *CImagePreviewDlg::GetMessageMap() const
{
    return &s_messageMap;
}

int CImagePreviewDlg::Show(HWND parent, LPCWSTR path, MEDIA_TYPE type, BOOL ownedByParent)
{
    if (!path || !*path)
        return 0;
    std::unique_ptr<CImagePreviewDlg> dialog(new (std::nothrow) CImagePreviewDlg);
    if (!dialog)
        return 0;
    dialog->m_strPath = path;
    dialog->m_dwType = type;
    dialog->m_hOwner = parent;
    return dialog->DoModal(Res_GetStringModule(), IDD_BLANK_FULLSCREEN, ownedByParent ? parent : ::GetParent(parent));
}

void CImagePreviewDlg::DeleteChildren()
{
    // The view goes before the icon, because it keeps the icon's handle without owning it. The
    // pointers and the handle are cleared, so a second call finds nothing left to free.
    m_pView.reset();
    if (m_hIcon)
        DestroyIcon(m_hIcon);
    m_hIcon = nullptr;
    m_pMenuBar.reset();
}

BOOL CImagePreviewDlg::CreateMenuBar()
{
    if (m_pMenuBar)
        return TRUE;
    m_pMenuBar.reset(new (std::nothrow) CMenuBar);
    if (m_pMenuBar && m_pMenuBar->Create(Res_GetStringModule(), m_hWnd, IDM_IMAGE_PREVIEW, nullptr, TRUE, 0, 0))
        return TRUE;
    // A bar that could not be made is dropped, so a non-null m_pMenuBar means a working one.
    m_pMenuBar.reset();
    return FALSE;
}

LRESULT CImagePreviewDlg::OnInitDialog(WPARAM, LPARAM)
{
    AttachToForm();
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kPreviewFlags);
    m_bPortrait = Ui_IsPortrait();
    if (!CreateMenuBar()) {
        EndDialog(IDCANCEL);
        return 1;
    }
    // The dialog takes over the caption of its parent window, cut at 260 characters; the extra
    // element holds the closing zero.
    WCHAR title[kPreviewTitleLength + 1] = {};
    GetWindowTextW(GetParent(), title, kPreviewTitleLength + 1);
    SetWindowTextW(m_hWnd, title);
    // A picture that cannot be decoded does not end up here; only a view that could not be
    // allocated closes the dialog.
    if (!LoadPicture())
        EndDialog(IDCANCEL);
    return 0;
}

BOOL CImagePreviewDlg::LoadPicture()
{
    RECT client{};
    GetClientRect(&client);
    m_pView.reset(new (std::nothrow) CImageView);
    if (!m_pView)
        return FALSE;
    m_pView->Create(m_hWnd, &client, nullptr, nullptr, kPreviewBackground);
    // The rights options name the owner window, so they have to be set before LoadFile touches the
    // protected file.
    if (Drm_CheckFile(m_strPath, FALSE, nullptr) != DRM_CHECK_NONE)
        Drm_SetOpenOptions(TRUE, m_hOwner, FALSE);
    {
        // The inner block ends the wait cursor as soon as loading, or setting up the placeholder,
        // is done.
        const CWaitCursor wait;
        if (!m_pView->LoadFile(m_strPath, m_dwType, nullptr, FALSE, TRUE, 0)) {
            m_bFailed = TRUE;
            m_pView->Unload();
            if (m_hIcon)
                DestroyIcon(m_hIcon);
            CResModule *resources = Res_GetProcessModule();
            m_hIcon = resources ? resources->LoadIcon(IDI_MEDIA_PICTURE) : nullptr;
            // With a null icon the view stays empty and shows just its background.
            m_pView->SetStatusIcon(m_hIcon, TRUE, TRUE);
        }
    }
    m_pView->MoveToRect(&client);
    // Starts the timer of an animated GIF; for a still picture or the placeholder it just causes a
    // repaint.
    m_pView->Play();
    return TRUE;
}

BOOL CImagePreviewDlg::CanBeWallpaper() const
{
    if (!IsWallpaperFormat(m_dwType) || m_bFailed)
        return FALSE;
    // Asked anew at each call, so a change in the rights since loading counts. An unprotected file
    // passes on the first test.
    return Drm_CheckFile(m_strPath, FALSE, nullptr) == DRM_CHECK_NONE || Drm_CanUse(m_strPath);
}

LRESULT CImagePreviewDlg::OnInitMenuPopup(WPARAM wParam, LPARAM)
{
    HMENU menu = reinterpret_cast<HMENU>(wParam);
    if (!menu)
        return 1;
    EnableMenuItem(menu, IDM_PREVIEW_WALLPAPER, MF_BYCOMMAND | (CanBeWallpaper() ? MF_ENABLED : MF_GRAYED));
    return 0;
}

LRESULT CImagePreviewDlg::OnWallpaper(WPARAM, LPARAM)
{
    WallpaperDlg_Show(m_hWnd, m_strPath, m_dwType);
    return 0;
}

void CImagePreviewDlg::Relayout()
{
    const int bar = Ui_ScaleY(kPreviewBarUnits);
    // One bar is left free above and one below: unscaled, a screen 320 high gives a top of 26 and
    // a height of 268.
    MoveWindow(m_hWnd, 0, bar, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) - 2 * bar, TRUE);
    if (!m_pView)
        return;
    RECT client{};
    GetClientRect(&client);
    m_pView->MoveToRect(&client);
}

LRESULT CImagePreviewDlg::OnSettingChange(WPARAM wParam, LPARAM)
{
    // Other setting changes are ignored; the layout depends on the screen's shape alone.
    if (!Ui_OrientationChanged(wParam, &m_bPortrait))
        return 0;
    Wnd_SetScrollStyle(m_hWnd, TRUE, FALSE);
    Relayout();
    return 0;
}

LRESULT CImagePreviewDlg::OnCloseRequest(WPARAM wParam, LPARAM lParam)
{
    // The view's window and the menu bar are released while the dialog's window still exists,
    // before the base class acts on the request.
    DeleteChildren();
    return CBaseDialog::OnCloseRequest(wParam, lParam);
}
