/*
 * Reads each answer fresh from the registry, with nothing cached between calls, and turns a
 * missing key or value into a plain negative result or an error code.
 */
#include "core/net/DeviceState.h"

#include "core/files/RegUtils.h"

namespace {

// Any DWORD divides into the six steps 0..5.
const DWORD kVolumeStep = 0x33333333u;

// The value that holds a sound type's volume; null for a type without one.
LPCWSTR VolumeValueOf(UINT soundType)
{
    switch (soundType) {
    case SOUND_TYPE_SYSTEM:
    case SOUND_TYPE_SYSTEM_ALT:
        return VOLUME_SYSTEM_VALUE;
    case SOUND_TYPE_RINGER:
        return VOLUME_RINGER_VALUE;
    default:
        return nullptr;
    }
}

}  // namespace

extern "C" BOOL isCamp3G()
{
    ScopedRegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, RSSI_STATE_KEY, KEY_QUERY_VALUE) != ERROR_SUCCESS)
        return FALSE;
    DWORD csaf = key.QueryDword(RSSI_CSAF_VALUE, 0);
    return csaf == RSSI_CSAF_3G_ALT || csaf == RSSI_CSAF_3G;
}

// The step is a division rounded down: 0xFFFFFFFF gives 5, 0x99999999 gives 3 and 0x33333332 gives
// 0. Clearing the output first lets every later failure return with 0 in it.
extern "C" BOOL getVolume(UINT soundType, DWORD *out)
{
    if (!out)
        return FALSE;
    *out = 0;
    LPCWSTR valueName = VolumeValueOf(soundType);
    if (!valueName)
        return FALSE;
    DWORD volume = 0;
    if (Reg_ReadUserDword(VOLUME_KEY, valueName, &volume) != ERROR_SUCCESS)
        return FALSE;
    *out = volume / kVolumeStep;
    return TRUE;
}

extern "C" LONG Reg_ReadUserDword(LPCWSTR subKey, LPCWSTR valueName, DWORD *out)
{
    if (!out)
        return ERROR_INVALID_PARAMETER;
    ScopedRegKey key;
    LONG e = key.Open(HKEY_CURRENT_USER, subKey, KEY_ALL_ACCESS);
    if (e != ERROR_SUCCESS)
        return e;
    DWORD value = 0;
    // The size goes in as the buffer's capacity, so a value longer than 4 bytes fails with
    // ERROR_MORE_DATA and the caller's variable stays untouched.
    DWORD size = sizeof(value);
    e = RegQueryValueExW(key.Get(), valueName, nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size);
    if (e == ERROR_SUCCESS)
        *out = value;
    return e;
}
