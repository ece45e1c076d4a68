// The layout code of a presentation's regions and the split of a slide's
// area between its picture and its text.
#include <gtest/gtest.h>

#include <vector>

#include "core/framework/UiUtils.h"
#include "forms/toolkit/SlideArea.h"
#include "platform/windows.h"
#include "store/MsgContent.h"

namespace slide_area_test {

// Takes the edges in RECT order, not as a position and a size. The fit is the same for all regions
// here.
MMS_REGION Region(int kind, int left, int top, int right, int bottom)
{
    return MMS_REGION{kind, left, top, right, bottom, MMS_FIT_MEET};
}

// Builds a content with just these regions and asks for its layout code. The regions are copied
// into an array from new[], which is handed to the content. An empty list becomes a null array
// with a count of zero.
int KindOf(const std::vector<MMS_REGION> &regions)
{
    CMsgContent content;
    content.regionCount = int(regions.size());
    content.regions = regions.empty() ? nullptr : new MMS_REGION[regions.size()];
    for (size_t i = 0; i < regions.size(); ++i)
        content.regions[i] = regions[i];
    return Smil_GetLayoutKind(&content);
}

// Code 3 is both picture above text and the answer for whatever fits no other code: no regions,
// two pictures, three regions, or a pair that overlaps at one height. In that pair the picture
// spans 20 to 80 and the text 10 to 60, so neither is beside the other. Where they only touch, at
// 50, they do count as side by side.
TEST(SlideLayoutKind, TheRegionsPlacesGiveTheLayoutCode)
{
    const int image = MMS_REGION_IMAGE;
    const int text = MMS_REGION_TEXT;
    const struct {
        const char *name;
        std::vector<MMS_REGION> regions;
        int kind;
    } cases[] = {
        {"no regions", {}, 3},
        {"picture only", {Region(image, 0, 0, 100, 100)}, 2},
        {"text only", {Region(text, 0, 0, 100, 100)}, 0},
        {"picture higher", {Region(image, 0, 0, 100, 60), Region(text, 0, 60, 100, 100)}, 3},
        {"picture lower, text listed first", {Region(text, 0, 0, 100, 40), Region(image, 0, 40, 100, 100)}, 1},
        {"text on the left", {Region(text, 0, 0, 50, 100), Region(image, 50, 0, 100, 100)}, 4},
        {"picture on the left", {Region(image, 0, 0, 50, 100), Region(text, 50, 0, 100, 100)}, 5},
        {"overlapping at one height", {Region(image, 20, 0, 80, 100), Region(text, 10, 0, 60, 100)}, 3},
        {"two pictures", {Region(image, 0, 0, 100, 50), Region(image, 0, 50, 100, 100)}, 3},
        {"three regions",
         {Region(image, 0, 0, 100, 30), Region(text, 0, 30, 100, 60), Region(text, 0, 60, 100, 100)},
         3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KindOf(c.regions), c.kind);
    }
    EXPECT_EQ(Smil_GetLayoutKind(nullptr), 3);
    CMsgContent counted;
    counted.regionCount = 1;  // but no array
    // The count alone must not be trusted: with no array to read, the answer is the same 3 as for
    // a null content.
    EXPECT_EQ(Smil_GetLayoutKind(&counted), 3);
}

// At 96 DPI the stacked text band is 50 pixels high.
class SlideAreaTest : public ::testing::Test {
protected:
    // The layout scales its fixed sizes by these globals, so the pixel values below hold only at
    // this resolution. They are shared by the whole program, hence the reset after each test.
    void SetUp() override { g_nDpiX = g_nDpiY = 96; }
    void TearDown() override { g_nDpiX = g_nDpiY = 0; }
};

// One row for either layout function: the sizes going in and the two rectangles expected back. A
// third value of 1 in the text extent asks for centring. The size of the area is not part of the
// row, as each test passes its own.
struct LayoutCase {
    const char *name;
    SIZE picture;
    TEXT_EXTENT text;
    BOOL pictureFirst;
    RECT pictureAfter;
    RECT textAfter;
};

// RECT has no comparison of its own. As vectors, all four edges are compared at once and printed
// together when one differs.
void ExpectRect(const RECT &actual, const RECT &expected, const char *which)
{
    EXPECT_EQ((std::vector<LONG>{actual.left, actual.top, actual.right, actual.bottom}),
              (std::vector<LONG>{expected.left, expected.top, expected.right, expected.bottom}))
        << which;
}

// Low text of 20 sits (50 - 20) / 2 = 15 into the band, so at 250 + 15 = 265. Centred, it starts
// at 68, two pixels left of (240 - 100) / 2 = 70. A picture of 270 leaves 300 - 270 - 20 = 10
// over; a third of that, 3, goes below the text, which then starts at 300 - 20 - 3 = 277. With the
// text on top the 3 goes above it instead, so it runs from 3 to 23.
TEST_F(SlideAreaTest, StackedPictureAndText)
{
    // 240 x 300; the band is 50.
    const LayoutCase cases[] = {
        {"picture fills all but the band", {240, 250}, {100, 60, 0}, TRUE, {0, 0, 240, 250}, {0, 250, 240, 300}},
        {"band on top", {240, 250}, {100, 60, 0}, FALSE, {0, 50, 240, 300}, {0, 0, 240, 50}},
        {"both too high: the picture keeps its height", {240, 240}, {100, 100, 0}, TRUE, {0, 0, 240, 240},
         {0, 240, 240, 300}},
        {"both too high, text on top", {240, 240}, {100, 100, 0}, FALSE, {0, 60, 240, 300}, {0, 0, 240, 60}},
        {"both fit: the text gets its own height", {120, 100}, {100, 60, 0}, TRUE, {0, 0, 240, 240},
         {0, 240, 240, 300}},
        {"low text centred in the band", {100, 100}, {100, 20, 1}, TRUE, {0, 0, 240, 250}, {68, 265, 240, 300}},
        {"low text in the band on top", {100, 100}, {100, 20, 0}, FALSE, {0, 50, 240, 300}, {0, 15, 240, 50}},
        {"tall picture: a third of the rest below the text", {240, 270}, {100, 20, 0}, TRUE, {0, 0, 240, 277},
         {0, 277, 240, 300}},
        {"tall picture, text on top", {240, 270}, {100, 20, 0}, FALSE, {0, 23, 240, 300}, {0, 3, 240, 23}},
        {"nearly as wide as the area: not centred", {100, 100}, {230, 20, 1}, TRUE, {0, 0, 240, 250},
         {0, 265, 240, 300}},
    };
    for (const LayoutCase &c : cases) {
        SCOPED_TRACE(c.name);
        RECT picture{};
        // Starts at -1 so that an edge the function fails to set shows up. The picture must start
        // at zero, because its left and top are read as the origin of the area.
        RECT text{-1, -1, -1, -1};
        // The height of the area comes before its width, 300 and then 240.
        Layout_StackImageAndText(&picture, &text, &c.text, &c.picture, 300, 240, c.pictureFirst);
        ExpectRect(picture, c.pictureAfter, "picture");
        ExpectRect(text, c.textAfter, "text");
    }

    // The area stands where the picture rectangle starts.
    RECT picture{10, 20, 0, 0};
    RECT text{};
    const TEXT_EXTENT low{100, 20, 0};
    const SIZE square{100, 100};
    // The origin 10, 20 is added to both results: the picture starts at 20 + 50 = 70 and the low
    // text at 20 + 15 = 35. The text rectangle's own start, 0, 0, plays no part.
    Layout_StackImageAndText(&picture, &text, &low, &square, 300, 240, FALSE);
    ExpectRect(picture, {10, 70, 250, 320}, "moved picture");
    ExpectRect(text, {10, 35, 250, 70}, "moved text");
}

// Text that is too high and wider than its column less a scroll bar takes over the width the
// picture leaves free. A picture of 100 x 300 fits 240 in height at 100 * 240 / 300 = 80 wide, so
// the text gets 240. One of 400 x 300 would need 320 and stays at its 192. The limit comes from
// the system metric, so the cases hold for any bar width, and one pixel less keeps the columns.
TEST_F(SlideAreaTest, SideBySidePictureAndText)
{
    // 320 x 240: a text column of 128, a picture column of 192.
    const int scrolling = 128 - GetSystemMetrics(SM_CXHSCROLL) + 1;
    // Short centred text moves in both directions: down by (240 - 100) / 2 = 70 and right by (128
    // - 100) / 2 = 14, which gives 192 + 14 = 206 in the right column. Its right and bottom edges
    // stay at the border of the column.
    const LayoutCase cases[] = {
        {"scrolling text beside a narrow picture", {100, 100}, {scrolling, 300, 0}, TRUE, {0, 0, 100, 240},
         {100, 0, 320, 240}},
        {"the same, picture on the right", {100, 100}, {scrolling, 300, 0}, FALSE, {220, 0, 320, 240},
         {0, 0, 220, 240}},
        {"a tall picture shrinks to its fitted width", {100, 300}, {scrolling, 300, 0}, TRUE, {0, 0, 80, 240},
         {80, 0, 320, 240}},
        {"a wide picture keeps the column", {400, 300}, {scrolling, 300, 0}, TRUE, {0, 0, 192, 240},
         {192, 0, 320, 240}},
        {"text that does not scroll keeps the columns", {100, 100}, {scrolling - 1, 300, 0}, TRUE,
         {0, 0, 192, 240}, {192, 0, 320, 240}},
        {"short centred text", {100, 100}, {100, 100, 1}, TRUE, {0, 0, 192, 240}, {206, 70, 320, 240}},
        {"short centred text on the left", {100, 100}, {100, 100, 1}, FALSE, {128, 0, 320, 240},
         {14, 70, 128, 240}},
    };
    for (const LayoutCase &c : cases) {
        SCOPED_TRACE(c.name);
        RECT picture{};
        RECT text{};
        // Height first here too, 240 and then 320.
        Layout_SideImageAndText(&picture, &text, &c.text, &c.picture, 240, 320, c.pictureFirst);
        ExpectRect(picture, c.pictureAfter, "picture");
        ExpectRect(text, c.textAfter, "text");
    }
}

// Fitting a picture divides by its sides, so a zero or negative width or height has to end both
// functions before they write anything.
TEST_F(SlideAreaTest, APictureWithoutASizeChangesNothing)
{
    const TEXT_EXTENT extent{100, 20, 0};
    for (SIZE picture : {SIZE{0, 100}, SIZE{100, 0}, SIZE{-5, 10}}) {
        // Eight different values, so that any edge written or swapped is noticed. Both functions
        // run on the same rectangles, and a change by either one fails the checks.
        RECT pictureRect{1, 2, 3, 4};
        RECT textRect{5, 6, 7, 8};
        Layout_StackImageAndText(&pictureRect, &textRect, &extent, &picture, 300, 240, TRUE);
        Layout_SideImageAndText(&pictureRect, &textRect, &extent, &picture, 300, 240, TRUE);
        ExpectRect(pictureRect, {1, 2, 3, 4}, "picture");
        ExpectRect(textRect, {5, 6, 7, 8}, "text");
    }
}

}  // namespace slide_area_test
