/*
 * Exercises the Win32 menu calls on two kinds of menu: one loaded from the resources of a
 * data-file module, and ones built in memory item by item. Most checks change a menu through one
 * call and read it back through another, usually by way of Info, which gathers an item's type,
 * state, command, sub-menu and text. MenuHandle owns a top-level menu only; a sub-menu belongs to
 * the menu it was attached to and goes with it, so sub-menu handles stay raw. Refused calls are
 * checked too, many of them with the last error cleared first so that a stale code cannot pass.
 */
#include <string>
#include <vector>

#include "ResourceFixture.h"

namespace {

// One item's fields as Info read them. The text is a copy, but sub is a borrowed handle that is
// still owned by the menu.
struct ItemInfo {
    UINT type;
    UINT state;
    UINT id;
    HMENU sub;
    std::u16string text;
};

// Reads one item, where item is a position if byPosition is TRUE and a command otherwise. A failed
// call is recorded without stopping the test, and a result is still returned, so look for that
// failure first when later comparisons go wrong.
ItemInfo Info(HMENU menu, UINT item, BOOL byPosition)
{
    WCHAR text[64] = u"";
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    // MIIM_TYPE asks for both the type flags and the text, so the buffer below is needed with it.
    info.fMask = MIIM_ID | MIIM_TYPE | MIIM_STATE | MIIM_SUBMENU;
    info.dwTypeData = text;
    // The room includes the terminator, so a text of more than 63 characters would come back cut.
    info.cch = 64;
    EXPECT_TRUE(GetMenuItemInfoW(menu, item, byPosition, &info)) << item;
    // By now cch holds the length of the text instead of the room in the buffer. A separator has
    // to give 0 here, since its text is expected to be empty.
    return {info.fType, info.fState, info.wID, info.hSubMenu, std::u16string(text, info.cch)};
}

// A loaded menu, destroyed at the end of the scope.
class MenuHandle {
public:
    // Takes ownership. A null menu is accepted, so a failed load can be caught by the test's own
    // assertion on Get().
    explicit MenuHandle(HMENU menu) : m_menu(menu) {}
    ~MenuHandle()
    {
        if (m_menu)
            DestroyMenu(m_menu);
    }
    // A copy would destroy the same menu a second time.
    MenuHandle(const MenuHandle &) = delete;
    MenuHandle &operator=(const MenuHandle &) = delete;
    // Lends the handle; the caller must not destroy it or attach it to a menu that outlives this
    // object.
    HMENU Get() const { return m_menu; }

private:
    HMENU m_menu;
};

}  // namespace

TEST_F(ResourceTest, LoadedMenuHasPopupsIdsTextsAndStates)
{
    DataFile mui(u"Corvane.dll.0409.mui");
    MenuHandle menu(LoadMenuW(mui.Get(), MAKEINTRESOURCEW(IDM_TEST)));
    ASSERT_NE(menu.Get(), nullptr);
    // Fatal, because the fixed positions used below depend on it.
    ASSERT_EQ(GetMenuItemCount(menu.Get()), 3);

    HMENU file = GetSubMenu(menu.Get(), 0);
    HMENU view = GetSubMenu(menu.Get(), 1);
    ASSERT_NE(file, nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(GetSubMenu(menu.Get(), 2), nullptr);
    // UINT(-1) is the answer for an item that opens a popup, as here, and also for a position past
    // the end, as with 3 below.
    EXPECT_EQ(GetMenuItemID(menu.Get(), 0), UINT(-1));
    EXPECT_EQ(GetMenuItemID(menu.Get(), 2), UINT(IDM_TEST_ABOUT));
    EXPECT_EQ(GetMenuItemID(menu.Get(), 3), UINT(-1));
    EXPECT_EQ(Info(menu.Get(), 0, TRUE).text, u"&File");
    EXPECT_EQ(Info(menu.Get(), 0, TRUE).sub, file);

    struct Expected {
        UINT type;
        UINT state;
        UINT id;
        std::u16string text;
    };
    // The rows stand in menu order. The separator counts as an item with command 0 and no text, so
    // Close is at position 3.
    const std::vector<Expected> fileItems = {
        {MFT_STRING, 0, IDM_TEST_OPEN, u"&Open"},
        {MFT_STRING, MF_GRAYED, IDM_TEST_SAVE, u"&Save"},
        {MFT_SEPARATOR, 0, 0, u""},
        {MFT_STRING, 0, IDM_TEST_CLOSE, u"&Close"},
    };
    // Fatal, since the loop uses one index for both the menu and the table.
    ASSERT_EQ(GetMenuItemCount(file), int(fileItems.size()));
    for (UINT i = 0; i < fileItems.size(); ++i) {
        ItemInfo info = Info(file, i, TRUE);
        EXPECT_EQ(info.type, fileItems[i].type) << i;
        EXPECT_EQ(info.state, fileItems[i].state) << i;
        EXPECT_EQ(info.id, fileItems[i].id) << i;
        EXPECT_EQ(info.text, fileItems[i].text) << i;
        EXPECT_EQ(GetMenuItemID(file, int(i)), fileItems[i].id) << i;
    }

    // A nested popup, and an item found by its command from the top.
    HMENU zoom = GetSubMenu(view, 0);
    ASSERT_EQ(GetMenuItemCount(zoom), 2);
    // Zoom out sits in the popup inside View, two levels below the menu that is searched. Save,
    // further down, is found one level deep.
    ItemInfo zoomOut = Info(menu.Get(), IDM_TEST_ZOOM_OUT, FALSE);
    EXPECT_EQ(zoomOut.text, u"Zoom &out");
    EXPECT_EQ(zoomOut.state, UINT(MF_CHECKED));
    EXPECT_EQ(Info(menu.Get(), IDM_TEST_SAVE, FALSE).state, UINT(MF_GRAYED));
}

TEST_F(ResourceTest, MenuItemInfoCopiesWhatFitsAndRefusesBadRequests)
{
    DataFile mui(u"Corvane.dll.0409.mui");
    MenuHandle menu(LoadMenuW(mui.Get(), MAKEINTRESOURCEW(IDM_TEST)));
    ASSERT_NE(menu.Get(), nullptr);

    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_TYPE;
    // With no buffer the call still succeeds and reports the full length: "&Close" has 6
    // characters, the ampersand included.
    EXPECT_TRUE(GetMenuItemInfoW(menu.Get(), IDM_TEST_CLOSE, FALSE, &info));
    EXPECT_EQ(info.cch, 6u);   // the length, without a buffer

    WCHAR text[4] = u"xxx";
    info.dwTypeData = text;
    // Has to be set again, because the call above overwrote cch with 6. Room for 4 leaves 3
    // characters and the terminator, hence "&Cl" and a returned length of 3.
    info.cch = 4;
    EXPECT_TRUE(GetMenuItemInfoW(menu.Get(), IDM_TEST_CLOSE, FALSE, &info));
    EXPECT_EQ(std::u16string(text), u"&Cl");
    EXPECT_EQ(info.cch, 3u);

    struct Bad {
        HMENU menu;
        UINT item;
        BOOL byPosition;
        UINT size;
        DWORD error;
    };
    // One fault per row: a structure size that is one byte short, the position just past the three
    // items, a command no item has, and a value that is no menu handle.
    const std::vector<Bad> bad = {
        {menu.Get(), 0, TRUE, sizeof info - 1, ERROR_INVALID_PARAMETER},
        {menu.Get(), 3, TRUE, sizeof info, ERROR_MENU_ITEM_NOT_FOUND},
        {menu.Get(), 4242, FALSE, sizeof info, ERROR_MENU_ITEM_NOT_FOUND},
        {reinterpret_cast<HMENU>(0x40), 0, TRUE, sizeof info, ERROR_INVALID_MENU_HANDLE},
    };
    for (const Bad &b : bad) {
        MENUITEMINFOW request{};
        request.cbSize = b.size;
        request.fMask = MIIM_ID;
        // Two neighbouring rows expect the same code, so without this the second could pass on the
        // error left by the first.
        SetLastError(0);
        EXPECT_FALSE(GetMenuItemInfoW(b.menu, b.item, b.byPosition, &request)) << b.error;
        EXPECT_EQ(GetLastError(), b.error);
    }
}

TEST_F(ResourceTest, DestroyMenuTakesItsSubMenusAlong)
{
    DataFile mui(u"Corvane.dll.0409.mui");
    // Held raw because the test destroys it itself; a MenuHandle would do so again at the end of
    // the scope.
    HMENU menu = LoadMenuW(mui.Get(), MAKEINTRESOURCEW(IDM_TEST));
    HMENU zoom = GetSubMenu(GetSubMenu(menu, 1), 0);
    ASSERT_EQ(GetMenuItemCount(zoom), 2);
    EXPECT_TRUE(DestroyMenu(menu));
    // The nested popup was never destroyed directly, yet its handle must be as dead as its
    // parent's: count -1, and a second destroy refused.
    for (HMENU gone : {menu, zoom}) {
        SetLastError(0);
        EXPECT_EQ(GetMenuItemCount(gone), -1);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_MENU_HANDLE));
        EXPECT_FALSE(DestroyMenu(gone));
    }
    // Each load is a menu of its own.
    MenuHandle first(LoadMenuW(mui.Get(), MAKEINTRESOURCEW(IDM_TEST)));
    MenuHandle second(LoadMenuW(mui.Get(), MAKEINTRESOURCEW(IDM_TEST)));
    EXPECT_NE(first.Get(), second.Get());
    // A new menu must not get the value of the destroyed one either, or an old handle would
    // silently name it.
    EXPECT_NE(first.Get(), menu);
}

TEST_F(ResourceTest, BuiltMenusTakeItemsByPositionAndByCommand)
{
    MenuHandle bar(CreateMenu());
    // Raw, because the bar owns it from the moment it is appended below.
    HMENU popup = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuW(popup, MF_STRING, 11, u"Eleven"));
    ASSERT_TRUE(AppendMenuW(popup, MF_STRING | MF_GRAYED, 13, u"Thirteen"));
    // With MF_POPUP the third argument is the sub-menu's handle and not a command.
    ASSERT_TRUE(AppendMenuW(bar.Get(), MF_POPUP, reinterpret_cast<UINT_PTR>(popup), u"&Numbers"));
    ASSERT_TRUE(AppendMenuW(bar.Get(), MF_STRING, 20, u"Twenty"));
    // Before command 13, found inside the popup; at position 0 of the bar.
    ASSERT_TRUE(InsertMenuW(bar.Get(), 13, MF_BYCOMMAND | MF_STRING, 12, u"Twelve"));
    // Moves Numbers to position 1 and Twenty to position 2.
    ASSERT_TRUE(InsertMenuW(bar.Get(), 0, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr));
    // Position 99 lies past the end, so the item is appended and becomes position 3.
    ASSERT_TRUE(InsertMenuW(bar.Get(), 99, MF_BYPOSITION | MF_STRING | MF_CHECKED, 30, u"Thirty"));

    // Separator, Numbers, Twenty and Thirty. Twelve is not counted here, as it went into the popup
    // that holds command 13.
    EXPECT_EQ(GetMenuItemCount(bar.Get()), 4);
    EXPECT_EQ(Info(bar.Get(), 0, TRUE).type, UINT(MFT_SEPARATOR));
    EXPECT_EQ(GetSubMenu(bar.Get(), 1), popup);
    EXPECT_EQ(Info(bar.Get(), 3, TRUE).state, UINT(MF_CHECKED));
    ASSERT_EQ(GetMenuItemCount(popup), 3);
    const std::vector<UINT> ids = {11, 12, 13};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GetMenuItemID(popup, i), ids[size_t(i)]);
    // Thirteen moved from position 1 to 2 when Twelve went in, and its greyed state moved with it.
    EXPECT_EQ(Info(popup, 2, TRUE).state, UINT(MF_GRAYED));

    // A menu cannot hold itself or a menu that holds it, nor a sub-menu twice.
    HMENU other = CreatePopupMenu();
    // In the last pair popup already belongs to the bar, and a second owner would destroy it
    // twice.
    const std::vector<std::pair<HMENU, HMENU>> refused = {{popup, popup}, {popup, bar.Get()}, {other, popup}};
    for (const auto &[menu, sub] : refused) {
        SetLastError(0);
        EXPECT_FALSE(AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"x"));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
    // There is no command 4242 to insert before, and the call does not fall back to appending.
    EXPECT_FALSE(InsertMenuW(bar.Get(), 4242, MF_BYCOMMAND, 1, u"x"));
    EXPECT_FALSE(AppendMenuW(bar.Get(), MF_BITMAP, 1, nullptr));
    // No menu adopted it, so it has to be destroyed here.
    EXPECT_TRUE(DestroyMenu(other));
}

TEST_F(ResourceTest, EnableAndCheckFindCommandsInCascadesAndAnswerThePreviousState)
{
    DataFile mui(u"Corvane.dll.0409.mui");
    MenuHandle menu(LoadMenuW(mui.Get(), MAKEINTRESOURCEW(IDM_TEST)));
    ASSERT_NE(menu.Get(), nullptr);
    HMENU file = GetSubMenu(menu.Get(), 0);

    // previous is what EnableMenuItem returns, and stateAfter is what the item then shows.
    struct Case {
        HMENU menu;
        UINT item;
        UINT flags;
        UINT previous;
        UINT stateAfter;
    };
    // The rows run in order on one menu, so their order matters: the second expects as previous
    // state the MF_GRAYED that the first one set.
    const std::vector<Case> enables = {
        // Zoom in lies two levels down; Save starts greyed.
        {menu.Get(), IDM_TEST_ZOOM_IN, MF_BYCOMMAND | MF_GRAYED, 0, MF_GRAYED},
        {menu.Get(), IDM_TEST_ZOOM_IN, MF_BYCOMMAND | MF_DISABLED, MF_GRAYED, MF_DISABLED},
        {menu.Get(), IDM_TEST_SAVE, MF_BYCOMMAND | MF_ENABLED, MF_GRAYED, 0},
        {file, 3, MF_BYPOSITION | MF_GRAYED, 0, MF_GRAYED},
    };
    for (const Case &c : enables) {
        EXPECT_EQ(EnableMenuItem(c.menu, c.item, c.flags), c.previous) << c.item;
        // Turns the flag into Info's BOOL, so that the item is looked up the same way it was
        // changed.
        EXPECT_EQ(Info(c.menu, c.item, (c.flags & MF_BYPOSITION) != 0).state, c.stateAfter) << c.item;
    }
    // A missing item gives -1, which cannot be confused with 0, the previous state of an enabled
    // item.
    EXPECT_EQ(EnableMenuItem(menu.Get(), 4242, MF_BYCOMMAND | MF_GRAYED), UINT(-1));
    EXPECT_EQ(EnableMenuItem(file, 9, MF_BYPOSITION | MF_GRAYED), UINT(-1));

    // Zoom out starts checked.
    EXPECT_EQ(CheckMenuItem(menu.Get(), IDM_TEST_ZOOM_OUT, MF_UNCHECKED), DWORD(MF_CHECKED));
    // The previous state is now unchecked, which proves that the call above took effect.
    EXPECT_EQ(CheckMenuItem(menu.Get(), IDM_TEST_ZOOM_OUT, MF_CHECKED), DWORD(MF_UNCHECKED));
    EXPECT_EQ(Info(menu.Get(), IDM_TEST_ZOOM_OUT, FALSE).state, UINT(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(menu.Get(), 4242, MF_CHECKED), DWORD(-1));
}

TEST_F(ResourceTest, RadioCheckMarksOneItemOfTheRangeAndClearsTheOthers)
{
    MenuHandle menu(CreatePopupMenu());
    // Commands 40 to 44 land at positions 0 to 4, all checked, so that each cleared check shows.
    for (UINT id = 40; id < 45; ++id)
        ASSERT_TRUE(AppendMenuW(menu.Get(), MF_STRING | MF_CHECKED, id, u"slide"));

    // By command over 41..43: 44 and 40 lie outside and keep their checks.
    ASSERT_TRUE(CheckMenuRadioItem(menu.Get(), 41, 43, 42, MF_BYCOMMAND));
    const std::vector<UINT> states = {MF_CHECKED, 0, MF_CHECKED, 0, MF_CHECKED};
    for (UINT i = 0; i < 5; ++i) {
        ItemInfo info = Info(menu.Get(), i, TRUE);
        EXPECT_EQ(info.state, states[i]) << i;
        // Only command 42, at position 2, gets the radio type; 40 and 44 keep ordinary checks.
        EXPECT_EQ((info.type & MFT_RADIOCHECK) != 0, i == 2) << i;
    }
    // By position, then refusals: the item outside the range, or missing.
    ASSERT_TRUE(CheckMenuRadioItem(menu.Get(), 0, 4, 4, MF_BYPOSITION));
    for (UINT i = 0; i < 5; ++i) {
        ItemInfo info = Info(menu.Get(), i, TRUE);
        EXPECT_EQ(info.state, i == 4 ? UINT(MF_CHECKED) : 0u) << i;
        // The dot moved on: item 2 is a plain item again.
        EXPECT_EQ((info.type & MFT_RADIOCHECK) != 0, i == 4) << i;
    }
    // Item 3 lies outside 0..2. In the next call 77 lies within 40..99, but no item has that
    // command.
    EXPECT_FALSE(CheckMenuRadioItem(menu.Get(), 0, 2, 3, MF_BYPOSITION));
    EXPECT_FALSE(CheckMenuRadioItem(menu.Get(), 40, 99, 77, MF_BYCOMMAND));
    // The range 40..99 covers this item, so its check shows that the refused call cleared nothing.
    EXPECT_EQ(Info(menu.Get(), 4, TRUE).state, UINT(MF_CHECKED));
}

TEST_F(ResourceTest, DeleteDestroysTheSubMenuRemoveKeepsIt)
{
    // Both calls run through the same steps, and only the fate of the sub-menu may differ.
    for (bool remove : {false, true}) {
        MenuHandle menu(CreatePopupMenu());
        HMENU sub = CreatePopupMenu();
        ASSERT_TRUE(AppendMenuW(sub, MF_STRING, 7, u"inner"));
        ASSERT_TRUE(AppendMenuW(menu.Get(), MF_STRING, 1, u"first"));
        ASSERT_TRUE(AppendMenuW(menu.Get(), MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"cascade"));
        ASSERT_TRUE(AppendMenuW(menu.Get(), MF_STRING, 3, u"last"));

        BOOL done = remove ? RemoveMenu(menu.Get(), 1, MF_BYPOSITION) : DeleteMenu(menu.Get(), 1, MF_BYPOSITION);
        ASSERT_TRUE(done) << remove;
        EXPECT_EQ(GetMenuItemCount(menu.Get()), 2);
        // "last" has moved up from position 2 into the gap.
        EXPECT_EQ(GetMenuItemID(menu.Get(), 1), 3u);
        // -1 means the handle died with its item; 1 means the sub-menu survived with "inner" still
        // in it.
        EXPECT_EQ(GetMenuItemCount(sub), remove ? 1 : -1) << remove;
        if (remove) {
            // Free again: it can join another menu, and be destroyed.
            MenuHandle other(CreatePopupMenu());
            // Joining works only because the removal ended the old ownership. It also hands the
            // sub-menu to other, which destroys it at the end of this block.
            EXPECT_TRUE(AppendMenuW(other.Get(), MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"moved"));
        }
        // By command, and a missing item.
        EXPECT_TRUE(DeleteMenu(menu.Get(), 3, MF_BYCOMMAND));
        // Command 3 was deleted one line earlier, so there is nothing left to remove.
        EXPECT_FALSE(RemoveMenu(menu.Get(), 3, MF_BYCOMMAND));
        EXPECT_EQ(GetMenuItemCount(menu.Get()), 1);
    }
}

TEST_F(ResourceTest, ModifyReplacesTheItemWhereItIs)
{
    // Passed in place of the text pointer and only compared, never followed.
    constexpr ULONG_PTR kColour = 0x00FF8000;
    MenuHandle menu(CreatePopupMenu());
    HMENU sub = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuW(menu.Get(), MF_STRING, 10, u"white"));
    ASSERT_TRUE(AppendMenuW(menu.Get(), MF_STRING, 11, u"blue"));
    ASSERT_TRUE(AppendMenuW(menu.Get(), MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"more"));

    // Owner-drawn: the text pointer becomes the data, the position stays.
    ASSERT_TRUE(ModifyMenuW(menu.Get(), 11, MF_BYCOMMAND | MF_OWNERDRAW | MF_CHECKED, 21,
                            reinterpret_cast<LPCWSTR>(kColour)));
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_TYPE | MIIM_STATE | MIIM_DATA;
    ASSERT_TRUE(GetMenuItemInfoW(menu.Get(), 1, TRUE, &info));
    EXPECT_EQ(info.wID, 21u);
    EXPECT_EQ(info.fType, UINT(MFT_OWNERDRAW));
    EXPECT_EQ(info.fState, UINT(MF_CHECKED));
    EXPECT_EQ(info.dwItemData, kColour);
    EXPECT_EQ(GetMenuItemCount(menu.Get()), 3);

    // A string over it keeps the data; a separator over the cascade destroys it.
    ASSERT_TRUE(ModifyMenuW(menu.Get(), 1, MF_BYPOSITION | MF_STRING, 22, u"navy"));
    ASSERT_TRUE(GetMenuItemInfoW(menu.Get(), 1, TRUE, &info));
    EXPECT_EQ(info.dwItemData, kColour);
    EXPECT_EQ(Info(menu.Get(), 1, TRUE).text, u"navy");
    ASSERT_TRUE(ModifyMenuW(menu.Get(), 2, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr));
    // The sub-menu was destroyed along with the item content it belonged to, as DeleteMenu does.
    EXPECT_EQ(GetMenuItemCount(sub), -1);
    EXPECT_EQ(Info(menu.Get(), 2, TRUE).type, UINT(MFT_SEPARATOR));

    EXPECT_FALSE(ModifyMenuW(menu.Get(), 4242, MF_BYCOMMAND | MF_STRING, 1, u"x"));
    EXPECT_FALSE(ModifyMenuW(menu.Get(), 0, MF_BYPOSITION | MF_BITMAP, 1, nullptr));
    // The refused bitmap change must leave the old item whole.
    EXPECT_EQ(Info(menu.Get(), 0, TRUE).text, u"white");
}

TEST_F(ResourceTest, SetMenuItemInfoWritesWhatTheMaskNamesAndMenuStringReadsTexts)
{
    MenuHandle menu(CreatePopupMenu());
    ASSERT_TRUE(AppendMenuW(menu.Get(), MF_STRING, 5, u"&Reply\tCtrl+R"));
    ASSERT_TRUE(AppendMenuW(menu.Get(), MF_STRING, 6, u"Forward"));

    // An array and not a literal, because dwTypeData points to non-const characters.
    WCHAR text[] = u"Reply &all";
    MENUITEMINFOW set{};
    set.cbSize = sizeof set;
    set.fMask = MIIM_TYPE | MIIM_DATA | MIIM_STATE;
    set.fType = MFT_STRING;
    set.dwTypeData = text;
    set.dwItemData = 0xBEEF;
    set.fState = MFS_GRAYED;
    ASSERT_TRUE(SetMenuItemInfoW(menu.Get(), 6, FALSE, &set));
    ItemInfo after = Info(menu.Get(), 1, TRUE);
    EXPECT_EQ(after.text, u"Reply &all");
    EXPECT_EQ(after.state, UINT(MFS_GRAYED));
    EXPECT_EQ(after.id, 6u);   // not in the mask
    MENUITEMINFOW get{};
    get.cbSize = sizeof get;
    get.fMask = MIIM_DATA;
    ASSERT_TRUE(GetMenuItemInfoW(menu.Get(), 6, FALSE, &get));
    EXPECT_EQ(get.dwItemData, ULONG_PTR(0xBEEF));

    // One byte short of the structure, which must be refused before any field is used.
    set.cbSize = sizeof set - 1;
    SetLastError(0);
    EXPECT_FALSE(SetMenuItemInfoW(menu.Get(), 6, FALSE, &set));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    // A new command and a sub-menu in one call land on the same item, even
    // when a cascade already holds that command; a sub-menu that cannot be
    // adopted changes nothing.
    HMENU cascade = CreatePopupMenu();
    // The same command that item 6 is about to take, placed where a second search by command could
    // find it.
    ASSERT_TRUE(AppendMenuW(cascade, MF_STRING, 7, u"Inner"));
    ASSERT_TRUE(AppendMenuW(menu.Get(), MF_POPUP, UINT_PTR(cascade), u"More"));
    HMENU sub = CreatePopupMenu();
    MENUITEMINFOW both{};
    both.cbSize = sizeof both;
    both.fMask = MIIM_ID | MIIM_SUBMENU;
    both.wID = 7;
    both.hSubMenu = sub;
    // The item is found by its old command 6, which the call itself replaces. Looking it up again
    // between the two changes could miss it or hit "Inner".
    ASSERT_TRUE(SetMenuItemInfoW(menu.Get(), 6, FALSE, &both));
    EXPECT_EQ(Info(menu.Get(), 1, TRUE).sub, sub);
    EXPECT_EQ(Info(menu.Get(), 1, TRUE).id, 7u);
    EXPECT_EQ(Info(cascade, 0, TRUE).sub, nullptr);
    both.wID = 8;  // sub belongs to item 1 now
    EXPECT_FALSE(SetMenuItemInfoW(menu.Get(), 0, TRUE, &both));
    // Command 8 alone would have been acceptable, so the unchanged 5 shows that the sub-menu is
    // checked before anything is written.
    EXPECT_EQ(Info(menu.Get(), 0, TRUE).id, 5u);
    EXPECT_EQ(Info(menu.Get(), 0, TRUE).sub, nullptr);

    WCHAR buffer[6] = u"";
    // Without a buffer the full length is returned: 6 for "&Reply", 1 for the tab and 6 for
    // "Ctrl+R".
    EXPECT_EQ(GetMenuStringW(menu.Get(), 5, nullptr, 0, MF_BYCOMMAND), 13);
    // Room for 6 leaves 5 characters and the terminator.
    EXPECT_EQ(GetMenuStringW(menu.Get(), 0, buffer, 6, MF_BYPOSITION), 5);
    EXPECT_EQ(std::u16string(buffer), u"&Repl");
    EXPECT_EQ(GetMenuStringW(menu.Get(), 99, buffer, 6, MF_BYCOMMAND), 0);
}
