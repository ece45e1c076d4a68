/*
 * Turns a compose request into a COMPOSE_DECISION that either starts the form or refuses it.
 * Compose_DecideRequest resets the result, has the imported attachment judged, and then passes the
 * rest to AcceptRequest. That runs its checks in a fixed order: voice-mail body, state of the
 * source, capture request, reply marker, forward or edit. The first check that settles the request
 * returns, so the order decides which one wins. The steps share the out structure and the caller's
 * fields, whose texts are freed once they have served as signals rather than as content.
 */
#include "forms/compose/ComposeDecisions.h"

#include "core/framework/FrameworkDialogs.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/TransportMessages.h"
#include "core/net/Network.h"
#include "core/net/TransportStart.h"
#include "core/settings/ConfigMarkers.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/compose/CreationMode.h"
#include "forms/toolkit/FormSettings.h"
#include "forms/toolkit/StoreHelpers.h"
#include "forms/toolkit/UiHelpers.h"
#include "resources/tessaly_res.h"
#include "store/MmsGlobal.h"
#include "store/MmsMessage.h"
#include "store/MsgProps.h"

namespace {

constexpr int kStateNotification = 3;
constexpr int kStateDeliveryReport = 4;
constexpr int kStateReadReport = 5;
constexpr int kStateForwardStub = 6;

// Setting DefaultCreationMode.
constexpr DWORD kCreationRestricted = 0;
constexpr DWORD kCreationWarning = 1;
// Setting HideDlgControl: the creation-mode boxes leave out the explanation.
constexpr DWORD kHidePlainCreationText = 0x8;
// The occasion of a whole message judged as a compose request.
constexpr int kOccasionRequest = 3;

// Message dialog types and variants.
constexpr int kDialogOk = 0;
constexpr int kDialogYesNo = 4;
constexpr int kVariantShort = 1;
constexpr int kVariantTall = 2;

CString ReadString(int id)
{
    CString text;
    Config_GetString(id, &text, CONFIG_STRING_CHARS);
    return text;
}

void FreeText(LPWSTR *text)
{
    delete[] *text;
    *text = nullptr;
}

// Posted rather than sent, so the caller does not wait for the main frame to handle it; without a
// main frame nothing happens.
void PostFormOpened()
{
    if (HWND transport = Wnd_FindMainFrame())
        PostMessageW(transport, WM_MMS_FORM_OPENED, 0, 0);
}

// The foreground window is the owner, and the cursor goes back to the arrow before the dialog
// opens. The result is the button's id, which callers with a question compare with IDYES.
int ShowDialog(UINT textId, int type, int defaultResult, int variant)
{
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    return Ui_ShowMessageDialog(GetForegroundWindow(), Res_LoadUiString(textId), nullptr, type, defaultResult, TRUE,
                                variant);
}

int Box(CMMSGlobal *global, HWND owner, UINT textId, UINT flags)
{
    return global ? global->MessageBoxW(owner, textId, flags) : Ui_MessageBoxId(owner, textId, flags);
}

// What the user is told of an imported attachment that the request may not
// keep; FALSE refuses the request, TRUE goes on without the attachment's
// judgement standing in the way.
BOOL AcceptImport(int import)
{
    switch (import) {
    case COMPOSE_IMPORT_REFUSED:
        ShowDialog(IDS_COMPOSE_IMPORT_REFUSED, kDialogOk, IDOK, kVariantTall);
        return FALSE;
    case COMPOSE_IMPORT_DRM_LOCKED:
        ShowDialog(IDS_COMPOSE_IMPORT_DRM_LOCKED, kDialogOk, IDOK, kVariantTall);
        return FALSE;
    case COMPOSE_IMPORT_NO_PICTURES:
        ShowDialog(IDS_COMPOSE_IMPORT_NO_PICTURES, kDialogOk, IDOK, kVariantTall);
        return FALSE;
    case COMPOSE_IMPORT_NO_VIDEO:
        ShowDialog(IDS_COMPOSE_IMPORT_NO_VIDEO, kDialogOk, IDOK, kVariantTall);
        return FALSE;
    default:
        break;
    }
    // Results without a case above depend on the creation mode setting. In warning mode the user
    // is asked, and only Yes lets the attachment through; No is the preset answer. Restricted mode
    // shows a text and refuses.
    const BOOL tooLarge = import == COMPOSE_IMPORT_TOO_LARGE;
    const DWORD creationMode = Config_GetDword(SETTING_DWORD_DEFAULT_CREATION_MODE);
    if (creationMode == kCreationWarning) {
        const UINT question = tooLarge ? IDS_CREATION_ASK_INSERT_TOO_LARGE : IDS_CREATION_ASK_INSERT_NOT_CORE;
        return ShowDialog(question, kDialogYesNo, IDNO, kVariantShort) == IDYES;
    }
    if (creationMode == kCreationRestricted) {
        UINT text = IDS_COMPOSE_IMPORT_TOO_LARGE;
        if (!tooLarge) {
            text = Config_TestSettingBits(SETTING_BITS_HIDE_DLG_CONTROL, kHidePlainCreationText)
                       ? IDS_COMPOSE_IMPORT_NOT_CORE
                       : IDS_COMPOSE_IMPORT_NOT_CORE_EXPLAINED;
        }
        ShowDialog(text, kDialogOk, IDOK, kVariantShort);
    }
    return FALSE;
}

// Hands the content, part folder and size to the creation-mode check. A message without props is
// measured as size 0, and the check's verdict is returned as it is.
BOOL CheckLimits(CMMSMessage *message)
{
    CString folder;
    message->GetPartFolder(&folder);
    CMsgProps *props = message->GetProps();
    const DWORD size = props ? DWORD(props->GetSize()) : 0;
    return CreationMode_CheckMessageLimits(message->GetContent(FALSE), folder, size, GetForegroundWindow(),
                                           kOccasionRequest);
}

// The network a message came over, from its flags: 1 GSM, 2 CDMA, 0 none
// recorded.
int RecordedNetwork(CMMSMessage *message)
{
    CMsgProps *props = message ? message->GetProps() : nullptr;
    const DWORD flags = props ? props->GetFlags() : 0;
    // GSM is tested first, so a message with both flags counts as GSM.
    if (flags & MSGFLAG_GSM)
        return NET_GSM;
    if (flags & MSGFLAG_CDMA)
        return NET_CDMA;
    return 0;
}

// A forward or edit of a message never retrieved: only where the operator
// allows forwarding without download, and then the user may still have to
// agree. TRUE to go on.
BOOL AcceptUnretrieved(CMMSGlobal *global, CMMSMessage *message, CMMSMessage *source, int action, int state)
{
    const UINT refusal = action == COMPOSE_MODE_FORWARD ? IDS_COMPOSE_FORWARD_UNRETRIEVED : IDS_COMPOSE_EDIT_UNRETRIEVED;
    if (!Config_GetDword(SETTING_DWORD_ENABLE_FORWARD_WITHOUT_DOWNLOAD)) {
        Box(global, GetForegroundWindow(), refusal, MB_OK);
        return FALSE;
    }
    // An edit is never put to the user as a question: state 6 goes on, and a plain notification
    // (state 3) is refused with the same text as when the setting is off.
    if (action == COMPOSE_MODE_EDIT) {
        if (state == kStateForwardStub)
            return TRUE;
        Box(global, GetForegroundWindow(), refusal, MB_OK);
        return FALSE;
    }
    // With 1, the user is asked only when the phone's current network differs from the one
    // recorded on the source, or on the message if there is no source. A source flagged CDMA,
    // forwarded while on GSM, brings up the GSM question, and anything but Yes refuses. With 0 the
    // question comes regardless of network; other values go on without one.
    const DWORD multiNetwork = Config_GetDword(SETTING_DWORD_MULTI_NETWORK_FLAG);
    if (multiNetwork == 1) {
        const int current = Net_GetCurrentNetwork();
        if (current == RecordedNetwork(source ? source : message))
            return TRUE;
        const UINT question =
            current == NET_CDMA ? IDS_COMPOSE_FORWARD_OTHER_NETWORK_CDMA : IDS_COMPOSE_FORWARD_OTHER_NETWORK_GSM;
        return Box(global, GetForegroundWindow(), question, MB_YESNO) == IDYES;
    }
    if (multiNetwork == 0)
        return Box(global, GetForegroundWindow(), IDS_COMPOSE_FORWARD_WITHOUT_DOWNLOAD, MB_YESNO) == IDYES;
    return TRUE;
}

// A forward or edit the host handed over. TRUE to go on.
BOOL AcceptForwardOrEdit(CMMSGlobal *global, CMMSMessage *message, CMMSMessage *source, COMPOSE_DECISION *out)
{
    CMsgProps *props = message->GetProps();
    // With a source, AcceptRequest has already taken the state from it; otherwise the message
    // itself supplies the state, or 1 when it has no props.
    if (!source)
        out->state = props ? props->GetState() : 1;
    const int state = out->state;
    // A notification (state 3) skips both the copy and the limit check and goes straight to
    // AcceptUnretrieved. A forward stub (state 6) passes through all three when forwarded. The
    // copy must come before the limit check, which measures the message's content.
    if (out->action == COMPOSE_MODE_FORWARD && state != kStateNotification &&
        !Compose_CopyForwardContent(message, source, &out->filtered))
        return FALSE;
    if (state != kStateNotification && !CheckLimits(message))
        return FALSE;
    if ((state == kStateNotification || state == kStateForwardStub) &&
        !AcceptUnretrieved(global, message, source, out->action, state))
        return FALSE;
    // Only an edit is stopped here by the forward lock; a forward does not reach this test.
    if (out->action == COMPOSE_MODE_EDIT && message->IsForwardLocked()) {
        Box(global, GetForegroundWindow(), IDS_SEND_FORWARD_LOCKED, MB_OK);
        return FALSE;
    }
    return TRUE;
}

// The reply marker another component left with its request, read once: its
// Bcc names a reply, or an empty Bcc comes with a forward request in To.
// Anything else is a plain new message. TRUE to go on.
BOOL AcceptMarkedRequest(CMMSMessage *message, COMPOSE_FIELDS *fields, COMPOSE_DECISION *out)
{
    // Removed before any field is looked at, so whichever way this request ends, the next compose
    // does not find the marker.
    Config_DeleteIpcMarker();
    if (fields->bcc && lstrcmpW(fields->bcc, COMPOSE_REPLY_REQUEST) == 0) {
        out->mode = COMPOSE_MODE_REPLY;
        // The Bcc text was a signal, not an address; left in place it would reach the form as a
        // recipient.
        FreeText(&fields->bcc);
        return TRUE;
    }
    if (fields->bcc && lstrcmpW(fields->bcc, COMPOSE_REPLY_ALL_REQUEST) == 0) {
        out->mode = COMPOSE_MODE_REPLY_ALL;
        FreeText(&fields->bcc);
        return TRUE;
    }
    // A marker left over from a request nobody read, or an address that
    // happens to hold "=", must not cost the user a field or the message.
    const BOOL noBcc = !fields->bcc || !fields->bcc[0];
    if (!noBcc || !Compose_IsForwardRequest(fields->to))
        return TRUE;
    // To is freed only after parsing, which still reads it, and is freed even when parsing fails.
    // On success just the mode becomes forward; action stays new, so AcceptForwardOrEdit is not
    // run and the limits are checked here instead.
    const int parsed = Compose_ParseForwardRequest(message, fields->to, &out->filtered);
    FreeText(&fields->to);
    if (!parsed || !CheckLimits(message))
        return FALSE;
    out->mode = COMPOSE_MODE_FORWARD;
    return TRUE;
}

// Everything after the attachment's judgement; FALSE when refused.
BOOL AcceptRequest(CMMSGlobal *global, CMMSMessage *message, CMMSMessage *source, COMPOSE_FIELDS *fields,
                   LPCWSTR messageClass, COMPOSE_DECISION *out)
{
    // Refuses a new voice mail that comes with a body while the class is registered and text in
    // voice mail is not supported. All the conditions must hold; otherwise the request goes on to
    // the checks below.
    const CString voiceMailClass = ReadString(SETTING_STRING_VOICEMAIL_CLASS);
    if (lstrcmpW(messageClass, voiceMailClass) == 0 && Config_GetDword(SETTING_DWORD_VOICEMAIL_REGISTERED) &&
        out->action == COMPOSE_MODE_NEW && fields && fields->body &&
        !Config_GetDword(SETTING_DWORD_IS_VOICEMAIL_SUPPORT_TEXT)) {
        ShowDialog(IDS_COMPOSE_IMPORT_REFUSED, kDialogOk, IDOK, kVariantTall);
        return FALSE;
    }

    out->state = 1;
    if (source) {
        CMsgProps *props = source->GetProps();
        out->state = props ? props->GetState() : 1;
        // Delivery and read reports (states 4 and 5) cannot serve as a source.
        if (out->state == kStateDeliveryReport || out->state == kStateReadReport) {
            Box(global, Inbox_FindMessageList(), IDS_COMPOSE_REPORT_SOURCE, MB_OK);
            PostFormOpened();
            return FALSE;
        }
    }

    // Any value but -1 is a capture request and ends the judgement here, ahead of the marker and
    // forward checks. The body and Bcc are dropped so that they do not show up as message text or
    // recipient.
    out->startupAction = Compose_GetCaptureRequest(fields);
    if (out->startupAction != -1) {
        out->editMode = FALSE;
        FreeText(&fields->body);
        FreeText(&fields->bcc);
        return TRUE;
    }

    if (out->action == COMPOSE_MODE_NEW && fields && Config_ReadIpcMarker() != CONFIG_NO_IPC_MARKER)
        return AcceptMarkedRequest(message, fields, out);

    if (out->action == COMPOSE_MODE_FORWARD || out->action == COMPOSE_MODE_EDIT)
        return AcceptForwardOrEdit(global, message, source, out);
    return TRUE;
}

}  // namespace

CString Compose_CorrectMessageClass(LPCWSTR messageClass)
{
    const CString mmsClass = ReadString(SETTING_STRING_MMS_CLASS_NAME);
    // A null class is treated as empty and comes back as an empty string. Only an exact,
    // case-sensitive match with the suffix is shortened; other classes are returned unchanged.
    const CString given(messageClass ? messageClass : u"");
    if (lstrcmpW(given, mmsClass + u".NT") == 0)
        return mmsClass;
    return given;
}

void Compose_SetAllowedMedia(LPCWSTR messageClass)
{
    QVR_Global *global = QVR_Global::GetGlobal();
    if (!global)
        return;
    const CString mmsClass = ReadString(SETTING_STRING_MMS_CLASS_NAME);
    const CString vidraClass = ReadString(SETTING_STRING_VIDRA_CLASS_NAME);
    const BOOL cdma = Config_GetDword(SETTING_DWORD_IS_SUPPORT_CDMA) != 0;
    // The comparison is exact, so the class should already have been through
    // Compose_CorrectMessageClass: one still ending in ".NT" would not match the MMS class and
    // would keep video on a CDMA phone.
    global->m_bAllowVideo = !cdma || lstrcmpW(messageClass, mmsClass) != 0;
    global->m_bAllowPicture = lstrcmpW(messageClass, vidraClass) != 0;
    global->m_strFormsText.Empty();
}

void Compose_DecideRequest(CMMSGlobal *global, CMMSMessage *message, CMMSMessage *source, int action, int import,
                           COMPOSE_FIELDS *fields, LPCWSTR messageClass, COMPOSE_DECISION *out)
{
    *out = COMPOSE_DECISION{};
    out->action = action;
    // Both start as the caller's action, but a marked request later changes the mode alone.
    out->mode = action;
    if (!message) {
        out->refused = TRUE;
        return;
    }
    // The range test relies on the order of the COMPOSE_IMPORT_* values. An edit with such a
    // result becomes a new message even if the user accepts, so the edit checks no longer apply to
    // it. A forward's import result is not judged.
    if ((action == COMPOSE_MODE_NEW || action == COMPOSE_MODE_EDIT) && import >= COMPOSE_IMPORT_REFUSED &&
        import <= COMPOSE_IMPORT_NOT_CORE) {
        out->action = COMPOSE_MODE_NEW;
        out->mode = COMPOSE_MODE_NEW;
        if (!AcceptImport(import)) {
            out->refused = TRUE;
            return;
        }
    }
    out->refused = !AcceptRequest(global, message, source, fields, messageClass ? messageClass : u"", out);
}
