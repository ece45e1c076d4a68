/*
 * Checks what the engine tells about a video without playing it: its size, its duration and its
 * first frame fitted into a box. Put copies a fixture clip onto the test device and returns the
 * device path that the engine calls take. A returned frame is compared with ffmpeg's decode of the
 * same clip, made at the frame's own size, so the expected sizes are asserted separately. Inputs
 * without a picture must be refused.
 */
#include <cstdlib>
#include <string>

#include "EngineFixtures.h"

namespace {

class VideoTest : public DeviceTest {
protected:
    std::u16string Put(const std::string &name) {
        device.WriteFile("My Documents/" + name, MediaFixtures::Bytes(name));
        return u"\\My Documents\\" + std::u16string(name.begin(), name.end());
    }

    const EngineLibrary &library = EngineLibrary::Shared();
};

// The PSNR between the engine's frame and ffmpeg's own first frame scaled to
// the even sides the engine scales to, then cut to the same size from the
// top left.
double PsnrAgainstFfmpeg(const PACKED_DIB *dib) {
    std::string folder = MediaFixtures::Folder();
    int width = dib->header.biWidth, height = dib->header.biHeight;
    // The size in the name keeps the reference pictures of different boxes apart.
    std::string theirs = folder + "/ffmpeg_" + std::to_string(width) + "x" + std::to_string(height) + ".png";
    // Adding 1 and clearing the lowest bit rounds odd sides up and leaves even ones alone: a 45 x
    // 37 frame gives "46:38,crop=45:37:0:0".
    std::string scale = std::to_string((width + 1) & ~1) + ":" + std::to_string((height + 1) & ~1) + ",crop=" +
                        std::to_string(width) + ":" + std::to_string(height) + ":0:0";
    std::string command = "ffmpeg -nostdin -y -loglevel error -i " + folder + "/two_seconds.3gp -frames:v 1 -vf scale=" +
                          scale + " " + theirs;
    // A failed ffmpeg run counts as 0 dB, below every minimum in the cases, so it fails the test
    // instead of passing unnoticed.
    if (std::system(command.c_str()) != 0)
        return 0;
    return PsnrAgainst(dib, theirs);
}

TEST_F(VideoTest, InfoGivesSizeAndDuration) {
    ASSERT_TRUE(library.Loaded());
    EngineInstance engine(library, true, VideoCallbacks());
    for (const char *name : {"two_seconds.3gp", "two_seconds.mp4"}) {
        SCOPED_TRACE(name);
        std::u16string path = Put(name);
        int width = 0, height = 0, duration = 0;
        ASSERT_EQ(engine.Info(path.c_str(), &width, &height, &duration), 1);
        EXPECT_EQ(width, 176);
        EXPECT_EQ(height, 144);
        EXPECT_NEAR(duration, 2000, 67);   // one frame at 15 per second
        // All three results are optional; the return value alone tells whether the file is a
        // video.
        EXPECT_EQ(engine.Info(path.c_str(), nullptr, nullptr, nullptr), 1);
    }
    // A sound has no picture, and a text file is no video.
    EXPECT_EQ(engine.Info(Put("two_seconds.mp3").c_str(), nullptr, nullptr, nullptr), 0);
    device.WriteFile("My Documents/notes.3gp", "plain text\r\n");
    EXPECT_EQ(engine.Info(u"\\My Documents\\notes.3gp", nullptr, nullptr, nullptr), 0);
}

struct FrameCase {
    int boxWidth;
    int boxHeight;
    int width;
    int height;
    double minPsnr;   // tiny frames differ more in their halved colour planes
};

TEST_F(VideoTest, FirstFrameIsFittedAndMatchesFfmpeg) {
    ASSERT_TRUE(library.Loaded());
    EngineInstance engine(library, true, VideoCallbacks());
    std::u16string path = Put("two_seconds.3gp");
    // Never enlarged; odd fitted sides are cut from an even scaled frame.
    const FrameCase cases[] = {{88, 72, 88, 72, 25}, {45, 100, 45, 37, 20}, {400, 400, 176, 144, 40}};
    // The tighter side decides the fit: in the 45 x 100 box the width does, and 144 * 45 / 176 =
    // 36.8 gives a height of 37.
    for (const FrameCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.boxWidth) + "x" + std::to_string(c.boxHeight));
        PACKED_DIB *dib = engine.FirstFrame(path.c_str(), c.boxWidth, c.boxHeight);
        ASSERT_NE(dib, nullptr);
        EXPECT_EQ(dib->header.biWidth, c.width);
        EXPECT_EQ(dib->header.biHeight, c.height);
        EXPECT_EQ(dib->header.biBitCount, 24);
        EXPECT_GT(PsnrAgainstFfmpeg(dib), c.minPsnr);
        Image_FreeDib(dib);
    }
}

TEST_F(VideoTest, FirstFrameNeedsBitmapAndColourCallbacks) {
    ASSERT_TRUE(library.Loaded());
    std::u16string path = Put("two_seconds.3gp");
    ENGINE_CALLBACKS noColour = VideoCallbacks();
    noColour.pfnYuv420ToRgb24 = nullptr;
    ENGINE_CALLBACKS noBitmap = VideoCallbacks();
    noBitmap.pfnAllocDib = nullptr;
    // Each table lacks just one callback, so a null frame shows that this one alone is required.
    for (const ENGINE_CALLBACKS &table : {noColour, noBitmap}) {
        EngineInstance engine(library, true, table);
        EXPECT_EQ(engine.FirstFrame(path.c_str(), 88, 72), nullptr);
    }
    // With every callback in place, the refusals below come from the input: a sound without a
    // picture, then a box of zero width.
    EngineInstance engine(library, true, VideoCallbacks());
    EXPECT_EQ(engine.FirstFrame(Put("two_seconds.mp3").c_str(), 88, 72), nullptr);
    EXPECT_EQ(engine.FirstFrame(path.c_str(), 0, 72), nullptr);
}

}  // namespace
