// GIF through the loaded library: frames, tables, timing and loop of a file
// made by PIL, and animations written by the encoder as PIL and ImageMagick
// read them.
#include "GlimraTestSupport.h"

namespace gt {
namespace {

// Binds the GIF entries once per test.
struct GifCalls {
    // The type in angle brackets and the string on each line must name the same entry. Entry looks
    // the string up at run time and casts whatever it finds, so the compiler cannot notice a
    // mismatched pair.
    explicit GifCalls(const Library &library)
        : init(library.Entry<GIF_DecodeInit_Fn>("GIF_DecodeInit")),
          globInfo(library.Entry<GIF_DecodeGetGlobInfo_Fn>("GIF_DecodeGetGlobInfo")),
          setFrame(library.Entry<GIF_DecodeSetFrameIndex_Fn>("GIF_DecodeSetFrameIndex")),
          frameInfo(library.Entry<GIF_DecodeGetFrameInfo_Fn>("GIF_DecodeGetFrameInfo")),
          colorTab(library.Entry<GIF_DecodeGetColorTab_Fn>("GIF_DecodeGetColorTab")),
          scan(library.Entry<GIF_DecodeScanLines_Fn>("GIF_DecodeScanLines")),
          uninit(library.Entry<GIF_DecodeUninit_Fn>("GIF_DecodeUninit")),
          encodeInit(library.Entry<GIF_EncodeInit_Fn>("GIF_EncodeInit")),
          setGlobal(library.Entry<GIF_EncodeSetGlobalInfo_Fn>("GIF_EncodeSetGlobalInfo")),
          setFrameInfo(library.Entry<GIF_EncodeSetFrameInfo_Fn>("GIF_EncodeSetFrameInfo")),
          setTable(library.Entry<GIF_EncodeSetColorTab_Fn>("GIF_EncodeSetColorTab")),
          encodeScan(library.Entry<GIF_EncodeScanLines_Fn>("GIF_EncodeScanLines")),
          encodeUninit(library.Entry<GIF_EncodeUninit_Fn>("GIF_EncodeUninit")),
          setLoop(library.Entry<GIF_EncodeSetLoop_Fn>("GIF_EncodeSetLoop")),
          duration(library.Entry<GIF_GetDuration_Fn>("GIF_GetDuration")),
          gifInfo(library.Entry<GIF_GetGifInfo_Fn>("GIF_GetGifInfo"))
    {
    }

    // Copies the colour table in force on the handle, which depends on the last frameInfo or
    // setFrame call. A refused call gives an empty vector, so callers can tell failure from a
    // short table.
    std::vector<RGBQUAD> Table(GLIMRA_HANDLE handle) const
    {
        std::vector<RGBQUAD> table(256);
        // The size goes in as the capacity in bytes, 256 entries of 4 bytes, and comes back as the
        // bytes filled: 16 returned means the vector shrinks to 4 entries.
        int size = 1024;
        if (colorTab(handle, table.data(), &size) != GLIMRA_OK)
            return {};
        table.resize(static_cast<size_t>(size) / 4);
        return table;
    }

    GIF_DecodeInit_Fn *init;
    GIF_DecodeGetGlobInfo_Fn *globInfo;
    GIF_DecodeSetFrameIndex_Fn *setFrame;
    GIF_DecodeGetFrameInfo_Fn *frameInfo;
    GIF_DecodeGetColorTab_Fn *colorTab;
    GIF_DecodeScanLines_Fn *scan;
    GIF_DecodeUninit_Fn *uninit;
    GIF_EncodeInit_Fn *encodeInit;
    GIF_EncodeSetGlobalInfo_Fn *setGlobal;
    GIF_EncodeSetFrameInfo_Fn *setFrameInfo;
    GIF_EncodeSetColorTab_Fn *setTable;
    GIF_EncodeScanLines_Fn *encodeScan;
    GIF_EncodeUninit_Fn *encodeUninit;
    GIF_EncodeSetLoop_Fn *setLoop;
    GIF_GetDuration_Fn *duration;
    GIF_GetGifInfo_Fn *gifInfo;
};

class GlimraGifTest : public GlimraTest {
protected:
    // The base class's library member is constructed before this one, so the entries can be looked
    // up in the initializer.
    GifCalls gif{library};
};

// The fixture: 40 x 30, three frames k = 0..2 with index (x + y + k) % 16 +
// 16k over a palette of ((3i + 50k) & 255, 7i & 255, 255 - i), delays 0, 25
// and 10, disposal 1, 2, 3, transparent index 5, loop count 3.
TEST_F(GlimraGifTest, DecoderGivesFramesTablesAndRowsInDisplayOrder)
{
    DeviceStream stream(Place("anim.gif"), false);
    GLIMRA_HANDLE handle = nullptr;
    ASSERT_EQ(gif.init(stream.Get(), &handle), GLIMRA_OK);
    GIF_GLOBAL_INFO global{};
    ASSERT_EQ(gif.globInfo(handle, &global), GLIMRA_OK);
    EXPECT_EQ(global.width, 40);
    EXPECT_EQ(global.height, 30);
    EXPECT_EQ(global.hasGlobalTable, 1u);

    const WORD delays[] = {0, 25, 10};
    for (int k = 0; k < 3; ++k) {
        GIF_FRAME_INFO info{};
        // Reading a frame's information also makes it the current frame: Table and scan below work
        // on frame k without any setFrame call.
        ASSERT_EQ(gif.frameInfo(handle, &info, k), GLIMRA_OK);
        EXPECT_EQ(info.width, 40);
        EXPECT_EQ(info.height, 30);
        EXPECT_EQ(info.delay, delays[k]);
        EXPECT_EQ(info.disposal, static_cast<DWORD>(k + 1));
        EXPECT_EQ(info.hasTransparency, 1u);
        EXPECT_EQ(info.transparentIndex, 5u);
        EXPECT_EQ(info.colorResolution, 8);
        // The table in force is the frame's own palette.
        std::vector<RGBQUAD> table = gif.Table(handle);
        ASSERT_EQ(table.size(), 256u);
        // Red is the only channel that moves with k: entry 10 gives 30, 80 and 130 for the three
        // frames, so a table left over from another frame shows up here.
        EXPECT_EQ(table[10].rgbRed, (30 + 50 * k) & 255) << k;
        EXPECT_EQ(table[10].rgbGreen, 70);
        EXPECT_EQ(table[10].rgbBlue, 245);
        std::vector<BYTE> row(40);
        for (int y = 0; y < 30; ++y) {
            // Starting from values no successful call returns makes a call that leaves the outputs
            // untouched fail the two checks below.
            int index = -1;
            int lines = 0;
            ASSERT_EQ(gif.scan(handle, row.data(), 1, &index, &lines), GLIMRA_OK);
            ASSERT_EQ(index, y);
            ASSERT_EQ(lines, 1);
            // The 16k part keeps the frames' index ranges apart. The last pixel of frame 2 is (39
            // + 29 + 2) % 16 + 32 = 38, a value that frames 0 and 1 cannot hold.
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(row[static_cast<size_t>(x)], (x + y + k) % 16 + 16 * k) << x << "," << y << " frame " << k;
        }
        // All 30 rows are used up, so one more request has to fail rather than run on into the
        // next frame. It also passes null for the line count.
        int index = -1;
        EXPECT_NE(gif.scan(handle, row.data(), 1, &index, nullptr), GLIMRA_OK);
    }

    // Past the last frame both calls fail; choosing a frame forgets the
    // frame whose information was read, so the table is the global one.
    GIF_FRAME_INFO info{};
    EXPECT_NE(gif.frameInfo(handle, &info, 3), GLIMRA_OK);
    EXPECT_NE(gif.setFrame(handle, 3), GLIMRA_OK);
    // Frame 2's own palette would give red 130 for entry 10. The 30 expected after setFrame is the
    // global table's value, so the two calls are told apart by what they leave in force.
    ASSERT_EQ(gif.frameInfo(handle, &info, 2), GLIMRA_OK);
    ASSERT_EQ(gif.setFrame(handle, 2), GLIMRA_OK);
    std::vector<RGBQUAD> table = gif.Table(handle);
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(table[10].rgbRed, 30);
    EXPECT_EQ(gif.uninit(handle), GLIMRA_OK);
}

TEST_F(GlimraGifTest, InterlacedFrameRowsComeInDisplayOrder)
{
    DeviceStream stream(Place("interlaced.gif"), false);
    GLIMRA_HANDLE handle = nullptr;
    ASSERT_EQ(gif.init(stream.Get(), &handle), GLIMRA_OK);
    GIF_FRAME_INFO info{};
    ASSERT_EQ(gif.frameInfo(handle, &info, 0), GLIMRA_OK);
    EXPECT_EQ(info.interlaced, 1u);
    // The table is copied out while the handle is open, because the colours are compared only
    // after uninit.
    std::vector<RGBQUAD> table = gif.Table(handle);
    // Several rows in one call lie 4-byte strides apart.
    std::vector<BYTE> rows(40 * 30);
    // One call asks for all 30 rows. The index then names the first row delivered and the line
    // count says how many came. The width of 40 is already a multiple of 4, so rows follow each
    // other without padding and 40 * y + x finds a pixel.
    int index = -1;
    int lines = 0;
    EXPECT_EQ(gif.scan(handle, rows.data(), 30, &index, &lines), GLIMRA_OK);
    EXPECT_EQ(gif.uninit(handle), GLIMRA_OK);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(lines, 30);
    // PIL renumbers the colours of a still picture, so colours are compared.
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            // This is the animation's formula with k = 1, so indexes run from 16 to 31. Pixel (0,
            // 0) has index 17, which stands for red 3 * 17 + 50 = 101 and green 7 * 17 = 119.
            int expected = (x + y + 1) % 16 + 16;
            // The checked at() turns an index beyond the table into a test failure instead of a
            // read outside the vector.
            const RGBQUAD &colour = table.at(rows[static_cast<size_t>(40 * y + x)]);
            ASSERT_EQ(colour.rgbRed, (3 * expected + 50) & 255) << x << "," << y;
            ASSERT_EQ(colour.rgbGreen, (7 * expected) & 255) << x << "," << y;
        }
    }
}

TEST_F(GlimraGifTest, DurationAndLoopComeFromTheWholeFile)
{
    // The animation's duration is the sum of its frame delays, 0 + 25 + 10 = 35. The still picture
    // has neither delay nor loop block and reports zeros.
    struct Case {
        const char *file;
        int duration;
        DWORD frames, loopPresent, loopCount;
    } const cases[] = {{"anim.gif", 35, 3, 1, 3}, {"still.gif", 0, 1, 0, 0}};
    for (const Case &c : cases) {
        std::string path = Place(c.file);
        DeviceStream first(path, false);
        int total = -1;
        EXPECT_EQ(gif.duration(first.Get(), &total), GLIMRA_OK);
        EXPECT_EQ(total, c.duration) << c.file;
        // The second query gets a stream of its own, so it does not depend on where the first one
        // left the file position.
        DeviceStream second(path, false);
        // The value 9 is none of the expected results, so an element the call does not write is
        // noticed.
        DWORD values[3] = {9, 9, 9};
        EXPECT_EQ(gif.gifInfo(second.Get(), values), GLIMRA_OK);
        EXPECT_EQ(values[0], c.frames) << c.file;
        EXPECT_EQ(values[1], c.loopPresent) << c.file;
        EXPECT_EQ(values[2], c.loopCount) << c.file;
    }
}

// RGBQUAD stores blue, green, red and a reserved byte in that order, so these entries are black,
// red, green and blue.
const RGBQUAD kGlobal[4] = {{0, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};
// White, yellow and grey. The second frame makes index 1, the yellow one, transparent.
const RGBQUAD kLocal[3] = {{255, 255, 255, 0}, {0, 255, 255, 0}, {128, 128, 128, 0}};

// Two frames: a full one over the global table, then a 10 x 6 one at (5, 4)
// with its own three-colour table, transparency and disposal 2.
void WriteAnimation(const GifCalls &gif, GLIMRA_STREAM *stream, bool loop)
{
    // The order of calls matters from here on: global information, its table and the loop come
    // before the first frame, and then each frame's information comes before its table and rows.
    // The same setTable entry serves both tables, and its place in this order decides which one it
    // fills.
    GIF_ENCODE_PARAMS params{};
    params.bitsPerPixel = 8;
    GLIMRA_HANDLE handle = nullptr;
    // A failing ASSERT leaves only this helper, not the test that called it, so the caller goes on
    // to its own checks.
    ASSERT_EQ(gif.encodeInit(stream, &params, &handle), GLIMRA_OK);
    GIF_GLOBAL_INFO global{};
    global.width = 20;
    global.height = 12;
    // Two bits give 2^2 = 4 entries, the size of kGlobal.
    global.colorResolution = 2;
    global.hasGlobalTable = 1;
    EXPECT_EQ(gif.setGlobal(handle, &global), GLIMRA_OK);
    EXPECT_EQ(gif.setTable(handle, kGlobal, 4), GLIMRA_OK);
    if (loop) {
        // The count of 0 is the GIF convention for repeating without end. PIL reports it as loop
        // 0, which differs from having no loop entry at all.
        EXPECT_EQ(gif.setLoop(handle, 1, 0), GLIMRA_OK);
    }
    GIF_FRAME_INFO first{};
    first.width = 20;
    first.height = 12;
    first.delay = 7;
    first.disposal = 1;
    EXPECT_EQ(gif.setFrameInfo(handle, &first), GLIMRA_OK);
    std::vector<BYTE> row(20);
    for (int y = 0; y < 12; ++y) {
        // Row 0 is four bars of five pixels with indexes 0, 1, 2, 3, and each further row shifts
        // them by one colour. The % 4 keeps each index inside the global table.
        for (int x = 0; x < 20; ++x)
            row[static_cast<size_t>(x)] = static_cast<BYTE>((x / 5 + y) % 4);
        EXPECT_EQ(gif.encodeScan(handle, y, 1, row.data(), nullptr), GLIMRA_OK);
    }
    // Left 5 plus width 10 ends at 15 and top 4 plus height 6 ends at 10, both inside the 20 x 12
    // screen, as the encoder requires.
    GIF_FRAME_INFO second{5, 4, 10, 6, 2, 0, 2, 1, 1, 1, 1};
    EXPECT_EQ(gif.setFrameInfo(handle, &second), GLIMRA_OK);
    EXPECT_EQ(gif.setTable(handle, kLocal, 3), GLIMRA_OK);
    for (int y = 0; y < 6; ++y) {
        // Only the first 10 of the buffer's 20 bytes belong to this narrower frame. The indexes
        // stay within 0..2 because kLocal has three colours.
        for (int x = 0; x < 10; ++x)
            row[static_cast<size_t>(x)] = static_cast<BYTE>((x + y) % 3);
        EXPECT_EQ(gif.encodeScan(handle, y, 1, row.data(), nullptr), GLIMRA_OK);
    }
    EXPECT_EQ(gif.encodeUninit(handle), GLIMRA_OK);
}

TEST_F(GlimraGifTest, EncodedAnimationReadsBackWithItsTimingTablesAndLoop)
{
    {
        // The inner scope closes the file before anything reads it. The stream is opened for
        // writing without sharing, and the host tools need the finished file.
        DeviceStream stream("\\anim.gif", true);
        WriteAnimation(gif, stream.Get(), true);
    }
    std::string host = device.Host("anim.gif");
    // One line is printed per frame: delay, disposal, place on the screen and size. Disposal 1
    // reads as None and 2 as Background, and +5+4 is the second frame's offset.
    EXPECT_EQ(HostOutput("/usr/bin/identify -format '%T %D %g %wx%h\\n' '" + host + "'"),
              "7 None 20x12+0+0 20x12\n0 Background 20x12+5+4 10x6\n");
    EXPECT_EQ(HostOutput("/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + host +
                      "'); print(im.n_frames, im.info.get('loop'))\""),
              "2 0\n");

    DeviceStream stream("\\anim.gif", false);
    GLIMRA_HANDLE handle = nullptr;
    ASSERT_EQ(gif.init(stream.Get(), &handle), GLIMRA_OK);
    GIF_FRAME_INFO info{};
    // Frame 1 is asked for before frame 0, so the decoder must reach a later frame without the
    // earlier one having been read.
    ASSERT_EQ(gif.frameInfo(handle, &info, 1), GLIMRA_OK);
    EXPECT_EQ(info.left, 5);
    EXPECT_EQ(info.top, 4);
    EXPECT_EQ(info.hasLocalTable, 1u);
    EXPECT_EQ(info.colorResolution, 2);  // three colours are stored as four
    EXPECT_EQ(info.hasTransparency, 1u);
    EXPECT_EQ(info.transparentIndex, 1u);
    EXPECT_EQ(info.interlaced, 0u);
    std::vector<RGBQUAD> table = gif.Table(handle);
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[2].rgbBlue, 128);
    EXPECT_EQ(table[3].rgbBlue, 0);  // padding
    // Ten pixels of one byte are padded to the next multiple of four, hence 12.
    std::vector<BYTE> row(12);
    for (int y = 0; y < 6; ++y) {
        ASSERT_EQ(gif.scan(handle, row.data(), 1, nullptr, nullptr), GLIMRA_OK);
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(row[static_cast<size_t>(x)], (x + y) % 3);
    }
    // Going back to frame 0, which has no table of its own, must bring the global table into force
    // again.
    ASSERT_EQ(gif.frameInfo(handle, &info, 0), GLIMRA_OK);
    EXPECT_EQ(gif.Table(handle).size(), 4u);
    EXPECT_EQ(gif.Table(handle)[1].rgbRed, 255);
    EXPECT_EQ(gif.uninit(handle), GLIMRA_OK);
}

TEST_F(GlimraGifTest, WithoutSetLoopNoLoopBlockIsWritten)
{
    {
        DeviceStream stream("\\once.gif", true);
        WriteAnimation(gif, stream.Get(), false);
    }
    DeviceStream stream("\\once.gif", false);
    DWORD values[3] = {};
    ASSERT_EQ(gif.gifInfo(stream.Get(), values), GLIMRA_OK);
    EXPECT_EQ(values[0], 2u);
    EXPECT_EQ(values[1], 0u);
    // The loop extension carries this name as plain text, so searching the raw bytes confirms its
    // absence without relying on the library's own reader.
    EXPECT_EQ(device.ReadFile("once.gif").find("NETSCAPE2.0"), std::string::npos);
}

TEST_F(GlimraGifTest, EncoderRefusesFramesOffTheScreenAndReportsMissingRows)
{
    {
        DeviceStream stream("\\short.gif", true);
        // The parameters stay zero here: a bitsPerPixel of 0 is accepted, while the 16 used at the
        // end of this test is not.
        GIF_ENCODE_PARAMS params{};
        GLIMRA_HANDLE handle = nullptr;
        ASSERT_EQ(gif.encodeInit(stream.Get(), &params, &handle), GLIMRA_OK);
        GIF_GLOBAL_INFO global{8, 8, 1, 1, 0, 0};
        EXPECT_EQ(gif.setGlobal(handle, &global), GLIMRA_OK);
        EXPECT_EQ(gif.setTable(handle, kGlobal, 2), GLIMRA_OK);
        // Left 4 plus width 5 ends at 9, one column beyond the 8-pixel screen. The refusal must
        // leave the encoder usable, since the next frame goes through the same handle.
        GIF_FRAME_INFO outside{4, 0, 5, 8, 1, 0, 0, 0, 0, 0, 0};
        EXPECT_EQ(gif.setFrameInfo(handle, &outside), GLIMRA_E_ARGUMENT);
        GIF_FRAME_INFO frame{0, 0, 8, 8, 1, 0, 0, 0, 0, 0, 0};
        EXPECT_EQ(gif.setFrameInfo(handle, &frame), GLIMRA_OK);
        BYTE row[8] = {1, 1, 1, 1, 1, 1, 1, 1};
        // One row of eight is supplied. Uninit reports the seven missing ones with a state error,
        // yet still completes the file.
        EXPECT_EQ(gif.encodeScan(handle, 0, 1, row, nullptr), GLIMRA_OK);
        EXPECT_EQ(gif.encodeUninit(handle), GLIMRA_E_STATE);
    }
    // The missing rows were filled, so the file still reads.
    EXPECT_EQ(HostOutput("/usr/bin/identify -format '%m %w %h' '" + device.Host("short.gif") + "'"), "GIF 8 8");
    GIF_ENCODE_PARAMS sixteen{};
    sixteen.bitsPerPixel = 16;
    DeviceStream stream("\\deep.gif", true);
    GLIMRA_HANDLE handle = nullptr;
    // A refused init gives no encoder to close, so no uninit follows.
    EXPECT_EQ(gif.encodeInit(stream.Get(), &sixteen, &handle), GLIMRA_E_UNSUPPORTED);
}

}  // namespace
}  // namespace gt
