// Fills, pattern and source raster operations, monochrome and colour
// conversion, stretching and lines, checked pixel by pixel.
#include "GdiFixture.h"

namespace gditest {
namespace {

// Colours with mixed bits in every channel, so each operation differs.
constexpr COLORREF kS1 = 0x00F0F0;
constexpr COLORREF kS2 = 0x3366CC;
constexpr COLORREF kD1 = 0x0F0FF0;
constexpr COLORREF kD2 = 0xAA5533;
constexpr COLORREF kPattern = 0x5A5A5A;

// Ties a raster operation code to a function that works out its result from the pattern, source
// and destination colours. The lambdas capture nothing, so they convert to plain function
// pointers. Those that use ~ also set bits above the 24 colour bits, so the result has to be
// masked before it is compared with a pixel.
struct RopCase {
    const char *name;
    DWORD rop;
    COLORREF (*expected)(COLORREF p, COLORREF s, COLORREF d);
};

// The operations as their definitions read.
const RopCase kRops[] = {
    {"SRCCOPY", SRCCOPY, [](COLORREF, COLORREF s, COLORREF) { return s; }},
    {"SRCPAINT", SRCPAINT, [](COLORREF, COLORREF s, COLORREF d) { return s | d; }},
    {"SRCAND", SRCAND, [](COLORREF, COLORREF s, COLORREF d) { return s & d; }},
    {"SRCINVERT", SRCINVERT, [](COLORREF, COLORREF s, COLORREF d) { return s ^ d; }},
    {"SRCERASE", SRCERASE, [](COLORREF, COLORREF s, COLORREF d) { return s & ~d; }},
    {"NOTSRCCOPY", NOTSRCCOPY, [](COLORREF, COLORREF s, COLORREF) { return ~s; }},
    {"NOTSRCERASE", NOTSRCERASE, [](COLORREF, COLORREF s, COLORREF d) { return ~(s | d); }},
    {"MERGECOPY", MERGECOPY, [](COLORREF p, COLORREF s, COLORREF) { return p & s; }},
    {"MERGEPAINT", MERGEPAINT, [](COLORREF, COLORREF s, COLORREF d) { return ~s | d; }},
    {"PATCOPY", PATCOPY, [](COLORREF p, COLORREF, COLORREF) { return p; }},
    {"PATPAINT", PATPAINT, [](COLORREF p, COLORREF s, COLORREF d) { return p | ~s | d; }},
    {"PATINVERT", PATINVERT, [](COLORREF p, COLORREF, COLORREF d) { return p ^ d; }},
    {"DSTINVERT", DSTINVERT, [](COLORREF, COLORREF, COLORREF d) { return ~d; }},
    {"BLACKNESS", BLACKNESS, [](COLORREF, COLORREF, COLORREF) { return COLORREF(0); }},
    {"WHITENESS", WHITENESS, [](COLORREF, COLORREF, COLORREF) { return COLORREF(0xFFFFFF); }},
};

// Runs the whole table against one source row. Four pixels are enough for both source colours to
// meet both destination colours, while the pattern stays the same throughout.
TEST(Raster, EveryOperationCombinesPatternSourceAndDestinationAsDefined)
{
    // Source pixels S1 S2 S1 S2 over destination pixels D1 D1 D2 D2: every
    // pairing once.
    const COLORREF source[4] = {kS1, kS2, kS1, kS2};
    const COLORREF dest[4] = {kD1, kD1, kD2, kD2};
    Canvas src(4, 1);
    for (int x = 0; x < 4; ++x)
        src.SetPixel(x, 0, source[x]);
    HBRUSH brush = CreateSolidBrush(kPattern);
    for (const RopCase &c : kRops) {
        // The blit overwrites its destination, so each operation starts from a new canvas with the
        // same four colours. The source is only read and serves all of them.
        Canvas dst(4, 1);
        for (int x = 0; x < 4; ++x)
            dst.SetPixel(x, 0, dest[x]);
        // Operations that involve the pattern take it from the brush selected into the destination
        // DC; BitBlt has no parameter for it.
        HGDIOBJ old = SelectObject(dst.Dc(), brush);
        ASSERT_TRUE(BitBlt(dst.Dc(), 0, 0, 4, 1, src.Dc(), 0, 0, c.rop)) << c.name;
        // Deselected inside the loop, so that no DC holds the brush when its deletion is checked
        // at the end.
        SelectObject(dst.Dc(), old);
        // The mask drops what ~ sets above the colour. NOTSRCCOPY of S1 gives ~0x00F0F0 =
        // 0xFFFF0F0F, compared as 0xFF0F0F. SRCERASE of S1 over D1 gives 0x00F0F0 & 0xF0F00F =
        // 0x00F000.
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dst.Pixel(x, 0), c.expected(kPattern, source[x], dest[x]) & 0xFFFFFF)
                << c.name << " at " << x;
    }
    EXPECT_TRUE(DeleteObject(brush));
}

TEST(Raster, PatBltTakesTheSelectedBrushAndRefusesSourceOperations)
{
    Canvas c(6, 4);
    c.Fill(kD2);
    HBRUSH brush = CreateSolidBrush(kPattern);
    HGDIOBJ old = SelectObject(c.Dc(), brush);
    EXPECT_TRUE(PatBlt(c.Dc(), 1, 1, 2, 2, PATCOPY));
    // DSTINVERT does not depend on the brush. The block starts at x = 3, where the first one
    // ended, so the two do not overlap; ~0xAA5533 leaves 0x55AACC in it.
    EXPECT_TRUE(PatBlt(c.Dc(), 3, 1, 2, 2, DSTINVERT));
    // SRCCOPY needs a source and PatBlt has none. The refused call names the whole canvas, so any
    // pixel it painted would upset the counts below.
    EXPECT_FALSE(PatBlt(c.Dc(), 0, 0, 6, 4, SRCCOPY));
    EXPECT_EQ(c.Count(kPattern, RECT{1, 1, 3, 3}), 4);
    EXPECT_EQ(c.Count(~kD2 & 0xFFFFFF, RECT{3, 1, 5, 3}), 4);
    // Of the 6 * 4 = 24 pixels the two blocks took 8, which leaves 16 in the first colour.
    EXPECT_EQ(c.Count(kD2), 24 - 8);
    // The null brush paints nothing.
    SelectObject(c.Dc(), GetStockObject(NULL_BRUSH));
    // With the null brush the call still reports success; the unchanged count is what shows that
    // nothing was painted.
    EXPECT_TRUE(PatBlt(c.Dc(), 0, 0, 6, 4, PATCOPY));
    EXPECT_EQ(c.Count(kD2), 24 - 8);
    SelectObject(c.Dc(), old);
    DeleteObject(brush);
}

TEST(Raster, FillRectTakesBrushesAndSystemColoursAndStaysInsideTheBitmap)
{
    Canvas c(8, 8);
    c.Fill(0x000000);
    HBRUSH brush = CreateSolidBrush(kS2);
    // Starts outside the bitmap on two sides. What remains after clipping is columns 0 to 2 of
    // rows 0 to 2, hence 9 pixels.
    RECT r{-5, -5, 3, 3};
    EXPECT_EQ(FillRect(c.Dc(), &r, brush), 1);
    EXPECT_EQ(c.Count(kS2), 9);
    RECT bottom{0, 6, 100, 100};
    // A system colour may stand in for a brush as its index plus one; the offset keeps index 0
    // apart from a null handle. The rectangle runs past the right and bottom edges, so two rows of
    // 8 pixels, 16 in all, are filled.
    EXPECT_EQ(FillRect(c.Dc(), &bottom, HBRUSH(uintptr_t(COLOR_HIGHLIGHT + 1))), 1);
    EXPECT_EQ(c.Count(GetSysColor(COLOR_HIGHLIGHT), RECT{0, 6, 8, 8}), 16);
    // Left equals right, so there is nothing to paint, yet the call counts as a success and
    // returns 1.
    RECT empty{5, 5, 5, 9};
    EXPECT_EQ(FillRect(c.Dc(), &empty, brush), 1);
    // A small number that is expected to pass neither as a system colour nor as a brush handle, so
    // the call returns 0.
    EXPECT_EQ(FillRect(c.Dc(), &r, HBRUSH(uintptr_t(0x77))), 0);
    // The brush from GetSysColorBrush belongs to the system, so the test does not delete it,
    // unlike the one it created.
    EXPECT_EQ(FillRect(c.Dc(), &r, GetSysColorBrush(COLOR_WINDOW)), 1);
    EXPECT_EQ(c.Count(GetSysColor(COLOR_WINDOW), RECT{0, 0, 3, 3}), 9);
    DeleteObject(brush);
}

TEST(Raster, MonochromeBitsBecomeTextAndBackgroundColours)
{
    // One row: 0 1 1 0 0 0 1 0, padded to 16 bits.
    const BYTE bits[2] = {0x62, 0x00};
    // The highest bit of a byte is the leftmost pixel: 0x62 is 0110 0010 in binary. Rows handed to
    // CreateBitmap are padded to 16 bits, which is why a second byte follows for only 8 pixels.
    HBITMAP mono = CreateBitmap(8, 1, 1, 1, bits);
    ASSERT_NE(mono, nullptr);
    HDC monoDc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(monoDc, mono);
    EXPECT_EQ(GetDeviceCaps(monoDc, BITSPIXEL), 1);

    Canvas dst(8, 1);
    // The colours come from the destination DC: bit 0 takes its text colour and bit 1 its
    // background colour. Both must be set before the blit, because the conversion happens there.
    SetTextColor(dst.Dc(), kD1);
    SetBkColor(dst.Dc(), kD2);
    ASSERT_TRUE(BitBlt(dst.Dc(), 0, 0, 8, 1, monoDc, 0, 0, SRCCOPY));
    const int set[8] = {0, 1, 1, 0, 0, 0, 1, 0};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(dst.Pixel(x, 0), set[x] ? kD2 : kD1) << x;

    // The bitmap is taken out of the DC first, then the DC and the bitmap are deleted; a bitmap
    // should not be deleted while a DC still holds it.
    SelectObject(monoDc, old);
    DeleteDC(monoDc);
    DeleteObject(mono);
}

TEST(Raster, ColourBecomesMonochromeByTheSourceBackgroundColour)
{
    Canvas src(4, 1);
    const COLORREF row[4] = {kS1, kS2, kS2, kS1};
    for (int x = 0; x < 4; ++x)
        src.SetPixel(x, 0, row[x]);
    // In this direction the source DC decides: pixels equal to its background colour become 1, the
    // others 0. The row S1 S2 S2 S1 therefore turns into 0 1 1 0.
    SetBkColor(src.Dc(), kS2);

    HDC maskDc = CreateCompatibleDC(src.Dc());
    HBITMAP mask = CreateCompatibleBitmap(maskDc, 4, 1);  // the DC holds a monochrome bitmap
    HGDIOBJ old = SelectObject(maskDc, mask);
    EXPECT_EQ(GetDeviceCaps(maskDc, BITSPIXEL), 1);
    ASSERT_TRUE(BitBlt(maskDc, 0, 0, 4, 1, src.Dc(), 0, 0, SRCCOPY));

    // Read the mask back as black (0) and white (1).
    Canvas out(4, 1);
    // Mask bits cannot be read as colours directly, so a second conversion maps 0 to black and 1
    // to white. The row is then expected as black, white, white, black.
    SetTextColor(out.Dc(), RGB(0, 0, 0));
    SetBkColor(out.Dc(), RGB(255, 255, 255));
    ASSERT_TRUE(BitBlt(out.Dc(), 0, 0, 4, 1, maskDc, 0, 0, SRCCOPY));
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(out.Pixel(x, 0), row[x] == kS2 ? 0xFFFFFFu : 0u) << x;

    SelectObject(maskDc, old);
    DeleteObject(mask);
    DeleteDC(maskDc);
}

// A picture drawn with one colour left out, by a monochrome mask and three
// blits: the way the forms draw transparent bitmaps.
TEST(Raster, MaskAndInvertBlitsLeaveTheTransparentColourOut)
{
    // Has to differ from every colour drawn in the picture, since a pixel of this colour counts as
    // a gap.
    constexpr COLORREF kTransparent = RGB(255, 0, 255);
    Canvas picture(3, 2);
    picture.Fill(kTransparent);
    picture.SetPixel(1, 0, kS2);
    picture.SetPixel(2, 1, kS1);
    Canvas screen(3, 2);
    screen.Fill(kD1);

    HDC maskDc = CreateCompatibleDC(screen.Dc());
    // Created without bits, so its contents are undefined until the blit from the picture sets all
    // six pixels.
    HBITMAP mask = CreateBitmap(3, 2, 1, 1, nullptr);
    HGDIOBJ oldMask = SelectObject(maskDc, mask);
    // Makes the coming blit write 1 where the picture is transparent and 0 where something is
    // drawn.
    SetBkColor(picture.Dc(), kTransparent);
    BitBlt(maskDc, 0, 0, 3, 2, picture.Dc(), 0, 0, SRCCOPY);
    // The SRCAND blit converts the mask with the screen DC's colours. White for bit 1 keeps a
    // pixel and black for bit 0 clears it; other colours would damage the result.
    SetBkColor(screen.Dc(), RGB(255, 255, 255));
    SetTextColor(screen.Dc(), RGB(0, 0, 0));
    // The three blits depend on their order. At (1, 0) the invert gives 0x0F0FF0 ^ 0x3366CC =
    // 0x3C693C, the mask clears it to 0 and the second invert leaves 0x3366CC. At (0, 0) it gives
    // 0x0F0FF0 ^ 0xFF00FF = 0xF00F0F, the mask keeps that, and the second invert brings back
    // 0x0F0FF0.
    BitBlt(screen.Dc(), 0, 0, 3, 2, picture.Dc(), 0, 0, SRCINVERT);
    BitBlt(screen.Dc(), 0, 0, 3, 2, maskDc, 0, 0, SRCAND);
    BitBlt(screen.Dc(), 0, 0, 3, 2, picture.Dc(), 0, 0, SRCINVERT);

    EXPECT_EQ(screen.Pixel(1, 0), kS2);
    EXPECT_EQ(screen.Pixel(2, 1), kS1);
    // Six pixels less the two drawn ones still show the screen's own colour.
    EXPECT_EQ(screen.Count(kD1), 4);
    SelectObject(maskDc, oldMask);
    DeleteObject(mask);
    DeleteDC(maskDc);
}

TEST(Raster, StretchBltDoublesHalvesAndMirrorsByNearestNeighbour)
{
    const COLORREF quad[4] = {kS1, kS2, kD1, kD2};  // top-left, top-right, bottom-left, bottom-right
    Canvas small(2, 2);
    for (int i = 0; i < 4; ++i)
        small.SetPixel(i % 2, i / 2, quad[i]);

    Canvas doubled(4, 4);
    // Each source pixel covers a 2 by 2 block. Destination (3, 1) reads index (1 / 2) * 2 + 3 / 2
    // = 1, the top right colour.
    ASSERT_TRUE(StretchBlt(doubled.Dc(), 0, 0, 4, 4, small.Dc(), 0, 0, 2, 2, SRCCOPY));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(doubled.Pixel(x, y), quad[(y / 2) * 2 + x / 2]) << x << "," << y;

    Canvas halved(2, 2);
    // Each 2 by 2 block of the enlarged picture has a single colour, so the check holds whichever
    // pixel of the block is picked.
    ASSERT_TRUE(StretchBlt(halved.Dc(), 0, 0, 2, 2, doubled.Dc(), 0, 0, 4, 4, SRCCOPY));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(halved.Pixel(i % 2, i / 2), quad[i]) << i;

    // A negative source width mirrors left and right.
    Canvas mirrored(2, 2);
    // The source starts at x = 2, one past the right edge, and runs left, so destination column 0
    // reads source column 1.
    ASSERT_TRUE(StretchBlt(mirrored.Dc(), 0, 0, 2, 2, small.Dc(), 2, 0, -2, 2, SRCCOPY));
    EXPECT_EQ(mirrored.Pixel(0, 0), kS2);
    EXPECT_EQ(mirrored.Pixel(1, 0), kS1);
    EXPECT_EQ(mirrored.Pixel(0, 1), kD2);
}

TEST(Raster, BlitsWithinOneBitmapReadTheSourceBeforeWriting)
{
    Canvas c(4, 1);
    const COLORREF row[4] = {kS1, kS2, kD1, kD2};
    for (int x = 0; x < 4; ++x)
        c.SetPixel(x, 0, row[x]);
    // Source columns 0 to 2 overlap destination columns 1 to 3. Copying in place from left to
    // right would read pixels already written and spread S1 over the whole row; the expected row
    // is S1 S1 S2 D1.
    ASSERT_TRUE(BitBlt(c.Dc(), 1, 0, 3, 1, c.Dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(c.Pixel(0, 0), kS1);
    EXPECT_EQ(c.Pixel(1, 0), kS1);
    EXPECT_EQ(c.Pixel(2, 0), kS2);
    EXPECT_EQ(c.Pixel(3, 0), kD1);
}

TEST(Raster, PolylineLeavesOutTheLastPointAndFollowsThePen)
{
    Canvas c(12, 6);
    c.Fill(0xFFFFFF);
    const POINT path[] = {{0, 0}, {5, 0}, {5, 4}};
    ASSERT_TRUE(Polyline(c.Dc(), path, 3));  // the default pen: black, solid
    for (int x = 0; x <= 5; ++x)
        EXPECT_EQ(c.Pixel(x, 0), 0u) << x;
    for (int y = 1; y <= 3; ++y)
        EXPECT_EQ(c.Pixel(5, y), 0u) << y;
    EXPECT_EQ(c.Pixel(5, 4), 0xFFFFFFu);
    // Six pixels across, with the corner counted once, and three down; the end point (5, 4) is
    // left out.
    EXPECT_EQ(c.Count(0), 9);
    // A single point makes no line, so the call fails.
    EXPECT_FALSE(Polyline(c.Dc(), path, 1));

    HPEN none = CreatePen(PS_NULL, 1, 0);
    HGDIOBJ old = SelectObject(c.Dc(), none);
    // The end point at x = 12 is left out and lies outside the canvas anyway, so a solid line
    // would cover exactly the 12 pixels of row 5.
    const POINT row[] = {{0, 5}, {12, 5}};
    Polyline(c.Dc(), row, 2);
    EXPECT_EQ(c.Count(0xFFFFFF, RECT{0, 5, 12, 6}), 12);

    // A dashed pen leaves gaps, filled with the background colour when the
    // mode is opaque.
    HPEN dash = CreatePen(PS_DASH, 1, kS2);
    SelectObject(c.Dc(), dash);
    SetBkMode(c.Dc(), TRANSPARENT);
    Polyline(c.Dc(), row, 2);
    int drawn = c.Count(kS2, RECT{0, 5, 12, 6});
    EXPECT_GT(drawn, 0);
    EXPECT_LT(drawn, 12);
    // In transparent mode the gaps keep the white that was there, so dashes and white together
    // make up the row.
    EXPECT_EQ(c.Count(0xFFFFFF, RECT{0, 5, 12, 6}), 12 - drawn);
    SetBkMode(c.Dc(), OPAQUE);
    SetBkColor(c.Dc(), kD1);
    Polyline(c.Dc(), row, 2);
    // The same line again over the old one: as many dash pixels as before, and the gaps, white
    // until now, carry the background colour.
    EXPECT_EQ(c.Count(kS2, RECT{0, 5, 12, 6}), drawn);
    EXPECT_EQ(c.Count(kD1, RECT{0, 5, 12, 6}), 12 - drawn);

    // The default pen goes back in before both created pens are deleted, as the dashed one is
    // still selected here.
    SelectObject(c.Dc(), old);
    EXPECT_EQ(CreatePen(7, 1, 0), nullptr);
    DeleteObject(none);
    DeleteObject(dash);
}

TEST(Raster, RectangleOutlinesWithThePenAndFillsWithTheBrush)
{
    Canvas c(12, 10);
    c.Fill(0xFFFFFF);
    HPEN pen = CreatePen(PS_SOLID, 1, kS1);
    HBRUSH brush = CreateSolidBrush(kS2);
    HGDIOBJ oldPen = SelectObject(c.Dc(), pen);
    HGDIOBJ oldBrush = SelectObject(c.Dc(), brush);
    // Given with its corners swapped: the same figure, right and bottom out.
    ASSERT_TRUE(Rectangle(c.Dc(), 8, 6, 1, 1));
    // The figure spans columns 1 to 7 and rows 1 to 5. Top and bottom give 2 * 7 pixels, and the
    // sides without their corners 2 * 3, so 20 in all.
    EXPECT_EQ(c.Count(kS1), 2 * 7 + 2 * 3);
    EXPECT_EQ(c.Count(kS2, RECT{2, 2, 7, 5}), 5 * 3);
    // The same number over the whole canvas as inside the outline, so the brush did not paint
    // anywhere else.
    EXPECT_EQ(c.Count(kS2), 5 * 3);
    EXPECT_EQ(c.Pixel(1, 1), kS1);
    EXPECT_EQ(c.Pixel(7, 5), kS1);
    EXPECT_EQ(c.Pixel(8, 6), 0xFFFFFFu);

    // A hollow brush keeps the inside; a null pen draws no outline and the
    // inside takes its pixels instead.
    c.Fill(0xFFFFFF);
    SelectObject(c.Dc(), GetStockObject(NULL_BRUSH));
    ASSERT_TRUE(Rectangle(c.Dc(), 1, 1, 8, 6));
    EXPECT_EQ(c.Count(kS1), 2 * 7 + 2 * 3);
    EXPECT_EQ(c.Count(0xFFFFFF, RECT{2, 2, 7, 5}), 5 * 3);
    c.Fill(0xFFFFFF);
    SelectObject(c.Dc(), GetStockObject(NULL_PEN));
    SelectObject(c.Dc(), brush);
    ASSERT_TRUE(Rectangle(c.Dc(), 1, 1, 8, 6));
    // Without an outline the fill covers columns 1 to 6 and rows 1 to 4. That is one column and
    // one row less than the outlined figure, 24 pixels instead of 35.
    EXPECT_EQ(c.Count(kS2), 6 * 4);
    EXPECT_EQ(c.Count(kS2, RECT{1, 1, 7, 5}), 6 * 4);
    EXPECT_FALSE(Rectangle(nullptr, 0, 0, 4, 4));

    // Pen and brush are deselected before they are deleted; the brush is still in the DC at this
    // point.
    SelectObject(c.Dc(), oldPen);
    SelectObject(c.Dc(), oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST(Raster, AlphaBlendMixesEachChannelByTheConstantAlpha)
{
    // Source S1 S2 over destination D1 D2 at several alphas, against the
    // channel rule worked out here.
    const COLORREF source[2] = {kS1, kS2};
    const COLORREF dest[2] = {kD1, kD2};
    Canvas src(2, 1);
    for (int x = 0; x < 2; ++x)
        src.SetPixel(x, 0, source[x]);
    // Works on one channel and shifts it back into place, with the division rounding down. At
    // alpha 128 the top channel of S1 over D1 is (0 * 128 + 15 * 127) / 255 = 1905 / 255, which
    // gives 7.
    auto channel = [](COLORREF s, COLORREF d, int shift, int a) {
        return COLORREF((((s >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * (255 - a)) / 255) << shift;
    };
    // The ends matter as much as the middle: 0 must leave the destination as it was and 255 must
    // give the source exactly, while 1 and 254 sit next to them, where rounding shows.
    for (int alpha : {0, 1, 100, 128, 254, 255}) {
        Canvas dst(4, 3);
        dst.Fill(kPattern);
        for (int x = 0; x < 2; ++x)
            dst.SetPixel(x + 1, 1, dest[x]);
        // The blend goes to (1, 1), leaving a border of pattern colour on all sides that would
        // show a write outside the rectangle. The last field is 0, so just the constant alpha
        // counts.
        ASSERT_TRUE(AlphaBlend(dst.Dc(), 1, 1, 2, 1, src.Dc(), 0, 0, 2, 1, BLENDFUNCTION{AC_SRC_OVER, 0, BYTE(alpha), 0}));
        for (int x = 0; x < 2; ++x) {
            COLORREF s = source[x], d = dest[x];
            EXPECT_EQ(dst.Pixel(x + 1, 1), channel(s, d, 0, alpha) | channel(s, d, 8, alpha) | channel(s, d, 16, alpha))
                << "alpha " << alpha << " at " << x;
        }
        // Nothing outside the destination rectangle.
        EXPECT_EQ(dst.Count(kPattern), 12 - 2);
    }
    // 100 over black and 100 over white, the crop preview's two mixes.
    Canvas grey(1, 1);
    grey.SetPixel(0, 0, RGB(200, 128, 0));
    Canvas onBlack(1, 1);
    onBlack.Fill(0);
    // Over black the source alone contributes: 200 * 100 / 255 = 78.4 gives 78, and 128 * 100 /
    // 255 = 50.2 gives 50.
    ASSERT_TRUE(AlphaBlend(onBlack.Dc(), 0, 0, 1, 1, grey.Dc(), 0, 0, 1, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 100, 0}));
    EXPECT_EQ(onBlack.Pixel(0, 0), RGB(78, 50, 0));
}

TEST(Raster, AlphaBlendRefusesPerPixelAlphaAndStretching)
{
    Canvas src(4, 4);
    src.Fill(kS1);
    Canvas dst(4, 4);
    dst.Fill(kD1);
    const BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
    const BLENDFUNCTION perPixel{AC_SRC_OVER, 0, 128, AC_SRC_ALPHA};
    EXPECT_FALSE(AlphaBlend(dst.Dc(), 0, 0, 4, 4, src.Dc(), 0, 0, 4, 4, perPixel));
    // Source and destination must have the same size: here both sides differ, in the next call
    // just the height.
    EXPECT_FALSE(AlphaBlend(dst.Dc(), 0, 0, 4, 4, src.Dc(), 0, 0, 2, 2, half));
    EXPECT_FALSE(AlphaBlend(dst.Dc(), 0, 0, 2, 4, src.Dc(), 0, 0, 2, 3, half));
    // Equal sizes are not enough; negative ones, which would mirror, are refused too.
    EXPECT_FALSE(AlphaBlend(dst.Dc(), 0, 0, -2, 2, src.Dc(), 0, 0, -2, 2, half));
    EXPECT_FALSE(AlphaBlend(dst.Dc(), 0, 0, 4, 4, nullptr, 0, 0, 4, 4, half));
    // One count for all five refused calls: had one of them painted before failing, some of the 16
    // pixels would have changed.
    EXPECT_EQ(dst.Count(kD1), 16);
}

TEST(Raster, AlphaBlendWithinOneBitmapReadsTheSourceBeforeWriting)
{
    // Overlapping rectangles of one bitmap: every destination pixel mixes the
    // source as it was before the call.
    Canvas c(4, 1);
    const COLORREF row[4] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 255, 255)};
    for (int x = 0; x < 4; ++x)
        c.SetPixel(x, 0, row[x]);
    // At alpha 255 the blend amounts to a copy, so each result shows which pixel was read. Working
    // in place from left to right would carry the black of column 0 along, and column 2 would not
    // turn white.
    ASSERT_TRUE(AlphaBlend(c.Dc(), 1, 0, 3, 1, c.Dc(), 0, 0, 3, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 255, 0}));
    EXPECT_EQ(c.Pixel(1, 0), row[0]);
    EXPECT_EQ(c.Pixel(2, 0), row[1]);
    EXPECT_EQ(c.Pixel(3, 0), row[2]);
}

}  // namespace
}  // namespace gditest
