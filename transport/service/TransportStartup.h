// Corvane's start-up and shut-down. The transport host starts the transport
// once (InitTransport) and stops it at its end (UnInitTransport); the form
// provider of the messaging host starts the same core objects, without the
// transport window, for its first user and ends them with its last. The
// module's state below is what both start-ups share with the rest of
// Corvane.
#pragma once

#include "platform/crt.h"
#include "store/MmsGlobal.h"
#include "store/StoreSession.h"

// Corvane's module handle, kept by DllMain on attach. A module the dynamic
// linker brought in sees no DllMain call; the start-ups then ask the loader.
extern HINSTANCE g_hInstance;
// The process's core global object; null before a start-up and after its
// shut-down.
extern CMMSGlobal *g_pMMSGlobal;
// The store logon of the start-up. The transport's shut-down leaves it
// logged on; the next start-up in the process logs it off first.
extern STORE_SESSION g_TransportSession;
// The thread that unloads the forms library, set and cleared by the form
// proxy; the module's detach waits for it.
extern HANDLE g_hFormsUnloadThread;

// Counts a new user of the form provider; the first one starts the store
// logon, the core global object with its folders, the operator's profile and
// the contact finder. 1 when the core is up. A first user whose start fails
// takes its count back and leaves nothing behind, so the next one starts
// afresh.
BOOL Transport_FormsInit();
// Takes a user back; the last one ends the core global object, then the
// store logon. A release without a counted user does nothing.
void Transport_FormsUninit();
// The module's detach: waits for a held forms-unload thread, checking every
// 500 ms of the platform clock and giving up after 15000 ms, then closes its
// handle and forgets it.
void Transport_WaitForFormsUnload();

extern "C" {
// 1 when the transport runs, also when it ran already; 0 when it cannot start.
CORE_EXPORT BOOL InitTransport();
// Ends the core global object, and with it the transport window. 1.
CORE_EXPORT BOOL UnInitTransport();
CORE_EXPORT CMMSGlobal *GetMMSGlobal();
// Writes a line per MMS message of the Inbox and of Sent Items, then the two
// counts, into a file opened in binary mode (the lines end in "\r\n"). 1 when
// the counts were written, 0 for a null file or when a folder cannot be
// read. The store and global object are borrowed from the process as the
// other library calls borrow them, so a transport running in the process
// keeps its own.
CORE_EXPORT BOOL GetLogData(CRT_FILE *file);
// Kept for the hosts that call them; each answers 1 and does nothing else.
CORE_EXPORT BOOL InitLogic();
CORE_EXPORT BOOL SetLogData();
CORE_EXPORT BOOL StartLogic();
CORE_EXPORT BOOL StopLogic();
CORE_EXPORT void OneStopFactory();
}
