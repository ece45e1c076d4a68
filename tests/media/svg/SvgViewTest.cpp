// The shared SVG view driven by the platform clock: its states, the frames
// its window shows, the end of the play time, resizing, panning and links.
#include "SvgTestSupport.h"
#include "media/SvgView.h"
#include "platform/testing.h"

namespace svgt {
namespace {

class SvgViewTest : public SvgTest {
protected:
    void SetUp() override
    {
        SvgTest::SetUp();
        ASSERT_NE(parent.Get(), nullptr);
        view = CSvgView::GetInstance(nullptr);
        ASSERT_NE(view, nullptr);
        view->SetParent(parent.Get());
        view->SetViewRect({0, 0, 200, 100});
        path = Place("moving.svg", MovingSquare());
    }

    void Advance(ULONGLONG ms)
    {
        Test_AdvanceClock(ms);
        Pump();
    }

    POINT ClientSize() const
    {
        RECT client{};
        GetClientRect(view->GetHwnd(), &client);
        return {client.right, client.bottom};
    }

    LRESULT Mouse(UINT msg, int x, int y) { return SendMessageW(view->GetHwnd(), msg, 0, MAKELPARAM(x, y)); }

    ParentWindow parent;
    CSvgView *view = nullptr;
    std::u16string path;
};

TEST_F(SvgViewTest, OpenPlayPauseAndCloseGiveTheStates)
{
    EXPECT_EQ(CSvgView::GetInstance(u"\\Windows\\"), view);  // one shared view
    EXPECT_EQ(view->GetState(), SVG_STATE_CLOSED);
    EXPECT_EQ(view->OpenFile(u"", 0), -1);
    EXPECT_EQ(view->OpenFile(u"\\My Documents\\none.svg", 0), -1);
    EXPECT_EQ(view->GetState(), SVG_STATE_CLOSED);

    ASSERT_EQ(view->OpenFile(path.c_str(), 0), 0);
    EXPECT_EQ(view->GetState(), SVG_STATE_OPEN);
    EXPECT_EQ(view->GetPlayTime(), 3000);
    EXPECT_EQ(view->GetHwnd(), nullptr);  // the window comes with playing

    ASSERT_EQ(view->Play(), 1);
    EXPECT_EQ(view->GetState(), SVG_STATE_PLAYING);
    ASSERT_TRUE(IsWindow(view->GetHwnd()));
    EXPECT_EQ(GetParent(view->GetHwnd()), parent.Get());
    WCHAR className[64] = {};
    GetClassNameW(view->GetHwnd(), className, 64);
    EXPECT_EQ(std::u16string(className), u"SVGViewWndClass");
    EXPECT_EQ(ClientSize().x, 200);
    EXPECT_EQ(ClientSize().y, 100);

    EXPECT_EQ(view->Pause(), 1);
    EXPECT_EQ(view->GetState(), SVG_STATE_PAUSED);
    EXPECT_EQ(view->Play(), 1);
    EXPECT_EQ(view->GetState(), SVG_STATE_PLAYING);

    const HWND window = view->GetHwnd();
    EXPECT_EQ(view->CloseFile(), 1);
    EXPECT_EQ(view->GetState(), SVG_STATE_CLOSED);
    EXPECT_EQ(view->GetPlayTime(), 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(view->CloseFile(), 1);

    // Playing a closed view opens the remembered drawing again.
    ASSERT_EQ(view->Play(), 1);
    EXPECT_EQ(view->GetState(), SVG_STATE_PLAYING);
    EXPECT_EQ(view->GetPlayTime(), 3000);
}

TEST_F(SvgViewTest, PlayingFollowsTheClockAndReportsTheEndOnce)
{
    ASSERT_EQ(view->OpenFile(path.c_str(), 0), 0);
    ASSERT_EQ(view->Play(), 1);
    EXPECT_EQ(WindowPixels(view->GetHwnd()).FirstRedColumn(50), 0);

    Advance(1000);
    EXPECT_EQ(WindowPixels(view->GetHwnd()).FirstRedColumn(50), 50);  // 150 * 1/3

    // Paused time does not count.
    ASSERT_EQ(view->Pause(), 1);
    Advance(5000);
    EXPECT_EQ(WindowPixels(view->GetHwnd()).FirstRedColumn(50), 50);
    EXPECT_TRUE(parent.Received(WM_SVG_PLAYEND).empty());
    ASSERT_EQ(view->Play(), 1);

    Advance(1950);  // at 2950 ms
    EXPECT_TRUE(parent.Received(WM_SVG_PLAYEND).empty());
    Advance(100);
    Pump();
    std::vector<RecordedMessage> ends = parent.Received(WM_SVG_PLAYEND);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].wParam, 0u);
    EXPECT_EQ(ends[0].lParam, 0);
    Advance(1000);
    Pump();
    EXPECT_EQ(parent.Received(WM_SVG_PLAYEND).size(), 1u);
    EXPECT_EQ(WindowPixels(view->GetHwnd()).FirstRedColumn(50), 150);
}

TEST_F(SvgViewTest, FramesAreShownOnlyWhenTheBufferMatchesTheWindow)
{
    ASSERT_EQ(view->OpenFile(path.c_str(), 0), 0);  // frame buffer 200x100
    view->SetViewRect({0, 0, 240, 120});             // window made at 240x120
    ASSERT_EQ(view->Play(), 1);
    ASSERT_EQ(ClientSize().x, 240);
    Advance(1000);
    EXPECT_EQ(WindowPixels(view->GetHwnd()).FirstRedColumn(50), -1);

    // The first resize after the change brings buffer and window together;
    // the view ends paused on the drawing.
    ASSERT_TRUE(MoveWindow(view->GetHwnd(), 0, 0, 220, 110, TRUE));
    EXPECT_EQ(view->GetState(), SVG_STATE_PAUSED);
    Pump();
    EXPECT_EQ(WindowPixels(view->GetHwnd()).FirstRedColumn(50), 50);
}

TEST_F(SvgViewTest, ResizeRules)
{
    // While closed: nothing, so the window later takes the view rectangle.
    view->OnSize(0, MAKELPARAM(300, 200));
    EXPECT_EQ(view->GetState(), SVG_STATE_CLOSED);
    ASSERT_EQ(view->OpenFile(path.c_str(), 0), 0);
    ASSERT_EQ(view->Play(), 1);
    EXPECT_EQ(ClientSize().x, 200);

    // The same size, or a side of 0: the view goes on playing.
    SendMessageW(view->GetHwnd(), WM_SIZE, 0, MAKELPARAM(200, 100));
    EXPECT_EQ(view->GetState(), SVG_STATE_PLAYING);
    SendMessageW(view->GetHwnd(), WM_SIZE, 0, MAKELPARAM(0, 100));
    EXPECT_EQ(view->GetState(), SVG_STATE_PLAYING);

    // Another size: new frames at that size, paused on the current drawing.
    Advance(1000);
    ASSERT_TRUE(MoveWindow(view->GetHwnd(), 0, 0, 160, 80, TRUE));
    EXPECT_EQ(view->GetState(), SVG_STATE_PAUSED);
    Advance(1000);
    WindowPixels shown(view->GetHwnd());
    EXPECT_EQ(shown.Width(), 160);
    EXPECT_EQ(shown.FirstRedColumn(50), 50);  // still at 1 s, drawn one unit a pixel
}

TEST_F(SvgViewTest, PanningStopsAtTheLimitAndMovesAgainWhenDraggedBack)
{
    ASSERT_EQ(view->OpenFile(path.c_str(), 0), 0);
    ASSERT_EQ(view->Play(), 1);
    ASSERT_EQ(view->Pause(), 1);
    view->SetInteractionMode(SVG_MODE_PAN);

    // Moving without the button down does not pan.
    Mouse(WM_MOUSEMOVE, 40, 40);
    EXPECT_EQ(view->GetPanTotal().x, 0);

    Mouse(WM_LBUTTONDOWN, 100, 50);
    Mouse(WM_MOUSEMOVE, 130, 50);
    EXPECT_EQ(view->GetPanTotal().x, 30);
    EXPECT_EQ(WindowPixels(view->GetHwnd()).FirstRedColumn(50), 30);

    struct Step {
        int x, y;
        LONG panX, panY;
    };
    const Step steps[] = {
        {5130, 50, 5030, 0},
        {10100, 50, 10000, 0},    // exactly at the limit
        {10150, 50, 10000, 0},    // past it: no move
        {10050, -9950, 9950, -10000},
        {10050, -9960, 9950, -10000},
        {10000, -9900, 9900, -9950},  // back inside on both axes
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.x);
        Mouse(WM_MOUSEMOVE, s.x, s.y);
        EXPECT_EQ(view->GetPanTotal().x, s.panX);
        EXPECT_EQ(view->GetPanTotal().y, s.panY);
    }
    Mouse(WM_LBUTTONUP, 0, 0);
    Mouse(WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(view->GetPanTotal().x, 9900);

    EXPECT_EQ(view->CloseFile(), 1);
    EXPECT_EQ(view->GetPanTotal().x, 0);
}

TEST_F(SvgViewTest, LinkTapAndKeysSendTheTargetToTheParent)
{
    const std::string link = "<a xlink:href=\"http://example.com/next\"><rect x=\"100\" y=\"0\" width=\"40\" "
                             "height=\"30\" fill=\"blue\"/></a>";
    const std::u16string linked = Place("link.svg", MovingSquare(link));
    struct Case {
        DWORD flags;
        size_t events;
    };
    for (const Case &c : {Case{0, 2}, Case{SVG_OPEN_DISPLAY_ONLY, 0}}) {
        SCOPED_TRACE(c.flags);
        ParentWindow owner;
        view->SetParent(owner.Get());
        ASSERT_EQ(view->OpenFile(linked.c_str(), c.flags), 0);
        ASSERT_EQ(view->Play(), 1);
        Mouse(WM_LBUTTONDOWN, 110, 10);
        Mouse(WM_LBUTTONUP, 110, 10);
        Mouse(WM_LBUTTONDOWN, 110, 10);  // down and up apart: no activation
        Mouse(WM_LBUTTONUP, 190, 90);
        SendMessageW(view->GetHwnd(), WM_KEYUP, VK_TAB, 0);
        SendMessageW(view->GetHwnd(), WM_KEYUP, VK_RETURN, 0);
        Pump();
        std::vector<RecordedMessage> events = owner.Received(WM_SVG_EVENT);
        ASSERT_EQ(events.size(), c.events);
        for (const RecordedMessage &e : events) {
            EXPECT_EQ(e.target, u"http://example.com/next");
            EXPECT_EQ(e.lParam, reinterpret_cast<LPARAM>(view));
        }
        // Every button press also reaches the parent as it came.
        std::vector<RecordedMessage> presses = owner.Received(WM_LBUTTONDOWN);
        ASSERT_EQ(presses.size(), 2u);
        EXPECT_EQ(presses[0].lParam, MAKELPARAM(110, 10));
        view->CloseFile();
    }
}

}  // namespace
}  // namespace svgt
