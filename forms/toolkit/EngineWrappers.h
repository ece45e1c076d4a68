// The forms' calls into the media engine library "Engine.dll" that the core
// does not make itself: playback control of the shared audio and video
// instances, the video picture region, and the voice recorder. The library is
// never linked: each call takes the module QVR_Global keeps, looks its entry
// up by name afresh and hands the entry's result back unchanged. A missing
// module or entry gives 0 (Engine_VideoLoadFile -1) and does nothing else;
// so does a null engine object, whose handle word cannot be read.
#pragma once

#include "platform/windows.h"

class QVR_AudioEngine;
class QVR_VideoEngine;
struct PACKED_DIB;

// One recording's handle on the engine's record instance, 0 until
// Engine_GetRecordEngine gives one. Made on the heap per recording and
// deleted when it stops.
class CEngineRecorder {
public:
    CEngineRecorder() = default;
    // Stops the recording once more; the record instance is released only
    // where Engine_RecordStop releases it.
    ~CEngineRecorder();
    CEngineRecorder(const CEngineRecorder &) = delete;
    CEngineRecorder &operator=(const CEngineRecorder &) = delete;

    ULONG_PTR m_hEngine = 0;
};

// Audio instance.
// Non-zero while the sound plays through the video player.
int Engine_AudioIsUseVideoPlayer(QVR_AudioEngine *engine);
// The forms pass (0, -1, 1, 100); non-zero when playback started.
int Engine_AudioPlay(QVR_AudioEngine *engine, int a, int b, int c, int volume);
int Engine_AudioPause(QVR_AudioEngine *engine);
int Engine_AudioStop(QVR_AudioEngine *engine);
// 1 no file loaded, 2 and 4 loaded and startable, 3 playing.
int Engine_AudioGetState(QVR_AudioEngine *engine);
int Engine_AudioSetSpeaker(QVR_AudioEngine *engine, int on);
int Engine_AudioSetRender(QVR_AudioEngine *engine, int value);

// Video instance.
// The kind of video engine; asks no instance.
int Engine_VideoGetEngineType();
// The window the engine draws into and the picture's rectangle in it.
int Engine_VideoSetEngine(QVR_VideoEngine *engine, HWND window, int left, int top, int right, int bottom);
// Negative on failure (-1 when missing); the engine answers 0 when loaded,
// and callers take any other value that is not negative as loaded too.
int Engine_VideoLoadFile(QVR_VideoEngine *engine, LPCWSTR path, int flag);
int Engine_VideoUnloadFile(QVR_VideoEngine *engine);
// 0 is failure.
int Engine_VideoPlay(QVR_VideoEngine *engine, int volume);
int Engine_VideoPause(QVR_VideoEngine *engine, int value);
int Engine_VideoStop(QVR_VideoEngine *engine);
// 0 loaded and stopped, 1 no file, 3 playing, 4 paused, 8 region left alone
// (ENGINE_VIDEO_ of engine/Engine.h).
int Engine_VideoGetState(QVR_VideoEngine *engine);
HWND Engine_VideoGetParentWnd(QVR_VideoEngine *engine);
// The frame shown, which the caller frees with Image_FreeDib; null and the
// all-bits-set value mean no picture.
PACKED_DIB *Engine_VideoCaptureCurrentFrame(QVR_VideoEngine *engine);
int Engine_VideoResetRegion(QVR_VideoEngine *engine, HWND window, int left, int top, int right, int bottom);
// The entry writes the flag into *value; left as it was when missing.
int Engine_VideoGetFlag(QVR_VideoEngine *engine, int which, DWORD *value);
int Engine_VideoSetConfig(QVR_VideoEngine *engine, int key, DWORD value);

// Recorder.
// Releases the record instance through the address of the handle word.
int Engine_DestroyRecordEngine(CEngineRecorder *recorder);
// 1 when the engine gave a record instance of the type, kept in the
// recorder; a 0 handle is kept and released again, giving 0. When missing
// the recorder is left as it was.
int Engine_GetRecordEngine(CEngineRecorder *recorder, int type);
// Releases whatever instance the recorder held, gets a new one and starts
// recording into path, window hearing the engine's progress; limit in bytes.
// Non-zero when recording started; a null path or a limit below 1 gives 0
// at once.
int Engine_RecordStart(CEngineRecorder *recorder, LPCWSTR path, HWND window, int limit, int type);
// The engine's result; without the "Record_Stop" entry the instance is
// released and the result 0.
int Engine_RecordStop(CEngineRecorder *recorder);
// Releases the record instance, then deletes the recorder and clears the
// pointer: deleting a recorder alone would leave the instance behind.
void Engine_DeleteRecorder(CEngineRecorder **recorder);

// The volume the forms play at: 100.
int Audio_GetDefaultVolume();
// Plays the loaded sound at the default volume, loop passed as the engine's
// second argument; 0 without an engine.
int Audio_PlayFullVolume(QVR_AudioEngine *engine, int loop);
// The loop value that plays a sound once.
constexpr int AUDIO_PLAY_ONCE = -1;
