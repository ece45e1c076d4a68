/*
 * Forwards the forms' calls to entries of a module that is searched by name at run time. Most
 * wrappers are one line over Call, which refuses a null object, finds the entry through Entry and
 * puts the object's handle word before the arguments. The recorder functions form a sequence of
 * their own around the handle in CEngineRecorder: starting drops the old instance and gets a new
 * one, stopping uses that handle, and deleting releases it before the object goes.
 */
#include "forms/toolkit/EngineWrappers.h"

#include "core/framework/Global.h"
#include "media/MediaEngine.h"

namespace {

// The entry, looked up afresh every time so that a module the core unloaded
// and loaded again is asked as it is now; null when the module or the entry
// is missing. GetEngineDll makes the global object when there is none.
template <typename Fn>
Fn Entry(LPCWSTR name)
{
    HINSTANCE module = QVR_Global::GetEngineDll();
    return module ? ProcAs<Fn>(GetProcAddressW(module, name)) : nullptr;
}

// An instance entry: the object's handle word first, then the arguments.
template <typename Result, typename Engine, typename... Args>
Result Call(Engine *engine, LPCWSTR name, Result missing, Args... args)
{
    if (!engine)
        return missing;
    // The entry's signature is built from the argument types deduced at the call, so a wrapper's
    // parameter types are the engine's signature: Call(engine, u"Audio_SetSpeaker", 0, on) looks
    // for int (*)(ULONG_PTR, int). Changing a parameter's type changes the call made, and the
    // compiler cannot notice a mismatch.
    auto entry = Entry<Result (*)(ULONG_PTR, Args...)>(name);
    return entry ? entry(engine->m_hEngine, args...) : missing;
}

// Release takes the address of the handle word and the get entry takes no handle at all, so
// neither fits the shape Call builds.
typedef int (*PFN_RELEASE_RECORD)(ULONG_PTR *handleWord);
typedef ULONG_PTR (*PFN_GET_RECORD)(int type);
typedef int (*PFN_RECORD_START)(ULONG_PTR handle, LPCWSTR path, HWND window, int limit, int type);
typedef int (*PFN_RECORD_STOP)(ULONG_PTR handle);

}  // namespace

int Engine_AudioIsUseVideoPlayer(QVR_AudioEngine *engine)
{
    return Call(engine, u"Audio_IsUseVideoPlayer", 0);
}

int Engine_AudioPlay(QVR_AudioEngine *engine, int a, int b, int c, int volume)
{
    return Call(engine, u"Audio_Play", 0, a, b, c, volume);
}

int Engine_AudioPause(QVR_AudioEngine *engine)
{
    return Call(engine, u"Audio_Pause", 0);
}

int Engine_AudioStop(QVR_AudioEngine *engine)
{
    return Call(engine, u"Audio_Stop", 0);
}

int Engine_AudioGetState(QVR_AudioEngine *engine)
{
    return Call(engine, u"Audio_GetState", 0);
}

int Engine_AudioSetSpeaker(QVR_AudioEngine *engine, int on)
{
    return Call(engine, u"Audio_SetSpeaker", 0, on);
}

int Engine_AudioSetRender(QVR_AudioEngine *engine, int value)
{
    return Call(engine, u"Audio_SetRender", 0, value);
}

int Engine_VideoGetEngineType()
{
    // Call would demand an object and pass its handle first; this entry takes no argument, so it
    // is looked up directly.
    auto entry = Entry<int (*)()>(u"Video_GetEngineType");
    return entry ? entry() : 0;
}

int Engine_VideoSetEngine(QVR_VideoEngine *engine, HWND window, int left, int top, int right, int bottom)
{
    return Call(engine, u"Video_SetEngine", 0, window, left, top, right, bottom);
}

int Engine_VideoLoadFile(QVR_VideoEngine *engine, LPCWSTR path, int flag)
{
    // Callers read any negative result as a failed load.
    return Call(engine, u"Video_LoadFile", -1, path, flag);
}

int Engine_VideoUnloadFile(QVR_VideoEngine *engine)
{
    return Call(engine, u"Video_UnloadFile", 0);
}

int Engine_VideoPlay(QVR_VideoEngine *engine, int volume)
{
    return Call(engine, u"Video_Play", 0, volume);
}

int Engine_VideoPause(QVR_VideoEngine *engine, int value)
{
    return Call(engine, u"Video_Pause", 0, value);
}

int Engine_VideoStop(QVR_VideoEngine *engine)
{
    return Call(engine, u"Video_Stop", 0);
}

int Engine_VideoGetState(QVR_VideoEngine *engine)
{
    return Call(engine, u"Video_GetState", 0);
}

HWND Engine_VideoGetParentWnd(QVR_VideoEngine *engine)
{
    // The typed null matters: Result is deduced from it and becomes the entry's return type. A
    // plain 0 would declare the entry as returning int.
    return Call(engine, u"Video_GetParentWnd", HWND(nullptr));
}

PACKED_DIB *Engine_VideoCaptureCurrentFrame(QVR_VideoEngine *engine)
{
    return Call(engine, u"Video_CaptureCurrentFrame", static_cast<PACKED_DIB *>(nullptr));
}

int Engine_VideoResetRegion(QVR_VideoEngine *engine, HWND window, int left, int top, int right, int bottom)
{
    return Call(engine, u"Video_ResetRegion", 0, window, left, top, right, bottom);
}

int Engine_VideoGetFlag(QVR_VideoEngine *engine, int which, DWORD *value)
{
    return Call(engine, u"Video_GetFlag", 0, which, value);
}

int Engine_VideoSetConfig(QVR_VideoEngine *engine, int key, DWORD value)
{
    return Call(engine, u"Video_SetConfig", 0, key, value);
}

int Engine_DestroyRecordEngine(CEngineRecorder *recorder)
{
    if (!recorder)
        return 0;
    auto entry = Entry<PFN_RELEASE_RECORD>(u"DestroyRecordEngine");
    // A 0 handle is not filtered out: Engine_RecordStart on a fresh recorder passes one here.
    return entry ? entry(&recorder->m_hEngine) : 0;
}

int Engine_GetRecordEngine(CEngineRecorder *recorder, int type)
{
    if (!recorder)
        return 0;
    auto entry = Entry<PFN_GET_RECORD>(u"GetRecordEngine");
    if (!entry)
        return 0;
    recorder->m_hEngine = entry(type);
    if (recorder->m_hEngine)
        return 1;
    // The engine may keep something behind a refused instance.
    Engine_DestroyRecordEngine(recorder);
    return 0;
}

int Engine_RecordStart(CEngineRecorder *recorder, LPCWSTR path, HWND window, int limit, int type)
{
    if (!recorder || !path || !*path || limit < 1)
        return 0;
    if (!QVR_Global::GetEngineDll())
        return 0;
    // Has to come before the next step, which overwrites m_hEngine; the old instance could not be
    // released afterwards.
    Engine_DestroyRecordEngine(recorder);
    if (!Engine_GetRecordEngine(recorder, type))
        return 0;
    auto entry = Entry<PFN_RECORD_START>(u"Record_Start");
    // When the start fails the new instance stays in the recorder, until the next start or
    // Engine_DeleteRecorder releases it.
    return entry ? entry(recorder->m_hEngine, path, window, limit, type) : 0;
}

int Engine_RecordStop(CEngineRecorder *recorder)
{
    if (!recorder)
        return 0;
    // The module is fetched apart from the entry because the two cases differ: without a module
    // there is nothing to release through, without the entry the instance is still released below.
    HINSTANCE module = QVR_Global::GetEngineDll();
    if (!module)
        return 0;
    if (auto entry = ProcAs<PFN_RECORD_STOP>(GetProcAddressW(module, u"Record_Stop")))
        return entry(recorder->m_hEngine);
    // An engine that cannot stop a recording can at least let it go.
    Engine_DestroyRecordEngine(recorder);
    return 0;
}

void Engine_DeleteRecorder(CEngineRecorder **recorder)
{
    if (!recorder || !*recorder)
        return;
    Engine_DestroyRecordEngine(*recorder);
    delete *recorder;
    *recorder = nullptr;
}

CEngineRecorder::~CEngineRecorder()
{
    Engine_RecordStop(this);
}

int Audio_GetDefaultVolume()
{
    return 100;
}

int Audio_PlayFullVolume(QVR_AudioEngine *engine, int loop)
{
    // With AUDIO_PLAY_ONCE as loop the engine receives 0, -1, 1, 100.
    return engine ? Engine_AudioPlay(engine, 0, loop, 1, Audio_GetDefaultVolume()) : 0;
}
