#include "platform/kernel.h"
#include "platform/user.h"

// No module carries a string table yet, so every string resource is missing.
extern "C" PLATFORM_API int LoadStringW(HINSTANCE, UINT, LPWSTR buffer, int size)
{
    if (buffer && size > 0)
        buffer[0] = 0;
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
}
