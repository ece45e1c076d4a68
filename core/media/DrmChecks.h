// Files protected by forward-lock DRM as the media code opens them: whether a
// file is protected, whether it may be used now, and the process-wide request
// protected media is opened with. While setting IsSupportDrm is 0 every file
// reads as unprotected.
#pragma once

#include "core/files/Stream.h"

struct DRM_CONSUME;

enum {
    DRM_CHECK_NONE = 0,          // not protected, or DRM support off
    DRM_CHECK_LOCKED = 1,        // protected, may not be forwarded
    DRM_CHECK_FORWARDABLE = 3,   // protected and forwardable
};

// Setting IsSupportDrm.
BOOL Drm_IsSupported();
int Drm_CheckFile(LPCWSTR path, BOOL withUi, HWND owner);
BOOL Drm_CanUse(LPCWSTR path);
BOOL Drm_SetOpenOptions(BOOL consume, HWND owner, BOOL checkFirst);
// The process-wide request as one record, read and written whole under the
// lock its readers take.
DRM_CONSUME Drm_GetConsumeRecord();
void Drm_SetConsumeRecord(const DRM_CONSUME &record);

// The media engine's rights query: use 0 fills the options from the
// process-wide request for playing `path`; uses 1 and 2 give {0, null, 1};
// other uses leave the record alone.
void Drm_EngineOpenOptions(DRM_OPEN_OPTIONS *options, LPCWSTR path, int use);
// The process-wide request as the picture loaders build their options from it.
DRM_OPEN_OPTIONS Drm_GetOpenOptions(DWORD right);
