#include "media/DrmImage.h"

#include "core/media/DrmChecks.h"
#include "media/ImageDispatch.h"

namespace {

// A kind that names no format of its own: the file's name tells its type.
constexpr uint32_t kKindNamedByFile = 6;

// A protected picture or video is opened with the request reset (no count
// spent, no owner window to ask through), and its type comes from its name
// whatever the caller said.
MEDIA_TYPE PrepareProtected(LPCWSTR path, MEDIA_TYPE type)
{
    const uint32_t kind = Media_Kind(type);
    const bool pictureOrVideo = kind == MEDIA_KIND_PICTURE || kind == MEDIA_KIND_VIDEO;
    if (pictureOrVideo && Drm_CheckFile(path, FALSE, nullptr) != DRM_CHECK_NONE) {
        Drm_SetOpenOptions(FALSE, nullptr, FALSE);
        return MEDIA_TYPE_UNKNOWN;
    }
    return kind == kKindNamedByFile ? MEDIA_TYPE_UNKNOWN : type;
}

}  // namespace

PACKED_DIB *Drm_LoadDibHandle(LPCWSTR path, SIZE *size, MEDIA_TYPE type)
{
    return Image_DecodeFile(path, size, PrepareProtected(path, type), IMAGE_BACKGROUND_WHITE);
}

BOOL Drm_GetImageInfo(LPCWSTR path, SIZE *size, int *bpp, MEDIA_TYPE type)
{
    PrepareProtected(path, type);
    return Image_GetFileInfo(path, size, bpp, MEDIA_TYPE_UNKNOWN);
}
