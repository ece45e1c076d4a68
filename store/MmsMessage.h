// CMMSMessage: one MMS message of the store bound to the files that hold its
// body. The store keeps the header fields (CMsgProps); the body lives in a
// MIME package named after the message key and, once decoded, in a part
// folder beside it.
#pragma once

#include "core/text/CString.h"
#include "platform/mapi.h"
#include "store/MsgProps.h"

class CMsgContent;
class CSlideModel;
struct MM1_RETRIEVE_RESULT;
struct MM1_NOTIFICATION_INFO;
struct MM1_DELIVERY_REPORT_INFO;
struct MM1_READ_REPORT_INFO;

// Open modes: attach only, or (any other value) also set the message up as a
// new MMS message. Only the low 16 bits of a mode count.
#define MMSMSG_OPEN_ATTACH 5

// Callers create it on the heap, bind it with Open or OpenFromMapi and delete
// it. One thread uses an object at a time.
class CMMSMessage {
public:
    CMMSMessage();
    CMMSMessage(const CMMSMessage &) = delete;
    CMMSMessage &operator=(const CMMSMessage &) = delete;

    // folder: the contents folder with its trailing backslash, or null for
    // the configured one. FALSE for an empty entry id.
    BOOL Open(ULONG cb, const BYTE *lpb, LPCWSTR folder, int mode);
    BOOL OpenFromMapi(IMessage *message, LPCWSTR folder, int mode);
    void Close();
    // The caller releases it; null when unbound or the message is gone.
    IMessage *OpenMapiMessage();
    // Removes the part folder with everything in it.
    void DeletePartFolder();

    // Decoded on first use and kept; null for a notification entry.
    virtual CMsgContent *GetContent(BOOL markPushMail);
    virtual BOOL SaveContent();
    virtual void FreeContent();
    virtual CString *GetPackagePath(CString *out);
    virtual CString *GetTempPackagePath(CString *out);
    // Created, with every missing level, when it does not exist.
    virtual CString *GetPartFolder(CString *out);
    virtual BOOL IsForwardLocked();
    virtual CMsgProps *GetProps();
    // The protocol library's results become the message's properties.
    virtual BOOL StoreReceived(const MM1_RETRIEVE_RESULT *result);
    virtual BOOL CreateNotification(const MM1_NOTIFICATION_INFO *info);
    virtual BOOL CreateDeliveryReport(const MM1_DELIVERY_REPORT_INFO *info);
    virtual BOOL CreateReadReport(const MM1_READ_REPORT_INFO *info);
    // The store property under which the message's folder is recorded.
    virtual BOOL GetParentFolderTag(ULONG *tag);
    virtual BOOL IsOverSendLimit();
    virtual BOOL IsOverReceiveLimit();
    virtual BOOL IsExpired();
    // 0 stands for the package file's size (1000 without a package).
    virtual DWORD UpdateSize(DWORD size);
    virtual BOOL CopyHeaderProps(CMMSMessage *from);
    // ids are MSGPROP_COPY_ID values; unknown ids are skipped.
    virtual BOOL CopyProps(CMMSMessage *from, const int *ids, int count);
    virtual BOOL GetSendOptions(MMS_SEND_OPTIONS *options);
    virtual BOOL SetSendOptions(const MMS_SEND_OPTIONS *options);
    virtual BOOL StampDeliveryTime();
    // After the operations, so their slots keep their places.
    virtual ~CMMSMessage();

private:
    // The message key, -1 while unbound.
    int Key();
    CString *FormatPath(CString *out, LPCWSTR format);
    BOOL Initialise(LPCWSTR mmsClass);

    CString m_strFolder;
    CMsgProps *m_pProps;
    CMsgContent *m_pContent;
    SBinary m_eid;
};

// The local time in seconds; props are those of the message the time is for,
// or null.
DWORD Msg_GetLocalSeconds(CMsgProps *props = nullptr);
// "Now" for stamping a message: the CDMA network time when it is known, else
// the local time in seconds.
DWORD Msg_GetStampTime(CMsgProps *props = nullptr);
// Dates the message with Msg_GetStampTime (the device's local time unless the
// CDMA network time is known); the result of the write, FALSE without a
// message or its properties.
BOOL Msg_StampDate(CMMSMessage *message);
// Whether a part of the model's content is a DRM file (with or without its
// rights), each part's file taken from partFolder (the model's own part
// folder when null). FALSE for a model without slides, whatever its parts.
BOOL Msg_HasProtectedPart(LPCWSTR partFolder, const CSlideModel *model);
