// Tap-and-hold recognition. The press's own input event tells whether the
// pen was held, so the answer is known at once and nothing is waited for.
#include "platform/shell.h"
#include "user/WindowManager.h"

extern "C" PLATFORM_API DWORD SHRecognizeGesture(SHRGINFO *info)
{
    if (!info || info->cbSize != sizeof(SHRGINFO))
        return 0;
    if (!(info->dwFlags & SHRG_RETURNCMD))
        return 0;
    return plat::wm::IsHoldPress() ? GN_CONTEXTMENU : 0;
}
