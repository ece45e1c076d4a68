/*
 * Adds reply commands to a message menu and starts the chosen reply. QueryContextMenu reads the
 * selection, opens the message and replaces the menu's two existing reply items with submenus, one
 * for the sender and one for all recipients. InvokeCommand turns the chosen offset back into an
 * item text, and StartReply builds the recipients, subject and class for the compose call. The
 * opened message, the ids handed out and the sender-or-all choice are kept in the object between
 * these calls, so a command relies on the query that came before it.
 */
#include "settings/ReplyMenuExt.h"

#include <new>

#include "core/address/Address.h"
#include "core/address/AddressCheck.h"
#include "core/framework/ResModule.h"
#include "core/net/OwnNumber.h"
#include "core/settings/ConfigMarkers.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/StoreHelpers.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/comref.h"
#include "resources/tessaly_res.h"
#include "settings/LunkettModule.h"
#include "settings/SettingsCommand.h"
#include "store/MessageText.h"
#include "store/StoreSession.h"

namespace {

// Marks an item that is not in the current menu.
constexpr UINT kNoId = UINT(-1);
constexpr int kSettingChars = 260;
constexpr LPCWSTR kSmsClass = u"IPM.SMStext";
constexpr LPCWSTR kSmsSimClass = u"IPM.SMStext.SIM";
constexpr LPCWSTR kSmsAccount = u"SMS";
// A sender the store wrote as the phone's own display form.
constexpr WCHAR kMePrefix[] = u"\"me\" <";
// Length of kMePrefix without its terminator; the two have to change together.
constexpr int kMePrefixChars = 6;
constexpr DWORD kMmsStateNotificationOnly = 3;

// Setting 211's bits.
constexpr DWORD kRepliesOffered = 0x10000000;
// These two apply to m_kind 0 and to the other kinds respectively. The positions sit in the same
// value: bits 16 to 23 for kind 0, bits 0 to 7 otherwise.
constexpr DWORD kContextInSubmenu = 0x1000000;
constexpr DWORD kMainInSubmenu = 0x100;

// One property of the object: its value, MAPI_E_NOT_FOUND when it has none,
// or the read's error. The buffer is the caller's to free.
HRESULT GetOneProp(IMAPIProp *object, ULONG tag, LPSPropValue *out)
{
    *out = nullptr;
    if (!object)
        return E_FAIL;
    SizedSPropTagArray<1> tags{1, {tag}};
    ULONG count = 0;
    LPSPropValue values = nullptr;
    HRESULT hr = object->GetProps(tags.get(), MAPI_UNICODE, &count, &values);
    if (FAILED(hr))
        return hr;
    // GetProps can succeed as a whole while one property failed; that entry then comes back with
    // type PT_ERROR and the error in its value. Comparing the tag catches it.
    if (!values || count != 1 || values[0].ulPropTag != tag) {
        HRESULT missing = values && PROP_TYPE(values[0].ulPropTag) == PT_ERROR ? values[0].Value.err : MAPI_E_NOT_FOUND;
        MAPIFreeBuffer(values);
        return missing;
    }
    *out = values;
    return S_OK;
}

// The list ends with ';' unless it is empty.
void EndWithSemicolon(CString *list)
{
    if (!list->IsEmpty() && list->GetAt(list->GetLength() - 1) != u';')
        *list += u';';
}

// QueryContextMenu's success code: the items inserted in its code part.
HRESULT ItemsInserted(UINT count)
{
    return HRESULT(count & 0xFFFF);
}

bool IsGuid(const GUID &a, const GUID &b)
{
    return IsEqualGUID(a, b);
}

}  // namespace

// Counts the object as live from construction; the destructor takes the count back, also when Init
// fails and the object is released early.
CReplyMenuExt::CReplyMenuExt(int kind) : m_settingsId(kNoId), m_kind(kind)
{
    for (auto &cascade : m_replyIds)
        for (UINT &id : cascade)
            id = kNoId;
    Lunkett_AddObject();
}

CReplyMenuExt::~CReplyMenuExt()
{
    // The message goes before the session it was opened through is logged off.
    ReleaseMessage();
    if (m_session) {
        m_session->Logoff(0, 0, 0);
        m_session->Release();
    }
    Lunkett_RemoveObject();
}

// Loads the item texts even when the logon fails, but returns the logon's result, on which
// ReplyMenuExt_Create drops the object.
HRESULT CReplyMenuExt::Init()
{
    HRESULT hr = S_OK;
    if (!m_session)
        hr = MAPILogonEx(0, nullptr, nullptr, 0, &m_session);
    m_settingsText = Res_LoadUiString(IDS_REPLY_MENU_SETTINGS);
    m_replyText[REPLY_SMS] = Res_LoadUiString(IDS_REPLY_MENU_SMS);
    m_replyText[REPLY_MMS] = Res_LoadUiString(IDS_REPLY_MENU_MMS);
    // Without a registered voice mail type this text stays empty, and InvokeCommand skips empty
    // texts when matching.
    if (Config_GetDword(SETTING_DWORD_VOICEMAIL_REGISTERED)) {
        CString typeName;
        Config_GetString(SETTING_STRING_VOICEMAIL_NAME, &typeName, kSettingChars);
        m_replyText[REPLY_VOICEMAIL].Format(Res_LoadUiString(IDS_REPLY_MENU_VOICEMAIL), LPCWSTR(typeName));
    }
    return hr;
}

void CReplyMenuExt::ReleaseMessage()
{
    if (m_message) {
        m_message->Release();
        m_message = nullptr;
    }
}

// Decides whether the selection can be answered and, on the way, leaves the opened message in
// m_message for the later reads. The selection must hold the folder first and the message second.
BOOL CReplyMenuExt::CanReply()
{
    if (FAILED(ReadSelection(&m_selection)) || m_selection.size() < 2 || !m_session)
        return FALSE;
    SelectedItem &folderItem = m_selection[0];
    if (!IsGuid(folderItem.type, ITEMREF_TYPE_FOLDER) || folderItem.id.empty())
        return FALSE;
    ULONG type = 0;
    ComRef<IUnknown> folder;
    if (FAILED(m_session->OpenEntry(ULONG(folderItem.id.size()), reinterpret_cast<LPENTRYID>(folderItem.id.data()),
                                    nullptr, 0, &type, folder.Out())))
        return FALSE;
    LPSPropValue value = nullptr;
    if (FAILED(GetOneProp(static_cast<IMAPIProp *>(static_cast<IMAPIFolder *>(folder.Get())), PR_CE_FOLDER_FLAGS,
                          &value)))
        return FALSE;
    const DWORD folderFlags = DWORD(value->Value.l);
    MAPIFreeBuffer(value);
    // Messages in the drafts and outbox folders have not been received, so they get no reply
    // items.
    if (folderFlags & (CE_FOLDER_DRAFTS | CE_FOLDER_OUTBOX))
        return FALSE;

    SelectedItem &messageItem = m_selection[1];
    if (!IsGuid(messageItem.type, ITEMREF_TYPE_MESSAGE) || messageItem.id.empty())
        return FALSE;
    // Drops the message of an earlier query before this one takes its place.
    ReleaseMessage();
    ComRef<IUnknown> opened;
    if (FAILED(m_session->OpenEntry(ULONG(messageItem.id.size()), reinterpret_cast<LPENTRYID>(messageItem.id.data()),
                                    nullptr, 0, &type, opened.Out())) ||
        type != MAPI_MESSAGE)
        return FALSE;
    // Detach hands the reference to m_message, which ReleaseMessage gives back.
    m_message = static_cast<IMessage *>(opened.Detach());

    CString service;
    // Refuses only on a service name that was read and differs; a message without one still
    // passes. The reply flags below work the same way.
    if (SUCCEEDED(ReadText(PR_CE_SERVICE_NAME, &service)) && lstrcmpW(service, kSmsAccount) != 0)
        return FALSE;
    DWORD replyFlags = 0;
    if (SUCCEEDED(ReadDword(PR_CE_MESSAGE_REPLY_FLAGS, &replyFlags)) && (replyFlags & CE_MESSAGE_NO_REPLY))
        return FALSE;
    return TRUE;
}

// Answers TRUE when the class cannot be read, so such a message is handled as SMS text.
BOOL CReplyMenuExt::IsSmsTextMessage()
{
    CString msgClass;
    if (!m_message || FAILED(ReadText(PR_MESSAGE_CLASS, &msgClass)))
        return TRUE;
    return lstrcmpW(msgClass, kSmsClass) == 0 || lstrcmpW(msgClass, kSmsSimClass) == 0;
}

HRESULT CReplyMenuExt::QueryContextMenu(HMENU menu, UINT index, UINT firstId, UINT lastId, UINT)
{
    const DWORD policy = Config_GetDword(SETTING_DWORD_PUSH_POLICY);
    if (lastId < firstId)
        return E_INVALIDARG;
    m_firstId = firstId;
    m_settingsId = kNoId;
    // Ids from an earlier menu must not match a command from this one.
    for (auto &cascade : m_replyIds)
        for (UINT &id : cascade)
            id = kNoId;
    UINT nextId = firstId;
    UINT count = 0;
    if (m_kind == 1) {
        InsertMenuW(menu, index, MF_BYPOSITION | MF_STRING, nextId, m_settingsText);
        // The settings item takes the first id, so the reply ids start one later for this kind.
        m_settingsId = nextId++;
        if (policy == 0)
            EnableMenuItem(menu, m_settingsId, MF_BYCOMMAND | MF_GRAYED);
        ++count;
    }
    const DWORD control = Config_GetDword(SETTING_DWORD_SENT_BOX_MENU_CONTROL);
    // CanReply stands first, so m_message follows the selection even when the setting offers no
    // replies.
    if (!CanReply() || !(control & kRepliesOffered))
        return ItemsInserted(count);
    // For kind 0, a control value of 0x11030002 gives position 3 and the submenu bit set: the
    // reply items are then expected at the start of the submenu at position 3. For other kinds it
    // gives position 2 in the menu itself.
    UINT position = m_kind == 0 ? (control >> 16) & 0xFF : control & 0xFF;
    const bool inSubmenu = m_kind == 0 ? (control & kContextInSubmenu) != 0 : (control & kMainInSubmenu) != 0;
    HMENU target = menu;
    if (inSubmenu) {
        target = GetSubMenu(menu, int(position));
        position = 0;
    }
    // GetSubMenu gives null when the item at that position has no submenu; the replies are then
    // left out. A failed build is not reported either, and the count covers what was inserted
    // before it stopped.
    if (target)
        BuildReplySubmenus(target, position, policy, &nextId, &count);
    return ItemsInserted(count);
}

const CString &CReplyMenuExt::TextOf(ReplyKind kind) const
{
    return m_replyText[kind];
}

// Adds one kind to both submenus at the same position, taking two consecutive ids: sender first,
// then all.
HRESULT CReplyMenuExt::InsertReplyItems(HMENU popups[2], UINT position, ReplyKind kind, UINT *nextId, UINT *count)
{
    for (int cascade = 0; cascade < 2; ++cascade) {
        if (!InsertMenuW(popups[cascade], position, MF_BYPOSITION | MF_STRING, *nextId, TextOf(kind)))
            return E_FAIL;
        m_replyIds[cascade][kind] = (*nextId)++;
        ++*count;
    }
    return S_OK;
}

// Replaces the two items at position and position + 1, which must already be in the menu, and
// reuses their texts as the titles of the submenus.
HRESULT CReplyMenuExt::BuildReplySubmenus(HMENU menu, UINT position, DWORD policy, UINT *nextId, UINT *count)
{
    CString senderText;
    CString allText;
    // The conditions run left to right, so both texts are read before anything is deleted. After
    // the first deletion the second item has moved up, hence the same position twice.
    if (!Ui_GetMenuItemText(menu, position, &senderText, MF_BYPOSITION) ||
        !Ui_GetMenuItemText(menu, position + 1, &allText, MF_BYPOSITION) ||
        !DeleteMenu(menu, position, MF_BYPOSITION) || !DeleteMenu(menu, position, MF_BYPOSITION))
        return E_FAIL;
    // With policy 0 the two items come back greyed out and without submenus, so no reply ids are
    // given out.
    if (policy == 0) {
        InsertMenuW(menu, position, MF_BYPOSITION | MF_STRING, 0, senderText);
        InsertMenuW(menu, position + 1, MF_BYPOSITION | MF_STRING, 0, allText);
        EnableMenuItem(menu, position, MF_BYPOSITION | MF_GRAYED);
        EnableMenuItem(menu, position + 1, MF_BYPOSITION | MF_GRAYED);
        *count += 2;
        return S_OK;
    }
    HMENU popups[2] = {CreatePopupMenu(), CreatePopupMenu()};
    if (!popups[0] || !popups[1]) {
        for (HMENU popup : popups)
            if (popup)
                DestroyMenu(popup);
        return E_FAIL;
    }
    // Once inserted, the popups belong to the menu and are destroyed with it, so the later error
    // returns do not destroy them.
    InsertMenuW(menu, position, MF_BYPOSITION | MF_POPUP, UINT_PTR(popups[0]), senderText);
    InsertMenuW(menu, position + 1, MF_BYPOSITION | MF_POPUP, UINT_PTR(popups[1]), allText);

    const BOOL smsMessage = IsSmsTextMessage();
    const BOOL voiceMail = Config_GetDword(SETTING_DWORD_VOICEMAIL_REGISTERED) != 0;
    CString order;
    Config_GetString(smsMessage ? SETTING_STRING_SMS_REPLY_MENU_ORDER : SETTING_STRING_MMS_REPLY_MENU_ORDER, &order,
                     kSettingChars);
    // With no configured order, the message's own type comes first. For an SMS message and a first
    // free id of 100, the sender submenu gets 100 and 101, the other 102 and 103, and voice mail
    // 104 and 105.
    if (order.IsEmpty()) {
        const ReplyKind first = smsMessage ? REPLY_SMS : REPLY_MMS;
        const ReplyKind second = smsMessage ? REPLY_MMS : REPLY_SMS;
        // Ids run across the first cascade, then the second.
        const ReplyKind kinds[2] = {first, second};
        for (int cascade = 0; cascade < 2; ++cascade) {
            for (UINT i = 0; i < 2; ++i) {
                if (!InsertMenuW(popups[cascade], i, MF_BYPOSITION | MF_STRING, *nextId, TextOf(kinds[i])))
                    return E_FAIL;
                m_replyIds[cascade][kinds[i]] = (*nextId)++;
                ++*count;
            }
        }
        if (voiceMail)
            return InsertReplyItems(popups, 2, REPLY_VOICEMAIL, nextId, count);
        return S_OK;
    }
    UINT slot = 0;
    // Each name must be closed by a semicolon: "SMS;MMS;" gives two items per submenu, while
    // "SMS;MMS" gives just the first. An unknown name, or VoiceMail when none is registered, ends
    // the build and keeps the items already added.
    for (int start = 0, end; (end = order.Find(u';', start)) >= 0; start = end + 1) {
        const CString token = order.Mid(start, end - start);
        ReplyKind kind;
        if (lstrcmpW(token, u"SMS") == 0)
            kind = REPLY_SMS;
        else if (lstrcmpW(token, u"MMS") == 0)
            kind = REPLY_MMS;
        else if (lstrcmpW(token, u"VoiceMail") == 0 && voiceMail)
            kind = REPLY_VOICEMAIL;
        else
            return E_FAIL;
        HRESULT hr = InsertReplyItems(popups, slot++, kind, nextId, count);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

// Finding a reply id also records whether it came from the sender submenu. Both submenus show the
// same texts, so the id is the one thing that tells them apart.
const CString *CReplyMenuExt::CommandText(UINT_PTR id)
{
    if (id == m_settingsId && m_settingsId != kNoId)
        return &m_settingsText;
    for (int cascade = 0; cascade < 2; ++cascade) {
        for (int kind = 0; kind < REPLY_KINDS; ++kind) {
            if (m_replyIds[cascade][kind] != kNoId && m_replyIds[cascade][kind] == id) {
                m_replyToSender = cascade == 0;
                return &m_replyText[kind];
            }
        }
    }
    return nullptr;
}

// Offsets count from the first id of the last query, so 2 with a first id of 100 looks up 102.
LPCWSTR CReplyMenuExt::VerbOfOffset(UINT offset)
{
    const CString *text = CommandText(m_firstId + offset);
    return text ? LPCWSTR(*text) : nullptr;
}

HRESULT CReplyMenuExt::InvokeCommand(LPCMINVOKECOMMANDINFO info)
{
    if (!info)
        return E_POINTER;
    if (info->cbSize != sizeof(CMINVOKECOMMANDINFO))
        return E_INVALIDARG;
    LPCWSTR verb = info->lpVerb;
    // A verb given as a number is an offset; turning it into text also sets m_replyToSender, which
    // StartReply needs.
    if (IS_INTRESOURCE_VERB(verb))
        verb = VerbOfOffset(UINT(reinterpret_cast<ULONG_PTR>(verb)));
    if (!verb)
        return S_OK;
    for (int kind = 0; kind < REPLY_KINDS; ++kind) {
        // The empty test keeps an unloaded text from matching an empty verb.
        if (!m_replyText[kind].IsEmpty() && lstrcmpW(verb, m_replyText[kind]) == 0)
            return StartReply(verb);
    }
    if (!m_settingsText.IsEmpty() && lstrcmpW(verb, m_settingsText) == 0)
        return SettingsCommand_Run(info->hwnd);
    return S_OK;
}

// Empties the output first, so a caller that accepts a missing property finds an empty string. The
// text is copied before its buffer is freed.
HRESULT CReplyMenuExt::ReadText(ULONG tag, CString *out)
{
    out->Empty();
    LPSPropValue value = nullptr;
    HRESULT hr = GetOneProp(m_message, tag, &value);
    if (FAILED(hr))
        return hr;
    *out = value->Value.lpszW;
    MAPIFreeBuffer(value);
    return S_OK;
}

HRESULT CReplyMenuExt::ReadDword(ULONG tag, DWORD *out)
{
    LPSPropValue value = nullptr;
    HRESULT hr = GetOneProp(m_message, tag, &value);
    if (FAILED(hr))
        return hr;
    *out = DWORD(value->Value.l);
    MAPIFreeBuffer(value);
    return S_OK;
}

// A property the message lacks reads as empty; any other failed read ends
// the reply.
static HRESULT Optional(HRESULT hr)
{
    return hr == MAPI_E_NOT_FOUND ? S_OK : hr;
}

// Fills the recipients from the message's type, the reply's type and the submenu chosen. The cc
// list is filled just for a reply to all that is not SMS, on a message that is not SMS either.
HRESULT CReplyMenuExt::BuildReplyTo(BOOL smsReply, BOOL smsMessage, CString *to, CString *cc)
{
    HRESULT hr;
    if (m_replyToSender) {
        if (smsMessage) {
            if (FAILED(hr = Optional(ReadText(PR_SENDER_EMAIL_ADDRESS, to))))
                return hr;
            if (to->GetLength() > kMePrefixChars && lstrcmpW(to->Left(kMePrefixChars), kMePrefix) == 0)
                *to = to->Mid(kMePrefixChars, to->GetLength() - kMePrefixChars - 1);
            return S_OK;
        }
        if (FAILED(hr = Optional(ReadText(PR_MMS_FROM, to))))
            return hr;
        if (smsReply)
            KeepPhoneNumbers(to);
        return S_OK;
    }

    CString own;
    Sms_GetOwnNumber(&own);
    // The number in the settings stands in when the phone's own number comes back empty.
    if (own.IsEmpty())
        Config_GetString(SETTING_STRING_OWNER_TELEPHONE, &own, kSettingChars);
    if (smsMessage) {
        CString sender;
        if (FAILED(hr = Optional(ReadText(PR_SENDER_EMAIL_ADDRESS, &sender))))
            return hr;
        to->Empty();
        hr = ReadRecipients(m_message, to);
        // A message without recipients is no failure: the reply then goes to the sender alone.
        if (hr != MAPI_E_NO_RECIPIENTS) {
            if (FAILED(hr))
                return hr;
            Addr_RemoveNumberFromList(own, to);
        }
        *to += sender;
        return S_OK;
    }
    CString from;
    CString ccList;
    if (FAILED(hr = Optional(ReadText(PR_MMS_FROM, &from))) || FAILED(hr = Optional(ReadText(PR_MMS_TO, to))) ||
        FAILED(hr = Optional(ReadText(PR_MMS_CC, &ccList))))
        return hr;
    // The user's own number is taken out of both lists so that a reply to all does not come back
    // to them.
    Addr_RemoveNumberFromList(own, to);
    Addr_RemoveNumberFromList(own, &ccList);
    EndWithSemicolon(to);
    *to += from;
    // An SMS reply has no cc list, so those recipients join the main list, and entries that are
    // not phone numbers are dropped.
    if (smsReply) {
        EndWithSemicolon(to);
        *to += ccList;
        KeepPhoneNumbers(to);
        return S_OK;
    }
    DWORD state = 0;
    // The cc list is withheld for that one state; when the state cannot be read, the list is
    // passed on.
    if (FAILED(ReadDword(PR_MMS_MSG_STATE, &state)) || state != kMmsStateNotificationOnly)
        *cc = ccList;
    return S_OK;
}

HRESULT CReplyMenuExt::StartReply(LPCWSTR verb)
{
    // The kind is recognised by its text; whatever is neither SMS nor voice mail is treated as
    // MMS.
    const BOOL smsReply = lstrcmpW(verb, m_replyText[REPLY_SMS]) == 0;
    const BOOL voiceMailReply = !smsReply && lstrcmpW(verb, m_replyText[REPLY_VOICEMAIL]) == 0;
    const BOOL smsMessage = IsSmsTextMessage();
    HRESULT hr;

    CString subject;
    if (!smsReply) {
        // An SMS message has no subject read, so the prefix is applied to an empty string.
        if (!smsMessage && FAILED(hr = Optional(ReadText(PR_SUBJECT, &subject))))
            return hr;
        Msg_ApplyReplyForwardPrefix(MSG_PREFIX_REPLY, Res_LoadUiString(IDS_FORWARD_PREFIX),
                                    Res_LoadUiString(IDS_REPLY_PREFIX), &subject);
    }
    CString to;
    CString cc;
    if (FAILED(hr = BuildReplyTo(smsReply, smsMessage, &to, &cc)))
        return hr;

    CString msgClass = kSmsClass;
    // The SMS class is the starting value; the other two kinds take theirs from the settings.
    if (!smsReply)
        Config_GetString(voiceMailReply ? SETTING_STRING_VOICEMAIL_CLASS : SETTING_STRING_MMS_CLASS_NAME, &msgClass,
                         kSettingChars);

    MAILCOMPOSEMESSAGE request{};
    request.cbSize = sizeof request;
    request.dwFlags = 1;
    // The request holds pointers into the local strings, which must stay unchanged and alive until
    // MailComposeMessage returns.
    request.pszTo = to;
    request.pszAccount = kSmsAccount;
    request.pszMsgClass = msgClass;
    if (!cc.IsEmpty())
        request.pszCc = cc;
    if (smsReply) {
        ComRef<IMsgStore> store;
        // An SMS reply gets a body of one space when the account uses a signature but not on
        // replies.
        if (m_session && Store_OpenByDisplayName(m_session, store.Out(), kSmsAccount) &&
            Store_GetUseSignature(store.Get()) && !Store_GetUseSignatureOnReply(store.Get()))
            request.pszBody = u" ";
    } else {
        request.pszSubject = subject;
        Config_SetIpcMarker();
        // The bcc field carries a marker for the submenu used, not a recipient. The IPC marker is
        // set before the compose call is made.
        request.pszBcc = m_replyToSender ? REPLY_MARKER_SENDER : REPLY_MARKER_ALL;
    }
    return MailComposeMessage(&request);
}

void CReplyMenuExt::KeepPhoneNumbers(CString *list)
{
    EndWithSemicolon(list);
    // Deletes in place, so start stays put after a deletion and the length is read again each
    // time. If abc is refused, "123;abc;456" becomes "123;456;".
    for (int start = 0; start < list->GetLength();) {
        const int end = list->Find(u';', start);
        if (end < 0)
            break;
        if (Addr_IsValidPhoneNumber(list->Mid(start, end - start), TRUE, -1, -1)) {
            start = end + 1;
            continue;
        }
        list->Delete(start, end - start + 1);
    }
}

HRESULT ReplyMenuExt_Create(IContextMenu **out, int kind)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    auto *object = new (std::nothrow) CReplyMenuExt(kind);
    if (!object)
        return E_OUTOFMEMORY;
    HRESULT hr = object->Init();
    if (FAILED(hr)) {
        // Released like any other reference, so the destructor also takes the object off the live
        // count.
        object->Release();
        return hr;
    }
    *out = object;
    return S_OK;
}
