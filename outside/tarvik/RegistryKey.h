// An open registry key of the profile store, closed with the object. Reads
// take what another process wrote as untrusted: wrong types are missing
// values and texts end at their first NUL or at the data's end.
#pragma once

#include <optional>
#include <string>

#include "platform/holders.h"
#include "platform/registry.h"

class RegistryKey {
public:
    RegistryKey() = default;

    // An existing key; empty when it is missing.
    static RegistryKey Open(HKEY parent, LPCWSTR path);
    // Creates the key when missing; created tells whether this call made it.
    static RegistryKey Create(HKEY parent, LPCWSTR path, bool *created = nullptr);
    RegistryKey OpenSubKey(const std::u16string &name) const { return Open(m_key.Get(), name.c_str()); }
    RegistryKey CreateSubKey(const std::u16string &name, bool *created = nullptr) const
    {
        return Create(m_key.Get(), name.c_str(), created);
    }

    explicit operator bool() const { return bool(m_key); }

    std::optional<DWORD> ReadDword(LPCWSTR name) const;
    std::optional<std::u16string> ReadText(LPCWSTR name) const;
    bool WriteDword(LPCWSTR name, DWORD value) const;
    bool WriteText(LPCWSTR name, const std::u16string &text) const;
    bool DeleteValue(LPCWSTR name) const;

    DWORD SubKeyCount() const;
    // The name of the subkey at index in enumeration order; none past the end.
    std::optional<std::u16string> SubKeyName(DWORD index) const;
    bool DeleteSubKey(const std::u16string &name) const;

private:
    explicit RegistryKey(HKEY key) : m_key(key) {}

    RegKeyHandle m_key;
};
