// Each deliverable shows the platform exactly its export list, and two
// deliverables in one process keep their own core objects.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "core/CString.h"
#include "platform/windows.h"

namespace {

std::set<std::string> ExportList(const std::string &file)
{
    std::ifstream in(std::string(TESSALY_SOURCE_DIR) + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    size_t from = s.find("global:");
    size_t to = s.find("local:");
    std::set<std::string> names;
    if (from == std::string::npos || to == std::string::npos)
        return names;
    // One name per line, each ended by ';'.
    std::istringstream body(s.substr(from + 7, to - from - 7));
    std::string word;
    while (body >> word) {
        if (!word.empty() && word.back() == ';')
            word.pop_back();
        if (!word.empty())
            names.insert(word);
    }
    return names;
}

std::set<std::string> DynamicSymbols(const std::string &library)
{
    std::string cmd = "nm -D --defined-only " + std::string(TESSALY_LIB_DIR) + "/" + library;
    std::set<std::string> names;
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return names;
    char line[1024];
    while (std::fgets(line, sizeof line, p)) {
        std::istringstream fields(line);
        std::string address, kind, symbol;
        if (!(fields >> address >> kind >> symbol))
            continue;
        // The version node is the linker's own, not an export.
        if (kind == "A")
            continue;
        names.insert(symbol.substr(0, symbol.find('@')));
    }
    pclose(p);
    return names;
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

}  // namespace

TEST(Exports, EachDeliverableExportsExactlyItsList)
{
    for (const Deliverable &d : kDeliverables) {
        std::set<std::string> listed = ExportList(d.exports);
        ASSERT_FALSE(listed.empty()) << d.exports;
        EXPECT_EQ(DynamicSymbols(d.library), listed) << d.library;
    }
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
