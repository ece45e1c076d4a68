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
