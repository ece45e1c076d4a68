// Unpacking a package into a part folder: slides, text normalised to
// UTF-16, DRM parts installed and renamed without clobbering their
// neighbours, the package written back when a DRM part was renamed, and the
// free-space warning.
#include "PackageFixture.h"

#include "core/files/FileSpace.h"
#include "core/files/FileUtils.h"
#include "core/files/RegUtils.h"
#include "core/media/DrmChecks.h"
#include "platform/testing.h"

namespace package_test {
namespace {

// The tests write a package onto the test device, unpack it with Load and compare up to three
// things: the part list of the CMsgContent, the files in the part folder, and the package itself,
// as raw bytes or through ReadBack. Load returns the number of parts, or -1 on failure.
// Unprotected text ends up as UTF-16 with CR LF line ends, and a DRM part takes the extension of
// its content. Such a rename has to reach the presentation and the package too, so that a later
// opening finds the same names.
const std::string kPackage = "Msg/1.dat";
// One slide with the image a.dm above the text a.txt. The image source is the name in the package,
// which goes stale when the part is unpacked as a.jpg.
const std::string kSmil =
    "<smil><head><layout><root-layout width=\"176\" height=\"144\"/>"
    "<region id=\"Image\" left=\"0\" top=\"0\" width=\"176\" height=\"100\"/>"
    "<region id=\"Text\" left=\"0\" top=\"100\" width=\"176\" height=\"44\"/></layout></head>"
    "<body><par dur=\"3000ms\"><img src=\"a.dm\" region=\"Image\"/><text src=\"a.txt\" region=\"Text\"/></par>"
    "</body></smil>";

class LoadPackage : public PackageTest {};

TEST_F(LoadPackage, PlainPackageGivesOneSlidePerPartAndStaysAsItWas)
{
    WritePackage(kPackage, {
                               {"a.jpg", "image/jpeg", "<img1>", kJpeg},
                               {"a.txt", "text/plain;charset=utf_8", "", "Hi \xC3\xA9\nthere"},
                               {"b.amr", "audio/amr", "", "#!AMR\n\x3C"},
                               {"card.vcf", "text/x-vCard", "", "BEGIN:VCARD\r\nEND:VCARD\r\n"},
                           });
    const std::string packageBefore = device.ReadFile(kPackage);

    CMsgContent content;
    BOOL pushMail = TRUE;
    ASSERT_EQ(Load(content, kPackage, "\\Msg\\1", &pushMail), 4);
    EXPECT_FALSE(pushMail);
    EXPECT_EQ(FileNames(content), (std::vector<std::u16string>{u"a.jpg", u"a.txt", u"b.amr", u"card.vcf"}));
    EXPECT_EQ(content.m_slides.m_nCount, 3);   // the vCard is an attachment
    EXPECT_EQ(content.GetAttachmentCount(), 1);
    EXPECT_EQ(S(content.m_strPartFolder), u"\\Msg\\1\\");

    const MMS_PART *text = Parts(content)[1];
    EXPECT_EQ(text->type, MEDIA_TYPE_TEXT);
    EXPECT_EQ(S(text->contentType), u"text/plain;charset=utf_8");
    // Counts the bytes as they arrived: 3 for "Hi ", 2 for the accented letter, 1 for the line
    // feed and 5 for the last word. The unpacked file is longer, with two-byte characters and CR
    // LF.
    EXPECT_EQ(text->originalSize, 11);
    EXPECT_EQ(device.ReadFile("Msg/1/a.txt"), Ucs2File(u"Hi \u00E9\r\nthere"));
    EXPECT_EQ(S(Parts(content)[0]->contentId), u"<img1>");
    EXPECT_EQ(device.ReadFile("Msg/1/a.jpg"), kJpeg);
    EXPECT_EQ(device.ReadFile(kPackage), packageBefore);
}

TEST_F(LoadPackage, TextIsDecodedByItsCharsetOrItsMark)
{
    // The two ucs-2 rows carry the same text in opposite byte orders, told apart by the mark.
    // Their length of 6 is given because the bytes include zeros, at which a plain literal would
    // be cut off. The gb2312 row also shows a lone line feed becoming CR LF.
    const struct Case {
        const char *contentType;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"text/plain", "\xEF\xBB\xBF" "caf\xC3\xA9", u"caf\u00E9"},        // no charset, UTF-8 mark
        {"text/plain", "caf\xE9\r\nx", u"caf\u00E9\r\nx"},                 // no mark: the system code page
        {"text/plain;charset=iso-8859-1", "caf\xE9", u"caf\u00E9"},
        {"text/plain;charset=iso-8859-2", "\xE8", u"\u010D"},
        {"text/plain;charset=iso-10646-ucs-2", std::string("\xFE\xFF\x00h\x00i", 6), u"hi"},
        {"text/plain;charset=iso-10646-ucs-2", std::string("\xFF\xFEh\x00i\x00", 6), u"hi"},
        {"text/plain;charset=gb2312", "\xC4\xE3\xBA\xC3\n", u"\u4F60\u597D\r\n"},
        {"text/plain;charset=gbk", "\x81\x40", u"\u4E02"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.contentType);
        // A package and folder of its own for each row keep one row's t.txt from passing for
        // another's. The counter is raised here and used again for the folder.
        const std::string package = "Msg/t" + std::to_string(++n) + ".dat";
        const std::string folder = "Msg/t" + std::to_string(n);
        WritePackage(package, {{"t.txt", c.contentType, "", c.bytes}});
        CMsgContent content;
        ASSERT_EQ(Load(content, package, folder), 1);
        EXPECT_EQ(device.ReadFile(folder + "/t.txt"), Ucs2File(c.text));
        // Counts the bytes in the package, mark included: 8 for the first row, 3 of them the mark.
        EXPECT_EQ(Parts(content)[0]->originalSize, int(c.bytes.size()));
    }
}

TEST_F(LoadPackage, DrmMessageIsInstalledUnderItsContentsNameBesideANamesake)
{
    // The JPEG inside a.dm would be unpacked as a.jpg, but the ordinary part has that name
    // already. The DRM part therefore becomes a_1.jpg, and the other file keeps its bytes.
    WritePackage(kPackage, {
                               {"a.jpg", "image/jpeg", "", kOtherJpeg},
                               {"a.dm", kDrmMessageType, "", ForwardLockMessage(kJpeg)},
                           });
    CMsgContent content;
    ASSERT_EQ(Load(content, kPackage, "\\Msg\\1"), 2);

    EXPECT_EQ(FileNames(content), (std::vector<std::u16string>{u"a.jpg", u"a_1.jpg"}));
    EXPECT_EQ(device.ReadFile("Msg/1/a.jpg"), kOtherJpeg);
    EXPECT_EQ(Drm_CheckFile(u"\\Msg\\1\\a_1.jpg", FALSE, nullptr), DRM_CHECK_LOCKED);
    EXPECT_FALSE(File_Exists(u"\\Msg\\1\\a.dm"));
    EXPECT_EQ(Parts(content)[1]->type, MEDIA_TYPE_JPEG);

    // Written back under the new names, with the presentation as its root.
    const PackedPackage rewritten = ReadBack(kPackage);
    ASSERT_TRUE(rewritten.opened);
    EXPECT_TRUE(rewritten.hasRoot);
    EXPECT_EQ(FileNames(rewritten), (std::vector<std::u16string>{u"a.jpg", u"a_1.jpg"}));
}

TEST_F(LoadPackage, RenamedDrmPartKeepsItsPlaceInThePresentation)
{
    WritePackage(kPackage,
                 {
                     {"a.dm", kDrmMessageType, "", ForwardLockMessage(kJpeg)},
                     {"a.txt", "text/plain;charset=utf_8", "", "x"},
                 },
                 kSmil);
    CMsgContent content;
    ASSERT_EQ(Load(content, kPackage, "\\Msg\\1"), 2);
    // Asserted, not just expected, because the next line follows m_pHead and needs a slide to be
    // there.
    ASSERT_EQ(content.m_slides.m_nCount, 1);
    const MMS_SLIDE *slide = static_cast<const MMS_SLIDE *>(content.m_slides.m_pHead->data);
    ASSERT_TRUE(slide->media[SLIDE_SLOT_IMAGE]);
    EXPECT_EQ(S(slide->media[SLIDE_SLOT_IMAGE]->part->fileName), u"a.jpg");
    // The presentation on disk names the new file, so the next opening finds it.
    EXPECT_NE(device.ReadFile("Msg/1/mms.smil").find("a.jpg"), std::string::npos);
    EXPECT_EQ(device.ReadFile("Msg/1/mms.smil").find("a.dm"), std::string::npos);
}

TEST_F(LoadPackage, ReceivedContentTakesItsInnerExtensionAndTheRewriteFindsIt)
{
    const std::string dcf = Test_BuildDrmContainer("image/jpeg", "cid:pic-1@example.com", "", kJpeg);
    // The order counts: pic.dcf comes before the x.dm that causes the rewrite, so the package has
    // to be written with the new name pic_1.jpg. The ordinary pic.jpg is there to occupy the plain
    // name.
    WritePackage(kPackage, {
                               {"pic.jpg", "image/jpeg", "", kOtherJpeg},
                               {"pic.dcf", kDrmContentType, "", dcf},
                               {"x.dm", kDrmMessageType, "", ForwardLockMessage(kJpeg)},   // last: rewrite
                           });
    CMsgContent content;
    ASSERT_EQ(Load(content, kPackage, "\\Msg\\1"), 3);

    EXPECT_EQ(FileNames(content), (std::vector<std::u16string>{u"pic.jpg", u"pic_1.jpg", u"x.jpg"}));
    EXPECT_EQ(device.ReadFile("Msg/1/pic.jpg"), kOtherJpeg);
    EXPECT_EQ(Drm_CheckFile(u"\\Msg\\1\\pic_1.jpg", FALSE, nullptr), DRM_CHECK_FORWARDABLE);
    EXPECT_FALSE(File_Exists(u"\\Msg\\1\\pic.dcf"));

    const PackedPackage rewritten = ReadBack(kPackage);
    EXPECT_EQ(FileNames(rewritten), (std::vector<std::u16string>{u"pic.jpg", u"pic_1.jpg", u"x.jpg"}));
}

TEST_F(LoadPackage, RewrittenPackageGivesTheSameTextWhenOpenedAgain)
{
    WritePackage(kPackage, {
                               {"a.txt", "text/plain;charset=utf_8", "", "caf\xC3\xA9 \xE2\x82\xAC"},
                               {"x.dm", kDrmMessageType, "", ForwardLockMessage(kJpeg)},
                           });
    CMsgContent first;
    ASSERT_EQ(Load(first, kPackage, "\\Msg\\1"), 2);
    EXPECT_EQ(device.ReadFile("Msg/1/a.txt"), Ucs2File(u"caf\u00E9 \u20AC"));

    const PackedPackage rewritten = ReadBack(kPackage);
    ASSERT_EQ(rewritten.parts.size(), 2u);
    // The rewrite packs the unpacked file, which is UTF-16 by now. Under the old utf_8 charset the
    // second opening would decode those bytes wrongly.
    EXPECT_EQ(rewritten.parts[0].contentType, "text/plain;charset=iso-10646-ucs-2");

    CMsgContent second;
    // A second folder, so that the text has to come from the rewritten package and not from the
    // file of the first opening.
    ASSERT_EQ(Load(second, kPackage, "\\Msg\\2"), 2);
    EXPECT_EQ(device.ReadFile("Msg/2/a.txt"), Ucs2File(u"caf\u00E9 \u20AC"));
    // The part keeps the type it arrived with.
    EXPECT_EQ(S(Parts(first)[0]->contentType), u"text/plain;charset=utf_8");
}

TEST_F(LoadPackage, ProtectedTextStaysInstalled)
{
    WritePackage(kPackage, {{"note.dm", kDrmMessageType, "", ForwardLockMessage("secret\n", "text/plain")}});
    CMsgContent content;
    ASSERT_EQ(Load(content, kPackage, "\\Msg\\1"), 1);
    EXPECT_EQ(FileNames(content), (std::vector<std::u16string>{u"note.txt"}));
    EXPECT_EQ(Parts(content)[0]->type, MEDIA_TYPE_TEXT);
    // Still in its protected form: the file was not replaced by plain UTF-16 text, as an
    // unprotected part would be.
    EXPECT_EQ(Drm_CheckFile(u"\\Msg\\1\\note.txt", FALSE, nullptr), DRM_CHECK_LOCKED);
}

TEST_F(LoadPackage, StaleFileOfAnEarlierUnpackIsReplaced)
{
    WritePackage(kPackage, {{"a.dm", kDrmMessageType, "", ForwardLockMessage(kJpeg)}});
    // This file belongs to no part of the package, so unlike a namesake part it is overwritten,
    // and the DRM part does not become a_1.jpg.
    device.WriteFile("Msg/1/a.jpg", "stale");
    CMsgContent content;
    ASSERT_EQ(Load(content, kPackage, "\\Msg\\1"), 1);
    EXPECT_EQ(FileNames(content), (std::vector<std::u16string>{u"a.jpg"}));
    EXPECT_EQ(Drm_CheckFile(u"\\Msg\\1\\a.jpg", FALSE, nullptr), DRM_CHECK_LOCKED);
}

TEST_F(LoadPackage, ForwardLockWithoutADrmAgentUnwrapsTheMessage)
{
    // Without DRM support but with forward lock on, the part is written as the plain JPEG. The
    // lock is then carried by the part's forwardLock field and by the package, which stays as it
    // was.
    Config_SetDword(SETTING_DWORD_IS_SUPPORT_DRM, 0, FALSE);
    Config_SetDword(SETTING_DWORD_ENABLE_DRM_FORWARD_LOCK, 1, FALSE);
    WritePackage(kPackage, {{"a.dm", kDrmMessageType, "", ForwardLockMessage(kJpeg)}});
    const std::string packageBefore = device.ReadFile(kPackage);

    CMsgContent content;
    ASSERT_EQ(Load(content, kPackage, "\\Msg\\1"), 1);
    EXPECT_EQ(FileNames(content), (std::vector<std::u16string>{u"a.jpg"}));
    EXPECT_EQ(device.ReadFile("Msg/1/a.jpg"), kJpeg);
    EXPECT_EQ(Parts(content)[0]->forwardLock, 1);
    EXPECT_EQ(Parts(content)[0]->type, MEDIA_TYPE_JPEG);
    EXPECT_EQ(device.ReadFile(kPackage), packageBefore);   // no DRM agent: nothing to write back

    CMm1MimeHandle reader(Mm1_MimeOpenReader(u"\\Msg\\1.dat"));
    EXPECT_NE(Mm1_MimeIsForwardLocked(reader.Get()), 0);
}

TEST_F(LoadPackage, FailuresGiveMinusOne)
{
    WritePackage(kPackage, {{"a.jpg", "image/jpeg", "", kJpeg}});
    // A file that exists but is no package has to fail in the same way as a missing one.
    device.WriteFile("Msg/junk.dat", "TSPK\x01 not a package");
    CMsgContent content;
    EXPECT_EQ(Load(content, "Msg/none.dat", "\\Msg\\1"), -1);
    EXPECT_EQ(Load(content, "Msg/junk.dat", "\\Msg\\1"), -1);
    EXPECT_EQ(content.LoadPackage(u"", u"\\Msg\\1", nullptr, FALSE), -1);
    EXPECT_EQ(content.LoadPackage(u"\\Msg\\1.dat", nullptr, nullptr, FALSE), -1);
    // The library does not make folders: the part cannot be written.
    EXPECT_EQ(content.LoadPackage(u"\\Msg\\1.dat", u"\\Msg\\missing", nullptr, FALSE), -1);
}

LRESULT QuietProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The warning is looked for in the queue with PeekMessageW, so the procedure itself has
    // nothing to handle.
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST_F(LoadPackage, CheckingSpaceWarnsTheTransportWhenStorageRunsShort)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = QuietProcedure;
    // Load is given no window handle and the window has no title, so the class name is what can
    // lead the warning here.
    wc.lpszClassName = u"Ppc_WndCls_MainFrme";
    RegisterClassW(&wc);
    HWND transport = CreateWindowExW(0, wc.lpszClassName, u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(transport);
    WritePackage(kPackage, {{"a.jpg", "image/jpeg", "", kJpeg}});
    // Set once before the loads, so both rows run with the same storage and only the checkSpace
    // argument differs.
    ASSERT_TRUE(Reg_WriteDword(u"\\Platform\\Storage", u"FreeKB", 10, FALSE, HKEY_LOCAL_MACHINE));

    const struct Case {
        BOOL checkSpace;
        bool warned;
    } cases[] = {{FALSE, false}, {TRUE, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.checkSpace);
        CMsgContent content;
        ASSERT_EQ(Load(content, kPackage, "\\Msg\\1", nullptr, c.checkSpace), 1);
        MSG msg{};
        // PM_REMOVE takes the warning off the queue, so it cannot count for a later row. The load
        // above still gave its one part: short storage warns but does not stop the unpacking.
        EXPECT_EQ(PeekMessageW(&msg, transport, WM_MMS_WARNING, WM_MMS_WARNING, PM_REMOVE) != 0, c.warned);
    }
    DestroyWindow(transport);
}

}  // namespace
}  // namespace package_test
