// The QCP reader library called through the loader, reading through the
// C runtime stream calls (counted, to see every stream it opens closed).
#include <string>

#include "QcpFixture.h"
#include "hadrel/Hadrel.h"
#include "platform/crt.h"
#include "platform/windows.h"
#include "support/TestDevice.h"

namespace {

// Plain globals, because the library is handed bare function pointers that carry no test object.
int g_opens = 0;
int g_closes = 0;

CRT_FILE *CountingOpen(const char *path, const char *mode)
{
    CRT_FILE *file = Crt_fopen(path, mode);
    // Only successful opens count, since a failed one leaves no stream to close.
    g_opens += file != nullptr;
    return file;
}

int CountingClose(CRT_FILE *file)
{
    ++g_closes;
    return Crt_fclose(file);
}

const HADREL_FILE_OPS kOps = {CountingOpen, Crt_fseek, Crt_fread, CountingClose, Crt_ftell};

class QcpReaderTest : public DeviceTest {
protected:
    void SetUp() override
    {
        // The counters outlive a single test, so each test starts them from zero.
        g_opens = g_closes = 0;
        m_module = LoadLibraryW(u"Hadrel.dll");
        ASSERT_NE(m_module, nullptr);
        m_open = ProcAs<HADREL_OPEN_FILE_PROC>(GetProcAddressA(m_module, "EmQcpOpenFile"));
        m_details = ProcAs<HADREL_GET_MEDIA_DETAILS_PROC>(GetProcAddressA(m_module, "EmQcpGetMediaDetails"));
        m_close = ProcAs<HADREL_CLOSE_FILE_PROC>(GetProcAddressA(m_module, "EmQcpCloseFile"));
        ASSERT_TRUE(m_open && m_details && m_close);
    }
    void TearDown() override
    {
        // TearDown also runs after a failed assertion in SetUp, when the module may never have
        // loaded.
        if (m_module)
            FreeLibrary(m_module);
        // A refused file gives the caller no handle to close, so this balance also shows that a
        // failing open closed its own stream.
        EXPECT_EQ(g_opens, g_closes) << "every opened stream is closed";
    }

    // The result of the open; the details when it succeeded.
    int Read(const std::string &bytes, HADREL_MEDIA_DETAILS *details)
    {
        device.WriteFile("sounds/s.qcp", bytes);
        // The non-null start value makes the null check below meaningful: the open itself must
        // clear the handle when it fails.
        HADREL_HANDLE handle = reinterpret_cast<HADREL_HANDLE>(1);
        int result = m_open(&handle, "\\sounds\\s.qcp", &kOps);
        if (result != HADREL_OK) {
            EXPECT_EQ(handle, nullptr);
            return result;
        }
        EXPECT_EQ(m_details(handle, details), HADREL_OK);
        // Closing here lets the next case rewrite the same file and keeps the open and close
        // counts level.
        EXPECT_EQ(m_close(handle), HADREL_OK);
        return result;
    }

    HMODULE m_module = nullptr;
    HADREL_OPEN_FILE_PROC m_open = nullptr;
    HADREL_GET_MEDIA_DETAILS_PROC m_details = nullptr;
    HADREL_CLOSE_FILE_PROC m_close = nullptr;
};

// Without a "vrat" chunk the count is the data size divided by the packet size, rounded down: 23 *
// 7 + 22 = 183 bytes at 23 a packet gives 7. With one, its count is used even if the data
// disagrees, as with 250 against 40 packets of data, and a count of 0 is accepted.
TEST_F(QcpReaderTest, DetailsFollowTheCodecAndThePacketCount)
{
    struct Case {
        const char *name;
        QcpDesc desc;
        uint32_t codec, packets;
    };
    const Case cases[] = {
        {"evrc from data size", {QcpCodec::Evrc, 23, std::nullopt, 23 * 50, ""}, 48, 50},
        {"qcelp first guid", {QcpCodec::Qcelp1, 35, std::nullopt, 35 * 150, ""}, 32, 150},
        {"qcelp second guid", {QcpCodec::Qcelp2, 35, std::nullopt, 35 * 3, ""}, 32, 3},
        {"smv", {QcpCodec::Smv, 23, std::nullopt, 23 * 10, ""}, 64, 10},
        {"a part packet is not counted", {QcpCodec::Evrc, 23, std::nullopt, 23 * 7 + 22, ""}, 48, 7},
        {"vrat count wins over data size", {QcpCodec::Evrc, 23, 250u, 23 * 40, ""}, 48, 250},
        {"vrat holds a zero-length sound", {QcpCodec::Qcelp1, 35, 0u, 0, ""}, 32, 0},
        {"odd chunk before fmt is padded", {QcpCodec::Evrc, 23, std::nullopt, 23 * 4, RiffChunk("labl", "abc")}, 48, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HADREL_MEDIA_DETAILS details{};
        ASSERT_EQ(Read(MakeQcp(c.desc), &details), HADREL_OK);
        EXPECT_EQ(details.codec, c.codec);
        EXPECT_EQ(details.packetCount, c.packets);
        // A packet lasts 20 ms, so 50 packets must report 1000 ms.
        EXPECT_EQ(details.durationMs, c.packets * 20);
    }
}

// Replaces the four bytes at `at` with a little-endian value.
std::string Patched(std::string bytes, size_t at, uint32_t value)
{
    // The string was taken by value, so the caller's good file stays intact for the next case. A
    // value of 100 is written as 64 00 00 00 in hex.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

TEST_F(QcpReaderTest, MalformedFilesAreRefused)
{
    // The default file is 1328 bytes: 12 of header, 158 for "fmt " and 1158 for "data". Its RIFF
    // size is therefore 1320.
    const std::string good = MakeQcp({});
    // The 12-byte RIFF header and the 4-byte tag come before this word.
    const size_t fmtSize = 16;  // the "fmt " chunk's size word
    // RIFF header, "fmt " header, "fmt " body and the "data" tag, which makes 174. It holds only
    // while nothing stands between the two chunks.
    const size_t dataSize = 12 + 8 + 150 + 4;
    struct Case {
        const char *name;
        std::string bytes;
    };
    // Each case breaks one rule. A "fmt " size of 0xFFFFFFF0 added to its body offset of 20 wraps
    // to 4 in 32 bits, so a bounds check done by plain 32-bit addition would let it pass. A packet
    // size of 0 would become a divisor when no "vrat" supplies the count. At 20 ms each,
    // 0xFFFFFFFF packets last longer than 32 bits of milliseconds can hold.
    const Case cases[] = {
        {"empty", ""},
        {"shorter than the RIFF header", good.substr(0, 10)},
        {"not RIFF", "RIFX" + good.substr(4)},
        {"a WAVE file", good.substr(0, 8) + "WAVE" + good.substr(12)},
        {"cut inside fmt", good.substr(0, 60)},
        {"cut inside data", good.substr(0, good.size() - 5)},
        {"RIFF size past the file", Patched(good, 4, 0x7FFFFFF0)},
        {"fmt past the RIFF body", Patched(good, fmtSize, 0xFFFFFFF0)},
        {"fmt too short", Patched(good, fmtSize, 100)},
        {"data past the RIFF body", Patched(good, dataSize, 23 * 51)},
        {"unknown codec", MakeQcp({QcpCodec::Unknown, 23, std::nullopt, 23, ""})},
        {"no packet size and no vrat", MakeQcp({QcpCodec::Evrc, 0, std::nullopt, 23, ""})},
        {"count too long to time", MakeQcp({QcpCodec::Evrc, 23, 0xFFFFFFFFu, 0, ""})},
        {"short vrat", MakeQcp({QcpCodec::Evrc, 23, std::nullopt, 0, RiffChunk("vrat", "1234")})},
    };
    // Checks the offset worked out by hand, so that a change to the fixture's layout fails here
    // instead of patching the wrong bytes.
    ASSERT_EQ(good.substr(dataSize - 4, 4), "data");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HADREL_MEDIA_DETAILS details{};
        int result = Read(c.bytes, &details);
        // Either code will do, because damage may show up as a short read or as an impossible
        // size.
        EXPECT_TRUE(result == HADREL_E_FORMAT || result == HADREL_E_READ) << result;
    }
}

TEST_F(QcpReaderTest, BadArgumentsAndMissingFiles)
{
    HADREL_HANDLE handle = nullptr;
    HADREL_FILE_OPS noTell = kOps;
    // One missing callback is enough for the whole table to be refused.
    noTell.tell = nullptr;
    EXPECT_EQ(m_open(nullptr, "\\a.qcp", &kOps), HADREL_E_ARGUMENT);
    EXPECT_EQ(m_open(&handle, nullptr, &kOps), HADREL_E_ARGUMENT);
    EXPECT_EQ(m_open(&handle, "\\a.qcp", nullptr), HADREL_E_ARGUMENT);
    EXPECT_EQ(m_open(&handle, "\\a.qcp", &noTell), HADREL_E_ARGUMENT);
    // With valid arguments the failure moves on to the file itself and has its own code.
    EXPECT_EQ(m_open(&handle, "\\missing.qcp", &kOps), HADREL_E_OPEN);
    EXPECT_EQ(handle, nullptr);
    HADREL_MEDIA_DETAILS details{};
    EXPECT_EQ(m_details(nullptr, &details), HADREL_E_ARGUMENT);
    EXPECT_EQ(m_close(nullptr), HADREL_E_ARGUMENT);
}

TEST_F(QcpReaderTest, TheStreamStaysOpenUntilClose)
{
    device.WriteFile("s.qcp", MakeQcp({}));
    HADREL_HANDLE handle = nullptr;
    ASSERT_EQ(m_open(&handle, "\\s.qcp", &kOps), HADREL_OK);
    // Exactly one stream is opened, and the handle keeps it until the close call.
    EXPECT_EQ(g_opens, 1);
    EXPECT_EQ(g_closes, 0);
    EXPECT_EQ(m_close(handle), HADREL_OK);
    EXPECT_EQ(g_closes, 1);
}

}  // namespace
