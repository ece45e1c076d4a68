// The picture loaders Corvane hands the forms: a protected picture or video,
// and a kind without a format of its own, are read by the type their name
// gives, whatever type the caller passed.
#include "PictureFixtures.h"
#include "core/media/DrmChecks.h"
#include "media/DrmImage.h"
#include "platform/testing.h"

TEST_F(CodecTest, ProtectedPicturesAreLoadedByTheTypeOfTheirName)
{
    ASSERT_TRUE(Convert(device, "-size 40x30 xc:'#00FF00'", "pics/open.png"));
    ASSERT_TRUE(Convert(device, "-size 40x30 xc:'#00FF00'", "pics/locked.png"));
    Test_MarkDrmFile(u"\\pics\\locked.png", 0, -1, 0);
    // A request left behind by an earlier open is reset for the protected one.
    Drm_SetOpenOptions(TRUE, nullptr, TRUE);

    struct Case {
        const char16_t *path;
        MEDIA_TYPE type;
        bool loads;
    } cases[] = {
        {u"\\pics\\locked.png", MEDIA_TYPE_JPEG, true},
        {u"\\pics\\locked.png", MEDIA_TYPE_MP4, true},
        // A sound type is not a protected picture's: it stays as given.
        {u"\\pics\\locked.png", MEDIA_TYPE_AMR, false},
        {u"\\pics\\open.png", MEDIA_TYPE_JPEG, false},
        {u"\\pics\\open.png", MEDIA_TYPE_PNG, true},
        {u"\\pics\\open.png", 0x60001, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.type << " " << (c.path[6] == u'l' ? "locked" : "open"));
        SIZE size{100, 100};
        DibPtr dib(Drm_LoadDibHandle(c.path, &size, c.type));
        EXPECT_EQ(dib != nullptr, c.loads);
        if (dib) {
            EXPECT_EQ(size.cx, 40);
            EXPECT_EQ(PixelAt(dib.get(), 5, 5), 0x00FF00u);
        }
    }
    DRM_CONSUME request = QVR_Global::GetGlobal()->m_DrmConsume;
    EXPECT_EQ(request.flag, 0u);
    EXPECT_EQ(request.count, 0u);
    EXPECT_EQ(request.value, 0u);

    SIZE size{};
    int bpp = 0;
    EXPECT_TRUE(Drm_GetImageInfo(u"\\pics\\locked.png", &size, &bpp, MEDIA_TYPE_JPEG));
    EXPECT_EQ(size.cx, 40);
    EXPECT_EQ(size.cy, 30);
    EXPECT_GT(bpp, 0);
    EXPECT_TRUE(Drm_GetImageInfo(u"\\pics\\open.png", &size, nullptr, MEDIA_TYPE_AMR));
}
