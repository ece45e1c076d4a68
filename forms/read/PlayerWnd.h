// CPlayerWnd: the window in which a message plays as a slide show. Its
// controller sets each slide up in it; the window lays out the slide's
// picture, animation, drawing or video (one picture view), its plain or HTML
// text (two text hosts) and its sound (the shared audio engine), runs the
// show clock that starts and ends each item at its time, and tells its owner
// what happens by window messages and two callbacks. It exists embedded over
// an area of its owner or over the whole screen; its child views outlive
// every change between the two.
#pragma once

#include <memory>

#include "core/framework/BaseWnd.h"
#include "core/media/MediaTypes.h"
#include "core/text/CString.h"
#include "forms/toolkit/SlideArea.h"  // TEXT_EXTENT

class CImageView;
class CPlayerSite;
class CSvgView;
class CTextHyperViewWnd;
class CTextXMLViewWnd;
class QVR_AudioEngine;
class QVR_VideoEngine;
struct MMS_PART;
struct MMS_SLIDE;
struct MMS_SLIDE_MEDIA;

#define PLAYER_CLASS u"Player main Windows"

// The show clock and the timer that plays on after a person's pause.
#define PLAYER_TIMER_CLOCK 8209
#define PLAYER_TIMER_IDLE 8228
#define PLAYER_TICK_MS 30

// Where a view waits while its slide does not use it.
inline constexpr RECT kPlayerParking = {-1, -1, 1, 1};

// How a slide's content shares the window.
enum PLAYER_LAYOUT_CASE : int {
    PLAYER_CASE_VISUAL = 0,        // no text: a picture, a video without engine, or nothing
    PLAYER_CASE_TEXT = 1,          // text only
    PLAYER_CASE_TEXT_PICTURE = 2,  // text with a picture, or with a video but no engine
    PLAYER_CASE_TEXT_VIDEO = 3,    // text with a video the engine plays
    PLAYER_CASE_VIDEO = 4,         // a video the engine plays, alone
};

// The times of the slide's three items on the show clock (ms), and whether
// each has started.
struct PLAYER_TIMING {
    int visualBegin;
    int visualEnd;
    int visualStarted;
    int textBegin;
    int textEnd;
    int textStarted;
    int soundBegin;
    int soundEnd;
    int soundStarted;
};

// What the event callback hears.
enum PLAYER_EVENT_CODE : int {
    PLAYER_EVENT_LOADED = 0,     // a slide's item was loaded: status, path, type, begin, end, rect
    PLAYER_EVENT_PAUSED = 1,
    PLAYER_EVENT_RESUMED = 2,
    PLAYER_EVENT_STARTED = 3,    // the visual item starts
    PLAYER_EVENT_STOPPED = 4,
    PLAYER_EVENT_UNLOADED = 5,
    PLAYER_EVENT_PLACED = 6,     // the picture view was placed: rect
    PLAYER_EVENT_WINDOW = 7,     // the player window was made again (window), or is about to go (0)
};

struct PLAYER_EVENT {
    int code;
    HWND window;
    RECT rect;
    CString path;
    MEDIA_TYPE type;
    int status;  // a CImageView::LoadFile code, or a sound's own
    int begin;
    int end;
};

// Non-zero when the owner dealt with the event itself. Asked only while the
// item's status is not 0: a well loaded item never asks.
typedef int (*PFN_PLAYER_EVENT)(PLAYER_EVENT *event, void *context);
// May change the picture and text rectangles in place.
typedef void (*PFN_PLAYER_LAYOUT)(RECT *picture, RECT *text, RECT *window, RECT *pictureRegion, RECT *textRegion,
                                  TEXT_EXTENT *portrait, TEXT_EXTENT *landscape, SIZE *visual, void *context);

// A sound that cannot be loaded.
#define PLAYER_SOUND_FAILED (-4)

class CPlayerWnd : public CBaseWnd {
public:
    CPlayerWnd();
    // Everything goes: the views, the slide's media, then the window.
    ~CPlayerWnd() override;

    // Keeps what it is given and makes the window embedded over the area (in
    // the owner's client coordinates). regions: the picture region's edges,
    // then the text region's, in percent. 0 without regions or controller,
    // or when the window cannot be made.
    BOOL Init(HWND owner, int left, int top, int right, int bottom, QVR_AudioEngine *audio, QVR_VideoEngine *video,
              CSvgView *svg, int total, LPCWSTR folder, const int *regions, CPlayerSite *controller,
              PFN_PLAYER_EVENT onEvent, PFN_PLAYER_LAYOUT onLayout, void *context, COLORREF background);
    // Makes the window again, full screen or over the embedded rectangle,
    // with its child views in it; the result is OnCreate's, 0 when no window
    // was made.
    BOOL CreateFrameWindow(BOOL fullScreen);
    // The area (owner client coordinates; ignored for its place in full
    // screen) is divided between picture and text, with the text in a band
    // of three and a half lines above or below the picture as the regions
    // put it.
    void SetArea(const RECT *area, const int *regions, BOOL fullScreen);
    void MoveToRect(RECT *rect) override;
    BOOL IsFullScreen() const { return m_bFullScreen; }

    // Playback (PlayerTiming.cpp). still: the slide is shown without its
    // clock, visual items as their first frame; quiet (with still): no
    // closing notices.
    void ShowSlide(MMS_SLIDE *slide, int index, int begin, int end, BOOL still, BOOL quiet);
    void Pause(int value);
    void Resume();
    // Ends the show, or with restart goes back to its first slide, shown
    // still.
    void Stop(BOOL restart);
    void UnloadSlide();

    // Layout.
    // Writes the case of the slide only while *layoutCase is still 0.
    void GetLayoutCase(const MMS_SLIDE *slide, int *layoutCase) const;
    // The text block's sizes and the visual's natural size the layout
    // callback takes, for the cases with text beside a visual.
    void MeasureContent(const MMS_SLIDE *slide, int layoutCase);
    void PlaceViews(RECT picture, RECT text, int layoutCase);
    void ShowViews(BOOL show, BOOL html);
    void UnloadAll();

    LRESULT OnPaint(WPARAM wParam, LPARAM lParam) override;
    // The owner hears every command (posted).
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnCreate() override;
    const MSGMAP *GetMessageMap() const override;

    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetFocus(WPARAM wParam, LPARAM lParam);
    LRESULT OnCancelMode(WPARAM wParam, LPARAM lParam);
    LRESULT OnTap(WPARAM wParam, LPARAM lParam);
    LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnKeyUp(WPARAM wParam, LPARAM lParam);
    LRESULT OnEraseBkgnd(WPARAM wParam, LPARAM lParam);
    LRESULT OnTimer(WPARAM wParam, LPARAM lParam);
    LRESULT OnHyperActivate(WPARAM wParam, LPARAM lParam);
    LRESULT OnStopRequest(WPARAM wParam, LPARAM lParam);
    // Link, focus and HTML notices of the text hosts, for the owner.
    LRESULT ForwardToOwner(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT OnLink(WPARAM wParam, LPARAM lParam);
    LRESULT OnLinkFocus(WPARAM wParam, LPARAM lParam);
    LRESULT OnHtmlNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnHtmlFolder(WPARAM wParam, LPARAM lParam);

    HWND m_hOwner = nullptr;
    QVR_AudioEngine *m_pAudio = nullptr;
    QVR_VideoEngine *m_pVideo = nullptr;
    CSvgView *m_pSvg = nullptr;
    std::unique_ptr<CImageView> m_pImageView;
    std::unique_ptr<CTextHyperViewWnd> m_pTextView;
    std::unique_ptr<CTextXMLViewWnd> m_pHtmlView;
    CPlayerSite *m_pController = nullptr;
    int m_nTotal = 0;
    RECT m_rcImage{};
    RECT m_rcText{};
    int m_rcRegions[8]{};
    CString m_strFolder;
    int m_nPosition = 0;
    int m_nSlideEnd = 0;
    DWORD m_nLastTick = 0;
    int m_nLayoutCase = 0;
    int m_nSlide = -1;
    std::unique_ptr<PLAYER_TIMING> m_pTiming;
    int m_nLineHeight = 0;
    PFN_PLAYER_EVENT m_pfnEvent = nullptr;
    PFN_PLAYER_LAYOUT m_pfnLayout = nullptr;
    void *m_pCallbackContext = nullptr;
    int m_nVisualStatus = 0;
    COLORREF m_crBack = 0;
    COLORREF m_crTextBack = 0xFFFFFF;
    BOOL m_bFullScreen = FALSE;
    BOOL m_bRecreate = FALSE;
    RECT m_rcEmbedded{};
    BOOL m_bPaused = FALSE;
    UINT_PTR m_nIdleTimer = 0;
    SIZE m_szVisual{};
    TEXT_EXTENT m_szTextPortrait{};
    TEXT_EXTENT m_szTextLandscape{};
    RECT m_rcPicture{};
    BOOL m_bHtml = FALSE;

protected:
    static const MSGMAP s_messageMap;

private:
    // Lays the area out once it is on the screen.
    void SetScreenArea(const RECT &area, const int *regions, BOOL fullScreen);
    // The owner's event callback: its answer, 0 when it is not asked.
    int NotifyOwner(int status, int code, LPCWSTR path, MEDIA_TYPE type, int begin, int end, const RECT *rect,
                    HWND window);
    void SendOwner(UINT msg, WPARAM wParam, LPARAM lParam);
    void PostOwner(UINT msg, WPARAM wParam, LPARAM lParam);
    CString PartPath(const MMS_PART *part) const;
    // The pause a tap or a scroll asks for, played on after the idle time.
    void StartIdleTimer(DWORD idleMs);
    void KillIdleTimer();

    // Slide set-up (PlayerTiming.cpp).
    void LoadVisual(const MMS_SLIDE_MEDIA *media, uint32_t altKind, BOOL still, int begin);
    void LoadSound(const MMS_SLIDE_MEDIA *media, int begin);
    void LoadSlideText(const MMS_SLIDE_MEDIA *media, int begin);
    BOOL LoadVisualPart(const MMS_PART *part, BOOL still);
    BOOL LoadAudio(LPCWSTR path, MEDIA_TYPE type, int *status);
    BOOL LoadText(LPCWSTR path, MEDIA_TYPE type, COLORREF textColor, COLORREF background, int pointSize);
    void StartAudio();
    void StartText();
    void StartVisual();
    void UpdateMedia();
    // Whether the show's last text still scrolls: the clock then waits.
    BOOL TextStillRunning();
    RECT EventRect() const;
};
