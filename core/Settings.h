// Settings by numeric id: every configurable value of the system is read
// through one of the settings tables, with its registry place and built-in
// default.
#pragma once

#include "core/CString.h"

DWORD Config_GetDword(int id);
BOOL Config_SetDword(int id, DWORD value, BOOL flush);
// At most maxChars characters including the terminator.
CString *Config_GetString(int id, CString *out, int maxChars);
BOOL Config_SetString(int id, const CString &value, BOOL flush);
CString *Config_GetFolder(int id, CString *out);
BOOL Config_GetNumberedDwords(DWORD *values, int count, int listId);
DWORD Config_TestSettingBits(int group, DWORD mask);
CString *Config_GetAllMediaFilters(CString *out);
CString *Config_GetFdnTestNumber(int n, CString *out);

CString *Reg_ReadString(LPCWSTR keyPath, LPCWSTR valueName, CString *out, int maxChars, HKEY root);
BOOL Reg_SubKeyExists(const CString &path, HKEY root);
