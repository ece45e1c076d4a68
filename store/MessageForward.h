// Forwarding a stored message with the user in the loop: the compose request
// that carries the message to a composer, and the folders a forward looks
// for its message in.
#pragma once

#include "core/net/ComposerLaunch.h"
#include "core/text/CString.h"

class CMMSMessage;
class CStoreHelper;

// Fills the forward request of the message: To its package path, "=" and
// twelve of its header values; Subject its subject with the forward prefix;
// Account the one of its class; Class its own; Extra and Body empty. FALSE,
// with the request untouched, for a null message or a class without an
// account ("IPM.SMStext" and the MMS, voice-mail and video classes have one).
BOOL Msg_BuildForwardRequest(CMMSMessage *message, COMPOSER_REQUEST *request);

// Builds the forward request of the message (Msg_BuildForwardRequest),
// leaves the reply marker for the compose form and hands the request to the
// composer. When
// the hand-off did not happen the marker is taken back. *handedOff (may be
// null) tells which; the result is the launcher's, or 0 with nothing done
// for a null message or a class without an account.
int Msg_Forward(BOOL launch, CMMSMessage *message, BOOL *handedOff);

// Whether the class is the one of the class setting, without regard to
// case; an unset setting names no class, not the empty one.
BOOL Msg_ClassIsSetting(const CString &messageClass, int classSetting);

// The message with that key in Sent Items, the Outbox, the Inbox, Drafts or
// Deleted Items, looked for in that order; null when none holds it. The
// caller deletes it.
CMMSMessage *Msg_FindForwardSource(CStoreHelper *helper, int key);
