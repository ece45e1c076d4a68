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

// The flags of both descriptions: bit 0 makes sure the messaging
// application runs before the message goes to the Outbox, bit 1 lets
// pictures be shrunk to fit the size limit.

// A message of slides and attachments.
struct MMS_NOUI_INFO {
    DWORD cbSize;                       // sizeof(MMS_NOUI_INFO)
    const MMS_NOUI_SLIDE *slides;       // at least one entry
    int slideCount;
    const MMS_NOUI_FILE *attachments;   // may be null
    int attachmentCount;
    DWORD flags;
    LPCWSTR subject;
    LPCWSTR recipients;                 // ';'-separated phone numbers or e-mail addresses
};

// One file sent as one slide.
struct MMS_NOUI_FILE_INFO {
    LPCWSTR subject;
    LPCWSTR recipients;                 // ';'-separated
    LPCWSTR path;
    DWORD flags;
};

static_assert(offsetof(MMS_NOUI_INFO, slides) < offsetof(MMS_NOUI_INFO, slideCount));
static_assert(offsetof(MMS_NOUI_INFO, slideCount) < offsetof(MMS_NOUI_INFO, attachments));
static_assert(offsetof(MMS_NOUI_INFO, attachmentCount) < offsetof(MMS_NOUI_INFO, flags));
static_assert(offsetof(MMS_NOUI_INFO, subject) < offsetof(MMS_NOUI_INFO, recipients));
static_assert(offsetof(MMS_NOUI_FILE_INFO, path) < offsetof(MMS_NOUI_FILE_INFO, flags));
