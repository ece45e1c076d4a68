// The names the tool gives the picture formats the system reads and writes.
#pragma once

#include "core/media/MediaTypes.h"

// "JPEG", "GIF", "PNG", "BMP" or "WBMP"; null for any other type.
inline const char *Image_FormatName(MEDIA_TYPE type)
{
    switch (type) {
    case MEDIA_TYPE_JPEG:
        return "JPEG";
    case MEDIA_TYPE_GIF:
        return "GIF";
    case MEDIA_TYPE_PNG:
        return "PNG";
    case MEDIA_TYPE_BMP:
        return "BMP";
    case MEDIA_TYPE_WBMP:
        return "WBMP";
    default:
        return nullptr;
    }
}
