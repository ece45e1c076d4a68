// A hidden top-level window of a given class in this process, for as long as
// it lives: it stands in for a program's window that a caller looks for.
#pragma once

#include "platform/windows.h"

class ClassWindow {
public:
    explicit ClassWindow(LPCWSTR className)
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = className;
        RegisterClassW(&wc);
        m_hwnd = CreateWindowExW(0, className, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    ~ClassWindow()
    {
        if (m_hwnd)
            DestroyWindow(m_hwnd);
    }
    ClassWindow(const ClassWindow &) = delete;
    ClassWindow &operator=(const ClassWindow &) = delete;

    HWND Get() const { return m_hwnd; }

private:
    HWND m_hwnd = nullptr;
};
