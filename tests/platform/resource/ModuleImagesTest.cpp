// Which modules carry an image: code modules with one beside their library,
// data-file modules (which are nothing else), and never a name without one.
#include <string>

#include "ResourceFixture.h"

namespace {

// The loader test library's DllMain journals its calls in the environment.
std::string Journal()
{
    const char *journal = std::getenv("LOADERTEST_JOURNAL");
    return journal ? journal : "";
}

}  // namespace

class ModuleImageTest : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        unsetenv("LOADERTEST_JOURNAL");
        // The test library with holmet's image beside it.
        folder = Folder("withimage");
        std::filesystem::create_symlink(std::string(TESSALY_LIB_DIR) + "/libloadertest.so",
                                        folder + "/libloadertest.so");
        WriteHostFile(folder + "/loadertest.dll.res", LibImage("holmet.dll.res"));
        UseModulePath(folder);
    }
    void TearDown() override
    {
        unsetenv("LOADERTEST_JOURNAL");
        ResourceTest::TearDown();
    }

    std::string folder;
};

TEST_F(ModuleImageTest, CodeModuleCarriesTheImageBesideIt)
{
    HMODULE module = LoadLibraryW(u"LoaderTest.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(Journal().substr(0, 1), "A");
    EXPECT_NE(GetProcAddressW(module, u"LoaderTest_Identity"), nullptr);
    EXPECT_EQ(ResourceData(module, MAKEINTRESOURCEW(IDB_TEST), RT_BITMAP),
              ArtFile("test_bitmap.bmp").substr(14));
    FreeLibrary(module);
}

TEST_F(ModuleImageTest, CodeModuleWithAMalformedImageLoadsWithoutResources)
{
    WriteHostFile(folder + "/loadertest.dll.res", "not an image");
    HMODULE module = LoadLibraryW(u"LoaderTest.dll");
    ASSERT_NE(module, nullptr);
    SetLastError(0);
    EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(IDB_TEST), RT_BITMAP), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_DATA_NOT_FOUND));
    EXPECT_EQ(Module_GetResourceImage(module, nullptr), nullptr);
    FreeLibrary(module);
}

TEST_F(ModuleImageTest, DataFileLoadTakesTheImageAndRunsNothing)
{
    DataFile data(u"LoaderTest.dll");
    ASSERT_NE(data.Get(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data.Get()) & 1, 1u);
    EXPECT_EQ(ResourceData(data.Get(), MAKEINTRESOURCEW(IDB_TEST), RT_BITMAP),
              ArtFile("test_bitmap.bmp").substr(14));
    SetLastError(0);
    EXPECT_EQ(GetProcAddressW(data.Get(), u"LoaderTest_Identity"), nullptr);
    EXPECT_NE(GetLastError(), 0u);
    EXPECT_EQ(GetProcAddressW(data.Get(), reinterpret_cast<LPCWSTR>(1)), nullptr);
    EXPECT_EQ(Journal(), "");
    EXPECT_EQ(GetModuleHandleW(u"LoaderTest.dll"), nullptr);
}

TEST_F(ModuleImageTest, DataFileLoadOfANameWithoutImageFails)
{
    std::filesystem::remove(folder + "/loadertest.dll.res");
    for (LPCWSTR name : {u"LoaderTest.dll", u"Nowhere.dll", u"\\Windows\\Nowhere.dll"}) {
        SetLastError(0);
        EXPECT_EQ(LoadLibraryExW(name, nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    }
    EXPECT_EQ(Journal(), "");
    EXPECT_EQ(GetModuleHandleW(u"LoaderTest.dll"), nullptr);
}

// A customisation library a user put on the device can change while it is
// loaded; its resources still read as they were when it was loaded.
TEST_F(ResourceTest, DeviceFileModuleReadsAfterItsFileIsCut)
{
    device.WriteFile("Windows/Custom.dll", LibImage("holmet.dll.res"));
    DataFile data(u"\\Windows\\Custom.dll");
    ASSERT_NE(data.Get(), nullptr);
    std::filesystem::resize_file(device.Host("Windows/Custom.dll"), 0);
    EXPECT_EQ(ResourceData(data.Get(), MAKEINTRESOURCEW(IDB_TEST), RT_BITMAP),
              ArtFile("test_bitmap.bmp").substr(14));
}
