/*
 * Checks how module lookups answer for the modules the platform itself provides, and what hiding a
 * name does to any lookup. Handles come from the load and get-handle calls, and exports are
 * compared with the address of the function linked into the test, so a match proves that the same
 * function is reached. The last test also needs the fixture's module path and journal. Its hidden
 * names are process-wide state, which the fixture clears before and after each test.
 */
#include <vector>

#include "LoaderFixture.h"

TEST_F(LoaderTest, CoreModuleServesThePlatformsOwnExportsByName)
{
    HMODULE core = LoadLibraryW(u"coredll.dll");
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(GetModuleHandleW(u"\\Windows\\COREDLL.DLL"), core);
    EXPECT_EQ(ProcAs<DWORD (*)()>(GetProcAddressW(core, u"GetLastError")), &GetLastError);
    EXPECT_EQ(ProcAs<HMODULE (*)(LPCWSTR)>(GetProcAddressA(core, "LoadLibraryW")), &LoadLibraryW);
    // Names of the C library underneath are not the platform's.
    SetLastError(0);
    EXPECT_EQ(GetProcAddressW(core, u"pthread_create"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));

    // The platform's modules stay loaded whatever the count.
    EXPECT_TRUE(FreeLibrary(core));
    // The test loaded the module once, so this second release goes past its own count and must
    // still succeed.
    EXPECT_TRUE(FreeLibrary(core));
    EXPECT_EQ(GetModuleHandleW(u"coredll.dll"), core);
    EXPECT_EQ(ProcAs<DWORD (*)()>(GetProcAddressW(core, u"GetLastError")), &GetLastError);
}

TEST_F(LoaderTest, ShellModuleServesItsCallsByOrdinalAndName)
{
    HMODULE shell = LoadLibraryW(u"AygShell.dll");
    ASSERT_NE(shell, nullptr);
    EXPECT_NE(shell, GetModuleHandleW(u"coredll.dll"));
    struct Entry {
        DWORD ordinal;
        const char *name;
        void *function;
    };
    const std::vector<Entry> entries = {
        {350, "FileDrmIsDRM", reinterpret_cast<void *>(&FileDrmIsDRM)},
        {351, "FileDrmCreateFile", reinterpret_cast<void *>(&FileDrmCreateFile)},
        {352, "FileDrmCreateForwardableContent", reinterpret_cast<void *>(&FileDrmCreateForwardableContent)},
        {356, "FileDrmHandleError", reinterpret_cast<void *>(&FileDrmHandleError)},
        {359, "FileDrmVerifyRights", reinterpret_cast<void *>(&FileDrmVerifyRights)},
        {360, "FileDrmCommitRights", reinterpret_cast<void *>(&FileDrmCommitRights)},
        {362, "FileDrmStoreContent", reinterpret_cast<void *>(&FileDrmStoreContent)},
        {339, "RegistryNotifyWindow", reinterpret_cast<void *>(&RegistryNotifyWindow)},
        {341, "RegistryCloseNotification", reinterpret_cast<void *>(&RegistryCloseNotification)},
        {355, "FileDrmShowLicenseInfo", reinterpret_cast<void *>(&FileDrmShowLicenseInfo)},
        {392, "SHCameraCapture", reinterpret_cast<void *>(&SHCameraCapture)},
    };
    for (const Entry &e : entries) {
        // An ordinal travels in the name argument as a bare pointer value, so 350 becomes the
        // pointer 350 and no string is read.
        EXPECT_EQ(ProcAs<void *>(GetProcAddressW(shell, reinterpret_cast<LPCWSTR>(uintptr_t(e.ordinal)))), e.function)
            << e.ordinal;
        EXPECT_EQ(ProcAs<void *>(GetProcAddressA(shell, e.name)), e.function) << e.name;
    }
    // Only its own table: neither other ordinals nor the platform's other exports.
    for (LPCWSTR name : {reinterpret_cast<LPCWSTR>(353), static_cast<LPCWSTR>(u"GetLastError")}) {
        // The error is cleared first, so that the code checked below can only come from this
        // lookup.
        SetLastError(0);
        EXPECT_EQ(GetProcAddressW(shell, name), nullptr);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
    }
    FreeLibrary(shell);
}

TEST_F(LoaderTest, HiddenNamesFailWhereverTheyWouldHaveBeenFound)
{
    std::string folder = Folder("modules");
    WriteHostFile(folder + "/holmet.dll.res", ResImage("image"));
    UseModulePath(folder + ":" + LibFolder() + "/loader_subst");
    HMODULE core = GetModuleHandleW(u"coredll.dll");
    ASSERT_NE(core, nullptr);

    Test_HideModule(u"coredll.dll");
    // Hidden with a folder and asked for below by bare name, so the match must ignore both the
    // folder and the case.
    Test_HideModule(u"\\Windows\\LoaderTest.dll");
    Test_HideModule(u"HOLMET.DLL");
    Test_HideModule(u"Platform.dll");
    const std::vector<LPCWSTR> hidden = {u"coredll.dll", u"CoreDll.dll", u"LoaderTest.dll", u"Platform.dll"};
    for (LPCWSTR name : hidden) {
        SetLastError(0);
        EXPECT_EQ(LoadLibraryW(name), nullptr);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
        SetLastError(0);
        EXPECT_EQ(GetModuleHandleW(name), nullptr);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    }
    SetLastError(0);
    EXPECT_EQ(LoadLibraryExW(u"Holmet.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    // An empty journal shows that the test library's DllMain never ran: the name was refused
    // before its code was attached.
    EXPECT_EQ(Journal(), "");
    // Other names are untouched.
    EXPECT_NE(GetModuleHandleW(u"aygshell.dll"), nullptr);

    Test_HideModule(nullptr);
    // Hiding did not unload the module, so the handle taken before it comes back unchanged.
    EXPECT_EQ(LoadLibraryW(u"coredll.dll"), core);
    FreeLibrary(core);
    HMODULE image = LoadLibraryExW(u"Holmet.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    EXPECT_NE(image, nullptr);
    FreeLibrary(image);
}
