// The message text dialog over messages filed as the transport files them:
// the details text and its links, the action key by the focused link's
// kind and what it does, the link menu by kind, policy and voice-mail
// setting, the Talk key, a message without text, a turn, and a close while
// the contact chooser is open.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MsgTextFixtures.h"
#include "forms/compose/MessageTexts.h"
#include "forms/read/MsgTextDlg.h"
#include "resources/tessaly_res.h"

namespace msg_text_test {

using namespace msg_text_fixtures;

constexpr char16_t kNumber[] = u"+4930123456";
constexpr char16_t kAddress[] = u"anna@example.com";
constexpr char16_t kWeb[] = u"http://example.com/news";
constexpr char kDialer[] = "\\windows\\cprog.exe";

CMsgTextDlg *DialogOf(HWND hwnd)
{
    return dynamic_cast<CMsgTextDlg *>(reinterpret_cast<CBaseWnd *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
}

std::u16string ActionKey(HWND dialog)
{
    const std::vector<AUTO_SOFTKEY> keys = Auto_GetSoftKeys(dialog);
    return keys.empty() ? u"<no key>" : keys[0].text;
}

// Walks the focus with Down from the first link to the first one of the
// kind; FALSE when the text has none.
bool FocusFirst(HWND dialog, int kind)
{
    const auto links = LinksOf(dialog);
    for (size_t i = 0; i < links.size(); ++i)
        if (links[i].second == kind) {
            for (size_t step = 0; step < i; ++step)
                Auto_KeyPress(VK_DOWN);
            return true;
        }
    return false;
}

class MsgTextDlg : public MsgTextTest {
protected:
    // From the number to the address about the web link; its text names
    // all three again.
    CMMSMessage *ThreeLinks()
    {
        return Filed(u"Call +4930123456, write to anna@example.com or see http://example.com/news",
                     {kNumber, kAddress, u"", u"News at http://example.com/news"});
    }
};

// The text is the message's details; the focus starts on the first link and
// Down walks the links, the action key naming what it does with each.
TEST_F(MsgTextDlg, TheTextIsTheDetailsAndTheActionKeyNamesTheFocusedLink)
{
    CMMSMessage *message = ThreeLinks();
    CString details;
    ASSERT_TRUE(Msg_BuildDetailsText(message, &details));
    HWND dialog = nullptr;
    std::u16string caption, shown;
    std::vector<std::pair<std::u16string, int>> links;
    std::vector<std::u16string> keys;
    std::vector<AUTO_SOFTKEY> bar;
    auto note = [&](HWND hwnd) {
        keys.push_back(ActionKey(hwnd));
        keys.push_back(S(DialogOf(hwnd)->m_strLink));
    };
    Steps({
        [&](const AUTO_MODAL &modal) {
            dialog = modal.hwnd;
            caption = modal.caption;
            shown = Auto_GetText(TextViewOf(modal.hwnd));
            links = LinksOf(modal.hwnd);
            bar = Auto_GetSoftKeys(modal.hwnd);
            note(modal.hwnd);
            Auto_KeyPress(VK_DOWN);
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            note(modal.hwnd);
            Auto_KeyPress(VK_DOWN);
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            note(modal.hwnd);
            return Press(IDOK);
        },
    });
    EXPECT_EQ(MsgTextDlg_Show(Form(), message), 1);

    EXPECT_EQ(caption, Ui(IDS_MSGTEXT_TITLE));
    EXPECT_EQ(shown, S(details));
    for (const char16_t *part : {kNumber, kAddress, kWeb})
        EXPECT_NE(shown.find(part), std::u16string::npos) << Narrow(part);
    ASSERT_GE(links.size(), 3u);
    EXPECT_EQ(links[0], std::make_pair(std::u16string(kNumber), int(LINK_TYPE_PHONE)));
    EXPECT_EQ(links[1], std::make_pair(std::u16string(kAddress), int(LINK_TYPE_EMAIL)));
    EXPECT_EQ(links[2], std::make_pair(std::u16string(kWeb), int(LINK_TYPE_HTTP)));
    EXPECT_EQ(keys, (std::vector<std::u16string>{Ui(IDS_MSGTEXT_CALL), kNumber, Ui(IDS_MSGTEXT_EMAIL), kAddress,
                                                  Ui(IDS_MSGTEXT_OPEN), kWeb}));
    ASSERT_EQ(bar.size(), 2u);
    EXPECT_EQ(bar[0].command, IDM_MSGTEXT_ACTION);
    EXPECT_TRUE(bar[1].popup);
    // The form heard of the dialog while it was open and when it went.
    EXPECT_EQ(FormEvents(), (std::vector<form_dialogs::ActiveEvent>{{WPARAM(dialog), 1}, {0, 0}}));
}

// The action key writes to an e-mail address and opens a web link through
// the shell; a file link is no web address and is refused, nothing opened.
TEST_F(MsgTextDlg, TheActionKeyWritesToAnAddressAndOpensAWebLink)
{
    CMMSMessage *message = Filed(u"anna@example.com http://example.com/news file://\\Windows\\x.exe", {});
    for (int kind : {int(LINK_TYPE_EMAIL), int(LINK_TYPE_HTTP), int(LINK_TYPE_FILE)}) {
        SCOPED_TRACE(kind);
        ActThenCancel({
            [&](HWND hwnd) { EXPECT_TRUE(FocusFirst(hwnd, kind)); },
            [&](HWND hwnd) { EXPECT_TRUE(Auto_PressSoftKey(hwnd, 0)); },
        });
        EXPECT_EQ(MsgTextDlg_Show(Form(), message), 1);
        if (kind == LINK_TYPE_EMAIL) {
            const MAILHOST_REQUEST call = composer_test::LastComposeCall();
            EXPECT_EQ(call.to.value_or(u""), kAddress);
            EXPECT_EQ(call.messageClass.value_or(u""), u"IPM.Note");
            EXPECT_TRUE(m_boxes.empty());
        } else if (kind == LINK_TYPE_HTTP) {
            EXPECT_EQ(ShellOpens(), std::vector<std::string>{"http://example.com/news"});
            EXPECT_TRUE(m_boxes.empty());
        } else {
            EXPECT_EQ(ShellOpens(), std::vector<std::string>{"http://example.com/news"});
            ASSERT_EQ(m_boxes.size(), 1u);
            EXPECT_EQ(m_boxes[0].rfind(u"This link cannot be opened:\n", 0), 0u) << Narrow(m_boxes[0]);
        }
    }
}

// Add to favourites opens the add dialog over the message text with the
// web link as its address.
TEST_F(MsgTextDlg, FavouritesOpensTheAddDialogWithTheLink)
{
    CMMSMessage *message = ThreeLinks();
    HWND dialog = nullptr, owner = nullptr;
    std::u16string url;
    DialogSteps({
        [&](const AUTO_MODAL &modal) {
            dialog = modal.hwnd;
            EXPECT_TRUE(FocusFirst(modal.hwnd, LINK_TYPE_HTTP));
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_LINK_FAVOURITES));
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            owner = GetParent(modal.hwnd);
            url = Auto_GetText(GetDlgItem(modal.hwnd, IDC_ADDFAV_URL));
            return Press(IDC_ADDFAV_CANCEL);
        },
        [&](const AUTO_MODAL &) { return Press(IDOK); },
    });
    EXPECT_EQ(MsgTextDlg_Show(Form(), message), 1);
    EXPECT_EQ(owner, dialog);
    EXPECT_EQ(url, kWeb);
}

// The menu offers what serves the focused link's kind; the policy greys
// sending and the black list whatever the kind; the voice-mail item names
// the registered type or is not there.
TEST_F(MsgTextDlg, TheMenuOffersWhatServesTheLinkKind)
{
    CMMSMessage *message = ThreeLinks();
    const std::vector<UINT> items = {IDM_LINK_CALL_NUMBER, IDM_LINK_SMS,          IDM_LINK_MMS,
                                     IDM_LINK_VOICE_MAIL,  IDM_LINK_EMAIL,        IDM_LINK_NEW_CONTACT,
                                     IDM_LINK_EXISTING_CONTACT, IDM_LINK_BLACK_LIST, IDM_LINK_OPEN,
                                     IDM_LINK_FAVOURITES};
    const struct {
        int kind;  // the link focused, 0 for none
        DWORD policy;
        DWORD voiceMail;
        std::string states;  // of the items in order
    } cases[] = {
        {LINK_TYPE_PHONE, 1, 0, "EEE-GEEEGG"}, {LINK_TYPE_EMAIL, 1, 0, "GGE-EEEEGG"},
        {LINK_TYPE_HTTP, 1, 0, "GGG-GGGGEE"},  {0, 1, 0, "EEE-EEEEEE"},
        {LINK_TYPE_PHONE, 0, 1, "EGGGGEEGGG"}, {LINK_TYPE_EMAIL, 0, 1, "GGGGEEEGGG"},
        {LINK_TYPE_HTTP, 0, 1, "GGGGGGGGEE"},  {0, 0, 1, "EGGGEEEGEE"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " policy " + std::to_string(c.policy));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_PUSH_POLICY, c.policy, FALSE));
        SetVoiceMail(c.voiceMail != 0);
        std::string states;
        std::u16string voiceMailText;
        Steps({
            [&](const AUTO_MODAL &modal) {
                if (c.kind)
                    EXPECT_TRUE(FocusFirst(modal.hwnd, c.kind));
                else
                    DialogOf(modal.hwnd)->m_nLinkKind = 0;
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                EXPECT_TRUE(Auto_PressSoftKey(modal.hwnd, 1));
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                EXPECT_EQ(modal.kind, AUTO_MODAL_MENU);
                for (UINT item : items)
                    states += ItemState(modal.menu, item);
                voiceMailText = ItemText(modal.menu, IDM_LINK_VOICE_MAIL);
                return Press(0);
            },
            [&](const AUTO_MODAL &) { return Press(IDOK); },
        });
        EXPECT_EQ(MsgTextDlg_Show(Form(), message), 1);
        Auto_ClearResponders();
        EXPECT_EQ(states, c.states);
        EXPECT_EQ(voiceMailText, c.voiceMail ? u"Send Voice note" : u"");
    }
}

// The action key, the call item and the Talk key each open the dial dialog
// over the message text with the focused number; Call there places it.
TEST_F(MsgTextDlg, ANumberGoesToTheDialDialog)
{
    CMMSMessage *message = ThreeLinks();
    const struct {
        const char *way;
        std::function<void(HWND)> act;
    } ways[] = {
        {"action key", [](HWND hwnd) { EXPECT_TRUE(Auto_PressSoftKey(hwnd, 0)); }},
        {"menu", [](HWND hwnd) { EXPECT_TRUE(Auto_ChooseSoftKeyCommand(hwnd, IDM_LINK_CALL_NUMBER)); }},
        {"Talk key", [](HWND) { Auto_KeyPress(VK_TTALK); }},
    };
    for (const auto &w : ways) {
        SCOPED_TRACE(w.way);
        HWND dialog = nullptr, owner = nullptr;
        std::u16string number;
        DialogSteps({
            [&](const AUTO_MODAL &modal) {
                dialog = modal.hwnd;
                w.act(modal.hwnd);
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                owner = GetParent(modal.hwnd);
                number = Auto_GetText(GetDlgItem(modal.hwnd, IDC_DIAL_NUMBER));
                return Press(IDM_DIAL_CALL);
            },
            [&](const AUTO_MODAL &) { return Press(IDOK); },
        });
        EXPECT_EQ(MsgTextDlg_Show(Form(), message), 1);
        Auto_ClearResponders();
        EXPECT_EQ(owner, dialog);
        EXPECT_EQ(number, kNumber);
    }
    std::vector<std::string> called;
    for (const TEST_LAUNCH &launch : Test_ReadLaunchJournal())
        if (launch.outcome == "call")
            called.push_back(launch.args);
    EXPECT_EQ(called, std::vector<std::string>(3, "+4930123456"));
    EXPECT_TRUE(LaunchesOf(kDialer).empty());
}

// A new contact is made from a phone number or an e-mail address in the
// save-contact dialog, which shows the address and its kind.
TEST_F(MsgTextDlg, NewContactOpensTheSaveDialogForTheAddress)
{
    CMMSMessage *message = ThreeLinks();
    const struct {
        int kind;
        std::u16string address;
        UINT label;
    } cases[] = {{LINK_TYPE_PHONE, kNumber, IDS_SAVE_CONTACT_MOBILE}, {LINK_TYPE_EMAIL, kAddress, IDS_SAVE_CONTACT_EMAIL}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        HWND dialog = nullptr, owner = nullptr;
        std::u16string address, label;
        DialogSteps({
            [&](const AUTO_MODAL &modal) {
                dialog = modal.hwnd;
                EXPECT_TRUE(FocusFirst(modal.hwnd, c.kind));
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_LINK_NEW_CONTACT));
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                owner = GetParent(modal.hwnd);
                address = Auto_GetText(GetDlgItem(modal.hwnd, IDC_SAVE_CONTACT_ADDRESS));
                label = Auto_GetText(GetDlgItem(modal.hwnd, IDC_SAVE_CONTACT_KIND));
                return Press(IDCANCEL);
            },
            [&](const AUTO_MODAL &) { return Press(IDOK); },
        });
        EXPECT_EQ(MsgTextDlg_Show(Form(), message), 1);
        Auto_ClearResponders();
        EXPECT_EQ(owner, dialog);
        EXPECT_EQ(address, c.address);
        EXPECT_EQ(label, Ui(c.label));
    }
}

// The Talk key starts the dialer on a link that is no phone number.
TEST_F(MsgTextDlg, TheTalkKeyOnAnotherLinkStartsTheDialer)
{
    CMMSMessage *message = ThreeLinks();
    for (int kind : {int(LINK_TYPE_EMAIL), int(LINK_TYPE_HTTP)}) {
        ActThenCancel({
            [&](HWND hwnd) { EXPECT_TRUE(FocusFirst(hwnd, kind)); },
            [&](HWND) { Auto_KeyPress(VK_TTALK); },
        });
        EXPECT_EQ(MsgTextDlg_Show(Form(), message), 1);
    }
    const std::vector<TEST_LAUNCH> dialer = LaunchesOf(kDialer);
    ASSERT_EQ(dialer.size(), 2u);
    for (const TEST_LAUNCH &launch : dialer)
        EXPECT_EQ(launch.args, "");
}

// A message with nothing to show says so in the middle of the dialog, over
// an empty soft-key bar, in both orientations.
TEST_F(MsgTextDlg, AMessageWithoutTextSaysSoInTheMiddle)
{
    CMMSMessage *message = Filed(u"", {});
    CString details;
    ASSERT_FALSE(Msg_BuildDetailsText(message, &details));
    struct Seen {
        RECT client;
        RECT ink;
        HWND view;
        size_t keys;
        std::string shot;
    };
    std::vector<Seen> seen;
    auto look = [&](HWND hwnd) {
        const RECT client = ClientOnScreen(hwnd);
        seen.push_back({client, InkBox(hwnd, client), TextViewOf(hwnd), Auto_GetSoftKeys(hwnd).size(),
                        viewers::SaveScreen("msgtext_empty")});
    };
    ActThenCancel({
        look,
        [](HWND) { Auto_Rotate(); },
        look,
    });
    EXPECT_EQ(MsgTextDlg_Show(Form(), message), 1);

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].shot, "PNG 240x320");
    EXPECT_EQ(seen[1].shot, "PNG 320x240");
    DWORD fontPixels = 0;
    SHGetUIMetrics(SHUIM_FONTSIZE_PIXEL, &fontPixels, sizeof(fontPixels), nullptr);
    for (const Seen &s : seen) {
        EXPECT_EQ(s.view, nullptr);
        EXPECT_EQ(s.keys, 0u);
        ASSERT_LT(s.ink.left, s.ink.right) << "the notice is drawn";
        // Centred across, its first line starting half the free height down.
        EXPECT_NEAR(s.ink.left - s.client.left, s.client.right - s.ink.right, 2);
        const int top = s.client.top + (s.client.bottom - s.client.top - int(fontPixels)) / 2;
        EXPECT_GE(s.ink.top, top);
        EXPECT_LT(s.ink.top, top + 2 * int(fontPixels));
    }
}

// A turn lays the text out over the new client area, the links still
// there; screenshots with the menu open in both orientations.
TEST_F(MsgTextDlg, ATurnShowsTheTextOverTheNewClientArea)
{
    CMMSMessage *message = ThreeLinks();
    std::vector<RECT> clients, views;
    std::vector<size_t> linkCounts;
    std::vector<std::string> shots;
    Steps({
        [&](const AUTO_MODAL &modal) {
            EXPECT_TRUE(FocusFirst(modal.hwnd, LINK_TYPE_EMAIL));
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            clients.push_back(ClientOnScreen(modal.hwnd));
            views.push_back(Auto_GetRect(TextViewOf(modal.hwnd)));
            linkCounts.push_back(LinksOf(modal.hwnd).size());
            EXPECT_TRUE(Auto_PressSoftKey(modal.hwnd, 1));
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            EXPECT_EQ(modal.kind, AUTO_MODAL_MENU);
            shots.push_back(viewers::SaveScreen("msgtext_menu"));
            return Press(0);
        },
        [&](const AUTO_MODAL &) {
            Auto_Rotate();
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            clients.push_back(ClientOnScreen(modal.hwnd));
            views.push_back(Auto_GetRect(TextViewOf(modal.hwnd)));
            linkCounts.push_back(LinksOf(modal.hwnd).size());
            EXPECT_EQ(GetFocus(), TextViewOf(modal.hwnd));
            EXPECT_TRUE(Auto_PressSoftKey(modal.hwnd, 1));
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            EXPECT_EQ(modal.kind, AUTO_MODAL_MENU);
            shots.push_back(viewers::SaveScreen("msgtext_menu"));
            return Press(0);
        },
        [&](const AUTO_MODAL &) { return Press(IDOK); },
    });
    EXPECT_EQ(MsgTextDlg_Show(Form(), message), 1);
    EXPECT_EQ(shots, (std::vector<std::string>{"PNG 240x320", "PNG 320x240"}));
    ASSERT_EQ(clients.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(views[i], clients[i]);
        EXPECT_EQ(linkCounts[i], linkCounts[0]);
    }
    EXPECT_GT(clients[1].right - clients[1].left, clients[0].right - clients[0].left);
}

// A close of the form while the contact chooser is open over the dialog
// takes the chooser down, then the dialog.
TEST_F(MsgTextDlg, ACloseCancelsAnOpenContactChooser)
{
    CMMSMessage *message = ThreeLinks();
    HWND dialog = nullptr, chooser = nullptr;
    bool chooserStayed = false;
    DialogSteps({
        [&](const AUTO_MODAL &modal) {
            dialog = modal.hwnd;
            EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_LINK_EXISTING_CONTACT));
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            EXPECT_EQ(modal.kind, AUTO_MODAL_CONTACTS);
            chooser = modal.hwnd;
            PostMessageW(dialog, WM_MMS_CLOSE, 0, 0);
            return Wait();
        },
        // Only when the chooser outlived the close.
        [&](const AUTO_MODAL &modal) {
            chooserStayed = modal.hwnd == chooser;
            return Press(IDCANCEL);
        },
    });
    EXPECT_EQ(MsgTextDlg_Show(Form(), message), 1);
    EXPECT_NE(chooser, nullptr);
    EXPECT_FALSE(chooserStayed);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_FALSE(IsWindow(chooser));
    for (const AUTO_MODAL_EVENT &event : Auto_ReadModalJournal())
        EXPECT_NE(event.kind, AUTO_MODAL_MESSAGEBOX) << Narrow(event.text);
}

TEST_F(MsgTextDlg, NoMessageNoDialog)
{
    EXPECT_EQ(MsgTextDlg_Show(Form(), nullptr), 0);
    EXPECT_TRUE(Auto_ReadModalJournal().empty());
}

}  // namespace msg_text_test
