// The large SVG view and its full-screen dialog, with the SVG player itself:
// its bar's play, stop, zoom, pan and restart read by what the screen shows,
// the drawing's links followed by the read side's rule, and the dialog
// turning with the screen, with screenshots zoomed and panning at both
// orientations.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ViewerFixtures.h"
#include "forms/read/viewers/SvgLargeView.h"
#include "forms/read/viewers/SvgViewDlg.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/Toolbar.h"
#include "resources/tessaly_res.h"

namespace svg_view_test {

using form_dialogs::Height;
using form_dialogs::Width;

// A 200 x 100 drawing on pale yellow: a green cell in the middle, a red
// square that moves from the left edge 150 to the right over 3 s, and a blue
// link at the top right to `target`.
const COLORREF kPaper = RGB(0xFF, 0xFF, 0xC0), kCell = RGB(0, 0xC0, 0), kSquare = RGB(0xFF, 0, 0),
               kLink = RGB(0, 0, 0xFF), kOther = RGB(0xFF, 0, 0xFF);

std::string Drawing(const std::string &target = "http://example.com/")
{
    return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='200' "
           "height='100'><rect width='200' height='100' fill='#FFFFC0'/>"
           "<rect x='90' y='40' width='20' height='20' fill='#00C000'/>"
           "<rect x='0' y='70' width='20' height='20' fill='#FF0000'>"
           "<animate attributeName='x' from='0' to='150' dur='3s' fill='freeze'/></rect>"
           "<a xlink:href='" +
           target + "'><rect x='160' y='0' width='40' height='30' fill='#0000FF'/></a></svg>";
}

// Where a colour shows inside a screen rectangle: its bounds and how many
// pixels have exactly that colour.
struct Found {
    RECT bounds{};
    int count = 0;
    POINT Centre() const { return {(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2}; }
};

Found Find(HWND window, COLORREF colour, const RECT &r)
{
    AUTO_SCREEN_IMAGE image;
    Found found;
    if (!Auto_CaptureProcessScreen(window, &image))
        return found;
    found.bounds = {r.right, r.bottom, r.left, r.top};
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            if (image.pixels[size_t(y) * image.width + x] != colour)
                continue;
            ++found.count;
            found.bounds = {std::min(found.bounds.left, LONG(x)), std::min(found.bounds.top, LONG(y)),
                            std::max(found.bounds.right, LONG(x + 1)), std::max(found.bounds.bottom, LONG(y + 1))};
        }
    return found;
}

HWND BarOf(HWND view)
{
    return Auto_FindChild(view, IDC_PLAYER_TOOLBAR, nullptr, nullptr);
}

AUTO_TOOLBAR_BUTTON ButtonOf(HWND view, int command)
{
    for (const AUTO_TOOLBAR_BUTTON &button : Auto_ToolbarGetButtons(BarOf(view)))
        if (button.command == command)
            return button;
    return {};
}

bool Enabled(HWND view, int command)
{
    return ButtonOf(view, command).state & TBSTATE_ENABLED;
}

bool Checked(HWND view, int command)
{
    return ButtonOf(view, command).state & TBSTATE_CHECKED;
}

int FirstCommand(HWND view)
{
    const auto buttons = Auto_ToolbarGetButtons(BarOf(view));
    return buttons.empty() ? 0 : buttons[0].command;
}

class SvgViews : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        m_path = Put("drawing.svg", Drawing());
    }
    void TearDown() override
    {
        m_view.reset();
        ViewerTest::TearDown();
    }

    // A large view over the form less its bands, loading the drawing.
    CSVGLargeView *Open(BOOL play, const std::u16string &path)
    {
        m_view = std::make_unique<CSVGLargeView>();
        RECT place{0, 26, 240, 294};
        EXPECT_TRUE(m_view->Create(GetModuleHandleW(nullptr), &place, Form()));
        EXPECT_TRUE(m_view->LoadFile(path.c_str(), play));
        Auto_RunUntilIdle();
        return m_view.get();
    }
    static CSvgView *Svg() { return CSvgView::GetInstance(nullptr); }
    HWND View() const { return m_view->m_hWnd; }
    // The drawing's window on the screen.
    static RECT Shown() { return Auto_GetRect(Svg()->GetHwnd()); }
    void Tap(int command) { EXPECT_TRUE(Auto_ToolbarTap(BarOf(View()), command)) << command; }
    static void Advance(ULONGLONG ms)
    {
        Auto_AdvanceClock(ms);
        Auto_RunUntilIdle();
    }
    // How far the square is from the drawing's left edge, in pixels.
    int SquareOffset() const
    {
        const RECT shown = Shown();
        return Find(Form(), kSquare, shown).bounds.left - Find(Form(), kPaper, shown).bounds.left;
    }

    std::u16string m_path;
    std::unique_ptr<CSVGLargeView> m_view;
};

// Four steps reach the limit either way and grey the button; a fifth changes
// nothing. Two steps in double the middle cell about the centre.
TEST_F(SvgViews, ZoomStepsStopAtFourEitherWayAndTheButtonsFollow)
{
    Open(TRUE, m_path);
    ASSERT_EQ(Svg()->GetState(), SVG_STATE_PLAYING);
    Tap(IDM_PLAYER_PAUSE);
    const RECT shown = Shown();
    const Found before = Find(Form(), kCell, shown);
    ASSERT_GT(before.count, 300);

    struct Direction {
        int command;
        int other;
        int limit;
    };
    for (const Direction &d : {Direction{IDM_PLAYER_ZOOM_IN, IDM_PLAYER_ZOOM_OUT, 4},
                               Direction{IDM_PLAYER_ZOOM_OUT, IDM_PLAYER_ZOOM_IN, -4}}) {
        SCOPED_TRACE(d.limit);
        // From the other limit, or from the start, to this one.
        while (Svg()->GetZoomStep() != d.limit) {
            const int step = Svg()->GetZoomStep();
            EXPECT_TRUE(Enabled(View(), d.command));
            Tap(d.command);
            ASSERT_EQ(Svg()->GetZoomStep(), step + (d.limit > 0 ? 1 : -1));
            EXPECT_TRUE(Enabled(View(), d.other));
            if (d.limit > 0 && Svg()->GetZoomStep() == 2) {
                const Found doubled = Find(Form(), kCell, shown);
                // Edges blend into their neighbours: a pixel or two each way.
                EXPECT_NEAR(Width(doubled.bounds), 2 * Width(before.bounds), 4) << "twice the side";
                EXPECT_NEAR(Height(doubled.bounds), 2 * Height(before.bounds), 4);
                EXPECT_NEAR(doubled.Centre().x, before.Centre().x, 2) << "about the centre";
                EXPECT_NEAR(doubled.Centre().y, before.Centre().y, 2);
            }
        }
        EXPECT_FALSE(Enabled(View(), d.command));
        SendMessageW(View(), WM_COMMAND, d.command, 0);
        EXPECT_EQ(Svg()->GetZoomStep(), d.limit) << "a fifth step";
    }
}

TEST_F(SvgViews, ZoomAndPanWaitForADrawingThatHasPlayed)
{
    Open(FALSE, m_path);
    ASSERT_EQ(Svg()->GetState(), SVG_STATE_OPEN);
    Tap(IDM_PLAYER_ZOOM_IN);
    Tap(IDM_PLAYER_PAN);
    EXPECT_EQ(Svg()->GetZoomStep(), 0);
    EXPECT_EQ(Svg()->GetInteractionMode(), SVG_MODE_DRAWING);
    EXPECT_FALSE(Checked(View(), IDM_PLAYER_PAN)) << "the button shows the mode, not the tap";
    EXPECT_EQ(ButtonOf(View(), IDM_PLAYER_PLAY).tooltip, u"Play");
    EXPECT_EQ(ButtonOf(View(), IDM_PLAYER_RESTART).tooltip, u"Play from the start");

    Tap(IDM_PLAYER_PLAY);
    EXPECT_EQ(FirstCommand(View()), IDM_PLAYER_PAUSE);
    EXPECT_EQ(ButtonOf(View(), IDM_PLAYER_PAUSE).tooltip, u"Pause");
    Tap(IDM_PLAYER_ZOOM_IN);
    Tap(IDM_PLAYER_PAN);
    EXPECT_EQ(Svg()->GetZoomStep(), 1);
    EXPECT_EQ(Svg()->GetInteractionMode(), SVG_MODE_PAN);
    EXPECT_TRUE(Checked(View(), IDM_PLAYER_PAN));
    EXPECT_EQ(Svg()->GetState(), SVG_STATE_PLAYING) << "the bar takes no focus from the drawing";
    Tap(IDM_PLAYER_PAN);
    EXPECT_EQ(Svg()->GetInteractionMode(), SVG_MODE_DRAWING);
    EXPECT_FALSE(Checked(View(), IDM_PLAYER_PAN));
}

// Stop shows the first frame and keeps the drawing open; play plays it from
// its start. Restart opens it again, unzoomed, and plays it from the start.
TEST_F(SvgViews, StopAndRestartGoBackToTheStart)
{
    Open(TRUE, m_path);
    const int start = SquareOffset();
    EXPECT_LE(start, 1);
    Advance(1500);
    EXPECT_NEAR(SquareOffset(), start + 75 * (Shown().right - Shown().left) / 200, 4) << "half way";

    Tap(IDM_PLAYER_STOP);
    EXPECT_EQ(Svg()->GetState(), SVG_STATE_STOPPED);
    EXPECT_EQ(FirstCommand(View()), IDM_PLAYER_PLAY);
    EXPECT_EQ(SquareOffset(), start) << "the first frame";
    Tap(IDM_PLAYER_PLAY);
    EXPECT_EQ(Svg()->GetState(), SVG_STATE_PLAYING);
    EXPECT_EQ(SquareOffset(), start);
    Advance(1000);
    const int third = SquareOffset();
    EXPECT_GT(third, start + 20) << "played again from the start";

    Tap(IDM_PLAYER_ZOOM_IN);
    Tap(IDM_PLAYER_PAN);
    Advance(500);
    Tap(IDM_PLAYER_RESTART);
    EXPECT_EQ(Svg()->GetState(), SVG_STATE_PLAYING);
    EXPECT_EQ(Svg()->GetZoomStep(), 0);
    EXPECT_EQ(Svg()->GetInteractionMode(), SVG_MODE_DRAWING);
    EXPECT_FALSE(Checked(View(), IDM_PLAYER_PAN));
    EXPECT_TRUE(Enabled(View(), IDM_PLAYER_ZOOM_IN));
    EXPECT_EQ(SquareOffset(), start);
}

TEST_F(SvgViews, APenDragInPanModeMovesTheDrawing)
{
    Open(TRUE, m_path);
    Tap(IDM_PLAYER_PAUSE);
    Tap(IDM_PLAYER_PAN);
    ASSERT_EQ(Svg()->GetInteractionMode(), SVG_MODE_PAN);
    const RECT shown = Shown();
    const Found cell = Find(Form(), kCell, shown);
    const POINT from = cell.Centre();
    Auto_Drag(from, POINT{from.x + 30, from.y + 12}, 6);
    Auto_RunUntilIdle();
    const Found moved = Find(Form(), kCell, shown);
    EXPECT_EQ(moved.count, cell.count);
    EXPECT_EQ(moved.bounds.left - cell.bounds.left, 30);
    EXPECT_EQ(moved.bounds.top - cell.bounds.top, 12);
    EXPECT_EQ(Svg()->GetPanTotal().x, 30);
}

// A link of the drawing: a web address or another file of its folder opens
// after a yes, another drawing of the folder takes the drawing's place at
// once, anything else is refused or does nothing.
TEST_F(SvgViews, LinksFollowTheReadSidesRule)
{
    Put("pic.jpg", "a picture");
    Put("other.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>"
                     "<rect width='200' height='100' fill='#FF00FF'/></svg>");
    const std::u16string question = u"The drawing links to:\n";
    const struct {
        std::string target;
        int answer;
        std::u16string asked;  // the message shown, if any
        std::string opened;    // the launch journal's line, if any
        bool replaced;
    } cases[] = {
        {"http://example.com/page", IDYES, question + u"http://example.com/page\nOpen it?",
         "http://example.com/page", false},
        {"http://example.com/page", IDNO, question + u"http://example.com/page\nOpen it?", "", false},
        {"pic.jpg", IDYES, question + u"pic.jpg\nOpen it?", "\\Temp\\UATemp\\pic.jpg", false},
        {"pic.jpg", IDNO, question + u"pic.jpg\nOpen it?", "", false},
        {"other.svg", IDYES, u"", "", true},
        {"..\\in\\pic.jpg", IDYES, u"This link cannot be opened:\n..\\in\\pic.jpg", "", false},
        {"file:///My%20Documents/in/pic.jpg", IDYES,
         u"This link cannot be opened:\nfile:///My%20Documents/in/pic.jpg", "", false},
        {"mailto:a@b.example", IDYES, u"", "", false},
        {"#top", IDYES, u"", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target + " " + std::to_string(c.answer));
        const std::u16string path = Put("link.svg", Drawing(c.target));
        Open(TRUE, path);
        const size_t launches = Test_ReadLaunchJournal().size();
        Auto_ClearModalJournal();
        Auto_ClearResponders();
        Auto_AddResponder(Auto_PressButton(c.answer));
        const Found link = Find(Form(), kLink, Shown());
        ASSERT_GT(link.count, 0);
        Auto_ClickAt(link.Centre());
        Auto_RunUntilIdle();

        const std::vector<AUTO_MODAL_EVENT> shown = Auto_ReadModalJournal();
        if (c.asked.empty()) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, c.asked);
        }
        const std::vector<TEST_LAUNCH> journal = Test_ReadLaunchJournal();
        if (c.opened.empty()) {
            EXPECT_EQ(journal.size(), launches);
        } else {
            ASSERT_EQ(journal.size(), launches + 1);
            EXPECT_EQ(journal.back().program, c.opened);
            EXPECT_EQ(journal.back().outcome, "shell");
        }
        EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(m_view->m_strPath)) == u"\\My Documents\\in\\other.svg", c.replaced);
        EXPECT_EQ(Find(Form(), kOther, Shown()).count > 0, c.replaced);
        if (c.replaced) {
            EXPECT_EQ(Svg()->GetState(), SVG_STATE_PLAYING);
        }
    }
}

// The keys go on to the drawing, whose link they reach; the question takes
// the focus, and a drawing that loses it pauses.
TEST_F(SvgViews, KeysReachTheDrawingAndLosingTheFocusPausesIt)
{
    Open(TRUE, m_path);
    SetFocus(View());
    Auto_ClearModalJournal();
    Auto_AddResponder(Auto_PressButton(IDNO));
    Auto_KeyPress(VK_TAB);
    Auto_KeyPress(VK_RETURN);
    Auto_RunUntilIdle();
    const std::vector<AUTO_MODAL_EVENT> shown = Auto_ReadModalJournal();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, u"The drawing links to:\nhttp://example.com/\nOpen it?");
    EXPECT_EQ(Svg()->GetState(), SVG_STATE_PAUSED);
    EXPECT_EQ(FirstCommand(View()), IDM_PLAYER_PLAY);

    Tap(IDM_PLAYER_PLAY);
    SetFocus(View());
    EXPECT_EQ(Svg()->GetState(), SVG_STATE_PLAYING);
    SetFocus(Form());
    Auto_RunUntilIdle();
    EXPECT_EQ(Svg()->GetState(), SVG_STATE_PAUSED);
}

// A drawing that does not open shows the placeholder and does not play; a
// missing file, no path or no form is refused.
TEST_F(SvgViews, LoadFileRefusesWhatItCannotShow)
{
    const std::u16string broken = Put("broken.svg", "<svg width='10'");
    Open(TRUE, broken);
    EXPECT_EQ(Svg()->GetState(), SVG_STATE_CLOSED);
    EXPECT_EQ(FirstCommand(View()), IDM_PLAYER_PLAY) << "not playing";
    RECT area{};
    GetClientRect(View(), &area);
    MapWindowPoints(View(), nullptr, reinterpret_cast<POINT *>(&area), 2);
    area.bottom -= 30;
    EXPECT_GT(Width(area) * Height(area) - CountOnScreen(RGB(0xFF, 0xFF, 0xFF), area), 100) << "the placeholder";

    EXPECT_FALSE(m_view->LoadFile(nullptr, TRUE));
    EXPECT_FALSE(m_view->LoadFile(u"\\My Documents\\in\\none.svg", TRUE));
    QVR_Global::GetGlobal()->m_hFormWnd = nullptr;
    EXPECT_FALSE(m_view->LoadFile(m_path.c_str(), TRUE));
    QVR_Global::GetGlobal()->m_hFormWnd = Form();
}

class SvgDialog : public SvgViews {
protected:
    int Show() { return CSVGViewDlg::Show(Form(), m_path.c_str(), MEDIA_TYPE_SVG); }
    static HWND ViewOf(HWND dialog) { return Auto_FindChild(dialog, -1, SVGLARGEVIEW_CLASS, nullptr); }
    static AUTO_ANSWER Done()
    {
        EXPECT_TRUE(Auto_PressTitleButton());
        return Wait();
    }
};

// The dialog plays at once; zoomed in with pan on it is what the
// screenshots show. Turning the screen lays it out again and plays the
// drawing afresh from its start, unzoomed.
TEST_F(SvgDialog, PlaysAtOnceAndTurningTheScreenPlaysItAgainFromTheStart)
{
    std::u16string title;
    RECT place{}, view{}, shown{};
    int firstCommand = 0, stepAfterTurn = -1, modeAfterTurn = -1;
    RECT plainCell{}, zoomedCell{};
    int offsetBefore = -1, offsetAfter = -1, stateAfterTurn = -1;
    std::string portraitShot, landscapeShot;
    HWND viewBefore = nullptr, viewAfter = nullptr;
    auto offset = [](HWND dialog) {
        const RECT r = Auto_GetRect(CSvgView::GetInstance(nullptr)->GetHwnd());
        return Find(dialog, kSquare, r).bounds.left - Find(dialog, kPaper, r).bounds.left;
    };
    auto zoomAndPan = [](HWND dialog) {
        HWND bar = BarOf(ViewOf(dialog));
        EXPECT_TRUE(Auto_ToolbarTap(bar, IDM_PLAYER_ZOOM_IN));
        EXPECT_TRUE(Auto_ToolbarTap(bar, IDM_PLAYER_ZOOM_IN));
        EXPECT_TRUE(Auto_ToolbarTap(bar, IDM_PLAYER_PAN));
    };
    Steps({
        [&](const AUTO_MODAL &modal) {
            title = modal.caption;
            viewBefore = ViewOf(modal.hwnd);
            view = Auto_GetRect(viewBefore);
            firstCommand = FirstCommand(viewBefore);
            shown = Shown();
            plainCell = Find(modal.hwnd, kCell, shown).bounds;
            Auto_AdvanceClock(1500);
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            offsetBefore = offset(modal.hwnd);
            zoomAndPan(modal.hwnd);
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            zoomedCell = Find(modal.hwnd, kCell, shown).bounds;
            portraitShot = viewers::SaveScreen("svg_dialog_zoomed_pan");
            Auto_Rotate();
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            viewAfter = ViewOf(modal.hwnd);
            stepAfterTurn = Svg()->GetZoomStep();
            modeAfterTurn = Svg()->GetInteractionMode();
            stateAfterTurn = Svg()->GetState();
            offsetAfter = offset(modal.hwnd);
            place = Auto_GetRect(modal.hwnd);
            zoomAndPan(modal.hwnd);
            return Wait();
        },
        [&](const AUTO_MODAL &) {
            landscapeShot = viewers::SaveScreen("svg_dialog_zoomed_pan");
            return Done();
        },
    });
    EXPECT_EQ(Show(), 1);
    EXPECT_EQ(title, u"Drawing");
    EXPECT_EQ(view.top, 26);
    EXPECT_EQ(view.right - view.left, 240);
    EXPECT_EQ(firstCommand, IDM_PLAYER_PAUSE) << "playing at once";
    EXPECT_NEAR(Width(zoomedCell), 2 * Width(plainCell), 4) << "zoomed in twice";
    EXPECT_GT(offsetBefore, 40) << "the square had moved";
    EXPECT_NE(viewAfter, viewBefore) << "a new view";
    EXPECT_EQ(stepAfterTurn, 0);
    EXPECT_EQ(modeAfterTurn, SVG_MODE_DRAWING);
    EXPECT_EQ(stateAfterTurn, SVG_STATE_PLAYING);
    EXPECT_LE(offsetAfter, 1) << "from the start";
    EXPECT_EQ(place.top, 26);
    EXPECT_EQ(place.right, 320);
    EXPECT_EQ(place.bottom, 240 - 26);
    EXPECT_EQ(portraitShot, "PNG 240x320");
    EXPECT_EQ(landscapeShot, "PNG 320x240");
    EXPECT_EQ(Svg()->GetState(), SVG_STATE_CLOSED) << "Done closed the drawing";
    EXPECT_EQ(FormEvents().size(), 2u) << "attached and detached";
}

TEST_F(SvgDialog, TheCloseRequestEndsItAndAnEmptyPathOpensNothing)
{
    Steps({[&](const AUTO_MODAL &modal) {
        PostMessageW(modal.hwnd, WM_MMS_CLOSE, 0, 0);
        return Wait();
    }});
    EXPECT_EQ(Show(), 1);
    EXPECT_EQ(Svg()->GetState(), SVG_STATE_CLOSED);
    EXPECT_EQ(Auto_FindWindow(nullptr, u"Drawing"), nullptr);
    Auto_ClearModalJournal();
    EXPECT_EQ(CSVGViewDlg::Show(Form(), u"", MEDIA_TYPE_SVG), 0);
    EXPECT_EQ(CSVGViewDlg::Show(Form(), nullptr, MEDIA_TYPE_SVG), 0);
    EXPECT_TRUE(Auto_ReadModalJournal().empty());
}

}  // namespace svg_view_test
