// The eight gesture entry points of a newer platform's core module. Each
// answers its own number so that a caller can tell them apart.
#include "platform/windows.h"

extern "C" {
PLATFORM_API int GetGestureInfo() { return 1; }
PLATFORM_API int CloseGestureInfoHandle() { return 2; }
PLATFORM_API int GetGestureExtraArguments() { return 3; }
PLATFORM_API int SetWindowAutoGesture() { return 4; }
PLATFORM_API int GetAnimateMessageInfo() { return 5; }
PLATFORM_API int GetWindowAutoGesture() { return 6; }
PLATFORM_API int EnableGestures() { return 7; }
PLATFORM_API int DisableGestures() { return 8; }
}
