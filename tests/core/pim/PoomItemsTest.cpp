// Records and item strings of appointments, tasks and contacts, read from
// items seeded into the device's store.
#include "PoomTestSupport.h"

#include <array>
#include <vector>

namespace {

// Filler for output strings before a call. A field that still reads this afterwards was not
// written at all, whereas an empty filler could not be told from a field written as empty text.
constexpr const char16_t *kUntouched = u"untouched";

// N is the item kind's string count. GetPoomItemString receives a bare pointer without a length,
// so the array has to hold one slot for every element of that kind.
template <size_t N>
std::array<CString, N> UntouchedStrings()
{
    std::array<CString, N> fields;
    fields.fill(CString(kUntouched));
    return fields;
}

// An interval of 1 repeats the item every day or every week, depending on the type. The weekly
// caller sets its day mask after this.
void SetRecurrence(IRecurrencePattern *pattern, LONG type)
{
    EXPECT_EQ(S_OK, pattern->put_RecurrenceType(type));
    EXPECT_EQ(S_OK, pattern->put_Interval(1));
}

// A recognisable date, 6 May 1234 at midnight, put into a record before it is read. No seeded item
// uses it, so finding it afterwards shows that the read left the caller's value alone.
SYSTEMTIME Marked()
{
    SYSTEMTIME time = {};
    time.wYear = 1234;
    time.wMonth = 5;
    time.wDay = 6;
    return time;
}

// Compares the date down to the second. wDayOfWeek and wMilliseconds are not looked at, so a test
// that depends on them needs a check of its own.
void ExpectTime(const SYSTEMTIME &time, WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second)
{
    EXPECT_EQ(year, time.wYear);
    EXPECT_EQ(month, time.wMonth);
    EXPECT_EQ(day, time.wDay);
    EXPECT_EQ(hour, time.wHour);
    EXPECT_EQ(minute, time.wMinute);
    EXPECT_EQ(second, time.wSecond);
}

// The tests share one order: add items through seed, close it, and only then initialise the object
// under test. The oids returned while seeding are what later calls look items up by.
class PoomItemsTest : public PoomStoreTest {};

}  // namespace

// The four appointments are seeded alike except for the busy status. The record has codes of its
// own: free becomes 1, tentative 3, busy 0 and out of office 2.
TEST_F(PoomItemsTest, AppointmentRecordsMapTheBusyStatus)
{
    // Object model value -> record value.
    const std::pair<LONG, int> busy[] = {{PIM_BUSY_FREE, 1}, {PIM_BUSY_TENTATIVE, 3}, {PIM_BUSY_BUSY, 0},
                                         {PIM_BUSY_OUTOFOFFICE, 2}};
    // Filled in the order of busy, so oids[i], busy[i] and the record at position i describe the
    // same appointment. The reading loop relies on the store listing items in the order they were
    // added.
    std::vector<LONG> oids;
    for (const auto &[status, mapped] : busy)
        oids.push_back(seed.AddAppointment([&](IAppointment *a) {
            a->put_Subject(Bstr(u"Review"));
            a->put_Location(Bstr(u"Room 4"));
            a->put_Start(MakeDate(2026, 3, 2, 9, 30));
            a->put_End(MakeDate(2026, 3, 2, 10, 45, 15));
            a->put_BusyStatus(status);
        }));
    seed.Close();

    QVR_Poom appointments(POOM_APPOINTMENTS);
    ASSERT_EQ(1, appointments.Initialize());
    ASSERT_EQ(4, appointments.Count());
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        MMS_APPOINTMENT record;
        // A value outside the codes 0 to 3. Busy maps to 0, so a record preset to zero would pass
        // for that appointment even if the field were never written.
        record.busyState = -7;
        ASSERT_EQ(1, appointments.Get(i, &record));
        EXPECT_EQ(oids[size_t(i)], record.oid);
        EXPECT_EQ(busy[i].second, record.busyState);
        EXPECT_EQ(u"Review", S(record.subject));
        EXPECT_EQ(u"Room 4", S(record.location));
        EXPECT_EQ(u"", S(record.categories));
        ExpectTime(record.start, 2026, 3, 2, 9, 30, 0);
        ExpectTime(record.end, 2026, 3, 2, 10, 45, 15);
    }

    MMS_APPOINTMENT byOid;
    // Get takes either an int position or a long oid, and the type of the argument chooses between
    // them. The explicit long is what makes this a lookup by oid; oids[2] is the busy appointment,
    // hence the 0 below.
    ASSERT_EQ(1, appointments.Get(long{oids[2]}, &byOid));
    EXPECT_EQ(oids[2], byOid.oid);
    EXPECT_EQ(0, byOid.busyState);

    MMS_APPOINTMENT unused;
    // Positions run from 0 to Count() - 1, here 0 to 3, so 4 is the first one refused. A null
    // record, an oid nobody was given and an object without Initialize are refused with the same
    // 0.
    EXPECT_EQ(0, appointments.Get(4, &unused)) << "past the last item";
    EXPECT_EQ(0, appointments.Get(0, nullptr));
    EXPECT_EQ(0, appointments.Get(long{oids[3] + 100}, &unused));
    EXPECT_EQ(0, QVR_Poom(POOM_APPOINTMENTS).Get(0, &unused)) << "not initialised";
}

// One task lacks a completion date and the other a start date. For a missing date Get must leave
// the record's field as the caller set it, so a caller has to preset the dates to recognise that
// case.
TEST_F(PoomItemsTest, TaskRecordsKeepDatesTheStoreDoesNotHave)
{
    LONG open = seed.AddTask([](ITask *t) {
        t->put_Subject(Bstr(u"File taxes"));
        t->put_Categories(Bstr(u"Home"));
        t->put_Body(Bstr(u"Forms"));
        t->put_StartDate(MakeDate(2026, 4, 1));
        t->put_DueDate(MakeDate(2026, 4, 30));
        t->put_DateCompleted(PIM_NO_DATE);
        t->put_Importance(PIM_IMPORTANCE_HIGH);
    });
    LONG done = seed.AddTask([](ITask *t) {
        t->put_Subject(Bstr(u"Renew passport"));
        t->put_StartDate(PIM_NO_DATE);
        t->put_DateCompleted(MakeDate(2026, 2, 3));
        t->put_Importance(PIM_IMPORTANCE_LOW);
        t->put_Complete(VARIANT_TRUE);
    });
    seed.Close();

    QVR_Poom tasks(POOM_TASKS);
    ASSERT_EQ(1, tasks.Initialize());

    MMS_TASK record;
    // All three dates start out marked: the two that the task has must be overwritten, and only
    // completedDate may keep the mark. The -1 values below likewise lie outside the expected
    // results.
    record.startDate = record.dueDate = record.completedDate = Marked();
    record.importance = -1;
    record.complete = -1;
    ASSERT_EQ(1, tasks.Get(long{open}, &record));
    EXPECT_EQ(open, record.oid);
    EXPECT_EQ(u"File taxes", S(record.subject));
    EXPECT_EQ(u"Home", S(record.categories));
    EXPECT_EQ(u"Forms", S(record.note));
    ExpectTime(record.startDate, 2026, 4, 1, 0, 0, 0);
    ExpectTime(record.dueDate, 2026, 4, 30, 0, 0, 0);
    ExpectTime(record.completedDate, 1234, 5, 6, 0, 0, 0);
    EXPECT_EQ(2, record.importance);
    EXPECT_EQ(0, record.complete);

    MMS_TASK finished;
    finished.startDate = Marked();
    // A plain int, so this reads by position: 1 is the second task added, which the oid check
    // confirms.
    ASSERT_EQ(1, tasks.Get(1, &finished));
    EXPECT_EQ(done, finished.oid);
    ExpectTime(finished.startDate, 1234, 5, 6, 0, 0, 0);
    ExpectTime(finished.completedDate, 2026, 2, 3, 0, 0, 0);
    EXPECT_EQ(0, finished.importance);
    // The record turns the object model's VARIANT_TRUE, which is -1, into 1. The item strings do
    // not: there the same flag shows as "-1".
    EXPECT_EQ(1, finished.complete);
}

// Two appointments and two tasks cover both sides of the optional elements: with and without
// attendees, a recurrence and a start date. All four are read through one object that was
// initialised for appointments.
TEST_F(PoomItemsTest, AppointmentAndTaskItemStrings)
{
    LONG meeting = seed.AddAppointment([](IAppointment *a) {
        a->put_Subject(Bstr(u"Review"));
        a->put_Location(Bstr(u"Room 4"));
        a->put_Categories(Bstr(u"Work"));
        a->put_Body(Bstr(u"Bring notes"));
        a->put_Start(MakeDate(2026, 3, 2, 9, 30));
        a->put_End(MakeDate(2026, 3, 2, 10, 45, 15));
        a->put_BusyStatus(PIM_BUSY_OUTOFOFFICE);
        a->put_Sensitivity(PIM_SENSITIVITY_PRIVATE);
        a->put_MeetingStatus(PIM_MEETING_MEETING);
        ComRef<IRecipients> recipients;
        ASSERT_EQ(S_OK, a->get_Recipients(recipients.Out()));
        // Two recipients show how the attendee element is joined: each becomes name(address)
        // followed by a semicolon, the last one included, and the blank inside the second address
        // is kept.
        for (auto [name, address] : {std::pair{u"Ann", u"ann@example.com"}, std::pair{u"Bo", u"+47 123"}}) {
            ComRef<IRecipient> recipient;
            ASSERT_EQ(S_OK, recipients->Add(Bstr(name), recipient.Out()));
            recipient->put_Address(Bstr(address));
        }
    });
    LONG weekly = seed.AddAppointment([](IAppointment *a) {
        a->put_Subject(Bstr(u"Standup"));
        a->put_Start(MakeDate(2026, 3, 3, 8));
        a->put_End(MakeDate(2026, 3, 3, 8, 15));
        a->put_AllDayEvent(VARIANT_FALSE);
        a->put_MeetingStatus(PIM_MEETING_NONE);
        ComRef<IRecurrencePattern> pattern;
        ASSERT_EQ(S_OK, a->GetRecurrencePattern(pattern.Out()));
        SetRecurrence(pattern.Get(), PIM_RECURS_WEEKLY);
        pattern->put_DayOfWeekMask(2);
    });
    LONG task = seed.AddTask([](ITask *t) {
        t->put_Subject(Bstr(u"File taxes"));
        t->put_Categories(Bstr(u"Home"));
        t->put_Body(Bstr(u"Forms"));
        t->put_StartDate(MakeDate(2026, 4, 1));
        t->put_DueDate(MakeDate(2026, 4, 30, 17));
        t->put_Importance(PIM_IMPORTANCE_HIGH);
        t->put_Sensitivity(PIM_SENSITIVITY_PERSONAL);
    });
    LONG daily = seed.AddTask([](ITask *t) {
        t->put_Subject(Bstr(u"Water plants"));
        t->put_StartDate(PIM_NO_DATE);
        t->put_Complete(VARIANT_TRUE);
        ComRef<IRecurrencePattern> pattern;
        ASSERT_EQ(S_OK, t->GetRecurrencePattern(pattern.Out()));
        SetRecurrence(pattern.Get(), PIM_RECURS_DAILY);
    });
    seed.Close();

    QVR_Poom appointments(POOM_APPOINTMENTS);
    ASSERT_EQ(1, appointments.Initialize());

    auto fields = UntouchedStrings<POOM_APPOINTMENT_STRINGS>();
    // The result is 0 although the strings are filled in. Only the contact form answers 1 for an
    // item it found, so for appointments and tasks the return value says nothing about success.
    EXPECT_EQ(0, appointments.GetPoomItemString(POOM_APPOINTMENTS, meeting, fields.data()));
    // Times are written as year, month, day, hour, minute and second without separators: 10:45:15
    // on 2 March 2026 gives 20260302104515. Element 5 is the recurrence, with -1 for none because
    // 0 already means daily.
    const std::u16string meetingStrings[POOM_APPOINTMENT_STRINGS] = {
        u"Review", u"Room 4", u"20260302093000", u"20260302104515", u"0", u"-1",
        u"Work", u"Ann(ann@example.com);Bo(+47 123);", u"3", u"2", u"Bring notes"};
    for (int i = 0; i < POOM_APPOINTMENT_STRINGS; ++i)
        EXPECT_EQ(meetingStrings[i], S(fields[size_t(i)])) << "appointment element " << i;

    // Refilled before the array is used again; otherwise the attendees of the meeting would still
    // stand in element 7 and hide whether this call wrote it.
    fields = UntouchedStrings<POOM_APPOINTMENT_STRINGS>();
    EXPECT_EQ(0, appointments.GetPoomItemString(POOM_APPOINTMENTS, weekly, fields.data()));
    EXPECT_EQ(u"Standup", S(fields[0]));
    EXPECT_EQ(u"1", S(fields[5])) << "weekly";
    EXPECT_EQ(kUntouched, S(fields[7])) << "no attendees outside a meeting";

    // The same object reads tasks by oid.
    auto taskFields = UntouchedStrings<POOM_TASK_STRINGS>();
    EXPECT_EQ(0, appointments.GetPoomItemString(POOM_TASKS, task, taskFields.data()));
    const std::u16string taskStrings[POOM_TASK_STRINGS] = {
        u"File taxes", u"2", u"0", u"20260401000000", u"20260430170000", u"-1", u"Home", u"1", u"Forms"};
    for (int i = 0; i < POOM_TASK_STRINGS; ++i)
        EXPECT_EQ(taskStrings[i], S(taskFields[size_t(i)])) << "task element " << i;

    taskFields = UntouchedStrings<POOM_TASK_STRINGS>();
    EXPECT_EQ(0, appointments.GetPoomItemString(POOM_TASKS, daily, taskFields.data()));
    EXPECT_EQ(kUntouched, S(taskFields[3])) << "no start date";
    EXPECT_EQ(u"0", S(taskFields[5])) << "daily";
    EXPECT_EQ(u"-1", S(taskFields[2])) << "complete, as the object model's flag";

    // Single fields of appointments and tasks only report where one could go.
    CString text(u"kept");
    EXPECT_EQ(1, appointments.GetSinglePoomItemString(POOM_APPOINTMENTS, meeting, &text, 0));
    EXPECT_EQ(1, appointments.GetSinglePoomItemString(POOM_TASKS, task, &text, 0));
    EXPECT_EQ(u"kept", S(text));
    // The null destination is what turns the answer from 1 to 0; the task is the same one as
    // above.
    EXPECT_EQ(0, appointments.GetSinglePoomItemString(POOM_TASKS, task, nullptr, 0));
}

namespace {

// Lets the table below name the setter for each row, to be called on whichever contact is being
// seeded.
typedef HRESULT (IContact::*ContactPut)(BSTR);

// One element of a contact's item strings: where it is stored, what is
// stored, and what the array form shows.
struct ContactCase {
    // Serves both as the index into the array form's strings and as the field number of the single
    // form.
    int field;
    ContactPut put;   // or, when null,
    CEPROPID prop;    // a string property of the item
    const char16_t *stored;
    // Differs from stored in telephone, fax and pager rows, where the array form drops every
    // blank: "38 3 8" shows as "3838" and " 39 " as "39". Other texts keep theirs, such as "1
    // Quay".
    const char16_t *shown;
};

// No two rows store the same text, so a value that lands in the wrong element fails the
// comparison. Numbers 5, 54 and 55 are absent: the nickname and the two dates follow other rules
// and are checked separately.
const ContactCase kContactCases[] = {
    {0, &IContact::put_FileAs, 0, u"Lind, Ann", u"Lind, Ann"},
    {1, &IContact::put_Title, 0, u"Dr.", u"Dr."},
    {2, &IContact::put_FirstName, 0, u"Ann", u"Ann"},
    {3, &IContact::put_MiddleName, 0, u"Marie", u"Marie"},
    {4, &IContact::put_LastName, 0, u"Lind", u"Lind"},
    {6, &IContact::put_Suffix, 0, u"Jr.", u"Jr."},
    {7, &IContact::put_JobTitle, 0, u"Engineer", u"Engineer"},
    {8, &IContact::put_Department, 0, u"Radio", u"Radio"},
    {9, &IContact::put_CompanyName, 0, u"Acme", u"Acme"},
    {10, &IContact::put_BusinessTelephoneNumber, 0, u"+47 22 10 00 10", u"+4722100010"},
    {11, &IContact::put_BusinessFaxNumber, 0, u"22 10 00 11", u"22100011"},
    {12, nullptr, PIMPROP_TEXT_10C0, u"t10c0", u"t10c0"},
    {13, &IContact::put_BusinessAddressStreet, 0, u"1 Quay", u"1 Quay"},
    {14, &IContact::put_BusinessAddressCity, 0, u"Bergen", u"Bergen"},
    {15, &IContact::put_BusinessAddressState, 0, u"Vestland", u"Vestland"},
    {16, &IContact::put_BusinessAddressPostalCode, 0, u"5003", u"5003"},
    {17, &IContact::put_BusinessAddressCountry, 0, u"Norway", u"Norway"},
    {18, nullptr, PIMPROP_IM1, u"ann@im.one", u"ann@im.one"},
    {19, &IContact::put_Email1Address, 0, u"ann@example.com", u"ann@example.com"},
    {20, &IContact::put_MobileTelephoneNumber, 0, u"+47 900 00 020", u"+4790000020"},
    {21, &IContact::put_WebPage, 0, u"http://ann.example", u"http://ann.example"},
    {22, &IContact::put_OfficeLocation, 0, u"B 12", u"B 12"},
    {23, &IContact::put_HomeTelephoneNumber, 0, u"55 00 00 23", u"55000023"},
    {24, nullptr, PIMPROP_TEXT_10D0, u"t10d0", u"t10d0"},
    {25, &IContact::put_HomeAddressStreet, 0, u"2 Hill", u"2 Hill"},
    {26, &IContact::put_HomeAddressCity, 0, u"Oslo", u"Oslo"},
    {27, &IContact::put_HomeAddressState, 0, u"Oslo county", u"Oslo county"},
    {28, &IContact::put_HomeAddressPostalCode, 0, u"0150", u"0150"},
    {29, &IContact::put_HomeAddressCountry, 0, u"Norge", u"Norge"},
    {30, &IContact::put_Categories, 0, u"Friends", u"Friends"},
    {31, nullptr, PIMPROP_TEXT_10E0, u"t10e0", u"t10e0"},
    {32, &IContact::put_OtherAddressStreet, 0, u"3 Dock", u"3 Dock"},
    {33, &IContact::put_OtherAddressCity, 0, u"Tromso", u"Tromso"},
    {34, &IContact::put_OtherAddressState, 0, u"Troms", u"Troms"},
    {35, &IContact::put_OtherAddressPostalCode, 0, u"9008", u"9008"},
    {36, &IContact::put_OtherAddressCountry, 0, u"NO", u"NO"},
    {37, &IContact::put_PagerNumber, 0, u"37 37", u"3737"},
    {38, &IContact::put_CarTelephoneNumber, 0, u"38 3 8", u"3838"},
    {39, &IContact::put_HomeFaxNumber, 0, u" 39 ", u"39"},
    {40, nullptr, PIMPROP_COMPANY_TEL, u"22 00 00 40", u"22000040"},
    {41, &IContact::put_Business2TelephoneNumber, 0, u"41 41 41", u"414141"},
    {42, &IContact::put_Home2TelephoneNumber, 0, u"42 42 42", u"424242"},
    {43, &IContact::put_RadioTelephoneNumber, 0, u"43 43", u"4343"},
    {44, nullptr, PIMPROP_IM2, u"ann@im.two", u"ann@im.two"},
    {45, nullptr, PIMPROP_IM3, u"ann@im.three", u"ann@im.three"},
    {46, &IContact::put_Email2Address, 0, u"ann@work.example", u"ann@work.example"},
    {47, &IContact::put_Email3Address, 0, u"ann@old.example", u"ann@old.example"},
    {48, &IContact::put_AssistantName, 0, u"Bo", u"Bo"},
    {49, &IContact::put_AssistantTelephoneNumber, 0, u"49 49 49 49", u"49494949"},
    {50, nullptr, PIMPROP_TEXT_8D, u"t8d", u"t8d"},
    {51, nullptr, PIMPROP_TEXT_AA, u"taa", u"taa"},
    {52, nullptr, PIMPROP_TEXT_AB, u"tab", u"tab"},
    {53, nullptr, PIMPROP_TEXT_A9, u"ta9", u"ta9"},
    {56, &IContact::put_Spouse, 0, u"Per", u"Per"},
    {57, &IContact::put_Children, 0, u"Kari, Ola", u"Kari, Ola"},
    {58, &IContact::put_Body, 0, u"Met at the fair", u"Met at the fair"},
};
constexpr const char16_t *kNickname = u"Annie";

// Every field of the table, the nickname, and the two dates.
LONG AddFullContact(PimSeeder &seed, DATE birthday, DATE anniversary)
{
    return seed.AddContact([&](IContact *c) {
        ComRef<IItem> item;
        // SetProps is called through IItem, so the contact is asked for that interface as well. A
        // failed ASSERT here leaves only this lambda, not the calling test.
        ASSERT_EQ(S_OK, c->QueryInterface(IID_IItem, item.OutVoid()));
        for (const ContactCase &k : kContactCases) {
            if (k.put) {
                EXPECT_EQ(S_OK, (c->*k.put)(Bstr(k.stored))) << k.field;
                continue;
            }
            // Rows without a setter are written as raw properties, one per call, so that a failure
            // names its field. The cast is there because lpwstr points to non-const text.
            CEPROPVAL value = {};
            value.propid = k.prop;
            value.val.lpwstr = const_cast<LPWSTR>(k.stored);
            EXPECT_EQ(S_OK, item->SetProps(0, 1, &value)) << k.field;
        }
        CEPROPVAL nickname = {};
        nickname.propid = PIMPROP_NICKNAME;
        nickname.val.lpwstr = const_cast<LPWSTR>(kNickname);
        EXPECT_EQ(S_OK, item->SetProps(0, 1, &nickname));
        c->put_Birthday(birthday);
        c->put_Anniversary(anniversary);
    });
}

}  // namespace

TEST_F(PoomItemsTest, ContactItemStringsOfEveryField)
{
    // The birthday is an ordinary date; the anniversary is the last day before 1900, just outside
    // the range that gets shown.
    LONG oid = AddFullContact(seed, MakeDate(1975, 6, 15), MakeDate(1899, 12, 31));
    seed.Close();
    // The table has 56 rows and the array 59 elements, 0 to 58. A new contact element breaks the
    // build here until it gets a row or the 3 is changed.
    static_assert(std::size(kContactCases) == POOM_CONTACT_STRINGS - 3, "all but nickname and the two dates");

    QVR_Poom contacts(POOM_CONTACTS);
    ASSERT_EQ(1, contacts.Initialize());
    auto fields = UntouchedStrings<POOM_CONTACT_STRINGS>();
    EXPECT_EQ(1, contacts.GetPoomItemString(POOM_CONTACTS, oid, fields.data()));
    for (const ContactCase &k : kContactCases)
        EXPECT_EQ(k.shown, S(fields[size_t(k.field)])) << "element " << k.field;
    EXPECT_EQ(kUntouched, S(fields[5])) << "the nickname is only read on its own";
    EXPECT_EQ(u"1975-06-15", S(fields[54]));
    EXPECT_EQ(kUntouched, S(fields[55])) << "a date before 1900 is left out";

    // The single-field form keeps the blanks and reads the nickname.
    for (const ContactCase &k : kContactCases) {
        // A fresh string for each row, so text left by the previous field cannot pass for this
        // one.
        CString text;
        EXPECT_EQ(1, contacts.GetSinglePoomItemString(POOM_CONTACTS, oid, &text, k.field));
        EXPECT_EQ(k.stored, S(text)) << "single element " << k.field;
    }
    CString text;
    EXPECT_EQ(1, contacts.GetSinglePoomItemString(POOM_CONTACTS, oid, &text, 5));
    EXPECT_EQ(kNickname, S(text));
    EXPECT_EQ(1, contacts.GetSinglePoomItemString(POOM_CONTACTS, oid, &text, 54));
    EXPECT_EQ(u"1975-06-15", S(text));
    // 59 is one past the last element, yet the answer is still 1. For contacts the result tells
    // that the item was found, not that the text was written, so a caller must check the field
    // number itself.
    EXPECT_EQ(1, contacts.GetSinglePoomItemString(POOM_CONTACTS, oid, &text, 59));
    EXPECT_EQ(u"1975-06-15", S(text)) << "no field 59: the text stays";

    MMS_VCARD card;
    ASSERT_EQ(1, contacts.Get(0, &card));
    EXPECT_EQ(oid, card.oid);
    EXPECT_EQ(u"Lind, Ann", S(card.fileAs));
}

TEST_F(PoomItemsTest, ContactDatesOutsideTheShownYearsAndUnknownOids)
{
    // 1 January 3000 is the first day past the shown range, and the anniversary is not set at all.
    // Both end the same way, with the element left untouched.
    LONG late = AddFullContact(seed, MakeDate(3000, 1, 1), PIM_NO_DATE);
    // The first and last days that are shown: both ends, 1900-01-01 and 2999-12-31, belong to the
    // range.
    LONG edge = AddFullContact(seed, MakeDate(1900, 1, 1), MakeDate(2999, 12, 31));
    seed.Close();

    QVR_Poom contacts(POOM_CONTACTS);
    ASSERT_EQ(1, contacts.Initialize());
    auto fields = UntouchedStrings<POOM_CONTACT_STRINGS>();
    ASSERT_EQ(1, contacts.GetPoomItemString(POOM_CONTACTS, late, fields.data()));
    EXPECT_EQ(kUntouched, S(fields[54]));
    EXPECT_EQ(kUntouched, S(fields[55]));
    // The array needs no refill here, since the call before left both date elements untouched; the
    // dates checked next can only come from this contact.
    ASSERT_EQ(1, contacts.GetPoomItemString(POOM_CONTACTS, edge, fields.data()));
    EXPECT_EQ(u"1900-01-01", S(fields[54]));
    EXPECT_EQ(u"2999-12-31", S(fields[55]));

    CString text(u"kept");
    // An oid 100 past the last contact belongs to no item. Both forms answer 0, and the single
    // form leaves the caller's text as it was.
    EXPECT_EQ(0, contacts.GetPoomItemString(POOM_CONTACTS, edge + 100, fields.data()));
    EXPECT_EQ(0, contacts.GetSinglePoomItemString(POOM_CONTACTS, edge + 100, &text, 0));
    EXPECT_EQ(u"kept", S(text));
    EXPECT_EQ(1, contacts.IsValidOID(edge));
    EXPECT_EQ(0, contacts.IsValidOID(edge + 100));

    // An object that was never initialised finds nothing, even while the
    // application is up.
    QVR_Poom idle(POOM_CONTACTS);
    EXPECT_EQ(nullptr, idle.GetIFromOid(edge));
    // The same 0 as for an unknown oid, although this contact exists; a caller cannot tell the two
    // cases apart by the result.
    EXPECT_EQ(0, idle.GetSinglePoomItemString(POOM_CONTACTS, edge, &text, 0));
}
