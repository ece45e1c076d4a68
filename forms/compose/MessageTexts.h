// Texts made from message data that the compose side and the read side
// share: one line per link of a text, the summary of a message's addresses,
// subject and text, the shown values of an appointment's or task's fields,
// and a text put into the quick-text list.
#pragma once

#include "core/text/CString.h"
#include "platform/windows.h"

class CMMSMessage;
class CStringList;

// The links found in list, one per line, each ending with ";" CR LF: phone
// numbers and e-mail addresses with their contact's name ("name"<address>),
// other links as they stand; a link that is the own alpha tag is left out.
// *out is emptied first; an empty list leaves it untouched. TRUE when *out
// is not empty.
BOOL Addr_FormatRecipientLines(const CString &list, CString *out);

// Every ";;" of a non-empty list becomes ";" until none is left, then every
// leading ";" goes; a trailing one stays.
void Addr_CollapseSeparators(CString *list);

// Appends the message's summary to *out: the sender, the To, Cc and Bcc
// names, the subject and, for an ordinary message or one made without a
// form, the text of its slides, each block under its label. TRUE when *out
// is not empty afterwards.
BOOL Msg_BuildDetailsText(CMMSMessage *message, CString *out);

enum {
    PIM_FIELDS_APPOINTMENT = 0,
    PIM_FIELDS_TASK = 1,
};
// Rewrites the fields of an appointment (11) or a task (9) as
// QVR_Poom::GetPoomItemString gives them into what is shown: dates in the
// locale's form, the recurrence as a sentence, numbered values as their UI
// strings (a number outside its list keeps its text). FALSE without fields
// or for another kind.
BOOL Pim_FormatItemFields(int kind, CString *fields);

// Puts text into the quick-text list file unless it is there already, and
// says which over parent. FALSE for an empty text (nothing shown) or when
// the list could not be saved (QuickText_SaveList said so).
BOOL QuickText_AddText(HWND parent, LPCWSTR text);
// Writes list as the quick-text list file, whole or not at all; when it
// could not be written, says so over owner and gives FALSE. The list in
// memory stays as it is either way.
BOOL QuickText_SaveList(HWND owner, const CStringList &list);
