/*
 * Gets a compose request ready before the form works with it. A host's field record is copied into
 * buffers of its own, searched for a capture action, or written to a message as addresses and
 * subject. A handed-over attachment becomes a file in the temporary folder, is converted where its
 * type asks for that and is then judged; the outcome decides whether QVR_Global::m_strFormsText
 * names it as pending. Both forward routes copy a stored package onto the new message and then
 * share one DRM filter over the copied content. Preparing for the compose mode fills in what
 * depends on the mode and the source message. Result codes differ by function: 0 refuses a forward
 * but is COMPOSE_IMPORT_OK for an import.
 */
#include "forms/compose/ComposeRequest.h"

#include <cstring>
#include <vector>

#include "core/address/Address.h"
#include "core/files/FileUtils.h"
#include "core/files/PathUtils.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/media/DrmChecks.h"
#include "core/media/MediaFilters.h"
#include "core/media/MediaTypes.h"
#include "core/net/OwnNumber.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "core/text/Charset.h"
#include "forms/compose/CreationMode.h"
#include "forms/toolkit/MediaHelpers.h"
#include "forms/toolkit/StoreHelpers.h"
#include "forms/toolkit/UiHelpers.h"
#include "media/PhotoFiles.h"
#include "platform/comref.h"
#include "resources/tessaly_res.h"
#include "store/DrmParts.h"
#include "store/MessageForward.h"
#include "store/MessageNetwork.h"
#include "store/MessageText.h"
#include "store/MmsMessage.h"
#include "store/MsgContent.h"
#include "store/SendDefaults.h"
#include "store/SlideModel.h"
#include "store/StoreSession.h"

namespace {

// The block size is also the end test of CopyData: a read that returns fewer bytes than this ends
// the copy.
constexpr int kBlockBytes = 4096;
// Beyond this many names taken in the temporary folder something is wrong
// with it; the import gives up rather than looping on.
constexpr int kMaxNameTries = 10000;
constexpr int kSendOptionsAll = -1;
constexpr int kSendOptionsReports = 3;   // delivery and read report
constexpr int kPictureQuality = 90;

// States as kept by CMsgProps. Compose_PrepareReplyForward turns 3 or 6 into 6 when forwarding or
// editing and sets 1 in every other case.
constexpr int kStateOrdinary = 1;
constexpr int kStateNotification = 3;
constexpr int kStateForwardStub = 6;

// Settings RecordType: which recording a voice mail carries.
constexpr DWORD kRecordQcp = 0;
// VoiceMailAccepts pairs this value with an AMR file and the value above with a QCELP file; a
// recording of the other kind is refused.
constexpr DWORD kRecordAmr = 1;

// Pairs the word a host puts in Bcc with the start-up action it stands for.
struct CAPTURE_WORD {
    const char16_t *word;
    int action;
};
// Searched from the front without regard to case. A new action needs its word here and its
// constant in the header.
constexpr CAPTURE_WORD kCaptureWords[] = {
    {u"/PV", COMPOSE_CAPTURE_PICTURE_OR_VIDEO}, {u"/AU", COMPOSE_CAPTURE_SOUND},
    {u"/VC", COMPOSE_CAPTURE_CONTACT},          {u"/VR", COMPOSE_CAPTURE_APPOINTMENT},
    {u"/AT", COMPOSE_CAPTURE_FILE},
};

// The forward request's values in the order the hand-off writes them; the
// reports and the two absolute flags are booleans.
struct FORWARD_VALUE {
    // The property that receives the value standing at the same position in the request.
    ULONG tag;
    // Handed to SetLong as its last argument, so that the property is written as a boolean and not
    // as a number.
    BOOL asBoolean;
};
// The position in this table is the position in the request text: entry i receives values[i], so
// the seventh value, index 6, lands in PR_MMS_MESSAGE_CLASS. Moving an entry changes the meaning
// of requests already written, and the number of entries must stay 12 to match the array and the
// loops that use it.
constexpr FORWARD_VALUE kForwardValues[] = {
    {PR_MMS_DELIVERY_REPORT, TRUE},  {PR_MMS_READ_REPORT, TRUE},
    {PR_MMS_EXPIRY_ABSOLUTE, TRUE},  {PR_MMS_DELIVERY_TIME_ABSOLUTE, TRUE},
    {PR_MMS_OPTION_ABSOLUTE, TRUE},  {PR_MMS_REPORT_STATUS, FALSE},
    {PR_MMS_MESSAGE_CLASS, FALSE},   {PR_MMS_PRIORITY, FALSE},
    {PR_MMS_SENDER_VISIBILITY, FALSE}, {PR_MMS_OPTION_BYTE, FALSE},
    {PR_MMS_DATE, FALSE},            {PR_MMS_EXPIRY, FALSE},
};

// The text must not be null. The caller owns the buffer and frees it with delete[].
LPWSTR CopyText(LPCWSTR text)
{
    const size_t length = std::char_traits<WCHAR>::length(text);
    // The trailing parentheses zero the buffer. The copy below moves only the characters, so the
    // terminator comes from here.
    auto *copy = new WCHAR[length + 1]();
    std::memcpy(copy, text, length * sizeof(WCHAR));
    return copy;
}

// Needs a class name, a registered voice-mail class in the settings and a match between the two. A
// null class is simply not voice mail, which leaves the stricter voice-mail checks off.
bool IsVoiceMailClass(LPCWSTR messageClass)
{
    return messageClass && Config_GetDword(SETTING_DWORD_VOICEMAIL_REGISTERED) &&
           Msg_ClassIsSetting(CString(messageClass), SETTING_STRING_VOICEMAIL_CLASS);
}

// The file name another program gave its attachment, reduced to a name that
// can only name a file of the temporary folder; empty when none is left.
CString PlainAttachmentName(const CString &name)
{
    // Both kinds of slash count, and the last one wins: "a/b\c.txt" is cut down to "c.txt".
    // Without a slash cut stays -1, and Mid(0) below keeps the whole name.
    int cut = -1;
    for (int i = 0; i < name.GetLength(); ++i) {
        if (name[i] == u'\\' || name[i] == u'/')
            cut = i;
    }
    CString last = name.Mid(cut + 1);
    return Part_IsPlainFileName(last) ? last : CString();
}

// The number and name of the attachment the host handed over: the last row of
// its table, opened. FALSE when there is none or it cannot be opened.
BOOL OpenLastAttachment(IMessage *stored, ComRef<IAttach> *attach, ULONG *number, CString *name)
{
    ComRef<IMAPITable> table;
    if (FAILED(stored->GetAttachmentTable(0, table.Out())) || !table)
        return FALSE;
    // Reads one row at a time until an empty row set marks the end. Each row overwrites what the
    // one before left in the outputs, which is how the last attachment is the one that remains.
    for (;;) {
        LPSRowSet rows = nullptr;
        if (FAILED(table->QueryRows(1, 0, &rows)) || !rows)
            return FALSE;
        if (rows->cRows == 0) {
            FreeProws(rows);
            break;
        }
        const SRow &row = rows->aRow[0];
        BOOL failed = FALSE;
        for (ULONG i = 0; i < row.cValues && !failed; ++i) {
            const SPropValue &value = row.lpProps[i];
            if (value.ulPropTag == PR_ATTACH_NUM) {
                if (FAILED(stored->OpenAttach(static_cast<ULONG>(value.Value.l), nullptr, MAPI_BEST_ACCESS,
                                              attach->Out())))
                    failed = TRUE;
                else
                    *number = static_cast<ULONG>(value.Value.l);
            } else if (value.ulPropTag == PR_ATTACH_FILENAME) {
                *name = value.Value.lpszW ? value.Value.lpszW : u"";
            }
        }
        // The row set is freed before the failure is looked at, so that the early return does not
        // leak it.
        FreeProws(rows);
        if (failed)
            return FALSE;
    }
    // An empty table gets here with no name and no attachment and gives FALSE; so does an
    // attachment without a file name.
    return !name->IsEmpty() && *attach;
}

// A short write counts as a failure, as on a full volume. A count of 0 succeeds without a call, so
// an empty attachment still gives an empty file.
bool WriteAll(HANDLE file, const void *bytes, DWORD count)
{
    DWORD written = 0;
    return count == 0 || (WriteFile(file, bytes, count, &written, nullptr) && written == count);
}

// A text with a byte-order mark becomes FF FE and UTF-16 little-endian,
// decoded whole so that no character is cut at a block edge; any other text
// is kept as it came.
bool WriteText(HANDLE file, const std::vector<BYTE> &bytes)
{
    const int length = static_cast<int>(bytes.size());
    if (Text_DetectBom(bytes.data(), length) != TEXT_BOM_NONE) {
        CString text;
        int code = TEXT_CODE_DETECT;
        if (Text_DecodeBytes(&text, bytes.data(), length, &code)) {
            static const BYTE kMark[] = {0xFF, 0xFE};
            // The mark goes first, then each unit with its low byte leading: the letter A, U+0041,
            // is written as 41 00.
            std::vector<BYTE> wide(kMark, kMark + 2);
            for (int i = 0; i < text.GetLength(); ++i) {
                wide.push_back(static_cast<BYTE>(text[i] & 0xFF));
                wide.push_back(static_cast<BYTE>(text[i] >> 8));
            }
            return WriteAll(file, wide.data(), static_cast<DWORD>(wide.size()));
        }
    }
    // Also reached when a marked text could not be decoded; its bytes are then kept rather than
    // lost.
    return WriteAll(file, bytes.data(), static_cast<DWORD>(bytes.size()));
}

// The caller deals with the two bad outcomes differently: after COPY_FAILED WriteAndJudge deletes
// the file itself, while COPY_REFUSED becomes COMPOSE_IMPORT_REFUSED and the file is deleted one
// level up.
enum COPY_RESULT { COPY_DONE, COPY_FAILED, COPY_REFUSED };

// Copies the attachment's data into the file in blocks; a text (not HTML) is
// gathered whole first. A text for the voice-mail class is refused on the way.
COPY_RESULT CopyData(IStream *stream, HANDLE file, MEDIA_TYPE type, bool voiceMail)
{
    const bool text = Media_Kind(type) == MEDIA_KIND_TEXT;
    const bool plainText = text && type != MEDIA_TYPE_HTML;
    std::vector<BYTE> whole;
    BYTE block[kBlockBytes];
    for (;;) {
        ULONG read = 0;
        if (FAILED(stream->Read(block, kBlockBytes, &read)))
            return COPY_FAILED;
        if (plainText) {
            whole.insert(whole.end(), block, block + read);
        } else {
            // Text in this branch can only be HTML, as other text was gathered above. It is
            // refused before the first block is written; plain text for voice mail is left to
            // VoiceMailAccepts.
            if (voiceMail && text)
                return COPY_REFUSED;
            if (!WriteAll(file, block, read))
                return COPY_FAILED;
        }
        // 5000 bytes take two reads, 4096 and 904. Exactly 4096 bytes also take two, the second
        // returning 0, which adds nothing and ends the loop.
        if (read < static_cast<ULONG>(kBlockBytes))
            break;
    }
    if (plainText && !WriteText(file, whole))
        return COPY_FAILED;
    return COPY_DONE;
}

// A forward-locked container is installed into the device's DRM store and
// named after the type of what it protects.
void InstallDrmContainer(CString *path, MEDIA_TYPE *type, HWND parent)
{
    CString folder, name, extension;
    Path_SplitDirAndFile(*path, &folder, &name);
    Path_Split(*path, nullptr, nullptr, &extension);
    const char *contentType = nullptr;
    if (lstrcmpiW(extension, u".dcf") == 0)
        contentType = "application/vnd.oma.drm.content";
    else if (lstrcmpiW(extension, u".odf") == 0)
        contentType = "application/vnd.oma.drm.dcf";
    // A file with another extension is no container here and leaves both path and type as they
    // were.
    if (!contentType)
        return;
    CString inner;
    if (!Drm_InstallPart(folder, name, &inner, contentType, parent))
        return;
    char *innerAnsi = Text_WideToAnsi(inner);
    const MEDIA_TYPE innerType = Media_TypeFromContentType(innerAnsi ? innerAnsi : "", *path);
    delete[] innerAnsi;
    CString renamed = *path;
    // Gives the name the extension that belongs to the protected content's type, so that later
    // checks by name see the content and not the container.
    Media_FixExtension(&renamed, innerType);
    *type = innerType;
    // The path changes only once the move has succeeded, so it keeps naming a file that exists.
    // The type has been replaced by then even if the rename does not happen.
    if (renamed != *path && !File_Exists(renamed) && MoveFileW(*path, renamed))
        *path = renamed;
}

// What a voice mail may carry: a recording of the configured kind, and a
// text only when the class allows text.
bool VoiceMailAccepts(MEDIA_TYPE type)
{
    // The kind decides which setting is asked. Pictures, videos and unknown kinds fall to the
    // default and are refused whatever the settings say.
    switch (Media_Kind(type)) {
    case MEDIA_KIND_SOUND: {
        const DWORD recordType = Config_GetDword(SETTING_DWORD_RECORD_TYPE);
        return (type == MEDIA_TYPE_AMR && recordType == kRecordAmr) ||
               (type == MEDIA_TYPE_QCELP && recordType == kRecordQcp);
    }
    case MEDIA_KIND_TEXT:
        return Config_GetDword(SETTING_DWORD_IS_VOICEMAIL_SUPPORT_TEXT) != 0;
    default:
        return false;
    }
}

// The first check that fails gives the result, so the order matters: a picture that is both
// disallowed and too large is reported as COMPOSE_IMPORT_NO_PICTURES. The file must be in its
// final form by now, since its size and content are read from the path.
int JudgeImportedFile(const CString &path, MEDIA_TYPE type, HWND parent, BOOL allowPictures, BOOL allowVideo)
{
    const uint32_t kind = Media_Kind(type);
    // The class the size limit is looked up by: 1 for text, 2 for a picture, 3 for everything
    // else.
    const int contentClass = kind == MEDIA_KIND_PICTURE ? 2 : kind == MEDIA_KIND_TEXT ? 1 : 3;
    const DWORD size = File_GetSize(path);
    // HTML is accepted ahead of all later checks, the size limit and the DRM check included.
    if (type == MEDIA_TYPE_HTML)
        return COMPOSE_IMPORT_OK;
    if (Media_IsUnknown(type))
        return COMPOSE_IMPORT_REFUSED;
    if (kind == MEDIA_KIND_TEXT && !Media_IsAllowedAttachment(path))
        return COMPOSE_IMPORT_REFUSED;
    // Sound has no flag of its own; it goes by the one for pictures.
    if ((kind == MEDIA_KIND_PICTURE || kind == MEDIA_KIND_SOUND) && !allowPictures)
        return COMPOSE_IMPORT_NO_PICTURES;
    if (kind == MEDIA_KIND_VIDEO && !allowVideo)
        return COMPOSE_IMPORT_NO_VIDEO;
    if (!CreationMode_IsCoreContentFile(path, type))
        return COMPOSE_IMPORT_NOT_CORE;
    if (!Msg_FitsContentClass(size, contentClass))
        return COMPOSE_IMPORT_TOO_LARGE;
    if (Drm_CheckFile(path, TRUE, parent) == DRM_CHECK_LOCKED)
        return COMPOSE_IMPORT_DRM_LOCKED;
    return COMPOSE_IMPORT_OK;
}

// Writes the attachment into path and judges it; COMPOSE_IMPORT_NONE when it
// could not be written (nothing is left then).
int WriteAndJudge(IAttach *attach, CString *path, HWND parent, LPCWSTR messageClass, BOOL allowPictures,
                  BOOL allowVideo)
{
    // The type comes from the extension of the name, and it steers how the data is copied below.
    MEDIA_TYPE type = Media_TypeFromExtension(*path, TRUE);
    const bool voiceMail = IsVoiceMailClass(messageClass);
    ComRef<IStream> stream;
    if (FAILED(attach->OpenProperty(PR_ATTACH_DATA_BIN, &IID_IStream, 0, 0,
                                    reinterpret_cast<LPUNKNOWN *>(stream.Out()))) ||
        !stream)
        return COMPOSE_IMPORT_NONE;
    // OPEN_ALWAYS does not cut an existing file short, so the path must name a new file; the
    // caller has searched for a free name. No sharing is granted while the handle is open.
    HANDLE file = CreateFileW(*path, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return COMPOSE_IMPORT_NONE;
    const COPY_RESULT copied = CopyData(stream.Get(), file, type, voiceMail);
    // Closed before anything else touches the file, since the open handle shares nothing and
    // deleting, shrinking or renaming would fail.
    CloseHandle(file);
    if (copied == COPY_FAILED) {
        File_Delete(*path);
        return COMPOSE_IMPORT_NONE;
    }
    if (copied == COPY_REFUSED)
        return COMPOSE_IMPORT_REFUSED;

    // Shrunk before it is judged, so that the size limit is applied to the smaller picture and not
    // to the one that came in.
    if (Media_Kind(type) == MEDIA_KIND_PICTURE) {
        int size[2];
        Config_GetCaptureSize(size);
        Image_ShrinkFileToLimit(path, size[0], size[1], kPictureQuality);
    }
    // May change both path and type. The voice-mail test and the judgement below therefore work
    // with the protected content's type and the new name.
    InstallDrmContainer(path, &type, parent);
    if (voiceMail && !VoiceMailAccepts(type))
        return COMPOSE_IMPORT_REFUSED;
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    return JudgeImportedFile(*path, type, parent, allowPictures, allowVideo);
}

// A forward request may only take over the package of a message in the
// store: "<contents folder><key>.dat" of a stored message of that key.
bool IsStoredPackage(const CString &path)
{
    const int slash = path.ReverseFind(u'\\');
    // Without a backslash slash is -1 and the whole text is taken as the name.
    const CString name = path.Mid(slash + 1);
    // The first dot counts and the rest must be exactly ".dat": "12.dat" passes, "12.x.dat" fails
    // because its rest is ".x.dat", and ".dat" fails because no key stands before the dot.
    const int dot = name.Find(u'.');
    if (dot <= 0 || lstrcmpiW(name.Mid(dot), u".dat") != 0)
        return false;
    for (int i = 0; i < dot; ++i) {
        if (name[i] < u'0' || name[i] > u'9')
            return false;
    }
    // The forms' process may not hold the store open; a session of its own
    // then answers.
    QVR_Global *global = QVR_Global::GetGlobal();
    IMsgStore *store = global ? global->m_pMsgStore : nullptr;
    STORE_SESSION own{};
    if (!store) {
        if (!StoreSession_Logon(&own))
            return false;
        store = own.store;
    }
    CMMSMessage *found = nullptr;
    {
        // The helper lives in a block of its own so that it is gone before a session opened here
        // is logged off.
        CStoreHelper helper(store);
        found = Msg_FindForwardSource(&helper, _wtol(name.Left(dot)));
    }
    CString package;
    const bool stored = found != nullptr;
    if (found)
        found->GetPackagePath(&package);
    // The message is deleted before the logoff below for the same reason: it was found through
    // that session's store.
    delete found;
    if (own.store)
        StoreSession_Logoff(&own);
    // The key alone is not enough. The full path must equal the package path of the message found,
    // so "12.dat" in some other folder is turned down.
    return stored && lstrcmpiW(package, path) == 0;
}

// The twelve values after "=": each up to the next ':', the last the rest.
// A missing ':' leaves that value and every later one 0.
void ReadForwardValues(const CString &text, int values[12])
{
    // "1:0:5" gives 1 and 0 from the two values closed by a colon. The 5 has no colon after it, so
    // it and the nine values that follow are set to 0.
    int position = 0;
    bool ended = false;
    for (int i = 0; i < 12; ++i) {
        values[i] = 0;
        if (ended)
            continue;
        if (i == 11) {
            // The twelfth value runs to the end of the text and needs no colon.
            values[i] = _wtol(text.Mid(position));
            break;
        }
        const int colon = text.Find(u':', position);
        if (colon < 0) {
            ended = true;
            continue;
        }
        values[i] = _wtol(text.Mid(position, colon - position));
        position = colon + 1;
    }
}

// Asks the SMS side first and falls back to the owner's telephone number in the settings. The
// result may still be empty when neither knows one.
void OwnNumber(CString *out)
{
    Sms_GetOwnNumber(out);
    if (out->IsEmpty())
        Config_GetString(SETTING_STRING_OWNER_TELEPHONE, out, Config_StringCapacity(SETTING_STRING_OWNER_TELEPHONE));
}

// Wraps CopyProps for a single property id; both messages must be non-null.
void CopyOneProp(CMMSMessage *message, CMMSMessage *source, int id)
{
    const int ids[] = {id};
    message->CopyProps(source, ids, 1);
}

}  // namespace

int Compose_CopyHostFields(LPWSTR *to, LPWSTR *cc, LPWSTR *bcc, LPWSTR *subject, LPWSTR *body,
                           const COMPOSE_FIELDS *fields)
{
    if (!to || !cc || !bcc || !subject || !body || !fields)
        return 0;
    // The two arrays run in the same order, as entry i of one is copied to entry i of the other.
    LPWSTR *outs[] = {to, cc, bcc, subject, body};
    const LPWSTR texts[] = {fields->to, fields->cc, fields->bcc, fields->subject, fields->body};
    for (int i = 0; i < 5; ++i) {
        if (texts[i])
            *outs[i] = CopyText(texts[i]);
    }
    return 1;
}

void Compose_FreeFieldTexts(COMPOSE_FIELDS *fields)
{
    if (!fields)
        return;
    // delete[] accepts null, so a copy in which some texts were never filled can be freed too.
    // Nulling the pointers makes a second call harmless.
    for (LPWSTR *text : {&fields->to, &fields->cc, &fields->bcc, &fields->subject, &fields->body}) {
        delete[] *text;
        *text = nullptr;
    }
}

int Compose_GetCaptureRequest(const COMPOSE_FIELDS *fields)
{
    // Both marks are needed: a body of "/C-C" and a Bcc that holds one of the known words. An
    // ordinary message with only one of them gives -1.
    if (!fields || !fields->body || !fields->bcc || lstrcmpiW(fields->body, u"/C-C") != 0)
        return -1;
    const CString bcc(fields->bcc);
    for (const CAPTURE_WORD &word : kCaptureWords) {
        if (lstrcmpiW(bcc, word.word) == 0)
            return word.action;
    }
    return -1;
}

int Compose_ApplyCallerFields(CMMSMessage *message, const COMPOSE_FIELDS *fields)
{
    CMsgProps *props = message ? message->GetProps() : nullptr;
    if (!props || !fields)
        return 0;
    // The body is not written here; only addresses and subject go to the message.
    props->SetRecipients(fields->to, fields->cc, fields->bcc);
    props->SetSubject(fields->subject);
    return 1;
}

int Compose_ImportHostAttachment(IMessage *stored, HWND parent, LPCWSTR tempFolder, LPCWSTR messageClass,
                                 BOOL allowPictures, BOOL allowVideo)
{
    if (!stored || !tempFolder)
        return COMPOSE_IMPORT_NONE;
    ComRef<IAttach> attach;
    ULONG number = 0;
    CString givenName;
    if (!OpenLastAttachment(stored, &attach, &number, &givenName))
        return COMPOSE_IMPORT_NONE;
    const CString name = PlainAttachmentName(givenName);
    if (name.IsEmpty())
        return COMPOSE_IMPORT_NONE;

    // The folder is the device's own, but nothing has made it on a device
    // that never had a temporary file: an attachment must not be lost to that.
    CreateDirectoryW(tempFolder, nullptr);
    CString path;
    int n = 0;
    for (; n < kMaxNameTries; ++n) {
        // The number follows the folder directly, so tempFolder must end in a backslash. "a.jpg"
        // is tried as "0_a.jpg", then as "1_a.jpg" if that file exists, and so on.
        path.Format(u"%s%d_%s", tempFolder, n, static_cast<LPCWSTR>(name));
        if (!File_Exists(path))
            break;
    }
    if (n == kMaxNameTries)
        return COMPOSE_IMPORT_NONE;

    const int result = WriteAndJudge(attach.Get(), &path, parent, messageClass, allowPictures, allowVideo);
    // The attachment object is released before DeleteAttach removes it from the host's message.
    attach.Reset();
    // Nothing was written, so the attachment stays on the host's message and the pending file is
    // left as it was.
    if (result == COMPOSE_IMPORT_NONE)
        return result;
    stored->DeleteAttach(number, 0, nullptr, 0);
    QVR_Global *global = QVR_Global::GetGlobal();
    // Only these two results throw the file away. The others, such as COMPOSE_IMPORT_TOO_LARGE,
    // keep it pending, so a caller must look at the result and not just at whether a file is
    // pending.
    if (result == COMPOSE_IMPORT_REFUSED || result == COMPOSE_IMPORT_DRM_LOCKED) {
        File_Delete(path);
        if (global)
            global->m_strFormsText.Empty();
    } else if (global) {
        global->m_strFormsText = path;
    }
    return result;
}

int Compose_FilterForwardDrm(CMMSMessage *message, BOOL *filtered)
{
    // Set before the first return, so that the caller's flag is defined on every way out.
    if (filtered)
        *filtered = FALSE;
    if (!message)
        return 0;
    CSlideModel model(message, FALSE);
    CMsgContent *content = model.GetContent();
    if (!content)
        return 0;
    if (content->m_parts.m_nCount == 0)
        return 1;
    CString folder;
    model.GetPartFolder(folder);
    // File names are kept rather than list nodes, because slides and parts are both matched by
    // name further down.
    std::vector<CString> locked;
    bool usable = false;
    for (LIST_NODE *node = content->m_parts.m_pHead; node; node = node->pNext) {
        const auto *part = static_cast<const MMS_PART *>(node->data);
        if (!part)
            continue;
        // The parts fall into three groups: forwardable ones raise a question but stay,
        // unprotected ones are ignored, and the rest are collected for removal.
        const int state = Drm_CheckFile(folder + part->fileName, FALSE, nullptr);
        if (state == DRM_CHECK_FORWARDABLE)
            usable = true;
        else if (state != DRM_CHECK_NONE)
            locked.push_back(part->fileName);
    }
    HWND owner = GetForegroundWindow();
    // Asked before anything is changed, as are the questions below, so a No leaves the content
    // whole for the caller to discard.
    if (usable && Ui_MessageBoxId(owner, IDS_FORWARD_DRM_USABLE, MB_YESNO) != IDYES)
        return 0;
    // Three parts of which three are locked bring the "all locked" question; two of three bring
    // the "some locked" one.
    const int count = static_cast<int>(locked.size());
    if (count > 0 && count == content->m_parts.m_nCount) {
        if (Ui_MessageBoxId(owner, IDS_FORWARD_ALL_LOCKED, MB_YESNO) != IDYES)
            return 0;
    } else if (count > 0) {
        if (Ui_MessageBoxId(owner, IDS_FORWARD_SOME_LOCKED, MB_YESNO) != IDYES)
            return 0;
    } else if (!usable) {
        // Neither kind of protected part was found: nothing to ask or remove, and *filtered stays
        // FALSE. With forwardable parts alone and a Yes, the loops below find no match, but
        // *filtered becomes TRUE.
        return 1;
    }

    auto isLocked = [&locked](const MMS_PART *part) {
        for (const CString &name : locked) {
            if (part && part->fileName == name)
                return true;
        }
        return false;
    };
    // Slot order picture, text, sound, video; the model counts kinds from 1.
    static const int kKindOfSlot[SLIDE_SLOTS] = {1, 3, 2, 4};
    // Slides lose their media before the parts themselves go, so that no slide is left pointing at
    // a removed part.
    for (int i = 0; i < model.GetSlideCount(); ++i) {
        MMS_SLIDE *slide = model.GetSlide(i);
        for (int slot = 0; slide && slot < SLIDE_SLOTS; ++slot) {
            if (slide->media[slot] && isLocked(slide->media[slot]->part))
                model.RemoveMediaFromSlide(slide, kKindOfSlot[slot], TRUE, TRUE);
        }
    }
    for (LIST_NODE *node = content->m_parts.m_pHead; node;) {
        // The next node is fetched first, since RemovePart takes the current one out of the list.
        LIST_NODE *next = node->pNext;
        if (isLocked(static_cast<const MMS_PART *>(node->data)))
            model.RemovePart(node);
        node = next;
    }
    if (filtered)
        *filtered = TRUE;
    return 1;
}

BOOL Compose_IsForwardRequest(LPCWSTR to)
{
    const CString text(to ? to : u"");
    const int equals = text.Find(u'=');
    // Split at the first "=". A null To counts as empty and is no request.
    return equals >= 0 && IsStoredPackage(text.Left(equals));
}

int Compose_ParseForwardRequest(CMMSMessage *message, LPCWSTR to, BOOL *filtered)
{
    if (filtered)
        *filtered = FALSE;
    CMsgProps *props = message ? message->GetProps() : nullptr;
    if (!props)
        return 0;
    CWaitCursor wait;
    // Applied before the request is checked, so the message has its defaults even when the call
    // ends in 0 because To is an ordinary address.
    Msg_ApplySendOptionDefaults(message, kSendOptionsAll);
    if (!Compose_IsForwardRequest(to))
        return 0;
    const CString text(to);
    const int equals = text.Find(u'=');
    const CString sourcePackage = text.Left(equals);
    int values[12];
    ReadForwardValues(text.Mid(equals + 1), values);
    // Values are written in table order over the defaults set above.
    for (int i = 0; i < 12; ++i)
        props->SetLong(kForwardValues[i].tag, values[i], kForwardValues[i].asBoolean);

    // A package the new message has already is not this road's to replace,
    // nor to delete on a refusal.
    CString package;
    message->GetPackagePath(&package);
    if (!CopyFileW(sourcePackage, package, TRUE))
        return 0;
    message->UpdateSize(0);
    // The report defaults come after the request's values, so whatever they set replaces the first
    // two of those. The zero date likewise follows the loop, which has just written one from the
    // eleventh value.
    Msg_ApplySendOptionDefaults(message, kSendOptionsReports);
    props->SetDate(0);
    const int result = Compose_FilterForwardDrm(message, filtered);
    // The content loaded by the filter is released before its file is deleted, so the message
    // keeps no content whose package is gone.
    if (result == 0) {
        message->FreeContent();
        File_Delete(package);
    }
    return result;
}

int Compose_CopyForwardContent(CMMSMessage *message, CMMSMessage *source, BOOL *filtered)
{
    if (filtered)
        *filtered = FALSE;
    if (!message || !source)
        return 0;
    CWaitCursor wait;
    CString sourcePackage, package;
    source->GetPackagePath(&sourcePackage);
    message->GetPackagePath(&package);
    // TRUE makes the copy fail if the message already has a package. That return comes before any
    // deletion, so the existing file survives.
    if (!CopyFileW(sourcePackage, package, TRUE))
        return 0;
    message->UpdateSize(0);
    const int result = Compose_FilterForwardDrm(message, filtered);
    if (result == 0) {
        message->FreeContent();
        File_Delete(package);
    }
    return result;
}

int Compose_PrepareReplyForward(int mode, CMMSMessage *message, CMMSMessage *source, BOOL attachmentImported)
{
    CMsgProps *props = message ? message->GetProps() : nullptr;
    if (!props)
        return 0;
    CMsgProps *sourceProps = source ? source->GetProps() : nullptr;
    // Starts as the new message's own subject. Reply and forward replace it with the source's when
    // there is a source; the prefix is applied to whichever is left.
    CString subject;
    props->GetSubject(&subject);

    auto stampAndDefaults = [&] {
        Msg_StampDate(message);
        Msg_ApplySendOptionDefaults(message, kSendOptionsAll);
    };
    switch (mode) {
    case COMPOSE_MODE_NEW:
        Msg_StampNetwork(message);
        stampAndDefaults();
        break;
    case COMPOSE_MODE_REPLY:
    case COMPOSE_MODE_REPLY_ALL:
        // Without a source a reply gets only its date and send defaults, and its recipients stay
        // as they are.
        if (sourceProps) {
            Msg_StampNetwork(message);
            CopyOneProp(message, source, MSGPROP_COPY_MESSAGE_CLASS);
            sourceProps->GetSubject(&subject);
            CString sender;
            sourceProps->GetString(PR_MMS_FROM, &sender);
            if (mode == COMPOSE_MODE_REPLY) {
                props->SetRecipients(sender, nullptr, nullptr);
                // With CDMA support on, a plain reply also records the sender's address as its
                // From.
                if (Config_GetDword(SETTING_DWORD_IS_SUPPORT_CDMA))
                    props->SetFrom(sender);
            } else {
                CString to, cc, own;
                sourceProps->GetString(PR_MMS_TO, &to);
                sourceProps->GetString(PR_MMS_CC, &cc);
                OwnNumber(&own);
                Addr_RemoveNumberFromList(own, &to);
                Addr_RemoveNumberFromList(own, &cc);
                // The one who wrote is answered even when To held only this
                // phone's own number.
                if (!to.IsEmpty() && to[to.GetLength() - 1] != u';')
                    to += u";";
                // To left as "777" becomes "777;888" for a sender 888; if nothing was left it
                // becomes just "888".
                to += sender;
                props->SetRecipients(to, cc, nullptr);
            }
        }
        stampAndDefaults();
        break;
    case COMPOSE_MODE_FORWARD:
        if (sourceProps) {
            Msg_CopyNetworkFlags(message, source);
            message->UpdateSize(0);
            CopyOneProp(message, source, MSGPROP_COPY_MESSAGE_CLASS);
            sourceProps->GetSubject(&subject);
            // The order settles which value wins: general defaults first, then the source's header
            // over them, then the report defaults over that header.
            Msg_ApplySendOptionDefaults(message, kSendOptionsAll);
            message->CopyHeaderProps(source);
            Msg_ApplySendOptionDefaults(message, kSendOptionsReports);
            Msg_StampDate(message);
            props->SetDeliveryTime(0);
            props->SetDate(0);
        } else {
            Msg_StampDate(message);
        }
        break;
    case COMPOSE_MODE_EDIT:
        // A message opened for editing keeps its own options and date. Only one that has just
        // taken in a host's attachment is treated like a new message.
        if (attachmentImported) {
            Msg_StampNetwork(message);
            Msg_ApplySendOptionDefaults(message, kSendOptionsAll);
            Msg_StampDate(message);
        }
        break;
    default:
        Msg_StampDate(message);
        break;
    }

    const CString forwardPrefix = Res_LoadUiString(IDS_FORWARD_PREFIX);
    const CString replyPrefix = Res_LoadUiString(IDS_REPLY_PREFIX);
    Msg_ApplyReplyForwardPrefix(mode, forwardPrefix, replyPrefix, &subject);
    props->SetSubject(subject);

    // A forward goes by the state of the source, the other modes by that of the message.
    // Forwarding a source in state 3 gives a message in state 6.
    const int state = (mode == COMPOSE_MODE_FORWARD && sourceProps) ? sourceProps->GetState() : props->GetState();
    if ((state == kStateNotification || state == kStateForwardStub) &&
        (mode == COMPOSE_MODE_FORWARD || mode == COMPOSE_MODE_EDIT)) {
        props->SetState(kStateForwardStub);
        // The stub has no downloaded content of its own to offer, so it takes over the source's
        // content location and transaction id.
        if (source) {
            CopyOneProp(message, source, MSGPROP_COPY_CONTENT_LOCATION);
            CopyOneProp(message, source, MSGPROP_COPY_TRANSACTION_ID);
        }
    } else {
        props->SetState(kStateOrdinary);
    }
    return 1;
}
