// Reading, rendering and packing drawings with a temporary player, and the
// picture dispatchers' rows for drawings and videos.
#include <cstdlib>
#include <cstring>

#include "SvgTestSupport.h"
#include "glimra/Glimra.h"
#include "media/ImageDispatch.h"
#include "media/SvgFiles.h"
#include "media/SvgView.h"

namespace svgt {
namespace {

// A 200x100 drawing: white, with a red 20x20 square in its top left corner.
const std::string kCornerSquare =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
    "<rect width=\"200\" height=\"100\" fill=\"white\"/><rect width=\"20\" height=\"20\" fill=\"red\"/></svg>";

// Neither drawing rendered on this background contains blue, so a blue pixel can only be uncovered
// background.
constexpr COLORREF kBlue = RGB(0, 0, 255);

// B,G,R of pixel (x, row) where row counts the rows as stored.
std::vector<int> StoredPixel(const PACKED_DIB *dib, int x, int row)
{
    // Steps by whole stored rows, so padding at a row's end is counted. The 3 bytes a pixel hold
    // only for 24-bit bitmaps, which is why the first-frame test checks biBitCount before it reads
    // pixels.
    const BYTE *p = Dib_GetBits(dib) + row * Dib_RowBytes(dib->header.biWidth, 24) + x * 3;
    return {p[0], p[1], p[2]};
}

// Written in stored order, blue first: {0, 0, 255} is red here, although RGB(0, 0, 255) is blue.
const std::vector<int> kRed{0, 0, 255}, kWhite{255, 255, 255}, kBluePixel{255, 0, 0};

using SvgFilesTest = SvgTest;

// The play time follows from the animation: MovingSquare moves for dur="3s", which gives 3000 ms.
TEST_F(SvgFilesTest, FileInfoGivesSizePlayTimeAndFileSize)
{
    const std::string moving = MovingSquare();
    const std::u16string path = Place("moving.svg", moving);
    int width = 0, height = 0, playTime = 0, fileSize = 0;
    ASSERT_TRUE(Svg_GetFileInfo(path.c_str(), &width, &height, &playTime, &fileSize));
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 100);
    EXPECT_EQ(playTime, 3000);
    EXPECT_EQ(fileSize, static_cast<int>(moving.size()));
    // Each result pointer may be null; the call then only tells whether the file can be read as a
    // drawing.
    EXPECT_TRUE(Svg_GetFileInfo(path.c_str(), nullptr, nullptr, nullptr, nullptr));

    const std::u16string still = Place("still.svg", kCornerSquare);
    ASSERT_TRUE(Svg_GetFileInfo(still.c_str(), &width, &height, &playTime, nullptr));
    // playTime still held 3000 from the moving drawing, so 0 proves that a still one writes the
    // value rather than leaving it alone.
    EXPECT_EQ(playTime, 0);

    // Both kinds of bad input fail: a path with no file, and a file whose content is no drawing
    // despite its extension.
    EXPECT_FALSE(Svg_GetFileInfo(u"\\My Documents\\none.svg", &width, &height, &playTime, &fileSize));
    EXPECT_FALSE(Svg_GetFileInfo(Place("text.svg", "not a drawing").c_str(), &width, nullptr, nullptr, nullptr));
}

TEST_F(SvgFilesTest, FirstFrameIsABottomUpBitmapOnTheBackground)
{
    const std::u16string path = Place("corner.svg", kCornerSquare);
    DibPtr dib(Svg_RenderFirstFrame(path.c_str(), 200, 100, kBlue));
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib->header.biWidth, 200);
    EXPECT_EQ(dib->header.biHeight, 100);
    EXPECT_EQ(dib->header.biBitCount, 24);
    // In a bitmap 100 high, drawing row y is stored as row 99 - y. The square covers y 0 to 19, so
    // it occupies stored rows 99 down to 80, and row 79 is the first white one beneath it.
    EXPECT_EQ(StoredPixel(dib.get(), 5, 99), kRed);  // the top row is stored last
    EXPECT_EQ(StoredPixel(dib.get(), 5, 80), kRed);
    EXPECT_EQ(StoredPixel(dib.get(), 5, 79), kWhite);
    EXPECT_EQ(StoredPixel(dib.get(), 5, 0), kWhite);
    EXPECT_EQ(StoredPixel(dib.get(), 25, 99), kWhite);

    // Fitted and centred into a square: the bands above and below show the
    // background.
    DibPtr square(Svg_RenderFirstFrame(path.c_str(), 100, 100, kBlue));
    ASSERT_TRUE(square);
    // Halved to fit, the drawing is 100x50 and covers y 25 to 74. Stored rows 99 and 0 lie in the
    // bands, row 74 is the drawing's top row, and x 2 falls inside the square, now 10 pixels wide.
    EXPECT_EQ(StoredPixel(square.get(), 50, 99), kBluePixel);
    EXPECT_EQ(StoredPixel(square.get(), 50, 0), kBluePixel);
    EXPECT_EQ(StoredPixel(square.get(), 2, 74), kRed);
    EXPECT_EQ(StoredPixel(square.get(), 50, 50), kWhite);

    EXPECT_FALSE(Svg_RenderFirstFrame(u"\\My Documents\\none.svg", 20, 20, kBlue));
}

TEST_F(SvgFilesTest, AZeroSizeFirstFrameLoadsNothing)
{
    CSvgPlayerLib &library = CSvgPlayerLib::Instance();
    // The library object is shared by the whole process, so the checks below mean something only
    // if no earlier test left it loaded.
    ASSERT_FALSE(library.IsLoaded());
    const std::u16string path = Place("corner.svg", kCornerSquare);
    // A side of zero or less is refused before the library is touched, even though the file itself
    // is good.
    EXPECT_EQ(Svg_RenderFirstFrame(path.c_str(), 0, 100, kBlue), nullptr);
    EXPECT_EQ(Svg_RenderFirstFrame(path.c_str(), 100, -1, kBlue), nullptr);
    EXPECT_FALSE(library.IsLoaded());
    // The same file at a usable size does load the library, which stays loaded after the call
    // returns.
    DibPtr dib(Svg_RenderFirstFrame(path.c_str(), 10, 10, kBlue));
    EXPECT_TRUE(dib);
    EXPECT_TRUE(library.IsLoaded());
}

TEST_F(SvgFilesTest, PackedCopyIsCleanXmlThatRendersTheSame)
{
    // The source carries what packing has to remove: a comment and a DOCTYPE. The circle's colour
    // is defined only in that DOCTYPE, so dropping it without first replacing &fill; would lose
    // the colour.
    const std::string source = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [<!ENTITY fill \"red\">]>\n"
                               "<!-- drawn by hand -->\n<?style sheet?>\n" +
                               MovingSquare("<circle cx=\"150\" cy=\"20\" r=\"10\" fill=\"&fill;\"/>");
    const std::u16string from = Place("source.svg", source);
    const std::u16string to = u"\\My Documents\\packed.svg";

    EXPECT_FALSE(Svg_PackFile(from.c_str(), to.c_str()));  // the library is not loaded yet
    // Packing does not load the library by itself; creating the shared view does. From here on a
    // failure is due to the file.
    ASSERT_NE(CSvgView::GetInstance(nullptr), nullptr);
    EXPECT_FALSE(Svg_PackFile(u"\\My Documents\\none.svg", to.c_str()));
    ASSERT_TRUE(Svg_PackFile(from.c_str(), to.c_str()));

    const std::string packed = device.ReadFile("My Documents/packed.svg");
    EXPECT_EQ(packed.find("<!--"), std::string::npos);
    EXPECT_EQ(packed.find("DOCTYPE"), std::string::npos);
    // xmllint exits with 0 only for well-formed XML; --nonet keeps it from fetching anything over
    // the network.
    EXPECT_EQ(std::system(("xmllint --noout --nonet '" + Host("packed.svg") + "'").c_str()), 0);

    DibPtr before(Svg_RenderFirstFrame(from.c_str(), 200, 100, kBlue));
    DibPtr after(Svg_RenderFirstFrame(to.c_str(), 200, 100, kBlue));
    ASSERT_TRUE(before && after);
    // A row takes 200 * 3 = 600 bytes, already a multiple of 4, so the comparison covers 60000
    // bytes with no padding among them.
    const size_t bytes = Dib_RowBytes(200, 24) * 100;
    EXPECT_EQ(std::memcmp(Dib_GetBits(before.get()), Dib_GetBits(after.get()), bytes), 0);
    // Stored row 79 is y 20, so this is the centre of the circle at (150, 20).
    EXPECT_EQ(StoredPixel(after.get(), 150, 79), kRed);  // the entity's colour came along
}

class DispatcherTest : public SvgTest {
protected:
    // A 2 s 176x144 video in the given container.
    std::u16string MakeVideo(const std::string &name)
    {
        // Written before ffmpeg runs, because ffmpeg writes straight to the host path and does not
        // create a missing folder.
        device.WriteFile("My Documents/keep", "");
        const std::string command = "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=176x144:rate=10:duration=2 "
                                    "-c:v mpeg4 '" + Host(name) + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return u"\\My Documents\\" + Widen(name);
    }
};

TEST_F(DispatcherTest, DrawingsAndVideosAnswerInfoAndDecode)
{
    struct Case {
        std::u16string path;
        SIZE size;
        SIZE box;
        SIZE decoded;
    };
    // Each row gives the file, its own size, the box offered and the size expected back. Shape is
    // kept: 176x144 in a 100x100 box is limited by its width, and 144 * 100 / 176 = 81.8 gives 82.
    const Case cases[] = {
        {Place("moving.svg", MovingSquare()), {200, 100}, {100, 100}, {100, 100}},
        {MakeVideo("clip.3gp"), {176, 144}, {88, 72}, {88, 72}},
        {MakeVideo("clip.mp4"), {176, 144}, {100, 100}, {100, 82}},
        {MakeVideo("clip.3g2"), {176, 144}, {176, 144}, {176, 144}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        // Each file is asked for twice, with the type its extension gives and with a fixed other
        // value; both must give the same answers.
        for (MEDIA_TYPE type : {Media_TypeFromExtension(c.path.c_str(), FALSE), MEDIA_TYPE(0xFFFF0000)}) {
            SIZE size{};
            int bpp = 0;
            ASSERT_TRUE(Image_GetFileInfo(c.path.c_str(), &size, &bpp, type));
            EXPECT_EQ(size.cx, c.size.cx);
            EXPECT_EQ(size.cy, c.size.cy);
            EXPECT_EQ(bpp, 24);
            // The decoder writes the final size back into the box, so each pass starts from a
            // fresh copy.
            SIZE box = c.box;
            DibPtr dib(Image_DecodeFile(c.path.c_str(), &box, type, IMAGE_BACKGROUND_WHITE));
            ASSERT_TRUE(dib);
            EXPECT_EQ(dib->header.biWidth, c.decoded.cx);
            EXPECT_EQ(dib->header.biHeight, c.decoded.cy);
            EXPECT_EQ(box.cx, c.decoded.cx);
            EXPECT_EQ(box.cy, c.decoded.cy);
        }
    }
    // The type passed in matches the extension but not the content, so the dispatcher must fail on
    // what the file holds.
    const std::u16string broken = Place("broken.3gp", "not a video");
    SIZE size{}, box{88, 72};
    EXPECT_FALSE(Image_GetFileInfo(broken.c_str(), &size, nullptr, MEDIA_TYPE_3GPP));
    EXPECT_FALSE(Image_DecodeFile(broken.c_str(), &box, MEDIA_TYPE_3GPP, IMAGE_BACKGROUND_WHITE));
    EXPECT_FALSE(Image_GetFileInfo(Place("broken.svg", "<html/>").c_str(), &size, nullptr, MEDIA_TYPE_SVG));
}

// A box larger than the decode budget is shrunk to it, keeping its shape:
// the drawing fills what the budget allows, not the gigabyte asked for.
TEST_F(DispatcherTest, ADrawingFillsABoxKeptWithinTheBudget)
{
    const std::u16string path = Place("corner.svg", kCornerSquare);
    SIZE box{20000, 10000};
    DibPtr dib(Image_DecodeFile(path.c_str(), &box, MEDIA_TYPE_SVG, IMAGE_BACKGROUND_WHITE));
    ASSERT_TRUE(dib);
    // The 2:1 shape survives: 5792 x 2896 is 16,773,632 pixels, against 200 million asked for.
    EXPECT_EQ(box.cx, 5792);
    EXPECT_EQ(box.cy, 2896);
    EXPECT_LE(int64_t(box.cx) * box.cy, GLIMRA_MAX_PIXELS);
    EXPECT_EQ(dib->header.biWidth, box.cx);
    EXPECT_EQ(dib->header.biHeight, box.cy);
    // The scale is 5792 / 200 = 28.96, which makes the square about 579 pixels wide. Stored row
    // box.cy - 10 is the tenth from the top, so x 10 is inside the square and x 1000 is beyond it.
    EXPECT_EQ(StoredPixel(dib.get(), 10, box.cy - 10), kRed);   // the square, scaled with the drawing
    EXPECT_EQ(StoredPixel(dib.get(), 1000, box.cy - 10), kWhite);
}

}  // namespace
}  // namespace svgt
