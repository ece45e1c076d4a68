// The slide text editor as a person uses it over the compose form: the
// placeholder of an empty text, the character limit, favourites and the
// blanks around them, colours and size reaching the slide only on OK, Enter,
// the insert toolbar by the settings with its tooltips, contact fields at
// the caret, the form closing under the contact chooser, its look with the
// colour menu open; and the quick-text editor window's hand-back.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ComposeContacts.h"
#include "ComposeModelFixture.h"
#include "core/framework/Global.h"
#include "core/settings/Settings.h"
#include "forms/compose/PoomFieldsDlg.h"
#include "forms/compose/TextEditWnd.h"
#include "forms/compose/TextMediaView.h"
#include "forms/compose/TextSlideDlg.h"
#include "forms/toolkit/ListView.h"
#include "forms/toolkit/FormsModule.h"
#include "platform/automation.h"
#include "platform/commctrl.h"
#include "platform/pim.h"
#include "platform/testing.h"
#include "resources/tessaly_res.h"
#include "store/MmsGlobal.h"
#include "support/CStringText.h"
#include "support/FavoritesDriver.h"
#include "support/PickerDriver.h"
#include "support/ScreenPixels.h"

namespace text_slide_test {

using EditorStep = std::function<AUTO_ANSWER(HWND)>;

// Reads the CBaseWnd pointer kept in the window's user data and casts it down, so another kind of
// dialog gives null and no wrong cast. The user data must be zero or a CBaseWnd, as dynamic_cast
// follows the pointer. Edit() relies on the null to leave other dialogs alone.
CTextSlideDlg *EditorOf(HWND hwnd)
{
    return hwnd ? dynamic_cast<CTextSlideDlg *>(reinterpret_cast<CBaseWnd *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
                : nullptr;
}

HWND EditOf(HWND dialog)
{
    return GetDlgItem(dialog, IDC_TEXTSLIDE_EDIT);
}

std::u16string EditText(HWND dialog)
{
    return Auto_GetText(EditOf(dialog));
}

// Start and end offsets in the edit; equal values mean a bare caret with nothing selected.
std::pair<DWORD, DWORD> Selection(HWND dialog)
{
    DWORD start = 0, end = 0;
    SendMessageW(EditOf(dialog), EM_GETSEL, WPARAM(&start), LPARAM(&end));
    return {start, end};
}

// The answer of a step that leaves the dialog open. Edit() takes it as the sign to wake the loop
// for the next step.
AUTO_ANSWER Waiting()
{
    return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
}

// Only builds the step. The command is chosen later, when Edit()'s responder runs the step with
// the dialog's window.
EditorStep SoftKey(int command)
{
    return [command](HWND dialog) {
        EXPECT_TRUE(Auto_ChooseSoftKeyCommand(dialog, command)) << command;
        return Waiting();
    };
}

// The step ignores its window, because a key press carries no target: the keys go wherever the
// input focus is at that moment.
EditorStep Keys(std::vector<UINT> keys)
{
    return [keys](HWND) {
        for (UINT vk : keys)
            Auto_KeyPress(vk);
        return Waiting();
    };
}

// The text is captured by value, since the step runs after this call's argument has gone.
EditorStep Type(std::u16string text)
{
    return [text](HWND) {
        Auto_TypeText(text.c_str());
        return Waiting();
    };
}

// As a last step this accepts the editor, and Edit() then returns TRUE.
EditorStep Done()
{
    return SoftKey(IDM_TEXTSLIDE_DONE);
}

// Expectations compare with the loaded resource, so a reworded string needs no change in the
// tests.
std::u16string Label(UINT id)
{
    return std::u16string(static_cast<LPCWSTR>(Res_LoadUiString(id)));
}

// Gives each test a compose form with one slide and a registered CMMSGlobal, and runs the real
// editor over it by a list of steps. The order in SetUp and TearDown matters, because the forms
// code holds a bare pointer to m_core.
class TextSlide : public ComposeModelTest {
protected:
    void SetUp() override
    {
        // The base goes first: the slide added below and the form that Edit() passes on come from
        // it.
        ComposeModelTest::SetUp();
        m_core = std::make_unique<CMMSGlobal>();
        Forms_SetMMSGlobal(m_core.get());
        m_slide = AddSlide();
        ASSERT_NE(m_slide, nullptr);
    }
    void TearDown() override
    {
        // Responders hold references to locals of the test body, which has ended by now, so they
        // go before anything else is taken down.
        Auto_ClearResponders();
        // The editor's edit raised the input panel; the next test starts
        // with it down.
        Auto_SetInputPanel(FALSE);
        // The registered pointer is cleared before m_core is freed at the end, so the forms code
        // is not left with a dangling one. The base is torn down in between, while the object
        // still exists.
        Forms_SetMMSGlobal(nullptr);
        ComposeModelTest::TearDown();
        m_core.reset();
    }

    // Runs the editor over the form with the current slide; each step acts
    // on the editor once its loop is idle, the next after the previous one.
    // Other dialogs, popups and boxes go to the other responders.
    BOOL Edit(CString *text, std::vector<EditorStep> steps)
    {
        // The counter and the steps live on the heap because the responder stays registered after
        // this function returns, until Auto_ClearResponders().
        auto next = std::make_shared<size_t>(0);
        auto all = std::make_shared<std::vector<EditorStep>>(std::move(steps));
        Auto_AddResponder([next, all](const AUTO_MODAL &modal) {
            // The kind is tested first, so EditorOf() sees only windows of dialogs. Once the steps
            // are used up the responder passes, so one left from an earlier run does not act on a
            // later editor.
            if (modal.kind != AUTO_MODAL_DIALOG || !EditorOf(modal.hwnd) || *next >= all->size())
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            // The counter moves on before the step's body runs. A step that opens another modal
            // loop can therefore bring the responder in again without being run twice.
            const AUTO_ANSWER answer = (*all)[(*next)++](modal.hwnd);
            // WM_NULL does nothing in the window, but it gives the message loop something to
            // handle, after which it is idle again and asks for the next step. If the step has
            // already destroyed the window, the post merely fails.
            if (answer.reply == AUTO_REPLY::Wait)
                PostMessageW(modal.hwnd, WM_NULL, 0, 0);
            return answer;
        });
        // The tests see TRUE here after Done() and FALSE after a cancel or when the form closes
        // the editor.
        return TextSlideDlg_Edit(Form(), text, m_model.get());
    }

    std::unique_ptr<CMMSGlobal> m_core;
    // The slide added by SetUp, not freed here. Tests read its has... flags to tell a value
    // written on the slide from a default that the model's getters report.
    MMS_SLIDE *m_slide = nullptr;
};

TEST_F(TextSlide, AnEmptyTextShowsThePlaceholderSelectedAndTypingReplacesIt)
{
    const std::u16string placeholder = Label(IDS_TEXTSLIDE_PLACEHOLDER);
    // With an empty placeholder the checks on the shown text and on the selection would hold
    // without proving anything.
    ASSERT_FALSE(placeholder.empty());
    // The third case shows that erasing does not bring the placeholder back as text: the x
    // replaces the selected placeholder, the backspace removes the x, and the result is empty.
    const struct {
        const char *what;
        std::vector<EditorStep> actions;
        std::u16string text;
    } cases[] = {
        {"untouched", {}, u""},
        {"typed over", {Type(u"Hi there")}, u"Hi there"},
        {"typed and erased", {Type(u"x"), Keys({VK_BACK})}, u""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Auto_ClearResponders();
        std::u16string shown;
        std::pair<DWORD, DWORD> selected;
        // The first step only looks, before any key is sent, so it records the edit as it was on
        // opening.
        std::vector<EditorStep> steps = {[&](HWND dialog) {
            shown = EditText(dialog);
            selected = Selection(dialog);
            return Waiting();
        }};
        steps.insert(steps.end(), c.actions.begin(), c.actions.end());
        steps.push_back(Done());
        CString text;
        EXPECT_EQ(Edit(&text, steps), TRUE);
        EXPECT_EQ(shown, placeholder);
        // From 0 to the full length: the whole placeholder is selected, which is why the first
        // typed character replaces all of it.
        EXPECT_EQ(selected, (std::pair<DWORD, DWORD>{0, DWORD(placeholder.size())}));
        EXPECT_EQ(S(text), c.text);
        EXPECT_FALSE(m_model->m_bModified) << "no style changed";
    }
}

TEST_F(TextSlide, ALongTextIsCutToTheLimitOnOpeningAndFillsIt)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_SLIDE_CHARS_LIMIT, 1, TRUE));
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_MAX_CHARS_IN_SLIDE, 1000, TRUE));
    // 200 characters over the limit set above, so opening has to cut the text to 1000.
    CString text(std::u16string(1200, u'a').c_str());
    std::u16string shown;
    std::pair<DWORD, DWORD> caret;
    std::vector<AUTO_TOOLBAR_BUTTON> buttons;
    std::vector<AUTO_BUTTON> menu;
    bool menuArmed = false;
    // Notes the entries of one menu and closes it without a choice. The flag limits it to the menu
    // that the first step opens; a menu opened by a later step is passed on.
    Auto_AddResponder([&](const AUTO_MODAL &modal) {
        if (modal.kind != AUTO_MODAL_MENU || !menuArmed)
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        menuArmed = false;
        menu = modal.buttons;
        return AUTO_ANSWER{AUTO_REPLY::Answered, 0};
    });
    const BOOL accepted = Edit(&text, {[&](HWND dialog) {
                                           shown = EditText(dialog);
                                           caret = Selection(dialog);
                                           buttons = Auto_ToolbarGetButtons(GetDlgItem(dialog, IDC_TEXTSLIDE_TOOLBAR));
                                           // Raised before the key press, so that the responder is
                                           // ready whenever the menu opens.
                                           menuArmed = true;
                                           EXPECT_TRUE(Auto_PressSoftKey(dialog, 1));
                                           return Waiting();
                                       },
                                       Type(u"b"), SoftKey(IDM_TEXTSLIDE_CANCEL)});
    EXPECT_FALSE(accepted);
    EXPECT_EQ(S(text), std::u16string(1000, u'a')) << "cut even though cancelled";
    EXPECT_EQ(shown, std::u16string(1000, u'a'));
    EXPECT_EQ(caret, (std::pair<DWORD, DWORD>{1000, 1000})) << "the caret at the end";
    // An empty list would let the loop below pass without checking a single button.
    ASSERT_FALSE(buttons.empty());
    for (const AUTO_TOOLBAR_BUTTON &button : buttons) {
        EXPECT_FALSE(button.state & TBSTATE_ENABLED) << button.command;
        // The greyed images start at TEXTSLIDE_IMAGE_EMOTICON_OFF and the normal ones lie below
        // it, so one comparison tells which set a button uses. The second half of the test checks
        // the other side of the same border.
        EXPECT_GE(button.image, TEXTSLIDE_IMAGE_EMOTICON_OFF) << "the greyed image of " << button.command;
    }
    // A full slide offers no insert command, but can still be kept.
    for (const AUTO_BUTTON &item : menu) {
        EXPECT_NE(item.id, IDM_TEXTSLIDE_QUICKTEXT);
        EXPECT_NE(item.id, IDM_TEXTSLIDE_CONTACT);
    }
    // This also proves that the menu was captured at all, since the loop above would pass on an
    // empty list.
    EXPECT_TRUE(std::any_of(menu.begin(), menu.end(),
                            [](const AUTO_BUTTON &item) { return item.id == IDM_TEXTSLIDE_ADD_QUICKTEXT; }));

    // Without the limit every insert command is there, however long the text.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_SLIDE_CHARS_LIMIT, 0, TRUE));
    Auto_ClearResponders();
    buttons.clear();
    text = std::u16string(6000, u'c').c_str();
    EXPECT_TRUE(Edit(&text, {[&](HWND dialog) {
                                 buttons = Auto_ToolbarGetButtons(GetDlgItem(dialog, IDC_TEXTSLIDE_TOOLBAR));
                                 return Waiting();
                             },
                             Done()}));
    EXPECT_EQ(text.GetLength(), 6000);
    ASSERT_FALSE(buttons.empty());
    for (const AUTO_TOOLBAR_BUTTON &button : buttons) {
        EXPECT_TRUE(button.state & TBSTATE_ENABLED) << button.command;
        EXPECT_LT(button.image, TEXTSLIDE_IMAGE_EMOTICON_OFF) << button.command;
    }
}

TEST_F(TextSlide, AFavouriteGetsBlanksByWhatStandsAroundTheSelection)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SUPPORT_FAVORITE_IE, 1, TRUE));
    const std::u16string url = u"http://x.example/";
    // The browser keeps a registry favourite's address as it was given.
    ASSERT_TRUE(Favorites_SeedRegistry(u"Example", url.c_str()));
    ASSERT_TRUE(Favorites_SeedRegistry(u"Spaced", (u" " + url + u" ").c_str()));
    // A blank goes between the link and a neighbouring letter, and a blank or line break already
    // there is not doubled. In "ab cd" at 2, one is added after "ab" while the old one serves
    // before "cd". At the end of the text the link is still followed by a blank. Replacing "bcd"
    // in "abcd" expects a blank after the link but none after the "a".
    const struct {
        const char *what;
        std::u16string text;
        DWORD start;
        DWORD end;
        std::u16string link;
        std::u16string result;
    } cases[] = {
        {"between two letters", u"abcd", 2, 2, url, u"ab " + url + u" cd"},
        {"at the end after a letter", u"abcd", 4, 4, url, u"abcd " + url + u" "},
        {"in an empty edit", u"", 0, DWORD(-1), url, url + u" "},
        {"in front of a blank in the middle", u"ab cd", 2, 2, url, u"ab " + url + u" cd"},
        {"at the start before a letter", u"abcd", 0, 0, url, url + u" abcd"},
        {"at the start before a blank", u" abcd", 0, 0, url, url + u" abcd"},
        {"before a last blank", u"abc ", 3, 3, url, u"abc " + url + u" "},
        {"after a line break", u"ab\r\ncd", 4, 4, url, u"ab\r\n" + url + u" cd"},
        {"over the end", u"abcd", 1, 4, url, u"a" + url + u" "},
        {"a link that brings its blanks", u"abcd", 2, 2, u" " + url + u" ", u"ab " + url + u" cd"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Auto_ClearResponders();
        // Each row's link is one of the two addresses seeded above, blanks included.
        Auto_AddResponder(Favorites_Choose(c.link));
        CString text(c.text.c_str());
        EXPECT_TRUE(Edit(&text, {[&](HWND dialog) {
                                     // An empty text opens with the placeholder selected, and the
                                     // favourite has to replace just that. The row's own offsets
                                     // are therefore not sent.
                                     if (!c.text.empty())
                                         SendMessageW(EditOf(dialog), EM_SETSEL, c.start, LPARAM(c.end));
                                     EXPECT_TRUE(Auto_ToolbarTap(GetDlgItem(dialog, IDC_TEXTSLIDE_TOOLBAR),
                                                                 IDM_TEXTSLIDE_FAVOURITE));
                                     return Waiting();
                                 },
                                 Done()}));
        EXPECT_EQ(S(text), c.result);
    }
    // A cancelled choice leaves the text as it was.
    Auto_ClearResponders();
    Auto_AddResponder(Favorites_Cancel());
    CString text(u"abcd");
    // The choice is opened by the menu command here, where the rows above tap the toolbar button.
    EXPECT_TRUE(Edit(&text, {SoftKey(IDM_TEXTSLIDE_FAVOURITE), Done()}));
    EXPECT_EQ(S(text), u"abcd");
}

TEST_F(TextSlide, ColoursAndSizeReachTheSlideOnlyOnOkAndOnlyWhereTheyDiffer)
{
    Put(m_slide, PartFile("words.txt", "Hello"));
    const int slide = m_model->m_nCurrentSlide;
    // A table entry holds a colour together with its menu command, so the steps below choose by
    // the command of the same entry whose colour is expected.
    const COLORREF red = TEXT_COLOR_TABLE[2].color;
    const COLORREF green = BACKGROUND_COLOR_TABLE[6].color;
    // The rest depends on these starting values: red and green must differ from them, and 12 must
    // equal the medium size.
    ASSERT_EQ(m_model->GetSlideTextColor(slide), RGB(0, 0, 0));
    ASSERT_EQ(m_model->GetSlideBackgroundColor(slide), RGB(255, 255, 255));
    ASSERT_EQ(m_model->GetSlideFontSize(slide), 12);
    // Setting up the slide may have marked the model as changed. Cleared here, the flag speaks
    // only for the editor.
    m_model->m_bModified = FALSE;

    // Cancel writes nothing, whatever was chosen.
    CString text(u"Hello");
    EXPECT_FALSE(Edit(&text, {SoftKey(TEXT_COLOR_TABLE[2].command), SoftKey(BACKGROUND_COLOR_TABLE[6].command),
                              SoftKey(IDM_TEXTSLIDE_SIZE_LARGE), Type(u"!"), SoftKey(IDM_TEXTSLIDE_CANCEL)}));
    EXPECT_EQ(S(text), u"Hello");
    EXPECT_EQ(m_model->GetSlideTextColor(slide), RGB(0, 0, 0));
    EXPECT_EQ(m_model->GetSlideFontSize(slide), 12);
    // The getters alone could not show this, since they report a default for a value the slide
    // does not have. The flags show that nothing was written.
    EXPECT_FALSE(m_slide->hasFontColor);
    EXPECT_FALSE(m_slide->hasBgColor);
    EXPECT_FALSE(m_slide->hasFontSize);
    EXPECT_FALSE(m_model->m_bModified);

    // OK: the text colour and background changed, the size chosen as it was.
    Auto_ClearResponders();
    COLORREF editBackground = 0;
    EXPECT_TRUE(Edit(&text, {SoftKey(TEXT_COLOR_TABLE[2].command), SoftKey(BACKGROUND_COLOR_TABLE[6].command),
                             SoftKey(IDM_TEXTSLIDE_SIZE_MEDIUM),
                             [&](HWND dialog) {
                                 // Paints what is still pending, so the pixel read next shows the
                                 // new background.
                                 UpdateWindow(EditOf(dialog));
                                 const RECT r = Auto_GetRect(EditOf(dialog));
                                 // "Hello" is one short line, so a point near the lower right
                                 // corner is free of text. Ten pixels up also keeps clear of the
                                 // toolbar, which covers the edit's last two pixel rows.
                                 editBackground = Auto_GetScreenPixel(r.right - 30, r.bottom - 10);
                                 return Waiting();
                             },
                             Done()}));
    EXPECT_EQ(editBackground, green) << "the edit shows the chosen background";
    EXPECT_EQ(S(text), u"Hello") << "untouched text";
    EXPECT_EQ(m_model->GetSlideTextColor(slide), red);
    EXPECT_EQ(m_model->GetSlideBackgroundColor(slide), green);
    EXPECT_EQ(m_model->GetSlideFontSize(slide), 12);
    EXPECT_TRUE(m_slide->hasFontColor);
    EXPECT_TRUE(m_slide->hasBgColor);
    // Medium is 12, the size the slide already reports, so OK leaves the size unset while both
    // colours are written.
    EXPECT_FALSE(m_slide->hasFontSize) << "the same size is not written";
    EXPECT_TRUE(m_model->m_bModified);
}

TEST_F(TextSlide, EnterPutsALineBreakInAndLeavesTheEditorOpen)
{
    CString text(u"ab");
    bool openAfterEnter = false;
    // A text that is not empty opens with the caret at its end, so the break and "cd" follow "ab"
    // without moving the caret first.
    EXPECT_TRUE(Edit(&text, {Keys({VK_RETURN}), Type(u"cd"),
                             [&](HWND dialog) {
                                 openAfterEnter = IsWindowVisible(dialog);
                                 return Waiting();
                             },
                             Done()}));
    EXPECT_TRUE(openAfterEnter);
    EXPECT_EQ(S(text), u"ab\r\ncd");
}

// The quick-text chooser's list, when the dialog is that chooser.
HWND QuickTextListOf(HWND dialog)
{
    // The view is found by its window class. A dialog without one, or a view whose list does not
    // exist yet, gives null, and the caller's responder then passes.
    HWND view = Auto_FindChild(dialog, -1, u"UIC_TEXTMEDIAVIEWCLS", nullptr);
    auto *object = view ? dynamic_cast<CTextMediaView *>(
                              reinterpret_cast<CBaseWnd *>(GetWindowLongPtrW(view, GWLP_USERDATA)))
                        : nullptr;
    return object && object->m_pList ? object->m_pList->GetHwnd() : nullptr;
}

TEST_F(TextSlide, TheTextGoesIntoMyTextAndComesBackAtTheCaret)
{
    std::vector<std::u16string> boxes;
    // Confirms each message box and keeps its text. The check at the end expects exactly one, the
    // notice that the text was added.
    Auto_AddResponder([&](const AUTO_MODAL &modal) {
        if (modal.kind != AUTO_MODAL_MESSAGEBOX)
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        boxes.push_back(modal.text);
        return AUTO_ANSWER{AUTO_REPLY::Answered, IDOK};
    });
    std::vector<std::u16string> rows;
    // Answers the quick-text chooser only. The rows are noted before the tap, because the tap
    // picks the first row and ends the chooser.
    Auto_AddResponder([&](const AUTO_MODAL &modal) {
        HWND list = modal.kind == AUTO_MODAL_DIALOG ? QuickTextListOf(modal.hwnd) : nullptr;
        if (!list)
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        for (const AUTO_LIST_ITEM &row : Auto_ListGetItems(list))
            rows.push_back(row.texts.empty() ? u"" : row.texts[0]);
        EXPECT_TRUE(Auto_ListTapItem(list, 0));
        return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
    });
    CString text;
    // The text is stored before " / " is typed, so the stored row lacks it. After the tap the edit
    // holds the typed text, the separator and the stored text again.
    EXPECT_TRUE(Edit(&text, {Type(u"See you at 8"), SoftKey(IDM_TEXTSLIDE_ADD_QUICKTEXT), Type(u" / "),
                             [](HWND dialog) {
                                 EXPECT_TRUE(Auto_ToolbarTap(GetDlgItem(dialog, IDC_TEXTSLIDE_TOOLBAR),
                                                             IDM_TEXTSLIDE_QUICKTEXT));
                                 return Waiting();
                             },
                             Done()}));
    EXPECT_EQ(boxes, (std::vector<std::u16string>{Label(IDS_QUICKTEXT_ADDED)}));
    EXPECT_EQ(rows, (std::vector<std::u16string>{u"See you at 8"}));
    EXPECT_EQ(S(text), u"See you at 8 / See you at 8");
}

// The dialog's procedure wrapped, noting the tooltip notifications it hears
// and what the screen shows when each arrives.
namespace tips {
// A window procedure is a plain function and cannot capture, so the spy keeps its state in
// globals. Each case must clear the lists before it opens the editor.
WNDPROC g_previous = nullptr;
std::vector<int> g_codes;
std::vector<std::u16string> g_shownTips;
std::vector<BOOL> g_flagAfter;

LRESULT Spy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Only with WM_NOTIFY is lParam a pointer to an NMHDR; with other messages it must not be
    // followed.
    const auto *header = msg == WM_NOTIFY ? reinterpret_cast<const NMHDR *>(lParam) : nullptr;
    // Notification codes are negative numbers held in an unsigned field, so both sides are brought
    // to int before they are compared.
    const bool tip = header && (int(header->code) == int(TTN_SHOW) || int(header->code) == int(TTN_POP));
    // Noted before the dialog handles the message, so the screen is seen as it was when the
    // notification came.
    if (tip) {
        g_codes.push_back(int(header->code));
        HWND window = FindWindowW(u"tooltips_class32", nullptr);
        g_shownTips.push_back(window && IsWindowVisible(window) ? Auto_GetText(window) : u"");
    }
    const LRESULT result = CallWindowProcW(g_previous, hwnd, msg, wParam, lParam);
    // Read after the dialog's own handling, so it shows what the handler set: TRUE after a show
    // and FALSE after a pop are expected. The -1 stands for a window that is no longer an editor.
    if (tip)
        g_flagAfter.push_back(EditorOf(hwnd) ? EditorOf(hwnd)->m_bTooltipShown : -1);
    return result;
}
}  // namespace tips

TEST_F(TextSlide, TheToolbarFollowsTheSettingsAndAHoldShowsTheTooltip)
{
    // The three lists run side by side in toolbar order. Switching emoticons off takes 40931,
    // image 55 and tip 41079 out together; switching favourites off takes 40932, 57 and 41080. The
    // rest keep their order. The ids are written as numbers, so renumbering the resources makes
    // this test fail.
    const struct {
        DWORD emoticons;
        DWORD favourites;
        std::vector<int> commands;
        std::vector<int> images;
        std::vector<UINT> tips;
    } cases[] = {
        {1, 1, {40931, 40932, 40936, 40933, 40934}, {55, 57, 56, 58, 59}, {41079, 41080, 41081, 41082, 41083}},
        {1, 0, {40931, 40936, 40933, 40934}, {55, 56, 58, 59}, {41079, 41081, 41082, 41083}},
        {0, 1, {40932, 40936, 40933, 40934}, {57, 56, 58, 59}, {41080, 41081, 41082, 41083}},
        {0, 0, {40936, 40933, 40934}, {56, 58, 59}, {41081, 41082, 41083}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.emoticons << c.favourites);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SUPPORT_EMOTICON, c.emoticons, TRUE));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SUPPORT_FAVORITE_IE, c.favourites, TRUE));
        Auto_ClearResponders();
        std::vector<AUTO_TOOLBAR_BUTTON> buttons;
        std::vector<int> menuCommands;
        bool menuArmed = false;
        Auto_AddResponder([&](const AUTO_MODAL &modal) {
            if (modal.kind != AUTO_MODAL_MENU || !menuArmed)
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            menuArmed = false;
            for (const AUTO_BUTTON &item : modal.buttons)
                menuCommands.push_back(item.id);
            return AUTO_ANSWER{AUTO_REPLY::Answered, 0};
        });
        // The lists are shared by the cases, and the check for exactly one show and one pop needs
        // them empty.
        tips::g_codes.clear();
        tips::g_shownTips.clear();
        tips::g_flagAfter.clear();
        CString text(u"Some text");
        Edit(&text, {[&](HWND dialog) {
                         buttons = Auto_ToolbarGetButtons(GetDlgItem(dialog, IDC_TEXTSLIDE_TOOLBAR));
                         // The spy goes in before the button is held, or the show notification
                         // would be missed. It is not taken out again, because every case opens a
                         // new editor and the wrapped one ends with its Edit() call.
                         tips::g_previous = reinterpret_cast<WNDPROC>(
                             SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&tips::Spy)));
                         // The last button is held, which is why the shown tip is compared with
                         // the last expected one.
                         EXPECT_TRUE(Auto_ToolbarHold(GetDlgItem(dialog, IDC_TEXTSLIDE_TOOLBAR), c.commands.back()));
                         return Waiting();
                     },
                     [&](HWND dialog) {
                         menuArmed = true;
                         EXPECT_TRUE(Auto_PressSoftKey(dialog, 1));
                         return Waiting();
                     },
                     SoftKey(IDM_TEXTSLIDE_CANCEL)});
        std::vector<int> commands, images;
        std::vector<std::u16string> tipTexts, expectedTips;
        for (const AUTO_TOOLBAR_BUTTON &button : buttons) {
            commands.push_back(button.command);
            images.push_back(button.image);
            tipTexts.push_back(button.tooltip);
        }
        for (UINT id : c.tips)
            expectedTips.push_back(Label(id));
        EXPECT_EQ(commands, c.commands);
        EXPECT_EQ(images, c.images);
        EXPECT_EQ(tipTexts, expectedTips);
        // One hold gives one show followed by one pop, with no repeats.
        EXPECT_EQ(tips::g_codes, (std::vector<int>{int(TTN_SHOW), int(TTN_POP)}));
        EXPECT_EQ(tips::g_shownTips.empty() ? u"" : tips::g_shownTips.front(), expectedTips.back());
        EXPECT_EQ(tips::g_flagAfter, (std::vector<BOOL>{TRUE, FALSE}));
        // The menu offers what the toolbar offers.
        for (int command : {IDM_TEXTSLIDE_EMOTICON, IDM_TEXTSLIDE_FAVOURITE}) {
            const bool offered = std::find(menuCommands.begin(), menuCommands.end(), command) != menuCommands.end();
            const bool onBar = std::find(c.commands.begin(), c.commands.end(), command) != c.commands.end();
            EXPECT_EQ(offered, onBar) << command;
        }
    }
}

TEST_F(TextSlide, AnnsMobileFromTheContactAndFieldChoosersLandsAtTheCaret)
{
    ComposeContacts people;
    // Open() can fail fatally, but such a failure leaves only the function it occurs in. The
    // wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(people.Open());
    ASSERT_NE(people.Add({.fileAs = u"Ann", .mobile = u"5550001"}), 0);
    // Used twice: to find the box in the field chooser and as the label in front of the inserted
    // number.
    const std::u16string mobile = Label(40983);
    bool fieldChooserSeen = false;
    Auto_AddResponder([](const AUTO_MODAL &chooser) {
        if (chooser.kind != AUTO_MODAL_CONTACTS)
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        // rfind with position 0 matches only at the start of the label. Without such a button the
        // chooser is cancelled, so the test fails instead of waiting for an answer.
        for (const AUTO_BUTTON &button : chooser.buttons)
            if (button.label.rfind(u"Ann", 0) == 0)
                return AUTO_ANSWER{AUTO_REPLY::Answered, button.id};
        return AUTO_ANSWER{AUTO_REPLY::Answered, IDCANCEL};
    });
    // The field chooser: the mobile box ticked, then Insert.
    auto ticked = std::make_shared<bool>(false);
    Auto_AddResponder([&, ticked](const AUTO_MODAL &modal) {
        // With the editor and the picker ruled out, the dialog left in this test is the field
        // chooser.
        if (modal.kind != AUTO_MODAL_DIALOG || EditorOf(modal.hwnd) || Picker_IsPicker(modal.hwnd))
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        fieldChooserSeen = true;
        // Takes two rounds: the first ticks the box, the second chooses Insert. The WM_NULL posted
        // below brings the second round.
        if (!*ticked) {
            *ticked = true;
            HWND box = Auto_FindChild(modal.hwnd, -1, u"TTBUTTON", mobile.c_str());
            EXPECT_NE(box, nullptr);
            Auto_Click(box);
        } else {
            EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_POOM_FIELDS_INSERT));
        }
        PostMessageW(modal.hwnd, WM_NULL, 0, 0);
        return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
    });
    CString text(u"Call now");
    // "Call now" has 8 characters, so three steps left put the caret at 5, in front of "now". The
    // inserted line ends with a break, which moves "now" to the next line.
    EXPECT_TRUE(Edit(&text, {Keys({VK_LEFT, VK_LEFT, VK_LEFT}), SoftKey(IDM_TEXTSLIDE_CONTACT), Done()}));
    people.Close();
    EXPECT_TRUE(fieldChooserSeen);
    EXPECT_EQ(S(text), u"Call " + mobile + u": 5550001\r\nnow");
}

TEST_F(TextSlide, TheFormClosingUnderTheContactChooserCancelsItAndWritesNothing)
{
    ComposeContacts people;
    ASSERT_NO_FATAL_FAILURE(people.Open());
    ASSERT_NE(people.Add({.fileAs = u"Ann", .mobile = u"5550001"}), 0);
    // Adding the slide may have set this, and the last checks must see only what the editor does.
    m_model->m_bModified = FALSE;
    HWND dialog = nullptr;
    bool chooserOpen = false;
    CString text(u"Before");
    const BOOL accepted = Edit(&text, {Type(u" typed"), SoftKey(TEXT_COLOR_TABLE[3].command), [&](HWND editor) {
                                           // Kept outside the step, because the responder below
                                           // holds references and may run when the step's own
                                           // parameter has gone. The handle is also needed after
                                           // the editor has closed.
                                           dialog = editor;
                                           Auto_AddResponder([&](const AUTO_MODAL &chooser) {
                                               if (chooser.kind != AUTO_MODAL_CONTACTS)
                                                   return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
                                               chooserOpen = true;
                                               // The compose window closes its dialogs as the host closes it.
                                               SendMessageW(dialog, WM_MMS_CLOSE, 0, 0);
                                               QVR_Global::GetGlobal()->m_hFormWnd = nullptr;
                                               // The chooser gets no answer. It has to end through
                                               // the closing of the editor under it, which the
                                               // checks below confirm.
                                               return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
                                           });
                                           EXPECT_TRUE(Auto_ToolbarTap(GetDlgItem(editor, IDC_TEXTSLIDE_TOOLBAR),
                                                                       IDM_TEXTSLIDE_CONTACT));
                                           return Waiting();
                                       }});
    people.Close();
    // The responder cleared this, so it is put back before the form is used again.
    QVR_Global::GetGlobal()->m_hFormWnd = Form();
    EXPECT_TRUE(chooserOpen);
    EXPECT_FALSE(accepted);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(FindWindowW(CHOOSECONTACT_CLASS, nullptr), nullptr) << "the chooser went too";
    EXPECT_EQ(S(text), u"Before");
    EXPECT_EQ(m_model->GetSlideTextColor(m_model->m_nCurrentSlide), RGB(0, 0, 0));
    EXPECT_FALSE(m_slide->hasFontColor);
    EXPECT_FALSE(m_model->m_bModified);
    // Both the editor and the chooser must have taken themselves off the count, although neither
    // was ended by a choice.
    EXPECT_EQ(QVR_Global::GetGlobal()->m_nModalDialogs, 0);
}

// The size ImageMagick's identify reads from a picture, "<w>x<h>".
std::string IdentifiedSize(const std::string &png)
{
    // Error output is merged into the normal output, so a message from identify turns up in the
    // failed comparison.
    const std::string command = "identify -format %wx%h " + png + " 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "no identify";
    char size[64] = {};
    const bool read = fgets(size, sizeof(size), pipe) != nullptr;
    pclose(pipe);
    // The words returned on failure can't equal a "<w>x<h>" string, so the caller's comparison
    // fails and says why.
    return read ? std::string(size) : "nothing read";
}

TEST_F(TextSlide, TheEditorWithItsToolbarAndTheColourMenuOnBothScreens)
{
    for (const auto &[width, height] : {std::pair{240, 320}, std::pair{320, 240}}) {
        SCOPED_TRACE(width);
        Auto_SetScreen(width, height, 96);
        g_nDpiX = g_nDpiY = 0;
        const std::string screen = std::to_string(width) + "x" + std::to_string(height);
        const std::string editorPng = testing::TempDir() + "text_slide_" + screen + ".png";
        const std::string menuPng = testing::TempDir() + "text_slide_menu_" + screen + ".png";
        Auto_ClearResponders();
        int swatchRows = 0, checkInk = 0, steps = 0, contactInk = 0;
        RECT toolbar{}, edit{};
        bool menuArmed = false;
        // Up to the text colour cascade from the bottom of the menu, into
        // it, then the picture; the menu is then left without a choice.
        Auto_AddResponder([&](const AUTO_MODAL &modal) {
            if (modal.kind != AUTO_MODAL_MENU || !menuArmed)
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            const UINT keys[] = {VK_UP, VK_UP, VK_UP, VK_UP, VK_RIGHT};
            // One key per call, so the menu handles each before the next is sent. The sixth call
            // finds the keys used up and goes on to the picture.
            if (steps < int(std::size(keys))) {
                Auto_KeyPress(keys[steps++]);
                return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
            }
            EXPECT_TRUE(Auto_SaveScreenshot(menuPng.c_str()));
            // The current colour, red, is a swatch (a long run of red, where
            // the red text has short ones) with the dark check mark on its
            // left.
            const COLORREF red = TEXT_COLOR_TABLE[2].color;
            for (int y = 0; y < height; ++y) {
                int run = 0, runStart = 0;
                // x runs one past the last column, so a run that touches the right edge is closed
                // and counted as well.
                for (int x = 0; x <= width; ++x) {
                    if (x < width && Auto_GetScreenPixel(x, y) == red) {
                        // The first red pixel of a run sets its start and later ones only raise
                        // the count. Red from 50 to 99 gives start 50 and run 50; at x 100 the run
                        // is closed, passes the 40 and has columns 40 to 49 searched for the check
                        // mark.
                        runStart = run++ ? runStart : x;
                        continue;
                    }
                    if (run >= 40) {
                        ++swatchRows;
                        for (int cx = std::max(0, runStart - 10); cx < runStart; ++cx) {
                            const COLORREF c = Auto_GetScreenPixel(cx, y);
                            // The comparison adds 1 for a pixel that is dark in all three channels
                            // and 0 otherwise.
                            checkInk += GetRValue(c) < 90 && GetGValue(c) < 90 && GetBValue(c) < 90;
                        }
                    }
                    run = 0;
                }
            }
            menuArmed = false;
            return AUTO_ANSWER{AUTO_REPLY::Answered, 0};
        });
        // The input panel down, so that the toolbar sits above the soft keys.
        CString text(u"Meet me at the station at six.\r\nBring the tickets!");
        // Red is chosen first, so that the menu opened later shows it as the current colour with
        // the check mark beside it.
        Edit(&text, {SoftKey(TEXT_COLOR_TABLE[2].command),
                     [&](HWND) {
                         // A step of its own, so the loop runs once more and the layout can follow
                         // before the next step measures it.
                         Auto_SetInputPanel(FALSE);
                         return Waiting();
                     },
                     [&](HWND dialog) {
                         toolbar = Auto_GetRect(GetDlgItem(dialog, IDC_TEXTSLIDE_TOOLBAR));
                         edit = Auto_GetRect(EditOf(dialog));
                         EXPECT_TRUE(Auto_SaveScreenshot(editorPng.c_str()));
                         // The contact button's figure.
                         for (int y = toolbar.top; y < toolbar.bottom; ++y)
                             for (int x = toolbar.left; x < toolbar.right; ++x)
                                 contactInk += Auto_GetScreenPixel(x, y) == RGB(60, 110, 180);
                         menuArmed = true;
                         EXPECT_TRUE(Auto_PressSoftKey(dialog, 1));
                         return Waiting();
                     },
                     SoftKey(IDM_TEXTSLIDE_CANCEL)});
        EXPECT_GT(swatchRows, 5) << "the red swatch";
        EXPECT_GT(checkInk, 3) << "the check mark";
        EXPECT_GT(contactInk, 10) << "the toolbar's buttons show";
        EXPECT_EQ(toolbar.right - toolbar.left, width) << "the toolbar spans the screen";
        // The toolbar stands a little above the client's bottom, over the
        // edit's last pixels.
        EXPECT_EQ(edit.bottom, toolbar.top + 2);
        EXPECT_GT(edit.bottom - edit.top, height / 3);
        EXPECT_EQ(IdentifiedSize(editorPng), screen);
        EXPECT_EQ(IdentifiedSize(menuPng), screen);
    }
}

// The quick-text editor window: an empty edit hands back no text, but the
// cookie, once; a text comes back whole.
TEST_F(TextSlide, TheTextEditWindowHandsBackTheCookieOnceAndNoTextForAnEmptyEdit)
{
    CTextEditWnd editor;
    ASSERT_TRUE(editor.Create(u"TextEditWnd", u"", 0x80030080, 0, 0, 240, 320, GetModuleHandleW(nullptr), Form(),
                              nullptr, reinterpret_cast<HBRUSH>(-1)));
    editor.m_hOwner = Form();
    // A null text is accepted and leaves the edit empty.
    editor.Edit(nullptr, 77);
    // Starts at a value that is neither 77 nor 0, so both calls below must really write the
    // cookie.
    DWORD cookie = 1;
    EXPECT_EQ(editor.TakeText(&cookie), nullptr);
    EXPECT_EQ(cookie, 77u);
    EXPECT_EQ(editor.TakeText(&cookie), nullptr);
    EXPECT_EQ(cookie, 0u) << "handed back once";

    // The same window is used a second time after its cookie has been taken.
    editor.Edit(u"Back soon", 5);
    // No window is named, so the edit must have the focus, with the caret behind the text it was
    // given.
    Auto_TypeText(u"!");
    LPCWSTR taken = editor.TakeText(&cookie);
    // Must stop the test here, since building a string from a null pointer below is undefined.
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(std::u16string(taken), u"Back soon!");
    EXPECT_EQ(cookie, 5u);
}

}  // namespace text_slide_test
