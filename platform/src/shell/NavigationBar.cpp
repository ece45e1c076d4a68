// The navigation bar: a topmost strip along the screen's top showing the
// active window's title and its title-bar button. It appears at a process's
// first shell call, so screens of programs that never call the shell stay
// as they were, and it never takes the activation from the window it serves.
#include <mutex>

#include "controls/Controls.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "shell/ShellFrame.h"
#include "shell/ShellUi.h"
#include "user/WindowManager.h"

namespace plat::shellui {

namespace {

// Posted by the window manager when the active window, a focus or a title
// changed.
constexpr UINT kLookAgain = WM_USER + 1;
// Posted to itself on a screen change, so every top-level window hears of the
// change before the panel's move is announced.
constexpr UINT kFollowScreen = WM_USER + 2;

constexpr int kHeight = 26;
constexpr int kTextMargin = 4;
constexpr int kButtonInset = 3;

class NavigationBar {
public:
    static NavigationBar &Get()
    {
        // Never destroyed: the bar lives as long as the process.
        static NavigationBar &bar = *new NavigationBar;
        return bar;
    }

    // Made again when it went with the thread that made it, so the shell
    // outlives any one thread of the process.
    void Create()
    {
        std::lock_guard lock(m_creating);
        if (m_hwnd && IsWindow(m_hwnd))
            return;
        m_hwnd = CreateShellWindow(SHNAVBAR_CLASS, Proc, RECT{});
        m_focus = nullptr;
        plat::wm::SetShellWindow(m_hwnd, kLookAgain);
        Place();
        Show();
        // The focus may already sit in a field a SIPPREF serves.
        PostMessageW(m_hwnd, kLookAgain, 0, 0);
    }

    HWND Window() const { return m_hwnd; }

    void Refresh()
    {
        if (!m_hwnd)
            return;
        if (GetWindowThreadProcessId(m_hwnd, nullptr) == GetCurrentThreadId())
            Show();
        else
            PostMessageW(m_hwnd, kLookAgain, 0, 0);
    }

private:
    static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        NavigationBar &bar = Get();
        switch (msg) {
        case WM_PAINT:
            bar.Paint();
            return 0;
        case WM_LBUTTONDOWN:
            bar.Press(PointOf(lParam));
            return 0;
        case WM_LBUTTONUP:
            bar.Release(PointOf(lParam));
            return 0;
        case kLookAgain:
            bar.LookAgain();
            return 0;
        case WM_SETTINGCHANGE:
            if (wParam == SETTINGCHANGE_RESET)
                PostMessageW(hwnd, kFollowScreen, 0, 0);
            return 0;
        case kFollowScreen:
            bar.Place();
            PanelFollowsScreen();
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        }
    }

    static POINT PointOf(LPARAM lParam) { return POINT{short(LOWORD(lParam)), short(HIWORD(lParam))}; }

    void Place()
    {
        SetWindowPos(m_hwnd, HWND_TOPMOST, 0, 0, GetSystemMetrics(SM_CXSCREEN), NavigationBarHeight(),
                     SWP_NOACTIVATE);
        InvalidateRect(m_hwnd, nullptr, TRUE);
    }

    void Show()
    {
        NavigationView view = CurrentNavigation();
        ShowWindow(m_hwnd, view.shown ? SW_SHOWNA : SW_HIDE);
        InvalidateRect(m_hwnd, nullptr, TRUE);
        // The soft-key bars' panel buttons follow the same window.
        bool sipButtonHidden = view.window && HidesSipButton(view.window);
        if (sipButtonHidden == m_sipButtonHidden)
            return;
        m_sipButtonHidden = sipButtonHidden;
        RepaintSoftKeyBars();
    }

    void LookAgain()
    {
        Show();
        HWND focus = GetFocus();
        if (focus == m_focus)
            return;
        m_focus = focus;
        PanelFollowsFocus();
        ApplySipPreference(focus);
    }

    void Paint()
    {
        plat::controls::PaintWith(m_hwnd, [this](HDC dc, const RECT &client) { Draw(dc, client); });
    }

    void Draw(HDC dc, const RECT &client)
    {
        NavigationView view = CurrentNavigation();
        FillRect(dc, &client, GetSysColorBrush(COLOR_ACTIVECAPTION));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
        HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        RECT title = client;
        title.left += ScreenPixels(kTextMargin);
        if (view.button)
            title.right = view.buttonRect.left;
        DrawTextW(dc, view.title.c_str(), int(view.title.size()), &title,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (view.button)
            PaintButton(dc, view);
        SelectObject(dc, oldFont);
    }

    void PaintButton(HDC dc, const NavigationView &view)
    {
        // The bar lies at the screen's origin: screen and client agree.
        int inset = ScreenPixels(kButtonInset);
        RECT face{view.buttonRect.left + inset, view.buttonRect.top + inset, view.buttonRect.right - inset,
                  view.buttonRect.bottom - inset};
        Outline(dc, face, GetSysColorBrush(COLOR_CAPTIONTEXT));
        LPCWSTR label = view.button == IDOK ? u"ok" : u"\u00d7";
        DrawTextW(dc, label, -1, &face, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }

    void Press(POINT pt)
    {
        NavigationView view = CurrentNavigation();
        m_pressed = view.button && Contains(view.buttonRect, pt);
        if (m_pressed)
            SetCapture(m_hwnd);
    }

    void Release(POINT pt)
    {
        if (!m_pressed)
            return;
        m_pressed = false;
        ReleaseCapture();
        NavigationView view = CurrentNavigation();
        if (view.button && Contains(view.buttonRect, pt))
            SendMessageW(view.window, WM_COMMAND, MAKEWPARAM(view.button, BN_CLICKED), 0);
    }

    std::recursive_mutex m_creating;
    HWND m_hwnd = nullptr;
    HWND m_focus = nullptr;
    bool m_pressed = false;
    bool m_sipButtonHidden = false;
};

}  // namespace

int ScreenPixels(int at96)
{
    return (at96 * plat::wm::GetScreen().dpi + 48) / 96;
}

bool Contains(const RECT &r, POINT pt)
{
    return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom;
}

void Outline(HDC dc, const RECT &r, HBRUSH brush)
{
    const RECT edges[] = {{r.left, r.top, r.right, r.top + 1},
                          {r.left, r.bottom - 1, r.right, r.bottom},
                          {r.left, r.top, r.left + 1, r.bottom},
                          {r.right - 1, r.top, r.right, r.bottom}};
    for (const RECT &edge : edges)
        FillRect(dc, &edge, brush);
}

HWND CreateShellWindow(LPCWSTR className, WNDPROC proc, const RECT &r)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = className;
    plat::wm::RegisterSystemClass(wc);
    return CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, className, nullptr, WS_POPUP, r.left, r.top,
                           r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
}

int NavigationBarHeight()
{
    return ScreenPixels(kHeight);
}

NavigationView CurrentNavigation()
{
    NavigationView view;
    if (!NavigationBar::Get().Window())
        return view;
    view.window = GetActiveWindow();
    view.shown = !HidesNavigationBar(view.window);
    if (!view.window)
        return view;
    // Read as the phone's shell, another process, reads it.
    view.title = plat::wm::StoredText(view.window);
    view.button = TitleButtonOf(view.window);
    if (view.button) {
        int height = NavigationBarHeight();
        int width = GetSystemMetrics(SM_CXSCREEN);
        view.buttonRect = RECT{width - height, 0, width, height};
    }
    return view;
}

void RefreshNavigationBar()
{
    NavigationBar::Get().Refresh();
}

void Touch()
{
    NavigationBar::Get().Create();
    CreatePanelWindow();
}

void DescribeTitleButton(HWND window, std::vector<plat::wm::ModalButton> *buttons)
{
    NavigationView view = CurrentNavigation();
    if (!view.shown || !view.button || view.window != TopLevelOf(window))
        return;
    buttons->push_back({view.button, view.button == IDOK ? u"ok" : u"cancel"});
}

bool PressTitleButton(HWND window, int id)
{
    NavigationView view = CurrentNavigation();
    if (!view.shown || view.button != id || view.window != TopLevelOf(window))
        return false;
    plat::wm::Click(view.ButtonCentre());
    return true;
}

}  // namespace plat::shellui
