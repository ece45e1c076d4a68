/*
 * Appends lines of text fields to a journal in the device folder and reads them back. The reader
 * is told how many fields a line has and returns the lines of that width in the order they were
 * written. A name with a path in it, without the journal extension or with nothing usable before
 * it is refused on writing and reads as empty.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/TestDevice.h"
#include "platform/kernel.h"
#include "platform/standin.h"

namespace {

using StandInJournalTest = DeviceTest;

TEST_F(StandInJournalTest, LinesComeBackInOrderWithTheirFieldsWhole)
{
    ASSERT_TRUE(StandIn_AppendJournal("probe.journal", {u"first", u"", u"\u00e9t\u00e9"}));
    ASSERT_TRUE(StandIn_AppendJournal("probe.journal", {u"a\tb", u"line\r\nend", u"x"}));
    // A line of another width is someone else's and is left out.
    ASSERT_TRUE(StandIn_AppendJournal("probe.journal", {u"short"}));

    auto lines = StandIn_ReadJournal("probe.journal", 3);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (std::vector<std::u16string>{u"first", u"", u"\u00e9t\u00e9"}));
    // A tab, a carriage return and a line feed each become one space, so "line\r\nend" comes back
    // with two.
    EXPECT_EQ(lines[1], (std::vector<std::u16string>{u"a b", u"line  end", u"x"}));
    EXPECT_TRUE(std::filesystem::exists(device.Root() + "/probe.journal"));
    EXPECT_TRUE(StandIn_ReadJournal("other.journal", 3).empty());
}

TEST_F(StandInJournalTest, NamesThatCouldLeaveTheDeviceFolderAreRefused)
{
    for (const char *name : {"../escape.journal", "fs/inner.journal", "plain.txt", ".journal", "..journal",
                             "a\\b.journal", ""}) {
        // Clears the error left by the name before, so ERROR_INVALID_NAME has to come from this
        // call.
        SetLastError(0);
        EXPECT_FALSE(StandIn_AppendJournal(name, {u"x"})) << name;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_NAME)) << name;
        EXPECT_TRUE(StandIn_ReadJournal(name, 1).empty()) << name;
    }
    EXPECT_FALSE(StandIn_AppendJournal(nullptr, {u"x"}));
    EXPECT_FALSE(std::filesystem::exists(device.Root() + "/../escape.journal"));
}

}  // namespace
