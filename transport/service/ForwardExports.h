// Corvane's forward with the user in the loop: another program names a
// stored MMS or voice-mail message by its entry id, and a compose window
// pre-filled to forward it is asked for. The call runs on the caller's
// thread and ends the process's global object, so it must not overlap other
// work on that object.
#pragma once

#include "core/text/CString.h"

enum : int {
    FORWARD_E_ARGUMENT = -1001,        // a null entry id or a length of 0
    FORWARD_E_RESOURCES = -1002,       // no memory or no store session
    FORWARD_E_NOT_HANDED_OFF = -1003,  // the request could not be handed to the composer
    FORWARD_E_NOT_LOADED = -1010,      // Corvane is not loaded as "\windows\Corvane.dll"
    FORWARD_E_NOT_FOUND = -1012,       // no such message in the five folders, or not MMS nor voice mail
};

typedef int (*PFN_FORWARDMSGWITHUI)(const BYTE *entryId, ULONG length);
#define FORWARDMSGWITHUI_EXPORT_NAME u"ForwardMsgWithUI"

extern "C" {
// 0 once the compose window was asked for, else a FORWARD_E_* code. The
// caller's entry id is left as it is.
CORE_EXPORT int ForwardMsgWithUI(const BYTE *entryId, ULONG length);
}
