// tessaly bubbles against the bubbles of a stand-in frame in this process:
// another process lists them and presses their commands.
#include <gtest/gtest.h>

#include <string>

#include "BubblesFixture.h"
#include "support/TestDevice.h"

using bubbles_test::NotifyBubbles;

namespace {

// A global because a window procedure gets no object of the test; the last command id received, 0
// for none.
UINT g_bubblesToolCommand = 0;

LRESULT BubblesToolSinkProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The low word of WM_COMMAND's wParam is the command id, so 130 arrives here as pressed.
    if (msg == WM_COMMAND)
        g_bubblesToolCommand = UINT(LOWORD(wParam));
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A plain window that takes the bubbles' commands in the frame's place.
class BubblesToolSink {
public:
    BubblesToolSink()
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = BubblesToolSinkProc;
        wc.lpszClassName = u"BubblesToolSink";
        RegisterClassW(&wc);
        m_hwnd = CreateWindowExW(0, u"BubblesToolSink", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
    }
    ~BubblesToolSink()
    {
        // The window goes first: a class cannot be unregistered while a window of it exists.
        DestroyWindow(m_hwnd);
        UnregisterClassW(u"BubblesToolSink", nullptr);
    }
    // A copy would destroy the same window twice.
    BubblesToolSink(const BubblesToolSink &) = delete;
    BubblesToolSink &operator=(const BubblesToolSink &) = delete;

    HWND Handle() const { return m_hwnd; }

private:
    HWND m_hwnd = nullptr;
};

// Keeps the low byte of each unit, so it suits ASCII resource texts only.
std::string Ascii(const std::u16string &text)
{
    std::string out;
    for (char16_t c : text)
        out += char(c);
    return out;
}

}  // namespace

TEST_F(NotifyBubbles, TessalyBubblesListsAndPressesTheFramesBubbles)
{
    // Declared before the bubbles so that it is destroyed after them and their window handle stays
    // valid.
    BubblesToolSink sink;
    CNotifyBubbles frame(sink.Handle());
    ASSERT_TRUE(frame.Show(NOTIFY_KIND_SENT, nullptr, 0, nullptr, 0, SHNF_DISPLAYON, FALSE));
    ASSERT_TRUE(frame.Show(NOTIFY_KIND_WARNING, nullptr, 0, nullptr, NOTIFY_WARNING_ROAMING, SHNF_DISPLAYON, FALSE));

    ToolRun list;
    list.status = RunTool(device.Root(), "tessaly bubbles", &list.out, &list.err);
    EXPECT_EQ(list.status, 0) << list.err;
    // One line per bubble, its fields parted by tabs: id, GUID, state, title, text and command id.
    EXPECT_EQ(list.out, "4716\t{70C48D00-C1A6-43CF-B4C5-5B4E771E2462}\tshown\t" + Ascii(Ui(IDS_APP_NAME)) + "\t" +
                            Ascii(Ui(IDS_BUBBLE_SENT_TEXT)) + "\t130\n" +
                            "4719\t{C3465555-39EF-4C9B-B2A3-5558BF27BFB0}\tshown\t" + Ascii(Ui(IDS_APP_NAME)) + "\t" +
                            Ascii(Ui(IDS_BUBBLE_WARNING_ROAMING)) + "\t142\n");

    // Cleared so that the wait below can end only on the press made by the tool.
    g_bubblesToolCommand = 0;
    ToolRun press;
    press.status = RunTool(device.Root(), "tessaly bubbles press 4716 130", &press.out, &press.err);
    EXPECT_EQ(press.status, 0) << press.err;
    EXPECT_EQ(press.out, "pressed 130\n");
    EXPECT_TRUE(Auto_WaitFor(
        [] {
            // The press comes from another process, so this thread must pump its queue for
            // BubblesToolSinkProc to run and store the id.
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            return g_bubblesToolCommand == 130;
        },
        5000));

    ToolRun unknown;
    unknown.status = RunTool(device.Root(), "tessaly bubbles press 4799 130", &unknown.out, &unknown.err);
    // A bubble that is not there gives status 1 and a message naming both numbers.
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err, "bubbles: no bubble 4799 with command 130\n");
}
