// tessaly reg import: a registry export file in, all of it or nothing.
#include <gtest/gtest.h>

#include <fstream>

#include "support/TestDevice.h"

namespace {

// Writes registry export files to the host, imports them with the tool and reads the result back
// with reg list and reg get. Each test first sets Count to 5, so an import has an existing value
// either to overwrite or to leave alone.
class RegImportCommand : public DeviceTest {
protected:
    ToolRun Tessaly(const std::string &args)
    {
        ToolRun r;
        r.status = RunTool(device.Root(), "tessaly " + args, &r.out, &r.err);
        return r;
    }

    // Host path of a new file beside the device's own files.
    std::string WriteRegFile(const std::string &name, const std::string &text)
    {
        std::string path = device.Root() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

}  // namespace

TEST_F(RegImportCommand, ImportsQuietlyAndOverwrites)
{
    ASSERT_EQ(Tessaly("reg set 'HKLM\\SOFTWARE\\Test' Count dword 5").status, 0);
    // The hex(7) bytes are UTF-16 little-endian: 61,00 is "a", 00,00 ends it, the same follows for
    // "b", and the last 00,00 ends the list.
    std::string file = WriteRegFile("in.reg", "Windows Registry Editor Version 5.00\n"
                                              "\n"
                                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\n"
                                              "\"Count\"=dword:0000003c\n"
                                              "\"Path\"=\"\\\\Windows\\\\x.exe\"\n"
                                              "\"List\"=hex(7):61,00,00,00,62,00,00,00,00,00\n"
                                              "[HKEY_CURRENT_USER\\Made\\Here]\n"
                                              "@=hex:0a,\\\n"
                                              "  1b\n");
    ToolRun import = Tessaly("reg import '" + file + "'");
    EXPECT_EQ(import.status, 0) << import.err;
    EXPECT_EQ(import.out, "");
    EXPECT_EQ(import.err, "");

    ToolRun list = Tessaly("reg list 'HKLM\\SOFTWARE\\Test'");
    // Count changes from 5 to 0x3c, which is 60, and the doubled backslashes of Path come out
    // single.
    EXPECT_EQ(list.out, "Count = REG_DWORD 0x0000003c (60)\n"
                        "Path = REG_SZ \"\\Windows\\x.exe\"\n"
                        "List = REG_MULTI_SZ \"a\" \"b\"\n");
    // The empty name reads what the file wrote as @, and both bytes must be there although a
    // backslash splits them over two lines.
    EXPECT_EQ(Tessaly("reg get 'HKCU\\Made\\Here' ''").out, "REG_BINARY 0a 1b\n");
}

TEST_F(RegImportCommand, BadLineImportsNothingAndNamesTheLine)
{
    ASSERT_EQ(Tessaly("reg set 'HKLM\\SOFTWARE\\Test' Count dword 5").status, 0);
    std::string file = WriteRegFile("bad.reg", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\n"
                                               "\"Count\"=dword:00000006\n"
                                               "\"New\"=\"x\"\n"
                                               "\"Broken\"=hex:0z\n");
    ToolRun import = Tessaly("reg import '" + file + "'");
    EXPECT_EQ(import.status, 1);
    EXPECT_EQ(import.out, "");
    // The z in the fourth line is no hex digit; rfind from position 0 makes the file name and line
    // number a required prefix.
    EXPECT_EQ(import.err.rfind(file + ":4: ", 0), 0u) << import.err;
    EXPECT_EQ(import.err.find('\n'), import.err.size() - 1) << "one line: " << import.err;

    EXPECT_EQ(Tessaly("reg get 'HKLM\\SOFTWARE\\Test' Count").out, "REG_DWORD 0x00000005 (5)\n");
    EXPECT_EQ(Tessaly("reg get 'HKLM\\SOFTWARE\\Test' New").status, 1);

    ToolRun missing = Tessaly("reg import '" + device.Root() + "/none.reg'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err, "");
    // A missing argument is a usage error with status 2, while a file that can't be found gives 1.
    EXPECT_EQ(Tessaly("reg import").status, 2);
}
