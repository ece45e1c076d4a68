// tessaly settings KIND ID as a user types it.
#include <gtest/gtest.h>

#include <string>

#include "platform/windows.h"
#include "support/TestDevice.h"

namespace {

// Runs the tool's settings command against a test device and compares its exit code, output and
// error text. Tessaly puts the program name before the arguments and passes the line to RunTool
// with the device's root; SetText writes a registry value beforehand for the tool to read back. A
// known kind and id must give one tab-separated row, an unknown one exit code 1 with an error, and
// a missing id exit code 2 with the usage text.
class SettingsCommand : public DeviceTest {
protected:
    int Tessaly(const std::string &args, std::string *out, std::string *err)
    {
        return RunTool(device.Root(), "tessaly " + args, out, err);
    }
};

void SetText(LPCWSTR path, LPCWSTR name, const std::u16string &text)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size is in bytes and counts the terminating null: a, tab, b, newline, c gives (5 + 1) *
    // 2 = 12.
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                   DWORD((text.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
}

TEST_F(SettingsCommand, OneRowWithoutHeader)
{
    SetText(u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI", u"Domain", u"a\tb\nc");
    struct Case {
        const char *args;
        const char *line;
    } cases[] = {
        {"settings dword 6", "dword\t6\tPhotoLandscape\t-1\t-1\tHKLM\t\\SOFTWARE\\Velmora\\Tessaly\\Config\\Capture\n"},
        {"settings dword 199", "dword\t199\tLock\t0\t0\tHKLM\tSystem\\State\n"},
        // Control characters would split the row; they are shown escaped.
        {"settings string 20", "string\t20\tDomain\ta\\x09b\\x0Ac\t\tHKLM\t\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI\n"},
        {"settings folder 8",
         "folder\t8\tBlackListPath\t\\My Documents\\UAContents\\Blacklist.txt\t"
         "\\My Documents\\UAContents\\Blacklist.txt\tHKLM\t\\SOFTWARE\\Velmora\\Tessaly\\Config\\Folder\n"},
    };
    for (const Case &c : cases) {
        std::string out, err;
        EXPECT_EQ(Tessaly(c.args, &out, &err), 0) << c.args << ": " << err;
        // The whole output is compared, so a header or a second row would fail here.
        EXPECT_EQ(out, c.line);
    }
}

TEST_F(SettingsCommand, UnknownKindsAndIdsFail)
{
    // An id such as 3x must be refused as a whole, not read as 3.
    for (const char *args : {"settings dword 214", "settings dword -1", "settings string 55", "settings folder 19",
                             "settings colour 1", "settings folder x", "settings dword 3x", "settings dword ''"}) {
        std::string out, err;
        EXPECT_EQ(Tessaly(args, &out, &err), 1) << args;
        EXPECT_EQ(out, "") << args;
        EXPECT_NE(err, "") << args;
    }
    std::string out, err;
    EXPECT_EQ(Tessaly("settings dword", &out, &err), 2);
    EXPECT_NE(err.find("usage"), std::string::npos);
}

}  // namespace
