// The pick entry points over the stand-in dialog.
#include <cstring>
#include <new>

#include "core/files/PathUtils.h"
#include "core/files/RecordFiles.h"
#include "core/framework/Global.h"
#include "forms/picker/MediaPicker.h"
#include "forms/picker/RecordToolbar.h"
#include "forms/picker/standin/PickerJournal.h"
#include "forms/picker/standin/PickerTemplate.h"

namespace {

// Decides which setting RunPick fills in beforehand and what it writes back to dwSwitches.
enum class PickKind { PictureOrVideo, Sound, File };

// Copies text with its terminating zero when it is shorter than capacity.
BOOL CopyIfShorter(const CString &text, LPWSTR buffer, DWORD capacity)
{
    // A text of 4 characters needs a capacity of at least 5; at 4 nothing is written, so the
    // buffer never holds a cut path.
    if (!buffer || DWORD(text.GetLength()) >= capacity)
        return FALSE;
    memcpy(buffer, LPCWSTR(text), (size_t(text.GetLength()) + 1) * sizeof(WCHAR));
    return TRUE;
}

// Passes the request's settings to the globals and the dialog, then shows the picker modally or
// not. A modal pick returns its result in the request; a modeless one returns once the dialog
// exists.
BOOL RunPick(LPCWSTR entry, PickKind kind, MEDIA_PICK_REQUEST *request, CMediaPickerDlg **picker)
{
    if (!request) {
        PickerJournal_Append(entry, nullptr, FALSE, u"");
        return FALSE;
    }
    // The journal shows what the caller asked, not what the pick wrote back.
    const MEDIA_PICK_REQUEST asked = *request;
    QVR_Global *global = QVR_Global::GetGlobal();
    // A modeless picker with nowhere to go could neither be read nor let go.
    if ((kind != PickKind::File && !global->m_hFormWnd) || (!asked.bModal && !picker)) {
        PickerJournal_Append(entry, &asked, FALSE, u"");
        return FALSE;
    }
    if (kind == PickKind::PictureOrVideo) {
        // The low word allows pictures and the high word videos, so 0x00010001 allows both.
        global->m_bAllowPicture = LOWORD(asked.dwSwitches);
        global->m_bAllowVideo = HIWORD(asked.dwSwitches);
    } else if (kind == PickKind::File) {
        global->m_strPickerFilter = asked.pszFilter ? asked.pszFilter : u"";
    } else {
        g_nRecordSizeLimit = Record_GetSizeLimit(asked.dwSwitches);
    }

    CMediaPickerDlg *dialog = new (std::nothrow) CMediaPickerDlg;
    if (!dialog) {
        PickerJournal_Append(entry, &asked, FALSE, u"");
        return FALSE;
    }
    dialog->m_strTitle = asked.pszTitle ? asked.pszTitle : u"";
    if (kind == PickKind::PictureOrVideo)
        dialog->m_dwSizeBudget = asked.dwSizeBudget;
    dialog->m_hOwner = asked.hwndOwner;
    dialog->m_bSound = kind == PickKind::Sound;
    CDialogTemplate dialogTemplate = PickerTemplate_Build(dialog->m_strTitle, dialog->m_bSound);

    if (!asked.bModal) {
        dialog->m_bModeless = TRUE;
        // If creation fails the dialog is deleted here and *picker stays as it was. On success the
        // caller receives the pointer and must let go of the object, as nothing here deletes it.
        if (!Dialog_CreateIndirect(dialog, global->m_hInstance, dialogTemplate.Get(), asked.hwndOwner)) {
            delete dialog;
            PickerJournal_Append(entry, &asked, FALSE, u"");
            return FALSE;
        }
        *picker = dialog;
        // No path is logged because nothing has been chosen yet.
        PickerJournal_Append(entry, &asked, TRUE, u"");
        return TRUE;
    }

    int ended = Dialog_DoModalIndirect(dialog, global->m_hInstance, dialogTemplate.Get(), asked.hwndOwner);
    // Path and flag are copied out because they are members of the dialog deleted next.
    const CString path = dialog->m_strPath;
    const DWORD flag = dialog->m_dwFlag;
    delete dialog;
    BOOL copied = FALSE;
    // A chosen path that does not fit gives FALSE and leaves the request unchanged.
    if (ended == IDOK && CopyIfShorter(path, request->pszPathBuf, request->cchPathBuf)) {
        copied = TRUE;
        CString folder, name;
        // The name is an extra: if it cannot be split off or is too long for its buffer, the pick
        // still succeeds.
        if (request->pszNameBuf && Path_SplitDirAndFile(path, &folder, &name))
            CopyIfShorter(name, request->pszNameBuf, request->cchNameBuf);
        // dwSwitches carried the caller's options in and now carries the result out; a file pick
        // leaves it alone.
        if (kind == PickKind::PictureOrVideo)
            request->dwSwitches = flag;
        else if (kind == PickKind::Sound)
            request->dwSwitches = flag ? 1 : 0;
    }
    PickerJournal_Append(entry, &asked, copied, ended == IDOK ? LPCWSTR(path) : u"");
    return copied;
}

}  // namespace

BOOL MediaPicker_PickImageOrVideo(MEDIA_PICK_REQUEST *request, CMediaPickerDlg **picker)
{
    return RunPick(PICKER_ENTRY_PICTURE_OR_VIDEO, PickKind::PictureOrVideo, request, picker);
}

BOOL MediaPicker_PickSound(MEDIA_PICK_REQUEST *request, CMediaPickerDlg **picker)
{
    return RunPick(PICKER_ENTRY_SOUND, PickKind::Sound, request, picker);
}

BOOL MediaPicker_PickFile(MEDIA_PICK_REQUEST *request, CMediaPickerDlg **picker)
{
    // Unlike the other two kinds, a file pick also runs without a form window.
    return RunPick(PICKER_ENTRY_FILE, PickKind::File, request, picker);
}
