// Registry, one database per device shared by all its processes.
#pragma once

#include "platform/types.h"

#define HKEY_CLASSES_ROOT ((HKEY)(uintptr_t)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(uintptr_t)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(uintptr_t)0x80000002u)
#define HKEY_USERS ((HKEY)(uintptr_t)0x80000003u)

#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_MULTI_SZ 7u

#define REG_OPTION_NON_VOLATILE 0u
#define REG_CREATED_NEW_KEY 1u
#define REG_OPENED_EXISTING_KEY 2u

#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_READ 0x20019u
#define KEY_WRITE 0x20006u
#define KEY_ALL_ACCESS 0xF003Fu

typedef DWORD REGSAM;

extern "C" {
// Results are Win32 error codes (ERROR_SUCCESS on success).
PLATFORM_API LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR cls, DWORD options,
                                  REGSAM sam, LPSECURITY_ATTRIBUTES sa, PHKEY result, LPDWORD disposition);
PLATFORM_API LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM sam, PHKEY result);
PLATFORM_API LONG RegCloseKey(HKEY key);
PLATFORM_API LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                   LPDWORD size);
PLATFORM_API LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE *data,
                                 DWORD size);
PLATFORM_API LONG RegDeleteValueW(HKEY key, LPCWSTR name);
// Deletes the whole subtree.
PLATFORM_API LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey);
// Sizes in characters; name buffers include the terminator.
PLATFORM_API LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD reserved,
                                LPWSTR cls, LPDWORD clsSize, LPFILETIME written);
PLATFORM_API LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD reserved,
                                LPDWORD type, LPBYTE data, LPDWORD dataSize);
PLATFORM_API LONG RegQueryInfoKeyW(HKEY key, LPWSTR cls, LPDWORD clsSize, LPDWORD reserved, LPDWORD subKeys,
                                   LPDWORD maxSubKeyLen, LPDWORD maxClassLen, LPDWORD values,
                                   LPDWORD maxValueNameLen, LPDWORD maxValueLen, LPDWORD securityDescriptor,
                                   LPFILETIME written);
PLATFORM_API LONG RegFlushKey(HKEY key);
}

// Called in this process after every committed write: root, key path (from
// the root, without leading backslash), value name (null for key changes).
typedef void (*REG_CHANGE_HOOK)(HKEY root, LPCWSTR keyPath, LPCWSTR valueName, void *context);
PLATFORM_API void Reg_SetChangeHook(REG_CHANGE_HOOK hook, void *context);
// Bumped by every write of any process of the device.
PLATFORM_API ULONGLONG Reg_GetChangeCounter();
// Imports a registry export file (UTF-8 text; host path) in one transaction:
// keys are made as needed and the file's values overwrite. All or nothing:
// when a line cannot be read the result is ERROR_INVALID_DATA with *line
// (from 1) and reason saying why; when the file cannot be read, its error
// with *line 0. reason is NUL-terminated and cut to reasonSize bytes; line
// and reason may be null.
// A device transaction of the calling thread's registry writes: every write
// until Reg_EndBatch(TRUE) lands at once, Reg_EndBatch(FALSE) drops them all.
// Other processes see nothing of it before the commit, and the change hook
// and notifications hear of it only then. Other threads of the process wait
// for the batch to end. A second Reg_BeginBatch on the same thread gives
// ERROR_BUSY; Reg_EndBatch without a batch ERROR_INVALID_FUNCTION. A batch
// still open when its thread ends is rolled back.
PLATFORM_API LONG Reg_BeginBatch();
PLATFORM_API LONG Reg_EndBatch(BOOL commit);
PLATFORM_API LONG Reg_ImportFile(const char *hostPath, DWORD *line, char *reason, DWORD reasonSize);
