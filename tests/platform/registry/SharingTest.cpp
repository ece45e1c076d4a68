// What the registry promises beyond one caller: the change hook and counter,
// threads and processes writing at once, and the device's database file.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <latch>
#include <thread>

#include "RegKey.h"
#include "platform/kernel.h"
#include "platform/registry.h"
#include "platform/testing.h"
#include "support/TestDevice.h"

namespace {

// One call of the change hook, with the strings copied so that they outlast the callback. hasValue
// tells a change of the key itself from a change of its default value, whose name is empty too.
struct SeenChange {
    HKEY root;
    std::u16string keyPath;
    bool hasValue;
    std::u16string valueName;
    LONG readBack;  // what a query of the value answered inside the hook
};

// Appends each report to the vector passed as context. For a value it also opens the key and
// queries the value from inside the hook, which works only if the hook may call back into the
// registry. Key reports leave readBack at ERROR_SUCCESS without checking anything.
void RecordChange(HKEY root, LPCWSTR keyPath, LPCWSTR valueName, void *context)
{
    auto *seen = static_cast<std::vector<SeenChange> *>(context);
    LONG readBack = ERROR_SUCCESS;
    if (valueName) {
        RegKey key;
        readBack = OpenKey(root, keyPath, &key);
        if (readBack == ERROR_SUCCESS)
            readBack = QueryValue(key, valueName).error;
    }
    seen->push_back({root, keyPath, valueName != nullptr, valueName ? valueName : u"", readBack});
}

// Records every report made while a test runs. The hook holds a pointer to seen, so TearDown
// removes it before the fixture and its vector are destroyed.
class RegistryChanges : public DeviceTest {
protected:
    void SetUp() override { Reg_SetChangeHook(RecordChange, &seen); }
    void TearDown() override { Reg_SetChangeHook(nullptr, nullptr); }

    std::vector<SeenChange> seen;
};

}  // namespace

TEST_F(RegistryChanges, EachCommittedWriteIsReportedAndCounted)
{
    RegKey soft;
    ASSERT_EQ(ERROR_SUCCESS, CreateKey(HKEY_LOCAL_MACHINE, u"Soft", &soft));
    // Creating Soft was reported as well; clearing the list makes the indexes below start at the
    // first write under test.
    seen.clear();
    ULONGLONG counter = Reg_GetChangeCounter();

    // Takes the total number of reports so far, not the number added by the last write. The
    // counter only has to rise, by no fixed step, and its new value becomes the base for the next
    // check.
    auto expectWrite = [&](size_t reports) {
        ULONGLONG now = Reg_GetChangeCounter();
        EXPECT_GT(now, counter);
        counter = now;
        EXPECT_EQ(reports, seen.size());
    };

    RegKey key;
    // Soft exists already, so only New and Key are created, which makes two reports, parent first.
    ASSERT_EQ(ERROR_SUCCESS, CreateKey(HKEY_LOCAL_MACHINE, u"\\SOFT\\New\\Key", &key));
    expectWrite(2);
    // Each new level is reported, with the case it was stored in.
    EXPECT_EQ(HKEY_LOCAL_MACHINE, seen[0].root);
    EXPECT_EQ(u"Soft\\New", seen[0].keyPath);
    EXPECT_FALSE(seen[0].hasValue);
    EXPECT_EQ(u"Soft\\New\\Key", seen[1].keyPath);

    ASSERT_EQ(ERROR_SUCCESS, SetDword(key, u"Level", 1));
    expectWrite(3);
    // LEVEL finds the stored value Level, and the report gives the stored spelling.
    ASSERT_EQ(ERROR_SUCCESS, SetDword(key, u"LEVEL", 2));
    expectWrite(4);
    // A null name writes the key's default value, which the hook sees as an empty name and not as
    // a null one.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, nullptr, 0, REG_BINARY, nullptr, 0));
    expectWrite(5);
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteValueW(key, u"level"));
    expectWrite(6);
    // Reports 2 to 5 are the four value writes: Level set twice, the default value set, and Level
    // deleted.
    for (size_t i = 2; i < 6; ++i) {
        EXPECT_EQ(u"Soft\\New\\Key", seen[i].keyPath);
        EXPECT_TRUE(seen[i].hasValue);
    }
    EXPECT_EQ(u"Level", seen[2].valueName);
    EXPECT_EQ(u"Level", seen[3].valueName);
    EXPECT_EQ(u"", seen[4].valueName);
    EXPECT_EQ(u"Level", seen[5].valueName);
    // The hook runs after the commit, free to use the registry.
    EXPECT_EQ(ERROR_SUCCESS, seen[3].readBack);
    // The hook already finds the value missing when it is told of the delete, so the delete was in
    // effect by then.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, seen[5].readBack);

    // Reads and refused writes change nothing.
    RegKey same;
    DWORD size = 0;
    // Creating a key that exists only opens it, so it neither raises the counter nor makes a
    // report.
    EXPECT_EQ(ERROR_SUCCESS, CreateKey(HKEY_LOCAL_MACHINE, u"Soft\\New", &same));
    EXPECT_EQ(ERROR_SUCCESS, OpenKey(HKEY_LOCAL_MACHINE, u"Soft\\New\\Key", &same));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExW(key, u"Level", nullptr, nullptr, nullptr, &size));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteValueW(key, u"Level"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteKeyW(soft, u"Absent"));
    EXPECT_EQ(counter, Reg_GetChangeCounter());
    EXPECT_EQ(6u, seen.size());

    // Deleting a subtree is one report, for its top.
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyW(soft, u"new"));
    expectWrite(7);
    EXPECT_EQ(u"Soft\\New", seen[6].keyPath);
    EXPECT_FALSE(seen[6].hasValue);
}

using RegistrySharing = DeviceTest;

TEST_F(RegistrySharing, ThreadsCreatingOneKeyMakeOneKey)
{
    constexpr int kThreads = 8;
    // Holds each thread until all eight have arrived, so that the creations overlap as far as
    // possible.
    std::latch start(kThreads);
    // Both vectors get their full size before any thread starts. Each thread then writes only its
    // own element, and the main thread reads them after the joins, so no lock is needed.
    std::vector<DWORD> dispositions(kThreads);
    std::vector<LONG> results(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            RegKey key;
            results[i] = CreateKey(HKEY_LOCAL_MACHINE, u"Race\\Key", &key, &dispositions[i]);
            // Each thread writes a value of its own, T0 to T7. Had the race made two keys, the
            // values would be split between them and the count at the end would fall short.
            std::u16string name = u"T" + std::u16string(1, char16_t(u'0' + i));
            if (results[i] == ERROR_SUCCESS)
                results[i] = SetDword(key, name.c_str(), DWORD(i));
        });
    for (std::thread &t : threads)
        t.join();

    int created = 0;
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(ERROR_SUCCESS, results[i]);
        // Just one thread may be told that it created the key; the other seven must have opened
        // it.
        created += dispositions[i] == REG_CREATED_NEW_KEY;
    }
    EXPECT_EQ(1, created);
    RegKey race, key;
    ASSERT_EQ(ERROR_SUCCESS, OpenKey(HKEY_LOCAL_MACHINE, u"Race", &race));
    EXPECT_EQ(std::vector<std::u16string>{u"Key"}, SubkeyNames(race));
    ASSERT_EQ(ERROR_SUCCESS, OpenKey(race, u"Key", &key));
    EXPECT_EQ(size_t(kThreads), ValueNames(key).size());
}

TEST_F(RegistrySharing, EachDeviceHasItsOwnRegistry)
{
    RegKey mine;
    ASSERT_EQ(ERROR_SUCCESS, CreateKey(HKEY_CURRENT_USER, u"Mine", &mine));
    {
        // Making a second TestDevice also makes it the current one, so the same root now leads to
        // another registry.
        TestDevice other;
        RegKey k;
        EXPECT_EQ(ERROR_FILE_NOT_FOUND, OpenKey(HKEY_CURRENT_USER, u"Mine", &k));
        // A handle from the other device's registry has no key here.
        EXPECT_EQ(ERROR_KEY_DELETED, SetDword(mine, u"V", 1));
        EXPECT_EQ(ERROR_SUCCESS, CreateKey(HKEY_CURRENT_USER, u"Theirs", &k));
    }
    // Selects the fixture's device again; its key is back and the other device's key is not to be
    // seen.
    Test_SetDevice(device.Root().c_str());
    RegKey k;
    EXPECT_EQ(ERROR_SUCCESS, OpenKey(HKEY_CURRENT_USER, u"Mine", &k));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, OpenKey(HKEY_CURRENT_USER, u"Theirs", &k));
}

TEST_F(RegistrySharing, FlushLeavesEverythingInTheDatabaseFile)
{
    RegKey key;
    ASSERT_EQ(ERROR_SUCCESS, CreateKey(HKEY_LOCAL_MACHINE, u"Flushed", &key));
    ASSERT_EQ(ERROR_SUCCESS, SetDword(key, u"Kept", 42));
    ASSERT_EQ(ERROR_SUCCESS, RegFlushKey(key));
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegFlushKey(nullptr));

    // The database file alone, without its write-ahead log, holds the value.
    TestDevice copy;
    // Only the main file is copied, so a value still sitting in the log would be missing from the
    // copy. The copy is in place before the first registry call on the new device, which is now
    // the current one.
    std::filesystem::copy_file(device.Root() + "/registry.db", copy.Root() + "/registry.db");
    RegKey copied;
    ASSERT_EQ(ERROR_SUCCESS, OpenKey(HKEY_LOCAL_MACHINE, u"Flushed", &copied));
    ReadValue v = QueryValue(copied, u"Kept");
    ASSERT_EQ(ERROR_SUCCESS, v.error);
    DWORD kept = 0;
    std::memcpy(&kept, v.data.data(), sizeof(kept));
    EXPECT_EQ(42u, kept);
}

TEST_F(RegistrySharing, DamagedDatabaseGivesErrorCodes)
{
    {
        // The block closes the stream, so the 8192 bytes are in the file before the first registry
        // call below.
        std::ofstream out(device.Root() + "/registry.db", std::ios::binary);
        out << std::string(8192, 'x');
    }
    RegKey key;
    DWORD size = 0;
    EXPECT_EQ(ERROR_BADDB, CreateKey(HKEY_LOCAL_MACHINE, u"Any", &key));
    EXPECT_EQ(ERROR_BADDB, RegQueryValueExW(HKEY_LOCAL_MACHINE, u"V", nullptr, nullptr, nullptr, &size));
    EXPECT_EQ(ERROR_BADDB, SetDword(HKEY_LOCAL_MACHINE, u"V", 1));
    // The counter has no error code to return, so it reads 0 when the database cannot be opened.
    EXPECT_EQ(0u, Reg_GetChangeCounter());

    // Once the file is replaced the registry opens again.
    std::filesystem::remove(device.Root() + "/registry.db");
    // The same process recovers without a restart, so the earlier failure must not be remembered.
    EXPECT_EQ(ERROR_SUCCESS, CreateKey(HKEY_LOCAL_MACHINE, u"Any", &key));
}

namespace {

// Starts the device's command tool as another process of this device.
HANDLE StartTessaly(LPCWSTR args)
{
    // Null means the process did not start. Otherwise the caller owns the returned process handle
    // and gives it up by passing it to Finish; the thread handle is not needed and is closed here.
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(u"\\Windows\\tessaly.exe", args, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi))
        return nullptr;
    if (pi.hThread)
        CloseHandle(pi.hThread);
    return pi.hProcess;
}

// Waits for the process and answers its exit code (-1 on a timeout).
DWORD Finish(HANDLE process)
{
    DWORD code = DWORD(-1);
    // The wait is limited to 60 seconds so that a hanging process fails the test instead of
    // blocking it.
    if (WaitForSingleObject(process, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return code;
}

// A process that could not start and one that timed out both give -1, so comparing with 0 covers
// either case.
DWORD RunTessaly(LPCWSTR args)
{
    HANDLE process = StartTessaly(args);
    return process ? Finish(process) : DWORD(-1);
}

// Data of any size other than four bytes gives 0, which is why the tests compare with values other
// than 0.
DWORD DwordOf(const ReadValue &v)
{
    DWORD n = 0;
    if (v.data.size() == sizeof(n))
        std::memcpy(&n, v.data.data(), sizeof(n));
    return n;
}

}  // namespace

TEST_F(RegistrySharing, AnotherProcessWritesAreReadThrough)
{
    RegKey key;
    ASSERT_EQ(ERROR_SUCCESS, CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Test", &key));
    // The value is looked up before the other process writes it, so an answer remembered from this
    // miss would show up as a failure below.
    ASSERT_EQ(ERROR_FILE_NOT_FOUND, QueryValue(key, u"Count").error);
    ULONGLONG before = Reg_GetChangeCounter();

    ASSERT_EQ(0u, RunTessaly(u"reg set \"HKLM\\SOFTWARE\\Test\" Count dword 5"));
    ReadValue v = QueryValue(key, u"Count");
    ASSERT_EQ(ERROR_SUCCESS, v.error);
    EXPECT_EQ(REG_DWORD, v.type);
    EXPECT_EQ(5u, DwordOf(v));
    // The counter also rises for writes made by another process, not just for those made here.
    EXPECT_GT(Reg_GetChangeCounter(), before);

    ASSERT_EQ(0u, RunTessaly(u"reg set \"HKLM\\SOFTWARE\\Test\" Count dword 6"));
    // The value 5 was read a moment ago, so this fails if a read is served from an old copy.
    EXPECT_EQ(6u, DwordOf(QueryValue(key, u"Count")));

    ASSERT_EQ(0u, RunTessaly(u"reg delete \"HKLM\\SOFTWARE\\Test\""));
    // A handle is orphaned in the same way when another process deletes its key.
    EXPECT_EQ(ERROR_KEY_DELETED, QueryValue(key, u"Count").error);
}

TEST_F(RegistrySharing, ProcessesCreatingOneKeyMakeOneKey)
{
    constexpr int kProcesses = 4;
    std::vector<HANDLE> running;
    // All the processes are started before any is waited for, so that they can run at the same
    // time. Each writes its own value, V0 to V3, into the same key.
    for (int i = 0; i < kProcesses; ++i) {
        std::u16string args = u"reg set \"HKCU\\Race\\Key\" V" + std::u16string(1, char16_t(u'0' + i)) + u" dword 1";
        HANDLE p = StartTessaly(args.c_str());
        ASSERT_NE(nullptr, p);
        running.push_back(p);
    }
    for (HANDLE p : running)
        EXPECT_EQ(0u, Finish(p));

    RegKey race, key;
    ASSERT_EQ(ERROR_SUCCESS, OpenKey(HKEY_CURRENT_USER, u"Race", &race));
    EXPECT_EQ(std::vector<std::u16string>{u"Key"}, SubkeyNames(race));
    ASSERT_EQ(ERROR_SUCCESS, OpenKey(race, u"Key", &key));
    // Four values in the one key show that no process lost its write to another.
    EXPECT_EQ(size_t(kProcesses), ValueNames(key).size());
}
