// The PIM item field chooser as a person uses it over a form: the boxes a
// contact, an appointment or a task gets, ticking and confirming through the
// soft keys, moving through the boxes with the keys while the column
// scrolls, and the form closing while the chooser is open.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../toolkit/FormDialogFixture.h"
#include "SlideHostWindow.h"
#include "core/framework/Global.h"
#include "core/framework/UiUtils.h"
#include "core/pim/Poom.h"
#include "forms/compose/MessageTexts.h"
#include "forms/compose/PoomFieldsDlg.h"
#include "forms/compose/PoomScollWnd.h"
#include "forms/toolkit/FormsModule.h"
#include "platform/automation.h"
#include "platform/comref.h"
#include "platform/pim.h"
#include "resources/tessaly_res.h"
#include "store/MmsGlobal.h"
#include "support/CStringText.h"
#include "support/ScreenPixels.h"
#include "support/TestDevice.h"

namespace poom_fields_test {

// The fourth value is the day, the third the weekday slot: 2 March 2026, 10:00. The appointments
// and tasks below take their start from it.
constexpr SYSTEMTIME kFieldsClock{2026, 3, 0, 2, 10, 0, 0, 0};

// The expected texts come from the resources and not from literals, so rewording a label does not
// break the tests.
std::u16string Label(UINT id)
{
    return std::u16string(static_cast<LPCWSTR>(Res_LoadUiString(id)));
}

// The chooser's check boxes, in the order they stand on the screen.
std::vector<HWND> ChildrenOfClass(HWND dialog, const std::u16string &className);
// The boxes are direct children of the dialog, not of the scroll window. The tests use the index
// into this list as the place in the column, 0 being the top box.
std::vector<HWND> Boxes(HWND dialog)
{
    return ChildrenOfClass(dialog, u"TTBUTTON");
}

// Keeps the order of the boxes, so comparing the result checks both the texts and their order.
std::vector<std::u16string> Labels(const std::vector<HWND> &boxes)
{
    std::vector<std::u16string> labels;
    for (HWND box : boxes)
        labels.push_back(Auto_GetText(box));
    return labels;
}

// Goes through the direct children in window order, which is the order the other helpers rely on.
// Windows nested deeper are not looked at.
std::vector<HWND> ChildrenOfClass(HWND dialog, const std::u16string &className)
{
    std::vector<HWND> found;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // Room for 31 characters and the terminator; a longer class name would be cut and not
        // match.
        WCHAR name[32] = {};
        GetClassNameW(child, name, 32);
        if (std::u16string(name) == className)
            found.push_back(child);
    }
    return found;
}

// Gives the window when there is exactly one; none or several give null.
HWND ScrollWindow(HWND dialog)
{
    const std::vector<HWND> found = ChildrenOfClass(dialog, POOM_SCROLL_CLASS);
    return found.size() == 1 ? found.front() : nullptr;
}

// The area the boxes show in: the dialog's client area below the band, on
// the screen.
SCROLLINFO ScrollInfoOf(HWND dialog)
{
    // The size must be filled in before the call, and SIF_ALL asks for range, page and position
    // together. If the call fails, the other values stay 0.
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    GetScrollInfo(ScrollWindow(dialog), SB_VERT, &info);
    return info;
}

RECT VisibleArea(HWND dialog)
{
    RECT area = Auto_GetRect(dialog);
    RECT client{};
    GetClientRect(dialog, &client);
    // The height comes from the client area and not from the window rectangle, so that a frame or
    // bar at the lower edge would not count as visible.
    area.bottom = area.top + client.bottom;
    // The band takes the top 21 units, scaled to the screen. With the dialog's top at 26 and 96
    // dpi, the area starts at 47.
    area.top += Ui_ScaleY(21);
    return area;
}

// Keeps one store for each test and hands it to the forms library. Tests add items through the
// object model, then run the modal chooser with steps queued beforehand and compare the text it
// gives back.
class PoomFields : public FormDialogTest {
protected:
    void SetUp() override
    {
        FormDialogTest::SetUp();
        // Before the store is made, so that the store and the items dated from kFieldsClock share
        // the same present.
        Test_DriveClock(kFieldsClock);
        m_core = std::make_unique<CMMSGlobal>();
        Forms_SetMMSGlobal(m_core.get());
        // Just the contacts are checked here; the test that reads appointments and tasks through
        // ShownValues checks those two for itself. A failure skips the test's body.
        ASSERT_NE(m_core->GetContactPoom(), nullptr);
    }
    void TearDown() override
    {
        // The forms library lets go of the store first and the store is freed last, after the form
        // and the globals, so none of them is left with a dead pointer.
        Forms_SetMMSGlobal(nullptr);
        FormDialogTest::TearDown();
        QVR_Global::DestroyGlobal();
        m_core.reset();
    }

    // A contact with the given texts set through its setters.
    using ContactSetter = HRESULT (IContact::*)(BSTR);
    // Each pair is a setter of IContact and its text, applied in the order given. Fields that are
    // not named stay unset and get no box. Returns the saved id, or 0 if no contact could be made.
    LONG AddContact(const std::vector<std::pair<ContactSetter, std::u16string>> &fields)
    {
        ComRef<IContact> contact = NewItem<IContact>(PIM_ITEM_CONTACT, IID_IContact);
        if (!contact)
            return 0;
        // The setter is called through a member pointer, so one loop serves any text field; the
        // temporary Bstr lives until the call is over.
        for (const auto &[set, value] : fields)
            EXPECT_EQ((contact.Get()->*set)(Bstr(value)), S_OK);
        return Saved(contact.Get());
    }
    // A contact with many fields, so that the column scrolls on either screen.
    LONG AddFullContact()
    {
        // Fifteen fields, so fifteen boxes. The scrolling tests count on that number, and on 28 +
        // 20 * 15 = 328 pixels of content, so a field added here has to be followed there.
        return AddContact({{&IContact::put_FileAs, u"Lee, Ann"},
                           {&IContact::put_FirstName, u"Ann"},
                           {&IContact::put_LastName, u"Lee"},
                           {&IContact::put_JobTitle, u"Engineer"},
                           {&IContact::put_Department, u"Radio"},
                           {&IContact::put_CompanyName, u"Northwind"},
                           {&IContact::put_BusinessTelephoneNumber, u"555 0100"},
                           {&IContact::put_BusinessAddressStreet, u"1 Harbour Road"},
                           {&IContact::put_BusinessAddressCity, u"Porthaven"},
                           {&IContact::put_Email1Address, u"ann@example.com"},
                           {&IContact::put_MobileTelephoneNumber, u"555 0001"},
                           {&IContact::put_WebPage, u"http://example.com/ann"},
                           {&IContact::put_HomeTelephoneNumber, u"555 0002"},
                           {&IContact::put_HomeAddressCity, u"Eastbrook"},
                           {&IContact::put_Spouse, u"Bo"}});
    }
    // Subject and place are the caller's; the time is fixed at 10:00 to 11:00 on the clock's day.
    LONG AddAppointment(const std::u16string &subject, const std::u16string &location)
    {
        ComRef<IAppointment> item = NewItem<IAppointment>(PIM_ITEM_APPOINTMENT, IID_IAppointment);
        if (!item)
            return 0;
        SYSTEMTIME start = kFieldsClock, end = kFieldsClock;
        end.wHour = 11;
        DATE from = 0, to = 0;
        EXPECT_TRUE(SystemTimeToVariantTime(&start, &from));
        EXPECT_TRUE(SystemTimeToVariantTime(&end, &to));
        EXPECT_EQ(item->put_Subject(Bstr(subject)), S_OK);
        EXPECT_EQ(item->put_Location(Bstr(location)), S_OK);
        EXPECT_EQ(item->put_Start(from), S_OK);
        EXPECT_EQ(item->put_End(to), S_OK);
        return Saved(item.Get());
    }

    // Starts on the clock's day, 2 March, and is due on the 6th.
    LONG AddTask(const std::u16string &subject)
    {
        ComRef<ITask> item = NewItem<ITask>(PIM_ITEM_TASK, IID_ITask);
        if (!item)
            return 0;
        SYSTEMTIME start = kFieldsClock, due = kFieldsClock;
        due.wDay = 6;
        DATE from = 0, to = 0;
        EXPECT_TRUE(SystemTimeToVariantTime(&start, &from));
        EXPECT_TRUE(SystemTimeToVariantTime(&due, &to));
        EXPECT_EQ(item->put_Subject(Bstr(subject)), S_OK);
        EXPECT_EQ(item->put_StartDate(from), S_OK);
        EXPECT_EQ(item->put_DueDate(to), S_OK);
        return Saved(item.Get());
    }

    // The values the chooser offers for the item: the store's strings, for
    // appointments and tasks as they are shown.
    std::vector<std::u16string> ShownValues(poom_type kind, LONG oid, size_t count)
    {
        // The store fills a bare array and is not told its length, so count must be the number of
        // strings for this kind, as the caller's table passes it. Too small a count would be
        // written past its end.
        std::vector<CString> values(count);
        QVR_Poom store(kind);
        EXPECT_EQ(store.Initialize(), 1);
        store.GetPoomItemString(kind, oid, values.data());
        // Contacts keep the store's strings. Appointments and tasks are turned into their shown
        // form in place, so the index of a value still matches its row in the field table.
        if (kind != POOM_CONTACTS)
            Pim_FormatItemFields(kind == POOM_TASKS ? PIM_FIELDS_TASK : PIM_FIELDS_APPOINTMENT, values.data());
        store.UnInitialize();
        std::vector<std::u16string> shown;
        // Empty values are kept, since leaving them out would shift the later ones against the
        // field table.
        for (const CString &value : values)
            shown.push_back(S(value));
        return shown;
    }

    // The steps act on the chooser only; the soft keys' popups are answered
    // by the automation.
    BOOL Choose(int kind, LONG oid, CString *text, std::vector<Step> steps)
    {
        // The steps are queued before the modal call, which returns once the chooser is closed;
        // the last step has to confirm, cancel or close it. The text goes in as it is and is
        // replaced when the chooser is confirmed.
        slide_host::AddDialogSteps(std::move(steps));
        return PoomFields_Choose(Form(), kind, oid, text);
    }

    // Chooses the command as through the soft keys and keeps the chooser open for the next step. A
    // command that can't be reached is reported by its number.
    static AUTO_ANSWER Command(HWND dialog, int command)
    {
        EXPECT_TRUE(Auto_ChooseSoftKeyCommand(dialog, command)) << command;
        return Wait();
    }

    // The owner of the store; the forms library has a plain pointer to it between SetUp and
    // TearDown.
    std::unique_ptr<CMMSGlobal> m_core;

private:
    // A missing application object, a failed call or a null item is reported as a failure and
    // gives an empty reference, which the Add functions turn into an id of 0.
    template <class T>
    ComRef<T> NewItem(int kind, REFIID iid)
    {
        IPOutlookApp2 *app = QVR_Poom::GetOutlookApp();
        ComRef<IDispatch> item;
        if (!app || FAILED(app->CreateItem(kind, item.Out())) || !item) {
            ADD_FAILURE() << "no new item of kind " << kind;
            return ComRef<T>();
        }
        return item.template As<T>(iid);
    }
    // Save comes before the id is read, because the chooser finds the item again by the id of the
    // stored item.
    template <class T>
    static LONG Saved(T *item)
    {
        LONG oid = 0;
        EXPECT_EQ(item->Save(), S_OK);
        EXPECT_EQ(item->get_Oid(&oid), S_OK);
        return oid;
    }
};

TEST_F(PoomFields, AContactWithoutItemOffersTheNameAndTheAddress)
{
    const std::u16string name = Label(IDS_POOM_LABEL_NAME);
    const std::u16string mobile = Label(40983);
    // Without an item the chooser has just the incoming text to work with: its first line becomes
    // the name, its second the mobile number. Ticking everything gives both lines with their
    // labels, ticking nothing gives an empty text.
    const struct {
        const char *what;
        std::vector<int> commands;  // soft-key commands before Insert
        bool tapSecond;
        std::u16string text;
    } cases[] = {
        {"nothing ticked", {}, false, u""},
        {"all", {IDM_POOM_FIELDS_ALL}, false, name + u": Ann Lee\r\n" + mobile + u": +15550001\r\n"},
        {"all, then none", {IDM_POOM_FIELDS_ALL, IDM_POOM_FIELDS_NONE}, false, u""},
        {"the second tapped", {}, true, mobile + u": +15550001\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Auto_ClearResponders();
        std::vector<std::u16string> labels;
        // Starts as true, so the check for a hidden scroll bar can't pass when the step did not
        // run.
        bool scrollShown = true;
        std::vector<Step> steps = {[&](const AUTO_MODAL &modal) {
            labels = Labels(Boxes(modal.hwnd));
            scrollShown = IsWindowVisible(ScrollWindow(modal.hwnd));
            // The size is checked first, so that a wrong number of boxes shows as a failed
            // comparison and not as a read past the end.
            if (c.tapSecond && Boxes(modal.hwnd).size() == 2) {
                EXPECT_TRUE(Auto_Click(Boxes(modal.hwnd)[1]));
            }
            return Wait();
        }};
        // The command is captured by value, because the loop variable is gone by the time the
        // chooser opens and the step runs.
        for (int command : c.commands)
            steps.push_back([command](const AUTO_MODAL &modal) { return Command(modal.hwnd, command); });
        steps.push_back([](const AUTO_MODAL &modal) { return Command(modal.hwnd, IDM_POOM_FIELDS_INSERT); });

        // Made anew for each case, since confirming overwrites it and the next case needs the two
        // lines again.
        CString text(u"Ann Lee\r\n+15550001");
        // Confirming returns TRUE even with nothing ticked; the empty text is then the result.
        EXPECT_EQ(Choose(POOM_CONTACTS, 0, &text, steps), TRUE);
        EXPECT_EQ(labels, (std::vector<std::u16string>{name, mobile})) << "rows 0 and 20";
        EXPECT_FALSE(scrollShown);
        EXPECT_EQ(S(text), c.text);
    }
}

TEST_F(PoomFields, AContactsFieldsAreOfferedInRowOrderAndAllGiveOneLineEach)
{
    const LONG oid = AddContact({{&IContact::put_FileAs, u"Lee, Ann"},
                                 {&IContact::put_Email1Address, u"ann@example.com"},
                                 {&IContact::put_MobileTelephoneNumber, u"555 0001"},
                                 {&IContact::put_Body, u"Met at the fair"}});
    // Fatal, because with the id 0 the chooser would take its fields from the text and not from a
    // contact.
    ASSERT_NE(oid, 0);
    std::vector<std::u16string> labels;
    // Not part of the expected result, which shows that confirming replaces the old text and does
    // not add to it.
    CString text(u"kept until confirmed");
    EXPECT_EQ(Choose(POOM_CONTACTS, oid, &text,
                     {[&](const AUTO_MODAL &modal) {
                          labels = Labels(Boxes(modal.hwnd));
                          return Command(modal.hwnd, IDM_POOM_FIELDS_ALL);
                      },
                      // The action key confirms as Insert does.
                      [](const AUTO_MODAL &) {
                          Auto_KeyPress(VK_RETURN);
                          return Wait();
                      }}),
              TRUE);
    // FileAs, e-mail, mobile and notes are rows 0, 19, 20 and 58.
    EXPECT_EQ(labels, (std::vector<std::u16string>{Label(40964), Label(40982), Label(40983), Label(41019)}));
    // One line for each ticked field: label, colon, blank, value, line end. The number was saved
    // as 555 0001 and comes out as 5550001. The label ids do not follow the row by a fixed step:
    // row 0 has 40964, row 19 has 40982.
    EXPECT_EQ(S(text), Label(40964) + u": Lee, Ann\r\n" + Label(40982) + u": ann@example.com\r\n" + Label(40983) +
                           u": 5550001\r\n" + Label(41019) + u": Met at the fair\r\n")
        << "the number without its blanks";
}

TEST_F(PoomFields, CancellingLeavesTheTextAndAnItemWithoutStoreShowsNoFields)
{
    const LONG oid = AddAppointment(u"Dentist", u"Main Street");
    CString text(u"as it was");
    // Ticks everything before the cancel, so the unchanged text is due to the cancel and not to an
    // empty choice.
    EXPECT_EQ(Choose(POOM_APPOINTMENTS, oid, &text,
                     {[](const AUTO_MODAL &modal) { return Command(modal.hwnd, IDM_POOM_FIELDS_ALL); },
                      [](const AUTO_MODAL &) { return Press(IDCANCEL); }}),
              FALSE);
    EXPECT_EQ(S(text), u"as it was");

    // The id still belongs to a saved appointment, but the chooser can no longer read it.
    Forms_SetMMSGlobal(nullptr);
    // Starts at 1, so that a step that did not run fails the comparison with 0.
    size_t boxes = 1;
    Auto_ClearResponders();
    EXPECT_EQ(Choose(POOM_APPOINTMENTS, oid, &text,
                     {[&](const AUTO_MODAL &modal) {
                          boxes = Boxes(modal.hwnd).size();
                          return Command(modal.hwnd, IDM_POOM_FIELDS_ALL);
                      },
                      [](const AUTO_MODAL &modal) { return Command(modal.hwnd, IDM_POOM_FIELDS_INSERT); }}),
              TRUE);
    EXPECT_EQ(boxes, 0u);
    // The text from the cancelled run is gone now: a confirmed choice without fields gives an
    // empty text, where a cancel keeps the old one.
    EXPECT_EQ(S(text), u"") << "confirmed without fields";
}

// Appointments and tasks offer their values as they are shown (dates in the
// locale's form, numbers as words); theirs fit the screen without scrolling.
TEST_F(PoomFields, AnAppointmentOrATaskThatFitsShowsItsShownValuesWithoutScrollBar)
{
    // Both must be there before the table below is built, since it saves its items while it is
    // filled.
    ASSERT_NE(m_core->GetAppointmentPoom(), nullptr);
    ASSERT_NE(m_core->GetTaskPoom(), nullptr);
    const struct {
        poom_type kind;
        LONG oid;
        // Row i of this table describes value i of ShownValues, and count is the number of both.
        const POOM_FIELD_ENTRY *table;
        size_t count;
        UINT title;
    } cases[] = {
        {POOM_APPOINTMENTS, AddAppointment(u"Dentist", u"Main Street"), APPOINTMENT_FIELD_TABLE,
         POOM_APPOINTMENT_STRINGS, IDS_POOM_FIELDS_APPOINTMENT},
        {POOM_TASKS, AddTask(u"Write the report"), TASK_FIELD_TABLE, POOM_TASK_STRINGS, IDS_POOM_FIELDS_TASK},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const std::vector<std::u16string> shown = ShownValues(c.kind, c.oid, c.count);
        std::vector<std::u16string> expectedLabels;
        std::u16string expected;
        for (size_t i = 0; i < shown.size(); ++i) {
            // A field without a value gets no box and no line, so it is left out of both
            // expectations.
            if (shown[i].empty())
                continue;
            expectedLabels.push_back(Label(c.table[i].labelId));
            expected += expectedLabels.back() + u": " + shown[i] + u"\r\n";
        }
        // Fatal, and there so that the comparison means something: were the items read back empty,
        // the two empty lists would agree.
        ASSERT_GE(expectedLabels.size(), 4u);

        std::vector<std::u16string> labels;
        std::u16string title;
        bool scrollShown = true;
        RECT lastBox{}, area{};
        CString text;
        Auto_ClearResponders();
        EXPECT_EQ(Choose(c.kind, c.oid, &text,
                         {[&](const AUTO_MODAL &modal) {
                              const std::vector<HWND> boxes = Boxes(modal.hwnd);
                              labels = Labels(boxes);
                              title = Auto_GetText(GetDlgItem(modal.hwnd, IDC_POOM_FIELDS_TITLE));
                              scrollShown = IsWindowVisible(ScrollWindow(modal.hwnd));
                              // Without boxes the rectangle stays zero, and the comparison of the
                              // labels reports the fault.
                              if (!boxes.empty())
                                  lastBox = Auto_GetRect(boxes.back());
                              // Taken in the same step as the last box, so that both are measured
                              // on the same layout.
                              area = VisibleArea(modal.hwnd);
                              return Command(modal.hwnd, IDM_POOM_FIELDS_ALL);
                          },
                          [](const AUTO_MODAL &modal) { return Command(modal.hwnd, IDM_POOM_FIELDS_INSERT); }}),
                  TRUE);
        EXPECT_EQ(labels, expectedLabels);
        EXPECT_EQ(title, Label(c.title));
        EXPECT_FALSE(scrollShown);
        EXPECT_LE(lastBox.bottom, area.bottom) << "every box is in view";
        EXPECT_EQ(S(text), expected);
    }
}

TEST_F(PoomFields, UpOnTheFirstBoxGoesToTheLastAndDownOnTheLastToTheFirst)
{
    // The contact's last rows (children, notes) have no box.
    const LONG oid = AddFullContact();
    std::vector<HWND> boxes;
    HWND afterUp = nullptr, afterDown = nullptr;
    // The starting values differ from one another and from 0, so the comparisons fail if the steps
    // did not run.
    int posAtLast = -1, posAtFirst = -1, maxPos = -2;
    RECT lastRect{}, firstRect{}, area{};
    CString text;
    Choose(POOM_CONTACTS, oid, &text,
           {[&](const AUTO_MODAL &modal) {
                boxes = Boxes(modal.hwnd);
                // Cancels at once, since the next steps need a box to focus and the modal call has
                // to end.
                if (boxes.empty())
                    return Press(IDCANCEL);
                SetFocus(boxes.front());
                Auto_KeyPress(VK_UP);
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                // The focus is read one step after the key, when the key has been handled.
                afterUp = GetFocus();
                const SCROLLINFO info = ScrollInfoOf(modal.hwnd);
                posAtLast = info.nPos;
                // The highest position a scroll bar reaches is its maximum less the page plus one:
                // a range to 99 with a page of 40 ends at 60.
                maxPos = info.nMax - int(info.nPage) + 1;
                lastRect = Auto_GetRect(afterUp);
                area = VisibleArea(modal.hwnd);
                Auto_KeyPress(VK_DOWN);
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                afterDown = GetFocus();
                posAtFirst = ScrollInfoOf(modal.hwnd).nPos;
                // Measured after the wrap back to the top, to show that the column scrolled with
                // the focus.
                firstRect = Auto_GetRect(afterDown);
                return Press(IDCANCEL);
            }});
    ASSERT_EQ(boxes.size(), 15u);
    EXPECT_EQ(afterUp, boxes.back());
    EXPECT_EQ(afterDown, boxes.front());
    // The column must be longer than the area, otherwise the checks on the positions would hold
    // without any scrolling.
    EXPECT_GT(maxPos, 0);
    EXPECT_EQ(posAtLast, maxPos) << "the last box scrolls the column to its end";
    EXPECT_LE(lastRect.bottom, area.bottom);
    EXPECT_EQ(posAtFirst, 0);
    EXPECT_GE(firstRect.top, area.top);
}

TEST_F(PoomFields, MovingDownPastTheVisibleAreaScrollsTheFocusedBoxIntoView)
{
    const LONG oid = AddFullContact();
    // The second screen is lower, so more of the column is hidden and the scrolling starts
    // earlier.
    for (const auto &[width, height] : {std::pair{240, 320}, std::pair{320, 240}}) {
        SCOPED_TRACE(width);
        Auto_SetScreen(width, height, 96);
        g_nDpiX = g_nDpiY = 0;
        std::vector<HWND> boxes;
        std::vector<int> positions;
        // Collects the numbers of the failing boxes, so that one run names them together instead
        // of stopping at the first.
        std::vector<std::string> outOfView;
        int range = -1, page = -1, contentTop = 0, clientHeight = 0;
        CString text;
        // One step per key: each looks at the box the previous key focused.
        std::vector<Step> steps = {[&](const AUTO_MODAL &modal) {
            boxes = Boxes(modal.hwnd);
            if (boxes.empty())
                return Press(IDCANCEL);
            const SCROLLINFO info = ScrollInfoOf(modal.hwnd);
            range = info.nMax;
            page = int(info.nPage);
            RECT client{};
            GetClientRect(modal.hwnd, &client);
            clientHeight = client.bottom;
            // Measured from the dialog's top, which makes it independent of where the dialog
            // stands on the screen.
            contentTop = Auto_GetRect(boxes.front()).top - Auto_GetRect(modal.hwnd).top;
            SetFocus(boxes.front());
            Auto_KeyPress(VK_DOWN);
            return Wait();
        }};
        // Fourteen looks, at boxes 1 to 14. The first step has already pressed the key that leads
        // to box 1, and each look but the last presses the next.
        for (size_t i = 1; i < 15; ++i)
            steps.push_back([&, i](const AUTO_MODAL &modal) {
                const RECT box = Auto_GetRect(GetFocus());
                const RECT area = VisibleArea(modal.hwnd);
                // The bound is tested first, so boxes[i] is not read past the end. A box counts as
                // failing when it lacks the focus or sticks out above or below the visible area.
                if (i >= boxes.size() || GetFocus() != boxes[i] || box.top < area.top || box.bottom > area.bottom)
                    outOfView.push_back(std::to_string(i));
                positions.push_back(ScrollInfoOf(modal.hwnd).nPos);
                // True at i = 14, the last box: one more key would wrap around to the first and
                // break the rising positions.
                if (i + 1 == 15)
                    return Press(IDCANCEL);
                Auto_KeyPress(VK_DOWN);
                return Wait();
            });
        Auto_ClearResponders();
        Choose(POOM_CONTACTS, oid, &text, steps);
        ASSERT_EQ(boxes.size(), 15u);
        EXPECT_EQ(contentTop, 28) << "the first box at its place";
        // The first box starts 28 pixels down and the fifteen rows are 20 high each, 328 in all.
        const int content = 28 + 20 * 15;
        // Solves position = range - page + 1 for the range. If the client area were 268 high, the
        // last position would be 328 - 268 = 60, and a page of 100 would need a range of 159.
        EXPECT_EQ(range, content - clientHeight + page - 1) << "the largest position is content less client";
        EXPECT_TRUE(outOfView.empty()) << "boxes out of view: " << ::testing::PrintToString(outOfView);
        ASSERT_EQ(positions.size(), 14u);
        EXPECT_EQ(positions.front(), 0) << "the second box is in view already";
        // Equal neighbours are allowed: the position stays put while the next box is already in
        // view.
        EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
        EXPECT_EQ(positions.back(), content - clientHeight);
    }
}

TEST_F(PoomFields, TheFormsCloseRequestCancelsTheChooser)
{
    const LONG oid = AddFullContact();
    HWND dialog = nullptr;
    CString text(u"untouched");
    // The fields are ticked first, so an unchanged text shows that the close request discards the
    // choice.
    const BOOL chosen = Choose(POOM_CONTACTS, oid, &text,
                               {[](const AUTO_MODAL &modal) { return Command(modal.hwnd, IDM_POOM_FIELDS_ALL); },
                                [&](const AUTO_MODAL &modal) {
                                    dialog = modal.hwnd;
                                    // No button follows; the message itself has to end the modal
                                    // call.
                                    SendMessageW(modal.hwnd, WM_MMS_CLOSE, 0, 0);
                                    return Wait();
                                }});
    EXPECT_EQ(chosen, FALSE);
    EXPECT_EQ(S(text), u"untouched");
    EXPECT_FALSE(IsWindow(dialog));
    ASSERT_FALSE(FormEvents().empty());
    EXPECT_EQ(FormEvents().back(), (form_dialogs::ActiveEvent{0, 0})) << "the form heard that it went";
    // The table is shared by successive choosers and its rows hold the window handles of their
    // boxes. A handle left behind would point the next chooser at a destroyed window.
    for (const POOM_FIELD_ENTRY &row : CONTACT_FIELD_TABLE)
        EXPECT_EQ(row.checkBox, nullptr) << "no row keeps a box of the closed chooser";
    EXPECT_EQ(QVR_Global::GetGlobal()->m_nModalDialogs, 0);
}

TEST_F(PoomFields, TheChooserOnBothScreensAndTurned)
{
    const LONG oid = AddFullContact();
    for (const auto &[width, height] : {std::pair{240, 320}, std::pair{320, 240}}) {
        SCOPED_TRACE(width);
        Auto_SetScreen(width, height, 96);
        // Reset after the screen change and before the chooser opens, so that its layout is worked
        // out for the new screen.
        g_nDpiX = g_nDpiY = 0;
        const std::string png = testing::TempDir() + "poom_fields_" + std::to_string(width) + "x" +
                                std::to_string(height) + ".png";
        RECT dialogRect{}, band{}, scroll{}, firstAfterTurn{}, firstBefore{};
        int titleInk = 0, bandFace = 0, checked = 0, posAfterTurn = -1;
        bool scrollAfterTurn = false;
        std::u16string title;
        CString text;
        Auto_ClearResponders();
        Choose(POOM_CONTACTS, oid, &text,
               {[&](const AUTO_MODAL &modal) {
                    const std::vector<HWND> boxes = Boxes(modal.hwnd);
                    // Needs three boxes, as the first and the third are ticked; the gap between
                    // them shows that a tap ticks its own box alone.
                    if (boxes.size() > 2) {
                        EXPECT_TRUE(Auto_Click(boxes[0]));
                        EXPECT_TRUE(Auto_Click(boxes[2]));
                    }
                    return Wait();
                },
                [&](const AUTO_MODAL &modal) {
                    EXPECT_TRUE(Auto_SaveScreenshot(png.c_str()));
                    const std::vector<HWND> boxes = Boxes(modal.hwnd);
                    if (boxes.empty())
                        return Press(IDCANCEL);
                    dialogRect = Auto_GetRect(modal.hwnd);
                    band = Auto_GetRect(GetDlgItem(modal.hwnd, IDC_POOM_FIELDS_BAND));
                    scroll = Auto_GetRect(ScrollWindow(modal.hwnd));
                    title = Auto_GetText(GetDlgItem(modal.hwnd, IDC_POOM_FIELDS_TITLE));
                    bandFace = CountOnScreen(GetSysColor(COLOR_BTNFACE), band);
                    titleInk = CountOnScreen(RGB(0, 0, 0), Auto_GetRect(GetDlgItem(modal.hwnd, IDC_POOM_FIELDS_TITLE)));
                    // The lowest bit of the answer is the checked state, so adding it up counts
                    // the ticked boxes.
                    for (HWND box : boxes)
                        checked += int(SendMessageW(box, BM_GETCHECK, 0, 0) & 1);
                    // Taken before the focus moves to the last box, because that scrolls the
                    // column and carries the first box away.
                    firstBefore = Auto_GetRect(boxes.front());
                    // Scrolled to the end, then turned: the boxes go back.
                    SetFocus(boxes.back());
                    // The place of the first box is read in the next step, after the dialog has
                    // been laid out for the turned screen.
                    Auto_Rotate();
                    return Wait();
                },
                [&](const AUTO_MODAL &modal) {
                    const std::vector<HWND> boxes = Boxes(modal.hwnd);
                    if (boxes.empty())
                        return Press(IDCANCEL);
                    firstAfterTurn = Auto_GetRect(boxes.front());
                    posAfterTurn = ScrollInfoOf(modal.hwnd).nPos;
                    scrollAfterTurn = IsWindowVisible(ScrollWindow(modal.hwnd));
                    // Turns the screen back, so that the chooser closes in the position it was
                    // opened in.
                    Auto_Rotate();
                    return Wait();
                },
                [](const AUTO_MODAL &) { return Press(IDCANCEL); }});
        EXPECT_EQ(HostOutput("/usr/bin/identify -format '%m %wx%h' '" + png + "'"),
                  "PNG " + std::to_string(width) + "x" + std::to_string(height));
        EXPECT_EQ(dialogRect.left, 0);
        // The dialog leaves 26 pixels free at the top and at the bottom: on a screen 320 high it
        // reaches from 26 to 294.
        EXPECT_EQ(dialogRect.top, 26);
        EXPECT_EQ(dialogRect.right, width);
        EXPECT_EQ(dialogRect.bottom, height - 26);
        EXPECT_EQ(title, Label(IDS_POOM_FIELDS_CONTACT));
        EXPECT_EQ(band.right - band.left, width);
        EXPECT_GT(titleInk, 0) << "the title is drawn over the band";
        EXPECT_GT(bandFace, (band.right - band.left) * (band.bottom - band.top) / 2) << "the band in the button face";
        EXPECT_EQ(scroll.right, width);
        // The scroll bar keeps one pixel free at its left beyond its own width, and its right edge
        // meets the screen's.
        EXPECT_EQ(scroll.left, width - 1 - GetSystemMetrics(SM_CXVSCROLL));
        // Starts where the band ends, the same 21 that VisibleArea takes off.
        EXPECT_EQ(scroll.top, dialogRect.top + 21);
        EXPECT_EQ(checked, 2);
        EXPECT_EQ(firstAfterTurn.top, firstBefore.top) << "back at its creation place";
        // The turn puts the column back to its start although the last box had the focus; the
        // position and the place of the first box have to agree.
        EXPECT_EQ(posAfterTurn, 0);
        // The fifteen boxes are too long for the turned screen as well, so the bar must stay.
        EXPECT_TRUE(scrollAfterTurn);
    }
}

}  // namespace poom_fields_test
