// The media picker, the camera capture and the Internet favourites chooser
// as the compose side calls them: choose a picture or video, a sound or any
// file, take a photo or a clip, or pick a favourite's address.
#pragma once

#include "core/framework/BaseDialog.h"
#include "core/text/CString.h"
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

class CPickerRecordingChild;

// The picker dialog. A modeless picker ends by posting WM_MMS_PICKER_DONE
// or WM_MMS_PICKER_CANCELLED (0, 0) to its owner while the owner exists; the
// owner then reads the choice with GetSelectedPath and deletes the object,
// which takes its window with it.
class CMediaPickerDlg : public CBaseDialog {
public:
    CMediaPickerDlg();
    ~CMediaPickerDlg() override;

    const MSGMAP *GetMessageMap() const override;
    LRESULT OnOK(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCancel(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    // A sound pick: the recording the person kept is the choice.
    LRESULT OnRecordingAdded(WPARAM wParam, LPARAM lParam);
    // A sound pick: the sound typed is the one the record toolbar plays.
    LRESULT OnPathChanged(WPARAM wParam, LPARAM lParam);

    // Always 1: the chosen path, and the flag word when flag is given (for
    // a sound pick 1 when the choice is a new recording, else 0).
    BOOL GetSelectedPath(CString *path, DWORD *flag);

    // The run's setting, given before the dialog is shown.
    CString m_strTitle;
    DWORD m_dwSizeBudget = DWORD(-1);
    HWND m_hOwner = nullptr;
    BOOL m_bModeless = FALSE;
    // A sound pick, which offers recording with the record toolbar.
    BOOL m_bSound = FALSE;

    // The choice, once OK took it.
    CString m_strPath;
    DWORD m_dwFlag = 0;

protected:
    static const MSGMAP s_messageMap;

private:
    // Tells a modeless picker's owner how it ended and hides it until the
    // owner deletes it.
    void Finish(UINT message);
    // Ends a modal pick with IDOK, a modeless one with WM_MMS_PICKER_DONE.
    void Choose();
    BOOL m_bFinished = FALSE;
    // A sound pick's place of the sound list, with the record toolbar.
    CPickerRecordingChild *m_pRecording = nullptr;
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
