// The error table: rows written as ranges rise code and text together, a
// code may have a row for each job, and two rows lose their retry on the
// editions that define themselves as Marbek.
#include <gtest/gtest.h>

#include "core/settings/Settings.h"
#include "resources/tessaly_res.h"
#include "support/TestDevice.h"
#include "transport/service/ErrorTable.h"

namespace {

// Looks rows up by error code and job, then compares the columns of the row found. ErrorTable_Find
// answers with a row or null, and ErrorTable_Retry is asked separately, because a row's retry can
// depend on a setting as well as on the row. The first test walks a list of codes; the second
// flips that setting around one row at a time.
class ErrorTableTest : public DeviceTest {};

TEST_F(ErrorTableTest, RowsAreFoundByCodeAndJob)
{
    struct Case {
        int code;
        DWORD job;
        UINT text;  // 0: no row
        BOOL retry;
        DWORD minLevel;
        BOOL networkStatus;
    };
    // The two -200 lines differ only in job and text, so a lookup that ignored the job would fail
    // one of them. Neighbouring codes are told apart too: 216 has a row for a send, 217 has none.
    const Case cases[] = {
        {-200, ERRJOB_SEND, IDS_ERROR_SEND_NO_SPACE, FALSE, 2, FALSE},
        {-200, ERRJOB_RETRIEVE, IDS_ERROR_RETRIEVE_NO_SPACE, FALSE, 2, FALSE},
        {-5, ERRJOB_SEND, 0, FALSE, 0, FALSE},
        {-203, ERRJOB_RETRIEVE, 0, FALSE, 0, FALSE},
        {216, ERRJOB_SEND, IDS_ERROR_STATUS_216, TRUE, 3, FALSE},
        {246, ERRJOB_RETRIEVE, IDS_ERROR_STATUS_246, TRUE, 3, FALSE},
        {217, ERRJOB_SEND, 0, FALSE, 0, FALSE},
        {416, ERRJOB_SEND, IDS_ERROR_STATUS_416, TRUE, 3, FALSE},
        {451, ERRJOB_SEND, IDS_ERROR_PERMANENT_FAILURE, FALSE, 2, TRUE},
        {458, ERRJOB_RETRIEVE, IDS_ERROR_OTHER_PERMANENT, FALSE, 2, TRUE},
        {654, ERRJOB_SEND, IDS_ERROR_STATUS_654, TRUE, 3, FALSE},
        {667, ERRJOB_SEND, IDS_ERROR_STATUS_667, TRUE, 3, FALSE},
        {-304, ERRJOB_SEND, IDS_ERROR_CDMA_RETRY, FALSE, 2, FALSE},
        {-315, ERRJOB_RETRIEVE, IDS_ERROR_CDMA_RETRY, TRUE, 2, FALSE},
        {500, ERRJOB_SEND, 0, FALSE, 0, FALSE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " job " << c.job);
        const ERROR_TABLE_ROW *row = ErrorTable_Find(c.code, c.job);
        if (!c.text) {
            EXPECT_EQ(row, nullptr);
            continue;
        }
        // Ends the test on a missing row, since the lines below dereference it.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->textId, c.text);
        EXPECT_EQ(ErrorTable_Retry(*row), c.retry);
        EXPECT_EQ(row->minLevel, c.minLevel);
        EXPECT_EQ(row->networkStatus, c.networkStatus);
    }
}

TEST_F(ErrorTableTest, TwoFailuresAreNotRetriedOnMarbekEditions)
{
    for (int code : {-6, -7}) {
        const ERROR_TABLE_ROW *row = ErrorTable_Find(code, ERRJOB_SEND);
        ASSERT_NE(row, nullptr);
        // The row is fetched once and asked under both values, so the differing answers must come
        // from the setting as it stands at the call.
        Config_SetDword(SETTING_DWORD_DEFINE_MARBEK_VERSION, 0, TRUE);
        EXPECT_TRUE(ErrorTable_Retry(*row)) << code;
        Config_SetDword(SETTING_DWORD_DEFINE_MARBEK_VERSION, 1, TRUE);
        EXPECT_FALSE(ErrorTable_Retry(*row)) << code;
    }
    EXPECT_EQ(ErrorTable_Find(-6, ERRJOB_RETRIEVE)->textId, UINT(IDS_ERROR_STATUS_101));
}

}  // namespace
