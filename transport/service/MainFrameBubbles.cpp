// The bubbles that tell the user about new messages, voice mail,
// notifications and reports, with the picture of a sender the user knows,
// and what their buttons, menus and links ask of the frame.
#include <memory>

#include "core/address/Address.h"
#include "core/address/AddressCheck.h"
#include "core/address/ContactFinder.h"
#include "core/files/PathUtils.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/TransportMessages.h"
#include "core/framework/UiUtils.h"
#include "core/net/DeviceState.h"
#include "core/net/MessageTime.h"
#include "core/net/Network.h"
#include "core/pim/Poom.h"
#include "core/settings/Settings.h"
#include "media/PhotoFiles.h"
#include "platform/comref.h"
#include "platform/user.h"
#include "resources/tessaly_res.h"
#include "store/MessageText.h"
#include "store/MmsMessage.h"
#include "store/StoreSession.h"
#include "transport/service/MainFrame.h"
#include "transport/service/MsgIdQueue.h"
#include "transport/service/NotifyBubbles.h"

namespace {

// Message kinds, the low half of a message's flags.
constexpr int kKindMessage = 1;
// These kinds are compared with what GetState() returns, and IsPendingOfType groups the last two
// together as reports.
constexpr int kKindNotification = 3;
constexpr int kKindDeliveryReport = 4;
constexpr int kKindReadReport = 5;

// State groups of the high half.
constexpr DWORD kStateDone = 0x10000;
// A notification in either of these two states already has a retrieve under way, so
// RetrieveIfUnread passes it over.
constexpr DWORD kStateQueued = 0x20000;
constexpr DWORD kStateRunning = 0x40000;
constexpr DWORD kStateNotificationHandled = 0x1000000;

// The pending types of FindSinglePending.
constexpr int kPendingNotifications = 1;
constexpr int kPendingReports = 2;

// The CreateMessageFolder bits of the new box and the report box.
constexpr DWORD kNewBoxBit = 0x1;
constexpr DWORD kReportBoxBit = 0x2;

// Report statuses as the network gives them: the first delivery status and
// the first read status.
constexpr int kFirstReportStatus = 128;
// Both last statuses are inclusive: delivery runs from 128 to 132, five values, and read from 128
// to 129, two values.
constexpr int kLastDeliveryStatus = 132;
constexpr int kLastReadStatus = 129;

// The bubble of each new-entry list (MSGID_LIST).
constexpr int kListKinds[MSGID_LIST_COUNT] = {NOTIFY_KIND_NEW_MESSAGE, NOTIFY_KIND_NOTIFICATION,
                                              NOTIFY_KIND_NEW_REPORT, NOTIFY_KIND_NEW_VOICEMAIL};

bool Setting(int id)
{
    return Config_GetDword(id) != 0;
}

bool IsUnread(CMsgProps *props)
{
    return !(props->GetFlags() & MSGFLAG_READ);
}

// Picks the separate box when its setting bit is on and the Inbox otherwise. New messages and
// reports can therefore lie in the same folder, and whoever walks it has to filter by kind.
ULONG FolderByBit(DWORD bit, ULONG box)
{
    return Config_TestSettingBits(SETTING_BITS_CREATE_MESSAGE_FOLDER, bit) ? box : PR_STORE_INBOX_ENTRYID;
}

// A heap entry id of a new-entry post, freed when the handler is done.
struct PostedEntry {
    // Takes over the pointer packed in wParam. The poster has to hand over a heap SBinary and must
    // not free it once the post has succeeded.
    explicit PostedEntry(WPARAM wParam) : id(reinterpret_cast<SBinary *>(wParam)) {}
    ~PostedEntry() { SBinary_Delete(id); }
    // A copy would free the same id twice.
    PostedEntry(const PostedEntry &) = delete;
    PostedEntry &operator=(const PostedEntry &) = delete;
    SBinary *id;
};

// Whether the message is one the user has not looked at of the pending type.
bool IsPendingOfType(CMMSMessage *message, int type)
{
    CMsgProps *props = message->GetProps();
    const int kind = props->GetState();
    // A type other than kPendingNotifications is treated as reports, which covers delivery and
    // read reports alike.
    const bool wanted = type == kPendingNotifications
                            ? kind == kKindNotification
                            : (kind == kKindDeliveryReport || kind == kKindReadReport);
    // The kind and the read flag are tested first, so the stored message is opened just for
    // candidates that pass both.
    if (!wanted || !IsUnread(props))
        return false;
    // A message that can't be opened counts as not pending, the same as one of a foreign class.
    ComRef<IMessage> stored(message->OpenMapiMessage());
    return stored && Msg_IsOwnMessageClass(stored.Get());
}

// The report's status as its template; 0 for a status without one.
UINT ReportTemplate(int kind, int status)
{
    // The offset from the first status picks the string, so the string ids must stay consecutive
    // and in status order. Delivery status 130 gives IDS_REPORT_DELIVERY_EXPIRED + 2, while 133
    // falls through to 0.
    if (kind == kKindDeliveryReport && status >= kFirstReportStatus && status <= kLastDeliveryStatus)
        return IDS_REPORT_DELIVERY_EXPIRED + UINT(status - kFirstReportStatus);
    // Read status 129 gives IDS_REPORT_READ + 1. The same number means something else for a
    // delivery report, hence the test of the kind.
    if (kind == kKindReadReport && status >= kFirstReportStatus && status <= kLastReadStatus)
        return IDS_REPORT_READ + UINT(status - kFirstReportStatus);
    return 0;
}

// The report's recipients as the user knows them: bare addresses without
// country code when so configured, shown by contact name, no trailing ';'.
CString ReportAddresses(CMsgProps *props)
{
    // GetRecipientNames fills all three lists, but the report text is built from the To list
    // alone.
    CString to, cc, bcc;
    props->GetRecipientNames(&to, &cc, &bcc);
    const bool removeCountryCode = Setting(SETTING_DWORD_ENABLE_REMOVE_COUNTRY_CODE);
    CString bare;
    // Walks the list by its ';' marks. For "a;b" the first pass takes "a" and sets start to 2; the
    // second finds no mark, takes "b" up to the end and sets start to 4, past the length of 3,
    // which ends the loop.
    for (int start = 0; start < to.GetLength();) {
        int end = to.Find(u';', start);
        if (end < 0)
            end = to.GetLength();
        CString entry = to.Mid(start, end - start);
        start = end + 1;
        Addr_StripDisplayName(&entry);
        if (removeCountryCode)
            Addr_StripCountryCode(&entry);
        // Doubled or trailing separators, and entries with nothing left after stripping, would
        // otherwise add a lone ';'.
        if (entry.IsEmpty())
            continue;
        bare += entry;
        bare += u';';
    }
    CString named;
    // If the contact names can't be put in, the bare addresses are shown instead.
    if (!Addr_FormatWithContactNames(bare, &named, FALSE, FALSE))
        named = bare;
    // The empty test has to come first, since the index would be -1 for an empty string.
    if (!named.IsEmpty() && named[named.GetLength() - 1] == u';')
        named = named.Left(named.GetLength() - 1);
    return named;
}

void FormatReportTime(CMsgProps *props, CString *date, CString *time)
{
    // The converted time is a heap object owned here. Without it, or without the resource module,
    // both strings stay as the caller passed them, which is empty for ReportItemTexts.
    std::unique_ptr<SYSTEMTIME> when(Time_SecondsToSystemTime(props->GetDate(), props));
    CResModule *resources = QVR_Global::GetGlobal()->m_pResModule;
    if (!when || !resources)
        return;
    resources->FormatDate(date, when->wYear, when->wMonth, when->wDay);
    resources->FormatTime(time, when->wHour, when->wMinute, when->wSecond);
}

// A single new message's body format. Voice mail shares it, but its links
// must view and dismiss the voice mail, not the messages.
CString SingleEntryFormat(UINT id, BOOL voiceMail)
{
    CString format = Res_LoadUiString(id);
    if (voiceMail) {
        // The quotes are part of the search text, so a longer command number that merely begins
        // with 140 or 141 is left alone.
        format.Replace(u"\"cmd:140\"", u"\"cmd:1490\"");
        format.Replace(u"\"cmd:141\"", u"\"cmd:1491\"");
    }
    return format;
}

CString SubjectOrDefault(const CString &subject)
{
    return subject.IsEmpty() ? Res_LoadUiString(IDS_BUBBLE_NO_SUBJECT) : subject;
}

}  // namespace

LRESULT CMainFrame::OnNewMessage(WPARAM wParam, LPARAM lParam)
{
    // The guard lives until the return, so the id stays valid for the whole of ShowNewEntryBubble
    // and is freed whichever way that ends. A nonzero lParam asks for the bubble to be announced.
    PostedEntry entry(wParam);
    return ShowNewEntryBubble(entry.id, lParam != 0, MSGID_LIST_MESSAGES);
}

LRESULT CMainFrame::OnNewNotification(WPARAM wParam, LPARAM lParam)
{
    PostedEntry entry(wParam);
    return ShowNewEntryBubble(entry.id, lParam != 0, MSGID_LIST_NOTIFICATIONS);
}

LRESULT CMainFrame::OnNewReport(WPARAM wParam, LPARAM lParam)
{
    PostedEntry entry(wParam);
    return ShowNewEntryBubble(entry.id, lParam != 0, MSGID_LIST_REPORTS);
}

LRESULT CMainFrame::OnNewVoiceMail(WPARAM wParam, LPARAM lParam)
{
    PostedEntry entry(wParam);
    return ShowNewEntryBubble(entry.id, lParam != 0, MSGID_LIST_VOICEMAIL);
}

// Shows, updates or removes the bubble of one new-entry list. An empty list removes the bubble;
// otherwise the text is built by kind and goes out as a fresh show or as a quiet update. FALSE
// means that no text was put up.
BOOL CMainFrame::ShowNewEntryBubble(const SBinary *entryId, BOOL announce, int list)
{
    // The list number indexes kListKinds and the two tables below, so it is checked before its
    // first use.
    if (list < 0 || list >= MSGID_LIST_COUNT || !m_pBubbles)
        return FALSE;
    const int kind = kListKinds[list];
    int count = MsgIdQueue_GetCount(list);
    if (count == 0) {
        // Reports have no picture.
        int *shown[MSGID_LIST_COUNT] = {&m_bMessageBubbleShown, &m_bSingleNotification, &m_bReportBubbleShown,
                                        &m_bVoiceMailBubbleShown};
        CString *photos[MSGID_LIST_COUNT] = {&m_strMessagePhoto, &m_strNotificationPhoto, nullptr,
                                             &m_strVoiceMailPhoto};
        DropBubble(kind, shown[list], photos[list]);
        return TRUE;
    }

    // Owned here because Show gets the bare pointer further down; the message must live until that
    // call is over.
    std::unique_ptr<CMMSMessage> message;
    CString subject;
    CString sender;
    // An empty id is allowed and leaves subject and sender empty. An id whose message can't be
    // opened ends the call without a bubble.
    if (entryId && entryId->cb) {
        message.reset(OpenJobMessage(entryId));
        if (!message)
            return FALSE;
        // Reports get their text from the store through ReportTexts, so the subject and sender of
        // this entry aren't needed.
        if (list != MSGID_LIST_REPORTS) {
            message->GetProps()->GetSubject(&subject);
            message->GetProps()->GetFrom(&sender);
        }
    }

    CString body;
    BOOL built = FALSE;
    switch (list) {
    case MSGID_LIST_MESSAGES:
        built = MessageTexts(subject, sender, count, FALSE, &body);
        m_bMessageBubbleShown = 1;
        // OnViewMessages reads this subject back to find the custom folder to open.
        m_pBubbles->SetKeptSubject(subject);
        break;
    case MSGID_LIST_NOTIFICATIONS:
        // The old picture goes before the texts are built, because NotificationTexts may put a new
        // path in the same field and the old one would be lost.
        DeletePhotoFolder(&m_strNotificationPhoto);
        built = NotificationTexts(count, subject, sender, &body);
        break;
    case MSGID_LIST_REPORTS:
        // Replaces the queue's count with the number of unread reports found in the store, so the
        // test for several below follows the store.
        built = ReportTexts(&count, &body);
        m_bReportBubbleShown = built;
        break;
    // After the range check at the top, voice mail is the one list left for this case.
    default:
        built = MessageTexts(subject, sender, count, TRUE, &body);
        m_bVoiceMailBubbleShown = 1;
        break;
    }
    if (!built)
        return FALSE;

    const BOOL several = count > 1;
    if (announce)
        m_pBubbles->Show(kind, message.get(), 0, body, 0, SHNF_DISPLAYON, several);
    else
        m_pBubbles->Update(kind, body, 0, several);
    // The entry a view command opens; a show of a new bubble starts without.
    if (entryId && entryId->cb)
        m_pBubbles->SetPendingEntry(kind, entryId);
    return TRUE;
}

// Adds the platform's own unread count to that of the custom folders, so 3 and 2 give 5. A result
// of -1 means the platform count can't be read, and callers then go by the queue.
int CMainFrame::UnreadMessagesTotal()
{
    DWORD platform = 0;
    if (Reg_ReadUserDword(SMS_UNREAD_KEY, SMS_UNREAD_VALUE, &platform) != ERROR_SUCCESS)
        return -1;
    int custom = 0;
    GetCustomFoldersUnread(&custom);
    return int(platform) + custom;
}

// Uses -1 for an unknown count, as UnreadMessagesTotal does; a missing store counts as unknown
// too.
int CMainFrame::UnreadVoiceMailTotal()
{
    int unread = 0;
    if (!m_pStore || FAILED(m_pStore->GetUnreadCount(PR_MMS_VOICEMAIL_ENTRYID, &unread)))
        return -1;
    return unread;
}

// Writes the picture of a known sender to a temporary file and returns its path and height. Both
// outputs are set on success alone, so after FALSE the caller still has its old values. On success
// the file belongs to the caller, who removes it with DeletePhotoFolder.
BOOL CMainFrame::MakeSenderPhoto(const CString &sender, BOOL notification, CString *photo, int *height)
{
    if (!QVR_Global::GetGlobal()->m_pContactHelper || sender.IsEmpty())
        return FALSE;
    CString address = sender;
    Addr_StripDisplayName(&address);
    CONTACT_INFO contact;
    // The display name is stripped first, since the lookup goes by the bare address, and the form
    // of the address decides whether e-mail or phone entries are searched.
    if (!Contact_Lookup(address, Addr_IsEmail(address) ? CONTACT_KIND_EMAIL : CONTACT_KIND_PHONE, &contact))
        return FALSE;
    CString path;
    Path_GetNotifyTempFile(&path, notification);
    if (!Path_MakeUniqueFileName(&path))
        return FALSE;
    QVR_Poom contacts(POOM_CONTACTS);
    if (!contacts.Initialize() || !contacts.GetPhotoByContact(contact.oid, path)) {
        // A contact without a picture leaves no half-written file behind.
        if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES)
            DeletePhotoFolder(&path);
        return FALSE;
    }
    // Zeroed so that the height is 0 rather than garbage if the picture info isn't filled in.
    int size[2] = {};
    Image_GetPhotoInfo(path, size);
    *photo = path;
    *height = size[1];
    return TRUE;
}

// Builds the text for new messages or voice mail: a count for two or more unread, otherwise the
// subject and sender, with a picture if there is one. The single form also stores what it showed,
// which UpdateRotatedBubbles later feeds back in.
BOOL CMainFrame::MessageTexts(const CString &subject, const CString &sender, int count, BOOL voiceMail,
                              CString *body)
{
    int total = voiceMail ? UnreadVoiceMailTotal() : UnreadMessagesTotal();
    if (total == -1)
        total = count;
    // The unread total decides, not the number of new entries. With one new message and five
    // unread the text says 5, and the stored subject and sender stay as they were.
    if (total >= 2) {
        if (!voiceMail) {
            body->Format(Res_LoadUiString(IDS_BUBBLE_MESSAGES_COUNT), total);
            return !body->IsEmpty();
        }
        CString prompt;
        Config_GetString(SETTING_STRING_NEW_VMAIL_PROMPT, &prompt,
                         Config_StringCapacity(SETTING_STRING_NEW_VMAIL_PROMPT));
        body->Format(Res_LoadUiString(IDS_BUBBLE_VOICEMAIL_COUNT), total, static_cast<LPCWSTR>(prompt));
        return !body->IsEmpty();
    }

    // A copy is taken before the fields are set, as on rotation the arguments are references to
    // those same fields. The default text is stored in place of an empty subject, so the later
    // test for an empty subject doesn't skip the redraw.
    CString shown = SubjectOrDefault(subject);
    (voiceMail ? m_strLastVoiceMailSubject : m_strLastSubject) = shown;
    (voiceMail ? m_strLastVoiceMailSender : m_strLastSender) = sender;
    CString *photoField = voiceMail ? &m_strVoiceMailPhoto : &m_strMessagePhoto;
    CString photo;
    int height = 0;
    const BOOL picture = MakeSenderPhoto(sender, FALSE, &photo, &height);
    CString display;
    // This call gets the shown subject by pointer and can change it. The fields were filled before
    // it, so a redraw starts from the unformatted text.
    Bubble_FormatSubjectAndSender(&shown, sender, &display, picture);
    if (picture) {
        *photoField = photo;
        // The arguments have to match the template's placeholders in order and type, which the
        // compiler doesn't check; the height appears twice. The casts are there because a variable
        // argument list needs plain string pointers.
        body->Format(SingleEntryFormat(IDS_BUBBLE_MESSAGE_PHOTO, voiceMail), height, static_cast<LPCWSTR>(shown),
                     static_cast<LPCWSTR>(display), static_cast<LPCWSTR>(Bubble_EscapeHtml(photo)), height);
    } else {
        body->Format(SingleEntryFormat(IDS_BUBBLE_MESSAGE_TEXT, voiceMail), static_cast<LPCWSTR>(shown),
                     static_cast<LPCWSTR>(display));
    }
    return !body->IsEmpty();
}

// Builds the notification text from the queue's count, with a roaming note added when roaming. It
// also sets m_bSingleNotification, which decides whether rotation rebuilds the bubble. A count of
// 0 takes the single form as well.
BOOL CMainFrame::NotificationTexts(int count, const CString &subject, const CString &sender, CString *body)
{
    const BOOL roaming = Net_IsRoaming(FALSE);
    CString roamingNote;
    if (roaming)
        roamingNote = Res_LoadUiString(IDS_BUBBLE_ROAMING_NOTE);
    if (count >= 2) {
        m_bSingleNotification = 0;
        body->Format(Res_LoadUiString(IDS_BUBBLE_NOTIFICATIONS_COUNT), count);
    } else {
        m_bSingleNotification = 1;
        CString shown = SubjectOrDefault(subject);
        CString photo;
        int height = 0;
        const BOOL picture = MakeSenderPhoto(sender, TRUE, &photo, &height);
        CString display;
        Bubble_FormatSubjectAndSender(&shown, sender, &display, picture);
        // In the picture layout the note goes into the sender text before formatting. The early
        // return keeps the common code at the end from adding it a second time.
        if (picture) {
            if (roaming)
                display += u"<br><br>" + roamingNote;
            m_strNotificationPhoto = photo;
            body->Format(Res_LoadUiString(IDS_BUBBLE_NOTIFICATION_PHOTO), height, static_cast<LPCWSTR>(shown),
                         static_cast<LPCWSTR>(display), static_cast<LPCWSTR>(Bubble_EscapeHtml(photo)), height);
            return !body->IsEmpty();
        }
        body->Format(Res_LoadUiString(IDS_BUBBLE_NOTIFICATION_TEXT), static_cast<LPCWSTR>(shown),
                     static_cast<LPCWSTR>(display));
    }
    if (roaming)
        *body += u"<br>" + roamingNote;
    return !body->IsEmpty();
}

// Rebuilds the notification text for a message already at hand. The null check comes before the
// old picture is deleted, so a message that couldn't be opened leaves the current picture in
// place.
BOOL CMainFrame::BuildNotificationTexts(CMMSMessage *message, CString *body)
{
    if (!message || !body)
        return FALSE;
    CString subject;
    CString sender;
    message->GetProps()->GetSubject(&subject);
    message->GetProps()->GetFrom(&sender);
    DeletePhotoFolder(&m_strNotificationPhoto);
    return NotificationTexts(MsgIdQueue_GetCount(MSGID_LIST_NOTIFICATIONS), subject, sender, body);
}

// Counts the unread reports in the store and words the text to match: the full report for one, a
// number for more. With none it returns FALSE and leaves the body untouched.
BOOL CMainFrame::ReportTexts(int *count, CString *body)
{
    PENDING_ITEM single;
    *count = FindSinglePending(kPendingReports, &single);
    if (*count == 1)
        *body = single.text;
    else if (*count > 1)
        body->Format(Res_LoadUiString(IDS_BUBBLE_REPORTS_COUNT), *count);
    return *count > 0;
}

BOOL CMainFrame::ReportItemTexts(CMMSMessage *report, PENDING_ITEM *item)
{
    CMsgProps *props = report->GetProps();
    CString quoted;
    // The quotes and the trailing space belong to the subject, so a report without one shows
    // neither.
    if (!item->subject.IsEmpty())
        quoted = u"\"" + item->subject + u"\" ";
    // A status outside the known ranges gives template 0 and so an empty text to expand.
    const UINT templateId = ReportTemplate(item->kind, props->GetReportStatus());
    item->text = templateId ? Res_LoadUiString(templateId) : CString();
    CString date;
    CString time;
    FormatReportTime(props, &date, &time);
    Bubble_ExpandReportText(&item->text, quoted, ReportAddresses(props), date, time);
    return TRUE;
}

// Counts the unread entries of a type and, if there is exactly one, fills in its details. As a
// side effect every match is offered to the new-entry queue. Callers that need just the count or
// the queue pass null for the details.
int CMainFrame::FindSinglePending(int type, PENDING_ITEM *single)
{
    const ULONG folder = type == kPendingReports ? FolderByBit(kReportBoxBit, PR_MMS_REPORTBOX_ENTRYID)
                                                 : FolderByBit(kNewBoxBit, PR_MMS_NEWBOX_ENTRYID);
    const int list = type == kPendingReports ? MSGID_LIST_REPORTS : MSGID_LIST_NOTIFICATIONS;
    int found = 0;
    std::unique_ptr<CMMSMessage> first;
    ForEachInFolder(folder, [&](CMMSMessage *message, BOOL *kept) {
        if (!IsPendingOfType(message, type))
            return found;
        // Starts out empty because SBinary_Free runs even when no entry id could be read.
        SBinary id = {};
        if (message->GetProps()->GetEntryId(&id))
            MsgIdQueue_Add(&id, list, FALSE);
        SBinary_Free(&id);
        // The first match is taken over from the walk, which the kept flag tells it. A second
        // match drops it again, as details are given for a lone entry and not for several.
        if (++found == 1) {
            first.reset(message);
            *kept = TRUE;
        } else {
            first.reset();
        }
        return found;
    });
    if (found != 1 || !single)
        return found;
    CMsgProps *props = first->GetProps();
    single->kind = props->GetState();
    props->GetSubject(&single->subject);
    if (type == kPendingReports)
        ReportItemTexts(first.get(), single);
    else
        props->GetFrom(&single->sender);
    return found;
}

// Queues the download of an unread notification, or with markOnly just updates its flags. The
// return value tells whether a download was queued, so marking alone gives FALSE.
BOOL CMainFrame::RetrieveIfUnread(CMMSMessage *message, BOOL markOnly)
{
    CMsgProps *props = message ? message->GetProps() : nullptr;
    // Leaving out queued and running notifications prevents a second job for the same message.
    if (!props || props->GetState() != kKindNotification || !IsUnread(props) ||
        (props->GetFlags() & (kStateQueued | kStateRunning)))
        return FALSE;
    BOOL queued = FALSE;
    if (!markOnly) {
        QueueRetrieve(message, FALSE, FALSE);
        queued = TRUE;
    }
    props->SetFlags(0, FALSE, TRUE);
    return queued;
}

int CMainFrame::RetrieveUnreadNotifications(BOOL markOnly)
{
    ULONG folder = 0;
    GetNotificationFolder(&folder);
    return ForEachInFolder(folder, [this, markOnly](CMMSMessage *message, BOOL *) {
        return RetrieveIfUnread(message, markOnly);
    });
}

LRESULT CMainFrame::OnRepostNewMessage(WPARAM wParam, LPARAM lParam)
{
    SBinary id = {};
    if (!FindEntryId(DWORD(wParam), ULONG(lParam), &id))
        return 0;
    // The id travels in a posted message and is read after this handler has returned, so it needs
    // a heap copy of its own.
    SBinary *copy = SBinary_New(&id);
    SBinary_Free(&id);
    // Once the post succeeds, the copy belongs to OnNewMessage, which frees it. If the post fails
    // nobody receives it, so it is deleted here. The 1 asks for the bubble to be announced.
    if (copy && !PostMessage(WM_MMS_NEW_MESSAGE, reinterpret_cast<WPARAM>(copy), 1))
        SBinary_Delete(copy);
    return 0;
}

LRESULT CMainFrame::OnWarning(WPARAM wParam, LPARAM)
{
    if (!m_pBubbles)
        return 0;
    const int code = int(wParam);
    // The result of Show is kept as the flag, so after a failed show the next warning tries to
    // show again instead of updating a bubble that isn't there.
    if (m_bWarningShown)
        m_pBubbles->Update(NOTIFY_KIND_WARNING, nullptr, code, FALSE);
    else
        m_bWarningShown = m_pBubbles->Show(NOTIFY_KIND_WARNING, nullptr, 0, nullptr, code, SHNF_FORCEMESSAGE, FALSE);
    return 0;
}

LRESULT CMainFrame::OnClearProgress(WPARAM, LPARAM)
{
    // Sending and receiving share the progress bubble, but DropBubble clears one flag, so the
    // other is cleared by hand.
    m_bSending = 0;
    DropBubble(NOTIFY_KIND_PROGRESS, &m_bReceiving, nullptr);
    return 0;
}

LRESULT CMainFrame::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (Ui_OrientationChanged(wParam, &m_bPortrait))
        UpdateRotatedBubbles();
    return 0;
}

// Builds the texts of the visible bubbles again after the screen has turned. It uses Update
// throughout, so nothing is announced anew, and a text that can't be built leaves its bubble as it
// was.
void CMainFrame::UpdateRotatedBubbles()
{
    if (!m_pBubbles)
        return;
    if (m_bSending || m_bReceiving)
        m_pBubbles->Update(NOTIFY_KIND_PROGRESS, nullptr, 0, FALSE);
    CString body;
    if (m_bSingleNotification) {
        // If the entry can't be opened the builder gets null and returns FALSE, which skips the
        // update.
        std::unique_ptr<CMMSMessage> pending(OpenJobMessage(m_pBubbles->GetPendingEntry(NOTIFY_KIND_NOTIFICATION)));
        if (BuildNotificationTexts(pending.get(), &body))
            m_pBubbles->Update(NOTIFY_KIND_NOTIFICATION, body, 0, FALSE);
    }
    int reports = 0;
    if (m_bReportBubbleShown && ReportTexts(&reports, &body))
        m_pBubbles->Update(NOTIFY_KIND_NEW_REPORT, body, 0, reports > 1);
    // Without a remembered subject and sender there is nothing to rebuild the single form from, so
    // the bubble stays as it is.
    if (m_bMessageBubbleShown && !m_strLastSubject.IsEmpty() && !m_strLastSender.IsEmpty()) {
        // Deleted first, because MessageTexts may write a new picture and overwrite the path in
        // this field.
        DeletePhotoFolder(&m_strMessagePhoto);
        const int count = MsgIdQueue_GetCount(MSGID_LIST_MESSAGES);
        if (MessageTexts(m_strLastSubject, m_strLastSender, count, FALSE, &body))
            m_pBubbles->Update(NOTIFY_KIND_NEW_MESSAGE, body, 0, count > 1);
    }
    if (m_bVoiceMailBubbleShown && Setting(SETTING_DWORD_IS_VOICEMAIL_TYPE_VALID) &&
        !m_strLastVoiceMailSubject.IsEmpty() && !m_strLastVoiceMailSender.IsEmpty()) {
        DeletePhotoFolder(&m_strVoiceMailPhoto);
        const int count = MsgIdQueue_GetCount(MSGID_LIST_VOICEMAIL);
        if (MessageTexts(m_strLastVoiceMailSubject, m_strLastVoiceMailSender, count, TRUE, &body))
            m_pBubbles->Update(NOTIFY_KIND_NEW_VOICEMAIL, body, 0, count > 1);
    }
}

// Removes a bubble whether or not its flag is set, clears the flag and deletes the picture.
// Bubbles without a flag or a picture pass null, so DeletePhotoFolder gets null for those.
void CMainFrame::DropBubble(int kind, int *shown, CString *photo)
{
    if (shown)
        *shown = 0;
    if (m_pBubbles)
        m_pBubbles->Remove(kind);
    DeletePhotoFolder(photo);
}

// Acts just when the flag is set. Unlike DropBubble it reads the flag without a null check, so a
// bubble without one has to go through DropBubble.
void CMainFrame::DismissBubble(int kind, int *shown, CString *photo)
{
    if (*shown)
        DropBubble(kind, shown, photo);
}

void CMainFrame::DismissSingleNotification()
{
    DismissBubble(NOTIFY_KIND_NOTIFICATION, &m_bSingleNotification, &m_strNotificationPhoto);
}

LRESULT CMainFrame::OnDismissError(WPARAM, LPARAM)
{
    DropBubble(NOTIFY_KIND_ERROR, &m_bErrorBubbleShown, nullptr);
    return 0;
}

LRESULT CMainFrame::OnDismissSendFailed(WPARAM, LPARAM)
{
    DropBubble(NOTIFY_KIND_SEND_FAILED, &m_bSendFailureShown, nullptr);
    return 0;
}

LRESULT CMainFrame::OnDismissRetrieveFailed(WPARAM, LPARAM)
{
    DropBubble(NOTIFY_KIND_RETRIEVE_FAILED, &m_bRetrieveFailureShown, nullptr);
    return 0;
}

LRESULT CMainFrame::OnDismissSent(WPARAM, LPARAM)
{
    DropBubble(NOTIFY_KIND_SENT, nullptr, nullptr);
    return 0;
}

LRESULT CMainFrame::OnDismissWarning(WPARAM, LPARAM)
{
    DismissBubble(NOTIFY_KIND_WARNING, &m_bWarningShown, nullptr);
    return 0;
}

LRESULT CMainFrame::OnRetrieveNow(WPARAM, LPARAM)
{
    DismissSingleNotification();
    // The bubble is already gone here, but the notifications are neither queued nor marked, so
    // they stay pending for a later try.
    if (Net_IsPhoneRadioOff()) {
        ShowMessageBox(IDS_RETRIEVE_RADIO_OFF);
        return 0;
    }
    // The user asked for the download: the other network no longer holds it.
    m_bRetrieveOnOtherNetwork = 1;
    m_bNetworkQuestionAsked = 0;
    RetrieveUnreadNotifications(FALSE);
    return 0;
}

LRESULT CMainFrame::OnRetrieveLater(WPARAM, LPARAM)
{
    DismissSingleNotification();
    // Called for its side effect of putting the pending notifications in the queue. It looks at
    // unread ones alone, so it has to run before the marking pass below.
    FindSinglePending(kPendingNotifications, nullptr);
    RetrieveUnreadNotifications(TRUE);
    return 0;
}

LRESULT CMainFrame::OnCancelTransfer(WPARAM, LPARAM)
{
    return StopRunningTransfer(TRUE);
}

LRESULT CMainFrame::OnPostponeTransfer(WPARAM, LPARAM)
{
    return StopRunningTransfer(FALSE);
}

// Ends the running job for good or puts it off, then brings folders, flags and the notification
// bubble into line. It returns 0 if there is no job or its message can't be opened, otherwise the
// result of JobFinished.
LRESULT CMainFrame::StopRunningTransfer(BOOL cancel)
{
    SBinary id = {};
    if (!m_pRunningJob || !m_pRunningJob->message || !m_pRunningJob->message->GetProps()->GetEntryId(&id))
        return 0;
    // What is needed from the running job is read before JobFinished, which may end that job; the
    // message is opened again by its id for the same reason.
    const int type = m_pRunningJob->type;
    std::unique_ptr<CMMSMessage> message(OpenJobMessage(&id));
    SBinary_Free(&id);
    if (!message)
        return 0;
    // A cancelled job ends without a retry; a postponed one fails and
    // waits for its next try.
    const LRESULT result = JobFinished(message.get(), cancel ? 0 : 1, FALSE, FALSE);
    CMsgProps *props = message->GetProps();
    const int kind = props->GetState();
    // A cancelled message moves from the Outbox to Drafts, where the user can find it again; a
    // postponed one isn't moved here. A notification is marked as handled in both cases.
    if (cancel && kind == kKindMessage) {
        props->SetFlags(kStateDone, FALSE, FALSE);
        MoveEntry(message.get(), PR_IPM_OUTBOX_ENTRYID, PR_STORE_DRAFTS_ENTRYID);
    } else if (kind == kKindNotification) {
        props->SetFlags(kStateNotificationHandled, FALSE, TRUE);
    }
    if (type != TRANSPORT_JOB_RETRIEVE)
        return result;
    // Counts again after the flags have changed. The bubble goes when no unread notification is
    // left.
    if (FindSinglePending(kPendingNotifications, nullptr) == 0)
        DropBubble(NOTIFY_KIND_NOTIFICATION, &m_bSingleNotification, &m_strNotificationPhoto);
    if (Setting(SETTING_DWORD_NEED_PROMPT_USER_WHEN_CANCEL_OR_POSTPONE_DOWNLOAD)) {
        SetForegroundWindow(m_hWnd);
        ShowMessageBox(cancel ? IDS_DOWNLOAD_CANCELLED : IDS_DOWNLOAD_POSTPONED);
    }
    return result;
}

// Opening the message tests that the entry still exists; the display itself goes by the id. The id
// belongs to the bubble, so callers display first and dismiss the bubble afterwards.
BOOL CMainFrame::DisplayPendingEntry(int kind)
{
    const SBinary *pending = m_pBubbles ? m_pBubbles->GetPendingEntry(kind) : nullptr;
    std::unique_ptr<CMMSMessage> message(OpenJobMessage(pending));
    return message && SUCCEEDED(MailDisplayMessage(pending));
}

LRESULT CMainFrame::OnViewMessages(WPARAM, LPARAM)
{
    int total = MsgIdQueue_GetCount(MSGID_LIST_MESSAGES);
    const int unread = UnreadMessagesTotal();
    // Takes the larger of the two counts and ignores an unknown one. One queued and four unread
    // gives 4 and opens the folder; one queued and -1 stays at 1 and opens the message itself.
    if (unread != -1 && unread > total)
        total = unread;
    if (total < 2) {
        DisplayPendingEntry(NOTIFY_KIND_NEW_MESSAGE);
    } else {
        CString subject;
        if (m_pBubbles)
            m_pBubbles->GetKeptSubject(&subject);
        // Starts at 0, the value OnViewNotifications also passes, and keeps it if no custom folder
        // matches the subject.
        ULONG folder = 0;
        FindCustomFolderBySubject(subject, &folder);
        Inbox_SwitchToMmsFolder(FALSE, folder);
    }
    // Dismissed last, because the steps above still read the pending entry and the kept subject
    // from the bubbles.
    return OnDismissMessages(0, 0);
}

LRESULT CMainFrame::OnDismissMessages(WPARAM, LPARAM)
{
    DismissBubble(NOTIFY_KIND_NEW_MESSAGE, &m_bMessageBubbleShown, &m_strMessagePhoto);
    return 0;
}

LRESULT CMainFrame::OnViewVoiceMail(WPARAM, LPARAM)
{
    const int unread = UnreadVoiceMailTotal();
    // An unknown count of -1 also lands here and opens the pending voice mail.
    if (unread < 2)
        DisplayPendingEntry(NOTIFY_KIND_NEW_VOICEMAIL);
    else
        Inbox_SwitchToVoiceMailFolder();
    return OnDismissVoiceMail(0, 0);
}

LRESULT CMainFrame::OnDismissVoiceMail(WPARAM, LPARAM)
{
    DismissBubble(NOTIFY_KIND_NEW_VOICEMAIL, &m_bVoiceMailBubbleShown, &m_strVoiceMailPhoto);
    return 0;
}

LRESULT CMainFrame::OnViewNotifications(WPARAM, LPARAM)
{
    if (MsgIdQueue_GetCount(MSGID_LIST_NOTIFICATIONS) < 2)
        DisplayPendingEntry(NOTIFY_KIND_NOTIFICATION);
    else
        Inbox_SwitchToMmsFolder(FALSE, 0);
    DismissSingleNotification();
    return 0;
}

LRESULT CMainFrame::OnViewReports(WPARAM, LPARAM)
{
    // Without a report bubble the command does nothing, not even switch the folder.
    if (!m_bReportBubbleShown)
        return 0;
    DismissBubble(NOTIFY_KIND_NEW_REPORT, &m_bReportBubbleShown, nullptr);
    Inbox_SwitchToMmsFolder(TRUE, 0);
    return 0;
}

LRESULT CMainFrame::OnDeleteReport(WPARAM, LPARAM)
{
    SBinary pending = {};
    // Works on its own copy, so the id doesn't depend on the bubble while the entry is being
    // deleted. If the copy fails the id is empty: nothing is deleted, but the bubble still goes.
    if (m_pBubbles && !SBinary_Copy(&pending, m_pBubbles->GetPendingEntry(NOTIFY_KIND_NEW_REPORT)))
        pending = {};
    if (pending.cb)
        DeleteStoredEntry(&pending);
    SBinary_Free(&pending);
    DropBubble(NOTIFY_KIND_NEW_REPORT, &m_bReportBubbleShown, nullptr);
    return 0;
}

LRESULT CMainFrame::OnDismissReport(WPARAM, LPARAM)
{
    DismissBubble(NOTIFY_KIND_NEW_REPORT, &m_bReportBubbleShown, nullptr);
    return 0;
}

// Tries a failed transfer again at the user's request. The pending entry decides the direction: a
// notification is queued for download, another message for sending. The bubble goes in either
// case, even if the message can't be opened.
LRESULT CMainFrame::OnCdmaRetry(WPARAM, LPARAM)
{
    if (!m_pBubbles)
        return 0;
    SBinary id = {};
    const SBinary *pending = m_pBubbles->GetPendingEntry(NOTIFY_KIND_RETRY);
    if (pending && pending->cb && !SBinary_Copy(&id, pending))
        id = {};
    std::unique_ptr<CMMSMessage> message(OpenJobMessage(&id));
    if (message) {
        CMsgProps *props = message->GetProps();
        ULONG folder = 0;
        if (props->GetState() == kKindNotification) {
            if (message->IsExpired())
                ShowMessageBox(IDS_ERROR_CONNECTION_LOST);
            if (message->IsOverReceiveLimit()) {
                ShowMessageBox(IDS_RETRY_TOO_LARGE);
            } else {
                props->SetRetryCountdown(0);
                QueueRetrieveById(&id);
            }
        } else if (message->GetParentFolderTag(&folder) && folder == PR_IPM_OUTBOX_ENTRYID) {
            props->SetRetryCountdown(0);
            QueueSendChecked(&id);
        }
    }
    SBinary_Free(&id);
    DropBubble(NOTIFY_KIND_RETRY, nullptr, nullptr);
    return 0;
}

LRESULT CMainFrame::OnDismissRetry(WPARAM, LPARAM)
{
    // The retry bubble has neither a flag nor a picture, so it is removed without a test.
    DropBubble(NOTIFY_KIND_RETRY, nullptr, nullptr);
    return 0;
}
