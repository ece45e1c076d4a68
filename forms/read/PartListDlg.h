// The part list of a received message: the parts no slide uses (the
// message's attachments) in a full-screen list with their type and size,
// sorted by name or size from the title strip. A part opens in the viewer of
// its kind or through the shell, a sound plays in place under a small player
// bar, and the soft keys show a part's properties and save it into the
// device's media folders.
#pragma once

#include <memory>

#include "core/framework/BaseDialog.h"
#include "core/media/MediaTypes.h"
#include "core/text/CString.h"
#include "core/text/PointerList.h"
#include "platform/commctrl.h"

class CMenuBar;
class CMMSMessage;
class CPTopMenu;
class CToolbar;
class CToolbarProgressBar;
class QVR_AudioEngine;
struct MMS_PART;

// What a row of the list keeps: the part's node in the content's part list,
// its file name and the size of its file. The row owns it; the record goes
// with the row (LVN_DELETEITEM).
struct PART_LIST_ROW {
    LIST_NODE *node;
    WCHAR fileName[MAX_PATH];
    DWORD size;
};

class CPartListDlg : public CBaseDialog {
public:
    CPartListDlg();
    ~CPartListDlg() override;

    // Runs the list of message's attachments modally over owner: 1 when it
    // ended with Done, else 0. 0 at once without an owner, a message or a
    // form; a message whose body cannot be read says so first.
    static int Show(HWND owner, CMMSMessage *message);

    const MSGMAP *GetMessageMap() const override;
    // Done ends the dialog.
    LRESULT OnOK(WPARAM wParam, LPARAM lParam) override;
    // A turn of the screen lays the dialog out again, the selected row kept.
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;
    // Cancels what the dialog has open, lets go of the sound and the
    // controls, and closes.
    LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam) override;

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    LRESULT OnNotify(WPARAM wParam, LPARAM lParam);
    // The sort menu under the strip's sort item.
    LRESULT OnTopMenuClick(WPARAM wParam, LPARAM lParam);
    LRESULT OnOpen(WPARAM wParam, LPARAM lParam);
    // Save is offered for a part of a kind with a media folder, unless the
    // message is forward-locked; -1 without a selected row.
    LRESULT OnInitMenuPopup(WPARAM wParam, LPARAM lParam);
    // By name (IDM_FILE_SORT_NAME) or by size; the current sort again
    // turns the order round, the other one starts descending.
    LRESULT OnSort(WPARAM wParam, LPARAM lParam);
    LRESULT OnFocusList(WPARAM wParam, LPARAM lParam);
    LRESULT OnDrawItem(WPARAM wParam, LPARAM lParam);
    LRESULT OnCancelMode(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);
    LRESULT OnPlay(WPARAM wParam, LPARAM lParam);
    LRESULT OnStop(WPARAM wParam, LPARAM lParam);
    LRESULT OnPause(WPARAM wParam, LPARAM lParam);
    LRESULT OnProperties(WPARAM wParam, LPARAM lParam);
    // Into the media folder of the part's kind; a vCard or vCalendar goes
    // to the shell instead.
    LRESULT OnSave(WPARAM wParam, LPARAM lParam);
    LRESULT OnPlayProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnTimer(WPARAM wParam, LPARAM lParam);
    // Says once that parts were left out of the list.
    LRESULT OnReportMissing(WPARAM wParam, LPARAM lParam);

    // The rows again from the content's part list, each part no slide uses
    // whose name is plain and whose file is there; the first row selected.
    void FillList();
    // One row for the part of node at index; FALSE when no row was made.
    BOOL AddRow(int index, MMS_PART *part, LIST_NODE *node);
    // The part of the first selected row; null without one.
    MMS_PART *GetSelectedPart();
    // Opens the selected part by its kind; 1.
    BOOL OpenSelected();
    void OpenPart(MEDIA_TYPE type, const CString &path);
    // path through the shell, as a copy, on the user's command.
    void OpenWithShell(const CString &path);
    // Loads the sound to learn its length, then asks to play it.
    void PlaySoundFile(const CString &path);
    // Ends the preview and gives the list back the player bar's room.
    void ClosePlayer();
    // Strip, list and player bar over the client area, as the dialog opens
    // or after a turn of the screen, which keeps the selected row.
    void Layout(BOOL turned);

    // Whether Save may take the part: its kind has a media folder, and a
    // forward-locked message's parts stay where they are unless the DRM
    // agent handles them.
    BOOL CanSave(const MMS_PART *part) const;
    // The part's file: the part folder and the part's file name.
    CString PartPath(const MMS_PART *part) const;
    // The type icon of a row: the slide panels' icon of the type, the plain
    // text's icon for every text. 0 for none.
    static UINT GetTypeIconId(MEDIA_TYPE type);

    CMMSMessage *m_pMessage = nullptr;
    QVR_AudioEngine *m_pAudio = nullptr;
    std::unique_ptr<CMenuBar> m_pMenuBar;
    std::unique_ptr<CPTopMenu> m_pTopStrip;
    std::unique_ptr<CToolbar> m_pPlayerBar;
    // Owned by the player bar.
    CToolbarProgressBar *m_pProgressBar = nullptr;
    HFONT m_hListFont = nullptr;
    HWND m_hList = nullptr;
    HMENU m_hSortMenu = nullptr;
    HIMAGELIST m_hImageList = nullptr;
    // The length of the sound last loaded, in ms.
    int m_nDuration = 0;
    RECT m_rcStrip{};
    RECT m_rcList{};
    CString m_strSoundPath;
    CString m_strTips[2];
    LPCWSTR m_pszTips[2] = {};
    BOOL m_bAscending = FALSE;
    // Cleared while a viewer or the shell has a part, so that the list does
    // not take the focus back meanwhile.
    BOOL m_bFocusOnPaint = TRUE;
    // Set once a sound was opened, until the player bar goes.
    BOOL m_bAudioMode = FALSE;
    // The list leaves room for the player bar (or for the bar that could
    // not be made).
    BOOL m_bBarRoom = FALSE;
    BOOL m_bForwardLocked = FALSE;
    BOOL m_bTooltipShown = FALSE;
    UINT_PTR m_nIdleTimer = 0;
    UINT m_nSortCommand;
    // The file being handed to the shell; empty otherwise.
    CString m_strShellName;
    CString m_strPartFolder;
    // Parts no slide uses that the list leaves out (names that are not
    // plain, missing files), and whether the user heard of them.
    int m_nLeftOut = 0;
    BOOL m_bMissingReported = FALSE;

protected:
    static const MSGMAP s_messageMap;

private:
    BOOL CreateTopStrip();
    void InsertColumns();
    void SetColumnWidths();
    // The strip's sort item shows the current sort, or the text given.
    void SetSortText(LPCWSTR text);
    CString SortCommandText();
    HMENU SortPopup();
    // The player bar along the bottom with the play tooltips; the list made
    // shorter by its height.
    void CreatePlayerBar();
    // The list over its rectangle, less the player bar's room.
    void PlaceList();
    PART_LIST_ROW *RowRecord(int row) const;
    void ShowPlaying(BOOL playing);
    void StartIdleTimer();
    void StopIdleTimer();
    void StopPreview();
    int SelectedRow() const;
    void SelectRow(int row);
    // The dialog and the form are still there after a nested modal step.
    BOOL StillOpen() const;
    void ReleaseAll();
};
