/*
 * Checks how modules backed by shared libraries are found, counted, initialized and unloaded. The
 * test libraries record each DllMain call in a journal: A for attach or D for detach, followed by
 * the library's identity number, so "A1D1" is one complete life of library 1. Most tests load by
 * name, look at the handle, exports or identity, free what they loaded, and then read the journal.
 * Search folders and a refused attach are set through environment variables, so a test that needs
 * the normal behaviour again clears them between loads.
 */
#include <thread>
#include <vector>

#include "LoaderFixture.h"

namespace {

using IdentityFn = int (*)();
using InstanceFn = HINSTANCE (*)();
using FileNameFn = const WCHAR *(*)();
using TimesFn = int (*)(int);

// Tells which library really backs a module: the regular test library answers 1, the substitute 2.
// A module without the export gives -1, which matches neither.
int Identity(HMODULE module)
{
    auto identity = Proc<IdentityFn>(module, "LoaderTest_Identity");
    return identity ? identity() : -1;
}

}  // namespace

// Two loads share one handle and one attach. The first free leaves the module in place, and the
// second runs the detach, after which the handle is dead and a third free is refused.
TEST_F(LoaderTest, DllMainAttachesOnFirstLoadAndDetachesOnLastFree)
{
    HMODULE module = LoadLibraryW(u"LoaderTest.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(LoadLibraryW(u"LoaderTest.dll"), module);
    EXPECT_EQ(Journal(), "A1");

    // DllMain got the handle LoadLibraryW returns, and could already ask for its name.
    EXPECT_EQ(Proc<InstanceFn>(module, "LoaderTest_Instance")(), module);
    EXPECT_EQ(std::u16string(Proc<FileNameFn>(module, "LoaderTest_FileName")()), u"\\Windows\\LoaderTest.dll");

    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(GetModuleHandleW(u"LoaderTest.dll"), module);
    EXPECT_EQ(Identity(module), 1);
    EXPECT_EQ(Journal(), "A1");

    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(Journal(), "A1D1");
    SetLastError(0);
    EXPECT_EQ(GetModuleHandleW(u"LoaderTest.dll"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    EXPECT_FALSE(FreeLibrary(module));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

// A refused attach is still followed by a detach, so the journal reads "A1D1" although the caller
// never got a handle.
TEST_F(LoaderTest, RefusedAttachFailsTheLoadAndUnloads)
{
    setenv("LOADERTEST_REFUSE", "1", 1);
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(u"LoaderTest.dll"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DLL_INIT_FAILED));
    EXPECT_EQ(Journal(), "A1D1");
    EXPECT_EQ(GetModuleHandleW(u"LoaderTest.dll"), nullptr);

    // With the refusal lifted the same library loads normally, which shows that the failed attempt
    // left nothing behind. The journal grows from "A1D1" to "A1D1A1".
    unsetenv("LOADERTEST_REFUSE");
    HMODULE module = LoadLibraryW(u"LoaderTest.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(Journal(), "A1D1A1");
    FreeLibrary(module);
}

TEST_F(LoaderTest, OrdinalTableAnswersByOrdinalAndByItsNames)
{
    HMODULE module = LoadLibraryW(u"LoaderTest.dll");
    ASSERT_NE(module, nullptr);

    // A small integer in place of the name pointer is an ordinal. Ordinal 10 and the name "Twice"
    // must lead to the same function, through the wide and the narrow call alike.
    auto twice = ProcAs<TimesFn>(GetProcAddressW(module, reinterpret_cast<LPCWSTR>(10)));
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice(7), 14);
    EXPECT_EQ(ProcAs<TimesFn>(GetProcAddressW(module, u"Twice")), twice);
    EXPECT_EQ(Proc<TimesFn>(module, "Twice"), twice);
    EXPECT_EQ(ProcAs<TimesFn>(GetProcAddressA(module, reinterpret_cast<LPCSTR>(10))), twice);
    // Ordinal 11 has no name in the table, so it can be reached by number while "Thrice" is among
    // the failures below.
    auto thrice = ProcAs<TimesFn>(GetProcAddressW(module, reinterpret_cast<LPCWSTR>(11)));
    ASSERT_NE(thrice, nullptr);
    EXPECT_EQ(thrice(7), 21);

    // Unknown ordinals and names, an unnamed entry, and the exports of a
    // library the module uses are not the module's.
    const std::vector<LPCWSTR> missing = {reinterpret_cast<LPCWSTR>(12), reinterpret_cast<LPCWSTR>(0), u"Thrice",
                                          u"GetLastError", u"twice"};
    for (LPCWSTR name : missing) {
        // Reset for each entry so that every failed lookup must set the error itself. Lower-case
        // "twice" fails because export names, unlike module names, are case-sensitive.
        SetLastError(0);
        EXPECT_EQ(GetProcAddressW(module, name), nullptr);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
    }
    FreeLibrary(module);
}

TEST_F(LoaderTest, NamesIgnoreCaseFolderAndDefaultExtension)
{
    HMODULE module = LoadLibraryW(u"LoaderTest.dll");
    ASSERT_NE(module, nullptr);
    const std::vector<LPCWSTR> spellings = {u"LOADERTEST.DLL", u"\\Windows\\loadertest.dll", u"loadertest",
                                            u"/some/folder/LoaderTest.Dll"};
    // Each spelling adds a load, while GetModuleHandleW adds none. After the loop the count is
    // five: the first load and these four.
    for (LPCWSTR name : spellings) {
        EXPECT_EQ(LoadLibraryW(name), module);
        EXPECT_EQ(GetModuleHandleW(name), module);
    }
    EXPECT_EQ(ModuleFileName(module), u"\\Windows\\LoaderTest.dll");
    // Gives back the four loads of the loop. The first one remains, so there is no detach until
    // the last FreeLibrary.
    for (size_t i = 0; i < spellings.size(); ++i)
        FreeLibrary(module);
    EXPECT_EQ(Journal(), "A1");
    FreeLibrary(module);
    EXPECT_EQ(Journal(), "A1D1");
}

TEST_F(LoaderTest, ModulePathPutsAnotherLibraryFirstAtEachLoad)
{
    // The list holds a folder without the library, a blank entry and the folder of the substitute.
    // The search must pass over the first two to reach the third.
    UseModulePath(Folder("empty") + "::" + LibFolder() + "/loader_subst");
    HMODULE module = LoadLibraryW(u"LoaderTest.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(Identity(module), 2);
    FreeLibrary(module);

    // The variable is read at load time, so the next load finds the regular library again. The
    // first module is freed beforehand, which is why "A2D2" is complete before "A1".
    unsetenv("TESSALY_MODULE_PATH");
    module = LoadLibraryW(u"LoaderTest.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(Identity(module), 1);
    FreeLibrary(module);
    EXPECT_EQ(Journal(), "A2D2A1D1");
}

TEST_F(LoaderTest, ModulePathCanReplaceAPlatformModule)
{
    HMODULE platform = GetModuleHandleW(u"coredll.dll");
    ASSERT_NE(platform, nullptr);
    std::string folder = Folder("replacement");
    // The file name is "lib", the module name in lower case without its extension, then ".so".
    // That is how "CoreDll.dll" reaches this link.
    std::filesystem::create_symlink(SubstituteLibrary(), folder + "/libcoredll.so");
    UseModulePath(folder);

    HMODULE replacement = LoadLibraryW(u"CoreDll.dll");
    ASSERT_NE(replacement, nullptr);
    EXPECT_NE(replacement, platform);
    EXPECT_EQ(Identity(replacement), 2);
    // While loaded, the replacement answers to the name in place of the platform module. Once it
    // is freed, the same name gives the platform handle again.
    EXPECT_EQ(GetModuleHandleW(u"coredll.dll"), replacement);
    EXPECT_EQ(ModuleFileName(replacement), u"\\Windows\\CoreDll.dll");

    FreeLibrary(replacement);
    EXPECT_EQ(GetModuleHandleW(u"coredll.dll"), platform);
    EXPECT_EQ(Journal(), "A2D2");
}

TEST_F(LoaderTest, ACodeModuleOfAnotherExtensionIsOneWordWithoutDots)
{
    std::string folder = Folder("encoders");
    std::filesystem::create_symlink(SubstituteLibrary(), folder + "/libamrenc.so");
    UseModulePath(folder);

    // For an extension other than .dll the dots are dropped and the rest is joined: "amr.enc" and
    // "am.r.enc" both become "amrenc", hence libamrenc.so. Plain "amr" gets the default extension
    // instead and finds no library.
    struct Case {
        LPCWSTR name;
        bool found;
    } cases[] = {
        {u"amr.enc", true},
        {u"AMR.ENC", true},
        {u"am.r.enc", true},
        {u"amr", false},  // "amr.dll"
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        HMODULE module = LoadLibraryW(c.name);
        EXPECT_EQ(module != nullptr, c.found) << "case " << i;
        if (module)
            FreeLibrary(module);
    }
}

TEST_F(LoaderTest, CodeModuleMapsItsOwnResourcesBesideItsLibrary)
{
    HMODULE plain = LoadLibraryW(u"LoaderTest.dll");
    ASSERT_NE(plain, nullptr);
    // Starts at 1 so that the check sees the call write 0 when there is no image.
    size_t size = 1;
    EXPECT_EQ(Module_GetResourceImage(plain, &size), nullptr);
    EXPECT_EQ(size, 0u);
    FreeLibrary(plain);

    std::string folder = Folder("withres");
    std::filesystem::create_symlink(SubstituteLibrary(), folder + "/libloadertest.so");
    // The resource file carries the full module name in lower case plus ".res" and lies in the
    // same folder as the library.
    WriteHostFile(folder + "/loadertest.dll.res", ResImage("RES!"));
    UseModulePath(folder);
    HMODULE module = LoadLibraryW(u"LoaderTest.dll");
    ASSERT_NE(module, nullptr);
    const BYTE *image = Module_GetResourceImage(module, &size);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(image), size), ResImage("RES!"));
    // It is a code module all the same: no data image, its code runs.
    EXPECT_EQ(Module_GetDataImage(module, &size), nullptr);
    EXPECT_EQ(Identity(module), 2);
    FreeLibrary(module);
}

TEST_F(LoaderTest, ModuleHandleFindsWhatTheDynamicLinkerLoadedWithoutCounting)
{
    HMODULE platform = GetModuleHandleW(u"Platform.dll");
    ASSERT_NE(platform, nullptr);
    // The export must be the very function this program is linked to, which proves that the handle
    // stands for the library already in the process and not a second copy.
    EXPECT_EQ(ProcAs<HMODULE (*)(LPCWSTR)>(GetProcAddressW(platform, u"LoadLibraryW")), &LoadLibraryW);
    // The free succeeds but unloads nothing, as the next lookup shows; LoadLibraryW did not bring
    // this module in.
    EXPECT_TRUE(FreeLibrary(platform));
    EXPECT_EQ(GetModuleHandleW(u"platform.dll"), platform);

    SetLastError(0);
    EXPECT_EQ(GetModuleHandleW(u"NoSuchModule.dll"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));

    // A handle asked for adds no load: one FreeLibrary still unloads.
    HMODULE module = LoadLibraryW(u"LoaderTest.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(GetModuleHandleW(u"loadertest.dll"), module);
    EXPECT_EQ(GetModuleHandleW(u"loadertest.dll"), module);
    FreeLibrary(module);
    EXPECT_EQ(Journal(), "A1D1");
}

TEST_F(LoaderTest, ARenamedCopyIsFoundOnlyUnderItsOwnName)
{
    const std::string folder = Folder("copy");
    // A real copy, where other tests use links, so the library is a separate file with the same
    // contents.
    std::filesystem::copy_file(LibFolder() + "/libloadertest.so", folder + "/libloadercopy.so");
    UseModulePath(folder);
    HMODULE copy = LoadLibraryW(u"LoaderCopy.dll");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(GetModuleHandleW(u"LoaderCopy.dll"), copy);
    EXPECT_EQ(GetModuleHandleW(u"LoaderTest.dll"), nullptr);
    FreeLibrary(copy);
}

TEST_F(LoaderTest, ProgramHandleAndFileName)
{
    HMODULE program = GetModuleHandleW(nullptr);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(GetModuleHandleW(nullptr), program);
    EXPECT_EQ(ModuleFileName(nullptr), u"\\Windows\\test_platform.exe");
    EXPECT_EQ(ModuleFileName(program), u"\\Windows\\test_platform.exe");

    // A program the host map names answers its device path.
    std::string map = Folder("map") + "/hostmap.txt";
    // The device path stands on the left and the host program on the right. The names checked
    // above were answered without the map, so it must take effect on a later call in the same
    // process.
    WriteHostFile(map, "\\Programs\\Loader Test.exe = test_platform\n");
    setenv("TESSALY_HOSTMAP", map.c_str(), 1);
    EXPECT_EQ(ModuleFileName(nullptr), u"\\Programs\\Loader Test.exe");
    unsetenv("TESSALY_HOSTMAP");
}

TEST_F(LoaderTest, ModuleFileNameFollowsTheBufferRules)
{
    HMODULE module = GetModuleHandleW(u"coredll.dll");
    const std::u16string name = u"\\Windows\\coredll.dll";
    const DWORD length = DWORD(name.size());
    // The path has 20 characters. Size 21 just holds it with its terminator; size 20 stores 19
    // characters and a terminator, returns 20 and sets the error. A result equal to the size
    // therefore means truncation.
    struct Case {
        DWORD size;
        DWORD result;
        std::u16string text;
        DWORD error;
    };
    const std::vector<Case> cases = {
        {64, length, name, 0},
        {length + 1, length, name, 0},
        {length, length, name.substr(0, length - 1), ERROR_INSUFFICIENT_BUFFER},
        {1, 1, u"", ERROR_INSUFFICIENT_BUFFER},
    };
    for (const Case &c : cases) {
        WCHAR buffer[64];
        // The filler leaves no terminator in the buffer, so the string built below ends where the
        // call itself put one.
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        SetLastError(0);
        EXPECT_EQ(GetModuleFileNameW(module, buffer, c.size), c.result) << c.size;
        EXPECT_EQ(std::u16string(buffer), c.text) << c.size;
        EXPECT_EQ(GetLastError(), c.error) << c.size;
    }
    // With size 0 there is no room even for a terminator, so nothing may be written and the result
    // is 0.
    WCHAR untouched = u'#';
    EXPECT_EQ(GetModuleFileNameW(module, &untouched, 0), 0u);
    EXPECT_EQ(untouched, u'#');

    SetLastError(0);
    // The address of a local variable is a handle that belongs to no module.
    EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(&untouched), &untouched, 1), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
}

TEST_F(LoaderTest, ConcurrentLoadsAndFreesKeepOneCount)
{
    // Four threads make 100 balanced loads each. How often the count drops to zero depends on
    // their overlap, so the journal may hold anything from one to 400 pairs.
    auto worker = [] {
        for (int i = 0; i < 100; ++i) {
            HMODULE module = LoadLibraryW(u"LoaderTest.dll");
            if (!module || Identity(module) != 1)
                ADD_FAILURE() << "load " << i;
            FreeLibrary(module);
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back(worker);
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(GetModuleHandleW(u"LoaderTest.dll"), nullptr);
    // Every attach was followed by its detach before the next attach.
    const std::string journal = Journal();
    // An empty journal would pass the loop below without checking anything.
    ASSERT_FALSE(journal.empty());
    // One attach and detach take four characters. Two attaches in a row would give a group such as
    // "A1A1" and fail.
    ASSERT_EQ(journal.size() % 4, 0u) << journal;
    for (size_t i = 0; i < journal.size(); i += 4)
        ASSERT_EQ(journal.substr(i, 4), "A1D1") << journal;
}
