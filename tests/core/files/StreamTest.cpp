/*
 * Checks the stream layer, which puts one set of read, write, seek and close calls over memory
 * buffers, files and DRM-protected files. A stream's kind decides how a call acts: 1 is a file, 2
 * a memory buffer, and any other kind makes the calls do nothing. The two real kinds differ at the
 * edges, mainly in how a seek outside the data or from an unknown origin ends. File tests put
 * content on the device, open it in some mode and compare the bytes and the position; the DRM
 * tests also watch the remaining use counts and the error journal. An opened stream keeps its file
 * in use until Stream_Close.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/files/Stream.h"
#include "platform/testing.h"
#include "support/TestDevice.h"

namespace {

class StreamTest : public DeviceTest {};

// Reads from the start wherever the position was, and leaves it at the end. The text is first
// sized to the whole stream and then cut to the count really read, so a short read shows up as a
// shorter text.
std::string ReadAll(IO_STREAM *stream)
{
    std::string text(Stream_GetSize(stream), '\0');
    Stream_Seek(stream, STREAM_SEEK_SET, 0);
    text.resize(Stream_Read(stream, text.data(), static_cast<DWORD>(text.size())));
    return text;
}

DWORD Write(IO_STREAM *stream, const std::string &text)
{
    return Stream_Write(stream, text.data(), static_cast<DWORD>(text.size()));
}

// A memory seek is held inside the buffer and still answers 0: 20 before the end of ten bytes
// lands on 0, and 100 past position 7 lands on 10. Only an unknown origin is refused, with 1 and
// the position left alone.
TEST(MemoryStream, ReadsAndSeeksWithinTheBuffer)
{
    BYTE buffer[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    IO_STREAM *stream = Stream_OpenMemory(buffer, sizeof(buffer));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->kind, 2u);
    EXPECT_EQ(Stream_GetSize(stream), 10u);

    BYTE out[5] = {};
    ASSERT_EQ(Stream_Seek(stream, STREAM_SEEK_SET, 8), 0);
    // From position 8 of 10 only two bytes are left, so five asked for give two; the read after
    // that, at the end, gives 0.
    EXPECT_EQ(Stream_Read(stream, out, 5), 2u);
    EXPECT_EQ(out[0], 8);
    EXPECT_EQ(out[1], 9);
    EXPECT_EQ(Stream_Tell(stream), 10u);
    EXPECT_EQ(Stream_Read(stream, out, 5), 0u);

    EXPECT_EQ(Stream_Seek(stream, STREAM_SEEK_END, -20), 0);
    EXPECT_EQ(Stream_Tell(stream), 0u);
    EXPECT_EQ(Stream_Seek(stream, STREAM_SEEK_END, -3), 0);
    EXPECT_EQ(Stream_Tell(stream), 7u);
    EXPECT_EQ(Stream_Seek(stream, STREAM_SEEK_CUR, 100), 0);
    EXPECT_EQ(Stream_Tell(stream), 10u);
    EXPECT_EQ(Stream_Seek(stream, STREAM_SEEK_CUR, -4), 0);
    EXPECT_EQ(Stream_Tell(stream), 6u);
    EXPECT_EQ(Stream_Seek(stream, 9, 3), 1);
    EXPECT_EQ(Stream_Tell(stream), 6u);

    EXPECT_EQ(Stream_Close(stream), 1);
    // The stream works on the caller's buffer and does not own it: after the close the array is
    // still there to compare.
    const BYTE original[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(memcmp(buffer, original, sizeof(buffer)), 0);
}

TEST(MemoryStream, WritesNeverGrowTheBuffer)
{
    char buffer[8];
    memset(buffer, '.', sizeof(buffer));
    // The stream is told of 6 of the 8 bytes; the last two stand guard and must keep their dots.
    // From position 3 just three of the six characters fit, and the next write gets 0.
    IO_STREAM *stream = Stream_OpenMemory(buffer, 6);
    ASSERT_NE(stream, nullptr);
    Stream_Seek(stream, STREAM_SEEK_SET, 3);
    EXPECT_EQ(Write(stream, "abcdef"), 3u);
    EXPECT_EQ(Write(stream, "x"), 0u);
    EXPECT_EQ(std::string(buffer, 8), "...abc..");
    EXPECT_EQ(Stream_Close(stream), 1);
}

TEST(UnknownStream, EveryOperationDoesNothing)
{
    char byte = 'q';
    // Built by hand on the stack with kind 3, which no open call in these tests gives. The record
    // and the byte it points to must come through every call unchanged.
    IO_STREAM odd = {&byte, 3, 1, 0};
    char out = 0;
    EXPECT_EQ(Stream_Read(&odd, &out, 1), 0u);
    EXPECT_EQ(Stream_Write(&odd, "z", 1), 0u);
    EXPECT_EQ(Stream_GetSize(&odd), 0u);
    EXPECT_EQ(Stream_Seek(&odd, STREAM_SEEK_SET, 1), 0);
    EXPECT_EQ(Stream_Tell(&odd), 0u);
    // Not freed: AddressSanitizer would object to freeing a stack record.
    EXPECT_EQ(Stream_Close(&odd), 0);
    EXPECT_EQ(byte, 'q');
    EXPECT_EQ(odd.position, 0u);
}

// Readers may hold the same file open together, and the path matches in any case. The third mode,
// 0x30001, has 1 in its low 16 bits and is therefore a plain read.
TEST_F(StreamTest, ReadModesShareTheFile)
{
    device.WriteFile("a.txt", "hello world");
    // 7 and 0x101 lie outside 2-6, so they read; only the low 16 bits count.
    IO_STREAM *first = Stream_OpenFile(u"\\a.txt", 7);
    IO_STREAM *second = Stream_OpenFile(u"\\A.TXT", 0x101);
    IO_STREAM *third = Stream_OpenFile(u"\\a.txt", 0x30001);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(first->kind, 1u);
    EXPECT_EQ(ReadAll(first), "hello world");
    EXPECT_EQ(ReadAll(second), "hello world");
    EXPECT_EQ(Write(third, "x"), 0u);   // opened for reading only
    EXPECT_NE(Stream_Close(first), 0);
    EXPECT_NE(Stream_Close(second), 0);
    EXPECT_NE(Stream_Close(third), 0);

    EXPECT_EQ(Stream_OpenFile(u"\\missing.txt", 1), nullptr);
    // Mode 4 writes, yet does not create a missing file, unlike the append mode 3 tested below.
    EXPECT_EQ(Stream_OpenFile(u"\\missing.txt", 4), nullptr);
}

// Modes 2 and 5 empty the file, 3 and 6 start at its end, and 4 writes over it from the start
// without cutting it: "new" over "abcdef" leaves "newdef". The mode 0x10002 acts as 2, because the
// upper 16 bits do not count.
TEST_F(StreamTest, WriteModesCreateOrAppend)
{
    struct Case {
        DWORD mode;
        std::string initial;
        std::string expected;
        DWORD startsAt;
    } cases[] = {
        {2, "abcdef", "new", 0},
        {0x10002, "abcdef", "new", 0},
        {3, "abc", "abcnew", 3},
        {4, "abcdef", "newdef", 0},
        {5, "abcdef", "new", 0},
        {6, "abc", "abcnew", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        device.WriteFile("w.txt", c.initial);
        IO_STREAM *stream = Stream_OpenFile(u"\\w.txt", c.mode);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(Stream_Tell(stream), c.startsAt);
        EXPECT_EQ(Write(stream, "new"), 3u);
        // Writers do not share the file.
        EXPECT_EQ(Stream_OpenFile(u"\\w.txt", 1), nullptr);
        EXPECT_NE(Stream_Close(stream), 0);
        EXPECT_EQ(device.ReadFile("w.txt"), c.expected);
    }
    // Appending to a missing file creates it.
    IO_STREAM *fresh = Stream_OpenFile(u"\\fresh.txt", 3);
    ASSERT_NE(fresh, nullptr);
    Stream_Close(fresh);
    EXPECT_EQ(device.ReadFile("fresh.txt"), "");
}

// Unlike a memory stream, a file seek takes an unknown origin as the beginning and fails with -1
// before the start instead of stopping at 0. Mode 4 also allows reading. The steps run 10 - 3 = 7,
// then 7 - 2 = 5, where the character '5' is read.
TEST_F(StreamTest, FileSeekAndTell)
{
    device.WriteFile("s.bin", "0123456789");
    IO_STREAM *stream = Stream_OpenFile(u"\\s.bin", 4);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(Stream_GetSize(stream), 10u);
    EXPECT_EQ(Stream_Seek(stream, STREAM_SEEK_END, -3), 0);
    EXPECT_EQ(Stream_Tell(stream), 7u);
    EXPECT_EQ(Stream_Seek(stream, STREAM_SEEK_CUR, -2), 0);
    char c = 0;
    EXPECT_EQ(Stream_Read(stream, &c, 1), 1u);
    EXPECT_EQ(c, '5');
    // Unknown origins count from the beginning.
    EXPECT_EQ(Stream_Seek(stream, 9, 2), 0);
    EXPECT_EQ(Stream_Tell(stream), 2u);
    EXPECT_EQ(Stream_Seek(stream, STREAM_SEEK_SET, -1), -1);
    EXPECT_NE(Stream_Close(stream), 0);
}

// A file without protection opens through the DRM path as well, so callers need not find out
// beforehand which sort it is.
TEST_F(StreamTest, DrmOpenOfPlainFileReadsIt)
{
    device.WriteFile("plain.txt", "plain");
    DRM_OPEN_OPTIONS options = {TRUE, nullptr, FDRRF_DISPLAY};
    IO_STREAM *stream = Stream_OpenDrmFile(u"\\plain.txt", 0x101, &options);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ReadAll(stream), "plain");
    Stream_Close(stream);

    // Only the DRM-aware read mode, and only with options.
    EXPECT_EQ(Stream_OpenDrmFile(u"\\plain.txt", 1, &options), nullptr);
    EXPECT_EQ(Stream_OpenDrmFile(u"\\plain.txt", 0x101, nullptr), nullptr);
    EXPECT_EQ(Stream_OpenDrmFile(u"\\missing.txt", 0x101, &options), nullptr);
}

TEST_F(StreamTest, DrmOpenWithRightConsumesOnlyWhenAsked)
{
    device.WriteFile("pic.jpg", "protected picture");
    // The first count is the play right and the second the display right, as the count checks
    // show; this picture may be displayed twice.
    Test_MarkDrmFile(u"\\pic.jpg", 0, 2, 0);

    // The first option decides whether opening uses up a right. With FALSE the content can still
    // be read in full and the count stays at 2; with TRUE one opening takes it to 1.
    DRM_OPEN_OPTIONS look = {FALSE, nullptr, FDRRF_DISPLAY};
    IO_STREAM *stream = Stream_OpenDrmFile(u"\\pic.jpg", 0x101, &look);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ReadAll(stream), "protected picture");
    Stream_Close(stream);
    EXPECT_EQ(Test_GetDrmCount(u"\\pic.jpg", FDRRF_DISPLAY), 2);

    DRM_OPEN_OPTIONS use = {TRUE, nullptr, FDRRF_DISPLAY};
    stream = Stream_OpenDrmFile(u"\\pic.jpg", 0x101, &use);
    ASSERT_NE(stream, nullptr);
    Stream_Close(stream);
    EXPECT_EQ(Test_GetDrmCount(u"\\pic.jpg", FDRRF_DISPLAY), 1);
}

// The file holds one play right but the open asks for display, so both attempts fail. Only the one
// that wanted to consume the right leaves an entry in the error journal; a mere look fails
// silently.
TEST_F(StreamTest, DrmOpenWithoutRightReportsOnlyWhenConsuming)
{
    device.WriteFile("song.amr", "protected sound");
    Test_MarkDrmFile(u"\\song.amr", 1, 0, 0);
    // Counted rather than taken as 0, so that the test does not depend on an empty journal.
    size_t before = Test_ReadDrmErrorJournal().size();

    DRM_OPEN_OPTIONS look = {FALSE, nullptr, FDRRF_DISPLAY};
    EXPECT_EQ(Stream_OpenDrmFile(u"\\song.amr", 0x101, &look), nullptr);
    EXPECT_EQ(Test_ReadDrmErrorJournal().size(), before);

    DRM_OPEN_OPTIONS use = {TRUE, nullptr, FDRRF_DISPLAY};
    EXPECT_EQ(Stream_OpenDrmFile(u"\\song.amr", 0x101, &use), nullptr);
    auto journal = Test_ReadDrmErrorJournal();
    ASSERT_EQ(journal.size(), before + 1);
    EXPECT_EQ(journal.back().owner, nullptr);
    // A negative code is a failed HRESULT.
    EXPECT_LT(journal.back().code, 0);
    EXPECT_EQ(journal.back().path, u"\\song.amr");
    EXPECT_EQ(journal.back().flags, 0u);
    // The right it has is untouched by the failed open.
    EXPECT_EQ(Test_GetDrmCount(u"\\song.amr", FDRRF_PLAY), 1);
}

}  // namespace
