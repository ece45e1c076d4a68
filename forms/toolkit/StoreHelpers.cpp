#include "forms/toolkit/StoreHelpers.h"

#include "core/pim/Poom.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "store/MmsMessage.h"
#include "store/MsgProps.h"
#include "store/StoreSession.h"

namespace {

constexpr WCHAR kDialerProgram[] = u"\\windows\\cprog.exe";
constexpr WCHAR kInboxWindowClass[] = u"Inbox.MainWnd";
constexpr WCHAR kListViewClass[] = u"SysListView32";

BOOL ReadStoreBoolean(IMsgStore *store, ULONG tag)
{
    SPropValue *value = nullptr;
    if (!store || !Mapi_GetOneProp(store, tag, &value))
        return FALSE;
    const BOOL set = value->Value.b ? TRUE : FALSE;
    MAPIFreeBuffer(value);
    return set;
}

}  // namespace

BOOL Phone_Dial(LPCWSTR number, BOOL useDialer)
{
    if (useDialer)
        return CreateProcessW(kDialerProgram, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, nullptr)
                   ? TRUE
                   : FALSE;
    PHONEMAKECALLINFO call{};
    call.cbSize = sizeof(call);
    call.dwFlags = PMCF_DEFAULT;
    call.pszDestAddress = number;
    return SUCCEEDED(PhoneMakeCall(&call)) ? TRUE : FALSE;
}

HRESULT Poom_GetItemFromOid(IDispatch **item, LONG objectId)
{
    if (!item)
        return E_INVALIDARG;
    *item = nullptr;
    IPOutlookApp2 *app = QVR_Poom::GetOutlookApp();
    return app ? app->GetItemFromOid(objectId, item) : E_FAIL;
}

HRESULT Poom_CreateContactItem(IDispatch **item)
{
    if (!item)
        return E_INVALIDARG;
    *item = nullptr;
    IPOutlookApp2 *app = QVR_Poom::GetOutlookApp();
    return app ? app->CreateItem(PIM_ITEM_CONTACT, item) : E_FAIL;
}

HWND Inbox_FindMessageList()
{
    HWND inbox = FindWindowW(kInboxWindowClass, nullptr);
    if (!inbox)
        return nullptr;
    for (HWND child = GetWindow(inbox, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        WCHAR className[64] = {};
        if (GetClassNameW(child, className, 64) > 0 && _wcsicmp(className, kListViewClass) == 0)
            return child;
    }
    return nullptr;
}

BOOL Store_SwitchToFolder(ULONG propertyTag)
{
    SBinary id = {};
    if (propertyTag == 0 || !Store_GetBinaryProperty(propertyTag, &id))
        return FALSE;
    const HRESULT hr = MailSwitchToFolder(&id);
    SBinary_Free(&id);
    return SUCCEEDED(hr);
}

BOOL Store_GetUseSignature(IMsgStore *store)
{
    return ReadStoreBoolean(store, PR_CE_USE_SIGNATURE);
}

BOOL Store_GetUseSignatureOnReply(IMsgStore *store)
{
    return ReadStoreBoolean(store, PR_CE_USE_SIGNATURE_REPLY_FORWARD);
}

BOOL Store_GetSignature(IMsgStore *store, CString *out)
{
    if (!out)
        return FALSE;
    out->Empty();
    SPropValue *value = nullptr;
    if (!store || !Mapi_GetOneProp(store, PR_CE_SIGNATURE, &value))
        return FALSE;
    *out = value->Value.lpszW;
    MAPIFreeBuffer(value);
    return TRUE;
}

BOOL Store_GetBinaryProperty(ULONG tag, SBinary *out)
{
    return Store_GetEntryIdProp(tag, out);
}

void Msg_CopyNetworkFlags(CMMSMessage *newMessage, CMMSMessage *sourceMessage)
{
    if (!newMessage || !sourceMessage || Config_GetDword(SETTING_DWORD_MULTI_NETWORK_FLAG) != 1)
        return;
    CMsgProps *target = newMessage->GetProps();
    CMsgProps *source = sourceMessage->GetProps();
    if (!target || !source)
        return;
    const DWORD sourceFlags = source->GetFlags();
    DWORD flags = target->GetFlags();
    if (sourceFlags & MSGFLAG_CDMA)
        flags = (flags & ~(MSGFLAG_CDMA | MSGFLAG_GSM)) | MSGFLAG_CDMA;
    else if (sourceFlags & MSGFLAG_GSM)
        flags = (flags & ~(MSGFLAG_CDMA | MSGFLAG_GSM)) | MSGFLAG_GSM;
    // SetFlags only adds bits; the other network's bit must go.
    target->SetLong(PR_MESSAGE_FLAGS, static_cast<int>(flags), FALSE);
}
