// What the window framework tests share: a fresh device per test, the
// instances windows are made with, and a thread that owns windows of its own.
#pragma once

#include <functional>

#include "core/framework/BaseWnd.h"
#include "core/framework/UiUtils.h"
#include "platform/testing.h"
#include "support/TestDevice.h"

inline HINSTANCE MainInstance()
{
    return GetModuleHandleW(nullptr);
}

// Stands for a second library of the process, which has classes of its own.
inline HINSTANCE OtherInstance()
{
    return reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(0x7E5A0000));
}

inline HBRUSH WhiteStockBrush()
{
    return reinterpret_cast<HBRUSH>(INVALID_HANDLE_VALUE);
}

inline bool SameRect(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A thread that runs setUp, then pumps its queue until Stop. Windows made in
// setUp belong to it; they are destroyed on it before it ends.
class WindowThread {
public:
    explicit WindowThread(std::function<void()> setUp);
    ~WindowThread();
    WindowThread(const WindowThread &) = delete;
    WindowThread &operator=(const WindowThread &) = delete;

    DWORD ThreadId() const { return m_threadId; }
    // Runs on the thread: destroys the windows it still has and ends it.
    void Stop();

private:
    static DWORD Run(LPVOID self);

    std::function<void()> m_setUp;
    HANDLE m_ready = nullptr;
    HANDLE m_thread = nullptr;
    DWORD m_threadId = 0;
};

// The screen as the user changes it. Both announce the change with
// WM_SETTINGCHANGE (0x3002) to every top-level window of the process.
void RotateScreen();
void SetScreen(int width, int height, int dpi);

class FrameworkTest : public DeviceTest {
protected:
    void TearDown() override { Ui_SetHelpTopic(nullptr); }
};

// Puts the screen back as the test found it.
class ScreenTest : public FrameworkTest {
protected:
    void SetUp() override;
    void TearDown() override;

private:
    int m_width = 0;
    int m_height = 0;
    int m_dpi = 0;
};
