// Initialisation counts and activation of a registered in-process server.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/com_modules/ComTestServer.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "support/TestDevice.h"

namespace {

// Keeps this thread initialised for one test.
class ComScope {
public:
    ComScope() { EXPECT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))); }
    ~ComScope() { CoUninitialize(); }
    ComScope(const ComScope &) = delete;
    ComScope &operator=(const ComScope &) = delete;
};

// Writes the module name as the unnamed value of CLSID\{guid}\InprocServer32 under
// HKEY_CLASSES_ROOT, where activation looks for an in-process server. An ASSERT that fails here
// returns from this helper alone, so the calling test still runs on.
void Register(REFCLSID clsid, const std::u16string &module)
{
    WCHAR text[GUID_STRING_CHARS];
    StringFromGUID2(clsid, text, GUID_STRING_CHARS);
    std::u16string path = u"CLSID\\" + std::u16string(text) + u"\\InprocServer32";
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &key, nullptr));
    // The size is in bytes and takes in the terminator: "comtestserver.dll" has 17 characters, so
    // (17 + 1) * 2 = 36 bytes are stored.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(module.c_str()),
                                            DWORD((module.size() + 1) * sizeof(WCHAR))));
    RegCloseKey(key);
}

// GetModuleHandleW takes no reference on the module, so asking does not itself keep the server
// loaded.
bool ServerLoaded()
{
    return GetModuleHandleW(COMTEST_MODULE) != nullptr;
}

class ComActivation : public DeviceTest {};

TEST(ComInit, CountsPerThread)
{
    EXPECT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    // A repeated call is expected to succeed with S_FALSE even when it names another apartment
    // model. It still raises the count, so it needs its own CoUninitialize.
    EXPECT_EQ(S_FALSE, CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    HRESULT other = E_FAIL;
    // The new thread starts from its own count of zero and gets S_OK while this thread stands at
    // two. The join must come before other is read, since the lambda writes it by reference.
    std::thread([&] {
        other = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        CoUninitialize();
    }).join();
    EXPECT_EQ(S_OK, other);
    CoUninitialize();
    // One of the two initialisations was undone just above, so the count goes from 1 back to 2 and
    // the answer is S_FALSE. The two calls that follow bring it to 0, which is why the next
    // initialisation gives S_OK again.
    EXPECT_EQ(S_FALSE, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    CoUninitialize();
}

TEST_F(ComActivation, NeedsAnInitialisedThread)
{
    // The class is registered properly, so the missing CoInitializeEx is the one reason left for
    // the creation to fail.
    Register(CLSID_ComTestThing, COMTEST_MODULE);
    // The pointer starts as its own address, a value that is not null, so the later null check
    // proves that the failing call cleared it.
    void *out = &out;
    EXPECT_EQ(CO_E_NOTINITIALIZED, CoCreateInstance(CLSID_ComTestThing, nullptr, CLSCTX_INPROC_SERVER,
                                                    IID_IComTestThing, &out));
    EXPECT_EQ(nullptr, out);
}

TEST_F(ComActivation, UnregisteredClassOrBadEntryFails)
{
    ComScope com;
    void *out = &out;
    EXPECT_EQ(REGDB_E_CLASSNOTREG,
              CoCreateInstance(CLSID_ComTestThing, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out));
    EXPECT_EQ(nullptr, out);

    // Registered to the module, which does not serve it.
    Register(IID_IStream, COMTEST_MODULE);
    // The module loads, but its DllGetClassObject accepts no class other than CLSID_ComTestThing,
    // and its error reaches the caller unchanged. Interface IDs stand in as class IDs here because
    // any GUID can be registered.
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE,
              CoCreateInstance(IID_IStream, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out));
    Register(IID_IDispatch, u"nosuchserver.dll");
    // A registered module that cannot be found has an error of its own, apart from that of an
    // unregistered class.
    EXPECT_EQ(CO_E_DLLNOTFOUND, CoCreateInstance(IID_IDispatch, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out));
    // An entry with an empty module name is expected to count as no registration at all.
    Register(IID_IDataObject, u"");
    EXPECT_EQ(REGDB_E_CLASSNOTREG,
              CoCreateInstance(IID_IDataObject, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out));
    // The IStream attempt loaded the test server and left no object in it, so it can be let go
    // before the scope ends.
    CoFreeUnusedLibraries();
}

TEST_F(ComActivation, CreatesReleasesAndUnloadsTheServer)
{
    ComScope com;
    Register(CLSID_ComTestThing, COMTEST_MODULE);
    IComTestThing *thing = nullptr;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_ComTestThing, nullptr, CLSCTX_INPROC_SERVER, IID_IComTestThing,
                                     reinterpret_cast<void **>(&thing)));
    ASSERT_NE(nullptr, thing);
    EXPECT_EQ(42, thing->Answer());
    EXPECT_TRUE(ServerLoaded());

    // A server with a live object stays.
    CoFreeUnusedLibraries();
    EXPECT_TRUE(ServerLoaded());
    // Zero shows that creation handed over exactly one reference: the factory's own one was given
    // back inside CreateInstance.
    EXPECT_EQ(0u, thing->Release());
    // The last Release does not unload the module; that waits for CoFreeUnusedLibraries, which
    // asks DllCanUnloadNow.
    EXPECT_TRUE(ServerLoaded());
    CoFreeUnusedLibraries();
    EXPECT_FALSE(ServerLoaded());
}

TEST_F(ComActivation, LocalServerIsServedInProcessAndInterfacesAreChecked)
{
    ComScope com;
    Register(CLSID_ComTestThing, COMTEST_MODULE);
    IUnknown *unknown = nullptr;
    // Only an InprocServer32 entry exists, yet a request for a local server is expected to be met
    // from it.
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_ComTestThing, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                     reinterpret_cast<void **>(&unknown)));
    void *out = &out;
    EXPECT_EQ(E_NOINTERFACE, unknown->QueryInterface(IID_IStream, &out));
    EXPECT_EQ(E_NOINTERFACE, CoCreateInstance(CLSID_ComTestThing, nullptr, CLSCTX_ALL, IID_IStream, &out));
    EXPECT_EQ(nullptr, out);
    // A live object is passed as the outer one. The server's factory refuses any outer object
    // before it creates anything.
    EXPECT_EQ(CLASS_E_NOAGGREGATION,
              CoCreateInstance(CLSID_ComTestThing, unknown, CLSCTX_INPROC_SERVER, IID_IUnknown, &out));
    // An in-process handler is another kind of server, so the InprocServer32 entry does not answer
    // for it.
    EXPECT_EQ(REGDB_E_CLASSNOTREG,
              CoCreateInstance(CLSID_ComTestThing, nullptr, CLSCTX_INPROC_HANDLER, IID_IUnknown, &out));
    // Had the refused QueryInterface or the refused aggregation kept a reference on this object,
    // the count would not reach zero here.
    EXPECT_EQ(0u, unknown->Release());
    // Every failed creation released what it made, so the server can go.
    CoFreeUnusedLibraries();
    EXPECT_FALSE(ServerLoaded());
}

}  // namespace
