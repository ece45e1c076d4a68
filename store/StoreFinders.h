// Walking a folder's messages: the predicates that find one by key, state or
// identifier, and the per-message lines of the log export.
#pragma once

#include "platform/crt.h"
#include "platform/windows.h"

class CMMSMessage;
class CStoreHelper;

// Predicates of CStoreHelper::FindMessage. A null candidate never matches,
// nor does null user data, except for the state, where it stands for state
// 0. Key and state take the user data as a number; the three identifiers
// take it as a CString* and compare exactly.
BOOL Msg_KeyEquals(CMMSMessage *candidate, void *key);
BOOL Msg_StateEquals(CMMSMessage *candidate, void *state);
BOOL Msg_MessageIdEquals(CMMSMessage *candidate, void *messageId);
BOOL Msg_ContentLocationEquals(CMMSMessage *candidate, void *location);
BOOL Msg_TransactionIdEquals(CMMSMessage *candidate, void *transactionId);

// Writes a line with key and size for each MMS message of the folder and
// adds their number to *count.
BOOL Log_WriteFolderMmsStats(CRT_FILE *file, CStoreHelper *helper, ULONG tag, int *count);
