// Device-state queries that every deliverable carrying the core exports:
// whether the phone is camped on 3G, and the system or ringer volume as a
// step from 0 to 5.
#pragma once

#include "core/text/CString.h"

// Sound types of getVolume.
#define SOUND_TYPE_SYSTEM 0
#define SOUND_TYPE_RINGER 1
#define SOUND_TYPE_SYSTEM_ALT 4

extern "C" {
// 1 when the signal indicator "CSAF" under HKLM "System\OEM_State\RSSI" says
// 3G; 0 otherwise, also when the key or value is missing.
CORE_EXPORT BOOL isCamp3G();
// 1 with the volume step in *out; 0 with *out = 0 for another sound type or
// when the value cannot be read.
CORE_EXPORT BOOL getVolume(UINT soundType, DWORD *out);
// The registry error of reading a 4-byte value under HKEY_CURRENT_USER
// (ERROR_SUCCESS when read). *out is written only on success; a shorter value
// reads with its high bytes 0.
CORE_EXPORT LONG Reg_ReadUserDword(LPCWSTR subKey, LPCWSTR valueName, DWORD *out);
}
