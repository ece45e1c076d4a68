/*
 * These helpers keep no state of their own: the bar, the menu, the sort command and its direction
 * belong to the calling dialog and come in by reference or pointer. A -1 from FileList_SelectedRow
 * can go straight into FileList_RowParam, which answers it with FALSE, so no selection needs no
 * extra test.
 */
#include "forms/read/FileListParts.h"

#include "core/framework/ResModule.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/commctrl.h"
#include "forms/toolkit/Toolbar.h"
#include "resources/tessaly_res.h"

void PreviewBar_Create(HWND owner, int mode, std::unique_ptr<CToolbar> &bar, CToolbarProgressBar *&progress,
                       CString *tips, LPCWSTR *texts)
{
    // Both results are cleared before anything can fail, so no caller keeps a progress pointer
    // from the earlier bar.
    bar.reset();
    progress = nullptr;
    CResModule *resources = Res_GetProcessModule();
    HMODULE library = resources ? resources->GetResourceLibrary() : nullptr;
    bar.reset(Toolbar_CreatePlayerBar(owner, library, &progress, mode));
    if (bar)
        bar->SetPlayerToolTips(tips, texts, TRUE, mode);
}

void PreviewBar_ShowPlaying(CToolbar *bar, BOOL playing, int mode, CString *tips, LPCWSTR *texts)
{
    if (!bar)
        return;
    bar->ShowPlaying(playing);
    // The flag is the reverse of playing, since a silent bar is the one that offers to play.
    bar->SetPlayerToolTips(tips, texts, !playing, mode);
}

HMENU SortMenu_Popup(HMENU &menu)
{
    if (!menu) {
        CResModule *resources = Res_GetProcessModule();
        menu = resources ? resources->LoadMenu(IDM_FILE_SORT) : nullptr;
    }
    return menu ? GetSubMenu(menu, IDM_FILE_SORT_POPUP) : nullptr;
}

void SortMenu_Choose(UINT command, UINT &current, BOOL &ascending)
{
    if (command == current) {
        ascending = !ascending;
    } else {
        current = command;
        ascending = FALSE;
    }
}

int FileList_SelectedRow(HWND list)
{
    return list ? int(::SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)) : -1;
}

BOOL FileList_RowParam(HWND list, int row, LPARAM *param)
{
    if (!list || row < 0)
        return FALSE;
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (!::SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
        return FALSE;
    *param = item.lParam;
    return TRUE;
}

RECT FileList_PaintRowGround(HWND dialog, HDC dc, const RECT &row, UINT state)
{
    RECT client{};
    ::GetClientRect(dialog, &client);
    // The height comes from the row and the width from the dialog, so the ground reaches both
    // edges even where the row is narrower.
    const RECT area{client.left, row.top, client.right, row.bottom};
    Ui_PaintListRow(dc, &area, (state & (LVIS_SELECTED | LVIS_DROPHILITED)) != 0);
    SetBkMode(dc, TRANSPARENT);
    return area;
}
