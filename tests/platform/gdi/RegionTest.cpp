// Regions made of rectangles: combinations checked pixel by pixel through
// FillRgn, their kinds and boxes, and their life in the handle table.
#include <functional>

#include "GdiFixture.h"

namespace gditest {
namespace region_test {

using Membership = std::function<bool(int x, int y)>;

// Right and bottom are outside, as in GDI rectangles: {2, 2, 12, 10} holds 10 * 8 = 80 pixels, and
// a rectangle with equal sides holds none.
bool In(const RECT &r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// A combination with what is expected of it in three ways: the kind that both CombineRgn and
// GetRgnBox return, the bounding box, and a function telling for each pixel whether it belongs to
// the region.
struct CombineCase {
    const char *name;
    RECT a;
    RECT b;
    int mode;
    int kind;
    RECT box;
    Membership inside;
};

// The first two overlap in {8, 6, 12, 10}, the third touches neither, and the last lies wholly
// inside the first, so that cutting it out leaves a frame.
constexpr RECT kA{2, 2, 12, 10};
constexpr RECT kB{8, 6, 18, 14};
constexpr RECT kFar{20, 2, 24, 6};
constexpr RECT kHole{4, 4, 8, 8};

// The kind depends on the resulting shape and not on the number of sources: rectangles that share
// a full edge must join into one and be reported as simple. An empty result has a box of zeros.
const CombineCase kCombineCases[] = {
    {"and of overlapping", kA, kB, RGN_AND, SIMPLEREGION, {8, 6, 12, 10},
     [](int x, int y) { return In(kA, x, y) && In(kB, x, y); }},
    {"or of overlapping", kA, kB, RGN_OR, COMPLEXREGION, {2, 2, 18, 14},
     [](int x, int y) { return In(kA, x, y) || In(kB, x, y); }},
    {"diff of overlapping", kA, kB, RGN_DIFF, COMPLEXREGION, {2, 2, 12, 10},
     [](int x, int y) { return In(kA, x, y) && !In(kB, x, y); }},
    {"diff leaving a frame", kA, kHole, RGN_DIFF, COMPLEXREGION, kA,
     [](int x, int y) { return In(kA, x, y) && !In(kHole, x, y); }},
    {"and of apart", kA, kFar, RGN_AND, NULLREGION, {0, 0, 0, 0}, [](int, int) { return false; }},
    {"or of apart", kA, kFar, RGN_OR, COMPLEXREGION, {2, 2, 24, 10},
     [](int x, int y) { return In(kA, x, y) || In(kFar, x, y); }},
    {"or of side by side", {2, 2, 8, 10}, {8, 2, 14, 10}, RGN_OR, SIMPLEREGION, {2, 2, 14, 10},
     [](int x, int y) { return In(RECT{2, 2, 14, 10}, x, y); }},
    {"or of stacked", {2, 2, 8, 6}, {2, 6, 8, 12}, RGN_OR, SIMPLEREGION, {2, 2, 8, 12},
     [](int x, int y) { return In(RECT{2, 2, 8, 12}, x, y); }},
    {"diff of all", kHole, kA, RGN_DIFF, NULLREGION, {0, 0, 0, 0}, [](int, int) { return false; }},
    {"copy", kB, kFar, RGN_COPY, SIMPLEREGION, kB, [](int x, int y) { return In(kB, x, y); }},
};

TEST(Region, CombinationsHoldTheirPixelsKindAndBox)
{
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    for (const CombineCase &c : kCombineCases) {
        HRGN a = CreateRectRgn(c.a.left, c.a.top, c.a.right, c.a.bottom);
        HRGN b = CreateRectRgn(c.b.left, c.b.top, c.b.right, c.b.bottom);
        // CombineRgn replaces the contents of an existing region and does not create one, so an
        // empty region is made for it first.
        HRGN result = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(CombineRgn(result, a, b, c.mode), c.kind) << c.name;
        // Filled with a value that no case expects, so a box that was left unwritten cannot pass,
        // not even for the empty regions.
        RECT box{-1, -1, -1, -1};
        EXPECT_EQ(GetRgnBox(result, &box), c.kind) << c.name;
        EXPECT_TRUE(SameRect(box, c.box)) << c.name << ": " << Describe(box);
        // Larger than any box in the table, which reach 24 across and 14 down, so pixels painted
        // outside the shape are noticed.
        Canvas canvas(26, 16);
        canvas.Fill(0xFFFFFF);
        EXPECT_TRUE(FillRgn(canvas.Dc(), result, black)) << c.name;
        // Counts the pixels where being black and being a member disagree, in either direction, so
        // a failing case gives one message and not hundreds.
        int wrong = 0;
        for (int y = 0; y < canvas.Height(); ++y)
            for (int x = 0; x < canvas.Width(); ++x)
                wrong += (canvas.Pixel(x, y) == 0) != c.inside(x, y);
        EXPECT_EQ(wrong, 0) << c.name;
        for (HRGN r : {a, b, result})
            EXPECT_TRUE(DeleteObject(r));
    }
}

TEST(Region, RectanglesAndResultsInPlace)
{
    HRGN flipped = CreateRectRgn(10, 8, 2, 4);
    RECT box{};
    EXPECT_EQ(GetRgnBox(flipped, &box), SIMPLEREGION);
    EXPECT_TRUE(SameRect(box, RECT{2, 4, 10, 8})) << "corners in either order";
    // Zero width still gives a valid handle, but to an empty region, whose box is all zeros and
    // not the coordinates passed in.
    HRGN flat = CreateRectRgn(3, 3, 3, 9);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(GetRgnBox(flat, &box), NULLREGION);
    EXPECT_TRUE(SameRect(box, RECT{}));

    // The destination may be a source: a frame cut out of itself in steps.
    HRGN hole = CreateRectRgn(4, 5, 6, 7);
    // Both sources must be read before the result is stored, as the destination is one of them.
    // Cutting out {4, 5, 6, 7} leaves a frame, and adding it back must join the pieces into a
    // single rectangle again.
    EXPECT_EQ(CombineRgn(flipped, flipped, hole, RGN_DIFF), COMPLEXREGION);
    EXPECT_EQ(CombineRgn(flipped, flipped, hole, RGN_OR), SIMPLEREGION) << "the hole filled again";
    EXPECT_EQ(GetRgnBox(flipped, &box), SIMPLEREGION);
    EXPECT_TRUE(SameRect(box, RECT{2, 4, 10, 8}));
    for (HRGN r : {flipped, flat, hole})
        DeleteObject(r);
}

TEST(Region, FillingKeepsToTheDcOriginAndBrush)
{
    Canvas canvas(8, 8);
    canvas.Fill(0xFFFFFF);
    HRGN region = CreateRectRgn(1, 1, 3, 4);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    EXPECT_TRUE(FillRgn(canvas.Dc(), region, red));
    // Two columns by three rows. Counting over the whole canvas and then inside the rectangle
    // shows that all six pixels are in the right place.
    EXPECT_EQ(canvas.Count(RGB(255, 0, 0)), 6);
    EXPECT_EQ(canvas.Count(RGB(255, 0, 0), RECT{1, 1, 3, 4}), 6);
    EXPECT_TRUE(FillRgn(canvas.Dc(), region, HBRUSH(uintptr_t(COLOR_HIGHLIGHT + 1))));
    EXPECT_EQ(canvas.Count(GetSysColor(COLOR_HIGHLIGHT), RECT{1, 1, 3, 4}), 6) << "a system colour index";
    DeleteObject(red);
    DeleteObject(region);
}

TEST(Region, BadHandlesAndModesChangeNothing)
{
    // The baseline for the checks below. The stock brush does not add to it, so the three regions
    // are the whole difference.
    int live = Test_CountGdiObjects();
    HRGN a = CreateRectRgn(0, 0, 4, 4);
    HRGN b = CreateRectRgn(2, 2, 6, 6);
    HRGN dest = CreateRectRgn(1, 1, 2, 2);
    HBRUSH brush = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(Test_CountGdiObjects(), live + 3);
    EXPECT_EQ(CombineRgn(dest, a, b, 3), ERROR) << "xor is not offered";
    EXPECT_EQ(CombineRgn(dest, a, HRGN(brush), RGN_OR), ERROR) << "a brush is no region";
    EXPECT_EQ(CombineRgn(HRGN(uintptr_t(0x1234)), a, b, RGN_OR), ERROR);
    RECT box{};
    EXPECT_EQ(GetRgnBox(dest, &box), SIMPLEREGION);
    EXPECT_TRUE(SameRect(box, RECT{1, 1, 2, 2})) << "a failed combination leaves the destination";
    EXPECT_EQ(GetRgnBox(dest, nullptr), ERROR);
    EXPECT_EQ(GetRgnBox(HRGN(brush), &box), ERROR);
    {
        // The block ends the canvas's life before the objects are counted again, so nothing it
        // holds can enter that count.
        Canvas canvas(4, 4);
        EXPECT_FALSE(FillRgn(canvas.Dc(), HRGN(brush), brush));
        EXPECT_FALSE(FillRgn(canvas.Dc(), a, nullptr));
        EXPECT_FALSE(FillRgn(nullptr, a, brush));
    }

    for (HRGN r : {a, b, dest})
        EXPECT_TRUE(DeleteObject(r));
    EXPECT_EQ(Test_CountGdiObjects(), live);
    // The variable still has its old value after deletion, and that value must no longer work for
    // deleting or for reading the box.
    EXPECT_FALSE(DeleteObject(a)) << "a region is deleted once";
    EXPECT_EQ(GetRgnBox(a, &box), ERROR);
}

}  // namespace region_test
}  // namespace gditest
