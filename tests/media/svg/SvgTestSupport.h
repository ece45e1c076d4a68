// Drawings written into the test device, a parent window that records what
// the SVG view tells it, and the pixels a window shows.
#pragma once

#include <string>
#include <vector>

#include "platform/windows.h"
#include "support/TestDevice.h"
#include "tools/common/Utf8.h"

namespace svgt {


// A 200x100 drawing with a red 20x20 square at (0, 40) on white, moved
// right by 150 over 3 s; `extra` goes before the closing tag.
std::string MovingSquare(const std::string &extra = "");

// Takes and dispatches every message of this thread that is waiting.
void Pump();

struct RecordedMessage {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    std::u16string target;  // the link target of WM_SVG_EVENT
};

// A top-level window that records the messages the view sends or posts.
class ParentWindow {
public:
    ParentWindow();
    ~ParentWindow();
    ParentWindow(const ParentWindow &) = delete;
    ParentWindow &operator=(const ParentWindow &) = delete;

    HWND Get() const { return m_hwnd; }
    std::vector<RecordedMessage> Received(UINT msg) const;

private:
    static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    HWND m_hwnd;
};

// What a window shows, read back from its device context.
class WindowPixels {
public:
    explicit WindowPixels(HWND hwnd);
    bool IsRed(int x, int y) const;
    // The pixel's colour; 0xFFFFFFFF outside the window.
    COLORREF Color(int x, int y) const;
    // The first red column of row y, -1 when none.
    int FirstRedColumn(int y) const;
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    std::vector<BYTE> m_bits;  // top-down B,G,R rows
    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
};

class SvgTest : public DeviceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file into "\My Documents" and returns its device path.
    std::u16string Place(const std::string &name, const std::string &bytes);
    std::string Host(const std::string &name) const { return device.Host("My Documents/" + name); }
};

}  // namespace svgt
