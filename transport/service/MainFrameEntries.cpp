// The stored entries every handler of the frame reaches: walked folder by
// folder, found by the key other programs name them by, moved and deleted.
#include "transport/service/MainFrame.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "core/files/FileUtils.h"
#include "core/files/PathUtils.h"
#include "platform/comref.h"
#include "store/MmsMessage.h"
#include "store/MsgProps.h"
#include "store/StoreFinders.h"
#include "store/StoreSession.h"

// Hands step each entry of the folder that still opens and returns the result of the last step
// run, or 0 when none ran. No result ends the walk early. A step that sets its second argument to
// TRUE takes over the message; otherwise it is deleted here.
int CMainFrame::ForEachInFolder(ULONG folderTag, const FolderStep &step)
{
    if (!m_pStore)
        return 0;
    // The ids are read first: a step may move or delete the message it is
    // given, and a table that changes under its own cursor skips rows.
    std::vector<std::vector<BYTE>> ids;
    ComRef<IMAPITable> table;
    if (FAILED(m_pStore->GetContentsTable(folderTag, table.Out())) || !table)
        return 0;
    SizedSPropTagArray<1> columns = {1, {PR_ENTRYID}};
    if (FAILED(table->SetColumns(columns.get(), 0)))
        return 0;
    for (;;) {
        SRowSet *rows = nullptr;
        if (FAILED(table->QueryRows(1, 0, &rows)) || !rows || rows->cRows == 0) {
            FreeProws(rows);
            break;
        }
        const SRow &row = rows->aRow[0];
        // MAPI reports a property it cannot supply under an error-typed tag, so comparing the
        // whole tag also skips rows without a usable id.
        if (row.cValues > 0 && row.lpProps[0].ulPropTag == PR_ENTRYID) {
            const SBinary &bin = row.lpProps[0].Value.bin;
            // The bytes are copied because FreeProws releases the memory the row points into.
            ids.emplace_back(bin.lpb, bin.lpb + bin.cb);
        }
        FreeProws(rows);
    }
    int result = 0;
    for (std::vector<BYTE> &id : ids) {
        SBinary entry = {static_cast<ULONG>(id.size()), id.data()};
        // An id that no longer opens, perhaps because an earlier step removed its entry, is
        // skipped and leaves result as it was.
        CMMSMessage *message = OpenJobMessage(&entry);
        if (!message)
            continue;
        BOOL kept = FALSE;
        result = step(message, &kept);
        if (!kept)
            delete message;
    }
    return result;
}

// The key travels inside the callback's pointer argument itself, so nothing has to outlive the
// search. On success the id in out belongs to the caller, who frees it with SBinary_Free.
BOOL CMainFrame::FindEntryId(DWORD key, ULONG folderTag, SBinary *out)
{
    if (!out || !m_pStore)
        return FALSE;
    *out = {};
    std::unique_ptr<CMMSMessage> found(m_pStore->FindMessage(
        folderTag, Msg_KeyEquals, reinterpret_cast<void *>(static_cast<uintptr_t>(key))));
    return found && found->GetProps()->GetEntryId(out);
}

BOOL CMainFrame::DeleteStoredEntry(const SBinary *entryId)
{
    std::unique_ptr<CMMSMessage> message(OpenJobMessage(entryId));
    if (!message)
        return FALSE;
    CMsgProps *props = message->GetProps();
    props->SetFlags(props->GetFlags(), FALSE, TRUE);
    // The folder is asked for while the message is still open, and the message is closed before
    // the deletion. An entry that cannot name its parent is looked for in the report box.
    ULONG folder = 0;
    if (!message->GetParentFolderTag(&folder))
        folder = PR_MMS_REPORTBOX_ENTRYID;
    message.reset();
    return DeleteEntry(entryId, folder);
}

BOOL CMainFrame::DeleteEntry(const SBinary *entryId, ULONG folderTag)
{
    if (!entryId || !entryId->cb || !m_pStore)
        return FALSE;
    // ENTRYLIST wants a non-const SBinary; only the small struct is copied, and the bytes stay the
    // caller's.
    SBinary id = {entryId->cb, entryId->lpb};
    ENTRYLIST list = {1, &id};
    return SUCCEEDED(m_pStore->DeleteMessages(folderTag, &list));
}

BOOL CMainFrame::MoveEntry(CMMSMessage *message, ULONG fromTag, ULONG toTag)
{
    SBinary id = {};
    if (!message || !m_pStore || !message->GetProps()->GetEntryId(&id))
        return FALSE;
    ENTRYLIST list = {1, &id};
    const BOOL moved = SUCCEEDED(m_pStore->CopyMessages(fromTag, &list, toTag, MESSAGE_MOVE));
    SBinary_Free(&id);
    return moved;
}

// Removes the whole folder the photo lies in, so that folder must hold nothing else worth keeping.
// A bare file name has no folder and deletes nothing, but the path is emptied all the same.
void CMainFrame::DeletePhotoFolder(CString *photo)
{
    if (!photo || photo->IsEmpty())
        return;
    CString folder;
    CString name;
    if (Path_SplitDirAndFile(*photo, &folder, &name) && !folder.IsEmpty())
        File_DeleteTree(folder);
    photo->Empty();
}
