// The black-list page: one owner-drawn row per listed sender, added, edited
// and removed through the entry dialog. Every kept change is written to the
// black-list file and the transport is told to read it again.
#pragma once

#include "core/address/BlackList.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/commctrl.h"
#include "settings/SettingsSheet.h"

// A row's item data: the key of its entry (index + 1) and the name it sorts by.
struct BLACKLIST_ROW {
    int key;
    CString name;
};

class CBlackListPage : public CSettingsPage {
public:
    explicit CBlackListPage(CSettingsSheet *sheet);
    ~CBlackListPage() override;

    const MSGMAP *GetMessageMap() const override;
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;
    void OnInitPage() override;
    LRESULT OnNotify(WPARAM wParam, LPARAM lParam) override;

    LRESULT OnDrawItem(WPARAM wParam, LPARAM lParam);
    LRESULT OnAdd(WPARAM wParam, LPARAM lParam);
    LRESULT OnEditCommand(WPARAM wParam, LPARAM lParam);
    LRESULT OnDelete(WPARAM wParam, LPARAM lParam);

    // 1 when the entry was kept, 0 when the dialog was cancelled or could
    // not run.
    int EditEntry(int key);
    // The first selected row and its key; -1 when none.
    int SelectedRow() const;
    int SelectedKey() const;
    // The row of key; row 0 when no row has it.
    int RowOfKey(int key) const;

    CString m_strPath;
    QVR_BlackList *m_pBlackList = nullptr;
    HWND m_hList = nullptr;
    DLGITEM_PLACE m_listPlace{};
    int m_nRowThreshold = 10;
    int m_nBaseColumnWidth = 0;
    HIMAGELIST m_hImageList = nullptr;

private:
    void LoadList();
    void Relayout(BOOL portrait);
    void SetColumnWidth();
    void FillList();
    void SelectRow(int row, BOOL focusList);
    void TellTransport();
};

// Runs the entry dialog on entry for list; IDOK or IDCANCEL, -1 when it
// could not run.
int BlackList_RunEntryDialog(HWND parent, BLACKLIST_ENTRY *entry, QVR_BlackList *list);
int BlackList_CompareNames(LPARAM first, LPARAM second, LPARAM sort);
