/*
 * Builds, measures and frees the in-memory body of a message. A content owns two lists, slides and
 * parts, and a slide's media records only point at parts. Parts come in by file name through
 * AddPart or from a package entry through AddPartFromMime, and both give the record to a list only
 * once the insertion has succeeded. Records are made by the New functions and released by the
 * matching Delete functions, which accept null.
 */
#include "store/MsgContent.h"

#include <algorithm>
#include <climits>
#include <new>

#include "core/files/FileUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr int kDefaultFontSize = 12;
constexpr int kMinimumSlideTime = 2000;       // ms
constexpr DWORD kShortestDefaultDuration = 2000;
constexpr DWORD kLongestDefaultDuration = 600000;

void FreeEverySlide(CPointerList &slides)
{
    while (slides.m_nCount > 0)
        MmsSlide_Delete(static_cast<MMS_SLIDE *>(slides.RemoveHead()));
}

void FreeEveryPart(CPointerList &parts)
{
    while (parts.m_nCount > 0)
        MmsPart_Delete(static_cast<MMS_PART *>(parts.RemoveHead()));
}

}  // namespace

// Regions must start as null because Clear passes the pointer to delete[] on its first call.
CMsgContent::CMsgContent() : SLIDE_LAYOUT{0, 0, 0, nullptr, kWhite}, m_slides(10), m_parts(10) {}

CMsgContent::~CMsgContent()
{
    Clear(TRUE);
}

// With FALSE only the layout and the slides go, so new slides can be laid over the same parts;
// TRUE is the full teardown the destructor uses.
void CMsgContent::Clear(BOOL withParts)
{
    delete[] regions;
    regions = nullptr;
    rootWidth = 0;
    rootHeight = 0;
    regionCount = 0;
    // Black, not white: a layout read afterwards sets its own background.
    background = 0;
    FreeEverySlide(m_slides);
    if (!withParts)
        return;
    FreeEveryPart(m_parts);
    m_nReserved1 = 0;
    m_nReserved2 = 0;
}

MMS_PART *CMsgContent::AddPart(LPCWSTR fileName, MEDIA_TYPE type)
{
    if (!fileName || !*fileName)
        return nullptr;
    MMS_PART *part = MmsPart_New();
    if (!part)
        return nullptr;
    MmsPart_SetFile(part, type, fileName);
    // The list owns the part only after a successful insertion, so a failure has to delete it
    // here.
    if (!m_parts.InsertAfter(nullptr, part)) {
        MmsPart_Delete(part);
        return nullptr;
    }
    ++m_nAttachments;
    return part;
}

// Frees the record but leaves the file on disk. Slides are not searched, so none may still point
// at the part.
BOOL CMsgContent::RemovePart(LIST_NODE *node)
{
    if (!node || !node->data)
        return FALSE;
    MMS_PART *part = static_cast<MMS_PART *>(node->data);
    m_parts.RemoveAt(node);
    --m_nAttachments;
    MmsPart_Delete(part);
    return TRUE;
}

// The part goes into the list passed in, and unlike AddPart this does not raise m_nAttachments.
// The type is both input and output: an unknown one is replaced by the type derived from content
// type and name, even when the allocation then fails.
MMS_PART *CMsgContent::AddPartFromMime(const MIME_PART_INFO *info, CPointerList *list, MEDIA_TYPE *type,
                                       CString fileName)
{
    if (!info || !list || !type)
        return nullptr;
    const CString name = fileName.IsEmpty() ? CString(info->fileName) : fileName;
    if (*type == MEDIA_TYPE_UNKNOWN)
        *type = Media_TypeFromContentType(info->contentType, name);
    MMS_PART *part = MmsPart_New();
    if (!part)
        return nullptr;
    // The forward-lock value counts only while forward-lock handling is on.
    part->forwardLock = Config_GetDword(SETTING_DWORD_ENABLE_DRM_FORWARD_LOCK) ? info->forwardLock : 0;
    part->contentType = info->contentType ? CString(info->contentType) : CString();
    part->contentId = info->contentId;
    part->contentLocation = info->contentLocation;
    MmsPart_SetFile(part, *type, name);
    if (!list->InsertAfter(nullptr, part)) {
        MmsPart_Delete(part);
        return nullptr;
    }
    return part;
}

BOOL CMsgContent::SetApplicationIds(LPCWSTR applicationId, LPCWSTR replyToApplicationId)
{
    m_strApplicationId = applicationId ? applicationId : u"";
    m_strReplyToApplicationId = replyToApplicationId ? replyToApplicationId : u"";
    return TRUE;
}

// The folder is joined to the name with no separator added, so partFolder must end in one. A known
// received size spares the file lookup: sizes 500 and 0, the latter with a 300-byte file, give
// 800.
DWORD CMsgContent::GetPartBytes(LPCWSTR partFolder) const
{
    const CString folder(partFolder ? partFolder : u"");
    DWORD total = 0;
    for (LIST_NODE *node = m_parts.m_pHead; node; node = node->pNext) {
        const MMS_PART *part = static_cast<const MMS_PART *>(node->data);
        if (!part)
            continue;
        if (part->originalSize > 0)
            total += static_cast<DWORD>(part->originalSize);
        else
            total += File_GetSize(folder + part->fileName);
    }
    return total;
}

void MmsPart_Init(MMS_PART *part)
{
    if (!part)
        return;
    part->type = MEDIA_TYPE_UNKNOWN;
    part->forwardLock = 0;
    part->refCount = 0;
    part->contentType.Empty();
    part->contentId.Empty();
    part->contentLocation.Empty();
    part->fontColor = 0;
    part->hasFontColor = FALSE;
    part->bgColor = kWhite;
    part->hasBgColor = FALSE;
    part->fontSize = kDefaultFontSize;
    part->hasFontSize = FALSE;
    part->originalSize = 0;
    part->shown = 0;
    part->fileName.Empty();
}

void MmsPart_Free(MMS_PART *part)
{
    if (!part)
        return;
    part->contentType.Empty();
    part->contentId.Empty();
    part->contentLocation.Empty();
    part->fileName.Empty();
}

void MmsPart_SetFile(MMS_PART *part, MEDIA_TYPE type, LPCWSTR fileName)
{
    if (!part)
        return;
    part->type = type;
    part->fileName = fileName ? fileName : u"";
}

LPCWSTR MmsPart_GetFileName(const MMS_PART *part)
{
    return part ? static_cast<LPCWSTR>(part->fileName) : nullptr;
}

// Plain new leaves the number fields unset, so Init must run before the record is read. Null means
// memory ran out; Init lets it pass.
MMS_PART *MmsPart_New()
{
    MMS_PART *part = new (std::nothrow) MMS_PART;
    MmsPart_Init(part);
    return part;
}

void MmsPart_Delete(MMS_PART *part)
{
    MmsPart_Free(part);
    delete part;
}

// Meant for new slides or slides whose media were already freed: the slots are set to null without
// deleting what they held.
void MmsSlide_Init(MMS_SLIDE *slide)
{
    if (!slide)
        return;
    slide->fontColor = 0;
    slide->hasFontColor = FALSE;
    slide->bgColor = kWhite;
    slide->hasBgColor = FALSE;
    slide->fontSize = kDefaultFontSize;
    slide->hasFontSize = FALSE;
    // The setting as it is; the bounded default is Smil_GetDefaultSlideDuration's.
    slide->duration = static_cast<int>(Config_GetDword(SETTING_DWORD_SLIDE_DURATION));
    slide->time2 = kMinimumSlideTime;
    for (MMS_SLIDE_MEDIA *&media : slide->media)
        media = nullptr;
}

// Only the slot records are deleted; the parts stay in the content's list and their refCount is
// not lowered. Nulling each slot makes a second call harmless.
void MmsSlide_FreeMedia(MMS_SLIDE *slide)
{
    if (!slide)
        return;
    for (MMS_SLIDE_MEDIA *&media : slide->media) {
        delete media;
        media = nullptr;
    }
}

MMS_SLIDE *MmsSlide_New()
{
    MMS_SLIDE *slide = new (std::nothrow) MMS_SLIDE;
    MmsSlide_Init(slide);
    return slide;
}

void MmsSlide_Delete(MMS_SLIDE *slide)
{
    MmsSlide_FreeMedia(slide);
    delete slide;
}

// The setting is raised to at least 2000 ms and then cut to the maximum, itself held to 600000.
// With a maximum of 900000, a setting of 1000 gives 2000 and one of 700000 gives 600000.
DWORD Smil_GetDefaultSlideDuration()
{
    DWORD duration = Config_GetDword(SETTING_DWORD_SLIDE_DURATION);
    if (duration < kShortestDefaultDuration)
        duration = kShortestDefaultDuration;
    DWORD limit = Config_GetDword(SETTING_DWORD_MAX_DURATION);
    if (limit > kLongestDefaultDuration)
        limit = kLongestDefaultDuration;
    return duration < limit ? duration : limit;
}

int Slide_GetTotalDuration(const CMsgContent *content)
{
    if (!content)
        return 0;
    // Durations come from received presentations; a sum past the range of
    // the result stops at its end instead of wrapping.
    long long total = 0;
    for (LIST_NODE *node = content->m_slides.m_pHead; node; node = node->pNext) {
        if (node->data)
            total += static_cast<const MMS_SLIDE *>(node->data)->duration;
    }
    return static_cast<int>(std::clamp<long long>(total, INT_MIN, INT_MAX));
}

BOOL Content_AddPimPart(CMsgContent *content, LPCWSTR fileName, int subtype, LIST_NODE **node)
{
    if (!content)
        return FALSE;
    // The kind fills the upper 16 bits, and the mask keeps subtype from reaching them: subtype 2
    // gives 0x50002.
    const MEDIA_TYPE type = (MEDIA_TYPE(MEDIA_KIND_PIM) << 16) | MEDIA_TYPE(subtype & 0xFFFF);
    if (!content->AddPart(fileName, type))
        return FALSE;
    // AddPart appends at the tail.
    if (node)
        *node = content->m_parts.m_pTail;
    return TRUE;
}

// Dots are refused only as the whole name, so "a..b" passes, while a separator or control
// character anywhere rejects it.
BOOL Part_IsPlainFileName(LPCWSTR fileName)
{
    if (!fileName || !*fileName || lstrcmpW(fileName, u".") == 0 || lstrcmpW(fileName, u"..") == 0)
        return FALSE;
    for (LPCWSTR p = fileName; *p; ++p) {
        if (*p == u'\\' || *p == u'/' || *p < 0x20 || *p == 0x7F)
            return FALSE;
    }
    return TRUE;
}
