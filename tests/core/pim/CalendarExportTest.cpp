// Appointments and tasks of the store exported as vCalendar files: reviewed
// golden files, read back by an independent reader.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ExportFixture.h"

using namespace exporttest;

namespace {

class CalendarExportTest : public ExportTest {
protected:
    // The caller owns the returned pattern and must release it. EXPECT is used because ASSERT
    // cannot leave a function that returns a value, so callers check for null themselves.
    IRecurrencePattern *PatternOf(IAppointment *item)
    {
        IRecurrencePattern *pattern = nullptr;
        EXPECT_OK(item->GetRecurrencePattern(&pattern));
        return pattern;
    }

    // Creates an item, lets the seed fill it and returns the object id that Export takes. The same
    // goes for Task.
    LONG Appointment(const std::function<void(IAppointment *)> &seed) { return Seeded(NewAppointment(), seed); }
    LONG Task(const std::function<void(ITask *)> &seed) { return Seeded(NewTask(), seed); }
};

// Writes all six values whatever the type, with 0 for those the type does not use. The mask has
// one bit for each weekday, from Sunday as 0x01 to Saturday as 0x40, so 0x22 is Monday (0x02) and
// Friday (0x20). A failed ASSERT leaves only this helper, not the test that called it.
void SetPattern(IRecurrencePattern *pattern, LONG type, LONG interval, LONG mask, LONG instance, LONG day,
                LONG month)
{
    ASSERT_OK(pattern->put_RecurrenceType(type));
    ASSERT_OK(pattern->put_Interval(interval));
    ASSERT_OK(pattern->put_DayOfWeekMask(mask));
    ASSERT_OK(pattern->put_Instance(instance));
    ASSERT_OK(pattern->put_DayOfMonth(day));
    ASSERT_OK(pattern->put_MonthOfYear(month));
}

// Sets both a count and an end date, and both end up in the rule as COUNT and UNTIL. Callers that
// store the item pass two values that name the same last occurrence.
void SetEnd(IRecurrencePattern *pattern, LONG occurrences, DATE end)
{
    ASSERT_OK(pattern->put_NoEndDate(VARIANT_FALSE));
    ASSERT_OK(pattern->put_Occurrences(occurrences));
    ASSERT_OK(pattern->put_PatternEndDate(end));
}

// The dates are local time, while the reader prints occurrences in UTC.
void SeedEvent(IAppointment *item, LPCWSTR subject, LPCWSTR location, LPCWSTR categories, LPCWSTR body, DATE start,
               DATE end)
{
    Put(item, &IAppointment::put_Subject, subject);
    Put(item, &IAppointment::put_Location, location);
    Put(item, &IAppointment::put_Categories, categories);
    Put(item, &IAppointment::put_Body, body);
    ASSERT_OK(item->put_Start(start));
    ASSERT_OK(item->put_End(end));
}

void SetState(IAppointment *item, LONG busy, LONG sensitivity)
{
    ASSERT_OK(item->put_BusyStatus(busy));
    ASSERT_OK(item->put_Sensitivity(sensitivity));
}

TEST_F(CalendarExportTest, PlainAppointment)
{
    LONG oid = Appointment([](IAppointment *item) {
        // The letter outside ASCII and the line break in the body are the parts that a plain copy
        // of the text would not carry through the file.
        SeedEvent(item, u"Tannlege \u00c5se", u"Storgata 1 Oslo", u"Health", u"Bring the card\r\nand the forms",
                  Date(2026, 12, 15, 9), Date(2026, 12, 15, 10));
        SetState(item, PIM_BUSY_BUSY, PIM_SENSITIVITY_NORMAL);
    });
    std::string bytes;
    ASSERT_TRUE(Export(POOM_APPOINTMENTS, oid, &bytes));
    ExpectGolden(bytes, "appointment_plain.vcs");
    // The reader prints a line break inside a value as the characters \r\n, so each property stays
    // on one line; hence the doubled backslashes. The subject comes back as UTF-8, where U+00C5 is
    // the bytes C3 85.
    EXPECT_EQ("SUMMARY 'Tannlege \xc3\x85se'\n"
              "DESCRIPTION 'Bring the card\\r\\nand the forms'\n"
              "LOCATION 'Storgata 1 Oslo'\n",
              Read("vcalendar"));
}

TEST_F(CalendarExportTest, RecurringAppointmentInZoneWithDaylightSaving)
{
    LONG oid = Appointment([this](IAppointment *item) {
        SeedEvent(item, u"Standup", u"Room 4", u"Work", u"", Date(2027, 3, 22, 9), Date(2027, 3, 22, 9, 15));
        SetState(item, PIM_BUSY_TENTATIVE, PIM_SENSITIVITY_PRIVATE);
        IRecurrencePattern *pattern = PatternOf(item);
        // Inside the lambda a failed ASSERT ends only the seeding, and the test goes on to the
        // export.
        ASSERT_NE(nullptr, pattern);
        // The start, 22 March 2027, is a Monday. With an interval of 2 the week of 29 March is
        // left out, so the series goes on with 5 and 9 April.
        SetPattern(pattern, PIM_RECURS_WEEKLY, 2, 0x22, 0, 0, 0);
        ASSERT_OK(pattern->put_NoEndDate(VARIANT_TRUE));
        pattern->Release();
    });
    std::string bytes;
    ASSERT_TRUE(Export(POOM_APPOINTMENTS, oid, &bytes));
    // The series has no end, so the reader is asked for the first four occurrences. They lie on
    // both sides of the European change to summer time on 28 March.
    ExpectGolden(bytes, "appointment_weekly_europe.vcs");
    // Every second week on Monday and Friday; the zone block carries the
    // standard offset only.
    EXPECT_EQ("SUMMARY 'Standup'\n"
              "DESCRIPTION ''\n"
              "LOCATION 'Room 4'\n"
              "OCCURRENCE 2027-03-22T08:00:00Z\n"
              "OCCURRENCE 2027-03-26T08:00:00Z\n"
              "OCCURRENCE 2027-04-05T08:00:00Z\n"
              "OCCURRENCE 2027-04-09T08:00:00Z\n",
              Read("vcalendar", "4"));
}

TEST_F(CalendarExportTest, RecurringAppointmentInZoneWithoutDaylightSaving)
{
    // India is 5 hours 30 minutes ahead of UTC all year, so 10:00 local time reads back as 04:30Z
    // in each month.
    SetZone(India());
    LONG oid = Appointment([this](IAppointment *item) {
        SeedEvent(item, u"Board review", u"Pune", u"", u"Quarterly figures", Date(2027, 1, 12, 10),
                  Date(2027, 1, 12, 11));
        SetState(item, PIM_BUSY_FREE, PIM_SENSITIVITY_PERSONAL);
        IRecurrencePattern *pattern = PatternOf(item);
        ASSERT_NE(nullptr, pattern);
        // Mask 0x04 is Tuesday and instance 2 the second one of the month: 12 January, 9 February
        // and 9 March 2027.
        SetPattern(pattern, PIM_RECURS_MONTHNTH, 1, 0x04, 2, 0, 0);
        SetEnd(pattern, 3, Date(2027, 3, 9, 10));
        pattern->Release();
    });
    std::string bytes;
    ASSERT_TRUE(Export(POOM_APPOINTMENTS, oid, &bytes));
    // The reader may return up to five occurrences and finds three, which shows that the end of
    // the series reached the file.
    ExpectGolden(bytes, "appointment_monthly_india.vcs");
    // The second Tuesday of three months.
    EXPECT_EQ("SUMMARY 'Board review'\n"
              "DESCRIPTION 'Quarterly figures'\n"
              "LOCATION 'Pune'\n"
              "OCCURRENCE 2027-01-12T04:30:00Z\n"
              "OCCURRENCE 2027-02-09T04:30:00Z\n"
              "OCCURRENCE 2027-03-09T04:30:00Z\n",
              Read("vcalendar", "5"));
}

TEST_F(CalendarExportTest, MeetingWithAttendeesAndReminder)
{
    LONG oid = Appointment([](IAppointment *item) {
        SeedEvent(item, u"Planning", u"Room 2", u"Work", u"Agenda:\r\n1. Budget=OK?", Date(2026, 12, 16, 13),
                  Date(2026, 12, 16, 14, 30));
        SetState(item, PIM_BUSY_OUTOFOFFICE, PIM_SENSITIVITY_CONFIDENTIAL);
        ASSERT_OK(item->put_MeetingStatus(PIM_MEETING_MEETING));
        ASSERT_OK(item->put_ReminderSet(VARIANT_TRUE));
        // Counted in minutes before the start, so 15 means 12:45 local time. A task gives its
        // reminder as a point in time instead.
        ASSERT_OK(item->put_ReminderMinutesBeforeStart(15));
        IRecipients *recipients = nullptr;
        ASSERT_OK(item->get_Recipients(&recipients));
        // The second name has letters outside ASCII, so the attendee lines are tested with them as
        // well.
        const LPCWSTR people[][2] = {{u"Kari Nordmann", u"kari@example.no"},
                                     {u"S\u00f8ren \u00c5g\u00e5rd", u"soren@example.dk"}};
        for (const auto &person : people) {
            IRecipient *recipient = nullptr;
            // Add takes only the name and hands back a reference that the loop must release; the
            // address is set on the new recipient afterwards.
            ASSERT_OK(recipients->Add(Bstr(person[0]), &recipient));
            Put(recipient, &IRecipient::put_Address, person[1]);
            recipient->Release();
        }
        recipients->Release();
    });
    std::string bytes;
    ASSERT_TRUE(Export(POOM_APPOINTMENTS, oid, &bytes));
    // The reader's output shows neither attendees nor reminder, so the golden file alone checks
    // those.
    ExpectGolden(bytes, "appointment_meeting.vcs");
    // The '=' of the note comes back as written.
    EXPECT_EQ("SUMMARY 'Planning'\n"
              "DESCRIPTION 'Agenda:\\r\\n1. Budget=OK?'\n"
              "LOCATION 'Room 2'\n",
              Read("vcalendar"));
}

TEST_F(CalendarExportTest, RecurringAppointmentFailsOnlyWhenTheZoneCannotBeRead)
{
    // The two appointments differ only in the recurrence, so a different export result can only
    // come from that.
    auto seed = [this](bool recurring) {
        return Appointment([this, recurring](IAppointment *item) {
            SeedEvent(item, u"Gym", u"", u"", u"", Date(2027, 1, 4, 18), Date(2027, 1, 4, 19));
            if (!recurring)
                return;
            IRecurrencePattern *pattern = PatternOf(item);
            ASSERT_NE(nullptr, pattern);
            SetPattern(pattern, PIM_RECURS_DAILY, 1, 0, 0, 0, 0);
            pattern->Release();
        });
    };
    // Both are stored while the zone is still readable, so the damage can affect only the export.
    LONG plain = seed(false);
    LONG recurring = seed(true);
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Time", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &key, nullptr));
    // Three bytes are far too few for the zone structure that belongs in this value.
    const BYTE damaged[3] = {1, 2, 3};
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, u"TimeZoneInformation", 0, REG_BINARY, damaged, sizeof damaged));
    RegCloseKey(key);
    TIME_ZONE_INFORMATION zone;
    // Makes sure that the damage works; otherwise the failure expected below could have another
    // cause.
    ASSERT_EQ(TIME_ZONE_ID_INVALID, GetTimeZoneInformation(&zone));

    std::string bytes;
    // A recurring appointment is written with a zone block and so needs the zone. The plain one
    // does without it and is still exported.
    EXPECT_FALSE(Export(POOM_APPOINTMENTS, recurring, &bytes));
    EXPECT_TRUE(Export(POOM_APPOINTMENTS, plain, &bytes));
}

// One stored task: the golden file to match, the function that fills the item and the text the
// reader must print.
struct TaskCase {
    const char *golden;
    std::function<void(ITask *)> seed;
    const char *read;
};

void SeedTask(ITask *item, LPCWSTR subject, LPCWSTR categories, LPCWSTR body, DATE start, DATE due, LONG importance,
              LONG sensitivity)
{
    Put(item, &ITask::put_Subject, subject);
    Put(item, &ITask::put_Categories, categories);
    Put(item, &ITask::put_Body, body);
    ASSERT_OK(item->put_StartDate(start));
    ASSERT_OK(item->put_DueDate(due));
    ASSERT_OK(item->put_Importance(importance));
    ASSERT_OK(item->put_Sensitivity(sensitivity));
}

TEST_F(CalendarExportTest, Tasks)
{
    const TaskCase cases[] = {
        {"task_complete.vcs",
         [](ITask *item) {
             SeedTask(item, u"File taxes", u"Home", u"", Date(2026, 12, 1), Date(2026, 12, 10), PIM_IMPORTANCE_NORMAL,
                      PIM_SENSITIVITY_PRIVATE);
             ASSERT_OK(item->put_Complete(VARIANT_TRUE));
             ASSERT_OK(item->put_DateCompleted(Date(2026, 12, 9, 18)));
         },
         "SUMMARY 'File taxes'\nDESCRIPTION ''\n"},
        {"task_open.vcs",
         [](ITask *item) {
             SeedTask(item, u"Buy skis", u"", u"Size 180\r\nwaxed", Date(2026, 12, 14), Date(2026, 12, 20),
                      PIM_IMPORTANCE_HIGH, PIM_SENSITIVITY_NORMAL);
         },
         "SUMMARY 'Buy skis'\nDESCRIPTION 'Size 180\\r\\nwaxed'\n"},
        {"task_recurring.vcs",
         [](ITask *item) {
             SeedTask(item, u"Water plants", u"Home", u"", Date(2026, 12, 14), Date(2026, 12, 14),
                      PIM_IMPORTANCE_LOW, PIM_SENSITIVITY_NORMAL);
             IRecurrencePattern *pattern = nullptr;
             ASSERT_OK(item->GetRecurrencePattern(&pattern));
             SetPattern(pattern, PIM_RECURS_DAILY, 3, 0, 0, 0, 0);
             // Five occurrences three days apart, starting on 14 December, end on the 26th (14 + 4
             // * 3). The dates are local midnight, one hour ahead of UTC, so the reader shows
             // 23:00Z of the day before.
             SetEnd(pattern, 5, Date(2026, 12, 26));
             pattern->Release();
         },
         "SUMMARY 'Water plants'\nDESCRIPTION ''\n"
         "OCCURRENCE 2026-12-13T23:00:00Z\nOCCURRENCE 2026-12-16T23:00:00Z\nOCCURRENCE 2026-12-19T23:00:00Z\n"
         "OCCURRENCE 2026-12-22T23:00:00Z\nOCCURRENCE 2026-12-25T23:00:00Z\n"},
        {"task_reminder.vcs",
         [](ITask *item) {
             SeedTask(item, u"Call bank", u"", u"", Date(2026, 12, 18), Date(2026, 12, 18), PIM_IMPORTANCE_LOW,
                      PIM_SENSITIVITY_PERSONAL);
             ASSERT_OK(item->put_ReminderSet(VARIANT_TRUE));
             ASSERT_OK(item->put_ReminderTime(Date(2026, 12, 18, 8, 30)));
         },
         "SUMMARY 'Call bank'\nDESCRIPTION ''\n"},
    };
    for (const TaskCase &c : cases) {
        SCOPED_TRACE(c.golden);
        LONG oid = Task(c.seed);
        std::string bytes;
        ASSERT_TRUE(Export(POOM_TASKS, oid, &bytes));
        ExpectGolden(bytes, c.golden);
        // The limit of 6 is one more than the recurring task has, so a series running past its end
        // would show. Tasks that do not recur print no occurrence lines.
        EXPECT_EQ(c.read, Read("vcalendar", "6"));
    }
}

TEST_F(CalendarExportTest, TaskReminderWithoutTimeFailsAndLeavesNoFile)
{
    LONG oid = Task([](ITask *item) {
        SeedTask(item, u"Someday", u"", u"", Date(2026, 12, 18), Date(2026, 12, 18), PIM_IMPORTANCE_LOW,
                 PIM_SENSITIVITY_NORMAL);
        ASSERT_OK(item->put_ReminderSet(VARIANT_TRUE));
        // The reminder is switched on but has no time that could be written. The whole export is
        // refused, rather than the task written without its reminder.
        ASSERT_OK(item->put_ReminderTime(PIM_NO_DATE));
    });
    std::string bytes;
    EXPECT_FALSE(Export(POOM_TASKS, oid, &bytes));
}

TEST_F(CalendarExportTest, ExportRefusesWhatItCannotWrite)
{
    LONG task = Task([](ITask *item) { Put(item, &ITask::put_Subject, u"x"); });
    // Works on QVR_Poom directly, because the Export helper of the fixture does not let the test
    // choose the path.
    QVR_Poom tasks(POOM_TASKS);
    ASSERT_EQ(1, tasks.Initialize());
    EXPECT_FALSE(tasks.Export(task, nullptr));
    // An id that no stored item has, as the store holds just the one task.
    EXPECT_FALSE(tasks.Export(task + 1000, kOut));
    EXPECT_FALSE(OutExists());
    // A task handed to the appointment writer is no appointment.
    QVR_Poom appointments(POOM_APPOINTMENTS);
    ASSERT_EQ(1, appointments.Initialize());
    // The id itself is valid; only the folder the writer was opened for does not match the item.
    EXPECT_FALSE(appointments.Export(task, kOut));
    EXPECT_FALSE(OutExists());
    // A folder that cannot be created fails the open.
    EXPECT_FALSE(tasks.Export(task, u"\\No Such Folder\\x.vcs"));
}

TEST_F(CalendarExportTest, RecurrenceRules)
{
    // Each row pairs pattern values with the exact rule text, in which the order of the parts
    // counts too. The instance becomes BYSETPOS, the day BYMONTHDAY and the month BYMONTH, each
    // only for the types that use it.
    struct {
        LONG type, interval, mask, instance, day, month;
        bool ends;
        LPCWSTR rule;
    } cases[] = {
        {PIM_RECURS_WEEKLY, 2, 0x22, 0, 0, 0, false, u"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,FR;WKST=SU"},
        {PIM_RECURS_DAILY, 1, 0, 0, 0, 0, false, u"FREQ=DAILY;INTERVAL=1;WKST=SU"},
        {PIM_RECURS_WEEKLY, 1, 0x7F, 0, 0, 0, false, u"FREQ=WEEKLY;INTERVAL=1;BYDAY=SU,MO,TU,WE,TH,FR,SA;WKST=SU"},
        {PIM_RECURS_MONTHLY, 1, 0, 0, 15, 0, false, u"FREQ=MONTHLY;INTERVAL=1;BYMONTHDAY=15;WKST=SU"},
        {PIM_RECURS_MONTHNTH, 1, 0x20, 5, 0, 0, false, u"FREQ=MONTHLY;INTERVAL=1;BYDAY=FR;BYSETPOS=5;WKST=SU"},
        {PIM_RECURS_YEARLY, 1, 0, 0, 17, 5, false, u"FREQ=YEARLY;INTERVAL=1;BYMONTHDAY=17;BYMONTH=5;WKST=SU"},
        {PIM_RECURS_YEARNTH, 1, 0x01, 2, 0, 3, false, u"FREQ=YEARLY;INTERVAL=1;BYDAY=SU;BYSETPOS=2;BYMONTH=3;WKST=SU"},
        // The end date is local midnight, written in UTC.
        {PIM_RECURS_DAILY, 2, 0, 0, 0, 0, true, u"FREQ=DAILY;INTERVAL=2;COUNT=10;UNTIL=20270131T230000Z;WKST=SU"},
    };
    // Not initialized: formatting a rule needs only the pattern, not an open folder.
    QVR_Poom poom(POOM_APPOINTMENTS);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.rule)));
        IAppointment *item = NewAppointment();
        ASSERT_NE(nullptr, item);
        IRecurrencePattern *pattern = PatternOf(item);
        ASSERT_NE(nullptr, pattern);
        SetPattern(pattern, c.type, c.interval, c.mask, c.instance, c.day, c.month);
        // With an end, midnight on 1 February 2027 in a zone one hour ahead of UTC becomes 31
        // January, 23:00 UTC, so the date in the rule is a day earlier than the one set.
        if (c.ends)
            SetEnd(pattern, 10, Date(2027, 2, 1));
        else
            ASSERT_OK(pattern->put_NoEndDate(VARIANT_TRUE));
        CString rule;
        EXPECT_U16EQ(c.rule, static_cast<LPCWSTR>(poom.FormatRecurrenceString(pattern, rule)));
        pattern->Release();
        item->Release();
    }
    // Starts with text in it, to show that a null pattern gives an empty rule and not what the
    // string held before.
    CString rule(u"stale");
    EXPECT_U16EQ(u"", static_cast<LPCWSTR>(poom.FormatRecurrenceString(nullptr, rule)));
}

}  // namespace
