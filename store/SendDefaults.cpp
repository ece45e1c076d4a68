#include "store/SendDefaults.h"

#include "core/files/RegUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsTables.h"
#include "store/MmsMessage.h"

namespace {

constexpr int kAllOptions = -1;
constexpr int kDeliveryReportBit = 0x1;
constexpr int kReadReportBit = 0x2;
constexpr int kSenderHidden = 128;
constexpr int kSenderShown = 129;

// The options the wire carries as one of a few byte values. A registry value
// outside them (an older reset wrote 0) would put an unsendable value on
// every new message.
struct ENCODED_RANGE {
    int id;
    DWORD low;
    DWORD high;
};
constexpr ENCODED_RANGE kEncodedRanges[] = {
    {SETTING_DWORD_PRIORITY, MMS_PRIORITY_LOW, MMS_PRIORITY_HIGH},
    {SETTING_DWORD_PRIORITY_FACTORY, MMS_PRIORITY_LOW, MMS_PRIORITY_HIGH},
    {SETTING_DWORD_MESSAGE_CLASS, MMS_CLASS_PERSONAL, MMS_CLASS_AUTO},
    {SETTING_DWORD_MESSAGE_CLASS_FACTORY, MMS_CLASS_PERSONAL, MMS_CLASS_AUTO},
};

}  // namespace

// The built-in defaults are shared by the whole process (the next message,
// the settings pages), so the fallback is handed to this one read and never
// written into the table.
DWORD Msg_ReadSendOptionDefault(int id, DWORD fallback)
{
    const SETTING_DWORD *row = Setting_FindDword(id);
    if (!row)
        return fallback;
    const DWORD value = Reg_ReadDword(row->keyPath, row->valueName, fallback, row->root);
    for (const ENCODED_RANGE &range : kEncodedRanges)
        if (range.id == id && (value < range.low || value > range.high))
            return fallback;
    return value;
}

int Msg_ApplySendOptionDefaults(CMMSMessage *message, int flags)
{
    if (!message)
        return 0;
    CMsgProps *props = message->GetProps();
    if (!props)
        return 0;
    if (flags & kDeliveryReportBit)
        props->SetDeliveryReport(
            Msg_ReadSendOptionDefault(SETTING_DWORD_NEED_DELIVERY_REPORT, props->GetDeliveryReport()));
    if (flags & kReadReportBit)
        props->SetReadReport(Msg_ReadSendOptionDefault(SETTING_DWORD_NEED_READ_REPORT, 0));
    if (flags != kAllOptions)
        return 1;
    props->SetPriority(Msg_ReadSendOptionDefault(SETTING_DWORD_PRIORITY, props->GetPriority()));
    props->SetMmsClass(Msg_ReadSendOptionDefault(SETTING_DWORD_MESSAGE_CLASS, props->GetMmsClass()));
    props->SetSenderVisibility(Config_GetDword(SETTING_DWORD_SEND_ANONYMOUSLY) ? kSenderHidden : kSenderShown);
    DWORD expiry = Config_GetDword(SETTING_DWORD_EXPIRY_TIME);
    if (Config_GetDword(SETTING_DWORD_SEND_EXPIRE_TIME_IN_ABSOLUTE) && expiry != 0)
        expiry += Msg_GetLocalSeconds(props);
    props->SetExpiry(expiry);
    return 1;
}
