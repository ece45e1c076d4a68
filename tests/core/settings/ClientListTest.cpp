#include <gtest/gtest.h>

#include <string>

#include "SettingsTestUtil.h"
#include "core/settings/ClientList.h"
#include "support/TestDevice.h"

namespace {

class ClientListTest : public DeviceTest {
protected:
    static void SetList(LPCWSTR text) { Reg_WriteString(kUiKey, u"JSRClientInfo", text, FALSE, HKEY_LOCAL_MACHINE); }
    static std::optional<std::u16string> List() { return ReadRegString(kUiKey, u"JSRClientInfo"); }

    // The library found for the id, or "-" when none is.
    static std::u16string Lookup(LPCWSTR appId)
    {
        CString dll;
        if (!Config_GetClientDll(appId, &dll))
            return u"-";
        return std::u16string(dll);
    }
};

TEST_F(ClientListTest, LookupMatchesTheWholeIdOnly)
{
    SetList(u"\\Apps\\app1\\a.dll:app1;b.dll:app10;\\Pk\\mail\\c.dll:x:y;d.dll:;:lone;e.dll;fragment:tail");
    struct Case {
        LPCWSTR appId;
        LPCWSTR dll;
    } cases[] = {
        {u"app1", u"\\Apps\\app1\\a.dll"},
        {u"app10", u"b.dll"},
        {u"app", u"-"},
        {u"pp1", u"-"},
        {u"APP1", u"-"},
        {u"x:y", u"\\Pk\\mail\\c.dll"},  // the id runs from the first ':'
        {u"y", u"-"},
        {u"mail", u"-"},  // a path containing the id is not its entry
        {u"lone", u"-"},  // an entry without a path names no library
        {u"e.dll", u"-"},  // an entry without ':' has no id
        {u"tail", u"-"},   // the text after the last ';' is not an entry
        {u"", u"-"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Lookup(c.appId), std::u16string(c.dll)) << std::string(c.appId, c.appId + lstrlenW(c.appId));

    // Without an output the presence alone is reported.
    EXPECT_TRUE(Config_GetClientDll(u"app10", nullptr));
    EXPECT_FALSE(Config_GetClientDll(u"app", nullptr));
}

TEST_F(ClientListTest, UnregisterCutsOnlyTheEntriesOfThatId)
{
    SetList(u"a.dll:app1;b.dll:app10;c.dll:app1;\\app1\\d.dll:other;");
    EXPECT_TRUE(Config_UnregisterClient(u"app1"));
    EXPECT_EQ(List(), u"b.dll:app10;\\app1\\d.dll:other;");

    // An id that is listed nowhere leaves the list as it was.
    EXPECT_TRUE(Config_UnregisterClient(u"app"));
    EXPECT_EQ(List(), u"b.dll:app10;\\app1\\d.dll:other;");
    EXPECT_FALSE(Config_UnregisterClient(u""));

    EXPECT_TRUE(Config_UnregisterClient(u"app10"));
    EXPECT_TRUE(Config_UnregisterClient(u"other"));
    EXPECT_EQ(List(), std::nullopt);
}

// A list stored longer than it can be read back reads as empty: removing
// nothing from it must not write that empty list over every client.
TEST_F(ClientListTest, UnregisterWritesNothingWhenNothingIsRemoved)
{
    const std::u16string tooLong = std::u16string(1300, u'p') + u":kept;";
    SetList(tooLong.c_str());
    ASSERT_EQ(Lookup(u"kept"), u"-");
    EXPECT_TRUE(Config_UnregisterClient(u"kept"));
    EXPECT_TRUE(Config_UnregisterClient(u"other"));
    EXPECT_EQ(List(), tooLong);
}

TEST_F(ClientListTest, RegisterAppendsOnceAndDropsATextThatIsNoEntry)
{
    EXPECT_TRUE(Config_RegisterClient(u"\\Windows\\a.dll", u"app1"));
    EXPECT_TRUE(Config_RegisterClient(u"b.dll", u"app10"));
    EXPECT_EQ(List(), u"\\Windows\\a.dll:app1;b.dll:app10;");
    EXPECT_EQ(Lookup(u"app10"), u"b.dll");

    // The same id again is refused, whatever the library.
    EXPECT_FALSE(Config_RegisterClient(u"c.dll", u"app1"));
    EXPECT_EQ(List(), u"\\Windows\\a.dll:app1;b.dll:app10;");

    SetList(u"a.dll:app1;half-writ");
    EXPECT_TRUE(Config_RegisterClient(u"c.dll", u"app3"));
    EXPECT_EQ(List(), u"a.dll:app1;c.dll:app3;");
    EXPECT_EQ(Lookup(u"app3"), u"c.dll");
}

TEST_F(ClientListTest, RegisterRefusesTextsAnEntryCannotHold)
{
    struct Case {
        LPCWSTR dll;
        LPCWSTR appId;
    } cases[] = {
        {u"", u"app"}, {u"a.dll", u""}, {u"a;b.dll", u"app"}, {u"a.dll", u"ap;p"}, {u"c:a.dll", u"app"},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(Config_RegisterClient(c.dll, c.appId));
    EXPECT_EQ(List(), std::nullopt);
}

TEST_F(ClientListTest, RegisterKeepsTheListWithinWhatCanBeReadBack)
{
    // 1290 characters: "p...p:filler;".
    std::u16string filler = std::u16string(1282, u'p') + u":filler;";
    ASSERT_EQ(filler.size(), 1290u);
    SetList(filler.c_str());

    // "x.dll:abc;" is 10 characters: 1300 would be read back as empty.
    EXPECT_FALSE(Config_RegisterClient(u"x.dll", u"abc"));
    EXPECT_EQ(List(), filler);

    // "x.dll:ab;" makes exactly 1299, the most the list holds.
    EXPECT_TRUE(Config_RegisterClient(u"x.dll", u"ab"));
    EXPECT_EQ(List()->size(), 1299u);
    EXPECT_EQ(Lookup(u"ab"), u"x.dll");
    EXPECT_EQ(Lookup(u"filler"), std::u16string(1282, u'p'));
}

}  // namespace
