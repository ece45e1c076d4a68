// The add-to-favourites dialog as a person uses it: the default name to type
// over, names that cannot name a file, the folder the favourite goes to and
// the bytes written there, the question before a favourite is replaced,
// saves that fail, the layout on both screens and above the input panel,
// and the form closing under the dialog's question.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../toolkit/FormDialogFixture.h"
#include "core/files/RegUtils.h"
#include "core/framework/ResModule.h"
#include "forms/picker/AddFavoriteDlg.h"
#include "platform/automation.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"
#include "support/CStringText.h"
#include "support/FavoritesDriver.h"
#include "support/ScreenPixels.h"

namespace add_favorite_dlg_test {

namespace fs = std::filesystem;

// Written without a leading separator because these paths are handed to device.Host and
// device.ReadFile, relative to the device's root. The expected folder on the device is
// \Windows\Favorites.
constexpr char kFolder[] = "Windows/Favorites";
// The section line each expected shortcut starts with, up to and including its CR LF. The tests
// compare whole files byte for byte, so a changed line end or an extra line fails them.
constexpr char kHead[] = "[InternetShortcut]\r\n";

// Expected texts come from the string resources, so the comparisons keep holding when a wording
// changes in the resource.
std::u16string Text(UINT id)
{
    return S(Res_LoadUiString(id));
}

std::u16string TextOf(HWND dialog, int id)
{
    return Auto_GetText(GetDlgItem(dialog, id));
}

// The control's rectangle in the dialog's client coordinates. Layout checks can then use the
// margins directly, wherever the dialog stands on the screen.
RECT ClientPlace(HWND dialog, int id)
{
    RECT r = Auto_GetRect(GetDlgItem(dialog, id));
    // A null source window means screen coordinates. The RECT is passed as two POINTs, its top
    // left and bottom right corners, hence the count of 2.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

// Puts the current screen size into the file name, so one name gives separate pictures upright and
// turned. The size is read at the call, so call it after the screen has been set or turned.
std::string ShotPath(const std::string &name)
{
    const std::string folder = std::string(TESSALY_BIN_DIR) + "/../screenshots";
    fs::create_directories(folder);
    return folder + "/" + name + "_" + std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" +
           std::to_string(GetSystemMetrics(SM_CYSCREEN)) + ".png";
}

// Each test starts from one favourite, Old in the subfolder News. That fixes the folder list the
// tests index into: 0 is the favourites folder's entry, 1 is Favorites by its own name, 2 is News.
class AddFavorite : public FormDialogTest {
protected:
    void SetUp() override
    {
        FormDialogTest::SetUp();
        // The base set-up has run by now. A failed seed is a fatal failure in SetUp, so the test
        // body is skipped instead of running against a folder list with other indexes.
        ASSERT_TRUE(Favorites_SeedFile(u"News", u"Old", u"http://old.example/"));
    }

    // Runs the dialog for the address with the actions (ActThenCancel).
    BOOL Add(LPCWSTR url, std::vector<Action> actions)
    {
        // The actions are armed before the dialog is shown, because the show call is modal and
        // comes back only when the dialog has ended. That is also why actions may capture the
        // test's locals by reference.
        ActThenCancel(std::move(actions));
        return AddFavoriteDlg_Show(Form(), url);
    }

    // Types the name over what the name field holds, then taps Add.
    static Action NameAndAdd(std::u16string name)
    {
        // The name is captured by value, since the action runs long after this function has
        // returned.
        return [name](HWND dialog) {
            HWND edit = GetDlgItem(dialog, IDC_ADDFAV_NAME);
            SetFocus(edit);
            // Selecting from 0 to -1 takes in the whole text, so the typing replaces it, including
            // what an earlier refused attempt left there.
            SendMessageW(edit, EM_SETSEL, 0, -1);
            // Typing an empty string would leave the old name standing. A backspace over the
            // selection empties the field instead.
            Auto_TypeText(name.empty() ? u"\b" : name.c_str());
            // The pending input is handled before the tap, so the Add button finds the new name in
            // the field.
            Auto_RunUntilIdle();
            Auto_Click(GetDlgItem(dialog, IDC_ADDFAV_ADD));
        };
    }
    // Picks the folder list's entry (a tap on the field opens its list only
    // once the dialog's loop runs again).
    static Action Folder(int index)
    {
        return [index](HWND dialog) {
            // CB_SETCURSEL answers the index it set, or CB_ERR when the list has no such entry, so
            // a missing folder fails here. The message sends no selection notice to the dialog, so
            // the folder has to be picked up from the list itself.
            ASSERT_EQ(SendDlgItemMessageW(dialog, IDC_ADDFAV_FOLDER, CB_SETCURSEL, WPARAM(index), 0), index);
        };
    }
    // Notes whether the name field has the focus.
    Action NoteFocus()
    {
        // Results are gathered in the order the actions run. The list's length therefore also
        // shows how many of these steps were reached, and a step that never ran cannot pass
        // unseen.
        return [this](HWND dialog) { m_focusOnName.push_back(GetFocus() == GetDlgItem(dialog, IDC_ADDFAV_NAME)); };
    }

    // Takes a path below the favourites folder, such as News/Old.url, and gives the file's raw
    // bytes for comparison.
    std::string FileAt(const std::string &relative) const
    {
        return device.ReadFile(std::string(kFolder) + "/" + relative);
    }
    bool Exists(const std::string &relative) const
    {
        return fs::exists(device.Host(std::string(kFolder) + "/" + relative));
    }

    // One entry for each NoteFocus action that ran in this test, across its dialogs.
    std::vector<bool> m_focusOnName;
};

TEST_F(AddFavorite, TheDefaultNameIsTypedOverAndTheAddressShowsWhole)
{
    const std::u16string longUrl = u"http://example.com/" + std::u16string(FAVORITE_URL_MAX - 19, u'a');
    std::u16string nameShown, urlShown, folderShown;
    DWORD selection = 0;
    bool focusOnName = false;
    EXPECT_TRUE(Add(longUrl.c_str(), {[&](HWND dialog) {
                                          nameShown = TextOf(dialog, IDC_ADDFAV_NAME);
                                          urlShown = TextOf(dialog, IDC_ADDFAV_URL);
                                          folderShown = TextOf(dialog, IDC_ADDFAV_FOLDER);
                                          // With null pointers EM_GETSEL returns the start of the
                                          // selection in the low word and its end in the high
                                          // word, which is enough for a name this short.
                                          selection = DWORD(SendDlgItemMessageW(dialog, IDC_ADDFAV_NAME, EM_GETSEL, 0, 0));
                                          focusOnName = GetFocus() == GetDlgItem(dialog, IDC_ADDFAV_NAME);
                                          // Nothing is selected by the test here, unlike in
                                          // NameAndAdd. The file can be called just Long one only
                                          // if the dialog itself opened with the default name
                                          // selected.
                                          Auto_TypeText(u"Long one");
                                          Auto_RunUntilIdle();
                                          Auto_Click(GetDlgItem(dialog, IDC_ADDFAV_ADD));
                                      }}));
    EXPECT_EQ(nameShown, Text(IDS_ADDFAV_DEFAULT_NAME));
    EXPECT_EQ(LOWORD(selection), 0);
    EXPECT_EQ(HIWORD(selection), nameShown.size()) << "the whole name selected";
    EXPECT_TRUE(focusOnName);
    EXPECT_EQ(urlShown, longUrl);
    EXPECT_EQ(folderShown, Text(IDS_ADDFAV_ROOT_FOLDER));
    // Narrowing character by character is exact because the address is plain ASCII.
    std::string bytes(longUrl.begin(), longUrl.end());
    EXPECT_EQ(FileAt("Long one.url"), kHead + ("URL=" + bytes) + "\r\n");
    EXPECT_TRUE(m_boxes.empty());
    // One event for the dialog opening and one for it closing.
    EXPECT_EQ(FormEvents().size(), 2u);
}

TEST_F(AddFavorite, ANameThatCannotNameAFileIsToldAndTheDialogStays)
{
    std::vector<Action> actions;
    // Each forbidden character is tried on its own, in the middle of an otherwise good name: My,
    // the character, site. The dialog is not reopened in between, so each try also proves that the
    // one before left it usable.
    for (const WCHAR *c = FAVORITE_NAME_FORBIDDEN; *c; ++c) {
        actions.push_back(NameAndAdd(std::u16string(u"My") + *c + u"site"));
        actions.push_back(NoteFocus());
    }
    actions.push_back(NameAndAdd(u""));
    actions.push_back(NoteFocus());
    // FALSE comes from the cancel after the last action, because none of the ten tries may end the
    // dialog.
    EXPECT_FALSE(Add(u"http://site.example/", actions));
    // Nine is the number of characters in FAVORITE_NAME_FORBIDDEN, one message for each. If that
    // list grows or shrinks, this count and the ten focus notes below must follow.
    std::vector<std::u16string> expected(9, Text(IDS_ADDFAV_BAD_NAME));
    expected.push_back(Text(IDS_ADDFAV_NO_NAME));
    EXPECT_EQ(m_boxes, expected);
    EXPECT_EQ(m_focusOnName, std::vector<bool>(10, true));
    // The count goes through the subfolders too, so a file that a separator in the name sent into
    // another folder would be found as well.
    size_t files = 0;
    for (const auto &entry : fs::recursive_directory_iterator(device.Host(kFolder)))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1u) << "only the seeded favourite";
}

TEST_F(AddFavorite, TheFolderChosenIsWhereTheShortcutGoes)
{
    // The first two entries are different rows of the list that lead to the same folder, so both
    // expect the file directly under Favorites.
    const struct {
        const char *folder;
        int index;
        std::string file;
    } cases[] = {
        {"the favourites folder's entry", 0, "Top.url"},
        {"the root's own name", 1, "Top.url"},
        {"a subfolder", 2, "News/Top.url"},
    };
    std::vector<std::u16string> listed;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder);
        // The first two cases write the same file. Without the removal the second one would run
        // into the question about replacing a favourite. Removing a file that is not there, as in
        // the first case, is no error.
        fs::remove(device.Host(std::string(kFolder) + "/Top.url"));
        EXPECT_TRUE(Add(u"top.example/a b", {[&](HWND dialog) {
                                                  // The list is read anew in each case and the last
                                                  // reading is compared after the loop, so the rows
                                                  // must not pile up.
                                                  listed.clear();
                                                  for (const AUTO_LIST_ITEM &row :
                                                       Auto_ListGetItems(GetDlgItem(dialog, IDC_ADDFAV_FOLDER)))
                                                      listed.push_back(row.texts[0]);
                                              },
                                              Folder(c.index), NameAndAdd(u"Top")}));
        EXPECT_EQ(FileAt(c.file), std::string(kHead) + "URL=http://top.example/a%20b\r\n");
    }
    EXPECT_EQ(listed, (std::vector<std::u16string>{Text(IDS_ADDFAV_ROOT_FOLDER), u"Favorites", u"News"}));
}

TEST_F(AddFavorite, ReplacingAFavouriteIsAskedFirst)
{
    // The bytes are kept from before the first question, so the check after No and Cancel compares
    // the file with its real former content.
    const std::string old = FileAt("News/Old.url");
    // No: the dialog stays with the focus on the name; Cancel: it ends.
    m_answers = {IDNO, IDCANCEL};
    // The folder is chosen once for both tries. The second Add can ask about Old again only if
    // News is still chosen after the No; in the root folder there is no Old to replace.
    EXPECT_FALSE(Add(u"http://new.example/", {Folder(2), NameAndAdd(u"Old"), NoteFocus(), NameAndAdd(u"Old")}));
    EXPECT_EQ(m_boxes, std::vector<std::u16string>(2, Text(IDS_ADDFAV_EXISTS)));
    // A single entry, since the focus is noted after No and the Cancel that follows ends the
    // dialog.
    EXPECT_EQ(m_focusOnName, std::vector<bool>{true});
    EXPECT_EQ(FileAt("News/Old.url"), old);

    m_answers = {IDYES};
    EXPECT_TRUE(Add(u"http://new.example/", {Folder(2), NameAndAdd(u"Old")}));
    EXPECT_EQ(FileAt("News/Old.url"), std::string(kHead) + "URL=http://new.example/\r\n");
}

TEST_F(AddFavorite, TheTitleBarOkAddsAndAFailedSaveKeepsTheDialogWithTheTyping)
{
    // The title bar's OK adds as the Add button does.
    EXPECT_TRUE(Add(u"http://ok.example/", {[](HWND dialog) {
                        SetFocus(GetDlgItem(dialog, IDC_ADDFAV_NAME));
                        // The default name is still selected when the field gets the focus, so
                        // this typing replaces it and the file becomes By OK.url.
                        Auto_TypeText(u"By OK");
                        Auto_RunUntilIdle();
                        EXPECT_TRUE(Auto_PressTitleButton());
                    }}));
    EXPECT_EQ(FileAt("By OK.url"), std::string(kHead) + "URL=http://ok.example/\r\n");

    // A path of MAX_PATH and a full store are told; what was typed stays.
    const std::u16string longSub(230, u's');
    ASSERT_TRUE(Favorites_SeedFile(longSub, u"x", u"http://x/"));
    std::u16string nameAfter, urlAfter;
    // The long subfolder is entry 3, after News. Both failures happen in one run of the dialog, so
    // the second also shows that it recovered from the first.
    EXPECT_FALSE(Add(u"http://fail.example/", {Folder(3), NameAndAdd(std::u16string(20, u'n')), NoteFocus(),
                                                [&](HWND) {
                                                    // The store is declared full only now. Done earlier,
                                                    // it would already be in force during the attempt
                                                    // with the long path, which has to fail for its
                                                    // length alone.
                                                    Reg_WriteDword(u"\\Platform\\Storage", u"FreeKB", 0, FALSE,
                                                                   HKEY_LOCAL_MACHINE);
                                                },
                                                Folder(0), NameAndAdd(u"Full"), NoteFocus(),
                                                [&](HWND dialog) {
                                                    nameAfter = TextOf(dialog, IDC_ADDFAV_NAME);
                                                    urlAfter = TextOf(dialog, IDC_ADDFAV_URL);
                                                }}));
    // The order matters: first the path that is too long, then the full store, each with its own
    // message.
    EXPECT_EQ(m_boxes, (std::vector<std::u16string>{Text(IDS_COMPOSE_FILE_NAME_TOO_LONG), Text(IDS_COMPOSE_DISK_FULL)}));
    EXPECT_EQ(m_focusOnName, (std::vector<bool>{true, true}));
    EXPECT_EQ(nameAfter, u"Full");
    EXPECT_EQ(urlAfter, u"http://fail.example/");
    // A failed save must not leave an empty or partly written file behind.
    EXPECT_FALSE(Exists("Full.url"));
    // Neither failure above ends in this general message, so its text is checked directly.
    EXPECT_EQ(Text(IDS_ADDFAV_NOT_SAVED), u"The favourite could not be saved.");
}

TEST_F(AddFavorite, AnAddressLongerThanTheBrowserKeepsIsRefusedOverTheParent)
{
    // One character more than the longest accepted address: 19 for the prefix and FAVORITE_URL_MAX
    // - 18 for the filler make FAVORITE_URL_MAX + 1.
    const std::u16string tooLong = u"http://example.com/" + std::u16string(FAVORITE_URL_MAX - 18, u'a');
    ASSERT_EQ(tooLong.size(), size_t(FAVORITE_URL_MAX + 1));
    // No actions are needed, as the refusal comes before a dialog exists. The message is the one
    // thing shown.
    EXPECT_FALSE(Add(tooLong.c_str(), {}));
    EXPECT_EQ(m_boxes, std::vector<std::u16string>{Text(IDS_ADDFAV_URL_TOO_LONG)});
    EXPECT_TRUE(FormEvents().empty()) << "no dialog opened";
    // An empty address and a missing parent are turned down as well, both with FALSE.
    EXPECT_FALSE(AddFavoriteDlg_Show(Form(), u""));
    EXPECT_FALSE(AddFavoriteDlg_Show(nullptr, u"http://x/"));
}

TEST_F(AddFavorite, ClosingTheFormUnderTheQuestionWritesNothing)
{
    const std::string old = FileAt("News/Old.url");
    HWND dialog = nullptr;
    int questions = 0;
    // The test answers the question itself, so responders set earlier are cleared; one of them
    // could answer before the close has been sent.
    Auto_ClearResponders();
    Steps({[&](const AUTO_MODAL &modal) {
        // The window is remembered because the responder below is given the message box, and it is
        // the dialog under the box that has to get the close.
        dialog = modal.hwnd;
        Folder(2)(dialog);
        NameAndAdd(u"Old")(dialog);
        // The dialog is left running after the tap. It ends through the close message, not through
        // an answer from this step.
        return Wait();
    }});
    Auto_AddResponder([&](const AUTO_MODAL &modal) {
        // The dialog itself also arrives here as a modal. Passing on it leaves it to the step
        // above.
        if (modal.kind != AUTO_MODAL_MESSAGEBOX)
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        ++questions;
        // The close is sent while the question is still open, so the dialog is told to end inside
        // its own call to the message box. The Yes comes after that and must no longer lead to a
        // write.
        SendMessageW(dialog, WM_MMS_CLOSE, 0, 0);
        return Press(IDYES);
    });
    EXPECT_FALSE(AddFavoriteDlg_Show(Form(), u"http://new.example/"));
    // Shows that the question really came up; without it the unchanged file would prove nothing.
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(FileAt("News/Old.url"), old);
    EXPECT_EQ(FormEvents().size(), 2u);
}

TEST_F(AddFavorite, TheLayoutFitsEachScreenAndFollowsTheInputPanel)
{
    for (int width : {240, 320}) {
        SCOPED_TRACE(width);
        const int height = width == 240 ? 320 : 240;
        Auto_SetScreen(width, height, 96);
        // The DPI globals are zeroed after the change of screen, so no scale from the screen
        // before carries into this layout.
        g_nDpiX = g_nDpiY = 0;
        // The form must cover the new screen before the dialog opens over it.
        MoveWindow(Form(), 0, 0, width, height, TRUE);
        RECT name{}, url{}, folder{}, label{}, add{}, cancel{};
        int titleInk = 0, lineInk = 0, clientWidth = 0;
        const std::string png = ShotPath("add_favourite");
        Add(u"http://layout.example/", {[&](HWND dialog) {
                name = ClientPlace(dialog, IDC_ADDFAV_NAME);
                url = ClientPlace(dialog, IDC_ADDFAV_URL);
                folder = ClientPlace(dialog, IDC_ADDFAV_FOLDER);
                label = ClientPlace(dialog, IDC_ADDFAV_URL_LABEL);
                add = ClientPlace(dialog, IDC_ADDFAV_ADD);
                cancel = ClientPlace(dialog, IDC_ADDFAV_CANCEL);
                // Screen coordinates this time, because the pixels are counted on the screen. The
                // title band runs from the dialog's top to the top of the first label.
                RECT header = Auto_GetRect(dialog);
                const RECT nameLabel = Auto_GetRect(GetDlgItem(dialog, IDC_ADDFAV_NAME_LABEL));
                header.bottom = nameLabel.top;
                titleInk = CountOnScreen(GetSysColor(COLOR_HIGHLIGHT), header);
                // The last two pixel rows of the band are searched, so the line may lie in either
                // of them.
                lineInk = CountOnScreen(RGB(0, 0, 0), RECT{header.left, header.bottom - 2, header.right, header.bottom});
                RECT client{};
                GetClientRect(dialog, &client);
                clientWidth = client.right;
                EXPECT_TRUE(Auto_SaveScreenshot(png.c_str()));
            }});
        // The fields keep 3 pixels free on each side and leave room for a vertical scroll bar,
        // which appears once the input panel takes part of the height.
        const int field = width - 6 - GetSystemMetrics(SM_CXVSCROLL);
        for (const RECT &r : {name, url, folder}) {
            EXPECT_EQ(r.left, 3);
            EXPECT_EQ(r.right - r.left, field);
        }
        EXPECT_EQ(label.left, 3);
        // The two buttons stand 40 pixels apart and share the rest evenly. With buttons 70 wide on
        // a 240 screen the gap is 60: Add starts at 30 and Cancel ends at 210.
        const int gap = width - 40 - (add.right - add.left) - (cancel.right - cancel.left);
        EXPECT_EQ(add.left, gap / 2);
        EXPECT_EQ(cancel.right, width - gap / 2);
        EXPECT_GT(titleInk, 30) << "the title in the highlight colour";
        EXPECT_GE(lineInk, clientWidth - 2) << "the line under the title band";
        // The picture must be a readable PNG of the whole screen, not just of the dialog.
        EXPECT_EQ(HostOutput("/usr/bin/identify -format '%m %wx%h' '" + png + "'"),
                  "PNG " + std::to_string(width) + "x" + std::to_string(height));
    }
}

TEST_F(AddFavorite, AboveTheInputPanelTheDialogShrinksAndScrollsByLines)
{
    // The values are gathered in the steps and compared after the dialog has ended. They start at
    // 0, so a step that was not reached shows up as a failed comparison.
    int fullHeight = 0, shortHeight = 0, panelHeight = 0, scrollMax = 0, movedBy = 0, turnedNameWidth = 0;
    int turnedShortHeight = 0;
    bool scrollBar = false;
    const std::string png = ShotPath("add_favourite_input_panel");
    Add(u"http://panel.example/", {
        [&](HWND dialog) {
            fullHeight = Auto_GetRect(dialog).bottom - Auto_GetRect(dialog).top;
            // The panel is raised as the last act of the step. The dialog's loop then gets to
            // handle it before the next step measures.
            Auto_SetInputPanel(TRUE);
        },
        [&](HWND dialog) {
            SIPINFO sip{};
            // The structure's size must be filled in before the call, as with the SCROLLINFO
            // below.
            sip.cbSize = sizeof sip;
            SHSipInfo(SPI_GETSIPINFO, 0, &sip, 0);
            panelHeight = sip.rcSipRect.bottom - sip.rcSipRect.top;
            shortHeight = Auto_GetRect(dialog).bottom - Auto_GetRect(dialog).top;
            scrollBar = (GetWindowLongW(dialog, GWL_STYLE) & WS_VSCROLL) != 0;
            SCROLLINFO info{};
            info.cbSize = sizeof info;
            info.fMask = SIF_RANGE;
            GetScrollInfo(dialog, SB_VERT, &info);
            scrollMax = info.nMax;
            EXPECT_TRUE(Auto_SaveScreenshot(png.c_str()));
            const int before = ClientPlace(dialog, IDC_ADDFAV_CANCEL).top;
            // The message is sent, not posted, so the controls have moved by the time the next
            // line measures. Scrolling one line down moves them up, which makes the difference
            // positive.
            SendMessageW(dialog, WM_VSCROLL, SB_LINEDOWN, 0);
            movedBy = before - ClientPlace(dialog, IDC_ADDFAV_CANCEL).top;
        },
        [&](HWND dialog) {
            // The panel goes down before the turn, so the field's new width is taken without it.
            // It is raised again at the end for the next step.
            Auto_SetInputPanel(FALSE);
            Auto_RunUntilIdle();
            Auto_Rotate();
            Auto_RunUntilIdle();
            const RECT r = ClientPlace(dialog, IDC_ADDFAV_NAME);
            turnedNameWidth = r.right - r.left;
            Auto_SetInputPanel(TRUE);
        },
        [&](HWND dialog) {
            turnedShortHeight = Auto_GetRect(dialog).bottom - Auto_GetRect(dialog).top;
            // The path is built again because the turned screen gives another file name; using the
            // first one would overwrite the upright picture.
            EXPECT_TRUE(Auto_SaveScreenshot(ShotPath("add_favourite_input_panel").c_str()));
            Auto_SetInputPanel(FALSE);
        },
    });
    EXPECT_EQ(shortHeight, fullHeight - panelHeight);
    EXPECT_TRUE(scrollBar);
    // The range is longer than what is visible, so there is something left to scroll to.
    EXPECT_GT(scrollMax, shortHeight);
    EXPECT_EQ(movedBy, 10);
    EXPECT_EQ(turnedNameWidth, 320 - 6 - GetSystemMetrics(SM_CXVSCROLL)) << "laid out again across the turned screen";
    EXPECT_GT(turnedShortHeight, 0);
    // Strictly less than the space above the panel, since the dialog does not start at the very
    // top of the screen. The panel height used here was measured on the upright screen.
    EXPECT_LT(turnedShortHeight, 240 - panelHeight) << "shorter above the panel on the turned screen too";
}

}  // namespace add_favorite_dlg_test
