// Registry watches of one process hear the writes of another through the
// device's sockets.
#include <chrono>
#include <fstream>
#include <string>

#include "HelperProcess.h"
#include "support/TestDevice.h"

namespace {

// A notice comes at once; the deadline is what a loaded machine needs.
constexpr int kNoticeMs = 10000;

LONG WriteDword(LPCWSTR key, LPCWSTR name, DWORD value)
{
    HKEY h = nullptr;
    LONG e = RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, 0, nullptr, &h, nullptr);
    if (e != ERROR_SUCCESS)
        return e;
    e = RegSetValueExW(h, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof value);
    RegCloseKey(h);
    return e;
}

LONG WriteBinary(LPCWSTR key, LPCWSTR name, size_t size)
{
    HKEY h = nullptr;
    LONG e = RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, 0, nullptr, &h, nullptr);
    if (e != ERROR_SUCCESS)
        return e;
    std::string bytes(size, 'x');
    e = RegSetValueExW(h, name, 0, REG_BINARY, reinterpret_cast<const BYTE *>(bytes.data()), DWORD(size));
    RegCloseKey(h);
    return e;
}

using RegistryNotices = DeviceTest;

TEST_F(RegistryNotices, AWatchInAnotherProcessHearsOurWrites)
{
    HelperProcess watcher(device.Root(), {"tessaly-regwatch", "Shared\\State", "Level"});
    ASSERT_EQ(watcher.ReadLine(kStartMs), "ready");

    // In order; a rewrite of the same data is no change.
    ASSERT_EQ(WriteDword(u"Shared\\State", u"Level", 1), ERROR_SUCCESS);
    EXPECT_EQ(watcher.ReadLine(kNoticeMs), "1");
    ASSERT_EQ(WriteDword(u"Shared\\State", u"Level", 2), ERROR_SUCCESS);
    ASSERT_EQ(WriteDword(u"Shared\\State", u"Level", 2), ERROR_SUCCESS);
    ASSERT_EQ(WriteDword(u"Shared\\State", u"Level", 3), ERROR_SUCCESS);
    EXPECT_EQ(watcher.ReadLine(kNoticeMs), "2");
    EXPECT_EQ(watcher.ReadLine(kNoticeMs), "3");

    // Another value of the key is not its business.
    ASSERT_EQ(WriteDword(u"Shared\\State", u"Other", 9), ERROR_SUCCESS);
    // Data too large for a notice is read by the watcher itself.
    ASSERT_EQ(WriteBinary(u"Shared\\State", u"Level", 10000), ERROR_SUCCESS);
    EXPECT_EQ(watcher.ReadLine(kNoticeMs), "10000 bytes");

    ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Shared"), ERROR_SUCCESS);
    EXPECT_EQ(watcher.ReadLine(kNoticeMs), "deleted");
    EXPECT_EQ(watcher.ReadLine(200), "");
}

TEST_F(RegistryNotices, AKilledWatcherIsForgotten)
{
    {
        HelperProcess watcher(device.Root(), {"tessaly-regwatch", "Shared", "Level"});
        ASSERT_EQ(watcher.ReadLine(kStartMs), "ready");
        watcher.Kill();
    }
    // Its row goes with the first write that finds it, and no write waits
    // for it.
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(WriteDword(u"Shared", u"Level", 1), ERROR_SUCCESS);
    ASSERT_EQ(WriteDword(u"Shared", u"Level", 2), ERROR_SUCCESS);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_FALSE(std::ifstream(device.Root() + "/run/p2").good()) << "the dead watcher's socket stays";

    HelperProcess next(device.Root(), {"tessaly-regwatch", "Shared", "Level"});
    ASSERT_EQ(next.ReadLine(kStartMs), "ready");
    ASSERT_EQ(WriteDword(u"Shared", u"Level", 3), ERROR_SUCCESS);
    EXPECT_EQ(next.ReadLine(kNoticeMs), "3");
}

}  // namespace
