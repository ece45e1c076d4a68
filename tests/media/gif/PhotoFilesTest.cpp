// The core's photo helpers over the real codec library: a contact photo's
// size as the bubbles show it, and shrinking a message's picture in place.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "core/framework/Global.h"
#include "media/ImageDispatch.h"
#include "media/PhotoFiles.h"
#include "platform/testing.h"
#include "support/TestDevice.h"

namespace {

// Creates pictures on the test device, partly with the system's own encoder and partly byte by
// byte, and passes them to the two photo helpers. Image_GetPhotoInfo is checked for the size it
// reports and for unloading the codec library after each call. Image_ShrinkFileToLimit rewrites a
// file in place, so its tests look at the new size, at the neighbouring files and at the folder
// listing, where a forgotten temporary file would show up. When it declines or fails, the files
// must stay as they were.
void PutWord(std::string &out, uint32_t value, int bytes)
{
    // Low byte first, as BMP files store their numbers: 0x3E0 in four bytes becomes E0 03 00 00.
    for (int i = 0; i < bytes; i++)
        out += char((value >> (8 * i)) & 0xFF);
}

// A 16-bit bit-field BMP whose red mask is 0: readable headers, pixels no
// driver may decode.
std::string ZeroMaskBmp(int width, int height)
{
    // Rows are padded to whole 32-bit units: 800 pixels of 16 bits take 400 units, or 1600 bytes.
    // The pixels start at 14 + 40 + 12 = 66, after the file header, the info header and three
    // colour masks.
    const uint32_t rowBytes = ((uint32_t(width) * 16 + 31) / 32) * 4, offset = 14 + 40 + 12;
    std::string out = "BM";
    PutWord(out, offset + rowBytes * height, 4);
    PutWord(out, 0, 4);
    PutWord(out, offset, 4);
    for (uint32_t value : {40u, uint32_t(width), uint32_t(height)})
        PutWord(out, value, 4);
    PutWord(out, 1, 2);
    PutWord(out, 16, 2);
    // The first six values finish the 40-byte header, where 3 is the bit-field compression. The
    // last three are the red, green and blue masks, of which red is 0.
    for (uint32_t value : {3u, rowBytes * height, 2835u, 2835u, 0u, 0u, 0u, 0x3E0u, 0x1Fu})
        PutWord(out, value, 4);
    // Supplies all the pixel bytes the headers promise, so the file is not refused for being too
    // short.
    out.append(rowBytes * height, '\x5A');
    return out;
}

class PhotoFiles : public DeviceTest {
protected:
    // A picture of a horizontal gradient written by the system's own writer.
    void WritePicture(LPCWSTR path, int width, int height, MEDIA_TYPE type)
    {
        // A failed ASSERT in this helper ends only the helper; the test that called it carries on.
        DibPtr dib(Image_AllocDib(width, height, 24));
        ASSERT_TRUE(dib);
        BYTE *bits = Dib_GetBits(dib.get());
        // Rows may be padded, so each one is located by its row length and not by 3 * width.
        const int64_t rowBytes = Dib_RowBytes(width, 24);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                BYTE *p = bits + y * rowBytes + 3 * x;
                // The bytes of a 24-bit pixel are in the order blue, green, red. Blue grows with x
                // and green with y.
                p[0] = BYTE(x * 255 / width);
                p[1] = BYTE(y * 255 / height);
                p[2] = 0x80;
            }
        ASSERT_TRUE(Image_EncodeFile(dib.get(), path, type, 90, nullptr, 0));
    }

    // Gives a size of zero together with a failed check when the file cannot be read.
    SIZE SizeOf(LPCWSTR path)
    {
        SIZE size{};
        EXPECT_TRUE(Image_GetFileInfo(path, &size, nullptr, MEDIA_TYPE_UNKNOWN));
        return size;
    }

    // A sorted set, because a directory listing comes in no fixed order.
    std::set<std::string> FilesOf(const std::string &folder)
    {
        std::set<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(device.Host(folder)))
            names.insert(entry.path().filename().string());
        return names;
    }
};

TEST_F(PhotoFiles, PhotoInfoCapsTheHeightAndUnloadsTheCodec)
{
    // Puts a file into the folder first, so that the folder exists when the encoder writes there.
    device.WriteFile("Photos/keep", "");
    WritePicture(u"\\Photos\\a.jpg", 640, 480, MEDIA_TYPE_JPEG);
    WritePicture(u"\\Photos\\b.png", 640, 480, MEDIA_TYPE_PNG);
    WritePicture(u"\\Photos\\c.bmp", 100, 50, MEDIA_TYPE_BMP);
    WritePicture(u"\\Photos\\d.gif", 30, 200, MEDIA_TYPE_GIF);
    device.WriteFile("Photos/e.jpg", "not a picture");
    const struct {
        LPCWSTR path;
        int width, height;
    } cases[] = {
        {u"\\Photos\\a.jpg", 640, 96},
        {u"\\Photos\\b.png", 640, 96},
        {u"\\Photos\\c.bmp", 100, 50},
        {u"\\Photos\\d.gif", 30, 96},
        {u"\\Photos\\e.jpg", 7, 96},   // unreadable: the width stays as given
        {u"\\Photos\\none.jpg", 7, 96},
    };
    for (const auto &c : cases) {
        // 7 is no picture's width and 1000 lies above the cap, so the results show which of the
        // two was replaced. For the unreadable file the 7 stays and the height still drops to 96.
        int size[2] = {7, 1000};
        // Compares pointers: the call returns the array it was given. Width is not scaled along
        // with the capped height, so 640 x 480 becomes 640 x 96.
        EXPECT_EQ(Image_GetPhotoInfo(c.path, size), size);
        EXPECT_EQ(size[0], c.width);
        EXPECT_EQ(size[1], c.height);
        // Checked within the loop, so the library must also be released after a file that could
        // not be read.
        EXPECT_EQ(QVR_Global::GetGlobal()->m_hCodecLib, nullptr);
    }
}

TEST_F(PhotoFiles, ShrinkReplacesALargePictureInPlace)
{
    // These two have the kind of name a temporary copy of photo.jpg might get. Shrinking must pick
    // a free name and not overwrite them.
    device.WriteFile("Parts/photo_temp.jpg", "another part of the message");
    device.WriteFile("Parts/photo_temp_0.jpg", "and one more");
    WritePicture(u"\\Parts\\photo.jpg", 1600, 1200, MEDIA_TYPE_JPEG);
    const CString path(u"\\Parts\\photo.jpg");
    EXPECT_TRUE(Image_ShrinkFileToLimit(&path, 640, 480, 90));
    const SIZE size = SizeOf(path);
    EXPECT_EQ(size.cx, 640);
    EXPECT_EQ(size.cy, 480);
    EXPECT_EQ(device.ReadFile("Parts/photo_temp.jpg"), "another part of the message");
    EXPECT_EQ(device.ReadFile("Parts/photo_temp_0.jpg"), "and one more");
    // Exactly the three files from before, so no temporary file is left.
    EXPECT_EQ(FilesOf("Parts"), (std::set<std::string>{"photo.jpg", "photo_temp.jpg", "photo_temp_0.jpg"}));

    // A width that reaches the limit is enough.
    WritePicture(u"\\Parts\\wide.png", 200, 20, MEDIA_TYPE_PNG);
    const CString wide(u"\\Parts\\wide.png");
    // The width of 200 equals its limit while the height of 20 is well below 100. The call still
    // reports success, and the width stays 200.
    EXPECT_TRUE(Image_ShrinkFileToLimit(&wide, 200, 100, 90));
    EXPECT_EQ(SizeOf(wide).cx, 200);
}

TEST_F(PhotoFiles, ShrinkLeavesWhatItMustNotOrCannotChange)
{
    // The folder has to exist before the first picture is written into it.
    ASSERT_TRUE(CreateDirectoryW(u"\\Parts", nullptr));
    WritePicture(u"\\Parts\\small.jpg", 320, 240, MEDIA_TYPE_JPEG);
    WritePicture(u"\\Parts\\locked.jpg", 1600, 1200, MEDIA_TYPE_JPEG);
    Test_MarkDrmFile(u"\\Parts\\locked.jpg", -1, -1, 0);
    device.WriteFile("Parts/odd.bmp", ZeroMaskBmp(800, 600));
    SIZE odd{};
    // Confirms that the headers can be read, so the refusal below comes from decoding the pixels
    // and not from an unknown size.
    ASSERT_TRUE(Image_GetFileInfo(u"\\Parts\\odd.bmp", &odd, nullptr, MEDIA_TYPE_BMP));
    ASSERT_EQ(odd.cx, 800);

    const struct {
        LPCWSTR path;
        int maxWidth, maxHeight;
    } cases[] = {
        {u"\\Parts\\small.jpg", 640, 480},    // fits already
        {u"\\Parts\\locked.jpg", 640, 480},   // protected
        {u"\\Parts\\odd.bmp", 640, 480},      // the re-encode fails
        {u"\\Parts\\small.jpg", 0, 0},        // no limits
        {u"\\Parts\\missing.jpg", 640, 480},
    };
    for (const auto &c : cases) {
        // The contents of all three files are joined, so each case also proves that it left the
        // other two alone.
        const std::string before = device.ReadFile("Parts/small.jpg") + device.ReadFile("Parts/locked.jpg") +
                                   device.ReadFile("Parts/odd.bmp");
        const CString path(c.path);
        EXPECT_FALSE(Image_ShrinkFileToLimit(&path, c.maxWidth, c.maxHeight, 90));
        EXPECT_TRUE(before == device.ReadFile("Parts/small.jpg") + device.ReadFile("Parts/locked.jpg") +
                                  device.ReadFile("Parts/odd.bmp"));
        // Neither a temporary file nor a new missing.jpg may appear.
        EXPECT_EQ(FilesOf("Parts"), (std::set<std::string>{"small.jpg", "locked.jpg", "odd.bmp"}));
    }
    const CString empty;
    EXPECT_FALSE(Image_ShrinkFileToLimit(&empty, 640, 480, 90));
    EXPECT_FALSE(Image_ShrinkFileToLimit(nullptr, 640, 480, 90));
}

}  // namespace
