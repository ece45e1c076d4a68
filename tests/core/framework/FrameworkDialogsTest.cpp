// The framework's dialogs run for real: templates from the resource module,
// the dialog manager, and the automation acting as the user (buttons, an
// incoming call taking the activation, a rotation).
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "core/framework/FrameworkDialogs.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "platform/automation.h"
#include "support/CStringText.h"
#include "support/TestDevice.h"

namespace {

// Sorted, because whole vectors are compared and the order of modal.buttons is not under test. An
// expected list must therefore name its ids in ascending order of their values.
std::vector<int> ButtonIds(const AUTO_MODAL &modal)
{
    std::vector<int> ids;
    for (const AUTO_BUTTON &b : modal.buttons)
        ids.push_back(b.id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

RECT Rect(HWND hwnd)
{
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

// A control's rectangle in its dialog's client coordinates.
RECT ChildRect(HWND dialog, int id)
{
    RECT r = Rect(GetDlgItem(dialog, id));
    // A RECT is laid out as two POINTs, hence the count of 2. The null source window means that
    // the points come in as screen coordinates.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

// Each test starts on an upright 240 by 320 screen at 96 dpi, with its own resource module and
// without responders or journal entries from before. A test first adds a responder, which is asked
// when the dialog's loop has nothing left to do, and then makes the Ui_ call. That order matters,
// since the call blocks until the dialog has ended.
class FrameworkDialogs : public DeviceTest {
protected:
    void SetUp() override
    {
        unsetenv("TESSALY_MODULE_PATH");
        Auto_SetScreen(240, 320, 96);
        // Zeroed together with the screen's density, so that no value worked out for an earlier
        // screen stays behind.
        g_nDpiX = g_nDpiY = 0;
        m_resources.SetFiles(u"Corvane.dll.0409.mui", u"Holmet.dll");
        QVR_Global::GetGlobal()->m_pResModule = &m_resources;
        Auto_ClearResponders();
        Auto_ClearModalJournal();
    }
    void TearDown() override
    {
        Auto_ClearResponders();
        // The singleton can outlive the fixture, while m_resources is a member of it; left in
        // place, this pointer would dangle after the test.
        QVR_Global::GetGlobal()->m_pResModule = nullptr;
        QVR_Global::GetGlobal()->m_hFormWnd = nullptr;
        Auto_SetScreen(240, 320, 96);
        g_nDpiX = g_nDpiY = 0;
    }

    // Runs `step` each time the dialog's loop runs dry, until it returns true;
    // then waits for the dialog to end by itself.
    void WhileOpen(std::function<bool(const AUTO_MODAL &)> step)
    {
        // Responders are copied for each ask: the state lives outside.
        auto done = std::make_shared<bool>(false);
        // The answer is Wait on every ask, so this responder cannot end the dialog. If nothing
        // done by the step makes it close, the Ui_ call does not return.
        Auto_AddResponder([step, done](const AUTO_MODAL &modal) {
            if (!*done)
                *done = step(modal);
            return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
        });
    }

    // An incoming call takes the activation while the dialog is open.
    void CallComesIn()
    {
        // Returning true at once makes this a single step: one foreign window is opened, however
        // often the responder is asked.
        WhileOpen([this](const AUTO_MODAL &) {
            m_call = Auto_ShowForeignWindow(u"Incoming call");
            return true;
        });
    }

    void TearDownCall()
    {
        if (m_call)
            Auto_CloseForeignWindow(m_call);
        // With the handle reset, a second call does nothing.
        m_call = nullptr;
    }

    // Expected texts are read from the module the dialogs use, so the tests need not repeat the
    // wording of the resources.
    CString UiString(UINT id)
    {
        CString text;
        m_resources.LoadString(&text, id);
        return text;
    }

    CResModule m_resources;
    HWND m_call = nullptr;
};

TEST_F(FrameworkDialogs, UnsupportedTypesAndMissingTextShowNothing)
{
    // The fifth argument comes back when nothing is shown. 77, 78 and 79 are no button ids, so
    // they cannot be mistaken for an answer. MB_OK is refused here with a last argument of 0; the
    // next test shows it with 1.
    EXPECT_EQ(Ui_ShowMessageDialog(nullptr, u"text", nullptr, MB_OKCANCEL, 77, FALSE, 1), 77);
    EXPECT_EQ(Ui_ShowMessageDialog(nullptr, u"text", nullptr, MB_OK, 78, FALSE, 0), 78);
    EXPECT_EQ(Ui_ShowMessageDialog(nullptr, nullptr, nullptr, MB_YESNO, 79, FALSE, 1), 79);
    EXPECT_TRUE(Auto_ReadModalJournal().empty());
}

TEST_F(FrameworkDialogs, AMessageDialogReturnsThePressedButtonWithItsTextAndCaption)
{
    std::u16string caption, text;
    // Capturing locals by reference works because the responder runs inside the blocking Ui_ call,
    // while they are still alive.
    Auto_AddResponder([&](const AUTO_MODAL &modal) {
        caption = modal.caption;
        text = modal.text;
        return AUTO_ANSWER{AUTO_REPLY::Answered, IDNO};
    });
    // The default is IDYES and the answer IDNO, so a dialog that merely returned its default would
    // fail here.
    EXPECT_EQ(Ui_ShowMessageDialog(nullptr, u"Delete it?", u"Messages", MB_YESNO, IDYES, FALSE, 0), IDNO);
    EXPECT_EQ(caption, u"Messages");
    EXPECT_NE(text.find(u"Delete it?"), std::u16string::npos);

    // A null caption is the application's name.
    Auto_ClearResponders();
    Auto_AddResponder([&](const AUTO_MODAL &modal) {
        caption = modal.caption;
        return AUTO_ANSWER{AUTO_REPLY::Answered, IDOK};
    });
    EXPECT_EQ(Ui_ShowMessageDialog(nullptr, u"Sent", nullptr, MB_OK, 0, FALSE, 1), IDOK);
    EXPECT_EQ(caption, S(UiString(IDS_APP_NAME)));
}

TEST_F(FrameworkDialogs, LosingTheActivationGivesTheDefaultUnlessAButtonCameFirst)
{
    CallComesIn();
    // 42 is the default result and no button id, so it shows that the lost activation ended the
    // dialog.
    EXPECT_EQ(Ui_ShowMessageDialog(nullptr, u"Retrieve?", nullptr, MB_YESNO, 42, FALSE, 1), 42);
    TearDownCall();

    Auto_ClearResponders();
    WhileOpen([this](const AUTO_MODAL &modal) {
        // SendMessageW returns after the dialog has handled the click, so Yes is recorded before
        // the foreign window appears. The loss of activation that follows must not turn IDYES into
        // 42.
        SendMessageW(modal.hwnd, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), LPARAM(GetDlgItem(modal.hwnd, IDYES)));
        m_call = Auto_ShowForeignWindow(u"Incoming call");
        return true;
    });
    EXPECT_EQ(Ui_ShowMessageDialog(nullptr, u"Retrieve?", nullptr, MB_YESNO, 42, FALSE, 1), IDYES);
    TearDownCall();
}

TEST_F(FrameworkDialogs, TheChoiceForAnExpiredMessage)
{
    // FindWindowW compares the whole title, so the caption has to match down to the last of its 40
    // trailing spaces.
    std::u16string wantedCaption = S(UiString(IDS_APP_NAME)) + std::u16string(40, u' ');
    HWND found = nullptr;
    AUTO_MODAL seen;
    Auto_AddResponder([&](const AUTO_MODAL &modal) {
        seen = modal;
        found = FindWindowW(u"Dialog", wantedCaption.c_str());
        return AUTO_ANSWER{AUTO_REPLY::Answered, IDC_CHOICE_DELETE};
    });
    // The two flags decide what a button's code is. With both FALSE, Delete gives 6 and a lost
    // activation 1; with the first alone TRUE, the same button gives 2.
    EXPECT_EQ(Ui_ShowChoiceDialog(nullptr, FALSE, FALSE), 6);
    EXPECT_EQ(found, seen.hwnd);
    EXPECT_EQ(seen.caption, wantedCaption);
    EXPECT_NE(seen.text.find(S(UiString(IDS_CHOICE_EXPIRED))), std::u16string::npos);
    EXPECT_EQ(ButtonIds(seen), (std::vector<int>{IDC_CHOICE_RETRIEVE, IDC_CHOICE_KEEP, IDC_CHOICE_DELETE}));

    Auto_ClearResponders();
    CallComesIn();
    EXPECT_EQ(Ui_ShowChoiceDialog(nullptr, FALSE, FALSE), 1);
    TearDownCall();

    // Over the limit alone: Delete means delete.
    Auto_ClearResponders();
    Auto_AddResponder([&](const AUTO_MODAL &modal) {
        seen = modal;
        return AUTO_ANSWER{AUTO_REPLY::Answered, IDC_CHOICE_DELETE};
    });
    EXPECT_EQ(Ui_ShowChoiceDialog(nullptr, TRUE, FALSE), 2);
    EXPECT_NE(seen.text.find(S(UiString(IDS_CHOICE_TOO_LARGE))), std::u16string::npos);
}

TEST_F(FrameworkDialogs, TheChoiceInASweep)
{
    AUTO_MODAL seen;
    Auto_AddResponder([&](const AUTO_MODAL &modal) {
        seen = modal;
        return AUTO_ANSWER{AUTO_REPLY::Answered, IDC_CHOICE_SKIP};
    });
    // In a sweep Skip gives 4 and Retrieve 0, and a lost activation gives 3 where it gave 1
    // outside one.
    EXPECT_EQ(Ui_ShowChoiceDialog(nullptr, TRUE, TRUE), 4);
    EXPECT_NE(seen.text.find(S(UiString(IDS_CHOICE_TOO_LARGE_SWEEP))), std::u16string::npos);
    EXPECT_EQ(ButtonIds(seen),
              (std::vector<int>{IDC_CHOICE_SKIP, IDC_CHOICE_RETRIEVE, IDC_CHOICE_LATER}));

    Auto_ClearResponders();
    Auto_AddResponder([](const AUTO_MODAL &) { return AUTO_ANSWER{AUTO_REPLY::Answered, IDC_CHOICE_RETRIEVE}; });
    EXPECT_EQ(Ui_ShowChoiceDialog(nullptr, TRUE, TRUE), 0);

    Auto_ClearResponders();
    CallComesIn();
    EXPECT_EQ(Ui_ShowChoiceDialog(nullptr, TRUE, TRUE), 3);
    TearDownCall();
}

TEST_F(FrameworkDialogs, TheTallLayoutAtTwoDensities)
{
    // The right edge stays 0 in the table because it is not compared; the width is checked against
    // the window's instead. Every other number doubles with the density: the text's bottom goes
    // from 7 + 52 = 59 to 14 + 104 = 118, and the height from 82 to 164.
    struct Case {
        int dpi;
        RECT text;
        int height;
    } cases[] = {
        {96, {8, 7, 0, 7 + 52}, 82},
        {192, {16, 14, 0, 14 + 104}, 164},
    };
    for (const Case &c : cases) {
        // The pixel size grows with the density, so 192 dpi gives 480 by 640 and the dialog has
        // the same share of the screen in both cases.
        Auto_SetScreen(240 * c.dpi / 96, 320 * c.dpi / 96, c.dpi);
        g_nDpiX = g_nDpiY = 0;
        RECT window{}, text{};
        Auto_ClearResponders();
        Auto_AddResponder([&](const AUTO_MODAL &modal) {
            // Measured while the dialog is open, since its window is gone once the Ui_ call
            // returns.
            window = Rect(modal.hwnd);
            text = ChildRect(modal.hwnd, IDC_MESSAGE_TEXT);
            return AUTO_ANSWER{AUTO_REPLY::Answered, IDYES};
        });
        EXPECT_EQ(Ui_ShowMessageDialog(nullptr, u"Tall", nullptr, MB_YESNO, 0, FALSE, 2), IDYES);
        // The width is taken from the window itself. The text must leave the same margin on both
        // sides, so at 96 dpi it is 2 * 8 = 16 pixels narrower than the window.
        int width = window.right - window.left;
        EXPECT_EQ(window.bottom - window.top, c.height) << c.dpi;
        EXPECT_EQ(text.left, c.text.left) << c.dpi;
        EXPECT_EQ(text.top, c.text.top) << c.dpi;
        EXPECT_EQ(text.bottom, c.text.bottom) << c.dpi;
        EXPECT_EQ(text.right - text.left, width - 2 * c.text.left) << c.dpi;
        EXPECT_EQ(window.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2) << c.dpi;
        EXPECT_EQ(window.top, (GetSystemMetrics(SM_CYSCREEN) - c.height) / 2) << c.dpi;
    }
}

TEST_F(FrameworkDialogs, ARotationCentresTheDialogsAgain)
{
    RECT before{}, after{};
    bool rotated = false;
    Auto_AddResponder([&](const AUTO_MODAL &modal) {
        // Taken on an ask after the rotation. The flag is set before Auto_Rotate because the
        // responder is entered again from within it; were it still false, that inner ask would
        // rotate the screen once more.
        if (rotated) {
            after = Rect(modal.hwnd);
            return AUTO_ANSWER{AUTO_REPLY::Answered, IDC_CHOICE_RETRIEVE};
        }
        before = Rect(modal.hwnd);
        // Rotating runs the loop until idle, which asks again.
        rotated = true;
        Auto_Rotate();
        // Wakes the loop, so that it runs dry and asks once more.
        PostMessageW(modal.hwnd, WM_NULL, 0, 0);
        return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
    });
    EXPECT_EQ(Ui_ShowChoiceDialog(nullptr, FALSE, FALSE), 0);
    int width = before.right - before.left;
    // The screen goes from 240 by 320 to 320 by 240. A dialog 200 wide, for example, would move
    // from left 20 to left 60.
    EXPECT_EQ(before.left, (240 - width) / 2);
    EXPECT_EQ(after.left, (320 - width) / 2) << "centred across the rotated screen";
    EXPECT_EQ(after.top, before.top) << "keeping its top";

    Auto_ClearResponders();
    // The first half leaves the screen rotated, so the second has to set it upright again.
    Auto_SetScreen(240, 320, 96);
    rotated = false;
    Auto_AddResponder([&](const AUTO_MODAL &modal) {
        if (rotated) {
            after = Rect(modal.hwnd);
            return AUTO_ANSWER{AUTO_REPLY::Answered, IDOK};
        }
        before = Rect(modal.hwnd);
        // Rotating runs the loop until idle, which asks again.
        rotated = true;
        Auto_Rotate();
        // Wakes the loop, so that it runs dry and asks once more.
        PostMessageW(modal.hwnd, WM_NULL, 0, 0);
        return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
    });
    EXPECT_EQ(Ui_ShowMessageDialog(nullptr, u"Rotating", nullptr, MB_OK, 0, FALSE, 1), IDOK);
    int height = before.bottom - before.top;
    EXPECT_EQ(after.left, (320 - (before.right - before.left)) / 2);
    // Unlike the choice dialog, the message dialog is centred down the screen as well: a height of
    // 82 would give a top of (240 - 82) / 2 = 79.
    EXPECT_EQ(after.top, (240 - height) / 2);
}

TEST_F(FrameworkDialogs, DialogsThatCannotBeMadeGiveTheirFailureResults)
{
    // Holmet.dll carries no templates: neither dialog can be made.
    CResModule noTemplates;
    noTemplates.SetFiles(u"Holmet.dll", u"Holmet.dll");
    QVR_Global::GetGlobal()->m_pResModule = &noTemplates;
    // A message dialog that cannot be made returns its default, and the choice returns the codes
    // of a lost activation, 1 or 3 in a sweep.
    EXPECT_EQ(Ui_ShowMessageDialog(nullptr, u"text", nullptr, MB_OK, 55, FALSE, 1), 55);
    EXPECT_EQ(Ui_ShowChoiceDialog(nullptr, FALSE, FALSE), 1);
    EXPECT_EQ(Ui_ShowChoiceDialog(nullptr, TRUE, TRUE), 3);
    // The failed attempts must leave the count where it started.
    EXPECT_EQ(QVR_Global::GetGlobal()->m_nModalDialogs, 0);

    // Without a resource module at all, the same.
    QVR_Global::GetGlobal()->m_pResModule = nullptr;
    EXPECT_EQ(Ui_ShowMessageDialog(nullptr, u"text", nullptr, MB_YESNO, 56, FALSE, 0), 56);
    EXPECT_EQ(Ui_ShowChoiceDialog(nullptr, FALSE, TRUE), 3);
    EXPECT_TRUE(Auto_ReadModalJournal().empty());
}

TEST_F(FrameworkDialogs, AScreenshotShowsTheOpenDialogsTextAndButtons)
{
    bool textDrawn = false, buttonsDrawn = false;
    Auto_AddResponder([&](const AUTO_MODAL &modal) {
        // Ink is any pixel that differs from the given background. Callers pass the colour of the
        // rectangle's first pixel, so an area of one colour counts as empty.
        auto hasInk = [](RECT r, COLORREF background) {
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    if (Auto_GetScreenPixel(x, y) != background)
                        return true;
            return false;
        };
        RECT text = Rect(GetDlgItem(modal.hwnd, IDC_MESSAGE_TEXT));
        textDrawn = hasInk(text, Auto_GetScreenPixel(text.left, text.top));
        // Starts true so that one button without ink turns it false for good. If the responder
        // were not asked at all, the false from outside would remain and fail the test.
        buttonsDrawn = true;
        for (int id : {IDYES, IDNO}) {
            RECT b = Rect(GetDlgItem(modal.hwnd, id));
            // The label lies inside the face, away from the frame.
            RECT inner{b.left + 3, b.top + 3, b.right - 3, b.bottom - 3};
            buttonsDrawn = buttonsDrawn && hasInk(inner, Auto_GetScreenPixel(inner.left, inner.top));
        }
        return AUTO_ANSWER{AUTO_REPLY::Answered, IDNO};
    });
    EXPECT_EQ(Ui_ShowMessageDialog(nullptr, u"Picture message", nullptr, MB_YESNO, 0, FALSE, 0), IDNO);
    EXPECT_TRUE(textDrawn);
    EXPECT_TRUE(buttonsDrawn);
}

}  // namespace
