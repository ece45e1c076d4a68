// Parts protected by forward-lock DRM: the content header of a received part
// and installing it into the device's DRM store. While setting IsSupportDrm
// is 0 all of it is inert.
#pragma once

#include "core/text/CString.h"

struct DRM_CONSUME;

// Header kinds of the content header routines.
enum {
    DRM_HEADER_MESSAGE = 1,      // also 2
    DRM_HEADER_MESSAGE_ALT = 2,
    DRM_HEADER_CONTENT = 3,
};

// Temporary files in a part folder while a part is installed.
#define DRM_TEMP_HEADER_FILE u"velmtempheader.drm"
#define DRM_TEMP_CONTENT_FILE u"velmtemp.drm"

BOOL Drm_AddContentHeader(LPCWSTR path, int kind);
BOOL Drm_StripContentHeader(LPCWSTR path, int kind);
BOOL Drm_InstallPart(LPCWSTR folder, LPCWSTR fileName, CString *innerType, const char *contentType, HWND owner);

// The platform's rights dialog of the file while IsSupportDrm is on, and its
// result; 0, and nothing shown, without DRM support or a path.
HRESULT Drm_ShowRights(HWND owner, LPCWSTR path);
// A nested load of protected media changes the process-wide request; the
// caller saves it first and puts it back after. request receives the whole
// record, flag its honour-rights flag; 0 when both are null.
BOOL Drm_SaveConsumeRequest(DRM_CONSUME *request, DWORD *flag);
void Drm_RestoreConsumeRequest(DWORD count, ULONG_PTR value, DWORD mode, DWORD flag);
