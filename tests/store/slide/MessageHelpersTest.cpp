// The date a composed message is stamped with, and whether any of its parts
// is a DRM file.
#include "SlideFixture.h"

#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "platform/testing.h"

namespace slide_test {
namespace {

TEST_F(SlideTest, TheDateStampIsTheLocalTimeWithoutCdmaTimeStamps)
{
    const struct {
        DWORD cdmaTimeStamps;
        DWORD multiNetwork;
        DWORD seconds;
    } cases[] = {
        {0, 0, 1700000000},
        {0, 1, 1700003600},
        {1, 1, 1700007200},  // on, but the phone is on its GSM network
    };
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_LAST_SCANNED_NETWORK_TYPE, 0, FALSE));
    for (const auto &c : cases) {
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_CDMA_TIME_STAMP, c.cdmaTimeStamps, FALSE));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_MULTI_NETWORK_FLAG, c.multiNetwork, FALSE));
        SetNow(c.seconds);
        EXPECT_TRUE(Msg_StampDate(m_message.get()));
        EXPECT_EQ(m_message->GetProps()->GetDate(), c.seconds);
    }
    EXPECT_FALSE(Msg_StampDate(nullptr));
}

TEST_F(SlideTest, AnyDrmPartOfASlideShowMarksItProtected)
{
    const std::string container = Test_BuildDrmContainer("image/jpeg", "cid:pic-1@example.com", "", "jpeg bytes");
    for (const char *name : {"a.txt", "b.jpg", "c.amr"})
        ASSERT_NE(nullptr, m_model->AddFile(Source(name, "plain").c_str(), MEDIA_TYPE_JPEG)) << name;
    ASSERT_NE(nullptr, m_model->AddFile(Source("locked.jpg", container).c_str(), MEDIA_TYPE_JPEG));

    // Without slides the show is empty, whatever its parts hold.
    EXPECT_FALSE(Msg_HasProtectedPart(m_folder.c_str(), m_model.get()));

    MMS_SLIDE *slide = nullptr;
    ASSERT_TRUE(m_model->InsertSlide(-1, 0, &slide));
    EXPECT_TRUE(Msg_HasProtectedPart(m_folder.c_str(), m_model.get()));
    EXPECT_TRUE(Msg_HasProtectedPart(nullptr, m_model.get()));
    EXPECT_FALSE(Msg_HasProtectedPart(m_folder.c_str(), nullptr));

    // The same show with plain parts only.
    StartNewMessage();
    ASSERT_TRUE(m_model->InsertSlide(-1, 0, &slide));
    ASSERT_NE(nullptr, m_model->AddFile(Source("d.jpg", "plain").c_str(), MEDIA_TYPE_JPEG));
    EXPECT_FALSE(Msg_HasProtectedPart(m_folder.c_str(), m_model.get()));
}

}  // namespace
}  // namespace slide_test
