// The camera capture as its callers use it: what the camera dialog is asked
// for, read from the camera's journal line, and when a path comes back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/files/RegUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/picker/MediaPicker.h"
#include "forms/toolkit/FormSettings.h"
#include "forms/toolkit/ToolkitFixtures.h"
#include "platform/automation.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "platform/testing.h"

namespace camera_test {

constexpr char16_t kVideoProfileKey[] = u"\\Software\\Microsoft\\Pictures\\Camera\\OEM\\VideoProfile\\1";
constexpr char16_t kFolder[] = u"\\My Documents\\Captures";
// Stored in a setting to mean that nobody has chosen a value; the capture then falls back to its
// defaults.
constexpr DWORD kUnset = DWORD(-1);
// The settings the table below may change. A setting added to a case must be added here too, or
// its value would carry over into the cases that follow.
constexpr int kCaptureSettings[] = {
    SETTING_DWORD_PHOTO_RESOLUTION_WIDTH, SETTING_DWORD_PHOTO_RESOLUTION_HEIGHT, SETTING_DWORD_PHOTO_QUALITY,
    SETTING_DWORD_VIDEO_MODE,             SETTING_DWORD_VIDEO_RESOLUTION_WIDTH,  SETTING_DWORD_VIDEO_RESOLUTION_HEIGHT,
};

class CameraTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // CreateDirectoryW makes one level at a time, so the parent has to come first.
        ASSERT_TRUE(CreateDirectoryW(u"\\My Documents", nullptr));
        ASSERT_TRUE(CreateDirectoryW(kFolder, nullptr));
    }

    // The request points at the fixture's own buffer and does not hold a copy. The size is in
    // characters, not bytes, and a test may state less than the buffer really has.
    MEDIA_PICK_REQUEST Request(DWORD chars = MAX_PATH)
    {
        MEDIA_PICK_REQUEST request{};
        request.pszPathBuf = m_path;
        request.cchPathBuf = chars;
        request.pszFolder = kFolder;
        request.pszTitle = u"Take photo";
        request.dwSizeBudget = 30000;
        request.bModal = TRUE;
        return request;
    }

    // What the camera hands back for a mode ("Still" or "Video").
    static void CameraGives(LPCWSTR value, LPCWSTR path)
    {
        ASSERT_TRUE(Reg_WriteString(CAMERA_STATE_KEY, value, path, FALSE, HKEY_LOCAL_MACHINE));
    }

    // The request of the last capture as the camera got it.
    static TEST_CAMERA_CALL LastCall()
    {
        const std::vector<TEST_CAMERA_CALL> calls = Test_ReadCameraJournal();
        // An EXPECT, because a function that returns a value cannot use ASSERT. The empty call
        // returned below keeps the caller from reading past an empty journal.
        EXPECT_FALSE(calls.empty());
        return calls.empty() ? TEST_CAMERA_CALL{} : calls.back();
    }

    // Copies the terminating zero as well. The text must fit in MAX_PATH characters, since nothing
    // is checked here.
    void KeepPath(const char16_t *text) { memcpy(m_path, text, (std::u16string(text).size() + 1) * sizeof(WCHAR)); }

    // The marker shows whether a capture wrote to the buffer: a failed one must leave this text.
    WCHAR m_path[MAX_PATH] = u"untouched";
};

TEST_F(CameraTest, TheCameraIsAskedForWhatTheCaptureSettingsSay)
{
    // Written before the limit is read below, so that the expected seconds and the captures rest
    // on the same rate.
    ASSERT_TRUE(Reg_WriteDword(kVideoProfileKey, u"VideoAudioFileSizePerSecond", 1000, FALSE, HKEY_LOCAL_MACHINE));
    // The expected limit comes from the function itself. The table thus checks when the limit is
    // passed on, not how it is worked out.
    const DWORD seconds = Camera_GetMaxVideoSeconds();
    ASSERT_GT(seconds, 0u) << "a clip of type 1 is held to a time";

    // The settings are given by number: 8 and 9 are the photo's width and height, 10 its quality,
    // 15 the video mode, 16 and 17 the video's width and height. With no size set, the screen's
    // size is expected, 320 x 240 when turned, while a set size such as 176 x 144 is not swapped.
    const struct {
        const char *what;
        bool video;
        bool turned;
        std::vector<std::pair<int, DWORD>> settings;
        DWORD quality, types, width, height, limit;
    } cases[] = {
        {"photo, all unset: the screen's size", false, false, {}, 0, 0, 240, 320, 0},
        {"photo, all unset, turned screen", false, true, {}, 0, 0, 320, 240, 0},
        {"photo 640 x 480 as it is", false, false, {{8, 640}, {9, 480}}, 0, 0, 640, 480, 0},
        {"photo quality 2", false, false, {{10, 2}}, 2, 0, 240, 320, 0},
        {"photo quality 4 is the default", false, false, {{10, 4}}, 0, 0, 240, 320, 0},
        {"video, all unset: type 1 with a limit", true, false, {}, 0, 1, 240, 320, seconds},
        {"video 176 x 144, turned", true, true, {{16, 176}, {17, 144}}, 0, 1, 176, 144, seconds},
        {"video mode 1", true, false, {{15, 1}}, 0, 1, 240, 320, seconds},
        {"video mode 2: messaging, no limit", true, false, {{15, 2}}, 0, 2, 240, 320, 0},
        {"video mode 3: all types, no limit", true, false, {{15, 3}}, 0, 0xFFFF, 240, 320, 0},
        {"video mode 0: all types", true, false, {{15, 0}}, 0, 0xFFFF, 240, 320, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Every setting goes back to unset first, so a case depends on its own values alone.
        for (int id : kCaptureSettings)
            ASSERT_TRUE(Config_SetDword(id, kUnset, FALSE));
        for (const auto &[id, value] : c.settings)
            ASSERT_TRUE(Config_SetDword(id, value, FALSE));
        // Back to upright each time, because the turn below starts from the screen as it stands.
        Auto_SetScreen(240, 320, 96);
        if (c.turned)
            Auto_Rotate();
        MEDIA_PICK_REQUEST request = Request();
        // No file has been set up for the camera to give back, so the capture fails. The request
        // is still recorded, and that is what gets compared.
        EXPECT_FALSE(c.video ? Camera_CaptureVideo(&request) : Camera_CapturePhoto(&request)) << "nothing configured";
        const TEST_CAMERA_CALL call = LastCall();
        EXPECT_EQ(call.mode, c.video ? DWORD(CAMERACAPTURE_MODE_VIDEOWITHAUDIO) : DWORD(CAMERACAPTURE_MODE_STILL));
        EXPECT_EQ(call.quality, c.quality);
        EXPECT_EQ(call.types, c.types);
        EXPECT_EQ(call.width, c.width);
        EXPECT_EQ(call.height, c.height);
        EXPECT_EQ(call.limit, c.limit);
        EXPECT_EQ(call.budget, 30000u);
        EXPECT_EQ(call.folder, kFolder);
        EXPECT_EQ(call.title, u"Take photo");
    }
    // One journal entry for each case: a capture asks the camera once and does not try again.
    EXPECT_EQ(Test_ReadCameraJournal().size(), std::size(cases));
}

TEST_F(CameraTest, APathIsCopiedOnlyWithRoomForItsZero)
{
    device.WriteFile("Camera/still.jpg", "still");
    device.WriteFile("Camera/clip.3gp", "clip");
    CameraGives(u"Still", u"\\Camera\\still.jpg");
    CameraGives(u"Video", u"\\Camera\\clip.3gp");
    const std::u16string photo = std::u16string(kFolder) + u"\\still.jpg";
    // The length without the zero. Here it is 13 for the first folder, 9 for the second and 10 for
    // the file, 32 in all, so a buffer of 32 is refused and one of 33 is enough.
    const DWORD length = DWORD(photo.size());

    // Each capture makes the same name again once the last one is gone.
    const struct {
        DWORD chars;
        BOOL result;
        std::u16string path;
    } cases[] = {
        {length, FALSE, u"untouched"},
        {length + 1, TRUE, photo},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chars);
        // The marker is put back before each capture, so a path left from an earlier case cannot
        // pass for a new one.
        KeepPath(u"untouched");
        MEDIA_PICK_REQUEST request = Request(c.chars);
        EXPECT_EQ(Camera_CapturePhoto(&request), c.result);
        EXPECT_EQ(std::u16string(m_path), c.path);
        EXPECT_EQ(LastCall().file, photo) << "the camera made the file either way";
        EXPECT_EQ(device.ReadFile("My Documents/Captures/still.jpg"), "still");
        ASSERT_TRUE(DeleteFileW(photo.c_str()));
    }

    // The video goes through a request of full size, with its own title, to show that it gets the
    // video's file and not the photo's.
    MEDIA_PICK_REQUEST request = Request();
    request.pszTitle = u"Record video";
    ASSERT_TRUE(Camera_CaptureVideo(&request));
    EXPECT_EQ(std::u16string(m_path), std::u16string(kFolder) + u"\\clip.3gp");
    EXPECT_EQ(LastCall().title, u"Record video");
}

// The camera answers S_FALSE when the person leaves it: no capture, and the
// caller's text stays.
TEST_F(CameraTest, ALeftCameraCapturesNothing)
{
    MEDIA_PICK_REQUEST request = Request();
    EXPECT_FALSE(Camera_CapturePhoto(&request));
    EXPECT_EQ(std::u16string(m_path), u"untouched");
    EXPECT_FALSE(Camera_CaptureVideo(&request));
    EXPECT_EQ(std::u16string(m_path), u"untouched");
    const std::vector<TEST_CAMERA_CALL> calls = Test_ReadCameraJournal();
    ASSERT_EQ(calls.size(), 2u) << "the camera was asked both times";
    // An empty file in the journal is how a camera that was left without a capture is told from
    // one that made a file the caller did not get.
    EXPECT_EQ(calls[0].file, u"");
    EXPECT_EQ(calls[1].file, u"");

    // A null request is turned down before the camera starts, which is why the journal still has
    // two entries.
    EXPECT_FALSE(Camera_CapturePhoto(nullptr));
    EXPECT_FALSE(Camera_CaptureVideo(nullptr));
    EXPECT_EQ(Test_ReadCameraJournal().size(), 2u) << "no request, no camera";
}

}  // namespace camera_test
