// Starting the transport and the messaging application, and finding the
// transport's window, in whatever process of the device it lives.
#pragma once

#include "platform/windows.h"

// The transport window (class "Ppc_WndCls_MainFrme"), or null.
HWND Wnd_FindMainFrame();
// Makes sure the transport runs: starts the program of setting TransportPath
// once a second until its window exists or setting TransportReadyTimeOut
// milliseconds have passed. 1 with the window in *out (out may be null); 0
// with *out null when the program cannot be started or its window does not
// come in time.
BOOL Transport_EnsureRunning(HWND *out);
// Starts the messaging application in the background unless its window
// exists, then the transport. 0 only when the application cannot be started.
BOOL Inbox_EnsureRunning();
