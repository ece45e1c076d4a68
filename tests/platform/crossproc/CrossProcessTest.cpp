// Windows of another process on the same device: finding them, the calls
// that work on them, and what messages may cross.
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "HelperProcess.h"
#include "core/framework/BaseWnd.h"
#include "platform/testing.h"
#include "support/TestDevice.h"

namespace {

// Each test starts a helper process with its own window, then reaches that window from this
// process through the ordinary window calls. SetUp waits until the window can be found, so the
// tests begin with a valid remote handle. The helper prints a line for messages it receives, and
// reading those lines back shows what crossed and in what order. Return values are often 0 both
// for success and for refusal, so tests clear the last error first and then read it. A few tests
// go beneath the window calls, to signals, /proc and the raw socket.
constexpr UINT kAllowed = WM_APP + 1;

// The upper half of a handle tells which process owns the window. It differs between the two
// processes and also names the owner's entry under run, as in "p" followed by the serial.
uint32_t SerialOf(HWND hwnd)
{
    return uint32_t(uintptr_t(hwnd) >> 32);
}

// Must match the helper's printed format: three decimals with single spaces. wParam is unsigned
// and lParam signed, so -5 stays "-5".
std::string Line(UINT msg, unsigned long long wParam, long long lParam)
{
    return std::to_string(msg) + " " + std::to_string(wParam) + " " + std::to_string(lParam);
}

// A steady clock keeps the timing checks independent of changes to the wall time.
long long ElapsedMs(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

class CrossProcess : public DeviceTest {
protected:
    void SetUp() override
    {
        helper = std::make_unique<HelperProcess>(device.Root(), "CrossHelper", "Helper Title", kAllowed, kAllowed);
        ASSERT_GT(helper->Pid(), 0);
        // The helper creates its window in its own time, so a single lookup could come too early.
        // A failed assertion in SetUp keeps the test body from running with a null handle.
        remote = WaitForWindow(u"CrossHelper", u"Helper Title", kStartMs);
        ASSERT_NE(remote, nullptr);
    }

    std::unique_ptr<HelperProcess> helper;
    HWND remote = nullptr;
};

TEST_F(CrossProcess, FindsTheOtherProcessWindowAndReadsItsRow)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"CrossLocal";
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND local = CreateWindowExW(0, u"CrossLocal", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(local, nullptr);
    // The serials are what keep handles of two processes apart.
    EXPECT_NE(SerialOf(local), SerialOf(remote));
    EXPECT_NE(SerialOf(remote), 0u);

    struct stat st{};
    ASSERT_EQ(stat((device.Root() + "/run").c_str(), &st), 0);
    // Only the owning user may enter the directory; the mask drops the file type bits from the
    // mode.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Class without case, title exactly; NULL matches any title.
    EXPECT_EQ(FindWindowW(u"crosshelper", u"Helper Title"), remote);
    EXPECT_EQ(FindWindowW(u"CROSSHELPER", nullptr), remote);
    EXPECT_EQ(FindWindowW(nullptr, u"Helper Title"), remote);
    EXPECT_EQ(FindWindowW(u"CrossHelper", u"helper title"), nullptr);
    // An empty title is not a wildcard like NULL: it asks for a window whose title is empty.
    EXPECT_EQ(FindWindowW(u"CrossHelper", u""), nullptr);
    // This process's windows come first.
    EXPECT_EQ(FindWindowW(nullptr, nullptr), local);

    EXPECT_TRUE(IsWindow(remote));
    WCHAR text[64];
    // Lengths are returned without the terminator.
    EXPECT_EQ(GetClassNameW(remote, text, 64), 11);
    EXPECT_EQ(std::u16string(text), u"CrossHelper");
    // The limit counts the terminator, so 7 leaves room for the six characters of "Helper".
    EXPECT_EQ(GetWindowTextW(remote, text, 7), 6);
    EXPECT_EQ(std::u16string(text), u"Helper");
    DWORD pid = 0;
    EXPECT_NE(GetWindowThreadProcessId(remote, &pid), 0u);
    EXPECT_EQ(pid, DWORD(helper->Pid()));
    EXPECT_TRUE(DestroyWindow(local));
}

TEST_F(CrossProcess, OtherCallsRefuseARemoteHandle)
{
    RECT rect;
    // Lambdas without captures convert to plain function pointers, so calls with different
    // signatures fit in one table, each reduced to whether it returned non-zero.
    struct Case {
        const char *name;
        bool (*call)(HWND, RECT *);
    } cases[] = {
        {"GetWindowRect", [](HWND h, RECT *r) { return GetWindowRect(h, r) != 0; }},
        {"ShowWindow", [](HWND h, RECT *) { return ShowWindow(h, SW_HIDE) != 0; }},
        {"DestroyWindow", [](HWND h, RECT *) { return DestroyWindow(h) != 0; }},
        {"SetWindowTextW", [](HWND h, RECT *) { return SetWindowTextW(h, u"x") != 0; }},
        {"GetWindowLongW", [](HWND h, RECT *) { return GetWindowLongW(h, GWL_STYLE) != 0; }},
        {"EnableWindow", [](HWND h, RECT *) { return EnableWindow(h, FALSE) != 0; }},
    };
    for (const Case &c : cases) {
        // Zero is also an ordinary result, for instance from ShowWindow on a hidden window, so the
        // error code is what proves the refusal.
        SetLastError(0);
        EXPECT_FALSE(c.call(remote, &rect)) << c.name;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE)) << c.name;
    }
    // The window is untouched.
    WCHAR text[64];
    // Twelve characters are still "Helper Title" in length, where a SetWindowTextW that got
    // through would have left one.
    EXPECT_EQ(GetWindowTextW(remote, text, 64), 12);
    EXPECT_TRUE(IsWindow(remote));
}

TEST_F(CrossProcess, AllowedMessagesArriveIntactAndInOrder)
{
    // Wider than 32 bits, so a value cut to 32 bits on the way would change both the answer and
    // the printed line.
    const unsigned long long wide = 0x123456789AULL;
    // The helper answers with the sum of the two parameters, which shows that the result travels
    // back as well.
    EXPECT_EQ(SendMessageW(remote, kAllowed, WPARAM(wide), LPARAM(-5)), LRESULT(wide - 5));
    EXPECT_EQ(helper->ReadLine(kStartMs), Line(kAllowed, wide, -5));

    // All twenty are posted before any line is read, so the helper may have several waiting and
    // still has to keep their order.
    for (int i = 1; i <= 20; ++i)
        ASSERT_TRUE(PostMessageW(remote, kAllowed, WPARAM(i), LPARAM(-i))) << i;
    for (int i = 1; i <= 20; ++i)
        ASSERT_EQ(helper->ReadLine(kStartMs), Line(kAllowed, i, -i));

    // The fixed set needs no opt-in.
    EXPECT_TRUE(PostMessageW(remote, WM_COMMAND, 7, 0));
    EXPECT_EQ(helper->ReadLine(kStartMs), Line(WM_COMMAND, 7, 0));
    SetLastError(0);
    EXPECT_EQ(SendMessageW(remote, WM_NULL, 0, 0), 0);
    // WM_NULL answers 0 even when delivered; the untouched error code tells it from a refusal.
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_TRUE(PostMessageW(remote, WM_CLOSE, 0, 0));
    // WM_CLOSE lets the helper end by itself with exit code 0, after which its window must no
    // longer be found.
    EXPECT_EQ(helper->Wait(kStartMs), 0);
    EXPECT_EQ(FindWindowW(u"CrossHelper", nullptr), nullptr);
}

TEST_F(CrossProcess, MessagesTheWindowDidNotAllowAreRefused)
{
    // An address in this process means nothing in another, so the messages that carry this buffer
    // must not cross. The first case carries plain numbers and shows that allowing one message
    // does not allow its neighbour.
    WCHAR buffer[16] = u"pointer";
    struct Case {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    } cases[] = {
        {kAllowed + 1, 1, 2},
        {WM_SETTEXT, 0, LPARAM(buffer)},
        {WM_GETTEXT, 16, LPARAM(buffer)},
        {WM_SETTINGCHANGE, 0, LPARAM(buffer)},
    };
    for (const Case &c : cases) {
        SetLastError(0);
        EXPECT_EQ(SendMessageW(remote, c.msg, c.wParam, c.lParam), 0) << c.msg;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED)) << c.msg;
        SetLastError(0);
        EXPECT_FALSE(PostMessageW(remote, c.msg, c.wParam, c.lParam)) << c.msg;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED)) << c.msg;
    }
    // Nothing reached it: the next thing it prints is what it was allowed.
    EXPECT_TRUE(PostMessageW(remote, kAllowed, 3, 4));
    // A refused message that had slipped through would have been printed ahead of this line.
    EXPECT_EQ(helper->ReadLine(kStartMs), Line(kAllowed, 3, 4));
    WCHAR text[64];
    EXPECT_EQ(GetWindowTextW(remote, text, 64), 12);
    EXPECT_EQ(std::u16string(text), u"Helper Title");
}

// Multiplies, where the helper adds, so the value shows which side computed it.
LRESULT MultiplyingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kAllowed)
        return LRESULT(wParam) * lParam;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The helper answers by sending to our window first: our send runs that
// message while it waits.
TEST_F(CrossProcess, ASendWaitingForItsAnswerRunsWhatIsSentToItsWindows)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = MultiplyingProc;
    wc.lpszClassName = u"CrossAnswering";
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND local =
        CreateWindowExW(0, u"CrossAnswering", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(local, nullptr);
    // The filter belongs to the receiving window, so this process must open its own window before
    // the helper can send to it.
    ASSERT_TRUE(ChangeWindowMessageFilterEx(local, kAllowed, MSGFLT_ALLOW, nullptr));
    // The handle in lParam tells the helper where to send. This thread is blocked in its own send
    // at that moment, so the answer can arrive only if the waiting send also runs incoming ones.
    EXPECT_EQ(SendMessageW(remote, WM_COMMAND, 2, LPARAM(local)), 56);

    // Without the opt-in the helper's send is refused.
    ASSERT_TRUE(ChangeWindowMessageFilterEx(local, kAllowed, MSGFLT_DISALLOW, nullptr));
    EXPECT_EQ(SendMessageW(remote, WM_COMMAND, 2, LPARAM(local)), 0);
    EXPECT_TRUE(DestroyWindow(local));
}

TEST_F(CrossProcess, TheDeviceTableFollowsATitleChange)
{
    // A send returns after the helper has handled the message, so the new title can be looked up
    // at once without polling.
    SendMessageW(remote, WM_COMMAND, 1, 0);
    EXPECT_EQ(FindWindowW(u"CrossHelper", u"Renamed"), remote);
    EXPECT_EQ(FindWindowW(u"CrossHelper", u"Helper Title"), nullptr);
    WCHAR text[64];
    EXPECT_EQ(GetWindowTextW(remote, text, 64), 7);
    EXPECT_EQ(std::u16string(text), u"Renamed");
}

TEST_F(CrossProcess, AKilledProcessWindowIsGone)
{
    helper->Kill();
    auto start = std::chrono::steady_clock::now();
    SetLastError(0);
    EXPECT_EQ(SendMessageW(remote, kAllowed, 1, 2), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
    // Shorter than the time an unanswered send waits, give or take its margin, so the failure
    // comes from noticing that the process is gone.
    EXPECT_LT(ElapsedMs(start), 5000);
    EXPECT_FALSE(IsWindow(remote));
    EXPECT_FALSE(PostMessageW(remote, kAllowed, 1, 2));
    EXPECT_EQ(FindWindowW(u"CrossHelper", nullptr), nullptr);
    EXPECT_FALSE(std::ifstream(device.Root() + "/run/p" + std::to_string(SerialOf(remote))).good());
}

TEST_F(CrossProcess, AKilledProcessNotYetReapedHasNoWindows)
{
    // A bare signal, without waiting for the child, leaves it as a zombie: dead, but with its
    // process id still in use.
    ASSERT_EQ(kill(helper->Pid(), SIGKILL), 0);
    const std::string stat = "/proc/" + std::to_string(helper->Pid()) + "/stat";
    // The state letter follows the program name in parentheses, as in "123 (name) Z". The name may
    // itself contain a parenthesis, so the search starts from the end. An unreadable file gives an
    // empty line and counts as not yet a zombie.
    auto zombie = [&] {
        std::string line;
        std::getline(std::ifstream(stat), line);
        size_t close = line.rfind(')');
        return close != std::string::npos && line.compare(close, 3, ") Z") == 0;
    };
    const auto start = std::chrono::steady_clock::now();
    // The signal takes effect some time after kill returns, hence the polling with a limit.
    while (!zombie() && ElapsedMs(start) < kStartMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(zombie());

    // Checking that the process id exists is not enough here, because a zombie still has one.
    EXPECT_FALSE(IsWindow(remote));
    EXPECT_EQ(FindWindowW(u"CrossHelper", nullptr), nullptr);
    helper->Kill();
}

TEST_F(CrossProcess, ASendNobodyAnswersTimesOut)
{
    // A stopped process still exists and keeps its window, but cannot answer, so the send has to
    // run into its time limit.
    ASSERT_EQ(kill(helper->Pid(), SIGSTOP), 0);
    auto start = std::chrono::steady_clock::now();
    SetLastError(0);
    EXPECT_EQ(SendMessageW(remote, kAllowed, 1, 2), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
    long long elapsed = ElapsedMs(start);
    // Allows a little less than five seconds for timer rounding, and a wide margin above for a
    // busy machine.
    EXPECT_GE(elapsed, 4900);
    EXPECT_LT(elapsed, 8000);
}

// A post frame for the helper's window, with the length and version given.
std::string PostFrame(uint32_t length, uint16_t version, HWND hwnd, UINT msg)
{
    // The frame is 40 bytes: length 4, version 2, kind 2, handle 8, message 4, a zero 4, then 8
    // each for wParam 5 and lParam 6. The length field does not count itself, so a correct one is
    // 36.
    std::string frame;
    AppendRaw(frame, length);
    AppendRaw(frame, version);
    AppendRaw(frame, uint16_t(1));
    AppendRaw(frame, uint64_t(uintptr_t(hwnd)));
    AppendRaw(frame, uint32_t(msg));
    AppendRaw(frame, uint32_t(0));
    AppendRaw(frame, uint64_t(5));
    AppendRaw(frame, uint64_t(6));
    return frame;
}

TEST_F(CrossProcess, MalformedFramesAreDroppedAndTheServerGoesOn)
{
    std::string path = device.Root() + "/run/p" + std::to_string(SerialOf(remote));
    // Strictly less, as the fixed array must also hold the terminator.
    ASSERT_LT(path.size(), sizeof(sockaddr_un::sun_path));
    std::string notice;
    // The fields after the length add up to exactly 24, so the outer length is right and only a
    // check of the inner character count can reject this frame.
    AppendRaw(notice, uint32_t(24));
    AppendRaw(notice, uint16_t(1));
    AppendRaw(notice, uint16_t(3));
    AppendRaw(notice, uint32_t(0x80000002));
    AppendRaw(notice, uint32_t(0));
    AppendRaw(notice, uint32_t(0));
    AppendRaw(notice, uint16_t(500));  // key characters the frame does not hold
    AppendRaw(notice, uint16_t(0));
    AppendRaw(notice, uint32_t(0));
    // Each frame breaks one rule, most by a wrong length or a cut: "truncated length" has 2 of the
    // 4 length bytes, and "frame short of the length" sends 30 of 40. The explicit size in the
    // former keeps its zero byte.
    struct Case {
        const char *name;
        std::string frame;
    } cases[] = {
        {"empty", ""},
        {"truncated length", std::string("\x24\x00", 2)},
        {"huge length", PostFrame(0x7FFFFFFF, 1, remote, kAllowed)},
        {"length short of the frame", PostFrame(20, 1, remote, kAllowed)},
        {"frame short of the length", PostFrame(36, 1, remote, kAllowed).substr(0, 30)},
        {"other version", PostFrame(36, 2, remote, kAllowed)},
        {"unknown kind", [] {
             std::string f = PostFrame(36, 1, nullptr, 0);
             // Byte 6 is the first byte of the kind, after four bytes of length and two of
             // version.
             f[6] = 9;
             return f;
         }()},
        {"notice sizes beyond the frame", notice},
    };
    // An empty reply means the frame was dropped unanswered. The cases share one running server,
    // so each also tests that it survived the one before.
    for (const Case &c : cases)
        EXPECT_EQ(RawExchange(path, c.frame), "") << c.name;

    // A well-formed frame is answered: accepted, and it arrives.
    std::string reply = RawExchange(path, PostFrame(36, 1, remote, kAllowed));
    ASSERT_EQ(reply.size(), 16u);
    EXPECT_EQ(reply[6], 0) << "status accepted";
    EXPECT_EQ(helper->ReadLine(kStartMs), Line(kAllowed, 5, 6));
    // The ordinary route still works afterwards: 2 + 3 = 5.
    EXPECT_EQ(SendMessageW(remote, kAllowed, 2, 3), 5);
}

// A class is this process's: another process's window of that class does not
// keep the framework from registering it afresh.
TEST_F(CrossProcess, AnotherProcessWindowDoesNotStopClassRegistration)
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.lpszClassName = u"CrossHelper";
    // Registered first with another procedure, so the framework finds the name taken in this
    // process and has to replace it.
    ASSERT_NE(RegisterClassW(&wc), 0);

    CBaseWnd wnd;
    wc.lpfnWndProc = CBaseWnd::GetWindowProc();
    EXPECT_TRUE(wnd.RegisterClass(&wc));
    WNDCLASSW now{};
    ASSERT_TRUE(GetClassInfoW(instance, u"CrossHelper", &now));
    // The return value alone would not show a replacement; the procedure now stored for the class
    // does.
    EXPECT_EQ(now.lpfnWndProc, CBaseWnd::GetWindowProc());
}

}  // namespace
