/*
 * Shows one media file in a child window: a still picture, a GIF moved on by a timer, an SVG
 * drawing in a CSvgView, or a video on a video engine. LoadFile clears the old content, picks the
 * loader by type and keeps a decoded picture; Play starts whatever moves, and OnDraw paints a
 * captured video frame, the picture or a status icon, in that order. The engine and the SVG view
 * are borrowed and may serve other windows. So m_bOwnVideo and m_bOwnSvg note what this view
 * loaded, and PlaysVideo and PlaysSvg also check that it is still bound here before it is touched.
 */
#include "forms/read/viewers/ImageView.h"

#include <algorithm>
#include <cstdlib>

#include "core/framework/Global.h"
#include "core/media/DrmChecks.h"
#include "forms/toolkit/DibUtils.h"
#include "forms/toolkit/EngineWrappers.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/GdiHolders.h"
#include "forms/toolkit/MediaHelpers.h"
#include "media/GifAnim.h"
#include "media/ImageDispatch.h"
#include "media/MediaEngine.h"
#include "media/SvgView.h"

namespace {

constexpr DWORD kImageViewStyle = WS_CHILD | WS_VISIBLE;
// The engine types the view tells apart, and the flag it reads.
constexpr int kEngineTypeFirstFrameOptional = 1;
constexpr int kEngineTypePausesAnyState = 3;
constexpr int kEngineTypeEvenSizes = 5;
constexpr int kEngineFlagStopAtEnd = 1;
// The state in which the engine keeps its drawing region to itself.
constexpr int kVideoRegionKept = 8;

const MSGMAP_ENTRY kImageViewEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CImageView::OnSize>(WM_SIZE),
    MsgMap_Message<&CImageView::OnEraseBkgnd>(WM_ERASEBKGND),
    MsgMap_Message<&CImageView::OnKeyUp>(WM_KEYUP),
    MsgMap_Message<&CImageView::OnTimer>(WM_TIMER),
    MsgMap_Message<&CImageView::OnLButtonDown>(WM_LBUTTONDOWN),
    MsgMap_Message<&CImageView::OnPlayDone>(WM_MMS_PLAY_DONE),
    MsgMap_End(),
};

HINSTANCE ViewInstance()
{
    QVR_Global *global = QVR_Global::GetGlobal();
    // Falls back to the program's own module while no instance has been stored.
    return global->m_hInstance ? global->m_hInstance : GetModuleHandleW(nullptr);
}

SIZE ScreenSize()
{
    return SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

bool IsProtected(LPCWSTR path)
{
    return Drm_CheckFile(path, FALSE, nullptr) != DRM_CHECK_NONE;
}

// The shared audio instance plays through the video player: the video
// engine is busy with a sound and is left alone.
bool VideoPlayerFree()
{
    QVR_AudioEngine *audio = QVR_Global::GetGlobal()->m_pAudioEngine;
    // Without an audio engine the answer is false too, and Play then does not start a video.
    return audio && !Engine_AudioIsUseVideoPlayer(audio);
}

}  // namespace

const MSGMAP CImageView::s_messageMap = {&CBaseWnd::s_messageMap, kImageViewEntries};

void CImageView::GifCloser::operator()(GIF_DECODER *decoder) const
{
    // Runs when m_pGif is reset. The frames belong to the decoder, so m_pPicture must not be used
    // afterwards.
    Gif_CloseDecoder(decoder);
}

CImageView::CImageView() = default;

CImageView::~CImageView()
{
    Unload();
}

const MSGMAP *CImageView::GetMessageMap() const
{
    return &s_messageMap;
}

BOOL CImageView::Create(HWND parent, const RECT *rect, QVR_VideoEngine *engine, CSvgView *svg, COLORREF background)
{
    if (!rect)
        return FALSE;
    // Set before the window is made and shown, because the handlers for size and background read
    // these fields. Either pointer may be null; the view does not delete them.
    m_pVideoEngine = engine;
    m_pSvgView = svg;
    m_crBackground = background;
    const BOOL made = CBaseWnd::Create(IMAGEVIEW_CLASS, u"", kImageViewStyle, rect->left, rect->top,
                                       rect->right - rect->left, rect->bottom - rect->top,
                                       ViewInstance(), parent, nullptr, reinterpret_cast<HBRUSH>(-1));
    ShowWindow(SW_SHOW);
    UpdateWindow();
    return made;
}

bool CImageView::PlaysVideo() const
{
    if (!m_bOwnVideo || !m_pVideoEngine)
        return false;
    // Another view may have bound the engine since.
    HWND bound = Engine_VideoGetParentWnd(m_pVideoEngine);
    // An engine bound to no window still counts as this view's.
    return !bound || bound == m_hWnd;
}

bool CImageView::PlaysSvg() const
{
    if (!m_bOwnSvg || !m_pSvgView)
        return false;
    // The same rule for the drawing: it is this view's while its window is a child of this one or
    // does not exist yet.
    HWND window = m_pSvgView->GetHwnd();
    return !window || ::GetParent(window) == m_hWnd;
}

void CImageView::FreePicture()
{
    // A GIF frame is the decoder's.
    if (!m_pGif)
        Image_FreeDib(m_pPicture);
    m_pPicture = nullptr;
}

void CImageView::StopTimer()
{
    // m_bTimer has to follow the timer, since Resume starts one only when it is clear.
    KillTimer(IMAGEVIEW_TIMER_GIF);
    m_bTimer = FALSE;
}

SIZE CImageView::TurnedBox(const SIZE &screen) const
{
    // Turns the screen's box to the shape of the content, so a wide picture is decoded for the
    // longer side even on an upright screen. On a 240 x 320 screen, content of 300 x 200 gets 320
    // x 240; square content gets the screen as it is.
    const LONG longer = std::max(screen.cx, screen.cy), shorter = std::min(screen.cx, screen.cy);
    if (m_szContent.cx > m_szContent.cy)
        return SIZE{longer, shorter};
    if (m_szContent.cx < m_szContent.cy)
        return SIZE{shorter, longer};
    return screen;
}

BOOL CImageView::LoadFile(LPCWSTR path, MEDIA_TYPE type, int *code, BOOL stillOnly, BOOL draw, DWORD flags)
{
    m_dwLoadFlags = flags;
    // The refusals from here to the missing path come before Unload, so they leave the content
    // shown so far in place. This first one also leaves the caller's code unwritten.
    if (Media_IsUnknown(type))
        return FALSE;
    int ignored = 0;
    // Gives the loaders a place to write, so they need not test for null.
    if (!code)
        code = &ignored;
    if (Media_Subtype(type) == MEDIA_SUBTYPE_ANY_FIX) {
        *code = IMAGEVIEW_NOT_ALLOWED;
        return FALSE;
    }
    if (!path) {
        *code = IMAGEVIEW_NO_PATH;
        return FALSE;
    }
    // Has to come before the fields are set, because it empties the path and clears the type and
    // m_bStillOnly.
    Unload();
    *code = IMAGEVIEW_LOADED;
    m_strPath = path;
    m_bDraw = draw;
    m_dwType = type;
    RECT client{};
    GetClientRect(&client);
    const SIZE screen = ScreenSize();
    SIZE natural{};
    if (Image_GetFileInfo(path, &natural, nullptr, MEDIA_TYPE_UNKNOWN)) {
        int width = natural.cx, height = natural.cy;
        double factor = 1.0;
        // Scales the natural size to the client area. The result gives TurnedBox the content's
        // shape and OnDraw the size of a video.
        Image_ScaleToFit(&width, &height, client.right - client.left, client.bottom - client.top, &factor);
        m_szContent = SIZE{width, height};
    }
    m_bStillOnly = stillOnly;
    switch (Media_Kind(type)) {
    case MEDIA_KIND_PICTURE:
        // Without an SVG view the drawing is decoded as a still picture by LoadPicture.
        if (type == MEDIA_TYPE_SVG && m_pSvgView)
            return LoadSvg(screen, code);
        return LoadPicture(screen, code);
    case MEDIA_KIND_VIDEO:
        return LoadVideo(screen, code);
    default:
        // Other kinds load as a success with no picture, so there is nothing to draw.
        return TRUE;
    }
}

BOOL CImageView::LoadPicture(const SIZE &screen, int *code)
{
    // A GIF wanted as a still goes past this block and is decoded like the other pictures.
    if (m_dwType == MEDIA_TYPE_GIF && !m_bStillOnly) {
        SIZE box = TurnedBox(screen);
        Gif_GetLoopInfo(m_strPath, &m_nLoop, nullptr);
        m_pGif.reset(Gif_OpenDecoder(m_strPath, &box, m_crBackground));
        if (!m_pGif) {
            *code = IMAGEVIEW_DECODE_FAILED;
            return FALSE;
        }
        // The first frame is decoded at once, so there is something to paint before Play. Its
        // delay goes to m_nRemainingDelay, which OnTimer counts down.
        m_pPicture = Gif_DecodeFrame(m_pGif.get(), 0, nullptr, &m_nRemainingDelay);
        m_nNextFrame = 1;
        if (!m_pPicture) {
            // Closes the decoder again, so m_pGif is not left set without a frame.
            Unload();
            *code = IMAGEVIEW_DECODE_FAILED;
            return FALSE;
        }
        return TRUE;
    }
    if (Media_Subtype(m_dwType) == MEDIA_SUBTYPE_ANY) {
        *code = IMAGEVIEW_UNKNOWN_FORMAT;
        return FALSE;
    }
    SIZE box = TurnedBox(screen);
    m_pPicture = Image_DecodeFile(m_strPath, &box, m_dwType, m_crBackground);
    if (!m_pPicture) {
        *code = IMAGEVIEW_DECODE_FAILED;
        return FALSE;
    }
    return TRUE;
}

BOOL CImageView::LoadSvg(const SIZE &screen, int *code)
{
    SIZE box = screen;
    // This still picture is all that m_bStillOnly needs; otherwise the live drawing is opened on
    // top of it.
    m_pPicture = Image_DecodeFile(m_strPath, &box, MEDIA_TYPE_UNKNOWN, m_crBackground);
    if (!m_pPicture) {
        *code = IMAGEVIEW_REFUSED;
        return FALSE;
    }
    if (m_bStillOnly)
        return TRUE;
    RECT client{};
    GetClientRect(&client);
    // The drawing's window comes over this view, which hears its end.
    m_pSvgView->SetLayout(m_hWnd, client.left, client.top, client.right, client.bottom, m_crBackground);
    // The static flag asks for both modes, display only and fit, while the fit flag asks for fit
    // alone.
    DWORD mode = 0;
    if (m_dwLoadFlags & IMAGEVIEW_LOAD_SVG_STATIC)
        mode |= SVG_OPEN_DISPLAY_ONLY;
    if (m_dwLoadFlags & (IMAGEVIEW_LOAD_SVG_FIT | IMAGEVIEW_LOAD_SVG_STATIC))
        mode |= SVG_OPEN_FIT;
    if (m_pSvgView->OpenFile(m_strPath, mode) < 0) {
        *code = IMAGEVIEW_REFUSED;
        return FALSE;
    }
    // Set after the file has opened, so a failed load does not make Unload close a drawing that
    // this view did not open.
    m_bOwnSvg = TRUE;
    return TRUE;
}

BOOL CImageView::LoadVideo(const SIZE &screen, int *code)
{
    if (Media_Subtype(m_dwType) == MEDIA_SUBTYPE_ANY) {
        *code = IMAGEVIEW_UNKNOWN_FORMAT;
        return FALSE;
    }
    if (Media_IsPlayableType(m_dwType)) {
        *code = IMAGEVIEW_MEDIA_PLAYER;
        return FALSE;
    }
    // Without an engine the load succeeds but leaves no picture.
    if (!m_pVideoEngine)
        return TRUE;
    SIZE box = screen;
    m_pPicture = Image_DecodeFile(m_strPath, &box, MEDIA_TYPE_UNKNOWN, m_crBackground);
    // A missing first frame or missing rights write a code but do not end the load, so the
    // function can return TRUE with a code other than IMAGEVIEW_LOADED. A caller has to look at
    // both.
    if (QVR_Global::GetGlobal()->m_pVideoEngine && Engine_VideoGetEngineType() != kEngineTypeFirstFrameOptional &&
        !m_pPicture)
        *code = IMAGEVIEW_REFUSED;
    const bool isProtected = IsProtected(m_strPath);
    if (isProtected && !Drm_CanUse(m_strPath))
        *code = IMAGEVIEW_REFUSED;
    // The marker is a special pointer value and not a picture, so it is replaced by null before
    // anything can draw or free it.
    if (m_pPicture == PACKED_DIB_MARKER_1) {
        m_pPicture = nullptr;
        *code = IMAGEVIEW_NO_FRAME;
    }
    if (m_bStillOnly)
        return TRUE;
    ShowWindow(SW_SHOW);
    UpdateWindow();
    RECT client{};
    GetClientRect(&client);
    // The engine is bound to this window before the background and the file are given to it.
    Engine_VideoSetEngine(m_pVideoEngine, m_hWnd, client.left, client.top, client.right, client.bottom);
    Engine_VideoSetConfig(m_pVideoEngine, ENGINE_VIDEO_CONFIG_BACKGROUND, m_crBackground);
    if (Engine_VideoLoadFile(m_pVideoEngine, m_strPath, 0) < 0) {
        *code = IMAGEVIEW_REFUSED;
        return FALSE;
    }
    // Claims the engine once the load has worked; until then PlaysVideo is false and Unload leaves
    // the engine alone.
    m_bOwnVideo = TRUE;
    // Nothing of a protected video shows before playing uses its rights.
    if (isProtected)
        FreePicture();
    return TRUE;
}

int CImageView::Play()
{
    // A frame captured by Pause would otherwise be painted in place of the current picture.
    m_pCaptured.reset();
    m_bDraw = TRUE;
    if (!m_bStillOnly) {
        if (m_pGif) {
            // The count starts now, so the time between loading and playing is not taken off the
            // first frame's delay.
            m_dwLastTick = GetTickCount();
            SetTimer(IMAGEVIEW_TIMER_GIF, IMAGEVIEW_GIF_TICK_MS, nullptr);
            // Covers a stopped video; Resume is for a paused one.
            m_bTimer = TRUE;
        } else if (PlaysVideo() && Engine_VideoGetState(m_pVideoEngine) == ENGINE_VIDEO_STOPPED) {
            if (VideoPlayerFree()) {
                UpdateWindow();
                const int started = Engine_VideoPlay(m_pVideoEngine, Audio_GetDefaultVolume());
                if (IsProtected(m_strPath)) {
                    // A protected video that does not start loses its picture and leaves the
                    // reason in m_nPlayError. For an unprotected one the result is not used.
                    if (!started) {
                        m_nPlayError = IMAGEVIEW_NOT_ALLOWED;
                        FreePicture();
                        return IMAGEVIEW_NOT_ALLOWED;
                    }
                    // LoadVideo dropped the first frame of a protected video. Now that playing has
                    // started, it is decoded again.
                    if (!m_pPicture) {
                        SIZE box = ScreenSize();
                        m_pPicture = Image_DecodeFile(m_strPath, &box, MEDIA_TYPE_UNKNOWN, m_crBackground);
                    }
                }
            }
        } else if (PlaysSvg() && m_pSvgView->GetState() == SVG_STATE_OPEN) {
            m_pSvgView->Play();
        }
    }
    // A video or drawing playing in place draws itself.
    if ((PlaysVideo() && Engine_VideoGetState(m_pVideoEngine) == ENGINE_VIDEO_PLAYING) ||
        (PlaysSvg() && m_pSvgView->GetState() == SVG_STATE_PLAYING))
        return 0;
    // With neither a picture nor a status image there is nothing to repaint.
    if (m_pPicture || m_hStatusIcon || m_hStatusBitmap)
        InvalidateRect(nullptr, TRUE);
    return 0;
}

void CImageView::Pause(int value)
{
    // One engine type is paused whatever its state; the others only while playing.
    if (PlaysVideo() && (Engine_VideoGetEngineType() == kEngineTypePausesAnyState ||
                         Engine_VideoGetState(m_pVideoEngine) == ENGINE_VIDEO_PLAYING)) {
        Engine_VideoPause(m_pVideoEngine, value);
        // The captured frame lets OnDraw show where the video stands while it is paused. An
        // invalid one is not kept, and an earlier capture then stays.
        PACKED_DIB *frame = Engine_VideoCaptureCurrentFrame(m_pVideoEngine);
        if (Dib_IsValid(frame))
            m_pCaptured.reset(frame);
    }
    if (PlaysSvg() && m_pSvgView->GetState() == SVG_STATE_PLAYING)
        m_pSvgView->Pause();
    // m_pPicture keeps the current GIF frame, so the animation stands still instead of vanishing.
    StopTimer();
}

void CImageView::Resume()
{
    if (PlaysVideo() && Engine_VideoGetState(m_pVideoEngine) == ENGINE_VIDEO_PAUSED) {
        Engine_VideoPlay(m_pVideoEngine, Audio_GetDefaultVolume());
        m_pCaptured.reset();
    } else if (PlaysSvg() && m_pSvgView->GetState() == SVG_STATE_PAUSED) {
        m_pSvgView->Play();
    }
    if (m_pGif && !m_bTimer) {
        // The count restarts here, so the pause does not shorten the frame: with 60 ms left at the
        // last tick, it still has 60 ms. The test of m_bTimer keeps a second call from moving the
        // count of a running timer.
        m_dwLastTick = GetTickCount();
        SetTimer(IMAGEVIEW_TIMER_GIF, IMAGEVIEW_GIF_TICK_MS, nullptr);
        m_bTimer = TRUE;
    }
}

void CImageView::Stop()
{
    // The path, type and picture stay, unlike in Unload, so the view can still paint the picture
    // after stopping.
    Pause(0);
    StopTimer();
    if (PlaysVideo())
        Engine_VideoUnloadFile(m_pVideoEngine);
    if (PlaysSvg())
        m_pSvgView->CloseFile();
    // Cleared after the calls above, because PlaysVideo and PlaysSvg answer false once these flags
    // are down.
    m_bOwnVideo = FALSE;
    m_bOwnSvg = FALSE;
    m_pCaptured.reset();
    ForgetPlaying();
    InvalidateRect(nullptr, FALSE);
}

void CImageView::Unload()
{
    StopTimer();
    m_pCaptured.reset();
    // A GIF's frame goes with its decoder, so the pointer is just cleared. Calling FreePicture
    // after the reset would find m_pGif null and free memory that the decoder owned.
    if (m_pGif) {
        m_pGif.reset();
        m_pPicture = nullptr;
    } else {
        FreePicture();
    }
    // The status handles belong to the caller and are forgotten, not destroyed.
    m_hStatusIcon = nullptr;
    m_hStatusBitmap = nullptr;
    // Asked before m_bOwnVideo is cleared. While a sound uses the video player, the file is not
    // unloaded, because that would cut the sound off.
    if (PlaysVideo() && VideoPlayerFree())
        Engine_VideoUnloadFile(m_pVideoEngine);
    if (PlaysSvg())
        m_pSvgView->CloseFile();
    m_bOwnVideo = FALSE;
    m_bOwnSvg = FALSE;
    m_dwType = MEDIA_TYPE_UNKNOWN;
    m_strPath.Empty();
    ForgetPlaying();
}

void CImageView::ForgetPlaying()
{
    m_nNextFrame = 0;
    m_nLoop = 0;
    m_bStillOnly = FALSE;
    m_nRemainingDelay = 0;
    m_dwLastTick = 0;
}

BOOL CImageView::SetStatusIcon(HANDLE handle, BOOL icon, BOOL draw)
{
    // Clears the old content and both status handles first, so at most one of the two is set
    // afterwards. A null handle leaves the view empty.
    Unload();
    m_bDraw = draw;
    if (!handle)
        return FALSE;
    if (icon)
        m_hStatusIcon = static_cast<HICON>(handle);
    else
        m_hStatusBitmap = static_cast<HBITMAP>(handle);
    return TRUE;
}

void CImageView::MoveToRect(RECT *rect)
{
    // Ignored without a rectangle or before the window exists.
    if (rect && IsWindow())
        MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
}

void CImageView::MoveNoRedraw(const RECT *rect)
{
    if (rect && IsWindow())
        MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, FALSE);
}

void CImageView::Show(BOOL show)
{
    ShowWindow(show ? SW_SHOW : SW_HIDE);
}

BOOL CImageView::GetContentSize(LPCWSTR path, MEDIA_TYPE type, SIZE *size)
{
    if (!size || !path || GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    SIZE natural{};
    const BOOL known = Image_GetFileInfo(path, &natural, nullptr, MEDIA_TYPE_UNKNOWN);
    // Tests the size itself, because a file can be recognised without giving one. Such an SVG gets
    // a square of the longer screen side, 320 x 320 on a 240 x 320 screen; anything else gets the
    // size of a system icon.
    if (natural.cx > 0 && natural.cy > 0) {
        *size = natural;
    } else if (type == MEDIA_TYPE_SVG && known) {
        const SIZE screen = ScreenSize();
        const LONG side = screen.cx < screen.cy ? screen.cy : screen.cx;
        *size = SIZE{side, side};
    } else {
        *size = SIZE{GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)};
    }
    return TRUE;
}

BOOL CImageView::OnDraw(HDC dc, PAINTSTRUCT *)
{
    if (!m_bDraw)
        return TRUE;
    RECT client{};
    GetClientRect(&client);
    const int clientWidth = client.right - client.left, clientHeight = client.bottom - client.top;
    // A captured frame takes the picture's place while there is one.
    const PACKED_DIB *shown = m_pCaptured ? m_pCaptured.get() : m_pPicture;
    if (Dib_IsValid(shown)) {
        const bool video = Media_Kind(m_dwType) == MEDIA_KIND_VIDEO;
        // A video is drawn at the size LoadFile worked out from the file, a picture at the size of
        // its own bitmap. The height of a bitmap is negative when its rows run from the top down,
        // hence the absolute value.
        int width = video ? m_szContent.cx : shown->header.biWidth;
        int height = video ? m_szContent.cy : std::abs(int(shown->header.biHeight));
        double factor = 1.0;
        Image_ScaleToFit(&width, &height, clientWidth, clientHeight, &factor);
        // For this engine type the width is cut to a multiple of 4 and the height to an even
        // number: 175 x 131 becomes 172 x 130. Centred in a client 240 wide, it then starts at 34.
        if (video && Engine_VideoGetEngineType() == kEngineTypeEvenSizes) {
            width &= ~3;
            height &= ~1;
        }
        const int left = client.left + (clientWidth - width) / 2, top = client.top + (clientHeight - height) / 2;
        const RECT place{left, top, left + width, top + height};
        Dib_DrawScaled(dc, &place, shown);
    } else if (m_hStatusIcon) {
        const int width = GetSystemMetrics(SM_CXICON), height = GetSystemMetrics(SM_CYICON);
        DrawIconEx(dc, client.left + (clientWidth - width) / 2, client.top + (clientHeight - height) / 2,
                   m_hStatusIcon, width, height, 0, nullptr, DI_NORMAL);
    } else if (m_hStatusBitmap) {
        // A status bitmap is centred at its own size and not scaled.
        BITMAP bitmap{};
        if (!GetObjectW(m_hStatusBitmap, sizeof bitmap, &bitmap))
            return TRUE;
        MemoryDc memory(CreateCompatibleDC(dc));
        if (!memory)
            return TRUE;
        // Declared after the memory context, so it is destroyed first and the bitmap is out of the
        // context before that goes.
        SelectedObject selected(memory.Get(), m_hStatusBitmap);
        BitBlt(dc, client.left + (clientWidth - bitmap.bmWidth) / 2, client.top + (clientHeight - bitmap.bmHeight) / 2,
               bitmap.bmWidth, bitmap.bmHeight, memory.Get(), 0, 0, SRCCOPY);
    }
    return TRUE;
}

LRESULT CImageView::OnEraseBkgnd(WPARAM wParam, LPARAM)
{
    HDC dc = reinterpret_cast<HDC>(wParam);
    if (!dc)
        return 0;
    RECT client{};
    GetClientRect(&client);
    const COLORREF old = SetBkColor(dc, m_crBackground);
    // Opaque text output with no characters fills the rectangle with the background colour, so no
    // brush has to be made.
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &client, u"", 0, nullptr);
    SetBkColor(dc, old);
    // Tells Windows that the background is done.
    return 1;
}

LRESULT CImageView::OnSize(WPARAM, LPARAM)
{
    RECT client{};
    GetClientRect(&client);
    if (m_pSvgView && m_pSvgView->GetState() != SVG_STATE_CLOSED) {
        HWND svgWindow = m_pSvgView->GetHwnd();
        // A drawing that another view's window holds is left as it is; one without a parent is
        // moved along.
        HWND owner = svgWindow ? ::GetParent(svgWindow) : nullptr;
        if (svgWindow && (owner == m_hWnd || !owner))
            MoveWindow(svgWindow, 0, 0, client.right - client.left, client.bottom - client.top, TRUE);
    }
    if (m_pVideoEngine) {
        const int state = Engine_VideoGetState(m_pVideoEngine);
        HWND bound = Engine_VideoGetParentWnd(m_pVideoEngine);
        // An empty engine has no region to move, and one bound to another window is not touched.
        if (state != ENGINE_VIDEO_EMPTY && state != kVideoRegionKept && (bound == m_hWnd || !bound))
            Engine_VideoResetRegion(m_pVideoEngine, m_hWnd, client.left, client.top, client.right, client.bottom);
    }
    return 0;
}

LRESULT CImageView::OnKeyUp(WPARAM wParam, LPARAM lParam)
{
    // Sent, so the parent's answer becomes the result.
    return SendMessageW(GetParent(), WM_KEYUP, wParam, lParam);
}

LRESULT CImageView::OnLButtonDown(WPARAM wParam, LPARAM lParam)
{
    // Posted, so the parent handles the tap after this handler has returned. The point in lParam
    // is passed on unchanged and stays relative to this view, not to the parent.
    PostMessageW(GetParent(), WM_LBUTTONDOWN, wParam, lParam);
    return 0;
}

PACKED_DIB *CImageView::NextGifFrame()
{
    // A frame that cannot be decoded is taken as the end of the animation.
    PACKED_DIB *frame = Gif_DecodeFrame(m_pGif.get(), m_nNextFrame++, nullptr, &m_nRemainingDelay);
    if (frame)
        return frame;
    // Without looping the timer ends, and the last frame stays because OnTimer keeps m_pPicture
    // when it gets null.
    if (!m_nLoop) {
        StopTimer();
        return nullptr;
    }
    // Frame 0 is decoded right here, so the following call continues with 1. m_nLoop is tested but
    // not counted down.
    m_nNextFrame = 1;
    return Gif_DecodeFrame(m_pGif.get(), 0, nullptr, &m_nRemainingDelay);
}

LRESULT CImageView::OnTimer(WPARAM wParam, LPARAM)
{
    if (wParam != IMAGEVIEW_TIMER_GIF || !m_pGif)
        return 0;
    const DWORD now = GetTickCount();
    // Counts the time that really passed instead of trusting the timer's period. The unsigned
    // difference stays right when the tick count wraps round to zero.
    m_nRemainingDelay -= int(now - m_dwLastTick);
    m_dwLastTick = now;
    if (m_nRemainingDelay > 0)
        return 0;
    // The lateness of this frame comes off the next one's time.
    m_dwLastTick = now + DWORD(m_nRemainingDelay);
    PACKED_DIB *frame = NextGifFrame();
    if (frame) {
        // The old frame is not freed, since it belongs to the decoder. The repaint leaves out the
        // erase, which would make each change of frame flicker.
        m_pPicture = frame;
        InvalidateRect(nullptr, FALSE);
    }
    return 0;
}

LRESULT CImageView::OnPlayDone(WPARAM, LPARAM)
{
    // With the captured frame gone, the repaint below falls back to m_pPicture.
    m_pCaptured.reset();
    if (QVR_Global::GetGlobal()->m_pVideoEngine && m_pVideoEngine &&
        Engine_VideoGetEngineType() == kEngineTypeEvenSizes) {
        DWORD stopAtEnd = 0;
        Engine_VideoGetFlag(m_pVideoEngine, kEngineFlagStopAtEnd, &stopAtEnd);
        // This engine type is stopped by hand when its flag asks for it.
        if (stopAtEnd)
            Engine_VideoStop(m_pVideoEngine);
    }
    InvalidateRect(nullptr, FALSE);
    return 0;
}
