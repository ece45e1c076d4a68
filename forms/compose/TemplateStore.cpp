/*
 * Keeps the message templates of one folder as a sorted list in memory, with a binary index beside
 * the package files. Opening sets the folder and the names and then loads the index; an index that
 * cannot be opened or whose header is unknown gives way to a fresh one holding just the blank
 * entry. Adding a new template and removing one work on the files first, then on the list, and
 * last write the whole index again. The sort order ties these steps together: insertion keeps it
 * and the lookup by name searches by it.
 */
#include "forms/compose/TemplateStore.h"

#include <algorithm>
#include <cstdint>

#include "core/files/FileUtils.h"
#include "core/files/PathUtils.h"
#include "core/files/SafeSave.h"
#include "core/framework/ResModule.h"
#include "core/media/MediaTypes.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "media/ImageDispatch.h"
#include "platform/holders.h"
#include "resources/tessaly_res.h"
#include "store/MsgContent.h"

namespace {

// ReadIndex treats any other version as unreadable, and Load then writes a default index over the
// file.
constexpr DWORD kIndexVersion = 1;
// Four DWORDs: version, record count, next serial and the offset of the first record. Save stores
// this very size as the offset, so its records follow the header directly.
constexpr DWORD kHeaderBytes = 16;
// Record size, three text lengths and the custom flag.
constexpr DWORD kRecordFixedBytes = 20;
// The three texts of a record, terminators included.
constexpr DWORD kRecordTextBytes = 1040 * sizeof(WCHAR);
constexpr int kPreviewWidth = 100;
constexpr int kPreviewHeight = 80;
constexpr int kPreviewQuality = 90;

// Bytes of a text with its NUL in the index; an empty text takes none.
DWORD TextBytes(const CString &text)
{
    // A name of three letters takes four units, 8 bytes.
    return text.IsEmpty() ? 0 : DWORD(text.GetLength() + 1) * DWORD(sizeof(WCHAR));
}

// WriteRecord and AddTemplate hold this sum against kRecordTextBytes, 2080 bytes, the limit
// ReadIndex applies too.
DWORD RecordTextBytes(const CTemplateItem &item)
{
    return TextBytes(item.m_strContentPath) + TextBytes(item.m_strPreviewPath) + TextBytes(item.m_strName);
}

bool WriteDword(const FileHandle &file, DWORD value)
{
    // Lowest byte first whatever the machine's own order: 0x1234 is stored as 34 12 00 00, and
    // ReadDword puts it together the same way.
    BYTE bytes[4] = {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)};
    return File_WriteExactly(file, bytes, sizeof bytes);
}

bool ReadDword(const FileHandle &file, DWORD *value)
{
    BYTE bytes[4];
    if (!File_ReadExactly(file, bytes, sizeof bytes))
        return false;
    *value = DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16 | DWORD(bytes[3]) << 24;
    return true;
}

bool WriteText(const FileHandle &file, const CString &text)
{
    if (text.IsEmpty())
        return true;
    std::vector<BYTE> bytes;
    bytes.reserve(TextBytes(text));
    // Runs up to and including GetLength() so that the terminator is written too; TakeText refuses
    // a text that does not end in one.
    for (int i = 0; i <= text.GetLength(); ++i) {
        WCHAR unit = static_cast<LPCWSTR>(text)[i];
        bytes.push_back(BYTE(unit));
        bytes.push_back(BYTE(unit >> 8));
    }
    return File_WriteExactly(file, bytes.data(), DWORD(bytes.size()));
}

bool WriteRecord(const FileHandle &file, const CTemplateItem &item)
{
    const DWORD texts = RecordTextBytes(item);
    // ReadIndex would call such a record damaged. Refusing it makes the whole Save fail, which
    // leaves the old index in place.
    if (texts > kRecordTextBytes)
        return false;
    // The order ReadIndex expects. The size counts its own four bytes, so texts of 100 bytes give
    // a record of 120.
    return WriteDword(file, kRecordFixedBytes + texts) && WriteDword(file, TextBytes(item.m_strContentPath)) &&
           WriteDword(file, TextBytes(item.m_strPreviewPath)) && WriteDword(file, TextBytes(item.m_strName)) &&
           WriteText(file, item.m_strContentPath) && WriteText(file, item.m_strPreviewPath) &&
           WriteText(file, item.m_strName) && WriteDword(file, item.m_bCustom);
}

// A text of `length` bytes at bytes: an even number of bytes whose last unit
// is the terminator, or nothing at all.
bool TakeText(const BYTE *bytes, DWORD length, CString *out)
{
    if (length == 0)
        return true;
    if (length % sizeof(WCHAR) != 0)
        return false;
    // The length is even and not 0 here, so there is at least one unit and text[units - 1] exists.
    const DWORD units = length / DWORD(sizeof(WCHAR));
    std::vector<WCHAR> text(units);
    for (DWORD i = 0; i < units; ++i)
        text[i] = WCHAR(bytes[2 * i] | bytes[2 * i + 1] << 8);
    if (text[units - 1] != 0)
        return false;
    *out = text.data();  // up to the first NUL, as the text reads
    return true;
}

// The list's order: the blank entry before every stored template.
bool SortsBefore(const CTemplateItem &a, const CTemplateItem &b)
{
    if (a.m_bCustom != b.m_bCustom)
        return a.m_bCustom != 0;
    // FindByName searches with the same lstrcmpW; a different comparison in either place would
    // break its binary search.
    return lstrcmpW(a.m_strName, b.m_strName) < 0;
}

}  // namespace

CTemplateStore::~CTemplateStore()
{
    RemoveAll();
}

void CTemplateStore::RemoveAll()
{
    // The list owns its items, so a pointer got from FindByName is dead after this.
    while (!m_items.empty()) {
        delete m_items.back();
        m_items.pop_back();
    }
}

// Growth is an eighth of the size, held between 4 and 1024 slots: 80 items make room for 10 more,
// 8 items for 4.
void CTemplateStore::Insert(CTemplateItem *item)
{
    // Small lists grow a few slots at a time, long ones by bounded steps.
    if (m_items.size() == m_items.capacity())
        m_items.reserve(m_items.size() + std::clamp<size_t>(m_items.size() / 8, 4, 1024));
    auto at = std::find_if(m_items.begin(), m_items.end(),
                           [item](const CTemplateItem *other) { return !SortsBefore(*other, *item); });
    m_items.insert(at, item);
}

bool CTemplateStore::IsOwnFile(const CString &path) const
{
    const int folderLength = m_strFolder.GetLength();
    return folderLength > 0 && path.GetLength() > folderLength &&
           _wcsnicmp(path, m_strFolder, size_t(folderLength)) == 0 &&
           Part_IsPlainFileName(static_cast<LPCWSTR>(path) + folderLength);
}

BOOL CTemplateStore::Open(LPCWSTR folder, LPCWSTR customName, LPCWSTR indexFileName)
{
    if (!folder || !*folder)
        return FALSE;
    m_strFolder = Path_WithBackslash(folder);
    m_strIndexFileName = indexFileName && *indexFileName ? indexFileName : TEMPLATE_INDEX_DEFAULT_NAME;
    // Set before Load, since CreateDefault names the blank entry from it. A null keeps the name of
    // an earlier Open.
    if (customName)
        m_strCustomName = customName;
    RemoveAll();
    return Load();
}

// Inserts records as it reads them, so a damaged one leaves the earlier ones in the list; Load
// clears them. A failure within the header is Unreadable, any later one Damaged, and the
// difference decides whether Load replaces the file.
CTemplateStore::LoadResult CTemplateStore::ReadIndex(LPCWSTR path)
{
    FileHandle file(
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return LoadResult::Unreadable;
    DWORD version = 0, count = 0, nextSerial = 0, offset = 0;
    if (!ReadDword(file, &version) || !ReadDword(file, &count) || !ReadDword(file, &nextSerial) ||
        !ReadDword(file, &offset) || version != kIndexVersion)
        return LoadResult::Unreadable;
    m_nNextSerial = nextSerial;
    // SetFilePointer takes a signed distance, so a larger offset would turn negative.
    if (offset > DWORD(INT32_MAX) ||
        SetFilePointer(file.Get(), LONG(offset), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        return LoadResult::Damaged;
    // Another program may have written the index: every length is checked
    // against the record and the texts' buffer, and paths must stay in the
    // templates folder, because removing a template deletes them.
    std::vector<BYTE> texts(kRecordTextBytes);
    for (DWORD i = 0; i < count; ++i) {
        DWORD size = 0, a = 0, b = 0, c = 0, custom = 0;
        if (!ReadDword(file, &size) || !ReadDword(file, &a) || !ReadDword(file, &b) || !ReadDword(file, &c))
            return LoadResult::Damaged;
        // Each length is bounded before the sum is formed: three times 2080 is far from
        // overflowing a DWORD, and the sum then has to fit the buffer as well as match the
        // record's size.
        if (a > kRecordTextBytes || b > kRecordTextBytes || c > kRecordTextBytes ||
            a + b + c > kRecordTextBytes || size != kRecordFixedBytes + a + b + c)
            return LoadResult::Damaged;
        if (!File_ReadExactly(file, texts.data(), a + b + c) || !ReadDword(file, &custom))
            return LoadResult::Damaged;
        // Owned here until Insert takes it; a failed check has to delete it.
        auto *item = new CTemplateItem;
        item->m_bCustom = custom;
        const bool valid = TakeText(texts.data(), a, &item->m_strContentPath) &&
                           TakeText(texts.data() + a, b, &item->m_strPreviewPath) &&
                           TakeText(texts.data() + a + b, c, &item->m_strName) &&
                           (item->m_strContentPath.IsEmpty() || IsOwnFile(item->m_strContentPath)) &&
                           (item->m_strPreviewPath.IsEmpty() || IsOwnFile(item->m_strPreviewPath));
        if (!valid) {
            delete item;
            return LoadResult::Damaged;
        }
        // Inserting sorts, so the order of the records in the file does not matter.
        Insert(item);
    }
    return LoadResult::Read;
}

BOOL CTemplateStore::Load()
{
    RemoveAll();
    if (m_strFolder.IsEmpty())
        return FALSE;
    switch (ReadIndex(m_strFolder + m_strIndexFileName)) {
    case LoadResult::Read:
        return TRUE;
    // The result stays FALSE even when the default index was saved, but the list then holds the
    // blank entry and can be used.
    case LoadResult::Unreadable:
        RemoveAll();
        CreateDefault();
        return FALSE;
    // The file itself is left alone here; only the list is emptied.
    case LoadResult::Damaged:
        RemoveAll();
        return FALSE;
    }
    return FALSE;
}

BOOL CTemplateStore::Save()
{
    if (m_strFolder.IsEmpty())
        return FALSE;
    // Put in place only when complete: a half index would load as damaged
    // and every template would vanish with it.
    return File_SaveReplacing(m_strFolder + m_strIndexFileName, [this](const FileHandle &file) {
        // These four values must stay in the order in which ReadIndex reads them.
        if (!WriteDword(file, kIndexVersion) || !WriteDword(file, DWORD(m_items.size())) ||
            !WriteDword(file, m_nNextSerial) || !WriteDword(file, kHeaderBytes))
            return false;
        for (const CTemplateItem *item : m_items) {
            if (!WriteRecord(file, *item))
                return false;
        }
        return true;
    });
}

// Adds to the list without clearing it; Load empties it first, which keeps the blank entry single.
BOOL CTemplateStore::CreateDefault()
{
    auto *blank = new CTemplateItem;
    blank->m_strName = m_strCustomName;
    // The store's own folder, which the compose side opens on folder setting
    // 10: a preview elsewhere would not load again.
    blank->m_strPreviewPath = m_strFolder + TEMPLATE_CUSTOM_PREVIEW;
    blank->m_bCustom = 1;
    Insert(blank);
    m_nNextSerial = 0;
    return Save();
}

BOOL CTemplateStore::AddTemplate(LPCWSTR name, LPCWSTR sourceFile, LPCWSTR previewSource, DWORD isCustom)
{
    if (!name || !sourceFile || !previewSource || m_strFolder.IsEmpty() || !File_Exists(sourceFile))
        return FALSE;
    // Finds stored templates but not the blank entry, so a template may bear the blank entry's
    // name without replacing it.
    CTemplateItem *item = FindByName(name);
    // Built on the stack, so that an early return leaves neither the list nor the serial changed;
    // a heap copy goes into the list at the end.
    CTemplateItem added;
    const bool isNew = item == nullptr;
    if (isNew) {
        CString extension;
        Path_Split(sourceFile, nullptr, nullptr, &extension);
        added.m_strName = name;
        // Package and preview are named after the serial, not the template: with serial 7 the
        // preview is 7.jpg. Names that would not do as file names are thus no trouble.
        added.m_strContentPath.Format(u"%s%d%s", static_cast<LPCWSTR>(m_strFolder), int(m_nNextSerial),
                                      static_cast<LPCWSTR>(extension));
        if (File_Exists(previewSource))
            added.m_strPreviewPath.Format(u"%s%d%s", static_cast<LPCWSTR>(m_strFolder), int(m_nNextSerial),
                                          u".jpg");
        added.m_bCustom = isCustom;
        // A record the index could not hold would make the next load drop
        // every template.
        if (RecordTextBytes(added) > kRecordTextBytes)
            return FALSE;
        item = &added;
    }
    if (!File_Copy(sourceFile, item->m_strContentPath, FALSE))
        return FALSE;
    if (File_Exists(previewSource)) {
        if (!item->m_strPreviewPath.IsEmpty())
            File_Delete(item->m_strPreviewPath);
        // A picture that cannot be decoded or encoded does not stop the adding; the template just
        // goes on without a preview path.
        SIZE box{kPreviewWidth, kPreviewHeight};
        DibPtr preview(Image_DecodeFile(previewSource, &box, MEDIA_TYPE_UNKNOWN, RGB(255, 255, 255)));
        if (!preview ||
            !Image_EncodeFile(preview.get(), item->m_strPreviewPath, MEDIA_TYPE_JPEG, kPreviewQuality, nullptr, 0))
            item->m_strPreviewPath.Empty();
    }
    // A replaced template keeps its name and so its place in the order; only a new one takes a
    // slot and uses up the serial.
    if (!isNew)
        return TRUE;
    Insert(new CTemplateItem(added));
    // Counted up before Save, so that the index holds the next free number and not the one just
    // used.
    ++m_nNextSerial;
    return Save();
}

BOOL CTemplateStore::RemoveTemplate(LPCWSTR name)
{
    // The blank entry is not found by name, so it cannot be removed here.
    CTemplateItem *item = FindByName(name);
    if (!item)
        return FALSE;
    if (!item->m_strContentPath.IsEmpty())
        File_Delete(item->m_strContentPath);
    if (!item->m_strPreviewPath.IsEmpty())
        File_Delete(item->m_strPreviewPath);
    // Found by pointer, so exactly this item leaves the list before it is deleted.
    m_items.erase(std::find(m_items.begin(), m_items.end(), item));
    delete item;
    return Save();
}

CTemplateItem *CTemplateStore::FindByName(LPCWSTR name) const
{
    if (!name)
        return nullptr;
    // Skips the blank entry, which stands first regardless of its name and would upset the binary
    // search. With blank, A, C and the name B, the search covers A and C, stops at C, finds it
    // unequal and gives null.
    auto stored = std::find_if(m_items.begin(), m_items.end(), [](const CTemplateItem *item) { return !item->m_bCustom; });
    auto at = std::partition_point(stored, m_items.end(),
                                   [name](const CTemplateItem *item) { return lstrcmpW(item->m_strName, name) < 0; });
    return at != m_items.end() && lstrcmpW((*at)->m_strName, name) == 0 ? *at : nullptr;
}

BOOL CTemplateStore::GetAt(int index, CString *name, CString *contentPath, CString *previewPath,
                           DWORD *isCustom) const
{
    // The index is a place in the sorted list, so adding or removing a template can shift it.
    if (index < 0 || index >= GetCount())
        return FALSE;
    const CTemplateItem *item = m_items[size_t(index)];
    if (name)
        *name = item->m_strName;
    if (contentPath)
        *contentPath = item->m_strContentPath;
    if (previewPath)
        *previewPath = item->m_strPreviewPath;
    if (isCustom)
        *isCustom = item->m_bCustom;
    return TRUE;
}

CString Template_GetIndexFileName(LPCWSTR folder)
{
    CString name;
    // Without a string module the strings would come from the program's
    // own image.
    if (HMODULE strings = Res_GetStringModule())
        Res_FormatFromStrings(strings, IDS_TEMPLATE_INDEX_FORMAT, IDS_LANGUAGE_CODE, &name);
    // Without a string module the name is still empty here and the fallback is taken.
    if (!folder || name.IsEmpty() || !Part_IsPlainFileName(name) ||
        !File_Exists(Path_WithBackslash(folder) + name))
        return TEMPLATE_INDEX_FALLBACK_NAME;
    return name;
}

BOOL Template_OpenStore(CTemplateStore *store)
{
    CString folder;
    // If this leaves folder empty, Open returns FALSE.
    Config_GetFolder(SETTING_FOLDER_TEMPLATES, &folder);
    return store->Open(folder, Res_LoadUiString(IDS_TEMPLATE_CUSTOM_NAME), Template_GetIndexFileName(folder));
}
