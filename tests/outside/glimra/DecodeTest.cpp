// Decoding through the loaded library, checked against ImageMagick's
// reading of the same files.
#include "GlimraTestSupport.h"

namespace gt {
namespace {

// Decodes fixture files through entries looked up by name and checks headers, colour tables,
// masks, sizes and pixels. The parameterised suite runs each OracleCase through Decode, converts
// the Picture with ToRgb and compares it with ImageMagick's pixels from OracleRgb. Separate tests
// cover what that comparison does not show, such as bit masks, 2-bit BMP indices and JPEG
// reductions. The JPEG size test asks for a dimension after init and before reading the header,
// because the header reports the size that was granted.
TEST(GlimraExports, EveryEntryIsFoundByNameThroughTheLoader)
{
    TestDevice device;
    Library library;
    ASSERT_TRUE(library.Loaded());
    static const char *const kNames[] = {
        "JPEG_DecodeInit", "JPEG_DecodeUninit", "JPEG_DecodeSetDimension", "JPEG_DecodeGetInfoHeader",
        "JPEG_DecodeScanLines", "JPEG_EncodeInit", "JPEG_EncodeScanLines", "JPEG_EncodeSetQuality",
        "JPEG_EncodeUninit", "JPEG_GetInfoFromFile", "JPEG_EncodeSetExifData", "BMP_DecodeInit",
        "BMP_DecodeUninit", "BMP_DecodeGetInfoHeader", "BMP_DecodeGetColorTab", "BMP_DecodeGetMask",
        "BMP_DecodeScanLines", "BMP_EncodeInit", "BMP_EncodeUninit", "BMP_EncodeSetColorTab",
        "BMP_EncodeScanLines", "BMP_GetInfoFromFile", "BMP_DecodeSetDimension", "GIF_DecodeInit",
        "GIF_DecodeGetGlobInfo", "GIF_DecodeSetFrameIndex", "GIF_DecodeGetFrameInfo", "GIF_DecodeGetColorTab",
        "GIF_DecodeScanLines", "GIF_DecodeUninit", "GIF_EncodeInit", "GIF_EncodeSetGlobalInfo",
        "GIF_EncodeSetFrameInfo", "GIF_EncodeSetColorTab", "GIF_EncodeScanLines", "GIF_EncodeUninit",
        "GIF_GetDuration", "GIF_GetGifInfo", "GIF_EncodeSetLoop", "WBMP_DecodeInit", "WBMP_DecodeGetInfoHeader",
        "WBMP_DecodeGetColorTab", "WBMP_DecodeScanLines", "WBMP_DecodeUninit", "WBMP_EncodeInit",
        "WBMP_EncodeUninit", "WBMP_EncodeScanLines", "WBMP_GetInfoFromFile", "WBMP_DecodeSetDimension",
        "PNG_DecodeInit", "PNG_DecodeGetInfoHeader", "PNG_DecodeGetColorTab", "PNG_DecodeGetPngInfo",
        "PNG_DecodeScanLines", "PNG_DecodeUninit", "PNG_EncodeInit", "PNG_EncodeScanLines", "PNG_EncodeUninit",
        "PNG_DecodeSetDimension", "PNG_GetInfoFromFile", "PNG_EncodeSetColorTab"};
    // Keeps the list itself complete: a name dropped by mistake would otherwise just go untested.
    EXPECT_EQ(std::size(kNames), 61u);
    // The type void() is only a placeholder, since the addresses are checked and never called.
    for (const char *name : kNames)
        EXPECT_NE(library.Entry<void()>(name), nullptr) << name;
    // Only the entries are visible: the library's own helpers stay hidden.
    EXPECT_EQ(library.Entry<void()>("jpeg_std_error"), nullptr);
    EXPECT_EQ(library.Entry<void()>("DGifOpen"), nullptr);
}

// One file with what the decoder should deliver, which can differ from what the file stores:
// pal2.png has 2-bit pixels but arrives at 8 bits with 4 table entries. A tableEntries of 0 means
// that no colour table is expected.
struct OracleCase {
    const char *file;
    const char *format;
    int bitsPerPixel;  // of the delivered rows
    int tableEntries;
    int tolerance;     // per channel, against ImageMagick
};

class GlimraDecodeTest : public GlimraTest, public ::testing::WithParamInterface<OracleCase> {};

TEST_P(GlimraDecodeTest, RowsMatchImageMagick)
{
    const OracleCase &c = GetParam();
    std::string path = Place(c.file);
    DeviceStream stream(path, false);
    ASSERT_TRUE(stream.Opened());
    Picture picture = Decode(library, c.format, stream.Get());
    // Stops here if the decoder did not open, as the header, table and rows checked below would
    // mean nothing.
    ASSERT_EQ(picture.initResult, GLIMRA_OK);
    EXPECT_EQ(picture.scanResult, GLIMRA_OK);
    EXPECT_EQ(picture.header.biBitCount, c.bitsPerPixel);
    // Holds for topdown.bmp too: a BMP file marks that row order with a negative height, which
    // must not reach the caller.
    EXPECT_GT(picture.header.biHeight, 0);
    EXPECT_EQ(static_cast<int>(picture.table.size()), c.tableEntries);
    std::vector<BYTE> expected = OracleRgb(FixtureDir() + "/" + c.file);
    // Without the reference pixels the comparison below would have nothing to test against.
    ASSERT_FALSE(expected.empty());
    // The flag tells ToRgb that BMP rows arrive bottom row first, while ImageMagick's pixels start
    // at the top.
    EXPECT_LE(MaxDifference(ToRgb(picture, std::string(c.format) == "BMP"), expected), c.tolerance);
}

// Lossless formats must match exactly. The 16-bit BMPs may differ by 1, because 5 and 6-bit
// channels can be widened to 8 bits with different rounding, and JPEG decoders may round
// differently as well. Table sizes follow the file's own palette: pal8.png gives 200 entries and
// pal8.bmp 100, not a full 256.
INSTANTIATE_TEST_SUITE_P(
    Formats, GlimraDecodeTest,
    ::testing::Values(OracleCase{"grey1.png", "PNG", 8, 0, 0}, OracleCase{"grey2.png", "PNG", 8, 0, 0},
                      OracleCase{"grey4.png", "PNG", 8, 0, 0}, OracleCase{"grey16.png", "PNG", 8, 0, 0},
                      OracleCase{"greyalpha.png", "PNG", 32, 0, 0}, OracleCase{"rgb.png", "PNG", 24, 0, 0},
                      OracleCase{"rgba.png", "PNG", 32, 0, 0}, OracleCase{"pal1.png", "PNG", 1, 2, 0},
                      OracleCase{"pal2.png", "PNG", 8, 4, 0}, OracleCase{"pal4.png", "PNG", 4, 16, 0},
                      OracleCase{"pal8.png", "PNG", 8, 200, 0}, OracleCase{"interlaced.png", "PNG", 24, 0, 0},
                      OracleCase{"pal1.bmp", "BMP", 1, 2, 0}, OracleCase{"pal4.bmp", "BMP", 4, 16, 0},
                      OracleCase{"pal8.bmp", "BMP", 8, 100, 0}, OracleCase{"rgb24.bmp", "BMP", 24, 0, 0},
                      OracleCase{"topdown.bmp", "BMP", 24, 0, 0}, OracleCase{"rgb555.bmp", "BMP", 16, 0, 1},
                      OracleCase{"rgb565.bmp", "BMP", 16, 0, 1}, OracleCase{"bgrx.bmp", "BMP", 32, 0, 0},
                      OracleCase{"rgba32.bmp", "BMP", 32, 0, 0}, OracleCase{"rle8.bmp", "BMP", 8, 10, 0},
                      OracleCase{"rle4.bmp", "BMP", 4, 16, 0}, OracleCase{"dots.wbmp", "WBMP", 1, 2, 0},
                      OracleCase{"grey.jpg", "JPEG", 8, 0, 1}, OracleCase{"cmyk.jpg", "JPEG", 24, 0, 2},
                      OracleCase{"photo.jpg", "JPEG", 24, 0, 1}),
    [](const ::testing::TestParamInfo<OracleCase> &info) {
        // GoogleTest allows only letters, digits and underscores in these names. Keeping the
        // extension, as in pal8_png and pal8_bmp, keeps the names distinct.
        std::string name = info.param.file;
        for (char &ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// Compression 0 is BI_RGB, whose 16-bit layout is five bits per channel by definition, so 555
// needs no masks in the header. The six green bits of 565 (0x7E0) differ from that layout and need
// 3, BI_BITFIELDS. The masks entry gives usable values in both cases.
TEST_F(GlimraTest, BmpReportsBitFieldsOnlyForSixteenBitRows)
{
    struct Case {
        const char *file;
        DWORD compression;
        DWORD red, green, blue;
    } const cases[] = {
        {"rgb555.bmp", 0, 0x7C00, 0x3E0, 0x1F},
        {"rgb565.bmp", 3, 0xF800, 0x7E0, 0x1F},
        // 32-bit rows always arrive as B,G,R,A, whatever masks the file had.
        {"rgba32.bmp", 0, 0xFF0000, 0xFF00, 0xFF},
    };
    for (const Case &c : cases) {
        DeviceStream stream(Place(c.file), false);
        Picture picture = Decode(library, "BMP", stream.Get());
        EXPECT_EQ(picture.header.biCompression, c.compression) << c.file;
        EXPECT_EQ(picture.masks[0], c.red) << c.file;
        EXPECT_EQ(picture.masks[1], c.green) << c.file;
        EXPECT_EQ(picture.masks[2], c.blue) << c.file;
    }
}

// ImageMagick reads no 2-bit BMP, so the indices are checked directly.
TEST_F(GlimraTest, TwoBitBmpArrivesUnpackedToEightBits)
{
    DeviceStream stream(Place("pal2.bmp"), false);
    Picture picture = Decode(library, "BMP", stream.Get());
    ASSERT_EQ(picture.initResult, GLIMRA_OK);
    EXPECT_EQ(picture.header.biBitCount, 8);
    ASSERT_EQ(picture.table.size(), 4u);
    // Entry 3 should be red 120, green 204 and blue 9. Three different values make swapped
    // channels visible.
    EXPECT_EQ(picture.table[3].rgbRed, 3 * 40);
    EXPECT_EQ(picture.table[3].rgbGreen, 255 - 3 * 17);
    EXPECT_EQ(picture.table[3].rgbBlue, 3 * 3);
    ASSERT_EQ(picture.rows.size(), 5u);
    // Here y counts rows in the order they are delivered. Thirteen pixels of 2 bits take 26 bits,
    // so the last pixel of each row sits alone in a fourth byte and tests the unpacking at the
    // row's end.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x)
            ASSERT_EQ(picture.rows[static_cast<size_t>(y)][static_cast<size_t>(x)], (x + y) % 4) << x << "," << y;
}

// The sizes on offer are 1600 x 1200 and its half, quarter and eighth. Both sides must be covered:
// 201 x 150 is one column too wide for 200 x 150 and gets 400 x 300, and 800 x 601 is one row too
// tall for 800 x 600 and gets the whole picture. Requests below an eighth stop at 200 x 150, and
// one larger than the picture gets the full size.
TEST_F(GlimraTest, JpegDeliversTheSmallestReductionCoveringTheRequest)
{
    struct Case {
        int requestWidth, requestHeight, width, height;
    } const cases[] = {
        {0, 0, 1600, 1200},      {200, 150, 200, 150}, {176, 132, 200, 150}, {1, 1, 200, 150},
        {201, 150, 400, 300},    {400, 300, 400, 300}, {401, 300, 800, 600}, {800, 601, 1600, 1200},
        {1601, 1, 1600, 1200},
    };
    std::string path = Place("photo.jpg");
    auto init = library.Entry<JPEG_DecodeInit_Fn>("JPEG_DecodeInit");
    auto setDimension = library.Entry<JPEG_DecodeSetDimension_Fn>("JPEG_DecodeSetDimension");
    auto getHeader = library.Entry<JPEG_DecodeGetInfoHeader_Fn>("JPEG_DecodeGetInfoHeader");
    auto uninit = library.Entry<JPEG_DecodeUninit_Fn>("JPEG_DecodeUninit");
    for (const Case &c : cases) {
        // A new stream for each case lets every decoder start at the beginning of the file.
        DeviceStream stream(path, false);
        GLIMRA_HANDLE handle = nullptr;
        ASSERT_EQ(init(stream.Get(), &handle), GLIMRA_OK);
        // These go in as the request and come back as the granted size, so they are copies of the
        // case's values.
        int width = c.requestWidth;
        int height = c.requestHeight;
        EXPECT_EQ(setDimension(handle, &width, &height), GLIMRA_OK);
        EXPECT_EQ(width, c.width) << c.requestWidth << "x" << c.requestHeight;
        EXPECT_EQ(height, c.height) << c.requestWidth << "x" << c.requestHeight;
        BITMAPINFOHEADER header{};
        EXPECT_EQ(getHeader(handle, &header), GLIMRA_OK);
        // The header has to repeat the granted size, because callers size their row buffers from
        // it.
        EXPECT_EQ(header.biWidth, c.width);
        EXPECT_EQ(header.biHeight, c.height);
        EXPECT_EQ(uninit(handle), GLIMRA_OK);
    }
}

TEST_F(GlimraTest, ReducedJpegKeepsItsColours)
{
    DeviceStream stream(Place("photo.jpg"), false);
    Picture picture = Decode(library, "JPEG", stream.Get(), 200, 150);
    ASSERT_EQ(picture.scanResult, GLIMRA_OK);
    // The loops below index rows up to 140, so a short picture must stop the test here.
    ASSERT_EQ(picture.rows.size(), 150u);
    // The source is red = x * 255 / 1599, green = y * 255 / 1199, blue 128.
    for (int y : {10, 75, 140}) {
        // At an eighth, pixel x covers source columns 8x to 8x + 7, and 8x + 4 is taken as their
        // middle. For x = 100 the expected red is 804 * 255 / 1599 = 128. Pixels are stored blue,
        // green, red, so red is at index 2. The margin of 3 allows for JPEG loss.
        for (int x : {10, 100, 190}) {
            const BYTE *pixel = picture.rows[static_cast<size_t>(y)].data() + 3 * x;
            EXPECT_NEAR(pixel[2], (8 * x + 4) * 255 / 1599, 3) << x << "," << y;
            EXPECT_NEAR(pixel[1], (8 * y + 4) * 255 / 1199, 3) << x << "," << y;
            EXPECT_NEAR(pixel[0], 128, 3);
        }
    }
}

// The depth is the one the decoder will deliver: pal2.png reports 8 although it stores 2 bits per
// pixel. The top-down BMP reports a positive height of 5.
TEST_F(GlimraTest, InfoFromFileGivesSizeAndDeliveredDepth)
{
    struct Case {
        const char *file;
        const char *format;
        int width, height, bitsPerPixel;
    } const cases[] = {
        {"photo.jpg", "JPEG", 1600, 1200, 24}, {"grey.jpg", "JPEG", 64, 48, 8}, {"pal2.png", "PNG", 19, 7, 8},
        {"rgba.png", "PNG", 19, 7, 32},        {"rle4.bmp", "BMP", 8, 2, 4},    {"topdown.bmp", "BMP", 13, 5, 24},
        {"dots.wbmp", "WBMP", 130, 3, 1},
    };
    for (const Case &c : cases) {
        DeviceStream stream(Place(c.file), false);
        int width = 0, height = 0, bpp = 0;
        // One function type serves all four formats, so their GetInfoFromFile entries must keep
        // the same signature.
        auto info = library.Entry<JPEG_GetInfoFromFile_Fn>(std::string(c.format) + "_GetInfoFromFile");
        ASSERT_EQ(info(stream.Get(), &width, &height, &bpp), GLIMRA_OK) << c.file;
        EXPECT_EQ(width, c.width) << c.file;
        EXPECT_EQ(height, c.height) << c.file;
        EXPECT_EQ(bpp, c.bitsPerPixel) << c.file;
    }
}

}  // namespace
}  // namespace gt
