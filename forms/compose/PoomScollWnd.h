// The narrow child at the right edge of the PIM field chooser that carries
// only its vertical scroll bar. It keeps the position and tells the chooser
// how far to move the check boxes; it never keeps the focus itself.
#pragma once

#include "core/framework/BaseWnd.h"

#define POOM_SCROLL_CLASS u"CPoomScollWnd"

class CPoomScollWnd : public CBaseWnd {
public:
    CPoomScollWnd() = default;
    ~CPoomScollWnd() override = default;

    const MSGMAP *GetMessageMap() const override;

    // Lines of 10 scaled pixels, pages of the client height, the thumb where
    // the request puts it; clamped to the range. A changed position is sent
    // to the parent as WM_VSCROLL with lParam the distance to move by. 0.
    LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);
    // Posts WM_MMS_SHOW_CARET (wParam the window that lost the focus) to the
    // parent, while the parent exists. 0.
    LRESULT OnSetFocus(WPARAM wParam, LPARAM lParam);

protected:
    static const MSGMAP s_messageMap;
};
