// The phone's networks, which one the system works on now, and the phone's
// roaming, radio and call state as the event hub keeps it.
#pragma once

#include "platform/com.h"
#include "platform/windows.h"

class CMsgProps;

#define NET_GSM 1
#define NET_CDMA 2

// NET_CDMA when the phone serves two networks and last scanned a CDMA one;
// NET_GSM otherwise.
int Net_GetCurrentNetwork();
// Whether the CDMA network's rules apply: always on a phone serving one
// network; on a phone serving two, unless it is on its GSM one. props are
// those of the message the answer is for, or null; a message keeps the
// network it was stamped on.
BOOL Net_UsesCdmaRules(CMsgProps *props);

// Whether a message was stamped on the GSM network. Only the store can read
// a message's flags: its message properties set this reader when they are
// linked in, before any message exists. Without one, a message counts as
// being on the phone's current network.
typedef BOOL (*PFN_STAMPED_ON_GSM)(CMsgProps *props);
void Net_SetStampReader(PFN_STAMPED_ON_GSM reader);

// Whether the phone roams: setting IsRoaming while setting IsTestRoam is on,
// else the event hub's roaming state (0 without a hub). With anyNetwork the
// state itself; otherwise roaming counts only when setting
// DownloadHomeNetworkOnly keeps downloads to the home network.
BOOL Net_IsRoaming(BOOL anyNetwork);
// Whether a voice call holds the 1x radio, which then carries no data: 0
// without an event hub or while camped on a 3G network.
BOOL Net_Is1xRttCoverage();
// 1 when an event hub exists and tells that the radio is off.
BOOL Net_IsPhoneRadioOff();

// The connection manager's destination network of exactly that description
// (case counts), else its first one; E_FAIL when it has none. A null name
// takes the first.
HRESULT Conn_FindDestination(LPCWSTR name, GUID *destination);

// Whether the data connection the MMS profile of the current network names
// is up or possible: its connection field is a GUID text, or a destination
// description looked up as Conn_FindDestination does. 0 without an event hub.
BOOL Conn_IsMmsDestinationUp();
// Whether another data context may be opened for MMS: 1 without an event
// hub, without a connection, or when the MMS destination is already up;
// else the platform's cellular connections must stay below the smaller of
// the radio's and the network's context limits.
BOOL Conn_HasFreeDataContext();
