// The media engine instances QVR_Global keeps for the process: the audio,
// notification-audio and video ones. The core keeps them, so that every
// deliverable exports their entry points; making, starting and ending one is
// the work of the engine binding in the media library, which hands the core
// its calls when it is linked in. Without them no instance is made.
#pragma once

#include "platform/windows.h"

class QVR_AudioEngine;
class QVR_VideoEngine;

struct ENGINE_INSTANCE_CALLS {
    // A new instance, not started; null without memory.
    QVR_AudioEngine *(*pfnMakeAudio)();
    // Initialises the instance with the engine library; FALSE on failure.
    BOOL (*pfnStartAudio)(QVR_AudioEngine *engine, HINSTANCE instance);
    // Stops and deletes the instance.
    void (*pfnEndAudio)(QVR_AudioEngine *engine);
    QVR_VideoEngine *(*pfnMakeVideo)();
    BOOL (*pfnStartVideo)(QVR_VideoEngine *engine, HINSTANCE instance);
    void (*pfnEndVideo)(QVR_VideoEngine *engine);
};

void Engine_SetInstanceCalls(const ENGINE_INSTANCE_CALLS *calls);
// The calls the binding handed over; all null before it did.
const ENGINE_INSTANCE_CALLS &Engine_InstanceCalls();
