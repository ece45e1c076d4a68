// The HTML view: the window and its page child, what a document shows, the
// pages it refuses, taps, holds and keys as the parent hears them, and that a
// document never makes the view reach out of the device.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../dialogs/DialogFixture.h"
#include "platform/htmlview.h"
#include "platform/loader.h"

using namespace dlgtest;
using namespace wmtest;

namespace {

// A notification as the parent heard it, copied out of its record.
struct Heard {
    UINT code = 0;
    HWND from = nullptr;
    UINT_PTR id = 0;
    std::string target;  // NM_HOTSPOT
    std::string data;
    // Starts at a value no test expects, so a cookie of 0 must have come from a notification.
    DWORD cookie = 0xFFFF;
    POINT pt{};  // NM_CONTEXTMENU
    std::u16string href;
    std::u16string name;
};

// Filled by ParentProc in order of arrival and emptied in SetUp, so indexes count from the start
// of a test.
std::vector<Heard> g_heard;
// The parent destroys the view it hears from.
bool g_destroyOnNotify = false;

// Records each WM_NOTIFY in g_heard and passes other messages on. The copy is finished before the
// sender may be destroyed, so tests can inspect it after the view is gone.
LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != WM_NOTIFY)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    const auto &hdr = *reinterpret_cast<const NMHDR *>(lParam);
    Heard h;
    h.code = hdr.code;
    h.from = hdr.hwndFrom;
    h.id = hdr.idFrom;
    // Both records begin with an NMHDR, and its code tells which larger record the pointer really
    // leads to. Casting before checking the code would read fields that are not there.
    if (hdr.code == NM_HOTSPOT) {
        const auto &nm = reinterpret_cast<const NM_HTMLVIEW &>(hdr);
        h.target = nm.szTarget;
        h.data = nm.szData;
        h.cookie = nm.dwCookie;
    } else if (hdr.code == NM_CONTEXTMENU) {
        const auto &nm = reinterpret_cast<const NM_HTMLCONTEXT &>(hdr);
        h.pt = nm.pt;
        h.href = nm.szLinkHREF;
        h.name = nm.szLinkName;
        h.cookie = nm.dwImageCookie;
    }
    g_heard.push_back(h);
    if (g_destroyOnNotify)
        DestroyWindow(hdr.hwndFrom);
    return 0;
}

const LPCWSTR kParentClass = u"HtmlViewTestParent";
constexpr int kViewId = 12;
constexpr DWORD kViewStyle = 0x5000000A;
const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kWhite = RGB(255, 255, 255);

// Reads at most 259 characters plus the terminator. Longer text is cut.
std::u16string GetText(HWND hwnd)
{
    char16_t buffer[260] = {};
    GetWindowTextW(hwnd, buffer, 260);
    return buffer;
}

// Counts a colour in a strip one pixel high. The right end is exclusive, so a full row gives right
// - left.
int CountRow(COLORREF c, int y, int left, int right)
{
    return CountOnScreen(c, RECT{left, y, right, y + 1});
}

// Sets up what a view needs: a parent class that records notifications, the view's library, and
// the control initialised from it. MakeView, then ShowPage or Navigate, is the usual path, and the
// tests read the result through the Auto_ functions, the screen or g_heard.
class HtmlViewTest : public WmTest {
protected:
    void SetUp() override
    {
        WmTest::SetUp();
        // The globals outlive a test, so what the last one heard, and its wish to destroy the
        // view, are cleared here.
        g_heard.clear();
        g_destroyOnNotify = false;
        WNDCLASSW wc{};
        wc.lpfnWndProc = ParentProc;
        wc.hInstance = kInstance;
        wc.lpszClassName = kParentClass;
        ASSERT_NE(RegisterClassW(&wc), 0);
        m_module = LoadLibraryW(u"htmlview.dll");
        ASSERT_NE(m_module, nullptr);
        // The function is looked up by ordinal: the number travels in the place of the name
        // pointer, as GetProcAddress allows.
        auto init = ProcAs<PFN_InitHTMLControl>(
            GetProcAddressW(m_module, reinterpret_cast<LPCWSTR>(uintptr_t(HTMLVIEW_ORDINAL_INITHTMLCONTROL))));
        ASSERT_NE(init, nullptr);
        ASSERT_TRUE(init(kInstance));
    }

    void TearDown() override
    {
        // The base class finishes first, while the parent class is still registered and the view's
        // library still loaded. Freeing the library under a live window would leave its procedure
        // pointing at unloaded code.
        WmTest::TearDown();
        UnregisterClassW(kParentClass, kInstance);
        FreeLibrary(m_module);
    }

    // A view of 96-dpi size cx x cy, scaled to the screen's DPI, filling a
    // visible top-level parent.
    HWND MakeView(int dpi = 96, int cx = 200, int cy = 160)
    {
        // The screen is set before any window is made. At 192 dpi it is 480 x 640, and the default
        // view of 200 x 160 becomes 400 x 320, so a page has the same room at either density.
        Auto_SetScreen(240 * dpi / 96, 320 * dpi / 96, dpi);
        int w = cx * dpi / 96;
        int h = cy * dpi / 96;
        m_parent = CreateWindowExW(0, kParentClass, u"", WS_POPUP | WS_VISIBLE, 10, 20, w, h, nullptr, nullptr,
                                   kInstance, nullptr);
        EXPECT_NE(m_parent, nullptr);
        m_windows.push_back(m_parent);
        // For a child window the menu argument carries its identifier, which comes back as idFrom
        // in the notifications.
        HWND view = CreateWindowExW(0, DISPLAYCLASS, nullptr, kViewStyle, 0, 0, w, h, m_parent,
                                    HMENU(intptr_t(kViewId)), kInstance, nullptr);
        EXPECT_NE(view, nullptr);
        Pump();
        return view;
    }

    void Navigate(HWND view, const std::u16string &url)
    {
        // SendMessageW returns after the view has handled the message, so the string outlives its
        // use there. The pump then runs whatever was queued.
        SendMessageW(view, DTM_NAVIGATE, 0x200, LPARAM(url.c_str()));
        Pump();
    }

    // Writes the page into the device and shows it.
    void ShowPage(HWND view, const std::string &html)
    {
        // Each page overwrites the same file, so a view showing several pages in turn gets the
        // same URL each time.
        device.WriteFile("My Documents/page.htm", html);
        Navigate(view, u"file://\\My Documents\\page.htm");
    }

    static HWND PageOf(HWND view) { return GetWindow(view, GW_CHILD); }

    // Expects exactly one link. It returns a value, so it cannot use ASSERT, and with no links it
    // hands back an empty record instead of indexing past the end.
    static AUTO_HTML_LINK OnlyLink(HWND view)
    {
        std::vector<AUTO_HTML_LINK> links = Auto_HtmlGetLinks(view);
        EXPECT_EQ(links.size(), 1u);
        return links.empty() ? AUTO_HTML_LINK{} : links[0];
    }

    HMODULE m_module = nullptr;
    HWND m_parent = nullptr;
};

TEST_F(HtmlViewTest, TheViewMakesItsPageChildAtOnceAndHandsItTheFocus)
{
    HWND view = MakeView();
    HWND page = PageOf(view);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Auto_GetClass(page), std::u16string(HTMLVIEW_PAGECLASS));
    RECT viewRect = Auto_GetRect(view);
    RECT pageRect = Auto_GetRect(page);
    EXPECT_EQ(pageRect.left, viewRect.left);
    EXPECT_EQ(pageRect.top, viewRect.top);
    EXPECT_EQ(pageRect.right, viewRect.right);
    EXPECT_EQ(pageRect.bottom, viewRect.bottom);

    // The focus is given to the view but must end up on the page child, where the key tests need
    // it.
    SetFocus(view);
    EXPECT_EQ(GetFocus(), page);

    // The page follows the view's size.
    MoveWindow(view, 0, 0, 120, 90, TRUE);
    pageRect = Auto_GetRect(page);
    EXPECT_EQ(pageRect.right - pageRect.left, 120);
    EXPECT_EQ(pageRect.bottom - pageRect.top, 90);

    // Other messages of the view's range answer 0 and show nothing.
    EXPECT_EQ(SendMessageW(view, WM_USER + 125, 1, 0), 0);
    EXPECT_EQ(Auto_HtmlGetText(view), u"");
}

// Messages SubclassProc has seen, in order.
std::vector<UINT> g_subclassSaw;

// Notes each message and passes it to the procedure kept in the window's user data, which must
// therefore be stored before this one is installed.
LRESULT SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    g_subclassSaw.push_back(msg);
    auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return CallWindowProcW(previous, hwnd, msg, wParam, lParam);
}

TEST_F(HtmlViewTest, ASubclassedPageStillTellsTheParentOfATap)
{
    HWND view = MakeView();
    HWND page = PageOf(view);
    // Saved first: the next call already makes SubclassProc the receiver, and it would find no
    // previous procedure to call.
    SetWindowLongPtrW(page, GWLP_USERDATA, GetWindowLongPtrW(page, GWLP_WNDPROC));
    SetWindowLongPtrW(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc));
    g_subclassSaw.clear();
    ShowPage(view, "<a href=\"x.htm\">x</a>");
    Auto_ClickAt(Centre(OnlyLink(view).screen));
    EXPECT_NE(std::find(g_subclassSaw.begin(), g_subclassSaw.end(), UINT(WM_LBUTTONDOWN)), g_subclassSaw.end());
    // The tap has to pass through the subclass and still reach the parent exactly once.
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].target, "x.htm");
}

TEST_F(HtmlViewTest, ADocumentShowsItsTextAndLinksAsTheRulesOfLayoutSay)
{
    struct Case {
        const char *name;
        // A std::string because the byte-order mark case contains NUL bytes. It gives its length
        // of 10 explicitly, or the text would end at the first NUL.
        std::string html;
        std::u16string text;
    } cases[] = {
        {"blocks and line breaks", "<p>a</p><div>b</div>c<br>d<br><br>e<ul><li>f</li><li>g</li></ul><h4>h</h4>i",
         u"a\r\nb\r\nc\r\nd\r\n\r\ne\r\nf\r\ng\r\nh\r\ni"},
        {"white space collapses outside pre", "<p>  one \n\t two  <b> three </b></p>", u"one two three"},
        {"pre keeps it", "<pre>x  y\n  z</pre>after", u"x  y\r\n  z\r\nafter"},
        {"hidden parts", "<html><head><title>T</title><style>p{}</style></head><body>v<script>w('s')</script>"
                         "<object>o</object>w</body></html>",
         u"vw"},
        {"images show their alternative text", "see <img src=\"x.png\" alt=\"cat\"> and <img src=\"y.png\">",
         u"see [cat] and"},
        {"entities", "a&amp;b&nbsp;c&lt;", u"a&b\u00A0c<"},
        {"malformed markup is recovered", "<div><p>one<b>two</div>three</i><table><tr><td>x<tr><td>y",
         u"onetwo\r\nthree\r\nx\r\ny"},
        {"UTF-8 without a declaration", "caf\xC3\xA9", u"caf\u00E9"},
        {"a meta tag's encoding", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
                                  "caf\xE9 \x80",
         u"caf\u00E9 \u20AC"},
        {"a byte-order mark's encoding", std::string("\xFF\xFE<\0b\0>\0\xE9\0", 10), u"\u00E9"},
    };
    // One view serves the whole table, so each page must also replace the text of the one before.
    HWND view = MakeView();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShowPage(view, c.html);
        EXPECT_EQ(Auto_HtmlGetText(view), c.text);
    }

    ShowPage(view, "<p>Go <a href=\"one.htm\">first <b>bold</b></a> then <a href=\"mailto:a@b.c\">mail</a>"
                   " <a name=\"anchor\">no link</a></p>");
    std::vector<AUTO_HTML_LINK> links = Auto_HtmlGetLinks(view);
    // The page has three anchors, but the one with just a name does not count as a link.
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].href, u"one.htm");
    EXPECT_EQ(links[0].text, u"first bold");
    EXPECT_EQ(links[1].href, u"mailto:a@b.c");
    EXPECT_EQ(links[1].text, u"mail");
    // Both links fit on one line, so their screen rectangles must follow each other from left to
    // right.
    EXPECT_LT(links[0].screen.right, links[1].screen.left);
}

TEST_F(HtmlViewTest, OnlyADeviceFileOfAtMostFourMegabytesIsShown)
{
    HWND view = MakeView();
    device.WriteFile("My Documents/a.htm", "<p>shown</p>");
    // A little over 5 MB, clearly beyond the limit, with text that would show if the page were
    // accepted.
    device.WriteFile("My Documents/big.htm", "<p>big</p>" + std::string(5 * 1024 * 1024, 'x'));
    const std::string edge = "<p>edge</p><!--";
    // Makes the file exactly 4 MB. The opening is 15 characters and the closing 3, so 4194304 - 18
    // dashes go between them. They sit inside a comment, which leaves "edge" as the text.
    device.WriteFile("My Documents/edge.htm", edge + std::string(4 * 1024 * 1024 - edge.size() - 3, '-') + "-->");
    struct Case {
        std::u16string url;
        std::u16string text;
    } cases[] = {
        {u"file://\\My Documents\\a.htm", u"shown"},
        {u"http://127.0.0.1/a.htm", u""},
        {u"/My Documents/a.htm", u"shown"},
        {u"file://\\My Documents\\missing.htm", u""},
        {u"\\My Documents\\a.htm", u"shown"},
        {u"file://\\My Documents\\big.htm", u""},
        {u"file://\\My Documents\\edge.htm", u"edge"},
        {u"FILE:///My Documents/a.htm", u"shown"},
        {u"My Documents\\a.htm", u""},
    };
    std::vector<std::u16string> asked;
    // Every URL that must show nothing comes right after one that shows a page, so text left over
    // from the earlier page would be noticed.
    for (const Case &c : cases) {
        // Copying character by character narrows the URL correctly because these URLs are plain
        // ASCII.
        SCOPED_TRACE(std::string(c.url.begin(), c.url.end()));
        Navigate(view, c.url);
        asked.push_back(c.url);
        EXPECT_EQ(Auto_HtmlGetText(view), c.text);
        // The window text takes the URL even when the page is refused.
        EXPECT_EQ(GetText(view), c.url);
    }
    // Refused URLs are recorded too, in the order they were asked for.
    EXPECT_EQ(Auto_HtmlGetNavigations(view), asked);
}

TEST_F(HtmlViewTest, ALinkIsUnderlinedBlueAndScriptTextNeverShowsAtBothDensities)
{
    const std::string html = "<p>plain <a href=\"x.htm\">linked words</a></p>"
                             "<script>document.write('SCRIPTED')</script><p><b>bold</b> <i>italic</i></p>";
    int heights[2] = {};
    const int dpis[] = {96, 192};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(dpis[i]);
        HWND view = MakeView(dpis[i]);
        ShowPage(view, html);
        EXPECT_EQ(Auto_HtmlGetText(view), u"plain linked words\r\nbold italic");
        RECT link = OnlyLink(view).screen;
        // Kept per density, to be compared once both passes are done.
        heights[i] = link.bottom - link.top;
        int width = link.right - link.left;
        ASSERT_GT(width, 0);
        EXPECT_GT(CountOnScreen(kBlue, link), 0);

        // The underline: a row of the link's cell below the letters that is
        // blue from end to end.
        int underline = -1;
        // Searches upwards from the bottom row to the middle of the cell and stops at the first
        // row that is blue throughout. If there is none, underline stays -1 and the check below
        // fails.
        for (int y = link.bottom - 1; y > (link.top + link.bottom) / 2 && underline < 0; --y)
            if (CountRow(kBlue, y, link.left, link.right) >= width - 1)
                underline = y;
        EXPECT_GE(underline, 0);

        // The plain words before the link are drawn, and not in blue.
        RECT plain{ClientOnScreen(view).left, link.top, link.left - 1, link.bottom};
        EXPECT_EQ(CountOnScreen(kBlue, plain), 0);
        // Fewer white pixels than the area means that something was drawn there.
        EXPECT_LT(CountOnScreen(kWhite, plain), (plain.right - plain.left) * (plain.bottom - plain.top));

        if (dpis[i] == 96) {
            std::string path = ::testing::TempDir() + "htmlview.png";
            ASSERT_TRUE(Auto_SaveScreenshot(path.c_str()));
            EXPECT_GT(std::filesystem::file_size(path), 0u);
        }
        // The next pass changes the screen and makes a new parent, so this one is removed before
        // m_parent is overwritten.
        DestroyWindow(m_parent);
    }
    // Twice the density should double the line height. The 2 pixels allow for rounding of font
    // sizes.
    EXPECT_NEAR(heights[1], 2 * heights[0], 2);
}

TEST_F(HtmlViewTest, TextWrapsWhereAnEditOfTheSameWidthWrapsAtBothDensities)
{
    std::string words;
    // The numbers run from 0 to 1443, so the words differ in length and lines break at uneven
    // places.
    for (int i = 0; i < 40; ++i)
        words += "word" + std::to_string(i * 37) + " ";
    // Wider than a line, so it must be broken inside the word, and both controls have to do that
    // alike.
    words += "Averyveryverylongwordthatcannotfitonasinglelineofthisnarrowview";
    for (int dpi : {96, 192}) {
        SCOPED_TRACE(dpi);
        HWND view = MakeView(dpi, 120, 100);
        ShowPage(view, "<p>" + words + "</p>");
        HWND page = PageOf(view);
        // The scroll bar takes width from the text, so the comparison with an edit that has one
        // holds only if the page has one too.
        ASSERT_TRUE(GetWindowLongW(page, GWL_STYLE) & WS_VSCROLL);
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        ASSERT_TRUE(GetScrollInfo(page, SB_VERT, &info));

        RECT client{};
        GetClientRect(page, &client);
        std::u16string text(words.begin(), words.end());
        // As wide as the view and with its own vertical scroll bar, so that its text area should
        // match the page's.
        HWND edit = CreateWindowExW(0, u"Edit", text.c_str(), WS_CHILD | ES_MULTILINE | WS_VSCROLL, 0, 0,
                                    Auto_GetRect(view).right - Auto_GetRect(view).left, 100, m_parent, nullptr,
                                    kInstance, nullptr);
        ASSERT_NE(edit, nullptr);
        RECT editClient{};
        GetClientRect(edit, &editClient);
        // With different client widths the line counts could not be compared, so the pass stops
        // here.
        ASSERT_EQ(editClient.right, client.right);
        // The page scrolls by lines and nMax is the index of the last one, so nMax + 1 is the
        // number of lines.
        EXPECT_EQ(info.nMax + 1, SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
        EXPECT_GT(info.nMax + 1, 4);

        // Words of mixed styles wrap inside the page too: each link's first
        // line stays within it, and they take several lines.
        std::string mixed = "<p>";
        for (int i = 0; i < 12; ++i)
            mixed += "<b>bold" + std::to_string(i) + "</b> <i>slanted</i> <a href=\"l.htm\">link" +
                     std::to_string(i) + "</a> ";
        ShowPage(view, mixed + "</p>");
        RECT inside = ClientOnScreen(page);
        // Links on the same line share a top, so the size of this set is the number of lines on
        // which links begin.
        std::set<LONG> tops;
        for (const AUTO_HTML_LINK &link : Auto_HtmlGetLinks(view)) {
            EXPECT_GE(link.screen.left, inside.left);
            EXPECT_LE(link.screen.right, inside.right);
            tops.insert(link.screen.top);
        }
        EXPECT_GT(tops.size(), 3u);
        DestroyWindow(m_parent);
    }

    // A page that fits has no bar.
    HWND view = MakeView();
    ShowPage(view, "<p>short</p>");
    EXPECT_FALSE(GetWindowLongW(PageOf(view), GWL_STYLE) & WS_VSCROLL);
}

TEST_F(HtmlViewTest, ATapOrAHoldOnALinkIsToldToTheParentAndNothingIsFollowed)
{
    HWND view = MakeView();
    // The accented letters are written as UTF-8 bytes. A tap reports them as the same bytes, while
    // a hold reports them as UTF-16.
    ShowPage(view, "<p>Read <a href=\"caf\xC3\xA9/\xC3\xBC.htm\">the caf\xC3\xA9 page</a> now</p>");
    RECT link = OnlyLink(view).screen;
    POINT centre = Centre(link);

    Auto_ClickAt(centre);
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].code, UINT(NM_HOTSPOT));
    EXPECT_EQ(g_heard[0].from, view);
    EXPECT_EQ(g_heard[0].id, UINT_PTR(kViewId));
    EXPECT_EQ(g_heard[0].target, "caf\xC3\xA9/\xC3\xBC.htm");
    EXPECT_EQ(g_heard[0].data, "the caf\xC3\xA9 page");
    // Heard starts the cookie at 0xFFFF, so this 0 was really sent.
    EXPECT_EQ(g_heard[0].cookie, 0u);

    Auto_TapAndHold(centre);
    ASSERT_EQ(g_heard.size(), 2u);
    EXPECT_EQ(g_heard[1].code, UINT(NM_CONTEXTMENU));
    EXPECT_EQ(g_heard[1].from, view);
    // The hold reports its point in screen coordinates, the same ones the stylus was given.
    EXPECT_EQ(g_heard[1].pt.x, centre.x);
    EXPECT_EQ(g_heard[1].pt.y, centre.y);
    EXPECT_EQ(g_heard[1].href, u"caf\u00E9/\u00FC.htm");
    EXPECT_EQ(g_heard[1].name, u"the caf\u00E9 page");
    EXPECT_EQ(g_heard[1].cookie, 0u);

    // Off the link a tap says nothing and a hold names no link.
    POINT plain{ClientOnScreen(view).left + 4, centre.y};
    Auto_ClickAt(plain);
    // Still 2: the tap on plain text added nothing, while the hold that follows adds one.
    ASSERT_EQ(g_heard.size(), 2u);
    Auto_TapAndHold(plain);
    ASSERT_EQ(g_heard.size(), 3u);
    EXPECT_EQ(g_heard[2].code, UINT(NM_CONTEXTMENU));
    EXPECT_EQ(g_heard[2].href, u"");

    // The view stays on its page.
    EXPECT_EQ(Auto_HtmlGetNavigations(view), std::vector<std::u16string>{u"file://\\My Documents\\page.htm"});
    EXPECT_EQ(GetText(view), u"file://\\My Documents\\page.htm");

    // A parent may close the view on hearing of a tap or a hold.
    g_destroyOnNotify = true;
    // The parent destroys the view while the view is still handling the tap, so the view must not
    // touch its own state once the notification returns.
    Auto_ClickAt(centre);
    EXPECT_FALSE(IsWindow(view));
    // The flag stays set, so the hold on this second view ends in its destruction as well.
    view = MakeView();
    ShowPage(view, "<a href=\"x.htm\">x</a>");
    Auto_TapAndHold(Centre(OnlyLink(view).screen));
    EXPECT_FALSE(IsWindow(view));
    // Three from before, then one for the tap and one for the hold. Neither was told twice.
    EXPECT_EQ(g_heard.size(), 5u);
}

TEST_F(HtmlViewTest, UpAndDownMoveTheFocusedLinkOrScrollAndEnterTapsIt)
{
    // Two links on the first line, thirty lines without links, then one more link, so moving
    // between links and scrolling both occur.
    std::string html = "<p><a href=\"a.htm\">first</a> <a href=\"b.htm\">second</a></p>";
    for (int i = 0; i < 30; ++i)
        html += "<p>line " + std::to_string(i) + "</p>";
    html += "<p><a href=\"z.htm\">last</a></p>";
    HWND view = MakeView();
    ShowPage(view, html);
    SetFocus(view);
    HWND page = PageOf(view);
    // The targets of the taps so far. Holds are left out.
    auto hotspots = [] {
        std::vector<std::string> targets;
        for (const Heard &h : g_heard)
            if (h.code == NM_HOTSPOT)
                targets.push_back(h.target);
        return targets;
    };
    // The scroll position counts lines, so a step of 1 is one line of text.
    auto position = [page] {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_POS;
        GetScrollInfo(page, SB_VERT, &info);
        return info.nPos;
    };

    // Nothing focused: Enter does nothing.
    Auto_KeyPress(VK_RETURN);
    EXPECT_TRUE(hotspots().empty());

    RECT first = Auto_HtmlGetLinks(view)[0].screen;
    // The top row of the link's cell is blank before it has the focus, which makes any mark found
    // there afterwards part of the frame.
    EXPECT_EQ(CountRow(kWhite, first.top, first.left, first.right), first.right - first.left);
    Auto_KeyPress(VK_DOWN);
    // The dotted frame marks the focused link.
    EXPECT_LT(CountRow(kWhite, first.top, first.left, first.right), first.right - first.left);
    Auto_KeyPress(VK_RETURN);
    Auto_KeyPress(VK_DOWN);
    Auto_KeyPress(VK_RETURN);
    EXPECT_EQ(hotspots(), (std::vector<std::string>{"a.htm", "b.htm"}));
    // Both links were already in view, so moving the focus between them scrolled nothing.
    EXPECT_EQ(position(), 0);

    // No further link shows: Down scrolls a line, and Up scrolls back
    // before it reaches the first link again.
    Auto_KeyPress(VK_DOWN);
    EXPECT_EQ(position(), 1);
    Auto_KeyPress(VK_UP);
    EXPECT_EQ(position(), 0);
    // The page is back at the top, so this Up moves the focus from the second link to the first,
    // which Enter then confirms.
    Auto_KeyPress(VK_UP);
    Auto_KeyPress(VK_RETURN);
    EXPECT_EQ(hotspots().back(), "a.htm");
    EXPECT_EQ(position(), 0);

    // Down on until the last link comes into view and takes the focus.
    for (int i = 0; i < 40 && hotspots().back() != "z.htm"; ++i) {
        // Each round presses Down and then Enter, so the target of the last tap shows when the
        // focus has reached the final link. The limit of 40 rounds ends the loop if it never does.
        Auto_KeyPress(VK_DOWN);
        Auto_KeyPress(VK_RETURN);
    }
    EXPECT_EQ(hotspots().back(), "z.htm");
    // The last link lies below the thirty lines, so reaching it takes real scrolling.
    EXPECT_GT(position(), 10);
}

// A listening socket on the loopback, for as long as the object lives.
class Listener {
public:
    // Leaves the port at 0 in the address, so the system picks a free one, and getsockname then
    // tells which. If any step fails, m_port stays 0, which the test checks before going on.
    Listener()
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr *>(&address), size) != 0 || listen(m_fd, 4) != 0 ||
            getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            return;
        // Non-blocking, so that accept cannot hang if a connection vanishes between poll and
        // accept.
        fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_NONBLOCK);
        m_port = ntohs(address.sin_port);
    }
    ~Listener()
    {
        // The socket may exist although a later step of the constructor failed, so the descriptor
        // decides here and not the port.
        if (m_fd >= 0)
            close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    Listener(const Listener &) = delete;
    Listener &operator=(const Listener &) = delete;

    int Port() const { return m_port; }

    // Whether a connection is waiting, given a bounded time to arrive.
    bool Connected(int timeoutMs) const
    {
        pollfd p{m_fd, POLLIN, 0};
        // 0 means the time ran out and a negative value an error. Both count as no connection.
        if (poll(&p, 1, timeoutMs) <= 0)
            return false;
        int client = accept(m_fd, nullptr, nullptr);
        if (client < 0)
            return false;
        close(client);
        return true;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

TEST_F(HtmlViewTest, APageNeverReachesTheNetworkNorRunsItsScript)
{
    Listener listener;
    ASSERT_GT(listener.Port(), 0);
    // The addresses in the page lead to a socket that really listens, so an attempt to fetch one
    // would be seen.
    const std::string base = "http://127.0.0.1:" + std::to_string(listener.Port());
    HWND view = MakeView();
    // Each way a page can ask for something gets its own address: style sheet, script, image,
    // frame, an image made by script, and a link.
    ShowPage(view, "<html><head><link rel=\"stylesheet\" href=\"" + base + "/s.css\">"
                   "<script src=\"" + base + "/s.js\"></script></head><body>"
                   "<p>before <img src=\"" + base + "/i.png\" alt=\"pic\"></p>"
                   "<iframe src=\"" + base + "/f.htm\"></iframe>"
                   "<script>document.write('RAN'); new Image().src='" + base + "/x';</script>"
                   "<a href=\"" + base + "/link\">after</a></body></html>");
    RECT link = OnlyLink(view).screen;
    // The link is tapped and held as well, since following it would also open a connection.
    Auto_ClickAt(Centre(link));
    Auto_TapAndHold(Centre(link));

    std::u16string text = Auto_HtmlGetText(view);
    EXPECT_EQ(text.find(u"RAN"), std::u16string::npos);
    EXPECT_NE(text.find(u"before [pic]"), std::u16string::npos);
    // One wait at the end is enough: connections made earlier stay queued on the listening socket
    // until accepted.
    EXPECT_FALSE(listener.Connected(200));
    // The page itself is the single navigation, so neither the tap nor the frame added one.
    EXPECT_EQ(Auto_HtmlGetNavigations(view).size(), 1u);
}

}  // namespace
