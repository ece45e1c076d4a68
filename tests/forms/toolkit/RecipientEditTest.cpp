// The recipient field as a person uses it: typed, tapped and keyed through
// the automation into a multi-line EDIT of a test window, with the model
// checked against the EDIT's text after every step.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ToolkitFixtures.h"
#include "core/framework/Global.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/RecipientEdit.h"
#include "platform/automation.h"
#include "platform/shell.h"
#include "store/session/ContactsFixture.h"
#include "support/CStringText.h"

namespace recipient_edit_test {

constexpr int kFieldId = 1274;
// Each of these texts is 17 characters long: 5 for the quoted name, 11 for the number in its
// brackets and 1 for the ';'. A field holding both therefore has its borders at 0, 17 and 34, the
// numbers that many of the expected selections rest on.
const std::u16string kAnn = u"\"Ann\"<+15550001>;";
const std::u16string kBob = u"\"Bob\"<+15550002>;";

// A field with the hooks of the compose header: no recipient limit and the
// caret stepping over resolved recipients. With baseHooks it keeps the base
// class's hooks.
class CTestRecipientField : public CRecipientEdit {
public:
    // A copy of what one token shows, so a test can go on comparing it after the field has
    // changed.
    struct Seen {
        int start;
        std::u16string text;
        bool resolved;
    };

    BOOL IsRecipientLimitReached(int kind) override
    {
        return m_baseHooks ? CRecipientEdit::IsRecipientLimitReached(kind) : FALSE;
    }
    // Without the base hooks the key goes to OnArrowKey, which takes no lParam and moves the caret
    // over a resolved recipient in one step.
    LRESULT HandleArrowKey(UINT key, LPARAM lParam) override
    {
        return m_baseHooks ? CRecipientEdit::HandleArrowKey(key, lParam) : OnArrowKey(key);
    }

    // Walks the field's own list from its head, so the order is that of the model and not one read
    // back from the EDIT. The comparison with FALSE gives a real bool, which the braces need: they
    // do not allow a BOOL to narrow.
    std::vector<Seen> Recipients() const
    {
        std::vector<Seen> seen;
        for (LIST_NODE *node = m_recipients.m_pHead; node; node = node->pNext) {
            auto *token = static_cast<CRecipientToken *>(node->data);
            seen.push_back({token->m_start, S(token->GetVisibleText()), token->IsResolved() != FALSE});
        }
        return seen;
    }

    BOOL m_baseHooks = FALSE;
};

// The EDIT's parent: keeps the notifications a field sends its owner.
class HostWindow {
public:
    struct Heard {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    // Runs anew for each test. The result of registering the class is not looked at, because the
    // name may be registered already from an earlier test. The pointer to this object is stored
    // only after creation, so Proc has to cope with messages that arrive before it.
    HostWindow()
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = u"RecipientHostWindow";
        RegisterClassW(&wc);
        m_hwnd = CreateWindowExW(0, wc.lpszClassName, u"Recipients", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr,
                                 nullptr, nullptr, nullptr);
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~HostWindow() { Destroy(); }
    // The window keeps the address of this object in its user data, so a copy would not be the one
    // that Proc fills.
    HostWindow(const HostWindow &) = delete;
    HostWindow &operator=(const HostWindow &) = delete;

    // May be called by a test and again by the destructor: the handle is cleared, and the second
    // call finds no window to destroy.
    void Destroy()
    {
        if (IsWindow(m_hwnd))
            DestroyWindow(m_hwnd);
        m_hwnd = nullptr;
    }
    HWND Get() const { return m_hwnd; }
    // Looks for one exact match among everything kept so far, whatever its place. A test that
    // wants only new messages clears m_heard first.
    bool HeardPosted(UINT message, WPARAM wParam, LPARAM lParam) const
    {
        for (const Heard &h : m_heard)
            if (h.message == message && h.wParam == wParam && h.lParam == lParam)
                return true;
        return false;
    }

    std::vector<Heard> m_heard;

private:
    // Keeps just the two messages the tests ask about and still passes them on to the default
    // procedure, so recording changes nothing for the window.
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto *self = reinterpret_cast<HostWindow *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self && (message == WM_MMS_RECIPIENT_TEXT_CHANGED || message == WM_COMMAND))
            self->m_heard.push_back({message, wParam, lParam});
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    HWND m_hwnd = nullptr;
};

// The first ten act on the field or its EDIT; the last three only check. Run has one case for
// each.
enum class Act { Type, Key, Tap, Drag, Select, Replace, Paste, Set, ReadOnly, Undo, ExpectSel, ExpectLine, ExpectClipboard };

// One action as data. The text serves Type, Replace, Paste, Set and ExpectClipboard; a and b hold
// a key code, a character index, a range, or an index with its line, depending on the act.
struct Step {
    Act act;
    std::u16string text;
    int a = 0;
    int b = 0;
};

// The text arrives as typed characters, so control characters stand for their shortcuts: \x03
// copies, \x16 pastes and \x18 cuts.
Step Type(std::u16string text)
{
    return {Act::Type, std::move(text)};
}
Step Key(UINT vk)
{
    return {Act::Key, u"", int(vk)};
}
// A tap on the character at index.
Step Tap(int index)
{
    return {Act::Tap, u"", index};
}
// The pen pressed on the character at from and dragged to the one at to.
Step Drag(int from, int to)
{
    return {Act::Drag, u"", from, to};
}
// The program placing the selection (EM_SETSEL).
Step Select(int start, int end)
{
    return {Act::Select, u"", start, end};
}
// The program replacing the selection (EM_REPLACESEL).
Step Replace(std::u16string text)
{
    return {Act::Replace, std::move(text)};
}
// Another program copying text, then Ctrl+V.
Step Paste(std::u16string text)
{
    return {Act::Paste, std::move(text)};
}
// SetRecipients without contact lookups.
Step Set(std::u16string list)
{
    return {Act::Set, std::move(list)};
}
// The program making the EDIT read-only (EM_SETREADONLY).
Step ReadOnly()
{
    return {Act::ReadOnly, u""};
}
// A program asking the EDIT to undo (WM_UNDO).
Step Undo()
{
    return {Act::Undo, u""};
}
// Checks both ends of the selection. Equal numbers mean a bare caret, so Sel(3, 3) also says that
// nothing is selected.
Step Sel(int start, int end)
{
    return {Act::ExpectSel, u"", start, end};
}
Step Clipboard(std::u16string text)
{
    return {Act::ExpectClipboard, std::move(text)};
}
// A precondition on the wrap: the character at index lies on that line.
Step Line(int index, int line)
{
    return {Act::ExpectLine, u"", index, line};
}

// One row of the table: the steps to run in a new field and the recipients that must be left after
// the last of them, in order.
struct EdgeCase {
    const char *name;
    std::vector<Step> steps;
    std::vector<std::u16string> recipients;  // visible texts; resolved ones start with '"'
    bool baseHooks = false;
};

}  // namespace recipient_edit_test

namespace ret = recipient_edit_test;

// Holds a host window, an EDIT in it and a field attached to that EDIT. Steps go in through any of
// these, and the field's list is compared with the EDIT's text after each one, so a difference
// shows up at the step that caused it.
class RecipientField : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        m_host = std::make_unique<ret::HostWindow>();
        // The field takes input only while a form window is set, so the host stands in for it
        // before anything is typed.
        QVR_Global::GetGlobal()->m_hFormWnd = m_host->Get();
        // A fatal assertion inside a helper only leaves the helper. This wrapper is what stops the
        // set-up as well.
        ASSERT_NO_FATAL_FAILURE(MakeField());
    }
    void TearDown() override
    {
        // The field goes while its EDIT still exists, so it can give the window procedure back.
        // The host then takes the EDIT with it as its child.
        m_field.reset();
        m_host.reset();
        QVR_Global::GetGlobal()->m_hFormWnd = nullptr;
        ToolkitTest::TearDown();
    }

    // A new EDIT with a new field attached, holding the focus.
    void MakeField()
    {
        // The old field lets go of the old EDIT before that window is destroyed. On the first call
        // both are still null and nothing happens.
        m_field.reset();
        if (m_edit && IsWindow(m_edit))
            DestroyWindow(m_edit);
        // A multi-line EDIT without ES_AUTOHSCROLL wraps its text at the right edge, which the Up
        // and Down case depends on.
        m_edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 10, 10, 220, 240,
                                 m_host->Get(), reinterpret_cast<HMENU>(INT_PTR(ret::kFieldId)), nullptr, nullptr);
        ASSERT_NE(m_edit, nullptr);
        // Comes before Attach, because it writes a sample text and clears it again, and the field
        // should see neither.
        NarrowEdit();
        // Has to be read before Attach puts the field's procedure in its place; the test of a
        // deleted field compares against it.
        m_ownProc = GetWindowLongPtrW(m_edit, GWLP_WNDPROC);
        m_field = std::make_unique<ret::CTestRecipientField>();
        ASSERT_TRUE(m_field->Attach(m_edit));
        // Typed characters and keys go to the window with the focus.
        SetFocus(m_edit);
        Auto_RunUntilIdle();
    }

    // So narrow that "ab;" and "Ann"'s display up to "+1" fill the first
    // line, and a resolved recipient after "ab;" wraps onto the second.
    void NarrowEdit()
    {
        // The sample is measured while the EDIT still has its first width of 220. The positions
        // can only be added up if characters 0, 11 and 12 stand on one line.
        SetWindowTextW(m_edit, (u"ab;" + ret::kAnn).c_str());
        // The answer packs x into the low word as a signed value, hence the cast through short.
        auto x = [&](int index) { return int(short(LOWORD(SendMessageW(m_edit, EM_POSFROMCHAR, index, 0)))); };
        int margin = x(0);
        // Positions 11 and 12 are the left and right edge of character 11, the '5' after "+1".
        // Their middle cuts that character in half, so it wraps while character 10 stays. If it
        // ran from x 60 to 66 with a margin of 2, the width would be 63 + 2 = 65.
        int width = (x(11) + x(12)) / 2 + margin;
        SetWindowTextW(m_edit, u"");
        MoveWindow(m_edit, 10, 10, width, 240, TRUE);
    }

    // Where a tap puts the caret before the character, on the screen.
    POINT CharPoint(int index)
    {
        // The EDIT gives the top left corner of the character. Half the height of the text is
        // added so that the point lies well inside the line and not on the border to the one
        // above.
        LRESULT at = SendMessageW(m_edit, EM_POSFROMCHAR, WPARAM(index), 0);
        HDC dc = GetDC(m_edit);
        // The height must be that of the EDIT's own font, so the font is selected for the
        // measurement and the old one put back before the device context is released.
        HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageW(m_edit, WM_GETFONT, 0, 0)));
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(m_edit, dc);
        POINT point{short(LOWORD(at)), short(HIWORD(at)) + metrics.tmHeight / 2};
        ClientToScreen(m_edit, &point);
        return point;
    }

    // The EDIT shows the recipients' texts in order and their starts tile it.
    void ExpectModelMatchesText(const std::string &where)
    {
        // Each start must equal the length of all the texts before it: "ab;", kAnn and "cd;" have
        // to start at 0, 3 and 20. A gap or an overlap fails here even if the joined text happens
        // to be right.
        std::u16string joined;
        for (const auto &seen : m_field->Recipients()) {
            EXPECT_EQ(seen.start, int(joined.size())) << where;
            joined += seen.text;
        }
        EXPECT_EQ(Auto_GetText(m_edit), joined) << where;
    }

    // Does one step and then compares model and text, also after steps that only check. An ASSERT
    // in a case returns at once and skips that comparison; the caller sees the fatal failure and
    // stops.
    void Run(const ret::Step &step, const std::string &where)
    {
        int start = 0;
        int end = 0;
        switch (step.act) {
        case ret::Act::Type:
            Auto_TypeText(step.text.c_str());
            break;
        case ret::Act::Key:
            Auto_KeyPress(UINT(step.a));
            break;
        case ret::Act::Tap:
            ASSERT_TRUE(Auto_TapEditChar(m_edit, step.a)) << where;
            break;
        case ret::Act::Drag:
            Auto_Drag(CharPoint(step.a), CharPoint(step.b), 4);
            break;
        case ret::Act::Select:
            // Sets exactly the range asked for, even a caret inside a resolved recipient, such as
            // 3 in kAnn, where taps and arrow keys do not leave it.
            SendMessageW(m_edit, EM_SETSEL, WPARAM(step.a), LPARAM(step.b));
            break;
        case ret::Act::Replace:
            SendMessageW(m_edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(step.text.c_str()));
            break;
        case ret::Act::Paste:
            ASSERT_TRUE(Auto_SetClipboardText(step.text.c_str())) << where;
            Auto_TypeText(u"\x16");
            break;
        case ret::Act::Set:
            m_field->SetRecipients(CString(step.text.c_str()), FALSE, TRUE);
            Auto_RunUntilIdle();
            break;
        case ret::Act::ReadOnly:
            SendMessageW(m_edit, EM_SETREADONLY, TRUE, 0);
            break;
        case ret::Act::Undo:
            SendMessageW(m_edit, WM_UNDO, 0, 0);
            break;
        case ret::Act::ExpectSel:
            // GetSel returns the end of the selection and writes the start through the pointer.
            end = m_field->GetSel(&start);
            EXPECT_EQ(start, step.a) << where;
            EXPECT_EQ(end, step.b) << where;
            break;
        case ret::Act::ExpectClipboard:
            EXPECT_EQ(Auto_GetClipboardText(), step.text) << where;
            break;
        case ret::Act::ExpectLine:
            // Fatal, because the positions expected after it mean nothing if the text wraps
            // elsewhere.
            ASSERT_EQ(SendMessageW(m_edit, EM_LINEFROMCHAR, WPARAM(step.a), 0), step.b) << where;
            break;
        }
        ExpectModelMatchesText(where);
    }

    std::unique_ptr<ret::HostWindow> m_host;
    HWND m_edit = nullptr;
    LONG_PTR m_ownProc = 0;
    std::unique_ptr<ret::CTestRecipientField> m_field;
};

// Runs the whole table. In the row for Up and Down the text is "ab;", kAnn, "cd;" with borders at
// 0, 3, 20 and 23, and kAnn begins on the first line and ends on the second. Down from 1 would
// land inside kAnn and goes on to 20; Up from there goes back to 3.
TEST_F(RecipientField, EdgeCasesKeepTheModelAndTheTextTogether)
{
    using namespace recipient_edit_test;
    // 25 digits, of which 20 go in; the ';' typed afterwards still closes the recipient, so the
    // limit does not count it.
    const std::u16string phone25 = u"1234567890123456789012345";
    // Two characters past the limit of 48. No ';' is typed, so the expected recipient is still
    // open.
    const std::u16string text50(50, u'a');
    // In the dragging row kAnn covers 0 to 17, "ab;" 17 to 20 and kBob 20 to 37. A drag from 5 to
    // 25 touches both resolved ones and grows to 0 and 37. The drag back from 18 to 5 grows only
    // at kAnn's side, to 0 and 18, because a typed recipient can be split. Backspace then removes
    // kAnn and the 'a', which leaves "b;" and kBob.
    const std::vector<EdgeCase> cases = {
        {"';' in an empty field", {Type(u";"), Sel(0, 0)}, {}},
        {"a second ';' after ab;", {Type(u"ab;;"), Sel(3, 3)}, {u"ab;"}},
        {"';' inside abcd; after ab", {Type(u"abcd;"), Tap(2), Type(u";"), Sel(3, 3)}, {u"ab;", u"cd;"}},
        {"';' at the start of typed recipients",
         {Type(u"ab;cd;"), Tap(3), Type(u";"), Sel(3, 3), Tap(0), Type(u";"), Sel(0, 0)},
         {u"ab;", u"cd;"}},
        {"x between two resolved recipients, ';' there ignored",
         {Set(kAnn + kBob), Tap(17), Type(u";"), Sel(17, 17), Type(u"x"), Sel(18, 18)},
         {kAnn, u"x;", kBob}},
        {"a character inside a resolved recipient", {Set(kAnn), Select(3, 3), Type(u"x"), Sel(3, 3)}, {kAnn}},
        {"a phone-like recipient takes 20 characters", {Type(phone25), Type(u";")}, {phone25.substr(0, 20) + u";"}},
        {"any other recipient takes 48 characters", {Type(text50)}, {text50.substr(0, 48)}},
        {"a tap inside a resolved recipient selects it whole", {Set(kAnn + kBob), Tap(20), Sel(17, 34)}, {kAnn, kBob}},
        {"Backspace on the tapped recipient", {Set(kAnn + kBob), Tap(20), Key(VK_BACK), Sel(17, 17)}, {kAnn}},
        {"Backspace right after a resolved recipient",
         {Set(kAnn + kBob), Select(17, 17), Key(VK_BACK), Sel(0, 0)},
         {kBob}},
        {"Backspace inside a resolved recipient", {Set(kAnn), Select(5, 5), Key(VK_BACK), Sel(5, 5)}, {kAnn}},
        {"Delete at the start of a resolved recipient",
         {Set(kAnn + kBob), Select(17, 17), Key(VK_DELETE), Sel(17, 17)},
         {kAnn}},
        {"Delete on the closing ';'", {Type(u"abc;"), Select(3, 3), Key(VK_DELETE), Sel(3, 3)}, {u"abc;"}},
        {"Backspace after abc;", {Type(u"abc;"), Key(VK_BACK), Sel(2, 2)}, {u"ab;"}},
        {"Backspace on the a of a;", {Type(u"x;a;"), Select(3, 3), Key(VK_BACK), Sel(2, 2)}, {u"x;"}},
        {"Delete on the a of a;", {Type(u"a;x;"), Select(0, 0), Key(VK_DELETE), Sel(0, 0)}, {u"x;"}},
        {"Left and Right never stop inside a resolved recipient",
         {Set(kAnn + u"ab;" + kBob), Select(0, 0), Key(VK_RIGHT), Sel(17, 17), Key(VK_RIGHT), Sel(18, 18),
          Key(VK_LEFT), Sel(17, 17), Key(VK_LEFT), Sel(0, 0), Select(20, 20), Key(VK_RIGHT), Sel(37, 37),
          Key(VK_LEFT), Sel(20, 20), Select(5, 5), Key(VK_RIGHT), Sel(17, 17), Select(5, 5), Key(VK_LEFT),
          Sel(0, 0)},
         {kAnn, u"ab;", kBob}},
        {"Up and Down jump a resolved recipient spanning two lines",
         {Set(u"ab;" + kAnn + u"cd;"), Line(10, 0), Line(11, 1), Select(1, 1), Key(VK_DOWN), Sel(20, 20),
          Key(VK_UP), Sel(3, 3), Key(VK_DOWN), Sel(20, 20), Select(12, 12), Key(VK_UP), Sel(3, 3)},
         {u"ab;", kAnn, u"cd;"}},
        {"dragging over resolved recipients takes them whole",
         {Set(kAnn + u"ab;" + kBob), Drag(5, 25), Sel(0, 37), Drag(18, 5), Sel(0, 18), Key(VK_BACK), Sel(0, 0)},
         {u"b;", kBob}},
        {"a full-width character goes in folded", {Type(u"\uFF41\uFF42;")}, {u"ab;"}},
        {"control characters make no text", {Type(u"ab\x1a\n")}, {u"ab"}},
        {"a program replacing the selection",
         {Type(u"ab;cd;"), Select(0, 3), Replace(u"x;y"), Sel(3, 3)},
         {u"x;", u"ycd;"}},
        {"pasting two numbers into an empty field",
         {Paste(u"+15550001;+15550002"), Sel(19, 19)},
         {u"+15550001;", u"+15550002"}},
        {"pasting into a selection replaces it",
         {Type(u"ab;cd;"), Select(3, 6), Paste(u"+15550001;+15550002"), Sel(22, 22)},
         {u"ab;", u"+15550001;", u"+15550002"}},
        {"cutting a typed recipient", {Type(u"ab;cd;"), Select(0, 3), Type(u"\x18"), Sel(0, 0)}, {u"cd;"}},
        {"a name with a number and a bare number, without lookups",
         {Set(u"\"Ann\"<+15550001>;+15550002"), Sel(27, 27)},
         {kAnn, u"+15550002;"}},
        {"deleting the ';' between two typed recipients merges them",
         {Type(u"ab;cd;"), Select(2, 3), Key(VK_DELETE), Sel(2, 2)},
         {u"abcd;"}},
        {"deleting the ';' before a resolved recipient keeps it",
         {Set(u"ab;" + kAnn), Select(2, 3), Key(VK_DELETE), Sel(2, 2), Select(2, 3), Key(VK_BACK), Sel(2, 2)},
         {u"ab;", kAnn}},
        {"a read-only field takes no edit, and copies",
         {Type(u"ab;cd;"), ReadOnly(), Select(0, 3), Type(u"\x18"), Type(u"x"), Key(VK_BACK), Key(VK_DELETE),
          Paste(u"+15550001"), Type(u"\x03"), Clipboard(u"ab;"), Select(3, 3), Key(VK_BACK), Sel(3, 3)},
         {u"ab;", u"cd;"}},
        {"undo leaves the recipients", {Type(u"ab;cd"), Undo(), Sel(5, 5)}, {u"ab;", u"cd"}},
        {"the base field's Delete goes through the model",
         {Set(u"+15550001"), Select(0, 0), Key(VK_DELETE), Sel(0, 0)},
         {u"15550001;"},
         true},
        {"the base field refuses every new recipient",
         {Type(u"ab;"), Set(u"+15550001"), Select(10, 10), Type(u"x"), Sel(10, 10), Select(2, 2), Type(u"9")},
         {u"+195550001;"},
         true},
    };
    for (const EdgeCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new EDIT and field for each row, so a read-only state, a selection or leftover text
        // does not reach the next one.
        ASSERT_NO_FATAL_FAILURE(MakeField());
        // In the last row the base hooks turn away "ab;" and the 'x' at the end, since both would
        // start a recipient, while Set still goes through. The '9' typed at 2 goes in because it
        // only changes a recipient that exists: "+15550001;" becomes "+195550001;".
        m_field->m_baseHooks = c.baseHooks;
        for (size_t i = 0; i < c.steps.size(); ++i)
            ASSERT_NO_FATAL_FAILURE(Run(c.steps[i], std::string(c.name) + ", step " + std::to_string(i)));
        // A recipient typed or pasted last stays open, while Set closes it. Two pasted numbers end
        // at 9 + 1 + 9 = 19; kAnn and a bare number that were set end at 17 + 10 = 27.
        std::vector<std::u16string> texts;
        for (const auto &seen : m_field->Recipients()) {
            texts.push_back(seen.text);
            // In this table exactly the resolved recipients show a quoted name, so the first
            // character tells what the flag must be.
            EXPECT_EQ(seen.resolved, seen.text[0] == u'"') << testing::PrintToString(seen.text);
        }
        EXPECT_EQ(texts, c.recipients);
    }
}

TEST_F(RecipientField, InputMethodResultGoesInOnceAndTellsTheOwner)
{
    Auto_TypeText(u"ab;");
    // Typing "ab;" may have told the owner already; clearing makes sure that the message found
    // below comes from the composition.
    m_host->m_heard.clear();
    ASSERT_TRUE(Auto_ImeCompose(u"cd", u"CD"));
    // The notice to the owner is posted, so it reaches the host only when the messages are run.
    Auto_RunUntilIdle();
    EXPECT_EQ(Auto_GetText(m_edit), u"ab;cd");
    ExpectModelMatchesText("after the composition");
    // "ab;" and the open "cd" make two. A result that went in twice would show as "cdcd" in the
    // text above.
    EXPECT_EQ(m_field->GetTokenCount(), 2);
    // A notification from the EDIT itself would carry its window handle in lParam. The 0 here
    // picks out the message the field sends.
    EXPECT_TRUE(m_host->HeardPosted(WM_COMMAND, MAKEWPARAM(ret::kFieldId, EN_CHANGE), 0));
}

TEST_F(RecipientField, SettingTheTextTellsTheOwnerWithTheControlId)
{
    m_host->m_heard.clear();
    ASSERT_TRUE(m_field->SetRecipients(u"+15550001", FALSE, TRUE));
    Auto_RunUntilIdle();
    EXPECT_TRUE(m_host->HeardPosted(WM_MMS_RECIPIENT_TEXT_CHANGED, ret::kFieldId, 0));
}

// The class is recorded for the EDIT's window, so a field without a window has to answer FALSE, as
// does a call without a name.
TEST_F(RecipientField, InputClassIsRecordedForTheEdit)
{
    EXPECT_TRUE(m_field->SetInputClass(const_cast<char16_t *>(u"phone")));
    EXPECT_EQ(Auto_GetInputClass(m_edit), u"phone");
    EXPECT_FALSE(m_field->SetInputClass(nullptr));
    CRecipientEdit unattached;
    EXPECT_FALSE(unattached.SetInputClass(const_cast<char16_t *>(u"phone")));
}

// The first check shows that kAnn alone is accepted, quotes and brackets included, so the later
// TRUE can only come from the typed "12-;".
TEST_F(RecipientField, TypedRecipientsAreValidatedButResolvedOnesAreNot)
{
    ASSERT_TRUE(m_field->SetRecipients(CString(ret::kAnn.c_str()), FALSE, TRUE));
    EXPECT_FALSE(m_field->HasInvalidRecipient());
    Auto_TypeText(u"12-;");
    ExpectModelMatchesText("after typing");
    EXPECT_TRUE(m_field->HasInvalidRecipient());
}

TEST_F(RecipientField, AFullEditAndPastedControlCharactersLeaveTheModelWithTheText)
{
    // A resolved recipient rebuilt past the EDIT's limit: typing after it
    // must not enter the model alone.
    SendMessageW(m_edit, EM_LIMITTEXT, 10, 0);
    // The limit of 10 holds back typing but not text set by a program, so the 17 characters of
    // kAnn still go in.
    ASSERT_TRUE(m_field->SetRecipients(CString(ret::kAnn.c_str()), FALSE, TRUE));
    Auto_RunUntilIdle();
    // Makes sure that the EDIT really is past its limit; otherwise the 'x' would have room and the
    // test would show nothing.
    ASSERT_GT(int(Auto_GetText(m_edit).size()), 10);
    Auto_TypeText(u"x");
    ExpectModelMatchesText("typing into a full field");
    // Still only kAnn: the 'x' that the EDIT has no room for must not become a recipient in the
    // list either.
    EXPECT_EQ(m_field->GetTokenCount(), 1);

    // Line breaks of a pasted list make no characters of a recipient.
    MakeField();
    // The carriage return and the line feed drop out, and what stands around them joins into the
    // one text "abcd".
    ASSERT_TRUE(Auto_SetClipboardText(u"ab\r\ncd"));
    Auto_TypeText(u"\x16");
    ExpectModelMatchesText("after the paste");
    EXPECT_EQ(Auto_GetText(m_edit), u"abcd");
}

// Adds a store with one contact, Ann at +15550001, and an alpha tag of 12345 shown as Operator.
// Bob is not in the store, so his number stays bare unless a name is given with it.
class RecipientFieldContacts : public RecipientField {
protected:
    void SetUp() override
    {
        RecipientField::SetUp();
        // Comes before the store is opened. Asking for S_OK also makes sure that COM was not yet
        // initialized on this thread, where the answer would be S_FALSE.
        ASSERT_EQ(S_OK, CoInitializeEx(nullptr, 0));
        ASSERT_NO_FATAL_FAILURE(m_contacts.Open());
        ASSERT_NO_FATAL_FAILURE(m_contacts.Add(u"Ann", u"+15550001"));
        ASSERT_NO_FATAL_FAILURE(m_contacts.StartFinder());
        ASSERT_TRUE(Config_SetString(SETTING_STRING_ALPHA_TAG, u"12345", FALSE));
        ASSERT_TRUE(Config_SetString(SETTING_STRING_ALPHA_TAG_DISPLAY_TEXT, u"Operator", FALSE));
    }
    void TearDown() override
    {
        // The store is closed while COM is still running, and the field goes last.
        m_contacts.Close();
        CoUninitialize();
        RecipientField::TearDown();
    }

    TestContacts m_contacts;
};

// Five recipients go in: Ann's number, the tag, a blank, kBob as text and an open 999. Resolving
// puts Ann's name to her number, shows the tag as Operator, drops the blank, and closes the
// unknown 999 with a ';'.
TEST_F(RecipientFieldContacts, ResolveAllNamesContactsAndTheAlphaTagAndDropsEmptyOnes)
{
    Auto_TypeText((u"+15550001;12345; ;" + ret::kBob + u"999").c_str());
    ASSERT_EQ(m_field->GetTokenCount(), 5);
    ASSERT_TRUE(m_field->ResolveAll(FALSE));
    ExpectModelMatchesText("after resolving");
    std::vector<std::u16string> texts;
    for (const auto &seen : m_field->Recipients())
        texts.push_back(seen.text);
    EXPECT_EQ(texts, (std::vector<std::u16string>{ret::kAnn, u"Operator;", ret::kBob, u"999;"}));
    CString addresses;
    ASSERT_TRUE(m_field->GetRecipients(&addresses, RECIPIENT_FIELD_ADDRESS));
    // The addresses keep the tag's 12345, although the field shows Operator.
    EXPECT_EQ(S(addresses), u"+15550001;12345;+15550002;999;");
    CString names;
    ASSERT_TRUE(m_field->GetRecipients(&names, RECIPIENT_FIELD_NAME));
    // The tag adds no entry to the names, while the unknown 999 stands in for its own name. The
    // two lists therefore differ in length and cannot be matched by position.
    EXPECT_EQ(S(names), u"Ann;Bob;999;");
}

// The number typed first is still open when Bob is added. The texts expected below show it closed
// and resolved to Ann, with the added ones after it in the order of the calls.
TEST_F(RecipientFieldContacts, AddedRecipientsFollowTheResolvedOnes)
{
    Auto_TypeText(u"+15550001");
    ASSERT_TRUE(m_field->AddRecipient(u"+15550002", u"Bob", FALSE));
    // With TRUE the empty address adds the alpha tag; with FALSE, on the next line, there is
    // nothing to add and the call fails.
    ASSERT_TRUE(m_field->AddRecipient(u"", u"", TRUE));
    EXPECT_FALSE(m_field->AddRecipient(u"", u"", FALSE));
    ExpectModelMatchesText("after adding");
    std::vector<std::u16string> texts;
    for (const auto &seen : m_field->Recipients())
        texts.push_back(seen.text);
    EXPECT_EQ(texts, (std::vector<std::u16string>{ret::kAnn, ret::kBob, u"Operator;"}));
    int start = 0;
    // The caret ends up behind everything added, here at 17 + 17 + 9 = 43.
    EXPECT_EQ(m_field->GetSel(&start), int(Auto_GetText(m_edit).size()));
    CString addresses;
    m_field->GetRecipients(&addresses, RECIPIENT_FIELD_ADDRESS);
    EXPECT_EQ(S(addresses), u"+15550001;+15550002;12345;");

    // With the base hooks the limit counts as reached, so the call fails and the three recipients
    // stay as they are.
    m_field->m_baseHooks = TRUE;
    EXPECT_FALSE(m_field->AddRecipient(u"+15550003", u"", FALSE));
    EXPECT_EQ(m_field->GetTokenCount(), 3);
}

// The last argument is FALSE here, which turns the lookups on. The number finds Ann, the display
// text Operator finds its address 12345, and the number that no contact has stays as it was given.
TEST_F(RecipientFieldContacts, BareEntriesOfAListAreLookedUp)
{
    ASSERT_TRUE(m_field->SetRecipients(u"+15550001;Operator;+15550002", FALSE, FALSE));
    ExpectModelMatchesText("after setting");
    std::vector<std::u16string> texts;
    for (const auto &seen : m_field->Recipients())
        texts.push_back(seen.text);
    EXPECT_EQ(texts, (std::vector<std::u16string>{ret::kAnn, u"Operator;", u"+15550002;"}));
    CString addresses;
    m_field->GetRecipients(&addresses, RECIPIENT_FIELD_ADDRESS);
    EXPECT_EQ(S(addresses), u"+15550001;12345;+15550002;");
}

// With no form window the field swallows input and editing, but the EDIT
// still paints, answers and goes away cleanly.
TEST_F(RecipientField, WithoutAFormWindowTheEditStillPaintsAnswersAndCloses)
{
    ASSERT_TRUE(m_field->SetRecipients(u"ab;cd", FALSE, TRUE));
    Auto_RunUntilIdle();
    // From here on the typed characters, the Backspace and the paste must all be swallowed, so the
    // text stays at the "ab;cd;" that was set before.
    QVR_Global::GetGlobal()->m_hFormWnd = nullptr;
    Auto_TypeText(u"xy");
    Auto_KeyPress(VK_BACK);
    ASSERT_TRUE(Auto_SetClipboardText(u"zz"));
    Auto_TypeText(u"\x16");
    EXPECT_EQ(Auto_GetText(m_edit), u"ab;cd;");
    ExpectModelMatchesText("after typing");

    InvalidateRect(m_edit, nullptr, TRUE);
    // A window whose paint handling does not validate it gets WM_PAINT again and again. The limit
    // of 5 ends the loop in that case, and a count of exactly 1 shows that the first paint did its
    // work.
    int paints = 0;
    MSG msg{};
    while (paints < 5 && PeekMessageW(&msg, m_edit, WM_PAINT, WM_PAINT, PM_REMOVE)) {
        DispatchMessageW(&msg);
        ++paints;
    }
    ASSERT_EQ(paints, 1);
    Auto_RunUntilIdle();

    WCHAR text[16] = {};
    // The answer of 6 is the length of "ab;cd;" without the terminating null.
    EXPECT_EQ(SendMessageW(m_edit, WM_GETTEXT, 16, reinterpret_cast<LPARAM>(text)), 6);
    EXPECT_EQ(std::u16string(text), u"ab;cd;");

    // Destroying the host destroys the EDIT as its child. The field must notice, give no window
    // any more and refuse to update the text. TearDown may call Destroy again without harm.
    m_host->Destroy();
    EXPECT_EQ(m_field->GetEditWindow(), nullptr);
    EXPECT_FALSE(m_field->UpdateText(0, 0));
}

TEST_F(RecipientField, DeletedFieldGivesTheEditBackAsAPlainEdit)
{
    ASSERT_TRUE(m_field->SetRecipients(CString(ret::kAnn.c_str()), FALSE, TRUE));
    m_field.reset();
    // The procedure must be the one from before Attach, and the user data must be clear, so
    // nothing in the window leads back to the deleted field.
    EXPECT_EQ(GetWindowLongPtrW(m_edit, GWLP_WNDPROC), m_ownProc);
    EXPECT_EQ(GetWindowLongPtrW(m_edit, GWLP_USERDATA), 0);
    SetFocus(m_edit);
    // The field would swallow the second ';', as the edge cases show. Both of them in the text
    // prove that the plain EDIT handled the typing.
    Auto_TypeText(u"x;;");
    // Forces a paint as well, which would go wrong if drawing still went through the deleted
    // field.
    InvalidateRect(m_edit, nullptr, TRUE);
    Auto_RunUntilIdle();
    EXPECT_EQ(Auto_GetText(m_edit), ret::kAnn + u"x;;");
}

// The window goes first and the field stays. Calls that need the window answer with 0 or FALSE,
// while the list of recipients is the field's own and keeps its one entry.
TEST_F(RecipientField, DestroyedEditIsForgotten)
{
    ASSERT_TRUE(m_field->SetRecipients(CString(ret::kAnn.c_str()), FALSE, TRUE));
    DestroyWindow(m_edit);
    EXPECT_EQ(m_field->GetEditWindow(), nullptr);
    // Also shows that the start may be left out by passing null.
    EXPECT_EQ(m_field->GetSel(nullptr), 0);
    EXPECT_FALSE(m_field->SetSel(0, 0));
    EXPECT_EQ(m_field->GetTokenCount(), 1);
}
