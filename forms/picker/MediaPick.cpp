// The three ways the compose side asks for a file: a picture or video, a
// sound, or any file, modal with the result in the request, or modeless
// with the live picker handed back.
#include <cstring>
#include <new>

#include "core/files/PathUtils.h"
#include "core/files/RecordFiles.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/media/MediaTypes.h"
#include "forms/picker/MediaPicker.h"
#include "forms/picker/RecordToolbar.h"
#include "forms/toolkit/MediaHelpers.h"
#include "resources/tessaly_res.h"

namespace {

// Decides what is written back to the request's switches once a file has been picked.
enum class PickKind { PictureOrVideo, Sound, File };

constexpr MEDIA_TYPE kAllPictures = 0x1FFFF;
constexpr MEDIA_TYPE kAllSounds = 0x2FFFF;
constexpr MEDIA_TYPE kAllVideos = 0x4FFFF;
constexpr MEDIA_TYPE kAllFiles = 0x7FFFF;

// Copies text with its terminating zero when it is shorter than capacity.
BOOL CopyIfShorter(const CString &text, LPWSTR buffer, DWORD capacity)
{
    // The text is copied whole or not at all. A capacity of 260 takes 259 characters and the zero,
    // while 260 characters are refused and leave the buffer as it was.
    if (!buffer || DWORD(text.GetLength()) >= capacity)
        return FALSE;
    memcpy(buffer, LPCWSTR(text), (size_t(text.GetLength()) + 1) * sizeof(WCHAR));
    return TRUE;
}

// Takes over the dialog. After a modal run or a failed start it is deleted here; a modeless one
// that started passes to the caller through picker.
BOOL RunPick(PickKind kind, MEDIA_PICK_REQUEST *request, CMediaPickerDlg *dialog, const MEDIA_TYPE *types,
             int count, CMediaPickerDlg **picker)
{
    const HINSTANCE module = Res_GetStringModule();
    CString result;
    if (!request->bModal) {
        if (!dialog->RunModeless(module, request->hwndOwner, types, count, &result, request->pszTitle,
                                 IDD_BLANK_FULLSCREEN)) {
            delete dialog;
            return FALSE;
        }
        *picker = dialog;
        return TRUE;
    }

    DWORD recorded = 0;
    const int answer = dialog->RunModal(module, request->hwndOwner, types, count, &result, request->pszTitle,
                                        IDD_BLANK_FULLSCREEN, &recorded);
    // Read before the delete, as the marker is kept in the dialog.
    const DWORD marker = dialog->m_dwKindSwitch;
    delete dialog;
    // The request stays as it was unless the path could be handed back.
    if (answer != 1 || !CopyIfShorter(result, request->pszPathBuf, request->cchPathBuf))
        return FALSE;
    CString folder, name;
    // The name is an extra: if it cannot be split off or does not fit, the pick still succeeds
    // with the full path.
    if (request->pszNameBuf && Path_SplitDirAndFile(result, &folder, &name))
        CopyIfShorter(name, request->pszNameBuf, request->cchNameBuf);
    // The switches carry options in and an answer out, so the caller must set them again before
    // reusing the request. A pick of any file leaves them unchanged.
    if (kind == PickKind::PictureOrVideo)
        request->dwSwitches = marker;
    else if (kind == PickKind::Sound)
        request->dwSwitches = recorded ? 1 : 0;
    return TRUE;
}

// A modeless picker nobody holds could neither be read nor let go.
BOOL CanRun(const MEDIA_PICK_REQUEST *request, CMediaPickerDlg **picker, BOOL needsForm)
{
    if (!request || (!request->bModal && !picker))
        return FALSE;
    // Picking any file works without the main form; the other two picks require it.
    return !needsForm || QVR_Global::GetGlobal()->m_hFormWnd;
}

}  // namespace

BOOL MediaPicker_PickImageOrVideo(MEDIA_PICK_REQUEST *request, CMediaPickerDlg **picker)
{
    if (!CanRun(request, picker, TRUE))
        return FALSE;
    Media_InitSupportedTypes();
    QVR_Global *global = QVR_Global::GetGlobal();
    // The low word allows pictures and the high word videos, so 0x00010001 allows both.
    global->m_bAllowPicture = LOWORD(request->dwSwitches);
    global->m_bAllowVideo = HIWORD(request->dwSwitches);
    CMediaPickerDlg *dialog = new (std::nothrow) CMediaPickerDlg;
    if (!dialog)
        return FALSE;
    dialog->m_dwSizeBudget = request->dwSizeBudget;
    // The count passed on stays 2, with 0 in an unused place. Pictures alone give pictures and 0;
    // videos alone move to the first place, followed by 0.
    MEDIA_TYPE types[2] = {kAllPictures, kAllVideos};
    if (!global->m_bAllowVideo)
        types[1] = 0;
    if (!global->m_bAllowPicture) {
        types[0] = kAllVideos;
        types[1] = 0;
    }
    return RunPick(PickKind::PictureOrVideo, request, dialog, types, 2, picker);
}

BOOL MediaPicker_PickSound(MEDIA_PICK_REQUEST *request, CMediaPickerDlg **picker)
{
    if (!CanRun(request, picker, TRUE))
        return FALSE;
    Media_InitSupportedTypes();
    CMediaPickerDlg *dialog = new (std::nothrow) CMediaPickerDlg;
    if (!dialog)
        return FALSE;
    // Set before the dialog runs, from the switches as the caller passed them; a finished modal
    // pick overwrites those.
    g_nRecordSizeLimit = Record_GetSizeLimit(request->dwSwitches);
    const MEDIA_TYPE types[1] = {kAllSounds};
    return RunPick(PickKind::Sound, request, dialog, types, 1, picker);
}

BOOL MediaPicker_PickFile(MEDIA_PICK_REQUEST *request, CMediaPickerDlg **picker)
{
    if (!CanRun(request, picker, FALSE))
        return FALSE;
    Media_InitSupportedTypes();
    CMediaPickerDlg *dialog = new (std::nothrow) CMediaPickerDlg;
    if (!dialog)
        return FALSE;
    // Written on each call, so a request without a filter clears the one left by an earlier pick.
    QVR_Global::GetGlobal()->m_strPickerFilter = request->pszFilter ? request->pszFilter : u"";
    const MEDIA_TYPE types[1] = {kAllFiles};
    return RunPick(PickKind::File, request, dialog, types, 1, picker);
}
