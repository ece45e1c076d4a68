// What the forms decide about a media file before inserting or showing it:
// the size and length checks, a video without pictures offered as a sound
// (over the fake engine, answered through the automation), previews and
// shrunk pictures made by the project's own encoders.
#include <cstdlib>
#include <string>
#include <vector>

#include "core/files/FileUtils.h"
#include "core/framework/Global.h"
#include "core/media/DrmChecks.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/MediaHelpers.h"
#include "FormDialogFixture.h"
#include "media/ImageDispatch.h"
#include "media/MediaEngine.h"
#include "platform/testing.h"
#include "resources/tessaly_res.h"
#include "support/ComposeFixtures.h"

namespace media_helpers_test {

TEST(MediaSizeChecks, APictureExceedsABoxOnlyWhenItFitsNeitherWay)
{
    // A picture fits when it fits as it is or turned by 90 degrees, and an equal side still fits.
    // 201 x 100 fails in 100 x 200 both ways: 201 > 100 upright and 201 > 200 turned. 150 x 150
    // fails since turning changes nothing and 150 > 100.
    const struct {
        int width, height, maxWidth, maxHeight;
        BOOL exceeds;
    } cases[] = {
        {200, 100, 100, 200, FALSE},  // fits when turned
        {100, 200, 100, 200, FALSE},
        {100, 200, 200, 100, FALSE},
        {201, 100, 100, 200, TRUE},
        {150, 150, 100, 200, TRUE},
        {640, 480, 640, 480, FALSE},
        {641, 480, 640, 480, TRUE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " in " << c.maxWidth << "x" << c.maxHeight);
        EXPECT_EQ(Image_ExceedsSize(c.width, c.height, c.maxWidth, c.maxHeight), c.exceeds);
    }
}

TEST(MediaSizeChecks, ARecordingsLengthFollowsItsSize)
{
    // With format TRUE the length is the size divided by 160: 320000 gives 2000 ms, and 80000
    // gives 500, raised to 1000. With FALSE there is no least length, and time comes in whole
    // steps of 20 ms: 264 bytes hold one step, while 263 hold none.
    const struct {
        DWORD size;
        BOOL format;
        DWORD ms;
    } cases[] = {
        {80000, TRUE, 1000},  // 500 raised to the least length
        {320000, TRUE, 2000},
        {0, TRUE, 1000},
        {929, FALSE, 400},
        {264, FALSE, 20},
        {263, FALSE, 0},
        // Shorter than its header: an empty or broken recording, not 2^32 ms.
        {228, FALSE, 0},
        {0, FALSE, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " format " << c.format);
        EXPECT_EQ(Record_EstimateDuration(c.size, c.format), c.ms);
    }
}

using ContentClassTest = DeviceTest;

TEST_F(ContentClassTest, ASizeFitsUpToItsClassLimitAndAlwaysInFreeMode)
{
    // Mode 0 enforces the limits. Each class from 1 to 3 is tried at its limit and one byte above
    // it: 30720, 102400 and 307200. Classes 0 and 4 have no limit to fit, so even a size of 0 is
    // refused there.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_DEFAULT_CREATION_MODE, 0, FALSE));
    const struct {
        DWORD size;
        int contentClass;
        BOOL fits;
    } cases[] = {
        {30720, 1, TRUE}, {30721, 1, FALSE}, {102400, 2, TRUE}, {102401, 2, FALSE},
        {307200, 3, TRUE}, {307201, 3, FALSE}, {0, 0, FALSE}, {0, 4, FALSE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " class " << c.contentClass);
        EXPECT_EQ(Msg_FitsContentClass(c.size, c.contentClass), c.fits);
    }
    // The setting for class 1 sits at the base plus 1. From here its limit is 100, which is why
    // the later mode checks use class 3, whose 307200 still stands.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_CONTENT_CLASS_LIMIT_BASE + 1, 100, FALSE));
    EXPECT_FALSE(Msg_FitsContentClass(101, 1)) << "the limit is read from the setting";

    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_DEFAULT_CREATION_MODE, 1, FALSE));
    EXPECT_FALSE(Msg_FitsContentClass(307201, 3)) << "warning mode checks too";
    // Mode 2 skips the check altogether: the largest DWORD fits, and so does class 0, which mode 0
    // refuses for any size in the table.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_DEFAULT_CREATION_MODE, 2, FALSE));
    EXPECT_TRUE(Msg_FitsContentClass(0xFFFFFFFF, 3));
    EXPECT_TRUE(Msg_FitsContentClass(5, 0));
}

// The shared video engine is the fake, which reads every video as 320 x 240
// or, with FAKE_ENGINE_NO_PICTURE, as a sound only.
class SoundOnlyVideoTest : public FormDialogTest {
protected:
    void SetUp() override
    {
        FormDialogTest::SetUp();
        // These variables belong to the whole process, not to the fixture. The path leads the
        // module lookup to the fake engine, and the two others are cleared so that neither a
        // setting nor a journal from an earlier test is taken for this one's.
        setenv("TESSALY_MODULE_PATH", (std::string(TESSALY_LIB_DIR) + "/fakes/media_engine").c_str(), 1);
        unsetenv("FAKE_ENGINE_NO_PICTURE");
        unsetenv("FAKE_ENGINE_JOURNAL");
    }
    void TearDown() override
    {
        // The shared engine is released first, while the path and the module hiding it was loaded
        // under still hold. Only then are those undone, so the next test starts with no engine
        // loaded.
        QVR_Global::UninitVideoInstance();
        Test_HideModule(nullptr);
        unsetenv("TESSALY_MODULE_PATH");
        unsetenv("FAKE_ENGINE_NO_PICTURE");
        unsetenv("FAKE_ENGINE_JOURNAL");
        FormDialogTest::TearDown();
    }

    // Answers the question with the button and records what it showed.
    void AnswerWith(int button)
    {
        // The responder must be in place before the call under test, because the question is modal
        // and the call returns only after the answer. A case without a question leaves its
        // responder unused, so old ones are cleared before a new one is queued. The button is
        // captured by value since the step runs after this function has returned.
        m_questions.clear();
        Auto_ClearResponders();
        Steps({[this, button](const AUTO_MODAL &modal) {
            m_questions.push_back(modal);
            return Press(button);
        }});
    }

    std::vector<AUTO_MODAL> m_questions;
};

bool HasButton(const AUTO_MODAL &modal, int id)
{
    for (const AUTO_BUTTON &button : modal.buttons)
        if (button.id == id)
            return true;
    return false;
}

TEST_F(SoundOnlyVideoTest, AConfirmedVideoWithoutPicturesBecomesTheMatchingSound)
{
    // Has to be set before the call that asks the engine about the video.
    setenv("FAKE_ENGINE_NO_PICTURE", "1", 1);
    const struct {
        MEDIA_TYPE video;
        MEDIA_TYPE sound;
    } cases[] = {
        {MEDIA_TYPE_3GPP, MEDIA_TYPE_3GPP_SOUND},   // 5 -> 11
        {MEDIA_TYPE_MP4, MEDIA_TYPE_MP4_SOUND},     // 1 -> 12
        {MEDIA_TYPE_MPEG, MEDIA_TYPE_MPEG4_SOUND},  // 4 -> 13
        {MEDIA_TYPE_3G2, MEDIA_TYPE_3G2_SOUND},     // 6 -> 14
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.video);
        AnswerWith(IDC_SOUND_ONLY_VIDEO_YES);
        MEDIA_TYPE type = c.video;
        // The path stays the same for all four types, so the choice of sound follows the type
        // passed in and not the file's extension. The type is both input and output.
        EXPECT_TRUE(Media_ReclassifyAudioOnlyVideo(&type, u"\\My Documents\\clip.3gp", Form()));
        EXPECT_EQ(type, c.sound);
        ASSERT_EQ(m_questions.size(), 1u);
        EXPECT_TRUE(HasButton(m_questions[0], IDC_SOUND_ONLY_VIDEO_YES));
        EXPECT_TRUE(HasButton(m_questions[0], IDCANCEL));
    }
    // SetUp removed this variable, so finding it set shows that the fake engine ran during this
    // test and wrote down its calls.
    const char *journal = std::getenv("FAKE_ENGINE_JOURNAL");
    ASSERT_NE(journal, nullptr);
    EXPECT_NE(std::string(journal).find("Video_GetVideoInfo:71de0:0"), std::string::npos);
}

TEST_F(SoundOnlyVideoTest, AnyOtherAnswerLeavesTheVideo)
{
    setenv("FAKE_ENGINE_NO_PICTURE", "1", 1);
    // Cancelling gives FALSE and keeps the type, yet the question was asked once. That sets it
    // apart from the cases below, where no question appears at all.
    AnswerWith(IDCANCEL);
    MEDIA_TYPE type = MEDIA_TYPE_3GPP;
    EXPECT_FALSE(Media_ReclassifyAudioOnlyVideo(&type, u"\\My Documents\\clip.3gp", Form()));
    EXPECT_EQ(type, MEDIA_TYPE_3GPP);
    EXPECT_EQ(m_questions.size(), 1u);
}

TEST_F(SoundOnlyVideoTest, NoQuestionForPicturesOtherTypesOrWithoutAnEngine)
{
    // Every case has the "yes" answer queued, so a question asked by mistake would be recorded and
    // could change the type. The result does not say whether the type changed: with CDMA on, a
    // video gives TRUE and keeps its type.
    const struct {
        const char *name;
        MEDIA_TYPE type;
        bool noPicture;
        bool hideEngine;
        DWORD cdma;
        BOOL result;
    } cases[] = {
        {"a video with pictures", MEDIA_TYPE_3GPP, false, false, 0, FALSE},
        {"a video subtype never checked", MEDIA_TYPE_WMV, true, false, 0, FALSE},
        {"a picture", MEDIA_TYPE_JPEG, true, false, 0, FALSE},
        {"a sound", MEDIA_TYPE_3GPP_SOUND, true, false, 0, FALSE},
        {"no engine", MEDIA_TYPE_3GPP, true, true, 0, FALSE},
        {"CDMA takes every video as it is", MEDIA_TYPE_3GPP, true, false, 1, TRUE},
        {"CDMA does not make a picture a video", MEDIA_TYPE_JPEG, true, false, 1, FALSE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The shared engine is dropped before the module is hidden or shown again. Otherwise an
        // engine loaded by an earlier case would still answer in the case that is meant to have
        // none.
        QVR_Global::UninitVideoInstance();
        Test_HideModule(c.hideEngine ? u"Engine.dll" : nullptr);
        if (c.noPicture)
            setenv("FAKE_ENGINE_NO_PICTURE", "1", 1);
        else
            unsetenv("FAKE_ENGINE_NO_PICTURE");
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_SUPPORT_CDMA, c.cdma, FALSE));
        AnswerWith(IDC_SOUND_ONLY_VIDEO_YES);
        MEDIA_TYPE type = c.type;
        EXPECT_EQ(Media_ReclassifyAudioOnlyVideo(&type, u"\\My Documents\\clip.3gp", Form()), c.result);
        EXPECT_EQ(type, c.type);
        EXPECT_TRUE(m_questions.empty());
    }
    // CDMA is still on from the last case, and a null type is refused even so.
    EXPECT_FALSE(Media_ReclassifyAudioOnlyVideo(nullptr, u"\\a.3gp", Form()));
}

// Pictures on a device with DRM support on; the pictures are written by
// the project's own encoder.
class PictureFileTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_SUPPORT_DRM, 1, FALSE));
    }

    std::u16string Jpeg(const std::string &name, int width, int height)
    {
        // An empty file is put in place first and the encoder then writes the picture to the same
        // path. The name is widened byte by byte, so it has to be plain ASCII. The pixel bytes run
        // in steps of 7 and wrap at 256, which gives the picture some content.
        device.WriteFile("My Documents/" + name, "");
        std::u16string path = u"\\My Documents\\" + std::u16string(name.begin(), name.end());
        EncodePicture(path, width, height, MEDIA_TYPE_JPEG, 90, [](int64_t i) { return BYTE(i * 7); });
        return path;
    }

    static SIZE SizeOf(const std::u16string &path)
    {
        // Starts at -1 x -1, so a size that was not filled in cannot pass for a real one.
        SIZE size{-1, -1};
        Image_GetFileInfo(path.c_str(), &size, nullptr, MEDIA_TYPE_UNKNOWN);
        return size;
    }
};

TEST_F(PictureFileTest, ALargePictureIsShrunkIntoTheBoxAndASmallOneLeftAlone)
{
    const std::u16string large = Jpeg("large.jpg", 400, 300);
    // The sides keep their ratio and the tighter one decides: 160 / 400 = 0.4 and 160 / 300 =
    // 0.53, so 0.4 is used and 300 becomes 120.
    EXPECT_TRUE(Image_ShrinkPictureFile(large.c_str(), u"\\My Documents\\out.jpg", 160, 160, 80));
    SIZE written = SizeOf(u"\\My Documents\\out.jpg");
    EXPECT_EQ(written.cx, 160);
    EXPECT_EQ(written.cy, 120);
    EXPECT_EQ(SizeOf(large).cx, 400) << "the source stays as it was";

    // A box larger in both directions leaves the picture.
    const std::u16string small = Jpeg("small.jpg", 100, 80);
    // FALSE here means that nothing was written, so a caller has to go on with the source file;
    // there is no copy at the target path.
    EXPECT_FALSE(Image_ShrinkPictureFile(small.c_str(), u"\\My Documents\\small-out.jpg", 160, 120, 80));
    EXPECT_FALSE(File_Exists(u"\\My Documents\\small-out.jpg"));

    // Each row breaks one condition and keeps the others valid. The rows share one target path, so
    // the check after each call also shows that no earlier row left a file behind.
    const struct {
        const char *name;
        LPCWSTR source;
        LPCWSTR target;
        int maxWidth, maxHeight;
    } refused[] = {
        {"empty source", u"", u"\\My Documents\\r.jpg", 10, 10},
        {"no target", large.c_str(), nullptr, 10, 10},
        {"no box", large.c_str(), u"\\My Documents\\r.jpg", 0, 0},
        {"no picture", u"\\My Documents\\missing.jpg", u"\\My Documents\\r.jpg", 10, 10},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(Image_ShrinkPictureFile(r.source, r.target, r.maxWidth, r.maxHeight, 80));
        EXPECT_FALSE(File_Exists(u"\\My Documents\\r.jpg"));
    }
}

TEST_F(PictureFileTest, AProtectedPictureIsNeverReencoded)
{
    const std::u16string locked = Jpeg("locked.jpg", 400, 300);
    Test_MarkDrmFile(locked.c_str(), -1, -1, -1);
    // Makes sure the mark took effect. At 400 x 300 the picture is larger than the box and would
    // be shrunk if it were not protected, so the refusal below comes from the protection.
    ASSERT_NE(Drm_CheckFile(locked.c_str(), FALSE, nullptr), DRM_CHECK_NONE);
    EXPECT_FALSE(Image_ShrinkPictureFile(locked.c_str(), u"\\My Documents\\out.jpg", 160, 120, 80));
    EXPECT_FALSE(File_Exists(u"\\My Documents\\out.jpg"));
}

TEST_F(PictureFileTest, APreviewIsFittedAndAProtectedOneSetsTheOpenRequestFirst)
{
    const std::u16string plain = Jpeg("plain.jpg", 400, 300);
    QVR_Global *global = QVR_Global::GetGlobal();
    // The count of 7 is a value that neither protected case below produces, so any write to the
    // request shows.
    global->m_DrmConsume = DRM_CONSUME{7, 7, 0, 0};
    // The box is input and output: it brings the room available and returns the fitted size. 400 x
    // 300 into 100 x 100 is scaled by 0.25 to 100 x 75.
    SIZE box{100, 100};
    PACKED_DIB *preview = Media_LoadPreviewBitmap(plain.c_str(), &box, FALSE, MEDIA_TYPE_UNKNOWN, 0xFFFFFF);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(box.cx, 100);
    EXPECT_EQ(box.cy, 75);
    Image_FreeDib(preview);
    EXPECT_EQ(global->m_DrmConsume.count, 7u) << "a plain file leaves the request alone";

    const std::u16string locked = Jpeg("locked.jpg", 40, 30);
    Test_MarkDrmFile(locked.c_str(), -1, -1, -1);
    for (BOOL consume : {FALSE, TRUE}) {
        SCOPED_TRACE(consume);
        // Set back to 7 in each round, so the second round cannot pass on what the first one
        // wrote. A preview that consumes leaves the count at 0, one that does not leaves it at 1.
        global->m_DrmConsume = DRM_CONSUME{7, 7, 0, 0};
        SIZE small{100, 100};
        PACKED_DIB *picture = Media_LoadPreviewBitmap(locked.c_str(), &small, consume, MEDIA_TYPE_JPEG, 0xFFFFFF);
        EXPECT_NE(picture, nullptr);
        Image_FreeDib(picture);
        EXPECT_EQ(global->m_DrmConsume.count, consume ? 0u : 1u);
        EXPECT_EQ(global->m_DrmConsume.flag, 0u);
    }
    SIZE none{100, 100};
    EXPECT_EQ(Media_LoadPreviewBitmap(u"\\My Documents\\missing.jpg", &none, TRUE, MEDIA_TYPE_UNKNOWN, 0), nullptr);
}

}  // namespace media_helpers_test
