// Why a copy or a move failed: a device without room for the file, and a
// path that does not fit MAX_PATH. No failure leaves a target behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/windows.h"
#include "support/TestDevice.h"

namespace {

namespace fs = std::filesystem;

using CopyErrorsTest = DeviceTest;

void SetFreeKB(DWORD kb)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\Platform\\Storage", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"FreeKB", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&kb), sizeof(kb)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(CopyErrorsTest, AFullDeviceGivesDiskFullAndNoTarget)
{
    device.WriteFile("big.bin", std::string(3 * 1024, 'x'));
    device.WriteFile("small.bin", std::string(1024, 'y'));
    SetFreeKB(2);

    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(CopyFileW(u"\\big.bin", u"\\copy.bin", FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DISK_FULL));
    EXPECT_FALSE(fs::exists(device.Host("copy.bin")));

    // A file that fits still copies: the check is against the file's size.
    ASSERT_TRUE(CopyFileW(u"\\small.bin", u"\\copy.bin", TRUE));
    EXPECT_EQ(device.ReadFile("copy.bin"), std::string(1024, 'y'));
}

TEST_F(CopyErrorsTest, APathOfMaxPathUnitsGivesFilenameExceedsRange)
{
    constexpr DWORD kFilenameExcedRange = 206;
    device.WriteFile("a.txt", "text");
    // "\" + name: 259 units still fit with the terminator, 260 do not.
    const std::u16string fits = u"\\" + std::u16string(200, u'f') + u"\\" + std::u16string(57, u'n');
    const std::u16string tooLong = fits + u"n";
    ASSERT_EQ(fits.size(), size_t(MAX_PATH - 1));
    ASSERT_TRUE(CreateDirectoryW((u"\\" + std::u16string(200, u'f')).c_str(), nullptr));

    struct Case {
        std::u16string source;
        std::u16string target;
        BOOL copied;
        DWORD error;
    } cases[] = {
        {u"\\a.txt", tooLong, FALSE, kFilenameExcedRange},
        {tooLong, u"\\b.txt", FALSE, kFilenameExcedRange},
        {u"\\a.txt", fits, TRUE, ERROR_SUCCESS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.source.size() << " -> " << c.target.size());
        SetLastError(12345);
        EXPECT_EQ(CopyFileW(c.source.c_str(), c.target.c_str(), FALSE), c.copied);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_FALSE(fs::exists(device.Host("b.txt")));
    EXPECT_EQ(device.ReadFile(std::string(200, 'f') + "/" + std::string(57, 'n')), "text");

    // A move is held to the same length, with or without replacing.
    for (DWORD flags : {DWORD(0), DWORD(MOVEFILE_REPLACE_EXISTING)}) {
        SetLastError(12345);
        EXPECT_FALSE(MoveFileExW(u"\\a.txt", tooLong.c_str(), flags));
        EXPECT_EQ(GetLastError(), kFilenameExcedRange);
    }
    EXPECT_FALSE(MoveFileW(fits.c_str(), (fits.substr(0, 202) + std::u16string(58, u'm')).c_str()));
    EXPECT_EQ(GetLastError(), kFilenameExcedRange);
    EXPECT_EQ(device.ReadFile("a.txt"), "text");
    ASSERT_TRUE(MoveFileExW(u"\\a.txt", (fits.substr(0, 202) + std::u16string(57, u'm')).c_str(), 0));
    EXPECT_EQ(device.ReadFile(std::string(200, 'f') + "/" + std::string(57, 'm')), "text");
}

}  // namespace
