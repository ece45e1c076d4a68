// The picker's thumbnail view over folders made in the test, driven as a
// person drives it: the page shape per screen, the background and each
// cell's piece of it, the empty text, folder and camera cells, the DRM mark,
// a damaged picture, taps and holds with the held file's menu, properties,
// delete, the cells' names, and screenshots in both orientations.
#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MediaViewFixtures.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/media/DrmChecks.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/picker/MediaThumbView.h"
#include "forms/toolkit/DibUtils.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/automation.h"
#include "resources/tessaly_res.h"

namespace media_thumb_view_test {

using namespace media_views;
using toolkit_fixtures::DrawTarget;
using Labels = std::vector<std::pair<int, std::u16string>>;

// The last part of the folder PictureFolder makes, so the two spellings have to stay the same. The
// name must also be too long for a cell, as the folder cell's test expects it to be cut and still
// fill most of the width.
constexpr char16_t kSubFolder[] = u"Holidays in the Mountains";
constexpr COLORREF kGridLine = 0xC0C0C0;
// The folder picture's colours (tools/make_forms_art.py).
constexpr COLORREF kFolderFill = RGB(232, 172, 40);
// Like the fill, the edge has a red channel of 90 or more, so Ink never takes the folder picture
// for text and the name under it can be measured on its own.
constexpr COLORREF kFolderEdge = RGB(150, 100, 10);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
// The cells' margin around their content.
constexpr int kInset = 5;

// A UI string of the form's resources.
std::u16string UiText(UINT id)
{
    // The cast picks the conversion to a string pointer, from which the returned string makes its
    // own copy.
    return static_cast<LPCWSTR>(Res_LoadUiString(id));
}

// Widens byte by byte, which is right for ASCII alone; here it gets digits.
std::u16string U16(const std::string &text)
{
    return std::u16string(text.begin(), text.end());
}

// The screen as the process shows it, read once.
struct Screen {
    // The pixels are copied once, here. Whatever is drawn afterwards does not show in this object,
    // so a test that repaints a cell takes a new Screen before it compares again.
    explicit Screen(HWND window) { Auto_CaptureProcessScreen(window, &image); }
    COLORREF At(int x, int y) const
    {
        // A point off the screen yields CLR_INVALID, which equals no RGB colour and is not Ink.
        // Shown and BoxOf can therefore run past the screen's edge without counting anything
        // there.
        if (x < 0 || y < 0 || x >= image.width || y >= image.height)
            return CLR_INVALID;
        // Rows follow each other without padding: on a 240 pixel wide screen the point (5, 2) is
        // element 2 * 240 + 5 = 485.
        return image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
    }
    AUTO_SCREEN_IMAGE image;
};

// One pixel of a drawing, placed relative to the drawing's own top-left corner, with its colour
// already in COLORREF order so it compares directly with Screen::At.
struct PIXEL {
    int x, y;
    COLORREF colour;
};

// Turns 0xRRGGBB into a COLORREF, which keeps red in the low byte: 0xE8AC28 becomes RGB(232, 172,
// 40), that is 0x28ACE8. Without the swap, red and blue would change places in each comparison
// with the screen.
COLORREF Colour(uint32_t rgb)
{
    return RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// What a drawing leaves opaque in a width x height box: drawn over black
// and over white, the pixels that come out the same.
std::vector<PIXEL> OpaquePixels(int width, int height, const std::function<void(HDC)> &draw)
{
    // Both targets must get exactly the same drawing, so draw is called twice and may not depend
    // on what an earlier call left behind.
    DrawTarget black(width, height), white(width, height);
    RECT all{0, 0, width, height};
    FillRect(black.Dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    FillRect(white.Dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    draw(black.Dc());
    draw(white.Dc());
    std::vector<PIXEL> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // A pixel the drawing leaves alone stays black on one target and white on the other,
            // and a half transparent one mixes with each ground differently. Equal values
            // therefore mean that the drawing alone set the pixel, and it will look the same over
            // any background.
            if (black.At(x, y) == white.At(x, y))
                pixels.push_back({x, y, Colour(black.At(x, y))});
        }
    }
    // The list is empty when nothing opaque was drawn. Shown would then return 0 and equal the
    // list's size, so callers check for a minimum number of pixels before they trust a match.
    return pixels;
}

// How many of the drawing's opaque pixels the screen shows with their
// origin at (x, y).
int Shown(const Screen &screen, const std::vector<PIXEL> &pixels, int x, int y)
{
    // The result is a count, not a verdict: the drawing is fully visible at (x, y) when it equals
    // pixels.size().
    int shown = 0;
    for (const PIXEL &p : pixels)
        shown += screen.At(x + p.x, y + p.y) == p.colour;
    return shown;
}

// The box around the screen's pixels in r that pass the test.
RECT BoxOf(const Screen &screen, const RECT &r, const std::function<bool(COLORREF)> &test)
{
    // The box starts inside out, so when no pixel passes, left stays greater than right. Callers
    // use that to tell that a colour is absent.
    RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            if (!test(screen.At(x, y)))
                continue;
            // Right and bottom lie one past the last pixel found, as in any RECT: a single hit at
            // (5, 7) gives {5, 7, 6, 8}. LONG is named because the box's members and the loop
            // counters differ in type.
            box.left = std::min<LONG>(box.left, x);
            box.top = std::min<LONG>(box.top, y);
            box.right = std::max<LONG>(box.right, x + 1);
            box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    }
    return box;
}

// Dark means each channel below 90, so a strong colour such as pure blue is not ink. This
// separates black text from the coloured pictures and from the light parts of the background.
bool Ink(COLORREF c)
{
    return GetRValue(c) < 90 && GetGValue(c) < 90 && GetBValue(c) < 90;
}

// The fixture for the thumbnail view. A test puts files on the device and scans them, opens the
// grid over the list, drives it with taps, holds and keys, and then compares three things: the
// screen's pixels, the grid's own fields and the messages m_picker heard. A test that opens the
// grid several times closes it in between with CloseGrid.
class MediaThumbView : public MediaViewTest {
protected:
    void TearDown() override
    {
        // A test that stops early can leave answers it queued for message boxes. They are dropped
        // here so that they cannot answer a box of the next test.
        Auto_ClearAnswerQueue();
        MediaViewTest::TearDown();
    }

    // Pictures of each format, a damaged JPEG, a video, a drawing, a
    // protected picture and a sub-folder with a long name.
    void PictureFolder()
    {
        using slideshow::Picture;
        // The files' names begin with letters in order, so that a test can say which file follows
        // which; the damaged picture, for one, is followed by the video.
        Put("Pix", "a-red.jpg", Picture("a.jpg", 120, 90, "#D02020"));
        Put("Pix", "b-blue.png", Picture("b.png", 90, 120, "#2040D0"));
        Put("Pix", "c-green.gif", Picture("c.gif", 60, 60, "#20A040"));
        Put("Pix", "d-plum.bmp", Picture("d.bmp", 80, 60, "#8040A0"));
        const std::string whole = Picture("e.jpg", 120, 90, "#3050C0");
        // The first third of a proper JPEG: it still begins like a picture, but most of its data
        // is gone, so decoding fails part of the way rather than at the file type.
        Put("Pix", "e-broken.jpg", whole.substr(0, whole.size() / 3));
        Put("Pix", "f-clip.3gp", Video3gp(1));
        // Put returns the path on the device, which the DRM mark is tied to. The call marks the
        // file anew each time, so calling PictureFolder again restores the rights a test has
        // changed.
        Test_MarkDrmFile(Put("Pix", "g-locked.jpg", Picture("g.jpg", 120, 90, "#C0A030")).c_str(), -1, -1, -1);
        Put("Pix", "h-draw.svg", slideshow::Drawing(40, 30, "blue"));
        Put("Pix/Holidays in the Mountains", "inside.jpg", whole);
        // Scanning comes after the last Put, since the view shows the list of files and not the
        // folder itself.
        Scan("Pix", {kPictures, kVideos});
    }
    // Valid only while a view is open, and only when it was opened as a CMediaThumbView: neither
    // the pointer nor the cast is checked.
    CMediaThumbWnd &Grid() const { return *static_cast<CMediaThumbView *>(m_view.get())->m_pWnd; }
    void OpenGrid(DWORD budget = kMaxSendSize)
    {
        // A fatal assertion in a helper leaves the helper but not the test, which is why callers
        // wrap OpenGrid in ASSERT_NO_FATAL_FAILURE; otherwise they would go on with a view that is
        // not there. The default budget is the largest for which the camera cells stay enabled;
        // one byte more greys them.
        ASSERT_TRUE(Open<CMediaThumbView>(kPictures, 0, budget));
    }
    void CloseGrid()
    {
        // The picker's plain pointer is cleared before the view it points to is destroyed, so that
        // a message arriving during the destruction finds no view instead of a dying one.
        m_picker->m_pView = nullptr;
        m_view.reset();
    }
    // The screen's size for the picker, which covers it.
    void SetScreen(int width, int height, int dpi)
    {
        // The order matters: the screen gets its new size and density, the scaling helpers read
        // them, and only then is the picker resized, so its layout already uses the new scale.
        // Tests call this before OpenGrid.
        Auto_SetScreen(width, height, dpi);
        Ui_InitScreenDpi();
        ::MoveWindow(m_picker->m_hWnd, 0, 0, width, height, TRUE);
        Auto_RunUntilIdle();
    }
    // The index is a place on the visible page, counted from the top left, not a position in the
    // file list; after a scroll the same window shows another item.
    HWND Cell(int i) const { return Grid().m_cells[size_t(i)]->m_hWnd; }
    // The cell a person finds by what it shows.
    HWND CellNamed(const std::u16string &name) const
    {
        // The search goes by the name a cell shows at this moment, so a window found before a
        // turn, a scroll or a delete may stand for another file afterwards and has to be looked up
        // again. A missing name is recorded as a failure, but the test goes on with a null window.
        HWND cell = Auto_FindChild(m_view->GetWindow(), -1, THUMBNAIL_CLASS, name.c_str());
        EXPECT_TRUE(cell) << "no cell " << std::string(name.begin(), name.end());
        return cell;
    }
    int CellIndex(HWND cell) const
    {
        for (size_t i = 0; i < Grid().m_cells.size(); ++i) {
            if (Grid().m_cells[i]->m_hWnd == cell)
                return int(i);
        }
        // Null and foreign windows end here. The caller must not use -1 as an index into m_cells.
        return -1;
    }
    // Columns x rows.
    std::pair<int, int> Shape() const { return {Grid().m_pPager->m_nColumns, Grid().m_pPager->m_nRows}; }
    std::vector<std::u16string> Names() const
    {
        // The list has an entry for each place on the page, and a place without an item gives an
        // empty string, so its length is columns times rows whatever the folder holds.
        std::vector<std::u16string> names;
        for (size_t i = 0; i < Grid().m_cells.size(); ++i)
            names.push_back(Auto_GetText(Cell(int(i))));
        return names;
    }
    Screen Shot() const { return Screen(m_picker->m_hWnd); }
    // The pixels of a bitmap of the resource library, rows top first.
    std::vector<COLORREF> BitmapPixels(UINT id, int *width)
    {
        HBITMAP bitmap = m_resources.LoadBitmap(id);
        BITMAP info{};
        GetObjectW(bitmap, sizeof info, &info);
        *width = info.bmWidth;
        // Copying the bitmap onto a DrawTarget makes the result independent of the bitmap's own
        // colour depth and row order; the pixels are then read back by coordinates.
        DrawTarget target(info.bmWidth, info.bmHeight);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        BitBlt(target.Dc(), 0, 0, info.bmWidth, info.bmHeight, dc, 0, 0, SRCCOPY);
        // The bitmap must be out of the device context before it is deleted, since GDI does not
        // delete a bitmap that is still selected.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < info.bmHeight; ++y) {
            for (int x = 0; x < info.bmWidth; ++x)
                pixels.push_back(Colour(target.At(x, y)));
        }
        return pixels;
    }
    // Holds the cell: the commands and labels of the menu that opened (none:
    // empty), the command labelled `choose` chosen when given, a screenshot
    // of the open menu when named.
    Labels Hold(HWND cell, const std::u16string &choose = u"", const std::string &shot = "")
    {
        Labels labels;
        // The responder refers to this call's locals and parameters, so it has to be removed
        // before Hold returns.
        const DWORD responder = Auto_AddResponder([&](const AUTO_MODAL &modal) {
            // Dialogs and message boxes are passed on. A command chosen from the menu can open
            // one, and it is then answered by the test's own responder or by the queued answers.
            if (modal.kind != AUTO_MODAL_MENU)
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            // Zero stands for no match: with no label to choose, or one that the menu lacks, the
            // menu is passed on and no command comes from here.
            int chosen = 0;
            for (const AUTO_BUTTON &button : modal.buttons) {
                labels.emplace_back(button.id, button.label);
                if (button.label == choose)
                    chosen = button.id;
            }
            // The picture is taken inside the responder because the menu is on the screen only
            // until it is answered.
            if (!shot.empty()) {
                EXPECT_EQ(viewers::SaveScreen(shot), "PNG " + viewers::SizeName());
            }
            return chosen ? AUTO_ANSWER{AUTO_REPLY::Answered, chosen} : AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        });
        // A person's pause since the last touch, which no second press of
        // a double tap follows so soon.
        Auto_AdvanceClock(1000);
        EXPECT_TRUE(Auto_TapAndHold(cell));
        // Whatever the hold posted is handled while the responder is still in place; removed
        // sooner, a menu opening late would go unanswered and unrecorded.
        Auto_RunUntilIdle();
        Auto_RemoveResponder(responder);
        return labels;
    }
    // The message boxes shown since the journal was last cleared.
    static std::vector<AUTO_MODAL_EVENT> Boxes()
    {
        // Reading does not empty the journal, so a test can call this several times for the same
        // boxes. It counts from the last Auto_ClearModalJournal, which is up to the test.
        std::vector<AUTO_MODAL_EVENT> boxes;
        for (const AUTO_MODAL_EVENT &event : Auto_ReadModalJournal()) {
            if (event.kind == AUTO_MODAL_MESSAGEBOX)
                boxes.push_back(event);
        }
        return boxes;
    }
};

TEST_F(MediaThumbView, ThePageShapeFollowsTheScreenClassAndTheTurns)
{
    // A turn swaps columns and rows, so the page keeps its number of cells: 12 on 240 x 320, 15 on
    // 480 x 800. The square screen has no other orientation to change to and keeps its 3 x 2.
    const struct {
        int width, height, dpi;
        std::pair<int, int> upright, turned;  // columns x rows
    } screens[] = {
        {240, 320, 96, {3, 4}, {4, 3}},
        {480, 800, 192, {3, 5}, {5, 3}},
        {240, 240, 96, {3, 2}, {3, 2}},
    };
    for (const auto &s : screens) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        SetScreen(s.width, s.height, s.dpi);
        Scan("Pix", {kPictures, kVideos});
        ASSERT_NO_FATAL_FAILURE(OpenGrid());
        EXPECT_EQ(Shape(), s.upright);
        // Nothing was put in the folder in this test, yet the grid has a cell window for each
        // place on the page; cells belong to the page, not to the items.
        EXPECT_EQ(Grid().m_cells.size(), size_t(s.upright.first * s.upright.second));
        Rotate();
        EXPECT_EQ(Shape(), s.turned);
        CloseGrid();
    }
}

// Each cell shows the piece of the background under it, the picture's
// ((w + 1) c, (h + 1) r), w x h, with the grid lines between the cells; a
// turn brings the landscape picture.
TEST_F(MediaThumbView, EachCellShowsThePieceOfTheBackgroundUnderIt)
{
    PictureFolder();
    ASSERT_NO_FATAL_FAILURE(OpenGrid());
    for (int turn = 0; turn < 2; ++turn) {
        if (turn)
            Rotate();
        SCOPED_TRACE(turn ? "landscape" : "portrait");
        int bitmapWidth = 0;
        const std::vector<COLORREF> ground =
            BitmapPixels(turn ? IDB_PICKER_GRID_LANDSCAPE : IDB_PICKER_GRID_PORTRAIT, &bitmapWidth);
        // The background is as wide as the screen, so a position in the grid can be used directly
        // as a position in the bitmap.
        ASSERT_EQ(bitmapWidth, GetSystemMetrics(SM_CXSCREEN));
        int width, height;
        Grid().GetCellSize(&width, &height);
        const auto [columns, rows] = Shape();
        const Screen screen = Shot();
        const RECT grid = Auto_GetRect(m_view->GetWindow());
        int compared = 0;
        for (int cell = 0; cell < columns * rows; ++cell) {
            // Places without an item and the focused cell are left out, as their look is not that
            // of a plain cell. The count at the end makes sure that this does not skip nearly
            // everything.
            if (!Grid().GetVisibleItem(cell) || cell == Grid().m_nFocused)
                continue;
            // Cells repeat every width + 1 pixels, the extra one being the grid line. With three
            // columns, cell 4 is column 1 of row 1 and starts at (width + 1, height + 1).
            const int left = (width + 1) * (cell % columns), top = (height + 1) * (cell / columns);
            const RECT r = Auto_GetRect(Cell(cell));
            ASSERT_EQ(r.left - grid.left, left);
            ASSERT_EQ(r.top - grid.top, top);
            // The corners inside the cell's margin, which nothing covers.
            for (const POINT corner : {POINT{0, 0}, POINT{width - 4, height - 4}}) {
                for (int y = corner.y; y < corner.y + 4; ++y) {
                    for (int x = corner.x; x < corner.x + 4; ++x) {
                        ASSERT_EQ(screen.At(r.left + x, r.top + y),
                                  ground[size_t(top + y) * size_t(bitmapWidth) + size_t(left + x)])
                            << "cell " << cell << " at " << x << "," << y;
                        // Each corner gives 4 x 4 = 16 comparisons, so a cell gives 32.
                        ++compared;
                    }
                }
            }
            // The first column has no line to its left, only the grid's edge.
            if (cell % columns) {
                EXPECT_EQ(screen.At(r.left - 1, r.top + height / 2), kGridLine) << "the line left of " << cell;
            }
        }
        // At least eight cells must have been compared in full, in each orientation.
        EXPECT_GE(compared, 8 * 32);
    }
}

TEST_F(MediaThumbView, AnEmptyFolderSaysSoOverTheBackground)
{
    // With capture on, the camera cells would fill the first places and the grid would not be
    // empty, so the setting goes off before the scan.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_CAPTURE_ENABLE, 0, FALSE));
    Scan("Empty", {kPictures, kVideos});
    ASSERT_EQ(m_files.GetCount(), 0);
    ASSERT_NO_FATAL_FAILURE(OpenGrid());
    const RECT grid = Auto_GetRect(m_view->GetWindow());
    const RECT client{0, 0, grid.right - grid.left, grid.bottom - grid.top};
    // The expected place of the text is found by drawing the same notice on white, in a box of the
    // grid's client size, and measuring its ink; what is tested is that the view puts it there
    // over the background.
    DrawTarget expected(client.right, client.bottom);
    FillRect(expected.Dc(), &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    Ui_DrawEmptyNotice(expected.Dc(), &client, IDS_MEDIA_NO_PICTURES);
    RECT text{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = 0; y < client.bottom; ++y) {
        for (int x = 0; x < client.right; ++x) {
            if (!Ink(Colour(expected.At(x, y))))
                continue;
            text.left = std::min<LONG>(text.left, grid.left + x);
            text.top = std::min<LONG>(text.top, grid.top + y);
            text.right = std::max<LONG>(text.right, grid.left + x + 1);
            text.bottom = std::max<LONG>(text.bottom, grid.top + y + 1);
        }
    }
    // Without this check an empty drawing would leave the box inside out, and the comparison below
    // would be between two meaningless rectangles.
    ASSERT_LT(text.left, text.right) << "the text has ink";
    const Screen screen = Shot();
    const RECT shown = BoxOf(screen, grid, Ink);
    // The text is blended over white in one case and over the background in the other, so a pixel
    // at its edge can fall on either side of the Ink limit. One pixel of difference is allowed for
    // that.
    EXPECT_NEAR(shown.left, text.left, 1);
    EXPECT_NEAR(shown.top, text.top, 1);
    EXPECT_NEAR(shown.right, text.right, 1);
    EXPECT_NEAR(shown.bottom, text.bottom, 1);
    int width = 0;
    const std::vector<COLORREF> ground = BitmapPixels(IDB_PICKER_GRID_PORTRAIT, &width);
    // A small patch near the corner, away from the centred text, shows that the background is
    // still drawn when there are no cells to show it.
    for (int y = 2; y < 8; ++y) {
        for (int x = 2; x < 8; ++x)
            ASSERT_EQ(screen.At(grid.left + x, grid.top + y), ground[size_t(y) * size_t(width) + size_t(x)]);
    }
    EXPECT_EQ(viewers::SaveScreen("media_thumb_empty"), "PNG " + viewers::SizeName());
}

// The camera cells: their icon centred, greyed when no capture is possible
// (the camera off by setting 182, or a budget the limit does not allow).
TEST_F(MediaThumbView, TheCameraCellsShowTheirIconsAndTheGreyedOnesWhenNoCaptureIsPossible)
{
    PictureFolder();
    // Each row sets both values, because the setting outlives the grid: the last row has to switch
    // the camera on again to show that the budget alone greys the cells.
    const struct {
        DWORD cameraOff;
        DWORD budget;
        UINT photo, video;
    } cases[] = {
        {0, kMaxSendSize, IDI_MEDIA_TAKE_PHOTO, IDI_MEDIA_RECORD_VIDEO},
        {1, kMaxSendSize, IDI_MEDIA_TAKE_PHOTO_OFF, IDI_MEDIA_RECORD_VIDEO_OFF},
        {0, kMaxSendSize + 1, IDI_MEDIA_TAKE_PHOTO_OFF, IDI_MEDIA_RECORD_VIDEO_OFF},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.cameraOff << " " << c.budget);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_CAMERA_DISABLING_CONDITIONS, c.cameraOff, FALSE));
        ASSERT_NO_FATAL_FAILURE(OpenGrid(c.budget));
        const Screen screen = Shot();
        for (const auto &[name, icon] :
             {std::pair{UiText(IDS_MEDIA_TAKE_PHOTO), c.photo}, std::pair{UiText(IDS_MEDIA_RECORD_VIDEO), c.video}}) {
            // The icon is captured by a copy of its own because a lambda cannot capture a
            // structured binding by reference in C++17.
            const std::vector<PIXEL> drawn = OpaquePixels(32, 32, [&, icon = icon](HDC dc) {
                m_resources.DrawElementIcon(-1, icon, POINT{0, 0}, dc, 0, 0);
            });
            ASSERT_GT(drawn.size(), 100u);
            const RECT r = Auto_GetRect(CellNamed(name));
            // Half of what the cell leaves around a 32 x 32 icon, on each axis.
            const int x = r.left + (r.right - r.left - 32) / 2, y = r.top + (r.bottom - r.top - 32) / 2;
            EXPECT_EQ(Shown(screen, drawn, x, y), int(drawn.size())) << "icon " << icon;
        }
        CloseGrid();
    }
}

TEST_F(MediaThumbView, AFolderCellShowsTheFolderAndItsNameCut)
{
    PictureFolder();
    ASSERT_NO_FATAL_FAILURE(OpenGrid());
    const RECT r = Auto_GetRect(CellNamed(kSubFolder));
    // The cell without its margin; the picture and the name both have to stay inside it.
    const RECT content{r.left + kInset, r.top + kInset, r.right - kInset, r.bottom - kInset};
    const Screen screen = Shot();
    const RECT picture = BoxOf(screen, r, [](COLORREF c) { return c == kFolderFill || c == kFolderEdge; });
    const RECT magenta = BoxOf(screen, r, [](COLORREF c) { return c == kMagenta; });
    EXPECT_GT(magenta.left, magenta.right) << "the folder's magenta is transparent";
    // 32 x 24 with a transparent edge, at the top of the content and centred
    // across it.
    const int left = (content.left + content.right - 32) / 2;
    // The transparent edge is one pixel wide, so of the 32 x 24 picture 30 x 22 pixels are
    // visible: columns left + 1 to left + 30, with the box's right side one past them.
    EXPECT_EQ(picture.left, left + 1);
    EXPECT_EQ(picture.right, left + 31);
    EXPECT_EQ(picture.top, content.top + 1);
    EXPECT_EQ(picture.bottom, content.top + 23);
    // The name below it, cut to the content's width rather than spilling.
    const RECT ink = BoxOf(screen, r, Ink);
    EXPECT_GE(ink.top, picture.bottom);
    EXPECT_GE(ink.left, content.left);
    EXPECT_LE(ink.right, content.right);
    // Staying inside the content would also hold for a name cut to a letter or two, so the text
    // has to cover at least three quarters of the width as well.
    EXPECT_GE(ink.right - ink.left, (content.right - content.left) * 3 / 4) << "a long name fills the width";
}

// The DRM mark of a protected item, 16 units two units inside the cell's
// bottom-right corner; once previewed, its rights are read again when it is
// drawn.
TEST_F(MediaThumbView, TheDrmMarkSitsInTheCornerAndFollowsTheRights)
{
    const struct {
        int width, height, dpi;
    } screens[] = {{240, 320, 96}, {480, 640, 192}};
    for (const auto &s : screens) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        SetScreen(s.width, s.height, s.dpi);
        // Called in each pass on purpose: the first pass uses up the rights of g-locked.jpg, and
        // putting and marking the file again gives the second one a usable item.
        PictureFolder();
        ASSERT_NO_FATAL_FAILURE(OpenGrid());
        const HWND cell = CellNamed(u"g-locked.jpg");
        CFileItem *item = Grid().GetVisibleItem(CellIndex(cell));
        ASSERT_TRUE(item);
        ASSERT_EQ(item->m_nDrmState, DWORD(DRM_CHECK_FORWARDABLE));
        const int side = Ui_ScaleX(16);
        // The mark is drawn by itself at the size in use, so its opaque pixels can be looked for
        // on the screen whatever thumbnail lies under it.
        const auto mark = [&](UINT icon) {
            return OpaquePixels(side, side, [&](HDC dc) { Ui_DrawSmallIconResource(dc, icon, 0, 0); });
        };
        const std::vector<PIXEL> usable = mark(IDI_SLIDEITEM_DRM_USABLE), locked = mark(IDI_SLIDEITEM_DRM_LOCKED);
        ASSERT_GT(usable.size(), size_t(side * side / 8));
        const RECT r = Auto_GetRect(cell);
        // Two units of gap and 16 of icon make the 18 from each edge, scaled separately across and
        // down.
        const int x = r.right - Ui_ScaleX(18), y = r.bottom - Ui_ScaleY(18);
        EXPECT_EQ(Shown(Shot(), usable, x, y), int(usable.size()));

        // The last display used elsewhere: drawn again as it was until the
        // item is previewed here.
        Test_MarkDrmFile(item->m_strPath, -1, 0, -1);
        // The rights have changed but nothing tells the cell, so it is made to repaint; the mark
        // staying the same then comes from the item's remembered state and not from a missing
        // redraw.
        InvalidateRect(cell, nullptr, TRUE);
        Auto_RunUntilIdle();
        EXPECT_EQ(Shown(Shot(), usable, x, y), int(usable.size())) << "not read again before a preview";
        // Choosing Preview marks the item as previewed, and from then on a repaint asks for the
        // rights again. The returned labels prove that the menu opened at all.
        EXPECT_FALSE(Hold(cell, u"Preview").empty());
        InvalidateRect(cell, nullptr, TRUE);
        Auto_RunUntilIdle();
        EXPECT_EQ(Shown(Shot(), locked, x, y), int(locked.size()));
        CloseGrid();
    }
}

TEST_F(MediaThumbView, ADamagedJpegShowsThePicturePlaceholderAndTheGridGoesOn)
{
    PictureFolder();
    ASSERT_NO_FATAL_FAILURE(OpenGrid());
    const HWND broken = CellNamed(u"e-broken.jpg");
    const int index = CellIndex(broken);
    auto *item = dynamic_cast<CThumbItem *>(Grid().GetVisibleItem(index));
    ASSERT_TRUE(item);
    // The item stays in the list with no usable thumbnail, which is what makes the cell draw the
    // placeholder.
    EXPECT_FALSE(Dib_IsValid(item->m_pThumbnail)) << "the decode failed";
    RECT content;
    Grid().m_cells[size_t(index)]->GetContentRect(&content);
    // The content rectangle is relative to the cell, so a target reaching to its right and bottom
    // includes the top and left margin. The pixels can then be compared from the cell's own
    // corner.
    const std::vector<PIXEL> placeholder = OpaquePixels(content.right, content.bottom, [&](HDC dc) {
        Ui_DrawMediaTypeIcon(dc, &content, u"e-broken.jpg", nullptr, item->m_nType, TRUE);
    });
    ASSERT_GT(placeholder.size(), 100u);
    const RECT r = Auto_GetRect(broken);
    EXPECT_EQ(Shown(Shot(), placeholder, r.left, r.top), int(placeholder.size()));

    // Keys and taps go on past it.
    Auto_Click(broken);
    Auto_KeyPress(VK_RIGHT);
    // The right arrow moves the focus to the next cell, the video, so the Return key below chooses
    // a file after the damaged one.
    EXPECT_EQ(Grid().m_nFocused, index + 1);
    m_picker->m_heard.clear();
    Auto_KeyPress(VK_RETURN);
    EXPECT_EQ(m_picker->Told(), std::vector<PICKER_HEARD>{Command(IDM_MEDIA_CHOOSE)});
}

TEST_F(MediaThumbView, ATapOpensAFolderAndChoosesAFileOrTheCamera)
{
    PictureFolder();
    ASSERT_NO_FATAL_FAILURE(OpenGrid());
    const PICKER_HEARD selection{WM_MMS_SELECTION_CHANGED, 0, 0, {}};
    const struct {
        // The windows are looked up once, before the first tap. That holds because opening a
        // folder is only reported to the picker, which here records it and leaves the grid as it
        // is.
        HWND cell;
        std::vector<PICKER_HEARD> heard;
    } taps[] = {
        {CellNamed(kSubFolder), {selection, OpenFolder(DevicePath("Pix\\") + kSubFolder)}},
        {CellNamed(u"a-red.jpg"), {selection, selection, Command(IDM_MEDIA_CHOOSE)}},
        {CellNamed(u"f-clip.3gp"), {selection, selection, Command(IDM_MEDIA_CHOOSE)}},
        {CellNamed(UiText(IDS_MEDIA_TAKE_PHOTO)), {selection, selection, Command(IDM_MEDIA_CHOOSE)}},
    };
    for (const auto &tap : taps) {
        SCOPED_TRACE(testing::Message() << "cell " << CellIndex(tap.cell));
        m_picker->m_heard.clear();
        ASSERT_TRUE(Auto_Click(tap.cell));
        EXPECT_EQ(Grid().m_cells[size_t(Grid().m_nFocused)]->m_hWnd, tap.cell);
        // The whole list is compared, so order and number count: a folder reports one selection
        // change before it opens, a file or a camera cell two before the choice.
        EXPECT_EQ(m_picker->m_heard, tap.heard);
    }
}

// A held file opens its menu by the rules: a video or a drawing plays where
// a picture previews, and nothing plays as a sound; a folder or a camera
// cell opens none, and no hold chooses anything.
TEST_F(MediaThumbView, AHeldFileOpensItsMenuAndAFolderOrTheCameraNone)
{
    PictureFolder();
    ASSERT_NO_FATAL_FAILURE(OpenGrid());
    const Labels picture{{IDM_MEDIA_CHOOSE, u"Select"},
                         {IDM_MEDIA_PREVIEW, u"Preview"},
                         {IDM_MEDIA_PROPERTIES, u"Properties"},
                         {IDM_MEDIA_DELETE, u"Delete"}};
    const Labels played{{IDM_MEDIA_CHOOSE, u"Select"},
                        {IDM_MEDIA_PREVIEW, u"Play"},
                        {IDM_MEDIA_PROPERTIES, u"Properties"},
                        {IDM_MEDIA_DELETE, u"Delete"}};
    // An empty label list means that the hold must open no menu.
    const struct {
        std::u16string cell;
        Labels menu;
    } cases[] = {
        {u"a-red.jpg", picture},
        {u"h-draw.svg", played},
        {u"f-clip.3gp", played},
        {u"b-blue.png", picture},
        {kSubFolder, {}},
        {UiText(IDS_MEDIA_RECORD_VIDEO), {}},
    };
    for (int turn = 0; turn < 2; ++turn) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.cell.begin(), c.cell.end()) + (turn ? " turned" : ""));
            m_picker->m_heard.clear();
            // The cell is looked up for each hold, since after the turn the same name can sit in
            // another window.
            EXPECT_EQ(Hold(CellNamed(c.cell)), c.menu);
            // The hold selects the cell and does nothing more. Any further message would mean that
            // lifting the finger was also taken as a tap.
            EXPECT_EQ(m_picker->m_heard, (std::vector<PICKER_HEARD>{{WM_MMS_SELECTION_CHANGED, 0, 0, {}}}));
        }
        Rotate();
    }
    EXPECT_EQ(Hold(CellNamed(u"c-green.gif"), u"", "media_thumb_menu"), picture);

    // The menu's commands reach the picker.
    m_picker->m_heard.clear();
    Hold(CellNamed(u"a-red.jpg"), u"Select");
    Hold(CellNamed(u"a-red.jpg"), u"Preview");
    // Preview first has the current item marked and then sends the picker's own preview command,
    // which differs from the menu's. The selection changes that come with a hold are not in this
    // list.
    EXPECT_EQ(m_picker->Told(), (std::vector<PICKER_HEARD>{Command(IDM_MEDIA_CHOOSE),
                                                           {WM_MMS_MARK_CURRENT_ITEM, 0, 0, {}},
                                                           Command(IDM_MEDIA_PICKER_PREVIEW)}));
}

TEST_F(MediaThumbView, PropertiesOpenTheKindsDialogWithThePickerHiddenMeanwhile)
{
    PictureFolder();
    ASSERT_NO_FATAL_FAILURE(OpenGrid());
    const struct {
        const char16_t *cell;
        const char *dialog;
    } cases[] = {
        {u"a-red.jpg", "picture properties"},
        {u"h-draw.svg", "media properties"},
        {u"f-clip.3gp", "media properties"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.cell, c.cell + std::char_traits<char16_t>::length(c.cell)));
        // Both values start out as failures: if no dialog opens, the kind stays empty and the
        // picker counts as visible.
        std::string shown;
        bool pickerVisible = true;
        // This one answers dialogs while the responder inside Hold answers the menu, so the two
        // share the work by kind. The dialog opens and closes before Hold returns.
        const DWORD responder = Auto_AddResponder([&](const AUTO_MODAL &modal) {
            if (modal.kind != AUTO_MODAL_DIALOG)
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            shown = PropertiesKindOf(modal.hwnd);
            pickerVisible = Auto_GetState(m_picker->m_hWnd).visible;
            return AUTO_ANSWER{AUTO_REPLY::Answered, IDCANCEL};
        });
        EXPECT_FALSE(Hold(CellNamed(c.cell), u"Properties").empty());
        Auto_RemoveResponder(responder);
        EXPECT_EQ(shown, c.dialog);
        EXPECT_FALSE(pickerVisible);
        EXPECT_TRUE(Auto_GetState(m_picker->m_hWnd).visible) << "shown again after";
    }
}

TEST_F(MediaThumbView, DeleteAsksThenDeletesTheFileAndRefocusesOrSaysWhyItStays)
{
    // Without the camera cells the places are easy to state: the folder is 0 and the files follow
    // from 1.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_CAPTURE_ENABLE, 0, FALSE));
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
        Put("Del", name, slideshow::Picture(name, 8, 8, "red"));
    Put("Del/Keep", "x.jpg", slideshow::Picture("x.jpg", 8, 8, "red"));
    Scan("Del", {kPictures, kVideos});
    ASSERT_NO_FATAL_FAILURE(OpenGrid());
    const std::u16string question = u"Delete this picture or video?";
    // Gives the first cells of the page. Asking for one more than the items there are shows by the
    // empty last name that nothing follows them.
    const auto shown = [&](size_t count) {
        std::vector<std::u16string> names = Names();
        names.resize(count);
        return names;
    };

    Auto_ClearModalJournal();
    Auto_QueueAnswer(question.c_str(), IDNO);
    Hold(CellNamed(u"b.jpg"), u"Delete");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, question);
    // After No the list is as before, with b.jpg still in its place.
    EXPECT_EQ(shown(5), (std::vector<std::u16string>{u"Keep", u"a.jpg", u"b.jpg", u"c.jpg", u""}));

    Auto_QueueAnswer(question.c_str(), IDYES);
    Hold(CellNamed(u"b.jpg"), u"Delete");
    EXPECT_EQ(GetFileAttributesW(DevicePath("Del\\b.jpg").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(shown(4), (std::vector<std::u16string>{u"Keep", u"a.jpg", u"c.jpg", u""}));
    // Keep is 0 and a.jpg 1, so c.jpg has moved up into place 2, where b.jpg was, and the focus
    // stayed there.
    EXPECT_EQ(Grid().m_nFocused, 2) << "the file that took its place";

    // A folder is never deleted, whoever asks.
    Auto_ClearModalJournal();
    ASSERT_TRUE(Auto_Click(CellNamed(u"Keep")));
    ASSERT_EQ(Grid().m_nFocused, 0);
    // A folder has no menu to choose from, so the command is sent straight to the view, with the
    // folder known to be focused.
    SendMessageW(m_view->GetWindow(), WM_COMMAND, IDM_MEDIA_DELETE, 0);
    Auto_RunUntilIdle();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_NE(GetFileAttributesW(DevicePath("Del\\Keep").c_str()), INVALID_FILE_ATTRIBUTES);

    // A file another program holds open stays, and the grid says so.
    HANDLE held = CreateFileW(DevicePath("Del\\a.jpg").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // Opened with no sharing, the file cannot be deleted while this handle exists.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Auto_QueueAnswer(question.c_str(), IDYES);
    // Part of the message is enough to match it; the full text is checked below.
    Auto_QueueAnswer(u"could not be deleted", IDOK);
    Hold(CellNamed(u"a.jpg"), u"Delete");
    // Closed before the assertions, so that a failing one does not leave the file locked.
    CloseHandle(held);
    ASSERT_EQ(Boxes().size(), 2u) << "the question, then why the file stays";
    EXPECT_EQ(Boxes()[1].text, u"The file could not be deleted.");
    EXPECT_EQ(shown(3), (std::vector<std::u16string>{u"Keep", u"a.jpg", u"c.jpg"}));
}

TEST_F(MediaThumbView, CellsCarryTheNamesTheyShow)
{
    // Counting from 10 keeps the numbers at two digits, so that the order by name, n10 to n23, is
    // also the order by number.
    for (int i = 0; i < 14; ++i)
        Put("Many", "n" + std::to_string(10 + i) + ".gif", toolkit_fixtures::SolidGif(20, 20, 0x40A0A0));
    Put("Many/zz folder", "x.gif", toolkit_fixtures::SolidGif(20, 20, 0));
    Scan("Many", {kPictures, kVideos});
    ASSERT_NO_FATAL_FAILURE(OpenGrid());
    // The camera cells, then folders, then the files.
    std::vector<std::u16string> expected{UiText(IDS_MEDIA_TAKE_PHOTO),
                                         UiText(IDS_MEDIA_RECORD_VIDEO), u"zz folder"};
    // The upright page has 12 cells; the two camera cells and the folder leave nine for files, n10
    // to n18.
    for (int i = 0; i < 9; ++i)
        expected.push_back(u"n" + U16(std::to_string(10 + i)) + u".gif");
    EXPECT_EQ(Names(), expected);

    // Scrolled to the end the cells show the last rows; a cell without an
    // item has no name.
    for (int i = 0; i < 2; ++i)
        SendMessageW(m_view->GetWindow(), WM_VSCROLL, SB_LINEDOWN, 0);
    expected.clear();
    // Two camera cells, a folder and 14 files make 17 items, or six rows of three. The page shows
    // four, so two steps reach the end: the six items scrolled off include n10 to n12, and n13 to
    // n23 fill 11 of the 12 cells.
    for (int i = 3; i < 14; ++i)
        expected.push_back(u"n" + U16(std::to_string(10 + i)) + u".gif");
    expected.push_back(u"");
    EXPECT_EQ(Names(), expected);
    // One more step has nowhere to go and must not scroll a row of empty cells into view.
    SendMessageW(m_view->GetWindow(), WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(Names(), expected) << "the end reached";
}

TEST_F(MediaThumbView, ScreenshotsOfTheGridWithFolderAndCameraCells)
{
    PictureFolder();
    ASSERT_NO_FATAL_FAILURE(OpenGrid());
    for (int turn = 0; turn < 2; ++turn) {
        if (turn)
            Rotate();
        // The expected size is asked for after the turn, so it follows the orientation the picture
        // was taken in.
        EXPECT_EQ(viewers::SaveScreen("media_thumb_grid"), "PNG " + viewers::SizeName());
    }
}

}  // namespace media_thumb_view_test
