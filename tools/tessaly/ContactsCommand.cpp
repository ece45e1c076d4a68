// tessaly contacts: fills the device's contacts, calendar and tasks through
// the store's object model and lists what they hold.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/tessaly/Cli.h"
#include "tools/tessaly/Commands.h"
#include "tools/tessaly/PimFields.h"
#include "tools/tessaly/PimSession.h"

namespace {

// Prints to stderr and returns 1, so callers can write "return Fail(...)" as the exit code while
// stdout carries nothing but oids and rows.
int Fail(const std::string &message)
{
    std::fprintf(stderr, "tessaly contacts: %s\n", message.c_str());
    return 1;
}

// The overloads are picked by the pointer's static type and never read the pointer. That is why
// AddItem and ReadTyped may pass Get() of a reference that is still empty.
const IID &IidOf(IContact *)
{
    return IID_IContact;
}
const IID &IidOf(IAppointment *)
{
    return IID_IAppointment;
}
const IID &IidOf(ITask *)
{
    return IID_ITask;
}

// Applies the puts in their given order and stops at the first refusal; earlier puts stay on the
// target. It serves items and recurrence patterns alike, since the target is just the interface
// the FieldPut was made for.
template <class I>
bool ApplyPuts(I *target, const std::vector<FieldPut<I>> &puts, std::string *error)
{
    for (const FieldPut<I> &field : puts) {
        HRESULT hr = field.put(target);
        if (FAILED(hr)) {
            // "0x", eight hex digits and the terminator take 11 of the 16 bytes. The cast to
            // unsigned matches %X, because a failed HRESULT is a negative number.
            char code[16];
            std::snprintf(code, sizeof code, "0x%08X", unsigned(hr));
            *error = field.field + ": the store refuses the value (" + code + ")";
            return false;
        }
    }
    return true;
}

template <class I>
bool ApplyPattern(I *item, const AddPlan<I> &plan, std::string *error)
{
    // Without recurrence fields the store is not asked for a pattern at all.
    if (plan.pattern.empty())
        return true;
    ComRef<IRecurrencePattern> pattern;
    if (FAILED(item->GetRecurrencePattern(pattern.Out())) || !pattern) {
        *error = "the store gives no recurrence pattern";
        return false;
    }
    return ApplyPuts(pattern.Get(), plan.pattern, error);
}

bool AddRecipients(IAppointment *item, const std::vector<RecipientDesc> &recipients, std::string *error)
{
    if (recipients.empty())
        return true;
    ComRef<IRecipients> list;
    if (FAILED(item->get_Recipients(list.Out())) || !list) {
        *error = "the store gives no recipient list";
        return false;
    }
    for (const RecipientDesc &desc : recipients) {
        // The recipient is added by name first, and the address is then set on the object Add
        // hands back. The || chain runs left to right, so put_Address is reached only with a
        // non-null recipient.
        Bstr name(desc.name), address(desc.address);
        ComRef<IRecipient> recipient;
        if (FAILED(list->Add(name.Get(), recipient.Out())) || !recipient ||
            FAILED(recipient->put_Address(address.Get()))) {
            *error = "Recipients: the store refuses a recipient";
            return false;
        }
    }
    return true;
}

// Everything a new item gets before its first Save.
bool Fill(IContact *item, const AddPlan<IContact> &plan, std::string *error)
{
    return ApplyPuts(item, plan.puts, error);
}

bool Fill(IAppointment *item, const AddPlan<IAppointment> &plan, std::string *error)
{
    // The && chain fixes the order and stops at the first failing step, so the error text belongs
    // to that step.
    return ApplyPuts(item, plan.puts, error) && ApplyPattern(item, plan, error) &&
           AddRecipients(item, plan.recipients, error);
}

bool Fill(ITask *item, const AddPlan<ITask> &plan, std::string *error)
{
    return ApplyPuts(item, plan.puts, error) && ApplyPattern(item, plan, error);
}

// A picture and a ring tone are stored on the saved contact by its oid.
bool StoreMedia(LONG oid, const AddPlan<IContact> &plan, std::string *error)
{
    // A contact without media returns before the contacts folder is opened a second time through
    // QVR_Poom.
    if (plan.picture.empty() && plan.ringTone.empty())
        return true;
    QVR_Poom contacts(POOM_CONTACTS);
    if (!contacts.Initialize()) {
        *error = "the contacts folder cannot be opened";
        return false;
    }
    if (!plan.picture.empty() && !contacts.SavePhotoToContact(oid, CString(plan.picture.c_str()))) {
        *error = "Picture: the picture cannot be stored";
        return false;
    }
    if (!plan.ringTone.empty() && !contacts.SaveRingToneToContact(oid, CString(plan.ringTone.c_str()))) {
        *error = "RingTone: the ring tone cannot be stored";
        return false;
    }
    return true;
}

// Appointments and tasks have no media step; these overloads let the AddItem template compile for
// them and never cause its delete.
bool StoreMedia(LONG, const AddPlan<IAppointment> &, std::string *)
{
    return true;
}

bool StoreMedia(LONG, const AddPlan<ITask> &, std::string *)
{
    return true;
}

template <class I>
int AddItem(const Args &args, size_t from, const PimKindInfo &info)
{
    AddPlan<I> plan;
    std::string error;
    // The fields are parsed before the session opens, so a mistyped argument ends the command
    // without touching the store.
    if (!Fields_Parse(args, from, &plan, &error))
        return Fail(error);
    PimSession session;
    if (!session.Open(&error))
        return Fail(error);
    ComRef<IDispatch> created;
    ComRef<I> item;
    if (FAILED(session.App()->CreateItem(info.createKind, created.Out())) || !created ||
        FAILED(created->QueryInterface(IidOf(item.Get()), item.OutVoid())) || !item)
        return Fail(std::string("the store cannot create a new ") + info.word);
    // Until the Save nothing is in the store, so a refused put leaves nothing.
    if (!Fill(item.Get(), plan, &error))
        return Fail(error);
    LONG oid = 0;
    if (FAILED(item->Save()) || FAILED(item->get_Oid(&oid)))
        return Fail(std::string("the store refuses to save the new ") + info.word);
    // Media need the oid, which is read after the Save, so the item is already stored here. On
    // failure it is deleted again, so that a refused picture or ring tone does not leave a partly
    // filled contact behind.
    if (!StoreMedia(oid, plan, &error)) {
        item->Delete();
        return Fail(error);
    }
    std::printf("%ld\n", long(oid));
    return 0;
}

int Add(const Args &args)
{
    const PimKindInfo *info = &PimKind_Info(PimKind::Contact);
    size_t from = 0;
    // A first word without '=' is taken as the kind. "task Subject=Call" gives the task kind and
    // from = 1; "Subject=Call" alone keeps the contact default and from = 0, so no field is
    // skipped.
    if (!args.empty() && args[0].find('=') == std::string::npos) {
        info = PimKind_FromWord(args[0]);
        if (!info)
            return Fail("unknown kind \"" + args[0] + "\" (contact, appointment or task)");
        from = 1;
    }
    switch (info->kind) {
    case PimKind::Appointment:
        return AddItem<IAppointment>(args, from, *info);
    case PimKind::Task:
        return AddItem<ITask>(args, from, *info);
    case PimKind::Contact:
        break;
    }
    return AddItem<IContact>(args, from, *info);
}

// ---- list ----

struct Row {
    LONG oid = 0;
    // Points at the word in the PimKindInfo and is not a copy, so that text must outlive the row.
    const char *kind = "";
    std::u16string name;
    std::string extra;
};

bool ReadRow(IContact *contact, Row *row)
{
    Bstr name, mobile;
    // Only a missing oid drops the row. The results of the name and number reads are ignored, so a
    // contact lacking either is still listed.
    if (FAILED(contact->get_Oid(&row->oid)))
        return false;
    contact->get_FileAs(name.Out());
    contact->get_MobileTelephoneNumber(mobile.Out());
    row->name = name.Text();
    row->extra = Narrow(mobile.Text());
    return true;
}

// An appointment or a task: its subject, and its start as the extra field.
template <class I>
bool ReadSubjectRow(I *item, HRESULT (I::*getStart)(DATE *), Row *row)
{
    Bstr subject;
    DATE start = PIM_NO_DATE;
    if (FAILED(item->get_Oid(&row->oid)))
        return false;
    item->get_Subject(subject.Out());
    row->name = subject.Text();
    // The getter comes in as a member pointer because appointments and tasks name their start
    // differently. If it fails, the extra field stays empty and the row is kept.
    if (SUCCEEDED((item->*getStart)(&start)))
        row->extra = Pim_DateText(start);
    return true;
}

bool ReadRow(IAppointment *appointment, Row *row)
{
    return ReadSubjectRow(appointment, &IAppointment::get_Start, row);
}

bool ReadRow(ITask *task, Row *row)
{
    return ReadSubjectRow(task, &ITask::get_StartDate, row);
}

// Turns the untyped item into interface I, whose type then selects the ReadRow overload. False
// makes ReadFolder skip the item.
template <class I>
bool ReadTyped(IDispatch *item, Row *row)
{
    ComRef<I> typed;
    if (FAILED(item->QueryInterface(IidOf(typed.Get()), typed.OutVoid())) || !typed)
        return false;
    return ReadRow(typed.Get(), row);
}

bool ReadItem(PimKind kind, IDispatch *item, Row *row)
{
    switch (kind) {
    case PimKind::Appointment:
        return ReadTyped<IAppointment>(item, row);
    case PimKind::Task:
        return ReadTyped<ITask>(item, row);
    case PimKind::Contact:
        break;
    }
    return ReadTyped<IContact>(item, row);
}

// Appends to rows, so List can gather several folders in one vector. False means the folder, its
// collection or its count could not be read; a single unreadable item does not fail the folder.
bool ReadFolder(IPOutlookApp2 *app, const PimKindInfo &info, std::vector<Row> *rows)
{
    ComRef<IFolder> folder;
    ComRef<IPOutlookItemCollection> items;
    int count = 0;
    if (FAILED(app->GetDefaultFolder(info.folder, folder.Out())) || !folder || FAILED(folder->get_Items(items.Out())) ||
        !items || FAILED(items->get_Count(&count)))
        return false;
    // The collection counts from 1: with a count of 3, items 1, 2 and 3 are read. Item and row are
    // declared inside the loop so nothing carries over from the item before.
    for (int i = 1; i <= count; ++i) {
        ComRef<IDispatch> item;
        Row row;
        row.kind = info.word;
        // An item another process deleted meanwhile is simply not listed.
        if (SUCCEEDED(items->Item(i, item.Out())) && item && ReadItem(info.kind, item.Get(), &row))
            rows->push_back(std::move(row));
    }
    return true;
}

// Fields are separated by tabs and rows by line ends, so a control
// character in a name is shown as \xNN.
std::string Field(const std::string &text)
{
    std::string out;
    for (char c : text) {
        // Plain char may be signed, and bytes from 0x80 up would then compare as negative and be
        // escaped. The cast lets them through, while a tab (0x09) becomes \x09.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
            out += c;
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
        out += escaped;
    }
    return out;
}

int List(const std::optional<std::string> &kind)
{
    // Null means every kind when no word was given; with a word it means the word is unknown,
    // which is refused before the session opens.
    const PimKindInfo *only = kind ? PimKind_FromWord(*kind) : nullptr;
    if (kind && !only)
        return Fail("unknown kind \"" + *kind + "\" (contact, appointment or task)");
    std::string error;
    PimSession session;
    if (!session.Open(&error))
        return Fail(error);
    size_t count = 0;
    const PimKindInfo *kinds = PimKind_All(&count);
    std::vector<Row> rows;
    for (size_t i = 0; i < count; ++i) {
        // Compares addresses, not contents, so PimKind_FromWord must return a pointer into the
        // same table PimKind_All gives.
        if (only && only != &kinds[i])
            continue;
        if (!ReadFolder(session.App(), kinds[i], &rows))
            return Fail(std::string("the ") + kinds[i].word + " folder cannot be read");
    }
    // Rows arrive folder by folder and are merged into one oid order. All printing waits until
    // every folder was read, so a failing folder leaves no partial list on stdout.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.oid < b.oid; });
    for (const Row &row : rows) {
        // The line starts from a std::string, so each '\t' is appended as a character instead of
        // being added as a number.
        std::string line = std::to_string(row.oid) + '\t' + row.kind + '\t' + Field(Narrow(row.name)) + '\t' +
                           Field(row.extra) + '\n';
        std::fputs(line.c_str(), stdout);
    }
    return 0;
}

constexpr char kKindHelp[] = "contact, appointment or task";

}  // namespace

void AddContactsCommand(Command &root)
{
    Command &contacts = root.Add("contacts", "fills and lists the device's contacts, calendar and tasks", {});

    // The parser writes through the raw pointer from words.get(), and the handler reads the same
    // object when it runs. The lambda's shared_ptr copy keeps it alive after this function
    // returns.
    auto words = std::make_shared<Args>();
    contacts
        .Add("add", "adds a contact (the default), an appointment or a task and prints its oid",
             {"[contact|appointment|task] Field=Value ..."}, [words](const Command &) { return Add(*words); })
        .Arguments("FIELDS", std::string("the kind (") + kKindHelp + "), then Field=Value for each field", words.get());

    // Stays unset when KIND is left out, which List takes as all kinds.
    auto kind = std::make_shared<std::optional<std::string>>();
    contacts
        .Add("list", "lists what the folders hold: oid, kind, name and a detail", {"[contact|appointment|task]"},
             [kind](const Command &) { return List(*kind); })
        .OptionalArgument("KIND", kKindHelp, kind.get());
    AddContactsMenuCommand(contacts);
}
