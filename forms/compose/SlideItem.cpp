/*
 * Gives slide panels their common input handling, focus frame and buffered drawing, leaving
 * SetContent to the derived class. Presses reach OnTap, directly or through OnGesture, and end as
 * a command posted to the parent or as a context menu; keys are posted to the parent too. Painting
 * is a bracket: BeginBuffer prepares a memory bitmap, the panel draws into it, and EndBuffer
 * copies and frees it. The stored path matters beyond drawing, since a long press opens the menu
 * only when it is not empty.
 */
#include "forms/compose/SlideItem.h"

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "forms/toolkit/DibUtils.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/MediaHelpers.h"
#include "forms/toolkit/GestureInfo.h"
#include "forms/toolkit/Theme.h"
#include "forms/toolkit/UiHelpers.h"
#include "core/framework/UiUtils.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

namespace {

constexpr int kFontKind = 1;
constexpr int kFontPoints = 12;
constexpr int kFocusColour = 17;
constexpr int kFrameColour = 24;

// The table is empty, so it routes none of the handlers below; a panel's own map has to name the
// ones it wants.
const MSGMAP_ENTRY kSlideItemEntries[] = {
    MsgMap_First(),
    MsgMap_End(),
};

// A hollow one-pixel rectangle in the pen given.
void OutlineRect(HDC dc, HPEN pen, int left, int top, int right, int bottom)
{
    if (right - left < 1 || bottom - top < 1)
        return;
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // The null brush keeps Rectangle from painting over the content inside the frame.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, left, top, right, bottom);
    SelectObject(dc, oldBrush);
    // The caller deletes its pen after this, so the pen must be out of the DC by then.
    SelectObject(dc, oldPen);
}

}  // namespace

const MSGMAP CSlideItem::s_messageMap = {&CBaseWnd::s_messageMap, kSlideItemEntries};

const MSGMAP *CSlideItem::GetMessageMap() const
{
    return &s_messageMap;
}

CSlideItem::CSlideItem(BOOL disabled, int composeKind, int menuIndex)
    : m_bDisabled(disabled), m_nComposeKind(composeKind), m_nMenuIndex(menuIndex)
{
}

CSlideItem::~CSlideItem()
{
    // The menu is loaded on the first long press, so a panel that never had one has nothing to
    // destroy.
    if (m_hMenu)
        DestroyMenu(m_hMenu);
}

BOOL CSlideItem::CreatePanel(LPCWSTR className, HWND parent, const RECT &rect)
{
    return Create(className, u"", WS_CHILD | WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, nullptr, parent, nullptr, reinterpret_cast<HBRUSH>(-1));
}

BOOL CSlideItem::RemoveContent()
{
    return TRUE;
}

BOOL CSlideItem::SetAttribute(DWORD value, int which)
{
    // Only the background is kept here; other ids are accepted and ignored. Nothing is repainted
    // until Refresh or another invalidation.
    if (which == SLIDEITEM_ATTR_BACKGROUND)
        m_crBack = COLORREF(value);
    return TRUE;
}

BOOL CSlideItem::QueryValue(int *value)
{
    if (!value)
        return FALSE;
    *value = 0;
    return TRUE;
}

BOOL CSlideItem::Refresh()
{
    InvalidateRect(nullptr, FALSE);
    return TRUE;
}

BOOL CSlideItem::HasFocus()
{
    return m_hWnd && GetFocus() == m_hWnd;
}

BOOL CSlideItem::Reset()
{
    // An empty path also turns off the long-press menu in OnTap. The window is not invalidated
    // here.
    m_strPath.Empty();
    m_nMediaType = SLIDEITEM_NO_TYPE;
    return TRUE;
}

// Focused: two pixels in the focus colour from one pixel inside the edge;
// else a dashed line one pixel inside.
void CSlideItem::DrawFocusFrame(HDC dc)
{
    RECT client{};
    GetClientRect(&client);
    const bool focused = HasFocus();
    HPEN pen = focused ? CreatePen(PS_SOLID, 2, COLORREF(Theme_GetValue(kFocusColour)))
                       : CreatePen(PS_DASH, 1, COLORREF(Theme_GetValue(kFrameColour)));
    if (!pen)
        return;
    OutlineRect(dc, pen, client.left + 1, client.top + 1, client.right - 1, client.bottom - 1);
    if (focused)
        OutlineRect(dc, pen, client.left + 2, client.top + 2, client.right - 2, client.bottom - 2);
    DeleteObject(pen);
}

LRESULT CSlideItem::OnSize(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CSlideItem::OnSetFocus(WPARAM, LPARAM)
{
    SHSipPreference(GetParent(), SIP_DOWN);
    // Drawn straight onto the window, without waiting for a paint. Losing focus can't work this
    // way, as the solid frame has to be removed, so OnKillFocus invalidates instead.
    if (HDC dc = ::GetDC(m_hWnd)) {
        DrawFocusFrame(dc);
        ::ReleaseDC(m_hWnd, dc);
    }
    return 0;
}

LRESULT CSlideItem::OnKillFocus(WPARAM, LPARAM)
{
    InvalidateRect(nullptr, FALSE);
    return 0;
}

BOOL CSlideItem::GestureAllows(WPARAM wParam)
{
    return !Gesture_LoadedGlobal() || wParam == GID_HOLD || wParam == GID_SELECT;
}

// A short press posts m_nTapCommand to the parent, a long one opens the sub-menu at m_nMenuIndex.
// A disabled panel does neither.
LRESULT CSlideItem::OnTap(WPARAM wParam, LPARAM lParam)
{
    if (!GestureAllows(wParam) || m_bDisabled)
        return 0;
    // Without the gesture interface wParam holds key flags, and the left button with Ctrl is 1 + 8
    // = 9, the same number as a hold. Hence the test for the interface first.
    const bool hold = Gesture_LoadedGlobal() && wParam == GID_HOLD;
    // The casts to short keep the sign: a low word of 0xFFFF is x = -1, not 65535.
    const POINT client{short(LOWORD(lParam)), short(HIWORD(lParam))};

    SHRGINFO gesture{};
    gesture.cbSize = sizeof(gesture);
    gesture.hwndClient = m_hWnd;
    gesture.ptDown = client;
    gesture.dwFlags = SHRG_RETURNCMD;
    // A hold has already been recognised, so SHRecognizeGesture is asked only for other input.
    // SHRG_RETURNCMD makes it return GN_CONTEXTMENU rather than notify the window.
    if (!hold && SHRecognizeGesture(&gesture) != GN_CONTEXTMENU) {
        HWND parent = GetParent();
        if (parent && ::IsWindow(parent))
            ::PostMessageW(parent, WM_COMMAND, WPARAM(m_nTapCommand), 0);
        return 0;
    }

    // A long press: the panel's menu, only over content.
    if (m_strPath.IsEmpty() || m_nMenuIndex < 0)
        return 0;
    // Loaded once and kept for later presses; the destructor frees it. If loading fails, the next
    // long press tries again.
    if (!m_hMenu) {
        CResModule *resources = Res_GetProcessModule();
        m_hMenu = resources ? resources->LoadMenu(IDM_FORMS_CONTEXT) : nullptr;
        if (!m_hMenu)
            return 0;
    }
    POINT screen = client;
    ClientToScreen(m_hWnd, &screen);
    Ui_TrackPopupSubMenu(m_hWnd, screen, m_hMenu, m_nMenuIndex, GetParent());
    return 0;
}

// Return acts like a tap and respects the disabled flag; arrows are passed on even from a disabled
// panel, with its window handle so the parent knows the sender. Without a form window all keys are
// ignored.
LRESULT CSlideItem::OnKeyDown(WPARAM wParam, LPARAM)
{
    QVR_Global *global = QVR_Global::PeekGlobal();
    if (!m_hWnd || !global || !global->m_hFormWnd)
        return 0;
    HWND parent = GetParent();
    switch (wParam) {
    case VK_RETURN:
        if (!m_bDisabled)
            ::PostMessageW(parent, WM_COMMAND, WPARAM(m_nTapCommand), 0);
        break;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        ::PostMessageW(parent, WM_MMS_SLIDEITEM_KEY, wParam, reinterpret_cast<LPARAM>(m_hWnd));
        break;
    default:
        break;
    }
    return 0;
}

LRESULT CSlideItem::OnEraseBkgnd(WPARAM, LPARAM)
{
    // Claims the background is already erased, which avoids flicker, as BeginBuffer fills it in
    // the memory bitmap.
    return 1;
}

LRESULT CSlideItem::OnGesture(WPARAM wParam, LPARAM lParam)
{
    QVR_Global *global = Gesture_LoadedGlobal();
    GESTUREINFO info{};
    // Gestures not handled here must reach DefWindowProc, which then takes care of the gesture
    // handle in lParam.
    if (!global || (wParam != GID_HOLD && wParam != GID_SELECT) || !Gesture_Read(global, lParam, &info))
        return DefWindowProc(m_hWnd, WM_GESTURE, wParam, lParam);
    POINT point{info.ptsLocation.x, info.ptsLocation.y};
    // The gesture reports screen coordinates, while OnTap expects client ones packed as in a
    // button message.
    ScreenToClient(m_hWnd, &point);
    OnTap(wParam, MAKELPARAM(point.x, point.y));
    // A handled gesture doesn't go to DefWindowProc, so its handle is closed here, after OnTap is
    // done.
    Gesture_Close(global, lParam);
    return 0;
}

BOOL CSlideItem::BeginBuffer(HDC target, DRAW_BUFFER *buffer)
{
    GetClientRect(&buffer->client);
    const int width = buffer->client.right - buffer->client.left;
    const int height = buffer->client.bottom - buffer->client.top;
    CResModule *resources = Res_GetProcessModule();
    buffer->dc = CreateCompatibleDC(target);
    // Made compatible with target, not with the new memory DC, which starts with a monochrome
    // bitmap and would give a monochrome buffer.
    buffer->bitmap = buffer->dc ? CreateCompatibleBitmap(target, width, height) : nullptr;
    buffer->font = resources ? resources->CreateFont(kFontKind, TRUE, kFontPoints, FALSE) : nullptr;
    // All three parts or none: whatever was made is freed and the struct cleared, so a later
    // EndBuffer sees a null dc and does nothing.
    if (!buffer->dc || !buffer->bitmap || !buffer->font) {
        if (buffer->font)
            DeleteObject(buffer->font);
        if (buffer->bitmap)
            DeleteObject(buffer->bitmap);
        if (buffer->dc)
            DeleteDC(buffer->dc);
        *buffer = DRAW_BUFFER{};
        return FALSE;
    }
    buffer->oldBitmap = SelectObject(buffer->dc, buffer->bitmap);
    buffer->oldFont = SelectObject(buffer->dc, buffer->font);
    HBRUSH back = CreateSolidBrush(m_crBack);
    if (back) {
        FillRect(buffer->dc, &buffer->client, back);
        DeleteObject(back);
    }
    SetBkMode(buffer->dc, TRANSPARENT);
    return TRUE;
}

void CSlideItem::EndBuffer(HDC target, DRAW_BUFFER *buffer)
{
    if (!buffer->dc)
        return;
    BitBlt(target, 0, 0, buffer->client.right - buffer->client.left, buffer->client.bottom - buffer->client.top,
           buffer->dc, 0, 0, SRCCOPY);
    // The old font and bitmap go back first, because GDI objects should not be deleted while
    // selected into a DC.
    SelectObject(buffer->dc, buffer->oldFont);
    SelectObject(buffer->dc, buffer->oldBitmap);
    DeleteObject(buffer->font);
    DeleteObject(buffer->bitmap);
    DeleteDC(buffer->dc);
    *buffer = DRAW_BUFFER{};
}

PACKED_DIB *CSlideItem::LoadPreview(const CString &path, MEDIA_TYPE type)
{
    RECT client{};
    GetClientRect(&client);
    // Four pixels are left free on each side: a 100 by 60 client asks for a 92 by 52 thumbnail.
    SIZE size{client.right - client.left - 8, client.bottom - client.top - 8};
    if (size.cx < 1 || size.cy < 1)
        return nullptr;
    return Media_LoadPreviewBitmap(path, &size, TRUE, type, m_crBack);
}

void CSlideItem::DrawPreviewOrIcon(HDC dc, const RECT &rect, const PACKED_DIB *preview, const CString &path,
                                   MEDIA_TYPE type)
{
    if (Dib_IsValid(preview)) {
        Dib_DrawCentered(dc, &rect, preview);
        return;
    }
    if (!Ui_DrawMediaTypeIcon(dc, &rect, path, preview, type, FALSE))
        Ui_DrawIconResource(dc, IDI_MEDIA_PICTURE, &rect, 0);
}

void CSlideItem::DrawSmallIcon(HDC dc, UINT iconId, int x, int y)
{
    Ui_DrawSmallIconResource(dc, iconId, x, y);
}
