#include "forms/compose/ComposeHandOff.h"

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/net/ComposerLaunch.h"
#include "core/settings/ConfigMarkers.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/FormSettings.h"
#include "forms/toolkit/StoreHelpers.h"
#include "resources/tessaly_res.h"
#include "store/MessageForward.h"
#include "store/MessageText.h"
#include "store/MmsMessage.h"

namespace {

// The compose form reads a reply request only with this in Extra (Bcc) and
// the registry marker set.
constexpr WCHAR kReplyMarkerText[] = u"VelmoraMenuExtReply";

// The account and class settings of a request kind.
struct REQUEST_SETTINGS {
    int account;
    int messageClass;
};

const REQUEST_SETTINGS kReplySettings[] = {
    {SETTING_STRING_SMS_ACCOUNT, SETTING_STRING_SMS_CLASS_NAME},
    {SETTING_STRING_MMS_ACCOUNT, SETTING_STRING_MMS_CLASS_NAME},
    {SETTING_STRING_VOICEMAIL_ACCOUNT, SETTING_STRING_VOICEMAIL_CLASS},
};

const REQUEST_SETTINGS kComposeSettings[] = {
    {SETTING_STRING_SMS_ACCOUNT, SETTING_STRING_SMS_CLASS_NAME},
    {SETTING_STRING_MMS_ACCOUNT, SETTING_STRING_MMS_CLASS_NAME},
    {SETTING_STRING_EMAIL_ACCOUNT, SETTING_STRING_EMAIL_CLASS_NAME},
    {SETTING_STRING_VOICEMAIL_ACCOUNT, SETTING_STRING_VOICEMAIL_CLASS},
};

CString StringSetting(int id)
{
    CString value;
    Config_GetString(id, &value, CONFIG_STRING_CHARS);
    return value;
}

// Launches the request; 1 when it reached a composer, else 0. A marker the
// caller set is taken back on 0: the next unrelated compose would read it.
int HandOver(const COMPOSER_REQUEST &request, BOOL markerSet)
{
    BOOL reached = FALSE;
    Msg_LaunchComposer(request.to, request.subject, request.account, request.messageClass, request.body,
                       request.extra, &reached);
    if (reached)
        return 1;
    if (markerSet)
        Config_DeleteIpcMarker();
    return 0;
}

// A lone blank keeps the composer from adding the store's signature to an
// SMS reply when signatures are wanted on new messages only.
CString SmsReplyBody()
{
    QVR_Global *global = QVR_Global::PeekGlobal();
    IMsgStore *store = global ? global->m_pMsgStore : nullptr;
    if (Store_GetUseSignature(store) && !Store_GetUseSignatureOnReply(store))
        return u" ";
    return CString();
}

}  // namespace

int Msg_Reply(CMMSMessage *message, int kind)
{
    CMsgProps *props = message ? message->GetProps() : nullptr;
    if (!props || kind < MSG_REPLY_SMS || kind > MSG_REPLY_VOICEMAIL)
        return 0;
    COMPOSER_REQUEST request;
    request.account = StringSetting(kReplySettings[kind].account);
    request.messageClass = StringSetting(kReplySettings[kind].messageClass);
    const BOOL markerSet = kind != MSG_REPLY_SMS;
    if (markerSet) {
        props->GetSubject(&request.subject);
        Msg_ApplyReplyForwardPrefix(MSG_PREFIX_REPLY, Res_LoadUiString(IDS_FORWARD_PREFIX),
                                    Res_LoadUiString(IDS_REPLY_PREFIX), &request.subject);
        Config_SetIpcMarker();
        request.extra = kReplyMarkerText;
    }
    props->GetFrom(&request.to);
    if (kind == MSG_REPLY_SMS)
        request.body = SmsReplyBody();
    return HandOver(request, markerSet);
}

int Msg_Reply(HWND, CMMSMessage *message, int kind)
{
    return Msg_Reply(message, kind);
}

int Msg_Forward(CMMSMessage *message)
{
    COMPOSER_REQUEST request;
    if (!Msg_BuildForwardRequest(message, &request))
        return 0;
    Config_SetIpcMarker();
    return HandOver(request, TRUE);
}

int Msg_Forward(HWND, CMMSMessage *message)
{
    return Msg_Forward(message);
}

int Msg_ComposeByKind(const CString &recipients, int kind, const CString &body)
{
    if (kind < MSG_COMPOSE_SMS || kind > MSG_COMPOSE_VOICEMAIL)
        return 0;
    COMPOSER_REQUEST request;
    request.to = recipients;
    request.account = StringSetting(kComposeSettings[kind].account);
    request.messageClass = StringSetting(kComposeSettings[kind].messageClass);
    request.body = body;
    return HandOver(request, FALSE);
}

int Msg_ComposeByKind(HWND, const CString &recipients, int kind, const CString &body)
{
    return Msg_ComposeByKind(recipients, kind, body);
}
