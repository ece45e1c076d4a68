// The binding of the media engine library "Engine.dll": the audio and video
// engine objects the system drives, and the callbacks each instance is given
// (their table is the library's contract, engine/Engine.h). The instances the
// process shares are kept by QVR_Global, which this binding hands the calls
// that make, start and end them. Every call loads nothing itself: it takes
// the module kept by QVR_Global and looks its entry up by name each time,
// answering a fixed fallback when either is missing.
#pragma once

#include "engine/Engine.h"
#include "media/Bitmap.h"
#include "platform/windows.h"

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
    // Keeps the sound open, ownerWindow hearing its playback; its duration
    // in ms, or 0.
    int LoadFile(LPCWSTR path, HWND ownerWindow, int flag);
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
