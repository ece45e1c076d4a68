// A named mutex across the processes of one device: another process waits
// for its owner, and an owner that ends or is killed frees it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <sstream>
#include <string>

#include "HelperProcess.h"
#include "platform/holders.h"
#include "platform/kernel.h"
#include "support/TestDevice.h"

namespace {

constexpr const char *kMutexChildVariable = "TESSALY_MUTEX_CHILD";

void SayToMutexTest(const std::string &line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// This program started again as another process of the device, with
// TESSALY_MUTEX_CHILD="hold NAME" or "try NAME MS". It opens the mutex
// (asking to own it when holding) and says whether the name existed; a
// holder then lives until it is killed, a trier says what its wait gave and
// ends, owning the mutex when it got it.
int MutexChild(const std::string &role)
{
    std::istringstream words(role);
    std::string verb, name;
    DWORD ms = 0;
    words >> verb >> name >> ms;
    std::u16string wideName(name.begin(), name.end());
    HANDLE mutex = CreateMutexW(nullptr, verb == "hold", wideName.c_str());
    if (!mutex)
        return 1;
    SayToMutexTest(GetLastError() == ERROR_ALREADY_EXISTS ? "exists" : "created");
    if (verb == "hold")
        for (;;)
            pause();
    SayToMutexTest("wait " + std::to_string(WaitForSingleObject(mutex, ms)));
    return 0;
}

const bool kMutexChild = [] {
    if (const char *role = std::getenv(kMutexChildVariable))
        _exit(MutexChild(role));
    return false;
}();

class DeviceMutex : public DeviceTest {
protected:
    std::unique_ptr<HelperProcess> StartChild(const std::string &role)
    {
        auto child = std::make_unique<HelperProcess>(device.Root(), std::vector<std::string>{"/proc/self/exe"},
                                                     std::vector<std::string>{std::string(kMutexChildVariable) + "=" + role});
        EXPECT_GT(child->Pid(), 0);
        return child;
    }
};

TEST_F(DeviceMutex, AnotherProcessWaitsForTheOwnerAndTheNameLivesWhileAProcessHasIt)
{
    KernelHandle mutex(CreateMutexW(nullptr, TRUE, u"Tessaly.Shared"));
    ASSERT_TRUE(mutex);
    ASSERT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));

    auto refused = StartChild("try Tessaly.Shared 0");
    EXPECT_EQ(refused->ReadLine(kStartMs), "exists");
    EXPECT_EQ(refused->ReadLine(kStartMs), "wait 258");
    EXPECT_EQ(refused->Wait(kStartMs), 0);

    auto waiting = StartChild("try Tessaly.Shared 60000");
    EXPECT_EQ(waiting->ReadLine(kStartMs), "exists");
    ASSERT_TRUE(ReleaseMutex(mutex.Get()));
    EXPECT_EQ(waiting->ReadLine(kStartMs), "wait 0");
    EXPECT_EQ(waiting->Wait(kStartMs), 0);

    // That process ended owning it, which freed it.
    EXPECT_EQ(WaitForSingleObject(mutex.Get(), 0), WAIT_OBJECT_0);
    mutex.Reset();
    auto fresh = StartChild("try Tessaly.Shared 0");
    EXPECT_EQ(fresh->ReadLine(kStartMs), "created");
    EXPECT_EQ(fresh->ReadLine(kStartMs), "wait 0");
}

TEST_F(DeviceMutex, KilledOwnerFreesItForTheProcessWaiting)
{
    auto holder = StartChild("hold Tessaly.Killed");
    ASSERT_EQ(holder->ReadLine(kStartMs), "created");
    KernelHandle mutex(CreateMutexW(nullptr, TRUE, u"Tessaly.Killed"));
    ASSERT_TRUE(mutex);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(WaitForSingleObject(mutex.Get(), 0), WAIT_TIMEOUT);

    auto waiter = std::async(std::launch::async, [&] {
        DWORD result = WaitForSingleObject(mutex.Get(), 60000);
        ReleaseMutex(mutex.Get());
        return result;
    });
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    holder->Kill();
    EXPECT_EQ(waiter.get(), WAIT_OBJECT_0);
}

}  // namespace
