// Registry helpers. Every call opens its key for full access, creating it when
// it is missing, and closes it again; a read that fails yields the caller's
// default, so a damaged or missing key behaves like a fresh installation.
#pragma once

#include "core/text/CString.h"
#include "platform/holders.h"
#include "platform/windows.h"

// An open registry key, closed when it goes out of scope. Create opens the
// key for full access, making it and its parents when missing; Open opens
// only a key that exists.
class ScopedRegKey {
public:
    LONG Create(HKEY root, LPCWSTR path);
    LONG Open(HKEY root, LPCWSTR path, REGSAM access = KEY_READ);

    HKEY Get() const { return m_key.Get(); }

    // The value read as a DWORD, or defaultValue when it cannot be read. The
    // stored type is not checked; a value of fewer than 4 bytes leaves the
    // high bytes 0 and a longer one reads as the default.
    DWORD QueryDword(LPCWSTR valueName, DWORD defaultValue) const;
    // The value read as text into out, or out emptied when it cannot be. The
    // registry type is not looked at; a text that does not fit in maxChars
    // characters with its terminator reads as empty.
    CString *QueryText(LPCWSTR valueName, CString *out, int maxChars) const;
    // Whether a direct subkey's name matches name by compare (0 when equal).
    // A subkey name too long for MAX_PATH cannot be the one sought.
    bool HasSubkey(LPCWSTR name, int (*compare)(LPCWSTR, LPCWSTR)) const;

private:
    RegKeyHandle m_key;
};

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
// The registry type is not looked at; a value that does not fit in maxChars
// characters with its terminator reads as empty, as does a missing one.
CString *Reg_ReadString(LPCWSTR keyPath, LPCWSTR valueName, CString *out, int maxChars, HKEY root);
// Whether the last component of path is a subkey (same letter case) of the
// key the rest names. Creates nothing.
BOOL Reg_SubKeyExists(const CString &path, HKEY root);
