/*
 * Ties a store message to its files on disk and answers questions about its state, size, age and
 * rights. Open copies the entry id, and two things are derived from that copy: the property
 * object, and a checksum that names the package and the part folder. The properties and the
 * decoded content are made on first request, kept in the object and dropped by Close, so pointers
 * to them last no longer than the binding. Content travels from package to part folder in
 * GetContent and back in SaveContent, which then refreshes the recorded size. The free functions
 * supply the clock values and the part check that work without a bound message.
 */
#include "store/MmsMessage.h"

#include <cstring>
#include <iterator>
#include <new>

#include "core/files/FileUtils.h"
#include "core/files/ScratchFolder.h"
#include "core/files/PathUtils.h"
#include "core/framework/UiUtils.h"
#include "core/media/DrmChecks.h"
#include "core/net/Cdma.h"
#include "core/net/MessageTime.h"
#include "core/net/Mm1Library.h"
#include "core/net/Network.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "core/text/XmlDom.h"
#include "store/Mm1Config.h"
#include "store/MsgContent.h"
#include "store/SlideModel.h"
#include "store/OperatorProfile.h"
#include "store/StoreSession.h"

namespace {

// Also bounds the path of the folder definition file, not just the message class.
constexpr int kMessageClassChars = 260;

constexpr int kStateNew = 1;
constexpr int kMessageStateNotification = 3;
constexpr int kStatePushMail = 8;

// What a message without its package counts as.
constexpr DWORD kListedSizeWithoutPackage = 1000;

// The header set CopyHeaderProps copies.
constexpr int kHeaderIds[] = {15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26};

// Folders a message may lie in, in the order they are told apart: a folder
// recorded under two tags is named by the first.
constexpr ULONG kFolderTags[] = {
    PR_IPM_SUBTREE_ENTRYID,   PR_MMS_VOICEMAIL_ENTRYID, PR_MMS_NEWBOX_ENTRYID,
    PR_STORE_INBOX_ENTRYID,   PR_IPM_OUTBOX_ENTRYID,    PR_MMS_REPORTBOX_ENTRYID,
    PR_STORE_DRAFTS_ENTRYID,  PR_IPM_SENTMAIL_ENTRYID,  PR_IPM_WASTEBASKET_ENTRYID,
};

// A MAPI tag holds the property id in its high 16 bits and the type in the low 16. Adding the
// index shifted by 16 therefore moves to a following id with the type unchanged: index 2 adds
// 0x20000.
constexpr ULONG CustomFolderPropTag(long index)
{
    return PR_MMS_CUSTOMFOLDER_ENTRYID + (static_cast<ULONG>(index) << 16);
}

// An entry id copy, freed with its holder.
class BinaryHolder {
public:
    BinaryHolder() = default;
    ~BinaryHolder() { SBinary_Free(&m_value); }
    BinaryHolder(const BinaryHolder &) = delete;
    BinaryHolder &operator=(const BinaryHolder &) = delete;

    SBinary *Get() { return &m_value; }
    bool Equals(const SBinary &other) const
    {
        // Two empty ids do not count as equal, so a tag that recorded nothing cannot match a
        // message without a parent id. The length test comes first and keeps memcmp inside both
        // buffers.
        return m_value.cb == other.cb && m_value.cb != 0 && memcmp(m_value.lpb, other.lpb, m_value.cb) == 0;
    }

private:
    SBinary m_value = {};
};

bool FolderRecordedUnder(ULONG tag, const SBinary &parent)
{
    BinaryHolder id;
    return Store_GetEntryIdProp(tag, id.Get()) && id.Equals(parent);
}

// The number of custom folders the folder definition file names.
long CountCustomFolders()
{
    CString path;
    Config_GetString(SETTING_STRING_CHARACTER_XML_PATH, &path, kMessageClassChars);
    if (path.IsEmpty() || !File_Exists(path))
        return 0;
    // Declared before the node list, so the list is let go before the document it came from.
    CXmlDom dom;
    IXMLDOMNodeList *nodes = nullptr;
    long count = 0;
    if (!dom.LoadAndSelect(path, u"//foldername", &nodes, &count))
        return 0;
    ComRef<IXMLDOMNodeList> list(nodes);
    return count;
}

// The DRM temporary folder is shared: each check extracts into a folder of
// its own below it.
CString DrmTempFolder()
{
    CString base;
    Config_GetFolder(SETTING_FOLDER_DRM_TEMP, &base);
    return base;
}

// Extracts every part and asks the DRM layer about each: the first part that
// is protected and may not be forwarded locks the message; a part that
// cannot be extracted ends the check unlocked.
BOOL AnyPartLockedByRights(LPCWSTR package)
{
    CMm1MimeHandle reader(Mm1_MimeOpenReader(package));
    if (!reader)
        return FALSE;
    // Made once for the whole check; the parts are extracted into it one after another.
    const CScratchFolder scratch(DrmTempFolder(), u"fl");
    if (!scratch.Created())
        return FALSE;
    const int count = Mm1_MimePartCount(reader.Get());
    for (int i = 0; i < count; ++i) {
        MIME_PART_INFO info = {};
        // Extraction gets a pointer to the scratch path, so scratch has to outlive the loop.
        info.folder = scratch.Path();
        if (!Mm1_MimeExtractPart(reader.Get(), i, &info) || !info.fileName)
            return FALSE;
        // Only the locked answer counts here. Msg_HasProtectedPart is broader and reacts to
        // anything other than DRM_CHECK_NONE.
        if (Drm_CheckFile(scratch.Path() + info.fileName, FALSE, nullptr) == DRM_CHECK_LOCKED)
            return TRUE;
    }
    return FALSE;
}

}  // namespace

DWORD Msg_GetLocalSeconds(CMsgProps *props)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return Time_SystemTimeToSeconds(&now, props);
}

DWORD Msg_GetStampTime(CMsgProps *props)
{
    // Both -1 and 0 mean that no network time is known, and either falls through to the local
    // clock.
    const int network = Time_GetCdmaNetworkTime();
    if (network != -1 && network != 0)
        return static_cast<DWORD>(network);
    return Msg_GetLocalSeconds(props);
}

BOOL Msg_StampDate(CMMSMessage *message)
{
    CMsgProps *props = message ? message->GetProps() : nullptr;
    if (!props)
        return FALSE;
    // Passes null, so the conversion to seconds is not given this message's properties, unlike in
    // StampDeliveryTime.
    return props->SetDate(Msg_GetStampTime(nullptr));
}

BOOL Msg_HasProtectedPart(LPCWSTR partFolder, const CSlideModel *model)
{
    if (!model || model->IsEmpty())
        return FALSE;
    CString folder;
    if (partFolder)
        folder = partFolder;
    else
        model->GetPartFolder(folder);
    // Stops at the first DRM file. File names are appended directly to the folder, so a caller's
    // partFolder must end in a backslash. List nodes without data are skipped.
    for (LIST_NODE *node = model->GetContent()->m_parts.m_pHead; node; node = node->pNext) {
        const auto *part = static_cast<const MMS_PART *>(node->data);
        if (part && Drm_CheckFile(folder + part->fileName, FALSE, nullptr) != DRM_CHECK_NONE)
            return TRUE;
    }
    return FALSE;
}

// The zeroed entry id marks the object as unbound: OpenMapiMessage tests its length before going
// to the store.
CMMSMessage::CMMSMessage() : m_pProps(nullptr), m_pContent(nullptr), m_eid()
{
}

CMMSMessage::~CMMSMessage()
{
    Close();
}

BOOL CMMSMessage::Open(ULONG cb, const BYTE *lpb, LPCWSTR folder, int mode)
{
    if (cb == 0 || !lpb)
        return FALSE;
    // Drops the previous binding first, so properties and content of the old id cannot be served
    // for the new one. It also frees m_eid, so lpb must not point into this object's own id.
    Close();
    CString mmsClass;
    Config_GetString(SETTING_STRING_MMS_CLASS_NAME, &mmsClass, kMessageClassChars);
    const SBinary source = {cb, const_cast<BYTE *>(lpb)};
    if (!SBinary_Copy(&m_eid, &source))
        return FALSE;
    // Null selects the configured folder, while an empty text leaves the folder empty. In that
    // state no directories are created and DeletePartFolder does nothing.
    if (folder)
        m_strFolder = *folder ? Path_WithBackslash(folder) : CString();
    else
        Config_GetFolder(SETTING_FOLDER_UA_CONTENTS, &m_strFolder);
    if (!GetProps()) {
        Close();
        return FALSE;
    }
    // Attaching leaves a message that is gone as it is: its reads are empty.
    if ((mode & 0xFFFF) == MMSMSG_OPEN_ATTACH)
        return TRUE;
    if (Initialise(mmsClass))
        return TRUE;
    Close();
    return FALSE;
}

BOOL CMMSMessage::Initialise(LPCWSTR mmsClass)
{
    CMsgProps *props = m_pProps;
    // The chain stops at the first write that fails, and Open then unbinds the object. The message
    // class is written last, so it is set only after the other fields were accepted.
    return props->SetMsgStatus(0) && props->SetState(kStateNew) && props->SetInitFlag(FALSE) &&
           props->SetRetryCountdown(0) && props->SetRetryCount(0) && props->SetMessageClass(mmsClass);
}

BOOL CMMSMessage::OpenFromMapi(IMessage *message, LPCWSTR folder, int mode)
{
    if (!message)
        return FALSE;
    // A temporary copy of the id; Open makes its own before this one is freed.
    BinaryHolder id;
    if (!Mapi_GetEntryId(message, id.Get()))
        return FALSE;
    return Open(id.Get()->cb, id.Get()->lpb, folder, mode);
}

// Does not call SaveContent, so changes to the decoded content must be saved beforehand. Pointers
// obtained from GetContent or GetProps are invalid afterwards.
void CMMSMessage::Close()
{
    FreeContent();
    m_strFolder.Empty();
    delete m_pProps;
    m_pProps = nullptr;
    SBinary_Free(&m_eid);
}

IMessage *CMMSMessage::OpenMapiMessage()
{
    if (m_eid.cb == 0)
        return nullptr;
    return Store_OpenMessage(m_eid.cb, m_eid.lpb);
}

void CMMSMessage::DeletePartFolder()
{
    // With an empty folder the format would give a bare relative path such as "4660\", and the
    // delete would run against that.
    if (m_strFolder.IsEmpty())
        return;
    CString folder;
    // Formats the path itself because GetPartFolder would first create the folder that is about to
    // be removed.
    File_DeleteTree(*FormatPath(&folder, u"%s%d\\"));
}

int CMMSMessage::Key()
{
    // The number names the package, the temporary package and the part folder. Changing how it is
    // computed would cut existing messages off from their files.
    return Crc16_Ccitt(m_eid.lpb, static_cast<int>(m_eid.cb));
}

CString *CMMSMessage::FormatPath(CString *out, LPCWSTR format)
{
    // The format must take the folder as a string and then the key as an integer, in that order.
    // With folder "\Mms\" and key 4660, "%s%d.dat" gives "\Mms\4660.dat".
    out->Format(format, static_cast<LPCWSTR>(m_strFolder), Key());
    return out;
}

CMsgContent *CMMSMessage::GetContent(BOOL markPushMail)
{
    // The state is tested before the cached content, so a message that has become a notification
    // yields null even if its content was decoded earlier.
    CMsgProps *props = GetProps();
    // A notification's body has not been retrieved: there is nothing to decode.
    if (props && props->GetState() == kMessageStateNotification)
        return nullptr;
    // The object keeps ownership. Later calls return here, so markPushMail has an effect only in
    // the call that decodes the package: GetContent(FALSE) followed by GetContent(TRUE) does not
    // change the state.
    if (m_pContent)
        return m_pContent;
    m_pContent = new (std::nothrow) CMsgContent();
    if (!m_pContent)
        return nullptr;
    const CWaitCursor wait;
    CString package, folder;
    BOOL pushMark = FALSE;
    // An unreadable package leaves the content empty, which is still kept.
    m_pContent->LoadPackage(*GetPackagePath(&package), *GetPartFolder(&folder), &pushMark, TRUE);
    // The state changes only when the package carried the mark, the caller asked for it, the
    // properties exist and the setting is on.
    if (pushMark && markPushMail && props && Config_GetDword(SETTING_DWORD_IS_VOICEMAIL_TYPE_VALID))
        props->SetState(kStatePushMail);
    return m_pContent;
}

BOOL CMMSMessage::SaveContent()
{
    // Content that was never decoded is not loaded here; the call fails and the package stays as
    // it is.
    if (!m_pContent)
        return FALSE;
    CString folder, package;
    if (!m_pContent->SavePackage(*GetPartFolder(&folder), *GetPackagePath(&package)))
        return FALSE;
    // Runs after the package is written, since 0 makes UpdateSize measure the file on disk.
    UpdateSize(0);
    return TRUE;
}

void CMMSMessage::FreeContent()
{
    delete m_pContent;
    m_pContent = nullptr;
}

CString *CMMSMessage::GetPackagePath(CString *out)
{
    return out ? FormatPath(out, u"%s%d.dat") : out;
}

CString *CMMSMessage::GetTempPackagePath(CString *out)
{
    if (!out)
        return out;
    // Creates the Temp folder beforehand so that the caller can write to the returned path. The
    // package keeps its number there: "4660.dat" becomes "Temp\4660.dat".
    if (!m_strFolder.IsEmpty()) {
        const CString temp = m_strFolder + u"Temp\\";
        if (!File_Exists(temp))
            Path_CreateDirectoryTree(temp);
    }
    return FormatPath(out, u"%sTemp\\%d.dat");
}

CString *CMMSMessage::GetPartFolder(CString *out)
{
    if (!out)
        return out;
    // The result ends in a backslash, so a part's file name can be appended directly.
    FormatPath(out, u"%s%d\\");
    if (!m_strFolder.IsEmpty() && !File_Exists(*out))
        Path_CreateDirectoryTree(*out);
    return out;
}

BOOL CMMSMessage::IsForwardLocked()
{
    CString package;
    GetPackagePath(&package);
    // With DRM support on, the answer comes from extracting and checking the parts. Otherwise the
    // forward-lock setting decides whether the protocol library is asked about the package as a
    // whole, without extraction; with both off, nothing counts as locked.
    if (Config_GetDword(SETTING_DWORD_IS_SUPPORT_DRM))
        return AnyPartLockedByRights(package);
    if (!Config_GetDword(SETTING_DWORD_ENABLE_DRM_FORWARD_LOCK))
        return FALSE;
    CMm1MimeHandle reader(Mm1_MimeOpenReader(package));
    return reader && Mm1_MimeIsForwardLocked(reader.Get()) != 0;
}

CMsgProps *CMMSMessage::GetProps()
{
    // Built from the current entry id and kept until Close; callers must not delete it. Null only
    // when memory runs out.
    if (!m_pProps)
        m_pProps = new (std::nothrow) CMsgProps(m_eid.cb, m_eid.lpb);
    return m_pProps;
}

BOOL CMMSMessage::GetParentFolderTag(ULONG *tag)
{
    if (!tag)
        return FALSE;
    *tag = 0;
    CMsgProps *props = GetProps();
    BinaryHolder parent;
    if (!props || !props->GetParentEntryId(parent.Get()))
        return FALSE;
    // Each candidate costs a read of the recorded id from the store, and the first match ends the
    // search. The fixed folders go first, so the definition file is read only when none of them
    // matches.
    for (ULONG candidate : kFolderTags) {
        if (FolderRecordedUnder(candidate, *parent.Get())) {
            *tag = candidate;
            return TRUE;
        }
    }
    // Goes from the highest index down: with three custom folders it tries 2, 1, 0, so a folder
    // recorded twice is named by the higher index.
    for (long i = CountCustomFolders() - 1; i >= 0; --i) {
        if (FolderRecordedUnder(CustomFolderPropTag(i), *parent.Get())) {
            *tag = CustomFolderPropTag(i);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CMMSMessage::IsOverSendLimit()
{
    CMsgProps *props = GetProps();
    // A message exactly as large as the limit still passes.
    return props && Config_GetMaxSendSize() < static_cast<DWORD>(props->GetSize());
}

BOOL CMMSMessage::IsOverReceiveLimit()
{
    CMsgProps *props = GetProps();
    if (!props)
        return FALSE;
    CMm1Config config;
    config.LoadDefaults(Net_GetCurrentNetwork());
    // Over WAP 2.0 the receive size may be left unlimited.
    if (config.GetWap2() == 1 && Config_GetDword(SETTING_DWORD_RECV_SIZE_LIMIT_TYPE))
        return FALSE;
    return Config_GetMaxRecvSize() < static_cast<DWORD>(props->GetSize());
}

BOOL CMMSMessage::IsExpired()
{
    CMsgProps *props = GetProps();
    if (!props)
        return FALSE;
    // Times are signed 32-bit seconds; the sum is taken wide so that it
    // cannot overflow.
    const LONGLONG now = static_cast<int>(Msg_GetLocalSeconds(props));
    // A relative expiry counts from the message date, an absolute one is itself the end time. Date
    // 1000 with a relative expiry of 600 ends at 1600: at 1600 the message is still valid, at 1601
    // it has expired.
    const LONGLONG expiry = static_cast<int>(props->GetExpiry());
    if (props->GetExpiryAbsolute())
        return expiry < now;
    return static_cast<int>(props->GetDate()) + expiry < now;
}

DWORD CMMSMessage::UpdateSize(DWORD size)
{
    if (size == 0) {
        CString package;
        GetPackagePath(&package);
        size = File_Exists(package) ? File_GetSize(package) : kListedSizeWithoutPackage;
    }
    if (CMsgProps *props = GetProps())
        props->SetSize(static_cast<int>(size));
    // Returns the size even when there are no properties to record it in.
    return size;
}

BOOL CMMSMessage::CopyHeaderProps(CMMSMessage *from)
{
    if (!from)
        return FALSE;
    return CopyProps(from, kHeaderIds, static_cast<int>(std::size(kHeaderIds)));
}

// TRUE means that both property sets were there and the list was gone through. The result of each
// single copy is not looked at, so a property may be left uncopied.
BOOL CMMSMessage::CopyProps(CMMSMessage *from, const int *ids, int count)
{
    if (!from || !ids || count <= 0)
        return FALSE;
    CMsgProps *target = GetProps();
    CMsgProps *source = from->GetProps();
    if (!target || !source)
        return FALSE;
    for (int i = 0; i < count; ++i) {
        const ULONG tag = MsgProp_CopyTag(ids[i]);
        if (tag)
            target->CopyOne(tag, source);
    }
    return TRUE;
}

BOOL CMMSMessage::GetSendOptions(MMS_SEND_OPTIONS *options)
{
    CMsgProps *props = GetProps();
    if (!options || !props)
        return FALSE;
    // The casts keep the low 8 bits, because these option fields are single bytes: a stored 0x101
    // would be read as 1.
    options->deliveryReport = props->GetDeliveryReport();
    options->deliveryTimeAbsolute = props->GetDeliveryTimeAbsolute();
    options->expiryAbsolute = props->GetExpiryAbsolute();
    options->readReport = props->GetReadReport();
    options->optionAbsolute = props->GetOptionAbsolute();
    options->mmsClass = static_cast<BYTE>(props->GetMmsClass());
    options->priority = static_cast<BYTE>(props->GetPriority());
    options->optionByte = static_cast<BYTE>(props->GetOptionByte());
    options->senderVisibility = static_cast<BYTE>(props->GetSenderVisibility());
    options->reportStatus = static_cast<BYTE>(props->GetReportStatus());
    options->optionValue1 = props->GetOptionValue1();
    options->optionValue2 = props->GetOptionValue2();
    options->date = props->GetDate();
    options->deliveryTime = props->GetDeliveryTime();
    options->expiry = props->GetExpiry();
    return TRUE;
}

// Writes every field that GetSendOptions reads, the message date included. To change one option,
// fill the structure with GetSendOptions first, or the rest is overwritten with whatever the
// structure holds. Results of the single writes are not reported.
BOOL CMMSMessage::SetSendOptions(const MMS_SEND_OPTIONS *options)
{
    CMsgProps *props = GetProps();
    if (!options || !props)
        return FALSE;
    props->SetDeliveryReport(options->deliveryReport);
    props->SetDeliveryTimeAbsolute(options->deliveryTimeAbsolute);
    props->SetExpiryAbsolute(options->expiryAbsolute);
    props->SetReadReport(options->readReport);
    props->SetOptionAbsolute(options->optionAbsolute);
    props->SetMmsClass(options->mmsClass);
    props->SetPriority(options->priority);
    props->SetOptionByte(options->optionByte);
    props->SetSenderVisibility(options->senderVisibility);
    props->SetReportStatus(options->reportStatus);
    props->SetOptionValue1(options->optionValue1);
    props->SetOptionValue2(options->optionValue2);
    props->SetDate(options->date);
    props->SetDeliveryTime(options->deliveryTime);
    props->SetExpiry(options->expiry);
    return TRUE;
}

BOOL CMMSMessage::StampDeliveryTime()
{
    CMsgProps *props = GetProps();
    if (!props)
        return FALSE;
    // Sets a separate time stamp, not the delivery time that the send options carry.
    props->SetDeliveryTimeStamp(Msg_GetStampTime(props));
    return TRUE;
}
