// One window holding the toolkit's visual controls together, as a player or
// picker screen puts them: a top strip, a thumbnail grid with a video cell
// and a player bar with its time bar, photographed at both orientations of
// the phone's screen. Each shot must be a valid picture of the screen's size
// whose strip, cells and time bar are where the layout puts them.
#include <filesystem>
#include <memory>
#include <string>

#include "FormsUiFixtures.h"
#include "core/framework/Global.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/ThumbWnd.h"
#include "forms/toolkit/Toolbar.h"
#include "forms/toolkit/TopMenu.h"
#include "platform/shell.h"

namespace toolkit_shots {

using toolkit_fixtures::SolidGif;

constexpr LPCWSTR kHostClass = u"ToolkitShotsHost";
constexpr int kStripHeight = 20;
constexpr MEDIA_TYPE kVideo = (MEDIA_KIND_VIDEO << 16) | 1;
constexpr uint32_t kColours[] = {0xD02020, 0x20A020, 0x2040D0, 0xE0A000, 0x8040A0};
constexpr int kVideoCell = 4;

COLORREF Colour(uint32_t rgb)
{
    return RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

RECT ScreenRect(HWND hwnd, RECT r)
{
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

struct ScreenSize {
    int width;
    int height;
};

class ToolkitShots : public FormsResourcesTest, public testing::WithParamInterface<ScreenSize> {
protected:
    void SetUp() override
    {
        FormsResourcesTest::SetUp();
        UseScreen(GetParam().width, GetParam().height, 96);
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
        wc.lpszClassName = kHostClass;
        RegisterClassW(&wc);
        m_host = CreateWindowExW(0, kHostClass, u"", WS_POPUP | WS_VISIBLE, 0, 0, GetParam().width,
                                 GetParam().height, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_host, nullptr);
        // The shot is read by pixels: a navigation bar an earlier test's
        // shell call brought up must not cover the strip.
        SHFullScreen(m_host, SHFS_HIDETASKBAR);
        Auto_Activate(m_host);
    }
    void TearDown() override
    {
        m_toolbar.reset();
        m_grid.reset();
        m_strip.reset();
        m_list.RemoveAll();
        QVR_Global::UninitVideoInstance();
        if (m_host)
            DestroyWindow(m_host);
        UnregisterClassW(kHostClass, nullptr);
        FormsResourcesTest::TearDown();
    }

    HWND m_host = nullptr;
    CFileList m_list;
    std::unique_ptr<CPTopMenu> m_strip;
    std::unique_ptr<CThumbWnd> m_grid;
    std::unique_ptr<CToolbar> m_toolbar;
};

TEST_P(ToolkitShots, StripGridAndPlayerBarTogether)
{
    const int width = GetParam().width, height = GetParam().height;
    for (int i = 0; i < 5; ++i) {
        std::string name = "shot" + std::to_string(i) + ".gif";
        device.WriteFile("My Documents/" + name, SolidGif(64, 48, kColours[i]));
        auto *item = new CThumbItem;
        item->m_strPath = (u"\\My Documents\\" + std::u16string(name.begin(), name.end())).c_str();
        item->m_nType = i == kVideoCell ? kVideo : MEDIA_TYPE_GIF;
        ASSERT_TRUE(m_list.Append(item));
    }

    m_strip = std::make_unique<CPTopMenu>();
    RECT stripRect{0, 0, width, kStripHeight};
    ASSERT_TRUE(m_strip->Create(nullptr, m_host, &stripRect, u"CPTopMenu"));
    m_strip->SetNotifyMessage(WM_MMS_TOPMENU_CLICK);
    const TOPMENU_ITEM items[] = {
        {1, 0, u"My Pictures", 0, TOPMENU_ALIGN_CENTER, {4, 0, width / 2, kStripHeight}},
        {2, 0, u"1/5", 0, TOPMENU_ALIGN_CENTER, {width - 40, 0, width - 4, kStripHeight}},
    };
    ASSERT_TRUE(m_strip->SetItems(items, 2));

    CToolbarProgressBar *progress = nullptr;
    m_toolbar.reset(Toolbar_CreatePlayerBar(m_host, m_resources.GetResourceLibrary(), &progress, 0));
    ASSERT_TRUE(m_toolbar && progress);
    progress->SetPosition(30000, 90000);
    RECT toolbarRect{};
    GetWindowRect(m_toolbar->m_hToolbar, &toolbarRect);

    RECT gridRect{0, kStripHeight, width, toolbarRect.top};
    bool portrait = height > width;
    m_grid = std::make_unique<CThumbWnd>(TRUE, FALSE);
    ASSERT_TRUE(m_grid->Create(m_host, &gridRect, nullptr, portrait ? 3 : 2, portrait ? 3 : 4));
    ASSERT_TRUE(m_grid->SetFileList(&m_list, 0, 5, TRUE));
    UpdateWindow(m_host);
    Auto_RunUntilIdle();

    std::string folder = std::string(TESSALY_BIN_DIR) + "/../screenshots";
    std::filesystem::create_directories(folder);
    std::string png = folder + "/toolkit_" + std::to_string(width) + "x" + std::to_string(height) + ".png";
    ASSERT_TRUE(Auto_SaveScreenshot(png.c_str()));
    EXPECT_EQ(HostOutput("/usr/bin/identify -format '%m %wx%h' '" + png + "'"),
              "PNG " + std::to_string(width) + "x" + std::to_string(height));

    // The strip's text row: ink inside the first item's rectangle, on the
    // strip's face colour, and nothing of the strip below it.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    int ink = 0, faceBelow = 0;
    for (int y = 0; y < kStripHeight; ++y)
        for (int x = 4; x < width / 2; ++x)
            ink += Auto_GetScreenPixel(x, y) != face;
    for (int x = 0; x < width; ++x)
        faceBelow += Auto_GetScreenPixel(x, kStripHeight) == face;
    EXPECT_GT(ink, 20) << "the strip's title";
    EXPECT_EQ(Auto_GetScreenPixel(width / 2 + 10, kStripHeight / 2), face);
    EXPECT_LT(faceBelow, width) << "the grid starts under the strip";

    // Each cell shows its picture centred; the video cell its film strip.
    for (int i = 0; i < 5; ++i) {
        RECT cell = Auto_GetRect(m_grid->m_cells[size_t(i)]->m_hWnd);
        EXPECT_GE(cell.top, kStripHeight);
        EXPECT_LE(cell.bottom, toolbarRect.top);
        EXPECT_EQ(Auto_GetScreenPixel((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2),
                  Colour(kColours[i]))
            << "cell " << i;
    }
    RECT video = Auto_GetRect(m_grid->m_cells[kVideoCell]->m_hWnd);
    EXPECT_EQ(Auto_GetScreenPixel(video.left + 5, video.top + 5), RGB(0x80, 0x80, 0x80)) << "the film strip";

    // The time bar at the bottom, its highlight a third of the way along.
    RECT bar = ScreenRect(progress->m_hWnd, progress->m_rcBar);
    EXPECT_GE(bar.top, toolbarRect.top);
    EXPECT_LE(bar.bottom, height);
    int y = (bar.top + bar.bottom) / 2;
    int third = (bar.right - bar.left - 1) / 3;
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_EQ(Auto_GetScreenPixel(bar.left + 1, y), highlight);
    EXPECT_EQ(Auto_GetScreenPixel(bar.left + third - 1, y), highlight);
    EXPECT_NE(Auto_GetScreenPixel(bar.left + third + 2, y), highlight);
}

INSTANTIATE_TEST_SUITE_P(Screens, ToolkitShots, testing::Values(ScreenSize{240, 320}, ScreenSize{320, 240}),
                         [](const testing::TestParamInfo<ScreenSize> &info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace toolkit_shots
