// How long the media of a slide play, as the SMIL import measures them from
// the part files. Every answer is in milliseconds; a negative answer means
// "no measurement" (no engine or codec library, or a file it cannot read),
// and the import then counts the medium as lasting until its begin.
//
// The answers come from the audio engine, the video engine and the GIF
// decoder. An answer that asks an engine about a protected file first sets
// the process-wide DRM open request to no consumption, no window and no
// check (Drm_SetOpenOptions(0, 0, 0)), so that measuring never uses a count.
#pragma once

#include "platform/windows.h"

enum : LONG {
    SMIL_NO_MEASUREMENT = -1,
};

LONG SmilMeasure_SoundLength(LPCWSTR path);
LONG SmilMeasure_VideoLength(LPCWSTR path);
LONG SmilMeasure_GifPlayTime(LPCWSTR path);
