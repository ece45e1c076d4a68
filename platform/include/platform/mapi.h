// Messaging: the device's message store, shared by all its processes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/com.h"
#include "platform/types.h"

typedef LONG SCODE;

// ---- property tags ----

#define PT_UNSPECIFIED 0x0000u
#define PT_NULL 0x0001u
#define PT_I2 0x0002u
#define PT_LONG 0x0003u
#define PT_ERROR 0x000Au
#define PT_BOOLEAN 0x000Bu
#define PT_I8 0x0014u
#define PT_STRING8 0x001Eu
#define PT_UNICODE 0x001Fu
#define PT_SYSTIME 0x0040u
#define PT_BINARY 0x0102u

constexpr ULONG PROP_TYPE(ULONG tag) { return tag & 0xFFFFu; }
constexpr ULONG PROP_ID(ULONG tag) { return tag >> 16; }
constexpr ULONG PROP_TAG(ULONG type, ULONG id) { return (id << 16) | type; }
constexpr ULONG CHANGE_PROP_TYPE(ULONG tag, ULONG type) { return (tag & 0xFFFF0000u) | type; }

// Platform properties.
#define PR_MESSAGE_CLASS 0x001A001Fu
#define PR_SUBJECT 0x0037001Fu
#define PR_SUBJECT_PREFIX 0x003D001Fu
#define PR_SENDER_NAME 0x0C1A001Fu
#define PR_RECIPIENT_TYPE 0x0C150003u
#define PR_SENDER_EMAIL_ADDRESS 0x0C1F001Fu
#define PR_MESSAGE_DELIVERY_TIME 0x0E060040u
#define PR_MESSAGE_FLAGS 0x0E070003u
#define PR_MESSAGE_SIZE 0x0E080003u
#define PR_PARENT_ENTRYID 0x0E090102u
#define PR_MSG_STATUS 0x0E170003u
// Whether a message has attachments; computed.
#define PR_HASATTACH 0x0E1B000Bu
#define PR_ENTRYID 0x0FFF0102u
#define PR_DISPLAY_NAME 0x3001001Fu
#define PR_ADDRTYPE 0x3002001Fu
#define PR_EMAIL_ADDRESS 0x3003001Fu
#define PR_LAST_MODIFICATION_TIME 0x30080040u
#define PR_CONTENT_COUNT 0x36020003u
#define PR_CONTENT_UNREAD 0x36030003u
// What kind of folder a folder is, computed: the bits of the folders whose
// messages are not sent yet, which offer no reply; neither bit elsewhere.
#define PR_CE_FOLDER_FLAGS 0x36010003u
#define CE_FOLDER_DRAFTS 0x200000u
#define CE_FOLDER_OUTBOX 0x400000u
// The account (service) a message came through, and the message's own
// reply flags, bit 0 of which withholds a reply; both stored as set.
#define PR_CE_SERVICE_NAME 0x3D09001Fu
#define PR_CE_MESSAGE_REPLY_FLAGS 0x81180003u
#define CE_MESSAGE_NO_REPLY 0x1u

// Attachments. The number and the size (bytes of the data) are computed;
// the data is at most MAX_ATTACH_DATA bytes.
#define PR_ATTACH_SIZE 0x0E200003u
#define PR_ATTACH_NUM 0x0E210003u
#define PR_ATTACH_DATA_BIN 0x37010102u
#define PR_ATTACH_FILENAME 0x3704001Fu
#define PR_ATTACH_METHOD 0x37050003u
#define ATTACH_BY_VALUE 1u
constexpr ULONG MAX_ATTACH_DATA = 64u * 1024u * 1024u;
// The signature a store's account appends, and whether it does so on new
// messages and on replies and forwards.
#define PR_CE_SIGNATURE 0x8119001Fu
#define PR_CE_USE_SIGNATURE 0x811A000Bu
#define PR_CE_USE_SIGNATURE_REPLY_FORWARD 0x811B000Bu

// Folders kept by entry id on the store.
#define PR_IPM_SUBTREE_ENTRYID 0x35E00102u
#define PR_IPM_OUTBOX_ENTRYID 0x35E20102u
#define PR_IPM_WASTEBASKET_ENTRYID 0x35E30102u
#define PR_IPM_SENTMAIL_ENTRYID 0x35E40102u
#define PR_STORE_DRAFTS_ENTRYID 0x81040102u
#define PR_STORE_INBOX_ENTRYID 0x81060102u
#define PR_MMS_NEWBOX_ENTRYID 0x83EA0102u
#define PR_MMS_REPORTBOX_ENTRYID 0x83EB0102u
#define PR_MMS_VOICEMAIL_ENTRYID 0x83EC0102u
#define PR_MMS_CUSTOMFOLDER_ENTRYID 0x83ED0102u

// The MMS message properties.
#define PR_MMS_INIT_FLAG 0x8004000Bu
#define PR_MMS_TRANSACTION_ID 0x8005001Fu
#define PR_MMS_MESSAGE_ID 0x8006001Fu
#define PR_MMS_CONTENT_LOCATION 0x8007001Fu
#define PR_MMS_MSG_STATE 0x80080003u
#define PR_MMS_RETRY_COUNTDOWN 0x80090003u
#define PR_MMS_RETRY_COUNT 0x800A0003u
#define PR_MMS_FROM 0x800B001Fu
#define PR_MMS_TO 0x800C001Fu
#define PR_MMS_CC 0x800D001Fu
#define PR_MMS_BCC 0x800E001Fu
#define PR_MMS_TO_NAMES 0x800F001Fu
#define PR_MMS_CC_NAMES 0x8010001Fu
#define PR_MMS_BCC_NAMES 0x8011001Fu
#define PR_MMS_OPTION_TEXT 0x8012001Fu
#define PR_MMS_TIMESTAMP 0x80130040u
#define PR_MMS_RECIPIENT_STATUS 0x8014001Fu
#define PR_MMS_DELIVERY_REPORT 0x8017000Bu
#define PR_MMS_READ_REPORT 0x8018000Bu
#define PR_MMS_EXPIRY_ABSOLUTE 0x8019000Bu
#define PR_MMS_DELIVERY_TIME_ABSOLUTE 0x801A000Bu
#define PR_MMS_OPTION_ABSOLUTE 0x801B000Bu
#define PR_MMS_REPORT_STATUS 0x801C0003u
#define PR_MMS_MESSAGE_CLASS 0x801D0003u
#define PR_MMS_PRIORITY 0x801E0003u
#define PR_MMS_SENDER_VISIBILITY 0x801F0003u
#define PR_MMS_OPTION_BYTE 0x80200003u
#define PR_MMS_DATE 0x80210003u
#define PR_MMS_EXPIRY 0x80220003u
#define PR_MMS_DELIVERY_TIME 0x80230003u
#define PR_MMS_OPTION_VALUE1 0x80240003u
#define PR_MMS_OPTION_VALUE2 0x80250003u
#define PR_MMS_EXTRA_VALUE 0x80260003u
#define PR_MMS_EXTRA_FLAG 0x8027000Bu
#define PR_MMS_APPLICATION_ID 0x8028001Fu
#define PR_MMS_KINDRAL 0x8029000Bu
#define PR_MMS_APPID_PRESENT 0x802A000Bu

// ---- flags ----

#define MAPI_MODIFY 0x00000001u
#define MAPI_CREATE 0x00000002u
#define MAPI_BEST_ACCESS 0x00000010u
#define MAPI_UNICODE 0x80000000u
#define OPEN_IF_EXISTS 0x00000001u
#define MESSAGE_MOVE 0x00000001u
#define DEL_FOLDERS 0x00000004u
#define DEL_MESSAGES 0x00000008u
#define MODRECIP_ADD 0x00000002u
#define MODRECIP_MODIFY 0x00000004u
#define MODRECIP_REMOVE 0x00000008u
#define FOLDER_GENERIC 0x00000001u
#define TBL_BATCH 0x00000002u

// Object types.
#define MAPI_STORE 1u
#define MAPI_FOLDER 3u
#define MAPI_MESSAGE 5u
#define MAPI_ATTACH 7u

// Recipient types.
#define MAPI_TO 1u
#define MAPI_CC 2u
#define MAPI_BCC 3u

// Low bits of PR_MESSAGE_FLAGS.
#define MSGFLAG_READ 0x00000001u
#define MSGFLAG_UNSENT 0x00000008u
#define MSGFLAG_FROMME 0x00000020u

// The platform's own count of unread messages (PR_MESSAGE_FLAGS without
// MSGFLAG_READ) in the Inbox of the store "SMS", which the shell and the
// messaging clients read and watch:
// HKEY_CURRENT_USER\System\State\Messages\SMS\Unread "Count" REG_DWORD.
// The store rewrites it after every commit that changes it and at logon.
constexpr LPCWSTR SMS_UNREAD_KEY = u"System\\State\\Messages\\SMS\\Unread";
constexpr LPCWSTR SMS_UNREAD_VALUE = u"Count";

// Notification events.
#define fnevObjectCreated 0x00000004u
#define fnevObjectDeleted 0x00000008u
#define fnevObjectModified 0x00000010u
#define fnevObjectMoved 0x00000020u
#define fnevObjectCopied 0x00000040u

// ---- results ----

#define MAPI_E_CALL_FAILED E_FAIL
#define MAPI_E_NOT_ENOUGH_MEMORY E_OUTOFMEMORY
#define MAPI_E_INVALID_PARAMETER E_INVALIDARG
#define MAPI_E_NO_ACCESS E_ACCESSDENIED
#define MAPI_E_NO_SUPPORT ((HRESULT)0x80040102)
#define MAPI_E_NOT_FOUND ((HRESULT)0x8004010F)
#define MAPI_E_COMPUTED ((HRESULT)0x8004011A)
#define MAPI_E_COLLISION ((HRESULT)0x80040604)
#define MAPI_E_NOT_INITIALIZED ((HRESULT)0x80040605)
#define MAPI_E_NO_RECIPIENTS ((HRESULT)0x80040607)
#define MAPI_E_HAS_FOLDERS ((HRESULT)0x80040609)
#define MAPI_E_HAS_MESSAGES ((HRESULT)0x8004060A)
#define MAPI_W_ERRORS_RETURNED ((HRESULT)0x00040380)
#define MAPI_W_PARTIAL_COMPLETION ((HRESULT)0x00040680)

// ---- records ----

// An entry id is an opaque byte string.
typedef BYTE ENTRYID;
typedef ENTRYID *LPENTRYID;

struct SBinary {
    ULONG cb;
    LPBYTE lpb;
};
typedef SBinary *LPSBinary;

struct SBinaryArray {
    ULONG cValues;
    SBinary *lpbin;
};
typedef SBinaryArray ENTRYLIST;
typedef ENTRYLIST *LPENTRYLIST;

union PROP_VALUE_UNION {
    short i;
    LONG l;
    ULONG ul;
    unsigned short b;
    LONGLONG li;
    LPWSTR lpszW;
    FILETIME ft;
    SBinary bin;
    SCODE err;
};

struct SPropValue {
    ULONG ulPropTag;
    ULONG dwAlignPad;
    PROP_VALUE_UNION Value;
};
typedef SPropValue *LPSPropValue;

struct SPropTagArray {
    ULONG cValues;
    ULONG aulPropTag[1];
};
typedef SPropTagArray *LPSPropTagArray;

// A tag list of fixed length, passed where an SPropTagArray* is expected.
template <ULONG N>
struct SizedSPropTagArray {
    ULONG cValues;
    ULONG aulPropTag[N];
    LPSPropTagArray get() { return reinterpret_cast<LPSPropTagArray>(this); }
};

struct SPropProblem {
    ULONG ulIndex;
    ULONG ulPropTag;
    SCODE scode;
};
struct SPropProblemArray {
    ULONG cProblem;
    SPropProblem aProblem[1];
};
typedef SPropProblemArray *LPSPropProblemArray;

struct SRow {
    ULONG ulAdrEntryPad;
    ULONG cValues;
    LPSPropValue lpProps;
};
typedef SRow *LPSRow;

struct SRowSet {
    ULONG cRows;
    SRow aRow[1];
};
typedef SRowSet *LPSRowSet;

struct ADRENTRY {
    ULONG ulReserved1;
    ULONG cValues;
    LPSPropValue rgPropVals;
};
typedef ADRENTRY *LPADRENTRY;

struct ADRLIST {
    ULONG cEntries;
    ADRENTRY aEntries[1];
};
typedef ADRLIST *LPADRLIST;

// Bytes of an ADRLIST with room for n entries.
constexpr ULONG CbNewADRLIST(ULONG n) { return ULONG(offsetof(ADRLIST, aEntries) + n * sizeof(ADRENTRY)); }
// Bytes of an SRowSet with room for n rows.
constexpr ULONG CbNewSRowSet(ULONG n) { return ULONG(offsetof(SRowSet, aRow) + n * sizeof(SRow)); }
// Bytes of an SPropTagArray with room for n tags.
constexpr ULONG CbNewSPropTagArray(ULONG n) { return ULONG(offsetof(SPropTagArray, aulPropTag) + n * sizeof(ULONG)); }

// An object of the store was created, deleted, modified, moved or copied.
// Old ids are given for moves and copies only; changed tags for modifications.
struct OBJECT_NOTIFICATION {
    ULONG cbEntryID;
    LPENTRYID lpEntryID;
    ULONG ulObjType;
    ULONG cbParentID;
    LPENTRYID lpParentID;
    ULONG cbOldID;
    LPENTRYID lpOldID;
    ULONG cbOldParentID;
    LPENTRYID lpOldParentID;
    LPSPropTagArray lpPropTagArray;
};

struct NOTIFICATION {
    ULONG ulEventType;
    ULONG ulAlignPad;
    union {
        OBJECT_NOTIFICATION obj;
    } info;
};
typedef NOTIFICATION *LPNOTIFICATION;

// A compose request for the messaging host.
struct MAILCOMPOSEMESSAGE {
    DWORD cbSize;
    DWORD dwFlags;
    LPCWSTR pszTo;
    LPCWSTR pszCc;
    LPCWSTR pszBcc;
    LPCWSTR pszSubject;
    LPCWSTR pszBody;
    LPCWSTR *ppszAttachments;
    DWORD cAttachments;
    LPCWSTR pszAccount;
    LPCWSTR pszMsgClass;
};

// ---- interfaces ----

class IMAPIProgress;
typedef IMAPIProgress *LPMAPIPROGRESS;

class IMAPITable : public IUnknown {
public:
    virtual HRESULT SetColumns(const SPropTagArray *columns, ULONG flags) = 0;
    // Up to rowCount rows from the cursor on; an empty set at the end.
    virtual HRESULT QueryRows(LONG rowCount, ULONG flags, LPSRowSet *rows) = 0;
};
typedef IMAPITable *LPMAPITABLE;

class IMAPIProp : public IUnknown {
public:
    // tags null: every property. Freed with MAPIFreeBuffer.
    virtual HRESULT GetProps(const SPropTagArray *tags, ULONG flags, ULONG *count, LPSPropValue *values) = 0;
    virtual HRESULT SetProps(ULONG count, const SPropValue *values, LPSPropProblemArray *problems) = 0;
};
typedef IMAPIProp *LPMAPIPROP;

class IMAPIAdviseSink : public IUnknown {
public:
    virtual ULONG OnNotify(ULONG count, LPNOTIFICATION notifications) = 0;
};
typedef IMAPIAdviseSink *LPMAPIADVISESINK;

// An attachment of a message. Every change is written to the store at once;
// a change notifies fnevObjectModified for its message.
class IAttach : public IMAPIProp {
public:
    // PR_ATTACH_DATA_BIN as IID_IStream only. flags 0 reads the stored bytes
    // (MAPI_E_NOT_FOUND when none were written); MAPI_MODIFY | MAPI_CREATE
    // gives an empty stream whose Commit, or last Release, replaces them.
    // Anything else MAPI_E_NO_SUPPORT; data over MAX_ATTACH_DATA is refused
    // with MAPI_E_NOT_ENOUGH_MEMORY.
    virtual HRESULT OpenProperty(ULONG propTag, const IID *iface, ULONG interfaceOptions, ULONG flags,
                                 LPUNKNOWN *out) = 0;
};
typedef IAttach *LPATTACH;

class IMessage : public IMAPIProp {
public:
    virtual HRESULT GetRecipientTable(ULONG flags, LPMAPITABLE *table) = 0;
    virtual HRESULT ModifyRecipients(ULONG flags, const ADRLIST *list) = 0;
    virtual HRESULT SubmitMessage(ULONG flags) = 0;
    // The attachments in number order; columns PR_ATTACH_NUM,
    // PR_ATTACH_FILENAME, PR_ATTACH_SIZE and PR_ATTACH_METHOD.
    virtual HRESULT GetAttachmentTable(ULONG flags, LPMAPITABLE *table) = 0;
    virtual HRESULT OpenAttach(ULONG attachNum, const IID *iface, ULONG flags, LPATTACH *attach) = 0;
    // Numbers count from 0 and are never given twice in one message.
    virtual HRESULT CreateAttach(const IID *iface, ULONG flags, ULONG *attachNum, LPATTACH *attach) = 0;
    virtual HRESULT DeleteAttach(ULONG attachNum, ULONG_PTR uiParam, LPMAPIPROGRESS progress, ULONG flags) = 0;
};
typedef IMessage *LPMESSAGE;

class IMAPIFolder : public IMAPIProp {
public:
    virtual HRESULT GetContentsTable(ULONG flags, LPMAPITABLE *table) = 0;
    virtual HRESULT GetHierarchyTable(ULONG flags, LPMAPITABLE *table) = 0;
    virtual HRESULT OpenEntry(ULONG cbEntryID, LPENTRYID entryID, const IID *iface, ULONG flags, ULONG *objType,
                              LPUNKNOWN *out) = 0;
    virtual HRESULT CreateMessage(const IID *iface, ULONG flags, LPMESSAGE *out) = 0;
    virtual HRESULT CopyMessages(LPENTRYLIST list, const IID *iface, LPVOID destFolder, ULONG_PTR uiParam,
                                 LPMAPIPROGRESS progress, ULONG flags) = 0;
    virtual HRESULT DeleteMessages(LPENTRYLIST list, ULONG_PTR uiParam, LPMAPIPROGRESS progress, ULONG flags) = 0;
    virtual HRESULT CreateFolder(ULONG folderType, LPCWSTR name, LPCWSTR comment, const IID *iface, ULONG flags,
                                 IMAPIFolder **out) = 0;
    virtual HRESULT DeleteFolder(ULONG cbEntryID, LPENTRYID entryID, ULONG_PTR uiParam, LPMAPIPROGRESS progress,
                                 ULONG flags) = 0;
};
typedef IMAPIFolder *LPMAPIFOLDER;

class IMsgStore : public IMAPIProp {
public:
    virtual HRESULT OpenEntry(ULONG cbEntryID, LPENTRYID entryID, const IID *iface, ULONG flags, ULONG *objType,
                              LPUNKNOWN *out) = 0;
    // entryID null: the whole store. Connection numbers are never 0.
    virtual HRESULT Advise(ULONG cbEntryID, LPENTRYID entryID, ULONG eventMask, LPMAPIADVISESINK sink,
                           ULONG *connection) = 0;
    virtual HRESULT Unadvise(ULONG connection) = 0;
};
typedef IMsgStore *LPMDB;

class IMAPISession : public IUnknown {
public:
    // Columns PR_ENTRYID and PR_DISPLAY_NAME, one row per store.
    virtual HRESULT GetMsgStoresTable(ULONG flags, LPMAPITABLE *table) = 0;
    virtual HRESULT OpenEntry(ULONG cbEntryID, LPENTRYID entryID, const IID *iface, ULONG flags, ULONG *objType,
                              LPUNKNOWN *out) = 0;
    virtual HRESULT Logoff(ULONG_PTR uiParam, ULONG flags, ULONG reserved) = 0;
};
typedef IMAPISession *LPMAPISESSION;

// ---- functions ----

// Counted per process.
PLATFORM_API HRESULT MAPIInitialize(LPVOID init);
PLATFORM_API void MAPIUninitialize();
// Works without a prior MAPIInitialize as well.
PLATFORM_API HRESULT MAPILogonEx(ULONG_PTR uiParam, LPCWSTR profile, LPCWSTR password, ULONG flags,
                                 LPMAPISESSION *session);

// Zero-filled; blocks of MAPIAllocateMore are freed with their parent.
PLATFORM_API SCODE MAPIAllocateBuffer(ULONG cb, LPVOID *out);
PLATFORM_API SCODE MAPIAllocateMore(ULONG cb, LPVOID parent, LPVOID *out);
PLATFORM_API ULONG MAPIFreeBuffer(LPVOID buffer);
// Frees each row's values and then the set.
PLATFORM_API void FreeProws(LPSRowSet rows);

// The messaging host's calls. A message in Drafts is displayed by opening
// it for editing.
PLATFORM_API HRESULT MailSwitchToFolder(const SBinary *folder);
PLATFORM_API HRESULT MailDisplayMessage(const SBinary *message);
PLATFORM_API HRESULT MailComposeMessage(MAILCOMPOSEMESSAGE *request);

// ---- custom forms ----

// A messaging host shows and composes the messages of a class through the
// form provider that the class's registered module hands out (FormFactoryEx).
// Each form reports back to the host that created it.

// How a compose form starts.
typedef DWORD FORMTYPE;
#define FORMTYPE_NEW 0u
#define FORMTYPE_REPLY 1u
#define FORMTYPE_REPLYALL 2u
#define FORMTYPE_REPLYWITH 3u
#define FORMTYPE_FORWARD 4u
#define FORMTYPE_LOAD 5u

// What became of a form's message when the form closed.
typedef DWORD CLOSINGMSGSTATUS;
#define CLOSINGMSG_NOTAVAILABLE 0u
#define CLOSINGMSG_SENT 1u
#define CLOSINGMSG_POSTPONED 2u             // kept in Drafts
#define CLOSINGMSG_DELETED 3u               // moved to Deleted Items
#define CLOSINGMSG_DELETEDPERMANENTLY 4u

// Actions: the form asks its host to close it; the host asks the form to
// put its message aside.
#define MSGFORMHOST_ACTION_CLOSE 5u
#define MSGFORM_ACTION_POSTPONE 1u

// The fields a compose request starts with; null texts are empty.
struct MESSAGEFIELDS {
    LPCWSTR pszTo;
    LPCWSTR pszCc;
    LPCWSTR pszBcc;
    LPCWSTR pszSubject;
    LPCWSTR pszBody;
    DWORD dwFlags;
};
// The form reports CLOSINGMSG_DELETEDPERMANENTLY unless its message was sent
// or saved, so an abandoned request leaves no empty draft behind.
#define MESSAGEFIELDS_DISCARDUNSAVED 0x00000001u

constexpr IID IID_IFormProviderEx = {0xF1BB10ED, 0x4B19, 0x4208, {0x9C, 0x9C, 0x80, 0xEE, 0x71, 0x5D, 0xD9, 0x76}};
constexpr IID IID_IMessageFormEx = {0x501A8BFB, 0xD672, 0x4B34, {0xBA, 0xCF, 0x85, 0xC4, 0x20, 0x51, 0x86, 0x8E}};

struct MSG;

class IMessageFormEx : public IUnknown {
public:
    // Shows another message; 87 for a null one.
    virtual HRESULT SetMessage(FORMTYPE type, LPMESSAGE message) = 0;
    virtual HRESULT CloseForm(BOOL save) = 0;
    virtual HRESULT PreTranslateMsg(MSG *msg, BOOL *handled) = 0;
    virtual HRESULT OnMessageModified() = 0;
    virtual HRESULT DoAction(DWORD action, LPARAM value, BOOL *processed) = 0;
    virtual HRESULT GetMenuCapabilities(DWORD flags, DWORD *capabilities) = 0;
};

class IMessageFormHostEx : public IUnknown {
public:
    // A form tells what became of its message; it then closes its frame.
    virtual HRESULT FormClosing(IMessageFormEx *form, LPMESSAGE message, CLOSINGMSGSTATUS status) = 0;
    virtual HRESULT GetGlobalSetting(ULONG propTag, LPSPropValue value) = 0;
    virtual HRESULT SetGlobalSetting(const SPropValue *value) = 0;
    virtual HRESULT DoAction(IMessageFormEx *form, LPMESSAGE message, DWORD action, MESSAGEFIELDS *fields) = 0;
    virtual HRESULT CreateNewMessage(LPCWSTR msgClass, LPMESSAGE *message) = 0;
};

class IFormProviderEx : public IUnknown {
public:
    virtual HRESULT GetMsgStatusIconIndex(LPMAPIFOLDER folder, LPENTRYID entryID, ULONG cbEntryID, ULONG msgFlags,
                                          ULONG msgStatus, LPCWSTR msgClass, ULONG attachmentCount,
                                          ULONG *iconIndex) = 0;
    // hostWindow is the frame the form lives in.
    virtual HRESULT CreateComposeForm(IMessageFormHostEx *host, LPMESSAGE message, FORMTYPE type,
                                      LPMESSAGE baseMessage, MESSAGEFIELDS *fields, HWND hostWindow, HWND *body,
                                      IMessageFormEx **form) = 0;
    virtual HRESULT CreateReadForm(IMessageFormHostEx *host, LPMESSAGE message, HWND hostWindow, HWND *body,
                                   IMessageFormEx **form) = 0;
};

// The export "FormFactoryEx" of a module registered for a message class.
typedef HRESULT (*PFN_FormFactoryEx)(LPCWSTR msgClass, IFormProviderEx **provider);

// ---- the messaging host's requests ----

enum MAILHOST_CALL : DWORD {
    MAILHOST_SWITCHTOFOLDER = 1,
    MAILHOST_DISPLAYMESSAGE = 2,
    MAILHOST_COMPOSEMESSAGE = 3,
    MAILHOST_CHOOSECOMMAND = 4,
    MAILHOST_SHOWMENU = 5,
};

// The commands a user chooses on a message of the host's list; each is the
// FORMTYPE of the compose form it opens.
enum MAILHOST_COMMAND : DWORD {
    MAILHOST_COMMAND_REPLY = FORMTYPE_REPLY,
    MAILHOST_COMMAND_REPLYALL = FORMTYPE_REPLYALL,
    MAILHOST_COMMAND_FORWARD = FORMTYPE_FORWARD,
};

// The user chose the command on the message, a message of the store "SMS":
// the host makes a draft of the message's class and opens a compose form
// on it with the message as its base and the body (null for none) as its
// only field. Recorded and handed to the host as the Mail* calls are:
// E_INVALIDARG for another command, MAPI_E_NOT_FOUND for an id that names
// no such message, E_FAIL when the host cannot be reached.
PLATFORM_API HRESULT MailHost_ChooseCommand(MAILHOST_COMMAND command, const SBinary *message, LPCWSTR body);

// The host's menus a user opens: the soft key's Main menu, with or without
// a message selected, a message's tap-and-hold Context menu, and the Menu of
// a message's conversation.
enum MAILHOST_MENU : DWORD {
    MAILHOST_MENU_MAIN = 0,
    MAILHOST_MENU_CONTEXT = 1,
    MAILHOST_MENU_CONVERSATION = 2,
};

// The user opened the menu on the message of the store "SMS" (null for the
// Main menu with nothing selected): the host builds it, with its menu
// extensions, and shows it. Recorded and handed to the host as the Mail*
// calls are: E_INVALIDARG for another menu or a Context menu without a
// message, MAPI_E_NOT_FOUND for a conversation without a message or an id
// that names no such message, E_FAIL when the host cannot be reached.
PLATFORM_API HRESULT MailHost_ShowMenu(MAILHOST_MENU menu, const SBinary *message);

// The menu the host shows now, as "messaging.menu" in the device folder
// (its lines replace the last menu's): one line per item, two blanks of
// indent per cascade level, "<label>\t<enabled|grey>[\tcascade]".
PLATFORM_API BOOL MailHost_WriteMenu(LPCWSTR lines);

// One recorded Mail* call as the messaging host serves it. A text the caller
// passed as null is nullopt, apart from an empty one; entryId is empty and
// the compose fields are unset for the calls that do not carry them. A
// chosen command carries its message's entry id, the command and the body;
// a shown menu its message's entry id (if any) and the MAILHOST_MENU in
// command.
struct MAILHOST_REQUEST {
    MAILHOST_CALL call = MAILHOST_SWITCHTOFOLDER;
    std::vector<BYTE> entryId;
    DWORD flags = 0;
    DWORD command = 0;
    std::optional<std::u16string> to, cc, bcc, subject, body;
    // The paths given; a null path among them names no file and is left out.
    std::vector<std::u16string> attachments;
    std::optional<std::u16string> account, messageClass;
};

// The record of the call with this sequence number: S_OK, MAPI_E_NOT_FOUND
// for a number no call has, E_INVALIDARG for a null out.
PLATFORM_API HRESULT MailHost_ReadRequest(LONGLONG sequence, MAILHOST_REQUEST *request);

// The messaging host's window, one per device, and the program that starts
// it. A Mail* call posts WM_MAILHOST_REQUEST (wParam the call's sequence
// number) to the window; without one it starts the program with
// "-RunInBKG -call <sequence>". The window lets the message in from other
// processes.
constexpr LPCWSTR MAILHOST_WINDOW_CLASS = u"Inbox.MainWnd";
constexpr LPCWSTR MAILHOST_PROGRAM = u"\\Windows\\tmail.exe";
#define WM_MAILHOST_REQUEST (0x8000u + 0x28)  // WM_APP + 0x28

// The messaging host's journal of requests and form events, a file in the
// device folder beside the launch journal: one line of tab-separated
// fields per event (time, kind, message class, HRESULT, close status,
// "seq=" the sequence of the request it serves, "key=" the key of the
// message it is about). A missing class or message is "-".
PLATFORM_API void MailHost_AppendJournal(const char *kind, LPCWSTR msgClass, HRESULT result, DWORD status,
                                         LONGLONG sequence, const SBinary *message);
