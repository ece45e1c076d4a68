// The rule by which the read side opens what received content links to: the
// kind of each target, what the shell was handed, and what the user was told
// instead.
#include <filesystem>
#include <string>
#include <vector>

#include "FormsUiFixtures.h"
#include "forms/toolkit/LinkPolicy.h"
#include "platform/automation.h"
#include "platform/testing.h"
#include "support/CStringText.h"

using namespace forms_ui_fixtures;

namespace {

namespace fs = std::filesystem;

// The document's folder as the device sees it; SetUp fills it through the fixture's own paths.
constexpr LPCWSTR kFolder = u"\\My Documents\\Msg";
// The refused target follows this text in the box, while the message for runnable files stands
// alone.
const std::u16string kRefused = u"This link cannot be opened:\n";
const std::u16string kRunnable = u"Files of this type cannot be opened.";

std::string Narrow(const std::u16string &text)
{
    // Cuts each character to one byte, which keeps the text intact because the targets here are
    // plain ASCII.
    return std::string(text.begin(), text.end());
}

// Fixture with a document folder that holds a picture, a program, a shortcut and a subfolder, and
// with files outside it.
class LinkPolicy : public FormsResourcesTest {
protected:
    void SetUp() override
    {
        FormsResourcesTest::SetUp();
        device.WriteFile("My Documents/Msg/pic.jpg", "picture");
        device.WriteFile("My Documents/Msg/setup.exe", "MZ received");
        device.WriteFile("My Documents/Msg/Help.LNK", "#\\Windows\\tmail.exe");
        // This file and the two after it exist so that links to a subfolder, the parent folder or
        // \Windows are refused for their path and not because nothing is there.
        device.WriteFile("My Documents/Msg/sub/x.jpg", "below");
        device.WriteFile("My Documents/x.svg", "<svg/>");
        device.WriteFile("Windows/x.exe", "MZ");
        // The journal is emptied first, then OK is pressed on each box, so that no call waits for
        // a user.
        Auto_ClearModalJournal();
        Auto_AddResponder(Auto_PressButton(IDOK));
    }

    // The files of the temporary copies' folder, none when it is missing.
    std::vector<std::string> TempCopies() const
    {
        std::vector<std::string> names;
        // The check comes first because directory_iterator throws for a missing folder. The order
        // of the names is unspecified, so the comparisons below rely on there being at most one
        // file.
        if (fs::is_directory(device.Host("Temp/UATemp")))
            for (const auto &entry : fs::directory_iterator(device.Host("Temp/UATemp")))
                names.push_back(entry.path().filename().string());
        return names;
    }

    NotingWindow m_owner{{}};
};

TEST_F(LinkPolicy, EachTargetIsOpenedAsItsKindSaysOrRefused)
{
    const std::u16string longPath(2048 - 19, u'a');
    const struct {
        std::u16string target;
        LINK_RECEIVED_KIND kind;
        // Empty for refused targets and for those that lead nowhere. A part loses its "#top" and
        // becomes a full path in the document's folder, a mail link the bare address.
        std::u16string resolved;
        // The shell's journal line for what opened, or the message shown.
        std::string opened;
        // Empty together with opened for mail links and bare fragments: nothing opens and nobody
        // is told. In a message a line break shows as a blank, and a long target is cut to 60
        // characters and "...", here 20 of the address and 40 of the filling.
        std::u16string message;
    } cases[] = {
        {u"http://example.com/news?id=1", LINK_RECEIVED_WEB, u"http://example.com/news?id=1",
         "http://example.com/news?id=1", u""},
        {u"  HTTPS://Example.com/a/../b c\t", LINK_RECEIVED_WEB, u"https://Example.com/b%20c",
         "https://Example.com/b%20c", u""},
        {u"http://example.com", LINK_RECEIVED_WEB, u"http://example.com/", "http://example.com/", u""},
        {u"rtsp://media.example.com:554/clip.3gp", LINK_RECEIVED_WEB, u"rtsp://media.example.com:554/clip.3gp",
         "rtsp://media.example.com:554/clip.3gp", u""},
        {u"ftp://ftp.example.com/pub/f.txt", LINK_RECEIVED_WEB, u"ftp://ftp.example.com/pub/f.txt",
         "ftp://ftp.example.com/pub/f.txt", u""},
        {u"wsp://wap.example.com/", LINK_RECEIVED_WEB, u"wsp://wap.example.com/", "wsp://wap.example.com/", u""},
        {u"http://example.com/" + longPath, LINK_RECEIVED_WEB, u"http://example.com/" + longPath,
         Narrow(u"http://example.com/" + longPath), u""},
        {u"pic.jpg#top", LINK_RECEIVED_PART, u"\\My Documents\\Msg\\pic.jpg", "\\Temp\\UATemp\\pic.jpg", u""},
        {u"#top", LINK_RECEIVED_NOTHING, u"", "", u""},
        {u" ", LINK_RECEIVED_NOTHING, u"", "", u""},
        {u"mailto:a@b.example", LINK_RECEIVED_MAIL, u"a@b.example", "", u""},
        {u"MAILTO:not an address", LINK_RECEIVED_REFUSED, u"", "", kRefused + u"MAILTO:not an address"},
        {u"file:///My%20Documents/Msg/pic.jpg", LINK_RECEIVED_REFUSED, u"", "",
         kRefused + u"file:///My%20Documents/Msg/pic.jpg"},
        {u"\\Windows\\x.exe", LINK_RECEIVED_REFUSED, u"", "", kRefused + u"\\Windows\\x.exe"},
        {u"/My Documents/Msg/pic.jpg", LINK_RECEIVED_REFUSED, u"", "", kRefused + u"/My Documents/Msg/pic.jpg"},
        {u"c:\\x", LINK_RECEIVED_REFUSED, u"", "", kRefused + u"c:\\x"},
        {u"..\\x.svg", LINK_RECEIVED_REFUSED, u"", "", kRefused + u"..\\x.svg"},
        {u"sub\\x.jpg", LINK_RECEIVED_REFUSED, u"", "", kRefused + u"sub\\x.jpg"},
        {u"sub", LINK_RECEIVED_REFUSED, u"", "", kRefused + u"sub"},
        {u"missing.jpg", LINK_RECEIVED_REFUSED, u"", "", kRefused + u"missing.jpg"},
        {u"p*.jpg", LINK_RECEIVED_REFUSED, u"", "", kRefused + u"p*.jpg"},
        {u"pic.jp?", LINK_RECEIVED_REFUSED, u"", "", kRefused + u"pic.jp?"},
        {u"a:b.jpg", LINK_RECEIVED_REFUSED, u"", "", kRefused + u"a:b.jpg"},
        {u"javascript:alert(1)", LINK_RECEIVED_REFUSED, u"", "", kRefused + u"javascript:alert(1)"},
        {u"news:comp.example", LINK_RECEIVED_REFUSED, u"", "", kRefused + u"news:comp.example"},
        {u"http:///no-host", LINK_RECEIVED_REFUSED, u"", "", kRefused + u"http:///no-host"},
        {u"http://example.com/a\nb", LINK_RECEIVED_REFUSED, u"", "", kRefused + u"http://example.com/a b"},
        {u"http://example.com/a" + longPath, LINK_RECEIVED_REFUSED, u"", "",
         kRefused + u"http://example.com/a" + longPath.substr(0, 60 - 20) + u"..."},
    };
    // Running totals, because the journals keep growing over the whole loop.
    size_t launches = 0;
    size_t boxes = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(Narrow(c.target.substr(0, 40)));
        // The preset text shows that the result is written even when it is to be empty.
        CString resolved(u"untouched");
        EXPECT_EQ(Link_ClassifyReceived(c.target.c_str(), kFolder, &resolved), c.kind);
        EXPECT_EQ(S(resolved), c.resolved);

        // Taken before the attempt, since the copy of an earlier case may already be there; a
        // target that does not open must add none.
        const std::vector<std::string> copiesBefore = TempCopies();
        // True just for what was handed to the shell, so a mail link returns false although it is
        // not refused.
        EXPECT_EQ(Link_OpenReceived(m_owner.Get(), c.target.c_str(), kFolder), !c.opened.empty());
        const std::vector<TEST_LAUNCH> journal = Test_ReadLaunchJournal();
        if (!c.opened.empty()) {
            ASSERT_EQ(journal.size(), ++launches);
            EXPECT_EQ(journal.back().program, c.opened);
            EXPECT_EQ(journal.back().outcome, "shell");
        } else {
            EXPECT_EQ(journal.size(), launches);
            EXPECT_EQ(TempCopies(), copiesBefore);
        }
        const std::vector<AUTO_MODAL_EVENT> shown = Auto_ReadModalJournal();
        if (!c.message.empty()) {
            ASSERT_EQ(shown.size(), ++boxes);
            EXPECT_EQ(shown.back().kind, AUTO_MODAL_MESSAGEBOX);
            EXPECT_EQ(shown.back().text, c.message);
            // The box was closed by the responder from SetUp.
            EXPECT_EQ(shown.back().how, AUTO_HOW::Responder);
        } else {
            EXPECT_EQ(shown.size(), boxes);
        }
    }
    // Web addresses leave no copy; the one part that opened leaves its own, with the content
    // unchanged.
    EXPECT_EQ(TempCopies(), std::vector<std::string>{"pic.jpg"});
    EXPECT_EQ(device.ReadFile("Temp/UATemp/pic.jpg"), "picture");
}

TEST_F(LinkPolicy, WithoutADocumentFolderNothingIsAPart)
{
    // The cast gives both elements one type; a bare nullptr beside a string would not let the
    // list's type be deduced.
    for (LPCWSTR folder : {static_cast<LPCWSTR>(nullptr), u""}) {
        CString resolved;
        // The picture exists in the document's folder, but without that folder a plain name has
        // nothing to belong to.
        EXPECT_EQ(Link_ClassifyReceived(u"pic.jpg", folder, &resolved), LINK_RECEIVED_REFUSED);
        EXPECT_FALSE(Link_OpenReceived(m_owner.Get(), u"pic.jpg", folder));
    }
    EXPECT_TRUE(Test_ReadLaunchJournal().empty());
    EXPECT_TRUE(TempCopies().empty());
    // One refusal box for each of the two folders.
    EXPECT_EQ(Auto_ReadModalJournal().size(), 2u);
}

TEST_F(LinkPolicy, AProgramOrShortcutPartIsNeitherCopiedNorOpened)
{
    // An earlier copy shows that the attempt neither adds a file nor clears the folder.
    device.WriteFile("Temp/UATemp/old.txt", "an earlier copy");
    for (LPCWSTR part : {u"setup.exe", u"Help.LNK"}) {
        CString resolved;
        // Both still count as parts of the document; it is the opening step that turns them down.
        // The capitals of ".LNK" make no difference.
        EXPECT_EQ(Link_ClassifyReceived(part, kFolder, &resolved), LINK_RECEIVED_PART);
        EXPECT_FALSE(Link_OpenReceived(m_owner.Get(), part, kFolder));
    }
    EXPECT_TRUE(Test_ReadLaunchJournal().empty());
    EXPECT_EQ(TempCopies(), std::vector<std::string>{"old.txt"});
    const std::vector<AUTO_MODAL_EVENT> shown = Auto_ReadModalJournal();
    ASSERT_EQ(shown.size(), 2u);
    // The text names the type of file as the reason and does not repeat the target.
    for (const AUTO_MODAL_EVENT &box : shown)
        EXPECT_EQ(box.text, kRunnable);
}

}  // namespace
