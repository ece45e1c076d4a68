// The protocol library's result records turned into the properties of a
// stored message: a retrieved message, a notification, a delivery report and
// a read report. Nothing here saves or submits the message; the caller does.
#include "store/MessageResults.h"

#include "core/address/Address.h"
#include "core/files/FileUtils.h"
#include "core/net/Cdma.h"
#include "core/net/MessageTime.h"
#include "core/net/Network.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "core/text/Charset.h"
#include "core/text/Links.h"
#include "store/MmsMessage.h"
#include "tarvik/Tarvik.h"

namespace {

// The platform's message-list property: 2 on entries whose body waits on
// the MMS centre, 3 on report entries.
constexpr ULONG kPropListKind = 0x81180003u;
constexpr int kListKindPending = 2;
constexpr int kListKindReport = 3;

constexpr DWORD kSizeWithoutPackage = 1024;

constexpr DWORD kFlagsNotification = 0x01010000u;
constexpr DWORD kFlagsDelivered = 0x80010000u;
constexpr DWORD kFlagsDeliveryReport = 0x02010000u;
constexpr DWORD kFlagsReadReport = 0x04010000u;
constexpr BYTE kStatusDelivered = 0x30;

enum { kStateReceived = 1, kStateNotification = 3, kStateDeliveryReport = 4, kStateReadReport = 5 };

constexpr ULONGLONG kUnitsPerSecond = 10000000ULL;
constexpr ULONGLONG kEpochUnits = 116444736000000000ULL;

// The MMS message class, with the suffix of an entry kind.
CString MessageClass(LPCWSTR suffix)
{
    CString text;
    Config_GetString(SETTING_STRING_MMS_CLASS_NAME, &text, CONFIG_STRING_CHARS);
    text += suffix;
    return text;
}

// The text of an encoded string without a leading DEL; FALSE when the
// string is absent or cannot be decoded.
BOOL DecodeText(void *value, CString *out)
{
    if (!value || !Text_FromMm1String(value, out))
        return FALSE;
    Str_StripLeadingDel(out);
    return TRUE;
}

CString AnsiText(const char *text)
{
    CString out;
    Str_AssignAnsiOrEmpty(&out, text);
    return out;
}

// The message's recipients from the To list alone; nothing changes when the
// list is absent or cannot be decoded.
void StoreToList(CMsgProps *props, void *to)
{
    CString list;
    if (DecodeText(to, &list))
        props->SetRecipients(list, u"", u"");
}

void StoreFrom(CMsgProps *props, void *from)
{
    CString text;
    if (DecodeText(from, &text))
        props->SetFrom(text);
}

void StoreSubject(CMsgProps *props, void *subject)
{
    CString text;
    if (DecodeText(subject, &text))
        props->SetSubject(text);
}

// What every report entry starts with.
void StoreReportHeader(CMsgProps *props, int state, LPCWSTR classSuffix, DWORD now)
{
    props->SetState(state);
    props->SetMessageClass(MessageClass(classSuffix));
    props->SetFromMe(FALSE);
    props->SetLong(kPropListKind, kListKindReport, FALSE);
    props->SetTimestamp(now);
    props->SetDeliveryTimeStamp(now);
}

void StoreReportDate(CMsgProps *props, DWORD date, BYTE status)
{
    props->SetDate(Msg_UtcSecondsToLocal(date));
    props->SetReportStatus(status);
}

void StoreMessageIdIfPresent(CMsgProps *props, const char *messageId)
{
    if (messageId)
        props->SetMessageId(AnsiText(messageId));
}

// The retrieved message's times, by how the Inbox is configured to show
// them.
void StoreReceivedTimes(CMsgProps *props, DWORD date, DWORD now)
{
    props->SetTimestamp(now);
    switch (Config_GetDword(SETTING_DWORD_INBOX_DISP_TIME_TYPE)) {
    case 1:
        props->SetTimestamp(date);
        props->SetDeliveryTimeStamp(date);
        break;
    case 0:
        props->SetDeliveryTimeStamp(now);
        break;
    default:
        break;
    }
}

}  // namespace

DWORD Msg_UtcSecondsToLocal(DWORD seconds)
{
    const bool cdmaZone = Config_GetDword(SETTING_DWORD_ENABLE_CDMA_TIME_STAMP) && Net_UsesCdmaRules(nullptr);
    ULONGLONG units = kEpochUnits + seconds * kUnitsPerSecond;
    // Without a time call of the library the time stays as it was.
    if (cdmaZone)
        Time_ApplyCdmaZoneOffset(&units, TRUE, nullptr);
    FILETIME time = {DWORD(units), DWORD(units >> 32)};
    if (!cdmaZone)
        Time_ShiftByTimeZone(&time, TRUE);
    SYSTEMTIME local{};
    if (!FileTimeToSystemTime(&time, &local))
        return 0;
    return Time_SystemTimeToSeconds(&local, nullptr);
}

BOOL CMMSMessage::StoreReceived(const MM1_RETRIEVE_RESULT *result)
{
    CMsgProps *props = result ? GetProps() : nullptr;
    if (!props)
        return FALSE;
    const DWORD now = Msg_GetStampTime(props);
    props->SetMessageClass(MessageClass(u""));
    props->SetFlags(props->GetFlags(), TRUE, FALSE);
    props->SetFromMe(FALSE);
    props->SetState(kStateReceived);
    props->SetLong(kPropListKind, props->GetLong(kPropListKind, FALSE) & ~kListKindPending, FALSE);

    CString package;
    GetPackagePath(&package);
    props->SetSize(int(File_Exists(package) ? File_GetSize(package) : kSizeWithoutPackage));

    StoreSubject(props, result->subject);
    if (result->from)
        StoreFrom(props, result->from);
    else
        props->SetFrom(u"");
    props->SetMessageId(AnsiText(result->messageId));

    CString lists[3];
    void *encoded[3] = {result->to, result->cc, result->bcc};
    for (int i = 0; i < 3; ++i)
        DecodeText(encoded[i], &lists[i]);
    props->SetRecipients(lists[0], lists[1], lists[2]);

    props->SetMmsClass(result->messageClass);
    props->SetPriority(result->priority);
    props->SetDeliveryReport(result->deliveryReport);
    props->SetReadReport(result->readReport);

    const DWORD date =
        Config_GetDword(SETTING_DWORD_DATE_USE_LOCAL_TIME) ? result->date : Msg_UtcSecondsToLocal(result->date);
    props->SetDate(date);
    StoreReceivedTimes(props, date, now);
    return TRUE;
}

BOOL CMMSMessage::CreateNotification(const MM1_NOTIFICATION_INFO *info)
{
    CMsgProps *props = info ? GetProps() : nullptr;
    if (!props)
        return FALSE;
    props->SetState(kStateNotification);
    if (!Config_GetDword(SETTING_DWORD_ENABLE_FORWARD_WITHOUT_DOWNLOAD))
        props->SetLong(kPropListKind, kListKindPending, FALSE);
    props->SetSize(int(info->messageSize));
    props->SetMessageClass(MessageClass(u".NT"));
    props->SetFromMe(FALSE);

    const DWORD now = Msg_GetStampTime(props);
    props->SetDate(now);
    props->SetTimestamp(now);
    props->SetDeliveryTimeStamp(now);

    props->SetMmsClass(info->messageClass);
    props->SetExpiry(info->expiry);
    props->SetExpiryAbsolute(info->expiryAbsolute);
    props->SetReportStatus(info->reportStatus);
    StoreFrom(props, info->from);
    props->SetContentLocation(AnsiText(info->contentLocation));
    props->SetTransactionId(AnsiText(info->transactionId));
    StoreSubject(props, info->subject);
    props->SetFlags(kFlagsNotification, TRUE, FALSE);
    return TRUE;
}

BOOL CMMSMessage::CreateDeliveryReport(const MM1_DELIVERY_REPORT_INFO *info)
{
    CMsgProps *props = info ? GetProps() : nullptr;
    if (!props)
        return FALSE;
    StoreReportHeader(props, kStateDeliveryReport, u".DR", Msg_GetStampTime(props));
    StoreToList(props, info->to);
    StoreMessageIdIfPresent(props, info->messageId);
    StoreReportDate(props, info->date, info->status);
    props->SetFlags(info->status == kStatusDelivered ? kFlagsDelivered : kFlagsDeliveryReport, TRUE, FALSE);
    return TRUE;
}

BOOL CMMSMessage::CreateReadReport(const MM1_READ_REPORT_INFO *info)
{
    CMsgProps *props = info ? GetProps() : nullptr;
    if (!props)
        return FALSE;
    StoreReportHeader(props, kStateReadReport, u".RR", Msg_GetStampTime(props));
    StoreToList(props, info->to);
    CString reader;
    if (DecodeText(info->from, &reader)) {
        props->SetFrom(reader);
        // A report names its reader as the Inbox lists people, without the
        // number-kind mark SetFrom adds, and keeps that form even when empty.
        CString name;
        Addr_GetDisplayString(reader, &name);
        props->SetSenderName(name);
    }
    StoreMessageIdIfPresent(props, info->messageId);
    StoreReportDate(props, info->date, info->status);
    props->SetFlags(kFlagsReadReport, TRUE, FALSE);
    return TRUE;
}
