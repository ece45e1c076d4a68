// Each deliverable shows the platform exactly its export list, and two
// deliverables in one process keep their own core objects; the forms library
// lives on Corvane's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fnmatch.h>
#include <link.h>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/text/CString.h"
#include "platform/windows.h"
#include "support/TestDevice.h"

namespace {

// An export list: plain C names, and the patterns of its extern "C++" blocks,
// which the linker matches against demangled names.
struct ExportList {
    std::set<std::string> names;
    std::vector<std::string> cppPatterns;
};

ExportList ReadExportList(const std::string &file)
{
    std::ifstream in(std::string(TESSALY_SOURCE_DIR) + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    size_t from = s.find("global:");
    size_t to = s.find("local:");
    ExportList list;
    if (from == std::string::npos || to == std::string::npos)
        return list;
    // One entry per line, each ended by ';'.
    std::istringstream body(s.substr(from + 7, to - from - 7));
    std::string line;
    bool inCpp = false;
    while (std::getline(body, line)) {
        std::istringstream words(line);
        std::string entry, word;
        while (words >> word)
            entry += entry.empty() ? word : " " + word;
        if (entry.empty())
            continue;
        if (entry == "extern \"C++\" {") {
            inCpp = true;
            continue;
        }
        if (entry == "};") {
            inCpp = false;
            continue;
        }
        if (entry.back() == ';')
            entry.pop_back();
        if (inCpp)
            list.cppPatterns.push_back(entry);
        else
            list.names.insert(entry);
    }
    return list;
}

struct NmSymbol {
    uintptr_t value;  // 0 for an undefined symbol
    char kind;
    std::string name;
};

// What nm lists of the library with the given options. Each line is
// "value kind name", the value blank for an undefined symbol.
std::vector<NmSymbol> NmListing(const std::string &library, const std::string &options)
{
    std::string cmd = "nm " + options + " " + std::string(TESSALY_LIB_DIR) + "/" + library;
    std::vector<NmSymbol> symbols;
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return symbols;
    constexpr size_t kNameColumn = 19;
    char line[4096];
    while (std::fgets(line, sizeof line, p)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        if (text.size() <= kNameColumn)
            continue;
        std::string name = text.substr(kNameColumn);
        uintptr_t value = text[0] == ' ' ? 0 : std::stoull(text.substr(0, kNameColumn - 3), nullptr, 16);
        symbols.push_back({value, text[kNameColumn - 2], name.substr(0, name.find('@'))});
    }
    pclose(p);
    return symbols;
}

// The library's dynamic symbols nm lists with the given options.
std::set<std::string> DynamicSymbols(const std::string &library, const std::string &options = "--defined-only")
{
    std::set<std::string> names;
    for (const NmSymbol &symbol : NmListing(library, "-C -D " + options)) {
        // The version node is the linker's own, not an export.
        if (symbol.kind != 'A')
            names.insert(symbol.name);
    }
    return names;
}

// Every symbol the library defines, its hidden and local ones too.
std::set<std::string> AllDefinedSymbols(const std::string &library)
{
    std::set<std::string> names;
    for (const NmSymbol &symbol : NmListing(library, "-C --defined-only"))
        names.insert(symbol.name);
    return names;
}

bool MatchesAny(const std::vector<std::string> &patterns, const std::string &symbol)
{
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string &pattern) { return fnmatch(pattern.c_str(), symbol.c_str(), 0) == 0; });
}

struct Deliverable {
    const char *library;
    const char *exports;
    // Whether it has process objects of its own, or lives on Corvane's.
    bool ownsProcessObjects;
};

const Deliverable kDeliverables[] = {
    {"libcorvane.so", "transport/corvane.exports", true},
    {"liblunkett.so", "settings/lunkett.exports", true},
    {"libhalvex.so", "integration/halvex.exports", true},
    {"libpravel.so", "forms/toolkit/pravel.exports", false},
};

// The static members of the process singleton, which every deliverable
// exports so that a library without its own reaches the deliverable's.
const std::set<std::string> kSingletonMembers = {
    "QVR_Global::GetGlobal()",
    "QVR_Global::PeekGlobal()",
    "QVR_Global::DestroyGlobal()",
    "QVR_Global::GetEngineDll()",
    "QVR_Global::UnloadEngineModule()",
    "QVR_Global::LoadWinINet()",
    "QVR_Global::UnloadWinINet()",
    "QVR_Global::GetCdmaDll()",
    "QVR_Global::GetItemEntryCF()",
    "QVR_Global::GetBlackList()",
    "QVR_Global::LoadGestureInterface()",
    "QVR_Global::UnLoadGestureInterface()",
    "QVR_Global::InitAudioInstance()",
    "QVR_Global::InitAudioNotifyInstance()",
    "QVR_Global::InitVideoInstance()",
    "QVR_Global::UninitAudioInstance()",
    "QVR_Global::UninitAudioNotifyInstance()",
    "QVR_Global::UninitVideoInstance()",
};

// What Corvane's process objects define and export for the forms library.
const std::vector<std::string> kCorvaneProcessNames = {
    "GetAddress", "GetAddress1",  "isCamp3G",    "getVolume",     "Reg_ReadUserDword",
    "GetMMSGlobal", "QVR_Global::*", "QVR_Poom::*", "CMMSGlobal::*",
};

constexpr char kGetGlobal[] = "_ZN10QVR_Global9GetGlobalEv";
constexpr char kDestroyGlobal[] = "_ZN10QVR_Global13DestroyGlobalEv";
constexpr char kEmptyChars[] = "_Z18CString_EmptyCharsv";

// How many times the library is loaded: each copy maps the start of its file.
size_t LoadedCopies(const std::string &library)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    size_t copies = 0;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode, path;
        fields >> range >> perms >> offset >> device >> inode >> path;
        if (std::stoull(offset, nullptr, 16) == 0 && path.ends_with("/" + library))
            ++copies;
    }
    return copies;
}

// Where a loaded library holds one of its own symbols, hidden ones too.
void *LocalSymbol(const std::string &library, const std::string &mangled)
{
    uintptr_t value = 0;
    for (const NmSymbol &symbol : NmListing(library, "--defined-only")) {
        if (symbol.name == mangled)
            value = symbol.value;
    }
    struct Search {
        std::string suffix;
        uintptr_t base;
    } search{"/" + library, 0};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *s = static_cast<Search *>(data);
            if (!std::string_view(info->dlpi_name).ends_with(s->suffix))
                return 0;
            s->base = info->dlpi_addr;
            return 1;
        },
        &search);
    if (!value || !search.base)
        return nullptr;
    return reinterpret_cast<void *>(search.base + value);
}

}  // namespace

TEST(Exports, EachDeliverableExportsExactlyItsList)
{
    for (const Deliverable &d : kDeliverables) {
        SCOPED_TRACE(d.library);
        ExportList list = ReadExportList(d.exports);
        ASSERT_FALSE(list.names.empty()) << d.exports;
        std::set<std::string> symbols = DynamicSymbols(d.library);
        for (const std::string &symbol : symbols)
            EXPECT_TRUE(list.names.contains(symbol) || MatchesAny(list.cppPatterns, symbol)) << symbol;
        for (const std::string &name : list.names)
            EXPECT_TRUE(symbols.contains(name)) << name;
        for (const std::string &pattern : list.cppPatterns)
            EXPECT_TRUE(std::any_of(symbols.begin(), symbols.end(),
                                    [&](const std::string &symbol) { return MatchesAny({pattern}, symbol); }))
                << pattern;
    }
}

// Halvex is a COM server: the platform's activation binds these by name.
TEST(Exports, HalvexExportsItsServerEntries)
{
    std::set<std::string> symbols = DynamicSymbols("libhalvex.so");
    for (const char *name : {"DllMain", "DllGetClassObject", "DllCanUnloadNow"})
        EXPECT_TRUE(symbols.contains(name)) << name;
}

TEST(Exports, EachDeliverableExportsTheSingletonsStaticMembersOnly)
{
    for (const Deliverable &d : kDeliverables) {
        std::set<std::string> members;
        for (const std::string &symbol : DynamicSymbols(d.library))
            if (symbol.starts_with("QVR_Global::"))
                members.insert(symbol);
        EXPECT_EQ(members, d.ownsProcessObjects ? kSingletonMembers : std::set<std::string>{}) << d.library;
    }
}

TEST(Exports, CorvaneAndLunkettKeepTheirOwnSingleton)
{
    typedef void *(*GetGlobalProc)();
    typedef void (*DestroyGlobalProc)();
    HMODULE corvane = LoadLibraryW(u"Corvane.dll");
    HMODULE lunkett = LoadLibraryW(u"Lunkett.dll");
    ASSERT_NE(corvane, nullptr);
    ASSERT_NE(lunkett, nullptr);
    auto corvaneGlobal = ProcAs<GetGlobalProc>(GetProcAddressA(corvane, kGetGlobal));
    auto lunkettGlobal = ProcAs<GetGlobalProc>(GetProcAddressA(lunkett, kGetGlobal));
    auto corvaneDestroy = ProcAs<DestroyGlobalProc>(GetProcAddressA(corvane, kDestroyGlobal));
    auto lunkettDestroy = ProcAs<DestroyGlobalProc>(GetProcAddressA(lunkett, kDestroyGlobal));
    ASSERT_NE(corvaneGlobal, nullptr);
    ASSERT_NE(lunkettGlobal, nullptr);
    ASSERT_NE(corvaneDestroy, nullptr);
    ASSERT_NE(lunkettDestroy, nullptr);

    void *lunkettSingleton = lunkettGlobal();
    ASSERT_NE(lunkettSingleton, nullptr);
    ASSERT_NE(corvaneGlobal(), nullptr);
    EXPECT_NE(corvaneGlobal(), lunkettSingleton);

    // Destroying one deliverable's singleton leaves the other's in place.
    corvaneDestroy();
    EXPECT_EQ(lunkettGlobal(), lunkettSingleton);
    lunkettDestroy();
    EXPECT_TRUE(FreeLibrary(corvane));
    EXPECT_TRUE(FreeLibrary(lunkett));
}

TEST(Exports, TwoDeliverablesKeepTheirOwnEmptyString)
{
    typedef CSTRING_DATA **(*GetAddressProc)();
    HMODULE corvane = LoadLibraryW(u"Corvane.dll");
    HMODULE lunkett = LoadLibraryW(u"Lunkett.dll");
    ASSERT_NE(corvane, nullptr);
    ASSERT_NE(lunkett, nullptr);
    auto corvaneAddress = ProcAs<GetAddressProc>(GetProcAddressW(corvane, u"GetAddress"));
    auto lunkettAddress = ProcAs<GetAddressProc>(GetProcAddressW(lunkett, u"GetAddress"));
    ASSERT_NE(corvaneAddress, nullptr);
    ASSERT_NE(lunkettAddress, nullptr);

    CSTRING_DATA **lunkettBlock = lunkettAddress();
    EXPECT_NE(corvaneAddress(), lunkettBlock);
    EXPECT_NE(*corvaneAddress(), *lunkettBlock);

    EXPECT_TRUE(FreeLibrary(corvane));
    EXPECT_EQ(lunkettAddress(), lunkettBlock);
    EXPECT_EQ((*lunkettBlock)->refs, -1);
    EXPECT_EQ((*lunkettBlock)->length, 0);
    EXPECT_TRUE(FreeLibrary(lunkett));
}

// The device-state queries are the core's own, so each deliverable answers
// them from the device as the core does.
TEST(Exports, EachDeliverableAnswersTheDeviceStateQueries)
{
    typedef BOOL (*IsCamp3GProc)();
    typedef BOOL (*GetVolumeProc)(UINT, DWORD *);
    typedef LONG (*ReadUserDwordProc)(LPCWSTR, LPCWSTR, DWORD *);
    const LPCWSTR modules[] = {u"Corvane.dll", u"Lunkett.dll", u"Halvex.dll"};
    TestDevice device;
    for (LPCWSTR name : modules) {
        HMODULE module = LoadLibraryW(name);
        ASSERT_NE(module, nullptr);
        auto isCamp3G = ProcAs<IsCamp3GProc>(GetProcAddressW(module, u"isCamp3G"));
        auto getVolume = ProcAs<GetVolumeProc>(GetProcAddressW(module, u"getVolume"));
        auto readUserDword = ProcAs<ReadUserDwordProc>(GetProcAddressW(module, u"Reg_ReadUserDword"));
        ASSERT_NE(isCamp3G, nullptr);
        ASSERT_NE(getVolume, nullptr);
        ASSERT_NE(readUserDword, nullptr);

        // A new device is camped on 3G at the loudest volume.
        EXPECT_TRUE(isCamp3G());
        DWORD step = 0;
        EXPECT_TRUE(getVolume(1, &step));
        EXPECT_EQ(step, 5u);
        DWORD ringer = 0;
        EXPECT_EQ(readUserDword(u"ControlPanel\\Volume", u"Ringer", &ringer), ERROR_SUCCESS);
        EXPECT_EQ(ringer, 0xFFFFFFFFu);
        EXPECT_TRUE(FreeLibrary(module));
    }
}

// A copy of Corvane's process objects in the forms library, even a hidden
// one, would give the forms a singleton of their own without a sign.
TEST(Exports, PravelImportsCorvanesProcessObjects)
{
    std::set<std::string> imports = DynamicSymbols("libpravel.so", "--undefined-only");
    EXPECT_TRUE(imports.contains("QVR_Global::GetGlobal()"));
    EXPECT_TRUE(imports.contains("GetAddress1"));

    for (const std::string &symbol : AllDefinedSymbols("libpravel.so"))
        EXPECT_FALSE(MatchesAny(kCorvaneProcessNames, symbol)) << symbol;

    FILE *p = popen(("readelf -d " + std::string(TESSALY_LIB_DIR) + "/libpravel.so").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string dynamic;
    char line[1024];
    while (std::fgets(line, sizeof line, p))
        dynamic += line;
    pclose(p);
    EXPECT_NE(dynamic.find("Shared library: [libcorvane.so]"), std::string::npos) << dynamic;
}

// The forms toolkit goes into the forms library, not into Corvane.
TEST(Exports, TheFormsToolkitIsPravelsAlone)
{
    const auto holdsClass = [](const std::set<std::string> &symbols, const std::string &name) {
        return std::any_of(symbols.begin(), symbols.end(),
                           [&](const std::string &symbol) { return symbol.find(name) != std::string::npos; });
    };
    std::set<std::string> corvane = AllDefinedSymbols("libcorvane.so");
    std::set<std::string> pravel = AllDefinedSymbols("libpravel.so");
    for (const char *name : {"CHyperTextCtrl", "CEmoticonPlayer"}) {
        EXPECT_FALSE(holdsClass(corvane, name)) << name;
        EXPECT_TRUE(holdsClass(pravel, name)) << name;
    }
}

TEST(Exports, PravelLoadsOnCorvanesCopyAndSharesItsEmptyString)
{
    typedef WCHAR **(*GetAddress1Proc)();
    typedef WCHAR *(*EmptyCharsProc)();
    HMODULE corvane = LoadLibraryW(u"Corvane.dll");
    ASSERT_NE(corvane, nullptr);
    HMODULE pravel = LoadLibraryW(u"Pravel.dll");
    // The loader refuses a library whose entry point answers 0.
    ASSERT_NE(pravel, nullptr);
    EXPECT_NE(GetProcAddressW(pravel, u"DllMain"), nullptr);
    EXPECT_EQ(LoadedCopies("libcorvane.so"), 1u);

    auto corvaneChars = ProcAs<GetAddress1Proc>(GetProcAddressW(corvane, u"GetAddress1"));
    auto pravelChars = reinterpret_cast<EmptyCharsProc>(LocalSymbol("libpravel.so", kEmptyChars));
    ASSERT_NE(corvaneChars, nullptr);
    ASSERT_NE(pravelChars, nullptr);
    EXPECT_EQ(pravelChars(), *corvaneChars());

    EXPECT_TRUE(FreeLibrary(pravel));
    EXPECT_TRUE(FreeLibrary(corvane));
}
