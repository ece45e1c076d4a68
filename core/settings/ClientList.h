// The registered-client list: programs that asked to be handed the messages
// carrying their application id. Stored as one text of entries
// "<library path>:<application id>;", oldest first.
#pragma once

#include "core/text/CString.h"

// 1 when the list names a library for exactly this application id; the path
// goes to dllPath when it is given.
BOOL Config_GetClientDll(const CString &appId, CString *dllPath);
// Appends the client; 0 when a text is empty or cannot be stored in an
// entry, when the id is already listed, or when the list would grow past
// what it can be read back with.
BOOL Config_RegisterClient(const CString &dllPath, const CString &appId);
// Removes every entry of the application id; 0 for an empty id.
BOOL Config_UnregisterClient(const CString &appId);
