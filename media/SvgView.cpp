/*
 * Plays one SVG drawing in a child window by handing the player library a frame buffer and
 * callbacks, and copying each finished frame to the window. OpenFile prepares the buffer, the
 * display record and the play time; Play makes the window and starts the player, which fills
 * backgrounds through FillCallback and delivers frames through FrameReadyCallback to DrawFrame.
 * The state field decides what the controls and the mouse and key handlers may do. The parent,
 * view rectangle and background must be set before opening, because the buffer and the callback
 * context are built from them.
 */
#include "media/SvgView.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "core/framework/Global.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"

namespace {

constexpr int kFrameBitsPerPixel = 24;

// Guards the creation and deletion of the shared view, not its use: a pointer from GetInstance is
// dead once ReleaseInstance has run.
std::mutex g_instanceLock;
CSvgView *g_instance = nullptr;

LONG FrameStride(LONG width)
{
    // Rows of a 24-bit DIB are padded to a multiple of four bytes: a width of 5 needs 15 bytes and
    // gives (15 + 3) & ~3 = 16.
    return (width * 3 + 3) & ~3;
}

CString LibraryPath(LPCWSTR folder)
{
    // A separator is added only when the folder lacks one, so "C:\a" and "C:\a\" give the same
    // path.
    CString path = folder ? folder : u"";
    if (!path.IsEmpty() && path[path.GetLength() - 1] != u'\\')
        path += u'\\';
    return path + u"Vextor.dll";
}

HINSTANCE ViewInstance()
{
    QVR_Global *global = QVR_Global::GetGlobal();
    if (global && global->m_hInstance)
        return global->m_hInstance;
    // Without a recorded instance, the module of the running executable owns the window class.
    return GetModuleHandleW(nullptr);
}

// The player's keys for the keys a user presses on the view; 0 for others.
int PlayerKey(WPARAM key)
{
    switch (key) {
    case VK_TAB:
        return VX_KEY_NEXT;
    case VK_RETURN:
        return VX_KEY_ACTIVATE;
    case VK_LEFT:
    case VK_UP:
        return VX_KEY_PREVIOUS;
    case VK_RIGHT:
    case VK_DOWN:
        return VX_KEY_DOWN;
    default:
        return 0;
    }
}

POINT PointOf(LPARAM lParam)
{
    return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

bool WithinPanLimit(int total)
{
    // Both ends are allowed: a total of exactly 10000 passes and 10001 does not.
    return total >= -SVG_PAN_LIMIT && total <= SVG_PAN_LIMIT;
}

const MSGMAP_ENTRY kSvgViewEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CSvgView::OnEraseBkgnd>(WM_ERASEBKGND),
    MsgMap_Message<&CSvgView::OnSize>(WM_SIZE),
    MsgMap_Message<&CSvgView::OnMouseMove>(WM_MOUSEMOVE),
    MsgMap_Message<&CSvgView::OnLButtonDown>(WM_LBUTTONDOWN),
    MsgMap_Message<&CSvgView::OnLButtonUp>(WM_LBUTTONUP),
    MsgMap_Message<&CSvgView::OnKeyUp>(WM_KEYUP),
    MsgMap_Message<&CSvgView::OnKillFocus>(WM_KILLFOCUS),
    MsgMap_End(),
};

}  // namespace

const MSGMAP CSvgView::s_messageMap = {&CBaseWnd::s_messageMap, kSvgViewEntries};

const MSGMAP *CSvgView::GetMessageMap() const
{
    return &s_messageMap;
}

CSvgView::CSvgView() : m_lib(CSvgPlayerLib::Instance())
{
    Config_GetFolder(SETTING_FOLDER_SVG_FONT, &m_strFontPath);
}

CSvgView::~CSvgView()
{
    // The order matters: the file belongs to the player, and both need the library. After Unload
    // the wrappers would refuse and neither could be released.
    CloseFile();
    if (m_hPlayer)
        m_lib.ReleasePlayer(m_hPlayer);
    m_hPlayer = nullptr;
    m_lib.Unload();
}

CSvgView *CSvgView::GetInstance(LPCWSTR folder)
{
    std::lock_guard<std::mutex> hold(g_instanceLock);
    // An existing view is returned as it is, so folder counts only for the call that creates it.
    if (g_instance)
        return g_instance;
    CSvgView *view = new (std::nothrow) CSvgView();
    if (!view)
        return nullptr;
    // A failed load leaves g_instance null, so a later call tries again, possibly with another
    // folder.
    if (!view->m_lib.Load(LibraryPath(folder))) {
        delete view;
        return nullptr;
    }
    g_instance = view;
    return view;
}

void CSvgView::ReleaseInstance()
{
    std::lock_guard<std::mutex> hold(g_instanceLock);
    delete g_instance;
    g_instance = nullptr;
}

void CSvgView::AllocFrameBuffer()
{
    FreeFrameBuffer();
    const LONG width = ViewWidth(), height = ViewHeight();
    // Keeps the stride arithmetic within a 32-bit LONG: the largest width let through is
    // 715827881, and 715827881 * 3 + 3 = 2147483646 still fits.
    if (width <= 0 || height <= 0 || width > 0x7FFFFFFF / 3 - 1)
        return;
    const size_t bytes = static_cast<size_t>(FrameStride(width)) * static_cast<size_t>(height);
    if (bytes > 0x7FFFFFFF)
        return;
    // The trailing parentheses zero the pixels, so the buffer never starts with stray memory.
    m_pixels.reset(new (std::nothrow) BYTE[bytes]());
    if (!m_pixels)
        return;
    m_frame = {m_pixels.get(), static_cast<DWORD>(bytes), 0, 0, width, height, kFrameBitsPerPixel,
               FrameStride(width), 0};
}

void CSvgView::FreeFrameBuffer()
{
    m_pixels.reset();
    m_frame = {};
}

int CSvgView::SetUpDisplay()
{
    // The context and the display record are members because the player receives their addresses,
    // and the display record in turn points to the context and the frame. They have to be rebuilt
    // whenever the view's size or buffer changes.
    m_context = {this, 0, 0, ViewWidth(), ViewHeight(), m_hParent, m_crBackground};
    // Display-only leaves out just the link callback; the fill and frame-ready callbacks below are
    // set in either case.
    if (!(m_dwOpenFlags & SVG_OPEN_DISPLAY_ONLY) &&
        m_lib.SetCallback(m_hPlayer, VX_EVENT_LINK, &CSvgView::EventCallback, &m_context) != 0)
        return -1;
    const LONG option = (m_dwOpenFlags & SVG_OPEN_FIT) ? VX_DISPLAY_FIT : VX_DISPLAY_ACTUAL;
    m_display = {&CSvgView::FillCallback, &CSvgView::FrameReadyCallback, &m_context, &m_frame, 0, 0,
                 ViewWidth(), ViewHeight(), 0, option, m_strFontPath};
    return m_lib.SetDisplayParam(m_hPlayer, &m_display);
}

int CSvgView::OpenFile(LPCWSTR path, DWORD flags)
{
    if (!path || !*path)
        return -1;
    const CString remembered(path);  // path may be our own remembered one
    if (m_nState != SVG_STATE_CLOSED)
        CloseFile();
    m_strPath = remembered;
    m_dwOpenFlags = flags;
    m_bEndPosted = false;
    // One player serves every file opened in this view and is released only by the destructor.
    if (!m_hPlayer)
        m_hPlayer = m_lib.CreatePlayer();
    if (!m_hPlayer)
        return -1;
    m_hFile = m_lib.OpenFile(m_hPlayer, m_strPath);
    if (!m_hFile)
        return -1;
    // Comes before SetUpDisplay, which hands the frame record to the player.
    AllocFrameBuffer();
    VX_SVG_INFO info{VX_INFO_PLAYTIME, 0, 0, 0, 0};
    if (SetUpDisplay() != 0 || m_lib.GetSVGInfo(m_hPlayer, &info) != 0) {
        // The state is still closed here, so a failed open leaves no file handle behind and a
        // later Play tries the remembered path again.
        m_lib.CloseFile(m_hPlayer, m_hFile);
        m_hFile = nullptr;
        return -1;
    }
    m_nPlayTime = info.playTime;
    m_nState = SVG_STATE_OPEN;
    return 0;
}

int CSvgView::Play()
{
    // Playing a closed view opens the path given by SetPath or by the last OpenFile, always fitted
    // to the view.
    if (m_nState == SVG_STATE_CLOSED || !m_hPlayer) {
        const CString path = m_strPath;
        // Nothing opened leaves nothing to play and no window to make.
        if (OpenFile(path, SVG_OPEN_FIT) != 0)
            return 0;
    }
    // A paused drawing resumes in the window it has; from the other states the window is made if
    // it does not exist.
    if (m_nState != SVG_STATE_PAUSED && !Create())
        return 0;
    if (m_lib.Play(m_hPlayer) != 0)
        return 0;
    m_nState = SVG_STATE_PLAYING;
    return 1;
}

int CSvgView::Pause()
{
    if (!m_hPlayer)
        return 0;
    // With nothing playing there is nothing to pause, which counts as success and leaves the state
    // alone.
    if (m_nState != SVG_STATE_PLAYING)
        return 1;
    if (m_lib.Pause(m_hPlayer) != 0)
        return 0;
    m_nState = SVG_STATE_PAUSED;
    return 1;
}

int CSvgView::Stop()
{
    LeavePanMode();
    if (m_nState == SVG_STATE_STOPPED)
        return 1;
    if (!m_hPlayer || m_lib.Stop(m_hPlayer) != 0)
        return 0;
    m_nState = SVG_STATE_STOPPED;
    // Played again from the start, the drawing reaches its end again.
    m_bEndPosted = false;
    return 1;
}

BOOL CSvgView::CanZoom(BOOL in) const
{
    // The comparison is strict because the step is taken afterwards: at SVG_ZOOM_LIMIT - 1 one
    // more step in is allowed, at the limit none.
    return in ? m_nZoomStep < SVG_ZOOM_LIMIT : m_nZoomStep > -SVG_ZOOM_LIMIT;
}

int CSvgView::Zoom(BOOL in)
{
    if (!HasPlayed() || !m_hPlayer || !CanZoom(in))
        return 0;
    LeavePanMode();
    // The player is given the running total, not the change: two steps in from 0 pass 1 and then
    // 2.
    m_nZoomStep += in ? 1 : -1;
    // The frame is the view's size, so its centre is the view's.
    return m_lib.ZoomByPoint(m_hPlayer, ViewWidth() / 2, ViewHeight() / 2, m_nZoomStep) == 0;
}

int CSvgView::EnterPanMode()
{
    if (!HasPlayed() || !m_hPlayer)
        return 0;
    // Resets the mouse state to up, so a button already held down does not start a drag.
    LeavePanMode();
    m_nMode = SVG_MODE_PAN;
    return 1;
}

void CSvgView::LeavePanMode()
{
    m_nMouseState = kMouseUp;
    m_nMode = SVG_MODE_DRAWING;
    m_ptLast = m_ptCurrent = {};
}

bool CSvgView::HasPlayed() const
{
    return m_nState != SVG_STATE_CLOSED && m_nState != SVG_STATE_OPEN;
}

void CSvgView::SetLayout(HWND owner, int left, int top, int right, int bottom, COLORREF background)
{
    SetParent(owner);
    SetViewRect({left, top, right, bottom});
    SetBackground(background);
}

int CSvgView::CloseFile()
{
    // Set first because DestroyWindow sends messages before it returns; with the state closed, the
    // size and input handlers leave the player alone.
    m_nState = SVG_STATE_CLOSED;
    LeavePanMode();
    m_nPanX = m_nPanY = 0;
    m_nZoomStep = 0;
    m_nPlayTime = 0;
    if (m_hFile)
        m_lib.CloseFile(m_hPlayer, m_hFile);
    m_hFile = nullptr;
    if (m_hWnd) {
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
    }
    // Freed only after the file is closed, since the player was given this buffer to draw into.
    FreeFrameBuffer();
    return 1;
}

int CSvgView::Create()
{
    if (m_hWnd && IsWindow(m_hWnd))
        return 1;
    // A child window cannot be made without a parent, so the owner must have been set by SetParent
    // or SetLayout.
    if (!CBaseWnd::Create(u"SVGViewWndClass", u"", WS_CHILD | WS_VISIBLE, m_rcView.left, m_rcView.top,
                          ViewWidth(), ViewHeight(), ViewInstance(), m_hParent, nullptr, nullptr))
        return 0;
    ShowWindow(SW_SHOW);
    UpdateWindow();
    return 1;
}

BOOL CSvgView::OnDraw(HDC, PAINTSTRUCT *)
{
    // Nothing is painted through the given device context. The player is asked to redraw the whole
    // view, and DrawFrame puts frames on the window through a context of its own.
    if (m_hPlayer)
        m_lib.InvalidateRect(m_hPlayer, 0, 0, ViewWidth(), ViewHeight());
    return TRUE;
}

int CSvgView::FillCallback(VX_FRAME_BUFFER *frame, const VX_RECT *area, VX_CALLBACK_CONTEXT *context)
{
    // Refuses a buffer whose rows are too short for its width or whose rows together exceed its
    // byte size. The product is taken in 64 bits so that a large frame cannot wrap and pass.
    if (!frame || !frame->pixels || !area || !context || frame->stride < frame->width * 3 ||
        static_cast<int64_t>(frame->stride) * frame->height > frame->byteSize)
        return 0;
    const LONG left = area->x < 0 ? 0 : area->x;
    const LONG top = area->y < 0 ? 0 : area->y;
    // Clips the area to both the view and the frame. With x = -5, a width of 20, a view of 12 and
    // a frame of 10, columns 0 to 9 are filled. An area wholly outside counts as done.
    const LONG right = std::min({area->x + area->width, context->width, frame->width});
    const LONG bottom = std::min({area->y + area->height, context->height, frame->height});
    if (left >= right || top >= bottom)
        return 1;
    const COLORREF color = context->background;
    BYTE *first = frame->pixels + static_cast<size_t>(top) * frame->stride + static_cast<size_t>(left) * 3;
    // 24-bit DIB pixels are stored blue, green, red, the reverse of a COLORREF's byte order.
    first[0] = GetBValue(color);
    first[1] = GetGValue(color);
    first[2] = GetRValue(color);
    // The first row doubles itself; every further row copies it.
    const size_t rowBytes = static_cast<size_t>(right - left) * 3;
    // For 10 pixels, or 30 bytes, the copies are 3, 6, 12 and then the remaining 6. No copy is
    // longer than the part already filled, so source and target never overlap, as memcpy requires.
    for (size_t done = 3; done < rowBytes; done *= 2)
        std::memcpy(first + done, first, std::min(done, rowBytes - done));
    for (LONG y = top + 1; y < bottom; y++)
        std::memcpy(first + static_cast<size_t>(y - top) * frame->stride, first, rowBytes);
    return 1;
}

int CSvgView::FrameReadyCallback(VX_FRAME_BUFFER *frame, VX_CALLBACK_CONTEXT *context)
{
    // A context without a view has no window to draw in, so the frame is accepted and left in its
    // buffer.
    if (!frame || !context || !context->view)
        return 1;
    CSvgView *view = static_cast<CSvgView *>(context->view);
    // With a play time of 5000, position 5000 is not yet the end but 5001 is. A play time of 0
    // never reports an end. If the parent is no window, the flag stays clear and a later frame can
    // still report.
    if (view->m_nPlayTime > 0 && view->m_nPlayTime < frame->position && !view->m_bEndPosted &&
        IsWindow(context->notifyWindow)) {
        view->m_bEndPosted = true;
        // Posted so that the player's callback does not wait for the parent, which may answer by
        // stopping or closing this view.
        PostMessageW(context->notifyWindow, WM_SVG_PLAYEND, 0, 0);
    }
    view->DrawFrame(*frame);
    return 1;
}

void CSvgView::DrawFrame(const VX_FRAME_BUFFER &frame)
{
    RECT client{};
    if (!GetClientRect(&client) || !frame.pixels)
        return;
    const LONG width = client.right - client.left, height = client.bottom - client.top;
    // A frame of another size than the window is not shown; its rows would
    // not be the header's.
    if (frame.width != width || frame.height != height || frame.stride != FrameStride(width))
        return;
    BITMAPINFO info{};
    // The negative height marks the rows as running from top to bottom, the order in which
    // FillCallback addresses them.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, kFrameBitsPerPixel, BI_RGB, 0, 0, 0, 0, 0};
    HDC windowDc = GetDC(m_hWnd);
    if (!windowDc)
        return;
    // The frame is put together in memory and reaches the window in a single copy, which avoids
    // flicker.
    HDC memoryDc = CreateCompatibleDC(windowDc);
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, width, height);
    if (memoryDc && bitmap) {
        HGDIOBJ old = SelectObject(memoryDc, bitmap);
        PatBlt(memoryDc, 0, 0, width, height, WHITENESS);
        SetDIBitsToDevice(memoryDc, 0, 0, width, height, 0, 0, 0, height, frame.pixels, &info, DIB_RGB_COLORS);
        BitBlt(windowDc, 0, 0, width, height, memoryDc, 0, 0, SRCCOPY);
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(memoryDc, old);
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (memoryDc)
        DeleteDC(memoryDc);
    ReleaseDC(m_hWnd, windowDc);
}

int CSvgView::EventCallback(VX_CALLBACK_CONTEXT *context, int kind, WPARAM code)
{
    if (!context || kind != VX_EVENT_LINK)
        return 0;
    // Sent and not posted, because code carries an address that the parent reads while the message
    // is being handled.
    if (IsWindow(context->notifyWindow))
        SendMessageW(context->notifyWindow, WM_SVG_EVENT, code, reinterpret_cast<LPARAM>(context->view));
    return 1;
}

LRESULT CSvgView::OnEraseBkgnd(WPARAM wParam, LPARAM)
{
    HDC dc = reinterpret_cast<HDC>(wParam);
    RECT client{};
    if (dc && GetClientRect(&client)) {
        SetBkColor(dc, m_crBackground);
        // Opaque text output of an empty string fills the rectangle with the background colour
        // without creating a brush. Returning 1 tells Windows that the erasing is done.
        ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &client, u"", 0, nullptr);
    }
    return 1;
}

LRESULT CSvgView::OnSize(WPARAM, LPARAM lParam)
{
    const int width = LOWORD(lParam), height = HIWORD(lParam);
    // A zero size keeps the old buffer. A size equal to the view's changes nothing, so the WM_SIZE
    // that arrives while the window is being made at that size does not start the player from
    // within Create.
    if (!width || !height || m_nState == SVG_STATE_CLOSED || (width == ViewWidth() && height == ViewHeight()))
        return 0;
    m_rcView.right = m_rcView.left + width;
    m_rcView.bottom = m_rcView.top + height;
    // Playing is paused before AllocFrameBuffer frees the old pixels, and SetUpDisplay then gives
    // the player the new buffer and size. Play followed by Pause runs the drawing at the new size
    // and leaves it paused.
    Pause();
    AllocFrameBuffer();
    SetUpDisplay();
    Play();
    Pause();
    return 0;
}

bool CSvgView::TakesInput() const
{
    // Paused and stopped drawings count too, so they can be panned; handlers that forward events
    // to the drawing check for playing themselves.
    return m_nState != SVG_STATE_CLOSED && m_hPlayer && !(m_dwOpenFlags & SVG_OPEN_DISPLAY_ONLY);
}

LRESULT CSvgView::OnLButtonDown(WPARAM wParam, LPARAM lParam)
{
    if (TakesInput()) {
        m_nMouseState = kMouseDown;
        const POINT point = PointOf(lParam);
        // In pan mode the press only marks where the drag begins. The same is done when the
        // drawing is not playing, as it would not get the event.
        if (m_nMode == SVG_MODE_PAN || m_nState != SVG_STATE_PLAYING)
            m_ptLast = m_ptCurrent = point;
        else
            m_lib.SetEvent(m_hPlayer, WM_LBUTTONDOWN, point.x, point.y);
    }
    // The parent hears of each press, even when the view itself takes no input.
    if (IsWindow(m_hParent))
        PostMessageW(m_hParent, WM_LBUTTONDOWN, wParam, lParam);
    return 0;
}

LRESULT CSvgView::OnMouseMove(WPARAM, LPARAM lParam)
{
    if (!TakesInput())
        return 0;
    const POINT point = PointOf(lParam);
    if (m_nMode != SVG_MODE_PAN) {
        if (m_nState == SVG_STATE_PLAYING)
            m_lib.SetEvent(m_hPlayer, WM_MOUSEMOVE, point.x, point.y);
        return 0;
    }
    if (m_nMouseState != kMouseDown && m_nMouseState != kMouseDragging) {
        m_nMouseState = kMouseMovedFree;
        return 0;
    }
    m_nMouseState = kMouseDragging;
    m_ptCurrent = point;
    const int dx = point.x - m_ptLast.x, dy = point.y - m_ptLast.y;
    // A move that would take either axis past the limit is dropped whole, and m_ptLast stays at
    // the last accepted point. With a total of 9990 and a last x of 100, moving to 115 would give
    // 10005 and is refused; coming back to 108 gives 9998 and pans by 8.
    if (!WithinPanLimit(m_nPanX + dx) || !WithinPanLimit(m_nPanY + dy))
        return 0;
    m_nPanX += dx;
    m_nPanY += dy;
    m_lib.Pan(m_hPlayer, dx, dy);
    m_ptLast = point;
    return 0;
}

LRESULT CSvgView::OnLButtonUp(WPARAM, LPARAM lParam)
{
    if (!TakesInput())
        return 0;
    m_nMouseState = kMouseUp;
    if (m_nMode == SVG_MODE_DRAWING && m_nState == SVG_STATE_PLAYING) {
        const POINT point = PointOf(lParam);
        m_lib.SetEvent(m_hPlayer, WM_LBUTTONUP, point.x, point.y);
    }
    return 0;
}

LRESULT CSvgView::OnKeyUp(WPARAM wParam, LPARAM)
{
    if (!TakesInput() || m_nState != SVG_STATE_PLAYING)
        return 0;
    // The release of a key is what triggers the event, yet the player is told WM_KEYDOWN with its
    // own key code. Keys without a counterpart give 0 and are dropped.
    const int key = PlayerKey(wParam);
    if (key)
        m_lib.SetEvent(m_hPlayer, WM_KEYDOWN, key, 0);
    return 0;
}

LRESULT CSvgView::OnKillFocus(WPARAM, LPARAM)
{
    // A playing drawing goes on playing when the view loses the focus.
    return 0;
}
