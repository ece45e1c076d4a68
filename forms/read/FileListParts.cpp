#include "forms/read/FileListParts.h"

#include "core/framework/ResModule.h"
#include "forms/toolkit/Toolbar.h"
#include "resources/tessaly_res.h"

void PreviewBar_Create(HWND owner, int mode, std::unique_ptr<CToolbar> &bar, CToolbarProgressBar *&progress,
                       CString *tips, LPCWSTR *texts)
{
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
