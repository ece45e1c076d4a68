/*
 * Moves whole files between disk and memory with one read or write call, and inflates gzip data
 * held in memory. A failure or a short transfer gives no result or false, without a reason. A
 * caller reads first, asks IsGzip and then passes the same bytes to Gunzip.
 */
#include "DeviceFile.h"

#include <zlib.h>

#include "platform/files.h"
#include "platform/holders.h"
#include "platform/kernel.h"

namespace vextor {

namespace {

// Serves one Run: the stream is not reset afterwards.
class Inflater {
public:
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer.
    Inflater() { m_ok = inflateInit2(&m_stream, 16 + MAX_WBITS) == Z_OK; }
    ~Inflater()
    {
        if (m_ok)
            inflateEnd(&m_stream);
    }
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;

    std::optional<std::string> Run(const std::string &in)
    {
        if (!m_ok)
            return std::nullopt;
        std::string out;
        m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.data()));
        m_stream.avail_in = static_cast<uInt>(in.size());
        char chunk[16384];
        for (;;) {
            m_stream.next_out = reinterpret_cast<Bytef *>(chunk);
            m_stream.avail_out = sizeof chunk;
            int rc = inflate(&m_stream, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END)
                return std::nullopt;
            out.append(chunk, sizeof chunk - m_stream.avail_out);
            // Checked after each chunk, so a small file that inflates enormously is stopped at
            // most one chunk past the limit.
            if (out.size() > kMaxDrawingBytes)
                return std::nullopt;
            if (rc == Z_STREAM_END)
                return out;
            // A full output chunk may mean that more output is waiting inside zlib, so used-up
            // input is an error just when the chunk has room left.
            if (m_stream.avail_in == 0 && m_stream.avail_out != 0)
                return std::nullopt;  // truncated
        }
    }

private:
    z_stream m_stream{};
    bool m_ok = false;
};

}  // namespace

std::optional<std::string> ReadDeviceFile(LPCWSTR path)
{
    FileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file)
        return std::nullopt;
    DWORD high = 0;
    DWORD size = GetFileSize(file.Get(), &high);
    if (size == INVALID_FILE_SIZE || high != 0 || size > kMaxDrawingBytes)
        return std::nullopt;
    std::string bytes(size, '\0');
    DWORD read = 0;
    // An empty file needs no read and gives an empty string, which differs from a failure.
    if (size && (!ReadFile(file.Get(), bytes.data(), size, &read, nullptr) || read != size))
        return std::nullopt;
    return bytes;
}

bool WriteDeviceFile(LPCWSTR path, const std::string &bytes)
{
    FileHandle file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    DWORD written = 0;
    return WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

bool IsGzip(const std::string &bytes)
{
    // The casts matter where char is signed: 0x8b would otherwise compare as a negative number.
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
           static_cast<unsigned char>(bytes[1]) == 0x8b;
}

std::optional<std::string> Gunzip(const std::string &bytes)
{
    Inflater inflater;
    return inflater.Run(bytes);
}

}  // namespace vextor
