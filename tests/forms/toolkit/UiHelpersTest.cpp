// The forms' shared UI helpers: drawing, small texts, controls, menus and
// message boxes, and what they ask of media types.
#include <algorithm>
#include <iterator>

#include "../../platform/crossproc/HelperProcess.h"
#include "FormsUiFixtures.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/DibUtils.h"
#include "forms/toolkit/MediaHelpers.h"
#include "forms/toolkit/UiHelpers.h"
#include "resources/tessaly_res.h"
#include "store/OperatorProfile.h"
#include "support/CStringText.h"

using namespace toolkit_fixtures;
using namespace forms_ui_fixtures;

namespace {

// Runs the helpers on real device contexts, windows and menus and checks what they leave behind:
// pixels of a small DrawTarget, window rectangles, menu entries, noted messages and the journal of
// modal boxes. Tables of cases hold input and expected result side by side, and a loop puts each
// row through the helper. Popup menus and boxes are answered by responders, which stay registered
// until removed or cleared. Settings, responders, the journal and the media table outlive a single
// call, so the order of rows and steps matters where a test changes them.
constexpr uint32_t kProgressDoneRgb = 0x8DC63F;  // COLORREF 0x3FC68D

// A 32-bit bitmap of the pixels given row by row, top first, as 0xRRGGBB.
HBITMAP PixelBitmap(int width, const std::vector<uint32_t> &pixels)
{
    // The height comes from the count: 6 pixels at width 3 make 2 rows, so the count must be a
    // multiple of the width. Rows of 32-bit pixels need no padding, and CreateBitmap copies the
    // bits, so a temporary vector will do.
    return CreateBitmap(width, int(pixels.size()) / width, 1, 32, pixels.data());
}

// Gives the target a ground other than the zero pixels it starts with, so that a test can tell a
// pixel left alone from one drawn black.
void FillTarget(const DrawTarget &target, int width, int height, COLORREF colour)
{
    RECT all{0, 0, width, height};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(target.Dc(), &all, brush);
    DeleteObject(brush);
}

using UiHelpers = FormsResourcesTest;

TEST_F(UiHelpers, SizeTextsInKilobytesUpTo1024ThenMegabytes)
{
    // Kilobytes round up and start at 1: 1025 bytes are 2 KB and 0 bytes still 1 KB. Megabytes
    // begin one byte above 1048576 and are not rounded up: 1048577 reads 1.0, and 1573888, which
    // is 1.501 MB, reads 1.5.
    const struct {
        int bytes;
        std::u16string text;
    } cases[] = {
        {0, u"1 KB"},        {1024, u"1 KB"},          {1025, u"2 KB"},
        {1048576, u"1024 KB"}, {1048577, u"1.0 MB"},   {1572864 + 1024, u"1.5 MB"},
    };
    for (const auto &c : cases) {
        CString out;
        Ui_FormatSizeText(c.bytes, &out);
        EXPECT_EQ(S(out), c.text) << c.bytes;
    }
    CString dimensions;
    Ui_FormatDimensions(640, 480, &dimensions);
    EXPECT_EQ(S(dimensions), u"640x480");
}

TEST_F(UiHelpers, RecurrenceTypesBecomeTheirWords)
{
    // The first word pair is year (low) and month (high), the second weekday (low, Sunday is 0)
    // and day of the month (high). MAKELONG(3, 25) is thus Wednesday the 25th.
    const DWORD december = MAKELONG(2024, 12);
    const DWORD wednesday25th = MAKELONG(3, 25);
    // Each type uses its own part of the date: "1" the weekday, "2" and "3" the day, "5" and "6"
    // month and day. "abc" gets the same words as "0", but an empty type stays empty, and "4",
    // which has no words, comes back unchanged.
    const struct {
        std::u16string type;
        DWORD word1, word2;
        std::u16string text;
    } cases[] = {
        {u"-1", december, wednesday25th, u"Once"},
        {u"0", december, wednesday25th, u"Every day"},
        {u"abc", december, wednesday25th, u"Every day"},
        {u"1", december, wednesday25th, u"Every Wednesday"},
        {u"1", december, MAKELONG(0, 1), u"Every Sunday"},
        {u"2", december, wednesday25th, u"Every month on day 25"},
        {u"3", december, MAKELONG(6, 7), u"Every month on day 7"},
        {u"5", december, wednesday25th, u"Every year on December 25"},
        {u"6", MAKELONG(2025, 1), MAKELONG(2, 14), u"Every year on January 14"},
        {u"4", december, wednesday25th, u"4"},
        {u"", december, wednesday25th, u""},
    };
    for (const auto &c : cases) {
        // The same string is input and output: the type goes in and its words replace it, so each
        // row needs a fresh copy.
        CString text(c.type.c_str());
        Pim_FormatRecurrenceText(&text, c.word1, c.word2);
        EXPECT_EQ(S(text), c.text) << "type \"" << std::string(c.type.begin(), c.type.end()) << "\"";
    }
}

TEST_F(UiHelpers, ProgressFillLeavesTheFrameAndClampsToTheRange)
{
    const RECT bar{5, 2, 25, 8};  // 20 wide; columns 6.. inside the frame
    // The done part starts one column inside the left edge, at 6, and is 20 * position / range
    // wide: 5 of 10 gives 10 columns, 6 to 15, and the part left takes over at 16. Position 30
    // counts as 10 of 10, so 20 columns, 6 to 25. Range 0 must draw nothing rather than divide by
    // it.
    const struct {
        const char *name;
        UINT position, range;
        BOOL donePart;
        int firstFilled, lastFilled;  // columns; first > last: nothing
        // Written as At gives it, 0xRRGGBB. A COLORREF has red in its lowest byte, so 0x3FC68D
        // there is 0x8DC63F here.
        uint32_t colour;
    } cases[] = {
        {"half done", 5, 10, TRUE, 6, 15, kProgressDoneRgb},
        {"half left", 5, 10, FALSE, 16, 24, 0xFFFFFF},
        {"above the range", 30, 10, TRUE, 6, 25, kProgressDoneRgb},
        {"range 0", 5, 0, TRUE, 1, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DrawTarget target(40, 10);
        Ui_DrawProgressFill(target.Dc(), &bar, c.position, c.range, c.donePart, TRUE);
        // Row 5 lies inside the bar. Checking the full width of the target also catches a fill
        // that runs out of the bar on either side.
        for (int x = 0; x < 40; ++x) {
            bool filled = x >= c.firstFilled && x <= c.lastFilled;
            EXPECT_EQ(target.At(x, 5), filled ? c.colour : 0u) << "column " << x;
        }
        EXPECT_EQ(target.At(10, 2), 0u);  // the frame's top row
    }
    // The same half-done bar with FALSE as the last argument: column 10, filled in the first case
    // above, must stay as it was.
    DrawTarget untouched(40, 10);
    Ui_DrawProgressFill(untouched.Dc(), &bar, 5, 10, TRUE, FALSE);
    EXPECT_EQ(untouched.At(10, 5), 0u);
}

TEST_F(UiHelpers, TransparentBitmapLeavesTheKeyColoursPixelsAlone)
{
    constexpr uint32_t key = 0xFF00FF, red = 0xFF0000, blue = 0x0000FF;
    // Two rows of three: key, red, key above blue, key, red. The key colour sits in different
    // columns of each row, so a mask that is shifted or upside down gives wrong pixels.
    HBITMAP bitmap = PixelBitmap(3, {key, red, key, blue, key, red});
    ASSERT_NE(bitmap, nullptr);
    DrawTarget target(10, 10);
    FillTarget(target, 10, 10, RGB(0, 128, 0));
    // Unusual colours, so that the checks at the end can tell whether the helper put the DC's own
    // back. Drawing through a monochrome mask depends on these two colours, and a caller's later
    // text would show a change.
    SetBkColor(target.Dc(), RGB(1, 2, 3));
    SetTextColor(target.Dc(), RGB(4, 5, 6));
    Ui_DrawTransparentBitmap(target.Dc(), 4, 3, bitmap, RGB(255, 0, 255));
    const uint32_t expected[2][3] = {{0x008000, red, 0x008000}, {blue, 0x008000, red}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(target.At(4 + x, 3 + y), expected[y][x]) << x << ", " << y;
    // The pixel just left of the bitmap: the drawing must not spill over its edge.
    EXPECT_EQ(target.At(3, 3), 0x008000u);
    // SetBkColor and SetTextColor return the colour they replace, which is how the values left by
    // the helper are read here.
    EXPECT_EQ(SetBkColor(target.Dc(), 0), RGB(1, 2, 3));
    EXPECT_EQ(SetTextColor(target.Dc(), 0), RGB(4, 5, 6));
    DeleteObject(bitmap);
}

TEST_F(UiHelpers, BitmapsSitAtTheCornerOrCentredButNeverBeforeZero)
{
    // 24 pixels at width 6 make a bitmap 6 by 4. Centred in the 20 by 20 rectangle at 10 it starts
    // at 10 + (20 - 6) / 2 = 17 and 10 + (20 - 4) / 2 = 18. In the 2 by 2 rectangle the same sum
    // gives -2 and -1, which become 0, so the top left corner stays visible.
    HBITMAP bitmap = PixelBitmap(6, std::vector<uint32_t>(24, 0xFF0000));
    const struct {
        RECT rect;
        BOOL centre;
        int x, y;
    } cases[] = {
        {{10, 10, 30, 30}, FALSE, 10, 10},
        {{10, 10, 30, 30}, TRUE, 17, 18},
        {{0, 0, 2, 2}, TRUE, 0, 0},
    };
    for (const auto &c : cases) {
        DrawTarget target(40, 40);
        Ui_DrawBitmap(target.Dc(), bitmap, &c.rect, c.centre);
        // First pixel, last pixel and the one diagonally beyond it: together they fix both the
        // place and the unscaled size.
        EXPECT_EQ(target.At(c.x, c.y), 0xFF0000u) << c.x;
        EXPECT_EQ(target.At(c.x + 5, c.y + 3), 0xFF0000u) << c.x;
        EXPECT_EQ(target.At(c.x + 6, c.y + 4), 0u) << c.x;
    }
    DeleteObject(bitmap);

    // The test art's bitmap: palette index (x + 2y) % 16 at 96 DPI.
    DrawTarget art(20, 20);
    RECT at{5, 5, 20, 20};
    Ui_DrawBitmapResource(art.Dc(), IDB_TEST, &at, FALSE);
    // Bitmap pixels (0, 0), (1, 0) and (0, 1) have indexes 0, 1 and 2. Three different colours
    // show that x and y are not swapped and that the palette is applied.
    EXPECT_EQ(art.At(5, 5), 0x000000u);
    EXPECT_EQ(art.At(6, 5), 0x800000u);
    EXPECT_EQ(art.At(5, 6), 0x008000u);

    DrawTarget line(12, 12);
    // The line is black, as is a new target, so it needs a white ground to be seen. The row below
    // it must stay white.
    FillTarget(line, 12, 12, RGB(255, 255, 255));
    Ui_DrawLine(line.Dc(), 2, 5, 10, 5);
    EXPECT_EQ(line.At(5, 5), 0u);
    EXPECT_EQ(line.At(5, 6), 0xFFFFFFu);
}

TEST_F(UiHelpers, PlayableTypesAreTheMediaPlayersFirstExtensions)
{
    // The extension is sought in the filter text together with its closing ';', whatever the case:
    // ".mp3d;" does not contain ".mp3;", while "x.mp3;" does. A last entry without ';' still
    // counts.
    const struct {
        const char *name;
        LPCWSTR filter;
        MEDIA_TYPE type;
        BOOL playable;
    } cases[] = {
        {"wmv in the default filter", nullptr, MEDIA_TYPE_WMV, TRUE},
        {"3gp not in it", nullptr, MEDIA_TYPE_3GPP, FALSE},
        {"unknown word", nullptr, 0xFFFF0001, FALSE},
        {"type without a row", nullptr, 0x40077, FALSE},
        {"upper case, no last ';'", u".WMA;.3GP", MEDIA_TYPE_3GPP, TRUE},
        {"first row .mp3, not .mp3d", u".mp3d;", MEDIA_TYPE_MP3, FALSE},
        {"anywhere in the text", u"x.mp3;", MEDIA_TYPE_MP3, TRUE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A filter once set stays for the rows after it. Rows that rely on the default filter must
        // therefore come first in the table.
        if (c.filter) {
            ASSERT_TRUE(Config_SetString(SETTING_STRING_MEDIA_PLAYER_FILTER, c.filter, FALSE));
        }
        EXPECT_EQ(Media_IsPlayableType(c.type), c.playable);
    }
    // A row switched off by the filters is not played.
    ASSERT_TRUE(Config_SetString(SETTING_STRING_MEDIA_PLAYER_FILTER, u".wmv;", FALSE));
    // A reference into the real table, not a copy, so the change below is seen by the helper. The
    // result is dereferenced at once, so the table must hold a WMV row.
    MEDIA_EXT_ROW &wmv = *std::find_if(std::begin(MEDIA_EXT_TABLE), std::end(MEDIA_EXT_TABLE),
                                       [](const MEDIA_EXT_ROW &row) { return row.type == MEDIA_TYPE_WMV; });
    // The filter names .wmv, so the switched-off row alone can make the answer FALSE. The old
    // value goes back afterwards because the table is shared by the whole process. The check
    // between is an EXPECT, which does not leave the test early and skip that.
    const uint32_t supported = wmv.supported.exchange(0);
    EXPECT_FALSE(Media_IsPlayableType(MEDIA_TYPE_WMV));
    wmv.supported = supported;
}

// The icon as the resolution library holds it, drawn at (x, y) of a target
// the size of the one it is compared with.
void ExpectResourceIcon(const DrawTarget &drawn, int size, UINT iconId, int x, int y, LPCWSTR library)
{
    DrawTarget expected(size, size);
    // Loaded as a data file, the library gives its resources without running any of its code.
    HMODULE art = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HICON icon = LoadIconW(art, MAKEINTRESOURCEW(iconId));
    ASSERT_NE(icon, nullptr) << iconId;
    // With zero sizes and no DI_DEFAULTSIZE the icon is drawn at its own size, so an icon the
    // helper had stretched would differ.
    DrawIconEx(expected.Dc(), x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
    DestroyIcon(icon);
    FreeLibrary(art);
    // Differences are counted and reported once, instead of one failure for each pixel.
    int differing = 0;
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px)
            differing += drawn.At(px, py) != expected.At(px, py);
    EXPECT_EQ(differing, 0) << "icon " << iconId;
}

TEST_F(UiHelpers, MediaTypeIconsByKindPlayabilityAndSelection)
{
    PACKED_DIB *picture = Image_AllocDib(4, 4, 24);
    // A type other than 0 beats the file name: clip.wmv given as PNG gets the picture icon. With
    // type 0 the extension decides. The first marker picks the no-frame icon even when selected,
    // while the second gives the same icon as no bitmap. For a real bitmap the helper reports the
    // item as handled but draws no icon.
    const struct {
        LPCWSTR file;
        const PACKED_DIB *bitmap;
        MEDIA_TYPE type;
        BOOL selected;
        BOOL handled;
        UINT icon;  // 0: nothing drawn
    } cases[] = {
        {u"clip.wmv", nullptr, 0, FALSE, TRUE, IDI_MEDIA_VIDEO_PLAYABLE},
        {u"clip.wmv", nullptr, 0, TRUE, TRUE, IDI_MEDIA_VIDEO_PLAYABLE_SELECTED},
        {u"clip.3gp", nullptr, 0, FALSE, TRUE, IDI_MEDIA_VIDEO_OTHER},
        {u"clip.3gp", nullptr, 0, TRUE, TRUE, IDI_MEDIA_VIDEO_OTHER_SELECTED},
        {u"clip.3gp", PACKED_DIB_MARKER_1, 0, TRUE, TRUE, IDI_MEDIA_VIDEO_NO_FRAME},
        {u"clip.3gp", PACKED_DIB_MARKER_2, 0, FALSE, TRUE, IDI_MEDIA_VIDEO_OTHER},
        {u"photo.jpg", nullptr, 0, FALSE, TRUE, IDI_MEDIA_PICTURE},
        {u"drawing.svg", nullptr, 0, FALSE, TRUE, IDI_MEDIA_SVG},
        {u"clip.wmv", nullptr, MEDIA_TYPE_PNG, FALSE, TRUE, IDI_MEDIA_PICTURE},
        {u"song.mp3", nullptr, 0, FALSE, FALSE, 0},
        {u"noextension", nullptr, 0, FALSE, FALSE, 0},
        {u"photo.jpg", picture, 0, FALSE, TRUE, 0},
    };
    const struct {
        int width, height, dpi;
        LPCWSTR library;
    } screens[] = {{240, 320, 96, u"Holmet.dll"}, {480, 640, 192, u"Holmet_480x640.dll"}};
    for (const auto &s : screens) {
        // The screen must be set before Ui_ScaleX is asked, since the scale follows its DPI. At 96
        // DPI the square is 32, the rectangle runs from 10 to 74 and the icon starts at 10 + 16 =
        // 26. At 192 DPI the square is 64 and the icon starts at 42.
        UseScreen(s.width, s.height, s.dpi);
        // The icon square, 32 scaled, centred in the rectangle.
        const int square = Ui_ScaleX(32);
        const RECT rect{10, 10, 10 + 2 * square, 10 + 2 * square};
        const int size = 20 + 2 * square;
        for (const auto &c : cases) {
            SCOPED_TRACE(std::to_string(s.dpi) + " DPI, icon " + std::to_string(c.icon));
            DrawTarget target(size, size);
            EXPECT_EQ(Ui_DrawMediaTypeIcon(target.Dc(), &rect, c.file, c.bitmap, c.type, c.selected), c.handled);
            // Where no icon is expected, the centre of the rectangle is checked, a point that a
            // centred icon would cover.
            if (c.icon)
                ExpectResourceIcon(target, size, c.icon, 10 + square / 2, 10 + square / 2, s.library);
            else
                EXPECT_EQ(target.At(10 + square, 10 + square), 0u);
        }
    }
    Image_FreeDib(picture);
}

TEST(UiRects, ValidRectanglesHaveAnAreaAndNoNegativeCorner)
{
    // Valid and empty are not opposites: a rectangle with an area but a negative left or top is
    // neither. One whose right or bottom comes before its left or top counts as empty. A null
    // pointer, checked after the table, is empty and not valid.
    const struct {
        RECT rect;
        BOOL valid;
        BOOL empty;
    } cases[] = {
        {{0, 0, 1, 1}, TRUE, FALSE},    {{5, 6, 100, 200}, TRUE, FALSE}, {{0, 0, 0, 10}, FALSE, TRUE},
        {{0, 0, 10, 0}, FALSE, TRUE},   {{10, 0, 5, 10}, FALSE, TRUE},   {{0, 10, 10, 5}, FALSE, TRUE},
        {{-1, 0, 10, 10}, FALSE, FALSE}, {{0, -1, 10, 10}, FALSE, FALSE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.left << "," << c.rect.top << "," << c.rect.right << ","
                                        << c.rect.bottom);
        EXPECT_EQ(Ui_IsRectValid(&c.rect), c.valid);
        EXPECT_EQ(Ui_IsRectEmpty(&c.rect), c.empty);
    }
    EXPECT_FALSE(Ui_IsRectValid(nullptr));
    EXPECT_TRUE(Ui_IsRectEmpty(nullptr));
}

TEST_F(UiHelpers, ControlsMoveAndMeasureAgainstTheirDialog)
{
    // The caption puts the client area below the window's top edge, so the test can tell window
    // coordinates from client coordinates.
    HWND dialog = CreateWindowExW(0, u"STATIC", u"Dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 20, 200, 150,
                                  nullptr, nullptr, nullptr, nullptr);
    HWND control = CreateWindowExW(0, u"STATIC", u"x", WS_CHILD | WS_VISIBLE, 5, 6, 30, 12, dialog, HMENU(7),
                                   nullptr, nullptr);
    ASSERT_NE(control, nullptr);
    RECT outer{}, inner{};
    GetWindowRect(dialog, &outer);
    GetWindowRect(control, &inner);
    // The place is measured from the dialog's outer corner, caption and border included, not from
    // the client position 5, 6 used at creation.
    DLGITEM_PLACE place{};
    Ui_GetDlgItemPlace(7, dialog, &place);
    EXPECT_EQ(place.id, 7);
    EXPECT_EQ(place.left, inner.left - outer.left);
    EXPECT_EQ(place.top, inner.top - outer.top);
    EXPECT_EQ(place.right - place.left, 30);
    EXPECT_EQ(place.bottom - place.top, 12);

    // The move is relative and in client coordinates: 5 + 3 = 8 and 6 - 2 = 4, with the size kept.
    Ui_OffsetDlgItem(dialog, 7, 3, -2);
    RECT moved{};
    GetWindowRect(control, &moved);
    Ui_ScreenToClientRect(dialog, &moved);
    EXPECT_EQ(moved.left, 8);
    EXPECT_EQ(moved.top, 4);
    EXPECT_EQ(moved.right - moved.left, 30);

    // No control has the id 8. The -5 values would show a write into the place, and the offset
    // must simply do nothing.
    DLGITEM_PLACE none{-5, -5, -5, -5, -5};
    Ui_GetDlgItemPlace(8, dialog, &none);
    Ui_OffsetDlgItem(dialog, 8, 3, 3);
    EXPECT_EQ(none.id, -5);

    // One line of text in the window's DC.
    HDC dc = GetDC(dialog);
    SIZE sample{};
    GetTextExtentPoint32W(dc, u"for get height", 14, &sample);
    ReleaseDC(dialog, dc);
    // Without this, two failed measurements of 0 would agree in the next check.
    EXPECT_GT(sample.cy, 0);
    EXPECT_EQ(Ui_GetTextLineHeight(dialog), sample.cy);
    EXPECT_EQ(Ui_GetTextLineHeight(nullptr), 0);
    DestroyWindow(dialog);
}

TEST_F(UiHelpers, ScrollInfoOnlyForAWindowsOwnBars)
{
    // The window has both bars in its own frame. SB_CTL would mean that the window is itself a
    // scroll bar control, and the helpers refuse it.
    HWND hwnd = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VSCROLL | WS_HSCROLL, 0, 0, 100, 100, nullptr,
                                nullptr, nullptr, nullptr);
    EXPECT_TRUE(Ui_SetScrollInfo(hwnd, SB_VERT, SIF_ALL, 30, 0, 100, 10, 0));
    // Passed in with cbSize still 0. GetScrollInfo needs that size, so filling it in is the
    // helper's part.
    SCROLLINFO info{};
    ASSERT_TRUE(Ui_GetScrollInfo(hwnd, SB_VERT, SIF_ALL, &info));
    EXPECT_EQ(info.nPos, 30);
    EXPECT_EQ(info.nMax, 100);
    EXPECT_EQ(info.nPage, 10u);
    EXPECT_FALSE(Ui_SetScrollInfo(hwnd, SB_CTL, SIF_ALL, 1, 0, 10, 1, 0));
    EXPECT_FALSE(Ui_GetScrollInfo(hwnd, SB_CTL, SIF_ALL, &info));
    EXPECT_FALSE(Ui_GetScrollInfo(hwnd, SB_VERT, SIF_ALL, nullptr));
    EXPECT_FALSE(Ui_SetScrollInfo(nullptr, SB_VERT, SIF_ALL, 1, 0, 10, 1, 0));
    DestroyWindow(hwnd);
}

TEST_F(UiHelpers, MenuItemsReadWrittenCountedAndReplaced)
{
    HMENU context = m_resources.LoadMenu(IDM_FORMS_CONTEXT);
    HMENU test = m_resources.LoadMenu(IDM_TEST);
    ASSERT_NE(context, nullptr);
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(Ui_GetMenuItemCount(context), 20);
    EXPECT_EQ(Ui_GetMenuItemCount(GetSubMenu(context, 13)), 7);
    // A null menu counts as 0 items, where GetMenuItemCount itself would give -1, so callers can
    // loop on the result.
    EXPECT_EQ(Ui_GetMenuItemCount(nullptr), 0);

    HMENU web = GetSubMenu(context, 15);
    HMENU phone = GetSubMenu(context, 13);
    HMENU file = GetSubMenu(test, 0);
    CString text;
    // The same number means a position or a command id depending on the flag, and flag 0 is the
    // same as MF_BYCOMMAND. An entry that opens a submenu, such as "&View", is read by position.
    const struct {
        HMENU menu;
        UINT item, flag;
        BOOL read;
        std::u16string text;
    } reads[] = {
        {web, 0, MF_BYPOSITION, TRUE, u"Open"},
        {web, IDM_LINK_FAVOURITES, MF_BYCOMMAND, TRUE, u"Add to favourites"},
        {test, 1, MF_BYPOSITION, TRUE, u"&View"},
        {file, IDM_TEST_CLOSE, 0, TRUE, u"&Close"},
        {GetSubMenu(context, 1), 0, MF_BYPOSITION, FALSE, u""},
        {web, 9, MF_BYPOSITION, FALSE, u""},
    };
    for (const auto &r : reads) {
        // Emptied for each row, so that a failed read cannot pass or fail on the text of the row
        // before.
        text.Empty();
        EXPECT_EQ(Ui_GetMenuItemText(r.menu, r.item, &text, r.flag), r.read) << r.item;
        EXPECT_EQ(S(text), r.text) << r.item;
    }
    EXPECT_EQ(Ui_GetMenuItemId(phone, 0), UINT(IDM_LINK_CALL));
    EXPECT_EQ(Ui_GetMenuItemId(file, 3), UINT(IDM_TEST_CLOSE));

    ASSERT_TRUE(Ui_SetMenuItemText(phone, IDM_LINK_VOICE_MAIL, u"Send Voice Mail"));
    ASSERT_TRUE(Ui_GetMenuItemTextById(phone, IDM_LINK_VOICE_MAIL, &text));
    EXPECT_EQ(S(text), u"Send Voice Mail");
    EXPECT_FALSE(Ui_SetMenuItemText(phone, 999, u"none"));

    // Save (position 1) by command, then the first item by position.
    ASSERT_TRUE(Menu_ReplaceItem(file, IDM_TEST_SAVE, MF_STRING, 2000, u"Save as"));
    ASSERT_TRUE(Menu_ReplaceItem(file, 0, MF_BYPOSITION | MF_STRING, 2001, u"New"));
    EXPECT_FALSE(Menu_ReplaceItem(file, 999, MF_STRING, 2002, u"Nothing"));
    // The new items must stand where the old ones stood, with the count still 4. The 0 marks
    // position 2, whose id is not checked.
    const UINT ids[] = {2001, 2000, 0, IDM_TEST_CLOSE};
    ASSERT_EQ(Ui_GetMenuItemCount(file), 4);
    for (int i = 0; i < 4; ++i)
        if (ids[i]) {
            EXPECT_EQ(Ui_GetMenuItemId(file, i), ids[i]) << i;
        }
    ASSERT_TRUE(Ui_GetMenuItemText(file, 1, &text, MF_BYPOSITION));
    EXPECT_EQ(S(text), u"Save as");
    // Destroying a menu destroys its submenus too, so web, phone and file need no call of their
    // own and must not be used after this.
    DestroyMenu(context);
    DestroyMenu(test);
}

TEST_F(UiHelpers, PopupSubMenuSendsTheChosenCommandToItsTarget)
{
    NotingWindow owner({WM_COMMAND}), target({WM_COMMAND});
    HMENU context = m_resources.LoadMenu(IDM_FORMS_CONTEXT);
    // Plays the user's choice for each popup until it is removed, so it also answers the second
    // call below.
    DWORD responder = Auto_AddResponder(Auto_PressButton(IDM_LINK_FAVOURITES));
    EXPECT_EQ(Ui_TrackPopupSubMenu(owner.Get(), POINT{20, 30}, context, 15, target.Get()), UINT(IDM_LINK_FAVOURITES));
    // The command goes to the target alone, although the popup is opened on the owner.
    ASSERT_EQ(target.Messages().size(), 1u);
    EXPECT_EQ(LOWORD(target.Messages()[0].wParam), IDM_LINK_FAVOURITES);
    EXPECT_TRUE(owner.Messages().empty());

    // Without a target the command is only returned; without an answer there
    // is none.
    EXPECT_EQ(Ui_TrackPopupSubMenu(owner.Get(), POINT{20, 30}, context, 15, nullptr), UINT(IDM_LINK_FAVOURITES));
    Auto_RemoveResponder(responder);
    EXPECT_EQ(Ui_TrackPopupSubMenu(owner.Get(), POINT{20, 30}, context, 15, target.Get()), 0u);
    EXPECT_EQ(Ui_TrackPopupSubMenu(owner.Get(), POINT{20, 30}, context, 16, target.Get()), 0u);
    // Still the one message from the first call: the calls that returned 0 must not send an empty
    // command.
    EXPECT_EQ(target.Messages().size(), 1u);
    EXPECT_TRUE(owner.Messages().empty());
    DestroyMenu(context);
}

TEST_F(UiHelpers, MessageBoxesAndTheSizeWarningOnlyAboveTheLimit)
{
    const DWORD limit = Config_GetMaxSendSize();
    ASSERT_GT(limit, 0u);
    // Reading the journal does not empty it, so it is cleared once here and the later counts add
    // up: 0, then 1, then 2.
    Auto_ClearModalJournal();
    // A message of exactly the limit may still be sent, so it gets no warning.
    Ui_WarnSizeOverLimit(nullptr, limit);
    EXPECT_TRUE(Auto_ReadModalJournal().empty());

    Ui_WarnSizeOverLimit(nullptr, limit + 1);
    std::vector<AUTO_MODAL_EVENT> shown = Auto_ReadModalJournal();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, AUTO_MODAL_MESSAGEBOX);
    EXPECT_EQ(shown[0].caption, u"MMS ");
    EXPECT_TRUE(shown[0].flags & MB_SETFOREGROUND);
    CString expected;
    // Both sizes round up to whole kilobytes. With a limit of 307200 bytes, a message one byte
    // over it would read 301 KB against 300 KB.
    expected.Format(u"This message is %d KB, over the %d KB that can be sent. It stays in the Outbox.",
                    int((limit + 1 + 1023) / 1024), int((limit + 1023) / 1024));
    EXPECT_EQ(shown[0].text, S(expected));

    // The text is shown as the resource holds it: the %d is not filled in.
    Ui_MessageBoxId(nullptr, IDS_SIZE_KB, MB_OK);
    shown = Auto_ReadModalJournal();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].caption, u"MMS ");
    EXPECT_EQ(shown[1].text, u"%d KB");
}

// A form that closes while one of its boxes is open closes that box, and
// only its own: another program may show a box with the same caption.
TEST_F(UiHelpers, ClosingTheOwnMessageBoxLeavesAnotherProgramsBoxOpen)
{
    HelperProcess other(device.Root(), "Dialog", "MMS ", 0, 0);
    // The helper is a process of its own, so its box appears some time after the start and has to
    // be waited for.
    const HWND theirs = WaitForWindow(u"Dialog", u"MMS ", kStartMs);
    ASSERT_NE(theirs, nullptr);

    // The box is closed while its loop waits: WM_CLOSE answers a Yes/No box
    // with No, where the responder would have said Yes.
    Auto_ClearResponders();
    int asked = 0;
    // The first call asks for the close and answers Wait, so the box's loop goes on and meets it.
    // If the box is still there at a second call, Yes ends it, and the result differs from IDNO
    // instead of the test hanging. The lambda holds asked by reference, so the responders are
    // cleared before the test ends.
    Auto_AddResponder([&asked](const AUTO_MODAL &) {
        if (asked++ > 0)
            return AUTO_ANSWER{AUTO_REPLY::Answered, IDYES};
        Ui_CloseOwnMessageBox();
        return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
    });
    EXPECT_EQ(Ui_MessageBoxId(nullptr, IDS_SIZE_KB, MB_YESNO), IDNO);
    Auto_ClearResponders();
    EXPECT_TRUE(IsWindow(theirs));
    EXPECT_EQ(FindWindowW(u"Dialog", u"MMS "), theirs);

    // With no box of its own open it touches nothing.
    Ui_CloseOwnMessageBox();
    EXPECT_TRUE(IsWindow(theirs));
}

TEST_F(UiHelpers, ADisabledToolbarButtonIsIndeterminate)
{
    HWND frame = CreateWindowExW(0, u"STATIC", u"Frame", WS_POPUP | WS_VISIBLE, 0, 0, 240, 300, nullptr, nullptr,
                                 nullptr, nullptr);
    TBBUTTON button{};
    button.idCommand = 77;
    button.fsState = TBSTATE_ENABLED;
    // The toolbar wants a strip of images, but its pixels play no part here. With the null
    // instance below, CreateToolbarEx takes the number after it as a bitmap handle, not a resource
    // id.
    HBITMAP strip = CreateBitmap(16, 16, 1, 32, nullptr);
    HWND toolbar = CreateToolbarEx(frame, WS_CHILD | WS_VISIBLE, 1, 1, nullptr, UINT_PTR(strip), &button, 1, 0, 0,
                                   16, 16, sizeof(TBBUTTON));
    ASSERT_NE(toolbar, nullptr);
    Ui_EnableToolbarButton(toolbar, 77, FALSE);
    // The state is compared whole: indeterminate replaces the enabled bit instead of joining it,
    // and enabling again must clear it.
    EXPECT_EQ(SendMessageW(toolbar, TB_GETSTATE, 77, 0), LRESULT(TBSTATE_INDETERMINATE));
    Ui_EnableToolbarButton(toolbar, 77, TRUE);
    EXPECT_EQ(SendMessageW(toolbar, TB_GETSTATE, 77, 0), LRESULT(TBSTATE_ENABLED));

    // This destroys the toolbar with its parent. The strip goes after it, since the toolbar uses
    // the bitmap but does not own it.
    DestroyWindow(frame);
    DeleteObject(strip);
}

}  // namespace
