// Encoded-string values of the MMS encapsulation (a text with an optional
// character set) and their conversion to UTF-8 through iconv.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace mms {

// MIBenums the system writes or treats specially.
constexpr uint32_t kMibAscii = 3;
constexpr uint32_t kMibLatin1 = 4;
constexpr uint32_t kMibUtf8 = 106;
constexpr uint32_t kMibUcs2 = 1000;
constexpr uint32_t kMibUtf16Be = 1013;
constexpr uint32_t kMibUtf16Le = 1014;
constexpr uint32_t kMibUtf16 = 1015;

struct EncodedText {
    // The text's octets without their Quote and terminating NUL.
    std::string bytes;
    // MIBenum of the charset; none for a plain Text-string.
    std::optional<uint32_t> charset;

    bool operator==(const EncodedText &) const = default;
};

// A plain Text-string of ASCII text, else the text marked as UTF-8.
EncodedText Utf8Text(std::string utf8);

// Whether the charset's characters are 16-bit units, so its text may hold
// NUL octets.
bool IsWideCharset(uint32_t mibenum);

// What an octet that is not valid in the text's charset becomes.
enum class BadOctet {
    Escape,   // the four characters \xNN
    Replace,  // U+FFFD
};

// The text in UTF-8. UCS-2 and UTF-16 are big-endian unless a byte-order
// mark says otherwise; a plain text, or one in a charset the system does
// not convert, is taken as UTF-8 when it is valid UTF-8, else ISO-8859-1.
std::string ToUtf8(const EncodedText &text, BadOctet bad);

}  // namespace mms
