#include "core/ConfigMarkers.h"

#include "core/RegUtils.h"
#include "core/Settings.h"
#include "core/SettingsTables.h"

namespace {

constexpr WCHAR kUiKey[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI";
constexpr WCHAR kIpcMarker[] = u"Velmora_IPC_Name";
constexpr DWORD kReplyRequest = 4096;

constexpr int kSettingIsPextonVersion = 193;
constexpr int kSettingIsSupportTollan = 201;
// The MDN header of each edition in the first header set (string settings).
// The second set carries the CDMA network's own number and stays.
constexpr int kTollanMdn = 49;
constexpr int kPextonMdn = 44;
constexpr int kNvxMdn = 28;

int EditionMdnHeader()
{
    if (Config_GetDword(kSettingIsSupportTollan))
        return kTollanMdn;
    return Config_GetDword(kSettingIsPextonVersion) ? kPextonMdn : kNvxMdn;
}

}  // namespace

BOOL Config_SetIpcMarker()
{
    Reg_WriteDword(kUiKey, kIpcMarker, kReplyRequest, TRUE, HKEY_LOCAL_MACHINE);
    return TRUE;
}

BOOL Config_RemoveMdnHeader()
{
    const SETTING_STRING *header = Setting_FindString(EditionMdnHeader());
    if (!header)
        return FALSE;
    return Reg_DeleteValue(header->keyPath, header->valueName, TRUE, header->root);
}
