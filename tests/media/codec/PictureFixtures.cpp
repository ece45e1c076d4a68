/*
 * Supplies the bitmaps, comparisons and ImageMagick calls the codec tests share. Pixels are given
 * as 0xRRGGBB with y = 0 at the top, and PixelPointer alone turns that into a place in memory, so
 * a bitmap handled here must be 24 bits deep and stored bottom row first. CodecTest resets shared
 * codec state before and after each test.
 */
#include "PictureFixtures.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/testing.h"

std::u16string DevicePath(const std::string &file)
{
    std::u16string path = u"\\" + Widen(file);
    for (char16_t &ch : path)
        if (ch == u'/')
            ch = u'\\';
    return path;
}

namespace {

// In a 37x23 bitmap a row takes 111 bytes padded to 112, and y = 0 lies 22 rows, or 2464 bytes,
// behind the first stored row.
BYTE *PixelPointer(PACKED_DIB *dib, int x, int y)
{
    const int64_t rowBytes = Dib_RowBytes(dib->header.biWidth, 24);
    return Dib_GetBits(dib) + (dib->header.biHeight - 1 - y) * rowBytes + 3 * x;
}

void SetPixel(PACKED_DIB *dib, int x, int y, uint32_t rgb)
{
    BYTE *p = PixelPointer(dib, x, y);
    p[0] = static_cast<BYTE>(rgb);
    p[1] = static_cast<BYTE>(rgb >> 8);
    p[2] = static_cast<BYTE>(rgb >> 16);
}

std::string Quote(const std::string &path)
{
    return "'" + path + "'";
}

}  // namespace

// Each row starts three colours further on: pixel (2,1) takes index 5 of seven. The list must not
// be empty, as its size is the divisor.
DibPtr MakePattern(int width, int height, const std::vector<uint32_t> &colors)
{
    DibPtr dib(Image_AllocDib(width, height, 24));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            SetPixel(dib.get(), x, y, colors[(x + 3 * y) % colors.size()]);
    return dib;
}

DibPtr MakeGradient(int width, int height)
{
    DibPtr dib(Image_AllocDib(width, height, 24));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t r = 255u * x / width;
            const uint32_t g = 255u * y / height;
            const uint32_t b = 128;
            SetPixel(dib.get(), x, y, r << 16 | g << 8 | b);
        }
    return dib;
}

uint32_t PixelAt(const PACKED_DIB *dib, int x, int y)
{
    const BYTE *p = PixelPointer(const_cast<PACKED_DIB *>(dib), x, y);
    return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
}

::testing::AssertionResult SamePixels(const PACKED_DIB *expected, const PACKED_DIB *actual)
{
    if (!actual)
        return ::testing::AssertionFailure() << "no bitmap";
    // Sizes are compared first, so the pixel loop cannot run past a smaller bitmap.
    if (actual->header.biWidth != expected->header.biWidth || actual->header.biHeight != expected->header.biHeight)
        return ::testing::AssertionFailure() << "size " << actual->header.biWidth << "x" << actual->header.biHeight;
    for (int y = 0; y < expected->header.biHeight; ++y)
        for (int x = 0; x < expected->header.biWidth; ++x)
            if (PixelAt(expected, x, y) != PixelAt(actual, x, y))
                return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") " << std::hex
                                                     << PixelAt(actual, x, y) << " instead of "
                                                     << PixelAt(expected, x, y);
    return ::testing::AssertionSuccess();
}

double Psnr(const PACKED_DIB *a, const PACKED_DIB *b)
{
    double sum = 0;
    const int w = a->header.biWidth;
    const int h = a->header.biHeight;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = PixelAt(a, x, y);
            const uint32_t q = PixelAt(b, x, y);
            for (int shift = 0; shift < 24; shift += 8) {
                const double d = double((p >> shift) & 0xFF) - double((q >> shift) & 0xFF);
                sum += d * d;
            }
        }
    const double mse = sum / (3.0 * w * h);
    // Equal pictures have no error to divide by and get a fixed 99. An error of 1 in every
    // component gives a mean of 1 and about 48.1 dB.
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

bool Convert(const TestDevice &device, const std::string &arguments, const std::string &devicePath,
             const std::string &prefix)
{
    // Emptying the target first keeps an earlier picture from passing for the result of a failed
    // conversion.
    device.WriteFile(devicePath, "");
    const std::string command =
        "/usr/bin/convert " + arguments + " " + Quote(prefix + device.Host(devicePath)) + " 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

std::string Identify(const TestDevice &device, const std::string &devicePath, const std::string &format)
{
    // The [0] limits the answer to the first frame; error text joins the output, so a failed
    // comparison shows it.
    const std::string command =
        "/usr/bin/identify -format " + Quote(format) + " " + Quote(device.Host(devicePath) + "[0]") + " 2>&1";
    return HostOutput(command);
}

void CodecTest::SetUp()
{
    Test_HideModule(nullptr);
    Codec_DestroyBindings();
    device.WriteFile("pics/.keep", "");
}

void CodecTest::TearDown()
{
    Test_HideModule(nullptr);
    Codec_DestroyBindings();
    // Video files are read through the engine the global object holds.
    QVR_Global::UninitVideoInstance();
    // Comes last, because the call before it still needs the global object.
    QVR_Global::DestroyGlobal();
}
