// The favourites chooser as a person uses it: the browser's favourites from
// the registry, the favourites folder and its subfolders in one list sorted
// by address, each row a star over its name and address; choosing by a tap,
// by Select and by Enter; a favourite without an address; an empty list;
// the screen turning; and the form closing under the chooser.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../toolkit/FormDialogFixture.h"
#include "core/framework/ResModule.h"
#include "forms/picker/FavoriteList.h"
#include "forms/picker/FavoritesDlg.h"
#include "forms/picker/MediaPicker.h"
#include "forms/toolkit/FormMessages.h"
#include "platform/automation.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"
#include "support/CStringText.h"
#include "support/FavoritesDriver.h"
#include "support/ScreenPixels.h"

namespace favorites_dlg_test {

// The star of icon 376 (tools/make_forms_art.py).
constexpr COLORREF kStar = RGB(200, 30, 90);

// A row as drawn: the name over the address (or the text that stands for a
// missing one).
struct Row {
    // Empty when the list item has a single text; that text then counts as the address.
    std::u16string name;
    std::u16string url;
    bool selected;
    // In screen coordinates, ready for counting pixels.
    RECT screen;
};

// Reads the rows from the list control as they are now. The result is a snapshot, so read it again
// after a tap or a turn.
std::vector<Row> RowsOf(HWND dialog)
{
    std::vector<Row> rows;
    for (const AUTO_LIST_ITEM &item : Auto_ListGetItems(Favorites_FindList(dialog)))
        rows.push_back(Row{item.texts.size() == 2 ? item.texts[0] : u"", item.texts.empty() ? u"" : item.texts.back(),
                           (item.state & LVIS_SELECTED) != 0, item.screen});
    return rows;
}

// Whether the Select soft key can be pressed. A bar without that key counts as disabled.
bool SelectEnabled(HWND dialog)
{
    for (const AUTO_SOFTKEY &key : Auto_GetSoftKeys(dialog))
        if (key.command == IDM_PICKER_SELECT)
            return key.enabled;
    return false;
}

CFavoritesDlg *DialogOf(HWND dialog)
{
    // The window's user data holds a CBaseWnd pointer, so the cast has to start from that type.
    // The dynamic cast then gives null for a window of another class.
    return dynamic_cast<CFavoritesDlg *>(reinterpret_cast<CBaseWnd *>(GetWindowLongPtrW(dialog, GWLP_USERDATA)));
}

std::string ShotPath(const std::string &name)
{
    const std::string folder = std::string(TESSALY_BIN_DIR) + "/../screenshots";
    std::filesystem::create_directories(folder);
    return folder + "/" + name + "_" + std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" +
           std::to_string(GetSystemMetrics(SM_CYSCREEN)) + ".png";
}

class FavoritesChooser : public FormDialogTest {
protected:
    // Registry, root and subfolder favourites whose addresses sort apart
    // from their load order.
    static void SeedThree()
    {
        // Loaded as weather, bank, daily, but sorted as daily, weather, bank. In the address order
        // http: comes before https: because the colon sorts before the letter s, so the bank's row
        // is last.
        ASSERT_TRUE(Favorites_SeedRegistry(u"Weather", u"http://weather.example/"));
        ASSERT_TRUE(Favorites_SeedFile(u"", u"Bank", u"https://bank.example/"));
        ASSERT_TRUE(Favorites_SeedFile(u"News", u"Daily", u"http://daily.example/"));
    }

    // Runs the chooser; each step runs once the chooser's loop is idle, and
    // the chooser is cancelled when the steps are done and it is still open.
    BOOL Choose(std::vector<Step> steps, CString *url)
    {
        // Without this last step a chooser that nothing has closed would wait for ever and the
        // call below would not return.
        steps.push_back([](const AUTO_MODAL &) { return Press(IDCANCEL); });
        // Several tests run the chooser more than once; steps left from the run before must not
        // answer the new one.
        Auto_ClearResponders();
        Steps(std::move(steps));
        return FavoritesDlg_Choose(Form(), url);
    }

    // The body on the portrait screen, then on the screen turned.
    void OnBothScreens(const std::function<void()> &body)
    {
        // The screen is turned after each of the two rounds, so it stands as it did at the start
        // once both are done.
        for (int turn = 0; turn < 2; ++turn) {
            SCOPED_TRACE(turn ? "landscape" : "portrait");
            body();
            Auto_Rotate();
            // The form is fitted to the turned screen before the next chooser opens over it.
            MoveWindow(Form(), 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), TRUE);
        }
    }

    static void ExpectShot(const std::string &png)
    {
        // Compares with the screen as it is now, so it belongs before the next turn.
        EXPECT_EQ(HostOutput("/usr/bin/identify -format '%m %wx%h' '" + png + "'"),
                  "PNG " + std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" +
                      std::to_string(GetSystemMetrics(SM_CYSCREEN)));
    }

    static Step Do(std::function<void(HWND)> action)
    {
        // The action is held by value because it runs later. Answering Wait leaves the chooser
        // open, so its loop runs before the next step, unless the action itself closed it.
        return [action](const AUTO_MODAL &modal) {
            action(modal.hwnd);
            return Wait();
        };
    }
};

TEST_F(FavoritesChooser, EveryFavouriteIsOneRowSortedByAddressWithItsStarNameAndAddress)
{
    SeedThree();
    OnBothScreens([&] {
        std::vector<Row> rows;
        int stars = 0, highlight = 0, otherHighlight = 0;
        const std::string png = ShotPath("favourites_rows");
        // Starts with an old text to show that a cancelled chooser empties the caller's string.
        CString url = u"old";
        EXPECT_FALSE(Choose({Do([&](HWND dialog) {
                                 rows = RowsOf(dialog);
                                 // A failed ASSERT leaves just this step, not the test, which is
                                 // why the count is checked again after the chooser has ended.
                                 ASSERT_EQ(rows.size(), 3u);
                                 // Counts the rows that show a star, not the stars' pixels: a row
                                 // counts from 21 pixels of the star's colour.
                                 for (const Row &row : rows)
                                     stars += CountOnScreen(kStar, row.screen) > 20;
                                 highlight = CountOnScreen(GetSysColor(COLOR_HIGHLIGHT), rows[0].screen);
                                 otherHighlight = CountOnScreen(GetSysColor(COLOR_HIGHLIGHT), rows[1].screen);
                                 EXPECT_TRUE(Auto_SaveScreenshot(png.c_str()));
                             })},
                            &url));
        EXPECT_EQ(S(url), u"") << "cancelled";
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0].url, u"http://daily.example/");
        EXPECT_EQ(rows[1].url, u"http://weather.example/");
        EXPECT_EQ(rows[2].url, u"https://bank.example/");
        EXPECT_EQ(rows[0].name, u"Daily");
        EXPECT_EQ(rows[1].name, u"Weather");
        EXPECT_EQ(rows[2].name, u"Bank");
        EXPECT_TRUE(rows[0].selected);
        EXPECT_EQ(stars, 3);
        const RECT &first = rows[0].screen;
        // More than half of the row's area must be in the highlight colour, which leaves room for
        // the text and the star drawn over it.
        EXPECT_GT(highlight, (first.right - first.left) * (first.bottom - first.top) / 2) << "the selection";
        EXPECT_EQ(otherHighlight, 0);
        ExpectShot(png);
    });
}

TEST_F(FavoritesChooser, RowsAreAnIconHighOnEveryScreen)
{
    SeedThree();
    for (const auto &[width, height, dpi, rowHeight] :
         {std::tuple{240, 320, 96, 32}, std::tuple{480, 640, 192, 64}}) {
        SCOPED_TRACE(dpi);
        Auto_SetScreen(width, height, dpi);
        // The DPI globals are zeroed so that the second screen is not laid out with the scale of
        // the first. At 96 DPI a row is 32 pixels high, at 192 it is 64.
        g_nDpiX = g_nDpiY = 0;
        MoveWindow(Form(), 0, 0, width, height, TRUE);
        std::vector<Row> rows;
        // The caller may pass no string; the chooser still opens and can be cancelled.
        Choose({Do([&](HWND dialog) { rows = RowsOf(dialog); })}, nullptr);
        ASSERT_EQ(rows.size(), 3u);
        for (const Row &row : rows)
            EXPECT_EQ(row.screen.bottom - row.screen.top, rowHeight);
    }
}

TEST_F(FavoritesChooser, TheInputPanelGoesDownAsTheChooserOpens)
{
    SeedThree();
    Auto_SetInputPanel(TRUE);
    SIPINFO sip{};
    sip.cbSize = sizeof sip;
    ASSERT_TRUE(SHSipInfo(SPI_GETSIPINFO, 0, &sip, 0));
    // The panel must really be up first, or finding it down later would prove nothing.
    ASSERT_TRUE(sip.fdwFlags & SIPF_ON);
    Choose({Do([&](HWND) { SHSipInfo(SPI_GETSIPINFO, 0, &sip, 0); })}, nullptr);
    EXPECT_FALSE(sip.fdwFlags & SIPF_ON);
}

TEST_F(FavoritesChooser, ATapChoosesAtOnceAndSelectOrEnterChooseTheSelectedRow)
{
    SeedThree();
    // Each way ends on the second row, the weather address. The keyboard ways start from the first
    // row, which is selected when the chooser opens, and go down by one.
    struct Case {
        const char *how;
        std::function<void(HWND)> action;
    } cases[] = {
        {"tap", [](HWND dialog) { ASSERT_TRUE(Auto_ListTapItem(Favorites_FindList(dialog), 1)); }},
        {"Select",
         [](HWND dialog) {
             HWND list = Favorites_FindList(dialog);
             SetFocus(list);
             Auto_KeyPress(VK_DOWN);
             ASSERT_TRUE(Auto_ChooseSoftKeyCommand(dialog, IDM_PICKER_SELECT));
         }},
        {"Enter",
         [](HWND dialog) {
             SetFocus(Favorites_FindList(dialog));
             Auto_KeyPress(VK_DOWN);
             Auto_KeyPress(VK_RETURN);
         }},
        {"title OK",
         [](HWND dialog) {
             SetFocus(Favorites_FindList(dialog));
             Auto_KeyPress(VK_DOWN);
             // The command below is sent straight to the dialog and would overtake a key still
             // waiting in the queue, choosing the first row instead of the second.
             Auto_RunUntilIdle();
             SendMessageW(dialog, WM_COMMAND, IDOK, 0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        CString url;
        EXPECT_TRUE(Choose({Do(c.action)}, &url));
        EXPECT_EQ(S(url), u"http://weather.example/");
    }
    // The driver's answer is a tap on the row of the address.
    Auto_ClearResponders();
    Auto_AddResponder(Favorites_Choose(u"https://bank.example/"));
    CString url;
    EXPECT_TRUE(FavoritesDlg_Choose(Form(), &url));
    EXPECT_EQ(S(url), u"https://bank.example/");
    Auto_ClearResponders();
    Auto_AddResponder(Favorites_Cancel());
    EXPECT_FALSE(FavoritesDlg_Choose(Form(), &url));
    // The string held the bank's address from the choice before; the cancel has emptied it.
    EXPECT_EQ(S(url), u"");
    // Four ways and the two driver runs make six choosers, with an opening and a closing event
    // each: twelve.
    EXPECT_EQ(FormEvents().size(), 2u * (std::size(cases) + 2)) << "each told the form it opened and closed";
}

TEST_F(FavoritesChooser, AFavouriteWithoutAnAddressShowsSoAndCannotBeChosen)
{
    // Two ways to lack an address: a registry entry with none, and a file whose bytes are no
    // shortcut. The length of 9 counts the two control bytes and the seven letters.
    ASSERT_TRUE(Favorites_SeedRegistry(u"Broken entry", nullptr));
    ASSERT_TRUE(Favorites_SeedBytes(u"", u"Damaged.url", std::string("\x01\x02garbage", 9)));
    ASSERT_TRUE(Favorites_SeedFile(u"", u"Shop", u"http://shop.example/"));
    OnBothScreens([&] {
        const std::string png = ShotPath("favourites_no_address");
        std::vector<Row> rows;
        std::vector<bool> enabled;
        int noAddressInk = 0;
        CString url;
        EXPECT_TRUE(Choose({Do([&](HWND dialog) {
                                rows = RowsOf(dialog);
                                // The first row is selected on opening and has no address, so
                                // Select must already be off.
                                enabled.push_back(SelectEnabled(dialog));
                                EXPECT_TRUE(Auto_SaveScreenshot(png.c_str()));
                                // A tap and Select leave the chooser open.
                                ASSERT_TRUE(Auto_ListTapItem(Favorites_FindList(dialog), 1));
                            }),
                            Do([&](HWND dialog) {
                                enabled.push_back(SelectEnabled(dialog));
                                Auto_ChooseSoftKeyCommand(dialog, IDM_PICKER_SELECT);
                                // A soft key that is off may never pass its command on, so the
                                // command is also sent directly. The chooser has to refuse it by
                                // itself.
                                SendMessageW(dialog, WM_COMMAND, IDM_PICKER_SELECT, 0);
                            }),
                            Do([&](HWND dialog) {
                                // Read again because the tap has moved the selection to this row.
                                // Its text is now drawn in the highlight text colour, which is
                                // what gets counted.
                                const RECT second = RowsOf(dialog)[1].screen;
                                noAddressInk = CountOnScreen(GetSysColor(COLOR_HIGHLIGHTTEXT), second);
                                // Its neighbour still can.
                                ASSERT_TRUE(Auto_ListTapItem(Favorites_FindList(dialog), 2));
                            })},
                           &url));
        EXPECT_EQ(S(url), u"http://shop.example/");
        ASSERT_EQ(rows.size(), 3u);
        // The two rows are not told apart here; it is enough that both stand before the row with
        // an address.
        EXPECT_EQ(rows[0].url, u"No address") << "no address sorts first";
        EXPECT_EQ(rows[1].url, u"No address");
        EXPECT_EQ(enabled, (std::vector<bool>{false, false}));
        EXPECT_GT(noAddressInk, 20) << "the text drawn in the selected row";
        EXPECT_EQ(S(Res_LoadUiString(IDS_FAVORITES_NO_ADDRESS)), u"No address");
        ExpectShot(png);
    });
}

TEST_F(FavoritesChooser, AnEmptyStoreShowsTheEmptyTextAndNothingCanBeChosen)
{
    OnBothScreens([&] {
        const std::string png = ShotPath("favourites_empty");
        // Both start as the opposite of what is expected, so a step that did not run cannot pass.
        bool listShown = true, selectOn = true;
        int ink = 0;
        CString url = u"old";
        EXPECT_FALSE(Choose({Do([&](HWND dialog) {
                                 listShown = IsWindowVisible(Favorites_FindList(dialog));
                                 selectOn = SelectEnabled(dialog);
                                 // The list itself is hidden when it has no rows. The empty text
                                 // is looked for in the window around it, which stays visible.
                                 RECT window = Auto_GetRect(Favorites_FindListWindow(dialog));
                                 ink = CountOnScreen(GetSysColor(COLOR_WINDOWTEXT), window);
                                 EXPECT_TRUE(Auto_SaveScreenshot(png.c_str()));
                                 Auto_ChooseSoftKeyCommand(dialog, IDM_PICKER_SELECT);
                                 // The soft key and the title bar's OK are both tried with no row
                                 // to choose. The chooser must come back with FALSE and an empty
                                 // address.
                                 SendMessageW(dialog, WM_COMMAND, IDOK, 0);
                             })},
                            &url));
        EXPECT_EQ(S(url), u"");
        EXPECT_FALSE(listShown);
        EXPECT_FALSE(selectOn);
        EXPECT_GT(ink, 50) << "the empty text";
        // Nothing was seeded in this test, yet the favourites folder is there once the chooser has
        // run.
        EXPECT_TRUE(std::filesystem::is_directory(device.Host("Windows/Favorites")));
        ExpectShot(png);
    });
}

TEST_F(FavoritesChooser, AfterATurnTheListFillsItsNewPlaceAndSelectIsEvaluatedAgain)
{
    ASSERT_TRUE(Favorites_SeedRegistry(u"Broken entry", nullptr));
    ASSERT_TRUE(Favorites_SeedFile(u"", u"Shop", u"http://shop.example/"));
    RECT listWindow{}, dialogClient{};
    bool selectAfterTurn = true;
    int rowWidth = 0;
    CString url;
    EXPECT_TRUE(Choose({Do([&](HWND dialog) {
                            // The row without address is selected; Select is off, and the
                            // new bar the turn makes must learn it again.
                            ASSERT_FALSE(SelectEnabled(dialog));
                            // The turn ends the step, so the chooser can lay itself out again
                            // before the next step measures it.
                            Auto_Rotate();
                        }),
                        Do([&](HWND dialog) {
                            listWindow = Auto_GetRect(Favorites_FindListWindow(dialog));
                            dialogClient = Auto_GetRect(dialog);
                            selectAfterTurn = SelectEnabled(dialog);
                            rowWidth = RowsOf(dialog)[0].screen.right - RowsOf(dialog)[0].screen.left;
                            // After the turn the row with an address can still be chosen, so the
                            // list has kept its rows and their addresses.
                            ASSERT_TRUE(Auto_ListTapItem(Favorites_FindList(dialog), 1));
                        })},
                       &url));
    EXPECT_EQ(S(url), u"http://shop.example/");
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 320);
    EXPECT_EQ(listWindow.right - listWindow.left, 320);
    // The list's window reaches down to the dialog's lower edge, with no strip left from the
    // upright layout.
    EXPECT_EQ(listWindow.bottom, dialogClient.bottom);
    EXPECT_GT(rowWidth, 300);
    // It started as true, so this shows that the new bar was really asked and found Select off for
    // the selected row.
    EXPECT_FALSE(selectAfterTurn);
}

TEST_F(FavoritesChooser, ClosingTheFormUnderTheChooserChoosesNothing)
{
    SeedThree();
    CString url = u"old";
    // The form's close reaches the chooser as this message. It must end like a cancel, with FALSE
    // and an emptied string, although a row with an address is selected.
    EXPECT_FALSE(Choose({Do([&](HWND dialog) { SendMessageW(dialog, WM_MMS_CLOSE, 0, 0); })}, &url));
    EXPECT_EQ(S(url), u"");
    EXPECT_EQ(FormEvents().size(), 2u);
}

TEST_F(FavoritesChooser, WithoutAListChoosingEndsTheChooserWithNothing)
{
    SeedThree();
    CString url = u"old";
    EXPECT_FALSE(Choose({Do([&](HWND dialog) {
                            // Takes the list away from under the open dialog, so the Select that
                            // follows finds nothing to read a row from.
                            DialogOf(dialog)->m_pList.reset();
                            SendMessageW(dialog, WM_COMMAND, IDM_PICKER_SELECT, 0);
                        })},
                        &url));
    EXPECT_EQ(S(url), u"");
    const std::vector<AUTO_MODAL_EVENT> modals = Auto_ReadModalJournal();
    ASSERT_FALSE(modals.empty());
    // The chooser ended itself with a cancel. The way it ended tells this apart from the cancel
    // step added by Choose, which would also give FALSE and an empty address.
    EXPECT_EQ(modals.back().answer, IDCANCEL);
    EXPECT_EQ(modals.back().how, AUTO_HOW::Window);
}

}  // namespace favorites_dlg_test
