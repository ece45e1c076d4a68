// Registry helpers. Every call opens its key for full access, creating it when
// it is missing, and closes it again; a read that fails yields the caller's
// default, so a damaged or missing key behaves like a fresh installation.
#pragma once

#include "platform/windows.h"

DWORD Reg_ReadDword(LPCWSTR keyPath, LPCWSTR valueName, DWORD defaultValue, HKEY root);
BOOL Reg_WriteDword(LPCWSTR keyPath, LPCWSTR valueName, DWORD value, BOOL flush, HKEY root);
// Writes a REG_SZ with its terminator.
BOOL Reg_WriteString(LPCWSTR keyPath, LPCWSTR valueName, LPCWSTR text, BOOL flush, HKEY root);
// Raw read of any value type; size is the buffer's size in bytes on entry and
// the value's size on return.
BOOL Reg_ReadValue(LPCWSTR keyPath, LPCWSTR valueName, LPBYTE buffer, LPDWORD size, HKEY root);
// 1 when the key could be opened, whether or not the value was there.
BOOL Reg_DeleteValue(LPCWSTR keyPath, LPCWSTR valueName, BOOL flush, HKEY root);
// 1 when the existing key has a direct subkey called name, in any letter case.
BOOL Reg_FindSubkey(LPCWSTR keyPath, LPCWSTR name, HKEY root);
