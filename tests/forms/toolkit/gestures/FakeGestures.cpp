// The eight gesture entry points of a newer core module. A test sends
// WM_GESTURE with the address of its own GESTUREINFO as the handle:
// GetGestureInfo copies it, and every CloseGestureInfoHandle is counted.
#include <cstring>

#include "platform/windows.h"

namespace {

int g_closed = 0;
HGESTUREINFO g_lastClosed = nullptr;

}  // namespace

extern "C" {
PLATFORM_API BOOL GetGestureInfo(HGESTUREINFO handle, GESTUREINFO *info)
{
    const auto *sent = reinterpret_cast<const GESTUREINFO *>(handle);
    if (!sent || !info || info->cbSize != sizeof(GESTUREINFO) || sent->cbSize != sizeof(GESTUREINFO))
        return FALSE;
    std::memcpy(info, sent, sizeof(GESTUREINFO));
    return TRUE;
}

PLATFORM_API BOOL CloseGestureInfoHandle(HGESTUREINFO handle)
{
    ++g_closed;
    g_lastClosed = handle;
    return TRUE;
}

PLATFORM_API BOOL GetGestureExtraArguments() { return FALSE; }
PLATFORM_API BOOL SetWindowAutoGesture() { return FALSE; }
PLATFORM_API BOOL GetAnimateMessageInfo() { return FALSE; }
PLATFORM_API BOOL GetWindowAutoGesture() { return FALSE; }
PLATFORM_API BOOL EnableGestures() { return FALSE; }
PLATFORM_API BOOL DisableGestures() { return FALSE; }

// For the tests: the closes so far, and the last handle closed.
PLATFORM_API int FakeGestures_ClosedCount(HGESTUREINFO *last)
{
    if (last)
        *last = g_lastClosed;
    return g_closed;
}
}
