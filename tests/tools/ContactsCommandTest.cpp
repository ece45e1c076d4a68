// tessaly contacts add|list, vcard and vcal against the device's real
// contacts store, checked through the object model in this process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/address/ContactFinder.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/pim/Poom.h"
#include "forms/read/SaveContactDlg.h"
#include "platform/automation.h"
#include "platform/comref.h"
#include "platform/windows.h"
#include "resources/tessaly_res.h"
#include "support/TestDevice.h"
#include "support/VobjectReadBack.h"

namespace {

// VariantTimeToSystemTime returns zero when it can't convert; that is recorded as a failure with
// the raw date, and the caller still gets a struct that started out zeroed.
SYSTEMTIME TimeOf(DATE date)
{
    SYSTEMTIME time{};
    EXPECT_TRUE(VariantTimeToSystemTime(date, &time)) << date;
    return time;
}

// The store as this process sees it.
class Store {
public:
    // Failures here use EXPECT because gtest's ASSERT macros can't be used in a constructor. Logon
    // is tried only when the object was created, and the destructor makes the same check.
    Store()
    {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        EXPECT_EQ(
            CoCreateInstance(CLSID_PimApplication, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2, m_app.OutVoid()),
            S_OK);
        if (m_app) {
            EXPECT_EQ(m_app->Logon(nullptr), S_OK);
        }
    }
    ~Store()
    {
        // The order matters: log off, release the object, then leave COM. As a member, m_app would
        // otherwise be released after the destructor body, and so after CoUninitialize.
        if (m_app) {
            m_app->Logoff();
            m_app.Reset();
        }
        CoUninitialize();
    }

    // Looks the item up by oid and asks it for the interface of its kind, so a contact's oid with
    // IID_ITask fails here and not at a later getter. A fatal assertion leaves this helper only,
    // not the test that called it.
    template <class I>
    void Get(LONG oid, const IID &iid, ComRef<I> *out)
    {
        ComRef<IDispatch> item;
        ASSERT_EQ(m_app->GetItemFromOid(oid, item.Out()), S_OK) << oid;
        ASSERT_EQ(item->QueryInterface(iid, out->OutVoid()), S_OK) << oid;
    }
    // IItem gives access to raw properties by id, which the picture test needs for values it reads
    // as a stream or a CEPROPVAL.
    void GetItem(LONG oid, ComRef<IItem> *out) { ASSERT_EQ(m_app->GetItemFromOidEx(oid, 0, out->Out()), S_OK); }

private:
    ComRef<IPOutlookApp2> m_app;
};

// Each word is quoted for the shell that runs the tool.
std::string Quote(const std::string &word)
{
    std::string out = "'";
    // Nothing can be escaped inside single quotes, so a quote in the word closes the string, adds
    // an escaped quote and opens it again: it's becomes 'it'\''s'. Spaces, semicolons, backslashes
    // and angle brackets then reach the tool unchanged.
    for (char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Each test runs the tool as a command against its device root and compares status, output and
// error text. Where the output isn't proof enough, the test reads the same store through COM or
// hands the export to vobject.
class ContactsCommand : public DeviceTest {
protected:
    // Output and error text are captured apart, so a test can require that a failure prints
    // nothing to standard output.
    ToolRun Tessaly(const std::vector<std::string> &words)
    {
        std::string line = "tessaly";
        for (const std::string &word : words)
            line += " " + Quote(word);
        ToolRun r;
        r.status = RunTool(device.Root(), line, &r.out, &r.err);
        return r;
    }

    // The oid the tool printed for a new item.
    LONG Add(const std::vector<std::string> &words)
    {
        std::vector<std::string> line = {"contacts", "add"};
        line.insert(line.end(), words.begin(), words.end());
        ToolRun r = Tessaly(line);
        // These are EXPECT checks because a function that returns a value can't use ASSERT.
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        // The oid alone on its line.
        bool digits = r.out.size() >= 2 && r.out.back() == '\n' &&
                      r.out.find_first_not_of("0123456789") == r.out.size() - 1;
        // The first character that isn't a digit has to be the closing newline: in "12\n" it is at
        // index 2, which is size 3 minus 1. The size test comes first, so back() is never called
        // on empty output, and a newline alone is refused.
        EXPECT_TRUE(digits) << r.out;
        return digits ? LONG(std::atol(r.out.c_str())) : 0;
    }

    // The scripts refer to the export as text, and what they print is the string the tests
    // compare.
    std::string Vobject(const std::string &text, const std::string &script)
    {
        return VobjectReadText(text, script, device.Root());
    }

    // Exports leave nothing behind in the device's folders.
    void ExpectNoExportFile()
    {
        std::filesystem::path temp = device.Host("\\Temp");
        // A missing folder counts as empty. The check comes first because is_empty throws for a
        // path that doesn't exist.
        if (std::filesystem::exists(temp)) {
            EXPECT_TRUE(std::filesystem::is_empty(temp));
        }
    }
};

TEST_F(ContactsCommand, AddedItemsAreListedInOidOrderAcrossKinds)
{
    // The property "complete" here, "birthday" below and the kind "TASK" further down are spelled
    // in other cases on purpose: names and kinds must match whatever their case. Leaving out the
    // kind, as the next call does, means a contact.
    LONG task = Add({"task", "Subject=Report", "StartDate=2024-03-01", "DueDate=2024-03-08T17:00",
                     "Importance=2", "complete=TRUE"});
    LONG contact = Add({"FileAs=Ødegård, Åse", "MobileTelephoneNumber=+47 912 34 567", "birthday=1980-05-17"});
    LONG appointment =
        Add({"appointment", "Subject=Plan\tning", "Start=2024-03-04T09:30", "End=2024-03-04T10:15:30",
             "AllDayEvent=0", "BusyStatus=3", "RecurrenceType=1", "Interval=2", "DayOfWeekMask=34", "Occurrences=3",
             "Recipients=Ann Berg <ann@example.com>; bob@example.com"});
    LONG bare = Add({"TASK", "Subject=No start"});

    // The oid is kept apart from the text because the store picks it, so it is known only once the
    // item has been added.
    struct Line {
        LONG oid;
        std::string text;
    };
    // The last column is the phone number for a contact and the start for the other kinds. A date
    // given without a time lists as midnight, and a task without a start keeps its tab with
    // nothing after it. The tab inside "Plan\tning" must be printed as the four characters \x09,
    // so that it can't pass for a column separator.
    std::vector<Line> lines = {
        {task, "\ttask\tReport\t2024-03-01T00:00:00\n"},
        {contact, "\tcontact\tØdegård, Åse\t+47 912 34 567\n"},
        {appointment, "\tappointment\tPlan\\x09ning\t2024-03-04T09:30:00\n"},
        {bare, "\ttask\tNo start\t\n"},
    };
    // Sorting by number means the test doesn't assume that items added later get higher oids.
    std::sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) { return a.oid < b.oid; });
    std::string all, tasks;
    for (const Line &line : lines) {
        all += std::to_string(line.oid) + line.text;
        if (line.oid == task || line.oid == bare)
            tasks += std::to_string(line.oid) + line.text;
    }
    ToolRun list = Tessaly({"contacts", "list"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, all);
    list = Tessaly({"contacts", "list", "task"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, tasks);
    list = Tessaly({"contacts", "list", "contact"});
    EXPECT_EQ(list.out, std::to_string(contact) + "\tcontact\tØdegård, Åse\t+47 912 34 567\n");

    // The values reached the properties their names give.
    Store store;
    ComRef<IContact> c;
    store.Get(contact, IID_IContact, &c);
    DATE birthday = 0;
    ASSERT_EQ(c->get_Birthday(&birthday), S_OK);
    SYSTEMTIME born = TimeOf(birthday);
    // Packs the date into one number: 1980 * 10000 + 5 * 100 + 17 = 19800517.
    EXPECT_EQ(born.wYear * 10000 + born.wMonth * 100 + born.wDay, 19800517);

    ComRef<ITask> t;
    store.Get(task, IID_ITask, &t);
    DATE due = 0;
    LONG importance = 0;
    VARIANT_BOOL complete = VARIANT_FALSE;
    ASSERT_EQ(t->get_DueDate(&due), S_OK);
    SYSTEMTIME dueTime = TimeOf(due);
    // Day and hour together, 8 * 100 + 17 = 817, show that the time after the T was stored along
    // with the date.
    EXPECT_EQ(dueTime.wDay * 100 + dueTime.wHour, 817);
    t->get_Importance(&importance);
    t->get_Complete(&complete);
    EXPECT_EQ(importance, 2);
    EXPECT_EQ(complete, VARIANT_TRUE);

    ComRef<IAppointment> a;
    store.Get(appointment, IID_IAppointment, &a);
    DATE end = 0;
    LONG busy = 0;
    ASSERT_EQ(a->get_End(&end), S_OK);
    // The end was given as 10:15:30, so this shows that optional seconds are kept.
    EXPECT_EQ(TimeOf(end).wSecond, 30);
    a->get_BusyStatus(&busy);
    EXPECT_EQ(busy, 3);
    VARIANT_BOOL recurring = VARIANT_FALSE;
    a->get_IsRecurring(&recurring);
    EXPECT_EQ(recurring, VARIANT_TRUE);
    ComRef<IRecurrencePattern> pattern;
    ASSERT_EQ(a->GetRecurrencePattern(pattern.Out()), S_OK);
    LONG type = -1, interval = 0, mask = 0, occurrences = 0;
    pattern->get_RecurrenceType(&type);
    pattern->get_Interval(&interval);
    pattern->get_DayOfWeekMask(&mask);
    pattern->get_Occurrences(&occurrences);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(interval, 2);
    EXPECT_EQ(mask, 34);
    EXPECT_EQ(occurrences, 3);
    ComRef<IRecipients> recipients;
    ASSERT_EQ(a->get_Recipients(recipients.Out()), S_OK);
    int count = 0;
    recipients->get_Count(&count);
    // Fatal, because the loop below reads exactly two recipients.
    ASSERT_EQ(count, 2);
    // An address given without a name is stored as both name and address.
    const char16_t *expected[2][2] = {{u"Ann Berg", u"ann@example.com"}, {u"bob@example.com", u"bob@example.com"}};
    for (int i = 0; i < 2; ++i) {
        ComRef<IRecipient> r;
        // The collection counts from 1, hence i + 1.
        ASSERT_EQ(recipients->Item(i + 1, r.Out()), S_OK);
        Bstr name, address;
        r->get_Name(name.Out());
        r->get_Address(address.Out());
        EXPECT_EQ(name.Text(), expected[i][0]);
        EXPECT_EQ(address.Text(), expected[i][1]);
    }
}

TEST_F(ContactsCommand, PictureAndRingToneAreStoredOnTheContact)
{
    // A PNG signature, then 5000 zero bytes and a short tail, 5011 bytes in all. A copy that stops
    // at a zero byte or drops the last part can't compare equal.
    std::string picture("\x89PNG\r\n\x1a\n", 8);
    picture += std::string(5000, '\0') + "end";
    device.WriteFile("\\My Documents\\face.png", picture);
    device.WriteFile("\\My Documents\\ring.wav", "RIFF");
    LONG oid = Add({"FileAs=Pia", "Picture=\\My Documents\\face.png", "RingTone=\\My Documents\\ring.wav"});

    Store store;
    ComRef<IItem> item;
    store.GetItem(oid, &item);
    ComRef<IStream> stream;
    ASSERT_EQ(item->OpenProperty(PIMPROP_PICTURE, GENERIC_READ, stream.Out()), S_OK);
    // The buffer is 16 bytes larger than the picture, so extra bytes in the store would show up in
    // the comparison instead of being cut off.
    std::string stored(picture.size() + 16, '\0');
    ULONG read = 0;
    ASSERT_EQ(stream->Read(stored.data(), ULONG(stored.size()), &read), S_OK);
    stored.resize(read);
    EXPECT_EQ(stored, picture);

    CEPROPID id = PIMPROP_RINGTONE;
    CEPROPVAL *values = nullptr;
    ULONG bytes = 0;
    HANDLE heap = GetProcessHeap();
    // With CEDB_ALLOWREALLOC and a null buffer, GetProps allocates the result from the heap passed
    // in, so it has to be freed to that same heap below.
    ASSERT_EQ(item->GetProps(&id, CEDB_ALLOWREALLOC, 1, &values, &bytes, heap), S_OK);
    // Checked before the value is used, since val means nothing when the property wasn't found.
    EXPECT_EQ(values[0].wFlags & CEDB_PROPNOTFOUND, 0);
    // The ring tone is stored as its path, unlike the picture, whose bytes are copied into the
    // item.
    EXPECT_EQ(std::u16string(values[0].val.lpwstr), u"\\My Documents\\ring.wav");
    HeapFree(heap, 0, values);
}

TEST_F(ContactsCommand, RejectedWordsCreateNothing)
{
    device.WriteFile("\\My Documents\\face.png", "x");
    // Several cases put a good word before the bad one, so a tool that created the item first and
    // checked words as it went would leave something behind for the list below to show.
    const std::vector<std::vector<std::string>> cases = {
        {"Nickname=Kari"},                           // no such property
        {"FileAs=Kari", "Location=Oslo"},            // an appointment's, not a contact's
        {"FileAs=Kari", "Subject"},                  // no value at all
        {"=Kari"},
        {"Birthday=1980-02-30"},                     // no such day
        {"Birthday=1980-5-17"},
        {"Birthday=1980-05-17 10:00"},
        {"Birthday=1980-05-17T24:00"},
        {"Birthday="},
        {"appointment", "Subject=x", "BusyStatus=2x"},
        {"appointment", "BusyStatus="},
        {"appointment", "Interval=99999999999"},     // beyond 32 bits
        {"appointment", "AllDayEvent=yes"},
        {"appointment", "Recipients=Ann <ann@example.com"},
        {"appointment", "Recipients=Ann <ann@example.com> x"},
        {"appointment", "Recipients=Ann <>"},
        {"task", "Recipients=Ann <ann@example.com>"},  // tasks have no attendees
        {"task", "Start=2024-01-01"},                  // a task's is StartDate
        {"FileAs=Kari", "Picture=\\My Documents\\missing.png"},
        {"FileAs=Kari", "RingTone=\\My Documents"},    // a folder
        {"note", "Subject=x"},                         // no such kind
    };
    for (const auto &words : cases) {
        std::vector<std::string> line = {"contacts", "add"};
        line.insert(line.end(), words.begin(), words.end());
        ToolRun r = Tessaly(line);
        std::string shown = words.back();
        EXPECT_EQ(r.status, 1) << shown;
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_NE(r.err, "") << shown;
    }
    // One list after all the cases is enough: empty output means that none of them left an item.
    // Listing an empty store is itself a success.
    ToolRun list = Tessaly({"contacts", "list"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, "");
}

TEST_F(ContactsCommand, ListOfAnUnknownKindFails)
{
    ToolRun r = Tessaly({"contacts", "list", "notes"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("notes"), std::string::npos);
}

TEST_F(ContactsCommand, VcardPrintsAFileVobjectReads)
{
    LONG oid = Add({"FirstName=Åse", "LastName=Ødegård", "FileAs=Ødegård, Åse", "MobileTelephoneNumber=+4791234567",
                    "Email1Address=ase@example.com", "CompanyName=Nordlys AS"});
    ToolRun r = Tessaly({"vcard", std::to_string(oid)});
    ASSERT_EQ(r.status, 0) << r.err;
    // rfind with position 0 can match only at the very start, which makes this a starts-with test.
    EXPECT_EQ(r.out.rfind("BEGIN:VCARD\r\n", 0), 0u) << r.out;
    // allowQP lets vobject decode quoted-printable values, so the Norwegian letters are compared
    // after decoding.
    std::string seen = Vobject(r.out, "card = vobject.readOne(text, allowQP=True)\n"
                                      "print(card.n.value.family, card.n.value.given, sep='|')\n"
                                      "print('+4791234567' in [t.value for t in card.contents['tel']])\n"
                                      "print(card.email.value)\n");
    EXPECT_EQ(seen, "Ødegård|Åse\nTrue\nase@example.com\n");
    ExpectNoExportFile();
}

// A contact saved from a message's phone link through the read side's
// save-contact dialog, over the device's own resources, exports as a vCard
// that vobject reads with the name and the number as the mobile one.
TEST_F(ContactsCommand, AContactSavedFromALinkExportsAsAVcardVobjectReads)
{
    // The process's resources for as long as the dialog runs.
    struct Resources {
        // The module member is built before this body runs and destroyed after the destructor's
        // body, so the global pointer never outlives what it points to, even when an ASSERT
        // returns early.
        Resources() { QVR_Global::GetGlobal()->m_pResModule = &module; }
        ~Resources() { QVR_Global::GetGlobal()->m_pResModule = nullptr; }
        CResModule module;
    } resources;
    ASSERT_TRUE(resources.module.SetFiles(u"Corvane.dll.0409.mui", u"Holmet.dll"));
    QVR_Poom contacts(POOM_CONTACTS);
    ASSERT_EQ(contacts.Initialize(), 1);
    bool saved = false;
    Auto_ClearResponders();
    // Must be in place before Show, since nothing else in the test answers the dialog. It captures
    // saved and other locals by reference, so it is cleared again before the test goes on.
    Auto_AddResponder([&](const AUTO_MODAL &modal) {
        if (modal.kind != AUTO_MODAL_DIALOG || saved)
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        // Set before any input is sent, so that a call arriving while messages are pumped below
        // passes instead of typing the name twice.
        saved = true;
        Auto_TypeText(u"Åse Ødegård");
        // Lets the typed characters reach the dialog before the command that saves them.
        Auto_RunUntilIdle();
        EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_BLACKLIST_DONE));
        // An empty message, so that a loop waiting in GetMessage returns and can notice that the
        // dialog is finished.
        PostMessageW(modal.hwnd, WM_NULL, 0, 0);
        return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
    });
    CSaveContactDlg::Show(nullptr, CString(u"+4791234567"), FALSE);
    Auto_ClearResponders();
    contacts.UnInitialize();
    // Checked only after the responders and the contacts session are closed, so a failure doesn't
    // leave them behind for later tests.
    ASSERT_TRUE(saved);

    ToolRun list = Tessaly({"contacts", "list", "contact"});
    ASSERT_EQ(list.status, 0) << list.err;
    // The dialog's result isn't used, so the oid is read from the list, as the text before the
    // first tab. Comparing everything from that tab on also proves that exactly one contact was
    // saved.
    const std::string::size_type tab = list.out.find('\t');
    ASSERT_NE(tab, std::string::npos) << list.out;
    EXPECT_EQ(list.out.substr(tab), "\tcontact\tÅse Ødegård\t+4791234567\n");
    ToolRun r = Tessaly({"vcard", list.out.substr(0, tab)});
    ASSERT_EQ(r.status, 0) << r.err;
    // The name was typed as one piece, so it is expected whole as the given name. singletonparams
    // holds parameters written without a name, as in TEL;CELL, and the filter keeps only the
    // mobile numbers.
    std::string seen = Vobject(r.out, "card = vobject.readOne(text, allowQP=True)\n"
                                      "print(card.fn.value)\n"
                                      "print(card.n.value.given)\n"
                                      "tels = card.contents['tel']\n"
                                      "print([t.value for t in tels if 'CELL' in t.singletonparams])\n");
    EXPECT_EQ(seen, "Åse Ødegård\nÅse Ødegård\n['+4791234567']\n") << r.out;
    ExpectNoExportFile();
}

TEST_F(ContactsCommand, VcalPrintsAppointmentsAndTasksVobjectValidates)
{
    LONG appointment =
        Add({"appointment", "Subject=Planning", "Location=Room 2", "Start=2024-03-04T09:30", "End=2024-03-04T10:30",
             "RecurrenceType=1", "Interval=1", "DayOfWeekMask=2", "NoEndDate=false", "Occurrences=3",
             "PatternEndDate=2024-03-18T23:59",
             "MeetingStatus=1", "Recipients=Ann Berg <ann@example.com>", "ReminderSet=1",
             "ReminderMinutesBeforeStart=15"});
    LONG task = Add({"task", "Subject=Report", "StartDate=2024-03-01", "DueDate=2024-03-08"});

    ToolRun r = Tessaly({"vcal", std::to_string(appointment)});
    ASSERT_EQ(r.status, 0) << r.err;
    // validate=True makes vobject raise an error if the calendar breaks its rules. islice stops at
    // nine dates, so a rule without an end can't hang the script, while a fourth date would still
    // show up.
    std::string seen = Vobject(r.out, "cal = vobject.readOne(text, allowQP=True, validate=True)\n"
                                      "event = cal.vevent\n"
                                      "print(event.summary.value, event.location.value, sep='|')\n"
                                      "import itertools\n"
                                      "days = [d.strftime('%Y-%m-%d') for d in itertools.islice(event.getrruleset(), 9)]\n"
                                      "print(days)\n");
    // Weekly on Mondays from Monday 4 March, three times.
    EXPECT_EQ(seen, "Planning|Room 2\n['2024-03-04', '2024-03-11', '2024-03-18']\n");

    r = Tessaly({"vcal", std::to_string(task)});
    ASSERT_EQ(r.status, 0) << r.err;
    seen = Vobject(r.out, "cal = vobject.readOne(text, allowQP=True, validate=True)\n"
                          "print(cal.vtodo.summary.value)\n");
    EXPECT_EQ(seen, "Report\n");
    ExpectNoExportFile();
}

TEST_F(ContactsCommand, ExportsOfUnknownOrOtherItemsFail)
{
    LONG contact = Add({"FileAs=Kari"});
    LONG task = Add({"task", "Subject=Report"});
    // The sum plus 100 is larger than both oids just added, so it names neither item. The next two
    // cases give a real oid to the command for the other kind, and the last three aren't valid
    // oids.
    const std::vector<std::vector<std::string>> cases = {
        {"vcard", std::to_string(task + contact + 100)},
        {"vcal", std::to_string(task + contact + 100)},
        {"vcard", std::to_string(task)},
        {"vcal", std::to_string(contact)},
        {"vcard", "0"},
        {"vcal", "-1"},
        {"vcard", "1x"},
    };
    for (const auto &words : cases) {
        ToolRun r = Tessaly(words);
        EXPECT_EQ(r.status, 1) << words[0] << " " << words[1];
        EXPECT_EQ(r.out, "") << words[0] << " " << words[1];
        EXPECT_NE(r.err, "") << words[0] << " " << words[1];
    }
}

TEST_F(ContactsCommand, AFailedExportPrintsNothingAndLeavesNoFile)
{
    device.WriteFile("\\My Documents\\ring.wav", "RIFF");
    LONG contact = Add({"FileAs=Kari", "RingTone=\\My Documents\\ring.wav"});
    LONG task = Add({"task", "Subject=Call", "ReminderSet=true"});
    // Removed only after the contact was added: the contact still holds the path, but the export
    // can no longer read the file.
    std::filesystem::remove(device.Host("\\My Documents\\ring.wav"));

    for (const std::vector<std::string> &words :
         {std::vector<std::string>{"vcard", std::to_string(contact)}, {"vcal", std::to_string(task)}}) {
        ToolRun r = Tessaly(words);
        EXPECT_EQ(r.status, 1) << words[0];
        EXPECT_EQ(r.out, "") << words[0];
        EXPECT_NE(r.err, "") << words[0];
        // Checked after each command, so a leftover file is reported against the export that made
        // it.
        ExpectNoExportFile();
    }
}

// The store keeps nothing between lookups, so a contact another process
// saves is found by the next lookup of a finder that was already running.
TEST_F(ContactsCommand, AContactAddedByTheToolIsFoundByAnotherProcess)
{
    QVR_Global *global = QVR_Global::GetGlobal();
    ASSERT_NE(global, nullptr);
    // Set up before the contact exists, so the finder is already running when the tool adds it
    // from another process.
    global->m_pContactHelper = new CContactFinder;
    ASSERT_TRUE(global->m_pContactHelper->Init());

    // A miss first shows that the later hit can come only from the contact added in between.
    CONTACT_INFO before;
    EXPECT_FALSE(Contact_Lookup(u"+47 912 34 567", CONTACT_KIND_PHONE, &before));

    LONG oid = Add({"FileAs=Nordmann, Kari", "MobileTelephoneNumber=+47 912-34 567"});
    CONTACT_INFO info;
    // The lookup leaves out the country code and the separators, yet has to match the number
    // entered as "+47 912-34 567". The result gives that number back as +4791234567, without the
    // space and the hyphen.
    EXPECT_TRUE(Contact_Lookup(u"91234567", CONTACT_KIND_PHONE, &info));
    EXPECT_EQ(info.oid, oid);
    EXPECT_EQ(std::u16string(info.name), u"Nordmann, Kari");
    EXPECT_EQ(std::u16string(info.mobile), u"+4791234567");

    // The test created the finder and deletes it, then clears the pointer so that the global holds
    // no dangling one when it is destroyed.
    delete global->m_pContactHelper;
    global->m_pContactHelper = nullptr;
    QVR_Global::DestroyGlobal();
}

}  // namespace
