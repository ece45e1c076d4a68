/*
 * Turns a presentation and the parts of its message into a list of slides, each with picture,
 * text, audio and video slots. Smil_ImportToSlides follows a SMIL file: it reads the layout,
 * builds one slide from each par of the body, then sets the region kinds from what the media used.
 * Smil_ImportSlides works without a presentation and makes one slide for each part that fits a
 * slot. Both paths share the part reference counts: filling a slot adds one and emptying it takes
 * one away, so a slide must be released through ReleaseSlide until the list owns it.
 */
#include "store/SmilImport.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

#include "core/text/StringFunctions.h"
#include "store/SmilMeasure.h"

namespace {

// Used whenever a background is missing or cannot be read as a color.
constexpr COLORREF kImportWhite = 0xFFFFFF;
constexpr int kDefaultRoot = 100;          // root size, and the percent of a full edge
constexpr int kMaxReferenceChars = 259;    // src and alt longer than this name nothing
constexpr int kMaxParChildren = 3;
constexpr signed char kRegionUnused = -1;

// Results of adding one media reference.
enum {
    MEDIA_ADDED = 0,             // added, or skipped on purpose
    MEDIA_UNUSABLE = -2,         // not a medium the slides can show; the par goes on
    MEDIA_FAILED = -3,           // the presentation cannot be trusted
};

// The regions of the layout while one presentation is imported: their ids,
// and the kind each turned out to be used for (0 picture or video, 1 text).
struct SMIL_REGION_TABLE {
    // Room for two regions, with ids of up to 259 bytes and a NUL. ImportLayout refuses a larger
    // layout before it writes here.
    char ids[2][260];
    int count;
    signed char use[2];
};

// A character that is not a hex digit counts as 0, so a malformed color still gives some color
// instead of an error.
int HexValue(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return 0;
}

bool StartsWithCid(LPCWSTR text)
{
    return _wcsnicmp(text, u"cid:", 4) == 0;
}

// A header value in angle brackets ("<abc>") without them. Brackets inside
// a name ("tune <1>.amr") are part of the name.
CString Unbracketed(const CString &text)
{
    // Only a leading bracket opens a header value, and the search starts behind it. Without a
    // closing bracket the text is returned unchanged.
    int close = text.GetLength() > 0 && text[0] == u'<' ? text.Find(u'>', 1) : -1;
    if (close < 0)
        return text;
    return text.Mid(1, close - 1);
}

// A text less its extension; a text without '.' has no stem at all.
CString Stem(const CString &text)
{
    int dot = text.ReverseFind(u'.');
    return dot < 0 ? CString() : text.Left(dot);
}

// Only the last extension counts, in either case: "tune.DM" qualifies, "tune.dm.mid" does not.
bool HasDmExtension(const CString &text)
{
    int dot = text.ReverseFind(u'.');
    return dot >= 0 && _wcsicmp(static_cast<LPCWSTR>(text) + dot, u".dm") == 0;
}

// A src or alt attribute as a part name: UTF-8 decoded; a path becomes one
// file name, as the package reader flattened it.
CString ReferenceText(const char *utf8)
{
    // The length of -1 makes the count include the final NUL. Malformed UTF-8 gives 0 and an empty
    // text gives 1, so both end as an empty name.
    int chars = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
    if (chars <= 1)
        return CString();
    CString text;
    LPWSTR buffer = text.GetBuffer(chars);
    if (!buffer)
        return CString();
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, buffer, chars);
    // The count without the NUL becomes the length of the string.
    text.ReleaseBuffer(chars - 1);
    // A content id may hold slashes of its own and must stay as written; a path such as
    // "media/a.jpg" becomes "media_a.jpg".
    if (!StartsWithCid(text)) {
        text.Replace(u"\\", u"_");
        text.Replace(u"/", u"_");
    }
    return text;
}

// Counts bytes before UTF-8 decoding, so a name with characters outside ASCII reaches the limit
// with fewer characters.
bool UsableReferenceLength(const char *text)
{
    if (!text)
        return false;
    size_t length = std::strlen(text);
    return length >= 1 && length <= kMaxReferenceChars;
}

// Adds the backslash only where the folder lacks one. A null or empty folder gives the bare file
// name; part must not be null.
CString PartPath(LPCWSTR folder, const MMS_PART *part)
{
    CString path(folder ? folder : u"");
    if (!path.IsEmpty() && path[path.GetLength() - 1] != u'\\')
        path += u'\\';
    return path + part->fileName;
}

// Slide and media times are stored as int, so longer sums stop at INT_MAX instead of turning
// negative.
int ClampMs(uint64_t ms)
{
    return ms > uint64_t(INT_MAX) ? INT_MAX : int(ms);
}

// A region edge in percent of the root: a percent length keeps its value, a
// pixel length is scaled by the root's size along the same axis.
int RegionPercent(WORD code, int rootSize)
{
    // Both top bits clear marks a percent code. For pixels, 120 on a root of 176 gives 12000 / 176
    // = 68, rounded down. rootSize must not be 0, which ImportLayout ensures by its default.
    if ((code & 0xC000) == 0)
        return code & SMIL_LENGTH_VALUE_MASK;
    return int(int64_t(Smil_ResolveLength(code, rootSize)) * 100 / rootSize);
}

// Picture above, text below, whatever the root's size.
BOOL SetDefaultRegions(CMsgContent *content)
{
    // The new array is made before the old one is deleted, so a failed allocation leaves the
    // content with the regions it had.
    MMS_REGION *regions = new (std::nothrow) MMS_REGION[2];
    if (!regions)
        return FALSE;
    regions[0] = {MMS_REGION_IMAGE, 0, 0, 100, 66, MMS_FIT_MEET};
    regions[1] = {MMS_REGION_TEXT, 0, 66, 100, 100, MMS_FIT_MEET};
    delete[] content->regions;
    content->regions = regions;
    content->regionCount = 2;
    return TRUE;
}

// The code is passed on by value, so the MMS_FIT numbering has to match the SMIL_FIT_* codes.
// Anything above the last one falls back to meet.
MMS_FIT FitOf(BYTE fit)
{
    return fit <= MMS_FIT_SCROLL ? MMS_FIT(fit) : MMS_FIT_MEET;
}

// Fills the content's layout and the id table that the media are matched against later. The table
// must come in zeroed. The new regions are attached only after all of them were read, so a bad
// region leaves the old array in place.
BOOL ImportLayout(const CSmilDoc &doc, CMsgContent *content, SMIL_REGION_TABLE *table)
{
    SMIL_ROOT_LAYOUT root{};
    doc.GetRootLayout(&root);
    content->background = Color_FromName(root.background);
    // A size of 0 would be a divisor in RegionPercent, so it is replaced by 100.
    int width = root.width ? root.width : kDefaultRoot;
    int height = root.height ? root.height : kDefaultRoot;
    int count = doc.GetRegionCount();
    // The count is -1 for an unparsed document, and the table has room for two regions.
    if (count < 0 || count > 2)
        return FALSE;
    if (count == 0) {
        if (!SetDefaultRegions(content))
            return FALSE;
    } else {
        std::unique_ptr<MMS_REGION[]> regions(new (std::nothrow) MMS_REGION[size_t(count)]);
        if (!regions)
            return FALSE;
        for (int i = 0; i < count; i++) {
            SMIL_REGION region{};
            if (!doc.GetRegion(i, &region) || !region.id || !region.id[0])
                return FALSE;
            // Copies at most 259 bytes; the zeroed table supplies the closing NUL that strncpy
            // leaves out for a longer id.
            std::strncpy(table->ids[i], region.id, sizeof table->ids[i] - 1);
            MMS_REGION &out = regions[size_t(i)];
            int regionWidth = RegionPercent(region.width, width);
            int regionHeight = RegionPercent(region.height, height);
            // A first guess by position, 0 for picture and 1 for text. ApplyRegionUse replaces it
            // when a medium shows what the region is for.
            out.kind = i;
            out.fit = FitOf(region.fit);
            out.left = RegionPercent(region.left, width);
            out.top = RegionPercent(region.top, height);
            // Sizes become edges: left 10 and width 50 give right 60. A width or height of 0
            // extends the region to the far edge at 100.
            out.right = regionWidth ? out.left + regionWidth : kDefaultRoot;
            out.bottom = regionHeight ? out.top + regionHeight : kDefaultRoot;
        }
        delete[] content->regions;
        content->regions = regions.release();
        content->regionCount = count;
    }
    content->rootWidth = width;
    content->rootHeight = height;
    // With the default layout this stays 0, so MarkRegion matches no name, ApplyRegionUse changes
    // nothing and the default kinds stand.
    table->count = count;
    return TRUE;
}

// Records what a medium's region is used for. Without a region name the usual order is assumed,
// picture first and text second, whatever the kind. A name that matches no id changes nothing, and
// a later medium overrides an earlier one.
void MarkRegion(SMIL_REGION_TABLE *table, const char *region, signed char kind)
{
    if (!region) {
        table->use[0] = 0;
        table->use[1] = 1;
        return;
    }
    // The layout holds at most as many regions as the table: bounded by
    // both, the loop shows gcc 12 at -O3 that it stays inside use[].
    for (int i = 0; i < table->count && i < int(std::size(table->use)); i++) {
        if (Str_AsciiEqualNoCase(region, table->ids[i]))
            table->use[i] = kind;
    }
}

// Empties a slot; its part is no longer shown by this slide.
void ReleaseSlot(MMS_SLIDE *slide, int slot)
{
    MMS_SLIDE_MEDIA *media = slide->media[slot];
    if (!media)
        return;
    // Only the main part is counted; the part found through alt never was, so it is left alone
    // here.
    if (media->part && media->part->refCount > 0)
        media->part->refCount--;
    delete media;
    slide->media[slot] = nullptr;
}

// Empties the slots first, so that the parts get their references back before the slide is
// deleted. The slide must not be null.
void ReleaseSlide(MMS_SLIDE *slide)
{
    for (int slot = 0; slot < SLIDE_SLOTS; slot++)
        ReleaseSlot(slide, slot);
    MmsSlide_Delete(slide);
}

// A slide being built, released with its part references unless it was
// handed to the slide list.
struct SlideReleaser {
    void operator()(MMS_SLIDE *slide) const { ReleaseSlide(slide); }
};
using SlidePtr = std::unique_ptr<MMS_SLIDE, SlideReleaser>;

// The style is stored in the part, not in the slide, so a part used by two texts keeps the style
// applied last.
void ApplyTextStyle(const CSmilDoc &doc, const SMIL_MEDIA_ATTRS &attrs, MMS_PART *part)
{
    part->hasFontColor = attrs.fontColor != nullptr;
    if (attrs.fontColor)
        part->fontColor = Color_ParseHex(attrs.fontColor);
    part->hasBgColor = attrs.backgroundColor != nullptr;
    if (attrs.backgroundColor) {
        part->bgColor = Color_ParseHex(attrs.backgroundColor);
    } else {
        // The part still gets a color to draw on, but hasBgColor stays false to show that the text
        // did not set one itself.
        SMIL_ROOT_LAYOUT root{};
        if (doc.GetRootLayout(&root))
            part->bgColor = Color_FromName(root.background);
    }
    part->hasFontSize = attrs.fontSize != 0;
    if (attrs.fontSize)
        part->fontSize = attrs.fontSize;
}

// begin, and end limited by dur when both are given; 0 means not given.
void MediaTimes(const SMIL_MEDIA_ATTRS &attrs, int *begin, int *end)
{
    // The sums are done in 64 bits because two DWORD times can exceed 32. With begin 1000, end
    // 5000 and dur 2000 the end becomes 3000; with begin 1000 and only dur 2000 it is 3000 as
    // well.
    uint64_t first = attrs.begin;
    uint64_t last = 0;
    if (attrs.end) {
        last = attrs.end;
        if (attrs.dur && last > first + attrs.dur)
            last = first + attrs.dur;
    } else if (attrs.dur) {
        last = first + attrs.dur;
    }
    *begin = ClampMs(first);
    *end = ClampMs(last);
}

// Fills one slide from the media of one par. The document, part list and region table are borrowed
// and must outlive the importer; marks in the table build up over all slides.
class CParImporter {
public:
    CParImporter(const CSmilDoc &doc, CPointerList *parts, SMIL_REGION_TABLE *table)
        : m_doc(doc), m_parts(parts), m_table(table) {}

    // FALSE means the whole import has to stop: too many children, a nested container, or a medium
    // that failed. Media that are merely unusable leave their slot empty and the loop goes on.
    BOOL Import(const CSmilNode *par, MMS_SLIDE *slide)
    {
        int children = CSmilDoc::GetChildCount(par);
        if (children < 0 || children > kMaxParChildren)
            return FALSE;
        for (int i = 0; i < children; i++) {
            int type = 0;
            SMIL_MEDIA_ATTRS attrs{};
            if (!CSmilDoc::GetMediaChild(par, &type, &attrs, i))
                return FALSE;
            if (AddMedia(slide, type, attrs) == MEDIA_FAILED)
                return FALSE;
        }
        return TRUE;
    }

private:
    // Resolves the references, picks the slot by element type and fills it. The checks run in a
    // fixed order: a src that names no part fails the import even for an element type that would
    // otherwise be passed over.
    int AddMedia(MMS_SLIDE *slide, int type, const SMIL_MEDIA_ATTRS &attrs)
    {
        MMS_PART *altPart = nullptr;
        // The alternative is optional; when it is missing or names no part, altPart stays null and
        // the medium is still added.
        if (UsableReferenceLength(attrs.alt))
            altPart = Smil_FindPart(ReferenceText(attrs.alt), m_parts);
        if (!UsableReferenceLength(attrs.src))
            return MEDIA_UNUSABLE;
        MMS_PART *part = Smil_FindPart(ReferenceText(attrs.src), m_parts);
        if (!part)
            return MEDIA_FAILED;
        // Read before the switch, as it decides whether a picture or sound that follows a video is
        // dropped. Together with the video case, the result does not depend on the order of the
        // elements.
        bool hasVideo = slide->media[SLIDE_SLOT_VIDEO] != nullptr;
        int slot = 0;
        int regionFlag = 0;
        switch (type) {
        case SMIL_ELEM_IMG:
            if (hasVideo)
                return MEDIA_ADDED;
            MarkRegion(m_table, attrs.region, MMS_REGION_IMAGE);
            slot = SLIDE_SLOT_IMAGE;
            break;
        case SMIL_ELEM_TEXT:
            MarkRegion(m_table, attrs.region, MMS_REGION_TEXT);
            ApplyTextStyle(m_doc, attrs, part);
            slot = SLIDE_SLOT_TEXT;
            regionFlag = 1;
            break;
        case SMIL_ELEM_AUDIO:
            if (hasVideo)
                return MEDIA_ADDED;
            slot = SLIDE_SLOT_AUDIO;
            break;
        case SMIL_ELEM_VIDEO:
            // The video plays in the picture's place with its own sound; what
            // it displaces goes back to the parts no slide shows.
            ReleaseSlot(slide, SLIDE_SLOT_IMAGE);
            ReleaseSlot(slide, SLIDE_SLOT_AUDIO);
            MarkRegion(m_table, attrs.region, MMS_REGION_IMAGE);
            slot = SLIDE_SLOT_VIDEO;
            break;
        default:
            return MEDIA_UNUSABLE;
        }
        // A slot takes one medium, so a second text, picture, sound or video in the same par fails
        // the import.
        if (slide->media[slot])
            return MEDIA_FAILED;
        MMS_SLIDE_MEDIA *media = new (std::nothrow) MMS_SLIDE_MEDIA{regionFlag, 0, 0, part, altPart};
        if (!media)
            return MEDIA_FAILED;
        MediaTimes(attrs, &media->begin, &media->end);
        slide->media[slot] = media;
        // Counted only once the slot holds the medium, so ReleaseSlot always has a matching
        // reference to take back.
        part->refCount++;
        return MEDIA_ADDED;
    }

    const CSmilDoc &m_doc;
    CPointerList *m_parts;
    SMIL_REGION_TABLE *m_table;
};

using MeasureFunction = LONG (*)(LPCWSTR path);

// Where one medium of a slide ends: its own end, else its begin plus its
// measured length. A failed measurement adds nothing.
uint64_t MediumEnd(const MMS_SLIDE_MEDIA *media, MeasureFunction measure, LPCWSTR folder)
{
    if (!media)
        return 0;
    if (media->end)
        return DWORD(media->end);
    // Without a measuring function, as for a still picture, the medium ends at its begin.
    // Otherwise begin 500 and a measured 3000 give 3500.
    LONG length = measure && media->part ? measure(PartPath(folder, media->part)) : SMIL_NO_MEASUREMENT;
    return uint64_t(DWORD(media->begin)) + (length > 0 ? uint64_t(length) : 0);
}

// Only an animated picture plays for a time of its own.
MeasureFunction PictureMeasure(const MMS_SLIDE_MEDIA *media)
{
    if (media && media->part && media->part->type == MEDIA_TYPE_GIF)
        return SmilMeasure_GifPlayTime;
    return nullptr;
}

// Takes the latest end among the media, and never less than the default duration. Text has no
// length of its own, so its end counts, or its begin when no end was given.
uint64_t MeasuredSlideLength(const MMS_SLIDE *slide, LPCWSTR folder)
{
    uint64_t longest = Smil_GetDefaultSlideDuration();
    const MMS_SLIDE_MEDIA *text = slide->media[SLIDE_SLOT_TEXT];
    if (text)
        longest = std::max<uint64_t>(longest, DWORD(text->end ? text->end : text->begin));
    longest = std::max(longest, MediumEnd(slide->media[SLIDE_SLOT_AUDIO], SmilMeasure_SoundLength, folder));
    longest = std::max(longest, MediumEnd(slide->media[SLIDE_SLOT_VIDEO], SmilMeasure_VideoLength, folder));
    const MMS_SLIDE_MEDIA *image = slide->media[SLIDE_SLOT_IMAGE];
    longest = std::max(longest, MediumEnd(image, PictureMeasure(image), folder));
    return longest;
}

// Each body item must be a par; a seq or a bare medium at the top fails the import. Slides are
// appended as they are finished, so FALSE can come after some were added, and those stay in the
// list. An empty body succeeds without slides.
BOOL ImportBody(const CSmilDoc &doc, CPointerList *slides, CPointerList *parts, SMIL_REGION_TABLE *table,
                LPCWSTR folder)
{
    int items = doc.GetBodyItemCount();
    if (items < 0)
        return FALSE;
    CParImporter importer(doc, parts, table);
    for (int i = 0; i < items; i++) {
        const CSmilNode *par = doc.GetBodyItem(i);
        if (CSmilDoc::GetContainerType(par) != SMIL_CONTAINER_PAR)
            return FALSE;
        SlidePtr slide(MmsSlide_New());
        if (!slide)
            return FALSE;
        SMIL_TIMING timing{};
        CSmilDoc::GetTiming(par, &timing);
        // The media must be in their slots before the duration is worked out, since measuring
        // looks at the slots.
        if (!importer.Import(par, slide.get()))
            return FALSE;
        // Without its folder a slide's media cannot be measured.
        if (!timing.dur && !(folder && *folder))
            return FALSE;
        // A dur on the par wins over the media, even when a medium runs longer.
        slide->duration = ClampMs(timing.dur ? timing.dur : MeasuredSlideLength(slide.get(), folder));
        if (!slides->InsertAfter(nullptr, slide.get()))
            return FALSE;
        // Given up only after the list has taken the slide. Before that, a return releases the
        // slide and its part references.
        slide.release();
    }
    return TRUE;
}

// Runs after the whole body was read, because any slide may be the one that shows a region's use.
// A region that no medium marked keeps the kind guessed from its position.
void ApplyRegionUse(const SMIL_REGION_TABLE &table, CMsgContent *content)
{
    for (int i = 0; i < table.count && i < content->regionCount; i++) {
        if (table.use[i] != kRegionUnused)
            content->regions[i].kind = table.use[i];
    }
}

// Frees the slides this import appended after `before` (null: from the head).
void DropSlidesAfter(CPointerList *slides, LIST_NODE *before)
{
    LIST_NODE *node = before ? before->pNext : slides->m_pHead;
    while (node) {
        // Fetched first, because the node is gone after RemoveAt.
        LIST_NODE *next = node->pNext;
        ReleaseSlide(static_cast<MMS_SLIDE *>(node->data));
        slides->RemoveAt(node);
        node = next;
    }
}

// Makes a slide that shows a single part and appends it. The flag is 1 for text and 0 for the
// rest, as in AddMedia.
BOOL AppendPartSlide(LPCWSTR folder, CPointerList *slides, MMS_PART *part, int slot)
{
    SlidePtr slide(MmsSlide_New());
    if (!slide)
        return FALSE;
    MMS_SLIDE_MEDIA *media =
        new (std::nothrow) MMS_SLIDE_MEDIA{slot == SLIDE_SLOT_TEXT ? 1 : 0, 0, 0, part, nullptr};
    if (!media)
        return FALSE;
    slide->media[slot] = media;
    // Counted right after the slot is filled, so that the releaser takes back exactly one
    // reference if a later step fails.
    part->refCount++;
    // The estimate reads the slots, so the medium must already be in place; its end is then set to
    // the same time as the slide's.
    slide->duration = ClampMs(Smil_EstimateSlideDuration(folder, slide.get()));
    media->end = slide->duration;
    if (!slides->InsertAfter(nullptr, slide.get()))
        return FALSE;
    slide.release();
    return TRUE;
}

}  // namespace

COLORREF Color_ParseHex(const char *text)
{
    if (!text)
        return 0;
    while (*text == '#')
        text++;
    // Missing digits stay 0, so "#FF8" is read as FF 80 00. Further characters after the sixth are
    // ignored, and a null text gives black.
    int digits[6] = {};
    for (int i = 0; i < 6 && text[i]; i++)
        digits[i] = HexValue(text[i]);
    return RGB(digits[0] * 16 + digits[1], digits[2] * 16 + digits[3], digits[4] * 16 + digits[5]);
}

COLORREF Color_FromName(const char *text)
{
    if (!text || std::strlen(text) <= 1)
        return kImportWhite;
    // Only the full six-digit form is read as hex. A short "#FFF" goes on to the names, matches
    // none and ends as white.
    if (text[0] == '#' && std::strlen(text) >= 7)
        return Color_ParseHex(text);
    static const struct {
        const char *name;
        COLORREF color;
    } kColors[] = {
        {"aqua", RGB(0x00, 0xFF, 0xFF)},   {"black", RGB(0x00, 0x00, 0x00)},
        {"blue", RGB(0x00, 0x00, 0xFF)},   {"fuchsia", RGB(0xFF, 0x00, 0xFF)},
        {"gray", RGB(0x80, 0x80, 0x80)},   {"green", RGB(0x00, 0x80, 0x00)},
        {"lime", RGB(0x00, 0xFF, 0x00)},   {"maroon", RGB(0x80, 0x00, 0x00)},
        {"navy", RGB(0x00, 0x00, 0x80)},   {"olive", RGB(0x80, 0x80, 0x00)},
        {"purple", RGB(0x80, 0x00, 0x80)}, {"red", RGB(0xFF, 0x00, 0x00)},
        {"silver", RGB(0xC0, 0xC0, 0xC0)}, {"teal", RGB(0x00, 0x80, 0x80)},
        {"white", RGB(0xFF, 0xFF, 0xFF)},  {"yellow", RGB(0xFF, 0xFF, 0x00)},
    };
    for (const auto &entry : kColors) {
        if (Str_AsciiEqualNoCase(text, entry.name))
            return entry.color;
    }
    return kImportWhite;
}

// An unparsed document has a count of -1, so the loop does not run. A meta without name or content
// ends the search with FALSE, and both texts must match exactly, case included.
BOOL Smil_IsPushMailMarker(const CSmilDoc *doc)
{
    if (!doc)
        return FALSE;
    int count = doc->GetMetaCount();
    for (int i = 0; i < count; i++) {
        SMIL_META meta{};
        if (!doc->GetMeta(i, &meta) || !meta.name || !meta.content)
            return FALSE;
        if (std::strcmp(meta.name, "X-Tprn.Message-Ident") == 0 && std::strcmp(meta.content, "KXPushMail") == 0)
            return TRUE;
    }
    return FALSE;
}

// Returns the first part in list order that matches, still owned by the list. Names are compared
// without regard to case.
MMS_PART *Smil_FindPart(const CString &src, const CPointerList *parts)
{
    if (src.IsEmpty() || !parts)
        return nullptr;
    bool byCid = StartsWithCid(src);
    const CString name = byCid ? src.Mid(4) : src;
    bool dm = HasDmExtension(name);
    for (LIST_NODE *node = parts->m_pHead; node; node = node->pNext) {
        MMS_PART *part = static_cast<MMS_PART *>(node->data);
        if (!part)
            continue;
        // For a cid reference, a part that has a content id is judged by that alone. A part
        // without one is still compared by its location, with the "cid:" prefix removed.
        if (byCid && !part->contentId.IsEmpty()) {
            if (_wcsicmp(Unbracketed(part->contentId), name) == 0)
                return part;
            continue;
        }
        const CString location = Unbracketed(part->contentLocation);
        // An installed DRM part keeps the name of the message it came in but
        // takes the extension of what it holds.
        bool match = dm ? _wcsicmp(Stem(location), Stem(name)) == 0 : _wcsicmp(location, name) == 0;
        if (match)
            return part;
    }
    return nullptr;
}

// The first of audio, picture and video that has a part decides alone, and its begin is not added.
// The result is never below the default duration, which also covers still pictures, text and
// failed measurements.
DWORD Smil_EstimateSlideDuration(LPCWSTR partFolder, const MMS_SLIDE *slide)
{
    DWORD shortest = Smil_GetDefaultSlideDuration();
    if (!slide)
        return shortest;
    const MMS_SLIDE_MEDIA *audio = slide->media[SLIDE_SLOT_AUDIO];
    const MMS_SLIDE_MEDIA *image = slide->media[SLIDE_SLOT_IMAGE];
    const MMS_SLIDE_MEDIA *video = slide->media[SLIDE_SLOT_VIDEO];
    LONG length = SMIL_NO_MEASUREMENT;
    if (audio && audio->part)
        length = SmilMeasure_SoundLength(PartPath(partFolder, audio->part));
    else if (image && image->part)
        length = image->part->type == MEDIA_TYPE_GIF ? SmilMeasure_GifPlayTime(PartPath(partFolder, image->part))
                                                     : SMIL_NO_MEASUREMENT;
    else if (video && video->part)
        length = SmilMeasure_VideoLength(PartPath(partFolder, video->part));
    return length > 0 && DWORD(length) > shortest ? DWORD(length) : shortest;
}

// Imports the layout first, as the media refer to its region ids. pushMail may be null and is
// written only once the layout was accepted.
BOOL Smil_ImportToSlides(LPCWSTR path, CMsgContent *content, CPointerList *slides, CPointerList *parts,
                         BOOL *pushMail, LPCWSTR partFolder)
{
    if (!path || !content || !slides || !parts)
        return FALSE;
    std::unique_ptr<CSmilDoc> doc(Smil_ParseFile(path));
    if (!doc)
        return FALSE;
    SMIL_REGION_TABLE table{};
    // The zeroed table would mean "picture" for both regions, so they are set to unused
    // explicitly.
    table.use[0] = table.use[1] = kRegionUnused;
    if (!ImportLayout(*doc, content, &table))
        return FALSE;
    if (pushMail)
        *pushMail = Smil_IsPushMailMarker(doc.get());
    if (!ImportBody(*doc, slides, parts, &table, partFolder))
        return FALSE;
    ApplyRegionUse(table, content);
    return TRUE;
}

BOOL Smil_ImportSlides(LPCWSTR partFolder, CMsgContent *content, CPointerList *slides, CPointerList *parts)
{
    if (!content || !slides)
        return FALSE;
    // Set before the parts are checked, so the background is white even when there is nothing to
    // import.
    content->background = kImportWhite;
    if (!parts || parts->m_nCount == 0)
        return FALSE;
    if (!SetDefaultRegions(content))
        return FALSE;
    content->rootWidth = kDefaultRoot;
    content->rootHeight = kDefaultRoot;
    // Remembers the end of the list before anything is added, so that a failure removes only the
    // new slides. It is null for an empty list.
    LIST_NODE *before = slides->m_pTail;
    for (LIST_NODE *node = parts->m_pHead; node; node = node->pNext) {
        MMS_PART *part = static_cast<MMS_PART *>(node->data);
        int slot = part ? Slide_SlotOfKind(Media_Kind(part->type)) : -1;
        // Parts that fit no slot are passed over. If none fits, the result is TRUE with no new
        // slides.
        if (slot < 0)
            continue;
        if (!AppendPartSlide(partFolder, slides, part, slot)) {
            DropSlidesAfter(slides, before);
            // Undoes the default layout as well: the content is left without regions and with a
            // root size of 0, though the white background stays.
            delete[] content->regions;
            content->regions = nullptr;
            content->regionCount = 0;
            content->rootWidth = 0;
            content->rootHeight = 0;
            return FALSE;
        }
    }
    return TRUE;
}
