// What a compose call decides before its form exists: the class it works
// under, which media the new message may take, and from the request, the
// handed-over attachment and the source message, the compose mode and the
// window's start, or a refusal that the user was already shown.
#pragma once

#include "core/text/CString.h"
#include "forms/compose/ComposeRequest.h"
#include "platform/windows.h"

class CMMSGlobal;
class CMMSMessage;

// The Bcc texts of a reply request that another component left with the
// reply marker.
constexpr LPCWSTR COMPOSE_REPLY_REQUEST = u"VelmoraMenuExtReply";
constexpr LPCWSTR COMPOSE_REPLY_ALL_REQUEST = u"VelmoraMenuExtReplyAll";

// The class the call works under: a notification entry's class (the MMS
// class followed by ".NT") is the MMS class itself.
CString Compose_CorrectMessageClass(LPCWSTR messageClass);
// Videos, and pictures with sounds, allowed for the class (a CDMA phone sends
// no video in an MMS, a Vidra message takes no pictures); no attachment is
// pending yet.
void Compose_SetAllowedMedia(LPCWSTR messageClass);

struct COMPOSE_DECISION {
    int action = COMPOSE_MODE_NEW;       // the action once a refused attachment made it new
    int mode = COMPOSE_MODE_NEW;         // the compose mode the form gets
    int state = 1;                       // the message state the window starts with
    BOOL editMode = TRUE;                // FALSE: the window starts in start-up pick mode
    int startupAction = -1;              // a capture request's COMPOSE_CAPTURE_*, else -1
    BOOL filtered = FALSE;               // parts were taken out of a forwarded message
    BOOL refused = FALSE;                // a refusal was shown: the form closes at once
};

// Judges a compose request whose new message (and source, when given) is
// bound: the imported attachment (a COMPOSE_IMPORT_* result), a voice-mail
// body, a report as source, a capture request, a reply marker with its Bcc
// or forward request, and a forward or edit of a message never retrieved.
// Each refusal shows its message first (in global's boxes, the forms' own
// when global is null, or the message dialog). fields is the call's own copy, or null when the host gave
// none; the texts it no longer needs are freed and nulled.
void Compose_DecideRequest(CMMSGlobal *global, CMMSMessage *message, CMMSMessage *source, int action, int import,
                           COMPOSE_FIELDS *fields, LPCWSTR messageClass, COMPOSE_DECISION *out);
