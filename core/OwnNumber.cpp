/*
 * Reads the phone's own number and builds the own alpha tag, which gets that number in front when
 * the Pexton setting is on and the configured tag is not empty.
 */
#include "core/OwnNumber.h"

#include "core/Settings.h"
#include "platform/windows.h"

namespace {

constexpr int kSettingAlphaTag = 19;
constexpr int kSettingIsPextonVersion = 193;

}  // namespace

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
    Config_GetString(kSettingAlphaTag, out, Config_StringCapacity(kSettingAlphaTag));
    if (out->IsEmpty() || !Config_GetDword(kSettingIsPextonVersion))
        return out;
    // A failed lookup leaves own empty, and the tag then stays as configured.
    CString own;
    Sms_GetOwnNumber(&own);
    if (!own.IsEmpty())
        *out = own + *out;
    return out;
}
