// The shell namespace over the device's files: the desktop is the device
// root, a folder object stands for one device folder, and an item
// identifier carries one path component with the attributes it had when it
// was listed.
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "com/TaskMalloc.h"
#include "internal/ComServer.h"
#include "internal/Utf.h"
#include "platform/files.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "shell/SpecialFolders.h"

namespace plat::shellfolder {
namespace {

// One identifier: cb, this mark, the attributes, then the name and its null.
constexpr WORD kItemMark = 0x4653;
// The name starts eight bytes in: cb at 0, the mark at 2, the attributes at 4. Write and ReadList
// use the offsets 2 and 4 as literals, so a change of this layout must be made in both.
constexpr size_t kItemHeader = sizeof(USHORT) + sizeof(WORD) + sizeof(DWORD);

// The decoded form of one identifier. The attributes are a snapshot and may be out of date, which
// is why BindToObject asks the file system again.
struct Item {
    std::u16string name;
    DWORD attributes = 0;

    bool IsFolder() const { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
};
using Items = std::vector<Item>;

// "Docs" takes 8 + (4 + 1) * 2 = 18 bytes, its null included.
size_t SizeOf(const Item &item)
{
    return kItemHeader + (item.name.size() + 1) * sizeof(WCHAR);
}

BYTE *Write(const Item &item, BYTE *at)
{
    // The cast to 16 bits loses nothing for names under MAX_PATH, the limit IsComponent sets when
    // the list is read back.
    USHORT cb = USHORT(SizeOf(item));
    std::memcpy(at, &cb, sizeof cb);
    // Fields are copied rather than assigned because items follow one another without padding:
    // after an 18-byte item the next one's attributes sit at offset 22, which is no multiple of
    // four.
    std::memcpy(at + 2, &kItemMark, sizeof kItemMark);
    std::memcpy(at + 4, &item.attributes, sizeof item.attributes);
    std::memcpy(at + kItemHeader, item.name.c_str(), (item.name.size() + 1) * sizeof(WCHAR));
    return at + cb;
}

// The items as one list in task memory.
LPITEMIDLIST MakeList(const Item *first, size_t count)
{
    // Starts with room for the closing zero cb, so a count of zero still gives a valid two-byte
    // list, the folder itself.
    size_t bytes = sizeof(USHORT);
    for (size_t i = 0; i < count; ++i)
        bytes += SizeOf(first[i]);
    auto *list = static_cast<BYTE *>(CoTaskMemAlloc(bytes));
    if (!list)
        return nullptr;
    BYTE *at = list;
    for (size_t i = 0; i < count; ++i)
        at = Write(first[i], at);
    // The zero cb that stops ReadList.
    std::memset(at, 0, sizeof(USHORT));
    return reinterpret_cast<LPITEMIDLIST>(list);
}

// A name that stays one component of its folder.
bool IsComponent(std::u16string_view name)
{
    // Join pastes names behind backslashes, so a separator, "." or ".." inside a name would lead
    // the path away from the folder the item belongs to.
    return !name.empty() && name != u"." && name != u".." && name.size() < MAX_PATH &&
           name.find_first_of(u"\\/") == std::u16string_view::npos;
}

// The items of a list made here; nothing for a list made elsewhere or
// damaged. An empty list is the folder itself.
std::optional<Items> ReadList(LPCITEMIDLIST list)
{
    if (!list)
        return std::nullopt;
    Items items;
    const auto *at = reinterpret_cast<const BYTE *>(list);
    for (;;) {
        USHORT cb;
        std::memcpy(&cb, at, sizeof cb);
        if (cb == 0)
            return items;
        WORD mark;
        // Checked before anything past cb is read. There must be room for the header and at least
        // the null, and the name must be whole characters: 18 leaves 10 bytes, five characters,
        // while 9 is too short and 11 leaves an odd 3.
        if (cb < kItemHeader + sizeof(WCHAR) || (cb - kItemHeader) % sizeof(WCHAR) != 0)
            return std::nullopt;
        std::memcpy(&mark, at + 2, sizeof mark);
        if (mark != kItemMark)
            return std::nullopt;
        Item item;
        std::memcpy(&item.attributes, at + 4, sizeof item.attributes);
        // The null is counted in and read with the name, then checked and dropped below.
        item.name.resize((cb - kItemHeader) / sizeof(WCHAR));
        std::memcpy(item.name.data(), at + kItemHeader, cb - kItemHeader);
        if (item.name.back() != 0)
            return std::nullopt;
        item.name.pop_back();
        // A null inside the name would cut the path short when c_str() hands it to a file call, so
        // the path tested would not be the name listed.
        if (!IsComponent(item.name) || item.name.find(u'\0') != std::u16string::npos)
            return std::nullopt;
        items.push_back(std::move(item));
        at += cb;
    }
}

// An empty path is the device root: with the items "Docs" and "a.txt" it gives "\Docs\a.txt". No
// items leave the path as it is.
std::u16string Join(std::u16string path, const Items &items)
{
    for (const Item &item : items)
        path += u'\\' + item.name;
    return path;
}

// The name the shell shows: an Internet shortcut without its extension.
std::u16string ShownName(const Item &item)
{
    constexpr std::u16string_view kShortcut = u".url";
    const std::u16string &name = item.name;
    // Being no longer than the extension also covers a file called just ".url", which would
    // otherwise be shown with an empty name.
    if (item.IsFolder() || name.size() <= kShortcut.size())
        return name;
    if (FoldCase(std::u16string_view(name).substr(name.size() - kShortcut.size())) != kShortcut)
        return name;
    return name.substr(0, name.size() - kShortcut.size());
}

// The order of FindFirstFileW: by name in any case, then by exact name.
int CompareNames(const std::u16string &a, const std::u16string &b)
{
    int folded = FoldCase(a).compare(FoldCase(b));
    // The exact comparison breaks ties, so names that differ only in case still have a fixed order
    // and zero means identical names.
    int order = folded != 0 ? folded : a.compare(b);
    // Reduced to -1, 0 or 1 because CompareIDs keeps only 16 bits of the result; a larger
    // difference could lose its sign or become zero there.
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// Works from the attributes stored in the item and does not go to the disk.
SFGAOF AttributesOf(const Item &item)
{
    SFGAOF attributes = SFGAO_FILESYSTEM;
    if (item.IsFolder())
        attributes |= SFGAO_FOLDER | SFGAO_FILESYSANCESTOR;
    if (item.attributes & FILE_ATTRIBUTE_HIDDEN)
        attributes |= SFGAO_HIDDEN;
    if (item.attributes & FILE_ATTRIBUTE_READONLY)
        attributes |= SFGAO_READONLY;
    return attributes;
}

// Call it straight after the failing call, before another can change the error. An error of zero
// would turn into S_OK, so it becomes E_FAIL.
HRESULT LastError()
{
    DWORD error = GetLastError();
    return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

// A text in task memory.
HRESULT ReturnText(const std::u16string &text, STRRET *out)
{
    // The receiver of the STRRET frees this with CoTaskMemFree. When the allocation fails, `out`
    // is left untouched.
    auto *copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(WCHAR)));
    if (!copy)
        return E_OUTOFMEMORY;
    std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    out->uType = STRRET_WSTR;
    out->pOleStr = copy;
    return S_OK;
}

// The items of one folder as listed when the enumeration was asked for;
// clones share them.
class ItemEnumerator final : public Unknown<IEnumIDList> {
public:
    ItemEnumerator(std::shared_ptr<const Items> items, size_t next) : m_items(std::move(items)), m_next(next) {}

    HRESULT Next(ULONG count, LPITEMIDLIST *out, ULONG *fetched) override
    {
        // Only a request for a single item may leave out `fetched`, since S_OK or S_FALSE then
        // says whether it came.
        if (!out || (!fetched && count != 1))
            return E_POINTER;
        ULONG given = 0;
        for (; given < count && m_next < m_items->size(); ++given, ++m_next) {
            out[given] = MakeList(&(*m_items)[m_next], 1);
            if (!out[given]) {
                // Out of memory part way: the lists already made are freed and the position goes
                // back, so a later call starts again at the same item. After three good items
                // m_next has moved by three, the failed one not being counted.
                for (ULONG i = 0; i < given; ++i)
                    CoTaskMemFree(out[i]);
                m_next -= given;
                given = 0;
                break;
            }
        }
        if (fetched)
            *fetched = given;
        // Nothing given while items remain can only mean the failed allocation above; plain
        // exhaustion falls through to S_FALSE.
        if (given == 0 && count > 0 && m_next < m_items->size())
            return E_OUTOFMEMORY;
        return given == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        size_t left = m_items->size() - m_next;
        // Stops at the end, so m_next never passes the size: with three left, Skip(5) moves by
        // three and returns S_FALSE.
        m_next += count < left ? count : left;
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        m_next = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumIDList **out) override
    {
        // The clone starts at the current position and from then on moves by itself.
        if (!out)
            return E_POINTER;
        *out = new ItemEnumerator(m_items, m_next);
        return S_OK;
    }

protected:
    void *Find(REFIID iid) override
    {
        // The cast comes before the pointer turns into void *, so the caller gets the address of
        // the interface.
        if (iid == IID_IUnknown || iid == IID_IEnumIDList)
            return static_cast<IEnumIDList *>(this);
        return nullptr;
    }

private:
    // Const, because several enumerators may read the same vector; the last one to go frees it.
    std::shared_ptr<const Items> m_items;
    size_t m_next;
};

bool Wanted(const WIN32_FIND_DATAW &found, SHCONTF flags)
{
    bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Folders and files are asked for by separate bits, so flags with neither list nothing.
    if (!(flags & (folder ? SHCONTF_FOLDERS : SHCONTF_NONFOLDERS)))
        return false;
    return (flags & SHCONTF_INCLUDEHIDDEN) || !(found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN);
}

class ShellFolder final : public Unknown<IShellFolder> {
public:
    // path: the folder's device path, empty for the device root.
    explicit ShellFolder(std::u16string path) : m_path(std::move(path)) {}

    HRESULT ParseDisplayName(HWND, LPBC, LPOLESTR, ULONG *, LPITEMIDLIST *item, ULONG *) override
    {
        // The output is cleared even though the call is not supported, so the caller is not left
        // with a stray pointer.
        if (item)
            *item = nullptr;
        return E_NOTIMPL;
    }

    HRESULT EnumObjects(HWND, SHCONTF flags, IEnumIDList **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        // The whole folder is read here, so later changes on disk do not show in the enumeration
        // and no find handle outlives the call.
        auto items = std::make_shared<Items>();
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW((m_path + u"\\*").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE) {
            // An empty folder has nothing to find; a missing one is an error.
            if (GetLastError() != ERROR_FILE_NOT_FOUND)
                return LastError();
        } else {
            // FindFirstFileW has already filled in the first entry, so the test comes after the
            // body.
            do {
                if (Wanted(found, flags))
                    items->push_back(Item{found.cFileName, found.dwFileAttributes});
            } while (FindNextFileW(find, &found));
            FindClose(find);
        }
        *out = new ItemEnumerator(std::move(items), 0);
        return S_OK;
    }

    HRESULT BindToObject(LPCITEMIDLIST item, LPBC, REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IShellFolder)
            return E_NOINTERFACE;
        std::optional<Items> items = ReadList(item);
        // The empty list, which stands for this folder itself, is refused here.
        if (!items || items->empty())
            return E_INVALIDARG;
        // The list may hold several components: "a" and "b" under "\Docs" open "\Docs\a\b" in one
        // step.
        std::u16string path = Join(m_path, *items);
        DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return LastError();
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return E_INVALIDARG;
        *out = static_cast<IShellFolder *>(new ShellFolder(std::move(path)));
        return S_OK;
    }

    HRESULT BindToStorage(LPCITEMIDLIST, LPBC, REFIID, void **out) override
    {
        if (out)
            *out = nullptr;
        return E_NOTIMPL;
    }

    HRESULT CompareIDs(LPARAM column, LPCITEMIDLIST first, LPCITEMIDLIST second) override
    {
        std::optional<Items> a = ReadList(first);
        std::optional<Items> b = ReadList(second);
        // Only column 0 exists; the mask drops any flags passed along with the column number.
        if ((column & SHCIDS_COLUMNMASK) != 0 || !a || !b)
            return E_INVALIDARG;
        int order = 0;
        for (size_t i = 0; order == 0 && i < a->size() && i < b->size(); ++i)
            order = CompareNames((*a)[i].name, (*b)[i].name);
        // Where one list begins the other, the shorter comes first: "a" before "a\b".
        if (order == 0)
            order = a->size() < b->size() ? -1 : a->size() > b->size() ? 1 : 0;
        // The order travels in the low 16 bits of a success code: -1 becomes 0xFFFF, which the
        // caller reads back as a short.
        return HRESULT(USHORT(short(order)));
    }

    HRESULT CreateViewObject(HWND, REFIID, void **out) override
    {
        if (out)
            *out = nullptr;
        return E_NOTIMPL;
    }

    HRESULT GetAttributesOf(UINT count, LPCITEMIDLIST *items, SFGAOF *inOut) override
    {
        if (!items || !inOut || count == 0)
            return E_INVALIDARG;
        // Starts from the bits the caller asked about and keeps those every item has. For a folder
        // and a file SFGAO_FOLDER drops out and SFGAO_FILESYSTEM stays if it was asked for.
        SFGAOF common = *inOut;
        for (UINT i = 0; i < count; ++i) {
            std::optional<Items> list = ReadList(items[i]);
            if (!list || list->empty())
                return E_INVALIDARG;
            common &= AttributesOf(list->back());
        }
        *inOut = common;
        return S_OK;
    }

    HRESULT GetUIObjectOf(HWND, UINT, LPCITEMIDLIST *, REFIID, UINT *, void **out) override
    {
        if (out)
            *out = nullptr;
        return E_NOTIMPL;
    }

    HRESULT GetDisplayNameOf(LPCITEMIDLIST item, SHGDNF flags, STRRET *name) override
    {
        if (!name)
            return E_POINTER;
        std::optional<Items> items = ReadList(item);
        if (!items || items->empty())
            return E_INVALIDARG;
        // For "Site.url" in "\Docs", no parsing flag gives the shown name, parsing with
        // SHGDN_INFOLDER gives "Site.url", and parsing alone gives "\Docs\Site.url".
        if (!(flags & SHGDN_FORPARSING))
            return ReturnText(ShownName(items->back()), name);
        if (flags & SHGDN_INFOLDER)
            return ReturnText(items->back().name, name);
        return ReturnText(Join(m_path, *items), name);
    }

    HRESULT SetNameOf(HWND, LPCITEMIDLIST, LPCOLESTR, SHGDNF, LPITEMIDLIST *out) override
    {
        if (out)
            *out = nullptr;
        return E_NOTIMPL;
    }

protected:
    void *Find(REFIID iid) override
    {
        if (iid == IID_IUnknown || iid == IID_IShellFolder)
            return static_cast<IShellFolder *>(this);
        return nullptr;
    }

private:
    // Either empty or starting with a backslash, and without one at the end, so that "\*" and item
    // names can be appended directly.
    std::u16string m_path;
};

// The items from the device root down to a folder that is there.
HRESULT ItemsOfFolder(std::u16string_view path, Items *items)
{
    std::u16string walked;
    // Skips the leading backslash. The path "\" therefore yields no items, which is the desktop.
    size_t start = 1;
    while (start < path.size()) {
        size_t end = path.find(u'\\', start);
        if (end == std::u16string_view::npos)
            end = path.size();
        Item item{std::u16string(path.substr(start, end - start)), 0};
        walked += u'\\' + item.name;
        // Each prefix is looked up in turn, "\A" and then "\A\B", because every item carries its
        // own attributes.
        item.attributes = GetFileAttributesW(walked.c_str());
        if (item.attributes == INVALID_FILE_ATTRIBUTES || !item.IsFolder())
            return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
        items->push_back(std::move(item));
        // After the last component this lies past the size, which ends the loop.
        start = end + 1;
    }
    return S_OK;
}

}  // namespace
}  // namespace plat::shellfolder

namespace sf = plat::shellfolder;

extern "C" {

PLATFORM_API HRESULT SHGetMalloc(LPMALLOC *out)
{
    if (!out)
        return E_POINTER;
    *out = plat::com::TaskMalloc();
    return S_OK;
}

PLATFORM_API HRESULT SHGetDesktopFolder(IShellFolder **out)
{
    // Each call makes a new folder object; the empty path is the device root.
    if (!out)
        return E_POINTER;
    *out = new sf::ShellFolder(std::u16string());
    return S_OK;
}

PLATFORM_API HRESULT SHGetSpecialFolderLocation(HWND, int folder, LPITEMIDLIST *out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    LPCWSTR path = plat::SpecialFolderPath(folder);
    if (!path)
        return E_INVALIDARG;
    sf::Items items;
    HRESULT hr = sf::ItemsOfFolder(path, &items);
    if (FAILED(hr))
        return hr;
    *out = sf::MakeList(items.data(), items.size());
    // The list is null only when memory ran out, since even no items make a list.
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // extern "C"
