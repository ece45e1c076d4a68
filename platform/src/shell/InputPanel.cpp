// The input panel: one per process, docked above the soft-key band. A tap on
// a key types its character into the focus as a keyboard would. Each real
// change of the panel is announced to the process's top-level windows, which
// fit themselves to the visible desktop.
#include <algorithm>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "controls/Controls.h"
#include "platform/gdi.h"
#include "platform/wstring.h"
#include "shell/InputContext.h"
#include "shell/ShellFrame.h"
#include "shell/ShellUi.h"
#include "user/WindowManager.h"

namespace plat::shellui {

namespace {

// Keeps one on/off state for the whole process and draws an on-screen keyboard to match it. The
// shell calls at the end first run Touch, which makes the window if needed, then change or read
// the state through the single InputPanel. A change sets the flag under a lock, then moves the
// window, then tells the top-level windows. No key table is stored: painting and tapping each work
// out the layout afresh from the focused field's input class, so the two agree as long as a focus
// or class change repaints the panel.
constexpr LPCWSTR kPanelClass = u"InputPanel";
constexpr int kPanelHeight = 80;

constexpr std::u16string_view kPhoneKeys[] = {u"123", u"456", u"789", u"*0#"};
constexpr std::u16string_view kTextKeys[] = {u"1234567890", u"qwertyuiop", u"asdfghjkl", u"zxcvbnm"};

// Read from the metrics on every call, so a screen change needs no cached value reset. On a 240 by
// 320 screen at 96 dpi with a menu height of 26, the bottom is 294 and the top 214.
RECT SipRect()
{
    int width = GetSystemMetrics(SM_CXSCREEN);
    int bottom = GetSystemMetrics(SM_CYSCREEN) - GetSystemMetrics(SM_CYMENU);
    return RECT{0, bottom - ScreenPixels(kPanelHeight), width, bottom};
}

// The keys suit the field with the focus: a keypad for a phone number.
std::span<const std::u16string_view> KeyRows()
{
    // The comparison ignores case. A window with no recorded class yields an empty string and so
    // gets the text keys.
    bool phone = _wcsicmp(InputClassOf(GetFocus()).c_str(), u"phone") == 0;
    return phone ? std::span<const std::u16string_view>(kPhoneKeys) : std::span<const std::u16string_view>(kTextKeys);
}

struct Key {
    WCHAR cap;
    RECT rect;
};

// The keys in the panel's client area: rows of equal height, keys of one
// width, shorter rows centred.
std::vector<Key> LayKeys(const RECT &client)
{
    auto rows = KeyRows();
    size_t columns = 0;
    for (std::u16string_view row : rows)
        columns = std::max(columns, row.size());
    // Widths come from the longest row and round down. A 240 by 80 client with text keys gives
    // keys 24 wide and 20 high; the nine-key row then starts at 12 and the seven-key row at 36.
    // The client rectangle starts at 0,0, so right and bottom serve as its size.
    int keyWidth = client.right / int(columns);
    int keyHeight = client.bottom / int(rows.size());
    std::vector<Key> keys;
    for (size_t r = 0; r < rows.size(); ++r) {
        int left = (client.right - keyWidth * int(rows[r].size())) / 2;
        int top = keyHeight * int(r);
        for (size_t c = 0; c < rows[r].size(); ++c) {
            int x = left + keyWidth * int(c);
            keys.push_back({rows[r][c], RECT{x, top, x + keyWidth, top + keyHeight}});
        }
    }
    return keys;
}

void DrawKeys(HDC dc, const RECT &client)
{
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    for (Key &key : LayKeys(client)) {
        Outline(dc, key.rect, GetSysColorBrush(COLOR_BTNSHADOW));
        DrawTextW(dc, &key.cap, 1, &key.rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectObject(dc, oldFont);
}

// A tap beside a shorter row hits no key and types nothing.
void TypeKeyAt(HWND hwnd, POINT pt)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    for (const Key &key : LayKeys(client)) {
        if (!Contains(key.rect, pt))
            continue;
        WCHAR text[2] = {key.cap, 0};
        plat::wm::TypeText(text);
        return;
    }
}

LRESULT PanelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT:
        plat::controls::PaintWith(hwnd, DrawKeys);
        return 0;
    case WM_LBUTTONUP:
        // The casts to short keep the sign, so a release left of or above the panel gives negative
        // coordinates and misses every key.
        TypeKeyAt(hwnd, POINT{short(LOWORD(lParam)), short(HIWORD(lParam))});
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// m_creating covers making the window, m_lock covers the two flags. The wanted state lives in
// m_on, not in the window, so it outlasts a window that is destroyed.
class InputPanel {
public:
    static InputPanel &Get()
    {
        // Never destroyed: the panel lives as long as the process.
        static InputPanel &panel = *new InputPanel;
        return panel;
    }

    // Made again when it went with the thread that made it.
    void CreateWindowOnce()
    {
        std::lock_guard lock(m_creating);
        if (m_hwnd && IsWindow(m_hwnd))
            return;
        m_hwnd = CreateShellWindow(kPanelClass, PanelProc, SipRect());
        // A remade window starts hidden, so a panel that was on is shown again here. Nothing is
        // announced, because the state itself did not change.
        if (Shown())
            Place(SWP_SHOWWINDOW);
    }

    bool Shown()
    {
        std::lock_guard lock(m_lock);
        return m_on;
    }

    void Show(bool on)
    {
        {
            std::lock_guard lock(m_lock);
            // Raising cancels a pending lowering even when the panel is already up, hence before
            // the early return. A SIP_DOWN followed by SIP_UP ahead of the idle moment leaves the
            // panel standing, with no announcement.
            if (on)
                m_downWanted = false;
            if (m_on == on)
                return;
            m_on = on;
        }
        // Runs after m_lock is released: placing and announcing can lead window procedures to ask
        // for the panel's state, which takes the same non-recursive lock. The window moves first,
        // so listeners find it in place.
        Place(on ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
        Announce();
    }

    void LowerWhenIdle()
    {
        std::lock_guard lock(m_lock);
        // All waiting requests share this flag: the first callback to run uses it up and later
        // ones do nothing. RunWhenIdle is called with m_lock held, and LowerNow takes that lock,
        // so the callback must not run inside this call.
        m_downWanted = true;
        // Each request waits on its own caller's idle: a thread that never
        // runs dry, or ends, must not hold back another thread's request.
        plat::wm::RunWhenIdle([this] { LowerNow(); });
    }

    void FollowScreen()
    {
        Place(0);
        if (Shown())
            Announce();
    }

    void FollowFocus()
    {
        if (m_hwnd)
            InvalidateRect(m_hwnd, nullptr, TRUE);
    }

private:
    void LowerNow()
    {
        bool lower = false;
        {
            std::lock_guard lock(m_lock);
            lower = m_downWanted;
            m_downWanted = false;
        }
        // Show takes m_lock itself, so it is called only after the block above has let it go.
        if (lower)
            Show(false);
    }

    void Place(UINT show)
    {
        // Without a window the state still stands in m_on, and CreateWindowOnce applies it later.
        if (!m_hwnd)
            return;
        RECT r = SipRect();
        SetWindowPos(m_hwnd, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOACTIVATE | show);
        InvalidateRect(m_hwnd, nullptr, TRUE);
    }

    static void Announce() { plat::wm::NotifyTopLevels(WM_SETTINGCHANGE, SPI_SETSIPINFO, 0); }

    std::recursive_mutex m_creating;
    HWND m_hwnd = nullptr;
    std::mutex m_lock;
    bool m_on = false;
    bool m_downWanted = false;
};

}  // namespace

void CreatePanelWindow()
{
    InputPanel::Get().CreateWindowOnce();
}

bool PanelShown()
{
    return InputPanel::Get().Shown();
}

void ShowPanel(bool on)
{
    InputPanel::Get().Show(on);
}

void LowerPanelWhenIdle()
{
    InputPanel::Get().LowerWhenIdle();
}

void PanelFollowsScreen()
{
    InputPanel::Get().FollowScreen();
}

void PanelFollowsFocus()
{
    InputPanel::Get().FollowFocus();
}

void FillSipInfo(SIPINFO *info)
{
    RECT sip = SipRect();
    bool on = PanelShown();
    info->fdwFlags = SIPF_DOCKED | (on ? SIPF_ON : 0);
    info->rcSipRect = sip;
    // With the panel off, the visible desktop reaches down to the soft-key band; with it on, it
    // ends at the panel's top. In the 240 by 320 example that is 294 against 214. rcSipRect is
    // filled in either way.
    int bottom = on ? sip.top : GetSystemMetrics(SM_CYSCREEN) - GetSystemMetrics(SM_CYMENU);
    info->rcVisibleDesktop = RECT{0, NavigationBarHeight(), sip.right, bottom};
    info->dwImDataSize = 0;
}

void ToggleInputPanel()
{
    Touch();
    ShowPanel(!PanelShown());
}

}  // namespace plat::shellui

using namespace plat::shellui;

extern "C" PLATFORM_API BOOL SHSipInfo(UINT action, UINT, void *info, UINT)
{
    Touch();
    auto *sip = static_cast<SIPINFO *>(info);
    // The caller must set cbSize for a query as well as for a change. A change reads only the
    // SIPF_ON bit; the rectangles passed in are ignored.
    if ((action != SPI_GETSIPINFO && action != SPI_SETSIPINFO) || !sip || sip->cbSize != sizeof(SIPINFO))
        return FALSE;
    if (action == SPI_SETSIPINFO)
        ShowPanel((sip->fdwFlags & SIPF_ON) != 0);
    else
        FillSipInfo(sip);
    return TRUE;
}

extern "C" PLATFORM_API BOOL SipGetInfo(SIPINFO *info)
{
    return SHSipInfo(SPI_GETSIPINFO, 0, info, 0);
}

extern "C" PLATFORM_API BOOL SipShowIM(DWORD flags)
{
    Touch();
    ShowPanel((flags & SIPF_ON) != 0);
    return TRUE;
}

extern "C" PLATFORM_API BOOL SHSipPreference(HWND hwnd, SIPSTATE state)
{
    Touch();
    if (!IsWindow(hwnd))
        return FALSE;
    switch (state) {
    case SIP_UP:
    case SIP_INPUTDIALOG:
        ShowPanel(true);
        return TRUE;
    // Waiting for idle lets a focus move between two fields pass without flicker, since the second
    // field's SIP_UP withdraws the request. SIP_FORCEDOWN does not wait.
    case SIP_DOWN:
        LowerPanelWhenIdle();
        return TRUE;
    case SIP_FORCEDOWN:
        ShowPanel(false);
        return TRUE;
    case SIP_UNCHANGED:
        return TRUE;
    }
    return FALSE;
}
