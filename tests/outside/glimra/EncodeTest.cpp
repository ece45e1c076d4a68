// Encoding through the loaded library: what ImageMagick reads back from the
// written files, and what the library's own decoders give back.
#include <cmath>

#include "GlimraTestSupport.h"

namespace gt {
namespace {

// Builds small pictures in memory, writes them through the encoder entries and checks the files
// with ImageMagick, by their header bytes and with the library's own decoders. MakePicture makes
// the source and Encode runs init, colour table, rows and uninit in that order, while the JPEG
// tests make these calls themselves to set quality or header segments before the first row. The
// writing stream is closed before a file is read back. The odd width of 23 makes rows of 1 and
// 4-bit pixels end inside a byte.
constexpr int kWidth = 23;
constexpr int kHeight = 9;

// Each channel depends on x and y in its own way, so swapped channels or shifted rows and columns
// change the pixels. At this size the largest values are 178, 110 and 88, so the mask cuts nothing
// off.
BYTE Red(int x, int y) { return static_cast<BYTE>((x * 7 + y * 3) & 255); }
BYTE Green(int x, int) { return static_cast<BYTE>((x * 5) & 255); }
BYTE Blue(int, int y) { return static_cast<BYTE>((y * 11) & 255); }

// A test picture at one depth, rows top row first.
Picture MakePicture(int bpp)
{
    Picture picture;
    picture.header.biSize = 40;
    picture.header.biWidth = kWidth;
    picture.header.biHeight = kHeight;
    picture.header.biPlanes = 1;
    picture.header.biBitCount = static_cast<WORD>(bpp);
    if (bpp <= 8) {
        // Palette pictures get a full table of 2 to the power of bpp entries, so every index that
        // fits the depth has a colour.
        picture.header.biClrUsed = 1u << bpp;
        // RGBQUAD lists blue first: entry 5 is blue 15, green 255 - 85 = 170 and red 200.
        for (int i = 0; i < (1 << bpp); ++i)
            picture.table.push_back(RGBQUAD{static_cast<BYTE>(i * 3), static_cast<BYTE>(255 - i * 17 % 256),
                                            static_cast<BYTE>(i * 40 % 256), 0});
    }
    // Five bits per channel, matching the 16-bit words built below. The masks are filled in at
    // each depth but describe only 16-bit rows.
    picture.masks[0] = 0x7C00;
    picture.masks[1] = 0x3E0;
    picture.masks[2] = 0x1F;
    // Rounds the row up to whole 32-bit units, as DIB rows require. At 24 bits, 23 pixels take 552
    // bits, and (552 + 31) / 32 * 4 gives 72 bytes.
    size_t stride = (kWidth * bpp + 31) / 32 * 4;
    for (int y = 0; y < kHeight; ++y) {
        // The row starts out as zeros, which the packing of small pixels below needs because it
        // only ever sets bits.
        std::vector<BYTE> row(stride);
        for (int x = 0; x < kWidth; ++x) {
            if (bpp == 24) {
                row[3 * x] = Blue(x, y);
                row[3 * x + 1] = Green(x, y);
                row[3 * x + 2] = Red(x, y);
            } else if (bpp == 16) {
                // Keeps the top five bits of each channel and stores the low byte first. For x =
                // 22, y = 8 the values 178, 110 and 88 become 22, 13 and 11, which makes the word
                // 0x59AB, written as AB 59.
                unsigned word = (Red(x, y) >> 3) << 10 | (Green(x, y) >> 3) << 5 | Blue(x, y) >> 3;
                row[2 * x] = static_cast<BYTE>(word);
                row[2 * x + 1] = static_cast<BYTE>(word >> 8);
            } else {
                int per = 8 / bpp;
                // At 1 bit the set pixels follow an irregular pattern instead of plain
                // alternation. At 4 and 8 bits the index grows by one per column and two per row,
                // wrapping at the table size.
                int value = bpp == 1 ? (x * 3 + y) % 5 == 0 : (x + 2 * y) % (1 << bpp);
                // The leftmost pixel takes the highest bits. At 4 bits x = 0 is shifted by 4 and x
                // = 1 by 0, and at 1 bit x = 0 is shifted by 7.
                row[x / per] |= static_cast<BYTE>(value << (8 - bpp * (x % per + 1)));
            }
        }
        picture.rows.push_back(row);
    }
    return picture;
}

// Writes the picture with a format's encoder: BMP rows go bottom row first.
int Encode(const Library &library, const std::string &format, GLIMRA_STREAM *stream, const Picture &picture)
{
    GLIMRA_HANDLE handle = nullptr;
    // A refused init is returned at once, without uninit, because there is no open encoder to
    // close.
    int result = library.Entry<JPEG_EncodeInit_Fn>(format + "_EncodeInit")(stream, &picture.header, &handle);
    if (result != GLIMRA_OK)
        return result;
    // WBMP has no colour table entry to look up, so its table is left out here and only serves the
    // comparison.
    if (!picture.table.empty() && format != "WBMP") {
        EXPECT_EQ(library.Entry<PNG_EncodeSetColorTab_Fn>(format + "_EncodeSetColorTab")(handle, picture.table.data()),
                  GLIMRA_OK);
    }
    auto scan = library.Entry<JPEG_EncodeScanLines_Fn>(format + "_EncodeScanLines");
    bool bottomUp = format == "BMP";
    for (int i = 0; i < kHeight; ++i) {
        // The encoder is always told row i in rising order. Only the source row changes: for BMP
        // the first call sends row 8 and the last sends row 0.
        int y = bottomUp ? kHeight - 1 - i : i;
        int lines = 0;
        EXPECT_EQ(scan(handle, i, 1, picture.rows[static_cast<size_t>(y)].data(), &lines), GLIMRA_OK);
        EXPECT_EQ(lines, 1);
    }
    // The result of uninit is passed on because this is where an encoder reports a file that was
    // left incomplete.
    return library.Entry<JPEG_EncodeUninit_Fn>(format + "_EncodeUninit")(handle);
}

// One picture depth with what the written file and the decoded picture should show. The depths can
// differ: a 16-bit source is stored in PNG with 8 bits per channel and decodes to 24 bits. For
// WBMP the stored values are not checked, and storedKind is checked for PNG only.
struct RoundTrip {
    const char *format;
    int bitsPerPixel;
    const char *identified;  // ImageMagick's name of the format
    int storedDepth;         // PNG: IHDR bit depth; BMP: biBitCount
    int storedKind;          // PNG: IHDR colour type
    int decodedBits;
    int tolerance;           // 5-bit channels widen differently
};

class GlimraEncodeTest : public GlimraTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(GlimraEncodeTest, WrittenFileReadsBackTheSamePixels)
{
    const RoundTrip &c = GetParam();
    Picture source = MakePicture(c.bitsPerPixel);
    // WBMP has no table: set bits are white.
    if (std::string(c.format) == "WBMP")
        source.table = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    std::string path = std::string("\\out.") + c.format;
    {
        // The inner scope closes the stream before ImageMagick and the byte checks read the file
        // from the host side.
        DeviceStream stream(path, true);
        ASSERT_TRUE(stream.Opened());
        ASSERT_EQ(Encode(library, c.format, stream.Get(), source), GLIMRA_OK);
    }
    std::string host = device.Host(path);
    EXPECT_EQ(HostOutput("/usr/bin/identify -format '%m %w %h' '" + host + "'"),
              std::string(c.identified) + " " + std::to_string(kWidth) + " " + std::to_string(kHeight));
    std::string bytes = ReadHostFile(host);
    if (std::string(c.format) == "PNG") {
        // A PNG has 8 signature bytes, 8 bytes of chunk length and type, and 8 bytes of width and
        // height. That puts the bit depth at offset 24 and the colour type at 25.
        ASSERT_GT(bytes.size(), 26u);
        EXPECT_EQ(bytes[24], c.storedDepth);
        EXPECT_EQ(bytes[25], c.storedKind);
    } else if (std::string(c.format) == "BMP") {
        // The 14-byte file header comes first and biBitCount lies 14 bytes into the info header,
        // so its low byte is at offset 28. That byte is enough for depths up to 24.
        ASSERT_GT(bytes.size(), 30u);
        EXPECT_EQ(bytes[28], c.storedDepth);
    }
    // The source keeps its top row first for every format, so it is never flipped, not even for
    // BMP.
    std::vector<BYTE> expected = ToRgb(source, false);
    // Comparing with ImageMagick first catches a mistake that the library's encoder and decoder
    // might share and so cancel out.
    EXPECT_LE(MaxDifference(OracleRgb(host), expected), c.tolerance);

    DeviceStream stream(path, false);
    Picture decoded = Decode(library, c.format, stream.Get());
    ASSERT_EQ(decoded.scanResult, GLIMRA_OK);
    EXPECT_EQ(decoded.header.biBitCount, c.decodedBits);
    // The decoder hands out BMP rows bottom row first, so here the decoded side is flipped to
    // match the source.
    EXPECT_LE(MaxDifference(ToRgb(decoded, std::string(c.format) == "BMP"), expected), c.tolerance);
}

// PNG colour type 2 is true colour and 3 is palette. BMP3 is ImageMagick's name for a BMP with the
// 40-byte info header. Only the 16-bit sources get a tolerance, for the widening of their 5-bit
// channels.
INSTANTIATE_TEST_SUITE_P(Formats, GlimraEncodeTest,
                         ::testing::Values(RoundTrip{"PNG", 24, "PNG", 8, 2, 24, 0},
                                           RoundTrip{"PNG", 16, "PNG", 8, 2, 24, 1},
                                           RoundTrip{"PNG", 8, "PNG", 8, 3, 8, 0},
                                           RoundTrip{"PNG", 4, "PNG", 4, 3, 4, 0},
                                           RoundTrip{"PNG", 1, "PNG", 1, 3, 1, 0},
                                           RoundTrip{"BMP", 24, "BMP3", 24, 0, 24, 0},
                                           RoundTrip{"BMP", 16, "BMP3", 16, 0, 16, 1},
                                           RoundTrip{"BMP", 8, "BMP3", 8, 0, 8, 0},
                                           RoundTrip{"BMP", 4, "BMP3", 4, 0, 4, 0},
                                           RoundTrip{"BMP", 1, "BMP3", 1, 0, 1, 0},
                                           RoundTrip{"WBMP", 1, "WBMP", 0, 0, 1, 0}),
                         [](const ::testing::TestParamInfo<RoundTrip> &info) {
                             // Format and depth together are unique in the list, giving names such
                             // as PNG24.
                             return std::string(info.param.format) + std::to_string(info.param.bitsPerPixel);
                         });

TEST_F(GlimraTest, PngWithoutTableIsWrittenGrey)
{
    Picture source = MakePicture(8);
    // With the table empty, Encode skips the colour table call, while the header still says
    // biClrUsed is 256. The encoder has to go by the missing call and not by the header.
    source.table.clear();
    {
        DeviceStream stream("\\grey.png", true);
        ASSERT_EQ(Encode(library, "PNG", stream.Get(), source), GLIMRA_OK);
    }
    std::string bytes = device.ReadFile("grey.png");
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(bytes[25], 0);  // grey
    DeviceStream stream("\\grey.png", false);
    Picture decoded = Decode(library, "PNG", stream.Get());
    EXPECT_EQ(decoded.header.biClrUsed, 0u);
    // Compares whole rows, including the padding byte that rounds 23 pixels up to 24.
    EXPECT_EQ(decoded.rows, source.rows);
}

// Peak signal-to-noise ratio in decibels, where higher means closer. Equal inputs return 99
// instead of dividing by zero. If every byte is off by one, the mean square error is 1 and the
// result is about 48.1. The loop runs over the length of a, so b must be at least as long.
double Psnr(const std::vector<BYTE> &a, const std::vector<BYTE> &b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / sum);
}

TEST_F(GlimraTest, JpegRoundTripStaysClose)
{
    // A smooth picture, as photos are.
    Picture source = MakePicture(24);
    // Replaces the pixels with gentle slopes, since JPEG handles sharp changes badly. The ranges
    // stay within a byte: blue 40 to 104, green 200 down to 90, red 60 to 172.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            BYTE *pixel = source.rows[static_cast<size_t>(y)].data() + 3 * x;
            pixel[0] = static_cast<BYTE>(40 + 8 * y);
            pixel[1] = static_cast<BYTE>(200 - 5 * x);
            pixel[2] = static_cast<BYTE>(60 + 4 * x + 3 * y);
        }
    {
        DeviceStream stream("\\photo.jpg", true);
        GLIMRA_HANDLE handle = nullptr;
        ASSERT_EQ(library.Entry<JPEG_EncodeInit_Fn>("JPEG_EncodeInit")(stream.Get(), &source.header, &handle),
                  GLIMRA_OK);
        // Quality is set between init and the first row, before any picture data has been
        // compressed.
        EXPECT_EQ(library.Entry<JPEG_EncodeSetQuality_Fn>("JPEG_EncodeSetQuality")(handle, 90), GLIMRA_OK);
        auto scan = library.Entry<JPEG_EncodeScanLines_Fn>("JPEG_EncodeScanLines");
        for (int y = 0; y < kHeight; ++y)
            EXPECT_EQ(scan(handle, y, 1, source.rows[static_cast<size_t>(y)].data(), nullptr), GLIMRA_OK);
        EXPECT_EQ(library.Entry<JPEG_EncodeUninit_Fn>("JPEG_EncodeUninit")(handle), GLIMRA_OK);
    }
    EXPECT_EQ(HostOutput("/usr/bin/identify -format '%m %w %h' '" + device.Host("photo.jpg") + "'"), "JPEG 23 9");
    DeviceStream stream("\\photo.jpg", false);
    Picture decoded = Decode(library, "JPEG", stream.Get());
    ASSERT_EQ(decoded.scanResult, GLIMRA_OK);
    // 35 dB corresponds to a mean square error of about 20.6, or roughly 4.5 levels per channel.
    EXPECT_GT(Psnr(ToRgb(decoded, false), ToRgb(source, false)), 35.0);
}

TEST_F(GlimraTest, GreyJpegIsWrittenWithOneComponent)
{
    // The picture also has a colour table, but it is not handed to the encoder: the 8-bit values
    // are written directly as grey levels.
    Picture source = MakePicture(8);
    {
        DeviceStream stream("\\grey.jpg", true);
        GLIMRA_HANDLE handle = nullptr;
        ASSERT_EQ(library.Entry<JPEG_EncodeInit_Fn>("JPEG_EncodeInit")(stream.Get(), &source.header, &handle),
                  GLIMRA_OK);
        auto scan = library.Entry<JPEG_EncodeScanLines_Fn>("JPEG_EncodeScanLines");
        for (int y = 0; y < kHeight; ++y)
            EXPECT_EQ(scan(handle, y, 1, source.rows[static_cast<size_t>(y)].data(), nullptr), GLIMRA_OK);
        EXPECT_EQ(library.Entry<JPEG_EncodeUninit_Fn>("JPEG_EncodeUninit")(handle), GLIMRA_OK);
    }
    EXPECT_EQ(HostOutput("/usr/bin/identify -format '%[colorspace]' '" + device.Host("grey.jpg") + "'"), "Gray");
    DeviceStream stream("\\grey.jpg", false);
    int bpp = 0;
    // Width and height may be null when only the depth is wanted.
    EXPECT_EQ(library.Entry<JPEG_GetInfoFromFile_Fn>("JPEG_GetInfoFromFile")(stream.Get(), nullptr, nullptr, &bpp),
              GLIMRA_OK);
    EXPECT_EQ(bpp, 8);
}

// Builds one JPEG segment: 0xFF, the marker, a big-endian length and the payload. The length
// counts its own two bytes but not the marker, so the 9 characters of "a comment" give 11 and the
// segment starts FF FE 00 0B. Payloads must stay within 65533 bytes to fit the 16-bit length.
std::string Segment(int marker, const std::string &payload)
{
    size_t length = payload.size() + 2;
    return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                       static_cast<char>(length & 0xFF)} +
           payload;
}

// Encodes a 16 x 8 grey picture with the given header segments.
int EncodeWithSegments(const Library &library, const std::string &path, const std::string &segments)
{
    // Only the header of this picture is used, cut down to 16 x 8. The rows come from the plain
    // grey buffer below.
    Picture source = MakePicture(8);
    source.header.biWidth = 16;
    source.header.biHeight = 8;
    DeviceStream stream(path, true);
    GLIMRA_HANDLE handle = nullptr;
    EXPECT_EQ(library.Entry<JPEG_EncodeInit_Fn>("JPEG_EncodeInit")(stream.Get(), &source.header, &handle), GLIMRA_OK);
    // The segments are handed over after init and before the first row, since they belong ahead of
    // the picture data. The result is kept until the file is finished, so that callers can check
    // both a refusal and the file written despite it.
    int result = library.Entry<JPEG_EncodeSetExifData_Fn>("JPEG_EncodeSetExifData")(
        handle, reinterpret_cast<const BYTE *>(segments.data()), static_cast<int>(segments.size()));
    std::vector<BYTE> row(16, 0x80);
    auto scan = library.Entry<JPEG_EncodeScanLines_Fn>("JPEG_EncodeScanLines");
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(scan(handle, y, 1, row.data(), nullptr), GLIMRA_OK);
    EXPECT_EQ(library.Entry<JPEG_EncodeUninit_Fn>("JPEG_EncodeUninit")(handle), GLIMRA_OK);
    return result;
}

TEST_F(GlimraTest, JpegHeaderSegmentsFollowStartOfImageInOrder)
{
    // The length is given explicitly because the payload contains zero bytes, at which a plain
    // string constructor would stop. The same holds for the other binary payloads here.
    std::string exif = Segment(0xE1, std::string("Exif\0\0MM\0\x2A\0\0\0\x08\0\0", 16));
    std::string block = Segment(0xE0, std::string("JFIF\0\x01\x02\0\0\x01\0\x01\0\0", 14)) + exif +
                        Segment(0xED, "Photoshop 3.0") + Segment(0xEE, std::string("Adobe\0\x64\0\0\0\0\x01", 12)) +
                        Segment(0xFE, "a comment");
    ASSERT_EQ(EncodeWithSegments(library, "\\carried.jpg", block), GLIMRA_OK);
    std::string bytes = device.ReadFile("carried.jpg");
    // The block's own APP0 and APP14 stand in for the encoder's.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xD8");
    // The block must appear byte for byte right after the two bytes of the start-of-image marker.
    EXPECT_EQ(bytes.substr(2, block.size()), block);
    // FF DB starts a quantisation table. Finding it directly after the block shows that the
    // encoder put no APP0 or APP14 of its own in between.
    EXPECT_EQ(bytes.substr(2 + block.size(), 2), "\xFF\xDB");
    EXPECT_EQ(HostOutput("/usr/bin/identify -format '%c' '" + device.Host("carried.jpg") + "'"), "a comment");

    // Without an APP0 of its own the block comes after the encoder's JFIF.
    ASSERT_EQ(EncodeWithSegments(library, "\\exif.jpg", exif), GLIMRA_OK);
    bytes = device.ReadFile("exif.jpg");
    EXPECT_EQ(bytes.substr(2, 2), "\xFF\xE0");
    // The length is stored high byte first and counts itself, so the segment ends at 4 plus the
    // length. The casts to BYTE keep values above 127 from turning negative where char is signed.
    size_t jfifLength = static_cast<BYTE>(bytes[4]) << 8 | static_cast<BYTE>(bytes[5]);
    EXPECT_EQ(bytes.substr(4 + jfifLength, exif.size()), exif);
}

TEST_F(GlimraTest, MalformedHeaderSegmentsAreRefused)
{
    // The lengths are explicit because of the zero bytes. In the second case "abc" is a separate
    // literal, since a, b and c are hex digits and would otherwise become part of the \x10 escape.
    // That segment claims 16 bytes where only 5 are left in the block.
    const std::string cases[] = {
        std::string("\xFF\xE1\x00\x01", 4),          // length below 2
        std::string("\xFF\xE1\x00\x10" "abc", 7),    // longer than the block
        std::string("\xFF\xDB\x00\x02", 4),          // not a header segment
        std::string("\x00\xE1\x00\x02", 4),          // no marker
    };
    for (const std::string &block : cases) {
        EXPECT_EQ(EncodeWithSegments(library, "\\bad.jpg", block), GLIMRA_E_FORMAT);
        // The picture is still written, without the block.
        EXPECT_EQ(device.ReadFile("bad.jpg").substr(2, 2), "\xFF\xE0");
    }
}

TEST_F(GlimraTest, EncodersRefuseWhatTheyCannotWrite)
{
    // 16385 x 8 is only 131080 pixels, so the two too-large cases are refused for the length of
    // one side and not for the area. The zero sizes are reported as bad arguments, apart from
    // depths a format cannot write.
    struct Case {
        const char *format;
        int width, height, bpp;
        int result;
    } const cases[] = {
        {"JPEG", 8, 8, 16, GLIMRA_E_UNSUPPORTED}, {"PNG", 8, 8, 32, GLIMRA_E_UNSUPPORTED},
        {"BMP", 8, 8, 32, GLIMRA_E_UNSUPPORTED},  {"WBMP", 8, 8, 8, GLIMRA_E_UNSUPPORTED},
        {"PNG", 0, 8, 24, GLIMRA_E_ARGUMENT},     {"BMP", 8, 0, 24, GLIMRA_E_ARGUMENT},
        {"JPEG", 16385, 8, 24, GLIMRA_E_TOO_LARGE}, {"WBMP", 8, 16385, 1, GLIMRA_E_TOO_LARGE},
    };
    for (const Case &c : cases) {
        BITMAPINFOHEADER header{40, c.width, c.height, 1, static_cast<WORD>(c.bpp), 0, 0, 0, 0, 0, 0};
        DeviceStream stream("\\refused", true);
        // Starts as a non-null value so that the check at the end shows the refusal cleared it.
        GLIMRA_HANDLE handle = reinterpret_cast<GLIMRA_HANDLE>(1);
        EXPECT_EQ(library.Entry<JPEG_EncodeInit_Fn>(std::string(c.format) + "_EncodeInit")(stream.Get(), &header,
                                                                                          &handle),
                  c.result)
            << c.format << " " << c.width << "x" << c.height << "x" << c.bpp;
        EXPECT_EQ(handle, nullptr);
    }
}

TEST_F(GlimraTest, EncodersTakeRowsOnlyInOrderAndFailWhenRowsAreMissing)
{
    for (const char *format : {"JPEG", "PNG", "BMP"}) {
        Picture source = MakePicture(24);
        DeviceStream stream("\\partial", true);
        GLIMRA_HANDLE handle = nullptr;
        ASSERT_EQ(library.Entry<JPEG_EncodeInit_Fn>(std::string(format) + "_EncodeInit")(stream.Get(), &source.header,
                                                                                       &handle),
                  GLIMRA_OK);
        auto scan = library.Entry<JPEG_EncodeScanLines_Fn>(std::string(format) + "_EncodeScanLines");
        // Skipping row 0 must be refused for JPEG and PNG. The refusal must also leave the encoder
        // usable, because row 0 is accepted right after it.
        if (std::string(format) != "BMP") {
            EXPECT_EQ(scan(handle, 1, 1, source.rows[0].data(), nullptr), GLIMRA_E_STATE) << format;
        }
        EXPECT_EQ(scan(handle, 0, 1, source.rows[0].data(), nullptr), GLIMRA_OK) << format;
        // Nine rows from row 1 would end at row 10 of a picture with 9. The buffer holds a single
        // row, so the encoder has to refuse before it reads from it.
        EXPECT_EQ(scan(handle, 1, kHeight, source.rows[1].data(), nullptr), GLIMRA_E_STATE) << format;
        // Just one of the nine rows was accepted, so closing has to report a failure. The call is
        // still needed, as it ends the use of the handle.
        EXPECT_NE(library.Entry<JPEG_EncodeUninit_Fn>(std::string(format) + "_EncodeUninit")(handle), GLIMRA_OK)
            << format;
    }
}

}  // namespace
}  // namespace gt
