// The appointment and task picker as a person uses it over a form: the
// tabs' filters entered in the date and time pickers, rows tapped, the sheet
// accepted or cancelled, and the rows as the device's calendar and tasks
// hold them.
#include <memory>
#include <string>
#include <vector>

#include "../toolkit/FormDialogFixture.h"
#include "core/framework/Global.h"
#include "core/framework/UiUtils.h"
#include "core/pim/PimTime.h"
#include "core/pim/Poom.h"
#include "forms/compose/AppointmentListPage.h"
#include "forms/compose/PimItemPicker.h"
#include "forms/compose/TaskListPage.h"
#include "forms/toolkit/FormsModule.h"
#include "forms/toolkit/PropertySheet.h"
#include "platform/automation.h"
#include "platform/comref.h"
#include "platform/pim.h"
#include "platform/testing.h"
#include "resources/tessaly_res.h"
#include "store/MmsGlobal.h"
#include "support/CStringText.h"
#include "support/ScreenPixels.h"
#include "support/TestDevice.h"

namespace pim_picker_test {

// The third value is the weekday slot and the fourth the day, so this reads 2 March 2026, 10:00.
// The items' dates in the tests are picked around this moment: moving it changes which rows the
// tabs show before a filter is entered.
constexpr SYSTEMTIME kClockStart{2026, 3, 0, 2, 10, 0, 0, 0};

// Builds a time from its leading parts; what is left out is zero, so At(2026, 3, 5, 14) is
// 14:00:00 and At(2026, 3, 9) is midnight. Weekday and milliseconds stay 0 as well.
SYSTEMTIME At(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0)
{
    SYSTEMTIME t{};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    return t;
}

// The object model takes dates as a DATE, whole days with the time of day as the fraction: 18:00
// ends in .75. The time comes by value because the conversion wants a pointer to a non-const
// SYSTEMTIME.
DATE VariantOf(SYSTEMTIME time)
{
    DATE date = 0;
    EXPECT_TRUE(SystemTimeToVariantTime(&time, &date));
    return date;
}

// The sheet answers with the handle as a plain message result, hence the cast.
HWND Tabs(HWND sheet)
{
    return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
}

// Ask again after a tab change and do not keep the handle: the two tabs are separate pages, and a
// handle from before the change still names the old one.
HWND CurrentPage(HWND sheet)
{
    return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

// Both pages use the same control ids, so the list must be looked up under the current page to get
// the right tab's rows.
HWND ListOf(HWND sheet)
{
    return GetDlgItem(CurrentPage(sheet), IDC_PIM_LIST);
}

// The time the row keeps under its subject, as the list holds it: the
// drawing may cut it short.
std::u16string TimeText(HWND list, int row)
{
    // Starts zeroed, so a row that does not exist gives an empty string. Text beyond 127
    // characters and the terminator would be cut, which the formatted times stay well under.
    WCHAR text[128] = {};
    LVITEMW item{};
    // Sub-item 0 is the subject, sub-item 1 the time below it.
    item.iSubItem = 1;
    item.pszText = text;
    item.cchTextMax = 128;
    SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(row), LPARAM(&item));
    return text;
}

std::vector<std::u16string> Subjects(HWND list)
{
    // A row without texts still adds an empty entry, so the result has as many entries as the list
    // has rows and a blank row shows up in a comparison.
    std::vector<std::u16string> subjects;
    for (const AUTO_LIST_ITEM &row : Auto_ListGetItems(list))
        subjects.push_back(row.texts.empty() ? u"" : row.texts[0]);
    return subjects;
}

// A form window with the device's calendar and tasks behind it, as the
// forms library holds them, filled through the store's object model.
class PimPicker : public FormDialogTest {
protected:
    void SetUp() override
    {
        FormDialogTest::SetUp();
        // The clock is driven before the store is made and before m_now is read, so both work from
        // the same moment.
        Test_DriveClock(kClockStart);
        m_core = std::make_unique<CMMSGlobal>();
        // The forms library gets a plain pointer; m_core stays the owner and has to outlive that
        // use.
        Forms_SetMMSGlobal(m_core.get());
        // A fatal failure here makes the test framework skip the test's body, so the tests can add
        // items without checking for the calendar and tasks again. TearDown still runs.
        ASSERT_NE(m_core->GetAppointmentPoom(), nullptr);
        ASSERT_NE(m_core->GetTaskPoom(), nullptr);
        GetLocalTime(&m_now);
    }
    void TearDown() override
    {
        // The order matters: first the forms library lets go of the store, then the form and the
        // globals go, and the store is freed last. Freeing it earlier would leave the others with
        // a pointer to a dead object.
        Forms_SetMMSGlobal(nullptr);
        FormDialogTest::TearDown();
        QVR_Global::DestroyGlobal();
        m_core.reset();
    }

    // Gives the saved item's id, or 0 when no item could be made. The checks are EXPECT and not
    // ASSERT because a fatal assertion can't be used in a function that returns a value.
    LONG AddAppointment(const std::u16string &subject, const SYSTEMTIME &start, const SYSTEMTIME &end)
    {
        ComRef<IAppointment> item = NewItem<IAppointment>(PIM_ITEM_APPOINTMENT, IID_IAppointment);
        if (!item)
            return 0;
        EXPECT_EQ(item->put_Subject(Bstr(subject)), S_OK);
        EXPECT_EQ(item->put_Start(VariantOf(start)), S_OK);
        EXPECT_EQ(item->put_End(VariantOf(end)), S_OK);
        return Saved(item.Get());
    }
    // Works as AddAppointment does, with a start date and a due date in place of the start and
    // end; 0 again means that no item was made.
    LONG AddTask(const std::u16string &subject, const SYSTEMTIME &start, const SYSTEMTIME &due)
    {
        ComRef<ITask> item = NewItem<ITask>(PIM_ITEM_TASK, IID_ITask);
        if (!item)
            return 0;
        EXPECT_EQ(item->put_Subject(Bstr(subject)), S_OK);
        EXPECT_EQ(item->put_StartDate(VariantOf(start)), S_OK);
        EXPECT_EQ(item->put_DueDate(VariantOf(due)), S_OK);
        return Saved(item.Get());
    }

    // Runs the picker over the form with the steps; its result and task flag.
    LONG Choose(std::vector<Step> steps, BOOL *isTask)
    {
        // The steps have to be queued first: the picker call is modal and comes back when the
        // sheet is gone. The last step must therefore close the sheet, by a button or a close
        // message.
        Steps(std::move(steps));
        return PimItem_Choose(Form(), isTask);
    }

    // Wait leaves the sheet open, and the effect of the tap is looked at in the next step.
    static AUTO_ANSWER TapTab(HWND sheet, int index)
    {
        EXPECT_TRUE(Auto_TabTap(Tabs(sheet), index));
        return Wait();
    }
    // Once the entered filter shows in the pickers, taps the button that
    // applies it; the time picker is only looked at where it is shown.
    static AUTO_ANSWER Apply(HWND sheet, const SYSTEMTIME &filter)
    {
        // Taken from the current page at the time of the step, so the same helper serves both
        // tabs.
        HWND page = CurrentPage(sheet);
        SYSTEMTIME day{}, clock{};
        SendDlgItemMessageW(page, IDC_PIM_DATE, DTM_GETSYSTEMTIME, 0, LPARAM(&day));
        SendDlgItemMessageW(page, IDC_PIM_TIME, DTM_GETSYSTEMTIME, 0, LPARAM(&clock));
        // Compares the three date parts at once, so a failure prints the whole date. The weekday
        // is left out because At leaves it 0 while a picker may report the real one.
        EXPECT_EQ((std::vector<WORD>{day.wYear, day.wMonth, day.wDay}),
                  (std::vector<WORD>{filter.wYear, filter.wMonth, filter.wDay}));
        if (IsWindowVisible(GetDlgItem(page, IDC_PIM_TIME))) {
            EXPECT_EQ(clock.wHour, filter.wHour);
            EXPECT_EQ(clock.wMinute, filter.wMinute);
        }
        // The list is refilled by this click, so read the filtered rows in a following step.
        EXPECT_TRUE(Auto_Click(GetDlgItem(page, IDC_PIM_APPLY)));
        return Wait();
    }
    // Rows count from 0 in the current page's list. The tap selects without closing the sheet; a
    // later step presses the button.
    static AUTO_ANSWER TapRow(HWND sheet, int row)
    {
        EXPECT_TRUE(Auto_ListTapItem(ListOf(sheet), row));
        return Wait();
    }

    // Owns the store for the length of one test; the forms library's pointer from SetUp refers to
    // this object.
    std::unique_ptr<CMMSGlobal> m_core;
    // The driven local time as read in SetUp, to compare with what the pickers show on opening.
    SYSTEMTIME m_now{};

private:
    // Makes an empty item of the kind and asks it for the interface T. A missing application
    // object, a failed call and a null result are reported alike, and the empty reference that
    // comes back lets the callers return 0.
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
    // The id is read after Save, as the stored item's id is what the tests later expect in a row's
    // lParam and as the picker's result.
    template <class T>
    static LONG Saved(T *item)
    {
        LONG oid = 0;
        EXPECT_EQ(item->Save(), S_OK);
        EXPECT_EQ(item->get_Oid(&oid), S_OK);
        return oid;
    }
};

TEST_F(PimPicker, AppointmentsEndingAtOrAfterTheChosenMomentAreListed)
{
    // With the filter at 14:30:00, the appointment that ends at exactly 14:30:00 stays, the one
    // that ends at 14:29:59 goes, and the one from 13:00 to 15:00 stays because its end counts and
    // not its start.
    const SYSTEMTIME moment = At(2026, 3, 5, 14, 30);
    const LONG atMoment = AddAppointment(u"Ends at the moment", At(2026, 3, 5, 14), moment);
    AddAppointment(u"Ends a second earlier", At(2026, 3, 5, 14), At(2026, 3, 5, 14, 29, 59));
    const LONG spanning = AddAppointment(u"Spans the moment", At(2026, 3, 5, 13), At(2026, 3, 5, 15));
    // Over before the clock's 2 March, so it is missing from the opening list already and shows
    // that the tab filters before anything is entered.
    AddAppointment(u"Over yesterday", At(2026, 3, 1, 9), At(2026, 3, 1, 10));

    std::vector<std::u16string> opened, filtered;
    std::vector<AUTO_LIST_ITEM> rows;
    std::u16string endTime;
    SYSTEMTIME shownDay{}, shownTime{};
    bool timeVisible = false;
    // 7 is neither TRUE nor FALSE, so a flag that the picker did not write can be told from one
    // that it did.
    BOOL isTask = 7;
    Choose({[&](const AUTO_MODAL &modal) {
                HWND page = CurrentPage(modal.hwnd);
                opened = Subjects(ListOf(modal.hwnd));
                SendDlgItemMessageW(page, IDC_PIM_DATE, DTM_GETSYSTEMTIME, 0, LPARAM(&shownDay));
                SendDlgItemMessageW(page, IDC_PIM_TIME, DTM_GETSYSTEMTIME, 0, LPARAM(&shownTime));
                timeVisible = IsWindowVisible(GetDlgItem(page, IDC_PIM_TIME));
                // Entering the two values does not filter yet; the next step checks that the
                // pickers took them and clicks the button.
                Auto_DateTimeEnter(GetDlgItem(page, IDC_PIM_DATE), moment);
                Auto_DateTimeEnter(GetDlgItem(page, IDC_PIM_TIME), moment);
                return Wait();
            },
            [&](const AUTO_MODAL &modal) { return Apply(modal.hwnd, moment); },
            [&](const AUTO_MODAL &modal) {
                rows = Auto_ListGetItems(ListOf(modal.hwnd));
                filtered = Subjects(ListOf(modal.hwnd));
                endTime = TimeText(ListOf(modal.hwnd), 0);
                return Press(IDCANCEL);
            }},
           &isTask);

    // The tab opens on the current moment.
    EXPECT_EQ(shownDay.wDay, m_now.wDay);
    EXPECT_EQ(shownTime.wHour, m_now.wHour);
    EXPECT_TRUE(timeVisible);
    // The rows stand in the order the items were added. They are sorted neither by start nor by
    // end: the last one starts at 13:00, before the other two.
    EXPECT_EQ(opened, (std::vector<std::u16string>{u"Ends at the moment", u"Ends a second earlier",
                                                   u"Spans the moment"}));
    EXPECT_EQ(filtered, (std::vector<std::u16string>{u"Ends at the moment", u"Spans the moment"}));
    // Fatal, because the lines below index into rows.
    ASSERT_EQ(rows.size(), 2u);
    // A row carries its item's id in lParam, which ties the row to the stored item even if two
    // subjects were alike.
    EXPECT_EQ(rows[0].lParam, atMoment);
    EXPECT_EQ(rows[1].lParam, spanning);
    ASSERT_EQ(rows[0].texts.size(), 2u) << "the subject over the end time";
    EXPECT_EQ(endTime, u"2:30 PM Thursday, March 05, 2026") << "the end time, without seconds";
    EXPECT_EQ(isTask, 7) << "a cancel leaves the flag";
}

TEST_F(PimPicker, TasksAreListedByTheirStartDayWithTheTimePickerHidden)
{
    // The filter is midnight of 9 March. A start at 18:00 that day is later and stays, 23:59 on
    // the 8th is one minute short and goes, and the 16th stays. The task from 23 February is
    // before the clock's day and is missing from the start.
    const SYSTEMTIME day = At(2026, 3, 9);
    const LONG late = AddTask(u"Starts late that day", At(2026, 3, 9, 18), At(2026, 3, 12));
    AddTask(u"Starts the day before", At(2026, 3, 8, 23, 59), At(2026, 3, 12));
    const LONG after = AddTask(u"Starts a week later", At(2026, 3, 16), At(2026, 3, 20));
    AddTask(u"Started last week", At(2026, 2, 23), At(2026, 2, 27));

    std::vector<std::u16string> opened, filtered;
    std::vector<AUTO_LIST_ITEM> rows;
    std::u16string dueDate;
    bool timeVisible = true;
    // Starts as FALSE, so the TRUE expected below must have been written by the picker.
    BOOL isTask = 0;
    const LONG chosen =
        Choose({[&](const AUTO_MODAL &modal) { return TapTab(modal.hwnd, 1); },
                [&](const AUTO_MODAL &modal) {
                    HWND page = CurrentPage(modal.hwnd);
                    opened = Subjects(ListOf(modal.hwnd));
                    // Read after the tab change of the first step; before it, this would be the
                    // appointment page's time picker.
                    timeVisible = IsWindowVisible(GetDlgItem(page, IDC_PIM_TIME));
                    Auto_DateTimeEnter(GetDlgItem(page, IDC_PIM_DATE), day);
                    return Wait();
                },
                [&](const AUTO_MODAL &modal) { return Apply(modal.hwnd, day); },
                [&](const AUTO_MODAL &modal) {
                    rows = Auto_ListGetItems(ListOf(modal.hwnd));
                    filtered = Subjects(ListOf(modal.hwnd));
                    dueDate = TimeText(ListOf(modal.hwnd), 0);
                    // Row 0 of the filtered list is the task that starts at 18:00; accepting comes
                    // as a step of its own.
                    return TapRow(modal.hwnd, 0);
                },
                [&](const AUTO_MODAL &) { return Press(IDOK); }},
               &isTask);

    // Today's midnight is the first filter: everything from today on.
    EXPECT_EQ(opened, (std::vector<std::u16string>{u"Starts late that day", u"Starts the day before",
                                                   u"Starts a week later"}));
    EXPECT_FALSE(timeVisible);
    EXPECT_EQ(filtered, (std::vector<std::u16string>{u"Starts late that day", u"Starts a week later"}));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].lParam, after);
    // One text shows here, yet TimeText still finds the due date in sub-item 1: the row holds more
    // than it draws.
    EXPECT_EQ(rows[0].texts, std::vector<std::u16string>{u"Starts late that day"}) << "the subject alone shows";
    // The due date was set without a time, so it reads as midnight, 12:00 AM.
    EXPECT_EQ(dueDate, u"12:00 AM Thursday, March 12, 2026") << "the due date";
    EXPECT_EQ(chosen, late);
    EXPECT_EQ(isTask, TRUE);
}

TEST_F(PimPicker, TheCurrentTabDecidesTheResult)
{
    const LONG meeting = AddAppointment(u"Meeting", At(2026, 3, 3, 9), At(2026, 3, 3, 10));
    const LONG report = AddTask(u"Report", At(2026, 3, 4), At(2026, 3, 6));

    // One run of the picker: what is tapped in which order, the button that ends it, and the
    // result and flag it must give.
    struct Case {
        const char *what;
        std::vector<int> tabsAndRows;  // a tab is -1 - index, a row its index
        int button;
        LONG result;
        BOOL isTask;
    };
    // A selected row counts when its own tab is in front at OK; a row left behind on the other tab
    // gives 0. The flag is FALSE just for the accepted appointment, and an accept without a result
    // sets TRUE. A cancel leaves the 7.
    const Case cases[] = {
        {"appointment row", {0}, IDOK, meeting, FALSE},
        {"task row", {-2, 0}, IDOK, report, TRUE},
        {"appointment row, accepted from the task tab", {0, -2}, IDOK, 0, TRUE},
        {"nothing selected", {}, IDOK, 0, TRUE},
        {"task row, back on the appointment tab", {-2, 0, -1}, IDOK, 0, TRUE},
        {"cancelled", {0}, IDCANCEL, 0, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Drops what the previous case registered, so its steps can't answer this case's sheet.
        Auto_ClearResponders();
        std::vector<Step> steps;
        for (int action : c.tabsAndRows)
            steps.push_back([action](const AUTO_MODAL &modal) {
                // Undoes the coding of the table: -2 gives -1 - (-2) = 1, the task tab, and -1
                // gives tab 0. The action is captured by value because the loop variable is gone
                // when the step runs.
                return action < 0 ? TapTab(modal.hwnd, -1 - action) : TapRow(modal.hwnd, action);
            });
        LONG counted = 0;
        steps.push_back([&counted, &c](const AUTO_MODAL &) {
            // Has to be read while the sheet is open; once Choose is back the count is expected to
            // be 0 again.
            counted = QVR_Global::GetGlobal()->m_nModalDialogs;
            return Press(c.button);
        });
        BOOL isTask = 7;
        EXPECT_EQ(Choose(steps, &isTask), c.result);
        EXPECT_EQ(isTask, c.isTask);
        EXPECT_EQ(counted, 1) << "the sheet counts as an open modal dialog";
        EXPECT_EQ(QVR_Global::GetGlobal()->m_nModalDialogs, 0);
    }
}

TEST_F(PimPicker, TheFormsCloseRequestCancelsThePicker)
{
    AddAppointment(u"Meeting", At(2026, 3, 3, 9), At(2026, 3, 3, 10));
    HWND sheet = nullptr;
    BOOL isTask = 7;
    // A row is selected first, so a result of 0 shows that the close request drops the selection
    // and does not accept it.
    const LONG chosen = Choose({[&](const AUTO_MODAL &modal) { return TapRow(modal.hwnd, 0); },
                                [&](const AUTO_MODAL &modal) {
                                    sheet = modal.hwnd;
                                    SendMessageW(modal.hwnd, WM_MMS_CLOSE, 0, 0);
                                    // No button is pressed: the message alone must end the sheet,
                                    // otherwise Choose would not come back.
                                    return Wait();
                                }},
                               &isTask);
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(isTask, 7);
    EXPECT_FALSE(IsWindow(sheet));
    // Fatal, because back() on an empty list is undefined.
    ASSERT_FALSE(FormEvents().empty());
    EXPECT_EQ(FormEvents().back(), (form_dialogs::ActiveEvent{0, 0})) << "the form heard that it went";

    // No steps are queued for this call; without a parent it has to return at once and leave the
    // flag alone.
    EXPECT_EQ(PimItem_Choose(nullptr, &isTask), 0) << "no parent window";
    EXPECT_EQ(isTask, 7);
}

TEST_F(PimPicker, WithoutTheStoreBothTabsAreEmpty)
{
    // The items are saved while the store is still attached, so the empty lists come from the
    // missing store and not from an empty calendar.
    AddAppointment(u"Meeting", At(2026, 3, 3, 9), At(2026, 3, 3, 10));
    AddTask(u"Report", At(2026, 3, 4), At(2026, 3, 6));
    Forms_SetMMSGlobal(nullptr);
    // Both start at 1, so a step that did not run fails the comparison with 0.
    size_t appointmentRows = 1, taskRows = 1;
    BOOL isTask = 7;
    const LONG chosen = Choose({[&](const AUTO_MODAL &modal) {
                                    appointmentRows = Auto_ListGetItems(ListOf(modal.hwnd)).size();
                                    return TapTab(modal.hwnd, 1);
                                },
                                [&](const AUTO_MODAL &modal) {
                                    taskRows = Auto_ListGetItems(ListOf(modal.hwnd)).size();
                                    return Press(IDOK);
                                }},
                               &isTask);
    EXPECT_EQ(appointmentRows, 0u);
    EXPECT_EQ(taskRows, 0u);
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(isTask, TRUE) << "accepted without a selection";
}

// The rows' height comes from each tab's image list, scaled to the screen.
TEST_F(PimPicker, RowsAreScaledAndLongSubjectsAreReadWhole)
{
    // Longer than a usual fixed text buffer, so a read through one would come back short of 300.
    const std::u16string longSubject(300, u'x');
    AddAppointment(longSubject, At(2026, 3, 3, 9), At(2026, 3, 3, 10));
    AddTask(u"Report", At(2026, 3, 4), At(2026, 3, 6));

    for (int dpi : {96, 192}) {
        SCOPED_TRACE(dpi);
        // 96 gives a screen of 240 x 320, 192 one of 480 x 640: the same layout at twice the
        // pixels.
        Auto_SetScreen(240 * dpi / 96, 320 * dpi / 96, dpi);
        // Zeroed after the screen change and before a window is made, so that the sizes are worked
        // out for the new resolution.
        g_nDpiX = g_nDpiY = 0;
        LONG appointmentOid = 0, taskOid = 0;
        // The pages are made by hand, not through PimItem_Choose, so that the steps can reach
        // their lists and GetItemText. They are declared before the sheet and so outlive it.
        CAppointmentListPage appointments(&appointmentOid, IDS_PIM_PICKER_APPOINTMENTS, IDD_PIM_LIST);
        CTaskListPage tasks(&taskOid, IDS_PIM_PICKER_TASKS, IDD_PIM_LIST);
        CPropertySheet sheet(IDS_PIM_PICKER_CAPTION, Form(), 0);
        sheet.AddPage(&appointments);
        sheet.AddPage(&tasks);
        int appointmentRow = 0, taskRow = 0, length = 0;
        CString read;
        Auto_ClearResponders();
        Steps({[&](const AUTO_MODAL &modal) {
                   const auto rows = Auto_ListGetItems(appointments.m_hList);
                   if (!rows.empty())
                       appointmentRow = rows[0].screen.bottom - rows[0].screen.top;
                   length = appointments.GetItemText(appointments.m_hList, 0, 0, &read);
                   return TapTab(modal.hwnd, 1);
               },
               [&](const AUTO_MODAL &) {
                   const auto rows = Auto_ListGetItems(tasks.m_hList);
                   if (!rows.empty())
                       taskRow = rows[0].screen.bottom - rows[0].screen.top;
                   return Press(IDCANCEL);
               }});
        // 2 is IDCANCEL, the button of the last step.
        EXPECT_EQ(sheet.DoModal(), 2);
        EXPECT_EQ(appointmentRow, 40 * dpi / 96);
        EXPECT_EQ(taskRow, 20 * dpi / 96);
        EXPECT_EQ(length, 300);
        EXPECT_EQ(S(read), longSubject);
    }
}

// The screen's rows inside r where at least half the pixels are of the
// colour; the tab strip is the only wide band of the button face.
std::vector<int> RowsOfColour(const RECT &r, COLORREF colour)
{
    std::vector<int> rows;
    // Looks at one strip of one pixel's height at a time. Doubling the count avoids a fraction: in
    // a row 240 wide, 120 pixels are enough and 119 are not.
    for (int y = r.top; y < r.bottom; ++y)
        if (CountOnScreen(colour, RECT{r.left, y, r.right, y + 1}) * 2 >= r.right - r.left)
            rows.push_back(y);
    return rows;
}

TEST_F(PimPicker, TheAppointmentTabOnBothScreens)
{
    AddAppointment(u"Dentist", At(2026, 3, 3, 9), At(2026, 3, 3, 9, 45));
    AddAppointment(u"Team meeting about the spring release plans", At(2026, 3, 4, 13), At(2026, 3, 4, 14));
    AddAppointment(u"Dinner with Ann", At(2026, 3, 6, 19), At(2026, 3, 6, 22));
    for (const auto &[width, height] : {std::pair{240, 320}, std::pair{320, 240}}) {
        SCOPED_TRACE(width);
        Auto_SetScreen(width, height, 96);
        g_nDpiX = g_nDpiY = 0;
        const std::string png = testing::TempDir() + "pim_picker_" + std::to_string(width) + "x" +
                                std::to_string(height) + ".png";
        RECT sheetRect{}, listRect{}, tabsRect{}, selectedRow{};
        int highlight = 0;
        std::vector<int> strip;
        BOOL isTask = 7;
        Auto_ClearResponders();
        // The tap and the screenshot are separate steps, so the selection is drawn before the
        // pixels are counted.
        Choose({[&](const AUTO_MODAL &modal) { return TapRow(modal.hwnd, 1); },
                [&](const AUTO_MODAL &modal) {
                    HWND list = ListOf(modal.hwnd);
                    EXPECT_TRUE(Auto_SaveScreenshot(png.c_str()));
                    sheetRect = Auto_GetRect(modal.hwnd);
                    listRect = Auto_GetRect(list);
                    tabsRect = Auto_GetRect(Tabs(modal.hwnd));
                    const auto rows = Auto_ListGetItems(list);
                    // With another number of rows the rectangle stays empty; highlight and area
                    // are then both 0 and the check for more than half fails.
                    if (rows.size() == 3)
                        selectedRow = rows[1].screen;
                    highlight = CountOnScreen(GetSysColor(COLOR_HIGHLIGHT), selectedRow);
                    strip = RowsOfColour(sheetRect, GetSysColor(COLOR_BTNFACE));
                    return Press(IDCANCEL);
                }},
               &isTask);
        // Asks the host's image tool for format and size, which proves that the file is a real
        // picture of the whole screen.
        EXPECT_EQ(HostOutput("/usr/bin/identify -format '%m %wx%h' '" + png + "'"),
                  "PNG " + std::to_string(width) + "x" + std::to_string(height));
        EXPECT_EQ(sheetRect.right - sheetRect.left, width);
        EXPECT_EQ(listRect.left, sheetRect.left + 1) << "the list spans the page";
        EXPECT_GT(highlight, (selectedRow.right - selectedRow.left) * (selectedRow.bottom - selectedRow.top) / 2)
            << "the tapped row is highlighted";
        // Fatal, because front() and back() are used on it below.
        ASSERT_FALSE(strip.empty()) << "no tab strip on the screen";
        EXPECT_GE(strip.front(), listRect.bottom) << "the tabs lie below the list";
        EXPECT_GE(strip.front(), tabsRect.top);
        EXPECT_LE(strip.back(), tabsRect.bottom);
    }
}

// Time_IsNotBefore(a, b) is the question whether a is at or after b. Equal times count as yes, and
// a null pointer on either side gives FALSE.
TEST(PimTimes, TheLaterOrEqualTimeIsNotBefore)
{
    const SYSTEMTIME noon = At(2026, 3, 5, 12);
    const SYSTEMTIME second = At(2026, 3, 5, 12, 0, 1);
    SYSTEMTIME milli = noon;
    // One millisecond after noon: noon is before it, so the comparison must go down to the last
    // field and not stop at the seconds.
    milli.wMilliseconds = 1;
    const SYSTEMTIME none{};
    // Holds pointers and not values, so that a missing time can be a case too.
    struct Case {
        const SYSTEMTIME *a;
        const SYSTEMTIME *b;
        BOOL notBefore;
    } cases[] = {
        {&noon, &noon, TRUE},     {&second, &noon, TRUE}, {&noon, &second, FALSE}, {&noon, &milli, FALSE},
        {nullptr, &noon, FALSE},  {&noon, nullptr, FALSE},
        // An item without a date is never later than a real filter.
        {&none, &noon, FALSE},    {&noon, &none, TRUE},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Time_IsNotBefore(cases[i].a, cases[i].b), cases[i].notBefore);
    }
}

}  // namespace pim_picker_test
