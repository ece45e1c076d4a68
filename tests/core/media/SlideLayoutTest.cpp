/*
 * Checks how a slide's rectangle is divided into text and picture regions given in percent of the
 * slide. A test fixes the global DPI through DpiScope, passes a record kept by OwnedLayout to
 * Slide_LayoutRegions and compares the fields it filled. The DPI is process-wide state that the
 * call reads, so the scope has to be set up before the call. The record is reused from call to
 * call, so the tests also cover who frees the region array and what a refused call leaves behind.
 */
#include <gtest/gtest.h>

#include "platform/automation.h"

#include "core/framework/UiUtils.h"
#include "core/media/SlideLayout.h"

namespace {

// Sets the process's DPI for one test and restores it afterwards.
class DpiScope {
public:
    // The old values are saved in the initializer list, which runs before the body overwrites the
    // globals.
    DpiScope(int x, int y) : m_x(g_nDpiX), m_y(g_nDpiY)
    {
        g_nDpiX = x;
        g_nDpiY = y;
    }
    // A destructor restores the DPI even when a failed ASSERT returns early from the test.
    ~DpiScope()
    {
        g_nDpiX = m_x;
        g_nDpiY = m_y;
    }

private:
    int m_x, m_y;
};

// A layout record as its holder keeps it: the holder frees the last array.
struct OwnedLayout {
    // Zeroed at the start, so regions is null and the destructor's delete[] does nothing if no
    // layout was made. An OwnedLayout must not be copied, as both copies would free one array.
    SLIDE_LAYOUT record{};
    ~OwnedLayout() { delete[] record.regions; }
};

struct Box {
    int kind, left, top, right, bottom;
};

// Only the first count entries of regions are compared; the rest stay zero.
struct LayoutCase {
    int dpiX, dpiY, type;
    int count;
    Box regions[2];
};

void ExpectRegions(const SLIDE_LAYOUT &layout, const LayoutCase &c)
{
    // The count is checked before the loop indexes the array. A failed ASSERT leaves only this
    // helper, not the test that called it.
    ASSERT_EQ(layout.regionCount, c.count);
    ASSERT_NE(layout.regions, nullptr);
    for (int i = 0; i < c.count; ++i) {
        const MMS_REGION &r = layout.regions[i];
        const Box &e = c.regions[i];
        SCOPED_TRACE(testing::Message() << "region " << i);
        EXPECT_EQ(r.kind, e.kind);
        EXPECT_EQ(r.left, e.left);
        EXPECT_EQ(r.top, e.top);
        EXPECT_EQ(r.right, e.right);
        EXPECT_EQ(r.bottom, e.bottom);
        EXPECT_EQ(r.fit, MMS_FIT_MEET);
    }
}

// Expected percentages of a 240 × 320 root worked out by hand. At 192 DPI the
// spacing doubles (10 → 20, 5 → 10, 13 → 26, 50 → 100); the mixed cases show
// each axis takes its own DPI.
TEST(SlideLayout, RegionsOfEveryTypeInPercent)
{
    // Fractions are dropped, not rounded. Type 0 at 96 DPI: left 10/240 = 4.2 gives 4, right (240
    // - 10 - 13)/240 = 90.4 gives 90, bottom 315/320 = 98.4 gives 98. Type 3 at 192 DPI: (320 -
    // 100)/320 = 68.75 gives 68.
    const LayoutCase cases[] = {
        {96, 96, 0, 1, {{1, 4, 1, 90, 98}}},
        {96, 96, 1, 2, {{1, 0, 0, 100, 15}, {0, 0, 15, 100, 100}}},
        {96, 96, 2, 1, {{0, 4, 1, 95, 98}}},
        {96, 96, 3, 2, {{0, 0, 0, 100, 84}, {1, 0, 84, 100, 100}}},
        {96, 96, 4, 2, {{0, 40, 0, 100, 100}, {1, 0, 0, 40, 100}}},
        {96, 96, 5, 2, {{0, 0, 0, 60, 100}, {1, 60, 0, 100, 100}}},
        {192, 192, 0, 1, {{1, 8, 3, 80, 96}}},
        {192, 192, 1, 2, {{1, 0, 0, 100, 31}, {0, 0, 31, 100, 100}}},
        {192, 192, 2, 1, {{0, 8, 3, 91, 96}}},
        {192, 192, 3, 2, {{0, 0, 0, 100, 68}, {1, 0, 68, 100, 100}}},
        {192, 192, 4, 2, {{0, 40, 0, 100, 100}, {1, 0, 0, 40, 100}}},
        {192, 192, 5, 2, {{0, 0, 0, 60, 100}, {1, 60, 0, 100, 100}}},
        {192, 96, 0, 1, {{1, 8, 1, 80, 98}}},
        {192, 96, 1, 2, {{1, 0, 0, 100, 15}, {0, 0, 15, 100, 100}}},
    };
    for (const LayoutCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " at " << c.dpiX << "x" << c.dpiY);
        DpiScope dpi(c.dpiX, c.dpiY);
        OwnedLayout layout;
        // Offset on the screen: only the size counts.
        ASSERT_TRUE(Slide_LayoutRegions(10, 20, 250, 340, &layout.record, c.type));
        EXPECT_EQ(layout.record.rootWidth, 240);
        EXPECT_EQ(layout.record.rootHeight, 320);
        ExpectRegions(layout.record, c);
    }
}

TEST(SlideLayout, TextLeftOfAPortraitScreenIsFortyPercent)
{
    DpiScope dpi(96, 96);
    OwnedLayout layout;
    ASSERT_TRUE(Slide_LayoutRegions(0, 0, 240, 320, &layout.record, SLIDE_LAYOUT_TEXT_LEFT));
    // The text lies on the left but comes second in the array, hence the check of its kind before
    // its edges.
    const MMS_REGION &text = layout.record.regions[1];
    ASSERT_EQ(text.kind, MMS_REGION_TEXT);
    // 96 of 240 pixels, from the left edge.
    EXPECT_EQ(text.left, 0);
    EXPECT_EQ(text.right, 40);
}

TEST(SlideLayout, SecondCallReplacesTheRegionsAndKeepsTheBackground)
{
    DpiScope dpi(96, 96);
    OwnedLayout layout;
    layout.record.background = 0x00C0FFEE;
    ASSERT_TRUE(Slide_LayoutRegions(0, 0, 240, 320, &layout.record, SLIDE_LAYOUT_TEXT_ABOVE));
    // The first array is freed here; the leak checker of the test build
    // reports it otherwise.
    ASSERT_TRUE(Slide_LayoutRegions(0, 0, 320, 240, &layout.record, SLIDE_LAYOUT_TEXT_ONLY));
    EXPECT_EQ(layout.record.regionCount, 1);
    EXPECT_EQ(layout.record.rootWidth, 320);
    EXPECT_EQ(layout.record.rootHeight, 240);
    EXPECT_EQ(layout.record.regions[0].kind, MMS_REGION_TEXT);
    EXPECT_EQ(layout.record.background, 0x00C0FFEEu);
}

TEST(SlideLayout, RefusesWhatItCannotLayOutAndLeavesTheRecord)
{
    DpiScope dpi(96, 96);
    EXPECT_FALSE(Slide_LayoutRegions(0, 0, 240, 320, nullptr, SLIDE_LAYOUT_TEXT_ONLY));

    OwnedLayout layout;
    ASSERT_TRUE(Slide_LayoutRegions(0, 0, 240, 320, &layout.record, SLIDE_LAYOUT_TEXT_BELOW));
    // The same pointer afterwards shows that a refused call neither freed nor replaced the array.
    const MMS_REGION *regions = layout.record.regions;
    // Types run from 0 to 5, so -1 and 6 lie just outside; the other rows have a zero width, a
    // zero height and a negative width.
    struct {
        int right, bottom, type;
    } refused[] = {{240, 320, -1}, {240, 320, 6}, {0, 320, 0}, {240, 0, 0}, {-10, 320, 0}};
    for (const auto &r : refused) {
        SCOPED_TRACE(testing::Message() << r.right << "x" << r.bottom << " type " << r.type);
        EXPECT_FALSE(Slide_LayoutRegions(0, 0, r.right, r.bottom, &layout.record, r.type));
        EXPECT_EQ(layout.record.regions, regions);
        EXPECT_EQ(layout.record.regionCount, 2);
        EXPECT_EQ(layout.record.rootWidth, 240);
    }
}

TEST(SlideLayout, HugeRectangleDoesNotOverflow)
{
    DpiScope dpi(96, 96);
    OwnedLayout layout;
    // The width of 2,000,000,000 still fits a 32-bit int, but multiplied by 60 or 100 it does not.
    ASSERT_TRUE(Slide_LayoutRegions(-1000000000, 0, 1000000000, 1000, &layout.record, SLIDE_LAYOUT_TEXT_RIGHT));
    EXPECT_EQ(layout.record.regions[0].right, 60);
    EXPECT_EQ(layout.record.regions[1].left, 60);
    EXPECT_EQ(layout.record.regions[1].right, 100);
}

TEST(SlideLayout, ReadsTheScreenDpiWhenNotYetKnown)
{
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    const int savedDpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);

    // A DPI of 0 means not yet read, which makes the layout call ask the screen.
    DpiScope unknown(0, 0);
    Auto_SetScreen(240, 320, 192);
    OwnedLayout layout;
    // The result is kept and asserted only after the screen is put back, since a failed ASSERT
    // here would leave the changed screen to later tests.
    const BOOL done = Slide_LayoutRegions(0, 0, 240, 320, &layout.record, SLIDE_LAYOUT_TEXT_ONLY);
    Auto_SetScreen(width, height, savedDpi);

    ASSERT_TRUE(done);
    EXPECT_EQ(g_nDpiX, 192);
    EXPECT_EQ(layout.record.regions[0].left, 8);
    EXPECT_EQ(layout.record.regions[0].top, 3);
}

}  // namespace
