// tessaly forward over messages this process filed in the device's store:
// the command finds the message by key and hands its entry id to Corvane's
// forward export, printing the export's result.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/net/ComposerFixture.h"
#include "platform/testing.h"
#include "support/LaunchJournal.h"
#include "support/ToolCommandTest.h"
#include "tools/StoreFixture.h"

namespace {

using store_fixture::StoreLogon;
using store_fixture::Text;

// Runs the forward command as a tool against messages the fixture files itself. File stores one
// message under a known key, Run passes that key to the tool, and the tests compare exit code and
// printed result with the mail calls journalled on the device. The logon and host map members stay
// alive for the whole test. Exit code 1 goes with an unknown key or a failed hand-off, 2 with
// wrong arguments.
class ForwardCommand : public ToolCommandTest {
protected:
    ForwardCommand() : ToolCommandTest("tessaly forward") {}

    // Files a message of the class under the next key; that key.
    std::string File(ULONG folderTag, const char16_t *messageClass)
    {
        // The cursor takes the last key used and the message gets the one after it: the first call
        // passes 100 and returns "101".
        Test_SetStoreKeyCursor(ULONG(m_lastKey++));
        logon.File(folderTag, {Text(PR_MESSAGE_CLASS, messageClass), Text(PR_SUBJECT, u"Hello")});
        return std::to_string(m_lastKey);
    }

    StoreLogon logon;
    JournalHostMap hostMap{device.Root(), JournalHostMap::kNoMessagingHost};

private:
    int m_lastKey = 100;
};

TEST_F(ForwardCommand, AStoredMessageIsHandedToTheMessagingCall)
{
    const std::string key = File(PR_IPM_WASTEBASKET_ENTRYID, u"IPM.MMS");
    ASSERT_EQ(Run(key), 0) << err;
    EXPECT_EQ(out, "0\n");
    const std::vector<TEST_MAIL_CALL> calls = Test_ReadMailCalls();
    ASSERT_EQ(calls.size(), 1u);
    MAILHOST_REQUEST request;
    // The journalled sequence number leads to the request itself, which shows the added "Fw:" and
    // the unchanged class.
    ASSERT_EQ(MailHost_ReadRequest(calls[0].sequence, &request), S_OK);
    EXPECT_EQ(request.subject, u"Fw:Hello");
    EXPECT_EQ(request.messageClass, u"IPM.MMS");
}

TEST_F(ForwardCommand, AFailedHandOffPrintsItsCode)
{
    const std::string key = File(PR_STORE_INBOX_ENTRYID, u"IPM.MMS");
    {
        const JournalHostMap restored(device.Root(), JournalHostMap::kNoMessagingHost);
        composer_test::MapToMissingProgram(device.Root(), "\\Windows\\tmail.exe");
        EXPECT_EQ(Run(key), 1);
        EXPECT_EQ(out, "-1003\n");
    }
    device.WriteFile("Windows/Quiller.exe", "");
    // A directory now occupies the request path, so no request file can be created there although
    // the program exists.
    std::filesystem::create_directories(device.Host(composer_test::kRequestHostPath));
    EXPECT_EQ(Run(key), 1);
    EXPECT_EQ(out, "-1003\n");
    // The request path is still blocked, yet this class gives -1012 rather than -1003.
    const std::string sms = File(PR_STORE_INBOX_ENTRYID, u"IPM.SMStext");
    EXPECT_EQ(Run(sms), 1);
    EXPECT_EQ(out, "-1012\n");
}

TEST_F(ForwardCommand, UnknownKeysAndWrongArgumentsAreRefused)
{
    for (const std::string key : {"999", "0", "65536", "x"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(Run(key), 1);
        EXPECT_EQ(out, "");
        EXPECT_EQ(err, "forward: no message with key " + key + "\n");
    }
    // No key and two keys are both usage errors, unlike the unknown keys above.
    for (const char *args : {"", "101 102"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(Run(args), 2);
        EXPECT_EQ(out, "");
        EXPECT_NE(err.find("usage: tessaly forward"), std::string::npos);
    }
    EXPECT_TRUE(Test_ReadMailCalls().empty());
}

}  // namespace
