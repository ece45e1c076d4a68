// Helpers shared by the registry tests: a key handle closed at scope end,
// and short forms of the calls the tests repeat.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry.h"

class RegKey {
public:
    RegKey() = default;
    explicit RegKey(HKEY h) : m_h(h) {}
    ~RegKey()
    {
        if (m_h)
            RegCloseKey(m_h);
    }
    RegKey(const RegKey &) = delete;
    RegKey &operator=(const RegKey &) = delete;

    HKEY get() const { return m_h; }
    HKEY *put() { return &m_h; }
    operator HKEY() const { return m_h; }

private:
    HKEY m_h = nullptr;
};

inline LONG CreateKey(HKEY root, LPCWSTR path, RegKey *key, DWORD *disposition = nullptr)
{
    return RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key->put(), disposition);
}

inline LONG OpenKey(HKEY root, LPCWSTR path, RegKey *key)
{
    return RegOpenKeyExW(root, path, 0, KEY_ALL_ACCESS, key->put());
}

inline std::vector<BYTE> BytesOf(const void *data, size_t size)
{
    const BYTE *p = static_cast<const BYTE *>(data);
    return std::vector<BYTE>(p, p + size);
}

inline LONG SetDword(HKEY key, LPCWSTR name, DWORD value)
{
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof(value));
}

// The value's type and bytes, read through RegQueryValueExW's size query
// and then a buffer of exactly that size.
struct ReadValue {
    LONG error = ERROR_SUCCESS;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

inline ReadValue QueryValue(HKEY key, LPCWSTR name)
{
    ReadValue v;
    DWORD size = 0;
    v.error = RegQueryValueExW(key, name, nullptr, &v.type, nullptr, &size);
    if (v.error != ERROR_SUCCESS)
        return v;
    v.data.resize(size);
    DWORD got = size;
    v.error = RegQueryValueExW(key, name, nullptr, &v.type, v.data.data(), &got);
    EXPECT_EQ(size, got);
    return v;
}

// Names in enumeration order, listed with RegEnumKeyExW or RegEnumValueW.
template <typename Enumerate>
std::vector<std::u16string> NamesListedBy(Enumerate enumerate, HKEY key)
{
    std::vector<std::u16string> names;
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        DWORD size = 256;
        LONG e = enumerate(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (e != ERROR_SUCCESS) {
            EXPECT_EQ(ERROR_NO_MORE_ITEMS, e);
            return names;
        }
        names.emplace_back(name, size);
    }
}

inline std::vector<std::u16string> SubkeyNames(HKEY key)
{
    return NamesListedBy(RegEnumKeyExW, key);
}

inline std::vector<std::u16string> ValueNames(HKEY key)
{
    return NamesListedBy(RegEnumValueW, key);
}
