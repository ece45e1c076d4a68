/*
 * Carries a pick from the kind's remembered folder to the returned path. Run puts the first type
 * word into the shared picker state, and GetResult reads the kind back from there, so a change of
 * that word in between decides whose last-used folder is saved. SetMediaKind replaces the file
 * list, looks up the remembered item in it and ends in the virtual SetViewMode, where a derived
 * dialog builds its view.
 */
#include "forms/picker/MediaPickerBase.h"

#include <new>

#include "core/files/PathUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/picker/MediaPickerState.h"
#include "forms/picker/MediaView.h"
#include "forms/toolkit/FileList.h"
#include "forms/toolkit/FormSettings.h"

namespace {

// The last-used folder each kind keeps between picks.
int PickerFolderIndex(int kind)
{
    switch (kind) {
    case MEDIA_KIND_PICTURE:
        return SETTING_CURRENT_FOLDER_PICTURE;
    case MEDIA_KIND_VIDEO:
        return SETTING_CURRENT_FOLDER_VIDEO;
    case MEDIA_KIND_SOUND:
        return SETTING_CURRENT_FOLDER_SOUND;
    default:
        return SETTING_CURRENT_FOLDER_GENERIC;
    }
}

int PickerCurrentKind()
{
    return int(Media_Kind(MediaPicker_GetState()->type));
}

}  // namespace

CMediaPickerBase::~CMediaPickerBase()
{
    ReleaseAll();
}

void CMediaPickerBase::DeleteView()
{
    delete m_pView;
    m_pView = nullptr;
}

BOOL CMediaPickerBase::LoadFolders()
{
    for (int kind : {MEDIA_KIND_PICTURE, MEDIA_KIND_VIDEO, MEDIA_KIND_SOUND, MEDIA_KIND_OTHER}) {
        CString folder;
        Config_GetCurrentFolder(PickerFolderIndex(kind), &folder);
        *MediaPickerState_Folder(kind) = Path_WithBackslash(folder);
    }
    return TRUE;
}

BOOL CMediaPickerBase::SetViewMode(int, int)
{
    DeleteView();
    return TRUE;
}

int CMediaPickerBase::Run(HINSTANCE module, HWND owner, const MEDIA_TYPE *types, CString *result, UINT templateId,
                          BOOL modal)
{
    if (types)
        MediaPicker_GetState()->type = types[0];
    // A modeless run returns while the dialog is still open, so nothing is read back here; the
    // path is fetched later through GetResult.
    if (!modal)
        return Create(module, owner, templateId);
    MediaPickerState_SetCurrentPath(result ? static_cast<LPCWSTR>(*result) : nullptr);
    const int answer = DoModal(module, templateId, owner);
    if (answer == 1 && result)
        GetResult(result);
    return answer;
}

BOOL CMediaPickerBase::GetResult(CString *out)
{
    if (!m_strSelectedPath.IsEmpty())
        *out = m_strSelectedPath;
    else
        MediaPickerState_GetCurrentPath(out);
    // The kind may no longer be the one the pick began with: when a photo capture yields a video,
    // Capture has stored the video type, so the video folder is saved here.
    const int kind = PickerCurrentKind();
    Config_SetCurrentFolder(PickerFolderIndex(kind), *MediaPickerState_Folder(kind), FALSE);
    return TRUE;
}

BOOL CMediaPickerBase::SetMediaKind(const MEDIA_TYPE *types, int count, LPCWSTR folder)
{
    if (!types || count < 1)
        return FALSE;
    // What the view showed last is what the kind remembers, so a new view
    // of the same kind opens on it.
    if (m_pView) {
        CString current;
        CFileItem::GetPath(m_pFileList, &current, m_pView->GetCurrentItem());
        MediaPickerState_SetCurrentPath(current);
    }

    delete m_pFileList;
    m_pFileList = new (std::nothrow) CFileList;
    if (!m_pFileList)
        return FALSE;
    const int kind = int(Media_Kind(types[0]));
    *MediaPickerState_Folder(kind) = Path_WithBackslash(folder ? folder : u"");
    m_pFileList->ScanFolder(*MediaPickerState_Folder(kind), types, count, TRUE, TRUE);
    const DWORD order = Config_GetDword(SETTING_DWORD_FILE_SORT_TYPE);
    // The high word is the sort key and the low word the direction: 0x00020001 splits into key 2
    // and a nonzero direction. A key past the last known one falls back to the name.
    int key = int(HIWORD(order));
    if (key > FILE_SORT_DATE)
        key = FILE_SORT_NAME;
    m_pFileList->Sort(key, LOWORD(order) != 0);

    MEDIA_PICKER_STATE *state = MediaPicker_GetState();
    state->type = types[0];
    FindSelection();
    // The old view must go before SetViewMode, which with a view present would overwrite the row
    // FindSelection has just found.
    DeleteView();
    int mode = MEDIA_VIEW_MODE_LIST;
    if (kind == MEDIA_KIND_PICTURE)
        mode = int(state->pictureViewMode);
    else if (kind == MEDIA_KIND_VIDEO)
        mode = int(state->videoViewMode);
    return SetViewMode(mode, -1);
}

void CMediaPickerBase::FindSelection()
{
    m_nSelection = 0;
    if (!m_pFileList) {
        m_nSelection = -1;
        return;
    }
    CString remembered;
    MediaPickerState_GetCurrentPath(&remembered);
    // The loop runs to the end without a break, so the last match wins; letter case is ignored.
    for (int i = 0; i < m_pFileList->GetCount(); ++i) {
        CString path;
        if (CFileItem::GetPath(m_pFileList, &path, m_pFileList->GetItem(i)) && lstrcmpiW(path, remembered) == 0)
            m_nSelection = i;
    }
}

void CMediaPickerBase::ReleaseAll()
{
    // The view goes first because it was filled from the file list.
    DeleteView();
    delete m_pFileList;
    m_pFileList = nullptr;
    MEDIA_PICKER_STATE *state = MediaPicker_GetState();
    state->videoFile.Empty();
    state->soundFile.Empty();
    state->pictureFile.Empty();
}
