/*
 * Makes one cell of the slide grid respond to the stylus and paints its content. The cell changes
 * no slide itself: taps, drag starts and drag moves go to the parent grid as messages, and the
 * grid also owns the popup menu. OnLButtonDown sets m_bDragging, which OnMouseMove needs before it
 * reports anything. Button and key handlers first check that the form window still exists, and
 * destroy the cell if it does not.
 */
#include "forms/compose/SlideCellWnd.h"

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "forms/compose/ComposeMessages.h"
#include "forms/toolkit/DibUtils.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"
#include "store/SlideModel.h"

namespace {

// Sub-menu of the forms' context menu holding the slide commands.
constexpr int kSlidePopupPosition = 8;

const MSGMAP_ENTRY kSlideCellEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CSlideCellWnd::OnMouseMove>(WM_MOUSEMOVE),
    MsgMap_End(),
};

bool FormGone()
{
    return !IsWindow(QVR_Global::GetGlobal()->m_hFormWnd);
}

// A slot counts as filled only when its media entry has a part.
bool SlideIsEmpty(const MMS_SLIDE *slide)
{
    for (const MMS_SLIDE_MEDIA *media : slide->media)
        if (media && media->part)
            return false;
    return true;
}

}  // namespace

// With one slide, both moves are grey and delete is grey only if that slide is empty. With three
// slides and the first current, just the earlier command is grey.
void SlidePopup_GreyCommands(HMENU popup, const CSlideModel *model)
{
    if (!popup || !model)
        return;
    const int count = model->GetSlideCount();
    const int current = model->m_nCurrentSlide;
    const MMS_SLIDE *only = count == 1 ? model->GetSlide(0) : nullptr;
    const bool deleteOff = only && SlideIsEmpty(only);
    EnableMenuItem(popup, IDM_SLIDE_DELETE, MF_BYCOMMAND | (deleteOff ? MF_GRAYED : MF_ENABLED));
    EnableMenuItem(popup, IDM_SLIDE_EARLIER, MF_BYCOMMAND | (current <= 0 ? MF_GRAYED : MF_ENABLED));
    EnableMenuItem(popup, IDM_SLIDE_LATER, MF_BYCOMMAND | (current >= count - 1 ? MF_GRAYED : MF_ENABLED));
}

const MSGMAP CSlideCellWnd::s_messageMap = {&CSubAlbumWnd::s_messageMap, kSlideCellEntries};

const MSGMAP *CSlideCellWnd::GetMessageMap() const
{
    return &s_messageMap;
}

LRESULT CSlideCellWnd::OnLButtonDown(WPARAM, LPARAM lParam)
{
    if (FormGone()) {
        DestroyWindow(m_hWnd);
        return 0;
    }
    HWND grid = GetParent();
    // The casts keep the sign: a low word of 0xFFFB is -5, not 65531.
    POINT screen{short(LOWORD(lParam)), short(HIWORD(lParam))};
    ClientToScreen(m_hWnd, &screen);
    ::PostMessageW(grid, WM_MMS_CELL_TAPPED, WPARAM(m_nItem), MAKELPARAM(screen.x, screen.y));
    SetFocus();

    SHRGINFO gesture{};
    gesture.cbSize = sizeof(gesture);
    gesture.hwndClient = m_hWnd;
    gesture.ptDown = POINT{short(LOWORD(lParam)), short(HIWORD(lParam))};
    gesture.dwFlags = SHRG_RETURNCMD;
    if (SHRecognizeGesture(&gesture) != GN_CONTEXTMENU) {
        // Capture keeps the moves coming to this cell when the stylus leaves it.
        SetCapture();
        m_bDragging = TRUE;
        ::SendMessageW(grid, WM_MMS_DRAG_START, 0, 0);
        return 0;
    }
    // The popup speaks of the slide the tap makes current: the grid hears
    // of it now rather than after the popup.
    ::SendMessageW(grid, WM_MMS_CELL_TAPPED, WPARAM(m_nItem), MAKELPARAM(screen.x, screen.y));
    CResModule *resources = Res_GetProcessModule();
    HMENU menu = resources ? resources->LoadMenu(IDM_FORMS_CONTEXT) : nullptr;
    HMENU popup = menu ? GetSubMenu(menu, kSlidePopupPosition) : nullptr;
    if (popup) {
        SlidePopup_GreyCommands(popup, m_pModel);
        TrackPopupMenuEx(popup, 0, screen.x, screen.y, grid, nullptr);
    }
    // Destroying the loaded menu also destroys its popup, so the popup is not freed separately.
    if (menu)
        DestroyMenu(menu);
    return 0;
}

LRESULT CSlideCellWnd::OnMouseMove(WPARAM, LPARAM lParam)
{
    if (!m_bDragging)
        return 0;
    POINT screen{short(LOWORD(lParam)), short(HIWORD(lParam))};
    ClientToScreen(m_hWnd, &screen);
    ::SendMessageW(GetParent(), WM_MMS_DRAG_MOVE, 0, MAKELPARAM(screen.x, screen.y));
    return 0;
}

LRESULT CSlideCellWnd::OnKeyUp(WPARAM wParam, LPARAM lParam)
{
    if (FormGone()) {
        DestroyWindow(m_hWnd);
        return 0;
    }
    return CSubAlbumWnd::OnKeyUp(wParam, lParam);
}

BOOL CSlideCellWnd::DrawContent(HDC dc)
{
    if (Dib_IsValid(m_pPicture)) {
        Dib_DrawCentered(dc, &m_rcInner, m_pPicture);
        return 1;
    }
    // A type icon that cannot be drawn falls through to the no-picture bitmap, as does a cell
    // without a type.
    if (m_nType != SUBALBUM_NO_TYPE && Ui_DrawMediaTypeIcon(dc, &m_rcInner, m_strCaption, m_pPicture, m_nType, FALSE))
        return 1;
    Ui_DrawBitmapResource(dc, IDB_SLIDE_NO_PICTURE, &m_rcInner, TRUE);
    return 1;
}
