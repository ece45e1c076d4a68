// What the viewers' tests share: the form's resources and a current form
// window, the driven clock, the fake media engine first on the module path
// (its journal of calls and its answers, set per test), and pictures, GIFs
// and videos written to the device.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../../toolkit/FormDialogFixture.h"
#include "core/framework/Global.h"
#include "core/framework/UiUtils.h"
#include "forms/read/viewers/VideoView.h"
#include "forms/toolkit/DibUtils.h"
#include "forms/toolkit/Toolbar.h"
#include "media/SvgView.h"
#include "platform/automation.h"
#include "platform/testing.h"
#include "support/ComposeFixtures.h"
#include "support/GifBuilder.h"
#include "support/MediaFixtures.h"
#include "support/PictureCompare.h"
#include "support/ScreenPixels.h"

namespace viewers {

inline const char *const kFakeVariables[] = {"FAKE_ENGINE_JOURNAL", "FAKE_ENGINE_TYPE", "FAKE_ENGINE_NO_INSTANCE",
                                             "FAKE_ENGINE_HIDE", "FAKE_ENGINE_ANSWERS", "FAKE_ENGINE_NO_PICTURE"};

// Where the screenshots go, made when missing.
inline std::string ScreenshotFolder()
{
    const std::string folder = std::string(TESSALY_BIN_DIR) + "/../screenshots";
    std::filesystem::create_directories(folder);
    return folder;
}

inline std::string SizeName()
{
    return std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" + std::to_string(GetSystemMetrics(SM_CYSCREEN));
}

// Saves the screen and reads it back with ImageMagick: "PNG <w>x<h>".
inline std::string SaveScreen(const std::string &name)
{
    const std::string png = ScreenshotFolder() + "/" + name + "_" + SizeName() + ".png";
    if (!Auto_SaveScreenshot(png.c_str()))
        return "not saved";
    return HostOutput("/usr/bin/identify -format '%m %wx%h' '" + png + "'");
}

// What the screen shows in a rectangle, as a 24-bit picture.
inline DibPtr ScreenPicture(HWND window, const RECT &r)
{
    AUTO_SCREEN_IMAGE image;
    const int width = r.right - r.left, height = r.bottom - r.top;
    DibPtr picture(Image_AllocDib(width, height, 24));
    if (!picture || !Auto_CaptureProcessScreen(window, &image))
        return nullptr;
    BYTE *bits = Dib_GetBits(picture.get());
    for (int y = 0; y < height; ++y) {
        BYTE *row = bits + size_t(height - 1 - y) * Dib_RowBytes(width, 24);
        for (int x = 0; x < width; ++x) {
            const COLORREF c = image.pixels[size_t(r.top + y) * image.width + r.left + x];
            row[3 * x] = GetBValue(c);
            row[3 * x + 1] = GetGValue(c);
            row[3 * x + 2] = GetRValue(c);
        }
    }
    return picture;
}

// Where a video view shows its picture on the screen: the video's size
// fitted into the area above a bar of that height, less the side margins,
// and centred there. The engine's region takes the bar as 24 pixels; the
// view's own drawing takes the bar as it is.
inline RECT VideoPicture(const CVideoView &view, bool engineRegion)
{
    RECT client{};
    GetClientRect(view.m_hWnd, &client);
    RECT bar{};
    if (view.m_pControlBar)
        GetClientRect(view.m_pControlBar->m_hToolbar, &bar);
    const int margin = Ui_ScaleX(2);
    const int areaWidth = client.right - 2 * margin;
    const int areaHeight = client.bottom - (engineRegion ? Ui_ScaleY(24) : int(bar.bottom));
    int width = view.m_nVideoWidth, height = view.m_nVideoHeight;
    double factor = 1;
    Image_ScaleToFit(&width, &height, areaWidth, areaHeight, &factor);
    RECT r{margin + (areaWidth - width) / 2, (areaHeight - height) / 2, 0, 0};
    r.right = r.left + width;
    r.bottom = r.top + height;
    MapWindowPoints(view.m_hWnd, nullptr, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

// The view object of a video view window.
inline CVideoView *VideoViewOf(HWND window)
{
    return reinterpret_cast<CVideoView *>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Frame `index` of a video file on the host as ffmpeg decodes it at a size,
// as a PNG beside the file (made once per size).
inline std::string FfmpegFrame(const std::string &video, int index, int width, int height)
{
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string pattern = video + "_" + size + "_%02d.png";
    char name[1024];
    snprintf(name, sizeof name, pattern.c_str(), index);
    if (!std::filesystem::exists(name)) {
        const std::string command = "ffmpeg -nostdin -y -loglevel error -i '" + video + "' -vf scale=" +
                                    std::to_string(width) + ":" + std::to_string(height) +
                                    " -start_number 0 '" + pattern + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    return name;
}

}  // namespace viewers

class ViewerTest : public FormDialogTest {
protected:
    void SetUp() override
    {
        FormDialogTest::SetUp();
        for (const char *name : viewers::kFakeVariables)
            unsetenv(name);
        setenv("TESSALY_MODULE_PATH", (std::string(TESSALY_LIB_DIR) + "/fakes/media_engine").c_str(), 1);
        Answers("");
        Test_DriveClock(SYSTEMTIME{2026, 3, 0, 2, 10, 0, 0, 0});
        Ui_InitScreenDpi();
        // The form's first paint would cover views made before it comes.
        Auto_RunUntilIdle();
    }
    void TearDown() override
    {
        CSvgView::ReleaseInstance();
        QVR_Global::UninitVideoInstance();
        QVR_Global::UninitAudioInstance();
        QVR_Global::UnloadEngineModule();
        Auto_RunUntilIdle();
        FormDialogTest::TearDown();
        unsetenv("TESSALY_MODULE_PATH");
        for (const char *name : viewers::kFakeVariables)
            unsetenv(name);
        QVR_Global::DestroyGlobal();
    }

    // The fake engine's answers: extra, else those of the engine itself (an
    // engine of type 2, none the views treat apart) with an audio instance
    // that leaves the video player free.
    static void Answers(const std::string &extra)
    {
        // The first answer named for an entry counts.
        const std::string answers = extra + (extra.empty() ? "" : ",") + "Audio_IsUseVideoPlayer=0";
        setenv("FAKE_ENGINE_ANSWERS", answers.c_str(), 1);
    }
    static std::string Journal()
    {
        const char *journal = std::getenv("FAKE_ENGINE_JOURNAL");
        return journal ? journal : "";
    }
    static void ForgetJournal() { unsetenv("FAKE_ENGINE_JOURNAL"); }
    // Calls of the entry since the journal was last forgotten.
    static int Calls(const std::string &entry)
    {
        const std::string journal = " " + Journal();
        int count = 0;
        for (size_t at = journal.find(" " + entry); at != std::string::npos; at = journal.find(" " + entry, at + 1)) {
            const char next = journal[at + 1 + entry.size()];
            count += next == ':' || next == ' ';
        }
        return count;
    }

    // A device file under "\My Documents\in\" and its path.
    std::u16string Put(const std::string &name, const std::string &bytes)
    {
        return PutInputFile(device, name, bytes);
    }
    // Plays through the engine library itself rather than the fake.
    static void UseRealEngine()
    {
        QVR_Global::UninitVideoInstance();
        QVR_Global::UnloadEngineModule();
        unsetenv("TESSALY_MODULE_PATH");
    }
    // As Steps, passing over the popup menus a soft key opens, which the
    // soft key's own chooser answers.
    void DialogSteps(std::vector<Step> steps)
    {
        auto next = std::make_shared<size_t>(0);
        auto all = std::make_shared<std::vector<Step>>(std::move(steps));
        Auto_AddResponder([next, all](const AUTO_MODAL &modal) {
            if (modal.kind == AUTO_MODAL_MENU || *next >= all->size())
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            AUTO_ANSWER answer = (*all)[(*next)++](modal);
            if (answer.reply == AUTO_REPLY::Wait)
                PostMessageW(modal.hwnd, WM_NULL, 0, 0);
            return answer;
        });
    }
    // Dates a file under "\My Documents\in\" 6 May 2024, whatever the
    // host's clock; DatedText is that day as the dialogs show a date.
    void TouchDated(const std::string &name)
    {
        const std::string host = device.Host("My Documents/in/" + name);
        EXPECT_EQ(std::system(("touch -d '2024-05-06 12:00:00 UTC' '" + host + "'").c_str()), 0);
    }
    std::u16string DatedText()
    {
        CString text;
        m_resources.FormatDate(&text, 2024, 5, 6);
        return std::u16string(static_cast<LPCWSTR>(text));
    }
    // A BMP of one colour (0xRRGGBB), width a multiple of 4.
    std::u16string SolidBmp(const std::string &name, int width, int height, uint32_t rgb)
    {
        const std::u16string path = Put(name, "");
        const BYTE bgr[3] = {BYTE(rgb), BYTE(rgb >> 8), BYTE(rgb >> 16)};
        EncodePicture(path, width, height, MEDIA_TYPE_BMP, 90, [&bgr](int64_t i) { return bgr[i % 3]; });
        return path;
    }
};
