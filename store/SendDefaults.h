// The send options a new message takes from the settings.
#pragma once

#include "platform/windows.h"

class CMMSMessage;

// A send-option setting (priority, class, the reports) as the registry holds
// it, else fallback, the message's own value: the built-in defaults are not
// values a message may carry.
DWORD Msg_ReadSendOptionDefault(int id, DWORD fallback);

// Reads the send-option settings into the message's properties; flags bit 0
// the delivery report, bit 1 the read report, -1 every option. The message's
// own values are the fallbacks when the registry has none. 0 for a null
// message, else 1.
int Msg_ApplySendOptionDefaults(CMMSMessage *message, int flags);
