// The bubbles of each kind: what the shell gets to show, and when.
#include "transport/service/NotifyBubbles.h"

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/net/Network.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "resources/tessaly_res.h"
#include "store/MmsMessage.h"
#include "store/StoreSession.h"
#include "transport/service/BubbleLines.h"

namespace {

// The progress bubble stays a moment after the job so that its last state
// can be read.
constexpr DWORD kProgressLingerMs = 1000;
// Flags of an updated bubble: it changes silently in the tray.
constexpr DWORD kUpdatedFlags = SHNF_STRAIGHTTOTRAY | SHNF_SILENT;
// Report states of a stored report.
constexpr int kDeliveryReportState = 4;
constexpr int kReadReportState = 5;
// The report box's name, which also titles a report bubble of no single
// report.
constexpr UINT kReportBoxName = 40793;

const CLSID kSendingClass = {0x3C850505, 0x06F3, 0x5035, {0xC8, 0xF9, 0xC2, 0x5F, 0x19, 0xA9, 0x3A, 0xF1}};
// Not in kLooks: NewRecord picks this class for a progress bubble whose value is 0, where the
// table's row would give the sending class.
const CLSID kRetrievingClass = {0x3C850506, 0x07F3, 0x6035, {0xE8, 0xF9, 0xC2, 0x9F, 0x19, 0xA9, 0x3A, 0xF2}};
const CLSID kNotificationClass = {0xC3465585, 0x39EF, 0x4C9B, {0xB2, 0xA3, 0x55, 0x58, 0xBF, 0x27, 0xBF, 0xB0}};
const CLSID kErrorClass = {0x04F794C2, 0x2870, 0x43B1, {0x9F, 0x8E, 0xE9, 0x98, 0xA3, 0x31, 0xEB, 0x34}};
const CLSID kSentClass = {0x70C48D00, 0xC1A6, 0x43CF, {0xB4, 0xC5, 0x5B, 0x4E, 0x77, 0x1E, 0x24, 0x62}};
const CLSID kMessageClass = {0x3C781384, 0x05F3, 0x4035, {0xA8, 0xF9, 0xC2, 0x3F, 0x19, 0xA9, 0x3A, 0xF0}};
const CLSID kConnectClass = {0xC3465566, 0x39EF, 0x4C9B, {0x11, 0xA3, 0x55, 0x58, 0xBF, 0x33, 0xBF, 0x22}};
const CLSID kWarningClass = {0xC3465555, 0x39EF, 0x4C9B, {0xB2, 0xA3, 0x55, 0x58, 0xBF, 0x27, 0xBF, 0xB0}};
const CLSID kReportClass = {0x0CD9B91C, 0xBEA7, 0x446D, {0x98, 0x57, 0xBD, 0x2F, 0x1E, 0x6B, 0xFE, 0x80}};
const CLSID kVoiceMailClass = {0xC82A0AD5, 0x1536, 0x4CE6, {0x9E, 0xB8, 0x85, 0xBD, 0x5A, 0x36, 0x74, 0xC6}};

// What a kind looks like apart from its texts. A button kind has a command
// and no menu; a menu kind's menu and soft keys are chosen at the show.
struct BUBBLE_LOOK {
    // Together with the class this is how RemoveShown names the bubble to the shell. Three kinds
    // share kErrorClass and two share kMessageClass, so the id has to differ between them.
    DWORD id;
    const CLSID *clsid;
    UINT icon;
    UINT buttonCommand;  // 0 for a menu kind
};

// By kind; kind 8 has none. Kinds 0 and 2 choose their class or icon by the
// show's value.
const BUBBLE_LOOK kLooks[NOTIFY_KIND_COUNT] = {
    {4711, &kSendingClass, IDI_BUBBLE_SENDING, 0},
    {4712, &kNotificationClass, IDI_BUBBLE_NOTIFICATION, 0},
    {4713, &kErrorClass, IDI_BUBBLE_ERROR, ID_BUBBLE_DISMISS_ERROR},
    {4714, &kErrorClass, IDI_BUBBLE_SEND_ERROR, ID_BUBBLE_DISMISS_SEND_FAILED},
    {4715, &kErrorClass, IDI_BUBBLE_ERROR, ID_BUBBLE_DISMISS_RETRIEVE_FAILED},
    {4716, &kSentClass, IDI_BUBBLE_SENT, ID_BUBBLE_DISMISS_SENT},
    {4717, &kMessageClass, IDI_BUBBLE_NEW, 0},
    {4718, &kMessageClass, IDI_BUBBLE_NOTIFICATION, 0},
    {0, nullptr, 0, 0},
    {4720, &kConnectClass, IDI_BUBBLE_NOTIFICATION, 0},
    {4719, &kWarningClass, IDI_BUBBLE_WARNING, ID_BUBBLE_DISMISS_WARNING},
    {4721, &kReportClass, IDI_BUBBLE_NEW, 0},
    {4722, &kVoiceMailClass, IDI_BUBBLE_NEW, 0},
};

bool Setting(int id)
{
    return Config_GetDword(id) != 0;
}

bool VoiceMailRegistered()
{
    return Setting(SETTING_DWORD_VOICEMAIL_REGISTERED);
}

bool TollanEdition()
{
    return Setting(SETTING_DWORD_IS_SUPPORT_TOLLAN);
}

// The setting is tested first, so the network is asked only where CDMA support is on. Without a
// message the question goes out with null properties.
bool CdmaRules(CMMSMessage *message)
{
    return Setting(SETTING_DWORD_IS_SUPPORT_CDMA) && Net_UsesCdmaRules(message ? message->GetProps() : nullptr);
}

// The value overrides the table for two kinds: kind 0 with value 0 gives IDI_BUBBLE_RETRIEVING
// although its row names the sending icon. The kind indexes kLooks unchecked, so it has to come
// from a slot.
UINT IconOf(int kind, int value)
{
    if (kind == NOTIFY_KIND_PROGRESS)
        return value ? IDI_BUBBLE_SENDING : IDI_BUBBLE_RETRIEVING;
    if (kind == NOTIFY_KIND_ERROR)
        return value ? IDI_BUBBLE_SEND_ERROR : IDI_BUBBLE_ERROR;
    return kLooks[kind].icon;
}

HICON LoadBubbleIcon(UINT id)
{
    CResModule *resources = QVR_Global::GetGlobal()->m_pResModule;
    return resources ? resources->LoadIcon(id) : nullptr;
}

HMENU LoadBubbleMenu(UINT id)
{
    CResModule *resources = QVR_Global::GetGlobal()->m_pResModule;
    return resources ? resources->LoadMenu(id) : nullptr;
}

// Clears the handle as well, so a second call, or a call on a slot that never loaded an icon, does
// nothing.
void DestroyBubbleIcon(HICON *icon)
{
    if (*icon)
        DestroyIcon(*icon);
    *icon = nullptr;
}

// The report title of kind 11: one report's kind, else the report box.
CString ReportTitle(CMMSMessage *report, BOOL menuFlag)
{
    // With menuFlag set, or without a report, the state stays 0, which matches neither report
    // state and so ends at the report box's name.
    int state = (!menuFlag && report) ? report->GetProps()->GetState() : 0;
    if (state == kDeliveryReportState)
        return Res_LoadUiString(IDS_BUBBLE_DELIVERY_REPORT_TITLE);
    if (state == kReadReportState)
        return Res_LoadUiString(IDS_BUBBLE_READ_REPORT_TITLE);
    return Res_LoadUiString(kReportBoxName);
}

// The report of the slot's pending entry, opened for reading.
CString StoredReportTitle(const SBinary &pending, BOOL menuFlag)
{
    CMMSMessage report;
    // No pending entry and an entry that can't be opened end the same way: the title falls back to
    // the report box's name.
    if (!pending.cb || !report.Open(pending.cb, pending.lpb, nullptr, MMSMSG_OPEN_ATTACH))
        return ReportTitle(nullptr, menuFlag);
    return ReportTitle(&report, menuFlag);
}

CString VoiceMailTitle()
{
    CString setting;
    Config_GetString(SETTING_STRING_NEW_VMAIL_TITLE, &setting, Config_StringCapacity(SETTING_STRING_NEW_VMAIL_TITLE));
    CString title;
    title.Format(Res_LoadUiString(IDS_BUBBLE_VOICEMAIL_TITLE), static_cast<LPCWSTR>(setting));
    return title;
}

// A code without a case of its own, such as 1, gets the general warning text under the
// application's name; only NOTIFY_WARNING_REFUSED is titled as an error.
void WarningTexts(int code, CString *title, CString *body)
{
    *title = Res_LoadUiString(code == NOTIFY_WARNING_REFUSED ? IDS_BUBBLE_ERROR_TITLE : IDS_APP_NAME);
    switch (code) {
    case NOTIFY_WARNING_REFUSED:
        *body = Res_LoadUiString(IDS_BUBBLE_WARNING_REFUSED);
        break;
    case NOTIFY_WARNING_LOW_STORAGE:
        *body = Res_LoadUiString(IDS_BUBBLE_WARNING_LOW_STORAGE);
        break;
    case NOTIFY_WARNING_ROAMING:
        *body = Res_LoadUiString(IDS_BUBBLE_WARNING_ROAMING);
        break;
    default:
        *body = Res_LoadUiString(IDS_BUBBLE_WARNING_TEXT);
    }
}

UINT NotificationMenu(BOOL menuFlag)
{
    // The order of the tests decides: with menuFlag set the Marbek setting is not looked at, and
    // without it that setting wins over the Tollan edition.
    if (menuFlag)
        return TollanEdition() ? IDM_BUBBLE_NOTIFICATION_TOLLAN : IDM_BUBBLE_NOTIFICATIONS;
    if (Setting(SETTING_DWORD_DEFINE_MARBEK_VERSION))
        return IDM_BUBBLE_NOTIFICATION_MARBEK;
    return TollanEdition() ? IDM_BUBBLE_NOTIFICATION_TOLLAN : IDM_BUBBLE_NOTIFICATION;
}

// The menu of a menu kind; 0 for a button kind.
UINT MenuOf(int kind, BOOL sending, BOOL menuFlag)
{
    switch (kind) {
    case NOTIFY_KIND_PROGRESS:
        // A send gets the menu with cancel whatever the setting says; a retrieve gets it only
        // where SETTING_DWORD_SUPPORT_DOWNLOAD_CANCEL is on.
        return (sending || Setting(SETTING_DWORD_SUPPORT_DOWNLOAD_CANCEL)) ? IDM_BUBBLE_PROGRESS
                                                                           : IDM_BUBBLE_PROGRESS_NO_CANCEL;
    case NOTIFY_KIND_NOTIFICATION:
        return NotificationMenu(menuFlag);
    case NOTIFY_KIND_NEW_MESSAGE:
        return TollanEdition() ? IDM_BUBBLE_MESSAGE_TOLLAN : IDM_BUBBLE_MESSAGE;
    case NOTIFY_KIND_RETRY:
        return IDM_BUBBLE_RETRY;
    case NOTIFY_KIND_CONNECT:
        return IDM_BUBBLE_CONNECT;
    case NOTIFY_KIND_NEW_REPORT:
        return menuFlag ? IDM_BUBBLE_REPORTS : IDM_BUBBLE_REPORT;
    case NOTIFY_KIND_NEW_VOICEMAIL:
        return IDM_BUBBLE_VOICEMAIL;
    default:
        return 0;
    }
}

// The soft keys of a menu kind into keys; their count.
UINT SoftKeysOf(int kind, std::array<SOFTKEYCMD, 3> *keys)
{
    switch (kind) {
    case NOTIFY_KIND_PROGRESS:
        *keys = {{{ID_BUBBLE_HIDE, NOTIF_SOFTKEY_FLAGS_HIDE},
                  {ID_BUBBLE_POSTPONE, NOTIF_SOFTKEY_FLAGS_HIDE},
                  {ID_BUBBLE_CANCEL_TRANSFER, NOTIF_SOFTKEY_FLAGS_HIDE}}};
        return 3;
    case NOTIFY_KIND_NOTIFICATION:
    case NOTIFY_KIND_NEW_MESSAGE:
        (*keys)[0] = TollanEdition() ? SOFTKEYCMD{ID_BUBBLE_DISMISS, NOTIF_SOFTKEY_FLAGS_DISMISS}
                                     : SOFTKEYCMD{ID_BUBBLE_HIDE, NOTIF_SOFTKEY_FLAGS_HIDE};
        return 1;
    case NOTIFY_KIND_RETRY:
        (*keys)[0] = {ID_BUBBLE_RETRY, NOTIF_SOFTKEY_FLAGS_DISMISS};
        return 1;
    case NOTIFY_KIND_NEW_VOICEMAIL:
        (*keys)[0] = {ID_BUBBLE_HIDE_VOICEMAIL, NOTIF_SOFTKEY_FLAGS_HIDE};
        return 1;
    // Reached by the connect and report kinds. As in the other one-key cases only the first
    // element is written, and the returned count keeps the shell from reading the rest.
    default:
        (*keys)[0] = {ID_BUBBLE_HIDE, NOTIF_SOFTKEY_FLAGS_HIDE};
        return 1;
    }
}

// The button or the menu and soft keys of the slot's kind.
void AddKeys(NOTIFY_SLOT *slot, SHNOTIFICATIONDATA *record, int value, BOOL menuFlag)
{
    CNotifyBubble &bubble = *slot->bubble;
    // A nonzero command marks a button kind: it fills one button and returns, so bubble.menu stays
    // null and SHNF_HASMENU is not set.
    if (UINT command = kLooks[slot->kind].buttonCommand) {
        const bool cdma = slot->kind == NOTIFY_KIND_ERROR && CdmaRules(slot->data);
        // The record stores only a pointer to the text, which is why both button strings are
        // members of the bubble and not locals here.
        record->rgskn[0].pszTitle = cdma ? bubble.cdmaButton : bubble.button;
        record->rgskn[0].skc = {command, NOTIF_SOFTKEY_FLAGS_DISMISS};
        return;
    }
    // The menu is null at this point, so no handle is lost: Show has run RemoveShown first, and a
    // show the shell refused dropped its menu together with its record. From here the bubble owns
    // the new menu until DropRecord or an update replaces it.
    bubble.menu = LoadBubbleMenu(MenuOf(slot->kind, value, menuFlag));
    record->grfFlags |= SHNF_HASMENU;
    record->skm.hMenu = bubble.menu;
    record->skm.cskc = SoftKeysOf(slot->kind, &bubble.keys);
    // The shell record points into the bubble's own array, so the keys have to live as long as the
    // record does.
    record->skm.prgskc = bubble.keys.data();
}

// The slot's new shell record, without its texts.
SHNOTIFICATIONDATA &NewRecord(NOTIFY_SLOT *slot, HWND sink, int value, DWORD flags, BOOL menuFlag)
{
    const int kind = slot->kind;
    const BUBBLE_LOOK &look = kLooks[kind];
    // The new record starts zeroed, so its text pointers are null until ShellTexts sets them and
    // unused fields need no further care.
    slot->bubble->record = std::make_unique<SHNOTIFICATIONDATA>();
    SHNOTIFICATIONDATA &record = *slot->bubble->record;
    record.cbStruct = sizeof(SHNOTIFICATIONDATA);
    record.dwID = look.id;
    record.clsid = (kind == NOTIFY_KIND_PROGRESS && !value) ? kRetrievingClass : *look.clsid;
    record.npPriority = SHNP_INFORM;
    // The progress bubble's -1 becomes 0xFFFFFFFF here; another kind passes its whole seconds, for
    // example 5.
    record.csDuration = DWORD(slot->seconds);
    // Only borrowed: the slot keeps owning the icon, and DropRecord leaves it alone.
    record.hicon = slot->icon;
    record.grfFlags = flags;
    record.hwndSink = sink;
    // These two kinds replace whatever flags the caller passed. This has to happen before AddKeys,
    // which adds SHNF_HASMENU to the flags; assigned afterwards, the retry bubble would lose its
    // menu flag.
    if (kind == NOTIFY_KIND_SENT)
        record.grfFlags = SHNF_DISPLAYON;
    else if (kind == NOTIFY_KIND_RETRY)
        record.grfFlags = SHNF_FORCEMESSAGE;
    AddKeys(slot, &record, value, menuFlag);
    return record;
}

// The text passed to the shell; the record never keeps it past the call.
class ShellTexts {
public:
    // Stores bare pointers into the caller's strings, so title and html must outlive this object.
    // Show and Update keep both as locals declared before the scope that holds it.
    ShellTexts(SHNOTIFICATIONDATA *record, const CString &title, const CString &html) : m_record(record)
    {
        record->pszTitle = title;
        record->pszHTML = html;
    }
    // The record lives on in the bubble after the call while the strings do not, so the pointers
    // are cleared before they can dangle.
    ~ShellTexts()
    {
        m_record->pszTitle = nullptr;
        m_record->pszHTML = nullptr;
    }
    ShellTexts(const ShellTexts &) = delete;
    ShellTexts &operator=(const ShellTexts &) = delete;

private:
    SHNOTIFICATIONDATA *m_record;
};

}  // namespace

// Both button texts are loaded whatever the network is; AddKeys chooses between them at each show.
CNotifyBubble::CNotifyBubble()
    : button(Res_LoadUiString(IDS_BUBBLE_BUTTON)), cdmaButton(Res_LoadUiString(IDS_BUBBLE_BUTTON_CDMA))
{
}

CNotifyBubble::~CNotifyBubble()
{
    DropRecord();
}

void CNotifyBubble::DropRecord()
{
    // The record goes before the menu it names. Clearing the handle below lets the destructor call
    // this again without destroying the menu twice.
    record.reset();
    if (menu)
        DestroyMenu(menu);
    menu = nullptr;
}

CNotifyBubbles::CNotifyBubbles(HWND sink) : m_hwndSink(sink)
{
    // Gives each slot its own number, which the other methods use to index kLooks and to choose
    // texts. FindSlot answers null for the unused kind, so that one is passed over.
    for (int kind = 0; kind < NOTIFY_KIND_COUNT; ++kind)
        if (NOTIFY_SLOT *slot = FindSlot(kind))
            slot->kind = kind;
}

CNotifyBubbles::~CNotifyBubbles()
{
    ClearAll();
}

NOTIFY_SLOT *CNotifyBubbles::FindSlot(int kind)
{
    if (kind < 0 || kind >= NOTIFY_KIND_COUNT || kind == NOTIFY_KIND_UNUSED)
        return nullptr;
    // Kinds above the unused one move down by one place: kind 7 is at index 7, kind 9 at index 8
    // and kind 12 at index 11, the last of the twelve slots.
    return &m_slots[size_t(kind < NOTIFY_KIND_UNUSED ? kind : kind - 1)];
}

void CNotifyBubbles::PrepareSlot(NOTIFY_SLOT *slot, CMMSMessage *data, int value)
{
    const UINT iconId = IconOf(slot->kind, value);
    // True at the kind's first show and again after each Remove. A pending entry set before that
    // show is freed here, so a caller that wants to keep one has to set it after Show.
    if (!slot->bubble) {
        slot->bubble = std::make_unique<CNotifyBubble>();
        SBinary_Free(&slot->pending);
    }
    // The icon is loaded again only when the id changes, as when progress turns from sending to
    // retrieving. A load that failed left the handle null, so the next show tries once more.
    if (!slot->icon || slot->iconId != iconId) {
        DestroyBubbleIcon(&slot->icon);
        slot->icon = LoadBubbleIcon(iconId);
        slot->iconId = iconId;
    }
    // Every show names its own object and starts the display time afresh.
    slot->data = data;
    // The setting is in milliseconds and the division drops the rest: 5500 gives 5 seconds, and
    // anything below 1000 gives 0. Progress has no time limit, hence -1.
    slot->seconds = slot->kind == NOTIFY_KIND_PROGRESS
                        ? -1
                        : int(Config_GetDword(SETTING_DWORD_NOTIFICATION_DISPLAY_TIME) / 1000);
}

// The html starts as the caller's body. Kinds with a fixed text of their own overwrite it;
// notification, error, new message, retry, report and voicemail set only the title and leave the
// body standing.
void CNotifyBubbles::BuildTexts(NOTIFY_SLOT *slot, int value, LPCWSTR body, int code, BOOL menuFlag,
                                CString *title, CString *html)
{
    const bool mms = VoiceMailRegistered();
    *html = body;
    switch (slot->kind) {
    case NOTIFY_KIND_PROGRESS:
        // Both builders print the percentage kept by SetProgress, so that has to be called before
        // the show that should display it.
        if (value)
            BuildSendingTexts(slot->data, title, html);
        else
            BuildRetrievingTexts(slot->data, title, html);
        return;
    case NOTIFY_KIND_NOTIFICATION:
        *title = Res_LoadUiString(mms ? IDS_BUBBLE_NOTIFICATION_TITLE_MMS : IDS_BUBBLE_NOTIFICATION_TITLE);
        return;
    case NOTIFY_KIND_ERROR:
        *title = Res_LoadUiString(IDS_BUBBLE_ERROR_TITLE);
        return;
    case NOTIFY_KIND_SEND_FAILED:
        *title = Res_LoadUiString(IDS_BUBBLE_FAILED_TITLE);
        *html = Res_LoadUiString(IDS_BUBBLE_SEND_FAILED_TEXT);
        return;
    case NOTIFY_KIND_RETRIEVE_FAILED:
        *title = Res_LoadUiString(IDS_BUBBLE_FAILED_TITLE);
        *html = Res_LoadUiString(IDS_BUBBLE_RETRIEVE_FAILED_TEXT);
        return;
    case NOTIFY_KIND_SENT:
        *title = Res_LoadUiString(IDS_APP_NAME);
        *html = Res_LoadUiString(IDS_BUBBLE_SENT_TEXT);
        return;
    case NOTIFY_KIND_NEW_MESSAGE:
        *title = Res_LoadUiString(mms ? IDS_BUBBLE_NEW_MESSAGE_TITLE_MMS : IDS_BUBBLE_NEW_MESSAGE_TITLE);
        return;
    case NOTIFY_KIND_RETRY:
        *title = Res_LoadUiString(IDS_BUBBLE_RETRY_TITLE);
        return;
    case NOTIFY_KIND_CONNECT:
        *title = Res_LoadUiString(IDS_BUBBLE_CONNECT_TITLE);
        *html = Res_LoadUiString(IDS_BUBBLE_CONNECT_TEXT);
        return;
    case NOTIFY_KIND_WARNING:
        WarningTexts(code, title, html);
        return;
    case NOTIFY_KIND_NEW_REPORT:
        *title = ReportTitle(slot->data, menuFlag);
        return;
    case NOTIFY_KIND_NEW_VOICEMAIL:
        *title = VoiceMailTitle();
        return;
    }
}

// Prepares the slot, builds the texts, takes down the kind's old bubble and only then hands a new
// record to the shell. Showing a kind that is already shown therefore replaces its bubble.
BOOL CNotifyBubbles::Show(int kind, CMMSMessage *data, int value, LPCWSTR body, int code, DWORD flags,
                          BOOL menuFlag)
{
    NOTIFY_SLOT *slot = FindSlot(kind);
    if (!slot)
        return FALSE;
    // The retry question exists only on a CDMA network.
    if (kind == NOTIFY_KIND_RETRY && !CdmaRules(data))
        return FALSE;
    PrepareSlot(slot, data, value);

    CString title;
    CString html;
    BuildTexts(slot, value, body, code, menuFlag, &title, &html);
    // Must come before NewRecord, which overwrites the record. The old class and id are needed to
    // remove the old bubble, and for progress the class can differ between the two, sending before
    // and retrieving now.
    RemoveShown(slot);

    CNotifyBubble &bubble = *slot->bubble;
    SHNOTIFICATIONDATA &record = NewRecord(slot, m_hwndSink, value, flags, menuFlag);
    LRESULT result;
    {
        ShellTexts texts(&record, title, html);
        result = SHNotificationAdd(&record);
    }
    if (result == ERROR_SUCCESS)
        return TRUE;
    // After a refusal the record is gone, so Update answers 0 for this kind. The slot keeps its
    // bubble object and icon for the next show, but the bubble that was there before has already
    // been removed.
    bubble.DropRecord();
    return FALSE;
}

// The texts of an update and the mask bits they need; a kind whose title
// does not follow its state keeps it.
DWORD CNotifyBubbles::UpdatedTexts(NOTIFY_SLOT *slot, LPCWSTR body, int code, BOOL menuFlag, CString *title,
                                   CString *html)
{
    // Without a body the HTML bit stays off, so the shell keeps the text it already has.
    DWORD mask = body ? SHNUM_HTML : 0;
    *html = body;
    switch (slot->kind) {
    // The title comes from the stored pending entry and not from slot->data: that object belongs
    // to the caller of the last show and may be gone by now.
    case NOTIFY_KIND_NEW_REPORT:
        *title = StoredReportTitle(slot->pending, menuFlag);
        return mask | SHNUM_TITLE;
    case NOTIFY_KIND_NEW_MESSAGE:
    case NOTIFY_KIND_NEW_VOICEMAIL:
        // The value 0 has no effect, since these two kinds don't look at it, and they don't touch
        // slot->data either.
        BuildTexts(slot, 0, body, code, menuFlag, title, html);
        return mask | SHNUM_TITLE;
    case NOTIFY_KIND_WARNING:
        WarningTexts(code, title, html);
        // A warning takes its text from the code alone, so both bits are set even when body is
        // null.
        return SHNUM_TITLE | SHNUM_HTML;
    default:
        return mask;
    }
}

BOOL CNotifyBubbles::Update(int kind, LPCWSTR body, int code, BOOL menuFlag)
{
    NOTIFY_SLOT *slot = FindSlot(kind);
    // A slot can have a bubble object without a record, after a refused show for instance; that
    // counts as not shown.
    if (!slot || !slot->bubble || !slot->bubble->record)
        return FALSE;
    CNotifyBubble &bubble = *slot->bubble;
    SHNOTIFICATIONDATA &record = *bubble.record;

    CString title;
    CString html;
    DWORD mask = SHNUM_ICON | SHNUM_FLAGS | UpdatedTexts(slot, body, code, menuFlag, &title, &html);
    record.hicon = slot->icon;
    HMENU replaced = nullptr;
    // Only these two kinds have a menu that follows menuFlag, for example IDM_BUBBLE_REPORT
    // turning into IDM_BUBBLE_REPORTS, so only they load a new one.
    if (kind == NOTIFY_KIND_NOTIFICATION || kind == NOTIFY_KIND_NEW_REPORT) {
        record.grfFlags = kUpdatedFlags | SHNF_HASMENU;
        // The old menu is held until the shell has been given the new one; destroyed earlier, it
        // would still be named by the bubble on screen.
        replaced = bubble.menu;
        bubble.menu = LoadBubbleMenu(MenuOf(kind, FALSE, menuFlag));
        record.skm.hMenu = bubble.menu;
        // Without this bit the shell would not take over the new menu handle from the record.
        mask |= SHNUM_SOFTKEYS;
    } else {
        record.grfFlags = kUpdatedFlags;
    }

    LRESULT result;
    {
        ShellTexts texts(&record, title, html);
        result = SHNotificationUpdate(mask, &record);
    }
    if (replaced)
        DestroyMenu(replaced);
    // When the shell refuses, the record stays, so the kind still counts as shown and a later
    // Update or Remove works on it.
    return result == ERROR_SUCCESS;
}

void CNotifyBubbles::RemoveShown(NOTIFY_SLOT *slot)
{
    CNotifyBubble *bubble = slot->bubble.get();
    if (!bubble || !bubble->record)
        return;
    // This blocks the calling thread for a second, also when Show replaces one progress bubble
    // with another. A kind that isn't shown has returned above and does not wait.
    if (slot->kind == NOTIFY_KIND_PROGRESS)
        Sleep(kProgressLingerMs);
    // The class and id are read out of the record, so the shell call has to come before DropRecord
    // frees it.
    SHNotificationRemove(&bubble->record->clsid, bubble->record->dwID);
    bubble->DropRecord();
}

BOOL CNotifyBubbles::Remove(int kind)
{
    NOTIFY_SLOT *slot = FindSlot(kind);
    if (!slot)
        return FALSE;
    // Needs the bubble and its record, so it runs before both are freed; the icon is destroyed
    // only once the shell has let go of the bubble.
    RemoveShown(slot);
    slot->bubble.reset();
    DestroyBubbleIcon(&slot->icon);
    slot->iconId = 0;
    SBinary_Free(&slot->pending);
    slot->data = nullptr;
    slot->seconds = 0;
    // Also the answer when the kind was not shown: 0 means only that there is no such slot.
    return TRUE;
}

void CNotifyBubbles::ClearAll()
{
    // Passes the unused kind too, for which Remove does nothing.
    for (int kind = 0; kind < NOTIFY_KIND_COUNT; ++kind)
        Remove(kind);
}

const SBinary *CNotifyBubbles::GetPendingEntry(int kind)
{
    NOTIFY_SLOT *slot = FindSlot(kind);
    // A slot without an entry gives a pointer to an empty SBinary, not null, so callers have to
    // check cb. The bytes it points at are freed by the next SetPendingEntry or Remove.
    return slot ? &slot->pending : nullptr;
}

BOOL CNotifyBubbles::SetPendingEntry(int kind, const SBinary *entry)
{
    NOTIFY_SLOT *slot = FindSlot(kind);
    if (!slot)
        return FALSE;
    // The copy is made before the old entry is freed. A failed copy thus leaves the old entry in
    // place, and passing the slot's own entry works too. A null or empty entry skips the copy and
    // leaves the slot empty.
    SBinary copy{};
    if (entry && entry->cb && !SBinary_Copy(&copy, entry))
        return FALSE;
    SBinary_Free(&slot->pending);
    // The slot takes over the copied bytes, so copy must not be freed here.
    slot->pending = copy;
    return TRUE;
}

int CNotifyBubbles::GetCountdown(int kind)
{
    NOTIFY_SLOT *slot = FindSlot(kind);
    return slot ? slot->seconds : 0;
}

BOOL CNotifyBubbles::SetCountdown(int kind, int seconds)
{
    NOTIFY_SLOT *slot = FindSlot(kind);
    if (!slot)
        return FALSE;
    // Changes only the slot's number: a record already with the shell keeps its duration, and the
    // next show of the kind sets the value anew.
    slot->seconds = seconds;
    return TRUE;
}

void CNotifyBubbles::SetProgress(int percent)
{
    // Only stored, without a range check. Update does not rebuild progress texts, so a new
    // percentage appears with the next Show of the progress kind.
    m_nProgress = percent;
}

void CNotifyBubbles::GetProgressTexts(CString *subject, CString *addresses)
{
    // Either pointer may be null when the caller wants only the other text. Both are empty until
    // the first progress show and stay after the bubble is removed.
    if (subject)
        *subject = m_strLastSubject;
    if (addresses)
        *addresses = m_strLastAddresses;
}

void CNotifyBubbles::GetKeptSubject(CString *subject)
{
    if (subject)
        *subject = m_strKeptSubject;
}

void CNotifyBubbles::SetKeptSubject(const CString &subject)
{
    // Not tied to a slot: Remove and ClearAll leave it as it is, so it lasts until it is set
    // again.
    m_strKeptSubject = subject;
}
