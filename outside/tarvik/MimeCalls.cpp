// The package calls: writers and readers behind opaque, type-tagged handles.
// A handle is used by one thread at a time; nothing here is shared between
// handles.
#include <cstring>
#include <memory>

#include "DeviceFile.h"
#include "PackageReader.h"
#include "PackageWriter.h"
#include "TarvikCalls.h"

namespace mm1 {

namespace {

constexpr size_t kAppIdCapacity = 260;

// Copies the id cut to fit the 260-byte buffer with its NUL; the empty
// string when there is none.
void CopyAppId(const std::optional<std::string> &id, char *out)
{
    // A null buffer is skipped, which lets callers leave out the reply id.
    if (!out)
        return;
    // One byte is held back for the NUL: a 300-byte id is cut to 259 bytes with the NUL at index
    // 259. Without an id the length is 0 and only the NUL is written.
    size_t length = id ? std::min(id->size(), kAppIdCapacity - 1) : 0;
    if (length)
        std::memcpy(out, id->data(), length);
    out[length] = 0;
}

}  // namespace

}  // namespace mm1

using namespace mm1;

extern "C" {

void *Tarvik_MimeNewWriter()
{
    // Later calls read this void pointer back as a MimeHandle, so that base must sit at the very
    // start of the object. When memory runs out the caller gets null.
    return new (std::nothrow) PackageWriter();
}

int Tarvik_MimeAddRoot(void *writer, const WCHAR *folder, const WCHAR *fileName)
{
    PackageWriter *w = MimeHandle::As<PackageWriter>(writer);
    return w && w->AddRoot(folder, fileName) ? 1 : 0;
}

int Tarvik_MimeAddPart(void *writer, const MIME_PART_INFO *info)
{
    PackageWriter *w = MimeHandle::As<PackageWriter>(writer);
    // A handle of the other kind comes back from As as null, so it fails the call just as a null
    // record does.
    return w && info && w->AddPart(*info) ? 1 : 0;
}

int Tarvik_MimeWritePackage(void *writer, const WCHAR *packagePath, const char *appId, const char *replyAppId)
{
    PackageWriter *w = MimeHandle::As<PackageWriter>(writer);
    return w && w->Write(packagePath, appId, replyAppId) ? 1 : 0;
}

void Tarvik_MimeFree(void *handle)
{
    // MimeHandle's destructor is protected and not virtual, so the object has to be deleted as its
    // concrete type, which the tag selects. A handle matching neither tag is left alone.
    if (PackageWriter *w = MimeHandle::As<PackageWriter>(handle))
        delete w;
    else if (PackageReader *r = MimeHandle::As<PackageReader>(handle))
        delete r;
}

void *Tarvik_MimeOpenReader(const WCHAR *packagePath)
{
    // Ownership passes to the caller, who gives it back through Tarvik_MimeFree; an empty pointer
    // becomes null.
    return PackageReader::Open(packagePath).release();
}

int Tarvik_MimeExtractRoot(void *reader, const WCHAR *folder, const WCHAR *fileName, int /*reserved*/)
{
    PackageReader *r = MimeHandle::As<PackageReader>(reader);
    return r && r->ExtractRoot(folder, fileName) ? 1 : 0;
}

int Tarvik_MimePartCount(void *reader)
{
    PackageReader *r = MimeHandle::As<PackageReader>(reader);
    // 0 stands for an unusable handle as well as for a package without parts.
    return r ? r->PartCount() : 0;
}

int Tarvik_MimeExtractPart(void *reader, int index, MIME_PART_INFO *info)
{
    PackageReader *r = MimeHandle::As<PackageReader>(reader);
    return r && info && r->ExtractPart(index, *info) ? 1 : 0;
}

int Tarvik_MimeIsForwardLocked(void *reader)
{
    PackageReader *r = MimeHandle::As<PackageReader>(reader);
    return r && r->AnyForwardLocked() ? 1 : 0;
}

int bmime_get_appid(const WCHAR *packagePath, char *appId, char *replyAppId)
{
    // Both buffers are emptied before the first early return, so a failed call leaves empty
    // strings and not old contents.
    CopyAppId(std::nullopt, appId);
    CopyAppId(std::nullopt, replyAppId);
    if (!packagePath || !appId)
        return 0;
    std::optional<std::vector<uint8_t>> file = device_file::Read(packagePath);
    if (!file)
        return 0;
    std::optional<package::PackageImage> image = package::DecodePackage(*file);
    if (!image)
        return 0;
    CopyAppId(image->appId, appId);
    CopyAppId(image->replyAppId, replyAppId);
    // One id is enough for success, so a caller that gets 1 may still find either buffer empty.
    return image->appId || image->replyAppId ? 1 : 0;
}

}  // extern "C"
