// CPlayController: what the read view plays a message's slide show through.
// It owns the slide-show player window, knows the message and its slides,
// keeps the show's state and the current slide's place on the show clock,
// moves from slide to slide, holds the display's backlight while a show
// plays and keeps the speaker choice of voice-mail messages.
#pragma once

#include <memory>

#include "forms/read/PlayerSite.h"
#include "forms/read/PlayerWnd.h"

class CMMSMessage;
class CMsgContent;
class CSvgView;
class QVR_AudioEngine;
class QVR_VideoEngine;
struct MMS_SLIDE;

// What the next Play does.
enum PLAY_MODE : int {
    PLAY_MODE_FROM_SLIDE = 0,  // sets the current slide up from its beginning
    PLAY_MODE_PAUSED = 1,      // paused inside a slide: resumes
    PLAY_MODE_RUNNING = 2,
};

// SetOption's options.
enum { PLAY_OPTION_KEEP_BACKLIGHT = 0 };

class CPlayController : public CPlayerSite {
public:
    CPlayController() = default;
    // Resets: no player, no backlight held.
    virtual ~CPlayController();
    CPlayController(const CPlayController &) = delete;
    CPlayController &operator=(const CPlayController &) = delete;

    // Makes the player over the area of the owner (its client coordinates)
    // for the message's content; the engines and the SVG view are lent.
    // 0 without owner, message or content, or when no player window could
    // be made (the controller then holds no player).
    BOOL Start(HWND owner, const RECT *area, CMMSMessage *message, QVR_AudioEngine *audio, QVR_VideoEngine *video,
               CSvgView *svg, PFN_PLAYER_EVENT onEvent, PFN_PLAYER_LAYOUT onLayout, void *context);
    // The picture region's edges into out[0..3], the text region's into
    // out[4..7]; a kind the content has not leaves its four as they were.
    static void GetRegionRects(const CMsgContent *content, int *out);
    // Null for a negative index, no content or an index past the last slide.
    MMS_SLIDE *GetSlide(int index) const;

    // The next, previous or same slide: played while the show runs, else
    // shown still. Past the last slide the owner hears WM_MMS_PLAY_DONE
    // (0, 0).
    void GoToSlide(int index, BOOL quiet) override;
    void Play(BOOL quiet) override;
    // Only while running.
    void Pause(int value) override;
    void Stop(BOOL restart);
    void Restart() override;
    // Back to the first slide without touching the player.
    void Rewind();
    void Reset();
    void SetStopped() override;
    // Lays the player out again over the area (the owner's client
    // coordinates), or over the whole screen; 0 without player or message.
    BOOL Relayout(const RECT *area, BOOL fullScreen);
    void MovePlayer(RECT *rect);
    BOOL IsFullScreen() const;
    HWND GetPlayerWindow() const;
    void SetOption(int option, int value);
    void SetSpeakerMode(BOOL speaker) { m_bSpeaker = speaker; }
    BOOL GetSpeakerMode() const override { return m_bSpeaker; }
    BOOL IsVoiceMail() override;
    void ReleaseBacklight() override;
    int GetState() const override { return m_nState; }

    CPlayerWnd *GetPlayer() const { return m_pPlayer.get(); }
    int GetTotal() const { return m_nTotal; }
    int GetCurrent() const { return m_nCurrent; }
    int GetSlideBegin() const { return m_nSlideBegin; }
    int GetMode() const { return m_nMode; }

private:
    CMsgContent *Content() const;
    void HoldBacklight();

    int m_nMode = PLAY_MODE_FROM_SLIDE;
    CMMSMessage *m_pMessage = nullptr;
    std::unique_ptr<CPlayerWnd> m_pPlayer;
    HWND m_hOwner = nullptr;
    int m_nSlideBegin = 0;
    int m_nCurrent = 0;
    int m_nTotal = 0;
    int m_nState = PLAY_STATE_NONE;
    BOOL m_bKeepBacklight = TRUE;
    BOOL m_bSpeaker = TRUE;
    HANDLE m_hPower = nullptr;
};
