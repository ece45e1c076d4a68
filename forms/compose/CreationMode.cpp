#include "forms/compose/CreationMode.h"

#include <algorithm>
#include <vector>

#include "core/files/FileUtils.h"
#include "core/files/PathUtils.h"
#include "core/framework/UiUtils.h"
#include "core/media/DrmChecks.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/FolderFilter.h"
#include "forms/toolkit/FormSettings.h"
#include "forms/toolkit/MediaHelpers.h"
#include "forms/toolkit/UiHelpers.h"
#include "media/ImageDispatch.h"
#include "resources/tessaly_res.h"
#include "store/OperatorProfile.h"
#include "store/SlideModel.h"

namespace {

constexpr DWORD kRestrictedMode = 0;
constexpr DWORD kWarningMode = 1;
constexpr DWORD kFreeMode = 2;

// The largest picture of core content, either way up.
constexpr LONG kCoreLongSide = 640;
constexpr LONG kCoreShortSide = 480;

// Bit of HideDlgControl that keeps the mode's name out of the refusals.
constexpr DWORD kHideCreationModeName = 8;

constexpr int kTextClass = 1;
constexpr int kPictureClass = 2;
constexpr int kRichestClass = 3;

// The refusals of a whole message: not core content, the same without the
// mode's name, too large.
struct OCCASION_TEXTS {
    int occasion;
    UINT notCore;
    UINT notCorePlain;
    UINT tooLarge;
};

constexpr OCCASION_TEXTS kOccasionTexts[] = {
    {CREATION_OCCASION_SAVE_TEMPLATE, IDS_CREATION_SAVE_TEMPLATE_NOT_CORE, IDS_CREATION_SAVE_TEMPLATE_NOT_CORE_PLAIN,
     IDS_CREATION_SAVE_TEMPLATE_TOO_LARGE},
    {CREATION_OCCASION_APPLY_TEMPLATE, IDS_CREATION_APPLY_TEMPLATE_NOT_CORE,
     IDS_CREATION_APPLY_TEMPLATE_NOT_CORE_PLAIN, IDS_CREATION_APPLY_TEMPLATE_TOO_LARGE},
    {CREATION_OCCASION_SAVE_DRAFT, IDS_CREATION_DRAFT_NOT_CORE, IDS_CREATION_DRAFT_NOT_CORE_PLAIN,
     IDS_CREATION_DRAFT_TOO_LARGE},
    {CREATION_OCCASION_SEND, IDS_CREATION_SEND_NOT_CORE, IDS_CREATION_SEND_NOT_CORE_PLAIN,
     IDS_CREATION_SEND_TOO_LARGE},
};
constexpr OCCASION_TEXTS kOtherOccasionTexts = {CREATION_OCCASION_REQUEST, IDS_CREATION_REQUEST_NOT_CORE,
                                                IDS_CREATION_REQUEST_NOT_CORE_PLAIN, IDS_CREATION_REQUEST_TOO_LARGE};

DWORD CreationMode()
{
    return Config_GetDword(SETTING_DWORD_DEFAULT_CREATION_MODE);
}

bool HidesModeName()
{
    return Config_TestSettingBits(SETTING_BITS_HIDE_DLG_CONTROL, kHideCreationModeName) != 0;
}

CString Lowered(CString text)
{
    LPWSTR chars = text.GetBuffer(text.GetLength());
    if (!chars)
        return CString();
    CharLowerW(chars);
    text.ReleaseBuffer();
    return text;
}

// The extension must be a whole entry of the filter: ".jp" is no part of
// ".jpg;", or any short ending would pass as the longer one it begins.
bool IsCreationExtension(const CString &extension)
{
    CString filter;
    Config_GetString(SETTING_STRING_CREATION_FILTER, &filter, CONFIG_STRING_CHARS);
    CString match;
    Filter_Intersect(Lowered(extension) + u";", Lowered(filter), &match);
    return !match.IsEmpty();
}

bool FitsCorePictureSize(LPCWSTR path, MEDIA_TYPE type)
{
    SIZE size{};
    if (!Image_GetFileInfo(path, &size, nullptr, type))
        return false;
    const bool landscape = size.cx <= kCoreLongSide && size.cy <= kCoreShortSide;
    const bool portrait = size.cx <= kCoreShortSide && size.cy <= kCoreLongSide;
    return landscape || portrait;
}

int ContentClassOf(MEDIA_TYPE type)
{
    switch (Media_Kind(type)) {
    case MEDIA_KIND_TEXT:
        return kTextClass;
    case MEDIA_KIND_PICTURE:
        return kPictureClass;
    default:
        return kRichestClass;
    }
}

DWORD SaturatedSum(DWORD a, DWORD b)
{
    return DWORD(std::min<ULONGLONG>(ULONGLONG(a) + b, 0xFFFFFFFFu));
}

MMS_PART *SlotPart(const MMS_SLIDE *slide, int slot)
{
    return slide && slide->media[slot] ? slide->media[slot]->part : nullptr;
}

// The parts a new file of the type takes the place of on the slide.
std::vector<MMS_PART *> ReplacedParts(const MMS_SLIDE *slide, MEDIA_TYPE type)
{
    MMS_PART *picture = SlotPart(slide, SLIDE_SLOT_IMAGE);
    MMS_PART *sound = SlotPart(slide, SLIDE_SLOT_AUDIO);
    MMS_PART *text = SlotPart(slide, SLIDE_SLOT_TEXT);
    MMS_PART *video = SlotPart(slide, SLIDE_SLOT_VIDEO);
    std::vector<MMS_PART *> parts;
    switch (Media_Kind(type)) {
    case MEDIA_KIND_PICTURE:
        parts = {picture ? picture : video};
        break;
    case MEDIA_KIND_SOUND:
        parts = {sound, video};
        break;
    case MEDIA_KIND_TEXT:
        parts = {text};
        break;
    case MEDIA_KIND_VIDEO:
        parts = {video ? video : picture, sound};
        break;
    default:
        break;
    }
    std::erase(parts, nullptr);
    return parts;
}

bool IsInMessage(const CPointerList &sources, LPCWSTR path, MEDIA_TYPE type)
{
    for (LIST_NODE *node = sources.m_pHead; node; node = node->pNext) {
        const MEDIA_SOURCE *entry = static_cast<const MEDIA_SOURCE *>(node->data);
        if (entry && entry->part && entry->type == type && lstrcmpiW(entry->sourcePath, path) == 0)
            return true;
    }
    return false;
}

bool IsExcluded(const MMS_PART *part, MMS_PART *const *excluded, int count)
{
    return excluded && std::find(excluded, excluded + std::max(count, 0), part) != excluded + std::max(count, 0);
}

// The message size less the file the capture replaces on the current slide.
DWORD SizeBeforeCapture(const CSlideModel *model)
{
    DWORD size = model->GetMessageSize();
    const MMS_SLIDE *slide = model->GetCurrentSlide();
    const MMS_PART *replaced = SlotPart(slide, SLIDE_SLOT_IMAGE);
    if (!replaced)
        replaced = SlotPart(slide, SLIDE_SLOT_VIDEO);
    if (replaced) {
        CString folder;
        model->GetPartFolder(folder);
        size -= std::min(size, File_GetSize(folder + replaced->fileName));
    }
    return size;
}

// What is left of the maximum send size; nothing, rather than a wrapped-round
// budget, when the message already reaches it.
DWORD RoomBelowMaximum(DWORD size)
{
    const DWORD maximum = Config_GetMaxSendSize();
    return size < maximum ? maximum - size : 0;
}

BOOL CaptureAllowed(DWORD room, int minimumSetting)
{
    return Config_GetDword(SETTING_DWORD_CAMERA_DISABLING_CONDITIONS) == 0 && room > 0 &&
           room >= Config_GetDword(minimumSetting);
}

}  // namespace

BOOL CreationMode_IsCoreContentFile(LPCWSTR path, MEDIA_TYPE type)
{
    if (CreationMode() == kFreeMode)
        return TRUE;
    if (!path || !*path)
        return FALSE;
    if (Drm_CheckFile(path, FALSE, nullptr) != DRM_CHECK_NONE)
        return FALSE;
    CString extension;
    Path_Split(path, nullptr, nullptr, &extension);
    if (extension.GetLength() < 2 || !IsCreationExtension(extension))
        return FALSE;
    if (Media_Kind(type) == MEDIA_KIND_PICTURE && !FitsCorePictureSize(path, type))
        return FALSE;
    return TRUE;
}

int CreationMode_CheckNewFile(LPCWSTR path, MEDIA_TYPE type, const CSlideModel *model, BOOL add)
{
    CWaitCursor wait;
    if (CreationMode() == kFreeMode || !path || !*path || !model || !model->GetContent())
        return CREATION_ACCEPTABLE;
    const DWORD fileSize = File_GetSize(path);
    DWORD size = model->GetMessageSize();
    int contentClass = ContentClassOf(type);
    const bool alreadyIn = IsInMessage(model->GetSources(), path, type);

    CString folder;
    model->GetPartFolder(folder);
    std::vector<MMS_PART *> excluded;
    DWORD newSize = SaturatedSum(size, fileSize);
    if (!add) {
        for (MMS_PART *part : ReplacedParts(model->GetCurrentSlide(), type)) {
            if (Msg_DeductReplacedPartSize(folder, &model->GetSources(), part, &size))
                excluded.push_back(part);
        }
        newSize = alreadyIn ? size : SaturatedSum(size, fileSize);
    }

    if (!CreationMode_IsCoreContentFile(path, type))
        return CREATION_NOT_CORE;
    CreationMode_CheckParts(model->GetContent(), folder, size, &contentClass, excluded.data(),
                            int(excluded.size()));
    return Msg_FitsContentClass(newSize, contentClass) ? CREATION_ACCEPTABLE : CREATION_TOO_LARGE;
}

int CreationMode_CheckParts(CMsgContent *content, LPCWSTR partFolder, DWORD size, int *contentClass,
                            MMS_PART *const *excluded, int count)
{
    if (CreationMode() == kFreeMode || !content)
        return CREATION_ACCEPTABLE;
    int working = contentClass && *contentClass != 0 ? *contentClass : kTextClass;
    int result = CREATION_ACCEPTABLE;
    if (content->m_parts.m_nCount > 0) {
        for (LIST_NODE *node = content->m_parts.m_pHead; node && working < kRichestClass; node = node->pNext) {
            const MMS_PART *part = static_cast<const MMS_PART *>(node->data);
            if (part && !IsExcluded(part, excluded, count))
                working = std::max(working, ContentClassOf(part->type));
        }
        if (!Msg_FitsContentClass(size, working)) {
            result = CREATION_TOO_LARGE;
        } else {
            const CString folder(partFolder ? partFolder : u"");
            for (LIST_NODE *node = content->m_parts.m_pHead; node; node = node->pNext) {
                const MMS_PART *part = static_cast<const MMS_PART *>(node->data);
                if (!part || IsExcluded(part, excluded, count))
                    continue;
                if (!CreationMode_IsCoreContentFile(folder + part->fileName, part->type)) {
                    result = CREATION_NOT_CORE;
                    break;
                }
            }
        }
    }
    if (contentClass)
        *contentClass = std::max(*contentClass, working);
    return result;
}

int CreationMode_CheckContent(CMsgContent *content, LPCWSTR partFolder, DWORD size)
{
    int contentClass = kTextClass;
    return CreationMode_CheckParts(content, partFolder, size, &contentClass, nullptr, 0);
}

BOOL CreationMode_CheckInsert(LPCWSTR path, MEDIA_TYPE type, const CSlideModel *model, HWND owner, BOOL add)
{
    const int result = CreationMode_CheckNewFile(path, type, model, add);
    if (result == CREATION_ACCEPTABLE)
        return TRUE;
    switch (CreationMode()) {
    case kWarningMode: {
        const UINT question =
            result == CREATION_TOO_LARGE ? IDS_CREATION_ASK_INSERT_TOO_LARGE : IDS_CREATION_ASK_INSERT_NOT_CORE;
        return Ui_MessageBoxId(owner, question, MB_YESNO) == IDYES;
    }
    case kRestrictedMode: {
        UINT refusal = IDS_CREATION_INSERT_TOO_LARGE;
        if (result != CREATION_TOO_LARGE)
            refusal = HidesModeName() ? IDS_CREATION_INSERT_NOT_CORE_PLAIN : IDS_CREATION_INSERT_NOT_CORE;
        Ui_MessageBoxId(owner, refusal, MB_OK);
        return FALSE;
    }
    default:
        return TRUE;
    }
}

BOOL CreationMode_CheckMessageLimits(CMsgContent *content, LPCWSTR partFolder, DWORD size, HWND owner,
                                     int occasion)
{
    const int result = CreationMode_CheckContent(content, partFolder, size);
    if (result == CREATION_ACCEPTABLE)
        return TRUE;
    switch (CreationMode()) {
    case kWarningMode:
        Ui_MessageBoxId(owner,
                        result == CREATION_TOO_LARGE ? IDS_CREATION_WARN_MESSAGE_TOO_LARGE
                                                     : IDS_CREATION_WARN_MESSAGE_NOT_CORE,
                        MB_OK);
        return TRUE;
    case kRestrictedMode: {
        const OCCASION_TEXTS *texts = &kOtherOccasionTexts;
        for (const OCCASION_TEXTS &row : kOccasionTexts) {
            if (row.occasion == occasion)
                texts = &row;
        }
        UINT refusal = texts->tooLarge;
        if (result != CREATION_TOO_LARGE)
            refusal = HidesModeName() ? texts->notCorePlain : texts->notCore;
        Ui_MessageBoxId(owner, refusal, MB_OK);
        return FALSE;
    }
    default:
        return TRUE;
    }
}

BOOL CreationMode_CheckMessage(const CSlideModel *model, HWND owner, BOOL warnOnly, int occasion)
{
    if (!model || !model->GetContent())
        return TRUE;
    const DWORD mode = CreationMode();
    if (mode == kFreeMode || (mode == kWarningMode && warnOnly))
        return TRUE;
    CString folder;
    model->GetPartFolder(folder);
    return CreationMode_CheckMessageLimits(model->GetContent(), folder, model->GetMessageSize(), owner, occasion);
}

MMS_PART *Msg_DeductReplacedPartSize(LPCWSTR partFolder, const CPointerList *sources, MMS_PART *part,
                                     DWORD *size)
{
    if (!sources || !part || !size)
        return nullptr;
    bool found = false;
    for (LIST_NODE *node = sources->m_pHead; node && !found; node = node->pNext) {
        const MEDIA_SOURCE *entry = static_cast<const MEDIA_SOURCE *>(node->data);
        found = entry && entry->part == part && entry->type == part->type;
    }
    // A part another slide uses stays in the message with all its bytes.
    if (!found || part->refCount > 1)
        return nullptr;
    const CString path = CString(partFolder ? partFolder : u"") + part->fileName;
    *size -= std::min(*size, File_GetSize(path));
    return part;
}

int Msg_FindPartByName(LPCWSTR path, const CSlideModel *model)
{
    if (!path || !*path || !model)
        return 0;
    const MMS_SLIDE *slide = model->GetCurrentSlide();
    if (!slide)
        return 0;
    const MMS_PART *picture = SlotPart(slide, SLIDE_SLOT_IMAGE);
    int found = 0;
    for (LIST_NODE *node = model->GetSources().m_pHead; node; node = node->pNext) {
        const MEDIA_SOURCE *entry = static_cast<const MEDIA_SOURCE *>(node->data);
        if (!entry || lstrcmpW(entry->sourcePath, path) != 0)
            continue;
        if (picture && entry->part == picture)
            return 2;
        found = 1;
    }
    return found;
}

BOOL Room_ForPhoto(DWORD size, DWORD *room)
{
    const DWORD left = RoomBelowMaximum(size);
    if (room)
        *room = left;
    return CaptureAllowed(left, SETTING_DWORD_MIN_CAPTURE_PHOTO_SIZE);
}

BOOL Room_ForVideo(DWORD size, DWORD *room)
{
    // In 64 bits: a 32-bit product wraps once the room passes 45 MB.
    const DWORD left = DWORD(ULONGLONG(RoomBelowMaximum(size)) * Config_GetVideoFileRatio() / 100);
    if (room)
        *room = left;
    return CaptureAllowed(left, SETTING_DWORD_MIN_CAPTURE_VIDEO_SIZE);
}

BOOL SlideModel_GetPhotoRoom(const CSlideModel *model, DWORD *room)
{
    if (!model) {
        if (room)
            *room = 0;
        return FALSE;
    }
    return Room_ForPhoto(SizeBeforeCapture(model), room);
}

BOOL SlideModel_GetVideoRoom(const CSlideModel *model, DWORD *room)
{
    if (!model) {
        if (room)
            *room = 0;
        return FALSE;
    }
    return Room_ForVideo(SizeBeforeCapture(model), room);
}
