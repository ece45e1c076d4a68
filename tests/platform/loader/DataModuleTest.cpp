/*
 * Checks modules loaded as data, where a resource image is mapped and no library code runs. Tests
 * write image files into folders on the module path or onto the test device, load them by module
 * name, and compare the mapped bytes with what was written. The text inside an image tells which
 * file was chosen. Loads are counted as for code modules, so the image must stay readable until
 * the last free.
 */
#include <vector>

#include "LoaderFixture.h"

namespace {

// Copies the image, so the string remains usable after the module is freed. The marker keeps a
// missing image apart from an empty one.
std::string DataImage(HMODULE module)
{
    size_t size = 0;
    const BYTE *image = Module_GetDataImage(module, &size);
    return image ? std::string(reinterpret_cast<const char *>(image), size) : std::string("<none>");
}

HMODULE LoadData(LPCWSTR name)
{
    return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

}  // namespace

TEST_F(LoaderTest, DataFileModuleMapsTheResourceImageOfItsName)
{
    std::string folder = Folder("modules");
    // Each image contains its own file name, so mapping the wrong file shows in the comparison.
    // The files are in lower case, while the modules are asked for in mixed case.
    for (const char *file : {"holmet.dll.res", "holmet_480x640.dll.res", "corvane.dll.0409.mui.res"})
        WriteHostFile(folder + "/" + file, ResImage(std::string("image of ") + file));
    UseModulePath(folder);

    struct Case {
        LPCWSTR name;
        const char *file;
    };
    const std::vector<Case> cases = {
        {u"Holmet.dll", "holmet.dll.res"},
        {u"\\Windows\\HOLMET.DLL", "holmet.dll.res"},
        {u"Holmet_480x640.dll", "holmet_480x640.dll.res"},
        {u"Corvane.dll.0409.mui", "corvane.dll.0409.mui.res"},
    };
    for (const Case &c : cases) {
        HMODULE module = LoadData(c.name);
        ASSERT_NE(module, nullptr) << c.file;
        // Data handles are marked by their lowest bit, so the handle value is not the address of
        // the image; that comes from Module_GetDataImage.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(module) & 1, 1u) << c.file;
        EXPECT_EQ(DataImage(module), ResImage(std::string("image of ") + c.file));
        // Both calls must return the same mapping, and the size may be left out by passing null.
        EXPECT_EQ(Module_GetResourceImage(module, nullptr), Module_GetDataImage(module, nullptr));
        // Data is never code.
        SetLastError(0);
        EXPECT_EQ(GetProcAddressW(module, u"DllMain"), nullptr);
        EXPECT_NE(GetLastError(), 0u);
        EXPECT_EQ(GetProcAddressW(module, reinterpret_cast<LPCWSTR>(1)), nullptr);
        EXPECT_TRUE(FreeLibrary(module));
    }
}

TEST_F(LoaderTest, DataFileModuleIsCountedAndUnmappedAtTheLastFree)
{
    std::string first = Folder("first");
    std::string second = Folder("second");
    WriteHostFile(first + "/holmet.dll.res", ResImage("first"));
    WriteHostFile(second + "/holmet.dll.res", ResImage("second"));
    // Both folders have a file of this name, and the earlier folder wins.
    UseModulePath(first + ":" + second);

    HMODULE module = LoadData(u"Holmet.dll");
    ASSERT_NE(module, nullptr);
    // Another spelling gives the same handle and a second load, so the image must survive the
    // first of the two frees.
    EXPECT_EQ(LoadData(u"holmet.dll"), module);
    EXPECT_EQ(DataImage(module), ResImage("first"));
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(DataImage(module), ResImage("first"));
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(Module_GetDataImage(module, nullptr), nullptr);
    SetLastError(0);
    EXPECT_FALSE(FreeLibrary(module));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

    // The new path has to take effect after the unload; a mapping kept from before would still
    // read "first".
    UseModulePath(second);
    module = LoadData(u"Holmet.dll");
    EXPECT_EQ(DataImage(module), ResImage("second"));
    FreeLibrary(module);
}

TEST_F(LoaderTest, DataFileLoadOfALibraryWithoutImageFailsAndRunsNothing)
{
    SetLastError(0);
    EXPECT_EQ(LoadData(u"LoaderTest.dll"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    // The library exists as code, so an empty journal shows that the failed load did not run its
    // DllMain.
    EXPECT_EQ(Journal(), "");
    // Not even opened by the dynamic linker.
    EXPECT_EQ(GetModuleHandleW(u"LoaderTest.dll"), nullptr);
}

TEST_F(LoaderTest, DataFileModuleFallsBackToADeviceFile)
{
    device.WriteFile("Windows/Custom.dll", ResImage("custom"));
    // Writing a file inside it makes Folder.dll a directory, which the load must refuse although
    // the name exists.
    device.WriteFile("My Documents/Folder.dll/inside", "x");
    device.WriteFile("empty.res", "");

    HMODULE module = LoadData(u"\\windows\\CUSTOM.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(DataImage(module), ResImage("custom"));
    FreeLibrary(module);

    // A file that is there but is no image.
    SetLastError(0);
    EXPECT_EQ(LoadData(u"\\empty.res"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_FORMAT));

    // A directory, a path with "..", and a file that does not exist. The second would lead to the
    // existing Custom.dll if it were resolved, yet it is reported as not found.
    const std::vector<LPCWSTR> refused = {u"\\My Documents\\Folder.dll", u"\\Windows\\..\\Windows\\Custom.dll",
                                          u"\\Windows\\Other.dll"};
    for (LPCWSTR name : refused) {
        SetLastError(0);
        EXPECT_EQ(LoadData(name), nullptr);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    }
}

TEST_F(LoaderTest, LoadLibraryExRefusesAReservedHandle)
{
    // Any non-null pointer will do. The module named is a platform one that can be found, so the
    // refusal comes from the argument.
    int reserved = 0;
    SetLastError(0);
    EXPECT_EQ(LoadLibraryExW(u"coredll.dll", &reserved, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}
