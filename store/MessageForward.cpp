/*
 * Builds the request that hands a stored message to the composer, and finds the stored message
 * that a key refers to. The message class steers it: a table leads from the class to an account
 * setting, and a class without a row ends the forward before the request is touched or the marker
 * set. Msg_Forward puts the IPC marker around the launch, so the request has to be complete first.
 */
#include "store/MessageForward.h"

#include <cstdint>

#include "core/framework/ResModule.h"
#include "core/settings/ConfigMarkers.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "resources/tessaly_res.h"
#include "store/MessageText.h"
#include "store/MmsMessage.h"
#include "store/StoreFinders.h"
#include "store/StoreSession.h"

namespace {

constexpr WCHAR kSmsClass[] = u"IPM.SMStext";

// A forwarded message's class and the account setting of its requests.
struct FORWARD_ACCOUNT {
    int classSetting;   // 0: the fixed SMS class
    int accountSetting;
};

// Rows are tried from the top and the first match wins, so if two class settings held the same
// text, the earlier row would choose the account.
const FORWARD_ACCOUNT kForwardAccounts[] = {
    {0, SETTING_STRING_SMS_ACCOUNT},
    {SETTING_STRING_MMS_CLASS_NAME, SETTING_STRING_MMS_ACCOUNT},
    {SETTING_STRING_VOICEMAIL_CLASS, SETTING_STRING_VOICEMAIL_ACCOUNT},
    {SETTING_STRING_VIDRA_CLASS_NAME, SETTING_STRING_VIDRA_ACCOUNT},
};

const ULONG kForwardFolders[] = {PR_IPM_SENTMAIL_ENTRYID, PR_IPM_OUTBOX_ENTRYID, PR_STORE_INBOX_ENTRYID,
                                 PR_STORE_DRAFTS_ENTRYID, PR_IPM_WASTEBASKET_ENTRYID};

CString StringSetting(int id)
{
    CString value;
    Config_GetString(id, &value, CONFIG_STRING_CHARS);
    return value;
}

// The account setting of the class; 0 when no forwardable class matches.
int AccountSettingOf(const CString &messageClass)
{
    for (const FORWARD_ACCOUNT &row : kForwardAccounts) {
        const bool matches = row.classSetting ? Msg_ClassIsSetting(messageClass, row.classSetting)
                                              : _wcsicmp(messageClass, kSmsClass) == 0;
        if (matches)
            return row.accountSetting;
    }
    return 0;
}

CString ForwardSubject(CMsgProps *props)
{
    CString subject;
    props->GetSubject(&subject);
    // Both prefixes go in so that a reply's prefix is replaced, not stacked: with "Fw:" and "Re:",
    // the subject "Re: Hi" becomes "Fw: Hi".
    Msg_ApplyReplyForwardPrefix(MSG_PREFIX_FORWARD, Res_LoadUiString(IDS_FORWARD_PREFIX),
                                Res_LoadUiString(IDS_REPLY_PREFIX), &subject);
    return subject;
}

// The compose form takes the message apart again from this text; the
// eighth separator has no blank after its colon.
CString ForwardIdentification(CMMSMessage *message, CMsgProps *props)
{
    CString package, values;
    message->GetPackagePath(&package);
    // The order and the separators are a format shared with the reader. Values 1 to 12 would give
    // "1 : 2 : 3 : 4 : 5 : 6 : 7 : 8 :9 : 10 : 11 : 12". Each value is cast to LONG because a
    // variadic call does not convert it to what %ld expects.
    values.Format(u"%ld : %ld : %ld : %ld : %ld : %ld : %ld : %ld :%ld : %ld : %ld : %ld",
                  LONG(props->GetDeliveryReport()), LONG(props->GetReadReport()), LONG(props->GetExpiryAbsolute()),
                  LONG(props->GetDeliveryTimeAbsolute()), LONG(props->GetOptionAbsolute()),
                  LONG(props->GetReportStatus()), LONG(props->GetMmsClass()), LONG(props->GetPriority()),
                  LONG(props->GetSenderVisibility()), LONG(props->GetOptionByte()), LONG(props->GetDate()),
                  LONG(props->GetExpiry()));
    return package + u"=" + values;
}

}  // namespace

BOOL Msg_ClassIsSetting(const CString &messageClass, int classSetting)
{
    const CString candidate = StringSetting(classSetting);
    return !candidate.IsEmpty() && _wcsicmp(messageClass, candidate) == 0;
}

BOOL Msg_BuildForwardRequest(CMMSMessage *message, COMPOSER_REQUEST *request)
{
    CMsgProps *props = message ? message->GetProps() : nullptr;
    if (!props || !request)
        return FALSE;
    CString messageClass;
    props->GetMessageClass(&messageClass);
    const int accountSetting = AccountSettingOf(messageClass);
    if (!accountSetting)
        return FALSE;
    *request = COMPOSER_REQUEST{};
    request->to = ForwardIdentification(message, props);
    request->subject = ForwardSubject(props);
    request->account = StringSetting(accountSetting);
    request->messageClass = messageClass;
    return TRUE;
}

int Msg_Forward(BOOL launch, CMMSMessage *message, BOOL *handedOff)
{
    // Cleared first, so that the early return below also reports that nothing was handed over.
    if (handedOff)
        *handedOff = FALSE;
    COMPOSER_REQUEST request;
    if (!Msg_BuildForwardRequest(message, &request))
        return 0;
    // Set before the launch, so that it is already there when the compose form gets the request.
    Config_SetIpcMarker();
    BOOL reached = FALSE;
    const int result = Msg_LaunchComposer(launch, request.to, request.subject, request.account, request.messageClass,
                                          request.body, request.extra, &reached);
    // A marker left behind would make the next unrelated compose request
    // read as a forward.
    if (!reached)
        Config_ClearIpcMarker();
    if (handedOff)
        *handedOff = reached;
    return result;
}

CMMSMessage *Msg_FindForwardSource(CStoreHelper *helper, int key)
{
    if (!helper || key <= 0)
        return nullptr;
    // The key itself travels in the pointer and is no address, so it must not be dereferenced.
    // Going through intptr_t widens the int to pointer size first.
    void *userData = reinterpret_cast<void *>(intptr_t(key));
    for (ULONG folder : kForwardFolders) {
        if (CMMSMessage *found = helper->FindMessage(folder, Msg_KeyEquals, userData))
            return found;
    }
    return nullptr;
}
