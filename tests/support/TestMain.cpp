// The main of every test program. A program's tests run one after another
// in one process, and each finds the process as a fresh start would have it:
// what a test leaves of the process's state (windows, the shell, the screen,
// the automation's answers, the clock) goes when the test ends.
#include <gtest/gtest.h>

#include <vector>

#include "platform/automation.h"
#include "platform/loader.h"
#include "platform/shell.h"
#include "platform/testing.h"
#include "platform/windows.h"

namespace {

BOOL CollectOwnWindow(HWND hwnd, LPARAM windows)
{
    if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId())
        reinterpret_cast<std::vector<HWND> *>(windows)->push_back(hwnd);
    return TRUE;
}

class FreshProcess : public testing::EmptyTestEventListener {
public:
    void OnTestProgramStart(const testing::UnitTest &) override
    {
        m_width = GetSystemMetrics(SM_CXSCREEN);
        m_height = GetSystemMetrics(SM_CYSCREEN);
        HDC screen = GetDC(nullptr);
        m_dpi = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
    }

    void OnTestEnd(const testing::TestInfo &) override
    {
        Auto_ClearResponders();
        Auto_ClearAnswerQueue();
        // The input panel stays up with the process; the shell's windows,
        // like every window the test left, go as the end of their thread
        // takes them, and the next shell call brings them back as a
        // process's first does.
        if (Auto_GetShellState().panelOn)
            SipShowIM(SIPF_OFF);
        std::vector<HWND> windows;
        EnumWindows(CollectOwnWindow, LPARAM(&windows));
        for (HWND hwnd : windows)
            DestroyWindow(hwnd);
        // What was posted to this thread goes too. A window the test left
        // out of reach (made on a device the test switched away from) may
        // ask for its paint for ever, so the count is bounded.
        MSG msg;
        for (int i = 0; i < 256 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        }
        Auto_SetScreen(m_width, m_height, m_dpi);
        Test_HideModule(nullptr);
        Test_SetLocaleFormatFailure(false);
        Test_UseHostClock();
    }

private:
    int m_width = 0;
    int m_height = 0;
    int m_dpi = 0;
};

}  // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    // A death test's child starts the program afresh: a fork of a process
    // whose earlier tests left threads would wait on their locks.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::UnitTest::GetInstance()->listeners().Append(new FreshProcess);
    return RUN_ALL_TESTS();
}
