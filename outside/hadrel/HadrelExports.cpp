// The three entries of the QCP reader.
#include <memory>
#include <new>

#include "QcpParser.h"
#include "QcpStream.h"
#include "hadrel/Hadrel.h"

namespace hadrel {

namespace {

// What an open handle stands for: the stream, kept open until the close
// call, and what parsing found.
struct QcpReader {
    QcpReader(const HADREL_FILE_OPS &ops, CRT_FILE *file) : stream(ops, file) {}
    QcpStream stream;
    QcpInfo info{};
};

// Checked before the open call because later code, including the stream's destructor, calls these
// pointers without testing them.
bool IsComplete(const HADREL_FILE_OPS &ops)
{
    return ops.open && ops.seek && ops.read && ops.close && ops.tell;
}

}  // namespace

}  // namespace hadrel

using namespace hadrel;

extern "C" HADREL_API int EmQcpOpenFile(HADREL_HANDLE *handle, const char *path, const HADREL_FILE_OPS *ops)
{
    if (!handle)
        return HADREL_E_ARGUMENT;
    *handle = nullptr;
    if (!path || !ops || !IsComplete(*ops))
        return HADREL_E_ARGUMENT;
    CRT_FILE *file = ops->open(path, "rb");
    if (!file)
        return HADREL_E_OPEN;
    // Once this succeeds the reader owns the stream, so the failure return after parsing closes
    // the file by destroying the reader. If allocation fails no QcpStream exists to do that, hence
    // the explicit close below.
    std::unique_ptr<QcpReader> reader(new (std::nothrow) QcpReader(*ops, file));
    if (!reader) {
        ops->close(file);
        return HADREL_E_MEMORY;
    }
    int result = ParseQcp(reader->stream, &reader->info);
    if (result != HADREL_OK)
        return result;
    *handle = reader.release();
    return HADREL_OK;
}

extern "C" HADREL_API int EmQcpGetMediaDetails(HADREL_HANDLE handle, HADREL_MEDIA_DETAILS *details)
{
    if (!handle || !details)
        return HADREL_E_ARGUMENT;
    const QcpInfo &info = static_cast<QcpReader *>(handle)->info;
    // Cannot overflow: ParseQcp refuses counts above UINT32_MAX / 20 = 214748364. For example, 150
    // packets give 3000 ms.
    details->durationMs = info.packetCount * HADREL_PACKET_MS;
    details->packetCount = info.packetCount;
    details->codec = info.codec;
    return HADREL_OK;
}

extern "C" HADREL_API int EmQcpCloseFile(HADREL_HANDLE handle)
{
    if (!handle)
        return HADREL_E_ARGUMENT;
    // Destroying the stream member closes the file through the copied operations, so the caller's
    // close function must still be callable here.
    delete static_cast<QcpReader *>(handle);
    return HADREL_OK;
}
