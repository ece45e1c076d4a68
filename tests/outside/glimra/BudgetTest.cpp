// The decode budget: small files declaring huge pictures are refused before
// any pixel buffer exists, or, for JPEG, decoded at the reduction that fits,
// quickly and without a large allocation anywhere in the process.
#include <chrono>
#include <vector>

#include "GlimraTestSupport.h"
#include "support/AllocationPeak.h"

namespace gt {
namespace {

using Clock = std::chrono::steady_clock;

// Opens small files that declare huge pictures and checks the result codes, the delivered sizes,
// the time taken and the peak of allocated memory. The other formats are refused when the decoder
// is opened, while an oversized JPEG opens and settles on a reduced size, which DeliveredFor reads
// back from the info header. The GetInfoFromFile entries still report the full declared size. The
// memory limit here counts four bytes for each allowed pixel, widened to 64 bits before the
// multiplication.
constexpr int64_t kBudgetBytes = int64_t(GLIMRA_MAX_PIXELS) * 4;
// What opening a decoder may hold besides the picture: tables and a row.
constexpr int64_t kOpenBytes = 1024 * 1024;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST_F(GlimraTest, PicturesDeclaredOverTheBudgetAreRefusedBeforeTheirPixelsExist)
{
    struct Case {
        const char *file;
        const char *format;
        int result;
    } const cases[] = {
        {"bomb.wbmp", "WBMP", GLIMRA_E_TOO_LARGE}, {"bomb.png", "PNG", GLIMRA_E_TOO_LARGE},
        {"bomb.bmp", "BMP", GLIMRA_E_TOO_LARGE},   {"bomb.gif", "GIF", GLIMRA_E_TOO_LARGE},
        {"bigframe.gif", "GIF", GLIMRA_E_TOO_LARGE}, {"over.wbmp", "WBMP", GLIMRA_E_TOO_LARGE},
        {"budget.wbmp", "WBMP", GLIMRA_OK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        DeviceStream stream(Place(c.file), false);
        // Starts as a non-null value, so the null check after a refusal proves that the entry
        // cleared it.
        GLIMRA_HANDLE handle = reinterpret_cast<GLIMRA_HANDLE>(1);
        const Clock::time_point start = Clock::now();
        // Created after the file is placed and the stream opened, so that the measurement is about
        // opening the decoder.
        const AllocationPeak peak;
        // The JPEG function type is used for every format, with the entry picked by its name
        // prefix. This relies on the DecodeInit entries sharing one signature.
        const int result =
            library.Entry<JPEG_DecodeInit_Fn>(std::string(c.format) + "_DecodeInit")(stream.Get(), &handle);
        EXPECT_EQ(result, c.result);
        // The limit also holds for budget.wbmp, which opens successfully: opening a decoder must
        // not allocate the whole picture.
        if (AllocationPeak::Available()) {
            EXPECT_LT(peak.Bytes(), kOpenBytes);
        }
        EXPECT_LT(SecondsSince(start), 1.0);
        // Only a successful open leaves a handle that has to be released.
        if (result == GLIMRA_OK)
            EXPECT_EQ(library.Entry<JPEG_DecodeUninit_Fn>(std::string(c.format) + "_DecodeUninit")(handle), GLIMRA_OK);
        else
            EXPECT_EQ(handle, nullptr);
    }
}

TEST_F(GlimraTest, InfoStillReportsTheDeclaredSize)
{
    struct Case {
        const char *file;
        const char *format;
        int width, height;
    } const cases[] = {
        {"bomb.wbmp", "WBMP", 16384, 16384},
        {"bomb.png", "PNG", 10000, 10000},
        {"bomb.bmp", "BMP", 16384, 16384},
        {"bomb.jpg", "JPEG", 16000, 16000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        DeviceStream stream(Place(c.file), false);
        int width = 0, height = 0;
        // The null pointer stands for the depth, which this test does not ask for.
        ASSERT_EQ(library.Entry<JPEG_GetInfoFromFile_Fn>(std::string(c.format) + "_GetInfoFromFile")(
                      stream.Get(), &width, &height, nullptr),
                  GLIMRA_OK);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

// The size a JPEG decoder delivers for a request (0 x 0: none made).
struct Delivered {
    int width = 0;
    int height = 0;
};

// Opens a decoder, passes on the request if there is one, reads the header and closes again. The
// two ints given to JPEG_DecodeSetDimension carry the request in and the granted size out, and the
// header has to agree with them. If the open fails it returns 0 x 0, which matches no expected
// size.
Delivered DeliveredFor(const Library &library, GLIMRA_STREAM *stream, int requestWidth, int requestHeight)
{
    GLIMRA_HANDLE handle = nullptr;
    EXPECT_EQ(library.Entry<JPEG_DecodeInit_Fn>("JPEG_DecodeInit")(stream, &handle), GLIMRA_OK);
    if (!handle)
        return {};
    Delivered delivered{requestWidth, requestHeight};
    auto setDimension = library.Entry<JPEG_DecodeSetDimension_Fn>("JPEG_DecodeSetDimension");
    if (requestWidth || requestHeight) {
        EXPECT_EQ(setDimension(handle, &delivered.width, &delivered.height), GLIMRA_OK);
    }
    BITMAPINFOHEADER header{};
    EXPECT_EQ(library.Entry<JPEG_DecodeGetInfoHeader_Fn>("JPEG_DecodeGetInfoHeader")(handle, &header), GLIMRA_OK);
    library.Entry<JPEG_DecodeUninit_Fn>("JPEG_DecodeUninit")(handle);
    if (requestWidth || requestHeight) {
        EXPECT_EQ(header.biWidth, delivered.width);
        EXPECT_EQ(header.biHeight, delivered.height);
    }
    return {header.biWidth, header.biHeight};
}

TEST_F(GlimraTest, JpegsOverTheBudgetAreDeliveredAtTheReductionThatFits)
{
    // The budget is 4096 x 4096 = 16777216 pixels. For 16000 x 16000, half size is still 64000000
    // pixels, but a quarter gives 4000 x 4000 = 16000000, which fits. Odd sides round up, so 4097
    // columns halve to 2049. The 100 x 100 request goes down to an eighth, 2000 x 2000. A request
    // of -1 x -1 gives the same size as none.
    struct Case {
        const char *file;
        int requestWidth, requestHeight;
        int width, height;
    } const cases[] = {
        {"budget.jpg", 0, 0, 4096, 4096},         // at the budget: whole
        {"over.jpg", 0, 0, 2049, 2048},           // one column over: halved
        {"over.jpg", 4097, 4096, 2049, 2048},
        {"bomb.jpg", 0, 0, 4000, 4000},           // 16000 x 16000: a quarter
        {"bomb.jpg", -1, -1, 4000, 4000},
        {"bomb.jpg", 16000, 16000, 4000, 4000},
        {"bomb.jpg", 100, 100, 2000, 2000},       // a smaller request still reduces further
        {"photo.jpg", 800, 600, 800, 600},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.file << " asked for " << c.requestWidth << "x" << c.requestHeight);
        DeviceStream stream(Place(c.file), false);
        const Delivered delivered = DeliveredFor(library, stream.Get(), c.requestWidth, c.requestHeight);
        EXPECT_EQ(delivered.width, c.width);
        EXPECT_EQ(delivered.height, c.height);
    }
}

TEST_F(GlimraTest, AJpegBombDecodesEveryRowWithinTheBudget)
{
    DeviceStream stream(Place("bomb.jpg"), false);
    const Clock::time_point start = Clock::now();
    const AllocationPeak peak;
    GLIMRA_HANDLE handle = nullptr;
    ASSERT_EQ(library.Entry<JPEG_DecodeInit_Fn>("JPEG_DecodeInit")(stream.Get(), &handle), GLIMRA_OK);
    BITMAPINFOHEADER header{};
    ASSERT_EQ(library.Entry<JPEG_DecodeGetInfoHeader_Fn>("JPEG_DecodeGetInfoHeader")(handle, &header), GLIMRA_OK);
    auto scan = library.Entry<JPEG_DecodeScanLines_Fn>("JPEG_DecodeScanLines");
    // Three bytes per pixel, with four more to leave room for padding the row to a 32-bit
    // boundary.
    std::vector<BYTE> row(static_cast<size_t>(header.biWidth) * 3 + 4);
    int rows = 0;
    int lines = 0;
    // One row buffer is reused, so the test itself never holds the picture. The loop ends at the
    // first call that fails or delivers no line, and an incomplete decode then shows as a count
    // below 4000.
    while (rows < header.biHeight && scan(handle, row.data(), 1, nullptr, &lines) == GLIMRA_OK && lines == 1)
        ++rows;
    EXPECT_EQ(library.Entry<JPEG_DecodeUninit_Fn>("JPEG_DecodeUninit")(handle), GLIMRA_OK);
    EXPECT_EQ(rows, 4000);
    // At full size the picture would need 16000 x 16000 x 3 = 768000000 bytes, so staying under
    // the limit shows that the reduction happens while decoding and not afterwards.
    if (AllocationPeak::Available()) {
        EXPECT_LT(peak.Bytes(), kBudgetBytes);
    }
    EXPECT_LT(SecondsSince(start), 20.0);
}

}  // namespace
}  // namespace gt
