// The forms' picture utilities (sizes, refusals, bands and fades by number,
// every drawing by the pixels it leaves) and the resource module's fonts by
// kind.
#include <functional>
#include <memory>
#include <optional>

#include "ToolkitFixtures.h"
#include "core/framework/ResModule.h"
#include "forms/toolkit/DibUtils.h"
#include "forms/toolkit/Theme.h"
#include "platform/testing.h"

using namespace toolkit_fixtures;

namespace dib_utils_test {

// Pictures from Image_AllocDib go back through Image_FreeDib and not through delete. unique_ptr
// does not call the deleter for a null pointer.
struct DibDeleter {
    void operator()(PACKED_DIB *dib) const { Image_FreeDib(dib); }
};
using Picture = std::unique_ptr<PACKED_DIB, DibDeleter>;

// A 24-bit picture whose pixel (x, y), y from the top, is colour(x, y) as
// 0xRRGGBB.
Picture MakePicture(int width, int height, const std::function<uint32_t(int, int)> &colour)
{
    Picture dib(Image_AllocDib(width, height, 24));
    if (!dib)
        return dib;
    BYTE *bits = Dib_GetBits(dib.get());
    // Rows are padded to a multiple of 4 bytes: 13 pixels take 39 bytes and a stride of 40.
    // Stepping by 3 * width would drift from the second row on.
    size_t stride = size_t(Dib_RowBytes(width, 24));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The rows are stored from the bottom up: in a picture 3 high, the top row y = 0 is
            // stored row 2. Within a pixel the bytes run blue, green, red.
            BYTE *p = bits + size_t(height - 1 - y) * stride + 3 * size_t(x);
            uint32_t c = colour(x, y);
            p[0] = BYTE(c);
            p[1] = BYTE(c >> 8);
            p[2] = BYTE(c >> 16);
        }
    return dib;
}

// Pixel (x, y) from the top of a 24-bit picture as 0xRRGGBB.
uint32_t PixelOf(const PACKED_DIB *dib, int x, int y)
{
    // The inverse of MakePicture's layout. It checks neither bounds nor depth, so the caller must
    // pass a 24-bit picture and a position inside it.
    int height = dib->header.biHeight;
    const BYTE *p = Dib_GetBits(dib) + size_t(height - 1 - y) * size_t(Dib_RowBytes(dib->header.biWidth, 24)) +
                    3 * size_t(x);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

// Column in red, row in green: every pixel tells where it came from.
uint32_t Position(int x, int y)
{
    // Unique as long as both values stay below 256; (3, 2) gives 0x030240. The fixed blue keeps
    // each pixel apart from black, and from white, so tests can tell the picture from filled or
    // untouched ground.
    return uint32_t(x) << 16 | uint32_t(y) << 8 | 0x40;
}

void PaintWhite(const DrawTarget &target, int width, int height)
{
    PatBlt(target.Dc(), 0, 0, width, height, WHITENESS);
}

TEST(DibUtils, FitAndCoverNeverEnlarge)
{
    // Fit takes the smaller of the two ratios and cover the larger, both capped at 1. For 200 x
    // 100 into 50 x 50 the ratios are 0.25 and 0.5, which gives 50 x 25 or 100 x 50. For 640 x 480
    // into 176 x 144 they are 0.275 and 0.3: fit has the height 480 * 0.275 = 132, cover the width
    // 640 * 0.3 = 192.
    const struct {
        bool cover;
        int width, height, boxWidth, boxHeight;
        int newWidth, newHeight, result;
        double factor;
    } cases[] = {
        {false, 200, 100, 50, 50, 50, 25, 25, 0.25},
        {true, 200, 100, 50, 50, 100, 50, 50, 0.5},
        {false, 640, 480, 176, 144, 176, 132, 132, 0.275},
        {true, 640, 480, 176, 144, 192, 144, 144, 0.3},
        {false, 40, 30, 100, 100, 40, 30, 30, 1.0},
        {true, 40, 30, 100, 100, 40, 30, 30, 1.0},
        // The height rounds to 0 and is raised to 1; the result keeps the 0.
        {false, 1000, 1, 100, 100, 100, 1, 0, 1.0},
        {true, 1000, 1, 100, 100, 1000, 1, 1, 1.0},
        // A box 0 wide: the width is raised to 1 and nothing else changes.
        {false, 200, 100, 0, 50, 1, 0, 0, 0.0},
        {true, 200, 100, 0, 50, 100, 50, 50, 0.5},
        // A picture side of 0 into a box side of 0 counts as no room.
        {false, 0, 100, 0, 50, 1, 0, 0, 0.0},
        {true, 0, 100, 0, 50, 1, 50, 50, 0.5},
        {false, 100, 0, 50, 0, 1, 0, 0, 0.0},
        {true, 100, 0, 50, 0, 50, 1, 0, 1.0},
        {false, 0, 0, 0, 0, 1, 0, 0, 0.0},
        {true, 0, 0, 0, 0, 1, 0, 0, 0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.cover ? "cover " : "fit ") << c.width << " x " << c.height << " into "
                                        << c.boxWidth << " x " << c.boxHeight);
        int width = c.width;
        int height = c.height;
        // A factor of -1 is in no row, so a call that fails to write it is noticed. Width and
        // height are overwritten in place, which is why they are copied from the case first.
        double factor = -1;
        auto scale = c.cover ? Image_ScaleToCover : Image_ScaleToFit;
        EXPECT_EQ(scale(&width, &height, c.boxWidth, c.boxHeight, &factor), c.result);
        EXPECT_EQ(width, c.newWidth);
        EXPECT_EQ(height, c.newHeight);
        EXPECT_DOUBLE_EQ(factor, c.factor);
    }
}

TEST(DibUtils, MarkersAndOtherDepthsAreRefusedEverywhere)
{
    // A valid picture of another depth: it passes as a pointer and must be turned down by its bit
    // count.
    Picture eightBit(Image_AllocDib(4, 4, 8));
    ASSERT_TRUE(eightBit);
    Picture good = MakePicture(4, 4, Position);
    // The target starts black, while each pixel of the good picture has blue 0x40. Anything drawn
    // from it would show in the check at the end.
    DrawTarget target(8, 8);
    RECT rect{0, 0, 4, 4};
    const int area[4] = {0, 0, 2, 2};
    const int source[4] = {0, 0, 4, 4};
    // The counterpart to the refusals: the same picture is accepted, so the bad argument is what
    // causes each FALSE below.
    EXPECT_TRUE(Dib_IsValid(good.get()));
    // The markers are special pointer values that stand in place of a picture. They have to be
    // recognised by value, before anything is read through them.
    for (const PACKED_DIB *bad : {static_cast<const PACKED_DIB *>(nullptr), static_cast<const PACKED_DIB *>(PACKED_DIB_MARKER_1),
                                  static_cast<const PACKED_DIB *>(PACKED_DIB_MARKER_2)}) {
        SCOPED_TRACE(uintptr_t(bad));
        EXPECT_FALSE(Dib_IsValid(bad));
        EXPECT_FALSE(Dib_DrawCentered(target.Dc(), &rect, bad));
        EXPECT_FALSE(Dib_DrawScaled(target.Dc(), &rect, bad));
    }
    for (const PACKED_DIB *bad : {static_cast<const PACKED_DIB *>(PACKED_DIB_MARKER_2),
                                  static_cast<const PACKED_DIB *>(eightBit.get())}) {
        SCOPED_TRACE(uintptr_t(bad));
        EXPECT_FALSE(Dib_Draw(target.Dc(), &rect, bad));
        EXPECT_FALSE(Dib_DrawBlended(target.Dc(), &rect, bad, area, source, 255));
        EXPECT_EQ(Dib_CopyColumns(bad, 0, 1), nullptr);
        EXPECT_EQ(Dib_CopyRows(bad, 0, 1), nullptr);
        // The cast only lets the constant pointers of the loop be passed; a refused picture is not
        // written to.
        EXPECT_FALSE(Dib_FadeToWhite(const_cast<PACKED_DIB *>(bad), 100));
    }
    // Missing arguments.
    EXPECT_FALSE(Dib_DrawCentered(nullptr, &rect, good.get()));
    EXPECT_FALSE(Dib_DrawCentered(target.Dc(), nullptr, good.get()));
    EXPECT_FALSE(Dib_DrawScaled(target.Dc(), nullptr, good.get()));
    EXPECT_FALSE(Dib_Draw(target.Dc(), nullptr, good.get()));
    EXPECT_FALSE(Dib_DrawBlended(target.Dc(), &rect, good.get(), nullptr, source, 255));
    // Rectangles turned round or without area.
    for (const RECT &empty : {RECT{0, 4, 4, 0}, RECT{4, 0, 0, 4}, RECT{2, 2, 2, 6}}) {
        SCOPED_TRACE(testing::Message() << empty.left << ", " << empty.top << ", " << empty.right << ", "
                                        << empty.bottom);
        EXPECT_FALSE(Dib_Draw(target.Dc(), &empty, good.get()));
    }
    // Nothing was drawn by any refusal.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(target.At(x, y), 0u) << x << ", " << y;
}

TEST(DibUtils, BandsAreCutOnlyStrictlyInsideThePicture)
{
    Picture picture = MakePicture(8, 6, Position);
    ASSERT_TRUE(picture);
    // A band needs a first index of at least 0, a size above 0 that is smaller than the picture's
    // side, and an end within the picture. Of 8 columns, 6 + 2 = 8 just fits and 3 + 6 = 9 does
    // not; 0 + 8 lies within but is the whole picture, so it is refused too. Rows follow the same
    // rule against 6.
    const struct {
        bool columns;
        int first, size;
        bool made;
    } cases[] = {
        {true, 0, 8, false},   // as wide as the picture
        {true, 3, 6, false},   // beyond its right edge
        {true, -1, 2, false},  // before its left edge
        {true, 2, 0, false},   // empty
        {true, 0, 7, true},    {true, 6, 2, true},
        {false, 0, 6, false},  // as high as the picture
        {false, 4, 3, false},  // beyond its bottom
        {false, -1, 2, false}, {false, 1, 0, false},
        {false, 0, 1, true},   {false, 1, 5, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.columns ? "columns " : "rows ") << c.first << " + " << c.size);
        // The new picture belongs to the caller; the holder frees it at the end of each round.
        Picture band(c.columns ? Dib_CopyColumns(picture.get(), c.first, c.size)
                               : Dib_CopyRows(picture.get(), c.first, c.size));
        ASSERT_EQ(band != nullptr, c.made);
        if (!band)
            continue;
        int width = c.columns ? c.size : 8;
        int height = c.columns ? 6 : c.size;
        ASSERT_EQ(band->header.biWidth, width);
        ASSERT_EQ(band->header.biHeight, height);
        ASSERT_EQ(band->header.biBitCount, 24);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(PixelOf(band.get(), x, y),
                          c.columns ? Position(c.first + x, y) : Position(x, c.first + y))
                    << x << ", " << y;
    }
}

TEST(DibUtils, FadingMovesEveryByteTowardsWhite)
{
    // Each byte moves by its distance from white times level / 255, rounded down. At 100, 128
    // moves by 127 * 100 / 255 = 49 to 177, and 200 by 55 * 100 / 255 = 21 to 221. At 254 the
    // rounding still keeps 253 from reaching 255. Levels above 255 act as 255, and level 0 changes
    // nothing.
    const struct {
        int level;
        BYTE in[4];
        BYTE out[4];
    } cases[] = {
        {100, {0, 128, 200, 255}, {100, 177, 221, 255}},
        {254, {0, 128, 253, 255}, {254, 254, 254, 255}},
        {255, {0, 1, 128, 254}, {255, 255, 255, 255}},
        {300, {0, 1, 128, 254}, {255, 255, 255, 255}},
        {0, {0, 1, 128, 254}, {0, 1, 128, 254}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level);
        // One pixel per value, the same value in blue, green and red, on
        // two rows: the whole picture fades, not only its first row.
        Picture picture = MakePicture(4, 2, [&](int x, int) { return uint32_t(c.in[x]) * 0x010101u; });
        ASSERT_TRUE(Dib_FadeToWhite(picture.get(), c.level));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(PixelOf(picture.get(), x, y), uint32_t(c.out[x]) * 0x010101u) << x << ", " << y;
    }
}

TEST(DibUtils, DrawShowsTheBottomLeftOfALargerPictureAndBlackBesideASmallerOne)
{
    // Each pixel's red is its column, its green its row from the top.
    Picture large = MakePicture(100, 80, Position);
    DrawTarget target(70, 60);
    // White ground shows which pixels the drawing reached; the picture holds no white and the
    // filling is black.
    PaintWhite(target, 70, 60);
    // The rectangle is 60 x 50, so of 80 rows the lower 50 are shown and the first visible one is
    // 80 - 50 = 30.
    RECT rect{5, 5, 65, 55};
    ASSERT_TRUE(Dib_Draw(target.Dc(), &rect, large.get()));
    // The rectangle's top row shows the picture's row 30, its bottom row 79;
    // its columns are the picture's 0 to 59.
    for (int y = 5; y < 55; ++y)
        for (int x = 5; x < 65; ++x)
            ASSERT_EQ(target.At(x, y), Position(x - 5, y - 5 + 30)) << x << ", " << y;
    // The pixels right beside two corners of the rectangle stay white: the picture is clipped,
    // although it is larger.
    EXPECT_EQ(target.At(4, 5), 0xFFFFFFu);
    EXPECT_EQ(target.At(65, 54), 0xFFFFFFu);

    // A 4 x 3 picture in a 6 x 5 rectangle: its bottom-left corner, the rest
    // black.
    Picture small = MakePicture(4, 3, Position);
    RECT wide{10, 10, 16, 15};
    ASSERT_TRUE(Dib_Draw(target.Dc(), &wide, small.get()));
    for (int y = 10; y < 15; ++y)
        for (int x = 10; x < 16; ++x) {
            // The picture's 4 columns take 10 to 13 and its 3 rows take 12 to 14, at the bottom of
            // the rectangle. The two rows above and the two columns to the right are painted
            // black, not left white.
            bool inPicture = x < 14 && y >= 12;
            ASSERT_EQ(target.At(x, y), inPicture ? Position(x - 10, y - 12) : 0u) << x << ", " << y;
        }
}

TEST(DibUtils, CentringRoundsTheHalvesDownAndLetsALargerPictureOverhang)
{
    // 13 x 10 in a rectangle 10 x 13: two columns left of it, one row below
    // its top.
    Picture picture = MakePicture(13, 10, Position);
    DrawTarget target(40, 40);
    PaintWhite(target, 40, 40);
    // Horizontally (10 - 13) / 2 = -1.5 goes down to -2, so the picture starts at 20 - 2 = 18;
    // cutting off the fraction would give 19. Vertically (13 - 10) / 2 = 1.5 goes down to 1, so it
    // starts at 11.
    RECT rect{20, 10, 30, 23};
    ASSERT_TRUE(Dib_DrawCentered(target.Dc(), &rect, picture.get()));
    // Starts turned inside out, so the first pixel found sets all four edges. Right and bottom lie
    // one past the last pixel, hence the + 1.
    RECT ink{40, 40, 0, 0};
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (target.At(x, y) != 0xFFFFFFu) {
                ink = RECT{std::min<LONG>(ink.left, x), std::min<LONG>(ink.top, y), std::max<LONG>(ink.right, x + 1),
                           std::max<LONG>(ink.bottom, y + 1)};
            }
    EXPECT_EQ(ink.left, 18);
    EXPECT_EQ(ink.right, 31);
    EXPECT_EQ(ink.top, 11);
    EXPECT_EQ(ink.bottom, 21);
    EXPECT_EQ(target.At(18, 11), Position(0, 0));
    EXPECT_EQ(target.At(30, 20), Position(12, 9));
}

TEST(DibUtils, ScaledDrawingFillsItsRectangle)
{
    // With a single colour, scaling has nothing to mix, so the test depends only on which pixels
    // are covered.
    Picture picture = MakePicture(4, 4, [](int, int) { return 0x2060A0u; });
    DrawTarget target(30, 20);
    PaintWhite(target, 30, 20);
    // 20 x 10 from a square picture: the drawing fills the rectangle and does not keep the ratio
    // of the sides.
    RECT rect{3, 2, 23, 12};
    ASSERT_TRUE(Dib_DrawScaled(target.Dc(), &rect, picture.get()));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            bool inside = x >= 3 && x < 23 && y >= 2 && y < 12;
            ASSERT_EQ(target.At(x, y), inside ? 0x2060A0u : 0xFFFFFFu) << x << ", " << y;
        }
}

// Each channel of c mixed over the background byte at the alpha.
uint32_t Over(uint32_t c, BYTE background, int alpha)
{
    // Whole numbers, rounded down for each channel. 64 over black at 100 gives 6400 / 255 = 25; 64
    // over white at 128 gives (8192 + 32385) / 255 = 159.
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= (((c >> shift & 0xFF) * alpha + background * (255 - alpha)) / 255) << shift;
    return out;
}

TEST(DibUtils, BlendedPreviewShowsTheAreaFramedAndTheRestDimmed)
{
    // The four numbers are left, top, width and height, in the picture's own pixels: columns 5 to
    // 12 and rows 2 to 6.
    const int area[4] = {5, 2, 8, 5};
    const int source[4] = {0, 0, 20, 10};
    Picture picture = MakePicture(20, 10, [](int x, int y) { return Position(x * 10, y * 20); });
    // The colour a picture pixel must have on the target. The outermost ring of the area is a
    // black frame one pixel wide. Inside it the picture is mixed with white at the given alpha, so
    // 255 shows it unchanged. Outside it is mixed with black at a fixed 100, whatever the alpha.
    auto expected = [&](int x, int y, int alpha) {
        bool inArea = x >= 5 && x < 13 && y >= 2 && y < 7;
        bool onFrame = inArea && (x == 5 || x == 12 || y == 2 || y == 6);
        uint32_t c = Position(x * 10, y * 20);
        return onFrame ? 0u : inArea ? Over(c, 255, alpha) : Over(c, 0, 100);
    };
    for (int alpha : {255, 128}) {
        SCOPED_TRACE(alpha);
        DrawTarget target(20, 10);
        RECT rect{0, 0, 20, 10};
        // Counted after the target is made, so that the target's own objects are in both numbers.
        int objects = Test_CountGdiObjects();
        ASSERT_TRUE(Dib_DrawBlended(target.Dc(), &rect, picture.get(), area, source, alpha));
        EXPECT_EQ(Test_CountGdiObjects(), objects) << "every context, bitmap and section was freed";
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(target.At(x, y), expected(x, y, alpha)) << x << ", " << y;
    }
    // The source rectangle is stretched over the destination: its left half
    // at twice the size.
    DrawTarget wide(40, 20);
    RECT rect{0, 0, 40, 20};
    // Only the source rectangle changes: 10 x 10 pixels over 40 x 20, so each covers 4 columns and
    // 2 rows, hence x / 4 and y / 2. The area still refers to the whole picture; its left frame at
    // column 5 appears at 20 to 23, and its right frame at column 12 lies outside the half shown.
    const int leftHalf[4] = {0, 0, 10, 10};
    ASSERT_TRUE(Dib_DrawBlended(wide.Dc(), &rect, picture.get(), area, leftHalf, 255));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(wide.At(x, y), expected(x / 4, y / 2, 255)) << x << ", " << y;
}

}  // namespace dib_utils_test

namespace {

class ThemeFonts : public ToolkitTest {
protected:
    // A resource module whose string module holds the strings, or none.
    void UseStrings(const std::optional<std::map<UINT, std::u16string>> &strings)
    {
        // The assignment releases the previous case's module before the file is written again
        // under the same name.
        m_res = std::make_unique<CResModule>();
        if (!strings)
            return;
        device.WriteFile("My Documents/FontStrings.dll", StringImage(*strings));
        m_res->SetFiles(u"\\My Documents\\FontStrings.dll", u"");
        // Ends only this helper on failure; it makes sure that a case with strings does not run on
        // the defaults by accident.
        ASSERT_NE(m_res->GetStringModule(), nullptr);
    }

    // The font's description; lfHeight 0 and an empty face for no font.
    LOGFONTW Font(int kind, BOOL bold, int pointSize)
    {
        LOGFONTW font{};
        HFONT handle = m_res->CreateFont(kind, bold, pointSize, FALSE);
        // The caller owns the handle, so it is deleted here once its description has been copied.
        // A null handle leaves the zeroed record, which the cases without a font expect.
        if (handle) {
            EXPECT_EQ(GetObjectW(handle, sizeof font, &font), int(sizeof font));
            DeleteObject(handle);
        }
        return font;
    }

    std::unique_ptr<CResModule> m_res;
};

TEST_F(ThemeFonts, FacesSizesAndWeightsFollowTheKinds)
{
    using Strings = std::map<UINT, std::u16string>;
    // Kind 0 takes its face from 40921 and its size from 40923, kind 1 from 40922 and 40924, kind
    // 3 from 39890 and 39893. The sizes are points held as text.
    const Strings faces = {{40921, u"DejaVu Serif"}, {40923, u"9"}, {40922, u"Courier"}, {40924, u"0"},
                           {39890, u"Mono"},        {39893, u"10"}};
    // Heights are points * DPI / 72, rounded down: 9 points give 12 at 96 DPI and 24 at 192, 10
    // give 13, 12 give 16. Kinds 0 and 1 fall back to Tahoma at 9 points when strings are absent
    // or the size is not a positive number; the face is then dropped too, as "Courier" shows. Kind
    // 3 has no fallback and gives no font. String 40925, when present, overrides the bold argument
    // in both directions.
    const struct {
        const char *name;
        std::optional<Strings> strings;
        int dpi, kind;
        BOOL bold;
        int points;
        std::u16string face;  // empty: no font
        LONG height, weight;
    } cases[] = {
        {"kind 0 at 96 DPI", faces, 96, 0, FALSE, 0, u"DejaVu Serif", 12, FW_LIGHT},
        {"kind 0 at 192 DPI", faces, 192, 0, TRUE, 0, u"DejaVu Serif", 24, FW_BOLD},
        {"kind 1 with size \"0\"", faces, 96, 1, FALSE, 0, u"Tahoma", 12, FW_LIGHT},
        {"kind 0 without strings", std::nullopt, 96, 0, FALSE, 0, u"Tahoma", 12, FW_LIGHT},
        {"kind 1 with a size that is no number", Strings{{40922, u"X"}, {40924, u"abc"}}, 96, 1, FALSE, 0, u"Tahoma",
         12, FW_LIGHT},
        {"kind 2", faces, 96, 2, FALSE, 0, u"Tahoma", 12, FW_LIGHT},
        {"kind 3 with its strings", faces, 96, 3, FALSE, 0, u"Mono", 13, FW_LIGHT},
        {"kind 3 without its strings", std::nullopt, 96, 3, FALSE, 0, u"", 0, 0},
        {"kind 4 at the given size", std::nullopt, 96, 4, TRUE, 12, u"Tahoma", 16, FW_BOLD},
        {"kind 4 of size 0", faces, 96, 4, FALSE, 0, u"", 0, 0},
        {"kind 7", faces, 96, 7, FALSE, 9, u"", 0, 0},
        {"40925 \"0\" makes bold light", Strings{{40925, u"0"}}, 96, 2, TRUE, 0, u"Tahoma", 12, FW_LIGHT},
        {"40925 \"1\" makes every kind bold", Strings{{40925, u"1"}}, 96, 4, FALSE, 9, u"Tahoma", 12, FW_BOLD},
        {"40925 \"1\" for kind 0", Strings{{40925, u"1"}}, 96, 0, FALSE, 0, u"Tahoma", 12, FW_BOLD},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The DPI has to be set before the font is made, since the height is computed from it at
        // that moment.
        Auto_SetScreen(240, 320, c.dpi);
        UseStrings(c.strings);
        LOGFONTW font = Font(c.kind, c.bold, c.points);
        EXPECT_EQ(std::u16string(font.lfFaceName), c.face);
        EXPECT_EQ(font.lfHeight, c.height);
        EXPECT_EQ(font.lfWeight, c.weight);
        // Without a font the record is all zero and its character set says nothing.
        if (!c.face.empty()) {
            EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET);
        }
    }
}

}  // namespace
