// The phone's screen around a form, upright and on its side: a full-screen
// dialog with its toolbar, pickers, up-down and HTML text under the
// navigation bar, its soft keys along the bottom and the input panel up; then
// a two-page property sheet with its tabs at the bottom.
#include <filesystem>
#include <string>

#include "../dialogs/DialogFixture.h"
#include "../resource/TestImage.h"
#include "platform/commctrl.h"
#include "platform/htmlview.h"
#include "platform/loader.h"
#include "platform/shell.h"

using namespace dlgtest;

namespace {

// MakeForm gives these ids to the controls and the test finds them again through GetDlgItem.
constexpr int kToolbarId = 20;
constexpr int kDateId = 21;
constexpr int kTimeId = 22;
constexpr int kBuddyId = 23;
constexpr int kSpinId = 24;
constexpr int kViewId = 25;
constexpr WORD kGeneralPage = 101;
constexpr WORD kAboutPage = 102;
const COLORREF kLink = RGB(0, 0, 255);

std::filesystem::path Shot(const char *name)
{
    // A failed save is reported but the path is still returned, so the caller's check of the
    // picture runs either way.
    auto path = std::filesystem::path(::testing::TempDir()) / name;
    EXPECT_TRUE(Auto_SaveScreenshot(path.string().c_str()));
    return path;
}

int Area(const RECT &r)
{
    // Right and bottom are exclusive: a band from 0, 0 to 240, 26 has 6240 pixels.
    return (r.right - r.left) * (r.bottom - r.top);
}

// Moves the sheet's tabs to the bottom, as the forms' sheets do.
int SheetCallback(HWND sheet, UINT message, LPARAM)
{
    // The tab control can be fetched only once the sheet exists, which this message announces. The
    // new style is added to the old ones so that none is lost.
    if (message == PSCB_INITIALIZED) {
        HWND tabs = HWND(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
        SetWindowLongW(tabs, GWL_STYLE, GetWindowLongW(tabs, GWL_STYLE) | TCS_BOTTOM);
    }
    return 0;
}

INT_PTR PageProc(HWND, UINT message, WPARAM, LPARAM)
{
    // TRUE for WM_INITDIALOG lets the dialog manager set the first focus; zero for the rest leaves
    // them to default handling.
    return message == WM_INITDIALOG;
}

std::vector<BYTE> PageTemplate(const std::u16string &label)
{
    DialogDesc desc;
    desc.title = label;
    desc.items = {Static(0, label.c_str(), 4, 4, 80, 10),
                  ItemDesc{WS_VISIBLE | WS_BORDER | WS_TABSTOP, 4, 16, 80, 12, 1001, Field::Ord(kEdit),
                           Field::Str(u"Tessaly"), {}}};
    return BuildTemplate(desc);
}

class ShellScreen : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        m_html = LoadLibraryW(u"htmlview.dll");
        ASSERT_NE(m_html, nullptr);
        // The function is exported by ordinal, so the number travels in the pointer argument in
        // place of a name.
        auto init = ProcAs<PFN_InitHTMLControl>(
            GetProcAddressW(m_html, reinterpret_cast<LPCWSTR>(uintptr_t(HTMLVIEW_ORDINAL_INITHTMLCONTROL))));
        ASSERT_NE(init, nullptr);
        // MakeForm creates a window of the HTML view's class, so the control must be initialised
        // before any form is made.
        ASSERT_TRUE(init(wmtest::kInstance));
        // The page has one link to be found and a script that would write RAN; the test expects
        // the link and no such text.
        device.WriteFile("My Documents/story.htm",
                         "<html><body><p>Read the <a href=\"http://example.com/story\">whole story</a> "
                         "before you reply.</p><script>document.write('RAN')</script></body></html>");
    }

    void TearDown() override
    {
        SipShowIM(SIPF_OFF);
        // The base teardown comes before the strip is deleted and the library freed, since a form
        // still open at this point uses both.
        DialogTest::TearDown();
        if (m_strip)
            DeleteObject(m_strip);
        FreeLibrary(m_html);
        // Puts back the upright screen, as a test may end on its side.
        Auto_SetScreen(240, 320, 96);
    }

    // A strip of three 16 x 16 images: red, green and blue squares on the
    // button face.
    HBITMAP Strip()
    {
        // Each orientation makes a new form and so a new strip. The form that used the former one
        // has been destroyed by then.
        if (m_strip)
            DeleteObject(m_strip);
        // Taken from the screen because a bitmap made compatible with a fresh memory context would
        // be monochrome.
        HDC screen = GetDC(nullptr);
        m_strip = CreateCompatibleBitmap(screen, 48, 16);
        ReleaseDC(nullptr, screen);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, m_strip);
        RECT all{0, 0, 48, 16};
        FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
        const COLORREF colours[] = {RGB(200, 0, 0), RGB(0, 150, 0), RGB(0, 0, 200)};
        for (int i = 0; i < 3; ++i) {
            HBRUSH brush = CreateSolidBrush(colours[i]);
            // A 10 x 10 square with a margin of 3 in its cell: for i = 1 it spans x from 19 to 29
            // inside the cell from 16 to 32.
            RECT r{i * 16 + 3, 3, i * 16 + 13, 13};
            FillRect(dc, &r, brush);
            DeleteObject(brush);
        }
        // The bitmap must be out of the context before the toolbar uses it or DeleteObject is
        // called on it.
        SelectObject(dc, old);
        DeleteDC(dc);
        return m_strip;
    }

    // The form as the compose window sets itself up: full screen with ok,
    // its soft keys, then its controls.
    HWND MakeForm()
    {
        HWND dlg = ShowItems({}, 120, 150);
        SetWindowTextW(dlg, u"New message");
        // The done button is the ok that the test later reads as IDOK from the title bar. Going
        // full screen here also settles the client width used for the HTML view below.
        SHINITDLGINFO init{SHIDIM_FLAGS, dlg, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN};
        EXPECT_TRUE(SHInitDialog(&init));
        SHMENUBARINFO bar{};
        bar.cbSize = sizeof bar;
        bar.hwndParent = dlg;
        // With this flag nToolBarId names a menu resource, which is looked up in the test's own
        // module.
        bar.dwFlags = SHCMBF_HMENU;
        bar.nToolBarId = IDM_TEST_SOFTKEYS;
        bar.hInstRes = GetModuleHandleW(nullptr);
        EXPECT_TRUE(SHCreateMenuBar(&bar));

        // The first number is the image in the strip and the second the command. The separator has
        // neither, but it counts as an entry, hence 4 buttons for 3 images.
        TBBUTTON buttons[] = {{0, 40100, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
                              {1, 40101, TBSTATE_ENABLED | TBSTATE_CHECKED, TBSTYLE_CHECK, {}, 0, 0},
                              {0, 0, 0, TBSTYLE_SEP, {}, 0, 0},
                              {2, 40102, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0}};
        // With a null instance the bitmap argument is a handle and not a resource id, so the drawn
        // strip can be passed directly.
        HWND toolbar = CreateToolbarEx(dlg, WS_CHILD | WS_VISIBLE | CCS_NOPARENTALIGN, kToolbarId, 3, nullptr,
                                       UINT_PTR(Strip()), buttons, 4, 0, 0, 16, 16, sizeof(TBBUTTON));
        EXPECT_NE(toolbar, nullptr);
        // A child of the toolbar and not of the dialog, so 90, 5 is measured from the toolbar's
        // corner.
        CreateWindowExW(0, u"STATIC", u"0:05 / 0:30", WS_CHILD | WS_VISIBLE, 90, 5, 70, 16, toolbar, nullptr,
                        wmtest::kInstance, nullptr);

        // The third field is the day of the week, so this is Wednesday 16 December 2026, 9:41.
        // Both pickers get the same value, and their styles decide which part is shown.
        SYSTEMTIME when{2026, 12, 3, 16, 9, 41, 0, 0};
        HWND date = CreateWindowExW(0, DATETIMEPICK_CLASSW, nullptr, WS_CHILD | WS_VISIBLE | DTS_SHORTDATEFORMAT,
                                    4, 30, 100, 20, dlg, HMENU(intptr_t(kDateId)), wmtest::kInstance, nullptr);
        HWND time = CreateWindowExW(0, DATETIMEPICK_CLASSW, nullptr, WS_CHILD | WS_VISIBLE | DTS_TIMEFORMAT, 108,
                                    30, 80, 20, dlg, HMENU(intptr_t(kTimeId)), wmtest::kInstance, nullptr);
        EXPECT_TRUE(SendMessageW(date, DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&when)));
        EXPECT_TRUE(SendMessageW(time, DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&when)));
        HWND buddy = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_NUMBER, 192, 30, 30,
                                     20, dlg, HMENU(intptr_t(kBuddyId)), wmtest::kInstance, nullptr);
        // The edit box has to exist first, since the control writes its position into it. The last
        // three numbers are the maximum 100, the minimum 0 and the position 42, which the test
        // reads back as text.
        EXPECT_NE(CreateUpDownControl(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT, 221, 30, 15, 20, dlg, kSpinId,
                                      wmtest::kInstance, buddy, 100, 0, 42),
                  nullptr);

        RECT client{};
        GetClientRect(dlg, &client);
        // The width leaves 4 pixels on either side: a client 240 wide gives a view of 232.
        HWND view = CreateWindowExW(0, DISPLAYCLASS, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, 4, 54,
                                    client.right - 8, 60, dlg, HMENU(intptr_t(kViewId)), wmtest::kInstance, nullptr);
        EXPECT_NE(view, nullptr);
        SendMessageW(view, DTM_NAVIGATE, 0, LPARAM(u"file://\\My Documents\\story.htm"));
        SetFocus(buddy);
        EXPECT_TRUE(SipShowIM(SIPF_ON));
        // Lets the posted messages run, so that the form is painted before the screenshot is
        // taken.
        Pump();
        return dlg;
    }

    HMODULE m_html = nullptr;
    HBITMAP m_strip = nullptr;
};

// One pass of each test: the screen size, a separate picture name for each test, and the text that
// Identify must report for a picture of that size.
struct Orientation {
    int width, height;
    const char *form;
    const char *sheet;
    const char *identified;
};
const Orientation kOrientations[] = {
    {240, 320, "shell-form-240x320.png", "shell-sheet-240x320.png", "PNG 240x320"},
    {320, 240, "shell-form-320x240.png", "shell-sheet-320x240.png", "PNG 320x240"},
};

TEST_F(ShellScreen, AFullScreenFormShowsTheShellAroundItsControls)
{
    for (const Orientation &o : kOrientations) {
        SCOPED_TRACE(o.form);
        // Set before the form is made, so that the full-screen layout takes the new size.
        Auto_SetScreen(o.width, o.height, 96);
        HWND dlg = MakeForm();
        EXPECT_NE(Identify(Shot(o.form)).find(o.identified), std::string::npos);

        AUTO_SHELL_STATE shell = Auto_GetShellState();
        EXPECT_TRUE(shell.navigationBar);
        EXPECT_EQ(shell.title, u"New message");
        EXPECT_EQ(shell.titleButton, IDOK);
        EXPECT_TRUE(shell.panelOn);
        const int menu = GetSystemMetrics(SM_CYMENU);
        RECT top{0, 0, o.width, 26};
        // More than half the band must have the caption colour, for 240 x 26 more than 3120
        // pixels; the rest leaves room for the title and buttons.
        EXPECT_GT(CountOnScreen(GetSysColor(COLOR_ACTIVECAPTION), top), Area(top) / 2) << "the navigation bar";
        RECT keys{0, o.height - menu + 2, o.width, o.height};
        EXPECT_GT(CountOnScreen(GetSysColor(COLOR_BTNFACE), keys), Area(keys) / 2) << "the soft-key band";
        // The input panel must end exactly where the soft-key band begins.
        EXPECT_EQ(shell.sipRect.bottom, o.height - menu);
        EXPECT_GT(CountOnScreen(GetSysColor(COLOR_BTNSHADOW), shell.sipRect), 0) << "the panel's key caps";
        auto softKeys = Auto_GetSoftKeys(dlg);
        ASSERT_EQ(softKeys.size(), 2u);
        EXPECT_EQ(softKeys[0].text, u"Send");
        EXPECT_TRUE(softKeys[1].popup);

        HWND view = GetDlgItem(dlg, kViewId);
        auto links = Auto_HtmlGetLinks(view);
        ASSERT_EQ(links.size(), 1u);
        // Counted only inside the link's own rectangle, so blue elsewhere on the screen cannot
        // satisfy the check.
        EXPECT_GT(CountOnScreen(kLink, links[0].screen), 0) << "the link colour";
        EXPECT_EQ(Auto_HtmlGetText(view).find(u"RAN"), std::u16string::npos);
        EXPECT_EQ(Auto_GetText(GetDlgItem(dlg, kBuddyId)), u"42");
        auto buttons = Auto_ToolbarGetButtons(GetDlgItem(dlg, kToolbarId));
        EXPECT_EQ(buttons.size(), 4u);

        DestroyWindow(dlg);
        // The window is already destroyed, so its handle must not stay in the list. The panel then
        // goes down too, and the next orientation starts without it.
        m_dialogs.clear();
        SipShowIM(SIPF_OFF);
        Pump();
    }
}

TEST_F(ShellScreen, APropertySheetShowsItsTabsAboveTheSoftKeys)
{
    // Declared outside the loop because the sheets of both orientations load their page templates
    // from this module.
    DeviceImage image(device, BuildImage({{Field::Ord(5), Field::Ord(kGeneralPage), PageTemplate(u"General")},
                                          {Field::Ord(5), Field::Ord(kAboutPage), PageTemplate(u"About")}}));
    ASSERT_NE(image.Module(), nullptr);
    for (const Orientation &o : kOrientations) {
        SCOPED_TRACE(o.sheet);
        Auto_SetScreen(o.width, o.height, 96);
        PROPSHEETPAGEW pages[2] = {};
        const char16_t *titles[] = {u"General", u"About"};
        const WORD ids[] = {kGeneralPage, kAboutPage};
        for (int i = 0; i < 2; ++i) {
            pages[i].dwSize = sizeof(PROPSHEETPAGEW);
            pages[i].dwFlags = PSP_USETITLE;
            pages[i].hInstance = HINSTANCE(image.Module());
            pages[i].pszTemplate = MAKEINTRESOURCEW(ids[i]);
            pages[i].pszTitle = titles[i];
            pages[i].pfnDlgProc = PageProc;
        }
        PROPSHEETHEADERW header{};
        header.dwSize = sizeof header;
        // The first flag says that ppsp points to an array of page structures and not to handles;
        // the second makes the sheet call SheetCallback.
        header.dwFlags = PSH_PROPSHEETPAGE | PSH_USECALLBACK | PSH_MAXIMIZE;
        header.hInstance = HINSTANCE(image.Module());
        header.pszCaption = u"Settings";
        header.nPages = 2;
        header.ppsp = pages;
        header.pfnCallback = SheetCallback;

        std::string identified;
        int tabInk = 0;
        AUTO_SHELL_STATE shell;
        // PropertySheetW returns only after the sheet has closed, so the picture, the state and
        // the pixel count are taken in here while it is up. The responder must be in place before
        // that call.
        Auto_AddResponder([&](const AUTO_MODAL &) {
            identified = Identify(Shot(o.sheet));
            shell = Auto_GetShellState();
            const int menu = GetSystemMetrics(SM_CYMENU);
            // The 24 rows just above the soft keys: with a screen 320 high and a band of 26, rows
            // 270 to 293.
            RECT strip{0, o.height - menu - 24, o.width, o.height - menu};
            tabInk = CountOnScreen(GetSysColor(COLOR_WINDOWFRAME), strip);
            // Answering with ok closes the sheet, which is why PropertySheetW is expected to
            // return 1.
            return AUTO_ANSWER{AUTO_REPLY::Answered, IDOK};
        });
        EXPECT_EQ(PropertySheetW(&header), 1);
        // The responder refers to locals of this pass, so it must be gone before they are.
        Auto_ClearResponders();
        EXPECT_NE(identified.find(o.identified), std::string::npos);
        EXPECT_EQ(shell.title, u"Settings");
        EXPECT_EQ(shell.titleButton, IDOK);
        EXPECT_GT(tabInk, 0) << "the tab strip's frame above the soft-key band";
    }
}

}  // namespace
