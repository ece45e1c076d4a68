// Corvane's send calls without a user interface: another program describes
// a message (slides of media files and attachments, or one single file) and
// the message is built in the store and placed in the Outbox, from where the
// transport sends it. The calls run on the caller's thread; a process runs
// one at a time. 0 or more is success, a negative value a SEND_E_* code or
// one of the builder's NOUI_E_* codes.
#pragma once

#include "core/text/CString.h"
#include "store/NoUiRecords.h"

enum : int {
    SEND_E_ARGUMENT = -1001,        // a pointer or text missing, or no slide
    SEND_E_RESOURCES = -1002,       // no memory for the builder, or no store
    SEND_E_SHAPE = -1003,           // not the shape the voice-mail or video-service call takes
    SEND_E_SIZE_FIELD = -1018,
    SEND_E_TOO_MANY_RECIPIENTS = -1020,
    SEND_E_RECIPIENTS = -1021,      // empty, starting with ';', or an entry that is no address
    SEND_E_SWITCHED_OFF = -1022,    // sending without user interface is not allowed
};

// 0 when every ';'-separated entry is a valid phone number or e-mail address
// and there are no more of them than setting MaxRecipients allows.
int Send_CheckRecipients(const CString &recipients);

extern "C" {
CORE_EXPORT int SendMessageNoUIEx(const MMS_NOUI_INFO *info);
// Pairs the ';'-separated names, when given, with the recipients, and marks
// the message for the carrier's favourites.
CORE_EXPORT int SendMessageForKindralEx(const MMS_NOUI_INFO *info, LPCWSTR names);
// One slide, index 0, and no attachments.
CORE_EXPORT int SendVoicemailNoUIEx(const MMS_NOUI_INFO *info);
// No more slides than setting VidraSlideCountLimit.
CORE_EXPORT int SendVidraNoUIEx(const MMS_NOUI_INFO *info);
CORE_EXPORT int SendMessageNoUI(const MMS_NOUI_FILE_INFO *info);
CORE_EXPORT int SendVoicemailNoUI(const MMS_NOUI_FILE_INFO *info);
}
