/*
 * Runs picture decoding, saving and resizing end to end on a test device. Sources come either from
 * ImageMagick or from patterns built in memory; the codec reads or writes them, and the outcome is
 * judged by pixels, by the size handed back and by what ImageMagick says of the file. The SIZE
 * passed to a decode or resize is both input and output: it goes in as the box to fit and comes
 * back as the picture's size, so it has to be set again after a successful call.
 */
#include <cstring>
#include <functional>

#include "PictureFixtures.h"
#include "media/BmpFile.h"
#include "media/ImageDispatch.h"
#include "media/ImageRoads.h"
#include "media/PngFile.h"
#include "media/Scaler.h"
#include "media/WbmpFile.h"
#include "platform/testing.h"

namespace {

const std::vector<uint32_t> kFewColors = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808080, 0x123456};
const std::vector<uint32_t> kBlackWhite = {0x000000, 0xFFFFFF};
// Components a 5-5-5 word holds exactly once widened back to 8 bits.
const std::vector<uint32_t> kRgb555Colors = {0x000000, 0xFFFFFF, 0x840084, 0x00FF84, 0xFF8400};

// The step is odd, so the masked 24-bit values repeat only after 2^24 colours; ManyColors(2) gives
// 0x102030 and 0x112335.
std::vector<uint32_t> ManyColors(int count)
{
    std::vector<uint32_t> colors;
    for (int i = 0; i < count; ++i)
        colors.push_back(static_cast<uint32_t>(i * 0x010305 + 0x102030) & 0xFFFFFF);
    return colors;
}

// RGBQUAD starts with blue, so 0x123456 becomes 0x56, 0x34, 0x12.
RGBQUAD Quad(uint32_t rgb)
{
    return RGBQUAD{static_cast<BYTE>(rgb), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb >> 16), 0};
}

// The pattern reduced to an indexed bitmap over a table of its own colours.
DibPtr Indexed(const PACKED_DIB *picture, int bpp, const std::vector<uint32_t> &colors)
{
    const int w = picture->header.biWidth;
    const int h = picture->header.biHeight;
    DibPtr dib(Image_AllocDib(w, h, bpp));
    // At 1 bit the colour list is not used: Dib_To1Bit gets the whole bitmap and the table code
    // below is skipped.
    if (bpp == 1) {
        EXPECT_TRUE(Dib_To1Bit(picture, dib.get()));
        return dib;
    }
    // Unused entries repeat the first colour, so they add no colour the list lacks. The list must
    // have at least one colour and at most 1 << bpp.
    std::vector<RGBQUAD> table(256, Quad(colors[0]));
    for (size_t i = 0; i < colors.size(); ++i)
        table[i] = Quad(colors[i]);
    // The colour table sits directly behind the header; at 4 bits 16 entries, or 64 bytes, are
    // copied from the 256.
    std::memcpy(&dib->header + 1, table.data(), sizeof(RGBQUAD) * (size_t{1} << bpp));
    if (bpp == 8)
        EXPECT_TRUE(Dib_ToIndexed8(Dib_GetBits(picture), h, w, table.data(), Dib_GetBits(dib.get())));
    else
        EXPECT_TRUE(Dib_ToIndexed4(Dib_GetBits(picture), h, w, table.data(), Dib_GetBits(dib.get())));
    return dib;
}

// Lossless only for colours such as kRgb555Colors, whose components survive the cut to 5 bits.
DibPtr Rgb555(const PACKED_DIB *picture)
{
    const int w = picture->header.biWidth;
    const int h = picture->header.biHeight;
    DibPtr dib(Image_AllocDib(w, h, 16));
    EXPECT_TRUE(Dib_ToRgb555(Dib_GetBits(picture), h, w, Dib_GetBits(dib.get())));
    return dib;
}

// With the picture's own size as the box no scaling is needed, so pixels can be compared one to
// one. A failed decode comes back as a null pointer, for the caller to check.
DibPtr DecodeAtOwnSize(const std::u16string &path, const PACKED_DIB *like)
{
    SIZE size{like->header.biWidth, like->header.biHeight};
    return DibPtr(Image_DecodeFile(path.c_str(), &size, MEDIA_TYPE_UNKNOWN, IMAGE_BACKGROUND_WHITE));
}

// biBitCount lies 14 bytes into the info header, which follows the 14-byte file header, hence
// bytes 28 and 29, low byte first. A file shorter than 30 bytes gives -1, which matches no depth.
int BmpFileDepth(const TestDevice &device, const std::string &file)
{
    const std::string bytes = device.ReadFile(file);
    return bytes.size() > 29 ? static_cast<BYTE>(bytes[28]) | static_cast<BYTE>(bytes[29]) << 8 : -1;
}

}  // namespace

using PictureDrivers = CodecTest;

TEST_F(PictureDrivers, UnknownTypeIsTakenFromTheExtension)
{
    ASSERT_TRUE(Convert(device, "-size 64x48 xc:'#FF0000'", "pics/photo.JPG"));
    for (MEDIA_TYPE type : {MEDIA_TYPE_UNKNOWN, MEDIA_TYPE_ANY_PICTURE}) {
        SIZE size{100, 100};
        DibPtr dib(Image_DecodeFile(u"\\pics\\photo.JPG", &size, type, IMAGE_BACKGROUND_WHITE));
        ASSERT_TRUE(dib);
        EXPECT_EQ(size.cx, 64);
        EXPECT_EQ(size.cy, 48);
        EXPECT_GT(PixelAt(dib.get(), 10, 10) >> 16, 0xF0u);
    }
    // A definite type is not replaced by the one the extension suggests, so a JPEG asked for as
    // SVG or 3GPP is refused.
    SIZE size{100, 100};
    EXPECT_EQ(Image_DecodeFile(u"\\pics\\photo.JPG", &size, MEDIA_TYPE_SVG, IMAGE_BACKGROUND_WHITE), nullptr);
    EXPECT_EQ(Image_DecodeFile(u"\\pics\\photo.JPG", &size, MEDIA_TYPE_3GPP, IMAGE_BACKGROUND_WHITE), nullptr);
    size = {0, 100};
    EXPECT_EQ(Image_DecodeFile(u"\\pics\\photo.JPG", &size, MEDIA_TYPE_JPEG, IMAGE_BACKGROUND_WHITE), nullptr);
}

TEST_F(PictureDrivers, LargeJpegIsReducedByTheDecoderThenScaled)
{
    ASSERT_TRUE(Convert(device, "-size 1600x1200 gradient:red-blue", "pics/big.jpg"));
    SIZE size{176, 144};
    DibPtr dib(Image_DecodeFile(u"\\pics\\big.jpg", &size, MEDIA_TYPE_JPEG, IMAGE_BACKGROUND_WHITE));
    ASSERT_TRUE(dib);
    EXPECT_EQ(size.cx, 176);
    // The width sets the scale: 176/1600 is 0.11 and 144/1200 is 0.12, so the smaller wins and
    // 1200 * 0.11 gives 132.
    EXPECT_EQ(size.cy, 132);
    EXPECT_EQ(dib->header.biWidth, 176);
    EXPECT_EQ(dib->header.biHeight, 132);

    // The size the driver asks the decoder for, and what the decoder delivers.
    int width = 176;
    int height = 132;
    Jpeg_ChooseDecodeScale(1600, 1200, &width, &height);
    StreamPtr stream(Stream_OpenFile(u"\\pics\\big.jpg", STREAM_MODE_READ));
    // Declared after the stream, so it is destroyed first, while the stream it reads from still
    // exists.
    CCodecObject decoder(Codec_JPEG_DecodeUninit);
    ASSERT_TRUE(decoder.Made(Codec_JPEG_DecodeInit(stream.get(), decoder.Out())));
    ASSERT_EQ(Codec_JPEG_DecodeSetDimension(decoder.Get(), &width, &height), 0);
    BITMAPINFOHEADER header{};
    ASSERT_EQ(Codec_JPEG_DecodeGetInfoHeader(decoder.Get(), &header), 0);
    // The decoder delivers one eighth of 1600x1200, still no smaller than 176x132, so the scaler
    // afterwards only has to shrink.
    EXPECT_EQ(header.biWidth, 200);
    EXPECT_EQ(header.biHeight, 150);
}

TEST_F(PictureDrivers, TruncatedJpegKeepsItsLowerRowsWhite)
{
    // The gradient ends at gray30, about 0x4D, so a white pixel can only come from the background
    // and not from the picture.
    ASSERT_TRUE(Convert(device, "-size 64x256 gradient:black-gray30 -quality 95", "pics/full.jpg"));
    const std::string bytes = device.ReadFile("pics/full.jpg");
    device.WriteFile("pics/cut.jpg", bytes.substr(0, bytes.size() * 6 / 10));
    SIZE size{64, 256};
    DibPtr dib(Image_DecodeFile(u"\\pics\\cut.jpg", &size, MEDIA_TYPE_JPEG, IMAGE_BACKGROUND_WHITE));
    ASSERT_TRUE(dib);
    ASSERT_EQ(size.cy, 256);
    EXPECT_LT(PixelAt(dib.get(), 32, 0) & 0xFF, 0x20u);
    EXPECT_EQ(PixelAt(dib.get(), 32, 255), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(dib.get(), 0, 254), 0xFFFFFFu);
}

// Every writer's file read back gives the picture written, and ImageMagick
// reads it as the format and size expected.
TEST_F(PictureDrivers, RoundTripsKeepThePixels)
{
    struct Case {
        const char *file;
        const char *format;
        std::vector<uint32_t> colors;
        std::function<BOOL(const PACKED_DIB *, LPCWSTR)> write;
        int bmpDepth;   // biBitCount in the file, BMP only
    };
    // Each colour list fits its format without loss, which lets every case demand equal pixels. A
    // bitmap made by Indexed or Rgb555 inside a lambda lives until the end of the full expression,
    // so the pointer stays valid during the save.
    const std::vector<Case> cases = {
        {"rgb.png", "PNG", ManyColors(3000), [](auto *d, auto p) { return Png_SaveDib(d, p); }, 0},
        {"pal8.png", "PNG", kFewColors,
         [](auto *d, auto p) { return Png_SaveDib(Indexed(d, 8, kFewColors).get(), p); }, 0},
        {"pal4.png", "PNG", kFewColors,
         [](auto *d, auto p) { return Png_SaveDib(Indexed(d, 4, kFewColors).get(), p); }, 0},
        {"mono.png", "PNG", kBlackWhite,
         [](auto *d, auto p) { return Png_SaveDib(Indexed(d, 1, kBlackWhite).get(), p); }, 0},
        {"rgb.bmp", "BMP3", ManyColors(3000), [](auto *d, auto p) { return Bmp_SaveDib(d, p); }, 24},
        {"rgb16.bmp", "BMP3", kRgb555Colors, [](auto *d, auto p) { return Bmp_SaveDib(Rgb555(d).get(), p); }, 16},
        {"pal8.bmp", "BMP3", kFewColors,
         [](auto *d, auto p) { return Bmp_SaveDib(Indexed(d, 8, kFewColors).get(), p); }, 8},
        {"pal4.bmp", "BMP3", kFewColors,
         [](auto *d, auto p) { return Bmp_SaveDib(Indexed(d, 4, kFewColors).get(), p); }, 4},
        {"mono.bmp", "BMP3", kBlackWhite,
         [](auto *d, auto p) { return Bmp_SaveDib(Indexed(d, 1, kBlackWhite).get(), p); }, 1},
        {"mono.wbmp", "WBMP", kBlackWhite, [](auto *d, auto p) { return Wbmp_SaveDib(d, p); }, 0},
        {"still.gif", "GIF", ManyColors(256),
         [](auto *d, auto p) { return Image_EncodeFile(d, p, MEDIA_TYPE_GIF, 90, nullptr, 0); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // The odd width needs row padding: 37 pixels take 111 bytes at 24 bits and are stored in
        // 112. Colour indexes reach 36 + 3 * 22 = 102, so the pattern has at most 103 colours and
        // the GIF needs no reduction.
        DibPtr picture = MakePattern(37, 23, c.colors);
        const std::string file = std::string("pics/") + c.file;
        const std::u16string path = DevicePath(file);
        ASSERT_TRUE(c.write(picture.get(), path.c_str()));
        DibPtr back = DecodeAtOwnSize(path, picture.get());
        EXPECT_TRUE(SamePixels(picture.get(), back.get()));
        EXPECT_EQ(Identify(device, file), std::string(c.format) + " 37x23");
        if (c.bmpDepth) {
            EXPECT_EQ(BmpFileDepth(device, file), c.bmpDepth);
        }
    }
}

TEST_F(PictureDrivers, JpegAndManyColourGifStayClose)
{
    // 120 red levels times 90 green levels make 10800 colours, far more than 256. That is why the
    // GIF limit below is 20 dB against 35 for the JPEG.
    DibPtr picture = MakeGradient(120, 90);
    ASSERT_TRUE(Image_EncodeFile(picture.get(), u"\\pics\\g.jpg", MEDIA_TYPE_JPEG, 90, nullptr, 0));
    DibPtr jpeg = DecodeAtOwnSize(u"\\pics\\g.jpg", picture.get());
    ASSERT_TRUE(jpeg);
    EXPECT_GT(Psnr(picture.get(), jpeg.get()), 35.0);
    EXPECT_EQ(Identify(device, "pics/g.jpg"), "JPEG 120x90");

    // More than 256 colours go through a fixed palette: still a GIF.
    ASSERT_TRUE(Image_EncodeFile(picture.get(), u"\\pics\\g.gif", MEDIA_TYPE_UNKNOWN, 90, nullptr, 0));
    EXPECT_EQ(Identify(device, "pics/g.gif"), "GIF 120x90");
    DibPtr gif = DecodeAtOwnSize(u"\\pics\\g.gif", picture.get());
    ASSERT_TRUE(gif);
    EXPECT_GT(Psnr(picture.get(), gif.get()), 20.0);
}

TEST_F(PictureDrivers, PaletteResizesKeepDepthAndTable)
{
    // Blue fills the upper left quarter and lime the lower right one; the rest stays red. The
    // quarters are 32 pixels wide, so halving the size moves their edges to 16 without mixing
    // colours.
    const std::string draw = "-size 64x64 xc:red -fill blue -draw 'rectangle 0,0,31,31' -fill lime "
                             "-draw 'rectangle 32,32,63,63' ";
    ASSERT_TRUE(Convert(device, draw + "-type Palette", "pics/pal.png", "png8:"));
    ASSERT_TRUE(Convert(device, draw + "-type Palette", "pics/pal.bmp", "bmp3:"));
    ASSERT_TRUE(Convert(device, draw + "-colors 4 -depth 4 -type Palette", "pics/pal4.bmp", "bmp3:"));
    ASSERT_TRUE(Convert(device, "-size 64x64 xc:white -fill black -draw 'rectangle 0,0,31,31' -monochrome",
                        "pics/mono.bmp", "bmp3:"));
    struct Case {
        const char *source;
        const char *target;
        const char *format;
        DECODER_CALLS calls;
        std::function<BOOL(LPCWSTR, LPCWSTR, SIZE *)> resize;
    };
    // Only the entries for opening, closing, header and colour table are set. That is enough for
    // Image_ReadPalette, the sole use made of these tables here.
    const DECODER_CALLS png = {nullptr, Codec_PNG_DecodeInit, Codec_PNG_DecodeUninit, nullptr,
                               Codec_PNG_DecodeGetInfoHeader, Codec_PNG_DecodeGetColorTab, nullptr, nullptr};
    const DECODER_CALLS bmp = {nullptr, Codec_BMP_DecodeInit, Codec_BMP_DecodeUninit, nullptr,
                               Codec_BMP_DecodeGetInfoHeader, Codec_BMP_DecodeGetColorTab, nullptr, nullptr};
    const std::vector<Case> cases = {
        {"pal.png", "small.png", "PNG", png,
         [](auto t, auto s, auto z) { return Png_ResizeFile(t, s, z, MEDIA_TYPE_PNG); }},
        {"pal.bmp", "small.bmp", "BMP3", bmp, [](auto t, auto s, auto z) { return Bmp_ResizeFile(t, s, z); }},
        {"pal4.bmp", "small4.bmp", "BMP3", bmp, [](auto t, auto s, auto z) { return Bmp_ResizeFile(t, s, z); }},
        {"mono.bmp", "smallmono.bmp", "BMP3", bmp, [](auto t, auto s, auto z) { return Bmp_ResizeFile(t, s, z); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        const std::u16string source = u"\\pics\\" + Widen(c.source);
        const std::u16string target = u"\\pics\\" + Widen(c.target);
        int sourceDepth = 0;
        COLOR_TABLE sourceTable;
        // ImageMagick picks depth and table, so they are read from the source and compared with
        // the target instead of being fixed in the cases.
        ASSERT_TRUE(Image_ReadPalette(source.c_str(), c.calls, &sourceDepth, &sourceTable));
        ASSERT_LE(sourceDepth, 8);
        SIZE size{32, 32};
        ASSERT_TRUE(c.resize(target.c_str(), source.c_str(), &size));
        EXPECT_EQ(size.cx, 32);
        EXPECT_EQ(Identify(device, std::string("pics/") + c.target), std::string(c.format) + " 32x32");
        int targetDepth = 0;
        COLOR_TABLE targetTable;
        ASSERT_TRUE(Image_ReadPalette(target.c_str(), c.calls, &targetDepth, &targetTable));
        EXPECT_EQ(targetDepth, sourceDepth);
        ASSERT_EQ(targetTable.count, sourceTable.count);
        EXPECT_EQ(std::memcmp(targetTable.entries, sourceTable.entries, sizeof(RGBQUAD) * sourceTable.count), 0);
        SIZE box{32, 32};
        DibPtr back(Image_DecodeFile(target.c_str(), &box, MEDIA_TYPE_UNKNOWN, IMAGE_BACKGROUND_WHITE));
        ASSERT_TRUE(back);
        const bool mono = std::string(c.source) == "mono.bmp";
        EXPECT_EQ(PixelAt(back.get(), 4, 4), mono ? 0x000000u : 0x0000FFu);
        EXPECT_EQ(PixelAt(back.get(), 28, 4), mono ? 0xFFFFFFu : 0xFF0000u);
    }
}

TEST_F(PictureDrivers, RefusedWbmpSaveLeavesTheFileAlone)
{
    // With known content in place, a save that opened the file before checking the depth would
    // show as an emptied file.
    device.WriteFile("pics/old.wbmp", "earlier picture");
    DibPtr grey(Image_AllocDib(8, 8, 8));
    EXPECT_FALSE(Wbmp_SaveDib(grey.get(), u"\\pics\\old.wbmp"));
    EXPECT_FALSE(Image_EncodeFile(grey.get(), u"\\pics\\old.wbmp", MEDIA_TYPE_WBMP, 90, nullptr, 0));
    EXPECT_EQ(device.ReadFile("pics/old.wbmp"), "earlier picture");
}

TEST_F(PictureDrivers, ProtectedPictureIsReadThroughItsRights)
{
    ASSERT_TRUE(Convert(device, "-size 40x30 xc:'#0000FF'", "pics/shown.png"));
    ASSERT_TRUE(Convert(device, "-size 40x30 xc:'#0000FF'", "pics/spent.png"));
    // The marks differ only in the third argument: with -1 the picture decodes, with 0 it is
    // refused.
    Test_MarkDrmFile(u"\\pics\\shown.png", 0, -1, 0);
    Test_MarkDrmFile(u"\\pics\\spent.png", 0, 0, 0);
    SIZE size{100, 100};
    DibPtr shown(Image_DecodeFile(u"\\pics\\shown.png", &size, MEDIA_TYPE_PNG, IMAGE_BACKGROUND_WHITE));
    ASSERT_TRUE(shown);
    EXPECT_EQ(PixelAt(shown.get(), 5, 5), 0x0000FFu);
    int bpp = 0;
    EXPECT_TRUE(Image_GetFileInfo(u"\\pics\\shown.png", &size, &bpp, MEDIA_TYPE_PNG));
    EXPECT_EQ(size.cx, 40);
    // The calls above replaced the box by the picture's size, so it is set again before the next
    // decode.
    size = {100, 100};
    EXPECT_EQ(Image_DecodeFile(u"\\pics\\spent.png", &size, MEDIA_TYPE_PNG, IMAGE_BACKGROUND_WHITE), nullptr);
}

TEST_F(PictureDrivers, SizeReadersAndResizeDispatch)
{
    ASSERT_TRUE(Convert(device, "-size 300x200 gradient:", "pics/a.jpg"));
    ASSERT_TRUE(Convert(device, "-size 300x200 gradient:red-blue", "pics/a.png"));
    ASSERT_TRUE(Convert(device, "-size 300x200 gradient:red-blue", "pics/a.bmp", "bmp3:"));
    ASSERT_TRUE(Convert(device, "-size 300x200 pattern:checkerboard -monochrome", "pics/a.wbmp"));
    struct Case {
        const char *file;
        int bpp;
        const char *format;
    };
    // The JPEG comes from a gradient without named colours, which is grey, so it has one 8-bit
    // component per pixel.
    for (const Case &c : {Case{"a.jpg", 8, "JPEG"}, Case{"a.png", 24, "PNG"}, Case{"a.bmp", 24, "BMP3"},
                          Case{"a.wbmp", 1, "WBMP"}}) {
        SCOPED_TRACE(c.file);
        const std::u16string path = u"\\pics\\" + Widen(c.file);
        SIZE size{};
        int bpp = 0;
        ASSERT_TRUE(Image_GetFileInfo(path.c_str(), &size, &bpp, MEDIA_TYPE_UNKNOWN));
        EXPECT_EQ(size.cx, 300);
        EXPECT_EQ(size.cy, 200);
        EXPECT_EQ(bpp, c.bpp);
        const std::string small = std::string("pics/small-") + c.file;
        // 300x200 in a square box of 150 is limited by its width: the factor is 0.5 and the height
        // becomes 100.
        SIZE box{150, 150};
        ASSERT_TRUE(Image_ResizeFile(DevicePath(small).c_str(), path.c_str(), &box, MEDIA_TYPE_UNKNOWN, 80));
        EXPECT_EQ(box.cx, 150);
        EXPECT_EQ(box.cy, 100);
        EXPECT_EQ(Identify(device, small), std::string(c.format) + " 150x100");
    }
}
