// Halvex as the PIM applications meet it: its module and class factories,
// and the Contacts, Calendar and Tasks item menus, created through COM from
// the seeded registry with a host site serving the native "ItemRefArray"
// record. Compose requests are read back from the device's record of Mail*
// calls; a window of the messaging host's class takes them, so no program
// is started.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/automation.h"
#include "platform/cfgmgr.h"
#include "platform/comref.h"
#include "platform/mapi.h"
#include "platform/pim.h"
#include "platform/shell.h"
#include "platform/testing.h"
#include "platform/windows.h"
#include "support/TestDevice.h"
#include "tests/core/net/ComposerFixture.h"

namespace {

constexpr CLSID kContactClass = {0xF2ABAB46, 0xE1D1, 0x4983, {0x87, 0xD8, 0x29, 0xD4, 0xA3, 0xD2, 0xF5, 0xED}};
constexpr CLSID kCalendarClass = {0x04363A23, 0x47B8, 0x40E8, {0xA8, 0x96, 0xB9, 0x3A, 0xAB, 0x87, 0x9C, 0x24}};
constexpr CLSID kTaskClass = {0xC6F9720F, 0x26CA, 0x4C92, {0xBB, 0xF5, 0x27, 0x3E, 0x98, 0x4A, 0x09, 0x67}};
constexpr CLSID kCaptureClass = {0x09A7C4C8, 0x8283, 0x4747, {0x94, 0x01, 0x8E, 0xAF, 0xC7, 0x44, 0xC9, 0x75}};
constexpr CLSID kProvisionerCls = {0x713EB0FC, 0x30CF, 0x46B5, {0x90, 0x8A, 0x2C, 0x4A, 0x26, 0x57, 0x28, 0x2C}};
// No factory exists for this id; it checks that DllGetClassObject answers
// CLASS_E_CLASSNOTAVAILABLE and clears the out pointer.
constexpr CLSID kNotServed = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
// The id range offered to QueryContextMenu, 256 ids wide. The menus here add at most six items
// from the bottom, so kLastId doubles as an id that belongs to no item.
constexpr UINT kFirstId = 0x8000;
constexpr UINT kLastId = 0x80FF;

// Signatures of the two exports looked up by name in Halvex.dll. The lookup result is cast to them
// through void *, so the compiler cannot notice a mismatch; keep them in step with the module by
// hand.
typedef HRESULT (*GetClassObjectProc)(REFCLSID, REFIID, void **);
typedef HRESULT (*CanUnloadProc)();

// Works on UTF-16 code units: each one from 0x80 up becomes a single '?'. Two texts that differ
// only outside ASCII therefore compare equal after this, and a surrogate pair gives two marks.
std::string MenuNarrow(const std::u16string &text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

// Creates the key when it is absent and opens it otherwise, so tests need not prepare the path.
// The ASSERT leaves only this helper, not the test that called it.
void SetDwordValue(HKEY root, const char16_t *key, const char16_t *name, DWORD value)
{
    HKEY h = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr));
    RegSetValueExW(h, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof value);
    RegCloseKey(h);
}

void SetTextValue(HKEY root, const char16_t *key, const char16_t *name, const std::u16string &text)
{
    HKEY h = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr));
    // REG_SZ data is counted in bytes with its terminator: "VM" is stored as (2 + 1) * 2 = 6
    // bytes.
    RegSetValueExW(h, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                   DWORD((text.size() + 1) * sizeof(char16_t)));
    RegCloseKey(h);
}

// The settings the menus read.
void SetPolicy(DWORD value)
{
    // With 1 the menu items come up enabled, with 0 they are still listed but greyed.
    SetDwordValue(HKEY_LOCAL_MACHINE, u"\\Security\\Policies\\Policies", u"00001033", value);
}
void SetCarrierEdition(DWORD value)
{
    // With 1 a single "MMS" item becomes a picture message item and a video message item; with 0
    // the plain MMS wording is used.
    SetDwordValue(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI", u"IsSupportCDMA", value);
}
// A voice-mail message type is registered while its key exists.
void SetVoiceMail(bool registered)
{
    constexpr char16_t kType[] = u"\\Software\\Microsoft\\Inbox\\MsgTypes\\IPM\\VoiceMail";
    // The name written is only there to bring the key into being. The delete result is not looked
    // at, because SetUp also asks for removal when the key was never made.
    if (registered)
        SetTextValue(HKEY_CURRENT_USER, kType, u"Name", u"VM");
    else
        RegDeleteKeyW(HKEY_CURRENT_USER, kType);
}

// The host's data object and site in one: it serves the selection as the
// native record, a fresh block per request. Each typed reference is an
// entry id (served as an SBinary) or the object itself.
class HostSelection final : public IDataObject {
public:
    // One reference of the selection. GetData serves object when it is not null and otherwise an
    // SBinary over id, so an item with an empty id and a null object arrives as an entry id of
    // zero bytes.
    struct Item {
        GUID type;
        std::vector<BYTE> id;
        const void *object;
    };
    explicit HostSelection(std::vector<Item> items) : m_items(std::move(items))
    {
        // Each SBinary points into the id buffer of the item at the same index, so they are built
        // from m_items after the move and not from the emptied parameter. Neither vector may
        // change afterwards, and a copy of this object would still point at the buffers of the
        // original.
        for (Item &item : m_items)
            m_ids.push_back(SBinary{ULONG(item.id.size()), item.id.data()});
    }
    // The PIM applications' selection: each reference is an item's oid.
    static std::vector<Item> PimItems(const std::vector<LONG> &oids)
    {
        // The oid travels as the pointer's value; there is no object behind it to dereference. An
        // oid of 0 would look like a null object and be served as an empty entry id instead.
        std::vector<Item> items;
        for (LONG oid : oids)
            items.push_back({kPimItemType, {}, reinterpret_cast<const void *>(uintptr_t(oid))});
        return items;
    }

    // Only IUnknown and IDataObject are answered, both with the same pointer; the out pointer is
    // cleared first so that a refusal leaves null behind.
    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDataObject)
            return E_NOINTERFACE;
        *out = static_cast<IDataObject *>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    // Nothing is deleted at 0, as the object lives on the test's stack. The flag records the
    // moment instead, so a test can see that an extension let the count fall too far even if it
    // rose again later.
    ULONG Release() override
    {
        if (--refs == 0)
            released = true;
        return refs;
    }

    HRESULT GetData(FORMATETC *format, STGMEDIUM *medium) override
    {
        // The format id is looked up by its registered name on each request, and tymed is a mask,
        // so the caller may ask for other media beside global memory.
        if (format->cfFormat != RegisterClipboardFormatW(CFSTR_ITEMREFARRAY) || !(format->tymed & TYMED_HGLOBAL))
            return DV_E_FORMATETC;
        // Room for the header and one ITEMREF per item; an empty selection gives a header alone
        // with a count of 0.
        HGLOBAL memory = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, ITEMREFARRAY_HEADER + m_items.size() * sizeof(ITEMREF));
        auto *record = static_cast<ITEMREFARRAY *>(GlobalLock(memory));
        record->count = DWORD(m_items.size());
        // Both pointers of a reference lead into this object, not into the block. The record is
        // therefore only good while the selection is alive, even though the block itself belongs
        // to the receiver.
        for (size_t i = 0; i < m_items.size(); ++i)
            record->refs[i] = {&m_items[i].type, m_items[i].object ? m_items[i].object : &m_ids[i]};
        GlobalUnlock(memory);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = memory;
        // With no release object named, the receiver frees the memory block itself, which is why a
        // fresh one is allocated for each request.
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }

    ULONG refs = 1;
    // Whether the count ever came to 0: a real host's object would be gone.
    bool released = false;

private:
    static constexpr GUID kPimItemType = {0xA1B2C3D4, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    std::vector<Item> m_items;
    std::vector<SBinary> m_ids;
};

struct ShownItem {
    std::string text;
    bool grey;
    UINT id;
};

// Walks the menu by position, so separators or repeated ids would not confuse it. A null menu has
// no countable items and gives an empty list.
std::vector<ShownItem> ItemsOf(HMENU menu)
{
    std::vector<ShownItem> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        WCHAR text[128] = {};
        MENUITEMINFOW info = {};
        // The record is built anew for every item because GetMenuItemInfoW writes the text length
        // back into cch; a reused one would cut later, longer texts short.
        info.cbSize = sizeof info;
        info.fMask = MIIM_TYPE | MIIM_STATE | MIIM_ID;
        info.dwTypeData = text;
        info.cch = 128;
        EXPECT_TRUE(GetMenuItemInfoW(menu, UINT(i), TRUE, &info));
        items.push_back({MenuNarrow(text), (info.fState & MF_GRAYED) != 0, info.wID});
    }
    return items;
}

std::vector<std::string> TextsOf(const std::vector<ShownItem> &items)
{
    std::vector<std::string> texts;
    for (const ShownItem &item : items)
        texts.push_back(item.text);
    return texts;
}

// The host's call for a verb, in a record of the size the extensions check.
HRESULT InvokeVerb(IContextMenu *extension, LPCWSTR verb)
{
    CMINVOKECOMMANDINFO info = {};
    info.cbSize = sizeof info;
    info.lpVerb = verb;
    return extension->InvokeCommand(&info);
}

// The item of the id invoked as the hosts do: by the text its command
// string gives.
void InvokeItem(IContextMenu *extension, UINT id)
{
    // Goes from id to verb text and back into InvokeCommand, so both lookups of the extension are
    // exercised. A failed ASSERT ends only this helper; a caller that must stop has to check
    // HasFatalFailure.
    WCHAR verb[260];
    ASSERT_EQ(S_OK, extension->GetCommandString(id, GCS_VERBW, nullptr, verb, 260));
    ASSERT_EQ(S_OK, InvokeVerb(extension, verb));
}

// The window matters only by its class name, which marks the messaging host as running; all its
// messages get default handling.
LRESULT QuietHost(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// One device for the whole suite: a loaded Halvex keeps the PIM
// application object of the device it first met, as a host program's one
// device would.
class HalvexMenus : public ::testing::Test {
protected:
    // Registry values, saved PIM items and files outlive a single test because the device does.
    // Tests therefore put back what they change beyond the settings SetUp resets.
    static void SetUpTestSuite() { suiteDevice = new TestDevice; }
    static void TearDownTestSuite()
    {
        delete suiteDevice;
        suiteDevice = nullptr;
    }

    // The order counts: COM must be up before the PIM application is created, and that must be
    // logged on before a test adds items. The ASSERTs stop the test here when one of these steps
    // fails.
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_PimApplication, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2,
                                         app.OutVoid()));
        ASSERT_EQ(S_OK, app->Logon(nullptr));
        WNDCLASSW wc = {};
        wc.lpfnWndProc = QuietHost;
        // TearDown destroys the window but leaves the class registered, so from the second test on
        // this registration finds it already there. Its result is not checked; the window created
        // next is the real test.
        wc.lpszClassName = MAILHOST_WINDOW_CLASS;
        RegisterClassW(&wc);
        host = CreateWindowExW(0, MAILHOST_WINDOW_CLASS, u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, host);
        // Message boxes are noted as "caption|text" and answered with their default button, so no
        // test waits for a person. Other modal kinds are passed on. The lambda holds this, so it
        // has to be removed before the fixture goes.
        responder = Auto_AddResponder([this](const AUTO_MODAL &modal) {
            if (modal.kind != AUTO_MODAL_MESSAGEBOX)
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            boxes.push_back(MenuNarrow(modal.caption) + "|" + MenuNarrow(modal.text));
            return AUTO_ANSWER{AUTO_REPLY::Answered, modal.defaultButton};
        });
        // The settings of a fresh installation; each test changes what it needs.
        SetPolicy(1);
        SetCarrierEdition(0);
        SetVoiceMail(false);
    }
    // Undoes SetUp backwards. The application reference must be dropped before CoUninitialize,
    // since releasing a COM object after that is not allowed.
    void TearDown() override
    {
        Auto_RemoveResponder(responder);
        DestroyWindow(host);
        app->Logoff();
        app.Reset();
        CoUninitialize();
    }

    // A new item of the kind, filled in and saved; its oid.
    template <class Item, class Fill>
    LONG AddItem(int kind, REFIID iid, Fill fill)
    {
        // Item, kind and iid have to describe the same thing, as nothing here checks them against
        // each other. The properties are filled in before Save, and the oid is asked for only
        // after it, once the item has been stored.
        ComRef<IDispatch> created;
        EXPECT_EQ(S_OK, app->CreateItem(kind, created.Out()));
        ComRef<Item> item = created.As<Item>(iid);
        fill(item.Get());
        EXPECT_EQ(S_OK, item->Save());
        LONG oid = 0;
        item->get_Oid(&oid);
        return oid;
    }
    // A null mobile or email leaves that property unset rather than empty, which lets a test
    // describe a contact that lacks one kind of address.
    LONG AddContact(const char16_t *name, const char16_t *mobile, const char16_t *email)
    {
        return AddItem<IContact>(PIM_ITEM_CONTACT, IID_IContact, [&](IContact *contact) {
            contact->put_FileAs(Bstr(name));
            contact->put_FirstName(Bstr(name));
            if (mobile)
                contact->put_MobileTelephoneNumber(Bstr(mobile));
            if (email)
                contact->put_Email1Address(Bstr(email));
        });
    }
    LONG AddAppointment(const char16_t *subject)
    {
        return AddItem<IAppointment>(PIM_ITEM_APPOINTMENT, IID_IAppointment, [&](IAppointment *appointment) {
            appointment->put_Subject(Bstr(subject));
            // An automation date counts days, with the time of day as the fraction: .5 is 12:00
            // and .6 is 14:24, so the appointment lasts 2 hours and 24 minutes.
            appointment->put_Start(46000.5);
            appointment->put_End(46000.6);
        });
    }
    LONG AddTask(const char16_t *subject)
    {
        return AddItem<ITask>(PIM_ITEM_TASK, IID_ITask, [&](ITask *task) {
            task->put_Subject(Bstr(subject));
            // A whole number is midnight, so the task is due on a day and not at an hour.
            task->put_DueDate(46001);
        });
    }

    // A new extension of the class with the selection as its site.
    static ComRef<IContextMenu> Extension(REFCLSID clsid, HostSelection *selection)
    {
        // Gives back a null reference when the class cannot be created, which callers test before
        // using it. The extension holds the selection as a counted site, but the selection is a
        // stack object, so it must be declared before the extension in order to outlive it. A null
        // selection is allowed.
        ComRef<IContextMenu> menu;
        EXPECT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IContextMenu, menu.OutVoid()));
        if (!menu)
            return menu;
        ComRef<IObjectWithSite> site = menu.As<IObjectWithSite>(IID_IObjectWithSite);
        EXPECT_TRUE(site);
        if (site) {
            EXPECT_EQ(S_OK, site->SetSite(selection));
        }
        return menu;
    }

    // The items the extension adds to an empty popup.
    static std::vector<ShownItem> Shown(IContextMenu *extension, HRESULT *added = nullptr)
    {
        // The extension reports how many items it added through a success HRESULT, checked here
        // against what the popup really holds. The popup is destroyed at once; the ids stay usable
        // because the extension itself remembers which command each stands for.
        HMENU popup = CreatePopupMenu();
        HRESULT hr = extension->QueryContextMenu(popup, 0, kFirstId, kLastId, CMF_NORMAL);
        std::vector<ShownItem> items = ItemsOf(popup);
        EXPECT_EQ(HRESULT(items.size()), hr);
        if (added)
            *added = hr;
        DestroyMenu(popup);
        return items;
    }

    // Chooses the item of that text as the hosts do: its verb text.
    static void Choose(IContextMenu *extension, const std::string &text)
    {
        // Shows the menu afresh to learn the current ids, then invokes the first item whose text
        // matches. A missing text is reported as a failure and nothing is invoked.
        std::vector<ShownItem> items = Shown(extension);
        for (const ShownItem &item : items) {
            if (item.text == text) {
                InvokeItem(extension, item.id);
                return;
            }
        }
        ADD_FAILURE() << "no item " << text;
    }

    // The compose requests recorded since the last look.
    std::vector<std::string> NewComposeCalls()
    {
        // Calls are told apart by their sequence number. If seen is 4 and the record has gained
        // another kind of call as 5 and a compose request as 6, the result is the arguments of 6
        // and seen becomes 6.
        std::vector<std::string> calls;
        for (const TEST_MAIL_CALL &call : Test_ReadMailCalls()) {
            if (call.sequence <= seen || call.call != "MailComposeMessage")
                continue;
            calls.push_back(call.arguments);
        }
        // The mark moves past the last call of whatever kind, so skipped calls are not looked at
        // again. With an empty record it stays where it was.
        std::vector<TEST_MAIL_CALL> all = Test_ReadMailCalls();
        if (!all.empty())
            seen = all.back().sequence;
        return calls;
    }

    static TestDevice *suiteDevice;
    ComRef<IPOutlookApp2> app;
    HWND host = nullptr;
    DWORD responder = 0;
    std::vector<std::string> boxes;
    // Starts at 0 in each test, as googletest makes a new fixture object for each, while the
    // device with its record is shared. A test that compares requests first calls NewComposeCalls
    // once to throw away those of earlier tests.
    LONGLONG seen = 0;
};

TestDevice *HalvexMenus::suiteDevice = nullptr;

}  // namespace

TEST_F(HalvexMenus, FactoriesCountAndAnswerAsTheirKindDoes)
{
    // One object is made and dropped before anything is counted, so the answers below come from a
    // module that has already served a first request.
    ComRef<IContextMenu> warm = Extension(kContactClass, nullptr);
    warm.Reset();
    // This load keeps the module mapped for as long as the two function pointers are used, even at
    // the points where DllCanUnloadNow agrees to unloading; FreeLibrary is the last step for the
    // same reason.
    HMODULE halvex = LoadLibraryW(u"Halvex.dll");
    ASSERT_NE(nullptr, halvex);
    auto getClassObject =
        reinterpret_cast<GetClassObjectProc>(reinterpret_cast<void *>(GetProcAddressW(halvex, u"DllGetClassObject")));
    auto canUnload =
        reinterpret_cast<CanUnloadProc>(reinterpret_cast<void *>(GetProcAddressW(halvex, u"DllCanUnloadNow")));
    ASSERT_NE(nullptr, getClassObject);
    ASSERT_NE(nullptr, canUnload);
    // The baseline for the loop: with no factory or object alive the module may go. Each round has
    // to come back to this answer, or the next one would start from a wrong count.
    ASSERT_EQ(S_OK, canUnload());

    // The factories differ in what keeps the module loaded. counted means a live factory alone
    // does, locks means LockServer(TRUE) does, and outer is the error for a request to aggregate.
    // In the table exactly one of counted and locks holds for each class.
    struct Kind {
        const char *name;
        CLSID clsid;
        IID objectIid;
        bool counted;
        bool locks;
        HRESULT outer;
    } kinds[] = {
        {"contacts", kContactClass, IID_IContextMenu, true, false, CLASS_E_NOAGGREGATION},
        {"calendar", kCalendarClass, IID_IObjectWithSite, true, false, CLASS_E_NOAGGREGATION},
        {"tasks", kTaskClass, IID_IContextMenu, true, false, CLASS_E_NOAGGREGATION},
        {"capture", kCaptureClass, IID_IContextMenu, false, true, CLASS_E_NOAGGREGATION},
        {"provisioning", kProvisionerCls, IID_IConfigServiceProvider, false, true, E_INVALIDARG},
    };
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name);
        // A factory refused by its interface is gone again, count and all.
        void *out = reinterpret_cast<void *>(1);
        // The pointer starts as 1 so that the null check proves the call cleared it, rather than
        // finding a null that was there before.
        EXPECT_EQ(E_NOINTERFACE, getClassObject(k.clsid, IID_IStream, &out));
        EXPECT_EQ(nullptr, out);
        EXPECT_EQ(S_OK, canUnload());

        ComRef<IClassFactory> factory;
        ASSERT_EQ(S_OK, getClassObject(k.clsid, IID_IClassFactory, factory.OutVoid()));
        // The expected answer while only the factory is held: S_FALSE for contacts, which counts
        // its factories, and S_OK for capture, which does not.
        const HRESULT idle = k.counted ? S_FALSE : S_OK;
        EXPECT_EQ(idle, canUnload());
        EXPECT_EQ(S_OK, factory->LockServer(TRUE));
        // For capture the answer goes from S_OK to S_FALSE and back as the lock comes and goes.
        // For contacts it is S_FALSE throughout, so the lock call must simply succeed without
        // disturbing the count.
        EXPECT_EQ(k.locks ? S_FALSE : idle, canUnload());
        EXPECT_EQ(S_OK, factory->LockServer(FALSE));
        EXPECT_EQ(idle, canUnload());

        // Any non-null object serves as the outer one, and the factory is at hand. IUnknown is the
        // interface COM requires for aggregation, so the refusal is about the outer object and not
        // about the interface.
        IUnknown *outer = factory.Get();
        out = reinterpret_cast<void *>(1);
        EXPECT_EQ(k.outer, factory->CreateInstance(outer, IID_IUnknown, &out));
        EXPECT_EQ(nullptr, out);
        EXPECT_EQ(E_INVALIDARG, factory->CreateInstance(nullptr, IID_IUnknown, nullptr));
        // The refused interface must leave no half-made object behind: the next check expects the
        // same answer as before the attempt.
        EXPECT_EQ(E_NOINTERFACE, factory->CreateInstance(nullptr, IID_IStream, &out));
        EXPECT_EQ(idle, canUnload());
        {
            // A living object holds the module for all five classes, whatever their factories do.
            // The inner block releases it so that the answer can be seen to return to idle.
            ComRef<IUnknown> object;
            ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, k.objectIid, object.OutVoid()));
            EXPECT_EQ(S_FALSE, canUnload());
        }
        EXPECT_EQ(idle, canUnload());
        ComRef<IUnknown> same;
        EXPECT_EQ(S_OK, factory->QueryInterface(IID_IUnknown, same.OutVoid()));
        EXPECT_EQ(E_NOINTERFACE, factory->QueryInterface(IID_IStream, &out));
        EXPECT_EQ(E_INVALIDARG, factory->QueryInterface(IID_IUnknown, nullptr));
        // Both references to the factory have to go before the last check, because for the counted
        // kinds either one would keep the module in use.
        same.Reset();
        factory.Reset();
        EXPECT_EQ(S_OK, canUnload());
    }
    void *out = reinterpret_cast<void *>(1);
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, getClassObject(kNotServed, IID_IClassFactory, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(E_INVALIDARG, getClassObject(kContactClass, IID_IClassFactory, nullptr));

    // Halvex's own strings, not the forms' meaning of the same ids.
    WCHAR text[64] = {};
    ASSERT_GT(LoadStringW(halvex, 41161, text, 64), 0);
    EXPECT_EQ(u"Video message", std::u16string(text));
    EXPECT_TRUE(FreeLibrary(halvex));
}

TEST_F(HalvexMenus, ContactMenusFollowSelectionEditionAndPolicy)
{
    LONG mobileOnly = AddContact(u"Ann", u"+15550001", nullptr);
    LONG both = AddContact(u"Bob", u"+15550002", u"bob@example.com");
    // carrier, voiceMail and policy are the settings in force, texts the full menu in order. Bob
    // under the carrier edition shows the pattern: picture and video for each of e-mail, mobile
    // and the contact itself make 2 * 3 = 6 items. With two contacts the e-mail item appears
    // although only Bob has an address, and sending the contact itself is no longer offered.
    struct Case {
        const char *name;
        std::vector<LONG> oids;
        DWORD carrier;
        bool voiceMail;
        DWORD policy;
        std::vector<std::string> texts;
        bool grey;
    } cases[] = {
        {"one contact, mobile only", {mobileOnly}, 0, 0, 1, {"Send MMS to mobile", "Send contact as MMS"}, false},
        {"both addresses with voice mail", {both}, 0, 1, 1,
         {"Send VM to e-mail", "Send MMS to e-mail", "Send VM to mobile", "Send MMS to mobile", "Send contact as MMS"},
         false},
        {"two contacts", {mobileOnly, both}, 0, 0, 1, {"Send MMS to e-mail", "Send MMS to mobile"}, false},
        {"carrier edition", {both}, 1, 0, 1,
         {"Send picture message to e-mail", "Send video message to e-mail", "Send picture message to mobile",
          "Send video message to mobile", "Send contact as picture message", "Send contact as video message"},
         false},
        {"policy off", {mobileOnly}, 0, 0, 0, {"Send MMS to mobile", "Send contact as MMS"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All three settings are in place before the extension is created, so the case holds
        // whether they are read at creation or when the menu is built.
        SetCarrierEdition(c.carrier);
        SetVoiceMail(c.voiceMail);
        SetPolicy(c.policy);
        HostSelection selection(HostSelection::PimItems(c.oids));
        ComRef<IContextMenu> extension = Extension(kContactClass, &selection);
        ASSERT_TRUE(extension);
        std::vector<ShownItem> items = Shown(extension.Get());
        EXPECT_EQ(c.texts, TextsOf(items));
        for (const ShownItem &item : items)
            EXPECT_EQ(c.grey, item.grey) << item.text;
    }
    SetPolicy(1);
    SetCarrierEdition(0);
    SetVoiceMail(0);
    // An empty selection is a valid one: nothing is added and the result is 0, not an error.
    HostSelection none(HostSelection::PimItems({}));
    ComRef<IContextMenu> extension = Extension(kContactClass, &none);
    EXPECT_TRUE(Shown(extension.Get()).empty());
    HMENU popup = CreatePopupMenu();
    // The last id lies below the first, so the range holds no id at all and the call is refused
    // before anything could be added.
    EXPECT_EQ(E_INVALIDARG, extension->QueryContextMenu(popup, 0, 10, 9, CMF_NORMAL));
    DestroyMenu(popup);
}

TEST_F(HalvexMenus, ContactCommandsComposeOrExplain)
{
    SetVoiceMail(1);
    // The number in full-width characters, each 0xFEE0 above its ASCII form: 0xFF0B - 0xFEE0 =
    // 0x2B, a plus sign. The whole text reads +15550003.
    LONG wide = AddContact(u"Wide", u"\uFF0B\uFF11\uFF15\uFF15\uFF15\uFF10\uFF10\uFF10\uFF13", nullptr);
    LONG second = AddContact(u"Two", u"+15550004", u"not an address");
    NewComposeCalls();

    HostSelection wideOnly(HostSelection::PimItems({wide}));
    ComRef<IContextMenu> extension = Extension(kContactClass, &wideOnly);
    // The MMS command folds the full-width characters to ASCII before composing, so the request
    // carries a plain number.
    Choose(extension.Get(), "Send MMS to mobile");
    EXPECT_EQ(std::vector<std::string>{"to=+15550003 cc=- bcc=- subject=- body=- attachments= account=MMS class=IPM.MMS"},
              NewComposeCalls());
    // The voice-mail command takes the number as it is written.
    Choose(extension.Get(), "Send VM to mobile");
    EXPECT_TRUE(NewComposeCalls().empty());
    ASSERT_EQ(1u, boxes.size());
    // With voice mail registered the caption is the voice-mail one.
    EXPECT_EQ("Voice mail|The mobile number is not valid.", boxes[0]);

    // Two contacts: one message to both numbers.
    HostSelection pair(HostSelection::PimItems({wide, second}));
    ComRef<IContextMenu> both = Extension(kContactClass, &pair);
    // The numbers are joined with a semicolon between them, in the order of the selection, and
    // none after the last.
    Choose(both.Get(), "Send MMS to mobile");
    EXPECT_EQ(std::vector<std::string>{"to=+15550003;+15550004 cc=- bcc=- subject=- body=- attachments= account=MMS "
                                       "class=IPM.MMS"},
              NewComposeCalls());
    // An invalid e-mail address is explained and nothing composed.
    boxes.clear();
    // One contact has no e-mail address and the other has a malformed one, so there is nobody to
    // send to. The list was cleared just before, so the single box counted below belongs to this
    // command.
    Choose(both.Get(), "Send MMS to e-mail");
    EXPECT_TRUE(NewComposeCalls().empty());
    ASSERT_EQ(1u, boxes.size());
    EXPECT_NE(std::string::npos, boxes[0].find("The e-mail address is not valid."));

    // The contact as a vCard attachment.
    HostSelection one(HostSelection::PimItems({second}));
    ComRef<IContextMenu> card = Extension(kContactClass, &one);
    Choose(card.Get(), "Send contact as MMS");
    EXPECT_EQ(std::vector<std::string>{"to=- cc=- bcc=- subject=- body=- attachments=\\Temp\\vCard.vcf account=MMS "
                                       "class=IPM.MMS"},
              NewComposeCalls());
    // The request only names the file, so its content is read back to show that it is a vCard of
    // the selected contact.
    std::string vcard = suiteDevice->ReadFile("Temp/vCard.vcf");
    EXPECT_NE(std::string::npos, vcard.find("BEGIN:VCARD")) << vcard;
    EXPECT_NE(std::string::npos, vcard.find("+15550004")) << vcard;
    EXPECT_NE(std::string::npos, vcard.find("Two")) << vcard;
}

TEST_F(HalvexMenus, VerbsSizesAndCommandTexts)
{
    LONG oid = AddContact(u"Ann", u"+15550001", nullptr);
    HostSelection selection(HostSelection::PimItems({oid}));
    ComRef<IContextMenu> extension = Extension(kContactClass, &selection);
    std::vector<ShownItem> items = Shown(extension.Get());
    ASSERT_EQ(2u, items.size());
    NewComposeCalls();

    // The id as a verb reaches the same command as its text.
    CMINVOKECOMMANDINFO info = {};
    info.cbSize = sizeof info;
    // The number sits in the pointer itself, as with MAKEINTRESOURCE; it fits in 16 bits, where no
    // real string address lies. It is the full menu id, not its distance from the first id.
    info.lpVerb = reinterpret_cast<LPCWSTR>(uintptr_t(items[0].id));
    EXPECT_EQ(S_OK, extension->InvokeCommand(&info));
    EXPECT_EQ(1u, NewComposeCalls().size());
    // A record four bytes short counts as another structure and is refused, although its verb is
    // still the valid one from the call before.
    info.cbSize = sizeof info - 4;
    EXPECT_EQ(E_INVALIDARG, extension->InvokeCommand(&info));
    EXPECT_EQ(E_POINTER, extension->InvokeCommand(nullptr));
    // A verb that names nothing does nothing.
    info.cbSize = sizeof info;
    info.lpVerb = u"Nothing of ours";
    EXPECT_EQ(S_OK, extension->InvokeCommand(&info));
    EXPECT_TRUE(NewComposeCalls().empty());

    // Filled with x so that the terminator must have been written by the call. With room for four
    // units, "Send MMS to mobile" is cut to three letters and a NUL.
    WCHAR small[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(S_OK, extension->GetCommandString(items[0].id, GCS_VERBW, nullptr, small, 4));
    EXPECT_EQ(u"Sen", std::u16string(small));
    // Only two items were added from the bottom of the range, so the last id has no text to give.
    EXPECT_EQ(E_FAIL, extension->GetCommandString(kLastId, GCS_VERBW, nullptr, small, 4));
}

// A host may give the site it gave before after dropping its own
// reference: the extension's reference keeps it alive throughout.
TEST_F(HalvexMenus, ASiteGivenAgainIsKept)
{
    for (const CLSID &clsid : {kContactClass, kCaptureClass}) {
        HostSelection selection(HostSelection::PimItems({}));
        ComRef<IContextMenu> extension = Extension(clsid, &selection);
        ASSERT_TRUE(extension);
        selection.Release();
        // The test's own count of 1 rose to 2 in SetSite and fell back to 1 with the Release. The
        // extension now holds the only reference, so releasing the old site before adding the new
        // one would bring the count to 0 and set released.
        ASSERT_EQ(1u, selection.refs);
        ComRef<IObjectWithSite> site = extension.As<IObjectWithSite>(IID_IObjectWithSite);
        EXPECT_EQ(S_OK, site->SetSite(&selection));
        EXPECT_FALSE(selection.released);
        EXPECT_EQ(1u, selection.refs);
        ComRef<IDataObject> given;
        EXPECT_EQ(S_OK, site->GetSite(IID_IDataObject, given.OutVoid()));
        EXPECT_EQ(static_cast<IDataObject *>(&selection), given.Get());
        given.Reset();
        // Clearing the site gives up that last reference, so here the count is meant to reach 0.
        // Asking for the site afterwards must fail and leave null.
        EXPECT_EQ(S_OK, site->SetSite(nullptr));
        EXPECT_EQ(0u, selection.refs);
        EXPECT_EQ(E_FAIL, site->GetSite(IID_IDataObject, given.OutVoid()));
        EXPECT_EQ(nullptr, given.Get());
    }
}

TEST_F(HalvexMenus, CalendarAndTasksSendOneItemAsVCalendar)
{
    LONG meeting = AddAppointment(u"Meeting");
    LONG lunch = AddAppointment(u"Lunch");
    LONG chore = AddTask(u"Chore");
    NewComposeCalls();
    {
        // Two appointments are more than the command can send, so no item is offered at all. That
        // differs from a policy of 0, checked next, where the item is shown but greyed.
        HostSelection two(HostSelection::PimItems({meeting, lunch}));
        EXPECT_TRUE(Shown(Extension(kCalendarClass, &two).Get()).empty());
        SetPolicy(0);
        HostSelection one(HostSelection::PimItems({meeting}));
        std::vector<ShownItem> items = Shown(Extension(kCalendarClass, &one).Get());
        ASSERT_EQ(1u, items.size());
        EXPECT_EQ("Send as MMS", items[0].text);
        EXPECT_TRUE(items[0].grey);
        SetPolicy(1);
    }
    SetCarrierEdition(1);
    struct Case {
        CLSID clsid;
        LONG oid;
        const char *component;
    } cases[] = {{kCalendarClass, meeting, "BEGIN:VEVENT"}, {kTaskClass, chore, "BEGIN:VTODO"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.component);
        HostSelection one(HostSelection::PimItems({c.oid}));
        ComRef<IContextMenu> extension = Extension(c.clsid, &one);
        EXPECT_EQ((std::vector<std::string>{"Send as picture message", "Send as video message"}),
                  TextsOf(Shown(extension.Get())));
        // The video item is chosen first on purpose: the expected requests follow the order of
        // choosing, not of the menu. The two commands differ in message class, IPM.VIDRA for video
        // and IPM.SNAPO for picture.
        Choose(extension.Get(), "Send as video message");
        Choose(extension.Get(), "Send as picture message");
        EXPECT_EQ((std::vector<std::string>{
                      "to=- cc=- bcc=- subject=- body=- attachments=\\Temp\\vCalendar.vcs account=MMS class=IPM.VIDRA",
                      "to=- cc=- bcc=- subject=- body=- attachments=\\Temp\\vCalendar.vcs account=MMS class=IPM.SNAPO"}),
                  NewComposeCalls());
        // Both cases write to the same path, so the component line also shows that the file was
        // written for this item and is not the one left by the case before.
        std::string calendar = suiteDevice->ReadFile("Temp/vCalendar.vcs");
        EXPECT_NE(std::string::npos, calendar.find(c.component)) << calendar;
    }
    SetCarrierEdition(0);
}

namespace {

// The conversation view's object: what it was told through its fifth slot.
class ConversationSpy final : public IConversationObject {
public:
    // Refuses every interface, so the extension can reach Notify only by using the pointer from
    // the selection as it stands.
    HRESULT QueryInterface(REFIID, void **out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The count starts at 1 for the test's own hold, and Release never deletes the stack object. A
    // test expects to find 1 again after a command.
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT HostPrivate(DWORD) override
    {
        ADD_FAILURE() << "the host's own slot was called";
        return E_FAIL;
    }
    HRESULT Notify(DWORD value) override
    {
        told.push_back(value);
        return S_OK;
    }

    ULONG refs = 1;
    std::vector<DWORD> told;
};

// A message of the "SMS" store's Inbox; its entry id.
std::vector<BYTE> FileInboxMessage(const std::u16string &subject, const std::vector<std::u16string> &recipients)
{
    // Logs on, finds the store by its display name, opens its Inbox, creates a message there and
    // fills in subject and recipients. The result stays empty when the session, the store or the
    // folder cannot be had, so a caller should check it before use.
    std::vector<BYTE> id;
    LPMAPISESSION session = nullptr;
    EXPECT_EQ(S_OK, MAPILogonEx(0, nullptr, nullptr, 0, &session));
    if (!session)
        return id;
    auto binaryOf = [](IMAPIProp *object, ULONG tag) {
        SizedSPropTagArray<1> tags{1, {tag}};
        ULONG count = 0;
        LPSPropValue values = nullptr;
        std::vector<BYTE> bytes;
        // GetProps can succeed as a whole while a single property is missing, in which case the
        // returned tag differs from the one asked for. The bytes are copied out because they lie
        // in the buffer that is freed next.
        if (SUCCEEDED(object->GetProps(tags.get(), 0, &count, &values)) && values[0].ulPropTag == tag)
            bytes.assign(values[0].Value.bin.lpb, values[0].Value.bin.lpb + values[0].Value.bin.cb);
        MAPIFreeBuffer(values);
        return bytes;
    };
    std::vector<BYTE> storeId;
    ComRef<IMAPITable> stores;
    EXPECT_EQ(S_OK, session->GetMsgStoresTable(0, stores.Out()));
    LPSRowSet rows = nullptr;
    stores->QueryRows(100, 0, &rows);
    for (ULONG r = 0; rows && r < rows->cRows; ++r) {
        const SRow &row = rows->aRow[r];
        // The columns may come in either order, so the entry id and the name test are both
        // collected and judged only after the whole row has been read.
        std::vector<BYTE> entry;
        bool sms = false;
        for (ULONG v = 0; v < row.cValues; ++v) {
            if (row.lpProps[v].ulPropTag == PR_ENTRYID)
                entry.assign(row.lpProps[v].Value.bin.lpb, row.lpProps[v].Value.bin.lpb + row.lpProps[v].Value.bin.cb);
            if (row.lpProps[v].ulPropTag == PR_DISPLAY_NAME)
                sms = std::u16string(row.lpProps[v].Value.lpszW) == u"SMS";
        }
        if (sms)
            storeId = entry;
    }
    FreeProws(rows);
    ULONG type = 0;
    ComRef<IUnknown> opened;
    EXPECT_EQ(S_OK, session->OpenEntry(ULONG(storeId.size()), reinterpret_cast<LPENTRYID>(storeId.data()), nullptr,
                                       MAPI_MODIFY, &type, opened.Out()));
    // No interface was named in OpenEntry, so MAPI returns the standard one for the kind of
    // object, a message store here. The raw pointer takes no reference of its own and is valid
    // only while opened holds the object.
    auto *store = static_cast<IMsgStore *>(opened.Get());
    std::vector<BYTE> inboxId = store ? binaryOf(store, PR_STORE_INBOX_ENTRYID) : std::vector<BYTE>{};
    ComRef<IUnknown> folderObject;
    if (store) {
        EXPECT_EQ(S_OK, store->OpenEntry(ULONG(inboxId.size()), reinterpret_cast<LPENTRYID>(inboxId.data()), nullptr,
                                         MAPI_MODIFY, &type, folderObject.Out()));
    }
    auto *folder = static_cast<IMAPIFolder *>(folderObject.Get());
    ComRef<IMessage> message;
    if (folder && SUCCEEDED(folder->CreateMessage(nullptr, 0, message.Out()))) {
        SPropValue value{};
        value.ulPropTag = PR_SUBJECT;
        value.Value.lpszW = const_cast<LPWSTR>(subject.c_str());
        EXPECT_EQ(S_OK, message->SetProps(1, &value, nullptr));
        std::vector<BYTE> bytes(sizeof(ADRLIST) + recipients.size() * sizeof(ADRENTRY));
        auto *list = reinterpret_cast<ADRLIST *>(bytes.data());
        // Sized in full before the loop, since the address list keeps pointers to its elements and
        // growth would move them. The recipient texts are borrowed in the same way and must last
        // until ModifyRecipients returns.
        std::vector<SPropValue> rowsOf(recipients.size());
        list->cEntries = ULONG(recipients.size());
        for (size_t i = 0; i < recipients.size(); ++i) {
            rowsOf[i].ulPropTag = PR_EMAIL_ADDRESS;
            rowsOf[i].Value.lpszW = const_cast<LPWSTR>(recipients[i].c_str());
            list->aEntries[i] = ADRENTRY{0, 1, &rowsOf[i]};
        }
        EXPECT_EQ(S_OK, message->ModifyRecipients(MODRECIP_ADD, list));
        id = binaryOf(message.Get(), PR_ENTRYID);
    }
    // Objects go before the session they came from, the message first and the store last, and only
    // then is the session logged off and released.
    message.Reset();
    folderObject.Reset();
    opened.Reset();
    session->Logoff(0, 0, 0);
    session->Release();
    return id;
}

// The second value is the position of the host popup to rebuild, counted from 0. The first, when
// not 0, makes the extension leave the host's menu alone.
void SetCaptureSettings(DWORD threadingOff, DWORD submenu)
{
    SetDwordValue(HKEY_CURRENT_USER, u"\\Software\\Microsoft\\Inbox\\Settings\\OEM", u"SMSInboxThreadingDisabled",
                  threadingOff);
    SetDwordValue(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI", u"InsertMenuitemIndex", submenu);
}

// A host menu of popups, each holding that many items "pN.i".
HMENU HostMenu(const std::vector<int> &itemsPerPopup)
{
    // Ids are 100 * (p + 1) + i, so item 1 of popup 2 is 301 and reads "p2.1". They stay far below
    // kFirstId and cannot be mistaken for the extension's. The digits are made by adding to '0',
    // so both counts must stay below ten.
    HMENU menu = CreatePopupMenu();
    for (size_t p = 0; p < itemsPerPopup.size(); ++p) {
        HMENU popup = CreatePopupMenu();
        for (int i = 0; i < itemsPerPopup[p]; ++i)
            AppendMenuW(popup, MF_STRING, 100 * (p + 1) + i,
                        std::u16string(u"p" + std::u16string(1, char16_t(u'0' + p)) + u"." +
                                       std::u16string(1, char16_t(u'0' + i)))
                            .c_str());
        AppendMenuW(menu, MF_POPUP, UINT_PTR(popup), u"popup");
    }
    return menu;
}

// One list of texts per popup, in menu order, so a single comparison shows both what was rebuilt
// and that the neighbouring popups were left as they were.
std::vector<std::vector<std::string>> PopupTexts(HMENU menu)
{
    std::vector<std::vector<std::string>> texts;
    for (int p = 0; p < GetMenuItemCount(menu); ++p)
        texts.push_back(TextsOf(ItemsOf(GetSubMenu(menu, p))));
    return texts;
}

}  // namespace

TEST_F(HalvexMenus, CaptureMenuRebuildsTheHostsThreeItemSubmenu)
{
    const std::vector<std::string> standard = {"Picture or video", "Sound", "Contact card", "Appointment", "File"};
    const std::vector<std::string> carrier = {"Video message", "Picture message", "Sound", "Contact card",
                                              "Appointment",   "File"};
    const std::vector<std::string> three = {"p2.0", "p2.1", "p2.2"};
    // popups gives the item count of each host popup, result the number of items added or an
    // error, after the texts expected in all popups. The configured position is 2. With {1, 3, 2}
    // that popup has two items instead of three, so the one at position 1 is taken; with {1, 1}
    // there is no position 2, and the call fails with the menu untouched.
    struct Case {
        const char *name;
        std::vector<int> popups;
        DWORD carrier;
        DWORD threadingOff;
        DWORD policy;
        HRESULT result;
        std::vector<std::vector<std::string>> after;
        bool grey;
    } cases[] = {
        {"position 2 with three", {1, 1, 3}, 0, 0, 1, 5, {{"p0.0"}, {"p1.0"}, standard}, false},
        {"carrier edition", {1, 1, 3}, 1, 0, 1, 6, {{"p0.0"}, {"p1.0"}, carrier}, false},
        {"position 2 with two takes position 1", {1, 3, 2}, 0, 0, 1, 5, {{"p0.0"}, standard, {"p2.0", "p2.1"}}, false},
        {"threading off leaves the menu", {1, 1, 3}, 0, 1, 1, 0, {{"p0.0"}, {"p1.0"}, three}, false},
        {"policy 0 greys", {1, 1, 3}, 0, 0, 0, 5, {{"p0.0"}, {"p1.0"}, standard}, true},
        {"no submenu at position 2", {1, 1}, 0, 0, 1, E_FAIL, {{"p0.0"}, {"p1.0"}}, false},
    };
    HostSelection unused(HostSelection::PimItems({}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetCarrierEdition(c.carrier);
        SetPolicy(c.policy);
        SetCaptureSettings(c.threadingOff, 2);
        // The selection is empty because rebuilding the menu does not depend on it; only the
        // command needs a message and a conversation.
        ComRef<IContextMenu> extension = Extension(kCaptureClass, &unused);
        ASSERT_TRUE(extension);
        HMENU menu = HostMenu(c.popups);
        EXPECT_EQ(c.result, extension->QueryContextMenu(menu, 0, kFirstId, kLastId, CMF_NORMAL));
        EXPECT_EQ(c.after, PopupTexts(menu));
        // Passes over both the 0 of a menu left alone and the negative E_FAIL. The cases that get
        // in all have three popups, so reading the third count is within bounds.
        if (c.result > 0) {
            HMENU rebuilt = GetSubMenu(menu, c.popups[2] == 3 ? 2 : 1);
            for (const ShownItem &item : ItemsOf(rebuilt))
                EXPECT_EQ(c.grey, item.grey) << item.text;
            // Shown again: recognised by its first item, nothing deleted or
            // appended, the ids given anew.
            EXPECT_EQ(c.result, extension->QueryContextMenu(menu, 0, kFirstId + 0x10, kLastId, CMF_NORMAL));
            EXPECT_EQ(c.after, PopupTexts(menu));
            // Room for seven characters and the terminator, so "Picture or video" gives "Picture"
            // and "Video message" gives "Video m".
            WCHAR verb[8] = {};
            EXPECT_EQ(S_OK, extension->GetCommandString(kFirstId + 0x10, GCS_VERBW, nullptr, verb, 8));
            EXPECT_EQ(c.carrier ? u"Video m" : u"Picture", std::u16string(verb));
            // The second showing numbered the items from 0x8010, so the first id of the earlier
            // showing no longer names one.
            EXPECT_EQ(E_INVALIDARG, extension->GetCommandString(kFirstId, GCS_VERBW, nullptr, verb, 8));
        }
        DestroyMenu(menu);
    }
    SetCarrierEdition(0);
    SetPolicy(1);
    SetCaptureSettings(0, 2);
}

TEST_F(HalvexMenus, CaptureCommandComposesToTheConversation)
{
    // The request carries only the first 40 of these 45 characters, which drops "told." and keeps
    // the space before it. That space and the separator after it are the two blanks ahead of
    // "body=" in the expected requests.
    const std::u16string subject = u"A subject of forty-five characters, all told.";
    ASSERT_EQ(45u, subject.size());
    const std::vector<BYTE> message = FileInboxMessage(subject, {u"a", u"b"});
    ASSERT_FALSE(message.empty());
    SetCaptureSettings(0, 2);
    NewComposeCalls();

    // Here every recipient is followed by a semicolon, the last one too, unlike in the contact
    // menu. The bcc field carries a switch for the chosen item, /VC for the contact card and /PV
    // for the video message, and the message class follows the item as well.
    struct Case {
        DWORD carrier;
        const char *item;
        std::string request;
    } cases[] = {
        {0, "Contact card",
         "to=a;b; cc=- bcc=/VC subject=A subject of forty-five characters, all  body=/C-C attachments= account=SMS "
         "class=IPM.MMS"},
        {1, "Video message",
         "to=a;b; cc=- bcc=/PV subject=A subject of forty-five characters, all  body=/C-C attachments= account=SMS "
         "class=IPM.VIDRA"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        SetCarrierEdition(c.carrier);
        ConversationSpy conversation;
        // The selection the command needs: the message by entry id first, then the conversation as
        // an object pointer. The spy is declared earlier so that it outlives the selection that
        // points to it.
        HostSelection selection(
            {{ITEMREF_TYPE_MESSAGE, message, nullptr}, {ITEMREF_TYPE_CONVERSATION, {}, &conversation}});
        ComRef<IContextMenu> extension = Extension(kCaptureClass, &selection);
        ASSERT_TRUE(extension);
        HMENU menu = HostMenu({1, 1, 3});
        ASSERT_GT(extension->QueryContextMenu(menu, 0, kFirstId, kLastId, CMF_NORMAL), 0);
        UINT id = 0;
        // If no text matches, the id stays 0, and InvokeItem then fails on the command string
        // instead of invoking some other item.
        for (const ShownItem &item : ItemsOf(GetSubMenu(menu, 2)))
            if (item.text == c.item)
                id = item.id;
        DestroyMenu(menu);
        InvokeItem(extension.Get(), id);
        // A fatal failure in InvokeItem ends only that helper, so the test has to leave by itself
        // before it compares requests that were never made.
        if (HasFatalFailure())
            return;
        EXPECT_EQ(std::vector<std::string>{c.request}, NewComposeCalls());
        // The conversation is told exactly once, with the value 0.
        EXPECT_EQ(std::vector<DWORD>{0}, conversation.told);
        // The host's object is only borrowed.
        EXPECT_EQ(1u, conversation.refs);
    }
    SetCarrierEdition(0);

    // A selection the command cannot use composes nothing.
    ConversationSpy conversation;
    // Each list breaks one condition: no conversation, a second message in its place, a folder
    // where the message belongs, and a message with an empty entry id.
    const std::vector<std::vector<HostSelection::Item>> refused = {
        {{ITEMREF_TYPE_MESSAGE, message, nullptr}},
        {{ITEMREF_TYPE_MESSAGE, message, nullptr}, {ITEMREF_TYPE_MESSAGE, message, nullptr}},
        {{ITEMREF_TYPE_FOLDER, message, nullptr}, {ITEMREF_TYPE_CONVERSATION, {}, &conversation}},
        {{ITEMREF_TYPE_MESSAGE, {}, nullptr}, {ITEMREF_TYPE_CONVERSATION, {}, &conversation}},
    };
    for (size_t i = 0; i < refused.size(); ++i) {
        SCOPED_TRACE(i);
        HostSelection selection(refused[i]);
        ComRef<IContextMenu> extension = Extension(kCaptureClass, &selection);
        // No menu was shown, so a verb text is recognised without one. E_FAIL shows that the verb
        // was accepted and the selection refused; an unknown verb gives E_INVALIDARG below.
        EXPECT_EQ(E_FAIL, InvokeVerb(extension.Get(), u"Picture or video"));
    }
    EXPECT_TRUE(NewComposeCalls().empty());
    EXPECT_TRUE(conversation.told.empty());

    // Verbs: a size of another record, an offset, a text of no item.
    ComRef<IContextMenu> extension = Extension(kCaptureClass, nullptr);
    CMINVOKECOMMANDINFO info = {};
    info.cbSize = sizeof info - 4;
    info.lpVerb = u"Picture or video";
    EXPECT_EQ(E_INVALIDARG, extension->InvokeCommand(&info));
    info.cbSize = sizeof info;
    // This extension does not take a menu id as a verb, while the contact menu does. It also
    // refuses an unknown text, which the contact menu answers with S_OK.
    info.lpVerb = reinterpret_cast<LPCWSTR>(uintptr_t(kFirstId));
    EXPECT_EQ(E_INVALIDARG, extension->InvokeCommand(&info));
    info.lpVerb = u"Nothing of ours";
    EXPECT_EQ(E_INVALIDARG, extension->InvokeCommand(&info));
    info.lpVerb = nullptr;
    EXPECT_EQ(S_OK, extension->InvokeCommand(&info));
}

TEST_F(HalvexMenus, CaptureCommandWritesTheComposersRequestFileWhenItIsInstalled)
{
    const std::vector<BYTE> message = FileInboxMessage(u"Hello", {u"+15550001"});
    // The file's presence is what changes the path taken. Its content is plain text, as the launch
    // is only noted in the journal.
    suiteDevice->WriteFile("Windows/Quiller.exe", "composer");
    // The journal may already hold launches of earlier tests on the shared device, so the check is
    // for one more than before and for the last entry.
    const size_t launchesBefore = Test_ReadLaunchJournal().size();
    NewComposeCalls();
    ConversationSpy conversation;
    HostSelection selection(
        {{ITEMREF_TYPE_MESSAGE, message, nullptr}, {ITEMREF_TYPE_CONVERSATION, {}, &conversation}});
    ComRef<IContextMenu> extension = Extension(kCaptureClass, &selection);
    EXPECT_EQ(S_OK, InvokeVerb(extension.Get(), u"Sound"));
    // The same values a compose call would carry go into the file instead: recipients, the switch
    // for sound, subject, account, message class and body.
    EXPECT_EQ(composer_test::RequestFile({u"+15550001;", u"/AU", u"Hello", u"SMS", u"IPM.MMS", u"/C-C"}),
              suiteDevice->ReadFile(composer_test::kRequestHostPath));
    std::vector<TEST_LAUNCH> launches = Test_ReadLaunchJournal();
    ASSERT_EQ(launchesBefore + 1, launches.size());
    EXPECT_EQ(composer_test::kComposerProgram, launches.back().program);
    EXPECT_EQ(composer_test::kRequestPath, launches.back().args);
    // The request file replaces the compose call rather than adding to it, yet the conversation is
    // still told as before.
    EXPECT_TRUE(NewComposeCalls().empty());
    EXPECT_EQ(std::vector<DWORD>{0}, conversation.told);
    // The device outlives this test; with the program left in place, later tests would have their
    // requests written to the file and find no compose calls.
    std::filesystem::remove(suiteDevice->Host("Windows/Quiller.exe"));
}
