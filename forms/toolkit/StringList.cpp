#include "forms/toolkit/StringList.h"

#include <algorithm>
#include <new>
#include <vector>

#include "core/files/SafeSave.h"
#include "platform/wstring.h"

namespace {

constexpr BYTE kMarker = 0xEF;

enum class EntryRead { Whole, Cut, Failed };

// One counted text from the file's position, left bytes before the file's
// end. A count larger than the characters there reads those characters: the
// file was cut or its count damaged, and no count allocates more than the
// file holds.
EntryRead ReadEntry(const FileHandle &file, DWORD left, CString *out, DWORD *consumed)
{
    DWORD count = 0;
    if (left < sizeof count || !File_ReadExactly(file, &count, sizeof count))
        return EntryRead::Failed;
    DWORD room = (left - DWORD(sizeof count)) / DWORD(sizeof(WCHAR));
    bool cut = count > room;
    count = std::min(count, room);
    if (count == 0)
        return EntryRead::Failed;
    std::vector<WCHAR> chars(size_t(count) + 1, 0);
    if (!File_ReadExactly(file, chars.data(), count * DWORD(sizeof(WCHAR))))
        return EntryRead::Failed;
    *out = chars.data();  // up to the first NUL, as the text reads
    *consumed = DWORD(sizeof count) + count * DWORD(sizeof(WCHAR));
    return cut ? EntryRead::Cut : EntryRead::Whole;
}

}  // namespace

CStringList::~CStringList()
{
    RemoveAll();
}

void CStringList::RemoveAll()
{
    for (LIST_NODE *node = m_nodes.m_pHead; node; node = node->pNext)
        delete static_cast<CString *>(node->data);
    m_nodes.RemoveAll();
}

LIST_NODE *CStringList::NewNode(LIST_NODE *previous, LIST_NODE *next)
{
    auto *text = new (std::nothrow) CString;
    if (!text)
        return nullptr;
    LIST_NODE *node = m_nodes.NewNode(previous, next);
    if (!node) {
        delete text;
        return nullptr;
    }
    node->data = text;
    return node;
}

LIST_NODE *CStringList::AddTail(const CString &text)
{
    LIST_NODE *node = NewNode(m_nodes.m_pTail, nullptr);
    if (!node)
        return nullptr;
    if (m_nodes.m_pTail)
        m_nodes.m_pTail->pNext = node;
    else
        m_nodes.m_pHead = node;
    m_nodes.m_pTail = node;
    *static_cast<CString *>(node->data) = text;
    return node;
}

BOOL CStringList::AddUnique(LPCWSTR text)
{
    if (!text || List_ContainsText(this, text, nullptr))
        return FALSE;
    return AddTail(CString(text)) != nullptr;
}

void CStringList::RemoveNode(LIST_NODE *node)
{
    if (!node)
        return;
    delete static_cast<CString *>(node->data);
    node->data = nullptr;
    m_nodes.RemoveAt(node);
}

BOOL CStringList::SaveToFile(LPCWSTR path) const
{
    return File_SaveReplacing(path, [this](const FileHandle &file) {
        if (!File_WriteExactly(file, &kMarker, 1))
            return false;
        for (LIST_NODE *node = m_nodes.m_pHead; node; node = node->pNext) {
            const CString &text = GetText(node);
            if (!text.IsEmpty() && !File_WriteCountedText(file, text))
                return false;
        }
        return true;
    });
}

BOOL CStringList::LoadFromFile(LPCWSTR path)
{
    if (!path)
        return FALSE;
    FileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
    if (!file)
        return FALSE;
    DWORD size = GetFileSize(file.Get(), nullptr);
    BYTE marker = 0;
    if (size == INVALID_FILE_SIZE || !File_ReadExactly(file, &marker, 1) || marker != kMarker)
        return FALSE;
    for (DWORD consumed = 1; consumed < size;) {
        CString text;
        DWORD bytes = 0;
        EntryRead read = ReadEntry(file, size - consumed, &text, &bytes);
        if (read == EntryRead::Failed || !AddTail(text) || read == EntryRead::Cut)
            return FALSE;
        consumed += bytes;
    }
    return TRUE;
}

BOOL List_ContainsText(const CStringList *list, LPCWSTR text, const LIST_NODE *skipNode)
{
    if (!list || !text)
        return FALSE;
    for (LIST_NODE *node = list->GetHead(); node; node = node->pNext)
        if (node != skipNode && wcscmp(CStringList::GetText(node), text) == 0)
            return TRUE;
    return FALSE;
}
