/*
 * Reads the device's own number from the SMS layer, puts it in front of the alpha tag where the
 * edition asks for it, and picks the string settings that carry the number. Nothing is cached, so
 * changed settings count at the next call.
 */
#include "core/net/OwnNumber.h"

#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "platform/windows.h"

void Sms_GetOwnNumber(CString *out)
{
    if (!out)
        return;
    SMS_ADDRESS address{};
    if (FAILED(SmsGetPhoneNumber(&address)))
        return;
    // The record comes from another layer; never read past its end.
    address.ptsAddress[SIM_TEXT_CHARS - 1] = 0;
    *out = address.ptsAddress;
}

CString *Config_GetOwnAlphaTag(CString *out)
{
    if (!out)
        return out;
    Config_GetString(SETTING_STRING_ALPHA_TAG, out, Config_StringCapacity(SETTING_STRING_ALPHA_TAG));
    if (out->IsEmpty() || !Config_GetDword(SETTING_DWORD_IS_PEXTON_VERSION))
        return out;
    CString own;
    Sms_GetOwnNumber(&own);
    // Own number "123" and tag "AB" give "123AB"; an unknown number leaves the tag alone.
    if (!own.IsEmpty())
        *out = own + *out;
    return out;
}

MDN_HEADER_SETTINGS Config_GetMdnHeaderSettings()
{
    if (Config_GetDword(SETTING_DWORD_IS_SUPPORT_TOLLAN))
        return {SETTING_STRING_TOLLAN_MDN, SETTING_STRING_TOLLAN_MDN2};
    if (Config_GetDword(SETTING_DWORD_IS_PEXTON_VERSION))
        return {SETTING_STRING_PEXTON_MDN, SETTING_STRING_PEXTON_MDN2};
    return {SETTING_STRING_NVX_MDN, SETTING_STRING_NVX_MDN2};
}
