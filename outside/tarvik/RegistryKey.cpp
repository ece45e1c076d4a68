/*
 * Wraps the platform's registry calls in an object that owns one open key. Open and Create return
 * an empty object on failure, which callers test through operator bool, and the other methods work
 * on the held handle. Reads report a missing value, a wrong type and a failed call alike as
 * nullopt, so callers need just one fallback. Writes and deletions return whether the call
 * succeeded.
 */
#include "RegistryKey.h"

#include <vector>

namespace {

// Longest key name the registry accepts, in characters.
constexpr DWORD kMaxKeyNameChars = 255;

}  // namespace

RegistryKey RegistryKey::Open(HKEY parent, LPCWSTR path)
{
    HKEY key = nullptr;
    // Full access is asked for even when the caller only reads, so a key that may not be written
    // does not open at all.
    if (RegOpenKeyExW(parent, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return RegistryKey();
    return RegistryKey(key);
}

RegistryKey RegistryKey::Create(HKEY parent, LPCWSTR path, bool *created)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        &disposition) != ERROR_SUCCESS)
        return RegistryKey();
    // Tells a new key from an existing one, which the profile numbering relies on to claim an id;
    // it is left untouched on failure.
    if (created)
        *created = disposition == REG_CREATED_NEW_KEY;
    return RegistryKey(key);
}

std::optional<DWORD> RegistryKey::ReadDword(LPCWSTR name) const
{
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof(value);
    // The size is checked besides the type, as a value marked REG_DWORD can be stored with fewer
    // than four bytes.
    if (RegQueryValueExW(m_key.Get(), name, nullptr, &type, reinterpret_cast<BYTE *>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof(value))
        return std::nullopt;
    return value;
}

std::optional<std::u16string> RegistryKey::ReadText(LPCWSTR name) const
{
    DWORD type = 0;
    std::vector<BYTE> data;
    LONG result = ERROR_MORE_DATA;
    // Another process may grow the value between asking its size and reading it.
    while (result == ERROR_MORE_DATA) {
        DWORD size = 0;
        // The first query only asks for the size, the second reads. If the value grew in between,
        // the second answers ERROR_MORE_DATA and the loop asks again.
        if (RegQueryValueExW(m_key.Get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            return std::nullopt;
        data.resize(size);
        result = RegQueryValueExW(m_key.Get(), name, nullptr, &type, data.data(), &size);
        // Cuts the buffer to the bytes really delivered, in case the value shrank meanwhile.
        data.resize(size);
    }
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    // An odd last byte is no character; the text ends at its first NUL.
    std::u16string text;
    // Pairs are joined low byte first: 41 00 42 gives "A", and the lone 42 is passed over.
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        WCHAR c = WCHAR(data[i] | (data[i + 1] << 8));
        if (c == 0)
            break;
        text += c;
    }
    return text;
}

bool RegistryKey::WriteDword(LPCWSTR name, DWORD value) const
{
    return RegSetValueExW(m_key.Get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof(value)) ==
           ERROR_SUCCESS;
}

bool RegistryKey::WriteText(LPCWSTR name, const std::u16string &text) const
{
    // Counted in bytes with the closing NUL, as REG_SZ wants it: "ab" takes 6.
    DWORD bytes = DWORD((text.size() + 1) * sizeof(WCHAR));
    return RegSetValueExW(m_key.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()), bytes) ==
           ERROR_SUCCESS;
}

bool RegistryKey::DeleteValue(LPCWSTR name) const
{
    return RegDeleteValueW(m_key.Get(), name) == ERROR_SUCCESS;
}

DWORD RegistryKey::SubKeyCount() const
{
    DWORD count = 0;
    if (RegQueryInfoKeyW(m_key.Get(), nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS)
        return 0;
    return count;
}

std::optional<std::u16string> RegistryKey::SubKeyName(DWORD index) const
{
    WCHAR name[kMaxKeyNameChars + 1] = {};
    // On input the size counts the NUL, on return it does not, so it is directly the length of the
    // name.
    DWORD size = kMaxKeyNameChars + 1;
    // Any failure ends the enumeration for the caller, not only the end of the list. Indexes shift
    // when subkeys are added or deleted, so they hold only while the key stays unchanged.
    if (RegEnumKeyExW(m_key.Get(), index, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return std::nullopt;
    return std::u16string(name, size);
}

bool RegistryKey::DeleteSubKey(const std::u16string &name) const
{
    return RegDeleteKeyW(m_key.Get(), name.c_str()) == ERROR_SUCCESS;
}
