// Bitmap blocks, the row converters, the reductions for the encoders and the
// YUV frame converter.
#include "media/Bitmap.h"
#include "media/ImageFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// The DibPtr owns the block, so a test frees it by leaving scope. A refused size yields an empty
// pointer, which is why size cases assert on it before reading the header.
DibPtr Alloc(int width, int height, int bpp) { return DibPtr(Image_AllocDib(width, height, bpp)); }

// Pixel x of row y counted from the top of a 24-bit bitmap.
BYTE *Pixel24(PACKED_DIB *dib, int x, int yFromTop) {
    // Rows lie bottom-up in memory, so the top row is the last one: with a height of 3, yFromTop 0
    // gives row 2 and yFromTop 2 gives row 0. Nothing checks x or yFromTop against the bitmap, so
    // callers must stay inside it.
    int64_t row = dib->header.biHeight - 1 - yFromTop;
    return Dib_GetBits(dib) + row * Dib_RowBytes(dib->header.biWidth, 24) + 3 * x;
}

// Each level becomes three equal bytes, so the expected rows built here do not depend on the
// channel order.
Bytes Grey24(std::initializer_list<int> levels) {
    Bytes row;
    for (int level : levels)
        row.insert(row.end(), 3, static_cast<BYTE>(level));
    return row;
}

// Converts with an exact-size heap source so that reading past the pixels a
// depth needs shows up under the address sanitizer.
Bytes Convert(const Bytes &source, int width, int bpp, const RGBQUAD *table, const DIB_COLOR_MASKS *masks = nullptr,
              BOOL useMasks = FALSE, int targetWidth = 0) {
    // Zero stands for an unchanged width. Passing a different width makes the row converter
    // resample as well.
    if (!targetWidth)
        targetWidth = width;
    auto exact = std::make_unique<BYTE[]>(source.size());
    std::memcpy(exact.get(), source.data(), source.size());
    // The 0xEE fill is what refused conversions are checked against: a target that still holds it
    // was not written.
    Bytes target(static_cast<size_t>(targetWidth) * 3, 0xEE);
    Row_ConvertTo24(target.data(), exact.get(), targetWidth, width, table, bpp, masks, useMasks);
    return target;
}

// RGBQUAD lists blue, green, red and a reserved byte, the same order as the 24-bit target. Entry 1
// therefore shows up as the bytes 10, 20, 30.
const RGBQUAD kTwoColours[2] = {{1, 2, 3, 0}, {10, 20, 30, 0}};
// Only red differs, so an expected pixel of 0, 0, n came from entry n - 1.
const RGBQUAD kFourColours[4] = {{0, 0, 1, 0}, {0, 0, 2, 0}, {0, 0, 3, 0}, {0, 0, 4, 0}};

// One 4:2:0 frame of neutral chroma with the given luma plane.
struct YuvFrame {
    int width, height;
    Bytes y, u, v;
    // The halves round down, so a 5 by 3 frame has 2 by 1 chroma samples. v copies u, which works
    // because u is declared before it; 128 is the neutral chroma value.
    YuvFrame(int w, int h, BYTE luma) : width(w), height(h), y(w * h, luma), u((w / 2) * (h / 2), 128), v(u) {}
    // The sign of signedHeight selects the reading direction, while the buffer is sized from the
    // positive member. The pitch counts pixels, hence the factor 3, and 0xAA marks bytes that were
    // not written.
    Bytes Convert(int signedHeight, int pitch) const {
        Bytes target(static_cast<size_t>(pitch) * height * 3, 0xAA);
        Yuv420_ToRgb24(target.data(), pitch, y.data(), u.data(), v.data(), width, width / 2, width, signedHeight);
        return target;
    }
};

// The name becomes part of the registered test name, so it must be unique and made of letters,
// digits or underscores. The check returns void because the ASSERT macros return from the function
// they stand in; here that ends the lambda and with it the test.
struct EdgeCase {
    const char *name;
    std::function<void()> check;
};

const EdgeCase kEdgeCases[] = {
    {"ZeroAndNegativeSizesAreRefused",
     [] {
         EXPECT_EQ(Image_AllocDib(0, 5, 24), nullptr);
         EXPECT_EQ(Image_AllocDib(5, 0, 24), nullptr);
         EXPECT_EQ(Image_AllocDib(-3, 5, 24), nullptr);
         EXPECT_EQ(Image_AllocDib(5, -3, 24), nullptr);
         EXPECT_EQ(Image_AllocDib(5, 5, 0), nullptr);
         EXPECT_EQ(Image_AllocDib(5, 5, 33), nullptr);
     }},
    {"SizesThatWrapIn32BitsAreRefused",
     [] {
         // width * 24 wraps to 8 in 32 bits, which would give a 52-byte block
         // for 16 rows of 512 MB each.
         EXPECT_EQ(Image_AllocDib(178956971, 16, 24), nullptr);
         // Here the pixel count itself is 2^32, which becomes 0 in 32 bits, while width * 24 still
         // fits.
         EXPECT_EQ(Image_AllocDib(65536, 65536, 24), nullptr);
         // 178956971 * 24 is 4294967304 bits, rounded up to 134217729 groups of 32 bits, or
         // 536870916 bytes. The result has to be 64-bit all the way through for this to hold.
         EXPECT_EQ(Dib_RowBytes(178956971, 24), int64_t{536870916});
     }},
    {"BlockOf3x1At24Bits",
     [] {
         DibPtr dib = Alloc(3, 1, 24);
         ASSERT_TRUE(dib);
         const BITMAPINFOHEADER &h = dib->header;
         EXPECT_EQ(h.biSize, 40u);
         // A row of 9 bytes is padded to 12, and the 40-byte header is counted too: a fresh
         // block's biSizeImage is the size of the whole block.
         EXPECT_EQ(h.biSizeImage, 52u);
         EXPECT_EQ(h.biClrUsed, 0u);
         EXPECT_EQ(h.biPlanes, 1);
         EXPECT_EQ(h.biXPelsPerMeter, 3780);
         EXPECT_EQ(Dib_GetBits(dib.get()) - reinterpret_cast<BYTE *>(dib.get()), 40);
     }},
    {"BlockOf10x10At8Bits",
     [] {
         DibPtr dib = Alloc(10, 10, 8);
         ASSERT_TRUE(dib);
         // Header, 256 table entries of 4 bytes, and ten rows padded from 10 to 12 bytes. The
         // pixels start after header and table, at 1064.
         EXPECT_EQ(dib->header.biSizeImage, 40u + 1024u + 10u * 12u);
         EXPECT_EQ(dib->header.biClrUsed, 256u);
         EXPECT_EQ(Dib_GetBits(dib.get()) - reinterpret_cast<BYTE *>(dib.get()), 1064);
     }},
    {"MarkersActLikeNull",
     [] {
         EXPECT_EQ(Dib_GetBits(PACKED_DIB_MARKER_1), nullptr);
         EXPECT_EQ(Dib_GetBits(PACKED_DIB_MARKER_2), nullptr);
         // These calls have no result to compare; the case holds if they come back without using
         // the pointer as a block.
         Image_FreeDib(PACKED_DIB_MARKER_1);
         Image_FreeDib(PACKED_DIB_MARKER_2);
         Image_FreeDib(nullptr);
         Dib_Fill(PACKED_DIB_MARKER_1, 1, 2, 3);
         // One side is a real block, so the zero results below do not depend on both arguments
         // being unusable.
         DibPtr dib = Alloc(1, 1, 24);
         EXPECT_EQ(Dib_CopyFlipped(PACKED_DIB_MARKER_2, dib.get()), 0);
         EXPECT_EQ(Dib_To1Bit(PACKED_DIB_MARKER_1, dib.get()), 0);
     }},
    {"OneBitRowOf10PixelsReadsTwoBytes",
     [] {
         // Second byte: its two high bits (0, 1) are the last pixels.
         Bytes out = Convert({0xB3, 0x7F}, 10, 1, kTwoColours);
         // Pixels come from the high bit down: 0xB3 is 10110011 and 0x7F starts with 01. Reading
         // the second byte from its low end would give 1, 1 instead.
         const int bits[10] = {1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
         for (int i = 0; i < 10; ++i) {
             const RGBQUAD &c = kTwoColours[bits[i]];
             EXPECT_EQ(Bytes(out.begin() + 3 * i, out.begin() + 3 * i + 3),
                       (Bytes{c.rgbBlue, c.rgbGreen, c.rgbRed}))
                 << "pixel " << i;
         }
     }},
    {"FourBitRowWithoutTableIsGreyLowNibbleFirst",
     [] { EXPECT_EQ(Convert({0x1F}, 2, 4, nullptr), Grey24({240, 16})); }},
    {"NearestNeighbourFrom100To40Pixels",
     [] {
         // Pixel i has grey level i, so each output byte tells which source pixel was sampled.
         Bytes source;
         for (int i = 0; i < 100; ++i)
             source.insert(source.end(), 3, static_cast<BYTE>(i));
         Bytes out = Convert(source, 100, 24, nullptr, nullptr, FALSE, 40);
         for (int i = 0; i < 40; ++i)
             EXPECT_EQ(out[3 * i], static_cast<int>(i * 2.5)) << "target pixel " << i;
         // Target pixels 1 and 3 map to 2.5 and 7.5; positions are cut down to 2 and 7, not
         // rounded.
         EXPECT_EQ(out[3], 2);
         EXPECT_EQ(out[9], 7);
     }},
    {"YuvFrameOf5x3WritesTwoBlocks",
     [] {
         YuvFrame frame(5, 3, 235);
         Bytes out = frame.Convert(3, 5);
         for (int row = 0; row < 3; ++row)
             for (int x = 0; x < 5; ++x) {
                 // Only whole 2 by 2 blocks are converted, so column 4 and row 2 of the odd-sized
                 // frame keep the fill.
                 bool written = row < 2 && x < 4;
                 EXPECT_EQ(out[(row * 5 + x) * 3], written ? 254 : 0xAA) << "row " << row << " column " << x;
             }
     }},
    {"YuvLumaLevelsTruncateAndClamp",
     [] {
         // With neutral chroma a channel is 9535 * (luma - 16) >> 13. Luma 235 gives 254.9, cut to
         // 254; luma 255 gives 278 and clamps to 255; luma 0 goes negative and clamps to 0.
         const std::pair<BYTE, BYTE> levels[] = {{16, 0}, {235, 254}, {255, 255}, {0, 0}};
         for (auto [luma, expected] : levels) {
             Bytes out = YuvFrame(2, 2, luma).Convert(2, 2);
             EXPECT_EQ(out, Bytes(12, expected)) << "luma " << int(luma);
         }
     }},
    {"To1BitByLuminance",
     [] {
         DibPtr colour = Alloc(2, 1, 24), mono = Alloc(2, 1, 1);
         std::memcpy(Pixel24(colour.get(), 0, 0), "\x00\x00\xFF", 3);  // red: luminance 76
         std::memcpy(Pixel24(colour.get(), 1, 0), "\x00\xFF\x00", 3);  // green: luminance 150
         ASSERT_EQ(Dib_To1Bit(colour.get(), mono.get()), 1);
         const BITMAPINFOHEADER &h = mono->header;
         EXPECT_EQ(h.biBitCount, 1);
         EXPECT_EQ(h.biClrUsed, 2u);
         // After the conversion the size covers the pixels alone, one 2-bit row padded to 4 bytes,
         // unlike the whole-block size that Image_AllocDib stores.
         EXPECT_EQ(h.biSizeImage, 4u);
         const BYTE *table = reinterpret_cast<const BYTE *>(mono.get()) + 40;
         EXPECT_EQ(Bytes(table, table + 8), (Bytes{0, 0, 0, 0, 255, 255, 255, 0}));
         // Red falls on the dark side and green on the light side, giving bits 0 and 1 from the
         // high end: 01000000.
         EXPECT_EQ(Dib_GetBits(mono.get())[0], 0x40);
         EXPECT_EQ(Dib_To1Bit(mono.get(), colour.get()), 0) << "only 24-bit sources";
     }},
};

// GoogleTest finds this overload through the argument's namespace, so it must stay beside the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const EdgeCase &c, std::ostream *os) { *os << c.name; }

class BitmapEdgeCase : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(BitmapEdgeCase, Holds) { GetParam().check(); }

INSTANTIATE_TEST_SUITE_P(Cases, BitmapEdgeCase, ::testing::ValuesIn(kEdgeCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Row readers of every depth, including the masks.
struct RowCase {
    const char *name;
    Bytes source;
    int width;
    int bpp;
    const RGBQUAD *table;
    // Listed as red, green, blue. The test passes their address even when they are all zero, so
    // useMasks alone decides whether they count.
    DIB_COLOR_MASKS masks;
    BOOL useMasks;
    // Target bytes in blue, green, red order, or kUntouched6 where the converter must leave the
    // row alone.
    Bytes expected;
};

const DIB_COLOR_MASKS k565 = {0xF800, 0x07E0, 0x001F};
const DIB_COLOR_MASKS kBgra = {0xFF0000, 0xFF00, 0xFF};
const DIB_COLOR_MASKS kRgba = {0xFF000000, 0xFF0000, 0xFF00};
// Two pixels of Convert's fill value. It must stay above kRowCases, which copies it during
// initialisation in declaration order.
const Bytes kUntouched6(6, 0xEE);

// With a table, packed pixels are read from the high end: 0x1B is 00 01 10 11 and gives entries 0
// to 3. The partial byte 0xF9 has low bits 10 01, so entries 2 and 1 follow. Without a table, the
// low pair comes first and is scaled by 64: 3, 2, 1, 0 become 192, 128, 64, 0. In the case that
// ignores its masks, 0x7C00 would read as red 15 and green 32 under 5-6-5, but stays full red.
const RowCase kRowCases[] = {
    {"OneBitWithoutTable", {0x80}, 2, 1, nullptr, {}, FALSE, Grey24({255, 0})},
    // With a table a last byte holding 2 pixels keeps them in its low 4 bits.
    {"TwoBitWithTablePartialByte", {0x1B, 0xF9}, 6, 2, kFourColours, {}, FALSE,
     {0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 3, 0, 0, 2}},
    {"TwoBitWithoutTableLowPairFirst", {0x1B}, 4, 2, nullptr, {}, FALSE, Grey24({192, 128, 64, 0})},
    {"FourBitWithTableOddLastPixel", {0x10, 0x1F}, 3, 4, kTwoColours, {}, FALSE,
     {10, 20, 30, 1, 2, 3, 10, 20, 30}},
    {"EightBitIndices", {1, 0}, 2, 8, kTwoColours, {}, FALSE, {10, 20, 30, 1, 2, 3}},
    {"EightBitWithoutTableIsRefused", {1, 0}, 2, 8, nullptr, {}, FALSE, kUntouched6},
    // 5-5-5 without masks: 0x7C00 is full red; 16 in five bits widens to 132.
    {"SixteenBit555", {0x00, 0x7C, 0x10, 0x00}, 2, 16, nullptr, {}, FALSE, {0, 0, 255, 132, 0, 0}},
    {"SixteenBit565Masks", {0xE0, 0x07, 0xFF, 0xFF}, 2, 16, nullptr, k565, TRUE, {0, 255, 0, 255, 255, 255}},
    // Six-bit green 32 widens by 2 to 128, with its top bits repeated: 130.
    {"SixteenBit565MidGreen", {0x00, 0x04}, 1, 16, nullptr, k565, TRUE, {0, 130, 0}},
    {"SixteenBitMasksIgnoredWithoutFlag", {0x00, 0x7C, 0x00, 0x00}, 2, 16, nullptr, k565, FALSE,
     {0, 0, 255, 0, 0, 0}},
    {"SixteenBitZeroMaskWritesNothing", {0xFF, 0xFF, 0xFF, 0xFF}, 2, 16, nullptr, {0xF800, 0, 0x1F}, TRUE,
     kUntouched6},
    {"TwentyFourBitCopied", {1, 2, 3, 4, 5, 6}, 2, 24, nullptr, {}, FALSE, {1, 2, 3, 4, 5, 6}},
    {"ThirtyTwoBitBgra", {1, 2, 3, 9, 4, 5, 6, 9}, 2, 32, nullptr, kBgra, TRUE, {1, 2, 3, 4, 5, 6}},
    {"ThirtyTwoBitShiftedMasks", {9, 1, 2, 3, 9, 4, 5, 6}, 2, 32, nullptr, kRgba, TRUE, {1, 2, 3, 4, 5, 6}},
    {"ThirtyTwoBitOtherMasksWriteNothing", {1, 2, 3, 9, 4, 5, 6, 9}, 2, 32, nullptr, k565, TRUE, kUntouched6},
    {"UnknownDepthWritesNothing", {1, 2, 3, 4, 5, 6}, 2, 12, nullptr, {}, FALSE, kUntouched6},
};

void PrintTo(const RowCase &c, std::ostream *os) { *os << c.name; }

class RowConversion : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowConversion, Reads) {
    const RowCase &c = GetParam();
    EXPECT_EQ(Convert(c.source, c.width, c.bpp, c.table, &c.masks, c.useMasks), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Depths, RowConversion, ::testing::ValuesIn(kRowCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The parameterised cases register under Depths/RowConversion, so this plain test can share the
// name without mixing fixtures in one suite.
TEST(RowConversion, WidthChangeConvertsBeforeSampling) {
    // 4 one-bit pixels (1, 0, 0, 1) onto 2: source pixels 0 and 2.
    EXPECT_EQ(Convert({0x90}, 4, 1, kTwoColours, nullptr, FALSE, 2), (Bytes{10, 20, 30, 1, 2, 3}));
}

TEST(RowResample, ExpandsGreyAndSamples) {
    Bytes grey = {7, 9, 11};
    Bytes out(9, 0);
    // At 8 bits the source holds one byte per pixel, and each is written three times.
    Row_Resample(out.data(), grey.data(), 3, 3, 8);
    EXPECT_EQ(out, Grey24({7, 9, 11}));

    Bytes colour = Grey24({1, 2, 3, 4});
    Bytes half(6, 0);
    Row_Resample(half.data(), colour.data(), 2, 4, 24);
    EXPECT_EQ(half, Grey24({1, 3}));

    Bytes untouched(6, 0xEE);
    // A 16-bit source is not handled here, so the target must keep its fill.
    Row_Resample(untouched.data(), colour.data(), 2, 4, 16);
    EXPECT_EQ(untouched, Bytes(6, 0xEE));
}

TEST(DibRows, FillAndCopyFlipped) {
    DibPtr source = Alloc(2, 3, 24), target = Alloc(2, 3, 24);
    Dib_Fill(source.get(), 1, 2, 3);
    // The last pixel of the bottom row, which is the first row in memory; the fill values land in
    // blue, green, red order.
    EXPECT_EQ(Bytes(Pixel24(source.get(), 1, 2), Pixel24(source.get(), 1, 2) + 3), (Bytes{1, 2, 3}));
    for (int y = 0; y < 3; ++y)
        Pixel24(source.get(), 0, y)[0] = static_cast<BYTE>(10 + y);

    ASSERT_EQ(Dib_CopyFlipped(source.get(), target.get()), 1);
    // The source's top row is the target's first row in memory.
    BYTE *first = Dib_GetBits(target.get());
    // Two pixels take 6 bytes and are padded to 8, so the rows must be stepped by this value and
    // not by 3 * width.
    int64_t row = Dib_RowBytes(2, 24);
    EXPECT_EQ(first[0], 10);
    EXPECT_EQ(first[row], 11);
    EXPECT_EQ(first[2 * row], 12);

    // A different width, a different depth and a missing source are each refused.
    DibPtr wider = Alloc(3, 3, 24), mono = Alloc(2, 3, 8);
    EXPECT_EQ(Dib_CopyFlipped(source.get(), wider.get()), 0);
    EXPECT_EQ(Dib_CopyFlipped(source.get(), mono.get()), 0);
    EXPECT_EQ(Dib_CopyFlipped(nullptr, target.get()), 0);
}

TEST(Palette, NearestByWeightedDistance) {
    // From black: red 10 costs 300, green 9 costs 324, blue 12 costs 288.
    const RGBQUAD weighted[3] = {{0, 0, 10, 0}, {0, 9, 0, 0}, {12, 0, 0, 0}};
    // The costs imply squared differences weighted 3 for red, 4 for green and 2 for blue.
    // Unweighted, green would win with 81 against 100 and 144.
    EXPECT_EQ(Palette_FindNearest(weighted, 3, 0, 0, 0), 2);
    const RGBQUAD ties[3] = {{0, 0, 5, 0}, {0, 0, 5, 0}, {0, 0, 7, 0}};
    EXPECT_EQ(Palette_FindNearest(ties, 3, 4, 0, 0), 0) << "the first of equal distances";
    // The colour arguments start with red, whereas the table entries start with blue.
    EXPECT_EQ(Palette_FindNearest(ties, 3, 7, 0, 0), 2) << "an exact match";
}

TEST(Reductions, IndexedAndRgb555RowsArePadded) {
    // Two rows of three pixels: blue, green, red / white, black, white.
    Bytes pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0,
                    255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0};
    // Unset entries are black, so black matches index 0, the first of many equal candidates.
    RGBQUAD table[256] = {};
    table[1] = {255, 0, 0, 0};
    table[2] = {0, 255, 0, 0};
    table[3] = {0, 0, 255, 0};
    table[4] = {255, 255, 255, 0};

    Bytes indexed8(8, 0xEE);
    // These reductions take the height before the width, the reverse of Image_AllocDib: 2 rows of
    // 3 pixels.
    ASSERT_EQ(Dib_ToIndexed8(pixels.data(), 2, 3, table, indexed8.data()), 1);
    EXPECT_EQ(indexed8, (Bytes{1, 2, 3, 0xEE, 4, 0, 4, 0xEE}));

    Bytes indexed4(8, 0xEE);
    ASSERT_EQ(Dib_ToIndexed4(pixels.data(), 2, 3, table, indexed4.data()), 1);
    // The first pixel goes into the high nibble, and the unused low nibble of an odd row is zero.
    // The 2 used bytes are padded to 4, and the padding is not written.
    EXPECT_EQ(indexed4, (Bytes{0x12, 0x30, 0xEE, 0xEE, 0x40, 0x40, 0xEE, 0xEE}));

    Bytes words(16, 0xEE);
    ASSERT_EQ(Dib_ToRgb555(pixels.data(), 2, 3, words.data()), 1);
    // Little-endian words 0x001F, 0x03E0 and 0x7C00 for blue, green and red. Three words take 6
    // bytes, so 2 bytes of padding keep the fill.
    EXPECT_EQ(Bytes(words.begin(), words.begin() + 8), (Bytes{0x1F, 0x00, 0xE0, 0x03, 0x00, 0x7C, 0xEE, 0xEE}));
    EXPECT_EQ(Bytes(words.begin() + 8, words.begin() + 12), (Bytes{0xFF, 0x7F, 0x00, 0x00}));

    EXPECT_EQ(Dib_ToIndexed8(nullptr, 2, 3, table, indexed8.data()), 0);
    EXPECT_EQ(Dib_ToIndexed4(pixels.data(), 2, 3, nullptr, indexed4.data()), 0);
    EXPECT_EQ(Dib_ToRgb555(pixels.data(), 2, 3, nullptr), 0);
}

TEST(Yuv420, NegativeHeightReadsBottomUpAndChromaShifts) {
    YuvFrame frame(2, 2, 16);
    frame.y[2] = frame.y[3] = 235;  // bottom luma row
    // The negative height puts the bright bottom luma row first in the target.
    Bytes out = frame.Convert(-2, 2);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 6), Bytes(6, 254));
    EXPECT_EQ(Bytes(out.begin() + 6, out.end()), Bytes(6, 0));

    // Full blue chroma on mid grey: blue = (9535 * 110 + 16531 * 127) >> 13 clamps to 255,
    // green = (1048850 - 3203 * 127) >> 13 = 78, red stays at 128. Only the
    // second chroma row is blue; bottom-up it comes first.
    YuvFrame frame4(2, 4, 126);
    // The chroma planes are 1 by 2, so sample 1 colours luma rows 2 and 3.
    frame4.u[1] = 255;
    const Bytes blue = {255, 78, 128}, grey = {128, 128, 128};
    Bytes topDown = frame4.Convert(4, 2), bottomUp = frame4.Convert(-4, 2);
    EXPECT_EQ(Bytes(topDown.begin(), topDown.begin() + 3), grey);
    // Byte 12 is the start of row 2, at 2 pixels of 3 bytes per row. Bottom-up, luma and chroma
    // must turn round together, or the blue would stay in the lower half.
    EXPECT_EQ(Bytes(topDown.begin() + 12, topDown.begin() + 15), blue);
    EXPECT_EQ(Bytes(bottomUp.begin(), bottomUp.begin() + 3), blue);
    EXPECT_EQ(Bytes(bottomUp.begin() + 12, bottomUp.begin() + 15), grey);
}

}  // namespace
