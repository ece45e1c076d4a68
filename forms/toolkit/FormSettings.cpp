#include "forms/toolkit/FormSettings.h"

#include "core/files/RegUtils.h"
#include "core/settings/SettingsTables.h"

namespace {

const SETTING_CUSTOM_KEY *FindCustomKey(int elementId)
{
    for (const SETTING_CUSTOM_KEY &row : Setting_CustomKeyTable())
        if (row.id == elementId)
            return &row;
    return nullptr;
}

}  // namespace

BOOL Config_GetUiCustomization(int elementId, CString *libraryPath, UINT *iconId, POINT *position)
{
    const SETTING_CUSTOM_KEY *row = FindCustomKey(elementId);
    if (!row || !libraryPath || !iconId || !position)
        return FALSE;
    Reg_ReadString(row->keyPath, u"ResDll", libraryPath, MAX_PATH, HKEY_LOCAL_MACHINE);
    if (libraryPath->IsEmpty())
        return FALSE;
    *iconId = Reg_ReadDword(row->keyPath, u"ResID", 0, HKEY_LOCAL_MACHINE);
    if (*iconId == 0)
        return FALSE;
    position->x = LONG(Reg_ReadDword(row->keyPath, u"positionX", 0, HKEY_LOCAL_MACHINE));
    position->y = LONG(Reg_ReadDword(row->keyPath, u"positionY", 0, HKEY_LOCAL_MACHINE));
    return TRUE;
}
