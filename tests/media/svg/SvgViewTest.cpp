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

TEST_F(SvgViewTest, StopGoesBackToTheStartAndPlayPlaysFromThere)
{
    EXPECT_EQ(view->Stop(), 0);  // no player yet
    ASSERT_EQ(view->OpenFile(path.c_str(), 0), 0);
    ASSERT_EQ(view->Play(), 1);
    Advance(3100);
    ASSERT_EQ(parent.Received(WM_SVG_PLAYEND).size(), 1u);
    ASSERT_EQ(view->EnterPanMode(), 1);
    Mouse(WM_LBUTTONDOWN, 100, 50);

    ASSERT_EQ(view->Stop(), 1);
    EXPECT_EQ(view->GetState(), SVG_STATE_STOPPED);
    EXPECT_EQ(view->GetInteractionMode(), SVG_MODE_DRAWING);
    Mouse(WM_MOUSEMOVE, 130, 50);  // the press before the stop drags nothing
    EXPECT_EQ(view->GetPanTotal().x, 0);
    ASSERT_TRUE(IsWindow(view->GetHwnd()));  // the drawing stays open and shown
    EXPECT_EQ(view->GetPlayTime(), 3000);
    EXPECT_EQ(WindowPixels(view->GetHwnd()).FirstRedColumn(50), 0);
    Advance(1000);
    EXPECT_EQ(WindowPixels(view->GetHwnd()).FirstRedColumn(50), 0);
    EXPECT_EQ(view->Stop(), 1);
    EXPECT_EQ(view->Pause(), 1);
    EXPECT_EQ(view->GetState(), SVG_STATE_STOPPED);

    ASSERT_EQ(view->Play(), 1);
    EXPECT_EQ(view->GetState(), SVG_STATE_PLAYING);
    Advance(1000);
    EXPECT_EQ(WindowPixels(view->GetHwnd()).FirstRedColumn(50), 50);
    // Played through again, the end is reported again.
    Advance(2100);
    EXPECT_EQ(parent.Received(WM_SVG_PLAYEND).size(), 2u);

    // Paused, then stopped: back at the start too.
    ASSERT_EQ(view->Pause(), 1);
    ASSERT_EQ(view->Stop(), 1);
    EXPECT_EQ(WindowPixels(view->GetHwnd()).FirstRedColumn(50), 0);

    // A closed drawing cannot be stopped.
    view->CloseFile();
    EXPECT_EQ(view->Stop(), 0);
    EXPECT_EQ(view->GetState(), SVG_STATE_CLOSED);
}

TEST_F(SvgViewTest, ZoomAndPanModeNeedADrawingThatHasPlayed)
{
    struct Step {
        const char *name;
        int (*act)(CSvgView *, const std::u16string &);
        int state;
        int zoom, pan;  // results of one zoom in and of entering pan mode
    };
    const Step steps[] = {
        {"closed", [](CSvgView *, const std::u16string &) { return 1; }, SVG_STATE_CLOSED, 0, 0},
        {"opened", [](CSvgView *v, const std::u16string &p) { return v->OpenFile(p.c_str(), 0) + 1; },
         SVG_STATE_OPEN, 0, 0},
        {"playing", [](CSvgView *v, const std::u16string &) { return v->Play(); }, SVG_STATE_PLAYING, 1, 1},
        {"paused", [](CSvgView *v, const std::u16string &) { return v->Pause(); }, SVG_STATE_PAUSED, 1, 1},
        {"stopped", [](CSvgView *v, const std::u16string &) { return v->Stop(); }, SVG_STATE_STOPPED, 1, 1},
    };
    int step = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        ASSERT_EQ(s.act(view, path), 1);
        ASSERT_EQ(view->GetState(), s.state);
        EXPECT_EQ(view->Zoom(TRUE), s.zoom);
        step += s.zoom;
        EXPECT_EQ(view->GetZoomStep(), step);
        EXPECT_EQ(view->EnterPanMode(), s.pan);
        EXPECT_EQ(view->GetInteractionMode(), s.pan ? SVG_MODE_PAN : SVG_MODE_DRAWING);
        // A zoom ends pan mode, as leaving it does.
        if (view->Zoom(FALSE))
            step--;
        EXPECT_EQ(view->GetInteractionMode(), SVG_MODE_DRAWING);
        view->LeavePanMode();
        EXPECT_EQ(view->GetInteractionMode(), SVG_MODE_DRAWING);
    }
    EXPECT_EQ(view->GetZoomStep(), 0);
}

TEST_F(SvgViewTest, ZoomStepsStopAtFourEitherWayAndClosingForgetsThem)
{
    ASSERT_EQ(view->OpenFile(path.c_str(), 0), 0);
    ASSERT_EQ(view->Play(), 1);
    Advance(1000);  // the square at 50..69, 40..59
    ASSERT_EQ(view->Pause(), 1);

    for (int step = 1; step <= 4; step++) {
        EXPECT_TRUE(view->CanZoom(TRUE));
        EXPECT_EQ(view->Zoom(TRUE), 1);
        EXPECT_EQ(view->GetZoomStep(), step);
        if (step == 2) {
            // Twice the size about the view's centre (100, 50).
            WindowPixels shown(view->GetHwnd());
            EXPECT_EQ(shown.FirstRedColumn(50), 0);
            EXPECT_TRUE(shown.IsRed(39, 31));
            EXPECT_FALSE(shown.IsRed(41, 50));
            EXPECT_FALSE(shown.IsRed(20, 28));
        }
    }
    EXPECT_FALSE(view->CanZoom(TRUE));
    EXPECT_EQ(view->Zoom(TRUE), 0);
    EXPECT_EQ(view->GetZoomStep(), 4);

    for (int step = 3; step >= -4; step--) {
        EXPECT_TRUE(view->CanZoom(FALSE));
        EXPECT_EQ(view->Zoom(FALSE), 1);
        EXPECT_EQ(view->GetZoomStep(), step);
    }
    EXPECT_FALSE(view->CanZoom(FALSE));
    EXPECT_TRUE(view->CanZoom(TRUE));
    EXPECT_EQ(view->Zoom(FALSE), 0);
    EXPECT_EQ(view->GetZoomStep(), -4);

    // Stopping keeps the zoom; closing forgets it, and the drawing opened
    // again plays at its own size.
    ASSERT_EQ(view->Stop(), 1);
    EXPECT_EQ(view->GetZoomStep(), -4);
    view->CloseFile();
    EXPECT_EQ(view->GetZoomStep(), 0);
    EXPECT_TRUE(view->CanZoom(FALSE));
    ASSERT_EQ(view->OpenFile(path.c_str(), 0), 0);
    ASSERT_EQ(view->Play(), 1);
    Advance(1000);
    EXPECT_EQ(WindowPixels(view->GetHwnd()).FirstRedColumn(50), 50);
}

TEST_F(SvgViewTest, LayoutSetsOwnerRectangleAndBackground)
{
    ParentWindow owner;
    view->SetLayout(owner.Get(), 10, 20, 110, 120, RGB(0, 0, 255));
    ASSERT_EQ(view->OpenFile(path.c_str(), SVG_OPEN_FIT), 0);
    ASSERT_EQ(view->Play(), 1);
    EXPECT_EQ(GetParent(view->GetHwnd()), owner.Get());
    RECT placed{};
    GetWindowRect(view->GetHwnd(), &placed);
    MapWindowPoints(nullptr, owner.Get(), reinterpret_cast<POINT *>(&placed), 2);
    EXPECT_EQ(placed.left, 10);
    EXPECT_EQ(placed.top, 20);
    EXPECT_EQ(placed.right, 110);
    EXPECT_EQ(placed.bottom, 120);
    // The drawing fitted into the square leaves bands of the background.
    WindowPixels shown(view->GetHwnd());
    EXPECT_EQ(shown.Color(50, 5), RGB(0, 0, 255));
    EXPECT_EQ(shown.Color(90, 50), RGB(255, 255, 255));
}

TEST_F(SvgViewTest, BindingRefusesStopAndZoomWithoutTheirEntries)
{
    CSvgPlayerLib &library = CSvgPlayerLib::Instance();
    int player = 0;
    ASSERT_TRUE(library.IsLoaded());  // by the view
    EXPECT_EQ(library.Stop(nullptr), -1);
    EXPECT_EQ(library.ZoomByPoint(nullptr, 0, 0, 1), -1);
    CSvgView::ReleaseInstance();
    EXPECT_EQ(library.Stop(&player), -1);
    EXPECT_EQ(library.ZoomByPoint(&player, 0, 0, 1), -1);
    // Another library: the entries are missing.
    ASSERT_TRUE(library.Load(u"Glimra.dll"));
    EXPECT_EQ(library.Stop(&player), -1);
    EXPECT_EQ(library.ZoomByPoint(&player, 0, 0, 1), -1);
    library.Unload();
}

}  // namespace
}  // namespace svgt
