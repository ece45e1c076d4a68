#include "NetSettings.h"

#include <cstring>

#include "platform/holders.h"
#include "platform/registry.h"

namespace mm1 {
namespace {

constexpr WCHAR kMm1Key[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\mm1";
constexpr WCHAR kUiKey[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI";
// Values looked at, kept or not: a key stuffed with oversized values must
// not keep a transfer enumerating.
constexpr DWORD kMaxEnumerated = 256;

// The key under HKLM for reading; empty when it is missing.
RegKeyHandle OpenKey(const WCHAR *path)
{
    RegKeyHandle key;
    RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, key.Out());
    return key;
}

DWORD ReadDword(const WCHAR *keyPath, const WCHAR *name, DWORD fallback)
{
    RegKeyHandle key = OpenKey(keyPath);
    if (!key)
        return fallback;
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegQueryValueExW(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE *>(&value), &size) != ERROR_SUCCESS)
        return fallback;
    if (type != REG_DWORD || size != sizeof(value))
        return fallback;
    return value;
}

// The text of REG_SZ data: up to its first NUL or its end; an odd last byte
// is not a character.
std::u16string TextOf(const BYTE *data, DWORD size)
{
    std::u16string text(size / sizeof(WCHAR), u'\0');
    std::memcpy(text.data(), data, text.size() * sizeof(WCHAR));
    const size_t end = text.find(u'\0');
    if (end != std::u16string::npos)
        text.resize(end);
    return text;
}

}  // namespace

DWORD StallTimeoutMs()
{
    return ReadDword(kMm1Key, u"HTTPDefaultTimeout", 300000);
}

DWORD MultiNetworkFlag()
{
    return ReadDword(kUiKey, u"MultiNetworkFlag", 0);
}

std::vector<std::pair<std::u16string, std::u16string>> ReadTextValues(const WCHAR *keyPath)
{
    std::vector<std::pair<std::u16string, std::u16string>> values;
    RegKeyHandle key = OpenKey(keyPath);
    if (!key)
        return values;
    WCHAR name[kMaxValueNameChars + 1];
    BYTE data[(kMaxValueTextChars + 1) * sizeof(WCHAR)];
    for (DWORD index = 0; index < kMaxEnumerated && values.size() < kMaxValues; ++index) {
        DWORD nameSize = DWORD(std::size(name));
        DWORD dataSize = sizeof(data);
        DWORD type = 0;
        const LONG e = RegEnumValueW(key.Get(), index, name, &nameSize, nullptr, &type, data, &dataSize);
        if (e == ERROR_MORE_DATA)
            continue;
        if (e != ERROR_SUCCESS)
            break;
        if (type != REG_SZ)
            continue;
        values.emplace_back(std::u16string(name, nameSize), TextOf(data, dataSize));
    }
    return values;
}

}  // namespace mm1
