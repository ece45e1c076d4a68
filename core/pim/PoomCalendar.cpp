// Appointments and tasks as vCalendar files, and what the vCard writer shares
// with them: the property-line writer with its quoted-printable rule and the
// date, time and id texts.

#include <initializer_list>
#include <memory>
#include <new>

#include "core/pim/Poom.h"
#include "core/text/StringFunctions.h"
#include "platform/comref.h"

namespace {

// FILETIME counts in units of 100 nanoseconds, so one minute is 60 x 10,000,000 of them. Zone
// biases come in minutes and are multiplied by this before they are added to a tick count.
constexpr LONGLONG kTicksPerMinute = 600000000;

// Calls any BSTR getter of an object through a member pointer. On failure it returns false and
// leaves *out as it was; a getter that succeeds with a null string yields empty text.
template <class T>
bool ReadText(T *object, HRESULT (T::*get)(BSTR *), CString *out)
{
    Bstr value;
    if (FAILED((object->*get)(value.Out())))
        return false;
    *out = value.Get() ? static_cast<LPCWSTR>(value.Get()) : u"";
    return true;
}

LONGLONG Ticks(const FILETIME &ft)
{
    // The high half must be widened to 64 bits before the shift; shifting a 32-bit DWORD by 32
    // would be undefined.
    return LONGLONG((ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

FILETIME FromTicks(LONGLONG ticks)
{
    // The braces fill dwLowDateTime first, then dwHighDateTime. The cast to DWORD keeps just the
    // low 32 bits.
    return {DWORD(ULONGLONG(ticks)), DWORD(ULONGLONG(ticks) >> 32)};
}

// month must be 1 to 12, because it indexes the table directly; TransitionTime checks the rule's
// month before it calls this. Century years are leap years only when divisible by 400, so February
// has 29 days in 2000 and 28 in 1900.
int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// A zone's transition in the given year: an absolute date as it stands, an
// annual rule (year 0) as the wDay-th wDayOfWeek of its month, 5 meaning the
// last one, at the rule's hour.
bool TransitionTime(const SYSTEMTIME &rule, WORD year, FILETIME *out)
{
    SYSTEMTIME at = rule;
    if (rule.wYear == 0) {
        if (rule.wMonth < 1 || rule.wMonth > 12 || rule.wDay < 1 || rule.wDayOfWeek > 6)
            return false;
        // Converting the first of the month to a FILETIME and back makes the system fill in its
        // weekday; SystemTimeToFileTime ignores the wDayOfWeek passed in.
        SYSTEMTIME first = {year, rule.wMonth, 0, 1, 0, 0, 0, 0};
        FILETIME ft;
        if (!SystemTimeToFileTime(&first, &ft) || !FileTimeToSystemTime(&ft, &first))
            return false;
        // The +7 keeps the remainder from going negative. For the last Sunday (wDayOfWeek 0, wDay
        // 5) of a 31-day month that begins on a Wednesday (3): 1 + (0 - 3 + 7) % 7 = 5 is the
        // first Sunday, and four weeks more give 33.
        int day = 1 + (rule.wDayOfWeek - first.wDayOfWeek + 7) % 7 + (rule.wDay - 1) * 7;
        // A fifth week that runs past the month's end falls back a week, which is how 5 comes to
        // mean the last one: 33 in a 31-day month becomes 26.
        while (day > DaysInMonth(year, rule.wMonth))
            day -= 7;
        at = {year, rule.wMonth, 0, WORD(day), rule.wHour, 0, 0, 0};
    }
    return SystemTimeToFileTime(&at, out) != FALSE;
}

// Tells whether a local time falls in the daylight part of its own year. t must be the same moment
// as local, already converted to a FILETIME; local supplies just the year. A transition that
// cannot be worked out counts as standard time.
bool InDaylightTime(const TIME_ZONE_INFORMATION &zone, const SYSTEMTIME &local, const FILETIME &t)
{
    FILETIME standardStart;
    FILETIME daylightStart;
    if (!TransitionTime(zone.StandardDate, local.wYear, &standardStart) ||
        !TransitionTime(zone.DaylightDate, local.wYear, &daylightStart))
        return false;
    bool beforeStandard = CompareFileTime(&t, &standardStart) < 0;
    bool afterDaylight = CompareFileTime(&t, &daylightStart) > 0;
    // When daylight time starts earlier in the year than standard time, as in the northern
    // hemisphere, it is the stretch between the two transitions. Otherwise it spans the new year,
    // and being on either outer side is enough.
    if (zone.DaylightDate.wMonth < zone.StandardDate.wMonth)
        return afterDaylight && beforeStandard;
    return beforeStandard || afterDaylight;
}

bool HasDaylightSaving(const TIME_ZONE_INFORMATION &zone)
{
    // In TIME_ZONE_INFORMATION a month of 0 means that the zone has no such transition.
    return zone.StandardDate.wMonth != 0 && zone.DaylightDate.wMonth != 0;
}

// Takes minutes east of UTC, the opposite sign to a Windows bias. The sign is split off first,
// since dividing a negative number would put a minus into both parts: -330 gives 330 / 60 = 5 and
// 330 % 60 = 30, so "-0530".
CString FormatOffset(LONG minutesEast)
{
    CString text;
    LONG m = minutesEast < 0 ? -minutesEast : minutesEast;
    text.Format(minutesEast < 0 ? u"-%02d%02d" : u"+%02d%02d", int(m / 60), int(m % 60));
    return text;
}

// Converts nothing: the caller must pass a time already in UTC, because the Z at the end declares
// it as such.
CString UtcDateTime(const SYSTEMTIME &t)
{
    CString text;
    text.Format(u"%4d%02d%02dT%02d%02d%02dZ", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    return text;
}

// A property value of a quoted-printable property needs the encoding when it
// holds a line break or something a reader would take for an escape; then
// every '=' is escaped before the line breaks are encoded. A bare line feed,
// as notes synchronised from elsewhere end their lines, is the same break as
// CR LF: written raw it would end the property line and break the file.
bool EncodeQuotedPrintable(CString &text)
{
    bool needed = false;
    for (LPCWSTR mark : {u"=3D", u"= ", u"=0D=0A", u"\n"})
        needed = needed || Str_Find(text, mark) != nullptr;
    if (!needed)
        return false;
    // This has to come before the line breaks are encoded, or the '=' signs of their own escapes
    // would be escaped again.
    text.Replace(u"=", u"=3D");
    // Folding CR LF into a single LF first lets the next step treat both kinds alike. "a\r\nb"
    // becomes "a\nb" and then "a=0D=0A=", a line break and "b"; the last '=' is a soft break,
    // which a quoted-printable reader drops together with the line end after it.
    text.Replace(u"\r\n", u"\n");
    text.Replace(u"\n", u"=0D=0A=\n");
    return true;
}

bool WriteUtf8Value(CRT_FILE *file, LPCWSTR name, LPCWSTR encoding, const CString &value)
{
    if (Crt_fwprintf(file, u"%s%s:", name, encoding) <= 0)
        return false;
    // An empty value must skip the print below: printing no characters returns 0, which the check
    // there would take for a failure.
    if (!value.IsEmpty()) {
        // One UTF-16 unit takes at most three bytes in UTF-8, and a surrogate pair takes four for
        // its two units, so three per unit is always enough. The extra byte holds the terminator.
        size_t size = size_t(value.GetLength()) * 3 + 1;
        // The trailing () zeroes the buffer. That matters because WideCharToMultiByte, given an
        // explicit length, adds no terminator; passing size - 1 as the room keeps the last byte
        // zero.
        std::unique_ptr<char[]> bytes(new (std::nothrow) char[size]());
        if (!bytes)
            return false;
        WideCharToMultiByte(CP_UTF8, 0, value, value.GetLength(), bytes.get(), int(size - 1), nullptr, nullptr);
        if (Crt_fprintf(file, "%s", bytes.get()) <= 0)
            return false;
    }
    return Crt_fwprintf(file, u"\n") > 0;
}

// A date the object model hands over; false for its no-date value or one that
// does not convert.
bool ToSystemTime(DATE date, SYSTEMTIME *out)
{
    return date != PIM_NO_DATE && VariantTimeToSystemTime(date, out) != 0;
}

// Writes the lines of one vCalendar file.
class CalendarWriter {
public:
    CalendarWriter(QVR_Poom &poom, CRT_FILE *file) : m_poom(poom), m_file(file) {}

    QVR_Poom &Poom() { return m_poom; }

    bool Lines(std::initializer_list<LPCWSTR> lines)
    {
        for (LPCWSTR line : lines)
            if (Crt_fwprintf(m_file, u"%s\n", line) <= 0)
                return false;
        return true;
    }
    bool Value(LPCWSTR name, LPCWSTR value, BOOL quotedPrintable = FALSE, BOOL utf8 = FALSE)
    {
        return m_poom.WriteStringBlock(m_file, name, nullptr, value, quotedPrintable, utf8) != FALSE;
    }
    bool WithParams(LPCWSTR name, LPCWSTR params, LPCWSTR value)
    {
        return m_poom.WriteStringBlock(m_file, name, params, value, FALSE, FALSE) != FALSE;
    }
    // A date-time property; a date the item does not have (year 0) is left out.
    bool Time(LPCWSTR name, LPCWSTR params, const SYSTEMTIME &time, BOOL toUtc)
    {
        if (time.wYear == 0)
            return true;
        CString text;
        m_poom.FormatTimeString(time, text, TRUE, toUtc);
        return WithParams(name, params, text);
    }
    // Opens the VCALENDAR block, which the caller must close with END:VCALENDAR. method is a
    // complete line such as METHOD:PUBLISH.
    bool Header(LPCWSTR method)
    {
        return Lines({u"BEGIN:VCALENDAR", u"PRODID:-//Velmora Corporation//Tessaly//EN", u"VERSION:2.0", method});
    }
    bool TimeZone(CString &tzid) { return m_poom.WriteTimeZone(m_file, tzid) != FALSE; }
    // An RRULE line when the pattern can be read and gives a rule.
    template <class T>
    bool Rule(T *item)
    {
        ComRef<IRecurrencePattern> pattern;
        if (FAILED(item->GetRecurrencePattern(pattern.Out())) || !pattern)
            return true;
        CString rule;
        m_poom.FormatRecurrenceString(pattern.Get(), rule);
        return rule.IsEmpty() || Value(u"RRULE", rule);
    }
    // Each call draws a new UID, so exporting the same item twice gives two different ids. DTSTAMP
    // comes from GetSystemTime, which is already in UTC and needs no conversion.
    bool Identity()
    {
        CString uid;
        m_poom.FormatUID(uid);
        SYSTEMTIME now;
        GetSystemTime(&now);
        return Lines({u"SEQUENCE:0"}) && Value(u"UID", uid) && Value(u"DTSTAMP", UtcDateTime(now));
    }
    // Writes the rest of an alarm and closes it; the caller must have written BEGIN:VALARM.
    // trigger may be an offset, as for appointments, or a point in time, as for tasks.
    bool Alarm(LPCWSTR trigger)
    {
        return Value(u"TRIGGER", trigger) &&
               Lines({u"ACTION:DISPLAY", u"DESCRIPTION:Reminder", u"END:VALARM"});
    }

private:
    QVR_Poom &m_poom;
    CRT_FILE *m_file;
};

// A recipient that cannot be fetched fails the whole export, but a name or address that cannot be
// read does not: ReadText's result is ignored and the text stays empty.
bool WriteAttendees(CalendarWriter &out, IAppointment *item)
{
    ComRef<IRecipients> recipients;
    int count = 0;
    if (FAILED(item->get_Recipients(recipients.Out())) || !recipients ||
        FAILED(recipients->get_Count(&count)))
        return false;
    // The collection counts from 1, so the last valid index is count itself.
    for (int i = 1; i <= count; i++) {
        ComRef<IRecipient> recipient;
        if (FAILED(recipients->Item(i, recipient.Out())) || !recipient)
            return false;
        CString name;
        CString address;
        ReadText(recipient.Get(), &IRecipient::get_Name, &name);
        ReadText(recipient.Get(), &IRecipient::get_Address, &address);
        CString params = u"CN=\"" + name + u"\";ROLE=REQ-PARTICIPANT;RSVP=TRUE";
        CString value = u"MAILTO:" + address;
        if (!out.WithParams(u"ATTENDEE", params, value))
            return false;
    }
    return true;
}

// tzid is null for a single event, whose times go out in UTC. A recurring one is written in local
// time under the id of the VTIMEZONE block, so the rule repeats by the local clock rather than by
// a fixed UTC hour.
bool WriteEventTimes(CalendarWriter &out, IAppointment *item, const MMS_APPOINTMENT &record, const CString *tzid)
{
    if (!tzid)
        return out.Time(u"DTSTART", nullptr, record.start, TRUE) && out.Time(u"DTEND", nullptr, record.end, TRUE);
    CString params = u"TZID=\"" + *tzid + u"\"";
    return out.Time(u"DTSTART", params, record.start, FALSE) && out.Time(u"DTEND", params, record.end, FALSE) &&
           out.Rule(item);
}

// Returns null for a value without a counterpart here; OptionalLine then writes no CLASS line and
// the export goes on.
LPCWSTR EventClass(LONG sensitivity)
{
    switch (sensitivity) {
    case PIM_SENSITIVITY_NORMAL:
        return u"CLASS:PUBLIC";
    case PIM_SENSITIVITY_PERSONAL:
        return u"CLASS:PERSONAL";
    case PIM_SENSITIVITY_PRIVATE:
        return u"CLASS:PRIVATE";
    case PIM_SENSITIVITY_CONFIDENTIAL:
        return u"CLASS:CONFIDENTIAL";
    default:
        return nullptr;
    }
}

// busyState uses the numbering documented at MMS_APPOINTMENT. WriteAppointment presets -1, which
// ends in the default case and leaves the STATUS line out unless FillAppointmentInfo sets a value.
LPCWSTR EventStatus(int busyState)
{
    switch (busyState) {
    case 0:
        return u"STATUS:BUSY";
    case 1:
        return u"STATUS:FREE";
    case 2:
        return u"STATUS:OUTOFOFFICE";
    case 3:
        return u"STATUS:TENTATIVE";
    default:
        return nullptr;
    }
}

// A line that is left out when there is none to write.
bool OptionalLine(CalendarWriter &out, LPCWSTR line)
{
    return !line || out.Lines({line});
}

// An appointment's alarm is relative to its start. No reminder is a success with nothing written,
// while a reminder that cannot be read fails the export.
bool WriteEventAlarm(CalendarWriter &out, IAppointment *item)
{
    VARIANT_BOOL set = VARIANT_FALSE;
    if (FAILED(item->get_ReminderSet(&set)))
        return false;
    if (set == VARIANT_FALSE)
        return true;
    LONG minutes = 0;
    if (FAILED(item->get_ReminderMinutesBeforeStart(&minutes)))
        return false;
    CString trigger;
    out.Poom().FormatTriggerTime(minutes, trigger);
    return out.Lines({u"BEGIN:VALARM"}) && out.Alarm(trigger);
}

// Writes one VEVENT from its header to the closing lines. Returning false partway is fine, because
// ExportCalendarItem hands the result to Export_FinishFile, which deletes the incomplete file.
bool WriteAppointment(CalendarWriter &out, IAppointment *item)
{
    MMS_APPOINTMENT record;
    // The constructor initialises none of the plain members. A zeroed date has year 0, which
    // CalendarWriter::Time skips, so a date that is not filled in produces no line.
    record.start = {};
    record.end = {};
    record.busyState = -1;
    if (!out.Poom().FillAppointmentInfo(item, &record))
        return false;
    LONG meeting = 0;
    VARIANT_BOOL recurring = VARIANT_FALSE;
    if (FAILED(item->get_MeetingStatus(&meeting)) || FAILED(item->get_IsRecurring(&recurring)))
        return false;
    bool isMeeting = meeting == PIM_MEETING_MEETING;
    if (!out.Header(isMeeting ? u"METHOD:REQUEST" : u"METHOD:PUBLISH"))
        return false;
    CString tzid;
    bool recurs = recurring != VARIANT_FALSE;
    // The zone block must precede the event: it belongs beside VEVENT, not inside it, and it
    // produces the tzid that DTSTART and DTEND refer to.
    if (recurs && !out.TimeZone(tzid))
        return false;
    if (!out.Lines({u"BEGIN:VEVENT"}) || (isMeeting && !WriteAttendees(out, item)))
        return false;
    if (!WriteEventTimes(out, item, record, recurs ? &tzid : nullptr))
        return false;
    if (!out.Value(u"LOCATION", record.location, FALSE, TRUE) || !out.Identity())
        return false;
    if (!out.Value(u"CATEGORIES", record.categories, FALSE, TRUE) ||
        !out.Value(u"DESCRIPTION", record.note, TRUE, TRUE) || !out.Value(u"SUMMARY", record.subject, TRUE, TRUE) ||
        !out.Lines({u"PRIORITY:5"}))
        return false;
    LONG sensitivity = 0;
    if (FAILED(item->get_Sensitivity(&sensitivity)) || !OptionalLine(out, EventClass(sensitivity)))
        return false;
    if (!OptionalLine(out, EventStatus(record.busyState)) || !WriteEventAlarm(out, item))
        return false;
    return out.Lines({u"END:VEVENT", u"END:VCALENDAR"});
}

// A recurring task's start and due dates are converted to UTC; those of a single task are written
// as local time without a Z. The completion time goes out in UTC either way, and only for a
// completed task.
bool WriteTaskState(CalendarWriter &out, ITask *item, const MMS_TASK &record, bool recurs)
{
    VARIANT_BOOL complete = VARIANT_FALSE;
    if (FAILED(item->get_Complete(&complete)))
        return false;
    BOOL toUtc = recurs ? TRUE : FALSE;
    if (!out.Time(u"DTSTART", nullptr, record.startDate, toUtc) || !out.Time(u"DUE", nullptr, record.dueDate, toUtc))
        return false;
    if (complete == VARIANT_FALSE)
        return out.Lines({u"STATUS:NEEDS-ACTION"});
    return out.Lines({u"STATUS:COMPLETED"}) && out.Time(u"COMPLETED", nullptr, record.completedDate, TRUE);
}

// Only two sensitivities are mapped here, against four in EventClass; the others give null and so
// no CLASS line.
LPCWSTR TaskClass(LONG sensitivity)
{
    switch (sensitivity) {
    case PIM_SENSITIVITY_NORMAL:
        return u"CLASS:PUBLIC";
    case PIM_SENSITIVITY_PRIVATE:
        return u"CLASS:PRIVATE";
    default:
        return nullptr;
    }
}

// Unlike an appointment's, a task's reminder is a point in time, so the trigger is a full UTC
// date-time instead of an offset. A reminder that is set but has no usable time fails the export.
bool WriteTaskAlarm(CalendarWriter &out, ITask *item)
{
    VARIANT_BOOL set = VARIANT_FALSE;
    if (FAILED(item->get_ReminderSet(&set)))
        return false;
    if (set == VARIANT_FALSE)
        return true;
    if (!out.Lines({u"BEGIN:VALARM"}))
        return false;
    DATE when = PIM_NO_DATE;
    SYSTEMTIME local;
    if (FAILED(item->get_ReminderTime(&when)) || !ToSystemTime(when, &local))
        return false;
    CString trigger;
    out.Poom().FormatTimeString(local, trigger, TRUE, TRUE);
    return out.Alarm(trigger);
}

bool WriteTask(CalendarWriter &out, ITask *item)
{
    MMS_TASK record;
    record.startDate = {};
    record.dueDate = {};
    record.completedDate = {};
    if (!out.Poom().FillTaskInfo(item, &record))
        return false;
    if (!out.Header(u"METHOD:PUBLISH"))
        return false;
    VARIANT_BOOL recurring = VARIANT_FALSE;
    if (FAILED(item->get_IsRecurring(&recurring)))
        return false;
    bool recurs = recurring != VARIANT_FALSE;
    CString tzid;
    // Fills tzid and writes the zone block before BEGIN:VTODO, since the two are siblings within
    // the calendar.
    if (recurs && !out.TimeZone(tzid))
        return false;
    if (!out.Lines({u"BEGIN:VTODO"}) || !WriteTaskState(out, item, record, recurs))
        return false;
    if ((recurs && !out.Rule(item)) || !out.Identity())
        return false;
    LONG importance = 0;
    // A failed read here only drops the PRIORITY line, where most other failed reads in this
    // function end the export.
    if (SUCCEEDED(item->get_Importance(&importance))) {
        CString priority;
        // iCalendar priorities run the other way, 1 being the highest: importance 0 gives 5, 1
        // gives 3 and 2 gives 1.
        priority.Format(u"%d", int(5 - 2 * importance));
        if (!out.Value(u"PRIORITY", priority))
            return false;
    }
    if (!out.Value(u"SUMMARY", record.subject, TRUE, TRUE) ||
        !out.Value(u"CATEGORIES", record.categories, FALSE, TRUE) || !out.Value(u"DESCRIPTION", record.note, TRUE, TRUE))
        return false;
    LONG sensitivity = 0;
    if (FAILED(item->get_Sensitivity(&sensitivity)) || !OptionalLine(out, TaskClass(sensitivity)))
        return false;
    return WriteTaskAlarm(out, item) && out.Lines({u"END:VTODO", u"END:VCALENDAR"});
}

// The nth-weekday types share a frequency with the plain monthly and yearly ones; the BY parts
// that FormatRecurrenceString appends tell them apart. Null means that the type has no rule.
LPCWSTR Frequency(LONG type)
{
    switch (type) {
    case PIM_RECURS_DAILY:
        return u"FREQ=DAILY;";
    case PIM_RECURS_WEEKLY:
        return u"FREQ=WEEKLY;";
    case PIM_RECURS_MONTHLY:
    case PIM_RECURS_MONTHNTH:
        return u"FREQ=MONTHLY;";
    case PIM_RECURS_YEARLY:
    case PIM_RECURS_YEARNTH:
        return u"FREQ=YEARLY;";
    default:
        return nullptr;
    }
}

// Appends "<key>=<value>;" when the pattern's property can be read and is not 0.
void AppendNonZero(CString &rule, IRecurrencePattern *pattern, HRESULT (IRecurrencePattern::*get)(LONG *),
                   LPCWSTR format)
{
    LONG value = 0;
    if (SUCCEEDED((pattern->*get)(&value)) && value != 0)
        rule.AppendFormat(format, int(value));
}

// Writes one item's vCalendar file at path; a file not written whole is
// removed.
template <class I>
BOOL ExportCalendarItem(QVR_Poom &poom, I *item, LPCWSTR path, bool (*write)(CalendarWriter &, I *))
{
    if (!item || !path)
        return FALSE;
    CRT_FILE *file = Crt_wfopen(path, u"w");
    if (!file)
        return FALSE;
    CalendarWriter out(poom, file);
    return Export_FinishFile(file, path, write(out, item));
}

}  // namespace

BOOL Export_FinishFile(CRT_FILE *file, LPCWSTR path, BOOL written)
{
    // Close before judging the result: buffered output may reach the disk only now, so a full disk
    // can show up here first. The file must also be closed before DeleteFileW can remove it.
    bool closed = Crt_fclose(file) == 0;
    if (written && closed)
        return TRUE;
    DeleteFileW(path);
    return FALSE;
}

// Dispatches on the folder type given at construction, so oid must belong to that folder. An item
// that is not found or lacks the expected interface gives FALSE before any file is created.
BOOL QVR_Poom::Export(long oid, LPCWSTR path)
{
    if (!path)
        return FALSE;
    ComRef<IDispatch> item(GetIFromOid(oid));
    if (!item)
        return FALSE;
    switch (m_type) {
    case POOM_APPOINTMENTS: {
        ComRef<IAppointment> appointment;
        return SUCCEEDED(item->QueryInterface(IID_IAppointment, appointment.OutVoid())) &&
               ExportAppointment(appointment.Get(), path);
    }
    case POOM_TASKS: {
        ComRef<ITask> task;
        return SUCCEEDED(item->QueryInterface(IID_ITask, task.OutVoid())) && ExportTask(task.Get(), path);
    }
    case POOM_CONTACTS: {
        ComRef<IContact> contact;
        if (FAILED(item->QueryInterface(IID_IContact, contact.OutVoid())))
            return FALSE;
        // The vCard writer takes the contact in two forms, so the same oid is looked up a second
        // time as an IItem.
        ComRef<IItem> props(GetItemFromOid(oid));
        return props && ExportVCard(contact.Get(), props.Get(), path);
    }
    default:
        return FALSE;
    }
}

BOOL QVR_Poom::ExportAppointment(IAppointment *item, LPCWSTR path)
{
    return ExportCalendarItem(*this, item, path, WriteAppointment);
}

BOOL QVR_Poom::ExportTask(ITask *item, LPCWSTR path)
{
    return ExportCalendarItem(*this, item, path, WriteTask);
}

// Writes one "NAME;params;ENCODING=...:value" line, with the optional parts left out as needed. A
// null value writes nothing and succeeds, whereas an empty one still writes the name and colon.
// With params given the utf8 flag has no effect, since that branch returns first.
BOOL QVR_Poom::WriteStringBlock(CRT_FILE *file, LPCWSTR name, LPCWSTR params, LPCWSTR value, BOOL quotedPrintable,
                                BOOL utf8)
{
    if (!file || !name)
        return FALSE;
    if (!value)
        return TRUE;
    // EncodeQuotedPrintable rewrites the text in place, so it works on a copy. It returns true
    // only if it changed something, and only then is the ENCODING parameter added.
    CString text(value);
    bool marked = quotedPrintable && EncodeQuotedPrintable(text);
    LPCWSTR encoding = marked ? u";ENCODING=QUOTED-PRINTABLE" : u"";
    if (params)
        return Crt_fwprintf(file, u"%s;%s%s:%s\n", name, params, encoding, static_cast<LPCWSTR>(text)) > 0;
    if (utf8)
        return WriteUtf8Value(file, name, encoding, text);
    return Crt_fwprintf(file, u"%s%s:%s\n", name, encoding, static_cast<LPCWSTR>(text)) > 0;
}

// time is passed by value, so the conversion does not touch the caller's copy. The shift comes
// before the date is cut off, so a date-only result with toUtc set names the UTC day, which near
// midnight may differ from the local one. Returns out to allow use inside an expression.
CString &QVR_Poom::FormatTimeString(SYSTEMTIME time, CString &out, BOOL withTime, BOOL toUtc)
{
    if (toUtc) {
        SYSTEMTIME utc;
        LocalTimeToUTC(time, utc);
        time = utc;
    }
    if (!withTime)
        out.Format(u"%4d%02d%02d", time.wYear, time.wMonth, time.wDay);
    else if (toUtc)
        out = UtcDateTime(time);
    else
        out.Format(u"%4d%02d%02dT%02d%02d%02d", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
                   time.wSecond);
    return out;
}

// Works by the daylight rule for the date being converted, not by the one in force today, so a
// July time converted in January still gets the July offset. When a conversion fails, utc receives
// the local time unchanged.
void QVR_Poom::LocalTimeToUTC(const SYSTEMTIME &local, SYSTEMTIME &utc)
{
    FILETIME t;
    if (!SystemTimeToFileTime(&local, &t)) {
        utc = local;
        return;
    }
    TIME_ZONE_INFORMATION zone;
    DWORD id = GetTimeZoneInformation(&zone);
    FILETIME result;
    if (id == TIME_ZONE_ID_UNKNOWN || id == TIME_ZONE_ID_INVALID) {
        // The platform's own conversion: the zone has a single offset.
        if (!LocalFileTimeToFileTime(&t, &result) || !FileTimeToSystemTime(&result, &utc))
            utc = local;
        return;
    }
    // Windows defines UTC as local time plus bias. With Bias -60 and DaylightBias -60, a summer
    // 12:00 goes to 11:00 here and to 10:00 once the daylight bias is added.
    LONGLONG u = Ticks(t) + LONGLONG(zone.Bias) * kTicksPerMinute;
    if (zone.DaylightDate.wMonth != 0) {
        LONG bias = InDaylightTime(zone, local, t) ? zone.DaylightBias : zone.StandardBias;
        u += LONGLONG(bias) * kTicksPerMinute;
    }
    result = FromTicks(u);
    SYSTEMTIME converted;
    utc = FileTimeToSystemTime(&result, &converted) ? converted : local;
}

// Builds the RRULE value, for example "FREQ=WEEKLY;INTERVAL=1;BYDAY=MO,WE;WKST=SU". out is emptied
// first and assigned only at the end, so every early return leaves it empty, which
// CalendarWriter::Rule takes to mean no rule.
CString &QVR_Poom::FormatRecurrenceString(IRecurrencePattern *pattern, CString &out)
{
    out.Empty();
    LONG type = -1;
    if (!pattern || FAILED(pattern->get_RecurrenceType(&type)) || !Frequency(type))
        return out;
    CString rule = Frequency(type);
    LONG value = 0;
    if (SUCCEEDED(pattern->get_Interval(&value)))
        rule.AppendFormat(u"INTERVAL=%d;", int(value));
    if (SUCCEEDED(pattern->get_DayOfWeekMask(&value)))
        FormatDayofWeekMask(rule, value);
    AppendNonZero(rule, pattern, &IRecurrencePattern::get_Instance, u"BYSETPOS=%d;");
    AppendNonZero(rule, pattern, &IRecurrencePattern::get_DayOfMonth, u"BYMONTHDAY=%d;");
    AppendNonZero(rule, pattern, &IRecurrencePattern::get_MonthOfYear, u"BYMONTH=%d;");
    VARIANT_BOOL noEnd = VARIANT_TRUE;
    // Without knowing whether the series ends, no rule is given at all, rather than one that might
    // repeat forever.
    if (FAILED(pattern->get_NoEndDate(&noEnd)))
        return out;
    if (noEnd == VARIANT_FALSE) {
        if (SUCCEEDED(pattern->get_Occurrences(&value)))
            rule.AppendFormat(u"COUNT=%d;", int(value));
        DATE end = PIM_NO_DATE;
        SYSTEMTIME until;
        if (SUCCEEDED(pattern->get_PatternEndDate(&end)) && ToSystemTime(end, &until)) {
            CString text;
            rule.AppendFormat(u"UNTIL=%s;", static_cast<LPCWSTR>(FormatTimeString(until, text, TRUE, TRUE)));
        }
    }
    // Each part before this ends in a semicolon; this one has none and so closes the list.
    rule += u"WKST=SU";
    out = rule;
    return out;
}

// Bit 0 is Sunday and bit 6 Saturday, matching the table. A mask of 62 (2 + 4 + 8 + 16 + 32)
// appends "BYDAY=MO,TU,WE,TH,FR;". It adds to out and does not clear it.
void QVR_Poom::FormatDayofWeekMask(CString &out, long mask)
{
    static const LPCWSTR days[] = {u"SU", u"MO", u"TU", u"WE", u"TH", u"FR", u"SA"};
    CString list;
    for (int bit = 0; bit < 7; bit++) {
        if (!(mask & (1L << bit)))
            continue;
        if (!list.IsEmpty())
            list += u",";
        list += days[bit];
    }
    // No day named is no BYDAY part: an empty one matches no day at all.
    if (!list.IsEmpty())
        out += u"BYDAY=" + list + u";";
}

// Formats a newly created GUID as text; out is left empty if none can be created. WriteTimeZone
// also uses it to name the zone block.
CString &QVR_Poom::FormatUID(CString &out)
{
    GUID g;
    if (FAILED(CoCreateGuid(&g))) {
        out.Empty();
        return out;
    }
    out.Format(u"%08lX-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X", g.Data1, g.Data2, g.Data3, g.Data4[0],
               g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return out;
}

// tzid is an output: it receives a newly generated id, which the caller must use in the TZID
// parameter of its dates. The zone is the device's current one, and an unreadable one fails before
// anything is written.
BOOL QVR_Poom::WriteTimeZone(CRT_FILE *file, CString &tzid)
{
    TIME_ZONE_INFORMATION zone;
    if (!file || GetTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID)
        return FALSE;
    CString from;
    CString to;
    FormatUTCOffset(zone, from, to);
    FormatUID(tzid);
    CalendarWriter out(*this, file);
    return out.Lines({u"BEGIN:VTIMEZONE"}) && out.Value(u"TZID", tzid) &&
           out.Lines({u"BEGIN:STANDARD", u"DTSTART:16010101T000000"}) && out.Value(u"TZOFFSETFROM", from) &&
           out.Value(u"TZOFFSETTO", to) && out.Value(u"TZNAME", zone.StandardName) &&
           out.Lines({u"END:STANDARD", u"END:VTIMEZONE"});
}

// Gives the offsets before and after the change to standard time. With Bias -60, StandardBias 0
// and DaylightBias -60, to is "+0100" and from is "+0200"; a zone without daylight time gets the
// same text for both.
void QVR_Poom::FormatUTCOffset(TIME_ZONE_INFORMATION zone, CString &from, CString &to)
{
    to = FormatOffset(-(zone.Bias + zone.StandardBias));
    // Standard time begins where daylight time ends.
    from = HasDaylightSaving(zone) ? FormatOffset(-(zone.Bias + zone.DaylightBias)) : to;
}

// The leading minus places the alarm before the start: 15 minutes gives "-PT15M", and 0 gives
// "-PT0M", the start itself.
CString &QVR_Poom::FormatTriggerTime(long minutes, CString &out)
{
    out.Format(u"-PT%dM", int(minutes));
    return out;
}
