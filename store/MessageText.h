// Message texts the transport and the forms share: reply and forward
// subject prefixes, the application id a package carries, and the picture
// file of the notification bubbles.
#pragma once

#include "core/text/CString.h"

class CMMSMessage;

// Kinds of Msg_ApplyReplyForwardPrefix; any other kind leaves the subject.
enum {
    MSG_PREFIX_REPLY = 1,
    MSG_PREFIX_REPLY_ALL = 2,
    MSG_PREFIX_FORWARD = 4,
};

// Puts the reply or forward prefix in front of the subject, after removing
// one prefix of either kind that the subject already starts with.
void Msg_ApplyReplyForwardPrefix(int kind, const CString &forwardPrefix, const CString &replyPrefix,
                                 CString *subject);
// The application id a package names, from code page 1252, trimmed; empty
// when it names none. FALSE only when memory runs out.
BOOL Package_ReadApplicationId(LPCWSTR packagePath, CString *id);
// Stores the application id of the message's package, trimmed, with the
// present flag. 1 when there was one, else 0.
BOOL Msg_StoreApplicationId(CMMSMessage *message);
// The bubble picture file of a new message or of a retrieved one.
CString *Path_GetNotifyTempFile(CString *out, BOOL newMessage);
