// The send options a new message takes from the settings.
#pragma once

#include "platform/windows.h"

class CMMSMessage;

// The values the encapsulation gives the byte-sized send options, and the
// ones a message without them is taken to carry: normal and personal.
enum {
    MMS_PRIORITY_LOW = 128,
    MMS_PRIORITY_NORMAL = 129,
    MMS_PRIORITY_HIGH = 130,
    MMS_CLASS_PERSONAL = 128,
    MMS_CLASS_AUTO = 131,
};

// A send-option setting (priority, class, the reports, their factory values)
// as the registry holds it, else fallback, the message's own value: the
// built-in defaults are not values a message may carry, and neither is a
// stored priority or class outside the encapsulation's values.
DWORD Msg_ReadSendOptionDefault(int id, DWORD fallback);

// Reads the send-option settings into the message's properties; flags bit 0
// the delivery report, bit 1 the read report, -1 every option. The message's
// own values are the fallbacks when the registry has none. 0 for a null
// message, else 1.
int Msg_ApplySendOptionDefaults(CMMSMessage *message, int flags);
