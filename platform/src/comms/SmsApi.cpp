// The SMS library's own-number query over the registry state of CommsState.
#include "comms/CommsState.h"

using namespace plat::comms;

extern "C" {

HRESULT SmsGetPhoneNumber(SMS_ADDRESS *address)
{
    if (!address)
        return E_POINTER;
    std::optional<std::u16string> number = StateKey(SMS_STATE_KEY).Text(u"OwnNumber");
    if (!number || number->empty())
        return SMS_E_NOOWNNUMBER;
    *address = SMS_ADDRESS{};
    address->smsatAddressType = number->front() == u'+' ? SMSAT_INTERNATIONAL : SMSAT_UNKNOWN;
    CopyBounded(*number, address->ptsAddress);
    return S_OK;
}

}  // extern "C"
