// The text viewer: a text file read as the store keeps text parts, a file
// that cannot be read, a list of numbers, plain text with its link menu,
// an HTML page whose links follow the rule for received content, a turn,
// and the calls it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MsgTextFixtures.h"
#include "forms/read/TextViewDlg.h"
#include "forms/toolkit/TextViews.h"
#include "resources/tessaly_res.h"

namespace text_view_test {

using namespace msg_text_fixtures;

constexpr char kPageFolder[] = "My Documents/UAContents/msg1/";
constexpr char16_t kPagePath[] = u"\\My Documents\\UAContents\\msg1\\page.htm";
constexpr char16_t kPageFolderPath[] = u"\\My Documents\\UAContents\\msg1\\";
const std::u16string kRefused = u"This link cannot be opened:\n";

CTextViewDlg *DialogOf(HWND hwnd)
{
    return dynamic_cast<CTextViewDlg *>(reinterpret_cast<CBaseWnd *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
}

HWND PageOf(HWND dialog)
{
    return Auto_FindChild(dialog, -1, DISPLAYCLASS, nullptr);
}

class TextViewDlg : public MsgTextTest {
protected:
    // The page with a link of each kind a received page may hold, and the
    // picture it names.
    void WritePage()
    {
        device.WriteFile(std::string(kPageFolder) + "pic.jpg", "picture");
        device.WriteFile("Windows/x.exe", "MZ");
        device.WriteFile(std::string(kPageFolder) + "page.htm",
                         slideshow::Html("<p><a href='mailto:anna@example.com'>Anna</a></p>"
                                         "<p><a href='https://example.com/a?b=1'>secure</a></p>"
                                         "<p><a href='pic.jpg'>picture</a></p>"
                                         "<p><a href='file:///Windows/x.exe'>file</a></p>"
                                         "<p><a href='\\Windows\\x.exe'>rooted</a></p>"
                                         "<p><a href='../x.exe'>up</a></p>"));
    }
};

// The file's UTF-16 text after its first two bytes, to its end or a zero
// character; a file that cannot be opened leaves the text as it was.
TEST_F(TextViewDlg, ReadUnicodeFileTakesTheTextBehindTheMark)
{
    const struct {
        std::string name;
        std::string bytes;  // empty: no such file
        BOOL read;
        std::u16string text;
    } cases[] = {
        {"marked.txt", slideshow::Utf16Text(u"Hello\r\nworld"), TRUE, u"Hello\r\nworld"},
        {"one.txt", "\xFF", TRUE, u""},
        {"mark.txt", "\xFF\xFE", TRUE, u""},
        {"odd.txt", slideshow::Utf16Text(u"odd") + "x", TRUE, u"odd"},
        {"zero.txt", slideshow::Utf16Text(std::u16string(u"before\0after", 12)), TRUE, u"before"},
        {"unmarked.txt", std::string("a\0b\0c\0", 6), TRUE, u"bc"},
        {"missing.txt", "", FALSE, u"kept"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string path = c.bytes.empty() ? u"\\My Documents\\in\\" + Widen(c.name) : Put(c.name, c.bytes);
        CTextViewDlg dialog;
        dialog.m_strText = u"kept";
        EXPECT_EQ(dialog.ReadUnicodeFile(path.c_str()), c.read);
        EXPECT_EQ(S(dialog.m_strText), c.text);
    }
}

// A text part is shown as its text; one that holds only its mark shows an
// empty viewer; one missing from its folder is said to be unreadable, and
// the viewer reports that nothing was shown.
TEST_F(TextViewDlg, AFileThatCannotBeReadIsSaidSoAndNotShownEmpty)
{
    const std::u16string text = Put("part.txt", slideshow::Utf16Text(u"Meet at noon, +4930123456"));
    const std::u16string empty = Put("empty.txt", "\xFF\xFE");
    const std::u16string missing = u"\\My Documents\\in\\gone.txt";
    struct Seen {
        std::u16string caption;
        std::u16string shown;
        bool view;
        size_t keys;
    };
    std::vector<Seen> seen;
    for (const std::u16string &path : {text, empty}) {
        Steps({[&](const AUTO_MODAL &modal) {
            HWND view = TextViewOf(modal.hwnd);
            seen.push_back({modal.caption, view ? Auto_GetText(view) : u"", view != nullptr,
                            Auto_GetSoftKeys(modal.hwnd).size()});
            return Press(IDOK);
        }});
        EXPECT_EQ(TextViewDlg_Show(Form(), path.c_str(), 1, 0, 0, 0), IDOK);
        Auto_ClearResponders();
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].caption, Ui(IDS_TEXTVIEW_TITLE));
    EXPECT_EQ(seen[0].shown, u"Meet at noon, +4930123456");
    EXPECT_TRUE(seen[0].view);
    EXPECT_FALSE(seen[1].view);
    EXPECT_EQ(seen[0].keys, seen[1].keys);

    Auto_ClearModalJournal();
    ActThenCancel({});
    EXPECT_EQ(TextViewDlg_Show(Form(), missing.c_str(), 1, 0, 0, 0), 0);
    const std::vector<AUTO_MODAL_EVENT> shown = Auto_ReadModalJournal();
    ASSERT_EQ(shown.size(), 1u) << "the box alone, no viewer";
    EXPECT_EQ(shown[0].kind, AUTO_MODAL_MESSAGEBOX);
    EXPECT_EQ(shown[0].text, Ui(IDS_TEXTVIEW_UNREADABLE));
}

// Nothing is shown for a null or empty text, or without a form window.
TEST_F(TextViewDlg, NothingIsShownWithoutTextOrForm)
{
    ActThenCancel({});
    EXPECT_EQ(TextViewDlg_Show(Form(), nullptr, 0, 0, 1, 0), 0);
    EXPECT_EQ(TextViewDlg_Show(Form(), u"", 1, 0, 1, 0), 0);
    EXPECT_EQ(TextViewDlg_Show(Form(), u"", 0, 0, 1, 1), 0);
    QVR_Global::GetGlobal()->m_hFormWnd = nullptr;
    EXPECT_EQ(TextViewDlg_Show(Form(), u"Some text", 0, 0, 1, 0), 0);
    EXPECT_TRUE(Auto_ReadModalJournal().empty());
}

// A list of numbers shows its valid numbers as links, one per line.
TEST_F(TextViewDlg, ANumberListShowsEachValidNumberAsALinkOnItsLine)
{
    std::u16string shown;
    std::vector<std::pair<std::u16string, int>> links;
    ActThenCancel({[&](HWND hwnd) {
        shown = Auto_GetText(TextViewOf(hwnd));
        links = LinksOf(hwnd);
    }});
    EXPECT_EQ(TextViewDlg_Show(Form(), u"+4930111222;not a number;12;(030)444-555;", 0, 1, 1, 0), IDCANCEL);
    EXPECT_EQ(shown, u"+4930111222\n(030)444-555\n");
    EXPECT_EQ(links, (std::vector<std::pair<std::u16string, int>>{{u"+4930111222", LINK_TYPE_PHONE},
                                                                   {u"(030)444-555", LINK_TYPE_PHONE}}));
}

// A tap on a link of a plain text shows its menu; Open opens a web link
// through the shell and the viewer forgets the link; the Talk key on it
// starts the dialer. Screenshots in both orientations, the view over the
// client area in each.
TEST_F(TextViewDlg, APlainTextLinkOpensFromItsMenu)
{
    const std::u16string text = u"See http://example.com/news or write to anna@example.com.";
    std::vector<std::u16string> menuItems;
    std::u16string linkAfter = u"<not read>";
    std::vector<RECT> clients, views;
    std::vector<std::string> shots;
    auto look = [&](HWND hwnd) {
        clients.push_back(ClientOnScreen(hwnd));
        views.push_back(Auto_GetRect(TextViewOf(hwnd)));
        shots.push_back(viewers::SaveScreen("textview_plain"));
    };
    Steps({
        [&](const AUTO_MODAL &modal) {
            look(modal.hwnd);
            Auto_ClickAt(TextLink(modal.hwnd, u"http://example.com/news"));
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            EXPECT_EQ(modal.kind, AUTO_MODAL_MENU);
            for (const AUTO_BUTTON &button : modal.buttons)
                menuItems.push_back(button.label);
            return Press(IDM_LINK_OPEN);
        },
        [&](const AUTO_MODAL &modal) {
            linkAfter = S(DialogOf(modal.hwnd)->m_strLink);
            Auto_KeyPress(VK_TTALK);
            Auto_Rotate();
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            look(modal.hwnd);
            return Press(IDOK);
        },
    });
    EXPECT_EQ(TextViewDlg_Show(Form(), text.c_str(), 0, 0, 1, 0), IDOK);
    EXPECT_EQ(menuItems, (std::vector<std::u16string>{u"Open", u"Add to favourites"}));
    EXPECT_EQ(ShellOpens(), std::vector<std::string>{"http://example.com/news"});
    EXPECT_EQ(linkAfter, u"");
    EXPECT_EQ(LaunchesOf("\\windows\\cprog.exe").size(), 1u);
    EXPECT_EQ(shots, (std::vector<std::string>{"PNG 240x320", "PNG 320x240"}));
    ASSERT_EQ(views.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(views[i], clients[i]);
}

// A phone number of a plain text is called from its menu in the dial
// dialog, after which the viewer forgets the link; the Talk key on a number
// opens the dial dialog as well.
TEST_F(TextViewDlg, APlainTextNumberGoesToTheDialDialog)
{
    std::vector<std::u16string> numbers;
    std::u16string linkAfter = u"<not read>";
    Steps({
        [&](const AUTO_MODAL &modal) {
            Auto_ClickAt(TextLink(modal.hwnd, u"+4930123456"));
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            EXPECT_EQ(modal.kind, AUTO_MODAL_MENU);
            return Press(IDM_LINK_CALL);
        },
        [&](const AUTO_MODAL &modal) {
            numbers.push_back(Auto_GetText(GetDlgItem(modal.hwnd, IDC_DIAL_NUMBER)));
            return Press(IDCANCEL);
        },
        [&](const AUTO_MODAL &modal) {
            linkAfter = S(DialogOf(modal.hwnd)->m_strLink);
            // The Talk key needs a number again: the focus moves on and back.
            Auto_KeyPress(VK_DOWN);
            Auto_KeyPress(VK_UP);
            return Wait();
        },
        [&](const AUTO_MODAL &) {
            Auto_KeyPress(VK_TTALK);
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            numbers.push_back(Auto_GetText(GetDlgItem(modal.hwnd, IDC_DIAL_NUMBER)));
            return Press(IDCANCEL);
        },
        [&](const AUTO_MODAL &) { return Press(IDOK); },
    });
    EXPECT_EQ(TextViewDlg_Show(Form(), u"Ring +4930123456 or +4930654321 tonight.", 0, 0, 1, 0), IDOK);
    EXPECT_EQ(linkAfter, u"");
    EXPECT_EQ(numbers, (std::vector<std::u16string>{u"+4930123456", u"+4930123456"}));
    EXPECT_TRUE(LaunchesOf("\\windows\\cprog.exe").empty());
}

// A page's links follow the rule for received content: a web address opens
// through the shell, a file of the page's own folder as a copy; a mail link
// is the menu's; a file URL, a rooted path and a way out of the folder are
// refused with a message and nothing opens.
TEST_F(TextViewDlg, APagesLinksOpenOnlyAsReceivedContent)
{
    WritePage();
    std::u16string folder;
    std::vector<RECT> clients, pages;
    std::vector<std::string> shots;
    auto look = [&](HWND hwnd) {
        clients.push_back(ClientOnScreen(hwnd));
        pages.push_back(Auto_GetRect(PageOf(hwnd)));
        shots.push_back(viewers::SaveScreen("textview_html"));
    };
    std::vector<Action> taps;
    taps.push_back([&](HWND hwnd) {
        folder = S(DialogOf(hwnd)->m_strBaseFolder);
        look(hwnd);
        Auto_ClickAt(PageLink(hwnd, u"Anna"));
    });
    for (const char16_t *name : {u"secure", u"picture", u"file", u"rooted", u"up"})
        taps.push_back([name](HWND hwnd) { Auto_ClickAt(PageLink(hwnd, name)); });
    taps.push_back([](HWND) { Auto_Rotate(); });
    taps.push_back(look);
    ActThenCancel(taps);
    EXPECT_EQ(TextViewDlg_Show(Form(), kPagePath, 0, 0, 0, 1), IDCANCEL);

    EXPECT_EQ(folder, kPageFolderPath);
    EXPECT_EQ(ShellOpens(), (std::vector<std::string>{"https://example.com/a?b=1", "\\Temp\\UATemp\\pic.jpg"}));
    EXPECT_EQ(device.ReadFile("Temp/UATemp/pic.jpg"), "picture");
    EXPECT_EQ(m_boxes, (std::vector<std::u16string>{kRefused + u"file:///Windows/x.exe",
                                                     kRefused + u"\\Windows\\x.exe", kRefused + u"../x.exe"}));
    EXPECT_TRUE(Test_ReadMailCalls().empty());
    EXPECT_EQ(shots, (std::vector<std::string>{"PNG 240x320", "PNG 320x240"}));
    ASSERT_EQ(pages.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(pages[i], clients[i]);
}

// Held, a page's mail link offers the e-mail items, new contact and black
// list grey (sending too under policy 0), and writes to its address; a web
// link offers open and favourites.
TEST_F(TextViewDlg, APagesMailLinkMenuOffersTheEmailItems)
{
    WritePage();
    const std::vector<UINT> items = {IDM_LINK_EMAIL, IDM_LINK_SMS, IDM_LINK_MMS, IDM_LINK_VOICE_MAIL,
                                     IDM_LINK_NEW_CONTACT, IDM_LINK_BLACK_LIST};
    const struct {
        DWORD policy;
        DWORD voiceMail;
        std::string states;
    } cases[] = {{1, 0, "EEE-GG"}, {0, 1, "EGGGGG"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.policy);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_PUSH_POLICY, c.policy, FALSE));
        SetVoiceMail(c.voiceMail != 0);
        std::string states;
        std::vector<UINT> webItems;
        std::string shot;
        Steps({
            [&](const AUTO_MODAL &modal) {
                Auto_TapAndHold(PageLink(modal.hwnd, u"Anna"));
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                EXPECT_EQ(modal.kind, AUTO_MODAL_MENU);
                for (UINT item : items)
                    states += ItemState(modal.menu, item);
                shot = viewers::SaveScreen("textview_mail_menu");
                return Press(IDM_LINK_EMAIL);
            },
            [&](const AUTO_MODAL &modal) {
                Auto_TapAndHold(PageLink(modal.hwnd, u"secure"));
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                EXPECT_EQ(modal.kind, AUTO_MODAL_MENU);
                for (const AUTO_BUTTON &button : modal.buttons)
                    webItems.push_back(UINT(button.id));
                return Press(0);
            },
            [&](const AUTO_MODAL &) { return Press(IDOK); },
        });
        EXPECT_EQ(TextViewDlg_Show(Form(), kPagePath, 0, 0, 0, 1), IDOK);
        Auto_ClearResponders();
        EXPECT_EQ(states, c.states);
        EXPECT_EQ(shot, "PNG 240x320");
        const MAILHOST_REQUEST call = composer_test::LastComposeCall();
        EXPECT_EQ(call.to.value_or(u""), u"anna@example.com");
        EXPECT_EQ(call.messageClass.value_or(u""), u"IPM.Note");
        EXPECT_EQ(webItems, (std::vector<UINT>{IDM_LINK_OPEN, IDM_LINK_FAVOURITES}));
    }
    EXPECT_TRUE(ShellOpens().empty());
}

// A close request ends the viewer with nothing.
TEST_F(TextViewDlg, ACloseRequestEndsTheViewer)
{
    HWND dialog = nullptr;
    ActThenCancel({[&](HWND hwnd) {
        dialog = hwnd;
        PostMessageW(hwnd, WM_MMS_CLOSE, 0, 0);
    }});
    EXPECT_EQ(TextViewDlg_Show(Form(), u"Some text", 0, 0, 1, 0), 0);
    EXPECT_FALSE(IsWindow(dialog));
}

}  // namespace text_view_test
