// TrackPopupMenuEx: the menu and each cascade opened from it show in a
// topmost popup of their own that never takes the activation. The tracked
// menu's window holds the pen and takes the keys through the modal loop, so
// the window the menu was opened over keeps its focus. The owner hears
// WM_INITMENUPOPUP before each menu shows and draws its owner-drawn items.
#include <algorithm>
#include <string>

#include "controls/Controls.h"
#include "platform/automation.h"
#include "user/PopupMenu.h"
#include "user/WindowManager.h"

namespace plat::menus {

namespace {

constexpr int kTrackerSlot = 0;

bool Contains(const RECT &r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The left (or top) edge that puts `size` against `at` as the flags ask,
// kept inside 0..limit.
int Place(int at, int size, int limit, UINT flags, UINT centre, UINT end)
{
    int start = (flags & centre) ? at - size / 2 : (flags & end) ? at - size : at;
    return std::max(0, std::min(start, limit - size));
}

// The enabled commands of the menu and its cascades, depth first.
void EnabledCommands(HMENU menu, std::vector<wm::ModalButton> *out)
{
    std::vector<MenuItem> items;
    MenuTable::Instance().Items(menu, &items);
    for (const MenuItem &item : items) {
        if (item.Separator() || !item.Enabled())
            continue;
        if (item.subMenu)
            EnabledCommands(item.subMenu, out);
        else
            out->push_back({int(item.id), ShownLabel(item.text)});
    }
}

// One open menu: the tracked one or a cascade.
struct MenuLevel {
    HMENU menu = nullptr;
    HWND hwnd = nullptr;
    std::vector<PopupRow> rows;
    int highlight = -1;
};

class MenuTracker {
public:
    MenuTracker(HWND owner, UINT flags) : m_owner(owner), m_flags(flags) {}
    ~MenuTracker() { CloseFrom(0); }
    MenuTracker(const MenuTracker &) = delete;
    MenuTracker &operator=(const MenuTracker &) = delete;

    // False when the owner went while it prepared the menu, or the window
    // could not be made.
    bool OpenRoot(HMENU menu, POINT at) { return Open(menu, 0, at, m_flags); }

    // The chosen command, or 0.
    UINT Run()
    {
        HWND root = Root();
        SetCapture(root);
        INT_PTR chosen = wm::RunModalLoop(Describe(), nullptr);
        if (IsWindow(root) && GetCapture() == root)
            ReleaseCapture();
        return UINT(chosen);
    }

    // Destroys the windows of the menus from that level on.
    void CloseFrom(size_t level)
    {
        while (m_levels.size() > level) {
            HWND hwnd = m_levels.back().hwnd;
            m_levels.pop_back();
            if (IsWindow(hwnd))
                DestroyWindow(hwnd);
        }
    }

    // The frame shows around the rows.
    void Paint(HWND hwnd)
    {
        controls::PaintWith(hwnd, [&](HDC dc, RECT client) {
            FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOWFRAME));
            if (MenuLevel *level = LevelOf(hwnd)) {
                for (size_t i = 0; i < level->rows.size(); ++i)
                    DrawRow(dc, m_owner, level->menu, level->rows[i], int(i) == level->highlight, ODA_DRAWENTIRE);
            }
        });
    }

    void Mouse(UINT msg, POINT screen)
    {
        size_t level = 0;
        int row = -1;
        bool hit = HitTest(screen, &level, &row);
        if (msg == WM_LBUTTONDOWN && !hit) {
            Dismiss();
            return;
        }
        if (!hit || row < 0 || !m_levels[level].rows[size_t(row)].Selectable())
            return;
        if (msg == WM_LBUTTONUP) {
            const PopupRow &tapped = m_levels[level].rows[size_t(row)];
            if (tapped.Choosable())
                wm::EndModal(Root(), tapped.item.id);
            return;
        }
        if (m_levels[level].highlight != row)
            CloseFrom(level + 1);
        Highlight(level, row);
        OpenCascade(level);
    }

    void Key(UINT vk)
    {
        size_t level = m_levels.size() - 1;
        switch (vk) {
        case VK_DOWN:
        case VK_UP:
            Step(level, vk == VK_DOWN ? 1 : -1);
            return;
        case VK_RIGHT:
            EnterCascade(level);
            return;
        case VK_LEFT:
            if (level > 0)
                CloseFrom(level);
            return;
        case VK_RETURN:
            ChooseHighlighted(level);
            return;
        case VK_ESCAPE:
            if (level > 0)
                CloseFrom(level);
            else
                Dismiss();
            return;
        default:
            return;
        }
    }

    // A command pressed from outside, as the automation does: only an
    // enabled command of the menus ends with a choice.
    void Command(UINT id)
    {
        std::vector<wm::ModalButton> commands;
        EnabledCommands(m_levels.front().menu, &commands);
        bool known = id && std::any_of(commands.begin(), commands.end(), [&](const auto &b) { return UINT(b.id) == id; });
        wm::EndModal(Root(), known ? id : 0);
    }

    void Dismiss() { wm::EndModal(Root(), 0); }

private:
    HWND Root() const { return m_levels.empty() ? nullptr : m_levels.front().hwnd; }

    MenuLevel *LevelOf(HWND hwnd)
    {
        auto it = std::find_if(m_levels.begin(), m_levels.end(), [&](const MenuLevel &l) { return l.hwnd == hwnd; });
        return it == m_levels.end() ? nullptr : &*it;
    }

    // The deepest menu under the point, and its row there (-1 for none).
    bool HitTest(POINT screen, size_t *level, int *row)
    {
        for (size_t i = m_levels.size(); i-- > 0;) {
            RECT window{};
            GetWindowRect(m_levels[i].hwnd, &window);
            if (!Contains(window, screen))
                continue;
            POINT at = screen;
            ScreenToClient(m_levels[i].hwnd, &at);
            const std::vector<PopupRow> &rows = m_levels[i].rows;
            auto it = std::find_if(rows.begin(), rows.end(), [&](const PopupRow &r) { return Contains(r.rect, at); });
            *level = i;
            *row = it == rows.end() ? -1 : int(it - rows.begin());
            return true;
        }
        return false;
    }

    // Moves the highlight and redraws the two rows it left and reached.
    void Highlight(size_t level, int row)
    {
        MenuLevel &shown = m_levels[level];
        int old = shown.highlight;
        if (old == row)
            return;
        shown.highlight = row;
        HDC dc = GetDC(shown.hwnd);
        if (!dc)
            return;
        for (int i : {old, row}) {
            if (i >= 0)
                DrawRow(dc, m_owner, shown.menu, shown.rows[size_t(i)], i == row, ODA_SELECT);
        }
        ReleaseDC(shown.hwnd, dc);
    }

    void Step(size_t level, int direction)
    {
        const MenuLevel &shown = m_levels[level];
        int count = int(shown.rows.size());
        int row = shown.highlight;
        for (int tried = 0; tried < count; ++tried) {
            row = row < 0 && direction < 0 ? count - 1 : (row + direction + count) % count;
            if (shown.rows[size_t(row)].Selectable()) {
                Highlight(level, row);
                return;
            }
        }
    }

    // Opens the cascade of the highlighted row when it has one and none is
    // open yet; whether one is open.
    bool OpenCascade(size_t level)
    {
        const MenuLevel &shown = m_levels[level];
        if (shown.highlight < 0)
            return false;
        const PopupRow &row = shown.rows[size_t(shown.highlight)];
        if (!row.item.subMenu || !row.item.Enabled())
            return false;
        if (m_levels.size() > level + 1)
            return true;
        RECT window{};
        GetWindowRect(shown.hwnd, &window);
        POINT at{window.right, window.top + row.rect.top};
        return Open(row.item.subMenu, UINT(shown.highlight), at, TPM_LEFTALIGN | TPM_TOPALIGN);
    }

    void EnterCascade(size_t level)
    {
        if (OpenCascade(level) && m_levels.size() > level + 1)
            Step(level + 1, 1);
    }

    void ChooseHighlighted(size_t level)
    {
        const MenuLevel &shown = m_levels[level];
        if (shown.highlight < 0)
            return;
        const PopupRow &row = shown.rows[size_t(shown.highlight)];
        if (row.Choosable())
            wm::EndModal(Root(), row.item.id);
        else
            EnterCascade(level);
    }

    bool Open(HMENU menu, UINT index, POINT at, UINT flags)
    {
        HWND root = Root();
        SendMessageW(m_owner, WM_INITMENUPOPUP, WPARAM(menu), MAKELPARAM(index, FALSE));
        if (!IsWindow(m_owner) || (root && !IsWindow(root)))
            return false;
        MenuLevel level;
        level.menu = menu;
        SIZE size = LayOutRows(m_owner, menu, &level.rows);
        int width = GetSystemMetrics(SM_CXSCREEN);
        int height = GetSystemMetrics(SM_CYSCREEN);
        int x = Place(at.x, size.cx, width, flags, TPM_CENTERALIGN, TPM_RIGHTALIGN);
        // A cascade without room on the right opens on the left of its menu.
        if (root && at.x + size.cx > width) {
            RECT parent{};
            GetWindowRect(m_levels.back().hwnd, &parent);
            x = std::max<int>(0, parent.left - size.cx);
        }
        int y = Place(at.y, size.cy, height, flags, TPM_VCENTERALIGN, TPM_BOTTOMALIGN);
        level.hwnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, POPUPMENU_CLASSW, nullptr, WS_POPUP, x, y,
                                     size.cx, size.cy, m_owner, nullptr, nullptr, this);
        if (!level.hwnd)
            return false;
        m_levels.push_back(std::move(level));
        ShowWindow(m_levels.back().hwnd, SW_SHOWNOACTIVATE);
        return true;
    }

    wm::ModalWindow Describe() const
    {
        wm::ModalWindow modal;
        modal.hwnd = Root();
        modal.kind = AUTO_MODAL_MENU;
        modal.menu = m_levels.front().menu;
        modal.keysToWindow = true;
        // A child owner can go without its top-level window, which owns the
        // menu's windows.
        modal.servedWindow = m_owner;
        EnabledCommands(modal.menu, &modal.buttons);
        for (const wm::ModalButton &button : modal.buttons)
            modal.text += (modal.text.empty() ? u"" : u"\n") + button.label;
        return modal;
    }

    HWND m_owner;
    UINT m_flags;
    std::vector<MenuLevel> m_levels;
};

MenuTracker *TrackerOf(HWND hwnd)
{
    return reinterpret_cast<MenuTracker *>(GetWindowLongPtrW(hwnd, kTrackerSlot));
}

POINT ScreenPoint(HWND hwnd, LPARAM lParam)
{
    POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(hwnd, &at);
    return at;
}

LRESULT PopupMenuProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CREATE) {
        auto *create = reinterpret_cast<CREATESTRUCTW *>(lParam);
        SetWindowLongPtrW(hwnd, kTrackerSlot, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    MenuTracker *tracker = TrackerOf(hwnd);
    if (!tracker)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_PAINT:
        tracker->Paint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        tracker->Mouse(msg, ScreenPoint(hwnd, lParam));
        return 0;
    case WM_KEYDOWN:
        tracker->Key(UINT(wParam));
        return 0;
    case WM_COMMAND:
        tracker->Command(LOWORD(wParam));
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the pen: the menu goes, as a tap outside. A
        // menu being destroyed (hidden first) loses it too, and is no
        // dismissal: its loop ends as destroyed.
        if (HWND(lParam) != hwnd && IsWindowVisible(hwnd))
            tracker->Dismiss();
        return 0;
    case WM_DESTROY:
        SetWindowLongPtrW(hwnd, kTrackerSlot, 0);
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

WNDCLASSW PopupMenuClass()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = PopupMenuProc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.lpszClassName = POPUPMENU_CLASSW;
    return wc;
}

}  // namespace plat::menus

extern "C" PLATFORM_API BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params)
{
    if (params && params->cbSize != sizeof(TPMPARAMS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!IsWindow(owner) || plat::MenuTable::Instance().Count(menu) < 0)
        return FALSE;
    UINT command = 0;
    {
        plat::menus::MenuTracker tracker(owner, flags);
        if (!tracker.OpenRoot(menu, POINT{x, y}))
            return FALSE;
        command = tracker.Run();
    }
    // The menu is gone before the owner hears of the command.
    if (!IsWindow(owner))
        return FALSE;
    if (flags & TPM_RETURNCMD)
        return BOOL(command);
    if (command)
        PostMessageW(owner, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    return TRUE;
}

extern "C" PLATFORM_API BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT *)
{
    return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}
