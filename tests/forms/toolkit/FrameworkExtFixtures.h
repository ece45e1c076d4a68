// What the framework extension tests share: the test image's dialogs and
// their places in dialog units, probes of the framework classes, and a
// full-screen host of a scrolled child dialog.
#pragma once

#include <cstdint>
#include <vector>

#include "TestImage.h"
#include "ToolkitFixtures.h"
#include "core/framework/Global.h"
#include "core/framework/UiUtils.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/shell.h"

namespace framework_ext {

// WM_SETTINGCHANGE's wParam when the screen may have turned.
constexpr WPARAM kScreenChanged = 0x3002;

inline HINSTANCE TestImage()
{
    return GetModuleHandleW(nullptr);
}

inline bool SameRect(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Dialog units of the dialog in pixels.
inline RECT Units(HWND dialog, RECT units)
{
    MapDialogRect(dialog, &units);
    return units;
}

// A control's rectangle in its dialog's client coordinates.
inline RECT ChildRect(HWND dialog, int id)
{
    RECT rect = Auto_GetRect(GetDlgItem(dialog, id));
    Ui_ScreenToClientRect(dialog, &rect);
    return rect;
}

inline SCROLLINFO ScrollState(HWND hwnd)
{
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    GetScrollInfo(hwnd, SB_VERT, &info);
    return info;
}

struct ControlPlace {
    int id;
    RECT units;
};

// The test image's two-template dialog (TestImage.rc).
constexpr RECT kPortraitList{4, 30, 116, 80};
constexpr RECT kLandscapeList{4, 22, 78, 82};
constexpr ControlPlace kLandscapePlaces[] = {
    {IDC_FW_TEXT, {4, 6, 94, 16}},
    {IDC_FW_LIST, kLandscapeList},
    {IDOK, {106, 90, 156, 104}},
};
constexpr POINT kLandscapeIcon{136, 4};
constexpr RECT kLandscapeCombo{82, 30, 156, 90};
// The scrolled dialog's.
constexpr RECT kScrollTop{4, 4, 104, 14};
constexpr ControlPlace kScrollLandscapePlaces[] = {
    {IDC_FW_TOP, {40, 6, 140, 16}},
    {IDC_FW_MIDDLE, {40, 150, 140, 160}},
    {IDC_FW_BOTTOM, {40, 286, 140, 296}},
};

// An icon as drawn at 32 x 32 on white, to tell icons apart.
using IconImage = std::vector<uint32_t>;

inline IconImage DrawnIcon(HICON icon)
{
    toolkit_fixtures::DrawTarget target(32, 32);
    RECT all{0, 0, 32, 32};
    FillRect(target.Dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawIconEx(target.Dc(), 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL);
    IconImage pixels;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            pixels.push_back(target.At(x, y));
    return pixels;
}

inline IconImage ResourceIcon(UINT id)
{
    HICON icon = LoadIconW(TestImage(), MAKEINTRESOURCEW(id));
    IconImage image = DrawnIcon(icon);
    DestroyIcon(icon);
    return image;
}

inline HICON StaticIcon(HWND control)
{
    return reinterpret_cast<HICON>(SendMessageW(control, STM_GETIMAGE, IMAGE_ICON, 0));
}

// A window whose creation answers createResult.
class ProbeWnd : public CBaseWnd {
public:
    BOOL OnCreate() override { return createResult; }
    BOOL createResult = TRUE;
};

// A dialog that records how WM_INITDIALOG found it.
class ProbeDialog : public CBaseDialog {
public:
    const MSGMAP *GetMessageMap() const override { return &s_probeMap; }
    BOOL OnCreate() override { return createResult; }

    LRESULT OnInitDialog(WPARAM, LPARAM)
    {
        boundAtInit = GetWindowLongPtrW(m_hWnd, GWLP_USERDATA) == LONG_PTR(static_cast<CBaseWnd *>(this));
        countAtInit = QVR_Global::GetGlobal()->m_nModalDialogs;
        return 0;
    }

    BOOL createResult = TRUE;
    bool boundAtInit = false;
    LONG countAtInit = -1;

private:
    static const MSGMAP_ENTRY s_entries[];
    static const MSGMAP s_probeMap;
};

inline const MSGMAP_ENTRY ProbeDialog::s_entries[] = {
    MsgMap_First(),
    MsgMap_Message<&ProbeDialog::OnInitDialog>(WM_INITDIALOG),
    MsgMap_End(),
};
inline const MSGMAP ProbeDialog::s_probeMap = {&CBaseDialog::s_messageMap, ProbeDialog::s_entries};

// A plain framework dialog of the test image, modeless, for the test's life.
class LiveDialog {
public:
    explicit LiveDialog(UINT templateId) { EXPECT_TRUE(m_dialog.Create(TestImage(), nullptr, templateId)); }
    HWND Hwnd() const { return m_dialog.m_hWnd; }
    HWND Item(int id) const { return GetDlgItem(m_dialog.m_hWnd, id); }

private:
    CBaseDialog m_dialog;
};

class RotatingWnd : public CRotatableWnd {
public:
    LRESULT Relayout() override
    {
        ++relayouts;
        return 0;
    }
    int relayouts = 0;
};

// Shows all but the bottom 40 pixels of its parent, across its width.
class ScrollingDialog : public CScrollDialog {
public:
    ScrollingDialog() : CScrollDialog(IDD_FW_SCROLL_PORTRAIT, IDD_FW_SCROLL_LANDSCAPE) {}

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam) override
    {
        CScrollDialog::OnInitDialog(wParam, lParam);
        ResetScrollRange();
        return 0;
    }
    void PlaceWindow() override
    {
        ++placements;
        RECT parent{};
        ::GetClientRect(GetParent(), &parent);
        MoveWindow(m_hWnd, 0, 0, parent.right, parent.bottom - 40, TRUE);
    }
    int GetPageHeight() override
    {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        return client.bottom;
    }

    int placements = 0;
};

// A full-screen window holding a scrolled dialog of the screen's
// orientation; as a form does, it follows the screen and passes its
// settings changes down.
class ScrollHost : public CBaseWnd {
public:
    ScrollHost()
    {
        EXPECT_TRUE(CreateEx(0, u"FwScrollHost", u"", WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                             GetSystemMetrics(SM_CYSCREEN), TestImage(), nullptr, nullptr));
        EXPECT_TRUE(m_dialog.Create(TestImage(), m_hWnd,
                                    Ui_IsPortrait() ? IDD_FW_SCROLL_PORTRAIT : IDD_FW_SCROLL_LANDSCAPE));
    }
    const MSGMAP *GetMessageMap() const override { return &s_hostMap; }
    ScrollingDialog &Dialog() { return m_dialog; }

    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam)
    {
        MoveWindow(m_hWnd, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), TRUE);
        return ::SendMessageW(m_dialog.m_hWnd, WM_SETTINGCHANGE, wParam, lParam);
    }

private:
    ScrollingDialog m_dialog;

    static const MSGMAP_ENTRY s_entries[];
    static const MSGMAP s_hostMap;
};

inline const MSGMAP_ENTRY ScrollHost::s_entries[] = {
    MsgMap_First(),
    MsgMap_Message<&ScrollHost::OnSettingChange>(WM_SETTINGCHANGE),
    MsgMap_End(),
};
inline const MSGMAP ScrollHost::s_hostMap = {&CBaseWnd::s_messageMap, ScrollHost::s_entries};

// A fresh device at 240 x 320 with the DPI read from the screen, as the forms
// library reads it when it starts; the DPI is put back afterwards.
class FrameworkExt : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        m_dpiX = g_nDpiX;
        m_dpiY = g_nDpiY;
        Auto_ClearResponders();
        UseScreen(240, 320, 96);
    }
    void TearDown() override
    {
        Auto_ClearResponders();
        g_nDpiX = m_dpiX;
        g_nDpiY = m_dpiY;
        ToolkitTest::TearDown();
    }

    static void UseScreen(int width, int height, int dpi)
    {
        Auto_SetScreen(width, height, dpi);
        g_nDpiX = g_nDpiY = 0;
        Ui_InitScreenDpi();
    }

private:
    int m_dpiX = 0;
    int m_dpiY = 0;
};

}  // namespace framework_ext
