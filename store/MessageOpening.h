// What becomes of a stored entry once the user opened it, whether the read
// form shows it or the command line reads it: it is marked read as the
// Inbox marks its kind, and a message whose sender asked to be told it was
// read gets its read report handed to the transport.
#pragma once

#include "platform/windows.h"

class CMMSMessage;

// Where the read report of an opened entry stands.
enum MSG_READ_REPORT {
    // None was asked for, or there is nobody to send it to.
    MSG_READ_REPORT_NONE = 0,
    // The transport has it; the request is cleared and the status "read".
    MSG_READ_REPORT_REQUESTED = 1,
    // Asked for, but no transport took it: the request stays on the
    // message, so that the next opening with the transport running sends it.
    MSG_READ_REPORT_PENDING = 2,
};

// Marks the entry opened by its kind: a message or voice mail (with its
// report summary and, for the device's voice-mail class, the voice-mail
// bit) and its read report; a notification, of which the transport is
// told; a delivery or read report. Other kinds are left as they are.
MSG_READ_REPORT Msg_MarkOpened(CMMSMessage *message);
