// The BUTTON and STATIC controls, seen by their parent and by their pixels,
// and message boxes built from them.
#include "DialogFixture.h"

using namespace dlgtest;
using namespace wmtest;

namespace {

// Drives push buttons, static texts and message boxes with simulated input, and checks both the
// messages their dialog procedure received and the colours on the screen. Show builds a dialog
// through the fixture, g_handler scripts the procedure's answers and g_seen keeps the messages
// that Clicks filters. A test that needs its own handler sets it before Show, because the fixture
// otherwise installs a default and the first colour requests come while the dialog is shown.
// Simulated mouse moves and presses are followed by Pump before button state is read.
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kGreen = RGB(0, 255, 0);
const COLORREF kBlack = RGB(0, 0, 0);

// The record is cleared only in the fixture's SetUp, so the result covers the whole test so far
// and the expected counts add up from step to step. The high word of wParam is the notification
// code; commands with another code are dropped.
std::vector<Event> Clicks()
{
    std::vector<Event> clicks;
    for (const Event &e : g_seen.Of({WM_COMMAND}))
        if (HIWORD(e.wParam) == BN_CLICKED)
            clicks.push_back(e);
    return clicks;
}

POINT CentreOf(HWND hwnd)
{
    return Centre(Auto_GetRect(hwnd));
}

// A point of the face away from the frame and the centred label.
POINT FacePoint(HWND button)
{
    RECT r = Auto_GetRect(button);
    return POINT{r.left + 4, r.top + 4};
}

COLORREF PixelAt(POINT p)
{
    return Auto_GetScreenPixel(p.x, p.y);
}

class Controls : public DialogTest {
protected:
    // Width and height are dialog units, as the template stores them, while the rectangles the
    // tests read back are screen pixels.
    HWND Show(std::vector<ItemDesc> items, short cy = 80) { return ShowItems(std::move(items), 120, cy); }
};

TEST_F(Controls, AClickGivesOneBnClickedWithThePushedStateWhileHeld)
{
    HWND dlg = Show({Button(41, u"Press", 10, 10)});
    HWND button = GetDlgItem(dlg, 41);
    POINT centre = CentreOf(button);
    // Same column as the centre but five pixels below the bottom edge, so only the vertical move
    // leaves the button.
    POINT outside{centre.x, Auto_GetRect(button).bottom + 5};

    plat::wm::MouseDown(centre);
    Pump();
    EXPECT_EQ(SendMessageW(button, BM_GETSTATE, 0, 0), BST_PUSHED | BST_FOCUS);
    EXPECT_EQ(GetCapture(), button);
    // The button holds the capture, so it still hears of moves outside its rectangle: it drops the
    // pushed state there and takes it back on return.
    plat::wm::MouseMove(outside);
    Pump();
    EXPECT_EQ(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
    plat::wm::MouseMove(centre);
    Pump();
    EXPECT_EQ(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
    EXPECT_TRUE(Clicks().empty());
    plat::wm::MouseUp(centre);
    Pump();
    // The dialog gets the control id in the low word, the notification in the high word and the
    // button's handle in lParam.
    EXPECT_EQ(Clicks(), (std::vector<Event>{{dlg, WM_COMMAND, MAKEWPARAM(41, BN_CLICKED), LPARAM(button)}}));
    EXPECT_EQ(SendMessageW(button, BM_GETSTATE, 0, 0), BST_FOCUS);
    EXPECT_EQ(GetCapture(), nullptr);

    // Let go outside: no click.
    plat::wm::MouseDown(centre);
    plat::wm::MouseUp(outside);
    Pump();
    EXPECT_EQ(Clicks().size(), 1u);

    // Three more routes, a simulated click, BM_CLICK and the space key, add one click apiece to
    // the first: 1 + 3 = 4. The key reaches the button because it still has the focus.
    ASSERT_TRUE(Auto_Click(button));
    SendMessageW(button, BM_CLICK, 0, 0);
    Auto_KeyPress(VK_SPACE);
    EXPECT_EQ(Clicks().size(), 4u);

    // Disabled, the button ignores both the simulated click and BM_CLICK, so the count stays at 4.
    EnableWindow(button, FALSE);
    Auto_Click(button);
    SendMessageW(button, BM_CLICK, 0, 0);
    EXPECT_EQ(Clicks().size(), 4u);
}

TEST_F(Controls, ButtonsTakeTheirFaceFromTheParentAndHighlightWhenPushed)
{
    HBRUSH red = CreateSolidBrush(kRed);
    std::vector<Event> asked;
    // Captures locals by reference, so the dialog must not ask for colours once this test body has
    // ended; it is destroyed at the end of the test.
    g_handler = [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> INT_PTR {
        if (msg == WM_INITDIALOG)
            return TRUE;
        if (msg != WM_CTLCOLORBTN)
            return FALSE;
        asked.push_back(Event{hwnd, msg, wParam, lParam});
        // For a colour request lParam is the button and wParam its device context. FALSE for the
        // second button leaves it the system colours, which makes it the control case.
        if (GetDlgCtrlID(HWND(lParam)) != 41)
            return FALSE;
        SetTextColor(HDC(wParam), kGreen);
        return reinterpret_cast<INT_PTR>(red);
    };
    HWND dlg = Show({Button(41, u"Red", 10, 10), Button(42, u"Plain", 60, 10, WS_TABSTOP | BS_DEFPUSHBUTTON)});
    HWND redButton = GetDlgItem(dlg, 41);
    HWND plainButton = GetDlgItem(dlg, 42);
    // One request per button at least; a repaint may add more.
    ASSERT_GE(asked.size(), 2u);
    for (const Event &e : asked) {
        EXPECT_EQ(e.hwnd, dlg);
        EXPECT_NE(e.wParam, 0u);
    }
    EXPECT_EQ(PixelAt(FacePoint(redButton)), kRed);
    EXPECT_EQ(PixelAt(FacePoint(plainButton)), GetSysColor(COLOR_BTNFACE));
    EXPECT_GT(CountOnScreen(kGreen, Auto_GetRect(redButton)), 0);
    EXPECT_GT(CountOnScreen(kBlack, Auto_GetRect(plainButton)), 0);

    // Emptied so that the state change alone is counted. The parent is asked even though the
    // highlight then replaces its brush, and its green text colour still holds.
    asked.clear();
    SendMessageW(redButton, BM_SETSTATE, TRUE, 0);
    Pump();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(HWND(asked[0].lParam), redButton);
    EXPECT_EQ(PixelAt(FacePoint(redButton)), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_GT(CountOnScreen(kGreen, Auto_GetRect(redButton)), 0);
    // The dialog goes first, since its handler hands out the brush for painting.
    DestroyWindow(dlg);
    DeleteObject(red);
}

TEST_F(Controls, StaticsRepaintOnSetTextAndGreyWhenDisabled)
{
    int painted = 0;
    g_handler = [&](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> INT_PTR {
        if (msg == WM_CTLCOLORSTATIC) {
            EXPECT_NE(wParam, 0u);
            EXPECT_EQ(GetDlgCtrlID(HWND(lParam)), 5);
            ++painted;
        }
        // FALSE for the colour message keeps the default colours, so the label is black until it
        // is disabled.
        return msg == WM_INITDIALOG;
    };
    HWND dlg = Show({Static(5, u"", 4, 4, 100, 12)});
    HWND text = GetDlgItem(dlg, 5);
    RECT area = Auto_GetRect(text);
    EXPECT_EQ(CountOnScreen(kBlack, area), 0);
    // Showing the dialog has already painted the empty static, so only a rise above this count
    // shows a repaint.
    int before = painted;

    SetDlgItemTextW(dlg, 5, u"Hello");
    Pump();
    EXPECT_GT(painted, before);
    EXPECT_GT(CountOnScreen(kBlack, area), 0);

    EnableWindow(text, FALSE);
    Pump();
    EXPECT_EQ(CountOnScreen(kBlack, area), 0);
    EXPECT_GT(CountOnScreen(GetSysColor(COLOR_GRAYTEXT), area), 0);
}

// The columns of a screen rectangle holding dark pixels, and the rows.
struct Ink {
    // The limits start inverted, so the first dark pixel sets all four; right stays -1 when there
    // is none.
    int left = INT32_MAX, right = -1, top = INT32_MAX, bottom = -1;
};

Ink InkIn(RECT r)
{
    Ink ink;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            COLORREF c = Auto_GetScreenPixel(x, y);
            // Dark means that no channel is above 96, which leaves out the lighter pixels at the
            // edges of smoothed letters.
            if (GetRValue(c) > 96 || GetGValue(c) > 96 || GetBValue(c) > 96)
                continue;
            // Kept relative to the rectangle's corner, so the results compare directly with a
            // control's width or a line height.
            ink.left = std::min(ink.left, x - int(r.left));
            ink.right = std::max(ink.right, x - int(r.left));
            ink.top = std::min(ink.top, y - int(r.top));
            ink.bottom = std::max(ink.bottom, y - int(r.top));
        }
    return ink;
}

TEST_F(Controls, StaticsAlignAndWrapByTheirStyle)
{
    // The first three differ only in alignment and row. The last two share a text too wide for
    // their 24 units and differ in whether it may wrap.
    HWND dlg = Show({Static(1, u"Wide", 4, 4, 110, 16, SS_LEFT), Static(2, u"Wide", 4, 22, 110, 16, SS_CENTER),
                     Static(3, u"Wide", 4, 40, 110, 16, SS_RIGHT),
                     Static(4, u"Wide Wide", 4, 58, 24, 16, SS_LEFT),
                     Static(5, u"Wide Wide", 4, 76, 24, 16, SS_LEFTNOWORDWRAP)},
                    100);
    auto width = [&](int id) {
        RECT r = Auto_GetRect(GetDlgItem(dlg, id));
        return int(r.right - r.left);
    };
    Ink left = InkIn(Auto_GetRect(GetDlgItem(dlg, 1)));
    Ink centre = InkIn(Auto_GetRect(GetDlgItem(dlg, 2)));
    Ink right = InkIn(Auto_GetRect(GetDlgItem(dlg, 3)));
    ASSERT_GE(left.right, 0);
    EXPECT_LT(left.left, 3);
    EXPECT_GT(right.right, width(3) - 4);
    // Centred ink has equal margins, so its first and last columns add up to about the width: in
    // 200 pixels, ink from 80 to 119 gives 199.
    EXPECT_NEAR(centre.left + centre.right, width(2), 4);

    TEXTMETRICW tm{};
    HDC dc = GetDC(dlg);
    // A fresh device context has the default font; the dialog's own must be selected for the
    // height to match the drawn text.
    SelectObject(dc, HFONT(SendMessageW(dlg, WM_GETFONT, 0, 0)));
    GetTextMetricsW(dc, &tm);
    ReleaseDC(dlg, dc);
    // Rows count from 0, so with a line height of 12 the first line covers rows 0 to 11 and ink at
    // 12 or below belongs to a second.
    Ink wrapped = InkIn(Auto_GetRect(GetDlgItem(dlg, 4)));
    Ink unwrapped = InkIn(Auto_GetRect(GetDlgItem(dlg, 5)));
    EXPECT_GE(wrapped.bottom, tm.tmHeight);    // a second line
    EXPECT_LT(unwrapped.bottom, tm.tmHeight);  // one line, clipped
}

TEST_F(Controls, MessageBoxesAreAStaticTextOverClickableButtons)
{
    std::u16string longText(60, u'x');
    // Puts spaces at 5, 11 and so on up to 59, making ten words of five letters, so the text has
    // places to break.
    for (size_t i = 5; i < longText.size(); i += 6)
        longText[i] = u' ';
    struct Seen {
        HWND text = nullptr;
        std::vector<std::u16string> labels;
        DWORD defaultStyle = 0;
        RECT textRect{}, box{};
        int lineHeight = 0;
    } seen;
    // Runs inside the MessageBoxW call below, while the box exists. Everything the later checks
    // need is copied into seen first, and the click that ends the box comes last.
    AtFirstIdle([&](const AUTO_MODAL &modal) {
        seen.text = Auto_FindChild(modal.hwnd, -1, u"Static", longText.c_str());
        // Walks the children in window order, so the labels also show the order of the buttons.
        for (HWND c = GetWindow(modal.hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (Auto_GetClass(c) == u"Button")
                seen.labels.push_back(Auto_GetText(c));
        seen.defaultStyle = Auto_GetStyle(GetDlgItem(modal.hwnd, IDNO));
        seen.textRect = Auto_GetRect(seen.text);
        seen.box = Auto_GetRect(modal.hwnd);
        TEXTMETRICW tm{};
        HDC dc = GetDC(seen.text);
        SelectObject(dc, HFONT(SendMessageW(seen.text, WM_GETFONT, 0, 0)));
        GetTextMetricsW(dc, &tm);
        ReleaseDC(seen.text, dc);
        seen.lineHeight = tm.tmHeight;
        Auto_Click(GetDlgItem(modal.hwnd, IDCANCEL));
    });
    EXPECT_EQ(MessageBoxW(nullptr, longText.c_str(), u"Long", MB_YESNOCANCEL | MB_DEFBUTTON2), IDCANCEL);
    EXPECT_EQ(Auto_ReadModalJournal().back().how, AUTO_HOW::Window);
    ASSERT_NE(seen.text, nullptr);
    EXPECT_EQ(seen.labels, (std::vector<std::u16string>{u"Yes", u"No", u"Cancel"}));
    // The mask leaves only the button type, so other style bits do not disturb the comparison.
    // MB_DEFBUTTON2 makes the second button, No, the default.
    EXPECT_EQ(seen.defaultStyle & BS_TYPEMASK, DWORD(BS_DEFPUSHBUTTON));
    // Too long for one line of the screen: wrapped inside the box.
    EXPECT_GE(seen.box.left, 0);
    EXPECT_LE(seen.box.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_GE(seen.textRect.bottom - seen.textRect.top, 2 * seen.lineHeight);

    // The first responder has acted but is still registered and would keep answering Wait;
    // clearing it leaves the next one alone.
    Auto_ClearResponders();
    // Return presses the default button, which is again the second, so the box must end with IDNO.
    AtFirstIdle([](const AUTO_MODAL &) { Auto_KeyPress(VK_RETURN); });
    EXPECT_EQ(MessageBoxW(nullptr, u"Sure?", u"Keys", MB_YESNO | MB_DEFBUTTON2), IDNO);
}

}  // namespace
