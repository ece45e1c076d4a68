#include <string>
#include <vector>

#include "ResourceFixture.h"

namespace {

struct ItemInfo {
    UINT type;
    UINT state;
    UINT id;
    HMENU sub;
    std::u16string text;
};

ItemInfo Info(HMENU menu, UINT item, BOOL byPosition)
{
    WCHAR text[64] = u"";
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_TYPE | MIIM_STATE | MIIM_SUBMENU;
    info.dwTypeData = text;
    info.cch = 64;
    EXPECT_TRUE(GetMenuItemInfoW(menu, item, byPosition, &info)) << item;
    return {info.fType, info.fState, info.wID, info.hSubMenu, std::u16string(text, info.cch)};
}

// A loaded menu, destroyed at the end of the scope.
class MenuHandle {
public:
    explicit MenuHandle(HMENU menu) : m_menu(menu) {}
    ~MenuHandle()
    {
        if (m_menu)
            DestroyMenu(m_menu);
    }
    MenuHandle(const MenuHandle &) = delete;
    MenuHandle &operator=(const MenuHandle &) = delete;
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
    ASSERT_EQ(GetMenuItemCount(menu.Get()), 3);

    HMENU file = GetSubMenu(menu.Get(), 0);
    HMENU view = GetSubMenu(menu.Get(), 1);
    ASSERT_NE(file, nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(GetSubMenu(menu.Get(), 2), nullptr);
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
    const std::vector<Expected> fileItems = {
        {MFT_STRING, 0, IDM_TEST_OPEN, u"&Open"},
        {MFT_STRING, MF_GRAYED, IDM_TEST_SAVE, u"&Save"},
        {MFT_SEPARATOR, 0, 0, u""},
        {MFT_STRING, 0, IDM_TEST_CLOSE, u"&Close"},
    };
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
    EXPECT_TRUE(GetMenuItemInfoW(menu.Get(), IDM_TEST_CLOSE, FALSE, &info));
    EXPECT_EQ(info.cch, 6u);   // the length, without a buffer

    WCHAR text[4] = u"xxx";
    info.dwTypeData = text;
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
        SetLastError(0);
        EXPECT_FALSE(GetMenuItemInfoW(b.menu, b.item, b.byPosition, &request)) << b.error;
        EXPECT_EQ(GetLastError(), b.error);
    }
}

TEST_F(ResourceTest, DestroyMenuTakesItsSubMenusAlong)
{
    DataFile mui(u"Corvane.dll.0409.mui");
    HMENU menu = LoadMenuW(mui.Get(), MAKEINTRESOURCEW(IDM_TEST));
    HMENU zoom = GetSubMenu(GetSubMenu(menu, 1), 0);
    ASSERT_EQ(GetMenuItemCount(zoom), 2);
    EXPECT_TRUE(DestroyMenu(menu));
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
    EXPECT_NE(first.Get(), menu);
}

TEST_F(ResourceTest, BuiltMenusTakeItemsByPositionAndByCommand)
{
    MenuHandle bar(CreateMenu());
    HMENU popup = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuW(popup, MF_STRING, 11, u"Eleven"));
    ASSERT_TRUE(AppendMenuW(popup, MF_STRING | MF_GRAYED, 13, u"Thirteen"));
    ASSERT_TRUE(AppendMenuW(bar.Get(), MF_POPUP, reinterpret_cast<UINT_PTR>(popup), u"&Numbers"));
    ASSERT_TRUE(AppendMenuW(bar.Get(), MF_STRING, 20, u"Twenty"));
    // Before command 13, found inside the popup; at position 0 of the bar.
    ASSERT_TRUE(InsertMenuW(bar.Get(), 13, MF_BYCOMMAND | MF_STRING, 12, u"Twelve"));
    ASSERT_TRUE(InsertMenuW(bar.Get(), 0, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(InsertMenuW(bar.Get(), 99, MF_BYPOSITION | MF_STRING | MF_CHECKED, 30, u"Thirty"));

    EXPECT_EQ(GetMenuItemCount(bar.Get()), 4);
    EXPECT_EQ(Info(bar.Get(), 0, TRUE).type, UINT(MFT_SEPARATOR));
    EXPECT_EQ(GetSubMenu(bar.Get(), 1), popup);
    EXPECT_EQ(Info(bar.Get(), 3, TRUE).state, UINT(MF_CHECKED));
    ASSERT_EQ(GetMenuItemCount(popup), 3);
    const std::vector<UINT> ids = {11, 12, 13};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GetMenuItemID(popup, i), ids[size_t(i)]);
    EXPECT_EQ(Info(popup, 2, TRUE).state, UINT(MF_GRAYED));

    // A menu cannot hold itself or a menu that holds it, nor a sub-menu twice.
    HMENU other = CreatePopupMenu();
    const std::vector<std::pair<HMENU, HMENU>> refused = {{popup, popup}, {popup, bar.Get()}, {other, popup}};
    for (const auto &[menu, sub] : refused) {
        SetLastError(0);
        EXPECT_FALSE(AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"x"));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
    EXPECT_FALSE(InsertMenuW(bar.Get(), 4242, MF_BYCOMMAND, 1, u"x"));
    EXPECT_FALSE(AppendMenuW(bar.Get(), MF_BITMAP, 1, nullptr));
    EXPECT_TRUE(DestroyMenu(other));
}
