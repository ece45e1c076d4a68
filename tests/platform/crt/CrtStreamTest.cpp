/*
 * Tests the Crt_ stream functions against files of a test device: open modes, line-end
 * translation, wide output, positions, buffering and path rules. Most tests write or prepare a
 * file through the device fixture, run a stream over it and compare the bytes on disk or the text
 * read back. A small owner class closes streams at scope end, and the inner scopes matter, since
 * buffered output is only sure to be on disk after the close. Returned counts are in the caller's
 * characters, while positions are in bytes on disk.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/testing.h"
#include "platform/windows.h"
#include "support/TestDevice.h"

namespace fs = std::filesystem;

namespace {

// Closes a stream the test left open; tests that check the close result call
// Close themselves.
class Stream {
public:
    // Takes over the stream; null is accepted, so a failed open can be held and tested.
    explicit Stream(CRT_FILE *file) : m_file(file) {}
    ~Stream()
    {
        if (m_file)
            Crt_fclose(m_file);
    }
    Stream(const Stream &) = delete;
    Stream &operator=(const Stream &) = delete;

    CRT_FILE *Get() const { return m_file; }
    int Close()
    {
        CRT_FILE *file = m_file;
        // Cleared before the result is known, so the destructor does not close the stream a second
        // time, even when closing failed.
        m_file = nullptr;
        return Crt_fclose(file);
    }

private:
    CRT_FILE *m_file;
};

std::string Read(CRT_FILE *file, size_t bytes)
{
    std::string out(bytes, '\0');
    // Shrinks to what was delivered, so asking for more than is left simply returns the rest.
    out.resize(Crt_fread(out.data(), 1, bytes, file));
    return out;
}

using CrtStreamTest = DeviceTest;

TEST_F(CrtStreamTest, ModesOpenReadWriteAndCreateAsTheRuntimeDoes)
{
    struct Case {
        const char *mode;
        bool createsMissing;
        const char *readFirst;  // what reading 3 bytes of "abc" gives right after opening
        bool writes;
        const char *after;  // the file after writing "X"
    } cases[] = {
        {"r", false, "abc", false, "abc"},   {"rb", false, "abc", false, "abc"},
        {"r+", false, "abc", true, "Xbc"},   {"r+b", false, "abc", true, "Xbc"},
        {"rb+", false, "abc", true, "Xbc"},  {"w", true, "", true, "X"},
        {"wb", true, "", true, "X"},         {"w+", true, "", true, "X"},
        {"wb+", true, "", true, "X"},        {"a", true, "", true, "abcX"},
        {"ab", true, "", true, "abcX"},      {"a+", true, "abc", true, "abcX"},
        {"ab+", true, "abc", true, "abcX"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        // Mode strings are plain ASCII, so widening them char by char is exact.
        std::u16string wideMode(c.mode, c.mode + std::strlen(c.mode));
        {
            Stream missing(Crt_wfopen(u"\\missing.txt", wideMode.c_str()));
            EXPECT_EQ(missing.Get() != nullptr, c.createsMissing);
        }
        // Removes what a creating mode left behind, so that the next mode again starts without the
        // file.
        DeleteFileW(u"\\missing.txt");

        device.WriteFile("e.txt", "abc");
        {
            Stream file(Crt_fopen("\\e.txt", c.mode));
            ASSERT_NE(file.Get(), nullptr);
            // Empty has two causes: "w+" may read but has emptied the file, while "a" keeps "abc"
            // but may not read. "a+" reads from the start although it writes at the end.
            EXPECT_EQ(Read(file.Get(), 3), c.readFirst);
        }
        {
            Stream file(Crt_wfopen(u"\\e.txt", wideMode.c_str()));
            ASSERT_NE(file.Get(), nullptr);
            // A stream opened for reading takes no items, yet it still closes without error.
            EXPECT_EQ(Crt_fwrite("X", 1, 1, file.Get()), c.writes ? 1u : 0u);
            EXPECT_EQ(file.Close(), 0);
        }
        EXPECT_EQ(device.ReadFile("e.txt"), c.after);
    }
}

TEST_F(CrtStreamTest, ModesOutsideTheSetAreRefused)
{
    device.WriteFile("e.txt", "abc");
    for (const char *mode : {"", "x", "rw", "rbb", "r++", "rt", "wx", "b", "+r", "R", "r+b+", "a b"}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(Crt_fopen("\\e.txt", mode), nullptr);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
        std::u16string wide(mode, mode + std::strlen(mode));
        EXPECT_EQ(Crt_wfopen(u"\\e.txt", wide.c_str()), nullptr);
    }
    EXPECT_EQ(Crt_fopen("\\e.txt", nullptr), nullptr);
    // Modes like "wx" must be refused before the file is touched, or the content would already be
    // gone.
    EXPECT_EQ(device.ReadFile("e.txt"), "abc");
}

TEST_F(CrtStreamTest, TextModeTranslatesLineEndsBothWaysAndBinaryPassesBytes)
{
    {
        Stream text(Crt_wfopen(u"\\t.txt", u"w"));
        ASSERT_NE(text.Get(), nullptr);
        EXPECT_EQ(Crt_fputs("a\nb\n", text.Get()), 0);
        // The result counts the 4 characters given, not the 5 bytes stored: LF becomes CR LF, and
        // the lone CR stays as it is.
        EXPECT_EQ(Crt_fwrite("c\rd\n", 1, 4, text.Get()), 4u);
        EXPECT_EQ(Crt_fprintf(text.Get(), "%d\n", 42), 3);
        Stream binary(Crt_wfopen(u"\\b.bin", u"wb"));
        ASSERT_NE(binary.Get(), nullptr);
        EXPECT_EQ(Crt_fputs("a\nb\r\n", binary.Get()), 0);
    }
    EXPECT_EQ(device.ReadFile("t.txt"), "a\r\nb\r\nc\rd\r\n42\r\n");
    EXPECT_EQ(device.ReadFile("b.bin"), "a\nb\r\n");

    device.WriteFile("in.txt", "a\r\nb\rc\n\r\r\nend\r");
    Stream text(Crt_wfopen(u"\\in.txt", u"r"));
    ASSERT_NE(text.Get(), nullptr);
    // Only a CR directly before an LF is dropped: CR CR LF becomes CR LF, and the bare LF, the CR
    // before "c" and the final CR survive.
    EXPECT_EQ(Read(text.Get(), 64), "a\nb\rc\n\r\nend\r");
    Stream binary(Crt_wfopen(u"\\in.txt", u"rb"));
    ASSERT_NE(binary.Get(), nullptr);
    EXPECT_EQ(Read(binary.Get(), 64), "a\r\nb\rc\n\r\r\nend\r");
}

TEST_F(CrtStreamTest, LineEndsSplitAcrossBufferRefillsAndLongWritesSurvive)
{
    // CR LF pairs at every offset around the read-ahead boundaries.
    std::string disk;
    std::string expected;
    for (int i = 0; disk.size() < 20000; ++i) {
        // Line lengths run from 0 to 6, so with CR LF seven lines take 35 bytes. As 35 is odd, the
        // pairs fall differently at successive power-of-two boundaries.
        std::string line(size_t(i % 7), char('a' + i % 26));
        disk += line + "\r\n";
        expected += line + "\n";
    }
    device.WriteFile("long.txt", disk);
    {
        Stream in(Crt_wfopen(u"\\long.txt", u"r"));
        ASSERT_NE(in.Get(), nullptr);
        EXPECT_EQ(Read(in.Get(), disk.size()), expected);
        // Fewer characters were returned than bytes consumed; the position still includes each
        // dropped CR.
        EXPECT_EQ(Crt_ftell(in.Get()), long(disk.size()));
    }
    {
        Stream out(Crt_wfopen(u"\\copy.txt", u"w"));
        ASSERT_NE(out.Get(), nullptr);
        EXPECT_EQ(Crt_fwrite(expected.data(), 1, expected.size(), out.Get()), expected.size());
        EXPECT_EQ(Crt_ftell(out.Get()), long(disk.size()));
    }
    EXPECT_EQ(device.ReadFile("copy.txt"), disk);
}

TEST_F(CrtStreamTest, WideOutputIsStoredAsUtf8)
{
    // "Ærø 東京 " and U+1F600 as a surrogate pair.
    const std::u16string name = u"\u00C6r\u00F8 \u6771\u4EAC \xD83D\xDE00";
    const std::string utf8 = "\xC3\x86r\xC3\xB8 \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x98\x80";
    {
        Stream text(Crt_wfopen(u"\\w.txt", u"w"));
        ASSERT_NE(text.Get(), nullptr);
        // The result counts UTF-16 units: the name's 9, with the surrogate pair as 2, plus 5 for
        // "N:", ";", "7" and the newline make 14.
        EXPECT_EQ(Crt_fwprintf(text.Get(), u"N:%s;%d\n", name.c_str(), 7), int(name.size() + 5));
        EXPECT_EQ(Crt_fputws(u"\xD83D\xDE00\n", text.Get()), 0);
        // Narrow output goes out as given, not re-encoded.
        EXPECT_EQ(Crt_fputs("caf\xE9", text.Get()), 0);
        Stream binary(Crt_wfopen(u"\\w.bin", u"wb"));
        ASSERT_NE(binary.Get(), nullptr);
        EXPECT_EQ(Crt_fputws((name + u"\n").c_str(), binary.Get()), 0);
    }
    EXPECT_EQ(device.ReadFile("w.txt"), "N:" + utf8 + ";7\r\n\xF0\x9F\x98\x80\r\ncaf\xE9");
    EXPECT_EQ(device.ReadFile("w.bin"), utf8 + "\n");
}

TEST_F(CrtStreamTest, AppendWritesAtTheEndWhereverTheStreamWasMoved)
{
    device.WriteFile("log.txt", "one\r\n");
    Stream log(Crt_wfopen(u"\\log.txt", u"a"));
    ASSERT_NE(log.Get(), nullptr);
    EXPECT_EQ(Crt_ftell(log.Get()), 5);
    EXPECT_EQ(Crt_fputs("two\n", log.Get()), 0);
    // "two\n" takes 5 bytes with its CR, which moves the position from 5 to 10.
    EXPECT_EQ(Crt_ftell(log.Get()), 10);
    ASSERT_EQ(Crt_fseek(log.Get(), 0, SEEK_SET), 0);
    EXPECT_EQ(Crt_fputs("three", log.Get()), 0);
    EXPECT_EQ(log.Close(), 0);
    EXPECT_EQ(device.ReadFile("log.txt"), "one\r\ntwo\r\nthree");
}

TEST_F(CrtStreamTest, SeekAndTellCountBytesOnDisk)
{
    Stream file(Crt_wfopen(u"\\s.bin", u"wb+"));
    ASSERT_NE(file.Get(), nullptr);
    ASSERT_EQ(Crt_fputs("0123456789", file.Get()), 0);
    EXPECT_EQ(Crt_ftell(file.Get()), 10);
    ASSERT_EQ(Crt_fseek(file.Get(), 2, SEEK_SET), 0);
    EXPECT_EQ(Read(file.Get(), 3), "234");
    EXPECT_EQ(Crt_ftell(file.Get()), 5);
    ASSERT_EQ(Crt_fseek(file.Get(), -1, SEEK_CUR), 0);
    EXPECT_EQ(Crt_ftell(file.Get()), 4);
    ASSERT_EQ(Crt_fseek(file.Get(), -2, SEEK_END), 0);
    EXPECT_EQ(Read(file.Get(), 8), "89");

    // An unknown origin and a target before the start (10 - 11) both fail, and the position stays
    // at 10.
    EXPECT_EQ(Crt_fseek(file.Get(), 0, 7), -1);
    EXPECT_EQ(Crt_fseek(file.Get(), -11, SEEK_END), -1);
    EXPECT_EQ(Crt_ftell(file.Get()), 10);

    // Items are whole or not counted.
    ASSERT_EQ(Crt_fseek(file.Get(), 3, SEEK_SET), 0);
    char items[8];
    // Seven bytes remain from offset 3: three whole items of 2, and a last byte that is not
    // counted.
    EXPECT_EQ(Crt_fread(items, 2, 4, file.Get()), 3u);

    // Text mode counts the CR of each line end.
    Stream text(Crt_wfopen(u"\\s.txt", u"w+"));
    ASSERT_NE(text.Get(), nullptr);
    ASSERT_EQ(Crt_fputs("ab\ncd", text.Get()), 0);
    EXPECT_EQ(Crt_ftell(text.Get()), 6);
    ASSERT_EQ(Crt_fseek(text.Get(), 0, SEEK_SET), 0);
    EXPECT_EQ(Read(text.Get(), 3), "ab\n");
    // Three characters were returned, but "ab" and CR LF take 4 bytes.
    EXPECT_EQ(Crt_ftell(text.Get()), 4);
    EXPECT_EQ(Read(text.Get(), 3), "cd");
}

TEST_F(CrtStreamTest, UpdateStreamsSwitchBetweenReadingAndWriting)
{
    device.WriteFile("u.txt", "abcdef");
    {
        Stream file(Crt_wfopen(u"\\u.txt", u"r+b"));
        ASSERT_NE(file.Get(), nullptr);
        ASSERT_EQ(Crt_fputs("12", file.Get()), 0);
        // The read sees the file after the pending write.
        EXPECT_EQ(Read(file.Get(), 2), "cd");
        EXPECT_EQ(Crt_ftell(file.Get()), 4);
        // Writing after reading lands where reading stopped, not after the read-ahead.
        ASSERT_EQ(Crt_fputs("Z", file.Get()), 0);
        // "Z" replaced "e" at offset 4, so reading goes on at 5 and finds only "f".
        EXPECT_EQ(Read(file.Get(), 8), "f");
        EXPECT_EQ(file.Close(), 0);
    }
    EXPECT_EQ(device.ReadFile("u.txt"), "12cdZf");

    Stream file(Crt_wfopen(u"\\v.txt", u"w+"));
    ASSERT_NE(file.Get(), nullptr);
    ASSERT_EQ(Crt_fputs("line\n", file.Get()), 0);
    ASSERT_EQ(Crt_fseek(file.Get(), 0, SEEK_SET), 0);
    EXPECT_EQ(Read(file.Get(), 16), "line\n");
}

TEST_F(CrtStreamTest, CloseReportsAFlushTheFileRefused)
{
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the size limit raises SIGXFSZ, which by default ends the process; ignored, it
    // lets the write fail with an error instead.
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    Stream file(Crt_wfopen(u"\\full.bin", u"wb"));
    ASSERT_NE(file.Get(), nullptr);
    // Buffered, so the write itself succeeds; the file refuses it on close.
    EXPECT_EQ(Crt_fwrite(std::string(200, 'x').data(), 1, 200, file.Get()), 200u);
    struct rlimit small = saved;
    // Only the soft limit is lowered, so it can be raised again without privileges.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked after the limit and the handler are restored, since both
    // apply to the whole test process.
    int closed = file.Close();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(closed, EOF);
}

TEST_F(CrtStreamTest, PathsAreDevicePathsAndFailuresAreTold)
{
    std::string outside = device.Root() + "/outside.txt";
    EXPECT_EQ(Crt_wfopen(u"\\..\\outside.txt", u"w"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_NAME));
    EXPECT_EQ(Crt_fopen("..\\outside.txt", "a"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_NAME));
    EXPECT_FALSE(fs::exists(outside));

    EXPECT_EQ(Crt_wfopen(u"\\missing.txt", u"r"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    // "w" creates a missing file but not a missing folder, and the error tells the two apart.
    EXPECT_EQ(Crt_fopen("\\Nowhere\\new.txt", "w"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(Crt_fclose(nullptr), EOF);
}

TEST_F(CrtStreamTest, NarrowPathsAreInTheAnsiCodePage)
{
    // 0xE9 is "é" in the device's ANSI code page.
    {
        Stream out(Crt_fopen("\\Caf\xE9.bin", "wb"));
        ASSERT_NE(out.Get(), nullptr);
        // The bytes include 0, 0xFF, LF and CR, which text handling or a mistaken end-of-file test
        // could alter.
        const unsigned char header[] = {'Q', 0, 0xFF, '\n', '\r', 7};
        EXPECT_EQ(Crt_fwrite(header, 2, 3, out.Get()), 3u);
    }
    // On the host the name is stored in UTF-8, where the single byte 0xE9 becomes C3 A9.
    ASSERT_TRUE(fs::exists(device.Host("Caf\xC3\xA9.bin")));

    // 0xC9 is the capital of 0xE9, so the lookup must ignore case beyond ASCII too.
    Stream in(Crt_fopen("\\CAF\xC9.BIN", "rb"));
    ASSERT_NE(in.Get(), nullptr);
    ASSERT_EQ(Crt_fseek(in.Get(), 0, SEEK_END), 0);
    EXPECT_EQ(Crt_ftell(in.Get()), 6);
    ASSERT_EQ(Crt_fseek(in.Get(), 2, SEEK_SET), 0);
    unsigned char tail[4] = {};
    EXPECT_EQ(Crt_fread(tail, 1, sizeof(tail), in.Get()), 4u);
    EXPECT_EQ(tail[0], 0xFF);
    EXPECT_EQ(tail[1], '\n');
    EXPECT_EQ(tail[2], '\r');
    EXPECT_EQ(tail[3], 7);
    EXPECT_EQ(Crt_fread(tail, 1, 1, in.Get()), 0u);
}

}  // namespace
