// The road a received picture takes when its slide is shown: the file's
// size and depth read, then the picture decoded fitted into the screen's
// slide box, through the picture dispatchers and the codec library.
#pragma once

#include <cstdint>

#include "FuzzDevice.h"
#include "media/ImageDispatch.h"

// The picture region of a slide on the 240 x 320 screen.
constexpr SIZE kSlideBox = {240, 180};

inline void FuzzPicture(const uint8_t *data, size_t size, LPCWSTR path, MEDIA_TYPE type)
{
    if (!FuzzDevice_WriteFile(path, data, size))
        return;
    SIZE info{};
    int bpp = 0;
    Image_GetFileInfo(path, &info, &bpp, type);
    SIZE box = kSlideBox;
    DibPtr shown(Image_DecodeFile(path, &box, type, IMAGE_BACKGROUND_WHITE));
}
