// Parts protected by forward-lock DRM: the content header of a received part
// and installing it into the device's DRM store. While setting IsSupportDrm
// is 0 all of it is inert.
#pragma once

#include "core/text/CString.h"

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
