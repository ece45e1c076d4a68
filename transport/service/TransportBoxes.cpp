#include "transport/service/TransportBoxes.h"

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "resources/tessaly_res.h"

CString Transport_UiString(UINT id)
{
    CString text;
    if (CResModule *resources = QVR_Global::GetGlobal()->m_pResModule)
        resources->LoadString(&text, id);
    return text;
}

int Transport_MessageBox(HWND owner, const CString &text)
{
    const CString caption = Transport_UiString(IDS_APP_NAME);
    return MessageBoxW(owner, text, caption, MB_OK | MB_TOPMOST);
}
