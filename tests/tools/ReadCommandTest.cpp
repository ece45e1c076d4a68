// tessaly read as a person uses it from a shell: what it refuses before the
// messaging program is asked, and entries the device's own read form opens,
// shows or shows nothing for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TransportHostFixture.h"
#include "core/settings/Settings.h"
#include "platform/automation.h"
#include "platform/testing.h"
#include "store/MsgProps.h"
#include "tools/StoreFixture.h"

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

}  // namespace
}  // namespace read_command
