/*
 * Runs a directory search from a snapshot. FindFirstFileW splits off the last component as the
 * pattern, maps the rest to a host folder, and Search reads, filters and sorts that folder once.
 * The sorted list moves into a FindObject behind the returned handle, and its first entry is
 * answered at once. FindNextFileW only advances that object's index, so files made or deleted
 * later do not change the results.
 */
#include <dirent.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "device/DevicePath.h"
#include "files/FileObject.h"
#include "files/HostError.h"
#include "files/HostStat.h"
#include "internal/Utf.h"
#include "platform/files.h"
#include "platform/kernel.h"

using namespace plat;

namespace {

// The folded name serves matching and sorting; data.cFileName keeps the letter case the host has.
struct Found {
    std::u16string folded;
    WIN32_FIND_DATAW data;
};

// The results of one search, taken when it starts and handed out in order.
class FindObject : public KObject {
public:
    explicit FindObject(std::vector<Found> found) : KObject(KType::Find), m_found(std::move(found)) {}

    bool Next(WIN32_FIND_DATAW *data)
    {
        // Taking an entry and moving the index is one step under the lock, so two threads sharing
        // a handle never get the same entry. At the end *data is left untouched.
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_next >= m_found.size())
            return false;
        *data = m_found[m_next++].data;
        return true;
    }

private:
    std::mutex m_lock;
    std::vector<Found> m_found;
    size_t m_next = 0;
};

// '*' matches any run of characters, '?' exactly one; both sides are folded.
bool Matches(std::u16string_view pattern, std::u16string_view name)
{
    size_t p = 0, n = 0;
    // Only the latest star is remembered. With "a*bc" on "abbc" the star first takes nothing, 'b'
    // matches, then 'c' fails on the second 'b'; the star takes one more character and "bc" is
    // tried again from there, which succeeds.
    size_t starAt = std::u16string_view::npos, resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starAt = p++;
            resumeAt = n;
        } else if (starAt != std::u16string_view::npos) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    // Stars left over match an empty rest, so "a*" matches "a", while "a?" does not.
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

struct DirCloser {
    void operator()(DIR *d) const { closedir(d); }
};

bool Describe(const std::string &folder, const std::u16string &name, WIN32_FIND_DATAW *data)
{
    HostStat st;
    std::string host = folder + "/" + ToUtf8(name);
    // Also drops symlinks, sockets and the like: StatHost does not follow links, so they are
    // neither folder nor file.
    if (!StatHost(host, &st) || (!st.isDir && !st.isFile))
        return false;
    *data = WIN32_FIND_DATAW{};
    data->dwFileAttributes = AttributesOf(host, st);
    data->ftCreationTime = st.created;
    data->ftLastAccessTime = st.accessed;
    data->ftLastWriteTime = st.written;
    // A size of 5 GiB, 0x140000000, gives a high part of 1 and a low part of 0x40000000.
    data->nFileSizeHigh = DWORD(st.size >> 32);
    data->nFileSizeLow = DWORD(st.size & 0xFFFFFFFFu);
    data->dwOID = DWORD(st.key.ino & 0xFFFFFFFFu);
    // No terminator is copied. The zeroed structure supplies it, because Search passes only names
    // shorter than MAX_PATH.
    std::copy(name.begin(), name.end(), data->cFileName);
    return true;
}

// Every file and folder of a host folder whose name matches, in the device's
// order: by name in any letter case.
std::vector<Found> Search(const std::string &folder, std::u16string_view lastComponent)
{
    std::vector<Found> found;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir)
        return found;
    // "*.*" means every name, including those without a dot, which Matches would refuse if it took
    // the dot literally.
    std::u16string pattern = lastComponent == u"*.*" ? u"*" : FoldCase(lastComponent);
    while (const dirent *entry = ::readdir(dir.get())) {
        std::u16string name = FromUtf8(entry->d_name);
        if (name == u"." || name == u".." || name.size() >= MAX_PATH)
            continue;
        Found item{FoldCase(name), {}};
        if (Matches(pattern, item.folded) && Describe(folder, name, &item.data))
            found.push_back(std::move(item));
    }
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        // A case-sensitive host can hold "A" and "a" together; they fold alike, so the unfolded
        // name settles their order.
        if (a.folded != b.folded)
            return a.folded < b.folded;
        return std::u16string_view(a.data.cFileName) < std::u16string_view(b.data.cFileName);
    });
    return found;
}

HANDLE FailFind(DWORD error)
{
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

}  // namespace

extern "C" {

PLATFORM_API HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data)
{
    std::vector<std::u16string> components;
    if (!data)
        return FailFind(ERROR_INVALID_PARAMETER);
    if (!SplitDevicePath(pattern, Wildcards::InLast, &components))
        return INVALID_HANDLE_VALUE;
    // A pattern naming a folder with a closing separator names no entry.
    std::u16string_view text(pattern);
    if (components.empty() || text.back() == u'\\' || text.back() == u'/')
        return FailFind(ERROR_FILE_NOT_FOUND);
    std::u16string lastComponent = components.back();
    components.pop_back();
    std::string folder;
    // A denied path keeps its own error; every other mapping failure is reported as a missing
    // path.
    if (!MapDeviceComponents(components, PathUse::Existing, &folder))
        return FailFind(GetLastError() == ERROR_ACCESS_DENIED ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
    HostStat st;
    if (!StatHost(folder, &st) || !st.isDir)
        return FailFind(ERROR_PATH_NOT_FOUND);
    std::vector<Found> found = Search(folder, lastComponent);
    // An empty search gets no handle, so a FindObject made here has at least one entry and the
    // first Next succeeds.
    if (found.empty())
        return FailFind(ERROR_FILE_NOT_FOUND);
    auto find = std::make_unique<FindObject>(std::move(found));
    find->Next(data);
    HANDLE handle = HandleFromObject(find.get());
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return FailFind(ERROR_TOO_MANY_OPEN_FILES);
    // From here the handle keeps the object alive; until now the unique_ptr frees it on failure.
    find.release();
    SetLastError(ERROR_SUCCESS);
    return handle;
}

PLATFORM_API BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data)
{
    if (!data)
        return Fail(ERROR_INVALID_PARAMETER);
    KRef<FindObject> f = RefFromHandle<FindObject>(find, KType::Find);
    if (!f)
        return FALSE;
    return f->Next(data) ? TRUE : Fail(ERROR_NO_MORE_FILES);
}

PLATFORM_API BOOL FindClose(HANDLE find)
{
    {
        // Refuses handles of other kinds, which CloseHandle alone would not tell apart. The inner
        // scope drops this reference before the close.
        KRef<KObject> f(ObjectFromHandle(find, KType::Find));
        if (!f)
            return FALSE;
    }
    return CloseHandle(find);
}

}  // extern "C"
