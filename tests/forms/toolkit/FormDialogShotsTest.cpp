// Screenshots of the property sheet, a white dialog holding a list view
// over a soft-key bar, and the file-exists dialog at both orientations of
// the phone's screen: a valid picture of the screen's size, whose tab strip,
// soft-key bar, list and buttons carry their controls' colours.
#include <string>

#include "forms/toolkit/CommonDialogs.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/ListView.h"
#include "forms/toolkit/MenuBar.h"
#include "forms/toolkit/PropertySheet.h"
#include "FormDialogFixture.h"
#include "platform/shell.h"
#include "TestImage.h"

using form_dialogs::Height;
using form_dialogs::Width;
using form_dialogs::WindowRectOf;

namespace {

// Each test opens a modal window from the forms' toolkit at one screen size, saves a screenshot
// while it is up and measures how much of each control's rectangle has a given system colour. The
// steps are registered before the modal call, because that call blocks until a step answers.
// Everything needing a live window is therefore measured inside a step and kept in locals, which
// are checked once the modal call has returned. The suite runs each test in portrait and in
// landscape.
std::string ShotPath(const std::string &name, int width, int height)
{
    // The size in the name keeps the two orientations from overwriting each other: "sheet" at 240
    // by 320 gives forms_sheet_240x320.png.
    return testing::TempDir() + "forms_" + name + "_" + std::to_string(width) + "x" + std::to_string(height) + ".png";
}

// Error output is merged into the result, so a failed check prints why the picture could not be
// read. The single quotes keep a path with spaces in one piece.
std::string IdentifyPicture(const std::string &hostPath)
{
    return HostOutput("/usr/bin/identify '" + hostPath + "' 2>&1");
}

// The share of the rectangle's screen pixels that have the colour, in percent.
int PercentOf(COLORREF colour, const RECT &r)
{
    int hits = 0;
    // The right and bottom edges are exclusive, as in Win32 rectangles, and only exact colour
    // matches count.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            hits += Auto_GetScreenPixel(x, y) == colour;
    int area = Width(r) * Height(r);
    // Integer division rounds down, so a check for more than 80 needs at least 81 full percent. An
    // empty rectangle gives 0, which fails the checks instead of dividing by zero.
    return area > 0 ? hits * 100 / area : 0;
}

struct ScreenSize {
    int width;
    int height;
};

class FormDialogShots : public FormDialogTest, public testing::WithParamInterface<ScreenSize> {
protected:
    void SetUp() override
    {
        // The base set-up creates the form window, so it has to run before Form() is used below.
        // The form took its size from the screen of that moment and must be resized to the new
        // one.
        FormDialogTest::SetUp();
        Auto_SetScreen(GetParam().width, GetParam().height, 96);
        MoveWindow(Form(), 0, 0, GetParam().width, GetParam().height, TRUE);
    }

    void ExpectPicture(const std::string &path)
    {
        std::string size = std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height);
        // The spaces around the size make the match exact: "PNG 240x320 " is not found in a
        // picture 1240 or 3200 pixels large. The second call runs only when the check fails.
        EXPECT_NE(IdentifyPicture(path).find("PNG " + size + " "), std::string::npos) << IdentifyPicture(path);
    }
};

TEST_P(FormDialogShots, ThePropertySheet)
{
    CPropertyPage first(IDD_TEST_PAGE_FIRST, IDS_TEST_PAGE_FIRST);
    CPropertyPage second(IDD_TEST_PAGE_SECOND, IDS_TEST_PAGE_SECOND);
    CPropertySheet sheet(IDS_TEST_SHEET, Form(), 0);
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    std::string path = ShotPath("sheet", GetParam().width, GetParam().height);
    BOOL saved = FALSE;
    int tabFace = 0, tabWindow = 0, barFace = 0, pageWindow = 0;
    Steps({[&](const AUTO_MODAL &modal) {
        saved = Auto_SaveScreenshot(path.c_str());
        RECT tabs = WindowRectOf(reinterpret_cast<HWND>(SendMessageW(modal.hwnd, PSM_GETTABCONTROL, 0, 0)));
        tabFace = PercentOf(GetSysColor(COLOR_BTNFACE), tabs);
        tabWindow = PercentOf(GetSysColor(COLOR_WINDOW), tabs);
        // The soft-key bar is looked up through the first page's window, not through the sheet's.
        barFace = PercentOf(GetSysColor(COLOR_BTNFACE), WindowRectOf(SHFindMenuBar(first.m_hWnd)));
        pageWindow = PercentOf(GetSysColor(COLOR_WINDOW), WindowRectOf(first.m_hWnd));
        return Press(IDCANCEL);
    }});
    // The result 2 is the value of IDCANCEL, which the step pressed.
    EXPECT_EQ(sheet.DoModal(), 2);
    ASSERT_TRUE(saved);
    ExpectPicture(path);
    // The strip's face and the current tab's window colour; the bar's face.
    EXPECT_GT(tabFace, 20);
    EXPECT_GE(tabWindow, 5);
    EXPECT_GT(barFace, 80);
    EXPECT_GT(pageWindow, 80);
}

// The dialog fills the screen; the list fills the dialog, above the bar.
TEST_P(FormDialogShots, AWhiteDialogWithAListAndASoftKeyBar)
{
    CWhiteDialog dialog;
    CListView list;
    CMenuBar bar;
    std::string path = ShotPath("white_list", GetParam().width, GetParam().height);
    BOOL saved = FALSE;
    int barFace = 0, listWindow = 0;
    std::u16string title;
    // Two steps are needed. The first fills the dialog and returns Wait, upon which Steps posts
    // WM_NULL; the second runs when the loop is idle again and photographs the finished window.
    Steps({[&](const AUTO_MODAL &modal) {
               Ui_ShInitDialog(modal.hwnd, SHIDIM_FLAGS, SHIDIF_SIZEDLGFULLSCREEN);
               EXPECT_TRUE(bar.Create(nullptr, modal.hwnd, IDM_TEST_BAR, nullptr, FALSE, 0, 0));
               EXPECT_TRUE(list.Create(modal.hwnd, nullptr, nullptr, WS_CHILD | WS_VISIBLE | LVS_REPORT,
                                       IDC_TEST_WHITE_LIST, 0));
               list.InsertColumn(0, Width(WindowRectOf(modal.hwnd)), FALSE, u"Name");
               for (const char16_t *name : {u"Beach.jpg", u"Birthday.3gp", u"Concert.amr"})
                   list.AddItem(0x7FFF, 0, name, -1, 0);
               return Wait();
           },
           [&](const AUTO_MODAL &modal) {
               saved = Auto_SaveScreenshot(path.c_str());
               barFace = PercentOf(GetSysColor(COLOR_BTNFACE), WindowRectOf(SHFindMenuBar(modal.hwnd)));
               listWindow = PercentOf(GetSysColor(COLOR_WINDOW), WindowRectOf(list.GetHwnd()));
               // The title is read while the dialog is still open; the test itself sets none.
               title = Auto_GetShellState().title;
               return Press(IDCANCEL);
           }});
    EXPECT_EQ(dialog.DoModal(nullptr, IDD_TEST_WHITE, Form()), IDCANCEL);
    ASSERT_TRUE(saved);
    ExpectPicture(path);
    EXPECT_GT(barFace, 80);
    EXPECT_GT(listWindow, 60);
    EXPECT_EQ(title, u"Pictures") << "the navigation bar's title";
}

TEST_P(FormDialogShots, TheFileExistsDialog)
{
    std::string path = ShotPath("file_exists", GetParam().width, GetParam().height);
    BOOL saved = FALSE;
    int buttonFace = 0;
    Steps({[&](const AUTO_MODAL &modal) {
        saved = Auto_SaveScreenshot(path.c_str());
        RECT button = WindowRectOf(GetDlgItem(modal.hwnd, IDC_FILE_EXISTS_REPLACE));
        buttonFace = PercentOf(GetSysColor(COLOR_BTNFACE), button);
        return Press(IDC_FILE_EXISTS_CANCEL);
    }});
    // Pressing the dialog's cancel button comes back as 0, not as the button's id.
    EXPECT_EQ(Ui_ShowFileExistsDialog(u"Holiday_in_the_mountains12.jpg", Form()), 0);
    ASSERT_TRUE(saved);
    ExpectPicture(path);
    EXPECT_GT(buttonFace, 50);
}

INSTANTIATE_TEST_SUITE_P(BothOrientations, FormDialogShots,
                         testing::Values(ScreenSize{240, 320}, ScreenSize{320, 240}),
                         [](const testing::TestParamInfo<ScreenSize> &info) {
                             // This names the cases 240x320 and 320x240 in place of bare indexes.
                             // Test names may hold only letters, digits and underscores, hence the
                             // x.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
