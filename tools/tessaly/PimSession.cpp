// The logged-on store application and the item kinds of the contacts tools.
#include "tools/tessaly/PimSession.h"

#include <strings.h>

#include <charconv>
#include <cstdio>
#include <iterator>

namespace {

// Ties each item kind to its word, folder and creation numbers in one table and to its COM
// interface in a second, so a new kind needs a row in both. A session's Open brings up COM, then
// the application, then the logon, and records how far it got so that the destructor undoes just
// that much. KindOf uses the application without a null check, so it needs an Open that succeeded.
const PimKindInfo kKinds[] = {
    {PimKind::Contact, "contact", PIM_FOLDER_CONTACTS, PIM_ITEM_CONTACT, POOM_CONTACTS},
    {PimKind::Appointment, "appointment", PIM_FOLDER_CALENDAR, PIM_ITEM_APPOINTMENT, POOM_APPOINTMENTS},
    {PimKind::Task, "task", PIM_FOLDER_TASKS, PIM_ITEM_TASK, POOM_TASKS},
};

struct KindInterface {
    PimKind kind;
    const IID *iid;
};

const KindInterface kInterfaces[] = {
    {PimKind::Contact, &IID_IContact},
    {PimKind::Appointment, &IID_IAppointment},
    {PimKind::Task, &IID_ITask},
};

}  // namespace

const PimKindInfo *PimKind_All(size_t *count)
{
    *count = std::size(kKinds);
    return kKinds;
}

const PimKindInfo *PimKind_FromWord(const std::string &word)
{
    for (const PimKindInfo &info : kKinds) {
        if (strcasecmp(word.c_str(), info.word) == 0)
            return &info;
    }
    return nullptr;
}

// A value outside the table falls back to the contact row, so the reference is valid for any
// argument.
const PimKindInfo &PimKind_Info(PimKind kind)
{
    for (const PimKindInfo &info : kKinds) {
        if (info.kind == kind)
            return info;
    }
    return kKinds[0];
}

PimSession::~PimSession()
{
    if (m_loggedOn)
        m_app->Logoff();
    // The application has to be released by hand here: the member's own destructor runs after this
    // body, when CoUninitialize may already have unloaded the in-process server.
    m_app.Reset();
    if (m_comInitialised)
        CoUninitialize();
}

bool PimSession::Open(std::string *error)
{
    HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (FAILED(hr)) {
        *error = "COM cannot be initialised";
        return false;
    }
    // S_FALSE, COM already up on this thread, passes the check above too and also has to be
    // balanced by a CoUninitialize.
    m_comInitialised = true;
    hr = CoCreateInstance(CLSID_PimApplication, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2, m_app.OutVoid());
    if (FAILED(hr) || !m_app) {
        char text[80];
        std::snprintf(text, sizeof text, "the contacts store cannot be created (0x%08X)", unsigned(hr));
        *error = text;
        return false;
    }
    if (FAILED(m_app->Logon(nullptr))) {
        *error = "the contacts store refuses the logon";
        return false;
    }
    m_loggedOn = true;
    return true;
}

bool PimSession::KindOf(LONG oid, PimKind *kind) const
{
    ComRef<IDispatch> item;
    if (oid <= 0 || FAILED(m_app->GetItemFromOid(oid, item.Out())) || !item)
        return false;
    // The first interface the item answers to decides the kind; on false *kind is left as it was.
    for (const KindInterface &entry : kInterfaces) {
        ComRef<IUnknown> typed;
        if (SUCCEEDED(item->QueryInterface(*entry.iid, typed.OutVoid())) && typed) {
            *kind = entry.kind;
            return true;
        }
    }
    return false;
}

std::vector<LONG> Pim_ContactOids(IPOutlookApp2 *app)
{
    std::vector<LONG> oids;
    ComRef<IFolder> folder;
    ComRef<IPOutlookItemCollection> items;
    int count = 0;
    const PimKindInfo &contacts = PimKind_Info(PimKind::Contact);
    if (!app || FAILED(app->GetDefaultFolder(contacts.folder, folder.Out())) || !folder ||
        FAILED(folder->get_Items(items.Out())) || !items || FAILED(items->get_Count(&count)))
        return oids;
    // The collection counts from 1. An item that cannot be read as a contact is skipped, so the
    // result may be shorter than count.
    for (int i = 1; i <= count; ++i) {
        ComRef<IDispatch> item;
        ComRef<IContact> contact;
        LONG oid = 0;
        if (SUCCEEDED(items->Item(i, item.Out())) && item &&
            SUCCEEDED(item->QueryInterface(IID_IContact, contact.OutVoid())) && contact &&
            SUCCEEDED(contact->get_Oid(&oid)))
            oids.push_back(oid);
    }
    return oids;
}

std::string Pim_DateText(DATE date)
{
    SYSTEMTIME time{};
    if (date == PIM_NO_DATE || !VariantTimeToSystemTime(date, &time))
        return {};
    char text[48];
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u", time.wYear, time.wMonth, time.wDay, time.wHour,
                  time.wMinute, time.wSecond);
    return text;
}

bool Pim_ParseOid(const std::string &text, LONG *oid)
{
    // from_chars would take a leading minus, so the first character must be a digit.
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return false;
    const char *end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, *oid);
    // "12a" stops early and "0" is not positive, so both fail, yet *oid has been overwritten by
    // then; use it only on true.
    return error == std::errc() && stop == end && *oid > 0;
}
