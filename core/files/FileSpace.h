// Free storage and the housekeeping of the content folders, in the terms of
// the settings (reserve, contents and template folders).
#pragma once

#include "core/framework/TransportMessages.h"
#include "core/text/CString.h"

// Unmounts every database volume the process holds open, so that what was
// written is in the database files; each database opens again when next
// used. 0 only when the name buffer cannot be allocated.
BOOL Db_UnmountAllVolumes();
// 1 when the free kilobytes of the object store, less the kilobytes needed
// (both rounded down), stay above setting ReservedSpace.
BOOL File_HasFreeSpace(DWORD bytesNeeded);
// File_HasFreeSpace; when there is not enough, tells the transport window
// with WM_MMS_WARNING and returns 0.
BOOL File_CheckFreeSpace(DWORD bytesNeeded);
// Deletes every folder below the contents folder except the templates
// folder; files directly in the contents folder stay.
void File_CleanContentsFolder();
// The contents folder followed by "temp\", made when missing; 1 when the
// folder exists at the end.
BOOL Path_GetContentTempFolder(CString *out);
