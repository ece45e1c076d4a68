// The slide panels under a window standing for the compose window, used as
// a person uses them: taps, holds, keys and gestures become commands and
// notifications for the parent; the content, the colours and the focus
// frame show on the screen.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ComposeModelFixture.h"
#include "SlideHostWindow.h"
#include "core/framework/Global.h"
#include "core/settings/Settings.h"
#include "forms/compose/AudioItem.h"
#include "forms/compose/SimpleItem.h"
#include "forms/compose/TextItem.h"
#include "forms/compose/VisualItem.h"
#include "forms/toolkit/DibUtils.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/Theme.h"
#include "platform/automation.h"
#include "platform/testing.h"
#include "resources/tessaly_res.h"
#include "support/MediaFixtures.h"
#include "support/ScreenPixels.h"

namespace slide_item_test {

using slide_host::CSlideHostWindow;

// The drawn art's colours (tools/make_forms_art.py).
constexpr COLORREF kEmptyEnabled = RGB(0, 120, 200);
constexpr COLORREF kEmptyDisabled = RGB(150, 150, 150);
constexpr COLORREF kHtmlMark = RGB(230, 110, 20);
constexpr COLORREF kPictureSky = RGB(135, 196, 235);
constexpr COLORREF kCard = RGB(0, 140, 140);
constexpr COLORREF kRightsOk = RGB(30, 150, 60);
constexpr COLORREF kRightsLocked = RGB(200, 30, 30);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Near compares channel by channel with a tolerance of 12: (147, 184, 235) still passes for
// kPictureSky (135, 196, 235), while (148, 196, 235) fails on red alone.
bool Near(COLORREF a, COLORREF b)
{
    return std::abs(int(GetRValue(a)) - int(GetRValue(b))) <= 12 &&
           std::abs(int(GetGValue(a)) - int(GetGValue(b))) <= 12 &&
           std::abs(int(GetBValue(a)) - int(GetBValue(b))) <= 12;
}

// The right and bottom edges are left out, as in a Win32 RECT, so a rectangle from Auto_GetRect
// can be passed whole. An empty rectangle gives 0.
int CountNear(const RECT &r, COLORREF colour)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += Near(Auto_GetScreenPixel(x, y), colour);
    return n;
}

COLORREF Theme(int index)
{
    return COLORREF(Theme_GetValue(index));
}

// The result holds one file byte per char16_t and is not readable text: u"Hi" becomes the six
// elements FF FE 48 00 69 00, the mark first and then the low byte of each character before its
// high byte. Where char is signed, FF widens to FFFF, which does no harm because TextFile narrows
// each element back to char.
std::u16string Utf16File(const std::u16string &text)
{
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    return std::u16string(bytes.begin(), bytes.end());
}

// Owns the host window and the panels on it. Tests hold plain pointers from Make, act on the
// panels through their windows, and then read what the host heard or what the screen shows.
class SlideItems : public ComposeModelTest {
protected:
    void SetUp() override
    {
        ComposeModelTest::SetUp();
        // The host saves and replaces the global's current form in its constructor and puts it
        // back in its destructor, so it lives strictly inside the base fixture's set-up and
        // tear-down.
        m_host = std::make_unique<CSlideHostWindow>();
    }
    void TearDown() override
    {
        // The panels go before the host, since destroying a parent window destroys its child
        // windows too and would leave the panel objects with dead handles.
        m_panels.clear();
        m_host.reset();
        // Runs after tests that loaded no gestures as well. An interface left loaded would make
        // plain taps do nothing in the next test.
        QVR_Global::UnLoadGestureInterface();
        ComposeModelTest::TearDown();
    }

    // The panel made as the frame makes it, in the host's client area.
    template <class T>
    T *Make(std::unique_ptr<T> panel, LPCWSTR className, RECT place = RECT{0, 0, 240, 80})
    {
        // The pointer is taken before the move empties the unique_ptr. It stays good until
        // TearDown, because growth of the vector moves the owners and not the panels.
        T *made = panel.get();
        EXPECT_TRUE(made->CreatePanel(className, m_host->Hwnd(), place));
        m_panels.push_back(std::move(panel));
        // Lets the messages of the creation run out, so that they don't mix with what the test
        // does next.
        Auto_RunUntilIdle();
        return made;
    }
    // A file with the bytes, in the part folder.
    std::u16string File(const std::string &name, const std::string &bytes) { return PartFile(name, bytes); }
    std::u16string TextFile(const std::string &name, const std::u16string &text)
    {
        // The string is built from a pair of iterators and not from a C string, so the zero high
        // bytes of plain letters stay in the file.
        const std::u16string bytes = Utf16File(text);
        return PartFile(name, std::string(bytes.begin(), bytes.end()));
    }
    // Draws the panel afresh and gives its place on the screen.
    RECT Shown(CSlideItem *panel)
    {
        // Painting happens when the queue is worked off, so the idle run must come between Refresh
        // and the first pixel read. The rectangle is in screen coordinates, which is what the
        // pixel helpers take.
        panel->Refresh();
        Auto_RunUntilIdle();
        return Auto_GetRect(panel->m_hWnd);
    }
    // What the host heard of the posted and sent commands, then forgets.
    std::vector<int> TakeCommands()
    {
        // Commands may still be posted, so the queue is emptied before the list is read. Forget
        // then drops every message heard, not just the commands: a test that also wants the key
        // notifications must read Heard before it calls this.
        Auto_RunUntilIdle();
        std::vector<int> ids = m_host->Commands();
        m_host->Forget();
        return ids;
    }
    // Answers each popup menu with the command, noting what it offered.
    void AnswerMenus(int command)
    {
        // Earlier responders are removed so that a second call replaces the answer instead of
        // standing behind the first, and the count in m_menus starts from zero.
        Auto_ClearResponders();
        m_menus.clear();
        Auto_AddResponder([this, command](const AUTO_MODAL &modal) {
            if (modal.kind != AUTO_MODAL_MENU)
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            std::vector<int> offered;
            for (const AUTO_BUTTON &button : modal.buttons)
                offered.push_back(button.id);
            // The ids are kept in the order of the menu, so a comparison with PANEL_CASE::menu
            // also checks the order of the items.
            m_menus.push_back(offered);
            // The command is given as the answer whether or not the menu offered it, so a test
            // must compare m_menus to know that it was there.
            return AUTO_ANSWER{AUTO_REPLY::Answered, command};
        });
    }
    void LoadFakeGestures()
    {
        // The path has to be in the environment before the load below. The last argument, 1,
        // replaces a value that is already set.
        setenv("TESSALY_MODULE_PATH",
               (std::string(TESSALY_LIB_DIR) + "/fakes/gestures:" + TESSALY_LIB_DIR + "/fakes/physicsengine").c_str(),
               1);
        // A failed ASSERT leaves this helper alone and not the calling test, which goes on but is
        // marked as failed.
        ASSERT_TRUE(QVR_Global::LoadGestureInterface());
    }
    static void Gesture(CSlideItem *panel, DWORD id)
    {
        const RECT r = Auto_GetRect(panel->m_hWnd);
        // The gesture is placed at the panel's centre in screen coordinates: a panel from 0 to 240
        // across gets x = 120. The structure can live on the stack because SendMessageW returns
        // after the panel has handled it.
        GESTUREINFO info{sizeof(GESTUREINFO), 0, id, panel->m_hWnd,
                         POINTS{SHORT((r.left + r.right) / 2), SHORT((r.top + r.bottom) / 2)}, 0, 0, 0, 0};
        SendMessageW(panel->m_hWnd, WM_GESTURE, id, reinterpret_cast<LPARAM>(&info));
    }

    // Declared before m_panels, so that plain member destruction, which runs in reverse, also
    // takes the panels first.
    std::unique_ptr<CSlideHostWindow> m_host;
    std::vector<std::unique_ptr<CSlideItem>> m_panels;
    // One entry for each popup menu answered since the last AnswerMenus, holding the ids it
    // offered.
    std::vector<std::vector<int>> m_menus;
};

// One standard panel. The name picks the branch in MakePanel and GiveContent and also becomes the
// test's suffix, so it must be made of letters, digits and underscores. In the cases below menu[0]
// equals tapCommand and menu[1] is the remove command.
struct PANEL_CASE {
    const char *name;
    int tapCommand;
    std::vector<int> menu;
};

class StandardPanels : public SlideItems, public testing::WithParamInterface<PANEL_CASE> {
protected:
    // A name that is neither picture nor sound falls through to the text panel, here and in
    // GiveContent alike, so the panel and its content stay matched.
    CSlideItem *MakePanel(BOOL disabled = FALSE)
    {
        const std::string name = GetParam().name;
        if (name == "picture")
            return Make(std::make_unique<CVisualItem>(disabled, 0), u"VisaulItem");
        if (name == "sound")
            return Make(std::make_unique<CAudioItem>(disabled, 0), u"AudioItem");
        return Make(std::make_unique<CTextItem>(disabled, 0, FALSE), u"TextItem");
    }
    void GiveContent(CSlideItem *panel)
    {
        const std::string name = GetParam().name;
        if (name == "picture")
            panel->SetContent(PartJpeg("pic.jpg", 64, 48).c_str(), MEDIA_TYPE_JPEG);
        else if (name == "sound")
            panel->SetContent(File("tone.amr", "#!AMR\n").c_str(), MEDIA_TYPE_AMR);
        else
            panel->SetContent(TextFile("text.txt", u"Hello").c_str(), MEDIA_TYPE_TEXT);
    }
};

TEST_P(StandardPanels, TapsHoldsAndKeysReachTheParent)
{
    const PANEL_CASE &c = GetParam();
    CSlideItem *panel = MakePanel();
    // The menu is answered with its second item because the first equals tapCommand. With menu[0]
    // a choice from the menu could not be told from a tap.
    AnswerMenus(c.menu[1]);

    // Empty: a tap asks to insert, a hold offers nothing.
    ASSERT_TRUE(Auto_Click(panel->m_hWnd));
    // Comparing whole lists also catches a command sent twice.
    EXPECT_EQ(TakeCommands(), std::vector<int>{c.tapCommand});
    ASSERT_TRUE(Auto_TapAndHold(panel->m_hWnd));
    EXPECT_TRUE(m_menus.empty());
    // A hold on the empty panel must not end up as a tap when it is released either.
    EXPECT_TRUE(TakeCommands().empty());

    // With content a hold offers the panel's menu; the choice goes up.
    GiveContent(panel);
    ASSERT_TRUE(Auto_TapAndHold(panel->m_hWnd));
    // Stops the test when no menu came, since the next line reads its first entry.
    ASSERT_EQ(m_menus.size(), 1u);
    EXPECT_EQ(m_menus[0], c.menu);
    EXPECT_EQ(TakeCommands(), std::vector<int>{c.menu[1]});

    // Enter acts as a tap; the arrows go to the parent with the panel.
    SetFocus(panel->m_hWnd);
    // Starts from an empty list, so that the command found next can come from Enter alone.
    m_host->Forget();
    Auto_KeyPress(VK_RETURN);
    EXPECT_EQ(TakeCommands(), std::vector<int>{c.tapCommand});
    for (WPARAM key : {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN})
        Auto_KeyPress(UINT(key));
    Auto_RunUntilIdle();
    // Read through Heard after a bare idle run, because TakeCommands would have cleared the key
    // messages. Their order follows the loop: index 1 is the up arrow and index 3 the down arrow.
    const auto keys = m_host->Heard(WM_MMS_SLIDEITEM_KEY);
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].wParam, WPARAM(VK_LEFT));
    EXPECT_EQ(keys[3].wParam, WPARAM(VK_DOWN));
    // The parent learns from lParam which panel the arrow was pressed in.
    EXPECT_EQ(keys[1].lParam, reinterpret_cast<LPARAM>(panel->m_hWnd));
    // Without this the count at the end would be 5: these four arrows and the one pressed on the
    // disabled panel.
    m_host->Forget();

    // Disabled: taps, holds and Enter do nothing; the arrows still go up.
    panel->SetAttribute(0, SLIDEITEM_ATTR_ENABLED);
    ASSERT_TRUE(Auto_Click(panel->m_hWnd));
    ASSERT_TRUE(Auto_TapAndHold(panel->m_hWnd));
    SetFocus(panel->m_hWnd);
    Auto_KeyPress(VK_RETURN);
    Auto_KeyPress(VK_UP);
    Auto_RunUntilIdle();
    // Still the one menu from the hold with content. m_menus has not been cleared since, so a menu
    // from the disabled panel would make it 2.
    EXPECT_EQ(m_menus.size(), 1u);
    EXPECT_TRUE(m_host->Commands().empty());
    EXPECT_EQ(m_host->Heard(WM_MMS_SLIDEITEM_KEY).size(), 1u);
}

TEST_P(StandardPanels, UnderGesturesOnlyHoldAndSelectAct)
{
    const PANEL_CASE &c = GetParam();
    CSlideItem *panel = MakePanel();
    GiveContent(panel);
    // Loaded when the panel already exists and has content, so the panel has to heed gestures that
    // become available after its creation.
    LoadFakeGestures();
    AnswerMenus(c.menu[0]);

    ASSERT_TRUE(Auto_Click(panel->m_hWnd));
    EXPECT_TRUE(TakeCommands().empty()) << "a plain press is no gesture";

    Gesture(panel, GID_SELECT);
    EXPECT_EQ(TakeCommands(), std::vector<int>{c.tapCommand});
    EXPECT_TRUE(m_menus.empty());

    Gesture(panel, GID_HOLD);
    // Read straight after the gesture was sent, with no idle run between: the panel must open its
    // menu while it handles WM_GESTURE.
    EXPECT_EQ(m_menus.size(), 1u) << "a hold is a long press whatever follows";
    EXPECT_EQ(TakeCommands(), std::vector<int>{c.menu[0]});
}

TEST_P(StandardPanels, TheFocusFrameShowsWhereTheFocusIs)
{
    CSlideItem *panel = MakePanel();
    // The focus is put on the host so that the panel is surely without it.
    SetFocus(m_host->Hwnd());
    RECT r = Shown(panel);
    // Unfocused: a dashed line one pixel inside, nothing on the edge.
    const RECT inside{r.left + 1, r.top + 1, r.right - 1, r.top + 2};
    const int dashes = CountOnScreen(Theme(24), inside);
    // For the default panel, 240 wide, the row is 238 pixels long. A dashed line gives a count
    // above 0 and below 238.
    EXPECT_GT(dashes, 0);
    EXPECT_LT(dashes, inside.right - inside.left) << "dashed, not solid";
    // These are rows 1 and 2 from the top, the two that the focused frame fills further down.
    EXPECT_EQ(CountOnScreen(Theme(17), RECT{r.left + 3, r.top + 1, r.right - 3, r.top + 3}), 0);

    SetFocus(panel->m_hWnd);
    r = Shown(panel);
    // Focused: two solid pixels in the focus colour from one pixel inside.
    const int width = r.right - r.left - 6;
    // Three pixels are left off at both ends to keep clear of the corners, so a panel of 240 by 80
    // must give 234 along and 74 down. The bottom rows mirror the top ones: at a height of 80,
    // inset 1 is row 78 and inset 2 is row 77, with row 79 outside the frame.
    for (int inset : {1, 2}) {
        EXPECT_EQ(CountOnScreen(Theme(17), RECT{r.left + 3, r.top + inset, r.right - 3, r.top + inset + 1}), width);
        EXPECT_EQ(CountOnScreen(Theme(17), RECT{r.left + 3, r.bottom - 1 - inset, r.right - 3, r.bottom - inset}),
                  width);
        EXPECT_EQ(CountOnScreen(Theme(17), RECT{r.left + inset, r.top + 3, r.left + inset + 1, r.bottom - 3}),
                  r.bottom - r.top - 6);
    }
    // The outermost row, which the frame itself leaves alone. The text panel fills it in the same
    // colour, so its focused top is three rows thick.
    const int topEdge = CountOnScreen(Theme(17), RECT{r.left + 3, r.top, r.right - 3, r.top + 1});
    if (std::string(GetParam().name) == "text")
        EXPECT_EQ(topEdge, width) << "the text panel's line along its top";
    else
        EXPECT_EQ(topEdge, 0);
}

INSTANTIATE_TEST_SUITE_P(Panels, StandardPanels,
                         testing::Values(PANEL_CASE{"picture", IDM_SLIDEITEM_VISUAL,
                                                    {IDM_SLIDEITEM_VISUAL, IDM_SLIDEITEM_REMOVE_VISUAL}},
                                         PANEL_CASE{"sound", IDM_SLIDEITEM_SOUND,
                                                    {IDM_SLIDEITEM_SOUND, IDM_SLIDEITEM_REMOVE_SOUND}},
                                         PANEL_CASE{"text", IDM_SLIDEITEM_TEXT,
                                                    {IDM_SLIDEITEM_TEXT, IDM_SLIDEITEM_REMOVE_TEXT}}),
                         [](const testing::TestParamInfo<PANEL_CASE> &info) { return std::string(info.param.name); });

TEST_F(SlideItems, TheSoundPanelOfAVideoMessageIsDisabledAndGrey)
{
    // The second argument, 1 here and 0 for the plain panel below, is what disables this one; the
    // first, which disables a panel directly, is FALSE for both.
    CAudioItem *panel = Make(std::make_unique<CAudioItem>(FALSE, 1), u"AudioItem");
    ASSERT_TRUE(Auto_Click(panel->m_hWnd));
    EXPECT_TRUE(TakeCommands().empty());
    const RECT r = Shown(panel);
    EXPECT_GT(CountOnScreen(Theme(20), r), 0) << "its text in grey";
    EXPECT_EQ(CountOnScreen(kBlack, r), 0);

    // The counterpart, placed from 90 down so that it doesn't overlap the first panel. It shows
    // that the colours tell the two states apart.
    CAudioItem *plain = Make(std::make_unique<CAudioItem>(FALSE, 0), u"AudioItem", RECT{0, 90, 240, 170});
    const RECT shown = Shown(plain);
    EXPECT_GT(CountOnScreen(kBlack, shown), 0);
    EXPECT_EQ(CountOnScreen(Theme(20), shown), 0);
}

TEST_F(SlideItems, TheTextPanelReadsAndShowsTheSlideText)
{
    // A screen wide enough that 80 characters fit on one line.
    Auto_SetScreen(1280, 480, 96);
    // Clear of the navigation bar, which another test's dialog may have left.
    MoveWindow(m_host->Hwnd(), 0, 100, 1280, 300, TRUE);
    CTextItem *panel = Make(std::make_unique<CTextItem>(FALSE, 0, FALSE), u"TextItem", RECT{0, 0, 1280, 90});
    std::u16string hundred;
    for (int i = 0; i < 100; ++i)
        hundred += char16_t(u'a' + i % 26);
    panel->SetContent(TextFile("long.txt", hundred).c_str(), MEDIA_TYPE_TEXT);
    // The panel keeps all 100 characters; the cut to 80 checked below is one of drawing.
    EXPECT_EQ(std::u16string(panel->m_strText), hundred);
    const RECT r = Shown(panel);
    // The bounds start crossed, so the first black pixel sets both. If nothing is drawn the
    // difference stays negative and the width check fails.
    int left = r.right, right = r.left;
    for (int y = r.top + 3; y < r.bottom - 3; ++y)
        for (int x = r.left + 3; x < r.right - 3; ++x)
            if (Auto_GetScreenPixel(x, y) == kBlack) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
            }
    HDC dc = GetDC(panel->m_hWnd);
    // The expected widths depend on this font, so its arguments must stay equal to those the panel
    // draws its text with.
    HFONT font = Res_GetProcessModule()->CreateFont(1, TRUE, 12, FALSE);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE eighty{}, all{};
    GetTextExtentPoint32W(dc, hundred.c_str(), 80, &eighty);
    GetTextExtentPoint32W(dc, hundred.c_str(), 100, &all);
    // A font must be out of the device context before it is deleted.
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(panel->m_hWnd, dc);
    // Four pixels of slack, because an extent includes blank space beside the outer letters that
    // black pixels don't show.
    EXPECT_NEAR(right - left, eighty.cx, 4) << "the first 80 characters";
    // Rules out the full text: the last 20 characters would add more than the 40 pixels allowed
    // for here.
    EXPECT_LT(right - left, all.cx - 40);

    struct FILE_CASE {
        const char *name;
        // The cases with zeros inside give their length, as a plain literal would end at the first
        // zero. The mark is a literal of its own because a letter a right after \xFE would be read
        // as another hex digit. In the five-byte case the last byte, 62, is completed to 0062, the
        // letter b.
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"up to the first NUL", std::string("\xFF\xFE" "a\0b\0\0\0c\0", 10), u"ab"},
        {"an odd last byte pairs with a zero", std::string("\xFF\xFE" "a\0b", 5), u"ab"},
        {"a mark alone", "\xFF\xFE", u""},
        {"empty", "", u""},
    };
    // One panel takes all the files in turn, so the two empty results also show that the text of
    // the case before was dropped.
    for (const FILE_CASE &c : cases) {
        panel->SetContent(File("case.txt", c.bytes).c_str(), MEDIA_TYPE_TEXT);
        EXPECT_EQ(std::u16string(panel->m_strText), c.text) << c.name;
    }
    // Gives the panel a text first; otherwise an empty string after the missing file would prove
    // nothing.
    panel->SetContent(File("kept.txt", std::string("\xFF\xFE" "x\0", 4)).c_str(), MEDIA_TYPE_TEXT);
    panel->SetContent((std::u16string(m_folder) + u"missing.txt").c_str(), MEDIA_TYPE_TEXT);
    EXPECT_TRUE(panel->m_strText.IsEmpty()) << "a file that does not open";
    // Removal succeeds even though the last file could not be opened.
    EXPECT_TRUE(panel->RemoveContent());
    EXPECT_TRUE(panel->GetPath().IsEmpty());
    EXPECT_EQ(panel->GetMediaType(), SLIDEITEM_NO_TYPE);
}

TEST_F(SlideItems, TheTextPanelsLooks)
{
    CTextItem *panel = Make(std::make_unique<CTextItem>(FALSE, 0, FALSE), u"TextItem");
    SetFocus(m_host->Hwnd());
    // No text: the invitation in black, grey when disabled.
    RECT r = Shown(panel);
    // Leaves out the three outer pixels, where the frame is drawn. The panel doesn't move in this
    // test, so the rectangle serves to its end.
    const RECT inner{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
    EXPECT_GT(CountOnScreen(kBlack, inner), 0);
    panel->SetAttribute(0, SLIDEITEM_ATTR_ENABLED);
    Shown(panel);
    EXPECT_EQ(CountOnScreen(kBlack, inner), 0);
    EXPECT_GT(CountOnScreen(Theme(20), inner), 0);
    // Enabled again before the colours are tried, since a disabled panel draws its words in grey.
    panel->SetAttribute(1, SLIDEITEM_ATTR_ENABLED);

    // A text in its own colours.
    panel->SetAttribute(RGB(0, 0, 200), SLIDEITEM_ATTR_TEXT_COLOUR);
    panel->SetAttribute(RGB(250, 240, 200), SLIDEITEM_ATTR_BACKGROUND);
    panel->SetContent(TextFile("t.txt", u"Coloured words").c_str(), MEDIA_TYPE_TEXT);
    Shown(panel);
    EXPECT_GT(CountOnScreen(RGB(0, 0, 200), inner), 0);
    // The background must cover more than half of the inner area: with 234 by 74 pixels that is
    // more than 8658 of 17316.
    EXPECT_GT(CountOnScreen(RGB(250, 240, 200), inner), (inner.right - inner.left) * (inner.bottom - inner.top) / 2);

    // A web page: its mark and its words, not the file's text.
    panel->SetContent(TextFile("page.html", u"<p>x</p>").c_str(), MEDIA_TYPE_HTML);
    Shown(panel);
    EXPECT_GT(CountNear(inner, kHtmlMark), 0);
    // The words for the page take the text colour set above.
    EXPECT_GT(CountOnScreen(RGB(0, 0, 200), inner), 0);
}

TEST_F(SlideItems, ThePicturePanelShowsThumbnailIconOrInvitation)
{
    CVisualItem *panel = Make(std::make_unique<CVisualItem>(FALSE, 0), u"VisaulItem", RECT{0, 0, 100, 80});
    RECT r = Shown(panel);
    EXPECT_GT(CountOnScreen(kEmptyEnabled, r), 0) << "the empty-state bitmap";
    panel->SetAttribute(0, SLIDEITEM_ATTR_ENABLED);
    Shown(panel);
    EXPECT_EQ(CountOnScreen(kEmptyEnabled, r), 0);
    EXPECT_GT(CountOnScreen(kEmptyDisabled, r), 0) << "the disabled bitmap";
    panel->SetAttribute(1, SLIDEITEM_ATTR_ENABLED);

    // A picture: its thumbnail fitted into the panel less 4 on each side.
    panel->SetContent(PartJpeg("big.jpg", 400, 300).c_str(), MEDIA_TYPE_JPEG);
    ASSERT_TRUE(Dib_IsValid(panel->m_pPreview));
    // The panel is 100 by 80, so the room is 92 by 72. A picture of 400 by 300 fits by its width,
    // 92 by 69, well within the height.
    EXPECT_EQ(panel->m_pPreview->header.biWidth, 92);
    r = Shown(panel);
    const COLORREF centre = Auto_GetScreenPixel((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_EQ(GetRValue(centre), GetGValue(centre)) << "the grey rows of the picture";
    // White has equal channels too, so the check before this one would pass on a blank panel.
    EXPECT_NE(centre, kWhite);

    // The screen turned: the thumbnail again for the new size; other codes
    // leave it.
    MoveWindow(panel->m_hWnd, 0, 0, 200, 160, TRUE);
    // The panel has its new size already, yet the thumbnail stays at 92: neither the resize nor
    // this code makes a new one.
    SendMessageW(panel->m_hWnd, WM_MMS_ORIENTATION_CHANGED, 0x1234, 0);
    EXPECT_EQ(panel->m_pPreview->header.biWidth, 92);
    SendMessageW(panel->m_hWnd, WM_MMS_ORIENTATION_CHANGED, 0x3002, 0);
    ASSERT_TRUE(Dib_IsValid(panel->m_pPreview));
    // The room is now 192 by 152, and the picture becomes 192 by 144.
    EXPECT_EQ(panel->m_pPreview->header.biWidth, 192);

    // A picture that does not decode: the picture's icon.
    panel->SetContent(File("broken.jpg", "not a picture").c_str(), MEDIA_TYPE_JPEG);
    // The valid thumbnail of the picture before must be gone, or it would be drawn in place of the
    // icon.
    EXPECT_FALSE(Dib_IsValid(panel->m_pPreview));
    r = Shown(panel);
    EXPECT_GT(CountNear(r, kPictureSky), 0);
}

TEST_F(SlideItems, ThePlaceholderShowsTheFilesKind)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_SUPPORT_DRM, 1, FALSE));
    CSimpleItem *panel = Make(std::make_unique<CSimpleItem>(), u"SimpleItem", RECT{0, 0, 200, 40});
    SetFocus(m_host->Hwnd());

    // A vCard: its icon and name.
    panel->SetContent(File("ann.vcf", "BEGIN:VCARD\r\nEND:VCARD\r\n").c_str(), MEDIA_TYPE_VCARD);
    RECT r = Shown(panel);
    EXPECT_GT(CountNear(r, kCard), 0);
    EXPECT_GT(CountOnScreen(kBlack, r), 0) << "the name";

    // No type: nothing at all, not even a frame.
    panel->SetContent(File("mystery.bin", "?").c_str(), SLIDEITEM_NO_TYPE);
    r = Shown(panel);
    // All 8000 pixels of the 200 by 40 panel must be white, so the vCard's icon and name have to
    // be erased as well.
    EXPECT_EQ(CountOnScreen(kWhite, r), (r.right - r.left) * (r.bottom - r.top));

    // A protected sound: the lock beside the icon, green while usable.
    struct DRM_CASE {
        // Passed to Test_MarkDrmFile: -1 gives the green lock and 0 the red one.
        int play;
        COLORREF shown;
        COLORREF absent;
    } cases[] = {{-1, kRightsOk, kRightsLocked}, {0, kRightsLocked, kRightsOk}};
    for (const DRM_CASE &c : cases) {
        // The value is part of the name, as in locked-1.amr and locked0.amr, so the mark on one
        // file can't reach the other case.
        const std::u16string sound = File("locked" + std::to_string(c.play) + ".amr", "#!AMR\n");
        Test_MarkDrmFile(sound.c_str(), c.play, -1, -1);
        panel->SetContent(sound.c_str(), MEDIA_TYPE_AMR);
        r = Shown(panel);
        EXPECT_GT(CountNear(r, c.shown), 0) << c.play;
        // The other lock's colour must be missing, which also shows that the lock of the case
        // before was painted over.
        EXPECT_EQ(CountNear(r, c.absent), 0) << c.play;
    }

    // A picture: its thumbnail; the placeholder takes no input.
    panel->SetContent(PartJpeg("p.jpg", 60, 40).c_str(), MEDIA_TYPE_JPEG);
    EXPECT_TRUE(Dib_IsValid(panel->m_pPreview));
    m_host->Forget();
    ASSERT_TRUE(Auto_Click(panel->m_hWnd));
    EXPECT_TRUE(TakeCommands().empty());
}

TEST_F(SlideItems, PlaceholderIconsByType)
{
    // The function is called directly, without a window. The last row expects 0, no icon at all,
    // which differs from the icon for no type in the row before it.
    struct ICON_CASE {
        MEDIA_TYPE type;
        UINT icon;
    } cases[] = {
        {MEDIA_TYPE_GIF, IDI_SLIDEITEM_PICTURE}, {MEDIA_TYPE_SVG, IDI_SLIDEITEM_SVG},
        {MEDIA_TYPE_HTML, IDI_SLIDEITEM_HTML},   {MEDIA_TYPE_TEXT, IDI_SLIDEITEM_TEXT},
        {MEDIA_TYPE_VCARD, IDI_SLIDEITEM_VCARD}, {MEDIA_TYPE_VCALENDAR, IDI_SLIDEITEM_VCALENDAR},
        {0x50003, IDI_SLIDEITEM_OTHER},          {MEDIA_TYPE_ATTACHMENT, IDI_SLIDEITEM_OTHER},
        {0xFFFF0000, IDI_SLIDEITEM_NO_TYPE},     {0x60001, 0},
    };
    for (const ICON_CASE &c : cases)
        EXPECT_EQ(SlideItem_PlaceholderIcon(c.type), c.icon) << std::hex << c.type;
}

}  // namespace slide_item_test

namespace slide_item_test {

struct SHOT_SCREEN {
    int width;
    int height;
};

class PanelShots : public SlideItems, public testing::WithParamInterface<SHOT_SCREEN> {};

// The standard set as the frame lays it out: the picture above, the sound
// and the text below it.
TEST_P(PanelShots, TheStandardPanelsWithTheirContent)
{
    const SHOT_SCREEN screen = GetParam();
    Auto_SetScreen(screen.width, screen.height, 96);
    // The host takes its size from the screen when it is made, so the one from SetUp no longer
    // fits. It must be gone before the new one is built: a plain assignment would build the new
    // host first, and the old one's destructor would then put the earlier form back over it.
    m_host.reset();
    m_host = std::make_unique<CSlideHostWindow>();
    RECT client{};
    GetClientRect(m_host->Hwnd(), &client);
    const int w = client.right;
    // The lower 70 pixels are 22 for the sound and 48 for the text; the picture takes what is
    // left.
    const int pictureBottom = client.bottom - 70;

    CVisualItem *picture = Make(std::make_unique<CVisualItem>(FALSE, 0), u"VisaulItem", RECT{0, 0, w, pictureBottom});
    CAudioItem *sound =
        Make(std::make_unique<CAudioItem>(FALSE, 0), u"AudioItem", RECT{0, pictureBottom, w, pictureBottom + 22});
    CTextItem *text =
        Make(std::make_unique<CTextItem>(FALSE, 0, FALSE), u"TextItem", RECT{0, pictureBottom + 22, w, client.bottom});
    picture->SetContent(PartJpeg("beach.jpg", 320, 240).c_str(), MEDIA_TYPE_JPEG);
    sound->SetContent(File("hello.amr", "#!AMR\n").c_str(), MEDIA_TYPE_AMR);
    text->SetContent(TextFile("text.txt", u"Greetings from the beach, see you soon").c_str(), MEDIA_TYPE_TEXT);
    // The text panel gets the focus, so the screenshot includes a focus frame.
    SetFocus(text->m_hWnd);
    for (CSlideItem *panel : {static_cast<CSlideItem *>(picture), static_cast<CSlideItem *>(sound),
                              static_cast<CSlideItem *>(text)})
        Shown(panel);

    const RECT shown = Auto_GetRect(picture->m_hWnd);
    const COLORREF centre = Auto_GetScreenPixel((shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2);
    EXPECT_NE(centre, kWhite) << "the preview";
    // The centre of the test picture is grey, so equal channels that are not white mean the
    // picture itself was drawn.
    EXPECT_EQ(GetRValue(centre), GetBValue(centre));

    const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
    const std::string png = testing::TempDir() + "compose_panels_" + size + ".png";
    ASSERT_TRUE(Auto_SaveScreenshot(png.c_str()));
    // An outside program reads the file back, which checks both its format and that it covers the
    // full screen.
    EXPECT_EQ(HostOutput("/usr/bin/identify -format '%m %wx%h' '" + png + "'"), "PNG " + size) << png;
}

INSTANTIATE_TEST_SUITE_P(Screens, PanelShots, testing::Values(SHOT_SCREEN{240, 320}, SHOT_SCREEN{320, 240}),
                         [](const testing::TestParamInfo<SHOT_SCREEN> &info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace slide_item_test
