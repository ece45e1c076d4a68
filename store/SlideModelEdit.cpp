// The slide model's operations for the compose side: the message size, parts
// outside the slides, colours and font sizes, moving slides, and the tests
// the compose window's commands ask. None of them shows anything.
#include "store/SlideModel.h"

#include "core/files/FileUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "store/SmilWriter.h"

namespace {

constexpr COLORREF kEditWhite = 0xFFFFFF;
constexpr int kEditDefaultFontSize = 12;
// Room kept for the message headers on top of parts and presentation.
constexpr int kHeaderBytes = 256;

// Decides where a slide's style lives: a result means the text part, null means the slide record.
// A null slide and a medium without a part also give null.
MMS_PART *TextPartOf(const MMS_SLIDE *slide)
{
    const MMS_SLIDE_MEDIA *media = slide ? slide->media[SLIDE_SLOT_TEXT] : nullptr;
    return media ? media->part : nullptr;
}

// A medium that has lost its part counts as empty.
BOOL SlotFilled(const MMS_SLIDE *slide, int slot)
{
    return slide && slide->media[slot] && slide->media[slot]->part;
}

// Without a backslash ReverseFind gives -1, so Mid starts at 0 and keeps everything. In
// C:\parts\a.vcf the last backslash is at 8, and Mid(9) gives a.vcf.
CString LastElementOf(LPCWSTR path)
{
    const CString whole(path);
    return whole.Mid(whole.ReverseFind(u'\\') + 1);
}

}  // namespace

int CSlideModel::GetMessageSize() const
{
    if (!m_pContent)
        return 0;
    // The part total is kept up to date by the edits, while the presentation is estimated anew on
    // each call. With 10000 bytes of parts and an estimate of 1200 the result is 11456.
    return m_nTotalBytes + Smil_EstimateSize(m_pContent) + kHeaderBytes;
}

int CSlideModel::AddPimPart(LPCWSTR path, int subtype, LIST_NODE **node)
{
    if (!m_pContent || !path || !File_Exists(path))
        return 0;
    // Only the last path element is passed on and nothing is copied, which is why the file must
    // already be in the part folder. The size is added once the content has accepted the part.
    if (!Content_AddPimPart(m_pContent, LastElementOf(path), subtype, node))
        return 0;
    m_nTotalBytes += static_cast<int>(File_GetSize(path));
    return 1;
}

void CSlideModel::SetBackgroundColor(COLORREF color)
{
    if (m_pContent)
        m_pContent->background = color;
}

COLORREF CSlideModel::GetBackgroundColor() const
{
    return m_pContent ? m_pContent->background : kEditWhite;
}

// Updates all matching entries, so a later AddMediaToSlide with the new path finds the existing
// part instead of copying the file again. The part's own file name stays.
int CSlideModel::RenameSource(MEDIA_TYPE type, LPCWSTR oldPath, LPCWSTR newPath)
{
    if (!oldPath || !newPath || !File_Exists(newPath))
        return 0;
    for (LIST_NODE *node = m_sources.m_pHead; node; node = node->pNext) {
        MEDIA_SOURCE *entry = static_cast<MEDIA_SOURCE *>(node->data);
        if (entry && entry->part && entry->type == type && lstrcmpiW(entry->sourcePath, oldPath) == 0)
            entry->sourcePath = newPath;
    }
    return 0;
}

// The search doesn't stop at a hit: if one file was used under two types, the later entry's part
// name is returned. No match leaves out empty.
void CSlideModel::GetPartNameOfSource(LPCWSTR sourcePath, CString &out) const
{
    out.Empty();
    if (!sourcePath)
        return;
    for (LIST_NODE *node = m_sources.m_pHead; node; node = node->pNext) {
        const MEDIA_SOURCE *entry = static_cast<const MEDIA_SOURCE *>(node->data);
        if (entry && entry->part && lstrcmpiW(entry->sourcePath, sourcePath) == 0)
            out = entry->part->fileName;
    }
}

// Exchanges the data of the two nodes, so slide pointers stay valid and only their indexes change.
// Equal indexes change nothing and return 1. m_nCurrentSlide keeps its number and so may mean the
// other slide afterwards.
int CSlideModel::SwapSlides(int first, int second)
{
    if (!m_pContent || first < 0 || second < 0)
        return 0;
    LIST_NODE *a = m_pContent->m_slides.FindIndex(first);
    LIST_NODE *b = m_pContent->m_slides.FindIndex(second);
    if (!a || !b)
        return 0;
    void *data = a->data;
    a->data = b->data;
    b->data = data;
    return 1;
}

// Gives the stored colour whether or not its flag is set.
COLORREF CSlideModel::GetSlideTextColor(int index) const
{
    const MMS_SLIDE *slide = GetSlide(index);
    if (!slide)
        return 0;
    const MMS_PART *part = TextPartOf(slide);
    return part ? part->fontColor : slide->fontColor;
}

// Leaves the flag alone; SetSlideTextColorFlag is a separate step.
void CSlideModel::SetSlideTextColor(int index, COLORREF color)
{
    MMS_SLIDE *slide = GetSlide(index);
    if (!slide)
        return;
    MMS_PART *part = TextPartOf(slide);
    (part ? part->fontColor : slide->fontColor) = color;
}

void CSlideModel::SetSlideTextColorFlag(int index, BOOL flag)
{
    MMS_SLIDE *slide = GetSlide(index);
    if (!slide)
        return;
    if (MMS_PART *part = TextPartOf(slide))
        part->hasFontColor = flag;
    // Written to the slide as well because NewMediaPart copies the slide's flags into the next
    // text part.
    slide->hasFontColor = flag;
}

COLORREF CSlideModel::GetSlideBackgroundColor(int index) const
{
    const MMS_SLIDE *slide = GetSlide(index);
    if (!slide)
        return kEditWhite;
    // With a text part the slide record's own colour no longer counts.
    if (const MMS_PART *part = TextPartOf(slide))
        return part->hasBgColor ? part->bgColor : m_pContent->background;
    // A slide was found, so the content can't be null here.
    return slide->hasBgColor ? slide->bgColor : m_pContent->background;
}

void CSlideModel::SetSlideBackgroundColor(int index, COLORREF color, BOOL onlyIfUnset)
{
    MMS_SLIDE *slide = GetSlide(index);
    if (!slide)
        return;
    MMS_PART *part = TextPartOf(slide);
    // Flag and colour must come from the same home. The flag is not raised here, so with
    // onlyIfUnset repeated calls keep overwriting the colour until SetSlideBackgroundFlag sets it.
    BOOL &isSet = part ? part->hasBgColor : slide->hasBgColor;
    if (onlyIfUnset && isSet)
        return;
    (part ? part->bgColor : slide->bgColor) = color;
}

void CSlideModel::SetSlideBackgroundFlag(int index, BOOL flag)
{
    MMS_SLIDE *slide = GetSlide(index);
    if (!slide)
        return;
    if (MMS_PART *part = TextPartOf(slide))
        part->hasBgColor = flag;
    slide->hasBgColor = flag;
}

int CSlideModel::GetSlideFontSize(int index) const
{
    const MMS_SLIDE *slide = GetSlide(index);
    if (!slide)
        return kEditDefaultFontSize;
    const MMS_PART *part = TextPartOf(slide);
    return part ? part->fontSize : slide->fontSize;
}

void CSlideModel::SetSlideFontSize(int index, int size)
{
    MMS_SLIDE *slide = GetSlide(index);
    if (!slide)
        return;
    MMS_PART *part = TextPartOf(slide);
    (part ? part->fontSize : slide->fontSize) = size;
}

void CSlideModel::SetSlideFontSizeFlag(int index, BOOL flag)
{
    MMS_SLIDE *slide = GetSlide(index);
    if (!slide)
        return;
    if (MMS_PART *part = TextPartOf(slide))
        part->hasFontSize = flag;
    slide->hasFontSize = flag;
}

// The effective colour is read before it is stored. The flags stay as they were, so a stored
// colour takes effect only where the flag is set.
void CSlideModel::FreezeSlideBackgrounds()
{
    const int count = GetSlideCount();
    for (int i = 0; i < count; ++i)
        SetSlideBackgroundColor(i, GetSlideBackgroundColor(i), FALSE);
}

void CSlideModel::UpdateTextPartSize(int index, int size, int recorded)
{
    MMS_PART *part = TextPartOf(GetSlide(index));
    if (!part)
        return;
    // Replaces the old recorded size with the new one: 100 recorded and 160 now adds 60 to the
    // total. The recorded value is what DeleteUnusedPart later subtracts, if it is above 0.
    m_nTotalBytes += size - part->originalSize;
    part->originalSize = recorded;
}

BOOL CSlideModel::HasVideo(const MMS_SLIDE *slide) const
{
    // If there is no current slide either, the answer is FALSE.
    return SlotFilled(slide ? slide : GetCurrentSlide(), SLIDE_SLOT_VIDEO);
}

BOOL CSlideModel::HasImage(const MMS_SLIDE *slide) const
{
    return SlotFilled(slide ? slide : GetCurrentSlide(), SLIDE_SLOT_IMAGE);
}

BOOL CSlideModel::HasAudio(const MMS_SLIDE *slide) const
{
    return SlotFilled(slide ? slide : GetCurrentSlide(), SLIDE_SLOT_AUDIO);
}

BOOL CSlideModel::IsCurrentSlideEmpty() const
{
    // A missing slide counts as empty, which CanAddSlide has to allow for.
    const MMS_SLIDE *slide = GetCurrentSlide();
    if (!slide)
        return TRUE;
    for (int slot = 0; slot < SLIDE_SLOTS; ++slot) {
        if (SlotFilled(slide, slot))
            return FALSE;
    }
    return TRUE;
}

BOOL CSlideModel::IsLastSlide() const
{
    // Without slides this compares with -1, so index 0 is not the last slide.
    return m_nCurrentSlide == GetSlideCount() - 1;
}

BOOL CSlideModel::CanAddSlide() const
{
    // The limit comes first: at 10 slides of 10 nothing can be added, whatever they hold. In a
    // message without slides the current one counts as empty but not as last, so the first slide
    // can be added.
    if (GetSlideCount() >= static_cast<int>(Config_GetDword(SETTING_DWORD_MAX_SLIDES)))
        return FALSE;
    // An empty last slide is where the next one would go already.
    return !IsCurrentSlideEmpty() || !IsLastSlide();
}

// Looks at the slides' slots only; attachments don't count.
BOOL CSlideModel::HasMedia(BOOL ignoreText) const
{
    if (!m_pContent)
        return FALSE;
    for (LIST_NODE *node = m_pContent->m_slides.m_pHead; node; node = node->pNext) {
        const MMS_SLIDE *slide = static_cast<const MMS_SLIDE *>(node->data);
        if (SlotFilled(slide, SLIDE_SLOT_IMAGE) || SlotFilled(slide, SLIDE_SLOT_AUDIO) ||
            SlotFilled(slide, SLIDE_SLOT_VIDEO))
            return TRUE;
        if (!ignoreText && SlotFilled(slide, SLIDE_SLOT_TEXT))
            return TRUE;
    }
    return FALSE;
}

// Later slides move down by one index. The parts keep their use counts, source entries and share
// of the total, so the caller has to release the media, for which RemoveMediaFromSlide still
// accepts the detached slide. m_nCurrentSlide is not adjusted.
MMS_SLIDE *CSlideModel::DetachSlide(int index)
{
    if (!m_pContent || index < 0)
        return nullptr;
    LIST_NODE *node = m_pContent->m_slides.FindIndex(index);
    if (!node)
        return nullptr;
    MMS_SLIDE *slide = static_cast<MMS_SLIDE *>(node->data);
    m_pContent->m_slides.RemoveAt(node);
    return slide;
}
