// tessaly read as a person uses it from a shell: what it refuses before the
// messaging program is asked, and entries the device's own read form opens,
// shows or shows nothing for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TransportHostFixture.h"
#include "core/framework/Global.h"
#include "core/settings/Settings.h"
#include "platform/automation.h"
#include "platform/connmgr.h"
#include "platform/registry.h"
#include "platform/testing.h"
#include "resources/tessaly_res.h"
#include "store/MmsMessage.h"
#include "store/MsgProps.h"
#include "store/StoreFinders.h"
#include "store/StoreSession.h"
#include "support/DeviceHosts.h"
#include "support/DeviceUiString.h"
#include "support/MediaFixtures.h"
#include "support/Mm1Encoded.h"
#include "tools/StoreFixture.h"
#include "tools/common/Utf8.h"

namespace read_command {
namespace {

using store_fixture::Long;
using store_fixture::StoreLogon;
using store_fixture::Text;

constexpr char kReadUsage[] = "usage: tessaly read ";

class ReadCommand : public transport_host::TransportHostTest {
protected:
    void SetUp() override { ASSERT_TRUE(Config_SetString(SETTING_STRING_TRANSPORT_PATH, u"", FALSE)); }
    void TearDown() override
    {
        Tessaly("messaging stop");
        // A host still ending would take the next test's first request and
        // close its form as it goes.
        for (pid_t pid : device_hosts::HostsOfDevice(Test_GetDevice(), device_hosts::kMessagingHostProgram))
            EXPECT_TRUE(device_hosts::WaitUntilEnded(pid, std::chrono::seconds(30))) << "the messaging host ended";
        TransportHostTest::TearDown();
    }

    // A message received from +15550001 by this phone, +15550002 (from and
    // to nobody when bare), whose one slide holds the text as "a.txt" (and
    // a picture "b.png" when asked); its key.
    std::string Received(const std::string &text, const std::string &subject = "Picnic", bool picture = false,
                         bool bare = false)
    {
        const std::string folder = "My Documents/m" + std::to_string(++m_packages);
        std::filesystem::create_directories(device.Host(folder));
        if (!text.empty())
            device.WriteFile(folder + "/a.txt", text);
        if (picture) {
            EXPECT_EQ(HostOutput("convert -size 20x10 xc:red '" + device.Host(folder + "/b.png") + "'"), "");
        }
        EXPECT_EQ(Tessaly("package pack '\\" + folder + "' '\\" + folder + ".mms'"), 0) << err;
        EXPECT_EQ(Tessaly("store import '\\" + folder + ".mms'" + (bare ? "" : " --from +15550001 --to +15550002") +
                          (subject.empty() ? "" : " --subject '" + subject + "'")),
                  0)
            << err;
        return out.substr(0, out.find('\n'));
    }

    // A message received from +15550001 of the files, name and bytes, packed
    // as `tessaly package pack` packs a folder: a slide for each picture,
    // text, sound or video, every other file an attachment; its key.
    std::string ReceivedFiles(const std::vector<std::pair<std::string, std::string>> &files)
    {
        const std::string folder = "My Documents/m" + std::to_string(++m_packages);
        std::filesystem::create_directories(device.Host(folder));
        for (const auto &[name, bytes] : files)
            device.WriteFile(folder + "/" + name, bytes);
        EXPECT_EQ(Tessaly("package pack '\\" + folder + "' '\\" + folder + ".mms'"), 0) << err;
        EXPECT_EQ(Tessaly("store import '\\" + folder + ".mms' --from +15550001 --to +15550002 --subject Files"), 0)
            << err;
        return out.substr(0, out.find('\n'));
    }

    // A notification of a message from +15551234567 filed in the folder as
    // the transport files one, expiring at the absolute time (by default in
    // 2033); its key.
    std::string Notified(ULONG folderTag, DWORD expiresAt = 2000000000)
    {
        STORE_SESSION session{};
        EXPECT_TRUE(StoreSession_Logon(&session));
        QVR_Global::GetGlobal()->m_pMsgStore = session.store;
        CStoreHelper helper(session.store);
        IMessage *created = nullptr;
        EXPECT_EQ(helper.CreateMessage(folderTag, &created), S_OK);
        CMMSMessage message;
        EXPECT_TRUE(created && message.OpenFromMapi(created, nullptr, 0));
        if (created)
            created->Release();
        Mm1Encoded from(u"+15551234567"), subject(u"Holiday pictures");
        MM1_NOTIFICATION_INFO info{};
        info.from = from.Get();
        info.subject = subject.Get();
        info.messageClass = 128;
        info.messageSize = 30000;
        info.contentLocation = "http://mmsc.example/m1";
        info.transactionId = "t1";
        info.expiry = expiresAt;
        info.expiryAbsolute = TRUE;
        EXPECT_TRUE(message.CreateNotification(&info));
        const int key = message.GetProps()->GetKey();
        message.Close();
        QVR_Global::GetGlobal()->m_pMsgStore = nullptr;
        StoreSession_Logoff(&session);
        return std::to_string(key);
    }

    // The data connection the transport asks for stays waiting, so the jobs
    // it is asked to queue stay queued however slowly the machine runs:
    // otherwise the connection comes up after a platform second, the job
    // runs against a centre that is not there and is gone before it is seen.
    static void HoldConnections()
    {
        HKEY script = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, CONNMGR_SCRIPT_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &script, nullptr),
                  ERROR_SUCCESS);
        const DWORD delay = 0x7FFFFFFF;
        EXPECT_EQ(RegSetValueExW(script, CONNMGR_DELAY_VALUE, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&delay),
                                 sizeof(delay)),
                  ERROR_SUCCESS);
        RegCloseKey(script);
    }

    // Whether the host's journal has the form of the last request closed.
    static bool FormClosed()
    {
        const std::vector<TEST_MAIL_CALL> calls = Test_ReadMailCalls();
        std::ifstream journal(Test_GetDevice() + "/messaging.journal");
        std::string last;
        for (std::string line; std::getline(journal, line);)
            if (!calls.empty() && line.find("\tseq=" + std::to_string(calls.back().sequence) + "\t") !=
                                      std::string::npos)
                last = line;
        return last.find("\tclosed\t") != std::string::npos;
    }

    // The sender of the message asks to be told it was read.
    void AskReadReport(const std::string &key)
    {
        STORE_SESSION session{};
        ASSERT_TRUE(StoreSession_Logon(&session));
        QVR_Global::GetGlobal()->m_pMsgStore = session.store;
        {
            CStoreHelper helper(session.store);
            std::unique_ptr<CMMSMessage> message(helper.FindMessage(
                PR_STORE_INBOX_ENTRYID, Msg_KeyEquals, reinterpret_cast<void *>(INT_PTR(std::stoi(key)))));
            ASSERT_TRUE(message);
            EXPECT_TRUE(message->GetProps()->SetReadReport(TRUE));
        }
        QVR_Global::GetGlobal()->m_pMsgStore = nullptr;
        StoreSession_Logoff(&session);
    }

    // Files an entry of the kind in the folder under the next key; that key.
    std::string File(ULONG folderTag, int kind, const char16_t *subject = u"Hello")
    {
        Test_SetStoreKeyCursor(ULONG(m_lastKey++));
        store.File(folderTag, {Text(PR_MESSAGE_CLASS, u"IPM.MMS"), Text(PR_SUBJECT, subject),
                               Long(PR_MMS_MSG_STATE, kind)});
        return std::to_string(m_lastKey);
    }

    StoreLogon store;

private:
    int m_lastKey = 100;
    int m_packages = 0;
};

TEST_F(ReadCommand, UsageErrorsExitTwoAndAskNothing)
{
    for (const char *args : {"", "x", "1x", "1 2", "1 --wait 0", "1 --wait x", "1 --colour", "1 --screenshots",
                             "1 --wait 5 --wait 6", "1 --addresses", "1 --subject", "1 --favourite News",
                             "1 --message-text --favourite", "1 --details --details", "1 --decline", "1 --download --reject",
                             "1 --download --message-text", "1 --number 5", "1 --message-text --number 5",
                             "1 --call", "1 --message-text --call --save-contact A", "1 --save-contact",
                             "1 --message-text --call --favourite A", "1 --objects --parts", "1 --open 0",
                             "1 --objects --open x", "1 --objects --open 0 --save 1", "1 --parts --quick-text 0",
                             "1 --parts --assign 0 Ann", "1 --objects --assign 0", "1 --objects --assign x Ann",
                             "1 --objects --overwrite", "1 --objects --save 0 --assign 0 Ann",
                             "currently", "1 --talk", "1 --link 1", "1 --link 0 --talk", "1 --link x --talk",
                             "1 --number 5 --link 1 --talk", "1 --link 1 --talk --message-text --call",
                             "1 --reply --forward", "1 --reply-sms --reply-voice-mail", "current --reply --reply-sms",
                             "1 --reply --leave-open", "1 --forward --delete", "1 --reply-voice-mail --delete",
                             "1 --delete --leave-open", "1 --leave-open --leave-open"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(Tessaly(std::string("read ") + args), 2);
        EXPECT_EQ(out, "");
        EXPECT_EQ(err.rfind("tessaly read", 0), 0u) << err;
        EXPECT_NE(err.find(std::string("\n") + kReadUsage), std::string::npos) << err;
    }
    EXPECT_TRUE(Test_ReadMailCalls().empty());
}

TEST_F(ReadCommand, WhatCannotBeReadIsRefusedBeforeTheHostIsAsked)
{
    const std::string draft = File(PR_STORE_DRAFTS_ENTRYID, MMS_KIND_COMPOSED);
    const std::string received = File(PR_STORE_INBOX_ENTRYID, MMS_KIND_MESSAGE);
    const std::string notification = File(PR_STORE_INBOX_ENTRYID, MMS_KIND_NOTIFICATION);
    const std::string report = File(PR_STORE_INBOX_ENTRYID, MMS_KIND_DELIVERY_REPORT);
    device.WriteFile("My Documents/plain", "not a folder");
    const std::string notAFolder = device.Host("My Documents/plain") + "/shots";
    const struct {
        std::string args, message;
    } cases[] = {
        {"999", "no message with key 999"},
        {"65536", "no message with key 65536"},
        {"0", "no message with key 0"},
        {draft, draft + " is a draft (tessaly compose edit " + draft + " opens it)"},
        {received + " --screenshots '" + notAFolder + "'", "cannot write screenshots to " + notAFolder},
        {notification + " --details", "--details is for a message"},
        {notification + " --text-part", "--text-part is for a message"},
        {report + " --message-text", "--message-text is for a message or a notification"},
        {received + " --download", "--download is for a notification"},
        {received + " --reject", "--reject is for a notification"},
        {notification + " --objects", "--objects is for a message"},
        {notification + " --parts --open 0", "--parts is for a message"},
        {notification + " --slides", "--slides needs the read view"},
        {report + " --play", "--play needs the read view"},
        {report + " --link 1 --talk", "--link needs the read view"},
        {notification + " --reply-sms", "--reply-sms needs the read view"},
        {report + " --forward", "--forward needs the read view"},
        {received + " --delete", "--delete needs the report view"},
        {"current", "no read form is open"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(Tessaly("read " + c.args), 1);
        EXPECT_EQ(out, "");
        EXPECT_EQ(err, "read: " + c.message + "\n");
    }
    EXPECT_TRUE(Test_ReadMailCalls().empty());
    EXPECT_EQ(Auto_FindDeviceWindow(MAILHOST_WINDOW_CLASS, nullptr), nullptr);
}

TEST_F(ReadCommand, AnEntryTheReadFormShowsNothingForSaysSoAndTheFormCloses)
{
    // A read report is hidden where reports are not shown.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_HIDE_DLG_CONTROL, 0x10, FALSE));
    for (int kind : {MMS_KIND_READ_REPORT, MMS_KIND_SENT_WITHOUT_UI}) {
        SCOPED_TRACE(kind);
        const std::string key = File(PR_STORE_INBOX_ENTRYID, kind);
        EXPECT_EQ(Tessaly("read " + key + " --wait 60"), 1);
        EXPECT_EQ(out, "");
        EXPECT_EQ(err, "read: nothing is shown for " + key + "\n");
        const std::vector<TEST_MAIL_CALL> calls = Test_ReadMailCalls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().call, "MailDisplayMessage");
    }
    EXPECT_EQ(Auto_FindDeviceWindow(u"Ppc_WndCls_ReadFrame", u"ReadFrame"), nullptr);
}

constexpr char kText[] = "Call +15550009 or see http://example.com/news, write to ann@example.com";

// The lines the message text dialog shows for a message received from
// +15550001 with the text.
std::string TextLines()
{
    return "  From: \n  +15550001;\n  \n  To: \n  +15550002;\n  Text:\n  +15550009;\n  http://example.com/news;\n"
           "  ann@example.com;\n";
}

TEST_F(ReadCommand, AMessageOpensInTheViewWithItsSlideLinesAndIsLeftWithDone)
{
    const std::string key = Received(kText);
    ASSERT_EQ(Tessaly("read " + key + " --wait 60"), 0) << err;
    EXPECT_EQ(out, "opened message " + key + "\nslides 1\nplay bar: hidden\n1: a.txt\nread " + key + "\n");
    EXPECT_EQ(err, "");
    EXPECT_TRUE(FormClosed());
    EXPECT_EQ(Auto_FindDeviceWindow(u"Ppc_WndCls_ReadFrame", u"ReadFrame"), nullptr);
}

// A viewer left open is taken up again by `current`, which leaves it; the
// read report its sender asked for waits for a transport.
TEST_F(ReadCommand, CurrentGoesOnWithTheViewerLeftOpen)
{
    const std::string key = Received(kText);
    AskReadReport(key);
    ASSERT_EQ(Tessaly("read " + key + " --leave-open --wait 60"), 0) << err;
    EXPECT_EQ(out, "opened message " + key + "\nslides 1\nplay bar: hidden\n1: a.txt\n");
    EXPECT_FALSE(FormClosed());
    ASSERT_NE(Auto_FindDeviceWindow(u"Ppc_WndCls_ReadFrame", u"ReadFrame"), nullptr);

    ASSERT_EQ(Tessaly("read current --text-part --wait 60"), 0) << err;
    EXPECT_EQ(out, "opened message " + key + "\nslides 1\nplay bar: hidden\n1: a.txt\ndialog text-part\n  " + kText + "\nread " + key +
                       "\nread report pending: transport not running\n");
    EXPECT_EQ(err, "");
    EXPECT_TRUE(FormClosed());

    EXPECT_EQ(Tessaly("read current"), 1);
    EXPECT_EQ(err, "read: no read form is open\n");
}

// Each dialog opened says so, shows its content indented and is shot at
// the messaging program's screen size as it opens.
TEST_F(ReadCommand, DetailsSubjectMessageTextAndTextPartPrintWhatTheirDialogsShow)
{
    const std::string key = Received(kText);
    setenv("TESSALY_SCREEN", "320x240", 1);
    transport_host::HostProcess host(device.Root(), device_hosts::kMessagingHostProgram, {"-RunInBKG"});
    unsetenv("TESSALY_SCREEN");
    ASSERT_NE(Auto_WaitForDeviceWindow(MAILHOST_WINDOW_CLASS, u"Messaging", 60000), nullptr);

    const std::string shots = device.Root() + "/shots";
    ASSERT_EQ(Tessaly("read " + key + " --details --subject --message-text --text-part --wait 60 --screenshots '" +
                      shots + "'"),
              0)
        << err;
    auto shot = [&](const char *name) {
        const std::string path = (std::filesystem::path(shots) / name).string();
        EXPECT_EQ(HostOutput("identify -format '%wx%h' '" + path + "'"), "320x240") << name;
        return "screenshot " + path + " 320x240\n";
    };
    const std::string details = "dialog details\n";
    const size_t date = out.find("  Date: ");
    ASSERT_NE(date, std::string::npos) << out;
    const std::string dateLine = out.substr(date, out.find('\n', date) + 1 - date);
    EXPECT_EQ(out, "opened message " + key + "\nslides 1\nplay bar: hidden\n1: a.txt\n" + shot("1-view.png") + details +
                       "  To: +15550002;\n  Cc: \n  Bcc: \n  Subject: Picnic\n  Class: Personal\n  Length: 2 s\n"
                       "  Size: 1 KB\n" +
                       dateLine + shot("2-details.png") + "dialog subject\n  Picnic\n" + shot("3-subject.png") +
                       "dialog text\n" + TextLines() + shot("4-text.png") + "dialog text-part\n  " + kText + "\n" +
                       shot("5-text-part.png") + "read " + key + "\n");
    EXPECT_EQ(err, "");
    EXPECT_TRUE(FormClosed());
}

// The message text's links: the first phone number dialled as it stands or
// as typed over it, the first number saved as a contact, the first web
// link kept as a favourite, each as the device keeps it.
TEST_F(ReadCommand, TheMessageTextsLinksAreCalledSavedAndKept)
{
    const std::string key = Received(kText);
    const std::string opened = "opened message " + key + "\nslides 1\nplay bar: hidden\n1: a.txt\ndialog text\n" + TextLines();
    ASSERT_EQ(Tessaly("read " + key + " --message-text --call --wait 60"), 0) << err;
    const std::string read = "read " + key + "\n";
    EXPECT_EQ(out, opened + "dialog dial\n  dial +15550001\ncalled +15550001\nlaunch: phone +15550001 (call)\n" + read);
    ASSERT_EQ(Tessaly("read " + key + " --message-text --call --number 5550123 --wait 60"), 0) << err;
    EXPECT_EQ(out, opened + "dialog dial\n  dial +15550001\ncalled 5550123\nlaunch: phone 5550123 (call)\n" + read);
    ASSERT_EQ(Tessaly("calllog"), 0);
    EXPECT_NE(out.find(" out 5550123\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" out +15550001\n"), std::string::npos) << out;

    ASSERT_EQ(Tessaly("read " + key + " --message-text --save-contact Ann --wait 60"), 0) << err;
    ASSERT_EQ(out.rfind(opened + "dialog contact\ncontact ", 0), 0u) << out;
    const std::string oid = out.substr(opened.size() + 23, out.find('\t', opened.size()) - opened.size() - 23);
    EXPECT_EQ(out, opened + "dialog contact\ncontact " + oid + "\tAnn\t+15550001\n" + read);
    ASSERT_EQ(Tessaly("vcard " + oid), 0) << err;
    EXPECT_NE(out.find("+15550001"), std::string::npos) << out;

    // The sender now shows by the contact's name.
    const std::string named = "opened message " + key + "\nslides 1\nplay bar: hidden\n1: a.txt\ndialog text\n  From: \n  \"Ann\"<+15550001>;\n" +
                              TextLines().substr(std::string("  From: \n  +15550001;\n").size());
    ASSERT_EQ(Tessaly("read " + key + " --message-text --favourite News --wait 60"), 0) << err;
    EXPECT_EQ(out, named + "dialog favourite\nfavourite News\thttp://example.com/news\n" + read);
    ASSERT_EQ(Tessaly("favourites"), 0);
    EXPECT_NE(out.find("favourite News\thttp://example.com/news\n"), std::string::npos) << out;
    EXPECT_TRUE(FormClosed());
}

// What a message does not hold is said, and the read form is left closed.
TEST_F(ReadCommand, WhatTheMessageDoesNotHoldIsSaidAndTheFormIsLeft)
{
    const std::string plain = Received("Nothing to follow here", "", false, true);
    const std::string mailOnly = Received("Write to ann@example.com");
    const std::string pictureOnly = Received("", "Picture", true);
    const struct {
        std::string args, failure;
    } cases[] = {
        {plain + " --details --addresses", "the message has one recipient"},
        {plain + " --details --subject", "the subject is empty"},
        {pictureOnly + " --text-part", "the message has no text part"},
        {plain + " --message-text --call", "no phone number in the text"},
        {plain + " --message-text --save-contact Ann", "no phone number or e-mail address in the text"},
        {mailOnly + " --message-text --favourite News", "no web link in the text"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(Tessaly("read " + c.args + " --wait 60"), 1);
        EXPECT_EQ(err, "read: " + c.failure + "\n");
        EXPECT_TRUE(FormClosed());
    }
    // A number the phone refuses: the dial dialog's box, then why.
    const std::string key = Received(kText);
    EXPECT_EQ(Tessaly("read " + key + " --message-text --call --number " + std::string(300, '5') + " --wait 60"), 1);
    const std::string box = Device_UiString(IDS_DIAL_NOT_PLACED);
    EXPECT_NE(out.find("message: " + box + " [OK]\n"), std::string::npos) << out;
    EXPECT_EQ(err, "read: " + box + "\nread: the call was not placed\n");
    EXPECT_TRUE(FormClosed());
    // A name the favourites cannot keep: the add dialog's box, then why.
    EXPECT_EQ(Tessaly("read " + key + " --message-text --favourite 'a/b' --wait 60"), 1);
    EXPECT_EQ(err.rfind("read: ", 0), 0u);
    EXPECT_NE(err.find("\nread: the favourite was not saved\n"), std::string::npos) << err;
    EXPECT_TRUE(FormClosed());
}

// A notification shows its fields; without a transport to ask, Download is
// not enabled and Reject is grey.
TEST_F(ReadCommand, ANotificationPrintsItsFieldsAndWhatItOffers)
{
    const std::string key = Notified(PR_STORE_INBOX_ENTRYID);
    ASSERT_EQ(Tessaly("read " + key + " --wait 60"), 0) << err;
    const std::string head = "opened notification " + key +
                             "\nFrom: +15551234567\nSubject: Holiday pictures\nClass: Personal\nSize: 30 KB\nDate: ";
    ASSERT_EQ(out.rfind(head, 0), 0u) << out;
    const size_t expires = out.find("\nExpires: ", head.size());
    ASSERT_NE(expires, std::string::npos) << out;
    EXPECT_EQ(out.substr(out.find('\n', expires + 1)),
              "\nroaming note: hidden\ndownload hint: hidden\nDownload: disabled\n");
    EXPECT_TRUE(FormClosed());

    // Its message text is chosen on the dialog's own keys.
    ASSERT_EQ(Tessaly("read " + key + " --message-text --wait 60"), 0) << err;
    const size_t text = out.find("\ndialog text\n");
    ASSERT_NE(text, std::string::npos) << out;
    EXPECT_EQ(out.substr(text + 1), "dialog text\n  From: \n  +15551234567;\n  \n");
    EXPECT_TRUE(FormClosed());

    EXPECT_EQ(Tessaly("read " + key + " --download --wait 60"), 1);
    EXPECT_EQ(err, "read: Download is not enabled\n");
    EXPECT_TRUE(FormClosed());
    EXPECT_EQ(Tessaly("read " + key + " --reject --wait 60"), 1);
    EXPECT_EQ(err, "read: Reject is not enabled\n");
    EXPECT_TRUE(FormClosed());
}

// With the device's transport running, Download is enabled: the download
// and the reject are requested, and the transport queues their jobs.
TEST_F(ReadCommand, DownloadAndRejectAreRequestedOfTheRunningTransport)
{
    const std::string first = Notified(PR_STORE_INBOX_ENTRYID);
    const std::string second = Notified(PR_STORE_INBOX_ENTRYID);
    HoldConnections();
    ASSERT_TRUE(Config_SetString(SETTING_STRING_TRANSPORT_PATH, u"\\Windows\\TessalyTransport.exe", FALSE));
    ASSERT_EQ(Tessaly("transport start"), 0) << err;
    HWND transport = nullptr;
    ASSERT_TRUE(Auto_WaitFor([&] { return (transport = Wnd_FindMainFrame()) != nullptr; }, 60000));
    auto queued = [transport](int job, const std::string &key) {
        return SendMessageW(transport, WM_MMS_IS_JOB_QUEUED, WPARAM(job), LPARAM(std::stoi(key))) != 0;
    };

    ASSERT_EQ(Tessaly("read " + first + " --download --wait 60"), 0) << err;
    EXPECT_NE(out.find("\nDownload: enabled\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("message: "), std::string::npos) << "nothing to ask of a notification in time\n" << out;
    EXPECT_EQ(out.substr(out.rfind('\n', out.size() - 2) + 1), "download requested " + first + "\n");
    EXPECT_TRUE(Auto_WaitFor([&] { return queued(TRANSPORT_JOB_RETRIEVE, first); }, 60000));
    EXPECT_TRUE(FormClosed());

    ASSERT_EQ(Tessaly("read " + second + " --reject --wait 60"), 0) << err;
    EXPECT_NE(out.find("message: " + Device_UiString(IDS_ASK_REJECT) + " [Yes]\n"), std::string::npos) << out;
    EXPECT_EQ(out.substr(out.rfind('\n', out.size() - 2) + 1), "reject requested " + second + "\n");
    EXPECT_TRUE(Auto_WaitFor([&] { return queued(TRANSPORT_JOB_REJECT, second); }, 60000));
    EXPECT_TRUE(FormClosed());

    // A notification whose download is asked for already: Download waits.
    ASSERT_EQ(Tessaly("read " + first + " --wait 60"), 0) << err;
    EXPECT_NE(out.find("\nDownload: disabled\n"), std::string::npos) << out;
    ASSERT_EQ(Tessaly("transport stop"), 0) << err;
}

// An expired notification asks first: downloaded all the same with its
// first button; deleted with the third (--decline), or reported expired to
// the centre with setting 70 on.
TEST_F(ReadCommand, AnExpiredNotificationIsDownloadedDeletedOrExpiredAsAnswered)
{
    // 2001-09-09: long past.
    const DWORD past = 1000000000;
    const std::string fetched = Notified(PR_STORE_INBOX_ENTRYID, past);
    const std::string deleted = Notified(PR_STORE_INBOX_ENTRYID, past);
    const std::string expired = Notified(PR_STORE_INBOX_ENTRYID, past);
    HoldConnections();
    ASSERT_TRUE(Config_SetString(SETTING_STRING_TRANSPORT_PATH, u"\\Windows\\TessalyTransport.exe", FALSE));
    ASSERT_EQ(Tessaly("transport start"), 0) << err;
    HWND transport = nullptr;
    ASSERT_TRUE(Auto_WaitFor([&] { return (transport = Wnd_FindMainFrame()) != nullptr; }, 60000));
    const std::string choice = Device_UiString(IDS_CHOICE_EXPIRED);
    const std::string asked = "message: " + choice.substr(0, choice.find('%'));

    ASSERT_EQ(Tessaly("read " + fetched + " --download --wait 60"), 0) << err;
    EXPECT_NE(out.find(asked), std::string::npos) << out;
    EXPECT_EQ(out.substr(out.rfind('\n', out.size() - 2) + 1), "download requested " + fetched + "\n");

    ASSERT_EQ(Tessaly("read " + deleted + " --download --decline --wait 60"), 0) << err;
    EXPECT_NE(out.find(asked), std::string::npos) << out;
    EXPECT_EQ(out.substr(out.rfind('\n', out.size() - 2) + 1), "delete requested " + deleted + "\n");

    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SEND_EXPIRED_PDU, 1, FALSE));
    ASSERT_EQ(Tessaly("read " + expired + " --download --decline --wait 60"), 0) << err;
    EXPECT_EQ(out.substr(out.rfind('\n', out.size() - 2) + 1), "expire requested " + expired + "\n");
    EXPECT_TRUE(Auto_WaitFor(
        [&] {
            return SendMessageW(transport, WM_MMS_IS_JOB_QUEUED, TRANSPORT_JOB_EXPIRED, LPARAM(std::stoi(expired))) !=
                   0;
        },
        60000));
    ASSERT_EQ(Tessaly("transport stop"), 0) << err;
}

// The messaging program is closed as a person closes it while the message
// details stand over the view: both close with the form, the program ends
// cleanly and the message's part folder is gone.
TEST_F(ReadCommand, TheMessagingProgramClosesWithTheDetailsOverTheView)
{
    const std::string key = Received(kText);
    transport_host::HostProcess host(device.Root(), device_hosts::kMessagingHostProgram, {"-RunInBKG"});
    ASSERT_NE(Auto_WaitForDeviceWindow(MAILHOST_WINDOW_CLASS, u"Messaging", 60000), nullptr);

    STORE_SESSION session{};
    ASSERT_TRUE(StoreSession_Logon(&session));
    QVR_Global::GetGlobal()->m_pMsgStore = session.store;
    CStoreHelper helper(session.store);
    std::unique_ptr<CMMSMessage> message(
        helper.FindMessage(PR_STORE_INBOX_ENTRYID, Msg_KeyEquals, reinterpret_cast<void *>(INT_PTR(std::stoi(key)))));
    ASSERT_TRUE(message);
    SBinary id{};
    ASSERT_TRUE(message->GetProps()->GetEntryId(&id));
    CString folder;
    message->GetPartFolder(&folder);
    const std::string partFolder = device.Host(Narrow(static_cast<LPCWSTR>(folder)).substr(1));
    message.reset();
    QVR_Global::GetGlobal()->m_pMsgStore = nullptr;
    StoreSession_Logoff(&session);

    const std::u16string details = Widen(Device_UiString(IDS_DETAILS_TITLE));
    const std::u16string title = Widen(Device_UiString(IDS_READVIEW_TITLE));
    ASSERT_TRUE(Auto_QueueDeviceAnswer(title.c_str(), AUTO_PERSON_ANSWERS));
    ASSERT_TRUE(Auto_QueueDeviceAnswer(details.c_str(), AUTO_PERSON_ANSWERS));
    ASSERT_EQ(MailDisplayMessage(&id), S_OK);
    SBinary_Free(&id);
    HWND view = Auto_WaitForDeviceWindow(u"Dialog", title.c_str(), 60000);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Auto_WaitFor(
        [&] { return std::filesystem::exists(partFolder) && !Auto_GetDeviceSoftKeys(view).empty(); }, 60000));
    ASSERT_TRUE(Auto_DeviceChooseSoftKeyCommand(view, IDM_READVIEW_DETAILS));
    ASSERT_NE(Auto_WaitForDeviceWindow(u"Dialog", details.c_str(), 60000), nullptr);
    EXPECT_TRUE(std::filesystem::exists(partFolder)) << partFolder;

    ASSERT_EQ(Tessaly("messaging stop"), 0) << err;
    EXPECT_TRUE(host.ExitsCleanly(transport_host::kHostWait));
    EXPECT_EQ(host.Errors(), "");
    EXPECT_FALSE(std::filesystem::exists(partFolder)) << partFolder;
    EXPECT_TRUE(FormClosed());
}


// A report prints its view's texts. Delete without a transport to take
// the request says so, and the report stays.
TEST_F(ReadCommand, AReportPrintsItsTextsAndADeleteNoTransportTookFails)
{
    const std::string key = File(PR_STORE_INBOX_ENTRYID, MMS_KIND_DELIVERY_REPORT, u"Picnic");
    const std::string shots = device.Root() + "/shots";
    ASSERT_EQ(Tessaly("read " + key + " --wait 60 --screenshots '" + shots + "'"), 0) << err;
    const std::string path = (std::filesystem::path(shots) / "1-report.png").string();
    EXPECT_EQ(out, "opened report " + key + "\ntitle: " + Device_UiString(IDS_BUBBLE_DELIVERY_REPORT_TITLE) +
                       "\nstatus: \nreport: \nscreenshot " + path + " 240x320\nreport " + key + "\n");
    EXPECT_EQ(HostOutput("identify -format '%wx%h' '" + path + "'"), "240x320");
    EXPECT_TRUE(FormClosed());

    EXPECT_EQ(Tessaly("read " + key + " --delete --wait 60"), 1);
    EXPECT_NE(out.find("\nmessage: " + Device_UiString(IDS_REPORT_NOT_DELETED) + " [OK]\n"), std::string::npos)
        << out;
    EXPECT_EQ(err, "read: the report was not deleted\n");
    EXPECT_TRUE(FormClosed());
    EXPECT_EQ(Tessaly("store show " + key), 0) << "the report stays: " << err;
}

// ---- The objects and the part list ------------------------------------------

// A red PNG of 20 x 10 made by ImageMagick.
std::string RedPng()
{
    return MadeFile("red.png", [](const std::string &path) {
        return std::system(("convert -size 20x10 xc:red '" + path + "'").c_str()) == 0;
    });
}

// A text file as the quick texts take one: UTF-16 behind its mark.
std::string Utf16File(const std::string &ascii)
{
    std::string bytes = "\xFF\xFE";
    for (char c : ascii) {
        bytes.push_back(c);
        bytes.push_back('\0');
    }
    return bytes;
}

constexpr char kCard[] = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Reed;Ann\r\nTEL;CELL:+15550007\r\nEND:VCARD\r\n";

// What follows the view's lines: the list's head line on.
std::string FromList(const std::string &out, const std::string &head)
{
    const size_t at = out.find(head);
    return at == std::string::npos ? "(no " + head + " in)\n" + out : out.substr(at);
}

// The Talk key on a focused link: a phone number opens the dial dialog,
// cancelled or called; a web link starts the phone program.
TEST_F(ReadCommand, TheTalkKeyDialsANumberOrStartsThePhone)
{
    const std::string key = Received(kText);
    const std::string opened = "opened message " + key + "\nslides 1\nplay bar: hidden\n1: a.txt\n";
    ASSERT_EQ(Tessaly("read " + key + " --link 1 --talk --wait 60"), 0) << err;
    EXPECT_EQ(out, opened + "dialog dial\n  dial +15550009\nread " + key + "\n");
    ASSERT_EQ(Tessaly("read " + key + " --link 1 --talk --call --wait 60"), 0) << err;
    EXPECT_EQ(out, opened + "dialog dial\n  dial +15550009\ncalled +15550009\nlaunch: phone +15550009 (call)\nread " +
                       key + "\n");
    ASSERT_EQ(Tessaly("read " + key + " --link 2 --talk --wait 60"), 0) << err;
    EXPECT_EQ(out.rfind(opened + "launch: \\windows\\cprog.exe", 0), 0u) << out;
    EXPECT_TRUE(FormClosed());
}

// Both lists print their rows as drawn, the first order by name from Z to
// A; a row action the menu does not offer, or a row that is not there, is
// refused and the form left closed. With setting 113 a picture is saved
// into the pictures folder, a second save keeps both, and --overwrite
// replaces the first file.
TEST_F(ReadCommand, TheObjectsAndThePartListPrintTheirRowsAndSaveOneAsAsked)
{
    const std::string png = RedPng();
    ASSERT_FALSE(png.empty());
    const std::string key = ReceivedFiles({{"a.txt", Utf16File("Meet at noon")}, {"b.png", png}, {"c.vcf", kCard}});
    ASSERT_EQ(Tessaly("read " + key + " --objects --wait 60"), 0) << err;
    EXPECT_EQ(FromList(out, "objects "),
              "objects 3\n0\tc.vcf\t1 KB\n1\tb.png\t1 KB\n2\ta.txt\t1 KB\nread " + key + "\n");
    ASSERT_EQ(Tessaly("read " + key + " --parts --wait 60"), 0) << err;
    EXPECT_EQ(FromList(out, "parts "), "parts 1\n0\tc.vcf\t1 KB\nread " + key + "\n");
    EXPECT_TRUE(FormClosed());

    const struct {
        std::string args, failure;
    } refused[] = {
        {"--objects --save 3", "no row 3"},
        {"--parts --open 1", "no row 1"},
        {"--objects --save 1", "Save is not enabled for row 1"},
        {"--objects --assign 1 Ann", "Assign is not enabled for row 1"},
        {"--objects --quick-text 1", "Quick text is not enabled for row 1"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(Tessaly("read " + key + " " + c.args + " --wait 60"), 1);
        EXPECT_EQ(err, "read: " + c.failure + "\n");
        EXPECT_TRUE(FormClosed());
    }

    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_SAVE_OBJECT, 1, FALSE));
    const std::string pictures = "My Documents/My Pictures/";
    const struct {
        std::string args, saved;
    } saves[] = {
        {"--save 1", "b.png"},
        {"--save 1", "b_0.png"},
        {"--save 1 --overwrite", "b.png"},
    };
    for (const auto &c : saves) {
        SCOPED_TRACE(c.args);
        ASSERT_EQ(Tessaly("read " + key + " --objects " + c.args + " --wait 60"), 0) << err;
        EXPECT_NE(out.find("\nsaved \\My Documents\\My Pictures\\" + c.saved + " " + std::to_string(png.size()) +
                           "\n"),
                  std::string::npos)
            << out;
        EXPECT_EQ(device.ReadFile(pictures + c.saved), png);
        EXPECT_TRUE(FormClosed());
    }
    EXPECT_FALSE(std::filesystem::exists(device.Host(pictures + "b_1.png"))) << "the replace wrote no third file";
}

// Opening a row does what a tap does: a picture or a text in its viewer,
// left with Done; a sound played in place to its end; any other file
// handed to the shell as a copy, a program refused.
TEST_F(ReadCommand, OpeningARowShowsPlaysOrHandsItOver)
{
    const std::string key = ReceivedFiles({{"a.txt", Utf16File("Meet at noon")},
                                           {"b.png", RedPng()},
                                           {"d.wav", Wav(1500)},
                                           {"notes.xyz", "plain notes"},
                                           {"setup.exe", "MZ not really"}});
    // Z to A: setup.exe, notes.xyz, d.wav, b.png, a.txt.
    ASSERT_EQ(Tessaly("read " + key + " --objects --open 4 --wait 60"), 0) << err;
    EXPECT_NE(out.find("\nopened " + Device_UiString(IDS_TEXTVIEW_TITLE) + "\n"), std::string::npos) << out;
    // Shot as each window opens: the list, then the viewer over it.
    const std::string shots = device.Root() + "/shots";
    ASSERT_EQ(Tessaly("read " + key + " --objects --open 3 --wait 60 --screenshots '" + shots + "'"), 0) << err;
    EXPECT_NE(out.find("\nopened "), std::string::npos) << out;
    for (const char *name : {"2-objects.png", "3-viewer.png"}) {
        const std::string path = (std::filesystem::path(shots) / name).string();
        EXPECT_NE(out.find("screenshot " + path + " 240x320\n"), std::string::npos) << out;
        EXPECT_EQ(HostOutput("identify -format '%wx%h' '" + path + "'"), "240x320") << name;
    }
    ASSERT_EQ(Tessaly("read " + key + " --objects --open 2 --wait 60"), 0) << err;
    EXPECT_NE(out.find("\nplaying d.wav\nplayed d.wav\n"), std::string::npos) << out;

    // What reached the shell: the messaging program's tries to start the
    // transport, which this device has not, are no news here.
    auto handed = [] {
        size_t count = 0;
        for (const TEST_LAUNCH &launch : Test_ReadLaunchJournal())
            count += launch.outcome == "shell";
        return count;
    };
    ASSERT_EQ(handed(), 0u);
    ASSERT_EQ(Tessaly("read " + key + " --objects --open 1 --wait 60"), 0) << err;
    const size_t shell = out.find("\nshell ");
    ASSERT_NE(shell, std::string::npos) << out;
    EXPECT_NE(out.find("notes.xyz\n", shell), std::string::npos) << out;
    EXPECT_EQ(handed(), 1u);

    ASSERT_EQ(Tessaly("read " + key + " --objects --open 0 --wait 60"), 0) << err;
    EXPECT_EQ(out.find("\nshell "), std::string::npos) << out;
    EXPECT_NE(out.find("\nmessage: "), std::string::npos) << out;
    EXPECT_EQ(handed(), 1u) << "nothing ran";
    EXPECT_TRUE(FormClosed());
}

// A picture becomes the photo of the contact chosen by its name's start, a
// text joins the quick texts; each says so in its box.
TEST_F(ReadCommand, APictureIsAssignedAndATextJoinsTheQuickTexts)
{
    ASSERT_EQ(Tessaly("contacts add FileAs='Marsh, Bob'"), 0) << err;
    ASSERT_EQ(Tessaly("contacts add FileAs='Reed, Ann'"), 0) << err;
    const std::string key = ReceivedFiles({{"a.txt", Utf16File("Meet at noon")}, {"b.png", RedPng()}});
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_SAVE_OBJECT, 1, FALSE));
    ASSERT_EQ(Tessaly("read " + key + " --objects --assign 0 Reed --wait 60"), 0) << err;
    EXPECT_NE(out.find("\nmessage: " + Device_UiString(IDS_OBJECTS_PHOTO_ASSIGNED) + " [OK]\n"), std::string::npos)
        << out;
    EXPECT_EQ(Tessaly("read " + key + " --objects --assign 0 Zed --wait 60"), 1);
    EXPECT_EQ(err, "read: no contact Zed in the chooser\n");
    EXPECT_TRUE(FormClosed());

    ASSERT_EQ(Tessaly("read " + key + " --objects --quick-text 1 --wait 60"), 0) << err;
    EXPECT_NE(out.find("\nmessage: " + Device_UiString(IDS_QUICKTEXT_ADDED) + " [OK]\n"), std::string::npos) << out;
    EXPECT_TRUE(FormClosed());
}

// A show of three slides: stopped as it opens, walked with Next, then
// played to its end.
TEST_F(ReadCommand, AShowIsWalkedSlideBySlideAndPlayedToItsEnd)
{
    const std::string png = RedPng();
    ASSERT_FALSE(png.empty());
    const std::string key = ReceivedFiles({{"a.png", png}, {"b.txt", Utf16File("Seen")}, {"c.png", png}});
    const std::string shots = device.Root() + "/shots";
    ASSERT_EQ(Tessaly("read " + key + " --slides --play --wait 60 --screenshots '" + shots + "'"), 0) << err;
    const size_t played = out.find("played ");
    ASSERT_NE(played, std::string::npos) << out;
    const std::string total = out.substr(played + 7, out.find('\n', played) - played - 7);
    EXPECT_NE(total, "00:00");
    std::string expected = "opened message " + key + "\nslides 3\nplay bar: shown\n1: a.png\n2: b.txt\n3: c.png\n";
    int shot = 0;
    auto shotLine = [&](const std::string &name) {
        const std::string path = (std::filesystem::path(shots) / (std::to_string(++shot) + "-" + name + ".png")).string();
        EXPECT_EQ(HostOutput("identify -format '%wx%h' '" + path + "'"), "240x320") << name;
        return "screenshot " + path + " 240x320\n";
    };
    expected += shotLine("view");
    for (int i = 1; i <= 3; ++i)
        expected += "slide " + std::to_string(i) + " of 3\n" + shotLine("slide-" + std::to_string(i));
    // The end of the show opens the details (setting 61), printed and left.
    const size_t date = out.find("  Date: ");
    ASSERT_NE(date, std::string::npos) << out;
    const std::string dateLine = out.substr(date, out.find('\n', date) + 1 - date);
    expected += "played " + total + "\n";
    expected += shotLine("played");
    expected += "dialog details\n  To: +15550002;\n  Cc: \n  Bcc: \n  Subject: Files\n  Class: Personal\n  Length: " +
                total.substr(total.find(':') + 1 + (total[3] == '0')) + " s\n  Size: 2 KB\n" + dateLine;
    expected += shotLine("details");
    expected += "read " + key + "\n";
    EXPECT_EQ(out, expected);
    EXPECT_EQ(err, "");
    EXPECT_TRUE(FormClosed());
}
}  // namespace
}  // namespace read_command
