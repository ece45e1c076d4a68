// GUID text and generation. New GUIDs are version-4 random values from the
// kernel's generator, or from a seeded sequence that tests fix to get the
// same identifiers on every run.
#include <sys/random.h>

#include <cstring>
#include <mutex>
#include <optional>

#include "internal/Hex.h"
#include "platform/com.h"
#include "platform/testing.h"

namespace {

constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";
// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}": where the dashes sit and the
// length without the braces' null.
constexpr int kTextLength = GUID_STRING_CHARS - 1;
constexpr int kDashes[] = {9, 14, 19, 24};

bool IsDashPosition(int i)
{
    for (int dash : kDashes) {
        if (i == dash)
            return true;
    }
    return false;
}

// The 32 hex digits in text order, or false when the text is not exactly a
// braced GUID (the text is read only up to its null).
bool ReadDigits(const char16_t *text, BYTE digits[32])
{
    int count = 0;
    for (int i = 0; i < kTextLength; ++i) {
        char16_t c = text[i];
        if (c == 0)
            return false;
        if (i == 0 || i == kTextLength - 1) {
            if (c != (i == 0 ? u'{' : u'}'))
                return false;
        } else if (IsDashPosition(i)) {
            if (c != u'-')
                return false;
        } else {
            int v = plat::HexValue(c);
            if (v < 0)
                return false;
            digits[count++] = BYTE(v);
        }
    }
    return text[kTextLength] == 0;
}

uint64_t Number(const BYTE *digits, int count)
{
    uint64_t v = 0;
    for (int i = 0; i < count; ++i)
        v = (v << 4) | digits[i];
    return v;
}

HRESULT ParseGuid(LPCOLESTR text, GUID *out)
{
    if (!out)
        return E_INVALIDARG;
    if (!text) {
        *out = GUID_NULL;
        return S_OK;
    }
    BYTE digits[32];
    if (!ReadDigits(text, digits))
        return CO_E_CLASSSTRING;
    out->Data1 = DWORD(Number(digits, 8));
    out->Data2 = WORD(Number(digits + 8, 4));
    out->Data3 = WORD(Number(digits + 12, 4));
    for (int i = 0; i < 8; ++i)
        out->Data4[i] = BYTE(Number(digits + 16 + 2 * i, 2));
    return S_OK;
}

void PutHex(char16_t *&p, uint64_t value, int digits)
{
    for (int i = digits - 1; i >= 0; --i)
        *p++ = kHexDigits[(value >> (4 * i)) & 0xF];
}

// splitmix64: a small generator whose whole state is the seed, so the
// sequence after a seed is the same on every run and platform.
class SeededSequence {
public:
    explicit SeededSequence(uint64_t seed) : m_state(seed) {}
    uint64_t Next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

private:
    uint64_t m_state;
};

std::mutex g_seedLock;
std::optional<SeededSequence> g_seeded;

bool RandomBytes(BYTE *out, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = getrandom(out + done, size - done, 0);
        if (n < 0)
            return false;
        done += size_t(n);
    }
    return true;
}

bool NextBytes(BYTE out[16])
{
    std::lock_guard<std::mutex> lock(g_seedLock);
    if (!g_seeded)
        return RandomBytes(out, 16);
    for (int half = 0; half < 2; ++half) {
        uint64_t v = g_seeded->Next();
        std::memcpy(out + 8 * half, &v, 8);
    }
    return true;
}

}  // namespace

extern "C" {

HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID out)
{
    return ParseGuid(text, out);
}

HRESULT IIDFromString(LPCOLESTR text, IID *out)
{
    return ParseGuid(text, out);
}

int StringFromGUID2(REFGUID guid, LPOLESTR out, int size)
{
    if (!out || size < GUID_STRING_CHARS)
        return 0;
    char16_t *p = out;
    *p++ = u'{';
    PutHex(p, guid.Data1, 8);
    *p++ = u'-';
    PutHex(p, guid.Data2, 4);
    *p++ = u'-';
    PutHex(p, guid.Data3, 4);
    *p++ = u'-';
    for (int i = 0; i < 8; ++i) {
        if (i == 2)
            *p++ = u'-';
        PutHex(p, guid.Data4[i], 2);
    }
    *p++ = u'}';
    *p = 0;
    return GUID_STRING_CHARS;
}

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR *out)
{
    if (!out)
        return E_INVALIDARG;
    *out = static_cast<LPOLESTR>(CoTaskMemAlloc(GUID_STRING_CHARS * sizeof(OLECHAR)));
    if (!*out)
        return E_OUTOFMEMORY;
    StringFromGUID2(clsid, *out, GUID_STRING_CHARS);
    return S_OK;
}

HRESULT CoCreateGuid(GUID *out)
{
    if (!out)
        return E_INVALIDARG;
    BYTE bytes[16];
    if (!NextBytes(bytes))
        return E_FAIL;
    std::memcpy(&out->Data1, bytes, 4);
    std::memcpy(&out->Data2, bytes + 4, 2);
    std::memcpy(&out->Data3, bytes + 6, 2);
    std::memcpy(out->Data4, bytes + 8, 8);
    // Version 4 (random) in the top nibble of Data3, variant 10 in Data4[0].
    out->Data3 = WORD((out->Data3 & 0x0FFF) | 0x4000);
    out->Data4[0] = BYTE((out->Data4[0] & 0x3F) | 0x80);
    return S_OK;
}

}  // extern "C"

void Test_SeedGuids(ULONGLONG seed)
{
    std::lock_guard<std::mutex> lock(g_seedLock);
    g_seeded.emplace(seed);
}
