// Registry writes of the comms tests: the state another process or
// `tessaly reg` would have set.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/registry.h"

namespace commstest {

inline void SetRaw(LPCWSTR path, LPCWSTR name, DWORD type, const void *data, DWORD size)
{
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, name, 0, type, static_cast<const BYTE *>(data), size));
    RegCloseKey(key);
}

inline void SetDword(LPCWSTR path, LPCWSTR name, DWORD value)
{
    SetRaw(path, name, REG_DWORD, &value, sizeof(value));
}

inline void SetText(LPCWSTR path, LPCWSTR name, const std::u16string &text)
{
    SetRaw(path, name, REG_SZ, text.c_str(), DWORD((text.size() + 1) * sizeof(WCHAR)));
}

}  // namespace commstest
