// The read view's soft keys over messages filed as the transport files
// them: Done, and a menu with the message's objects and part list, its
// details, its text and the current slide's text part, each opening the
// read view's dialog for the message; the text part grey on a slide without
// one, the part list without an attachment, an HTML part in the viewer's
// page mode.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "MsgTextFixtures.h"
#include "forms/compose/MessageTexts.h"
#include "forms/read/MsgDetailsDlg.h"
#include "forms/read/ReadView.h"
#include "resources/tessaly_res.h"
#include "support/ReadViewDriver.h"

namespace read_view_commands_test {

using namespace msg_text_fixtures;

constexpr char16_t kSubject[] = u"Slides";

// A dialog the view opened, as it showed.
struct Opened {
    std::u16string caption;
    std::u16string text;  // the text view's
    std::vector<std::u16string> pages;  // what the page view was asked to show
    int rows;  // the objects' or parts' list's
};

class ReadViewCommands : public MsgTextTest {
protected:
    // Files the message with one slide per part, the part its slide's only
    // item, and opens it.
    // attachments: how many of the last parts no slide shows.
    CMMSMessage *FiledSlides(const std::vector<WrittenPart> &parts, size_t attachments = 0)
    {
        std::vector<std::string> slides;
        for (size_t i = 0; i + attachments < parts.size(); ++i) {
            const WrittenPart &part = parts[i];
            const bool text = part.contentType.rfind("text/", 0) == 0;
            slides.push_back(slideshow::Slide(
                3000, {slideshow::Media(text ? "text" : "img", part.fileName, text ? "Text" : "Image")}));
        }
        const int key = slideshow::File(device, m_session.store, parts, slideshow::Smil({}, slides), 1,
                                        {u"+4930123456", u"", u"", kSubject});
        EXPECT_GE(key, 0);
        m_message = slideshow::Open(m_session.store, key);
        EXPECT_TRUE(m_message);
        return m_message.get();
    }

    // Shows the message in the view and runs the actions on it, each once
    // its loop is idle; then OK. The dialogs the actions open are noted and
    // left with OK, the menus noted and left to the soft-key taps.
    BOOL Show(CMMSMessage *message, std::vector<std::function<void(HWND)>> actions)
    {
        auto next = std::make_shared<size_t>(0);
        auto all = std::make_shared<std::vector<std::function<void(HWND)>>>(std::move(actions));
        auto view = std::make_shared<HWND>(nullptr);
        if (m_responder)
            Auto_RemoveResponder(m_responder);
        m_responder = Auto_AddResponder([this, next, all, view](const AUTO_MODAL &modal) {
            if (modal.kind == AUTO_MODAL_MENU) {
                m_menus.push_back(modal.menu);
                m_textPart.push_back(ItemState(modal.menu, IDM_READVIEW_TEXT_PART));
                if (const char state = ItemState(modal.menu, IDM_READVIEW_PART_LIST); state != '-')
                    m_partList.push_back(state);
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            }
            if (modal.kind != AUTO_MODAL_DIALOG)
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            if (!*view && ReadView_Is(modal))
                *view = modal.hwnd;
            if (modal.hwnd != *view) {
                if (m_seen.insert(modal.hwnd).second) {
                    Opened opened{modal.caption, Auto_GetText(TextViewOf(modal.hwnd)), {}, 0};
                    // The objects' and the part list's list have one id.
                    static_assert(IDC_OBJECTS_LIST == IDC_PART_LIST);
                    if (HWND rows = GetDlgItem(modal.hwnd, IDC_OBJECTS_LIST))
                        opened.rows = int(SendMessageW(rows, LVM_GETITEMCOUNT, 0, 0));
                    if (HWND page = Auto_FindChild(modal.hwnd, -1, DISPLAYCLASS, nullptr))
                        opened.pages = Auto_HtmlGetNavigations(page);
                    m_opened.push_back(opened);
                    if (m_inDialog) {
                        m_inDialog(modal);
                        PostMessageW(modal.hwnd, WM_NULL, 0, 0);
                        return Wait();
                    }
                }
                return Press(IDOK);
            }
            if (*next >= all->size())
                return Press(IDOK);
            (*all)[(*next)++](modal.hwnd);
            PostMessageW(modal.hwnd, WM_NULL, 0, 0);
            return Wait();
        });
        return CReadView::ShowMessage(message, Form(), nullptr, 0);
    }

    // Run once in each dialog the view opens, before its OK.
    std::function<void(const AUTO_MODAL &)> m_inDialog;
    std::set<HWND> m_seen;
    std::vector<Opened> m_opened;
    std::vector<HMENU> m_menus;
    // The text part item's state in each menu that opened.
    std::vector<char> m_textPart;
    std::vector<char> m_partList;  // in the menus that have it
    DWORD m_responder = 0;
};

TEST_F(ReadViewCommands, TheKeysOpenTheMessageTextAndTheSlidesTextPart)
{
    CMMSMessage *message =
        FiledSlides({slideshow::Part("red.png", "image/png", slideshow::Picture("red.png", 40, 30, "red")),
                     slideshow::Part("one.txt", "text/plain", slideshow::Utf16Text(u"Meet at noon")),
                     slideshow::Part("two.txt", "text/plain", slideshow::Utf16Text(u"Bring bread"))});
    CString details;
    ASSERT_TRUE(Msg_BuildDetailsText(message, &details));
    std::vector<AUTO_SOFTKEY> keys;
    bool chose = false, choseText = false;
    const std::string shots = viewers::ScreenshotFolder();
    EXPECT_TRUE(Show(message, {[&](HWND view) {
                                   keys = Auto_GetSoftKeys(view);
                                   EXPECT_TRUE(Auto_SaveScreenshot((shots + "/readview_keys.png").c_str()));
                                   chose = Auto_ChooseSoftKeyCommand(view, IDM_READVIEW_MESSAGE_TEXT);
                               },
                               // The first slide has no text.
                               [&](HWND view) { Auto_ChooseSoftKeyCommand(view, IDM_READVIEW_TEXT_PART); },
                               [&](HWND view) { EXPECT_TRUE(Auto_ToolbarTap(ReadView_Toolbar(view), IDM_PLAYER_NEXT)); },
                               [&](HWND view) { choseText = Auto_ChooseSoftKeyCommand(view, IDM_READVIEW_TEXT_PART); }}));

    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].command, IDOK);
    EXPECT_EQ(keys[0].text, u"Done");
    EXPECT_TRUE(keys[0].enabled);
    EXPECT_TRUE(keys[1].popup);
    EXPECT_TRUE(chose);
    EXPECT_TRUE(choseText);
    EXPECT_EQ(m_textPart, (std::vector<char>{'G', 'G', 'E'}));
    ASSERT_EQ(m_opened.size(), 2u);
    EXPECT_EQ(m_opened[0].caption, Ui(IDS_MSGTEXT_TITLE));
    EXPECT_EQ(m_opened[0].text, S(details));
    EXPECT_EQ(m_opened[1].caption, Ui(IDS_TEXTVIEW_TITLE));
    EXPECT_EQ(m_opened[1].text, u"Meet at noon") << "the second slide's";
    EXPECT_TRUE(m_opened[1].pages.empty());
    EXPECT_EQ(QVR_Global::GetGlobal()->m_nModalDialogs, 0);
}

TEST_F(ReadViewCommands, WithoutATextPartTheTextCommandIsGreyAndOpensNothing)
{
    CMMSMessage *message =
        FiledSlides({slideshow::Part("red.png", "image/png", slideshow::Picture("red.png", 40, 30, "red"))});
    bool choseText = true;
    EXPECT_TRUE(Show(message, {[&](HWND view) { choseText = Auto_ChooseSoftKeyCommand(view, IDM_READVIEW_TEXT_PART); }}));
    EXPECT_FALSE(choseText);
    EXPECT_EQ(m_textPart, std::vector<char>{'G'});
    EXPECT_TRUE(m_opened.empty());
}

TEST_F(ReadViewCommands, AnHtmlTextPartOpensAsAPage)
{
    CMMSMessage *message = FiledSlides({slideshow::Part(
        "page.htm", "text/html", slideshow::Html("<p>Open <a href='http://example.com/'>this</a></p>"))});
    EXPECT_TRUE(Show(message, {[&](HWND view) { Auto_ChooseSoftKeyCommand(view, IDM_READVIEW_TEXT_PART); }}));
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_opened[0].caption, Ui(IDS_TEXTVIEW_TITLE));
    ASSERT_EQ(m_opened[0].pages.size(), 1u);
    const std::u16string page = m_opened[0].pages[0];
    ASSERT_GE(page.size(), 9u);
    EXPECT_EQ(page.substr(page.size() - 9), u"\\page.htm") << Narrow(page);
}

// Details opens the message details over the view; the Details the dialog
// hands back opens them again over it, a reply it hands back does nothing
// here.
TEST_F(ReadViewCommands, DetailsOpenOverTheViewAndTheirHandedBackDetailsOpenThemAgain)
{
    CMMSMessage *message =
        FiledSlides({slideshow::Part("one.txt", "text/plain", slideshow::Utf16Text(u"Meet at noon"))});
    int handedBack = 0;
    m_inDialog = [&](const AUTO_MODAL &dialog) {
        if (dialog.caption != Ui(IDS_DETAILS_TITLE) || handedBack++)
            return;
        EXPECT_TRUE(Auto_ChooseSoftKeyCommand(dialog.hwnd, IDM_DETAILS_REPLY_SMS));
        EXPECT_TRUE(Auto_ChooseSoftKeyCommand(dialog.hwnd, IDM_DETAILS_SHOW));
    };
    bool chose = false;
    EXPECT_TRUE(Show(message, {[&](HWND view) { chose = Auto_ChooseSoftKeyCommand(view, IDM_READVIEW_DETAILS); }}));
    EXPECT_TRUE(chose);
    ASSERT_EQ(m_opened.size(), 2u);
    EXPECT_EQ(m_opened[0].caption, Ui(IDS_DETAILS_TITLE));
    EXPECT_EQ(m_opened[1].caption, Ui(IDS_DETAILS_TITLE));
    EXPECT_EQ(QVR_Global::GetGlobal()->m_nModalDialogs, 0);
}

// Objects lists every object over the view, the part list the one part no
// slide shows; the Objects the details hand back opens the objects over the
// view too. Without an attachment the part list is grey and opens nothing.
TEST_F(ReadViewCommands, ObjectsAndThePartListOpenOverTheViewThePartListOnlyWithAnAttachment)
{
    CMMSMessage *message =
        FiledSlides({slideshow::Part("red.png", "image/png", slideshow::Picture("red.png", 40, 30, "red")),
                     slideshow::Part("one.txt", "text/plain", slideshow::Utf16Text(u"Meet at noon")),
                     slideshow::Part("card.vcf", "text/x-vcard", "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Reed\r\nEND:VCARD\r\n")},
                    1);
    m_inDialog = [&](const AUTO_MODAL &dialog) {
        if (dialog.caption == Ui(IDS_DETAILS_TITLE)) {
            EXPECT_TRUE(Auto_ChooseSoftKeyCommand(dialog.hwnd, IDM_DETAILS_OBJECTS));
        }
    };
    bool objects = false, parts = false, details = false;
    EXPECT_TRUE(Show(message, {[&](HWND view) { objects = Auto_ChooseSoftKeyCommand(view, IDM_READVIEW_OBJECTS); },
                               [&](HWND view) { parts = Auto_ChooseSoftKeyCommand(view, IDM_READVIEW_PART_LIST); },
                               [&](HWND view) { details = Auto_ChooseSoftKeyCommand(view, IDM_READVIEW_DETAILS); }}));
    EXPECT_TRUE(objects && parts && details);
    EXPECT_EQ(m_partList, (std::vector<char>{'E', 'E', 'E'})) << "Details is in the same menu";
    ASSERT_EQ(m_opened.size(), 4u);
    EXPECT_EQ(m_opened[0].rows, 3) << "every object";
    EXPECT_EQ(m_opened[1].rows, 1) << "the attachment alone";
    EXPECT_EQ(m_opened[2].caption, Ui(IDS_DETAILS_TITLE));
    EXPECT_EQ(m_opened[3].rows, 3) << "the objects the details handed back";
    EXPECT_EQ(QVR_Global::GetGlobal()->m_nModalDialogs, 0);

    m_opened.clear();
    m_partList.clear();
    m_inDialog = nullptr;
    message = FiledSlides({slideshow::Part("one.txt", "text/plain", slideshow::Utf16Text(u"Meet at noon"))});
    parts = true;
    EXPECT_TRUE(Show(message, {[&](HWND view) { parts = Auto_ChooseSoftKeyCommand(view, IDM_READVIEW_PART_LIST); }}));
    EXPECT_FALSE(parts);
    EXPECT_EQ(m_partList, std::vector<char>{'G'});
    EXPECT_TRUE(m_opened.empty());
}

}  // namespace read_view_commands_test
