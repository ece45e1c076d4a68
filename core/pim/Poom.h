// The door to the device's contacts, calendar and tasks: one QVR_Poom per
// default folder, all sharing one logged-on application object of the PIM
// store, counted by reference. The export members write an item as a
// vCalendar or vCard file that can travel as a message part.
#pragma once

#include "core/text/CString.h"
#include "platform/crt.h"
#include "platform/pim.h"

enum poom_type { POOM_APPOINTMENTS = 0, POOM_TASKS = 1, POOM_CONTACTS = 2 };

// Item-string array sizes.
#define POOM_APPOINTMENT_STRINGS 11
#define POOM_TASK_STRINGS 9
#define POOM_CONTACT_STRINGS 59

struct MMS_APPOINTMENT {
    MMS_APPOINTMENT() {}
    LONG oid;
    CString subject;
    CString location;
    CString categories;
    CString note;
    SYSTEMTIME start;
    SYSTEMTIME end;
    int busyState;  // 0 busy, 1 free, 2 out of office, 3 tentative
};

struct MMS_TASK {
    MMS_TASK() {}
    LONG oid;
    CString subject;
    CString categories;
    CString note;
    SYSTEMTIME startDate;
    SYSTEMTIME dueDate;
    SYSTEMTIME completedDate;
    int importance;  // 0 low, 1 normal, 2 high
    int complete;
};

struct MMS_VCARD {
    MMS_VCARD() {}
    LONG oid;
    CString fileAs;
};

class CORE_EXPORT QVR_Poom {
public:
    explicit QVR_Poom(poom_type type);
    QVR_Poom(const QVR_Poom &other);
    ~QVR_Poom();
    QVR_Poom &operator=(const QVR_Poom &other);
    poom_type Type() const { return m_type; }

    static IPOutlookApp2 *GetOutlookApp();
    int Initialize();
    int UnInitialize();
    int Count();

    int Get(int index, void *record);
    int Get(long oid, void *record);
    IDispatch *GetIFromOid(long oid);
    IItem *GetItemFromOid(long oid);
    int IsValidOID(long oid);

    int GetPoomItemString(poom_type type, long oid, CString *fields);
    int GetSinglePoomItemString(poom_type type, long oid, CString *text, int field);
    int GetSingleAppointmentItemString(long oid, CString *text, int field);
    int GetSingleTaskItemString(long oid, CString *text, int field);

    int FillAppointmentInfo(IAppointment *item, MMS_APPOINTMENT *record);
    int FillTaskInfo(ITask *item, MMS_TASK *record);
    int FillVCardInfo(IContact *item, MMS_VCARD *record);

    HRESULT GetItemProps(IItem *item, unsigned long propId, CString &text);
    HRESULT SetItemProps(IItem *item, unsigned long propId, LPWSTR text);

    int GetPhotoByContact(long oid, LPCWSTR path);
    int SavePhotoToContact(long oid, const CString &path);
    int SaveRingToneToContact(long oid, const CString &path);

    // The oids of the items selected where a menu extension was invoked, as
    // the host application hands them over; *oids comes from LocalAlloc and
    // the caller frees it with LocalFree.
    static HRESULT GetCurrentOID(IObjectWithSite *site, ULONG **oids, int &count, unsigned int clipboardFormat);

    // Export (vCalendar and vCard).
    BOOL Export(long oid, LPCWSTR path);
    BOOL ExportAppointment(IAppointment *item, LPCWSTR path);
    BOOL ExportTask(ITask *item, LPCWSTR path);
    BOOL ExportVCard(IContact *contact, IItem *item, LPCWSTR path);
    BOOL ExportSimpleVcard(const CString &name, const CString &mobile, LPCWSTR path);
    BOOL WriteStringBlock(CRT_FILE *file, LPCWSTR name, LPCWSTR params, LPCWSTR value, BOOL quotedPrintable,
                          BOOL utf8);
    CString &FormatTimeString(SYSTEMTIME time, CString &out, BOOL withTime, BOOL toUtc);
    void LocalTimeToUTC(const SYSTEMTIME &local, SYSTEMTIME &utc);
    CString &FormatRecurrenceString(IRecurrencePattern *pattern, CString &out);
    void FormatDayofWeekMask(CString &out, long mask);
    CString &FormatUID(CString &out);
    BOOL WriteTimeZone(CRT_FILE *file, CString &tzid);
    void FormatUTCOffset(TIME_ZONE_INFORMATION zone, CString &from, CString &to);
    CString &FormatTriggerTime(long minutes, CString &out);

    IFolder *m_pFolder;
    IPOutlookItemCollection *m_pItems;
    poom_type m_type;

private:
    // Whether this object holds a count on the shared application; a copy
    // takes its own, so every object gives back exactly what it took.
    bool m_holdsApp;
};

// The vCard name and address builders.
BOOL VCard_BuildName(IContact *contact, CString *name);
BOOL VCard_BuildWorkAddress(IContact *contact, CString *adr, CString *label, BOOL withOfficeLocation);
BOOL VCard_BuildHomeAddress(IContact *contact, CString *adr, CString *label);
BOOL VCard_BuildOtherAddress(IContact *contact, CString *adr, CString *label);
// Removes every ';' at the end of text.
void Str_TrimTrailingSemicolons(CString &text);
// Closes an export file. When the export failed, or closing did, the partly
// written file is deleted; the result is the export's.
BOOL Export_FinishFile(CRT_FILE *file, LPCWSTR path, BOOL written);
