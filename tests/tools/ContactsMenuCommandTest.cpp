// tessaly contacts menu against the device's Contacts, Calendar and Tasks
// program with Halvex's item menus as the installation registers them: the
// menus it prints and photographs as the editions and the policy make them,
// the commands chosen by their labels with the boxes, compose requests and
// drafts they give, and the errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "TransportHostFixture.h"
#include "platform/automation.h"
#include "platform/mapi.h"
#include "platform/registry.h"
#include "resources/tessaly_res.h"
#include "support/MessagePump.h"
#include "support/TestDevice.h"
#include "support/VobjectReadBack.h"

namespace {

// Runs the contacts menu command of tessaly on a test device and compares its printed menus,
// compose requests and errors with exact text. A test adds items through Add, which yields their
// oids, sets the edition, policy and voice-mail state in the registry, then runs the command with
// or without a label to choose. That registry state lasts from one command to the next within a
// test, so a step that needs another value must set it first. Where a compose form opens, the
// messaging program keeps running until it is told to stop, and the draft is read back only after
// that.
void SetDword(HKEY root, const char16_t *key, const char16_t *name, DWORD value)
{
    HKEY h = nullptr;
    // A failed ASSERT returns from this helper only and the calling test goes on, so a setting
    // that was not written may also show up as a wrong menu later.
    ASSERT_EQ(RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr), ERROR_SUCCESS);
    RegSetValueExW(h, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof value);
    RegCloseKey(h);
}

// Holds the registry switches and the draft reader that the tests share. Commands run through the
// base's Tessaly, and their results are then read from out and err.
class ContactsMenu : public transport_host::TransportHostTest {
protected:
    void TearDown() override
    {
        // Forms opened with --wait leave the messaging program running, so it is stopped before
        // the base class takes its part down. The status is not checked here.
        Tessaly("messaging stop");
        TransportHostTest::TearDown();
    }

    // The new item's oid.
    std::string Add(const std::string &fields)
    {
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. After a failed add the result is whatever the first line of the output
        // held.
        EXPECT_EQ(Tessaly("contacts add " + fields), 0) << err;
        return out.substr(0, out.find('\n'));
    }

    static void SetPolicy(DWORD value)
    {
        // The tests treat 1 as messaging allowed and 0 as forbidden. With 0 the items stay in the
        // menu but are grey.
        SetDword(HKEY_LOCAL_MACHINE, u"\\Security\\Policies\\Policies", u"00001033", value);
    }
    static void SetCarrierEdition(DWORD value)
    {
        // With 1 each MMS command is replaced by a pair, one for a picture message and one for a
        // video message, so the labels to choose change as well.
        SetDword(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI", u"IsSupportCDMA", value);
    }
    // A voice-mail message type is registered while its key exists.
    static void SetVoiceMail(bool registered)
    {
        constexpr char16_t kType[] = u"\\Software\\Microsoft\\Inbox\\MsgTypes\\IPM\\VoiceMail";
        if (!registered) {
            // The result is ignored, since the key may not be there: the menu table asks for no
            // voice mail several times in a row.
            RegDeleteKeyW(HKEY_CURRENT_USER, kType);
            return;
        }
        HKEY h = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kType, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
                  ERROR_SUCCESS);
        // The size is in bytes and counts the terminating null: two letters and the null are 3
        // units of char16_t. The name set here, VM, is the one that appears in the labels, as in
        // Send VM to mobile.
        RegSetValueExW(h, u"Name", 0, REG_SZ, reinterpret_cast<const BYTE *>(u"VM"), 3 * sizeof(char16_t));
        RegCloseKey(h);
    }

    // The attachment of the draft the last compose form was opened on, as
    // python3-vobject reads it: what the script printed. The script finds
    // the file's components in `items`.
    std::string ReadDraftAttachment(const std::string &name, const std::string &script)
    {
        std::ifstream journal(device.Root() + "/messaging.journal");
        std::string key;
        // The loop runs through the whole journal without stopping at a match, so the last compose
        // line wins and earlier forms of the same test are passed over. The key is taken up to the
        // end of the line, which relies on it being the last field.
        for (std::string line; std::getline(journal, line);) {
            const size_t at = line.find("key=");
            if (line.find("\tcompose\t") != std::string::npos && at != std::string::npos)
                key = line.substr(at + 4);
        }
        EXPECT_FALSE(key.empty());
        // The draft as the user left it, once its form is closed.
        EXPECT_EQ(Tessaly("messaging stop"), 0) << err;
        // The key names both the draft's file and the folder it is unpacked to, so drafts with
        // different keys do not mix. The single quotes keep the shell from splitting the path at
        // its space and from taking the backslashes.
        EXPECT_EQ(Tessaly("package unpack '\\My Documents\\UAContents\\" + key + ".dat' '\\unpacked" + key + "'"), 0)
            << err;
        const std::string file = device.Root() + "/fs/unpacked" + key + "/" + name;
        // The prelude defines items before the caller's script runs. It makes a list of the
        // components, so a script can check how many there are as well as what is in them.
        return VobjectReadFile(file, "items = list(vobject.readComponents(text, allowQP=True))\n" + script,
                               device.Root());
    }
};

// One contact has only a number and the other has an e-mail address too, so the address decides
// which commands differ between their menus.
TEST_F(ContactsMenu, MenusFollowTheSelectionTheEditionAndThePolicy)
{
    const std::string ann = Add("FileAs=Ann MobileTelephoneNumber=+15550001");
    const std::string bob = Add("FileAs=Bob MobileTelephoneNumber=+15550002 Email1Address=bob@example.com");
    const std::string meeting = Add("appointment Subject=Meeting Start=2026-12-20T10:00:00 End=2026-12-20T11:00:00");
    const std::string lunch = Add("appointment Subject=Lunch Start=2026-12-20T12:00:00 End=2026-12-20T13:00:00");
    const std::string chore = Add("task Subject=Chore DueDate=2026-12-21T00:00:00");

    const std::string shots = device.Root() + "/shots";
    ASSERT_EQ(Tessaly("contacts menu " + ann + " --screenshot " + shots + "/contacts.png"), 0) << err;
    // The menu lines come before the screenshot line, and the comparison is of the whole output,
    // so an additional item would fail it.
    EXPECT_EQ(out, "Send MMS to mobile\tenabled\nSend contact as MMS\tenabled\nscreenshot " + shots +
                       "/contacts.png 240x320\n");

    // Each row gives all three settings, so no row depends on the one before. Two contacts still
    // get the address commands, though only Bob has an e-mail address, but lose the command that
    // sends a contact as a card. Voice mail adds a line for each address and none for the card.
    // Two appointments give an empty menu, not a grey one.
    const struct {
        const char *name;
        std::string args;
        DWORD carrier, policy;
        bool voiceMail;
        std::string menu;
    } cases[] = {
        {"both addresses with voice mail", bob, 0, 1, true,
         "Send VM to e-mail\tenabled\nSend MMS to e-mail\tenabled\nSend VM to mobile\tenabled\n"
         "Send MMS to mobile\tenabled\nSend contact as MMS\tenabled\n"},
        {"two contacts", ann + " " + bob, 0, 1, false, "Send MMS to e-mail\tenabled\nSend MMS to mobile\tenabled\n"},
        {"carrier edition", bob, 1, 1, false,
         "Send picture message to e-mail\tenabled\nSend video message to e-mail\tenabled\n"
         "Send picture message to mobile\tenabled\nSend video message to mobile\tenabled\n"
         "Send contact as picture message\tenabled\nSend contact as video message\tenabled\n"},
        {"policy off", ann, 0, 0, false, "Send MMS to mobile\tgrey\nSend contact as MMS\tgrey\n"},
        {"one appointment", "appointment " + meeting, 0, 1, false, "Send as MMS\tenabled\n"},
        {"two appointments", "appointment " + meeting + " " + lunch, 0, 1, false, ""},
        {"appointment, policy off", "appointment " + meeting, 0, 0, false, "Send as MMS\tgrey\n"},
        {"task, carrier edition", "task " + chore, 1, 1, false,
         "Send as picture message\tenabled\nSend as video message\tenabled\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetCarrierEdition(c.carrier);
        SetPolicy(c.policy);
        SetVoiceMail(c.voiceMail);
        // An empty menu is still a success: the row with two appointments expects status 0 and no
        // output.
        ASSERT_EQ(Tessaly("contacts menu " + c.args), 0) << err;
        EXPECT_EQ(out, c.menu);
    }

    // Nothing to choose from an empty menu or a grey item.
    SetCarrierEdition(0);
    SetVoiceMail(false);
    SetPolicy(0);
    EXPECT_EQ(Tessaly("contacts menu " + ann + " --choose 'Send contact as MMS'"), 1);
    EXPECT_EQ(err, "contacts: item Send contact as MMS is grey\n");
    // The policy is allowed again so that the next refusal can come only from the empty menu of
    // two appointments.
    SetPolicy(1);
    EXPECT_EQ(Tessaly("contacts menu appointment " + meeting + " " + lunch + " --choose 'Send as MMS'"), 1);
    EXPECT_EQ(err, "contacts: no item Send as MMS in the menu\n");
}

// Each step checks the output for the request or the message box and, where nothing is composed,
// the error as well.
TEST_F(ContactsMenu, ContactCommandsComposeToTheNumbersOrSayWhyNot)
{
    // Without the registered type the menu would have no Send VM to mobile to choose further down.
    SetVoiceMail(true);
    const std::string wide =
        Add("FileAs=Wide MobileTelephoneNumber=\uFF0B\uFF11\uFF15\uFF15\uFF15\uFF10\uFF10\uFF10\uFF13");
    // The quotes surround the whole field, so that the shell passes the address with its spaces as
    // one argument.
    const std::string two = Add("FileAs=Two MobileTelephoneNumber=+15550004 'Email1Address=not an address'");

    // Full-width digits are folded for an MMS; the program stays for the form.
    ASSERT_EQ(Tessaly("contacts menu " + wide + " --choose 'Send MMS to mobile' --wait 60"), 0) << err;
    EXPECT_NE(out.find("chose Send MMS to mobile\ncompose to=+15550003 cc=- bcc=- subject=- body=- attachments=- "
                       "account=MMS class=IPM.MMS\nform IPM.MMS opened\nfields to="),
              std::string::npos)
        << out;
    // The first and last places of the number differ only if it occurs at least twice: once in the
    // compose request and again in the form's fields. If it were missing, both searches would give
    // npos and the check would fail too.
    EXPECT_NE(out.find("+15550003"), out.rfind("+15550003")) << "the form's To shows the number: " << out;
    // The form's program is stopped so that the next command does not meet the form left by this
    // one.
    ASSERT_EQ(Tessaly("messaging stop"), 0) << err;

    // The voice-mail command takes the number as written, which is no number.
    EXPECT_EQ(Tessaly("contacts menu " + wide + " --choose 'Send VM to mobile'"), 1);
    EXPECT_NE(out.find("chose Send VM to mobile\nmessage: The mobile number is not valid. [OK]\n"), std::string::npos)
        << out;
    EXPECT_EQ(err, "contacts: the command made no compose request\n");

    // Two contacts with numbers: one MMS to both.
    ASSERT_EQ(Tessaly("contacts menu " + wide + " " + two + " --choose 'Send MMS to mobile' --wait 60"), 0) << err;
    // The recipients are joined with a semicolon in the order of the oids on the command line, and
    // the full-width number is folded here as well.
    EXPECT_NE(out.find("compose to=+15550003;+15550004 cc=- bcc=- subject=- body=- attachments=- account=MMS "
                       "class=IPM.MMS\nform IPM.MMS opened\n"),
              std::string::npos)
        << out;
    ASSERT_EQ(Tessaly("messaging stop"), 0) << err;

    // An invalid e-mail address is explained and nothing composed.
    EXPECT_EQ(Tessaly("contacts menu " + two + " --choose 'Send MMS to e-mail'"), 1);
    EXPECT_NE(out.find("message: The e-mail address is not valid. [OK]\n"), std::string::npos) << out;
    EXPECT_EQ(err, "contacts: the command made no compose request\n");
}

// The sending commands name no recipient, so the requests show a dash for it and carry the item as
// a file in the Temp folder.
TEST_F(ContactsMenu, ItemsSentAsAttachmentsReadBackAsOneCardOrOneCalendarItem)
{
    const std::string ann = Add("FileAs=Ann FirstName=Ann MobileTelephoneNumber=+15550001");
    ASSERT_EQ(Tessaly("contacts menu contact " + ann + " --choose 'Send contact as MMS' --wait 60"), 0) << err;
    EXPECT_NE(out.find("compose to=- cc=- bcc=- subject=- body=- attachments=\\Temp\\vCard.vcf account=MMS "
                       "class=IPM.MMS\nform IPM.MMS opened\nfields to= subject=\n"),
              std::string::npos)
        << out;
    // The script prints the number of components, so a second card in the file would fail.
    // Telephone entries with an empty value are left out of the list, and just the one number may
    // remain.
    EXPECT_EQ(ReadDraftAttachment("vCard.vcf", "card = items[0]\n"
                                               "print(len(items), card.name, card.fn.value)\n"
                                               "print([t.value for t in card.contents['tel'] if t.value])\n"),
              "1 VCARD Ann\n['+15550001']\n");

    // The items are added while the table is built and their oids are kept, because the carrier
    // edition's loop below sends the same two again.
    const struct {
        std::string item;
        const char *component;
    } items[] = {
        {"appointment " + Add("appointment Subject=Meeting Start=2026-12-20T10:00:00 End=2026-12-20T11:00:00"),
         "vevent"},
        {"task " + Add("task Subject=Chore DueDate=2026-12-21T00:00:00"), "vtodo"},
    };
    // A calendar without entries of a kind lacks that attribute, and the empty default turns this
    // into a count of 0. A meeting therefore prints 1 VCALENDAR 1 0 and a task 1 VCALENDAR 0 1.
    const std::string list = "print(len(items), items[0].name, len(getattr(items[0], 'vevent_list', [])), "
                             "len(getattr(items[0], 'vtodo_list', [])))\n";
    for (const auto &item : items) {
        SCOPED_TRACE(item.item);
        ASSERT_EQ(Tessaly("contacts menu " + item.item + " --choose 'Send as MMS' --wait 60"), 0) << err;
        EXPECT_NE(out.find("compose to=- cc=- bcc=- subject=- body=- attachments=\\Temp\\vCalendar.vcs account=MMS "
                           "class=IPM.MMS\nform IPM.MMS opened\n"),
                  std::string::npos)
            << out;
        // Reading the draft also stops the messaging program, so the next item starts without an
        // open form.
        EXPECT_EQ(ReadDraftAttachment("vCalendar.vcs", list),
                  std::string("1 VCALENDAR ") + (item.component == std::string("vevent") ? "1 0\n" : "0 1\n"));
    }

    // The carrier edition's two commands: requests of the carrier's classes,
    // which no form of this device takes.
    SetCarrierEdition(1);
    const struct {
        const char *label, *msgClass;
    } commands[] = {{"Send as video message", "IPM.VIDRA"}, {"Send as picture message", "IPM.SNAPO"}};
    for (const auto &item : items) {
        for (const auto &command : commands) {
            SCOPED_TRACE(item.item + ", " + command.label);
            // The request is made and logged, yet the command ends with 1, because --wait asks for
            // a form and none opens.
            EXPECT_EQ(Tessaly("contacts menu " + item.item + " --choose '" + command.label + "' --wait 60"), 1);
            EXPECT_NE(out.find(std::string("compose to=- cc=- bcc=- subject=- body=- attachments=\\Temp\\vCalendar.vcs "
                                           "account=MMS class=") +
                               command.msgClass + "\nunhandled " + command.msgClass + "\n"),
                      std::string::npos)
                << out;
            EXPECT_NE(err.find("contacts: no compose form opened: "), std::string::npos) << err;
            const std::string component = item.component == std::string("vevent") ? "VEVENT" : "VTODO";
            // There is no draft to unpack in this case, so the file named in the request is read
            // straight from the Temp folder. It is checked as raw text, hence the component's name
            // in capitals.
            EXPECT_NE(device.ReadFile("Temp/vCalendar.vcs").find("BEGIN:" + component), std::string::npos);
        }
    }
}

// The list selects the held row alone before the program asks for the menu,
// so the menu is the held contact's and not the one selected at the start.
TEST_F(ContactsMenu, AHeldRowOpensTheItemMenuOfThatRow)
{
    const std::string ann = Add("FileAs=Ann MobileTelephoneNumber=+15550001");
    const std::string bob = Add("FileAs=Bob MobileTelephoneNumber=+15550002 Email1Address=bob@example.com");
    // The program starts with Bob selected while the row held later is Ann's. Bob's menu would
    // also offer Send MMS to e-mail, so the two menus cannot be confused.
    transport_host::HostProcess program(device.Root(), "tessaly-pim", {"contacts", "-select", bob});
    HWND window = nullptr, list = nullptr;
    // Both the list and the soft keys must be there before the test goes on. The lambda leaves the
    // handles in the outer variables for the steps below.
    ASSERT_TRUE(PumpMessagesUntil(
        [&] {
            window = Auto_FindDeviceWindow(u"PimApps.MainWnd", u"Contacts");
            list = window ? Auto_FindDeviceChild(window, IDC_PIM_LIST, nullptr, nullptr) : nullptr;
            return list && !Auto_GetDeviceSoftKeys(window).empty();
        },
        transport_host::kHostWait));
    // Calls already recorded are counted first, so that the choice can be shown to add exactly
    // one.
    const std::vector<TEST_MAIL_CALL> before = Test_ReadMailCalls();

    // The menu waits for keys, as it does for a person's finger.
    ASSERT_TRUE(Auto_QueueDeviceAnswer(u"", AUTO_PERSON_ANSWERS));
    ASSERT_TRUE(Auto_DeviceListHoldItem(list, 0));
    HWND popup = nullptr;
    ASSERT_TRUE(PumpMessagesUntil([&] { return (popup = Auto_FindDeviceWindow(POPUPMENU_CLASSW, nullptr)) != nullptr; },
                                  transport_host::kHostWait));
    std::ifstream listing(device.Root() + "/pim.menu");
    std::stringstream menu;
    menu << listing.rdbuf();
    EXPECT_EQ(menu.str(), "Send MMS to mobile\tenabled\nSend contact as MMS\tenabled\n");
    EXPECT_TRUE(Auto_SaveProcessScreenshot(popup, (device.Root() + "/held.png").c_str()));

    // One press of the down key reaches the first item, Send MMS to mobile. The recipient checked
    // at the end confirms it, because sending the contact as a card would name none.
    ASSERT_TRUE(Auto_DeviceKeyPress(popup, VK_DOWN));
    ASSERT_TRUE(Auto_DeviceKeyPress(popup, VK_RETURN));
    std::string journal;
    // The journal is read afresh on each turn, as another process writes it. The search includes
    // the newline before invoke, so it ends only when a line precedes that entry.
    EXPECT_TRUE(PumpMessagesUntil(
        [&] {
            std::ifstream in(device.Root() + "/pim.journal");
            std::stringstream text;
            text << in.rdbuf();
            journal = text.str();
            return journal.find("\ninvoke\t") != std::string::npos;
        },
        transport_host::kHostWait));
    EXPECT_EQ(journal, "menu\t2\ninvoke\t0x00000000\n");
    const std::vector<TEST_MAIL_CALL> calls = Test_ReadMailCalls();
    // This is an ASSERT because the lines below use the last call, which must be the new one.
    ASSERT_EQ(calls.size(), before.size() + 1);
    EXPECT_EQ(calls.back().call, "MailComposeMessage");
    MAILHOST_REQUEST request;
    ASSERT_EQ(MailHost_ReadRequest(calls.back().sequence, &request), S_OK);
    EXPECT_EQ(request.to, u"+15550001");
}

TEST_F(ContactsMenu, MistakesAreRefused)
{
    const std::string ann = Add("FileAs=Ann MobileTelephoneNumber=+15550001");
    // These command lines are well formed but cannot be carried out, so they end with 1. Ann's oid
    // exists but belongs to a contact, and asking for it as a task is refused like an unknown oid.
    const struct {
        std::string args;
        int code;
        std::string err;
    } cases[] = {
        {"4242", 1, "contacts: no contact with oid 4242\n"},
        {"task " + ann, 1, "contacts: no task with oid " + ann + "\n"},
        {ann + " --choose Fax", 1, "contacts: no item Fax in the menu\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(Tessaly("contacts menu " + c.args), c.code);
        EXPECT_EQ(err, c.err);
    }
    // Here the command line itself is wrong, which gives 2: no item, an unknown kind, an oid that
    // is not a number and a wait of zero.
    for (const char *args : {"", "fax 1", "contact x1", "1 --wait 0"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(Tessaly(std::string("contacts menu ") + args), 2);
    }
}

}  // namespace
