/*
 * Builds an MMS package from a caller's records and takes one apart into files and records. The
 * free check functions look at the records and paths before any workspace exists. CMimeWrapper
 * then works on a temporary draft message: OpenWorkspace must succeed first, after which Wrap
 * fills a slide model and saves it for CopyPackageTo, or Unwrap puts a given package in the
 * draft's place and copies its parts out. While wrapping, m_remaining carries the room left from
 * one added file to the next. The destructor removes the workspace, however far the work got.
 */
#include "transport/MimeWrapper.h"

#include <algorithm>
#include <new>
#include <set>

#include "core/files/FileUtils.h"
#include "core/files/PathUtils.h"
#include "core/media/DrmChecks.h"
#include "core/media/MediaFilters.h"
#include "core/media/SlideLayout.h"
#include "core/settings/Settings.h"
#include "store/MmsMessage.h"
#include "store/MsgContent.h"
#include "store/OperatorProfile.h"
#include "store/SlideModel.h"

namespace {

// The whole screen, in the layout that puts the picture above the text.
constexpr int kWorkspaceLayout = 3;
constexpr COLORREF kTextColor = 0x000000;
constexpr COLORREF kTextBackground = 0xFFFFFF;
constexpr int kTextSize = 12;
// A buffer holds MMS_WRAP_TEXT_CHARS units with the terminator.
constexpr int kMostTextChars = MMS_WRAP_TEXT_CHARS - 1;

// A slide record's four media in the order they are added, with the slot
// each one's part takes on the slide.
struct MediaField {
    // Pointers to members let one loop over kFields reach the path and the details of all four
    // media in any slide record.
    WCHAR *MMS_WRAP_SLIDE::*path;
    MMS_WRAP_MEDIA *MMS_WRAP_SLIDE::*media;
    int slot;
};

const MediaField kFields[] = {
    {&MMS_WRAP_SLIDE::video, &MMS_WRAP_SLIDE::videoMedia, SLIDE_SLOT_VIDEO},
    {&MMS_WRAP_SLIDE::picture, &MMS_WRAP_SLIDE::pictureMedia, SLIDE_SLOT_IMAGE},
    {&MMS_WRAP_SLIDE::sound, &MMS_WRAP_SLIDE::soundMedia, SLIDE_SLOT_AUDIO},
    {&MMS_WRAP_SLIDE::text, &MMS_WRAP_SLIDE::textMedia, SLIDE_SLOT_TEXT},
};

bool HasText(LPCWSTR text)
{
    return text && *text;
}

// A negative count passes as given here; on the wrapping road Wrap_CheckSlideStructure refuses it
// afterwards.
bool SlidesGiven(const MMS_WRAP_INFO *info)
{
    return info->slides && info->slideCount != 0;
}

bool FilesGiven(const MMS_WRAP_INFO *info)
{
    return info->attachments && info->attachmentCount != 0;
}

bool SlideRecordSizesRight(const MMS_WRAP_INFO *info)
{
    // A missing array or a count of zero or less runs no turns and so counts as right.
    for (int i = 0; info->slides && i < info->slideCount; ++i) {
        const MMS_WRAP_SLIDE &slide = info->slides[i];
        // The size has to match exactly, because the array is walked in steps of this struct:
        // after a record of another size, the next one would be read from the wrong place.
        if (slide.size != sizeof(MMS_WRAP_SLIDE))
            return false;
        for (const MediaField &field : kFields) {
            // The details of a medium are optional, so a null pointer is fine; only a given record
            // has its size checked.
            const MMS_WRAP_MEDIA *media = slide.*field.media;
            if (media && media->size != sizeof(MMS_WRAP_MEDIA))
                return false;
        }
    }
    return true;
}

bool FileRecordSizesRight(const MMS_WRAP_INFO *info)
{
    for (int i = 0; info->attachments && i < info->attachmentCount; ++i) {
        if (info->attachments[i].size != sizeof(MMS_WRAP_FILE))
            return false;
    }
    return true;
}

bool IsFile(LPCWSTR path)
{
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFolder(LPCWSTR path)
{
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// An empty or null path means that the field is not used, which is not the same as a missing file.
bool MissingFile(LPCWSTR path)
{
    return HasText(path) && !IsFile(path);
}

bool SlideFileAllowed(LPCWSTR path)
{
    if (!HasText(path))
        return true;
    // The file needs both a supported media type and a DRM check that does not end in locked;
    // other results of that check let it through.
    return File_IsSupportedMediaFile(path) && Drm_CheckFile(path, FALSE, nullptr) != DRM_CHECK_LOCKED;
}

bool SlideHasVideoRule(const MMS_WRAP_SLIDE &slide)
{
    // A video shares its slide with neither a picture nor a sound, but text may go with it. The
    // rule looks at which fields are filled, not at the kinds of the files in them.
    return HasText(slide.video) && (HasText(slide.picture) || HasText(slide.sound));
}

// Received texts go into the caller's fixed buffers cut to fit.
void PutText(WCHAR *buffer, LPCWSTR text)
{
    if (!buffer)
        return;
    int i = 0;
    // At most kMostTextChars units are copied, so the terminator lands on the buffer's last unit
    // at the furthest. A null text copies nothing and leaves an empty string, which is how
    // ClearMedia and FillSlides blank a buffer.
    for (; text && text[i] && i < kMostTextChars; ++i)
        buffer[i] = text[i];
    buffer[i] = 0;
}

// A path is written whole or not at all: a cut path names another file.
bool PutPath(WCHAR *buffer, const CString &folder, LPCWSTR name)
{
    // A caller who gives no buffer does not want the path, and that is not a failure.
    if (!buffer)
        return true;
    const CString path = folder + name;
    if (path.GetLength() > kMostTextChars)
        return false;
    PutText(buffer, path);
    return true;
}

void ClearMedia(MMS_WRAP_MEDIA *media)
{
    if (!media)
        return;
    PutText(media->contentType, nullptr);
    PutText(media->contentId, nullptr);
    PutText(media->contentLocation, nullptr);
}

void PutMedia(MMS_WRAP_MEDIA *media, const MMS_PART *part)
{
    if (!media)
        return;
    PutText(media->contentType, part->contentType);
    PutText(media->contentId, part->contentId);
    PutText(media->contentLocation, part->contentLocation);
}

const MMS_PART *SlotPart(const MMS_SLIDE *slide, int slot)
{
    const MMS_SLIDE_MEDIA *media = slide->media[slot];
    return media ? media->part : nullptr;
}

// Parts some slide shows; the others are the attachments.
std::set<const MMS_PART *> SlideParts(const CMsgContent &content)
{
    std::set<const MMS_PART *> parts;
    for (LIST_NODE *node = content.m_slides.m_pHead; node; node = node->pNext) {
        const MMS_SLIDE *slide = static_cast<const MMS_SLIDE *>(node->data);
        for (int slot = 0; slide && slot < SLIDE_SLOTS; ++slot) {
            if (const MMS_SLIDE_MEDIA *media = slide->media[slot]) {
                parts.insert(media->part);
                // A medium's alternative part belongs to its slide as well; left out here, it
                // would turn up among the attachments.
                parts.insert(media->altPart);
            }
        }
    }
    return parts;
}

int PictureResult(int step)
{
    switch (step) {
    case MEDIA_STEP_OK:
        return MMS_WRAP_OK;
    case MEDIA_STEP_NO_COPY:
        return MMS_WRAP_COPY_FAILED;
    case MEDIA_STEP_NO_PLAYER:
        return MMS_WRAP_NOT_ALLOWED;
    default:
        // Steps without a case of their own are reported as a picture that does not fit.
        return MMS_WRAP_TOO_LARGE;
    }
}

}  // namespace

int Wrap_CheckRecords(const MMS_WRAP_INFO *info)
{
    // The size is tested before the other fields are read, since a struct of another size may not
    // hold them where this code expects them.
    if (!info || info->size != sizeof(MMS_WRAP_INFO))
        return MMS_WRAP_BAD_ARGUMENTS;
    if (!SlidesGiven(info) && !FilesGiven(info))
        return MMS_WRAP_BAD_ARGUMENTS;
    if (!SlideRecordSizesRight(info) || !FileRecordSizesRight(info))
        return MMS_WRAP_BAD_ARGUMENTS;
    return MMS_WRAP_OK;
}

// Here the arrays are room to be filled, not input. One of the two may be null, but a given array
// needs at least one record, even if the other has room.
int Unwrap_CheckRecords(const MMS_WRAP_INFO *info)
{
    if (!info || info->size != sizeof(MMS_WRAP_INFO))
        return MMS_WRAP_BAD_ARGUMENTS;
    if (!info->slides && !info->attachments)
        return MMS_WRAP_BAD_ARGUMENTS;
    if ((info->slides && info->slideCount < 1) || (info->attachments && info->attachmentCount < 1))
        return MMS_WRAP_BAD_ARGUMENTS;
    if (!SlideRecordSizesRight(info) || !FileRecordSizesRight(info))
        return MMS_WRAP_BAD_ARGUMENTS;
    return MMS_WRAP_OK;
}

int Unwrap_CheckPaths(LPCWSTR packagePath, LPCWSTR outFolder)
{
    // The output folder has to exist already; it is not made here.
    return IsFile(packagePath) && IsFolder(outFolder) ? MMS_WRAP_OK : MMS_WRAP_NOT_FOUND;
}

// Empty paths pass. VelmMMS_WrapMime calls this before the slide structure is checked, so a
// request with both a missing file and a bad index is answered with MMS_WRAP_NOT_FOUND.
int Wrap_CheckFilesExist(const MMS_WRAP_INFO *info)
{
    for (int i = 0; info->slides && i < info->slideCount; ++i) {
        for (const MediaField &field : kFields) {
            if (MissingFile(info->slides[i].*field.path))
                return MMS_WRAP_NOT_FOUND;
        }
    }
    for (int i = 0; info->attachments && i < info->attachmentCount; ++i) {
        if (MissingFile(info->attachments[i].path))
            return MMS_WRAP_NOT_FOUND;
    }
    return MMS_WRAP_OK;
}

int Wrap_CheckSlideStructure(const MMS_WRAP_INFO *info)
{
    if (info->slideCount < 0 || info->attachmentCount < 0)
        return MMS_WRAP_BAD_SLIDES;
    // With no slide array the remaining rules have nothing to apply to; the counts were checked
    // before this, for attachments too.
    if (!info->slides)
        return MMS_WRAP_OK;
    const int maxSlides = static_cast<int>(Config_GetDword(SETTING_DWORD_MAX_SLIDES));
    if (info->slideCount > maxSlides)
        return MMS_WRAP_BAD_SLIDES;
    std::set<int> indexes;
    for (int i = 0; i < info->slideCount; ++i) {
        const MMS_WRAP_SLIDE &slide = info->slides[i];
        // Indexes may come in any order and leave gaps, but each may be used once. With a limit of
        // 10, the indexes 3 and 0 pass, 3 and 3 fail because the second insert reports a
        // duplicate, and 10 is out of range.
        if (slide.index < 0 || slide.index >= maxSlides || !indexes.insert(slide.index).second)
            return MMS_WRAP_BAD_SLIDES;
        if (SlideHasVideoRule(slide))
            return MMS_WRAP_BAD_SLIDES;
    }
    return MMS_WRAP_OK;
}

int Wrap_CheckFilesAllowed(const MMS_WRAP_INFO *info)
{
    for (int i = 0; info->slides && i < info->slideCount; ++i) {
        for (const MediaField &field : kFields) {
            if (!SlideFileAllowed(info->slides[i].*field.path))
                return MMS_WRAP_NOT_ALLOWED;
        }
    }
    for (int i = 0; info->attachments && i < info->attachmentCount; ++i) {
        LPCWSTR path = info->attachments[i].path;
        if (HasText(path) && !Media_IsAllowedAttachment(path))
            return MMS_WRAP_NOT_ALLOWED;
    }
    return MMS_WRAP_OK;
}

// The room starts at the largest size that may be sent, and each added file is taken off it.
CMimeWrapper::CMimeWrapper(MMS_WRAP_INFO *info) : m_pInfo(info), m_remaining(Config_GetMaxSendSize())
{
}

CMimeWrapper::~CMimeWrapper()
{
    RemoveWorkspace();
}

// A failed step just returns: what was made so far stays in the members, and RemoveWorkspace, run
// by the destructor, clears it away.
int CMimeWrapper::OpenWorkspace(LPCWSTR appId, LPCWSTR replyAppId)
{
    if (!m_lease.Begin() || !m_lease.Session()->store)
        return MMS_WRAP_NO_RESOURCES;
    m_pStoreHelper = new (std::nothrow) CStoreHelper(m_lease.Session()->store);
    if (!m_pStoreHelper)
        return MMS_WRAP_NO_RESOURCES;
    IMessage *draft = nullptr;
    if (FAILED(m_pStoreHelper->CreateMessage(PR_STORE_DRAFTS_ENTRYID, &draft)) || !draft)
        return MMS_WRAP_NO_RESOURCES;
    // The id is kept apart from the message object, so that the draft can still be deleted when
    // binding to it fails.
    const BOOL haveId = Mapi_GetEntryId(draft, &m_draftId);
    m_pMessage = new (std::nothrow) CMMSMessage();
    const BOOL bound = haveId && m_pMessage && m_pMessage->OpenFromMapi(draft, nullptr, 0);
    // The local reference is released whether or not the binding worked, before the paths that
    // return early.
    draft->Release();
    CMsgContent *content = bound ? m_pMessage->GetContent(FALSE) : nullptr;
    if (!content || !content->SetApplicationIds(appId, replyAppId))
        return MMS_WRAP_NO_RESOURCES;
    if (!Slide_LayoutRegions(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), content,
                             kWorkspaceLayout))
        return MMS_WRAP_NO_RESOURCES;
    return MMS_WRAP_OK;
}

// The order matters. The slide model works on the message and goes first; the message must still
// be there to name its part folder and package; deleting the draft needs the store helper; and the
// lease whose session supplied the store ends last. The tests cover a workspace that was only
// partly opened.
void CMimeWrapper::RemoveWorkspace()
{
    delete m_pSlideModel;
    m_pSlideModel = nullptr;
    if (m_pMessage) {
        m_pMessage->FreeContent();
        m_pMessage->DeletePartFolder();
        CString package;
        File_Delete(*m_pMessage->GetPackagePath(&package));
    }
    if (m_draftId.cb && m_pStoreHelper) {
        ENTRYLIST drafts = {1, &m_draftId};
        m_pStoreHelper->DeleteMessages(PR_STORE_DRAFTS_ENTRYID, &drafts);
    }
    SBinary_Free(&m_draftId);
    delete m_pMessage;
    m_pMessage = nullptr;
    delete m_pStoreHelper;
    m_pStoreHelper = nullptr;
    m_lease.End();
}

MMS_SLIDE *CMimeWrapper::AppendSlide()
{
    MMS_SLIDE *slide = nullptr;
    if (!m_pSlideModel->InsertSlide(-1, 0, &slide) || !slide)
        return nullptr;
    // The default duration holds for slides that get no media; AddToSlide applies the record's
    // own.
    slide->duration = static_cast<int>(Smil_GetDefaultSlideDuration());
    return slide;
}

int CMimeWrapper::Wrap()
{
    if (!m_pMessage)
        return MMS_WRAP_NO_RESOURCES;
    m_pSlideModel = new (std::nothrow) CSlideModel(m_pMessage, FALSE);
    if (!m_pSlideModel || !m_pSlideModel->GetContent())
        return MMS_WRAP_NO_RESOURCES;
    // A package has at least one slide, even when the caller gives attachments alone.
    if (m_pSlideModel->GetSlideCount() == 0 && !AppendSlide())
        return MMS_WRAP_NO_RESOURCES;
    // Slides go before attachments and so have the first claim on the room. The first failure ends
    // the work with its own result, and nothing is saved.
    for (int i = 0; m_pInfo->slides && i < m_pInfo->slideCount; ++i) {
        if (const int result = AddSlide(m_pInfo->slides[i]))
            return result;
    }
    for (int i = 0; m_pInfo->attachments && i < m_pInfo->attachmentCount; ++i) {
        if (const int result = AddAttachment(m_pInfo->attachments[i].path))
            return result;
    }
    return m_pMessage->SaveContent() ? MMS_WRAP_OK : MMS_WRAP_COPY_FAILED;
}

int CMimeWrapper::AddSlide(const MMS_WRAP_SLIDE &record)
{
    // Slides are appended until the index exists. With one slide present, a record with index 2
    // appends two, and slide 1 stays empty unless another record fills it.
    while (record.index >= m_pSlideModel->GetSlideCount()) {
        if (!AppendSlide())
            return MMS_WRAP_NO_RESOURCES;
    }
    for (const MediaField &field : kFields) {
        LPCWSTR path = record.*field.path;
        if (!HasText(path))
            continue;
        if (const int result = AddSlideFile(path, record))
            return result;
    }
    // The ids can be set only now, because the parts that carry them come into being as the files
    // are added.
    GiveContentIds(record);
    return MMS_WRAP_OK;
}

// The file's own kind decides its step, whatever field it came in.
int CMimeWrapper::AddSlideFile(LPCWSTR path, const MMS_WRAP_SLIDE &record)
{
    switch (Media_Kind(Media_TypeFromExtension(path, FALSE))) {
    case MEDIA_KIND_PICTURE:
        return AddPicture(path, record);
    case MEDIA_KIND_SOUND:
    case MEDIA_KIND_VIDEO:
        return AddMedium(path, record);
    case MEDIA_KIND_TEXT:
        return AddText(path, record);
    default:
        return MMS_WRAP_NOT_ALLOWED;
    }
}

int CMimeWrapper::AddMedium(LPCWSTR path, const MMS_WRAP_SLIDE &record)
{
    const DWORD size = File_GetSize(path);
    // Sounds and videos go in unchanged, so the file's own size decides whether there is room,
    // before anything is copied.
    if (!Media_FitsIn(m_remaining, size))
        return MMS_WRAP_TOO_LARGE;
    return AddToSlide(path, record, size);
}

int CMimeWrapper::AddPicture(LPCWSTR path, const MMS_WRAP_SLIDE &record)
{
    CString partFolder, copy;
    m_pSlideModel->GetPartFolder(partFolder);
    // The room left is handed to the preparation, which is why there is no separate size check
    // here. What comes back is a copy in the part folder, and that copy's size is charged, not the
    // original's.
    const int step = Media_PreparePicture(path, partFolder, m_remaining, TRUE, &m_svgPlayer, &copy);
    if (step != MEDIA_STEP_OK)
        return PictureResult(step);
    return AddToSlide(copy, record, File_GetSize(copy));
}

int CMimeWrapper::AddText(LPCWSTR path, const MMS_WRAP_SLIDE &record)
{
    if (!Media_FitsIn(m_remaining, File_GetSize(path)))
        return MMS_WRAP_TOO_LARGE;
    // The copy lives in a private folder and goes with this object.
    CTextWorkCopy copy;
    if (copy.Make(path) != MEDIA_STEP_OK)
        return MMS_WRAP_COPY_FAILED;
    if (copy.Reencode() != MEDIA_STEP_OK)
        return MMS_WRAP_NOT_ALLOWED;
    // The re-encoded copy goes on the slide, so its size is the one charged. The copy object has
    // to stay alive until this call returns.
    return AddToSlide(copy.Path(), record, File_GetSize(copy.Path()));
}

// Adds the file as a medium of the record's slide, takes its size from the
// room left and sets the slide's duration.
int CMimeWrapper::AddToSlide(LPCWSTR path, const MMS_WRAP_SLIDE &record, DWORD size)
{
    MMS_SLIDE *slide = m_pSlideModel->GetSlide(record.index);
    if (!slide)
        return MMS_WRAP_COPY_FAILED;
    if (!m_pSlideModel->AddMediaToSlide(slide, path, 0, kTextColor, kTextBackground, kTextSize, nullptr, 0, TRUE))
        return MMS_WRAP_COPY_FAILED;
    // The room shrinks only after the file was added: 300000 bytes left and a file of 120000 leave
    // 180000 for the next one.
    m_remaining -= size;
    CString partFolder;
    m_pSlideModel->GetPartFolder(partFolder);
    // This runs after each medium of the record, with the same requested duration every time, so
    // the slide's duration is worked out again as its media grow.
    Slide_ApplyDuration(slide, partFolder, record.duration);
    return MMS_WRAP_OK;
}

void CMimeWrapper::GiveContentIds(const MMS_WRAP_SLIDE &record)
{
    MMS_SLIDE *slide = m_pSlideModel->GetSlide(record.index);
    if (!slide)
        return;
    for (const MediaField &field : kFields) {
        const MMS_WRAP_MEDIA *media = record.*field.media;
        MMS_SLIDE_MEDIA *slot = slide->media[field.slot];
        // An id from the caller replaces the one the part has; without one, the part's id stays as
        // it is. This has to happen before SaveContent.
        if (media && HasText(media->contentId) && slot && slot->part)
            slot->part->contentId = media->contentId;
    }
}

// The model copies the attachment into the part folder under a name of its
// own; the room is checked on the file first, whose copy has its size.
int CMimeWrapper::AddAttachment(LPCWSTR path)
{
    // An attachment record without a path is skipped and takes no room.
    if (!HasText(path))
        return MMS_WRAP_OK;
    if (!Media_IsAllowedAttachment(path))
        return MMS_WRAP_NOT_ALLOWED;
    const DWORD size = File_GetSize(path);
    if (!Media_FitsIn(m_remaining, size))
        return MMS_WRAP_TOO_LARGE;
    if (!m_pSlideModel->AddFile(path, Media_TypeFromExtension(path, FALSE)))
        return MMS_WRAP_COPY_FAILED;
    m_remaining -= size;
    return MMS_WRAP_OK;
}

// Wrap has to have succeeded before this, since it saves the content whose package is copied here.
// The workspace's own package stays until RemoveWorkspace.
int CMimeWrapper::CopyPackageTo(LPCWSTR target)
{
    CString package;
    if (!m_pMessage || !File_Copy(*m_pMessage->GetPackagePath(&package), target, FALSE))
        return MMS_WRAP_COPY_FAILED;
    return MMS_WRAP_OK;
}

int CMimeWrapper::Unwrap(LPCWSTR packagePath, LPCWSTR outFolder)
{
    if (!m_pMessage)
        return MMS_WRAP_NO_RESOURCES;
    // The package takes the place of the workspace's empty one.
    m_pMessage->SaveContent();
    // The content in memory belongs to the empty package, so it is dropped before the file is
    // replaced, and the slide model is made only after the new package is in place.
    m_pMessage->FreeContent();
    CString package;
    if (!File_Copy(packagePath, *m_pMessage->GetPackagePath(&package), FALSE))
        return MMS_WRAP_NO_RESOURCES;
    m_pSlideModel = new (std::nothrow) CSlideModel(m_pMessage, FALSE);
    if (!m_pSlideModel || !m_pSlideModel->GetContent())
        return MMS_WRAP_NO_RESOURCES;
    // The paths below are made by plain joining of folder and name, so the folder needs its
    // closing backslash.
    const CString folder = Path_WithBackslash(outFolder);
    // The files are copied before the records are filled, so the paths given to the caller name
    // files that are already there.
    if (const int result = CopyPartFiles(folder))
        return result;
    if (const int result = FillSlides(folder))
        return result;
    return FillAttachments(folder);
}

int CMimeWrapper::CopyPartFiles(const CString &outFolder)
{
    CString partFolder;
    m_pSlideModel->GetPartFolder(partFolder);
    const CMsgContent *content = m_pSlideModel->GetContent();
    // All parts are copied, including those for which the caller has no record left.
    for (LIST_NODE *node = content->m_parts.m_pHead; node; node = node->pNext) {
        LPCWSTR name = MmsPart_GetFileName(static_cast<const MMS_PART *>(node->data));
        // The name came with the package: it must not leave either folder.
        if (!Part_IsPlainFileName(name))
            return MMS_WRAP_COPY_FAILED;
        const CString target = outFolder + name;
        // This is the same limit as in PutPath, with the same folder and name, so a path too long
        // for a record stops the work before any record is written.
        if (target.GetLength() > kMostTextChars || !File_Copy(partFolder + name, target, FALSE))
            return MMS_WRAP_COPY_FAILED;
    }
    return MMS_WRAP_OK;
}

int CMimeWrapper::FillSlides(const CString &outFolder)
{
    if (!m_pInfo->slides) {
        m_pInfo->slideCount = 0;
        return MMS_WRAP_OK;
    }
    // slideCount comes in as the room in the array and goes out as the number filled: five slides
    // in the package and room for three give three. The parts of the other two are still copied,
    // but FillAttachments does not list them, since SlideParts looks at all slides.
    const int count = std::min(m_pInfo->slideCount, m_pSlideModel->GetSlideCount());
    for (int i = 0; i < count; ++i) {
        const MMS_SLIDE *slide = m_pSlideModel->GetSlide(i);
        MMS_WRAP_SLIDE &record = m_pInfo->slides[i];
        record.index = i;
        record.duration = slide->duration;
        for (const MediaField &field : kFields) {
            const MMS_PART *part = SlotPart(slide, field.slot);
            WCHAR *path = record.*field.path;
            MMS_WRAP_MEDIA *media = record.*field.media;
            if (!part) {
                // An unused slot is blanked, so the caller does not take old contents of the
                // buffers for results.
                PutText(path, nullptr);
                ClearMedia(media);
                continue;
            }
            if (!PutPath(path, outFolder, MmsPart_GetFileName(part)))
                return MMS_WRAP_COPY_FAILED;
            PutMedia(media, part);
        }
    }
    m_pInfo->slideCount = count;
    return MMS_WRAP_OK;
}

int CMimeWrapper::FillAttachments(const CString &outFolder)
{
    int filled = 0;
    if (m_pInfo->attachments) {
        const CMsgContent *content = m_pSlideModel->GetContent();
        const std::set<const MMS_PART *> shown = SlideParts(*content);
        // filled is both the next free record and the count so far. Parts shown on a slide use up
        // no record, and the walk stops when the array is full.
        for (LIST_NODE *node = content->m_parts.m_pHead; node && filled < m_pInfo->attachmentCount;
             node = node->pNext) {
            const MMS_PART *part = static_cast<const MMS_PART *>(node->data);
            if (shown.count(part))
                continue;
            WCHAR *path = m_pInfo->attachments[filled].path;
            // A record without a buffer ends the list the caller can take.
            if (!path)
                break;
            if (!PutPath(path, outFolder, MmsPart_GetFileName(part)))
                return MMS_WRAP_COPY_FAILED;
            ++filled;
        }
    }
    // The count is written even without an array, as zero, so the caller can rely on it after
    // success.
    m_pInfo->attachmentCount = filled;
    return MMS_WRAP_OK;
}
