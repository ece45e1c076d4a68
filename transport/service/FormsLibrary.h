// The forms library as the process uses it: loaded by the form proxy on first
// use of a form, kept while forms are in use or shut down, and unloaded on a
// worker thread when a form goes away without a shut-down, so that the
// messaging host does not keep the forms and their engines in memory.
//
// The state is plain process-wide words, used on the messaging host's UI
// thread; the unload thread runs alone against the library, and every path
// that loads it again, every shut-down and the provider's last release first
// wait for it.
#pragma once

#include "platform/windows.h"

// Waits up to 10000 ms of the platform clock for a held unload thread, then
// closes its handle and forgets it. A thread that does not end in time is
// no longer waited for.
void FormsLib_WaitForUnload();
// Whether an unload thread is held.
BOOL FormsLib_Unloading();
// A form is in use: the library is loaded, no unload is under way and no
// form was shut down since the last load. Further creates are refused then.
BOOL FormsLib_InUse();
// Makes the library ready for a new form: waits for an unload, clears the
// shut-down flag, and loads and starts the library when it is not loaded.
// E_FAIL when it cannot be loaded or started; a library that would not
// start is freed again.
HRESULT FormsLib_Load();
// The host shut a form down; the library then stays when the form goes.
void FormsLib_NoteShutDown();
// Brackets a provider's create call, during which a proxy that goes away
// starts no unload.
void FormsLib_BeginCreate();
void FormsLib_EndCreate();
// A proxy went away: unloads the library on a new thread when it is loaded,
// no modal dialog is open, no form was shut down and no create is under way.
void FormsLib_StartUnload();
// The provider goes away: waits for an unload under way, then, when no
// modal dialog is open, shuts a library still loaded (one kept after a
// form's shut-down) down and frees it, on the calling thread.
void FormsLib_Unload();
