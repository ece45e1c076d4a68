// The recipient rules where the forms apply them on their own: a list of
// addresses turned into {display text, address} records for showing with
// contact names.
#pragma once

#include "core/text/CString.h"
#include "core/text/PointerList.h"

// Appends, in list order, one owned BLACKLIST_ENTRY per non-empty entry of
// the ';'-list, used as {name = display text, address}: a valid phone number
// or an e-mail address a contact holds under a name shows as
// "name(address)", anything else as the entry itself.
void Addr_CheckPhoneList(const CString &list, CPointerList *pairs);
