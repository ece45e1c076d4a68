/*
 * Reads and writes two DWORD values under one HKEY_LOCAL_MACHINE key; nothing is cached, so each
 * getter asks the registry helper again and passes it the default for an absent value.
 */
#include "forms/compose/ComposeConfig.h"

#include "core/files/RegUtils.h"

namespace {

constexpr WCHAR kComposeUiKey[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI";
constexpr DWORD kDefaultMaxDuration = 999000;

}  // namespace

DWORD Config_GetMaxDuration()
{
    return Reg_ReadDword(kComposeUiKey, u"MaxDuration", kDefaultMaxDuration, HKEY_LOCAL_MACHINE);
}

DWORD Config_GetAlwaysChooseCustom()
{
    return Reg_ReadDword(kComposeUiKey, u"AlwaysChooseCustom", 0, HKEY_LOCAL_MACHINE);
}

BOOL Config_SetAlwaysChooseCustom(DWORD value)
{
    return Reg_WriteDword(kComposeUiKey, u"AlwaysChooseCustom", value, FALSE, HKEY_LOCAL_MACHINE);
}
