// The subclass on a form's host window: it brings the compose window to the
// front when the frame is sized or activated, and hands every message on to
// the frame's own procedure.
#include <map>

#include "FormsFixture.h"
#include "support/ClassWindow.h"

namespace forms_test {
namespace {

class HostSubclassTest : public ProviderFormsTest {
protected:
    static HWND ComposeWindow() { return FindWindowW(PRAVEL_COMPOSE_WND_CLASS, PRAVEL_COMPOSE_WND_TITLE); }

    // Handles every message already posted to this thread.
    static void DrainMessages() { PumpMessagesUntil([] { return true; }, std::chrono::milliseconds(0)); }
};

// A visible window that takes the front away from the forms.
class OtherWindow : public ClassWindow {
public:
    OtherWindow() : ClassWindow(u"FormsTestOther")
    {
        ShowWindow(Get(), SW_SHOW);
        SetForegroundWindow(Get());
    }
};

TEST_F(HostSubclassTest, SizingTheFrameBringsTheComposeWindowToTheFrontOnce)
{
    IMessageFormEx *form = nullptr;
    ASSERT_EQ(Compose(provider, &form), S_OK);
    HWND compose = ComposeWindow();
    ASSERT_NE(compose, nullptr);
    OtherWindow other;
    ASSERT_NE(GetForegroundWindow(), compose);
    const int sized = frame->Received(WM_SIZE);

    SendMessageW(frame->Get(), WM_SIZE, 0, MAKELPARAM(240, 294));
    EXPECT_TRUE(Pump([&] { return Count("Form.Activate") == 1; }));
    EXPECT_EQ(GetForegroundWindow(), compose);

    OtherWindow again;
    SendMessageW(frame->Get(), WM_SIZE, 0, MAKELPARAM(240, 294));
    DrainMessages();
    EXPECT_EQ(Count("Form.Activate"), 1u);
    EXPECT_NE(GetForegroundWindow(), compose);
    EXPECT_EQ(frame->Received(WM_SIZE), sized + 2);
    form->Release();
}

TEST_F(HostSubclassTest, ActivatingTheFrameHidesItsBarAndActivatesTheComposeWindow)
{
    IMessageFormEx *form = nullptr;
    ASSERT_EQ(Compose(provider, &form), S_OK);
    OtherWindow other;
    ASSERT_TRUE(IsWindowVisible(frame->Bar()));
    const int activations = frame->Received(WM_ACTIVATE);

    SetForegroundWindow(frame->Get());

    EXPECT_GT(frame->Received(WM_ACTIVATE), activations);
    EXPECT_FALSE(IsWindowVisible(frame->Bar()));
    EXPECT_EQ(GetForegroundWindow(), ComposeWindow());
    form->Release();
}

// With the subclass saved as the frame's own procedure, a message would go
// round without end.
TEST_F(HostSubclassTest, ASecondFormOnTheFrameKeepsTheFramesOwnProcedure)
{
    const LONG_PTR own = GetWindowLongPtrW(frame->Get(), GWLP_WNDPROC);
    IMessageFormEx *form = nullptr;
    ASSERT_EQ(Compose(provider, &form), S_OK);
    const LONG_PTR subclass = GetWindowLongPtrW(frame->Get(), GWLP_WNDPROC);
    EXPECT_NE(subclass, own);
    EXPECT_EQ(form->CloseForm(FALSE), S_OK);
    form->Release();

    ASSERT_EQ(Read(provider, &form), S_OK);

    EXPECT_EQ(GetWindowLongPtrW(frame->Get(), GWLP_WNDPROC), subclass);
    SendMessageW(frame->Get(), WM_APP + 5, 0, 0);
    EXPECT_EQ(frame->Received(WM_APP + 5), 1);
    form->Release();
}

std::map<UINT, int> g_standInMessages;

LRESULT StandInProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    ++g_standInMessages[msg];
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A window of the compose form's class and title that records its messages.
class StandInComposeWindow {
public:
    StandInComposeWindow()
    {
        g_standInMessages.clear();
        WNDCLASSW wc{};
        wc.lpfnWndProc = StandInProc;
        wc.lpszClassName = PRAVEL_COMPOSE_WND_CLASS;
        RegisterClassW(&wc);
        m_hwnd = CreateWindowExW(0, PRAVEL_COMPOSE_WND_CLASS, PRAVEL_COMPOSE_WND_TITLE, WS_POPUP | WS_VISIBLE, 0, 0,
                                 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    ~StandInComposeWindow()
    {
        DestroyWindow(m_hwnd);
        UnregisterClassW(PRAVEL_COMPOSE_WND_CLASS, nullptr);
    }
    StandInComposeWindow(const StandInComposeWindow &) = delete;
    StandInComposeWindow &operator=(const StandInComposeWindow &) = delete;

    HWND Get() const { return m_hwnd; }

private:
    HWND m_hwnd = nullptr;
};

TEST_F(HostSubclassTest, WhileAnUnloadIsHeldTheSubclassOnlyHandsMessagesOn)
{
    IMessageFormEx *form = nullptr;
    ASSERT_EQ(Compose(provider, &form), S_OK);
    form->Release();
    ASSERT_TRUE(Pump([&] { return Unloaded(); }));
    StandInComposeWindow compose;
    ASSERT_EQ(ComposeWindow(), compose.Get());
    OtherWindow other;
    // The frame was active again when the form's window went.
    ShowWindow(frame->Bar(), SW_SHOW);
    const int sized = frame->Received(WM_SIZE);
    const int activated = frame->Received(WM_ACTIVATE);

    SendMessageW(frame->Get(), WM_SIZE, 0, MAKELPARAM(240, 294));
    SetForegroundWindow(frame->Get());
    DrainMessages();

    EXPECT_EQ(g_standInMessages[WM_MMS_ACTIVATE_FORM], 0);
    EXPECT_TRUE(IsWindowVisible(frame->Bar()));
    EXPECT_EQ(GetForegroundWindow(), frame->Get());
    EXPECT_EQ(frame->Received(WM_SIZE), sized + 1);
    EXPECT_GT(frame->Received(WM_ACTIVATE), activated);
}

}  // namespace
}  // namespace forms_test
