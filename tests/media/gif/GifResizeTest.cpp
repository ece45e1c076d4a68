// Resizing GIF files frame by frame in their own colours, checked by decoding
// the copy and by outside readers (ImageMagick, PIL).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "media/GifAnim.h"
#include "support/GifBuilder.h"
#include "support/TestDevice.h"

namespace {

// Resizes GIF files on the test device and checks the copy in two ways. The first decodes source
// and copy into the same box and compares the frames as bytes; the second asks programs on the
// host, which read the file without the code under test. Animation() supplies a source with a
// different disposal, delay and position for each frame. The remaining tests cover a picture that
// needs no resizing and requests that must fail without touching either file.
std::string Quoted(const std::string &hostPath)
{
    // The quotes keep a path with a space, as in My Documents, together as one shell argument. A
    // path that itself contained a single quote would break out of them.
    return "'" + hostPath + "'";
}

// The frames of a GIF decoded into a box, each as the bytes of its bitmap.
std::vector<std::string> DecodeAll(const std::u16string &path, int boxWidth, int boxHeight)
{
    std::vector<std::string> frames;
    SIZE box{boxWidth, boxHeight};
    GIF_DECODER *decoder = Gif_OpenDecoder(path.c_str(), &box, 0xFFFFFF);
    // An unreadable file gives an empty list, which the callers notice by checking the number of
    // frames.
    if (!decoder)
        return frames;
    int error = 0;
    // Has no limit of its own; it ends with the first null frame, whether that marks the end or a
    // failure.
    for (int n = 0;; n++) {
        PACKED_DIB *frame = Gif_DecodeFrame(decoder, n, &error, nullptr);
        if (!frame)
            break;
        // Copies the bytes, because the frame belongs to the decoder and is gone once that is
        // closed.
        frames.emplace_back(reinterpret_cast<const char *>(frame), frame->header.biSizeImage);
    }
    Gif_CloseDecoder(decoder);
    return frames;
}

// Three frames with their own delays, disposals, a local table, a
// transparent index and an interlaced frame, looping five times.
GifDesc Animation()
{
    GifDesc desc = Screen(200, 100, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00});
    desc.loop = 5;
    GifFrameDesc first = SolidFrame(0, 0, 200, 100, 0);
    for (int y = 0; y < 100; y++)
        for (int x = 0; x < 200; x++)
            first.pixels[size_t(y) * 200 + x] = uint8_t((x / 3 + y / 5) % 4);
    first.interlaced = true;
    first.delay = 20;
    // The odd position and the sizes make rounding visible when the frame is halved.
    GifFrameDesc second = SolidFrame(41, 21, 60, 40, 1);
    // Five colours, different from the global ones, so mixing up the two tables changes the
    // pixels.
    second.localTable = {0x101010, 0x202020, 0x303030, 0x404040, 0x505050};
    second.transparent = 2;
    // Each seventh pixel gets the transparent index 2; the others keep index 1.
    for (size_t i = 0; i < second.pixels.size(); i += 7)
        second.pixels[i] = 2;
    second.disposal = 2;
    second.delay = 35;
    GifFrameDesc third = SolidFrame(101, 51, 99, 49, 3);
    third.disposal = 3;
    // A delay of 0 must stay 0 in the copy, and not become the 10 ms it is played for.
    third.delay = 0;
    desc.frames = {first, second, third};
    return desc;
}

class GifResize : public DeviceTest {};

TEST_F(GifResize, AnAnimationKeepsItsFramesTimingAndColours)
{
    device.WriteFile("My Documents/anim.gif", BuildGif(Animation()));
    const std::u16string source = DocumentPath("anim.gif"), target = DocumentPath("small.gif");
    // 200 x 100 has to be halved to fit, which gives 100 x 50 and a sampling step of 2.
    SIZE size{100, 100};
    ASSERT_TRUE(Gif_ResizeFile(target.c_str(), source.c_str(), &size));
    EXPECT_EQ(size.cx, 100);
    EXPECT_EQ(size.cy, 50);

    SIZE written{};
    ASSERT_TRUE(Gif_GetImageSize(target.c_str(), &written, nullptr));
    EXPECT_EQ(written.cx, 100);
    EXPECT_EQ(written.cy, 50);
    EXPECT_EQ(Gif_GetFrameCount(target.c_str()), 3);
    // 200 + 350 + 0 ms, the same as in the source.
    EXPECT_EQ(Gif_GetDurationMs(target.c_str()), 550);
    int present = 0, count = 0;
    ASSERT_TRUE(Gif_GetLoopInfo(target.c_str(), &present, &count));
    EXPECT_EQ(present, 1);
    EXPECT_EQ(count, 5);

    // The copy shows exactly what the original shows at that size, frame by
    // frame: same sampling, same tables, disposal and transparency.
    const std::vector<std::string> expected = DecodeAll(source, 100, 100);
    // The source is scaled down while it is decoded, whereas the copy already fits the box and is
    // decoded at its own size. Equal bytes therefore mean that the file holds what the viewer
    // would have shown.
    const std::vector<std::string> actual = DecodeAll(target, 100, 100);
    ASSERT_EQ(expected.size(), 3u);
    ASSERT_EQ(actual.size(), 3u);
    for (size_t n = 0; n < expected.size(); n++)
        EXPECT_TRUE(actual[n] == expected[n]) << "frame " << n;

    const std::string hostSource = Quoted(device.Host("My Documents/anim.gif"));
    const std::string hostTarget = Quoted(device.Host("My Documents/small.gif"));
    // For each frame: delay, disposal, width and height. The doubled backslash passes \n on for
    // identify to interpret.
    const std::string format = " -format '%T %D %w %h\\n' ";
    // With a step of 2, the second frame's columns 41 to 100 contain the 30 even ones 42 to 100,
    // and its rows 21 to 60 contain 20, hence 30 x 20. The third spans columns 101 to 199 and rows
    // 51 to 99, which leaves 49 x 24.
    EXPECT_EQ(HostOutput("/usr/bin/identify" + format + hostTarget + " 2>&1"),
              "20 Undefined 100 50\n35 Background 30 20\n0 Previous 49 24\n");
    EXPECT_EQ(HostOutput("/usr/bin/identify -format '%T %D\\n' " + hostSource),
              HostOutput("/usr/bin/identify -format '%T %D\\n' " + hostTarget));
    // Checks the frame count, the loop count and the screen size with a second reader. Error
    // output is joined in, so a failing command shows its message in the comparison.
    EXPECT_EQ(HostOutput("/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                  "print(im.n_frames, im.info.get('loop'), im.size)\" " + hostTarget + " 2>&1"),
              "3 5 (100, 50)\n");
}

TEST_F(GifResize, APictureThatFitsIsCopiedByteForByte)
{
    // 50 x 50 lies within the box of 100 x 100, so there is nothing to scale and the file is not
    // encoded again.
    GifDesc desc = Screen(50, 50, {0x000000, 0xFFFFFF});
    desc.frames = {SolidFrame(0, 0, 50, 50, 1)};
    const std::string bytes = BuildGif(desc);
    device.WriteFile("My Documents/fits.gif", bytes);
    // An existing target has to be replaced completely.
    device.WriteFile("My Documents/copy.gif", "old contents");
    SIZE size{100, 100};
    ASSERT_TRUE(Gif_ResizeFile(DocumentPath("copy.gif").c_str(), DocumentPath("fits.gif").c_str(), &size));
    EXPECT_TRUE(device.ReadFile("My Documents/copy.gif") == bytes);
    // The box comes back as the real size also when the file was merely copied.
    EXPECT_EQ(size.cx, 50);
    EXPECT_EQ(size.cy, 50);
}

TEST_F(GifResize, BadRequestsAreRefusedAndLeaveNoFile)
{
    device.WriteFile("My Documents/anim.gif", BuildGif(Animation()));
    // Kept to prove that a refused request did not alter the source.
    const std::string before = device.ReadFile("My Documents/anim.gif");
    const std::u16string source = DocumentPath("anim.gif");
    SIZE size{100, 100};
    // One file under two spellings.
    EXPECT_FALSE(Gif_ResizeFile(u"\\my documents\\ANIM.GIF", source.c_str(), &size));
    // Differs from the source in case, slash direction and a doubled slash. Device paths ignore
    // these, so comparing the strings as they are would miss that writing the target destroys the
    // source.
    EXPECT_FALSE(Gif_ResizeFile(u"/My Documents//Anim.gif", source.c_str(), &size));
    EXPECT_TRUE(device.ReadFile("My Documents/anim.gif") == before);

    EXPECT_FALSE(Gif_ResizeFile(nullptr, source.c_str(), &size));
    EXPECT_FALSE(Gif_ResizeFile(DocumentPath("out.gif").c_str(), nullptr, &size));
    // One zero side is enough to make the box unusable.
    SIZE empty{0, 100};
    EXPECT_FALSE(Gif_ResizeFile(DocumentPath("out.gif").c_str(), source.c_str(), &empty));
    EXPECT_FALSE(Gif_ResizeFile(DocumentPath("out.gif").c_str(), DocumentPath("missing.gif").c_str(), &size));
    EXPECT_EQ(device.ReadFile("My Documents/out.gif"), "");
}

}  // namespace
