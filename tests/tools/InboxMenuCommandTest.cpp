// tessaly inbox menu against the device's messaging program with Lunkett's
// menu extensions as the installation registers them: the menus it prints
// and photographs, a reply chosen by its label path, and the errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "TransportHostFixture.h"
#include "core/settings/Settings.h"
#include "platform/automation.h"
#include "platform/registry.h"
#include "resources/tessaly_res.h"
#include "support/DeviceUiString.h"
#include "support/TestDevice.h"

namespace {

// Runs tessaly inbox menu as a user would and checks both what it prints and what the messaging
// program shows or journals on the device. Most tests call Import first to store an MMS and get
// its key, then run Tessaly, which leaves its text in out and err, and compare the menu line by
// line. Tests that choose an item go on to look for the window or the journal line it leads to.
// The messaging program outlives a single command, so TearDown stops it before the base class
// cleans up.
class InboxMenu : public transport_host::TransportHostTest {
protected:
    void SetUp() override { ASSERT_TRUE(Config_SetString(SETTING_STRING_TRANSPORT_PATH, u"", FALSE)); }
    void TearDown() override
    {
        Tessaly("messaging stop");
        TransportHostTest::TearDown();
    }

    // An MMS from +15550001 to this phone (+15550002) and one more; its key.
    std::string Import()
    {
        EXPECT_TRUE(Config_SetString(SETTING_STRING_OWNER_TELEPHONE, u"+15550002", FALSE));
        device.WriteFile("My Documents/picnic/a.txt", "Bring bread");
        EXPECT_EQ(Tessaly("package pack '\\My Documents\\picnic' '\\My Documents\\picnic.mms'"), 0) << err;
        EXPECT_EQ(Tessaly("store import '\\My Documents\\picnic.mms' --from +15550001 --to '+15550002;+15550003' "
                          "--subject Picnic"),
                  0)
            << err;
        return out.substr(0, out.find('\n'));
    }

    // Writes the policy value the menus depend on; WithThePolicyOffTheRepliesAndSettingsAreGrey
    // passes 0 to grey the replies and Settings. RegCreateKeyExW opens the key if it is already
    // there.
    static void SetPolicy(DWORD value)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\Security\\Policies\\Policies", 0, nullptr, 0, 0, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, u"00001033", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof value);
        RegCloseKey(key);
    }
};

// One line per item: label, state and, for an item with a submenu, "cascade", parted by tabs.
// Items of a submenu follow their parent, two spaces further in.
const std::string kContextMenu =
    "Open\tenabled\nForward\tenabled\nReply\tenabled\tcascade\n  MMS\tenabled\n  SMS\tenabled\n"
    "Reply All\tenabled\tcascade\n  MMS\tenabled\n  SMS\tenabled\n";

TEST_F(InboxMenu, TheMainMenuWithoutAMessageAndAMessagesContextMenuShowAsTheUserSeesThem)
{
    // The menus the closing Escape ended, as a person's key does, with no
    // command.
    auto closedByKey = [](size_t menus) {
        return Auto_WaitFor(
            [&] {
                size_t closed = 0;
                // The journal keeps earlier menus, so the number expected is a running total: 1
                // after the first screenshot and 2 after the second. A menu ended by choosing a
                // command has an answer other than 0 and is not counted.
                for (const AUTO_MODAL_EVENT &e : Auto_ReadDeviceModalJournal())
                    closed += e.kind == AUTO_MODAL_MENU && e.how == AUTO_HOW::Window && e.answer == 0;
                return closed == menus;
            },
            10000);
    };
    const std::string shots = device.Root() + "/shots";
    // No key means no message is selected: Open and Respond are grey, though the items below
    // Respond still show as enabled.
    ASSERT_EQ(Tessaly("inbox menu --screenshot " + shots + "/main.png"), 0) << err;
    EXPECT_EQ(out, "Open\tgrey\nRespond\tgrey\tcascade\n  Reply\tenabled\n  Reply All\tenabled\n  Forward\tenabled\n"
                   "Settings\tenabled\nscreenshot " +
                       shots + "/main.png 240x320\n");
    EXPECT_TRUE(closedByKey(1));

    const std::string key = Import();
    ASSERT_EQ(Tessaly("inbox menu " + key + " --context --screenshot " + shots + "/context.png"), 0) << err;
    EXPECT_EQ(out, kContextMenu + "screenshot " + shots + "/context.png 240x320\n");
    EXPECT_TRUE(closedByKey(2));
    ASSERT_EQ(Tessaly("inbox menu " + key), 0) << err;
    EXPECT_EQ(out, "Open\tenabled\nRespond\tenabled\tcascade\n  Reply\tenabled\tcascade\n    MMS\tenabled\n"
                   "    SMS\tenabled\n  Reply All\tenabled\tcascade\n    MMS\tenabled\n    SMS\tenabled\n"
                   "  Forward\tenabled\nSettings\tenabled\n");
    // Escape closed each menu: the program serves the next request.
    EXPECT_EQ(Tessaly("inbox menu " + key + " --choose Open"), 0) << err;
}

TEST_F(InboxMenu, AnMmsReplyOpensTheComposeFormAddressedToTheSender)
{
    const std::string key = Import();
    // The path is matched without regard to case, "reply>mms" finding Reply and then MMS, and is
    // echoed as it was typed. It starts at Reply because the context menu has that at its top; in
    // the main menu the same item lies under Respond.
    ASSERT_EQ(Tessaly("inbox menu " + key + " --context --choose 'reply>mms' --wait 60"), 0) << err;
    // Taken from the device's own strings, so the expected subject follows the language of the
    // device.
    const std::string re = Device_UiString(IDS_REPLY_PREFIX);
    EXPECT_EQ(out, kContextMenu + "chose reply>mms\ncompose to=+15550001 cc=- bcc=VelmoraMenuExtReply subject=" + re +
                       "Picnic body=- account=SMS class=IPM.MMS\nform IPM.MMS opened\n");
    HWND form = Auto_FindDeviceWindow(u"Ppc_WndCls_ComposerFrame", u"ComposerFrame");
    ASSERT_NE(form, nullptr);
    auto field = [&](int id) { return Narrow(Auto_GetText(Auto_FindDeviceChild(form, id, nullptr, nullptr)).c_str()); };
    EXPECT_EQ(field(1274), "+15550001;");
    EXPECT_EQ(field(1280), re + "Picnic");

    // Reply all by SMS: the other recipient and the sender, not this phone;
    // no provider takes a text message here.
    ASSERT_EQ(Tessaly("inbox menu " + key + " --choose 'Respond>Reply All>SMS' --wait 60"), 0) << err;
    // Searched for and not compared whole, since the menu is printed ahead of it. Of the three
    // numbers on the message only +15550002, the owner set by Import, is left out.
    EXPECT_NE(out.find("compose to=+15550003;+15550001; cc=- bcc=- subject=- body=- account=SMS class=IPM.SMStext\n"
                       "unhandled IPM.SMStext\n"),
              std::string::npos)
        << out;
}

// With the policy off Reply and Reply All lose their MMS and SMS submenus as well as being grey,
// while Open and Forward stay usable. Settings is grey even with no message selected, and choosing
// it fails with 1.
TEST_F(InboxMenu, WithThePolicyOffTheRepliesAndSettingsAreGrey)
{
    const std::string key = Import();
    SetPolicy(0);
    ASSERT_EQ(Tessaly("inbox menu " + key), 0) << err;
    EXPECT_EQ(out, "Open\tenabled\nRespond\tenabled\tcascade\n  Reply\tgrey\n  Reply All\tgrey\n  Forward\tenabled\n"
                   "Settings\tgrey\n");
    EXPECT_EQ(Tessaly("inbox menu --choose Settings"), 1);
    EXPECT_EQ(err, "inbox: item Settings is grey\n");
}

// Nothing is imported, so no message is selected. Respond>Reply is then refused although Reply
// itself prints as enabled, because its parent is grey. Reply>Fax is not found at all: the main
// menu has no Reply at its top level. The last two are usage errors and end with 2.
TEST_F(InboxMenu, MistakesAreRefused)
{
    const struct {
        std::string args;
        int code;
        std::string err;
    } cases[] = {
        {"4242", 1, "inbox: no message with key 4242\n"},
        {"--choose 'Reply>Fax'", 1, "inbox: no item Reply>Fax in the menu\n"},
        {"--choose 'Respond>Reply'", 1, "inbox: item Respond>Reply is grey\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(Tessaly("inbox menu " + c.args), c.code);
        EXPECT_EQ(err, c.err);
    }
    EXPECT_EQ(Tessaly("inbox menu --context"), 2);
    EXPECT_EQ(Tessaly("inbox menu --wait 0"), 2);
}

}  // namespace

namespace {

// The sheet runs inside the program's menu command; a close that comes
// meanwhile ends the sheet first and is then served.
TEST_F(InboxMenu, SettingsOpensTheSheetAndAStopClosesItFirst)
{
    ASSERT_EQ(Tessaly("inbox menu --choose Settings --wait 60"), 0) << err;
    EXPECT_NE(out.find("chose Settings\nsettings sheet open\n"), std::string::npos) << out;
    // Looked up before the stop, as the handle is needed afterwards to show that this very window
    // is gone.
    HWND host = Auto_FindDeviceWindow(MAILHOST_WINDOW_CLASS, nullptr);
    ASSERT_NE(host, nullptr);

    // The program can end only once the sheet's loop has.
    ASSERT_EQ(Tessaly("messaging stop"), 0) << err;
    EXPECT_FALSE(Auto_GetDeviceState(host).exists);
    std::ifstream journal(device.Root() + "/messaging.journal");
    const std::string lines((std::istreambuf_iterator<char>(journal)), std::istreambuf_iterator<char>());
    // The journal has a line for the menu command with result zero, which shows that the command
    // came back from the sheet and was not cut off when the program ended.
    EXPECT_NE(lines.find("\tinvoke\t-\t0x00000000\t"), std::string::npos) << lines;
}

}  // namespace

namespace {

const std::string kConversationMenu = "Call\tenabled\nEdit\tenabled\tcascade\n  Copy\tenabled\n  Paste\tenabled\n"
                                      "Insert\tenabled\tcascade\n  Picture or video\tenabled\n  Sound\tenabled\n"
                                      "  Contact card\tenabled\n  Appointment\tenabled\n  File\tenabled\n"
                                      "Close\tenabled\n";

// Reads the whole journal anew on each call, so it can be polled while the program is still
// writing. A file that is not there yet gives an empty string.
std::string HostJournal(const TestDevice &device)
{
    std::ifstream journal(device.Root() + "/messaging.journal");
    return std::string((std::istreambuf_iterator<char>(journal)), std::istreambuf_iterator<char>());
}

// The conversation's Insert submenu becomes Halvex's capture list; its
// shots at both screen shapes.
TEST_F(InboxMenu, TheConversationMenuCarriesTheCaptureCommands)
{
    const std::string key = Import();
    const std::string shots = device.Root() + "/shots";
    for (const std::string screen : {"240x320", "320x240"}) {
        SCOPED_TRACE(screen);
        setenv("TESSALY_SCREEN", screen.c_str(), 1);
        const int status =
            Tessaly("inbox menu " + key + " --conversation --screenshot " + shots + "/conversation-" + screen + ".png");
        // Cleared before the status is checked: a failing ASSERT leaves the test at once, and the
        // variable would otherwise reach the tests that run after it.
        unsetenv("TESSALY_SCREEN");
        ASSERT_EQ(status, 0) << err;
        EXPECT_EQ(out, kConversationMenu + "screenshot " + shots + "/conversation-" + screen + ".png " + screen + "\n");
        // A running program keeps the environment it started with, so it is stopped here to let
        // the next round start one with the other screen shape.
        ASSERT_EQ(Tessaly("messaging stop"), 0) << err;
    }

    // The host's own items only tell the journal.
    ASSERT_EQ(Tessaly("inbox menu " + key + " --conversation --choose 'Edit>Copy'"), 0) << err;
    EXPECT_EQ(out, kConversationMenu + "chose Edit>Copy\n");
    // The line is written by another process and may come after the command has returned, hence
    // the wait.
    ASSERT_TRUE(Auto_WaitFor([&] { return HostJournal(device).find("\taction\tEdit>Copy\t") != std::string::npos; },
                             10000))
        << HostJournal(device);
}

// The form takes over the recipients of the message as they stand, so unlike in a reply to all
// this phone's number stays in and the sender is not added; the subject gets no prefix either. The
// command reports the form first, then its fields, then the title of the chooser that opened over
// it.
TEST_F(InboxMenu, ACaptureCommandOpensTheComposeFormWithItsChooserOnTop)
{
    const std::string key = Import();
    ASSERT_EQ(Tessaly("contacts add FileAs=Ann MobileTelephoneNumber=+15550009"), 0) << err;
    ASSERT_EQ(Tessaly("inbox menu " + key + " --conversation --choose 'Insert>Contact card' --wait 60"), 0) << err;
    // The platform's contact chooser, titled as it is when its caller gives none.
    const std::string chooser = "Select a Contact";
    EXPECT_EQ(out, kConversationMenu +
                       "chose Insert>Contact card\ncompose to=+15550002;+15550003; cc=- bcc=/VC subject=Picnic "
                       "body=/C-C account=SMS class=IPM.MMS\nform IPM.MMS opened\n"
                       "fields to=+15550002;+15550003; subject=Picnic\nstartup " +
                       chooser + "\n");
    // Both stay for the user; the conversation's object was told once.
    EXPECT_NE(Auto_FindDeviceWindow(u"Ppc_WndCls_ComposerFrame", u"ComposerFrame"), nullptr);
    EXPECT_NE(Auto_FindDeviceWindow(nullptr, Widen(chooser).c_str()), nullptr);
    EXPECT_NE(HostJournal(device).find("\taction\tconversation\t0x00000000\t0\t"), std::string::npos)
        << HostJournal(device);
}

TEST_F(InboxMenu, WithThreadingOffTheConversationKeepsItsOwnInsertItems)
{
    const std::string key = Import();
    // The value is named for the disabled state, so 1 switches threading off. The Insert submenu
    // then shows the program's own Picture, Voice note and File in place of the five entries in
    // kConversationMenu.
    const DWORD off = 1;
    HKEY oem = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"\\Software\\Microsoft\\Inbox\\Settings\\OEM", 0, nullptr, 0, 0,
                              nullptr, &oem, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(oem, u"SMSInboxThreadingDisabled", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&off), sizeof off);
    RegCloseKey(oem);
    ASSERT_EQ(Tessaly("inbox menu " + key + " --conversation"), 0) << err;
    EXPECT_EQ(out, "Call\tenabled\nEdit\tenabled\tcascade\n  Copy\tenabled\n  Paste\tenabled\n"
                   "Insert\tenabled\tcascade\n  Picture\tenabled\n  Voice note\tenabled\n  File\tenabled\n"
                   "Close\tenabled\n");

    // The conversation menu needs a message key and cannot be combined with the context menu; both
    // are usage errors.
    EXPECT_EQ(Tessaly("inbox menu --conversation"), 2);
    EXPECT_EQ(Tessaly("inbox menu " + key + " --context --conversation"), 2);
}

}  // namespace
