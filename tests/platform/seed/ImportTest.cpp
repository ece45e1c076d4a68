// Reg_ImportFile: the export format read into the registry, all or nothing.
#include <string>
#include <vector>

#include "SeedUtil.h"
#include "support/TestDevice.h"

namespace {

// What one import returned, with the line and reason it left in its output arguments.
struct ImportResult {
    LONG error;
    DWORD line;
    std::string reason;
};

class RegImport : public DeviceTest {
protected:
    // Writes the text to one fixed path under the device root, so each call replaces the file of
    // the one before. The registry is not reset between calls, and several tests build on what an
    // earlier import left there.
    ImportResult Import(const std::string &text)
    {
        std::string path = device.Root() + "/import.reg";
        WriteHostFile(path, text);
        ImportResult r{};
        char reason[128] = "untouched";
        // Like the text in the reason buffer, 99 is a marker: a later 0 or empty reason proves
        // that the call itself wrote it.
        r.line = 99;
        r.error = Reg_ImportFile(path.c_str(), &r.line, reason, sizeof reason);
        r.reason = reason;
        return r;
    }
};

std::vector<BYTE> ImportedBytes(std::initializer_list<BYTE> bytes)
{
    return bytes;
}

}  // namespace

TEST_F(RegImport, EachDataFormGivesItsTypeAndBytes)
{
    // The digits in hex(...) are the type number in hexadecimal, so hex(b) is type 11. A dword may
    // have fewer than eight digits and is stored low byte first: 0000003c gives 3c 00 00 00. A
    // trailing backslash continues the byte list on the next line, after either kind of line end.
    struct Case {
        const char *data;
        DWORD type;
        std::vector<BYTE> bytes;
    } cases[] = {
        {R"("a \"q\" \\ é")", REG_SZ, SzBytes(u"a \"q\" \\ é")},
        {R"("")", REG_SZ, SzBytes(u"")},
        {"dword:0000003c", REG_DWORD, ImportedBytes({0x3c, 0, 0, 0})},
        {"DWORD:FFFFFFFE", REG_DWORD, ImportedBytes({0xfe, 0xff, 0xff, 0xff})},
        {"dword:7", REG_DWORD, ImportedBytes({7, 0, 0, 0})},
        {"hex:0a,1b", REG_BINARY, ImportedBytes({0x0a, 0x1b})},
        {"hex: 0a , 1b ", REG_BINARY, ImportedBytes({0x0a, 0x1b})},
        {"hex:", REG_BINARY, ImportedBytes({})},
        {"hex(7):61,00,00,00,62,00,00,00,00,00", REG_MULTI_SZ, ImportedBytes({0x61, 0, 0, 0, 0x62, 0, 0, 0, 0, 0})},
        {"hex(2):25,00,00,00", REG_EXPAND_SZ, ImportedBytes({0x25, 0, 0, 0})},
        {"hex(b):01,02,03,04,05,06,07,08", 11, ImportedBytes({1, 2, 3, 4, 5, 6, 7, 8})},
        {"hex:01,02,\\\n  03,\\\r\n  04", REG_BINARY, ImportedBytes({1, 2, 3, 4})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data);
        // Every case writes the same value, so each import after the first must also replace the
        // type and bytes of the one before.
        ImportResult r = Import(std::string("[HKEY_CURRENT_USER\\Forms]\n\"V\"=") + c.data + "\n");
        ASSERT_EQ(ERROR_SUCCESS, r.error) << r.reason;
        EXPECT_EQ(0u, r.line);
        EXPECT_EQ("", r.reason);
        ReadValue v = ReadAt(HKEY_CURRENT_USER, u"Forms", u"V");
        ASSERT_EQ(ERROR_SUCCESS, v.error);
        EXPECT_EQ(c.type, v.type);
        EXPECT_EQ(c.bytes, v.data);
    }
}

TEST_F(RegImport, FileLayoutKeysAndDeletes)
{
    // Lays down what the second import removes: a key with a subkey, and one of two values in a
    // key that stays.
    ASSERT_EQ(ERROR_SUCCESS, Import("[HKEY_CURRENT_USER\\Gone\\Deeper]\n\"X\"=dword:1\n"
                                    "[HKEY_CURRENT_USER\\Keep]\n\"Old\"=\"o\"\n\"Stays\"=\"s\"\n")
                                 .error);

    // One file mixes a UTF-8 byte order mark, a header, a blank line, a comment, a root in lower
    // case and blanks around brackets and the equals sign. Deleting a key or value that does not
    // exist must not fail the import.
    ImportResult r = Import("\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
                            "\r\n"
                            "; comment\r\n"
                            "  [hkey_local_machine\\SOFTWARE\\New\\Leaf]  \r\n"
                            "@=\"default\"\r\n"
                            "\"Name\" = \"spaced\"\r\n"
                            "[HKEY_LOCAL_MACHINE\\Empty]\r\n"
                            "[-HKEY_CURRENT_USER\\Gone]\r\n"
                            "[-HKEY_CURRENT_USER\\NeverWas]\r\n"
                            "[HKEY_CURRENT_USER\\Keep]\r\n"
                            "\"Old\"=-\r\n"
                            "\"Absent\"=-\r\n");
    ASSERT_EQ(ERROR_SUCCESS, r.error) << r.line << ": " << r.reason;

    // A null name reads the key's default value, which the file writes as @.
    EXPECT_EQ(SzBytes(u"default"), ReadAt(HKEY_LOCAL_MACHINE, u"SOFTWARE\\New\\Leaf", nullptr).data);
    EXPECT_EQ(SzBytes(u"spaced"), ReadAt(HKEY_LOCAL_MACHINE, u"SOFTWARE\\New\\Leaf", u"Name").data);
    RegKey empty, gone;
    EXPECT_EQ(ERROR_SUCCESS, OpenKey(HKEY_LOCAL_MACHINE, u"Empty", &empty));
    // Gone held the subkey Deeper, so the delete has to take the whole tree.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, OpenKey(HKEY_CURRENT_USER, u"Gone", &gone));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, ReadAt(HKEY_CURRENT_USER, u"Keep", u"Old").error);
    EXPECT_EQ(SzBytes(u"s"), ReadAt(HKEY_CURRENT_USER, u"Keep", u"Stays").data);
}

TEST_F(RegImport, BadLineIsReportedAndNothingIsImported)
{
    // The value that must survive every refused file below.
    ASSERT_EQ(ERROR_SUCCESS, Import("[HKEY_CURRENT_USER\\Bad]\n\"Kept\"=\"old\"\n").error);
    // Lines 1-3 are good; the case's text starts on line 4.
    const std::string good = "[HKEY_CURRENT_USER\\Bad]\n\"Kept\"=\"new\"\n[HKEY_CURRENT_USER\\Bad\\Made]\n";
    struct Case {
        std::string text;
        DWORD line;
    } cases[] = {
        {"\"V\"=dword:123456789", 4},
        {"\"V\"=dword:", 4},
        {"\"V\"=hex:0g", 4},
        {"\"V\"=hex:123", 4},
        {"\"V\"=hex:01,,02", 4},
        {"\"V\"=hex:01,", 4},
        {"\"V\"=hex(7)01", 4},
        {"\"V\"=hex():01", 4},
        {"\"V\"=\"unterminated", 4},
        {"\"V\"=\"a \\n escape\"", 4},
        {"\"V\"=\"ok\" trailing", 4},
        {"\"V\"=\"\xC3(\"", 4},
        {"\"V\"=sz:abc", 4},
        {"\"V\" \"x\"", 4},
        {"@x=\"y\"", 4},
        {"[HKEY_NOWHERE\\X]", 4},
        {"[HKEY_CURRENT_USER\\X", 4},
        {"[-HKEY_CURRENT_USER]", 4},
        {"[HKEY_CURRENT_USER\\" + std::string(256, 'k') + "]", 4},
        {"[-HKEY_CURRENT_USER\\Bad\\Made]\n\"V\"=\"x\"", 5},
        {"garbage", 4},
        {"Windows Registry Editor Version 5.00", 4},
        {std::string("\"V\"=\"a\0b\"", 9), 4},
        {"\"V\"=hex:01,\\\n  zz", 4},
        {"\"A\"=hex:01,\\\n  02\n\"B\"=oops", 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The good lines come first so that there are real changes to discard: a new text for Kept
        // and a new key Made. The line added after the case shows that the fault is found in the
        // middle of a file as well as at its end.
        ImportResult r = Import(good + c.text + "\n\"After\"=\"x\"\n");
        EXPECT_EQ(ERROR_INVALID_DATA, r.error);
        EXPECT_EQ(c.line, r.line);
        EXPECT_NE("", r.reason);
        EXPECT_EQ(SzBytes(u"old"), ReadAt(HKEY_CURRENT_USER, u"Bad", u"Kept").data);
        RegKey made;
        EXPECT_EQ(ERROR_FILE_NOT_FOUND, OpenKey(HKEY_CURRENT_USER, u"Bad\\Made", &made));
    }

    struct Whole {
        std::string text;
        DWORD line;
    } wholes[] = {
        {"\"V\"=\"before any key\"\n", 1},
        {"\xFF\xFE[\0H\0", 1},
    };
    for (const Whole &w : wholes) {
        ImportResult r = Import(w.text);
        EXPECT_EQ(ERROR_INVALID_DATA, r.error);
        EXPECT_EQ(w.line, r.line);
    }
}

TEST_F(RegImport, FileThatCannotBeReadAndArguments)
{
    DWORD line = 99;
    char reason[64] = "";
    std::string missing = device.Root() + "/missing.reg";
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, Reg_ImportFile(missing.c_str(), &line, reason, sizeof reason));
    // The marker 99 must become 0: a file that was never read has no line to blame.
    EXPECT_EQ(0u, line);
    EXPECT_STRNE("", reason);
    // The device root is a directory. It exists but cannot be read as a file, and the exact error
    // is left open.
    EXPECT_NE(ERROR_SUCCESS, Reg_ImportFile(device.Root().c_str(), &line, reason, sizeof reason));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, Reg_ImportFile(nullptr, &line, reason, sizeof reason));

    // The reason is cut to the buffer; line and reason may be left out.
    char shortReason[5] = "xxxx";
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, Reg_ImportFile(missing.c_str(), nullptr, shortReason, sizeof shortReason));
    // A buffer of 5 holds four characters and the terminator, which std::string needs to find the
    // end.
    EXPECT_EQ(4u, std::string(shortReason).size());
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, Reg_ImportFile(missing.c_str(), nullptr, nullptr, 0));
}

namespace {

// Holds its own copies of the strings, so nothing depends on how long the hook's pointers stay
// valid. hasValue tells a null value name from an empty one, since both leave valueName empty.
struct SeenChange {
    std::u16string keyPath;
    std::u16string valueName;
    bool hasValue;
};

// The context is the vector handed to Reg_SetChangeHook, so that vector must live for as long as
// the hook is set.
void RecordChange(HKEY, LPCWSTR keyPath, LPCWSTR valueName, void *context)
{
    static_cast<std::vector<SeenChange> *>(context)->push_back(
        {keyPath, valueName ? valueName : u"", valueName != nullptr});
}

}  // namespace

TEST_F(RegImport, CommittedImportIsReportedAndCounted)
{
    std::vector<SeenChange> seen;
    // Runs before the hook is set and the counter is read, so making Top is not among the changes
    // checked below.
    ASSERT_EQ(ERROR_SUCCESS, Import("[HKEY_CURRENT_USER\\Top]\n").error);
    ULONGLONG before = Reg_GetChangeCounter();
    Reg_SetChangeHook(RecordChange, &seen);

    ImportResult r = Import("[HKEY_CURRENT_USER\\top\\Sub]\n\"A\"=dword:1\n[-HKEY_CURRENT_USER\\Nothing]\n");
    EXPECT_EQ(ERROR_SUCCESS, r.error);
    ULONGLONG after = Reg_GetChangeCounter();
    EXPECT_GT(after, before);
    // One report for the new key Sub and one for its value A. Deleting a key that never existed
    // adds none.
    ASSERT_EQ(2u, seen.size());
    // The file says top, but the report carries the spelling under which the key already exists.
    EXPECT_EQ(u"Top\\Sub", seen[0].keyPath);
    EXPECT_FALSE(seen[0].hasValue);
    EXPECT_EQ(u"Top\\Sub", seen[1].keyPath);
    EXPECT_EQ(u"A", seen[1].valueName);

    // A refused file and one that changes nothing are not changes.
    seen.clear();
    // The bad third line discards B, although the line that sets it is valid.
    EXPECT_EQ(ERROR_INVALID_DATA, Import("[HKEY_CURRENT_USER\\Top]\n\"B\"=dword:1\nbad\n").error);
    EXPECT_EQ(ERROR_SUCCESS, Import("[HKEY_CURRENT_USER\\Top]\n\"Missing\"=-\n").error);
    // Unhooked before the checks, while the vector that the hook points to is still alive.
    Reg_SetChangeHook(nullptr, nullptr);
    EXPECT_EQ(after, Reg_GetChangeCounter());
    EXPECT_TRUE(seen.empty());
}
