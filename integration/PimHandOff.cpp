/*
 * Passes the host's selection on as item oids, hands a compose request to the messaging program,
 * and shows texts from the resource module. Pim_ComposeMms takes its account from the settings and
 * its class from MessageClass. Pim_ShowComposeFailed goes through Res_MessageBox, which still
 * shows a box when there is no global object or module.
 */
#include "integration/PimHandOff.h"

#include "core/framework/Global.h"
#include "core/pim/Poom.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "core/text/CString.h"
#include "platform/mapi.h"

namespace {

// Settings read here are at most this long.
constexpr int kMaxSetting = 260;

// A kind outside the enum gives an empty class, which Pim_ComposeMms passes on all the same.
CString MessageClass(int kind)
{
    CString text;
    switch (kind) {
    case PIM_MMS_STANDARD:
        Config_GetString(SETTING_STRING_MMS_CLASS_NAME, &text, kMaxSetting);
        break;
    case PIM_MMS_VIDEO_SERVICE:
        text = u"IPM.VIDRA";
        break;
    case PIM_MMS_PICTURE_SERVICE:
        text = u"IPM.SNAPO";
        break;
    case PIM_MMS_VOICE_MAIL:
        Config_GetString(SETTING_STRING_VOICEMAIL_CLASS, &text, kMaxSetting);
        break;
    default:
        break;
    }
    return text;
}

}  // namespace

HRESULT Menu_GetSelectedOids(UINT format, IObjectWithSite *site, ULONG **oids, int *count)
{
    if (!oids || !site || !count)
        return E_INVALIDARG;
    // Starts at 0 because *count is stored even when the call fails.
    int got = 0;
    HRESULT hr = QVR_Poom::GetCurrentOID(site, oids, got, format);
    *count = got;
    return hr;
}

BOOL Pim_ComposeMms(UINT, int kind, LPCWSTR attachment, LPCWSTR to)
{
    // The request holds bare pointers to these strings and to attachments, so they must live until
    // MailComposeMessage returns.
    CString account;
    Config_GetString(SETTING_STRING_MMS_ACCOUNT, &account, kMaxSetting);
    CString messageClass = MessageClass(kind);
    LPCWSTR attachments[1] = {attachment};
    MAILCOMPOSEMESSAGE request = {};
    request.cbSize = sizeof request;
    request.dwFlags = 1;
    request.pszTo = to;
    request.ppszAttachments = attachment ? attachments : nullptr;
    request.cAttachments = attachment ? 1 : 0;
    request.pszAccount = account;
    request.pszMsgClass = messageClass;
    // Any other success code, such as S_FALSE, also counts as not taken.
    return MailComposeMessage(&request) == S_OK;
}

int Res_MessageBox(CResModule *resources, HWND owner, UINT textId, UINT captionId, UINT flags)
{
    CString text;
    CString caption;
    if (!resources || resources->LoadString(&text, textId) <= 0)
        text = u"Load text failed!";
    if (!resources || resources->LoadString(&caption, captionId) <= 0) {
        // A missing caption is reported in the text, so the box itself still appears.
        text += u"\nLoad caption failed!";
        caption.Empty();
    }
    return MessageBoxW(owner, text, caption, flags);
}

CString Halvex_UiString(UINT id)
{
    CString text;
    QVR_Global *global = QVR_Global::PeekGlobal();
    if (global && global->m_pResModule)
        global->m_pResModule->LoadString(&text, id);
    return text;
}

void Pim_ShowComposeFailed()
{
    QVR_Global *global = QVR_Global::PeekGlobal();
    Res_MessageBox(global ? global->m_pResModule : nullptr, GetForegroundWindow(), IDS_HALVEX_COMPOSE_FAILED,
                   IDS_HALVEX_CAPTION, 0);
}
