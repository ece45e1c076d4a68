// The soft-key bar wrapper over the shell's bar, read and tapped through the
// automation as a person would.
#include <memory>
#include <string>
#include <vector>

#include "forms/toolkit/MenuBar.h"
#include "forms/toolkit/UiHelpers.h"
#include "FormDialogFixture.h"
#include "platform/commctrl.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"
#include "TestImage.h"

namespace {

// The texts come in key order, left key first, and the list is empty for a bar without keys.
std::vector<std::u16string> KeyTexts(HWND owner)
{
    std::vector<std::u16string> texts;
    for (const AUTO_SOFTKEY &key : Auto_GetSoftKeys(owner))
        texts.push_back(key.text);
    return texts;
}

// The input panel's button is drawn in the middle of the bar in the menu
// text colour; the keys' labels keep away from it.
bool ShowsPanelButton(HWND bar)
{
    // The rectangle is in screen coordinates, as the pixel reader needs. The search covers 9
    // columns around the middle and leaves out two rows at the top and bottom, so an edge line in
    // the same colour is not taken for the button. For a bar from 0 to 240 that is columns 116 to
    // 124.
    RECT r = Auto_GetRect(bar);
    int middle = (r.left + r.right) / 2;
    COLORREF mark = GetSysColor(COLOR_MENUTEXT);
    for (int y = r.top + 2; y < r.bottom - 2; ++y)
        for (int x = middle - 4; x <= middle + 4; ++x)
            if (Auto_GetScreenPixel(x, y) == mark)
                return true;
    return false;
}

class MenuBar : public FormDialogTest {};

TEST_F(MenuBar, TheMenuAndTheHideFlagChooseTheBar)
{
    // Menu and flag are independent: the menu alone decides the keys, the flag alone the panel
    // button. Menu id 0 is not a failure but gives a bar without keys.
    struct Case {
        UINT menuId;
        BOOL hide;
        std::vector<std::u16string> keys;
    } cases[] = {
        {IDM_TEST_BAR, FALSE, {u"Send", u"Menu"}},
        {IDM_TEST_BAR, TRUE, {u"Send", u"Menu"}},
        {0, FALSE, {}},
        {0, TRUE, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.menuId << " " << c.hide);
        auto bar = std::make_unique<CMenuBar>();
        ASSERT_TRUE(bar->Create(nullptr, Form(), c.menuId, nullptr, c.hide, 0, 0));
        EXPECT_EQ(bar->m_hParent, Form());
        EXPECT_EQ(SHFindMenuBar(Form()), bar->m_hMenuBar);
        EXPECT_EQ(KeyTexts(Form()), c.keys);
        // The bar has to be painted before its pixels are read.
        Auto_RunUntilIdle();
        EXPECT_EQ(ShowsPanelButton(bar->m_hMenuBar), !c.hide);
        // The handle is kept because the object that holds it is gone when the window is checked.
        HWND made = bar->m_hMenuBar;
        bar.reset();
        EXPECT_FALSE(IsWindow(made)) << "the destructor destroys the bar";
    }
}

TEST_F(MenuBar, TheOwnerHearsItsSoftKeysAndChangesThem)
{
    CMenuBar bar;
    ASSERT_TRUE(bar.Create(nullptr, Form(), IDM_TEST_BAR, nullptr, FALSE, 0, 0));
    // Key 0 carries a command directly, while the save command is chosen from the menu. Both
    // arrive at the owner, and the recorded order is the order of the two actions.
    EXPECT_TRUE(Auto_PressSoftKey(Form(), 0));
    EXPECT_TRUE(Auto_ChooseSoftKeyCommand(Form(), IDC_TEST_BAR_SAVE));
    EXPECT_EQ(m_form->m_commands, (std::vector<int>{IDC_TEST_BAR_SEND, IDC_TEST_BAR_SAVE}));

    EXPECT_TRUE(bar.IsButtonEnabled(IDC_TEST_BAR_SEND));
    // The state is checked twice, through the wrapper and through the automation, so the wrapper
    // cannot merely agree with itself.
    EXPECT_NE(bar.EnableButton(IDC_TEST_BAR_SEND, FALSE), 0);
    EXPECT_FALSE(bar.IsButtonEnabled(IDC_TEST_BAR_SEND));
    EXPECT_FALSE(Auto_GetSoftKeys(Form())[0].enabled);
    bar.EnableButton(IDC_TEST_BAR_SEND, TRUE);
    EXPECT_TRUE(Auto_GetSoftKeys(Form())[0].enabled);

    EXPECT_NE(bar.SetButtonText(IDC_TEST_BAR_SEND, u"Post"), 0);
    // A null text is refused and must leave the label alone; the next line still finds "Post".
    EXPECT_EQ(bar.SetButtonText(IDC_TEST_BAR_SEND, nullptr), 0);
    EXPECT_EQ(KeyTexts(Form()), (std::vector<std::u16string>{u"Post", u"Menu"}));

    EXPECT_TRUE(bar.Show(SW_HIDE)) << "it was visible";
    EXPECT_FALSE(IsWindowVisible(bar.m_hMenuBar));
    bar.Show(SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(bar.m_hMenuBar));
}

TEST_F(MenuBar, EveryCallOnABarThatWasNotMadeGivesZero)
{
    // Both failures must leave the owner handle null too, although the owner in the second case is
    // a real window. The calls that follow then return 0 or FALSE instead of reaching some other
    // window.
    struct Case {
        const char *what;
        HWND owner;
        UINT menuId;
    } cases[] = {
        {"no owner", nullptr, IDM_TEST_BAR},
        {"a menu the module lacks", Form(), 0x7EEE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CMenuBar bar;
        EXPECT_FALSE(bar.Create(nullptr, c.owner, c.menuId, nullptr, FALSE, 0, 0));
        EXPECT_EQ(bar.m_hMenuBar, nullptr);
        EXPECT_EQ(bar.m_hParent, nullptr);
        EXPECT_EQ(bar.EnableButton(IDC_TEST_BAR_SEND, TRUE), 0);
        EXPECT_FALSE(bar.IsButtonEnabled(IDC_TEST_BAR_SEND));
        EXPECT_EQ(bar.SetButtonText(IDC_TEST_BAR_SEND, u"Post"), 0);
        EXPECT_FALSE(bar.Show(SW_SHOW));
    }
    EXPECT_EQ(SHFindMenuBar(Form()), nullptr);

    // A bar destroyed under its object is as harmless.
    CMenuBar gone;
    // Here Create succeeded and the window was destroyed behind the object's back, so the calls
    // are tested on a bar that once existed.
    ASSERT_TRUE(gone.Create(nullptr, Form(), IDM_TEST_BAR, nullptr, FALSE, 0, 0));
    DestroyWindow(gone.m_hMenuBar);
    EXPECT_EQ(gone.EnableButton(IDC_TEST_BAR_SEND, FALSE), 0);
    EXPECT_FALSE(gone.IsButtonEnabled(IDC_TEST_BAR_SEND));
    EXPECT_FALSE(gone.Show(SW_SHOW));
}

// A resource file holding bitmap `id`: a strip of `cells` 16 x 16 images.
std::string StripImage(WORD id, int cells)
{
    using toolkit_fixtures::PutLittleEndian;
    std::string dib;
    // A bitmap header of 40 bytes: size, width, height, planes and bits per pixel take 4 + 4 + 4 +
    // 2 + 2 = 16, and the 24 zero bytes complete it. At 32 bits a row needs no padding, so two
    // cells give 32 x 16 pixels of 4 bytes, 2048 in all.
    PutLittleEndian(dib, 40, 4);
    PutLittleEndian(dib, uint32_t(16 * cells), 4);
    PutLittleEndian(dib, 16, 4);
    PutLittleEndian(dib, 1, 2);
    PutLittleEndian(dib, 32, 2);
    dib += std::string(24, '\0');
    for (int i = 0; i < 16 * cells * 16; ++i)
        PutLittleEndian(dib, 0x00336699u, 4);
    std::string image;
    // A compiled resource file begins with an empty entry; the bitmap, resource type 2, follows
    // it.
    toolkit_fixtures::PutResource(image, 0, 0, "");
    toolkit_fixtures::PutResource(image, 2, id, dib);
    return image;
}

// The bar takes the strip, so Create succeeds; a second strip lands after
// the first's images. Which module was asked shows in the resource module.
TEST_F(MenuBar, TheStripComesFromTheGivenModuleElseTheResolutionLibrary)
{
    device.WriteFile("My Documents/Strip.dll", StripImage(IDB_TEST, 2));
    HMODULE given = LoadLibraryExW(u"\\My Documents\\Strip.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(given, nullptr);
    {
        // The block ends the bar's life before the module is freed.
        CMenuBar bar;
        EXPECT_TRUE(bar.Create(nullptr, Form(), IDM_TEST_BAR, given, FALSE, IDB_TEST, 2));
        // The result is the index of the first image added. It is 2 because the strip from Create
        // already holds images 0 and 1.
        EXPECT_EQ(CommandBar_AddBitmap(bar.m_hMenuBar, given, IDB_TEST, 2, 16, 16), 2);
    }
    EXPECT_EQ(m_resources.resourceModule, nullptr) << "a given module leaves the resolution library alone";
    FreeLibrary(given);
    {
        CResModule library;
        // The strip is in the second file, the resolution library; this module has no string file.
        // The global pointer refers to a local object and is set back before the block ends.
        library.SetFiles(u"", u"\\My Documents\\Strip.dll");
        QVR_Global::GetGlobal()->m_pResModule = &library;
        CMenuBar bar;
        EXPECT_TRUE(bar.Create(nullptr, Form(), IDM_TEST_BAR, nullptr, FALSE, IDB_TEST, 2));
        EXPECT_EQ(CommandBar_AddBitmap(bar.m_hMenuBar, library.resourceModule, IDB_TEST, 2, 16, 16), 2);
        QVR_Global::GetGlobal()->m_pResModule = &m_resources;
    }

    // A strip narrower than one image fails; the bar stays.
    {
        // With no module given, the fixture's own resource module is asked. FALSE from Create
        // therefore does not mean that there is no bar: the window exists and the object still
        // owns it.
        CMenuBar bar;
        EXPECT_FALSE(bar.Create(nullptr, Form(), IDM_TEST_BAR, nullptr, FALSE, IDB_TEST, 1));
        EXPECT_TRUE(IsWindow(bar.m_hMenuBar));
    }
    EXPECT_NE(m_resources.resourceModule, nullptr) << "Holmet's 10 x 6 strip was asked for";

    // Neither a module nor a resource module: no strip, yet the bar stays.
    QVR_Global::GetGlobal()->m_pResModule = nullptr;
    CMenuBar bar;
    EXPECT_FALSE(bar.Create(nullptr, Form(), IDM_TEST_BAR, nullptr, FALSE, IDB_TEST, 2));
    EXPECT_TRUE(IsWindow(bar.m_hMenuBar));
    EXPECT_EQ(KeyTexts(Form()), (std::vector<std::u16string>{u"Send", u"Menu"}));
}

// A resource file holding menu `id` of two command items.
std::string TwoKeyMenuImage(WORD id)
{
    using toolkit_fixtures::PutLittleEndian;
    std::string menu;
    PutLittleEndian(menu, 0, 4);  // version and header size
    // Each item is its flags, its command and its text in UTF-16 with a terminating zero. MF_END
    // marks the last item of the menu, which is how a reader knows where to stop.
    auto item = [&menu](WORD flags, WORD command, std::u16string_view text) {
        PutLittleEndian(menu, flags, 2);
        PutLittleEndian(menu, command, 2);
        for (char16_t c : text)
            PutLittleEndian(menu, c, 2);
        PutLittleEndian(menu, 0, 2);
    };
    item(0, IDC_TEST_BAR_SEND, u"Go");
    item(MF_END, IDC_TEST_BAR_SAVE, u"Keep");
    std::string image;
    toolkit_fixtures::PutResource(image, 0, 0, "");
    // Resource type 4 is a menu.
    toolkit_fixtures::PutResource(image, 4, id, menu);
    return image;
}

// The helper's bar comes from the resource module's string module.
TEST_F(MenuBar, TheHelpersBarHasTheResourceModulesMenu)
{
    device.WriteFile("My Documents/Menus.dll", TwoKeyMenuImage(IDM_TEST_BAR));
    CResModule strings;
    ASSERT_TRUE(strings.SetFiles(u"\\My Documents\\Menus.dll", u""));
    // The global pointer refers to a local object only for this one call. It is set back before
    // the ASSERT, which would otherwise leave the test with the pointer aimed at a destroyed
    // module.
    QVR_Global::GetGlobal()->m_pResModule = &strings;
    HWND bar = Ui_CreateMenuBar(Form(), IDM_TEST_BAR);
    QVR_Global::GetGlobal()->m_pResModule = &m_resources;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(SHFindMenuBar(Form()), bar);
    // "Go" and "Keep" exist only in the written file; the fixture's menu with the same id reads
    // "Send" and "Menu".
    EXPECT_EQ(KeyTexts(Form()), (std::vector<std::u16string>{u"Go", u"Keep"}));
    EXPECT_TRUE(Auto_PressSoftKey(Form(), 1));
    EXPECT_EQ(m_form->m_commands, std::vector<int>{IDC_TEST_BAR_SAVE});

    // A failed creation must leave the owner's present bar in place.
    EXPECT_EQ(Ui_CreateMenuBar(Form(), 0x7EEE), nullptr) << "a menu the module lacks";
    EXPECT_EQ(SHFindMenuBar(Form()), bar);
}

}  // namespace
