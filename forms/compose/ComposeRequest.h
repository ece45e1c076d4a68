// What a compose call does to its request before the compose form exists:
// the host's fields copied, a capture request read, the file the host handed
// over with the message imported, a forward request or a forwarded message's
// content taken over with its DRM parts judged, and the new message prepared
// for its compose mode.
#pragma once

#include "core/text/CString.h"
#include "platform/mapi.h"
#include "platform/windows.h"

class CMMSMessage;

// The record a host passes with a compose call. The call never changes it; it
// works on a copy whose texts are its own (Compose_CopyHostFields).
struct COMPOSE_FIELDS {
    LPWSTR to;
    LPWSTR cc;
    LPWSTR bcc;
    LPWSTR subject;
    LPWSTR body;
    DWORD flags;   // bit 0: the form reports close action 4 to the host
};

// Compose modes: the action a host asks for and the mode the form gets.
enum {
    COMPOSE_MODE_NEW = 0,
    COMPOSE_MODE_REPLY = 1,
    COMPOSE_MODE_REPLY_ALL = 2,
    COMPOSE_MODE_FORWARD = 4,
    COMPOSE_MODE_EDIT = 5,
};

// Start-up actions a capture request names (a Body of "/C-C", the Bcc the
// action).
enum {
    COMPOSE_CAPTURE_PICTURE_OR_VIDEO = 0,   // "/PV"
    COMPOSE_CAPTURE_SOUND = 1,              // "/AU"
    COMPOSE_CAPTURE_CONTACT = 2,            // "/VC"
    COMPOSE_CAPTURE_APPOINTMENT = 3,        // "/VR"
    COMPOSE_CAPTURE_FILE = 4,               // "/AT"
};

// What importing the host's attachment came to.
enum {
    COMPOSE_IMPORT_NONE = -1,          // nothing was handed over, or it could not be read
    COMPOSE_IMPORT_OK = 0,
    COMPOSE_IMPORT_REFUSED = 1,        // unknown type, a text no picker lists, or wrong for voice mail
    COMPOSE_IMPORT_DRM_LOCKED = 2,     // protected, without rights
    COMPOSE_IMPORT_NO_PICTURES = 3,    // a picture or sound the class allows none of
    COMPOSE_IMPORT_NO_VIDEO = 4,       // a video the class allows none of
    COMPOSE_IMPORT_TOO_LARGE = 5,      // over the limit of its content class
    COMPOSE_IMPORT_NOT_CORE = 6,       // not core content in the creation mode
};

// Copies every non-null text of fields into a new zeroed buffer of its length
// + 1 characters (free with delete[]); a null text leaves its out pointer as
// it is. 0 when any argument is null, else 1.
int Compose_CopyHostFields(LPWSTR *to, LPWSTR *cc, LPWSTR *bcc, LPWSTR *subject, LPWSTR *body,
                           const COMPOSE_FIELDS *fields);
// Frees the five texts of a copy made by Compose_CopyHostFields and nulls them.
void Compose_FreeFieldTexts(COMPOSE_FIELDS *fields);

// The start-up action the fields ask for (COMPOSE_CAPTURE_*), or -1 when
// there are no fields, no body, or the request names none. Compared without
// case.
int Compose_GetCaptureRequest(const COMPOSE_FIELDS *fields);

// Writes the fields' To, Cc, Bcc and Subject to the message. 0 when either is
// null, else 1.
int Compose_ApplyCallerFields(CMMSMessage *message, const COMPOSE_FIELDS *fields);

// Writes the last attachment of the host's message into tempFolder as
// "<n>_<name>" (the first n whose file does not exist) and judges it for the
// message class; a COMPOSE_IMPORT_* result. Unless the result is -1 the
// attachment is taken off the host's message and the global pending file
// names the written file; for results 1 and 2 the file is deleted again and
// nothing is pending. A marked text is stored as UTF-16 with its mark, any
// other file byte for byte.
int Compose_ImportHostAttachment(IMessage *stored, HWND parent, LPCWSTR tempFolder, LPCWSTR messageClass,
                                 BOOL allowPictures, BOOL allowVideo);

// Whether To is a forward request: its text before "=" names the package of
// a stored message.
BOOL Compose_IsForwardRequest(LPCWSTR to);
// A forward request in To ("<package>=<twelve values>"): the values become
// the new message's send options and the package, which must be the package
// of a stored message, its content; then its DRM parts are judged
// (Compose_FilterForwardDrm). 1 accepted; 0 refused, with no package left.
int Compose_ParseForwardRequest(CMMSMessage *message, LPCWSTR to, BOOL *filtered);
// The source message's package copied onto the new message, then judged as
// above. 1 accepted; 0 refused, with no package left.
int Compose_CopyForwardContent(CMMSMessage *message, CMMSMessage *source, BOOL *filtered);
// Asks the user about DRM-protected parts of the message's content and, on
// Yes, takes out every part that may not be forwarded (*filtered then 1).
// 1 to go on, 0 when the user says no or there is no content.
int Compose_FilterForwardDrm(CMMSMessage *message, BOOL *filtered);

// Addresses, subject, send options, date and state of the new message for
// its compose mode (COMPOSE_MODE_*); source may be null. 0 without message.
int Compose_PrepareReplyForward(int mode, CMMSMessage *message, CMMSMessage *source, BOOL attachmentImported);
