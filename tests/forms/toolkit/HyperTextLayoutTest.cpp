// The hypertext control's layout: lines and breaks, wrapping, the second
// pass with the vertical bar, the text messages, the managed bars and their
// scrolling, and the automatic scroll.
#include "HyperTextFixtures.h"
#include "core/framework/UiUtils.h"

using namespace hypertext_fixtures;
using namespace toolkit_fixtures;

namespace {

// Lays out texts in a 200 by 100 box and compares lines, runs, bars and offsets with values worked
// out from the same font. Fit gives the number of characters that a width holds, and the tests
// derive the expected end of a line from it. Make replaces the fixture's control, so a reference
// from an earlier Make must not be used after the next one. The tests then scroll by messages or
// by advancing the clock, and read the result from the control, its bars and the parent's log.
constexpr DWORD kManaged = HTF_MANAGED_BARS;
const RECT kBox{0, 0, 200, 100};

std::u16string LineText(const CHyperTextCtrl &ctrl, const HT_LINE &line)
{
    // The last index belongs to the line, hence the + 1. Break characters are included, so
    // "a\r\nb" gives "a\r\n" and then "b".
    return S(ctrl.GetLinks().GetText().Mid(line.first, line.last - line.first + 1));
}

// Each word takes six characters, with its trailing space, and its fifth letter changes so that
// neighbouring words differ. Words(4) is 24 characters long with spaces at 5, 11, 17 and 23.
std::u16string Words(int count)
{
    std::u16string text;
    for (int i = 0; i < count; ++i)
        text += u"word" + std::u16string(1, char16_t(u'a' + i % 26)) + u" ";
    return text;
}

class HyperTextLayout : public HyperTextTest {};

TEST_F(HyperTextLayout, BreaksEndLinesAndAreNeverMeasured)
{
    // A carriage return followed by a line feed is one break, while the reverse order is two. A
    // break at the very end opens no further empty line, and an empty text has no lines at all.
    const struct {
        std::u16string text;
        std::vector<std::u16string> lines;
    } cases[] = {
        {u"a\r\nb", {u"a\r\n", u"b"}},
        {u"a\n\rb", {u"a\n", u"\r", u"b"}},
        {u"\r\n\r\n", {u"\r\n", u"\r\n"}},
        {u"", {}},
    };
    for (const auto &c : cases) {
        CHyperTextCtrl &ctrl = Make(kBox, HTS_WRAP, kManaged, c.text);
        std::vector<std::u16string> lines;
        for (const HT_LINE &line : ctrl.GetLines())
            lines.push_back(LineText(ctrl, line));
        EXPECT_EQ(lines, c.lines) << testing::PrintToString(c.text);
    }
    // A line that fits with its break keeps its last word.
    int width = 200 - 2 * Ui_ScaleForDpi(2, 96);
    // This is the longest row of x that fits between the margins. If the break after it counted
    // towards the width, the line would be split before its end.
    std::u16string fitting(size_t(Fit(std::u16string(200, u'x'), width)), u'x');
    CHyperTextCtrl &ctrl = Make(kBox, HTS_WRAP, kManaged, fitting + u"\r\nb");
    ASSERT_EQ(ctrl.GetLines().size(), 2u);
    EXPECT_EQ(LineText(ctrl, ctrl.GetLines()[0]), fitting + u"\r\n");
}

TEST_F(HyperTextLayout, WrappingAndTheSecondPassWithTheBar)
{
    int width = 200 - 2 * Ui_ScaleForDpi(2, 96);
    // A word wider than the control breaks where it stops fitting.
    std::u16string word(60, u'm');
    CHyperTextCtrl &ctrl = Make(kBox, HTS_WRAP, kManaged, word);
    ASSERT_GE(ctrl.GetLines().size(), 2u);
    // There is no space to wrap at, so the first line must hold exactly the characters that Fit
    // counts.
    EXPECT_EQ(ctrl.GetLines()[0].last + 1, Fit(word, width));
    // Words wrap after the white space before the word that does not fit.
    std::u16string words = Words(4);
    CHyperTextCtrl &wrapped = Make(kBox, HTS_WRAP, kManaged, words);
    int fit = Fit(words, width);
    // The search runs back from the last character that fits. If 20 characters fitted, it would
    // start at 19 and find the space at 17, so the first line would hold 18 characters.
    int expected = int(words.rfind(u' ', size_t(fit - 1))) + 1;
    EXPECT_EQ(wrapped.GetLines()[0].last + 1, fit < int(words.size()) ? expected : int(words.size()));

    // A text taller than the control is laid out again, narrower by the bar.
    std::u16string tall = Words(60);
    CHyperTextCtrl &barred = Make(kBox, HTS_WRAP | HTS_SCROLLBARS, kManaged, tall);
    EXPECT_TRUE(GetWindowLongW(barred.m_hWnd, GWL_STYLE) & WS_VSCROLL);
    // The bar takes its width out of the text area, so the first line must be worked out again
    // from what is left.
    int narrower = width - GetSystemMetrics(SM_CXVSCROLL);
    fit = Fit(tall, narrower);
    EXPECT_EQ(barred.GetLines()[0].last + 1, int(tall.rfind(u' ', size_t(fit - 1))) + 1);
    // Without managed bars no bar shows and the width stays.
    CHyperTextCtrl &plain = Make(kBox, HTS_WRAP | HTS_SCROLLBARS, 0, tall);
    EXPECT_FALSE(GetWindowLongW(plain.m_hWnd, GWL_STYLE) & WS_VSCROLL);
    fit = Fit(tall, width);
    EXPECT_EQ(plain.GetLines()[0].last + 1, int(tall.rfind(u' ', size_t(fit - 1))) + 1);
}

TEST_F(HyperTextLayout, CreationTakesTheParentsAreaAndAddsWrapAndBars)
{
    // These controls are locals, so they are destroyed before the fixture's TearDown destroys
    // their parent.
    CHyperTextCtrl orphan;
    EXPECT_FALSE(orphan.Create(nullptr, &kBox, WS_CHILD, 0));
    CHyperTextCtrl whole;
    ASSERT_TRUE(whole.Create(parent, nullptr, WS_CHILD | WS_VISIBLE, 0));
    RECT rect = Auto_GetRect(whole.m_hWnd);
    EXPECT_EQ(rect.right - rect.left, 240);
    EXPECT_EQ(rect.bottom - rect.top, 320);
    // Neither style was passed to Create, so both bits come from the control.
    EXPECT_EQ(GetWindowLongW(whole.m_hWnd, GWL_STYLE) & (HTS_WRAP | HTS_SCROLLBARS), HTS_WRAP | HTS_SCROLLBARS);
    EXPECT_EQ(Auto_GetClass(whole.m_hWnd), HYPERTEXT_CLASS);
}

TEST_F(HyperTextLayout, TextMessagesKeepTabsAsSpaces)
{
    CHyperTextCtrl &ctrl = Make(kBox, HTS_WRAP, kManaged, u"");
    WCHAR buffer[64] = u"x";
    EXPECT_EQ(::SendMessageW(ctrl.m_hWnd, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(buffer)), 0);
    EXPECT_TRUE(ctrl.GetLines().empty());
    EXPECT_TRUE(ctrl.GetRuns().empty());
    SetText(u"a\tb");
    // The tab has become eight spaces, which makes 1 + 8 + 1 characters. The stored text is the
    // expanded one, so the original tab cannot be read back.
    EXPECT_EQ(::SendMessageW(ctrl.m_hWnd, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(buffer)), 10);
    EXPECT_EQ(std::u16string(buffer), u"a        b");
    // The size includes the terminating null, so room for 4 returns 3 characters.
    EXPECT_EQ(::SendMessageW(ctrl.m_hWnd, WM_GETTEXT, 4, reinterpret_cast<LPARAM>(buffer)), 3);
    EXPECT_EQ(std::u16string(buffer), u"a  ");
    EXPECT_EQ(::SendMessageW(ctrl.m_hWnd, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 0);
    EXPECT_EQ(::SendMessageW(ctrl.m_hWnd, WM_GETTEXT, 64, 0), 0);
    EXPECT_EQ(::SendMessageW(ctrl.m_hWnd, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
}

TEST_F(HyperTextLayout, ManagedBarsFollowTheLayout)
{
    std::u16string tall = Words(60);
    CHyperTextCtrl &ctrl = Make(kBox, HTS_WRAP | HTS_SCROLLBARS, kManaged, tall);
    RECT client{};
    GetClientRect(ctrl.m_hWnd, &client);
    int lines = int(ctrl.GetLines().size());
    SCROLLINFO bar{sizeof bar, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(ctrl.m_hWnd, SB_VERT, &bar));
    EXPECT_EQ(bar.nMin, 0);
    EXPECT_EQ(bar.nMax, lines);
    // The page is the share of the lines that is visible, rounded down. Lines of 19 pixels in a
    // height of 100 would give a page of 5.
    EXPECT_EQ(int(bar.nPage), lines * client.bottom / ctrl.GetTotalHeight());
    EXPECT_EQ(ctrl.GetTotalHeight(), lines * LineHeight());
    // Only the lines that fit get runs.
    EXPECT_EQ(int(ctrl.GetRuns().size()), client.bottom / LineHeight());

    // Without wrapping (the creation always sets it) a wide line shows the
    // horizontal bar.
    std::u16string wide(80, u'w');
    CHyperTextCtrl &noWrap = Make(kBox, HTS_SCROLLBARS, kManaged, u"");
    // The style is changed before the text is set, because it is the layout of the new text that
    // must see it.
    SetWindowLongW(noWrap.m_hWnd, GWL_STYLE, GetWindowLongW(noWrap.m_hWnd, GWL_STYLE) & ~LONG(HTS_WRAP));
    SetText(wide + u"\r\nshort");
    ASSERT_TRUE(GetWindowLongW(noWrap.m_hWnd, GWL_STYLE) & WS_HSCROLL);
    GetClientRect(noWrap.m_hWnd, &client);
    ASSERT_TRUE(GetScrollInfo(noWrap.m_hWnd, SB_HORZ, &bar));
    int longest = 82;  // the first line with its break
    // The horizontal range is half as long again as the longest line: 82 + 41 = 123.
    EXPECT_EQ(bar.nMax, longest + longest / 2);
    EXPECT_EQ(int(bar.nPage), bar.nMax * client.right / noWrap.GetWidestLine());
}

TEST_F(HyperTextLayout, TheScrollTableAndItsNotifications)
{
    CHyperTextCtrl &ctrl = Make(kBox, HTS_WRAP | HTS_SCROLLBARS, kManaged, Words(60));
    HWND hwnd = ctrl.m_hWnd;
    SCROLLINFO bar{sizeof bar, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(hwnd, SB_VERT, &bar);
    int page = int(bar.nPage);
    // A bar's highest position is its maximum less the page plus one. With a maximum of 20 and a
    // page of 5 the last position is 16.
    int last = bar.nMax - (page - 1);
    // Empties the log before each request, so the events seen afterwards belong to that request
    // alone. It also checks that the message returns nonzero exactly when the parent was told
    // something.
    auto scroll = [&](WPARAM request) {
        hypertext_fixtures::Log().events.clear();
        LRESULT result = ::SendMessageW(hwnd, WM_VSCROLL, request, 0);
        EXPECT_EQ(result != 0, !Events().empty());
        return GetScrollPos(hwnd, SB_VERT);
    };
    EXPECT_EQ(scroll(SB_LINEUP), 0) << "at the top";
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(scroll(SB_LINEDOWN), 1);
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].msg, UINT(WM_HYPERTEXT_ACTIVATE));
    EXPECT_EQ(Events()[0].wParam, 2u);
    EXPECT_EQ(Events()[0].lParam, 1);
    // Runs exist for visible lines only, so after one step down the first row of runs starts with
    // the second line.
    EXPECT_EQ(ctrl.GetRuns()[0].front().firstChar, ctrl.GetLines()[1].first);
    EXPECT_EQ(scroll(SB_PAGEDOWN), std::min(1 + page, last));
    // Getting back to 1 needs a text long enough that the page down before it was not cut short at
    // the last position.
    EXPECT_EQ(scroll(SB_PAGEUP), 1);
    EXPECT_EQ(scroll(MAKEWPARAM(SB_THUMBTRACK, 3)), 3);
    // A tracked position beyond the end is held to the last one.
    EXPECT_EQ(scroll(MAKEWPARAM(SB_THUMBTRACK, 1000)), last);
    EXPECT_EQ(scroll(SB_TOP), 0);
    EXPECT_EQ(scroll(SB_BOTTOM), last);
    EXPECT_EQ(scroll(SB_LINEDOWN), last) << "at the last position";
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(scroll(SB_ENDSCROLL), last);
}

TEST_F(HyperTextLayout, APageRequestToABarWithoutRangeKeepsTheControlWorking)
{
    CHyperTextCtrl &ctrl = Make(kBox, HTS_WRAP, 0, Words(60));
    // There must be text below the box, or the page request would have nothing to move to.
    ASSERT_GT(ctrl.GetTotalHeight(), 100);
    EXPECT_EQ(::SendMessageW(ctrl.m_hWnd, WM_VSCROLL, SB_PAGEDOWN, 0), 1);
    EXPECT_FALSE(ctrl.GetRuns().empty());
    SetText(u"still here");
    EXPECT_EQ(ctrl.GetLines().size(), 1u);
}

TEST_F(HyperTextLayout, TheAutomaticScrollReachesTheLastLine)
{
    CHyperTextCtrl &managed = Make(kBox, HTS_WRAP | HTS_SCROLLBARS, kManaged, Words(60));
    EXPECT_TRUE(managed.IsAutoScrollDone());

    // The settings are in place before Make, because the text set there starts the wait.
    SetUiSetting(u"TextVScrollDelayTime", 1000);
    SetUiSetting(u"TextVScrollTimeOut", 10);  // held to 50 ms
    CHyperTextCtrl &ctrl = Make(kBox, HTS_WRAP, 0, Words(30));
    int overflow = ctrl.GetTotalHeight() - 100;
    ASSERT_GT(overflow, 0);
    EXPECT_FALSE(ctrl.IsAutoScrollDone());
    Auto_AdvanceClock(950);
    EXPECT_EQ(ctrl.GetVerticalOffset(), 0) << "before the start delay";
    // The limit keeps a scroll that never finishes from hanging the test. It allows one tick of 50
    // ms for each pixel of overflow and two more: an overflow of 30 gives at most 32 ticks.
    for (int tick = 0; tick < overflow + 2 && !ctrl.IsAutoScrollDone(); ++tick)
        Auto_AdvanceClock(50);
    EXPECT_TRUE(ctrl.IsAutoScrollDone());
    EXPECT_EQ(ctrl.GetVerticalOffset(), overflow);
    EXPECT_TRUE(Events().empty()) << "the automatic scroll tells the parent nothing";
    SetText(Words(30));
    // A new text starts again at the top with the scroll still to come, even after the earlier one
    // has finished.
    EXPECT_EQ(ctrl.GetVerticalOffset(), 0);
    EXPECT_FALSE(ctrl.IsAutoScrollDone());
}

TEST_F(HyperTextLayout, WithoutAMemoryDcPaintingStillEnds)
{
    CHyperTextCtrl &ctrl = Make(kBox, HTS_WRAP, 0, u"text", std::make_unique<NoMemoryDcCtrl>());
    EXPECT_FALSE(created);
    ASSERT_TRUE(IsWindow(ctrl.m_hWnd)) << "the window exists though its set-up failed";
    ::InvalidateRect(ctrl.m_hWnd, nullptr, TRUE);
    // An endless WM_PAINT would keep this from returning.
    Auto_RunUntilIdle();
    RECT update{};
    // An empty update region shows that the paint was completed although there was no memory DC to
    // draw through.
    EXPECT_FALSE(GetUpdateRect(ctrl.m_hWnd, &update, FALSE));
}

}  // namespace
