// The records a program hands to the send calls that build a message without
// a user interface. Native layout, fields in their published order; the
// caller owns every text (zero-terminated UTF-16).
#pragma once

#include <cstddef>

#include "platform/windows.h"

// One slide: a video with at most a text, or any of picture, sound and
// text. Null or empty paths stand for none.
struct MMS_NOUI_SLIDE {
    DWORD reserved;           // not read
    int index;                // 0-based, unique among the slides
    LPCWSTR videoFile;
    LPCWSTR pictureFile;
    LPCWSTR soundFile;
    LPCWSTR textFile;
};

// One attachment.
struct MMS_NOUI_FILE {
    DWORD reserved;           // not read
    LPCWSTR path;
};

static_assert(offsetof(MMS_NOUI_SLIDE, index) == 4);
static_assert(offsetof(MMS_NOUI_SLIDE, videoFile) < offsetof(MMS_NOUI_SLIDE, pictureFile));
static_assert(offsetof(MMS_NOUI_SLIDE, soundFile) < offsetof(MMS_NOUI_SLIDE, textFile));
static_assert(offsetof(MMS_NOUI_FILE, path) == sizeof(void *));
