/*
 * Fills, orders and prunes a list of file items whose nodes hold plain pointers, so whatever goes
 * into m_items must be a CFileItem made with new. ScanFolder and AddMessageParts each empty the
 * list and fill it again, one from a directory search and the other from a message's parts. Sort
 * only exchanges the pointers between nodes, while RemoveAt and RemoveFiltered delete items and
 * lower m_nSubFolders for a folder. Thumbnails are decoded later, when GetThumbnail is first
 * called, through a function the global object supplies or else the toolkit's own decoder.
 */
#include "forms/toolkit/FileList.h"

#include <algorithm>
#include <vector>

#include "core/files/PathUtils.h"
#include "core/framework/Global.h"
#include "core/media/DrmChecks.h"
#include "core/media/MediaFilters.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/DibUtils.h"
#include "forms/toolkit/FolderFilter.h"
#include "forms/toolkit/FormSettings.h"
#include "media/DrmImage.h"
#include "media/ImageDispatch.h"
#include "platform/holders.h"
#include "platform/loader.h"
#include "store/MsgContent.h"

namespace {

// Decode by the file's extension, on white, as the grid shows pictures.
constexpr MEDIA_TYPE kTypeByExtension = 0xFFFF0000;
constexpr COLORREF kThumbBackground = 0xFFFFFF;

// Bits of setting CaptureEnable.
constexpr DWORD kCapturePhoto = 0x1;
constexpr DWORD kCaptureVideo = 0x2;

// A picture-and-video pick asks for exactly two kinds.
constexpr int kCaptureKindCount = 2;

bool IsFolder(LPCWSTR path)
{
    DWORD attributes = GetFileAttributesW(path);
    // The failure value has all bits set, the directory bit included, so without the first test a
    // missing path would pass as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsCaptureEntry(const CFileItem *item)
{
    return item->m_nEntryKind == FILE_ENTRY_TAKE_PHOTO || item->m_nEntryKind == FILE_ENTRY_RECORD_VIDEO;
}

CFileItem *NewCaptureEntry(DWORD kind)
{
    auto *item = new CFileItem;
    // Replaces the default 0xFFFF. The path stays empty, which RemoveFiltered has to allow for.
    item->m_nType = 0;
    item->m_nEntryKind = kind;
    return item;
}

// The item a type word makes of a file of that media type, or null when the
// word does not take the file.
CFileItem *NewItemForWord(MEDIA_TYPE word, MEDIA_TYPE fileType, LPCWSTR fileName)
{
    const uint32_t kind = Media_Kind(word);
    if (kind == Media_Kind(fileType)) {
        // Only these two kinds get an item that can hold a thumbnail.
        if (kind == MEDIA_KIND_PICTURE || kind == MEDIA_KIND_VIDEO)
            return new CThumbItem;
        if (kind == MEDIA_KIND_SOUND || kind == MEDIA_KIND_OTHER)
            return new CFileItem;
        // A word can match the file's kind and still take nothing: kinds outside the four above
        // make no item.
        return nullptr;
    }
    // A word of the "other" kind also takes files of different kinds when their name is an allowed
    // attachment. A picture taken this way becomes a plain item without a thumbnail.
    if (kind == MEDIA_KIND_OTHER && Media_IsAllowedAttachment(fileName))
        return new CFileItem;
    return nullptr;
}

// Whether the restricted scan's filter lists the file's extension as a
// whole entry.
bool FilterListsExtension(const CString &filter, LPCWSTR path)
{
    CString extension;
    Path_Split(path, nullptr, nullptr, &extension);
    // A file without an extension is therefore left out of every restricted scan.
    if (extension.IsEmpty())
        return false;
    CString entry = Filter_AsItemList(extension);
    CString kept;
    // The extension is treated as a list of one entry, so something is left only when the filter
    // holds that same entry.
    Filter_Intersect(entry, filter, &kept);
    return !kept.IsEmpty();
}

// Unsigned, high word first.
int CompareTime(const FILETIME &a, const FILETIME &b)
{
    // The low words count only when the high words are equal: high 1, low 0 is later than high 0,
    // low 0xFFFFFFFF.
    if (a.dwHighDateTime != b.dwHighDateTime)
        return a.dwHighDateTime < b.dwHighDateTime ? -1 : 1;
    if (a.dwLowDateTime != b.dwLowDateTime)
        return a.dwLowDateTime < b.dwLowDateTime ? -1 : 1;
    return 0;
}

// Folders are ordered by name, or by date when the files are.
int CompareByKey(const CFileItem *a, const CFileItem *b, int key)
{
    // Testing a alone is enough because Sort calls this only for two folders or two non-folders.
    const bool folders = a->m_nEntryKind == FILE_ENTRY_FOLDER;
    int order = 0;
    if (key == FILE_SORT_DATE)
        order = CompareTime(a->m_ftLastWrite, b->m_ftLastWrite);
    else if (key == FILE_SORT_SIZE && !folders)
        order = a->m_nSize == b->m_nSize ? 0 : (a->m_nSize < b->m_nSize ? -1 : 1);
    // Sorting by name leaves order at 0 and comes straight here. For the other keys the path
    // settles ties: of two 500-byte files, a.jpg comes before b.jpg ascending and after it
    // descending.
    return order != 0 ? order : lstrcmpW(a->m_strPath, b->m_strPath);
}

}  // namespace

BOOL CFileItem::GetPath(const CFileList *, CString *out, const CFileItem *item)
{
    if (!item)
        return FALSE;
    *out = item->m_strPath;
    return TRUE;
}

CThumbItem::~CThumbItem()
{
    // The pointer can also be null or a failure marker, so it is freed only when it is a real
    // picture.
    if (Dib_IsValid(m_pThumbnail))
        Image_FreeDib(m_pThumbnail);
}

BOOL CThumbItem::ReadInfo()
{
    SIZE size{};
    int bpp = 0;
    QVR_Global *global = QVR_Global::PeekGlobal();
    // A function set in the global object takes the place of Image_GetFileInfo and is called with
    // the same arguments.
    auto readInfo = global && global->m_pfnGetImageInfo
                        ? ProcAs<PFN_DRM_GET_IMAGE_INFO>(global->m_pfnGetImageInfo)
                        : &Image_GetFileInfo;
    if (!readInfo(m_strPath, &size, &bpp, m_nType)) {
        // Wipes what an earlier successful read left, so that old dimensions do not outlive a
        // failed one.
        m_nWidth = m_nHeight = m_nFormat = 0;
        return FALSE;
    }
    m_nWidth = DWORD(size.cx);
    m_nHeight = DWORD(size.cy);
    m_nFormat = DWORD(bpp);
    return TRUE;
}

PACKED_DIB *CThumbItem::GetThumbnail(int width, int height)
{
    // A file that could not be decoded is not decoded on every paint: a
    // failure marker stays until the item goes, and any result, 0 included,
    // stays for its size.
    if (m_pThumbnail == PACKED_DIB_MARKER_1 || m_pThumbnail == PACKED_DIB_MARKER_2)
        return m_pThumbnail;
    // The flag tells "tried and got null" from "not tried yet". After a null result at 96 x 96,
    // another call for 96 x 96 returns null at once, while 48 x 48 decodes again.
    if (m_bDecoded && m_nThumbWidth == DWORD(width) && m_nThumbHeight == DWORD(height))
        return m_pThumbnail;
    // The item owns the picture, and one returned earlier for another size ends here. Callers must
    // neither free it nor keep it across a call with a new size.
    if (Dib_IsValid(m_pThumbnail))
        Image_FreeDib(m_pThumbnail);
    m_pThumbnail = nullptr;

    // Size and flag are noted before decoding so that a failure is remembered too. They hold the
    // size asked for, whatever the decoder does with box.
    m_nThumbWidth = DWORD(width);
    m_nThumbHeight = DWORD(height);
    m_bDecoded = TRUE;
    SIZE box{width, height};
    QVR_Global *global = QVR_Global::PeekGlobal();
    if (global && global->m_pfnLoadDib)
        m_pThumbnail = ProcAs<PFN_DRM_LOAD_DIB>(global->m_pfnLoadDib)(m_strPath, &box, m_nType);
    else
        m_pThumbnail = Image_DecodeFile(m_strPath, &box, kTypeByExtension, kThumbBackground);
    return m_pThumbnail;
}

CFileList::CFileList() : m_items(10) {}

CFileList::~CFileList()
{
    RemoveAll();
}

void CFileList::RemoveAll()
{
    // Items are deleted while the nodes still lead to them. The virtual destructor lets a
    // CThumbItem free its picture through the base pointer.
    for (LIST_NODE *node = m_items.m_pHead; node; node = node->pNext)
        delete static_cast<CFileItem *>(node->data);
    m_items.RemoveAll();
    m_nSubFolders = 0;
}

CFileItem *CFileList::GetItem(int index) const
{
    LIST_NODE *node = m_items.FindIndex(index);
    return node ? static_cast<CFileItem *>(node->data) : nullptr;
}

// The item may be gone on return, so callers fill in every field first and do not touch it
// afterwards. Folders are not counted here; ScanFolder sets m_nSubFolders itself.
BOOL CFileList::Append(CFileItem *item)
{
    if (!m_items.InsertAfter(nullptr, item)) {
        delete item;
        return FALSE;
    }
    return TRUE;
}

BOOL CFileList::RemoveAt(int index)
{
    LIST_NODE *node = m_items.FindIndex(index);
    if (!node)
        return FALSE;
    // Taken out before the node is removed, since the node is the only way to the item.
    CFileItem *item = static_cast<CFileItem *>(node->data);
    m_items.RemoveAt(node);
    if (item && item->m_nEntryKind == FILE_ENTRY_FOLDER && m_nSubFolders > 0)
        --m_nSubFolders;
    delete item;
    return TRUE;
}

int CFileList::ScanFolder(LPCWSTR folder, const MEDIA_TYPE *types, int count, BOOL listSubFolders, BOOL create)
{
    if (!types || count < 1 || !folder)
        return -1;
    // Without create, a missing folder is no error: the search below finds nothing and the count
    // is returned.
    if (create && !IsFolder(folder) && !Path_CreateDirectoryTree(folder))
        return -1;
    const CString base = Path_WithBackslash(folder);
    // The -1 returns all lie above, so a refused call keeps the old items. From here on they are
    // gone, even if the folder cannot be read.
    RemoveAll();

    if (count == kCaptureKindCount) {
        // An entry needs its setting bit, the matching permission in the global object and a
        // camera sensor. With both permissions and a sensor, a setting of 3 gives both entries and
        // 1 only the photo entry.
        const DWORD capture = Config_GetDword(SETTING_DWORD_CAPTURE_ENABLE);
        const QVR_Global *global = QVR_Global::PeekGlobal();
        const bool sensor = Camera_HasSensor() != FALSE;
        // Each goes in at the head: the photo entry ends up first.
        if ((capture & kCaptureVideo) && global && global->m_bAllowVideo && sensor)
            m_items.InsertBefore(nullptr, NewCaptureEntry(FILE_ENTRY_RECORD_VIDEO));
        if ((capture & kCapturePhoto) && global && global->m_bAllowPicture && sensor)
            m_items.InsertBefore(nullptr, NewCaptureEntry(FILE_ENTRY_TAKE_PHOTO));
    }

    WIN32_FIND_DATAW found{};
    FindHandle search(FindFirstFileW(base + u"*.*", &found));
    // The count may be above 0 even here, as capture entries are already in the list.
    if (!search)
        return GetCount();

    const bool restricted = Config_GetDword(SETTING_DWORD_DEFAULT_CREATION_MODE) == 0;
    CString filter;
    if (restricted) {
        // Only the first type word chooses the filter. Words of any kind but "other" lead to the
        // same list, so for a picture-and-video pick their order makes no difference.
        Media_BuildFolderFilter(types[0], &filter);
        filter = Filter_Lowered(filter);
    }

    // Folders are held back and added after the loop, so that they follow the files however the
    // search mixes them.
    std::vector<CFileItem *> folders;
    do {
        const CString path = base + found.cFileName;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!listSubFolders)
                continue;
            auto *item = new CFileItem;
            item->m_strPath = path;
            item->m_nType = 0;
            item->m_nEntryKind = FILE_ENTRY_FOLDER;
            item->m_ftLastWrite = found.ftLastWriteTime;
            folders.push_back(item);
            continue;
        }
        if (restricted && !FilterListsExtension(filter, path))
            continue;
        const int drm = Drm_CheckFile(path, FALSE, nullptr);
        // Results 1 and 2 drop the file in any scan. A forwardable one is dropped only in a
        // restricted scan; otherwise it is listed, with Drm_CanUse deciding m_bUsable.
        if (drm == 1 || drm == 2 || (drm == DRM_CHECK_FORWARDABLE && restricted))
            continue;
        const BOOL usable = drm == DRM_CHECK_FORWARDABLE ? Drm_CanUse(path) : TRUE;
        const MEDIA_TYPE type = Media_TypeFromExtension(path, TRUE);
        CFileItem *item = nullptr;
        // The first word that takes the file wins, so the order of types can decide between a
        // CThumbItem and a plain item.
        for (int i = 0; i < count && !item; ++i)
            item = NewItemForWord(types[i], type, found.cFileName);
        if (!item)
            continue;
        item->m_strPath = path;
        item->m_nEntryKind = FILE_ENTRY_FILE;
        item->m_nSize = found.nFileSizeLow;
        item->m_ftLastWrite = found.ftLastWriteTime;
        // This is the file's own type, not the word that took it.
        item->m_nType = type;
        item->m_nForwardLock = 0;
        item->m_nDrmState = DWORD(drm);
        item->m_bUsable = usable;
        Append(item);
    } while (FindNextFileW(search.Get(), &found));

    for (CFileItem *item : folders)
        Append(item);
    m_nSubFolders = DWORD(folders.size());
    return GetCount();
}

BOOL CFileList::Sort(int key, BOOL ascending)
{
    std::vector<LIST_NODE *> nodes;
    for (LIST_NODE *node = m_items.m_pHead; node; node = node->pNext)
        nodes.push_back(node);
    if (nodes.size() < 2)
        return TRUE;
    size_t first = 0;
    // Skips at most two entries, as many as ScanFolder puts in front, and keeps them out of the
    // sort.
    while (first < nodes.size() && first < 2 && IsCaptureEntry(static_cast<CFileItem *>(nodes[first]->data)))
        ++first;

    std::vector<CFileItem *> items;
    for (size_t i = first; i < nodes.size(); ++i)
        items.push_back(static_cast<CFileItem *>(nodes[i]->data));
    // Ascending shows the folders first, descending last; each group runs
    // in the same direction.
    auto before = [key, ascending](const CFileItem *a, const CFileItem *b) {
        const bool aFolder = a->m_nEntryKind == FILE_ENTRY_FOLDER;
        const bool bFolder = b->m_nEntryKind == FILE_ENTRY_FOLDER;
        if (aFolder != bFolder)
            return ascending ? aFolder : bFolder;
        const int order = CompareByKey(a, b, key);
        // Descending needs its own strict test. Negating the ascending one would call equal items
        // "before" each other, which std::stable_sort does not allow.
        return ascending ? order < 0 : order > 0;
    };
    std::stable_sort(items.begin(), items.end(), before);
    // The nodes stay where they are; only what they point at moves.
    for (size_t i = 0; i < items.size(); ++i)
        nodes[first + i]->data = items[i];
    return TRUE;
}

void CFileList::RemoveFiltered(LPCWSTR hideList)
{
    if (GetCount() == 0 || !hideList || !*hideList)
        return;
    // Only ';'-ended entries count; an empty one would match the capture
    // entries, which have no path.
    std::vector<CString> hidden;
    const CString list(hideList);
    // For "a;b;" the ends are 1 and 3, giving "a" and "b"; the search from 4 then finds nothing
    // and the loop stops. "a;b" gives only "a", and in ";;" both entries are empty and skipped.
    for (int start = 0, end = list.Find(u';'); end >= 0; start = end + 1, end = list.Find(u';', start)) {
        if (end > start)
            hidden.push_back(list.Mid(start, end - start));
    }
    for (LIST_NODE *node = m_items.m_pHead; node;) {
        // Read first, because the node may be removed below.
        LIST_NODE *next = node->pNext;
        auto *item = static_cast<CFileItem *>(node->data);
        const bool hide = std::any_of(hidden.begin(), hidden.end(),
                                      [item](const CString &path) { return lstrcmpiW(item->m_strPath, path) == 0; });
        if (hide) {
            if (item->m_nEntryKind == FILE_ENTRY_FOLDER && m_nSubFolders > 0)
                --m_nSubFolders;
            m_items.RemoveAt(node);
            delete item;
        }
        node = next;
    }
}

int CFileList::AddMessageParts(const CMsgContent *content, LPCWSTR folder, int)
{
    if (!content)
        return -1;
    RemoveAll();
    const CString base = Path_WithBackslash(folder ? folder : u"");
    for (LIST_NODE *node = content->m_parts.m_pHead; node; node = node->pNext) {
        const auto *part = static_cast<const MMS_PART *>(node->data);
        // Part names come from received messages: none may leave the folder.
        if (!part || !Part_IsPlainFileName(part->fileName))
            continue;
        const CString path = base + part->fileName;
        // One lookup shows that the file exists and also supplies its size and date.
        WIN32_FIND_DATAW found{};
        FindHandle file(FindFirstFileW(path, &found));
        // The name is looked up, not searched for: a '*' or '?' in it must
        // not stand for another file.
        if (!file || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            lstrcmpiW(found.cFileName, part->fileName) != 0)
            continue;
        // The kind comes from the type the message gave the part, not from the file's extension as
        // in ScanFolder.
        const uint32_t kind = Media_Kind(part->type);
        CFileItem *item = kind == MEDIA_KIND_PICTURE || kind == MEDIA_KIND_VIDEO ? new CThumbItem : new CFileItem;
        item->m_strPath = path;
        item->m_nEntryKind = FILE_ENTRY_FILE;
        item->m_nType = part->type;
        item->m_ftLastWrite = found.ftLastWriteTime;
        // The DRM state and usable flag keep their defaults, 0 and TRUE, as no DRM check is made
        // for message parts.
        item->m_nForwardLock = DWORD(part->forwardLock);
        // A plain text's file is its stored form; the size the user knows
        // is the one the message gave.
        item->m_nSize = kind == MEDIA_KIND_TEXT && part->type != MEDIA_TYPE_HTML ? DWORD(part->originalSize)
                                                                           : found.nFileSizeLow;
        Append(item);
    }
    return GetCount();
}
