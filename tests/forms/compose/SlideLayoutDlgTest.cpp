// The slide layout chooser, as a person uses it over the compose window:
// which choice it opens with, what OK and cancel give, its preview, and its
// layout when the screen turns or the input panel comes up.
#include <filesystem>
#include <string>
#include <vector>

#include "ComposeModelFixture.h"
#include "SlideHostWindow.h"
#include "forms/compose/SlideLayoutDlg.h"
#include "platform/automation.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

namespace slide_layout_test {

using slide_host::AddDialogSteps;
using slide_host::CSlideHostWindow;
using slide_host::ComboChoiceSteps;
using slide_host::DialogStep;

constexpr COLORREF kSky = RGB(90, 160, 230);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
constexpr int kRadios[] = {IDC_LAYOUT_TEXT_TOP, IDC_LAYOUT_TEXT_BOTTOM, IDC_LAYOUT_TEXT_LEFT,
                           IDC_LAYOUT_TEXT_RIGHT};

// Gives the first checked button in the order of kRadios, or 0 when none is checked.
int CheckedRadio(HWND dialog)
{
    for (int id : kRadios)
        if (SendMessageW(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED)
            return id;
    return 0;
}

// The screen's pixels inside a window, row by row.
std::vector<COLORREF> PixelsIn(const RECT &r)
{
    // Equal rectangles give lists of equal length in the same order, so comparing two lists finds
    // a shape that moved even when the colour counts agree.
    std::vector<COLORREF> pixels;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            pixels.push_back(Auto_GetScreenPixel(x, y));
    return pixels;
}

int Count(const std::vector<COLORREF> &pixels, COLORREF colour)
{
    return int(std::count(pixels.begin(), pixels.end(), colour));
}

int Width(HWND hwnd)
{
    const RECT r = Auto_GetRect(hwnd);
    return r.right - r.left;
}

int Height(HWND hwnd)
{
    const RECT r = Auto_GetRect(hwnd);
    return r.bottom - r.top;
}

int PanelHeight()
{
    SIPINFO sip{};
    // The size must be filled in before the call, as the shell uses it to recognise the structure.
    sip.cbSize = sizeof(sip);
    SHSipInfo(SPI_GETSIPINFO, 0, &sip, 0);
    return sip.rcSipRect.bottom - sip.rcSipRect.top;
}

// The height left between the bars at the top and the bottom: a screen of 320 with bars of 26
// gives 268.
int FullHeight()
{
    return GetSystemMetrics(SM_CYSCREEN) - 2 * GetSystemMetrics(SM_CYMENU);
}

}  // namespace slide_layout_test

using namespace slide_layout_test;

class SlideLayout : public ComposeModelTest {
protected:
    void SetUp() override
    {
        ComposeModelTest::SetUp();
        m_host = std::make_unique<CSlideHostWindow>();
    }
    void TearDown() override
    {
        // Lowers the input panel even when a test stopped with it up, so the next dialog opens at
        // full height.
        Auto_SetInputPanel(FALSE);
        m_host.reset();
        ComposeModelTest::TearDown();
    }
    // Returns when the dialog has closed, so the steps must be added before the call. They run
    // inside its modal loop, which is why they may hold references to the test's locals.
    int Choose(int layout) { return SlideLayout_Choose(Res_GetStringModule(), m_host->Hwnd(), layout); }

    std::unique_ptr<CSlideHostWindow> m_host;
};

TEST_F(SlideLayout, OpensOnTheGivenLayoutAndCancelGivesItBack)
{
    // The last two rows give 2 and 0, which have no button of their own: the dialog opens on the
    // text at the bottom, and cancel gives 3, not the number passed in.
    const struct {
        int given;
        int checked;
        int back;
    } cases[] = {
        {1, IDC_LAYOUT_TEXT_TOP, 1},   {3, IDC_LAYOUT_TEXT_BOTTOM, 3}, {4, IDC_LAYOUT_TEXT_LEFT, 4},
        {5, IDC_LAYOUT_TEXT_RIGHT, 5}, {2, IDC_LAYOUT_TEXT_BOTTOM, 3}, {0, IDC_LAYOUT_TEXT_BOTTOM, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.given);
        int checked = 0;
        std::u16string title;
        // The responder of the turn before holds references to that turn's locals, so it is
        // removed before the next one is added.
        Auto_ClearResponders();
        AddDialogSteps({[&](const AUTO_MODAL &modal) {
            checked = CheckedRadio(modal.hwnd);
            title = modal.caption;
            // The soft key's command closes the dialog, so the step itself just answers Wait.
            EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDCANCEL));
            return Wait();
        }});
        EXPECT_EQ(Choose(c.given), c.back);
        EXPECT_EQ(checked, c.checked);
        EXPECT_EQ(title, Text(IDS_LAYOUT_TITLE));
    }
}

TEST_F(SlideLayout, TappingAChoiceShowsItsPreviewAndOkGivesItsLayout)
{
    std::vector<COLORREF> before, after;
    AddDialogSteps({
        [&](const AUTO_MODAL &modal) {
            // Taken before the tap. The tap's effect is looked at in a second step, because the
            // dialog has to work off its messages before the new preview is on the screen.
            before = PixelsIn(Auto_GetRect(GetDlgItem(modal.hwnd, IDC_LAYOUT_PREVIEW)));
            EXPECT_TRUE(Auto_Click(GetDlgItem(modal.hwnd, IDC_LAYOUT_TEXT_LEFT)));
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            after = PixelsIn(Auto_GetRect(GetDlgItem(modal.hwnd, IDC_LAYOUT_PREVIEW)));
            EXPECT_EQ(CheckedRadio(modal.hwnd), IDC_LAYOUT_TEXT_LEFT);
            EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_KIND_OK));
            return Wait();
        },
    });
    // Opened on 3 and left with 4, so the result comes from the tap and not from the layout passed
    // in.
    EXPECT_EQ(Choose(3), 4);
    EXPECT_GT(Count(before, kSky), 0) << "the preview shows";
    EXPECT_GT(Count(after, kSky), 0);
    // Both previews contain the sky colour, so the difference is not that of a picture against a
    // blank area.
    EXPECT_NE(before, after) << "another preview";
}

TEST_F(SlideLayout, AMissingPreviewLeavesTheAreaWhite)
{
    CResModule withoutArt;
    withoutArt.Attach(nullptr, u"Missing.dll");
    // The global now points to a local object, so it has to be set back before this test returns.
    QVR_Global::GetGlobal()->m_pResModule = &withoutArt;
    std::vector<COLORREF> area;
    AddDialogSteps({[&](const AUTO_MODAL &modal) {
        area = PixelsIn(Auto_GetRect(GetDlgItem(modal.hwnd, IDC_LAYOUT_PREVIEW)));
        return Press(IDCANCEL);
    }});
    EXPECT_EQ(Choose(1), 1);
    // Put back ahead of the ASSERT below, which can leave the test early.
    QVR_Global::GetGlobal()->m_pResModule = &m_resources;
    // An empty list would let the next check pass as 0 against 0.
    ASSERT_FALSE(area.empty());
    EXPECT_EQ(Count(area, kWhite), int(area.size()));

}

TEST_F(SlideLayout, TurningReplacesTheControlsAndRefitsThemAtTheNextActivation)
{
    int portraitLeft = 0, turnedLeft = 0, turnedWidth = 0, refitWidth = 0, refitHeight = 0;
    RECT preview{};
    AddDialogSteps({
        [&](const AUTO_MODAL &modal) {
            portraitLeft = Auto_GetRect(GetDlgItem(modal.hwnd, IDC_LAYOUT_TEXT_TOP)).left;
            Auto_Rotate();
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            HWND radio = GetDlgItem(modal.hwnd, IDC_LAYOUT_TEXT_TOP);
            turnedLeft = Auto_GetRect(radio).left;
            // Measured after the turn but before the dialog is activated again, to be compared
            // with the width in the third step.
            turnedWidth = Width(radio);
            preview = Auto_GetRect(GetDlgItem(modal.hwnd, IDC_LAYOUT_PREVIEW));
            // Another application comes and goes, then the user returns to
            // the dialog.
            HWND other = Auto_ShowForeignWindow(u"Other");
            EXPECT_TRUE(Auto_CloseForeignWindow(other));
            EXPECT_TRUE(Auto_Activate(modal.hwnd));
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            refitWidth = Width(GetDlgItem(modal.hwnd, IDC_LAYOUT_TEXT_TOP));
            refitHeight = Height(modal.hwnd);
            return Press(IDCANCEL);
        },
    });
    EXPECT_EQ(Choose(3), 3);
    EXPECT_FALSE(Ui_IsPortrait());
    EXPECT_GE(turnedLeft, preview.right) << "beside the preview, as the landscape template has it";
    EXPECT_GT(turnedLeft, portraitLeft);
    // The radio button gains exactly 60 pixels between the second step and the third; the turn
    // alone must not have given them.
    EXPECT_EQ(refitWidth - turnedWidth, 60) << "widened only once active again " << turnedWidth << " " << refitWidth;
    EXPECT_EQ(refitHeight, FullHeight());
}

TEST_F(SlideLayout, WithTheInputPanelUpTheDialogIsShorterAndScrolls)
{
    int fullHeight = 0, shortHeight = 0, panel = 0, restoredHeight = 0, moved = 0;
    // Both start at the value that fails, so a step that didn't run can't pass unnoticed.
    bool scrollsWithPanel = false, scrollsWithout = true;
    int lastTop = 0, lastTopAfter = 0;
    AddDialogSteps({
        [&](const AUTO_MODAL &modal) {
            fullHeight = Height(modal.hwnd);
            lastTop = Auto_GetRect(GetDlgItem(modal.hwnd, IDC_LAYOUT_TEXT_RIGHT)).top;
            Auto_SetInputPanel(TRUE);
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            shortHeight = Height(modal.hwnd);
            panel = PanelHeight();
            scrollsWithPanel = (Auto_GetStyle(modal.hwnd) & WS_VSCROLL) != 0;
            HWND last = GetDlgItem(modal.hwnd, IDC_LAYOUT_TEXT_RIGHT);
            const int top = Auto_GetRect(last).top;
            SendMessageW(modal.hwnd, WM_VSCROLL, SB_LINEDOWN, 0);
            // Scrolling down moves the controls up, so the earlier top less the later one is
            // positive: one line is 10 pixels.
            moved = top - Auto_GetRect(last).top;
            // Lowered while the dialog is still scrolled by those 10 pixels, so coming back to
            // full height has to undo the scrolling as well.
            Auto_SetInputPanel(FALSE);
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            restoredHeight = Height(modal.hwnd);
            scrollsWithout = (Auto_GetStyle(modal.hwnd) & WS_VSCROLL) != 0;
            lastTopAfter = Auto_GetRect(GetDlgItem(modal.hwnd, IDC_LAYOUT_TEXT_RIGHT)).top;
            return Press(IDCANCEL);
        },
    });
    EXPECT_EQ(Choose(5), 5);
    EXPECT_GT(panel, 0);
    // The dialog gives up exactly the height of the input panel.
    EXPECT_EQ(fullHeight - shortHeight, panel);
    EXPECT_TRUE(scrollsWithPanel);
    EXPECT_EQ(moved, 10);
    EXPECT_EQ(restoredHeight, FullHeight());
    EXPECT_FALSE(scrollsWithout);
    EXPECT_EQ(lastTopAfter, lastTop) << "back at its place";
}

TEST_F(SlideLayout, ACloseRequestEndsItWithTheGivenLayout)
{
    AddDialogSteps({[&](const AUTO_MODAL &modal) {
        EXPECT_TRUE(Auto_Click(GetDlgItem(modal.hwnd, IDC_LAYOUT_TEXT_TOP)));
        // Posted, so it waits in the queue until this step has returned.
        PostMessageW(modal.hwnd, WM_MMS_CLOSE, 0, 0);
        return Wait();
    }});
    // The tap had chosen the layout with number 1, yet 4 comes back: a close request drops the
    // choice as cancel does.
    EXPECT_EQ(Choose(4), 4);
    const auto told = m_host->Heard(WM_MMS_DIALOG_ACTIVE);
    // Exactly two notices, the first with a value other than 0 and the last with 0. The ASSERT
    // guards front and back, which need a list that isn't empty.
    ASSERT_EQ(told.size(), 2u) << "opened, then gone";
    EXPECT_NE(told.front().wParam, 0u);
    EXPECT_EQ(told.back().wParam, 0u);
}

TEST_F(SlideLayout, Screenshots)
{
    const std::string folder = std::string(TESSALY_BIN_DIR) + "/../screenshots";
    std::filesystem::create_directories(folder);
    for (int turn = 0; turn < 2; ++turn) {
        // Read anew in each turn, since the rotation at the end of the first one changes the size
        // that goes into the file name and the check.
        const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
        const std::string png =
            folder + "/slide_layout_" + std::to_string(width) + "x" + std::to_string(height) + ".png";
        int sky = 0;
        Auto_ClearResponders();
        AddDialogSteps({[&](const AUTO_MODAL &modal) {
            sky = Count(PixelsIn(Auto_GetRect(GetDlgItem(modal.hwnd, IDC_LAYOUT_PREVIEW))), kSky);
            // Saved inside the step, while the dialog is still open; after Choose there would be
            // nothing of it to see.
            EXPECT_TRUE(Auto_SaveScreenshot(png.c_str()));
            return Press(IDCANCEL);
        }});
        EXPECT_EQ(Choose(4), 4);
        EXPECT_GT(sky, 0);
        EXPECT_EQ(HostOutput("/usr/bin/identify -format '%m %wx%h' '" + png + "'"),
                  "PNG " + std::to_string(width) + "x" + std::to_string(height));
        Auto_Rotate();
    }
}
