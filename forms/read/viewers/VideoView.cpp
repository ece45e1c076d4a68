/*
 * Plays a video file in a child window by steering the engine shared through QVR_Global. Loading
 * reads the file's size and length, decodes a first frame, builds the player bar, hands the file
 * to the engine and then starts it with the same play command as the bar's button. Progress, pause
 * and end arrive as window messages, which move the time bar and switch between two ways of
 * painting: the engine's own while playing, and a still frame drawn by the view otherwise.
 * Stopping or reaching the end unloads the file, so a later play has to load it again.
 */
#include "forms/read/viewers/VideoView.h"

#include <cstdlib>

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/media/DrmChecks.h"
#include "forms/toolkit/DibUtils.h"
#include "forms/toolkit/EngineWrappers.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/Toolbar.h"
#include "forms/toolkit/UiHelpers.h"
#include "media/ImageDispatch.h"
#include "media/MediaEngine.h"
#include "platform/shell.h"

namespace {

constexpr DWORD kVideoViewStyle = WS_CHILD | WS_VISIBLE;
// The player bar's height before it exists, and the picture's side margins.
constexpr int kBarUnits = 24;
constexpr int kSideMargin = 2;
constexpr COLORREF kFrameBackdrop = 0xFFFFFF;
constexpr int kPlayerBarMode = 1;
// The engine whose playing survives the focus going and the input panel.
constexpr int kEngineTypeKeepsPlaying = 1;

const MSGMAP_ENTRY kVideoViewEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CVideoView::OnKillFocus>(WM_KILLFOCUS),
    MsgMap_Message<&CVideoView::OnSettingChange>(WM_SETTINGCHANGE),
    MsgMap_Message<&CVideoView::OnNotify>(WM_NOTIFY),
    MsgMap_Message<&CVideoView::OnTimer>(WM_TIMER),
    MsgMap_Message<&CVideoView::OnPlayDone>(WM_MMS_PLAY_DONE),
    MsgMap_Message<&CVideoView::OnPaused>(WM_MMS_PLAY_PAUSED),
    MsgMap_Message<&CVideoView::OnProgress>(WM_MMS_PLAY_PROGRESS),
    MsgMap_Command<&CVideoView::OnPlay>(IDM_PLAYER_PLAY),
    MsgMap_Command<&CVideoView::OnPause>(IDM_PLAYER_PAUSE),
    MsgMap_Command<&CVideoView::OnStop>(IDM_PLAYER_STOP),
    MsgMap_End(),
};

}  // namespace

const MSGMAP CVideoView::s_messageMap = {&CBaseWnd::s_messageMap, kVideoViewEntries};

CVideoView::CVideoView() = default;

CVideoView::~CVideoView()
{
    StopIdleTimer();
    m_pControlBar.reset();
    m_pProgressBar = nullptr;
    if (m_pVideoEngine)
        Engine_VideoUnloadFile(m_pVideoEngine);
}

const MSGMAP *CVideoView::GetMessageMap() const
{
    return &s_messageMap;
}

BOOL CVideoView::Create(HINSTANCE module, const RECT *rect, HWND parent)
{
    if (!rect)
        return FALSE;
    return CBaseWnd::Create(VIDEOVIEW_CLASS, u"", kVideoViewStyle, rect->left, rect->top, rect->right - rect->left,
                            rect->bottom - rect->top, module, parent, nullptr, reinterpret_cast<HBRUSH>(-1));
}

int CVideoView::BarHeight() const
{
    return m_pControlBar && m_pControlBar->m_hToolbar ? m_pControlBar->GetHeight() : Ui_ScaleY(kBarUnits);
}

RECT CVideoView::PictureArea(int barHeight) const
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // With a client area of 240 by 268, a scaled margin of 2 and a bar of 24, the picture gets
    // left 2, top 0, right 238 and bottom 244.
    const int margin = Ui_ScaleX(kSideMargin);
    return RECT{client.left + margin, client.top, client.right - margin, client.bottom - barHeight};
}

void CVideoView::LoadIntoEngine()
{
    // The area is worked out as in LoadFile, with the nominal bar height, so the engine's
    // rectangle follows the same rule as the box for the first frame. The engine is bound to the
    // window before it gets the file.
    const RECT area = PictureArea(Ui_ScaleY(kBarUnits));
    Engine_VideoSetEngine(m_pVideoEngine, m_hWnd, area.left, area.top, area.right, area.bottom);
    // A positive answer is a load too: only a negative one is a refusal.
    m_bFailed = Engine_VideoLoadFile(m_pVideoEngine, m_strPath, 0) < 0;
}

BOOL CVideoView::LoadFile(LPCWSTR path, HWND owner, BOOL play)
{
    // A refusal here changes nothing: path, owner and engine keep what an earlier load left.
    if (!path || GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES || !IsWindow() ||
        !QVR_Global::GetGlobal()->m_hFormWnd)
        return FALSE;
    m_strPath = path;
    m_hOwner = owner;
    // The information needs the engine: the view takes it first.
    if (!m_pVideoEngine)
        m_pVideoEngine = QVR_Global::InitVideoInstance();
    if (m_nDuration <= 0 && m_pVideoEngine)
        m_pVideoEngine->GetVideoInfo(path, &m_nVideoWidth, &m_nVideoHeight, &m_nDuration, 0);
    if (Drm_CheckFile(path, FALSE, nullptr) != DRM_CHECK_NONE) {
        m_bProtected = TRUE;
        // A rights dialog of the engine gets a parent.
        Drm_SetOpenOptions(TRUE, owner, FALSE);
    }
    const RECT area = PictureArea(Ui_ScaleY(kBarUnits));
    SIZE box{area.right - area.left, area.bottom - area.top};
    m_pFirstFrame.reset(Image_DecodeFile(path, &box, MEDIA_TYPE_UNKNOWN, kFrameBackdrop));
    RebuildControlBar();
    // Without a decoded frame an unprotected file is not given to the engine; m_bFailed then stays
    // as it was, TRUE in a new view, and OnDraw shows the icon. A protected file is tried even
    // without a frame.
    if ((m_pFirstFrame || m_bProtected) && m_pVideoEngine)
        LoadIntoEngine();
    UpdateWindow();
    if (!play) {
        if (m_pProgressBar)
            m_pProgressBar->SetPosition(0, 0);
        m_bStill = TRUE;
        InvalidateRect(nullptr, FALSE);
    } else if (!m_bFailed) {
        // Engine type 1 gets the play command inside this call. For the others it is queued and
        // runs when the message loop next dispatches, so the caller can normally finish its own
        // set-up first.
        if (Engine_VideoGetEngineType() == kEngineTypeKeepsPlaying)
            SendMessage(WM_COMMAND, IDM_PLAYER_PLAY, 0);
        else
            PostMessage(WM_COMMAND, IDM_PLAYER_PLAY, 0);
    }
    return TRUE;
}

void CVideoView::MoveToRect(RECT *rect)
{
    if (!rect)
        return;
    // The window moves first, because the engine's region is read from the resized client area and
    // the bar is rebuilt for it.
    MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
    if (m_pVideoEngine) {
        RECT client{};
        GetClientRect(&client);
        Engine_VideoResetRegion(m_pVideoEngine, m_hWnd, client.left, client.top, client.right,
                                client.bottom - Ui_ScaleY(kBarUnits));
    }
    RebuildControlBar();
}

void CVideoView::RebuildControlBar()
{
    // The old bar goes first and takes its time bar with it. The new one knows nothing of the
    // playback, so the button state is taken from the engine and the time from m_nPosition and
    // m_nDuration.
    m_pControlBar.reset();
    m_pProgressBar = nullptr;
    CResModule *resources = Res_GetProcessModule();
    HMODULE library = resources ? resources->GetResourceLibrary() : nullptr;
    m_pControlBar.reset(Toolbar_CreatePlayerBar(m_hWnd, library, &m_pProgressBar, kPlayerBarMode));
    if (!m_pControlBar)
        return;
    m_pControlBar->SetPlayerToolTips(m_strTips, m_pszTips, TRUE, kPlayerBarMode);
    if (m_pVideoEngine && Engine_VideoGetState(m_pVideoEngine) == ENGINE_VIDEO_PLAYING)
        ShowPlaying(TRUE);
    if (m_pProgressBar)
        m_pProgressBar->SetPosition(m_nPosition, m_nDuration);
}

void CVideoView::ShowPlaying(BOOL playing)
{
    if (!m_pControlBar)
        return;
    m_pControlBar->ShowPlaying(playing);
    m_pControlBar->SetPlayerToolTips(m_strTips, m_pszTips, !playing, kPlayerBarMode);
}

void CVideoView::StopIdleTimer()
{
    if (!m_nIdleTimer)
        return;
    KillTimer(VIDEOVIEW_TIMER_AWAKE);
    m_nIdleTimer = 0;
}

LRESULT CVideoView::OnPlay(WPARAM, LPARAM)
{
    if (!m_pVideoEngine)
        return 1;
    m_bStill = FALSE;
    m_pCaptured.reset();
    if (Engine_VideoGetState(m_pVideoEngine) == ENGINE_VIDEO_EMPTY) {
        // Stopped or ended: the file goes into the engine again.
        if (m_bProtected)
            Drm_SetOpenOptions(TRUE, m_hOwner, FALSE);
        if (m_pFirstFrame) {
            LoadIntoEngine();
            if (m_bFailed && m_pProgressBar)
                m_pProgressBar->SetPosition(0, 0);
        } else {
            m_bFailed = FALSE;
        }
        // The view keeps its place in its parent.
        RECT place{};
        GetWindowRect(&place);
        // MoveToRect wants parent coordinates, while GetWindowRect gives screen ones: with the
        // parent's client origin at (0, 26), a view at screen (0, 26) maps to (0, 0). The move to
        // the same place is made for its side effects, the engine's region set again and the bar
        // rebuilt.
        MapWindowPoints(nullptr, GetParent(), reinterpret_cast<POINT *>(&place), 2);
        MoveToRect(&place);
    }
    // Still empty means the file did not get in: there is nothing to play, and neither the timer
    // nor the button changes.
    if (Engine_VideoGetState(m_pVideoEngine) == ENGINE_VIDEO_EMPTY)
        return 1;
    if (!Engine_VideoPlay(m_pVideoEngine, Audio_GetDefaultVolume()))
        return 1;
    // One timer serves until StopIdleTimer clears its id. Each 5000 ms tick resets the system idle
    // timer, so the device does not go to sleep during a long video without key presses.
    if (!m_nIdleTimer)
        m_nIdleTimer = SetTimer(VIDEOVIEW_TIMER_AWAKE, VIDEOVIEW_AWAKE_MS, nullptr);
    ShowPlaying(TRUE);
    return 1;
}

LRESULT CVideoView::OnPause(WPARAM, LPARAM)
{
    if (!m_pVideoEngine)
        return 1;
    Engine_VideoPause(m_pVideoEngine, 0);
    StopIdleTimer();
    // The time bar has the latest position and total; the stored values stand in when there is no
    // bar. The button and the captured frame follow in OnPaused, through the posted message.
    int position = m_nPosition, total = m_nDuration;
    if (m_pProgressBar) {
        position = m_pProgressBar->m_position;
        total = m_pProgressBar->m_total;
    }
    m_nPosition = position;
    PostMessage(WM_MMS_PLAY_PAUSED, WPARAM(position), LPARAM(total));
    return 1;
}

LRESULT CVideoView::OnPaused(WPARAM wParam, LPARAM lParam)
{
    if (!m_pControlBar || !m_pProgressBar)
        return 1;
    ShowPlaying(FALSE);
    m_pProgressBar->SetPosition(int(wParam), int(lParam));
    m_pCaptured.reset();
    if (m_pVideoEngine) {
        PACKED_DIB *frame = Engine_VideoCaptureCurrentFrame(m_pVideoEngine);
        if (Dib_IsValid(frame))
            m_pCaptured.reset(frame);
    }
    m_bStill = TRUE;
    // The captured frame is what shows while paused.
    InvalidateRect(nullptr, FALSE);
    return 1;
}

LRESULT CVideoView::OnProgress(WPARAM wParam, LPARAM lParam)
{
    if (!m_pControlBar || !m_pProgressBar)
        return 1;
    // Clearing the flag leaves the painting to the engine. With a total of 12000, a wParam of
    // WM_MMS_POSITION_END is taken as position 12000, a full time bar.
    m_bStill = FALSE;
    // The end of the clip comes as its own position: it played through.
    const int position = DWORD(wParam) == WM_MMS_POSITION_END ? int(lParam) : int(wParam);
    m_pProgressBar->SetPosition(position, int(lParam));
    m_nPosition = position;
    return 1;
}

LRESULT CVideoView::OnStop(WPARAM, LPARAM)
{
    if (!m_pVideoEngine)
        return 1;
    Engine_VideoStop(m_pVideoEngine);
    // Unloading leaves the engine empty, which is what makes the next OnPlay load the file again.
    Engine_VideoUnloadFile(m_pVideoEngine);
    StopIdleTimer();
    ShowPlaying(FALSE);
    return 1;
}

LRESULT CVideoView::OnPlayDone(WPARAM, LPARAM lParam)
{
    if (!m_pControlBar || !m_pProgressBar)
        return 1;
    m_pCaptured.reset();
    if (m_pVideoEngine) {
        Engine_VideoStop(m_pVideoEngine);
        Engine_VideoUnloadFile(m_pVideoEngine);
    }
    // A reported length of 0 or less does not overwrite the duration already known.
    if (int(lParam) > 0)
        m_nDuration = int(lParam);
    m_pProgressBar->SetPosition(0, int(lParam));
    StopIdleTimer();
    ShowPlaying(FALSE);
    m_nPosition = 0;
    m_bStill = TRUE;
    InvalidateRect(nullptr, TRUE);
    HWND parent = GetParent();
    // Posted, not sent, so this handler does not wait for the parent's reaction to the end.
    if (::IsWindow(parent))
        PostMessageW(parent, WM_MMS_VIDEO_ENDED, 0, 0);
    return 1;
}

LRESULT CVideoView::OnTimer(WPARAM wParam, LPARAM)
{
    if (wParam == VIDEOVIEW_TIMER_AWAKE)
        SystemIdleTimerReset();
    return 0;
}

void CVideoView::PauseForInterruption()
{
    // Only a playing video is paused; one already paused or stopped keeps its state. OnPause is
    // called directly, so the engine has its pause call before the focus or input panel handler
    // returns.
    if (m_pVideoEngine && Engine_VideoGetEngineType() != kEngineTypeKeepsPlaying &&
        Engine_VideoGetState(m_pVideoEngine) == ENGINE_VIDEO_PLAYING)
        OnPause(0, 0);
}

LRESULT CVideoView::OnKillFocus(WPARAM, LPARAM)
{
    if (QVR_Global::GetGlobal()->m_pVideoEngine)
        PauseForInterruption();
    return 0;
}

LRESULT CVideoView::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (wParam == SPI_SETSIPINFO)
        PauseForInterruption();
    return 0;
}

LRESULT CVideoView::OnNotify(WPARAM wParam, LPARAM lParam)
{
    Toolbar_FollowTooltip(m_hWnd, reinterpret_cast<const NMHDR *>(lParam), &m_bTooltipShown);
    return DefWindowProc(m_hWnd, WM_NOTIFY, wParam, lParam);
}

BOOL CVideoView::OnDraw(HDC dc, PAINTSTRUCT *)
{
    const RECT area = PictureArea(BarHeight());
    // A usable first frame picks the branch: with it, the engine or the view draws the picture;
    // without it, or after a refusal, the placeholder at the end is painted.
    if (!m_bFailed && Dib_IsValid(m_pFirstFrame.get())) {
        // While playing the engine draws.
        if (!m_pVideoEngine || !m_bStill)
            return TRUE;
        const PACKED_DIB *picture = m_pFirstFrame.get();
        if (Engine_VideoGetState(m_pVideoEngine) == ENGINE_VIDEO_PAUSED) {
            picture = m_pCaptured.get();
            if (!Dib_IsValid(picture))
                return FALSE;
        }
        int width = m_nVideoWidth, height = m_nVideoHeight;
        // The size read from the video wins, and a missing one is replaced by the bitmap's own.
        // biHeight is negative in a top-down bitmap, hence the absolute value.
        if (width <= 0 || height <= 0) {
            width = picture->header.biWidth;
            height = std::abs(int(picture->header.biHeight));
        }
        const int areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
        double factor = 1.0;
        Image_ScaleToFit(&width, &height, areaWidth, areaHeight, &factor);
        // The space left over is split evenly: a picture scaled to 236 by 193 in an area of 236 by
        // 244 at (2, 0) gets left 2 + 0 / 2 = 2 and top 0 + 51 / 2 = 25.
        const int left = area.left + (areaWidth - width) / 2, top = area.top + (areaHeight - height) / 2;
        const RECT place{left, top, left + width, top + height};
        Dib_DrawScaled(dc, &place, picture);
        return TRUE;
    }
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    Ui_DrawMediaTypeIcon(dc, &area, m_strPath, m_bFailed ? nullptr : m_pFirstFrame.get(), 0, TRUE);
    return TRUE;
}
