/*
 * Builds three constant tables, each row pairing an ordinal and a name with the address of the
 * function behind them. The header declares the arrays without a size, so the closing row of zero
 * and null pointers is what marks the end, and new rows must go above it.
 */
#include "comms/CommsModules.h"

#include "platform/comms.h"
#include "platform/connmgr.h"

namespace plat::comms {

// The cast drops each function's signature, so the compiler cannot notice a row whose name and
// function disagree.
const MODULE_ORDINAL_EXPORT kCellcoreExports[] = {
    {CONNMGR_ORDINAL_ENUMDESTINATIONS, "ConnMgrEnumDestinations", reinterpret_cast<void *>(&ConnMgrEnumDestinations)},
    {1, "ConnMgrEstablishConnection", reinterpret_cast<void *>(&ConnMgrEstablishConnection)},
    {2, "ConnMgrConnectionStatus", reinterpret_cast<void *>(&ConnMgrConnectionStatus)},
    {3, "ConnMgrReleaseConnection", reinterpret_cast<void *>(&ConnMgrReleaseConnection)},
    {0, nullptr, nullptr},
};

const MODULE_ORDINAL_EXPORT kRilExports[] = {
    {1, "RIL_Initialize", reinterpret_cast<void *>(&RIL_Initialize)},
    {2, "RIL_Deinitialize", reinterpret_cast<void *>(&RIL_Deinitialize)},
    {3, "RIL_GetUserIdentity", reinterpret_cast<void *>(&RIL_GetUserIdentity)},
    {0, nullptr, nullptr},
};

const MODULE_ORDINAL_EXPORT kPhoneExports[] = {
    {PHONE_ORDINAL_OPENCALLLOG, "PhoneOpenCallLog", reinterpret_cast<void *>(&PhoneOpenCallLog)},
    {PHONE_ORDINAL_GETCALLLOGENTRY, "PhoneGetCallLogEntry", reinterpret_cast<void *>(&PhoneGetCallLogEntry)},
    {PHONE_ORDINAL_CLOSECALLLOG, "PhoneCloseCallLog", reinterpret_cast<void *>(&PhoneCloseCallLog)},
    {PHONE_ORDINAL_MAKECALL, "PhoneMakeCall", reinterpret_cast<void *>(&PhoneMakeCall)},
    {0, nullptr, nullptr},
};

}  // namespace plat::comms
