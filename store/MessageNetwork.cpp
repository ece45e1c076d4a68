/*
 * Records the current network in a message's flags, but only when the multi-network setting is
 * exactly 1.
 */
#include "store/MessageNetwork.h"

#include "core/net/Network.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "store/MmsMessage.h"

void Msg_StampNetwork(CMMSMessage *message)
{
    if (!message || Config_GetDword(SETTING_DWORD_MULTI_NETWORK_FLAG) != 1)
        return;
    CMsgProps *props = message->GetProps();
    if (!props)
        return;
    const DWORD flags = props->GetFlags();
    // Both network bits are cleared first, so exactly one remains; any network other than CDMA
    // counts as GSM.
    DWORD low = flags & 0xFFFF & ~(MSGFLAG_CDMA | MSGFLAG_GSM);
    low |= Net_GetCurrentNetwork() == NET_CDMA ? MSGFLAG_CDMA : MSGFLAG_GSM;
    // SetFlags only adds low bits; the other network's bit must go.
    props->SetLong(PR_MESSAGE_FLAGS, static_cast<int>((flags & 0xFFFF0000u) | low), FALSE);
}
