/*
 * Keeps a list of blocked addresses in memory and moves it to and from a marked binary file. The
 * list owns its entries: Load creates them, AddEntry takes over the caller's, and Clear, the
 * removals and the destructor delete them. Load adds to what is already listed, without AddEntry's
 * duplicate test, so a second Load without Clear lists the file's entries twice. Changes reach the
 * file only through Save.
 */
#include "core/address/BlackList.h"

#include <string>
#include <vector>

#include "core/address/AddressCheck.h"
#include "core/files/SafeSave.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "platform/holders.h"

namespace {

constexpr BYTE kMarker = 0xEE;
constexpr WCHAR kEmptyName[] = u"\r\n";

// One counted UTF-16 text of an entry; false when it could not be read in
// full or would run past the end of the file.
bool ReadText(const FileHandle &file, DWORD left, CString *out, DWORD *consumed)
{
    DWORD count = 0;
    if (left < sizeof count || !File_ReadExactly(file, &count, sizeof count))
        return false;
    left -= sizeof count;
    // Dividing what is left avoids the overflow that count * 2 could have: with 10 bytes left, a
    // count of 5 passes and 6 is refused before anything is allocated.
    if (count > left / sizeof(WCHAR))
        return false;
    // The extra zero unit ends the text, as the file stores no terminator.
    std::vector<WCHAR> text(size_t(count) + 1, 0);
    if (count && !File_ReadExactly(file, text.data(), count * DWORD(sizeof(WCHAR))))
        return false;
    *out = text.data();  // up to the first NUL, as the text reads
    *consumed = DWORD(sizeof count) + count * DWORD(sizeof(WCHAR));
    return true;
}

// Case-sensitive, whole text.
bool SameEntryText(const CString &a, const CString &b)
{
    return a.GetLength() == b.GetLength() &&
           std::char_traits<char16_t>::compare(a, b, size_t(a.GetLength())) == 0;
}

bool EndsEqual(const CString &a, const CString &b, int n)
{
    // Both texts must have at least n characters, or the pointers would start before them;
    // Contains checks this first.
    return std::char_traits<char16_t>::compare(static_cast<LPCWSTR>(a) + a.GetLength() - n,
                                               static_cast<LPCWSTR>(b) + b.GetLength() - n, size_t(n)) == 0;
}

}  // namespace

// A null path becomes an empty one, for which Load and Save return 0 without touching a file.
QVR_BlackList::QVR_BlackList(LPCWSTR path) : m_entries(10), m_strPath(path ? path : u"") {}

QVR_BlackList::~QVR_BlackList()
{
    Clear();
}

int QVR_BlackList::Load()
{
    if (m_strPath.IsEmpty())
        return 0;
    FileHandle file(CreateFileW(m_strPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return 0;
    DWORD size = GetFileSize(file.Get(), nullptr);
    BYTE marker = 0;
    // A file just created by OPEN_ALWAYS has no marker to read, so the first Load returns 0 with
    // no entry added.
    if (size == INVALID_FILE_SIZE || !File_ReadExactly(file, &marker, 1) || marker != kMarker)
        return 0;
    DWORD consumed = 1;
    while (consumed < size) {
        auto *entry = new BLACKLIST_ENTRY;
        DWORD addressBytes = 0, nameBytes = 0;
        // The order matters: the name follows the address in the file, and its limit needs
        // addressBytes. An empty address uses just the 4 bytes of its count and is taken as
        // damage; Save writes no such entry.
        bool read = ReadText(file, size - consumed, &entry->address, &addressBytes) &&
                    addressBytes > sizeof(DWORD) &&
                    ReadText(file, size - consumed - addressBytes, &entry->name, &nameBytes);
        if (!read) {
            // This entry is not in the list yet, so Clear would not reach it.
            delete entry;
            return 0;
        }
        if (SameEntryText(entry->name, CString(kEmptyName)))
            entry->name.Empty();
        m_entries.InsertAfter(nullptr, entry);
        consumed += addressBytes + nameBytes;
    }
    return 1;
}

int QVR_BlackList::Contains(const CString &address)
{
    int n = int(Config_GetDword(SETTING_DWORD_TEL_MATCH_LENGTH));
    // With n = 8, "+4912345678" matches a listed "012345678", since both end in "12345678"; a
    // listed "12345" is too short and is passed over. An address of fewer than 8 characters must
    // equal the entry as a whole.
    bool exact = Addr_IsEmail(address) || address.GetLength() < n;
    for (LIST_NODE *node = m_entries.m_pHead; node; node = node->pNext) {
        auto *entry = static_cast<BLACKLIST_ENTRY *>(node->data);
        if (exact) {
            if (SameEntryText(entry->address, address))
                return 1;
        } else if (entry->address.GetLength() >= n && EndsEqual(entry->address, address, n)) {
            return 1;
        }
    }
    return 0;
}

void QVR_BlackList::Clear()
{
    while (m_entries.m_nCount > 0)
        delete static_cast<BLACKLIST_ENTRY *>(m_entries.RemoveHead());
}

// Only the address decides what a duplicate is, so a new name for a listed address is not taken
// over. On 0, also when the insertion fails, the caller must still free the entry. The entry must
// not be null.
int QVR_BlackList::AddEntry(BLACKLIST_ENTRY *entry)
{
    for (LIST_NODE *node = m_entries.m_pHead; node; node = node->pNext)
        if (SameEntryText(static_cast<BLACKLIST_ENTRY *>(node->data)->address, entry->address))
            return 0;
    return m_entries.InsertAfter(nullptr, entry) ? 1 : 0;
}

int QVR_BlackList::Save()
{
    if (m_strPath.IsEmpty())
        return 0;
    // Put in place only when complete, so a full disk never leaves a half
    // list for the transport to load.
    return File_SaveReplacing(m_strPath, [this](const FileHandle &file) {
        // An empty list still gets its marker; Load reads that one-byte file as complete and
        // returns 1.
        if (!File_WriteExactly(file, &kMarker, 1))
            return false;
        for (LIST_NODE *node = m_entries.m_pHead; node; node = node->pNext) {
            auto *entry = static_cast<BLACKLIST_ENTRY *>(node->data);
            // Load would stop at an empty address and lose all entries after it. The entry stays
            // in memory, so places in the list can differ after the file is loaded again.
            if (entry->address.IsEmpty())
                continue;
            if (entry->name.IsEmpty())
                entry->name = kEmptyName;
            if (!WriteString(file, entry->address) || !WriteString(file, entry->name))
                return false;
        }
        return true;
    });
}

int QVR_BlackList::WriteString(const FileHandle &file, const CString &text)
{
    return File_WriteCountedText(file, text) ? 1 : 0;
}

BOOL QVR_BlackList::GetEntry(int index, BLACKLIST_ENTRY *out) const
{
    // Negative places are caught here and never reach FindIndex; on FALSE *out is unchanged.
    LIST_NODE *node = index >= 0 ? m_entries.FindIndex(index) : nullptr;
    if (!out || !node || !node->data)
        return FALSE;
    const auto *entry = static_cast<const BLACKLIST_ENTRY *>(node->data);
    out->address = entry->address;
    out->name = entry->name;
    return TRUE;
}

// The listed entry is overwritten in place and keeps its position. There is no duplicate test as
// in AddEntry, so two entries can end up with the same address.
BOOL QVR_BlackList::SetEntry(int index, const BLACKLIST_ENTRY *in)
{
    LIST_NODE *node = index >= 0 ? m_entries.FindIndex(index) : nullptr;
    if (!in || !node || !node->data)
        return FALSE;
    auto *entry = static_cast<BLACKLIST_ENTRY *>(node->data);
    entry->address = in->address;
    entry->name = in->name;
    return TRUE;
}

// The argument is only compared, so a copy filled by GetEntry will do. If it is the listed entry
// itself, it is gone after TRUE.
BOOL QVR_BlackList::RemoveEntry(const BLACKLIST_ENTRY *entry)
{
    if (!entry)
        return FALSE;
    for (LIST_NODE *node = m_entries.m_pHead; node && node->data; node = node->pNext) {
        auto *listed = static_cast<BLACKLIST_ENTRY *>(node->data);
        if (SameEntryText(listed->address, entry->address) && SameEntryText(listed->name, entry->name)) {
            m_entries.RemoveAt(node);
            delete listed;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL QVR_BlackList::RemoveAt(int index)
{
    if (LIST_NODE *node = index >= 0 ? m_entries.FindIndex(index) : nullptr) {
        // The entry is fetched before its node is removed, as the node must not be used
        // afterwards. Later entries move up one place, so indexes held by a caller must be
        // renewed.
        auto *entry = static_cast<BLACKLIST_ENTRY *>(node->data);
        m_entries.RemoveAt(node);
        delete entry;
    }
    return TRUE;
}

int QVR_BlackList::GetCount() const
{
    return m_entries.m_nCount;
}
