// CHyperTextCtrl: the read-only text view "zelHyperTextCtrl". The text is
// laid out into word-wrapped lines of segments (plain text, links,
// emoticons); the visible part becomes runs, rectangles in the client area
// that painting and hit tests use. Links can be tapped, held and walked
// with the keys; emoticon codes show as animated pictures of the emoticon
// player; the control manages its own scroll bars or scrolls a text that
// does not fit by itself.
#pragma once

#include <memory>
#include <vector>

#include "core/framework/BaseWnd.h"
#include "forms/toolkit/EmoticonPlayer.h"
#include "forms/toolkit/GdiHolders.h"
#include "forms/toolkit/HyperLink.h"

#define HYPERTEXT_CLASS u"zelHyperTextCtrl"

// To the control itself with wParam 1: activate the focused link. To the
// parent after the user scrolled: wParam 2, lParam 1 vertical, 0 horizontal.
#define WM_HYPERTEXT_ACTIVATE 1229
// Sent to the parent: wParam a copy of the chosen CHyperLink, valid during
// the call; lParam the point on the screen (MAKELPARAM), or 0.
#define WM_HYPERTEXT_LINK 1250
// Posted to the parent for a tap beside the links.
#define WM_HYPERTEXT_CLICK 1280
// Sent to the parent when a link gets the focus: wParam the CHyperLink.
#define WM_HYPERTEXT_FOCUS 1318

// Behaviour flags given at creation.
#define HTF_EMOTICONS 0x100
#define HTF_MANAGED_BARS 0x600  // both bits: the control manages its bars
#define HTF_KEYS_TO_PARENT 0x800
#define HTF_DETECT_LINKS 0x1000
#define HTF_LINK_NAVIGATION 0x2000

// Window style bits of the control.
#define HTS_WRAP 0x1
#define HTS_SCROLLBARS 0x2
#define HTS_UNDERLINE_LINKS 0x4
#define HTS_UNDERLINE_FOCUS 0x8
#define HTS_FRAME_FOCUS 0x10

// The automatic scroll's timer.
#define HYPERTEXT_SCROLL_TIMER 0xFFFF

// Characters first..last (inclusive) of the text, of one kind.
struct HT_SEGMENT {
    int first;
    int last;
    int emoticon;
    int isEmoticon;
    CHyperLink *link;
};

struct HT_LINE {
    std::vector<HT_SEGMENT> segments;
    int first;  // the line's first character
    int last;   // its last, its break included
    int height;
};

// The drawn part of a segment; runs of one link are chained across rows.
struct HT_RUN {
    HT_SEGMENT segment;
    RECT rect;
    int firstChar;
    int charCount;
    HT_RUN *prev;
    HT_RUN *next;
};

// {widest line, total height, single line} of a measured text.
struct HT_MEASURE {
    int widest;
    int height;
    int singleLine;
};

class CHyperTextCtrl : public CBaseWnd {
public:
    CHyperTextCtrl();
    ~CHyperTextCtrl() override;

    // Keeps the flags and creates the child window with style | 3 in the
    // rectangle, else in the parent's whole client area. FALSE without a
    // parent, a rectangle, or when the window cannot be made.
    BOOL Create(HWND parent, const RECT *rect, DWORD style, DWORD flags);
    // The forms' font: kind 4 at the point size, owned by the control, with
    // the colours; the emoticon spacing and the link fonts follow.
    void SetFont(COLORREF textColor, COLORREF bkColor, int pointSize);
    // Lays the text out at width (and width2 when above 0) with the forms'
    // font at the point size, emoticon codes counted as their spaces. FALSE
    // for a point size or width below 1 or an empty text.
    BOOL MeasureText(const CString &text, int pointSize, int width, int width2, HT_MEASURE *out,
                     HT_MEASURE *out2);
    // Moves the window to (0, 0) with the rectangle's size; a focused link
    // still laid out gets the focus again. FALSE without window or rectangle.
    BOOL Resize(const RECT *rect);
    // Appends shown as one link to target (type 0: the target's own kind),
    // or a text with the links found in it, behind the text shown, and lays
    // the whole out again. AppendLink is FALSE when no link was made.
    BOOL AppendLink(const CString &target, const CString &shown, int type);
    void AppendText(const CString &text);
    // TRUE: a new text is not measured for the automatic scroll.
    void SetFixedLayout(BOOL fixed) { m_bNoMeasure = fixed; }
    // 1 when no automatic scroll runs or it has reached the text's end.
    BOOL IsAutoScrollDone() const;

    // The link that has the focus, or null.
    const CHyperLink *GetFocusedLink() const { return m_pFocusLink; }
    const CHyperLinkList &GetLinks() const { return m_links; }
    const std::vector<HT_LINE> &GetLines() const { return m_lines; }
    const std::vector<std::vector<HT_RUN>> &GetRuns() const { return m_runs; }
    CEmoticonPlayer *GetPlayer() const { return m_pPlayer.get(); }
    HFONT GetLinkFont() const { return m_linkFont.Get(); }
    HFONT GetFocusFont() const { return m_focusFont.Get(); }
    int GetVerticalOffset() const { return m_nVOffset; }
    int GetTotalHeight() const { return m_nTotalHeight; }
    int GetWidestLine() const { return m_nWidest; }

    LRESULT OnPaint(WPARAM wParam, LPARAM lParam) override;
    BOOL OnCreate() override;
    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override;
    const MSGMAP *GetMessageMap() const override;

    LRESULT OnSize(WPARAM wParam, LPARAM lParam);
    LRESULT OnShowWindow(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetTextLength(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetFont(WPARAM wParam, LPARAM lParam);
    LRESULT OnEraseBkgnd(WPARAM wParam, LPARAM lParam);
    LRESULT OnHScroll(WPARAM wParam, LPARAM lParam);
    LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);
    LRESULT OnCaptureChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseMove(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonUp(WPARAM wParam, LPARAM lParam);
    LRESULT OnKeyUp(WPARAM wParam, LPARAM lParam);
    LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnGesture(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivateLink(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);
    LRESULT OnTimer(WPARAM wParam, LPARAM lParam);

protected:
    static const MSGMAP s_messageMap;
    // The memory DC for a window DC; a test may make none.
    virtual HDC MakeMemoryDc(HDC windowDc);

private:
    // Fonts and the text's measure.
    HFONT GetFont() const;
    BOOL RebuildFonts();
    void RecomputeEmoticonSpacing();
    void ReleaseFont();
    BOOL MeasureSingleLine();
    // Layout.
    void Relayout(BOOL redraw);
    bool LayoutLines(HDC dc, int width, int clientHeight, bool wrap, bool restartable);
    void SplitLine(HT_LINE &line, int visibleEnd);
    int GetLineHeight(int first, int last, int textHeight) const;
    void SetScrollBars(const RECT &client);
    void BuildRuns();
    void ChainLinkRuns();
    void StartAutoScroll();
    void StopAutoScroll();
    bool ManagesBars() const { return (m_dwFlags & HTF_MANAGED_BARS) == HTF_MANAGED_BARS; }
    bool Navigates() const { return (m_dwFlags & HTF_LINK_NAVIGATION) != 0; }
    // Painting.
    void DrawRuns(HDC dc);
    void DrawLinkRuns(HDC dc, bool focused);
    // Links in use.
    void SetFocusLink(HT_RUN *run);
    void ClearFocusLink();
    void TapAt(POINT point, BOOL hold);
    void Navigate(BOOL backward);
    void BringIntoView(CHyperLink *link);
    HT_RUN *FindRunOfLink(size_t firstRow, size_t endRow, const CHyperLink *link);
    HT_RUN *FindFirstOtherLinkRun(size_t firstRow, size_t endRow);
    HT_RUN *HitRun(POINT point);
    void RefocusAfterScroll(CHyperLink *previous);
    int FirstVisibleChar() const;
    // Sends a scroll request to the control; FALSE when the control is gone.
    BOOL ScrollLine(BOOL up);
    void Pan(const GESTUREINFO &info);
    LRESULT Scroll(int bar, WPARAM wParam);

    CHyperLinkList m_links;
    std::vector<HT_LINE> m_lines;
    std::vector<std::vector<HT_RUN>> m_runs;
    std::unique_ptr<CEmoticonPlayer> m_pPlayer;
    std::unique_ptr<CGrowArray> m_pPositions;
    int m_nEmoticons = 0;
    UINT_PTR m_nScrollTimer = 0;
    UINT m_nScrollInterval = 0;
    DWORD m_dwScrollStart = 0;
    DWORD m_dwScrollDelay = 0;
    BOOL m_bAutoScrollDone = FALSE;
    MemoryDc m_memDc;
    COLORREF m_bkColor;
    COLORREF m_textColor;
    COLORREF m_linkColor = 0xFF0000;
    COLORREF m_focusColor = 0xFF0000;
    int m_nWidest = 0;
    int m_nTotalHeight = 0;
    int m_nVPercent = 0;
    int m_nHPercent = 0;
    HFONT m_hFont = nullptr;
    BOOL m_bOwnsFont = FALSE;
    FontHandle m_linkFont;
    FontHandle m_focusFont;
    int m_nPointSize = 12;
    BOOL m_bSizeByPoints = FALSE;
    BOOL m_bSeveralLines = FALSE;
    BOOL m_bTooWide = FALSE;
    BOOL m_bNoMeasure = FALSE;
    HT_RUN *m_pFocusRun = nullptr;
    CHyperLink *m_pFocusLink = nullptr;
    int m_nHOffset = 0;
    int m_nVOffset = 0;
    int m_nClientHeight = 0;
    DWORD m_dwFlags = 0;
    BOOL m_bEnterPressed = FALSE;
    BOOL m_bPanArmed = FALSE;
    POINT m_ptPan{};
    BOOL m_bInLayout = FALSE;
    // Resize lays out again without repainting.
    BOOL m_bResizing = FALSE;
    // While OnPaint runs, focus drawing goes into the memory DC.
    BOOL m_bPainting = FALSE;
};
