// The picker's process state keeps one folder and file per kind, and one
// rule says whether a capture may be offered for the bytes left.
#include <gtest/gtest.h>

#include <string>

#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/picker/MediaPickerState.h"
#include "forms/picker/MediaView.h"
#include "store/OperatorProfile.h"
#include "support/ComposeFixtures.h"
#include "support/TestDevice.h"

namespace media_picker_state_test {

// Copies the characters out, so the tests compare values and gtest can print both sides.
std::u16string Text(const CString &text)
{
    return static_cast<LPCWSTR>(text);
}

class MediaPickerState : public DeviceTest {
protected:
    void TearDown() override
    {
        *MediaPicker_GetState() = MEDIA_PICKER_STATE{};
        DeviceTest::TearDown();
    }
};

TEST_F(MediaPickerState, EachKindKeepsItsFolderAndAnEmptyPathClearsOnlyTheName)
{
    MEDIA_PICKER_STATE *state = MediaPicker_GetState();
    EXPECT_EQ(state->type, MEDIA_TYPE(0x1FFFF));
    // The path is cut after its last backslash: the folder keeps the backslash and the rest
    // becomes the file name, both filed under the type set at the time.
    MediaPickerState_SetCurrentPath(u"\\My Documents\\My Pictures\\red.png");
    state->type = 0x2FFFF;
    MediaPickerState_SetCurrentPath(u"\\My Documents\\My Sounds\\hum.wav");
    state->type = 0x7FFFF;
    MediaPickerState_SetCurrentPath(u"\\Temp\\notes.xyz");

    EXPECT_EQ(Text(state->pictureFolder), std::u16string(u"\\My Documents\\My Pictures\\"));
    EXPECT_EQ(Text(state->pictureFile), std::u16string(u"red.png"));
    EXPECT_EQ(Text(state->soundFolder), std::u16string(u"\\My Documents\\My Sounds\\"));
    EXPECT_EQ(Text(state->soundFile), std::u16string(u"hum.wav"));
    EXPECT_EQ(Text(state->otherFolder), std::u16string(u"\\Temp\\"));
    // No path was set for the video type, so its folder must not have picked up another kind's.
    EXPECT_TRUE(state->videoFolder.IsEmpty());

    state->type = 0x2FFFF;
    CString path;
    MediaPickerState_GetCurrentPath(&path);
    EXPECT_EQ(Text(path), std::u16string(u"\\My Documents\\My Sounds\\hum.wav"));
    // An empty path is not split: it drops the name and leaves the folder, so the next read gives
    // the folder alone with its backslash.
    MediaPickerState_SetCurrentPath(u"");
    MediaPickerState_GetCurrentPath(&path);
    EXPECT_EQ(Text(path), std::u16string(u"\\My Documents\\My Sounds\\")) << "the folder stays";
    EXPECT_EQ(Text(state->pictureFile), std::u16string(u"red.png")) << "other kinds untouched";
}

TEST_F(MediaPickerState, ACaptureNeedsTheCameraAndABudgetWithinTheLimitThatHoldsTheSmallestCapture)
{
    // The helper's own fatal failures would not stop this test without the wrapper, and the
    // budgets below mean nothing unless the limit is 300000.
    ASSERT_NO_FATAL_FAILURE(SaveGsmMaxSendSize(300000));
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_MIN_CAPTURE_PHOTO_SIZE, 20000, FALSE));
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_MIN_CAPTURE_VIDEO_SIZE, 60000, FALSE));
    // Both ends are inclusive. A photo needs 20000 to 300000, so 19999 and 300001 are refused; a
    // video needs at least 60000. A disabling condition refuses a budget that fits, and so does
    // having no budget.
    const struct {
        DWORD budget;
        BOOL video;
        DWORD disabled;
        BOOL can;
    } cases[] = {
        {300000, FALSE, 0, TRUE},  {300001, FALSE, 0, FALSE}, {20000, FALSE, 0, TRUE},
        {19999, FALSE, 0, FALSE},  {59999, TRUE, 0, FALSE},   {60000, TRUE, 0, TRUE},
        {300000, TRUE, 1, FALSE},  {MEDIA_VIEW_NO_BUDGET, FALSE, 0, FALSE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.budget << (c.video ? " video" : " photo") << " disabled " << c.disabled);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_CAMERA_DISABLING_CONDITIONS, c.disabled, FALSE));
        EXPECT_EQ(MediaPicker_CanCapture(c.budget, c.video), c.can);
    }
}

}  // namespace media_picker_state_test
