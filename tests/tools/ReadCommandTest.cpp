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
#include "platform/testing.h"
#include "resources/tessaly_res.h"
#include "store/MmsMessage.h"
#include "store/MsgProps.h"
#include "store/StoreFinders.h"
#include "store/StoreSession.h"
#include "support/DeviceUiString.h"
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
                             "1 --message-text --call --favourite A"}) {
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
    for (int kind : {MMS_KIND_DELIVERY_REPORT, MMS_KIND_READ_REPORT, MMS_KIND_SENT_WITHOUT_UI}) {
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
    EXPECT_EQ(out, "opened message " + key + "\n1: a.txt\n");
    EXPECT_EQ(err, "");
    EXPECT_TRUE(FormClosed());
    EXPECT_EQ(Auto_FindDeviceWindow(u"Ppc_WndCls_ReadFrame", u"ReadFrame"), nullptr);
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
    EXPECT_EQ(out, "opened message " + key + "\n1: a.txt\n" + shot("1-view.png") + details +
                       "  To: +15550002;\n  Cc: \n  Bcc: \n  Subject: Picnic\n  Class: Personal\n  Length: 2 s\n"
                       "  Size: 1 KB\n" +
                       dateLine + shot("2-details.png") + "dialog subject\n  Picnic\n" + shot("3-subject.png") +
                       "dialog text\n" + TextLines() + shot("4-text.png") + "dialog text-part\n  " + kText + "\n" +
                       shot("5-text-part.png"));
    EXPECT_EQ(err, "");
    EXPECT_TRUE(FormClosed());
}

// The message text's links: the first phone number dialled as it stands or
// as typed over it, the first number saved as a contact, the first web
// link kept as a favourite, each as the device keeps it.
TEST_F(ReadCommand, TheMessageTextsLinksAreCalledSavedAndKept)
{
    const std::string key = Received(kText);
    const std::string opened = "opened message " + key + "\n1: a.txt\ndialog text\n" + TextLines();
    ASSERT_EQ(Tessaly("read " + key + " --message-text --call --wait 60"), 0) << err;
    EXPECT_EQ(out, opened + "dialog dial\n  dial +15550001\ncalled +15550001\n");
    ASSERT_EQ(Tessaly("read " + key + " --message-text --call --number 5550123 --wait 60"), 0) << err;
    EXPECT_EQ(out, opened + "dialog dial\n  dial +15550001\ncalled 5550123\n");
    ASSERT_EQ(Tessaly("calllog"), 0);
    EXPECT_NE(out.find(" out 5550123\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" out +15550001\n"), std::string::npos) << out;

    ASSERT_EQ(Tessaly("read " + key + " --message-text --save-contact Ann --wait 60"), 0) << err;
    ASSERT_EQ(out.rfind(opened + "dialog contact\ncontact ", 0), 0u) << out;
    const std::string oid = out.substr(opened.size() + 23, out.find('\t', opened.size()) - opened.size() - 23);
    EXPECT_EQ(out, opened + "dialog contact\ncontact " + oid + "\tAnn\t+15550001\n");
    ASSERT_EQ(Tessaly("vcard " + oid), 0) << err;
    EXPECT_NE(out.find("+15550001"), std::string::npos) << out;

    // The sender now shows by the contact's name.
    const std::string named = "opened message " + key + "\n1: a.txt\ndialog text\n  From: \n  \"Ann\"<+15550001>;\n" +
                              TextLines().substr(std::string("  From: \n  +15550001;\n").size());
    ASSERT_EQ(Tessaly("read " + key + " --message-text --favourite News --wait 60"), 0) << err;
    EXPECT_EQ(out, named + "dialog favourite\nfavourite News\thttp://example.com/news\n");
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
    const std::u16string shown = Widen(Device_UiString(IDS_READVIEW_TITLE));
    ASSERT_TRUE(Auto_QueueDeviceAnswer(shown.c_str(), AUTO_PERSON_ANSWERS));
    ASSERT_TRUE(Auto_QueueDeviceAnswer(details.c_str(), AUTO_PERSON_ANSWERS));
    ASSERT_EQ(MailDisplayMessage(&id), S_OK);
    SBinary_Free(&id);
    HWND view = Auto_WaitForDeviceWindow(u"Dialog", shown.c_str(), 60000);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Auto_DeviceChooseSoftKeyCommand(view, IDM_READVIEW_DETAILS));
    ASSERT_NE(Auto_WaitForDeviceWindow(u"Dialog", details.c_str(), 60000), nullptr);
    EXPECT_TRUE(std::filesystem::exists(partFolder)) << partFolder;

    ASSERT_EQ(Tessaly("messaging stop"), 0) << err;
    EXPECT_TRUE(host.ExitsCleanly(transport_host::kHostWait));
    EXPECT_EQ(host.Errors(), "");
    EXPECT_FALSE(std::filesystem::exists(partFolder)) << partFolder;
    EXPECT_TRUE(FormClosed());
}

}  // namespace
}  // namespace read_command
