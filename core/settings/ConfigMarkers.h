// Registry values that pass a request to another component or take a
// carrier header out of the sent messages.
#pragma once

#include "platform/windows.h"

// Leaves the reply request that the compose form reads and deletes. Returns 1.
BOOL Config_SetIpcMarker();
// Deletes the edition's MDN header value of the first header set; 1 when its
// key could be opened.
BOOL Config_RemoveMdnHeader();
// The IPC marker's value while no reply request is waiting.
constexpr DWORD CONFIG_NO_IPC_MARKER = 0xFFFFFFFF;
// The reply request another process left, CONFIG_NO_IPC_MARKER when none.
DWORD Config_ReadIpcMarker();
// Takes back a reply request that no compose form will read. Returns 1.
BOOL Config_ClearIpcMarker();
