// Registry batches: one thread's writes as one device transaction, told to
// the change hook only once committed, and invisible to other processes
// until then.
#include <thread>

#include "RegKey.h"
#include "platform/kernel.h"
#include "platform/registry.h"
#include "support/TestDevice.h"

namespace {

void CountChange(HKEY, LPCWSTR keyPath, LPCWSTR valueName, void *context)
{
    auto *seen = static_cast<std::vector<std::u16string> *>(context);
    seen->push_back(std::u16string(keyPath) + u"|" + (valueName ? valueName : u"-"));
}

class RegistryBatch : public DeviceTest {
protected:
    void SetUp() override { Reg_SetChangeHook(CountChange, &seen); }
    void TearDown() override
    {
        Reg_SetChangeHook(nullptr, nullptr);
        Reg_EndBatch(FALSE);
    }

    // Two keys and a value written inside a batch.
    void WriteInBatch()
    {
        ASSERT_EQ(ERROR_SUCCESS, Reg_BeginBatch());
        RegKey key;
        ASSERT_EQ(ERROR_SUCCESS, CreateKey(HKEY_LOCAL_MACHINE, u"Batch\\Inner", &key));
        ASSERT_EQ(ERROR_SUCCESS, SetDword(key, u"Level", 7));
        // The batch's own thread reads what it wrote.
        EXPECT_EQ(ERROR_SUCCESS, QueryValue(key, u"Level").error);
        EXPECT_TRUE(seen.empty());
    }

    static LONG OpenBatchKey(RegKey *key) { return OpenKey(HKEY_LOCAL_MACHINE, u"Batch\\Inner", key); }

    std::vector<std::u16string> seen;
};

DWORD RunTessalyBeside(LPCWSTR args)
{
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(u"\\Windows\\tessaly.exe", args, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi))
        return DWORD(-1);
    CloseHandle(pi.hThread);
    DWORD code = DWORD(-1);
    if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    return code;
}

}  // namespace

TEST_F(RegistryBatch, CommitWritesEverythingAndOnlyThenTellsTheHook)
{
    WriteInBatch();
    ULONGLONG before = Reg_GetChangeCounter();
    // Another process reads the registry as it was before the batch.
    EXPECT_NE(0u, RunTessalyBeside(u"reg get \"HKLM\\Batch\\Inner\" Level"));
    EXPECT_TRUE(seen.empty());

    ASSERT_EQ(ERROR_SUCCESS, Reg_EndBatch(TRUE));
    EXPECT_EQ((std::vector<std::u16string>{u"Batch|-", u"Batch\\Inner|-", u"Batch\\Inner|Level"}), seen);
    EXPECT_GE(Reg_GetChangeCounter(), before);
    EXPECT_EQ(0u, RunTessalyBeside(u"reg get \"HKLM\\Batch\\Inner\" Level"));
}

TEST_F(RegistryBatch, RollbackLeavesNothingAndTellsNothing)
{
    WriteInBatch();
    ASSERT_EQ(ERROR_SUCCESS, Reg_EndBatch(FALSE));
    RegKey key;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, OpenBatchKey(&key));
    EXPECT_TRUE(seen.empty());
}

TEST_F(RegistryBatch, NestedBeginAndEndWithoutBatchAreRefused)
{
    EXPECT_EQ(ERROR_INVALID_FUNCTION, Reg_EndBatch(TRUE));
    ASSERT_EQ(ERROR_SUCCESS, Reg_BeginBatch());
    EXPECT_EQ(ERROR_BUSY, Reg_BeginBatch());
    // The refused begin did not end the first batch.
    RegKey key;
    ASSERT_EQ(ERROR_SUCCESS, CreateKey(HKEY_LOCAL_MACHINE, u"Batch\\Inner", &key));
    ASSERT_EQ(ERROR_SUCCESS, Reg_EndBatch(TRUE));
    EXPECT_EQ(ERROR_SUCCESS, OpenBatchKey(&key));
}

TEST_F(RegistryBatch, BatchLeftOpenByItsThreadIsRolledBack)
{
    std::thread writer([this] { WriteInBatch(); });
    writer.join();
    // This thread is not kept waiting by a batch whose thread is gone.
    RegKey key;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, OpenBatchKey(&key));
    EXPECT_EQ(ERROR_SUCCESS, Reg_BeginBatch());
    EXPECT_EQ(ERROR_SUCCESS, Reg_EndBatch(FALSE));
    EXPECT_TRUE(seen.empty());
}

TEST_F(RegistryBatch, OtherThreadsWaitForTheCommit)
{
    WriteInBatch();
    RegKey seenByOther;
    LONG otherResult = -1;
    std::thread reader([&] { otherResult = OpenBatchKey(&seenByOther); });
    ASSERT_EQ(ERROR_SUCCESS, Reg_EndBatch(TRUE));
    reader.join();
    EXPECT_EQ(ERROR_SUCCESS, otherResult);
}
