/*
 * Checks searches with wildcards: which names match, in what order, how a failed search reports
 * its reason, and what a find record holds. SetUp fills the folder Box, and Names runs a search
 * from the first call to the last and returns what it found.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "Handles.h"
#include "support/TestDevice.h"

class FindTest : public DeviceTest {
protected:
    void SetUp() override
    {
        // Each file holds its own name as content, so its size is known from the name: abc.doc has
        // 7 bytes.
        for (const char *name : {"b.txt", "A.txt", "abc.doc", "a1c.jpg", "readme", "c.TXT"})
            device.WriteFile(std::string("Box/") + name, name);
        std::filesystem::create_directories(device.Host("Box/Docs"));
    }

    // The names a search hands out, in order; the error of the first call
    // when it finds nothing.
    std::vector<std::string> Names(LPCWSTR pattern, DWORD *error = nullptr)
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAW data;
        ScopedHandle find(FindFirstFileW(pattern, &data));
        // The error has to be read here, before another call can replace it.
        if (error)
            *error = find.Valid() ? 0 : GetLastError();
        if (!find.Valid())
            return names;
        // FindFirstFileW has already filled data with the first match, so the name is stored
        // before the next one is asked for. A plain while loop would lose it.
        do
            names.push_back(Narrow(data.cFileName));
        while (FindNextFileW(find.Get(), &data));
        // Any other error would mean that the search broke off before its end.
        EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
        return names;
    }
};

TEST_F(FindTest, WildcardsSelectAndOrderByNameInAnyCase)
{
    using NameList = std::vector<std::string>;
    // The order ignores letter case: Docs stands between c.TXT and readme, where a plain byte
    // order would put the capitals first.
    const NameList all = {"A.txt", "a1c.jpg", "abc.doc", "b.txt", "c.TXT", "Docs", "readme"};
    // The pattern *.* also takes names without a dot, such as readme and Docs, while ? stands for
    // exactly one character.
    struct Case {
        LPCWSTR pattern;
        NameList expected;
    } cases[] = {
        {u"\\Box\\*", all},
        {u"\\box\\*.*", all},
        {u"Box/*.txt", {"A.txt", "b.txt", "c.TXT"}},
        {u"\\Box\\?.TXT", {"A.txt", "b.txt", "c.TXT"}},
        {u"\\Box\\a?c.*", {"a1c.jpg", "abc.doc"}},
        {u"\\Box\\*c*", {"a1c.jpg", "abc.doc", "c.TXT", "Docs"}},
        {u"\\Box\\DOCS", {"Docs"}},
        {u"\\Box\\readme*", {"readme"}},
        {u"\\*", {"Box"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Names(c.pattern), c.expected) << Narrow(c.pattern);
}

TEST_F(FindTest, FailuresTellWhatWasMissing)
{
    // A folder without a match gives ERROR_FILE_NOT_FOUND, and a folder part that is missing or is
    // a file gives ERROR_PATH_NOT_FOUND. Wildcards may stand only in the last component, so \B*\*
    // is an invalid name.
    struct Case {
        LPCWSTR pattern;
        DWORD error;
    } cases[] = {
        {u"\\Box\\*.zip", ERROR_FILE_NOT_FOUND},
        {u"\\Box\\Docs\\*", ERROR_FILE_NOT_FOUND},  // "." and ".." are never listed
        {u"\\Box\\", ERROR_FILE_NOT_FOUND},
        {u"\\Missing\\*", ERROR_PATH_NOT_FOUND},
        {u"\\Box\\b.txt\\*", ERROR_PATH_NOT_FOUND},
        {u"\\B*\\*", ERROR_INVALID_NAME},
    };
    for (const Case &c : cases) {
        DWORD error = 0;
        EXPECT_TRUE(Names(c.pattern, &error).empty()) << Narrow(c.pattern);
        EXPECT_EQ(error, c.error) << Narrow(c.pattern);
    }
}

TEST_F(FindTest, RecordsDescribeFilesAndFolders)
{
    WIN32_FIND_DATAW file, again, folder;
    ScopedHandle f1(FindFirstFileW(u"\\Box\\abc.doc", &file));
    ScopedHandle f2(FindFirstFileW(u"\\BOX\\ABC.DOC", &again));
    ScopedHandle f3(FindFirstFileW(u"\\Box\\Docs", &folder));
    ASSERT_TRUE(f1.Valid() && f2.Valid() && f3.Valid());

    EXPECT_EQ(file.dwFileAttributes, DWORD(FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(file.nFileSizeLow, 7u);
    EXPECT_EQ(file.nFileSizeHigh, 0u);
    EXPECT_NE(file.dwOID, 0u);
    // The ID belongs to the entry and not to the spelling of the path used to find it.
    EXPECT_EQ(file.dwOID, again.dwOID);
    EXPECT_NE(file.dwOID, folder.dwOID);
    EXPECT_GT(file.ftLastWriteTime.dwHighDateTime, 0x01D00000u);  // after 2014
    EXPECT_EQ(folder.dwFileAttributes, DWORD(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(folder.nFileSizeLow, 0u);

    // Detach gives up ownership, so the destructor does not close the handle again after
    // FindClose.
    HANDLE closed = f1.Detach();
    EXPECT_TRUE(FindClose(closed));
    WIN32_FIND_DATAW next;
    EXPECT_FALSE(FindNextFileW(closed, &next));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}
