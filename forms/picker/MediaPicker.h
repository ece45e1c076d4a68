// The media picker, the camera capture and the Internet favourites chooser
// as the compose side calls them: choose a picture or video, a sound or any
// file, take a photo or a clip, or pick a favourite's address.
#pragma once

#include "core/framework/BaseDialog.h"
#include "core/text/CString.h"
#include "forms/picker/MediaPickerBase.h"
#include "forms/toolkit/FormMessages.h"
#include "platform/windows.h"

// The caller's request for a pick or a capture, zero-filled before use.
struct MEDIA_PICK_REQUEST {
    DWORD dwReserved0;
    HWND hwndOwner;
    // ';'-list of extensions for the any-file pick (null: an empty list).
    LPCWSTR pszFilter;
    DWORD dwReserved1;
    LPWSTR pszPathBuf;
    DWORD cchPathBuf;
    // Optional: the chosen file's name without its folder.
    LPWSTR pszNameBuf;
    DWORD cchNameBuf;
    // The folder a capture starts in.
    LPCWSTR pszFolder;
    LPCWSTR pszTitle;
    // Picture or video pick: low half nonzero allows pictures, high half
    // videos. Sound pick: the size budget of a new recording. After a modal
    // pick: the result's flag word.
    DWORD dwSwitches;
    // Bytes still free in the message.
    DWORD dwSizeBudget;
    // 1 modal; 0 modeless, the picker handed back to be read later.
    BOOL bModal;
};

// The flag word a picture or video pick hands back.
#define MEDIA_PICK_FLAG_PHOTO_GAVE_VIDEO 1
#define MEDIA_PICK_FLAG_VIDEO_GAVE_PHOTO 2

class CMenuBar;
class CPTopMenu;
class CFolderPopup;

// The media picker dialog: the folder's items in a list or a thumbnail grid
// under a strip with the folder (its drop-down) and the caller's title (the
// sort popup), a Select key and a menu, captures and a voice recording
// where the kind allows. A modeless picker ends by posting
// WM_MMS_PICKER_DONE or WM_MMS_PICKER_CANCELLED (0, 0) to its owner while
// the owner exists, and stays shown; the owner then reads the choice with
// GetSelectedPath and deletes the object, which takes its window with it.
class CMediaPickerDlg : public CMediaPickerBase {
public:
    CMediaPickerDlg();
    // Leaves the form and lets go of what the close request lets go of.
    ~CMediaPickerDlg() override;

    const MSGMAP *GetMessageMap() const override;
    // The title answers those who ask for it (WM_GETTEXT), so that tests
    // and the command line find the picker by it.
    LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override;
    // With an item: a folder opens, a file is chosen; without one the pick
    // ends as cancelled.
    LRESULT OnOK(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCancel(WPARAM wParam, LPARAM lParam) override;
    // A turn lays the strip and the view out anew; an input-panel change
    // fits the dialog above the panel.
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;
    // Both view modes back to thumbnails, everything let go, the window
    // destroyed; nothing is posted.
    LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam) override;
    // The strip's and the view's rectangles, then the last-used folders.
    BOOL LoadFolders() override;
    // A new view of mode with the row index chosen (a negative index or 0:
    // the first, unless a view shows an item now), and the bar made again.
    BOOL SetViewMode(int mode, int index) override;

    // 2 for a count of type words outside 1..4; else the dialog's result,
    // 1 when an item was chosen, with the recorded flag in *flag.
    int RunModal(HINSTANCE module, HWND owner, const MEDIA_TYPE *types, int count, CString *result, LPCWSTR title,
                 UINT templateId, DWORD *flag);
    // Nonzero when the window was made; 0 for a count outside 1..4.
    BOOL RunModeless(HINSTANCE module, HWND owner, const MEDIA_TYPE *types, int count, CString *result,
                     LPCWSTR title, UINT templateId);
    // Always 1: the flag word (when asked) and the chosen path.
    BOOL GetSelectedPath(CString *path, DWORD *flag);
    // Modal: ends the dialog with code; modeless: tells the owner (1
    // chosen, anything else cancelled). 1.
    BOOL Finish(int code);

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    LRESULT OnOpenFolder(WPARAM wParam, LPARAM lParam);
    LRESULT OnSelectionChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnTopMenuClick(WPARAM wParam, LPARAM lParam);
    LRESULT OnRecordingAdded(WPARAM wParam, LPARAM lParam);
    LRESULT OnUnloadVideo(WPARAM wParam, LPARAM lParam);
    LRESULT OnCancelMode(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);
    LRESULT OnMarkCurrentItem(WPARAM wParam, LPARAM lParam);
    LRESULT OnInitMenuPopup(WPARAM wParam, LPARAM lParam);
    LRESULT OnTooltipClosed(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetFocus(WPARAM wParam, LPARAM lParam);
    LRESULT OnPopupClosed(WPARAM wParam, LPARAM lParam);
    LRESULT OnPreview(WPARAM wParam, LPARAM lParam);
    LRESULT OnChoose(WPARAM wParam, LPARAM lParam);
    LRESULT OnCancelCommand(WPARAM wParam, LPARAM lParam);
    LRESULT OnCapture(WPARAM wParam, LPARAM lParam);
    LRESULT OnViewCommand(WPARAM wParam, LPARAM lParam);
    LRESULT OnSortCommand(WPARAM wParam, LPARAM lParam);
    LRESULT OnViewItemCommand(WPARAM wParam, LPARAM lParam);

    // Whether the camera may be offered now, for a photo or a video.
    BOOL CanCapture(BOOL video) const;

    CPTopMenu *m_pTopMenu = nullptr;
    CFolderPopup *m_pFolderPopup = nullptr;
    // Menu 252, loaded for the sort popup.
    HMENU m_hSortMenu = nullptr;
    int m_nViewMode = 1;
    MEDIA_TYPE m_types[4] = {};
    int m_nTypes = 0;
    CString m_strTitle;
    RECT m_rcStrip = {};
    RECT m_rcView = {};
    DWORD m_dwRecorded = 0;
    BOOL m_bRelayoutPending = FALSE;
    BOOL m_bFinishPending = FALSE;
    // 0, or after a capture of the other kind MEDIA_PICK_FLAG_*; the owner
    // of a modeless pick reads it.
    DWORD m_dwKindSwitch = 0;
    DWORD m_dwSizeBudget = DWORD(-1);
    UINT m_nViewCommand = 0;
    UINT m_nSortCommand = 0;
    BOOL m_bModal = TRUE;
    CMenuBar *m_pMenuBar = nullptr;
    BOOL m_bSortAscending = FALSE;
    BOOL m_bInputPanelShort = FALSE;
    int m_nFullHeight = 0;
    // Where the template, the menus and the texts come from.
    HINSTANCE m_hModule = nullptr;
    HWND m_hOwner = nullptr;
    int m_nRotation = 0;

protected:
    static const MSGMAP s_messageMap;

private:
    int Start(HINSTANCE module, HWND owner, const MEDIA_TYPE *types, int count, CString *result, LPCWSTR title,
              UINT templateId, BOOL modal);
    void ComputeRects();
    void CreateTopMenu();
    // The folder's name, or the drop-down's text while it is open.
    void UpdateFolderText(BOOL dropDownOpen = FALSE);
    void ShowSortPopup();
    void ShowFolderPopup();
    BOOL CreateMenuBar(BOOL showInputPanelButton);
    void SetButtonState(int index, BOOL enabled);
    // -1 refused, 0 nothing to choose or the dialog gone, 1 chosen.
    int Choose();
    void Capture(BOOL video);
    void FitInputPanel();
    // The view, the list, the strip, the drop-down, the bar and the menu.
    void ReleaseParts();
    // Whether the form window still exists, so handlers may act.
    BOOL FormAlive() const;
    int Kind() const;
};

BOOL MediaPicker_PickImageOrVideo(MEDIA_PICK_REQUEST *request, CMediaPickerDlg **picker);
BOOL MediaPicker_PickSound(MEDIA_PICK_REQUEST *request, CMediaPickerDlg **picker);
BOOL MediaPicker_PickFile(MEDIA_PICK_REQUEST *request, CMediaPickerDlg **picker);

// Nonzero with the new file's path in the request's path buffer.
BOOL Camera_CapturePhoto(MEDIA_PICK_REQUEST *request);
BOOL Camera_CaptureVideo(MEDIA_PICK_REQUEST *request);

// The favourites chooser (FavoritesDlg.cpp): empties *url; 1 with the
// chosen favourite's address in it, else 0.
BOOL FavoritesDlg_Choose(HWND parent, CString *url);
