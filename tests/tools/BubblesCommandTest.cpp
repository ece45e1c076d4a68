// tessaly bubbles: the device's bubbles as another process lists them, and
// pressing their commands from the command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/automation.h"
#include "platform/shell.h"
#include "platform/systime.h"
#include "platform/testing.h"
#include "support/TestDevice.h"

namespace {

// {0A1B2C3D-0001-0002-0102-030405060708}
const CLSID kCommandBubbleClass = {0x0A1B2C3D, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
// SYSTEMTIME holds the day of the week third, so this is Sunday, 10 March 2024, 06:00.
const SYSTEMTIME kCommandBubbleStart = {2024, 3, 0, 10, 6, 0, 0, 0};

// The last WM_COMMAND's whole wParam. It is a global because the window procedure has no pointer
// to the fixture, and SetUp does not clear it, so a test that waits on it has to.
UINT g_commandSinkGot = 0;

LRESULT CommandSinkProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND)
        g_commandSinkGot = UINT(wParam);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Each test adds bubbles from this process and looks at them through a tessaly process on the same
// device root.
class BubblesCommand : public DeviceTest {
protected:
    void SetUp() override
    {
        // With a driven clock a bubble's time runs only when a test advances it, so a slow tool
        // process cannot change the expected state.
        Test_DriveClock(kCommandBubbleStart);
        WNDCLASSW wc{};
        wc.lpfnWndProc = CommandSinkProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = u"BubblesCommandSink";
        // TearDown destroys the window but leaves the class registered. The result is not checked
        // here, so registering the name again cannot fail a later test.
        RegisterClassW(&wc);
        sink = CreateWindowExW(0, u"BubblesCommandSink", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               wc.hInstance, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(sink);
        Test_UseHostClock();
    }

    // ASSERT_EQ returns from this helper only: after a failed add the test body still runs on.
    void Add(DWORD id, DWORD flags, LPCWSTR title, LPCWSTR html)
    {
        SHNOTIFICATIONDATA data{};
        data.cbStruct = sizeof(data);
        data.dwID = id;
        data.csDuration = 5;
        data.grfFlags = flags;
        data.clsid = kCommandBubbleClass;
        data.hwndSink = sink;
        data.pszTitle = title;
        data.pszHTML = html;
        // Every bubble added here has command 102 from this soft key, besides the cmd: links of
        // its HTML. Its HIDE flag sends a pressed bubble to the tray instead of removing it.
        data.rgskn[0] = {u"Later", {102, NOTIF_SOFTKEY_FLAGS_HIDE}};
        ASSERT_EQ(SHNotificationAdd(&data), ERROR_SUCCESS);
    }

    ToolRun Tessaly(const std::string &args)
    {
        ToolRun run;
        run.status = RunTool(device.Root(), "tessaly " + args, &run.out, &run.err);
        return run;
    }

    HWND sink = nullptr;
};

}  // namespace

TEST_F(BubblesCommand, ListsTheBubblesInTheStateTheirProcessGaveThem)
{
    EXPECT_EQ(Tessaly("bubbles").out, "");
    // The tab, the CRLF and the bare LF would break a listing of one line per bubble with tabs
    // between fields. The tool prints the tab as \t and both line ends as \n.
    Add(4, 0, u"Two\tparts", u"Line one\r\nline two\n<a href=\"cmd:7\">open</a>");
    Add(9, SHNF_STRAIGHTTOTRAY, u"Quiet", u"");
    const std::string guid = "{0A1B2C3D-0001-0002-0102-030405060708}";
    ToolRun shown = Tessaly("bubbles");
    EXPECT_EQ(shown.status, 0) << shown.err;
    // The last field has the soft key's command first, then the link's: 102,7. Bubble 9 has no
    // HTML, which leaves an empty field between two tabs, and no link, so 102 stands alone.
    EXPECT_EQ(shown.out, "4\t" + guid + "\tshown\tTwo\\tparts\tLine one\\nline two\\n<a href=\"cmd:7\">open</a>\t102,7\n" +
                             "9\t" + guid + "\ttray\tQuiet\t\t102\n");

    // 5000 ms is exactly the csDuration of 5 seconds that Add sets, so the bubble must be in the
    // tray at the limit itself, not just past it.
    Test_AdvanceClock(5000);
    ToolRun later = Tessaly("bubbles");
    EXPECT_EQ(later.out.substr(0, later.out.find('\n')), "4\t" + guid + "\ttray\tTwo\\tparts\tLine one\\nline two\\n"
                                                          "<a href=\"cmd:7\">open</a>\t102,7");
}

// On the host clock nobody advances time for the adding process, yet every
// other process must see the bubble go to the tray when its time is over.
TEST_F(BubblesCommand, ABubbleGoesToTheTrayOnTheHostClockWithoutItsProcessAsking)
{
    // Undoes the driven clock of SetUp, and has to come before the add so that the bubble's second
    // passes in real time.
    Test_UseHostClock();
    SHNOTIFICATIONDATA data{};
    data.cbStruct = sizeof(data);
    data.dwID = 6;
    data.csDuration = 1;
    data.clsid = kCommandBubbleClass;
    data.pszTitle = u"Brief";
    ASSERT_EQ(SHNotificationAdd(&data), ERROR_SUCCESS);
    std::vector<AUTO_BUBBLE> own = Auto_ListBubbles();
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].state, AUTO_BUBBLE_STATE::Shown);
    // A loaded machine may take seconds to start each listing process.
    std::string listed;
    // Each try starts a new tool process. The last output stays in listed, so a timeout shows what
    // the tool saw.
    EXPECT_TRUE(Auto_WaitFor(
        [&] {
            listed = Tessaly("bubbles").out;
            return listed.find("\ttray\t") != std::string::npos;
        },
        30000))
        << listed;
    EXPECT_EQ(SHNotificationRemove(&kCommandBubbleClass, 6), ERROR_SUCCESS);
}

TEST_F(BubblesCommand, PressesACommandOfTheBubble)
{
    Add(4, 0, u"T", u"<a href=cmd:7>x</a>");
    ToolRun run = Tessaly("bubbles press 4 102");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "pressed 102\n");
    // Only a command that reaches the sink from here on counts, while the loop below pumps this
    // thread's messages.
    g_commandSinkGot = 0;
    EXPECT_TRUE(Auto_WaitFor(
        [] {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            return g_commandSinkGot == 102;
        },
        5000));
    std::vector<AUTO_BUBBLE> listed = Auto_ListBubbles();
    ASSERT_EQ(listed.size(), 1u);
    // The clock was not advanced, so it is the press that took the bubble to the tray, not the end
    // of its time.
    EXPECT_EQ(listed[0].state, AUTO_BUBBLE_STATE::Tray);
}

TEST_F(BubblesCommand, UnknownBubblesAndCommandsFail)
{
    // Bubble 4 has commands 7 and 102. The cases take a known command with a wrong bubble, a wrong
    // command with the known bubble, and an id that is no number, which the error repeats as
    // typed.
    Add(4, 0, u"T", u"<a href=cmd:7>x</a>");
    struct Case {
        const char *args;
        const char *error;
    } cases[] = {
        {"5 7", "bubbles: no bubble 5 with command 7\n"},
        {"4 8", "bubbles: no bubble 4 with command 8\n"},
        {"four 7", "bubbles: no bubble four with command 7\n"},
    };
    for (const Case &c : cases) {
        ToolRun run = Tessaly(std::string("bubbles press ") + c.args);
        EXPECT_EQ(run.status, 1) << c.args;
        EXPECT_EQ(run.out, "") << c.args;
        EXPECT_EQ(run.err, c.error) << c.args;
    }
}
