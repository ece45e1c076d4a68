/*
 * Reads the two settings from the registry anew on each call, using the caller's fallback when the
 * key or the value cannot be read.
 */
#include "Mm1Settings.h"

#include "RegistryKey.h"

namespace mm1 {

namespace {

DWORD ReadSetting(LPCWSTR name, DWORD fallback)
{
    RegistryKey key = RegistryKey::Open(HKEY_LOCAL_MACHINE, kMm1Key);
    if (!key)
        return fallback;
    return key.ReadDword(name).value_or(fallback);
}

}  // namespace

bool ReportAllowed()
{
    return ReadSetting(u"ReportAllowed", 1) != 0;
}

DWORD ReceiveLimitType()
{
    return ReadSetting(u"RecvSizeLimitType", 0);
}

}  // namespace mm1
