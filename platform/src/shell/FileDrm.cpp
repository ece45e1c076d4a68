#include <mutex>
#include <vector>

#include "files/FileObject.h"
#include "platform/files.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "shell/DrmDatabase.h"

using namespace plat;

namespace {

// Longest path text kept from a caller.
constexpr size_t kMaxPathUnits = 32767;

std::u16string BoundedText(LPCWSTR text)
{
    std::u16string out;
    for (size_t i = 0; text && text[i] && i < kMaxPathUnits; ++i)
        out += text[i];
    return out;
}

HRESULT FromLastError()
{
    DWORD error = GetLastError();
    return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

// The errors handed to the handler by this process, read by tests.
class DrmErrorJournal {
public:
    static DrmErrorJournal &Instance()
    {
        // Never destroyed: a thread may still report an error while the process exits.
        static DrmErrorJournal &journal = *new DrmErrorJournal;
        return journal;
    }

    void Add(TEST_DRM_ERROR error)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_errors.push_back(std::move(error));
    }

    std::vector<TEST_DRM_ERROR> Read()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_errors;
    }

private:
    std::mutex m_lock;
    std::vector<TEST_DRM_ERROR> m_errors;
};

// Looks a protected file up; `counts` stays empty for an unprotected one.
HRESULT Lookup(LPCWSTR path, bool *found, DrmCounts *counts)
{
    std::u16string key;
    if (!DrmKeyOf(path, true, &key))
        return FromLastError();
    DrmDatabase db;
    if (!db.Open() || !db.Find(key, counts, found))
        return E_FAIL;
    return S_OK;
}

std::u16string FileNameOf(const std::u16string &path)
{
    size_t slash = path.find_last_of(u"\\/");
    std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    return name.empty() ? u"this file" : name;
}

// The message names the rights that ran out, when the table tells them.
std::u16string ErrorText(const std::u16string &path)
{
    bool found = false;
    DrmCounts counts;
    std::u16string missing;
    if (SUCCEEDED(Lookup(path.c_str(), &found, &counts)) && found) {
        const std::pair<DrmRight, const char16_t *> rights[] = {
            {DrmRight::Play, u"play"}, {DrmRight::Display, u"display"}, {DrmRight::Forward, u"forward"}};
        for (const auto &[right, name] : rights) {
            if (counts.Of(right) != 0)
                continue;
            missing += missing.empty() ? u"" : u" or ";
            missing += name;
        }
    }
    std::u16string name = FileNameOf(path);
    if (missing.empty())
        return u"The protected file " + name + u" cannot be opened.";
    return u"You no longer have the rights to " + missing + u" " + name + u".";
}

}  // namespace

extern "C" {

PLATFORM_API HRESULT FileDrmIsDRM(LPCWSTR path, BOOL *isDrm)
{
    if (!isDrm)
        return E_POINTER;
    *isDrm = FALSE;
    bool found = false;
    DrmCounts counts;
    HRESULT hr = Lookup(path, &found, &counts);
    if (FAILED(hr))
        return hr;
    *isDrm = found ? TRUE : FALSE;
    return S_OK;
}

PLATFORM_API HRESULT FileDrmVerifyRights(HWND, LPCWSTR path, DWORD right, DWORD, DWORD *status)
{
    if (status)
        *status = 0;
    DrmRight which;
    if (!DrmRightFromCode(right, &which))
        return E_INVALIDARG;
    bool found = false;
    DrmCounts counts;
    HRESULT hr = Lookup(path, &found, &counts);
    if (FAILED(hr))
        return hr;
    // An unprotected file carries every right.
    return !found || counts.Of(which) != 0 ? S_OK : E_DRM_NO_RIGHTS;
}

PLATFORM_API HRESULT FileDrmCreateFile(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa,
                                       DWORD disposition, DWORD flags, HANDLE templ, HANDLE *out)
{
    if (!out)
        return E_POINTER;
    *out = INVALID_HANDLE_VALUE;
    // Protected content is only ever read.
    if (access & GENERIC_WRITE)
        return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    HANDLE file = CreateFileW(path, access, share, sa, disposition, flags, templ);
    if (file == INVALID_HANDLE_VALUE)
        return FromLastError();
    *out = file;
    return S_OK;
}

PLATFORM_API HRESULT FileDrmCommitRights(HANDLE file, DWORD right, DWORD)
{
    DrmRight which;
    if (!DrmRightFromCode(right, &which))
        return E_INVALIDARG;
    KRef<FileObject> f = FileFromHandle(file);
    if (!f)
        return HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE);
    std::u16string key;
    if (!DrmKeyOf(f->DevicePath().c_str(), false, &key))
        return FromLastError();
    DrmDatabase db;
    if (!db.Open())
        return E_FAIL;
    switch (db.Consume(key, which)) {
    case DrmCommit::Committed:
    case DrmCommit::NotProtected:
        return S_OK;
    case DrmCommit::NoRights:
        return E_DRM_NO_RIGHTS;
    case DrmCommit::Failed:
        break;
    }
    return E_FAIL;
}

PLATFORM_API HRESULT FileDrmHandleError(HWND owner, HRESULT code, LPCWSTR path, DWORD flags, DWORD *status)
{
    if (status)
        *status = 0;
    std::u16string text = BoundedText(path);
    DrmErrorJournal::Instance().Add({owner, code, text, flags});
    if (owner)
        MessageBoxW(owner, ErrorText(text).c_str(), u"Protected content", MB_OK | MB_ICONWARNING);
    return S_OK;
}

}  // extern "C"

PLATFORM_API void Test_MarkDrmFile(LPCWSTR path, int play, int display, int forward)
{
    std::u16string key;
    DrmDatabase db;
    if (DrmKeyOf(path, false, &key) && db.Open())
        db.Mark(key, DrmCounts{play, display, forward});
}

PLATFORM_API std::vector<TEST_DRM_ERROR> Test_ReadDrmErrorJournal()
{
    return DrmErrorJournal::Instance().Read();
}

PLATFORM_API int Test_GetDrmCount(LPCWSTR path, DWORD right)
{
    DrmRight which;
    std::u16string key;
    DrmDatabase db;
    bool found = false;
    DrmCounts counts;
    if (!DrmRightFromCode(right, &which) || !DrmKeyOf(path, false, &key) || !db.Open() ||
        !db.Find(key, &counts, &found) || !found)
        return -2;
    return counts.Of(which);
}
