// Registry and text helpers for the settings tests: they write and look at the
// registry directly, so the accessors are checked against the places named
// here rather than against their own tables.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/files/RegUtils.h"
#include "core/text/CString.h"
#include "support/CStringText.h"

inline const WCHAR kUiKey[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI";

// A REG_SZ as stored, or nothing when the value is missing.
inline std::optional<std::u16string> ReadRegString(LPCWSTR key, LPCWSTR value)
{
    WCHAR buffer[2048] = {};
    DWORD size = sizeof(buffer) - sizeof(WCHAR);
    if (!Reg_ReadValue(key, value, reinterpret_cast<LPBYTE>(buffer), &size, HKEY_LOCAL_MACHINE))
        return std::nullopt;
    return std::u16string(buffer);
}

inline void SetRaw(HKEY root, LPCWSTR path, LPCWSTR name, DWORD type, const void *data, DWORD size)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE *>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
}

inline void SetDword(HKEY root, LPCWSTR path, LPCWSTR name, DWORD value)
{
    SetRaw(root, path, name, REG_DWORD, &value, sizeof(value));
}

// Stored with its terminator.
inline void SetText(HKEY root, LPCWSTR path, LPCWSTR name, const std::u16string &text)
{
    SetRaw(root, path, name, REG_SZ, text.c_str(), DWORD((text.size() + 1) * sizeof(char16_t)));
}

inline bool KeyExists(HKEY root, LPCWSTR path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

inline bool PathExists(LPCWSTR path)
{
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}
