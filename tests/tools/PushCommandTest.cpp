// tessaly push: a file handed to the device as a push from the network.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/testing.h"
#include "platform/windows.h"
#include "support/TestDevice.h"

using namespace std::string_literals;

namespace {

// Runs the push tool against a fresh test device and checks three things: its exit code and
// output, the numbered files left in the device's push folder, and what a router open in the test
// process receives. The helpers write the input under the device root, run the tool into out and
// err, and read the folder back, so each Run replaces the text the next checks look at.
class PushCommand : public DeviceTest {
protected:
    std::string HostFile(const std::string &name, const std::string &bytes)
    {
        std::string path = device.Root() + "/" + name;
        // The unnamed stream closes at the end of this statement, so the bytes are on disk before
        // the tool reads them.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    int Run(const std::string &args)
    {
        return RunTool(device.Root(), "tessaly push " + args, &out, &err);
    }

    std::string SpoolFile(const std::string &name)
    {
        // A missing file reads as an empty string, so a comparison with expected bytes fails
        // instead of throwing.
        std::ifstream in(device.Root() + "/push/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    bool SpoolEmpty()
    {
        // With the error code a missing push folder yields no entries and counts as empty; names
        // starting with a dot are ignored.
        std::error_code ec;
        for (const auto &entry : std::filesystem::directory_iterator(device.Root() + "/push", ec))
            if (entry.path().filename().string()[0] != '.')
                return false;
        return true;
    }

    std::string out, err;
};

TEST_F(PushCommand, BareMmsPduIsWrappedAndReachesTheRouter)
{
    HPUSHROUTER router = nullptr;
    HANDLE event = nullptr;
    // Opened before the tool runs, so the router is already listening when the push arrives.
    ASSERT_EQ(PushRouter_Open(PUSH_MMS_CONTENT_TYPE, nullptr, &router, &event), S_OK);
    const std::string pdu = "\x8C\x82\x98T1\0\x8D\x93\x83http://mmsc/1\0"s;

    ASSERT_EQ(Run(HostFile("notification.mms", pdu)), 0) << err;
    EXPECT_EQ(out, "queued 000000000001.push\n");
    // The third byte counts the header bytes after it: 3, for BE AF 84. The PDU follows unchanged.
    EXPECT_EQ(SpoolFile("000000000001.push"), "\x00\x06\x03\xBE\xAF\x84"s + pdu);
    // Another process's arrival wakes this process's router, in its time.
    EXPECT_EQ(WaitForSingleObject(event, 10000), WAIT_OBJECT_0);

    PUSHMSG message = {};
    message.cbSize = sizeof(message);
    ASSERT_EQ(PushRouter_GetMessage(router, &message), S_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(message.pbBody), message.cbBody), pdu);
    EXPECT_EQ(message.dwFlags, PUSHMSG_CONNECTIONLESS);
    PushRouter_FreeMessage(&message);
    PushRouter_Close(router);
}

TEST_F(PushCommand, WspPushIsSpooledAsItIs)
{
    // 0x1E is 30: 16 bytes of content type with its NUL, 2 for AF 82, 12 for the X-Note pair. The
    // body starts at <si/>.
    const std::string push = "\x06\x1Etext/vnd.wap.si\0\xAF\x82" "X-Note\0kept\0<si/>"s;
    ASSERT_EQ(Run(HostFile("si.push", push)), 0) << err;
    EXPECT_EQ(out, "queued 000000000001.push\n");
    EXPECT_EQ(SpoolFile("000000000001.push"), push);
    ASSERT_EQ(Run(HostFile("mms.push", "\x2A\x06\x01\xBE" "body"s)), 0) << err;
    EXPECT_EQ(out, "queued 000000000002.push\n");
}

TEST_F(PushCommand, RefusesWhatIsNoPush)
{
    // Exit 1 is for a file that was read but refused, 2 for an unreadable file or wrong usage.
    // "cut" announces 9 header bytes but holds one.
    struct Case {
        std::string args;
        int exit;
        std::string err;
    } cases[] = {
        {HostFile("text", "hello\n"), 1, "push: not a push or MMS PDU\n"},
        {HostFile("short", "\x8C"), 1, "push: not a push or MMS PDU\n"},
        {HostFile("cut", "\x2A\x06\x09\xBE"), 1, "push: not a push or MMS PDU\n"},
        {HostFile("big", "\x8C\x84" + std::string(PUSH_MAX_BYTES, 'x')), 1, "push: larger than 65536 bytes\n"},
        {device.Root() + "/missing", 2, "push: cannot read " + device.Root() + "/missing\n"},
        {"", 2, "tessaly push: missing FILE\nusage: tessaly push FILE\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(Run(c.args), c.exit);
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(out, "");
    }
    EXPECT_TRUE(SpoolEmpty());
}

}  // namespace
