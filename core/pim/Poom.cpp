/*
 * Reads calendar, task and contact items from the device's PIM store into text arrays and records,
 * and writes a contact's picture and ring tone. The QVR_Poom objects share one logged-on
 * application, counted in g_appRefs: Initialize takes a count and opens the folder and its items,
 * UnInitialize or the destructor gives the count back, and the last one logs off. Lookups by index
 * go through the object's item collection, lookups by oid through the shared application, so
 * Initialize comes first. The item found is then queried for its typed interface, and small
 * template readers copy its fields.
 */
#include "core/pim/Poom.h"

#include "core/files/Stream.h"
#include "platform/comref.h"
#include "platform/holders.h"
#include "platform/shell.h"

#include <cstddef>
#include <cstring>
#include <utility>

namespace {

// The one application object of the process and the number of holders.
// Objects are used on the thread that made them, so neither is locked.
IPOutlookApp2 *g_app = nullptr;
// Raised by one for the object that creates the application and for each later holder; when it
// falls back to 0, g_app is logged off and released.
int g_appRefs = 0;

// GetCurrentOID when the site has no data object.
constexpr HRESULT kNoDataObject = static_cast<HRESULT>(0x800004E1);

constexpr ULONG kBlockBytes = 4096;
// Room for a ring-tone path, terminator included.
constexpr int kPathChars = 260;

// The core's file stream, closed when it goes.
class FileStream {
public:
    explicit FileStream(IO_STREAM *stream) : m_stream(stream) {}
    FileStream(const FileStream &) = delete;
    FileStream &operator=(const FileStream &) = delete;
    ~FileStream()
    {
        if (m_stream)
            Stream_Close(m_stream);
    }
    IO_STREAM *Get() const { return m_stream; }

private:
    IO_STREAM *m_stream;
};

// ---- Reading fields ----

// A text field into out; out is left alone when it cannot be read.
template <class I>
bool ReadText(I *item, HRESULT (I::*get)(BSTR *), CString &out)
{
    Bstr value;
    if (FAILED((item->*get)(value.Out())))
        return false;
    // SysStringLen gives 0 for a null BSTR, which COM treats as an empty string, so such a field
    // is not taken for a failed read.
    out = CString(value.Get(), static_cast<int>(SysStringLen(value.Get())));
    return true;
}

// A date field; false for an unreadable date and for the store's "no date".
template <class I>
bool ReadDate(I *item, HRESULT (I::*get)(DATE *), SYSTEMTIME &out)
{
    DATE value = 0;
    if (FAILED((item->*get)(&value)) || value == PIM_NO_DATE)
        return false;
    SYSTEMTIME time = {};
    if (!VariantTimeToSystemTime(value, &time))
        return false;
    out = time;
    return true;
}

// Writes a date as fourteen digits, year to second: 5 March 2009, 14:07:30 becomes
// "20090305140730". A missing or unreadable date leaves out as it was.
template <class I>
void ReadDateText(I *item, HRESULT (I::*get)(DATE *), CString &out)
{
    SYSTEMTIME time;
    if (ReadDate(item, get, time))
        out.Format(u"%4d%02d%02d%02d%02d%02d", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
                   time.wSecond);
}

template <class I>
void ReadNumberText(I *item, HRESULT (I::*get)(LONG *), CString &out)
{
    LONG value = 0;
    if (SUCCEEDED((item->*get)(&value)))
        out.Format(u"%ld", value);
}

// Writes the raw VARIANT_BOOL, so a set flag reads "-1", the value of VARIANT_TRUE, and a clear
// one "0". Code that parses the text must not test for "1".
template <class I>
void ReadFlagText(I *item, HRESULT (I::*get)(VARIANT_BOOL *), CString &out)
{
    VARIANT_BOOL value = VARIANT_FALSE;
    if (SUCCEEDED((item->*get)(&value)))
        out.Format(u"%d", value);
}

// The recurrence type, or "-1" for an item that does not recur.
template <class I>
void ReadRecurrenceText(I *item, CString &out)
{
    VARIANT_BOOL recurring = VARIANT_FALSE;
    if (FAILED(item->get_IsRecurring(&recurring)))
        return;
    if (!recurring) {
        out = u"-1";
        return;
    }
    // If the pattern cannot be had, out stays as it was, which keeps this case apart from the "-1"
    // of an item that does not recur.
    ComRef<IRecurrencePattern> pattern;
    if (FAILED(item->GetRecurrencePattern(pattern.Out())) || !pattern)
        return;
    ReadNumberText(pattern.Get(), &IRecurrencePattern::get_RecurrenceType, out);
}

// "name(address);" per attendee of a meeting, in recipient order.
void ReadAttendeesText(IAppointment *item, CString &out)
{
    LONG status = 0;
    if (FAILED(item->get_MeetingStatus(&status)) || status != PIM_MEETING_MEETING)
        return;
    ComRef<IRecipients> recipients;
    int count = 0;
    if (FAILED(item->get_Recipients(recipients.Out())) || !recipients || FAILED(recipients->get_Count(&count)))
        return;
    CString text;
    // The collection counts from 1, so with two recipients i takes 1 and 2. A recipient that
    // cannot be had is skipped; one whose address cannot be read still gets an entry, "name();".
    for (int i = 1; i <= count; ++i) {
        ComRef<IRecipient> recipient;
        if (FAILED(recipients->Item(i, recipient.Out())) || !recipient)
            continue;
        CString name, address;
        ReadText(recipient.Get(), &IRecipient::get_Name, name);
        ReadText(recipient.Get(), &IRecipient::get_Address, address);
        text.AppendFormat(u"%s(%s);", static_cast<LPCWSTR>(name), static_cast<LPCWSTR>(address));
    }
    out = text;
}

// The positions are the contract with the caller: fields needs at least 11 elements, and an
// element whose text, date or number cannot be read keeps what the caller put there.
void AppointmentStrings(IAppointment *item, CString *fields)
{
    ReadText(item, &IAppointment::get_Subject, fields[0]);
    ReadText(item, &IAppointment::get_Location, fields[1]);
    ReadDateText(item, &IAppointment::get_Start, fields[2]);
    ReadDateText(item, &IAppointment::get_End, fields[3]);
    ReadFlagText(item, &IAppointment::get_AllDayEvent, fields[4]);
    ReadRecurrenceText(item, fields[5]);
    ReadText(item, &IAppointment::get_Categories, fields[6]);
    ReadAttendeesText(item, fields[7]);
    ReadNumberText(item, &IAppointment::get_BusyStatus, fields[8]);
    ReadNumberText(item, &IAppointment::get_Sensitivity, fields[9]);
    ReadText(item, &IAppointment::get_Body, fields[10]);
}

// Fills elements 0 to 8 in an order of its own, so an index valid for appointments means something
// else here: 4 is the due date, not the all-day flag.
void TaskStrings(ITask *item, CString *fields)
{
    ReadText(item, &ITask::get_Subject, fields[0]);
    ReadNumberText(item, &ITask::get_Importance, fields[1]);
    ReadFlagText(item, &ITask::get_Complete, fields[2]);
    ReadDateText(item, &ITask::get_StartDate, fields[3]);
    ReadDateText(item, &ITask::get_DueDate, fields[4]);
    ReadRecurrenceText(item, fields[5]);
    ReadText(item, &ITask::get_Categories, fields[6]);
    ReadNumberText(item, &ITask::get_Sensitivity, fields[7]);
    ReadText(item, &ITask::get_Body, fields[8]);
}

// ---- The contact's item strings ----

typedef HRESULT (IContact::*ContactText)(BSTR *);
typedef HRESULT (IContact::*ContactDate)(DATE *);

// Where one element of a contact's item strings comes from: a text or a date
// of the contact interface, or a string property of the item.
struct ContactField {
    // At most one of text and date is set; when both are null, ReadContactField reads prop.
    ContactText text;
    ContactDate date;
    CEPROPID prop;
    bool phone;  // blanks are removed in the array form
};

constexpr ContactField Text(ContactText get)
{
    return {get, nullptr, 0, false};
}
constexpr ContactField Phone(ContactText get)
{
    return {get, nullptr, 0, true};
}
constexpr ContactField Date(ContactDate get)
{
    return {nullptr, get, 0, false};
}
constexpr ContactField Prop(CEPROPID id, bool phone = false)
{
    return {nullptr, nullptr, id, phone};
}

// Index of the nickname in kContactFields; it must move with that entry.
constexpr int kNicknameField = 5;

// The index in this table is both the field number callers pass and the position in the array they
// get, so entries must not be reordered. An entry missing at the end would still compile, and
// would be read as property 0.
const ContactField kContactFields[POOM_CONTACT_STRINGS] = {
    Text(&IContact::get_FileAs),                            // 0
    Text(&IContact::get_Title),                             // 1
    Text(&IContact::get_FirstName),                         // 2
    Text(&IContact::get_MiddleName),                        // 3
    Text(&IContact::get_LastName),                          // 4
    Prop(PIMPROP_NICKNAME),                                 // 5
    Text(&IContact::get_Suffix),                            // 6
    Text(&IContact::get_JobTitle),                          // 7
    Text(&IContact::get_Department),                        // 8
    Text(&IContact::get_CompanyName),                       // 9
    Phone(&IContact::get_BusinessTelephoneNumber),          // 10
    Phone(&IContact::get_BusinessFaxNumber),                // 11
    Prop(PIMPROP_TEXT_10C0),                                // 12
    Text(&IContact::get_BusinessAddressStreet),             // 13
    Text(&IContact::get_BusinessAddressCity),               // 14
    Text(&IContact::get_BusinessAddressState),              // 15
    Text(&IContact::get_BusinessAddressPostalCode),         // 16
    Text(&IContact::get_BusinessAddressCountry),            // 17
    Prop(PIMPROP_IM1),                                      // 18
    Text(&IContact::get_Email1Address),                     // 19
    Phone(&IContact::get_MobileTelephoneNumber),            // 20
    Text(&IContact::get_WebPage),                           // 21
    Text(&IContact::get_OfficeLocation),                    // 22
    Phone(&IContact::get_HomeTelephoneNumber),              // 23
    Prop(PIMPROP_TEXT_10D0),                                // 24
    Text(&IContact::get_HomeAddressStreet),                 // 25
    Text(&IContact::get_HomeAddressCity),                   // 26
    Text(&IContact::get_HomeAddressState),                  // 27
    Text(&IContact::get_HomeAddressPostalCode),             // 28
    Text(&IContact::get_HomeAddressCountry),                // 29
    Text(&IContact::get_Categories),                        // 30
    Prop(PIMPROP_TEXT_10E0),                                // 31
    Text(&IContact::get_OtherAddressStreet),                // 32
    Text(&IContact::get_OtherAddressCity),                  // 33
    Text(&IContact::get_OtherAddressState),                 // 34
    Text(&IContact::get_OtherAddressPostalCode),            // 35
    Text(&IContact::get_OtherAddressCountry),               // 36
    Phone(&IContact::get_PagerNumber),                      // 37
    Phone(&IContact::get_CarTelephoneNumber),               // 38
    Phone(&IContact::get_HomeFaxNumber),                    // 39
    Prop(PIMPROP_COMPANY_TEL, true),                        // 40
    Phone(&IContact::get_Business2TelephoneNumber),         // 41
    Phone(&IContact::get_Home2TelephoneNumber),             // 42
    Phone(&IContact::get_RadioTelephoneNumber),             // 43
    Prop(PIMPROP_IM2),                                      // 44
    Prop(PIMPROP_IM3),                                      // 45
    Text(&IContact::get_Email2Address),                     // 46
    Text(&IContact::get_Email3Address),                     // 47
    Text(&IContact::get_AssistantName),                     // 48
    Phone(&IContact::get_AssistantTelephoneNumber),         // 49
    Prop(PIMPROP_TEXT_8D),                                  // 50
    Prop(PIMPROP_TEXT_AA),                                  // 51
    Prop(PIMPROP_TEXT_AB),                                  // 52
    Prop(PIMPROP_TEXT_A9),                                  // 53
    Date(&IContact::get_Birthday),                          // 54
    Date(&IContact::get_Anniversary),                       // 55
    Text(&IContact::get_Spouse),                            // 56
    Text(&IContact::get_Children),                          // 57
    Text(&IContact::get_Body),                              // 58
};

// Birthdays and anniversaries outside these bounds are left out.
bool IsShownDate(const SYSTEMTIME &time)
{
    // 31 December 1899 is out, 1 January 1900 is in. The day is not checked against the month; the
    // time comes from ReadDate, which converted it from a store date.
    return time.wYear >= 1900 && time.wYear <= 2999 && time.wMonth >= 1 && time.wMonth <= 12 && time.wDay >= 1 &&
           time.wDay <= 31;
}

// The shared application, null while no one holds it; oid lookups go
// through it.
IPOutlookApp2 *App()
{
    return g_app;
}

template <class T>
void ReleaseAndClear(T *&p)
{
    if (p)
        p->Release();
    p = nullptr;
}

// Takes one count on the shared application for a holder that has none,
// creating the application when needed.
bool TakeAppCount(bool &holds)
{
    if (holds)
        return true;
    // An existing application has its count raised here, while GetOutlookApp counts the first
    // holder itself. Counting in both places would leave the number at 1 after the last holder is
    // gone, and the application would never be logged off.
    if (g_app)
        ++g_appRefs;
    else if (!QVR_Poom::GetOutlookApp())
        return false;
    holds = true;
    return true;
}

// Gives back a holder's count; the last one logs the application off and
// gives back COM.
void GiveBackAppCount(bool &holds)
{
    if (!holds)
        return;
    // Cleared so that a second UnInitialize, or the destructor after one, gives back nothing.
    holds = false;
    if (--g_appRefs > 0 || !g_app)
        return;
    g_appRefs = 0;
    // The order matters: log off while the interface is alive, release it while COM is still
    // initialised, and undo COM last. CoUninitialize pairs with the CoInitializeEx in
    // GetOutlookApp.
    g_app->Logoff();
    g_app->Release();
    g_app = nullptr;
    CoUninitialize();
}

// The typed interface of an item handed out as IDispatch.
template <class T>
bool QueryTyped(IDispatch *item, REFIID iid, ComRef<T> &out)
{
    // iid must name the interface T, since OutVoid passes the pointer untyped and the compiler
    // cannot check the pair. A null item gives false, so a failed lookup can be passed straight
    // in.
    return item && SUCCEEDED(item->QueryInterface(iid, out.OutVoid())) && out;
}

// A record of an item starts with its oid; false when there is none to
// read.
template <class I, class R>
bool StartRecord(I *item, R *record)
{
    // The oid is read before the record is touched, so a failure leaves the whole record as it
    // was.
    LONG oid = 0;
    if (!item || !record || FAILED(item->get_Oid(&oid)))
        return false;
    record->oid = oid;
    return true;
}

}  // namespace

// ---- Lifetime ----

QVR_Poom::QVR_Poom(poom_type type) : m_pFolder(nullptr), m_pItems(nullptr), m_type(type), m_holdsApp(false) {}

// Shares the folder and the items by reference and takes a count of its own, so the copy and the
// original can be uninitialised in either order. A copy of an uninitialised object holds nothing.
QVR_Poom::QVR_Poom(const QVR_Poom &other)
    : m_pFolder(other.m_pFolder), m_pItems(other.m_pItems), m_type(other.m_type), m_holdsApp(false)
{
    if (m_pFolder)
        m_pFolder->AddRef();
    if (m_pItems)
        m_pItems->AddRef();
    // The other object's count keeps the application alive, so it exists.
    if (other.m_holdsApp && g_app) {
        ++g_appRefs;
        m_holdsApp = true;
    }
}

QVR_Poom::~QVR_Poom()
{
    UnInitialize();
}

QVR_Poom &QVR_Poom::operator=(const QVR_Poom &other)
{
    if (this == &other)
        return *this;
    // The copy takes its references before this object gives back its own.
    QVR_Poom copy(other);
    // After the swaps copy holds the old references and count, and its destructor gives them back
    // on return.
    std::swap(m_pFolder, copy.m_pFolder);
    std::swap(m_pItems, copy.m_pItems);
    std::swap(m_type, copy.m_type);
    std::swap(m_holdsApp, copy.m_holdsApp);
    return *this;
}

// Gives the shared application, creating it and logging it on at first use. The creating call also
// sets the first count, while a call that finds it existing adds none. The pointer comes without a
// reference of its own, so the caller must not release it.
IPOutlookApp2 *QVR_Poom::GetOutlookApp()
{
    if (g_app)
        return g_app;
    // A successful CoInitializeEx must be matched by one CoUninitialize: the failure paths below
    // do it themselves, and after success the last GiveBackAppCount does.
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)))
        return nullptr;
    ComRef<IPOutlookApp2> app;
    if (FAILED(CoCreateInstance(CLSID_PimApplication, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2,
                                app.OutVoid())) ||
        !app) {
        CoUninitialize();
        return nullptr;
    }
    ++g_appRefs;
    if (FAILED(app->Logon(nullptr))) {
        --g_appRefs;
        // Released before COM is shut down; left to the end of the scope, the release would come
        // after CoUninitialize.
        app.Reset();
        CoUninitialize();
        return nullptr;
    }
    g_app = app.Detach();
    return g_app;
}

// Opens the default folder of the object's kind and its item collection; 1 on success. Calling it
// again reopens both without taking a second count. After a failure the object may still hold its
// count, which UnInitialize or the destructor gives back.
int QVR_Poom::Initialize()
{
    int folder = 0;
    switch (m_type) {
    case POOM_APPOINTMENTS:
        folder = PIM_FOLDER_CALENDAR;
        break;
    case POOM_TASKS:
        folder = PIM_FOLDER_TASKS;
        break;
    case POOM_CONTACTS:
        folder = PIM_FOLDER_CONTACTS;
        break;
    }
    if (!TakeAppCount(m_holdsApp))
        return 0;
    // GetDefaultFolder and get_Items write straight into these members, so the old references have
    // to go first or they would be lost without a release.
    ReleaseAndClear(m_pItems);
    ReleaseAndClear(m_pFolder);
    if (FAILED(g_app->GetDefaultFolder(folder, &m_pFolder)) || !m_pFolder)
        return 0;
    return SUCCEEDED(m_pFolder->get_Items(&m_pItems)) && m_pItems ? 1 : 0;
}

// Releases the folder objects before the count, since giving back the last count shuts down COM,
// after which no interface may be used. It does nothing on an object that was never initialised,
// and gives 1 either way.
int QVR_Poom::UnInitialize()
{
    ReleaseAndClear(m_pItems);
    ReleaseAndClear(m_pFolder);
    GiveBackAppCount(m_holdsApp);
    return 1;
}

// Gives -1 when the object is not initialised or the store refuses, so that 0 means an empty
// folder.
int QVR_Poom::Count()
{
    int count = 0;
    if (!m_pItems || FAILED(m_pItems->get_Count(&count)))
        return -1;
    return count;
}

// ---- Items ----

namespace {

// Fills the record of the object's kind from the item.
void FillRecord(QVR_Poom &poom, IDispatch *item, void *record)
{
    // m_type decides what record points to. The casts are unchecked, so the caller must pass the
    // record type of the object's kind. An item without the expected interface leaves the record
    // untouched.
    switch (poom.m_type) {
    case POOM_APPOINTMENTS: {
        ComRef<IAppointment> appointment;
        if (QueryTyped(item, IID_IAppointment, appointment))
            poom.FillAppointmentInfo(appointment.Get(), static_cast<MMS_APPOINTMENT *>(record));
        break;
    }
    case POOM_TASKS: {
        ComRef<ITask> task;
        if (QueryTyped(item, IID_ITask, task))
            poom.FillTaskInfo(task.Get(), static_cast<MMS_TASK *>(record));
        break;
    }
    case POOM_CONTACTS: {
        ComRef<IContact> contact;
        if (QueryTyped(item, IID_IContact, contact))
            poom.FillVCardInfo(contact.Get(), static_cast<MMS_VCARD *>(record));
        break;
    }
    }
}

}  // namespace

// The type of the first argument picks the overload: an int is a position in the folder, a long is
// an oid. Get(5, r) reads the sixth item, as the collection's Item(6), while Get(5L, r) reads the
// item with oid 5.
int QVR_Poom::Get(int index, void *record)
{
    if (!record || !m_pItems)
        return 0;
    ComRef<IDispatch> item;
    if (FAILED(m_pItems->Item(index + 1, item.Out())) || !item)
        return 0;
    FillRecord(*this, item.Get(), record);
    return 1;
}

int QVR_Poom::Get(long oid, void *record)
{
    if (!record)
        return 0;
    ComRef<IDispatch> item(GetIFromOid(oid));
    if (!item)
        return 0;
    FillRecord(*this, item.Get(), record);
    return 1;
}

// Finds an item by oid, but only on an initialised object. The folder is not part of the lookup,
// so callers query the result for the interface they expect. The reference returned belongs to the
// caller; the callers here put it into a ComRef at once.
IDispatch *QVR_Poom::GetIFromOid(long oid)
{
    // long can be wider than the 32-bit LONG the store takes; without the upper bound 4294967297
    // would be cut to 1 and ask for another item.
    if (!m_pFolder || !m_pItems || !App() || oid <= 0 || oid > INT32_MAX)
        return nullptr;
    IDispatch *item = nullptr;
    if (FAILED(App()->GetItemFromOid(static_cast<LONG>(oid), &item)))
        return nullptr;
    return item;
}

// The same lookup for the interface that reads and writes values by property id. It needs the
// shared application but not this object's folder. The caller owns the reference.
IItem *QVR_Poom::GetItemFromOid(long oid)
{
    if (!App() || oid <= 0 || oid > INT32_MAX)
        return nullptr;
    IItem *item = nullptr;
    if (FAILED(App()->GetItemFromOidEx(static_cast<LONG>(oid), 0, &item)))
        return nullptr;
    return item;
}

int QVR_Poom::IsValidOID(long oid)
{
    ComRef<IDispatch> item(GetIFromOid(oid));
    return item ? 1 : 0;
}

// ---- Item strings ----

namespace {

// One element of a contact's item strings; false leaves out as it was.
bool ReadContactField(QVR_Poom &poom, IContact *contact, IItem *item, int field, CString &out)
{
    const ContactField &source = kContactFields[field];
    if (source.text)
        return ReadText(contact, source.text, out);
    if (source.date) {
        SYSTEMTIME time;
        if (!ReadDate(contact, source.date, time) || !IsShownDate(time))
            return false;
        // A birthday of 5 March 1980 becomes "1980-03-05", with dashes and no time, unlike the
        // dates of appointments and tasks.
        out.Format(u"%4d-%02d-%02d", time.wYear, time.wMonth, time.wDay);
        return true;
    }
    // GetItemProps empties its text before it reads, so a local takes the value and out survives a
    // failure.
    CString value;
    if (FAILED(poom.GetItemProps(item, source.prop, value)))
        return false;
    out = value;
    return true;
}

// The contact and its property interface, both or neither.
bool OpenContact(QVR_Poom &poom, long oid, ComRef<IContact> &contact, ComRef<IItem> &item)
{
    // The same oid is looked up twice because the field table draws on both interfaces: the
    // IContact getters and the IItem properties. The oid of an item that is no contact fails at
    // the query.
    ComRef<IDispatch> dispatch;
    *dispatch.Out() = poom.GetIFromOid(oid);
    if (!QueryTyped(dispatch.Get(), IID_IContact, contact))
        return false;
    *item.Out() = poom.GetItemFromOid(oid);
    return static_cast<bool>(item);
}

}  // namespace

// For contacts, fields must hold POOM_CONTACT_STRINGS elements, and 1 means that the contact was
// opened, not that each field was read. For appointments and tasks the strings are filled but the
// result is 0 even then.
int QVR_Poom::GetPoomItemString(poom_type type, long oid, CString *fields)
{
    if (!fields)
        return 0;
    if (type == POOM_APPOINTMENTS || type == POOM_TASKS) {
        ComRef<IDispatch> dispatch;
        *dispatch.Out() = GetIFromOid(oid);
        ComRef<IAppointment> appointment;
        ComRef<ITask> task;
        if (type == POOM_APPOINTMENTS && QueryTyped(dispatch.Get(), IID_IAppointment, appointment))
            AppointmentStrings(appointment.Get(), fields);
        else if (type == POOM_TASKS && QueryTyped(dispatch.Get(), IID_ITask, task))
            TaskStrings(task.Get(), fields);
        // The callers learn nothing from the result for these kinds.
        return 0;
    }
    if (type != POOM_CONTACTS)
        return 0;
    ComRef<IContact> contact;
    ComRef<IItem> item;
    if (!OpenContact(*this, oid, contact, item))
        return 0;
    for (int field = 0; field < POOM_CONTACT_STRINGS; ++field) {
        // The nickname is only ever asked for on its own.
        if (field == kNicknameField)
            continue;
        CString value;
        if (!ReadContactField(*this, contact.Get(), item.Get(), field, value))
            continue;
        // A number stored as "12 34 56" goes out as "123456"; only blanks are removed, other
        // separators stay.
        if (kContactFields[field].phone)
            value.Remove(u' ');
        fields[field] = value;
    }
    return 1;
}

// Reads one contact field by its index in kContactFields, the nickname included. Blanks in
// telephone numbers are kept here, so a number can differ from its array form. 1 means that the
// contact was opened: an index out of range or an unreadable field also gives 1 and leaves text
// alone.
int QVR_Poom::GetSinglePoomItemString(poom_type type, long oid, CString *text, int field)
{
    if (type == POOM_APPOINTMENTS)
        return GetSingleAppointmentItemString(oid, text, field);
    if (type == POOM_TASKS)
        return GetSingleTaskItemString(oid, text, field);
    if (type != POOM_CONTACTS || !text)
        return 0;
    ComRef<IContact> contact;
    ComRef<IItem> item;
    if (!OpenContact(*this, oid, contact, item))
        return 0;
    if (field >= 0 && field < POOM_CONTACT_STRINGS)
        ReadContactField(*this, contact.Get(), item.Get(), field, *text);
    return 1;
}

// Single fields of appointments and tasks are not shown anywhere; the call
// only tells whether there was somewhere to put one.
int QVR_Poom::GetSingleAppointmentItemString(long, CString *text, int)
{
    return text ? 1 : 0;
}

int QVR_Poom::GetSingleTaskItemString(long, CString *text, int)
{
    return text ? 1 : 0;
}

// ---- Records ----

int QVR_Poom::FillAppointmentInfo(IAppointment *item, MMS_APPOINTMENT *record)
{
    if (!StartRecord(item, record))
        return 0;
    // The texts are emptied first so that a reused record does not keep the previous item's. The
    // dates are not reset: start and end keep their old values when the item has none to read.
    record->subject.Empty();
    record->location.Empty();
    record->categories.Empty();
    record->note.Empty();
    ReadText(item, &IAppointment::get_Subject, record->subject);
    ReadText(item, &IAppointment::get_Location, record->location);
    ReadText(item, &IAppointment::get_Categories, record->categories);
    ReadText(item, &IAppointment::get_Body, record->note);
    ReadDate(item, &IAppointment::get_Start, record->start);
    ReadDate(item, &IAppointment::get_End, record->end);
    LONG busy = 0;
    if (FAILED(item->get_BusyStatus(&busy)))
        return 1;
    // The record numbers these states in its own way, so the store's value cannot be copied: free
    // becomes 1, tentative 3, busy 0 and out of office 2. Another value leaves busyState as it
    // was.
    switch (busy) {
    case PIM_BUSY_FREE:
        record->busyState = 1;
        break;
    case PIM_BUSY_TENTATIVE:
        record->busyState = 3;
        break;
    case PIM_BUSY_BUSY:
        record->busyState = 0;
        break;
    case PIM_BUSY_OUTOFOFFICE:
        record->busyState = 2;
        break;
    }
    return 1;
}

int QVR_Poom::FillTaskInfo(ITask *item, MMS_TASK *record)
{
    if (!StartRecord(item, record))
        return 0;
    record->subject.Empty();
    record->categories.Empty();
    record->note.Empty();
    ReadText(item, &ITask::get_Subject, record->subject);
    ReadText(item, &ITask::get_Categories, record->categories);
    ReadText(item, &ITask::get_Body, record->note);
    ReadDate(item, &ITask::get_StartDate, record->startDate);
    ReadDate(item, &ITask::get_DueDate, record->dueDate);
    ReadDate(item, &ITask::get_DateCompleted, record->completedDate);
    LONG importance = 0;
    // A value outside the range from low to high is not taken over; the record then keeps its
    // importance.
    if (SUCCEEDED(item->get_Importance(&importance)) && importance >= PIM_IMPORTANCE_LOW &&
        importance <= PIM_IMPORTANCE_HIGH)
        record->importance = importance;
    VARIANT_BOOL complete = VARIANT_FALSE;
    // Turned into 1 or 0, since a set VARIANT_BOOL is -1; a failed read counts as not complete.
    record->complete = SUCCEEDED(item->get_Complete(&complete)) && complete ? 1 : 0;
    return 1;
}

int QVR_Poom::FillVCardInfo(IContact *item, MMS_VCARD *record)
{
    if (!StartRecord(item, record))
        return 0;
    record->fileAs.Empty();
    ReadText(item, &IContact::get_FileAs, record->fileAs);
    return 1;
}

// ---- Properties ----

HRESULT QVR_Poom::GetItemProps(IItem *item, unsigned long propId, CString &text)
{
    text.Empty();
    if (!item)
        return E_FAIL;
    HANDLE heap = GetProcessHeap();
    CEPROPID id = static_cast<CEPROPID>(propId);
    CEPROPVAL *values = nullptr;
    ULONG bytes = 0;
    // With CEDB_ALLOWREALLOC and a null values pointer the call allocates the result from heap, so
    // it has to be freed below with HeapFree on that same heap.
    HRESULT hr = item->GetProps(&id, CEDB_ALLOWREALLOC, 1, &values, &bytes, heap);
    // val is a union, so lpwstr may be read only when the returned type is a string. A missing or
    // deleted property is told by wFlags, not by hr alone.
    bool found = SUCCEEDED(hr) && values && !(values->wFlags & (CEDB_PROPNOTFOUND | CEDB_PROPDELETE)) &&
                 PIM_PROP_TYPE(values->propid) == CEVT_LPWSTR;
    // The string lies inside the block in values, so it is taken before the block is freed.
    if (found)
        text = values->val.lpwstr;
    if (values)
        HeapFree(heap, 0, values);
    return found ? S_OK : E_FAIL;
}

// Sets one string property without saving the item; the caller does that, as SaveRingToneToContact
// does. propId must be of string type, since the text goes into the string member of the value.
HRESULT QVR_Poom::SetItemProps(IItem *item, unsigned long propId, LPWSTR text)
{
    // A refusal must not read as S_OK.
    if (!item || !text)
        return E_INVALIDARG;
    CEPROPVAL value = {};
    value.propid = static_cast<CEPROPID>(propId);
    value.val.lpwstr = text;
    return item->SetProps(0, 1, &value);
}

// ---- Picture and ring tone ----

namespace {

// Copies a property stream into a file in blocks. An empty picture is no
// picture; a stream that ends on a block boundary is complete.
bool CopyStreamToFile(IStream *from, IO_STREAM *to)
{
    BYTE block[kBlockBytes];
    bool copiedAny = false;
    for (;;) {
        ULONG read = 0;
        if (FAILED(from->Read(block, kBlockBytes, &read)) || read > kBlockBytes)
            return false;
        if (read == 0)
            return copiedAny;
        if (Stream_Write(to, block, read) != read)
            return false;
        copiedAny = true;
        // A short read ends the copy: 10000 bytes come as 4096, 4096 and 1808. With 8192 bytes the
        // third read gives 0, and copiedAny makes that a success; an empty stream gives 0 at once
        // and fails.
        if (read < kBlockBytes)
            return true;
    }
}

// Copies a file into a property stream in blocks and commits it; a failed
// read or write leaves the stored value as it was.
bool CopyFileToStream(HANDLE from, IStream *to)
{
    BYTE block[kBlockBytes];
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(from, block, kBlockBytes, &read, nullptr) || read > kBlockBytes)
            return false;
        if (read > 0) {
            ULONG written = 0;
            if (FAILED(to->Write(block, read, &written)) || written != read)
                return false;
        }
        // A file of 8192 bytes takes a third read of 0 bytes, which writes nothing and commits. An
        // empty file is committed too, without a write.
        if (read < kBlockBytes)
            return SUCCEEDED(to->Commit(STGC_DEFAULT));
    }
}

// The contact's item and its picture stream opened for access; false when
// either cannot be had.
bool OpenPicture(QVR_Poom &poom, long oid, DWORD access, ComRef<IItem> &item, ComRef<IStream> &picture)
{
    *item.Out() = poom.GetItemFromOid(oid);
    if (!item)
        return false;
    return SUCCEEDED(item->OpenProperty(PIMPROP_PICTURE, access, picture.Out())) && picture;
}

}  // namespace

int QVR_Poom::GetPhotoByContact(long oid, LPCWSTR path)
{
    if (!App() || !path || !*path)
        return 0;
    ComRef<IItem> item;
    ComRef<IStream> picture;
    if (!OpenPicture(*this, oid, GENERIC_READ, item, picture))
        return 0;
    // The picture is opened before the file, so a contact without one does not touch the target
    // path.
    FileStream file(Stream_OpenFile(path, STREAM_MODE_WRITE));
    if (!file.Get())
        return 0;
    return CopyStreamToFile(picture.Get(), file.Get()) ? 1 : 0;
}

int QVR_Poom::SavePhotoToContact(long oid, const CString &path)
{
    if (!App() || path.IsEmpty())
        return 0;
    ComRef<IItem> item;
    ComRef<IStream> picture;
    if (!OpenPicture(*this, oid, GENERIC_READ | GENERIC_WRITE, item, picture))
        return 0;
    FileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file)
        return 0;
    if (!CopyFileToStream(file.Get(), picture.Get()))
        return 0;
    // Two steps store the picture: CopyFileToStream commits the stream, then Save writes the item.
    return SUCCEEDED(item->Save()) ? 1 : 0;
}

int QVR_Poom::SaveRingToneToContact(long oid, const CString &path)
{
    // A longer path would be stored cut, naming another file.
    if (!App() || path.IsEmpty() || path.GetLength() >= kPathChars)
        return 0;
    // The path must name an existing file, not a folder. Only the path is stored, not the
    // contents, so the file has to stay where it is.
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return 0;
    ComRef<IItem> item;
    *item.Out() = GetItemFromOid(oid);
    if (!item)
        return 0;
    // A writable copy, because SetItemProps takes a non-const pointer. It is zeroed, and the
    // length check above admits at most 259 characters, so a terminator always remains.
    WCHAR buffer[kPathChars] = {};
    memcpy(buffer, static_cast<LPCWSTR>(path), path.GetLength() * sizeof(WCHAR));
    if (FAILED(SetItemProps(item.Get(), PIMPROP_RINGTONE, buffer)))
        return 0;
    item->Save();
    return 1;
}

// ---- Selection of a menu site ----

namespace {

// The selection the host application hands over, the native "ItemRefArray"
// record: a count, then per item its type and its reference, which for the
// PIM applications is the oid itself. The count is checked against the
// block, which comes from another component.
HRESULT CopySelection(HGLOBAL memory, ULONG **oids, int &count)
{
    size_t size = GlobalSize(memory);
    const BYTE *bytes = static_cast<const BYTE *>(GlobalLock(memory));
    constexpr size_t kRefs = ITEMREFARRAY_HEADER;
    // The header must fit before the count is read. This also keeps size - kRefs below from
    // wrapping around, since both are unsigned.
    if (!bytes || size < kRefs) {
        if (bytes)
            GlobalUnlock(memory);
        return E_FAIL;
    }
    int32_t stored = 0;
    memcpy(&stored, bytes, sizeof stored);
    // The quotient is the number of whole records that fit after the header: with room for three,
    // a count of 3 passes and 4 is refused. Dividing avoids the overflow that multiplying a large
    // count could cause.
    if (stored < 1 || static_cast<size_t>(stored) > (size - kRefs) / sizeof(ITEMREF)) {
        GlobalUnlock(memory);
        return E_FAIL;
    }
    auto *list = static_cast<ULONG *>(LocalAlloc(LMEM_FIXED, static_cast<size_t>(stored) * sizeof(ULONG)));
    if (!list) {
        GlobalUnlock(memory);
        return E_OUTOFMEMORY;
    }
    for (int32_t i = 0; i < stored; ++i) {
        ITEMREF item;
        memcpy(&item, bytes + kRefs + sizeof(ITEMREF) * static_cast<size_t>(i), sizeof item);
        // The reference field holds the oid as a number, not an address, so it is converted and
        // never dereferenced.
        list[i] = static_cast<ULONG>(reinterpret_cast<uintptr_t>(item.ref));
    }
    GlobalUnlock(memory);
    *oids = list;
    count = stored;
    return S_OK;
}

}  // namespace

// Fetches the selected oids through the site's data object. On success *oids is a list of count
// elements that the caller frees with LocalFree; on a failure past the argument check it is null
// and count is 0. clipboardFormat must be the registered format of the ItemRefArray record.
HRESULT QVR_Poom::GetCurrentOID(IObjectWithSite *site, ULONG **oids, int &count, unsigned int clipboardFormat)
{
    if (!oids || !site || clipboardFormat == 0)
        return E_INVALIDARG;
    *oids = nullptr;
    count = 0;
    ComRef<IDataObject> data;
    if (FAILED(site->GetSite(IID_IDataObject, data.OutVoid())) || !data)
        return kNoDataObject;
    FORMATETC format = {static_cast<CLIPFORMAT>(clipboardFormat), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium = {};
    HRESULT hr = data->GetData(&format, &medium);
    if (FAILED(hr))
        return hr;
    HRESULT copied = medium.tymed == TYMED_HGLOBAL && medium.hGlobal ? CopySelection(medium.hGlobal, oids, count)
                                                                      : E_FAIL;
    // Released on both outcomes; the oids have been copied out of the medium by then.
    ReleaseStgMedium(&medium);
    return FAILED(copied) ? copied : hr;
}
