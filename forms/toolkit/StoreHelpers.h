// The forms' short roads to the phone, the contacts database, the Inbox
// and the message store.
#pragma once

#include "core/text/CString.h"
#include "platform/mapi.h"
#include "platform/pim.h"
#include "platform/windows.h"

class CMMSMessage;

// Places a call to number through the phone library, or with useDialer
// starts the dialer program "\windows\cprog.exe" without arguments. 1 when
// the call was placed or the dialer started, 0 when that failed.
BOOL Phone_Dial(LPCWSTR number, BOOL useDialer);
// The contacts database item of that object id through the shared contacts
// application; the caller releases it. E_INVALIDARG for a null out pointer,
// E_FAIL without the application, else the application's result.
HRESULT Poom_GetItemFromOid(IDispatch **item, LONG objectId);
// A new, unsaved contact item; as Poom_GetItemFromOid.
HRESULT Poom_CreateContactItem(IDispatch **item);
// The Inbox's message list: the first child list view ("SysListView32", in
// any case) of the top-level window of class "Inbox.MainWnd"; null when
// either is missing.
HWND Inbox_FindMessageList();
// Shows the Inbox the folder whose entry id the open message store keeps
// under propertyTag. 0 for tag 0, a missing property or a failed switch.
BOOL Store_SwitchToFolder(ULONG propertyTag);
// The store's PR_CE_USE_SIGNATURE; 0 for a null store or a missing value.
BOOL Store_GetUseSignature(IMsgStore *store);
// The store's PR_CE_USE_SIGNATURE_REPLY_FORWARD; as Store_GetUseSignature.
BOOL Store_GetUseSignatureOnReply(IMsgStore *store);
// Empties out, then reads the store's PR_CE_SIGNATURE into it; 0 for a
// null store or a missing value.
BOOL Store_GetSignature(IMsgStore *store, CString *out);
// A copy of the binary property of the open message store (the caller
// frees it with SBinary_Free); 0, with out untouched, when it is missing.
BOOL Store_GetBinaryProperty(ULONG tag, SBinary *out);
// On a phone serving two networks (MultiNetworkFlag 1), gives the new
// message the network mark of the source: the GSM or CDMA bit of the
// source's flags replaces the new message's, which otherwise keeps its own.
void Msg_CopyNetworkFlags(CMMSMessage *newMessage, CMMSMessage *sourceMessage);
