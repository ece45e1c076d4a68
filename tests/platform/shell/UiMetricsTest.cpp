// The system font's size as the shell reports it, and bitmaps from a resource
// module through the shell.
#include <gtest/gtest.h>

#include "platform/loader.h"
#include "platform/shell.h"
#include "platform/windows.h"
#include "platform/src/user/WindowManager.h"
#include "resources/tessaly_res.h"
#include "support/TestDevice.h"

namespace {

class UiMetrics : public DeviceTest {
protected:
    // The screen is not a member of the fixture, so a test's change to it is undone here. TearDown
    // also runs after a failed ASSERT, which code at the end of a test would not.
    void TearDown() override { plat::wm::SetScreen(plat::wm::Screen{240, 320, 96}); }

    // The system font's em in pixels, as a form would measure it itself.
    static int MeasuredPixels()
    {
        HDC screen = GetDC(nullptr);
        HGDIOBJ old = SelectObject(screen, GetStockObject(SYSTEM_FONT));
        TEXTMETRICW metrics{};
        GetTextMetricsW(screen, &metrics);
        // The old font goes back in before the context is released, as GDI expects of a borrowed
        // context.
        SelectObject(screen, old);
        ReleaseDC(nullptr, screen);
        // tmHeight includes the internal leading, the room for accents above the letters; without
        // it the em size is left.
        return int(metrics.tmHeight - metrics.tmInternalLeading);
    }
};

TEST_F(UiMetrics, TheSystemFontKeepsItsPointsAndGrowsInPixelsWithTheDpi)
{
    HMODULE shell = LoadLibraryW(u"aygshell.dll");
    ASSERT_NE(shell, nullptr);
    auto byOrdinal =
        ProcAs<PFN_SHGetUIMetrics>(GetProcAddressW(shell, MAKEINTRESOURCEW(SHELL_ORDINAL_GETUIMETRICS)));
    ASSERT_EQ(byOrdinal, &SHGetUIMetrics);
    DWORD points[2] = {};
    DWORD pixels[2] = {};
    const int dpis[2] = {96, 192};
    for (int i = 0; i < 2; ++i) {
        // Pixels grow with the DPI, so the screen keeps its size in inches: at 192 DPI it is 240 *
        // 192 / 96 = 480 by 640.
        plat::wm::SetScreen(plat::wm::Screen{240 * dpis[i] / 96, 320 * dpis[i] / 96, dpis[i]});
        DWORD required = 0;
        EXPECT_EQ(byOrdinal(SHUIM_FONTSIZE_POINT, &points[i], sizeof(DWORD), &required), S_OK);
        EXPECT_EQ(required, sizeof(DWORD));
        EXPECT_EQ(byOrdinal(SHUIM_FONTSIZE_PIXEL, &pixels[i], sizeof(DWORD), nullptr), S_OK);
        EXPECT_EQ(int(pixels[i]), MeasuredPixels()) << dpis[i];
    }
    // 12 pixels at 96 DPI are 9 points; twice the DPI, twice the pixels.
    EXPECT_EQ(pixels[0], 12u);
    EXPECT_EQ(pixels[1], 2 * pixels[0]);
    // Points are reported in hundredths: 12 * 72 / 96 = 9 points, given as 900. At 192 DPI, 24 *
    // 72 / 192 is 9 again.
    EXPECT_EQ(points[0], 900u);
    EXPECT_EQ(points[1], points[0]);

    struct Refusal {
        const char *what;
        SHUIMETRIC metric;
        DWORD *buffer;
        DWORD size;
    };
    // A refused call must leave the buffer alone. 77 differs from the true pixel size of 12, so a
    // write would show.
    DWORD value = 77;
    const Refusal refusals[] = {
        {"no buffer", SHUIM_FONTSIZE_PIXEL, nullptr, sizeof(DWORD)},
        {"a buffer too small", SHUIM_FONTSIZE_PIXEL, &value, sizeof(DWORD) - 1},
        {"another metric", SHUIMETRIC(3), &value, sizeof(DWORD)},
        {"the invalid metric", SHUIM_INVALID, &value, sizeof(DWORD)},
    };
    for (const Refusal &r : refusals) {
        DWORD required = 0;
        EXPECT_EQ(SHGetUIMetrics(r.metric, r.buffer, r.size, &required), E_INVALIDARG) << r.what;
        EXPECT_EQ(value, 77u) << r.what;
    }
}

TEST_F(UiMetrics, AnImageResourceIsTheModulesBitmapOrNothing)
{
    HMODULE shell = LoadLibraryW(u"aygshell.dll");
    ASSERT_NE(shell, nullptr);
    auto load = ProcAs<PFN_SHLoadImageResource>(
        GetProcAddressW(shell, MAKEINTRESOURCEW(SHELL_ORDINAL_LOADIMAGERESOURCE)));
    ASSERT_EQ(load, &SHLoadImageResource);
    // Loaded as a data file, the module only supplies resources and none of its code is run.
    HMODULE art = LoadLibraryExW(u"Holmet.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(art, nullptr);

    HBITMAP found = load(art, IDB_TEST);
    ASSERT_NE(found, nullptr);
    // The same resource loaded directly gives the size to compare with, so the test needs no fixed
    // width or height.
    HBITMAP direct = LoadBitmapW(art, MAKEINTRESOURCEW(IDB_TEST));
    BITMAP a{};
    BITMAP b{};
    ASSERT_TRUE(GetObjectW(found, sizeof a, &a));
    ASSERT_TRUE(GetObjectW(direct, sizeof b, &b));
    EXPECT_EQ(a.bmWidth, b.bmWidth);
    EXPECT_EQ(a.bmHeight, b.bmHeight);
    EXPECT_NE(found, direct);  // each call a bitmap of its own
    // The caller owns the bitmap it was given and has to delete it.
    EXPECT_TRUE(DeleteObject(found));
    DeleteObject(direct);

    EXPECT_EQ(load(art, IDI_TEST), nullptr);  // an icon, no bitmap
    EXPECT_EQ(load(art, 0xFFF0), nullptr);
    FreeLibrary(art);
}

}  // namespace
