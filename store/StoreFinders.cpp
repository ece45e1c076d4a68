// Walking a folder's messages: finding one by key, state or identifier, and
// the per-message lines of the log export.
#include "store/StoreFinders.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "platform/comref.h"
#include "store/MmsMessage.h"
#include "store/StoreSession.h"

namespace {

constexpr int kMaxClassChars = 260;

// Hands the entry id of each message of the folder, in table order, to visit
// until it answers true. FALSE when the folder's table cannot be read.
template <typename Visit>
BOOL ForEachEntryId(CStoreHelper *helper, ULONG tag, Visit visit)
{
    IMAPITable *raw = nullptr;
    if (FAILED(helper->GetContentsTable(tag, &raw)) || !raw)
        return FALSE;
    ComRef<IMAPITable> table(raw);
    SizedSPropTagArray<1> columns = {1, {PR_ENTRYID}};
    if (FAILED(table->SetColumns(columns.get(), 0)))
        return FALSE;
    for (;;) {
        SRowSet *rows = nullptr;
        // QueryRows moves the cursor past the row it returns, so asking for one row at a time
        // walks the table, and an empty set marks its end.
        if (FAILED(table->QueryRows(1, 0, &rows)) || !rows)
            return FALSE;
        if (rows->cRows == 0) {
            FreeProws(rows);
            return TRUE;
        }
        bool stop = false;
        const SRow &row = rows->aRow[0];
        // A provider can put an error value in the column instead of the id; such a row is passed
        // over and the walk goes on.
        if (row.cValues > 0 && row.lpProps[0].ulPropTag == PR_ENTRYID)
            stop = visit(row.lpProps[0].Value.bin);
        // The id handed to visit points into this row set, so the set is freed only after the
        // call, and visit must copy whatever it wants to keep.
        FreeProws(rows);
        if (stop)
            return TRUE;
    }
}

int NumberOf(void *userData)
{
    // The number travels in the pointer itself: user data made from 3 is not dereferenced and
    // comes back as 3, and null comes back as 0.
    return static_cast<int>(reinterpret_cast<intptr_t>(userData));
}

// Exact comparison of a text property with the CString the user data points at.
BOOL TextEquals(CMMSMessage *candidate, void *userData, CString *(CMsgProps::*get)(CString *))
{
    if (!candidate || !userData)
        return FALSE;
    CMsgProps *props = candidate->GetProps();
    if (!props)
        return FALSE;
    CString value;
    (props->*get)(&value);
    return wcscmp(value, *static_cast<const CString *>(userData)) == 0;
}

// Answers whether a search finds anything. FindMessage hands its match over to the caller, so the
// message is deleted here; deleting null when nothing matched does nothing.
BOOL FolderHas(CStoreHelper *helper, ULONG tag, MSG_PREDICATE predicate, LPCWSTR text)
{
    if (!text)
        return FALSE;
    // The text predicates read their user data as a CString, so the plain text is wrapped first; a
    // raw LPCWSTR would be misread.
    CString wanted(text);
    CMMSMessage *found = helper->FindMessage(tag, predicate, &wanted);
    delete found;
    return found != nullptr;
}

}  // namespace

BOOL Msg_KeyEquals(CMMSMessage *candidate, void *key)
{
    if (!candidate || !key)
        return FALSE;
    CMsgProps *props = candidate->GetProps();
    return props && props->GetKey() == NumberOf(key);
}

BOOL Msg_StateEquals(CMMSMessage *candidate, void *state)
{
    if (!candidate)
        return FALSE;
    CMsgProps *props = candidate->GetProps();
    return props && props->GetLong(PR_MMS_MSG_STATE, FALSE) == NumberOf(state);
}

BOOL Msg_MessageIdEquals(CMMSMessage *candidate, void *messageId)
{
    return TextEquals(candidate, messageId, &CMsgProps::GetMessageId);
}

BOOL Msg_ContentLocationEquals(CMMSMessage *candidate, void *location)
{
    return TextEquals(candidate, location, &CMsgProps::GetContentLocation);
}

BOOL Msg_TransactionIdEquals(CMMSMessage *candidate, void *transactionId)
{
    return TextEquals(candidate, transactionId, &CMsgProps::GetTransactionId);
}

// The caller owns the returned message and must delete it. Null means no match, and equally a
// folder whose table could not be read, since the walk's own result is dropped.
CMMSMessage *CStoreHelper::FindMessage(ULONG tag, MSG_PREDICATE predicate, void *userData)
{
    if (!predicate)
        return nullptr;
    CString folder;
    Config_GetFolder(SETTING_FOLDER_UA_CONTENTS, &folder);
    CMMSMessage *match = nullptr;
    ForEachEntryId(this, tag, [&](const SBinary &id) {
        CMMSMessage *candidate = new (std::nothrow) CMMSMessage();
        if (!candidate)
            return false;
        // Open comes first in the test, so a predicate is asked only about a message that did
        // open; one that failed to open is deleted like a mismatch.
        if (candidate->Open(id.cb, id.lpb, folder, MMSMSG_OPEN_ATTACH) && predicate(candidate, userData)) {
            match = candidate;
            return true;
        }
        delete candidate;
        return false;
    });
    return match;
}

BOOL CStoreHelper::GetSentSubjectByMessageId(CString *subject, LPCWSTR messageId)
{
    if (!subject || !messageId)
        return FALSE;
    CString wanted(messageId);
    CMMSMessage *sent = FindMessage(PR_IPM_SENTMAIL_ENTRYID, Msg_MessageIdEquals, &wanted);
    if (!sent)
        return FALSE;
    if (CMsgProps *props = sent->GetProps())
        props->GetSubject(subject);
    delete sent;
    return TRUE;
}

BOOL CStoreHelper::HasContentLocation(ULONG tag, LPCWSTR location)
{
    return FolderHas(this, tag, Msg_ContentLocationEquals, location);
}

BOOL CStoreHelper::HasTransactionId(ULONG tag, LPCWSTR transactionId)
{
    return FolderHas(this, tag, Msg_TransactionIdEquals, transactionId);
}

// A FALSE from the middle of the walk leaves the lines and the count of the rows already visited
// in place.
BOOL Log_WriteFolderMmsStats(CRT_FILE *file, CStoreHelper *helper, ULONG tag, int *count)
{
    if (!file || !helper || !count)
        return FALSE;
    CString mmsClass, folder;
    Config_GetString(SETTING_STRING_MMS_CLASS_NAME, &mmsClass, kMaxClassChars);
    Config_GetFolder(SETTING_FOLDER_UA_CONTENTS, &folder);
    return ForEachEntryId(helper, tag, [&](const SBinary &id) {
        CMMSMessage message;
        // To the walk false means carry on, so a message that cannot be opened is left out and
        // does not end the export.
        if (!message.Open(id.cb, id.lpb, folder, MMSMSG_OPEN_ATTACH))
            return false;
        CMsgProps *props = message.GetProps();
        CString messageClass;
        props->GetMessageClass(&messageClass);
        // An unset class setting names no class, not the empty one.
        if (!mmsClass.IsEmpty() && wcscmp(messageClass, mmsClass) == 0) {
            Crt_fprintf(file, "dwMMSLabel: %d, nMMSSize: %d\r\n", props->GetKey(), props->GetSize());
            ++*count;
        }
        return false;
    });
}
