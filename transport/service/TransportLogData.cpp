// The log export and the start-up exports that are kept for their hosts
// and do nothing.
#include <type_traits>

#include "store/MediaSteps.h"
#include "store/StoreFinders.h"
#include "transport/include/corvane/MmsClient.h"
#include "transport/service/TransportStartup.h"

static_assert(std::is_same_v<decltype(&GetLogData), PFN_GET_LOG_DATA>);
static_assert(std::is_same_v<decltype(&InitLogic), PFN_LOGIC>);
static_assert(std::is_same_v<decltype(&OneStopFactory), PFN_ONE_STOP_FACTORY>);

extern "C" CORE_EXPORT BOOL GetLogData(CRT_FILE *file)
{
    if (!file)
        return FALSE;
    CProcessLease lease;
    if (!lease.Begin(TRUE))
        return FALSE;
    CStoreHelper helper(lease.Session()->store);
    int received = 0;
    int sent = 0;
    if (!Log_WriteFolderMmsStats(file, &helper, PR_STORE_INBOX_ENTRYID, &received) ||
        !Log_WriteFolderMmsStats(file, &helper, PR_IPM_SENTMAIL_ENTRYID, &sent))
        return FALSE;
    Crt_fprintf(file, "nNumOfReceivedMMS: %d, nNumOfSentMMS: %d\r\n", received, sent);
    return TRUE;
}

extern "C" CORE_EXPORT BOOL InitLogic()
{
    return TRUE;
}

extern "C" CORE_EXPORT BOOL SetLogData()
{
    return TRUE;
}

extern "C" CORE_EXPORT BOOL StartLogic()
{
    return TRUE;
}

extern "C" CORE_EXPORT BOOL StopLogic()
{
    return TRUE;
}

extern "C" CORE_EXPORT void OneStopFactory() {}
