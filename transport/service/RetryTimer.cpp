#include "transport/service/RetryTimer.h"

#include "platform/com.h"

namespace {

constexpr WCHAR kRetryEventName[] = u"RetryTimerEvent";
constexpr WCHAR kRetryEventApplication[] = u"\\\\.\\Notifications\\NamedEvents\\RetryTimerEvent";
constexpr double kSecondsPerDay = 86400.0;

// Local now + seconds, worked out on the OLE date as the platform's other
// users of the date do.
BOOL LocalTimeIn(DWORD seconds, SYSTEMTIME *due)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    DATE date = 0;
    if (!SystemTimeToVariantTime(&now, &date))
        return FALSE;
    return VariantTimeToSystemTime((date * kSecondsPerDay + seconds) / kSecondsPerDay, due);
}

}  // namespace

BOOL Transport_ArmRetryTimer(DWORD seconds, HANDLE *notification, HANDLE *event)
{
    *notification = nullptr;
    *event = CreateEventW(nullptr, FALSE, FALSE, kRetryEventName);
    if (!*event)
        return FALSE;
    CE_NOTIFICATION_TRIGGER trigger{};
    trigger.dwSize = sizeof trigger;
    trigger.dwType = CNT_TIME;
    trigger.dwEvent = 0;
    trigger.lpszApplication = const_cast<LPWSTR>(kRetryEventApplication);
    trigger.lpszArguments = nullptr;
    if (LocalTimeIn(seconds, &trigger.stStartTime)) {
        trigger.stEndTime = trigger.stStartTime;
        *notification = CeSetUserNotificationEx(nullptr, &trigger, nullptr);
    }
    if (*notification)
        return TRUE;
    CloseHandle(*event);
    *event = nullptr;
    return FALSE;
}
