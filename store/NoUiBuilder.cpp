/*
 * Turns files into a stored draft and moves it to the Outbox, holding one session lease, one
 * message and at most one open slide model. An Init call comes first, then CreateDraft, then the
 * setters and one of the two Build calls; after BuildFromSlides, AddAttachments reuses the slide
 * model left open and closes it. Files are checked for rights and type, routed by kind to a
 * picture, text or general step, and end in AddToSlide, which saves the content. Whether m_pSlides
 * is set decides which road runs, and with it how the size limit, slide durations and unmarked
 * text are handled.
 */
#include "store/NoUiBuilder.h"

#include <algorithm>
#include <new>
#include <set>

#include "core/files/FileSpace.h"
#include "core/files/FileUtils.h"
#include "core/framework/Global.h"
#include "core/media/DrmChecks.h"
#include "core/media/MediaFilters.h"
#include "core/media/SlideLayout.h"
#include "core/net/TransportStart.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "store/MmsMessage.h"
#include "store/MsgContent.h"
#include "store/OperatorProfile.h"
#include "store/SendDefaults.h"
#include "store/SlideModel.h"
#include "store/StoreSession.h"

namespace {

constexpr int kBuilderSettingChars = 260;

// The same bit as MAPI's MSGFLAG_UNSENT. The next constant equals MSGFLAG_VOICEMAIL in MsgProps.h,
// so the two must change together.
constexpr DWORD kFlagUnsent = 8;
constexpr DWORD kFlagVoiceMail = 0x1000;
// Equals MMS_KIND_SENT_WITHOUT_UI in MsgProps.h, so GetState reports these messages as built
// without a form, not as MMS_KIND_COMPOSED.
constexpr int kStateDraft = 7;
constexpr int kLayoutWholeScreen = 3;

constexpr COLORREF kTextColor = 0;
constexpr COLORREF kBackground = 0xFFFFFF;
constexpr int kFontSize = 12;

bool IsEmptyPath(LPCWSTR path)
{
    return !path || !path[0];
}

// Goes by the file's extension alone, so a renamed file is handled as whatever its new extension
// says.
MEDIA_TYPE TypeOf(LPCWSTR path)
{
    return Media_TypeFromExtension(path, FALSE);
}

// Steps without a case of their own fall to NOUI_E_NOT_ALLOWED. A failed copy gives NOUI_E_ADD
// here, but PictureStep answers that step itself before calling.
int MediaStepCode(int step)
{
    switch (step) {
    case MEDIA_STEP_OK:
        return 0;
    case MEDIA_STEP_NO_COPY:
        return NOUI_E_ADD;
    case MEDIA_STEP_TOO_LARGE:
        return NOUI_E_TOO_LARGE;
    case MEDIA_STEP_NOT_SHRUNK:
        return NOUI_E_NOT_SHRUNK;
    default:
        return NOUI_E_NOT_ALLOWED;
    }
}

CString ReadString(int id)
{
    CString value;
    Config_GetString(id, &value, kBuilderSettingChars);
    return value;
}

}  // namespace

CNoUiBuilder::~CNoUiBuilder()
{
    // The process's global object goes only when this builder made it: a
    // host that already used it (its forms, engines and lists) would lose
    // them under its feet.
    Release();
}

// A non-null m_pStoreHelper means the lease is held, so a second Init call takes no second lease.
// When the helper cannot be made the lease is given back at once, which keeps that rule true on
// failure.
int CNoUiBuilder::Attach()
{
    if (m_pStoreHelper)
        return 0;
    if (!m_lease.Begin(TRUE))
        return NOUI_E_RESOURCES;
    m_pStoreHelper = new (std::nothrow) CStoreHelper(m_lease.Session()->store);
    if (!m_pStoreHelper) {
        m_lease.End();
        return NOUI_E_RESOURCES;
    }
    QVR_Global *global = QVR_Global::GetGlobal();
    if (global)
        Config_BuildObjectPickerFilter(&global->m_strPickerFilter);
    return 0;
}

int CNoUiBuilder::InitForFile(LPCWSTR path, DWORD options)
{
    if (IsEmptyPath(path))
        return NOUI_E_ARGUMENT;
    if (int result = Attach())
        return result;
    m_strFile = path;
    m_options = options;
    return 0;
}

// Keeps plain pointers to both arrays, so the caller must leave them in place until
// BuildFromSlides and AddAttachments are done. The size budget that Spend later reduces starts
// here.
int CNoUiBuilder::InitForSlides(const MMS_NOUI_SLIDE *slides, DWORD options, int slideCount, int attachmentCount,
                                const MMS_NOUI_FILE *attachments)
{
    if (!slides)
        return NOUI_E_ARGUMENT;
    if (int result = Attach())
        return result;
    m_pSlides = slides;
    m_options = options;
    m_pAttachments = attachments;
    // A null array forces the count to 0, so AddAttachments never indexes it.
    m_attachmentCount = attachments ? std::max(attachmentCount, 0) : 0;
    // Compared in 64 bits because DWORD against int would be an unsigned comparison: a count of -1
    // would become 4294967295 and be refused as too many. Here it passes and is then raised to 0.
    if (static_cast<int64_t>(Config_GetDword(SETTING_DWORD_MAX_SLIDES)) < slideCount)
        return NOUI_E_TOO_MANY_SLIDES;
    m_slideCount = std::max(slideCount, 0);
    m_remaining = Config_GetMaxSendSize();
    return 0;
}

// The order matters: closing the slide model still uses the message, and the store helper works on
// the store of the leased session, so the lease ends after it. The destructor calls this again
// after an explicit release, so pointers are set to null. The draft itself stays in the store.
void CNoUiBuilder::Release()
{
    CloseSlideModel();
    delete m_pMessage;
    m_pMessage = nullptr;
    SBinary_Free(&m_draftId);
    delete m_pStoreHelper;
    m_pStoreHelper = nullptr;
    m_lease.End();
    m_strFile.Empty();
}

// May be called again: the earlier message and entry id are dropped first, but not the earlier
// draft in the store. Besides the NOUI_E_* codes it can answer the HRESULT of the failed store
// call.
int CNoUiBuilder::CreateDraft()
{
    if (!m_pStoreHelper)
        return NOUI_E_ARGUMENT;
    CloseSlideModel();
    delete m_pMessage;
    SBinary_Free(&m_draftId);
    m_pMessage = new (std::nothrow) CMMSMessage();
    if (!m_pMessage)
        return NOUI_E_RESOURCES;
    IMessage *message = nullptr;
    const HRESULT hr = m_pStoreHelper->CreateMessage(PR_STORE_DRAFTS_ENTRYID, &message);
    if (hr != S_OK)
        return hr;
    CString folder;
    Config_GetFolder(SETTING_FOLDER_UA_CONTENTS, &folder);
    // The entry id is taken before the message is bound, so if binding fails DeleteDraft can still
    // find the new entry and remove it.
    const BOOL bound = Mapi_GetEntryId(message, &m_draftId) && m_pMessage->OpenFromMapi(message, folder, 0);
    message->Release();
    CMsgProps *props = bound ? m_pMessage->GetProps() : nullptr;
    if (!props)
        return NOUI_E_ADD;
    props->SetFlags(kFlagUnsent, FALSE, FALSE);
    props->SetState(kStateDraft);
    if (CMsgContent *content = m_pMessage->GetContent(FALSE))
        Slide_LayoutRegions(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), content,
                            kLayoutWholeScreen);
    return 0;
}

// The part folder and the package are files outside the store entry, so they are deleted
// separately, while the message can still name their paths. The explicit folder deletion covers
// the case where no slide model was open. TRUE reports only that the store entry went.
BOOL CNoUiBuilder::DeleteDraft()
{
    if (!m_pStoreHelper || m_draftId.cb == 0)
        return FALSE;
    if (m_pMessage) {
        CloseSlideModel();
        m_pMessage->DeletePartFolder();
        CString package;
        File_Delete(*m_pMessage->GetPackagePath(&package));
    }
    ENTRYLIST list{1, &m_draftId};
    return m_pStoreHelper->DeleteMessages(PR_STORE_DRAFTS_ENTRYID, &list) == S_OK;
}

int CNoUiBuilder::SetSubject(LPCWSTR text)
{
    CMsgProps *props = m_pMessage ? m_pMessage->GetProps() : nullptr;
    if (!props || !text)
        return NOUI_E_ARGUMENT;
    return props->SetSubject(text) ? 0 : NOUI_E_ADD;
}

// The whole list goes in as To recipients; Cc and Bcc are passed as null. An empty text is not
// refused here, only a null one.
int CNoUiBuilder::SetRecipients(LPCWSTR text)
{
    CMsgProps *props = m_pMessage ? m_pMessage->GetProps() : nullptr;
    if (!props || !text)
        return NOUI_E_ARGUMENT;
    return props->SetRecipients(text, nullptr, nullptr) ? 0 : NOUI_E_RECIPIENTS;
}

BOOL CNoUiBuilder::SetMessageClass(const CString &messageClass)
{
    CMsgProps *props = m_pMessage ? m_pMessage->GetProps() : nullptr;
    return props && !messageClass.IsEmpty() && props->SetMessageClass(messageClass);
}

// Sets the flag only when the class matches the configured voice mail class exactly, including
// case. FALSE therefore also means an ordinary message, not just a failure.
BOOL CNoUiBuilder::MarkVoiceMail(const CString &messageClass)
{
    CMsgProps *props = m_pMessage ? m_pMessage->GetProps() : nullptr;
    if (!props || messageClass.IsEmpty() || wcscmp(messageClass, ReadString(SETTING_STRING_VOICEMAIL_CLASS)) != 0)
        return FALSE;
    return props->SetFlags(kFlagVoiceMail, FALSE, FALSE);
}

BOOL CNoUiBuilder::SetExtraFlag()
{
    CMsgProps *props = m_pMessage ? m_pMessage->GetProps() : nullptr;
    return props && props->SetKindral();
}

int CNoUiBuilder::ApplySendOptionDefaults()
{
    if (!m_pMessage)
        return NOUI_E_ARGUMENT;
    Msg_ApplySendOptionDefaults(m_pMessage, -1);
    return 0;
}

int CNoUiBuilder::EnsureInboxRunning()
{
    return Inbox_EnsureRunning() ? 0 : E_FAIL;
}

// Works by entry id and answers the store's HRESULT. NOUI_E_ARGUMENT is negative too, so a FAILED
// test catches both kinds of error.
HRESULT CNoUiBuilder::MoveToOutbox()
{
    if (!m_pStoreHelper || m_draftId.cb == 0)
        return NOUI_E_ARGUMENT;
    ENTRYLIST list{1, &m_draftId};
    return m_pStoreHelper->CopyMessages(PR_STORE_DRAFTS_ENTRYID, &list, PR_IPM_OUTBOX_ENTRYID, MESSAGE_MOVE);
}

// Does nothing when a model is already open, which lets AddAttachments continue with the one from
// BuildFromSlides. A message without slides gets a first one; if that insertion fails it is not
// reported here, and AddToSlide answers E_FAIL when it finds no slide.
int CNoUiBuilder::OpenSlideModel()
{
    if (m_pSlideModel)
        return 0;
    m_pSlideModel = new (std::nothrow) CSlideModel(m_pMessage, FALSE);
    if (!m_pSlideModel || !m_pSlideModel->GetContent()) {
        CloseSlideModel();
        return NOUI_E_RESOURCES;
    }
    MMS_SLIDE *first = nullptr;
    if (m_pSlideModel->GetSlideCount() == 0 && m_pSlideModel->InsertSlide(-1, 0, &first) && first)
        first->duration = static_cast<int>(Smil_GetDefaultSlideDuration());
    return 0;
}

// The part folder lives only while the content is built: the package holds
// everything once it is saved.
void CNoUiBuilder::CloseSlideModel()
{
    if (!m_pSlideModel)
        return;
    delete m_pSlideModel;
    m_pSlideModel = nullptr;
    if (m_pMessage)
        m_pMessage->DeletePartFolder();
}

// On the slide road all files share one shrinking budget. A single file is measured against the
// full limit, since InitForFile leaves m_remaining unset.
DWORD CNoUiBuilder::Room() const
{
    return SingleRoad() ? Config_GetMaxSendSize() : m_remaining;
}

// The subtraction stops at 0, because m_remaining is unsigned and would otherwise wrap to a huge
// budget. With a room of 300000, a file of 100000 leaves 200000; a next file of 199500 is then
// refused, as it needs 1024 bytes on top.
void CNoUiBuilder::Spend(DWORD bytes)
{
    if (!SingleRoad())
        m_remaining -= std::min(bytes, m_remaining);
}

// The rights check comes before the slide model is opened, so a locked file leaves nothing to
// close. From there on each outcome, good or bad, reaches CloseSlideModel at the end.
int CNoUiBuilder::BuildFromFile()
{
    if (!m_pMessage || m_strFile.IsEmpty())
        return NOUI_E_ARGUMENT;
    if (Drm_CheckFile(m_strFile, FALSE, nullptr) == DRM_CHECK_LOCKED)
        return NOUI_E_LOCKED;
    if (int result = OpenSlideModel())
        return result;
    int result = NOUI_E_NOT_ALLOWED;
    const BOOL isMedia = File_IsSupportedMediaFile(m_strFile);
    if (isMedia || Media_IsAllowedAttachment(m_strFile))
        result = AddByKind(m_strFile, 0, isMedia);
    ApplyCdmaClass(m_strFile);
    // Checked after the content was saved, and only on success, so an earlier error code is not
    // overwritten.
    if (result >= 0 && !File_HasFreeSpace(0))
        result = NOUI_E_NO_SPACE;
    CloseSlideModel();
    return result;
}

// Records may come in any order, but two with one index would put their files on the same slide.
// Indexes 0, 2, 0 fail at the third record.
int CNoUiBuilder::CheckSlideRecords() const
{
    std::set<int> seen;
    for (int i = 0; i < m_slideCount; ++i) {
        if (!seen.insert(m_pSlides[i].index).second)
            return NOUI_E_SAME_INDEX;
    }
    return 0;
}

// On success the slide model stays open for AddAttachments. Some failures leave it open as well;
// DeleteDraft or Release closes it then.
int CNoUiBuilder::BuildFromSlides()
{
    if (!m_pMessage || !m_pSlides)
        return NOUI_E_ARGUMENT;
    if (int result = OpenSlideModel())
        return result;
    if (int result = CheckSlideRecords())
        return result;
    // The highest index decides the number of slides, not the number of records: records for 0 and
    // 3 give four slides, with 1 and 2 left without media. That is why the slide limit is tested
    // again here, although InitForSlides already tested the record count.
    int wanted = 0;
    for (int i = 0; i < m_slideCount; ++i)
        wanted = std::max(wanted, m_pSlides[i].index + 1);
    if (static_cast<int64_t>(Config_GetDword(SETTING_DWORD_MAX_SLIDES)) < wanted) {
        CloseSlideModel();
        return NOUI_E_TOO_MANY_SLIDES;
    }
    while (m_pSlideModel->GetSlideCount() < wanted) {
        MMS_SLIDE *slide = nullptr;
        if (!m_pSlideModel->InsertSlide(-1, 0, &slide) || !slide)
            return E_FAIL;
        slide->duration = static_cast<int>(Smil_GetDefaultSlideDuration());
    }
    for (int i = 0; i < m_slideCount; ++i) {
        if (int result = AddSlideRecord(m_pSlides[i]))
            return result;
    }
    return 0;
}

// A video excludes a picture or a sound on its slide, but a text may go with it. Files are added
// in the order of the table, so a video or picture takes its share of the budget before the text.
// A failure midway leaves the earlier files in the draft.
int CNoUiBuilder::AddSlideRecord(const MMS_NOUI_SLIDE &record)
{
    if (!IsEmptyPath(record.videoFile) && (!IsEmptyPath(record.soundFile) || !IsEmptyPath(record.pictureFile))) {
        CloseSlideModel();
        return NOUI_E_VIDEO_WITH_MEDIA;
    }
    const struct {
        LPCWSTR path;
        uint32_t kind;
    } places[] = {
        {record.videoFile, MEDIA_KIND_VIDEO},
        {record.pictureFile, MEDIA_KIND_PICTURE},
        {record.soundFile, MEDIA_KIND_SOUND},
        {record.textFile, MEDIA_KIND_TEXT},
    };
    for (const auto &place : places) {
        if (IsEmptyPath(place.path))
            continue;
        if (Media_Kind(TypeOf(place.path)) != place.kind)
            return NOUI_E_WRONG_PLACE;
        if (int result = AddMediaFile(place.path, record.index))
            return result;
    }
    return 0;
}

int CNoUiBuilder::AddMediaFile(LPCWSTR path, int slide)
{
    if (!m_pMessage)
        return NOUI_E_ARGUMENT;
    if (Drm_CheckFile(path, FALSE, nullptr) == DRM_CHECK_LOCKED)
        return NOUI_E_LOCKED;
    const BOOL isMedia = File_IsSupportedMediaFile(path);
    if (!isMedia && !Media_IsAllowedAttachment(path))
        return NOUI_E_NOT_ALLOWED;
    if (int result = AddByKind(path, slide, isMedia))
        return result;
    // Reached only once the file was added, so a refused file does not change the message class on
    // this road.
    ApplyCdmaClass(path);
    return File_HasFreeSpace(0) ? 0 : NOUI_E_NO_SPACE;
}

int CNoUiBuilder::AddByKind(LPCWSTR path, int slide, BOOL asMedia)
{
    switch (Media_Kind(TypeOf(path))) {
    case MEDIA_KIND_PICTURE:
        return PictureStep(path, slide, asMedia);
    case MEDIA_KIND_TEXT:
        return TextStep(path, slide);
    default:
        return OtherStep(path, slide, asMedia);
    }
}

// Works on a prepared copy in the part folder. Size and type are read from that copy, as it may
// have been shrunk: a picture of 400000 bytes reduced to 90000 costs the budget 90000.
int CNoUiBuilder::PictureStep(LPCWSTR path, int slide, BOOL asMedia)
{
    CString folder, copy;
    m_pSlideModel->GetPartFolder(folder);
    CSvgPlayerHold svgPlayer;
    const int step = Media_PreparePicture(path, folder, Room(), (m_options & NOUI_OPTION_SHRINK) != 0, &svgPlayer,
                                          &copy);
    if (step == MEDIA_STEP_NO_COPY)
        return NOUI_E_RECIPIENTS;
    if (step != MEDIA_STEP_OK)
        return MediaStepCode(step);
    Spend(File_GetSize(copy));
    return AddToSlide(copy, TypeOf(copy), slide, asMedia);
}

// The budget is charged with the size of the source file, before re-encoding. The working copy
// must outlive the AddToSlide call, which reads from its path. Re-encoded text goes on the slide
// even if the caller did not class the file as media.
int CNoUiBuilder::TextStep(LPCWSTR path, int slide)
{
    const DWORD size = File_GetSize(path);
    if (!Media_FitsIn(Room(), size))
        return NOUI_E_TOO_LARGE;
    Spend(size);
    CTextWorkCopy copy;
    if (copy.Make(path) != MEDIA_STEP_OK)
        return NOUI_E_ADD;
    const int step = copy.Reencode();
    if (step == MEDIA_STEP_OK)
        return AddToSlide(copy.Path(), TypeOf(copy.Path()), slide, TRUE);
    if (step != MEDIA_STEP_NO_MARK)
        return NOUI_E_NOT_ALLOWED;
    // Without a mark the charset is a guess: a lone file still goes, as an
    // attachment; a slide's text must be readable.
    if (!SingleRoad())
        return NOUI_E_NO_TEXT_MARK;
    return AddToSlide(copy.Path(), MEDIA_TYPE_ATTACHMENT, slide, FALSE);
}

int CNoUiBuilder::OtherStep(LPCWSTR path, int slide, BOOL asMedia)
{
    const DWORD size = File_GetSize(path);
    if (!Media_FitsIn(Room(), size))
        return NOUI_E_TOO_LARGE;
    Spend(size);
    return AddToSlide(path, TypeOf(path), slide, asMedia);
}

// As media the file goes on the given slide; otherwise it joins the message with the given type
// and the slide number is ignored. The slide must already exist, or the answer is E_FAIL.
int CNoUiBuilder::AddToSlide(LPCWSTR path, MEDIA_TYPE type, int slide, BOOL asMedia)
{
    if (!asMedia) {
        if (!m_pSlideModel->AddFile(path, type))
            return NOUI_E_ADD;
    } else {
        MMS_SLIDE *target = m_pSlideModel->GetSlide(slide);
        if (!target)
            return E_FAIL;
        if (!m_pSlideModel->AddMediaToSlide(target, path, 0, kTextColor, kBackground, kFontSize, nullptr, 0, TRUE))
            return NOUI_E_ADD;
        const int duration = Media_SlideDurationMs(path);
        // A single file sets the slide's time even if it is shorter than the default. On the slide
        // road the longest medium wins: with a default of 5000, a sound of 8000 raises it to 8000
        // and a later one of 3000 leaves it. Set before SaveContent so that it is stored.
        if (SingleRoad() || duration > target->duration)
            target->duration = duration;
    }
    return m_pMessage->SaveContent() ? 0 : NOUI_E_ADD;
}

// Acts only when the CDMA setting is on, and then replaces a class set earlier through
// SetMessageClass. For a picture, a video and a text in turn, the class becomes the MMS one, then
// the video one, and stays there.
void CNoUiBuilder::ApplyCdmaClass(LPCWSTR path)
{
    CMsgProps *props = m_pMessage ? m_pMessage->GetProps() : nullptr;
    if (!props || !Config_GetDword(SETTING_DWORD_IS_SUPPORT_CDMA))
        return;
    if (Media_Kind(TypeOf(path)) == MEDIA_KIND_VIDEO) {
        m_bVideoClass = TRUE;
        props->SetMessageClass(ReadString(SETTING_STRING_VIDRA_CLASS_NAME));
    } else if (!m_bVideoClass) {
        props->SetMessageClass(ReadString(SETTING_STRING_MMS_CLASS_NAME));
    }
}

// Stops at the first attachment that fails and closes the slide model either way. With no
// attachments it still closes the model that BuildFromSlides left open, so it belongs on the slide
// road even then.
int CNoUiBuilder::AddAttachments()
{
    if (!m_pMessage)
        return NOUI_E_ARGUMENT;
    if (int result = OpenSlideModel())
        return result;
    int result = 0;
    for (int i = 0; i < m_attachmentCount && result >= 0; ++i)
        result = AddAttachment(m_pAttachments[i].path);
    CloseSlideModel();
    return result;
}

int CNoUiBuilder::AddAttachment(LPCWSTR path)
{
    if (IsEmptyPath(path) || !Media_IsAllowedAttachment(path))
        return NOUI_E_NOT_ALLOWED;
    // The model copies the file into the part folder under a name of its
    // own; the copy has the file's size.
    const DWORD size = File_GetSize(path);
    if (!File_Exists(path))
        return NOUI_E_ADD;
    // Tests m_remaining directly, so attachments get only what the slides left over.
    if (!Media_FitsIn(m_remaining, size))
        return NOUI_E_TOO_LARGE;
    Spend(size);
    if (!m_pSlideModel->AddFile(path, TypeOf(path)))
        return NOUI_E_ADD;
    m_pMessage->SaveContent();
    return 0;
}
