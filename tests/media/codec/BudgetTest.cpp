// The decode budget on the picture drivers' roads: a small file declaring a
// huge picture is refused, or for JPEG decoded at the reduction that fits,
// quickly and without a large allocation, whatever box the caller asks for.
#include <chrono>

#include "PictureFixtures.h"
#include "media/ImageDispatch.h"
#include "media/ImageRoads.h"
#include "support/AllocationPeak.h"
#include "support/DecodeBombs.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int64_t kBudgetBytes = int64_t(GLIMRA_MAX_PIXELS) * 4;
// What a refused decode may hold on the way: streams, tables, a row.
constexpr int64_t kRefusalBytes = 2 * 1024 * 1024;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class DecodeBudget : public CodecTest {
protected:
    void SetUp() override
    {
        CodecTest::SetUp();
        ASSERT_TRUE(WriteDecodeBombs(device, "pics"));
    }
};

TEST_F(DecodeBudget, PicturesDeclaredOverTheBudgetAreRefusedOnEveryRoad)
{
    struct Case {
        const char16_t *path;
        MEDIA_TYPE type;
        SIZE declared;
    } const cases[] = {
        {u"\\pics\\bomb.wbmp", MEDIA_TYPE_WBMP, {16384, 16384}},
        {u"\\pics\\bomb.png", MEDIA_TYPE_PNG, {10000, 10000}},
        {u"\\pics\\bomb.bmp", MEDIA_TYPE_BMP, {16384, 16384}},
        {u"\\pics\\bomb.gif", MEDIA_TYPE_GIF, {16384, 16384}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path)));
        const Clock::time_point start = Clock::now();
        const AllocationPeak peak;
        SIZE size{};
        // What the file declares is still read (a GIF's size comes from
        // its decoder, which refuses it).
        if (c.type != MEDIA_TYPE_GIF) {
            ASSERT_TRUE(Image_GetFileInfo(c.path, &size, nullptr, c.type));
            EXPECT_EQ(size.cx, c.declared.cx);
            EXPECT_EQ(size.cy, c.declared.cy);
        }
        EXPECT_FALSE(Image_PictureWithinBudget(c.type, c.declared));
        for (SIZE box : {c.declared, SIZE{176, 144}}) {
            EXPECT_EQ(Image_DecodeFile(c.path, &box, c.type, IMAGE_BACKGROUND_WHITE), nullptr);
            EXPECT_FALSE(Image_ResizeFile(u"\\pics\\small", c.path, &box, c.type, 90));
        }
        if (AllocationPeak::Available()) {
            EXPECT_LT(peak.Bytes(), kRefusalBytes);
        }
        EXPECT_LT(SecondsSince(start), 5.0);
    }
}

TEST_F(DecodeBudget, AJpegOverTheBudgetDecodesAtTheReductionThatFits)
{
    SIZE size{};
    ASSERT_TRUE(Image_GetFileInfo(u"\\pics\\bomb.jpg", &size, nullptr, MEDIA_TYPE_JPEG));
    EXPECT_EQ(size.cx, 16000);
    EXPECT_EQ(size.cy, 16000);
    EXPECT_TRUE(Image_PictureWithinBudget(MEDIA_TYPE_JPEG, size));
    struct Case {
        SIZE box;
        SIZE decoded;
    } const cases[] = {
        {{16000, 16000}, {4000, 4000}},  // the whole picture: the quarter the budget allows
        {{176, 144}, {144, 144}},        // a box below the budget: as any JPEG
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.box.cx << "x" << c.box.cy);
        const Clock::time_point start = Clock::now();
        const AllocationPeak peak;
        SIZE box = c.box;
        DibPtr dib(Image_DecodeFile(u"\\pics\\bomb.jpg", &box, MEDIA_TYPE_JPEG, IMAGE_BACKGROUND_WHITE));
        ASSERT_TRUE(dib);
        EXPECT_EQ(box.cx, c.decoded.cx);
        EXPECT_EQ(box.cy, c.decoded.cy);
        EXPECT_EQ(dib->header.biWidth, c.decoded.cx);
        EXPECT_EQ(dib->header.biHeight, c.decoded.cy);
        if (AllocationPeak::Available()) {
            EXPECT_LT(peak.Bytes(), kBudgetBytes);
        }
        EXPECT_LT(SecondsSince(start), 20.0);
    }
}

}  // namespace
