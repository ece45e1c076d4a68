// The soft-key bar lookup: the bar-class window a window owns, and nothing
// else.
#include <gtest/gtest.h>

#include <vector>

#include "platform/loader.h"
#include "platform/shell.h"
#include "platform/user.h"
#include "support/TestDevice.h"

namespace {

constexpr LPCWSTR kMenuBarTestFrame = u"MenuBarTestFrame";

// Registers the two window classes before each test and keeps a record of the classes and windows
// made, so that TearDown undoes only what this test did.
class MenuBarTest : public DeviceTest {
protected:
    void SetUp() override
    {
        // The shell may have the bar class already; windows of it are made alike.
        for (LPCWSTR name : {kMenuBarTestFrame, SHMENUBAR_CLASS}) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = name;
            // A class that exists already makes RegisterClassW fail. It is then left out of
            // m_registered, so TearDown does not take the class away from the shell.
            if (RegisterClassW(&wc))
                m_registered.push_back(name);
        }
    }

    void TearDown() override
    {
        // Windows go before classes, because UnregisterClassW fails while a window of the class
        // still exists.
        for (HWND hwnd : m_windows)
            DestroyWindow(hwnd);
        for (LPCWSTR name : m_registered)
            UnregisterClassW(name, GetModuleHandleW(nullptr));
    }

    // The handle is an owner when `style` is WS_POPUP and a parent when it has WS_CHILD;
    // CreateWindowExW takes both in the same argument.
    HWND Make(LPCWSTR className, HWND ownerOrParent, DWORD style = WS_POPUP)
    {
        HWND hwnd = CreateWindowExW(0, className, u"", style, 0, 0, 240, 26, ownerOrParent, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
        EXPECT_NE(hwnd, nullptr);
        // The newest window goes to the front, so TearDown destroys bars and children before the
        // frames that would otherwise take them along.
        m_windows.insert(m_windows.begin(), hwnd);
        return hwnd;
    }

private:
    std::vector<LPCWSTR> m_registered;
    std::vector<HWND> m_windows;
};

TEST_F(MenuBarTest, OnlyABarTheWindowOwnsIsFound)
{
    HWND frame = Make(kMenuBarTestFrame, nullptr);
    HWND other = Make(kMenuBarTestFrame, nullptr);
    HWND bare = Make(kMenuBarTestFrame, nullptr);
    Make(SHMENUBAR_CLASS, nullptr);                      // a bar of nobody
    Make(kMenuBarTestFrame, bare);                       // owned, but no bar
    Make(SHMENUBAR_CLASS, bare, WS_CHILD | WS_VISIBLE);  // a child of the bar class is no bar
    HWND bar = Make(SHMENUBAR_CLASS, frame);
    HWND otherBar = Make(SHMENUBAR_CLASS, other);

    HMODULE shell = LoadLibraryW(u"aygshell.dll");
    ASSERT_NE(shell, nullptr);
    auto byOrdinal =
        ProcAs<PFN_SHFindMenuBar>(GetProcAddressW(shell, MAKEINTRESOURCEW(SHELL_ORDINAL_FINDMENUBAR)));
    // The export must be the very function called below, so the cases hold for callers that go by
    // ordinal as well.
    EXPECT_EQ(byOrdinal, &SHFindMenuBar);

    struct Case {
        const char *what;
        HWND window;
        HWND bar;
    };
    // Two frames with a bar each show that the owner decides, not whichever bar-class window is
    // met first.
    const std::vector<Case> cases = {
        {"its own bar", frame, bar},
        {"each window its own", other, otherBar},
        {"owned windows of other classes and children are not bars", bare, nullptr},
        {"a bar owns no bar", bar, nullptr},
        {"no window", nullptr, nullptr},
        {"a handle that is no window", reinterpret_cast<HWND>(uintptr_t(0x7FFF0)), nullptr},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SHFindMenuBar(c.window), c.bar) << c.what;

    DestroyWindow(bar);
    // The frame still exists here, so null can only mean that the lookup does not hold on to a
    // destroyed bar.
    EXPECT_EQ(SHFindMenuBar(frame), nullptr);
    FreeLibrary(shell);
}

}  // namespace
