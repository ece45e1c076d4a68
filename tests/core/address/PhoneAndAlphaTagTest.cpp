// Phone-number rules, the alpha tag and its display text, display entries
// and the own number written to the MDN headers.
#include <string>

#include "core/address/Address.h"
#include "core/address/AddressCheck.h"
#include "core/net/OwnNumber.h"
#include "core/settings/Settings.h"
#include "support/CStringText.h"
#include "support/TestDevice.h"
#include "tools/common/Utf8.h"

namespace {

std::u16string Setting(int id)
{
    CString text;
    Config_GetString(id, &text, Config_StringCapacity(id));
    return S(text);
}

// Stores the number as the registry value OwnNumber. A failed ASSERT_EQ leaves only this helper,
// so the calling test runs on with the number unset.
void SetOwnNumber(const std::u16string &number)
{
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, SMS_STATE_KEY, 0, nullptr, 0, KEY_ALL_ACCESS,
                                             nullptr, &key, nullptr));
    // The size is in bytes and takes in the terminating null: 11 digits give (11 + 1) * 2 = 24.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, u"OwnNumber", 0, REG_SZ,
                                            reinterpret_cast<const BYTE *>(number.c_str()),
                                            DWORD((number.size() + 1) * sizeof(WCHAR))));
    RegCloseKey(key);
}

using PhoneRules = DeviceTest;

// Bounds of -1 stand for the configured limits, 3 to 20 here. Parentheses and dashes do not count
// towards the length, but a leading '+' does, and the rules on characters and their order hold
// with or without the length check.
TEST_F(PhoneRules, ValidatesCharactersAndFormattedLength)
{
    struct Case {
        const char16_t *number;
        BOOL checkLength;
        BOOL valid;
    } cases[] = {
        {u"+12", TRUE, FALSE},             // formatted length 3 is too short for '+'
        {u"+12", FALSE, FALSE},            // also without the length check
        {u"+(1)2345", TRUE, TRUE},
        {u"+-12345", TRUE, FALSE},         // '+' must be followed by a digit or '('
        {u"555--1234", TRUE, FALSE},
        {u"(555)123-4567", TRUE, TRUE},
        {u"555 1234", TRUE, FALSE},        // blank, although 7 formatted characters
        {u"555.1234", TRUE, FALSE},
        {u"-5551234", TRUE, FALSE},
        {u"5551234-", TRUE, FALSE},
        {u"55()51234", TRUE, FALSE},
        {u"5(5(51234", TRUE, FALSE},
        {u"55(5-)1234", TRUE, FALSE},
        {u"555(1234", TRUE, TRUE},         // an unclosed parenthesis is accepted
        {u"12", TRUE, FALSE},              // below MinPhoneChars 3
        {u"12", FALSE, TRUE},
        {u"123456789012345678901", TRUE, FALSE},  // above MaxPhoneChars 20
        {u"12345678901234567890", TRUE, TRUE},
        {u"", FALSE, FALSE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Addr_IsValidPhoneNumber(c.number, c.checkLength, -1, -1), c.valid) << Narrow(c.number);
}

TEST_F(PhoneRules, ExplicitBoundsAndDottedNumbers)
{
    // Without the parentheses and the dash 55512 is left, so a minimum of 6 refuses the number and
    // one of 5 takes it.
    EXPECT_FALSE(Addr_IsValidPhoneNumber(u"(55)5-12", TRUE, 6, 10));  // 5 formatted characters
    EXPECT_TRUE(Addr_IsValidPhoneNumber(u"(55)5-12", TRUE, 5, 10));
    // The plain rules refuse dots, so this passes on the retry, as 5551234567.
    EXPECT_TRUE(Addr_IsValidPhoneOrDotted(u"555.123.4567", TRUE, -1, -1));
    // The letter is still there once the dot is gone.
    EXPECT_FALSE(Addr_IsValidPhoneOrDotted(u"55.5a", FALSE, -1, -1));
    // The dotted retry always checks the length.
    EXPECT_FALSE(Addr_IsValidPhoneOrDotted(u"1.2", FALSE, -1, -1));
}

class AlphaTag : public DeviceTest {
protected:
    void Configure(const char16_t *tag, const char16_t *displayText)
    {
        ASSERT_TRUE(Config_SetString(SETTING_STRING_ALPHA_TAG, tag, FALSE));
        ASSERT_TRUE(Config_SetString(SETTING_STRING_ALPHA_TAG_DISPLAY_TEXT, displayText, FALSE));
    }
};

TEST_F(AlphaTag, ShowAndRestoreReplaceWholeEntriesOnly)
{
    Configure(u"Info", u"Service");
    CString list = u"Info;123;Infoline;Info";
    EXPECT_TRUE(Addr_ShowAlphaTag(&list));
    // The two entries equal to the tag change and Infoline stays. The rewritten list ends in a
    // semicolon although the input had none.
    EXPECT_EQ(S(list), u"Service;123;Infoline;Service;");
    Addr_RestoreAlphaTag(&list);
    // Restoring brings the tag back but keeps the added semicolon.
    EXPECT_EQ(S(list), u"Info;123;Infoline;Info;");
}

TEST_F(AlphaTag, NoTagConfiguredLeavesTheList)
{
    CString list = u"123;";
    EXPECT_FALSE(Addr_ShowAlphaTag(&list));
    EXPECT_EQ(S(list), u"123;");
    CString tag;
    // With both outputs null the call fails; with one given it succeeds even though the tag is
    // empty.
    EXPECT_FALSE(Config_GetAlphaTag(nullptr, nullptr));
    EXPECT_TRUE(Config_GetAlphaTag(&tag, nullptr));
    EXPECT_EQ(S(tag), u"");
}

TEST_F(AlphaTag, PextonEditionPutsTheOwnNumberInFront)
{
    Configure(u"Info", u"Service");
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_PEXTON_VERSION, 1, FALSE));
    CString tag;
    // Has to come before SetOwnNumber, as it covers the tag without a number in front.
    EXPECT_EQ(S(*Config_GetOwnAlphaTag(&tag)), u"Info");  // own number unknown
    SetOwnNumber(u"5550100");
    EXPECT_EQ(S(*Config_GetOwnAlphaTag(&tag)), u"5550100Info");
    CString list = u"5550100Info;";
    // The list is searched for the number and the tag together, so 5550100Info counts as one whole
    // entry.
    EXPECT_TRUE(Addr_ShowAlphaTag(&list));
    EXPECT_EQ(S(list), u"Service;");
}

TEST_F(AlphaTag, FormattingStaysOnTheTagAndEmailAddresses)
{
    // The tag has a dash and the display text a blank, both of which are stripped from a phone
    // number, so the cases show that these two texts are exempt.
    Configure(u"Info-Line", u"My Service");
    struct Case {
        const char16_t *in;
        const char16_t *out;
    } cases[] = {
        {u"(555) 123-4567", u"5551234567"},
        {u"Info-Line", u"Info-Line"},
        {u"My Service", u"My Service"},
        {u"a-b (c)@mail.example", u"a-b (c)@mail.example"},
    };
    for (const Case &c : cases) {
        CString text = c.in;
        Addr_StripPhoneFormatting(&text);
        EXPECT_EQ(S(text), c.out);
    }
    CString entry = u"\"Desk\"<My Service>;";
    Addr_StripDisplayName(&entry);
    // Besides dropping the name, the brackets and the semicolon, the call turns the display text
    // back into the tag.
    EXPECT_EQ(S(entry), u"Info-Line");
}

using DisplayEntries = DeviceTest;

TEST_F(DisplayEntries, StripDisplayNamesLeavesUnformattedAddresses)
{
    CString list = u"\"Ann\"<(555) 123-4567>;bob@mail.example;555-0100";
    Addr_StripDisplayNames(&list);
    // Numbers lose their formatting, the e-mail address stays as it is, and the last entry gets a
    // closing semicolon.
    EXPECT_EQ(S(list), u"5551234567;bob@mail.example;5550100;");
}

TEST_F(DisplayEntries, SplitNameAndAddress)
{
    // The result is TRUE only for an entry with both a name and a usable address. Brackets without
    // a name still yield the address but return FALSE; an invalid or unbracketed address leaves
    // both outputs empty. Escaped quotes round a name are dropped.
    struct Case {
        const char16_t *entry;
        BOOL named;
        const char16_t *address;
        const char16_t *name;
    } cases[] = {
        {u"  \"Ann Lee\" <(555) 123-4567>", TRUE, u"5551234567", u"Ann Lee"},
        {u"\"\\\"Bo\\\"\"<bo@mail.example>", TRUE, u"bo@mail.example", u"Bo"},
        {u"<5551234567>", FALSE, u"5551234567", u""},
        {u"\"Ann\"<not valid>", FALSE, u"", u""},
        {u"\"Ann\" 5551234567", FALSE, u"", u""},
    };
    for (const Case &c : cases) {
        // The old texts show that both outputs are overwritten even when nothing is found.
        CString address = u"old";
        CString name = u"old";
        EXPECT_EQ(Addr_SplitNameAndAddress(c.entry, &address, &name), c.named) << Narrow(c.entry);
        EXPECT_EQ(S(address), c.address);
        EXPECT_EQ(S(name), c.name);
    }
}

TEST_F(DisplayEntries, CleanNumbersDropsDotsOrDashesOfBadEntries)
{
    CString list = u"555.123.4567;a@b.example;12-3;55--5;bad";
    EXPECT_TRUE(Addr_CleanNumbers(&list));
    // 12-3 is a valid number of three characters and keeps its dash, while 55--5 breaks the rule
    // on double dashes and becomes 555. An entry that removal cannot mend, such as bad, stays. No
    // closing semicolon is added here.
    EXPECT_EQ(S(list), u"5551234567;a@b.example;12-3;555;bad");
    CString ended = u"555.0100;";
    EXPECT_TRUE(Addr_CleanNumbers(&ended));
    EXPECT_EQ(S(ended), u"5550100;");
    CString empty;
    EXPECT_FALSE(Addr_CleanNumbers(&empty));
}

using OwnNumberMdn = DeviceTest;

TEST_F(OwnNumberMdn, WritesBothHeaderValuesOfEachEdition)
{
    // The two edition flags choose which pair of settings receives the number. No id occurs twice,
    // so a value left by an earlier case cannot satisfy a later one.
    struct Case {
        DWORD tollan;
        DWORD pexton;
        int first;
        int second;
    } cases[] = {
        {0, 0, 28, 51},
        {0, 1, 44, 52},
        {1, 1, 49, 50},
    };
    SetOwnNumber(u"13812345678");
    ASSERT_TRUE(Config_SetString(SETTING_STRING_COUNTRY_CODE, u"86", FALSE));
    for (const Case &c : cases) {
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_SUPPORT_TOLLAN, c.tollan, FALSE));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_PEXTON_VERSION, c.pexton, FALSE));
        CString out;
        // TRUE asks for a leading '+' in the output; the two settings get the same digits without
        // it.
        Addr_GetOwnNumberSetMdn(&out, TRUE);
        EXPECT_EQ(S(out), u"+8613812345678");
        EXPECT_EQ(Setting(c.first), u"8613812345678") << c.first;
        EXPECT_EQ(Setting(c.second), u"8613812345678") << c.second;
    }
}

TEST_F(OwnNumberMdn, FallsBackToTheCdmaMdnAndKeepsAPresentCountryCode)
{
    ASSERT_TRUE(Config_SetString(SETTING_STRING_COUNTRY_CODE, u"86", FALSE));
    CString out = u"stale";
    Addr_GetOwnNumberSetMdn(&out, TRUE);
    // With neither an own number nor a CDMA number stored, the old text is cleared and the header
    // setting stays empty.
    EXPECT_EQ(S(out), u"");
    EXPECT_EQ(Setting(28), u"");

    ASSERT_TRUE(Config_SetString(SETTING_STRING_CDMA_MDN, u"8613900001111", FALSE));
    Addr_GetOwnNumberSetMdn(&out, FALSE);
    // The number already begins with 86, so the code is not added again, and FALSE leaves out the
    // '+'.
    EXPECT_EQ(S(out), u"8613900001111");
    EXPECT_EQ(Setting(51), u"8613900001111");
}

}  // namespace
