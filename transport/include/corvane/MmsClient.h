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
