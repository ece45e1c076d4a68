// Power: requests for a power state are journalled for the device, the
// idle timer's resets are counted with the time of the last one, and a
// device's power requirements are held for every process of the device to
// see while their process lives.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "../crossproc/HelperProcess.h"
#include "platform/kernel.h"
#include "platform/testing.h"
#include "support/TestDevice.h"

namespace {

// Makes power requests, idle timer resets and power requirements, then reads them back through the
// test calls, with a driven clock so that the recorded times are exact. For the view across
// processes the program starts itself again with this variable set. That child does its work in
// the initializer of kRequirementChild, before any test could run: it takes a requirement, prints
// the handle and sleeps. The parent reads the handle, compares the list both processes share, and
// kills the child to see its entry go.
constexpr const char *kRequirementChildVariable = "TESSALY_POWER_REQUIREMENT_CHILD";

// This program started again as another process of the device: it holds a
// requirement of the backlight at D1, says its handle and lives until it is
// killed.
const bool kRequirementChild = [] {
    // Without the variable this is an ordinary test run. With it the lambda does not return, so
    // the child never gets as far as the test runner.
    if (!std::getenv(kRequirementChildVariable))
        return false;
    // D1 differs from the D0 the parent holds on the same device, so the two entries can be told
    // apart.
    HANDLE held = SetPowerRequirement(u"BKL1:", D1, POWER_NAME, nullptr, 0);
    // _exit leaves at once, without running exit handlers or destructors in a program that is
    // still being initialized.
    if (!held)
        _exit(1);
    std::printf("held %llu\n", static_cast<unsigned long long>(uintptr_t(held)));
    // Output that does not go to a terminal is buffered. Unflushed, the line would stay in the
    // child while it sleeps and the parent waited for it.
    std::fflush(stdout);
    // pause returns after a signal handler has run, so the loop keeps the child, and with it the
    // requirement, alive.
    for (;;)
        pause();
}();

const SYSTEMTIME kPowerClockStart = {2024, 5, 0, 14, 9, 30, 0, 0};

class Power : public DeviceTest {
protected:
    void SetUp() override { Test_DriveClock(kPowerClockStart); }
    void TearDown() override { Test_UseHostClock(); }
};

TEST_F(Power, EveryPowerStateRequestIsJournalledAndSucceeds)
{
    struct Case {
        LPCWSTR state;
        DWORD flags;
        DWORD options;
        const char *journalled;
    };
    // A null state is journalled as an empty string, and the tab in the last name comes out as a
    // space.
    const Case cases[] = {
        {nullptr, POWER_STATE_ON, POWER_FORCE, ""},
        {u"unattended", 0, 0, "unattended"},
        {u"suspend\tnow", 0x00200000, 1, "suspend now"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SetSystemPowerState(c.state, c.flags, c.options), DWORD(ERROR_SUCCESS));
        // One second between requests gives each entry a time of its own, from 09:30:00 to
        // 09:30:02.
        Test_AdvanceClock(1000);
    }

    auto journal = Test_ReadPowerJournal();
    ASSERT_EQ(journal.size(), std::size(cases));
    const char *times[] = {"2024-05-14T09:30:00Z", "2024-05-14T09:30:01Z", "2024-05-14T09:30:02Z"};
    for (size_t i = 0; i < journal.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(journal[i].time, times[i]);
        EXPECT_EQ(journal[i].processId, GetCurrentProcessId());
        EXPECT_EQ(journal[i].state, cases[i].journalled);
        EXPECT_EQ(journal[i].flags, cases[i].flags);
        EXPECT_EQ(journal[i].options, cases[i].options);
    }
    // The loop compared the flags with the same constants that were passed in. These literals pin
    // the numeric values of POWER_STATE_ON and POWER_FORCE.
    EXPECT_EQ(journal[0].flags, 0x00010000u);
    EXPECT_EQ(journal[0].options, 0x00001000u);
}

TEST_F(Power, IdleTimerResetsAreCountedWithTheLastTime)
{
    TEST_IDLE_TIMER_RESETS none = Test_GetIdleTimerResets();
    EXPECT_EQ(none.count, 0u);
    // A year of 0 marks that there has been no reset yet.
    EXPECT_EQ(none.last.wYear, 0);

    // The resets fall at 09:30:00, 09:30:05 and 09:30:10. The clock then moves on to 09:30:15, so
    // second 10 below is the time of the last reset and not of the reading.
    for (int i = 0; i < 3; ++i) {
        SystemIdleTimerReset();
        Test_AdvanceClock(5000);
    }
    TEST_IDLE_TIMER_RESETS resets = Test_GetIdleTimerResets();
    EXPECT_EQ(resets.count, 3u);
    EXPECT_EQ(resets.last.wYear, 2024);
    EXPECT_EQ(resets.last.wMonth, 5);
    EXPECT_EQ(resets.last.wDay, 14);
    EXPECT_EQ(resets.last.wHour, 9);
    EXPECT_EQ(resets.last.wMinute, 30);
    EXPECT_EQ(resets.last.wSecond, 10);
}

TEST_F(Power, ARequirementNeedsANamedDeviceAndAStateFromD0ToD4)
{
    struct Case {
        const char *what;
        LPCWSTR device;
        // An int, so that a value past D4 can be written in the table; it is cast to the
        // enumeration at the call.
        int state;
        ULONG flags;
    };
    // One fault per row. The last two show that POWER_NAME is required and that POWER_FORCE does
    // not stand in for it.
    const Case refused[] = {
        {"no name", nullptr, D0, POWER_NAME},
        {"unspecified state", u"BKL1:", PwrDeviceUnspecified, POWER_NAME},
        {"past D4", u"BKL1:", D4 + 1, POWER_NAME},
        {"not named", u"BKL1:", D0, 0},
        {"forced but not named", u"BKL1:", D0, POWER_FORCE},
    };
    for (const Case &c : refused) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(SetPowerRequirement(c.device, CEDEVICE_POWER_STATE(c.state), c.flags, nullptr, 0), nullptr)
            << c.what;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER)) << c.what;
    }
    EXPECT_TRUE(Test_ReadPowerRequirements().empty());

    // Every state from D0 to D4 is taken, with whatever other flags.
    for (int state = D0; state <= D4; ++state)
        EXPECT_NE(SetPowerRequirement(u"BKL1:", CEDEVICE_POWER_STATE(state), POWER_NAME | POWER_FORCE, nullptr, 0),
                  nullptr)
            << state;
    // Five requirements on one device stand side by side; a later one does not replace an earlier
    // one.
    EXPECT_EQ(Test_ReadPowerRequirements().size(), 5u);
}

TEST_F(Power, ARequirementIsHeldUntilReleasedAndOnlyOnce)
{
    HANDLE backlight = SetPowerRequirement(u"BKL1:", D0, POWER_NAME, nullptr, 0);
    ASSERT_NE(backlight, nullptr);
    // The two seconds separate the times of the two requirements, which are checked below.
    Test_AdvanceClock(2000);
    HANDLE audio = SetPowerRequirement(u"WAV1:", D2, POWER_NAME | POWER_FORCE, u"unattended", 7);
    ASSERT_NE(audio, nullptr);
    EXPECT_NE(audio, backlight);

    auto held = Test_ReadPowerRequirements();
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0].handle, backlight);
    EXPECT_EQ(held[0].device, u"BKL1:");
    EXPECT_EQ(held[0].state, D0);
    EXPECT_EQ(held[0].flags, POWER_NAME);
    EXPECT_EQ(held[0].processId, GetCurrentProcessId());
    EXPECT_EQ(held[0].time, "2024-05-14T09:30:00Z");
    EXPECT_EQ(held[1].handle, audio);
    EXPECT_EQ(held[1].device, u"WAV1:");
    EXPECT_EQ(held[1].state, D2);
    EXPECT_EQ(held[1].flags, POWER_NAME | POWER_FORCE);
    EXPECT_EQ(held[1].time, "2024-05-14T09:30:02Z");

    EXPECT_EQ(ReleasePowerRequirement(backlight), DWORD(ERROR_SUCCESS));
    held = Test_ReadPowerRequirements();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].handle, audio);

    // A handle already released, a null one and a number that was not handed out are all refused
    // alike.
    const HANDLE notHeld[] = {backlight, nullptr, HANDLE(uintptr_t(0x7fff1234))};
    for (HANDLE handle : notHeld) {
        SetLastError(ERROR_SUCCESS);
        // The error is both returned and left as the last error, so both are checked.
        EXPECT_EQ(ReleasePowerRequirement(handle), DWORD(ERROR_INVALID_HANDLE)) << handle;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE)) << handle;
    }
    // The refused releases left the audio requirement in place.
    EXPECT_EQ(Test_ReadPowerRequirements().size(), 1u);
    EXPECT_EQ(ReleasePowerRequirement(audio), DWORD(ERROR_SUCCESS));
    EXPECT_TRUE(Test_ReadPowerRequirements().empty());
}

TEST_F(Power, AnotherProcessSeesARequirementUntilItsHolderEnds)
{
    HANDLE own = SetPowerRequirement(u"BKL1:", D0, POWER_NAME, nullptr, 0);
    ASSERT_NE(own, nullptr);
    // /proc/self/exe names the running program, so the child is this same test binary. It gets the
    // same device root, which is what makes it another process of this device.
    auto child = std::make_unique<HelperProcess>(device.Root(), std::vector<std::string>{"/proc/self/exe"},
                                                 std::vector<std::string>{std::string(kRequirementChildVariable) + "=1"});
    ASSERT_GT(child->Pid(), 0);
    // Reading the line also orders the two processes: the child prints after it has its
    // requirement, so the list read below must contain it.
    std::string said = child->ReadLine(kStartMs);
    // rfind with position 0 tests for a prefix.
    ASSERT_EQ(said.rfind("held ", 0), 0u) << said;
    // Skips the five characters of "held ", so "held 123" gives handle 123.
    HANDLE theirs = HANDLE(uintptr_t(std::stoull(said.substr(5))));

    auto held = Test_ReadPowerRequirements();
    ASSERT_EQ(held.size(), 2u);
    // The child's entry is second because the parent took its own before starting the child.
    EXPECT_EQ(held[1].handle, theirs);
    EXPECT_EQ(held[1].device, u"BKL1:");
    EXPECT_EQ(held[1].state, D1);
    EXPECT_EQ(held[1].processId, DWORD(child->Pid()));

    // Only its holder releases a requirement.
    EXPECT_EQ(ReleasePowerRequirement(theirs), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(Test_ReadPowerRequirements().size(), 2u);

    // A killed child has no chance to release anything, so its entry can go only because the
    // process has ended.
    child->Kill();
    held = Test_ReadPowerRequirements();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].handle, own);
    EXPECT_EQ(held[0].processId, GetCurrentProcessId());
}

}  // namespace
