// A window's longs, text, state and message filter.
#include <cstring>

#include "platform/kernel.h"
#include "user/Remote.h"
#include "user/WindowManager.h"
#include "user/WmState.h"

namespace plat::wm {

namespace {

// The whole T must lie inside the extra bytes: with 8 of them a 4-byte LONG fits at index 4, but
// at 5 it would end at 9 and is refused. The sign is tested first, because a negative index turned
// into size_t would be huge. On failure the slot is left untouched.
template <class T>
bool ExtraSlot(Window &w, int index, T **slot)
{
    if (index < 0 || size_t(index) + sizeof(T) > w.extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return false;
    }
    *slot = reinterpret_cast<T *>(w.extra.data() + index);
    return true;
}

// Copied with memcpy because the index is a byte offset and need not be aligned for T. A bad index
// reads as 0, with the last error set by ExtraSlot.
template <class T>
T ReadExtra(Window &w, int index)
{
    T *slot = nullptr;
    if (!ExtraSlot(w, index, &slot))
        return 0;
    T value;
    memcpy(&value, slot, sizeof value);
    return value;
}

// The old value is copied out before the new one goes in, as both use the same bytes. A bad index
// writes nothing.
template <class T>
T WriteExtra(Window &w, int index, T value)
{
    T *slot = nullptr;
    if (!ExtraSlot(w, index, &slot))
        return 0;
    T old;
    memcpy(&old, slot, sizeof old);
    memcpy(slot, &value, sizeof value);
    return old;
}

// A child answers with its parent and any other window with its owner; either may be null.
HWND OwnerOrParent(const Window &w)
{
    if (w.IsChild())
        return w.parent ? w.parent->hwnd : nullptr;
    return w.owner ? w.owner->hwnd : nullptr;
}

// The 32-bit fields both forms serve; false when the index is not one.
bool ReadLong(Window &w, int index, LONG_PTR *value)
{
    switch (index) {
    // Going through LONG keeps the sign: a style with the top bit set, such as WS_POPUP, comes out
    // negative in the wider type.
    case GWL_STYLE:
        *value = LONG(w.style);
        return true;
    case GWL_EXSTYLE:
        *value = LONG(w.exStyle);
        return true;
    case GWL_ID:
        *value = w.id;
        return true;
    default:
        return false;
    }
}

// ReadLong runs first, both to fetch the old value and to turn away unknown indexes before
// anything is written.
bool WriteLong(Window &w, int index, LONG_PTR value, LONG_PTR *old)
{
    if (!ReadLong(w, index, old))
        return false;
    switch (index) {
    case GWL_STYLE:
        w.style = DWORD(value);
        break;
    case GWL_EXSTYLE:
        w.exStyle = DWORD(value);
        break;
    // Only GWL_ID can get here, since ReadLong accepted the index and the other two have their own
    // cases.
    default:
        w.id = value;
        break;
    }
    return true;
}

bool ReadPointer(Window &w, int index, LONG_PTR *value)
{
    switch (index) {
    case GWLP_WNDPROC:
        *value = LONG_PTR(w.proc);
        return true;
    case GWLP_HINSTANCE:
        *value = LONG_PTR(w.instance);
        return true;
    case GWLP_HWNDPARENT:
        *value = LONG_PTR(OwnerOrParent(w));
        return true;
    case GWLP_USERDATA:
        *value = w.userData;
        return true;
    default:
        return ReadLong(w, index, value);
    }
}

// As in WriteLong, the read comes first, so an unknown index changes nothing and *old holds the
// value from before the write.
bool WritePointer(Window &w, int index, LONG_PTR value, LONG_PTR *old)
{
    if (!ReadPointer(w, index, old))
        return false;
    switch (index) {
    case GWLP_WNDPROC:
        w.proc = reinterpret_cast<WNDPROC>(value);
        return true;
    case GWLP_HINSTANCE:
        w.instance = HINSTANCE(value);
        return true;
    case GWLP_HWNDPARENT: {
        // A child's parent is left as it is, though the call still succeeds and reports that
        // parent.
        if (w.IsChild())
            return true;
        // A handle that is not found, null included, leaves the window without an owner. If A owns
        // B and A is to be given B as owner, the walk goes from B to A, meets the window itself
        // and returns with the old owner kept.
        WindowRef found = FindWindow(HWND(value));
        Window *owner = found ? TopLevelOf(found.get()) : nullptr;
        // An owner chain never comes back to the window.
        for (Window *o = owner; o; o = o->owner)
            if (o == &w)
                return true;
        w.owner = owner;
        NormaliseZOrder();
        return true;
    }
    case GWLP_USERDATA:
        w.userData = value;
        return true;
    // WriteLong reads the old value a second time, which gives the same result because nothing has
    // been written yet.
    default:
        return WriteLong(w, index, value, old);
    }
}

// Takes the focus away when it lies in the window's tree, and does nothing otherwise. The caller
// holds the lock and passes it on.
void DropFocusInside(Lock &lock, Window *w)
{
    if (!FocusInTree(w))
        return;
    if (w->thread == GetCurrentThreadId()) {
        SetFocusLocked(lock, nullptr);
        return;
    }
    // Another thread's focus: that thread hears of it when it next runs.
    QueueRef q = FindQueue(w->thread);
    // Looked up before the focus is cleared, as the handle is needed for the notice below.
    WindowRef old = FindWindow(q->focus);
    q->focus = nullptr;
    SendNotify(lock, old, WM_KILLFOCUS, 0, 0);
}

}  // namespace

// The fixed set is answered without the lock and without checking the handle. A WM_SETTINGCHANGE
// with any other lParam is not refused outright: it goes on to the window's own list, like the
// remaining messages.
bool AcceptsForeignMessage(HWND hwnd, UINT msg, LPARAM lParam)
{
    switch (msg) {
    case WM_NULL:
    case WM_CLOSE:
    case WM_COMMAND:
        return true;
    case WM_SETTINGCHANGE:
        if (lParam == 0)
            return true;
        break;
    default:
        break;
    }
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    WindowRef w = FindWindow(hwnd);
    return w && w->allowedForeign.count(msg) != 0;
}

// Returns a copy made under the lock. An unknown handle gives the same empty string as a window
// without text.
std::u16string StoredText(HWND hwnd)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    WindowRef w = FindWindow(hwnd);
    return w ? w->text : std::u16string();
}

}  // namespace plat::wm

using namespace plat::wm;

// Indexes from 0 up are byte offsets into the extra bytes, negative ones name fields. The pointer
// fields, such as GWLP_USERDATA, are not known to ReadLong and fail here with ERROR_INVALID_INDEX.
extern "C" PLATFORM_API LONG GetWindowLongW(HWND hwnd, int index)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    if (!w)
        return 0;
    if (index >= 0)
        return ReadExtra<LONG>(*w, index);
    LONG_PTR value = 0;
    if (!ReadLong(*w, index, &value)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return LONG(value);
}

// A negative value is sign-extended on the way in, so an id of -1 is stored as -1 at full width.
extern "C" PLATFORM_API LONG SetWindowLongW(HWND hwnd, int index, LONG value)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    if (!w)
        return 0;
    if (index >= 0)
        return WriteExtra<LONG>(*w, index, value);
    LONG_PTR old = 0;
    if (!WriteLong(*w, index, LONG_PTR(value), &old)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return LONG(old);
}

// Serves the pointer fields as well as those of GetWindowLongW. Extra bytes are read at pointer
// width: where that is 8 bytes, a window with 8 extra bytes allows index 0 only.
extern "C" PLATFORM_API LONG_PTR GetWindowLongPtrW(HWND hwnd, int index)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    if (!w)
        return 0;
    if (index >= 0)
        return ReadExtra<LONG_PTR>(*w, index);
    LONG_PTR value = 0;
    if (!ReadPointer(*w, index, &value)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return value;
}

// The result is the previous value, so 0 may mean either failure or a field that held 0.
extern "C" PLATFORM_API LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    if (!w)
        return 0;
    if (index >= 0)
        return WriteExtra<LONG_PTR>(*w, index, value);
    LONG_PTR old = 0;
    if (!WritePointer(*w, index, value, &old)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return old;
}

// The text is not stored here: WM_SETTEXT goes to the window, and its answer decides the result.
extern "C" PLATFORM_API BOOL SetWindowTextW(HWND hwnd, LPCWSTR text)
{
    State &s = State::Get();
    Lock lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    return w ? BOOL(Send(lock, w, WM_SETTEXT, 0, LPARAM(text)) != 0) : FALSE;
}

extern "C" PLATFORM_API int GetWindowTextW(HWND hwnd, LPWSTR buffer, int size)
{
    // Remote windows are answered before this process's lock is taken.
    if (IsRemote(hwnd))
        return RemoteText(hwnd, buffer, size);
    State &s = State::Get();
    Lock lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    if (!w || !buffer || size <= 0)
        return 0;
    // Ended first, so a procedure that ignores WM_GETTEXT leaves an empty string and not whatever
    // the buffer held.
    buffer[0] = 0;
    return int(Send(lock, w, WM_GETTEXT, WPARAM(size), LPARAM(buffer)));
}

// The window's own answer to WM_GETTEXTLENGTH, which need not match StoredText.
extern "C" PLATFORM_API int GetWindowTextLengthW(HWND hwnd)
{
    State &s = State::Get();
    Lock lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    return w ? int(Send(lock, w, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

extern "C" PLATFORM_API BOOL IsWindow(HWND hwnd)
{
    if (IsRemote(hwnd))
        return RemoteIsWindow(hwnd);
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    return FindWindow(hwnd) != nullptr;
}

extern "C" PLATFORM_API BOOL IsWindowVisible(HWND hwnd)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    WindowRef w = FindWindow(hwnd);
    return w && IsVisibleTree(w.get());
}

extern "C" PLATFORM_API BOOL IsWindowEnabled(HWND hwnd)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    WindowRef w = FindWindow(hwnd);
    return w && w->Enabled();
}

// Returns whether the window was disabled before the call, not whether the call worked.
extern "C" PLATFORM_API BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    State &s = State::Get();
    Lock lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    if (!w)
        return FALSE;
    BOOL wasDisabled = !w->Enabled();
    // Nothing to change, so no WM_ENABLE is sent: enabling an enabled window returns FALSE here.
    // The cast to bool makes any nonzero argument count as TRUE.
    if (bool(enable) == !wasDisabled)
        return wasDisabled;
    if (enable) {
        w->style &= ~DWORD(WS_DISABLED);
    } else {
        // Marked disabled before the focus and the capture are taken away, so the style is already
        // right when those steps notify windows.
        w->style |= WS_DISABLED;
        DropFocusInside(lock, w.get());
        if (s.capture == w->hwnd)
            ReleaseCaptureLocked(lock);
    }
    // Sent last, so a handler that asks IsWindowEnabled gets the new state.
    Send(lock, w, WM_ENABLE, WPARAM(enable ? TRUE : FALSE), 0);
    return wasDisabled;
}

extern "C" PLATFORM_API BOOL ChangeWindowMessageFilterEx(HWND hwnd, UINT msg, DWORD action,
                                                         PCHANGEFILTERSTRUCT status)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    if (!w)
        return FALSE;
    // Checked before the switch, so a structure of the wrong size leaves the filter unchanged.
    if (status && status->cbSize != sizeof(CHANGEFILTERSTRUCT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    switch (action) {
    case MSGFLT_ALLOW:
        w->allowedForeign.insert(msg);
        break;
    // Only takes back an earlier allowance; the messages AcceptsForeignMessage always lets through
    // still pass.
    case MSGFLT_DISALLOW:
        w->allowedForeign.erase(msg);
        break;
    // Forgets every message the window allowed; msg plays no part.
    case MSGFLT_RESET:
        w->allowedForeign.clear();
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (status)
        status->ExtStatus = 0;
    return TRUE;
}
