#include "core/files/Favorites.h"

#include <algorithm>
#include <new>
#include <string>
#include <string_view>

#include "core/files/SafeSave.h"
#include "core/text/StringFunctions.h"
#include "platform/com.h"
#include "platform/holders.h"
#include "platform/inet.h"
#include "platform/nls.h"
#include "platform/shell.h"

namespace {

// What a shortcut's reader looks at: its address line is near the top, and a
// huge file costs no more than this.
constexpr DWORD kReadLimit = 64 * 1024;
constexpr WCHAR kUrlExtension[] = u".url";
// File_SaveReplacing writes beside the file under this name first.
constexpr int kTemporarySuffix = 4;  // ".new"
constexpr UINT kCodePageWestern = 1252;

// The whitespace that separates a shortcut's tokens.
bool IsTokenSpace(WCHAR ch)
{
    return ch == u' ' || (ch >= u'\t' && ch <= u'\r');
}

bool IsAsciiLetter(WCHAR ch)
{
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
}

// A scheme as URLs spell it (a letter, then letters, digits, '+', '-' or
// '.'), followed by "://".
bool StartsWithScheme(std::u16string_view url)
{
    if (url.empty() || !IsAsciiLetter(url[0]))
        return false;
    for (size_t i = 1; i < url.size(); ++i) {
        const WCHAR ch = url[i];
        if (IsAsciiLetter(ch) || (ch >= u'0' && ch <= u'9') || ch == u'+' || ch == u'-' || ch == u'.')
            continue;
        return url.substr(i).starts_with(u"://");
    }
    return false;
}

CString EncodeBlanks(LPCWSTR text)
{
    CString out;
    for (LPCWSTR p = text; *p; ++p) {
        if (*p == u' ')
            out += u"%20";
        else
            out += *p;
    }
    return out;
}

std::string Utf8Of(const CString &text)
{
    if (text.IsEmpty())
        return {};
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, text.GetLength(), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, text, text.GetLength(), out.data(), bytes, nullptr, nullptr);
    return out;
}

// The bytes as text of code page codePage; FALSE when strict is set and a
// byte does not belong to a character.
BOOL DecodeCodePage(UINT codePage, BOOL strict, const char *bytes, int count, CString *out)
{
    out->Empty();
    if (count <= 0)
        return TRUE;
    const DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
    const int chars = MultiByteToWideChar(codePage, flags, bytes, count, nullptr, 0);
    if (chars <= 0)
        return FALSE;
    LPWSTR buffer = out->GetBuffer(chars);
    if (!buffer)
        return FALSE;
    const int written = MultiByteToWideChar(codePage, flags, bytes, count, buffer, chars);
    out->ReleaseBuffer(written > 0 ? written : 0);
    return written > 0;
}

// The UTF-16 units of the bytes in the given byte order; a lone last byte
// is no unit.
CString DecodeUtf16(const char *bytes, int count, bool bigEndian)
{
    CString out;
    const int units = count / 2;
    LPWSTR buffer = units > 0 ? out.GetBuffer(units) : nullptr;
    if (!buffer)
        return out;
    for (int i = 0; i < units; ++i) {
        const auto first = BYTE(bytes[2 * i]);
        const auto second = BYTE(bytes[2 * i + 1]);
        buffer[i] = bigEndian ? WCHAR(first << 8 | second) : WCHAR(second << 8 | first);
    }
    out.ReleaseBuffer(units);
    return out;
}

// A cut through the middle of a UTF-8 character at the end of what was
// read leaves that character out, so the rest still reads as UTF-8.
int WithoutCutCharacter(const char *bytes, int count)
{
    int lead = count;
    while (lead > 0 && count - lead < 4 && (BYTE(bytes[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead == 0)
        return count;
    const BYTE first = BYTE(bytes[lead - 1]);
    const int length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    return count - (lead - 1) < length ? lead - 1 : count;
}

// A byte-order mark decides; without one the text is UTF-8 when it is valid
// UTF-8, else Western code page 1252.
CString DecodeShortcut(const std::string &bytes, bool cut)
{
    const char *p = bytes.data();
    const int count = int(bytes.size());
    auto starts = [&](std::string_view mark) { return std::string_view(bytes).starts_with(mark); };
    if (starts("\xEF\xBB\xBF")) {
        CString text;
        DecodeCodePage(CP_UTF8, FALSE, p + 3, count - 3, &text);
        return text;
    }
    if (starts("\xFF\xFE"))
        return DecodeUtf16(p + 2, count - 2, false);
    if (starts("\xFE\xFF"))
        return DecodeUtf16(p + 2, count - 2, true);
    CString text;
    if (DecodeCodePage(CP_UTF8, TRUE, p, cut ? WithoutCutCharacter(p, count) : count, &text))
        return text;
    DecodeCodePage(kCodePageWestern, FALSE, p, count, &text);
    return text;
}

// The address of the first token that starts with "URL" in any case: what
// follows its first '=' from the fourth character on. A value holding a
// control character is no address.
CString AddressOfText(const CString &text)
{
    const std::u16string_view all(text, size_t(text.GetLength()));
    size_t at = 0;
    while (at < all.size()) {
        while (at < all.size() && IsTokenSpace(all[at]))
            ++at;
        size_t end = at;
        while (end < all.size() && !IsTokenSpace(all[end]))
            ++end;
        const std::u16string_view token = all.substr(at, end - at);
        at = end;
        if (token.size() < 3 || (token[0] | 0x20) != u'u' || (token[1] | 0x20) != u'r' || (token[2] | 0x20) != u'l')
            continue;
        const size_t equals = token.find(u'=', 3);
        if (equals == std::u16string_view::npos)
            return CString();
        CString value(token.data() + equals + 1, int(token.size() - equals - 1));
        return Favorites_HasControlCharacter(value) ? CString() : value;
    }
    return CString();
}

// Whether the store reports room for a new file of that many bytes; one it
// cannot tell about is taken to have room, and the write itself decides.
bool HasRoomFor(size_t bytes)
{
    ULARGE_INTEGER available{};
    return !GetDiskFreeSpaceExW(nullptr, &available, nullptr, nullptr) || available.QuadPart >= bytes;
}

CString JoinPath(const CString &folder, const CString &name)
{
    return folder + u"\\" + name;
}

// An interface pointer given back with its owner.
template <class T>
class InterfaceRef {
public:
    InterfaceRef() = default;
    ~InterfaceRef() { Reset(); }
    InterfaceRef(const InterfaceRef &) = delete;
    InterfaceRef &operator=(const InterfaceRef &) = delete;

    T *Get() const { return m_p; }
    T *operator->() const { return m_p; }
    T **Out()
    {
        Reset();
        return &m_p;
    }
    void **OutVoid() { return reinterpret_cast<void **>(Out()); }
    void Reset()
    {
        if (m_p)
            m_p->Release();
        m_p = nullptr;
    }

private:
    T *m_p = nullptr;
};

// An item id list of the shell, freed with the shell's allocator.
class ItemIdList {
public:
    explicit ItemIdList(IMalloc *allocator) : m_allocator(allocator) {}
    ~ItemIdList() { Reset(); }
    ItemIdList(const ItemIdList &) = delete;
    ItemIdList &operator=(const ItemIdList &) = delete;

    LPITEMIDLIST Get() const { return m_list; }
    LPITEMIDLIST *Out()
    {
        Reset();
        return &m_list;
    }
    void Reset()
    {
        if (m_list)
            m_allocator->Free(m_list);
        m_list = nullptr;
    }

private:
    IMalloc *m_allocator;
    LPITEMIDLIST m_list = nullptr;
};

// The item's display name as the shell gives it; FALSE when it gives none.
BOOL DisplayNameOf(IShellFolder *folder, LPCITEMIDLIST item, IMalloc *allocator, CString *name)
{
    STRRET result{};
    if (FAILED(folder->GetDisplayNameOf(item, SHGDN_NORMAL, &result)))
        return FALSE;
    if (result.uType != STRRET_WSTR || !result.pOleStr)
        return FALSE;
    *name = result.pOleStr;
    allocator->Free(result.pOleStr);
    return !name->IsEmpty();
}

// The shortcut files of one folder, in the shell's order; items of other
// kinds, and those whose path the device cannot name, are passed over.
// FALSE when the folder cannot be listed.
BOOL ReadShortcuts(const CString &folderPath, IShellFolder *folder, IMalloc *allocator, HWND owner,
                   std::vector<std::unique_ptr<FAVORITE_ENTRY>> *entries)
{
    InterfaceRef<IEnumIDList> items;
    if (folder->EnumObjects(owner, SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN, items.Out()) != S_OK ||
        !items.Get())
        return FALSE;
    for (;;) {
        ItemIdList item(allocator);
        ULONG fetched = 0;
        if (items->Next(1, item.Out(), &fetched) != S_OK || fetched != 1)
            break;
        CString name;
        if (!DisplayNameOf(folder, item.Get(), allocator, &name))
            continue;
        const CString path = JoinPath(folderPath, name) + kUrlExtension;
        CString url;
        if (path.GetLength() >= MAX_PATH || !Favorites_ReadUrlFile(path, &url))
            continue;
        std::unique_ptr<FAVORITE_ENTRY> entry(new (std::nothrow) FAVORITE_ENTRY{name, url});
        if (entry)
            entries->push_back(std::move(entry));
    }
    return TRUE;
}

// The direct subfolders' names and shortcuts in the shell's order. A
// subfolder that cannot be bound or listed, or whose path the device cannot
// name, is passed over and the others still come.
void ReadSubfolders(const CString &rootPath, IShellFolder *root, IMalloc *allocator, HWND owner,
                    std::vector<CString> *folders, std::vector<std::unique_ptr<FAVORITE_ENTRY>> *entries)
{
    InterfaceRef<IEnumIDList> subfolders;
    if (root->EnumObjects(owner, SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN, subfolders.Out()) != S_OK ||
        !subfolders.Get())
        return;
    for (;;) {
        ItemIdList item(allocator);
        ULONG fetched = 0;
        if (subfolders->Next(1, item.Out(), &fetched) != S_OK || fetched != 1)
            break;
        InterfaceRef<IShellFolder> subfolder;
        CString name;
        if (FAILED(root->BindToObject(item.Get(), nullptr, IID_IShellFolder, subfolder.OutVoid())) ||
            !DisplayNameOf(root, item.Get(), allocator, &name))
            continue;
        const CString path = JoinPath(rootPath, name);
        if (path.GetLength() < MAX_PATH && ReadShortcuts(path, subfolder.Get(), allocator, owner, entries))
            folders->push_back(name);
    }
}

// A registry value as text: a string type only, up to its first NUL.
CString StringValueOf(HKEY key, LPCWSTR name)
{
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || size < sizeof(WCHAR))
        return CString();
    std::u16string text(size / sizeof(WCHAR), u'\0');
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(text.data()), &size) != ERROR_SUCCESS)
        return CString();
    text.resize(std::min<size_t>(size / sizeof(WCHAR), text.size()));
    const size_t end = text.find(u'\0');
    if (end != std::u16string::npos)
        text.resize(end);
    return CString(text.c_str(), int(text.size()));
}

}  // namespace

FAVORITE_NAME_CHECK Favorites_CheckName(LPCWSTR name)
{
    if (!name || !*name)
        return FAVORITE_NAME_EMPTY;
    if (Str_FindFirstOf(name, FAVORITE_NAME_FORBIDDEN) >= 0)
        return FAVORITE_NAME_BAD_CHARACTER;
    if (lstrlenW(name) > FAVORITE_NAME_MAX)
        return FAVORITE_NAME_TOO_LONG;
    return FAVORITE_NAME_OK;
}

BOOL Favorites_HasControlCharacter(LPCWSTR text)
{
    for (LPCWSTR p = text; p && *p; ++p) {
        if (*p < 0x20 || (*p >= 0x7F && *p <= 0x9F))
            return TRUE;
    }
    return FALSE;
}

CString Favorites_CanonicalizeUrl(LPCWSTR text)
{
    if (!text)
        return CString();
    // The length the browser asks for is tried once more.
    DWORD capacity = DWORD(lstrlenW(text)) + 1;
    for (int attempt = 0; attempt < 2; ++attempt) {
        CString canonical;
        LPWSTR buffer = canonical.GetBuffer(int(capacity));
        if (!buffer)
            break;
        DWORD length = capacity;
        if (InternetCanonicalizeUrlW(text, buffer, &length, ICU_ENCODE_SPACES_ONLY)) {
            canonical.ReleaseBuffer(int(length));
            return canonical;
        }
        canonical.ReleaseBuffer(0);
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || length <= capacity)
            break;
        capacity = length;
    }
    return EncodeBlanks(text);
}

BOOL Favorites_WriteUrlFile(LPCWSTR path, LPCWSTR url)
{
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (lstrlenW(path) + kTemporarySuffix >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return FALSE;
    }
    // A line end in the address would add lines of the sender's choosing.
    if (Favorites_HasControlCharacter(url)) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    CString line = u"URL=";
    if (url && *url) {
        const CString canonical = Favorites_CanonicalizeUrl(url);
        if (!StartsWithScheme(std::u16string_view(canonical, size_t(canonical.GetLength()))))
            line += u"http://";
        line += canonical;
    } else {
        line += u"http:///";
    }
    const std::string bytes = "[InternetShortcut]\r\n" + Utf8Of(line) + "\r\n";
    if (!HasRoomFor(bytes.size())) {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return File_SaveReplacing(path, [&bytes](const FileHandle &file) {
        return File_WriteExactly(file, bytes.data(), DWORD(bytes.size()));
    });
}

BOOL Favorites_ReadUrlFile(LPCWSTR path, CString *url)
{
    if (url)
        url->Empty();
    if (!path || !*path || !url) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    FileHandle file(
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return FALSE;
    std::string bytes(kReadLimit, '\0');
    DWORD total = 0;
    for (DWORD got = 1; got > 0 && total < kReadLimit;) {
        if (!ReadFile(file.Get(), bytes.data() + total, kReadLimit - total, &got, nullptr))
            break;
        total += got;
    }
    bytes.resize(total);
    *url = AddressOfText(DecodeShortcut(bytes, total == kReadLimit));
    return TRUE;
}

CFavorites::CFavorites() = default;

CFavorites::~CFavorites()
{
    Unload();
}

void CFavorites::Unload()
{
    m_entries.clear();
    m_folders.clear();
    m_bLoaded = FALSE;
    m_hOwner = nullptr;
}

int CFavorites::Load(HWND owner)
{
    Unload();
    if (!LoadFromRegistry()) {
        Unload();
        return -1;
    }
    m_bLoaded = LoadFromFolder(owner) == S_OK;
    return 0;
}

BOOL CFavorites::LoadFromRegistry()
{
    RegKeyHandle key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, FAVORITES_REGISTRY_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Out(),
                        nullptr) != ERROR_SUCCESS)
        return FALSE;
    DWORD count = 0;
    DWORD longest = 0;
    if (RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS)
        return FALSE;
    // The names first, from the last index down, then each entry.
    std::vector<CString> names;
    std::u16string name(size_t(longest) + 1, u'\0');
    for (DWORD index = count; index-- > 0;) {
        DWORD length = DWORD(name.size());
        if (RegEnumKeyExW(key.Get(), index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        names.emplace_back(name.c_str(), int(length));
    }
    for (const CString &entryName : names) {
        // An entry whose key cannot be opened is none; one without a string
        // "URL" is a favourite without address.
        RegKeyHandle entryKey;
        if (RegOpenKeyExW(key.Get(), entryName, 0, KEY_READ, entryKey.Out()) != ERROR_SUCCESS)
            continue;
        CString url = StringValueOf(entryKey.Get(), u"URL");
        if (Favorites_HasControlCharacter(url))
            url.Empty();
        std::unique_ptr<FAVORITE_ENTRY> entry(new (std::nothrow) FAVORITE_ENTRY{entryName, url});
        if (entry)
            m_entries.push_back(std::move(entry));
    }
    return TRUE;
}

HRESULT CFavorites::LoadFromFolder(HWND owner)
{
    m_hOwner = owner;
    if (!owner)
        return E_INVALIDARG;
    HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (FAILED(result))
        return result;
    {
        InterfaceRef<IMalloc> allocator;
        InterfaceRef<IShellFolder> desktop;
        InterfaceRef<IShellFolder> root;
        WCHAR path[MAX_PATH] = {};
        result = SHGetMalloc(allocator.Out());
        if (SUCCEEDED(result) && !SHGetSpecialFolderPathW(owner, path, CSIDL_FAVORITES, TRUE))
            result = E_FAIL;
        if (SUCCEEDED(result))
            result = SHGetDesktopFolder(desktop.Out());
        ItemIdList rootId(allocator.Get());
        if (SUCCEEDED(result))
            result = SHGetSpecialFolderLocation(owner, CSIDL_FAVORITES, rootId.Out());
        if (SUCCEEDED(result))
            result = desktop->BindToObject(rootId.Get(), nullptr, IID_IShellFolder, root.OutVoid());
        if (SUCCEEDED(result) && !DisplayNameOf(desktop.Get(), rootId.Get(), allocator.Get(), &m_strRootName))
            result = E_FAIL;
        if (SUCCEEDED(result)) {
            m_strFolderPath = path;
            m_folders.push_back(m_strRootName);
            if (ReadShortcuts(m_strFolderPath, root.Get(), allocator.Get(), owner, &m_entries))
                ReadSubfolders(m_strFolderPath, root.Get(), allocator.Get(), owner, &m_folders, &m_entries);
            else
                result = E_FAIL;
        }
    }
    CoUninitialize();
    return result;
}

BOOL CFavorites::GetUrlFilePath(LPCWSTR folder, LPCWSTR fileName, CString *path) const
{
    if (!m_bLoaded || !folder || !*folder || !path) {
        SetLastError(m_bLoaded ? ERROR_INVALID_PARAMETER : ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (Favorites_CheckName(fileName) != FAVORITE_NAME_OK) {
        SetLastError(Favorites_CheckName(fileName) == FAVORITE_NAME_TOO_LONG ? ERROR_FILENAME_EXCED_RANGE
                                                                             : ERROR_INVALID_NAME);
        return FALSE;
    }
    // Folder names are matched as the list spells them.
    bool listed = false;
    for (const CString &name : m_folders)
        listed = listed || lstrcmpW(name, folder) == 0;
    if (!listed) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    CString made = m_strFolderPath;
    if (lstrcmpW(folder, m_strRootName) != 0)
        made = JoinPath(made, folder);
    *path = JoinPath(made, fileName) + kUrlExtension;
    return TRUE;
}

BOOL CFavorites::AddUrlFile(LPCWSTR folder, LPCWSTR url, LPCWSTR fileName)
{
    CString path;
    return GetUrlFilePath(folder, fileName, &path) && Favorites_WriteUrlFile(path, url);
}
