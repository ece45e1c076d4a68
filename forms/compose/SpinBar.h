// The small duration control under each slide of the timing grid: a
// decrease arrow, the duration as a label, an increase arrow and, for a
// slide with a sound, the sound mark. Arrow taps and label taps go to the
// grid, which keeps the durations.
#pragma once

#include "core/framework/BaseWnd.h"
#include "platform/windows.h"

enum : int {
    SPIN_BOTH = 0,
    SPIN_AT_MINIMUM = 1,
    SPIN_AT_MAXIMUM = 2,
    SPIN_INACTIVE = 3,
};

// The style of the label and of the grid's duration editor: child, visible,
// border, tab stop, digits only, right-aligned.
constexpr DWORD SPIN_LABEL_STYLE = 0x50812002;

class CSpinBar : public CBaseWnd {
public:
    CSpinBar() = default;
    ~CSpinBar() override = default;

    BOOL OnCreate() override;
    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override;
    const MSGMAP *GetMessageMap() const override;

    // A child "SpinBar" of the grid, with its label.
    BOOL Create(HINSTANCE instance, HWND grid, const RECT *rect);
    // Arrow taps: WM_MMS_SPIN to the grid unless the arrow is greyed.
    LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
    // Places the areas and the label for the current client rectangle.
    void Layout();

    void SetState(int state);
    // At most 19 characters; while the label has the focus a final "s" is
    // left off.
    void SetText(LPCWSTR text);
    void SetIndex(int index) { m_nIndex = index; }
    void SetSound(BOOL sound);

    int m_nState = SPIN_INACTIVE;
    int m_nIndex = 0;
    BOOL m_bSound = FALSE;
    WCHAR m_szText[20]{};
    RECT m_rcText{};
    RECT m_rcDecrease{};
    RECT m_rcIncrease{};
    HWND m_hLabel = nullptr;

protected:
    static const MSGMAP s_messageMap;
};
