// The slide timing dialog as a person uses it over the compose window: the
// grid for each screen, the duration controls (arrows and typing), moving,
// adding and deleting slides, the keys, and what it leaves in the model.
#include <algorithm>
#include <filesystem>
#include <utility>
#include <string>
#include <vector>

#include "ComposeModelFixture.h"
#include "SlideHostWindow.h"
#include "core/files/RegUtils.h"
#include "core/media/DrmChecks.h"
#include "core/settings/Settings.h"
#include "forms/compose/ComposeConfig.h"
#include "forms/compose/SlideCellWnd.h"
#include "forms/compose/SlideGridWnd.h"
#include "forms/compose/SlideTimingDlg.h"
#include "forms/compose/SpinBar.h"
#include "forms/compose/SubAlbumWnd.h"
#include "forms/toolkit/DibUtils.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/Theme.h"
#include "platform/automation.h"
#include "platform/shell.h"
#include "platform/testing.h"
#include "resources/tessaly_res.h"
#include "support/MediaFixtures.h"
#include "support/ScreenPixels.h"

namespace slide_timing_test {

using slide_host::CSlideHostWindow;

// The tests write MaxDuration under this key in HKEY_LOCAL_MACHINE to lower the limit that
// Config_GetMaxDuration returns.
constexpr WCHAR kUiKey[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI";
// The drawn arrows' colours (tools/make_forms_art.py).
constexpr COLORREF kDecreaseOn = RGB(0, 0, 160);
// The greyed colours differ from the live ones, so counting one colour inside an arrow's area
// tells which of the two images is drawn there.
constexpr COLORREF kDecreaseOff = RGB(120, 120, 120);
constexpr COLORREF kIncreaseOn = RGB(0, 110, 60);
constexpr COLORREF kIncreaseOff = RGB(150, 150, 150);
constexpr COLORREF kSoundMark = RGB(160, 0, 160);
constexpr COLORREF kTimingWhite = RGB(0xFF, 0xFF, 0xFF);

// Walks the direct children in window order and returns the first whose class name matches
// exactly, or nullptr when there is none. Grandchildren are not searched.
HWND ChildOfClass(HWND parent, LPCWSTR className)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        WCHAR name[64]{};
        GetClassNameW(child, name, 64);
        if (std::u16string(name) == className)
            return child;
    }
    return nullptr;
}

// The grid's user data is read back as a CBaseWnd pointer, and dynamic_cast then checks that the
// object really is the slide grid. A missing child, empty user data or another type gives nullptr,
// which RowOf accepts.
CpSlideWnd *GridOf(HWND dialog)
{
    HWND grid = ChildOfClass(dialog, u"CpSlideWnd");
    return grid ? dynamic_cast<CpSlideWnd *>(reinterpret_cast<CBaseWnd *>(GetWindowLongPtrW(grid, GWLP_USERDATA)))
                : nullptr;
}

// Gives nullptr for a missing grid or an index past the list. LabelOf checks for that; the other
// callers use the row directly, so they need an index that exists.
SLIDE_ROW *RowOf(CpSlideWnd *grid, int i)
{
    LIST_NODE *node = grid ? grid->m_rows.FindIndex(i) : nullptr;
    return node ? static_cast<SLIDE_ROW *>(node->data) : nullptr;
}

// A missing row reads as "?", which equals no duration label, so a test fails on its comparison
// instead of crashing.
std::u16string LabelOf(CpSlideWnd *grid, int i)
{
    SLIDE_ROW *row = RowOf(grid, i);
    return row ? Auto_GetText(row->pSpin->m_hLabel) : u"?";
}

// Integer midpoint in the same coordinates as the rectangle: left 10 and right 70 give x 40.
POINT Centre(const RECT &r)
{
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A tap on a spin bar's arrow: the left edge decreases, the right edge
// increases.
void TapArrow(CpSlideWnd *grid, int i, bool increase)
{
    SLIDE_ROW *row = RowOf(grid, i);
    const RECT bar = Auto_GetRect(row->pSpin->m_hWnd);
    // The arrow areas are relative to the spin bar, so the bar's screen corner is added before
    // clicking. A bar at left 20 with an arrow from 40 to 60 is clicked at x 70.
    const RECT &area = increase ? row->pSpin->m_rcIncrease : row->pSpin->m_rcDecrease;
    Auto_ClickAt(POINT{bar.left + (area.left + area.right) / 2, bar.top + (area.top + area.bottom) / 2});
}

// The area of a spin bar's arrow on the screen.
RECT ArrowOnScreen(CpSlideWnd *grid, int i, bool increase)
{
    SLIDE_ROW *row = RowOf(grid, i);
    const RECT bar = Auto_GetRect(row->pSpin->m_hWnd);
    const RECT area = increase ? row->pSpin->m_rcIncrease : row->pSpin->m_rcDecrease;
    // Both corners move by the bar's screen position, which keeps the arrow's size and makes the
    // result fit for CountOnScreen.
    return RECT{area.left + bar.left, area.top + bar.top, area.right + bar.left, area.bottom + bar.top};
}

// Counts the cells whose windows are shown and works out the columns from their distinct left
// edges: nine cells sharing three left edges give 9 and 3 columns. An empty grid gives 0 for both.
int VisibleCells(CpSlideWnd *grid, int *columns)
{
    int visible = 0;
    std::vector<LONG> lefts;
    for (LIST_NODE *node = grid->m_rows.m_pHead; node; node = node->pNext) {
        HWND cell = static_cast<SLIDE_ROW *>(node->data)->pCell->m_hWnd;
        if (!IsWindowVisible(cell))
            continue;
        ++visible;
        const LONG left = Auto_GetRect(cell).left;
        if (std::find(lefts.begin(), lefts.end(), left) == lefts.end())
            lefts.push_back(left);
    }
    *columns = int(lefts.size());
    return visible;
}

// An AMR-NB file of the given seconds: the magic, then 12.2 kbit/s frames
// of 20 ms (a table-of-contents byte and 31 bytes of silence).
std::string Amr(int seconds)
{
    std::string file = "#!AMR\n";
    // Fifty frames make a second, so three seconds are 150 frames of 32 bytes, 4800 bytes after
    // the six of the magic.
    for (int frame = 0; frame < seconds * 50; ++frame) {
        file.push_back('\x3C');
        file.append(31, '\0');
    }
    return file;
}

}  // namespace slide_timing_test

using namespace slide_timing_test;

// Runs the real dialog over a host window, on the message and model that the base fixture
// provides. A test arranges slides, opens the dialog through Run or Show, and then reads the
// model, since the dialog works on that same object.
class SlideTiming : public ComposeModelTest {
protected:
    void SetUp() override
    {
        ComposeModelTest::SetUp();
        // The host is made after the base set-up and destroyed before the base tear-down, so it
        // lives wholly inside the base fixture's lifetime.
        m_host = std::make_unique<CSlideHostWindow>();
    }
    void TearDown() override
    {
        // The input panel takes room from the grid, so it is put away here in case a test ended
        // with it still up.
        Auto_SetInputPanel(FALSE);
        m_host.reset();
        // Measuring and previews start the process-wide engines.
        QVR_Global::UninitAudioInstance();
        QVR_Global::UninitVideoInstance();
        ComposeModelTest::TearDown();
    }

    // count slides of the given durations (ms), each with the 2000 ms minimum.
    void Slides(int count, int duration = 5000)
    {
        // The slides are added to those already in the model. A test that needs an exact count on
        // a used model has to empty it first.
        for (int i = 0; i < count; ++i) {
            MMS_SLIDE *slide = AddSlide();
            slide->duration = duration;
            slide->time2 = 2000;
        }
        m_model->m_nCurrentSlide = 0;
        // Adding slides is preparation, so the flag is cleared here and a later TRUE comes from
        // what happened after this call.
        m_model->m_bModified = FALSE;
    }
    // Blocks until the dialog ends. The tests see 1 for Done, 0 for a close request and -1 when
    // the message or model is missing. The dialog can clear m_signature through the pointer.
    int Show() { return SlideTiming_Show(m_message.get(), m_host->Hwnd(), Res_GetStringModule(), m_model.get(), &m_signature); }

    // Each action runs on the open dialog's grid, the next once the dialog
    // is idle again; then Done.
    using Action = std::function<void(HWND dialog, CpSlideWnd *grid)>;
    int Run(std::vector<Action> actions)
    {
        // The responder outlives this statement and may be copied, so the position and the actions
        // sit in shared storage: all copies advance the same counter. The menu answer is a plain
        // pointer, because the fixture outlasts the run.
        auto next = std::make_shared<size_t>(0);
        auto all = std::make_shared<std::vector<Action>>(std::move(actions));
        MenuAnswer *menu = &m_menu;
        // A test may call Run several times, and a responder left from an earlier run would answer
        // this dialog with its own, finished list.
        Auto_ClearResponders();
        Auto_AddResponder([next, all, menu](const AUTO_MODAL &modal) {
            // A soft key's popup is answered by the soft key's own chooser;
            // a cell's popup by the test's menu answer, when it has one.
            if (modal.kind == AUTO_MODAL_MENU) {
                // With no answer set, the popup is passed on, which lets Auto_ChooseSoftKeyCommand
                // deal with the menu it opened itself.
                if (!menu->answer)
                    return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
                menu->offered.clear();
                for (const AUTO_BUTTON &button : modal.buttons)
                    menu->offered.push_back(button.id);
                // The answer is taken and reset to 0 in one step, so it serves a single popup and
                // later ones are passed on again.
                return Press(std::exchange(menu->answer, 0));
            }
            // With two actions, the first two idle calls run them and the third presses Done. The
            // effects of the last action are therefore handled before the dialog closes.
            if (*next >= all->size())
                return Press(IDOK);
            (*all)[(*next)++](modal.hwnd, GridOf(modal.hwnd));
            // The message carries no work; it gives the dialog's loop something to fetch, so that
            // it becomes idle again and the responder gets its next turn.
            PostMessageW(modal.hwnd, WM_NULL, 0, 0);
            return Wait();
        });
        return Show();
    }
    // Identifies a slide by the file name of its picture, which travels with it when slides move.
    // A missing slide and one without a picture both give an empty string.
    std::u16string SlideName(int index)
    {
        MMS_SLIDE *slide = m_model->GetSlide(index);
        return slide && slide->media[SLIDE_SLOT_IMAGE] ? std::u16string(slide->media[SLIDE_SLOT_IMAGE]->part->fileName)
                                                       : u"";
    }

    struct MenuAnswer {
        int answer = 0;             // the command a popup is answered with
        std::vector<int> offered;   // the enabled commands of the last one
    };

    std::unique_ptr<CSlideHostWindow> m_host;
    // Tells the dialog whether the last slide is the signature; a test sets it before Run and
    // checks it afterwards.
    BOOL m_signature = FALSE;
    MenuAnswer m_menu;
};

TEST_F(SlideTiming, MaxDurationComesFromTheRegistryElseTheDefault)
{
    EXPECT_EQ(Config_GetMaxDuration(), 999000u);
    ASSERT_TRUE(Reg_WriteDword(kUiKey, u"MaxDuration", 10000, FALSE, HKEY_LOCAL_MACHINE));
    // The second read sees the new value at once, so the limit is not held over from the first
    // call.
    EXPECT_EQ(Config_GetMaxDuration(), 10000u);
}

// -1 sets a dialog that could not open apart from the 0 of a close request and the 1 of Done.
TEST_F(SlideTiming, AMissingMessageOrModelGivesMinusOne)
{
    Slides(1);
    EXPECT_EQ(SlideTiming_Show(nullptr, m_host->Hwnd(), Res_GetStringModule(), m_model.get(), &m_signature), -1);
    EXPECT_EQ(SlideTiming_Show(m_message.get(), m_host->Hwnd(), Res_GetStringModule(), nullptr, &m_signature), -1);
    EXPECT_FALSE(m_model->m_bModified);
}

TEST_F(SlideTiming, TheGridFitsTheScreenAndTheInputPanel)
{
    // Twelve slides fill even the largest of these grids, 3 by 4, so the visible count must equal
    // columns times rows. The input panel costs the 240x320 screen one row: 9 cells become 6.
    const struct {
        int width, height, dpi;
        bool panel;
        int columns, rows;
    } cases[] = {
        {240, 320, 96, false, 3, 3},
        {320, 240, 96, false, 4, 2},
        {480, 800, 192, false, 3, 4},
        {240, 320, 96, true, 3, 2},
    };
    Slides(12);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.panel ? " panel" : ""));
        Auto_SetScreen(c.width, c.height, c.dpi);
        // The DPI globals are zeroed once the screen has changed, so that no value from the
        // previous case carries over to this one.
        g_nDpiX = g_nDpiY = 0;
        int visible = 0, columns = 0;
        std::vector<Action> actions;
        if (c.panel)
            actions.push_back([](HWND, CpSlideWnd *) { Auto_SetInputPanel(TRUE); });
        // The cells are counted in an action after the one that raises the panel, when the already
        // open dialog has had its chance to lay the grid out again.
        actions.push_back([&](HWND, CpSlideWnd *grid) { visible = VisibleCells(grid, &columns); });
        EXPECT_EQ(Run(actions), 1);
        Auto_SetInputPanel(FALSE);
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(visible, c.columns * c.rows);
    }
}

TEST_F(SlideTiming, TurningWhileOpenRebuildsTheGrid)
{
    Slides(12);
    int before = 0, after = 0, columnsBefore = 0, columnsAfter = 0;
    // The empty middle action gives the dialog one more idle round between the turn and the count.
    // The expected numbers match the 240x320 and 320x240 rows of the table in the test above.
    EXPECT_EQ(Run({
                  [&](HWND, CpSlideWnd *grid) {
                      before = VisibleCells(grid, &columnsBefore);
                      Auto_Rotate();
                  },
                  [](HWND, CpSlideWnd *) {},
                  [&](HWND, CpSlideWnd *grid) { after = VisibleCells(grid, &columnsAfter); },
              }),
              1);
    EXPECT_EQ(columnsBefore, 3);
    EXPECT_EQ(before, 9);
    EXPECT_EQ(columnsAfter, 4);
    EXPECT_EQ(after, 8);
}

TEST_F(SlideTiming, DecreasingStopsAtTheMinimumWithTheArrowGreyed)
{
    Slides(1, 4000);
    std::u16string afterOne, afterTwo, afterThree;
    int greyed = 0, live = 0;
    // A tap's result is read in the following action, after the dialog has handled it. From 4 s
    // the labels run 3 s, 2 s, 2 s: the third tap lands on the greyed arrow at the 2000 ms minimum
    // and changes nothing.
    const int result = Run({
        [&](HWND, CpSlideWnd *grid) {
            live = CountOnScreen(kDecreaseOn, ArrowOnScreen(grid, 0, false));
            TapArrow(grid, 0, false);
        },
        [&](HWND, CpSlideWnd *grid) {
            afterOne = LabelOf(grid, 0);
            TapArrow(grid, 0, false);
        },
        [&](HWND, CpSlideWnd *grid) {
            afterTwo = LabelOf(grid, 0);
            greyed = CountOnScreen(kDecreaseOff, ArrowOnScreen(grid, 0, false));
            TapArrow(grid, 0, false);
        },
        [&](HWND, CpSlideWnd *grid) { afterThree = LabelOf(grid, 0); },
    });
    EXPECT_EQ(result, 1);
    EXPECT_GT(live, 0);
    EXPECT_EQ(afterOne, u"3s");
    EXPECT_EQ(afterTwo, u"2s");
    EXPECT_GT(greyed, 0) << "image 114 at the minimum";
    EXPECT_EQ(afterThree, u"2s");
    EXPECT_EQ(m_model->GetSlide(0)->duration, 2000);
    EXPECT_TRUE(m_model->m_bModified);
}

TEST_F(SlideTiming, ALongVideoRaisesTheUpperBoundAboveMaxDuration)
{
    ASSERT_TRUE(Reg_WriteDword(kUiKey, u"MaxDuration", 10000, FALSE, HKEY_LOCAL_MACHINE));
    MMS_SLIDE *slide = AddSlide();
    Put(slide, PartFile("clip.3gp", Video3gp(12)));
    // The clip must have been taken as a video, since its twelve seconds are what lift the limit
    // above the ten set in the registry.
    ASSERT_NE(slide->media[SLIDE_SLOT_VIDEO], nullptr);
    slide->duration = 9000;
    slide->time2 = 2000;
    std::vector<std::u16string> labels;
    int increaseOff = 0;
    std::vector<Action> taps;
    // Each action notes the label before its own tap, so five taps and the final look give six
    // labels. The duration passes 10 s, stops at the clip's 12 s, and the last two taps leave it
    // there.
    for (int i = 0; i < 5; ++i)
        taps.push_back([&](HWND, CpSlideWnd *grid) {
            labels.push_back(LabelOf(grid, 0));
            TapArrow(grid, 0, true);
        });
    taps.push_back([&](HWND, CpSlideWnd *grid) {
        labels.push_back(LabelOf(grid, 0));
        increaseOff = CountOnScreen(kIncreaseOff, ArrowOnScreen(grid, 0, true));
    });
    EXPECT_EQ(Run(taps), 1);
    EXPECT_EQ(labels, (std::vector<std::u16string>{u"9s", u"10s", u"11s", u"12s", u"12s", u"12s"}));
    EXPECT_GT(increaseOff, 0);
    EXPECT_EQ(slide->duration, 12000);
}

TEST_F(SlideTiming, ATypedDurationIsHeldBetweenTheMinimumAndTheUpperBound)
{
    // What is typed counts as seconds: 7 becomes 7000 ms, 0 is raised to the 2000 ms minimum, and
    // 5000 is cut to 999000 ms. The longest number does not fit in 32 bits even as seconds, and it
    // too must end at the limit instead of wrapping round.
    const struct {
        const char16_t *typed;
        int duration;
        const char16_t *label;
    } cases[] = {
        {u"0", 2000, u"2s"},
        {u"7", 7000, u"7s"},
        {u"5000", 999000, u"999s"},
        {u"99999999999999", 999000, u"999s"},
    };
    // The second slide is there to be clicked, which takes the focus from the editor. The slides
    // are made once, so each case starts from the duration the previous one left.
    Slides(2);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)));
        bool editorShown = false;
        std::u16string label;
        const int result = Run({
            [&](HWND, CpSlideWnd *grid) { Auto_Click(RowOf(grid, 0)->pSpin->m_hLabel); },
            [&](HWND, CpSlideWnd *grid) {
                editorShown = IsWindowVisible(grid->m_hEdit) && GetFocus() == grid->m_hEdit;
                // The editor is emptied first so that the typed digits stand alone and do not join
                // the number already in it.
                SetWindowTextW(grid->m_hEdit, u"");
                Auto_TypeText(c.typed);
            },
            // Another cell takes the focus: the editor gives up its number.
            [&](HWND, CpSlideWnd *grid) { Auto_Click(RowOf(grid, 1)->pCell->m_hWnd); },
            [&](HWND, CpSlideWnd *grid) {
                label = LabelOf(grid, 0);
                EXPECT_FALSE(IsWindowVisible(grid->m_hEdit));
            },
        });
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(editorShown);
        EXPECT_EQ(m_model->GetSlide(0)->duration, c.duration);
        EXPECT_EQ(label, c.label);
    }
}

TEST_F(SlideTiming, DraggingACellOntoAnotherSwapsThem)
{
    for (int i = 0; i < 3; ++i)
        Put(AddSlide(), PartJpeg("p" + std::to_string(i) + ".jpg", 40, 30));
    m_model->m_nCurrentSlide = 0;
    m_model->m_bModified = FALSE;
    // The names are noted before any drop and serve as the fixed reference: each entry in a case's
    // order is an index into this list.
    std::vector<std::u16string> names;
    for (int i = 0; i < 3; ++i)
        names.push_back(SlideName(i));

    struct Drop {
        const char *what;
        int from;
        int to;  // -1: the empty area under the last row
        std::vector<int> order;
        int current;
    };
    // The cases run in turn on the same model. The first swaps slides 0 and 2, and the other two
    // must leave that order as it is. The current slide ends where the dragged one does: at its
    // new place after a swap, otherwise where it was picked up.
    const Drop drops[] = {
        {"onto another", 0, 2, {2, 1, 0}, 2},
        {"onto itself", 1, 1, {2, 1, 0}, 1},
        {"onto the empty area", 0, -1, {2, 1, 0}, 0},
    };
    for (const Drop &drop : drops) {
        SCOPED_TRACE(drop.what);
        // The first drop sets the flag, so it is cleared for each case to show the effect of that
        // drop alone.
        m_model->m_bModified = FALSE;
        const int result = Run({[&](HWND, CpSlideWnd *grid) {
            const POINT from = Centre(Auto_GetRect(RowOf(grid, drop.from)->pCell->m_hWnd));
            POINT to{};
            if (drop.to >= 0) {
                to = Centre(Auto_GetRect(RowOf(grid, drop.to)->pCell->m_hWnd));
            } else {
                // Row 4 lies past the three slides, yet the grid has a cell for it, whose
                // rectangle gives a point with no slide under it.
                const RECT below = Auto_GetRect(RowOf(grid, 4)->pCell->m_hWnd);
                to = Centre(below);
            }
            Auto_Drag(from, to, 4);
        }});
        EXPECT_EQ(result, 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(SlideName(i), names[drop.order[i]]) << i;
        EXPECT_EQ(m_model->m_nCurrentSlide, drop.current);
        // Dropping a slide on itself or on the empty area must not mark the message as changed; of
        // the three cases, the first alone expects TRUE.
        EXPECT_EQ(m_model->m_bModified, drop.to >= 0 && drop.to != drop.from);
    }
}

TEST_F(SlideTiming, LaterAndEarlierMoveTheCurrentSlide)
{
    for (int i = 0; i < 3; ++i)
        Put(AddSlide(), PartJpeg("m" + std::to_string(i) + ".jpg", 40, 30));
    m_model->m_nCurrentSlide = 0;
    const std::u16string first = SlideName(0), second = SlideName(1), third = SlideName(2);
    // The second command works because the current slide follows the moved one: the first picture
    // goes from 0 to 1 and then to 2. Had the current index stayed at 0, the second command would
    // have moved another slide.
    EXPECT_EQ(Run({
                  [](HWND, CpSlideWnd *grid) { EXPECT_TRUE(Auto_ChooseSoftKeyCommand(grid->m_hWnd, IDM_SLIDE_LATER)); },
                  [](HWND, CpSlideWnd *grid) { EXPECT_TRUE(Auto_ChooseSoftKeyCommand(grid->m_hWnd, IDM_SLIDE_LATER)); },
              }),
              1);
    EXPECT_EQ(SlideName(2), first);
    EXPECT_EQ(m_model->m_nCurrentSlide, 2);
    // This run starts from the order second, third, first, with slide 2 current. One step earlier
    // gives second, first, third.
    EXPECT_EQ(Run({[](HWND, CpSlideWnd *grid) {
                  EXPECT_TRUE(Auto_ChooseSoftKeyCommand(grid->m_hWnd, IDM_SLIDE_EARLIER));
              }}),
              1);
    EXPECT_EQ(SlideName(1), first);
    EXPECT_EQ(SlideName(0), second);
    EXPECT_EQ(SlideName(2), third);
    EXPECT_EQ(m_model->m_nCurrentSlide, 1);
}

TEST_F(SlideTiming, HoldingACellOffersTheSlideCommandsItAllows)
{
    for (int i = 0; i < 3; ++i)
        Put(AddSlide(), PartJpeg("h" + std::to_string(i) + ".jpg", 40, 30));
    // The current slide is deliberately not the one held. The menu and its command must go by the
    // held cell, and the current slide must end up at that cell's new place.
    m_model->m_nCurrentSlide = 2;
    const std::u16string first = SlideName(0);
    // Set before the dialog opens, because the popup appears while the action is still running and
    // the responder then takes the answer from here.
    m_menu.answer = IDM_SLIDE_LATER;
    EXPECT_EQ(Run({[](HWND, CpSlideWnd *grid) { EXPECT_TRUE(Auto_TapAndHold(RowOf(grid, 0)->pCell->m_hWnd)); }}), 1);
    const std::vector<int> &offered = m_menu.offered;
    EXPECT_NE(std::find(offered.begin(), offered.end(), IDM_SLIDE_LATER), offered.end());
    EXPECT_NE(std::find(offered.begin(), offered.end(), IDM_SLIDE_DELETE), offered.end());
    EXPECT_EQ(std::find(offered.begin(), offered.end(), IDM_SLIDE_EARLIER), offered.end())
        << "the held slide is the first";
    EXPECT_EQ(SlideName(1), first) << "moved one later";
    EXPECT_EQ(m_model->m_nCurrentSlide, 1);
}

TEST_F(SlideTiming, ASignatureSlideStaysLastAndDeletingItClearsTheFlag)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SIGNATURE_IN_LAST_SLIDE, 1, FALSE));
    for (int i = 0; i < 2; ++i)
        Put(AddSlide(), PartJpeg("g" + std::to_string(i) + ".jpg", 40, 30));
    const std::u16string signature = SlideName(1);
    // The signature slide itself is current, so the new slide has to go in front of it for the
    // signature to stay last.
    m_model->m_nCurrentSlide = 1;
    m_signature = TRUE;
    EXPECT_EQ(Run({[](HWND, CpSlideWnd *grid) { EXPECT_TRUE(Auto_ChooseSoftKeyCommand(grid->m_hWnd, IDM_SLIDE_ADD)); }}),
              1);
    ASSERT_EQ(m_model->GetSlideCount(), 3);
    EXPECT_EQ(SlideName(2), signature) << "the new slide went before the signature";
    EXPECT_EQ(SlideName(1), u"");
    EXPECT_TRUE(m_signature);

    // After the addition the signature is at index 2. Deleting it clears the flag and leaves index
    // 1, now the last slide, current.
    m_model->m_nCurrentSlide = 2;
    EXPECT_EQ(Run({[](HWND, CpSlideWnd *grid) {
                  EXPECT_TRUE(Auto_ChooseSoftKeyCommand(grid->m_hWnd, IDM_SLIDE_DELETE));
              }}),
              1);
    EXPECT_EQ(m_model->GetSlideCount(), 2);
    EXPECT_FALSE(m_signature) << "the signature slide went";
    EXPECT_EQ(m_model->m_nCurrentSlide, 1);
}

TEST_F(SlideTiming, EnterEndsTheDialogWithDone)
{
    Slides(2);
    bool reached = false;
    // The second action would run if the dialog were still open after Enter. As the list is not
    // used up, the result 1 comes from the key and not from the Done that Run presses at the end.
    EXPECT_EQ(Run({
                  [](HWND, CpSlideWnd *) { Auto_KeyPress(VK_RETURN); },
                  [&](HWND, CpSlideWnd *) { reached = true; },
              }),
              1);
    EXPECT_FALSE(reached) << "ended by the key";
}

TEST_F(SlideTiming, TheMediaLengthOfAThreeSecondSound)
{
    MMS_SLIDE *slide = AddSlide();
    Put(slide, PartFile("voice.amr", Amr(3)));
    // Checks that the made-up sound was accepted as audio; both the mark and the media length
    // depend on it.
    ASSERT_NE(slide->media[SLIDE_SLOT_AUDIO], nullptr);
    slide->duration = 8000;
    std::u16string label;
    int soundMark = 0;
    // The command replaces the longer duration with the length of the sound: 8000 ms becomes 3000
    // ms.
    EXPECT_EQ(Run({
                  [&](HWND, CpSlideWnd *grid) {
                      soundMark = CountOnScreen(kSoundMark, Auto_GetRect(RowOf(grid, 0)->pSpin->m_hWnd));
                      EXPECT_TRUE(Auto_ChooseSoftKeyCommand(grid->m_hWnd, IDM_SLIDE_MEDIA_LENGTH));
                  },
                  [&](HWND, CpSlideWnd *grid) { label = LabelOf(grid, 0); },
              }),
              1);
    EXPECT_GT(soundMark, 0) << "a slide with a sound shows the mark";
    EXPECT_EQ(label, u"3s");
    EXPECT_EQ(slide->duration, 3000);
}

TEST_F(SlideTiming, TheAddKeyFollowsMaxSlidesAndDeletingTheLastSlideEmptiesIt)
{
    Slides(9);
    // Finds the add key by its command, not by its position. ADD_FAILURE is used because the
    // ASSERT macros need a function that returns nothing, and this one returns a value.
    auto addEnabled = [](CpSlideWnd *grid) {
        for (const AUTO_SOFTKEY &key : Auto_GetSoftKeys(grid->m_hWnd))
            if (key.command == IDM_SLIDE_ADD)
                return key.enabled;
        ADD_FAILURE() << "no add key";
        return false;
    };
    // Both flags start at the opposite of what is expected, so an action that never ran makes the
    // test fail.
    bool full = true, afterDelete = false;
    EXPECT_EQ(Run({
                  [&](HWND, CpSlideWnd *grid) {
                      full = addEnabled(grid);
                      EXPECT_TRUE(Auto_ChooseSoftKeyCommand(grid->m_hWnd, IDM_SLIDE_DELETE));
                  },
                  [&](HWND, CpSlideWnd *grid) { afterDelete = addEnabled(grid); },
              }),
              1);
    EXPECT_FALSE(full);
    EXPECT_TRUE(afterDelete);
    EXPECT_EQ(m_model->GetSlideCount(), 8);

    // Down to one slide with a picture, then that one too.
    while (m_model->GetSlideCount() > 1)
        MmsSlide_Delete(m_model->DetachSlide(1));
    // Slides were removed outside the dialog, so the current index is set again to the slide that
    // remains.
    m_model->m_nCurrentSlide = 0;
    MMS_SLIDE *only = m_model->GetSlide(0);
    Put(only, PartJpeg("only.jpg", 40, 30));
    EXPECT_EQ(Run({[](HWND, CpSlideWnd *grid) {
                  EXPECT_TRUE(Auto_ChooseSoftKeyCommand(grid->m_hWnd, IDM_SLIDE_DELETE));
              }}),
              1);
    ASSERT_EQ(m_model->GetSlideCount(), 1);
    // The slide is fetched again because deleting the last one may put another object in its
    // place. What must hold is one slide with no media and with both times at the default.
    only = m_model->GetSlide(0);
    for (MMS_SLIDE_MEDIA *media : only->media)
        EXPECT_EQ(media, nullptr);
    EXPECT_EQ(only->duration, int(Smil_GetDefaultSlideDuration()));
    EXPECT_EQ(only->time2, int(Smil_GetDefaultSlideDuration()));
}

TEST_F(SlideTiming, KeysMoveTheCurrentSlide)
{
    // Pressed as a key of its own before an arrow, this makes the arrow step one slide at a time
    // and wrap at the ends, instead of moving about the grid.
    constexpr UINT kRocker = 131;
    // The grid has three columns here, so down adds 3 and up takes 3 away: 1 goes to 4, and 4 to
    // 7. From 7 of nine slides or 6 of eight there is no row below, and the current slide stays.
    // Without the rocker key, left at the first slide does not wrap.
    const struct {
        const char *what;
        int count;
        int from;
        std::vector<UINT> keys;
        int to;
    } cases[] = {
        {"down a row", 9, 1, {VK_DOWN}, 4},
        {"down on the last full row", 9, 7, {VK_DOWN}, 7},
        {"down on a partial last row", 8, 6, {VK_DOWN}, 6},
        {"down into a partial row is cut to the last", 8, 4, {VK_DOWN}, 7},
        {"up above the first row", 9, 1, {VK_UP}, 1},
        {"left at the first", 9, 0, {VK_LEFT}, 0},
        {"rocker left at the first wraps", 9, 0, {kRocker, VK_LEFT}, 8},
        {"rocker right at the last wraps", 9, 8, {kRocker, VK_RIGHT}, 0},
        {"rocker up goes back one", 9, 4, {kRocker, VK_UP}, 3},
        {"rocker down goes on one", 9, 4, {kRocker, VK_DOWN}, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Slides adds to what is there, so the model is emptied to give each case its exact count.
        // The starting slide is set after that call, which resets the current index to 0.
        while (m_model->GetSlideCount() > 0)
            MmsSlide_Delete(m_model->DetachSlide(0));
        Slides(c.count);
        m_model->m_nCurrentSlide = c.from;
        std::vector<Action> actions;
        // Each key is an action of its own, so the dialog has handled the rocker key before the
        // arrow arrives.
        for (UINT key : c.keys)
            actions.push_back([key](HWND, CpSlideWnd *) { Auto_KeyPress(key); });
        EXPECT_EQ(Run(actions), 1);
        EXPECT_EQ(m_model->m_nCurrentSlide, c.to);
    }
}

TEST_F(SlideTiming, ThumbnailsLeaveTheRightsOfAProtectedPictureAlone)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_SUPPORT_DRM, 1, FALSE));
    MMS_SLIDE *slide = AddSlide();
    const std::u16string path = PartJpeg("locked.jpg", 60, 40);
    // The file is marked before it is put on the slide, so that its rights go with it into the
    // message.
    Test_MarkDrmFile(path.c_str(), -1, 3, -1);
    Put(slide, path);
    ASSERT_NE(slide->media[SLIDE_SLOT_IMAGE], nullptr);
    // The counts are read from the part's own file in the message folder, not from the picture it
    // was made from.
    const std::u16string part = std::u16string(m_folder) + std::u16string(slide->media[SLIDE_SLOT_IMAGE]->part->fileName);
    ASSERT_EQ(Test_GetDrmCount(part.c_str(), FDRRF_DISPLAY), 3);
    // A request to spend a count, as showing a picture for real leaves it.
    Drm_SetOpenOptions(TRUE, nullptr, FALSE);
    bool shown = false;
    EXPECT_EQ(Run({
                  [](HWND, CpSlideWnd *grid) { grid->SendMessage(WM_VSCROLL, SB_LINEUP, 0); },
                  [&](HWND, CpSlideWnd *grid) {
                      grid->SendMessage(WM_VSCROLL, SB_LINEUP, 0);
                      // An unchanged count would prove nothing if no picture had been decoded, so
                      // the cell's preview has to be a valid bitmap as well.
                      shown = Dib_IsValid(RowOf(grid, 0)->pCell->m_pPicture);
                  },
              }),
              1);
    EXPECT_TRUE(shown) << "the preview was decoded";
    EXPECT_EQ(Test_GetDrmCount(part.c_str(), FDRRF_DISPLAY), 3);
}

TEST_F(SlideTiming, ACloseRequestEndsItWithNothingWritten)
{
    Slides(2, 4000);
    Auto_ClearResponders();
    // Run is not used, since it would finish with Done. The close request is posted, not sent, so
    // the responder returns first and the dialog meets the request in its own message loop.
    Steps({[&](const AUTO_MODAL &modal) {
        PostMessageW(modal.hwnd, WM_MMS_CLOSE, 0, 0);
        return Wait();
    }});
    EXPECT_EQ(Show(), 0);
    EXPECT_FALSE(m_model->m_bModified);
    EXPECT_EQ(m_model->GetSlide(0)->duration, 4000);
    const auto told = m_host->Heard(WM_MMS_DIALOG_ACTIVE);
    ASSERT_EQ(told.size(), 2u);
    // The host hears this message twice, and the last one carries 0, so the close path also
    // reports the end of the dialog.
    EXPECT_EQ(told.back().wParam, 0u);
}

TEST_F(SlideTiming, Screenshots)
{
    for (int i = 0; i < 4; ++i)
        Put(AddSlide(), PartJpeg("s" + std::to_string(i) + ".jpg", 120, 90));
    m_model->m_nCurrentSlide = 1;
    const std::string folder = std::string(TESSALY_BIN_DIR) + "/../screenshots";
    std::filesystem::create_directories(folder);
    for (int turn = 0; turn < 2; ++turn) {
        const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
        const std::string png = folder + "/slide_timing_" + std::to_string(width) + "x" + std::to_string(height) + ".png";
        // The area starts at 0, so the check that it is above 0 fails if the action did not run.
        int white = -1, area = 0;
        EXPECT_EQ(Run({[&](HWND, CpSlideWnd *grid) {
                      EXPECT_TRUE(Auto_SaveScreenshot(png.c_str()));
                      CSlideCellWnd *cell = RowOf(grid, 1)->pCell;
                      const RECT r = Auto_GetRect(cell->m_hWnd);
                      // The cell's inner rectangle is relative to the cell, and its screen corner
                      // is added before any pixels are counted.
                      const RECT inner{r.left + cell->m_rcInner.left, r.top + cell->m_rcInner.top,
                                       r.left + cell->m_rcInner.right, r.top + cell->m_rcInner.bottom};
                      area = (inner.right - inner.left) * (inner.bottom - inner.top);
                      white = CountOnScreen(kTimingWhite, inner);
                  }}),
                  1);
        EXPECT_GT(area, 0);
        // An empty cell is white all over inside, so less than half white shows that a picture was
        // drawn.
        EXPECT_LT(white, area / 2) << "the picture shows";
        // A separate program reads the image back, so its format and size are not judged by the
        // code that wrote it.
        EXPECT_EQ(HostOutput("/usr/bin/identify -format '%m %wx%h' '" + png + "'"),
                  "PNG " + std::to_string(width) + "x" + std::to_string(height));
        // The turned screen gives the second round another width and height, and with them a file
        // name of its own.
        Auto_Rotate();
    }
}

// The cell on its own, under the host.
class ThumbnailCell : public SlideTiming {};

TEST_F(ThumbnailCell, EmptyCellIsWhiteTapsPostItsItemAndFramesShowTheState)
{
    CSubAlbumWnd cell;
    ASSERT_TRUE(cell.Create(nullptr, 10, 10, 70, 60, m_host->Hwnd()));
    cell.SetInnerRect(4, 4, 56, 46);
    // The cell has no slide and carries the item number -1, which must come back unchanged in the
    // tap message.
    cell.SetItem(nullptr, -1, 0, nullptr, SUBALBUM_NO_TYPE);
    // Each look is a state, the theme colour of its frame and the frame's width in pixels. The
    // selected and drop target frames are equally wide, so their colour tells them apart.
    const struct {
        int state;
        int themeColour;
        int width;
    } looks[] = {{SUBALBUM_SELECTED, 17, 3}, {SUBALBUM_NORMAL, 18, 1}, {SUBALBUM_DROP_TARGET, 19, 3}};
    for (const auto &look : looks) {
        SCOPED_TRACE(look.state);
        cell.SetSelectState(look.state);
        // The cell is redrawn and the messages are worked off before any pixel is read, so the
        // screen shows the new state.
        cell.InvalidateRect(nullptr, TRUE);
        Auto_RunUntilIdle();
        const RECT r = Auto_GetRect(cell.m_hWnd);
        const COLORREF frame = COLORREF(Theme_GetValue(look.themeColour));
        const int midY = (r.top + r.bottom) / 2;
        // Walks inwards from the left edge at half height. For a width of 3, the pixels at 0, 1
        // and 2 have the frame colour and the one at 3 must not.
        for (int x = 0; x < look.width; ++x)
            EXPECT_EQ(Auto_GetScreenPixel(r.left + x, midY), frame) << x;
        EXPECT_NE(Auto_GetScreenPixel(r.left + look.width, midY), frame);
        // One pixel inside the rectangle given to SetInnerRect on each side, 50 by 40, so all 2000
        // pixels must be white whatever the frame looks like.
        const RECT inner{r.left + 5, r.top + 5, r.left + 55, r.top + 45};
        EXPECT_EQ(CountOnScreen(kTimingWhite, inner), (inner.right - inner.left) * (inner.bottom - inner.top));
    }
    // Drops what the host heard while the cell was being set up and drawn, so that the single tap
    // counted below belongs to this click.
    m_host->Forget();
    EXPECT_TRUE(Auto_Click(cell.m_hWnd));
    const auto taps = m_host->Heard(WM_MMS_CELL_TAPPED);
    ASSERT_EQ(taps.size(), 1u);
    // The casts bring back the sign: wParam is unsigned, and the low word of lParam holds the
    // screen x, which is compared with the middle of the cell.
    EXPECT_EQ(int(taps[0].wParam), -1);
    const RECT r = Auto_GetRect(cell.m_hWnd);
    EXPECT_EQ(short(LOWORD(taps[0].lParam)), (r.left + r.right) / 2);
}
