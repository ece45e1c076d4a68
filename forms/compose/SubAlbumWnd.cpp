/*
 * Paints a cell in two layers, the content in the inner rectangle and then a frame along the
 * client edge, and hands taps and keys to the parent window. The inner rectangle and the item have
 * to be set before the cell paints; a later change of state invalidates just the border between
 * that rectangle and the edge. The picture is kept as a bare pointer, neither copied nor freed
 * here, so it has to stay valid for as long as the cell can paint.
 */
#include "forms/compose/SubAlbumWnd.h"

#include "forms/toolkit/DibUtils.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/Theme.h"
#include "forms/toolkit/UiHelpers.h"

namespace {

constexpr LPCWSTR kSubAlbumClass = u"SubAlbumWnd";

const MSGMAP_ENTRY kSubAlbumEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CSubAlbumWnd::OnLButtonDown>(WM_LBUTTONDOWN),
    MsgMap_Message<&CSubAlbumWnd::OnLButtonUp>(WM_LBUTTONUP),
    MsgMap_Message<&CSubAlbumWnd::OnKeyUp>(WM_KEYUP),
    MsgMap_Message<&CSubAlbumWnd::OnKeyDown>(WM_KEYDOWN),
    MsgMap_End(),
};

// The colour is an index for Theme_GetValue, not a colour value, and the width is in unscaled
// pixels.
struct FrameLook {
    int themeColour;
    int width;
};

// By state; any other state draws no frame of its own.
bool FrameOfState(int state, FrameLook *look)
{
    switch (state) {
    case SUBALBUM_SELECTED:
        *look = {17, 3};
        return true;
    case SUBALBUM_NORMAL:
        *look = {18, 1};
        return true;
    case SUBALBUM_DROP_TARGET:
        *look = {19, 3};
        return true;
    // The look is left as it was, so a caller has to test the result before using it.
    default:
        return false;
    }
}

}  // namespace

const MSGMAP CSubAlbumWnd::s_messageMap = {&CBaseWnd::s_messageMap, kSubAlbumEntries};

const MSGMAP *CSubAlbumWnd::GetMessageMap() const
{
    return &s_messageMap;
}

BOOL CSubAlbumWnd::OnCreate()
{
    return TRUE;
}

BOOL CSubAlbumWnd::Create(HINSTANCE instance, int left, int top, int right, int bottom, HWND parent)
{
    return CBaseWnd::Create(kSubAlbumClass, u"", WS_CHILD | WS_VISIBLE, left, top, right - left, bottom - top,
                            instance, parent, nullptr, reinterpret_cast<HBRUSH>(-1));
}

void CSubAlbumWnd::SetInnerRect(int left, int top, int right, int bottom)
{
    m_rcInner = RECT{left, top, right, bottom};
}

void CSubAlbumWnd::SetItem(PACKED_DIB *picture, int item, int kind, LPCWSTR caption, MEDIA_TYPE type)
{
    // Nothing is invalidated here: a cell already on screen shows the new item at its next
    // repaint.
    m_pPicture = picture;
    m_nItem = item;
    m_nKind = kind;
    m_nType = type;
    m_strCaption = caption ? caption : u"";
}

void CSubAlbumWnd::SetSelectState(int state)
{
    // Stored even without a window, so the first paint already uses it.
    m_nState = state;
    if (!IsWindow())
        return;
    RECT client{};
    GetClientRect(&client);
    // With a client area of 60 by 60 and an inner one from 3 to 57, these are rows 0 to 2, rows 57
    // to 59 and two side strips between them. Frames are up to 3 pixels wide, so the inner
    // rectangle has to keep that distance from the edge for a wide frame to be wiped fully.
    const RECT strips[] = {
        {client.left, client.top, client.right, m_rcInner.top},
        {client.left, m_rcInner.bottom, client.right, client.bottom},
        {client.left, m_rcInner.top, m_rcInner.left, m_rcInner.bottom},
        {m_rcInner.right, m_rcInner.top, client.right, m_rcInner.bottom},
    };
    // An inner edge that touches the client edge leaves an empty strip, which is skipped.
    for (const RECT &strip : strips)
        if (strip.right > strip.left && strip.bottom > strip.top)
            InvalidateRect(&strip, TRUE);
}

void CSubAlbumWnd::PostMenuRequest(LPARAM clientPoint)
{
    POINT point{short(LOWORD(clientPoint)), short(HIWORD(clientPoint))};
    ClientToScreen(m_hWnd, &point);
    HWND parent = GetParent();
    // Each coordinate is cut to 16 bits, so the receiver has to read them back as signed to keep
    // negative ones.
    if (parent && ::IsWindow(parent))
        ::PostMessageW(parent, WM_MMS_CELL_TAPPED, WPARAM(m_nItem), MAKELPARAM(point.x, point.y));
}

LRESULT CSubAlbumWnd::OnLButtonDown(WPARAM, LPARAM lParam)
{
    PostMenuRequest(lParam);
    return 0;
}

LRESULT CSubAlbumWnd::OnLButtonUp(WPARAM, LPARAM)
{
    // The press has already reported the tap, so the release does nothing.
    return 0;
}

LRESULT CSubAlbumWnd::OnKeyUp(WPARAM wParam, LPARAM lParam)
{
    // Sent, so that the parent's answer becomes the cell's own.
    return ::SendMessageW(GetParent(), WM_KEYUP, wParam, lParam);
}

LRESULT CSubAlbumWnd::OnKeyDown(WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageW(GetParent(), WM_KEYDOWN, wParam, lParam);
}

BOOL CSubAlbumWnd::DrawContent(HDC dc)
{
    if (Dib_IsValid(m_pPicture)) {
        Dib_DrawCentered(dc, &m_rcInner, m_pPicture);
        return 1;
    }
    // No valid picture is an ordinary case: the caption and type go to the icon drawing, and white
    // is the last resort.
    if (!Ui_DrawMediaTypeIcon(dc, &m_rcInner, m_strCaption, m_pPicture, m_nType, FALSE)) {
        // One pixel in on each side: an inner area from 3 to 57 is filled from 4 to 56.
        const RECT white{m_rcInner.left + 1, m_rcInner.top + 1, m_rcInner.right - 1, m_rcInner.bottom - 1};
        FillRect(dc, &white, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    return 1;
}

BOOL CSubAlbumWnd::OnDraw(HDC dc, PAINTSTRUCT *)
{
    // A derived cell can return 0 from DrawContent to go without the frame.
    if (DrawContent(dc))
        DrawFrame(dc);
    return TRUE;
}

// A hollow rectangle over the whole client area, its pen inside the edge.
void CSubAlbumWnd::DrawFrame(HDC dc)
{
    FrameLook look{};
    if (!FrameOfState(m_nState, &look))
        return;
    RECT client{};
    GetClientRect(&client);
    HBRUSH brush = CreateSolidBrush(COLORREF(Theme_GetValue(look.themeColour)));
    if (!brush)
        return;
    const int w = look.width;
    // The corners are filled twice, which does not show with one solid brush.
    const RECT sides[] = {
        {client.left, client.top, client.right, client.top + w},
        {client.left, client.bottom - w, client.right, client.bottom},
        {client.left, client.top, client.left + w, client.bottom},
        {client.right - w, client.top, client.right, client.bottom},
    };
    for (const RECT &side : sides)
        FillRect(dc, &side, brush);
    DeleteObject(brush);
}
