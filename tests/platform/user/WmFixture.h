// Shared fixture of the window manager tests: a recording window class, a
// driven clock, and cleanup of every window and queue a test leaves behind.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <mutex>
#include <vector>

#include "platform/src/user/WindowManager.h"
#include "platform/testing.h"
#include "platform/windows.h"
#include "support/TestDevice.h"

namespace wmtest {

struct Event {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;

    bool operator==(const Event &o) const
    {
        return hwnd == o.hwnd && msg == o.msg && wParam == o.wParam && lParam == o.lParam;
    }
};

inline std::ostream &operator<<(std::ostream &os, const Event &e)
{
    return os << "{" << e.hwnd << ", 0x" << std::hex << e.msg << ", 0x" << e.wParam << ", 0x" << e.lParam
              << std::dec << "}";
}

// Every message the recording class receives, in order, from any thread.
class Recorder {
public:
    void Add(const Event &e)
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(e);
    }
    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_events.clear();
    }
    // The events whose message is one of `msgs`, oldest first.
    std::vector<Event> Of(std::initializer_list<UINT> msgs)
    {
        std::lock_guard lock(m_mutex);
        std::vector<Event> out;
        for (const Event &e : m_events)
            if (std::find(msgs.begin(), msgs.end(), e.msg) != msgs.end())
                out.push_back(e);
        return out;
    }
    std::vector<UINT> Messages(HWND hwnd)
    {
        std::lock_guard lock(m_mutex);
        std::vector<UINT> out;
        for (const Event &e : m_events)
            if (e.hwnd == hwnd)
                out.push_back(e.msg);
        return out;
    }

private:
    std::mutex m_mutex;
    std::vector<Event> m_events;
};

inline Recorder g_recorder;

inline LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    g_recorder.Add(Event{hwnd, msg, wParam, lParam});
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

inline const LPCWSTR kClass = u"WmTestWindow";
inline const HINSTANCE kInstance = HINSTANCE(uintptr_t(0x400000));

inline const SYSTEMTIME kStart = {2024, 5, 0, 14, 9, 30, 0, 0};

// Each test runs on a device of its own, so the device-wide window table
// never shows it another test process's windows.
class WmTest : public DeviceTest {
protected:
    void SetUp() override
    {
        Test_DriveClock(kStart);
        plat::wm::SetScreen(plat::wm::Screen{240, 320, 96});
        WNDCLASSW wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = RecordingProc;
        wc.hInstance = kInstance;
        wc.lpszClassName = kClass;
        ASSERT_NE(RegisterClassW(&wc), 0);
        // The test thread's queue comes with its first message call.
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        g_recorder.Clear();
    }

    void TearDown() override
    {
        // Top-level windows first, so each takes its children and owned
        // windows with it; handles already gone fail harmlessly.
        for (HWND hwnd : m_windows)
            DestroyWindow(hwnd);
        plat::wm::RunUntilIdle();
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        UnregisterClassW(kClass, kInstance);
        plat::wm::SetScreen(plat::wm::Screen{240, 320, 96});
        Test_UseHostClock();
    }

    HWND Create(DWORD style, RECT r = {0, 0, 100, 80}, HWND parent = nullptr, DWORD exStyle = 0, int id = 0,
                LPCWSTR title = u"")
    {
        HWND hwnd = CreateWindowExW(exStyle, kClass, title, style, r.left, r.top, r.right - r.left,
                                    r.bottom - r.top, parent, HMENU(intptr_t(id)), kInstance, nullptr);
        EXPECT_NE(hwnd, nullptr);
        if (!(style & WS_CHILD))
            m_windows.push_back(hwnd);
        return hwnd;
    }

    static void Pump() { plat::wm::RunUntilIdle(); }

    std::vector<HWND> m_windows;
};

// A rectangle as left, top, right, bottom: compared and printed whole.
using RectCorners = std::array<LONG, 4>;
inline RectCorners Corners(const RECT &r)
{
    return {r.left, r.top, r.right, r.bottom};
}

// Where a window lies in its parent's client area (the screen for a
// top-level window).
inline RectCorners PlaceInParentOf(HWND hwnd)
{
    RECT r{};
    GetWindowRect(hwnd, &r);
    if (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)
        MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT *>(&r), 2);
    return Corners(r);
}

// Centre of a rectangle.
inline POINT Centre(const RECT &r)
{
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace wmtest
