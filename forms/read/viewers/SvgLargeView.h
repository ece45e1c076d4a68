// CSVGLargeView: a child window that shows one SVG drawing through the
// shared SVG view, with a player bar along its bottom: play or pause, stop,
// zoom in and out, a pan toggle and restart. It follows the drawing's links
// by the read side's link rule, the drawing's own folder being the document's.
// The preview and the SVG dialog host it.
#pragma once

#include <memory>

#include "core/framework/BaseWnd.h"
#include "core/text/CString.h"
#include "media/ImageFile.h"

class CSvgView;
class CToolbar;

#define SVGLARGEVIEW_CLASS u"SVGLargeView_Class"

// The buttons that are no separators, in their order, each with a tooltip.
#define SVGLARGEVIEW_TIP_COUNT 6

class CSVGLargeView : public CBaseWnd {
public:
    CSVGLargeView();
    // Closes the drawing in the shared view (which stays) and destroys the
    // window and its bar.
    ~CSVGLargeView() override;

    // The window over rect of parent and its player bar; 0 when either
    // cannot be made.
    BOOL Create(HINSTANCE module, const RECT *rect, HWND parent);
    // Opens the drawing and, with play, plays it. 0 for a null path, a file
    // that does not exist, no window or no form open; else 1, also when the
    // drawing cannot be opened (its first frame or its placeholder shows).
    BOOL LoadFile(LPCWSTR path, BOOL play);
    // Moves the view; the bar and the drawing follow.
    void MoveToRect(RECT *rect) override;
    // Zoom in and out as far as the view allows; the pan button unchecked.
    void UpdateZoomButtons();

    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override;
    const MSGMAP *GetMessageMap() const override;

    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);
    LRESULT OnKillFocus(WPARAM wParam, LPARAM lParam);
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam);
    LRESULT OnNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnKeyUp(WPARAM wParam, LPARAM lParam);
    LRESULT OnPlayDone(WPARAM wParam, LPARAM lParam);
    // A link of the drawing was activated: wParam its target, lParam the
    // SVG view.
    LRESULT OnLink(WPARAM wParam, LPARAM lParam);
    // The bar's commands, IDM_PLAYER_PLAY to IDM_PLAYER_RESTART.
    LRESULT OnPlayerCommand(WPARAM wParam, LPARAM lParam);

    // The shared view, not owned; null when the player cannot be loaded.
    CSvgView *m_pSvgView = nullptr;
    CString m_strPath;
    DibPtr m_pFirstFrame;
    std::unique_ptr<CToolbar> m_pToolbar;
    CString m_strTips[SVGLARGEVIEW_TIP_COUNT];
    LPCWSTR m_pszTips[SVGLARGEVIEW_TIP_COUNT]{};
    BOOL m_bTooltipShown = FALSE;

protected:
    static const MSGMAP s_messageMap;

private:
    // The client area less the bar, less the side margins (scaled when
    // drawing, as they are when painted).
    RECT DrawingArea(BOOL scaled) const;
    BOOL CreateToolbar();
    // The first button and the tooltips for playing (pause) or not (play).
    void ShowPlaying(BOOL playing);
    // Zoom and pan wait for a drawing that has played.
    bool CanMove() const;
    // Opens the drawing again when it was closed; 1 when it is open.
    bool Reopen();
    // A web address or another file of the drawing's folder opens only
    // after the person said yes.
    void AskAndOpen(LPCWSTR target, LPCWSTR folder);
};
