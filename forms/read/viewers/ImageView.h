// CImageView: the child window that shows one media object in a rectangle of
// its parent: a still picture, an animated GIF on its own clock, an SVG
// drawing or a video (their first frames, and playing in place through the
// shared SVG view and video engine the creator hands over), or instead of
// content a status icon or bitmap of the caller's. Its owners decide when to
// load, play, pause and stop and which placeholder a failed load gets; the
// view decides how content is decoded, scaled, placed and animated.
#pragma once

#include <memory>

#include "core/framework/BaseWnd.h"
#include "core/media/MediaTypes.h"
#include "core/text/CString.h"
#include "media/ImageFile.h"

class CSvgView;
class QVR_VideoEngine;
struct GIF_DECODER;

#define IMAGEVIEW_CLASS u"ImageViewWndClass"

// The animation's window timer and its period.
#define IMAGEVIEW_TIMER_GIF 4608
#define IMAGEVIEW_GIF_TICK_MS 10

// Result codes of CImageView::LoadFile, which the owners map to placeholders.
enum : int {
    IMAGEVIEW_LOADED = 0,          // also a video without engine and other kinds: nothing to show
    IMAGEVIEW_NO_FRAME = 1,        // a video whose first frame is the engine's no-frame value
    IMAGEVIEW_NO_PATH = -1,
    IMAGEVIEW_DECODE_FAILED = -2,  // a still picture or GIF
    IMAGEVIEW_REFUSED = -3,        // the drawing or the video engine refused it, or its rights did
    IMAGEVIEW_UNKNOWN_FORMAT = -5, // kind known, format not
    IMAGEVIEW_MEDIA_PLAYER = -6,   // a video the platform's media player plays
    IMAGEVIEW_NOT_ALLOWED = -7,    // a type that may not be shown; a protected video refused playing
};

// LoadFile's flags: how a drawing is opened in the SVG view.
#define IMAGEVIEW_LOAD_SVG_FIT 0x1u       // fitted into the view
#define IMAGEVIEW_LOAD_SVG_STATIC 0x2u    // fitted, and shown without callbacks or input

class CImageView : public CBaseWnd {
public:
    CImageView();
    // Unloads everything; the window goes with the base.
    ~CImageView() override;

    // The child window over rect of parent; engine and svg (either may be
    // null) are the creator's shared objects, used for playing in place.
    BOOL Create(HWND parent, const RECT *rect, QVR_VideoEngine *engine, CSvgView *svg, COLORREF background);

    // Loads content; 1 when something can be shown, 0 on failure. *code
    // (may be null) receives an IMAGEVIEW_ result, except for a type word
    // of no known kind, which changes nothing at all. stillOnly asks for a
    // first frame without the engine or the SVG view; draw says whether it
    // is drawn before Play; flags are IMAGEVIEW_LOAD_ bits.
    BOOL LoadFile(LPCWSTR path, MEDIA_TYPE type, int *code, BOOL stillOnly, BOOL draw, DWORD flags);
    // Starts showing what is loaded: the animation, the video or the
    // drawing plays; 0, or IMAGEVIEW_NOT_ALLOWED when a protected video may
    // not be played.
    int Play();
    // value goes to the engine's pause call.
    void Pause(int value);
    void Resume();
    // Ends playing: the video leaves the engine, the drawing is closed; the
    // picture and the GIF decoder stay, so Resume plays the animation once
    // from its first frame.
    void Stop();
    // Forgets the content (the status icon and bitmap stay the caller's);
    // nothing is repainted.
    void Unload();
    // Unloads, then shows the handle (an HICON when icon is set, else an
    // HBITMAP) in place of content; 0 for a null handle, else 1.
    BOOL SetStatusIcon(HANDLE handle, BOOL icon, BOOL draw);
    void MoveToRect(RECT *rect) override;
    void MoveNoRedraw(const RECT *rect);
    void Show(BOOL show);

    // The natural size of a picture, drawing or video file, by which the
    // slide show lays out its regions: the information call's size; a
    // drawing without one gets the longer screen side both ways, anything
    // else the system icon size. 0 for a null size or a missing file.
    static BOOL GetContentSize(LPCWSTR path, MEDIA_TYPE type, SIZE *size);

    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override;
    const MSGMAP *GetMessageMap() const override;

    LRESULT OnSize(WPARAM wParam, LPARAM lParam);
    LRESULT OnEraseBkgnd(WPARAM wParam, LPARAM lParam);
    // A released key goes to the parent (sent), a tap too (posted), with the
    // point in this view's client coordinates.
    LRESULT OnKeyUp(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnTimer(WPARAM wParam, LPARAM lParam);
    // The video engine or the SVG view this view plays in reached the end.
    LRESULT OnPlayDone(WPARAM wParam, LPARAM lParam);

    struct GifCloser {
        void operator()(GIF_DECODER *decoder) const;
    };

    MEDIA_TYPE m_dwType = MEDIA_TYPE_UNKNOWN;
    // The still picture, a first frame, or the GIF decoder's current frame
    // (then the decoder's).
    PACKED_DIB *m_pPicture = nullptr;
    // The video frame captured at a pause, drawn in the picture's place.
    DibPtr m_pCaptured;
    std::unique_ptr<GIF_DECODER, GifCloser> m_pGif;
    int m_nNextFrame = 0;
    // Non-zero: the animation starts again after its last frame.
    int m_nLoop = 0;
    BOOL m_bTimer = FALSE;
    // What is left of the current GIF frame's time, ms; late frames make it
    // negative.
    int m_nRemainingDelay = 0;
    DWORD m_dwLastTick = 0;
    QVR_VideoEngine *m_pVideoEngine = nullptr;
    CSvgView *m_pSvgView = nullptr;
    CString m_strPath;
    BOOL m_bStillOnly = FALSE;
    BOOL m_bDraw = FALSE;
    int m_nPlayError = 0;
    HICON m_hStatusIcon = nullptr;
    HBITMAP m_hStatusBitmap = nullptr;
    COLORREF m_crBackground = 0;
    DWORD m_dwLoadFlags = 0;
    SIZE m_szContent{};
    // The video this view loaded into the engine, the drawing it opened in
    // the SVG view, until it stops or unloads them.
    BOOL m_bOwnVideo = FALSE;
    BOOL m_bOwnSvg = FALSE;

protected:
    static const MSGMAP s_messageMap;

private:
    // The engine and the SVG view are shared by every view of a slide: a
    // view drives them only for the video or drawing it put there, while
    // nobody else has taken them over.
    bool PlaysVideo() const;
    bool PlaysSvg() const;
    void FreePicture();
    void StopTimer();
    // The animation's place and clock, the loop and the still-only flag go
    // back to their start.
    void ForgetPlaying();
    BOOL LoadPicture(const SIZE &screen, int *code);
    BOOL LoadSvg(const SIZE &screen, int *code);
    BOOL LoadVideo(const SIZE &screen, int *code);
    // The picture's size turned to the content's orientation.
    SIZE TurnedBox(const SIZE &screen) const;
    // The next GIF frame, back to the first after the last one when the
    // animation loops; null past the end of one that does not.
    PACKED_DIB *NextGifFrame();
};
