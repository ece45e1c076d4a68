// The compose window over a window standing for the messaging host's: the
// stack of dialogs open over it and what the host's close does with them,
// the first activation, the focus timer, the focus order and the arrow keys
// in both orientations, the pan gesture's bounds, laying out again only on a
// real turn, and the MMS policy turned off under it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FrameSlidesFixture.h"
#include "core/framework/UiUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/compose/AudioItem.h"
#include "forms/compose/ComposeHeader.h"
#include "forms/compose/ComposeWindow.h"
#include "forms/compose/TextItem.h"
#include "forms/compose/VisualItem.h"
#include "forms/include/pravel/PravelExports.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/Toolbar.h"
#include "platform/automation.h"
#include "platform/registry.h"
#include "resources/tessaly_res.h"
#include "store/MsgProps.h"

namespace compose_window_test {

constexpr LPCWSTR kDialogClass = u"ComposeWindowTestDialog";
constexpr LPCWSTR kChooserClass = u"MSContactChooser";

// What the stand-in dialogs heard, in order: the close requests and the
// commands.
struct DIALOG_HEARD {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
};
// Global because DialogProc is a plain function with no way to the fixture; SetUp empties it for
// the next test.
std::vector<DIALOG_HEARD> g_dialogHeard;
// Set by Open and cleared in TearDown, so that a dialog closing outside that time reports to
// nobody.
HWND g_composeWnd = nullptr;

// A framework dialog reports itself gone to the form window when it closes.
LRESULT DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_MMS_CLOSE || msg == WM_COMMAND)
        g_dialogHeard.push_back({hwnd, msg, wParam});
    // Sent, not posted, so the compose window drops the entry from its stack while its own close
    // loop is still running. The dialog itself is not destroyed here, which lets one handle be
    // recorded and closed many times.
    if (msg == WM_MMS_CLOSE && g_composeWnd && IsWindow(g_composeWnd))
        SendMessageW(g_composeWnd, WM_MMS_DIALOG_ACTIVE, reinterpret_cast<WPARAM>(hwnd), 0);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The window with what reaches its default procedure noted.
class CWatchedWindow : public CComposeWindow {
public:
    CWatchedWindow() : CComposeWindow(nullptr, u"") {}
    // What arrives here was not handled by the window itself. For messages other than commands, a
    // count of 0 from Heard therefore means swallowed and 1 means passed on.
    LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        // Commands are noted as they arrive, handled or not.
        if (msg != WM_COMMAND)
            m_heard.push_back({msg, wParam});
        return CComposeWindow::DefWindowProc(hwnd, msg, wParam, lParam);
    }
    // The insert commands are noted, not run: their pickers are other
    // tests' business.
    BOOL PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        const UINT id = LOWORD(wParam);
        if (msg == WM_COMMAND && (id == IDM_COMPOSE_INSERT_VISUAL || id == IDM_COMPOSE_INSERT_SOUND ||
                                   id == IDM_COMPOSE_EDIT_TEXT)) {
            // Such a command never enters the queue, so this is its only chance to be noted; TRUE
            // tells the caller that the post worked.
            m_heard.push_back({msg, wParam});
            return TRUE;
        }
        // A command posted this way is not noted yet: it comes back through OnCommand and would be
        // counted twice.
        return CComposeWindow::PostMessage(msg, wParam, lParam);
    }
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        m_heard.push_back({WM_COMMAND, wParam});
        return CComposeWindow::OnCommand(wParam, lParam);
    }
    // Compares the whole wParam, so a command with a notification code in its high word does not
    // match its bare id.
    int Heard(UINT msg, WPARAM wParam) const
    {
        int n = 0;
        for (const auto &heard : m_heard)
            n += heard.first == msg && heard.second == wParam;
        return n;
    }
    // Keeps order and repeats, so comparing with a list of one id also proves that the command
    // came just once.
    std::vector<UINT> Commands() const
    {
        std::vector<UINT> ids;
        for (const auto &heard : m_heard)
            if (heard.first == WM_COMMAND)
                ids.push_back(LOWORD(heard.second));
        return ids;
    }
    std::vector<std::pair<UINT, WPARAM>> m_heard;
};

// The window is given the draft as a bare pointer while the fixture keeps ownership. That lets a
// test read the draft after the window has closed, and it is why TearDown drops the window before
// the draft.
class ComposeWindowTest : public frame_slides::FrameSlidesTest {
protected:
    void SetUp() override
    {
        frame_slides::FrameSlidesTest::SetUp();
        g_dialogHeard.clear();
        WNDCLASSW wc{};
        // Both classes share the one procedure, so choosers and dialogs write to the same log and
        // differ only in class name.
        wc.lpfnWndProc = &DialogProc;
        wc.lpszClassName = kDialogClass;
        RegisterClassW(&wc);
        wc.lpszClassName = kChooserClass;
        RegisterClassW(&wc);
    }
    void TearDown() override
    {
        m_window.reset();
        g_composeWnd = nullptr;
        // Runs what is still queued once the compose window is gone, while the popups still exist
        // to receive it.
        Auto_RunUntilIdle();
        // A popup owned by the compose window has already gone with it, hence the IsWindow check.
        for (HWND hwnd : m_others)
            if (IsWindow(hwnd))
                DestroyWindow(hwnd);
        // The contact chooser's class name is borrowed: the real chooser's
        // tests register it afresh.
        UnregisterClassW(kChooserClass, nullptr);
        // A class cannot be unregistered while a window of it exists, so this has to follow the
        // loop that destroys the popups.
        UnregisterClassW(kDialogClass, nullptr);
        QVR_Global::UnLoadGestureInterface();
        Auto_ClearResponders();
        m_draft.reset();
        frame_slides::FrameSlidesTest::TearDown();
    }

    static void Screen(int width, int height)
    {
        Auto_SetScreen(width, height, 96);
        // Zeroed so that Ui_InitScreenDpi does not start from the former screen's values.
        g_nDpiX = g_nDpiY = 0;
        Ui_InitScreenDpi();
    }

    // The window over the host with a new draft loaded: one slide, every
    // panel of the standard set.
    void Open(BOOL editMode = TRUE, const std::function<void(CMMSMessage *)> &prepare = nullptr)
    {
        m_draft = NewDraft();
        // A failed ASSERT leaves only this function. Callers wrap Open in ASSERT_NO_FATAL_FAILURE,
        // or they would go on with a null m_window.
        ASSERT_TRUE(m_draft);
        // Runs before the window exists, so that whatever it sets on the message is already there
        // when LoadMessage reads it.
        if (prepare)
            prepare(m_draft.get());
        CString mmsClass;
        Config_GetString(SETTING_STRING_MMS_CLASS_NAME, &mmsClass, CONFIG_STRING_CHARS);
        m_window = std::make_unique<CWatchedWindow>();
        ASSERT_TRUE(m_window->Create(m_host->Hwnd(), nullptr, 1, editMode, STARTUP_ACTION_NONE, mmsClass, FALSE));
        g_composeWnd = m_window->m_hWnd;
        ASSERT_EQ(m_window->LoadMessage(COMPOSE_MODE_NEW, m_draft.get()), S_OK);
        // The first focus starts the focus timer; the tests begin once it ran.
        ASSERT_TRUE(Auto_WaitFor([this] { return m_window->m_nFocusTimer == 0; }, 3000));
        // Drops what creation and loading produced, so that the counts start at zero for the test.
        m_window->m_heard.clear();
    }
    HWND Wnd() const { return m_window->m_hWnd; }
    HWND Edit(int id) const { return m_window->m_pHeader->GetDlgItem(id); }
    // Visual, Text and Audio go through the panel pointers unchecked, so they may be called only
    // while the panels exist. The case without edit mode keeps to the header's fields.
    HWND Visual() const { return m_window->m_pVisualItem->m_hWnd; }
    HWND Text() const { return m_window->m_pTextItem->m_hWnd; }
    HWND Audio() const { return m_window->m_pAudioItem->m_hWnd; }

    HWND Popup(LPCWSTR className, HWND parent)
    {
        // For a WS_POPUP window the parent given here becomes its owner, which is what tells one
        // chooser from another in the close test.
        HWND hwnd = CreateWindowExW(0, className, u"", WS_POPUP, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
        m_others.push_back(hwnd);
        return hwnd;
    }
    // A nonzero `open` records the dialog on the window's stack, 0 takes it off.
    void Dialog(HWND hwnd, LPARAM open) { SendMessageW(Wnd(), WM_MMS_DIALOG_ACTIVE, WPARAM(hwnd), open); }

    std::unique_ptr<CMMSMessage> m_draft;
    std::unique_ptr<CWatchedWindow> m_window;
    std::vector<HWND> m_others;
};

// ---- Dialogs and the host's close --------------------------------------------------------------

TEST_F(ComposeWindowTest, CloseRequestClosesDialogsNewestFirstCancelsItsChooserAndClosesTheHost)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // Kept because the test renames the host further down and expects this title back after the
    // close.
    const std::u16string hostTitle = Auto_GetText(m_host->Hwnd());

    Dialog(Popup(kDialogClass, nullptr), 0);
    EXPECT_EQ(m_window->m_nDialogs, 0) << "nothing to drop on an empty stack";

    HWND filler = Popup(kDialogClass, nullptr);
    // One handle recorded 97 times makes 97 entries: repeats are not merged. With the three
    // dialogs that follow, the stack holds 97 + 3 = 100.
    for (int i = 0; i < 97; ++i)
        Dialog(filler, 1);
    HWND first = Popup(kDialogClass, nullptr);
    HWND second = Popup(kDialogClass, nullptr);
    HWND third = Popup(kDialogClass, nullptr);
    Dialog(first, 1);
    Dialog(second, 1);
    Dialog(third, 1);
    HWND late = Popup(kDialogClass, nullptr);
    Dialog(late, 1);
    EXPECT_EQ(m_window->m_nDialogs, 100) << "the 101st dialog is not recorded";

    // The two choosers differ only in their owner. Cancelling by class name alone would reach the
    // foreign one as well and fail the check on `owned`.
    HWND owned = Popup(kChooserClass, Wnd());
    HWND foreign = Popup(kChooserClass, m_host->Hwnd());
    SetWindowTextW(m_host->Hwnd(), u"Inbox (2)");

    // Kept aside because m_hWnd is null after the close, and the old handle is still needed to ask
    // whether the window exists.
    const HWND window = Wnd();
    SendMessageW(window, WM_MMS_CLOSE, 0, 0);

    std::vector<HWND> closed;
    int cancels = 0;
    for (const DIALOG_HEARD &heard : g_dialogHeard) {
        if (heard.msg == WM_MMS_CLOSE)
            closed.push_back(heard.hwnd);
        else if (heard.msg == WM_COMMAND) {
            EXPECT_EQ(heard.hwnd, owned) << "only the chooser this window owns is cancelled";
            EXPECT_EQ(LOWORD(heard.wParam), IDCANCEL);
            ++cancels;
        }
    }
    // The reverse of the recording order: the last three come first, then the filler once for each
    // of its 97 entries.
    std::vector<HWND> expected = {third, second, first};
    expected.insert(expected.end(), 97, filler);
    EXPECT_EQ(closed, expected) << "every recorded dialog closed, newest first, the late one never";
    EXPECT_EQ(cancels, 1);
    (void)foreign;

    EXPECT_FALSE(IsWindow(window));
    // The C++ object outlives its window, so its fields can still be read to see that the close
    // reset them.
    EXPECT_EQ(m_window->m_hWnd, nullptr);
    EXPECT_EQ(m_window->m_hHostWnd, nullptr);
    EXPECT_EQ(m_window->m_pHeader, nullptr);
    EXPECT_EQ(m_window->m_pVisualItem, nullptr);
    EXPECT_EQ(m_window->m_nDialogs, 0);
    EXPECT_EQ(Auto_GetText(m_host->Hwnd()), hostTitle);
    // Lets a posted WM_CLOSE arrive before the host's messages are counted; exactly one is
    // expected.
    Auto_RunUntilIdle();
    EXPECT_EQ(m_host->Heard(WM_CLOSE).size(), 1u);
}

// ---- Activation and the focus timer -------------------------------------------------------------

TEST_F(ComposeWindowTest, OnlyTheFirstActivationBringsTheWindowForward)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    HWND other = Popup(kDialogClass, nullptr);
    ShowWindow(other, SW_SHOW);

    // Another window is put in front before each request, so that the foreground window shows
    // whether the request did anything.
    SetForegroundWindow(other);
    SendMessageW(Wnd(), WM_MMS_ACTIVATE_FORM, 0, 0);
    EXPECT_EQ(GetForegroundWindow(), Wnd());
    EXPECT_TRUE(m_window->m_bActivated);

    SetForegroundWindow(other);
    SendMessageW(Wnd(), WM_MMS_ACTIVATE_FORM, 0, 0);
    // Gives a delayed activation the chance to show itself before the check that nothing moved.
    Auto_RunUntilIdle();
    EXPECT_EQ(GetForegroundWindow(), other);
}

TEST_F(ComposeWindowTest, FocusTimerRunsOnceAndFocusesTheRememberedField)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    const HWND subject = Edit(IDC_HEADER_SUBJECT);
    // The remembered field and the real focus are made to differ. Only a timer that follows
    // m_hFocusWnd can end on the subject.
    m_window->m_hFocusWnd = subject;
    SetFocus(Edit(IDC_HEADER_TO));

    // Sent by hand, so the focus itself stays on the To field and only the window's handler runs.
    SendMessageW(Wnd(), WM_SETFOCUS, 0, 0);
    EXPECT_EQ(m_window->m_nFocusTimer, CComposeWindow::kFocusTimerId);
    // A second focus while the timer runs leaves it alone: the window calls
    // SetTimer only while none runs.
    m_window->m_nFocusTimer = 1;
    SendMessageW(Wnd(), WM_SETFOCUS, 0, 0);
    EXPECT_EQ(m_window->m_nFocusTimer, 1u);
    // The timer started above still runs under its own id, so the field gets that id back before
    // the wait.
    m_window->m_nFocusTimer = CComposeWindow::kFocusTimerId;

    EXPECT_TRUE(Auto_WaitFor([this] { return m_window->m_nFocusTimer == 0; }, 3000));
    EXPECT_EQ(GetFocus(), subject);
    // The window's own timer is used up in its handler and must not reach the default procedure.
    EXPECT_EQ(m_window->Heard(WM_TIMER, CComposeWindow::kFocusTimerId), 0);

    SendMessageW(Wnd(), WM_TIMER, 77, 0);
    EXPECT_EQ(m_window->Heard(WM_TIMER, 77), 1) << "other timers go to the default procedure";
}

// ---- Focus order and keys ------------------------------------------------------------------------

enum FIELD { BCC, CC, TO, SUBJECT, VISUAL, TEXT, AUDIO };

// One walk through the focus order. Each entry of `steps` is the field expected after one more
// MoveFocus from where the last one ended, and fixedRecipients has SetKindral called on the draft
// before it is loaded.
struct ORDER_CASE {
    const char *name;
    bool portrait;
    BOOL editMode;
    bool fixedRecipients;
    FIELD start;
    BOOL forward;
    std::vector<FIELD> steps;
};

class ComposeWindowOrder : public ComposeWindowTest, public testing::WithParamInterface<ORDER_CASE> {
protected:
    HWND Field(FIELD field) const
    {
        switch (field) {
        case BCC: return Edit(IDC_HEADER_BCC);
        case CC: return Edit(IDC_HEADER_CC);
        case TO: return Edit(IDC_HEADER_TO);
        case SUBJECT: return Edit(IDC_HEADER_SUBJECT);
        case VISUAL: return Visual();
        case TEXT: return Text();
        case AUDIO: return Audio();
        }
        // Reached only by a value outside the enum; the test stops on a null start field.
        return nullptr;
    }
};

TEST_P(ComposeWindowOrder, MovesThroughTheFieldsOfTheMode)
{
    const ORDER_CASE &c = GetParam();
    if (!c.portrait)
        Screen(320, 240);
    ASSERT_NO_FATAL_FAILURE(Open(c.editMode, [&c](CMMSMessage *message) {
        if (c.fixedRecipients) {
            // A failure here leaves only the lambda, and Open carries on; the
            // ASSERT_NO_FATAL_FAILURE around the call then ends the test.
            ASSERT_TRUE(message->GetProps()->SetKindral());
        }
    }));
    HWND current = Field(c.start);
    ASSERT_TRUE(current);
    for (size_t i = 0; i < c.steps.size(); ++i) {
        m_window->MoveFocus(current, c.forward);
        ASSERT_EQ(m_window->m_hFocusWnd, Field(c.steps[i])) << "step " << i;
        EXPECT_EQ(GetFocus(), m_window->m_hFocusWnd);
        // The next step starts from where the window really put the focus. EditForward goes from
        // Bcc through six other fields and its seventh step wraps back to Bcc.
        current = m_window->m_hFocusWnd;
    }
}

// Portrait goes back from Bcc through sound, text and picture in turn. Landscape goes from Bcc
// straight to the picture and then to the subject, so the same key order does not hold for both.
// Without edit mode only To and Subject take part.
INSTANTIATE_TEST_SUITE_P(
    Modes, ComposeWindowOrder,
    testing::Values(
        ORDER_CASE{"EditForward", true, TRUE, false, BCC, TRUE, {CC, TO, SUBJECT, VISUAL, TEXT, AUDIO, BCC}},
        ORDER_CASE{"EditBackwardWraps", true, TRUE, false, BCC, FALSE, {AUDIO, TEXT, VISUAL, SUBJECT}},
        ORDER_CASE{"FixedRecipientsSkipTheEdits", true, TRUE, true, SUBJECT, TRUE, {VISUAL, TEXT, AUDIO, SUBJECT}},
        ORDER_CASE{"LandscapeBackFromBccToThePicture", false, TRUE, false, BCC, FALSE, {VISUAL, SUBJECT}},
        ORDER_CASE{"LandscapeFixedBackFromSubject", false, TRUE, true, SUBJECT, FALSE, {VISUAL, SUBJECT}},
        ORDER_CASE{"StartupPickToAndSubjectOnly", true, FALSE, false, TO, TRUE, {SUBJECT, TO}}),
    [](const testing::TestParamInfo<ORDER_CASE> &info) { return info.param.name; });

// With a nonzero `command` the `focus` entry is not checked; with 0 the key must post nothing and
// `focus` decides.
struct ARROW_CASE {
    FIELD panel;
    UINT key;
    UINT command;  // posted, 0 for none
    FIELD focus;   // where the focus went when no command was posted
};

// Derived from the parameterised fixture for Field alone. Its tests are plain TEST_F ones, so
// GetParam must not be called in them.
class ComposeWindowArrows : public ComposeWindowOrder {
protected:
    void Press(const ARROW_CASE &c)
    {
        m_window->m_heard.clear();
        // The cases share one window, so each sets both the remembered field and the real focus
        // and does not depend on where the one before ended.
        m_window->m_hFocusWnd = Field(c.panel);
        SetFocus(Field(c.panel));
        SendMessageW(Wnd(), WM_MMS_SLIDEITEM_KEY, c.key, reinterpret_cast<LPARAM>(Field(c.panel)));
        // Commands are posted, so the queue has to run before the log is read.
        Auto_RunUntilIdle();
        const std::vector<UINT> commands = m_window->Commands();
        if (c.command) {
            EXPECT_EQ(commands, std::vector<UINT>{c.command}) << "panel " << c.panel << " key " << c.key;
        } else {
            EXPECT_TRUE(commands.empty()) << "panel " << c.panel << " key " << c.key;
            EXPECT_EQ(m_window->m_hFocusWnd, Field(c.focus)) << "panel " << c.panel << " key " << c.key;
        }
    }
};

TEST_F(ComposeWindowArrows, LandscapeArrowsMoveBetweenThePanelsAndTheSlides)
{
    Screen(320, 240);
    ASSERT_NO_FATAL_FAILURE(Open());
    // The picture stands to the left of text and sound here. Left from the picture and right from
    // the other two lead off the slide and post a command; the opposite arrows cross between the
    // panels. Up and down leave the panels for the header at the ends: text goes up to the
    // subject, the picture goes down to Bcc.
    const ARROW_CASE cases[] = {
        {VISUAL, VK_LEFT, 40117, VISUAL}, {TEXT, VK_RIGHT, 40150, TEXT},   {AUDIO, VK_RIGHT, 40150, AUDIO},
        {TEXT, VK_LEFT, 0, VISUAL},       {AUDIO, VK_LEFT, 0, VISUAL},     {VISUAL, VK_RIGHT, 0, TEXT},
        {TEXT, VK_UP, 0, SUBJECT},        {VISUAL, VK_DOWN, 0, BCC},       {TEXT, VK_DOWN, 0, AUDIO},
        {VISUAL, VK_RETURN, 40008, VISUAL}, {AUDIO, VK_RETURN, 40009, AUDIO},
    };
    for (const ARROW_CASE &c : cases)
        Press(c);
}

TEST_F(ComposeWindowArrows, PortraitArrowsChangeSlideOrMoveDownTheList)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // The panels lie one below the other here, so left and right are free for the slide commands
    // and up and down walk the list.
    const ARROW_CASE cases[] = {
        {TEXT, VK_LEFT, 40117, TEXT},
        {VISUAL, VK_RIGHT, 40150, VISUAL},
        {VISUAL, VK_DOWN, 0, TEXT},
        {VISUAL, VK_UP, 0, SUBJECT},
    };
    for (const ARROW_CASE &c : cases)
        Press(c);
}

TEST_F(ComposeWindowArrows, TappingAPanelGivesItTheFocus)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    m_window->m_hFocusWnd = Edit(IDC_HEADER_TO);
    // Key 0 means that no key was pressed: the message only names the tapped panel in lParam.
    SendMessageW(Wnd(), WM_MMS_SLIDEITEM_KEY, 0, reinterpret_cast<LPARAM>(Text()));
    EXPECT_EQ(m_window->m_hFocusWnd, Text());
    EXPECT_EQ(GetFocus(), Text());
}

// ---- The pan gesture -----------------------------------------------------------------------------

TEST_F(ComposeWindowTest, PanScrollsWithinTheScrollHostsRange)
{
    setenv("TESSALY_MODULE_PATH",
           (std::string(TESSALY_LIB_DIR) + "/fakes/gestures:" + TESSALY_LIB_DIR + "/fakes/physicsengine").c_str(), 1);
    ASSERT_TRUE(QVR_Global::LoadGestureInterface());
    ASSERT_NO_FATAL_FAILURE(Open());
    HWND host = m_window->m_pScrollHost->m_hWnd;
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(host, SB_VERT, &info));
    // The furthest position a thumb can reach when its page has a size: with a range of 0 to 299
    // and a page of 100 it is 299 - 100 + 1 = 200.
    const int highest = info.nMax - int(info.nPage) + 1;
    ASSERT_GT(highest, 0);

    auto pan = [this](DWORD id, DWORD flags, int y) {
        // The gesture travels by address and lives only in this call, which is enough because
        // SendMessageW returns after it was handled. The y must fit a SHORT; the lowest used is
        // 290 - 5000 = -4710.
        GESTUREINFO gesture{sizeof(GESTUREINFO), flags, id, Wnd(), POINTS{50, SHORT(y)}, 0, 0, 0, 0};
        return SendMessageW(Wnd(), WM_GESTURE, id, reinterpret_cast<LPARAM>(&gesture));
    };
    struct STEP {
        DWORD flags;
        int y;
        int scroll;
    };
    // Each step adds the last y minus the new y and keeps the sum between 0 and `highest`. From
    // 200 to 300 gives -100, held at 0; from 300 to 290 gives 10. The last y therefore moves on
    // even when the scroll was held, otherwise the third step would still be at 0.
    const STEP steps[] = {
        {GF_BEGIN, 200, 0},
        {0, 300, 0},                // a pull down at the top stays at 0
        {0, 290, 10},
        {0, 290 - 5000, highest},   // a long push stops at the last page
        {0, 290 - 4990, highest - 10},
        {GF_END, 290 - 4980, highest - 20},  // noted, not posted
    };
    for (const STEP &step : steps) {
        EXPECT_EQ(pan(GID_PAN, step.flags, step.y), 0);
        EXPECT_EQ(m_window->m_nGestureScroll, step.scroll) << "y " << step.y;
        EXPECT_GE(m_window->m_nGestureScroll, 0);
        EXPECT_LE(m_window->m_nGestureScroll, highest);
    }
    // The new positions are posted to the scroll host, so the bar is up to date only after the
    // queue has run.
    Auto_RunUntilIdle();
    info.fMask = SIF_POS;
    GetScrollInfo(host, SB_VERT, &info);
    // The host stands one past a nonzero thumb position it is handed.
    EXPECT_EQ(info.nPos, highest - 10 + 1) << "the end event moves the bar no more";

    m_window->m_heard.clear();
    pan(2, 0, 0);
    EXPECT_EQ(m_window->m_nGestureLastY, 0);
    pan(GID_SCROLL, 0, 0);
    EXPECT_EQ(m_window->Heard(WM_GESTURE, GID_SCROLL), 0) << "swallowed";
    pan(GID_HOLD, 0, 0);
    EXPECT_EQ(m_window->Heard(WM_GESTURE, GID_HOLD), 1) << "other gestures go on";
}

// ---- Turning ---------------------------------------------------------------------------------------

TEST_F(ComposeWindowTest, LaysOutAgainOnlyOnARealTurn)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // Laying out builds a new toolbar, so its handle serves as the mark: the same handle means no
    // new layout, another one means there was one.
    HWND toolbar = m_window->m_pToolbar->m_hToolbar;
    const RECT before = Auto_GetRect(Wnd());

    SendMessageW(Wnd(), WM_SETTINGCHANGE, 0x3002, 0);
    SendMessageW(Wnd(), WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
    EXPECT_EQ(m_window->m_pToolbar->m_hToolbar, toolbar) << "no turn: the bars stay";
    const RECT still = Auto_GetRect(Wnd());
    EXPECT_TRUE(before.left == still.left && before.top == still.top && before.right == still.right &&
                before.bottom == still.bottom);

    // The screen's own notice of the turn.
    Screen(320, 240);
    Auto_RunUntilIdle();
    EXPECT_FALSE(m_window->m_bPortrait);
    EXPECT_NE(m_window->m_pToolbar->m_hToolbar, toolbar);
    const RECT after = Auto_GetRect(Wnd());
    // One band stays free above the window and one below it. With 26 unscaled that leaves 240 - 2
    // * 26 = 188 for the height.
    const int band = Ui_ScaleY(26);
    EXPECT_EQ(after.top, band);
    EXPECT_EQ(after.right - after.left, 320);
    EXPECT_EQ(after.bottom - after.top, 240 - 2 * band);
    const RECT bar = Auto_GetRect(m_window->m_pToolbar->m_hToolbar);
    EXPECT_EQ(bar.right - bar.left, 320);

    // The input panel's notice that arrives before a turn's leaves the
    // layout to the turn's own.
    m_window->m_bPortrait = TRUE;
    // The flag now contradicts the 320 by 240 screen, as it does between the two notices.
    // SPI_SETSIPINFO must leave flag and toolbar alone, and the 0x3002 notice then puts both
    // right.
    toolbar = m_window->m_pToolbar->m_hToolbar;
    SendMessageW(Wnd(), WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
    EXPECT_EQ(m_window->m_pToolbar->m_hToolbar, toolbar);
    EXPECT_TRUE(m_window->m_bPortrait);
    SendMessageW(Wnd(), WM_SETTINGCHANGE, 0x3002, 0);
    EXPECT_FALSE(m_window->m_bPortrait);
    EXPECT_NE(m_window->m_pToolbar->m_hToolbar, toolbar);
}

// ---- The policy turned off ---------------------------------------------------------------------------

TEST_F(ComposeWindowTest, PolicyTurnedOffTellsTheUserAndKeepsTheDraft)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // In place before the policy changes, since the message box would otherwise wait for an
    // answer.
    AnswerBoxes(IDOK);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Security\\Policies\\Policies", 0, nullptr, 0, 0, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    auto setPolicy = [key](DWORD value) {
        RegSetValueExW(key, u"00001033", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof(value));
    };

    // Still allowed: the change is looked at and nothing happens.
    setPolicy(1);
    m_window->m_bPolicyChanged = TRUE;
    // The window looks at the flag when it gets the focus. It clears it even if the policy still
    // allows MMS, so one change is examined once.
    SendMessageW(Wnd(), WM_SETFOCUS, 0, 0);
    Auto_RunUntilIdle();
    EXPECT_FALSE(m_window->m_bPolicyChanged);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_TRUE(m_host->Heard(WM_COMMAND).empty());

    SetForegroundWindow(Wnd());
    // The focus message above may have started the focus timer; typing before it has run could
    // lose the focus halfway.
    ASSERT_TRUE(Auto_WaitFor([this] { return m_window->m_nFocusTimer == 0; }, 3000));
    SetFocus(Edit(IDC_HEADER_SUBJECT));
    Auto_TypeText(u"Kept");
    SetForegroundWindow(Wnd());
    ASSERT_TRUE(Auto_WaitFor([this] { return m_window->m_nFocusTimer == 0; }, 3000));
    // Nothing sets m_bPolicyChanged by hand this time: the window has to notice the registry
    // change itself, within the 5000 ms of the wait.
    setPolicy(0);
    ASSERT_TRUE(Auto_WaitFor([this] { return !m_host->Heard(WM_COMMAND).empty(); }, 5000));
    RegCloseKey(key);

    ASSERT_EQ(m_boxes.size(), 1u);
    // Qualified because this fixture's own Text, which returns the text panel's window, hides the
    // inherited one that loads a string.
    EXPECT_EQ(std::u16string(m_boxes[0].text), ComposeModelTest::Text(IDS_POLICY_OFF));
    EXPECT_EQ(LOWORD(m_host->Heard(WM_COMMAND)[0].wParam), IDOK) << "the host closes the form";
    CString subject;
    // The test only typed the subject and never saved it, so finding it in the draft shows that
    // the window stored the header before it had the host close.
    m_draft->GetProps()->GetSubject(&subject);
    EXPECT_EQ(std::u16string(LPCWSTR(subject)), u"Kept") << "the draft is saved";
}

}  // namespace compose_window_test
