// The binding of the media engine library "Engine.dll": the audio and video
// engine objects the core library drives, and the table of callbacks an
// engine instance receives when it is initialised. Every call loads nothing
// itself: it takes the module kept by QVR_Global and looks its entry up by
// name each time, answering a fixed fallback when either is missing.
#pragma once

#include "core/Stream.h"
#include "media/Bitmap.h"
#include "platform/windows.h"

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

// The engine type whose sounds include QCELP that may really be EVRC.
enum { ENGINE_TYPE_EVRC_PROBE = 6 };

// One word: the instance handle the engine library gave, 0 before Init.
class QVR_AudioEngine {
public:
    QVR_AudioEngine() = default;
    QVR_AudioEngine(const QVR_AudioEngine &) = delete;
    QVR_AudioEngine &operator=(const QVR_AudioEngine &) = delete;

    // Creates the engine's instance and initialises it; 0 on failure.
    int Init(LPCWSTR folder, HINSTANCE instance, ENGINE_CALLBACKS *callbacks);
    int UnInit();
    static int GetEngineType();
    // Milliseconds, or -1.
    int GetAudioFileDuration(LPCWSTR path);
    // Keeps the sound open; its duration in ms, or 0.
    int LoadFile(LPCWSTR path, int ownerWindow, int flag);
    int UnloadFile();

    ULONG_PTR m_hEngine = 0;
};

class QVR_VideoEngine {
public:
    QVR_VideoEngine() = default;
    QVR_VideoEngine(const QVR_VideoEngine &) = delete;
    QVR_VideoEngine &operator=(const QVR_VideoEngine &) = delete;

    int Init(LPCWSTR folder, HINSTANCE instance, ENGINE_CALLBACKS *callbacks);
    int UnInit();
    // The first frame fitted into box {width, height}; null on failure.
    PACKED_DIB *LoadFirstFrame(LPCWSTR path, const int *box);
    // Non-zero on success; any out may be null; the duration is in ms.
    int GetVideoInfo(LPCWSTR path, int *width, int *height, int *duration, int flag);

    ULONG_PTR m_hEngine = 0;
};
