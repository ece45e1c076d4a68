// The emoticon picker as a person uses it: the grid's shape for the screen,
// a code chosen by keys and by a tap, the Select key only with codes, no
// grid without a set, a turn of the screen, and screenshots.
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "FormDialogFixture.h"
#include "forms/toolkit/EmoticonDlg.h"
#include "forms/toolkit/EmoticonSet.h"
#include "forms/toolkit/ThumbWnd.h"
#include "support/CStringText.h"

using namespace toolkit_fixtures;

namespace emoticon_dlg_test {

// Commands of the picker's two soft keys, used both to press a key and to look up whether it is
// enabled.
constexpr int kSelect = 40092;
constexpr int kCancel = 40151;
constexpr uint32_t kSmileColour = 0xFF0000;  // 0xRRGGBB of every test picture

// Gives null when the picker has no grid. CellsOf takes that as no cells, and ShapeOf then answers
// 0 by 0.
HWND GridOf(HWND dialog)
{
    return Auto_FindChild(dialog, 0, THUMB_WND_CLASS, nullptr);
}

// The grid's cells, hidden ones too, ordered by row and column.
std::vector<HWND> CellsOf(HWND grid)
{
    std::vector<HWND> cells;
    for (HWND child = grid ? GetWindow(grid, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT))
        if (Auto_GetClass(child) == THUMBNAIL_CLASS)
            cells.push_back(child);
    // The child windows come in stacking order, which need not be reading order. After sorting,
    // index 0 is the first code, 1 the second and so on, as the tests that click on a cell rely
    // on.
    std::sort(cells.begin(), cells.end(), [](HWND a, HWND b) {
        RECT ra = Auto_GetRect(a), rb = Auto_GetRect(b);
        return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
    });
    return cells;
}

struct Shape {
    size_t rows, columns;
};

// Counts the different top and left edges instead of dividing sizes. Unused cells are windows too,
// so a 7 by 7 grid is seen as such even with only three codes.
Shape ShapeOf(HWND grid)
{
    std::set<LONG> tops, lefts;
    for (HWND cell : CellsOf(grid)) {
        tops.insert(Auto_GetRect(cell).top);
        lefts.insert(Auto_GetRect(cell).left);
    }
    return Shape{tops.size(), lefts.size()};
}

// A key that is not there counts as disabled, so false alone does not tell the two apart.
bool SoftKeyEnabled(HWND dialog, int command)
{
    for (const AUTO_SOFTKEY &key : Auto_GetSoftKeys(dialog))
        if (key.command == command)
            return key.enabled;
    return false;
}

POINT CentreOf(HWND window)
{
    RECT r = Auto_GetRect(window);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace emoticon_dlg_test

using namespace emoticon_dlg_test;

class EmoticonDlg : public FormDialogTest {
protected:
    // Three emoticons in the emoticon folder itself, for the screen as it is.
    void WriteSet(const std::vector<EmoticonEntry> &entries = {{":)", "a.gif"}, {";)", "b.gif"}, {":D", "c.gif"}})
    {
        // The ini file's name depends on the current screen, so a test that changes the screen has
        // to do it before calling this.
        CString iniName;
        CEmoticonSet::GetIniName(&iniName);
        const std::u16string wide = S(iniName);
        const std::string name(wide.begin(), wide.end());
        WriteEmoticonSet(device, kEmoticonFolder, entries, SolidGif(20, 20, kSmileColour), name);
        // Kept so that a test can delete the ini file behind the running picker.
        m_ini = device.Host(std::string(kEmoticonFolder) + name);
    }

    // Runs the picker with the steps; its result, and the code it gave.
    BOOL Choose(std::vector<Step> steps, CString *code)
    {
        Steps(std::move(steps));
        // The steps must be queued before this call, which returns only when the picker has
        // closed.
        return EmoticonDlg_Choose(Form(), code);
    }

    std::string m_ini;
};

TEST_F(EmoticonDlg, ACodeIsChosenByKeysOrByATap)
{
    WriteSet();
    CString code(u"unchanged");
    // The focus starts on the first code, so one move to the right selects the second, ";)".
    // Return is sent in a step of its own, after the move has been handled.
    EXPECT_TRUE(Choose({[](const AUTO_MODAL &) {
                            Auto_KeyPress(VK_RIGHT);
                            return Wait();
                        },
                        [](const AUTO_MODAL &) {
                            Auto_KeyPress(VK_RETURN);
                            return Wait();
                        }},
                       &code));
    EXPECT_EQ(S(code), u";)");

    EXPECT_TRUE(Choose({[](const AUTO_MODAL &modal) {
                           std::vector<HWND> cells = CellsOf(GridOf(modal.hwnd));
                           // EXPECT_GE does not leave the step, so the size is tested again before
                           // the third cell is used.
                           EXPECT_GE(cells.size(), 3u);
                           if (cells.size() >= 3)
                               Auto_ClickAt(CentreOf(cells[2]));
                           return Wait();
                       }},
                       &code));
    EXPECT_EQ(S(code), u":D");

    // Select takes the focused one, the first at the start.
    EXPECT_TRUE(Choose({[](const AUTO_MODAL &modal) {
                           // Although the run before chose ":D", a new picker starts at the first
                           // code again, so Select gives ":)".
                           EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, kSelect));
                           return Wait();
                       }},
                       &code));
    EXPECT_EQ(S(code), u":)");

    // Cancel leaves the caller's text alone.
    EXPECT_FALSE(Choose({[](const AUTO_MODAL &modal) {
                            EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, kCancel));
                            return Wait();
                        }},
                        &code));
    EXPECT_EQ(S(code), u":)");
    // Without a form the call fails at once; no steps are queued for it.
    EXPECT_FALSE(EmoticonDlg_Choose(nullptr, &code));
}

TEST_F(EmoticonDlg, TheGridTakesTheShapeOfTheScreen)
{
    // Rows and columns are not simply proportional to the pixels: 480 x 640 gives 9 by 8, but the
    // taller 480 x 800 only 7 by 7. Each size therefore has its own row.
    const struct {
        int width, height;
        size_t rows, columns;
    } screens[] = {{240, 320, 7, 7}, {320, 240, 5, 9}, {480, 640, 9, 8}, {640, 480, 6, 11}, {480, 800, 7, 7}};
    for (const auto &s : screens) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        Auto_SetScreen(s.width, s.height, 96);
        // Written anew for each screen, after the size is set, because the ini file's name follows
        // the screen.
        WriteSet();
        CString code;
        Shape shape{};
        Choose({[&shape](const AUTO_MODAL &modal) {
                   shape = ShapeOf(GridOf(modal.hwnd));
                   Auto_ChooseSoftKeyCommand(modal.hwnd, kCancel);
                   return Wait();
               }},
               &code);
        EXPECT_EQ(shape.rows, s.rows);
        EXPECT_EQ(shape.columns, s.columns);
    }
}

TEST_F(EmoticonDlg, SelectNeedsCodesAndTheGridNeedsASet)
{
    // A set without codes still brings up the grid, with Select disabled; only a missing set
    // leaves the grid out. The title strip is expected in all three cases.
    const struct {
        const char *name;
        bool writeSet;
        std::vector<EmoticonEntry> entries;
        bool grid, select;
    } cases[] = {
        {"three codes", true, {{":)", "a.gif"}, {";)", "b.gif"}, {":D", "c.gif"}}, true, true},
        {"no codes", true, {}, true, false},
        {"no set", false, {}, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the case before wrote; otherwise the last case would still find a set.
        std::filesystem::remove_all(device.Host(kEmoticonFolder));
        if (c.writeSet)
            WriteSet(c.entries);
        bool grid = false, select = false, strip = false;
        CString code;
        Choose({[&](const AUTO_MODAL &modal) {
                   grid = GridOf(modal.hwnd) != nullptr;
                   strip = Auto_FindChild(modal.hwnd, 0, u"CPTopMenu", nullptr) != nullptr;
                   select = SoftKeyEnabled(modal.hwnd, kSelect);
                   Auto_ChooseSoftKeyCommand(modal.hwnd, kCancel);
                   return Wait();
               }},
               &code);
        EXPECT_EQ(grid, c.grid);
        EXPECT_EQ(select, c.select);
        EXPECT_TRUE(strip);
    }
}

TEST_F(EmoticonDlg, EnterWithoutCodesChoosesNothing)
{
    WriteSet({});
    CString code(u"unchanged");
    bool open = false;
    EXPECT_FALSE(Choose({[](const AUTO_MODAL &) {
                            Auto_KeyPress(VK_RETURN);
                            return Wait();
                        },
                        [&open](const AUTO_MODAL &modal) {
                            // This step sees the picker only if Enter did not close it, and it
                            // then cancels so that the run can end.
                            open = IsWindow(modal.hwnd) && IsWindowVisible(modal.hwnd);
                            Auto_ChooseSoftKeyCommand(modal.hwnd, kCancel);
                            return Wait();
                        }},
                        &code));
    EXPECT_TRUE(open);
    EXPECT_EQ(S(code), u"unchanged");
}

TEST_F(EmoticonDlg, TurningTheScreenRebuildsTheDialogFromTheLoadedSet)
{
    WriteSet();
    CString code;
    HWND gridBefore = nullptr;
    Shape before{}, after{};
    bool select = false, strip = false;
    // The first step deletes the ini file before turning the screen, and the second works on the
    // rebuilt dialog. That a tap still gives ";)" shows that the codes were kept in memory across
    // the rebuild.
    EXPECT_TRUE(Choose({[&](const AUTO_MODAL &modal) {
                           gridBefore = GridOf(modal.hwnd);
                           before = ShapeOf(gridBefore);
                           // A second load would find nothing now.
                           std::filesystem::remove(m_ini);
                           Auto_Rotate();
                           return Wait();
                       },
                       [&](const AUTO_MODAL &modal) {
                           HWND grid = GridOf(modal.hwnd);
                           // The grid is a new window after the turn, so handles to it or its
                           // cells from before must not be used again.
                           EXPECT_NE(grid, gridBefore);
                           after = ShapeOf(grid);
                           select = SoftKeyEnabled(modal.hwnd, kSelect);
                           strip = Auto_FindChild(modal.hwnd, 0, u"CPTopMenu", nullptr) != nullptr;
                           std::vector<HWND> cells = CellsOf(grid);
                           if (cells.size() >= 2)
                               Auto_ClickAt(CentreOf(cells[1]));
                           return Wait();
                       }},
                       &code));
    EXPECT_EQ(before.rows, 7u);
    EXPECT_EQ(before.columns, 7u);
    EXPECT_EQ(after.rows, 5u);
    EXPECT_EQ(after.columns, 9u);
    EXPECT_TRUE(select);
    EXPECT_TRUE(strip);
    EXPECT_EQ(S(code), u";)");
}

class EmoticonDlgShots : public EmoticonDlg, public testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(EmoticonDlgShots, ThePickerShowsTheTitleStripAndThePicturesInTheirCells)
{
    const auto [width, height] = GetParam();
    Auto_SetScreen(width, height, 96);
    // The form is fitted to the new screen before the picker opens over it.
    MoveWindow(Form(), 0, 0, width, height, TRUE);
    WriteSet();
    const std::string shot =
        testing::TempDir() + "emoticon_picker_" + std::to_string(width) + "x" + std::to_string(height) + ".png";
    RECT strip{}, cell{};
    int dark = 0;
    COLORREF cellCentre = 0;
    CString code;
    Choose({[&](const AUTO_MODAL &modal) {
               EXPECT_TRUE(Auto_SaveScreenshot(shot.c_str()));
               HWND stripWnd = Auto_FindChild(modal.hwnd, 0, u"CPTopMenu", nullptr);
               strip = stripWnd ? Auto_GetRect(stripWnd) : RECT{};
               for (int y = strip.top; y < strip.bottom; ++y)
                   for (int x = strip.left; x < strip.right; ++x)
                       dark += (Auto_GetScreenPixel(x, y) & 0xFFFFFF) == 0;
               std::vector<HWND> cells = CellsOf(GridOf(modal.hwnd));
               // With fewer than two cells the rectangle stays empty, and the check that the cell
               // lies below the strip then fails instead of an index running out of range.
               cell = cells.size() < 2 ? RECT{} : Auto_GetRect(cells[1]);
               // The pixel has to be read here, while the picker is still on the screen.
               cellCentre = Auto_GetScreenPixel((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
               Auto_ChooseSoftKeyCommand(modal.hwnd, kCancel);
               return Wait();
           }},
           &code);
    const std::string identified = HostOutput("/usr/bin/identify '" + shot + "' 2>&1");
    // The path comes first in the tool's output, so the format and size are searched for, with the
    // space ending the size.
    EXPECT_NE(identified.find("PNG " + std::to_string(width) + "x" + std::to_string(height) + " "), std::string::npos)
        << identified;

    // The strip: 20 pixels across the top of the screen, its title drawn in
    // dark letters; the cells below it, the second showing its picture.
    EXPECT_EQ(strip.bottom - strip.top, 20);
    EXPECT_EQ(strip.right - strip.left, width);
    EXPECT_GT(dark, 10);
    EXPECT_GE(cell.top, strip.bottom);
    // The constant has red in its high byte while COLORREF has it in the low one, so the channels
    // are taken apart first: 0xFF0000 becomes RGB(255, 0, 0).
    EXPECT_EQ(cellCentre, RGB((kSmileColour >> 16) & 0xFF, (kSmileColour >> 8) & 0xFF, kSmileColour & 0xFF));
}

INSTANTIATE_TEST_SUITE_P(Screens, EmoticonDlgShots, testing::Values(std::pair{240, 320}, std::pair{320, 240}));
