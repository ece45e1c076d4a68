#include "store/SmilMeasure.h"

// This build carries neither the media engine nor the GIF decoder, so no
// medium can be measured: exactly what a device without those libraries
// answers, and the import falls back to the default slide duration.

LONG SmilMeasure_SoundLength(LPCWSTR)
{
    return SMIL_NO_MEASUREMENT;
}

LONG SmilMeasure_VideoLength(LPCWSTR)
{
    return SMIL_NO_MEASUREMENT;
}

LONG SmilMeasure_GifPlayTime(LPCWSTR)
{
    return SMIL_NO_MEASUREMENT;
}
