// The compose window's commands on the slide show, used as a person uses
// them: the soft-key menu with the state each of its items is given when it
// opens, the slide menu of the counter, the toolbar's next button, the
// background colours drawn as swatches, and the timing, layout and preview
// dialogs answered as they open.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ComposeWindowFixture.h"
#include "core/framework/UiUtils.h"
#include "core/media/SlideLayout.h"
#include "core/settings/SettingIds.h"
#include "forms/compose/TextItem.h"
#include "forms/compose/SlideLayoutDlg.h"
#include "forms/compose/VisualItem.h"
#include "forms/toolkit/Toolbar.h"
#include "support/MediaFixtures.h"
#include "support/ReadViewDriver.h"
#include "support/ScreenPixels.h"

namespace compose_slide_commands_test {

using compose_window_fixture::ComposeWindowTest;

// These two settings are named here by number and go to Set() like the ids from SettingIds.h. With
// this one at 1, a picture on the slide greys item 40137; at 0 the same slide leaves it enabled.
constexpr int kSettingRestrictUseTemplate = 185;
constexpr int kSettingNeedJudgeCameraSensor = 212;
// The four bits add up to 0x3800010. Item 1379 is expected grey only while all four are set:
// clearing 0x10 leaves 0x3800000, and the item must be enabled again.
constexpr DWORD kAllSendOptionsHidden = 0x2000000 | 0x800000 | 0x1000000 | 0x10;
// A COLORREF holds blue in its high byte and red in its low one, so 0x9CD3A3 is red 0xA3, green
// 0xD3, blue 0x9C. Swapping the bytes into web order would make the pixel searches find nothing.
constexpr COLORREF kLightGreen = 0x9CD3A3;
constexpr COLORREF kPurple = 0xCC66CC;
// The fourth colour: in every orientation on the screen.
constexpr COLORREF kOrange = 0x1D94F7;

// GREY and ENABLED both mean the item is in the menu. ABSENT means its id was not collected at
// all, so a removed item and a disabled one are told apart.
enum SHOWN { ABSENT, GREY, ENABLED };

// A copy of what one menu item showed, taken while the menu was open, so that a test can check it
// after the menu has closed. The defaults matter: looking up an id that was never collected yields
// a plain, unchecked item with no text.
struct ITEM_SEEN {
    bool grey = false;
    bool checked = false;
    bool radio = false;
    bool ownerDrawn = false;
    ULONG_PTR data = 0;
    std::u16string text;
};

// Every command of the menu and its cascades.
void CollectItems(HMENU menu, std::map<UINT, ITEM_SEEN> *out)
{
    // Walks by position, because separators and cascades have no useful command id. A cascade is
    // entered recursively and its own entry is not recorded, so the map holds leaf commands only.
    // An id that occurs twice keeps the state of its last occurrence.
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        WCHAR text[80] = {};
        // Built anew for each item because GetMenuItemInfoW writes the text length back into cch.
        // A structure reused as it came back would offer the next item too small a buffer.
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_STATE | MIIM_TYPE | MIIM_SUBMENU | MIIM_DATA;
        info.dwTypeData = text;
        info.cch = 80;
        ASSERT_TRUE(GetMenuItemInfoW(menu, UINT(i), TRUE, &info));
        // hSubMenu is filled in only because the mask asks for MIIM_SUBMENU; without that flag
        // every cascade would be recorded as a plain command.
        if (info.hSubMenu) {
            CollectItems(info.hSubMenu, out);
            continue;
        }
        if (info.fType & MFT_SEPARATOR)
            continue;
        ITEM_SEEN seen;
        seen.grey = (info.fState & MFS_GRAYED) != 0;
        seen.checked = (info.fState & MFS_CHECKED) != 0;
        seen.radio = (info.fType & MFT_RADIOCHECK) != 0;
        seen.ownerDrawn = (info.fType & MFT_OWNERDRAW) != 0;
        seen.data = info.dwItemData;
        // An owner-drawn item has no string behind dwTypeData; its meaning lies in dwItemData,
        // which is where the colour items carry their colour.
        if (!seen.ownerDrawn)
            seen.text = text;
        (*out)[info.wID] = seen;
    }
}

// The buffer starts zeroed, so a position past the end of the menu gives an empty string. Text
// longer than 79 characters is cut.
std::u16string TextAt(HMENU menu, int position)
{
    WCHAR text[80] = {};
    GetMenuStringW(menu, UINT(position), text, 80, MF_BYPOSITION);
    return text;
}

// The position of the cascade whose item 4 is the message options.
int OptionsPosition(HMENU menu)
{
    // GetSubMenu gives null for a plain item, and the count is tested before item 4 is read. A
    // cascade with four items or fewer never matches, so the result is -1 once the options cascade
    // has been shortened to four.
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        if (HMENU sub = GetSubMenu(menu, i);
            sub && GetMenuItemCount(sub) > 4 && GetMenuItemID(sub, 4) == UINT(IDM_COMPOSE_MESSAGE_OPTIONS))
            return i;
    return -1;
}

// Carries the colour in and the window out through the LPARAM of EnumWindows, whose callback is a
// plain function pointer and so cannot capture anything.
struct POPUP_SEARCH {
    COLORREF colour;
    HWND found;
};

// The open menu window that shows a pixel of the colour.
HWND MenuWindowShowing(COLORREF colour)
{
    POPUP_SEARCH search{colour, nullptr};
    EnumWindows(
        [](HWND hwnd, LPARAM lParam) -> BOOL {
            auto *s = reinterpret_cast<POPUP_SEARCH *>(lParam);
            WCHAR name[32] = {};
            if (GetClassNameW(hwnd, name, 32) <= 0 || lstrcmpW(name, POPUPMENU_CLASSW) != 0 ||
                !IsWindowVisible(hwnd))
                return TRUE;
            // Counts pixels of the screen inside the window's rectangle, not of the window's own
            // drawing. The colour searched for should therefore be one that only the wanted menu
            // shows, since overlapping menus share screen area.
            if (CountOnScreen(s->colour, Auto_GetRect(hwnd)) > 0) {
                s->found = hwnd;
                // FALSE ends the enumeration at the first match, so the window found first is the
                // one returned. If no window matches, found stays null and the caller has to check
                // it.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The bounds of the pixels of one colour inside r, and how many there are.
struct BOX {
    // The bounds start inside out so that the first pixel sets all four sides. Right and bottom
    // are exclusive: a single pixel at (5, 7) gives 5,7,6,8. With a count of 0 the rectangle is
    // still inside out, so check the count before using r.
    int count = 0;
    RECT r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
};
BOX BoxOf(COLORREF colour, const RECT &within)
{
    BOX box;
    for (int y = within.top; y < within.bottom; ++y)
        for (int x = within.left; x < within.right; ++x)
            if (Auto_GetScreenPixel(x, y) == colour) {
                ++box.count;
                box.r = RECT{std::min<LONG>(box.r.left, x), std::min<LONG>(box.r.top, y),
                             std::max<LONG>(box.r.right, x + 1), std::max<LONG>(box.r.bottom, y + 1)};
            }
    return box;
}

// Helpers shared by the slide command tests and, through inheritance, by the colour menu tests.
// Most of them assert in void functions, where a failure returns from the helper alone; callers
// wrap them in ASSERT_NO_FATAL_FAILURE to stop the test as well.
class ComposeSlideCommands : public ComposeWindowTest {
protected:
    static void Set(int id, DWORD value) { ASSERT_TRUE(Config_SetDword(id, value, FALSE)); }
    CSlideModel *Model() const { return Window()->m_pSlideModel; }
    HWND Wnd() const { return Window()->m_hWnd; }

    // A fresh form whose slides have a text where asked; the last is current.
    void OpenWithSlides(const std::vector<bool> &withText)
    {
        // The new form already has its first slide, so the add command runs for every entry but
        // the first. Each added slide becomes current, which is why SetSlideText reaches the right
        // one: {true, true, false, false} adds three slides and writes on the first two.
        ASSERT_NO_FATAL_FAILURE(OpenForm());
        for (size_t i = 0; i < withText.size(); ++i) {
            if (i > 0)
                Command(IDM_COMPOSE_ADD_SLIDE);
            if (withText[i]) {
                ASSERT_TRUE(Window()->SetSlideText(u"Words"));
            }
        }
        // Catches a slide limit set below the wanted count. The caller must raise
        // SETTING_DWORD_MAX_SLIDES beforehand, as at the limit the add command shows a message and
        // adds nothing.
        ASSERT_EQ(Model()->GetSlideCount(), int(withText.size()));
    }
    void PutPicture(int slide)
    {
        // The slide index is part of the file name, so pictures for different slides of one
        // message do not overwrite each other.
        const std::u16string picture = WindowJpeg("view" + std::to_string(slide) + ".jpg");
        ASSERT_TRUE(Window()->AddMedia(slide, picture.c_str(), 0, 0, 0xFFFFFF, 12, nullptr, TRUE));
    }
    // A picture where inserted pictures lie: in the message's part folder.
    std::u16string WindowJpeg(const std::string &name)
    {
        // The name is appended straight to the folder, which therefore has to end in a separator.
        // The name is widened character by character, so it must be plain ASCII.
        CString folder;
        Window()->m_pMessage->GetPartFolder(&folder);
        return EncodeJpeg(std::u16string(folder) + std::u16string(name.begin(), name.end()), 64, 48);
    }
    void PutVideo(int slide)
    {
        CString folder;
        Window()->m_pMessage->GetPartFolder(&folder);
        std::string host;
        for (char16_t c : std::u16string(folder))
            host += c == u'\\' ? '/' : char(c);
        device.WriteFile(host.substr(1) + "clip.3gp", Video3gp(1));
        const std::u16string clip = std::u16string(folder) + u"clip.3gp";
        ASSERT_TRUE(Window()->AddMedia(slide, clip.c_str(), 0, 0, 0xFFFFFF, 12, nullptr, TRUE));
        ASSERT_TRUE(Model()->HasVideo(nullptr));
    }
    std::u16string CounterText() const { return std::u16string(Window()->m_pSlideCounter->m_text); }
    AUTO_TOOLBAR_BUTTON NextButton() const
    {
        // The button is found by its command, not by its place in the toolbar. As this function
        // returns a value it cannot use ASSERT, so a failed search records a failure and hands
        // back an empty button.
        for (const AUTO_TOOLBAR_BUTTON &button : Auto_ToolbarGetButtons(Window()->m_pToolbar->m_hToolbar))
            if (button.command == IDM_COMPOSE_NEXT_SLIDE)
                return button;
        ADD_FAILURE() << "no next button";
        return {};
    }

    // Opens the soft-key menu and hands each state of it to the steps in
    // turn, one each time the menu is idle; after the last it closes
    // unanswered.
    using MenuStep = std::function<void(const AUTO_MODAL &)>;
    void WithSoftKeyMenu(std::vector<MenuStep> steps)
    {
        // Responders left from earlier steps would otherwise get to answer this menu too. They are
        // cleared again at the end because the steps often capture a test's locals by reference.
        Auto_ClearResponders();
        // The step counter is shared between the responder and this function: the responder's copy
        // advances it, and the check at the end sees the same number.
        auto next = std::make_shared<size_t>(0);
        Auto_AddResponder([next, steps](const AUTO_MODAL &modal) {
            if (modal.kind != AUTO_MODAL_MENU || *next >= steps.size())
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            // The index moves on before the step runs, so a step that fails an assertion is not
            // repeated. Wait keeps the menu open, and the keys a step pressed take effect before
            // the next step is called.
            steps[(*next)++](modal);
            return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
        });
        // The right-hand key, index 1, must be the one that opens a popup; pressing a plain
        // command key would never bring up the menu the steps wait for.
        const std::vector<AUTO_SOFTKEY> keys = Auto_GetSoftKeys(Wnd());
        ASSERT_EQ(keys.size(), 2u);
        ASSERT_TRUE(keys[1].popup);
        ASSERT_TRUE(Auto_PressSoftKey(Wnd(), 1));
        Auto_RunUntilIdle();
        Auto_ClearResponders();
        // Without this check a menu that never opened, or closed early, would leave the later
        // steps unrun and their assertions silently skipped.
        EXPECT_EQ(*next, steps.size()) << "every step ran";
    }
    // Steps that walk by keys into the options cascade, and on into the
    // colour cascade when asked.
    static std::vector<MenuStep> IntoOptions(bool intoColours)
    {
        auto downs = std::make_shared<int>(-1);
        std::vector<MenuStep> steps;
        steps.push_back([downs](const AUTO_MODAL &modal) {
            *downs = OptionsPosition(modal.menu);
            ASSERT_GE(*downs, 0);
            // The menu opens with nothing highlighted, so the first press lands on position 0 and
            // reaching position n takes n + 1 presses: a cascade at position 3 needs four.
            for (int i = 0; i <= *downs; ++i)
                Auto_KeyPress(VK_DOWN);
        });
        // Opening the cascade is a step of its own because the highlight has to arrive first.
        // Entering it highlights its first item, which is the colour cascade, so one more VK_RIGHT
        // is enough to go on into the colours.
        steps.push_back([](const AUTO_MODAL &) { Auto_KeyPress(VK_RIGHT); });
        if (intoColours)
            steps.push_back([](const AUTO_MODAL &) { Auto_KeyPress(VK_RIGHT); });
        return steps;
    }
    void Defaults()
    {
        // Called before every menu case so that one case's settings do not decide the next one's
        // result; the case that lowers MaxSlides to 1, for instance, would grey the add command in
        // those that follow.
        Set(SETTING_DWORD_MAX_SLIDES, 9);
        Set(SETTING_DWORD_IS_SUPPORT_CDMA, 0);
        Set(SETTING_DWORD_CAPTURE_ENABLE, 0);
        Set(SETTING_DWORD_MIN_CAPTURE_PHOTO_SIZE, 10240);
        Set(kSettingRestrictUseTemplate, 1);
        Set(SETTING_DWORD_HIDE_DLG_CONTROL, 0);
        Set(kSettingNeedJudgeCameraSensor, 0);
        Set(SETTING_DWORD_NEED_INSERT_ROOT_LAYOUT, 1);
    }
};

// ---- Moving between slides -------------------------------------------------------------------

TEST_F(ComposeSlideCommands, NavigationEdges)
{
    // Slide numbers here count from 0. In the first row the current slide is 3 and both 3 and 2
    // are empty, so going back deletes them and lands on 1 with two slides left. Command 40157
    // asks for slide 2 in both of its rows, once as a move and once as no move at all.
    const struct {
        const char *name;
        std::vector<bool> slides;  // with a text
        int current;
        DWORD maxSlides;
        UINT command;
        int count;  // after
        int currentAfter;
        bool refreshed;
    } cases[] = {
        {"previous over empty last slides deletes them", {true, true, false, false}, 3, 9, 40117, 2, 1, true},
        {"previous on a filled last slide only moves", {true, true, true}, 2, 9, 40117, 3, 1, true},
        {"previous on the first slide", {true, true}, 0, 9, 40117, 2, 0, false},
        {"next inside the show", {true, true, true}, 0, 9, 40150, 3, 1, true},
        {"next on the last slide at MaxSlides", {true, true}, 1, 2, 40150, 2, 1, false},
        {"next on the last slide with room adds one", {true, true}, 1, 9, 40150, 3, 2, true},
        {"go to another slide", {true, true, true}, 0, 9, 40157, 3, 2, true},
        {"go to the current slide", {true, true, true}, 2, 9, 40157, 3, 2, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The show is built under a roomy limit and the row's own limit is set only afterwards, so
        // a row may use a limit its slides already fill.
        Set(SETTING_DWORD_MAX_SLIDES, 9);
        ASSERT_NO_FATAL_FAILURE(OpenWithSlides(c.slides));
        Set(SETTING_DWORD_MAX_SLIDES, c.maxSlides);
        // The current slide is set in the model alone, and the counter is given a marker text. If
        // the marker survives, the command refreshed nothing; if it is replaced, the command did.
        Model()->m_nCurrentSlide = c.current;
        Window()->m_pSlideCounter->SetText(u"untouched", 0);
        Command(int(c.command));
        EXPECT_EQ(Model()->GetSlideCount(), c.count);
        EXPECT_EQ(Model()->m_nCurrentSlide, c.currentAfter);
        // The counter shows slides from 1: the first row ends on index 1 of 2 slides and must read
        // as slide 2 of 2.
        EXPECT_EQ(CounterText(), c.refreshed ? Formatted(IDS_COMPOSE_SLIDE_COUNTER, c.currentAfter + 1, c.count)
                                             : u"untouched");
    }
}

TEST_F(ComposeSlideCommands, AddSlideAtTheLimitSaysSo)
{
    Set(SETTING_DWORD_MAX_SLIDES, 2);
    ASSERT_NO_FATAL_FAILURE(OpenWithSlides({true, true}));
    // The answer has to be in place before the command runs, because the message box is modal and
    // the command does not return until it is closed.
    AnswerBoxes(IDOK);
    Command(IDM_COMPOSE_ADD_SLIDE);
    // Comparing with a list of one entry checks the wording, the limit inside it and that the box
    // came up exactly once.
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Formatted(IDS_COMPOSE_SLIDE_LIMIT, 2)});
    EXPECT_EQ(Model()->GetSlideCount(), 2);
}

// The map names 21 slides; every slide below the count can be chosen. A
// show of 23 slides makes a menu taller than the screen, so the release of
// the tap would land on it: that menu is opened by the counter's own word
// of a tap at its centre.
TEST_F(ComposeSlideCommands, CounterTapOffersEverySlideWithTheCurrentOneChecked)
{
    for (const int slides : {3, 23}) {
        SCOPED_TRACE(slides);
        Set(SETTING_DWORD_MAX_SLIDES, 25);
        ASSERT_NO_FATAL_FAILURE(OpenWithSlides(std::vector<bool>(size_t(slides), false)));
        // Makes the second slide current, so the checked item is neither the first nor the last
        // and cannot be right by accident. The choice made later is the last slide, so the move is
        // always a real one.
        Command(IDM_COMPOSE_GOTO_SLIDE_FIRST + 1);
        ASSERT_EQ(Model()->m_nCurrentSlide, 1);

        std::vector<AUTO_BUTTON> offered;
        std::map<UINT, ITEM_SEEN> items;
        Auto_ClearResponders();
        Auto_AddResponder([&](const AUTO_MODAL &modal) {
            if (modal.kind != AUTO_MODAL_MENU)
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            offered = modal.buttons;
            // The items are copied here because the menu and its handle are gone by the time the
            // checks below run.
            CollectItems(modal.menu, &items);
            // The last slide is chosen: the base id plus 2 for three slides and plus 22 for 23,
            // which lies beyond the 21 slides the map names.
            return AUTO_ANSWER{AUTO_REPLY::Answered, IDM_COMPOSE_GOTO_SLIDE_FIRST + slides - 1};
        });
        const HWND counter = Window()->m_pSlideCounter->m_hWnd;
        if (slides < 20) {
            ASSERT_TRUE(Auto_Click(counter));
        } else {
            // The tap message carries screen coordinates, x in the low word and y in the high
            // word. The same message with a point outside the counter must open nothing, as the
            // next test shows.
            const RECT place = Auto_GetRect(counter);
            SendMessageW(Wnd(), WM_COMMAND, IDM_TOOLBAR_TEXT_TAPPED,
                         MAKELPARAM((place.left + place.right) / 2, (place.top + place.bottom) / 2));
        }
        Auto_RunUntilIdle();
        Auto_ClearResponders();

        ASSERT_EQ(offered.size(), size_t(slides));
        for (int i = 0; i < slides; ++i) {
            EXPECT_EQ(offered[size_t(i)].id, IDM_COMPOSE_GOTO_SLIDE_FIRST + i);
            EXPECT_EQ(offered[size_t(i)].label, Formatted(IDS_COMPOSE_SLIDE_ITEM, i + 1));
            // Indexing the map adds a blank item when the id was not collected. That blank counts
            // as unchecked, so it fails the check only for the current slide; the offered list
            // above is what proves the other items are there.
            const ITEM_SEEN &item = items[UINT(IDM_COMPOSE_GOTO_SLIDE_FIRST + i)];
            EXPECT_EQ(item.checked && item.radio, i == 1) << "slide " << i + 1;
        }
        EXPECT_EQ(Model()->m_nCurrentSlide, slides - 1);
        EXPECT_EQ(CounterText(), Formatted(IDS_COMPOSE_SLIDE_COUNTER, slides, slides));
    }
}

TEST_F(ComposeSlideCommands, TapOutsideTheCounterOpensNoMenu)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithSlides({true, true}));
    int menus = 0;
    Auto_ClearResponders();
    Auto_AddResponder([&](const AUTO_MODAL &modal) {
        menus += modal.kind == AUTO_MODAL_MENU;
        return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
    });
    const RECT place = Auto_GetRect(Window()->m_pSlideCounter->m_hWnd);
    // The right edge of the rectangle is exclusive, so two pixels past it is clearly outside the
    // counter while the height still matches.
    SendMessageW(Wnd(), WM_COMMAND, IDM_TOOLBAR_TEXT_TAPPED, MAKELPARAM(place.right + 2, place.top));
    Auto_RunUntilIdle();
    Auto_ClearResponders();
    EXPECT_EQ(menus, 0);
}

TEST_F(ComposeSlideCommands, NextButtonOnTheLastSlideAddsOnlyWhereAddingMakesSense)
{
    // On the last slide the button's picture and state go together: the add picture when it is
    // enabled, the next picture when it is grey. A picture on the slide or a nonzero wParam allows
    // adding, but a full show forbids it even with a picture.
    const struct {
        const char *name;
        bool picture;
        WPARAM allow;
        DWORD maxSlides;
        int image;
        bool enabled;
    } cases[] = {
        {"empty slide", false, 0, 9, COMPOSE_IMAGE_NEXT_SLIDE, false},
        {"empty slide the caller allows", false, 1, 9, COMPOSE_IMAGE_ADD_SLIDE, true},
        {"slide with a picture", true, 0, 9, COMPOSE_IMAGE_ADD_SLIDE, true},
        {"slide with a picture at MaxSlides", true, 0, 1, COMPOSE_IMAGE_NEXT_SLIDE, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Set(SETTING_DWORD_MAX_SLIDES, c.maxSlides);
        ASSERT_NO_FATAL_FAILURE(OpenForm());
        if (c.picture) {
            ASSERT_NO_FATAL_FAILURE(PutPicture(0));
        }
        // Sending the message runs the window's handler before the call returns, so the button can
        // be read on the next line without waiting for idle.
        SendMessageW(Wnd(), WM_MMS_SELECTION_CHANGED, c.allow, 1);
        const AUTO_TOOLBAR_BUTTON next = NextButton();
        EXPECT_EQ(next.image, c.image);
        EXPECT_EQ((next.state & TBSTATE_ENABLED) != 0, c.enabled);
    }
}

// ---- Removing and colours -------------------------------------------------------------------

TEST_F(ComposeSlideCommands, DeleteAndRemoveLeaveTheViewsInStep)
{
    // The last slide opened is the current one, so the picture goes on slide 1 and both commands
    // act there. After the delete that index no longer exists, and the current slide has to fall
    // back to 0.
    ASSERT_NO_FATAL_FAILURE(OpenWithSlides({true, true}));
    ASSERT_NO_FATAL_FAILURE(PutPicture(1));
    EXPECT_TRUE(Auto_ChooseSoftKeyCommand(Wnd(), IDM_COMPOSE_REMOVE_VISUAL));
    Auto_RunUntilIdle();
    EXPECT_FALSE(Model()->HasImage(nullptr));
    EXPECT_TRUE(Window()->m_pVisualItem->GetPath().IsEmpty()) << "the panel shows the slide as it is";

    EXPECT_TRUE(Auto_ChooseSoftKeyCommand(Wnd(), IDM_COMPOSE_DELETE_SLIDE));
    Auto_RunUntilIdle();
    EXPECT_EQ(Model()->GetSlideCount(), 1);
    EXPECT_EQ(Model()->m_nCurrentSlide, 0) << "back onto the slide that is left";
    EXPECT_EQ(CounterText(), Formatted(IDS_COMPOSE_SLIDE_COUNTER, 1, 1));
}

TEST_F(ComposeSlideCommands, BackgroundColourFillsInOnlyASlideWithoutItsOwn)
{
    for (const bool own : {false, true}) {
        SCOPED_TRACE(own ? "the slide has its own colour" : "the slide has none");
        ASSERT_NO_FATAL_FAILURE(OpenForm());
        if (own) {
            // A slide's own colour takes two calls, the colour and the flag that marks it as its
            // own. Both are needed for the run in which the command must leave the slide alone.
            Model()->SetSlideBackgroundColor(0, 0x123456, FALSE);
            Model()->SetSlideBackgroundFlag(0, TRUE);
        }
        // Cleared after the setup, so that a TRUE found later can only come from the colour
        // command.
        Model()->m_bModified = FALSE;
        EXPECT_TRUE(Auto_ChooseSoftKeyCommand(Wnd(), IDM_COMPOSE_BACKGROUND_11));
        Auto_RunUntilIdle();
        EXPECT_EQ(Model()->GetBackgroundColor(), kPurple);
        EXPECT_TRUE(Model()->m_bModified);
        // Choosing purple changes the message's colour in both runs, but the slide's only when it
        // had none. The stored field and the getter are both checked, because a getter that fell
        // back to the message's colour could hide an unfilled slide.
        EXPECT_EQ(Model()->GetSlide(0)->bgColor, own ? COLORREF(0x123456) : kPurple);
        EXPECT_EQ(Model()->GetSlideBackgroundColor(0), own ? COLORREF(0x123456) : kPurple);
    }
}

// ---- The state of the soft-key menu ----------------------------------------------------------

TEST_F(ComposeSlideCommands, MenuItemsFollowTheSlideTheFocusAndTheSettings)
{
    struct EXPECTED {
        UINT id;
        SHOWN shown;
        UINT text = 0;  // the item's text id when it must have one
    };
    // Each case arranges the form, then names only the items it cares about; others are not
    // checked. captureMenu says whether the entry at position 5 must read Capture. A new case
    // should list items its own arrangement changes, as the defaults are the same for all.
    const struct {
        const char *name;
        std::function<void()> arrange;
        std::vector<EXPECTED> expected;
        bool captureMenu;
    } cases[] = {
        {"a slide with text and room",
         [this] { ASSERT_TRUE(Window()->SetSlideText(u"Hi")); },
         {{40007, ENABLED}, {40014, ENABLED}, {40013, ENABLED}, {40010, GREY}, {40012, GREY}, {40009, ENABLED}},
         false},
        {"the only slide empty",
         [] {},
         {{40007, GREY}, {40014, GREY}, {40013, GREY}},
         false},
        {"MaxSlides reached",
         [this] {
             // The text keeps the slide from counting as empty, so the limit alone can grey 40007.
             // Item 40014 staying enabled confirms it, since in the case with an empty slide both
             // are grey.
             ASSERT_TRUE(Window()->SetSlideText(u"Hi"));
             Set(SETTING_DWORD_MAX_SLIDES, 1);
         },
         {{40007, GREY}, {40014, ENABLED}},
         false},
        {"a CDMA video message",
         [this] {
             ASSERT_TRUE(Window()->SetSlideText(u"Hi"));
             Set(SETTING_DWORD_IS_SUPPORT_CDMA, 1);
             Set(SETTING_DWORD_VIDRA_SLIDE_COUNT_LIMIT, 1);
             // The mode is changed on a form that is already open, so this case passes only if the
             // item texts and states are worked out when the menu opens.
             Window()->m_nMessageMode = MESSAGE_MODE_VIDEO;
         },
         {{40008, ENABLED, IDS_COMPOSE_INSERT_VIDEO},
          {40010, GREY, IDS_COMPOSE_REMOVE_VIDEO},
          {40137, GREY},
          {40138, GREY},
          {40009, ABSENT},
          {40012, ABSENT},
          {40007, GREY}},
         false},
        {"a CDMA MMS",
         [this] {
             Set(SETTING_DWORD_IS_SUPPORT_CDMA, 1);
             Window()->m_nMessageMode = MESSAGE_MODE_MMS;
         },
         {{40008, ENABLED, IDS_COMPOSE_INSERT_PICTURE}, {40010, GREY, IDS_COMPOSE_REMOVE_PICTURE}, {40009, ENABLED}},
         false},
        {"the focus in To",
         [this] { SetFocus(GetDlgItem(Window()->m_pHeader->m_hWnd, IDC_HEADER_TO)); },
         {{40749, ENABLED}, {40921, ENABLED}},
         false},
        {"the focus in the subject",
         [this] { SetFocus(GetDlgItem(Window()->m_pHeader->m_hWnd, IDC_HEADER_SUBJECT)); },
         {{40749, GREY}, {40921, GREY}},
         false},
        {"the focus in the slide text",
         [this] {
             ASSERT_TRUE(Window()->m_pTextItem && Window()->m_pTextItem->IsWindow());
             SetFocus(Window()->m_pTextItem->GetHwnd());
         },
         {{40749, ENABLED}, {40921, ENABLED}},
         false},
        {"no capture enabled", [] {}, {{1317, ABSENT}, {1318, ABSENT}}, false},
        {"photo capture with room",
         [] { Set(SETTING_DWORD_CAPTURE_ENABLE, 1); },
         {{1317, ENABLED}, {1318, ABSENT}},
         true},
        {"photo capture without room",
         [] {
             Set(SETTING_DWORD_CAPTURE_ENABLE, 1);
             // No message has this much room left, so the photo item must be grey. It must not
             // vanish: the capture cascade still stands at position 5.
             Set(SETTING_DWORD_MIN_CAPTURE_PHOTO_SIZE, 0x7FFFFFFF);
         },
         {{1317, GREY}},
         true},
        {"video capture only",
         [] { Set(SETTING_DWORD_CAPTURE_ENABLE, 2); },
         {{1318, ENABLED}, {1317, ABSENT}},
         true},
        {"captures enabled but no camera",
         [] {
             // The value is a set of bits, 1 for photo and 2 for video as the cases above show, so
             // 3 asks for both. With the sensor check on and a sensor type of 0, both items and
             // the cascade itself must go.
             Set(SETTING_DWORD_CAPTURE_ENABLE, 3);
             Set(kSettingNeedJudgeCameraSensor, 1);
             Set(SETTING_DWORD_CAMERA_SENSOR_TYPE, 0);
         },
         {{1317, ABSENT}, {1318, ABSENT}},
         false},
        {"a video on the slide",
         [this] { ASSERT_NO_FATAL_FAILURE(PutVideo(0)); },
         {{40009, GREY}, {40010, ENABLED}, {40012, GREY}},
         false},
        {"templates restricted once a picture is in",
         [this] { ASSERT_NO_FATAL_FAILURE(PutPicture(0)); },
         {{40137, GREY}, {40010, ENABLED}},
         false},
        {"templates free",
         [this] {
             // The same picture as in the case before with the restriction off, so the setting is
             // the only difference between grey and enabled.
             Set(kSettingRestrictUseTemplate, 0);
             ASSERT_NO_FATAL_FAILURE(PutPicture(0));
         },
         {{40137, ENABLED}},
         false},
        {"every sending option hidden",
         [] { Set(SETTING_DWORD_HIDE_DLG_CONTROL, kAllSendOptionsHidden); },
         {{1379, GREY}},
         false},
        {"one sending option left",
         [] { Set(SETTING_DWORD_HIDE_DLG_CONTROL, kAllSendOptionsHidden & ~0x10u); },
         {{1379, ENABLED}},
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Defaults();
        ASSERT_NO_FATAL_FAILURE(OpenForm());
        // The arrangement runs after the form opens, so the settings it changes have to be read
        // when the menu opens. Waiting for idle afterwards lets a change of focus settle before
        // the menu looks at it.
        ASSERT_NO_FATAL_FAILURE(c.arrange());
        Auto_RunUntilIdle();
        std::map<UINT, ITEM_SEEN> items;
        std::u16string fifth;
        ASSERT_NO_FATAL_FAILURE(WithSoftKeyMenu({[&](const AUTO_MODAL &modal) {
            CollectItems(modal.menu, &items);
            fifth = TextAt(modal.menu, 5);
        }}));
        for (const EXPECTED &e : c.expected) {
            const auto it = items.find(e.id);
            // An id not in the map is ABSENT; otherwise the grey flag decides. The text is
            // compared only for an item that is there and has a text id to match.
            const SHOWN shown = it == items.end() ? ABSENT : it->second.grey ? GREY : ENABLED;
            EXPECT_EQ(shown, e.shown) << "item " << e.id;
            if (e.text && it != items.end()) {
                EXPECT_EQ(it->second.text, Text(e.text)) << "item " << e.id;
            }
        }
        // Checked in both directions: a capture entry that shows up uninvited fails a case just as
        // one that does not appear.
        EXPECT_EQ(fifth == u"Capture", c.captureMenu) << "position 5 shows " << std::string(fifth.begin(), fifth.end());
    }
}

TEST_F(ComposeSlideCommands, ColourItemsGoWithoutTheRootLayout)
{
    for (const DWORD rootLayout : {0u, 1u}) {
        SCOPED_TRACE(rootLayout);
        Set(SETTING_DWORD_NEED_INSERT_ROOT_LAYOUT, rootLayout);
        ASSERT_NO_FATAL_FAILURE(OpenForm());
        std::vector<UINT> options;
        std::vector<MenuStep> steps = IntoOptions(false);
        steps.push_back([&](const AUTO_MODAL &modal) {
            // With the root layout the search by item 4 succeeds. Without it the opened cascade
            // has four items, the search gives -1 and GetSubMenu returns null, so the loop below
            // recognises the cascade by its new first item instead.
            HMENU menu = GetSubMenu(modal.menu, OptionsPosition(modal.menu));
            if (!menu)  // the cascade lost its first two items
                for (int i = 0; i < GetMenuItemCount(modal.menu) && !menu; ++i)
                    if (HMENU sub = GetSubMenu(modal.menu, i); sub && GetMenuItemCount(sub) > 0 &&
                                                               GetMenuItemID(sub, 0) == UINT(IDM_COMPOSE_CHANGE_TEMPLATE))
                        menu = sub;
            ASSERT_TRUE(menu);
            for (int i = 0; i < GetMenuItemCount(menu); ++i)
                options.push_back(GetMenuItemID(menu, i));
        });
        ASSERT_NO_FATAL_FAILURE(WithSoftKeyMenu(steps));
        ASSERT_FALSE(options.empty());
        // The full cascade has six items with the message options at index 4. Losing the first two
        // leaves four and moves the message options to index 2.
        if (rootLayout) {
            EXPECT_EQ(options.size(), 6u);
            EXPECT_EQ(options[4], UINT(IDM_COMPOSE_MESSAGE_OPTIONS));
        } else {
            EXPECT_EQ(options, (std::vector<UINT>{IDM_COMPOSE_CHANGE_TEMPLATE, IDM_COMPOSE_SAVE_TEMPLATE,
                                                  IDM_COMPOSE_MESSAGE_OPTIONS, IDM_COMPOSE_SEND_OPTIONS}));
        }
    }
}

// ---- The colour cascade on the screen ----------------------------------------------------------

struct SCREEN {
    const char *name;
    int width;
    int height;
};

// Runs the colour menu test on an upright and a wide screen, reusing the slide helpers.
class ComposeColourMenu : public ComposeSlideCommands, public testing::WithParamInterface<SCREEN> {
protected:
    void SetUp() override
    {
        ComposeSlideCommands::SetUp();
        Auto_SetScreen(GetParam().width, GetParam().height, 96);
        // The order matters: the new screen is set first, the two scale values are zeroed so
        // nothing of the former screen remains, and only then is the scale initialised. The test's
        // own measurements use the same scaling functions.
        g_nDpiX = g_nDpiY = 0;
        Ui_InitScreenDpi();
    }
};

TEST_P(ComposeColourMenu, SwatchesWithTheCheckOnTheCurrentColour)
{
    ASSERT_NO_FATAL_FAILURE(OpenForm());
    // Picks the eighth colour beforehand so that the check mark has a known row, well away from
    // the first one, which is highlighted on entry.
    EXPECT_TRUE(Auto_ChooseSoftKeyCommand(Wnd(), IDM_COMPOSE_BACKGROUND_8));
    Auto_RunUntilIdle();
    ASSERT_EQ(Model()->GetBackgroundColor(), kLightGreen);

    // The expected sizes come from the system's menu height, scaled, less one scaled pixel. The
    // swatch leaves a margin of 3 above and below: a row of 22 with an unscaled margin gives a
    // swatch of 16.
    const int rowHeight = Ui_ScaleY(GetSystemMetrics(SM_CYMENU)) - Ui_ScaleY(1);
    const int swatchHeight = rowHeight - 2 * Ui_ScaleY(3);
    const std::string shot = testing::TempDir() + "compose_colours_" + GetParam().name + ".png";
    std::map<UINT, ITEM_SEEN> colours;
    // Filled in by the steps while the cascade is on the screen and checked after it closes. The
    // tick counts start at -1 because 0 is a valid result: an unchecked row must have exactly 0,
    // and a step that never ran must not look like that.
    struct LOOK {
        int orangeCount = 0;
        RECT orange{};
        int plainTick = -1;      // dark ink beside the checked swatch
        int highlightTick = -1;  // white ink beside it once highlighted
        int tickBesideOrange = -1;
        COLORREF besideWhite = 0;
        COLORREF firstSwatch = 0;
    } look;
    // Where the check mark goes in the row of a swatch.
    auto tickArea = [](const RECT &swatch, int height) {
        // Goes from the swatch back to its row: the row starts one margin above the swatch, and
        // the tick lies in the strip to its left. Unscaled, a swatch at left 30 and top 40 gives
        // columns 21 to 29 and a top of 37.
        const int top = swatch.top - Ui_ScaleY(3);
        return RECT{swatch.left - Ui_ScaleX(12) + Ui_ScaleX(3), top, swatch.left, top + height};
    };

    std::vector<MenuStep> steps = IntoOptions(true);
    steps.push_back([&](const AUTO_MODAL &modal) {
        EXPECT_TRUE(Auto_SaveScreenshot(shot.c_str()));
        CollectItems(modal.menu, &colours);
        // Three menus can be open at once here, so the colour cascade is recognised by its orange
        // swatch, which no other part of the screen should show.
        const HWND cascade = MenuWindowShowing(kOrange);
        ASSERT_TRUE(cascade);
        const RECT window = Auto_GetRect(cascade);
        const BOX orange = BoxOf(kOrange, window);
        look.orangeCount = orange.count;
        look.orange = orange.r;
        const BOX green = BoxOf(kLightGreen, window);
        ASSERT_GT(green.count, 0);
        look.plainTick = CountOnScreen(0x000000, tickArea(green.r, rowHeight));
        look.tickBesideOrange = CountOnScreen(0x000000, tickArea(orange.r, rowHeight));
        // The first row, white, three rows above the orange one.
        const int firstMiddle = orange.r.top - Ui_ScaleY(3) - 3 * rowHeight + rowHeight / 2;
        // The first row's middle is found from the orange swatch, which is in the fourth row. With
        // rows of 22 and orange starting at 72, it is 72 - 3 - 66 + 11 = 14. One pixel left of the
        // swatch shows the row's background, one pixel inside shows the swatch.
        look.besideWhite = Auto_GetScreenPixel(orange.r.left - 1, firstMiddle);
        look.firstSwatch = Auto_GetScreenPixel(orange.r.left + 1, firstMiddle);
        // Down to the checked colour, the eighth.
        for (int i = 0; i < 7; ++i)
            Auto_KeyPress(VK_DOWN);
    });
    steps.push_back([&](const AUTO_MODAL &) {
        const HWND cascade = MenuWindowShowing(kOrange);
        ASSERT_TRUE(cascade);
        // The swatch is measured again rather than taken from the step before, as walking down to
        // the eighth row may have moved the rows on a low screen. The tick is now sought in white,
        // its colour on a highlighted row.
        const BOX green = BoxOf(kLightGreen, Auto_GetRect(cascade));
        ASSERT_GT(green.count, 0);
        look.highlightTick = CountOnScreen(0xFFFFFF, tickArea(green.r, rowHeight));
    });
    ASSERT_NO_FATAL_FAILURE(WithSoftKeyMenu(steps));

    // The screen as a PNG of its size.
    std::istringstream identified(HostOutput("/usr/bin/identify -format '%m %w %h' '" + shot + "'"));
    // The tool prints one line such as PNG 240 320. If it prints nothing the values stay empty and
    // 0, and the three checks fail.
    std::string format;
    int width = 0, height = 0;
    identified >> format >> width >> height;
    EXPECT_EQ(format, "PNG") << shot;
    EXPECT_EQ(width, GetParam().width);
    EXPECT_EQ(height, GetParam().height);

    // Twelve owner-drawn items carrying their colours, the current one
    // radio-checked.
    for (int i = 0; i < kComposeBackgroundColorCount; ++i) {
        const COMPOSE_BACKGROUND_COLOR &row = COMPOSE_BACKGROUND_COLORS[i];
        // An id that was not collected gives a blank item here, which the owner-drawn check
        // rejects.
        const ITEM_SEEN &item = colours[row.command];
        EXPECT_TRUE(item.ownerDrawn) << row.command;
        EXPECT_EQ(item.data, ULONG_PTR(row.color)) << row.command;
        EXPECT_EQ(item.checked && item.radio, row.command == UINT(IDM_COMPOSE_BACKGROUND_8)) << row.command;
    }
    // A swatch fills its row but for the margins.
    EXPECT_EQ(look.orange.bottom - look.orange.top, swatchHeight);
    // Every orange pixel lies within its bounds, so a count equal to width times height means the
    // swatch is solid, with no gap, border or tick drawn over it.
    EXPECT_EQ(look.orangeCount, (look.orange.right - look.orange.left) * swatchHeight);
    // The tick: 16 pixels of bitmap 322 beside the checked swatch, 323 once
    // that row is highlighted, none beside an unchecked one.
    EXPECT_EQ(look.plainTick, 16);
    EXPECT_EQ(look.highlightTick, 16);
    EXPECT_EQ(look.tickBesideOrange, 0);
    EXPECT_EQ(look.firstSwatch, COLORREF(0xFFFFFF));
    EXPECT_EQ(look.besideWhite, GetSysColor(COLOR_HIGHLIGHT)) << "the first row is highlighted on entry";
}

INSTANTIATE_TEST_SUITE_P(Screens, ComposeColourMenu,
                         testing::Values(SCREEN{"portrait", 240, 320}, SCREEN{"landscape", 320, 240}),
                         [](const testing::TestParamInfo<SCREEN> &info) { return info.param.name; });

// ---- Timing, layout and preview ------------------------------------------------------------------

TEST_F(ComposeSlideCommands, TimingDoneRefreshesTheSlideViewsAndTheSize)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithSlides({true, true}));
    // Both texts are overwritten with a marker, so the checks below tell a refresh from a text
    // that merely happened to be right. The size is only required to differ from the marker, as
    // its exact value depends on the message.
    Window()->m_pSlideCounter->SetText(u"stale", 0);
    Window()->m_pSizeText->SetText(u"stale", 0);
    int shown = 0;
    Auto_ClearResponders();
    Auto_AddResponder([&](const AUTO_MODAL &modal) {
        if (modal.kind != AUTO_MODAL_DIALOG)
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        ++shown;
        return AUTO_ANSWER{AUTO_REPLY::Answered, IDOK};
    });
    EXPECT_TRUE(Auto_ChooseSoftKeyCommand(Wnd(), IDM_COMPOSE_SLIDE_TIMING));
    Auto_RunUntilIdle();
    Auto_ClearResponders();
    // Exactly one dialog must have come up; without this check, a command that opened nothing but
    // refreshed the views would pass.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(CounterText(), Formatted(IDS_COMPOSE_SLIDE_COUNTER, 2, 2));
    EXPECT_NE(std::u16string(Window()->m_pSizeText->m_text), u"stale");
}

TEST_F(ComposeSlideCommands, LayoutChosenIsApplied)
{
    ASSERT_NO_FATAL_FAILURE(OpenForm());
    // The new form must start with another layout, or the last checks would hold without the
    // dialog doing anything.
    ASSERT_NE(Window()->m_nLayout, SLIDE_LAYOUT_TEXT_LEFT);
    Auto_ClearResponders();
    slide_host::AddDialogSteps({
        // The input panel, up for the focused field, covers the lower
        // choices until it is lowered.
        [](const AUTO_MODAL &) {
            Auto_SetInputPanel(FALSE);
            return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
        },
        [](const AUTO_MODAL &modal) {
            // Asking which window lies at the middle of the button proves that nothing covers it,
            // so the click that follows reaches the choice itself.
            const RECT radio = Auto_GetRect(GetDlgItem(modal.hwnd, IDC_LAYOUT_TEXT_LEFT));
            EXPECT_EQ(WindowFromPoint(POINT{(radio.left + radio.right) / 2, (radio.top + radio.bottom) / 2}),
                      GetDlgItem(modal.hwnd, IDC_LAYOUT_TEXT_LEFT))
                << "the choice is in reach";
            EXPECT_TRUE(Auto_Click(GetDlgItem(modal.hwnd, IDC_LAYOUT_TEXT_LEFT)));
            return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
        },
        [](const AUTO_MODAL &modal) {
            // The dialog is closed through its own soft key, not by an answer from the test, so
            // its normal OK handling applies the layout.
            EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_KIND_OK));
            return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
        },
    });
    EXPECT_TRUE(Auto_ChooseSoftKeyCommand(Wnd(), IDM_COMPOSE_SLIDE_LAYOUT));
    Auto_RunUntilIdle();
    Auto_ClearResponders();
    EXPECT_EQ(Window()->m_nLayout, SLIDE_LAYOUT_TEXT_LEFT);
    const CMsgContent *content = Model()->GetContent();
    const MMS_REGION *text = nullptr;
    // The regions are searched by kind because their order is not relied on. If there were several
    // text regions, the last would be the one checked.
    for (int i = 0; i < content->regionCount; ++i)
        if (content->regions[i].kind == MMS_REGION_TEXT)
            text = &content->regions[i];
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->left, 0);
    EXPECT_EQ(text->right, 40) << "text on the left 40 % (regions in percent)";
}

TEST_F(ComposeSlideCommands, PreviewOkRefreshesThePicturePanel)
{
    for (const int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button);
        ASSERT_NO_FATAL_FAILURE(OpenForm());
        Type(IDC_HEADER_SUBJECT, u"Look");
        // A picture reaches the slide behind the panel's back.
        const std::u16string picture = WindowJpeg("behind.jpg");
        // The picture is added through the model and not the window, so the panel still has an
        // empty path; the next check makes sure of that. Only a refresh after the preview can fill
        // it.
        ASSERT_TRUE(Model()->AddMediaToSlide(Model()->GetSlide(0), picture.c_str(), 0, 0, 0xFFFFFF, 12, nullptr, 0,
                                             TRUE));
        ASSERT_TRUE(Window()->m_pVisualItem->GetPath().IsEmpty());
        auto seen = std::make_shared<READVIEW_SEEN>();
        Auto_ClearResponders();
        // The responder must be in place before the command, since the preview is modal. It shares
        // the record with the test, which reads it once the preview has closed.
        Auto_AddResponder(ReadView_Answer(button, seen));
        Command(IDM_COMPOSE_PREVIEW);
        Auto_ClearResponders();
        EXPECT_EQ(seen->shown, 1);
        EXPECT_EQ(seen->slides, 1) << "the message as it stands";
        EXPECT_TRUE(seen->buttons.empty()) << "a still picture alone plays without player bar";
        // After Cancel the panel must still be empty; after OK it must have picked up the picture.
        // Running both shows that the refresh depends on the answer.
        EXPECT_EQ(Window()->m_pVisualItem->GetPath().IsEmpty(), button != IDOK);
    }
}

// The guard rule: the form closed under a dialog of these commands ends the
// dialog, and the command writes nothing afterwards.
TEST_F(ComposeSlideCommands, ClosingTheFormUnderADialogEndsTheCommand)
{
    for (const int command : {IDM_COMPOSE_SLIDE_LAYOUT, IDM_COMPOSE_PREVIEW, IDM_COMPOSE_SLIDE_TIMING}) {
        SCOPED_TRACE(command);
        ASSERT_NO_FATAL_FAILURE(OpenWithSlides({true, true}));
        // Both values are kept from before the command: the handle to see that the window is
        // really gone, and the layout to see that nothing was written.
        const int layout = Window()->m_nLayout;
        const HWND window = Wnd();
        int asked = 0;
        Auto_ClearResponders();
        Auto_AddResponder([&](const AUTO_MODAL &modal) {
            if (modal.kind != AUTO_MODAL_DIALOG)
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            if (asked++ == 0) {
                // The close is posted, not sent, so the form closes from within the dialog's own
                // message loop instead of inside this responder. The empty message to the dialog
                // gives that loop something to wake up for, so it can notice that the form has
                // gone.
                PostMessageW(window, WM_MMS_CLOSE, 0, 0);
                PostMessageW(modal.hwnd, WM_NULL, 0, 0);
                return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
            }
            // Still open: the test says so and ends it.
            ADD_FAILURE() << "the dialog outlived the form";
            // Answering the dialog here lets the test finish with a recorded failure instead of
            // waiting forever.
            return AUTO_ANSWER{AUTO_REPLY::Answered, IDOK};
        });
        // The call returns only when the command's handler has returned, so the handler has run to
        // its end with its form closed before anything is checked.
        SendMessageW(window, WM_COMMAND, WPARAM(command), 0);
        Auto_RunUntilIdle();
        Auto_ClearResponders();
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(IsWindow(window));
        // The window object is read after its handle has been destroyed, so the fixture has to
        // keep the object beyond the life of the window.
        EXPECT_EQ(Window()->m_nLayout, layout);
    }
}

}  // namespace compose_slide_commands_test
