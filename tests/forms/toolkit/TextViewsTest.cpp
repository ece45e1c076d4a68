// The slide player's text hosts as the player sees them: content, showing,
// moving and measuring, and what each host passes on to its parent from its
// view, from the keys and from the pen.
#include <memory>
#include <string>
#include <vector>

#include "ToolkitFixtures.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/TextViews.h"
#include "platform/htmlview.h"
#include "support/CStringText.h"

namespace text_views_tests {

// One message as the parent received it. The folder is kept as a copy, since the pointer in the
// message need not outlive the call.
struct Heard {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    std::u16string text;  // the folder of WM_MMS_HTMLVIEW_NAVIGATED
};

// Global because a window procedure has no object to write to. The fixture empties it before each
// test, and tests empty it again before the step they look at.
std::vector<Heard> g_heard;

// What the parent answers, so a test sees the answer come back.
constexpr LRESULT kLinkAnswer = 77;
constexpr LRESULT kNotifyAnswer = 55;
constexpr LRESULT kKeyAnswer = 33;

// Records the messages that the tests expect or rule out and gives each kind its own answer.
LRESULT PlayerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_HYPERTEXT_LINK:
    case WM_HYPERTEXT_FOCUS:
        g_heard.push_back({msg, wParam, lParam, u""});
        return kLinkAnswer;
    case WM_MMS_HTMLVIEW_NOTIFY:
        g_heard.push_back({msg, wParam, lParam, u""});
        return kNotifyAnswer;
    case WM_MMS_HTMLVIEW_NAVIGATED:
        // The pointer is not recorded but replaced by 0, and its text is copied. A null pointer
        // becomes "(null)", so it cannot pass for an empty folder.
        g_heard.push_back({msg, wParam, 0, lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"(null)"});
        return 0;
    case WM_HYPERTEXT_ACTIVATE:
    case WM_HYPERTEXT_CLICK:
    case WM_LBUTTONDOWN:
    case WM_COMMAND:
        g_heard.push_back({msg, wParam, lParam, u""});
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
        g_heard.push_back({msg, wParam, lParam, u""});
        return kKeyAnswer;
    // Whatever else the window receives is handled by default and not recorded; the exact counts
    // in the tests rely on that.
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// The ids alone, in order of arrival, for steps where the parameters do not matter.
std::vector<UINT> Messages()
{
    std::vector<UINT> out;
    for (const Heard &h : g_heard)
        out.push_back(h.msg);
    return out;
}

class TextViews : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // Drops what an earlier test left behind.
        g_heard.clear();
        WNDCLASSW wc{};
        wc.lpfnWndProc = PlayerProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = u"TextViewsTestPlayer";
        // From the second test on the class exists already and this fails, which does no harm. The
        // window is a popup at the screen's origin, so a host's place within it has the same
        // numbers on the screen.
        RegisterClassW(&wc);
        player = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                                 wc.hInstance, nullptr);
    }
    void TearDown() override
    {
        // The hosts go before the player: destroying the parent first would destroy their windows
        // too and leave the objects with dead handles.
        hyper.reset();
        xml.reset();
        DestroyWindow(player);
        ToolkitTest::TearDown();
    }

    CTextHyperViewWnd &MakeHyper()
    {
        hyper = std::make_unique<CTextHyperViewWnd>();
        // The last two numbers are a width and a height here, not edges: from -1 with a width of 1
        // the window ends at 0, just outside the player.
        RECT parked{-1, -1, 1, 1};
        EXPECT_TRUE(hyper->Create(player, &parked, 0x1023, 0xFFFFFF));
        return *hyper;
    }

    CTextXMLViewWnd &MakeXml()
    {
        xml = std::make_unique<CTextXMLViewWnd>();
        RECT parked{-1, -1, 1, 1};
        EXPECT_TRUE(xml->Create(player, &parked, 0, 0));
        return *xml;
    }

    // The window inside the HTML view that takes the focus and the pen. Call MakeXml first, as xml
    // is used unchecked.
    HWND Page() const { return GetWindow(xml->GetHtmlWindow(), GW_CHILD); }

    HWND player = nullptr;
    std::unique_ptr<CTextHyperViewWnd> hyper;
    std::unique_ptr<CTextXMLViewWnd> xml;
};

TEST_F(TextViews, AnHtmlPartIsShownOnceFromItsFileAndItsFolderTold)
{
    device.WriteFile("My Documents/a.htm", "<p>hello</p>");
    CTextXMLViewWnd &view = MakeXml();
    EXPECT_EQ(Auto_GetClass(view.m_hWnd), u"CTextXMLViewWnd");
    EXPECT_EQ(Auto_GetClass(view.GetHtmlWindow()), std::u16string(DISPLAYCLASS));
    // 0x50000000 is a visible child window; the low bits are styles of the view itself.
    EXPECT_EQ(Auto_GetStyle(view.GetHtmlWindow()), 0x5000000Au);

    ASSERT_TRUE(view.SetContent(u"\\My Documents\\a.htm"));
    EXPECT_EQ(S(view.GetFolder()), u"\\My Documents\\");
    EXPECT_EQ(S(view.GetUrl()), u"file://\\My Documents\\a.htm");
    EXPECT_TRUE(view.Start());
    // A second start is refused while the page is shown, so the list below holds a single
    // navigation.
    EXPECT_FALSE(view.StartAgain());
    RECT room{10, 20, 200, 120};
    ASSERT_TRUE(view.Move(&room, 3));
    EXPECT_EQ(Auto_HtmlGetNavigations(view.GetHtmlWindow()),
              std::vector<std::u16string>{u"file://\\My Documents\\a.htm"});
    EXPECT_EQ(Auto_HtmlGetText(view.GetHtmlWindow()), u"hello");
    // The parent is told once, and gets the folder with its closing backslash rather than the
    // file's path.
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].msg, UINT(WM_MMS_HTMLVIEW_NAVIGATED));
    EXPECT_EQ(g_heard[0].wParam, 0u);
    EXPECT_EQ(g_heard[0].text, u"\\My Documents\\");

    // An empty path changes nothing; a cleared view shows nothing new, even
    // the page it had.
    EXPECT_FALSE(view.SetContent(u""));
    EXPECT_FALSE(view.SetContent(nullptr));
    EXPECT_EQ(S(view.GetUrl()), u"file://\\My Documents\\a.htm");
    view.Clear();
    EXPECT_TRUE(view.GetUrl().IsEmpty());
    view.SetContent(u"\\My Documents\\a.htm");
    // The same path as before Clear is not opened again, while the different one below is: the
    // count of navigations goes from one to two.
    EXPECT_FALSE(view.Start());
    view.SetContent(u"/Temp/b.xml");
    EXPECT_EQ(S(view.GetFolder()), u"/Temp/");
    EXPECT_TRUE(view.Start());
    EXPECT_EQ(Auto_HtmlGetNavigations(view.GetHtmlWindow()).size(), 2u);
    // With no separator in the path, the whole path comes back as the folder. The forward slash
    // above counted as a separator too.
    view.SetContent(u"c.htm");
    EXPECT_EQ(S(view.GetFolder()), u"c.htm");
}

TEST_F(TextViews, TheHtmlHostMovesOnlyToARectangleOnTheScreen)
{
    CTextXMLViewWnd &view = MakeXml();
    RECT room{10, 20, 200, 120};
    ASSERT_TRUE(view.Move(&room));
    RECT host = Auto_GetRect(view.m_hWnd);
    RECT html = Auto_GetRect(view.GetHtmlWindow());
    EXPECT_EQ(host.left, 10);
    // Move takes edges, unlike Create: the host ends at 200 and is not 200 wide. The HTML view
    // inside must fill it exactly.
    EXPECT_EQ(host.top, 20);
    EXPECT_EQ(host.right, 200);
    EXPECT_EQ(host.bottom, 120);
    EXPECT_EQ(html.left, host.left);
    EXPECT_EQ(html.top, host.top);
    EXPECT_EQ(html.right, host.right);
    EXPECT_EQ(html.bottom, host.bottom);

    // Each rectangle has just one negative edge, so all four edges are checked one at a time. A
    // refused move leaves the host where it was.
    const RECT refused[] = {{-5, 20, 200, 120}, {10, -1, 200, 120}, {10, 20, -1, 120}, {10, 20, 200, -3}};
    for (const RECT &r : refused) {
        EXPECT_FALSE(view.Move(&r, 1));
        RECT still = Auto_GetRect(view.m_hWnd);
        EXPECT_EQ(still.left, 10);
        EXPECT_EQ(still.right, 200);
    }
    EXPECT_FALSE(view.Move(nullptr));
}

// Up and Down are announced with WM_HYPERTEXT_ACTIVATE before the key itself goes to the parent,
// on press and on release. Left goes on without it, and a scroll by a line gives the announcement
// alone. WM_COMMAND stops at the host.
TEST_F(TextViews, TheHtmlHostPassesItsMessagesOnAsItsTableSays)
{
    CTextXMLViewWnd &view = MakeXml();
    HWND host = view.m_hWnd;
    // Sending waits for the answer, so a local header will do; the parent must receive this same
    // address.
    NMHDR hdr{view.GetHtmlWindow(), 0, NM_HOTSPOT};
    EXPECT_EQ(SendMessageW(host, WM_NOTIFY, 0, LPARAM(&hdr)), kNotifyAnswer);
    EXPECT_EQ(SendMessageW(host, WM_KEYDOWN, VK_UP, 0x11), kKeyAnswer);
    SendMessageW(host, WM_KEYUP, VK_DOWN, 0x22);
    SendMessageW(host, WM_KEYDOWN, VK_LEFT, 0x33);
    SendMessageW(host, WM_VSCROLL, SB_LINEDOWN, 0);
    // The parent hears the tap and answers 0, yet the sender gets 1: this answer is the host's
    // own.
    EXPECT_EQ(SendMessageW(host, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 5)), 1);
    EXPECT_EQ(SendMessageW(host, WM_ACTIVATE, WA_ACTIVE, 0), 0);
    SendMessageW(host, WM_COMMAND, 1234, 0);

    const std::vector<Heard> expected = {
        {WM_MMS_HTMLVIEW_NOTIFY, 0, LPARAM(&hdr), u""},
        {WM_HYPERTEXT_ACTIVATE, 2, 1, u""},
        {WM_KEYDOWN, VK_UP, 0x11, u""},
        {WM_HYPERTEXT_ACTIVATE, 2, 1, u""},
        {WM_KEYUP, VK_DOWN, 0x22, u""},
        {WM_KEYDOWN, VK_LEFT, 0x33, u""},
        {WM_HYPERTEXT_ACTIVATE, 2, 1, u""},
        {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 5), u""},
    };
    // Fatal, since the loop reads both lists by the same index.
    ASSERT_EQ(g_heard.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_heard[i].msg, expected[i].msg);
        EXPECT_EQ(g_heard[i].wParam, expected[i].wParam);
        EXPECT_EQ(g_heard[i].lParam, expected[i].lParam);
    }

    // The focus goes on to the view's page.
    SetFocus(host);
    EXPECT_EQ(GetFocus(), Page());
}

TEST_F(TextViews, ArrowsAndTapsOnTheHtmlPageReachTheHostFirst)
{
    device.WriteFile("My Documents/a.htm", "<p>hello</p>");
    CTextXMLViewWnd &view = MakeXml();
    view.SetContent(u"\\My Documents\\a.htm");
    RECT room{10, 20, 200, 120};
    view.Move(&room);
    view.Start();
    // Starting the view has told the parent its folder; only the keys and the tap are to be
    // counted below.
    g_heard.clear();

    SetFocus(view.m_hWnd);
    Auto_KeyPress(VK_DOWN);
    // Leaves no trace in the expected list: the arrows are passed on from the page, this key is
    // not.
    Auto_KeyPress(VK_RETURN);
    Auto_Click(Page());
    Auto_RunUntilIdle();
    std::vector<UINT> keysAndTap = {WM_HYPERTEXT_ACTIVATE, WM_KEYDOWN, WM_HYPERTEXT_ACTIVATE, WM_KEYUP,
                                    WM_LBUTTONDOWN};
    EXPECT_EQ(Messages(), keysAndTap);
    // Index 0 holds the announcement that comes before the key.
    EXPECT_EQ(g_heard[1].wParam, WPARAM(VK_DOWN));

    // The page's link notifications stop at the page; others go on to the
    // page's own procedure.
    NMHDR hotspot{Page(), 0, NM_HOTSPOT};
    NMHDR menu{Page(), 0, NM_CONTEXTMENU};
    NMHDR other{Page(), 0, NM_HOTSPOT + 1};
    // The answer 1 marks a notification stopped at the page, which both codes must give. The 0
    // below shows one that went further.
    EXPECT_EQ(SendMessageW(Page(), WM_NOTIFY, 0, LPARAM(&hotspot)), 1);
    EXPECT_EQ(SendMessageW(Page(), WM_NOTIFY, 0, LPARAM(&menu)), 1);
    EXPECT_EQ(SendMessageW(Page(), WM_NOTIFY, 0, LPARAM(&other)), 0);
}

TEST_F(TextViews, TheHypertextHostShowsItsContentInItsControl)
{
    CTextHyperViewWnd &view = MakeHyper();
    CHyperTextCtrl *control = view.GetControl();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(Auto_GetClass(view.m_hWnd), u"CTextHyperViewWnd");
    EXPECT_EQ(GetParent(control->m_hWnd), view.m_hWnd);
    // The scroll bar bits are masked out, so the check does not depend on whether the control has
    // scroll bars at this moment.
    EXPECT_EQ(Auto_GetStyle(control->m_hWnd) & ~DWORD(WS_VSCROLL | WS_HSCROLL), 0x5000001Fu);
    RECT parked = Auto_GetRect(view.m_hWnd);
    EXPECT_EQ(parked.left, -1);
    EXPECT_EQ(parked.right, 0);

    // A colour has red in its low byte, so 0x0000FF is red text; the pixel count below looks for
    // it. The two calls that follow carry no text, are refused and leave "hello" in place.
    EXPECT_TRUE(view.SetContent(u"hello", 0x0000FF, 0xFFFFFF, 10));
    EXPECT_FALSE(view.SetContent(u"", 0, 0, 12));
    EXPECT_FALSE(view.SetContent(nullptr, 0, 0, 12));
    EXPECT_EQ(S(view.GetText()), u"hello");
    // The host keeps the text but its control does not have it yet. It gets there on Start, as the
    // same check further down shows.
    EXPECT_TRUE(control->GetLinks().GetText().IsEmpty());

    // As the player does: content, move, show.
    RECT room{0, 200, 240, 260};
    EXPECT_TRUE(view.Move(&room, 1));
    EXPECT_TRUE(view.Start());
    EXPECT_EQ(S(control->GetLinks().GetText()), u"hello");
    RECT host = Auto_GetRect(view.m_hWnd);
    RECT inner = Auto_GetRect(control->m_hWnd);
    EXPECT_EQ(host.top, 200);
    EXPECT_EQ(host.bottom, 260);
    EXPECT_EQ(inner.left, host.left);
    EXPECT_EQ(inner.top, host.top);
    EXPECT_EQ(inner.right, host.right);
    EXPECT_EQ(inner.bottom, host.bottom);

    // On the screen the text shows in its colour where the host now is.
    Auto_RunUntilIdle();
    // Painting has to be finished first, hence the run until idle; the pixels would otherwise be
    // read before the text is drawn.
    std::string shot = device.Root() + "/hypertext-host.png";
    ASSERT_TRUE(Auto_SaveScreenshot(shot.c_str()));
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x) {
            COLORREF c = Auto_GetScreenPixel(x, y);
            // The limits leave some room for glyph edges that are blended with the white ground.
            bool red = GetRValue(c) > 200 && GetGValue(c) < 80 && GetBValue(c) < 80;
            (y >= 200 && y < 260 ? inside : outside) += red;
        }
    // The host covers the full width and the rows 200 to 259, so the row alone decides whether a
    // pixel is inside. Red outside would mean text drawn at an old place.
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);

    // Empties both the text kept by the host and the one shown in the control.
    view.Clear();
    EXPECT_TRUE(view.GetText().IsEmpty());
    EXPECT_TRUE(control->GetLinks().GetText().IsEmpty());
}

TEST_F(TextViews, TheHypertextHostPassesItsMessagesOnAsItsTableSays)
{
    CTextHyperViewWnd &view = MakeHyper();
    HWND host = view.m_hWnd;
    // A link message is sent on to the parent and its answer is returned to the sender, so the
    // control learns what the parent decided.
    EXPECT_EQ(SendMessageW(host, WM_HYPERTEXT_LINK, 0x10, 0x20), kLinkAnswer);
    EXPECT_EQ(SendMessageW(host, WM_HYPERTEXT_FOCUS, 0x30, 0), kLinkAnswer);
    // With wParam 2 the activation goes on to the parent. The value 1, tried further down, stays
    // with the control.
    SendMessageW(host, WM_HYPERTEXT_ACTIVATE, 2, 1);
    EXPECT_EQ(SendMessageW(host, WM_KEYDOWN, VK_DOWN, 0x40), kKeyAnswer);
    EXPECT_EQ(SendMessageW(host, WM_KEYUP, VK_DOWN, 0x50), kKeyAnswer);
    EXPECT_EQ(SendMessageW(host, WM_ACTIVATE, WA_ACTIVE, 0), 0);
    SendMessageW(host, WM_HYPERTEXT_CLICK, 0, 0x60);
    EXPECT_EQ(g_heard.size(), 5u);  // the click is posted
    Auto_RunUntilIdle();

    // The click comes last since it waits in the queue until the message loop runs, while the
    // others are delivered within their calls.
    const std::vector<Heard> expected = {
        {WM_HYPERTEXT_LINK, 0x10, 0x20, u""},  {WM_HYPERTEXT_FOCUS, 0x30, 0, u""},
        {WM_HYPERTEXT_ACTIVATE, 2, 1, u""},     {WM_KEYDOWN, VK_DOWN, 0x40, u""},
        {WM_KEYUP, VK_DOWN, 0x50, u""},         {WM_HYPERTEXT_CLICK, 0, 0x60, u""},
    };
    ASSERT_EQ(g_heard.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_heard[i].msg, expected[i].msg);
        EXPECT_EQ(g_heard[i].wParam, expected[i].wParam);
        EXPECT_EQ(g_heard[i].lParam, expected[i].lParam);
    }

    // Activating with wParam 1 goes to the control, which activates its
    // focused link: the parent hears the link, not the activation.
    view.SetContent(u"see www.example.com", 0, 0xFFFFFF, 12);
    RECT room{0, 0, 240, 100};
    view.Move(&room, 0);
    view.Start();
    Auto_RunUntilIdle();
    // The address is found as a link in the plain text, and being the only one it has the focus
    // once the view has started.
    EXPECT_TRUE(view.HasFocusedLink());
    // Showing the text may already have told the parent of the link; the first entry must now come
    // from the activation.
    g_heard.clear();
    SendMessageW(host, WM_HYPERTEXT_ACTIVATE, 1, 0);
    // Fatal, as the next line reads the first entry.
    ASSERT_FALSE(g_heard.empty());
    EXPECT_EQ(g_heard[0].msg, UINT(WM_HYPERTEXT_LINK));
    for (const Heard &h : g_heard)
        EXPECT_NE(h.msg, UINT(WM_HYPERTEXT_ACTIVATE));

    SetFocus(host);
    EXPECT_EQ(GetFocus(), view.GetControl()->m_hWnd);
}

// One call measures the same text twice, at 80 and at 2000 pixels. At the wide limit it fits on
// one line that is wider than 80, so at the narrow one it has to wrap and becomes taller.
TEST_F(TextViews, MeasureFillsBothSizesAtTheirWidths)
{
    CTextHyperViewWnd &view = MakeHyper();
    CString text(u"a text long enough to need more than one line at the narrow width");
    HT_MEASURE narrow{};
    HT_MEASURE wide{};
    ASSERT_TRUE(view.Measure(text, 12, 80, 2000, &narrow, &wide));
    EXPECT_GT(narrow.widest, 0);
    EXPECT_LE(narrow.widest, 80);
    EXPECT_FALSE(narrow.singleLine);
    EXPECT_GT(wide.widest, 80);
    EXPECT_TRUE(wide.singleLine);
    EXPECT_GT(narrow.height, wide.height);

    // Without a control there is nothing to measure with; the answers that
    // need none stay neutral.
    CTextHyperViewWnd bare;
    // Without Create there is no control, so measuring, moving and starting fail. The two
    // questions below are answered TRUE all the same.
    EXPECT_FALSE(bare.Measure(text, 12, 80, 200, &narrow, &wide));
    EXPECT_TRUE(bare.IsFinished());
    EXPECT_TRUE(bare.HasFocusedLink());
    RECT room{0, 0, 10, 10};
    EXPECT_FALSE(bare.Move(&room, 0));
    EXPECT_FALSE(bare.Start());
    CTextXMLViewWnd bareXml;
    // The HTML host succeeds here without any window, so its measuring does not depend on one. It
    // also differs in reporting no focused link where the hypertext host reports one.
    EXPECT_TRUE(bareXml.Measure(text, 12, 80, 200, &narrow, &wide));
    EXPECT_TRUE(bareXml.IsFinished());
    EXPECT_FALSE(bareXml.HasFocusedLink());
    EXPECT_FALSE(bareXml.Move(&room));
}

}  // namespace text_views_tests
