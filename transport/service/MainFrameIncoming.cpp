// The frame's intake of pushed notifications and reports: each is read,
// filtered and stored under the transport lock, then handed back to the
// window's own loop, where it is answered, downloaded or kept for the user.
#include <memory>
#include <new>
#include <string_view>

#include "core/address/Address.h"
#include "core/address/BlackList.h"
#include "core/files/FileUtils.h"
#include "core/framework/FrameworkDialogs.h"
#include "core/framework/Global.h"
#include "core/framework/TransportMessages.h"
#include "core/net/Mm1Library.h"
#include "core/net/Network.h"
#include "core/settings/Settings.h"
#include "core/text/Charset.h"
#include "core/text/Links.h"
#include "core/text/XmlDom.h"
#include "platform/holders.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/tessaly_res.h"
#include "store/MessageNetwork.h"
#include "store/MmsMessage.h"
#include "store/StoreSession.h"
#include "transport/service/MainFrame.h"
#include "transport/service/MsgIdQueue.h"
#include "transport/service/NotifyBubbles.h"
#include "transport/service/TransportBoxes.h"

namespace {

constexpr BYTE kClassAdvertisement = 0x81;
constexpr DWORD kHideReadReports = 0x10;
constexpr DWORD kNewBoxFolder = 0x1;
constexpr DWORD kReportBoxFolder = 0x2;
constexpr DWORD kWakeDelayMs = 300;
// The blanks are part of the caption CloseOpenChoiceDialog searches for; a different count finds
// no window, and the old question stays open.
constexpr int kChoiceCaptionBlanks = 40;
// Values of SETTING_DWORD_SUPPRESS_DELAYED_NOTIFY_RESP. With any other value, the delayed-response
// setting alone decides whether the deferred response is sent.
constexpr int kSuppressNever = 1;
constexpr int kSuppressAlways = 2;
// Answers of the choice dialog as QueueRetrieve reads them. A negative answer means that no
// question was needed, and it is treated like kAnswerRetrieve.
constexpr int kAnswerRetrieve = 0;
constexpr int kAnswerDelete = 2;
constexpr int kAnswerDeleteExpired = 6;
// The group state sits in the upper half of the flags, the same 16 bits up to which
// RecordRecipientStatus shifts the report summary.
constexpr DWORD kGroupStateBits = MSGFLAGS_GROUP_STATE << 16;

enum { kKindReceived = 1, kKindNotification = 3, kKindVoiceMail = 8 };

BOOL Setting(int id)
{
    return Config_GetDword(id) != 0;
}

// The text of an encoded string without a leading DEL; FALSE when absent or
// undecodable.
BOOL DecodeText(void *value, CString *out)
{
    if (!value || !Text_FromMm1String(value, out))
        return FALSE;
    Str_StripLeadingDel(out);
    return TRUE;
}

BOOL SameText(const CString &a, LPCWSTR b)
{
    return std::u16string_view(a) == std::u16string_view(b);
}

// The sender is taken by value because its display name is cut off before the lookup, while the
// caller still needs the full text. An empty address is never looked up.
BOOL IsBlackListed(CString sender)
{
    Addr_StripDisplayName(&sender);
    QVR_BlackList *list = QVR_Global::GetBlackList();
    return list && !sender.IsEmpty() && list->Contains(sender);
}

// A MAPI property tag keeps its id in the upper 16 bits and its type in the lower 16. Adding the
// index shifted by 16 therefore steps to a neighbouring id of the same type: index 2 adds 0x20000.
ULONG CustomFolderTag(long index)
{
    return PR_MMS_CUSTOMFOLDER_ENTRYID + (static_cast<ULONG>(index) << 16);
}

// The custom-folder file, when one is configured and exists.
BOOL CustomFolderFile(CString *path)
{
    Config_GetString(SETTING_STRING_CHARACTER_XML_PATH, path, MAX_PATH);
    return !path->IsEmpty() && File_Exists(*path);
}

// A filter that names nothing would catch every subject: it matches none.
BOOL FolderMatchesSubject(CXmlDom &dom, IXMLDOMNode *folder, const CString &subject, BOOL *failed)
{
    ComRef<IXMLDOMNodeList> children;
    long count = 0;
    if (!dom.GetChildNodes(folder, children.Out(), &count))
        return FALSE;
    for (long j = 0; j < count; ++j) {
        ComRef<IXMLDOMNode> child;
        if (!dom.GetItem(children.Get(), j, child.Out())) {
            *failed = TRUE;
            return FALSE;
        }
        CString name;
        CString filter;
        if (dom.GetNodeName(child.Get(), name) && SameText(name, u"folderfilter") && dom.GetText(child.Get(), filter) &&
            !filter.IsEmpty() && wcsstr(subject, filter))
            return TRUE;
    }
    return FALSE;
}

// The framework's choice dialog still open in this process (another
// program's is never touched) answers Keep, so the question it asked ends.
void CloseOpenChoiceDialog()
{
    CString caption = Res_LoadUiString(IDS_APP_NAME);
    for (int i = 0; i < kChoiceCaptionBlanks; ++i)
        caption += u' ';
    HWND dialog = FindWindowW(u"Dialog", caption);
    DWORD process = 0;
    // SendMessageW returns only after the dialog has handled the command, so the old question has
    // its answer before the caller puts up the next one.
    if (dialog && GetWindowThreadProcessId(dialog, &process) && process == GetCurrentProcessId())
        SendMessageW(dialog, WM_COMMAND, IDC_CHOICE_KEEP, 0);
}

// The network a notification arrived on, from its stamp: 0 when unstamped.
int ArrivalNetwork(CMMSMessage *message)
{
    const DWORD flags = message->GetProps()->GetFlags();
    if (flags & MSGFLAG_CDMA)
        return NET_CDMA;
    if (flags & MSGFLAG_GSM)
        return NET_GSM;
    return 0;
}

// Search callback for FindMessage; userData points to the CString id wanted, which must live until
// the search returns.
BOOL HasMessageId(CMMSMessage *candidate, void *userData)
{
    CString id;
    candidate->GetProps()->GetMessageId(&id);
    return SameText(id, *static_cast<const CString *>(userData));
}

// This pair of overloads and the WriteReportEntry pair let IntakeReport serve both report kinds:
// its Info type selects the matching parser and writer at compile time.
int ParseReport(void *session, const BYTE *body, DWORD length, MM1_READ_REPORT_INFO *out)
{
    return Mm1_ParseReadReport(session, body, static_cast<int>(length), out);
}

int ParseReport(void *session, const BYTE *body, DWORD length, MM1_DELIVERY_REPORT_INFO *out)
{
    return Mm1_ParseDeliveryReport(session, body, static_cast<int>(length), out);
}

void WriteReportEntry(CMMSMessage *report, const MM1_READ_REPORT_INFO &info)
{
    report->CreateReadReport(&info);
}

void WriteReportEntry(CMMSMessage *report, const MM1_DELIVERY_REPORT_INFO &info)
{
    report->CreateDeliveryReport(&info);
}

// The folder new messages are shown in: the new box when the user has one.
ULONG MessageFolder()
{
    return Config_TestSettingBits(SETTING_BITS_CREATE_MESSAGE_FOLDER, kNewBoxFolder) ? PR_MMS_NEWBOX_ENTRYID
                                                                                    : PR_STORE_INBOX_ENTRYID;
}

CMMSMessage *MessageOf(LPARAM lParam)
{
    return reinterpret_cast<CMMSMessage *>(lParam);
}

}  // namespace

// Returns FALSE for a notification that is unreadable, anonymous while such senders are denied, or
// a duplicate; none of these leaves an entry. A refused one is still stored, because its rejection
// is sent later from the stored message.
BOOL CMainFrame::OnNotificationPdu(const BYTE *body, DWORD length)
{
    MM1_NOTIFICATION_INFO info = {};
    if (!Mm1_ParseNotification(m_hParseSession, body, static_cast<int>(length), &info)) {
        ShowMessageBox(IDS_NOTIFICATION_UNREADABLE);
        return FALSE;
    }
    CString sender;
    // A sender that is missing, undecodable or empty after decoding counts as anonymous.
    const BOOL anonymous = !DecodeText(info.from, &sender) || sender.IsEmpty();
    // Dropped without a word to the network.
    if (anonymous && Setting(SETTING_DWORD_DENY_ANONYMOUS_MSG))
        return FALSE;
    ULONG folder = 0;
    const BOOL refused = ChooseNotificationFolder(info, sender, &folder);

    CString location;
    CString transactionId;
    Str_AssignAnsiOrEmpty(&location, info.contentLocation);
    Str_AssignAnsiOrEmpty(&transactionId, info.transactionId);
    // A centre that names no location is reached through its domain with
    // the transaction id.
    std::unique_ptr<char[]> ownLocation;
    // A location of "0" counts as none. The domain and the transaction id are joined with nothing
    // between them, so domain D and id T17 give DT17; any separator must already be in the
    // setting.
    if (location.IsEmpty() || SameText(location, u"0")) {
        Config_GetString(SETTING_STRING_DOMAIN, &location, CONFIG_STRING_CHARS);
        location += transactionId;
        // CreateNotification reads the location from info, so the built one is put there as well.
        // ownLocation owns those bytes and has to stay in scope until that call is done.
        ownLocation.reset(Text_WideToAnsi(location));
        info.contentLocation = ownLocation.get();
    }
    if (IsDuplicateNotification(location, transactionId))
        return FALSE;

    // The lock is held from the creation of the entry until it is posted, so code that takes the
    // same lock does not meet a half-written notification.
    CriticalSectionLock lock(&QVR_Global::GetGlobal()->m_csTransport);
    CMMSMessage *message = CreateIncomingEntry(folder);
    if (message) {
        // Marked before anything else is written: a transport that ends
        // before the download is decided on finds the mark at its next start.
        if (!refused && !Setting(SETTING_DWORD_SEND_DELAYED_NOTIFY_RESP))
            message->GetProps()->SetMsgStatus(MSGSTATUS_REMOTE_DOWNLOAD);
        message->CreateNotification(&info);
        // The refusal travels as wParam, and OnNotificationParsed turns it into a reject job. The
        // message must not be touched after this call, which gives it away or deletes it.
        PostIncomingEntry(WM_MMS_NOTIFICATION_PARSED, refused, message);
    }
    return TRUE;
}

// Returns whether the notification is to be rejected and always leaves a folder in the out
// parameter. Rejecting everything, or an advertisement, settles it at once; a blacklisted sender
// still goes through the subject filters below.
BOOL CMainFrame::ChooseNotificationFolder(const MM1_NOTIFICATION_INFO &info, const CString &sender, ULONG *folder)
{
    *folder = PR_IPM_WASTEBASKET_ENTRYID;
    if (Setting(SETTING_DWORD_REJECT_ALL_MESSAGE) ||
        (Setting(SETTING_DWORD_DENY_ADVERTISEMENT_MSG) && info.messageClass == kClassAdvertisement))
        return TRUE;
    BOOL refused = FALSE;
    *folder = 0;
    if (Setting(SETTING_DWORD_SUPPORT_BLACK_LIST) && IsBlackListed(sender)) {
        *folder = PR_IPM_WASTEBASKET_ENTRYID;
        refused = TRUE;
    }
    // The user's own filing wins over Deleted Items; the refusal stands.
    CString subject;
    if (DecodeText(info.subject, &subject) && !subject.IsEmpty())
        FindCustomFolderBySubject(subject, folder);
    // Zero means that neither the blacklist nor a subject filter chose a folder, so the ordinary
    // one is used.
    if (*folder == 0)
        GetNotificationFolder(folder);
    return refused;
}

// Looks in the inbox, in the subtree folder where hidden notifications are kept and, when the user
// has one, in the new box. The new box stands last in the array so that a count of 2 leaves it
// out.
BOOL CMainFrame::IsDuplicateNotification(const CString &location, const CString &transactionId)
{
    if (!m_pStore)
        return FALSE;
    ULONG folders[] = {PR_STORE_INBOX_ENTRYID, PR_IPM_SUBTREE_ENTRYID, PR_MMS_NEWBOX_ENTRYID};
    const int count = Config_TestSettingBits(SETTING_BITS_CREATE_MESSAGE_FOLDER, kNewBoxFolder) ? 3 : 2;
    BOOL sameLocation = FALSE;
    BOOL sameTransaction = FALSE;
    for (int i = 0; i < count; ++i) {
        sameLocation = sameLocation || m_pStore->HasContentLocation(folders[i], location);
        sameTransaction = sameTransaction || m_pStore->HasTransactionId(folders[i], transactionId);
    }
    // With AppendURI one location serves several messages, told apart by
    // their transaction ids.
    if (Setting(SETTING_DWORD_APPEND_URI))
        return sameLocation && sameTransaction;
    return sameLocation;
}

// Returns a new, network-stamped message that the caller owns, or null when the store is missing
// or any step fails. The stamp is what ArrivalNetwork later compares with the current network.
CMMSMessage *CMainFrame::CreateIncomingEntry(ULONG folder)
{
    IMessage *created = nullptr;
    if (!m_pStore || FAILED(m_pStore->CreateMessage(folder, &created)) || !created)
        return nullptr;
    auto *message = new (std::nothrow) CMMSMessage;
    if (message && !message->OpenFromMapi(created, u"", 0)) {
        delete message;
        message = nullptr;
    }
    // The reference obtained from CreateMessage is given up here whether or not the wrapper
    // opened.
    created->Release();
    if (message)
        Msg_StampNetwork(message);
    return message;
}

// Takes ownership of the message. Once posted it belongs to the handler, which puts it in a
// unique_ptr; if the window is gone or the post fails, no handler will run, so it is deleted here.
void CMainFrame::PostIncomingEntry(UINT msg, WPARAM wParam, CMMSMessage *message)
{
    if (!IsWindow(m_hWnd) || !PostMessage(msg, wParam, reinterpret_cast<LPARAM>(message)))
        delete message;
}

LRESULT CMainFrame::OnNotificationParsed(WPARAM wParam, LPARAM lParam)
{
    std::unique_ptr<CMMSMessage> message(MessageOf(lParam));
    if (!message)
        return 0;
    if (wParam) {
        QueueNotificationJob(message.get(), TRANSPORT_JOB_REJECT);
        return 0;
    }
    const BOOL delayed = Setting(SETTING_DWORD_SEND_DELAYED_NOTIFY_RESP);
    const DWORD suppress = Config_GetDword(SETTING_DWORD_SUPPRESS_DELAYED_NOTIFY_RESP);
    // With suppress at 2 the deferred response is sent even when the download starts at once; with
    // 1 it never is. Otherwise it follows the delayed setting: suppress 0 and delayed on gives
    // TRUE.
    const BOOL sendDeferred = suppress == kSuppressAlways || (delayed && suppress != kSuppressNever);
    // In delayed mode nothing is downloaded here: the entry is queued for the user to fetch, with
    // or without a deferred response.
    if (delayed) {
        if (sendDeferred)
            QueueNotificationJob(message.get(), TRANSPORT_JOB_NOTIFY_RESPONSE);
        KeepForManualRetrieval(message.get());
        return 0;
    }
    Sleep(kWakeDelayMs);
    SetSystemPowerState(nullptr, POWER_STATE_ON, 0);
    // FALSE means the notification has to be visible to the user, so it is moved out of the folder
    // where it may have been hidden.
    if (!QueueRetrieve(message.get(), TRUE, sendDeferred))
        FileIntoDisplayFolder(message.get(), TRUE, FALSE);
    // Decided: a queued download carries its own state from here.
    CMsgProps *props = message->GetProps();
    // Only the download mark is cleared; the other status bits are written back as they were.
    props->SetMsgStatus(props->GetMsgStatus() & ~MSGSTATUS_REMOTE_DOWNLOAD);
    return 0;
}

// Returns FALSE when the caller should show the notification, which is not the same as whether a
// download was queued. Roaming blocks only automatic retrieval, and only when downloads are
// limited to the home network.
BOOL CMainFrame::QueueRetrieve(CMMSMessage *message, BOOL automatic, BOOL queueDeferred)
{
    if (!message)
        return FALSE;
    const BOOL allowed = !(automatic && Net_IsRoaming(FALSE) && Setting(SETTING_DWORD_DOWNLOAD_HOME_NETWORK_ONLY));
    const int answer = AskRetrievalQuestion(message);
    // Queued after the question but before the answer is acted on, so the deferred response goes
    // out even when the user chooses to delete.
    if (queueDeferred)
        QueueNotificationJob(message, TRANSPORT_JOB_NOTIFY_RESPONSE);
    if (answer >= 0 && answer != kAnswerRetrieve) {
        // When expired notices are to be sent, the job replaces the deletion here, and the entry
        // is left in place for it. Without that setting, this answer deletes just as the plain
        // delete answer does.
        if (answer == kAnswerDeleteExpired && Setting(SETTING_DWORD_SEND_EXPIRED_PDU)) {
            QueueNotificationJob(message, TRANSPORT_JOB_EXPIRED);
            return allowed;
        }
        if (answer == kAnswerDelete || answer == kAnswerDeleteExpired) {
            ULONG folder = 0;
            GetNotificationFolder(&folder);
            PostDeleteEntry(message, folder);
            return allowed;
        }
        // The message was neither fetched nor deleted. If notifications are hidden, FALSE makes
        // the caller bring this one into view, as the user would otherwise not find it.
        return Setting(SETTING_DWORD_HIDE_NOTIFICATION) ? FALSE : allowed;
    }
    if (!RetrieveOnThisNetwork(message))
        return allowed;
    if (allowed) {
        QueueRetrieveById(message);
        return TRUE;
    }
    // Reached when the user wants the message but roaming forbids fetching it automatically; it is
    // queued for fetching by hand, and FALSE has it shown.
    KeepForManualRetrieval(message);
    return FALSE;
}

// Returns -1 without asking when the message is neither expired nor over the size limit. Expiry is
// tested first, so a message that is both gets the question about expiry.
int CMainFrame::AskRetrievalQuestion(CMMSMessage *message)
{
    BOOL tooLarge = FALSE;
    if (!message->IsExpired()) {
        if (!message->IsOverReceiveLimit())
            return -1;
        tooLarge = TRUE;
    }
    // One question at a time: the one still open is answered Keep.
    CloseOpenChoiceDialog();
    return Ui_ShowChoiceDialog(nullptr, tooLarge, FALSE);
}

// The question matters only when the multi-network setting is 1 and the arrival network differs
// from the current one. An unstamped message has network 0, so it counts as foreign on both CDMA
// and GSM.
BOOL CMainFrame::RetrieveOnThisNetwork(CMMSMessage *message)
{
    if (Config_GetDword(SETTING_DWORD_MULTI_NETWORK_FLAG) != 1)
        return TRUE;
    const int current = Net_GetCurrentNetwork();
    if (ArrivalNetwork(message) == current)
        return TRUE;
    // Asked once a run; the flag is set first so that a notification handled
    // while the question is open takes the answer so far.
    if (!m_bNetworkQuestionAsked) {
        m_bNetworkQuestionAsked = 1;
        const UINT textId = current == NET_CDMA ? IDS_OTHER_NETWORK_ON_CDMA : IDS_OTHER_NETWORK_ON_GSM;
        const CString text = Res_LoadUiString(textId);
        const CString caption = Res_LoadUiString(IDS_APP_NAME);
        // Anything but Yes, including closing the dialog, counts as No, and the answer is reused
        // for later messages from another network.
        m_bRetrieveOnOtherNetwork = Ui_ShowMessageDialog(m_hWnd, text, caption, 4, IDNO, FALSE, 0) == IDYES;
    }
    return m_bRetrieveOnOtherNetwork;
}

// The deletion is posted rather than done here because OnNotificationParsed still works on the
// open message after QueueRetrieve returns.
void CMainFrame::PostDeleteEntry(CMMSMessage *message, ULONG folder)
{
    SBinary id = {};
    if (!message->GetProps()->GetEntryId(&id))
        return;
    // The posted message needs an id that outlives this function, so a heap copy is sent and the
    // original is freed at once. The receiver of WM_MMS_DELETE_ENTRY owns the copy; it is deleted
    // here only when posting fails.
    SBinary *copy = SBinary_New(&id);
    SBinary_Free(&id);
    if (copy && !PostMessage(WM_MMS_DELETE_ENTRY, reinterpret_cast<WPARAM>(copy), static_cast<LPARAM>(folder)))
        SBinary_Delete(copy);
}

// Puts the entry on the list of waiting notifications and, if its texts can be built, makes it the
// one the bubble refers to. The result is TRUE in every case and says nothing about success.
BOOL CMainFrame::KeepForManualRetrieval(CMMSMessage *message)
{
    SBinary id = {};
    if (!message || !message->GetProps()->GetEntryId(&id))
        return TRUE;
    MsgIdQueue_Add(&id, MSGID_LIST_NOTIFICATIONS, TRUE);
    CString texts;
    if (BuildNotificationTexts(message, &texts)) {
        // The count is read after the entry was added, so it includes this one: a count of 1 means
        // it is the only one waiting.
        m_bSingleNotification = MsgIdQueue_GetCount(MSGID_LIST_NOTIFICATIONS) <= 1;
        if (m_pBubbles)
            m_pBubbles->SetPendingEntry(NOTIFY_KIND_NOTIFICATION, &id);
    }
    SBinary_Free(&id);
    return TRUE;
}

BOOL CMainFrame::GetNotificationFolder(ULONG *tag)
{
    if (!tag)
        return TRUE;
    // A notification that is downloaded at once stays out of sight.
    if (Setting(SETTING_DWORD_HIDE_NOTIFICATION) && !Setting(SETTING_DWORD_SEND_DELAYED_NOTIFY_RESP) &&
        !Net_IsRoaming(FALSE))
        *tag = PR_IPM_SUBTREE_ENTRYID;
    else
        *tag = MessageFolder();
    return TRUE;
}

// Takes the first folder in file order whose filter matches. On FALSE the tag is left untouched,
// and ChooseNotificationFolder relies on that to keep the folder it had already set.
BOOL CMainFrame::FindCustomFolderBySubject(const CString &subject, ULONG *tag)
{
    CString path;
    if (!tag || !CustomFolderFile(&path))
        return FALSE;
    CXmlDom dom;
    ComRef<IXMLDOMNodeList> folders;
    long count = 0;
    if (!dom.LoadAndSelect(path, u"//folder", folders.Out(), &count))
        return FALSE;
    for (long i = 0; i < count; ++i) {
        ComRef<IXMLDOMNode> folder;
        BOOL failed = !dom.GetItem(folders.Get(), i, folder.Out());
        if (!failed && FolderMatchesSubject(dom, folder.Get(), subject, &failed)) {
            // The first folder name is the parent of the filtered folders.
            *tag = CustomFolderTag(i + 1);
            return TRUE;
        }
        if (failed)
            return FALSE;
    }
    return FALSE;
}

// Adds up the unread counts of all the folder names in the file, including the parent at index 0.
// A folder whose count cannot be read adds nothing, so TRUE does not promise a complete total.
BOOL CMainFrame::GetCustomFoldersUnread(int *count)
{
    if (!count)
        return FALSE;
    *count = 0;
    CString path;
    if (!CustomFolderFile(&path))
        return FALSE;
    CXmlDom dom;
    ComRef<IXMLDOMNodeList> names;
    long folders = 0;
    dom.LoadAndSelect(path, u"//foldername", names.Out(), &folders);
    for (long i = folders - 1; i >= 0; --i) {
        int unread = 0;
        if (Store_GetUnreadCount(CustomFolderTag(i), &unread))
            *count += unread;
    }
    return TRUE;
}

// Moves a message to the folder where the user looks for it. Notifications move only when
// allowNotification is set, received messages and valid voice mails only when announce is set; the
// latter two also join their waiting lists. TRUE is returned even when nothing was moved.
BOOL CMainFrame::FileIntoDisplayFolder(CMMSMessage *message, BOOL allowNotification, BOOL announce)
{
    if (!message || !m_pStore)
        return FALSE;
    CMsgProps *props = message->GetProps();
    const int kind = props->GetState();
    const BOOL voiceMail = Setting(SETTING_DWORD_IS_VOICEMAIL_TYPE_VALID) && kind == kKindVoiceMail;
    BOOL move = kind == kKindNotification && allowNotification;
    SBinary id = {};
    props->GetEntryId(&id);
    if (announce && (kind == kKindReceived || voiceMail)) {
        move = TRUE;
        MsgIdQueue_Add(&id, kind == kKindReceived ? MSGID_LIST_MESSAGES : MSGID_LIST_VOICEMAIL, TRUE);
    }
    ULONG from = 0;
    if (move && message->GetParentFolderTag(&from)) {
        CString subject;
        props->GetSubject(&subject);
        ULONG target = 0;
        // A subject filter wins over the voice mail folder, which in turn wins over the ordinary
        // message folder.
        if (!FindCustomFolderBySubject(subject, &target))
            target = voiceMail ? PR_MMS_VOICEMAIL_ENTRYID : MessageFolder();
        ENTRYLIST list = {1, &id};
        // A message already in its target folder is left alone. The list points at id, so id may
        // be freed only after this call.
        if (target != from)
            m_pStore->CopyMessages(from, &list, target, MESSAGE_MOVE);
    }
    SBinary_Free(&id);
    return TRUE;
}

// Shared path of both report kinds: parse, create the entry under the transport lock, fill it and
// post it to the window. The user is told about an unreadable report, but a failure to create the
// entry gives only FALSE.
template <class Info>
BOOL CMainFrame::IntakeReport(const BYTE *body, DWORD length, UINT unreadableText, UINT parsedMessage)
{
    Info info = {};
    if (!ParseReport(m_hParseSession, body, length, &info)) {
        ShowMessageBox(unreadableText);
        return FALSE;
    }
    CriticalSectionLock lock(&QVR_Global::GetGlobal()->m_csTransport);
    CMMSMessage *report = CreateIncomingEntry(ReportFolder());
    if (!report)
        return FALSE;
    WriteReportEntry(report, info);
    PostIncomingEntry(parsedMessage, 0, report);
    return TRUE;
}

BOOL CMainFrame::OnReadReportPdu(const BYTE *body, DWORD length)
{
    // Hidden read reports are reported as handled without being parsed or stored.
    if (Config_TestSettingBits(SETTING_BITS_HIDE_DLG_CONTROL, kHideReadReports))
        return TRUE;
    return IntakeReport<MM1_READ_REPORT_INFO>(body, length, IDS_READ_REPORT_UNREADABLE, WM_MMS_READ_REPORT_PARSED);
}

BOOL CMainFrame::OnDeliveryReportPdu(const BYTE *body, DWORD length)
{
    return IntakeReport<MM1_DELIVERY_REPORT_INFO>(body, length, IDS_DELIVERY_REPORT_UNREADABLE,
                                                  WM_MMS_DELIVERY_REPORT_PARSED);
}

ULONG CMainFrame::ReportFolder()
{
    return Config_TestSettingBits(SETTING_BITS_CREATE_MESSAGE_FOLDER, kReportBoxFolder) ? PR_MMS_REPORTBOX_ENTRYID
                                                                                        : PR_STORE_INBOX_ENTRYID;
}

// The recipient of the delivery report is the address whose status is recorded on the sent
// message.
LRESULT CMainFrame::OnDeliveryReportParsed(WPARAM, LPARAM lParam)
{
    std::unique_ptr<CMMSMessage> report(MessageOf(lParam));
    if (!report)
        return 0;
    CString to;
    report->GetProps()->GetRecipients(&to, nullptr, nullptr);
    StoreReport(report.get(), to, TRUE);
    return 0;
}

LRESULT CMainFrame::OnReadReportParsed(WPARAM, LPARAM lParam)
{
    std::unique_ptr<CMMSMessage> report(MessageOf(lParam));
    if (!report)
        return 0;
    // A read report is about its reader: the reader becomes its recipient.
    CString reader;
    report->GetProps()->GetFrom(&reader);
    report->GetProps()->SetRecipients(reader, u"", u"");
    StoreReport(report.get(), reader, FALSE);
    return 0;
}

// Links a report to the message it answers. The subject is borrowed from the sent message with the
// same id, so the report can be recognised in a list; with no id or no match it keeps its own.
void CMainFrame::StoreReport(CMMSMessage *report, const CString &address, BOOL delivery)
{
    CMsgProps *props = report->GetProps();
    CString messageId;
    props->GetMessageId(&messageId);
    if (!messageId.IsEmpty() && m_pStore) {
        CString subject;
        if (m_pStore->GetSentSubjectByMessageId(&subject, messageId) && !subject.IsEmpty())
            props->SetSubject(subject);
        if (Setting(SETTING_DWORD_SUPPORT_SENT_STATUS))
            RecordRecipientStatus(messageId, address, static_cast<BYTE>(props->GetReportStatus()), delivery);
    }
    // Starts zeroed so that the free below is harmless when no id could be read.
    SBinary id = {};
    if (props->GetEntryId(&id))
        MsgIdQueue_Add(&id, MSGID_LIST_REPORTS, TRUE);
    SBinary_Free(&id);
    const UINT senderText = delivery ? IDS_BUBBLE_DELIVERY_REPORT_TITLE : IDS_BUBBLE_READ_REPORT_TITLE;
    // The sender shown for a report is a fixed title for its kind, not the address it came from.
    props->SetSenderName(Res_LoadUiString(senderText));
}

// Needs an open store, which StoreReport has checked. If the sent message is no longer in the sent
// folder, there is nothing to update and the status is dropped.
void CMainFrame::RecordRecipientStatus(const CString &messageId, const CString &address, BYTE status, BOOL delivery)
{
    // The const_cast only satisfies the callback's void pointer; HasMessageId reads the id and
    // does not change it.
    std::unique_ptr<CMMSMessage> sent(
        m_pStore->FindMessage(PR_IPM_SENTMAIL_ENTRYID, HasMessageId, const_cast<CString *>(&messageId)));
    if (!sent)
        return;
    CMsgProps *props = sent->GetProps();
    // The recipient's status is set before the summary is read below, so that the summary already
    // includes this report.
    props->SetRecipientStatus(address, status, delivery);
    // The summary of every recipient's status joins the state bits already
    // there.
    const DWORD state = props->GetFlags() & kGroupStateBits;
    // The summary is shifted into the upper half and merged by OR, so group bits already set stay
    // set: state 0x00010000 with a summary of 2 gives 0x00030000.
    props->SetFlags(state | (static_cast<DWORD>(props->GetReportSummary()) << 16), FALSE, FALSE);
}
