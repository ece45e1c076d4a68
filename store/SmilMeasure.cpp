#include "store/SmilMeasure.h"

#include "media/GifAnim.h"

// GIF play times come from the picture codec. This build carries no media
// engine yet, so sounds and videos are not measured: exactly what a device
// without that library answers, and the import falls back to the default
// slide duration.

LONG SmilMeasure_SoundLength(LPCWSTR)
{
    return SMIL_NO_MEASUREMENT;
}

LONG SmilMeasure_VideoLength(LPCWSTR)
{
    return SMIL_NO_MEASUREMENT;
}

LONG SmilMeasure_GifPlayTime(LPCWSTR path)
{
    return Gif_GetDurationMs(path);
}
