// The EDIT control: wrapping measured with its own font, the selection, the
// notifications, the limit and the undo, a subclass in front of it, the
// scroll bar and the input method, and its painting.
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "../dialogs/DialogFixture.h"
#include "platform/gdi.h"

using namespace dlgtest;
using namespace wmtest;

namespace {

// ES_AUTOHSCROLL is left out, and that is what makes a multi-line EDIT wrap its lines at its
// width.
constexpr DWORD kMultiline = WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL;
// The message body's multi-line EDIT and the single-line number field.
constexpr DWORD kBodyStyle = 0x50A01044;
constexpr DWORD kNumberStyle = 0x50812002;

std::u16string TextOf(HWND edit)
{
    return Auto_GetText(edit);
}

// An empty EDIT still has one line, so loops over this count run at least once.
int LineCount(HWND edit)
{
    return int(SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
}

std::vector<int> LineStarts(HWND edit)
{
    std::vector<int> starts;
    for (int line = 0; line < LineCount(edit); ++line)
        starts.push_back(int(SendMessageW(edit, EM_LINEINDEX, WPARAM(line), 0)));
    return starts;
}

// The two pointers receive full 32-bit positions. The message's return value packs them into 16
// bits each, which is not enough for long texts.
std::pair<DWORD, DWORD> Selection(HWND edit)
{
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    return {start, end};
}

// Measures with the control's own font, as the EDIT does.
class FontDc {
public:
    // Takes the font that the control has at this moment, so an object made before a WM_SETFONT
    // goes on measuring with the old one. A null reply means that no font was set, and then the
    // system font counts.
    explicit FontDc(HWND edit) : m_dc(GetDC(nullptr))
    {
        auto font = HFONT(SendMessageW(edit, WM_GETFONT, 0, 0));
        m_old = SelectObject(m_dc, font ? HGDIOBJ(font) : GetStockObject(SYSTEM_FONT));
    }
    ~FontDc()
    {
        // The font belongs to the control, so it is taken out of the device context before that is
        // released.
        SelectObject(m_dc, m_old);
        ReleaseDC(nullptr, m_dc);
    }
    // The length is passed along, so a view into the middle of a longer string can be measured
    // without a terminator.
    int Width(std::u16string_view text) const
    {
        SIZE size{};
        GetTextExtentPoint32W(m_dc, text.data(), int(text.size()), &size);
        return size.cx;
    }
    // This is the distance from one text line to the next that the tests expect, with no extra
    // leading added.
    int Height() const
    {
        TEXTMETRICW metrics{};
        GetTextMetricsW(m_dc, &metrics);
        return metrics.tmHeight;
    }
    // The wrap width of a client area: 2 px, scaled, off each side.
    int Margin() const { return (2 * GetDeviceCaps(m_dc, LOGPIXELSX) + 48) / 96; }

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

// The client area already excludes the border and the scroll bar, so taking off both margins
// leaves the width that words can fill.
int WrapWidth(HWND edit)
{
    RECT client{};
    GetClientRect(edit, &client);
    return client.right - 2 * FontDc(edit).Margin();
}

// The test's reaction to each notification the parent hears, run before
// the parent's own procedure.
std::function<void(HWND, WORD)> g_onNotify;
WNDPROC g_parentProc = nullptr;

// The test's reaction runs first and may change or destroy the EDIT. The message then still goes
// on to the procedure saved in g_parentProc.
LRESULT ReactingParent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND && g_onNotify)
        g_onNotify(HWND(lParam), HIWORD(wParam));
    return CallWindowProcW(g_parentProc, hwnd, msg, wParam, lParam);
}

// The EDITs are children of one popup whose procedure is replaced, so a test can read the
// notifications afterwards from the recorder or act in the middle of one through g_onNotify.
class EditTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        m_parent = Create(WS_POPUP | WS_VISIBLE, RECT{0, 0, 240, 300});
        // The call returns the procedure that was there before, which ReactingParent needs in
        // order to pass messages on.
        g_parentProc = WNDPROC(SetWindowLongPtrW(m_parent, GWLP_WNDPROC, LONG_PTR(ReactingParent)));
    }
    void TearDown() override
    {
        // The reactions capture local variables of the test by reference. Destroying the windows
        // can still send notifications, so the reaction has to go before the base class cleans up.
        g_onNotify = nullptr;
        DialogTest::TearDown();
    }

    // An EDIT whose wrap width is `wrap` pixels.
    HWND MakeEdit(DWORD style, int wrap = 150, std::u16string text = u"", int height = 120)
    {
        // The margin depends on the screen density and is measured through a window, so a
        // throwaway EDIT is made to get it.
        HWND probe = CreateWindowExW(0, u"Edit", u"", WS_CHILD, 0, 0, 10, 10, m_parent, nullptr, kInstance, nullptr);
        int margin = FontDc(probe).Margin();
        DestroyWindow(probe);
        // Whatever takes width from the client area is added on top of the wrap width. At density
        // 96 the margin is (192 + 48) / 96 = 2 px, so a plain EDIT with a wrap of 150 is created
        // 154 px wide.
        int bar = (style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0;
        int border = (style & WS_BORDER) ? 2 * GetSystemMetrics(SM_CXBORDER) : 0;
        HWND edit = CreateWindowExW(0, u"Edit", text.c_str(), style | WS_CHILD, 4, 4, wrap + 2 * margin + bar + border,
                                    height, m_parent, HMENU(intptr_t(7)), kInstance, nullptr);
        EXPECT_NE(edit, nullptr);
        return edit;
    }

    // The EDIT's notifications to the parent, oldest first.
    std::vector<WORD> Notifications(HWND edit)
    {
        std::vector<WORD> codes;
        // The parent hears WM_COMMAND from its other EDITs too. The sender's handle in lParam
        // separates them.
        for (const Event &e : g_recorder.Of({WM_COMMAND}))
            if (e.lParam == LPARAM(edit))
                codes.push_back(HIWORD(e.wParam));
        return codes;
    }

    // Typing goes to the window with the focus, so that is moved first. The move may add
    // EN_SETFOCUS and EN_KILLFOCUS to the record, which tests that compare notifications must
    // allow for.
    void Type(HWND edit, std::u16string_view text)
    {
        SetFocus(edit);
        Auto_TypeText(std::u16string(text).c_str());
        Pump();
    }

    HWND m_parent = nullptr;
};

// ---- Wrap ----------------------------------------------------------------------

TEST_F(EditTest, WrapBreaksAtTheLastFittingBlankOrCharacterAndAtEveryBreak)
{
    HWND probe = MakeEdit(kMultiline);
    FontDc font(probe);
    // Halfway between the width of one word and that of two, so the first word fits with room to
    // spare and the second does not, whatever the font.
    const int between = (font.Width(u"aaaa") + font.Width(u"aaaa bbbb")) / 2;
    // The starts are character positions. "aaaa bbbb" breaks after the blank, at 5. In
    // "ab\r\ncd\nef\rg" the CR LF takes two positions and a lone LF or CR one, which gives 0, 4, 7
    // and 10.
    struct Case {
        const char *name;
        std::u16string text;
        int wrap;
        std::vector<int> starts;
    } cases[] = {
        {"two words narrower than the whole", u"aaaa bbbb", between, {0, 5}},
        {"a run without blank", u"abcdefabcd", font.Width(u"abcdef") + 1, {0, 6}},
        {"blanks at the wrap point all hang on their line", u"aaaa    bbbb", font.Width(u"aaaa "), {0, 8}},
        {"CR LF, lone LF, lone CR", u"ab\r\ncd\nef\rg", 200, {0, 4, 7, 10}},
        {"a break at the end opens a line", u"ab\r\n", 200, {0, 4}},
        {"empty", u"", 200, {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HWND edit = MakeEdit(kMultiline, c.wrap, c.text);
        // The expected starts hold for this width alone, so a wrong size of the control stops the
        // test before the lines are compared.
        ASSERT_EQ(WrapWidth(edit), c.wrap);
        EXPECT_EQ(LineStarts(edit), c.starts);
        // The index after the last line must give -1, which shows that the list of starts is
        // complete.
        EXPECT_EQ(SendMessageW(edit, EM_LINEINDEX, WPARAM(c.starts.size()), 0), -1);
        DestroyWindow(edit);
    }

    HWND edit = MakeEdit(kMultiline, between, u"aaaa bbbb");
    // Position 5 is the first b and position 4 the blank that stays on the line above. A position
    // beyond the text counts as the last line.
    EXPECT_EQ(SendMessageW(edit, EM_LINEFROMCHAR, 5, 0), 1);
    EXPECT_EQ(SendMessageW(edit, EM_LINEFROMCHAR, 4, 0), 0);
    EXPECT_EQ(SendMessageW(edit, EM_LINEFROMCHAR, 99, 0), 1);
    EXPECT_EQ(SendMessageW(edit, EM_LINELENGTH, 0, 0), 5) << "the blank stays on its line";
    EXPECT_EQ(SendMessageW(edit, EM_LINELENGTH, 6, 0), 4);
    // EM_GETLINE reads the room in the buffer from its first character, here 7 of the 8. It adds
    // no terminator, so the comparison uses the returned count of 4.
    WCHAR line[8] = {7};
    EXPECT_EQ(SendMessageW(edit, EM_GETLINE, 1, LPARAM(line)), 4);
    EXPECT_EQ(std::u16string(line, 4), u"bbbb");
}

TEST_F(EditTest, NarrowingAndANewFontWrapAgain)
{
    HWND edit = MakeEdit(kMultiline, 400, u"aaaa bbbb cccc");
    EXPECT_EQ(LineCount(edit), 1);
    {
        // The inner block gives the device context back before the font changes. The new width
        // lies between that of two words and three, so "cccc" moves down and its line starts at
        // 10.
        FontDc font(edit);
        int wrap = (font.Width(u"aaaa bbbb") + font.Width(u"aaaa bbbb cccc")) / 2;
        MoveWindow(edit, 4, 4, wrap + 2 * font.Margin(), 120, TRUE);
    }
    EXPECT_EQ(LineStarts(edit), (std::vector<int>{0, 10}));

    LOGFONTW big{};
    // A negative height asks for the size of the characters themselves and not of the whole line
    // cell.
    big.lfHeight = -30;
    HFONT font = CreateFontIndirectW(&big);
    SendMessageW(edit, WM_SETFONT, WPARAM(font), TRUE);
    FontDc measured(edit);
    // The expected 0, 5, 10 needs a font so large that two words no longer fit while one does.
    // Both halves are checked, so an unsuitable font shows up as such and not as a wrapping error.
    ASSERT_GT(measured.Width(u"aaaa bbbb"), WrapWidth(edit)) << "the bigger font must not fit two words";
    ASSERT_LE(measured.Width(u"bbbb"), WrapWidth(edit)) << "the bigger font must fit one";
    EXPECT_EQ(LineStarts(edit), (std::vector<int>{0, 5, 10}));
    // The control goes before its font, since WM_SETFONT lends the font and does not hand it over.
    DestroyWindow(edit);
    DeleteObject(font);
}

// The recipient field grows exactly when the token being typed no longer
// fits beside the ones before it; each token then starts its line.
TEST_F(EditTest, ATypedFieldGrowsALineExactlyWhenTheNextTokenNoLongerFits)
{
    // MakeEdit adds the scroll bar to the width, so the wrap width is still 150 and holds while
    // the field grows from one line to several.
    HWND edit = MakeEdit(kMultiline | WS_VSCROLL, 150);
    FontDc font(edit);
    const int wrap = WrapWidth(edit);
    const std::u16string tokens[] = {u"5551234; ", u"5559876; ", u"5550000; ", u"5551111; ",
                                     u"5552222; ", u"5553333; ", u"5554444; "};
    std::u16string typed;
    size_t lineStart = 0;
    int expected = 1;
    for (const std::u16string &token : tokens) {
        const size_t tokenStart = typed.size();
        for (char16_t c : token) {
            Type(edit, std::u16string(1, c));
            typed += c;
            // The expected line count is worked out beside the control from the same font. Blanks
            // at the end hang past the edge and do not push a word down, so they are taken off
            // before measuring.
            std::u16string_view line = std::u16string_view(typed).substr(lineStart);
            while (!line.empty() && line.back() == u' ')
                line.remove_suffix(1);
            // The break falls at the blank before the token being typed, so the whole token moves
            // and the new line starts where the token does, not at the character that was too
            // much. This relies on a single token fitting on a line.
            if (font.Width(line) > wrap) {
                lineStart = tokenStart;
                ++expected;
            }
            ASSERT_EQ(TextOf(edit), typed);
            ASSERT_EQ(LineCount(edit), expected) << "after typing \"" << std::string(typed.begin(), typed.end()) << "\"";
        }
    }
    EXPECT_GE(expected, 3) << "the tokens must reach a third line";
}

// ---- Lines kept through changes ------------------------------------------------

// Each line's start and length, as a caller reads them.
std::vector<std::pair<int, int>> Lines(HWND edit)
{
    // EM_LINELENGTH takes a character position and not a line number, so the start is passed.
    // Comparing lengths as well finds a line whose start is right but whose end was left stale.
    std::vector<std::pair<int, int>> lines;
    for (int start : LineStarts(edit))
        lines.emplace_back(start, int(SendMessageW(edit, EM_LINELENGTH, WPARAM(start), 0)));
    return lines;
}

// The line has to exist: the -1 for a missing one would turn into a huge position here.
size_t LineIndex(HWND edit, int line)
{
    return size_t(SendMessageW(edit, EM_LINEINDEX, WPARAM(line), 0));
}

// Equal positions insert and an empty text deletes. The TRUE makes the change undoable, which the
// undo cases build on, and positions past the end are cut to it by EM_SETSEL.
void Replace(HWND edit, size_t from, size_t to, const std::u16string &text)
{
    SendMessageW(edit, EM_SETSEL, WPARAM(from), LPARAM(to));
    SendMessageW(edit, EM_REPLACESEL, TRUE, LPARAM(text.c_str()));
}

// Sends the characters straight to the control, so it needs no focus and no pump. Control
// characters work too: \b deletes, \r breaks the line and \x16 pastes.
void Keys(HWND edit, std::u16string_view keys)
{
    for (char16_t c : keys)
        SendMessageW(edit, WM_CHAR, WPARAM(c), 0);
}

// Words, blanks, a run wider than a line, and breaks of each kind.
const std::u16string kProse =
    u"the quick brown fox jumps over the lazy dog, then a wide WWWW word and "
    u"mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm without a blank\r\n"
    u"a second paragraph of short words\nthird after a lone LF\rfourth after a lone CR";

TEST_F(EditTest, LinesKeptThroughAChangeAreTheLinesOfAFreshLayout)
{
    HWND probe = MakeEdit(kMultiline);
    FontDc font(probe);
    // A line that ends at its blank may have read up to the start of the
    // line after next: the first line here is "a ", the second the m's cut
    // at the width, and the first stopped at the W that starts the third.
    const int cutWrap = font.Width(u"a mmmmmmmm");
    // If the W still fitted behind the eight m's, the second line would not end at the width and
    // the third would not start at 10, as the case built on this width needs.
    ASSERT_GT(font.Width(u"mmmmmmmmW"), cutWrap);
    // A case gives its change, and the text and width where the defaults do not suit. The change
    // may ask for line positions, since the text is laid out before it runs.
    const struct Case {
        const char *name;
        std::function<void(HWND)> change;
        std::u16string text = kProse;
        int wrap = 150;
    } cases[] = {
        {"a word typed before a wrap point", [](HWND e) {
             // Six letters go in three characters before the wrap point, so the last word of the
             // first line grows and the lines after it may have to move.
             SendMessageW(e, EM_SETSEL, LineIndex(e, 1) - 3, LineIndex(e, 1) - 3);
             Keys(e, u"xxxxxx");
         }},
        {"a line's first word taken away", [](HWND e) {
             const size_t start = LineIndex(e, 2);
             Replace(e, start, TextOf(e).find(u' ', start) + 1, u"");
         }},
        {"a blank typed into a run cut at the width", [](HWND e) {
             // Thirty characters into the run, away from its ends. The run was cut by width alone,
             // and the blank gives it a place to break.
             const size_t at = TextOf(e).find(u"mmm") + 30;
             SendMessageW(e, EM_SETSEL, at, at);
             Keys(e, u" ");
         }},
        {"Enter in the middle of a wrapped paragraph", [](HWND e) {
             SendMessageW(e, EM_SETSEL, LineIndex(e, 1) + 4, LineIndex(e, 1) + 4);
             Keys(e, u"\r");
         }},
        {"a paste of many lines", [](HWND e) {
             std::u16string lines;
             // The pasted lines end in turn with CR LF, LF and CR, ten of each, so a change that
             // brings many lines in also brings every kind of break.
             for (int i = 0; i < 30; ++i)
                 lines += i % 3 == 0 ? u"pasted line of several words\r\n" : i % 3 == 1 ? u"short\n" : u"lone CR\r";
             ASSERT_TRUE(Auto_SetClipboardText(lines.c_str()));
             SendMessageW(e, EM_SETSEL, LineIndex(e, 2) + 2, LineIndex(e, 2) + 2);
             Keys(e, u"\x16");
         }},
        {"a selection over lines and paragraphs taken away", [](HWND e) {
             SendMessageW(e, EM_SETSEL, LineIndex(e, 1) + 3, TextOf(e).find(u"third") + 2);
             Keys(e, u"\b");
         }},
        {"Backspace joins two paragraphs", [](HWND e) {
             // With the caret at the start of the second paragraph, Backspace takes the CR LF
             // before it as one, and the two paragraphs have to be wrapped as one text.
             const size_t second = TextOf(e).find(u"a second");
             SendMessageW(e, EM_SETSEL, second, second);
             Keys(e, u"\b");
         }},
        {"an LF put after a lone CR", [](HWND e) {
             // The CR and the new LF now form a single break, so the number of lines must not grow
             // although a break character was added.
             const size_t at = TextOf(e).find(u"\rfourth") + 1;
             Replace(e, at, at, u"\n");
         }},
        {"the LF of a CR LF taken away", [](HWND e) {
             // A lone CR is left, which still breaks the line, so the lines stay and what follows
             // moves up by one position.
             const size_t at = TextOf(e).find(u"\r\n") + 1;
             Replace(e, at, at + 1, u"");
         }},
        {"a taken-away paragraph put back by undo", [](HWND e) {
             Replace(e, TextOf(e).find(u"a second"), TextOf(e).find(u"fourth"), u"");
             SendMessageW(e, EM_UNDO, 0, 0);
         }},
        {"typing after a break at the end", [](HWND e) {
             Replace(e, TextOf(e).size(), TextOf(e).size(), u"\r\n");
             Keys(e, u"end");
         }},
        {"everything taken away", [](HWND e) {
             SendMessageW(e, EM_SETSEL, 0, -1);
             Keys(e, u"\b");
         }},
        {"a blank in place of the character a line two above stopped at", [](HWND e) {
             // With a blank in place of the W, "a mmmmmmmm" fits the width exactly and its blank
             // hangs. The first line, which ended after "a ", now takes in the second, so a change
             // on the third line has to reach back two lines.
             ASSERT_EQ(LineStarts(e).at(2), 10);
             Replace(e, 10, 11, u" ");
         }, u"a mmmmmmmmWmmmm and more", cutWrap},
        {"Enter after the blank that ends a line filled to the width", [](HWND e) {
             // The width is exactly that of "aaaa", so the blank at 4 hangs outside it. The break
             // is typed at 5, just where the first line ends and the second begins.
             ASSERT_EQ(LineStarts(e), (std::vector<int>{0, 5}));
             SendMessageW(e, EM_SETSEL, 5, 5);
             Keys(e, u"\r");
         }, u"aaaa aaaa", font.Width(u"aaaa")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HWND edit = MakeEdit(kMultiline, c.wrap, c.text);
        // A second EDIT of the same width gets the changed text in one piece and lays it out from
        // nothing. Its lines are the expected result, so no positions have to be written down for
        // each case.
        HWND reference = MakeEdit(kMultiline, c.wrap);
        c.change(edit);
        SetWindowTextW(reference, TextOf(edit).c_str());
        EXPECT_EQ(Lines(edit), Lines(reference));
        DestroyWindow(edit);
        DestroyWindow(reference);
    }
}

// Changes of every kind at random places, between CR and LF and inside
// surrogate pairs too, each compared with a fresh layout of the text.
TEST_F(EditTest, LinesKeptThroughManyChangesAnywhereAreTheLinesOfAFreshLayout)
{
    // The emoji is two UTF-16 units, so a random position can fall between them, as it can between
    // the CR and the LF of a break.
    const std::u16string pieces[] = {u"a",    u"word ", u"   ",  u"\t",   u"\r\n", u"\n",
                                     u"\r",   u"WWWW",  u"i i ", u"\U0001F600",
                                     u"mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm"};
    HWND reference = MakeEdit(kMultiline, 150);
    // The fixed seeds allow a failing run to be repeated, and the message names the seed and the
    // step. Each seed starts again from kProse, while the reference EDIT is reused because its
    // text is replaced at each step.
    for (unsigned seed = 1; seed <= 5; ++seed) {
        HWND edit = MakeEdit(kMultiline, 150, kProse);
        std::mt19937 random(seed);
        for (int step = 0; step < 300; ++step) {
            const size_t length = TextOf(edit).size();
            // The added 1 lets the position be the very end of the text. Of four draws one deletes
            // up to 39 characters, one undoes, and two put in a piece over up to two characters.
            const size_t at = random() % (length + 1);
            switch (random() % 4) {
            case 0:
                Replace(edit, at, at + random() % 40, u"");
                break;
            case 1:
                SendMessageW(edit, EM_UNDO, 0, 0);
                break;
            default:
                Replace(edit, at, at + random() % 3, pieces[random() % std::size(pieces)]);
                break;
            }
            SetWindowTextW(reference, TextOf(edit).c_str());
            // Stops at the first difference, since the steps after it would build on lines that
            // are already wrong.
            ASSERT_EQ(Lines(edit), Lines(reference)) << "seed " << seed << ", after step " << step;
        }
        DestroyWindow(edit);
    }
}

// ---- Selection -------------------------------------------------------------------

TEST_F(EditTest, SetSelClampsCollapsesAndSaturatesOnlyTheReturnedHalves)
{
    HWND edit = MakeEdit(kMultiline, 150, u"0123456789");
    struct Step {
        WPARAM start;
        LPARAM end;
        std::pair<DWORD, DWORD> selection;
    } steps[] = {
        {0, -1, {0, 10}},
        {9, 10, {9, 10}},
        {WPARAM(-1), 10, {10, 10}},  // collapses onto the caret
        {3, 100, {3, 10}},
        {100, 2, {2, 10}},
        {7, 4, {4, 7}},
    };
    // The steps depend on their order: the start of -1 in the third collapses onto the caret that
    // the second left at 10. Ends past the text are cut to 10, and a start above the end is
    // swapped, so 7, 4 selects 4 to 7.
    for (const Step &s : steps) {
        SendMessageW(edit, EM_SETSEL, s.start, s.end);
        EXPECT_EQ(Selection(edit), s.selection) << "EM_SETSEL " << int(s.start) << ", " << s.end;
    }
    // The caret is the end given: -1 collapses onto 4, not 7.
    SendMessageW(edit, EM_SETSEL, WPARAM(-1), 0);
    EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{4, 4}));

    // 70000 characters lie beyond what 16 bits can hold. Both halves of the return value stop at
    // 0xFFFF while the pointers still give 66000 and 69999, and with 10 to 66000 just the second
    // half is capped.
    SetWindowTextW(edit, std::u16string(70000, u'x').c_str());
    SendMessageW(edit, EM_SETSEL, 66000, 69999);
    EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), MAKELRESULT(0xFFFF, 0xFFFF));
    EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{66000, 69999}));
    SendMessageW(edit, EM_SETSEL, 10, 66000);
    EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), MAKELRESULT(10, 0xFFFF));
}

TEST_F(EditTest, CharFromPosGivesTheLineEndRightOfItAndTheTextEndBelowIt)
{
    HWND edit = MakeEdit(kMultiline, 150, u"ab\r\ncdef");
    FontDc font(edit);
    int h = font.Height();
    int left = font.Margin();
    // The reply has the character in its low word and the line in its high word. Right of "ab"
    // gives 2, the place before the CR LF. On the second line, which starts at 4, a point just
    // after "cd" gives 6, and a point below the text gives its end, 8.
    struct Case {
        const char *name;
        POINT at;
        WORD pos;
        WORD line;
    } cases[] = {
        {"left of the first line", {0, 1}, 0, 0},
        {"after the b", {left + font.Width(u"ab") - 1, 1}, 2, 0},
        {"right of the first line", {140, 1}, 2, 0},
        {"inside the second line", {left + font.Width(u"cd") + 1, h + 1}, 6, 1},
        {"below the text", {10, 5 * h}, 8, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SendMessageW(edit, EM_CHARFROMPOS, 0, MAKELPARAM(c.at.x, c.at.y)), MAKELRESULT(c.pos, c.line));
    }
    // The second line lies exactly one text height down, so there is no margin at the top.
    // Position 8 is the end of the text, and 9 is past it and gives -1.
    LRESULT at = SendMessageW(edit, EM_POSFROMCHAR, 6, 0);
    EXPECT_EQ(short(LOWORD(at)), left + font.Width(u"cd"));
    EXPECT_EQ(short(HIWORD(at)), h);
    EXPECT_EQ(SendMessageW(edit, EM_POSFROMCHAR, 9, 0), -1);

    // A single-line EDIT scrolled to the end of a long text counts from its
    // first shown character.
    std::u16string digits;
    for (int i = 0; i < 2000; ++i)
        digits += char16_t(u'0' + i % 10);
    HWND single = MakeEdit(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 150, digits);
    SendMessageW(single, EM_SETSEL, 2000, 2000);
    SendMessageW(single, EM_SCROLLCARET, 0, 0);
    // For a single-line EDIT this message answers with the first visible character, not a line.
    // More than 1800 of 2000 shows that the field really scrolled.
    auto first = WORD(SendMessageW(single, EM_GETFIRSTVISIBLELINE, 0, 0));
    ASSERT_GT(first, 1800);
    EXPECT_EQ(short(LOWORD(SendMessageW(single, EM_POSFROMCHAR, first, 0))), left);
    // The character before the first visible one lies left of the margin, possibly at a negative
    // x. The cast to short brings back the sign that LOWORD drops.
    EXPECT_EQ(short(LOWORD(SendMessageW(single, EM_POSFROMCHAR, first - 1, 0))),
              left - font.Width(digits.substr(first - 1, 1)));
    int y = font.Height() / 2;
    // One pixel inside the right edge of the third shown digit is nearest to the gap after it,
    // hence first + 3. Near the right edge of the field the nearest gap is the end of the text.
    EXPECT_EQ(LOWORD(SendMessageW(single, EM_CHARFROMPOS, 0, MAKELPARAM(left + font.Width(digits.substr(first, 3)) - 1, y))),
              first + 3);
    EXPECT_EQ(LOWORD(SendMessageW(single, EM_CHARFROMPOS, 0, MAKELPARAM(left + 149, y))), 2000);
}

TEST_F(EditTest, KeysStepOverCrLfAsOneAndUpDownKeepTheirX)
{
    HWND edit = MakeEdit(kMultiline, 150, u"abcdefgh\r\nab\r\nabcdefgh");
    SetFocus(edit);
    auto caret = [&] { return Selection(edit).second; };
    // The lines start at 0, 10 and 14. Down from 6 meets the short line and stops at its end, 12.
    // The next Down returns to the old x, which is 14 + 6 = 20 because the first and third lines
    // are the same.
    struct Step {
        UINT key;
        DWORD from;
        DWORD to;
    } steps[] = {
        {VK_DOWN, 6, 12},   // the short line's end
        {VK_DOWN, 12, 20},  // back to the x of the 6th character
        {VK_UP, 20, 12},
        {VK_UP, 12, 6},
        {VK_RIGHT, 8, 10},  // over CR LF
        {VK_LEFT, 10, 8},
        {VK_END, 2, 8},
        {VK_HOME, 12, 10},
    };
    for (const Step &s : steps) {
        // The position is set only when the caret is elsewhere. Setting it between two Down keys
        // would lose the x that the control remembers, and the second Down could not get back to
        // 20.
        if (caret() != s.from)
            SendMessageW(edit, EM_SETSEL, s.from, s.from);
        Auto_KeyPress(s.key);
        EXPECT_EQ(caret(), s.to) << "key " << s.key << " from " << s.from;
    }

    struct Deletion {
        const char *name;
        DWORD caret;
        UINT key;
        std::u16string text;
        DWORD after;
    } deletions[] = {
        {"Backspace after CR LF", 4, VK_BACK, u"abcd", 2},
        {"Delete before CR LF", 2, VK_DELETE, u"abcd", 2},
        {"Backspace of a character", 1, VK_BACK, u"b\r\ncd", 0},
    };
    // Each case starts again from "ab\r\ncd". Backspace at 4 and Delete at 2 both take the whole
    // CR LF and leave the caret at 2, with no half of a break left behind.
    for (const Deletion &d : deletions) {
        SCOPED_TRACE(d.name);
        SetWindowTextW(edit, u"ab\r\ncd");
        SendMessageW(edit, EM_SETSEL, d.caret, d.caret);
        Auto_KeyPress(d.key);
        EXPECT_EQ(TextOf(edit), d.text);
        EXPECT_EQ(caret(), d.after);
    }
}

// ---- Messages ---------------------------------------------------------------------

TEST_F(EditTest, ChangesTellTheParentUpdateThenChangeButMultiLineSetTextTellsNothing)
{
    HWND multi = MakeEdit(kMultiline);
    HWND single = MakeEdit(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL);
    const std::vector<WORD> both{EN_UPDATE, EN_CHANGE};
    // The single-line EDIT reports a text set from outside while the multi-line one stays silent,
    // and a change of selection is reported by neither.
    struct Case {
        const char *name;
        HWND edit;
        std::function<void(HWND)> act;
        std::vector<WORD> heard;
    } cases[] = {
        {"typing", multi, [&](HWND e) { Type(e, u"a"); }, both},
        {"EM_REPLACESEL", multi, [](HWND e) { SendMessageW(e, EM_REPLACESEL, FALSE, LPARAM(u"xy")); }, both},
        {"WM_SETTEXT multi-line", multi, [](HWND e) { SetWindowTextW(e, u"new"); }, {}},
        {"WM_SETTEXT single-line", single, [](HWND e) { SetWindowTextW(e, u"new"); }, both},
        {"typing single-line", single, [&](HWND e) { Type(e, u"b"); }, both},
        {"EM_SETSEL", single, [](HWND e) { SendMessageW(e, EM_SETSEL, 0, -1); }, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Notifications still on their way are delivered and then dropped, so the record holds
        // what the action caused.
        Pump();
        g_recorder.Clear();
        c.act(c.edit);
        std::vector<WORD> heard;
        for (WORD code : Notifications(c.edit))
            if (code != EN_SETFOCUS && code != EN_KILLFOCUS)
                heard.push_back(code);
        EXPECT_EQ(heard, c.heard);
    }

    // The last typing went to the single-line field. The focus must still be there, or moving it
    // would not send EN_KILLFOCUS from that field.
    ASSERT_EQ(GetFocus(), single);
    g_recorder.Clear();
    SetFocus(multi);
    EXPECT_EQ(Notifications(single), std::vector<WORD>{EN_KILLFOCUS});
    EXPECT_EQ(Notifications(multi), std::vector<WORD>{EN_SETFOCUS});
}

TEST_F(EditTest, TheLimitCutsTypingAndReplacingButNotSetText)
{
    HWND edit = MakeEdit(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL);
    EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 30000);
    // A limit of 0 stands for the largest one, 0x7FFFFFFE, and not for a field that takes nothing.
    SendMessageW(edit, EM_LIMITTEXT, 0, 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
    SendMessageW(edit, EM_LIMITTEXT, 5, 0);

    // Counts since the record was last cleared, so the second reading includes the first, which
    // was 0.
    auto maxText = [&] {
        auto codes = Notifications(edit);
        return std::count(codes.begin(), codes.end(), WORD(EN_MAXTEXT));
    };
    g_recorder.Clear();
    Type(edit, u"12345");
    EXPECT_EQ(maxText(), 0);
    Type(edit, u"6");
    EXPECT_EQ(TextOf(edit), u"12345");
    EXPECT_EQ(maxText(), 1);

    SetWindowTextW(edit, u"0123456789");
    EXPECT_EQ(TextOf(edit), u"0123456789");

    // Three characters under a limit of 5 leave room for two, so "defg" is cut to "de". The caret
    // lands after what went in, and the parent is told once.
    SetWindowTextW(edit, u"abc");
    SendMessageW(edit, EM_SETSEL, 3, 3);
    g_recorder.Clear();
    SendMessageW(edit, EM_REPLACESEL, FALSE, LPARAM(u"defg"));
    EXPECT_EQ(TextOf(edit), u"abcde");
    EXPECT_EQ(maxText(), 1);
    EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{5, 5}));
}

// ---- A parent that acts on a notification ---------------------------------------

// Every road into a notification, with the parent destroying the EDIT on
// each notification the road sends; the EDIT must not touch itself after.
TEST_F(EditTest, AParentMayDestroyTheEditOnAnyNotification)
{
    const DWORD single = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
    auto selectAll = [](HWND e) { SendMessageW(e, EM_SETSEL, 0, -1); };
    auto caretAtEnd = [](HWND e) { SendMessageW(e, EM_SETSEL, 3, 3); };
    // The prepare step brings the EDIT into the state that the road needs, and act then sends it
    // down the road. Each listed code gets a run of its own, as the EDIT does not survive the
    // first.
    struct Road {
        const char *name;
        DWORD style;
        std::function<void(HWND)> prepare;
        std::function<void(HWND)> act;
        std::vector<WORD> codes;
    } roads[] = {
        {"typing", kMultiline, caretAtEnd, [](HWND e) { SendMessageW(e, WM_CHAR, 'a', 0); }, {EN_UPDATE, EN_CHANGE}},
        {"typing past the limit", kMultiline, [](HWND e) { SendMessageW(e, EM_LIMITTEXT, 3, 0); },
         [](HWND e) { SendMessageW(e, WM_CHAR, 'a', 0); }, {EN_MAXTEXT}},
        {"backspace", kMultiline, caretAtEnd, [](HWND e) { SendMessageW(e, WM_CHAR, 8, 0); }, {EN_UPDATE, EN_CHANGE}},
        {"Delete", kMultiline, selectAll, [](HWND e) { SendMessageW(e, WM_KEYDOWN, VK_DELETE, 0); },
         {EN_UPDATE, EN_CHANGE}},
        {"cut", kMultiline, selectAll, [](HWND e) { SendMessageW(e, WM_CUT, 0, 0); }, {EN_UPDATE, EN_CHANGE}},
        {"clear", kMultiline, selectAll, [](HWND e) { SendMessageW(e, WM_CLEAR, 0, 0); }, {EN_UPDATE, EN_CHANGE}},
        {"undo", kMultiline, [](HWND e) { SendMessageW(e, EM_REPLACESEL, TRUE, LPARAM(u"x")); },
         [](HWND e) { SendMessageW(e, EM_UNDO, 0, 0); }, {EN_UPDATE, EN_CHANGE}},
        {"paste", kMultiline, [](HWND) { ASSERT_TRUE(Auto_SetClipboardText(u"pasted")); },
         [](HWND e) { SendMessageW(e, WM_PASTE, 0, 0); }, {EN_UPDATE, EN_CHANGE}},
        {"input method", kMultiline, [](HWND e) { SetFocus(e); },
         [](HWND) { ASSERT_TRUE(Auto_ImeCompose(u"\u6f22", u"\u304b\u3093")); }, {EN_UPDATE, EN_CHANGE}},
        {"EM_REPLACESEL past the limit", kMultiline, [](HWND e) { SendMessageW(e, EM_LIMITTEXT, 5, 0); },
         [](HWND e) { SendMessageW(e, EM_REPLACESEL, FALSE, LPARAM(u"defg")); }, {EN_MAXTEXT, EN_UPDATE, EN_CHANGE}},
        {"WM_SETTEXT single-line", single, nullptr, [](HWND e) { SetWindowTextW(e, u"new"); },
         {EN_UPDATE, EN_CHANGE}},
        {"a tap taking the focus from another field", single,
         [&](HWND) { SetFocus(MakeEdit(single)); },
         [](HWND e) { SendMessageW(e, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)); }, {EN_KILLFOCUS, EN_SETFOCUS}},
    };
    for (const Road &road : roads) {
        for (WORD code : road.codes) {
            SCOPED_TRACE(std::string(road.name) + ", destroyed on " + std::to_string(code));
            // The three characters of "abc" are what the caret position 3 and the limits of 3 and
            // 5 are chosen for.
            HWND edit = MakeEdit(road.style, 150, u"abc");
            if (road.prepare)
                road.prepare(edit);
            // What the preparation caused is delivered before the reaction is set, so the EDIT
            // cannot be destroyed too early.
            Pump();
            bool heard = false;
            g_onNotify = [&](HWND, WORD got) {
                if (got != code || heard)
                    return;
                // Set before the window is destroyed, because that can send another notification
                // and enter this function again. The flag then keeps it from destroying twice.
                heard = true;
                DestroyWindow(edit);
            };
            road.act(edit);
            Pump();
            // The reaction refers to variables of this loop round, so it is dropped before they go
            // out of scope.
            g_onNotify = nullptr;
            // Shows that the road did send this code; without it a notification that was not sent
            // would pass unnoticed.
            EXPECT_TRUE(heard);
            EXPECT_FALSE(IsWindow(edit));
        }
    }
}

// On EN_MAXTEXT the text, its lines and the selection are already the new
// ones, whether the parent reads them or sets another text.
TEST_F(EditTest, MaxTextComesOnceTheChangeIsWhole)
{
    HWND edit = MakeEdit(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 150, std::u16string(1000, u'a'));
    SendMessageW(edit, EM_LIMITTEXT, 5, 0);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    std::u16string line;
    std::pair<DWORD, DWORD> selection;
    g_onNotify = [&](HWND, WORD code) {
        if (code != EN_MAXTEXT)
            return;
        // The buffer has room for the old 1000 characters as well, so a line length left from
        // before the change would show up in the result. Its first character tells EM_GETLINE how
        // much room there is.
        std::vector<WCHAR> buffer(2000);
        buffer[0] = WCHAR(buffer.size());
        line.assign(buffer.data(), size_t(SendMessageW(edit, EM_GETLINE, 0, LPARAM(buffer.data()))));
        selection = Selection(edit);
    };
    SendMessageW(edit, EM_REPLACESEL, FALSE, LPARAM(u"1234567"));
    EXPECT_EQ(line, u"12345");
    EXPECT_EQ(selection, (std::pair<DWORD, DWORD>{5, 5}));

    // Of the three characters put in at 50, two fit under the limit of 102, so EN_MAXTEXT comes in
    // the middle of the call. The parent's new text has to survive the rest of it: caret at 0 and
    // five characters, nothing left of the old text.
    HWND multi = MakeEdit(kMultiline, 150, std::u16string(100, u'a'));
    SendMessageW(multi, EM_LIMITTEXT, 102, 0);
    SendMessageW(multi, EM_SETSEL, 50, 50);
    g_onNotify = [&](HWND, WORD code) {
        if (code == EN_MAXTEXT)
            SetWindowTextW(multi, u"reset");
    };
    SendMessageW(multi, EM_REPLACESEL, FALSE, LPARAM(u"xyz"));
    EXPECT_EQ(TextOf(multi), u"reset");
    EXPECT_EQ(Selection(multi), (std::pair<DWORD, DWORD>{0, 0}));
    EXPECT_EQ(SendMessageW(multi, EM_LINELENGTH, 0, 0), 5);
}

TEST_F(EditTest, TypingFiltersAndAReadOnlyEditOnlyCopies)
{
    HWND number = MakeEdit(kNumberStyle);
    Type(number, u"1a2");
    EXPECT_EQ(TextOf(number), u"12");
    HWND upper = MakeEdit(WS_CHILD | WS_VISIBLE | ES_UPPERCASE);
    Type(upper, u"ab");
    EXPECT_EQ(TextOf(upper), u"AB");

    // The keys here are control characters: \x16 pastes, \x18 cuts and \x03 copies. The clipboard
    // still holding "pasted" after the cut shows that a refused cut does not copy either.
    HWND edit = MakeEdit(WS_CHILD | WS_VISIBLE | ES_READONLY, 150, u"kept");
    ASSERT_TRUE(Auto_SetClipboardText(u"pasted"));
    SendMessageW(edit, EM_SETSEL, 0, -1);
    Type(edit, u"\x16");
    Type(edit, u"\x18");
    Type(edit, u"x");
    EXPECT_EQ(TextOf(edit), u"kept");
    EXPECT_EQ(Auto_GetClipboardText(), u"pasted");
    Type(edit, u"\x03");
    EXPECT_EQ(Auto_GetClipboardText(), u"kept");

    // Writable again, the same keys cut and paste.
    SendMessageW(edit, EM_SETREADONLY, FALSE, 0);
    // Cutting the first two of "kept" leaves "pt" with "ke" on the clipboard, and pasting at the
    // end gives "ptke".
    SendMessageW(edit, EM_SETSEL, 0, 2);
    Type(edit, u"\x18");
    EXPECT_EQ(TextOf(edit), u"pt");
    EXPECT_EQ(Auto_GetClipboardText(), u"ke");
    SendMessageW(edit, EM_SETSEL, 2, 2);
    Type(edit, u"\x16");
    EXPECT_EQ(TextOf(edit), u"ptke");
}

TEST_F(EditTest, OneLevelOfUndo)
{
    // Text given at creation counts as the starting state, so there is nothing to undo and nothing
    // modified.
    HWND edit = MakeEdit(kMultiline, 150, u"start");
    EXPECT_FALSE(SendMessageW(edit, EM_CANUNDO, 0, 0));
    EXPECT_FALSE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
    SendMessageW(edit, EM_SETSEL, 5, 5);
    Type(edit, u" abc");
    EXPECT_TRUE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
    // The steps run on the text that the one before left. The four typed characters are undone as
    // one, and a second undo brings them back, so undo swaps between two states. A replacement
    // with FALSE throws away what could be undone.
    struct Step {
        const char *name;
        std::function<LRESULT()> act;
        LRESULT result;
        std::u16string text;
    } steps[] = {
        {"undo the typing run", [&] { return SendMessageW(edit, EM_UNDO, 0, 0); }, TRUE, u"start"},
        {"undo the undo", [&] { return SendMessageW(edit, WM_UNDO, 0, 0); }, TRUE, u"start abc"},
        {"undoable replace at the end",
         [&] {
             SendMessageW(edit, EM_SETSEL, 9, 9);
             return SendMessageW(edit, EM_REPLACESEL, TRUE, LPARAM(u"!"));
         },
         0, u"start abc!"},
        {"undo it", [&] { return SendMessageW(edit, EM_UNDO, 0, 0); }, TRUE, u"start abc"},
        {"a replace not undoable", [&] { return SendMessageW(edit, EM_REPLACESEL, FALSE, LPARAM(u"?")); }, 0,
         u"start abc?"},
        {"nothing to undo", [&] { return SendMessageW(edit, EM_UNDO, 0, 0); }, FALSE, u"start abc?"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.act(), s.result);
        EXPECT_EQ(TextOf(edit), s.text);
    }
    Type(edit, u"z");
    EXPECT_TRUE(SendMessageW(edit, EM_CANUNDO, 0, 0));
    SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
    EXPECT_FALSE(SendMessageW(edit, EM_CANUNDO, 0, 0));
    // \x1A is the undo key. With the buffer emptied it changes nothing, and it is not put into the
    // text as a character.
    Type(edit, u"\x1A");
    EXPECT_EQ(TextOf(edit), u"start abc?z");

    Type(edit, u"q");
    SendMessageW(edit, EM_SETSEL, 3, 3);
    // A text set from outside starts afresh: no undo, not modified, and the caret moved from 3
    // back to the start.
    SetWindowTextW(edit, u"reset");
    EXPECT_FALSE(SendMessageW(edit, EM_CANUNDO, 0, 0));
    EXPECT_FALSE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
    EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{0, 0}));
}

TEST_F(EditTest, AMegabyteOfTextIsStoredWrappedAndEdited)
{
    // Paragraphs of many words, each many lines long.
    constexpr int kWords = 200;
    // The first word has no blank before it, so a paragraph is 4 + 199 * 5 = 999 characters and,
    // with its CR LF, 1001. It takes 1048 of them to pass a megabyte of characters.
    std::u16string paragraph;
    for (int word = 0; word < kWords; ++word)
        paragraph += word ? u" word" : u"word";
    paragraph += u"\r\n";
    std::u16string big;
    int paragraphs = 0;
    for (; big.size() < (1u << 20); ++paragraphs)
        big += paragraph;
    HWND edit = MakeEdit(kBodyStyle, 150);
    ASSERT_EQ(WrapWidth(edit), 150);
    // A line holds the most words whose text, less the blank that hangs
    // after them, fits the width.
    FontDc font(edit);
    int perLine = 1;
    // n + 1 words without the blank after them are 5 * (n + 1) - 1 characters, 9 for two words.
    // The loop stops at the largest number that fits in 150 px.
    while (font.Width(paragraph.substr(0, size_t(5 * (perLine + 1) - 1))) <= 150)
        ++perLine;
    // Makes sure that a paragraph covers at least five lines, so the count below really depends on
    // wrapping.
    ASSERT_LT(perLine, kWords / 4);
    // Setting the text is not bound by the limit, but the replacement further down is, and the
    // default of 30000 would refuse it.
    SendMessageW(edit, EM_LIMITTEXT, 0, 0);
    ASSERT_TRUE(SetWindowTextW(edit, big.c_str()));
    EXPECT_EQ(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0), LRESULT(big.size()));
    // Rounded up, because the last line of a paragraph may be partly filled: with 7 words to a
    // line, 200 words take (200 + 6) / 7 = 29 lines.
    const int linesPerParagraph = (kWords + perLine - 1) / perLine;
    // The break after the last paragraph opens one more, empty line.
    EXPECT_EQ(LineCount(edit), paragraphs * linesPerParagraph + 1);
    // The line after the first paragraph's last one must start exactly where the second paragraph
    // does.
    EXPECT_EQ(SendMessageW(edit, EM_LINEINDEX, WPARAM(linesPerParagraph), 0), LRESULT(paragraph.size()));
    SendMessageW(edit, EM_SETSEL, WPARAM(big.size()), -1);
    SendMessageW(edit, EM_REPLACESEL, TRUE, LPARAM(u"end"));
    EXPECT_EQ(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0), LRESULT(big.size() + 3));
    EXPECT_EQ(SendMessageW(edit, EM_LINEFROMCHAR, WPARAM(big.size() + 3), 0), LineCount(edit) - 1);
    EXPECT_TRUE(SendMessageW(edit, EM_UNDO, 0, 0));
    EXPECT_EQ(TextOf(edit), big);

    // A single-line EDIT keeps the same text on one line, breaks included, and must scroll to
    // within 200 characters of its end.
    HWND single = MakeEdit(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 150);
    ASSERT_TRUE(SetWindowTextW(single, big.c_str()));
    SendMessageW(single, EM_SETSEL, WPARAM(big.size()), WPARAM(big.size()));
    SendMessageW(single, EM_SCROLLCARET, 0, 0);
    EXPECT_GT(SendMessageW(single, EM_GETFIRSTVISIBLELINE, 0, 0), LRESULT(big.size() - 200));
    // Paints at once, so drawing from far inside the long line is part of the test.
    UpdateWindow(single);
}

// ---- A subclass in front ----------------------------------------------------------

WNDPROC g_editProc = nullptr;
// Messages in the order they reached RecordingSubclass, swallowed ones included. Tests clear it
// just before the step they look at.
std::vector<UINT> g_subclassSaw;
std::u16string g_composed;

// Records what reaches it, swallows the character 'x' and reads the input
// method's result as a recipient field does; everything else goes on.
LRESULT RecordingSubclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    g_subclassSaw.push_back(msg);
    if (msg == WM_CHAR && wParam == u'x')
        return 0;
    if (msg == WM_IME_COMPOSITION && (lParam & GCS_RESULTSTR)) {
        HIMC context = ImmGetContext(hwnd);
        // The first call has no buffer and returns the size in bytes, so it is halved to get
        // characters. A negative reply reports an error and gives an empty string.
        LONG bytes = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
        std::u16string read(size_t(bytes > 0 ? bytes : 0) / 2, u'\0');
        ImmGetCompositionStringW(context, GCS_RESULTSTR, read.data(), DWORD(bytes));
        ImmReleaseContext(hwnd, context);
        g_composed = read;
    }
    // The message goes on after the result was read, so the EDIT still puts the text in by itself.
    return CallWindowProcW(g_editProc, hwnd, msg, wParam, lParam);
}

TEST_F(EditTest, ASubclassSeesTheClipboardMessagesTheCharactersBecome)
{
    HWND edit = MakeEdit(kMultiline, 150);
    g_subclassSaw.clear();
    g_editProc = WNDPROC(SetWindowLongPtrW(edit, GWLP_WNDPROC, LONG_PTR(RecordingSubclass)));
    ASSERT_TRUE(Auto_SetClipboardText(u"pasted "));

    // Each case goes on from the text of the one before. The x is swallowed by the subclass, so
    // "axb" adds "ab" at positions 7 to 9, and copy and cut then work on those two.
    struct Case {
        std::u16string typed;
        UINT message;
        std::u16string text;
    } cases[] = {
        {u"\x16", WM_PASTE, u"pasted "},
        {u"axb", WM_CHAR, u"pasted ab"},
        {u"\x03", WM_COPY, u"pasted ab"},
        {u"\x18", WM_CUT, u"pasted "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.typed.begin(), c.typed.end()));
        if (c.message == WM_COPY || c.message == WM_CUT)
            SendMessageW(edit, EM_SETSEL, 7, 9);
        // Cleared after the selection was set, so what is found below came from the keys.
        g_subclassSaw.clear();
        Type(edit, c.typed);
        EXPECT_NE(std::find(g_subclassSaw.begin(), g_subclassSaw.end(), c.message), g_subclassSaw.end());
        EXPECT_EQ(TextOf(edit), c.text);
    }
    EXPECT_EQ(Auto_GetClipboardText(), u"ab");

    g_subclassSaw.clear();
    SendMessageW(edit, EM_REPLACESEL, TRUE, LPARAM(u"more"));
    // The subclass may see the one message and nothing more. If the EDIT did its work by sending
    // itself further messages, they would pass through the subclass too and the list would be
    // longer.
    EXPECT_EQ(g_subclassSaw, std::vector<UINT>{EM_REPLACESEL});
    // "pasted " and "more" make 11 characters. The text, the one line and the caret must agree on
    // that number.
    LRESULT length = SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0);
    EXPECT_EQ(length, 11);
    EXPECT_EQ(LineCount(edit), 1);
    EXPECT_EQ(SendMessageW(edit, EM_LINELENGTH, 0, 0), length);
    EXPECT_EQ(SendMessageW(edit, EM_LINEINDEX, 1, 0), -1);
    EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{11, 11}));
}

// ---- Scrolling and the input method ----------------------------------------------

TEST_F(EditTest, TheScrollBarPagesByTheWholeVisibleLines)
{
    // Twenty lines that end in a break make 21, the last one empty. Line numbers run from 0 to 20,
    // which is the range expected of the scroll bar.
    std::u16string text;
    for (int i = 0; i < 20; ++i)
        text += u"line\r\n";
    HWND edit = MakeEdit(kBodyStyle, 150, text, 100);
    RECT client{};
    GetClientRect(edit, &client);
    // The division drops a line that shows only in part, since a page counts whole lines.
    const int page = client.bottom / FontDc(edit).Height();
    ASSERT_GT(page, 1);

    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(edit, SB_VERT, &info));
    EXPECT_EQ(info.nMin, 0);
    EXPECT_EQ(info.nMax, 20);
    EXPECT_EQ(int(info.nPage), page);
    EXPECT_EQ(info.nPos, 0);

    // The reply holds the number of lines moved in its low word, so one line up comes back as -1
    // cut to 16 bits.
    EXPECT_EQ(SendMessageW(edit, EM_SCROLL, SB_PAGEDOWN, 0), MAKELRESULT(page, TRUE));
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), page);
    EXPECT_EQ(GetScrollPos(edit, SB_VERT), page);
    EXPECT_EQ(SendMessageW(edit, EM_SCROLL, SB_LINEUP, 0), MAKELRESULT(WORD(-1), TRUE));

    // EM_SETSEL leaves the view; EM_SCROLLCARET and typing bring the caret in.
    SendMessageW(edit, EM_SETSEL, WPARAM(text.size()), WPARAM(text.size()));
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), page - 1);
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
    // With the caret on the last of 21 lines at the bottom of the view, the first visible line is
    // 21 - page.
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 21 - page);
    // Two pages up take the view away from the caret again, so the typed character has to bring it
    // back to the same place.
    SendMessageW(edit, EM_SCROLL, SB_PAGEUP, 0);
    SendMessageW(edit, EM_SCROLL, SB_PAGEUP, 0);
    Type(edit, u"z");
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 21 - page);
}

TEST_F(EditTest, TheInputMethodResultGoesInOnceAndASubclassCanReadIt)
{
    HWND edit = MakeEdit(kMultiline, 150, u"ab");
    g_editProc = WNDPROC(SetWindowLongPtrW(edit, GWLP_WNDPROC, LONG_PTR(RecordingSubclass)));
    g_composed.clear();
    g_subclassSaw.clear();
    SetFocus(edit);
    // The b is selected, so the composed text must replace it and not stand beside it.
    SendMessageW(edit, EM_SETSEL, 1, 2);
    g_recorder.Clear();
    ASSERT_TRUE(Auto_ImeCompose(u"\u6f22\u5b57", u"\u304b\u3093\u3058"));
    Pump();
    EXPECT_EQ(TextOf(edit), u"a\u6f22\u5b57");
    EXPECT_EQ(g_composed, u"\u6f22\u5b57");
    // No WM_CHAR may arrive for the composed characters. The EDIT puts in the result by itself,
    // and characters on top of that would enter it twice.
    EXPECT_EQ(std::count(g_subclassSaw.begin(), g_subclassSaw.end(), UINT(WM_CHAR)), 0);
    EXPECT_EQ(Notifications(edit), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
    // The caret stands after the a and the two composed characters.
    EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{3, 3}));
}

// ---- In a dialog ------------------------------------------------------------------

ItemDesc Edit(WORD id, std::u16string text, short x, short y, short cx, short cy, DWORD style)
{
    return ItemDesc{DWORD(WS_VISIBLE | style), x, y, cx, cy, id, Field::Ord(kEdit), Field::Str(std::move(text)), {}};
}

TEST_F(EditTest, TabbingIntoAnEditSelectsAllOfItAndATapPlacesTheCaret)
{
    // The button comes first and takes the focus, so one Tab leads from it to the number field,
    // the next item in the template.
    HWND dlg = ShowItems({Button(1, u"OK", 4, 4),
                          Edit(2, u"number", 4, 22, 80, 12, kNumberStyle & ~WS_VISIBLE),
                          Edit(3, u"body text", 4, 38, 100, 30, kBodyStyle & ~WS_VISIBLE)},
                         120, 80);
    HWND number = GetDlgItem(dlg, 2);
    ASSERT_NE(number, nullptr);
    SetFocus(GetDlgItem(dlg, 1));
    plat::wm::KeyPress(VK_TAB);
    PumpDialog(dlg);
    EXPECT_EQ(GetFocus(), number);
    EXPECT_EQ(Selection(number), (std::pair<DWORD, DWORD>{0, 6}));

    // Enter in the body stays there with ES_WANTRETURN.
    HWND body = GetDlgItem(dlg, 3);
    SetFocus(body);
    SendMessageW(body, EM_SETSEL, 4, 4);
    plat::wm::KeyPress(VK_RETURN);
    PumpDialog(dlg);
    EXPECT_EQ(TextOf(body), u"body\r\n text");

    // Index 6 is the place after the last letter of "number" and is still valid. Index 7 lies past
    // it, and a button is no EDIT, so both of those are refused.
    for (int index : {0, 3, 6}) {
        ASSERT_TRUE(Auto_TapEditChar(number, index));
        EXPECT_EQ(Selection(number), (std::pair<DWORD, DWORD>{DWORD(index), DWORD(index)})) << index;
    }
    EXPECT_FALSE(Auto_TapEditChar(number, 7));
    EXPECT_FALSE(Auto_TapEditChar(GetDlgItem(dlg, 1), 0));

    // A drag selects from where the pen went down to where it is.
    auto place = [&](int index) {
        // The reply is a pair of signed 16-bit client coordinates at the top of the line. Half a
        // line height is added so the pen meets the letters, and the point is turned into screen
        // coordinates for the drag.
        LRESULT at = SendMessageW(number, EM_POSFROMCHAR, WPARAM(index), 0);
        POINT p{short(LOWORD(at)), short(HIWORD(at)) + FontDc(number).Height() / 2};
        ClientToScreen(number, &p);
        return p;
    };
    Auto_Drag(place(1), place(4), 3);
    EXPECT_EQ(Selection(number), (std::pair<DWORD, DWORD>{1, 4}));
    // The EDIT must let go of the pen when it is lifted, or it would go on receiving input meant
    // for other windows.
    EXPECT_EQ(GetCapture(), nullptr);
}

// A single-line EDIT with a selection and a wrapped multi-line one with its
// scroll bar, as they show on the screen.
TEST_F(EditTest, PaintsTheSelectionTheTextAndTheScrollBar)
{
    // The parent colours the body; a read-only EDIT asks as a static does.
    const COLORREF green = RGB(0, 255, 0);
    // The EDIT paints with this brush for as long as the dialog answers with it, so it is deleted
    // last, after the dialog is gone.
    HBRUSH greenBrush = CreateSolidBrush(green);
    std::vector<std::pair<int, UINT>> asked;
    g_handler = [&](HWND, UINT msg, WPARAM, LPARAM lParam) -> INT_PTR {
        // Notes which control asked with which message before any answer. Item 2 alone gets the
        // green brush, and a zero answer leaves the usual colours.
        if (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORSTATIC)
            asked.emplace_back(GetDlgCtrlID(HWND(lParam)), msg);
        if (msg == WM_CTLCOLOREDIT && GetDlgCtrlID(HWND(lParam)) == 2)
            return reinterpret_cast<INT_PTR>(greenBrush);
        return msg == WM_INITDIALOG || msg == WM_COMMAND;
    };
    HWND dlg = ShowItems({Edit(1, u"selected text", 4, 4, 100, 12, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP),
                          Edit(2,
                               u"A multi-line EDIT wraps its words at the width of the control and shows "
                               u"a scroll bar beside them when they are more than fit.",
                               4, 22, 100, 40, kBodyStyle & ~WS_VISIBLE)},
                         120, 80);
    HWND single = GetDlgItem(dlg, 1);
    HWND body = GetDlgItem(dlg, 2);
    SetFocus(single);
    SendMessageW(single, EM_SETSEL, 0, 8);
    Pump();

    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
    RECT singleArea = ClientOnScreen(single);
    // The x where the character after "selected" begins, in client coordinates. It splits the
    // field into a part that must be highlighted and a part that must not be.
    LRESULT selectionEnd = SendMessageW(single, EM_POSFROMCHAR, 8, 0);
    RECT selected = singleArea;
    selected.right = singleArea.left + short(LOWORD(selectionEnd));
    RECT unselected = singleArea;
    unselected.left = selected.right + 1;
    // Asks for more than four highlighted pixels per column on average, so a thin line or a caret
    // would not be enough.
    EXPECT_GT(CountOnScreen(highlight, selected), (selected.right - selected.left) * 4);
    EXPECT_EQ(CountOnScreen(highlight, unselected), 0);
    EXPECT_GT(CountOnScreen(ink, unselected), 3);

    EXPECT_GT(LineCount(body), 3);
    RECT bodyArea = ClientOnScreen(body);
    EXPECT_GT(CountOnScreen(ink, bodyArea), 20);
    // The letters cover part of the background, so more than half of the area is asked for and not
    // the whole.
    EXPECT_GT(CountOnScreen(green, bodyArea), (bodyArea.right - bodyArea.left) * (bodyArea.bottom - bodyArea.top) / 2);
    EXPECT_EQ(CountOnScreen(green, singleArea), 0);
    EXPECT_EQ(CountOnScreen(highlight, bodyArea), 0) << "no selection shows without the focus";
    // The scroll bar lies outside the client area, so its strip runs from the client's right edge
    // to the window's. The border may be part of it, which is why the width is compared with "at
    // least".
    RECT bar = Auto_GetRect(body);
    bar.left = bodyArea.right;
    bar.top = bodyArea.top;
    bar.bottom = bodyArea.bottom;
    EXPECT_GE(bar.right - bar.left, GetSystemMetrics(SM_CXVSCROLL));
    // A strip wholly in the window colour would mean that no bar was drawn.
    EXPECT_LT(CountOnScreen(GetSysColor(COLOR_WINDOW), bar), (bar.right - bar.left) * (bar.bottom - bar.top));

    // Losing the focus hides the selection.
    SetFocus(body);
    Pump();
    EXPECT_EQ(CountOnScreen(highlight, singleArea), 0);
    SetFocus(single);
    Pump();

    auto shot = std::filesystem::path(::testing::TempDir()) / "edits.png";
    EXPECT_TRUE(Auto_SaveScreenshot(shot.string().c_str()));
    EXPECT_TRUE(std::filesystem::exists(shot));

    // Emptied here so that the list holds just the request of the next painting, which
    // UpdateWindow carries out before it returns.
    asked.clear();
    SendMessageW(body, EM_SETREADONLY, TRUE, 0);
    UpdateWindow(body);
    EXPECT_EQ(asked, (std::vector<std::pair<int, UINT>>{{2, UINT(WM_CTLCOLORSTATIC)}}));
    // The dialog gives the green brush for WM_CTLCOLOREDIT alone, so a read-only body, which asks
    // as a static does, loses the green.
    EXPECT_EQ(CountOnScreen(green, bodyArea), 0);
    DestroyWindow(dlg);
    DeleteObject(greenBrush);
}

}  // namespace
