// The emoticon player: when it starts, the spaces per emoticon, codes
// replaced in text, and the animation moving on with the driven clock.
#include <filesystem>

#include "ToolkitFixtures.h"
#include "forms/toolkit/EmoticonPlayer.h"
#include "platform/testing.h"
#include "support/CStringText.h"

using namespace toolkit_fixtures;

namespace {

// One colour per frame of the animated GIF. The animation test picks the expected colour with step
// % 3, so a frame added here needs that divisor changed too.
constexpr uint32_t kFrameColours[] = {0xFF0000, 0x00FF00, 0x0000FF};

// Gives each test a parent window and a clock that the test itself moves, so frame changes do not
// depend on how fast the machine runs.
class EmoticonPlayer : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // The third SYSTEMTIME field is the day of the week, so this is noon on the first of the
        // month, a Thursday, not the fourth.
        Test_DriveClock(SYSTEMTIME{2026, 1, 4, 1, 12, 0, 0, 0});
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = u"EmoticonPlayerParent";
        RegisterClassW(&wc);
        // A popup without a border has a client area as large as the window, which is why a test
        // can expect 200 as the right edge of the client rectangle.
        m_parent = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                   nullptr, wc.hInstance, nullptr);
    }
    void TearDown() override
    {
        // Players are locals of the test bodies, so they are gone before their parent window is
        // destroyed. The rest is undone in the reverse order of SetUp.
        DestroyWindow(m_parent);
        Test_UseHostClock();
        ToolkitTest::TearDown();
    }

    // Emoticons on, and a set of ":)" and ":(" with 20 x 20 pictures.
    void InstallSet(const std::string &gif = SolidGif(20, 20, 0xFF0000))
    {
        // The setting has to be on before Init runs: with it off, Init fails even when a set is
        // installed.
        SetUiSetting(u"SupportEmoticon", 1);
        WriteEmoticonSet(device, kEmoticonFolder, {{":)", "smile.gif"}, {":(", "sad.gif"}}, gif);
    }

    // Measures with whatever font the window's DC has selected, so the expected icon size follows
    // the host's font instead of a fixed number.
    static int SpaceWidth(HWND hwnd)
    {
        HDC dc = GetDC(hwnd);
        SIZE space{};
        GetTextExtentPoint32W(dc, u" ", 1, &space);
        ReleaseDC(hwnd, dc);
        return space.cx;
    }

    // The same static array is handed out on each call and set up anew, so a result must be read
    // before the next call. The element size has to match EMOTICON_POSITION because PositionsOf
    // casts the raw elements to it.
    static CGrowArray &Positions()
    {
        static CGrowArray positions;
        positions.Init(sizeof(EMOTICON_POSITION), 0);
        return positions;
    }

    // Keeps the order of the array and does not sort, since that order is part of what the tests
    // check.
    static std::vector<int> PositionsOf(CGrowArray &positions)
    {
        std::vector<int> out;
        for (int i = 0; i < positions.GetCount(); ++i)
            out.push_back(reinterpret_cast<EMOTICON_POSITION *>(positions.GetAt(i))->position);
        return out;
    }

    HWND m_parent = nullptr;
};

// Halves round up: 20 / 8 is 2.5 and gives 3, while 20 / 6 is 3.33 and gives 3. A space wider than
// the cell still gives one, as 20 / 40 does. A width of 0 must not divide; its two cases give what
// a space of 4 would.
TEST_F(EmoticonPlayer, SpacesAreTheCellOverTheSpaceRounded)
{
    const struct {
        int cell, space, spaces;
    } cases[] = {{20, 4, 5}, {20, 6, 3}, {20, 8, 3}, {20, 40, 1}, {20, 0, 5}, {2, 0, 1}};
    for (const auto &c : cases)
        EXPECT_EQ(Emoticon_SpacesFor(c.cell, c.space), c.spaces) << c.cell << " / " << c.space;

    InstallSet();
    CEmoticonPlayer player(m_parent, GetModuleHandleW(nullptr));
    ASSERT_TRUE(player.Init());
    EXPECT_EQ(player.GetCellWidth(), 20);
    EXPECT_EQ(player.GetIconHeight(), 20);
    EXPECT_EQ(player.GetIconSize(), Emoticon_SpacesFor(20, SpaceWidth(m_parent)));
}

// Two separate reasons to refuse: the setting is off although a set exists, then the setting is on
// but the folder is gone. Create must fail after a failed Init and leave no child window behind.
TEST_F(EmoticonPlayer, WithoutEmoticonsOrASetNothingStarts)
{
    WriteEmoticonSet(device, kEmoticonFolder, {{":)", "smile.gif"}}, SolidGif(20, 20, 0xFF0000));
    {
        SetUiSetting(u"SupportEmoticon", 0);
        CEmoticonPlayer player(m_parent, GetModuleHandleW(nullptr));
        EXPECT_FALSE(player.Init());
        EXPECT_FALSE(player.Create());
        EXPECT_EQ(Auto_FindChild(m_parent, -1, EMOTICON_PLAYER_CLASS, nullptr), nullptr);
    }
    {
        SetUiSetting(u"SupportEmoticon", 1);
        std::filesystem::remove_all(device.Host(kEmoticonFolder));
        CEmoticonPlayer player(m_parent, GetModuleHandleW(nullptr));
        EXPECT_FALSE(player.Init());
        EXPECT_FALSE(player.Create());
        CString text(u"Hi :)");
        // Starting at -1 shows that the call itself wrote the 0. Having no set is no error for
        // ReplaceInText: it succeeds and leaves the text as it was.
        int count = -1;
        EXPECT_TRUE(player.ReplaceInText(&text, m_parent, nullptr, &Positions(), &count));
        EXPECT_EQ(count, 0);
        EXPECT_EQ(S(text), u"Hi :)");
    }
}

TEST_F(EmoticonPlayer, CodesBecomeSpacesAndPositionsShift)
{
    InstallSet();
    CEmoticonPlayer player(m_parent, GetModuleHandleW(nullptr));
    ASSERT_TRUE(player.Init());
    // A fixed three spaces per emoticon makes the expected strings independent of the font
    // measured by Init.
    player.SetIconSize(3);
    const struct {
        std::u16string text, replaced;
        // Positions refer to the replaced text. In "Hi :) :)" the second code moves from 6 to 7
        // because the first grew from two characters to three. They are listed by the code's place
        // in the set, not by place in the text: in ":( then :)" the ":)" comes first, at 9 instead
        // of 8, and ":(" follows at 0.
        std::vector<int> positions;
    } cases[] = {
        {u"Hi :) :)", u"Hi" + std::u16string(u" ") + u"   " + u" " + u"   ", {3, 7}},
        {u":( then :)", u"    then    ", {9, 0}},
        {u"end :)", u"end    ", {4}},
        {u"past :", u"past :", {}},
        {u"::))", u":   )", {1}},
    };
    for (const auto &c : cases) {
        CString text(c.text.c_str());
        CGrowArray &positions = Positions();
        int count = -1;
        EXPECT_TRUE(player.ReplaceInText(&text, m_parent, nullptr, &positions, &count));
        EXPECT_EQ(S(text), c.replaced);
        EXPECT_EQ(count, int(c.positions.size()));
        EXPECT_EQ(PositionsOf(positions), c.positions) << testing::PrintToString(c.text);
    }
    CString empty;
    int count = -1;
    // Empty text is reported as a failure, yet the count is still set to 0.
    EXPECT_FALSE(player.ReplaceInText(&empty, m_parent, nullptr, &Positions(), &count));
    EXPECT_EQ(count, 0);
    CString text(u":)");
    // The client rectangle is optional, as the loop above passes null; when given, it receives the
    // window's client area.
    RECT client{};
    EXPECT_TRUE(player.ReplaceInText(&text, m_parent, &client, &Positions(), &count));
    EXPECT_EQ(client.right, 200);
    SetWindowPos(m_parent, nullptr, 0, 0, 4, 100, SWP_NOZORDER);
    // The text holds just the three spaces from the call before. Text without codes succeeded
    // earlier, so the failure here comes from the narrow window.
    EXPECT_FALSE(player.ReplaceInText(&text, m_parent, &client, &Positions(), &count)) << "a window 4 wide";
}

TEST_F(EmoticonPlayer, TheAnimationMovesOnEvery500Ms)
{
    InstallSet(FramesGif(20, 20, {std::begin(kFrameColours), std::end(kFrameColours)}));
    CEmoticonPlayer player(m_parent, GetModuleHandleW(nullptr));
    ASSERT_TRUE(player.Init());
    ASSERT_TRUE(player.Create());
    HWND window = Auto_FindChild(m_parent, -1, EMOTICON_PLAYER_CLASS, nullptr);
    ASSERT_EQ(window, player.m_hWnd);
    EXPECT_FALSE(IsWindowVisible(window));
    RECT cell{0, 0, 20, 20};
    DrawTarget target(20, 20);
    // Five steps over three frames expect 0, 1, 2, 0, 1, so the wrap back to the first frame is
    // covered. Drawing comes before the clock moves, which makes step 0 show the first frame.
    for (int step = 0; step < 5; ++step) {
        ASSERT_TRUE(player.DrawEmoticon(target.Dc(), &cell, 0, 0xFFFFFF));
        EXPECT_EQ(target.At(10, 10), kFrameColours[step % 3]) << "step " << step;
        Auto_AdvanceClock(EMOTICON_TIMER_MS);
    }
    EXPECT_EQ(player.GetFrame(1)->decoder, nullptr) << "an emoticon never drawn has no decoder";
    // Stopping drops both the decoder and the current frame of the emoticon that was drawn.
    EXPECT_TRUE(player.StopAnimations());
    EXPECT_EQ(player.GetFrame(0)->decoder, nullptr);
    EXPECT_EQ(player.GetFrame(0)->frame, nullptr);
    // The set has two codes, so index 2 is the first one past its end.
    EXPECT_FALSE(player.DrawEmoticon(target.Dc(), &cell, 2, 0xFFFFFF)) << "outside the set";
}

}  // namespace
