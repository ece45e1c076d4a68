#include "store/MessageOpening.h"

#include "core/framework/TransportMessages.h"
#include "core/net/TransportStart.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "store/MmsMessage.h"
#include "store/MsgProps.h"

namespace {

// The high half's bits an opened entry gets: the done bit of a message, the
// kind bit of a notification or report.
constexpr DWORD kStateDone = 0x0001;
constexpr DWORD kKindBitNotification = 0x0100;
constexpr DWORD kKindBitDeliveryReport = 0x0200;
constexpr DWORD kKindBitReadReport = 0x0400;
// X-Mms-Read-Status "Read", the status the read report carries.
constexpr int kReadStatusRead = 128;

DWORD HighHalf(CMsgProps *props)
{
    return props->GetFlags() >> 16;
}

// The class is the device's voice-mail class as the store spells it: a
// class that differs only in case is another class.
bool IsVoiceMailClass(CMsgProps *props)
{
    CString messageClass, voiceMail;
    props->GetMessageClass(&messageClass);
    Config_GetString(SETTING_STRING_VOICEMAIL_CLASS, &voiceMail, CONFIG_STRING_CHARS);
    return !voiceMail.IsEmpty() && wcscmp(messageClass, voiceMail) == 0;
}

void MarkMessageRead(CMsgProps *props)
{
    const DWORD high = HighHalf(props) | kStateDone | DWORD(props->GetReportSummary());
    const DWORD low = IsVoiceMailClass(props) ? MSGFLAG_VOICEMAIL | MSGFLAG_READ : MSGFLAG_READ;
    props->SetFlags(high << 16 | low, FALSE, FALSE);
}

// A notification or report keeps its state bits and gets its kind's bit.
void MarkKindRead(CMsgProps *props, DWORD kindBit)
{
    const DWORD high = (HighHalf(props) & MSGFLAGS_GROUP_STATE) | kindBit;
    props->SetFlags(high << 16 | MSGFLAG_READ, FALSE, FALSE);
}

// The request is cleared only once the transport has it: nothing the
// transport does at its start looks for pending read reports, so a request
// cleared without it would never be sent. Reading the message again once the
// transport runs sends it.
MSG_READ_REPORT RequestReadReport(CMMSMessage *message, CMsgProps *props)
{
    CString from;
    if (!props->GetReadReport() || !props->GetFrom(&from))
        return MSG_READ_REPORT_NONE;
    const HWND transport = Wnd_FindMainFrame();
    if (!transport)
        return MSG_READ_REPORT_PENDING;
    ULONG folder = 0;
    message->GetParentFolderTag(&folder);
    // The transport looks for the new box's entries in the Inbox.
    if (folder == PR_MMS_NEWBOX_ENTRYID)
        folder = PR_STORE_INBOX_ENTRYID;
    props->SetReadReport(FALSE);
    props->SetReportStatus(kReadStatusRead);
    if (PostMessageW(transport, WM_MMS_SEND_READ_REPORT, WPARAM(props->GetKey()), LPARAM(folder)))
        return MSG_READ_REPORT_REQUESTED;
    props->SetReadReport(TRUE);
    return MSG_READ_REPORT_PENDING;
}

}  // namespace

MSG_READ_REPORT Msg_MarkOpened(CMMSMessage *message)
{
    CMsgProps *props = message ? message->GetProps() : nullptr;
    if (!props)
        return MSG_READ_REPORT_NONE;
    switch (props->GetState()) {
    case MMS_KIND_MESSAGE:
    case MMS_KIND_VOICEMAIL:
        MarkMessageRead(props);
        return RequestReadReport(message, props);
    case MMS_KIND_NOTIFICATION:
        MarkKindRead(props, kKindBitNotification);
        // The transport counts what is unread.
        if (HWND transport = Wnd_FindMainFrame())
            PostMessageW(transport, WM_MMS_MESSAGE_READ, 0, 0);
        return MSG_READ_REPORT_NONE;
    case MMS_KIND_DELIVERY_REPORT:
        MarkKindRead(props, kKindBitDeliveryReport);
        return MSG_READ_REPORT_NONE;
    case MMS_KIND_READ_REPORT:
        MarkKindRead(props, kKindBitReadReport);
        return MSG_READ_REPORT_NONE;
    default:
        return MSG_READ_REPORT_NONE;
    }
}
