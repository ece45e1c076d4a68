// Database volumes: the registry and the contacts store listed while open,
// unmounting moves the write-ahead log into the file, and the database opens
// again on its next use with what was handed out still good.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/comref.h"
#include "platform/testing.h"
#include "platform/windows.h"
#include "support/TestDevice.h"

namespace {

// Runs the volume calls against two live databases, the registry and the contacts store, and
// measures their write-ahead logs in the device folder through the host file system. The helpers
// walk the volume list, look a GUID up by name and size a log; the tests write data so that the
// log holds something, unmount, then go on with a key or object obtained earlier. Order matters
// after an unmount: the next registry or contacts call opens the database and lists it again, so
// log size and listing are checked before any such call.
struct Volume {
    CEGUID guid;
    std::u16string name;
};

std::vector<Volume> ListVolumes()
{
    std::vector<Volume> found;
    CEGUID guid;
    // The invalid GUID asks for the first volume. A successful call overwrites it with the volume
    // found, and passing that back in asks for the next.
    CREATE_INVALIDGUID(&guid);
    WCHAR name[256];
    while (CeEnumDBVolumes(&guid, name, 256))
        found.push_back({guid, name});
    // The loop stops on any failure, so the error code has to show that the list ran out and that
    // the call did not fail for another reason.
    EXPECT_EQ(DWORD(ERROR_NO_MORE_ITEMS), GetLastError());
    return found;
}

// The first listed volume of that name; Data1 stays 0 when there is none.
CEGUID FindVolume(const char16_t *name)
{
    for (const Volume &v : ListVolumes())
        if (v.name == name)
            return v.guid;
    return {};
}

bool IsListed(const char16_t *name)
{
    // Relies on FindVolume returning a zeroed GUID when nothing matches.
    return FindVolume(name).Data1 != 0;
}

// Size of the database's write-ahead log in the device folder; 0 when gone.
std::uintmax_t LogSize(const char *database)
{
    std::error_code error;
    // The error_code overload reports a missing file without throwing. A missing log and an empty
    // one therefore both give 0.
    std::uintmax_t size = std::filesystem::file_size(Test_GetDevice() + "/" + database + "-wal", error);
    return error ? 0 : size;
}

class DbVolumes : public DeviceTest {
protected:
    // COM is up before the test body runs and goes down after it, so ComRef locals of a test are
    // released while COM is still initialised.
    DbVolumes() { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
    ~DbVolumes() override { CoUninitialize(); }
};

DWORD ReadDword(HKEY key, const char16_t *name)
{
    DWORD value = 0, type = 0, size = sizeof(value);
    // size goes in as the room available, four bytes. A failed read is reported here and normally
    // leaves 0, which differs from the 7 and 8 the callers expect.
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE *>(&value), &size));
    return value;
}

TEST_F(DbVolumes, RegistryFlushesOnUnmountAndComesBackWithItsKeys)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\Software\\VolumeTest", 0, nullptr, 0, 0,
                                             nullptr, &key, &disposition));
    DWORD seven = 7;
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, u"First", 0, REG_DWORD, reinterpret_cast<BYTE *>(&seven), 4));
    CEGUID guid = FindVolume(u"\\registry.db");
    ASSERT_NE(0u, guid.Data1);
    // Without a filled log here, the zero size after the unmount would prove nothing.
    ASSERT_GT(LogSize("registry.db"), 0u);

    ASSERT_TRUE(CeUnmountDBVol(&guid));
    EXPECT_EQ(0u, LogSize("registry.db"));
    EXPECT_FALSE(IsListed(u"\\registry.db"));
    // Listing volumes did not reopen the registry, so the same GUID now names nothing mounted and
    // is refused.
    EXPECT_FALSE(CeUnmountDBVol(&guid));
    EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), GetLastError());

    // The key opened before the unmount still reads and writes.
    EXPECT_EQ(7u, ReadDword(key, u"First"));
    EXPECT_TRUE(IsListed(u"\\registry.db"));
    DWORD eight = 8;
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExW(key, u"Second", 0, REG_DWORD, reinterpret_cast<BYTE *>(&eight), 4));
    EXPECT_EQ(8u, ReadDword(key, u"Second"));
    RegCloseKey(key);
}

TEST_F(DbVolumes, ContactsStoreFlushesOnUnmountAndItsApplicationGoesOn)
{
    ComRef<IPOutlookApp2> app;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_PimApplication, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2,
                                     app.OutVoid()));
    ASSERT_EQ(S_OK, app->Logon(nullptr));
    ComRef<IDispatch> item;
    ASSERT_EQ(S_OK, app->CreateItem(PIM_ITEM_CONTACT, item.Out()));
    ComRef<IContact> contact = item.As<IContact>(IID_IContact);
    ASSERT_TRUE(contact);
    ASSERT_EQ(S_OK, contact->put_FileAs(Bstr(u"Ana")));
    ASSERT_EQ(S_OK, contact->Save());
    LONG oid = 0;
    ASSERT_EQ(S_OK, contact->get_Oid(&oid));
    CEGUID guid = FindVolume(u"\\pim.db");
    ASSERT_NE(0u, guid.Data1);
    ASSERT_GT(LogSize("pim.db"), 0u);

    ASSERT_TRUE(CeUnmountDBVol(&guid));
    EXPECT_EQ(0u, LogSize("pim.db"));
    EXPECT_FALSE(IsListed(u"\\pim.db"));

    ComRef<IDispatch> again;
    // The app object is the one from before the unmount, with no second Logon, and the oid it
    // saved then must still find the contact.
    ASSERT_EQ(S_OK, app->GetItemFromOid(oid, again.Out()));
    ComRef<IContact> reread = again.As<IContact>(IID_IContact);
    ASSERT_TRUE(reread);
    Bstr fileAs;
    EXPECT_EQ(S_OK, reread->get_FileAs(fileAs.Out()));
    EXPECT_EQ(u"Ana", fileAs.Text());
    EXPECT_TRUE(IsListed(u"\\pim.db"));
}

TEST_F(DbVolumes, ContactsVolumeLeavesWithItsApplication)
{
    {
        // The inner scope releases the application before the last check; Logoff has to come
        // first, while the object still exists.
        ComRef<IPOutlookApp2> app;
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_PimApplication, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2,
                                         app.OutVoid()));
        ASSERT_EQ(S_OK, app->Logon(nullptr));
        EXPECT_TRUE(IsListed(u"\\pim.db"));
        EXPECT_EQ(S_OK, app->Logoff());
    }
    EXPECT_FALSE(IsListed(u"\\pim.db"));
}

TEST_F(DbVolumes, RefusesWhatItCannotServe)
{
    RegFlushKey(HKEY_LOCAL_MACHINE);  // the registry is open
    WCHAR name[256];
    CEGUID guid;
    CREATE_INVALIDGUID(&guid);
    EXPECT_FALSE(CeEnumDBVolumes(nullptr, name, 256));
    EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), GetLastError());
    EXPECT_FALSE(CeEnumDBVolumes(&guid, nullptr, 256));
    EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), GetLastError());

    // Too small for the name and its terminator: the GUID stays where it was.
    ASSERT_TRUE(CeEnumDBVolumes(&guid, name, 256));
    CEGUID first = guid;
    // The length leaves out the terminator, so it is one short. If the first name is \registry.db,
    // 12 characters, room for 12 fails and room for 13 succeeds.
    DWORD length = DWORD(std::u16string(name).size());
    CREATE_INVALIDGUID(&guid);
    EXPECT_FALSE(CeEnumDBVolumes(&guid, name, length));
    EXPECT_EQ(DWORD(ERROR_INSUFFICIENT_BUFFER), GetLastError());
    EXPECT_EQ(0xFFFFFFFFu, guid.Data1);
    EXPECT_TRUE(CeEnumDBVolumes(&guid, name, length + 1));
    EXPECT_EQ(first.Data1, guid.Data1);

    // Neither the invalid GUID that starts a listing nor one that a listing returned.
    CEGUID foreign = {1, 2, 3, 4};
    EXPECT_FALSE(CeEnumDBVolumes(&foreign, name, 256));
    EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), GetLastError());
    EXPECT_FALSE(CeUnmountDBVol(&foreign));
    EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), GetLastError());
    // Valid as the start of a listing, but it names no volume to unmount.
    CEGUID invalid;
    CREATE_INVALIDGUID(&invalid);
    EXPECT_FALSE(CeUnmountDBVol(&invalid));
    EXPECT_FALSE(CeUnmountDBVol(nullptr));
}

}  // namespace
