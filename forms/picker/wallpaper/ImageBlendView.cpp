/*
 * Shows a picture in a child window and keeps track of which part of it the target screen would
 * display. Load decodes the picture and sets the scales and the centred visible part; SetLevel and
 * OnTap change the level or move that part, and OnDraw paints from the same members. m_rcVisible
 * is in pixels of the picture as shown, and GetVisibleRect converts it to the scale at which the
 * picture covers the target. Load should succeed before the scales or the visible part are relied
 * on.
 */
#include "forms/picker/wallpaper/ImageBlendView.h"

#include <algorithm>

#include "core/framework/Global.h"
#include "forms/toolkit/DibUtils.h"
#include "media/DrmImage.h"

namespace {

// Indexes into m_rcVisible and the array GetVisibleRect fills; the last two are sizes, not right
// and bottom edges.
enum { kVisibleX, kVisibleY, kVisibleWidth, kVisibleHeight };

const MSGMAP_ENTRY kBlendViewEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CImageBlendView::OnSetFocus>(WM_SETFOCUS),
    MsgMap_Message<&CImageBlendView::OnTap>(WM_MOUSEMOVE),
    MsgMap_Message<&CImageBlendView::OnTap>(WM_LBUTTONDOWN),
    MsgMap_End(),
};

HINSTANCE BlendViewInstance()
{
    HINSTANCE module = QVR_Global::GetGlobal()->m_hInstance;
    return module ? module : GetModuleHandleW(nullptr);
}

}  // namespace

const MSGMAP CImageBlendView::s_messageMap = {&CBaseWnd::s_messageMap, kBlendViewEntries};

CImageBlendView::CImageBlendView(int targetWidth, int targetHeight, int level, int pictureWidth, int pictureHeight)
    : m_nLevel(level), m_szTarget{targetWidth, targetHeight}, m_szPicture{pictureWidth, pictureHeight}
{
}

CImageBlendView::~CImageBlendView()
{
    Image_FreeDib(m_pPicture);
}

const MSGMAP *CImageBlendView::GetMessageMap() const
{
    return &s_messageMap;
}

BOOL CImageBlendView::OnCreate()
{
    return TRUE;
}

BOOL CImageBlendView::Create(HWND parent, const RECT *rect)
{
    if (!rect)
        return FALSE;
    return CBaseWnd::Create(IMAGEBLENDVIEW_CLASS, u"", WS_CHILD | WS_VISIBLE, rect->left, rect->top,
                            rect->right - rect->left, rect->bottom - rect->top, BlendViewInstance(), parent, nullptr,
                            reinterpret_cast<HBRUSH>(-1));
}

BOOL CImageBlendView::Load(LPCWSTR path, MEDIA_TYPE type, SIZE *box)
{
    m_strPath = path;
    m_dwType = type;
    int width = m_szPicture.cx, height = m_szPicture.cy;
    double factor = 1.0;
    Image_ScaleToFit(&width, &height, box->cx, box->cy, &factor);
    *box = SIZE{width, height};
    int coverWidth = m_szPicture.cx, coverHeight = m_szPicture.cy;
    Image_ScaleToCover(&coverWidth, &coverHeight, m_szTarget.cx, m_szTarget.cy, &factor);
    // The old picture is freed first, so after a failed load m_pPicture is null and OnDraw paints
    // nothing.
    Image_FreeDib(m_pPicture);
    m_pPicture = Drm_LoadDibHandle(path, box, type);
    if (!m_pPicture)
        return FALSE;
    m_szDisplay = *box;
    // Covering pixels for each shown pixel. A picture shown at 100x50 that covers a 200x200 target
    // at 400x200 has both scales 4, so the visible part is 50x50 and starts at x 25, y 0.
    m_dScaleX = double(coverWidth) / m_szDisplay.cx;
    m_dScaleY = double(coverHeight) / m_szDisplay.cy;
    // The limit keeps the visible part no larger than the picture shown, which the clamping in
    // SetLevel relies on.
    const int visibleWidth = std::min(int(unsigned(m_szTarget.cx / m_dScaleX)), int(m_szDisplay.cx));
    const int visibleHeight = std::min(int(unsigned(m_szTarget.cy / m_dScaleY)), int(m_szDisplay.cy));
    m_rcVisible[kVisibleX] = m_szDisplay.cx > visibleWidth ? (m_szDisplay.cx - visibleWidth) / 2 : 0;
    m_rcVisible[kVisibleY] = m_szDisplay.cy > visibleHeight ? (m_szDisplay.cy - visibleHeight) / 2 : 0;
    m_rcVisible[kVisibleWidth] = visibleWidth;
    m_rcVisible[kVisibleHeight] = visibleHeight;
    return TRUE;
}

void CImageBlendView::SetLevel(const int *level, const int *dx, const int *dy, BOOL repaint)
{
    if (level)
        m_nLevel = *level;
    int &x = m_rcVisible[kVisibleX], &y = m_rcVisible[kVisibleY];
    const int moveX = dx ? *dx : 0, moveY = dy ? *dy : 0;
    x += moveX;
    y += moveY;
    // Only the edge moved towards is checked. With 100 pixels shown, 50 visible and x at 25, a
    // move of 40 gives 65, which is pulled back to 50.
    if (moveX < 0)
        x = std::max(x, 0);
    if (moveX >= 1 && x + m_rcVisible[kVisibleWidth] > m_szDisplay.cx)
        x = m_szDisplay.cx - m_rcVisible[kVisibleWidth];
    if (moveY > 0 && y + m_rcVisible[kVisibleHeight] > m_szDisplay.cy)
        y = m_szDisplay.cy - m_rcVisible[kVisibleHeight];
    if (moveY <= 0)
        y = std::max(y, 0);
    if (repaint)
        InvalidateRect(nullptr, FALSE);
}

void CImageBlendView::GetVisibleRect(int out[4]) const
{
    out[kVisibleX] = int(m_rcVisible[kVisibleX] * m_dScaleX);
    out[kVisibleY] = int(m_rcVisible[kVisibleY] * m_dScaleY);
    out[kVisibleWidth] = int(m_rcVisible[kVisibleWidth] * m_dScaleX);
    out[kVisibleHeight] = int(m_rcVisible[kVisibleHeight] * m_dScaleY);
}

BOOL CImageBlendView::OnDraw(HDC dc, PAINTSTRUCT *)
{
    if (!m_pPicture)
        return TRUE;
    RECT client{};
    GetClientRect(&client);
    const int source[4] = {0, 0, int(m_szDisplay.cx), int(m_szDisplay.cy)};
    Dib_DrawBlended(dc, &client, m_pPicture, m_rcVisible, source, m_nLevel);
    return TRUE;
}

LRESULT CImageBlendView::OnSetFocus(WPARAM, LPARAM)
{
    // The preview takes no keys, so the focus goes back to the dialog.
    if (HWND parent = GetParent())
        ::SetFocus(parent);
    return 0;
}

LRESULT CImageBlendView::OnTap(WPARAM wParam, LPARAM lParam)
{
    // A pen moves only while it touches the screen; a mouse hovers.
    const int w0 = m_szPicture.cx, h0 = m_szPicture.cy, w1 = m_szTarget.cx, h1 = m_szTarget.cy;
    if (!(wParam & MK_LBUTTON))
        return 0;
    // A picture no larger than the target, or of exactly its shape, has no free axis. The products
    // are 64-bit so that large sizes do not overflow.
    if ((w0 <= w1 && h0 <= h1) || int64_t(w1) * h0 == int64_t(h1) * w0)
        return 0;
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    int dx = 0, dy = 0;
    // A picture relatively taller than the target moves vertically, a wider one horizontally. With
    // x at 25 and 50 visible, a tap at 70 gives dx 20, so the part starts at 45 and is centred on
    // the tap. The tap is used unscaled, so the window must match the size of the picture shown.
    if (int64_t(h1) * w0 <= int64_t(w1) * h0)
        dy = y - m_rcVisible[kVisibleHeight] / 2 - m_rcVisible[kVisibleY];
    else
        dx = x - m_rcVisible[kVisibleWidth] / 2 - m_rcVisible[kVisibleX];
    // The current level is passed back in, so only the position changes.
    SetLevel(&m_nLevel, &dx, &dy, TRUE);
    return 0;
}
