// GIF animation over the real codec library: index maps, frames composed as
// their disposal and transparency ask, sampling into the shown size, the
// file's size, play time and loop block, and resizing frame by frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "media/GifAnim.h"
#include "media/codec/PictureFixtures.h"
#include "support/GifBuilder.h"
#include "support/TestDevice.h"

namespace {

// Builds small GIF files in memory, writes them to the test device and reads them back through the
// decoder and the file queries. Pixels are compared as 0xRRGGBB, while the background is passed in
// as a COLORREF with its bytes the other way round. A decoder is opened with a box that it changes
// to the shown size, and it then hands out frames by index until a null frame marks the end. Those
// frames stay the decoder's property, whereas a picture from Gif_LoadFirstFrame belongs to the
// caller; the two smart pointers below follow that split.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kGrey = 0x808080;
// COLORREF 0x00BBGGRR of the background the tests pass: red 0x56, green 0x34, blue 0x12.
constexpr COLORREF kBackground = 0x00123456;
// The same colour in the order PixelAt returns. The three bytes all differ, so a swap of red and
// blue cannot go unnoticed.
constexpr uint32_t kBackgroundRgb = 0x563412;

// 256 colours told apart by their red byte.
std::vector<uint32_t> RampTable()
{
    std::vector<uint32_t> table;
    // Entry i has red i and green 255 - i, for example 0x03FC40 for i = 3. Shifting a pixel right
    // by 16 therefore gives back its palette index.
    for (uint32_t i = 0; i < 256; i++)
        table.push_back(i << 16 | (255 - i) << 8 | 0x40);
    return table;
}

// Closes the decoder at the end of a scope, also when an ASSERT leaves the test early. unique_ptr
// does not call it for null.
struct DecoderCloser {
    void operator()(GIF_DECODER *decoder) const { Gif_CloseDecoder(decoder); }
};
using Decoder = std::unique_ptr<GIF_DECODER, DecoderCloser>;

// For bitmaps the caller owns. A frame from Gif_DecodeFrame must not be put in here, since its
// decoder would still hold it.
struct DibFreer {
    void operator()(PACKED_DIB *dib) const { Image_FreeDib(dib); }
};
using Dib = std::unique_ptr<PACKED_DIB, DibFreer>;

class GifAnim : public DeviceTest {
protected:
    // Writes through the host-side path and returns the device path of the same file, which is the
    // form the GIF functions take.
    std::u16string Write(const std::string &name, const GifDesc &desc)
    {
        device.WriteFile("My Documents/" + name, BuildGif(desc));
        return DocumentPath(name);
    }

    // The box goes in as the largest size wanted and comes back as the size shown. The caller gets
    // it through size, even when opening failed, so the decoder has to be checked first.
    Decoder Open(const std::u16string &path, int boxWidth, int boxHeight, SIZE *size = nullptr)
    {
        SIZE box{boxWidth, boxHeight};
        Decoder decoder(Gif_OpenDecoder(path.c_str(), &box, kBackground));
        if (size)
            *size = box;
        return decoder;
    }
};

// Entry i of a map is (int)(0.5 + i * step), the source column or row that output position i
// shows. From the first value that reaches the source size onwards the entries are -1, so a reader
// of the map cannot run past the source.
TEST(IndexMap, EntriesRoundAndStopAtTheSourceSize)
{
    const struct {
        int count, sourceSize;
        double step;
        std::vector<int32_t> expected;
    } cases[] = {
        {5, 20, 4.0, {0, 4, 8, 12, 16}},
        {4, 10, 2.5, {0, 3, 5, 8}},      // 2.5 + 0.5 and 7.5 + 0.5 round up
        {5, 3, 1.0, {0, 1, 2, -1, -1}},  // values reaching the size end the map
        {4, 2, 0.7, {0, 1, 1, -1}},      // (int)(0.5 + 2.1) = 2 stops the map
        {0, 10, 1.0, {-1}},              // a count of 0 still gives one entry
    };
    for (const auto &c : cases) {
        int32_t *map = IndexMap_Build(c.count, c.sourceSize, c.step);
        ASSERT_NE(map, nullptr);
        // The length is taken from expected and not from count, because the case with a count of 0
        // has one entry to compare.
        EXPECT_EQ(std::vector<int32_t>(map, map + c.expected.size()), c.expected) << c.count << " " << c.step;
        // The map comes from the C allocator and belongs to the caller.
        free(map);
    }
}

TEST_F(GifAnim, FramesGiveTheirDelaysAndTheEndShowsAsError)
{
    GifDesc desc = Screen(4, 4, {kRed, kGreen});
    desc.frames = {SolidFrame(0, 0, 4, 4, 0), SolidFrame(0, 0, 4, 4, 1)};
    // Delays are stored in hundredths of a second, so 25 becomes 250 ms.
    desc.frames[1].delay = 25;
    const std::u16string path = Write("two.gif", desc);

    Decoder decoder = Open(path, 10, 10);
    ASSERT_TRUE(decoder);
    // Neither -1 is an expected result, so the checks below also prove that both values were
    // written.
    int error = -1, delay = -1;
    PACKED_DIB *frame = Gif_DecodeFrame(decoder.get(), 0, &error, &delay);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(delay, 10);   // a delay of 0 plays for 10 ms
    EXPECT_EQ(PixelAt(frame, 3, 3), kRed);
    frame = Gif_DecodeFrame(decoder.get(), 1, &error, &delay);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(delay, 250);
    EXPECT_EQ(PixelAt(frame, 0, 0), kGreen);
    // Two frames have the indexes 0 and 1. Asking for index 2 gives null and sets error to 1,
    // which is how a player learns that it has reached the end.
    EXPECT_EQ(Gif_DecodeFrame(decoder.get(), 2, &error, &delay), nullptr);
    EXPECT_EQ(error, 1);
    // The viewer starts over at frame 0.
    frame = Gif_DecodeFrame(decoder.get(), 0, &error, nullptr);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(PixelAt(frame, 0, 0), kRed);
    // A negative index gives no frame, and both output pointers may be null.
    EXPECT_EQ(Gif_DecodeFrame(decoder.get(), -1, nullptr, nullptr), nullptr);
    // The play time adds up the delays as stored, 0 + 250. The 10 ms that frame 0 is held for
    // during play are not counted.
    EXPECT_EQ(Gif_GetDurationMs(path.c_str()), 250);

    desc.frames.resize(1);
    const std::u16string single = Write("one.gif", desc);
    // Assigning the new decoder closes the one for the first file.
    decoder = Open(single, 10, 10);
    ASSERT_TRUE(decoder);
    EXPECT_NE(Gif_DecodeFrame(decoder.get(), 0, nullptr, nullptr), nullptr);
    // Reset so that the 1 below must come from this call and not from an earlier one.
    error = 0;
    EXPECT_EQ(Gif_DecodeFrame(decoder.get(), 1, &error, nullptr), nullptr);
    EXPECT_EQ(error, 1);
}

TEST_F(GifAnim, FramesComposeAsDisposalAndTransparencyAsk)
{
    struct Probe {
        int x, y;
        uint32_t rgb;
    };
    // 4 x 4 screens; frame 0 is red all over, the probes look at the last frame.
    GifFrameDesc full = SolidFrame(0, 0, 4, 4, 0);
    // Covers the pixels (1,1) to (2,2), leaving a border of frame 0 to compare with.
    GifFrameDesc square = SolidFrame(1, 1, 2, 2, 1);   // green
    // Touches only (0,0). A frame's disposal takes effect when the next one is drawn, so this
    // third frame is needed to make it happen without hiding the result.
    GifFrameDesc corner = SolidFrame(0, 0, 1, 1, 2);   // blue
    GifFrameDesc holes = SolidFrame(0, 0, 4, 4, 1);    // green with index 3 see-through
    holes.transparent = 3;
    // In a frame 4 pixels wide, index 0 is the pixel (0,0) and index 5 is (1,1). Those two keep
    // the red of frame 0 while the rest turns green.
    holes.pixels[0] = holes.pixels[5] = 3;
    GifFrameDesc seeThroughFirst = full;
    // All pixels of this frame have index 0, so making 0 transparent leaves nothing of it to draw.
    seeThroughFirst.transparent = 0;

    // Takes the frame by value, so the same square can be used with three disposals.
    auto with = [](GifFrameDesc frame, int disposal) {
        frame.disposal = disposal;
        return frame;
    };
    const struct {
        const char *name;
        std::vector<GifFrameDesc> frames;
        std::vector<Probe> probes;
    } cases[] = {
        {"disposal 2 leaves the background",
         {full, with(square, 2), corner},
         {{0, 0, kBlue}, {1, 1, kBackgroundRgb}, {2, 2, kBackgroundRgb}, {3, 3, kRed}, {3, 0, kRed}}},
        {"disposal 3 restores what was there",
         {full, with(square, 3), corner},
         {{0, 0, kBlue}, {1, 1, kRed}, {2, 2, kRed}, {3, 3, kRed}}},
        {"disposal 1 keeps the frame",
         {full, with(square, 1), corner},
         {{0, 0, kBlue}, {1, 1, kGreen}, {2, 2, kGreen}, {3, 3, kRed}}},
        {"transparent pixels show the frame beneath",
         {full, holes},
         {{0, 0, kRed}, {1, 1, kRed}, {1, 0, kGreen}, {3, 3, kGreen}}},
        {"a transparent first frame shows the background",
         {seeThroughFirst},
         {{0, 0, kBackgroundRgb}, {3, 3, kBackgroundRgb}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Four colours, so that the transparent index 3 is a valid entry of the table.
        GifDesc desc = Screen(4, 4, {kRed, kGreen, kBlue, kGrey});
        desc.frames = c.frames;
        Decoder decoder = Open(Write("compose.gif", desc), 4, 4);
        ASSERT_TRUE(decoder);
        PACKED_DIB *frame = nullptr;
        // Goes through the frames in playing order, since each is composed over what the earlier
        // ones left. After the loop, frame points to the last one, which the probes examine.
        for (int n = 0; n < int(c.frames.size()); n++)
            ASSERT_NE(frame = Gif_DecodeFrame(decoder.get(), n, nullptr, nullptr), nullptr) << n;
        for (const Probe &p : c.probes)
            EXPECT_EQ(PixelAt(frame, p.x, p.y), p.rgb) << p.x << "," << p.y;
    }
}

TEST_F(GifAnim, FramesAreSampledIntoTheShownSize)
{
    // Every pixel's index tells its source column and row apart.
    auto indexAt = [](int x, int y) { return uint8_t((x * 7 + y * 13) & 0xFF); };
    // The same picture is expected for both row orders, so the decoder must put interlaced rows
    // back in place before or while it samples them.
    for (bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "progressive");
        GifDesc desc = Screen(400, 300, RampTable());
        GifFrameDesc frame = SolidFrame(0, 0, 400, 300, 0);
        frame.interlaced = interlaced;
        for (int y = 0; y < 300; y++)
            for (int x = 0; x < 400; x++)
                frame.pixels[size_t(y) * 400 + x] = indexAt(x, y);
        desc.frames = {frame};
        const std::u16string path = Write("big.gif", desc);

        // 400 x 300 is scaled by its width to fit 100 x 100: a factor of 4 gives 100 x 75, and the
        // box is changed to that.
        SIZE size{100, 100};
        Dib first(Gif_LoadFirstFrame(path.c_str(), &size, kBackground));
        ASSERT_TRUE(first);
        EXPECT_EQ(size.cx, 100);
        EXPECT_EQ(size.cy, 75);
        ASSERT_EQ(first->header.biWidth, 100);
        ASSERT_EQ(first->header.biHeight, 75);
        // The result has 24 bits per pixel although the file stores palette indexes.
        EXPECT_EQ(first->header.biBitCount, 24);
        // Step 4.0 both ways: output (x, y) shows source (4x, 4y).
        int wrong = 0;
        // For output (10, 20) the source is (40, 80), whose index is (280 + 1040) & 0xFF = 40, so
        // the red byte must be 40. Mismatches are counted, so a broken sampler gives one failure
        // and not thousands.
        for (int y = 0; y < 75; y++)
            for (int x = 0; x < 100; x++)
                wrong += (PixelAt(first.get(), x, y) >> 16) != indexAt(4 * x, 4 * y);
        EXPECT_EQ(wrong, 0);
    }
    // Never enlarged.
    GifDesc small = Screen(50, 40, {kRed, kGreen});
    small.frames = {SolidFrame(0, 0, 50, 40, 1)};
    // Starts at zero, so the 50 x 40 below must come from the decoder, which keeps the picture's
    // own size within the larger box.
    SIZE size{0, 0};
    Decoder decoder = Open(Write("small.gif", small), 100, 100, &size);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(size.cx, 50);
    EXPECT_EQ(size.cy, 40);
    // A frame of the caller's bitmap: the decoder keeps its own.
    PACKED_DIB *frame = Gif_DecodeFrame(decoder.get(), 0, nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(PixelAt(frame, 49, 39), kGreen);
    // A box without width cannot hold a picture, so opening is refused although the file is good.
    SIZE box{0, 10};
    EXPECT_EQ(Gif_OpenDecoder(DocumentPath("small.gif").c_str(), &box, 0), nullptr);
    EXPECT_EQ(Gif_LoadFirstFrame(u"", &size, 0), nullptr);
}

TEST_F(GifAnim, SizeDepthLoopAndFrameCountComeFromTheFile)
{
    GifDesc desc = Screen(30, 20, {kRed, kGreen, kBlue, kGrey});   // a 2-bit global table
    desc.loop = 0;
    desc.frames = {SolidFrame(0, 0, 30, 20, 0), SolidFrame(2, 2, 5, 5, 1), SolidFrame(0, 0, 1, 1, 2)};
    // Of the global table with 2 bits and this local one with 8, the depth reported below is the
    // local one.
    desc.frames[0].localTable = RampTable();                // 8 bits on frame 0
    desc.frames[0].delay = 7;
    // The play time is 70 + 0 + 1000 = 1070 ms; frame 1 keeps a delay of 0.
    desc.frames[2].delay = 100;
    const std::u16string path = Write("anim.gif", desc);

    SIZE size{};
    int bpp = 0;
    ASSERT_TRUE(Gif_GetImageSize(path.c_str(), &size, &bpp));
    EXPECT_EQ(size.cx, 30);
    EXPECT_EQ(size.cy, 20);
    EXPECT_EQ(bpp, 8);
    EXPECT_EQ(Gif_GetDurationMs(path.c_str()), 1070);
    EXPECT_EQ(Gif_GetFrameCount(path.c_str()), 3);
    int present = -1, count = -1;
    ASSERT_TRUE(Gif_GetLoopInfo(path.c_str(), &present, &count));
    // A loop count of 0 is a real value, so whether the block exists is reported separately.
    EXPECT_EQ(present, 1);
    EXPECT_EQ(count, 0);

    // -1 makes the builder leave out the loop block.
    desc.loop = -1;
    // Without the local table the depth falls back to the global one: 4 colours, 2 bits.
    desc.frames[0].localTable.clear();
    const std::u16string plain = Write("plain.gif", desc);
    ASSERT_TRUE(Gif_GetImageSize(plain.c_str(), &size, nullptr));
    ASSERT_TRUE(Gif_GetImageSize(plain.c_str(), &size, &bpp));
    EXPECT_EQ(bpp, 2);
    ASSERT_TRUE(Gif_GetLoopInfo(plain.c_str(), &present, nullptr));
    EXPECT_EQ(present, 0);
}

TEST_F(GifAnim, UnreadableFilesGiveNothing)
{
    GifDesc desc = Screen(8, 8, {kRed, kGreen});
    desc.frames = {SolidFrame(0, 0, 8, 8, 1)};
    // A valid file, which the cases below cut short or alter, so each fails for its own reason.
    const std::string good = BuildGif(desc);
    // The first 13 bytes are the signature and the screen descriptor, so 16 bytes end after one
    // colour of the table. The huge screen has 0xFFFF for both width and height. Its length of 13
    // is given explicitly because the literal contains zero bytes, at which a std::string would
    // otherwise stop.
    const struct {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"header only", good.substr(0, 13)},
        {"cut in the table", good.substr(0, 16)},
        {"cut in the pixels", good.substr(0, good.size() - 8)},
        {"not a gif", "\x89PNG\r\n\x1a\n0123456789abcdef"},
        {"huge screen", std::string("GIF89a\xff\xff\xff\xff\x00\x00\x00", 13) + good.substr(13)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        device.WriteFile("My Documents/bad.gif", c.bytes);
        const std::u16string path = DocumentPath("bad.gif");
        SIZE size{16, 16};
        EXPECT_EQ(Gif_LoadFirstFrame(path.c_str(), &size, 0), nullptr);
        EXPECT_FALSE(Gif_GetImageSize(path.c_str(), &size, nullptr));
        EXPECT_EQ(Gif_GetDurationMs(path.c_str()), -1);
        EXPECT_FALSE(Gif_GetLoopInfo(path.c_str(), nullptr, nullptr));
        // The calls above received size by pointer and may have changed it, so the box is set
        // again before resizing.
        size = {16, 16};
        EXPECT_FALSE(Gif_ResizeFile(DocumentPath("out.gif").c_str(), path.c_str(), &size));
        // A failed resize must not leave a partly written target behind.
        EXPECT_FALSE(device.ReadFile("My Documents/out.gif").size());
    }
    SIZE size{16, 16};
    EXPECT_EQ(Gif_LoadFirstFrame(DocumentPath("missing.gif").c_str(), &size, 0), nullptr);
    EXPECT_EQ(Gif_GetDurationMs(DocumentPath("missing.gif").c_str()), -1);
    // Closing a null decoder has to be harmless.
    Gif_CloseDecoder(nullptr);
}

}  // namespace
