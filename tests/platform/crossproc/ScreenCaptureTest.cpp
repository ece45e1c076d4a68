// The screen image of another process of the device, asked for through one of
// its windows, and the frames that ask for it.
#include <signal.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "HelperProcess.h"
#include "platform/automation.h"
#include "platform/testing.h"
#include "support/TestDevice.h"

namespace {

// Posted to the helper with the new colour in wParam and a window of this process in lParam; that
// window accepts the same number back.
constexpr UINT kRecolour = WM_APP + 2;
constexpr COLORREF kHelperFill = RGB(30, 140, 220);
// Right and bottom are exclusive: the window is 50 by 60 and covers x 30 to 79 and y 40 to 99.
constexpr RECT kHelperRect{30, 40, 80, 100};

class ScreenCapture : public DeviceTest {
protected:
    void SetUp() override
    {
        // Position, size and colour travel as decimal text, here "30", "40", "50", "60" and the
        // COLORREF as one number.
        helper = std::make_unique<HelperProcess>(
            device.Root(), std::vector<std::string>{"tessaly-winhelper", "--paint", "CaptureHelper", "Painted",
                                                    std::to_string(kHelperRect.left), std::to_string(kHelperRect.top),
                                                    std::to_string(kHelperRect.right - kHelperRect.left),
                                                    std::to_string(kHelperRect.bottom - kHelperRect.top),
                                                    std::to_string(kHelperFill)});
        ASSERT_GT(helper->Pid(), 0);
        // A started process need not have its window yet, so the tests begin only once it can be
        // found.
        remote = WaitForWindow(u"CaptureHelper", u"Painted", kStartMs);
        ASSERT_NE(remote, nullptr);
    }

    // Its destructor kills the helper, so the process also goes when an assertion leaves a test
    // early.
    std::unique_ptr<HelperProcess> helper;
    HWND remote = nullptr;
};

// A visible popup of this process with its own class.
HWND CreateCaptureWindow(LPCWSTR className, WNDPROC proc, RECT rect)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = className;
    // Registration fails for a name this process has already registered, so each caller brings its
    // own class name.
    if (!RegisterClassW(&wc))
        return nullptr;
    return CreateWindowExW(0, className, u"", WS_POPUP | WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, nullptr, nullptr, nullptr, nullptr);
}

COLORREF PixelOf(const AUTO_SCREEN_IMAGE &image, int x, int y)
{
    // Rows follow each other without padding: in an image 240 wide, (55, 70) is element 70 * 240 +
    // 55 = 16855. Nothing checks the range, so callers must first know that the image has its full
    // size.
    return image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
}

// What the helper's process showed while it waited for this process.
HWND g_captureTarget = nullptr;
// A width of 0 means that no capture has arrived; the test resets the image and then polls that
// field.
AUTO_SCREEN_IMAGE g_pendingCapture;

LRESULT CaptureOnNoticeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kRecolour) {
        // The capture is taken inside the window procedure because the helper waits for it to
        // return; returning first would let the helper go on and paint by itself.
        Auto_CaptureProcessScreen(g_captureTarget, &g_pendingCapture);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST_F(ScreenCapture, AnotherProcessScreenShowsItsWindowWhereItIsWithWhatIsPendingPainted)
{
    // A window of this process at the same place is not on that process's
    // screen.
    HWND local = CreateCaptureWindow(u"CaptureNotice", CaptureOnNoticeProc, {0, 0, 200, 200});
    ASSERT_NE(local, nullptr);
    ASSERT_TRUE(ChangeWindowMessageFilterEx(local, kRecolour, MSGFLT_ALLOW, nullptr));

    AUTO_SCREEN_IMAGE image;
    ASSERT_TRUE(Auto_CaptureProcessScreen(remote, &image)) << GetLastError();
    ASSERT_EQ(image.width, GetSystemMetrics(SM_CXSCREEN));
    ASSERT_EQ(image.height, GetSystemMetrics(SM_CYSCREEN));
    ASSERT_EQ(image.pixels.size(), size_t(image.width) * size_t(image.height));
    const RECT &r = kHelperRect;
    // The inside points include the first and last covered pixels, (30,40) and (79,99). The
    // outside ones lie one pixel beyond the left, right and bottom edges: (29,40), (80,99) and
    // (30,100). A window shifted or resized by one pixel would fail.
    for (POINT in : {POINT{r.left, r.top}, POINT{r.right - 1, r.bottom - 1}, POINT{55, 70}})
        EXPECT_EQ(PixelOf(image, in.x, in.y), kHelperFill) << in.x << "," << in.y;
    for (POINT out : {POINT{r.left - 1, r.top}, POINT{r.right, r.bottom - 1}, POINT{r.left, r.bottom}})
        EXPECT_NE(PixelOf(image, out.x, out.y), kHelperFill) << out.x << "," << out.y;

    // The helper has only invalidated its new colour when it asks this
    // process back and waits: the capture taken then paints it first.
    const COLORREF recoloured = RGB(250, 120, 10);
    g_captureTarget = remote;
    g_pendingCapture = {};
    ASSERT_TRUE(PostMessageW(remote, kRecolour, recoloured, LPARAM(local)));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
    // This thread must keep retrieving messages, since the helper's call reaches
    // CaptureOnNoticeProc only while it does. Sleeping alone would leave both processes waiting.
    while (g_pendingCapture.width == 0 && std::chrono::steady_clock::now() < deadline) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        Sleep(5);
    }
    // After a timeout the width is still 0, and this assertion stops the test before PixelOf
    // indexes an empty vector.
    ASSERT_EQ(g_pendingCapture.width, image.width);
    EXPECT_EQ(PixelOf(g_pendingCapture, 55, 70), recoloured);
    EXPECT_TRUE(DestroyWindow(local));
}

LRESULT CaptureFloodProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != WM_PAINT)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HBRUSH brush = CreateSolidBrush(RGB(200, 30, 90));
    FillRect(dc, &ps.rcPaint, brush);
    DeleteObject(brush);
    EndPaint(hwnd, &ps);
    return 0;
}

std::string CaptureFileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(ScreenCapture, ForAWindowOfThisProcessItIsTheOwnScreenshot)
{
    // Covers x 10 to 69 and y 20 to 69. So (30,40) lies inside it, while (55,70) is just below it
    // yet within the helper's rectangle, which is what the last probe needs.
    HWND local = CreateCaptureWindow(u"CaptureLocal", CaptureFloodProc, {10, 20, 70, 70});
    ASSERT_NE(local, nullptr);
    // The new window's WM_PAINT is still pending; it must be handled before the capture for the
    // fill to be on the screen.
    Auto_RunUntilIdle();

    AUTO_SCREEN_IMAGE image;
    ASSERT_TRUE(Auto_CaptureProcessScreen(local, &image));
    ASSERT_EQ(image.width, GetSystemMetrics(SM_CXSCREEN));
    ASSERT_EQ(image.height, GetSystemMetrics(SM_CYSCREEN));
    // Counting gives one failure with a total instead of one for each differing pixel.
    int mismatches = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            mismatches += PixelOf(image, x, y) != Auto_GetScreenPixel(x, y);
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(PixelOf(image, 30, 40), RGB(200, 30, 90));
    EXPECT_NE(PixelOf(image, 55, 70), kHelperFill) << "the other process's window is not on this screen";

    std::string own = device.Root() + "/own.png";
    std::string through = device.Root() + "/through.png";
    ASSERT_TRUE(Auto_SaveScreenshot(own.c_str()));
    ASSERT_TRUE(Auto_SaveProcessScreenshot(local, through.c_str()));
    // Two unreadable files would both come back empty and compare equal, so one is checked for
    // content first.
    EXPECT_FALSE(CaptureFileBytes(own).empty());
    EXPECT_EQ(CaptureFileBytes(own), CaptureFileBytes(through));
    EXPECT_TRUE(DestroyWindow(local));
}

TEST_F(ScreenCapture, FailsForNoWindowNoPathAndAProcessThatDoesNotAnswer)
{
    AUTO_SCREEN_IMAGE image;
    SetLastError(0);
    EXPECT_FALSE(Auto_CaptureProcessScreen(remote, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(Auto_SaveProcessScreenshot(remote, ""));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(Auto_CaptureProcessScreen(nullptr, &image));

    // SIGSTOP leaves the process and its window in existence but unable to run, so the call has to
    // end by its own time limit. The bounds below accept 4.9 to just under 8 seconds.
    ASSERT_EQ(kill(helper->Pid(), SIGSTOP), 0);
    auto start = std::chrono::steady_clock::now();
    std::string path = device.Root() + "/stopped.png";
    SetLastError(0);
    EXPECT_FALSE(Auto_SaveProcessScreenshot(remote, path.c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
    auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(elapsed, 4900);
    EXPECT_LT(elapsed, 8000);
    EXPECT_NE(access(path.c_str(), F_OK), 0) << "no file without an image";

    // SIGKILL also ends a stopped process. With it reaped, the error changes from a timeout to an
    // invalid handle.
    helper->Kill();
    SetLastError(0);
    EXPECT_FALSE(Auto_CaptureProcessScreen(remote, &image));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
}

template <typename T>
T CaptureField(const std::string &reply, size_t offset)
{
    // Copying avoids any alignment demand on the offset; the caller must have checked that the
    // reply holds offset plus sizeof(T) bytes.
    T value{};
    std::memcpy(&value, reply.data() + offset, sizeof value);
    return value;
}

std::string CaptureFrame(uint32_t length, uint16_t version, uint64_t hwnd)
{
    // The frame is 16 bytes: length (4), version (2), the value 4 (2) and the handle (8). The
    // length does not count itself, so the right value is 12.
    std::string frame;
    AppendRaw(frame, length);
    AppendRaw(frame, version);
    AppendRaw(frame, uint16_t(4));
    AppendRaw(frame, hwnd);
    return frame;
}

TEST_F(ScreenCapture, CaptureFramesAreCheckedAndAnsweredWithTheSizesTheyCarry)
{
    uint64_t handle = uint64_t(uintptr_t(remote));
    // The upper half of the handle names the socket: 0x0000000200000010 leads to "run/p2".
    std::string path = device.Root() + "/run/p" + std::to_string(uint32_t(handle >> 32));
    // RawExchange would cut a longer path to fit the address and so try another socket.
    ASSERT_LT(path.size(), sizeof(sockaddr_un::sun_path));
    struct Case {
        const char *name;
        std::string frame;
    } dropped[] = {
        {"length short of the frame", CaptureFrame(8, 1, handle).substr(0, 12)},
        {"length beyond the frame", CaptureFrame(20, 1, handle)},
        {"frame short of the length", CaptureFrame(12, 1, handle).substr(0, 10)},
        {"other version", CaptureFrame(12, 2, handle)},
        {"huge length", CaptureFrame(0x7FFFFFFF, 1, handle)},
    };
    // RawExchange also returns an empty string when it cannot connect; the exchanges below,
    // answered on the same path, rule that out here.
    for (const Case &c : dropped)
        EXPECT_EQ(RawExchange(path, c.frame), "") << c.name;

    // A window the process does not have: status 2, no pixels.
    std::string none = RawExchange(path, CaptureFrame(12, 1, handle + 1));
    // A refusal is a complete frame too: the 4-byte length and the 12 bytes it counts.
    ASSERT_EQ(none.size(), 16u);
    EXPECT_EQ(CaptureField<uint32_t>(none, 0), 12u);
    EXPECT_EQ(CaptureField<uint16_t>(none, 6), 2);

    // Its window: the header's sizes, and exactly their pixels after it.
    std::string reply = RawExchange(path, CaptureFrame(12, 1, handle));
    ASSERT_GE(reply.size(), 16u);
    EXPECT_EQ(CaptureField<uint16_t>(reply, 4), 1) << "version";
    EXPECT_EQ(CaptureField<uint16_t>(reply, 6), 0) << "accepted";
    uint32_t width = CaptureField<uint32_t>(reply, 8);
    uint32_t height = CaptureField<uint32_t>(reply, 12);
    EXPECT_EQ(width, uint32_t(GetSystemMetrics(SM_CXSCREEN)));
    EXPECT_EQ(height, uint32_t(GetSystemMetrics(SM_CYSCREEN)));
    // A 240 by 320 screen would give a length of 12 + 307200 = 307212 and a reply of 307216 bytes.
    EXPECT_EQ(CaptureField<uint32_t>(reply, 0), 12 + width * height * 4);
    EXPECT_EQ(reply.size(), 16 + size_t(width) * height * 4);

    // The server goes on.
    AUTO_SCREEN_IMAGE image;
    EXPECT_TRUE(Auto_CaptureProcessScreen(remote, &image));
}

}  // namespace
