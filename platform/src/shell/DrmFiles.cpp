/*
 * Moves whole device files in and out of memory and serves a container's plain content through an
 * ordinary file handle. Reads and writes use the platform's own file calls and turn the last error
 * into an HRESULT. An opened container is copied into a memory file owned by a DrmContentObject,
 * which also carries the content URI; DrmContentUriOf gets that URI back from the handle when a
 * use is committed.
 */
#include "shell/DrmFiles.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "device/DevicePath.h"
#include "files/FileObject.h"
#include "internal/HostFd.h"
#include "platform/files.h"
#include "platform/kernel.h"

namespace plat {
namespace {

// MMS parts are at most a few hundred kilobytes.
constexpr DWORD kMaxDrmFileBytes = 64u * 1024u * 1024u;

HRESULT FromLastError()
{
    // A last error of zero would convert to S_OK, so it becomes E_FAIL and a failure stays a
    // failure.
    DWORD error = GetLastError();
    return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

// Closes the handle on each return path. Copying is deleted because two owners would close the
// same handle twice.
class ScopedFile {
public:
    explicit ScopedFile(HANDLE h) : m_h(h) {}
    ~ScopedFile()
    {
        if (m_h != INVALID_HANDLE_VALUE)
            CloseHandle(m_h);
    }
    ScopedFile(const ScopedFile &) = delete;
    ScopedFile &operator=(const ScopedFile &) = delete;
    HANDLE Get() const { return m_h; }
    bool IsOpen() const { return m_h != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_h;
};

// The content of an opened container, held in an anonymous memory file so
// that the ordinary file calls serve it.
class DrmContentObject : public FileObject {
public:
    DrmContentObject(int fd, FileKey key, std::u16string devicePath, std::string uri)
        : FileObject(fd, key, 0, GENERIC_READ, std::move(devicePath)), m_uri(std::move(uri))
    {
    }
    const std::string &Uri() const { return m_uri; }

private:
    std::string m_uri;
};


}  // namespace

HRESULT ReadDrmFile(LPCWSTR path, std::string *bytes)
{
    if (!path)
        return E_POINTER;
    ScopedFile file(
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.IsOpen())
        return FromLastError();
    DWORD high = 0;
    DWORD size = GetFileSize(file.Get(), &high);
    // INVALID_FILE_SIZE can also be the low half of a real size, so only the last error tells a
    // failure apart.
    if (size == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS)
        return FromLastError();
    if (high != 0 || size > kMaxDrmFileBytes)
        return HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY);
    bytes->resize(size);
    DWORD read = 0;
    if (size > 0 && !ReadFile(file.Get(), bytes->data(), size, &read, nullptr))
        return FromLastError();
    // The file may have become shorter since its size was taken; only the bytes that arrived are
    // kept.
    bytes->resize(read);
    return S_OK;
}

HRESULT WriteDrmFile(LPCWSTR path, std::string_view bytes)
{
    if (!path)
        return E_POINTER;
    // Tested before the open, because CREATE_ALWAYS would already have emptied an existing file.
    // The limit also keeps the DWORD cast below exact.
    if (bytes.size() > kMaxDrmFileBytes)
        return HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY);
    ScopedFile file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen())
        return FromLastError();
    DWORD written = 0;
    if (!WriteFile(file.Get(), bytes.data(), DWORD(bytes.size()), &written, nullptr) || written != bytes.size())
        return FromLastError();
    return S_OK;
}

bool CanonicalDrmPath(LPCWSTR path, std::u16string *canonical)
{
    std::vector<std::u16string> components;
    std::string host;
    // The path goes to its host form and back, so different spellings of one file can meet in one
    // result. The output is written only on success.
    if (!SplitDevicePath(path, Wildcards::Refused, &components) ||
        !MapDeviceComponents(components, PathUse::Existing, &host))
        return false;
    *canonical = DevicePathOfHost(host);
    return true;
}

HRESULT OpenDrmContent(const DrmContainer &container, const std::u16string &devicePath, HANDLE *handle)
{
    int fd = memfd_create("drm-content", MFD_CLOEXEC);
    if (fd < 0)
        return E_OUTOFMEMORY;
    struct stat st = {};
    // The rewind is needed because writing leaves the offset at the end, where a first read would
    // find nothing.
    if (!WriteAll(fd, container.data) || ::lseek(fd, 0, SEEK_SET) != 0 || ::fstat(fd, &st) != 0) {
        ::close(fd);
        return E_OUTOFMEMORY;
    }
    // The descriptor now belongs to the object, so the failure path below releases the object and
    // does not close fd itself.
    auto *object = new DrmContentObject(fd, FileKey{st.st_dev, st.st_ino}, devicePath, container.uri);
    HANDLE h = HandleFromObject(object);
    if (!h || h == INVALID_HANDLE_VALUE) {
        object->Release();
        return HRESULT_FROM_WIN32(ERROR_TOO_MANY_OPEN_FILES);
    }
    *handle = h;
    return S_OK;
}

bool DrmContentUriOf(HANDLE handle, std::string *uri)
{
    KRef<FileObject> file = FileFromHandle(handle);
    // A cast from null gives null, so a handle without a file object and an ordinary file both end
    // in false.
    auto *content = dynamic_cast<DrmContentObject *>(file.get());
    if (!content)
        return false;
    *uri = content->Uri();
    return true;
}

}  // namespace plat
