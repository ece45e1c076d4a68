// The thin scroll host at the compose frame's right edge: its scroll bar
// moves the header area, which the frame scrolls when the host tells it how
// far the bar moved.
#pragma once

#include "core/framework/BaseWnd.h"
#include "platform/windows.h"

#define COMPOSER_SCROLL_CLASS u"COMPOSER_SCROLL_WND"

class CComposerScrollWnd : public CBaseWnd {
public:
    ~CComposerScrollWnd() override = default;
    const MSGMAP *GetMessageMap() const override;

    // A visible child of parent on the rectangle, with a vertical scroll bar;
    // every gesture is enabled for it when the gesture interface is loaded.
    BOOL Create(HWND parent, const RECT &rect, HINSTANCE module);
    // Moves the bar by the request in LOWORD(wParam) from the position in
    // HIWORD(wParam) and sends the parent WM_VSCROLL (1, how far it moved);
    // the parent's answer, or 0 when the bar stays.
    LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);

protected:
    static const MSGMAP s_messageMap;
};
