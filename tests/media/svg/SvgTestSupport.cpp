/*
 * Gives the SVG tests an animated drawing, a parent window that logs messages, and a way to read a
 * window's pixels. Messages reach the log through the window procedure, either sent directly or
 * dispatched by Pump, and tests then filter the log by message number. The log is shared by all
 * parent windows and is emptied whenever one is created or destroyed. The fixture sets the clock
 * before a test and releases the shared view and video objects after it.
 */
#include "SvgTestSupport.h"

#include "core/framework/Global.h"
#include "media/SvgView.h"
#include "platform/testing.h"

namespace svgt {

namespace {

// Kept at file level because the static window procedure has no object to store into. Creating a
// second ParentWindow therefore also discards what the first one recorded.
std::vector<RecordedMessage> g_received;

}  // namespace

std::string MovingSquare(const std::string &extra)
{
    // The square's x is 150 * t / 3000, so 50 after one second, and fill="freeze" holds it at 150
    // once the time is up. The xlink namespace is declared so that the extra markup may contain
    // links.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "width=\"200\" height=\"100\"><rect width=\"200\" height=\"100\" fill=\"white\"/>"
           "<rect x=\"0\" y=\"40\" width=\"20\" height=\"20\" fill=\"red\">"
           "<animate attributeName=\"x\" from=\"0\" to=\"150\" dur=\"3s\" fill=\"freeze\"/></rect>" +
           extra + "</svg>";
}

void Pump()
{
    MSG msg;
    // A null window takes messages for any window of this thread. The loop ends only when the
    // queue is empty, so messages posted while dispatching are handled too.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

ParentWindow::ParentWindow()
{
    g_received.clear();
    WNDCLASSW wc{};
    wc.lpfnWndProc = &ParentWindow::Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = u"SvgTestParent";
    // The class stays registered, so for later windows this call fails harmlessly and creation
    // uses the existing class.
    RegisterClassW(&wc);
    m_hwnd = CreateWindowExW(0, u"SvgTestParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr,
                             wc.hInstance, nullptr);
}

ParentWindow::~ParentWindow()
{
    if (m_hwnd)
        DestroyWindow(m_hwnd);
    g_received.clear();
}

std::vector<RecordedMessage> ParentWindow::Received(UINT msg) const
{
    std::vector<RecordedMessage> found;
    for (const RecordedMessage &m : g_received)
        if (m.msg == msg)
            found.push_back(m);
    return found;
}

LRESULT ParentWindow::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_SVG_PLAYEND || msg == WM_LBUTTONDOWN)
        g_received.push_back({msg, wParam, lParam, {}});
    if (msg == WM_SVG_EVENT) {
        // wParam points to the target text, which is copied now so that tests can compare it later
        // without relying on the sender's memory.
        g_received.push_back({msg, wParam, lParam, reinterpret_cast<LPCWSTR>(wParam)});
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

WindowPixels::WindowPixels(HWND hwnd)
{
    // On failure the size stays 0x0, so Color answers 0xFFFFFFFF for every position.
    RECT client{};
    if (!GetClientRect(hwnd, &client))
        return;
    m_width = client.right;
    m_height = client.bottom;
    // Rows are padded to 4 bytes: a width of 110 needs 330 bytes and takes 332.
    m_stride = (m_width * 3 + 3) & ~3;
    BITMAPINFO info{};
    // The negative height asks for top-down rows, so row y of the window is row y in memory.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), m_width, -m_height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    HDC windowDc = GetDC(hwnd);
    HDC memoryDc = CreateCompatibleDC(windowDc);
    void *bits = nullptr;
    HBITMAP section = CreateDIBSection(memoryDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memoryDc, section);
    BitBlt(memoryDc, 0, 0, m_width, m_height, windowDc, 0, 0, SRCCOPY);
    const BYTE *p = static_cast<const BYTE *>(bits);
    // Copied out before the section is deleted, since that frees the bits.
    m_bits.assign(p, p + static_cast<size_t>(m_stride) * m_height);
    SelectObject(memoryDc, old);
    DeleteObject(section);
    DeleteDC(memoryDc);
    ReleaseDC(hwnd, windowDc);
}

COLORREF WindowPixels::Color(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0xFFFFFFFF;
    const BYTE *p = m_bits.data() + static_cast<size_t>(y) * m_stride + static_cast<size_t>(x) * 3;
    return RGB(p[2], p[1], p[0]);
}

bool WindowPixels::IsRed(int x, int y) const
{
    const COLORREF color = Color(x, y);
    // Allows slight rounding in the drawn colour but rejects edge pixels blended with white, whose
    // green and blue are higher.
    return color != 0xFFFFFFFF && GetBValue(color) < 16 && GetGValue(color) < 16 && GetRValue(color) > 240;
}

int WindowPixels::FirstRedColumn(int y) const
{
    for (int x = 0; x < m_width; x++)
        if (IsRed(x, y))
            return x;
    return -1;
}

void SvgTest::SetUp()
{
    Test_DriveClock({2026, 3, 0, 2, 10, 0, 0, 0});
}

void SvgTest::TearDown()
{
    // The view goes first, and pumping comes last so that messages still queued do not reach the
    // next test.
    CSvgView::ReleaseInstance();
    QVR_Global::UninitVideoInstance();
    Pump();
}

std::u16string SvgTest::Place(const std::string &name, const std::string &bytes)
{
    device.WriteFile("My Documents/" + name, bytes);
    return u"\\My Documents\\" + Widen(name);
}

}  // namespace svgt
