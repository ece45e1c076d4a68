/*
 * Builds push messages as raw octet strings, hands them to the current test device, and reads them
 * back either through a push router or by listing the spool folder. The two builders share one
 * layout and differ only in a leading octet. Failures inside these helpers are reported with
 * EXPECT, so the calling test carries on.
 */
#include "PushTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/testing.h"

namespace {

// Writes seven bits per octet, highest group first, with the top bit set on every octet but the
// last. For example, 300 gives 0x82 0x2C, and 0 still gives one octet.
std::string Uintvar(size_t value)
{
    std::string out(1, char(value & 0x7F));
    while (value >>= 7)
        out.insert(out.begin(), char(0x80 | (value & 0x7F)));
    return out;
}

}  // namespace

std::string ConnectionOrientedPush(const std::string &headers, const std::string &body)
{
    return std::string("\x06", 1) + Uintvar(headers.size()) + headers + body;
}

std::string ConnectionlessPush(const std::string &headers, const std::string &body)
{
    return "\x2A" + ConnectionOrientedPush(headers, body);
}

std::optional<TakenPush> TakePush(HPUSHROUTER router)
{
    PUSHMSG message = {};
    message.cbSize = sizeof(message);
    if (FAILED(PushRouter_GetMessage(router, &message)))
        return std::nullopt;
    // The strings copy the octets here because the message's buffers are released just below.
    TakenPush taken{message.dwFlags, message.dwTransactionId,
                    std::string(reinterpret_cast<char *>(message.pbHeaders), message.cbHeaders),
                    std::string(reinterpret_cast<char *>(message.pbBody), message.cbBody)};
    EXPECT_EQ(PushRouter_FreeMessage(&message), S_OK);
    return taken;
}

std::string Submit(const std::string &push)
{
    std::string name;
    EXPECT_EQ(Test_SubmitPush(nullptr, push, &name), DWORD(ERROR_SUCCESS));
    return name;
}

std::string SpoolFolder()
{
    return Test_GetDevice() + "/push";
}

std::vector<std::string> SpoolFiles()
{
    std::vector<std::string> names;
    std::error_code ec;
    // With an error code passed in, a spool folder that does not exist gives an empty list instead
    // of an exception.
    for (const auto &entry : std::filesystem::directory_iterator(SpoolFolder(), ec))
        if (entry.path().filename() != ".sequence")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
