// Screenshots of a three-slide show on the portrait and the landscape
// screen, checked by their pixels: the pictures inside the picture's
// rectangle, dark text in the text's, the content's background around them.
#include <gtest/gtest.h>

#include "PlayerFixtures.h"

using namespace player_test;

namespace player_screens_test {

struct Rgb {
    int r, g, b;
};

Rgb Split(COLORREF c)
{
    return Rgb{GetRValue(c), GetGValue(c), GetBValue(c)};
}

// Pixels of the screen rectangle that pass.
template <typename Test>
int Count(const RECT &r, Test test)
{
    int n = 0;
    // Right and bottom are outside the rectangle, so one of 160 by 120 looks at 19200 pixels. Each
    // pass adds 1, as the test's bool turns into a number.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += test(Split(Auto_GetScreenPixel(x, y)));
    return n;
}

}  // namespace player_screens_test

using namespace player_screens_test;

class PlayerScreens : public PlayerTest {
protected:
    // The player's rectangle on the screen.
    RECT OnScreen(RECT r) const
    {
        // The RECT is mapped as its two corner points, hence the 2. It is a copy, so the player's
        // own rectangle stays in client coordinates.
        MapWindowPoints(PlayerWindow(), nullptr, reinterpret_cast<POINT *>(&r), 2);
        return r;
    }
};

TEST_F(PlayerScreens, EachSlideOnBothScreens)
{
    // Compared exactly below, so it has to be the very colour the show's content is painted on.
    const COLORREF background = RGB(0x33, 0x66, 0x99);
    for (bool portrait : {true, false}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        // The screen is set before the player starts, so its layout is made for this size.
        UseScreen(portrait ? 240 : 320, portrait ? 320 : 240, 96);
        ASSERT_NO_FATAL_FAILURE(StartThreeSlides());
        m_controller->Play(FALSE);
        // Each shot is taken 100 ms before a slide's end, at 3900 and 8900 for the first two, when
        // the second slide's late text is up as well.
        const int ends[] = {4000, 9000, kTotal};
        for (int slide = 0; slide < 3; ++slide) {
            SCOPED_TRACE(slide);
            ASSERT_TRUE(PlayToPosition(ends[slide] - 100));
            Auto_RunUntilIdle();
            EXPECT_EQ(viewers::SaveScreen("player_slide" + std::to_string(slide + 1)), "PNG " + viewers::SizeName());
            const RECT picture = OnScreen(Player()->m_rcImage), text = OnScreen(Player()->m_rcText);
            const RECT client = OnScreen(RECT{0, 0, Width(Player()->m_rcEmbedded), Height(Player()->m_rcEmbedded)});
            // The background's strongest channel is 0x99, or 153, and the picture colours reach
            // 192 or more, so only text falls under 80.
            auto dark = [](Rgb c) { return std::max({c.r, c.g, c.b}) < 80; };
            auto back = [&](Rgb c) { return RGB(c.r, c.g, c.b) == background; };
            if (slide == 0) {
                const int red = Count(picture, [](Rgb c) { return c.r > 200 && c.g < 60 && c.b < 60; });
                // 19200 pixels are expected, give or take 960, since JPEG does not keep its
                // colours exact at every pixel.
                EXPECT_NEAR(red, 160 * 120, 160 * 120 / 20) << "the JPEG at its own size";
            } else if (slide == 1) {
                const int frame = Count(picture, [](Rgb c) {
                    const COLORREF rgb = RGB(c.r, c.g, c.b);
                    return rgb == RGB(0, 0xC0, 0) || rgb == RGB(0, 0, 0xFF);
                });
                // Either frame's colour counts, so the 4800 pixels come out the same whichever
                // frame the animation has reached.
                EXPECT_EQ(frame, 80 * 60) << "a frame of the GIF";
            }
            if (slide < 2) {
                EXPECT_GT(Count(text, dark), 30) << "the text in its band";
                EXPECT_EQ(Count(picture, dark), 0) << "no text over the picture";
                EXPECT_GT(Count(picture, back), Width(picture) * Height(picture) / 2) << "around the picture";
            } else {
                // The long text is not held to a band, so the whole client area is counted here.
                EXPECT_GT(Count(client, dark), 200) << "the long text over the whole player";
                EXPECT_GT(Count(client, back), Width(client) * Height(client) / 2);
            }
        }
        ASSERT_TRUE(PlayUntil(WM_MMS_PLAY_DONE, 1000));
    }
}
