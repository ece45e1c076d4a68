// What the tests of a compose hand-off share: a host map of the test's own,
// the request file as the outside composer reads it, and the messaging
// call the hand-off recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/mapi.h"
#include "platform/testing.h"
#include "support/LaunchJournal.h"
#include "support/TestDevice.h"

namespace composer_test {

constexpr char kComposerProgram[] = "\\Windows\\Quiller.exe";
constexpr char kRequestPath[] = "\\My Documents\\UAContents\\ReComposer.tmp";
constexpr char kRequestHostPath[] = "My Documents/UAContents/ReComposer.tmp";

// TESSALY_HOSTMAP naming a map of only these lines for as long as the
// holder lives: without a line for "\Windows\tmail.exe" the messaging
// application is one of the device's journalled programs, so a compose call
// never brings up a host of its own.
class ComposerHostMap {
public:
    ComposerHostMap(const std::string &folder, const std::vector<std::string> &lines)
    {
        if (const char *old = std::getenv("TESSALY_HOSTMAP"))
            m_old = old;
        const std::string path = folder + "/composer-hostmap.txt";
        std::ofstream map(path);
        map << "# compose hand-off tests\n";
        for (const std::string &line : lines)
            map << line << "\n";
        setenv("TESSALY_HOSTMAP", path.c_str(), 1);
    }
    ~ComposerHostMap()
    {
        if (m_old)
            setenv("TESSALY_HOSTMAP", m_old->c_str(), 1);
        else
            unsetenv("TESSALY_HOSTMAP");
    }
    ComposerHostMap(const ComposerHostMap &) = delete;
    ComposerHostMap &operator=(const ComposerHostMap &) = delete;

private:
    std::optional<std::string> m_old;
};

// One field of the request file, encoded here on its own: the count of
// UTF-16 units, 32-bit little-endian, then the units, low byte first.
inline std::string RequestField(const std::u16string &text)
{
    std::string bytes;
    const uint32_t count = uint32_t(text.size());
    for (int shift = 0; shift < 32; shift += 8)
        bytes += char(count >> shift);
    for (char16_t unit : text) {
        bytes += char(unit & 0xFF);
        bytes += char(unit >> 8);
    }
    return bytes;
}

inline std::string RequestFile(const std::vector<std::u16string> &fields)
{
    std::string bytes;
    for (const std::u16string &field : fields)
        bytes += RequestField(field);
    return bytes;
}

// The messaging call this thread made last, as the messaging host reads it.
inline MAILHOST_REQUEST LastComposeCall()
{
    MAILHOST_REQUEST request;
    EXPECT_EQ(MailHost_ReadRequest(Test_LastMailCallSequence(), &request), S_OK);
    EXPECT_EQ(request.call, MAILHOST_COMPOSEMESSAGE);
    return request;
}

}  // namespace composer_test
