// The shared application: created with the first object, counted by every
// initialised object and every copy of one, logged off and COM given back
// with the last.
#include "PoomTestSupport.h"

namespace {

// A thread's first initialisation answers S_OK, every later one S_FALSE.
bool ComInitialisedHere()
{
    HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    CoUninitialize();
    return hr == S_FALSE;
}

bool LoggedOn(IPOutlookApp2 *app)
{
    ComRef<IFolder> folder;
    return SUCCEEDED(app->GetDefaultFolder(PIM_FOLDER_CONTACTS, folder.Out())) && folder;
}

// The shared application, with a reference of the test's own so that it can
// still be asked after the objects let it go.
ComRef<IPOutlookApp2> HoldSharedApp()
{
    ComRef<IPOutlookApp2> app(QVR_Poom::GetOutlookApp());
    if (app)
        app->AddRef();
    return app;
}

class PoomLifetimeTest : public DeviceTest {};

}  // namespace

TEST_F(PoomLifetimeTest, FailedInitialisationCountsMinusOneAndGivesEverythingBack)
{
    EXPECT_EQ(-1, QVR_Poom(POOM_CONTACTS).Count()) << "never initialised";
    {
        // No folder 0 exists; the object still holds the application it took.
        QVR_Poom unknown(static_cast<poom_type>(3));
        EXPECT_EQ(0, unknown.Initialize());
        EXPECT_EQ(-1, unknown.Count());
        EXPECT_TRUE(ComInitialisedHere());
    }
    EXPECT_FALSE(ComInitialisedHere());

    // Without the store's class registration no application can be made.
    HKEY classes = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{05058F23-20BE-11D2-8F18-0000F87A4335}", 0,
                                           KEY_ALL_ACCESS, &classes));
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyW(classes, u"InprocServer32"));
    RegCloseKey(classes);
    QVR_Poom contacts(POOM_CONTACTS);
    EXPECT_EQ(0, contacts.Initialize());
    EXPECT_EQ(-1, contacts.Count());
    EXPECT_EQ(nullptr, QVR_Poom::GetOutlookApp());
    EXPECT_FALSE(ComInitialisedHere());
}

TEST_F(PoomLifetimeTest, ApplicationLivesUntilTheLastObjectCopiesIncluded)
{
    QVR_Poom contacts(POOM_CONTACTS);
    ASSERT_EQ(1, contacts.Initialize());
    EXPECT_EQ(0, contacts.Count());
    ComRef<IPOutlookApp2> app = HoldSharedApp();
    ASSERT_TRUE(app);
    {
        QVR_Poom copy(contacts);
        QVR_Poom assigned(POOM_TASKS);
        ASSERT_EQ(1, assigned.Initialize());
        // Gives back the task folder and its own count, takes its own on the contacts.
        assigned = contacts;
        EXPECT_EQ(POOM_CONTACTS, assigned.Type());
        assigned = assigned;

        contacts.UnInitialize();
        contacts.UnInitialize();
        QVR_Poom idle(POOM_APPOINTMENTS);
        idle.UnInitialize();
        EXPECT_EQ(-1, contacts.Count());
        EXPECT_EQ(0, copy.Count());
        EXPECT_TRUE(LoggedOn(app.Get()));

        copy.UnInitialize();
        EXPECT_EQ(0, assigned.Count());
        EXPECT_TRUE(LoggedOn(app.Get()));
        EXPECT_TRUE(ComInitialisedHere());
    }
    EXPECT_FALSE(LoggedOn(app.Get()));
    EXPECT_FALSE(ComInitialisedHere());
    app.Reset();

    // The next object starts a new application.
    QVR_Poom again(POOM_APPOINTMENTS);
    EXPECT_EQ(1, again.Initialize());
    EXPECT_EQ(0, again.Count());
}

TEST_F(PoomLifetimeTest, AssigningOverTheLastHolderKeepsTheApplication)
{
    QVR_Poom tasks(POOM_TASKS);
    ASSERT_EQ(1, tasks.Initialize());
    ComRef<IPOutlookApp2> app = HoldSharedApp();
    ASSERT_TRUE(app);
    QVR_Poom other(POOM_APPOINTMENTS);
    {
        QVR_Poom copy(tasks);
        tasks.UnInitialize();
        // The copy is now the only holder; assigning it to itself through
        // another object must not drop the count to zero on the way.
        other = copy;
        copy = other;
        EXPECT_EQ(0, copy.Count());
    }
    EXPECT_TRUE(LoggedOn(app.Get()));
    EXPECT_EQ(0, other.Count());
    other.UnInitialize();
    EXPECT_FALSE(LoggedOn(app.Get()));
    EXPECT_FALSE(ComInitialisedHere());
}
