// Registry change notifications of the shell: a watch on one value, or on
// every value of a key, tells a callback or a window when it changes.
#pragma once

#include "platform/registry.h"
#include "platform/types.h"

// How the new value is compared with the condition's target. The record
// comes from callers, so every int is a value of the type and is checked.
enum REG_COMPARISONTYPE : int {
    REG_CT_ANYCHANGE = 0,
    REG_CT_EQUAL = 1,
    REG_CT_NOT_EQUAL = 2,
    REG_CT_GREATER = 3,
    REG_CT_GREATER_OR_EQUAL = 4,
    REG_CT_LESS = 5,
    REG_CT_LESS_OR_EQUAL = 6,
    REG_CT_CONTAINS = 7,
    REG_CT_STARTS_WITH = 8,
    REG_CT_ENDS_WITH = 9,
};

// A DWORD value is compared as (value & dwMask) with TargetValue.dw; a mask
// of 0 makes the target the string TargetValue.psz, which a REG_SZ value is
// compared with, without case. Values of other types need no comparison. A
// deleted value satisfies REG_CT_ANYCHANGE only.
struct NOTIFICATIONCONDITION {
    REG_COMPARISONTYPE ctComparisonType;
    DWORD dwMask;
    union {
        LPCWSTR psz;
        DWORD dw;
    } TargetValue;
};

struct HREGNOTIFY__;
typedef HREGNOTIFY__ *HREGNOTIFY;

// Runs on the process's notification thread with the new bytes of the value
// (null and 0 after a deletion).
typedef void (*REGISTRYNOTIFYCALLBACK)(HREGNOTIFY notify, DWORD userData, const PBYTE data, const UINT cbData);

#define E_NOT_FOUND HRESULT_FROM_WIN32(1168L)

// The ordinals by which "aygshell.dll" serves the window form and the close.
#define REGNOTIFY_ORDINAL_WINDOW 339
#define REGNOTIFY_ORDINAL_CLOSE 341

typedef HRESULT (*PFN_RegistryNotifyWindow)(HKEY root, LPCWSTR subKey, LPCWSTR valueName, HWND hwnd, UINT msg,
                                            DWORD userData, NOTIFICATIONCONDITION *condition, HREGNOTIFY *out);
typedef HRESULT (*PFN_RegistryCloseNotification)(HREGNOTIFY notify);

extern "C" {
// root is a predefined root; the key need not exist yet. A null value name
// watches every value of the key. A null condition means any change.
PLATFORM_API HRESULT RegistryNotifyCallback(HKEY root, LPCWSTR subKey, LPCWSTR valueName,
                                            REGISTRYNOTIFYCALLBACK callback, DWORD userData,
                                            NOTIFICATIONCONDITION *condition, HREGNOTIFY *out);
// Posts (msg, the new DWORD value or 0, userData) to the window.
PLATFORM_API HRESULT RegistryNotifyWindow(HKEY root, LPCWSTR subKey, LPCWSTR valueName, HWND hwnd, UINT msg,
                                          DWORD userData, NOTIFICATIONCONDITION *condition, HREGNOTIFY *out);
// Once it returns, the watch's callback is not running and never runs
// again; called on the notification thread (inside a callback) it does not
// wait. E_INVALIDARG for a null handle, E_NOT_FOUND for one not open.
PLATFORM_API HRESULT RegistryCloseNotification(HREGNOTIFY notify);
}
