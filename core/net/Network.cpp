/*
 * Answers questions about the phone's network, roaming and data connections from the settings and
 * the event hub, afresh on each call. The only state kept here is the stamp reader, which
 * Net_SetStampReader installs and Net_UsesCdmaRules calls. The connection checks build on one
 * another: Conn_HasFreeDataContext asks Conn_IsMmsDestinationUp, which turns the MMS profile's
 * connection field into a GUID, through Conn_FindDestination if need be, and has the hub probe it.
 */
#include "core/net/Network.h"

#include <algorithm>
#include <atomic>
#include <string_view>

#include "core/framework/Global.h"
#include "core/net/EventHub.h"
#include "core/net/Mm1Library.h"
#include "core/settings/Settings.h"
#include "platform/connmgr.h"

namespace {

bool ServesTwoNetworks()
{
    return Config_GetDword(SETTING_DWORD_MULTI_NETWORK_FLAG) == 1;
}

const CEventHub *EventHub()
{
    QVR_Global *global = QVR_Global::GetGlobal();
    return global ? global->m_pEventHub : nullptr;
}

bool PhoneRoams()
{
    // The test setting overrides the hub altogether, so roaming can be simulated without one.
    if (Config_GetDword(SETTING_DWORD_IS_TEST_ROAM))
        return Config_GetDword(SETTING_DWORD_IS_ROAMING) != 0;
    const CEventHub *hub = EventHub();
    return hub && hub->IsRoaming();
}

// Atomic, so that one thread can set the reader while another asks; null until Net_SetStampReader
// is called.
std::atomic<PFN_STAMPED_ON_GSM> g_stampReader{nullptr};

}  // namespace

int Net_GetCurrentNetwork()
{
    // A single-network phone is always on GSM, whatever the radio last scanned.
    if (!ServesTwoNetworks())
        return NET_GSM;
    return Config_GetDword(SETTING_DWORD_LAST_SCANNED_NETWORK_TYPE) == 1 ? NET_CDMA : NET_GSM;
}

BOOL Net_UsesCdmaRules(CMsgProps *props)
{
    if (!ServesTwoNetworks())
        return TRUE;
    // A message keeps the network it was stamped on, whatever the phone is
    // on now.
    const PFN_STAMPED_ON_GSM stampedOnGsm = g_stampReader.load();
    if (props && stampedOnGsm)
        return !stampedOnGsm(props);
    return Net_GetCurrentNetwork() != NET_GSM;
}

void Net_SetStampReader(PFN_STAMPED_ON_GSM reader)
{
    g_stampReader.store(reader);
}

BOOL Net_IsRoaming(BOOL anyNetwork)
{
    if (!PhoneRoams())
        return FALSE;
    return anyNetwork || Config_GetDword(SETTING_DWORD_DOWNLOAD_HOME_NETWORK_ONLY) != 0;
}

BOOL Net_Is1xRttCoverage()
{
    const CEventHub *hub = EventHub();
    if (!hub || NetState_IsCamped3G())
        return FALSE;
    return hub->IsCallActive();
}

BOOL Net_IsPhoneRadioOff()
{
    const CEventHub *hub = EventHub();
    return hub && !hub->IsRadioOn();
}

HRESULT Conn_FindDestination(LPCWSTR name, GUID *destination)
{
    bool any = false;
    for (int index = 0;; ++index) {
        CONNMGR_DESTINATION_INFO info{};
        if (FAILED(ConnMgrEnumDestinations(index, &info)))
            break;
        // Keeps the first destination as the fallback; a later exact match overwrites it.
        if (!any) {
            *destination = info.guid;
            any = true;
        }
        // The description may fill its whole array without a terminator, so its length is counted
        // within CONNMGR_MAX_DESC.
        int length = 0;
        while (length < CONNMGR_MAX_DESC && info.szDescription[length])
            ++length;
        if (name && std::u16string_view(info.szDescription, length) == name) {
            *destination = info.guid;
            return S_OK;
        }
    }
    return any ? S_OK : E_FAIL;
}

BOOL Conn_IsMmsDestinationUp()
{
    const CEventHub *hub = EventHub();
    if (!hub)
        return FALSE;
    // The profile read as the transport's connect reads it: a library
    // without a profile leaves the field empty, which names the first
    // destination.
    MM1_CONFIG config{};
    Mm1_GetDefaultConfig(Net_GetCurrentNetwork(), &config);
    // One element longer than the field and zeroed, so the name ends even when the field is full.
    WCHAR name[std::size(config.connection) + 1] = {};
    std::copy(std::begin(config.connection), std::end(config.connection), name);
    GUID destination{};
    if (FAILED(CLSIDFromString(name, &destination)) && FAILED(Conn_FindDestination(name, &destination)))
        return FALSE;
    return hub->ProbeConnection(destination);
}

BOOL Conn_HasFreeDataContext()
{
    if (!EventHub() || NetState_GetConnectionCount() == 0 || Conn_IsMmsDestinationUp())
        return TRUE;
    // Compared unsigned: the network's default of -1 sets no limit.
    const DWORD limit =
        std::min(Config_GetDword(SETTING_DWORD_CONTEXTS), Config_GetDword(SETTING_DWORD_NETWORK_CONTEXTS));
    // With limits of 2 and -1 the unsigned minimum is 2: one open connection leaves room, two do
    // not.
    return Config_GetDword(SETTING_DWORD_CELLULAR_CONNECTION_COUNT) < limit;
}
