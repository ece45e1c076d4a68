// The device's contacts, calendar and tasks: the object model of the PIM
// store ("pimstore.dll"), served in process over the device's PIM database.
//
// Every item (contact, appointment, task) has an oid, positive and unique
// across the three kinds, never reused. Every named field has a fixed
// property id (PIMPROP_*), so a field read through an item's typed interface
// and through IItem is one value. An item object reads its fields when it is
// obtained and writes them on Save; nothing is kept between obtaining items,
// so another process's Save is seen by the next lookup.
//
// Dates are DATE values; PIM_NO_DATE (4501-01-01) is "no date".
//
// Interfaces are abstract classes; their method order is this header's own.
#pragma once

#include "platform/com.h"
#include "platform/types.h"

// ---- Classes and interfaces ----

constexpr CLSID CLSID_PimApplication = {0x05058F23, 0x20BE, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
constexpr IID IID_IPOutlookApp2 = {0xAF7D0DC7, 0x3D35, 0x424B, {0xAA, 0x60, 0x27, 0xA3, 0x8B, 0x8B, 0x62, 0x9E}};
constexpr IID IID_IContact = {0x7F804E40, 0x2010, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
// The platform's own values for the interfaces whose ids the system never spells.
constexpr IID IID_IPOutlookApp = {0x5B43F691, 0x202C, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
constexpr IID IID_IFolder = {0x5B43F692, 0x202C, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
constexpr IID IID_IPOutlookItemCollection = {0x5B43F693, 0x202C, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
constexpr IID IID_IAppointment = {0x5B43F694, 0x202C, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
constexpr IID IID_ITask = {0x5B43F695, 0x202C, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
constexpr IID IID_IRecurrencePattern = {0x5B43F696, 0x202C, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
constexpr IID IID_IRecipients = {0x5B43F697, 0x202C, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
constexpr IID IID_IRecipient = {0x5B43F698, 0x202C, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
constexpr IID IID_IItem = {0x5B43F699, 0x202C, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};

// The module the class is registered with (HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32).
constexpr LPCWSTR PIM_STORE_MODULE = u"pimstore.dll";

constexpr DATE PIM_NO_DATE = 949998.0;

// Default folders.
#define PIM_FOLDER_CALENDAR 9
#define PIM_FOLDER_CONTACTS 10
#define PIM_FOLDER_TASKS 13

// Item kinds for CreateItem.
#define PIM_ITEM_APPOINTMENT 1
#define PIM_ITEM_CONTACT 2
#define PIM_ITEM_TASK 3

// Appointment busy status.
#define PIM_BUSY_FREE 0
#define PIM_BUSY_TENTATIVE 1
#define PIM_BUSY_BUSY 2
#define PIM_BUSY_OUTOFOFFICE 3

// Sensitivity, meeting status, importance.
#define PIM_SENSITIVITY_NORMAL 0
#define PIM_SENSITIVITY_PERSONAL 1
#define PIM_SENSITIVITY_PRIVATE 2
#define PIM_SENSITIVITY_CONFIDENTIAL 3
#define PIM_MEETING_NONE 0
#define PIM_MEETING_MEETING 1
#define PIM_IMPORTANCE_LOW 0
#define PIM_IMPORTANCE_NORMAL 1
#define PIM_IMPORTANCE_HIGH 2

// Recurrence types.
#define PIM_RECURS_DAILY 0
#define PIM_RECURS_WEEKLY 1
#define PIM_RECURS_MONTHLY 2
#define PIM_RECURS_MONTHNTH 3
#define PIM_RECURS_YEARLY 5
#define PIM_RECURS_YEARNTH 6

// FindMatchingContact flags; other bits are ignored.
#define PIM_MATCH_PHONE 0x00000001u
#define PIM_MATCH_EMAIL 0x00000002u
#define PIM_MATCH_FILEAS 0x00000004u

// ---- Property values (IItem) ----

typedef DWORD CEPROPID;
#define PIM_PROP_TYPE(id) ((WORD)((id) & 0xFFFF))
#define CEVT_I2 2
#define CEVT_I4 3
#define CEVT_R8 5
#define CEVT_BOOL 11
#define CEVT_UI2 18
#define CEVT_UI4 19
#define CEVT_LPWSTR 31
#define CEVT_FILETIME 64
#define CEVT_BLOB 65
#define CEVT_STREAM 100

// Flags of a returned value.
#define CEDB_PROPNOTFOUND 0x0100
#define CEDB_PROPDELETE 0x0200
// GetProps may allocate (or grow) the caller's buffer on the given heap.
#define CEDB_ALLOWREALLOC 0x00000001u
// How the store hands values over:
// - GetProps lays the records first and their strings and bytes after them
//   in the one block; without CEDB_ALLOWREALLOC a block too small gives
//   HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER) with the size needed in
//   *bytes. A null heap is the process heap.
// - Dates (CEVT_FILETIME) are the DATE value's own clock, not shifted to UTC.
// - Putting "" into a text field or PIM_NO_DATE into a date removes it.
// - OpenProperty serves text fields (UTF-16 without a terminator), blobs and
//   streams; a field without a value is an empty stream. Writing replaces
//   the value: the first write cuts the old bytes at the write position.
//   Commit hands the bytes to the item; the item's Save keeps them.

struct CEBLOB {
    DWORD dwCount;
    LPBYTE lpb;
};

union CEVALUNION {
    short iVal;
    USHORT uiVal;
    LONG lVal;
    ULONG ulVal;
    FILETIME filetime;
    LPWSTR lpwstr;
    CEBLOB blob;
    BOOL boolVal;
    double dblVal;
};

struct CEPROPVAL {
    CEPROPID propid;
    WORD wLenData;
    WORD wFlags;
    CEVALUNION val;
};

// Contact fields. Ids of the phone numbers come first; every telephone field
// takes part in a phone lookup.
#define PIMPROP_MOBILE_TEL 0x0096001Fu
#define PIMPROP_BUSINESS_TEL 0x0097001Fu
#define PIMPROP_HOME_TEL 0x0098001Fu
#define PIMPROP_CAR_TEL 0x0099001Fu
#define PIMPROP_PAGER 0x009A001Fu
#define PIMPROP_BUSINESS2_TEL 0x009E001Fu
#define PIMPROP_HOME2_TEL 0x009F001Fu
#define PIMPROP_COMPANY_TEL 0x00A0001Fu
#define PIMPROP_RADIO_TEL 0x00A1001Fu
#define PIMPROP_ASSISTANT_TEL 0x0003001Fu
#define PIMPROP_BUSINESS_FAX 0x009B001Fu
#define PIMPROP_HOME_FAX 0x009C001Fu

#define PIMPROP_EMAIL1 0x0090001Fu
#define PIMPROP_EMAIL2 0x0091001Fu
#define PIMPROP_EMAIL3 0x0092001Fu
#define PIMPROP_IM1 0x0093001Fu
#define PIMPROP_IM2 0x0094001Fu
#define PIMPROP_IM3 0x0095001Fu
#define PIMPROP_NICKNAME 0x0086001Fu
#define PIMPROP_RINGTONE 0x00A8001Fu
#define PIMPROP_PICTURE 0x00FF0064u
// Plain text fields the object model has no name for.
#define PIMPROP_TEXT_8D 0x008D001Fu
#define PIMPROP_TEXT_A9 0x00A9001Fu
#define PIMPROP_TEXT_AA 0x00AA001Fu
#define PIMPROP_TEXT_AB 0x00AB001Fu
#define PIMPROP_TEXT_10C0 0x10C0001Fu
#define PIMPROP_TEXT_10D0 0x10D0001Fu
#define PIMPROP_TEXT_10E0 0x10E0001Fu

#define PIMPROP_FILEAS 0x0001001Fu
#define PIMPROP_TITLE 0x0002001Fu
#define PIMPROP_FIRSTNAME 0x0004001Fu
#define PIMPROP_MIDDLENAME 0x0005001Fu
#define PIMPROP_LASTNAME 0x0006001Fu
#define PIMPROP_SUFFIX 0x0007001Fu
#define PIMPROP_JOBTITLE 0x0008001Fu
#define PIMPROP_DEPARTMENT 0x0009001Fu
#define PIMPROP_COMPANY 0x000A001Fu
#define PIMPROP_OFFICELOC 0x000B001Fu
#define PIMPROP_WEBPAGE 0x000C001Fu
#define PIMPROP_SPOUSE 0x000D001Fu
#define PIMPROP_CHILDREN 0x000E001Fu
#define PIMPROP_ASSISTANT 0x000F001Fu
#define PIMPROP_CATEGORIES 0x0010001Fu
#define PIMPROP_BODY 0x0011001Fu
#define PIMPROP_BUSINESS_STREET 0x0020001Fu
#define PIMPROP_BUSINESS_CITY 0x0021001Fu
#define PIMPROP_BUSINESS_REGION 0x0022001Fu
#define PIMPROP_BUSINESS_POSTALCODE 0x0023001Fu
#define PIMPROP_BUSINESS_COUNTRY 0x0024001Fu
#define PIMPROP_HOME_STREET 0x0025001Fu
#define PIMPROP_HOME_CITY 0x0026001Fu
#define PIMPROP_HOME_REGION 0x0027001Fu
#define PIMPROP_HOME_POSTALCODE 0x0028001Fu
#define PIMPROP_HOME_COUNTRY 0x0029001Fu
#define PIMPROP_OTHER_STREET 0x002A001Fu
#define PIMPROP_OTHER_CITY 0x002B001Fu
#define PIMPROP_OTHER_REGION 0x002C001Fu
#define PIMPROP_OTHER_POSTALCODE 0x002D001Fu
#define PIMPROP_OTHER_COUNTRY 0x002E001Fu
#define PIMPROP_BIRTHDAY 0x00300040u
#define PIMPROP_ANNIVERSARY 0x00310040u

// Appointment and task fields (shared where the meaning is one).
#define PIMPROP_SUBJECT 0x0040001Fu
#define PIMPROP_LOCATION 0x0041001Fu
#define PIMPROP_START 0x00420040u
#define PIMPROP_END 0x00430040u
#define PIMPROP_ALLDAY 0x0044000Bu
#define PIMPROP_BUSYSTATUS 0x00450003u
#define PIMPROP_SENSITIVITY 0x00460003u
#define PIMPROP_MEETINGSTATUS 0x00470003u
#define PIMPROP_REMINDERSET 0x0048000Bu
#define PIMPROP_REMINDERMINUTES 0x00490003u
#define PIMPROP_REMINDERTIME 0x004A0040u
#define PIMPROP_DUEDATE 0x004B0040u
#define PIMPROP_DATECOMPLETED 0x004C0040u
#define PIMPROP_IMPORTANCE 0x004D0003u
#define PIMPROP_COMPLETE 0x004E000Bu

// ---- Interfaces ----

class IFolder;
class IPOutlookItemCollection;
class IRecurrencePattern;
class IRecipients;
class IRecipient;
class IItem;

class IPOutlookApp2 : public IDispatch {
public:
    // Every other call fails with E_FAIL until Logon.
    virtual HRESULT Logon(HWND owner) = 0;
    virtual HRESULT Logoff() = 0;
    virtual HRESULT GetDefaultFolder(int folder, IFolder **out) = 0;
    virtual HRESULT CreateItem(int kind, IDispatch **out) = 0;
    // The item's typed interface, as IDispatch.
    virtual HRESULT GetItemFromOid(LONG oid, IDispatch **out) = 0;
    virtual HRESULT GetItemFromOidEx(LONG oid, DWORD flags, IItem **out) = 0;
};

class IFolder : public IDispatch {
public:
    virtual HRESULT get_Items(IPOutlookItemCollection **out) = 0;
    virtual HRESULT get_DefaultItemType(int *kind) = 0;
};

// The folder's items in oid order, read when asked.
class IPOutlookItemCollection : public IDispatch {
public:
    virtual HRESULT get_Count(int *count) = 0;
    // index from 1
    virtual HRESULT Item(int index, IDispatch **out) = 0;
};

class IItem : public IUnknown {
public:
    // *values is allocated on heap (CEDB_ALLOWREALLOC) and holds count values
    // with their data; a field without a value comes back with
    // CEDB_PROPNOTFOUND set.
    virtual HRESULT GetProps(const CEPROPID *ids, ULONG flags, WORD count, CEPROPVAL **values, ULONG *bytes,
                             HANDLE heap) = 0;
    // CEDB_PROPDELETE in a value's flags removes the field.
    virtual HRESULT SetProps(ULONG flags, WORD count, CEPROPVAL *values) = 0;
    // A stream over one field; written data replaces the value on Commit.
    virtual HRESULT OpenProperty(CEPROPID id, DWORD access, IStream **out) = 0;
    virtual HRESULT Save() = 0;
    virtual HRESULT Delete() = 0;
    virtual HRESULT get_Oid(LONG *oid) = 0;
};

class IContact : public IDispatch {
public:
    virtual HRESULT get_Oid(LONG *oid) = 0;
    virtual HRESULT get_FileAs(BSTR *out) = 0;
    virtual HRESULT put_FileAs(BSTR value) = 0;
    virtual HRESULT get_Title(BSTR *out) = 0;
    virtual HRESULT put_Title(BSTR value) = 0;
    virtual HRESULT get_FirstName(BSTR *out) = 0;
    virtual HRESULT put_FirstName(BSTR value) = 0;
    virtual HRESULT get_MiddleName(BSTR *out) = 0;
    virtual HRESULT put_MiddleName(BSTR value) = 0;
    virtual HRESULT get_LastName(BSTR *out) = 0;
    virtual HRESULT put_LastName(BSTR value) = 0;
    virtual HRESULT get_Suffix(BSTR *out) = 0;
    virtual HRESULT put_Suffix(BSTR value) = 0;
    virtual HRESULT get_JobTitle(BSTR *out) = 0;
    virtual HRESULT put_JobTitle(BSTR value) = 0;
    virtual HRESULT get_Department(BSTR *out) = 0;
    virtual HRESULT put_Department(BSTR value) = 0;
    virtual HRESULT get_CompanyName(BSTR *out) = 0;
    virtual HRESULT put_CompanyName(BSTR value) = 0;
    virtual HRESULT get_OfficeLocation(BSTR *out) = 0;
    virtual HRESULT put_OfficeLocation(BSTR value) = 0;
    virtual HRESULT get_WebPage(BSTR *out) = 0;
    virtual HRESULT put_WebPage(BSTR value) = 0;

    virtual HRESULT get_BusinessTelephoneNumber(BSTR *out) = 0;
    virtual HRESULT put_BusinessTelephoneNumber(BSTR value) = 0;
    virtual HRESULT get_Business2TelephoneNumber(BSTR *out) = 0;
    virtual HRESULT put_Business2TelephoneNumber(BSTR value) = 0;
    virtual HRESULT get_BusinessFaxNumber(BSTR *out) = 0;
    virtual HRESULT put_BusinessFaxNumber(BSTR value) = 0;
    virtual HRESULT get_HomeTelephoneNumber(BSTR *out) = 0;
    virtual HRESULT put_HomeTelephoneNumber(BSTR value) = 0;
    virtual HRESULT get_Home2TelephoneNumber(BSTR *out) = 0;
    virtual HRESULT put_Home2TelephoneNumber(BSTR value) = 0;
    virtual HRESULT get_HomeFaxNumber(BSTR *out) = 0;
    virtual HRESULT put_HomeFaxNumber(BSTR value) = 0;
    virtual HRESULT get_MobileTelephoneNumber(BSTR *out) = 0;
    virtual HRESULT put_MobileTelephoneNumber(BSTR value) = 0;
    virtual HRESULT get_CarTelephoneNumber(BSTR *out) = 0;
    virtual HRESULT put_CarTelephoneNumber(BSTR value) = 0;
    virtual HRESULT get_PagerNumber(BSTR *out) = 0;
    virtual HRESULT put_PagerNumber(BSTR value) = 0;
    virtual HRESULT get_RadioTelephoneNumber(BSTR *out) = 0;
    virtual HRESULT put_RadioTelephoneNumber(BSTR value) = 0;
    virtual HRESULT get_AssistantName(BSTR *out) = 0;
    virtual HRESULT put_AssistantName(BSTR value) = 0;
    virtual HRESULT get_AssistantTelephoneNumber(BSTR *out) = 0;
    virtual HRESULT put_AssistantTelephoneNumber(BSTR value) = 0;

    virtual HRESULT get_BusinessAddressStreet(BSTR *out) = 0;
    virtual HRESULT put_BusinessAddressStreet(BSTR value) = 0;
    virtual HRESULT get_BusinessAddressCity(BSTR *out) = 0;
    virtual HRESULT put_BusinessAddressCity(BSTR value) = 0;
    virtual HRESULT get_BusinessAddressState(BSTR *out) = 0;
    virtual HRESULT put_BusinessAddressState(BSTR value) = 0;
    virtual HRESULT get_BusinessAddressPostalCode(BSTR *out) = 0;
    virtual HRESULT put_BusinessAddressPostalCode(BSTR value) = 0;
    virtual HRESULT get_BusinessAddressCountry(BSTR *out) = 0;
    virtual HRESULT put_BusinessAddressCountry(BSTR value) = 0;
    virtual HRESULT get_HomeAddressStreet(BSTR *out) = 0;
    virtual HRESULT put_HomeAddressStreet(BSTR value) = 0;
    virtual HRESULT get_HomeAddressCity(BSTR *out) = 0;
    virtual HRESULT put_HomeAddressCity(BSTR value) = 0;
    virtual HRESULT get_HomeAddressState(BSTR *out) = 0;
    virtual HRESULT put_HomeAddressState(BSTR value) = 0;
    virtual HRESULT get_HomeAddressPostalCode(BSTR *out) = 0;
    virtual HRESULT put_HomeAddressPostalCode(BSTR value) = 0;
    virtual HRESULT get_HomeAddressCountry(BSTR *out) = 0;
    virtual HRESULT put_HomeAddressCountry(BSTR value) = 0;
    virtual HRESULT get_OtherAddressStreet(BSTR *out) = 0;
    virtual HRESULT put_OtherAddressStreet(BSTR value) = 0;
    virtual HRESULT get_OtherAddressCity(BSTR *out) = 0;
    virtual HRESULT put_OtherAddressCity(BSTR value) = 0;
    virtual HRESULT get_OtherAddressState(BSTR *out) = 0;
    virtual HRESULT put_OtherAddressState(BSTR value) = 0;
    virtual HRESULT get_OtherAddressPostalCode(BSTR *out) = 0;
    virtual HRESULT put_OtherAddressPostalCode(BSTR value) = 0;
    virtual HRESULT get_OtherAddressCountry(BSTR *out) = 0;
    virtual HRESULT put_OtherAddressCountry(BSTR value) = 0;

    virtual HRESULT get_Email1Address(BSTR *out) = 0;
    virtual HRESULT put_Email1Address(BSTR value) = 0;
    virtual HRESULT get_Email2Address(BSTR *out) = 0;
    virtual HRESULT put_Email2Address(BSTR value) = 0;
    virtual HRESULT get_Email3Address(BSTR *out) = 0;
    virtual HRESULT put_Email3Address(BSTR value) = 0;

    virtual HRESULT get_Birthday(DATE *out) = 0;
    virtual HRESULT put_Birthday(DATE value) = 0;
    virtual HRESULT get_Anniversary(DATE *out) = 0;
    virtual HRESULT put_Anniversary(DATE value) = 0;
    virtual HRESULT get_Spouse(BSTR *out) = 0;
    virtual HRESULT put_Spouse(BSTR value) = 0;
    virtual HRESULT get_Children(BSTR *out) = 0;
    virtual HRESULT put_Children(BSTR value) = 0;
    virtual HRESULT get_Categories(BSTR *out) = 0;
    virtual HRESULT put_Categories(BSTR value) = 0;
    virtual HRESULT get_Body(BSTR *out) = 0;
    virtual HRESULT put_Body(BSTR value) = 0;

    virtual HRESULT Save() = 0;
    virtual HRESULT Delete() = 0;
};

// A pattern belongs to its item: puts change the item, which keeps them on
// its Save. An item recurs once a pattern was obtained and changed, until
// ClearRecurrencePattern.
class IRecurrencePattern : public IDispatch {
public:
    virtual HRESULT get_RecurrenceType(LONG *out) = 0;
    virtual HRESULT put_RecurrenceType(LONG value) = 0;
    virtual HRESULT get_Interval(LONG *out) = 0;
    virtual HRESULT put_Interval(LONG value) = 0;
    virtual HRESULT get_DayOfWeekMask(LONG *out) = 0;
    virtual HRESULT put_DayOfWeekMask(LONG value) = 0;
    virtual HRESULT get_Instance(LONG *out) = 0;
    virtual HRESULT put_Instance(LONG value) = 0;
    virtual HRESULT get_DayOfMonth(LONG *out) = 0;
    virtual HRESULT put_DayOfMonth(LONG value) = 0;
    virtual HRESULT get_MonthOfYear(LONG *out) = 0;
    virtual HRESULT put_MonthOfYear(LONG value) = 0;
    virtual HRESULT get_NoEndDate(VARIANT_BOOL *out) = 0;
    virtual HRESULT put_NoEndDate(VARIANT_BOOL value) = 0;
    virtual HRESULT get_Occurrences(LONG *out) = 0;
    virtual HRESULT put_Occurrences(LONG value) = 0;
    virtual HRESULT get_PatternEndDate(DATE *out) = 0;
    virtual HRESULT put_PatternEndDate(DATE value) = 0;
};

class IRecipient : public IDispatch {
public:
    virtual HRESULT get_Name(BSTR *out) = 0;
    virtual HRESULT put_Name(BSTR value) = 0;
    virtual HRESULT get_Address(BSTR *out) = 0;
    virtual HRESULT put_Address(BSTR value) = 0;
};

// An appointment's attendees; like the pattern, changes are kept on the
// item's Save.
class IRecipients : public IDispatch {
public:
    virtual HRESULT get_Count(int *count) = 0;
    // index from 1
    virtual HRESULT Item(int index, IRecipient **out) = 0;
    virtual HRESULT Add(BSTR name, IRecipient **out) = 0;
    virtual HRESULT Remove(int index) = 0;
};

class IAppointment : public IDispatch {
public:
    virtual HRESULT get_Oid(LONG *oid) = 0;
    virtual HRESULT get_Subject(BSTR *out) = 0;
    virtual HRESULT put_Subject(BSTR value) = 0;
    virtual HRESULT get_Location(BSTR *out) = 0;
    virtual HRESULT put_Location(BSTR value) = 0;
    virtual HRESULT get_Categories(BSTR *out) = 0;
    virtual HRESULT put_Categories(BSTR value) = 0;
    virtual HRESULT get_Body(BSTR *out) = 0;
    virtual HRESULT put_Body(BSTR value) = 0;
    virtual HRESULT get_Start(DATE *out) = 0;
    virtual HRESULT put_Start(DATE value) = 0;
    virtual HRESULT get_End(DATE *out) = 0;
    virtual HRESULT put_End(DATE value) = 0;
    virtual HRESULT get_AllDayEvent(VARIANT_BOOL *out) = 0;
    virtual HRESULT put_AllDayEvent(VARIANT_BOOL value) = 0;
    virtual HRESULT get_BusyStatus(LONG *out) = 0;
    virtual HRESULT put_BusyStatus(LONG value) = 0;
    virtual HRESULT get_Sensitivity(LONG *out) = 0;
    virtual HRESULT put_Sensitivity(LONG value) = 0;
    virtual HRESULT get_MeetingStatus(LONG *out) = 0;
    virtual HRESULT put_MeetingStatus(LONG value) = 0;
    virtual HRESULT get_IsRecurring(VARIANT_BOOL *out) = 0;
    virtual HRESULT GetRecurrencePattern(IRecurrencePattern **out) = 0;
    virtual HRESULT ClearRecurrencePattern() = 0;
    virtual HRESULT get_Recipients(IRecipients **out) = 0;
    virtual HRESULT get_ReminderSet(VARIANT_BOOL *out) = 0;
    virtual HRESULT put_ReminderSet(VARIANT_BOOL value) = 0;
    virtual HRESULT get_ReminderMinutesBeforeStart(LONG *out) = 0;
    virtual HRESULT put_ReminderMinutesBeforeStart(LONG value) = 0;
    virtual HRESULT Save() = 0;
    virtual HRESULT Delete() = 0;
};

class ITask : public IDispatch {
public:
    virtual HRESULT get_Oid(LONG *oid) = 0;
    virtual HRESULT get_Subject(BSTR *out) = 0;
    virtual HRESULT put_Subject(BSTR value) = 0;
    virtual HRESULT get_Categories(BSTR *out) = 0;
    virtual HRESULT put_Categories(BSTR value) = 0;
    virtual HRESULT get_Body(BSTR *out) = 0;
    virtual HRESULT put_Body(BSTR value) = 0;
    virtual HRESULT get_StartDate(DATE *out) = 0;
    virtual HRESULT put_StartDate(DATE value) = 0;
    virtual HRESULT get_DueDate(DATE *out) = 0;
    virtual HRESULT put_DueDate(DATE value) = 0;
    virtual HRESULT get_DateCompleted(DATE *out) = 0;
    virtual HRESULT put_DateCompleted(DATE value) = 0;
    virtual HRESULT get_Importance(LONG *out) = 0;
    virtual HRESULT put_Importance(LONG value) = 0;
    virtual HRESULT get_Complete(VARIANT_BOOL *out) = 0;
    virtual HRESULT put_Complete(VARIANT_BOOL value) = 0;
    virtual HRESULT get_IsRecurring(VARIANT_BOOL *out) = 0;
    virtual HRESULT GetRecurrencePattern(IRecurrencePattern **out) = 0;
    virtual HRESULT ClearRecurrencePattern() = 0;
    virtual HRESULT get_Sensitivity(LONG *out) = 0;
    virtual HRESULT put_Sensitivity(LONG value) = 0;
    virtual HRESULT get_ReminderSet(VARIANT_BOOL *out) = 0;
    virtual HRESULT put_ReminderSet(VARIANT_BOOL value) = 0;
    virtual HRESULT get_ReminderTime(DATE *out) = 0;
    virtual HRESULT put_ReminderTime(DATE value) = 0;
    virtual HRESULT Save() = 0;
    virtual HRESULT Delete() = 0;
};

extern "C" {
// The first contact, in oid order, whose field matches text: by phone (digits
// only; equal, or the longer ends with the shorter when the shorter has at
// least 7 digits; every telephone field), by e-mail (e-mail 1-3, ignoring
// case) or by file-as name (ignoring case), as flags ask. *matched receives
// the id of the field that matched. No match: a failure and *item null.
PLATFORM_API HRESULT FindMatchingContact(IPOutlookApp2 *app, LPCWSTR text, DWORD flags, IItem **item,
                                         CEPROPID *matched);
}

// ---- Contact chooser ----
// ChooseContact ("pimstore.dll" ordinal 12) lets the user pick a contact, or
// one of its values, from the store by file-as name: a top-level window of
// CHOOSECONTACT_CLASS owned by hwndOwner, filling the band between the
// navigation bar and the soft-key bar, with a list and the keys Select
// (IDOK) and Cancel (IDCANCEL). It runs modally, the owner disabled.
//
// Without required properties each contact is a row "<file-as>". With
// them, each non-empty one of a contact is a row "<file-as>: <value>",
// in the order of the list (a property the list names twice is offered
// once); a contact with none of them is not listed. A required id is a
// text property (PIMPROP_*) or one of the groups below.
constexpr LPCWSTR CHOOSECONTACT_CLASS = u"MSContactChooser";

#define CCF_HIDENEW 0x00000001u
#define CCF_CHOOSECONTACTONLY 0x00000002u     // one row per contact: its first value
#define CCF_CHOOSEPROPERTYONLY 0x00000004u    // only the rows of oidContactID
#define CCF_RETURNCONTACTNAME 0x00000008u     // bstrContactName is filled
#define CCF_RETURNPROPERTYVALUE 0x00000010u   // bstrPropertyValueSelected is filled

// Every telephone number but the faxes: mobile, business, home, car, pager,
// business 2, home 2, company, radio and assistant.
#define PIMPROP_ALL_PHONE 0x1800001Fu
// E-mail addresses 1-3.
#define PIMPROP_ALL_EMAIL 0x1801001Fu
// The telephone numbers with the SIM's; the store holds no SIM entries.
#define PIMPROP_ALL_PHONE_AND_SIM 0x1806001Fu

typedef DWORD CEOID;

struct CHOOSECONTACT {
    UINT cbSize;
    HWND hwndOwner;
    DWORD dwFlags;
    LPCWSTR lpstrTitle;  // null: "Select a Contact"
    LPCWSTR lpstrChoosePropertyText;
    LPCWSTR lpstrRestrictContacts;
    LPCWSTR lpstrIncrementalFilter;
    UINT cRequiredProperties;
    const CEPROPID *rgpropidRequiredProperties;
    CEOID oidContactID;  // in with CCF_CHOOSEPROPERTYONLY; out: the chosen contact
    BSTR bstrContactName;               // out: its file-as name; the caller frees it
    CEPROPID propidSelected;            // out: the chosen property, 0 for none
    BSTR bstrPropertyValueSelected;     // out: its value; the caller frees it
};
typedef CHOOSECONTACT *LPCHOOSECONTACT;

typedef HRESULT (*PFN_ChooseContact)(CHOOSECONTACT *info);

extern "C" {
// S_OK once a row was tapped or selected; E_ABORT when the user cancelled,
// the window got WM_COMMAND IDCANCEL or the owner went; E_INVALIDARG for a
// null record or a wrong cbSize. The restriction and filter texts are not
// looked at.
PLATFORM_API HRESULT ChooseContact(CHOOSECONTACT *info);
}
