// What a message being composed may hold under each creation mode: files
// judged on their own, files judged against the message they go into, the
// whole message by occasion, and the room a capture has left. Pictures come
// from the project's own encoders; boxes are answered through the automation.
#include <string>

#include "ComposeModelFixture.h"
#include "core/files/FileUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/compose/CreationMode.h"
#include "platform/testing.h"
#include "resources/tessaly_res.h"
#include "store/OperatorProfile.h"
#include "support/ComposeFixtures.h"

namespace creation_mode_test {

constexpr DWORD kRestricted = 0;
constexpr DWORD kWarning = 1;
constexpr DWORD kFree = 2;
constexpr DWORD kHideModeName = 8;

void SetMode(DWORD mode)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_DEFAULT_CREATION_MODE, mode, FALSE));
}

void SetCreationFilter(const char16_t *filter)
{
    ASSERT_TRUE(Config_SetString(SETTING_STRING_CREATION_FILTER, CString(filter), FALSE));
}

void SetClassLimit(int contentClass, DWORD bytes)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_CONTENT_CLASS_LIMIT_BASE + contentClass, bytes, FALSE));
}

class CoreContentTest : public DeviceTest {
protected:
    void SetUp() override
    {
        SetMode(kRestricted);
        SetCreationFilter(u".jpg;.gif;.TXT;");
    }
    std::u16string PutJpeg(const std::string &name, int width, int height)
    {
        const std::u16string path = PutInputFile(device, name, "");
        EncodePicture(path, width, height, MEDIA_TYPE_JPEG, 80, [](int64_t i) { return BYTE(i * 7); });
        return path;
    }
};

TEST_F(CoreContentTest, AnExtensionCountsOnlyAsAWholeEntryOfTheFilter)
{
    const struct {
        const char *name;
        MEDIA_TYPE type;
        BOOL core;
    } cases[] = {
        {"a.txt", MEDIA_TYPE_TEXT, TRUE},  // the filter's letters in any case
        {"b.TxT", MEDIA_TYPE_TEXT, TRUE},
        {"x.jp", MEDIA_TYPE_UNKNOWN, FALSE},  // the start of ".jpg;"
        {"y.t", MEDIA_TYPE_UNKNOWN, FALSE},
        {"z.xt", MEDIA_TYPE_UNKNOWN, FALSE},  // the end of ".txt;"
        {"c.png", MEDIA_TYPE_PNG, FALSE},
        {"noextension", MEDIA_TYPE_TEXT, FALSE},
        {"dot.", MEDIA_TYPE_TEXT, FALSE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string path = PutInputFile(device, c.name, "text");
        EXPECT_EQ(CreationMode_IsCoreContentFile(path.c_str(), c.type), c.core);
    }
}

TEST_F(CoreContentTest, APictureMustFit640By480EitherWayUp)
{
    const struct {
        int width, height;
        BOOL core;
    } cases[] = {
        {640, 480, TRUE}, {480, 640, TRUE}, {800, 600, FALSE}, {641, 480, FALSE},
        {640, 481, FALSE}, {481, 641, FALSE}, {100, 100, TRUE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const std::u16string path = PutJpeg("p.jpg", c.width, c.height);
        EXPECT_EQ(CreationMode_IsCoreContentFile(path.c_str(), MEDIA_TYPE_JPEG), c.core);
    }
    const std::u16string broken = PutInputFile(device, "broken.jpg", "not a picture");
    EXPECT_FALSE(CreationMode_IsCoreContentFile(broken.c_str(), MEDIA_TYPE_JPEG)) << "a size that cannot be read";
}

TEST_F(CoreContentTest, AProtectedFileIsNotCoreContentAndFreeModeTakesEverything)
{
    const std::u16string jpeg = PutJpeg("plain.jpg", 64, 48);
    const std::string bytes = device.ReadFile("My Documents/in/plain.jpg");
    const std::u16string locked =
        PutInputFile(device, "locked.jpg", Test_BuildDrmContainer("image/jpeg", "cid:locked", "", bytes));
    EXPECT_TRUE(CreationMode_IsCoreContentFile(jpeg.c_str(), MEDIA_TYPE_JPEG));
    EXPECT_FALSE(CreationMode_IsCoreContentFile(locked.c_str(), MEDIA_TYPE_JPEG));

    SetMode(kFree);
    EXPECT_TRUE(CreationMode_IsCoreContentFile(locked.c_str(), MEDIA_TYPE_JPEG));
    EXPECT_TRUE(CreationMode_IsCoreContentFile(u"\\missing.exe", MEDIA_TYPE_UNKNOWN));
}

class CreationModeTest : public ComposeModelTest {
protected:
    void SetUp() override
    {
        ComposeModelTest::SetUp();
        SetMode(kRestricted);
        SetCreationFilter(u".jpg;.gif;");
    }

    // Inserts into the current slide, answering any box with the button.
    BOOL Insert(const std::u16string &path, int button = IDOK, BOOL add = FALSE)
    {
        AnswerBoxes(button);
        return CreationMode_CheckInsert(path.c_str(), MEDIA_TYPE_JPEG, m_model.get(), Form(), add);
    }
    // The one box shown since the last answer set.
    std::u16string OnlyBox()
    {
        EXPECT_EQ(m_boxes.size(), 1u);
        return m_boxes.empty() ? u"<none>" : m_boxes.back().text;
    }
};

TEST_F(CreationModeTest, FreeModeAcceptsAnyFileWithoutAWord)
{
    SetMode(kFree);
    AddSlide();
    AnswerBoxes(IDOK);
    EXPECT_EQ(CreationMode_CheckNewFile(u"\\none.png", MEDIA_TYPE_PNG, m_model.get(), FALSE), CREATION_ACCEPTABLE);
    EXPECT_TRUE(CreationMode_CheckInsert(u"\\none.png", MEDIA_TYPE_PNG, m_model.get(), Form(), FALSE));
    EXPECT_TRUE(m_boxes.empty());

    SetMode(kRestricted);
    EXPECT_EQ(CreationMode_CheckNewFile(u"\\none.png", MEDIA_TYPE_PNG, m_model.get(), FALSE), CREATION_NOT_CORE);
    EXPECT_EQ(CreationMode_CheckNewFile(u"", MEDIA_TYPE_PNG, m_model.get(), FALSE), CREATION_ACCEPTABLE);
    EXPECT_EQ(CreationMode_CheckNewFile(u"\\none.png", MEDIA_TYPE_PNG, nullptr, FALSE), CREATION_ACCEPTABLE);
}

TEST_F(CreationModeTest, RestrictedModeRefusesWhatIsNotCoreContentOrTooLarge)
{
    AddSlide();
    const std::u16string big = Jpeg("big.jpg", 800, 600);
    const std::u16string landscape = Jpeg("landscape.jpg", 640, 480);
    const std::u16string portrait = Jpeg("portrait.jpg", 480, 640);
    const std::u16string png = PutInputFile(device, "p.png", "png bytes");

    EXPECT_FALSE(Insert(big));
    EXPECT_EQ(OnlyBox(), Text(IDS_CREATION_INSERT_NOT_CORE));
    EXPECT_FALSE(Insert(png));
    EXPECT_EQ(OnlyBox(), Text(IDS_CREATION_INSERT_NOT_CORE));
    for (const char *name : {"x.jp", "y.t"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Insert(PutInputFile(device, name, "bytes")));
        EXPECT_EQ(OnlyBox(), Text(IDS_CREATION_INSERT_NOT_CORE));
    }
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_HIDE_DLG_CONTROL, kHideModeName, FALSE));
    EXPECT_FALSE(Insert(big));
    EXPECT_EQ(OnlyBox(), Text(IDS_CREATION_INSERT_NOT_CORE_PLAIN));

    for (const std::u16string &path : {landscape, portrait}) {
        SetClassLimit(2, 102400);
        EXPECT_TRUE(Insert(path));
        EXPECT_TRUE(m_boxes.empty());
        // Just too small for the message with the picture in it.
        SetClassLimit(2, m_model->GetMessageSize() + File_GetSize(path.c_str()) - 1);
        EXPECT_FALSE(Insert(path));
        EXPECT_EQ(OnlyBox(), Text(IDS_CREATION_INSERT_TOO_LARGE));
    }
}

TEST_F(CreationModeTest, WarningModeInsertsOnYes)
{
    SetMode(kWarning);
    AddSlide();
    const std::u16string png = PutInputFile(device, "p.png", "png bytes");
    EXPECT_TRUE(Insert(png, IDYES));
    EXPECT_EQ(OnlyBox(), Text(IDS_CREATION_ASK_INSERT_NOT_CORE));
    EXPECT_EQ(m_boxes.back().flags & 0xF, UINT(MB_YESNO));
    EXPECT_FALSE(Insert(png, IDNO));

    const std::u16string jpeg = Jpeg("a.jpg", 320, 240);
    SetClassLimit(2, 1000);
    EXPECT_FALSE(Insert(jpeg, IDNO));
    EXPECT_EQ(OnlyBox(), Text(IDS_CREATION_ASK_INSERT_TOO_LARGE));
    EXPECT_TRUE(Insert(jpeg, IDYES));
}

TEST_F(CreationModeTest, AReplacedPictureNoLongerCountsUnlessAnotherSlideSharesIt)
{
    MMS_SLIDE *first = AddSlide();
    const std::u16string old = PartJpeg("old.jpg", 160, 120);
    Put(first, old);
    const std::u16string bigger = Jpeg("bigger.jpg", 640, 480);
    const DWORD oldBytes = File_GetSize(old.c_str());
    const DWORD newBytes = File_GetSize(bigger.c_str());
    ASSERT_GT(newBytes, oldBytes);

    // Room for the new picture only once the old one is gone.
    SetClassLimit(2, m_model->GetMessageSize() - oldBytes + newBytes);
    EXPECT_EQ(CreationMode_CheckNewFile(bigger.c_str(), MEDIA_TYPE_JPEG, m_model.get(), FALSE), CREATION_ACCEPTABLE);
    EXPECT_EQ(CreationMode_CheckNewFile(bigger.c_str(), MEDIA_TYPE_JPEG, m_model.get(), TRUE), CREATION_TOO_LARGE)
        << "added beside it, the old picture stays";

    // The same file on a second slide shares the part, which then stays.
    MMS_SLIDE *second = AddSlide();
    Put(second, old);
    SetClassLimit(2, m_model->GetMessageSize() - oldBytes + newBytes);
    EXPECT_EQ(CreationMode_CheckNewFile(bigger.c_str(), MEDIA_TYPE_JPEG, m_model.get(), FALSE), CREATION_TOO_LARGE);
}

TEST_F(CreationModeTest, AFileAlreadyInTheMessageAddsNoBytes)
{
    MMS_SLIDE *first = AddSlide();
    const std::u16string shared = PartJpeg("shared.jpg", 320, 240);
    Put(first, shared);
    AddSlide();
    SetClassLimit(2, m_model->GetMessageSize());
    EXPECT_EQ(CreationMode_CheckNewFile(shared.c_str(), MEDIA_TYPE_JPEG, m_model.get(), FALSE), CREATION_ACCEPTABLE);
    const std::u16string other = Jpeg("other.jpg", 320, 240);
    EXPECT_EQ(CreationMode_CheckNewFile(other.c_str(), MEDIA_TYPE_JPEG, m_model.get(), FALSE), CREATION_TOO_LARGE);
}

TEST_F(CreationModeTest, TheOtherPartsRaiseTheContentClass)
{
    // A sound makes the message video rich: its limit, not the picture's.
    MMS_SLIDE *slide = AddSlide();
    SetCreationFilter(u".jpg;.amr;");
    Put(slide, PutInputFile(device, "voice.amr", std::string("#!AMR\n") + std::string(2000, '\x04')));
    const std::u16string jpeg = Jpeg("a.jpg", 320, 240);
    const DWORD withPicture = m_model->GetMessageSize() + File_GetSize(jpeg.c_str());
    SetClassLimit(2, withPicture - 1);
    SetClassLimit(3, withPicture);
    EXPECT_EQ(CreationMode_CheckNewFile(jpeg.c_str(), MEDIA_TYPE_JPEG, m_model.get(), FALSE), CREATION_ACCEPTABLE);
    SetClassLimit(3, withPicture - 1);
    EXPECT_EQ(CreationMode_CheckNewFile(jpeg.c_str(), MEDIA_TYPE_JPEG, m_model.get(), FALSE), CREATION_TOO_LARGE);
}

TEST_F(CreationModeTest, AWholeMessageIsRefusedWithItsOccasionsText)
{
    MMS_SLIDE *slide = AddSlide();
    SetCreationFilter(u".jpg;.txt;");
    Put(slide, PartFile("p.png", "png bytes"));
    CMsgContent *content = m_model->GetContent();
    const DWORD small = 100;
    const DWORD huge = 10000000;
    const struct {
        int occasion;
        UINT notCore, notCorePlain, tooLarge;
    } cases[] = {
        {CREATION_OCCASION_SAVE_TEMPLATE, IDS_CREATION_SAVE_TEMPLATE_NOT_CORE,
         IDS_CREATION_SAVE_TEMPLATE_NOT_CORE_PLAIN, IDS_CREATION_SAVE_TEMPLATE_TOO_LARGE},
        {CREATION_OCCASION_APPLY_TEMPLATE, IDS_CREATION_APPLY_TEMPLATE_NOT_CORE,
         IDS_CREATION_APPLY_TEMPLATE_NOT_CORE_PLAIN, IDS_CREATION_APPLY_TEMPLATE_TOO_LARGE},
        {CREATION_OCCASION_REQUEST, IDS_CREATION_REQUEST_NOT_CORE, IDS_CREATION_REQUEST_NOT_CORE_PLAIN,
         IDS_CREATION_REQUEST_TOO_LARGE},
        {CREATION_OCCASION_SAVE_DRAFT, IDS_CREATION_DRAFT_NOT_CORE, IDS_CREATION_DRAFT_NOT_CORE_PLAIN,
         IDS_CREATION_DRAFT_TOO_LARGE},
        {CREATION_OCCASION_SEND, IDS_CREATION_SEND_NOT_CORE, IDS_CREATION_SEND_NOT_CORE_PLAIN,
         IDS_CREATION_SEND_TOO_LARGE},
        {9, IDS_CREATION_REQUEST_NOT_CORE, IDS_CREATION_REQUEST_NOT_CORE_PLAIN, IDS_CREATION_REQUEST_TOO_LARGE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.occasion);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_HIDE_DLG_CONTROL, 0, FALSE));
        AnswerBoxes(IDOK);
        EXPECT_FALSE(CreationMode_CheckMessageLimits(content, m_folder, small, Form(), c.occasion));
        EXPECT_FALSE(CreationMode_CheckMessageLimits(content, m_folder, huge, Form(), c.occasion));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_HIDE_DLG_CONTROL, kHideModeName, FALSE));
        EXPECT_FALSE(CreationMode_CheckMessageLimits(content, m_folder, small, Form(), c.occasion));
        ASSERT_EQ(m_boxes.size(), 3u);
        EXPECT_EQ(m_boxes[0].text, Text(c.notCore));
        EXPECT_EQ(m_boxes[1].text, Text(c.tooLarge));
        EXPECT_EQ(m_boxes[2].text, Text(c.notCorePlain));
    }

    SetMode(kWarning);
    AnswerBoxes(IDOK);
    EXPECT_TRUE(CreationMode_CheckMessageLimits(content, m_folder, small, Form(), CREATION_OCCASION_SEND));
    EXPECT_TRUE(CreationMode_CheckMessageLimits(content, m_folder, huge, Form(), CREATION_OCCASION_SEND));
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0].text, Text(IDS_CREATION_WARN_MESSAGE_NOT_CORE));
    EXPECT_EQ(m_boxes[1].text, Text(IDS_CREATION_WARN_MESSAGE_TOO_LARGE));
}

TEST_F(CreationModeTest, AWholeMessageIsJudgedAtItsOwnSizeUnlessOnlyAWarningWouldCome)
{
    MMS_SLIDE *slide = AddSlide();
    Put(slide, PartJpeg("a.jpg", 320, 240));
    AnswerBoxes(IDOK);
    SetClassLimit(2, m_model->GetMessageSize());
    EXPECT_TRUE(CreationMode_CheckMessage(m_model.get(), Form(), FALSE, CREATION_OCCASION_SEND));
    SetClassLimit(2, m_model->GetMessageSize() - 1);
    EXPECT_FALSE(CreationMode_CheckMessage(m_model.get(), Form(), FALSE, CREATION_OCCASION_SEND));
    EXPECT_EQ(OnlyBox(), Text(IDS_CREATION_SEND_TOO_LARGE));

    SetMode(kWarning);
    AnswerBoxes(IDOK);
    EXPECT_TRUE(CreationMode_CheckMessage(m_model.get(), Form(), TRUE, CREATION_OCCASION_SEND));
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_TRUE(CreationMode_CheckMessage(m_model.get(), Form(), FALSE, CREATION_OCCASION_SEND));
    EXPECT_EQ(OnlyBox(), Text(IDS_CREATION_WARN_MESSAGE_TOO_LARGE));
    EXPECT_TRUE(CreationMode_CheckMessage(nullptr, Form(), FALSE, CREATION_OCCASION_SEND));
}

TEST_F(CreationModeTest, AFileIsFoundAsTheCurrentPictureOrElsewhere)
{
    MMS_SLIDE *first = AddSlide();
    const std::u16string elsewhere = PartJpeg("elsewhere.jpg", 32, 24);
    Put(first, elsewhere);
    MMS_SLIDE *second = AddSlide();
    const std::u16string current = PartJpeg("current.jpg", 32, 24);
    Put(second, current);
    std::u16string otherCase = current;
    otherCase.back() = u'G';

    const struct {
        std::u16string path;
        int found;
    } cases[] = {
        {current, 2}, {elsewhere, 1}, {otherCase, 0}, {u"\\My Documents\\in\\none.jpg", 0}, {u"", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        EXPECT_EQ(Msg_FindPartByName(c.path.c_str(), m_model.get()), c.found);
    }
    m_model->m_nCurrentSlide = 0;
    EXPECT_EQ(Msg_FindPartByName(current.c_str(), m_model.get()), 1);
    m_model->m_nCurrentSlide = 5;
    EXPECT_EQ(Msg_FindPartByName(current.c_str(), m_model.get()), 0) << "no current slide";
}

TEST_F(CreationModeTest, OnlyASingleUseOfASourcesPartIsDeducted)
{
    MMS_SLIDE *slide = AddSlide();
    const std::u16string jpeg = PartJpeg("a.jpg", 32, 24);
    Put(slide, jpeg);
    MMS_PART *part = slide->media[SLIDE_SLOT_IMAGE]->part;
    const DWORD bytes = File_GetSize(jpeg.c_str());
    DWORD size = 100000;
    EXPECT_EQ(Msg_DeductReplacedPartSize(m_folder, &m_model->GetSources(), part, &size), part);
    EXPECT_EQ(size, 100000 - bytes);

    MMS_PART stranger{};
    stranger.type = part->type;
    stranger.refCount = 1;
    size = 100000;
    EXPECT_EQ(Msg_DeductReplacedPartSize(m_folder, &m_model->GetSources(), &stranger, &size), nullptr);
    part->refCount = 2;
    EXPECT_EQ(Msg_DeductReplacedPartSize(m_folder, &m_model->GetSources(), part, &size), nullptr);
    EXPECT_EQ(size, 100000u);
    part->refCount = 1;
}

// The room a capture has left, with the maximum send size at 307200.
class CaptureRoomTest : public ComposeModelTest {
protected:
    void SetUp() override
    {
        ComposeModelTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(SaveGsmMaxSendSize(kMaximum));
        ASSERT_EQ(Config_GetMaxSendSize(), kMaximum);
    }
    static constexpr DWORD kMaximum = 307200;
};

TEST_F(CaptureRoomTest, TheRoomIsWhatTheMaximumLeavesAndNothingAtOrOverIt)
{
    const struct {
        DWORD size;
        DWORD ratio;
        DWORD photo, video;
        BOOL photoOk, videoOk;
    } cases[] = {
        {107200, 80, 200000, 160000, TRUE, TRUE},
        {107200, DWORD(-1), 200000, 190000, TRUE, TRUE},  // unset: 95 percent
        {107200, 200, 200000, 190000, TRUE, TRUE},
        {307200, 80, 0, 0, FALSE, FALSE},
        {400000, 80, 0, 0, FALSE, FALSE},  // over the limit: no wrapped-round budget
        {kMaximum - 10240, 95, 10240, 9728, TRUE, FALSE},
        {kMaximum - 10239, 95, 10239, 9727, FALSE, FALSE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " at " << int(c.ratio));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_VIDEO_FILE_RATIO, c.ratio, FALSE));
        DWORD photo = 1, video = 1;
        EXPECT_EQ(Room_ForPhoto(c.size, &photo), c.photoOk);
        EXPECT_EQ(Room_ForVideo(c.size, &video), c.videoOk);
        EXPECT_EQ(photo, c.photo);
        EXPECT_EQ(video, c.video);
    }

    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_CAMERA_DISABLING_CONDITIONS, 1, FALSE));
    DWORD room = 0;
    EXPECT_FALSE(Room_ForPhoto(107200, &room)) << "the camera is disabled";
    EXPECT_EQ(room, 200000u);
    EXPECT_FALSE(Room_ForVideo(107200, &room));
}

TEST_F(CaptureRoomTest, TheModelsRoomLeavesOutTheCurrentPictureOrVideo)
{
    MMS_SLIDE *slide = AddSlide();
    const std::u16string jpeg = PartJpeg("a.jpg", 64, 48);
    const DWORD empty = m_model->GetMessageSize();
    Put(slide, jpeg);
    const DWORD withPicture = m_model->GetMessageSize();
    ASSERT_GT(withPicture, empty);

    DWORD room = 0;
    EXPECT_TRUE(SlideModel_GetPhotoRoom(m_model.get(), &room));
    EXPECT_EQ(room, kMaximum - (withPicture - File_GetSize(jpeg.c_str())));
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_VIDEO_FILE_RATIO, 50, FALSE));
    EXPECT_TRUE(SlideModel_GetVideoRoom(m_model.get(), &room));
    EXPECT_EQ(room, (kMaximum - (withPicture - File_GetSize(jpeg.c_str()))) / 2);

    AddSlide();
    EXPECT_TRUE(SlideModel_GetPhotoRoom(m_model.get(), &room));
    EXPECT_EQ(room, kMaximum - m_model->GetMessageSize()) << "an empty slide replaces nothing";
    EXPECT_FALSE(SlideModel_GetPhotoRoom(nullptr, &room));
    EXPECT_EQ(room, 0u);
}

}  // namespace creation_mode_test
