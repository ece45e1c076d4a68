/*
 * Checks how the phone's own CDMA number is built and stored. The number comes from the registry,
 * or from the MDN setting when the registry has none, and can gain the country code and, on
 * request, a plus. The first number found is also written to one string setting, the header, whose
 * id depends on the edition. That write happens once per process, so its test runs every edition
 * in a child process.
 */
#include <cstdio>
#include <filesystem>

#include "CdmaFixture.h"
#include "core/net/OwnNumber.h"

namespace {

const int kMdnHeaders[] = {28, 44, 49, 50, 51, 52};

class CdmaOwnNumberTest : public CdmaTest {
protected:
    static void SetOwnNumber(LPCWSTR number)
    {
        ASSERT_TRUE(Reg_WriteString(SMS_STATE_KEY, u"OwnNumber", number, FALSE, HKEY_LOCAL_MACHINE));
    }

    static std::u16string OwnCdmaNumber(BOOL withPlus)
    {
        // Starts with text in it, so an empty answer proves that the function clears its output.
        CString out(u"left over");
        CString *result = Addr_GetOwnCdmaNumber(&out, withPlus);
        EXPECT_EQ(result, &out);
        return std::u16string(LPCWSTR(out));
    }

    static std::u16string Setting(int id)
    {
        CString value;
        Config_GetString(id, &value, CONFIG_STRING_CHARS);
        return std::u16string(LPCWSTR(value));
    }
};

TEST_F(CdmaOwnNumberTest, OwnNumberGetsTheCountryCodeAndOptionallyAPlus)
{
    // 4255550100 with code 1 becomes 14255550100, but a number that already starts with the code
    // or a plus is not given a second one, and the single digit 5 gets no code. The registry
    // number wins over the MDN, and no number at all stays empty even when a plus is asked for.
    const struct {
        LPCWSTR own;
        LPCWSTR mdn;
        LPCWSTR countryCode;
        BOOL withPlus;
        std::u16string number;
    } cases[] = {
        {u"4255550100", u"", u"1", FALSE, u"14255550100"},
        {u"4255550100", u"", u"1", TRUE, u"+14255550100"},
        {u"5", u"", u"1", FALSE, u"5"},
        {u"5", u"", u"1", TRUE, u"+5"},
        {u"14255550100", u"", u"1", FALSE, u"14255550100"},
        {u"4255550100", u"", u"", TRUE, u"+4255550100"},
        {u"+14255550100", u"", u"", TRUE, u"+14255550100"},
        {u"4255550100", u"8613900001111", u"86", FALSE, u"864255550100"},
        {u"", u"13900001111", u"86", TRUE, u"+8613900001111"},
        {u"", u"", u"86", TRUE, u""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::u16string(c.own)) << " mdn "
                                        << testing::PrintToString(std::u16string(c.mdn)));
        SetOwnNumber(c.own);
        SetString(SETTING_STRING_CDMA_MDN, c.mdn);
        SetString(SETTING_STRING_COUNTRY_CODE, c.countryCode);
        EXPECT_EQ(OwnCdmaNumber(c.withPlus), c.number);
    }
}

TEST_F(CdmaOwnNumberTest, OwnNumberIsEmptyWhenTheNetworkIsNotUsed)
{
    const struct {
        const char *name;
        void (*setUp)();
        std::u16string number;
    } cases[] = {
        {"time stamps off", [] { SetDword(SETTING_DWORD_ENABLE_CDMA_TIME_STAMP, 0); }, u""},
        {"GSM network", &UseGsm, u""},
        {"CdmaTime -1", [] { SetDword(SETTING_DWORD_CDMA_TIME, DWORD(-1)); }, u""},
        // Only -1 stops it: the own number needs no network time.
        {"CdmaTime 1", [] { SetDword(SETTING_DWORD_CDMA_TIME, 1); }, u"+14255550100"},
        {"no library", &HideHelper, u"+14255550100"},
    };
    SetOwnNumber(u"4255550100");
    SetString(SETTING_STRING_COUNTRY_CODE, u"1");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Baseline();
        c.setUp();
        EXPECT_EQ(OwnCdmaNumber(TRUE), c.number);
    }
}

// The header is written once per process, so each edition is tried in a
// process of its own, which reports to stderr (shown by the parent) and
// removes its own device before it ends.
bool Check(bool ok, const char *what)
{
    if (!ok)
        std::fprintf(stderr, "failed: %s\n", what);
    return ok;
}

struct Edition {
    DWORD tollan;
    DWORD pexton;
    DWORD multiNetwork;
    // Id of the one string setting this edition writes; the others in kMdnHeaders must stay empty.
    int header;
};

class CdmaMdnTest : public CdmaOwnNumberTest {
protected:
    void ExitAfterTwoNumbers(const Edition &edition)
    {
        SetDword(SETTING_DWORD_IS_SUPPORT_TOLLAN, edition.tollan);
        SetDword(SETTING_DWORD_IS_PEXTON_VERSION, edition.pexton);
        SetDword(SETTING_DWORD_MULTI_NETWORK_FLAG, edition.multiNetwork);
        // Keeps the two-network editions on the CDMA network; on the GSM one the own number is
        // empty, which would leave nothing for the header.
        SetDword(SETTING_DWORD_LAST_SCANNED_NETWORK_TYPE, 1);
        SetString(SETTING_STRING_COUNTRY_CODE, u"1");
        bool ok = true;
        // An empty answer must not use up the single write, so this step comes before the first
        // real number.
        SetOwnNumber(u"");
        ok &= Check(OwnCdmaNumber(FALSE).empty() && Setting(edition.header).empty(), "no number, no header");
        SetOwnNumber(u"4255550100");
        ok &= Check(OwnCdmaNumber(TRUE) == u"+14255550100", "first number");
        SetOwnNumber(u"4255550199");
        ok &= Check(OwnCdmaNumber(FALSE) == u"14255550199", "second number");
        // The header holds the number without the plus, though it was asked for with one, and the
        // second number does not replace it.
        ok &= Check(Setting(edition.header) == u"14255550100", "header holds the first number");
        for (int other : kMdnHeaders)
            ok &= Check(other == edition.header || Setting(other).empty(), "other headers untouched");
        std::error_code ignored;
        // std::exit skips TearDown and the fixture's destructor, so the device's directory is
        // removed here. Errors are ignored so that the exit code speaks only for the checks.
        std::filesystem::remove_all(device.Root(), ignored);
        std::exit(ok ? 0 : 1);
    }
};

TEST_F(CdmaMdnTest, MdnHeaderOfTheEditionIsWrittenOnTheFirstNumberOnly)
{
    // The threadsafe style starts the test program anew for each child, so no earlier write in
    // this process is inherited.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Edition editions[] = {
        {1, 1, 0, 49}, {0, 1, 0, 44}, {0, 0, 0, 28}, {1, 1, 1, 50}, {0, 1, 1, 52}, {0, 0, 1, 51},
    };
    for (const Edition &edition : editions)
        EXPECT_EXIT(ExitAfterTwoNumbers(edition), testing::ExitedWithCode(0), "") << "header " << edition.header;
}

}  // namespace
