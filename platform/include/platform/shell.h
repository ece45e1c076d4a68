// The shell module "aygshell.dll": file-DRM calls, bound by ordinal.
#pragma once

#include "platform/types.h"

#define FILEDRM_ORDINAL_ISDRM 350
#define FILEDRM_ORDINAL_CREATEFILE 351
#define FILEDRM_ORDINAL_HANDLEERROR 356
#define FILEDRM_ORDINAL_VERIFYRIGHTS 359
#define FILEDRM_ORDINAL_COMMITRIGHTS 360

// Rights codes.
#define FDRRF_PLAY 0x00000001u
#define FDRRF_DISPLAY 0x00000002u
#define FDRRF_FORWARD 0x00000010u

#define E_DRM_NO_RIGHTS ((HRESULT)0x80040F01)

typedef HRESULT (*PFN_FileDrmIsDRM)(LPCWSTR path, BOOL *isDrm);
typedef HRESULT (*PFN_FileDrmCreateFile)(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa,
                                         DWORD disposition, DWORD flags, HANDLE templ, HANDLE *out);
typedef HRESULT (*PFN_FileDrmHandleError)(HWND owner, HRESULT code, LPCWSTR path, DWORD flags, DWORD *status);
typedef HRESULT (*PFN_FileDrmVerifyRights)(HWND owner, LPCWSTR path, DWORD right, DWORD flags, DWORD *status);
typedef HRESULT (*PFN_FileDrmCommitRights)(HANDLE file, DWORD right, DWORD flags);

extern "C" {
PLATFORM_API HRESULT FileDrmIsDRM(LPCWSTR path, BOOL *isDrm);
PLATFORM_API HRESULT FileDrmCreateFile(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa,
                                       DWORD disposition, DWORD flags, HANDLE templ, HANDLE *out);
PLATFORM_API HRESULT FileDrmHandleError(HWND owner, HRESULT code, LPCWSTR path, DWORD flags, DWORD *status);
PLATFORM_API HRESULT FileDrmVerifyRights(HWND owner, LPCWSTR path, DWORD right, DWORD flags, DWORD *status);
PLATFORM_API HRESULT FileDrmCommitRights(HANDLE file, DWORD right, DWORD flags);
}
