// Relations between windows: parents, owners, siblings, enumeration and
// finding top-level windows.
#include <algorithm>

#include "internal/Utf.h"
#include "platform/kernel.h"
#include "user/Remote.h"
#include "user/WmState.h"

namespace plat::wm {

namespace {

// Chooses the list that holds w: its parent's children for a child window, the process's top-level
// list otherwise. The result is a reference into live state, so it may be used only while the lock
// is held and before the list changes.
const std::vector<Window *> &SiblingsOf(const Window *w)
{
    // A child without a parent (SetParent) has no siblings.
    static const std::vector<Window *> none;
    if (w->IsChild())
        return w->parent ? w->parent->children : none;
    return State::Get().topLevels;
}

// Finds w's place in its sibling list and steps from there. The lists run from top to bottom, so
// next means the window below and previous the one above. With A, B, C in the list, B's next is C
// and its previous is A, while C has no next and A no previous.
HWND Sibling(const Window *w, UINT cmd)
{
    const auto &siblings = SiblingsOf(w);
    if (siblings.empty())
        return nullptr;
    auto it = std::find(siblings.begin(), siblings.end(), w);
    switch (cmd) {
    case GW_HWNDFIRST:
        return siblings.front()->hwnd;
    case GW_HWNDLAST:
        return siblings.back()->hwnd;
    case GW_HWNDNEXT:
        // The first test guards the second: stepping past end() would be undefined if w were not
        // in the list.
        return it != siblings.end() && it + 1 != siblings.end() ? (*(it + 1))->hwnd : nullptr;
    default:  // GW_HWNDPREV
        return it != siblings.end() && it != siblings.begin() ? (*(it - 1))->hwnd : nullptr;
    }
}

HWND EnabledPopup(const Window *w)
{
    // The list runs top first, so this gives the highest match. Only windows owned directly by w
    // count, not popups owned by those popups.
    for (Window *other : State::Get().topLevels)
        if (other->owner == w && other->Visible() && other->Enabled())
            return other->hwnd;
    return nullptr;
}

// Lists each child before its own descendants, depth first: with children A and B, where A
// contains A1, the order is A, A1, B.
void CollectDescendants(const Window *w, std::vector<HWND> *out)
{
    for (Window *child : w->children) {
        out->push_back(child->hwnd);
        CollectDescendants(child, out);
    }
}

// Calls proc for each handle still naming a window, until it returns FALSE.
BOOL Enumerate(const std::vector<HWND> &handles, WNDENUMPROC proc, LPARAM lParam)
{
    for (HWND hwnd : handles) {
        // The handles are a snapshot and proc runs without the lock, so an earlier call may have
        // destroyed a window further along. The check therefore comes just before each call.
        if (!IsWindow(hwnd))
            continue;
        if (!proc(hwnd, lParam))
            return FALSE;
    }
    return TRUE;
}

bool ClassMatches(const Window &w, LPCWSTR className)
{
    if (!className)
        return true;
    // A value that fits in 16 bits is an atom, not a pointer, so this test must come before the
    // name is read as a string.
    if (IS_INTRESOURCE(className))
        return w.cls->atom == ATOM(uintptr_t(className));
    // Both sides are folded, so "EDIT" finds a class registered as "Edit".
    return w.cls->folded == FoldCase(std::u16string_view(className));
}

}  // namespace

HWND FindLocalTopLevel(LPCWSTR className, LPCWSTR windowName)
{
    // Goes from the top of the z-order down, with the lock held by the caller. A null class or
    // title matches anything. The title is compared exactly, case included, and an empty title
    // matches only windows with empty text.
    for (Window *w : State::Get().topLevels) {
        if (!ClassMatches(*w, className))
            continue;
        if (windowName && w->text != windowName)
            continue;
        return w->hwnd;
    }
    return nullptr;
}

}  // namespace plat::wm

using namespace plat::wm;

extern "C" PLATFORM_API HWND GetParent(HWND hwnd)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    if (!w)
        return nullptr;
    // WS_CHILD is tested first, so it wins if both it and WS_POPUP are set. An owned window
    // without WS_POPUP gets null here, although GetWindow with GW_OWNER still names its owner.
    if (w->IsChild())
        return w->parent ? w->parent->hwnd : nullptr;
    return (w->style & WS_POPUP) && w->owner ? w->owner->hwnd : nullptr;
}

extern "C" PLATFORM_API HWND GetWindow(HWND hwnd, UINT cmd)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    if (!w)
        return nullptr;
    switch (cmd) {
    case GW_HWNDFIRST:
    case GW_HWNDLAST:
    case GW_HWNDNEXT:
    case GW_HWNDPREV:
        return Sibling(w.get(), cmd);
    case GW_OWNER:
        return !w->IsChild() && w->owner ? w->owner->hwnd : nullptr;
    case GW_CHILD:
        return w->children.empty() ? nullptr : w->children.front()->hwnd;
    case GW_ENABLEDPOPUP:
        return EnabledPopup(w.get());
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

extern "C" PLATFORM_API HWND SetParent(HWND hwnd, HWND newParent)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    if (!w)
        return nullptr;
    WindowRef parent;
    // A null newParent is accepted and detaches the window. A handle that names no window fails,
    // with the error set by CheckWindow.
    if (newParent && !(parent = CheckWindow(newParent)))
        return nullptr;
    // A window can't go into itself or its own descendants: the parent links would form a ring,
    // and the walks up through them would not end.
    if (!w->IsChild() || (parent && InTree(w.get(), newParent))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Window *old = w->parent;
    if (old) {
        // w->rect is in the old parent's client coordinates, so it can be passed as the area the
        // window uncovers there.
        if (w->Visible())
            InvalidateLocked(old, &w->rect, true);
        std::erase(old->children, w.get());
    } else {
        std::erase(s.topLevels, w.get());
    }
    // Without a parent it is in no window's list: nothing shows it or finds
    // it under a point until it has one again.
    w->parent = parent.get();
    if (parent) {
        // The window goes on top of its new siblings, unlike a newly created child, which goes
        // below them.
        parent->children.insert(parent->children.begin(), w.get());
        if (w->Visible())
            InvalidateLocked(w.get(), nullptr, true);
    }
    // Null here means the window had no parent before. The failures above also return null, but
    // they set the last error.
    return old ? old->hwnd : nullptr;
}

extern "C" PLATFORM_API BOOL IsChild(HWND parent, HWND hwnd)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    WindowRef w = FindWindow(hwnd);
    // Starts at hwnd's parent, so a window is not its own child, and stops after the first window
    // that isn't a child, so ownership doesn't count. An unknown hwnd just gives FALSE, without
    // setting an error.
    for (Window *p = w && w->IsChild() ? w->parent : nullptr; p; p = p->IsChild() ? p->parent : nullptr)
        if (p->hwnd == parent)
            return TRUE;
    return FALSE;
}

extern "C" PLATFORM_API HWND GetDlgItem(HWND dialog, int id)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    WindowRef w = CheckWindow(dialog);
    if (!w)
        return nullptr;
    // Looks at direct children only, from the top down, so the topmost of several with the same id
    // is returned.
    for (Window *child : w->children)
        if (int(child->id) == id)
            return child->hwnd;
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

extern "C" PLATFORM_API int GetDlgCtrlID(HWND hwnd)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    // For a top-level window the id field holds the menu value given at creation, so it isn't
    // reported as a control id.
    return w && w->IsChild() ? int(w->id) : 0;
}

extern "C" PLATFORM_API BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam)
{
    if (!proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Handles are copied under the lock and proc is called after it is released. The mutex isn't
    // recursive, so a proc calling back into these functions would otherwise deadlock.
    std::vector<HWND> handles;
    {
        State &s = State::Get();
        std::lock_guard lock(s.mutex);
        for (Window *w : s.topLevels)
            handles.push_back(w->hwnd);
    }
    return Enumerate(handles, proc, lParam);
}

extern "C" PLATFORM_API BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    if (!parent)
        return EnumWindows(proc, lParam);
    if (!proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<HWND> handles;
    {
        State &s = State::Get();
        std::lock_guard lock(s.mutex);
        WindowRef w = CheckWindow(parent);
        if (!w)
            return FALSE;
        CollectDescendants(w.get(), &handles);
    }
    return Enumerate(handles, proc, lParam);
}

extern "C" PLATFORM_API HWND FindWindowW(LPCWSTR className, LPCWSTR windowName)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    HWND found = FindLocalTopLevel(className, windowName);
    // Other processes are asked only when no window of this one matches.
    if (!found)
        found = RemoteFind(className, windowName);
    if (!found)
        SetLastError(ERROR_FILE_NOT_FOUND);
    return found;
}

extern "C" PLATFORM_API DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId)
{
    // Must come first: CheckWindow rejects a handle that doesn't carry this process's serial.
    if (IsRemote(hwnd))
        return RemoteThreadProcessId(hwnd, processId);
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    if (!w)
        return 0;
    if (processId)
        *processId = GetCurrentProcessId();
    return w->thread;
}
