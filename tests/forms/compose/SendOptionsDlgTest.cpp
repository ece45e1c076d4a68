// The sending options and the message options of a message: the choice
// lists, the two times checked against each other and pushing each other on,
// the class that takes the reports away, hidden option groups, the user's
// defaults, the four template pairs, scrolling, a close from the form, and
// both dialogs opened from the compose window.
#include <filesystem>
#include <string>
#include <vector>

#include "ComposeModelFixture.h"
#include "ComposeWindowFixture.h"
#include "SlideHostWindow.h"
#include "core/files/RegUtils.h"
#include "core/net/MessageTime.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsTables.h"
#include "forms/compose/MsgOptionsDlg.h"
#include "forms/compose/SendOptionsDlg.h"
#include "forms/toolkit/FormSettings.h"
#include "platform/automation.h"
#include "platform/commctrl.h"
#include "platform/testing.h"
#include "resources/tessaly_res.h"
#include "store/MsgProps.h"
#include "store/SendDefaults.h"

namespace send_options_test {

using slide_host::AddDialogSteps;
using slide_host::ComboChoiceSteps;
using slide_host::CSlideHostWindow;
using slide_host::DialogStep;

constexpr DWORD kHour = 3600;
constexpr DWORD kDay = 86400;
// SYSTEMTIME lists the day of the week before the day, so this reads Thursday (4), 14 May 2026,
// 09:00:00 UTC. It falls on a whole minute, which matters because PickerSeconds drops the seconds.
constexpr SYSTEMTIME kNowUtc{2026, 5, 4, 14, 9, 0, 0, 0};

// Reads the texts in list order, so a test can check the sorting as well as the wording. An empty
// list, or a failed count of CB_ERR (-1), gives an empty vector because the loop never starts.
std::vector<std::u16string> OptionItems(HWND combo)
{
    std::vector<std::u16string> items;
    const int count = int(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // CB_GETLBTEXT is told no buffer size, so an item's text must fit in 63 characters and the
        // terminating null.
        WCHAR text[64] = {};
        SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
        items.push_back(text);
    }
    return items;
}

// Gives the zero-based index, or CB_ERR (-1) when nothing is selected. Tests that start their
// variable at -1 or -2 do so to notice a step that never ran.
int Selection(HWND dialog, int combo)
{
    return int(SendDlgItemMessageW(dialog, combo, CB_GETCURSEL, 0, 0));
}

bool Checked(HWND dialog, int id)
{
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

bool Enabled(HWND dialog, int id)
{
    return IsWindowEnabled(GetDlgItem(dialog, id));
}

// IsWindowVisible also takes the parents into account, so this holds only while the dialog itself
// is visible. A control missing from the template reads as false too; where absence matters,
// compare GetDlgItem with nullptr instead.
bool Shown(HWND dialog, int id)
{
    return IsWindowVisible(GetDlgItem(dialog, id));
}

RECT ScreenRect(HWND dialog, int id)
{
    return Auto_GetRect(GetDlgItem(dialog, id));
}

// "Expiration1", ... or "DeliveryTime1", ... and their count.
void SaveChoices(int listId, int countId, const std::vector<DWORD> &values)
{
    const SETTING_NUMBERED_LIST *list = Setting_FindNumberedList(listId);
    // A failed ASSERT leaves only this helper, not the test that called it. The test is marked as
    // failed but runs on with whatever was written so far.
    ASSERT_NE(list, nullptr);
    for (size_t i = 0; i < values.size(); ++i) {
        CString name;
        // The value names count from 1 while the vector counts from 0: the first choice goes under
        // the list's name followed by 1.
        name.Format(u"%s%d", list->valueName, int(i + 1));
        ASSERT_TRUE(Reg_WriteDword(list->keyPath, name, values[i], FALSE, HKEY_LOCAL_MACHINE));
    }
    // The count is what bounds the list. Entries left by an earlier, longer list are not deleted,
    // so it has to be written with every change.
    ASSERT_TRUE(Config_SetDword(countId, DWORD(values.size()), FALSE));
}

void SaveExpiryChoices(const std::vector<DWORD> &values)
{
    SaveChoices(SETTING_NUMBERED_EXPIRATION, SETTING_DWORD_EXPIRATION_COUNT, values);
}

void SaveDeliveryChoices(const std::vector<DWORD> &values)
{
    SaveChoices(SETTING_NUMBERED_DELIVERY_TIME, SETTING_DWORD_DELIVERY_TIME_COUNT, values);
}

// TRUE gives a group a date picker and a time picker, FALSE a choice list. The settings pick the
// dialog's template, so call this before Run, not from a step.
void SaveModes(BOOL expiryAbsolute, BOOL deliveryAbsolute)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SEND_EXPIRE_TIME_IN_ABSOLUTE, expiryAbsolute, FALSE));
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SEND_DELIVERY_TIME_IN_ABSOLUTE, deliveryAbsolute, FALSE));
}

// Local seconds of a wall time, as the dialogs count them.
DWORD Seconds(WORD year, WORD month, WORD day, WORD hour, WORD minute)
{
    // The third field is the day of the week, left at 0; the day of the month is the fourth.
    // Swapping the two would still compile.
    const SYSTEMTIME time{year, month, 0, day, hour, minute, 0, 0};
    return Time_SystemTimeToSeconds(&time, nullptr);
}

// The conversion hands over an allocated SYSTEMTIME, which the unique_ptr frees here. A null
// result becomes an all-zero time instead of being dereferenced.
SYSTEMTIME TimeOf(DWORD seconds)
{
    std::unique_ptr<SYSTEMTIME> time(Time_SecondsToSystemTime(seconds, nullptr));
    return time ? *time : SYSTEMTIME{};
}

// Puts one moment together from two controls: year, month and day from the date picker, hour and
// minute from the time picker. Seconds are set to zero, so the result equals an entered time only
// if that time was on a whole minute.
DWORD PickerSeconds(HWND dialog, int dateId, int timeId)
{
    SYSTEMTIME day{}, clock{};
    SendDlgItemMessageW(dialog, dateId, DTM_GETSYSTEMTIME, 0, LPARAM(&day));
    SendDlgItemMessageW(dialog, timeId, DTM_GETSYSTEMTIME, 0, LPARAM(&clock));
    day.wHour = clock.wHour;
    day.wMinute = clock.wMinute;
    day.wSecond = 0;
    return Time_SystemTimeToSeconds(&day, nullptr);
}

// The step only triggers the command and then answers Wait with 0. The value Run returns, such as
// IDOK or IDCANCEL, therefore comes from the dialog's own handling of the command, not from the
// step.
DialogStep Choose(int command)
{
    return [command](const AUTO_MODAL &modal) {
        EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, command)) << command;
        return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
    };
}

DialogStep Click(int id)
{
    return [id](const AUTO_MODAL &modal) {
        EXPECT_TRUE(Auto_Click(GetDlgItem(modal.hwnd, id))) << id;
        return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
    };
}

// The date and then the time of a pair of pickers, typed as a person types.
DialogStep Enter(int dateId, int timeId, DWORD seconds)
{
    // Captures by value, because the step runs long after Enter has returned. Both pickers get the
    // same complete time, and each uses its own part of it.
    return [=](const AUTO_MODAL &modal) {
        const SYSTEMTIME time = TimeOf(seconds);
        Auto_DateTimeEnter(GetDlgItem(modal.hwnd, dateId), time);
        Auto_DateTimeEnter(GetDlgItem(modal.hwnd, timeId), time);
        return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
    };
}

// Wraps a check that must happen while the dialog is open. The callers capture their locals by
// reference, which holds because the steps run inside Run, before those locals go out of scope. An
// ASSERT inside the callback leaves only the callback.
DialogStep Look(std::function<void(HWND)> look)
{
    return [look](const AUTO_MODAL &modal) {
        look(modal.hwnd);
        return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
    };
}

// Works on a copy of the steps and returns it, so the caller has to assign the result; calling it
// alone adds nothing.
std::vector<DialogStep> Then(std::vector<DialogStep> steps, const std::vector<DialogStep> &more)
{
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
}


// Drives both dialogs over a host window against one message. A test sets the message with
// ChangeOptions and the settings with the Save helpers, passes its steps to Run, which blocks
// until the dialog ends, and then reads the outcome through Options and BoxTexts.
class SendOptions : public ComposeModelTest {
protected:
    void SetUp() override
    {
        ComposeModelTest::SetUp();
        // The clock is set before the host window and any dialog exist, so times taken from the
        // current moment start from the same point in every test.
        Test_DriveClock(kNowUtc);
        m_host = std::make_unique<CSlideHostWindow>();
        // Message boxes are answered by m_boxAnswer and noted; the dialogs
        // themselves pass to the steps.
        Auto_AddResponder([this](const AUTO_MODAL &modal) {
            if (modal.kind != AUTO_MODAL_MESSAGEBOX)
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            m_boxes.push_back(modal);
            // m_boxAnswer is read when the box appears, not when the responder is added. A step
            // may therefore change it between two boxes of the same run.
            return AUTO_ANSWER{AUTO_REPLY::Answered, m_boxAnswer};
        });
    }
    void TearDown() override
    {
        // The host window goes first, while everything the base fixture set up is still there.
        m_host.reset();
        ComposeModelTest::TearDown();
    }

    // Reads the message afresh on each call, so a check after Run sees what the dialog stored and
    // not an earlier copy.
    MMS_SEND_OPTIONS Options() const
    {
        MMS_SEND_OPTIONS options{};
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. On failure the zeroed options are returned.
        EXPECT_TRUE(m_message->GetSendOptions(&options));
        return options;
    }
    template <class Change>
    void ChangeOptions(Change change)
    {
        // Starts from the stored options, so the fields a test does not mention keep their values
        // from the message or from an earlier run in the same test.
        MMS_SEND_OPTIONS options = Options();
        change(options);
        ASSERT_TRUE(m_message->SetSendOptions(&options));
    }
    // Runs the short (full false) or the full dialog through the steps.
    int Run(bool full, std::vector<DialogStep> steps)
    {
        // The steps must be registered before the dialog opens: the Show call below returns only
        // once the dialog has ended, and the steps are what ends it.
        const DWORD id = AddDialogSteps(std::move(steps));
        const int result =
            full ? MsgOptions_Show(m_host->Hwnd(), m_message.get()) : SendOptions_Show(m_host->Hwnd(), m_message.get());
        // Takes the steps out again so that a second Run in the same test does not meet leftovers
        // of the first.
        Auto_RemoveResponder(id);
        return result;
    }
    std::vector<std::u16string> BoxTexts() const
    {
        std::vector<std::u16string> texts;
        for (const AUTO_MODAL &box : m_boxes)
            texts.push_back(box.text);
        return texts;
    }

    std::unique_ptr<CSlideHostWindow> m_host;
    // IDOK suits the notice about clashing times. Tests that tick the hide-sender box set IDYES or
    // IDNO, because that box asks a question.
    int m_boxAnswer = IDOK;
};

TEST_F(SendOptions, EmptyListsStoreNoExpiryAndImmediateDelivery)
{
    for (bool full : {false, true}) {
        // No choices are saved in this test, so both lists are empty. The message starts with
        // values other than zero, so the zeros checked afterwards must have been written by Done.
        ChangeOptions([](MMS_SEND_OPTIONS &o) {
            o.expiry = 2 * kHour;
            o.deliveryTime = kHour;
        });
        int expiryItems = -1, deliveryItems = -1;
        EXPECT_EQ(Run(full, {Look([&](HWND dialog) {
                                 expiryItems = int(SendDlgItemMessageW(dialog, IDC_SENDOPT_EXPIRY, CB_GETCOUNT, 0, 0));
                                 deliveryItems =
                                     int(SendDlgItemMessageW(dialog, IDC_SENDOPT_DELIVERY, CB_GETCOUNT, 0, 0));
                             }),
                             Choose(IDM_SENDOPT_DONE)}),
                  IDOK)
            << full;
        EXPECT_EQ(expiryItems, 0);
        EXPECT_EQ(deliveryItems, 0);
        EXPECT_EQ(Options().expiry, 0u) << full;
        EXPECT_EQ(Options().deliveryTime, 0u) << full;
        EXPECT_EQ(Options().expiryAbsolute, 0u);
    }
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(SendOptions, ChoicesAreHoursInOrderWithNoneLastAndSelectTheFirstNotBelow)
{
    // The choices are saved out of order, with 0 in the middle, to show that the dialog sorts
    // them: one hour, 24 hours, then 0 as the item for no expiry.
    SaveExpiryChoices({kDay, 0, kHour});
    SaveDeliveryChoices({0, 2 * kHour});
    // The selection is the first item not below the message's expiry. The last case stores 1007200
    // as a point in time with the date 1000000, which leaves 7200 seconds; one hour is too short,
    // so the 24-hour item at index 1 is selected, just as for a relative two hours.
    const struct {
        DWORD expiry;
        BOOL absolute;
        DWORD date;
        int selected;
    } cases[] = {
        {2 * kHour, FALSE, 0, 1},            // the first choice not below two hours: a day
        {kHour, FALSE, 0, 0},                //
        {0, FALSE, 0, 2},                    // none: the last item
        {2 * kDay, FALSE, 0, 2},             // longer than any choice
        {1000000 + 7200, TRUE, 1000000, 1},  // a point in time counts from the date
    };
    for (const auto &c : cases) {
        ChangeOptions([&](MMS_SEND_OPTIONS &o) {
            o.expiry = c.expiry;
            o.expiryAbsolute = c.absolute;
            o.date = c.date;
        });
        std::vector<std::u16string> expiries, deliveries;
        // -2 can come from neither a selection nor CB_ERR (-1), so a step that did not run cannot
        // pass for an empty selection.
        int selected = -2;
        EXPECT_EQ(Run(false, {Look([&](HWND dialog) {
                                  expiries = OptionItems(GetDlgItem(dialog, IDC_SENDOPT_EXPIRY));
                                  deliveries = OptionItems(GetDlgItem(dialog, IDC_SENDOPT_DELIVERY));
                                  selected = Selection(dialog, IDC_SENDOPT_EXPIRY);
                              }),
                              Choose(IDM_SENDOPT_CANCEL)}),
                  IDCANCEL);
        EXPECT_EQ(expiries,
                  (std::vector<std::u16string>{u"1 " + Text(IDS_SENDOPT_HOUR), u"24 " + Text(IDS_SENDOPT_HOURS),
                                               Text(IDS_SENDOPT_NEVER_EXPIRES)}));
        EXPECT_EQ(deliveries,
                  (std::vector<std::u16string>{u"2 " + Text(IDS_SENDOPT_HOURS), Text(IDS_SENDOPT_IMMEDIATELY)}));
        EXPECT_EQ(selected, c.selected) << c.expiry;
        EXPECT_EQ(Options().expiry, c.expiry) << "Cancel writes nothing";
    }
}

TEST_F(SendOptions, DeliveryNotBeforeExpiryIsRefusedOnlyWhenBothAreInOneMode)
{
    // One hour of life against a delivery after two hours: the message would expire before it was
    // delivered. Both are relative here, so Done can compare 3600 with 7200 directly and refuses.
    SaveExpiryChoices({kHour});
    SaveDeliveryChoices({2 * kHour});
    ChangeOptions([](MMS_SEND_OPTIONS &o) {
        o.expiry = kHour;
        o.deliveryTime = 2 * kHour;
        // The report serves as a marker. A step ticks it before Done, so if the refused Done had
        // stored anything, it would read 1 afterwards.
        o.deliveryReport = 0;
    });
    bool stayed = false;
    EXPECT_EQ(Run(false, {Click(IDC_SENDOPT_DELIVERY_REPORT), Choose(IDM_SENDOPT_DONE),
                          Look([&](HWND dialog) { stayed = IsWindowVisible(dialog); }), Choose(IDM_SENDOPT_CANCEL)}),
              IDCANCEL);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(IDS_SENDOPT_TIMES_CLASH)});
    EXPECT_EQ(Options().deliveryReport, 0u) << "nothing stored";

    // A point in time for the delivery against a relative expiry is for the
    // network to judge.
    m_boxes.clear();
    // The expiry remains a span from the choice list, while the delivery becomes a date and a
    // time. The same one hour and two hours as before now pass without a box.
    SaveModes(FALSE, TRUE);
    const DWORD delivery = Msg_GetLocalSeconds() + 2 * kHour;
    ChangeOptions([&](MMS_SEND_OPTIONS &o) { o.deliveryTime = delivery; });
    EXPECT_EQ(Run(false, {Choose(IDM_SENDOPT_DONE)}), IDOK);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(Options().deliveryTime, delivery);
    EXPECT_EQ(Options().deliveryTimeAbsolute, 1u);
    EXPECT_EQ(Options().expiry, kHour);
    EXPECT_EQ(Options().expiryAbsolute, 0u);
}

TEST_F(SendOptions, TheAutomaticClassTakesTheReportsAwayAndAnotherGivesThemBack)
{
    ChangeOptions([](MMS_SEND_OPTIONS &o) {
        o.mmsClass = 128;
        o.deliveryReport = 1;
        o.readReport = 1;
    });
    // Each flag starts at the opposite of what is expected, so a step that never runs fails the
    // test.
    bool checkedBefore = false, checkedAuto = true, enabledAuto = true, enabledAgain = false;
    std::vector<DialogStep> steps = {Look([&](HWND dialog) {
        checkedBefore = Checked(dialog, IDC_SENDOPT_DELIVERY_REPORT) && Checked(dialog, IDC_SENDOPT_READ_REPORT);
    })};
    // The list holds the classes from 128 upwards, so index 3 is 131, the automatic class, and
    // index 2 further down is 130.
    steps = Then(steps, ComboChoiceSteps(IDC_SENDOPT_CLASS, 3));
    steps.push_back(Look([&](HWND dialog) {
        // Joined with "or", so a single box still ticked or still enabled is enough to fail the
        // checks below. The steps before and after use "and", where both boxes must agree.
        checkedAuto = Checked(dialog, IDC_SENDOPT_DELIVERY_REPORT) || Checked(dialog, IDC_SENDOPT_READ_REPORT);
        enabledAuto = Enabled(dialog, IDC_SENDOPT_DELIVERY_REPORT) || Enabled(dialog, IDC_SENDOPT_READ_REPORT);
    }));
    steps = Then(steps, ComboChoiceSteps(IDC_SENDOPT_CLASS, 2));
    steps.push_back(Look([&](HWND dialog) {
        enabledAgain = Enabled(dialog, IDC_SENDOPT_DELIVERY_REPORT) && Enabled(dialog, IDC_SENDOPT_READ_REPORT);
    }));
    steps.push_back(Choose(IDM_SENDOPT_DONE));
    EXPECT_EQ(Run(true, std::move(steps)), IDOK);
    EXPECT_TRUE(checkedBefore);
    EXPECT_FALSE(checkedAuto);
    EXPECT_FALSE(enabledAuto);
    EXPECT_TRUE(enabledAgain);
    EXPECT_EQ(Options().mmsClass, 130);
    // Leaving the automatic class enables the boxes again but does not bring back their ticks.
    // Both reports were 1 at the start and are stored as 0.
    EXPECT_EQ(Options().deliveryReport, 0u);
    EXPECT_EQ(Options().readReport, 0u);

    // A message of the automatic class opens with the reports taken away.
    ChangeOptions([](MMS_SEND_OPTIONS &o) {
        // The message asks for a delivery report, so an unticked box can only be the work of the
        // class. This covers the path where the class is already set on opening and no choice is
        // made in the list.
        o.mmsClass = 131;
        o.deliveryReport = 1;
    });
    bool enabled = true, checked = true;
    EXPECT_EQ(Run(true, {Look([&](HWND dialog) {
                             enabled = Enabled(dialog, IDC_SENDOPT_DELIVERY_REPORT);
                             checked = Checked(dialog, IDC_SENDOPT_DELIVERY_REPORT);
                         }),
                         Choose(IDM_SENDOPT_CANCEL)}),
              IDCANCEL);
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(checked);
}

TEST_F(SendOptions, AHiddenGroupLetsTheRowsBelowMoveUpIntoItsPlace)
{
    // The short relative dialog, and the full one with points in time, whose
    // expiry group is a box over a date and a time.
    const struct {
        bool full;
        BOOL absolute;
        // The topmost control of the group has to come first, because its top edge is taken as the
        // top of the whole group.
        std::vector<int> group;
        int below;
        int last;
    } cases[] = {
        {false,
         FALSE,
         {IDC_SENDOPT_EXPIRY_LABEL, IDC_SENDOPT_EXPIRY},
         IDC_SENDOPT_DELIVERY_REPORT,
         IDC_SENDOPT_READ_REPORT},
        {true,
         TRUE,
         {IDC_SENDOPT_NO_EXPIRY, IDC_SENDOPT_EXPIRY_DATE, IDC_SENDOPT_EXPIRY_TIME},
         IDC_SENDOPT_PRIORITY,
         IDC_SENDOPT_HIDE_SENDER},
    };
    for (const auto &c : cases) {
        SaveModes(c.absolute, c.absolute);
        // Measures the layout with nothing hidden first. The second case needs this as well, since
        // the first one leaves the mask set.
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_HIDE_DLG_CONTROL, 0, FALSE));
        RECT groupTop{}, below{}, last{};
        Run(c.full, {Look([&](HWND dialog) {
                         groupTop = ScreenRect(dialog, c.group.front());
                         below = ScreenRect(dialog, c.below);
                         last = ScreenRect(dialog, c.last);
                     }),
                     Choose(IDM_SENDOPT_CANCEL)});

        // This bit hides the expiry group in both dialogs, whether it is a label with a list or a
        // box with two pickers.
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_HIDE_DLG_CONTROL, 0x800000, FALSE));
        std::vector<bool> shown;
        RECT belowHidden{}, lastHidden{};
        Run(c.full, {Look([&](HWND dialog) {
                         for (int id : c.group)
                             shown.push_back(Shown(dialog, id));
                         belowHidden = ScreenRect(dialog, c.below);
                         lastHidden = ScreenRect(dialog, c.last);
                     }),
                     Choose(IDM_SENDOPT_CANCEL)});
        EXPECT_EQ(shown, std::vector<bool>(c.group.size(), false)) << c.full;
        // The group's height runs from its top to the top of the next row, so the gap between them
        // counts too. With a group at 100 and the next row at 150 it is 50, and a last row at 210
        // has to end up at 160.
        const int height = below.top - groupTop.top;
        EXPECT_GT(height, 0);
        EXPECT_EQ(belowHidden.top, groupTop.top) << "the next row takes the group's place";
        EXPECT_EQ(lastHidden.top, last.top - height) << "and every row below moves by the group's height";
        // The rows move only vertically: the left edge and the control's height must stay as they
        // were.
        EXPECT_EQ(lastHidden.left, last.left);
        EXPECT_EQ(lastHidden.bottom - lastHidden.top, last.bottom - last.top);
    }
}

TEST_F(SendOptions, SaveAsDefaultWritesTheSettingsAndResetLoadsTheFactoryOnes)
{
    SaveExpiryChoices({kHour, kDay, 0});
    // Every value differs from what the steps choose later, so the saved defaults can only come
    // from the controls and not from the message.
    ChangeOptions([](MMS_SEND_OPTIONS &o) {
        o.priority = 129;
        o.mmsClass = 128;
        o.expiry = kHour;
    });
    // Ticking the hide-sender box brings up a question, and Yes is needed for the tick to stay and
    // be saved.
    m_boxAnswer = IDYES;
    std::vector<DialogStep> steps = {Click(IDC_SENDOPT_DELIVERY_REPORT), Click(IDC_SENDOPT_READ_REPORT),
                                     Click(IDC_SENDOPT_HIDE_SENDER)};
    steps = Then(steps, ComboChoiceSteps(IDC_SENDOPT_PRIORITY, 2));
    steps = Then(steps, ComboChoiceSteps(IDC_SENDOPT_CLASS, 2));
    // The sorted list is one hour, a day, no expiry, so index 1 is a day, 86400 seconds.
    steps = Then(steps, ComboChoiceSteps(IDC_SENDOPT_EXPIRY, 1));
    steps.push_back(Choose(IDM_SENDOPT_SAVE_DEFAULT));

    struct {
        bool deliveryReport, readReport, sender;
        int priority, mmsClass, expiry;
    } reset{};
    // The factory values are written after the save and before the reset. The defaults read in the
    // next step are therefore still the saved ones, and the reset finds the factory ones.
    steps.push_back(Look([](HWND) {
        // The factory defaults, as an installation writes them.
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_PRIORITY_FACTORY, 128, FALSE));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_MESSAGE_CLASS_FACTORY, 129, FALSE));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_EXPIRY_TIME_FACTORY, 0, FALSE));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_NEED_DELIVERY_REPORT_FACTORY, 0, FALSE));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_NEED_READ_REPORT_FACTORY, 0, FALSE));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SEND_ANONYMOUSLY_FACTORY, 0, FALSE));
    }));
    std::vector<DWORD> saved;
    // The order of this list is the order of the expected vectors: priority, expiry, class,
    // delivery report, read report, hidden sender.
    const int settings[] = {SETTING_DWORD_PRIORITY,         SETTING_DWORD_EXPIRY_TIME,
                            SETTING_DWORD_MESSAGE_CLASS,    SETTING_DWORD_NEED_DELIVERY_REPORT,
                            SETTING_DWORD_NEED_READ_REPORT, SETTING_DWORD_SEND_ANONYMOUSLY};
    // Has to run before the reset, which overwrites the same settings.
    steps.push_back(Look([&](HWND) {
        for (int id : settings)
            saved.push_back(Config_GetDword(id));
    }));
    steps.push_back(Choose(IDM_SENDOPT_RESET_DEFAULTS));
    steps.push_back(Look([&](HWND dialog) {
        reset.deliveryReport = Checked(dialog, IDC_SENDOPT_DELIVERY_REPORT);
        reset.readReport = Checked(dialog, IDC_SENDOPT_READ_REPORT);
        reset.sender = Checked(dialog, IDC_SENDOPT_HIDE_SENDER);
        reset.priority = Selection(dialog, IDC_SENDOPT_PRIORITY);
        reset.mmsClass = Selection(dialog, IDC_SENDOPT_CLASS);
        reset.expiry = Selection(dialog, IDC_SENDOPT_EXPIRY);
    }));
    steps.push_back(Choose(IDM_SENDOPT_CANCEL));
    EXPECT_EQ(Run(true, std::move(steps)), IDCANCEL);

    // One box for the whole run: ticking the hide-sender box asks, while the reset that unticks it
    // does not.
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(IDS_SENDOPT_HIDE_SENDER_ASK)});
    EXPECT_EQ(saved, (std::vector<DWORD>{130, kDay, 130, 1, 1, 1}));
    EXPECT_FALSE(reset.deliveryReport);
    EXPECT_FALSE(reset.readReport);
    EXPECT_FALSE(reset.sender);
    // List positions, not stored values: the factory priority 128 is index 0, the factory class
    // 129 is index 1, and an expiry of 0 is the last of the three items.
    EXPECT_EQ(reset.priority, 0);
    EXPECT_EQ(reset.mmsClass, 1);
    EXPECT_EQ(reset.expiry, 2) << "no expiry";
    std::vector<DWORD> after;
    for (int id : settings)
        after.push_back(Config_GetDword(id));
    EXPECT_EQ(after, (std::vector<DWORD>{128, 0, 129, 0, 0, 0})) << "the factory values are the defaults now";
    EXPECT_EQ(Options().priority, 129) << "the message changes only on OK";
    EXPECT_EQ(Options().mmsClass, 128);
}

TEST_F(SendOptions, ResetWithoutFactoryValuesGivesNormalAndPersonalAndNewMessagesTakeThem)
{
    // The installation wrote no factory send options.
    ChangeOptions([](MMS_SEND_OPTIONS &o) {
        o.priority = 130;
        o.mmsClass = 130;
    });
    int priority = -1, mmsClass = -1;
    EXPECT_EQ(Run(true, {Choose(IDM_SENDOPT_RESET_DEFAULTS), Look([&](HWND dialog) {
                             priority = Selection(dialog, IDC_SENDOPT_PRIORITY);
                             mmsClass = Selection(dialog, IDC_SENDOPT_CLASS);
                         }),
                         Choose(IDM_SENDOPT_CANCEL)}),
              IDCANCEL);
    EXPECT_EQ(priority, 1) << "normal";
    EXPECT_EQ(mmsClass, 0) << "personal";
    // The reset writes the settings at once, so they hold even though the dialog is cancelled
    // afterwards. The new draft below takes its priority and class from them.
    EXPECT_EQ(Config_GetDword(SETTING_DWORD_PRIORITY), DWORD(MMS_PRIORITY_NORMAL));
    EXPECT_EQ(Config_GetDword(SETTING_DWORD_MESSAGE_CLASS), DWORD(MMS_CLASS_PERSONAL));

    auto fresh = NewDraft();
    ASSERT_TRUE(fresh);
    EXPECT_EQ(Msg_ApplySendOptionDefaults(fresh.get(), -1), 1);
    EXPECT_EQ(fresh->GetProps()->GetPriority(), MMS_PRIORITY_NORMAL);
    EXPECT_EQ(fresh->GetProps()->GetMmsClass(), MMS_CLASS_PERSONAL);
}

TEST_F(SendOptions, HidingTheSenderIsAskedAndNoLeavesItShown)
{
    ChangeOptions([](MMS_SEND_OPTIONS &o) { o.senderVisibility = 129; });
    bool afterNo = true, afterYes = false;
    std::vector<DialogStep> steps = {Click(IDC_SENDOPT_HIDE_SENDER), Look([&](HWND dialog) {
                                         // The first answer, No, has taken the tick away again.
                                         // The answer is switched here, inside the run, so the
                                         // second click gets a Yes.
                                         afterNo = Checked(dialog, IDC_SENDOPT_HIDE_SENDER);
                                         m_boxAnswer = IDYES;
                                     }),
                                     Click(IDC_SENDOPT_HIDE_SENDER),
                                     Look([&](HWND dialog) { afterYes = Checked(dialog, IDC_SENDOPT_HIDE_SENDER); }),
                                     Choose(IDM_SENDOPT_DONE)};
    // Sets the answer for the first box. The assignment in the step above happens only during Run,
    // so the order in the source is not the order of execution.
    m_boxAnswer = IDNO;
    EXPECT_EQ(Run(true, std::move(steps)), IDOK);
    EXPECT_FALSE(afterNo);
    EXPECT_TRUE(afterYes);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0].text, Text(IDS_SENDOPT_HIDE_SENDER_ASK));
    // 128 hides the sender and 129 shows it.
    EXPECT_EQ(Options().senderVisibility, 128);

    // Where the sender may not be hidden, the message shows it.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_HIDE_DLG_CONTROL, 0x40, FALSE));
    bool shown = true;
    EXPECT_EQ(Run(true, {Look([&](HWND dialog) { shown = Shown(dialog, IDC_SENDOPT_HIDE_SENDER); }),
                         Choose(IDM_SENDOPT_DONE)}),
              IDOK);
    EXPECT_FALSE(shown);
    EXPECT_EQ(Options().senderVisibility, 129);
}

TEST_F(SendOptions, ALaterDeliveryTimePushesTheExpiryOnAndAnEarlierExpiryIsRefused)
{
    // With the two in different modes, Done alone accepts a clash, as an earlier test shows. Here
    // the controls are changed in the open dialog, and then the times are compared with each
    // other.
    SaveModes(FALSE, TRUE);
    SaveExpiryChoices({kDay, kHour, 0});
    ChangeOptions([](MMS_SEND_OPTIONS &o) {
        o.expiry = kHour;
        // 0 means immediate delivery, so the steps click the immediate box before they enter a
        // time.
        o.deliveryTime = 0;
    });
    // 9000 seconds from now. An hour (3600) ends before that and a day (86400) after it, so the
    // expiry has to move from index 0 to index 1 of the sorted list.
    const DWORD delivery = Msg_GetLocalSeconds() + 2 * kHour + 30 * 60;
    int before = -1, pushed = -1, refusedBack = -1;
    DWORD entered = 0;
    std::vector<DialogStep> steps = {
        Look([&](HWND dialog) { before = Selection(dialog, IDC_SENDOPT_EXPIRY); }),
        Click(IDC_SENDOPT_IMMEDIATE),
        Enter(IDC_SENDOPT_DELIVERY_DATE, IDC_SENDOPT_DELIVERY_TIME, delivery),
        Look([&](HWND dialog) {
            entered = PickerSeconds(dialog, IDC_SENDOPT_DELIVERY_DATE, IDC_SENDOPT_DELIVERY_TIME);
            pushed = Selection(dialog, IDC_SENDOPT_EXPIRY);
        }),
    };
    // Tries to go back to one hour, which would end before the delivery. The box appears and the
    // selection returns to a day.
    steps = Then(steps, ComboChoiceSteps(IDC_SENDOPT_EXPIRY, 0));
    steps.push_back(Look([&](HWND dialog) { refusedBack = Selection(dialog, IDC_SENDOPT_EXPIRY); }));
    steps.push_back(Choose(IDM_SENDOPT_DONE));
    EXPECT_EQ(Run(false, std::move(steps)), IDOK);

    EXPECT_EQ(before, 0) << "an hour";
    EXPECT_EQ(entered, delivery);
    EXPECT_EQ(pushed, 1) << "a day is the first choice that lasts past the delivery";
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(IDS_SENDOPT_TIMES_CLASH)});
    EXPECT_EQ(refusedBack, 1);
    EXPECT_EQ(Options().expiry, kDay);
    EXPECT_EQ(Options().deliveryTime, delivery);
}

TEST_F(SendOptions, ShortDialogKeepsTheMessagesPriorityAndClassUntilDefaultsAreSaved)
{
    // The short dialog has no priority list, so Done must not put a value of its own in place of
    // the message's 130. Once defaults are saved, as below, it takes priority and class from them.
    ChangeOptions([](MMS_SEND_OPTIONS &o) {
        o.priority = 130;
        o.mmsClass = 130;
    });
    EXPECT_EQ(Run(false, {Choose(IDM_SENDOPT_DONE)}), IDOK);
    EXPECT_EQ(Options().priority, 130);
    EXPECT_EQ(Options().mmsClass, 130);

    MMS_SEND_OPTIONS defaults{};
    defaults.priority = 128;
    defaults.mmsClass = 129;
    defaults.senderVisibility = 129;
    ASSERT_TRUE(Config_SaveSendOptions(&defaults));
    EXPECT_EQ(Run(false, {Choose(IDM_SENDOPT_DONE)}), IDOK);
    EXPECT_EQ(Options().priority, 128);
    EXPECT_EQ(Options().mmsClass, 129);
}

TEST_F(SendOptions, EachTemplatePairTakesPointsInTimeThroughItsPickers)
{
    // The delivery on 14 May at 11:30 lies 46 hours 45 minutes before the expiry on 16 May at
    // 10:15, so the pair does not clash when both are points in time.
    const DWORD expiry = Seconds(2026, 5, 16, 10, 15);
    const DWORD delivery = Seconds(2026, 5, 14, 11, 30);
    const struct {
        BOOL expiryAbsolute, deliveryAbsolute;
    } modes[] = {{TRUE, TRUE}, {TRUE, FALSE}, {FALSE, TRUE}, {FALSE, FALSE}};
    for (const auto &m : modes) {
        for (bool full : {false, true}) {
            SaveModes(m.expiryAbsolute, m.deliveryAbsolute);
            // The message keeps what the previous of the eight runs stored. Starting from zero
            // makes each run open with no expiry and immediate delivery, the state the clicks
            // below rely on.
            ChangeOptions([](MMS_SEND_OPTIONS &o) {
                o.expiry = 0;
                o.deliveryTime = 0;
            });
            std::vector<bool> present;
            std::vector<DialogStep> steps = {Look([&](HWND dialog) {
                // Asks whether the control exists rather than whether it is visible, since each
                // template carries only its own kind of control. The order here must match the
                // expected vector below.
                for (int id : {IDC_SENDOPT_NO_EXPIRY, IDC_SENDOPT_EXPIRY, IDC_SENDOPT_IMMEDIATE, IDC_SENDOPT_DELIVERY,
                               IDC_SENDOPT_PRIORITY})
                    present.push_back(GetDlgItem(dialog, id) != nullptr);
            })};
            if (m.expiryAbsolute)
                steps = Then(steps, {Click(IDC_SENDOPT_NO_EXPIRY),
                                     Enter(IDC_SENDOPT_EXPIRY_DATE, IDC_SENDOPT_EXPIRY_TIME, expiry)});
            if (m.deliveryAbsolute)
                steps = Then(steps, {Click(IDC_SENDOPT_IMMEDIATE),
                                     Enter(IDC_SENDOPT_DELIVERY_DATE, IDC_SENDOPT_DELIVERY_TIME, delivery)});
            steps.push_back(Choose(IDM_SENDOPT_DONE));
            EXPECT_EQ(Run(full, std::move(steps)), IDOK) << full;

            const std::vector<bool> expected = {bool(m.expiryAbsolute), !m.expiryAbsolute, bool(m.deliveryAbsolute),
                                                !m.deliveryAbsolute, full};
            EXPECT_EQ(present, expected) << m.expiryAbsolute << m.deliveryAbsolute << full;
            const MMS_SEND_OPTIONS stored = Options();
            EXPECT_EQ(stored.expiry, m.expiryAbsolute ? expiry : 0u);
            // No choices are saved in this test, so a relative group has an empty list and stores
            // 0.
            EXPECT_EQ(stored.deliveryTime, m.deliveryAbsolute ? delivery : 0u);
            EXPECT_EQ(stored.expiryAbsolute, DWORD(m.expiryAbsolute));
            EXPECT_EQ(stored.deliveryTimeAbsolute, DWORD(m.deliveryAbsolute));
        }
    }
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(SendOptions, MessageOptionsScrollInLandscapeDownToTheSenderBox)
{
    // Points in time make the longest page.
    SaveModes(TRUE, TRUE);
    Auto_SetScreen(320, 240, 96);
    bool scrolls = false;
    int lineMoved = 0;
    RECT sender{}, client{};
    std::vector<DialogStep> steps = {Look([&](HWND dialog) {
        // The scroll bar is expected only because the page is taller than the 240-pixel screen.
        scrolls = GetWindowLongW(dialog, GWL_STYLE) & WS_VSCROLL;
        const RECT top = ScreenRect(dialog, IDC_SENDOPT_HIDE_SENDER);
        SendMessageW(dialog, WM_VSCROLL, SB_LINEDOWN, 0);
        // Scrolling down moves the controls up, so the old top less the new one is a positive
        // distance.
        lineMoved = top.top - ScreenRect(dialog, IDC_SENDOPT_HIDE_SENDER).top;
        // More pages than the dialog has, so the last ones press against the end of the range and
        // show that scrolling stops there.
        for (int i = 0; i < 5; ++i)
            SendMessageW(dialog, WM_VSCROLL, SB_PAGEDOWN, 0);
        sender = ScreenRect(dialog, IDC_SENDOPT_HIDE_SENDER);
        GetClientRect(dialog, &client);
        // The sender box is measured in screen coordinates, so the client area has to be converted
        // before their bottom edges can be compared.
        Ui_ClientToScreenRect(dialog, &client);
    })};
    steps.push_back(Choose(IDM_SENDOPT_CANCEL));
    EXPECT_EQ(Run(true, std::move(steps)), IDCANCEL);
    EXPECT_TRUE(scrolls);
    EXPECT_EQ(lineMoved, 10);
    EXPECT_EQ(sender.bottom, client.bottom) << "the page stops where its last box ends";
}

TEST_F(SendOptions, AFormClosedUnderTheDialogGetsNothingWritten)
{
    ChangeOptions([](MMS_SEND_OPTIONS &o) { o.deliveryReport = 0; });
    for (bool full : {false, true}) {
        // The ticked report would be stored if the close were handled like Done. The result 0
        // differs from both IDOK and IDCANCEL, so a caller can tell that the form was closed.
        EXPECT_EQ(Run(full, {Click(IDC_SENDOPT_DELIVERY_REPORT),
                             Look([](HWND dialog) { SendMessageW(dialog, WM_MMS_CLOSE, 0, 0); })}),
                  0);
        EXPECT_EQ(Options().deliveryReport, 0u) << full;
    }
    // Without a message there is nothing to edit, and both functions return -1, which is distinct
    // from the 0 of a closed form.
    EXPECT_EQ(SendOptions_Show(m_host->Hwnd(), nullptr), -1);
    EXPECT_EQ(MsgOptions_Show(m_host->Hwnd(), nullptr), -1);
}

TEST_F(SendOptions, ScreenshotsOfBothDialogsInBothOrientations)
{
    SaveExpiryChoices({kHour, kDay, 0});
    SaveDeliveryChoices({0, 2 * kHour});
    const std::string folder = std::string(TESSALY_BIN_DIR) + "/../screenshots";
    std::filesystem::create_directories(folder);
    for (int turn = 0; turn < 2; ++turn) {
        // Read anew in each turn, because the screen is changed at the end of the first one. The
        // sizes go into the file names, so the two orientations do not overwrite each other.
        const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
        for (bool full : {false, true}) {
            const std::string png = folder + (full ? "/message_options_" : "/sending_options_") +
                                    std::to_string(width) + "x" + std::to_string(height) + ".png";
            // Removes the picture of an earlier run, so that a screenshot that was not saved
            // cannot pass the size check with an old file.
            std::filesystem::remove(png);
            EXPECT_EQ(Run(full, {Look([&](HWND) { EXPECT_TRUE(Auto_SaveScreenshot(png.c_str())); }),
                                 Choose(IDM_SENDOPT_CANCEL)}),
                      IDCANCEL);
            EXPECT_EQ(HostOutput("/usr/bin/identify -format '%m %wx%h' '" + png + "'"),
                      "PNG " + std::to_string(width) + "x" + std::to_string(height));
        }
        Auto_SetScreen(320, 240, 96);
    }
}

// ---- From the compose window ------------------------------------------------------------------

class SendOptionsWindow : public compose_window_fixture::ComposeWindowTest {};

TEST_F(SendOptionsWindow, TheWindowsCommandsOpenBothDialogsForItsMessage)
{
    // A fatal failure inside OpenForm would leave only that function; the wrapper stops the test
    // too, before m_form is used.
    ASSERT_NO_FATAL_FAILURE(OpenForm());
    const struct {
        int command;
        bool full;
    } cases[] = {{IDM_COMPOSE_SEND_OPTIONS, false}, {IDM_COMPOSE_MESSAGE_OPTIONS, true}};
    for (const auto &c : cases) {
        CMsgProps *props = m_form->m_pMessage->GetProps();
        // Cleared for each dialog, since the first run leaves it at 1 and the click in the second
        // would then turn it off.
        props->SetReadReport(0);
        std::u16string caption;
        bool full = false;
        const DWORD steps = AddDialogSteps({Look([&](HWND dialog) {
                                                caption = Auto_GetShellState().title;
                                                // The priority list exists only in the full dialog,
                                                // which tells the two apart from inside.
                                                full = GetDlgItem(dialog, IDC_SENDOPT_PRIORITY) != nullptr;
                                            }),
                                            Click(IDC_SENDOPT_READ_REPORT), Choose(IDM_SENDOPT_DONE)});
        EXPECT_TRUE(Auto_ChooseSoftKeyCommand(Window()->m_hWnd, c.command)) << c.command;
        Auto_RemoveResponder(steps);
        EXPECT_EQ(full, c.full) << c.command;
        EXPECT_FALSE(caption.empty());
        EXPECT_EQ(props->GetReadReport(), 1u) << "written into the form's message";
    }

    // The host closing the form closes the dialog; the message keeps its
    // options.
    m_form->m_pMessage->GetProps()->SetDeliveryReport(0);
    // Kept in a local so that the check after the close does not have to go through m_form.
    CMMSMessage *message = m_form->m_pMessage;
    const DWORD steps = AddDialogSteps(
        {Click(IDC_SENDOPT_DELIVERY_REPORT), Look([&](HWND) { SendMessageW(Window()->m_hWnd, WM_MMS_CLOSE, 0, 0); })});
    Auto_ChooseSoftKeyCommand(Window()->m_hWnd, IDM_COMPOSE_MESSAGE_OPTIONS);
    Auto_RemoveResponder(steps);
    // Lets the rest of the closing finish before the message is read.
    Auto_RunUntilIdle();
    EXPECT_EQ(message->GetProps()->GetDeliveryReport(), 0u);
}

}  // namespace send_options_test
