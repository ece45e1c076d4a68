// The settable properties of contacts, appointments, tasks and recurrence
// patterns, by name, and the parsing of their values.
#include "tools/tessaly/PimFields.h"

#include <strings.h>

#include <charconv>
#include <variant>

namespace {

// The parameter type of a put selects the alternative held here, and with it the ParseValue and
// Expected overloads that Bind uses. A property whose put takes another type needs a new
// alternative and both overloads before it can stand in a table.
template <class I>
using Setter = std::variant<HRESULT (I::*)(BSTR), HRESULT (I::*)(DATE), HRESULT (I::*)(LONG),
                            HRESULT (I::*)(VARIANT_BOOL)>;

// One row of a table. The name is matched without regard to case, and the row itself says nothing
// of the value's type: that follows from the member pointer.
template <class I>
struct FieldDef {
    const char *name;
    Setter<I> set;
};

const FieldDef<IContact> kContactFields[] = {
    {"FileAs", &IContact::put_FileAs},
    {"Title", &IContact::put_Title},
    {"FirstName", &IContact::put_FirstName},
    {"MiddleName", &IContact::put_MiddleName},
    {"LastName", &IContact::put_LastName},
    {"Suffix", &IContact::put_Suffix},
    {"JobTitle", &IContact::put_JobTitle},
    {"Department", &IContact::put_Department},
    {"CompanyName", &IContact::put_CompanyName},
    {"OfficeLocation", &IContact::put_OfficeLocation},
    {"WebPage", &IContact::put_WebPage},
    {"BusinessTelephoneNumber", &IContact::put_BusinessTelephoneNumber},
    {"Business2TelephoneNumber", &IContact::put_Business2TelephoneNumber},
    {"BusinessFaxNumber", &IContact::put_BusinessFaxNumber},
    {"HomeTelephoneNumber", &IContact::put_HomeTelephoneNumber},
    {"Home2TelephoneNumber", &IContact::put_Home2TelephoneNumber},
    {"HomeFaxNumber", &IContact::put_HomeFaxNumber},
    {"MobileTelephoneNumber", &IContact::put_MobileTelephoneNumber},
    {"CarTelephoneNumber", &IContact::put_CarTelephoneNumber},
    {"PagerNumber", &IContact::put_PagerNumber},
    {"RadioTelephoneNumber", &IContact::put_RadioTelephoneNumber},
    {"AssistantName", &IContact::put_AssistantName},
    {"AssistantTelephoneNumber", &IContact::put_AssistantTelephoneNumber},
    {"BusinessAddressStreet", &IContact::put_BusinessAddressStreet},
    {"BusinessAddressCity", &IContact::put_BusinessAddressCity},
    {"BusinessAddressState", &IContact::put_BusinessAddressState},
    {"BusinessAddressPostalCode", &IContact::put_BusinessAddressPostalCode},
    {"BusinessAddressCountry", &IContact::put_BusinessAddressCountry},
    {"HomeAddressStreet", &IContact::put_HomeAddressStreet},
    {"HomeAddressCity", &IContact::put_HomeAddressCity},
    {"HomeAddressState", &IContact::put_HomeAddressState},
    {"HomeAddressPostalCode", &IContact::put_HomeAddressPostalCode},
    {"HomeAddressCountry", &IContact::put_HomeAddressCountry},
    {"OtherAddressStreet", &IContact::put_OtherAddressStreet},
    {"OtherAddressCity", &IContact::put_OtherAddressCity},
    {"OtherAddressState", &IContact::put_OtherAddressState},
    {"OtherAddressPostalCode", &IContact::put_OtherAddressPostalCode},
    {"OtherAddressCountry", &IContact::put_OtherAddressCountry},
    {"Email1Address", &IContact::put_Email1Address},
    {"Email2Address", &IContact::put_Email2Address},
    {"Email3Address", &IContact::put_Email3Address},
    {"Birthday", &IContact::put_Birthday},
    {"Anniversary", &IContact::put_Anniversary},
    {"Spouse", &IContact::put_Spouse},
    {"Children", &IContact::put_Children},
    {"Categories", &IContact::put_Categories},
    {"Body", &IContact::put_Body},
};

// A name found here goes to the appointment itself. Recipients and the recurrence fields are tried
// only after this table misses, so a row added here under one of their names would hide them.
const FieldDef<IAppointment> kAppointmentFields[] = {
    {"Subject", &IAppointment::put_Subject},
    {"Location", &IAppointment::put_Location},
    {"Categories", &IAppointment::put_Categories},
    {"Body", &IAppointment::put_Body},
    {"Start", &IAppointment::put_Start},
    {"End", &IAppointment::put_End},
    {"AllDayEvent", &IAppointment::put_AllDayEvent},
    {"BusyStatus", &IAppointment::put_BusyStatus},
    {"Sensitivity", &IAppointment::put_Sensitivity},
    {"MeetingStatus", &IAppointment::put_MeetingStatus},
    {"ReminderSet", &IAppointment::put_ReminderSet},
    {"ReminderMinutesBeforeStart", &IAppointment::put_ReminderMinutesBeforeStart},
};

const FieldDef<ITask> kTaskFields[] = {
    {"Subject", &ITask::put_Subject},
    {"Categories", &ITask::put_Categories},
    {"Body", &ITask::put_Body},
    {"StartDate", &ITask::put_StartDate},
    {"DueDate", &ITask::put_DueDate},
    {"DateCompleted", &ITask::put_DateCompleted},
    {"Importance", &ITask::put_Importance},
    {"Complete", &ITask::put_Complete},
    {"Sensitivity", &ITask::put_Sensitivity},
    {"ReminderSet", &ITask::put_ReminderSet},
    {"ReminderTime", &ITask::put_ReminderTime},
};

// Shared by tasks and appointments through ParseExtra; puts made from these rows are collected in
// the plan's pattern list, apart from the item's own puts.
const FieldDef<IRecurrencePattern> kPatternFields[] = {
    {"RecurrenceType", &IRecurrencePattern::put_RecurrenceType},
    {"Interval", &IRecurrencePattern::put_Interval},
    {"DayOfWeekMask", &IRecurrencePattern::put_DayOfWeekMask},
    {"Instance", &IRecurrencePattern::put_Instance},
    {"DayOfMonth", &IRecurrencePattern::put_DayOfMonth},
    {"MonthOfYear", &IRecurrencePattern::put_MonthOfYear},
    {"NoEndDate", &IRecurrencePattern::put_NoEndDate},
    {"Occurrences", &IRecurrencePattern::put_Occurrences},
    {"PatternEndDate", &IRecurrencePattern::put_PatternEndDate},
};

// ---- Values ----

bool ParseValue(const std::string &text, std::u16string *out)
{
    *out = Widen(text);
    return true;
}

bool ParseValue(const std::string &text, DATE *out)
{
    return Fields_ParseDate(text, out);
}

// The whole text must be one decimal number. from_chars skips no blanks and takes no plus sign, so
// "-5" passes while " 5", "+5" and "12x" fail; for "12x" it stops at the x, short of the end. A
// number too large for LONG comes back as an error code.
bool ParseValue(const std::string &text, LONG *out)
{
    const char *end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, *out);
    return !text.empty() && error == std::errc() && stop == end;
}

// VARIANT_TRUE is -1, not 1, so the constants are assigned rather than a converted number. Words
// such as "yes" or "2" are refused.
bool ParseValue(const std::string &text, VARIANT_BOOL *out)
{
    if (text == "1" || strcasecmp(text.c_str(), "true") == 0) {
        *out = VARIANT_TRUE;
        return true;
    }
    if (text == "0" || strcasecmp(text.c_str(), "false") == 0) {
        *out = VARIANT_FALSE;
        return true;
    }
    return false;
}

// The pointer in these overloads only selects the text by its type and is never read. Each phrase
// ends the "is not ..." message built in Bind, so it must be kept in step with what the matching
// ParseValue accepts.
const char *Expected(const std::u16string *)
{
    return "text";
}
const char *Expected(const DATE *)
{
    return "a date YYYY-MM-DD[THH:MM[:SS]]";
}
const char *Expected(const LONG *)
{
    return "a whole number";
}
const char *Expected(const VARIANT_BOOL *)
{
    return "true, false, 1 or 0";
}

// Takes the argument type out of a put's member pointer. The general template has no body, so a
// member of another shape fails to compile.
template <class M>
struct MemberArg;
template <class I, class A>
struct MemberArg<HRESULT (I::*)(A)> {
    using type = A;
};

// A BSTR argument is kept as its text until the put is made.
template <class A>
using Stored = std::conditional_t<std::is_same_v<A, BSTR>, std::u16string, A>;

// Turns a table row and its text into a put that can be made later. The text is parsed now, so a
// bad value is reported before any item is touched; the returned function only needs the item. On
// failure *out keeps its old contents.
template <class I>
bool Bind(const Setter<I> &setter, const std::string &field, const std::string &text, FieldPut<I> *out,
          std::string *error)
{
    // The visitor takes the member by value, which lets decltype give the plain pointer type that
    // MemberArg is specialized for; a reference would not match.
    return std::visit(
        [&](auto member) {
            using Arg = typename MemberArg<decltype(member)>::type;
            Stored<Arg> value{};
            if (!ParseValue(text, &value)) {
                *error = field + ": \"" + text + "\" is not " + Expected(&value);
                return false;
            }
            out->field = field;
            // Both captures are copies because the function outlives this call and its arguments.
            // For text, a Bstr is built anew in each call and lasts until the put has returned.
            out->put = [member, value](I *item) {
                if constexpr (std::is_same_v<Arg, BSTR>) {
                    Bstr text(value);
                    return (item->*member)(text.Get());
                } else {
                    return (item->*member)(value);
                }
            };
            return true;
        },
        setter);
}

// Returns the first row whose name matches, ignoring case, or null when there is none.
template <class I, size_t N>
const FieldDef<I> *Find(const FieldDef<I> (&table)[N], const std::string &name)
{
    for (const FieldDef<I> &def : table) {
        if (strcasecmp(def.name, name.c_str()) == 0)
            return &def;
    }
    return nullptr;
}

// Tries one table; *matched tells whether the name was in it.
template <class I, size_t N>
bool TryTable(const FieldDef<I> (&table)[N], const std::string &name, const std::string &value,
              std::vector<FieldPut<I>> *puts, bool *matched, std::string *error)
{
    const FieldDef<I> *def = Find(table, name);
    *matched = def != nullptr;
    // A name missing from the table is no error here: the result is true with *matched false, so
    // the caller can look elsewhere. False is kept for a known name with a bad value.
    if (!def)
        return true;
    FieldPut<I> put;
    if (!Bind(def->set, name, value, &put, error))
        return false;
    // Puts are appended in the order of the words, and a field given twice yields two puts rather
    // than replacing the first.
    puts->push_back(std::move(put));
    return true;
}

// Splits at the first equals sign, so "Body=a=b" gives the name "Body" and the value "a=b".
// "Subject=" is accepted with an empty value, while "=x" has no name and is refused.
bool SplitWord(const std::string &word, std::string *name, std::string *value, std::string *error)
{
    size_t equals = word.find('=');
    if (equals == std::string::npos || equals == 0) {
        *error = "\"" + word + "\" is not Field=Value";
        return false;
    }
    *name = word.substr(0, equals);
    *value = word.substr(equals + 1);
    return true;
}

bool DevicePath(const std::string &field, const std::string &value, std::u16string *out, std::string *error)
{
    std::u16string path = Widen(value);
    // An empty path counts as a missing file without asking the file system. Directories are
    // refused as well, and *out is written only once the file is known to exist.
    DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        *error = field + ": \"" + value + "\" is no file of the device";
        return false;
    }
    *out = std::move(path);
    return true;
}

// The words a kind takes beside its own properties.
bool ParseExtra(const std::string &name, const std::string &value, AddPlan<IContact> *plan, bool *matched,
                std::string *error)
{
    *matched = true;
    // Giving Picture or RingTone again replaces the earlier path, unlike table fields, which add
    // up.
    if (strcasecmp(name.c_str(), "Picture") == 0)
        return DevicePath(name, value, &plan->picture, error);
    if (strcasecmp(name.c_str(), "RingTone") == 0)
        return DevicePath(name, value, &plan->ringTone, error);
    *matched = false;
    return true;
}

bool ParseExtra(const std::string &name, const std::string &value, AddPlan<ITask> *plan, bool *matched,
                std::string *error)
{
    return TryTable(kPatternFields, name, value, &plan->pattern, matched, error);
}

bool ParseExtra(const std::string &name, const std::string &value, AddPlan<IAppointment> *plan, bool *matched,
                std::string *error)
{
    if (strcasecmp(name.c_str(), "Recipients") != 0)
        return TryTable(kPatternFields, name, value, &plan->pattern, matched, error);
    *matched = true;
    // A repeated Recipients word replaces the earlier list, because Fields_ParseRecipients appends
    // to what it is given.
    plan->recipients.clear();
    if (Fields_ParseRecipients(value, &plan->recipients))
        return true;
    *error = name + ": \"" + value + "\" is not a list of Name <address>";
    return false;
}

// Handles the words from index from onward and stops at the first bad one with *error set. The
// plan then still holds what the earlier words added, so it is complete only when the result is
// true. With no words left it succeeds and leaves the plan alone.
template <class I, size_t N>
bool ParseAll(const FieldDef<I> (&table)[N], const Args &words, size_t from, AddPlan<I> *plan, const char *kind,
              std::string *error)
{
    for (size_t i = from; i < words.size(); ++i) {
        std::string name, value;
        if (!SplitWord(words[i], &name, &value, error))
            return false;
        bool matched = false;
        if (!TryTable(table, name, value, &plan->puts, &matched, error))
            return false;
        // The plan's type picks the ParseExtra overload. It runs only when the item's own table
        // missed, and it sets matched again, so the test below covers both lookups.
        if (!matched && !ParseExtra(name, value, plan, &matched, error))
            return false;
        if (!matched) {
            *error = std::string(kind) + " has no field \"" + name + "\"";
            return false;
        }
    }
    return true;
}

// The caller must make sure that at + count lies within the text, as no bound is checked here. The
// callers ask for at most four digits, so the largest value, 9999, fits a WORD.
bool Digits(const std::string &text, size_t at, size_t count, WORD *out)
{
    unsigned value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + unsigned(text[i] - '0');
    }
    *out = WORD(value);
    return true;
}

std::u16string Trim(const std::u16string &text)
{
    size_t first = text.find_first_not_of(u" \t");
    // Text of blanks alone becomes empty; without this the length below would be computed from a
    // position that was not found.
    if (first == std::u16string::npos)
        return {};
    size_t last = text.find_last_not_of(u" \t");
    return text.substr(first, last - first + 1);
}

// Expects an entry that is already trimmed and not empty. For "Ann <x>" open is 4 and close is 6,
// the last character, which gives the address "x" and the name "Ann".
bool ParseRecipient(const std::u16string &entry, RecipientDesc *out)
{
    size_t open = entry.find(u'<');
    if (open == std::u16string::npos) {
        if (entry.find(u'>') != std::u16string::npos)
            return false;
        // Without brackets the whole entry serves as both name and address.
        out->name = out->address = entry;
        return true;
    }
    size_t close = entry.find(u'>', open);
    // The closing bracket must end the entry. A second opening bracket is found before close and
    // refused; when there is none, find returns npos, which is larger than any position and so
    // passes.
    if (close == std::u16string::npos || close + 1 != entry.size() || entry.find(u'<', open + 1) < close)
        return false;
    out->address = Trim(entry.substr(open + 1, close - open - 1));
    out->name = Trim(entry.substr(0, open));
    if (out->name.empty())
        out->name = out->address;
    // Refuses "Ann <>" for its empty address, and "a> <x>" for the stray bracket ahead of the
    // opening one.
    return !out->address.empty() && out->name.find(u'>') == std::u16string::npos;
}

}  // namespace

bool Fields_ParseDate(const std::string &text, DATE *date)
{
    // The three lengths are the date alone, with hours and minutes, and with seconds. This test
    // comes first because the fixed offsets below rely on it to stay within the text.
    if (text.size() != 10 && text.size() != 16 && text.size() != 19)
        return false;
    // Zeroed so that parts of the time not given count as midnight or as zero seconds.
    SYSTEMTIME time{};
    if (!Digits(text, 0, 4, &time.wYear) || text[4] != '-' || !Digits(text, 5, 2, &time.wMonth) || text[7] != '-' ||
        !Digits(text, 8, 2, &time.wDay))
        return false;
    if (text.size() >= 16 &&
        (text[10] != 'T' || !Digits(text, 11, 2, &time.wHour) || text[13] != ':' || !Digits(text, 14, 2, &time.wMinute)))
        return false;
    if (text.size() == 19 && (text[16] != ':' || !Digits(text, 17, 2, &time.wSecond)))
        return false;
    // Digits checks only the form; the conversion judges the values, and its zero result makes the
    // parse fail.
    return SystemTimeToVariantTime(&time, date) != 0;
}

// Appends to *out without clearing it, and on a bad entry leaves those already added. A semicolon
// always separates, so a name cannot contain one.
bool Fields_ParseRecipients(const std::string &text, std::vector<RecipientDesc> *out)
{
    std::u16string list = Widen(text);
    size_t start = 0;
    // For "a;b" start goes from 0 to 2 and then to 4, past the size of 3, which ends the loop.
    // Setting end to the size for the last entry is what makes that step happen.
    while (start <= list.size()) {
        size_t end = list.find(u';', start);
        if (end == std::u16string::npos)
            end = list.size();
        std::u16string entry = Trim(list.substr(start, end - start));
        start = end + 1;
        // Blank entries are skipped, so a trailing semicolon is harmless and an empty text gives
        // no recipients yet succeeds.
        if (entry.empty())
            continue;
        RecipientDesc recipient;
        if (!ParseRecipient(entry, &recipient))
            return false;
        out->push_back(std::move(recipient));
    }
    return true;
}

// The three overloads differ in the plan's type, which selects the table; the phrase passed along
// begins the message for an unknown field.
bool Fields_Parse(const Args &words, size_t from, AddPlan<IContact> *plan, std::string *error)
{
    return ParseAll(kContactFields, words, from, plan, "a contact", error);
}

bool Fields_Parse(const Args &words, size_t from, AddPlan<IAppointment> *plan, std::string *error)
{
    return ParseAll(kAppointmentFields, words, from, plan, "an appointment", error);
}

bool Fields_Parse(const Args &words, size_t from, AddPlan<ITask> *plan, std::string *error)
{
    return ParseAll(kTaskFields, words, from, plan, "a task", error);
}
