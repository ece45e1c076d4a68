// A stand-in for the transport window: a window of its class with an empty
// title that records every message of the transport's range it receives,
// for the tests of the classes that report to it.
#pragma once

#include <vector>

#include "core/framework/TransportMessages.h"
#include "platform/windows.h"

struct RecordedMessage {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

class RecordingWindow {
public:
    RecordingWindow()
    {
        // The class is this window's own, apart from the transport's: a
        // transport window an earlier test of this process left on another
        // device keeps that class registered, with a procedure that would take
        // this object for a frame. A class of ours left the same way is the same.
        WNDCLASSW wc{};
        wc.lpfnWndProc = Procedure;
        wc.hInstance = Instance();
        wc.lpszClassName = MMS_TRANSPORT_WND_CLASS;
        RegisterClassW(&wc);
        m_hwnd = CreateWindowExW(0, MMS_TRANSPORT_WND_CLASS, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 Instance(), nullptr);
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~RecordingWindow()
    {
        DestroyWindow(m_hwnd);
        UnregisterClassW(MMS_TRANSPORT_WND_CLASS, Instance());
    }
    RecordingWindow(const RecordingWindow &) = delete;
    RecordingWindow &operator=(const RecordingWindow &) = delete;

    HWND Handle() const { return m_hwnd; }

    // Runs what is waiting in this thread's queue, sent messages included.
    void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }

    // What arrived since the last call, in order; the records stay the
    // caller's to free.
    std::vector<RecordedMessage> Take()
    {
        Pump();
        std::vector<RecordedMessage> taken;
        taken.swap(m_received);
        return taken;
    }

    // What WM_MMS_IS_JOB_QUEUED answers.
    LRESULT jobQueuedAnswer = 0;

private:
    static HINSTANCE Instance()
    {
        static const char tag = 0;
        return reinterpret_cast<HINSTANCE>(const_cast<char *>(&tag));
    }

    static LRESULT Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        auto *self = reinterpret_cast<RecordingWindow *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (!self || msg < WM_USER)
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        self->m_received.push_back({msg, wParam, lParam});
        // A push is taken as the transport window takes it.
        if (msg == WM_MMS_PUSH_RECEIVED)
            return 1;
        return msg == WM_MMS_IS_JOB_QUEUED ? self->jobQueuedAnswer : 0;
    }

    HWND m_hwnd = nullptr;
    std::vector<RecordedMessage> m_received;
};
