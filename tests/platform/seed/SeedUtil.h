// Registry files for the tests: written beside the device's own files, and
// values read back as type and bytes.
#pragma once

#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/registry/RegKey.h"
#include "support/TestDevice.h"

// The value under root\path, or its error.
inline ReadValue ReadAt(HKEY root, LPCWSTR path, LPCWSTR name)
{
    RegKey key;
    ReadValue v;
    v.error = OpenKey(root, path, &key);
    return v.error == ERROR_SUCCESS ? QueryValue(key, name) : v;
}

// The bytes of a REG_SZ: UTF-16LE with its terminator.
inline std::vector<BYTE> SzBytes(std::u16string_view text)
{
    std::vector<BYTE> bytes;
    for (char16_t c : text) {
        bytes.push_back(BYTE(c & 0xFF));
        bytes.push_back(BYTE(c >> 8));
    }
    bytes.insert(bytes.end(), {0, 0});
    return bytes;
}
