// Size arithmetic and both scalers, checked against small golden pictures
// worked out by hand from the sampling and averaging rules.
#include "media/Scaler.h"
#include "media/ImageFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

struct FitCase {
    int width, height, boxWidth, boxHeight, fittedWidth, fittedHeight;
};

TEST(ScaleSizes, FitNeverEnlargesAndKeepsOnePixel) {
    const FitCase cases[] = {
        {1600, 1200, 176, 144, 176, 132},
        {100, 50, 200, 200, 100, 50},
        {2000, 1, 100, 100, 100, 1},
        {1, 2000, 100, 100, 1, 100},
    };
    for (const FitCase &c : cases) {
        int w = c.boxWidth, h = c.boxHeight;
        Scale_FitSize(c.width, c.height, &w, &h);
        EXPECT_EQ(w, c.fittedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(h, c.fittedHeight) << c.width << "x" << c.height;
    }
}

TEST(ScaleSizes, DecodeReductionNeverGoesBelowTheFittedSize) {
    const FitCase cases[] = {
        {1600, 1200, 176, 132, 200, 150},  // m = 9: 1/8
        {1600, 1200, 400, 300, 800, 600},  // m = 4: 1/2
        {1600, 1200, 800, 600, 1600, 1200},  // m = 2: whole
        {1600, 1200, 300, 225, 400, 300},  // m = 5: 1/4
    };
    for (const FitCase &c : cases) {
        int w = c.boxWidth, h = c.boxHeight;
        Jpeg_ChooseDecodeScale(c.width, c.height, &w, &h);
        EXPECT_EQ(w, c.fittedWidth) << "fitted " << c.boxWidth;
        EXPECT_EQ(h, c.fittedHeight) << "fitted " << c.boxWidth;
        EXPECT_GE(w, c.boxWidth);
    }
}

TEST(ScaleSizes, MapsSampleAtPixelCentres) {
    WORD pos[4], frac[4];
    Scale_BuildMap(2.0, 2, pos, frac);
    EXPECT_EQ((Bytes{BYTE(pos[0]), BYTE(frac[0]), BYTE(pos[1]), BYTE(frac[1])}), (Bytes{0, 128, 2, 128}));
    // Enlarging by 2: -0.25 clamps to the first pixel, then 0.25, 0.75, 1.25.
    Scale_BuildMap(0.5, 4, pos, frac);
    EXPECT_EQ((std::vector<int>{pos[0], pos[1], pos[2], pos[3]}), (std::vector<int>{0, 0, 0, 1}));
    EXPECT_EQ((std::vector<int>{frac[0], frac[1], frac[2], frac[3]}), (std::vector<int>{0, 64, 192, 64}));
}

// Both scalers over top-down pictures with rows of exactly their pixels.
Bytes ScaleInMemory(const Bytes &source, int sw, int sh, int bpp, int dw, int dh) {
    int channels = bpp / 8;
    Bytes source2 = source;
    Bytes target(static_cast<size_t>(dw) * dh * channels, 0xEE);
    IMAGE_DESC from{IMAGE_ROWS_TOP_DOWN, source2.data(), sw, sh, bpp, sw * channels, 0, 0, sw, sh};
    IMAGE_DESC to{IMAGE_ROWS_TOP_DOWN, target.data(), dw, dh, bpp, dw * channels, 0, 0, dw, dh};
    EXPECT_EQ(Scale_Image(&to, &from), 1);
    return target;
}

Bytes ScaleStreaming(const Bytes &source, int sw, int sh, int bpp, int dw, int dh, int filter,
                     UINT rowsPerPush = 1) {
    UINT channels = bpp / 8;
    Bytes band(static_cast<size_t>(dw) * dh * channels, 0xEE);
    IMAGE_SCALER *scaler = nullptr;
    EXPECT_EQ(Scaler_Create(sw, sh, sw * channels, dw, dh, dw * channels, bpp, band.data(), dh, 1, nullptr,
                            nullptr, filter, &scaler),
              SCALER_OK);
    if (!scaler)
        return {};
    // Exact-size copies so that reading past a batch shows under ASan.
    for (UINT row = 0; row < static_cast<UINT>(sh); row += rowsPerPush) {
        UINT count = std::min<UINT>(rowsPerPush, sh - row);
        size_t bytes = static_cast<size_t>(count) * sw * channels;
        auto batch = std::make_unique<BYTE[]>(bytes);
        std::copy_n(source.begin() + static_cast<ptrdiff_t>(row) * sw * channels, bytes, batch.get());
        EXPECT_EQ(Scaler_PushRows(scaler, batch.get(), count), SCALER_OK) << "row " << row;
    }
    EXPECT_EQ(Scaler_Destroy(scaler), SCALER_OK);
    return band;
}

struct GoldenCase {
    const char *name;
    Bytes source;
    int sw, sh, bpp, dw, dh;
    Bytes inMemory;
    Bytes streaming;  // box filter requested, one row per push
};

Bytes Repeat(const Bytes &pattern, int times) {
    Bytes out;
    for (int i = 0; i < times; ++i)
        out.insert(out.end(), pattern.begin(), pattern.end());
    return out;
}

const GoldenCase kGolden[] = {
    // Samples at 0, 0.25, 0.75 and 1.25 (the last clamps to the last pixel).
    {"EnlargeRowInterpolates", {0, 200}, 2, 1, 8, 4, 1, {0, 50, 150, 200}, {0, 50, 150, 200}},
    // The same down a column; the streaming scaler pairs rows of two pushes.
    {"EnlargeColumnInterpolates", {0, 200}, 1, 2, 8, 1, 4, {0, 50, 150, 200}, {0, 50, 150, 200}},
    // Scale 2.0 across interpolates (pairs 10,20 and 30,40). Down, 3 rows:
    // in memory a box over all three; streaming falls back to interpolation
    // because one side is at most 2, which samples the middle row.
    {"ExactlyHalfInterpolates",
     {200, 200, 200, 200, 10, 20, 30, 40, 200, 200, 200, 200}, 4, 3, 8, 2, 1,
     {138, 144}, {15, 35}},
    // One box of 3; 65536 / 3 = 21845 makes the average of three 255s 254,
    // and the second (vertical) box takes it to 253. The in-memory scaler
    // divides 8-bit rows across, so only its vertical box rounds down.
    {"ThreeToOneIsOneBox24", Bytes(27, 255), 3, 3, 24, 1, 1, {253, 253, 253}, {253, 253, 253}},
    {"ThreeToOneIsOneBox8", Bytes(9, 255), 3, 3, 8, 1, 1, {254}, {253}},
    // 32-bit pixels step by four bytes, every channel interpolated.
    {"ThirtyTwoBitChannels", {0, 0, 0, 0, 200, 100, 40, 255}, 2, 1, 32, 4, 1, {},
     {0, 0, 0, 0, 50, 25, 10, 63, 150, 75, 30, 191, 200, 100, 40, 255}},
};

void PrintTo(const GoldenCase &c, std::ostream *os) { *os << c.name; }

class GoldenScale : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenScale, BothScalers) {
    const GoldenCase &c = GetParam();
    if (!c.inMemory.empty()) {
        EXPECT_EQ(ScaleInMemory(c.source, c.sw, c.sh, c.bpp, c.dw, c.dh), c.inMemory);
    }
    EXPECT_EQ(ScaleStreaming(c.source, c.sw, c.sh, c.bpp, c.dw, c.dh, SCALE_FILTER_BOX), c.streaming);
    EXPECT_EQ(ScaleStreaming(c.source, c.sw, c.sh, c.bpp, c.dw, c.dh, SCALE_FILTER_BOX, 2), c.streaming)
        << "two rows per push";
}

INSTANTIATE_TEST_SUITE_P(Pictures, GoldenScale, ::testing::ValuesIn(kGolden),
                         [](const auto &info) { return std::string(info.param.name); });

// 20001 -> 10000 is a scale of 2.0001: boxes, not interpolation. With odd
// pixels 200 and even ones 0, target pixel 7000 covers source 14001-14002
// and 5001 covers 10003-10004: averages of 100, where interpolation would
// give 160 and 200.
TEST(GoldenScale, JustOverHalfAveragesBoxes) {
    Bytes row(20001);
    for (size_t x = 0; x < row.size(); ++x)
        row[x] = x % 2 ? 200 : 0;
    Bytes memory = ScaleInMemory(row, 20001, 1, 8, 10000, 1);
    EXPECT_EQ(memory[0], 100);
    EXPECT_EQ(memory[5001], 100);
    EXPECT_EQ(memory[7000], 100);

    // Three equal rows down make the streaming scaler box both ways; the
    // vertical 65536 / 3 turns 3 x 100 into 99.
    Bytes streamed = ScaleStreaming(Repeat(row, 3), 20001, 3, 8, 10000, 1, SCALE_FILTER_BOX);
    EXPECT_EQ(streamed[0], 99);
    EXPECT_EQ(streamed[5001], 99);
    EXPECT_EQ(streamed[7000], 99);
}

TEST(StreamingScaler, NearestSamplesAndBandOrientation) {
    Bytes source = {10, 20, 30, 40, 50, 60, 70, 80};  // 4 x 2
    EXPECT_EQ(ScaleStreaming(source, 4, 2, 8, 2, 2, SCALE_FILTER_NEAREST), (Bytes{10, 30, 50, 70}));

    // Orientation 0 puts destination row r at band row (rows - 1 - r).
    Bytes band(4, 0);
    IMAGE_SCALER *scaler = nullptr;
    ASSERT_EQ(Scaler_Create(4, 2, 4, 2, 2, 2, 8, band.data(), 2, 0, nullptr, nullptr, SCALE_FILTER_NEAREST,
                            &scaler),
              SCALER_OK);
    EXPECT_EQ(Scaler_PushRows(scaler, source.data(), 2), SCALER_OK);
    Scaler_Destroy(scaler);
    EXPECT_EQ(band, (Bytes{50, 70, 10, 30}));
}

struct BandLog {
    std::vector<int> rows;
    int stopAt = -1;
    static int Record(BYTE *, int rows, void *argument) {
        auto *log = static_cast<BandLog *>(argument);
        log->rows.push_back(rows);
        return static_cast<int>(log->rows.size()) == log->stopAt ? 7 : 0;
    }
};

TEST(StreamingScaler, BandsOf16For100Rows) {
    Bytes band(16 * 8);
    IMAGE_SCALER *scaler = nullptr;
    EXPECT_EQ(Scaler_Create(8, 200, 8, 8, 100, 8, 8, band.data(), 16, 1, nullptr, nullptr, SCALE_FILTER_BOX,
                            &scaler),
              SCALER_BAD_ARGUMENT);
    EXPECT_EQ(scaler, nullptr);

    BandLog log;
    ASSERT_EQ(Scaler_Create(8, 200, 8, 8, 100, 8, 8, band.data(), 16, 1, BandLog::Record, &log, SCALE_FILTER_BOX,
                            &scaler),
              SCALER_OK);
    Bytes rows(200 * 8, 9);
    EXPECT_EQ(Scaler_PushRows(scaler, rows.data(), 150), SCALER_OK);
    EXPECT_EQ(Scaler_PushRows(scaler, rows.data() + 150 * 8, 50), SCALER_OK);
    Scaler_Destroy(scaler);
    EXPECT_EQ(log.rows, (std::vector<int>{16, 16, 16, 16, 16, 16, 4}));
}

TEST(StreamingScaler, CallbackResultStopsTheScaling) {
    Bytes band(16 * 8);
    BandLog log;
    log.stopAt = 2;
    IMAGE_SCALER *scaler = nullptr;
    ASSERT_EQ(Scaler_Create(8, 100, 8, 8, 100, 8, 8, band.data(), 16, 1, BandLog::Record, &log,
                            SCALE_FILTER_NEAREST, &scaler),
              SCALER_OK);
    Bytes rows(100 * 8, 9);
    EXPECT_EQ(Scaler_PushRows(scaler, rows.data(), 100), 7);
    EXPECT_EQ(log.rows.size(), 2u);
    Scaler_Destroy(scaler);
}

TEST(StreamingScaler, PushPastTheSourceHeightWritesNothing) {
    Bytes band(4 * 4, 0xEE);
    IMAGE_SCALER *scaler = nullptr;
    ASSERT_EQ(Scaler_Create(4, 4, 4, 4, 4, 4, 8, band.data(), 4, 1, nullptr, nullptr, SCALE_FILTER_BILINEAR,
                            &scaler),
              SCALER_OK);
    Bytes rows(5 * 4, 1);
    EXPECT_EQ(Scaler_PushRows(scaler, rows.data(), 5), SCALER_BAD_ARGUMENT);
    EXPECT_EQ(band, Bytes(16, 0xEE));
    EXPECT_EQ(Scaler_PushRows(scaler, rows.data(), 3), SCALER_OK);
    Bytes afterThree = band;
    EXPECT_EQ(Scaler_PushRows(scaler, rows.data(), 2), SCALER_BAD_ARGUMENT);
    EXPECT_EQ(band, afterThree);
    EXPECT_EQ(Scaler_PushRows(scaler, rows.data(), 1), SCALER_OK);
    EXPECT_EQ(band, Bytes(16, 1));
    EXPECT_EQ(Scaler_PushRows(scaler, nullptr, 1), SCALER_BAD_ARGUMENT);
    Scaler_Destroy(scaler);
}

TEST(StreamingScaler, CreateRefusals) {
    Bytes band(64);
    IMAGE_SCALER *scaler = nullptr;
    struct Case {
        UINT sw, srb, dw;
        int bpp;
        BYTE *band;
        UINT bandRows;
        int expected;
    };
    const Case cases[] = {
        {0, 4, 4, 8, band.data(), 4, SCALER_BAD_ARGUMENT},
        {4, 4, 4, 8, nullptr, 4, SCALER_BAD_ARGUMENT},
        {4, 4, 4, 8, band.data(), 0, SCALER_BAD_ARGUMENT},
        {4, 4, 4, 16, band.data(), 4, SCALER_UNSUPPORTED_DEPTH},
        {4, 4, 4, 24, band.data(), 4, SCALER_BAD_ARGUMENT},  // rows shorter than 4 pixels of 3 bytes
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Scaler_Create(c.sw, 4, c.srb, c.dw, 4, 4, c.bpp, c.band, c.bandRows, 1, nullptr, nullptr,
                                SCALE_FILTER_BOX, &scaler),
                  c.expected);
        EXPECT_EQ(scaler, nullptr);
    }
    EXPECT_EQ(Scaler_Create(4, 4, 4, 4, 4, 4, 8, band.data(), 4, 1, nullptr, nullptr, 0, nullptr),
              SCALER_BAD_ARGUMENT);
    EXPECT_EQ(Scaler_Destroy(nullptr), SCALER_BAD_ARGUMENT);
}

TEST(MemoryScaler, RectanglesAndRowOrder) {
    Bytes source(16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            source[y * 4 + x] = static_cast<BYTE>(10 * y + x);
    Bytes target(8, 0xEE);
    IMAGE_DESC from{IMAGE_ROWS_TOP_DOWN, source.data(), 4, 4, 8, 4, 1, 1, 3, 3};
    IMAGE_DESC to{IMAGE_ROWS_BOTTOM_UP, target.data(), 2, 2, 8, 4, 0, 0, 2, 2};
    ASSERT_EQ(Scale_Image(&to, &from), 1);
    // The bottom-up target holds picture row 1 first; bytes past each row's
    // two pixels are left alone.
    EXPECT_EQ(target, (Bytes{21, 22, 0xEE, 0xEE, 11, 12, 0xEE, 0xEE}));

    IMAGE_DESC empty = from;
    empty.right = empty.left;
    EXPECT_EQ(Scale_Image(&to, &empty), 0);
    IMAGE_DESC outside = from;
    outside.bottom = 5;
    EXPECT_EQ(Scale_Image(&to, &outside), 0);
    IMAGE_DESC sixteen = from;
    sixteen.bpp = 16;
    EXPECT_EQ(Scale_Image(&to, &sixteen), 0);
    EXPECT_EQ(Scale_Image(&to, nullptr), 0);
}

TEST(MemoryScaler, ScalesWholeBitmaps) {
    DibPtr source(Image_AllocDib(2, 2, 24)), target(Image_AllocDib(1, 1, 24));
    // Stored bottom row first: (200, 40) at the bottom, (0, 100) on top.
    BYTE *bits = Dib_GetBits(source.get());
    const BYTE rows[2][6] = {{200, 200, 200, 40, 40, 40}, {0, 0, 0, 100, 100, 100}};
    std::copy_n(rows[0], 6, bits);
    std::copy_n(rows[1], 6, bits + Dib_RowBytes(2, 24));
    ASSERT_EQ(Image_ScaleDib(source.get(), target.get()), 1);
    // Across: 50 on top, 120 below; down: (50 + 120) / 2.
    EXPECT_EQ(Bytes(Dib_GetBits(target.get()), Dib_GetBits(target.get()) + 3), Bytes(3, 85));

    DibPtr grey(Image_AllocDib(1, 1, 8));
    EXPECT_EQ(Image_ScaleDib(source.get(), grey.get()), 0);
    EXPECT_EQ(Image_ScaleDib(PACKED_DIB_MARKER_1, target.get()), 0);
    EXPECT_EQ(Image_ScaleDib(source.get(), nullptr), 0);
}

}  // namespace
