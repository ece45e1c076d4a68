/*
 * Reads the MMS settings of an operator from the machine-wide registry, where each operator has a
 * subkey of its own under one list key; checking for an entry and reading it are independent
 * calls.
 */
#include "core/settings/CarrierList.h"

#include "core/files/RegUtils.h"
#include "core/settings/Settings.h"

namespace {

const WCHAR kCarrierListKey[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\mm1\\CarrierList";

const DWORD kDefaultWap1Port = 9201;
// A negative WAP 2.0 port means the operator does not use WAP 2.0.
const DWORD kNoWap2Port = static_cast<DWORD>(-1);

CString CarrierKey(const CString &operatorName)
{
    return CString(kCarrierListKey) + u"\\" + operatorName;
}

}  // namespace

BOOL Config_HasCarrierEntry(const CString &operatorName)
{
    return Reg_FindSubkey(kCarrierListKey, operatorName, HKEY_LOCAL_MACHINE);
}

BOOL Config_ReadCarrierEntry(const CString &operatorName, CString *name, CString *gateway, CString *mmscUri,
                             int *wap1Port, int *wap2Port)
{
    // All five outputs are required, and none is touched if one is missing.
    if (!name || !gateway || !mmscUri || !wap1Port || !wap2Port)
        return FALSE;
    CString key = CarrierKey(operatorName);
    Reg_ReadString(key, u"Name", name, CONFIG_STRING_CHARS, HKEY_LOCAL_MACHINE);
    Reg_ReadString(key, u"MmscUri", mmscUri, CONFIG_STRING_CHARS, HKEY_LOCAL_MACHINE);
    Reg_ReadString(key, u"Gateway", gateway, CONFIG_STRING_CHARS, HKEY_LOCAL_MACHINE);
    *wap1Port = static_cast<int>(Reg_ReadDword(key, u"WAP1DefaultPort", kDefaultWap1Port, HKEY_LOCAL_MACHINE));
    *wap2Port = static_cast<int>(Reg_ReadDword(key, u"WAP2DefaultPort", kNoWap2Port, HKEY_LOCAL_MACHINE));
    // The ports do not count here because they have defaults. The outputs stay filled when this is
    // false, so a partial entry can still be used.
    return !name->IsEmpty() && !mmscUri->IsEmpty() && !gateway->IsEmpty();
}
