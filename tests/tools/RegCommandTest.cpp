// tessaly reg on a fresh device, as a user types it.
#include <gtest/gtest.h>

#include "support/TestDevice.h"

namespace {

// Runs the reg set, get, list and delete commands with RunTool on the device's root and checks
// exit status and printed text. The runs of one test share the fixture's device, so what one
// command writes is what a later one reads, lists or deletes, and the order of the calls matters.
class RegCommand : public DeviceTest {
protected:
    ToolRun Tessaly(const std::string &args)
    {
        ToolRun r;
        r.status = RunTool(device.Root(), "tessaly " + args, &r.out, &r.err);
        return r;
    }
};

}  // namespace

TEST_F(RegCommand, SetThenGetPrintsEachType)
{
    struct Case {
        const char *set;
        const char *value;
        const char *printed;
    } cases[] = {
        {"Count dword 5", "Count", "REG_DWORD 0x00000005 (5)\n"},
        {"Hex dword 0x1F", "Hex", "REG_DWORD 0x0000001f (31)\n"},
        {"Greeting sz Hi", "Greeting", "REG_SZ \"Hi\"\n"},
        {"Path expand_sz '%Temp%'", "Path", "REG_EXPAND_SZ \"%Temp%\"\n"},
        {"List multi_sz a b", "List", "REG_MULTI_SZ \"a\" \"b\"\n"},
        {"Blob binary 0a1b", "Blob", "REG_BINARY 0a 1b\n"},
        {"Empty binary", "Empty", "REG_BINARY\n"},
    };
    // Set names the key as HKLM\SOFTWARE\Test and get as HKEY_LOCAL_MACHINE\software\test, so a
    // row passes only when the short and long root names match and case is ignored.
    for (const Case &c : cases) {
        ToolRun set = Tessaly(std::string("--device ") + device.Root() + " reg set 'HKLM\\SOFTWARE\\Test' " + c.set);
        ASSERT_EQ(set.status, 0) << c.set << ": " << set.err;
        EXPECT_EQ(set.out, "");
        ToolRun get = Tessaly(std::string("reg get 'HKEY_LOCAL_MACHINE\\software\\test' ") + c.value);
        EXPECT_EQ(get.status, 0) << get.err;
        EXPECT_EQ(get.out, c.printed);
    }
}

TEST_F(RegCommand, ListShowsSubkeysThenValues)
{
    ASSERT_EQ(Tessaly("reg set 'HKCU\\Top' Name sz x").status, 0);
    ASSERT_EQ(Tessaly("reg set 'HKCU\\Top\\Child' N dword 1").status, 0);
    ASSERT_EQ(Tessaly("reg set 'HKCU\\Top' Size dword 2").status, 0);
    ToolRun list = Tessaly("reg list 'HKCU\\Top'");
    EXPECT_EQ(list.status, 0);
    // Child was made between the two values yet comes first, and its own value N stays out because
    // the listing goes one level deep.
    EXPECT_EQ(list.out, "[Child]\nName = REG_SZ \"x\"\nSize = REG_DWORD 0x00000002 (2)\n");
}

TEST_F(RegCommand, DeleteAndMissingNames)
{
    ASSERT_EQ(Tessaly("reg set 'HKLM\\A\\B' V dword 1").status, 0);
    ASSERT_EQ(Tessaly("reg set 'HKLM\\A\\B' W dword 2").status, 0);

    ToolRun delValue = Tessaly("reg delete 'HKLM\\A\\B' V");
    EXPECT_EQ(delValue.status, 0);
    EXPECT_EQ(delValue.out, "");
    ToolRun missingValue = Tessaly("reg get 'HKLM\\A\\B' V");
    EXPECT_EQ(missingValue.status, 1);
    EXPECT_EQ(missingValue.out, "");
    EXPECT_NE(missingValue.err, "");

    // Without a value name the key itself goes, along with subkey B, which still holds W.
    EXPECT_EQ(Tessaly("reg delete 'HKLM\\A'").status, 0);
    ToolRun missingKey = Tessaly("reg list 'HKLM\\A\\B'");
    EXPECT_EQ(missingKey.status, 1);
    EXPECT_NE(missingKey.err, "");
    // The first delete removed the key, so repeating it is an error.
    EXPECT_EQ(Tessaly("reg delete 'HKLM\\A'").status, 1);
    EXPECT_EQ(Tessaly("reg get 'HKXX\\A' V").status, 1);
}
