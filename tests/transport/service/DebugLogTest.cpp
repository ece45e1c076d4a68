// The transport's debug log: one ANSI line per call, a new file on request,
// nothing with the debug setting off, and a line too long for its buffer
// dropped whole.
#include <string>

#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "support/TestDevice.h"
#include "transport/service/DebugLog.h"
#include "transport/service/Mm1Worker.h"

namespace {

// Writes through two logging calls and compares whole files read back from the device's log
// folder. Files carry over between the calls of a test, so each expectation rests on the writes
// before it.
class DebugLogTest : public DeviceTest {
protected:
    std::string Log(const std::string &name) const
    {
        return device.ReadFile("My Documents/UAContents/MMS Log/" + name);
    }
};

TEST_F(DebugLogTest, LinesAreAppendedInTheAnsiCodePageUntilANewFileIsAsked)
{
    // The first flag starts a new file, the second picks Recv.txt over Send.txt.
    CMM1Worker::Log(TRUE, FALSE, u"Send Result : %d", -3);
    CMM1Worker::Log(FALSE, FALSE, u"Subject is : %s", u"Caf\u00E9");
    CMM1Worker::Log(TRUE, TRUE, u"Start Receiving");
    EXPECT_EQ(Log("Send.txt"), "Send Result : -3\r\nSubject is : Caf\xE9\r\n");
    EXPECT_EQ(Log("Recv.txt"), "Start Receiving\r\n");
    CMM1Worker::Log(TRUE, FALSE, u"Start Sending MMS");
    EXPECT_EQ(Log("Send.txt"), "Start Sending MMS\r\n");

    // With the setting off, even a request for a new file leaves the old contents alone.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_DEBUG, 0, FALSE));
    EXPECT_FALSE(Transport_LogLine(u"Send.txt", TRUE, u"ignored"));
    EXPECT_EQ(Log("Send.txt"), "Start Sending MMS\r\n");
}

TEST_F(DebugLogTest, ALineThatDoesNotFitItsBufferIsNotWritten)
{
    // One place goes to the terminator, so the longest line is one character below the buffer
    // size. The limit applies to the formatted text: the ten-character prefix below makes this
    // same string too long.
    const std::u16string fits(TRANSPORT_LOG_LINE_CHARS - 1, u'x');
    const std::u16string tooLong(TRANSPORT_LOG_LINE_CHARS, u'y');
    EXPECT_TRUE(Transport_LogLine(u"Send.txt", TRUE, u"%s", fits.c_str()));
    EXPECT_FALSE(Transport_LogLine(u"Send.txt", FALSE, u"%s", tooLong.c_str()));
    EXPECT_FALSE(Transport_LogLine(u"Send.txt", FALSE, u"Msg Url : %s", fits.c_str()));
    EXPECT_EQ(Log("Send.txt"), std::string(TRANSPORT_LOG_LINE_CHARS - 1, 'x') + "\r\n");
}

}  // namespace
