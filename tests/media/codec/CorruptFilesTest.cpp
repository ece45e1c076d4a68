/*
 * Feeds damaged pictures to the decoder, the size reader and the resizer and checks that the
 * decoder refuses them or reports a consistent size. One test spoils files that ImageMagick made;
 * the other builds BMP headers by hand, so that one field at a time can be wrong. Both write the
 * bytes to the test device first, because the calls under test take device paths.
 */
#include "PictureFixtures.h"
#include "media/ImageDispatch.h"

namespace {

using FileBytes = std::string;

void Put16(FileBytes *b, size_t at, unsigned v)
{
    (*b)[at] = static_cast<char>(v);
    (*b)[at + 1] = static_cast<char>(v >> 8);
}

void Put32(FileBytes *b, size_t at, uint32_t v)
{
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// A BMP file header and info header for a bit-field picture.
FileBytes BitFieldBmp(int32_t width, int32_t height, uint32_t red, uint32_t green, uint32_t blue)
{
    // The 12 bytes after the two headers hold the three colour masks, so the pixels start at byte
    // 66.
    FileBytes b(14 + 40 + 12, '\0');
    b[0] = 'B';
    b[1] = 'M';
    // Sixteen bytes are what 4x2 pixels at 16 bits need: two rows of 8. The huge sizes get no more
    // than that, so their headers promise data the file lacks.
    const size_t pixels = 4 * 4;
    Put32(&b, 2, static_cast<uint32_t>(b.size() + pixels));
    Put32(&b, 10, static_cast<uint32_t>(b.size()));
    Put32(&b, 14, 40);
    Put32(&b, 18, static_cast<uint32_t>(width));
    Put32(&b, 22, static_cast<uint32_t>(height));
    Put16(&b, 26, 1);
    Put16(&b, 28, 16);
    Put32(&b, 30, 3);
    Put32(&b, 54, red);
    Put32(&b, 58, green);
    Put32(&b, 62, blue);
    return b + FileBytes(pixels, '\x55');
}

}  // namespace

using CorruptPictures = CodecTest;

// Cut and damaged files of every format give null or 0, or a picture of the
// size reported, never a fault the sanitizers see.
TEST_F(CorruptPictures, CutAndDamagedFilesAreRefusedCleanly)
{
    for (const char *file : {"p.jpg", "p.png", "p.bmp", "p.gif", "p.wbmp"})
        ASSERT_TRUE(Convert(device, "-size 48x32 gradient:red-blue", std::string("pics/") + file));
    for (const char *file : {"p.jpg", "p.png", "p.bmp", "p.gif", "p.wbmp"}) {
        const FileBytes whole = device.ReadFile(std::string("pics/") + file);
        // The damaged variant keeps its length and loses only a third after byte 12; the zeroed
        // one keeps just the two leading bytes.
        const std::vector<std::pair<const char *, FileBytes>> variants = {
            {"cut in the header", whole.substr(0, 3)},
            {"half", whole.substr(0, whole.size() / 2)},
            {"damaged", whole.substr(0, 12) + FileBytes(whole.size() / 3, '\xFF') + whole.substr(12 + whole.size() / 3)},
            {"zeroed", whole.substr(0, 2) + FileBytes(whole.size() - 2, '\0')},
        };
        for (const auto &[name, bytes] : variants) {
            SCOPED_TRACE(::testing::Message() << file << " " << name);
            // The extension stays last in the name, since MEDIA_TYPE_UNKNOWN leaves the format to
            // be found from it.
            const std::string bad = std::string("pics/bad-") + file;
            device.WriteFile(bad, bytes);
            SIZE size{40, 40};
            DibPtr dib(Image_DecodeFile(DevicePath(bad).c_str(), &size, MEDIA_TYPE_UNKNOWN, IMAGE_BACKGROUND_WHITE));
            if (dib) {
                EXPECT_EQ(dib->header.biWidth, size.cx);
                EXPECT_EQ(dib->header.biHeight, size.cy);
            }
            if (std::string(name) == "cut in the header") {
                EXPECT_EQ(dib, nullptr);
            }
            SIZE info{};
            // The results are ignored: here the calls only have to return without a fault.
            Image_GetFileInfo(DevicePath(bad).c_str(), &info, nullptr, MEDIA_TYPE_UNKNOWN);
            SIZE box{20, 20};
            Image_ResizeFile(u"\\pics\\out", DevicePath(bad).c_str(), &box, MEDIA_TYPE_UNKNOWN, 90);
        }
    }
}

TEST_F(CorruptPictures, BmpSizesAndMasksThatCannotBeUsedAreRefused)
{
    struct Case {
        const char *name;
        FileBytes bytes;
    };
    // At 2 bytes a pixel the huge height needs 8 * 0x40000000 bytes, which is 2^33 and does not
    // fit in 32 bits.
    const std::vector<Case> cases = {
        {"zero green mask", BitFieldBmp(4, 2, 0x7C00, 0, 0x1F)},
        {"huge width", BitFieldBmp(0x7FFFFFFF, 2, 0x7C00, 0x3E0, 0x1F)},
        {"huge height", BitFieldBmp(4, 0x40000000, 0x7C00, 0x3E0, 0x1F)},
        {"negative width", BitFieldBmp(-4, 2, 0x7C00, 0x3E0, 0x1F)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        device.WriteFile("pics/odd.bmp", c.bytes);
        SIZE size{100, 100};
        EXPECT_EQ(Image_DecodeFile(u"\\pics\\odd.bmp", &size, MEDIA_TYPE_BMP, IMAGE_BACKGROUND_WHITE), nullptr);
    }
    // The same picture with usable masks decodes.
    device.WriteFile("pics/good.bmp", BitFieldBmp(4, 2, 0x7C00, 0x3E0, 0x1F));
    SIZE size{100, 100};
    DibPtr dib(Image_DecodeFile(u"\\pics\\good.bmp", &size, MEDIA_TYPE_BMP, IMAGE_BACKGROUND_WHITE));
    ASSERT_TRUE(dib);
    EXPECT_EQ(size.cx, 4);
    EXPECT_EQ(size.cy, 2);
}
