#include "transport/service/RemoteMessages.h"

#include "core/framework/TransportMessages.h"

namespace {

constexpr UINT kRemoteMessages[] = {
    WM_MMS_RESEND_PENDING,
    WM_MMS_SEND_OUTBOX,
    WM_MMS_START_PUSH,
    WM_MMS_STOP_PUSH,
    WM_MMS_MESSAGE_READ,
    WM_MMS_IS_ALIVE,
    WM_MMS_IS_JOB_QUEUED,
    WM_MMS_FORM_OPENED,
    WM_MMS_RESERVED_1274,
    WM_MMS_REPROCESS_QUEUE,
    WM_MMS_KICK_QUEUE,
    WM_MMS_BLACKLIST_CHANGED,
    WM_MMS_REJECT_MESSAGE,
    WM_MMS_WARNING,
    WM_MMS_SEND_READ_REPORT,
    WM_MMS_FINISH_JOB,
    WM_MMS_DELETE_MESSAGE,
    WM_MMS_DELETE_NOTIFICATION,
    WM_MMS_EXPIRE_NOTIFICATION,
    WM_MMS_SEND_RECEIVE,
    WM_MMS_TEST_ROAM_ON,
    WM_MMS_TEST_ROAM_OFF,
    WM_MMS_REPOST_NEW_MESSAGE,
};

}  // namespace

std::span<const UINT> Transport_RemoteMessages()
{
    return kRemoteMessages;
}

BOOL Transport_AllowRemoteMessages(HWND hwnd)
{
    BOOL all = TRUE;
    for (UINT msg : kRemoteMessages)
        if (!ChangeWindowMessageFilterEx(hwnd, msg, MSGFLT_ALLOW, nullptr))
            all = FALSE;
    return all;
}
