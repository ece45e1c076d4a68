// What Corvane shares with client programs: a client registers a library of
// its own for its application id, and the transport calls that library's
// "MMSPLUGIN_Notify" when a send of the client's message has finished or a
// message for the client has been retrieved. The transport loads the library
// by its registered path, calls it once and frees it again.
#pragma once

#include <bit>
#include <cstddef>

#include "platform/types.h"

// The kinds of event a client is told of.
enum {
    MMSPLUGIN_KIND_SENT = 0,       // a send of the client's message has finished
    MMSPLUGIN_KIND_RETRIEVED = 1,  // a message for the client has been retrieved
};

// The record handed to the client's library. It holds no pointer, as it
// crosses into another program's code: four 32-bit little-endian fields.
struct MMSPLUGIN_NOTIFY {
    DWORD cbSize;  // sizeof(MMSPLUGIN_NOTIFY), 16
    INT kind;      // MMSPLUGIN_KIND_*
    DWORD key;     // the message key: CRC-16 of the message's entry id
    INT result;    // the job's result, 0 on success
};
static_assert(sizeof(MMSPLUGIN_NOTIFY) == 16);
static_assert(offsetof(MMSPLUGIN_NOTIFY, kind) == 4 && offsetof(MMSPLUGIN_NOTIFY, key) == 8 &&
              offsetof(MMSPLUGIN_NOTIFY, result) == 12);
static_assert(sizeof(INT) == 4 && std::endian::native == std::endian::little);

// The client library's export, as GetProcAddress gives it; it is declared
// extern "C" by the client. Its result is not used.
typedef int (*PFN_MMSPLUGIN_NOTIFY)(const WCHAR *appId, MMSPLUGIN_NOTIFY *info);

#define MMSPLUGIN_NOTIFY_EXPORT_NAME u"MMSPLUGIN_Notify"

// Corvane's start-up and shut-down exports, as GetProcAddress gives them.
class CMMSGlobal;
struct CRT_FILE;
typedef BOOL (*PFN_INIT_TRANSPORT)();
typedef BOOL (*PFN_UNINIT_TRANSPORT)();
typedef CMMSGlobal *(*PFN_GET_MMS_GLOBAL)();
typedef BOOL (*PFN_GET_LOG_DATA)(CRT_FILE *file);
// InitLogic, SetLogData, StartLogic and StopLogic.
typedef BOOL (*PFN_LOGIC)();
typedef void (*PFN_ONE_STOP_FACTORY)();

// The client API: records, results and exports of Corvane's MMSAPI_ calls.
// The records cross into other programs as they are: no pointers, 32-bit
// little-endian fields, UTF-16 texts ended within their field. Each record's
// first field holds its size, which the calls compare with these numbers.
enum MMSAPI_RESULT : int {
    MMSAPI_OK = 0,
    MMSAPI_BAD_ARGUMENT = 1,    // a null pointer, a zero key, a wrong size field, an empty text
    MMSAPI_FAILED = 2,          // no memory, no store session, or no transport window
    MMSAPI_TEXT_TOO_LONG = 3,   // a stored text does not fit its field of MMSAPI_MESSAGE_INFO
    MMSAPI_NOT_FOUND = 4,       // no such message, package file or pending notification
    MMSAPI_REGISTERED = 5,      // the client is already registered
    MMSAPI_NOT_CREATED = 6,     // the message could not be created in the store
};

// Which fields of MMSAPI_SETTING the call fills; the others stay as set.
enum : DWORD {
    MMSAPI_SETTING_MAX_RECIPIENTS = 0x1,
    MMSAPI_SETTING_MAX_RECIPIENTS_AGAIN = 0x2,
    MMSAPI_SETTING_MAX_SEND_SIZE = 0x4,
};

constexpr int MMSAPI_TEXT_CHARS = 256;
constexpr int MMSAPI_PATH_CHARS = 260;

struct MMSAPI_SETTING {
    DWORD cbSize;  // 20
    DWORD flags;   // MMSAPI_SETTING_*
    DWORD maxRecipients;
    DWORD maxRecipientsAgain;
    DWORD maxSendSize;  // bytes
};
static_assert(sizeof(MMSAPI_SETTING) == 20);
static_assert(offsetof(MMSAPI_SETTING, flags) == 4 && offsetof(MMSAPI_SETTING, maxRecipients) == 8 &&
              offsetof(MMSAPI_SETTING, maxRecipientsAgain) == 12 && offsetof(MMSAPI_SETTING, maxSendSize) == 16);

// A stored message as a client reads it.
struct MMSAPI_MESSAGE_INFO {
    DWORD cbSize;  // 3612
    DWORD size;    // bytes
    WCHAR from[MMSAPI_TEXT_CHARS];
    WCHAR to[MMSAPI_TEXT_CHARS];
    WCHAR cc[MMSAPI_TEXT_CHARS];
    WCHAR bcc[MMSAPI_TEXT_CHARS];
    WCHAR subject[MMSAPI_TEXT_CHARS];
    WCHAR appId[MMSAPI_TEXT_CHARS];
    WCHAR packagePath[MMSAPI_PATH_CHARS];
    DWORD date;       // seconds
    DWORD mmsClass;   // the MMS message class value
    DWORD priority;   // 128 low, 129 normal, 130 high
};
static_assert(sizeof(MMSAPI_MESSAGE_INFO) == 3612);
static_assert(offsetof(MMSAPI_MESSAGE_INFO, size) == 4 && offsetof(MMSAPI_MESSAGE_INFO, from) == 8 &&
              offsetof(MMSAPI_MESSAGE_INFO, to) == 520 && offsetof(MMSAPI_MESSAGE_INFO, cc) == 1032 &&
              offsetof(MMSAPI_MESSAGE_INFO, bcc) == 1544 && offsetof(MMSAPI_MESSAGE_INFO, subject) == 2056 &&
              offsetof(MMSAPI_MESSAGE_INFO, appId) == 2568 && offsetof(MMSAPI_MESSAGE_INFO, packagePath) == 3080 &&
              offsetof(MMSAPI_MESSAGE_INFO, date) == 3600 && offsetof(MMSAPI_MESSAGE_INFO, mmsClass) == 3604 &&
              offsetof(MMSAPI_MESSAGE_INFO, priority) == 3608);

// The headers of a message a client hands over for sending.
struct MMSAPI_SEND_INFO {
    DWORD cbSize;  // 2084
    WCHAR to[MMSAPI_TEXT_CHARS];  // ';'-separated recipients
    WCHAR cc[MMSAPI_TEXT_CHARS];
    WCHAR bcc[MMSAPI_TEXT_CHARS];
    WCHAR subject[MMSAPI_TEXT_CHARS];
    DWORD date;  // seconds
    DWORD expiry;
    DWORD expiryAbsolute;
    DWORD deliveryTime;
    DWORD deliveryTimeAbsolute;
    DWORD mmsClass;
    DWORD priority;          // 128 low, 129 normal, 130 high
    DWORD senderVisibility;  // 128 hide, 129 show
};
static_assert(sizeof(MMSAPI_SEND_INFO) == 2084);
static_assert(offsetof(MMSAPI_SEND_INFO, to) == 4 && offsetof(MMSAPI_SEND_INFO, cc) == 516 &&
              offsetof(MMSAPI_SEND_INFO, bcc) == 1028 && offsetof(MMSAPI_SEND_INFO, subject) == 1540 &&
              offsetof(MMSAPI_SEND_INFO, date) == 2052 && offsetof(MMSAPI_SEND_INFO, expiry) == 2056 &&
              offsetof(MMSAPI_SEND_INFO, expiryAbsolute) == 2060 && offsetof(MMSAPI_SEND_INFO, deliveryTime) == 2064 &&
              offsetof(MMSAPI_SEND_INFO, deliveryTimeAbsolute) == 2068 && offsetof(MMSAPI_SEND_INFO, mmsClass) == 2072 &&
              offsetof(MMSAPI_SEND_INFO, priority) == 2076 && offsetof(MMSAPI_SEND_INFO, senderVisibility) == 2080);
static_assert(sizeof(WCHAR) == 2);

// The exports, as GetProcAddress gives them; a message is named by its key.
typedef MMSAPI_RESULT (*PFN_MMSAPI_GETMMSSETTING)(MMSAPI_SETTING *setting);
typedef MMSAPI_RESULT (*PFN_MMSAPI_GETMESSAGEINFO)(DWORD key, MMSAPI_MESSAGE_INFO *info);
typedef BOOL (*PFN_MMSAPI_ISSUPPORTEDTYPE)(LPCWSTR contentType);
typedef BOOL (*PFN_MMSAPI_ISSUPPORTEDCHARSET)(LPCWSTR charset);
typedef MMSAPI_RESULT (*PFN_MMSAPI_RECVALLMESSAGE)();
typedef MMSAPI_RESULT (*PFN_MMSAPI_REMOVEMESSAGEFROMBACKUP)(DWORD key);
typedef MMSAPI_RESULT (*PFN_MMSAPI_SENDMESSAGE)(const MMSAPI_SEND_INFO *info, LPCWSTR packagePath, LPCWSTR appId,
                                                DWORD *key);
typedef MMSAPI_RESULT (*PFN_MMSAPI_REGISTERCLIENT)(LPCWSTR dllPath, LPCWSTR appId);
typedef MMSAPI_RESULT (*PFN_MMSAPI_UNREGISTERCLIENT)(LPCWSTR appId);

// The send calls without a user interface and the extraction calls.
#include "store/NoUiRecords.h"

class IMessage;

typedef int (*PFN_SENDMESSAGENOUIEX)(const MMS_NOUI_INFO *info);
typedef int (*PFN_SENDMESSAGEFORKINDRALEX)(const MMS_NOUI_INFO *info, const WCHAR *names);
typedef int (*PFN_SENDVOICEMAILNOUIEX)(const MMS_NOUI_INFO *info);
typedef int (*PFN_SENDVIDRANOUIEX)(const MMS_NOUI_INFO *info);
typedef int (*PFN_SENDMESSAGENOUI)(const MMS_NOUI_FILE_INFO *info);
typedef int (*PFN_SENDVOICEMAILNOUI)(const MMS_NOUI_FILE_INFO *info);
typedef int (*PFN_UNWRAPMESSAGE)(IMessage *message, const WCHAR *destination);
typedef int (*PFN_GETFOLDERID)(const WCHAR *name, DWORD *tag);
typedef int (*PFN_GETUNREADMOBILENEWSCOUNT)(int *sum);
