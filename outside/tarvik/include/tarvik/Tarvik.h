// The MM1 protocol library's calls and records, as the system binds them at
// run time ("Tarvik.dll"): ordinals where the library exports by ordinal,
// names elsewhere. Records here cross the library boundary, so their byte
// layout is fixed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

// Networks a profile or a session belongs to.
#define MM1_NETWORK_GSM 1
#define MM1_NETWORK_CDMA 2

// MIBenum of encoded strings: 3 US-ASCII, 106 UTF-8, 1000 UCS-2 (kept as
// UTF-16LE bytes inside the process; the wire codec swaps to network order).
#define MM1_MIB_ASCII 3
#define MM1_MIB_UTF8 106
#define MM1_MIB_UCS2 1000

// One MMS centre profile.
struct MM1_CONFIG {
    WCHAR profileId[64];     // +0
    WCHAR profileName[64];   // +128
    char gateway[64];        // +256, ANSI
    DWORD port;              // +320
    char mmscUri[64];        // +324, ANSI
    BYTE reserved388[8];     // +388
    DWORD maxSendSize;       // +396
    DWORD maxRecvSize;       // +400
    DWORD reserved404;       // +404
    DWORD portOrTimeout;     // +408: HTTPS port for WAP 2.0, timeout for WAP 1.x
    BYTE reserved412[8];     // +412
    WCHAR connection[64];    // +420: destination network as GUID text, or a name
    DWORD logOption;         // +548
    WCHAR logFolder[256];    // +552
    BYTE reserved1064[8];    // +1064
    DWORD wap2;              // +1072
    DWORD reserved1076;      // +1076: always 1000
    DWORD changeable;        // +1080
    DWORD network;           // +1084
};
static_assert(sizeof(MM1_CONFIG) == 1088);
static_assert(offsetof(MM1_CONFIG, gateway) == 256);
static_assert(offsetof(MM1_CONFIG, mmscUri) == 324);
static_assert(offsetof(MM1_CONFIG, maxSendSize) == 396);
static_assert(offsetof(MM1_CONFIG, portOrTimeout) == 408);
static_assert(offsetof(MM1_CONFIG, connection) == 420);
static_assert(offsetof(MM1_CONFIG, logFolder) == 552);
static_assert(offsetof(MM1_CONFIG, wap2) == 1072);
static_assert(offsetof(MM1_CONFIG, network) == 1084);

// Ordinals of the library's unnamed exports.
enum TarvikOrdinal : WORD {
    TARVIK_SESSION_OPEN = 1,
    TARVIK_SESSION_CLOSE = 2,
    TARVIK_SEND = 3,
    TARVIK_NOTIFY_RESPONSE = 5,
    TARVIK_RETRIEVE = 6,
    TARVIK_PARSE_NOTIFICATION = 7,
    TARVIK_PARSE_DELIVERY_REPORT = 8,
    TARVIK_PUSH_KIND = 9,
    TARVIK_SET_PROGRESS = 10,
    TARVIK_CANCEL = 11,
    TARVIK_MIME_NEW_WRITER = 12,
    TARVIK_MIME_ADD_ROOT = 13,
    TARVIK_MIME_ADD_PART = 14,
    TARVIK_MIME_WRITE_PACKAGE = 15,
    TARVIK_MIME_OPEN_READER = 16,
    TARVIK_MIME_EXTRACT_ROOT = 18,
    TARVIK_MIME_PART_COUNT = 19,
    TARVIK_MIME_EXTRACT_PART = 20,
    TARVIK_MIME_IS_FORWARD_LOCKED = 21,
    TARVIK_MIME_FREE = 22,
    TARVIK_CONTENT_TYPE_PART = 23,
    TARVIK_PROFILE_LOAD = 27,
    TARVIK_PROFILE_SAVE = 28,
    TARVIK_PROFILE_DELETE = 29,
    TARVIK_PROFILE_COUNT = 30,
    TARVIK_PROFILE_CURRENT_ID = 32,
    TARVIK_STRING_NEW = 33,
    TARVIK_STRING_FREE = 36,
    TARVIK_STRING_CHARSET = 37,
    TARVIK_STRING_BYTES = 38,
    TARVIK_STRING_LENGTH = 39,
    TARVIK_STRING_INSERT = 41,
};

// One part of a MIME package, as the package writer takes it and the reader
// fills it. Text pointers may be null.
struct MIME_PART_INFO {
    const char *contentType;      // ASCII
    const WCHAR *folder;          // the folder the part file lies in or is extracted to
    const WCHAR *fileName;
    const WCHAR *contentId;
    const WCHAR *contentLocation;
    int forwardLock;
};

// Signatures of the calls (all extern "C" in the library).
typedef void *(*PFN_TARVIK_SESSION_OPEN)();
typedef void (*PFN_TARVIK_SESSION_CLOSE)(void *session);
typedef int (*PFN_TARVIK_SET_NETWORK)(void *session, int network);            // "Tarvik_SetCurrentSRNetwork"
typedef void *(*PFN_TARVIK_GET_STATUS_TEXT)(void *session);                   // "Tarvik_get_status_text"
typedef int (*PFN_TARVIK_CONTENT_TYPE_PART)(const char *contentType, char *out, int outCapacity,
                                             const char *parameterName);
typedef int (*PFN_TARVIK_PROFILE_COUNT)();
typedef int (*PFN_TARVIK_PROFILE_LOAD)(int index, MM1_CONFIG *cfg);
typedef int (*PFN_TARVIK_PROFILE_SAVE)(MM1_CONFIG *cfg, int makeCurrent);
typedef int (*PFN_TARVIK_PROFILE_DELETE)(const MM1_CONFIG *cfg);
typedef int (*PFN_TARVIK_PROFILE_CURRENT_ID)(int network, WCHAR *out, int capacity);
typedef int (*PFN_TARVIK_CONFIG_GET_DEFAULT)(int network, MM1_CONFIG *cfg);  // "mm1_config_get_default"
typedef void *(*PFN_TARVIK_STRING_NEW)(const uint8_t *bytes, int count, int mibenum);
typedef void (*PFN_TARVIK_STRING_FREE)(void *s);
typedef int (*PFN_TARVIK_STRING_CHARSET)(void *s);
typedef const uint8_t *(*PFN_TARVIK_STRING_BYTES)(void *s);
typedef int (*PFN_TARVIK_STRING_LENGTH)(void *s);
typedef int (*PFN_TARVIK_STRING_INSERT)(void *s, const uint8_t *bytes, int count, int atFront);

// MIME packages. Paths are device paths; app ids are ASCII. A handle is
// used by one thread at a time.
typedef void *(*PFN_TARVIK_MIME_NEW_WRITER)();
typedef int (*PFN_TARVIK_MIME_ADD_ROOT)(void *writer, const WCHAR *folder, const WCHAR *fileName);
typedef int (*PFN_TARVIK_MIME_ADD_PART)(void *writer, const MIME_PART_INFO *info);
typedef int (*PFN_TARVIK_MIME_WRITE_PACKAGE)(void *writer, const WCHAR *packagePath, const char *appId,
                                             const char *replyAppId);
typedef void (*PFN_TARVIK_MIME_FREE)(void *writerOrReader);
typedef void *(*PFN_TARVIK_MIME_OPEN_READER)(const WCHAR *packagePath);
typedef int (*PFN_TARVIK_MIME_EXTRACT_ROOT)(void *reader, const WCHAR *folder, const WCHAR *fileName, int reserved);
typedef int (*PFN_TARVIK_MIME_PART_COUNT)(void *reader);
typedef int (*PFN_TARVIK_MIME_EXTRACT_PART)(void *reader, int index, MIME_PART_INFO *info);
typedef int (*PFN_TARVIK_MIME_IS_FORWARD_LOCKED)(void *reader);
// "bmime_get_appid": appId and replyAppId (may be null) hold 260 bytes.
#define TARVIK_APPID_CAPACITY 260
typedef int (*PFN_TARVIK_MIME_GET_APPID)(const WCHAR *packagePath, char *appId, char *replyAppId);

// Result records the library fills for a transaction and the store turns
// into message properties. They stay inside one process, so pointers are
// native; fields keep the library's order, and the bytes the library leaves
// unread are named padding. Encoded strings are the library's handles (see
// TARVIK_STRING_NEW); ANSI texts are NUL-terminated in code page 1252. A
// null pointer is an absent field.

// The headers of a retrieved message.
struct MM1_RETRIEVE_RESULT {
    const char *messageId;   // ANSI
    DWORD date;              // seconds since 1970-01-01 00:00 UTC
    void *from;              // encoded string
    void *to;                // encoded string
    void *cc;                // encoded string
    void *bcc;               // encoded string
    void *subject;           // encoded string
    BYTE messageClass;       // class token
    BYTE priority;           // 128 low, 129 normal, 130 high
    BYTE unused[2];
    BOOL deliveryReport;     // a delivery report is wanted
    BOOL readReport;         // a read report is wanted
    DWORD notifiedSize;      // the size the notification announced; the store ignores it
};

// A parsed m-notification-ind.
struct MM1_NOTIFICATION_INFO {
    void *from;              // encoded string
    void *subject;           // encoded string
    BYTE messageClass;       // class token
    BYTE reportStatus;       // kept as the message's report status
    BYTE unused[2];
    DWORD messageSize;       // bytes
    DWORD expiry;            // seconds
    BOOL expiryAbsolute;
    const char *contentLocation;  // ANSI
    const char *transactionId;    // ANSI
};

// A parsed delivery report.
struct MM1_DELIVERY_REPORT_INFO {
    const char *messageId;   // ANSI: the reported message
    void *to;                // encoded string: the recipient reported on
    DWORD date;              // seconds since 1970 UTC
    BYTE status;
};

// A parsed read report.
struct MM1_READ_REPORT_INFO {
    const char *messageId;   // ANSI: the reported message
    void *from;              // encoded string: the reader
    void *to;                // encoded string
    DWORD date;              // seconds since 1970 UTC
    BYTE status;
};

// What a send or a forward carries besides the package. Encoded strings are
// the library's handles; times are local seconds since 1970 (the library
// converts them to UTC). The caller zeroes the whole record.
struct MM1_SEND_INFO {
    DWORD date;              // 0: no Date field
    void *from;              // encoded string, or null: the centre inserts the sender
    void *to;                // encoded string lists, ';'-separated; null when empty
    void *cc;
    void *bcc;
    void *subject;           // encoded string, or null
    BYTE messageClass;       // class token, 0 for none
    DWORD expiry;
    DWORD expiryAbsolute;
    DWORD deliveryTime;
    DWORD deliveryTimeAbsolute;
    BYTE priority;           // 128 low, 129 normal, 130 high; 0 for none
    BYTE senderVisibility;   // 128 hide, 129 show; 0 for none
    DWORD deliveryReport;
    DWORD readReport;
};

// Result codes of the transaction calls besides 0 (success) and HTTP
// statuses passed on unchanged.
#define MM1_RESULT_FAILED (-1)
#define MM1_RESULT_CANCELLED (-3)
#define MM1_RESULT_TOO_LARGE (-5)
#define MM1_RESULT_UNREACHABLE (-6)
#define MM1_RESULT_TIMEOUT (-7)
#define MM1_RESULT_NO_SPACE (-200)

// What a pushed MMS PDU is (TARVIK_PUSH_KIND).
#define MM1_PUSH_OTHER 0
#define MM1_PUSH_NOTIFICATION 1
#define MM1_PUSH_DELIVERY_REPORT 2
#define MM1_PUSH_READ_REPORT 3
#define MM1_PUSH_NOT_MMS 9

// Progress: value = percent << 8; returning 0 stops the operation.
typedef int (*MM1_PROGRESS_PROC)(int value, void *context);

typedef int (*PFN_TARVIK_SEND)(void *session, const WCHAR *packagePath, const MM1_SEND_INFO *info,
                               char **messageId);
// Also "Tarvik_send_notification_reject" and "Tarvik_send_notification_expired".
typedef int (*PFN_TARVIK_NOTIFY_RESPONSE)(void *session, const char *contentLocation, const char *transactionId);
typedef int (*PFN_TARVIK_RETRIEVE)(void *session, const char *contentLocation, const char *transactionId,
                                   int reserved, const WCHAR *packagePath, MM1_RETRIEVE_RESULT *result);
// "Tarvik_send_read_report"
typedef int (*PFN_TARVIK_SEND_READ_REPORT)(void *session, const char *messageId, void *reserved, void *recipient,
                                           unsigned char status);
// "Tarvik_forward"
typedef int (*PFN_TARVIK_FORWARD)(void *session, const char *contentLocation, const char *transactionId,
                                  const MM1_SEND_INFO *info, char **messageId);
typedef int (*PFN_TARVIK_PUSH_KIND)(const uint8_t *body, int length);
typedef int (*PFN_TARVIK_PARSE_NOTIFICATION)(void *session, const uint8_t *body, int length,
                                             MM1_NOTIFICATION_INFO *out);
typedef int (*PFN_TARVIK_PARSE_DELIVERY_REPORT)(void *session, const uint8_t *body, int length,
                                                MM1_DELIVERY_REPORT_INFO *out);
// "Tarvik_get_read_report"
typedef int (*PFN_TARVIK_PARSE_READ_REPORT)(void *session, const uint8_t *body, int length,
                                            MM1_READ_REPORT_INFO *out);
typedef int (*PFN_TARVIK_SET_PROGRESS)(void *session, MM1_PROGRESS_PROC progress, void *context);
typedef int (*PFN_TARVIK_CANCEL)(void *session);
