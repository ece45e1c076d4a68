#include "core/Network.h"

#include "core/Settings.h"

namespace {

const int kSettingMultiNetwork = 202;
const int kSettingLastScannedNetworkType = 203;

}  // namespace

int Net_GetCurrentNetwork()
{
    // A single-network phone is always on GSM, whatever the radio last scanned.
    if (Config_GetDword(kSettingMultiNetwork) != 1)
        return NET_GSM;
    return Config_GetDword(kSettingLastScannedNetworkType) == 1 ? NET_CDMA : NET_GSM;
}
