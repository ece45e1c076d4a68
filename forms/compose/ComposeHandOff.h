// Replies, forwards and new messages started from a message on show: each
// builds a compose request and hands it to the composer (Msg_LaunchComposer).
// The read side passes its window; the hand-off itself needs none.
#pragma once

#include "core/text/CString.h"
#include "platform/windows.h"

class CMMSMessage;

// Kinds of Msg_Reply.
enum {
    MSG_REPLY_SMS = 0,
    MSG_REPLY_MMS = 1,
    MSG_REPLY_VOICEMAIL = 2,
};

// Kinds of Msg_ComposeByKind.
enum {
    MSG_COMPOSE_SMS = 0,
    MSG_COMPOSE_MMS = 1,
    MSG_COMPOSE_EMAIL = 2,
    MSG_COMPOSE_VOICEMAIL = 3,
};

// Answers the message's sender. An MMS or voice-mail reply carries the
// prefixed subject and the reply marker for the compose form (the registry
// marker is set first); an SMS reply carries neither, and a single blank as
// its body when the store adds a signature to new messages but not to
// replies. 1 when the request reached a composer; 0 for a null message or
// another kind, or when it reached none (the marker is taken back then).
int Msg_Reply(CMMSMessage *message, int kind);
int Msg_Reply(HWND window, CMMSMessage *message, int kind);

// Forwards the message (Msg_BuildForwardRequest) with the registry marker
// set. 1 when the request reached a composer; 0 for a null message or one
// of a class without an account (nothing is done then), or when it reached
// none (the marker is taken back then).
int Msg_Forward(CMMSMessage *message);
int Msg_Forward(HWND window, CMMSMessage *message);

// Starts a new message to the recipients with the body as its text; kind 0
// SMS, 1 MMS, 2 e-mail, 3 voice mail. 1 when the request reached a
// composer; 0 for another kind (nothing is handed over) or when it reached
// none.
int Msg_ComposeByKind(const CString &recipients, int kind, const CString &body);
int Msg_ComposeByKind(HWND window, const CString &recipients, int kind, const CString &body);
