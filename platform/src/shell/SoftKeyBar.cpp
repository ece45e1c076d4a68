// The soft-key bar: a top-level window along the screen's bottom, owned by
// the top-level window of the window it serves, with one key per top-level
// item of a menu it owns. It follows its parent: shown while the parent is,
// hidden with it, gone with it.
#include <mutex>

#include "platform/commctrl.h"
#include "platform/kernel.h"
#include "platform/resource.h"
#include "platform/shell.h"
#include "automation/PrivateMessages.h"
#include "controls/Controls.h"
#include "controls/Toolbar.h"
#include "shell/BarRegistry.h"
#include "shell/ShellUi.h"
#include "shell/SoftKeyBar.h"
#include "shell/SoftKeyList.h"
#include "user/WindowManager.h"

namespace plat::softkeys {

namespace {

using automation::WM_SOFTKEY_PARENT;
using automation::WM_SOFTKEY_READ;

// Travels as the wParam of WM_SOFTKEY_PARENT, from WatchParent to FollowParent.
enum ParentEvent : WPARAM { kParentHidden, kParentShown, kParentGone };

constexpr int kBarSlot = 0;
// Must differ from -1, which means nothing pressed, and from the key indexes, which start at 0.
constexpr int kPanelPressed = -2;

// Lives on the stack of SHCreateMenuBar and is read during WM_CREATE, inside CreateWindowExW; the
// bar copies what it needs.
struct BarSetup {
    HWND parent = nullptr;
    DWORD flags = 0;
    HMENU menu = nullptr;
    COLORREF face = 0;
};

// The right and bottom edges are outside, so a point on the border of two adjoining keys belongs
// to one of them, and an empty rectangle holds no point.
bool Contains(const RECT &r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

class SoftKeyBar {
public:
    // Takes over the menu: once the object exists, its destructor destroys it and SHCreateMenuBar
    // must not.
    SoftKeyBar(HWND hwnd, const BarSetup &setup)
        : m_hwnd(hwnd), m_parent(setup.parent), m_flags(setup.flags), m_menu(setup.menu), m_face(setup.face),
          m_keys(setup.menu), m_images(hwnd), m_wanted(!(setup.flags & SHCMBF_HIDDEN))
    {
    }
    ~SoftKeyBar()
    {
        if (m_menu)
            DestroyMenu(m_menu);
    }
    // A copy would destroy the same menu a second time.
    SoftKeyBar(const SoftKeyBar &) = delete;
    SoftKeyBar &operator=(const SoftKeyBar &) = delete;

    size_t KeyCount() const { return m_keys.Count(); }

    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam)
    {
        switch (msg) {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_ERASEBKGND:
            // Claims the background is erased and leaves all drawing to Paint.
            return 1;
        case WM_LBUTTONDOWN:
            Press(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        case WM_LBUTTONUP:
            Release(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        case WM_CAPTURECHANGED:
            // Losing the capture in the middle of a press cancels it.
            m_pressed = -1;
            return 0;
        case WM_KEYDOWN:
            Key(UINT(wParam), lParam);
            return 0;
        case WM_KEYUP:
            return 0;
        case WM_SHOWWINDOW:
            // Only a show or hide made on the bar itself changes the wish; one made by
            // FollowParent does not.
            if (!m_following)
                m_wanted = wParam != 0;
            break;
        case WM_SETTINGCHANGE:
            // The screen size or the menu height may have changed.
            Place();
            break;
        case WM_SOFTKEY_PARENT:
            FollowParent(ParentEvent(wParam));
            return 0;
        case WM_SOFTKEY_READ:
            // The lParam is a pointer to the sender's vector, so this message must be sent within
            // the process, as ReadKeys does, and not posted.
            Read(reinterpret_cast<std::vector<ShownKey> *>(lParam));
            return TRUE;
        case TB_ENABLEBUTTON:
            return Changed(m_keys.Enable(int(wParam), LOWORD(lParam) != 0));
        case TB_ISBUTTONENABLED:
            return m_keys.IsEnabled(int(wParam));
        case TB_BUTTONCOUNT:
            return LRESULT(m_keys.Count());
        case TB_SETBUTTONINFOW:
            return Changed(m_keys.SetInfo(wParam, reinterpret_cast<const TBBUTTONINFOW *>(lParam)));
        case TB_GETBUTTONINFOW:
            return GetInfo(wParam, reinterpret_cast<TBBUTTONINFOW *>(lParam));
        // Images for the keys; a key made from a menu item names none.
        case TB_SETBITMAPSIZE:
            return m_images.SetCellSize(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        case TB_ADDBITMAP:
            return m_images.Add(reinterpret_cast<const TBADDBITMAP *>(lParam));
        case SHCMBM_OVERRIDEKEY:
            return Override(UINT(wParam), lParam);
        default:
            break;
        }
        return DefWindowProcW(m_hwnd, msg, wParam, lParam);
    }

    // Along the screen's bottom at full width, SM_CYMENU high.
    void Place()
    {
        int width = GetSystemMetrics(SM_CXSCREEN);
        int height = GetSystemMetrics(SM_CYMENU);
        // On a 240 by 320 screen with a menu height of 26 the bar's top is at 294.
        SetWindowPos(m_hwnd, nullptr, 0, GetSystemMetrics(SM_CYSCREEN) - height, width, height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(m_hwnd, nullptr, TRUE);
    }

    void ShowOnTop()
    {
        // The zeros are ignored because of SWP_NOMOVE and SWP_NOSIZE; the bar keeps the place
        // Place gave it, and the activation stays where it is.
        SetWindowPos(m_hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }

private:
    // SHFullScreen's choice for the active window holds over every bar.
    bool PanelButton() const
    {
        return !(m_flags & SHCMBF_HIDESIPBUTTON) && !shellui::HidesSipButton(GetActiveWindow());
    }

    // Worked out afresh on each call and shared by painting, hit testing and reading, so what is
    // drawn and what is tapped agree even after the panel button comes or goes.
    BarLayout Layout() const
    {
        RECT client{};
        GetClientRect(m_hwnd, &client);
        HDC dc = GetDC(m_hwnd);
        BarLayout layout = LayOut(dc, client, m_keys.Count(), PanelButton());
        ReleaseDC(m_hwnd, dc);
        return layout;
    }

    void Paint()
    {
        BarLayout layout = Layout();
        controls::PaintWith(m_hwnd, [&](HDC dc, RECT client) { PaintBar(dc, client, m_face, m_keys.Keys(), layout); });
    }

    void Read(std::vector<ShownKey> *out) const
    {
        BarLayout layout = Layout();
        for (size_t i = 0; i < m_keys.Count(); ++i) {
            RECT screen = layout.keys[i];
            // Treats the rectangle as two points and turns client into screen coordinates, which
            // PressBarKey needs.
            MapWindowPoints(m_hwnd, nullptr, reinterpret_cast<POINT *>(&screen), 2);
            out->push_back(ShownKey{m_keys[i], screen});
        }
    }

    // A modal window over the parent leaves its bar inert.
    bool Serving() const
    {
        // The owner is asked, not m_parent, because a modal dialog disables the top-level window.
        // A bar without an owner counts as enabled.
        HWND owner = GetWindow(m_hwnd, GW_OWNER);
        return IsWindow(m_parent) && (!owner || IsWindowEnabled(owner));
    }

    // The key under the point, kPanelPressed for the panel button, else -1.
    int HitTest(POINT at) const
    {
        BarLayout layout = Layout();
        // Tested first, so the panel button wins over a key beneath it.
        if (Contains(layout.panel, at))
            return kPanelPressed;
        for (size_t i = 0; i < layout.keys.size(); ++i)
            if (Contains(layout.keys[i], at))
                return int(i);
        return -1;
    }

    void Press(POINT at)
    {
        // Only remembers what was hit; the action waits for Release.
        m_pressed = Serving() ? HitTest(at) : -1;
        if (m_pressed != -1)
            SetCapture(m_hwnd);
    }

    void Release(POINT at)
    {
        // Kept in a local because ReleaseCapture sends WM_CAPTURECHANGED, which resets m_pressed.
        int pressed = m_pressed;
        m_pressed = -1;
        if (GetCapture() == m_hwnd)
            ReleaseCapture();
        // The tap counts only if it ends where it began: down on key 0 and up on key 1 does
        // nothing. Serving is asked again because the parent may have gone or been disabled in
        // between.
        if (pressed == -1 || HitTest(at) != pressed || !Serving())
            return;
        if (pressed == kPanelPressed)
            shellui::ToggleInputPanel();
        else
            Tap(size_t(pressed));
    }

    void Tap(size_t index)
    {
        if (index >= m_keys.Count() || m_keys[index].Grey())
            return;
        if (!m_keys[index].popup) {
            // Sent as a control would send it, with the bar in lParam. The handler may destroy the
            // bar, so nothing here touches the members afterwards.
            SendMessageW(m_parent, WM_COMMAND, MAKEWPARAM(m_keys[index].command, 0), LPARAM(m_hwnd));
            return;
        }
        OpenPopup(index);
    }

    // Above the key, against its outer edge: a key of the left half opens
    // rightwards from its left edge, the others leftwards from their right.
    void OpenPopup(size_t index)
    {
        BarLayout layout = Layout();
        RECT key = layout.keys[index];
        MapWindowPoints(m_hwnd, nullptr, reinterpret_cast<POINT *>(&key), 2);
        RECT bar{};
        GetWindowRect(m_hwnd, &bar);
        // Compares the middles: on a bar from 0 to 240, a key from 0 to 120 has its middle at 60,
        // below 120, and opens rightwards from 0; a key from 120 to 240 opens leftwards from 240.
        bool leftHalf = (key.left + key.right) / 2 < (bar.left + bar.right) / 2;
        UINT flags = TPM_BOTTOMALIGN | (leftHalf ? TPM_LEFTALIGN : TPM_RIGHTALIGN);
        // With TPM_BOTTOMALIGN the menu's lower edge rests on the bar's top. The chosen command
        // goes to m_parent, as it does for a plain key.
        TrackPopupMenuEx(m_keys[index].popup, flags, leftHalf ? key.left : key.right, bar.top, m_parent, nullptr);
    }

    // A key stroke the key road gave the bar (see BarRegistry).
    void Key(UINT vk, LPARAM lParam)
    {
        DWORD overridden = OverrideOf(m_hwnd, vk);
        // The notice carries the key in the high word of lParam and no modifiers in the low word.
        // It is independent of SHMBOF_NODEFAULT, so a key may both notify and still do its usual
        // work.
        if (overridden & SHMBOF_NOTIFY)
            PostMessageW(m_parent, WM_HOTKEY, 0, MAKELPARAM(0, vk));
        if (overridden & SHMBOF_NODEFAULT)
            return;
        int index = SoftKeyIndex(vk, m_keys.Count());
        if (index >= 0) {
            // When a modal window blocks the bar the stroke is swallowed, not passed on to the
            // focus.
            if (Serving())
                Tap(size_t(index));
            return;
        }
        // The key's usual road, after the notice.
        HWND focus = GetFocus();
        PostMessageW(focus ? focus : m_parent, WM_KEYDOWN, vk, lParam);
    }

    LRESULT Override(UINT vk, LPARAM lParam)
    {
        // Only these four keys can be overridden; for others the sender gets FALSE and nothing is
        // recorded.
        if (vk != VK_TTALK && vk != VK_TSOFT1 && vk != VK_TSOFT2 && vk != VK_TBACK)
            return FALSE;
        SetOverride(m_hwnd, vk, LOWORD(lParam), HIWORD(lParam));
        return TRUE;
    }

    void FollowParent(ParentEvent event)
    {
        if (event == kParentGone) {
            // The WM_DESTROY this causes detaches the bar, but the outer BarProc call still holds
            // a share, so the object lasts until this returns.
            DestroyWindow(m_hwnd);
            return;
        }
        // A bar that was hidden on purpose stays hidden when its parent appears.
        if (event == kParentShown && !m_wanted)
            return;
        // Set around the calls below because they send WM_SHOWWINDOW to this bar. Without it,
        // hiding the parent would clear m_wanted and the bar would not return with the parent.
        m_following = true;
        if (event == kParentShown)
            ShowOnTop();
        else
            ShowWindow(m_hwnd, SW_HIDE);
        m_following = false;
    }

    // A change of the keys shows at once.
    LRESULT Changed(bool changed)
    {
        if (changed)
            InvalidateRect(m_hwnd, nullptr, TRUE);
        return changed;
    }

    LRESULT GetInfo(WPARAM id, TBBUTTONINFOW *info) const
    {
        int index = m_keys.GetInfo(id, info);
        if (index >= 0) {
            // The width comes from the current layout, so it is filled in here; a negative index,
            // no such key, is passed back as it is.
            RECT r = Layout().keys[size_t(index)];
            info->cx = WORD(r.right - r.left);
        }
        return index;
    }

    HWND m_hwnd;
    // The window served, possibly a child window; commands and notices go here, while the owner is
    // its top-level window.
    HWND m_parent;
    DWORD m_flags;
    HMENU m_menu;
    COLORREF m_face;
    SoftKeyList m_keys;
    controls::ButtonImages m_images;
    bool m_wanted;           // shown while the parent is; ShowWindow on the bar changes it
    bool m_following = false;  // the bar is being shown or hidden with its parent
    // -1 for none, a key's index, or kPanelPressed.
    int m_pressed = -1;
};

using Held = controls::HeldControl<SoftKeyBar>;

std::shared_ptr<SoftKeyBar> BarOf(HWND hwnd)
{
    return Held::Of(hwnd, kBarSlot);
}

LRESULT BarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Messages that arrive before this one find no bar below and get the default handling.
    if (msg == WM_CREATE) {
        auto *setup = static_cast<const BarSetup *>(reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams);
        Held::Attach(hwnd, kBarSlot, std::make_shared<SoftKeyBar>(hwnd, *setup));
        return 0;
    }
    // This share keeps the object alive for the whole message, even if a command handler destroys
    // the window meanwhile.
    std::shared_ptr<SoftKeyBar> bar = BarOf(hwnd);
    if (!bar)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    if (msg == WM_DESTROY) {
        // Taken off the records before the object is let go. Messages after WM_DESTROY again find
        // no bar and get the default handling.
        ForgetBar(hwnd);
        Held::Detach(hwnd, kBarSlot);
        return 0;
    }
    return bar->Handle(msg, wParam, lParam);
}

// The bars of a window hear of its showing, hiding and going.
void WatchParent(HWND hwnd, UINT msg, WPARAM wParam)
{
    // Every message other than WM_DESTROY is read as a show or hide, with wParam telling which.
    ParentEvent event = msg == WM_DESTROY ? kParentGone : wParam ? kParentShown : kParentHidden;
    for (HWND bar : BarsServing(hwnd))
        SendMessageW(bar, WM_SOFTKEY_PARENT, event, 0);
}

wm::KeyTake TakeKey(HWND owned, UINT vk, bool down)
{
    // A window that is no bar is answered differently from a bar that lets the key pass.
    if (!IsRecordedBar(owned))
        return wm::KeyTake::NotABar;
    return TakesKey(owned, vk, down) ? wm::KeyTake::Takes : wm::KeyTake::Passes;
}

void RegisterBarClass()
{
    // The class, the window watcher and the key taker are set together, once per process, however
    // many threads make bars.
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = BarProc;
        wc.cbWndExtra = sizeof(LONG_PTR);
        wc.lpszClassName = SHMENUBAR_CLASS;
        wm::RegisterSystemClass(wc);
        wm::SetWindowWatcher(WatchParent);
        wm::SetKeyTaker(TakeKey);
    });
}

// The menu the bar will own; null with the error set when it cannot be had.
bool LoadBarMenu(const SHMENUBARINFO &info, HMENU *menu)
{
    *menu = nullptr;
    // An empty bar succeeds with a null menu, so callers must go by the result and not by the
    // menu.
    if (info.dwFlags & SHCMBF_EMPTYBAR)
        return true;
    // Only a menu resource is accepted, its id given in nToolBarId.
    if (!(info.dwFlags & SHCMBF_HMENU)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    *menu = LoadMenuW(info.hInstRes, MAKEINTRESOURCEW(info.nToolBarId));
    return *menu != nullptr;
}

}  // namespace

bool ReadKeys(HWND bar, std::vector<ShownKey> *keys)
{
    // Cleared first, so a failed read leaves no old keys behind.
    keys->clear();
    return IsBarWindow(bar) && SendMessageW(bar, WM_SOFTKEY_READ, 0, LPARAM(keys)) == TRUE;
}

HWND RecordedBarOf(HWND parent)
{
    std::vector<HWND> bars = BarsServing(parent);
    // Goes from the back, so of several bars the one listed last is returned; handles that are no
    // longer windows are skipped.
    for (auto it = bars.rbegin(); it != bars.rend(); ++it)
        if (IsWindow(*it))
            return *it;
    return nullptr;
}

}  // namespace plat::softkeys

using namespace plat::softkeys;

extern "C" PLATFORM_API BOOL SHCreateMenuBar(SHMENUBARINFO *info)
{
    plat::shellui::Touch();
    if (!info || info->cbSize != sizeof(SHMENUBARINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Every failure from here on leaves the caller with a null bar handle. It comes after the size
    // check because the structure cannot be relied on before that.
    info->hwndMB = nullptr;
    if (!IsWindow(info->hwndParent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    BarSetup setup{info->hwndParent, info->dwFlags, nullptr,
                   (info->dwFlags & SHCMBF_COLORBK) ? info->clrBk : GetSysColor(COLOR_BTNFACE)};
    // From here the menu belongs to this function until a bar has taken it over.
    if (!LoadBarMenu(*info, &setup.menu))
        return FALSE;
    RegisterBarClass();
    // The owner is the parent's top-level window, which takes the bar along
    // when it goes.
    HWND hwnd = CreateWindowExW(WS_EX_NOACTIVATE, SHMENUBAR_CLASS, u"", WS_POPUP, 0, 0, 0, 0, info->hwndParent,
                                nullptr, nullptr, &setup);
    // The window alone is not enough: a bar must have been attached in WM_CREATE, since that is
    // what takes the menu.
    std::shared_ptr<SoftKeyBar> bar = hwnd ? BarOf(hwnd) : nullptr;
    if (!bar) {
        // Not our window procedure: the menu was never handed over.
        if (hwnd)
            DestroyWindow(hwnd);
        if (setup.menu)
            DestroyMenu(setup.menu);
        return FALSE;
    }
    // Recorded only once the bar is complete; from then on its parent's events and the keys can
    // reach it.
    RecordBar(hwnd, info->hwndParent, bar->KeyCount());
    bar->Place();
    // With a hidden parent the bar stays hidden for now; m_wanted is already true, so FollowParent
    // shows it when the parent appears.
    if (!(info->dwFlags & SHCMBF_HIDDEN) && IsWindowVisible(info->hwndParent))
        bar->ShowOnTop();
    info->hwndMB = hwnd;
    return TRUE;
}

namespace plat::shellui {

namespace {

// The command keys a person can tap on the window's visible bar.
std::vector<softkeys::ShownKey> TappableCommandKeys(HWND window)
{
    std::vector<softkeys::ShownKey> keys;
    HWND bar = SHFindMenuBar(window);
    // A window without a bar gives a null handle, which is not visible, and so no keys.
    if (!IsWindowVisible(bar) || !softkeys::ReadKeys(bar, &keys))
        return {};
    // Keys that open a menu and grey keys go, leaving those whose tap sends a command at once.
    std::erase_if(keys, [](const softkeys::ShownKey &k) { return k.key.popup || k.key.Grey(); });
    return keys;
}

}  // namespace

void RepaintSoftKeyBars()
{
    // All bars, because each panel button depends on the active window and not just on the bar's
    // own parent.
    for (HWND bar : softkeys::AllBars())
        InvalidateRect(bar, nullptr, TRUE);
}

void DescribeBarKeys(HWND window, std::vector<plat::wm::ModalButton> *buttons)
{
    for (const softkeys::ShownKey &k : TappableCommandKeys(window))
        buttons->push_back({k.key.command, k.key.text});
}

bool PressBarKey(HWND window, int id)
{
    for (const softkeys::ShownKey &k : TappableCommandKeys(window)) {
        if (k.key.command != id)
            continue;
        // Clicks the middle of the key: from 0 to 120 across and 294 to 320 down that is (60,
        // 307). If two keys share the command, the first is clicked.
        plat::wm::Click(POINT{(k.screen.left + k.screen.right) / 2, (k.screen.top + k.screen.bottom) / 2});
        return true;
    }
    return false;
}

}  // namespace plat::shellui
