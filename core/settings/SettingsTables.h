// The settings tables: where each setting lives in the registry and what it
// is when the registry holds nothing. The rows are constants compiled into
// every library that carries the core; nothing changes them at run time.
#pragma once

#include <span>

#include "core/settings/SettingIds.h"
#include "platform/windows.h"

// The predefined root a row names. HKEY values are pointers, which no
// constant expression can make from a number, so rows keep this and convert
// to the handle where a registry call needs it.
struct SETTING_ROOT {
    BOOL currentUser;
    operator HKEY() const { return currentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }
    // "HKLM" or "HKCU".
    const char *ShortName() const { return currentUser ? "HKCU" : "HKLM"; }
};
inline constexpr SETTING_ROOT SETTING_ROOT_HKLM{FALSE};
inline constexpr SETTING_ROOT SETTING_ROOT_HKCU{TRUE};

struct SETTING_DWORD {
    int id;
    LPCWSTR keyPath;
    LPCWSTR valueName;
    DWORD defaultValue;
    SETTING_ROOT root;
};

// String settings have no built-in default; a missing value reads as empty.
struct SETTING_STRING {
    int id;
    LPCWSTR keyPath;
    LPCWSTR valueName;
    SETTING_ROOT root;
};

// Folder and file paths, all under HKLM (see Setting_FolderKeyPath).
struct SETTING_FOLDER {
    int id;
    LPCWSTR valueName;
    LPCWSTR defaultPath;
    BOOL isFolder;
};

// Values named stem1, stem2, ... under HKLM.
struct SETTING_NUMBERED_LIST {
    int id;
    LPCWSTR valueName;
    LPCWSTR keyPath;
    DWORD defaultValue;
};

// Last-used media folders: REG_SZ values under HKLM
// "\SOFTWARE\Velmora\Tessaly\Config\Folder"; an empty or vanished path falls
// back to the folder setting fallbackFolderId.
struct SETTING_CURRENT_FOLDER {
    int id;
    LPCWSTR valueName;
    int fallbackFolderId;
};

// A key under HKLM that may replace the icon of a UI element (id).
struct SETTING_CUSTOM_KEY {
    int id;
    LPCWSTR keyPath;
};

// Default message sizes, DWORD values under the key of an MMSC profile
// (Setting_SizeNameKeyPrefix followed by the profile's name).
struct SETTING_SIZE_NAME {
    int id;
    LPCWSTR valueName;
    BOOL isSend;
};

std::span<const SETTING_DWORD> Setting_DwordTable();
std::span<const SETTING_STRING> Setting_StringTable();
std::span<const SETTING_FOLDER> Setting_FolderTable();
std::span<const SETTING_NUMBERED_LIST> Setting_NumberedListTable();
std::span<const SETTING_CURRENT_FOLDER> Setting_CurrentFolderTable();
// Rows are not in id order; look them up with Setting_FindCustomKey.
std::span<const SETTING_CUSTOM_KEY> Setting_CustomKeyTable();
std::span<const SETTING_SIZE_NAME> Setting_SizeNameTable();

// The row of an id, or null when the table does not hold it: the id must be
// below the row count and the row's own id must equal it.
const SETTING_DWORD *Setting_FindDword(int id);
const SETTING_STRING *Setting_FindString(int id);
const SETTING_FOLDER *Setting_FindFolder(int id);
const SETTING_NUMBERED_LIST *Setting_FindNumberedList(int id);
const SETTING_CURRENT_FOLDER *Setting_FindCurrentFolder(int id);
const SETTING_SIZE_NAME *Setting_FindSizeName(int id);
// Searched by id, since the rows are not in id order.
const SETTING_CUSTOM_KEY *Setting_FindCustomKey(int id);

// The HKLM key a folder row is read under.
LPCWSTR Setting_FolderKeyPath(const SETTING_FOLDER &row);
// HKLM key of the last-used media folders.
LPCWSTR Setting_CurrentFolderKeyPath();
// HKLM key whose subkey named by a profile holds the default sizes; ends
// with a backslash.
LPCWSTR Setting_SizeNameKeyPrefix();
