// Pictures for the driver tests: bitmaps with known pixels, files made by
// ImageMagick, the outside validator, and pixel comparison.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/framework/Global.h"
#include "media/CodecBinding.h"
#include "media/ImageFile.h"
#include "support/TestDevice.h"
#include "tools/common/Utf8.h"

// "pics/a.png" -> u"\\pics\\a.png".
std::u16string DevicePath(const std::string &file);

// A 24-bit bitmap whose pixel (x, y), counted from the top, is
// colors[(x + 3 * y) % colors.size()] given as 0xRRGGBB.
DibPtr MakePattern(int width, int height, const std::vector<uint32_t> &colors);
// A smooth picture (gradients), as a camera gives.
DibPtr MakeGradient(int width, int height);
// 0xRRGGBB of pixel (x, y) from the top of a 24-bit bitmap.
uint32_t PixelAt(const PACKED_DIB *dib, int x, int y);
// Whether two 24-bit bitmaps have the same size and pixels; describes the
// first difference otherwise.
::testing::AssertionResult SamePixels(const PACKED_DIB *expected, const PACKED_DIB *actual);
// Peak signal-to-noise ratio of two 24-bit bitmaps of one size, in dB.
double Psnr(const PACKED_DIB *a, const PACKED_DIB *b);

// Runs /usr/bin/convert with the arguments and then the device path made a
// host path, behind an ImageMagick format prefix ("bmp3:") when one is
// given. True when it succeeded.
bool Convert(const TestDevice &device, const std::string &arguments, const std::string &devicePath,
             const std::string &prefix = "");
// "/usr/bin/identify -format <format>" of a device file, first frame only.
std::string Identify(const TestDevice &device, const std::string &devicePath,
                     const std::string &format = "%m %wx%h");

// Every test starts with the binding's tables made afresh on its device and
// no library hidden.
class CodecTest : public DeviceTest {
protected:
    void SetUp() override;
    void TearDown() override;
};
