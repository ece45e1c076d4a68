/*
 * Exports the file-DRM calls and the test functions that prepare and inspect their state. A path
 * is first inspected to tell a container from a plain file; for a container the rights database is
 * then asked about its content URI, while checking or opening a plain file needs no rights entry.
 * Opening only checks: the handle remembers the URI, and FileDrmCommitRights on that handle spends
 * the use. Each call that needs the database opens its own DrmDatabase object, and only the error
 * journal is kept in memory between calls.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "files/FileObject.h"
#include "internal/Utf.h"
#include "platform/files.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "platform/testing.h"
#include "shell/DrmAccess.h"
#include "shell/DrmErrorBox.h"
#include "shell/DrmFiles.h"
#include "shell/DrmInstall.h"

using namespace plat;

namespace {

// Longest path text kept from a caller.
constexpr size_t kMaxPathUnits = 32767;
// What a file wrapped for a test holds, when it was not a container yet.
constexpr const char *kWrappedType = "application/octet-stream";

std::u16string BoundedText(LPCWSTR text)
{
    std::u16string out;
    // A null text gives an empty string, and a text without a terminator is read no further than
    // the limit.
    for (size_t i = 0; text && text[i] && i < kMaxPathUnits; ++i)
        out += text[i];
    return out;
}

HRESULT OpenedDatabase(DrmDatabase *db)
{
    return db->Open() ? S_OK : E_FAIL;
}

// Content opens when it may be played or shown now.
HRESULT ContentUse(DrmDatabase &db, const DrmContainer &container)
{
    // The false asks without spending, so a failed or abandoned open costs no count.
    DrmUse play = DrmUseOf(db, container.uri, FDRRF_PLAY, false);
    DrmUse display = DrmUseOf(db, container.uri, FDRRF_DISPLAY, false);
    // One usable right is enough, even when the other lookup failed. After that a failure outranks
    // the rest, so database trouble is not reported as lost rights, and used-up rights outrank
    // missing ones.
    if (play == DrmUse::Usable || display == DrmUse::Usable)
        return S_OK;
    if (play == DrmUse::Failed || display == DrmUse::Failed)
        return E_FAIL;
    return play == DrmUse::UsedUp || display == DrmUse::UsedUp ? E_DRM_RIGHTS_USED_UP : E_DRM_NO_RIGHTS;
}

HRESULT OpenProtected(LPCWSTR path, const DrmContainer &container, HANDLE *out)
{
    DrmDatabase db;
    HRESULT hr = OpenedDatabase(&db);
    if (SUCCEEDED(hr))
        hr = ContentUse(db, container);
    if (FAILED(hr))
        return hr;
    // Tested after the rights, so a locked file without rights reports the rights and not the key.
    if (container.IsEncrypted())
        return E_DRM_NO_KEY;
    std::u16string devicePath;
    // A zero last error would turn into S_OK with no handle made, hence E_FAIL.
    if (!CanonicalDrmPath(path, &devicePath))
        return GetLastError() ? HRESULT_FROM_WIN32(GetLastError()) : E_FAIL;
    return OpenDrmContent(container, devicePath, out);
}

void CopyType(const std::string &type, WCHAR *out)
{
    std::u16string wide = FromUtf8(type);
    // One unit is kept for the terminator. The caller passes no length, so its buffer must hold
    // FILEDRM_MAX_TYPE units.
    size_t length = std::min<size_t>(wide.size(), FILEDRM_MAX_TYPE - 1);
    // A surrogate pair is never cut in half.
    if (length > 0 && length < wide.size() && wide[length - 1] >= 0xD800 && wide[length - 1] < 0xDC00)
        --length;
    std::copy(wide.begin(), wide.begin() + length, out);
    out[length] = 0;
}

std::vector<DrmGrant> GrantsOfCounts(int play, int display, int forward)
{
    std::vector<DrmGrant> grants;
    const std::pair<DWORD, int> counts[] = {{FDRRF_PLAY, play}, {FDRRF_DISPLAY, display}, {FDRRF_FORWARD, forward}};
    for (const auto &[right, count] : counts) {
        // Zero leaves the right out and any negative count means unlimited: 3, 0, -5 gives three
        // plays, no display grant and unlimited forwarding.
        if (count != 0)
            grants.push_back(DrmGrant{right, count < 0 ? -1 : count});
    }
    return grants;
}

// Wraps a plain file into a container of its own URI; a container stays.
bool WrapForTest(LPCWSTR path, DrmContainer *container)
{
    DrmFile file;
    if (FAILED(InspectDrmFile(path, &file)))
        return false;
    if (file.isContainer) {
        *container = std::move(file.container);
        return true;
    }
    std::u16string devicePath;
    if (!CanonicalDrmPath(path, &devicePath))
        return false;
    DrmContainer wrapped;
    wrapped.contentType = kWrappedType;
    // Path and content both go into the seed, so equal files at two paths get separate rights.
    // This has to come before the next line moves the bytes away.
    wrapped.uri = LocalDrmUri(ToUtf8(devicePath) + '\n' + file.bytes);
    wrapped.data = std::move(file.bytes);
    std::string bytes;
    if (!BuildDrmContainer(wrapped, &bytes) || FAILED(WriteDrmFile(path, bytes)))
        return false;
    *container = std::move(wrapped);
    return true;
}

}  // namespace

extern "C" {

PLATFORM_API HRESULT FileDrmIsDRM(LPCWSTR path, BOOL *isDrm)
{
    if (!isDrm)
        return E_POINTER;
    *isDrm = FALSE;
    DrmFile file;
    HRESULT hr = InspectDrmFile(path, &file);
    if (FAILED(hr))
        return hr;
    *isDrm = file.isContainer ? TRUE : FALSE;
    return S_OK;
}

PLATFORM_API HRESULT FileDrmVerifyRights(HWND, LPCWSTR path, DWORD right, DWORD, DWORD *status)
{
    if (status)
        *status = 0;
    // A bad right code is refused before the file is looked at, so it fails for plain files as
    // well.
    if (!IsDrmRightCode(right))
        return E_INVALIDARG;
    DrmFile file;
    HRESULT hr = InspectDrmFile(path, &file);
    if (FAILED(hr))
        return hr;
    // An unprotected file carries every right.
    if (!file.isContainer)
        return S_OK;
    DrmDatabase db;
    hr = OpenedDatabase(&db);
    return SUCCEEDED(hr) ? DrmResultOf(DrmUseOf(db, file.container.uri, right, false)) : hr;
}

PLATFORM_API HRESULT FileDrmCreateFile(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa,
                                       DWORD disposition, DWORD flags, HANDLE templ, HANDLE *out)
{
    if (!out)
        return E_POINTER;
    *out = INVALID_HANDLE_VALUE;
    // Protected content is only ever read, and never made.
    if (access & GENERIC_WRITE)
        return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    // This test and the one for write access come before the inspection, so they bind plain files
    // too.
    if (disposition != OPEN_EXISTING)
        return E_INVALIDARG;
    DrmFile file;
    HRESULT hr = InspectDrmFile(path, &file);
    if (FAILED(hr))
        return hr;
    if (file.isContainer)
        return OpenProtected(path, file.container, out);
    // Sharing, security, flags and template matter only on this path; a container is served from
    // memory without them.
    HANDLE plain = CreateFileW(path, access, share, sa, disposition, flags, templ);
    if (plain == INVALID_HANDLE_VALUE)
        return HRESULT_FROM_WIN32(GetLastError());
    *out = plain;
    return S_OK;
}

PLATFORM_API HRESULT FileDrmCommitRights(HANDLE file, DWORD right, DWORD)
{
    if (!IsDrmRightCode(right))
        return E_INVALIDARG;
    std::string uri;
    if (!DrmContentUriOf(file, &uri)) {
        // Any other file handle is unprotected content: nothing to use up.
        return FileFromHandle(file) ? S_OK : HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE);
    }
    DrmDatabase db;
    HRESULT hr = OpenedDatabase(&db);
    // Here the true spends a use, under the URI that the handle has carried since it was opened.
    return SUCCEEDED(hr) ? DrmResultOf(DrmUseOf(db, uri, right, true)) : hr;
}

PLATFORM_API HRESULT FileDrmHandleError(HWND owner, HRESULT code, LPCWSTR path, DWORD flags, DWORD *status)
{
    if (status)
        *status = 0;
    std::u16string text = BoundedText(path);
    // Recorded before the box, which blocks until it is dismissed, so the entry can be read while
    // the box is still up.
    JournalDrmError({owner, code, text, flags});
    // Without an owner window, or with any flag set, the error is only recorded and the call still
    // succeeds.
    if (owner && flags == 0)
        ShowDrmErrorBox(owner, code, text);
    return S_OK;
}

PLATFORM_API HRESULT FileDrmCreateForwardableContent(LPCWSTR source, DWORD, LPCWSTR output)
{
    if (!source || !output)
        return E_POINTER;
    DrmFile file;
    HRESULT hr = InspectDrmFile(source, &file);
    if (FAILED(hr))
        return hr;
    if (!file.isContainer)
        return E_DRM_NOT_DRM;
    DrmDatabase db;
    hr = OpenedDatabase(&db);
    // A first look without spending, so nothing is written when forwarding is not allowed. The
    // last count may still go elsewhere before the commit below, which is why that result is
    // checked again.
    if (SUCCEEDED(hr))
        hr = DrmResultOf(DrmUseOf(db, file.container.uri, FDRRF_FORWARD, false));
    // The container's bytes are written unchanged, so the copy names the same URI and draws on the
    // same rights.
    if (SUCCEEDED(hr))
        hr = WriteDrmFile(output, file.bytes);
    if (FAILED(hr))
        return hr;
    // The copy is made before a counted forward is spent, and goes when none was left.
    hr = DrmResultOf(DrmUseOf(db, file.container.uri, FDRRF_FORWARD, true));
    if (FAILED(hr))
        DeleteFileW(output);
    return hr;
}

PLATFORM_API HRESULT FileDrmStoreContent(LPCWSTR input, LPCWSTR output, void *, WCHAR *contentType)
{
    // Cleared first, so a failed call leaves an empty type. The caller may pass null when it does
    // not want one.
    if (contentType)
        contentType[0] = 0;
    if (!input || !output)
        return E_POINTER;
    std::string bytes;
    HRESULT hr = ReadDrmFile(input, &bytes);
    if (FAILED(hr))
        return hr;
    DrmDatabase db;
    hr = OpenedDatabase(&db);
    DrmContainer container;
    std::string stored;
    // Each step runs only if the one before it succeeded, and `hr` carries the first failure to
    // the test below. The output file is written only once the rights are installed.
    if (SUCCEEDED(hr))
        hr = InstallDrmInput(db, bytes, &container, &stored);
    if (SUCCEEDED(hr))
        hr = WriteDrmFile(output, stored);
    if (FAILED(hr))
        return hr;
    if (contentType)
        CopyType(container.contentType, contentType);
    return S_OK;
}

}  // extern "C"

PLATFORM_API void Test_MarkDrmFile(LPCWSTR path, int play, int display, int forward)
{
    DrmContainer container;
    DrmDatabase db;
    // The database is opened only after the file is a container. The counts replace earlier rights
    // and do not add to them.
    if (WrapForTest(path, &container) && db.Open())
        db.Replace(container.uri, GrantsOfCounts(play, display, forward));
}

PLATFORM_API std::vector<TEST_DRM_ERROR> Test_ReadDrmErrorJournal()
{
    return ReadDrmErrorJournal();
}

PLATFORM_API int Test_GetDrmCount(LPCWSTR path, DWORD right)
{
    DrmFile file;
    DrmDatabase db;
    bool known = false;
    // -2 means no count can be told: no container, no database or an unknown URI. It keeps clear
    // of -1, the unlimited count. A known URI without this right gives 0.
    if (FAILED(InspectDrmFile(path, &file)) || !file.isContainer || !db.Open() ||
        !db.IsKnown(file.container.uri, &known) || !known)
        return -2;
    int remaining = 0;
    return db.Remaining(file.container.uri, right, &remaining) ? remaining : 0;
}

PLATFORM_API bool Test_InstallDrmRights(const std::string &uri, const std::string &rightsXml)
{
    DrmRightsObject rights;
    DrmDatabase db;
    // The order keeps existing rights in place unless the XML parses. The rights go under the
    // given URI, and an asset uid inside the XML is not used.
    return !uri.empty() && ParseDrmRights(rightsXml, &rights) && db.Open() && db.Replace(uri, rights.grants);
}

PLATFORM_API std::string Test_GetDrmContentUri(LPCWSTR path)
{
    DrmFile file;
    if (FAILED(InspectDrmFile(path, &file)) || !file.isContainer)
        return std::string();
    return file.container.uri;
}

PLATFORM_API std::string Test_BuildDrmContainer(const std::string &contentType, const std::string &uri,
                                                const std::string &headers, const std::string &data)
{
    std::string bytes;
    // The values are placed by position, so they must follow the field order of DrmContainer.
    BuildDrmContainer(DrmContainer{contentType, uri, headers, data}, &bytes);
    return bytes;
}
