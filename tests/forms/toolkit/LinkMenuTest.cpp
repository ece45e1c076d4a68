// The menu of a link activated in a text view: which popup a link gets, how
// the settings trim it, and what a key opens without one.
#include <set>

#include "FormsUiFixtures.h"
#include "core/files/RegUtils.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/HyperLink.h"
#include "forms/toolkit/HyperTextCtrl.h"
#include "forms/toolkit/ShellHelpers.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/testing.h"
#include "resources/tessaly_res.h"
#include "support/CStringText.h"

using namespace forms_ui_fixtures;

namespace {

// The low word is x and the high word is y. The tests pass this for a tap and 0 for a key, and
// with 0 no menu appears.
constexpr LPARAM kTapPoint = MAKELPARAM(40, 120);

// A link menu as the user saw it: every item with its state, and the
// commands that could be chosen.
struct SeenMenu {
    // Stays false when no menu came up during the activation.
    bool shown = false;
    // Items and labels are filled together in menu order, so the same index in both means the same
    // item.
    std::vector<UINT> items;
    std::set<UINT> greyed;
    std::vector<std::u16string> labels;
    std::set<int> choosable;
};

// Fixture with two windows that stand in for the text view and its owner. Activate runs one link
// through Ui_TrackLinkMenu and returns what its menu held, while the chosen text and kind land in
// m_chosen.
class LinkMenu : public FormsResourcesTest {
protected:
    void SetUp() override
    {
        FormsResourcesTest::SetUp();
        // Cleared after the base setup, so that the journal holds just the boxes of the test
        // itself.
        Auto_ClearModalJournal();
    }

    // Activates the link at the point, answering its menu with the command
    // (0: nobody answers).
    SeenMenu Activate(const CHyperLink &link, LPARAM point, int answer = 0)
    {
        SeenMenu seen;
        // The responder writes into the local variable by reference, so it has to be removed
        // before this method returns.
        DWORD responder = Auto_AddResponder([&](const AUTO_MODAL &modal) {
            // Other modals are passed on, so that a responder added by a test can still answer a
            // message box.
            if (modal.kind != AUTO_MODAL_MENU)
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            Note(modal, &seen);
            // The menu is noted in either case; with answer 0 it is then passed on as if nobody
            // had looked.
            return answer ? AUTO_ANSWER{AUTO_REPLY::Answered, answer} : AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        });
        // Preset values that no link produces, so a test can tell whether the choice was filled
        // in: a kind still at -1 means it was not.
        m_chosen = {u"untouched", -1};
        EXPECT_EQ(Ui_TrackLinkMenu(m_text.Get(), m_owner.Get(), &link, point, &m_chosen), 0);
        Auto_RemoveResponder(responder);
        return seen;
    }

    static void Note(const AUTO_MODAL &modal, SeenMenu *seen)
    {
        seen->shown = true;
        for (int i = 0; i < GetMenuItemCount(modal.menu); ++i) {
            MENUITEMINFOW info{};
            // The buffer and the structure are set up anew for each item, because GetMenuItemInfoW
            // overwrites cch with the length of the label it found.
            WCHAR label[64] = {};
            info.cbSize = sizeof(info);
            info.fMask = MIIM_ID | MIIM_STATE | MIIM_TYPE;
            info.dwTypeData = label;
            info.cch = 64;
            GetMenuItemInfoW(modal.menu, UINT(i), TRUE, &info);
            seen->items.push_back(info.wID);
            seen->labels.push_back(label);
            if (info.fState & MFS_GRAYED)
                seen->greyed.insert(info.wID);
        }
        // The modal's buttons are the commands that can be answered; the tests expect greyed items
        // to be missing here.
        for (const AUTO_BUTTON &button : modal.buttons)
            seen->choosable.insert(button.id);
    }

    static CHyperLink Link(int type, const char16_t *address)
    {
        // The same string fills both text fields, and the three leading numbers stay 0.
        return CHyperLink{0, 0, 0, CString(address), CString(address), type};
    }

    static void RegisterVoiceMail()
    {
        // Voice mail counts as registered once the class is set and its message type has a name in
        // the registry. The dots of the class become key levels: IPM.VoiceMail is looked up under
        // IPM\VoiceMail. The name given there turns up in the menu label.
        ASSERT_TRUE(Config_SetString(SETTING_STRING_VOICEMAIL_CLASS, u"IPM.VoiceMail", FALSE));
        ASSERT_TRUE(Reg_WriteString(u"\\Software\\Microsoft\\Inbox\\MsgTypes\\IPM\\VoiceMail", u"Name",
                                    u"Voice Mail", FALSE, HKEY_CURRENT_USER));
        ASSERT_EQ(Config_GetDword(SETTING_DWORD_VOICEMAIL_REGISTERED), 1u);
    }

    // Each activation told the text window first.
    void ExpectActivationsTold(size_t count)
    {
        const auto &told = m_text.Messages();
        // The count must match as well, so an activation that told the window twice or not at all
        // is noticed.
        ASSERT_EQ(told.size(), count);
        for (const auto &message : told)
            EXPECT_EQ(message.wParam, WPARAM(2));
    }

    // Each window records just the message listed for it, so the activation notices and the chosen
    // commands cannot mix.
    NotingWindow m_text{{WM_HYPERTEXT_ACTIVATE}};
    NotingWindow m_owner{{WM_COMMAND}};
    LINK_CHOICE m_chosen;
};

TEST_F(LinkMenu, EachKindGetsItsPopupAndTheChosenTextAndKind)
{
    const std::vector<UINT> phone = {IDM_LINK_CALL, IDM_LINK_SMS, IDM_LINK_MMS, IDM_LINK_NEW_CONTACT,
                                     IDM_LINK_EXISTING_CONTACT, IDM_LINK_BLACK_LIST};
    // An e-mail address gets no call item and cannot be added to an existing contact.
    const std::vector<UINT> email = {IDM_LINK_EMAIL, IDM_LINK_SMS, IDM_LINK_MMS, IDM_LINK_NEW_CONTACT,
                                     IDM_LINK_BLACK_LIST};
    const std::vector<UINT> web = {IDM_LINK_OPEN, IDM_LINK_FAVOURITES};
    const struct {
        int type;
        const char16_t *address;
        std::vector<UINT> items;
        std::u16string chosen;
    } cases[] = {
        {LINK_TYPE_PHONE, u"+15551234567", phone, u"+15551234567"},
        {LINK_TYPE_EMAIL, u"MailTo:ann@example.com", email, u"ann@example.com"},
        {LINK_TYPE_EMAIL, u"bob@example.com", email, u"bob@example.com"},
        {LINK_TYPE_HTTP, u"http://example.com/", web, u"http://example.com/"},
        {LINK_TYPE_FTP, u"ftp://example.com/f", web, u"ftp://example.com/f"},
        {LINK_TYPE_FILE, u"file://\\My Documents\\run.exe", web, u"file://\\My Documents\\run.exe"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.address, c.address + std::char_traits<char16_t>::length(c.address)));
        SeenMenu seen = Activate(Link(c.type, c.address), kTapPoint);
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.items, c.items);
        EXPECT_TRUE(seen.greyed.empty());
        EXPECT_EQ(S(m_chosen.text), c.chosen);
        // The text and the kind are filled in even though nobody chose a command here.
        EXPECT_EQ(m_chosen.kind, c.type);
    }
    // A link of no kind has no menu.
    EXPECT_FALSE(Activate(Link(LINK_TYPE_NONE, u"x"), kTapPoint).shown);
    // The preset kind is still there, so a link without a menu leaves the choice alone.
    EXPECT_EQ(m_chosen.kind, -1);
    // One more than the table, since the text window is told about the link of no kind as well.
    ExpectActivationsTold(std::size(cases) + 1);
    EXPECT_TRUE(Test_ReadLaunchJournal().empty());
}

TEST_F(LinkMenu, TheChosenCommandGoesToTheOwner)
{
    SeenMenu seen = Activate(Link(LINK_TYPE_HTTP, u"http://example.com/"), kTapPoint, IDM_LINK_FAVOURITES);
    ASSERT_TRUE(seen.shown);
    const auto &commands = m_owner.Messages();
    ASSERT_EQ(commands.size(), 1u);
    // The command's id is in the low word of wParam, as in any WM_COMMAND from a menu.
    EXPECT_EQ(LOWORD(commands[0].wParam), IDM_LINK_FAVOURITES);
    // Choosing is the owner's to act on: nothing was opened.
    EXPECT_TRUE(Test_ReadLaunchJournal().empty());
}

TEST_F(LinkMenu, SettingsNameRemoveAndGreyItems)
{
    RegisterVoiceMail();
    SeenMenu named = Activate(Link(LINK_TYPE_PHONE, u"+15551234567"), kTapPoint);
    // The six usual items of a phone number and voice mail, which is placed after call, SMS and
    // MMS at index 3.
    ASSERT_EQ(named.items.size(), 7u);
    EXPECT_EQ(named.items[3], UINT(IDM_LINK_VOICE_MAIL));
    EXPECT_EQ(named.labels[3], u"Send Voice Mail");

    // Without the black list its item goes; with policy 181 at 0 the four
    // sending and listing items that remain are greyed.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SUPPORT_BLACK_LIST, 0, FALSE));
    // Both settings are read at the next activation; the menu is not kept from the one before.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_PUSH_POLICY, 0, FALSE));
    SeenMenu trimmed = Activate(Link(LINK_TYPE_EMAIL, u"ann@example.com"), kTapPoint);
    const std::vector<UINT> items = {IDM_LINK_EMAIL, IDM_LINK_SMS, IDM_LINK_MMS, IDM_LINK_VOICE_MAIL,
                                     IDM_LINK_NEW_CONTACT};
    EXPECT_EQ(trimmed.items, items);
    // Sending an e-mail and adding a contact stay available; the policy greys the message items.
    EXPECT_EQ(trimmed.greyed, (std::set<UINT>{IDM_LINK_SMS, IDM_LINK_MMS, IDM_LINK_VOICE_MAIL}));
    EXPECT_EQ(trimmed.choosable, (std::set<int>{IDM_LINK_EMAIL, IDM_LINK_NEW_CONTACT}));

    // The black list comes back while the policy is still 0, so its item returns greyed. The phone
    // menu's seven items then split into four greyed and three choosable.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SUPPORT_BLACK_LIST, 1, FALSE));
    SeenMenu greyed = Activate(Link(LINK_TYPE_PHONE, u"+15551234567"), kTapPoint);
    EXPECT_EQ(greyed.greyed,
              (std::set<UINT>{IDM_LINK_SMS, IDM_LINK_MMS, IDM_LINK_VOICE_MAIL, IDM_LINK_BLACK_LIST}));
    EXPECT_EQ(greyed.choosable, (std::set<int>{IDM_LINK_CALL, IDM_LINK_NEW_CONTACT, IDM_LINK_EXISTING_CONTACT}));
}

TEST_F(LinkMenu, AKeyOpensWebAddressesAtOnceButNeverAFile)
{
    const struct {
        int type;
        const char16_t *address;
        bool opened;
    } cases[] = {
        {LINK_TYPE_HTTP, u"http://example.com/page", true},
        {LINK_TYPE_EMAIL, u"mailto:ann@example.com", false},
        {LINK_TYPE_PHONE, u"+15551234567", false},
        {LINK_TYPE_FILE, u"file://\\Windows\\tmail.exe", false},
        {LINK_TYPE_RTSP, u"rtsp://example.com/clip", true},
    };
    // The file really exists, so its link is not turned down merely because the target is missing.
    device.WriteFile("Windows/tmail.exe", "MZ received");
    // Answers the message box of the file link; the responder inside Activate passes such boxes
    // on.
    Auto_AddResponder(Auto_PressButton(IDOK));
    std::vector<std::string> expected;
    for (const auto &c : cases) {
        // The point 0 marks an activation by key.
        SeenMenu seen = Activate(Link(c.type, c.address), 0);
        EXPECT_FALSE(seen.shown);
        // Added in the order of the activations, because the journal is compared index by index
        // below.
        if (c.opened)
            expected.push_back(std::string(c.address, c.address + std::char_traits<char16_t>::length(c.address)));
    }
    std::vector<TEST_LAUNCH> journal = Test_ReadLaunchJournal();
    ASSERT_EQ(journal.size(), expected.size());
    for (size_t i = 0; i < journal.size(); ++i) {
        EXPECT_EQ(journal[i].program, expected[i]);
        EXPECT_EQ(journal[i].args, "verb=open; show=1; directory=; parameters=");
        EXPECT_EQ(journal[i].outcome, "shell");
    }
    // The file link is refused as any received link to a file is, and the
    // user is told; e-mail addresses and numbers wait for their menu.
    const std::vector<AUTO_MODAL_EVENT> shown = Auto_ReadModalJournal();
    // Five links, one box: the e-mail address and the number are passed over without a word.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, AUTO_MODAL_MESSAGEBOX);
    EXPECT_EQ(shown[0].text, u"This link cannot be opened:\nfile://\\Windows\\tmail.exe");
    // Without a menu no command can have been chosen, so the owner hears nothing.
    EXPECT_TRUE(m_owner.Messages().empty());
    ExpectActivationsTold(std::size(cases));
}

TEST_F(LinkMenu, AFileLinkIsOpenedOnlyWhenTheUserChoosesOpen)
{
    // The same file link as in the key test, this time tapped: it gets the ordinary web menu.
    SeenMenu seen = Activate(Link(LINK_TYPE_FILE, u"file://\\Windows\\tmail.exe"), kTapPoint, IDM_LINK_OPEN);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.choosable, (std::set<int>{IDM_LINK_OPEN, IDM_LINK_FAVOURITES}));
    ASSERT_EQ(m_owner.Messages().size(), 1u);
    // The choice arrives as a command, and m_chosen still says that the link is a file, so the
    // owner can tell it from a web address.
    EXPECT_EQ(LOWORD(m_owner.Messages()[0].wParam), IDM_LINK_OPEN);
    EXPECT_EQ(m_chosen.kind, LINK_TYPE_FILE);
}

}  // namespace
