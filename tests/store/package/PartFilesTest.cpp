// Part file names: the plain-name check made before any move or delete,
// extensions given from content types, and text files normalised to UTF-16.
#include "PackageFixture.h"

#include "core/files/FileUtils.h"
#include "store/TextParts.h"

namespace package_test {
namespace {

class PartFiles : public PackageTest {};

TEST_F(PartFiles, OnlyPlainNamesPass)
{
    // Names that must pass include a leading dot, spaces and parentheses. Names that must fail are
    // the empty one, the two dot names, those with either slash anywhere, and those with a control
    // character: tab, 0x1F or 0x7F (DEL).
    const struct Case {
        const char16_t *name;
        BOOL plain;
    } cases[] = {
        {u"a.jpg", TRUE},
        {u"mms part (1).txt", TRUE},
        {u".hidden", TRUE},
        {u"", FALSE},
        {u".", FALSE},
        {u"..", FALSE},
        {u"..\\x", FALSE},
        {u"a/b.jpg", FALSE},
        {u"\\x.jpg", FALSE},
        {u"a\tb", FALSE},
        {u"a\x1F", FALSE},
        {u"a\x7F", FALSE},
    };
    // The message narrows each UTF-16 unit to a char, which loses nothing here because the names
    // are all ASCII.
    for (const Case &c : cases)
        EXPECT_EQ(Part_IsPlainFileName(c.name), c.plain) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    // Null is checked apart from the table, since the loop's failure message measures and copies
    // the name and cannot take a null pointer.
    EXPECT_FALSE(Part_IsPlainFileName(nullptr));
}

TEST_F(PartFiles, ExtensionsComeFromTheContentType)
{
    // Both functions have the same signature, so a pointer in each row lets one loop run them. A
    // row with renamed FALSE repeats the old name as newName, and the checks below then prove the
    // file stayed where it was.
    const struct Case {
        BOOL (*fix)(const CString &, CString *, LPCWSTR);
        const char *contentType;
        const char *name;
        std::vector<std::string> present;   // other files already in the folder
        BOOL renamed;
        const char *newName;
    } cases[] = {
        {Part_AddExtensionFromType, "image/jpeg", "part0", {}, TRUE, "part0.jpg"},
        {Part_AddExtensionFromType, "IMAGE/GIF", "part0", {"part0.gif"}, TRUE, "part01.gif"},
        {Part_AddExtensionFromType, "text/plain;charset=utf_8", "part0", {}, TRUE, "part0.txt"},
        {Part_AddExtensionFromType, "audio/mpeg", "song", {}, TRUE, "song.mp3"},
        {Part_AddExtensionFromType, "image/jpeg", "a.b", {}, FALSE, "a.b"},
        {Part_AddExtensionFromType, "application/x-unknown", "part0", {}, FALSE, "part0"},
        {Part_AddExtensionFromType, "audio/evrc", "part0", {}, FALSE, "part0"},   // a type with no extension
        {Part_FixAudioExtension, "audio/mpeg", "tune.amr", {}, TRUE, "tune.mp3"},
        {Part_FixAudioExtension, "video/3gpp", "clip.COM", {"clip.3gp"}, TRUE, "clip1.3gp"},
        {Part_FixAudioExtension, "audio/amr", "v.amr", {}, FALSE, "v.amr"},
        {Part_FixAudioExtension, "image/jpeg", "v.amr", {}, FALSE, "v.amr"},
        {Part_FixAudioExtension, "audio/mpeg", "v.wav", {}, FALSE, "v.wav"},
    };
    // Each row works in its own folder, P1, P2 and so on. A file left by one row could otherwise
    // occupy the name the next row expects and force a numbered one.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.contentType) + " " + c.name);
        const std::string folder = "P" + std::to_string(++n);
        device.WriteFile(folder + "/" + c.name, "part");
        for (const std::string &other : c.present)
            device.WriteFile(folder + "/" + other, "other");
        // The name goes in and comes out through this string, while the file on disk is renamed to
        // match it. Both are checked, because a part whose name and file disagree could not be
        // opened.
        CString name(Widen(c.name).c_str());
        const std::u16string deviceFolder = DevicePath(folder);
        // With part0.gif already present, part0 of type IMAGE/GIF becomes part01.gif: the number
        // goes before the extension, and the type is matched without regard to case.
        EXPECT_EQ(c.fix(CString(c.contentType), &name, deviceFolder.c_str()), c.renamed);
        EXPECT_EQ(S(name), Widen(c.newName));
        EXPECT_EQ(device.ReadFile(folder + "/" + c.newName), "part");
        // The file that held the wanted name must keep its own bytes, which shows the rename did
        // not overwrite it.
        for (const std::string &other : c.present)
            EXPECT_EQ(device.ReadFile(folder + "/" + other), "other");
    }
}

TEST_F(PartFiles, TextConversionEndsEveryLineWithCrLf)
{
    // The input mixes all three line ends. The lone LF after "two" and the last one gain a CR, the
    // existing CR LF is not doubled, and the lone CR after "three" stays as it is.
    device.WriteFile("T/a.txt", "one\r\ntwo\nthree\rfour\n");
    EXPECT_TRUE(Text_ConvertFileToUcs2(u"\\T\\a.txt", TEXT_KIND_UTF8));
    EXPECT_EQ(device.ReadFile("T/a.txt"), Ucs2File(u"one\r\ntwo\r\nthree\rfour\r\n"));

    // Already UTF-16: labelled so, it is left alone; detected, it is read as such.
    const std::string utf16 = Ucs2File(u"x\r\ny");
    device.WriteFile("T/b.txt", utf16);
    EXPECT_TRUE(Text_ConvertFileToUcs2(u"\\T\\b.txt", TEXT_KIND_UCS2));
    EXPECT_TRUE(Text_ConvertFileToUcs2(u"\\T\\b.txt", TEXT_KIND_DETECT));
    // Compared after both calls, so a second byte order mark or a doubled CR from either one would
    // show.
    EXPECT_EQ(device.ReadFile("T/b.txt"), utf16);

    // A missing file fails for each of these kinds, even UCS2, where an existing file needs no
    // rewriting.
    EXPECT_FALSE(Text_ConvertFileToUcs2(u"\\T\\missing.txt", TEXT_KIND_UTF8));
    EXPECT_FALSE(Text_ConvertFileToUcs2(u"\\T\\missing.txt", TEXT_KIND_UCS2));
    EXPECT_FALSE(Text_ConvertFileToUcs2(u"\\T\\missing.txt", TEXT_KIND_GBK));
}

}  // namespace
}  // namespace package_test
