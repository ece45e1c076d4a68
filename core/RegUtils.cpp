/*
 * Reads, writes and deletes registry values and searches for subkeys, with one short-lived key
 * handle per call. The two typed writers check their arguments and go through WriteValue, which
 * creates the key, sets the value and flushes on request. The readers and the delete helper also
 * use RegKey::Create, so even a read can leave a new empty key behind; Reg_FindSubkey opens for
 * reading and creates nothing. RegKey closes the handle on each return path, so no state is kept
 * between calls.
 */
#include "core/RegUtils.h"

namespace {

// An open registry key, closed when it goes out of scope.
class RegKey {
public:
    RegKey() = default;
    ~RegKey()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    // A copy would hold the same handle, and the second destructor would close it again.
    RegKey(const RegKey &) = delete;
    RegKey &operator=(const RegKey &) = delete;

    // Opens the key, creating it (and its parents) when it is missing.
    bool Create(HKEY root, LPCWSTR path)
    {
        DWORD disposition = 0;
        return RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &m_key,
                               &disposition) == ERROR_SUCCESS;
    }
    bool Open(HKEY root, LPCWSTR path)
    {
        return RegOpenKeyExW(root, path, 0, KEY_READ, &m_key) == ERROR_SUCCESS;
    }
    HKEY Get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

BOOL WriteValue(LPCWSTR keyPath, LPCWSTR valueName, DWORD type, const BYTE *data, DWORD size, BOOL flush,
                HKEY root)
{
    RegKey key;
    if (!key.Create(root, keyPath))
        return FALSE;
    BOOL written = RegSetValueExW(key.Get(), valueName, 0, type, data, size) == ERROR_SUCCESS;
    // The flush result is not reported; the return value speaks for the write alone.
    if (flush)
        RegFlushKey(key.Get());
    return written;
}

}  // namespace

DWORD Reg_ReadDword(LPCWSTR keyPath, LPCWSTR valueName, DWORD defaultValue, HKEY root)
{
    if (!keyPath)
        return defaultValue;
    RegKey key;
    if (!key.Create(root, keyPath))
        return defaultValue;
    // The stored type is not checked; a shorter value leaves the high bytes 0.
    DWORD value = 0;
    // A value longer than four bytes makes the query fail, so the default is returned rather than
    // a cut-off number.
    DWORD size = sizeof(value);
    if (RegQueryValueExW(key.Get(), valueName, nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size) !=
        ERROR_SUCCESS)
        return defaultValue;
    return value;
}

BOOL Reg_WriteDword(LPCWSTR keyPath, LPCWSTR valueName, DWORD value, BOOL flush, HKEY root)
{
    if (!keyPath || !valueName)
        return FALSE;
    return WriteValue(keyPath, valueName, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof(value), flush,
                      root);
}

BOOL Reg_WriteString(LPCWSTR keyPath, LPCWSTR valueName, LPCWSTR text, BOOL flush, HKEY root)
{
    if (!keyPath || !valueName || !text)
        return FALSE;
    // The size of a REG_SZ includes the terminator: "abc" is stored as (3 + 1) * 2 = 8 bytes.
    DWORD bytes = static_cast<DWORD>(lstrlenW(text) + 1) * sizeof(WCHAR);
    return WriteValue(keyPath, valueName, REG_SZ, reinterpret_cast<const BYTE *>(text), bytes, flush, root);
}

BOOL Reg_ReadValue(LPCWSTR keyPath, LPCWSTR valueName, LPBYTE buffer, LPDWORD size, HKEY root)
{
    if (!keyPath || !size)
        return FALSE;
    RegKey key;
    if (!key.Create(root, keyPath))
        return FALSE;
    return RegQueryValueExW(key.Get(), valueName, nullptr, nullptr, buffer, size) == ERROR_SUCCESS;
}

BOOL Reg_DeleteValue(LPCWSTR keyPath, LPCWSTR valueName, BOOL flush, HKEY root)
{
    if (!keyPath)
        return FALSE;
    RegKey key;
    if (!key.Create(root, keyPath))
        return FALSE;
    RegDeleteValueW(key.Get(), valueName);
    if (flush)
        RegFlushKey(key.Get());
    return TRUE;
}

BOOL Reg_FindSubkey(LPCWSTR keyPath, LPCWSTR name, HKEY root)
{
    if (!keyPath || !*keyPath || !name || !*name)
        return FALSE;
    RegKey key;
    if (!key.Open(root, keyPath))
        return FALSE;
    WCHAR subkey[MAX_PATH];
    for (DWORD index = 0;; ++index) {
        // The call overwrites length with the length of the name, so the full capacity has to be
        // set again for each subkey.
        DWORD length = MAX_PATH;
        LONG result = RegEnumKeyExW(key.Get(), index, subkey, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS)
            return FALSE;
        // A name too long for the buffer cannot be the one sought; go on.
        if (result == ERROR_SUCCESS && lstrcmpiW(subkey, name) == 0)
            return TRUE;
        if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA)
            return FALSE;
    }
}
