// Mutexes within one process: ownership by thread, taking again, timeouts,
// names, and what ends an ownership.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <iterator>
#include <string>
#include <thread>

#include "platform/holders.h"
#include "platform/kernel.h"
#include "platform/testing.h"
#include "support/TestDevice.h"

namespace {

// What another thread of the process gets when it waits.
DWORD WaitOnOtherThread(HANDLE mutex, DWORD ms)
{
    DWORD result = WAIT_FAILED;
    // Joining in the same statement makes result ready to read. The thread has also ended by then,
    // so a mutex it took has lost its owner.
    std::thread([&] { result = WaitForSingleObject(mutex, ms); }).join();
    return result;
}

class Mutexes : public DeviceTest {};

// Creation with ownership counts as the first taking and the two waits add two more, so three
// releases are needed and the fourth fails. The INFINITE wait returns at once because the caller
// already owns the mutex.
TEST_F(Mutexes, OwnerTakesItAgainAndReleasesItAsOftenAsItTookIt)
{
    KernelHandle mutex(CreateMutexW(nullptr, TRUE, nullptr));
    ASSERT_TRUE(mutex);
    EXPECT_EQ(WaitForSingleObject(mutex.Get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(mutex.Get(), INFINITE), WAIT_OBJECT_0);
    for (int taken = 3; taken > 0; --taken) {
        EXPECT_EQ(WaitOnOtherThread(mutex.Get(), 0), WAIT_TIMEOUT) << taken;
        ASSERT_TRUE(ReleaseMutex(mutex.Get()));
    }
    SetLastError(0);
    EXPECT_FALSE(ReleaseMutex(mutex.Get()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_OWNER));

    // The other thread ends owning it; the mutex is free for the next taker.
    EXPECT_EQ(WaitOnOtherThread(mutex.Get(), 0), WAIT_OBJECT_0);
    // Taking over from an ended owner gives plain WAIT_OBJECT_0, not WAIT_ABANDONED.
    EXPECT_EQ(WaitForSingleObject(mutex.Get(), 5000), WAIT_OBJECT_0);
}

TEST_F(Mutexes, OnlyTheOwnerReleasesAndManyObjectWaitsRefuseMutexes)
{
    KernelHandle mutex(CreateMutexW(nullptr, TRUE, nullptr));
    BOOL released = TRUE;
    DWORD error = 0;
    std::thread([&] {
        released = ReleaseMutex(mutex.Get());
        // The last error belongs to its thread, so it has to be read before this one ends.
        error = GetLastError();
    }).join();
    EXPECT_FALSE(released);
    EXPECT_EQ(error, DWORD(ERROR_NOT_OWNER));

    KernelHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // A handle of another kind is an invalid handle, not a mutex with a different owner.
    EXPECT_FALSE(ReleaseMutex(event.Get()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

    HANDLE both[] = {event.Get(), mutex.Get()};
    // The event is valid and merely unset, so the mutex in the list is what turns a timeout into a
    // failure.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(Mutexes, TimedWaitEndsAtItsTimeOrAsSoonAsTheOwnerReleases)
{
    KernelHandle mutex(CreateMutexW(nullptr, TRUE, nullptr));
    DWORD before = GetTickCount();
    EXPECT_EQ(WaitOnOtherThread(mutex.Get(), 150), WAIT_TIMEOUT);
    // Unsigned subtraction stays right even if the tick count wraps between the two readings.
    EXPECT_GE(GetTickCount() - before, 150u);

    auto start = std::chrono::steady_clock::now();
    auto waiter = std::async(std::launch::async, [&] {
        DWORD result = WaitForSingleObject(mutex.Get(), 60000);
        // Only the thread that took the mutex can release it, so this must happen inside the
        // lambda.
        ReleaseMutex(mutex.Get());
        return result;
    });
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    ASSERT_TRUE(ReleaseMutex(mutex.Get()));
    EXPECT_EQ(waiter.get(), WAIT_OBJECT_0);
    // Far below the 60 second timeout, so it was the release that ended the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST_F(Mutexes, TimeoutRunsOnTheDrivenClock)
{
    Test_DriveClock({2024, 3, 0, 10, 6, 0, 0, 0});
    KernelHandle mutex(CreateMutexW(nullptr, TRUE, nullptr));
    auto waiter = std::async(std::launch::async, [&] { return WaitForSingleObject(mutex.Get(), 5000); });
    // Besides showing that the wait is pending, this gives the thread time to start it. A wait
    // begun after the clock moved would count its 5000 ms from the later time and not end.
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    Test_AdvanceClock(5000);
    EXPECT_EQ(waiter.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(waiter.get(), WAIT_TIMEOUT);
    // Puts the host clock back for the tests that follow, whose timed waits need time to pass by
    // itself.
    Test_UseHostClock();
}

TEST_F(Mutexes, ANameOpensTheOneMutexOfThatName)
{
    const std::u16string longName(MAX_PATH, u'\u00e9');
    // Same length as longName and different only in the last character, so a comparison that cut
    // long names short would take them for one.
    const std::u16string otherLongName = longName.substr(1) + u'x';
    struct Case {
        const char16_t *first;
        const char16_t *second;
        bool same;
    } cases[] = {
        {u"Tessaly.Lock", u"Tessaly.Lock", true},
        {u"Tessaly.Lock", u"tessaly.lock", false},  // names compare case-sensitively
        {u"", u"", true},                           // the empty name is a name
        {nullptr, nullptr, false},
        {u"a/b", u"a%002Fb", false},
        {longName.c_str(), longName.c_str(), true},
        {longName.c_str(), otherLongName.c_str(), false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case &c = cases[i];
        // Both holders close at the end of each pass, which frees the name; otherwise the second
        // "Tessaly.Lock" row would find it still in use here.
        KernelHandle first(CreateMutexW(nullptr, TRUE, c.first));
        ASSERT_TRUE(first);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
        // An existing mutex is opened without taking it, whatever the caller asked.
        KernelHandle second(CreateMutexW(nullptr, TRUE, c.second));
        ASSERT_TRUE(second);
        EXPECT_EQ(GetLastError(), DWORD(c.same ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS));
        // Released once, the first is free; a second mutex of its own is
        // still this thread's.
        ASSERT_TRUE(ReleaseMutex(first.Get()));
        // If both handles name one mutex, the single release freed it and the other thread gets
        // it. If not, the second is still owned here and the wait times out.
        EXPECT_EQ(WaitOnOtherThread(second.Get(), 0), c.same ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
    }
}

TEST_F(Mutexes, NamesHaveTheirOwnNamespaceAndAreFreedWithTheirLastHandle)
{
    KernelHandle mutex(CreateMutexW(nullptr, FALSE, u"Tessaly.Shared"));
    // Same name as the mutex, yet a new event is created without ERROR_ALREADY_EXISTS.
    KernelHandle event(CreateEventW(nullptr, TRUE, FALSE, u"Tessaly.Shared"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    // Emptied in a step of its own: in a single Reset with the new mutex as argument, creation
    // would run while the old handle still kept the name alive.
    mutex.Reset();
    mutex.Reset(CreateMutexW(nullptr, FALSE, u"Tessaly.Shared"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));

    // One character more than the longest name accepted in the test above.
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, std::u16string(MAX_PATH + 1, u'm').c_str()), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILENAME_EXCED_RANGE));
}

}  // namespace
