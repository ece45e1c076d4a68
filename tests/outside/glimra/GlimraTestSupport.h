// Shared pieces of the codec library's tests: the library bound through the
// platform's loader, device-file streams, whole-picture decoding and
// ImageMagick as an independent reader of the same files.
#pragma once

#include <string>
#include <vector>

#include "glimra/Glimra.h"
#include "platform/windows.h"
#include "support/TestDevice.h"
#include "tools/common/Utf8.h"

namespace gt {

// Host folder of the pictures the build generated for these tests.
const std::string &FixtureDir();
std::string ReadHostFile(const std::string &hostPath);

// "Glimra.dll" as the system loads it.
class Library {
public:
    Library();
    ~Library();
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;

    bool Loaded() const { return m_module != nullptr; }
    template <typename Fn>
    Fn *Entry(const std::string &name) const
    {
        FARPROC proc = GetProcAddressW(m_module, Widen(name).c_str());
        return proc ? ProcAs<Fn *>(proc) : nullptr;
    }

private:
    HMODULE m_module;
};

// A kind-1 stream over a device file (read: open existing; write: create
// always).
class DeviceStream {
public:
    DeviceStream(const std::string &devicePath, bool write);
    ~DeviceStream();
    DeviceStream(const DeviceStream &) = delete;
    DeviceStream &operator=(const DeviceStream &) = delete;

    bool Opened() const { return m_stream.handle != INVALID_HANDLE_VALUE; }
    GLIMRA_STREAM *Get() { return &m_stream; }

private:
    GLIMRA_STREAM m_stream;
};

// A picture as a format's decoder delivered it.
struct Picture {
    int initResult = -1;
    int scanResult = 0;  // first failing ScanLines result, 0 when all rows came
    int rowsDelivered = 0;
    BITMAPINFOHEADER header{};
    std::vector<RGBQUAD> table;
    DWORD masks[3] = {};
    std::vector<std::vector<BYTE>> rows;  // delivery order
};

// Decodes a whole picture with the entries of `format` ("JPEG", "PNG",
// "BMP", "WBMP"); the request goes to DecodeSetDimension when given.
Picture Decode(const Library &library, const std::string &format, GLIMRA_STREAM *stream, int requestWidth = 0,
               int requestHeight = 0);

// The picture as R,G,B bytes, top row first.
std::vector<BYTE> ToRgb(const Picture &picture, bool bottomUp);
// ImageMagick's reading of a host file as R,G,B bytes, top row first.
std::vector<BYTE> OracleRgb(const std::string &hostPath);
// Largest difference between two equally long byte strings (256 when the
// lengths differ).
int MaxDifference(const std::vector<BYTE> &a, const std::vector<BYTE> &b);

// A test on a fresh device with the library loaded.
class GlimraTest : public DeviceTest {
protected:
    // Copies a generated picture into the device; returns its device path.
    std::string Place(const std::string &name, size_t keepBytes = std::string::npos);

    Library library;
};

}  // namespace gt
