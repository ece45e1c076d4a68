// CSvgView: the one window per process that plays an SVG drawing inside a
// form, through the SVG player library. The owner lays it out (parent, view
// rectangle, background) and sets the path, then opens, plays, stops, zooms
// and pans; the view reports the end of the drawing's play time and link
// activations to its parent.
#pragma once

#include <memory>

#include "core/framework/BaseWnd.h"
#include "core/text/CString.h"
#include "media/SvgPlayerLib.h"

// Posted to the parent (0, 0) when the play position passes the play time.
#define WM_SVG_PLAYEND 1225
// Sent to the parent for an activated link: wParam the address of the
// link's target (UTF-16, valid during the message), lParam the view.
#define WM_SVG_EVENT 1252

enum SVG_VIEW_STATE {
    SVG_STATE_OPEN = 0,  // opened, never played
    SVG_STATE_CLOSED = 1,
    SVG_STATE_STOPPED = 2,
    SVG_STATE_PLAYING = 3,
    SVG_STATE_PAUSED = 4,
};

// OpenFile flags.
#define SVG_OPEN_DISPLAY_ONLY 1u  // no callbacks and no input
#define SVG_OPEN_FIT 2u           // fit the drawing into the view

// Interaction modes: mouse and keys go to the drawing, or dragging pans it.
enum { SVG_MODE_DRAWING = 0, SVG_MODE_PAN = 1 };

// The largest total pan, in pixels, either way on either axis.
#define SVG_PAN_LIMIT 10000

// Zoom steps run from -SVG_ZOOM_LIMIT to SVG_ZOOM_LIMIT, each the player's.
#define SVG_ZOOM_LIMIT VX_ZOOM_STEPS

class CSvgView : public CBaseWnd {
public:
    // The shared view, made on first use together with loading the player
    // library from folder + "Vextor.dll" (by bare name without a folder);
    // null when the library cannot be loaded.
    static CSvgView *GetInstance(LPCWSTR folder);
    // Deletes the shared view: its file is closed, its player released and
    // the library unloaded.
    static void ReleaseInstance();

    ~CSvgView() override;

    // 0 ok, -1 on failure.
    int OpenFile(LPCWSTR path, DWORD flags);
    // 1 when playing, else 0.
    int Play();
    // 0 without a player or when pausing fails, else 1.
    int Pause();
    // Always 1.
    int CloseFile();
    // Back to the drawing's start, kept open; Play then plays it from there.
    // 1 when stopped (or already), 0 without a player or when the player
    // refuses. Pan mode ends either way.
    int Stop();
    // Whether one more step in (non-zero) or out stays within the limit.
    BOOL CanZoom(BOOL in) const;
    // One step in or out about the centre of the view, ending pan mode. 0
    // for a drawing that is closed or was never played, without a player,
    // at the limit, or when the player refuses (the step is then taken all
    // the same); else 1.
    int Zoom(BOOL in);
    // Pen drags pan the drawing from the next press on; 0 for a drawing that
    // is closed or was never played, or without a player; else 1.
    int EnterPanMode();
    // The pen goes to the drawing again, counted as up.
    void LeavePanMode();
    // Makes the child window when it does not exist; 1 ok.
    int Create();

    void SetParent(HWND parent) { m_hParent = parent; }
    void SetViewRect(const RECT &rect) { m_rcView = rect; }
    void SetPath(LPCWSTR path) { m_strPath = path; }
    void SetBackground(COLORREF color) { m_crBackground = color; }
    void SetInteractionMode(int mode) { m_nMode = mode; }
    // The owner (the window's parent and the receiver of its notices), the
    // view rectangle in it and the background.
    void SetLayout(HWND owner, int left, int top, int right, int bottom, COLORREF background);

    int GetState() const { return m_nState; }
    int GetPlayTime() const { return m_nPlayTime; }
    const CString &GetFontPath() const { return m_strFontPath; }
    POINT GetPanTotal() const { return {m_nPanX, m_nPanY}; }
    int GetInteractionMode() const { return m_nMode; }
    int GetZoomStep() const { return m_nZoomStep; }

    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override;
    const MSGMAP *GetMessageMap() const override;

    // The player's callbacks, also used for first frames without a view.
    static int FillCallback(VX_FRAME_BUFFER *frame, const VX_RECT *area, VX_CALLBACK_CONTEXT *context);
    static int FrameReadyCallback(VX_FRAME_BUFFER *frame, VX_CALLBACK_CONTEXT *context);
    static int EventCallback(VX_CALLBACK_CONTEXT *context, int kind, WPARAM code);

    LRESULT OnEraseBkgnd(WPARAM wParam, LPARAM lParam);
    LRESULT OnSize(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseMove(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonUp(WPARAM wParam, LPARAM lParam);
    LRESULT OnKeyUp(WPARAM wParam, LPARAM lParam);
    LRESULT OnKillFocus(WPARAM wParam, LPARAM lParam);

protected:
    static const MSGMAP s_messageMap;

private:
    enum MouseState { kMouseDown = 1, kMouseUp = 2, kMouseMovedFree = 3, kMouseDragging = 4 };

    CSvgView();

    int ViewWidth() const { return m_rcView.right - m_rcView.left; }
    int ViewHeight() const { return m_rcView.bottom - m_rcView.top; }
    // A frame buffer of the view's size; a cleared record when it cannot be
    // had.
    void AllocFrameBuffer();
    void FreeFrameBuffer();
    // Context, event callback and display record for the current frame
    // buffer; 0 when the player took them.
    int SetUpDisplay();
    bool TakesInput() const;
    // A drawing opened and never played has no window yet to zoom or pan.
    bool HasPlayed() const;
    void DrawFrame(const VX_FRAME_BUFFER &frame);

    CSvgPlayerLib &m_lib;
    HWND m_hParent = nullptr;
    int m_nState = SVG_STATE_CLOSED;
    VX_PLAYER m_hPlayer = nullptr;
    VX_FILE m_hFile = nullptr;
    RECT m_rcView{};
    CString m_strPath;
    CString m_strFontPath;
    COLORREF m_crBackground = 0xFFFFFF;
    int m_nPlayTime = 0;
    int m_nMode = SVG_MODE_DRAWING;
    VX_FRAME_BUFFER m_frame{};
    std::unique_ptr<BYTE[]> m_pixels;
    POINT m_ptLast{};
    POINT m_ptCurrent{};
    int m_nPanX = 0;
    int m_nPanY = 0;
    int m_nZoomStep = 0;
    int m_nMouseState = kMouseUp;
    DWORD m_dwOpenFlags = 0;
    VX_CALLBACK_CONTEXT m_context{};
    VX_DISPLAY m_display{};
    // The end of the play time is reported once per opened drawing.
    bool m_bEndPosted = false;
};
