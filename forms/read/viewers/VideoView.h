// CVideoView: a child window that plays one video file through the shared
// video engine, with its own player bar (play or pause, stop, the time bar)
// along the bottom and the picture above. It shows the first frame before
// playing and after the end, the frame captured at a pause while paused,
// and the placeholder icon of the file's type when the engine refuses the
// file.
#pragma once

#include <memory>

#include "core/framework/BaseWnd.h"
#include "core/text/CString.h"
#include "media/ImageFile.h"

class CToolbar;
class CToolbarProgressBar;
class QVR_VideoEngine;

#define VIDEOVIEW_CLASS u"VideoView_Class"
// The keep-awake timer while a video plays, and its period.
#define VIDEOVIEW_TIMER_AWAKE 4247
#define VIDEOVIEW_AWAKE_MS 5000

class CVideoView : public CBaseWnd {
public:
    CVideoView();
    // Unloads the file from the engine (which stays, shared) and destroys
    // the window.
    ~CVideoView() override;

    BOOL Create(HINSTANCE module, const RECT *rect, HWND parent);
    // Loads path, owner parenting the rights dialogs of a protected file,
    // and starts playing with play set. 0 when the file does not exist, the
    // view has no window or no form is open; else 1.
    BOOL LoadFile(LPCWSTR path, HWND owner, BOOL play);
    // Moves the view, then the engine's region and the player bar with it.
    void MoveToRect(RECT *rect) override;

    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override;
    const MSGMAP *GetMessageMap() const override;

    LRESULT OnKillFocus(WPARAM wParam, LPARAM lParam);
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam);
    LRESULT OnNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnTimer(WPARAM wParam, LPARAM lParam);
    LRESULT OnPlayDone(WPARAM wParam, LPARAM lParam);
    LRESULT OnPaused(WPARAM wParam, LPARAM lParam);
    LRESULT OnProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnPlay(WPARAM wParam, LPARAM lParam);
    LRESULT OnPause(WPARAM wParam, LPARAM lParam);
    LRESULT OnStop(WPARAM wParam, LPARAM lParam);

    std::unique_ptr<CToolbar> m_pControlBar;
    // The bar's time bar, owned by the bar.
    CToolbarProgressBar *m_pProgressBar = nullptr;
    CString m_strTips[2];
    LPCWSTR m_pszTips[2]{};
    QVR_VideoEngine *m_pVideoEngine = nullptr;
    CString m_strPath;
    DibPtr m_pFirstFrame;
    DibPtr m_pCaptured;
    // The view draws the first or the captured frame itself: not playing.
    BOOL m_bStill = FALSE;
    int m_nDuration = 0;
    int m_nPosition = 0;
    // The engine refused the file.
    BOOL m_bFailed = TRUE;
    BOOL m_bProtected = FALSE;
    HWND m_hOwner = nullptr;
    int m_nVideoWidth = 0;
    int m_nVideoHeight = 0;
    BOOL m_bTooltipShown = FALSE;
    UINT_PTR m_nIdleTimer = 0;

protected:
    static const MSGMAP s_messageMap;

private:
    // The client rectangle less the bar at the bottom.
    RECT PictureArea(int barHeight) const;
    int BarHeight() const;
    // Binds the engine to the picture's rectangle and loads the file; the
    // failed flag tells how that went.
    void LoadIntoEngine();
    void RebuildControlBar();
    // The first button and the tooltips for playing (pause) or not (play).
    void ShowPlaying(BOOL playing);
    void StopIdleTimer();
    // A playing video pauses when the view loses the user, except on the
    // engine whose playing survives that.
    void PauseForInterruption();
};
