/*
 * Makes, starts and ends the three shared engine instances kept in QVR_Global, through the calls
 * the engine binding handed over. Two templates hold the logic for any of the fields; the
 * QVR_Global members only choose the field and its calls, and both audio instances use the same
 * ones. Every Uninit call ends by checking all three fields and unloads the engine library when
 * none is in use.
 */
#include "core/framework/EngineInstances.h"

#include "core/framework/Global.h"

namespace {

// The instance in `field`, made, started and kept on first use.
template <typename Engine>
Engine *InitInstance(Engine *QVR_Global::*field, Engine *(*make)(), BOOL (*start)(Engine *, HINSTANCE),
                     void (*end)(Engine *))
{
    QVR_Global *global = QVR_Global::GetGlobal();
    if (!global)
        return nullptr;
    if (global->*field)
        return global->*field;
    // Without a binding make is null, so the function returns before start or end could be called
    // through a null pointer.
    Engine *engine = make ? make() : nullptr;
    if (!engine)
        return nullptr;
    global->*field = engine;
    // A failed start ends the instance and empties the field, so the next call makes a new one
    // instead of returning a dead one.
    if (!start(engine, global->m_hInstance)) {
        end(engine);
        global->*field = nullptr;
    }
    return global->*field;
}

// "Engine.dll" is freed with the last of the three instances.
template <typename Engine>
BOOL UninitInstance(Engine *QVR_Global::*field, void (*end)(Engine *))
{
    QVR_Global *global = QVR_Global::GetGlobal();
    if (!global)
        return TRUE;
    if (Engine *engine = global->*field) {
        end(engine);
        global->*field = nullptr;
    }
    // This runs even when the field was already empty. With audio ended and video still held the
    // library stays loaded; ending video then frees it.
    if (!global->m_pAudioEngine && !global->m_pAudioNotifyEngine && !global->m_pVideoEngine)
        QVR_Global::UnloadEngineModule();
    return TRUE;
}

}  // namespace

QVR_AudioEngine *QVR_Global::InitAudioInstance()
{
    const ENGINE_INSTANCE_CALLS &calls = Engine_InstanceCalls();
    return InitInstance(&QVR_Global::m_pAudioEngine, calls.pfnMakeAudio, calls.pfnStartAudio, calls.pfnEndAudio);
}

QVR_AudioEngine *QVR_Global::InitAudioNotifyInstance()
{
    const ENGINE_INSTANCE_CALLS &calls = Engine_InstanceCalls();
    return InitInstance(&QVR_Global::m_pAudioNotifyEngine, calls.pfnMakeAudio, calls.pfnStartAudio,
                        calls.pfnEndAudio);
}

QVR_VideoEngine *QVR_Global::InitVideoInstance()
{
    const ENGINE_INSTANCE_CALLS &calls = Engine_InstanceCalls();
    return InitInstance(&QVR_Global::m_pVideoEngine, calls.pfnMakeVideo, calls.pfnStartVideo, calls.pfnEndVideo);
}

BOOL QVR_Global::UninitAudioInstance()
{
    return UninitInstance(&QVR_Global::m_pAudioEngine, Engine_InstanceCalls().pfnEndAudio);
}

BOOL QVR_Global::UninitAudioNotifyInstance()
{
    return UninitInstance(&QVR_Global::m_pAudioNotifyEngine, Engine_InstanceCalls().pfnEndAudio);
}

BOOL QVR_Global::UninitVideoInstance()
{
    return UninitInstance(&QVR_Global::m_pVideoEngine, Engine_InstanceCalls().pfnEndVideo);
}
