// A WinINet that has URL cracking but not canonicalising.
#include "platform/windows.h"

extern "C" PLATFORM_API BOOL InternetCrackUrlW(LPCWSTR, DWORD, DWORD, LPURL_COMPONENTSW)
{
    return FALSE;
}
