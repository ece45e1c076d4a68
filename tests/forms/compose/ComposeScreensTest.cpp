// The compose form as a person sees it: opened the way the host opens one,
// with the compose request's text and a picture, on the phone's portrait
// and landscape screens and after a turn of the phone. Each screen is saved
// as a PNG and read back pixel by pixel: the line under the header, the
// picture inside its panel, the text inside the text panel and the message
// size in the toolbar, measured against the frame's own rectangles and the
// fonts' extents.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <ostream>
#include <sstream>
#include <string>

#include "ComposeWindowFixture.h"
#include "core/framework/UiUtils.h"
#include "forms/compose/TextItem.h"
#include "forms/compose/VisualItem.h"
#include "forms/toolkit/Theme.h"
#include "forms/toolkit/Toolbar.h"
#include "support/ScreenPixels.h"

namespace compose_screens_test {

using compose_window_fixture::ComposeWindowTest;

constexpr int kPictureWidth = 64;
constexpr int kPictureHeight = 48;
// A colour nothing else on the form is drawn in.
constexpr BYTE kPictureRed = 0xC8, kPictureGreen = 0x28, kPictureBlue = 0xA0;
constexpr COLORREF kPictureColour = RGB(kPictureRed, kPictureGreen, kPictureBlue);
// Short enough for one line in the narrowest text panel.
constexpr char16_t kBody[] = u"At eight";

struct SCREEN_CASE {
    const char *name;
    int width;   // the screen the form opens on
    int height;
    bool turn;   // the phone is turned once the form shows
};

void PrintTo(const SCREEN_CASE &c, std::ostream *out)
{
    *out << c.name;
}

// Which pixels inside a screen rectangle pass a test, and their bounds.
struct FOUND {
    int count = 0;
    RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
};

template <typename Test>
FOUND FindOnScreen(const RECT &r, Test test)
{
    FOUND found;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (test(Auto_GetScreenPixel(x, y))) {
                ++found.count;
                found.box = RECT{std::min<LONG>(found.box.left, x), std::min<LONG>(found.box.top, y),
                                 std::max<LONG>(found.box.right, x + 1), std::max<LONG>(found.box.bottom, y + 1)};
            }
    return found;
}

// Ink: darker than mid-grey in every channel.
FOUND InkIn(const RECT &r)
{
    return FindOnScreen(r, [](COLORREF c) {
        return GetRValue(c) < 0x80 && GetGValue(c) < 0x80 && GetBValue(c) < 0x80;
    });
}

RECT Inset(const RECT &r, int by)
{
    return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by};
}

std::string Show(const RECT &r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// The advance width of a text in the font a window's own device context
// starts with, or in the given font.
SIZE ExtentIn(HWND hwnd, LPCWSTR text, HFONT font = nullptr)
{
    SIZE size{};
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    GetTextExtentPoint32W(dc, text, int(std::char_traits<char16_t>::length(text)), &size);
    if (font)
        SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return size;
}

class ComposeScreens : public ComposeWindowTest, public testing::WithParamInterface<SCREEN_CASE> {
protected:
    void SetUp() override
    {
        ComposeWindowTest::SetUp();
        Auto_SetScreen(GetParam().width, GetParam().height, 96);
        g_nDpiX = g_nDpiY = 0;
        Ui_InitScreenDpi();
    }

    // A picture of one colour, handed over with the compose request.
    void HandOverPicture()
    {
        const std::u16string path = PutInputFile(device, "plum.png", "");
        EncodePicture(path, kPictureWidth, kPictureHeight, MEDIA_TYPE_PNG, 0, [](int64_t i) {
            const BYTE bgr[3] = {kPictureBlue, kPictureGreen, kPictureRed};
            return bgr[i % 3];
        });
        QVR_Global::GetGlobal()->m_strFormsText = path.c_str();
    }

    // The frame's client rectangle moved onto the screen.
    RECT OnScreen(RECT r) const
    {
        MapWindowPoints(Window()->m_hWnd, nullptr, reinterpret_cast<POINT *>(&r), 2);
        return r;
    }

    std::string SaveShot()
    {
        const std::string path = testing::TempDir() + "compose_screen_" + GetParam().name + ".png";
        EXPECT_TRUE(Auto_SaveScreenshot(path.c_str()));
        return path;
    }
};

TEST_P(ComposeScreens, HeaderPictureTextAndSize)
{
    HandOverPicture();
    ASSERT_NO_FATAL_FAILURE(OpenForm(COMPOSE_MODE_NEW, kBody));
    ASSERT_NE(Part(Window()->m_pSlideModel, 0, SLIDE_SLOT_IMAGE), nullptr) << "the picture is on the slide";
    if (GetParam().turn) {
        Auto_Rotate();
        Auto_RunUntilIdle();
    }
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_EQ(width, GetParam().turn ? GetParam().height : GetParam().width);
    ASSERT_EQ(height, GetParam().turn ? GetParam().width : GetParam().height);
    ASSERT_NE(Window()->m_pVisualItem, nullptr);
    ASSERT_NE(Window()->m_pTextItem, nullptr);
    ASSERT_NE(Window()->m_pSizeText, nullptr);

    // The file is a PNG of the screen's size.
    const std::string path = SaveShot();
    std::istringstream identified(HostOutput("/usr/bin/identify -format '%m %w %h' '" + path + "'"));
    std::string format;
    int shotWidth = 0, shotHeight = 0;
    identified >> format >> shotWidth >> shotHeight;
    EXPECT_EQ(format, "PNG") << path;
    EXPECT_EQ(shotWidth, width) << path;
    EXPECT_EQ(shotHeight, height) << path;

    // A one-pixel black line the header's width right under it.
    const RECT header = OnScreen(Window()->m_rcHeader);
    const int headerWidth = header.right - header.left;
    EXPECT_EQ(CountOnScreen(0x000000, RECT{header.left, header.bottom, header.right, header.bottom + 1}), headerWidth)
        << "header " << Show(header);
    EXPECT_LT(CountOnScreen(0x000000, RECT{header.left, header.bottom + 1, header.right, header.bottom + 2}),
              headerWidth / 2);

    // The picture, smaller than R0, shows whole at its own size, centred in
    // R0 and nowhere else.
    const RECT r0 = Auto_GetRect(Window()->m_pVisualItem->m_hWnd);
    const FOUND picture = FindOnScreen(RECT{0, 0, width, height}, [](COLORREF c) { return c == kPictureColour; });
    EXPECT_EQ(picture.count, kPictureWidth * kPictureHeight) << "R0 " << Show(r0);
    const LONG pictureLeft = (r0.left + r0.right - kPictureWidth) / 2;
    const LONG pictureTop = (r0.top + r0.bottom - kPictureHeight) / 2;
    EXPECT_EQ(Show(picture.box),
              Show(RECT{pictureLeft, pictureTop, pictureLeft + kPictureWidth, pictureTop + kPictureHeight}))
        << "R0 " << Show(r0);

    // The text inside R1's frame, centred, as wide as its extent in the
    // panel's font.
    const RECT r1 = Auto_GetRect(Window()->m_pTextItem->m_hWnd);
    const FOUND text = InkIn(Inset(r1, 3));
    ASSERT_GT(text.count, 0) << "R1 " << Show(r1);
    HFONT panelFont = Res_GetProcessModule()->CreateFont(FONT_KIND_SECOND, TRUE, 12, FALSE);
    ASSERT_NE(panelFont, nullptr);
    const SIZE bodyExtent = ExtentIn(Window()->m_pTextItem->m_hWnd, kBody, panelFont);
    DeleteObject(panelFont);
    ASSERT_LT(bodyExtent.cx, r1.right - r1.left - 6) << "one line";
    const int inkWidth = text.box.right - text.box.left;
    EXPECT_LE(inkWidth, bodyExtent.cx) << "ink " << Show(text.box);
    EXPECT_GE(inkWidth, bodyExtent.cx - 4) << "ink " << Show(text.box);
    EXPECT_NEAR(text.box.left + text.box.right, r1.left + r1.right, 4) << "centred; ink " << Show(text.box);

    // The size text, left-aligned in its place on the toolbar.
    const CToolbarStaticText *size = Window()->m_pSizeText;
    const RECT place = Auto_GetRect(size->m_hWnd);
    const FOUND sizeInk = InkIn(place);
    ASSERT_GT(sizeInk.count, 0) << "size text " << Show(place);
    const SIZE sizeExtent = ExtentIn(size->m_hWnd, size->m_text);
    EXPECT_LE(sizeExtent.cx, place.right - place.left) << "the whole text fits";
    EXPECT_LE(sizeInk.box.left, place.left + 2) << "ink " << Show(sizeInk.box);
    EXPECT_LE(sizeInk.box.right, place.left + sizeExtent.cx) << "ink " << Show(sizeInk.box);
    EXPECT_GE(sizeInk.box.right, place.left + sizeExtent.cx - 4) << "ink " << Show(sizeInk.box);

    if (width > height) {
        EXPECT_EQ(r0.right - r0.left, 3 * headerWidth / 5) << "R0 " << Show(r0) << " header " << Show(header);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ComposeScreens,
                         testing::Values(SCREEN_CASE{"240x320", 240, 320, false},
                                         SCREEN_CASE{"320x240", 320, 240, false},
                                         SCREEN_CASE{"turned_320x240", 240, 320, true}),
                         [](const testing::TestParamInfo<SCREEN_CASE> &info) { return std::string(info.param.name); });

}  // namespace compose_screens_test
