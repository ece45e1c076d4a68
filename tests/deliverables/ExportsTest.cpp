// Each deliverable shows the platform exactly its export list, and two
// deliverables in one process keep their own core objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fnmatch.h>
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

// The library's defined dynamic symbols, demangled.
std::set<std::string> DynamicSymbols(const std::string &library)
{
    std::string cmd = "nm -D -C --defined-only " + std::string(TESSALY_LIB_DIR) + "/" + library;
    std::set<std::string> names;
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return names;
    char line[1024];
    while (std::fgets(line, sizeof line, p)) {
        std::istringstream fields(line);
        std::string address, kind, symbol;
        if (!(fields >> address >> kind) || !std::getline(fields >> std::ws, symbol))
            continue;
        // The version node is the linker's own, not an export.
        if (kind == "A")
            continue;
        names.insert(symbol.substr(0, symbol.find('@')));
    }
    pclose(p);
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
};

const Deliverable kDeliverables[] = {
    {"libcorvane.so", "transport/corvane.exports"},
    {"liblunkett.so", "settings/lunkett.exports"},
    {"libhalvex.so", "integration/halvex.exports"},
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

constexpr char kGetGlobal[] = "_ZN10QVR_Global9GetGlobalEv";
constexpr char kDestroyGlobal[] = "_ZN10QVR_Global13DestroyGlobalEv";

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

TEST(Exports, EachDeliverableExportsTheSingletonsStaticMembersOnly)
{
    for (const Deliverable &d : kDeliverables) {
        std::set<std::string> members;
        for (const std::string &symbol : DynamicSymbols(d.library))
            if (symbol.starts_with("QVR_Global::"))
                members.insert(symbol);
        EXPECT_EQ(members, kSingletonMembers) << d.library;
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
