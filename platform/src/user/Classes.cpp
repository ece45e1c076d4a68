// Window classes, keyed by (name without case, instance), then the classes
// registered global, then the system's.
#include <algorithm>

#include "controls/Controls.h"
#include "internal/Utf.h"
#include "platform/kernel.h"
#include "shell/SipPref.h"
#include "user/Dialogs.h"
#include "user/PopupMenu.h"
#include "user/Remote.h"
#include "user/WindowManager.h"
#include "user/WmState.h"

namespace plat::wm {

namespace {

constexpr size_t kMaxClassName = 256;
constexpr int kMaxExtraBytes = 4096;

// The checks run from cheap to dependent: the pointers are tested first, and the name is measured
// only once it is known to be a real string.
bool ValidClass(const WNDCLASSW *wc)
{
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc)
        return false;
    // Both extra sizes are signed, so negatives are refused as well as anything above the limit; 0
    // and 4096 pass, 4097 fails.
    if (wc->cbWndExtra < 0 || wc->cbWndExtra > kMaxExtraBytes || wc->cbClsExtra < 0 ||
        wc->cbClsExtra > kMaxExtraBytes)
        return false;
    // An integer atom in the name field is not an address, so this test must come before the
    // length is taken, which would read through it.
    if (IS_INTRESOURCE(wc->lpszClassName))
        return false;
    size_t length = std::u16string_view(wc->lpszClassName).size();
    return length > 0 && length <= kMaxClassName;
}

// Copies the caller's structure and then points its strings at copies owned by the new class, so
// the caller may free its own buffers after registering. The atom is not set here; whoever adds
// the class to the list assigns it.
std::shared_ptr<WndClass> MakeClass(const WNDCLASSW &wc, bool system)
{
    auto cls = std::make_shared<WndClass>();
    cls->name = wc.lpszClassName;
    cls->folded = FoldCase(cls->name);
    cls->instance = system ? nullptr : wc.hInstance;
    cls->system = system;
    cls->wc = wc;
    cls->wc.hInstance = cls->instance;
    // This pointer refers into cls->name, so the name must not be changed after this point.
    cls->wc.lpszClassName = cls->name.c_str();
    // A menu given as an integer resource stays in wc unchanged and leaves menuName empty; only a
    // string needs an owned copy.
    if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) {
        cls->menuName = wc.lpszMenuName;
        cls->wc.lpszMenuName = cls->menuName.c_str();
    }
    return cls;
}

// An integer name is compared as an atom and the folded argument is ignored; a string is compared
// by its folded form alone.
bool Matches(const WndClass &cls, LPCWSTR name, const std::u16string &folded)
{
    if (IS_INTRESOURCE(name))
        return cls.atom == ATOM(uintptr_t(name));
    return cls.folded == folded;
}

}  // namespace

// Takes no lock itself, so the caller must hold the state's mutex. Up to three passes run in order
// of preference: if a program registers "Button" for its own instance, that instance finds its
// version, while another instance gets the system's unless the program's class has CS_GLOBALCLASS.
std::shared_ptr<WndClass> FindClassLocked(LPCWSTR name, HINSTANCE instance)
{
    if (!name)
        return nullptr;
    std::u16string folded = IS_INTRESOURCE(name) ? std::u16string() : FoldCase(std::u16string_view(name));
    auto &classes = State::Get().classes;
    auto find = [&](auto accept) -> std::shared_ptr<WndClass> {
        for (auto &cls : classes)
            if (Matches(*cls, name, folded) && accept(*cls))
                return cls;
        return nullptr;
    };
    if (auto cls = find([&](const WndClass &c) { return !c.system && c.instance == instance; }))
        return cls;
    if (auto cls = find([](const WndClass &c) { return !c.system && (c.wc.style & CS_GLOBALCLASS); }))
        return cls;
    return find([](const WndClass &c) { return c.system; });
}

// Neither locks nor looks for duplicates, unlike RegisterSystemClass; it appends to the state it
// is given.
void AddBuiltInClasses(State &s)
{
    for (const WNDCLASSW &wc : {plat::dlg::DialogClass(), plat::controls::ButtonClass(),
                                plat::controls::TTButtonClass(), plat::controls::StaticClass(),
                                plat::controls::EditClass(), plat::controls::ListBoxClass(),
                                plat::controls::ComboBoxClass(), plat::controls::ComboLBoxClass(),
                                plat::controls::ListViewClass(), plat::menus::PopupMenuClass(),
                                plat::shellui::SipPrefClass(), plat::controls::TabControlClass(),
                                plat::controls::UpDownClass(), plat::controls::DateTimePickerClass(),
                                plat::controls::ToolbarClass(), plat::controls::ToolTipClass()}) {
        auto cls = MakeClass(wc, true);
        cls->atom = s.nextAtom++;
        s.classes.push_back(cls);
    }
}

bool RegisterSystemClass(const WNDCLASSW &wc)
{
    if (!ValidClass(&wc))
        return false;
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    auto cls = MakeClass(wc, true);
    std::u16string folded = cls->folded;
    // Only system classes are compared, so a program's class of the same name is left alone.
    auto old = std::find_if(s.classes.begin(), s.classes.end(),
                            [&](const auto &c) { return c->system && c->folded == folded; });
    if (old != s.classes.end()) {
        // The replacement takes over both the atom and the list slot, so an atom obtained earlier
        // now finds the new class.
        cls->atom = (*old)->atom;
        *old = cls;
    } else {
        cls->atom = s.nextAtom++;
        s.classes.push_back(cls);
    }
    return true;
}

}  // namespace plat::wm

using namespace plat::wm;

extern "C" PLATFORM_API ATOM RegisterClassW(const WNDCLASSW *wc)
{
    if (!ValidClass(wc)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    auto cls = MakeClass(*wc, false);
    // A clash needs the same folded name and the same instance. Reusing a system class's name, or
    // a name registered by another instance, is allowed.
    for (auto &existing : s.classes) {
        if (!existing->system && existing->folded == cls->folded && existing->instance == cls->instance) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    cls->atom = s.nextAtom++;
    s.classes.push_back(cls);
    return cls->atom;
}

extern "C" PLATFORM_API BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance)
{
    if (!className) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    std::u16string folded = IS_INTRESOURCE(className) ? std::u16string() : plat::FoldCase(std::u16string_view(className));
    // System classes are skipped and the instance must match exactly, so a global class can be
    // removed only through the instance that registered it.
    auto it = std::find_if(s.classes.begin(), s.classes.end(), [&](const auto &c) {
        return !c->system && c->instance == instance && Matches(*c, className, folded);
    });
    if (it == s.classes.end()) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if ((*it)->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    s.classes.erase(it);
    return TRUE;
}

extern "C" PLATFORM_API BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSW wc)
{
    if (!className || !wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    auto cls = FindClassLocked(className, instance);
    if (!cls) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *wc = cls->wc;
    // Returns the caller's own name pointer, atom or string, instead of one into storage that goes
    // away with the class.
    wc->lpszClassName = className;
    return TRUE;
}

extern "C" PLATFORM_API int GetClassNameW(HWND hwnd, LPWSTR buffer, int size)
{
    // Remote windows are handled before the mutex is taken, so it is not held during that call.
    if (IsRemote(hwnd))
        return RemoteClassName(hwnd, buffer, size);
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    if (!w)
        return 0;
    if (!buffer || size <= 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const std::u16string &name = w->cls->name;
    // One unit is kept for the terminator: "Button" with size 4 yields "But" and returns 3. The
    // check above guarantees that size - 1 is not negative.
    size_t count = std::min(name.size(), size_t(size - 1));
    std::copy_n(name.begin(), count, buffer);
    buffer[count] = 0;
    return int(count);
}
