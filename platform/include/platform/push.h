// The WAP Push Router. Pushes reach the device as files in its push spool,
// the folder "push" of the device's host folder (beside registry.db, outside
// the device's file system): one file per push, each holding one WSP Push
// PDU as it came over the air, either
//   connectionless:      TID, PDU type 0x06 (Push) or 0x07 (ConfirmedPush),
//                        uintvar headers length, Content-Type, headers, body
//   connection-oriented: PDU type, uintvar headers length, Content-Type,
//                        headers, body
// A file is read as connectionless when it parses so, else as
// connection-oriented (nothing in the octets tells the two apart: a
// connection-oriented push whose headers length is 6 or 7 can also parse as a
// connectionless one, and then reads so). Spool files are named by a sequence number
// ("000000000001.push"), so name order is arrival order; names starting with
// '.' are a writer's or a router's own and never looked at. Writers put a push
// there under a temporary name and rename it in (Test_SubmitPush of
// platform/testing.h is that writer); a router takes a push by renaming it out
// of the way, so two routers, in one process or in two, never get the same
// push. A taken push leaves the spool only when its message is freed: one
// whose taker returns it, or ends before (killed), is taken again by the next
// router that looks. A file that is not a well-formed push, or is larger than
// PUSH_MAX_BYTES, is deleted by the first router that looks at it; a push no
// open router asks for stays in the spool.
//
// A push is for a router when its Content-Type (the well-known code of a push
// content type, e.g. 0xBE, or the text) names the router's content type and
// its X-Wap-Application-Id (the well-known code, e.g. 0x84, or the URN text)
// names the router's application id, both compared without ASCII case. A
// router opened without an application id takes the pushes of its content
// type that carry none, and those that carry the application the content type
// belongs to: "x-wap-application:mms.ua" for MMS.
//
// Registered clients, the programs to start for pushes no open router takes,
// are recorded in the device's registry, one key per content type and
// application id:
// HKEY_LOCAL_MACHINE\Platform\Push\Clients\<content type>[ <application id>]
//   "ContentType"   REG_SZ
//   "ApplicationId" REG_SZ  ("" when none)
//   "Path"          REG_SZ  the client program's device path
#pragma once

#include "platform/com.h"
#include "platform/types.h"

constexpr LPCWSTR PUSH_CLIENTS_KEY = u"Platform\\Push\\Clients";
constexpr LPCWSTR PUSH_MMS_CONTENT_TYPE = u"application/vnd.wap.mms-message";
constexpr LPCWSTR PUSH_MMS_APPLICATION_ID = u"x-wap-application:mms.ua";
// A spool file over this size is discarded unread.
constexpr DWORD PUSH_MAX_BYTES = 64 * 1024;
// Content types and application ids are printable ASCII without spaces or
// backslashes, at most this many characters.
constexpr DWORD PUSH_MAX_NAME_CHARS = 127;

struct HPUSHROUTER__;
typedef HPUSHROUTER__ *HPUSHROUTER;

// dwFlags of a PUSHMSG.
#define PUSHMSG_CONNECTIONLESS 0x00000001u  // came with a TID (dwTransactionId)
#define PUSHMSG_CONFIRMED 0x00000002u       // PDU type ConfirmedPush (0x07)

// One push taken from a router. The caller sets cbSize to sizeof(PUSHMSG)
// and zeroes the rest; PushRouter_GetMessage fills it and
// PushRouter_FreeMessage releases the buffers.
struct PUSHMSG {
    DWORD cbSize;
    DWORD dwFlags;          // PUSHMSG_*
    DWORD dwTransactionId;  // the TID of a connectionless push, else 0
    BYTE *pbHeaders;        // the push's header octets as sent, Content-Type first
    DWORD cbHeaders;
    BYTE *pbBody;           // the body (null when empty)
    DWORD cbBody;
};
typedef PUSHMSG *PPUSHMSG;

extern "C" {
// Opens a router for pushes of contentType and applicationId (null: see
// above). *router is its handle; *messageEvent a manual-reset event the
// router owns, signalled within 100 ms of the arrival of a push for it (and
// at once when one is already waiting). E_INVALIDARG for a missing or
// malformed content type or application id, E_POINTER for null out
// pointers, E_FAIL when the spool cannot be watched.
PLATFORM_API HRESULT PushRouter_Open(LPCWSTR contentType, LPCWSTR applicationId, HPUSHROUTER *router,
                                     HANDLE *messageEvent);
// Takes the oldest push for the router. The message event is reset when none
// is left and set again after a push was taken, so a caller may take until
// this fails. HRESULT_FROM_WIN32(ERROR_NO_MORE_ITEMS) when none is waiting;
// E_HANDLE for a router that is not open; E_POINTER for a null message;
// E_INVALIDARG when its cbSize is not sizeof(PUSHMSG); E_OUTOFMEMORY.
PLATFORM_API HRESULT PushRouter_GetMessage(HPUSHROUTER router, PUSHMSG *message);
// Releases the buffers of a message PushRouter_GetMessage filled and clears
// its pointers and lengths; the push is done with and leaves the spool.
// E_POINTER, E_INVALIDARG as above.
PLATFORM_API HRESULT PushRouter_FreeMessage(PUSHMSG *message);
// The same for a push its taker could not deal with: it goes back to the
// spool, for the next take of any router.
PLATFORM_API HRESULT PushRouter_ReturnMessage(PUSHMSG *message);
// Closes the router and its message event. E_HANDLE for one not open.
PLATFORM_API HRESULT PushRouter_Close(HPUSHROUTER router);
// Records path (a device path, at most MAX_PATH characters) as the client
// for contentType and applicationId (null: none).
// HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS) when one is recorded already;
// E_INVALIDARG for a malformed name or path; the registry's error otherwise.
PLATFORM_API HRESULT PushRouter_RegisterClient(LPCWSTR contentType, LPCWSTR applicationId, LPCWSTR path);
// Removes the client recorded for contentType and applicationId.
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when none is recorded.
PLATFORM_API HRESULT PushRouter_UnRegisterClient(LPCWSTR contentType, LPCWSTR applicationId);
}
