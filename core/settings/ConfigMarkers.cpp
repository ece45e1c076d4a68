/*
 * Leaves, reads and takes back a reply request held in one HKEY_LOCAL_MACHINE value, and deletes
 * the MDN header value of the first header set. Setting and clearing the request return 1 whatever
 * the registry call reports, so the result does not prove that the value changed.
 */
#include "core/settings/ConfigMarkers.h"

#include "core/files/RegUtils.h"
#include "core/net/OwnNumber.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsTables.h"

namespace {

constexpr WCHAR kUiKey[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI";
constexpr WCHAR kIpcMarker[] = u"Velmora_IPC_Name";
constexpr DWORD kReplyRequest = 4096;

}  // namespace

BOOL Config_SetIpcMarker()
{
    Reg_WriteDword(kUiKey, kIpcMarker, kReplyRequest, TRUE, HKEY_LOCAL_MACHINE);
    return TRUE;
}

DWORD Config_ReadIpcMarker()
{
    // The default stands in for a missing value, so a marker that was deleted reads as no request.
    return Reg_ReadDword(kUiKey, kIpcMarker, CONFIG_NO_IPC_MARKER, HKEY_LOCAL_MACHINE);
}

BOOL Config_RemoveMdnHeader()
{
    // The second header set carries the CDMA network's own number and stays.
    const SETTING_STRING *header = Setting_FindString(Config_GetMdnHeaderSettings().first);
    if (!header)
        return FALSE;
    return Reg_DeleteValue(header->keyPath, header->valueName, TRUE, header->root);
}

BOOL Config_ClearIpcMarker()
{
    Reg_DeleteValue(kUiKey, kIpcMarker, TRUE, HKEY_LOCAL_MACHINE);
    return TRUE;
}
