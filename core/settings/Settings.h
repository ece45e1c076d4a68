// Settings by numeric id: every configurable value of the system is read
// through one of the settings tables, with its registry place and built-in
// default.
#pragma once

#include "core/settings/SettingIds.h"
#include "core/text/CString.h"

// Reads open their key with create semantics: a missing key, the platform's
// own keys included, exists after the first read.
DWORD Config_GetDword(int id);
BOOL Config_SetDword(int id, DWORD value, BOOL flush);
// At most maxChars characters including the terminator.
CString *Config_GetString(int id, CString *out, int maxChars);
BOOL Config_SetString(int id, const CString &value, BOOL flush);
// A folder row's path is created when missing and ends with a backslash.
CString *Config_GetFolder(int id, CString *out);
// Config_GetFolder, except that a value written blank names no folder: out
// stays empty and nothing is made. The default stands only for a missing
// value.
CString *Config_GetFolderUnlessBlank(int id, CString *out);
BOOL Config_GetNumberedDwords(DWORD *values, int count, int listId);
// The bits of mask set in the setting of a SETTING_BITS_* group.
DWORD Config_TestSettingBits(int group, DWORD mask);
CString *Config_GetAllMediaFilters(CString *out);
CString *Config_GetFdnTestNumber(int n, CString *out);

// What Config_GetDword, Config_GetString and Config_GetFolder return, worked
// out without creating any registry key or folder: for tools that look at a
// device and must leave it as it was.
DWORD Config_PeekDword(int id);
CString *Config_PeekString(int id, CString *out, int maxChars);
CString *Config_PeekFolder(int id, CString *out);

// The capacity string settings are read with; the registered-client list
// (SETTING_STRING_CLIENT_LIST) needs the larger one.
enum {
    CONFIG_STRING_CHARS = 260,
    CONFIG_CLIENT_LIST_CHARS = 1300,
};
int Config_StringCapacity(int id);

