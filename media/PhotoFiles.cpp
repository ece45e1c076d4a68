#include "media/PhotoFiles.h"

#include <algorithm>

#include "core/files/PathUtils.h"
#include "core/media/DrmChecks.h"
#include "media/CodecBinding.h"
#include "media/ImageDispatch.h"

namespace {

// Bubbles show contact photos at most this tall.
constexpr int kPhotoMaxHeight = 96;

// A free name beside the picture for its re-encoded copy, keeping the
// extension that chooses the writer: "<name>_temp_<n><ext>".
bool MakeTemporaryName(const CString &path, CString *temp)
{
    CString folder, name, extension;
    if (!Path_Split(path, &folder, &name, &extension))
        return false;
    *temp = folder + name + u"_temp" + extension;
    return Path_MakeUniqueFileName(temp);
}

}  // namespace

int *Image_GetPhotoInfo(LPCWSTR path, int size[2])
{
    if (!size)
        return nullptr;
    // JPEG, GIF, then the words 0x10004 and 0x10003 (BMP, PNG).
    static const MEDIA_TYPE kTypes[] = {MEDIA_TYPE_JPEG, MEDIA_TYPE_GIF, MEDIA_TYPE_BMP, MEDIA_TYPE_PNG};
    bool known = false;
    for (MEDIA_TYPE type : kTypes) {
        SIZE found{};
        if (Image_GetFileInfo(path, &found, nullptr, type)) {
            size[0] = found.cx;
            size[1] = found.cy;
            known = true;
            break;
        }
    }
    if (!known)
        size[1] = kPhotoMaxHeight;
    Codec_UnloadLibrary();
    size[1] = std::min(size[1], kPhotoMaxHeight);
    return size;
}

BOOL Image_ShrinkFileToLimit(const CString *path, int maxWidth, int maxHeight, int quality)
{
    if (!path || path->IsEmpty() || (maxWidth == 0 && maxHeight == 0))
        return FALSE;
    if (Drm_CheckFile(*path, FALSE, nullptr) != DRM_CHECK_NONE)
        return FALSE;
    const MEDIA_TYPE type = Media_TypeFromExtension(*path, FALSE);
    SIZE size{};
    if (!Image_GetFileInfo(*path, &size, nullptr, type) || (size.cx < maxWidth && size.cy < maxHeight))
        return FALSE;
    CString temp;
    if (!MakeTemporaryName(*path, &temp))
        return FALSE;
    // The copy replaces the picture in one rename, so a failure at any step
    // leaves the original where it was.
    SIZE box{maxWidth, maxHeight};
    if (Image_ResizeFile(temp, *path, &box, type, quality) && MoveFileExW(temp, *path, MOVEFILE_REPLACE_EXISTING))
        return TRUE;
    DeleteFileW(temp);
    return FALSE;
}
