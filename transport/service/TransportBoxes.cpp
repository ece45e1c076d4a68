#include "transport/service/TransportBoxes.h"

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "resources/tessaly_res.h"

int Transport_MessageBox(HWND owner, const CString &text)
{
    const CString caption = Res_LoadUiString(IDS_APP_NAME);
    return MessageBoxW(owner, text, caption, MB_OK | MB_TOPMOST);
}
