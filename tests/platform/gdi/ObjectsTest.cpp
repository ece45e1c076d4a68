// The handle table's objects: selection, deletion, description, and what a
// memory DC reports.
#include "GdiFixture.h"

namespace gditest {
namespace {

// Checks the life of GDI handles: a DC that uses an object keeps it from being deleted, and a
// deleted handle stops working. The tests rely on SelectObject returning the previous object,
// which is selected back to release the new one. States kept by SaveDC count as uses too, and
// deleting a DC ends both kinds. Later tests cover the focus rectangle, the descriptions
// GetObjectW gives, colour depths and the system colours.
TEST(Objects, ASelectedObjectCannotBeDeletedUntilItIsDeselected)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(4, 5, 6));
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 4);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    EXPECT_EQ(oldBrush, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(oldPen, GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), bitmap);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));

    for (HGDIOBJ h : {HGDIOBJ(brush), HGDIOBJ(pen), HGDIOBJ(bitmap)})
        EXPECT_FALSE(DeleteObject(h));

    EXPECT_EQ(SelectObject(dc, oldBrush), brush);
    EXPECT_EQ(SelectObject(dc, oldPen), pen);
    EXPECT_EQ(SelectObject(dc, oldBitmap), bitmap);
    for (HGDIOBJ h : {HGDIOBJ(brush), HGDIOBJ(pen), HGDIOBJ(bitmap)}) {
        EXPECT_TRUE(DeleteObject(h));
        EXPECT_FALSE(DeleteObject(h));  // gone
    }
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));
}

TEST(Objects, DeletingAStockObjectDoesNothingAndDeletingADcFreesItsSelections)
{
    HGDIOBJ white = GetStockObject(WHITE_BRUSH);
    // Reports success although nothing is deleted; the next line shows the handle is still the
    // stock brush.
    EXPECT_TRUE(DeleteObject(white));
    EXPECT_EQ(GetStockObject(WHITE_BRUSH), white);
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(dc, white), white);  // selected already: the previous one is itself

    HBRUSH brush = CreateSolidBrush(0);
    SelectObject(dc, brush);
    // The brush is still selected here. Deleting the DC only lets go of it, so the brush survives
    // and can then be deleted by its owner.
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_FALSE(DeleteObject(HGDIOBJ(dc)));
}

TEST(Objects, ABitmapGoesIntoOneMemoryDcAtATime)
{
    HDC first = CreateCompatibleDC(nullptr);
    HDC second = CreateCompatibleDC(nullptr);
    HDC window = GetDC(nullptr);
    HBITMAP bitmap = CreateBitmap(3, 3, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(first, bitmap);
    ASSERT_NE(old, nullptr);
    // A refused selection returns null and leaves the DC's current bitmap in place.
    EXPECT_EQ(SelectObject(second, bitmap), nullptr);
    // A screen DC takes no bitmap, whether or not the bitmap is in use elsewhere.
    EXPECT_EQ(SelectObject(window, bitmap), nullptr);
    // The default bitmap goes into any number of DCs.
    EXPECT_EQ(GetCurrentObject(second, OBJ_BITMAP), old);
    SelectObject(first, old);
    // Works now only because the first DC has just given the bitmap up.
    EXPECT_NE(SelectObject(second, bitmap), nullptr);
    DeleteDC(first);
    // The second DC still holds the bitmap, so it has to go before the bitmap can be deleted.
    DeleteDC(second);
    EXPECT_TRUE(DeleteObject(bitmap));
    ReleaseDC(nullptr, window);
}

TEST(Objects, RestoreDcBringsBackWhatSaveDcKept)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    LOGFONTW lf{};
    lf.lfHeight = 20;
    HFONT font = CreateFontIndirectW(&lf);

    // SaveDC returns the number of the state it stored. State 1 holds the defaults; state 2 will
    // hold the font, the text colour and the transparent mode set below.
    EXPECT_EQ(SaveDC(dc), 1);
    SelectObject(dc, font);
    SetTextColor(dc, RGB(9, 9, 9));
    SetBkMode(dc, TRANSPARENT);
    EXPECT_EQ(SaveDC(dc), 2);
    SelectObject(dc, brush);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    EXPECT_FALSE(DeleteObject(font));  // the second state still holds it

    // A negative level counts back from the newest state, so -1 restores state 2 and removes it,
    // leaving state 1.
    EXPECT_TRUE(RestoreDC(dc, -1));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    // The setter returns the value it replaces, so this reads the restored colour while
    // overwriting it.
    EXPECT_EQ(SetTextColor(dc, 0), RGB(9, 9, 9));
    EXPECT_EQ(SetBkMode(dc, OPAQUE), TRANSPARENT);
    // The brush was selected after the second save, so the restore dropped its only use.
    EXPECT_TRUE(DeleteObject(brush));  // no state holds it any more

    // A positive level names a state directly. Going back to state 1 brings back the defaults and
    // releases the font.
    EXPECT_TRUE(RestoreDC(dc, 1));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(SetTextColor(dc, 0), RGB(0, 0, 0));
    EXPECT_TRUE(DeleteObject(font));
    // No saved states remain, so neither 1 nor -1 names one, and 0 is never a valid level.
    for (int level : {1, -1, 0})
        EXPECT_FALSE(RestoreDC(dc, level)) << level;

    // A DC deleted with states saved lets go of what they held.
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SaveDC(dc);
    SelectObject(dc, old);
    // The current bitmap is the default again, but the saved state still refers to this one.
    EXPECT_FALSE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_EQ(SaveDC(dc), 0);
}

TEST(Objects, AFocusRectangleInvertsDotsOfTheEdgeAndGoesWhenDrawnAgain)
{
    Canvas canvas(12, 10);
    canvas.Fill(RGB(255, 255, 255));
    RECT r{2, 2, 10, 8};
    EXPECT_TRUE(DrawFocusRect(canvas.Dc(), &r));
    int dots = canvas.Count(RGB(0, 0, 0));
    // Every other pixel of a 8 x 6 frame of 24 pixels.
    EXPECT_EQ(dots, 12);
    // This rectangle is r shrunk by one pixel on each side, so it covers the inside of the frame,
    // which must stay untouched.
    EXPECT_EQ(canvas.Count(RGB(0, 0, 0), RECT{3, 3, 9, 7}), 0);
    EXPECT_TRUE(SameRect(canvas.InkBounds(RGB(255, 255, 255)), r));
    // Inverting the same dots again restores them, so all 120 pixels are white once more.
    EXPECT_TRUE(DrawFocusRect(canvas.Dc(), &r));
    EXPECT_EQ(canvas.Count(RGB(255, 255, 255)), 12 * 10);
    EXPECT_FALSE(DrawFocusRect(canvas.Dc(), nullptr));
}

TEST(Objects, GetObjectDescribesBitmapsAndFonts)
{
    void *bits = nullptr;
    BITMAPINFO info = Header(5, -3, 24);
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HBITMAP mono = CreateBitmap(17, 2, 1, 1, nullptr);
    ASSERT_NE(dib, nullptr);
    ASSERT_NE(mono, nullptr);

    // With a null buffer the call returns the size needed.
    EXPECT_EQ(GetObjectW(dib, 0, nullptr), int(sizeof(BITMAP)));
    BITMAP b{};
    ASSERT_EQ(GetObjectW(dib, sizeof b, &b), int(sizeof b));
    EXPECT_EQ(b.bmWidth, 5);
    // The section was made with height -3 for top-down rows, but the description gives the plain
    // row count.
    EXPECT_EQ(b.bmHeight, 3);
    EXPECT_EQ(b.bmBitsPixel, 24);
    EXPECT_EQ(b.bmWidthBytes, 16);  // 15 bytes padded to 32 bits
    EXPECT_EQ(b.bmBits, bits);
    ASSERT_EQ(GetObjectW(mono, sizeof b, &b), int(sizeof b));
    EXPECT_EQ(b.bmBitsPixel, 1);
    EXPECT_EQ(b.bmWidthBytes, 4);  // 17 bits padded to 16
    // Only a DIB section exposes its pixel memory; a bitmap from CreateBitmap reports null.
    EXPECT_EQ(b.bmBits, nullptr);
    // A buffer one byte too small gets 0 and not a partial description.
    EXPECT_EQ(GetObjectW(mono, sizeof b - 1, &b), 0);

    HFONT font = MakeFont(u"Tahoma", -15, FW_BOLD, true);
    LOGFONTW lf{};
    ASSERT_EQ(GetObjectW(font, sizeof lf, &lf), int(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -15);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(std::u16string(lf.lfFaceName), u"Tahoma");
    // A brush is expected to give 0 here, even though the buffer is a large one.
    EXPECT_EQ(GetObjectW(GetStockObject(WHITE_BRUSH), sizeof lf, &lf), 0);

    DeleteObject(dib);
    DeleteObject(mono);
    DeleteObject(font);
}

TEST(Objects, AMemoryDcReportsTheDepthOfItsBitmap)
{
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 1);  // the default 1x1 monochrome bitmap
    BITMAP b{};
    ASSERT_TRUE(GetObjectW(GetCurrentObject(dc, OBJ_BITMAP), sizeof b, &b));
    EXPECT_EQ(b.bmWidth, 1);
    EXPECT_EQ(b.bmBitsPixel, 1);
    // While it holds the monochrome bitmap, compatible bitmaps are monochrome.
    HBITMAP compatible = CreateCompatibleBitmap(dc, 8, 8);
    // The compatible bitmap takes its depth from the bitmap selected in dc, here the 1-bit
    // default, and not from the screen.
    ASSERT_TRUE(GetObjectW(compatible, sizeof b, &b));
    EXPECT_EQ(b.bmBitsPixel, 1);

    const struct {
        int bits;
        DWORD compression;
    } depths[] = {{4, BI_RGB}, {8, BI_RGB}, {16, BI_RGB}, {24, BI_RGB}, {32, BI_RGB}};
    for (const auto &d : depths) {
        BITMAPINFO info = Header(2, 2, d.bits, d.compression);
        // BITMAPINFO has room for a single palette entry, while a count of 0 would stand for 16
        // entries at 4 bits or 256 at 8 bits, reaching past the record.
        info.bmiHeader.biClrUsed = d.bits <= 8 ? 1 : 0;  // the one entry the record holds
        HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
        HGDIOBJ old = SelectObject(dc, dib);
        EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), d.bits);
        HBITMAP deep = CreateCompatibleBitmap(dc, 2, 2);
        ASSERT_TRUE(GetObjectW(deep, sizeof b, &b));
        // Once a DIB section of any tested depth is selected, a compatible bitmap has 32 bits,
        // even when the DIB has 4.
        EXPECT_EQ(b.bmBitsPixel, 32) << d.bits;
        // The DIB section must leave the DC before it can be deleted, and the next round starts
        // from the default bitmap again.
        SelectObject(dc, old);
        DeleteObject(deep);
        DeleteObject(dib);
    }
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 16);
    // The resolution matches the screen's although the depths differ: dc holds its 1-bit default
    // bitmap again, while the screen has 16 bits.
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(screen, LOGPIXELSX));
    ReleaseDC(nullptr, screen);
    DeleteObject(compatible);
    DeleteDC(dc);
}

TEST(Objects, SystemColoursComeFromOneTable)
{
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0xFFFFFFu);
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), 0u);
    // An unknown index gives 0, which is also the value of black, so the result alone does not
    // tell the two apart.
    EXPECT_EQ(GetSysColor(99), 0u);
    HBRUSH brush = GetSysColorBrush(COLOR_BTNFACE);
    ASSERT_NE(brush, nullptr);
    // Repeated calls return the same shared handle, so callers do not own it.
    EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), brush);
    EXPECT_TRUE(DeleteObject(brush));  // ignored: it stays
    Canvas c(2, 2);
    RECT all{0, 0, 2, 2};
    // Filling after the DeleteObject call proves that the brush still works: all 2 x 2 pixels must
    // take its colour.
    FillRect(c.Dc(), &all, brush);
    EXPECT_EQ(c.Count(GetSysColor(COLOR_BTNFACE)), 4);
    // Unlike GetSysColor, the brush call does signal an unknown index, by returning null.
    EXPECT_EQ(GetSysColorBrush(99), nullptr);
}

}  // namespace
}  // namespace gditest
