// The simple and file-exists dialogs run for real from the resource module,
// answered by the automation as a user would, over a window standing for
// the current form.
#include <string>
#include <vector>

#include "forms/toolkit/CommonDialogs.h"
#include "FormDialogFixture.h"
#include "TestImage.h"

using form_dialogs::ActiveEvent;
using form_dialogs::Height;
using form_dialogs::Width;
using form_dialogs::WindowRectOf;

namespace {

// The zeroed buffer gives an empty text when the item is missing, and a text over 299 characters
// is cut.
std::u16string ItemText(HWND dialog, int id)
{
    WCHAR text[300] = {};
    GetDlgItemTextW(dialog, id, text, 300);
    return text;
}

// Where a dialog of that size stands centred over the area.
bool CentredOver(const RECT &dialog, const RECT &area)
{
    // Halves are whole pixels: a dialog 201 wide on a 240 wide area starts at (240 - 201) / 2 =
    // 19. Only the position is checked, not the size.
    return dialog.left == area.left + (Width(area) - Width(dialog)) / 2 &&
           dialog.top == area.top + (Height(area) - Height(dialog)) / 2;
}

// The metrics are those of the moment of the call, so after a turn this must be called while the
// turned screen is still in place.
RECT ScreenArea()
{
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

class CommonDialogs : public FormDialogTest {};

TEST_F(CommonDialogs, TheSimpleDialogAnswersTheCommandThatClosedItUnderTheAppCaption)
{
    // Besides OK and Cancel the template has a button of its own, whose id must come back
    // unchanged too. The default 99 must not appear, as it belongs to the case without a template.
    for (int id : {IDOK, IDCANCEL, IDC_TEST_SIMPLE_OWN}) {
        SCOPED_TRACE(id);
        Auto_ClearResponders();
        FormEvents().clear();
        AUTO_MODAL seen{};
        Steps({[&](const AUTO_MODAL &modal) {
            seen = modal;
            return Press(id);
        }});
        EXPECT_EQ(Ui_ShowSimpleDialog(Form(), IDD_TEST_SIMPLE, 99), id);
        EXPECT_EQ(seen.caption, u"MMS");
        EXPECT_EQ(FormEvents(), (std::vector<ActiveEvent>{{WPARAM(seen.hwnd), 1}, {0, 0}}));
    }
    // The count of open modal dialogs has to be back at 0 after each of the three has closed.
    EXPECT_EQ(QVR_Global::GetGlobal()->m_nModalDialogs, 0);
}

TEST_F(CommonDialogs, TheSimpleDialogWithoutATemplate)
{
    // Template 0 shows nothing and gives the caller's default; a template
    // the module lacks gives what the dialog manager answered.
    EXPECT_EQ(Ui_ShowSimpleDialog(Form(), 0, 99), 99);
    EXPECT_EQ(Ui_ShowSimpleDialog(Form(), 0x7EEE, 99), -1);
    EXPECT_TRUE(Auto_ReadModalJournal().empty());
    EXPECT_TRUE(FormEvents().empty());
}

TEST_F(CommonDialogs, TheSimpleDialogIsCentredOnTheScreenAgainAfterARotation)
{
    RECT before{}, after{}, rotatedScreen{};
    Steps({
        [&](const AUTO_MODAL &modal) {
            before = WindowRectOf(modal.hwnd);
            Auto_Rotate();
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            after = WindowRectOf(modal.hwnd);
            rotatedScreen = ScreenArea();
            return Press(IDOK);
        },
    });
    EXPECT_EQ(Ui_ShowSimpleDialog(Form(), IDD_TEST_SIMPLE, 0), IDOK);
    EXPECT_TRUE(CentredOver(before, RECT{0, 0, 240, 320}));
    EXPECT_EQ(Width(rotatedScreen), 320);
    EXPECT_TRUE(CentredOver(after, rotatedScreen));
    // The turn moves the dialog but must not resize it.
    EXPECT_EQ(Width(after), Width(before));
}

TEST_F(CommonDialogs, TheFileExistsDialogShowsTheNameAndMapsItsButtons)
{
    const std::u16string name25 = u"Holiday_in_the_mountains1";  // 25 characters
    const std::u16string name26 = u"Holiday_in_the_mountains12.jpg";
    // Keep gives 1, replace 2, and both the cancel button and IDCANCEL give 0. A name of 25
    // characters is shown whole; the 30 characters of the second become the first 12, three dots
    // and the last 13, "Holiday_in_t...untains12.jpg", which is 28.
    struct Case {
        std::u16string name;
        int button;
        int result;
        std::u16string shown;
    } cases[] = {
        {name25, IDC_FILE_EXISTS_KEEP, 1, name25},
        {name26, IDC_FILE_EXISTS_REPLACE, 2, name26.substr(0, 12) + u"..." + name26.substr(name26.size() - 13)},
        {u"a.jpg", IDC_FILE_EXISTS_CANCEL, 0, u"a.jpg"},
        {u"b.jpg", IDCANCEL, 0, u"b.jpg"},
    };
    ASSERT_EQ(name25.size(), 25u);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        Auto_ClearResponders();
        FormEvents().clear();
        std::u16string text, caption;
        HWND shown = nullptr;
        Steps({[&](const AUTO_MODAL &modal) {
            shown = modal.hwnd;
            caption = modal.caption;
            text = ItemText(modal.hwnd, IDC_FILE_EXISTS_TEXT);
            return Press(c.button);
        }});
        EXPECT_EQ(Ui_ShowFileExistsDialog(c.name.c_str(), Form()), c.result);
        // The name stands in quotes within a longer sentence, so it is searched for, and a
        // left-over %s would mean that the text was never filled in.
        EXPECT_NE(text.find(u"\"" + c.shown + u"\""), std::u16string::npos);
        EXPECT_EQ(text.find(u"%s"), std::u16string::npos);
        EXPECT_EQ(caption, u"MMS");
        EXPECT_EQ(FormEvents(), (std::vector<ActiveEvent>{{WPARAM(shown), 1}, {0, 0}}));
    }
    EXPECT_EQ(cases[1].shown.size(), 28u);
}

TEST_F(CommonDialogs, TheFileExistsDialogWithoutItsTemplateCancels)
{
    CResModule noTemplates;
    noTemplates.SetFiles(u"Holmet.dll", u"Holmet.dll");
    QVR_Global::GetGlobal()->m_pResModule = &noTemplates;
    EXPECT_EQ(Ui_ShowFileExistsDialog(u"a.jpg", Form()), 0);
    EXPECT_TRUE(Auto_ReadModalJournal().empty());
    // The global must not keep pointing at the local module once the test returns. The checks
    // above are non-fatal, so this line is reached even when one fails.
    QVR_Global::GetGlobal()->m_pResModule = &m_resources;
}

TEST_F(CommonDialogs, TheFileExistsDialogFollowsItsParentOnRotationAndInputPanel)
{
    RECT first{}, rotated{}, panel{}, parentRotated{}, parentPanel{};
    RECT parentFirst = WindowRectOf(Form());
    Steps({
        [&](const AUTO_MODAL &modal) {
            first = WindowRectOf(modal.hwnd);
            // The form is moved off the screen's centre before the turn; otherwise a dialog
            // centred on the screen would pass as well as one centred on its parent.
            MoveWindow(Form(), 40, 30, 200, 150, FALSE);
            Auto_Rotate();
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            rotated = WindowRectOf(modal.hwnd);
            // The form moves again a few lines on, so its rectangle is taken in the same step as
            // the dialog's.
            parentRotated = WindowRectOf(Form());
            MoveWindow(Form(), 0, 0, 180, 120, FALSE);
            Auto_SetInputPanel(TRUE);
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            panel = WindowRectOf(modal.hwnd);
            parentPanel = WindowRectOf(Form());
            return Press(IDC_FILE_EXISTS_CANCEL);
        },
    });
    EXPECT_EQ(Ui_ShowFileExistsDialog(u"a.jpg", Form()), 0);
    Auto_SetInputPanel(FALSE);
    EXPECT_TRUE(CentredOver(first, parentFirst));
    EXPECT_TRUE(CentredOver(rotated, parentRotated));
    EXPECT_TRUE(CentredOver(panel, parentPanel));
    // Shows that the dialog really moved between the steps, so that the centring checks are not
    // met by one unchanged position.
    EXPECT_NE(rotated.left, first.left);
    EXPECT_NE(panel.top, rotated.top);
}

TEST_F(CommonDialogs, TheFormsCloseRequestEndsBothDialogs)
{
    auto closeIt = [](const AUTO_MODAL &modal) {
        SendMessageW(modal.hwnd, WM_MMS_CLOSE, 0, 0);
        return Wait();
    };
    HWND simple = nullptr, fileExists = nullptr;
    Steps({[&](const AUTO_MODAL &modal) {
        simple = modal.hwnd;
        return closeIt(modal);
    }});
    // The close request gives 0, neither the default 99 nor the id of a button.
    EXPECT_EQ(Ui_ShowSimpleDialog(Form(), IDD_TEST_SIMPLE, 99), 0);
    // The form hears the dialog go although the request destroyed it first.
    EXPECT_EQ(FormEvents(), (std::vector<ActiveEvent>{{WPARAM(simple), 1}, {0, 0}}));
    // The events and steps are cleared between the two dialogs but the journal is not, so it holds
    // one record for each of them at the end.
    FormEvents().clear();
    Auto_ClearResponders();
    Steps({[&](const AUTO_MODAL &modal) {
        fileExists = modal.hwnd;
        return closeIt(modal);
    }});
    EXPECT_EQ(Ui_ShowFileExistsDialog(u"a.jpg", Form()), 0);
    EXPECT_EQ(FormEvents(), (std::vector<ActiveEvent>{{WPARAM(fileExists), 1}, {0, 0}}));
    EXPECT_FALSE(IsWindow(simple));
    EXPECT_FALSE(IsWindow(fileExists));
    std::vector<AUTO_MODAL_EVENT> journal = Auto_ReadModalJournal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].how, AUTO_HOW::Destroyed);
    EXPECT_EQ(journal[1].how, AUTO_HOW::Destroyed);
    EXPECT_EQ(QVR_Global::GetGlobal()->m_nModalDialogs, 0);
}

}  // namespace
