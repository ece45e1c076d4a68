// The up-down control ("msctls_updown32"): two arrow buttons stepping a
// position between two ends. Each step is first offered to the parent as
// UDN_DELTAPOS; the parent may refuse it, or set a position of its own with
// UDM_SETPOS while it decides, which then stands instead of the step. With
// UDS_SETBUDDYINT the buddy window shows the position as decimal text.
#include <algorithm>
#include <climits>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "controls/Controls.h"
#include "gdi/WindowPaint.h"
#include "platform/commctrl.h"

namespace plat::controls {

namespace {

constexpr int kStateSlot = 0;

// The ends may be in either order: lower above upper means that stepping up makes the number
// smaller. Code that needs the numeric bounds therefore goes through Low and High instead of
// reading the fields.
struct UpDown {
    int lower = 100;  // the documented default range runs from 100 down to 0
    int upper = 0;
    int pos = 0;
    HWND buddy = nullptr;
    // Counts the positions set by message, so a step can tell whether the
    // parent set one while it was asked.
    unsigned positionsSet = 0;
};

using Held = HeldControl<UpDown>;

// Callers keep the shared pointer while they send messages, so the state outlives a window
// destroyed in the middle of a call. It can be empty, and callers test for that.
std::shared_ptr<UpDown> StateOf(HWND hwnd)
{
    return Held::Of(hwnd, kStateSlot);
}

DWORD StyleOf(HWND hwnd)
{
    return DWORD(GetWindowLongW(hwnd, GWL_STYLE));
}

int Low(const UpDown &s)
{
    return std::min(s.lower, s.upper);
}

int High(const UpDown &s)
{
    return std::max(s.lower, s.upper);
}

// ---- The buddy ---------------------------------------------------------------

// The buddy's text as a whole decimal number, sign allowed.
std::optional<int> ParseInteger(const std::u16string &text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    // Reached with nothing left for an empty text or a lone sign, neither of which is a number.
    if (i == text.size())
        return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
        value = value * 10 + (text[i] - u'0');
        // Checking after each digit stops long inputs before the long long can overflow. The limit
        // is applied before the sign, so the accepted range is -INT_MAX to INT_MAX.
        if (value > INT_MAX)
            return std::nullopt;
    }
    return int(negative ? -value : value);
}

// Gives the number typed in the buddy, or nothing when the style is off, the buddy is gone, the
// text is no number or the number lies outside the range. Callers then go on with the stored
// position.
std::optional<int> BuddyPosition(HWND hwnd, const UpDown &s)
{
    if (!(StyleOf(hwnd) & UDS_SETBUDDYINT) || !IsWindow(s.buddy))
        return std::nullopt;
    std::optional<int> value = ParseInteger(TextOf(s.buddy));
    if (!value || *value < Low(s) || *value > High(s))
        return std::nullopt;
    return value;
}

void ShowInBuddy(HWND hwnd, const UpDown &s)
{
    if (!(StyleOf(hwnd) & UDS_SETBUDDYINT) || !IsWindow(s.buddy))
        return;
    std::u16string text;
    for (char c : std::to_string(s.pos))
        text += char16_t(c);
    // Sending runs the buddy's procedure, and whatever it triggers, before returning; the window
    // may be gone afterwards, which Step checks.
    SendMessageW(s.buddy, WM_SETTEXT, 0, LPARAM(text.c_str()));
}

// Declared ahead because the buddy's replaced procedure calls it.
void Step(HWND hwnd, bool up);

// With UDS_ARROWKEYS the buddy's Up and Down keys step the control: the
// buddy's procedure is replaced by one that catches them, and put back when
// the link ends.
class BuddyLinks {
public:
    // One entry per hooked buddy. A null upDown marks a link that has ended while our procedure is
    // still in the buddy's chain and must keep forwarding to previous.
    struct Link {
        HWND upDown;
        WNDPROC previous;
    };

    static BuddyLinks &Get()
    {
        static BuddyLinks links;
        return links;
    }

    void Hook(HWND buddy, HWND upDown)
    {
        std::lock_guard lock(m_mutex);
        auto found = m_links.find(buddy);
        // An already hooked buddy only changes its target. Hooking it again would save BuddyProc
        // as its own previous procedure, and forwarding would then call itself without end.
        if (found != m_links.end()) {
            found->second.upDown = upDown;
            return;
        }
        auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(buddy, GWLP_WNDPROC));
        if (!previous)
            return;
        // The entry is stored before the procedure is swapped, so BuddyProc finds its link from
        // the first message on.
        m_links[buddy] = Link{upDown, previous};
        SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BuddyProc));
    }

    // When another procedure was put over ours, ours stays under it and only
    // passes messages on.
    void Unhook(HWND buddy, HWND upDown)
    {
        std::lock_guard lock(m_mutex);
        auto found = m_links.find(buddy);
        // Another up-down may have taken over this buddy since; its link is left alone.
        if (found == m_links.end() || found->second.upDown != upDown)
            return;
        // Writing the previous procedure back here would cut the one placed over ours out of the
        // chain.
        if (GetWindowLongPtrW(buddy, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&BuddyProc)) {
            found->second.upDown = nullptr;
            return;
        }
        SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(found->second.previous));
        m_links.erase(found);
    }

    // Returns a copy, so BuddyProc holds no lock while it steps or forwards. Both can lead back
    // into this class, and the mutex is not recursive.
    std::optional<Link> Find(HWND buddy)
    {
        std::lock_guard lock(m_mutex);
        auto found = m_links.find(buddy);
        return found == m_links.end() ? std::nullopt : std::optional<Link>(found->second);
    }

    void Forget(HWND buddy)
    {
        std::lock_guard lock(m_mutex);
        m_links.erase(buddy);
    }

private:
    static LRESULT BuddyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        std::optional<Link> link = Get().Find(hwnd);
        if (!link)
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        HWND upDown = link->upDown;
        bool arrow = wParam == VK_UP || wParam == VK_DOWN;
        // An ended link has a null upDown, which fails IsWindow, so the key is forwarded. A key
        // that steps is swallowed and does not reach the buddy's own procedure.
        if (msg == WM_KEYDOWN && arrow && IsWindow(upDown) && IsWindowEnabled(upDown)) {
            Step(upDown, wParam == VK_UP);
            return 0;
        }
        if (msg == WM_DESTROY)
            Get().Forget(hwnd);
        LRESULT result = CallWindowProcW(link->previous, hwnd, msg, wParam, lParam);
        // Asks the dialog manager to deliver arrow keys to the buddy; without this it would use
        // them to move the focus between controls.
        if (msg == WM_GETDLGCODE && upDown)
            result |= DLGC_WANTARROWS;
        return result;
    }

    std::mutex m_mutex;
    std::map<HWND, Link> m_links;
};

// UDS_ALIGNRIGHT and UDS_ALIGNLEFT put the control against that edge of the
// buddy, as high as the buddy, and take its width from the buddy.
void PlaceBy(HWND hwnd, HWND buddy)
{
    DWORD style = StyleOf(hwnd);
    HWND parent = GetParent(hwnd);
    // Both windows must share a parent, because one set of parent coordinates is used to move them
    // both.
    if (!(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) || !parent || GetParent(buddy) != parent)
        return;
    RECT own{}, other{};
    GetWindowRect(hwnd, &own);
    GetWindowRect(buddy, &other);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&other), 2);
    int width = own.right - own.left;
    int height = other.bottom - other.top;
    // The buddy gives up the control's width: a buddy 100 wide and a control 16 wide become 84 and
    // 16, with the right-aligned control starting at left + 84. A buddy narrower than the control
    // shrinks to 0.
    int buddyWidth = std::max(int(other.right - other.left) - width, 0);
    if (style & UDS_ALIGNRIGHT) {
        MoveWindow(buddy, other.left, other.top, buddyWidth, height, TRUE);
        MoveWindow(hwnd, other.left + buddyWidth, other.top, width, height, TRUE);
        return;
    }
    MoveWindow(hwnd, other.left, other.top, width, height, TRUE);
    MoveWindow(buddy, other.left + width, other.top, buddyWidth, height, TRUE);
}

// Replaces the buddy and returns the former one. The old link ends before the new one is made, and
// a handle that is no window counts as none, so passing null simply unlinks, as WM_DESTROY does.
HWND SetBuddy(HWND hwnd, UpDown *s, HWND buddy)
{
    HWND old = s->buddy;
    if (old && (StyleOf(hwnd) & UDS_ARROWKEYS))
        BuddyLinks::Get().Unhook(old, hwnd);
    s->buddy = IsWindow(buddy) ? buddy : nullptr;
    if (!s->buddy)
        return old;
    if (StyleOf(hwnd) & UDS_ARROWKEYS)
        BuddyLinks::Get().Hook(s->buddy, hwnd);
    PlaceBy(hwnd, s->buddy);
    return old;
}

// ---- Position ------------------------------------------------------------------

// A position set by message: clamped, shown in the buddy; the old one back.
int SetPosition(HWND hwnd, UpDown *s, int pos)
{
    int old = s->pos;
    s->pos = std::clamp(pos, Low(*s), High(*s));
    // Counted even when the value stays the same, so a parent that sets the current position
    // during UDN_DELTAPOS still overrides the step.
    ++s->positionsSet;
    InvalidateRect(hwnd, nullptr, FALSE);
    ShowInBuddy(hwnd, *s);
    return old;
}

// A positive delta moves toward upper, whichever way the range runs. With the default 100 to 0,
// stepping up from 5 gives 4; from 0 it gives -1, which becomes 100 with wrap and 0 without.
int StepFrom(const UpDown &s, int delta, bool wrap)
{
    int next = s.pos + (s.upper >= s.lower ? delta : -delta);
    if (next > High(s))
        return wrap ? Low(s) : High(s);
    if (next < Low(s))
        return wrap ? High(s) : Low(s);
    return next;
}

// One step toward the upper end or the lower, as the parent lets it. The
// parent may destroy the control while it is asked.
void Step(HWND hwnd, bool up)
{
    std::shared_ptr<UpDown> s = StateOf(hwnd);
    if (!s)
        return;
    // A valid number typed in the buddy becomes the position first, so the step starts from what
    // the user sees.
    if (std::optional<int> typed = BuddyPosition(hwnd, *s))
        s->pos = *typed;
    NMUPDOWN nm{};
    nm.iPos = s->pos;
    nm.iDelta = up ? 1 : -1;
    unsigned setBefore = s->positionsSet;
    LRESULT refused = NotifyParent(hwnd, &nm.hdr, UDN_DELTAPOS);
    // Besides a refusal, this catches a window destroyed by the parent and a handle that now
    // belongs to a different state.
    if (!IsWindow(hwnd) || StateOf(hwnd) != s || refused)
        return;
    if (s->positionsSet == setBefore) {
        // The delta is read back from the notification, so a parent that changed iDelta changes
        // the size of the step.
        s->pos = StepFrom(*s, nm.iDelta, StyleOf(hwnd) & UDS_WRAP);
        InvalidateRect(hwnd, nullptr, FALSE);
        ShowInBuddy(hwnd, *s);
        if (!IsWindow(hwnd) || StateOf(hwnd) != s)
            return;
    }
    HWND parent = GetParent(hwnd);
    UINT scroll = (StyleOf(hwnd) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    // Sent also when the parent chose the position itself. Only the low 16 bits fit: 70000 arrives
    // as 4464, so parents with large ranges must ask with UDM_GETPOS32.
    if (parent)
        SendMessageW(parent, scroll, MAKEWPARAM(SB_THUMBPOSITION, WORD(s->pos)), LPARAM(hwnd));
}

// The upper half steps up; with UDS_HORZ the right half does.
bool IsUpperHalf(HWND hwnd, POINT at)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    if (StyleOf(hwnd) & UDS_HORZ)
        return at.x >= (client.left + client.right) / 2;
    // Uses the same midpoint as Paint, so a click matches the arrow drawn there. In a client area
    // 21 high the middle is 10: rows 0 to 9 step up, the rest down.
    return at.y < (client.top + client.bottom) / 2;
}

// ---- Painting ------------------------------------------------------------------

void Paint(HWND hwnd, HDC dc, RECT client)
{
    bool horizontal = StyleOf(hwnd) & UDS_HORZ;
    int ink = IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT;
    RECT first = client, second = client;
    if (horizontal) {
        first.right = second.left = (client.left + client.right) / 2;
    } else {
        first.bottom = second.top = (client.top + client.bottom) / 2;
    }
    gdi::DrawButton(dc, first);
    gdi::DrawButton(dc, second);
    gdi::DrawArrow(dc, first, horizontal ? gdi::Arrow::Left : gdi::Arrow::Up, ink);
    gdi::DrawArrow(dc, second, horizontal ? gdi::Arrow::Right : gdi::Arrow::Down, ink);
}

// ---- Messages ------------------------------------------------------------------

LRESULT OnRangeOrBuddy(HWND hwnd, UpDown *s, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case UDM_SETRANGE:
        // The upper end is in the low word, the lower end in the high word. The cast to short
        // restores the sign, so 0xFFFB is -5.
        s->upper = short(LOWORD(lParam));
        s->lower = short(HIWORD(lParam));
        return 0;
    case UDM_GETRANGE:
        return LRESULT(DWORD(MAKELONG(s->upper, s->lower)));
    case UDM_SETRANGE32:
        // Changing the range leaves the position alone, even outside the new ends; the next step
        // or set position brings it back in.
        s->lower = int(wParam);
        s->upper = int(lParam);
        return 0;
    case UDM_GETRANGE32:
        if (auto *lower = reinterpret_cast<int *>(wParam))
            *lower = s->lower;
        if (auto *upper = reinterpret_cast<int *>(lParam))
            *upper = s->upper;
        return 0;
    case UDM_SETBUDDY:
        return LRESULT(SetBuddy(hwnd, s, HWND(wParam)));
    default:  // UDM_GETBUDDY
        return LRESULT(s->buddy);
    }
}

LRESULT OnPosition(HWND hwnd, UpDown *s, UINT msg, LPARAM lParam)
{
    switch (msg) {
    case UDM_SETPOS:
        return LRESULT(short(SetPosition(hwnd, s, short(LOWORD(lParam)))));
    case UDM_SETPOS32:
        return LRESULT(SetPosition(hwnd, s, int(lParam)));
    default:
        break;
    }
    // Only the two get messages come this far. Both take over a valid number from the buddy first;
    // otherwise the last position is returned with the error mark, which is raised only under
    // UDS_SETBUDDYINT.
    std::optional<int> typed = BuddyPosition(hwnd, *s);
    bool error = (StyleOf(hwnd) & UDS_SETBUDDYINT) && !typed;
    if (typed)
        s->pos = *typed;
    // The high word carries the error: position 5 returns 5 when good and 0x10005 when the buddy's
    // text was unusable.
    if (msg == UDM_GETPOS)
        return LRESULT(DWORD(MAKELONG(s->pos, error ? 1 : 0)));
    if (auto *failed = reinterpret_cast<BOOL *>(lParam))
        *failed = error;
    return LRESULT(s->pos);
}

LRESULT UpDownProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Held until the message is done, so the raw pointers passed on below stay valid even if a
    // nested message destroys the window.
    std::shared_ptr<UpDown> s = StateOf(hwnd);
    switch (msg) {
    case WM_CREATE:
        s = std::make_shared<UpDown>();
        Held::Attach(hwnd, kStateSlot, s);
        // The automatic buddy is the window just before this one in the Z order, so it has to
        // exist before the control is created.
        if (StyleOf(hwnd) & UDS_AUTOBUDDY)
            SetBuddy(hwnd, s.get(), GetWindow(hwnd, GW_HWNDPREV));
        return 0;
    case WM_DESTROY:
        if (s) {
            // Unlinks before the state goes, so the buddy gets its own procedure back and no
            // longer points at this window.
            SetBuddy(hwnd, s.get(), nullptr);
            Held::Detach(hwnd, kStateSlot);
        }
        return 0;
    case WM_PAINT:
        PaintWith(hwnd, [&](HDC dc, RECT client) { Paint(hwnd, dc, client); });
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
        // Coordinates are signed 16-bit values, hence the casts. Each press makes one step;
        // holding the button does not repeat it.
        Step(hwnd, IsUpperHalf(hwnd, POINT{short(LOWORD(lParam)), short(HIWORD(lParam))}));
        return 0;
    case UDM_SETRANGE:
    case UDM_GETRANGE:
    case UDM_SETRANGE32:
    case UDM_GETRANGE32:
    case UDM_SETBUDDY:
    case UDM_GETBUDDY:
        return s ? OnRangeOrBuddy(hwnd, s.get(), msg, wParam, lParam) : 0;
    case UDM_SETPOS:
    case UDM_GETPOS:
    case UDM_SETPOS32:
    case UDM_GETPOS32:
        return s ? OnPosition(hwnd, s.get(), msg, lParam) : 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

WNDCLASSW UpDownClass()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = UpDownProc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.lpszClassName = UPDOWN_CLASSW;
    return wc;
}

}  // namespace plat::controls

extern "C" PLATFORM_API HWND CreateUpDownControl(DWORD style, int x, int y, int cx, int cy, HWND parent, int id,
                                                 HINSTANCE instance, HWND buddy, int upper, int lower, int pos)
{
    HWND hwnd = CreateWindowExW(0, UPDOWN_CLASSW, nullptr, style, x, y, cx, cy, parent,
                                reinterpret_cast<HMENU>(intptr_t(id)), instance, nullptr);
    if (!hwnd)
        return nullptr;
    if (buddy)
        SendMessageW(hwnd, UDM_SETBUDDY, WPARAM(buddy), 0);
    // The range must come before the position, which is clamped to it: under the default range a
    // position of 150 would end as 100. The buddy is set earlier still, so that it receives the
    // position's text.
    SendMessageW(hwnd, UDM_SETRANGE32, WPARAM(lower), LPARAM(upper));
    SendMessageW(hwnd, UDM_SETPOS32, 0, LPARAM(pos));
    return hwnd;
}
