// Outside input the library must refuse or survive: oversize pictures,
// truncated files, memory streams, foreign handles and protected files.
#include "GlimraTestSupport.h"
#include "platform/testing.h"

namespace gt {
namespace {

TEST_F(GlimraTest, PicturesBeyondTheSizeCapAreRefused)
{
    // The last case is the counterpart to the others: a picture the cap still allows must open, so
    // a limit set too low fails as well.
    struct Case {
        const char *file;
        const char *format;
        int result;
    } const cases[] = {
        {"wide.jpg", "JPEG", GLIMRA_E_TOO_LARGE}, {"wide.png", "PNG", GLIMRA_E_TOO_LARGE},
        {"wide.gif", "GIF", GLIMRA_E_TOO_LARGE},  {"wide.bmp", "BMP", GLIMRA_E_TOO_LARGE},
        {"wide.wbmp", "WBMP", GLIMRA_E_TOO_LARGE}, {"widest.jpg", "JPEG", GLIMRA_OK},
    };
    for (const Case &c : cases) {
        std::string path = Place(c.file);
        DeviceStream stream(path, false);
        // The handle starts as a non-null value so that the null expected after a refusal must
        // have been written by the init call.
        GLIMRA_HANDLE handle = reinterpret_cast<GLIMRA_HANDLE>(1);
        int result = library.Entry<JPEG_DecodeInit_Fn>(std::string(c.format) + "_DecodeInit")(stream.Get(), &handle);
        EXPECT_EQ(result, c.result) << c.file;
        if (result == GLIMRA_OK) {
            // The one accepted picture has a live decoder, which must be released before moving
            // on.
            EXPECT_EQ(library.Entry<JPEG_DecodeUninit_Fn>(std::string(c.format) + "_DecodeUninit")(handle), GLIMRA_OK);
            continue;
        }
        EXPECT_EQ(handle, nullptr) << c.file;
    }
}

// Reads every row (every frame for GIF); the first failure ends the walk.
int DecodeEverything(const Library &library, const std::string &format, GLIMRA_STREAM *stream)
{
    if (format != "GIF") {
        Picture picture = Decode(library, format, stream);
        // Decode leaves scanResult at 0 when init fails, so the init result has to be looked at
        // first.
        return picture.initResult != GLIMRA_OK ? picture.initResult : picture.scanResult;
    }
    GLIMRA_HANDLE handle = nullptr;
    int result = library.Entry<GIF_DecodeInit_Fn>("GIF_DecodeInit")(stream, &handle);
    if (result != GLIMRA_OK)
        return result;
    auto frameInfo = library.Entry<GIF_DecodeGetFrameInfo_Fn>("GIF_DecodeGetFrameInfo");
    auto scan = library.Entry<GIF_DecodeScanLines_Fn>("GIF_DecodeScanLines");
    GIF_FRAME_INFO info{};
    // A GIF width is a 16-bit number, at most 65535, so 65536 bytes hold the widest row with its
    // padding.
    std::vector<BYTE> row(65536);
    // The walk stops at the first index that frameInfo refuses, so no frame count is needed. Once
    // a row fails, the test of result keeps the inner loop from scanning again, and the first
    // error survives the remaining frames.
    for (int frame = 0; frameInfo(handle, &info, frame) == GLIMRA_OK; ++frame)
        for (int y = 0; y < info.height && result == GLIMRA_OK; ++y)
            result = scan(handle, row.data(), 1, nullptr, nullptr);
    library.Entry<GIF_DecodeUninit_Fn>("GIF_DecodeUninit")(handle);
    return result;
}

// Cut short before its pixels end, a file gives an error (never rows it
// does not hold); the sanitizers watch every byte read on the way.
TEST_F(GlimraTest, TruncatedFilesFailWithoutOverrunning)
{
    struct Case {
        const char *file;
        const char *format;
    } const cases[] = {
        {"photo.jpg", "JPEG"}, {"grey.jpg", "JPEG"},  {"rgb.png", "PNG"},    {"interlaced.png", "PNG"},
        {"pal4.png", "PNG"},   {"anim.gif", "GIF"},   {"pal4.bmp", "BMP"},   {"rgb565.bmp", "BMP"},
        {"rle8.bmp", "BMP"},   {"rle4.bmp", "BMP"},   {"dots.wbmp", "WBMP"},
    };
    for (const Case &c : cases) {
        size_t size = ReadHostFile(FixtureDir() + "/" + c.file).size();
        // The fixed cuts leave nothing, part of a signature or little more than a header. The
        // others scale with the file: 1000 bytes are cut at 333, 500 and 750.
        for (size_t keep : {size_t{0}, size_t{3}, size_t{20}, size / 3, size / 2, size * 3 / 4}) {
            std::string path = Place(c.file, keep);
            // The stream lives for one round only, so the file is closed before the next Place
            // writes the same name again.
            DeviceStream stream(path, false);
            EXPECT_NE(DecodeEverything(library, c.format, stream.Get()), GLIMRA_OK) << c.file << " cut at " << keep;
        }
        // The uncut file must decode, which shows that the failures above come from the cuts and
        // not from the fixture or the format.
        DeviceStream whole(Place(c.file), false);
        EXPECT_EQ(DecodeEverything(library, c.format, whole.Get()), GLIMRA_OK) << c.file;
    }
}

TEST_F(GlimraTest, TruncatedJpegDeliversItsUpperRowsThenFails)
{
    std::string bytes = ReadHostFile(FixtureDir() + "/photo.jpg");
    DeviceStream stream(Place("photo.jpg", bytes.size() / 2), false);
    Picture picture = Decode(library, "JPEG", stream.Get());
    // Half the file still holds the complete JPEG header, so init succeeds and the loss appears
    // only while rows are being read.
    ASSERT_EQ(picture.initResult, GLIMRA_OK);
    EXPECT_EQ(picture.scanResult, GLIMRA_E_IO);
    // The picture has 1200 rows. The bounds ask for a useful part of them but not all, without
    // fixing the exact row at which the data runs out.
    EXPECT_GT(picture.rowsDelivered, 100);
    EXPECT_LT(picture.rowsDelivered, 1200);
    // The rows that did come are the picture's, not filler.
    const BYTE *pixel = picture.rows[50].data() + 3 * 1500;
    EXPECT_NEAR(pixel[2], 1500 * 255 / 1599, 3);
    EXPECT_NEAR(pixel[1], 50 * 255 / 1199, 3);
}

TEST_F(GlimraTest, CorruptHeadersAreRefused)
{
    // Builds a BMP from a 14-byte file header, a 40-byte information header and 64 bytes of
    // filler. The filler covers the 48 bytes of a 4 x 4 picture at 24 bits, so those cases do not
    // fail for lack of pixel data.
    auto bmp = [](int width, int height, int bpp, int compression, int offset) {
        std::string bytes(54, '\0');
        // Writes the value lowest byte first, as BMP stores numbers. Signed sizes arrive cast to
        // unsigned with their bits kept: -5 becomes 0xFFFFFFFB and is stored as FB FF FF FF.
        auto put = [&bytes](size_t at, uint32_t value, int size) {
            for (int i = 0; i < size; ++i)
                bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
        };
        bytes[0] = 'B';
        bytes[1] = 'M';
        put(10, static_cast<uint32_t>(offset), 4);
        put(14, 40, 4);
        put(18, static_cast<uint32_t>(width), 4);
        put(22, static_cast<uint32_t>(height), 4);
        put(26, 1, 2);
        put(28, static_cast<uint32_t>(bpp), 2);
        put(30, static_cast<uint32_t>(compression), 4);
        return bytes + std::string(64, '\x11');
    };
    // Each case names the exact error, so a refusal for the wrong reason fails too. INT32_MIN is
    // there because its positive counterpart does not fit an int. The WBMP strings give their
    // length explicitly since they contain zero bytes, at which a plain literal would end.
    struct Case {
        const char *name;
        std::string bytes;
        const char *format;
        int result;
    } const cases[] = {
        {"negative-width.bmp", bmp(-5, 4, 24, 0, 54), "BMP", GLIMRA_E_FORMAT},
        {"min-height.bmp", bmp(4, INT32_MIN, 24, 0, 54), "BMP", GLIMRA_E_TOO_LARGE},
        {"zero-width.bmp", bmp(0, 4, 24, 0, 54), "BMP", GLIMRA_E_FORMAT},
        {"bpp7.bmp", bmp(4, 4, 7, 0, 54), "BMP", GLIMRA_E_UNSUPPORTED},
        {"rle-top-down.bmp", bmp(4, -4, 8, 1, 54), "BMP", GLIMRA_E_FORMAT},
        {"jpeg-compression.bmp", bmp(4, 4, 24, 4, 54), "BMP", GLIMRA_E_UNSUPPORTED},
        // Pixel data said to start past the end of the file.
        {"far-bits.bmp", bmp(4, 4, 24, 0, 0x7FFFFFF0), "BMP", GLIMRA_E_IO},
        {"type1.wbmp", std::string("\x01\x00\x02\x02\xFF\xFF", 6), "WBMP", GLIMRA_E_UNSUPPORTED},
        {"long-int.wbmp", std::string("\x00\x00\x81\x81\x81\x81\x81\x01\x02", 9), "WBMP", GLIMRA_E_FORMAT},
        {"zero.wbmp", std::string("\x00\x00\x00\x05", 4), "WBMP", GLIMRA_E_FORMAT},
        {"text.png", "not a picture at all, just words", "PNG", GLIMRA_E_FORMAT},
        {"text.jpg", "not a picture at all, just words", "JPEG", GLIMRA_E_FORMAT},
        {"text.gif", "not a picture at all, just words", "GIF", GLIMRA_E_FORMAT},
    };
    for (const Case &c : cases) {
        device.WriteFile(c.name, c.bytes);
        DeviceStream stream(std::string("\\") + c.name, false);
        // The error may come from init or from the first row that cannot be read, as
        // DecodeEverything returns either one.
        EXPECT_EQ(DecodeEverything(library, c.format, stream.Get()), c.result) << c.name;
    }
}

TEST_F(GlimraTest, MemoryStreamsReadAndWriteInPlace)
{
    std::string bytes = ReadHostFile(FixtureDir() + "/rgb.png");
    // The stream points into the string without copying it, so bytes must stay alive and unchanged
    // while the decoder runs.
    GLIMRA_STREAM memory{bytes.data(), GLIMRA_STREAM_MEMORY, static_cast<uint32_t>(bytes.size()), 0};
    Picture fromMemory = Decode(library, "PNG", &memory);
    ASSERT_EQ(fromMemory.scanResult, GLIMRA_OK);
    // The library moves the position in the caller's own structure. It must have advanced, but not
    // beyond the size given.
    EXPECT_GT(memory.position, 0u);
    EXPECT_LE(memory.position, memory.size);
    DeviceStream file(Place("rgb.png"), false);
    EXPECT_EQ(fromMemory.rows, Decode(library, "PNG", file.Get()).rows);

    // A BMP written into a buffer matches the one written into a file; a
    // buffer too small makes the write fail.
    BITMAPINFOHEADER header{40, 3, 2, 1, 24, 0, 0, 0, 0, 0, 0};
    const BYTE row[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0};
    auto writeBmp = [&](GLIMRA_STREAM *stream) {
        GLIMRA_HANDLE handle = nullptr;
        int result = library.Entry<BMP_EncodeInit_Fn>("BMP_EncodeInit")(stream, &header, &handle);
        if (result != GLIMRA_OK)
            return result;
        auto scan = library.Entry<BMP_EncodeScanLines_Fn>("BMP_EncodeScanLines");
        int first = scan(handle, 0, 1, row, nullptr);
        int second = scan(handle, 0, 1, row, nullptr);
        // Uninit runs even after a failed row so that the encoder is released. The return below
        // still reports the earliest error.
        int finish = library.Entry<BMP_EncodeUninit_Fn>("BMP_EncodeUninit")(handle);
        return first ? first : second ? second : finish;
    };
    // The filler byte makes a write beyond the picture visible at offset 78.
    std::vector<BYTE> buffer(200, 0xEE);
    GLIMRA_STREAM out{buffer.data(), GLIMRA_STREAM_MEMORY, 200, 0};
    ASSERT_EQ(writeBmp(&out), GLIMRA_OK);
    EXPECT_EQ(out.position, 54u + 24u);
    EXPECT_EQ(buffer[78], 0xEE);  // nothing past the picture
    {
        // The inner scope closes the device file before it is read back for the comparison.
        DeviceStream target("\\tiny.bmp", true);
        ASSERT_EQ(writeBmp(target.Get()), GLIMRA_OK);
    }
    std::string written = device.ReadFile("tiny.bmp");
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 78), written);
    // 60 bytes take the 54 of the headers and only 6 of the first row's 12, so the write runs out
    // in the middle of a row. Only the declared size is smaller, as the buffer behind it still has
    // 200 bytes.
    GLIMRA_STREAM small{buffer.data(), GLIMRA_STREAM_MEMORY, 60, 0};
    EXPECT_EQ(writeBmp(&small), GLIMRA_E_IO);

    // Data and size are valid here, so the unknown kind 3 is the only reason left for the refusal.
    GLIMRA_STREAM unknown{bytes.data(), 3, static_cast<uint32_t>(bytes.size()), 0};
    GLIMRA_HANDLE handle = nullptr;
    EXPECT_EQ(library.Entry<PNG_DecodeInit_Fn>("PNG_DecodeInit")(&unknown, &handle), GLIMRA_E_ARGUMENT);
}

TEST_F(GlimraTest, HandlesOfAnotherFormatOrNoneAreRefused)
{
    DeviceStream stream(Place("rgb.png"), false);
    GLIMRA_HANDLE png = nullptr;
    // This handle stays open through all the refused calls below. The last uninit succeeds only if
    // none of them, the GIF uninit above all, has released or damaged it.
    ASSERT_EQ(library.Entry<PNG_DecodeInit_Fn>("PNG_DecodeInit")(stream.Get(), &png), GLIMRA_OK);
    BYTE row[64];
    BITMAPINFOHEADER header{};
    EXPECT_EQ(library.Entry<JPEG_DecodeScanLines_Fn>("JPEG_DecodeScanLines")(png, row, 1, nullptr, nullptr),
              GLIMRA_E_ARGUMENT);
    EXPECT_EQ(library.Entry<BMP_DecodeGetInfoHeader_Fn>("BMP_DecodeGetInfoHeader")(png, &header), GLIMRA_E_ARGUMENT);
    EXPECT_EQ(library.Entry<GIF_DecodeUninit_Fn>("GIF_DecodeUninit")(png), GLIMRA_E_ARGUMENT);
    EXPECT_EQ(library.Entry<PNG_DecodeGetInfoHeader_Fn>("PNG_DecodeGetInfoHeader")(nullptr, &header),
              GLIMRA_E_ARGUMENT);
    EXPECT_EQ(library.Entry<PNG_DecodeUninit_Fn>("PNG_DecodeUninit")(png), GLIMRA_OK);
    GLIMRA_HANDLE handle = nullptr;
    // Both pointers of init are required: a null stream and a null place for the handle are
    // refused alike.
    EXPECT_EQ(library.Entry<PNG_DecodeInit_Fn>("PNG_DecodeInit")(nullptr, &handle), GLIMRA_E_ARGUMENT);
    EXPECT_EQ(library.Entry<PNG_DecodeInit_Fn>("PNG_DecodeInit")(stream.Get(), nullptr), GLIMRA_E_ARGUMENT);
}

// A protected file reaches the library as a handle of the platform's DRM
// open and reads (with seeks) like any other.
TEST_F(GlimraTest, ProtectedFileReadsThroughItsDrmHandle)
{
    std::string path = Place("pal4.bmp");
    std::u16string wide = Widen(path);
    // The mark has to be set before the file is opened. The plain open that follows must not lead
    // to a readable picture, which shows that the protection is in force for the second half of
    // the test.
    Test_MarkDrmFile(wide.c_str(), 0, -1, 0);
    DeviceStream raw(path, false);
    EXPECT_NE(DecodeEverything(library, "BMP", raw.Get()), GLIMRA_OK);

    GLIMRA_STREAM protectedStream{nullptr, GLIMRA_STREAM_FILE, 0, 0};
    // The handle is written straight into the stream structure. The result is an HRESULT, where
    // negative values mean failure, hence the comparison with 0.
    ASSERT_GE(FileDrmCreateFile(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr,
                                &protectedStream.handle),
              0);
    Picture picture = Decode(library, "BMP", &protectedStream);
    // No DeviceStream owns this handle, so it is closed by hand, and before the ASSERT, which
    // could otherwise leave the test with it still open.
    CloseHandle(protectedStream.handle);
    ASSERT_EQ(picture.scanResult, GLIMRA_OK);
    // The rows came bottom first, so ToRgb turns them over. A limit of 0 demands equality in each
    // byte with ImageMagick's reading of the unprotected fixture on the host.
    EXPECT_LE(MaxDifference(ToRgb(picture, true), OracleRgb(FixtureDir() + "/pal4.bmp")), 0);
}

}  // namespace
}  // namespace gt
