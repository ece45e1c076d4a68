// Tap-and-hold as the shell recognises it, and the count of live GDI
// objects that tests use to show a control leaves none behind.
#include <gtest/gtest.h>

#include <vector>

#include "platform/automation.h"
#include "platform/gdi.h"
#include "platform/loader.h"
#include "platform/shell.h"
#include "platform/testing.h"
#include "support/TestDevice.h"

namespace {

// Presses go to a window whose procedure asks the shell about each button-down twice, by ordinal
// with a valid record and then directly with a wrong size. The answers gather in g_recognized, and
// the test compares the whole sequence. g_recognizeByOrdinal must be set before a press reaches
// the window. A separate test checks the GDI count around a device context and a pen.
class ShellGestureTest : public DeviceTest {
protected:
    void SetUp() override { Auto_SetScreen(240, 320, 96); }
};

PFN_SHRecognizeGesture g_recognizeByOrdinal = nullptr;
std::vector<DWORD> g_recognized;

LRESULT RecognizingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_LBUTTONDOWN) {
        SHRGINFO info{sizeof info, hwnd, POINT{LOWORD(lParam), HIWORD(lParam)}, SHRG_RETURNCMD};
        g_recognized.push_back(g_recognizeByOrdinal(&info));
        // One byte short, so the answer must be 0 even while the press is held.
        SHRGINFO wrongSize{sizeof info - 1, hwnd, info.ptDown, SHRG_RETURNCMD};
        g_recognized.push_back(SHRecognizeGesture(&wrongSize));
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST_F(ShellGestureTest, TheShellRecognisesOnlyAHeldPress)
{
    HMODULE shell = LoadLibraryW(u"aygshell.dll");
    ASSERT_NE(shell, nullptr);
    g_recognizeByOrdinal = ProcAs<PFN_SHRecognizeGesture>(
        GetProcAddressW(shell, reinterpret_cast<LPCWSTR>(uintptr_t(SHELL_ORDINAL_RECOGNIZEGESTURE))));
    ASSERT_NE(g_recognizeByOrdinal, nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecognizingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = u"ShellGestureTest";
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND hwnd = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                                wc.hInstance, nullptr);
    g_recognized.clear();
    Auto_Click(hwnd);
    ASSERT_TRUE(Auto_TapAndHold(hwnd));
    // The point lies inside the window, which covers 0 to 100 both ways.
    Auto_TapAndHold(POINT{10, 10});
    Auto_Click(hwnd);
    // Two entries a press: click 0, 0; each of the two holds GN_CONTEXTMENU, 0; last click 0, 0.
    EXPECT_EQ(g_recognized, (std::vector<DWORD>{0, 0, GN_CONTEXTMENU, 0, GN_CONTEXTMENU, 0, 0, 0}));
    EXPECT_FALSE(Auto_TapAndHold(HWND(nullptr)));
    DestroyWindow(hwnd);
    UnregisterClassW(wc.lpszClassName, wc.hInstance);
    FreeLibrary(shell);
}

TEST(GdiObjects, TheCountLeavesOutStockObjects)
{
    int start = Test_CountGdiObjects();
    GetStockObject(SYSTEM_FONT);
    EXPECT_EQ(Test_CountGdiObjects(), start);
    HDC dc = CreateCompatibleDC(nullptr);
    HPEN pen = CreatePen(PS_DASH, 1, 0);
    EXPECT_EQ(Test_CountGdiObjects(), start + 2);
    DeleteObject(pen);
    DeleteDC(dc);
    EXPECT_EQ(Test_CountGdiObjects(), start);
}

}  // namespace
