// What the hypertext control shows: emoticon frames over the text, link
// colours, underlines and the focus frame in screenshots, the margins at
// double DPI, and nothing left behind when the control goes.
#include <filesystem>

#include "HyperTextFixtures.h"

using namespace hypertext_fixtures;
using namespace toolkit_fixtures;

namespace {

// Three clearly different colours, written 0xRRGGBB, so that a single pixel tells which frame is
// on the screen.
constexpr uint32_t kGifFrames[] = {0xFF0000, 0x00FF00, 0x0000FF};
constexpr char16_t kShowcase[] = u"Web www.example.com\r\nCall 5551234\r\nMail a@example.com :) ok";

// The GIF's colours as the screen gives them back.
COLORREF AsColorRef(uint32_t rgb)
{
    // RGB puts red in the low byte, the reverse of the table's order: the first frame, 0xFF0000,
    // comes back as 0x0000FF.
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Fixture that compares the control's runs with what is really on the screen. The run rectangles
// are in client coordinates, so each pixel read goes through OnScreen first.
class HyperTextPaint : public HyperTextTest {
protected:
    void InstallAnimatedSet()
    {
        // The tests call this before Make, because they look for the player as soon as the control
        // has been made.
        SetUiSetting(u"SupportEmoticon", 1);
        WriteEmoticonSet(device, kEmoticonFolder, {{":)", "smile.gif"}},
                         FramesGif(20, 20, {std::begin(kGifFrames), std::end(kGifFrames)}));
    }

    // Searches row by row and returns the first match; linkText counts only when emoticon is
    // false. The pointer leads into the control's rows, so it must not be used after the control
    // is made again.
    const HT_RUN *FirstRun(bool emoticon, const std::u16string &linkText = u"") const
    {
        for (const auto &row : ctrl->GetRuns())
            for (const HT_RUN &run : row) {
                if (emoticon && run.segment.isEmoticon)
                    return &run;
                if (!emoticon && run.segment.link && S(run.segment.link->text) == linkText)
                    return &run;
            }
        // Null means that no run matched, so callers assert the result before they read its
        // rectangle.
        return nullptr;
    }

    POINT OnScreen(int x, int y) const
    {
        POINT p{x, y};
        ClientToScreen(ctrl->m_hWnd, &p);
        return p;
    }

    COLORREF PixelAt(int x, int y) const
    {
        POINT p = OnScreen(x, y);
        return Auto_GetScreenPixel(p.x, p.y);
    }

    // Pixels of the colour inside the run's rectangle.
    int CountColour(const HT_RUN &run, COLORREF colour) const
    {
        int count = 0;
        // Right and bottom are exclusive, as usual for a RECT, so neighbouring runs do not share
        // pixels.
        for (int y = run.rect.top; y < run.rect.bottom; ++y)
            for (int x = run.rect.left; x < run.rect.right; ++x)
                count += PixelAt(x, y) == colour ? 1 : 0;
        return count;
    }

    // The longest horizontal line of the colour in the run, in pixels.
    int LongestRow(const HT_RUN &run, COLORREF colour) const
    {
        int longest = 0;
        for (int y = run.rect.top; y < run.rect.bottom; ++y) {
            // A row's count adds its matching pixels whether or not they touch, and the largest
            // count wins: rows of 5, 40 and 12 give 40.
            int row = 0;
            for (int x = run.rect.left; x < run.rect.right; ++x)
                row += PixelAt(x, y) == colour ? 1 : 0;
            longest = std::max(longest, row);
        }
        return longest;
    }
};

TEST_F(HyperTextPaint, EmoticonsAnimateInTheControl)
{
    InstallAnimatedSet();
    Make(RECT{0, 0, 220, 100}, HTS_WRAP, HTF_EMOTICONS | HTF_MANAGED_BARS, u"Hi :) there");
    ASSERT_NE(ctrl->GetPlayer(), nullptr);
    EXPECT_NE(Auto_FindChild(ctrl->m_hWnd, -1, EMOTICON_PLAYER_CLASS, nullptr), nullptr);
    EXPECT_EQ(ctrl->GetLinks().GetText().Find(u':'), -1) << "the code became spaces";
    const HT_RUN *cell = FirstRun(true);
    ASSERT_NE(cell, nullptr);
    // The middle of the cell is sampled, away from its edges and the text beside it.
    int x = (cell->rect.left + cell->rect.right) / 2;
    int y = (cell->rect.top + cell->rect.bottom) / 2;
    // Four steps for three frames: step 3 expects colour 3 % 3 = 0 again, which shows that the
    // animation starts over. The pixel is read before the clock moves, so step 0 sees the frame
    // drawn at creation.
    for (int step = 0; step < 4; ++step) {
        EXPECT_EQ(PixelAt(x, y), AsColorRef(kGifFrames[step % 3])) << "step " << step;
        Auto_AdvanceClock(EMOTICON_TIMER_MS);
    }
    EXPECT_TRUE(ctrl->GetPlayer()->StopAnimations());
    // Stopping must also let go of the frame's decoder, not just halt the timer.
    EXPECT_EQ(ctrl->GetPlayer()->GetFrame(0)->decoder, nullptr);
}

// The positions come in the order of the code table; a later code of the
// table written first in the text is drawn as well.
TEST_F(HyperTextPaint, EveryEmoticonOfALineIsDrawnWhateverItsPlaceInTheTable)
{
    SetUiSetting(u"SupportEmoticon", 1);
    // The table lists ":)" before ":(", while the text below has them the other way round.
    WriteEmoticonSet(device, kEmoticonFolder, {{":)", "smile.gif"}, {":(", "sad.gif"}},
                     FramesGif(20, 20, {std::begin(kGifFrames), std::end(kGifFrames)}));
    Make(RECT{0, 0, 220, 100}, HTS_WRAP, HTF_EMOTICONS | HTF_MANAGED_BARS, u"Hi :( and :)");
    ASSERT_NE(ctrl->GetPlayer(), nullptr);
    std::vector<const HT_RUN *> cells;
    for (const auto &row : ctrl->GetRuns())
        for (const HT_RUN &run : row)
            if (run.segment.isEmoticon)
                cells.push_back(&run);
    // The count is checked first, since the loop below would pass unnoticed with no cells at all.
    ASSERT_EQ(cells.size(), 2u);
    // The clock has not moved since Make, so both cells must still show the first frame.
    for (const HT_RUN *cell : cells)
        EXPECT_EQ(PixelAt((cell->rect.left + cell->rect.right) / 2, (cell->rect.top + cell->rect.bottom) / 2),
                  AsColorRef(kGifFrames[0]))
            << "cell at " << cell->rect.left;
}

TEST_F(HyperTextPaint, WithoutEmoticonsCodesStayText)
{
    // The set is installed although emoticons are off, so the setting alone accounts for the
    // absent player.
    InstallAnimatedSet();
    SetUiSetting(u"SupportEmoticon", 0);
    Make(RECT{0, 0, 220, 100}, HTS_WRAP, HTF_EMOTICONS, u"Hi :)");
    EXPECT_EQ(ctrl->GetPlayer(), nullptr);
    EXPECT_EQ(Auto_FindChild(ctrl->m_hWnd, -1, EMOTICON_PLAYER_CLASS, nullptr), nullptr);
    EXPECT_EQ(S(ctrl->GetLinks().GetText()), u"Hi :)");
    SetUiSetting(u"SupportEmoticon", 1);
    // Now the reverse case: the setting is on again, but the folder with the set is gone. The text
    // must keep its code here too.
    std::filesystem::remove_all(device.Host(kEmoticonFolder));
    Make(RECT{0, 0, 220, 100}, HTS_WRAP, HTF_EMOTICONS, u"Hi :)");
    EXPECT_EQ(ctrl->GetPlayer(), nullptr) << "no set to load";
    EXPECT_EQ(S(ctrl->GetLinks().GetText()), u"Hi :)");
}

TEST_F(HyperTextPaint, TheControlLeavesNothingBehind)
{
    InstallAnimatedSet();
    // Counted after the set is written and before the control exists, so that any difference at
    // the end belongs to the control.
    int objects = Test_CountGdiObjects();
    Make(RECT{0, 0, 220, 100}, HTS_WRAP | HTS_FRAME_FOCUS, HTF_EMOTICONS | 0x3600, kShowcase);
    // A font change and a timer step come before the teardown, so that objects made by either are
    // part of the final count.
    ctrl->SetFont(0, 0xFFFFFF, 10);
    Auto_AdvanceClock(EMOTICON_TIMER_MS);
    // Both window handles are kept as plain values, because the control cannot be asked for them
    // after the reset.
    HWND hwnd = ctrl->m_hWnd;
    HWND player = Auto_FindChild(hwnd, -1, EMOTICON_PLAYER_CLASS, nullptr);
    ASSERT_NE(player, nullptr);
    // A live decoder makes sure that the teardown really has something to release.
    ASSERT_NE(ctrl->GetPlayer()->GetFrame(0)->decoder, nullptr);
    ctrl.reset();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(IsWindow(player));
    EXPECT_EQ(Test_CountGdiObjects(), objects);
    // No timer of the control fires into a freed object.
    Auto_AdvanceClock(2 * EMOTICON_TIMER_MS);
}

TEST_F(HyperTextPaint, ScreenshotShowsLinksFocusAndEmoticon)
{
    InstallAnimatedSet();
    Make(RECT{0, 0, 240, 320}, 0x1F, 0x3700, kShowcase);
    ASSERT_NE(ctrl->GetPlayer(), nullptr);
    std::string folder = std::string(TESSALY_BIN_DIR) + "/../screenshots";
    std::filesystem::create_directories(folder);
    std::string png = folder + "/hypertext_240x320.png";
    ASSERT_TRUE(Auto_SaveScreenshot(png.c_str()));
    // ImageMagick's identify reads the file back, which proves both its format and its size. The
    // single quotes keep a path with blanks in one piece.
    EXPECT_EQ(HostOutput("/usr/bin/identify -format '%m %wx%h' '" + png + "'"), "PNG 240x320");

    const HT_RUN *focused = FirstRun(false, u"www.example.com");
    const HT_RUN *phone = FirstRun(false, u"5551234");
    const HT_RUN *cell = FirstRun(true);
    ASSERT_TRUE(focused && phone && cell);
    // Nothing has moved the focus, so it is expected on the first link of the text.
    ASSERT_EQ(S(ctrl->GetFocusedLink()->text), u"www.example.com");
    // A COLORREF holds blue in its high byte, so this value is pure blue.
    COLORREF link = 0xFF0000;
    EXPECT_GT(CountColour(*phone, link), 0);
    int width = phone->rect.right - phone->rect.left;
    // Letters leave gaps between them, so a row with three quarters of the width in the link
    // colour points to a line. A run 50 pixels wide needs 50 * 3 / 4 = 37.
    EXPECT_GE(LongestRow(*phone, link), width * 3 / 4) << "the underline row";
    // The dashed frame: 6 on, 2 off along the top edge.
    int framed = 0;
    int gaps = 0;
    // Both counts have to be above zero: a solid line would leave no gaps, and a missing frame
    // would leave no framed pixels.
    for (int x = focused->rect.left; x < focused->rect.right; ++x) {
        COLORREF pixel = PixelAt(x, focused->rect.top);
        framed += pixel == 0xFA0000 ? 1 : 0;
        gaps += pixel != 0xFA0000 ? 1 : 0;
    }
    EXPECT_GT(framed, 0);
    EXPECT_GT(gaps, 0);
    EXPECT_EQ(PixelAt((cell->rect.left + cell->rect.right) / 2, (cell->rect.top + cell->rect.bottom) / 2),
              AsColorRef(kGifFrames[0]));
    // Kept as a number, because the second Make replaces the runs.
    int margin96 = ctrl->GetRuns()[0].front().rect.left;

    // The resolution is set before the control is made again. The screen keeps its size in pixels,
    // while the margin must grow from 2 to 4.
    Auto_SetScreen(240, 320, 192);
    Make(RECT{0, 0, 240, 320}, 0x1F, 0x3700, kShowcase);
    std::string png192 = folder + "/hypertext_240x320_192dpi.png";
    ASSERT_TRUE(Auto_SaveScreenshot(png192.c_str()));
    EXPECT_EQ(margin96, 2);
    EXPECT_EQ(ctrl->GetRuns()[0].front().rect.left, 2 * margin96);
}

}  // namespace
