/*
 * Routes window messages on the creating thread to the EngineWindowSink whose address is kept in
 * the window's user data. The constructor registers the class once for the process, creates the
 * window and only then stores the sink, so SinkProc must cope with a null one. Teardown runs the
 * other way: the sink is cleared, queued wave messages are dropped, then the window is destroyed.
 */
#include "EngineWindow.h"

#include <mutex>

#include "platform/audio.h"

namespace {

constexpr WCHAR kClassName[] = u"EngineWaveSink";
constexpr UINT_PTR kSinkTimer = 1;

LRESULT SinkProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto *sink = reinterpret_cast<EngineWindowSink *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message >= MM_WOM_OPEN && message <= MM_WIM_DATA) {
        if (sink)
            sink->OnWaveMessage(message, wParam, lParam);
        return 0;
    }
    if (message == WM_TIMER && wParam == kSinkTimer) {
        if (sink)
            sink->OnEngineTimer();
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void RegisterSinkClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = SinkProc;
        wc.lpszClassName = kClassName;
        RegisterClassW(&wc);
    });
}

}  // namespace

EngineWindow::EngineWindow(EngineWindowSink *sink) {
    RegisterSinkClass();
    m_hwnd = CreateWindowExW(0, kClassName, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (m_hwnd)
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(sink));
}

EngineWindow::~EngineWindow() {
    if (!m_hwnd)
        return;
    // Messages that DestroyWindow itself sends still reach SinkProc, and must find no sink by
    // then.
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
    DropWaveMessages();
    DestroyWindow(m_hwnd);
}

void EngineWindow::DropWaveMessages() const {
    MSG msg;
    while (m_hwnd && PeekMessageW(&msg, m_hwnd, MM_WOM_OPEN, MM_WIM_DATA, PM_REMOVE)) {
    }
}

bool EngineWindow::StartTimer(UINT periodMs) const {
    // Setting the same timer id again replaces the running timer, so one is enough per window.
    return m_hwnd && SetTimer(m_hwnd, kSinkTimer, periodMs, nullptr) != 0;
}

void EngineWindow::StopTimer() const {
    if (m_hwnd)
        KillTimer(m_hwnd, kSinkTimer);
}
