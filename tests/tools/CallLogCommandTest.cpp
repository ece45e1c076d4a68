// tessaly calllog: calls added from the command line, listed newest first,
// and read by the phone library of another process.
#include <gtest/gtest.h>

#include <string>

#include "platform/comms.h"
#include "platform/heap.h"
#include "support/ToolCommandTest.h"

namespace {

class CallLogCommand : public ToolCommandTest {
protected:
    // Run puts this text before its arguments, so Run("") is the bare command, which lists the
    // log.
    CallLogCommand() : ToolCommandTest("tessaly calllog") {}
};

}  // namespace

TEST_F(CallLogCommand, AddedCallsAreListedNewestFirst)
{
    // The calls go in as 09:00, 11:00, 10:00, so neither the order of adding nor its reverse would
    // pass for newest first.
    ASSERT_EQ(Run("add out '+49 30 1' --name 'Ann Berg' --at 2026-05-14T09:00:00Z"), 0) << err;
    // A time without the Z is taken as UTC: the listing shows the same hour with a Z.
    ASSERT_EQ(Run("add missed 333 --at 2026-05-14T11:00:00"), 0) << err;
    ASSERT_EQ(Run("add in 222 --at 2026-05-14T10:00:00Z"), 0) << err;
    EXPECT_EQ(out, "");

    ASSERT_EQ(Run(""), 0) << err;
    EXPECT_EQ(out,
              "2026-05-14T11:00:00Z missed 333\n"
              "2026-05-14T10:00:00Z in 222\n"
              "2026-05-14T09:00:00Z out +49 30 1 Ann Berg\n");

    // The phone library of this process reads what the tool wrote.
    HANDLE log = nullptr;
    ASSERT_EQ(PhoneOpenCallLog(&log), S_OK);
    CALLLOGENTRY entry{};
    entry.cbSize = sizeof(entry);
    // The first entry read is the newest call, as in the tool's listing.
    ASSERT_EQ(PhoneGetCallLogEntry(log, &entry), S_OK);
    EXPECT_EQ(entry.iom, IOM_MISSED);
    EXPECT_EQ(std::u16string(entry.pszNumber), u"333");
    // The entry's strings belong to the caller. Those not filled in stay null from the
    // initialiser, which LocalFree accepts.
    for (LPWSTR text : {entry.pszNumber, entry.pszName, entry.pszNameType, entry.pszNote})
        LocalFree(text);
    PhoneCloseCallLog(log);
}

TEST_F(CallLogCommand, MalformedAddsAreRefused)
{
    // "list" is refused too, since listing has no word of its own.
    for (const char *args : {"add", "add in", "add sideways 1", "add in 1 --at yesterday",
                             "add in 1 --at 2026-13-01T00:00:00Z", "add in 1 --name", "add in 1 --colour red",
                             "list"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(Run(args), 2);
        EXPECT_NE(err.find("usage: tessaly calllog"), std::string::npos);
    }
    // An empty log shows that no refused line stored a call before its error was found.
    ASSERT_EQ(Run(""), 0);
    EXPECT_EQ(out, "");
}
