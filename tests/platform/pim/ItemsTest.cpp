// Items through their typed interfaces: every field saved and read back,
// patterns and recipients, oids, the folders' collections, and what another
// connection to the device's database sees.
#include <algorithm>
#include <set>
#include <vector>

#include "PimTest.h"

namespace {

class PimItems : public PimDevice {};

// One row ties a typed setter and getter to the property id of the same field, so a single loop
// can write a value one way and read it back both ways.
struct TextField {
    HRESULT (IContact::*put)(BSTR);
    HRESULT (IContact::*get)(BSTR *);
    CEPROPID id;
};

// A row's index also selects its test value through ValueFor, so the writing and checking loops
// must walk the table in the same order. A new text field needs just a new row with an id of its
// own.
const TextField kContactText[] = {
    {&IContact::put_FileAs, &IContact::get_FileAs, PIMPROP_FILEAS},
    {&IContact::put_Title, &IContact::get_Title, PIMPROP_TITLE},
    {&IContact::put_FirstName, &IContact::get_FirstName, PIMPROP_FIRSTNAME},
    {&IContact::put_MiddleName, &IContact::get_MiddleName, PIMPROP_MIDDLENAME},
    {&IContact::put_LastName, &IContact::get_LastName, PIMPROP_LASTNAME},
    {&IContact::put_Suffix, &IContact::get_Suffix, PIMPROP_SUFFIX},
    {&IContact::put_JobTitle, &IContact::get_JobTitle, PIMPROP_JOBTITLE},
    {&IContact::put_Department, &IContact::get_Department, PIMPROP_DEPARTMENT},
    {&IContact::put_CompanyName, &IContact::get_CompanyName, PIMPROP_COMPANY},
    {&IContact::put_OfficeLocation, &IContact::get_OfficeLocation, PIMPROP_OFFICELOC},
    {&IContact::put_WebPage, &IContact::get_WebPage, PIMPROP_WEBPAGE},
    {&IContact::put_BusinessTelephoneNumber, &IContact::get_BusinessTelephoneNumber, PIMPROP_BUSINESS_TEL},
    {&IContact::put_Business2TelephoneNumber, &IContact::get_Business2TelephoneNumber, PIMPROP_BUSINESS2_TEL},
    {&IContact::put_BusinessFaxNumber, &IContact::get_BusinessFaxNumber, PIMPROP_BUSINESS_FAX},
    {&IContact::put_HomeTelephoneNumber, &IContact::get_HomeTelephoneNumber, PIMPROP_HOME_TEL},
    {&IContact::put_Home2TelephoneNumber, &IContact::get_Home2TelephoneNumber, PIMPROP_HOME2_TEL},
    {&IContact::put_HomeFaxNumber, &IContact::get_HomeFaxNumber, PIMPROP_HOME_FAX},
    {&IContact::put_MobileTelephoneNumber, &IContact::get_MobileTelephoneNumber, PIMPROP_MOBILE_TEL},
    {&IContact::put_CarTelephoneNumber, &IContact::get_CarTelephoneNumber, PIMPROP_CAR_TEL},
    {&IContact::put_PagerNumber, &IContact::get_PagerNumber, PIMPROP_PAGER},
    {&IContact::put_RadioTelephoneNumber, &IContact::get_RadioTelephoneNumber, PIMPROP_RADIO_TEL},
    {&IContact::put_AssistantName, &IContact::get_AssistantName, PIMPROP_ASSISTANT},
    {&IContact::put_AssistantTelephoneNumber, &IContact::get_AssistantTelephoneNumber, PIMPROP_ASSISTANT_TEL},
    {&IContact::put_BusinessAddressStreet, &IContact::get_BusinessAddressStreet, PIMPROP_BUSINESS_STREET},
    {&IContact::put_BusinessAddressCity, &IContact::get_BusinessAddressCity, PIMPROP_BUSINESS_CITY},
    {&IContact::put_BusinessAddressState, &IContact::get_BusinessAddressState, PIMPROP_BUSINESS_REGION},
    {&IContact::put_BusinessAddressPostalCode, &IContact::get_BusinessAddressPostalCode,
     PIMPROP_BUSINESS_POSTALCODE},
    {&IContact::put_BusinessAddressCountry, &IContact::get_BusinessAddressCountry, PIMPROP_BUSINESS_COUNTRY},
    {&IContact::put_HomeAddressStreet, &IContact::get_HomeAddressStreet, PIMPROP_HOME_STREET},
    {&IContact::put_HomeAddressCity, &IContact::get_HomeAddressCity, PIMPROP_HOME_CITY},
    {&IContact::put_HomeAddressState, &IContact::get_HomeAddressState, PIMPROP_HOME_REGION},
    {&IContact::put_HomeAddressPostalCode, &IContact::get_HomeAddressPostalCode, PIMPROP_HOME_POSTALCODE},
    {&IContact::put_HomeAddressCountry, &IContact::get_HomeAddressCountry, PIMPROP_HOME_COUNTRY},
    {&IContact::put_OtherAddressStreet, &IContact::get_OtherAddressStreet, PIMPROP_OTHER_STREET},
    {&IContact::put_OtherAddressCity, &IContact::get_OtherAddressCity, PIMPROP_OTHER_CITY},
    {&IContact::put_OtherAddressState, &IContact::get_OtherAddressState, PIMPROP_OTHER_REGION},
    {&IContact::put_OtherAddressPostalCode, &IContact::get_OtherAddressPostalCode, PIMPROP_OTHER_POSTALCODE},
    {&IContact::put_OtherAddressCountry, &IContact::get_OtherAddressCountry, PIMPROP_OTHER_COUNTRY},
    {&IContact::put_Email1Address, &IContact::get_Email1Address, PIMPROP_EMAIL1},
    {&IContact::put_Email2Address, &IContact::get_Email2Address, PIMPROP_EMAIL2},
    {&IContact::put_Email3Address, &IContact::get_Email3Address, PIMPROP_EMAIL3},
    {&IContact::put_Spouse, &IContact::get_Spouse, PIMPROP_SPOUSE},
    {&IContact::put_Children, &IContact::get_Children, PIMPROP_CHILDREN},
    {&IContact::put_Categories, &IContact::get_Categories, PIMPROP_CATEGORIES},
    {&IContact::put_Body, &IContact::get_Body, PIMPROP_BODY},
};

std::u16string ValueFor(size_t i)
{
    // Non-Latin text and a line break survive the database unchanged.
    return u"Värde ✓ " + std::u16string(1, char16_t(u'A' + i)) + (i % 2 ? u"\r\nline 2" : u"");
}

// The text of one field through IItem, "<none>" when it has no value.
std::u16string PropText(IItem *item, CEPROPID id)
{
    // Null and zero, together with CEDB_ALLOWREALLOC, let GetProps allocate the buffer on the heap
    // passed in. The caller owns it afterwards and must free it on that same heap.
    CEPROPVAL *values = nullptr;
    ULONG bytes = 0;
    HANDLE heap = GetProcessHeap();
    if (FAILED(item->GetProps(&id, CEDB_ALLOWREALLOC, 1, &values, &bytes, heap)))
        return u"<failed>";
    // The flag is tested before the value because a property that was not found has no string to
    // read. The text is copied here, before the buffer goes.
    std::u16string text = values->wFlags & CEDB_PROPNOTFOUND ? u"<none>" : values->val.lpwstr;
    HeapFree(heap, 0, values);
    return text;
}

// Builds the DATE that the setters take: whole days since 30 December 1899, with the time of day
// as the fraction. Day(1899, 12, 31) is 1.0, and 14:30 adds 0.604 to its day.
DATE Day(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0)
{
    // The third member is the day of the week, left at zero; the conversion works from year, month
    // and day.
    SYSTEMTIME st = {year, month, 0, day, hour, minute, 0, 0};
    DATE date = 0;
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(SystemTimeToVariantTime(&st, &date));
    return date;
}

// Writes all rows through the typed setters and saves once, then reads each field from newly
// opened objects, by getter and by property id. Agreement of the two shows that the typed
// interface and the raw property reach the same stored value.
TEST_F(PimItems, ContactFieldsRoundTripUnderTheirIds)
{
    ComRef<IPOutlookApp2> app = LoggedOn();
    ComRef<IContact> contact = Create<IContact>(app.Get(), PIM_ITEM_CONTACT, IID_IContact);
    ASSERT_TRUE(contact);
    size_t i = 0;
    for (const TextField &f : kContactText) {
        Bstr value(ValueFor(i++).c_str());
        ASSERT_EQ(S_OK, (contact.Get()->*f.put)(value));
    }
    ASSERT_EQ(S_OK, contact->Save());
    LONG oid = OidOf(contact.Get());
    EXPECT_GT(oid, 0);

    // A new object is opened so that the values come from the database and not from what the first
    // object still holds in memory.
    ComRef<IContact> again = Open<IContact>(app.Get(), oid, IID_IContact);
    ASSERT_TRUE(again);
    ComRef<IItem> props;
    ASSERT_EQ(S_OK, app->GetItemFromOidEx(oid, 0, props.Out()));
    std::set<CEPROPID> ids;
    for (i = 0; i < std::size(kContactText); ++i) {
        const TextField &f = kContactText[i];
        SCOPED_TRACE(testing::Message() << std::hex << f.id);
        // insert reports false for an id already in the set. Two rows with one id would overwrite
        // each other's value, and this message names the cause.
        EXPECT_TRUE(ids.insert(f.id).second) << "two fields share an id";
        EXPECT_EQ(ValueFor(i), Read(again.Get(), f.get));
        EXPECT_EQ(ValueFor(i), PropText(props.Get(), f.id));
    }

    // One value: written through IItem, read through IContact, and an empty
    // put removes the field.
    CEPROPVAL mobile = {};
    mobile.propid = PIMPROP_MOBILE_TEL;
    mobile.val.lpwstr = const_cast<LPWSTR>(u"+47 900 00 000");
    ASSERT_EQ(S_OK, props->SetProps(0, 1, &mobile));
    ASSERT_EQ(S_OK, props->Save());
    EXPECT_EQ(u"+47 900 00 000", Read(Open<IContact>(app.Get(), oid, IID_IContact).Get(),
                                      &IContact::get_MobileTelephoneNumber));
    ASSERT_EQ(S_OK, again->put_Spouse(Bstr(u"")));
    ASSERT_EQ(S_OK, again->Save());
    // PropText tells a missing property from an empty one, so a Spouse stored as an empty string
    // would fail here.
    EXPECT_EQ(u"<none>", PropText(Open<IItem>(app.Get(), oid, IID_IItem).Get(), PIMPROP_SPOUSE));
}

// An unset date reads as PIM_NO_DATE with S_OK, not as an error, and putting PIM_NO_DATE takes a
// set date back to that state.
TEST_F(PimItems, ContactDates)
{
    ComRef<IPOutlookApp2> app = LoggedOn();
    ComRef<IContact> contact = Create<IContact>(app.Get(), PIM_ITEM_CONTACT, IID_IContact);
    ASSERT_TRUE(contact);
    DATE date = 0;
    EXPECT_EQ(S_OK, contact->get_Birthday(&date));
    EXPECT_EQ(PIM_NO_DATE, date) << "a date never set";
    // One day after the zero point of DATE, so the value is 1.0: a very small number must still
    // count as a real date.
    const DATE birthday = Day(1899, 12, 31);
    // Carries a time of day, which must survive as well; the comparison after reopening is exact.
    const DATE anniversary = Day(2004, 6, 12, 14, 30);
    ASSERT_EQ(S_OK, contact->put_Birthday(birthday));
    ASSERT_EQ(S_OK, contact->put_Anniversary(anniversary));
    ASSERT_EQ(S_OK, contact->Save());
    LONG oid = OidOf(contact.Get());

    ComRef<IContact> again = Open<IContact>(app.Get(), oid, IID_IContact);
    EXPECT_EQ(S_OK, again->get_Birthday(&date));
    EXPECT_EQ(birthday, date);
    EXPECT_EQ(S_OK, again->get_Anniversary(&date));
    EXPECT_EQ(anniversary, date);
    ASSERT_EQ(S_OK, again->put_Birthday(PIM_NO_DATE));
    ASSERT_EQ(S_OK, again->Save());
    EXPECT_EQ(S_OK, Open<IContact>(app.Get(), oid, IID_IContact)->get_Birthday(&date));
    EXPECT_EQ(PIM_NO_DATE, date);
}

// Sets the fields, the recurrence pattern and the recipients of one appointment, saves once, and
// checks everything on a newly opened object. The pattern and the recipients have no save of their
// own here; they are stored with the appointment.
TEST_F(PimItems, AppointmentWithPatternAndRecipients)
{
    ComRef<IPOutlookApp2> app = LoggedOn();
    ComRef<IAppointment> appt = Create<IAppointment>(app.Get(), PIM_ITEM_APPOINTMENT, IID_IAppointment);
    ASSERT_TRUE(appt);
    // Starts at -1 so that the expected default must have been written by the getter.
    LONG busy = -1;
    EXPECT_EQ(S_OK, appt->get_BusyStatus(&busy));
    EXPECT_EQ(PIM_BUSY_BUSY, busy) << "a new appointment's time is busy";
    VARIANT_BOOL flag = VARIANT_TRUE;
    EXPECT_EQ(S_OK, appt->get_IsRecurring(&flag));
    EXPECT_EQ(VARIANT_FALSE, flag);

    const DATE start = Day(2026, 3, 2, 9, 15), end = Day(2026, 3, 2, 10, 45), until = Day(2026, 12, 31);
    ASSERT_EQ(S_OK, appt->put_Subject(Bstr(u"Planning")));
    ASSERT_EQ(S_OK, appt->put_Location(Bstr(u"Room 4")));
    ASSERT_EQ(S_OK, appt->put_Categories(Bstr(u"Work")));
    ASSERT_EQ(S_OK, appt->put_Body(Bstr(u"a\r\nb")));
    ASSERT_EQ(S_OK, appt->put_Start(start));
    ASSERT_EQ(S_OK, appt->put_End(end));
    // Start and end keep their times of 9:15 and 10:45 although the event is marked as all day;
    // the checks below expect them back untrimmed.
    ASSERT_EQ(S_OK, appt->put_AllDayEvent(VARIANT_TRUE));
    ASSERT_EQ(S_OK, appt->put_BusyStatus(PIM_BUSY_OUTOFOFFICE));
    ASSERT_EQ(S_OK, appt->put_Sensitivity(PIM_SENSITIVITY_PRIVATE));
    ASSERT_EQ(S_OK, appt->put_MeetingStatus(PIM_MEETING_MEETING));
    ASSERT_EQ(S_OK, appt->put_ReminderSet(VARIANT_TRUE));
    ASSERT_EQ(S_OK, appt->put_ReminderMinutesBeforeStart(25));
    {
        // The inner block drops the pattern and the recipient list before the appointment is
        // saved, so their changes must already have reached the appointment.
        ComRef<IRecurrencePattern> pattern;
        ASSERT_EQ(S_OK, appt->GetRecurrencePattern(pattern.Out()));
        ASSERT_EQ(S_OK, pattern->put_RecurrenceType(PIM_RECURS_MONTHNTH));
        ASSERT_EQ(S_OK, pattern->put_Interval(2));
        // Two bits are set, 0x20 and 0x02, so keeping a single day would not pass.
        ASSERT_EQ(S_OK, pattern->put_DayOfWeekMask(0x22));
        ASSERT_EQ(S_OK, pattern->put_Instance(5));
        // Zero is a value to be stored like the others. The reading loop starts from -1 so that a
        // zero nobody wrote is noticed.
        ASSERT_EQ(S_OK, pattern->put_DayOfMonth(0));
        ASSERT_EQ(S_OK, pattern->put_MonthOfYear(7));
        ASSERT_EQ(S_OK, pattern->put_NoEndDate(VARIANT_FALSE));
        // The count and the end date are both set and both read back as given: neither is
        // recalculated from the other.
        ASSERT_EQ(S_OK, pattern->put_Occurrences(10));
        ASSERT_EQ(S_OK, pattern->put_PatternEndDate(until));
        ComRef<IRecipients> recipients;
        ASSERT_EQ(S_OK, appt->get_Recipients(recipients.Out()));
        for (const char16_t *name : {u"Ann Berg", u"Gone", u"Carl Dahl"}) {
            ComRef<IRecipient> r;
            ASSERT_EQ(S_OK, recipients->Add(Bstr(name), r.Out()));
            ASSERT_EQ(S_OK, r->put_Address(Bstr((std::u16string(name, 3) + u"@example.com").c_str())));
        }
        // Positions count from 1, so this removes "Gone" and moves "Carl Dahl" from 3 to 2. Two
        // recipients remain, which is why removing position 3 is then refused.
        ASSERT_EQ(S_OK, recipients->Remove(2));
        EXPECT_EQ(E_INVALIDARG, recipients->Remove(3));
    }
    // Checked before the save: the appointment already counts as recurring in memory.
    EXPECT_EQ(S_OK, appt->get_IsRecurring(&flag));
    EXPECT_EQ(VARIANT_TRUE, flag) << "a changed pattern makes the item recur";
    ASSERT_EQ(S_OK, appt->Save());

    ComRef<IAppointment> again = Open<IAppointment>(app.Get(), OidOf(appt.Get()), IID_IAppointment);
    ASSERT_TRUE(again);
    EXPECT_EQ(u"Planning", Read(again.Get(), &IAppointment::get_Subject));
    EXPECT_EQ(u"Room 4", Read(again.Get(), &IAppointment::get_Location));
    EXPECT_EQ(u"Work", Read(again.Get(), &IAppointment::get_Categories));
    EXPECT_EQ(u"a\r\nb", Read(again.Get(), &IAppointment::get_Body));
    DATE date = 0;
    EXPECT_EQ(S_OK, again->get_Start(&date));
    EXPECT_EQ(start, date);
    EXPECT_EQ(S_OK, again->get_End(&date));
    EXPECT_EQ(end, date);
    LONG n = 0;
    EXPECT_EQ(S_OK, again->get_BusyStatus(&n));
    EXPECT_EQ(PIM_BUSY_OUTOFOFFICE, n);
    EXPECT_EQ(S_OK, again->get_Sensitivity(&n));
    EXPECT_EQ(PIM_SENSITIVITY_PRIVATE, n);
    EXPECT_EQ(S_OK, again->get_MeetingStatus(&n));
    EXPECT_EQ(PIM_MEETING_MEETING, n);
    EXPECT_EQ(S_OK, again->get_ReminderMinutesBeforeStart(&n));
    EXPECT_EQ(25, n);
    for (auto get : {&IAppointment::get_AllDayEvent, &IAppointment::get_ReminderSet, &IAppointment::get_IsRecurring}) {
        // Reset on each turn, otherwise the true value from the getter before would hide one that
        // wrote nothing.
        flag = VARIANT_FALSE;
        EXPECT_EQ(S_OK, (again.Get()->*get)(&flag));
        EXPECT_EQ(VARIANT_TRUE, flag);
    }

    ComRef<IRecurrencePattern> pattern;
    ASSERT_EQ(S_OK, again->GetRecurrencePattern(pattern.Out()));
    // Pairs each numeric getter of the pattern with the value put above, so one loop covers them.
    // The end date and the no-end flag have other types and are checked after it.
    const std::pair<HRESULT (IRecurrencePattern::*)(LONG *), LONG> numbers[] = {
        {&IRecurrencePattern::get_RecurrenceType, PIM_RECURS_MONTHNTH},
        {&IRecurrencePattern::get_Interval, 2},
        {&IRecurrencePattern::get_DayOfWeekMask, 0x22},
        {&IRecurrencePattern::get_Instance, 5},
        {&IRecurrencePattern::get_DayOfMonth, 0},
        {&IRecurrencePattern::get_MonthOfYear, 7},
        {&IRecurrencePattern::get_Occurrences, 10},
    };
    for (const auto &[get, expected] : numbers) {
        n = -1;
        EXPECT_EQ(S_OK, (pattern.Get()->*get)(&n));
        EXPECT_EQ(expected, n);
    }
    // The flag is still true from the loop above, so the false expected here must come from this
    // getter.
    EXPECT_EQ(S_OK, pattern->get_NoEndDate(&flag));
    EXPECT_EQ(VARIANT_FALSE, flag);
    EXPECT_EQ(S_OK, pattern->get_PatternEndDate(&date));
    EXPECT_EQ(until, date);

    ComRef<IRecipients> recipients;
    ASSERT_EQ(S_OK, again->get_Recipients(recipients.Out()));
    int count = 0;
    EXPECT_EQ(S_OK, recipients->get_Count(&count));
    // ASSERT, because the loop below uses the count to index an array of two entries.
    ASSERT_EQ(2, count);
    const std::pair<std::u16string, std::u16string> expected[] = {{u"Ann Berg", u"Ann@example.com"},
                                                                  {u"Carl Dahl", u"Car@example.com"}};
    for (int i = 1; i <= count; ++i) {
        ComRef<IRecipient> r;
        ASSERT_EQ(S_OK, recipients->Item(i, r.Out()));
        // Item counts from 1 and the array from 0, hence i - 1.
        EXPECT_EQ(expected[i - 1].first, Read(r.Get(), &IRecipient::get_Name));
        EXPECT_EQ(expected[i - 1].second, Read(r.Get(), &IRecipient::get_Address));
    }
    ComRef<IRecipient> none;
    // Both ends of the range are refused: 3 is one past the two recipients, and 0 lies before the
    // first.
    EXPECT_EQ(E_INVALIDARG, recipients->Item(3, none.Out()));
    EXPECT_EQ(E_INVALIDARG, recipients->Item(0, none.Out()));

    // Clearing the pattern ends the recurrence for good once saved.
    ASSERT_EQ(S_OK, again->ClearRecurrencePattern());
    ASSERT_EQ(S_OK, again->Save());
    EXPECT_EQ(S_OK, Open<IAppointment>(app.Get(), OidOf(again.Get()), IID_IAppointment)->get_IsRecurring(&flag));
    EXPECT_EQ(VARIANT_FALSE, flag);
}

// Follows the same path as the appointment test: defaults of a new task, one save, then a check on
// a reopened object.
TEST_F(PimItems, TaskFields)
{
    ComRef<IPOutlookApp2> app = LoggedOn();
    ComRef<ITask> task = Create<ITask>(app.Get(), PIM_ITEM_TASK, IID_ITask);
    ASSERT_TRUE(task);
    LONG importance = -1;
    EXPECT_EQ(S_OK, task->get_Importance(&importance));
    EXPECT_EQ(PIM_IMPORTANCE_NORMAL, importance) << "a new task's importance";
    // Four different values, two of them on the same day at different hours, so a swapped pair of
    // date fields or a lost time of day is noticed.
    const DATE start = Day(2026, 1, 5), due = Day(2026, 1, 9), done = Day(2026, 1, 8, 16), remind = Day(2026, 1, 8, 8);
    ASSERT_EQ(S_OK, task->put_Subject(Bstr(u"Report")));
    ASSERT_EQ(S_OK, task->put_Categories(Bstr(u"Office")));
    ASSERT_EQ(S_OK, task->put_Body(Bstr(u"Numbers")));
    ASSERT_EQ(S_OK, task->put_StartDate(start));
    ASSERT_EQ(S_OK, task->put_DueDate(due));
    ASSERT_EQ(S_OK, task->put_DateCompleted(done));
    ASSERT_EQ(S_OK, task->put_Importance(PIM_IMPORTANCE_HIGH));
    // Comes after put_DateCompleted, and the date read back must still be the one put there:
    // marking the task complete does not replace it.
    ASSERT_EQ(S_OK, task->put_Complete(VARIANT_TRUE));
    ASSERT_EQ(S_OK, task->put_Sensitivity(PIM_SENSITIVITY_CONFIDENTIAL));
    ASSERT_EQ(S_OK, task->put_ReminderSet(VARIANT_TRUE));
    ASSERT_EQ(S_OK, task->put_ReminderTime(remind));
    {
        ComRef<IRecurrencePattern> pattern;
        ASSERT_EQ(S_OK, task->GetRecurrencePattern(pattern.Out()));
        // Type and day mask are set but the interval is left alone, so that its default of 1 can
        // be checked after the reload.
        ASSERT_EQ(S_OK, pattern->put_RecurrenceType(PIM_RECURS_WEEKLY));
        ASSERT_EQ(S_OK, pattern->put_DayOfWeekMask(0x02));
    }
    ASSERT_EQ(S_OK, task->Save());

    ComRef<ITask> again = Open<ITask>(app.Get(), OidOf(task.Get()), IID_ITask);
    ASSERT_TRUE(again);
    EXPECT_EQ(u"Report", Read(again.Get(), &ITask::get_Subject));
    EXPECT_EQ(u"Office", Read(again.Get(), &ITask::get_Categories));
    EXPECT_EQ(u"Numbers", Read(again.Get(), &ITask::get_Body));
    const std::pair<HRESULT (ITask::*)(DATE *), DATE> dates[] = {{&ITask::get_StartDate, start},
                                                                 {&ITask::get_DueDate, due},
                                                                 {&ITask::get_DateCompleted, done},
                                                                 {&ITask::get_ReminderTime, remind}};
    for (const auto &[get, expected] : dates) {
        DATE date = 0;
        EXPECT_EQ(S_OK, (again.Get()->*get)(&date));
        EXPECT_EQ(expected, date);
    }
    LONG n = 0;
    EXPECT_EQ(S_OK, again->get_Importance(&n));
    EXPECT_EQ(PIM_IMPORTANCE_HIGH, n);
    EXPECT_EQ(S_OK, again->get_Sensitivity(&n));
    EXPECT_EQ(PIM_SENSITIVITY_CONFIDENTIAL, n);
    // The first two flags were put directly, while IsRecurring follows from the pattern set above.
    for (auto get : {&ITask::get_Complete, &ITask::get_ReminderSet, &ITask::get_IsRecurring}) {
        VARIANT_BOOL flag = VARIANT_FALSE;
        EXPECT_EQ(S_OK, (again.Get()->*get)(&flag));
        EXPECT_EQ(VARIANT_TRUE, flag);
    }
    ComRef<IRecurrencePattern> pattern;
    ASSERT_EQ(S_OK, again->GetRecurrencePattern(pattern.Out()));
    EXPECT_EQ(S_OK, pattern->get_DayOfWeekMask(&n));
    EXPECT_EQ(0x02, n);
    EXPECT_EQ(S_OK, pattern->get_Interval(&n));
    EXPECT_EQ(1, n) << "the pattern's default interval";
}

// Oids are positive, shared by the three kinds and never given out again;
// the collections list each kind in oid order when asked.
TEST_F(PimItems, OidsAndCollections)
{
    ComRef<IPOutlookApp2> app = LoggedOn();
    std::vector<LONG> oids;
    // Contacts are created first and last, with the other two kinds between, so the contacts' oids
    // stand at indexes 0 and 3 of the vector.
    for (int kind : {PIM_ITEM_CONTACT, PIM_ITEM_APPOINTMENT, PIM_ITEM_TASK, PIM_ITEM_CONTACT}) {
        ComRef<IDispatch> item;
        ASSERT_EQ(S_OK, app->CreateItem(kind, item.Out()));
        ASSERT_EQ(S_OK, item.As<IItem>(IID_IItem)->Save());
        oids.push_back(OidOf(item.As<IItem>(IID_IItem).Get()));
    }
    // A set drops duplicates, so four entries mean that no two items share an oid, even across
    // kinds.
    EXPECT_EQ(4u, std::set<LONG>(oids.begin(), oids.end()).size());
    EXPECT_GT(*std::min_element(oids.begin(), oids.end()), 0);

    ComRef<IFolder> folder;
    ASSERT_EQ(S_OK, app->GetDefaultFolder(PIM_FOLDER_CONTACTS, folder.Out()));
    ComRef<IPOutlookItemCollection> contacts;
    ASSERT_EQ(S_OK, folder->get_Items(contacts.Out()));
    int count = 0;
    EXPECT_EQ(S_OK, contacts->get_Count(&count));
    EXPECT_EQ(2, count);
    for (int i : {1, 2}) {
        ComRef<IDispatch> item;
        ASSERT_EQ(S_OK, contacts->Item(i, item.Out()));
        // Collection position 1 must be oids[0] and position 2 must be oids[3]; the appointment
        // and the task between them take up no position.
        EXPECT_EQ(oids[i == 1 ? 0 : 3], OidOf(item.As<IContact>(IID_IContact).Get()));
    }
    ComRef<IDispatch> none;
    EXPECT_EQ(E_INVALIDARG, contacts->Item(3, none.Out()));
    EXPECT_EQ(E_INVALIDARG, contacts->Item(0, none.Out()));

    // Deleting the newest item does not let its oid come back.
    ComRef<IItem> newest;
    ASSERT_EQ(S_OK, app->GetItemFromOidEx(oids[3], 0, newest.Out()));
    ASSERT_EQ(S_OK, newest->Delete());
    EXPECT_EQ(E_FAIL, newest->Save()) << "a deleted item is not written back";
    EXPECT_TRUE(FAILED(app->GetItemFromOid(oids[3], none.Out())));
    // The collection was fetched before the deletion and is not fetched again, so its count
    // follows the database.
    EXPECT_EQ(S_OK, contacts->get_Count(&count));
    EXPECT_EQ(1, count);
    LONG next = SaveContact(app.Get(), u"Next", {});
    // If a new oid were simply one above the highest still in use, the deleted one would come
    // back: after 1 to 4 with 4 deleted, the next would be 4 again. The next oid must therefore be
    // greater than the deleted one.
    EXPECT_GT(next, oids[3]);
    // Zero and negative numbers are not oids and must fail rather than give some item.
    EXPECT_TRUE(FAILED(app->GetItemFromOid(0, none.Out())));
    EXPECT_TRUE(FAILED(app->GetItemFromOid(-1, none.Out())));
}

// Two application objects hold two connections to the device's database,
// as two processes would: each sees what the other saved at its next read.
TEST_F(PimItems, AnotherConnectionsSaveIsSeen)
{
    ComRef<IPOutlookApp2> first = LoggedOn();
    ComRef<IPOutlookApp2> second = LoggedOn();
    ComRef<IFolder> folder;
    ASSERT_EQ(S_OK, first->GetDefaultFolder(PIM_FOLDER_CONTACTS, folder.Out()));
    // Fetched while the folder is still empty, so the count of 1 below can come only from the save
    // made through the second connection.
    ComRef<IPOutlookItemCollection> items;
    ASSERT_EQ(S_OK, folder->get_Items(items.Out()));

    LONG oid = SaveContact(second.Get(), u"Eva", {{&IContact::put_MobileTelephoneNumber, u"+4791111111"}});
    int count = 0;
    EXPECT_EQ(S_OK, items->get_Count(&count));
    EXPECT_EQ(1, count);
    // Kept open through the rest of the test; its copy of the fields grows stale as the other
    // connection writes.
    ComRef<IContact> held = Open<IContact>(first.Get(), oid, IID_IContact);
    ASSERT_TRUE(held);
    EXPECT_EQ(u"Eva", Read(held.Get(), &IContact::get_FileAs));

    ComRef<IContact> changed = Open<IContact>(second.Get(), oid, IID_IContact);
    ASSERT_EQ(S_OK, changed->put_FileAs(Bstr(u"Eva Lind")));
    ASSERT_EQ(S_OK, changed->Save());
    EXPECT_EQ(u"Eva", Read(held.Get(), &IContact::get_FileAs)) << "an object keeps what it read";
    // A new object opened on the first connection does see the new name, so the old text above
    // belongs to the held object and not to the connection.
    EXPECT_EQ(u"Eva Lind", Read(Open<IContact>(first.Get(), oid, IID_IContact).Get(), &IContact::get_FileAs));
    ComRef<IItem> found;
    // The search reads the current name too. The field pointer may be null when the caller does
    // not need to know which field matched.
    EXPECT_EQ(S_OK, FindMatchingContact(first.Get(), u"eva lind", PIM_MATCH_FILEAS, found.Out(), nullptr));

    // Saving writes only what this object changed: the other's new name stays.
    ASSERT_EQ(S_OK, held->put_Body(Bstr(u"note")));
    ASSERT_EQ(S_OK, held->Save());
    ComRef<IContact> merged = Open<IContact>(second.Get(), oid, IID_IContact);
    EXPECT_EQ(u"Eva Lind", Read(merged.Get(), &IContact::get_FileAs));
    EXPECT_EQ(u"note", Read(merged.Get(), &IContact::get_Body));

    // An item deleted through one connection cannot be saved through the other.
    ASSERT_EQ(S_OK, merged->Delete());
    // The put itself still succeeds because it changes just the object in memory; the missing
    // record is noticed at the save.
    ASSERT_EQ(S_OK, held->put_Body(Bstr(u"late")));
    EXPECT_EQ(E_FAIL, held->Save());
    EXPECT_EQ(S_OK, items->get_Count(&count));
    // The refused save must not have brought the contact back, so the count seen by the first
    // connection is zero.
    EXPECT_EQ(0, count);
}

}  // namespace
