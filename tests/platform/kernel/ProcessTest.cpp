// Starting programs: host programs through the host map, programs the device
// only has, the launch journal and process handles.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/kernel.h"
#include "platform/testing.h"
#include "support/LaunchJournal.h"
#include "support/TestDevice.h"
#include "tools/common/Utf8.h"

namespace {

// A host program that records its arguments, then ends with 7 once the file
// "go" appears in the device folder it inherited.
const char kScript[] = "#!/bin/sh\n"
                       "printf '%s\\n' \"$@\" > \"$TESSALY_DEVICE/args.txt\"\n"
                       "while [ ! -e \"$TESSALY_DEVICE/go\" ]; do sleep 0.01; done\n"
                       "exit 7\n";

// Takes TESSALY_HOSTMAP out of the environment for the length of a test, so that a map set by
// whoever runs the tests does not change what gets started. A test that needs a map calls
// UseTestHostMap, and TearDown puts the earlier setting back.
class Processes : public DeviceTest {
protected:
    void SetUp() override
    {
        // The value is copied into a string, because the pointer from getenv may not survive the
        // change to the environment below.
        const char *old = getenv("TESSALY_HOSTMAP");
        m_oldHostMap = old ? old : "";
        // Kept apart from the text so that a variable set to nothing is restored as such and not
        // removed.
        m_hadHostMap = old != nullptr;
        unsetenv("TESSALY_HOSTMAP");
    }
    void TearDown() override
    {
        if (m_hadHostMap)
            setenv("TESSALY_HOSTMAP", m_oldHostMap.c_str(), 1);
        else
            unsetenv("TESSALY_HOSTMAP");
        // Undoes the driven clock of the one test here that uses it; the others are already on the
        // host clock.
        Test_UseHostClock();
    }

    // A host map of our own naming the script.
    void UseTestHostMap()
    {
        std::string script = device.Root() + "/echo.sh";
        // The temporary stream closes at the end of the statement, so the script is complete on
        // disk before anything runs it.
        std::ofstream(script) << kScript;
        // The script is started directly through its #! line and needs the execute permission.
        chmod(script.c_str(), 0755);
        std::string map = device.Root() + "/hostmap.txt";
        // The map also exercises its own format: a comment, a blank line, spaces around name and
        // path, mixed case, and a host program that cannot be found.
        std::ofstream(map) << "# test programs\n\n"
                           << "\\Windows\\echo.exe = " << script << "\n"
                           << "  \\Program Files\\Tool.EXE   =   " << script << "  \n"
                           << "\\Windows\\missing.exe = no-such-host-program\n";
        setenv("TESSALY_HOSTMAP", map.c_str(), 1);
    }

    // The script polls for the existence of this file, so an empty one will do.
    void Go() { std::ofstream(device.Root() + "/go") << ""; }

    std::string ReadHostFile(const std::string &name)
    {
        std::ifstream in(device.Root() + "/" + name);
        // The empty braces make the end iterator. A file that cannot be opened gives an empty
        // string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string m_oldHostMap;
    bool m_hadHostMap = false;
};

// Holds the outcome of one launch and closes its two handles at the end of the scope. Launch fills
// it through a pointer, since a copy would close the same handles again.
struct Launched {
    BOOL ok = FALSE;
    DWORD error = 0;
    PROCESS_INFORMATION pi = {};

    ~Launched()
    {
        if (pi.hProcess)
            CloseHandle(pi.hProcess);
        if (pi.hThread)
            CloseHandle(pi.hThread);
    }
};

void Launch(LPCWSTR program, LPCWSTR args, Launched *out)
{
    // Cleared so that an error left by an earlier call cannot pass for this one's.
    SetLastError(0);
    out->ok = CreateProcessW(program, args, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &out->pi);
    out->error = GetLastError();
}

DWORD ProcessExitCode(HANDLE h)
{
    // A value no test here expects, so a code that was not written stands out.
    DWORD code = 0xDEAD;
    EXPECT_TRUE(GetExitCodeProcess(h, &code));
    return code;
}

TEST_F(Processes, MappedProgramRunsAndItsExitCodeIsRead)
{
    Launched a, b;
    Launch(u"\\Windows\\tessaly.exe", nullptr, &a);
    ASSERT_TRUE(a.ok) << a.error;
    // A name without a folder is a program of \Windows.
    Launch(u"tessaly.exe", u"", &b);
    ASSERT_TRUE(b.ok) << b.error;
    EXPECT_NE(a.pi.dwProcessId, 0u);

    // Waiting for both at once also proves that each process handle is signalled by its own child.
    HANDLE both[] = {a.pi.hProcess, b.pi.hProcess};
    ASSERT_EQ(WaitForMultipleObjects(2, both, TRUE, 60000), WAIT_OBJECT_0);
    EXPECT_EQ(ProcessExitCode(a.pi.hProcess), 2u);  // usage
    EXPECT_EQ(ProcessExitCode(b.pi.hProcess), 2u);
    DWORD threadCode = 0;
    // The thread handle follows the process: it is signalled as well and gives the same exit code.
    EXPECT_EQ(WaitForSingleObject(a.pi.hThread, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeThread(a.pi.hThread, &threadCode));
    EXPECT_EQ(threadCode, 2u);
    // The child was reaped before its handle was signalled.
    EXPECT_EQ(waitpid(pid_t(a.pi.dwProcessId), nullptr, WNOHANG), -1);
    // ECHILD means there is no such child left to wait for.
    EXPECT_EQ(errno, ECHILD);

    auto journal = Test_ReadLaunchJournal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].program, "\\Windows\\tessaly.exe");
    EXPECT_EQ(journal[0].outcome, "started");
    // The second launch gave just the file name; the journal has the full path it was taken for.
    EXPECT_EQ(journal[1].program, "\\Windows\\tessaly.exe");
}

TEST_F(Processes, ArgumentsAreSplitByThePlatformRulesAndTheDeviceIsInherited)
{
    UseTestHostMap();
    // The file exists before the launch, so the script ends without polling.
    Go();
    Launched p;
    // Backslashes count as escapes only in front of a quote: d\"e gives d"e, "f\\"g gives f\g, and
    // x\\y keeps both. The pair "" is an empty argument, and a doubled quote inside quotes gives
    // one, so "h""i" becomes h"i.
    Launch(u"\\windows\\ECHO.exe", uR"(a "b c" d\"e "f\\"g x\\y "" "h""i")", &p);
    ASSERT_TRUE(p.ok) << p.error;
    ASSERT_EQ(WaitForSingleObject(p.pi.hProcess, 60000), WAIT_OBJECT_0);
    EXPECT_EQ(ProcessExitCode(p.pi.hProcess), 7u);
    // The script wrote into the device it was given.
    EXPECT_EQ(ReadHostFile("args.txt"), "a\nb c\nd\"e\nf\\g\nx\\\\y\n\nh\"i\n");
    auto journal = Test_ReadLaunchJournal();
    ASSERT_EQ(journal.size(), 1u);
    // The lookup ignores case, but the journal keeps the name as the caller wrote it. The
    // arguments are likewise journalled unsplit.
    EXPECT_EQ(journal[0].program, "\\windows\\ECHO.exe");
    EXPECT_EQ(journal[0].args, R"(a "b c" d\"e "f\\"g x\\y "" "h""i")");
    EXPECT_EQ(journal[0].outcome, "started");
}

TEST_F(Processes, ProcessHandleIsSignalledWhenTheProcessEnds)
{
    UseTestHostMap();
    Launched p;
    Launch(u"\\Program Files\\tool.exe", nullptr, &p);
    ASSERT_TRUE(p.ok) << p.error;
    // The go file does not exist yet, so the script is still polling and the wait has to run out.
    EXPECT_EQ(WaitForSingleObject(p.pi.hProcess, 200), WAIT_TIMEOUT);
    EXPECT_EQ(ProcessExitCode(p.pi.hProcess), STILL_ACTIVE);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(p.pi.hThread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);

    // Lets the script leave its loop and end with 7.
    Go();
    HANDLE both[] = {p.pi.hThread, p.pi.hProcess};
    ASSERT_EQ(WaitForMultipleObjects(2, both, TRUE, 60000), WAIT_OBJECT_0);
    EXPECT_EQ(ProcessExitCode(p.pi.hProcess), 7u);
}

TEST_F(Processes, ProgramsTheDeviceOnlyHasAreJournalled)
{
    // The messaging application stays the device's own, with no host.
    JournalHostMap map(device.Root(), JournalHostMap::kNoMessagingHost);
    device.WriteFile("Program Files/App/app.exe", "MZ");
    // A fixed time makes the journal's time stamp exact: 2 January 2024, 03:04:05.
    Test_DriveClock({2024, 1, 2, 2, 3, 4, 5, 0});
    struct Case {
        LPCWSTR program;
        LPCWSTR args;
        const char *journalled;
    } cases[] = {
        {u"\\Windows\\tmail.exe", u"-service \"MMS\"", "\\Windows\\tmail.exe"},
        {u"peghelp.exe", nullptr, "\\Windows\\peghelp.exe"},
        {u"\\WINDOWS\\cprog.exe", u"-url x", "\\WINDOWS\\cprog.exe"},
        {u"\\program files\\app\\APP.EXE", u"", "\\program files\\app\\APP.EXE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.journalled);
        Launched p;
        Launch(c.program, c.args, &p);
        ASSERT_TRUE(p.ok) << p.error;
        // No host process runs for these, yet the handles are real ones: already signalled, with
        // exit code 0, so a caller that waits for the program goes straight on.
        EXPECT_EQ(WaitForSingleObject(p.pi.hProcess, 0), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(p.pi.hThread, 0), WAIT_OBJECT_0);
        EXPECT_EQ(ProcessExitCode(p.pi.hProcess), 0u);
        auto journal = Test_ReadLaunchJournal();
        ASSERT_FALSE(journal.empty());
        EXPECT_EQ(journal.back().time, "2024-01-02T03:04:05Z");
        EXPECT_EQ(journal.back().program, c.journalled);
        EXPECT_EQ(journal.back().args, Utf8(c.args));
        EXPECT_EQ(journal.back().outcome, "journal");
    }
}

TEST_F(Processes, ProgramsTheDeviceLacksFail)
{
    UseTestHostMap();
    // Writing a file inside it is what makes the folder App exist, for the case that launches a
    // folder.
    device.WriteFile("Program Files/App/readme.txt", "");
    struct Case {
        LPCWSTR program;
        const char *journalled;
    } cases[] = {
        {u"\\Windows\\nothere.exe", "\\Windows\\nothere.exe"},
        {u"\\Program Files\\App", "\\Program Files\\App"},  // a folder
        {u"\\Windows\\missing.exe", "\\Windows\\missing.exe"},  // mapped, no host program
        {u"", ""},
        {nullptr, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.journalled);
        Launched p;
        Launch(c.program, u"-x", &p);
        EXPECT_FALSE(p.ok);
        // Every case gives the same error, whether the program is absent, a folder, mapped to
        // nothing that runs, or not named.
        EXPECT_EQ(p.error, DWORD(ERROR_FILE_NOT_FOUND));
        auto journal = Test_ReadLaunchJournal();
        ASSERT_FALSE(journal.empty());
        EXPECT_EQ(journal.back().program, c.journalled);
        EXPECT_EQ(journal.back().args, "-x");
        EXPECT_EQ(journal.back().outcome, "failed");
    }
    // One entry per case: failed launches are journalled too, even those with an empty or null
    // name.
    EXPECT_EQ(Test_ReadLaunchJournal().size(), 5u);
}

}  // namespace
