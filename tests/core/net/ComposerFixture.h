// What the tests of a compose hand-off share: a program that cannot start,
// the request file as the outside composer reads it, and the messaging
// call the hand-off recorded. Their devices keep the messaging host to the
// journal (JournalHostMap), so a compose call never brings up a host.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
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

// Points TESSALY_HOSTMAP at a map of one line that maps the device program
// to a host program nowhere to be found, so that every start of it fails.
// The fixture's JournalHostMap puts the variable back afterwards.
inline void MapToMissingProgram(const std::string &folder, const std::string &program)
{
    const std::string path = folder + "/missing-hostmap.txt";
    std::ofstream(path) << program << " = no-such-host-program\n";
    setenv("TESSALY_HOSTMAP", path.c_str(), 1);
}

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
