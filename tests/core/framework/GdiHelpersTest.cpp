// The core's two drawing helpers, by pixels and by metrics.
#include <cstring>
#include <vector>

#include "core/framework/UiUtils.h"
#include "support/TestDevice.h"

namespace {

using GdiHelpers = DeviceTest;

TEST_F(GdiHelpers, RectOutlineCoversExactlyTheInclusiveEdge)
{
    constexpr int kSize = 12;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kSize;
    // A negative height makes the bitmap top-down, so the pixel at x, y is bits[y * kSize + x].
    info.bmiHeader.biHeight = -kSize;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    DWORD *bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void **>(&bits), nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // White everywhere, so that a black pixel can only come from the outline.
    std::memset(bits, 0xFF, kSize * kSize * sizeof(DWORD));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);

    // Right and bottom belong to the outline, unlike in most GDI calls: columns 2 to 9 and rows 3
    // to 10 make a square of 8 by 8 with 4 * 8 - 4 = 28 edge pixels.
    RECT rect{2, 3, 9, 10};
    EXPECT_TRUE(Gdi_DrawRectOutline(dc, &rect));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            bool inside = x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
            bool edge = inside && (x == rect.left || x == rect.right || y == rect.top || y == rect.bottom);
            // The mask drops the high byte, which holds no colour in a 32-bit DIB.
            bool drawn = (bits[y * kSize + x] & 0xFFFFFF) == 0;
            EXPECT_EQ(drawn, edge) << x << "," << y;
        }
    EXPECT_FALSE(Gdi_DrawRectOutline(dc, nullptr));

    // The old objects go back first, because a pen or bitmap should not be deleted while selected
    // into a DC.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST_F(GdiHelpers, TextHeightIsTheFontsCellHeightAndLeavesTheDcAsItWas)
{
    HDC dc = CreateCompatibleDC(nullptr);
    LOGFONTW big{};
    // Negative asks for a character height of 30 without internal leading. The cell height
    // includes the leading, hence the check for more than 30.
    big.lfHeight = -30;
    HFONT font = CreateFontIndirectW(&big);
    ASSERT_NE(font, nullptr);
    HGDIOBJ before = GetCurrentObject(dc, OBJ_FONT);

    int height = Gdi_GetTextHeight(dc, font);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), before);
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    ASSERT_TRUE(GetTextMetricsW(dc, &metrics));
    SelectObject(dc, previous);
    EXPECT_EQ(height, metrics.tmHeight);
    EXPECT_GT(height, 30);

    EXPECT_EQ(Gdi_GetTextHeight(nullptr, font), 0);
    EXPECT_EQ(Gdi_GetTextHeight(dc, nullptr), 0);
    DeleteObject(font);
    DeleteDC(dc);
}

}  // namespace
