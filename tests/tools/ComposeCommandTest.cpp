// tessaly compose as a person uses it from a shell: what it refuses before
// anything starts, the request it hands the messaging host, and a form the
// host opened, found, shot at the host's screen size and left open. The
// host here runs the fake forms library, whose form is a bare window.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../transport/forms_fake/PravelJournal.h"
#include "TransportHostFixture.h"
#include "core/framework/ResModule.h"
#include "core/settings/Settings.h"
#include "forms/compose/TemplateStore.h"
#include "resources/tessaly_res.h"
#include "tools/common/Utf8.h"
#include "platform/automation.h"
#include "platform/testing.h"
#include "support/AudioSignals.h"
#include "support/ComposeFixtures.h"
#include "support/DeviceUiString.h"
#include "support/FavoritesDriver.h"
#include "support/MediaFixtures.h"
#include "support/TestDevice.h"
#include "tools/StoreFixture.h"

namespace compose_command {
namespace {

using store_fixture::StoreLogon;
using store_fixture::Text;
using transport_host::HostProcess;
using transport_host::kHostWait;

constexpr char kComposeUsage[] = "usage: tessaly compose ";

class ComposeCommand : public transport_host::TransportHostTest {
protected:
    void SetUp() override
    {
        setenv("TESSALY_MODULE_PATH", (std::string(TESSALY_LIB_DIR) + "/fakes/pravel").c_str(), 1);
        setenv(PRAVEL_FAKE_JOURNAL_ENV, (device.Root() + "/pravel.journal").c_str(), 1);
        for (const char *name : {PRAVEL_FAKE_INIT_FAILS_ENV, PRAVEL_FAKE_CREATE_RESULT_ENV, PRAVEL_FAKE_UNINIT_MS_ENV})
            unsetenv(name);
        ASSERT_TRUE(Config_SetString(SETTING_STRING_TRANSPORT_PATH, u"", FALSE));
    }
    void TearDown() override
    {
        TransportHostTest::TearDown();
        for (const char *name : {"TESSALY_MODULE_PATH", PRAVEL_FAKE_JOURNAL_ENV, PRAVEL_FAKE_CREATE_RESULT_ENV})
            unsetenv(name);
    }

    // Files a message in the folder under the next key; that key.
    std::string File(ULONG folderTag)
    {
        Test_SetStoreKeyCursor(ULONG(m_lastKey++));
        store.File(folderTag, {Text(PR_MESSAGE_CLASS, u"IPM.MMS"), Text(PR_SUBJECT, u"Hello")});
        return std::to_string(m_lastKey);
    }

    StoreLogon store;

private:
    int m_lastKey = 100;
};

TEST_F(ComposeCommand, UsageErrorsExitTwoAndAskNothing)
{
    for (const char *args : {"--colour", "--send --save", "--discard --leave-open", "reply", "reply x", "forward 1x",
                             "edit 12 --text a", "current --attach a.jpg", "--to", "--wait 0", "--wait x", "send",
                             "--to a --to b", "--template", "reply 12 --template a", "current --template a",
                             "--slide-text", "--insert", "--insert a.jpg --insert b.jpg", "--record",
                             "--record a.wav --record b.wav", "--layout", "--layout 2", "--layout x",
                             "--layout 1 --layout 3", "--favourite", "--favourite a --favourite b", "--capture",
                             "--capture audio", "--capture Photo", "--capture photo --capture video",
                             // The picker a capture request opens: one choice, each where it belongs.
                             "pick", "pick video --choose a.jpg", "pick picture", "pick picture --pick-sort size",
                             "pick picture --choose a.jpg --cancel", "pick picture --take-photo --record-video",
                             "pick sound --record a.wav --cancel", "pick sound --take-photo",
                             "pick file --record-video", "pick picture --record a.wav", "pick file --record a.wav",
                             "pick sound --choose a.amr --pick-view list", "pick file --cancel --pick-view list",
                             "pick picture --cancel --send", "pick picture --cancel --insert b.jpg",
                             "pick picture --choose a.jpg --text Hi", "pick picture --pick-view grid --cancel",
                             "pick picture --pick-sort colour --cancel", "--choose a.jpg", "--take-photo",
                             "--cancel", "current --record-video", "--pick-sort size", "--show-items --to a"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(Tessaly(std::string("compose ") + args), 2);
        EXPECT_EQ(out, "");
        // The reason on the first line, then the usage.
        EXPECT_EQ(err.rfind("tessaly compose", 0), 0u) << err;
        EXPECT_NE(err.find(std::string("\n") + kComposeUsage), std::string::npos) << err;
    }
    EXPECT_TRUE(Test_ReadMailCalls().empty());
}

TEST_F(ComposeCommand, WhatCannotStartIsRefusedBeforeTheHostIsAsked)
{
    const std::string received = File(PR_STORE_INBOX_ENTRYID);
    device.WriteFile("My Documents/plain", "not a folder");
    device.WriteFile("My Documents/notes.txt", "Bring bread");
    const std::string notAFolder = device.Host("My Documents/plain") + "/shots";
    const struct {
        std::string args, message;
    } cases[] = {
        {"--attach 'My Documents/none.jpg'", "no file My Documents/none.jpg"},
        {"--insert 'My Documents/none.jpg'", "no file My Documents/none.jpg"},
        {"--insert 'My Documents/notes.txt'", "My Documents/notes.txt is no picture, video or sound"},
        {"--record 'My Documents/none.wav'", "no file My Documents/none.wav"},
        {"--record 'My Documents/notes.txt'", "My Documents/notes.txt is no PCM WAV sound"},
        {"reply 999", "no message with key 999"},
        {"forward 65536", "no message with key 65536"},
        {"edit " + received, received + " is not a draft"},
        {"current", "no compose form is open"},
        {"--screenshots '" + notAFolder + "'", "cannot write screenshots to " + notAFolder},
        {"--favourite Nowhere", "no favourite Nowhere"},
        {"--favourite 'Without address'", "the favourite Without address has no address"},
    };
    ASSERT_TRUE(Favorites_SeedRegistry(u"Without address", nullptr));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(Tessaly("compose " + c.args), 1);
        EXPECT_EQ(out, "");
        EXPECT_EQ(err, "compose: " + c.message + "\n");
    }
    EXPECT_TRUE(Test_ReadMailCalls().empty());
    EXPECT_EQ(Auto_FindDeviceWindow(MAILHOST_WINDOW_CLASS, nullptr), nullptr);
}

TEST_F(ComposeCommand, ANewMessageAsksTheHostForTheMmsClassWithTheTextAndTheFile)
{
    device.WriteFile("My Documents/a.jpg", "JPEG bytes");
    ASSERT_EQ(Tessaly("compose new --text 'Hello B' --attach '/My Documents/a.jpg' --leave-open --wait 60"), 0) << err;
    EXPECT_EQ(out, "");
    const std::vector<TEST_MAIL_CALL> calls = Test_ReadMailCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].call, "MailComposeMessage");
    MAILHOST_REQUEST request;
    ASSERT_EQ(MailHost_ReadRequest(calls[0].sequence, &request), S_OK);
    EXPECT_EQ(request.messageClass, u"IPM.MMS");
    EXPECT_EQ(request.body, u"Hello B");
    EXPECT_EQ(request.flags, DWORD(MESSAGEFIELDS_DISCARDUNSAVED));
    EXPECT_EQ(request.attachments, std::vector<std::u16string>{u"\\My Documents\\a.jpg"});
    // The header is typed into the form, not handed over.
    EXPECT_FALSE(request.to);
    EXPECT_FALSE(request.subject);
    EXPECT_NE(Auto_FindDeviceWindow(u"Ppc_WndCls_ComposerFrame", u"ComposerFrame"), nullptr);
}

// A pick asks for a form as the Inbox's capture commands do; a form that
// opens no picker is reported once the wait is over, and the choice is
// checked before anything starts.
TEST_F(ComposeCommand, APickSendsTheCaptureRequestAndWaitsForThePicker)
{
    EXPECT_EQ(Tessaly("compose pick picture --choose '/My Documents/none.jpg'"), 1);
    EXPECT_EQ(err, "compose: no file /My Documents/none.jpg\n");
    EXPECT_TRUE(Test_ReadMailCalls().empty());

    const struct {
        const char *kind;
        std::u16string bcc;
    } kinds[] = {{"picture", u"/PV"}, {"sound", u"/AU"}, {"file", u"/AT"}};
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.kind);
        const size_t before = Test_ReadMailCalls().size();
        EXPECT_EQ(Tessaly(std::string("compose pick ") + k.kind + " --cancel --wait 15"), 1);
        EXPECT_EQ(out, "");
        EXPECT_EQ(err, "compose: no picker opened\n");
        const std::vector<TEST_MAIL_CALL> calls = Test_ReadMailCalls();
        ASSERT_EQ(calls.size(), before + 1);
        EXPECT_EQ(calls.back().call, "MailComposeMessage");
        MAILHOST_REQUEST request;
        ASSERT_EQ(MailHost_ReadRequest(calls.back().sequence, &request), S_OK);
        EXPECT_EQ(request.messageClass, u"IPM.MMS");
        EXPECT_EQ(request.body, u"/C-C");
        EXPECT_EQ(request.bcc, k.bcc);
        EXPECT_TRUE(request.attachments.empty());
        ASSERT_EQ(Tessaly("messaging stop"), 0) << err;
    }
}

TEST_F(ComposeCommand, AFormTheHostCouldNotMakeIsReportedWithItsJournalLine)
{
    setenv(PRAVEL_FAKE_CREATE_RESULT_ENV, "0x80070005", 1);
    EXPECT_EQ(Tessaly("compose --leave-open --wait 60"), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err.rfind("compose: no compose form opened: ", 0), 0u) << err;
    EXPECT_NE(err.find("\tcompose\tIPM.MMS\t0x80070005\t0\tseq=1\t"), std::string::npos) << err;
}

TEST_F(ComposeCommand, AnOpenFormIsShotAtTheHostsScreenSizeAndTakenAgainAsTheCurrentOne)
{
    // The host's screen, not the command's, sets the size of the shots.
    setenv("TESSALY_SCREEN", "320x240", 1);
    HostProcess host(device.Root(), device_hosts::kMessagingHostProgram, {"-RunInBKG"});
    unsetenv("TESSALY_SCREEN");
    ASSERT_NE(Auto_WaitForDeviceWindow(MAILHOST_WINDOW_CLASS, u"Messaging", 60000), nullptr);

    const std::string shots = device.Root() + "/shots";
    ASSERT_EQ(Tessaly("compose --leave-open --wait 60 --screenshots '" + shots + "'"), 0) << err;
    std::string expected;
    for (const char *name : {"1-opened.png", "2-typed.png", "3-leaving.png"}) {
        const std::string path = (std::filesystem::path(shots) / name).string();
        expected += "screenshot " + path + " 320x240\n";
        EXPECT_EQ(HostOutput("identify -format '%wx%h' '" + path + "'"), "320x240") << name;
    }
    EXPECT_EQ(out, expected);
    HWND form = Auto_FindDeviceWindow(u"Ppc_WndCls_ComposerFrame", u"ComposerFrame");
    ASSERT_NE(form, nullptr);

    // The form has no header here: typing into it fails and leaves it open.
    EXPECT_EQ(Tessaly("compose current --to +15550002 --leave-open"), 1);
    EXPECT_EQ(err, "compose: the form has no To field\n");
    // Nor a soft-key menu: no slide command can be chosen.
    EXPECT_EQ(Tessaly("compose current --layout 3 --leave-open"), 1);
    EXPECT_EQ(err, "compose: the form offered no layout chooser\n");
    EXPECT_EQ(Tessaly("compose current --leave-open"), 0) << err;
    EXPECT_EQ(out + err, "");
    EXPECT_EQ(Auto_FindDeviceWindow(u"Ppc_WndCls_ComposerFrame", u"ComposerFrame"), form);

    ASSERT_EQ(Tessaly("messaging stop"), 0) << err;
    EXPECT_TRUE(host.ExitsCleanly(kHostWait));
    EXPECT_EQ(Tessaly("compose current"), 1);
    EXPECT_EQ(err, "compose: no compose form is open\n");
}

// The same command with the device's own forms library: the form a person
// sees, with its field limits and its questions.
class ComposeWithTheForm : public transport_host::TransportHostTest {
protected:
    void SetUp() override { ASSERT_TRUE(Config_SetString(SETTING_STRING_TRANSPORT_PATH, u"", FALSE)); }
    void TearDown() override
    {
        Tessaly("messaging stop");
        TransportHostTest::TearDown();
    }
};

TEST_F(ComposeWithTheForm, TextAFieldRefusesLeavesTheFormOpenAndADiscardKeepsNothing)
{
    const std::string subject(45, 's');
    EXPECT_EQ(Tessaly("compose --to +15550002 --subject " + subject + " --text Hi --save --wait 60"), 1);
    EXPECT_EQ(err, "compose: the subject field took 40 of 45 characters\n");
    HWND form = Auto_FindDeviceWindow(u"Ppc_WndCls_ComposerFrame", u"ComposerFrame");
    ASSERT_NE(form, nullptr) << "left open for the person to see";
    HWND to = Auto_FindDeviceChild(form, 1274, nullptr, nullptr);
    EXPECT_EQ(Narrow(Auto_GetText(to).c_str()), "+15550002");

    ASSERT_EQ(Tessaly("compose current --discard"), 0) << err;
    EXPECT_EQ(out, "message: " + Device_UiString(IDS_COMPOSE_KEEP_MESSAGE) + " [No]\ndiscarded\n");
    EXPECT_FALSE(Auto_GetDeviceState(form).exists);
    ASSERT_EQ(Tessaly("store"), 0) << err;
    EXPECT_NE(out.find("Drafts\ttags=0x81040102\tmessages=0\t"), std::string::npos) << out;
    EXPECT_EQ(Tessaly("compose current"), 1);
    EXPECT_EQ(err, "compose: no compose form is open\n");
}

TEST_F(ComposeWithTheForm, ARepliedOrForwardedMessageOpensAddressedAndPrefixed)
{
    // This phone is +15550002; the message came from +15550001 to it and one
    // more, with a copy to a fourth.
    ASSERT_TRUE(Config_SetString(SETTING_STRING_OWNER_TELEPHONE, u"+15550002", FALSE));
    device.WriteFile("My Documents/picnic/a.txt", "Bring bread");
    ASSERT_EQ(Tessaly("package pack '\\My Documents\\picnic' '\\My Documents\\picnic.mms'"), 0) << err;
    ASSERT_EQ(Tessaly("store import '\\My Documents\\picnic.mms' --from +15550001 --to '+15550002;+15550003' "
                      "--cc +15550004 --subject Picnic"),
              0)
        << err;
    const std::string key = out.substr(0, out.find('\n'));
    const std::string re = Device_UiString(IDS_REPLY_PREFIX), fw = Device_UiString(IDS_FORWARD_PREFIX);
    ASSERT_FALSE(re.empty());

    const struct {
        const char *command;
        std::string to, cc, subject;
    } cases[] = {
        {"reply", "+15550001;", "", re + "Picnic"},
        {"reply-all", "+15550003;+15550001;", "+15550004;", re + "Picnic"},
        {"forward", "", "", fw + "Picnic"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_EQ(Tessaly(std::string("compose ") + c.command + " " + key + " --leave-open --wait 60"), 0) << err;
        HWND form = Auto_FindDeviceWindow(u"Ppc_WndCls_ComposerFrame", u"ComposerFrame");
        ASSERT_NE(form, nullptr);
        auto field = [&](int id) { return Narrow(Auto_GetText(Auto_FindDeviceChild(form, id, nullptr, nullptr)).c_str()); };
        EXPECT_EQ(field(1274), c.to);
        EXPECT_EQ(field(1276), c.cc);
        EXPECT_EQ(field(1280), c.subject);
        ASSERT_EQ(Tessaly("compose current --to +15550009 --save"), 0) << err;
        ASSERT_EQ(out.rfind("saved ", 0), 0u) << out;
    }
    // The forward carries the message's text with it.
    const std::string forwarded = out.substr(6, out.find('\n') - 6);
    ASSERT_EQ(Tessaly("package list '\\My Documents\\UAContents\\" + forwarded + ".dat'"), 0) << err;
    EXPECT_NE(out.find("\ttext/plain"), std::string::npos) << out;
}

TEST_F(ComposeWithTheForm, ANewMessageStartsFromTheNamedTemplateOrTheBlankOne)
{
    device.WriteFile("My Documents/party/a.txt", "Come at eight");
    ASSERT_EQ(Tessaly("package pack '\\My Documents\\party' '\\My Documents\\party.mms'"), 0) << err;
    {
        CTemplateStore store;
        Template_OpenStore(&store);
        ASSERT_TRUE(store.AddTemplate(u"Party", u"\\My Documents\\party.mms", u"", 0));
    }
    auto partsOf = [this](const std::string &saved) {
        const std::string key = saved.substr(6, saved.find('\n') - 6);
        EXPECT_EQ(Tessaly("package list '\\My Documents\\UAContents\\" + key + ".dat'"), 0) << err;
        return out;
    };

    ASSERT_EQ(Tessaly("compose --template Party --to +15550002 --save --wait 60"), 0) << err;
    ASSERT_EQ(out.rfind("saved ", 0), 0u) << out;
    EXPECT_NE(partsOf(out).find("\ttext/plain"), std::string::npos) << out;

    // Without the option the blank entry is taken: a message without slides'
    // content.
    ASSERT_EQ(Tessaly("compose --to +15550002 --save --wait 60"), 0) << err;
    ASSERT_EQ(out.rfind("saved ", 0), 0u) << out;
    EXPECT_EQ(partsOf(out).find("\ttext/plain"), std::string::npos) << out;

    // A name no template has: the chooser is cancelled, which ends the new
    // message.
    EXPECT_EQ(Tessaly("compose --template Wedding --save --wait 60"), 1);
    EXPECT_EQ(err, "compose: no template Wedding\n");
    bool closed = false;
    for (int i = 0; i < 100 && !closed; ++i) {
        closed = Tessaly("compose current") == 1 && err == "compose: no compose form is open\n";
        if (!closed)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(closed) << err;
    // A message started with text offers no template to name.
    EXPECT_EQ(Tessaly("compose --template Party --text Hi --save --wait 60"), 1);
    EXPECT_EQ(err, "compose: the form offered no template\n");
}

// The text editor, the picker (Insert picture or video, then Insert sound)
// and the layout chooser, each worked as a person works it.
TEST_F(ComposeWithTheForm, SlideTextMediaAndALayoutAreChosenAsAPersonChoosesThem)
{
    device.WriteFile("My Documents/pic.jpg", "");
    ASSERT_EQ(HostOutput("convert -size 160x120 gradient:red-blue '" + device.Host("My Documents/pic.jpg") +
                         "' 2>&1; echo $?"),
              "0\n");
    const std::string picture = device.ReadFile("My Documents/pic.jpg");
    ASSERT_EQ(Tessaly("compose --to +15550002 --slide-text 'Hello slide' --insert '/My Documents/pic.jpg' --layout 5"
                      " --save --wait 60"),
              0)
        << err;
    // The editor, the picker and the layout chooser were answered here: the
    // form asked nothing else.
    const std::string picked = "picked /My Documents/pic.jpg\nsaved ";
    ASSERT_EQ(out.rfind(picked, 0), 0u) << out;
    const std::string key = out.substr(picked.size(), out.find('\n', picked.size()) - picked.size());
    ASSERT_EQ(Tessaly("package unpack '\\My Documents\\UAContents\\" + key + ".dat' '\\My Documents\\check'"), 0)
        << err;
    ASSERT_EQ(Tessaly("smil '\\My Documents\\check\\mms.smil'"), 0) << err;
    const std::string smil = out;
    // Text on the right (layout 5, the last choice): the picture's region
    // starts at the left edge, the text's does not.
    EXPECT_NE(smil.find(" Image left=0 top=0 "), std::string::npos) << smil;
    EXPECT_EQ(smil.find(" Text left=0 "), std::string::npos) << smil;
    auto partOf = [&](const std::string &slot) {
        const size_t at = smil.find("  " + slot + " ");
        return at == std::string::npos ? std::string()
                                       : smil.substr(at + slot.size() + 3, smil.find(' ', at + slot.size() + 3) -
                                                                               (at + slot.size() + 3));
    };
    const std::string image = partOf("image"), text = partOf("text");
    ASSERT_FALSE(image.empty()) << smil;
    ASSERT_FALSE(text.empty()) << smil;
    EXPECT_TRUE(device.ReadFile("My Documents/check/" + image) == picture);
    const std::string typed = device.ReadFile("My Documents/check/" + text);
    const std::u16string written(reinterpret_cast<const char16_t *>(typed.data()), typed.size() / 2);
    EXPECT_NE(written.find(u"Hello slide"), std::u16string::npos) << typed;

    // A sound goes in through Insert sound.
    device.WriteFile("My Documents/ring.wav", Wav(500));
    ASSERT_EQ(Tessaly("compose --to +15550002 --insert '/My Documents/ring.wav' --save --wait 60"), 0) << err;
    const std::string pickedSound = "picked /My Documents/ring.wav\nsaved ";
    ASSERT_EQ(out.rfind(pickedSound, 0), 0u) << out;
    const std::string soundKey = out.substr(pickedSound.size(), out.find('\n', pickedSound.size()) - pickedSound.size());
    ASSERT_EQ(Tessaly("package unpack '\\My Documents\\UAContents\\" + soundKey + ".dat' '\\My Documents\\sound'"),
              0)
        << err;
    ASSERT_EQ(Tessaly("smil '\\My Documents\\sound\\mms.smil'"), 0) << err;
    EXPECT_NE(out.find("\n  audio ring.wav "), std::string::npos) << out;
}

// Take photo and Record video from the form's Menu: the entries show as
// setting 76 allows, the camera copies the device file its registry names
// into the capture folder, and the form puts that into the slide.
TEST_F(ComposeWithTheForm, ACaptureComesFromTheMenuWhenTheFormOffersItAndTheCameraTakesOne)
{
    // Setting 76 at 0: the Menu has no capture entries.
    EXPECT_EQ(Tessaly("compose --to +15550002 --capture photo --save --wait 60"), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "compose: the form offered no Take photo\n");
    HWND form = Auto_FindDeviceWindow(u"Ppc_WndCls_ComposerFrame", u"ComposerFrame");
    ASSERT_NE(form, nullptr) << "left open for the person to see";
    ASSERT_EQ(Tessaly("messaging stop"), 0) << err;

    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_CAPTURE_ENABLE, 3, TRUE));
    // No clip configured: the person left the camera.
    EXPECT_EQ(Tessaly("compose --to +15550002 --capture video --save --wait 60"), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "compose: the camera took nothing\n");
    ASSERT_EQ(Test_ReadCameraJournal().size(), 1u);
    EXPECT_EQ(Test_ReadCameraJournal()[0].mode, DWORD(CAMERACAPTURE_MODE_VIDEOWITHAUDIO));

    device.WriteFile("Camera/clip.3gp", Video3gp(1));
    ASSERT_EQ(Tessaly("reg set 'HKLM\\Platform\\Camera' Video sz '\\Camera\\clip.3gp'"), 0) << err;
    ASSERT_EQ(Tessaly("compose current --capture video --save"), 0) << out << err;
    CString videos;
    Config_GetFolder(SETTING_FOLDER_VIDEO, &videos);
    const std::string made = Narrow(std::u16string(videos) + u"clip.3gp");
    EXPECT_EQ(out.rfind("captured " + made + "\nsaved ", 0), 0u) << out;
    EXPECT_EQ(Test_ReadCameraJournal().back().file, Widen(made));
    const std::string key = out.substr(out.find("saved ") + 6, out.find('\n', out.find("saved ")) - out.find("saved ") - 6);
    ASSERT_EQ(Tessaly("package list '\\My Documents\\UAContents\\" + key + ".dat'"), 0) << err;
    EXPECT_NE(out.find("\tvideo/3gpp"), std::string::npos) << out;
}

// A PNG is no core content: in restricted creation mode the form refuses
// the photo the camera gave, in warning mode it asks about the picked file,
// each with a box that comes a moment after the camera or the picker
// returned. The discard waits for the form to be done with the file.
TEST_F(ComposeWithTheForm, ABoxTheFormShowsForAHandedFileIsToldAndTheFormIsStillLeftAsAsked)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_CAPTURE_ENABLE, 3, TRUE));
    device.WriteFile("My Documents/dot.png", "");
    EncodePicture(u"\\My Documents\\dot.png", 40, 30, MEDIA_TYPE_PNG, 0, [](int64_t i) { return BYTE(i * 5); });
    ASSERT_EQ(Tessaly("reg set 'HKLM\\Platform\\Camera' Still sz '\\My Documents\\dot.png'"), 0) << err;
    CString pictures;
    Config_GetFolder(SETTING_FOLDER_PICTURE, &pictures);
    const struct {
        DWORD mode;
        std::string given, told;
    } cases[] = {
        {0, "--capture photo",
         "captured " + Narrow(std::u16string(pictures) + u"dot.png") + "\nmessage: " +
             Device_UiString(IDS_CREATION_INSERT_NOT_CORE) + " [OK]\n"},
        {1, "--insert '/My Documents/dot.png'",
         "picked /My Documents/dot.png\nmessage: " + Device_UiString(IDS_CREATION_ASK_INSERT_NOT_CORE) + " [Yes]\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.given);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_DEFAULT_CREATION_MODE, c.mode, TRUE));
        ASSERT_EQ(Tessaly("compose --to +15550002 " + c.given + " --discard --wait 60"), 0) << out << err;
        EXPECT_EQ(out, c.told + "message: " + Device_UiString(IDS_COMPOSE_KEEP_MESSAGE) + " [No]\ndiscarded\n");
        EXPECT_EQ(Auto_FindDeviceWindow(u"Ppc_WndCls_ComposerFrame", u"ComposerFrame"), nullptr);
        ASSERT_EQ(Tessaly("store"), 0) << err;
        EXPECT_NE(out.find("Drafts\ttags=0x81040102\tmessages=0\t"), std::string::npos) << out;
    }
}

// A sound recorded with the sound picker's recorder, the sound being the
// microphone: the message keeps an AMR of it, and the recorder is shot while
// it records and once it has.
TEST_F(ComposeWithTheForm, ASoundIsRecordedWithTheRecorderOfTheSoundPicker)
{
    device.WriteFile("My Documents/tone.wav", "");
    ASSERT_EQ(HostOutput("ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:sample_rate=22050:duration=2"
                         " -ac 2 -c:a pcm_s16le '" + device.Host("My Documents/tone.wav") + "' 2>&1; echo $?"),
              "0\n");
    const std::string shots = device.Root() + "/shots";
    ASSERT_EQ(Tessaly("compose --to +15550002 --record '/My Documents/tone.wav' --save --wait 60 --screenshots '" +
                      shots + "'"),
              0)
        << out << err;
    for (const char *name : {"recorder-1-recording.png", "recorder-2-recorded.png"}) {
        const std::string path = (std::filesystem::path(shots) / name).string();
        EXPECT_NE(out.find("screenshot " + path + " 240x320\n"), std::string::npos) << out;
        EXPECT_EQ(HostOutput("identify -format '%m %wx%h' '" + path + "'"), "PNG 240x320") << name;
    }
    EXPECT_EQ(out.find("size limit"), std::string::npos) << out;
    const size_t saved = out.find("saved ");
    ASSERT_NE(saved, std::string::npos) << out;
    const std::string key = out.substr(saved + 6, out.find('\n', saved) - saved - 6);
    ASSERT_EQ(Tessaly("package unpack '\\My Documents\\UAContents\\" + key + ".dat' '\\My Documents\\rec'"), 0)
        << err;
    ASSERT_EQ(Tessaly("smil '\\My Documents\\rec\\mms.smil'"), 0) << err;
    const size_t audio = out.find("\n  audio ");
    ASSERT_NE(audio, std::string::npos) << out;
    const std::string name = out.substr(audio + 9, out.find(' ', audio + 9) - audio - 9);
    EXPECT_EQ(name.substr(name.size() - 4), ".amr") << name;
    const std::string host = device.Host("My Documents/rec/" + name);
    EXPECT_EQ(HostOutput("ffprobe -v error -show_entries stream=codec_name,sample_rate,channels -of "
                         "default=noprint_wrappers=1 '" + host + "'"),
              "codec_name=amr_nb\nsample_rate=8000\nchannels=1\n");
    std::vector<int16_t> samples = DecodedSamples(host);
    ASSERT_GE(samples.size(), 16000u);
    EXPECT_NEAR(StrongestFrequency(std::vector<int16_t>(samples.begin() + 1600, samples.begin() + 14400)), 440, 20);
}

// A message with no room for a recording, a recorder that cannot record,
// and a recording the size limit ends before the sound does.
TEST_F(ComposeWithTheForm, TheRecordButtonTheRecorderAndTheLimitSayHowTheRecordingWent)
{
    device.WriteFile("My Documents/tone.wav", "");
    ASSERT_EQ(HostOutput("ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:sample_rate=8000:duration=4"
                         " -c:a pcm_s16le '" + device.Host("My Documents/tone.wav") + "' 2>&1; echo $?"),
              "0\n");
    const std::string record = "compose --to +15550002 --record '/My Documents/tone.wav' --wait 60 ";

    // Each refusal leaves the form open: the messaging program goes with it.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_MINIMUM_RECORD_SIZE, 0x7FFFFFFF, TRUE));
    EXPECT_EQ(Tessaly(record + "--discard"), 1) << out;
    EXPECT_EQ(err, "compose: the record button is not enabled\n");
    ASSERT_EQ(Tessaly("messaging stop"), 0) << err;

    // QCELP: the engine records none.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_MINIMUM_RECORD_SIZE, 0, TRUE));
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_RECORD_TYPE, 0, TRUE));
    EXPECT_EQ(Tessaly(record + "--discard"), 1) << out;
    EXPECT_EQ(err, "compose: the recorder did not record\n");
    ASSERT_EQ(Tessaly("messaging stop"), 0) << err;

    // One percent of the room: less than the sound's four seconds.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_RECORD_TYPE, 1, TRUE));
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_RECORD_RATIO, 1, TRUE));
    ASSERT_EQ(Tessaly(record + "--save"), 0) << out << err;
    EXPECT_EQ(out.rfind("recording stopped at its size limit\n", 0), 0u) << out;
}

}  // namespace
// ---- The media picker a capture request opens ----------------------------------

// The picker a capture request opens, worked from outside as a person
// works it.
class ComposeWithThePicker : public ComposeWithTheForm {
protected:
    // A JPEG of that size in pixels, made with ImageMagick on the device.
    std::string Jpeg(const std::string &path, int width, int height)
    {
        device.WriteFile(path, "");
        EXPECT_EQ(HostOutput("convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                             " gradient:red-blue '" + device.Host(path) + "' 2>&1; echo $?"),
                  "0\n");
        return device.ReadFile(path);
    }

    // The bytes of the saved message's first part with that extension, as
    // its package unpacks.
    std::string PartOf(const std::string &saved, const std::string &extension)
    {
        const size_t at = saved.find("saved ");
        if (at == std::string::npos)
            return {};
        const std::string key = saved.substr(at + 6, saved.find('\n', at) - at - 6);
        const std::string folder = "My Documents/check-" + key;
        if (Tessaly("package unpack '\\My Documents\\UAContents\\" + key + ".dat' '\\" + folder + "'") != 0)
            return {};
        for (const auto &entry : std::filesystem::directory_iterator(device.Host(folder)))
            if (entry.path().extension() == extension)
                return device.ReadFile(folder + "/" + entry.path().filename().string());
        return {};
    }

    // The "item" lines of a run.
    static std::vector<std::string> Items(const std::string &printed)
    {
        std::vector<std::string> items;
        std::istringstream lines(printed);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("item ", 0) == 0)
                items.push_back(line);
        return items;
    }
};

// Up one level through the drop-down and down two folders by name, typed
// in another case than the device's (whose names ignore case), sorted by
// size (largest first, as Size chosen first sorts) with the camera's entries
// among the items; the form keeps the picture it was given.
TEST_F(ComposeWithThePicker, AFileTwoLevelsAwayIsReachedThroughTheDropDownAndItsFolders)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_CAPTURE_ENABLE, 3, TRUE));
    CString pictures;
    Config_GetFolder(SETTING_FOLDER_PICTURE, &pictures);
    device.WriteFile(Narrow(std::u16string(pictures).substr(1)) + "start.jpg", "");
    Jpeg("My Documents/Trips/Beach/small.jpg", 40, 30);
    const std::string chosen = Jpeg("My Documents/Trips/Beach/large.jpg", 400, 300);
    Jpeg("My Documents/Trips/Beach/middle.jpg", 160, 120);
    const std::string shots = device.Root() + "/shots";
    ASSERT_EQ(Tessaly("compose pick picture --choose '/my documents/TRIPS/beach/Large.JPG' --pick-sort size --show-items"
                      " --to +15550002 --save --wait 60 --screenshots '" + shots + "'"),
              0)
        << out << err;
    const std::string printed = out;
    std::vector<std::string> files;
    bool entries = false;
    for (const std::string &item : Items(out)) {
        const std::string name = item.substr(item.find('\t') + 1);
        if (name.size() > 4 && name.substr(name.size() - 4) == ".jpg")
            files.push_back(name);
        entries = entries || name == Device_UiString(IDS_MEDIA_TAKE_PHOTO);
    }
    EXPECT_EQ(files, (std::vector<std::string>{"large.jpg", "middle.jpg", "small.jpg"})) << out;
    EXPECT_TRUE(entries) << out;
    EXPECT_NE(out.find("picked /my documents/TRIPS/beach/Large.JPG\n"), std::string::npos) << out;
    EXPECT_TRUE(PartOf(out, ".jpg") == chosen) << out;

    std::string expected;
    for (const char *name : {"picker-1-opened.png", "picker-2-folders.png", "picker-3-folder.png", "1-opened.png",
                             "2-typed.png", "3-leaving.png"}) {
        const std::string path = (std::filesystem::path(shots) / name).string();
        EXPECT_NE(printed.find("screenshot " + path + " 240x320\n"), std::string::npos) << name << "\n" << printed;
        EXPECT_EQ(HostOutput("identify -format '%m %wx%h' '" + path + "'"), "PNG 240x320") << name;
    }
}

// The list's rows carry date and size; the file is reached with the arrow
// keys and chosen with Select in its preview, which is shot; a landscape
// host gives landscape shots. The picker opens on the empty picture folder,
// where the Menu is grey: the view and the order are chosen in the file's
// folder (Name chosen first sorts ascending).
TEST_F(ComposeWithThePicker, AListRowsDateAndSizeAndAPreviewsSelectOnALandscapeHost)
{
    const std::string chosen = Jpeg("My Documents/Pix/b.jpg", 160, 120);
    Jpeg("My Documents/Pix/a.jpg", 80, 60);
    Jpeg("My Documents/Pix/c.jpg", 80, 60);
    const std::string shots = device.Root() + "/shots";
    setenv("TESSALY_SCREEN", "320x240", 1);
    const int status = Tessaly("compose pick picture --choose '/My Documents/Pix/b.jpg' --pick-view list"
                               " --pick-sort name --show-items --pick-preview --to +15550002 --save --wait 60"
                               " --screenshots '" + shots + "'");
    unsetenv("TESSALY_SCREEN");
    ASSERT_EQ(status, 0) << out << err;
    const std::string printed = out;
    const std::vector<std::string> items = Items(out);
    ASSERT_EQ(items.size(), 3u) << out;
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i]);
        std::vector<std::string> fields;
        std::istringstream split(items[i]);
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        ASSERT_EQ(fields.size(), 4u);
        EXPECT_EQ(fields[0], "item " + std::to_string(i + 1));
        EXPECT_EQ(fields[1], std::string(1, char('a' + i)) + ".jpg") << "by name";
        EXPECT_FALSE(fields[2].empty()) << "a date";
        EXPECT_FALSE(fields[3].empty()) << "a size";
    }
    EXPECT_NE(out.find("picked /My Documents/Pix/b.jpg\n"), std::string::npos) << out;
    EXPECT_TRUE(PartOf(out, ".jpg") == chosen) << out;
    for (const char *name : {"picker-1-opened.png", "picker-4-preview.png", "1-opened.png"}) {
        const std::string path = (std::filesystem::path(shots) / name).string();
        EXPECT_NE(printed.find("screenshot " + path + " 320x240\n"), std::string::npos) << name << "\n" << printed;
        EXPECT_EQ(HostOutput("identify -format '%m %wx%h' '" + path + "'"), "PNG 320x240") << name;
    }
}

// A cancel closes the form and keeps no draft; Take photo gives the
// camera's file; a sound pick records the tone.
TEST_F(ComposeWithThePicker, ACancelAPhotoAndARecording)
{
    // Below the folders, a file the Menu opens on.
    device.WriteFile("My Documents/notes.zip", "PK");
    ASSERT_EQ(Tessaly("compose pick file --cancel --wait 60"), 0) << out << err;
    EXPECT_EQ(out, "cancelled\n");
    ASSERT_EQ(Tessaly("store"), 0) << err;
    EXPECT_NE(out.find("Drafts\ttags=0x81040102\tmessages=0\t"), std::string::npos) << out;

    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_CAPTURE_ENABLE, 3, TRUE));
    const std::string photo = Jpeg("Camera/snap.jpg", 120, 90);
    ASSERT_EQ(Tessaly("reg set 'HKLM\\Platform\\Camera' Still sz '\\Camera\\snap.jpg'"), 0) << err;
    ASSERT_EQ(Tessaly("compose pick picture --take-photo --to +15550002 --save --wait 60"), 0) << out << err;
    CString pictures;
    Config_GetFolder(SETTING_FOLDER_PICTURE, &pictures);
    EXPECT_EQ(out.rfind("captured " + Narrow(std::u16string(pictures) + u"snap.jpg") + "\n", 0), 0u) << out;
    EXPECT_TRUE(PartOf(out, ".jpg") == photo) << out;

    device.WriteFile("My Documents/tone.wav", "");
    ASSERT_EQ(HostOutput("ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:sample_rate=8000:duration=2"
                         " -c:a pcm_s16le '" + device.Host("My Documents/tone.wav") + "' 2>&1; echo $?"),
              "0\n");
    ASSERT_EQ(Tessaly("compose pick sound --record '/My Documents/tone.wav' --to +15550002 --save --wait 60"), 0)
        << out << err;
    EXPECT_NE(out.find("recorded\nsaved "), std::string::npos) << out;
    EXPECT_GT(PartOf(out, ".amr").size(), 1000u) << out;
}

// What the picker does not show or offer, and a choice the form refuses,
// end the run.
TEST_F(ComposeWithThePicker, WhatThePickerDoesNotShowOrTakeEndsTheRun)
{
    device.WriteFile("My Documents/notes.txt", "Bring bread");
    Jpeg("My Documents/locked.jpg", 40, 30);
    Test_MarkDrmFile(u"\\My Documents\\locked.jpg", 0, 0, 0);
    Jpeg("My Documents/wide.jpg", 1024, 768);
    const DWORD usualMode = Config_GetDword(SETTING_DWORD_DEFAULT_CREATION_MODE);
    constexpr DWORD kRestrictedMode = 0;
    const struct {
        std::string args, err;
        std::string out = "";
        bool restricted = false;
    } cases[] = {
        {"pick picture --choose '/My Documents/notes.txt'", "the picker shows no notes.txt"},
        {"pick picture --take-photo", "the picker offered no Take photo"},
        // A file that may not be sent is not listed at all.
        {"pick picture --choose '/My Documents/locked.jpg'", "the picker shows no locked.jpg"},
        // Listed and chosen, but larger than core content: in restricted
        // creation mode the form refuses it and the picker stays for another
        // choice, its box told.
        {"pick picture --choose '/My Documents/wide.jpg'", "the picker did not take the choice",
         "message: " + Device_UiString(IDS_CREATION_INSERT_NOT_CORE) + " [OK]\n", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_DEFAULT_CREATION_MODE, c.restricted ? kRestrictedMode : usualMode, TRUE));
        EXPECT_EQ(Tessaly("compose " + c.args + " --save --wait 60"), 1);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(err, "compose: " + c.err + "\n");
        ASSERT_EQ(Tessaly("messaging stop"), 0) << err;
    }
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_CAPTURE_ENABLE, 3, TRUE));
    EXPECT_EQ(Tessaly("compose pick picture --take-photo --save --wait 5"), 1);
    EXPECT_EQ(err, "compose: the camera took nothing\n");
}

}  // namespace compose_command