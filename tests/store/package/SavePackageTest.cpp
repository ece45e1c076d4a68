// Writing a content back into a package: presentation root unless every
// part is a card, text sent as UTF-8 and restored afterwards, received DRM
// content sent on as forwardable content.
#include <filesystem>
#include <set>

#include "PackageFixture.h"

#include "core/files/FileUtils.h"
#include "platform/testing.h"
#include "store/DrmParts.h"
#include "store/SmilImport.h"

namespace package_test {
namespace {

// The folder keeps its trailing backslash because file names are appended to it. The fixture's
// host-side helpers name the same place "Msg/1/".
const std::u16string kPartsFolder = u"\\Msg\\1\\";
const std::u16string kPackagePath = u"\\Msg\\1.dat";

class SavePackage : public PackageTest {
protected:
    // A content over files already in \Msg\1\, one slide per part.
    void Compose(CMsgContent &content, const std::vector<std::pair<std::string, std::string>> &files)
    {
        // The file is written before its part is added, and the media type comes from the name's
        // extension, so a test picks the kind of part by the name it gives. A failed ASSERT here
        // leaves this helper but not the calling test.
        for (const auto &[name, bytes] : files) {
            device.WriteFile("Msg/1/" + name, bytes);
            ASSERT_TRUE(content.AddPart(Widen(name).c_str(), Media_TypeFromExtension(Widen(name).c_str(), FALSE)));
        }
        // Slides are imported after the loop, once the part list they are built from is complete.
        ASSERT_TRUE(Smil_ImportSlides(kPartsFolder.c_str(), &content, &content.m_slides, &content.m_parts));
    }

    // The names in a folder of the device.
    std::set<std::string> FolderNames(const std::string &folder) const
    {
        // A set makes the result independent of the order in which the directory is listed.
        // Subfolders are listed too, so a leftover backup folder appears among the names.
        std::set<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(device.Host(folder)))
            names.insert(entry.path().filename().string());
        return names;
    }
};

TEST_F(SavePackage, PresentationRootUnlessEveryPartIsACard)
{
    // A card alone travels without a presentation; adding one picture is enough to bring the root
    // back. The card comes first in both rows, so parts[0] below is the card each time.
    const struct Case {
        std::vector<std::pair<std::string, std::string>> files;
        bool hasRoot;
    } cases[] = {
        {{{"card.vcf", "BEGIN:VCARD\r\nEND:VCARD\r\n"}}, false},
        {{{"card.vcf", "BEGIN:VCARD\r\nEND:VCARD\r\n"}, {"a.jpg", kJpeg}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.files.size());
        // Each row starts with a fresh content but saves to the same package path, so the second
        // save has to replace the first package.
        CMsgContent content;
        Compose(content, c.files);
        ASSERT_TRUE(content.SavePackage(kPartsFolder.c_str(), kPackagePath.c_str()));
        const PackedPackage package = ReadBack("Msg/1.dat");
        EXPECT_EQ(package.hasRoot, c.hasRoot);
        ASSERT_EQ(package.parts.size(), c.files.size());
        EXPECT_EQ(package.parts[0].contentType, "text/x-vcard");
        EXPECT_EQ(package.parts[0].contentLocation, u"card.vcf");
    }
}

TEST_F(SavePackage, TextGoesOutAsUtf8AndIsUtf16AgainAfterwards)
{
    // The last character is one unit, 0x00E9, in the part file and the two bytes C3 A9 when sent,
    // so a file copied without conversion cannot match.
    const std::string utf16 = Ucs2File(u"x\r\ny \u00E9");
    const struct Case {
        DWORD insertBom;
        std::string sent;
    } cases[] = {
        {1, "\xEF\xBB\xBF" "x\r\ny \xC3\xA9"},
        {0, "x\r\ny \xC3\xA9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.insertBom);
        // The setting must be in place before SavePackage, which decides there whether EF BB BF
        // goes in front of the sent text.
        Config_SetDword(kInsertUtf8Bom, c.insertBom, FALSE);
        CMsgContent content;
        Compose(content, {{"a.txt", utf16}});
        ASSERT_TRUE(content.SavePackage(kPartsFolder.c_str(), kPackagePath.c_str()));
        const PackedPackage package = ReadBack("Msg/1.dat");
        ASSERT_EQ(package.parts.size(), 1u);
        EXPECT_EQ(package.parts[0].contentType, "text/plain;charset=utf_8");
        EXPECT_EQ(package.parts[0].bytes, c.sent);
        // The package holds UTF-8, but the part file must end up byte for byte as it began,
        // including its FF FE mark.
        EXPECT_EQ(device.ReadFile("Msg/1/a.txt"), utf16);
    }
}

TEST_F(SavePackage, SavingAgainLeavesNoTextBackupBehind)
{
    const std::string utf16 = Ucs2File(u"draft \u00E9");
    CMsgContent content;
    Compose(content, {{"a.txt", utf16}, {"b.txt", Ucs2File(u"more")}, {"a.jpg", kJpeg}});
    // Saving three times over the same folder would expose a backup that piles up or blocks the
    // next save.
    for (int save = 0; save < 3; save++)
        ASSERT_TRUE(content.SavePackage(kPartsFolder.c_str(), kPackagePath.c_str())) << save;
    // The full listing is compared, so a remaining texttempfile folder would fail the test. The
    // one addition is mms.smil, the presentation root, which is written beside the parts.
    EXPECT_EQ(FolderNames("Msg/1"), (std::set<std::string>{"a.jpg", "a.txt", "b.txt", "mms.smil"}));
    EXPECT_EQ(device.ReadFile("Msg/1/a.txt"), utf16);
}

// A text that cannot be written back (here another reader holds it open
// without sharing writes) keeps its backup, so no text is lost.
TEST_F(SavePackage, ABackupNotCopiedBackStays)
{
    const std::string utf16 = Ucs2File(u"kept");
    CMsgContent content;
    Compose(content, {{"a.txt", utf16}});
    // The handle must stay open across the save. Its share mode lets others read a.txt, so a
    // backup can be taken, but an attempt to open the file for writing is refused.
    HANDLE reader = CreateFileW(u"\\Msg\\1\\a.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(content.SavePackage(kPartsFolder.c_str(), kPackagePath.c_str()));
    CloseHandle(reader);
    // Backups are numbered rather than named after their part, hence temp_0.txt for the one text
    // here. It must hold the original UTF-16 bytes, not the UTF-8 form meant for sending.
    EXPECT_EQ(FolderNames("Msg/1/texttempfile"), (std::set<std::string>{"temp_0.txt"}));
    EXPECT_EQ(device.ReadFile("Msg/1/texttempfile/temp_0.txt"), utf16);
}

TEST_F(SavePackage, ApplicationIdsAreWritten)
{
    CMsgContent content;
    Compose(content, {{"a.jpg", kJpeg}});
    content.SetApplicationIds(u"com.example.app", u"");
    ASSERT_TRUE(content.SavePackage(kPartsFolder.c_str(), kPackagePath.c_str()));
    // Neither buffer is initialised, so the call has to fill and end both, including the reply id
    // that was set to an empty text.
    char appId[TARVIK_APPID_CAPACITY];
    char replyAppId[TARVIK_APPID_CAPACITY];
    EXPECT_NE(Mm1_MimeGetAppId(kPackagePath.c_str(), appId, replyAppId), 0);
    EXPECT_STREQ(appId, "com.example.app");
    EXPECT_STREQ(replyAppId, "");
}

TEST_F(SavePackage, ReceivedDrmContentGoesOutAsANewForwardableFile)
{
    const std::string dcf = Test_BuildDrmContainer("image/jpeg", "cid:pic-9@example.com", "", kJpeg);
    WritePackage("In/1.dat", {{"pic.dcf", kDrmContentType, "", dcf}});
    CMsgContent content;
    // Unpacking goes to the folder that is later saved from, so SavePackage finds the part's file
    // there. The DRM file arrives as pic.dcf, but the part is named pic.jpg after the picture
    // inside it.
    ASSERT_EQ(Load(content, "In/1.dat", "\\Msg\\1"), 1);
    ASSERT_EQ(FileNames(content), (std::vector<std::u16string>{u"pic.jpg"}));
    // This takes the name the outgoing DRM file would naturally get. The save must move on to
    // pic_0.dcf and leave these bytes alone, as the last check confirms.
    device.WriteFile("Msg/1/pic.dcf", "taken by another file");

    ASSERT_TRUE(content.SavePackage(kPartsFolder.c_str(), kPackagePath.c_str()));
    const PackedPackage package = ReadBack("Msg/1.dat");
    ASSERT_EQ(package.parts.size(), 1u);
    EXPECT_EQ(package.parts[0].contentType, kDrmContentType);
    EXPECT_EQ(package.parts[0].fileName, u"pic_0.dcf");
    // The packed bytes are compared with the new file on disk and not with the received container,
    // because the content is wrapped afresh for sending.
    EXPECT_EQ(package.parts[0].bytes, device.ReadFile("Msg/1/pic_0.dcf"));
    EXPECT_FALSE(Test_GetDrmContentUri(u"\\Msg\\1\\pic_0.dcf").empty());
    // The part stays on the new file; the old one is gone.
    EXPECT_EQ(FileNames(content), (std::vector<std::u16string>{u"pic_0.dcf"}));
    EXPECT_FALSE(File_Exists(u"\\Msg\\1\\pic.jpg"));
    EXPECT_EQ(device.ReadFile("Msg/1/pic.dcf"), "taken by another file");
}

TEST_F(SavePackage, FailedWriteRestoresEveryText)
{
    const std::string first = Ucs2File(u"one \u00E9");
    const std::string second = Ucs2File(u"two");
    CMsgContent content;
    Compose(content, {{"a.txt", first}, {"b.txt", second}});
    // An existing package stands at the usual path to show that the refused calls further down do
    // not truncate or replace it.
    device.WriteFile("Msg/1.dat", "old package");

    // The folder \Nowhere does not exist, so the package cannot be created. Two texts are used so
    // that restoring just the first one would be noticed.
    EXPECT_FALSE(content.SavePackage(kPartsFolder.c_str(), u"\\Nowhere\\1.dat"));
    EXPECT_EQ(device.ReadFile("Msg/1/a.txt"), first);
    EXPECT_EQ(device.ReadFile("Msg/1/b.txt"), second);

    // An empty parts folder or an empty package path is refused.
    EXPECT_FALSE(content.SavePackage(u"", kPackagePath.c_str()));
    EXPECT_FALSE(content.SavePackage(kPartsFolder.c_str(), u""));
    EXPECT_EQ(device.ReadFile("Msg/1.dat"), "old package");
}

TEST_F(SavePackage, SavedPackageUnpacksToTheSameParts)
{
    CMsgContent content;
    Compose(content, {{"a.jpg", kJpeg}, {"a.txt", Ucs2File(u"caf\u00E9\r\n")}, {"card.vcf", "BEGIN:VCARD\r\n"}});
    ASSERT_TRUE(content.SavePackage(kPartsFolder.c_str(), kPackagePath.c_str()));

    CMsgContent again;
    // The package is unpacked into a second folder, so the comparison below sets new files against
    // the originals. Load returns the number of parts, here 3.
    ASSERT_EQ(Load(again, "Msg/1.dat", "\\Msg\\2"), 3);
    EXPECT_EQ(FileNames(again), FileNames(content));
    // The picture and the text each get a slide and the card counts as an attachment: 2 + 1
    // accounts for all three parts.
    EXPECT_EQ(again.m_slides.m_nCount, 2);
    EXPECT_EQ(again.GetAttachmentCount(), 1);
    // For a.txt this covers the full round trip, UTF-16 to UTF-8 and back, with its accented
    // letter, line end and byte order mark intact.
    for (const char *name : {"a.jpg", "a.txt", "card.vcf"})
        EXPECT_EQ(device.ReadFile(std::string("Msg/2/") + name), device.ReadFile(std::string("Msg/1/") + name)) << name;
}

}  // namespace
}  // namespace package_test
