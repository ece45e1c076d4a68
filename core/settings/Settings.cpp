#include "core/settings/Settings.h"

#include "core/files/FileUtils.h"
#include "core/files/PathUtils.h"
#include "core/files/RegUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/SettingsTables.h"

namespace {

// Parent of the message types the platform's messaging knows; a voice-mail
// type is registered as a subkey named by its class without "IPM.".
constexpr WCHAR kMessageTypesKey[] = u"\\Software\\Microsoft\\Inbox\\MsgTypes\\IPM\\";
constexpr int kClassPrefixChars = 4;
constexpr int kMediaFilterIds[] = {SETTING_STRING_MEDIA_PLAYER_FILTER, SETTING_STRING_PIM_FILTER,
                                   SETTING_STRING_VIDEO_FILTER, SETTING_STRING_AUDIO_FILTER,
                                   SETTING_STRING_IMAGE_FILTER};

// Whether a read may create what it looks at. The accessors do: a missing key
// reads as its default and exists afterwards, and a missing folder is made.
// A peek gives the same value and leaves the device as it was.
enum class Access { Create, Peek };

// Opens the key, creating it when the access allows.
bool OpenKey(ScopedRegKey *key, HKEY root, LPCWSTR path, Access access)
{
    LONG result = access == Access::Create ? key->Create(root, path) : key->Open(root, path);
    return result == ERROR_SUCCESS;
}

DWORD ReadDword(HKEY root, LPCWSTR keyPath, LPCWSTR valueName, DWORD defaultValue, Access access)
{
    if (!keyPath)
        return defaultValue;
    ScopedRegKey key;
    if (!OpenKey(&key, root, keyPath, access))
        return defaultValue;
    return key.QueryDword(valueName, defaultValue);
}

CString *ReadString(HKEY root, LPCWSTR keyPath, LPCWSTR valueName, CString *out, int maxChars, Access access)
{
    if (!out)
        return out;
    out->Empty();
    if (!keyPath || maxChars <= 0)
        return out;
    ScopedRegKey key;
    if (!OpenKey(&key, root, keyPath, access))
        return out;
    return key.QueryText(valueName, out, maxChars);
}

// The key of the voice-mail message type: the class name of string setting
// 37 without its "IPM." prefix, under the platform's message types.
CString VoiceMailTypeKey(Access access)
{
    const SETTING_STRING &classRow = *Setting_FindString(SETTING_STRING_VOICEMAIL_CLASS);
    CString className;
    ReadString(classRow.root, classRow.keyPath, classRow.valueName, &className, CONFIG_STRING_CHARS, access);
    CString rest = className.GetLength() > kClassPrefixChars ? className.Mid(kClassPrefixChars) : CString();
    return kMessageTypesKey + rest;
}

DWORD GetDword(int id, Access access)
{
    const SETTING_DWORD *row = Setting_FindDword(id);
    if (!row)
        return 0;
    if (id == SETTING_DWORD_VOICEMAIL_REGISTERED)
        return Reg_SubKeyExists(VoiceMailTypeKey(access), HKEY_CURRENT_USER);
    return ReadDword(row->root, row->keyPath, row->valueName, row->defaultValue, access);
}

CString *GetString(int id, CString *out, int maxChars, Access access)
{
    if (!out)
        return out;
    out->Empty();
    const SETTING_STRING *row = Setting_FindString(id);
    if (!row)
        return out;
    // Reading the name must not register the message type: whether its key
    // exists is what integer 167 reports.
    if (id == SETTING_STRING_VOICEMAIL_NAME)
        return ReadString(row->root, VoiceMailTypeKey(access), row->valueName, out, maxChars, Access::Peek);
    return ReadString(row->root, row->keyPath, row->valueName, out, maxChars, access);
}

// Whether the key holds the value at all, whatever it holds.
bool HasValue(HKEY root, LPCWSTR keyPath, LPCWSTR valueName)
{
    ScopedRegKey key;
    DWORD size = 0;
    return key.Open(root, keyPath) == ERROR_SUCCESS &&
           RegQueryValueExW(key.Get(), valueName, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
}

CString *GetFolder(int id, CString *out, Access access, bool blankIsNone = false)
{
    if (!out)
        return out;
    out->Empty();
    const SETTING_FOLDER *row = Setting_FindFolder(id);
    if (!row)
        return out;
    ReadString(HKEY_LOCAL_MACHINE, Setting_FolderKeyPath(*row), row->valueName, out, CONFIG_STRING_CHARS, access);
    if (out->IsEmpty() && blankIsNone && HasValue(HKEY_LOCAL_MACHINE, Setting_FolderKeyPath(*row), row->valueName))
        return out;
    if (out->IsEmpty())
        *out = row->defaultPath;
    if (!row->isFolder)
        return out;
    // The folder is made from the path as read; the backslash comes after.
    if (access == Access::Create && !File_Exists(*out))
        Path_CreateDirectoryTree(*out);
    if ((*out)[out->GetLength() - 1] != u'\\')
        *out += u'\\';
    return out;
}

}  // namespace

DWORD Config_GetDword(int id)
{
    return GetDword(id, Access::Create);
}

DWORD Config_PeekDword(int id)
{
    return GetDword(id, Access::Peek);
}

BOOL Config_SetDword(int id, DWORD value, BOOL flush)
{
    const SETTING_DWORD *row = Setting_FindDword(id);
    if (!row)
        return FALSE;
    return Reg_WriteDword(row->keyPath, row->valueName, value, flush, row->root);
}

CString *Config_GetString(int id, CString *out, int maxChars)
{
    return GetString(id, out, maxChars, Access::Create);
}

CString *Config_PeekString(int id, CString *out, int maxChars)
{
    return GetString(id, out, maxChars, Access::Peek);
}

int Config_StringCapacity(int id)
{
    return id == SETTING_STRING_CLIENT_LIST ? CONFIG_CLIENT_LIST_CHARS : CONFIG_STRING_CHARS;
}

BOOL Config_SetString(int id, const CString &value, BOOL flush)
{
    const SETTING_STRING *row = Setting_FindString(id);
    if (!row)
        return FALSE;
    return Reg_WriteString(row->keyPath, row->valueName, value, flush, row->root);
}

CString *Config_GetFolder(int id, CString *out)
{
    return GetFolder(id, out, Access::Create);
}

CString *Config_GetFolderUnlessBlank(int id, CString *out)
{
    return GetFolder(id, out, Access::Create, true);
}

CString *Config_PeekFolder(int id, CString *out)
{
    return GetFolder(id, out, Access::Peek);
}

BOOL Config_GetNumberedDwords(DWORD *values, int count, int listId)
{
    const SETTING_NUMBERED_LIST *row = Setting_FindNumberedList(listId);
    if (!values || count <= 0 || !row)
        return FALSE;
    for (int i = 0; i < count; ++i) {
        CString name;
        name.Format(u"%s%d", row->valueName, i + 1);
        values[i] = ReadDword(HKEY_LOCAL_MACHINE, row->keyPath, name, row->defaultValue, Access::Create);
    }
    return TRUE;
}

DWORD Config_TestSettingBits(int group, DWORD mask)
{
    switch (group) {
    case SETTING_BITS_HIDE_DLG_CONTROL:
        return Config_GetDword(SETTING_DWORD_HIDE_DLG_CONTROL) & mask;
    case SETTING_BITS_CAPTURE_ENABLE:
        return Config_GetDword(SETTING_DWORD_CAPTURE_ENABLE) & mask;
    case SETTING_BITS_CREATE_MESSAGE_FOLDER:
        return Config_GetDword(SETTING_DWORD_CREATE_MESSAGE_FOLDER) & mask;
    default:
        return 0;
    }
}

CString *Config_GetAllMediaFilters(CString *out)
{
    if (!out)
        return out;
    CString all;
    for (int id : kMediaFilterIds) {
        CString filter;
        all += *Config_GetString(id, &filter, CONFIG_STRING_CHARS);
    }
    *out = all;
    return out;
}

CString *Config_GetFdnTestNumber(int n, CString *out)
{
    if (!out)
        return out;
    out->Empty();
    if (n <= 0)
        return out;
    CString name;
    name.Format(u"FdnNum%d", n);
    // The test numbers sit beside the switch of the fixed-dialling check.
    return Reg_ReadString(Setting_FindDword(SETTING_DWORD_FDN_EMULATOR)->keyPath, name, out, CONFIG_STRING_CHARS,
                          HKEY_LOCAL_MACHINE);
}
