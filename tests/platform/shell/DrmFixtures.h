// Builders of DRM messages and rights objects as a sender writes them, and
// small file helpers of the DRM tests.
#pragma once

#include <string>

#include "platform/testing.h"
#include "platform/windows.h"
#include "support/TestDevice.h"
#include "tools/common/Utf8.h"

namespace drmtest {

// A JPEG-like body with NULs, CR LF and a line that looks like a delimiter.
inline const char kJpegBytes[] = "\xFF\xD8\xFF\xE0\0\x10JFIF\0body\r\n--not-a-boundary\xFF\xD9";
inline const std::string kJpeg(kJpegBytes, sizeof(kJpegBytes) - 1);

struct MessagePart {
    std::string type;
    std::string encoding;  // empty: no Content-Transfer-Encoding line
    std::string body;      // already encoded
};

inline std::string Message(const std::vector<MessagePart> &parts, const std::string &boundary = "boundary-1")
{
    std::string out;
    for (const MessagePart &part : parts) {
        out += "--" + boundary + "\r\nContent-Type: " + part.type + "\r\n";
        if (!part.encoding.empty())
            out += "Content-Transfer-Encoding: " + part.encoding + "\r\n";
        out += "\r\n" + part.body + "\r\n";
    }
    return out + "--" + boundary + "--\r\n";
}

inline std::string ForwardLock(const std::string &type, const std::string &data)
{
    return Message({{type, "binary", data}});
}

// A rights object granting `permissions` (the inner XML of o-ex:permission).
inline std::string Rights(const std::string &permissions, const std::string &uid = "cid:asset-1@example.com")
{
    return "<?xml version=\"1.0\"?>\n"
           "<o-ex:rights xmlns:o-ex=\"http://odrl.net/1.1/ODRL-EX\" xmlns:o-dd=\"http://odrl.net/1.1/ODRL-DD\">"
           "<o-ex:context><o-dd:version>1.0</o-dd:version></o-ex:context>"
           "<o-ex:agreement><o-ex:asset><o-ex:context><o-dd:uid>" +
           uid + "</o-dd:uid></o-ex:context></o-ex:asset><o-ex:permission>" + permissions +
           "</o-ex:permission></o-ex:agreement></o-ex:rights>";
}

inline std::string Combined(const std::string &rights, const std::string &type, const std::string &data)
{
    return Message({{"application/vnd.oma.drm.rights+xml", "binary", rights}, {type, "binary", data}});
}

inline std::string Base64(const std::string &bytes)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = unsigned(uint8_t(bytes[i])) << 16 | unsigned(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
        out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], kAlphabet[v & 63]};
        if (out.size() % 76 == 72)
            out += "\r\n";
    }
    if (i + 1 == bytes.size()) {
        unsigned v = unsigned(uint8_t(bytes[i])) << 16;
        out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        unsigned v = unsigned(uint8_t(bytes[i])) << 16 | unsigned(uint8_t(bytes[i + 1])) << 8;
        out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], '='};
    }
    return out;
}

// Reads a protected file through a content handle; "<failed>" when it does not open.
inline std::string ReadContent(LPCWSTR path)
{
    HANDLE file = INVALID_HANDLE_VALUE;
    if (FAILED(FileDrmCreateFile(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr, &file)))
        return "<failed>";
    std::string out;
    char buf[7];
    DWORD got = 0;
    while (ReadFile(file, buf, sizeof(buf), &got, nullptr) && got > 0)
        out.append(buf, got);
    CloseHandle(file);
    return out;
}

// The window the tests name as owner of the boxes the DRM calls raise: never
// a real one, only compared.
inline HWND Owner()
{
    return reinterpret_cast<HWND>(uintptr_t(0x1234));
}

}  // namespace drmtest
