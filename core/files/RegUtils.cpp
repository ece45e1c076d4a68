/*
 * Reads, writes and searches registry keys, with one key opened per call and closed by its
 * ScopedRegKey on every return path. Writes and deletes pass through ChangeKey, which opens the
 * key, runs the change and flushes on request. The value reads open through Create, so they too
 * make a missing key, while the two subkey searches use Open and leave the registry as it is.
 */
#include "core/files/RegUtils.h"

#include <cstring>

// Returns a Win32 error code, not a BOOL: success is ERROR_SUCCESS, which is 0. The caller is not
// told whether the key was there before.
LONG ScopedRegKey::Create(HKEY root, LPCWSTR path)
{
    return RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, m_key.Out(),
                           nullptr);
}

LONG ScopedRegKey::Open(HKEY root, LPCWSTR path, REGSAM access)
{
    return RegOpenKeyExW(root, path, 0, access, m_key.Out());
}

DWORD ScopedRegKey::QueryDword(LPCWSTR valueName, DWORD defaultValue) const
{
    // Zeroed because a shorter value fills only the low bytes: a single stored byte 05 reads as 5.
    // A longer value makes the query fail, which gives the default.
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegQueryValueExW(m_key.Get(), valueName, nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size) !=
        ERROR_SUCCESS)
        return defaultValue;
    return value;
}

CString *ScopedRegKey::QueryText(LPCWSTR valueName, CString *out, int maxChars) const
{
    // Emptied first, so that the early returns below also leave an empty text.
    out->Empty();
    if (maxChars <= 0)
        return out;
    LPWSTR buffer = out->GetBuffer(maxChars);
    if (!buffer)
        return out;
    std::memset(buffer, 0, size_t(maxChars) * sizeof(WCHAR));
    // Another process may have stored the text without its terminator: only
    // what lies in the zeroed buffer counts, and a text that fills the buffer
    // whole has no room for its terminator, so it does not fit.
    DWORD size = DWORD(maxChars) * sizeof(WCHAR);
    // Stays 0 when the query fails, so the text is then released as empty.
    int length = 0;
    if (RegQueryValueExW(m_key.Get(), valueName, nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), &size) ==
        ERROR_SUCCESS) {
        // With maxChars 4, "abc" gives length 3, while "abcd" finds no zero within the buffer and
        // is dropped.
        while (length < maxChars && buffer[length])
            ++length;
        if (length == maxChars)
            length = 0;
    }
    // Has to follow GetBuffer on the failure path too. The explicit length spares it a search for
    // a terminator.
    out->ReleaseBuffer(length);
    return out;
}

bool ScopedRegKey::HasSubkey(LPCWSTR name, int (*compare)(LPCWSTR, LPCWSTR)) const
{
    WCHAR subkey[MAX_PATH];
    for (DWORD index = 0;; ++index) {
        // The call overwrites length with the length of the name found, so the full buffer size is
        // set again for each subkey.
        DWORD length = MAX_PATH;
        LONG result = RegEnumKeyExW(m_key.Get(), index, subkey, &length, nullptr, nullptr, nullptr, nullptr);
        // The buffer is compared only after success, since otherwise it holds no complete name.
        // The search ends at the first error other than a name too long, which includes the normal
        // end of the list.
        if (result == ERROR_SUCCESS && compare(subkey, name) == 0)
            return true;
        // A name too long for the buffer cannot be the one sought; go on.
        if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA)
            return false;
    }
}

namespace {

// Runs change on the key, created when missing, and flushes the key when
// asked whether or not the change succeeded.
template <typename Change>
BOOL ChangeKey(HKEY root, LPCWSTR keyPath, BOOL flush, Change change)
{
    ScopedRegKey key;
    if (key.Create(root, keyPath) != ERROR_SUCCESS)
        return FALSE;
    // The result is that of the change alone; a failed flush is not reported.
    BOOL done = change(key.Get());
    if (flush)
        RegFlushKey(key.Get());
    return done;
}

BOOL WriteValue(LPCWSTR keyPath, LPCWSTR valueName, DWORD type, const BYTE *data, DWORD size, BOOL flush,
                HKEY root)
{
    // The lambda may capture the arguments by reference because ChangeKey runs it before it
    // returns and does not keep it.
    return ChangeKey(root, keyPath, flush, [&](HKEY key) -> BOOL {
        return RegSetValueExW(key, valueName, 0, type, data, size) == ERROR_SUCCESS;
    });
}

}  // namespace

DWORD Reg_ReadDword(LPCWSTR keyPath, LPCWSTR valueName, DWORD defaultValue, HKEY root)
{
    if (!keyPath)
        return defaultValue;
    ScopedRegKey key;
    if (key.Create(root, keyPath) != ERROR_SUCCESS)
        return defaultValue;
    return key.QueryDword(valueName, defaultValue);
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
    // REG_SZ sizes are in bytes and count the terminator: "ab" is stored as 3 characters, 6 bytes.
    DWORD bytes = static_cast<DWORD>(lstrlenW(text) + 1) * sizeof(WCHAR);
    return WriteValue(keyPath, valueName, REG_SZ, reinterpret_cast<const BYTE *>(text), bytes, flush, root);
}

BOOL Reg_ReadValue(LPCWSTR keyPath, LPCWSTR valueName, LPBYTE buffer, LPDWORD size, HKEY root)
{
    if (!keyPath || !size)
        return FALSE;
    ScopedRegKey key;
    if (key.Create(root, keyPath) != ERROR_SUCCESS)
        return FALSE;
    // A null buffer asks for the size alone and succeeds. With a buffer too small the result is 0,
    // but size then holds the bytes needed.
    return RegQueryValueExW(key.Get(), valueName, nullptr, nullptr, buffer, size) == ERROR_SUCCESS;
}

BOOL Reg_DeleteValue(LPCWSTR keyPath, LPCWSTR valueName, BOOL flush, HKEY root)
{
    if (!keyPath)
        return FALSE;
    // Whether the value was there does not matter.
    return ChangeKey(root, keyPath, flush, [&](HKEY key) -> BOOL {
        RegDeleteValueW(key, valueName);
        return TRUE;
    });
}

BOOL Reg_FindSubkey(LPCWSTR keyPath, LPCWSTR name, HKEY root)
{
    if (!keyPath || !*keyPath || !name || !*name)
        return FALSE;
    ScopedRegKey key;
    if (key.Open(root, keyPath) != ERROR_SUCCESS)
        return FALSE;
    return key.HasSubkey(name, lstrcmpiW);
}

CString *Reg_ReadString(LPCWSTR keyPath, LPCWSTR valueName, CString *out, int maxChars, HKEY root)
{
    if (!out)
        return out;
    // Comes before the checks, so a call that fails leaves no earlier text in out.
    out->Empty();
    ScopedRegKey key;
    if (!keyPath || maxChars <= 0 || key.Create(root, keyPath) != ERROR_SUCCESS)
        return out;
    return key.QueryText(valueName, out, maxChars);
}

BOOL Reg_SubKeyExists(const CString &path, HKEY root)
{
    // "Software\A\B" is searched as "B" below "Software\A". A path without a backslash names no
    // parent and gives 0.
    int cut = path.ReverseFind(u'\\');
    if (cut < 0)
        return FALSE;
    CString parent = path.Left(cut);
    CString name = path.Mid(cut + 1);
    ScopedRegKey key;
    if (key.Open(root, parent) != ERROR_SUCCESS)
        return FALSE;
    return key.HasSubkey(name, wcscmp);
}
