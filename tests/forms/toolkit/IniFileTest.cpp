// The ini reader: the file format's rules, lookups by type and size, and a
// missing file that stays missing.
#include <string>

#include "ToolkitFixtures.h"
#include "forms/toolkit/IniFile.h"

namespace {

// The same file under two names: this one is for writing it through the device fixture, the next
// is the path that the reader is given.
constexpr char kIniDevicePath[] = "My Documents/test.ini";
constexpr char kIniAnsiPath[] = "\\My Documents\\test.ini";

class IniFile : public ToolkitTest {
protected:
    IniFilePtr Open(const std::string &text)
    {
        // Each call overwrites the same file, so a test has one ini text at a time.
        device.WriteFile(kIniDevicePath, text);
        return IniFilePtr(IniFile_Open(kIniAnsiPath));
    }

    // The string value, or "<none>" when the lookup fails.
    static std::string Lookup(CIniFile *ini, const char *section, const char *key, DWORD size = 64)
    {
        char buffer[64] = "untouched";
        INI_QUERY query{section, key, buffer, INI_TYPE_STRING, size};
        if (!IniFile_GetValue(ini, &query))
            return std::string("<none>:") + buffer;
        // On success the query's size changes from the buffer's size to the length without the
        // terminator: "hello" gives 5.
        EXPECT_EQ(query.size, strlen(buffer));
        return buffer;
    }
};

struct IniLookupCase {
    const char *name;
    std::string text;
    // May be null, which makes the lookup use the section named "default".
    const char *section;
    const char *key;
    std::string expected;
};

TEST_F(IniFile, LookupsFollowTheFormat)
{
    // The first '=' ends the key, and blanks and a trailing '=' are cut from the value: "k = a=b
    // =" gives "a=b". Section names match without case, so a search for "s" passes over [t], goes
    // on in [S] and stops at its first k, which is 2.
    const IniLookupCase cases[] = {
        {"names without case", "[GENERAL]\r\nCOUNT=3\r\n", "general", "count", "3"},
        {"blanks around key, equals and value", "[s]\r\n \t key  =  va lue \t\r\n", "s", "key", "va lue"},
        {"blanks around the query's names", "[s]\r\nk=v\r\n", " s\t", "\tk ", "v"},
        {"inner blanks of a section name", "[ my  section ]\r\nk=v\r\n", "my  section", "k", "v"},
        {"an equals sign inside the value", "[s]\r\nk = a=b =\r\n", "s", "k", "a=b"},
        {"a key with nothing after '='", "[s]\r\nk=\r\n", "s", "k", ""},
        {"no section: only \"default\"", "[default]\r\nk=d\r\n[other]\r\nk=o\r\n", nullptr, "k", "d"},
        {"the first match wins across same-named sections", "[s]\r\na=1\r\n[t]\r\nk=t\r\n[S]\r\nk=2\r\nk=3\r\n",
         "s", "k", "2"},
        {"comments, stray '=' and keys without '=' skipped", "[s]\r\n;k=1\r\n#k=2\r\n*k=3\r\n=4\r\nk\r\nk=5\r\n", "s",
         "k", "5"},
        {"a section line with text after ']' is ignored", "[s]\r\nk=1\r\n[t] x\r\nk=2\r\n", "s", "k", "1"},
        {"a section line without ']' is ignored", "[s]\r\nk=1\r\n[t\r\nk=2\r\n", "t", "k", "<none>:untouched"},
        {"empty brackets name the empty section", "[]\r\nk=e\r\n", "", "k", "e"},
        {"a lone LF is an ordinary character", "[s]\r\nk=a\nb\r\n", "s", "k", "a\nb"},
        {"the last line without CR LF", "[s]\r\nk=end", "s", "k", "end"},
    };
    for (const IniLookupCase &c : cases) {
        SCOPED_TRACE(c.name);
        IniFilePtr ini = Open(c.text);
        ASSERT_TRUE(ini);
        EXPECT_EQ(Lookup(ini.get(), c.section, c.key), c.expected);
    }
}

TEST_F(IniFile, MalformedFilesFailToOpen)
{
    std::string lfOnly;
    // Each round adds 8 bytes, so the text stops at 2056. With no CR LF in it, all of it counts as
    // one line, which is too long.
    while (lfOnly.size() <= 2048)
        lfOnly += "[s]\nk=v\n";
    std::string longLine = "[s]\r\nk=" + std::string(2044, 'x') + "\r\n";  // a line of 2048 bytes
    // The limits are 2048 bytes with CR LF and 2046 without, so the text of a line may have 2046
    // bytes either way. With "k=" that leaves 2044 for the value; one more makes the file fail to
    // open.
    const struct {
        const char *name;
        std::string text;
        bool opens;
    } cases[] = {
        {"a key before the first section", "k=v\r\n[s]\r\n", false},
        {"LF-only line ends over 2048 bytes", lfOnly, false},
        {"a line of 2048 bytes with its CR LF", "[s]\r\nk=" + std::string(2044, 'x') + "\r\n", true},
        {"a line of 2049 bytes with its CR LF", "[s]\r\nk=" + std::string(2045, 'x') + "\r\n", false},
        {"a last line of 2046 bytes without CR LF", "[s]\r\nk=" + std::string(2044, 'x'), true},
        {"a last line of 2047 bytes without CR LF", "[s]\r\nk=" + std::string(2045, 'x'), false},
        {"a long line after others", longLine + longLine, true},
        {"an empty file", "", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        IniFilePtr ini = Open(c.text);
        EXPECT_EQ(bool(ini), c.opens);
    }
}

TEST_F(IniFile, ALineAcrossTheBufferRefillIsReadWhole)
{
    // The first lines fill 2040 bytes, so the next line starts 8 bytes before
    // the end of the first buffer.
    std::string text = "[s]\r\nfill=" + std::string(2040 - 5 - 7, 'f') + "\r\n";
    // 5 bytes of section line, 5 of "fill=", 2028 of value and 2 of line end make 2040. The check
    // guards that sum, since the test means nothing if the next line starts elsewhere.
    ASSERT_EQ(text.size(), 2040u);
    // This line has 44 bytes: 8 lie before the 2048 mark, "k=" and six of the letters, and 36
    // after it.
    text += "k=" + std::string(40, 'v') + "\r\n";
    IniFilePtr ini = Open(text);
    ASSERT_TRUE(ini);
    EXPECT_EQ(Lookup(ini.get(), "s", "k"), std::string(40, 'v'));
}

TEST_F(IniFile, IntegersAndBufferSizes)
{
    IniFilePtr ini = Open("[n]\r\ncount=3\r\nneg=-12abc\r\nbig=99999999999\r\nword=hello\r\n");
    ASSERT_TRUE(ini);
    // Digits are read up to the first other character, so "-12abc" gives -12. Too large a number
    // stops at INT32_MAX, and a word gives 0 but still counts as found. A size of 1 is accepted
    // for an integer.
    struct {
        const char *key;
        DWORD size;
        int32_t expected;
    } numbers[] = {{"count", 4, 3}, {"neg", 4, -12}, {"big", 4, INT32_MAX}, {"word", 4, 0}, {"count", 1, 3}};
    for (const auto &n : numbers) {
        SCOPED_TRACE(n.key);
        int32_t value = 0;
        INI_QUERY query{"n", n.key, &value, INI_TYPE_INT, n.size};
        EXPECT_TRUE(IniFile_GetValue(ini.get(), &query));
        EXPECT_EQ(value, n.expected);
    }
    // A value as long as the buffer does not fit with its terminator.
    EXPECT_EQ(Lookup(ini.get(), "n", "word", 5), "<none>:untouched");
    // Five letters and the terminator need exactly 6 bytes.
    EXPECT_EQ(Lookup(ini.get(), "n", "word", 6), "hello");
    char buffer[8];
    // Each of the three queries is wrong in one field only: the type, the buffer or the size.
    INI_QUERY badType{"n", "count", buffer, 3, sizeof buffer};
    INI_QUERY noBuffer{"n", "count", nullptr, INI_TYPE_STRING, sizeof buffer};
    INI_QUERY noSize{"n", "count", buffer, INI_TYPE_STRING, 0};
    EXPECT_FALSE(IniFile_GetValue(ini.get(), &badType));
    EXPECT_FALSE(IniFile_GetValue(ini.get(), &noBuffer));
    EXPECT_FALSE(IniFile_GetValue(ini.get(), &noSize));
    EXPECT_FALSE(IniFile_GetValue(nullptr, &noSize));
}

TEST_F(IniFile, AMissingFileIsEmptyAndNotCreated)
{
    IniFilePtr ini(IniFile_Open("\\My Documents\\absent.ini"));
    // A missing file still gives a usable reader, unlike a malformed one, which gives null.
    // Lookups in it simply fail.
    ASSERT_TRUE(ini);
    EXPECT_EQ(Lookup(ini.get(), "s", "k"), "<none>:untouched");
    // Opening must not have created the file as a side effect.
    EXPECT_EQ(GetFileAttributesW(u"\\My Documents\\absent.ini"), INVALID_FILE_ATTRIBUTES);
    // Without a path there is no reader at all.
    EXPECT_EQ(IniFile_Open(nullptr), nullptr);
}

}  // namespace
