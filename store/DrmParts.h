// Parts protected by forward-lock DRM: checking a file, the content header of
// a received part, installing it into the device's DRM store, and the
// process-wide request used when protected media is opened for decoding.
// While setting IsSupportDrm is 0 all of it is inert.
#pragma once

#include "core/CString.h"
#include "core/Stream.h"

enum {
    DRM_CHECK_NONE = 0,          // not protected, or DRM support off
    DRM_CHECK_LOCKED = 1,        // protected, may not be forwarded
    DRM_CHECK_FORWARDABLE = 3,   // protected and forwardable
};

// Header kinds of the content header routines.
enum {
    DRM_HEADER_MESSAGE = 1,      // also 2
    DRM_HEADER_MESSAGE_ALT = 2,
    DRM_HEADER_CONTENT = 3,
};

// Temporary files in a part folder while a part is installed.
#define DRM_TEMP_HEADER_FILE u"velmtempheader.drm"
#define DRM_TEMP_CONTENT_FILE u"velmtemp.drm"

int Drm_CheckFile(LPCWSTR path, BOOL withUi, HWND owner);
BOOL Drm_CanUse(LPCWSTR path);
BOOL Drm_SetOpenOptions(BOOL consume, HWND owner, BOOL checkFirst);
BOOL Drm_AddContentHeader(LPCWSTR path, int kind);
BOOL Drm_StripContentHeader(LPCWSTR path, int kind);
BOOL Drm_InstallPart(LPCWSTR folder, LPCWSTR fileName, CString *innerType, const char *contentType, HWND owner);

// The media engine's rights query: use 0 fills the options from the
// process-wide request for playing `path`; uses 1 and 2 give {0, null, 1};
// other uses leave the record alone.
void Drm_EngineOpenOptions(DRM_OPEN_OPTIONS *options, LPCWSTR path, int use);
// The process-wide request as the picture loaders build their options from it.
DRM_OPEN_OPTIONS Drm_GetOpenOptions(DWORD right);
