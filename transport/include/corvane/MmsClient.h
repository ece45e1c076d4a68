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
