// The picker's thumbnail view over a folder made in the test, in a picker
// window that keeps what the view tells it and lays the view out again when
// the screen turns: the page shape per screen, the background and each
// cell's piece of it, folder cells, the DRM mark, a damaged picture, taps
// and holds, the cells' names, and screenshots in both orientations.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../toolkit/FormDialogFixture.h"
#include "core/framework/Global.h"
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
#include "support/ComposeFixtures.h"
#include "support/MediaFixtures.h"
#include "support/SlideShowFixtures.h"

namespace media_thumb_view_test {

using toolkit_fixtures::DrawTarget;

constexpr MEDIA_TYPE kPictureAndVideo[] = {0x1FFFF, 0x4FFFF};
constexpr char16_t kFolder[] = u"\\My Documents\\My Pictures\\";
constexpr char kFolderHost[] = "My Documents/My Pictures/";
constexpr char16_t kSubFolder[] = u"Holidays in the Mountains";
// The strip above the view, so that the view does not start at the
// screen's corner.
constexpr int kViewTop = 24;
constexpr DWORD kBudget = 100000;
constexpr COLORREF kGridLine = 0xC0C0C0;
// The folder picture's colours (tools/make_forms_art.py).
constexpr COLORREF kFolderFill = RGB(232, 172, 40);
constexpr COLORREF kFolderEdge = RGB(150, 100, 10);
constexpr COLORREF kMagenta = RGB(255, 0, 255);

struct HEARD {
    UINT msg;
    WPARAM wParam;
    std::u16string path;

    bool operator==(const HEARD &) const = default;
};
std::vector<HEARD> g_heard;
CMediaThumbView *g_view = nullptr;

RECT ViewRect()
{
    return RECT{0, kViewTop, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// The picker: keeps what the view tells it; follows the screen's turns.
LRESULT PickerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_MMS_SELECTION_CHANGED:
    case WM_MMS_MARK_CURRENT_ITEM:
        g_heard.push_back({msg, wParam, {}});
        return 0;
    case WM_MMS_PICKER_OPEN_FOLDER:
        g_heard.push_back({msg, 0, lParam ? reinterpret_cast<LPCWSTR>(lParam) : u""});
        return 0;
    case WM_COMMAND:
        g_heard.push_back({msg, LOWORD(wParam), {}});
        return 0;
    case WM_SETTINGCHANGE:
        MoveWindow(hwnd, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), TRUE);
        if (g_view)
            g_view->Move(ViewRect());
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

std::u16string U16(const std::string &text)
{
    return std::u16string(text.begin(), text.end());
}

// The screen as the picker's process shows it, read once.
struct Screen {
    Screen(HWND window) { Auto_CaptureProcessScreen(window, &image); }
    COLORREF At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= image.width || y >= image.height)
            return CLR_INVALID;
        return image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
    }
    AUTO_SCREEN_IMAGE image;
};

struct PIXEL {
    int x, y;
    COLORREF colour;
};

// What a drawing leaves opaque in a width x height box: drawn over black
// and over white, the pixels that come out the same.
std::vector<PIXEL> OpaquePixels(int width, int height, const std::function<void(HDC)> &draw)
{
    DrawTarget black(width, height), white(width, height);
    RECT all{0, 0, width, height};
    FillRect(black.Dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    FillRect(white.Dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    draw(black.Dc());
    draw(white.Dc());
    std::vector<PIXEL> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (black.At(x, y) == white.At(x, y)) {
                uint32_t rgb = black.At(x, y);
                pixels.push_back({x, y, RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF)});
            }
    return pixels;
}

// How many of the drawing's opaque pixels the screen shows with their
// origin at (x, y).
int Shown(const Screen &screen, const std::vector<PIXEL> &pixels, int x, int y)
{
    int shown = 0;
    for (const PIXEL &p : pixels)
        shown += screen.At(x + p.x, y + p.y) == p.colour;
    return shown;
}

class MediaThumbView : public FormDialogTest {
protected:
    void SetUp() override
    {
        FormDialogTest::SetUp();
        Ui_InitScreenDpi();
        g_heard.clear();
        SaveGsmMaxSendSize(300000);
        Config_SetDword(SETTING_DWORD_CAPTURE_ENABLE, 3, FALSE);
        Config_SetDword(SETTING_DWORD_NEED_JUDGE_CAMERA_SENSOR, 1, FALSE);
        Config_SetDword(SETTING_DWORD_CAMERA_SENSOR_TYPE, 1, FALSE);
        Config_SetDword(SETTING_DWORD_DEFAULT_CREATION_MODE, 2, FALSE);
        QVR_Global::GetGlobal()->m_bAllowPicture = TRUE;
        QVR_Global::GetGlobal()->m_bAllowVideo = TRUE;
        WNDCLASSW wc{};
        wc.lpfnWndProc = PickerProc;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = u"TestThumbPicker";
        RegisterClassW(&wc);
        m_picker = CreateWindowExW(0, wc.lpszClassName, u"Picker", WS_POPUP | WS_VISIBLE, 0, 0,
                                   GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                   nullptr, nullptr);
        ASSERT_TRUE(m_picker);
        Auto_Activate(m_picker);
    }
    void TearDown() override
    {
        g_view = nullptr;
        m_view.reset();
        m_files.RemoveAll();
        DestroyWindow(m_picker);
        UnregisterClassW(u"TestThumbPicker", nullptr);
        QVR_Global::UninitVideoInstance();
        Auto_RunUntilIdle();
        FormDialogTest::TearDown();
        QVR_Global::DestroyGlobal();
    }

    // Pictures of each format, a damaged JPEG, a video, a protected picture
    // and a sub-folder with a long name.
    void WriteFolder()
    {
        using slideshow::Picture;
        Write("a-red.jpg", Picture("a.jpg", 120, 90, "#D02020"));
        Write("b-blue.png", Picture("b.png", 90, 120, "#2040D0"));
        Write("c-green.gif", Picture("c.gif", 60, 60, "#20A040"));
        Write("d-plum.bmp", Picture("d.bmp", 80, 60, "#8040A0"));
        const std::string whole = Picture("e.jpg", 120, 90, "#3050C0");
        Write("e-broken.jpg", whole.substr(0, whole.size() / 3));
        Write("f-clip.3gp", Video3gp(1));
        Write("g-locked.jpg", Picture("g.jpg", 120, 90, "#C0A030"));
        Test_MarkDrmFile((std::u16string(kFolder) + u"g-locked.jpg").c_str(), -1, -1, -1);
        device.WriteFile(std::string(kFolderHost) + "Holidays in the Mountains/inside.jpg", whole);
    }
    void Write(const std::string &name, const std::string &bytes) const
    {
        device.WriteFile(kFolderHost + name, bytes);
    }

    // The folder scanned as the picker scans it, in the view.
    void Open(int selection = 0, DWORD budget = kBudget)
    {
        m_files.ScanFolder(kFolder, kPictureAndVideo, 2, TRUE, TRUE);
        m_files.Sort(FILE_SORT_NAME, TRUE);
        m_view = std::make_unique<CMediaThumbView>();
        g_view = m_view.get();
        const RECT rect = ViewRect();
        ASSERT_TRUE(m_view->Create(nullptr, m_picker, rect));
        ASSERT_TRUE(m_view->Fill(&m_files, selection, 0x1FFFF, budget));
        Auto_RunUntilIdle();
        g_heard.clear();
    }

    CMediaThumbWnd &Grid() const { return *m_view->m_pWnd; }
    HWND Cell(int i) const { return Grid().m_cells[size_t(i)]->m_hWnd; }
    // The cell a person finds by what it shows.
    HWND CellNamed(const std::u16string &name) const
    {
        return Auto_FindChild(m_view->GetWindow(), -1, THUMBNAIL_CLASS, name.c_str());
    }
    int CellIndex(HWND cell) const
    {
        for (size_t i = 0; i < Grid().m_cells.size(); ++i)
            if (Grid().m_cells[i]->m_hWnd == cell)
                return int(i);
        return -1;
    }
    std::pair<int, int> Shape() const { return {Grid().m_pPager->m_nColumns, Grid().m_pPager->m_nRows}; }
    std::vector<std::u16string> Names() const
    {
        std::vector<std::u16string> names;
        for (size_t i = 0; i < Grid().m_cells.size(); ++i)
            names.push_back(Auto_GetText(Cell(int(i))));
        return names;
    }
    // The pixels of a bitmap of the resource library.
    std::vector<COLORREF> BitmapPixels(UINT id, int *width, int *height)
    {
        HBITMAP bitmap = m_resources.LoadBitmap(id);
        BITMAP info{};
        GetObjectW(bitmap, sizeof info, &info);
        *width = info.bmWidth;
        *height = info.bmHeight;
        DrawTarget target(info.bmWidth, info.bmHeight);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        BitBlt(target.Dc(), 0, 0, info.bmWidth, info.bmHeight, dc, 0, 0, SRCCOPY);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < info.bmHeight; ++y)
            for (int x = 0; x < info.bmWidth; ++x) {
                const uint32_t rgb = target.At(x, y);
                pixels.push_back(RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF));
            }
        return pixels;
    }

    HWND m_picker = nullptr;
    CFileList m_files;
    std::unique_ptr<CMediaThumbView> m_view;
};

TEST_F(MediaThumbView, ThePageShapeFollowsTheScreenClassAndTheTurns)
{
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
        Auto_SetScreen(s.width, s.height, s.dpi);
        Ui_InitScreenDpi();
        Auto_RunUntilIdle();
        ASSERT_NO_FATAL_FAILURE(Open());
        EXPECT_EQ(Shape(), s.upright);
        EXPECT_EQ(Grid().m_cells.size(), size_t(s.upright.first * s.upright.second));
        Auto_Rotate();
        Auto_RunUntilIdle();
        EXPECT_EQ(Shape(), s.turned);
        RECT grid = Auto_GetRect(m_view->GetWindow());
        EXPECT_EQ(grid.right - grid.left, GetSystemMetrics(SM_CXSCREEN)) << "the view follows its picker";
        g_view = nullptr;
        m_view.reset();
    }
}

// Each cell shows the piece of the background under it: the picture at
// ((w + 1) c, (h + 1) r), w x h, with the grid lines between the cells.
TEST_F(MediaThumbView, EachCellShowsThePieceOfTheBackgroundUnderIt)
{
    WriteFolder();
    ASSERT_NO_FATAL_FAILURE(Open());
    for (int turn = 0; turn < 2; ++turn) {
        if (turn) {
            Auto_Rotate();
            Auto_RunUntilIdle();
        }
        SCOPED_TRACE(turn ? "landscape" : "portrait");
        int bitmapWidth = 0, bitmapHeight = 0;
        const std::vector<COLORREF> ground =
            BitmapPixels(turn ? IDB_PICKER_GRID_LANDSCAPE : IDB_PICKER_GRID_PORTRAIT, &bitmapWidth, &bitmapHeight);
        ASSERT_EQ(bitmapWidth, GetSystemMetrics(SM_CXSCREEN));
        int width, height;
        Grid().GetCellSize(&width, &height);
        const auto [columns, rows] = Shape();
        const Screen screen(m_picker);
        const RECT grid = Auto_GetRect(m_view->GetWindow());
        int compared = 0;
        for (int cell = 0; cell < columns * rows; ++cell) {
            if (!Grid().GetVisibleItem(cell) || cell == Grid().m_nFocused)
                continue;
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
                        ++compared;
                    }
                }
            }
            if (cell % columns) {
                EXPECT_EQ(screen.At(r.left - 1, r.top + height / 2), kGridLine) << "the line left of " << cell;
            }
        }
        EXPECT_GE(compared, 8 * 32);
    }
}

TEST_F(MediaThumbView, AFolderCellShowsTheFolderAndItsNameCut)
{
    WriteFolder();
    ASSERT_NO_FATAL_FAILURE(Open());
    const HWND folder = CellNamed(kSubFolder);
    ASSERT_TRUE(folder);
    const RECT r = Auto_GetRect(folder);
    const RECT content{r.left + 5, r.top + 5, r.right - 5, r.bottom - 5};
    const Screen screen(m_picker);
    RECT picture{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    RECT ink{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    int magenta = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const COLORREF c = screen.At(x, y);
            magenta += c == kMagenta;
            RECT *box = nullptr;
            if (c == kFolderFill || c == kFolderEdge)
                box = &picture;
            else if (GetRValue(c) < 90 && GetGValue(c) < 90 && GetBValue(c) < 90)
                box = &ink;
            if (box) {
                box->left = std::min<LONG>(box->left, x);
                box->top = std::min<LONG>(box->top, y);
                box->right = std::max<LONG>(box->right, x + 1);
                box->bottom = std::max<LONG>(box->bottom, y + 1);
            }
        }
    EXPECT_EQ(magenta, 0) << "the folder's magenta is transparent";
    // 32 x 24, its top row all transparent, at the top of the content and
    // centred across it.
    const int centre = (content.left + content.right - 32) / 2;
    EXPECT_EQ(picture.left, centre + 1);
    EXPECT_EQ(picture.right, centre + 31);
    EXPECT_EQ(picture.top, content.top + 1);
    EXPECT_EQ(picture.bottom, content.top + 23);
    // The name below it, cut to the content's width rather than spilling.
    EXPECT_GE(ink.top, picture.bottom);
    EXPECT_GE(ink.left, content.left);
    EXPECT_LE(ink.right, content.right);
    EXPECT_GE(ink.right - ink.left, (content.right - content.left) * 3 / 4) << "a long name fills the width";
}

// The DRM mark of a protected item, 16 units two units inside the cell's
// bottom-right corner; once the item is marked as used, its rights are
// read again when it is drawn.
TEST_F(MediaThumbView, TheDrmMarkSitsInTheCornerAndFollowsTheRights)
{
    const struct {
        int width, height, dpi;
    } screens[] = {{240, 320, 96}, {480, 640, 192}};
    for (const auto &s : screens) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        Auto_SetScreen(s.width, s.height, s.dpi);
        Ui_InitScreenDpi();
        MoveWindow(m_picker, 0, 0, s.width, s.height, TRUE);
        WriteFolder();
        ASSERT_NO_FATAL_FAILURE(Open());
        const HWND cell = CellNamed(u"g-locked.jpg");
        ASSERT_TRUE(cell);
        CFileItem *item = Grid().GetVisibleItem(CellIndex(cell));
        ASSERT_EQ(item->m_nDrmState, DWORD(DRM_CHECK_FORWARDABLE));
        const int side = Ui_ScaleX(16);
        const auto mark = [&](UINT icon) {
            return OpaquePixels(side, side, [&](HDC dc) { Ui_DrawSmallIconResource(dc, icon, 0, 0); });
        };
        const std::vector<PIXEL> usable = mark(IDI_SLIDEITEM_DRM_USABLE), locked = mark(IDI_SLIDEITEM_DRM_LOCKED);
        ASSERT_GT(usable.size(), size_t(side * side / 8));
        const RECT r = Auto_GetRect(cell);
        const int x = r.right - Ui_ScaleX(18), y = r.bottom - Ui_ScaleY(18);
        EXPECT_EQ(Shown(Screen(m_picker), usable, x, y), int(usable.size()));

        // Shown once more after the last display: now locked.
        Test_MarkDrmFile((std::u16string(kFolder) + u"g-locked.jpg").c_str(), -1, 0, -1);
        InvalidateRect(cell, nullptr, TRUE);
        Auto_RunUntilIdle();
        EXPECT_EQ(Shown(Screen(m_picker), usable, x, y), int(usable.size())) << "unmarked: not read again";
        item->m_bMark = TRUE;
        InvalidateRect(cell, nullptr, TRUE);
        Auto_RunUntilIdle();
        EXPECT_EQ(Shown(Screen(m_picker), locked, x, y), int(locked.size()));
        EXPECT_FALSE(item->m_bUsable);
        g_view = nullptr;
        m_view.reset();
    }
}

TEST_F(MediaThumbView, ADamagedJpegShowsTheFailedPlaceholderAndTheGridGoesOn)
{
    WriteFolder();
    ASSERT_NO_FATAL_FAILURE(Open());
    const HWND broken = CellNamed(u"e-broken.jpg");
    ASSERT_TRUE(broken);
    const int index = CellIndex(broken);
    auto *item = dynamic_cast<CThumbItem *>(Grid().GetVisibleItem(index));
    ASSERT_TRUE(item);
    EXPECT_FALSE(Dib_IsValid(item->m_pThumbnail)) << "the decode failed";
    RECT content;
    Grid().m_cells[size_t(index)]->GetContentRect(&content);
    const std::vector<PIXEL> placeholder = OpaquePixels(content.right, content.bottom, [&](HDC dc) {
        Ui_DrawMediaTypeIcon(dc, &content, u"e-broken.jpg", nullptr, item->m_nType, TRUE);
    });
    ASSERT_GT(placeholder.size(), 100u);
    const RECT r = Auto_GetRect(broken);
    EXPECT_EQ(Shown(Screen(m_picker), placeholder, r.left, r.top), int(placeholder.size()));

    // Keys and taps go on past it.
    Auto_Click(broken);
    Auto_KeyPress(VK_RIGHT);
    EXPECT_EQ(Grid().m_nFocused, index + 1);
    g_heard.clear();
    Auto_KeyPress(VK_RETURN);
    EXPECT_EQ(g_heard, (std::vector<HEARD>{{WM_MMS_SELECTION_CHANGED, 0, {}},
                                           {WM_COMMAND, IDM_PICKER_SELECT, {}}}));
}

TEST_F(MediaThumbView, ATapOpensAFolderAndChoosesAFileOrTheCamera)
{
    WriteFolder();
    ASSERT_NO_FATAL_FAILURE(Open());
    const HEARD selection{WM_MMS_SELECTION_CHANGED, 0, {}};
    const HEARD choose{WM_COMMAND, IDM_PICKER_SELECT, {}};
    const struct {
        HWND cell;
        std::vector<HEARD> heard;
    } taps[] = {
        {CellNamed(kSubFolder),
         {selection, {WM_MMS_PICKER_OPEN_FOLDER, 0, std::u16string(kFolder) + kSubFolder}}},
        {CellNamed(u"a-red.jpg"), {selection, selection, choose}},
        {CellNamed(u"f-clip.3gp"), {selection, selection, choose}},
        {Cell(0), {selection, selection, choose}},
    };
    for (const auto &tap : taps) {
        SCOPED_TRACE(testing::Message() << CellIndex(tap.cell));
        ASSERT_TRUE(tap.cell);
        g_heard.clear();
        Auto_Click(tap.cell);
        EXPECT_EQ(Grid().m_cells[size_t(Grid().m_nFocused)]->m_hWnd, tap.cell);
        EXPECT_EQ(g_heard, tap.heard);
    }
}

TEST_F(MediaThumbView, AHoldOnAFolderOpensNoMenu)
{
    WriteFolder();
    ASSERT_NO_FATAL_FAILURE(Open());
    Auto_ClearModalJournal();
    ASSERT_TRUE(Auto_TapAndHold(CellNamed(kSubFolder)));
    EXPECT_TRUE(Auto_ReadModalJournal().empty());
    EXPECT_EQ(g_heard, (std::vector<HEARD>{{WM_MMS_SELECTION_CHANGED, 0, {}}}));
}

TEST_F(MediaThumbView, CellsCarryTheNamesTheyShow)
{
    for (int i = 0; i < 16; ++i)
        Write("n" + std::to_string(10 + i) + ".gif", toolkit_fixtures::SolidGif(20, 20, 0x40A0A0));
    device.WriteFile(std::string(kFolderHost) + "zz folder/x.gif", toolkit_fixtures::SolidGif(20, 20, 0));
    Config_SetDword(SETTING_DWORD_CAPTURE_ENABLE, 0, FALSE);
    ASSERT_NO_FATAL_FAILURE(Open());
    // Folders come first.
    std::vector<std::u16string> expected{u"zz folder"};
    for (int i = 0; i < 11; ++i)
        expected.push_back(u"n" + U16(std::to_string(10 + i)) + u".gif");
    EXPECT_EQ(Names(), expected);

    // Scrolled to the end the cells show the last rows; a cell without an
    // item has no name.
    for (int i = 0; i < 2; ++i)
        SendMessageW(m_view->GetWindow(), WM_VSCROLL, SB_LINEDOWN, 0);
    expected.clear();
    for (int i = 5; i < 16; ++i)
        expected.push_back(u"n" + U16(std::to_string(10 + i)) + u".gif");
    expected.push_back(u"");
    EXPECT_EQ(Names(), expected);
}

}  // namespace media_thumb_view_test
