// The holders of file, search and registry handles and of critical sections.

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <utility>

#include "platform/holders.h"
#include "support/TestDevice.h"

namespace {

// Checks when the holders release what they own by looking from outside. For files, FileIsFree
// tries an exclusive open, which succeeds only once every other handle is closed. For searches and
// registry keys a test keeps the raw handle and expects it to be refused after the holder has let
// go. A critical section is probed from a second thread.
constexpr WCHAR kFile[] = u"\\held.txt";
constexpr WCHAR kOtherFile[] = u"\\other.txt";
constexpr WCHAR kKey[] = u"\\Software\\HoldersTest";

// Both files must exist before each test, because OpenExclusive opens and never creates.
class HoldersTest : public DeviceTest {
protected:
    void SetUp() override
    {
        device.WriteFile("held.txt", "data");
        device.WriteFile("other.txt", "more");
    }
};

// Shares nothing, so it fails while any other handle on the file is open.
HANDLE OpenExclusive(LPCWSTR path = kFile)
{
    return CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

// Whether no handle on the file is open, asked without a holder.
bool FileIsFree(LPCWSTR path = kFile)
{
    HANDLE probe = OpenExclusive(path);
    // Any failure counts as not free, so the path must name an existing file.
    if (probe == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(probe);
    return true;
}

TEST_F(HoldersTest, FileHandleClosesWhenItGoesOrTakesAnother)
{
    {
        FileHandle file(OpenExclusive());
        ASSERT_TRUE(file);
        EXPECT_FALSE(FileIsFree());
    }
    EXPECT_TRUE(FileIsFree());

    FileHandle file(OpenExclusive());
    ASSERT_TRUE(file);
    // The argument is evaluated first, so the second file is opened while the first is still held.
    // With exclusive opens this works only because the files differ.
    file.Reset(OpenExclusive(kOtherFile));
    ASSERT_TRUE(file);
    EXPECT_TRUE(FileIsFree());
    EXPECT_FALSE(FileIsFree(kOtherFile));
    file.Reset();
    EXPECT_FALSE(file);
    EXPECT_TRUE(FileIsFree(kOtherFile));
}

TEST_F(HoldersTest, EmptyHoldersHoldNothing)
{
    // CreateFileW fails with INVALID_HANDLE_VALUE; null is no file either.
    EXPECT_FALSE(FileHandle());
    EXPECT_FALSE(FileHandle(INVALID_HANDLE_VALUE));
    EXPECT_FALSE(FileHandle(nullptr));
    EXPECT_EQ(FileHandle().Get(), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(FindHandle());
    EXPECT_EQ(FindHandle().Get(), INVALID_HANDLE_VALUE);
    // The registry fails with null.
    EXPECT_FALSE(RegKeyHandle());
    EXPECT_EQ(RegKeyHandle().Get(), nullptr);
    FileHandle empty;
    // Closing an empty holder counts as success, so callers need not test it first.
    EXPECT_TRUE(empty.Close());
}

TEST_F(HoldersTest, MovingHandsTheHandleOver)
{
    FileHandle outer;
    {
        FileHandle inner(OpenExclusive());
        ASSERT_TRUE(inner);
        FileHandle middle(std::move(inner));
        EXPECT_FALSE(inner);
        outer = std::move(middle);
        EXPECT_FALSE(middle);
    }
    // inner and middle have been destroyed by now; as they were empty, the handle survived them.
    EXPECT_TRUE(outer);
    EXPECT_FALSE(FileIsFree());
    // Moving onto a holder closes what it held.
    outer = FileHandle();
    EXPECT_TRUE(FileIsFree());
}

TEST_F(HoldersTest, DetachedHandleStaysOpenAndCloseReports)
{
    HANDLE raw = INVALID_HANDLE_VALUE;
    {
        FileHandle file(OpenExclusive());
        raw = file.Detach();
        EXPECT_FALSE(file);
    }
    EXPECT_FALSE(FileIsFree());
    // After Detach the close is up to the test, and without it the exclusive open below would
    // fail.
    EXPECT_TRUE(CloseHandle(raw));

    FileHandle file(OpenExclusive());
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file);
    EXPECT_TRUE(FileIsFree());
}

TEST_F(HoldersTest, FindHandleEndsTheSearch)
{
    device.WriteFile("second.txt", "more");
    WIN32_FIND_DATAW data{};
    HANDLE raw = INVALID_HANDLE_VALUE;
    {
        FindHandle find(FindFirstFileW(u"\\*.txt", &data));
        ASSERT_TRUE(find);
        // Copied without giving up ownership, so the value can be tried after the holder has ended
        // the search.
        raw = find.Get();
    }
    // A second match exists, so only a closed search fails here.
    EXPECT_FALSE(FindNextFileW(raw, &data));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

    EXPECT_FALSE(FindHandle(FindFirstFileW(u"\\*.none", &data)));
}

TEST_F(HoldersTest, RegKeyHandleClosesWhatItHeldBeforeTakingAnother)
{
    HKEY first = nullptr;
    HKEY second = nullptr;
    {
        RegKeyHandle key;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, key.Out(), nullptr),
                  ERROR_SUCCESS);
        first = key.Get();
        // Out empties the holder before the call writes the new key into it, so the first key is
        // closed here.
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, key.Out()), ERROR_SUCCESS);
        second = key.Get();
        EXPECT_TRUE(key);
        // Being refused shows that the first key is already closed. This needs the second key to
        // have a different handle value.
        EXPECT_EQ(RegCloseKey(first), ERROR_INVALID_HANDLE);
    }
    EXPECT_EQ(RegCloseKey(second), ERROR_INVALID_HANDLE);

    RegKeyHandle missing;
    EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"\\Software\\NoSuchKey", 0, KEY_READ, missing.Out()),
              ERROR_SUCCESS);
    EXPECT_FALSE(missing);
}

// Whether another thread could enter the section just now.
bool OthersCanEnter(LPCRITICAL_SECTION section)
{
    bool entered = false;
    // A critical section lets its owner enter again, so asking on the calling thread would succeed
    // even while it is held.
    std::thread other([&] {
        entered = TryEnterCriticalSection(section) != FALSE;
        // Leaves on the thread that entered, so the probe does not change what it measures.
        if (entered)
            LeaveCriticalSection(section);
    });
    other.join();
    return entered;
}

TEST(CriticalSectionHolders, LockHoldsTheSectionForItsLifetime)
{
    CriticalSection section;
    EXPECT_TRUE(OthersCanEnter(&section));
    // The optional lets the test end the lock's lifetime at a chosen point, with reset, instead of
    // at the end of the scope.
    std::optional<CriticalSectionLock> lock(std::in_place, &section);
    EXPECT_FALSE(OthersCanEnter(&section));
    lock.reset();
    EXPECT_TRUE(OthersCanEnter(&section));
}

}  // namespace
