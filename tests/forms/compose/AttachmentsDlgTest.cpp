// The attachments dialog as a person uses it over the compose form: what it
// lists and shows without attachments, removing one or all through the soft
// keys and the list's context menu, attaching contacts and files, its menus,
// a form that closes under the contact chooser, the header pane's road to
// it, and its look at both screen sizes.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ComposeContacts.h"
#include "ComposeHeaderFixture.h"
#include "ComposeModelFixture.h"
#include "SlideHostWindow.h"
#include "core/files/FileUtils.h"
#include "core/media/DrmChecks.h"
#include "core/media/MediaFilters.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/compose/AttachmentsDlg.h"
#include "forms/toolkit/FormsModule.h"
#include "platform/automation.h"
#include "platform/comref.h"
#include "platform/pim.h"
#include "platform/testing.h"
#include "resources/tessaly_res.h"
#include "store/DrmParts.h"
#include "store/MmsGlobal.h"
#include "forms/toolkit/MediaHelpers.h"
#include "forms/toolkit/FormSettings.h"
#include "support/CStringText.h"
#include "support/PickerDriver.h"
#include "support/ScreenPixels.h"

namespace attachments_dlg_test {

using slide_host::AddDialogSteps;
using slide_host::DialogStep;

constexpr COLORREF kWhite = RGB(255, 255, 255);

// The window's user data is read as a CBaseWnd pointer and narrowed at run time, so a handle whose
// object is of another class gives null instead of a wrong pointer. The tests use it to call
// AddPickedFile and AttachPimItem directly, without a picker or chooser in between.
CAttachmentsDlg *DialogOf(HWND hwnd)
{
    return dynamic_cast<CAttachmentsDlg *>(reinterpret_cast<CBaseWnd *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
}

HWND ListOf(HWND dialog)
{
    return GetDlgItem(dialog, IDC_ATTACHMENT_LIST);
}

// The file names the list shows, top to bottom.
std::vector<std::u16string> Rows(HWND dialog)
{
    std::vector<std::u16string> names;
    // A row without texts still adds an empty name, so positions in the result match the row
    // numbers on the screen.
    for (const AUTO_LIST_ITEM &item : Auto_ListGetItems(ListOf(dialog)))
        names.push_back(item.texts.empty() ? u"" : item.texts[0]);
    return names;
}

// Gives the index of the first row in the selected state, or -1 when no row is selected or the
// list is empty.
int SelectedRow(HWND dialog)
{
    for (const AUTO_LIST_ITEM &item : Auto_ListGetItems(ListOf(dialog)))
        if (item.state & LVIS_SELECTED)
            return item.index;
    return -1;
}

// Counts the pixels of a screen rectangle that pass the test. Right and bottom are exclusive, so
// neighbouring cells do not share a pixel, and an empty rectangle gives 0. It reads the live
// screen, so it has to be called from a step, while the dialog is still up.
int CountWhere(const RECT &r, bool (*test)(COLORREF))
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += test(Auto_GetScreenPixel(x, y)) ? 1 : 0;
    return n;
}

// Ink is a pixel with all three channels below 160: RGB(100, 100, 100) counts, while RGB(255, 0,
// 0) does not, because its red is too strong.
bool IsInk(COLORREF c)
{
    return c != kWhite && GetRValue(c) < 160 && GetGValue(c) < 160 && GetBValue(c) < 160;
}
// Green needs a red channel below 90 and IsRed one above 160, so no pixel can count as both. That
// lets a test expect many green pixels and no red ones in the same cell.
bool IsGreen(COLORREF c)
{
    return GetGValue(c) > 110 && GetRValue(c) < 90 && GetBValue(c) < 110;
}
bool IsRed(COLORREF c)
{
    return GetRValue(c) > 160 && GetGValue(c) < 80 && GetBValue(c) < 80;
}

// One cell of a row on the screen: the list's columns are 45, 30 and 25 %
// of the dialog's width.
RECT CellOf(HWND dialog, const AUTO_LIST_ITEM &row, int column)
{
    RECT client{};
    GetClientRect(dialog, &client);
    const int width = client.right;
    // Left edges of the columns in percent, with 100 closing the last one, so column must be 0 to
    // 2. In a dialog 240 wide, column 1 runs from 240 * 45 / 100 = 108 to 240 * 75 / 100 = 180,
    // counted from the row's left edge. A cell's right edge is the next cell's left edge, so
    // rounding leaves no gap.
    const int shares[] = {0, 45, 75, 100};
    RECT cell = row.screen;
    cell.left = row.screen.left + width * shares[column] / 100;
    cell.right = row.screen.left + width * shares[column + 1] / 100;
    return cell;
}


// The fixture for tests that open the dialog directly over the form. It adds a CMMSGlobal to the
// model, form and part folder of the base. A test prepares the model, gives Run its steps, and
// afterwards checks the noted boxes and menus, the part list and the files.
class AttachmentsDlg : public ComposeModelTest {
protected:
    void SetUp() override
    {
        ComposeModelTest::SetUp();
        m_core = std::make_unique<CMMSGlobal>();
        Forms_SetMMSGlobal(m_core.get());
    }
    void TearDown() override
    {
        // The responders go first because Run's one captures this fixture and the steps capture
        // locals of the test that has just ended.
        Auto_ClearResponders();
        // The forms let go of the raw pointer before the object behind it dies, and m_core itself
        // is released only after the base has torn down.
        Forms_SetMMSGlobal(nullptr);
        // The filter belongs to the global object and not to this fixture, so a value set by one
        // test would reach the next. PeekGlobal may give null, in which case there is nothing to
        // empty.
        if (QVR_Global *global = QVR_Global::PeekGlobal())
            global->m_strPickerFilter.Empty();
        ComposeModelTest::TearDown();
        m_core.reset();
    }

    // An attachment: a file of the part folder that no slide uses.
    LIST_NODE *Attach(const std::string &name, const std::string &bytes)
    {
        LIST_NODE *node = m_model->AddFile(PutInputFile(device, name, bytes).c_str(), 0x7FFFF);
        // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns one. A null node is therefore reported but still handed back.
        EXPECT_NE(node, nullptr) << name;
        return node;
    }
    // Names in the order of the model's own list, which is the order of adding. The dialog sorts
    // its rows, so the two can differ: parts added as a.txt, c.txt, b.txt are listed as a.txt,
    // b.txt, c.txt.
    std::vector<std::u16string> PartNames()
    {
        std::vector<std::u16string> names;
        for (LIST_NODE *node = m_model->GetContent()->m_parts.m_pHead; node; node = node->pNext)
            names.push_back(S(static_cast<MMS_PART *>(node->data)->fileName));
        return names;
    }
    // Reads a part's file through the test device, which takes a relative path with forward
    // slashes: \Temp\a.txt becomes /Temp/a.txt, and substr(1) drops the first slash. Each
    // character is cut to a char, so this works for plain ASCII names.
    std::string PartBytes(const std::u16string &name)
    {
        std::string host;
        for (char16_t c : std::u16string(m_folder) + name)
            host += c == u'\\' ? '/' : char(c);
        return device.ReadFile(host.substr(1));
    }
    bool PartFileExists(const std::u16string &name)
    {
        return File_Exists((std::u16string(m_folder) + name).c_str());
    }

    // Runs the dialog through the steps; message boxes are answered with
    // m_boxAnswer and noted, popups are noted and answered with
    // m_menuAnswer when it is set (the soft keys' own choices come after).
    BOOL Run(std::vector<DialogStep> steps)
    {
        // Responders of an earlier run are dropped here, so one added before Run is lost. A test
        // that needs its own adds it from inside a step.
        Auto_ClearResponders();
        // Both lists start empty, so after a second Run in one test the counts cover the latest
        // run alone.
        m_boxes.clear();
        m_menus.clear();
        AddDialogSteps(std::move(steps));
        // The answers are read through this at the moment a box or menu opens, so a step can
        // change m_boxAnswer between two boxes. Other kinds of modal are passed on, which leaves
        // the contact chooser to a responder the test adds.
        Auto_AddResponder([this](const AUTO_MODAL &modal) {
            if (modal.kind == AUTO_MODAL_MESSAGEBOX) {
                m_boxes.push_back(modal);
                return AUTO_ANSWER{AUTO_REPLY::Answered, m_boxAnswer};
            }
            if (modal.kind == AUTO_MODAL_MENU) {
                m_menus.push_back(modal);
                if (m_menuAnswer)
                    return AUTO_ANSWER{AUTO_REPLY::Answered, m_menuAnswer};
            }
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        });
        // The result is the dialog's own: TRUE in the runs that end with Done, FALSE when the
        // dialog is closed from outside.
        return AttachmentsDlg_Show(Form(), m_model.get());
    }
    static AUTO_ANSWER Done() { return Press(IDOK); }

    // The commands a soft key's popup offers enabled.
    static std::vector<int> Offered(const AUTO_MODAL &menu)
    {
        std::vector<int> ids;
        for (const AUTO_BUTTON &button : menu.buttons)
            ids.push_back(button.id);
        return ids;
    }

    // A fresh draft and model in place of the fixture's.
    void NewModel()
    {
        // The model was built on the raw pointer of the old draft, so it has to go before the
        // assignment to m_message destroys that draft.
        m_model.reset();
        m_message = NewDraft();
        // A failing ASSERT leaves only this helper, so the caller wraps the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(m_message);
        m_model = std::make_unique<CSlideModel>(m_message.get(), FALSE);
        // The new draft has its own folder. Without this, PartBytes and PartFileExists would go on
        // looking in the old one.
        m_model->GetPartFolder(m_folder);
    }

    // Owned here, while the forms hold only the raw pointer given to them in SetUp.
    std::unique_ptr<CMMSGlobal> m_core;
    std::vector<AUTO_MODAL> m_menus;
    // Yes by default, so a removal goes through unless a test says otherwise. gtest makes a new
    // fixture for each test, so a changed value does not carry over.
    int m_boxAnswer = IDYES;
    // Zero means that popups are noted but not answered by Run's responder.
    int m_menuAnswer = 0;
};

TEST_F(AttachmentsDlg, OnlyPartsNoSlideUsesAreListedAndWithoutThemTheEmptyTextShows)
{
    // The part list is not empty in this test, so the empty text can show only if the dialog
    // leaves out parts that a slide uses.
    Put(AddSlide(), PartJpeg("pic.jpg", 32, 32));
    bool listShown = true;
    int ink = 0;
    EXPECT_TRUE(Run({[&](const AUTO_MODAL &modal) {
        listShown = Auto_GetState(ListOf(modal.hwnd)).visible;
        // Below the title strip, down to the middle and a little further.
        RECT area = Auto_GetRect(modal.hwnd);
        area.top += 30;
        ink = CountWhere(area, IsInk);
        return Done();
    }}));
    EXPECT_FALSE(listShown);
    EXPECT_GT(ink, 50) << "the empty text is drawn";

    Attach("notes.txt", "notes");
    // Cleared after the setup, so the check further down sees only what opening and closing the
    // dialog did.
    m_model->m_bModified = FALSE;
    std::vector<std::u16string> rows;
    EXPECT_TRUE(Run({[&](const AUTO_MODAL &modal) {
        listShown = Auto_GetState(ListOf(modal.hwnd)).visible;
        rows = Rows(modal.hwnd);
        return Done();
    }}));
    EXPECT_TRUE(listShown);
    EXPECT_EQ(rows, (std::vector<std::u16string>{u"notes.txt"})) << "the slide's picture is no attachment";
    EXPECT_FALSE(m_model->m_bModified) << "looking changes nothing";

    // Without the parent or the model nothing opens.
    Auto_ClearResponders();
    EXPECT_FALSE(AttachmentsDlg_Show(nullptr, m_model.get()));
    EXPECT_FALSE(AttachmentsDlg_Show(Form(), nullptr));
    // Clearing the responders does not empty the journal. It still holds the dialogs of both Run
    // calls, so a third entry would mean that a null argument had opened one.
    EXPECT_TRUE(Auto_ReadModalJournal().size() == 2u) << "only the two runs above";
}

TEST_F(AttachmentsDlg, RemovingOneAsksAndSelectsTheRowThatTakesItsPlace)
{
    // Added out of order on purpose: the model keeps a, c, b, so rows reading a, b, c prove that
    // the dialog sorts.
    Attach("a.txt", "aaaa");
    Attach("c.txt", "cccc");
    Attach("b.txt", "bbbb");
    std::vector<std::u16string> afterNo, afterLast, afterFirst;
    int selectedAfterLast = -1, selectedAfterFirst = -1;
    const auto removeSelected = [](HWND dialog) {
        EXPECT_TRUE(Auto_ChooseSoftKeyCommand(dialog, IDM_ATTACH_REMOVE));
    };
    EXPECT_TRUE(Run({
        [&](const AUTO_MODAL &modal) {
            EXPECT_EQ(Rows(modal.hwnd), (std::vector<std::u16string>{u"a.txt", u"b.txt", u"c.txt"})) << "sorted";
            EXPECT_EQ(SelectedRow(modal.hwnd), 0);
            EXPECT_TRUE(Auto_ListTapItem(ListOf(modal.hwnd), 2));
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            // The switch to Yes a few lines on relies on the first box being answered before
            // removeSelected returns. Otherwise both boxes would get Yes and three rows could not
            // remain.
            m_boxAnswer = IDNO;
            removeSelected(modal.hwnd);
            afterNo = Rows(modal.hwnd);
            m_boxAnswer = IDYES;
            removeSelected(modal.hwnd);
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            // Row 2 of rows 0 to 2 is gone, so nothing can move up into its place and the
            // selection has to fall back to row 1. In the later step row 0 goes, b.txt moves up
            // from 1 to 0 and has to be selected there.
            afterLast = Rows(modal.hwnd);
            selectedAfterLast = SelectedRow(modal.hwnd);
            EXPECT_TRUE(Auto_ListTapItem(ListOf(modal.hwnd), 0));
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            removeSelected(modal.hwnd);
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            afterFirst = Rows(modal.hwnd);
            selectedAfterFirst = SelectedRow(modal.hwnd);
            return Done();
        },
    }));
    EXPECT_EQ(afterNo.size(), 3u) << "No keeps it";
    EXPECT_EQ(afterLast, (std::vector<std::u16string>{u"a.txt", u"b.txt"}));
    EXPECT_EQ(selectedAfterLast, 1) << "the new last row";
    EXPECT_EQ(afterFirst, (std::vector<std::u16string>{u"b.txt"}));
    EXPECT_EQ(selectedAfterFirst, 0) << "the new first row";
    // One box for each attempt: the refused one and the two that removed a row.
    ASSERT_EQ(m_boxes.size(), 3u);
    for (const AUTO_MODAL &box : m_boxes) {
        EXPECT_EQ(box.text, Text(IDS_ATTACH_REMOVE));
        // The low byte holds the button set and the icon, so equality with MB_YESNO also demands
        // that no icon is set. Higher bits, such as the default button, are ignored.
        EXPECT_EQ(box.flags & 0xFF, UINT(MB_YESNO));
    }
    EXPECT_EQ(PartNames(), (std::vector<std::u16string>{u"b.txt"}));
    // The model forgetting a part is not enough: its file must leave the part folder too, or it
    // would remain there without an owner.
    EXPECT_FALSE(PartFileExists(u"a.txt"));
    EXPECT_FALSE(PartFileExists(u"c.txt"));
    EXPECT_TRUE(m_model->m_bModified);
}

TEST_F(AttachmentsDlg, RemoveAllFromARowsContextMenuLeavesTheSlidesParts)
{
    Put(AddSlide(), PartJpeg("pic.jpg", 32, 32));
    Attach("a.txt", "aaaa");
    Attach("b.txt", "bbbb");
    m_model->m_bModified = FALSE;
    bool listShown = true;
    // Set before the run, so the popup that opens on the held row is answered with this command at
    // once and no soft key is involved.
    m_menuAnswer = IDM_ATTACH_REMOVE_ALL;
    EXPECT_TRUE(Run({
        [&](const AUTO_MODAL &modal) {
            EXPECT_TRUE(Auto_ListHoldItem(ListOf(modal.hwnd), 1));
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            listShown = Auto_GetState(ListOf(modal.hwnd)).visible;
            return Done();
        },
    }));
    ASSERT_EQ(m_menus.size(), 1u);
    EXPECT_EQ(Offered(m_menus[0]),
              (std::vector<int>{IDM_ATTACH_CONTACT, IDM_ATTACH_PIM_ITEM, IDM_ATTACH_REMOVE, IDM_ATTACH_REMOVE_ALL}))
        << "the list's context menu, without the any-file picker by default";
    // Removing all asks once for the whole list, with a text of its own, and not once for each
    // row.
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, Text(IDS_HEADER_REMOVE_ATTACHMENTS));
    EXPECT_EQ(PartNames(), (std::vector<std::u16string>{u"pic.jpg"}));
    EXPECT_FALSE(listShown) << "the empty state";
    EXPECT_TRUE(m_model->m_bModified);
}

TEST_F(AttachmentsDlg, TheMenusOfferWhatCanBeDone)
{
    // One round of the test: the picker setting, whether there is an attachment, and the commands
    // expected under the left and the right soft key.
    struct Case {
        DWORD genericPicker;
        bool withAttachment;
        std::vector<int> add;
        std::vector<int> menu;
    };
    // Turning the setting on puts IDM_ATTACH_FILE first under Add. Without an attachment the
    // second menu has nothing to remove, so it offers no command.
    const Case cases[] = {
        {0, true, {IDM_ATTACH_CONTACT, IDM_ATTACH_PIM_ITEM}, {IDM_ATTACH_REMOVE, IDM_ATTACH_REMOVE_ALL}},
        {1, true, {IDM_ATTACH_FILE, IDM_ATTACH_CONTACT, IDM_ATTACH_PIM_ITEM}, {IDM_ATTACH_REMOVE, IDM_ATTACH_REMOVE_ALL}},
        {1, false, {IDM_ATTACH_FILE, IDM_ATTACH_CONTACT, IDM_ATTACH_PIM_ITEM}, {}},
    };
    for (const Case &c : cases) {
        // The trace number has the setting as tens and the attachment as units: the three rounds
        // show as 1, 11 and 10.
        SCOPED_TRACE(c.genericPicker * 10 + c.withAttachment);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_GENERIC_PICKER, c.genericPicker, TRUE));
        // A new model for each round, as the attachment of the second case would otherwise still
        // be there in the third, which needs none.
        ASSERT_NO_FATAL_FAILURE(NewModel());
        if (c.withAttachment)
            Attach("a.txt", "aaaa");
        std::vector<std::u16string> keys;
        EXPECT_TRUE(Run({
            [&](const AUTO_MODAL &modal) {
                for (const AUTO_SOFTKEY &key : Auto_GetSoftKeys(modal.hwnd))
                    keys.push_back(key.text);
                // Key 0 is pressed in this step and key 1 in the next, so m_menus[0] is the Add
                // popup and m_menus[1] the Menu popup. m_menuAnswer stays 0, so Run's responder
                // only notes them.
                EXPECT_TRUE(Auto_PressSoftKey(modal.hwnd, 0));
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                EXPECT_TRUE(Auto_PressSoftKey(modal.hwnd, 1));
                return Wait();
            },
            [&](const AUTO_MODAL &) { return Done(); },
        }));
        EXPECT_EQ(keys, (std::vector<std::u16string>{u"Add", u"Menu"}));
        ASSERT_EQ(m_menus.size(), 2u);
        EXPECT_EQ(Offered(m_menus[0]), c.add);
        EXPECT_EQ(Offered(m_menus[1]), c.menu);
    }
}

TEST_F(AttachmentsDlg, APickedFileIsCopiedInAsAnyFileAndAVCalendarUnderItsOwnUniqueName)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_GENERIC_PICKER, 1, TRUE));
    // The messaging program's start builds the filter the any-file picker lists by.
    ASSERT_TRUE(Config_BuildObjectPickerFilter(&QVR_Global::GetGlobal()->m_strPickerFilter));
    // This takes the name in the part folder without adding a part to the model, so the picked
    // calendar has to become vCalendar_0.vcs. Its bytes are compared at the end to show that they
    // were not overwritten.
    PartFile("vCalendar.vcs", "taken");
    const std::u16string calendar = PutInputFile(device, "meeting.vcs", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    const std::u16string notes = PutInputFile(device, "notes.txt", "plain notes");
    auto addFile = [](const AUTO_MODAL &modal) {
        EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_ATTACH_FILE));
        return Wait();
    };
    // Each picker's title, as its strip shows it; a pick as steps that work
    // the picker an act each, and wait once it is gone.
    std::vector<std::u16string> titles;
    // Turns one picker answer into six steps. Steps left over once the picker has closed see
    // another window and just wait, so a pick may take fewer acts than six.
    auto pick = [&titles](AUTO_RESPONDER answer) {
        std::vector<DialogStep> steps;
        for (int i = 0; i < 6; ++i)
            steps.push_back([&titles, answer, i](const AUTO_MODAL &modal) {
                if (!Picker_IsPicker(modal.hwnd))
                    return Wait();
                // Only the first step notes the title, so a pick adds at most one, and none if the
                // picker is not up by then.
                if (i == 0)
                    titles.push_back(Picker_StripTitle(modal.hwnd));
                const AUTO_ANSWER answered = answer(modal);
                // A Pass would hand the picker on to the other responders. As a Wait it stays open
                // for the next of the six steps.
                return answered.reply == AUTO_REPLY::Pass ? Wait() : answered;
            });
        return steps;
    };
    // In all 17 steps: the command and six picker steps for the calendar, the same seven for the
    // notes, the command and a cancel, and a last step that reads the rows and closes.
    std::vector<DialogStep> steps{addFile};
    for (DialogStep step : pick(Picker_Pick(calendar)))
        steps.push_back(step);
    steps.push_back(addFile);
    for (DialogStep step : pick(Picker_Pick(notes)))
        steps.push_back(step);
    steps.push_back(addFile);
    steps.push_back(Picker_Cancel());
    std::vector<std::u16string> rows;
    steps.push_back([&](const AUTO_MODAL &modal) {
        rows = Rows(modal.hwnd);
        return Done();
    });
    EXPECT_TRUE(Run(steps));
    EXPECT_EQ(rows, (std::vector<std::u16string>{u"notes.txt", u"vCalendar_0.vcs"}));
    // The parts stand in the order of picking, so the calendar is the head and the notes the tail
    // of the list used below, although the rows show them the other way round.
    ASSERT_EQ(PartNames(), (std::vector<std::u16string>{u"vCalendar_0.vcs", u"notes.txt"}));
    const MMS_PART *calendarPart = static_cast<MMS_PART *>(m_model->GetContent()->m_parts.m_pHead->data);
    const MMS_PART *notesPart = static_cast<MMS_PART *>(m_model->GetContent()->m_parts.m_pTail->data);
    EXPECT_EQ(calendarPart->type, MEDIA_TYPE(MEDIA_TYPE_VCALENDAR));
    EXPECT_EQ(notesPart->type, MEDIA_TYPE(0x7FFFF)) << "whatever its own type";
    // No slide uses the part, which is what makes it an attachment.
    EXPECT_LE(calendarPart->refCount, 0);
    EXPECT_EQ(PartBytes(u"vCalendar_0.vcs"), "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    EXPECT_EQ(PartBytes(u"notes.txt"), "plain notes") << "copied as it is, not as a slide text";
    EXPECT_EQ(PartBytes(u"vCalendar.vcs"), "taken");
    EXPECT_TRUE(m_model->m_bModified);

    // Each pick is a modal pick titled for attachments, and the folder of
    // the last file chosen is where the next one starts.
    ASSERT_FALSE(titles.empty());
    for (const std::u16string &title : titles)
        EXPECT_EQ(title, Text(IDS_ATTACH_TITLE));
    // The folder keeps its closing backslash, because rfind gives that character's position and
    // the + 1 includes it.
    const std::u16string folder = notes.substr(0, notes.rfind(u'\\') + 1);
    CString stored;
    EXPECT_EQ(S(*Config_GetCurrentFolder(4, &stored)), folder) << "a cancelled pick leaves it";
}

TEST_F(AttachmentsDlg, RestrictedModeRefusesAFileItMayNotHold)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_DEFAULT_CREATION_MODE, 0, TRUE));
    const std::u16string archive = PutInputFile(device, "bundle.zip", "PK");
    // The refusal is expected as a plain message, so Run's responder has to answer OK instead of
    // the default Yes.
    m_boxAnswer = IDOK;
    // Starts as TRUE, so the check below cannot pass if the step never ran.
    BOOL added = TRUE;
    EXPECT_TRUE(Run({[&](const AUTO_MODAL &modal) {
        // Called directly, as if the picker had already returned this path. The refusal box opens
        // inside the call, and the dialog stays open, so Done still ends the run normally.
        added = DialogOf(modal.hwnd)->AddPickedFile(archive.c_str());
        return Done();
    }}));
    EXPECT_FALSE(added);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, Text(IDS_CREATION_INSERT_NOT_CORE));
    EXPECT_TRUE(PartNames().empty());
    EXPECT_FALSE(m_model->m_bModified);
}

TEST_F(AttachmentsDlg, AChosenContactBecomesAVCardAndOneWithoutItemASimpleOne)
{
    ComposeContacts people;
    ASSERT_NO_FATAL_FAILURE(people.Open());
    ASSERT_NE(people.Add({.fileAs = u"Ann", .mobile = u"5550001"}), 0);
    BOOL simple = FALSE;
    EXPECT_TRUE(Run({
        [&](const AUTO_MODAL &modal) {
            // Added within the step, since Run clears the responders when it starts.
            Auto_AddResponder([](const AUTO_MODAL &chooser) {
                if (chooser.kind != AUTO_MODAL_CONTACTS)
                    return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
                // rfind with position 0 is a prefix test, so a label with more text after the name
                // still matches. If Ann is not offered, the chooser is cancelled and the part
                // names below show the failure.
                for (const AUTO_BUTTON &button : chooser.buttons)
                    if (button.label.rfind(u"Ann", 0) == 0)
                        return AUTO_ANSWER{AUTO_REPLY::Answered, button.id};
                return AUTO_ANSWER{AUTO_REPLY::Answered, IDCANCEL};
            });
            EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_ATTACH_CONTACT));
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            // With 0 for the item there is no contact to export, so the card is built from the
            // name and number given here, as the N and TEL lines checked below show.
            simple = DialogOf(modal.hwnd)->AttachPimItem(2, 0, CString(u"Bob"), CString(u"5550002"));
            return Done();
        },
    }));
    // Closed before the assertions, because a failing ASSERT would leave the test without reaching
    // it.
    people.Close();
    EXPECT_TRUE(simple);
    // Both cards want the name vCard.vcf. The first gets it and the second takes the next free
    // one, vCard_0.vcf.
    ASSERT_EQ(PartNames(), (std::vector<std::u16string>{u"vCard.vcf", u"vCard_0.vcf"}));
    const std::string ann = PartBytes(u"vCard.vcf");
    EXPECT_NE(ann.find("Ann"), std::string::npos) << ann;
    EXPECT_NE(ann.find("5550001"), std::string::npos) << ann;
    const std::string bob = PartBytes(u"vCard_0.vcf");
    EXPECT_NE(bob.find("N:Bob"), std::string::npos) << bob;
    EXPECT_NE(bob.find("TEL;CELL;VOICE:5550002"), std::string::npos) << bob;
    for (LIST_NODE *node = m_model->GetContent()->m_parts.m_pHead; node; node = node->pNext)
        EXPECT_EQ(static_cast<MMS_PART *>(node->data)->type, MEDIA_TYPE(MEDIA_TYPE_VCARD));
    EXPECT_TRUE(m_model->m_bModified);
}

TEST_F(AttachmentsDlg, AChosenAppointmentBecomesAVCalendar)
{
    // The clock is set to the morning before the appointment's day, so the appointment lies ahead
    // whenever the test is run.
    Test_DriveClock(SYSTEMTIME{2026, 3, 0, 2, 10, 0, 0, 0});
    SYSTEMTIME start{2026, 3, 0, 3, 9, 0, 0, 0}, end{2026, 3, 0, 3, 10, 0, 0, 0};
    DATE startDate = 0, endDate = 0;
    ASSERT_TRUE(SystemTimeToVariantTime(&start, &startDate));
    ASSERT_TRUE(SystemTimeToVariantTime(&end, &endDate));
    // The forms' calendar holds the application the item is made through.
    ASSERT_NE(m_core->GetAppointmentPoom(), nullptr);
    IPOutlookApp2 *app = QVR_Poom::GetOutlookApp();
    ASSERT_NE(app, nullptr);
    ComRef<IDispatch> created;
    ASSERT_EQ(app->CreateItem(PIM_ITEM_APPOINTMENT, created.Out()), S_OK);
    // CreateItem hands out a plain IDispatch, so the appointment's own interface has to be asked
    // for before its fields can be set.
    ComRef<IAppointment> meeting = created.As<IAppointment>(IID_IAppointment);
    ASSERT_TRUE(meeting);
    ASSERT_EQ(meeting->put_Subject(Bstr(u"Planning meeting")), S_OK);
    ASSERT_EQ(meeting->put_Start(startDate), S_OK);
    ASSERT_EQ(meeting->put_End(endDate), S_OK);
    ASSERT_EQ(meeting->Save(), S_OK);

    std::vector<std::u16string> rows;
    EXPECT_TRUE(Run({
        [&](const AUTO_MODAL &modal) {
            // The steps span two windows: the first and last act on the attachments dialog, the
            // two between them on the sheet that this command opens over it.
            EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_ATTACH_PIM_ITEM));
            return Wait();
        },
        [&](const AUTO_MODAL &sheet) {
            // The list belongs to the sheet's current page and not to the sheet, so the page's
            // window is asked for first.
            HWND page = reinterpret_cast<HWND>(SendMessageW(sheet.hwnd, PSM_GETCURRENTPAGEHWND, 0, 0));
            EXPECT_TRUE(Auto_ListTapItem(GetDlgItem(page, IDC_PIM_LIST), 0));
            return Wait();
        },
        [&](const AUTO_MODAL &) { return Press(IDOK); },
        [&](const AUTO_MODAL &modal) {
            rows = Rows(modal.hwnd);
            return Done();
        },
    }));
    EXPECT_EQ(rows, (std::vector<std::u16string>{u"vCalendar.vcs"}));
    ASSERT_EQ(PartNames(), (std::vector<std::u16string>{u"vCalendar.vcs"}));
    const std::string calendar = PartBytes(u"vCalendar.vcs");
    EXPECT_NE(calendar.find("BEGIN:VCALENDAR"), std::string::npos) << calendar;
    EXPECT_NE(calendar.find("Planning meeting"), std::string::npos) << calendar;
    EXPECT_EQ(static_cast<MMS_PART *>(m_model->GetContent()->m_parts.m_pHead->data)->type,
              MEDIA_TYPE(MEDIA_TYPE_VCALENDAR));
    EXPECT_TRUE(m_model->m_bModified);
}

TEST_F(AttachmentsDlg, TheFormClosingUnderTheContactChooserCancelsItAndWritesNothing)
{
    ComposeContacts people;
    ASSERT_NO_FATAL_FAILURE(people.Open());
    ASSERT_NE(people.Add({.fileAs = u"Ann", .mobile = u"5550001"}), 0);
    HWND dialog = nullptr;
    bool chooserOpen = false;
    const BOOL result = Run({[&](const AUTO_MODAL &modal) {
        dialog = modal.hwnd;
        // The responder closes the dialog while the chooser is still open over it, which is the
        // nesting this test is about. The dialog's handle is kept outside the step so that it can
        // be checked after the run.
        Auto_AddResponder([&](const AUTO_MODAL &chooser) {
            if (chooser.kind != AUTO_MODAL_CONTACTS)
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            chooserOpen = true;
            // The compose window closes its dialogs as the host closes it.
            SendMessageW(dialog, WM_MMS_CLOSE, 0, 0);
            QVR_Global::GetGlobal()->m_hFormWnd = nullptr;
            // Waiting neither picks nor cancels, so the chooser can end only because the dialog
            // under it was closed.
            return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
        });
        EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_ATTACH_CONTACT));
        return Wait();
    }});
    people.Close();
    // The responder set the form's window to null to act as a host that has gone. It is put back,
    // since the form itself still exists and the teardown follows.
    QVR_Global::GetGlobal()->m_hFormWnd = Form();
    EXPECT_TRUE(chooserOpen);
    // FALSE although nobody pressed Cancel: a dialog closed from outside must not report OK.
    EXPECT_FALSE(result);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(FindWindowW(CHOOSECONTACT_CLASS, nullptr), nullptr) << "the chooser went too";
    EXPECT_TRUE(PartNames().empty());
    EXPECT_FALSE(PartFileExists(u"vCard.vcf"));
    EXPECT_FALSE(m_model->m_bModified);
}

TEST_F(AttachmentsDlg, RowsShowTheTypeDateSizeAndRightsOfTheirFiles)
{
    // Protected content as it arrives: the one has its rights, the other
    // waits for them.
    Attach("allowed.jpg", Test_BuildDrmContainer("image/jpeg", "cid:shown", "", "jpeg"));
    // The same container as the first but for its content id. Rights are installed below for
    // cid:shown alone, so this one remains locked.
    Attach("barred.jpg", Test_BuildDrmContainer("image/jpeg", "cid:none", "", "jpeg"));
    CString inner;
    ASSERT_TRUE(Drm_InstallPart(m_folder, u"allowed.jpg", &inner, "application/vnd.oma.drm.content", nullptr));
    ASSERT_TRUE(Drm_InstallPart(m_folder, u"barred.jpg", &inner, "application/vnd.oma.drm.content", nullptr));
    ASSERT_TRUE(Test_InstallDrmRights(
        "cid:shown", "<?xml version=\"1.0\"?>\n<o-ex:rights xmlns:o-ex=\"http://odrl.net/1.1/ODRL-EX\" "
                     "xmlns:o-dd=\"http://odrl.net/1.1/ODRL-DD\"><o-ex:context><o-dd:version>1.0</o-dd:version>"
                     "</o-ex:context><o-ex:agreement><o-ex:asset><o-ex:context><o-dd:uid>cid:shown</o-dd:uid>"
                     "</o-ex:context></o-ex:asset><o-ex:permission><o-dd:display/></o-ex:permission>"
                     "</o-ex:agreement></o-ex:rights>\n"));
    Attach("gone.txt", "gone");
    Attach("notes.txt", std::string(3000, 'n'));
    // The file goes after it was attached, so the part is still in the model and keeps its row,
    // but there is nothing to take a date or size from.
    ASSERT_TRUE(File_Delete((std::u16string(m_folder) + u"gone.txt").c_str()));
    // Both rights states are confirmed first, so a wrong icon colour below points to the drawing
    // and not to the setup.
    ASSERT_TRUE(Drm_CanUse((std::u16string(m_folder) + u"allowed.jpg").c_str()));
    ASSERT_FALSE(Drm_CanUse((std::u16string(m_folder) + u"barred.jpg").c_str()));

    std::vector<AUTO_LIST_ITEM> items;
    int allowedGreen = 0, allowedRed = 0, barredRed = 0, notesDrm = 0;
    int goneDate = 0, goneSize = 0, notesDate = 0, notesSize = 0;
    EXPECT_TRUE(Run({[&](const AUTO_MODAL &modal) {
        items = Auto_ListGetItems(ListOf(modal.hwnd));
        // The cells below index up to items[3]. With another number of rows the step closes the
        // dialog and leaves the failure to the assertion after the run.
        if (items.size() != 4u)
            return Done();
        // Rows by name: allowed, barred, gone, notes. The first is selected.
        allowedGreen = CountWhere(CellOf(modal.hwnd, items[0], 0), IsGreen);
        allowedRed = CountWhere(CellOf(modal.hwnd, items[0], 0), IsRed);
        barredRed = CountWhere(CellOf(modal.hwnd, items[1], 0), IsRed);
        notesDrm = CountWhere(CellOf(modal.hwnd, items[3], 0), IsRed) +
                   CountWhere(CellOf(modal.hwnd, items[3], 0), IsGreen);
        // Rows 2 and 3 are not selected, so their text is dark on a light ground, as IsInk
        // expects. A selected row's highlight would upset the count.
        goneDate = CountWhere(CellOf(modal.hwnd, items[2], 1), IsInk);
        goneSize = CountWhere(CellOf(modal.hwnd, items[2], 2), IsInk);
        notesDate = CountWhere(CellOf(modal.hwnd, items[3], 1), IsInk);
        notesSize = CountWhere(CellOf(modal.hwnd, items[3], 2), IsInk);
        return Done();
    }}));
    ASSERT_EQ(items.size(), 4u);
    EXPECT_GT(allowedGreen, 10) << "the usable-rights icon";
    EXPECT_EQ(allowedRed, 0);
    EXPECT_GT(barredRed, 10) << "the locked-rights icon";
    EXPECT_EQ(notesDrm, 0) << "a plain file has none";
    EXPECT_GT(notesDate, 20) << "the file's date";
    EXPECT_GT(notesSize, 20) << "the file's size";
    EXPECT_EQ(goneDate, 0) << "no file, no date";
    EXPECT_EQ(goneSize, 0) << "no file, no size";
}

TEST_F(AttachmentsDlg, IconsByTypeAndByWhatTheAnyFilePickerShows)
{
    // This list separates the last three cases: .zip is in it and gets the icon for other files,
    // while .xyz is not and gets the one for no type, with either type value.
    QVR_Global::GetGlobal()->m_strPickerFilter = u".zip;";
    const struct {
        LPCWSTR path;
        MEDIA_TYPE type;
        UINT icon;
    } cases[] = {
        {u"a.jpg", MEDIA_TYPE_JPEG, IDI_SLIDEITEM_PICTURE},
        {u"a.svg", MEDIA_TYPE_SVG, IDI_SLIDEITEM_SVG},
        {u"a.amr", MEDIA_TYPE_AMR, IDI_SLIDEITEM_SOUND},
        {u"a.txt", MEDIA_TYPE_TEXT, IDI_SLIDEITEM_TEXT},
        {u"a.htm", MEDIA_TYPE_HTML, IDI_SLIDEITEM_HTML},
        {u"a.vcf", MEDIA_TYPE_VCARD, IDI_SLIDEITEM_VCARD},
        {u"a.vcs", MEDIA_TYPE_VCALENDAR, IDI_SLIDEITEM_VCALENDAR},
        {u"a.zip", 0x7FFFF, IDI_SLIDEITEM_OTHER},
        {u"a.xyz", 0x7FFFF, IDI_SLIDEITEM_NO_TYPE},
        {u"a.xyz", MEDIA_TYPE_UNKNOWN, IDI_SLIDEITEM_NO_TYPE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::u16string(c.path)));
        EXPECT_EQ(CAttachmentsDlg::IconForType(c.path, c.type), c.icon);
    }
    QVR_Global::GetGlobal()->m_strPickerFilter.Empty();

    // A video the media player plays, and one it does not.
    ASSERT_TRUE(Config_SetString(SETTING_STRING_MEDIA_PLAYER_FILTER, u".mp4;", TRUE));
    ASSERT_TRUE(Media_IsPlayableType(MEDIA_TYPE_MP4));
    EXPECT_EQ(CAttachmentsDlg::IconForType(u"a.mp4", MEDIA_TYPE_MP4), UINT(IDI_SLIDEITEM_PLAYABLE));
    ASSERT_TRUE(Config_SetString(SETTING_STRING_MEDIA_PLAYER_FILTER, u"", TRUE));
    EXPECT_EQ(CAttachmentsDlg::IconForType(u"a.mp4", MEDIA_TYPE_MP4), UINT(IDI_SLIDEITEM_VIDEO));
}

// ---- From the header pane ------------------------------------------------------

class AttachmentsFromPane : public ComposeHeaderTest {
protected:
    void TearDown() override
    {
        ComposeHeaderTest::TearDown();
        QVR_Global::UnLoadGestureInterface();
    }
};

TEST_F(AttachmentsFromPane, TheButtonOpensTheDialogAndARemovalHidesTheButton)
{
    // Added before the pane opens, so that the button is already visible and its later hiding is a
    // real change.
    ASSERT_NE(m_model->AddFile(PutInputFile(device, "notes.txt", "notes").c_str(), 0x7FFFF), nullptr);
    StoreHeader(u"", u"", u"", u"");
    OpenPane();
    ASSERT_TRUE(Auto_GetState(Item(IDC_HEADER_ATTACHMENTS)).visible);
    // Messages from opening the pane are dropped, so the one looked for at the end must come from
    // the removal.
    m_owner->m_heard.clear();

    std::vector<std::u16string> rows;
    Auto_ClearResponders();
    // This fixture has no Run, so the steps and the Yes for the confirmation box are registered by
    // hand, both before the click that opens the dialog.
    AddDialogSteps({
        [&](const AUTO_MODAL &modal) {
            rows = Rows(modal.hwnd);
            EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_ATTACH_REMOVE));
            return Wait();
        },
        [](const AUTO_MODAL &) { return AUTO_ANSWER{AUTO_REPLY::Answered, IDOK}; },
    });
    Auto_AddResponder(Auto_PressButton(IDYES));
    ASSERT_TRUE(Auto_Click(Item(IDC_HEADER_ATTACHMENTS)));
    // Lets the messages still waiting be handled before the pane's state is read.
    Auto_RunUntilIdle();
    EXPECT_EQ(rows, (std::vector<std::u16string>{u"notes.txt"}));
    EXPECT_EQ(m_model->GetPartCount(), 0);
    EXPECT_FALSE(Auto_GetState(Item(IDC_HEADER_ATTACHMENTS)).visible) << "nothing left to show";
    EXPECT_FALSE(m_owner->Heard(WM_MMS_ATTACHMENTS_CHANGED).empty());
}

// ---- Screenshots ------------------------------------------------------------------

struct ATTACH_SCREEN {
    int width;
    int height;
};

// Reuses the dialog fixture, so Attach, Run and the responders work as above, and runs each test
// once per screen size.
class AttachmentsShots : public AttachmentsDlg, public testing::WithParamInterface<ATTACH_SCREEN> {
protected:
    void SetUp() override
    {
        AttachmentsDlg::SetUp();
        // The screen changes before the form is stretched over it. Both follow the base SetUp,
        // because the form has to exist by then.
        Auto_SetScreen(GetParam().width, GetParam().height, 96);
        MoveWindow(Form(), 0, 0, GetParam().width, GetParam().height, TRUE);
    }
};

TEST_P(AttachmentsShots, TheListWithItsSelectedRow)
{
    // PartFile only writes the file into the folder; AddPimPart then makes it a part of the model.
    PartFile("vCard.vcf", "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Ann\r\nEND:VCARD\r\n");
    ASSERT_TRUE(m_model->AddPimPart((std::u16string(m_folder) + u"vCard.vcf").c_str(), 1));
    // The name is too long for its column, which is 108 pixels on the narrow screen, so the
    // picture shows how the row copes. It also sorts before photo.jpg and vCard.vcf, which makes
    // it row 0, the selected one.
    Attach("minutes of the meeting with a long name.txt", std::string(5000, 'm'));
    Attach("photo.jpg", "JFIF");
    const std::string path = testing::TempDir() + "attachments_" + std::to_string(GetParam().width) + "x" +
                             std::to_string(GetParam().height) + ".png";
    int highlight = 0;
    EXPECT_TRUE(Run({[&](const AUTO_MODAL &modal) {
        const std::vector<AUTO_LIST_ITEM> items = Auto_ListGetItems(ListOf(modal.hwnd));
        if (!items.empty())
            highlight = CountOnScreen(GetSysColor(COLOR_HIGHLIGHT), items[0].screen);
        // Taken before Done, as the dialog leaves the screen once the step has answered.
        EXPECT_TRUE(Auto_SaveScreenshot(path.c_str()));
        return Done();
    }}));
    EXPECT_GT(highlight, 100) << "the selected row's highlight";
    const std::string size = std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height);
    // ImageMagick's identify prints the format and size, such as PNG 240x320, so this confirms
    // both that the file is a readable picture and that it covers the whole screen.
    EXPECT_EQ(HostOutput("/usr/bin/identify -format '%m %wx%h' '" + path + "'"), "PNG " + size) << path;
}

INSTANTIATE_TEST_SUITE_P(BothSizes, AttachmentsShots,
                         testing::Values(ATTACH_SCREEN{240, 320}, ATTACH_SCREEN{320, 240}),
                         [](const testing::TestParamInfo<ATTACH_SCREEN> &info) {
                             // The names must differ and may hold only letters, digits and
                             // underscores, which 240x320 and 320x240 do.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace attachments_dlg_test
