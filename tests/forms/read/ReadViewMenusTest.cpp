// The read view's menus and links over messages filed as the transport files
// them: the Menu pop-up as it opens, the commands on the message reaching
// their dialogs and the composer, the links of a slide's text and of its
// HTML page with their commands, the Talk key from the player, and the
// sending policy changed by another program.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MsgTextFixtures.h"
#include "core/settings/ConfigMarkers.h"
#include "forms/read/PlayController.h"
#include "forms/read/ReadView.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/Toolbar.h"
#include "resources/tessaly_res.h"

namespace read_view_menus_test {

using namespace msg_text_fixtures;

constexpr char16_t kSender[] = u"+4930123456";
constexpr char16_t kNumber[] = u"+4930555666";
constexpr char16_t kAddress[] = u"anna@example.com";
constexpr char16_t kWeb[] = u"http://example.com/news";
constexpr char kDialer[] = "\\windows\\cprog.exe";
const std::u16string kRefused = u"This link cannot be opened:\n";

CReadView *ViewOf(HWND hwnd)
{
    return dynamic_cast<CReadView *>(reinterpret_cast<CBaseWnd *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
}

HWND PlayerOf(HWND view)
{
    CReadView *self = ViewOf(view);
    return self && self->m_pController ? self->m_pController->GetPlayerWindow() : nullptr;
}

// Where a link of the slide's HTML page or of its text shows.
POINT PageLinkOf(HWND view, const std::u16string &text)
{
    return PageLink(PlayerOf(view), text);
}

POINT TextLinkOf(HWND view, const std::u16string &address)
{
    return TextLink(PlayerOf(view), address);
}

// What a dialog the view opened showed: its caption and the control's text.
struct Opened {
    std::u16string caption;
    std::u16string text;
};

class ReadViewMenus : public MsgTextTest {
protected:
    void SetUp() override
    {
        MsgTextTest::SetUp();
        // The first slide stands still: nothing here waits on the show clock.
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_MSG_AUTO_PLAY, 0, FALSE));
    }

    // Files a message of slides, each a text (plain, or an HTML page for a
    // name ending ".htm") and optionally a picture, with the sender and
    // attachments no slide shows.
    CMMSMessage *Message(const std::vector<std::pair<std::string, std::string>> &texts,
                         const std::u16string &sender = kSender, size_t attachments = 0, bool picture = false)
    {
        std::vector<WrittenPart> parts;
        std::vector<std::string> slides;
        for (const auto &[name, body] : texts) {
            const bool html = name.size() > 4 && name.substr(name.size() - 4) == ".htm";
            parts.push_back(html ? slideshow::Part(name, "text/html", slideshow::Html(body))
                                 : slideshow::Part(name, "text/plain", slideshow::Utf16Text(Wide(body))));
            std::vector<std::string> items = {slideshow::Media("text", name, "Text")};
            if (picture) {
                const std::string image = "pic" + std::to_string(slides.size()) + ".png";
                parts.push_back(slideshow::Part(image, "image/png", slideshow::Picture(image, 40, 30, "red")));
                items.push_back(slideshow::Media("img", image, "Image"));
            }
            slides.push_back(slideshow::Slide(2000, items));
        }
        for (size_t i = 0; i < attachments; ++i)
            parts.push_back(slideshow::Part("note" + std::to_string(i) + ".txt", "text/plain",
                                            slideshow::Utf16Text(u"attached")));
        const int key = slideshow::File(device, m_session.store, parts, slideshow::Smil({}, slides), 1,
                                        {sender, u"+4930999999", u"", u"Slides"});
        EXPECT_GE(key, 0);
        m_message = slideshow::Open(m_session.store, key);
        EXPECT_TRUE(m_message);
        return m_message.get();
    }
    CMMSMessage *ThreeLinks()
    {
        return Message({{"one.txt", "Call +4930555666, write to anna@example.com or see http://example.com/news"}});
    }

    BOOL Show(int preview = 0) { return CReadView::ShowMessage(m_message.get(), Form(), nullptr, preview); }

    static std::u16string Wide(const std::string &text) { return std::u16string(text.begin(), text.end()); }

    // The states of the items in a menu, in order ('E', 'G', '-').
    static std::string States(HMENU menu, const std::vector<UINT> &items)
    {
        std::string states;
        for (UINT item : items)
            states += ItemState(menu, item);
        return states;
    }

    // Presses Down in the player until the view's current link is of the
    // kind; false when no such link comes.
    static bool FocusLink(HWND view, int kind)
    {
        for (int i = 0; i < 6; ++i) {
            if (ViewOf(view)->m_nLinkKind == kind)
                return true;
            Auto_KeyPress(VK_DOWN);
            Auto_RunUntilIdle();
        }
        return ViewOf(view)->m_nLinkKind == kind;
    }
};

// ---- The Menu pop-up --------------------------------------------------------------------

// The Menu pop-up as it opens, twice: the trimming of a message without a
// sender (once per view, Forward as well in the preview), the part list by
// attachments, the voice-mail reply by the registered type, the policy's
// greys, the slide text by the slide, and never the speaker.
TEST_F(ReadViewMenus, TheMenuAsItOpens)
{
    const std::vector<UINT> items = {IDM_READVIEW_REPLY_MMS, IDM_READVIEW_REPLY_SMS, IDM_READVIEW_REPLY_VOICEMAIL,
                                     IDM_READVIEW_FORWARD,   IDM_READVIEW_OBJECTS,   IDM_READVIEW_PART_LIST,
                                     IDM_READVIEW_DETAILS,   IDM_READVIEW_MESSAGE_TEXT,
                                     IDM_READVIEW_TEXT_PART, IDM_READVIEW_SPEAKER};
    const struct {
        const char *what;
        bool sender;
        int preview;
        size_t attachments;
        bool voiceMail;
        DWORD policy;
        bool text;
        std::string states;  // of the items in order, the same at both openings
        std::u16string voiceMailText;
    } cases[] = {
        {"plain", true, 0, 0, false, 1, true, "EE-EEGEEE-", u""},
        {"attachment, voice mail", true, 0, 1, true, 1, true, "EEEEEEEEE-", u"Reply by Voice note"},
        {"policy 0", true, 0, 1, true, 0, true, "GGGGEEEEE-", u"Reply by Voice note"},
        {"no sender", false, 0, 0, false, 1, true, "---EEGEEE-", u""},
        {"preview", false, 1, 0, false, 1, true, "----EGEEE-", u""},
        {"no text", true, 0, 0, false, 1, false, "EE-EEGEEG-", u""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_PUSH_POLICY, c.policy, FALSE));
        SetVoiceMail(c.voiceMail);
        if (c.text) {
            Message({{"one.txt", "Hello"}}, c.sender ? kSender : u"", c.attachments);
        } else {
            // One slide with a picture only.
            const int key = slideshow::File(
                device, m_session.store,
                {slideshow::Part("red.png", "image/png", slideshow::Picture("red.png", 40, 30, "red"))},
                slideshow::Smil({}, {slideshow::Slide(2000, {slideshow::Media("img", "red.png", "Image")})}), 1,
                {kSender, u"", u"", u"Slides"});
            m_message = slideshow::Open(m_session.store, key);
        }
        std::vector<std::string> states;
        std::vector<std::u16string> voiceMailTexts;
        std::vector<int> counts;
        auto open = [&](const AUTO_MODAL &modal) {
            EXPECT_TRUE(Auto_PressSoftKey(modal.hwnd, 1));
            return Wait();
        };
        auto note = [&](const AUTO_MODAL &modal) {
            EXPECT_EQ(modal.kind, AUTO_MODAL_MENU);
            states.push_back(States(modal.menu, items));
            voiceMailTexts.push_back(ItemText(modal.menu, IDM_READVIEW_REPLY_VOICEMAIL));
            counts.push_back(GetMenuItemCount(modal.menu));
            return Press(0);
        };
        Steps({open, note, open, note, [&](const AUTO_MODAL &) { return Press(IDOK); }});
        EXPECT_TRUE(Show(c.preview));
        Auto_ClearResponders();
        EXPECT_EQ(states, std::vector<std::string>(2, c.states));
        EXPECT_EQ(voiceMailTexts, std::vector<std::u16string>(2, c.voiceMailText));
        ASSERT_EQ(counts.size(), 2u);
        EXPECT_EQ(counts[0], counts[1]) << "trimmed once";
    }
}

// The Menu pop-up open over the view, in both orientations.
TEST_F(ReadViewMenus, TheMenuOpenOnBothScreens)
{
    Message({{"one.txt", "Hello there"}}, kSender, 0, true);
    std::vector<std::string> shots;
    auto open = [&](const AUTO_MODAL &modal) {
        EXPECT_TRUE(Auto_PressSoftKey(modal.hwnd, 1));
        return Wait();
    };
    auto shoot = [&](const AUTO_MODAL &modal) {
        EXPECT_EQ(modal.kind, AUTO_MODAL_MENU);
        shots.push_back(viewers::SaveScreen("readview_menu"));
        return Press(0);
    };
    Steps({open, shoot,
           [&](const AUTO_MODAL &) {
               Auto_Rotate();
               return Wait();
           },
           open, shoot, [&](const AUTO_MODAL &) { return Press(IDOK); }});
    EXPECT_TRUE(Show());
    EXPECT_EQ(shots, (std::vector<std::string>{"PNG 240x320", "PNG 320x240"}));
}

// ---- Commands on the message ------------------------------------------------------------

// Each command on the message opens its dialog over the view; the input
// panel a person raised in it is down again afterwards where the view says
// so. An HTML slide text opens as a page.
TEST_F(ReadViewMenus, EachMessageCommandReachesItsDialog)
{
    Message({{"page.htm", "<p>Open <a href='http://example.com/'>this</a></p>"}}, kSender, 1);
    // The objects and the part list show the message's parts in one list:
    // the page and the attachment, or the attachment alone.
    const struct {
        UINT command;
        UINT caption;  // 0: a list of parts
        int rows;
        bool panelDown;
    } cases[] = {
        {IDM_READVIEW_OBJECTS, 0, 2, true},
        {IDM_READVIEW_PART_LIST, 0, 1, true},
        {IDM_READVIEW_DETAILS, IDS_DETAILS_TITLE, 0, true},
        {IDM_READVIEW_MESSAGE_TEXT, IDS_MSGTEXT_TITLE, 0, false},
        {IDM_READVIEW_TEXT_PART, IDS_TEXTVIEW_TITLE, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        HWND view = nullptr;
        Opened opened;
        int rows = 0;
        std::vector<std::u16string> pages;
        bool panelAfter = true;
        DialogSteps({
            [&](const AUTO_MODAL &modal) {
                view = modal.hwnd;
                EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, c.command));
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                opened.caption = modal.caption;
                static_assert(IDC_OBJECTS_LIST == IDC_PART_LIST);
                if (HWND list = GetDlgItem(modal.hwnd, IDC_OBJECTS_LIST))
                    rows = int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
                EXPECT_EQ(GetParent(modal.hwnd), view);
                if (HWND page = Auto_FindChild(modal.hwnd, -1, DISPLAYCLASS, nullptr))
                    pages = Auto_HtmlGetNavigations(page);
                Auto_SetInputPanel(TRUE);
                return Press(IDOK);
            },
            [&](const AUTO_MODAL &) {
                panelAfter = Auto_GetShellState().panelOn;
                return Press(IDOK);
            },
        });
        EXPECT_TRUE(Show());
        Auto_ClearResponders();
        Auto_SetInputPanel(FALSE);
        if (c.caption) {
            EXPECT_EQ(opened.caption, Ui(c.caption));
        }
        EXPECT_EQ(rows, c.rows);
        if (c.panelDown) {
            EXPECT_FALSE(panelAfter) << "the input panel down again";
        }
        if (c.command == IDM_READVIEW_TEXT_PART) {
            ASSERT_EQ(pages.size(), 1u) << "HTML mode";
            EXPECT_NE(pages[0].find(u"page.htm"), std::u16string::npos);
        }
    }
}

// The replies and the forward hand the message to the composer: To the
// sender, the prefixed subject and the reply marker for a reply by MMS.
TEST_F(ReadViewMenus, RepliesAndForwardReachTheComposer)
{
    Message({{"one.txt", "Hello"}});
    const struct {
        UINT command;
        std::u16string to;  // empty: the forward's package
        std::u16string subject;
        std::u16string messageClass;
        bool marker;
    } cases[] = {
        {IDM_READVIEW_REPLY_MMS, kSender, Ui(IDS_REPLY_PREFIX) + u"Slides", u"IPM.MMS", true},
        {IDM_READVIEW_REPLY_SMS, kSender, u"", u"IPM.SMStext", false},
        {IDM_READVIEW_FORWARD, u"", u"Fw:Slides", u"IPM.MMS", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(Config_ClearIpcMarker());
        ActThenCancel({[&](HWND view) { EXPECT_TRUE(Auto_ChooseSoftKeyCommand(view, c.command)); }});
        Show();
        const MAILHOST_REQUEST call = composer_test::LastComposeCall();
        if (!c.to.empty()) {
            EXPECT_EQ(call.to.value_or(u""), c.to);
        }
        EXPECT_EQ(call.subject.value_or(u""), c.subject);
        EXPECT_EQ(call.messageClass.value_or(u""), c.messageClass);
        EXPECT_EQ(Config_ReadIpcMarker() != CONFIG_NO_IPC_MARKER, c.marker);
    }
}

// ---- Links of the slide's text ---------------------------------------------------------

// A tap on a link of the slide's text opens the menu of its kind, and each
// command reaches its target.
TEST_F(ReadViewMenus, EachLinkCommandReachesItsTarget)
{
    ThreeLinks();
    const struct {
        const char16_t *link;
        UINT command;
        int dialogControl;  // the control a dialog shows the link in; 0: no dialog, -1: the contact chooser
        const char *messageClass;  // of a compose hand-off
    } cases[] = {
        {kNumber, IDM_LINK_CALL, IDC_DIAL_NUMBER, nullptr},
        {kNumber, IDM_LINK_NEW_CONTACT, IDC_SAVE_CONTACT_ADDRESS, nullptr},
        {kNumber, IDM_LINK_EXISTING_CONTACT, -1, nullptr},
        {kNumber, IDM_LINK_SMS, 0, "IPM.SMStext"},
        {kNumber, IDM_LINK_MMS, 0, "IPM.MMS"},
        {kNumber, IDM_LINK_BLACK_LIST, IDC_BLACKLIST_ADDRESS, nullptr},
        {kAddress, IDM_LINK_EMAIL, 0, "IPM.Note"},
        {kWeb, IDM_LINK_FAVOURITES, IDC_ADDFAV_URL, nullptr},
        {kWeb, IDM_LINK_OPEN, 0, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << Narrow(c.link) << " " << c.command);
        HWND view = nullptr, player = nullptr, playerAfter = nullptr;
        std::vector<UINT> offered;
        std::u16string shown = u"<none>";
        int modalKind = -1;
        const size_t opensBefore = ShellOpens().size();
        Steps({
            [&](const AUTO_MODAL &modal) {
                view = modal.hwnd;
                player = PlayerOf(view);
                Auto_ClickAt(TextLinkOf(view, c.link));
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                EXPECT_EQ(modal.kind, AUTO_MODAL_MENU);
                for (const AUTO_BUTTON &button : modal.buttons)
                    offered.push_back(UINT(button.id));
                return Press(int(c.command));
            },
            [&](const AUTO_MODAL &modal) {
                if (modal.hwnd == view) {
                    playerAfter = PlayerOf(view);
                    return Press(IDOK);
                }
                modalKind = modal.kind;
                if (c.dialogControl > 0)
                    shown = Auto_GetText(GetDlgItem(modal.hwnd, c.dialogControl));
                return Press(IDCANCEL);
            },
            [&](const AUTO_MODAL &modal) {
                playerAfter = PlayerOf(modal.hwnd);
                return Press(IDOK);
            },
        });
        EXPECT_TRUE(Show());
        Auto_ClearResponders();
        EXPECT_NE(std::find(offered.begin(), offered.end(), c.command), offered.end());
        if (c.dialogControl > 0) {
            EXPECT_EQ(shown, c.link);
        }
        if (c.dialogControl == -1) {
            EXPECT_EQ(modalKind, AUTO_MODAL_CONTACTS);
        }
        if (c.messageClass) {
            const MAILHOST_REQUEST call = composer_test::LastComposeCall();
            EXPECT_EQ(call.to.value_or(u""), c.link);
            EXPECT_EQ(Narrow(call.messageClass.value_or(u"")), c.messageClass);
        }
        if (c.command == IDM_LINK_OPEN) {
            EXPECT_EQ(ShellOpens().size(), opensBefore + 1);
        }
        // A saved contact gives the view a new player, standing still.
        if (c.command == IDM_LINK_NEW_CONTACT) {
            EXPECT_NE(playerAfter, nullptr);
            EXPECT_NE(playerAfter, player);
        } else {
            EXPECT_EQ(playerAfter, player);
        }
    }
    EXPECT_EQ(ShellOpens().back(), "http://example.com/news");
}

// The Talk key, pressed while the focus is in the player: the focused phone
// number opens the dial dialog; another link, or none, starts the phone.
TEST_F(ReadViewMenus, TheTalkKeyDialsAFocusedNumberElseStartsThePhone)
{
    const struct {
        const char *text;
        int kind;  // focused first; 0: none
        bool dials;
    } cases[] = {
        {"Call +4930555666, write to anna@example.com or see http://example.com/news", LINK_TYPE_PHONE, true},
        {"Call +4930555666, write to anna@example.com or see http://example.com/news", LINK_TYPE_EMAIL, false},
        {"Call +4930555666, write to anna@example.com or see http://example.com/news", LINK_TYPE_HTTP, false},
        {"Nothing to follow here", 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        Message({{"one.txt", c.text}});
        const size_t phones = LaunchesOf(kDialer).size();
        std::u16string dialled = u"<none>";
        Steps({
            [&](const AUTO_MODAL &modal) {
                if (c.kind) {
                    EXPECT_TRUE(FocusLink(modal.hwnd, c.kind));
                }
                Auto_KeyPress(VK_TTALK);
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                if (ViewOf(modal.hwnd))
                    return Press(IDOK);
                dialled = Auto_GetText(GetDlgItem(modal.hwnd, IDC_DIAL_NUMBER));
                return Press(IDCANCEL);
            },
            [&](const AUTO_MODAL &) { return Press(IDOK); },
        });
        EXPECT_TRUE(Show());
        Auto_ClearResponders();
        EXPECT_EQ(dialled, c.dials ? std::u16string(kNumber) : u"<none>");
        EXPECT_EQ(LaunchesOf(kDialer).size(), phones + (c.dials ? 0 : 1));
    }
}

// ---- Links of the slide's HTML page -------------------------------------------------------

class ReadViewPage : public ReadViewMenus {
protected:
    // A page whose links name every kind of target, beside a picture in the
    // message's part folder.
    CMMSMessage *Page()
    {
        return Message({{"page.htm",
                         "<p><a href='http://example.com/a'>web</a> <a href='HTTP://example.com/b'>upper</a> "
                         "<a href='https://example.com/c'>secure</a> <a href='mailto:anna@example.com'>Anna</a> "
                         "<a href='file:///Windows/x.exe'>file</a> <a href='/Windows/x.exe'>slash</a> "
                         "<a href='\\Windows\\x.exe'>backslash</a> <a href='pic0.png'>picture</a> "
                         "<a href='../x.exe'>up</a></p>"}},
                       kSender, 0, true);
    }
};

// A tapped page link follows the rule for received content: web addresses
// open through the shell, a file of the part's folder as its temporary
// copy; a file URL, a rooted path and a way out of the folder are refused
// with a message and nothing opens.
TEST_F(ReadViewPage, APagesLinksOpenOnlyAsReceivedContent)
{
    Page();
    std::vector<Action> taps;
    for (const char16_t *name : {u"web", u"upper", u"secure", u"file", u"slash", u"backslash", u"picture", u"up"})
        taps.push_back([name](HWND view) { Auto_ClickAt(PageLinkOf(view, name)); });
    ActThenCancel(taps);
    Show();
    const std::vector<std::string> opens = ShellOpens();
    ASSERT_EQ(opens.size(), 4u);
    EXPECT_EQ(opens[0], "http://example.com/a");
    EXPECT_EQ(opens[1].substr(0, 7), "http://") << opens[1];
    EXPECT_EQ(opens[2], "https://example.com/c");
    EXPECT_EQ(opens[3], "\\Temp\\UATemp\\pic0.png");
    EXPECT_EQ(m_boxes, (std::vector<std::u16string>{kRefused + u"file:///Windows/x.exe", kRefused + u"/Windows/x.exe",
                                                     kRefused + u"\\Windows\\x.exe", kRefused + u"../x.exe"}));
}

// A page's mail link, tapped or held, offers the e-mail items with new
// contact and black list grey, and the sending ones grey under policy 0;
// its e-mail item writes to the address. A held web link offers open and
// favourites, and open follows the rule.
TEST_F(ReadViewPage, APagesMailLinkOffersTheEmailItems)
{
    Page();
    const std::vector<UINT> items = {IDM_LINK_EMAIL, IDM_LINK_SMS, IDM_LINK_MMS, IDM_LINK_VOICE_MAIL,
                                     IDM_LINK_NEW_CONTACT, IDM_LINK_BLACK_LIST};
    const struct {
        bool held;
        DWORD policy;
        bool voiceMail;
        std::string states;
    } cases[] = {{false, 1, false, "EEE-GG"}, {true, 0, true, "EGGGGG"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.held);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_PUSH_POLICY, c.policy, FALSE));
        SetVoiceMail(c.voiceMail);
        std::string states;
        std::vector<UINT> webItems;
        Steps({
            [&](const AUTO_MODAL &modal) {
                const POINT at = PageLinkOf(modal.hwnd, u"Anna");
                if (c.held)
                    Auto_TapAndHold(at);
                else
                    Auto_ClickAt(at);
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                EXPECT_EQ(modal.kind, AUTO_MODAL_MENU);
                states = States(modal.menu, items);
                return Press(IDM_LINK_EMAIL);
            },
            [&](const AUTO_MODAL &modal) {
                Auto_TapAndHold(PageLinkOf(modal.hwnd, u"secure"));
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                EXPECT_EQ(modal.kind, AUTO_MODAL_MENU);
                for (const AUTO_BUTTON &button : modal.buttons)
                    webItems.push_back(UINT(button.id));
                return Press(IDM_LINK_OPEN);
            },
            [&](const AUTO_MODAL &) { return Press(IDOK); },
        });
        EXPECT_TRUE(Show());
        Auto_ClearResponders();
        EXPECT_EQ(states, c.states);
        const MAILHOST_REQUEST call = composer_test::LastComposeCall();
        EXPECT_EQ(call.to.value_or(u""), kAddress);
        EXPECT_EQ(call.messageClass.value_or(u""), u"IPM.Note");
        EXPECT_EQ(webItems, (std::vector<UINT>{IDM_LINK_OPEN, IDM_LINK_FAVOURITES}));
        EXPECT_EQ(ShellOpens().back(), "https://example.com/c");
    }
}

// A link tapped on the last slide after the show ran out leaves the show on
// that slide: playing it again would start from the first.
TEST_F(ReadViewPage, ALinkTappedAfterTheEndStaysOnTheLastSlide)
{
    // The end of the show opens no details over the view.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_NEED_DISPLAY_MSG_INFO, 0, FALSE));
    Message({{"one.txt", "First"}, {"page.htm", "<p><a href='http://example.com/a'>web</a></p>"}});
    int slideAtEnd = -1, slideAfter = -1;
    bool ended = false;
    Steps({
        [&](const AUTO_MODAL &modal) {
            SendMessageW(modal.hwnd, WM_COMMAND, IDM_PLAYER_PLAY, 0);
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            // The show runs out on its clock.
            for (int ms = 0; ms < 10000 && !ViewOf(modal.hwnd)->m_bEnded; ms += 10) {
                Auto_AdvanceClock(10);
                Auto_RunUntilIdle();
            }
            ended = ViewOf(modal.hwnd)->m_bEnded;
            slideAtEnd = ViewOf(modal.hwnd)->m_nSlide;
            Auto_ClickAt(PageLinkOf(modal.hwnd, u"web"));
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            slideAfter = ViewOf(modal.hwnd)->m_nSlide;
            return Press(IDOK);
        },
    });
    EXPECT_TRUE(Show());
    EXPECT_TRUE(ended);
    EXPECT_EQ(slideAtEnd, 1);
    EXPECT_EQ(slideAfter, 1);
    EXPECT_EQ(ShellOpens(), std::vector<std::string>{"http://example.com/a"});
}

// ---- The sending policy ------------------------------------------------------------------

// Another program turns sending off while the view is covered: the view
// says so once, when it is activated again, and its menu greys the replies
// and the forward at the next opening.
TEST_F(ReadViewMenus, APolicyChangedElsewhereIsToldOnceAndGreysTheMenu)
{
    Message({{"one.txt", "Hello"}});
    HWND other = CreateWindowExW(0, u"STATIC", u"Other", WS_POPUP | WS_VISIBLE, 0, 160, 240, 100, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    const std::vector<UINT> items = {IDM_READVIEW_REPLY_MMS, IDM_READVIEW_REPLY_SMS, IDM_READVIEW_FORWARD};
    bool heard = false;
    std::vector<std::u16string> boxes;
    std::vector<int> kinds;
    std::string states;
    HWND view = nullptr;
    auto box = [&](const AUTO_MODAL &modal) {
        kinds.push_back(modal.kind);
        boxes.push_back(modal.caption + u"|" + modal.text);
        return Press(IDOK);
    };
    Steps({
        [&](const AUTO_MODAL &modal) {
            view = modal.hwnd;
            EXPECT_TRUE(Auto_Activate(other));
            std::string err;
            EXPECT_EQ(RunTool(device.Root(), "tessaly reg set 'HKLM\\Security\\Policies\\Policies' 00001033 dword 0",
                              nullptr, &err),
                      0)
                << err;
            heard = Auto_WaitFor([&] { return ViewOf(view)->m_policyWatch.m_bPending != FALSE; }, 20000);
            Auto_RunUntilIdle();
            EXPECT_EQ(GetActiveWindow(), other) << "nothing told while covered";
            Auto_Activate(view);
            return Wait();
        },
        box,
        [&](const AUTO_MODAL &modal) {
            kinds.push_back(modal.kind);
            Auto_Activate(other);
            Auto_Activate(view);
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            kinds.push_back(modal.kind);
            EXPECT_TRUE(Auto_PressSoftKey(view, 1));
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            kinds.push_back(modal.kind);
            states = States(modal.menu, items);
            return Press(0);
        },
        [&](const AUTO_MODAL &) { return Press(IDOK); },
    });
    EXPECT_TRUE(Show());
    DestroyWindow(other);
    EXPECT_TRUE(heard);
    EXPECT_EQ(boxes, std::vector<std::u16string>{Ui(IDS_POLICY_CAPTION) + u"|" + Ui(IDS_POLICY_OFF)});
    EXPECT_EQ(kinds, (std::vector<int>{AUTO_MODAL_MESSAGEBOX, AUTO_MODAL_DIALOG, AUTO_MODAL_DIALOG, AUTO_MODAL_MENU}))
        << "told once";
    EXPECT_EQ(states, "GGG");
}

}  // namespace read_view_menus_test
