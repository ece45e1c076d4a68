// Free storage and the housekeeping of the content folders, in the terms of
// the settings (reserve, contents and template folders).
#pragma once

#include "core/framework/TransportMessages.h"
#include "core/text/CString.h"
#include "platform/holders.h"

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

// A process's mark that it works in the contents folder: the transport, the
// forms and a library call each hold one while they put files there. The
// leftovers of processes that ended mid-work are cleaned only by a start
// that finds no other process of the device holding the folder, since only
// then is nothing in it anyone's work. Dropped with the holder; a process
// that dies drops its marks with it.
class CContentsHold {
public:
    CContentsHold() = default;
    ~CContentsHold() { Release(); }
    CContentsHold(const CContentsHold &) = delete;
    CContentsHold &operator=(const CContentsHold &) = delete;

    // Marks the folder in use, with clean after cleaning it
    // (File_CleanContentsFolder) when no other holder exists, in this
    // process or another. A hold taken twice stays one. FALSE when the mark
    // cannot be made: the folder is then left as it is.
    BOOL Take(BOOL clean);
    void Release();
    BOOL IsHeld() const { return bool(m_inUse); }

private:
    KernelHandle m_inUse;
};
// The contents folder followed by "temp\", made when missing; 1 when the
// folder exists at the end.
BOOL Path_GetContentTempFolder(CString *out);
