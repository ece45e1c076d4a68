// The message objects dialog: every object of a received message in a
// full-screen list, with its type icon and size, sorted by name or size
// from the strip's menu. A tap opens an object in the viewer of its kind,
// previews a sound in place with a small player bar, or hands a copy to the
// shell; the menus show its properties, save it into the media folders,
// make a picture a contact's photo or a sound a contact's ring tone, and add
// a text to the quick texts.
#pragma once

#include <memory>

#include "core/framework/BaseDialog.h"
#include "core/media/MediaTypes.h"
#include "core/text/CString.h"
#include "forms/toolkit/FileList.h"
#include "platform/commctrl.h"

class CMenuBar;
class CMMSMessage;
class CPTopMenu;
class CToolbar;
class CToolbarProgressBar;
class QVR_AudioEngine;

class CObjectsDlg : public CBaseDialog {
public:
    CObjectsDlg();
    ~CObjectsDlg() override;

    // Lists the message's objects modally over owner; 1 when the dialog
    // ended with IDOK, else 0. 0 at once without a message or a form
    // window; a message whose objects cannot be read says so and gives 0.
    // Objects whose files are missing, or whose names are not plain file
    // names, are left out, and the user is told once.
    static int Show(HWND owner, CMMSMessage *message);

    // The icon a row shows for an object of the type; 0 for none.
    static UINT GetTypeIconId(MEDIA_TYPE type);

    const MSGMAP *GetMessageMap() const override;
    // The Done button ends the dialog.
    LRESULT OnOK(WPARAM wParam, LPARAM lParam) override;
    // A turn of the screen lays the dialog out again.
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;
    // Takes down a contact chooser open over the dialog, lets go of the
    // sound and everything the dialog made, then closes.
    LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam) override;

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    LRESULT OnNotify(WPARAM wParam, LPARAM lParam);
    // The strip's sort item: the sort menu under it.
    LRESULT OnTopMenuClick(WPARAM wParam, LPARAM lParam);
    LRESULT OnSave(WPARAM wParam, LPARAM lParam);
    LRESULT OnProperties(WPARAM wParam, LPARAM lParam);
    LRESULT OnAssignToContact(WPARAM wParam, LPARAM lParam);
    // -1 without a selected object, else 0.
    LRESULT OnInitMenuPopup(WPARAM wParam, LPARAM lParam);
    // By name or by size: the same order again turns it round, the other
    // one starts descending.
    LRESULT OnSort(WPARAM wParam, LPARAM lParam);
    LRESULT OnFocusList(WPARAM wParam, LPARAM lParam);
    LRESULT OnDrawItem(WPARAM wParam, LPARAM lParam);
    LRESULT OnCancelMode(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);
    LRESULT OnPlay(WPARAM wParam, LPARAM lParam);
    LRESULT OnPause(WPARAM wParam, LPARAM lParam);
    LRESULT OnStop(WPARAM wParam, LPARAM lParam);
    LRESULT OnPlayProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnSelectionChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnAddToQuickText(WPARAM wParam, LPARAM lParam);
    // The keep-awake tick while a sound plays.
    LRESULT OnTimer(WPARAM wParam, LPARAM lParam);
    // Told once, after the dialog came up, that some objects are missing.
    LRESULT OnTellMissing(WPARAM wParam, LPARAM lParam);

    // Opens the object of the row: a viewer, the sound preview or the shell.
    void OpenItem(int index);
    // Whether the sound's extension is one the shell plays as a ring tone.
    BOOL IsRingToneFile(const CFileItem *item) const;
    void CreatePlayerBar();
    // Measures the sound and starts it in the preview.
    void PlaySoundFile(LPCWSTR path);
    // Removes the player bar and gives the list its place back.
    void ClosePlayer();
    void FillList();
    void Relayout();
    void AssignPhoto(const CString &path);
    void AssignRingTone(const CString &path);

    RECT m_rcStrip{};
    std::unique_ptr<CMenuBar> m_pMenuBar;
    std::unique_ptr<CPTopMenu> m_pTopStrip;
    HWND m_hList = nullptr;
    HMENU m_hSortMenu = nullptr;
    CFileList m_files;
    UINT m_nSortCommand;
    BOOL m_bAscending = FALSE;
    std::unique_ptr<CToolbar> m_pPlayerBar;
    // Owned by the player bar.
    CToolbarProgressBar *m_pProgressBar = nullptr;
    CString m_strTips[2];
    LPCWSTR m_pszTips[2]{};
    // What the last load of the previewed sound gave: its length in ms.
    int m_nDuration = 0;
    CString m_strSoundPath;
    // The process's audio engine, not owned.
    QVR_AudioEngine *m_pAudio = nullptr;
    // Set once a sound was opened, until the player bar is removed.
    BOOL m_bAudioMode = FALSE;
    HFONT m_hListFont = nullptr;
    // The list's place without a player bar.
    RECT m_rcList{};
    BOOL m_bForwardLocked = FALSE;
    // Only gives the rows their height.
    HIMAGELIST m_hImageList = nullptr;
    BOOL m_bTooltipShown = FALSE;
    UINT_PTR m_nIdleTimer = 0;
    // The file being handed to the shell, while it is.
    CString m_strShellOpen;
    BOOL m_bPartsMissing = FALSE;

protected:
    static const MSGMAP s_messageMap;

private:
    // The dialog and a form are still there after a modal step.
    BOOL StillOpen() const;
    // The first selected row's item; null for none.
    CFileItem *SelectedItem() const;
    int SelectedRow() const;
    void PlaceDialog();
    void CreateTopStrip(LPCWSTR sortText);
    void SetColumnWidths(int first, int second);
    // The sort menu's pop-up, loaded on first use.
    HMENU SortPopup();
    CString SortText();
    // Stops and unloads the previewed sound, the play button back.
    void StopPreview();
    void ShowPlaying(BOOL playing);
    void KillIdleTimer();
    void MoveList(const RECT &rect);
    void ReleaseAll();
};
