/*
 * Runs a second thread with windows of its own and puts the screen back after a test. The
 * constructor and Stop both wait through WaitPumping, because the two threads' windows can send
 * each other messages and a plain wait could block both.
 */
#include "FrameworkFixture.h"

#include <vector>

#include "platform/automation.h"

namespace {

BOOL CollectThreadWindow(HWND hwnd, LPARAM lParam)
{
    if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId())
        reinterpret_cast<std::vector<HWND> *>(lParam)->push_back(hwnd);
    return TRUE;
}

// Waits for the object while running the messages other threads send to
// this thread's windows (activation moving between threads sends some).
void WaitPumping(HANDLE object)
{
    while (WaitForSingleObject(object, 0) == WAIT_TIMEOUT) {
        MSG msg;
        // PeekMessageW delivers messages sent from other threads as a side effect; PM_NOREMOVE
        // leaves posted ones in the queue.
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        Sleep(1);
    }
}

}  // namespace

WindowThread::WindowThread(std::function<void()> setUp) : m_setUp(std::move(setUp))
{
    m_ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_thread = CreateThread(nullptr, 0, &WindowThread::Run, this, 0, &m_threadId);
    // Once the constructor returns, setUp has finished and its windows exist.
    WaitPumping(m_ready);
}

WindowThread::~WindowThread()
{
    Stop();
    CloseHandle(m_thread);
    CloseHandle(m_ready);
}

void WindowThread::Stop()
{
    if (!m_threadId)
        return;
    PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
    WaitPumping(m_thread);
    // Zero marks the thread as ended, so the destructor's Stop returns at once after an earlier
    // one.
    m_threadId = 0;
}

DWORD WindowThread::Run(LPVOID param)
{
    auto *self = static_cast<WindowThread *>(param);
    self->m_setUp();
    SetEvent(self->m_ready);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    std::vector<HWND> windows;
    // Collected first and destroyed here, since DestroyWindow works only on the thread that owns
    // the window.
    EnumWindows(CollectThreadWindow, reinterpret_cast<LPARAM>(&windows));
    for (HWND hwnd : windows)
        DestroyWindow(hwnd);
    return 0;
}

void RotateScreen()
{
    Auto_Rotate();
}

void SetScreen(int width, int height, int dpi)
{
    Auto_SetScreen(width, height, dpi);
}

void ScreenTest::SetUp()
{
    HDC screen = GetDC(nullptr);
    m_width = GetSystemMetrics(SM_CXSCREEN);
    m_height = GetSystemMetrics(SM_CYSCREEN);
    m_dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
}

void ScreenTest::TearDown()
{
    SetScreen(m_width, m_height, m_dpi);
    g_nDpiX = 0;
    g_nDpiY = 0;
    FrameworkTest::TearDown();
}
