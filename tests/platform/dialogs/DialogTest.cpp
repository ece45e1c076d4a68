// Modal and modeless dialogs: results, keys, the owner, the dialog
// procedure's answers and the automation's view of a dialog.
#include "DialogFixture.h"

using namespace dlgtest;
using namespace wmtest;

namespace {

// These message numbers double as action codes: the first test's handler treats a message other
// than WM_INITDIALOG as the action itself, so a case can post its laterAction unchanged.
constexpr UINT kEndWith = WM_USER + 1;
constexpr UINT kDestroy = WM_USER + 2;

class Dialogs : public DialogTest {
protected:
    // IDOK is 1, so the static and the OK button share that id, and a lookup of item 1 stops at
    // the first match in child order.
    static std::vector<BYTE> TwoButtons(DWORD extraStyle = 0)
    {
        DialogDesc desc;
        desc.style |= extraStyle;
        desc.items = {Static(1, u"Question?", 4, 4, 100, 10), Button(IDOK, u"OK", 4, 20),
                      Button(IDCANCEL, u"Cancel", 50, 20)};
        return BuildTemplate(desc);
    }

    // EXPECT_FALSE records a failure but lets the test go on, so the empty case still needs a
    // value to return: back() on an empty vector is undefined.
    static AUTO_MODAL_EVENT LastEvent()
    {
        auto journal = Auto_ReadModalJournal();
        EXPECT_FALSE(journal.empty());
        return journal.empty() ? AUTO_MODAL_EVENT{} : journal.back();
    }
};

TEST_F(Dialogs, ResultsAreEndDialogsValueOrZeroWhenDestroyed)
{
    struct Case {
        const char *name;
        UINT initAction;  // 0: none
        UINT laterAction;
        INT_PTR expected;
        // True when the run must leave one journal event, false when it must leave none because
        // the dialog ended inside WM_INITDIALOG.
        bool ran;
        // Compared when ran is true; in the two initialising rows it is just a filler.
        AUTO_HOW how;
    } cases[] = {
        {"EndDialog while running", 0, kEndWith, 1234, true, AUTO_HOW::Window},
        {"destroyed while running", 0, kDestroy, 0, true, AUTO_HOW::Destroyed},
        {"EndDialog while initialising", kEndWith, 0, 1234, false, AUTO_HOW::Window},
        {"destroyed while initialising", kDestroy, 0, 0, false, AUTO_HOW::Window},
    };
    std::vector<BYTE> bytes = TwoButtons();
    // The baseline for each case: a higher count after Run means the dialog or one of its controls
    // outlived the call.
    int before = WindowsOfThisThread();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Auto_ClearModalJournal();
        Auto_ClearResponders();
        g_handler = [&](HWND hwnd, UINT msg, WPARAM, LPARAM) -> INT_PTR {
            // In the first row WM_INITDIALOG yields action 0 and nothing happens; the posted
            // kEndWith then arrives as msg, becomes the action and ends the dialog with 1234. In
            // the third row WM_INITDIALOG itself yields kEndWith.
            UINT action = msg == WM_INITDIALOG ? c.initAction : msg;
            if (action == kEndWith)
                EndDialog(hwnd, 1234);
            else if (action == kDestroy)
                DestroyWindow(hwnd);
            return msg == WM_INITDIALOG || action == kEndWith || action == kDestroy;
        };
        // The action is posted, not carried out here, so that it reaches the dialog procedure as a
        // message of the running dialog. The lambda holds c by reference and must not be called
        // after this iteration.
        AtFirstIdle([&](const AUTO_MODAL &modal) { PostMessageW(modal.hwnd, c.laterAction, 0, 0); });
        EXPECT_EQ(Run(bytes), c.expected);
        EXPECT_EQ(WindowsOfThisThread(), before);
        auto journal = Auto_ReadModalJournal();
        // This has to be an ASSERT, since journal[0] is read below.
        ASSERT_EQ(journal.size(), c.ran ? 1u : 0u);
        if (c.ran) {
            EXPECT_EQ(journal[0].kind, AUTO_MODAL_DIALOG);
            EXPECT_EQ(journal[0].answer, c.expected);
            EXPECT_EQ(journal[0].how, c.how);
        }
    }
}

TEST_F(Dialogs, KeysAndCloseGiveTheButtonsCommandsToAPlainDialogProcedure)
{
    struct Case {
        const char *name;
        bool hasDefault;
        int focus;  // 0: the first tab stop, the text
        UINT key;   // 0: WM_CLOSE
        INT_PTR expected;
    } cases[] = {
        {"return, default button", true, 0, VK_RETURN, 42},
        {"return, no default button", false, 0, VK_RETURN, IDOK},
        {"return on a focused button", true, 41, VK_RETURN, 41},
        {"space on a focused button", true, 41, VK_SPACE, 41},
        {"escape", true, 0, VK_ESCAPE, IDCANCEL},
        {"close", true, 0, 0, IDCANCEL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DialogDesc desc;
        // WS_TABSTOP on the static makes it the first tab stop, so the dialog opens with the focus
        // on something that is not a button. Return then has to find the default button instead of
        // pressing the focused one.
        desc.items = {Static(1, u"Text", 4, 4, 60, 10, SS_LEFT | WS_TABSTOP), Button(41, u"Other", 4, 20),
                      Button(42, u"Go", 50, 20, WS_TABSTOP | (c.hasDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON))};
        std::vector<BYTE> bytes = BuildTemplate(desc);
        Auto_ClearResponders();
        AtFirstIdle([&](const AUTO_MODAL &modal) {
            EXPECT_EQ(GetFocus(), GetDlgItem(modal.hwnd, 1));
            if (c.focus)
                SetFocus(GetDlgItem(modal.hwnd, c.focus));
            if (c.key)
                Auto_KeyPress(c.key);
            else
                PostMessageW(modal.hwnd, WM_CLOSE, 0, 0);
        });
        EXPECT_EQ(Run(bytes), c.expected);
        // Window says that the dialog ended itself; an answer from a responder, the queue or the
        // default would be journaled differently.
        EXPECT_EQ(LastEvent().how, AUTO_HOW::Window);
    }
}

TEST_F(Dialogs, TheOwnerIsDisabledWhileTheDialogRunsAndEnabledAfter)
{
    HWND owner = Create(WS_OVERLAPPED | WS_VISIBLE, {0, 0, 240, 320}, nullptr, 0, 0, u"Main");
    // A child window cannot own another window, so passing it to Run checks that its top-level
    // parent is taken as the owner and disabled in its place.
    HWND child = Create(WS_CHILD | WS_VISIBLE, {10, 10, 50, 50}, owner, 0, 5);
    ASSERT_EQ(GetActiveWindow(), owner);
    // Each default is the opposite of what is expected, so the checks below also fail if the idle
    // callback is never called.
    struct Seen {
        bool ownerEnabled = true;
        HWND dialogOwner = nullptr;
        bool dialogActive = false;
    } seen;
    AtFirstIdle([&](const AUTO_MODAL &modal) {
        // These have to be sampled while the dialog runs: by the time Run returns the owner is
        // enabled again and the dialog handle is of no use.
        seen.ownerEnabled = IsWindowEnabled(owner);
        seen.dialogOwner = GetWindow(modal.hwnd, GW_OWNER);
        seen.dialogActive = GetActiveWindow() == modal.hwnd;
        PostMessageW(modal.hwnd, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(Run(TwoButtons(), child), IDOK);
    EXPECT_FALSE(seen.ownerEnabled);
    EXPECT_EQ(seen.dialogOwner, owner);
    EXPECT_TRUE(seen.dialogActive);
    EXPECT_TRUE(IsWindowEnabled(owner));
    // Activation can return to the owner only if it is enabled before the dialog goes away; a
    // disabled window would be passed over.
    EXPECT_EQ(GetActiveWindow(), owner);
}

// Pumping straight after the key press lets the dialog act on it, so the caller can check focus or
// commands on the next line.
void Key(HWND dlg, UINT vk)
{
    plat::wm::KeyPress(vk);
    PumpDialog(dlg);
}

// Gives the control ids of the recorded WM_COMMAND messages in order. The notification code in the
// high word is dropped, and nothing is cleared, so a second call repeats the earlier ids.
std::vector<int> Commands()
{
    std::vector<int> ids;
    for (const Event &e : g_seen.Of({WM_COMMAND}))
        ids.push_back(LOWORD(e.wParam));
    return ids;
}

TEST_F(Dialogs, AModelessDialogWorksThroughIsDialogMessage)
{
    HWND owner = Create(WS_OVERLAPPED | WS_VISIBLE, {0, 0, 240, 320}, nullptr, 0, 0, u"Main");
    DialogDesc desc;
    desc.style |= WS_VISIBLE;
    // Buttons 41 to 43 form one arrow-key group, because the next WS_GROUP is on the static 44.
    // The static has no WS_TABSTOP, so Tab passes it by as well.
    desc.items = {Button(41, u"One", 4, 4, WS_TABSTOP | WS_GROUP),
                  Button(42, u"Two", 4, 20, WS_TABSTOP | BS_DEFPUSHBUTTON),
                  Button(43, u"Three", 4, 36), Static(44, u"Other group", 4, 52, 60, 10, SS_LEFT | WS_GROUP)};
    std::vector<BYTE> bytes = BuildTemplate(desc);
    // WM_COMMAND is answered without ending the dialog, so Return and Escape can be read from the
    // record and the window stays usable for the later checks.
    g_handler = [](HWND, UINT msg, WPARAM, LPARAM) -> INT_PTR { return msg == WM_INITDIALOG || msg == WM_COMMAND; };
    HWND dlg = Modeless(bytes, owner);
    auto item = [&](int id) { return GetDlgItem(dlg, id); };
    ASSERT_EQ(GetActiveWindow(), dlg);
    EXPECT_EQ(GetFocus(), item(41));
    EXPECT_EQ(SendMessageW(dlg, DM_GETDEFID, 0, 0), MAKELRESULT(42, DC_HASDEFID));

    Key(dlg, VK_TAB);
    EXPECT_EQ(GetFocus(), item(42));
    // Shift stays down over the next two Tabs: the first steps back from 42 to 41, the second
    // wraps to 43.
    plat::wm::KeyDown(VK_SHIFT);
    Key(dlg, VK_TAB);
    EXPECT_EQ(GetFocus(), item(41));
    Key(dlg, VK_TAB);
    EXPECT_EQ(GetFocus(), item(43));  // backwards past the first
    plat::wm::KeyUp(VK_SHIFT);
    PumpDialog(dlg);
    Key(dlg, VK_DOWN);
    EXPECT_EQ(GetFocus(), item(41));  // around the group, never into the next one
    Key(dlg, VK_UP);
    EXPECT_EQ(GetFocus(), item(43));

    // The focus is on button 43, so Return presses that one and not the default button 42.
    Key(dlg, VK_RETURN);
    Key(dlg, VK_ESCAPE);
    EXPECT_EQ(Commands(), (std::vector<int>{43, IDCANCEL}));

    EXPECT_TRUE(SendMessageW(dlg, DM_SETDEFID, 41, 0));
    // The button kind sits in the bits under BS_TYPEMASK; DM_SETDEFID has to move the default kind
    // to 41 and take it away from 42.
    EXPECT_EQ(Auto_GetStyle(item(41)) & BS_TYPEMASK, DWORD(BS_DEFPUSHBUTTON));
    EXPECT_EQ(Auto_GetStyle(item(42)) & BS_TYPEMASK, DWORD(BS_PUSHBUTTON));
    EXPECT_EQ(SendMessageW(dlg, DM_GETDEFID, 0, 0), MAKELRESULT(41, DC_HASDEFID));

    // The focus comes back to the control that had it.
    SetActiveWindow(owner);
    EXPECT_NE(GetFocus(), item(43));
    SetActiveWindow(dlg);
    EXPECT_EQ(GetFocus(), item(43));

    // A message for a window that is neither the dialog nor one of its children must be left to
    // the caller's own dispatch.
    MSG elsewhere{owner, WM_USER, 0, 0, 0, {}};
    EXPECT_FALSE(IsDialogMessageW(dlg, &elsewhere));
    // For a modeless dialog EndDialog just hides the window; destroying it remains a separate
    // step.
    EndDialog(dlg, 0);
    EXPECT_FALSE(IsWindowVisible(dlg));
    EXPECT_TRUE(IsWindow(dlg));
}

// A child dialog that holds controls of its own (WS_EX_CONTROLPARENT) lends
// them to its dialog's tab order, where it stands; hidden, it lends none.
TEST_F(Dialogs, TheKeysReachIntoAChildDialogThatHoldsControls)
{
    HWND owner = Create(WS_OVERLAPPED | WS_VISIBLE, {0, 0, 240, 320}, nullptr, 0, 0, u"Main");
    DialogDesc outer;
    outer.style |= WS_VISIBLE;
    outer.items = {Button(41, u"One", 4, 4, WS_TABSTOP | WS_GROUP), Button(42, u"Two", 4, 60, WS_TABSTOP)};
    g_handler = [](HWND, UINT msg, WPARAM, LPARAM) -> INT_PTR { return msg == WM_INITDIALOG || msg == WM_COMMAND; };
    HWND dlg = Modeless(BuildTemplate(outer), owner);
    DialogDesc inner;
    inner.style = WS_CHILD | WS_VISIBLE | DS_SETFONT;
    // Without this style the tab order would treat the page as a single control and not look
    // inside it.
    inner.exStyle = WS_EX_CONTROLPARENT;
    inner.x = 4;
    inner.y = 20;
    inner.cy = 36;
    inner.items = {Static(51, u"Label", 0, 0, 40, 10), Button(52, u"Three", 0, 12, WS_TABSTOP),
                   Button(53, u"Four", 50, 12, WS_TABSTOP)};
    HWND page = Modeless(BuildTemplate(inner), dlg);
    ASSERT_EQ(GetParent(page), dlg);
    // The page was made after the second button, so it follows it.
    SetFocus(GetDlgItem(dlg, 42));
    // From 42 the first Tab enters the page, skipping the label 51 to reach 52, then goes on to
    // 53, leaves the page and wraps to 41, then reaches 42 again.
    const int expected[] = {52, 53, 41, 42};
    for (int id : expected) {
        Key(dlg, VK_TAB);
        HWND focus = GetFocus();
        // The id is read from the focused window because GetDlgItem on the outer dialog finds
        // direct children and would miss 52 and 53.
        EXPECT_EQ(GetDlgCtrlID(focus), id);
    }
    EXPECT_EQ(GetParent(GetFocus()), dlg);

    ShowWindow(page, SW_HIDE);
    Key(dlg, VK_TAB);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 41) << "past the hidden page";
}

TEST_F(Dialogs, TheDialogProcedureAnswersThroughMsgResultOrDirectly)
{
    g_handler = [](HWND hwnd, UINT msg, WPARAM, LPARAM) -> INT_PTR {
        switch (msg) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_USER + 5:
            // The value for the sender goes into this slot, and TRUE tells DefDlgProc to return
            // it. The next case returns 77 without filling the slot, so 77 means no more than
            // "handled".
            SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, 1234);
            return TRUE;
        case WM_USER + 6:
            return 77;  // handled, but no result set
        // The WM_CTLCOLOR messages are an exception to the slot: the procedure's return value, a
        // brush handle in real use, goes directly to the sender.
        case WM_CTLCOLORDLG:
            return 0x4321;
        default:
            return FALSE;
        }
    };
    HWND dlg = Modeless(TwoButtons(WS_VISIBLE));
    EXPECT_EQ(SendMessageW(dlg, WM_USER + 5, 0, 0), 1234);
    // Zero also shows that the 1234 of the previous message does not linger in the result slot.
    EXPECT_EQ(SendMessageW(dlg, WM_USER + 6, 0, 0), 0);
    EXPECT_EQ(SendMessageW(dlg, WM_CTLCOLORDLG, 0, 0), 0x4321);
    EXPECT_EQ(SendMessageW(dlg, WM_USER + 7, 0, 0), 0);
    EXPECT_EQ(GetWindowLongPtrW(dlg, DWLP_DLGPROC), reinterpret_cast<LONG_PTR>(&TestDialogProc));
    SetWindowLongPtrW(dlg, DWLP_USER, 99);
    EXPECT_EQ(GetWindowLongPtrW(dlg, DWLP_USER), 99);

    EXPECT_TRUE(SetDlgItemTextW(dlg, 1, u"Changed"));
    // Four units hold three characters and the terminator, so "Changed" comes back as "Cha" with
    // length 3.
    WCHAR text[4] = u"xyz";
    EXPECT_EQ(GetDlgItemTextW(dlg, 1, text, 4), 3u);
    EXPECT_EQ(std::u16string(text), u"Cha");
    EXPECT_EQ(GetDlgItemTextW(dlg, 999, text, 4), 0u);
    EXPECT_EQ(text[0], u'\0');
    EXPECT_EQ(SendDlgItemMessageW(dlg, 999, WM_GETTEXTLENGTH, 0, 0), 0);
    EXPECT_EQ(SendDlgItemMessageW(dlg, 1, WM_GETTEXTLENGTH, 0, 0), 7);

    HWND plain = Create(WS_POPUP);
    EXPECT_FALSE(EndDialog(plain, 1));
}

TEST_F(Dialogs, TheAutomationSeesADialogByItsControlsAndCancelsItByDefault)
{
    DialogDesc desc;
    desc.title = u"Choose";
    desc.items = {Static(1, u"Pick one", 4, 4, 100, 10), Static(2, u"or not", 4, 14, 100, 10),
                  Button(40698, u"&Retrieve", 4, 30, WS_TABSTOP | BS_DEFPUSHBUTTON), Button(40699, u"&Keep", 50, 30),
                  Button(40700, u"Hidden", 50, 50, BS_PUSHBUTTON)};
    // An invisible button must be left out of what the automation reports, hence two buttons below
    // and not three.
    desc.items.back().style &= ~DWORD(WS_VISIBLE);
    std::vector<BYTE> bytes = BuildTemplate(desc);

    AUTO_MODAL seen{};
    // This responder just observes: Pass hands the decision on to the next responder, the queue or
    // the default. It stays registered for the following runs.
    Auto_AddResponder([&](const AUTO_MODAL &modal) {
        seen = modal;
        return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
    });
    // "keep" has to match "&Keep", so neither letter case nor the mnemonic mark counts in the
    // comparison.
    DWORD byLabel = Auto_AddResponder(Auto_PressButtonLabeled(u"keep"));
    EXPECT_EQ(Run(bytes), 40699);
    EXPECT_EQ(seen.kind, AUTO_MODAL_DIALOG);
    EXPECT_EQ(seen.caption, u"Choose");
    EXPECT_EQ(seen.text, u"Pick one\nor not");
    ASSERT_EQ(seen.buttons.size(), 2u);
    EXPECT_EQ(seen.buttons[0].id, 40698);
    EXPECT_EQ(seen.buttons[0].label, u"Retrieve");
    EXPECT_EQ(seen.defaultButton, 40698);
    EXPECT_EQ(LastEvent().how, AUTO_HOW::Responder);
    // Left in place, this responder would press 40699 again in the next run, which expects 40698.
    Auto_RemoveResponder(byLabel);

    DWORD byId = Auto_AddResponder(Auto_PressButton(40698));
    EXPECT_EQ(Run(bytes), 40698);
    Auto_RemoveResponder(byId);

    // The queued answer is matched by "or not", which is one part of the dialog's text, and it is
    // used up by one run: the run after it gets the default answer.
    Auto_QueueAnswer(u"or not", 40699);
    EXPECT_EQ(Run(bytes), 40699);
    EXPECT_EQ(LastEvent().how, AUTO_HOW::Queue);

    EXPECT_EQ(Run(bytes), IDCANCEL);
    AUTO_MODAL_EVENT event = LastEvent();
    EXPECT_EQ(event.how, AUTO_HOW::Default);
    EXPECT_EQ(event.kind, AUTO_MODAL_DIALOG);
    EXPECT_EQ(event.caption, u"Choose");
    EXPECT_EQ(event.text, u"Pick one\nor not");

    // What a responder keeps between calls stays with it.
    Auto_ClearResponders();
    int asked = 0;
    // With state kept, calls goes 1, 2, 3: two waits, then 40699. Were a fresh copy called each
    // time, calls would stay at 1, and the limit on asked would end the wait at the tenth call
    // with 40698, a failed check instead of a hang.
    Auto_AddResponder([calls = 0, &asked](const AUTO_MODAL &) mutable {
        ++asked;
        if (++calls < 3 && asked < 10)
            return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
        return AUTO_ANSWER{AUTO_REPLY::Answered, calls == 3 ? 40699 : 40698};
    });
    EXPECT_EQ(Run(bytes), 40699);
    Auto_ClearResponders();

    // A dialog that never ends itself is ended with IDCANCEL.
    g_handler = [](HWND, UINT msg, WPARAM, LPARAM) -> INT_PTR { return msg == WM_INITDIALOG || msg == WM_COMMAND; };
    // The handler claims WM_COMMAND but does not call EndDialog, so the default cancel has no
    // effect and the dialog has to be ended from outside, which the journal calls Forced.
    EXPECT_EQ(Run(bytes), IDCANCEL);
    EXPECT_EQ(LastEvent().how, AUTO_HOW::Forced);
    EXPECT_EQ(FindWindowW(u"Dialog", u"Choose"), nullptr);
}

}  // namespace
