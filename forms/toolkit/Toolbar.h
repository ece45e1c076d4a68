// The strip of buttons at the bottom of the players, the recorder, the
// views and the compose window: CToolbar wraps a platform toolbar and owns
// the small windows placed on it, a time bar (CToolbarProgressBar) that shows
// how far a clip has played, and plain texts (CToolbarStaticText). The
// toolbar's commands reach its parent as WM_COMMAND.
#pragma once

#include "core/framework/BaseWnd.h"
#include "core/text/CString.h"
#include "core/text/PointerList.h"
#include "platform/commctrl.h"

// The player bar: its control id, the commands of its buttons and the
// images of the strip they show (resource IDB_PLAYER_STRIP).
#define IDC_PLAYER_TOOLBAR 40499
#define IDM_PLAYER_PLAY 40500
#define IDM_PLAYER_PAUSE 40501
#define IDM_PLAYER_STOP 40502
// The drawing player's further buttons.
#define IDM_PLAYER_ZOOM_IN 40503
#define IDM_PLAYER_ZOOM_OUT 40504
#define IDM_PLAYER_PAN 40505
#define IDM_PLAYER_RESTART 40506
#define IDM_PLAYER_NEXT 40739
#define IDM_PLAYER_PREVIOUS 40740
#define IDM_PLAYER_FULL_SCREEN 40820
#define PLAYER_IMAGE_NEXT 34
#define PLAYER_IMAGE_PREVIOUS 35
#define PLAYER_IMAGE_FULL_SCREEN 44
#define PLAYER_IMAGE_PAUSE 45
#define PLAYER_IMAGE_STOP 46
#define PLAYER_IMAGE_ZOOM_IN 47
#define PLAYER_IMAGE_ZOOM_OUT 48
#define PLAYER_IMAGE_PAN 49
#define PLAYER_IMAGE_RESTART 50
#define PLAYER_IMAGE_PLAY 51

// A tap on a toolbar text, to the toolbar's parent; lParam the screen point,
// x in the low and y in the high 16 bits.
#define IDM_TOOLBAR_TEXT_TAPPED 40750

#define TOOLBAR_PROGRESSBAR_CLASS u"TOOLBAR_PROGRESSBAR_CLASS"
#define TOOLBAR_STATICTEXT_CLASS u"TOOLBAR_STATICTEXT_CLASS"

// Time bar styles.
#define PROGRESSBAR_STYLE_TWO_LINES 1  // elapsed above total, right of the bar
#define PROGRESSBAR_STYLE_ONE_LINE 2   // elapsed only, right of the bar

// The time bar: a bar filled as far as the position has come, with the
// elapsed and total times (or one single time) beside it, in milliseconds.
class CToolbarProgressBar : public CBaseWnd {
public:
    // Margins 5 x 8 at 96 DPI, the button face behind, two time lines.
    CToolbarProgressBar();
    CToolbarProgressBar(int marginX, int marginY, COLORREF background, int total, UINT style);

    BOOL OnCreate() override;
    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override;
    const MSGMAP *GetMessageMap() const override;

    // 0 for (-1, -1) and while the window is disabled; 1 otherwise, and the
    // bar repaints when the pair changed, its window text then "elapsed /
    // total" as drawn.
    virtual BOOL SetPosition(int position, int total);
    virtual void DrawTime(HDC dc);
    // The bar and the time rectangles from the client rectangle.
    virtual void Layout();

    // The time rectangles again for the style; the bar stays.
    void SetStyle(UINT style);
    // One time in milliseconds shown in place of elapsed and total; 0 goes
    // back to them.
    void SetTimeTextMode(int milliseconds);
    void DrawSingleTime(HDC dc);
    // The times as the bar shows them, "mm:ss".
    CString ElapsedText() const;
    CString TotalText() const;

    LRESULT OnEraseBkgnd(WPARAM wParam, LPARAM lParam);

    RECT m_rcBar{};
    RECT m_rcTime1{};
    RECT m_rcTime2{};
    int m_total = 0;
    int m_position = 0;
    int m_singleTime = 0;
    int m_marginX;
    int m_marginY;
    COLORREF m_bkColor;
    UINT m_style;
    // The position went back since the last paint.
    BOOL m_eraseBar = FALSE;

protected:
    static const MSGMAP s_messageMap;

private:
    void LayoutTimes();
    static CString TimeText(int seconds);
    void DrawTimeText(HDC dc, const CString &text, const RECT &rect);
};

// A line of text on the toolbar; a tap on it tells the toolbar's parent
// where (IDM_TOOLBAR_TEXT_TAPPED).
class CToolbarStaticText : public CBaseWnd {
public:
    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override;
    const MSGMAP *GetMessageMap() const override;

    // A null text changes nothing; format: DrawText flags.
    void SetText(LPCWSTR text, UINT format);

    LRESULT OnEraseBkgnd(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);

    CString m_text;
    UINT m_format = 0;

protected:
    static const MSGMAP s_messageMap;
};

// Every operation on a toolbar without a window returns 0.
class CToolbar {
public:
    CToolbar() = default;
    // Deletes the child controls, then destroys the toolbar window.
    virtual ~CToolbar();
    CToolbar(const CToolbar &) = delete;
    CToolbar &operator=(const CToolbar &) = delete;

    // CreateToolbarEx on parent with the strip bitmapId of instance; the
    // toolbar then hands the focus to its parent (Toolbar_SubclassProc).
    BOOL Create(HWND parent, UINT id, int bitmapCount, HINSTANCE instance, UINT bitmapId, const TBBUTTON *buttons,
                int buttonCount, DWORD style, int buttonWidth, int buttonHeight, int bitmapWidth, int bitmapHeight);
    // Text i goes to the i-th button that is not a separator; 0 without
    // texts or count. Both argument orders are in use.
    BOOL SetToolTips(LPCWSTR *texts, int count);
    BOOL SetToolTips(int count, LPCWSTR *texts);
    BOOL CheckButton(UINT command, BOOL check);
    // A player bar's play button as pause (command and image) while playing,
    // else as play.
    BOOL ShowPlaying(BOOL playing);
    BOOL IsButtonChecked(UINT command);
    BOOL SetButtonInfo(UINT command, DWORD mask, int newCommand, int image, BYTE state, BYTE style, WORD width,
                       LPARAM data, LPWSTR text, int textLength);
    int GetHeight();
    // The tooltips of a player bar of mode 0-2 (Toolbar_CreatePlayerBar):
    // loaded into strings, their buffers put into texts (room for five
    // each), then set; playTip chooses the play button's text over the
    // pause button's. Any other mode does nothing.
    BOOL SetPlayerToolTips(CString *strings, LPCWSTR *texts, BOOL playTip, int mode);
    // A time bar at x, as high as the toolbar; it becomes the current one.
    // mode 1 is the only look there is. Null when it cannot be made.
    CToolbarProgressBar *AddProgressBar(int x, int width, int mode = 1);
    CToolbarStaticText *AddStaticText(int x, int width);

    HWND m_hToolbar = nullptr;
    HINSTANCE m_hResInstance = nullptr;
    CToolbarProgressBar *m_pProgressBar = nullptr;
    // The child controls, owned (CBaseWnd objects).
    CPointerList m_children{10};

private:
    // Creates the child's window at (x, 0) with the toolbar's height; the
    // child is deleted and false returned when that fails.
    bool AddChild(CBaseWnd *child, LPCWSTR className, int x, int width);
};

// The toolbar's window procedure while a CToolbar holds it: the focus goes
// on to the toolbar's parent; the previous procedure, kept in the window's
// user data, gets every message.
LRESULT Toolbar_SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// A player view's WM_NOTIFY from its bar: *shown is set while a tooltip
// shows, and when it goes the view's parent hears WM_MMS_TOOLTIP_CLOSED.
void Toolbar_FollowTooltip(HWND view, const NMHDR *header, BOOL *shown);

// The player bar along the bottom of parent's client area, 2 pixels (at 96
// DPI) above it, with the strip IDB_PLAYER_STRIP of instance:
//   mode 0: previous, next, separator, play, stop
//   mode 1: play, stop
//   mode 2: previous, next, separator, full screen, play, stop
// With progressOut, a time bar fills the width right of the buttons and is
// stored there (owned by the toolbar; null when it could not be made). Null,
// and nothing left behind, for another mode or when the toolbar fails.
CToolbar *Toolbar_CreatePlayerBar(HWND parent, HINSTANCE instance, CToolbarProgressBar **progressOut, int mode);
