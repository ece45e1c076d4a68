/*
 * Checks how an error kind and code from the CDMA helper become one negative number, with -1 when
 * there is no usable error.
 */
#include "CdmaFixture.h"

namespace {

TEST_F(CdmaTest, ServiceErrorsBecomeTheSystemsErrorNumbers)
{
    // The rows test the ends of two ranges: kind 0 with codes 1 to 12 gives -299 - code, and kind
    // 1 with codes 1 to 4 gives -311 - code.
    const struct {
        int kind;
        int code;
        int error;
    } cases[] = {
        {0, 1, -300}, {0, 12, -311}, {0, 13, -1}, {0, 0, -1}, {1, 1, -312}, {1, 4, -315},
        {1, 5, -1},   {1, -1, -1},   {2, 1, -1},  {-1, 1, -1},
    };
    for (const auto &c : cases) {
        SetHelper(FERROW_ERROR_KIND, c.kind);
        SetHelper(FERROW_ERROR_CODE, c.code);
        EXPECT_EQ(Cdma_GetServiceError(), c.error) << "kind " << c.kind << " code " << c.code;
    }
}

TEST_F(CdmaTest, ServiceErrorIsNoneWhenItCannotBeAsked)
{
    const struct {
        const char *name;
        void (*setUp)();
    } cases[] = {
        {"not a CDMA edition", [] { SetDword(SETTING_DWORD_IS_SUPPORT_CDMA, 0); }},
        {"time stamps off, no library loaded", [] { SetDword(SETTING_DWORD_ENABLE_CDMA_TIME_STAMP, 0); }},
        {"GSM network", &UseGsm},
        {"no library", &HideHelper},
        {"no error call", &UseHelperWithoutCalls},
        {"error call fails", [] { SetHelper(FERROW_ERROR_FAILS, 1); }},
    };
    SetHelper(FERROW_ERROR_KIND, 0);
    SetHelper(FERROW_ERROR_CODE, 1);
    // Proves that the helper has an error to give, so each -1 below comes from the row's change.
    ASSERT_EQ(Cdma_GetServiceError(), -300);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Baseline();
        c.setUp();
        EXPECT_EQ(Cdma_GetServiceError(), -1);
    }
}

}  // namespace
