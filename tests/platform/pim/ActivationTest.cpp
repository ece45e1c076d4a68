// Reaching the store: its class registration, the module's exports, Logon,
// the default folders and the kinds of item.
#include <cstdio>
#include <cstdlib>

#include "PimTest.h"

namespace {

class PimActivation : public PimDevice {};

// Reads the default value of the store's InprocServer32 key. A missing key and an unreadable value
// give different marker texts, so a failed comparison tells which it was.
std::u16string RegisteredServer()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{05058F23-20BE-11D2-8F18-0000F87A4335}\\InprocServer32", 0,
                      KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return u"<none>";
    WCHAR text[64] = {};
    // One unit is held back, so the zeroed buffer stays terminated even if the stored string has
    // no terminator.
    DWORD size = sizeof text - sizeof(WCHAR);
    DWORD type = 0;
    LONG e = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE *>(text), &size);
    // Closed before the result is judged, so both outcomes release the key.
    RegCloseKey(key);
    return e == ERROR_SUCCESS && type == REG_SZ ? std::u16string(text) : u"<unreadable>";
}

TEST_F(PimActivation, RegisteredByThePlatformWhateverTheSeed)
{
    // The device's registry is made by the first registry call below, from
    // a seed that knows nothing of the store.
    std::string seed = device.Root() + "/empty.reg";
    std::fclose(std::fopen(seed.c_str(), "w"));
    setenv("TESSALY_REGISTRY_SEED", seed.c_str(), 1);
    std::u16string server = RegisteredServer();
    // The variable would outlast this test in the process, so it goes as soon as the first
    // registry call has used it.
    unsetenv("TESSALY_REGISTRY_SEED");
    EXPECT_EQ(u"pimstore.dll", server);

    ComRef<IPOutlookApp2> app;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_PimApplication, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2,
                                     app.OutVoid()));
    EXPECT_EQ(S_OK, app->Logon(nullptr));
    // The application object is its own IDispatch, at the same address, and refuses the interface
    // of an item.
    ComRef<IDispatch> dispatch = app.As<IDispatch>(IID_IDispatch);
    EXPECT_EQ(static_cast<IDispatch *>(app.Get()), dispatch.Get());
    EXPECT_FALSE(app.As<IContact>(IID_IContact));

    // A request for a local server is answered too, although the registration names an in-process
    // module.
    ComRef<IUnknown> local;
    EXPECT_EQ(S_OK,
              CoCreateInstance(CLSID_PimApplication, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, local.OutVoid()));
    EXPECT_TRUE(local);
}

TEST_F(PimActivation, ModuleExportsByNameAndOrdinal)
{
    HMODULE module = LoadLibraryW(u"pimstore.dll");
    ASSERT_NE(nullptr, module);
    for (const char *name : {"DllGetClassObject", "DllCanUnloadNow", "FindMatchingContact"}) {
        FARPROC byName = GetProcAddressA(module, name);
        ASSERT_NE(nullptr, byName) << name;
        bool hasOrdinal = false;
        // A small number in place of the name pointer asks by ordinal. The test demands that each
        // name also has an ordinal from 1 to 11, but not which one.
        for (UINT_PTR ordinal = 1; ordinal < 12; ++ordinal)
            hasOrdinal |= GetProcAddressA(module, reinterpret_cast<LPCSTR>(ordinal)) == byName;
        EXPECT_TRUE(hasOrdinal) << name;
    }
    // The exported address is the very function linked here, so a caller that looks it up runs the
    // same code.
    EXPECT_EQ(&FindMatchingContact,
              ProcAs<decltype(&FindMatchingContact)>(GetProcAddressA(module, "FindMatchingContact")));
    // Ordinal 12 is the contact chooser.
    EXPECT_EQ(&ChooseContact,
              ProcAs<decltype(&ChooseContact)>(GetProcAddressA(module, reinterpret_cast<LPCSTR>(UINT_PTR(12)))));

    auto canUnload = ProcAs<PFN_DllCanUnloadNow>(GetProcAddressA(module, "DllCanUnloadNow"));
    auto getClass = ProcAs<PFN_DllGetClassObject>(GetProcAddressA(module, "DllGetClassObject"));
    EXPECT_EQ(S_OK, canUnload());
    ComRef<IClassFactory> factory;
    // An interface id is passed where a class id belongs, so the class is unknown to the module.
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, getClass(IID_IContact, IID_IClassFactory, factory.OutVoid()));
    ASSERT_EQ(S_OK, getClass(CLSID_PimApplication, IID_IClassFactory, factory.OutVoid()));
    ComRef<IPOutlookApp2> app;
    // Any non-null outer object asks for aggregation; the factory merely serves as one.
    EXPECT_EQ(CLASS_E_NOAGGREGATION, factory->CreateInstance(reinterpret_cast<IUnknown *>(factory.Get()),
                                                             IID_IPOutlookApp2, app.OutVoid()));
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IPOutlookApp2, app.OutVoid()));
    // Released first, so that the S_FALSE below can only come from the application object.
    factory.Reset();
    EXPECT_EQ(S_FALSE, canUnload());
    app.Reset();
    // With the last object gone the module may be unloaded again. The looked-up functions must not
    // be called after FreeLibrary.
    EXPECT_EQ(S_OK, canUnload());
    FreeLibrary(module);
}

TEST_F(PimActivation, EveryCallWaitsForLogon)
{
    ComRef<IPOutlookApp2> app;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_PimApplication, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2,
                                     app.OutVoid()));
    auto expectRefused = [&](const char *when) {
        SCOPED_TRACE(when);
        // The out pointers start as a non-null dummy, which proves that a refused call sets them
        // to null and doesn't leave them as they were.
        IFolder *folder = reinterpret_cast<IFolder *>(1);
        EXPECT_EQ(E_FAIL, app->GetDefaultFolder(PIM_FOLDER_CONTACTS, &folder));
        EXPECT_EQ(nullptr, folder);
        IDispatch *item = reinterpret_cast<IDispatch *>(1);
        EXPECT_EQ(E_FAIL, app->CreateItem(PIM_ITEM_CONTACT, &item));
        EXPECT_EQ(nullptr, item);
        item = reinterpret_cast<IDispatch *>(1);
        EXPECT_EQ(E_FAIL, app->GetItemFromOid(1, &item));
        EXPECT_EQ(nullptr, item);
        IItem *props = reinterpret_cast<IItem *>(1);
        EXPECT_EQ(E_FAIL, app->GetItemFromOidEx(1, 0, &props));
        EXPECT_EQ(nullptr, props);
        props = reinterpret_cast<IItem *>(1);
        EXPECT_EQ(E_FAIL, FindMatchingContact(app.Get(), u"Ann", PIM_MATCH_FILEAS, &props, nullptr));
        EXPECT_EQ(nullptr, props);
        // Logoff without a session is refused as well, so the second round below also shows that
        // logging off twice fails.
        EXPECT_EQ(E_FAIL, app->Logoff());
    };
    expectRefused("before Logon");

    ASSERT_EQ(S_OK, app->Logon(nullptr));
    LONG oid = SaveContact(app.Get(), u"Ann", {});
    ComRef<IFolder> folder;
    EXPECT_EQ(S_OK, app->GetDefaultFolder(PIM_FOLDER_CONTACTS, folder.Out()));
    ComRef<IPOutlookItemCollection> items;
    ASSERT_EQ(S_OK, folder->get_Items(items.Out()));
    ComRef<IItem> found;
    // The contact was saved as "Ann", so the match ignores case. The folder, collection and item
    // obtained here are kept on purpose to be tried after Logoff.
    EXPECT_EQ(S_OK, FindMatchingContact(app.Get(), u"ann", PIM_MATCH_FILEAS, found.Out(), nullptr));

    ASSERT_EQ(S_OK, app->Logoff());
    expectRefused("after Logoff");
    // What was handed out before keeps the folder's reads refused too, while
    // an item already obtained still works on its own.
    int count = -1;
    EXPECT_EQ(E_FAIL, items->get_Count(&count));
    LONG foundOid = 0;
    EXPECT_EQ(S_OK, found->get_Oid(&foundOid));
    EXPECT_EQ(oid, foundOid);

    EXPECT_EQ(S_OK, app->Logon(nullptr));
    // The old collection works again after a new Logon, without being fetched anew, and counts the
    // one saved contact.
    EXPECT_EQ(S_OK, items->get_Count(&count));
    EXPECT_EQ(1, count);
}

TEST_F(PimActivation, DefaultFoldersAndItemKinds)
{
    ComRef<IPOutlookApp2> app = LoggedOn();
    ASSERT_TRUE(app);
    // Pairs each default folder with the kind of item it holds and the interface such an item
    // answers.
    const struct {
        int folder;
        int kind;
        const IID *iid;
    } kinds[] = {
        {PIM_FOLDER_CALENDAR, PIM_ITEM_APPOINTMENT, &IID_IAppointment},
        {PIM_FOLDER_CONTACTS, PIM_ITEM_CONTACT, &IID_IContact},
        {PIM_FOLDER_TASKS, PIM_ITEM_TASK, &IID_ITask},
    };
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.folder);
        ComRef<IFolder> folder;
        ASSERT_EQ(S_OK, app->GetDefaultFolder(k.folder, folder.Out()));
        int kind = 0;
        EXPECT_EQ(S_OK, folder->get_DefaultItemType(&kind));
        EXPECT_EQ(k.kind, kind);

        ComRef<IDispatch> item;
        ASSERT_EQ(S_OK, app->CreateItem(k.kind, item.Out()));
        // One object answers its typed interface, IDispatch, IUnknown and IItem.
        ComRef<IUnknown> typed = item.As<IUnknown>(*k.iid);
        ComRef<IItem> props = item.As<IItem>(IID_IItem);
        ASSERT_TRUE(typed);
        ASSERT_TRUE(props);
        EXPECT_EQ(static_cast<IUnknown *>(item.Get()), typed.Get());
        // IItem may lie at another address than IDispatch, so the way back is tested instead of
        // comparing the two pointers.
        EXPECT_EQ(item.Get(), props.As<IDispatch>(IID_IDispatch).Get());
        // By COM's identity rule, IUnknown must be the same pointer whichever interface is asked
        // for it.
        EXPECT_EQ(item.As<IUnknown>(IID_IUnknown).Get(), props.As<IUnknown>(IID_IUnknown).Get());
        for (const auto &other : kinds) {
            if (other.iid != k.iid) {
                // An item must refuse the typed interfaces of the two other kinds, since a caller
                // may tell the kind by which one is answered.
                EXPECT_FALSE(item.As<IUnknown>(*other.iid));
            }
        }
        LONG oid = -1;
        EXPECT_EQ(S_OK, props->get_Oid(&oid));
        // Oid 0 marks an item that isn't in the store, so there is nothing to delete either.
        EXPECT_EQ(0, oid) << "not saved yet";
        EXPECT_EQ(E_FAIL, props->Delete());
    }
    for (int folder : {0, 6, 11, 12, 14, -1}) {
        ComRef<IFolder> none;
        // An unknown id must fail and also leave the out pointer empty.
        EXPECT_TRUE(FAILED(app->GetDefaultFolder(folder, none.Out()))) << folder;
        EXPECT_FALSE(none);
    }
    for (int kind : {0, 4, 7}) {
        ComRef<IDispatch> none;
        EXPECT_TRUE(FAILED(app->CreateItem(kind, none.Out()))) << kind;
        EXPECT_FALSE(none);
    }
}

}  // namespace
