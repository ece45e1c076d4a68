// Database volumes: the device databases this process holds open. Unmounting
// one moves its write-ahead log into the database file and closes this
// process's connection; the next use of the database opens it again.
#pragma once

#include "platform/types.h"

// Identifies a mounted volume while this process runs.
struct CEGUID {
    DWORD Data1;
    DWORD Data2;
    DWORD Data3;
    DWORD Data4;
};
typedef CEGUID *PCEGUID;

// The GUID an enumeration starts from: every field all ones.
inline void CREATE_INVALIDGUID(PCEGUID guid)
{
    guid->Data1 = guid->Data2 = guid->Data3 = guid->Data4 = 0xFFFFFFFFu;
}

extern "C" {
// Moves *guid to the mounted volume after it (the first one after an invalid
// GUID) and copies its name into buffer (size in characters, terminator
// included). At the end: FALSE with ERROR_NO_MORE_ITEMS. A buffer too small
// for the name: FALSE with ERROR_INSUFFICIENT_BUFFER, *guid unchanged.
PLATFORM_API BOOL CeEnumDBVolumes(PCEGUID guid, LPWSTR buffer, DWORD size);
// Flushes and closes the volume; FALSE with ERROR_INVALID_PARAMETER when no
// mounted volume has that GUID.
PLATFORM_API BOOL CeUnmountDBVol(PCEGUID guid);
}
