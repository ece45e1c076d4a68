// The wallpaper dialog and its blend view. The arithmetic as tables: the
// home screen's sizes, the level, the transparency's steps and the bands;
// the preview's framing and taps. Then the dialog driven as a person would:
// the files it writes and replaces, the names it writes them under, the
// setting and the broadcast; what a failed write and an unreadable picture
// leave; the input panel, scrolling and a turn; screenshots of the framed
// preview.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../read/viewers/ViewerFixtures.h"
#include "core/files/RegUtils.h"
#include "core/settings/Settings.h"
#include "forms/picker/wallpaper/ImageBlendView.h"
#include "forms/picker/wallpaper/WallpaperDlg.h"
#include "platform/crossproc/HelperProcess.h"
#include "resources/tessaly_res.h"

namespace wallpaper_test {

using form_dialogs::Height;
using form_dialogs::Width;

// The key under HKEY_CURRENT_USER where the test of the names writes "UseStartImage" before it
// opens the dialog.
constexpr LPCWSTR kToday = u"\\Software\\Microsoft\\Today";

// Every WM_SETTINGCHANGE a window of this process heard.
std::vector<std::pair<WPARAM, LPARAM>> g_heard;

// Notes both parameters of a setting change in the order of arrival and passes it on like any
// other message, so that the window is created and destroyed by the default handling.
LRESULT ListenerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_SETTINGCHANGE)
        g_heard.emplace_back(wParam, lParam);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Reads in binary, so that the comparison is byte for byte. A file that cannot be opened gives an
// empty string, which differs from the non-empty contents the tests expect and so fails them.
std::string ReadHost(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Finds the preview by its window class among the dialog's children and takes the object from the
// window's user data. The result is null when the dialog made no preview, which the test of the
// unreadable picture relies on; the other tests use it unchecked.
CImageBlendView *PreviewOf(HWND dialog)
{
    HWND view = Auto_FindChild(dialog, -1, IMAGEBLENDVIEW_CLASS, nullptr);
    return view ? reinterpret_cast<CImageBlendView *>(GetWindowLongPtrW(view, GWLP_USERDATA)) : nullptr;
}

// ---- Arithmetic -------------------------------------------------------------------

TEST(WallpaperArithmetic, TheHomeScreenSizesOfEachScreenClassAndOrientation)
{
    // The first size is for the orientation passed in, the second for the screen after a turn.
    // Turning therefore swaps the pair, as in class 0: 240 x 268 then 320 x 188 in portrait, the
    // reverse in landscape. Classes 2 and 3 have the same size both ways.
    const struct {
        int screenClass;
        BOOL portrait;
        SIZE a, b;
    } cases[] = {
        {0, TRUE, {240, 268}, {320, 188}},  {0, FALSE, {320, 188}, {240, 268}},
        {1, TRUE, {480, 536}, {640, 376}},  {1, FALSE, {640, 376}, {480, 536}},
        {2, TRUE, {240, 188}, {240, 188}},  {2, FALSE, {240, 188}, {240, 188}},
        {3, TRUE, {320, 320}, {320, 320}},  {3, FALSE, {320, 320}, {320, 320}},
        {4, TRUE, {176, 168}, {220, 124}},  {4, FALSE, {220, 124}, {176, 168}},
        {5, TRUE, {480, 600}, {800, 480}},  {5, FALSE, {800, 480}, {480, 600}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.screenClass << " " << c.portrait);
        SIZE a{}, b{};
        Wallpaper_GetTargets(c.screenClass, c.portrait, &a, &b);
        EXPECT_EQ(a.cx, c.a.cx);
        EXPECT_EQ(a.cy, c.a.cy);
        EXPECT_EQ(b.cx, c.b.cx);
        EXPECT_EQ(b.cy, c.b.cy);
    }
}

TEST(WallpaperArithmetic, TheLevelTheStepsAndTheTextOfTheTransparency)
{
    // The level falls as the transparency rises and is cut to a whole number: 1 gives 252 out of
    // 252.45. 60 and 80 expect 101 and 50, one below the exact 102 and 51, so a change to exact
    // integer arithmetic would fail here.
    const std::pair<int, int> levels[] = {{0, 255}, {60, 101}, {80, 50}, {100, 0}, {1, 252}};
    for (const auto &[transparency, level] : levels)
        EXPECT_EQ(Wallpaper_LevelOf(transparency), level) << transparency;

    // The up-down first drops to a multiple of five and then moves by five: 37 becomes 35, then 40
    // or 30. It is not held in range, so 0 gives -5 and 100 gives 105. The keys go to the next
    // multiple instead, 37 down to 35, and stay within 0 to 100.
    const struct {
        int from;
        int spinUp, spinDown, keyUp, keyDown;
    } steps[] = {
        {37, 40, 30, 40, 35},
        {40, 45, 35, 45, 35},
        {0, 5, -5, 5, 0},
        {100, 105, 95, 100, 95},
        {3, 5, -5, 5, 0},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.from);
        EXPECT_EQ(Wallpaper_SpinTarget(s.from, 1), s.spinUp);
        EXPECT_EQ(Wallpaper_SpinTarget(s.from, -1), s.spinDown);
        EXPECT_EQ(Wallpaper_StepUp(s.from), s.keyUp);
        EXPECT_EQ(Wallpaper_StepDown(s.from), s.keyDown);
    }

    // What lies outside 0 to 100 reads as 100, and that goes for -1 as well: a negative number is
    // not raised to 0. An empty box counts as 0.
    const std::pair<const char16_t *, int> texts[] = {
        {u"37", 37}, {u"0", 0}, {u"100", 100}, {u"101", 100}, {u"-1", 100}, {u"250", 100}, {u"", 0},
    };
    for (const auto &[text, value] : texts)
        EXPECT_EQ(Wallpaper_ParseTransparency(text), value);
}

// The bands of the two worked pictures on a 240 x 320 portrait screen, and
// of pictures that need no cut.
TEST(WallpaperArithmetic, TheBandsOfBothOrientations)
{
    // The home screen as it is held now, and as it is after a turn.
    const SIZE a{240, 268}, b{320, 188};
    // 480 x 1000: 240 x 500 in rows at the tapped 100, 320 x 667 in rows
    // from 100 / 0.5 * (320 / 480).
    WALLPAPER_BAND tall = Wallpaper_BandA(SIZE{240, 500}, a, POINT{0, 100});
    // The width already fits at 240, so only rows are cut. The tapped row 100 is kept, as 100 +
    // 268 = 368 lies within the 500 rows.
    EXPECT_TRUE(tall.rows);
    EXPECT_EQ(tall.first, 100);
    EXPECT_EQ(tall.count, 268);
    // The first band's start goes back to the source picture and forward to the second size: 100 /
    // 0.5 = row 200, times 320 / 480 is 133.3, cut to 133. All 188 rows fit, as 133 + 188 = 321 of
    // 667.
    WALLPAPER_BAND tallB = Wallpaper_BandB(SIZE{320, 667}, b, tall, 0.5, 320.0 / 480);
    EXPECT_TRUE(tallB.rows);
    EXPECT_EQ(tallB.first, 133);
    EXPECT_EQ(tallB.count, 188);
    // Near the end the first band is held inside, the carried one shortened.
    tall = Wallpaper_BandA(SIZE{240, 500}, a, POINT{0, 400});
    EXPECT_EQ(tall.first, 500 - 268);
    // From the held start 232: 232 / 0.5 * (320 / 480) = 309.3, cut to 309, which still leaves
    // room for 188 rows.
    tallB = Wallpaper_BandB(SIZE{320, 667}, b, tall, 0.5, 320.0 / 480);
    EXPECT_EQ(tallB.first, 309);
    EXPECT_EQ(tallB.count, 188);
    // This band is made by hand, since the first cut stops at row 232 for this picture. Row 360
    // carries over to 480, and 480 + 188 = 668 passes the end by one, so the count drops to 187
    // while the start stays.
    tallB = Wallpaper_BandB(SIZE{320, 667}, b, WALLPAPER_BAND{TRUE, 360, 268}, 0.5, 320.0 / 480);
    EXPECT_EQ(tallB.first, 480);
    EXPECT_EQ(tallB.count, 667 - 480);

    // 500 x 400: 335 x 268 in columns, 320 x 256 in rows from 0.
    const WALLPAPER_BAND wide = Wallpaper_BandA(SIZE{335, 268}, a, POINT{60, 0});
    // The height equals the target's 268 and the width exceeds it, so the cut is in columns and
    // the tap's x counts. 60 + 240 = 300 is within 335; a tap at 200 is held at 95.
    EXPECT_FALSE(wide.rows);
    EXPECT_EQ(wide.first, 60);
    EXPECT_EQ(wide.count, 240);
    EXPECT_EQ(Wallpaper_BandA(SIZE{335, 268}, a, POINT{200, 0}).first, 335 - 240);
    // The first band runs in columns but this size has only rows to spare, so the tap has nothing
    // to carry across and the band starts at row 0.
    const WALLPAPER_BAND wideB = Wallpaper_BandB(SIZE{320, 256}, b, wide, 0.67, 0.64);
    EXPECT_TRUE(wideB.rows);
    EXPECT_EQ(wideB.first, 0);
    EXPECT_EQ(wideB.count, 188);

    // Within the target, or of its very shape: whole.
    EXPECT_EQ(Wallpaper_BandA(SIZE{200, 100}, a, POINT{5, 5}).count, 0);
    // A count of 0 stands for no cut. This picture is larger than the target but exactly twice its
    // 240 x 268, so scaling alone makes it fit.
    EXPECT_EQ(Wallpaper_BandA(SIZE{480, 536}, a, POINT{5, 5}).count, 0);
    EXPECT_EQ(Wallpaper_BandB(SIZE{200, 100}, b, tall, 1, 1).count, 0);
}

// ---- The blend view ---------------------------------------------------------------

class BlendView : public ViewerTest {
protected:
    // Puts an empty file in place to get its path on the device, then encodes the picture over it.
    // The bytes only need to vary; the tests of the view check positions, not colours.
    std::u16string Picture(const std::string &name, int width, int height)
    {
        const std::u16string path = Put(name, "");
        EncodePicture(path, width, height, MEDIA_TYPE_BMP, 90, [](int64_t i) { return BYTE(i * 7); });
        return path;
    }
    // A view of a picture for the portrait home screen, fitted into box.
    std::unique_ptr<CImageBlendView> Loaded(int width, int height, SIZE box)
    {
        // The size is part of the name, so that pictures of different sizes within one test do not
        // overwrite one another.
        const std::u16string path = Picture("p" + std::to_string(width) + "x" + std::to_string(height) + ".bmp",
                                            width, height);
        auto view = std::make_unique<CImageBlendView>(240, 268, 255, width, height);
        // The box goes in through this variable, and the window is then made from what Load left
        // in it. Load must therefore come before Create.
        SIZE shown = box;
        EXPECT_TRUE(view->Load(path.c_str(), MEDIA_TYPE_BMP, &shown));
        const RECT r{10, 40, 10 + shown.cx, 40 + shown.cy};
        EXPECT_TRUE(view->Create(Form(), &r));
        return view;
    }
    // Sends the message straight to the view, so its new position can be read as soon as this
    // returns. The point is in the view's own coordinates.
    static void Tap(CImageBlendView &view, int x, int y)
    {
        SendMessageW(view.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    }
    // The four numbers are left, top, width and height, not the right and bottom edges of a RECT.
    static std::vector<int> Visible(const CImageBlendView &view)
    {
        return {view.m_rcVisible[0], view.m_rcVisible[1], view.m_rcVisible[2], view.m_rcVisible[3]};
    }
    static std::vector<int> Covering(const CImageBlendView &view)
    {
        int r[4] = {};
        view.GetVisibleRect(r);
        return {r[0], r[1], r[2], r[3]};
    }
};

// Fitted into the box, the part the home screen shows centred, in display
// pixels and in pixels of the picture scaled to cover the screen.
TEST_F(BlendView, LoadFitsThePictureAndCentresTheVisiblePart)
{
    // For 480 x 1024 the fit is 1/8, giving 60 x 128. Covering the screen takes 240 x 512, four
    // times that, so 268 rows show as 67, from (128 - 67) / 2 = 30. The covering top is 30 * 4 =
    // 120 rather than the exact middle 122, because it is worked back from whole display pixels.
    // 512 x 256 is lower than the screen and is not enlarged: 68 * 2 = 136.
    const struct {
        int width, height;
        SIZE box, display;
        std::vector<int> visible, covering;
    } cases[] = {
        {480, 1024, {240, 128}, {60, 128}, {0, 30, 60, 67}, {0, 120, 240, 268}},
        {512, 256, {256, 128}, {256, 128}, {68, 0, 120, 128}, {136, 0, 240, 256}},
        {100, 80, {240, 150}, {100, 80}, {0, 0, 100, 80}, {0, 0, 100, 80}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        auto view = Loaded(c.width, c.height, c.box);
        EXPECT_EQ(view->m_szDisplay.cx, c.display.cx);
        EXPECT_EQ(view->m_szDisplay.cy, c.display.cy);
        EXPECT_EQ(Visible(*view), c.visible);
        EXPECT_EQ(Covering(*view), c.covering);
    }
    // A file that is not there makes Load return FALSE; this view gets no window.
    CImageBlendView view(240, 268, 255, 40, 40);
    SIZE box{100, 100};
    EXPECT_FALSE(view.Load(u"\\My Documents\\in\\none.bmp", MEDIA_TYPE_BMP, &box));
}

// A tap centres the visible part on it along the free axis, held inside the
// picture; a picture within the screen or of its shape ignores taps.
TEST_F(BlendView, ATapMovesTheVisiblePartAlongItsOneFreeAxis)
{
    // The part is 67 of 128 rows high, so its top is the tapped row less 33, held between 0 and
    // 61. A tap at 50 gives 17, one at 127 gives 94 and is held at 61. The x of the tap has no
    // effect.
    auto tall = Loaded(480, 1024, SIZE{240, 128});
    Tap(*tall, 50, 50);
    EXPECT_EQ(Visible(*tall), (std::vector<int>{0, 17, 60, 67})) << "rows only";
    Tap(*tall, 0, 0);
    EXPECT_EQ(Visible(*tall), (std::vector<int>{0, 0, 60, 67})) << "held at the top";
    Tap(*tall, 0, 127);
    EXPECT_EQ(Visible(*tall), (std::vector<int>{0, 61, 60, 67})) << "held at the bottom";
    SendMessageW(tall->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(0, 40));
    EXPECT_EQ(Visible(*tall)[1], 61) << "a pen that does not touch moves nothing";
    // With the button down a move acts like a tap at the same place: 80 - 33 = 47.
    SendMessageW(tall->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(0, 80));
    EXPECT_EQ(Visible(*tall)[1], 47) << "dragged";

    // Here the free axis is the columns, 120 of 256. A tap at 250 asks for 250 - 60 = 190 and is
    // held at 256 - 120 = 136.
    auto wide = Loaded(512, 256, SIZE{256, 128});
    Tap(*wide, 250, 120);
    EXPECT_EQ(Visible(*wide), (std::vector<int>{136, 0, 120, 128})) << "columns only, held at the right";
    Tap(*wide, 10, 0);
    EXPECT_EQ(Visible(*wide), (std::vector<int>{0, 0, 120, 128})) << "held at the left";

    // The first lies within the screen, the second is twice its size. Opposite corners are tapped,
    // as those would shift the part furthest if an axis were free.
    for (SIZE still : {SIZE{100, 80}, SIZE{480, 536}}) {
        auto view = Loaded(still.cx, still.cy, SIZE{240, 128});
        const std::vector<int> before = Visible(*view);
        Tap(*view, 0, 0);
        Tap(*view, int(view->m_szDisplay.cx) - 1, int(view->m_szDisplay.cy) - 1);
        EXPECT_EQ(Visible(*view), before) << still.cx;
    }
}

// SetLevel moves by what it is given and holds the part inside.
TEST_F(BlendView, SetLevelMovesAndClampsThePart)
{
    auto view = Loaded(480, 1024, SIZE{240, 128});
    // The moves add up, starting from the centred top 30: to 10, held at 0, to 60, then held at
    // 61. The sideways moves change nothing, since the part is as wide as the picture.
    const struct {
        int dx, dy;
        std::vector<int> visible;
    } moves[] = {
        {0, -20, {0, 10, 60, 67}}, {0, -100, {0, 0, 60, 67}}, {0, 60, {0, 60, 60, 67}},
        {0, 60, {0, 61, 60, 67}},  {-5, 0, {0, 61, 60, 67}},  {5, 0, {0, 61, 60, 67}},
    };
    for (const auto &m : moves) {
        view->SetLevel(nullptr, &m.dx, &m.dy, FALSE);
        EXPECT_EQ(Visible(*view), m.visible) << m.dx << " " << m.dy;
    }
    // Null pointers mean leave as is: a new level alone must not shift the part from where the
    // last move put it.
    const int level = 40;
    view->SetLevel(&level, nullptr, nullptr, TRUE);
    EXPECT_EQ(view->m_nLevel, 40);
    EXPECT_EQ(Visible(*view), (std::vector<int>{0, 61, 60, 67}));
}

// ---- The dialog -------------------------------------------------------------------

class WallpaperDlg : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        // The list is global and outlives a test, so what an earlier test heard has to go before
        // this one counts broadcasts.
        g_heard.clear();
        WNDCLASSW wc{};
        wc.lpfnWndProc = ListenerProc;
        wc.lpszClassName = u"WallpaperListener";
        RegisterClassW(&wc);
        // It has no parent on purpose: a broadcast goes to top-level windows and not to children.
        // It need not be shown to receive it.
        m_listener = CreateWindowExW(0, u"WallpaperListener", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                     nullptr, nullptr);
        // The tests list this folder even when nothing was written, and listing a missing folder
        // would throw.
        std::filesystem::create_directories(device.Host("Windows"));
    }
    void TearDown() override
    {
        DestroyWindow(m_listener);
        ViewerTest::TearDown();
    }

    // A PNG of sine bands across its rows (red) and columns (green), so
    // that each band of it looks unlike its neighbours.
    std::u16string Bands(const std::string &name, int width, int height)
    {
        const std::u16string path = Put(name, "");
        // The length of a row with its padding. Dividing by the bare width * 3 would shift each
        // row a little whenever that is not a multiple of four.
        const int64_t rowBytes = Dib_RowBytes(width, 24);
        EncodePicture(path, width, height, MEDIA_TYPE_PNG, 90, [&](int64_t i) {
            // The bytes run from the bottom row up, so the row is counted from the end to get 0 at
            // the top. Within a pixel the order is blue, green, red, which is why case 2 is the
            // red of the rows.
            const int64_t row = height - 1 - i / rowBytes, column = (i % rowBytes) / 3;
            switch (i % rowBytes % 3) {
            case 2:
                // The values stay within 28 to 228, so no pixel is black or white by itself. The
                // tests can then take black in the preview for the frame and white in a file for
                // the full fade. A band is about 232 rows long, smooth enough to come through
                // scaling.
                return BYTE(128 + 100 * std::sin(double(row) / 37));
            case 1:
                return BYTE(128 + 100 * std::sin(double(column) / 29));
            default:
                return BYTE(128);
            }
        });
        return path;
    }
    std::string Windows(const std::string &name) const { return device.Host("Windows/" + name); }
    // "<format> <w>x<h>" of a written file.
    std::string Identify(const std::string &name) const
    {
        // The format is told from the file's contents, so a JPEG is reported as one whatever name
        // it was written under.
        return HostOutput("/usr/bin/identify -format '%m %wx%h' '" + Windows(name) + "'");
    }
    // The PSNR of a written file against ImageMagick's resize of the source
    // to size, cut to the band.
    double AgainstImageMagick(const std::u16string &source, const std::string &written, SIZE size, bool rows,
                              int first, int count)
    {
        // The leading backslash is dropped to make the path relative to the device's root.
        // Characters are narrowed one by one, which holds only for plain ASCII names.
        const std::string src = device.Host(std::string(source.begin() + 1, source.end()));
        std::string hostSource = src;
        std::replace(hostSource.begin(), hostSource.end(), '\\', '/');
        const std::string expected = Windows(written) + ".expected.png";
        // The crop is given as width x height + x + y: full width and count rows for a band of
        // rows, count columns and full height for one of columns.
        const std::string crop = rows ? std::to_string(size.cx) + "x" + std::to_string(count) + "+0+" +
                                            std::to_string(first)
                                      : std::to_string(count) + "x" + std::to_string(size.cy) + "+" +
                                            std::to_string(first) + "+0";
        // The exclamation mark forces the exact size; otherwise the tool would keep the
        // proportions and could miss the rounded 667 by a row. The repage drops the offset left by
        // the crop, so that both pictures begin at 0,0.
        EXPECT_EQ(std::system(("/usr/bin/convert '" + hostSource + "' -resize " + std::to_string(size.cx) + "x" +
                               std::to_string(size.cy) + "! -crop " + crop + " +repage '" + expected + "'")
                                  .c_str()),
                  0);
        // The figure is printed to the error stream, hence the redirection. Equal pictures print
        // "inf", which atof reads as infinity and passes the limit; an error text reads as 0 and
        // fails it.
        const std::string psnr = HostOutput("/usr/bin/compare -metric PSNR '" + Windows(written) + "' '" + expected +
                                            "' null: 2>&1");
        // It stands in the same folder as the written files and would turn up in a later listing.
        std::filesystem::remove(expected);
        return std::atof(psnr.c_str());
    }
    // Types the text over the box's own: a tap on the box, the end of its
    // text, as many back spaces as it can hold, then the text.
    static void TypeTransparency(HWND dialog, LPCWSTR text)
    {
        Auto_Click(GetDlgItem(dialog, IDC_WALLPAPER_TRANSPARENCY));
        Auto_KeyPress(VK_END);
        // Three is enough, as the longest value is "100".
        for (int i = 0; i < 3; ++i)
            Auto_KeyPress(VK_BACK);
        Auto_TypeText(text);
    }
    static std::u16string Box(HWND dialog) { return Auto_GetText(GetDlgItem(dialog, IDC_WALLPAPER_TRANSPARENCY)); }
    // The dialog's result as the modal journal tells it.
    static INT_PTR LastResult()
    {
        // The last entry is the one that ended last, the dialog itself after any message box
        // inside it. -100 marks an empty journal, so that it cannot pass for a real answer.
        const std::vector<AUTO_MODAL_EVENT> journal = Auto_ReadModalJournal();
        return journal.empty() ? -100 : journal.back().answer;
    }
    // The steps must be queued first, because the call returns only once the dialog has ended. The
    // journal is cleared so that LastResult speaks of this run, and steps left over are dropped so
    // that they cannot act on the next dialog. The returned number tells whether a dialog was
    // shown, not how it ended.
    int Run(const std::u16string &path, MEDIA_TYPE type, std::vector<Step> steps)
    {
        DialogSteps(std::move(steps));
        Auto_ClearModalJournal();
        const int shown = WallpaperDlg_Show(Form(), CString(path.c_str()), type);
        Auto_ClearResponders();
        Auto_RunUntilIdle();
        return shown;
    }
    std::vector<std::string> WindowsFiles() const
    {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(device.Host("Windows")))
            names.push_back(entry.path().filename().string());
        // A folder is listed in no fixed order; sorting lets the tests compare whole lists and
        // pick files by position.
        std::sort(names.begin(), names.end());
        return names;
    }

    HWND m_listener = nullptr;
};

// The first worked picture, 480 x 1000: the transparency typed, stepped
// down to 0 by the key, the preview tapped; both files are the picture
// scaled to cover each screen and cut to the tapped band, unfaded; the
// setting holds 0 and every window hears of the new background.
TEST_F(WallpaperDlg, ATallPictureIsWrittenForBothOrientationsInTheTappedBand)
{
    const std::u16string path = Bands("tall.png", 480, 1000);
    // Gives the box a known start, which the first step reads back as "40".
    Config_SetDword(SETTING_DWORD_TRANSPARENCY, 40, FALSE);
    // A second process with a window of its own shows that the broadcast leaves this process. The
    // test waits for that window, since a message sent before it exists would be missed.
    HelperProcess helper(device.Root(), "WallpaperHelper", "Helper", WM_SETTINGCHANGE, 0);
    ASSERT_NE(WaitForWindow(u"WallpaperHelper", u"Helper", kStartMs), nullptr);
    std::u16string start, typed, stepped;
    int visible[4] = {};
    std::string shot;
    int framed = 0, viewWidth = 0;
    // Each step ends with Wait, so that the typing or tap it made has taken effect before the next
    // step reads the result. That is why reading and acting are spread over four steps.
    const int shown = Run(path, MEDIA_TYPE_PNG,
                          {
                              [&](const AUTO_MODAL &modal) {
                                  start = Box(modal.hwnd);
                                  TypeTransparency(modal.hwnd, u"3");
                                  return Wait();
                              },
                              [&](const AUTO_MODAL &modal) {
                                  typed = Box(modal.hwnd);
                                  Auto_KeyPress(VK_DOWN);
                                  return Wait();
                              },
                              [&](const AUTO_MODAL &modal) {
                                  stepped = Box(modal.hwnd);
                                  const RECT view = Auto_GetRect(PreviewOf(modal.hwnd)->m_hWnd);
                                  // Row 20 lies well above the middle of the preview, so the part
                                  // must move up from its centred place.
                                  Auto_ClickAt(POINT{(view.left + view.right) / 2, view.top + 20});
                                  return Wait();
                              },
                              [&](const AUTO_MODAL &modal) {
                                  // Read before the dialog is confirmed, as the preview goes away
                                  // with it. These numbers tell which band the files have to hold.
                                  PreviewOf(modal.hwnd)->GetVisibleRect(visible);
                                  shot = viewers::SaveScreen("wallpaper_dialog");
                                  // The frame round the part shown, black across the preview.
                                  const RECT view = Auto_GetRect(PreviewOf(modal.hwnd)->m_hWnd);
                                  framed = CountOnScreen(RGB(0, 0, 0), view);
                                  viewWidth = Width(view);
                                  EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_KIND_OK));
                                  return Wait();
                              },
                          });
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(LastResult(), 1) << "saved";
    EXPECT_EQ(start, u"40");
    EXPECT_EQ(typed, u"3");
    EXPECT_EQ(stepped, u"0");
    EXPECT_EQ(shot, "PNG 240x320");
    EXPECT_GE(framed, 2 * viewWidth) << "its top and bottom edges";
    // The names carry the size of the whole screen, 240 x 320, while the pictures inside are only
    // as large as its home screen, 240 x 268.
    EXPECT_EQ(WindowsFiles(), (std::vector<std::string>{"tdywater_240_320.png", "tdywater_320_240.png"}));
    EXPECT_EQ(Identify("tdywater_240_320.png"), "PNG 240x268");
    EXPECT_EQ(Identify("tdywater_320_240.png"), "PNG 320x188");
    // The tall picture covers this screen at 240 x 500, so an untouched preview would start at
    // (500 - 268) / 2 = 116.
    const WALLPAPER_BAND a = Wallpaper_BandA(SIZE{240, 500}, SIZE{240, 268}, POINT{visible[0], visible[1]});
    EXPECT_LT(a.first, 116) << "the tap moved the band up from the middle";
    EXPECT_GT(AgainstImageMagick(path, "tdywater_240_320.png", SIZE{240, 500}, true, a.first, 268), 30);
    // The same way across as in the arithmetic test, by the source picture's row: a start of 100
    // here would give 133 there.
    const int firstB = int(a.first / 0.5 * (320.0 / 480));
    EXPECT_GT(AgainstImageMagick(path, "tdywater_320_240.png", SIZE{320, 667}, true, firstB, 188), 30);
    EXPECT_EQ(Config_GetDword(SETTING_DWORD_TRANSPARENCY_SAVED), 0u);
    // Comparing the whole list also proves that there was just one broadcast, although two files
    // were written.
    EXPECT_EQ(g_heard, (std::vector<std::pair<WPARAM, LPARAM>>{{0xF2, 0}}));
    // The helper prints decimal numbers: 26 is WM_SETTINGCHANGE and 242 is 0xF2.
    EXPECT_EQ(helper.ReadLine(kStartMs), "26 242 0");
}

// The second worked picture, 500 x 400: columns for this orientation, rows
// from the top for the other; a transparency of 100 writes white.
TEST_F(WallpaperDlg, AWidePictureIsCutIntoColumnsAndRowsAndFullTransparencyIsWhite)
{
    const std::u16string path = Bands("wide.png", 500, 400);
    int visible[4] = {};
    // The second round runs over the files of the first, so it also shows that files of the same
    // names are replaced.
    for (int transparency : {0, 100}) {
        SCOPED_TRACE(transparency);
        Run(path, MEDIA_TYPE_PNG,
            {
                [&](const AUTO_MODAL &modal) {
                    TypeTransparency(modal.hwnd, std::u16string(transparency ? u"100" : u"0").c_str());
                    return Wait();
                },
                [&](const AUTO_MODAL &modal) {
                    PreviewOf(modal.hwnd)->GetVisibleRect(visible);
                    EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_KIND_OK));
                    return Wait();
                },
            });
        EXPECT_EQ(LastResult(), 1);
        EXPECT_EQ(Identify("tdywater_240_320.png"), "PNG 240x268");
        EXPECT_EQ(Identify("tdywater_320_240.png"), "PNG 320x188");
        if (transparency == 0) {
            // Covering the portrait screen takes 335 x 268, so the cut is in columns and starts at
            // the left edge the preview reported. The other size, 320 x 256, is cut from row 0
            // wherever that edge was.
            EXPECT_GT(AgainstImageMagick(path, "tdywater_240_320.png", SIZE{335, 268}, false, visible[0], 240), 30);
            EXPECT_GT(AgainstImageMagick(path, "tdywater_320_240.png", SIZE{320, 256}, true, 0, 188), 30);
        } else {
            // A minimum of 1 in all three channels leaves no pixel that is not fully white.
            for (const char *name : {"tdywater_240_320.png", "tdywater_320_240.png"})
                EXPECT_EQ(HostOutput("/usr/bin/convert '" + Windows(name) + "' -format '%[fx:minima.r],"
                                                                            "%[fx:minima.g],%[fx:minima.b]' info:"),
                          "1,1,1")
                    << name;
        }
        EXPECT_EQ(Config_GetDword(SETTING_DWORD_TRANSPARENCY_SAVED), DWORD(transparency));
    }
}

// A picture smaller than both screens is written as it is; "UseStartImage"
// names the files for the start screen; the old files of both prefixes,
// orientations and any extension all go, and a GIF's files are JPEGs named
// so.
TEST_F(WallpaperDlg, NamesOldFilesAndFormatsFollowTheHomeScreen)
{
    const std::u16string small = Bands("small.png", 100, 60);
    const std::u16string gif = Put("anim.gif", MadeFile("a.gif", [](const std::string &p) {
                                       return std::system(("/usr/bin/convert -size 600x600 xc:orange '" + p + "'")
                                                              .c_str()) == 0;
                                   }));
    // The first seven have to go, among them the two names without a size. The last two have to
    // stay: one is for another screen size, the other is no wallpaper at all.
    const char *old[] = {"tdywater_240_320.png", "tdywater_240_320.jpg", "tdywater_320_240.bmp",
                         "stwater_240_320.gif",  "stwater_320_240.jpg",  "tdywater.jpg",
                         "stwater.png",          "tdywater_480_640.jpg", "keep.txt"};
    // The lists are in sorted order, with "keep.txt" first, so entries 1 and 2 are the new
    // portrait and landscape files in each case. The square GIF covers the screens at 268 x 268
    // and 320 x 320, and is cut to 240 x 268 and 320 x 188.
    const struct {
        std::u16string path;
        MEDIA_TYPE type;
        DWORD start;
        std::vector<std::string> files;
        std::string a, b;
    } cases[] = {
        {small, MEDIA_TYPE_PNG, 0, {"keep.txt", "tdywater_240_320.png", "tdywater_320_240.png", "tdywater_480_640.jpg"},
         "PNG 100x60", "PNG 100x60"},
        {small, MEDIA_TYPE_PNG, 1, {"keep.txt", "stwater_240_320.png", "stwater_320_240.png", "tdywater_480_640.jpg"},
         "PNG 100x60", "PNG 100x60"},
        {gif, MEDIA_TYPE_GIF, 0, {"keep.txt", "tdywater_240_320.jpg", "tdywater_320_240.jpg", "tdywater_480_640.jpg"},
         "JPEG 240x268", "JPEG 320x188"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.files[1]);
        for (const char *name : old)
            WriteHostFile(Windows(name), "old");
        ASSERT_TRUE(Reg_WriteDword(kToday, u"UseStartImage", c.start, FALSE, HKEY_CURRENT_USER));
        Run(c.path, c.type, {[&](const AUTO_MODAL &modal) {
                EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_KIND_OK));
                return Wait();
            }});
        EXPECT_EQ(LastResult(), 1);
        EXPECT_EQ(WindowsFiles(), c.files);
        EXPECT_EQ(Identify(c.files[1]), c.a);
        EXPECT_EQ(Identify(c.files[2]), c.b);
        // Empties the folder, so that the next case starts from the old files alone.
        for (const std::string &name : WindowsFiles())
            std::filesystem::remove(Windows(name));
    }
}

// A write that fails (a folder where the new file would go) says so and
// ends the dialog with IDCANCEL; the old wallpaper, the setting and every
// window are left as they were.
TEST_F(WallpaperDlg, AFailedWriteKeepsTheOldWallpaperTheSettingAndTheSilence)
{
    const std::u16string path = Bands("tall.png", 480, 1000);
    // The portrait name is the very one a new file would take, the landscape one differs in its
    // extension and the third in its prefix. Overwriting or deleting too early would thus show in
    // one of them.
    const std::map<std::string, std::string> old = {{"tdywater_240_320.png", "old portrait"},
                                                    {"tdywater_320_240.jpg", "old landscape"},
                                                    {"stwater.png", "old start"}};
    for (const auto &[name, bytes] : old)
        WriteHostFile(Windows(name), bytes);
    // New pictures are first written under these names, and a folder of the same name makes that
    // fail. Blocking one after the other covers a failure both with and without the other new file
    // already written.
    for (const char *blocked : {"~new_tdywater_240_320.png", "~new_tdywater_320_240.png"}) {
        SCOPED_TRACE(blocked);
        std::filesystem::create_directories(Windows(blocked));
        Run(path, MEDIA_TYPE_PNG, {[&](const AUTO_MODAL &modal) {
                TypeTransparency(modal.hwnd, u"50");
                EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_KIND_OK));
                return Wait();
            }});
        const std::vector<AUTO_MODAL_EVENT> journal = Auto_ReadModalJournal();
        // The message box ends before the dialog that raised it, so it comes first in the journal.
        ASSERT_EQ(journal.size(), 2u);
        EXPECT_EQ(journal[0].text, u"The wallpaper could not be saved");
        EXPECT_EQ(journal[1].answer, IDCANCEL);
        for (const auto &[name, bytes] : old)
            EXPECT_EQ(ReadHost(Windows(name)), bytes) << name;
        // The one extra entry is the blocking folder, which the listing counts too.
        EXPECT_EQ(WindowsFiles().size(), old.size() + 1) << "no new file left behind";
        // The typed 50 must not have been stored; the setting still reads 1, as nothing in this
        // test has set it.
        EXPECT_EQ(Config_GetDword(SETTING_DWORD_TRANSPARENCY_SAVED), 1u);
        EXPECT_TRUE(g_heard.empty());
        std::filesystem::remove(Windows(blocked));
    }
}

// A picture whose size cannot be read: the dialog stays open without
// preview, up-down or soft keys, and its cancel button ends it with
// nothing written.
TEST_F(WallpaperDlg, APictureOfUnknownSizeLeavesOnlyTheCancelButton)
{
    const std::u16string path = Put("bad.png", "not a picture");
    // These start as the opposite of what is expected, so the test also fails if the step did not
    // run.
    bool preview = true, spin = true;
    std::vector<AUTO_SOFTKEY> keys{AUTO_SOFTKEY{}};
    int button = 0;
    Run(path, MEDIA_TYPE_PNG, {[&](const AUTO_MODAL &modal) {
            preview = PreviewOf(modal.hwnd) != nullptr;
            spin = GetDlgItem(modal.hwnd, IDC_WALLPAPER_SPIN) != nullptr;
            keys = Auto_GetSoftKeys(modal.hwnd);
            button = Auto_GetShellState().titleButton;
            EXPECT_TRUE(Auto_PressTitleButton());
            return Wait();
        }});
    EXPECT_FALSE(preview);
    EXPECT_FALSE(spin);
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(button, IDCANCEL);
    EXPECT_EQ(LastResult(), IDCANCEL);
    EXPECT_TRUE(WindowsFiles().empty());
    // Without an owner window the call returns 0. No steps are queued at this point, so a dialog
    // that opened here would have nothing to close it.
    EXPECT_EQ(WallpaperDlg_Show(nullptr, CString(path.c_str()), MEDIA_TYPE_PNG), 0);
}

// The up-down steps in fives from what the box shows; a second dialog is
// refused while one runs.
TEST_F(WallpaperDlg, TheUpDownStepsInFivesAndOneDialogRunsAtATime)
{
    const std::u16string path = Bands("tall.png", 480, 1000);
    std::vector<std::u16string> shown;
    int second = -1;
    Run(path, MEDIA_TYPE_PNG,
        {
            [&](const AUTO_MODAL &modal) {
                // Asked for from inside the first dialog and with that as owner; 0 says that no
                // second one was shown, and the first goes on to take its input.
                second = WallpaperDlg_Show(modal.hwnd, CString(path.c_str()), MEDIA_TYPE_PNG);
                // 37 lies between two steps, which shows the rounding: up gives 40 but down gives
                // 30. It is typed again before the second tap so that both start from the same
                // value.
                TypeTransparency(modal.hwnd, u"37");
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                EXPECT_TRUE(Auto_UpDownTap(GetDlgItem(modal.hwnd, IDC_WALLPAPER_SPIN), true));
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                shown.push_back(Box(modal.hwnd));
                TypeTransparency(modal.hwnd, u"37");
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                EXPECT_TRUE(Auto_UpDownTap(GetDlgItem(modal.hwnd, IDC_WALLPAPER_SPIN), false));
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                shown.push_back(Box(modal.hwnd));
                // The key starts from the 30 the up-down left and gives 35, and the preview's
                // level must have followed.
                Auto_KeyPress(VK_UP);
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                shown.push_back(Box(modal.hwnd));
                EXPECT_EQ(PreviewOf(modal.hwnd)->m_nLevel, Wallpaper_LevelOf(35));
                return Press(IDCANCEL);
            },
        });
    EXPECT_EQ(second, 0);
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"40", u"30", u"35"}));
    EXPECT_EQ(LastResult(), IDCANCEL);
}

// With the input panel up the dialog ends above it and scrolls once the
// hint no longer fits; scrolling moves the controls and the preview. A
// turn lays it out for the new screen at its next activation.
TEST_F(WallpaperDlg, TheDialogFollowsTheInputPanelAndATurn)
{
    const std::u16string path = Bands("tall.png", 480, 1000);
    RECT full{}, shrunk{}, hint{}, hintScrolled{}, preview{}, previewScrolled{}, spin{}, spinScrolled{};
    bool bar = false;
    SIZE turnedTarget{}, activatedTarget{};
    RECT activated{};
    std::string landscapeShot;
    Run(path, MEDIA_TYPE_PNG,
        {
            [&](const AUTO_MODAL &modal) {
                full = Auto_GetRect(modal.hwnd);
                Auto_SetInputPanel(TRUE);
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                shrunk = Auto_GetRect(modal.hwnd);
                bar = Auto_GetStyle(modal.hwnd) & WS_VSCROLL;
                hint = Auto_GetRect(GetDlgItem(modal.hwnd, IDC_WALLPAPER_HINT));
                spin = Auto_GetRect(GetDlgItem(modal.hwnd, IDC_WALLPAPER_SPIN));
                preview = Auto_GetRect(PreviewOf(modal.hwnd)->m_hWnd);
                // Sent by hand in place of a tap on the scroll bar. One line is Ui_ScaleY(10), the
                // distance checked for the three controls below.
                SendMessageW(modal.hwnd, WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                hintScrolled = Auto_GetRect(GetDlgItem(modal.hwnd, IDC_WALLPAPER_HINT));
                spinScrolled = Auto_GetRect(GetDlgItem(modal.hwnd, IDC_WALLPAPER_SPIN));
                previewScrolled = Auto_GetRect(PreviewOf(modal.hwnd)->m_hWnd);
                // The panel is put away before the turn, so that the landscape layout is measured
                // at full height.
                Auto_SetInputPanel(FALSE);
                return Wait();
            },
            [&](const AUTO_MODAL &) {
                Auto_Rotate();
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                // Read after the turn but before the activation, this must still be the portrait
                // target. The activation is then sent by hand to bring on the new layout.
                turnedTarget = SIZE{PreviewOf(modal.hwnd)->m_szTarget};
                SendMessageW(modal.hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                activatedTarget = SIZE{PreviewOf(modal.hwnd)->m_szTarget};
                activated = Auto_GetRect(modal.hwnd);
                landscapeShot = viewers::SaveScreen("wallpaper_dialog");
                return Press(IDCANCEL);
            },
        });
    EXPECT_EQ(Height(full), 320 - 2 * Ui_ScaleY(26));
    EXPECT_EQ(Height(shrunk), Height(full) - Ui_ScaleY(80));
    EXPECT_TRUE(bar);
    EXPECT_GT(hint.bottom, shrunk.bottom) << "the hint no longer fits";
    const int line = Ui_ScaleY(10);
    // The old top less the new one, since scrolling down moves the contents up. The preview is
    // checked as well because it is a view of its own class and has to be moved along with the
    // controls.
    EXPECT_EQ(hint.top - hintScrolled.top, line);
    EXPECT_EQ(spin.top - spinScrolled.top, line);
    EXPECT_EQ(preview.top - previewScrolled.top, line);
    EXPECT_EQ(turnedTarget.cx, 240) << "laid out only at the next activation";
    EXPECT_EQ(activatedTarget.cx, 320);
    EXPECT_EQ(activatedTarget.cy, 188);
    EXPECT_EQ(Width(activated), 320);
    EXPECT_EQ(landscapeShot, "PNG 320x240");
}

}  // namespace wallpaper_test
