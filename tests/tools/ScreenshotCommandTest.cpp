// tessaly screenshot: the screen of the process showing a window, as a user
// of the host saves it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/crossproc/HelperProcess.h"
#include "support/TestDevice.h"

namespace {

// Takes screenshots with the tool while a helper process shows a painted window, then checks the
// report line and the saved PNG with an outside program. The second test runs without a helper, so
// a well-formed command finds no window, and it also covers malformed arguments.
class ScreenshotCommand : public DeviceTest {
protected:
    ToolRun Screenshot(const std::string &args)
    {
        ToolRun run{};
        run.status = RunTool(device.Root(), "tessaly screenshot " + args, &run.out, &run.err);
        return run;
    }

    // A host path, since the tests hand it to remove and access directly as well as to the tool.
    std::string Shot() const { return device.Root() + "/shot.png"; }
};

TEST_F(ScreenshotCommand, SavesTheScreenOfTheProcessShowingTheWindow)
{
    // The messaging application's window class is the default.
    HelperProcess helper(device.Root(), {"tessaly-winhelper", "--paint", "Inbox.MainWnd", "Messaging", "20", "30", "40",
                                         "50", std::to_string(RGB(10, 200, 90))});
    // The helper is a separate process, so its window must be up before the first run looks for
    // it.
    ASSERT_NE(WaitForWindow(u"Inbox.MainWnd", u"Messaging", kStartMs), nullptr);
    const std::string size =
        std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" + std::to_string(GetSystemMetrics(SM_CYSCREEN));

    // The window is found by the default class, by title, and by its class in lower case.
    for (const std::string &args : {Shot(), "--title Messaging " + Shot(), "--class inbox.mainwnd " + Shot()}) {
        // Without this, a run that saved nothing could pass on the picture of the run before.
        std::remove(Shot().c_str());
        ToolRun run = Screenshot(args);
        EXPECT_EQ(run.status, 0) << args << ": " << run.err;
        EXPECT_EQ(run.out, Shot() + " " + size + " pid " + std::to_string(helper.Pid()) + "\n") << args;
        // Pixel 40,50 must have the colour the helper was told to paint, RGB(10, 200, 90).
        std::string identified = HostOutput("/usr/bin/identify -format '%m %wx%h %[pixel:p{40,50}]' '" + Shot() + "'");
        EXPECT_EQ(identified, "PNG " + size + " srgb(10,200,90)") << args;
    }
}

TEST_F(ScreenshotCommand, NoWindowExitsOneAndUsageErrorsTwo)
{
    struct Case {
        std::string args;
        int status;
        std::string message;
    } cases[] = {
        {Shot(), 1, "screenshot: no window of class \"Inbox.MainWnd\"\n"},
        {"--class Other --title T " + Shot(), 1, "screenshot: no window of class \"Other\" title \"T\"\n"},
        {"", 2, "tessaly screenshot: missing FILE\n"},
        {"--class", 2, "tessaly screenshot: --class needs a value\n"},
        {"--class X", 2, "tessaly screenshot: missing FILE\n"},
        {"--class '' " + Shot(), 2, "tessaly screenshot: bad value '' for --class\n"},
        {"--size 3 " + Shot(), 2, "tessaly screenshot: unknown option '--size'\n"},
        {Shot() + " " + Shot(), 2, "tessaly screenshot: unexpected argument '" + Shot() + "'\n"},
    };
    const std::string usage = "usage: tessaly screenshot [--class CLASS] [--title TITLE] FILE\n";
    // Status 2 rows also expect the usage line; a missing window, status 1, prints its message
    // alone.
    for (Case &c : cases)
        if (c.status == 2)
            c.message += usage;
    for (const Case &c : cases) {
        ToolRun run = Screenshot(c.args);
        EXPECT_EQ(run.status, c.status) << c.args;
        EXPECT_EQ(run.out, "") << c.args;
        EXPECT_EQ(run.err, c.message) << c.args;
    }
    // No failing run may leave a file, not even the last row, whose first FILE was acceptable.
    EXPECT_NE(access(Shot().c_str(), F_OK), 0);
}

}  // namespace
