// The send options a new message takes from the settings.
#pragma once

class CMMSMessage;

// Reads the send-option settings into the message's properties; flags bit 0
// the delivery report, bit 1 the read report, -1 every option. The message's
// own values are the fallbacks when the registry has none. 0 for a null
// message, else 1.
int Msg_ApplySendOptionDefaults(CMMSMessage *message, int flags);
