// The tab control: where its tabs lie at the top and the bottom, how a row
// too long shrinks and cuts, and what taps and keys tell the parent.
#include <string>
#include <vector>

#include "../dialogs/DialogFixture.h"
#include "platform/commctrl.h"

using namespace dlgtest;

namespace tabtest {

// The single control in the dialog carries this id, so GetDlgItem in Make finds it again after the
// dialog is built.
constexpr WORD kTabsId = 100;

// Scales a 96-DPI length and rounds to the nearest pixel: 48 is half the divisor. At 192 DPI, 24
// gives (4608 + 48) / 96 = 48 and 1 gives 240 / 96 = 2.
int Scale(int pixels, int dpi)
{
    return (pixels * dpi + 48) / 96;
}

// Asks the control for its tab rectangles in index order, in client coordinates. A query that
// fails is reported but still adds an empty rectangle, so the result has as many entries as the
// control has tabs.
std::vector<RECT> TabRects(HWND tabs)
{
    std::vector<RECT> rects;
    int count = int(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        RECT r{};
        EXPECT_TRUE(SendMessageW(tabs, TCM_GETITEMRECT, WPARAM(i), LPARAM(&r)));
        rects.push_back(r);
    }
    return rects;
}

// Measures with the font the control itself reports, because the expected tab widths are built
// from this number. The old font goes back into the DC before the DC is released.
int TextWidth(HWND control, const std::u16string &text)
{
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, HFONT(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size.cx;
}

// Appends by inserting at the current count. The cast is there because pszText is not const,
// although an insertion takes the text as input.
void AddTab(HWND tabs, const char16_t *text, LPARAM lParam = 0)
{
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = const_cast<LPWSTR>(text);
    item.lParam = lParam;
    int count = int(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    SendMessageW(tabs, TCM_INSERTITEMW, WPARAM(count), LPARAM(&item));
}

// Input is aimed in screen coordinates while tab rectangles are in client coordinates, so the
// centre is converted before a tap.
POINT ScreenCentre(HWND tabs, RECT r)
{
    POINT p = wmtest::Centre(r);
    ClientToScreen(tabs, &p);
    return p;
}

// Hosts the control in a dialog whose handler logs the code of each WM_NOTIFY in m_notices. While
// m_refuse is set, the handler also vetoes a selection change that is being asked about.
class TabControl : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // A refusal is answered through DWLP_MSGRESULT, as a dialog answers.
        g_handler = [this](HWND dlg, UINT msg, WPARAM, LPARAM lParam) -> INT_PTR {
            if (msg != WM_NOTIFY)
                return msg == WM_INITDIALOG;
            auto *hdr = reinterpret_cast<const NMHDR *>(lParam);
            m_notices.push_back(hdr->code);
            // The result is written for each notice, so a refusal of TCN_SELCHANGING does not
            // linger as the answer to a later one. The dialog passes this value on because the
            // handler then returns TRUE.
            SetWindowLongPtrW(dlg, DWLP_MSGRESULT, hdr->code == TCN_SELCHANGING && m_refuse);
            return TRUE;
        };
    }

    // A dialog holding one tab control, cx dialog units wide.
    HWND Make(short cx, std::initializer_list<const char16_t *> texts)
    {
        // The control sits 4 units in from the left, and the dialog is cx + 8 units wide, which
        // leaves 4 units on the right as well.
        ItemDesc tabs{WS_VISIBLE | WS_TABSTOP, 4, 4, cx, 60, kTabsId, Field::Str(WC_TABCONTROLW), Field::Str(u""), {}};
        HWND dlg = ShowItems({tabs}, short(cx + 8), 70);
        HWND control = GetDlgItem(dlg, kTabsId);
        EXPECT_NE(control, nullptr);
        for (const char16_t *text : texts)
            AddTab(control, text);
        // Whatever the creation and the insertions caused is handled first and then dropped, so
        // m_notices starts empty for the test's own actions.
        Pump();
        m_notices.clear();
        return control;
    }

    std::vector<UINT> m_notices;
    bool m_refuse = false;
};

TEST_F(TabControl, TabsLieAlongTheTopOrTheBottomAsTheStyleNowReads)
{
    for (int dpi : {96, 192}) {
        SCOPED_TRACE(dpi);
        // The screen grows with the DPI, to 480 x 640 at 192, so the layout keeps its proportions.
        // It is set before Make, because the dialog is built for the screen in force.
        Auto_SetScreen(Scale(240, dpi), Scale(320, dpi), dpi);
        HWND tabs = Make(120, {u"Mail", u"Settings"});
        RECT client{};
        GetClientRect(tabs, &client);
        int row = Scale(24, dpi);
        for (bool bottom : {false, true}) {
            SCOPED_TRACE(bottom ? "bottom" : "top");
            DWORD style = DWORD(GetWindowLongW(tabs, GWL_STYLE));
            // The style bit is flipped on the living control, so the second round shows that the
            // layout reads the style anew and does not keep what it saw at creation.
            SetWindowLongW(tabs, GWL_STYLE, LONG(bottom ? style | TCS_BOTTOM : style & ~TCS_BOTTOM));
            // A style change alone repaints nothing.
            InvalidateRect(tabs, nullptr, TRUE);
            std::vector<RECT> rects = TabRects(tabs);
            ASSERT_EQ(rects.size(), 2u);
            // At the bottom the row ends at the client's lower edge: a client 100 high with a row
            // of 24 has its tabs from 76 to 100.
            int top = bottom ? client.bottom - row : 0;
            int left = 0;
            for (size_t i = 0; i < rects.size(); ++i) {
                // A tab is as wide as its text plus 12 scaled pixels of padding, and the next one
                // starts exactly where it ends.
                int width = TextWidth(tabs, i == 0 ? u"Mail" : u"Settings") + Scale(12, dpi);
                EXPECT_EQ(rects[i].left, left);
                EXPECT_EQ(rects[i].right, left + width);
                EXPECT_EQ(rects[i].top, top);
                EXPECT_EQ(rects[i].bottom, top + row);
                left += width;
            }

            RECT display = client;
            // With FALSE the message turns the control's rectangle into the area left beside the
            // row; with TRUE, further down, it must undo that exactly.
            SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, LPARAM(&display));
            EXPECT_EQ(display.top, bottom ? client.top : client.top + row);
            EXPECT_EQ(display.bottom, bottom ? client.bottom - row : client.bottom);
            SendMessageW(tabs, TCM_ADJUSTRECT, TRUE, LPARAM(&display));
            EXPECT_EQ(display.top, client.top);
            EXPECT_EQ(display.bottom, client.bottom);

            TCHITTESTINFO hit{wmtest::Centre(rects[1]), 0};
            EXPECT_EQ(SendMessageW(tabs, TCM_HITTEST, 0, LPARAM(&hit)), 1);
            EXPECT_EQ(hit.flags, TCHT_ONITEMLABEL);
            // The last column lies beyond both short tabs but keeps the height of the row, so the
            // miss comes from the x position alone.
            hit.pt = POINT{client.right - 1, hit.pt.y};
            EXPECT_EQ(SendMessageW(tabs, TCM_HITTEST, 0, LPARAM(&hit)), -1);
            EXPECT_EQ(hit.flags, TCHT_NOWHERE);

            // What the control paints follows the same style: the strip's face
            // at the tabs' edge of the control, none at the other.
            Pump();
            RECT screen = ClientOnScreen(tabs);
            RECT strip{screen.left, screen.top + top, screen.right, screen.top + top + row};
            RECT other = bottom ? RECT{screen.left, screen.top, screen.right, screen.top + row}
                                : RECT{screen.left, screen.bottom - row, screen.right, screen.bottom};
            EXPECT_GT(CountOnScreen(GetSysColor(COLOR_BTNFACE), strip), 0);
            EXPECT_EQ(CountOnScreen(GetSysColor(COLOR_BTNFACE), other), 0);
        }
        // The next round makes its own dialog for another DPI, so this one has to go first.
        DestroyWindow(GetParent(tabs));
    }
}

TEST_F(TabControl, AnOverflowingRowShrinksInProportionAndCutsItsTexts)
{
    for (int dpi : {96, 192}) {
        SCOPED_TRACE(dpi);
        Auto_SetScreen(Scale(240, dpi), Scale(320, dpi), dpi);
        const std::u16string first = u"Appointments of the whole week";
        const std::u16string second = u"Tasks";
        HWND tabs = Make(80, {first.c_str(), second.c_str()});
        // With the second tab selected, the first, whose pixels are counted below, is an
        // unselected one.
        SendMessageW(tabs, TCM_SETCURSEL, 1, 0);
        Pump();
        RECT client{};
        GetClientRect(tabs, &client);
        std::vector<RECT> rects = TabRects(tabs);
        ASSERT_EQ(rects.size(), 2u);
        int natural0 = TextWidth(tabs, first) + Scale(12, dpi);
        int natural1 = TextWidth(tabs, second) + Scale(12, dpi);
        // The checks below hold for a row that does not fit, so a font narrow enough to fit both
        // texts stops the test here.
        ASSERT_GT(natural0 + natural1, client.right);
        EXPECT_EQ(rects[0].left, 0);
        EXPECT_EQ(rects[0].right, rects[1].left);
        EXPECT_EQ(rects[1].right, client.right);
        // Each tab gets its natural share of the width. Natural widths of 180 and 42 in a client
        // of 160 would give 180 * 160 / 222 = 129.7, and the tolerance of one pixel accepts either
        // rounding.
        EXPECT_NEAR(rects[0].right, double(natural0) * client.right / (natural0 + natural1), 1.0);

        // The first tab's text ends in "..." inside its padding: ink in the
        // tab, none in the last columns before the next tab.
        RECT tab0 = rects[0];
        MapWindowPoints(tabs, nullptr, reinterpret_cast<POINT *>(&tab0), 2);
        int line = Scale(1, dpi);
        // Two line widths are left out at the top and the bottom, so that edges drawn there do not
        // count as ink.
        RECT inner{tab0.left, tab0.top + 2 * line, tab0.right, tab0.bottom - 2 * line};
        // Covers the right half of the padding without the tab's last line: at 96 DPI from right -
        // 5 to right - 1, at 192 from right - 10 to right - 2.
        RECT edge{tab0.right - Scale(12, dpi) / 2 + line, inner.top, tab0.right - line, inner.bottom};
        int face = CountOnScreen(GetSysColor(COLOR_BTNFACE), inner);
        int area = (inner.right - inner.left) * (inner.bottom - inner.top);
        // The pixels that are not face must outnumber one full-height line, so a dividing line
        // alone cannot pass for text.
        EXPECT_LT(face, area - (inner.bottom - inner.top) * line);
        EXPECT_EQ(CountOnScreen(GetSysColor(COLOR_BTNFACE), edge), (edge.right - edge.left) * (edge.bottom - edge.top));
        DestroyWindow(GetParent(tabs));
    }
}

TEST_F(TabControl, TapsAndArrowsAskTheParentFirst)
{
    struct Case {
        const char *name;
        bool refuse;
        int start;
        // Tap goes to the second tab whatever the start; Right and Left are key presses.
        enum { Tap, Right, Left } how;
        std::vector<UINT> notices;
        int selected;
    } cases[] = {
        {"tap", false, 0, Case::Tap, {TCN_SELCHANGING, TCN_SELCHANGE}, 1},
        {"tap refused", true, 0, Case::Tap, {TCN_SELCHANGING}, 0},
        {"Right", false, 0, Case::Right, {TCN_SELCHANGING, TCN_SELCHANGE}, 1},
        {"Left", false, 1, Case::Left, {TCN_SELCHANGING, TCN_SELCHANGE}, 0},
        {"Left refused", true, 1, Case::Left, {TCN_SELCHANGING}, 1},
        {"Right at the end", false, 1, Case::Right, {}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HWND tabs = Make(120, {u"One", u"Two"});
        HWND dlg = GetParent(tabs);
        // The message returns the previous selection, which is 0 in each case because the first
        // tab inserted becomes selected.
        EXPECT_EQ(SendMessageW(tabs, TCM_SETCURSEL, WPARAM(c.start), 0), 0);
        SetFocus(tabs);
        // Refusal and log are set after the preparation, so the expected notices belong to the one
        // tap or key press that follows.
        m_refuse = c.refuse;
        m_notices.clear();
        if (c.how == Case::Tap)
            Auto_ClickAt(ScreenCentre(tabs, TabRects(tabs)[1]));
        else
            Auto_KeyPress(c.how == Case::Right ? VK_RIGHT : VK_LEFT);
        Pump();
        // Compares order as well as content: the question comes before the report, a refusal ends
        // after the question, and Right on the last tab does not even ask.
        EXPECT_EQ(m_notices, c.notices);
        EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), c.selected);
        EXPECT_EQ(GetFocus(), tabs);
        m_refuse = false;
        DestroyWindow(dlg);
    }
}

TEST_F(TabControl, SelectingByMessageTellsNobody)
{
    HWND tabs = Make(120, {u"One", u"Two"});
    EXPECT_EQ(SendMessageW(tabs, TCM_SETCURSEL, 1, 0), 0);
    // An index past the end is answered with -1 and leaves the selection at 1, as the next line
    // confirms.
    EXPECT_EQ(SendMessageW(tabs, TCM_SETCURSEL, 5, 0), -1);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 1);
    // A tap on the tab already selected changes nothing either.
    Auto_ClickAt(ScreenCentre(tabs, TabRects(tabs)[1]));
    Pump();
    EXPECT_TRUE(m_notices.empty());
}

TEST_F(TabControl, ItemsKeepTheirDataAndTheSelectionFollowsThem)
{
    HWND tabs = Make(120, {});
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), -1);
    AddTab(tabs, u"B", 20);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);  // the first tab is selected
    TCITEMW front{};
    front.mask = TCIF_TEXT | TCIF_PARAM;
    front.pszText = const_cast<LPWSTR>(u"A");
    front.lParam = 10;
    // Inserting in front of the selected tab moves its index from 0 to 1; the selection stays with
    // the item, not with the position.
    EXPECT_EQ(SendMessageW(tabs, TCM_INSERTITEMW, 0, LPARAM(&front)), 0);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 1);  // still "B"

    TCITEMW change{};
    // The mask names the text alone, so the lParam of 20 given at insertion has to survive, which
    // the read below checks.
    change.mask = TCIF_TEXT;
    change.pszText = const_cast<LPWSTR>(u"Bee");
    EXPECT_TRUE(SendMessageW(tabs, TCM_SETITEMW, 1, LPARAM(&change)));
    // Room for two characters and the terminator, one short of what "Bee" needs.
    char16_t text[3] = {};
    TCITEMW read{};
    read.mask = TCIF_TEXT | TCIF_PARAM;
    read.pszText = text;
    read.cchTextMax = 3;
    EXPECT_TRUE(SendMessageW(tabs, TCM_GETITEMW, 1, LPARAM(&read)));
    EXPECT_EQ(std::u16string(text), u"Be");  // cut to the buffer
    EXPECT_EQ(read.lParam, 20);
    EXPECT_FALSE(SendMessageW(tabs, TCM_GETITEMW, 2, LPARAM(&read)));

    // Removing "A" in front brings the selected tab back from index 1 to 0. Removing the last tab
    // then leaves no selection, which reads as -1.
    EXPECT_TRUE(SendMessageW(tabs, TCM_DELETEITEM, 0, 0));
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(SendMessageW(tabs, TCM_DELETEITEM, 0, 0));
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), -1);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 0);
}

}  // namespace tabtest
