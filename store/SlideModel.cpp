/*
 * Edits a message's slides and parts together with the files behind them. A medium goes through
 * type detection, a search for an earlier use of the same file, and, failing that, a copy into the
 * part folder and a new part; the slide's slot then points at that part. Parts are counted by the
 * slots that use them, and m_sources remembers which file made which part, so an entry has to go
 * before its part does. The byte total is adjusted as files come and go, which is why sizes are
 * read before a delete and after a rewrite.
 */
#include "store/SlideModel.h"

#include <new>

#include "core/files/FileUtils.h"
#include "core/framework/Global.h"
#include "core/framework/UiUtils.h"
#include "core/text/Charset.h"
#include "core/text/Links.h"
#include "media/MediaEngine.h"
#include "media/Qcp.h"
#include "media/SvgFiles.h"
#include "platform/holders.h"
#include "store/MmsMessage.h"

namespace {

// Candidates tried before a folder is taken to be full of one name.
constexpr int kMaxNameTries = 100000;

// The last error of a failed step, kept across the clean-up after it.
class LastErrorKeeper {
public:
    LastErrorKeeper() : m_error(GetLastError()) {}
    // Runs at the end of the scope, after the clean-up calls that may have set an error of their
    // own.
    ~LastErrorKeeper() { SetLastError(m_error); }
    LastErrorKeeper(const LastErrorKeeper &) = delete;
    LastErrorKeeper &operator=(const LastErrorKeeper &) = delete;

private:
    DWORD m_error;
};

// The part of path after its last backslash.
LPCWSTR FileNameOf(LPCWSTR path)
{
    // A path without a backslash is all name, and one that ends in a backslash gives an empty
    // name.
    LPCWSTR name = path;
    for (LPCWSTR p = path; *p; ++p) {
        if (*p == u'\\')
            name = p + 1;
    }
    return name;
}

CString FolderOf(LPCWSTR path)
{
    // Keeps the final backslash, so the result can be compared directly with m_strPartFolder. A
    // bare file name gives an empty folder.
    return CString(path, static_cast<int>(FileNameOf(path) - path));
}

// Copies source to a target that must not exist yet; the copy is left
// writable so the part folder can always be cleared. On failure the last
// error is the copy's.
BOOL CopyToNewFile(LPCWSTR source, LPCWSTR target)
{
    // TRUE makes the copy fail when the target exists, so a file that took the name after it was
    // chosen is not overwritten.
    if (!CopyFileW(source, target, TRUE))
        return FALSE;
    SetFileAttributesW(target, FILE_ATTRIBUTE_NORMAL);
    return TRUE;
}

// Rewrites a text part as FF FE followed by its UTF-16 code units. A file
// that cannot be decoded stays as it was copied.
void RewriteAsUcs2(LPCWSTR path)
{
    // The whole text must be in memory before CREATE_ALWAYS below empties the same file.
    CString text;
    if (!Text_LoadFile(&text, path, TEXT_CODE_DETECT))
        return;
    FileHandle file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return;
    static const BYTE kMark[2] = {0xFF, 0xFE};
    DWORD written = 0;
    if (!WriteFile(file.Get(), kMark, sizeof kMark, &written, nullptr))
        return;
    // The length counts code units of two bytes: 5 units give 10 bytes, 12 with the mark. An empty
    // text leaves the mark alone.
    const DWORD bytes = static_cast<DWORD>(text.GetLength()) * sizeof(WCHAR);
    if (bytes)
        WriteFile(file.Get(), static_cast<LPCWSTR>(text), bytes, &written, nullptr);
}

// A QCELP sound may really be EVRC; only an engine that plays both can tell
// the two apart, and only then does the QCP reader's answer count.
MEDIA_TYPE EffectiveType(MEDIA_TYPE type, LPCWSTR source)
{
    // The type is tested first, so other media never start the audio engine. If it can't be
    // started, the given type stands.
    if (type != MEDIA_TYPE_QCELP || !QVR_Global::InitAudioInstance())
        return type;
    if (QVR_AudioEngine::GetEngineType() != ENGINE_TYPE_EVRC_PROBE)
        return type;
    return Qcp_GetCodec(source) == HADREL_CODEC_EVRC ? MEDIA_TYPE_EVRC : MEDIA_TYPE_QCELP;
}

// Called before a text part leaves its slide, so the style outlives the part. NewMediaPart later
// hands the slide's flags on to the next text.
void CopyTextStyleToSlide(const MMS_PART *part, MMS_SLIDE *slide)
{
    slide->fontColor = part->fontColor;
    slide->hasFontColor = part->hasFontColor;
    slide->bgColor = part->bgColor;
    slide->hasBgColor = part->hasBgColor;
    slide->fontSize = part->fontSize;
    slide->hasFontSize = part->hasFontSize;
}

LIST_NODE *FindNode(const CPointerList &list, const void *data)
{
    // Compares addresses, not contents: two parts with equal fields remain distinct.
    for (LIST_NODE *node = list.m_pHead; node; node = node->pNext) {
        if (node->data == data)
            return node;
    }
    return nullptr;
}

}  // namespace

// Splits at the last dot, which stays with the extension: photo.jpg becomes photo and .jpg, and
// the next choice after photo.jpg is photo_0.jpg. Only the part before the dot is tested for
// ASCII; the extension is used as it is. The name is found free but not reserved, so the file has
// to be created soon after. On failure out is unchanged.
BOOL Part_MakeUniqueName(LPCWSTR source, const CString &folder, CString &out)
{
    if (!source)
        return FALSE;
    const CString fileName(FileNameOf(source));
    const int dot = fileName.ReverseFind(u'.');
    const CString name = dot < 0 ? fileName : fileName.Left(dot);
    const CString extension = dot < 0 ? CString() : fileName.Mid(dot);
    const BOOL ascii = Str_IsAscii(name);
    if (ascii && !File_Exists(folder + name + extension)) {
        out = folder + name + extension;
        return TRUE;
    }
    for (int n = 0; n < kMaxNameTries; ++n) {
        CString candidate;
        if (ascii)
            candidate.Format(u"%s%s_%d%s", static_cast<LPCWSTR>(folder), static_cast<LPCWSTR>(name), n,
                             static_cast<LPCWSTR>(extension));
        else
            candidate.Format(u"%s%d%s", static_cast<LPCWSTR>(folder), n, static_cast<LPCWSTR>(extension));
        if (!File_Exists(candidate)) {
            out = candidate;
            return TRUE;
        }
    }
    return FALSE;
}

// With a null message the content stays null and the total 0; the other methods test for that
// instead of failing.
CSlideModel::CSlideModel(CMMSMessage *message, BOOL markPushMail) : m_sources(10)
{
    if (!message)
        return;
    m_pContent = message->GetContent(markPushMail);
    message->GetPartFolder(&m_strPartFolder);
    // The empty test comes first, since the last character of an empty folder would be at index
    // -1. The backslash has to be in place before GetPartBytes gets the folder.
    if (m_strPartFolder.IsEmpty() || m_strPartFolder[m_strPartFolder.GetLength() - 1] != u'\\')
        m_strPartFolder += u'\\';
    if (m_pContent)
        m_nTotalBytes = static_cast<int>(m_pContent->GetPartBytes(m_strPartFolder));
}

CSlideModel::~CSlideModel()
{
    // Frees the source records alone; the parts they point to belong to the content.
    while (m_sources.m_nCount > 0)
        delete static_cast<MEDIA_SOURCE *>(m_sources.RemoveHead());
}

int CSlideModel::GetPartCount() const
{
    return m_pContent ? m_pContent->GetAttachmentCount() : 0;
}

void CSlideModel::GetPartFolder(CString &out) const
{
    out = m_strPartFolder;
}

MMS_SLIDE *CSlideModel::GetSlide(int index) const
{
    if (!m_pContent || index < 0)
        return nullptr;
    LIST_NODE *node = m_pContent->m_slides.FindIndex(index);
    return node ? static_cast<MMS_SLIDE *>(node->data) : nullptr;
}

MMS_SLIDE *CSlideModel::GetCurrentSlide() const
{
    return GetSlide(m_nCurrentSlide);
}

int CSlideModel::GetSlideCount() const
{
    return m_pContent ? m_pContent->m_slides.m_nCount : 0;
}

BOOL CSlideModel::IsEmpty() const
{
    return GetSlideCount() == 0;
}

// With slides A and B, index 1 puts the new slide between them when before is 1, and after B when
// it is 0. For index -1 the position stays null, which appends whatever before says.
int CSlideModel::InsertSlide(int index, int before, MMS_SLIDE **outSlide)
{
    if (outSlide)
        *outSlide = nullptr;
    if (!m_pContent)
        return 0;
    CPointerList &slides = m_pContent->m_slides;
    LIST_NODE *at = nullptr;
    if (index != -1) {
        at = index < 0 ? nullptr : slides.FindIndex(index);
        if (!at)
            return 0;
    }
    MMS_SLIDE *slide = MmsSlide_New();
    if (!slide)
        return 0;
    LIST_NODE *node = before && at ? slides.InsertBefore(at, slide) : slides.InsertAfter(at, slide);
    if (!node) {
        // The slide is in no list yet, so nobody else would free it.
        MmsSlide_Delete(slide);
        return 0;
    }
    if (outSlide)
        *outSlide = slide;
    return 1;
}

// The part is entered before the file is copied, under the name chosen for the copy, not the
// source's own. A failed copy therefore has to take the part out again.
LIST_NODE *CSlideModel::AddFile(LPCWSTR source, MEDIA_TYPE type)
{
    if (!m_pContent || !source || !File_Exists(source))
        return nullptr;
    CString target;
    if (!Part_MakeUniqueName(source, m_strPartFolder, target))
        return nullptr;
    if (!m_pContent->AddPart(FileNameOf(target), type))
        return nullptr;
    // AddPart appends at the tail.
    LIST_NODE *node = m_pContent->m_parts.m_pTail;
    if (!CopyToNewFile(source, target)) {
        LastErrorKeeper keep;
        RemovePart(node);
        return nullptr;
    }
    if (Media_Kind(type) == MEDIA_KIND_TEXT)
        RewriteAsUcs2(target);
    // Measured on the copy after the text rewrite, because the UTF-16 form usually differs in size
    // from the source.
    m_nTotalBytes += static_cast<int>(File_GetSize(target));
    return node;
}

// Returns 1 only when the file was deleted too. The part may already be gone from the content when
// the result is 0, and the total then stays as it was.
int CSlideModel::RemovePart(LIST_NODE *node)
{
    if (!m_pContent || !node || !node->data)
        return 0;
    const MMS_PART *part = static_cast<const MMS_PART *>(node->data);
    // Names of received parts are checked before they reach a delete.
    const BOOL plain = Part_IsPlainFileName(part->fileName);
    // Path and name check are taken while the part is still in the content; it is not touched
    // after its removal.
    const CString path = m_strPartFolder + part->fileName;
    ForgetSource(part);
    m_pContent->RemovePart(node);
    if (!plain || !File_Exists(path))
        return 0;
    // The size can't be read once the file is deleted.
    const DWORD size = File_GetSize(path);
    if (!File_Delete(path))
        return 0;
    m_nTotalBytes -= static_cast<int>(size);
    return 1;
}

// Matches the part's present type and the path without regard to case. Texts get no entry in
// NewMediaPart, so each use of a text file makes a part of its own.
MMS_PART *CSlideModel::FindSource(LPCWSTR source, MEDIA_TYPE type) const
{
    for (LIST_NODE *node = m_sources.m_pHead; node; node = node->pNext) {
        const MEDIA_SOURCE *entry = static_cast<const MEDIA_SOURCE *>(node->data);
        if (entry && entry->part && entry->part->type == type && lstrcmpiW(entry->sourcePath, source) == 0)
            return entry->part;
    }
    return nullptr;
}

BOOL CSlideModel::PlaceCopy(LPCWSTR source, MEDIA_TYPE type, CString &target) const
{
    const BOOL picture = Media_Kind(type) == MEDIA_KIND_PICTURE;
    if (picture && type != MEDIA_TYPE_SVG) {
        // Pictures are shrunk into the part folder by the caller; one lying
        // elsewhere would give a part without its file.
        if (lstrcmpiW(FolderOf(source), m_strPartFolder) != 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // Target equal to source is how NewMediaPart recognises a picture that was not copied.
        target = source;
        return TRUE;
    }
    if (!Part_MakeUniqueName(source, m_strPartFolder, target)) {
        SetLastError(ERROR_FILE_EXISTS);
        return FALSE;
    }
    // A file that can't be packed is still taken, as a plain copy under the same name.
    if (type == MEDIA_TYPE_SVG) {
        if (Svg_PackFile(source, target))
            return TRUE;
        // A half-written pack would block the plain copy.
        File_Delete(target);
    }
    return CopyToNewFile(source, target);
}

MMS_PART *CSlideModel::NewMediaPart(MMS_SLIDE *slide, LPCWSTR source, MEDIA_TYPE type, COLORREF fontColor,
                                    COLORREF bgColor, int fontSize, LPCWSTR comparePath, BOOL addSize)
{
    CString target;
    if (!PlaceCopy(source, type, target))
        return nullptr;
    // False for a picture accepted in place. The clean-up below must then leave the file, since it
    // is the caller's own and not a copy.
    const BOOL copied = lstrcmpiW(target, source) != 0;
    MMS_PART *part = MmsPart_New();
    if (!part || !m_pContent->m_parts.InsertAfter(nullptr, part)) {
        MmsPart_Delete(part);
        if (copied)
            File_Delete(target);
        // Set after the clean-up, which could otherwise leave a different error behind.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    MmsPart_SetFile(part, type, FileNameOf(target));
    const uint32_t kind = Media_Kind(type);
    BOOL withSource = TRUE;
    // A sound whose path equals comparePath gets no source entry, so a later use of that file
    // makes a new part instead of sharing this one.
    if (kind == MEDIA_KIND_SOUND && comparePath && lstrcmpiW(comparePath, source) == 0)
        withSource = FALSE;
    if (kind == MEDIA_KIND_TEXT) {
        // Colours and size come from the arguments, but whether they count comes from the slide's
        // flags.
        part->fontColor = fontColor;
        part->bgColor = bgColor;
        part->fontSize = fontSize;
        part->hasFontColor = slide->hasFontColor;
        part->hasBgColor = slide->hasBgColor;
        part->hasFontSize = slide->hasFontSize;
        withSource = FALSE;
    }
    // Counts the file as stored, so a packed SVG adds its packed size. A shared part never gets
    // here and is counted once.
    if (addSize)
        m_nTotalBytes += static_cast<int>(File_GetSize(target));
    if (withSource) {
        MEDIA_SOURCE *entry = new (std::nothrow) MEDIA_SOURCE{CString(source), type, part};
        // Without its entry the part is merely not shared later.
        if (entry && !m_sources.InsertAfter(nullptr, entry))
            delete entry;
    }
    return part;
}

int CSlideModel::AddMediaToSlide(MMS_SLIDE *slide, LPCWSTR source, MEDIA_TYPE type, COLORREF fontColor,
                                 COLORREF bgColor, int fontSize, LPCWSTR comparePath, int reserved, BOOL addSize)
{
    (void)reserved;
    if (!slide || !m_pContent || !source || !File_Exists(source))
        return 0;
    const CWaitCursor waitCursor;
    if (type == 0)
        type = Media_TypeFromExtension(source, TRUE);
    // Settled before the slot and the source search, so a sound is stored and shared under the
    // type it really has.
    const MEDIA_TYPE effective = EffectiveType(type, source);
    const int slot = Slide_SlotOfKind(Media_Kind(effective));
    // A kind without a slot is refused before anything is copied.
    if (slot < 0)
        return 0;
    MMS_PART *part = FindSource(source, effective);
    if (!part)
        part = NewMediaPart(slide, source, effective, fontColor, bgColor, fontSize, comparePath, addSize);
    if (!part)
        return 0;
    // Counted before the old medium goes: putting the same file into its slot again takes the
    // count from 1 to 2 and back to 1, never through 0.
    ++part->refCount;
    if (slide->media[slot])
        RemoveMediaFromSlide(slide, static_cast<int>(Media_Kind(effective)), FALSE, TRUE);
    MMS_SLIDE_MEDIA *media = new (std::nothrow)
        MMS_SLIDE_MEDIA{slot == SLIDE_SLOT_TEXT ? 1 : 0, 0, 0, part, nullptr};
    if (!media) {
        // No slot will hold the part, so the use counted above is taken back.
        --part->refCount;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    slide->media[slot] = media;
    return 1;
}

// Clearing an empty slot also succeeds; 0 means no slide, no content or a kind without a slot.
int CSlideModel::RemoveMediaFromSlide(MMS_SLIDE *slide, int kind, BOOL deletePart, BOOL adjustSize)
{
    const int slot = Slide_SlotOfKind(static_cast<uint32_t>(kind));
    if (!slide || !m_pContent || slot < 0)
        return 0;
    MMS_SLIDE_MEDIA *media = slide->media[slot];
    MMS_PART *part = media ? media->part : nullptr;
    // Has to precede the deletion below, after which the part's style can't be read.
    if (part && slot == SLIDE_SLOT_TEXT)
        CopyTextStyleToSlide(part, slide);
    // The count drops whether or not deletion is wanted. A part used on two slides goes from 2 to
    // 1 and stays; the second removal brings it to 0 and, with deletePart, deletes it.
    if (part && --part->refCount <= 0 && deletePart)
        DeleteUnusedPart(part, adjustSize);
    delete media;
    slide->media[slot] = nullptr;
    return 1;
}

void CSlideModel::DeleteUnusedPart(MMS_PART *part, BOOL adjustSize)
{
    LIST_NODE *node = FindNode(m_pContent->m_parts, part);
    if (!node)
        return;
    const BOOL plain = Part_IsPlainFileName(part->fileName);
    const CString path = m_strPartFolder + part->fileName;
    // A recorded size above 0 is preferred to the size on disk, matching what UpdateTextPartSize
    // put into the total. Either way this comes before the file is deleted.
    if (adjustSize)
        m_nTotalBytes -= part->originalSize > 0 ? part->originalSize : static_cast<int>(File_GetSize(path));
    // The source entry goes first, or FindSource could later return the freed part.
    ForgetSource(part);
    m_pContent->m_parts.RemoveAt(node);
    MmsPart_Delete(part);
    if (plain)
        File_Delete(path);
}

// Goes through the whole list, so several entries for one part all disappear. The part itself is
// compared by address and not read.
void CSlideModel::ForgetSource(const MMS_PART *part)
{
    LIST_NODE *node = m_sources.m_pHead;
    while (node) {
        // Read before RemoveAt, after which the node can't be used to move on.
        LIST_NODE *next = node->pNext;
        MEDIA_SOURCE *entry = static_cast<MEDIA_SOURCE *>(node->data);
        if (entry && entry->part == part) {
            m_sources.RemoveAt(node);
            delete entry;
        }
        node = next;
    }
}
