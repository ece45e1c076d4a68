/*
 * Runs the file helpers against a test device and checks both their results and what they leave on
 * disk. Most tests seed files with device.WriteFile, which takes relative paths with forward
 * slashes, then call the helper with a rooted backslash path and look at the outcome through
 * device.ReadFile or Exists. Tables name the failing row by its index through SCOPED_TRACE. The
 * byte order mark detection and the array release work on memory alone, so they use plain TEST
 * without the device fixture.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/files/FileUtils.h"
#include "support/CStringText.h"
#include "support/TestDevice.h"

namespace {

class FileUtilsTest : public DeviceTest {};

// UTF-16 little-endian bytes with the FF FE mark.
std::string Ucs2File(const std::u16string &text)
{
    std::string bytes = "\xFF\xFE";
    // Low byte first: 'A' (0x41) becomes 41 00. The zero bytes are part of the string, so its size
    // has to be used, not a search for a terminator.
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// Asks the system directly instead of File_Exists, so a fault in that helper cannot hide a fault
// in deleting or copying.
bool Exists(LPCWSTR path)
{
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

TEST_F(FileUtilsTest, ExistsIgnoresTrailingBackslash)
{
    device.WriteFile("My Documents/a.txt", "x");
    struct Case {
        LPCWSTR path;
        BOOL exists;
    } cases[] = {
        {u"\\My Documents\\", TRUE},
        {u"\\My Documents", TRUE},
        {u"\\my documents\\A.TXT", TRUE},
        {u"\\My Documents\\a.txt\\", TRUE},
        {u"\\My Documents\\b.txt", FALSE},
        {u"\\Missing\\", FALSE},
        {u"", FALSE},
        {nullptr, FALSE},
    };
    // The trailing backslash is ignored after a file name as well as after a folder name, and
    // letter case does not matter. Rows are traced by index because a path may be null.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(File_Exists(cases[i].path), cases[i].exists);
    }
}

TEST_F(FileUtilsTest, GetSize)
{
    device.WriteFile("data.bin", std::string(1234, 'z'));
    // Missing and null paths give 0, so a caller cannot tell them from an empty file by size
    // alone.
    EXPECT_EQ(File_GetSize(u"\\data.bin"), 1234u);
    EXPECT_EQ(File_GetSize(u"\\none.bin"), 0u);
    EXPECT_EQ(File_GetSize(nullptr), 0u);
}

TEST_F(FileUtilsTest, DeleteClearsReadOnlyFirst)
{
    device.WriteFile("locked.txt", "keep");
    ASSERT_TRUE(SetFileAttributesW(u"\\locked.txt", FILE_ATTRIBUTE_READONLY));
    // Shows that the attribute really blocks a plain delete; the success of File_Delete below can
    // then only come from clearing it first.
    EXPECT_FALSE(DeleteFileW(u"\\locked.txt"));
    ASSERT_TRUE(Exists(u"\\locked.txt"));

    EXPECT_TRUE(File_Delete(u"\\locked.txt"));
    EXPECT_FALSE(Exists(u"\\locked.txt"));
    // Nothing left to delete counts as done.
    EXPECT_TRUE(File_Delete(u"\\locked.txt"));
}

TEST_F(FileUtilsTest, CopyReplacesReadOnlyTargetAndClearsAttributes)
{
    device.WriteFile("src.txt", "new content");
    device.WriteFile("dst.txt", "old");
    ASSERT_TRUE(SetFileAttributesW(u"\\src.txt", FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(SetFileAttributesW(u"\\dst.txt", FILE_ATTRIBUTE_READONLY));

    // The source is read-only too, and a plain copy would carry that attribute over. With TRUE as
    // the last argument the copy must end up writable, while the source keeps its own attribute.
    EXPECT_TRUE(File_Copy(u"\\src.txt", u"\\dst.txt", TRUE));
    EXPECT_EQ(device.ReadFile("dst.txt"), "new content");
    EXPECT_EQ(GetFileAttributesW(u"\\dst.txt") & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_NE(GetFileAttributesW(u"\\src.txt") & FILE_ATTRIBUTE_READONLY, 0u);

    EXPECT_FALSE(File_Copy(u"\\missing.txt", u"\\other.txt", FALSE));
}

TEST_F(FileUtilsTest, CopyOntoItselfKeepsTheFile)
{
    device.WriteFile("My Documents/Photo.jpg", "precious");
    // Other ways to write the source path: different case, forward slashes and a doubled
    // backslash. The helper has to see that they name the same file, because making room by
    // deleting or truncating the target would destroy the only copy.
    LPCWSTR spellings[] = {
        u"\\My Documents\\Photo.jpg",
        u"\\MY DOCUMENTS\\photo.JPG",
        u"/my documents/photo.jpg",
        u"\\My Documents\\\\Photo.jpg",
    };
    for (LPCWSTR target : spellings) {
        EXPECT_TRUE(File_Copy(u"\\My Documents\\Photo.jpg", target, FALSE));
        EXPECT_EQ(device.ReadFile("My Documents/Photo.jpg"), "precious");
    }
    // The same name in another folder is another file.
    device.WriteFile("Other/Photo.jpg", "other");
    EXPECT_TRUE(File_Copy(u"\\My Documents\\Photo.jpg", u"\\Other\\Photo.jpg", FALSE));
    EXPECT_EQ(device.ReadFile("Other/Photo.jpg"), "precious");
}

TEST_F(FileUtilsTest, DeleteTreeRemovesEverything)
{
    device.WriteFile("Tree/a.txt", "a");
    device.WriteFile("Tree/Sub/b.txt", "b");
    device.WriteFile("Tree/Sub/Deeper/c.txt", "c");
    device.WriteFile("Keep/d.txt", "d");
    // A read-only file deep in the tree would stop a plain delete, and then the folders above it
    // could not be removed either.
    ASSERT_TRUE(SetFileAttributesW(u"\\Tree\\Sub\\b.txt", FILE_ATTRIBUTE_READONLY));

    EXPECT_TRUE(File_DeleteTree(u"\\Tree"));
    EXPECT_FALSE(Exists(u"\\Tree"));
    EXPECT_TRUE(Exists(u"\\Keep\\d.txt"));

    device.WriteFile("Tree2/x/y.txt", "y");
    EXPECT_TRUE(File_DeleteTree(u"\\Tree2\\"));
    EXPECT_FALSE(Exists(u"\\Tree2"));

    // With no path there is no tree to name, so the call must report failure, unlike File_Delete
    // on a file that is already gone.
    EXPECT_FALSE(File_DeleteTree(u""));
    EXPECT_FALSE(File_DeleteTree(nullptr));
}

TEST(TextBom, Detect)
{
    struct Case {
        std::string bytes;
        int length;
        int bom;
    } cases[] = {
        {"\xFE\xFF", 2, TEXT_BOM_UTF16BE},
        {"\xFF\xFE", 2, TEXT_BOM_UTF16LE},
        {"\xFF\xFE\x41", 3, TEXT_BOM_UTF16LE},
        {"\xEF\xBB\xBF", 3, TEXT_BOM_UTF8},
        {"\xEF\xBB\xBF", 2, TEXT_BOM_NONE},   // too short for the UTF-8 mark
        {"\xFF\xFE", 1, TEXT_BOM_NONE},
        {"\xFE\xFE\xFF", 3, TEXT_BOM_NONE},
        {"abc", 3, TEXT_BOM_NONE},
        {"", 0, TEXT_BOM_NONE},
    };
    // The length limits what may be read, whatever the buffer holds: EF BB BF with a length of 2
    // is no mark. A mark also counts only at the very start, so FE FE FF gives none.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Text_DetectBom(reinterpret_cast<const BYTE *>(cases[i].bytes.data()), cases[i].length),
                  cases[i].bom);
    }
    EXPECT_EQ(Text_DetectBom(nullptr, 3), TEXT_BOM_NONE);
}

TEST_F(FileUtilsTest, GetTextBomOfFiles)
{
    // The explicit length is needed because the literal contains a zero byte; without it the
    // string would end after FE FF.
    device.WriteFile("be.txt", std::string("\xFE\xFF\x00\x41", 4));
    device.WriteFile("le.txt", std::string("\xFF\xFE\x41\x00", 4));
    // A hex escape takes in all hex digits that follow it. The text may start with h here, but a
    // letter from a to f would become part of the last escape.
    device.WriteFile("u8.txt", "\xEF\xBB\xBFhello");
    device.WriteFile("plain.txt", "hello");
    device.WriteFile("one.txt", "\xFF");
    // Plain numbers pin the returned values: 1 for big-endian, 2 for little-endian, 3 for UTF-8.
    // No mark, a single byte and a missing file all give 0.
    EXPECT_EQ(File_GetTextBom(u"\\be.txt"), 1);
    EXPECT_EQ(File_GetTextBom(u"\\le.txt"), 2);
    EXPECT_EQ(File_GetTextBom(u"\\u8.txt"), 3);
    EXPECT_EQ(File_GetTextBom(u"\\plain.txt"), 0);
    EXPECT_EQ(File_GetTextBom(u"\\one.txt"), 0);
    EXPECT_EQ(File_GetTextBom(u"\\missing.txt"), 0);
}

TEST_F(FileUtilsTest, ReadUcs2TextRefusesOtherEncodings)
{
    device.WriteFile("u8.txt", "\xEF\xBB\xBFhello");
    device.WriteFile("be.txt", std::string("\xFE\xFF\x00\x41", 4));
    // Starts with a text so that the last check can show that a refused file leaves the output
    // alone.
    CString out(u"unchanged");
    EXPECT_FALSE(File_ReadUcs2Text(u"\\u8.txt", &out, FALSE, FALSE));
    EXPECT_FALSE(File_ReadUcs2Text(u"\\be.txt", &out, FALSE, FALSE));
    EXPECT_FALSE(File_ReadUcs2Text(u"\\missing.txt", &out, FALSE, FALSE));
    EXPECT_EQ(S(out), u"unchanged");
}

TEST_F(FileUtilsTest, ReadUcs2TextShortAndJoined)
{
    std::u16string hundred;
    for (int i = 0; i < 100; ++i)
        hundred += static_cast<char16_t>(u'A' + i % 26);
    device.WriteFile("long.txt", Ucs2File(hundred));
    device.WriteFile("lines.txt", Ucs2File(u"one\r\ntwo\r\nthree"));
    // The length of 7 keeps the embedded zero and the text after it in the file; the reader must
    // stop at that zero and return abc.
    device.WriteFile("nul.txt", Ucs2File(std::u16string(u"abc\0def", 7)));
    device.WriteFile("empty.txt", Ucs2File(u""));

    struct Case {
        LPCWSTR path;
        BOOL shortText;
        BOOL joinLines;
        std::u16string expected;
    } cases[] = {
        {u"\\long.txt", FALSE, FALSE, hundred},
        {u"\\long.txt", TRUE, FALSE, hundred.substr(0, 40)},
        {u"\\lines.txt", FALSE, TRUE, u"one two three"},
        {u"\\lines.txt", FALSE, FALSE, u"one\r\ntwo\r\nthree"},
        {u"\\nul.txt", FALSE, FALSE, u"abc"},
        {u"\\empty.txt", FALSE, FALSE, u""},
    };
    // Short text is cut to 40 characters, and joining turns a line break of two characters into
    // one space. A file with nothing but the mark is a success that replaces the old text with an
    // empty one.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        CString out(u"before");
        EXPECT_TRUE(File_ReadUcs2Text(cases[i].path, &out, cases[i].shortText, cases[i].joinLines));
        EXPECT_EQ(S(out), cases[i].expected);
    }
}

TEST_F(FileUtilsTest, ReadAllReadsEveryByteOrLeavesBytesAlone)
{
    // The 7 extra bytes make the size no multiple of a round block, so reading in blocks must
    // handle a partial last one. The pattern repeats after 251 bytes, which does not divide such
    // blocks either, so a lost, repeated or shifted block changes the content. It also contains
    // zero bytes, which must not end the read.
    std::string binary(3 * 1024 * 1024 + 7, '\0');
    for (size_t i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>(i * 31 % 251);
    device.WriteFile("binary.bin", binary);
    device.WriteFile("empty.bin", "");
    device.WriteFile("ten.bin", "0123456789");

    std::string bytes = "before";
    EXPECT_TRUE(File_ReadAll(u"\\binary.bin", &bytes));
    EXPECT_EQ(bytes, binary);
    EXPECT_TRUE(File_ReadAll(u"\\empty.bin", &bytes));
    EXPECT_EQ(bytes, "");
    // The optional last argument is the largest size accepted, and it is inclusive: ten bytes pass
    // with 10 and are refused with 9.
    EXPECT_TRUE(File_ReadAll(u"\\ten.bin", &bytes, 10));
    EXPECT_EQ(bytes, "0123456789");

    // Set again because the successful reads replaced it; the failing calls must leave this text
    // as it is.
    bytes = "before";
    EXPECT_FALSE(File_ReadAll(u"\\ten.bin", &bytes, 9));
    EXPECT_FALSE(File_ReadAll(u"\\missing.bin", &bytes));
    EXPECT_FALSE(File_ReadAll(nullptr, &bytes));
    EXPECT_EQ(bytes, "before");
}

TEST(MemFreePtrArray, FreesTextsAndArray)
{
    // AddressSanitizer reports a leak or a mismatched delete if this goes wrong.
    auto **array = new WCHAR *[3];
    array[0] = new WCHAR[4]();
    array[1] = nullptr;
    array[2] = new WCHAR[1]();
    EXPECT_TRUE(Mem_FreePtrArray(array, 3));
    EXPECT_TRUE(Mem_FreePtrArray(nullptr, 3));
    EXPECT_TRUE(Mem_FreePtrArray(nullptr, 0));
}

TEST_F(FileUtilsTest, SoundCopiesTakeTheFirstFreeNameInTheSoundFolder)
{
    device.WriteFile("Src/ring.amr", "#!AMR\n1");
    device.WriteFile("Src/tone", "tone");
    // The order of the rows matters, since each copy takes a name that the next must avoid:
    // ring.amr, then ring_0.amr, then ring_1.amr. Unlike Path_MakeUniqueFileName, the plain name
    // is used while it is free. Without an extension the number goes at the end.
    const struct {
        LPCWSTR source;
        const char16_t *target;
    } cases[] = {
        {u"\\Src\\ring.amr", u"\\My Documents\\My Sounds\\ring.amr"},
        {u"\\Src\\ring.amr", u"\\My Documents\\My Sounds\\ring_0.amr"},
        {u"\\Src\\ring.amr", u"\\My Documents\\My Sounds\\ring_1.amr"},
        {u"\\Src\\tone", u"\\My Documents\\My Sounds\\tone"},
        {u"\\Src\\tone", u"\\My Documents\\My Sounds\\tone_0"},
    };
    for (const auto &c : cases) {
        CString out;
        EXPECT_TRUE(File_CopyToSoundFolder(c.source, &out));
        EXPECT_EQ(S(out), c.target);
    }
    EXPECT_EQ(device.ReadFile("My Documents/My Sounds/ring_1.amr"), "#!AMR\n1");
    EXPECT_EQ(device.ReadFile("My Documents/My Sounds/tone_0"), "tone");

    // Nothing to copy, or no file name to copy it under.
    CString out;
    // The length printed on failure tells which source it was: 16 for the missing file, 5 for the
    // bare folder and 7 for the parent folder.
    for (LPCWSTR source : {u"\\Src\\missing.amr", u"\\Src\\", u"\\Src\\.."})
        EXPECT_FALSE(File_CopyToSoundFolder(source, &out)) << S(CString(source)).size();
    EXPECT_FALSE(Exists(u"\\My Documents\\My Sounds\\missing.amr"));
}

}  // namespace
