// Windows of other processes of the device: the few calls that work on
// them, and the server that lets other processes reach this one's windows.
#pragma once

#include "platform/user.h"

namespace plat::wm {

// A handle numbered under another process's serial.
bool IsRemote(HWND hwnd);

// Starts the thread serving this process's socket, once per device.
void EnsureRemoteServer();

// The first top-level window of another process with that class and title.
HWND RemoteFind(LPCWSTR className, LPCWSTR title);
BOOL RemoteIsWindow(HWND hwnd);
DWORD RemoteThreadProcessId(HWND hwnd, LPDWORD processId);
int RemoteClassName(HWND hwnd, LPWSTR buffer, int size);
int RemoteText(HWND hwnd, LPWSTR buffer, int size);
BOOL RemotePost(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Waits up to 5000 ms of real time, running the messages sent to this
// thread's windows meanwhile; 0 with ERROR_TIMEOUT when no answer comes.
LRESULT RemoteSend(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace plat::wm
