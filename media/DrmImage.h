// The picture loaders Corvane hands the forms library (through QVR_Global's
// m_pfnLoadDib and m_pfnGetImageInfo, and by name): a protected picture or
// video is opened without consuming a right, its type taken from its name.
#pragma once

#include "media/ImageFile.h"

// A new bitmap of the picture fitted into size's box, on white, as
// Image_DecodeFile gives it; null on failure.
extern "C" CORE_EXPORT PACKED_DIB *Drm_LoadDibHandle(LPCWSTR path, SIZE *size, MEDIA_TYPE type);
// The picture's width and height, and its bits per pixel when bpp is not
// null, with its type taken from its name. 1 known, 0 not.
extern "C" CORE_EXPORT BOOL Drm_GetImageInfo(LPCWSTR path, SIZE *size, int *bpp, MEDIA_TYPE type);

typedef PACKED_DIB *(*PFN_DRM_LOAD_DIB)(LPCWSTR path, SIZE *size, MEDIA_TYPE type);
typedef BOOL (*PFN_DRM_GET_IMAGE_INFO)(LPCWSTR path, SIZE *size, int *bpp, MEDIA_TYPE type);
