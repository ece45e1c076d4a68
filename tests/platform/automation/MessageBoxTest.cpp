// Message boxes as modal windows, answered through the automation.
#include <atomic>
#include <thread>

#include "../user/WmFixture.h"
#include "platform/automation.h"
#include "support/TestDevice.h"

using namespace wmtest;

namespace {

// Gives each test an empty set of responders, an empty answer queue and empty journals, as these
// outlive a single message box and would otherwise decide or distort the next test. A test
// registers its answers first, then calls MessageBoxW, which runs the responders before it
// returns, and finally reads the journal.
class MessageBoxTest : public WmTest {
protected:
    void SetUp() override
    {
        WmTest::SetUp();
        Auto_ClearResponders();
        Auto_ClearAnswerQueue();
        Auto_ClearModalJournal();
        Test_ClearMessageBoxJournal();
    }
    void TearDown() override
    {
        // Many responders capture locals of the test body by reference, so none may stay
        // registered for a later box.
        Auto_ClearResponders();
        Auto_ClearAnswerQueue();
        WmTest::TearDown();
    }

    // Returns the newest journal entry. An empty journal fails the test but still yields a default
    // event, so back() is not called on an empty vector.
    static AUTO_MODAL_EVENT LastEvent()
    {
        auto journal = Auto_ReadModalJournal();
        EXPECT_FALSE(journal.empty());
        return journal.empty() ? AUTO_MODAL_EVENT{} : journal.back();
    }

    // Each test on its own device, so its windows meet no other test process's.
    TestDevice device;
};

TEST_F(MessageBoxTest, RunsAsAModalWindowOverItsDisabledOwner)
{
    HWND owner = Create(WS_OVERLAPPED | WS_VISIBLE, {0, 0, 240, 320}, nullptr, 0, 0, u"Main");
    HWND child = Create(WS_CHILD | WS_VISIBLE, {10, 10, 50, 50}, owner, 0, 5);
    ASSERT_EQ(GetActiveWindow(), owner);
    // Filled in while the box is open, because the box is gone and the owner enabled again once
    // MessageBoxW returns.
    struct Seen {
        HWND found = nullptr, boxOwner = nullptr;
        bool ownerEnabled = true;
        DWORD exStyle = 0;
        AUTO_MODAL modal{};
    } seen;
    Auto_AddResponder([&](const AUTO_MODAL &modal) {
        // The lower-case class name still finds the box, as class names ignore case.
        seen.found = FindWindowW(u"dialog", u"Question");
        seen.boxOwner = GetWindow(modal.hwnd, GW_OWNER);
        seen.ownerEnabled = IsWindowEnabled(owner);
        seen.exStyle = Auto_GetExStyle(modal.hwnd);
        seen.modal = modal;
        return AUTO_ANSWER{AUTO_REPLY::Answered, IDNO};
    });

    // The owner passed is a child window. The box is owned by the child's top-level window
    // instead, and that is the window it disables.
    int answer = MessageBoxW(child, u"Save changes?", u"Question", MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_TOPMOST);

    EXPECT_EQ(answer, IDNO);
    EXPECT_NE(seen.found, nullptr);
    EXPECT_EQ(seen.found, seen.modal.hwnd);
    EXPECT_EQ(seen.boxOwner, owner);
    EXPECT_FALSE(seen.ownerEnabled);
    EXPECT_TRUE(seen.exStyle & WS_EX_TOPMOST);
    EXPECT_EQ(seen.modal.kind, AUTO_MODAL_MESSAGEBOX);
    EXPECT_EQ(seen.modal.text, u"Save changes?");
    // MB_DEFBUTTON2 picks the second of Yes, No, Cancel.
    EXPECT_EQ(seen.modal.defaultButton, IDNO);
    ASSERT_EQ(seen.modal.buttons.size(), 3u);
    EXPECT_EQ(seen.modal.buttons[2].id, IDCANCEL);
    EXPECT_EQ(seen.modal.buttons[2].label, u"Cancel");

    EXPECT_FALSE(IsWindow(seen.found));
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
    AUTO_MODAL_EVENT event = LastEvent();
    EXPECT_EQ(event.answer, IDNO);
    EXPECT_EQ(event.how, AUTO_HOW::Responder);
    EXPECT_EQ(event.process, GetCurrentProcessId());
    auto boxes = Test_ReadMessageBoxJournal();
    ASSERT_EQ(boxes.size(), 1u);
    // The test journal keeps the handle as the caller passed it, not the top-level window the box
    // used.
    EXPECT_EQ(boxes[0].owner, child);
    EXPECT_EQ(boxes[0].caption, u"Question");
}

TEST_F(MessageBoxTest, UnansweredBoxTakesItsDefaultButton)
{
    // No responder or queued answer exists here, so the flags alone decide. In the second case the
    // third of Yes, No, Cancel gives IDCANCEL.
    struct Case {
        UINT type;
        int expected;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_OKCANCEL | MB_DEFBUTTON3, IDOK},  // past the last button: the first
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(MessageBoxW(nullptr, u"text", nullptr, c.type), c.expected);
        AUTO_MODAL_EVENT event = LastEvent();
        // A null caption is replaced by this title.
        EXPECT_EQ(event.caption, u"Error");
        EXPECT_EQ(event.flags, c.type);
        EXPECT_EQ(event.answer, c.expected);
        EXPECT_EQ(event.how, AUTO_HOW::Default);
    }
    // No box of the loop may leave its window behind.
    EXPECT_EQ(FindWindowW(u"Dialog", nullptr), nullptr);
}

TEST_F(MessageBoxTest, HelpersPressByLabelAndTakeQueuedAnswersInOrder)
{
    // The label matches without regard to case. The second button, Cancel, is the default in the
    // next box, so IDRETRY can only come from this responder.
    DWORD byLabel = Auto_AddResponder(Auto_PressButtonLabeled(u"retry"));
    EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", MB_RETRYCANCEL | MB_DEFBUTTON2), IDRETRY);
    EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", MB_YESNO), IDYES);  // no such label: passes
    Auto_RemoveResponder(byLabel);

    Auto_AddResponder(Auto_PressButton(IDCANCEL));
    EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", MB_OKCANCEL), IDCANCEL);
    Auto_ClearResponders();

    // An answer is matched by a piece of the box's caption or text and is used once. The first box
    // skips the "Delete" entry and takes "disk full" from its text; the next two take IDNO and
    // then IDYES in queue order. The fourth finds nothing left and falls back to its default, No.
    Auto_QueueAnswer(u"Delete", IDNO);
    Auto_QueueAnswer(u"disk full", IDCANCEL);
    Auto_QueueAnswer(u"Delete", IDYES);
    EXPECT_EQ(MessageBoxW(nullptr, u"The disk full again", u"Warn", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(LastEvent().how, AUTO_HOW::Queue);
    EXPECT_EQ(MessageBoxW(nullptr, u"Sure?", u"Delete", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, u"Sure?", u"Delete", MB_YESNO | MB_DEFBUTTON2), IDYES);
    EXPECT_EQ(MessageBoxW(nullptr, u"Sure?", u"Delete", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(LastEvent().how, AUTO_HOW::Default);
}

TEST_F(MessageBoxTest, WaitingResponderIsAskedAgain)
{
    int calls = 0;
    Auto_AddResponder([&](const AUTO_MODAL &) {
        // Calls 1 and 2 wait and call 3 answers. Cancel is neither the default button nor what the
        // second responder would press, so the result shows that waiting held both back.
        return ++calls < 3 ? AUTO_ANSWER{AUTO_REPLY::Wait, 0} : AUTO_ANSWER{AUTO_REPLY::Answered, IDCANCEL};
    });
    Auto_AddResponder(Auto_PressButton(IDOK));  // never reached while the first waits
    EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(calls, 3);
}

TEST_F(MessageBoxTest, CloseFromAnotherThreadMapsToTheWayOut)
{
    // Closing gives Cancel where the box has it and No for Yes/No. The last case expects IDOK
    // although that box has no OK button.
    struct Case {
        UINT type;
        int expected;
    } cases[] = {
        {MB_YESNOCANCEL, IDCANCEL},
        {MB_YESNO, IDNO},
        {MB_OK, IDOK},
        {MB_ABORTRETRYIGNORE, IDOK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        std::thread closer;
        Auto_AddResponder([&](const AUTO_MODAL &modal) {
            // The responder is asked again while it waits, so this check starts just one thread
            // per box. SendMessageW blocks its caller until the box's thread handles the message,
            // hence the separate thread.
            if (!closer.joinable())
                closer = std::thread([hwnd = modal.hwnd] { SendMessageW(hwnd, WM_CLOSE, 0, 0); });
            return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
        });
        EXPECT_EQ(MessageBoxW(nullptr, u"t", u"Closing", c.type), c.expected);
        // A std::thread must be joined before it is destroyed at the end of the iteration. The
        // responder refers to it as well, so it is cleared in the same iteration.
        closer.join();
        Auto_ClearResponders();
        EXPECT_EQ(LastEvent().how, AUTO_HOW::Window);
    }
}

TEST_F(MessageBoxTest, CommandsOtherThanItsButtonsAreIgnored)
{
    int calls = 0;
    Auto_AddResponder([&](const AUTO_MODAL &modal) {
        if (++calls == 1)
            PostMessageW(modal.hwnd, WM_COMMAND, IDCANCEL, 0);  // MB_YESNO has no Cancel
        // A second call proves that the box survived the posted command. Yes is not the default,
        // so it must come from this answer.
        return calls == 1 ? AUTO_ANSWER{AUTO_REPLY::Wait, 0} : AUTO_ANSWER{AUTO_REPLY::Answered, IDYES};
    });
    EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", MB_YESNO | MB_DEFBUTTON2), IDYES);
    EXPECT_EQ(calls, 2);
}

TEST_F(MessageBoxTest, QuitEndsTheBoxAndStaysPending)
{
    HWND owner = Create(WS_OVERLAPPED | WS_VISIBLE);
    Auto_AddResponder([](const AUTO_MODAL &) {
        // Posted from inside the box's own wait, so the box sees the quit and ends with 0 without
        // a button.
        PostQuitMessage(7);
        return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
    });
    EXPECT_EQ(MessageBoxW(owner, u"t", u"c", MB_OK), 0);
    EXPECT_EQ(LastEvent().how, AUTO_HOW::Quit);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(FindWindowW(u"Dialog", u"c"), nullptr);
    MSG msg;
    // The quit must still reach the caller's loop with its exit code, 7. Removing it here also
    // keeps it from ending a later wait on this thread.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_EQ(msg.wParam, WPARAM(7));
}

TEST_F(MessageBoxTest, DestroyedBoxReturnsZero)
{
    Auto_AddResponder([](const AUTO_MODAL &modal) {
        // The box's window vanishes while its responder asks to wait; the wait must notice this
        // and end rather than go on.
        DestroyWindow(modal.hwnd);
        return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
    });
    EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", MB_OK), 0);
    EXPECT_EQ(LastEvent().how, AUTO_HOW::Destroyed);
}

TEST_F(MessageBoxTest, OwnerThatWasNotActiveStaysInactive)
{
    HWND owner = Create(WS_OVERLAPPED | WS_VISIBLE, {0, 0, 100, 80}, nullptr, 0, 0, u"Owner");
    HWND other = Create(WS_OVERLAPPED | WS_VISIBLE, {0, 0, 100, 80}, nullptr, 0, 0, u"Other");
    Auto_AddResponder([&](const AUTO_MODAL &) {
        // Takes the activation from the box before it ends. The owner is then enabled again but
        // not activated, so other stays active.
        SetActiveWindow(other);
        return AUTO_ANSWER{AUTO_REPLY::Answered, IDOK};
    });
    EXPECT_EQ(MessageBoxW(owner, u"t", u"c", MB_OK), IDOK);
    EXPECT_EQ(GetActiveWindow(), other);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

// A box whose window swallows its buttons' commands cannot take its default
// button; the next idle ends it by force with that answer.
LRESULT SwallowCommands(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND)
        return 0;
    // Everything but commands keeps its default handling.
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST_F(MessageBoxTest, BoxStillOpenAfterItsDefaultIsEndedByForce)
{
    Auto_AddResponder([](const AUTO_MODAL &modal) {
        // The responder runs before the default button is pressed, so the replacement procedure is
        // in place in time. Pass then leaves the box to its default, No, whose command is
        // swallowed.
        SetWindowLongPtrW(modal.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SwallowCommands));
        return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
    });
    EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(LastEvent().how, AUTO_HOW::Forced);
}

TEST_F(MessageBoxTest, WorksOnAThreadWithoutWindows)
{
    int answer = 0;
    // The join makes the thread's write to answer visible here. The journal entry is read from
    // this thread too, so it isn't kept per thread.
    std::thread([&] { answer = MessageBoxW(nullptr, u"t", u"Worker", MB_YESNO | MB_DEFBUTTON2); }).join();
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(LastEvent().caption, u"Worker");
}

TEST_F(MessageBoxTest, UnknownButtonSetFails)
{
    // Cleared first, so the error checked below must come from this call.
    SetLastError(0);
    // The low four bits select the button set, and 0xE is not a defined one.
    EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", 0x0000000Eu), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

}  // namespace
