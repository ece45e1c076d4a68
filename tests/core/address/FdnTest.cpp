// Fixed dialling: recipients checked against the SIM's fixed-dialling
// phonebook, or against the test numbers of the emulator, and only while
// the device supports it and the SIM has it switched on.
#include <string>
#include <vector>

#include "core/address/Fdn.h"
#include "core/files/RegUtils.h"
#include "core/settings/Settings.h"
#include "support/TestDevice.h"
#include "tools/common/Utf8.h"

namespace {

constexpr LPCWSTR kFdnTestKey = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\FdnTest";

std::u16string Decimal(size_t n)
{
    std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

class FixedDialling : public DeviceTest {
protected:
    // A SIM whose fixed-dialling phonebook has one slot per number; a null
    // number leaves its slot empty.
    static void InsertSim(BOOL fdnActive, const std::vector<const char16_t *> &slots)
    {
        ASSERT_TRUE(Reg_WriteDword(SIM_STATE_KEY, u"Present", 1, FALSE, HKEY_LOCAL_MACHINE));
        ASSERT_TRUE(Reg_WriteDword(SIM_STATE_KEY, u"FdnActive", fdnActive, FALSE, HKEY_LOCAL_MACHINE));
        ASSERT_TRUE(Reg_WriteDword(SIM_STATE_KEY, u"FdnTotal", DWORD(slots.size()), FALSE, HKEY_LOCAL_MACHINE));
        for (size_t i = 0; i < slots.size(); ++i) {
            if (!slots[i])
                continue;
            ASSERT_TRUE(
                Reg_WriteString(SIM_FDN_KEY, Decimal(i + 1).c_str(), slots[i], FALSE, HKEY_LOCAL_MACHINE));
        }
    }

    static void SetTestNumber(int n, const char16_t *number)
    {
        std::u16string name = u"FdnNum" + Decimal(size_t(n));
        ASSERT_TRUE(Reg_WriteString(kFdnTestKey, name.c_str(), number, FALSE, HKEY_LOCAL_MACHINE));
    }

    static void Set(int id, DWORD value) { ASSERT_TRUE(Config_SetDword(id, value, FALSE)); }
};

}  // namespace

TEST_F(FixedDialling, EveryoneIsAllowedWhileFixedDiallingIsNotInForce)
{
    const CString refused = u"5559999999";
    // Fixed dialling in force: the SIM's list refuses the number.
    Set(SETTING_DWORD_SUPPORT_FDN, 1);
    InsertSim(TRUE, {u"5551234567"});
    ASSERT_FALSE(Addr_CheckFdnRecipients(refused, u"", u""));

    // The device does not support fixed dialling.
    Set(SETTING_DWORD_SUPPORT_FDN, 0);
    EXPECT_TRUE(Addr_CheckFdnRecipients(refused, u"", u""));

    // The SIM has fixed dialling switched off.
    Set(SETTING_DWORD_SUPPORT_FDN, 1);
    InsertSim(FALSE, {u"5551234567"});
    EXPECT_TRUE(Addr_CheckFdnRecipients(refused, u"", u""));

    // No SIM inserted.
    ASSERT_TRUE(Reg_WriteDword(SIM_STATE_KEY, u"Present", 0, FALSE, HKEY_LOCAL_MACHINE));
    EXPECT_TRUE(Addr_CheckFdnRecipients(refused, u"", u""));
}

TEST_F(FixedDialling, SimListAllowsItsNumbersAndRefusesOthers)
{
    Set(SETTING_DWORD_SUPPORT_FDN, 1);
    // An empty slot between stored numbers does not end the search.
    InsertSim(TRUE, {u"555-123-4567", nullptr, u"112", u"555-000-1111|Desk"});
    struct Case {
        const char16_t *to;
        const char16_t *cc;
        const char16_t *bcc;
        BOOL allowed;
    } cases[] = {
        {u"5551234567", u"", u"", TRUE},
        {u"+15551234567", u"", u"", TRUE},   // the last 9 characters match
        {u"1234567", u"", u"", FALSE},       // shorter than 9: whole numbers compared
        {u"112", u"", u"", TRUE},
        {u"1120", u"", u"", FALSE},
        {u"5550001111", u"", u"", TRUE},     // after the empty slot
        {u"5551234567;someone@mail.example;;112;", u"", u"", TRUE},
        {u"5551234567", u"112", u"5559999999", FALSE},
        {u"5551234567", u"5559999999", u"", FALSE},
        {u";;", u"", u"", TRUE},
        {u"a@b.example", u"", u"", TRUE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Addr_CheckFdnRecipients(c.to, c.cc, c.bcc), c.allowed) << Narrow(c.to) << " / " << Narrow(c.cc)
                                                                          << " / " << Narrow(c.bcc);
}

TEST_F(FixedDialling, EmptyPhonebookAllowsOnlyEmailAddresses)
{
    Set(SETTING_DWORD_SUPPORT_FDN, 1);
    for (const std::vector<const char16_t *> &slots :
         {std::vector<const char16_t *>{}, std::vector<const char16_t *>{nullptr, nullptr}}) {
        InsertSim(TRUE, slots);
        EXPECT_FALSE(Addr_CheckFdnRecipients(u"5551234567", u"", u"")) << slots.size() << " slots";
        EXPECT_TRUE(Addr_CheckFdnRecipients(u"a@b.example", u"", u"c@d.example")) << slots.size() << " slots";
    }
}

TEST_F(FixedDialling, EmulatorMatchesTestNumbersWrittenWithDashes)
{
    Set(SETTING_DWORD_SUPPORT_FDN, 1);
    Set(SETTING_DWORD_FDN_EMULATOR, 1);
    // No SIM: the emulator needs none.
    SetTestNumber(1, u"5-5-5-1-2-3-4-5-6-7");
    SetTestNumber(3, u"112");
    EXPECT_TRUE(Addr_CheckFdnRecipients(u"5551234567", u"", u""));
    EXPECT_TRUE(Addr_CheckFdnRecipients(u"+15551234567;112", u"", u""));
    EXPECT_FALSE(Addr_CheckFdnRecipients(u"5559999999", u"", u""));
    EXPECT_TRUE(Addr_IsAllowedByFdn(u"5551234567", nullptr));

    // Only the first Count test numbers are read.
    Set(SETTING_DWORD_FDN_TEST_COUNT, 2);
    EXPECT_FALSE(Addr_IsAllowedByFdn(u"112", nullptr));
    EXPECT_TRUE(Addr_IsAllowedByFdn(u"5551234567", nullptr));
    // A negative count allows everything.
    Set(SETTING_DWORD_FDN_TEST_COUNT, DWORD(-1));
    EXPECT_TRUE(Addr_IsAllowedByFdn(u"5559999999", nullptr));
}

TEST_F(FixedDialling, MatchLengthDecidesHowMuchOfTheNumberCounts)
{
    Set(SETTING_DWORD_FDN_EMULATOR, 1);
    SetTestNumber(1, u"0044-20-7946-0018");
    struct Case {
        DWORD matchLength;
        const char16_t *number;
        BOOL allowed;
    } cases[] = {
        {9, u"+442079460018", TRUE},
        {9, u"02079460018", TRUE},
        {12, u"02079460018", FALSE},  // shorter than 12: compared whole
        {12, u"+442079460018", TRUE},   // both end in 442079460018
        {13, u"+442079460018", FALSE},
        {4, u"0018", TRUE},
        {4, u"9990018", TRUE},
        // A length of 0 compares whole numbers instead of matching anything.
        {0, u"004420794600", FALSE},
        {0, u"00442079460018", TRUE},
    };
    for (const Case &c : cases) {
        Set(SETTING_DWORD_TEL_MATCH_LENGTH, c.matchLength);
        EXPECT_EQ(Addr_IsAllowedByFdn(c.number, nullptr), c.allowed) << c.matchLength << " " << Narrow(c.number);
    }
}
