// CMsgProps: the typed view of one stored MMS message's header fields. Each
// header and each piece of the system's bookkeeping lives in a property of
// the message in the platform store and is read and written one at a time.
#pragma once

#include "core/text/CString.h"
#include "platform/mapi.h"

// The system's MMS bits in the high half of PR_MESSAGE_FLAGS, by group.
#define MSGFLAGS_GROUP_PRIORITY 0x7000u
#define MSGFLAGS_GROUP_KIND 0x8F01u
#define MSGFLAGS_GROUP_STATE 0x00FFu
#define MSGFLAGS_PRIORITY_NORMAL 0x1000u
#define MSGFLAGS_PRIORITY_LOW 0x2000u
#define MSGFLAGS_PRIORITY_HIGH 0x4000u
// Report-summary bits of the state group, as they sit in the full word.
#define MSGFLAGS_REPORT_SUMMARY 0x00E00000u
// Low half: the system's own bits.
#define MSGFLAG_VOICEMAIL 0x1000u
#define MSGFLAG_CDMA 0x2000u
#define MSGFLAG_GSM 0x4000u

// What a stored entry is, as GetState reads it from PR_MMS_MSG_STATE; the
// read side chooses its viewer by it.
enum MMS_MESSAGE_KIND {
    MMS_KIND_MESSAGE = 1,
    MMS_KIND_NOTIFICATION = 3,
    MMS_KIND_DELIVERY_REPORT = 4,
    MMS_KIND_READ_REPORT = 5,
    // Written by the compose form, saved or sent.
    MMS_KIND_COMPOSED = 6,
    // Built by the send calls that show nothing.
    MMS_KIND_SENT_WITHOUT_UI = 7,
    MMS_KIND_VOICEMAIL = 8,
};

// PR_MSG_STATUS bit of entries that wait for a download or a forward.
#define MSGSTATUS_PENDING 0x00010000u

// Send options, read and written as a whole; stays inside one process.
struct MMS_SEND_OPTIONS {
    BYTE reportStatus;
    BYTE mmsClass;
    BYTE priority;
    BYTE senderVisibility;
    BYTE optionByte;
    DWORD deliveryReport;
    DWORD readReport;
    DWORD expiryAbsolute;
    DWORD deliveryTimeAbsolute;
    DWORD optionAbsolute;
    DWORD date;
    DWORD expiry;
    DWORD deliveryTime;
    DWORD optionValue1;
    DWORD optionValue2;
};

// The header properties that CopyProps copies, by id; ids from
// MSGPROP_COPY_HEADER_FIRST to MSGPROP_COPY_HEADER_LAST form the header set.
enum MSGPROP_COPY_ID {
    MSGPROP_COPY_SIZE,
    MSGPROP_COPY_MSG_STATE,
    MSGPROP_COPY_FLAGS,
    MSGPROP_COPY_FROM,
    MSGPROP_COPY_SENDER_ADDRESS,
    MSGPROP_COPY_TO,
    MSGPROP_COPY_CC,
    MSGPROP_COPY_BCC,
    MSGPROP_COPY_TO_NAMES,
    MSGPROP_COPY_CC_NAMES,
    MSGPROP_COPY_BCC_NAMES,
    MSGPROP_COPY_SUBJECT,
    MSGPROP_COPY_MESSAGE_CLASS,
    MSGPROP_COPY_CONTENT_LOCATION,
    MSGPROP_COPY_TRANSACTION_ID,
    MSGPROP_COPY_DELIVERY_REPORT,
    MSGPROP_COPY_READ_REPORT,
    MSGPROP_COPY_EXPIRY_ABSOLUTE,
    MSGPROP_COPY_DELIVERY_TIME_ABSOLUTE,
    MSGPROP_COPY_OPTION_ABSOLUTE,
    MSGPROP_COPY_MSG_STATUS,
    MSGPROP_COPY_MMS_CLASS,
    MSGPROP_COPY_PRIORITY,
    MSGPROP_COPY_SENDER_VISIBILITY,
    MSGPROP_COPY_OPTION_TEXT,
    MSGPROP_COPY_DATE,
    MSGPROP_COPY_EXPIRY,
    MSGPROP_COPY_DELIVERY_TIME,
    MSGPROP_COPY_OPTION_VALUE1,
    MSGPROP_COPY_OPTION_VALUE2,
    MSGPROP_COPY_COUNT,
    MSGPROP_COPY_HEADER_FIRST = MSGPROP_COPY_DELIVERY_REPORT,
    MSGPROP_COPY_HEADER_LAST = MSGPROP_COPY_EXPIRY,
};

// The property tag a copy id names; 0 for an id out of range.
ULONG MsgProp_CopyTag(int id);

// The status character of a report: '0'-'6' for delivery statuses 128-134,
// '7' and '8' for read statuses 128 and 129, 'N' for anything else.
WCHAR MsgProp_RecipientStatusChar(BYTE status, BOOL isDelivery);

// Appends count recipients of one type to list from entry *index on, each a
// block of four values (type, address type, address, display name). FALSE
// when a block cannot be allocated; TRUE, adding nothing, for null arrays or
// a count of 0.
BOOL Mapi_AddRecipients(ULONG type, WCHAR **addresses, WCHAR **names, int count, LPCWSTR addressType,
                        ADRLIST *list, int *index);

// Owned by the stored message whose entry-id buffer it is given (the buffer
// stays the owner's). When the message cannot be opened every get returns
// its empty value and every set FALSE.
class CMsgProps {
public:
    CMsgProps(ULONG cbEntryId, BYTE *lpbEntryId);
    CMsgProps(const CMsgProps &) = delete;
    CMsgProps &operator=(const CMsgProps &) = delete;

    int GetLong(ULONG tag, BOOL asBoolean) const;
    BOOL SetLong(ULONG tag, int value, BOOL asBoolean);
    CString *GetString(ULONG tag, CString *out) const;
    // FALSE when empty; tabs become eight blanks, CR LF one blank, and the
    // country code goes when configured.
    BOOL GetCleanString(ULONG tag, CString *out) const;
    BOOL SetString(ULONG tag, LPCWSTR text);
    BOOL SetValue(const SPropValue *value);
    // FALSE when from has no such property.
    BOOL CopyOne(ULONG tag, const CMsgProps *from);

    virtual int GetKey();
    virtual BOOL IsValid();
    virtual int GetSize();
    virtual BOOL SetSize(int size);
    // An MMS_MESSAGE_KIND: MMS_KIND_MESSAGE when missing or unknown.
    virtual int GetState();
    virtual BOOL SetState(int state);
    virtual DWORD GetFlags();
    virtual BOOL SetFlags(DWORD flags, BOOL clearRead, BOOL setRead);
    virtual DWORD GetTimestamp();
    virtual BOOL SetTimestamp(DWORD seconds);
    virtual WCHAR GetRecipientStatus(LPCWSTR address);
    virtual BOOL SetRecipientStatus(LPCWSTR address, BYTE status, BOOL isDelivery);
    virtual BOOL GetFrom(CString *out);
    virtual BOOL SetFrom(LPCWSTR text);
    virtual CString *GetSenderName(CString *out);
    virtual BOOL SetSenderName(LPCWSTR text);
    virtual BOOL GetRecipients(CString *to, CString *cc, CString *bcc);
    virtual BOOL GetRecipientNames(CString *to, CString *cc, CString *bcc);
    virtual BOOL SetRecipients(LPCWSTR to, LPCWSTR cc, LPCWSTR bcc);
    virtual BOOL SetFromMe(BOOL fromMe);
    virtual BOOL SetSent(BOOL sent);
    virtual CString *GetSubject(CString *out);
    virtual BOOL SetSubject(LPCWSTR text);
    virtual CString *GetContentLocation(CString *out);
    virtual BOOL SetContentLocation(LPCWSTR text);
    virtual CString *GetTransactionId(CString *out);
    virtual BOOL SetTransactionId(LPCWSTR text);
    virtual CString *GetMessageId(CString *out);
    virtual BOOL SetMessageId(LPCWSTR text);
    virtual CString *GetMessageClass(CString *out);
    virtual BOOL SetMessageClass(LPCWSTR text);
    virtual CString *GetOptionText(CString *out);
    virtual BOOL SetOptionText(LPCWSTR text);
    virtual int GetRetryCount();
    virtual BOOL SetRetryCount(int count);
    virtual int GetRetryCountdown();
    virtual BOOL SetRetryCountdown(int minutes);
    virtual CString *GetSubjectPrefix(CString *out);
    virtual BOOL SetSubjectPrefix(LPCWSTR text);
    virtual CString *GetApplicationId(CString *out);
    virtual BOOL SetApplicationId(LPCWSTR text);
    virtual BOOL GetInitFlag();
    virtual BOOL SetInitFlag(BOOL flag);
    virtual DWORD GetMsgStatus();
    virtual BOOL SetMsgStatus(DWORD status);
    virtual int GetReportStatus();
    virtual BOOL SetReportStatus(int status);
    virtual int GetMmsClass();
    virtual BOOL SetMmsClass(int mmsClass);
    virtual int GetSenderVisibility();
    virtual BOOL SetSenderVisibility(int visibility);
    virtual int GetOptionByte();
    virtual BOOL SetOptionByte(int value);
    virtual int GetPriority();
    virtual BOOL SetPriority(int priority);
    virtual DWORD GetDate();
    virtual BOOL SetDate(DWORD seconds);
    virtual DWORD GetExpiry();
    virtual BOOL SetExpiry(DWORD seconds);
    virtual DWORD GetDeliveryTime();
    virtual BOOL SetDeliveryTime(DWORD seconds);
    virtual DWORD GetOptionValue1();
    virtual BOOL SetOptionValue1(DWORD value);
    virtual DWORD GetOptionValue2();
    virtual BOOL SetOptionValue2(DWORD value);
    virtual BOOL GetDeliveryReport();
    virtual BOOL SetDeliveryReport(BOOL wanted);
    virtual BOOL GetReadReport();
    virtual BOOL SetReadReport(BOOL wanted);
    virtual BOOL GetExpiryAbsolute();
    virtual BOOL SetExpiryAbsolute(BOOL absolute);
    virtual BOOL GetDeliveryTimeAbsolute();
    virtual BOOL SetDeliveryTimeAbsolute(BOOL absolute);
    virtual BOOL GetOptionAbsolute();
    virtual BOOL SetOptionAbsolute(BOOL absolute);
    virtual int GetReportSummary();
    virtual BOOL ResetReports();
    virtual BOOL GetEntryId(SBinary *out);
    virtual BOOL GetParentEntryId(SBinary *out);
    virtual SYSTEMTIME *GetModificationTime(SYSTEMTIME *out);
    virtual BOOL SetDeliveryTimeStamp(DWORD seconds);
    virtual int GetExtraValue();
    virtual BOOL SetExtraValue(int value);
    virtual BOOL GetExtraFlag();
    virtual BOOL SetExtraFlag(BOOL flag);
    virtual BOOL GetKindral();
    virtual BOOL SetKindral();
    virtual BOOL GetAppIdPresent();
    virtual BOOL SetAppIdPresent();
    virtual BOOL ClearSenderAddress();
    // After the ninety operations, so their slots keep their places.
    virtual ~CMsgProps();

private:
    // Writes PR_MESSAGE_FLAGS as given, for the operations that remove bits.
    BOOL WriteFlags(DWORD flags);
    BOOL SetFileTime(ULONG tag, DWORD seconds);
    // To;Cc;Bcc normalised with a trailing ';'.
    CString AllRecipients();

    IMessage *m_pMessage;
    ULONG m_cbEntryId;
    BYTE *m_lpbEntryId;
};
