// What crosses between the media engine library ("Engine.dll") and the system
// that loads it: the table of callbacks an instance receives when it is
// initialised, the rights request they fill, and the picture block a first
// frame is delivered in. Both sides build against this header only.
#pragma once

#include <cstddef>

#include "platform/gdi.h"
#include "platform/types.h"

// A request to open a protected file.
struct DRM_OPEN_OPTIONS {
    BOOL consume;       // report failures through the shell's DRM handler and commit the right
    HWND ownerWindow;   // window for the shell's rights dialogs; null means none
    DWORD right;        // rights code verified and committed (FDRRF_*)
};

// A picture in one heap block, allocated and freed by the system's
// callbacks: the bitmap header byte for byte, then biClrUsed colour-table
// entries, then biHeight rows stored bottom row first.
struct PACKED_DIB {
    BITMAPINFOHEADER header;
};
static_assert(sizeof(PACKED_DIB) == 40);
static_assert(offsetof(BITMAPINFOHEADER, biWidth) == 4);
static_assert(offsetof(BITMAPINFOHEADER, biBitCount) == 14);
static_assert(offsetof(BITMAPINFOHEADER, biSizeImage) == 20);
static_assert(offsetof(BITMAPINFOHEADER, biClrUsed) == 32);

// Handed by address to "Audio_Init" / "Video_Init"; the engine copies it.
// Native pointers, in this order.
struct ENGINE_CALLBACKS {
    // Fills the open options for `path`; use 0 playing, 1 and 2 measuring.
    void (*pfnDrmOpenOptions)(DRM_OPEN_OPTIONS *options, LPCWSTR path, int use);
    PACKED_DIB *(*pfnAllocDib)(int width, int height, int bpp);
    void (*pfnFreeDib)(PACKED_DIB *dib);
    BOOL (*pfnDrmSupported)();
    int (*pfnDrmCheckFile)(LPCWSTR path, BOOL withUi, HWND owner);
    BOOL (*pfnDrmCanUse)(LPCWSTR path);
    // Audio instances only.
    DWORD (*pfnMediaTypeFromExtension)(LPCWSTR path, BOOL onlySupported);
    // Video instance only: a YUV 4:2:0 frame into 24-bit pixels, pitch in
    // pixels, a negative height giving bottom-up rows.
    void (*pfnYuv420ToRgb24)(BYTE *target, int targetPitch, const BYTE *y, const BYTE *u, const BYTE *v,
                             int yStride, int uvStride, int width, int height);
};

// The engine type ("Audio_GetEngineType") whose sounds include QCELP that
// may really be EVRC.
enum { ENGINE_TYPE_EVRC_PROBE = 6 };

// Notifications posted to the window a sound was loaded with, a video is
// bound to ("Video_SetEngine") or a recording was started for: wParam and
// lParam as noted, times in milliseconds. A video's progress comes at most
// every ENGINE_VIDEO_PROGRESS_MS, and a video never posts the pause.
enum {
    ENGINE_MSG_PLAY_DONE = 1225,      // (total, total) after the last play-through
    ENGINE_MSG_PLAY_PAUSED = 1226,    // (position, total)
    ENGINE_MSG_PLAY_PROGRESS = 1227,  // (position, total) per buffer; (ENGINE_POSITION_END, total) at the end
    ENGINE_MSG_RECORD_TIME = 1244,    // (elapsed, the time the size limit allows)
    ENGINE_MSG_RECORD_SIZE = 1245,    // (bytes written, limit)
    ENGINE_MSG_RECORD_DONE = 1246,    // (0, 0) when a recording ended by itself
};
#define ENGINE_POSITION_END 0xFFFFFFFFu
enum { ENGINE_VIDEO_PROGRESS_MS = 250 };

// Audio_GetState.
enum {
    ENGINE_AUDIO_EMPTY = 1,
    ENGINE_AUDIO_LOADED = 2,
    ENGINE_AUDIO_PLAYING = 3,
    ENGINE_AUDIO_PAUSED = 4,
};

// Video_GetState.
enum {
    ENGINE_VIDEO_STOPPED = 0,  // loaded, at position 0
    ENGINE_VIDEO_EMPTY = 1,
    ENGINE_VIDEO_PLAYING = 3,
    ENGINE_VIDEO_PAUSED = 4,
};

// Video_LoadFile.
enum {
    ENGINE_VIDEO_LOADED = 0,
    ENGINE_VIDEO_BAD_FILE = -1,  // missing, or no video stream that decodes
    ENGINE_VIDEO_REFUSED = -2,   // protected, and its rights refuse it
};

// Video_SetConfig: the colour around the fitted picture (a COLORREF;
// white until set).
enum { ENGINE_VIDEO_CONFIG_BACKGROUND = 0 };

// Video_GetEngineType: none of the kinds the views treat apart.
enum { ENGINE_VIDEO_TYPE_PLAIN = 2 };
