// The template chooser as a person meets it on the compose form: offered for
// a new message, its grid driven by taps, holds, keys and soft keys, and the
// compose window's roads that apply a template, give a change up or save the
// message as a template.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ComposeWindowFixture.h"
#include "core/files/FileUtils.h"
#include "forms/compose/ComposeConfig.h"
#include "forms/compose/ComposeMessages.h"
#include "forms/compose/SubAlbumWnd.h"
#include "forms/compose/TemplateChooserDlg.h"
#include "forms/compose/TemplateStore.h"
#include "forms/compose/TemplateWnd.h"
#include "platform/automation.h"
#include "platform/testing.h"
#include "support/ScreenPixels.h"

namespace template_chooser_test {
namespace {

// Drives a compose form through simulated input, then checks the chooser's windows, the message
// and the files on the device. Tests that need templates stock the store first and then open a
// form with OpenNew, which ends with the chooser up or the panels built. From there the chooser is
// reached through the form's window and the grid through the chooser, and keys, taps or soft key
// commands follow. Input is run until idle before anything is checked. Choosing or cancelling
// closes the chooser, so it and its grid are looked up again instead of being kept across such a
// step. Answers to message boxes and menus have to be arranged before the input that opens them.
constexpr UINT kWrapKey = 131;

// Adds ways to reach and drive the chooser to the compose window fixture, whose form, host, store
// session and recorded boxes it uses.
class TemplateChooser : public compose_window_fixture::ComposeWindowTest {
protected:
    // The setting has to be 0 because a new message gets no chooser while it is 1, and nearly all
    // the tests here start from an open chooser.
    void SetUp() override
    {
        ComposeWindowTest::SetUp();
        ASSERT_TRUE(Config_SetAlwaysChooseCustom(0));
    }

    // A form over a new stored draft as the host makes one; prepare may
    // change the draft before it is loaded. The header is only there when
    // no chooser was offered.
    void OpenNew(int action = COMPOSE_MODE_NEW, LPCWSTR body = nullptr, LPCWSTR messageClass = u"IPM.MMS",
                 const std::function<void(CMMSMessage *)> &prepare = nullptr)
    {
        // Closes the form of an earlier call, so a test may open several forms in a row, as the
        // table of starts does.
        CloseForm();
        m_host = std::make_unique<slide_host::CSlideHostWindow>();
        m_form = new CComposeForm(&m_recorder);
        // The text handed over travels in the fifth field. With the default null body the form
        // counts as started without text, which the chooser needs.
        COMPOSE_FIELDS fields{nullptr, nullptr, nullptr, nullptr, const_cast<LPWSTR>(body), 0};
        HWND window = reinterpret_cast<HWND>(1);
        ASSERT_EQ(m_form->CreateWindow(m_host->Hwnd(), &window, &fields, 1, TRUE, -1, messageClass, FALSE), S_OK);
        CStoreHelper helper(m_session.store);
        IMessage *created = nullptr;
        ASSERT_EQ(helper.CreateMessage(PR_STORE_DRAFTS_ENTRYID, &created), S_OK);
        auto *message = new CMMSMessage;
        // EXPECT does not leave the function, so the Release below still gives up the stored
        // message when the open fails.
        EXPECT_TRUE(message->OpenFromMapi(created, nullptr, 0));
        created->Release();
        if (prepare)
            prepare(message);
        // Whatever prepare set must be in the message by now, because recipients already present
        // keep the chooser from being offered. The idle run afterwards lets the chooser or the
        // panels come up.
        ASSERT_EQ(m_form->LoadMessage(action, message), S_OK);
        Auto_RunUntilIdle();
    }

    // Null when there is no form, no window or no open chooser, so a null result after a command
    // is how the tests see that the chooser has closed.
    CTemplateChooserDlg *Chooser() const
    {
        return m_form && Window() ? dynamic_cast<CTemplateChooserDlg *>(Window()->m_pTemplateChooser) : nullptr;
    }
    // Null together with the chooser, so tests assert it before they go on to use the cells.
    CTemplateWnd *Grid() const { return Chooser() ? Chooser()->m_pGrid : nullptr; }

    // One package with a slide of the text, stored as a template under each
    // name, with a preview made from the picture when one is given.
    void AddTemplates(const std::vector<std::u16string> &names, const std::u16string &text = u"From the template",
                      const std::u16string &preview = u"")
    {
        NewMessage();
        AddSlide();
        Put(m_model->GetSlide(0), PartFile("t.txt", frame_slides::Ucs2Bytes(text)));
        // The slides have to be saved before the package path is handed to the store, since the
        // store copies the package file as it stands at that moment.
        SaveFixtureSlides();
        CString package;
        m_message->GetPackagePath(&package);
        CTemplateStore store;
        // The result is not checked, because a first open without an index reports FALSE and still
        // leaves a usable store holding the blank entry.
        Template_OpenStore(&store);
        // All names share the one package. Without a picture the preview is an empty string and
        // not null, as the store refuses a null preview source.
        for (const std::u16string &name : names)
            ASSERT_TRUE(store.AddTemplate(name.c_str(), package, preview.c_str(), 0));
    }
    // Names in alphabetical order, so position i of the list becomes item i + 1 of the grid,
    // behind the blank entry. Numbered(10) runs from "Ta" to "Tj".
    static std::vector<std::u16string> Numbered(int count)
    {
        std::vector<std::u16string> names;
        for (int i = 0; i < count; ++i)
            names.push_back(u"T" + std::u16string(1, char16_t(u'a' + i)));
        return names;
    }

    // The cells of the grid's page, in order.
    std::vector<TEMPLATE_CELL *> Cells() const
    {
        std::vector<TEMPLATE_CELL *> cells;
        // The list holds the cells of the visible page and not the whole store: with 11 entries in
        // portrait it has 9. The pointers belong to the grid, so take the list again after
        // anything that may rebuild the page.
        for (LIST_NODE *node = Grid()->m_cells.m_pHead; node; node = node->pNext)
            cells.push_back(static_cast<TEMPLATE_CELL *>(node->data));
        return cells;
    }
    // Reads the text of the caption window and not the template's name, so a name too long for its
    // cell comes back cut and ending in three dots.
    std::u16string Caption(const TEMPLATE_CELL *cell) const
    {
        WCHAR text[128] = {};
        GetWindowTextW(cell->hCaption, text, 128);
        return text;
    }
    // Runs until idle, so that the selection and the page have settled when the caller looks at
    // them.
    void Key(UINT vk)
    {
        Auto_KeyPress(vk);
        Auto_RunUntilIdle();
    }
    // The chooser must be open on entry and may be gone on return. A failed ASSERT leaves this
    // helper but not the calling test.
    void ChooseSoftKey(int command)
    {
        ASSERT_TRUE(Auto_ChooseSoftKeyCommand(Chooser()->m_hWnd, command));
        Auto_RunUntilIdle();
    }
    // The slide text the form shows for the first slide, as stored.
    std::u16string FirstSlideText()
    {
        CSlideModel *model = Window()->m_pSlideModel;
        // Empty stands for no slides as well as for no text, so a test that needs the slides to
        // exist checks the model itself.
        if (!model)
            return u"";
        // ReadCurrentSlideText goes by the model's current slide. The index is set to 0 for the
        // one call and put back, so looking does not move the form to another slide.
        const int saved = model->m_nCurrentSlide;
        model->m_nCurrentSlide = 0;
        WCHAR *text = Window()->ReadCurrentSlideText(nullptr);
        model->m_nCurrentSlide = saved;
        std::u16string out = text ? std::u16string(text) : std::u16string();
        // The text arrives in a buffer the caller must free. It may be null, which delete[]
        // accepts.
        delete[] text;
        return out;
    }
    // A click flips the box, so two calls bring it back to where it was.
    void TickAlwaysCustom()
    {
        ASSERT_TRUE(Auto_Click(GetDlgItem(Chooser()->m_hWnd, IDC_TEMPLATE_ALWAYS_CUSTOM)));
        Auto_RunUntilIdle();
    }
};

// The first case meets every condition for the offer, and each later case changes one of them, so
// a wrong result points at that condition.
TEST_F(TemplateChooser, ANewMmsOffersItAndTheOtherStartsDoNot)
{
    const struct {
        const char *name;
        int action;
        LPCWSTR body;
        LPCWSTR messageClass;
        DWORD alwaysCustom;
        bool recipients;
        bool offered;
    } cases[] = {
        {"new message", COMPOSE_MODE_NEW, nullptr, u"IPM.MMS", 0, false, true},
        {"reply", COMPOSE_MODE_REPLY, nullptr, u"IPM.MMS", 0, false, false},
        {"recipients given", COMPOSE_MODE_NEW, nullptr, u"IPM.MMS", 0, true, false},
        {"text handed over", COMPOSE_MODE_NEW, u"Hello", u"IPM.MMS", 0, false, false},
        {"always custom", COMPOSE_MODE_NEW, nullptr, u"IPM.MMS", 1, false, false},
        {"another class", COMPOSE_MODE_NEW, nullptr, u"IPM.MMS.Other", 0, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, since the 1 of "always custom" would otherwise also hide the
        // chooser in "another class" and that case would prove nothing.
        ASSERT_TRUE(Config_SetAlwaysChooseCustom(c.alwaysCustom));
        OpenNew(c.action, c.body, c.messageClass, [&](CMMSMessage *message) {
            if (c.recipients) {
                ASSERT_TRUE(message->GetProps()->SetRecipients(u"+15550001", u"", u""));
            }
        });
        EXPECT_EQ(Chooser() != nullptr, c.offered);
        EXPECT_EQ(Window()->m_pHeader != nullptr, !c.offered) << "panels wait for the template";
        if (c.offered) {
            EXPECT_TRUE(IsWindowVisible(Chooser()->m_hWnd));
            EXPECT_FALSE(IsWindowVisible(Window()->m_hWnd));
        }
    }
}

// No template is stored here, so the blank entry is the whole grid and is selected from the start.
// Choosing it gives slides without media and no subject.
TEST_F(TemplateChooser, TheBlankEntryAloneIsOneItalicCellThatLeavesAnEmptyMessage)
{
    OpenNew();
    ASSERT_NE(Chooser(), nullptr);
    const std::vector<TEMPLATE_CELL *> cells = Cells();
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(Caption(cells[0]), Text(IDS_TEMPLATE_CUSTOM_NAME));
    EXPECT_EQ(cells[0]->pView->m_nState, SUBALBUM_SELECTED);
    LOGFONTW font{};
    // Asks the caption for the font it was given and reads the font's description. That the slant
    // also reaches the screen is checked by the screenshot test.
    ASSERT_TRUE(GetObjectW(HFONT(SendMessageW(cells[0]->hCaption, WM_GETFONT, 0, 0)), sizeof(font), &font));
    EXPECT_TRUE(font.lfItalic);

    // A hold offers the context menu with delete greyed.
    std::vector<int> offered;
    bool menuShown = false;
    // Earlier responders go first, so the menu is answered by the one added here.
    Auto_ClearResponders();
    Auto_AddResponder([&](const AUTO_MODAL &modal) {
        if (modal.kind != AUTO_MODAL_MENU)
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        menuShown = true;
        for (const AUTO_BUTTON &button : modal.buttons)
            offered.push_back(button.id);
        // Command 0 picks nothing from the menu, so what follows is the effect of the hold alone.
        return AUTO_ANSWER{AUTO_REPLY::Answered, 0};
    });
    ASSERT_TRUE(Auto_TapAndHold(cells[0]->pView->m_hWnd));
    Auto_RunUntilIdle();
    EXPECT_TRUE(menuShown);
    // The count is also 0 when no menu opens at all, which is why menuShown is checked first.
    EXPECT_EQ(std::count(offered.begin(), offered.end(), IDM_TEMPLATE_DELETE), 0);
    ASSERT_NE(Chooser(), nullptr) << "a hold does not choose";

    // Both strings start with a text, so finding them empty proves that GetSelection wrote to them
    // for the blank entry.
    CString path = u"unchanged", name = u"unchanged";
    Chooser()->GetSelection(&path, &name);
    EXPECT_EQ(std::u16string(path), u"");
    EXPECT_EQ(std::u16string(name), u"");

    ChooseSoftKey(IDM_PICKER_SELECT);
    EXPECT_EQ(Chooser(), nullptr);
    ASSERT_NE(Window()->m_pHeader, nullptr);
    EXPECT_TRUE(IsWindowVisible(Window()->m_hWnd));
    ASSERT_NE(Window()->m_pSlideModel, nullptr);
    EXPECT_FALSE(Window()->m_pSlideModel->HasMedia(FALSE));
    EXPECT_EQ(StoredSubject(), u"");
    EXPECT_EQ(Config_GetAlwaysChooseCustom(), 0u);
}

// Ten templates and the blank entry are items 0 to 10. The test follows the selected item and the
// first visible item separately, since keys may move both while the scroll bar moves only the
// page.
TEST_F(TemplateChooser, TenTemplatesPageByRowsWithTheirKeys)
{
    AddTemplates(Numbered(10));
    OpenNew();
    ASSERT_NE(Grid(), nullptr);
    CTemplateWnd *grid = Grid();
    EXPECT_EQ(grid->GetCount(), 11);
    EXPECT_EQ(Cells().size(), 9u) << "3 x 3 in portrait";
    SCROLLINFO scroll{};
    scroll.cbSize = sizeof(scroll);
    scroll.fMask = SIF_RANGE | SIF_POS;
    ASSERT_TRUE(GetScrollInfo(grid->m_hWnd, SB_VERT, &scroll));
    EXPECT_EQ(scroll.nMin, 0);
    // Eleven items in 3 columns fill 4 rows and 3 rows fit, so the page can start at row 0 or row
    // 1.
    EXPECT_EQ(scroll.nMax, 1);

    // Eight steps from item 0 end on item 8, the last cell of the first page, so the page has no
    // reason to move yet.
    for (int i = 0; i < 8; ++i)
        Key(VK_RIGHT);
    ASSERT_EQ(grid->m_nSelected, 8);
    EXPECT_EQ(grid->m_nFirstVisible, 0);
    // Down adds a row of 3: 8 + 3 = 11 lies past the end and becomes 10. Item 10 is in row 3, so
    // the page starts at row 1, whose first item is 3.
    Key(VK_DOWN);
    EXPECT_EQ(grid->m_nSelected, 10) << "item 11 clamped to the last";
    EXPECT_EQ(grid->m_nFirstVisible, 3) << "one row down";
    ASSERT_TRUE(GetScrollInfo(grid->m_hWnd, SB_VERT, &scroll));
    EXPECT_EQ(scroll.nPos, 1);
    ASSERT_NE(grid->SelectedCell(), nullptr);
    EXPECT_EQ(Caption(grid->SelectedCell()), u"Tj");

    Key(VK_DOWN);
    EXPECT_EQ(grid->m_nSelected, 10) << "Down on the last row";
    Key(VK_RIGHT);
    EXPECT_EQ(grid->m_nSelected, 10) << "Right on the last item";
    // Key 131 sent before an arrow lets that arrow pass the end of the list, so Right goes from
    // item 10 to item 0. It holds for the next arrow only: the Left that follows stays at 0.
    Key(kWrapKey);
    Key(VK_RIGHT);
    EXPECT_EQ(grid->m_nSelected, 0) << "wraps after key 131";
    EXPECT_EQ(grid->m_nFirstVisible, 0) << "the page went up a row";
    Key(VK_LEFT);
    EXPECT_EQ(grid->m_nSelected, 0) << "Left at the first item without 131";
    Key(kWrapKey);
    Key(VK_UP);
    EXPECT_EQ(grid->m_nSelected, 10) << "Up after 131 acts as Left and wraps";
    ASSERT_EQ(grid->m_nFirstVisible, 3);

    // The scroll bar's arrows move the page a row, never past either end.
    RECT bar{};
    GetWindowRect(grid->m_hWnd, &bar);
    // The scroll bar lies inside the window at its right edge, and the points aim at the middle of
    // its arrow buttons. With a right edge of 100 and a bar 12 wide, x is 100 - 1 - 6 = 93.
    const int x = bar.right - 1 - GetSystemMetrics(SM_CXVSCROLL) / 2;
    const POINT up{x, bar.top + 1 + GetSystemMetrics(SM_CYVSCROLL) / 2};
    // A RECT's bottom is one past the last row of pixels, so 2 is taken off here where the top
    // adds 1.
    const POINT down{x, bar.bottom - 2 - GetSystemMetrics(SM_CYVSCROLL) / 2};
    const struct {
        POINT at;
        int first;
    } taps[] = {{up, 0}, {up, 0}, {down, 3}, {down, 3}};
    // Each arrow is tapped twice, the second time with the page already at that end. Positions
    // count rows and m_nFirstVisible counts items, so first item 3 is position 3 / 3 = 1.
    for (const auto &tap : taps) {
        Auto_ClickAt(tap.at);
        Auto_RunUntilIdle();
        EXPECT_EQ(grid->m_nFirstVisible, tap.first);
        ASSERT_TRUE(GetScrollInfo(grid->m_hWnd, SB_VERT, &scroll));
        EXPECT_EQ(scroll.nPos, tap.first / 3);
    }
    EXPECT_EQ(grid->m_nSelected, 10) << "scrolling leaves the selection";

    // Tapping a template chooses it.
    OpenNew();
    ASSERT_NE(Grid(), nullptr);
    // Item 0 is the blank entry, which makes item 4 "Td". The tap alone chooses it, and its name
    // becomes the subject.
    ASSERT_TRUE(Auto_Click(Cells()[4]->pView->m_hWnd));
    Auto_RunUntilIdle();
    EXPECT_EQ(Chooser(), nullptr);
    EXPECT_EQ(StoredSubject(), u"Td");
    EXPECT_EQ(FirstSlideText(), u"From the template");
}

// The grid holds the blank entry, Party, Picnic and Trip as items 0 to 3. Item 2 is deleted
// through its context menu, which should leave three items with item 1 selected.
TEST_F(TemplateChooser, DeletingATemplateSelectsTheOneBeforeAndRemovesItsFiles)
{
    AddTemplates({u"Party", u"Picnic", u"Trip"});
    OpenNew();
    ASSERT_NE(Grid(), nullptr);
    // The path is copied now, because the item it is read from leaves the store with the deletion.
    const CString package = Grid()->m_pStore->FindByName(u"Picnic")->m_strContentPath;
    ASSERT_TRUE(File_Exists(package));

    Auto_ClearResponders();
    m_boxes.clear();
    // One responder serves both steps: the menu gets the delete command, and the question that
    // follows is recorded and answered with Yes. Menus are not recorded, so exactly one box is
    // expected.
    Auto_AddResponder([this](const AUTO_MODAL &modal) {
        if (modal.kind == AUTO_MODAL_MENU)
            return AUTO_ANSWER{AUTO_REPLY::Answered, IDM_TEMPLATE_DELETE};
        m_boxes.push_back(modal);
        return AUTO_ANSWER{AUTO_REPLY::Answered, IDYES};
    });
    ASSERT_TRUE(Auto_TapAndHold(Cells()[2]->pView->m_hWnd));
    Auto_RunUntilIdle();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, Text(IDS_TEMPLATE_DELETE));
    // The low four bits of the flags hold the button set. The mask drops the icon and default
    // button bits.
    EXPECT_EQ(m_boxes[0].flags & 0xF, UINT(MB_YESNO));
    EXPECT_EQ(Grid()->m_nSelected, 1);
    EXPECT_EQ(Grid()->GetCount(), 3);
    EXPECT_FALSE(File_Exists(package));
    // A second store reads the index from the device, which shows that the deletion was saved and
    // not just dropped from the grid's own list.
    CTemplateStore stored;
    Template_OpenStore(&stored);
    EXPECT_FALSE(stored.Exists(u"Picnic"));
    ASSERT_EQ(Cells().size(), 3u);
    EXPECT_EQ(Caption(Cells()[1]), u"Party");
    EXPECT_EQ(Cells()[1]->pView->m_nState, SUBALBUM_SELECTED);
}

// The name is the untitled text with " 2" behind it, so the start of the name decides and not an
// exact match. The template's slides still arrive.
TEST_F(TemplateChooser, ATitleStartingAsAnUntitledMessageGivesNoSubject)
{
    const std::u16string untitled = Text(IDS_BUBBLE_NO_SUBJECT) + u" 2";
    AddTemplates({untitled});
    OpenNew();
    ASSERT_NE(Grid(), nullptr);
    Key(VK_RIGHT);
    // Return chooses the selected item, as a tap or the Select soft key does.
    Key(VK_RETURN);
    EXPECT_EQ(Chooser(), nullptr);
    EXPECT_EQ(StoredSubject(), u"");
    EXPECT_EQ(FirstSlideText(), u"From the template");
}

TEST_F(TemplateChooser, ChangingTheTemplateKeepsTheRecipients)
{
    AddTemplates({u"Party"}, u"Come at eight");
    OpenNew();
    // Nothing has been moved, so this chooses the blank entry and brings up the header that the
    // recipient is typed into.
    ChooseSoftKey(IDM_PICKER_SELECT);
    Type(IDC_HEADER_TO, u"+15550001");

    // Cancel in the question leaves everything as it was.
    AnswerBoxes(IDCANCEL);
    Command(IDM_COMPOSE_CHANGE_TEMPLATE);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, Text(IDS_COMPOSE_CHANGE_TEMPLATE));
    EXPECT_EQ(Chooser(), nullptr);

    AnswerBoxes(IDOK);
    Command(IDM_COMPOSE_CHANGE_TEMPLATE);
    ASSERT_NE(Chooser(), nullptr);
    // The new chooser starts on the blank entry again, so one step reaches Party.
    Key(VK_RIGHT);
    ChooseSoftKey(IDM_PICKER_SELECT);
    EXPECT_EQ(Chooser(), nullptr);
    ASSERT_NE(Window()->m_pHeader, nullptr);
    CString to, cc, bcc;
    Window()->m_pHeader->GetRecipients(&to, &cc, &bcc);
    // The header ends a recipient with a semicolon, even a single one.
    EXPECT_EQ(std::u16string(to), u"+15550001;");
    EXPECT_EQ(StoredSubject(), u"Party");
    EXPECT_EQ(FirstSlideText(), u"Come at eight");
    EXPECT_FALSE(m_core->m_bTemplateChange) << "the change is over";
}

// The same soft key has two outcomes: during a change the form stays open with its recipients,
// while for a new message the form is closed. The check box is stored in both.
TEST_F(TemplateChooser, CancellingAChangeKeepsAnEmptyMessageAndCancellingANewOneClosesTheForm)
{
    AddTemplates({u"Party"}, u"Come at eight");
    // The change: the form stays with an empty message and its recipients.
    OpenNew();
    Key(VK_RIGHT);
    ChooseSoftKey(IDM_PICKER_SELECT);
    // The slides must be there first, otherwise finding none after the cancel would say nothing.
    ASSERT_EQ(FirstSlideText(), u"Come at eight");
    Type(IDC_HEADER_TO, u"+15550001");
    AnswerBoxes(IDOK);
    Command(IDM_COMPOSE_CHANGE_TEMPLATE);
    ASSERT_NE(Chooser(), nullptr);
    TickAlwaysCustom();
    ChooseSoftKey(IDM_PICKER_CANCEL);
    EXPECT_EQ(Chooser(), nullptr);
    ASSERT_TRUE(Window() && Window()->IsWindow());
    ASSERT_NE(Window()->m_pSlideModel, nullptr);
    EXPECT_FALSE(Window()->m_pSlideModel->HasMedia(FALSE)) << "the template's slides are gone";
    // The emptied message has to count as changed, because its slides no longer match those it had
    // before.
    EXPECT_TRUE(Window()->m_pSlideModel->m_bModified);
    EXPECT_EQ(StoredSubject(), u"");
    CString to, cc, bcc;
    Window()->m_pHeader->GetRecipients(&to, &cc, &bcc);
    EXPECT_EQ(std::u16string(to), u"+15550001;");
    EXPECT_EQ(Config_GetAlwaysChooseCustom(), 1u) << "the check box was stored";

    // A new message: the form closes, the box unticked is stored too.
    ASSERT_TRUE(Config_SetAlwaysChooseCustom(0));
    // The setting had to go back to 0 first: the 1 stored by the cancel above would keep this form
    // from offering the chooser.
    OpenNew();
    ASSERT_NE(Chooser(), nullptr);
    TickAlwaysCustom();
    TickAlwaysCustom();
    // Two clicks left the box unticked. Storing a 1 behind the chooser's back means that the 0
    // read afterwards can only come from the cancel writing the box.
    ASSERT_TRUE(Config_SetAlwaysChooseCustom(1));
    ChooseSoftKey(IDM_PICKER_CANCEL);
    EXPECT_EQ(Config_GetAlwaysChooseCustom(), 0u);
    EXPECT_TRUE(HostTold()) << "the host was asked to close the form";
    EXPECT_FALSE(m_core->m_bTemplatePending);
}

TEST_F(TemplateChooser, ClosingTheFormUnderTheChooserTakesItAlong)
{
    AddTemplates({u"Party"});
    OpenNew();
    ASSERT_NE(Chooser(), nullptr);
    // The handle is kept because the chooser can no longer be asked for it once the form has
    // closed.
    const HWND chooser = Chooser()->m_hWnd;
    CString package;
    Window()->m_pMessage->GetPackagePath(&package);
    // The state before the close is the measure, so the test holds whether or not the new draft
    // already has a package file.
    const bool packageBefore = File_Exists(package);
    SendMessageW(Window()->m_hWnd, WM_MMS_CLOSE, 0, 0);
    Auto_RunUntilIdle();
    EXPECT_FALSE(IsWindow(chooser));
    EXPECT_EQ(File_Exists(package), packageBefore) << "nothing was written";
}

TEST_F(TemplateChooser, ClosingTheFormUnderTheDeleteQuestionDeletesNothing)
{
    AddTemplates({u"Party"});
    OpenNew();
    ASSERT_NE(Grid(), nullptr);
    // Taken before the question opens and captured by value, so the responder does not have to go
    // through a form that is closing.
    const HWND window = Window()->m_hWnd;
    Auto_ClearResponders();
    Auto_AddResponder([window](const AUTO_MODAL &modal) {
        if (modal.kind == AUTO_MODAL_MENU)
            return AUTO_ANSWER{AUTO_REPLY::Answered, IDM_TEMPLATE_DELETE};
        // The form is closed while the question is still open, and only then is Yes returned. The
        // answer reaches a grid whose form has gone, and it must not delete the template.
        SendMessageW(window, WM_MMS_CLOSE, 0, 0);
        return AUTO_ANSWER{AUTO_REPLY::Answered, IDYES};
    });
    ASSERT_TRUE(Auto_TapAndHold(Cells()[1]->pView->m_hWnd));
    Auto_RunUntilIdle();
    EXPECT_FALSE(IsWindow(window));
    CTemplateStore stored;
    Template_OpenStore(&stored);
    EXPECT_TRUE(stored.Exists(u"Party"));
}

TEST_F(TemplateChooser, ScreenshotsShowTheItalicBlankCaption)
{
    AddTemplates({u"Party", u"A very long template name for a small cell"}, u"From the template",
                 Jpeg("preview.jpg", 120, 90));
    const std::string folder = std::string(TESSALY_BIN_DIR) + "/../screenshots";
    std::filesystem::create_directories(folder);
    // A pass starts in one orientation and turns the screen at its end, so the second pass runs in
    // the other.
    for (int turn = 0; turn < 2; ++turn) {
        const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        OpenNew();
        ASSERT_NE(Grid(), nullptr);
        EXPECT_EQ(Cells().size(), 3u);
        EXPECT_EQ(Grid()->m_nColumns, width < height ? 3 : 4);
        // The long name sorts before Party, which puts it in cell 1.
        const std::u16string cut = Caption(Cells()[1]);
        ASSERT_GT(cut.size(), 3u);
        EXPECT_EQ(cut.substr(cut.size() - 3), u"...") << "a long name is cut";
        // rfind with position 0 tests for a start: a caption "A very lo..." is 12 long, its first
        // 9 characters are "A very lo", and these must begin the full name.
        EXPECT_EQ(std::u16string(u"A very long template name").rfind(cut.substr(0, cut.size() - 3), 0), 0u);

        // The blank caption drawn in its italic font differs from the same
        // text upright.
        HWND blank = Cells()[0]->hCaption;
        RECT r{};
        GetWindowRect(blank, &r);
        // Copies the caption's rectangle from the screen row by row, so two copies can be compared
        // as a whole.
        auto pixels = [&r] {
            std::vector<COLORREF> all;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    all.push_back(Auto_GetScreenPixel(x, y));
            return all;
        };
        const std::vector<COLORREF> italic = pixels();
        // Black pixels prove that text was drawn. Otherwise the comparison below could rest on an
        // empty area.
        EXPECT_GT(CountOnScreen(RGB(0, 0, 0), r), 0) << "the caption shows";
        const std::string png =
            folder + "/template_chooser_" + std::to_string(width) + "x" + std::to_string(height) + ".png";
        ASSERT_TRUE(Auto_SaveScreenshot(png.c_str()));
        EXPECT_EQ(HostOutput("/usr/bin/identify -format '%m %wx%h' '" + png + "'"),
                  "PNG " + std::to_string(width) + "x" + std::to_string(height));
        // The text and the rectangle stay the same and only the font changes, so a difference in
        // the pixels comes from the font.
        SendMessageW(blank, WM_SETFONT, WPARAM(Grid()->m_hNormalFont), TRUE);
        Auto_RunUntilIdle();
        EXPECT_NE(pixels(), italic);
        // The open chooser follows the turn.
        Auto_Rotate();
        Auto_RunUntilIdle();
        // Width and height were read before the turn, so the expected numbers of columns are
        // swapped against the check above.
        EXPECT_EQ(Grid()->m_nColumns, width < height ? 4 : 3);
        EXPECT_EQ(Cells().size(), 3u);
    }
}

TEST_F(TemplateChooser, SavingAsATemplateRefusesProtectedContentAndElseStoresIt)
{
    // With the setting at 1 the form opens without a chooser in front of it.
    ASSERT_TRUE(Config_SetAlwaysChooseCustom(1));
    // The protected case has to run first: the plain case stores a template "Saved", which would
    // make the check that no such template exists fail.
    const struct {
        const char *name;
        bool isProtected;
    } cases[] = {{"protected", true}, {"plain", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OpenForm();
        CString folder;
        Window()->m_pSlideModel->GetPartFolder(folder);
        // Turns the device path into the form WriteFile takes: "\My Documents\x\" becomes "My
        // Documents/x/". Narrowing each character is enough for an ASCII path.
        std::string host;
        for (char16_t ch : std::u16string(folder).substr(1))
            host += ch == u'\\' ? '/' : char(ch);
        const std::u16string path = std::u16string(folder) + u"p.jpg";
        // Both cases use the same file name, so the content alone decides whether saving is
        // refused.
        if (c.isProtected)
            device.WriteFile(host + "p.jpg", Test_BuildDrmContainer("image/jpeg", "cid:locked", "", "jpeg"));
        else
            EncodeJpeg(path, 16, 16);
        // Adding must succeed for the protected picture too, since the refusal belongs to saving
        // the template.
        ASSERT_TRUE(Window()->AddMedia(0, path.c_str(), 0, 0, 0xFFFFFF, 12, nullptr, TRUE));
        Type(IDC_HEADER_SUBJECT, u"Saved");
        AnswerBoxes(IDOK);
        Command(IDM_COMPOSE_SAVE_TEMPLATE);
        // One box appears either way, and its text tells a refusal from a success. The subject
        // typed above serves as the template's name.
        ASSERT_EQ(m_boxes.size(), 1u);
        CTemplateStore store;
        Template_OpenStore(&store);
        if (c.isProtected) {
            EXPECT_EQ(m_boxes[0].text, Text(IDS_COMPOSE_TEMPLATE_PROTECTED));
            EXPECT_EQ(m_boxes[0].flags & UINT(MB_ICONINFORMATION), UINT(MB_ICONINFORMATION));
            EXPECT_FALSE(store.Exists(u"Saved"));
        } else {
            EXPECT_EQ(m_boxes[0].text, Text(IDS_COMPOSE_TEMPLATE_SAVED));
            const CTemplateItem *item = store.FindByName(u"Saved");
            ASSERT_NE(item, nullptr);
            EXPECT_TRUE(File_Exists(item->m_strContentPath));
            EXPECT_EQ(std::u16string(item->m_strContentPath).rfind(u"\\My Documents\\UAContents\\Templates\\", 0), 0u);
        }
    }
}

}  // namespace
}  // namespace template_chooser_test
