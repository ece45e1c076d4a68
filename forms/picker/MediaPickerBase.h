// The base of the media picker dialog: it runs the dialog modal or modeless,
// reads and writes the last-used folder of each kind, scans and sorts the
// folder of the kind being picked, finds the item picked last time in it,
// and hands back the result. The dialog derived from it makes the views.
#pragma once

#include "core/framework/BaseDialog.h"
#include "core/media/MediaTypes.h"
#include "core/text/CString.h"
#include "platform/windows.h"

class CFileList;
class CMediaView;

class CMediaPickerBase : public CBaseDialog {
public:
    CMediaPickerBase() = default;
    // ReleaseAll.
    ~CMediaPickerBase() override;

    // The folders of every kind from the last-used folders. 1.
    virtual BOOL LoadFolders();
    // Shows the file list in view mode mode (MEDIA_VIEW_MODE_*) with row
    // index chosen; the base only deletes the view and gives 1.
    virtual BOOL SetViewMode(int mode, int index);

    // Makes types[0] the kind being picked and runs the dialog of template
    // templateId. Modal: the kind's remembered file name becomes result's
    // (callers pass an empty one, which forgets it); the dialog's result,
    // and on 1 the picked path in result. Modeless: Create's result.
    int Run(HINSTANCE module, HWND owner, const MEDIA_TYPE *types, CString *result, UINT templateId,
            BOOL modal);
    // The picked path into out: a new recording's when there is one, else
    // the kind's remembered item; the kind's folder becomes its last-used
    // folder. 1.
    BOOL GetResult(CString *out);
    // Scans folder for the type words (sub-folders listed, the folder made
    // when missing), sorts it as the user last chose, makes it the kind's
    // folder, finds the item picked last and shows the kind's view mode.
    // 0 without type words; else SetViewMode's result.
    BOOL SetMediaKind(const MEDIA_TYPE *types, int count, LPCWSTR folder);
    // m_nSelection: the last item whose path is the kind's remembered item,
    // 0 when none is, -1 without a file list.
    void FindSelection();
    // Deletes the view and the file list and forgets the remembered file
    // names of pictures, videos and sounds; the other files' name stays.
    void ReleaseAll();

    // Set only when the result is a new voice recording.
    CString m_strSelectedPath;
    CFileList *m_pFileList = nullptr;
    CMediaView *m_pView = nullptr;
    int m_nSelection = -1;

protected:
    void DeleteView();
};
