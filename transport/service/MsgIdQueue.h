// The message-id queue: which new items the user has not looked at yet, in
// four lists of entry ids. Every change of a list is posted to the transport
// window with a copy of the list's newest entry id (the window frees it with
// SBinary_Delete), so that it can show or update that kind's bubble. One
// instance per process, behind these functions; each answers 0 while the
// instance does not exist. The lists live only in memory.
#pragma once

#include "platform/mapi.h"
#include "platform/windows.h"

enum MSGID_LIST {
    MSGID_LIST_MESSAGES = 0,       // retrieved messages: WM_MMS_NEW_MESSAGE
    MSGID_LIST_NOTIFICATIONS = 1,  // WM_MMS_NEW_NOTIFICATION
    MSGID_LIST_REPORTS = 2,        // delivery and read reports: WM_MMS_NEW_REPORT
    MSGID_LIST_VOICEMAIL = 3,      // WM_MMS_NEW_VOICEMAIL
    MSGID_LIST_COUNT = 4,
};

// Makes the instance when it does not exist; 1 when it exists afterwards.
BOOL MsgIdQueue_Create();
// Frees every entry and the instance.
BOOL MsgIdQueue_Destroy();
// 1 when the entry id is in the list afterwards; an equal entry already
// there is kept and nothing is posted. With notify the addition is posted,
// and 0 means that post failed (the entry stays). 0 for a null or empty
// entry id, a list out of range, or no memory.
BOOL MsgIdQueue_Add(const SBinary *entryId, int list, BOOL notify);
// Removes the first equal entry and posts the removal; 1 also when none was
// there (then nothing is posted).
BOOL MsgIdQueue_Remove(const SBinary *entryId, int list);
// Empties the list and posts the removal.
BOOL MsgIdQueue_Clear(int list);
// The entries of list 0 to 3; 0 for another number.
int MsgIdQueue_GetCount(int list);
