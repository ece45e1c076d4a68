/*
 * Forwards each call to Tarvik.dll, which is loaded on the first use of any wrapper and not linked
 * at build time. Every wrapper fetches its pointer from the shared table that Entries() fills
 * once, and gives a fixed fallback when that pointer is null, so callers run even where the
 * library or a single export is absent. The fallback is null for handles and pointers, 0 for
 * counts and most results, and MM1_RESULT_FAILED for the calls that send, retrieve or answer
 * messages. String, writer and reader handles are checked for null before the call; a session is
 * checked only on closing and otherwise passed on as given.
 */
#include "core/net/Mm1Library.h"

#include <mutex>

#include "platform/windows.h"

namespace {

// The library's entry points, bound once. The module stays loaded for the
// life of the library that holds this binding.
struct Mm1Entries {
    // The null defaults are what the wrappers test. They remain when the module does not load, and
    // a single member is null when only its export is not found.
    PFN_TARVIK_SESSION_OPEN openSession = nullptr;
    PFN_TARVIK_SESSION_CLOSE closeSession = nullptr;
    PFN_TARVIK_SET_NETWORK setNetwork = nullptr;
    PFN_TARVIK_GET_STATUS_TEXT statusText = nullptr;
    PFN_TARVIK_CONTENT_TYPE_PART contentTypePart = nullptr;
    PFN_TARVIK_PROFILE_COUNT profileCount = nullptr;
    PFN_TARVIK_PROFILE_LOAD loadProfile = nullptr;
    PFN_TARVIK_PROFILE_SAVE saveProfile = nullptr;
    PFN_TARVIK_PROFILE_DELETE deleteProfile = nullptr;
    PFN_TARVIK_PROFILE_CURRENT_ID currentProfileId = nullptr;
    PFN_TARVIK_CONFIG_GET_DEFAULT defaultConfig = nullptr;
    PFN_TARVIK_STRING_NEW newString = nullptr;
    PFN_TARVIK_STRING_FREE freeString = nullptr;
    PFN_TARVIK_STRING_CHARSET stringCharset = nullptr;
    PFN_TARVIK_STRING_BYTES stringBytes = nullptr;
    PFN_TARVIK_STRING_LENGTH stringLength = nullptr;
    PFN_TARVIK_STRING_INSERT stringInsert = nullptr;
    PFN_TARVIK_MIME_NEW_WRITER newWriter = nullptr;
    PFN_TARVIK_MIME_ADD_ROOT addRoot = nullptr;
    PFN_TARVIK_MIME_ADD_PART addPart = nullptr;
    PFN_TARVIK_MIME_WRITE_PACKAGE writePackage = nullptr;
    PFN_TARVIK_MIME_FREE mimeFree = nullptr;
    PFN_TARVIK_MIME_OPEN_READER openReader = nullptr;
    PFN_TARVIK_MIME_EXTRACT_ROOT extractRoot = nullptr;
    PFN_TARVIK_MIME_PART_COUNT partCount = nullptr;
    PFN_TARVIK_MIME_EXTRACT_PART extractPart = nullptr;
    PFN_TARVIK_MIME_IS_FORWARD_LOCKED isForwardLocked = nullptr;
    PFN_TARVIK_MIME_GET_APPID getAppId = nullptr;
    PFN_TARVIK_SEND send = nullptr;
    // Three members share this pointer type, so the compiler would not notice if two of them were
    // bound to each other's export.
    PFN_TARVIK_NOTIFY_RESPONSE notifyResponse = nullptr;
    PFN_TARVIK_NOTIFY_RESPONSE notifyReject = nullptr;
    PFN_TARVIK_NOTIFY_RESPONSE notifyExpired = nullptr;
    PFN_TARVIK_RETRIEVE retrieve = nullptr;
    PFN_TARVIK_SEND_READ_REPORT sendReadReport = nullptr;
    PFN_TARVIK_FORWARD forward = nullptr;
    PFN_TARVIK_PUSH_KIND pushKind = nullptr;
    PFN_TARVIK_PARSE_NOTIFICATION parseNotification = nullptr;
    PFN_TARVIK_PARSE_DELIVERY_REPORT parseDeliveryReport = nullptr;
    PFN_TARVIK_PARSE_READ_REPORT parseReadReport = nullptr;
    PFN_TARVIK_SET_PROGRESS setProgress = nullptr;
    PFN_TARVIK_CANCEL cancel = nullptr;
};

// Looks an export up by ordinal. The number travels in the name pointer with its upper bits zero,
// which is how GetProcAddress tells an ordinal from a string. Fn is deduced from the member passed
// in, so that member's type alone decides the signature used; a wrong type there compiles and
// fails only when called.
template <typename Fn>
void Bind(HMODULE module, WORD ordinal, Fn *out)
{
    *out = ProcAs<Fn>(GetProcAddressW(module, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(ordinal))));
}

// The same lookup for an export found by its name. The type of the second argument selects the
// overload.
template <typename Fn>
void Bind(HMODULE module, LPCWSTR name, Fn *out)
{
    *out = ProcAs<Fn>(GetProcAddressW(module, name));
}

const Mm1Entries &Entries()
{
    // Both statics outlive every call, which lets the lambda use them without a capture and lets
    // Entries() return a reference.
    static Mm1Entries entries;
    static std::once_flag once;
    // Threads that arrive during the first call wait here until the whole table is bound. Nothing
    // writes to it afterwards, so the wrappers read it without a lock.
    std::call_once(once, [] {
        HMODULE module = LoadLibraryW(u"Tarvik.dll");
        // Returning normally counts as done for call_once, so a failed load is not tried again:
        // all pointers stay null and every wrapper uses its fallback until the process ends.
        if (!module)
            return;
        Bind(module, TARVIK_SESSION_OPEN, &entries.openSession);
        Bind(module, TARVIK_SESSION_CLOSE, &entries.closeSession);
        Bind(module, u"Tarvik_SetCurrentSRNetwork", &entries.setNetwork);
        Bind(module, u"Tarvik_get_status_text", &entries.statusText);
        Bind(module, TARVIK_CONTENT_TYPE_PART, &entries.contentTypePart);
        Bind(module, TARVIK_PROFILE_COUNT, &entries.profileCount);
        Bind(module, TARVIK_PROFILE_LOAD, &entries.loadProfile);
        Bind(module, TARVIK_PROFILE_SAVE, &entries.saveProfile);
        Bind(module, TARVIK_PROFILE_DELETE, &entries.deleteProfile);
        Bind(module, TARVIK_PROFILE_CURRENT_ID, &entries.currentProfileId);
        Bind(module, u"mm1_config_get_default", &entries.defaultConfig);
        Bind(module, TARVIK_STRING_NEW, &entries.newString);
        Bind(module, TARVIK_STRING_FREE, &entries.freeString);
        Bind(module, TARVIK_STRING_CHARSET, &entries.stringCharset);
        Bind(module, TARVIK_STRING_BYTES, &entries.stringBytes);
        Bind(module, TARVIK_STRING_LENGTH, &entries.stringLength);
        Bind(module, TARVIK_STRING_INSERT, &entries.stringInsert);
        Bind(module, TARVIK_MIME_NEW_WRITER, &entries.newWriter);
        Bind(module, TARVIK_MIME_ADD_ROOT, &entries.addRoot);
        Bind(module, TARVIK_MIME_ADD_PART, &entries.addPart);
        Bind(module, TARVIK_MIME_WRITE_PACKAGE, &entries.writePackage);
        Bind(module, TARVIK_MIME_FREE, &entries.mimeFree);
        Bind(module, TARVIK_MIME_OPEN_READER, &entries.openReader);
        Bind(module, TARVIK_MIME_EXTRACT_ROOT, &entries.extractRoot);
        Bind(module, TARVIK_MIME_PART_COUNT, &entries.partCount);
        Bind(module, TARVIK_MIME_EXTRACT_PART, &entries.extractPart);
        Bind(module, TARVIK_MIME_IS_FORWARD_LOCKED, &entries.isForwardLocked);
        Bind(module, u"bmime_get_appid", &entries.getAppId);
        Bind(module, TARVIK_SEND, &entries.send);
        Bind(module, TARVIK_NOTIFY_RESPONSE, &entries.notifyResponse);
        Bind(module, u"Tarvik_send_notification_reject", &entries.notifyReject);
        Bind(module, u"Tarvik_send_notification_expired", &entries.notifyExpired);
        Bind(module, TARVIK_RETRIEVE, &entries.retrieve);
        Bind(module, u"Tarvik_send_read_report", &entries.sendReadReport);
        Bind(module, u"Tarvik_forward", &entries.forward);
        Bind(module, TARVIK_PUSH_KIND, &entries.pushKind);
        Bind(module, TARVIK_PARSE_NOTIFICATION, &entries.parseNotification);
        Bind(module, TARVIK_PARSE_DELIVERY_REPORT, &entries.parseDeliveryReport);
        Bind(module, u"Tarvik_get_read_report", &entries.parseReadReport);
        Bind(module, TARVIK_SET_PROGRESS, &entries.setProgress);
        Bind(module, TARVIK_CANCEL, &entries.cancel);
    });
    return entries;
}

}  // namespace

void *Mm1_OpenSession()
{
    auto fn = Entries().openSession;
    return fn ? fn() : nullptr;
}

// A null session is ignored, so the result of a failed Mm1_OpenSession may be passed here
// unchecked.
void Mm1_CloseSession(void *session)
{
    if (auto fn = Entries().closeSession; fn && session)
        fn(session);
}

int Mm1_SetNetwork(void *session, int network)
{
    auto fn = Entries().setNetwork;
    return fn ? fn(session, network) : 0;
}

void *Mm1_GetStatusText(void *session)
{
    auto fn = Entries().statusText;
    return fn ? fn(session) : nullptr;
}

int Mm1_ContentTypePart(const char *contentType, char *out, int outCapacity, const char *parameterName)
{
    auto fn = Entries().contentTypePart;
    if (fn)
        return fn(contentType, out, outCapacity, parameterName);
    // Without the entry the buffer still becomes an empty string, so a caller that reads it before
    // looking at the result finds no leftover characters. The capacity test keeps a zero-sized
    // buffer untouched.
    if (out && outCapacity > 0)
        out[0] = 0;
    return 0;
}

int Mm1_ProfileCount()
{
    auto fn = Entries().profileCount;
    return fn ? fn() : 0;
}

// When the entry is missing *cfg is not written, so its contents mean nothing unless the result
// has been checked. Mm1_GetDefaultConfig behaves the same way.
int Mm1_LoadProfile(int index, MM1_CONFIG *cfg)
{
    auto fn = Entries().loadProfile;
    return fn ? fn(index, cfg) : 0;
}

int Mm1_SaveProfile(MM1_CONFIG *cfg, int makeCurrent)
{
    auto fn = Entries().saveProfile;
    return fn ? fn(cfg, makeCurrent) : 0;
}

int Mm1_DeleteProfile(const MM1_CONFIG *cfg)
{
    auto fn = Entries().deleteProfile;
    return fn ? fn(cfg) : 0;
}

int Mm1_GetCurrentProfileId(int network, WCHAR *out, int capacity)
{
    auto fn = Entries().currentProfileId;
    if (fn)
        return fn(network, out, capacity);
    // As in Mm1_ContentTypePart, the fallback leaves an empty string when there is room for one.
    if (out && capacity > 0)
        out[0] = 0;
    return 0;
}

int Mm1_GetDefaultConfig(int network, MM1_CONFIG *cfg)
{
    auto fn = Entries().defaultConfig;
    return fn ? fn(network, cfg) : 0;
}

void *Mm1_NewString(const uint8_t *bytes, int count, int mibenum)
{
    auto fn = Entries().newString;
    return fn ? fn(bytes, count, mibenum) : nullptr;
}

void Mm1_FreeString(void *s)
{
    if (auto fn = Entries().freeString; fn && s)
        fn(s);
}

int Mm1_StringCharset(void *s)
{
    auto fn = Entries().stringCharset;
    // The && binds tighter than the ?:, so the call is made only when both the entry and the
    // handle are non-null. The other handle checks below are written the same way.
    return fn && s ? fn(s) : 0;
}

// May be null while Mm1_StringLength gives a count, because the two entries are bound separately;
// test the pointer itself before reading.
const uint8_t *Mm1_StringBytes(void *s)
{
    auto fn = Entries().stringBytes;
    return fn && s ? fn(s) : nullptr;
}

int Mm1_StringLength(void *s)
{
    auto fn = Entries().stringLength;
    return fn && s ? fn(s) : 0;
}

int Mm1_StringInsert(void *s, const uint8_t *bytes, int count, int atFront)
{
    auto fn = Entries().stringInsert;
    return fn && s ? fn(s, bytes, count, atFront) : 0;
}

// A null writer may be carried through the whole sequence: Mm1_MimeAddRoot, Mm1_MimeAddPart and
// Mm1_MimeWritePackage then give 0 and Mm1_MimeFree does nothing, so one check of the last result
// is enough to notice it.
void *Mm1_MimeNewWriter()
{
    auto fn = Entries().newWriter;
    return fn ? fn() : nullptr;
}

int Mm1_MimeAddRoot(void *writer, LPCWSTR folder, LPCWSTR fileName)
{
    auto fn = Entries().addRoot;
    return fn && writer ? fn(writer, folder, fileName) : 0;
}

int Mm1_MimeAddPart(void *writer, const MIME_PART_INFO *info)
{
    auto fn = Entries().addPart;
    return fn && writer ? fn(writer, info) : 0;
}

int Mm1_MimeWritePackage(void *writer, LPCWSTR packagePath, const char *appId, const char *replyAppId)
{
    auto fn = Entries().writePackage;
    return fn && writer ? fn(writer, packagePath, appId, replyAppId) : 0;
}

// The only release entry bound for MIME handles; null is ignored.
void Mm1_MimeFree(void *handle)
{
    if (auto fn = Entries().mimeFree; fn && handle)
        fn(handle);
}

void *Mm1_MimeOpenReader(LPCWSTR packagePath)
{
    auto fn = Entries().openReader;
    return fn ? fn(packagePath) : nullptr;
}

int Mm1_MimeExtractRoot(void *reader, LPCWSTR folder, LPCWSTR fileName, int reserved)
{
    auto fn = Entries().extractRoot;
    return fn && reader ? fn(reader, folder, fileName, reserved) : 0;
}

// A null reader has 0 parts, so a loop over the parts simply does not run after a failed open.
int Mm1_MimePartCount(void *reader)
{
    auto fn = Entries().partCount;
    return fn && reader ? fn(reader) : 0;
}

int Mm1_MimeExtractPart(void *reader, int index, MIME_PART_INFO *info)
{
    auto fn = Entries().extractPart;
    return fn && reader ? fn(reader, index, info) : 0;
}

// 0 is also the answer for a null reader or a missing entry, so it does not by itself show that a
// package was examined.
int Mm1_MimeIsForwardLocked(void *reader)
{
    auto fn = Entries().isForwardLocked;
    return fn && reader ? fn(reader) : 0;
}

int Mm1_MimeGetAppId(LPCWSTR packagePath, char *appId, char *replyAppId)
{
    // Both texts are emptied before the lookup, so they are valid strings even if the entry is
    // missing. Either pointer may be null as far as this wrapper goes. No capacity is passed
    // along, so the caller's buffers must be large enough for whatever the library writes.
    if (appId)
        appId[0] = 0;
    if (replyAppId)
        replyAppId[0] = 0;
    auto fn = Entries().getAppId;
    return fn ? fn(packagePath, appId, replyAppId) : 0;
}

int Mm1_Send(void *session, LPCWSTR packagePath, const MM1_SEND_INFO *info, char **messageId)
{
    // Cleared before anything can fail, so a caller that looks at or frees the id after an error
    // meets null and not an old pointer.
    if (messageId)
        *messageId = nullptr;
    auto fn = Entries().send;
    // The fallback is an explicit failure code, unlike the 0 used by the wrappers above, so a
    // missing library reads as a failed transfer.
    return fn ? fn(session, packagePath, info, messageId) : MM1_RESULT_FAILED;
}

int Mm1_NotifyResponse(void *session, const char *contentLocation, const char *transactionId)
{
    auto fn = Entries().notifyResponse;
    return fn ? fn(session, contentLocation, transactionId) : MM1_RESULT_FAILED;
}

int Mm1_NotifyReject(void *session, const char *contentLocation, const char *transactionId)
{
    auto fn = Entries().notifyReject;
    return fn ? fn(session, contentLocation, transactionId) : MM1_RESULT_FAILED;
}

int Mm1_NotifyExpired(void *session, const char *contentLocation, const char *transactionId)
{
    auto fn = Entries().notifyExpired;
    return fn ? fn(session, contentLocation, transactionId) : MM1_RESULT_FAILED;
}

// *result is left as it was when the entry is missing; only the returned code tells the caller so.
int Mm1_Retrieve(void *session, const char *contentLocation, const char *transactionId, int reserved,
                 LPCWSTR packagePath, MM1_RETRIEVE_RESULT *result)
{
    auto fn = Entries().retrieve;
    return fn ? fn(session, contentLocation, transactionId, reserved, packagePath, result) : MM1_RESULT_FAILED;
}

int Mm1_SendReadReport(void *session, const char *messageId, void *reserved, void *recipient, unsigned char status)
{
    auto fn = Entries().sendReadReport;
    return fn ? fn(session, messageId, reserved, recipient, status) : MM1_RESULT_FAILED;
}

int Mm1_Forward(void *session, const char *contentLocation, const char *transactionId, const MM1_SEND_INFO *info,
                char **messageId)
{
    // The id is cleared first for the same reason as in Mm1_Send.
    if (messageId)
        *messageId = nullptr;
    auto fn = Entries().forward;
    return fn ? fn(session, contentLocation, transactionId, info, messageId) : MM1_RESULT_FAILED;
}

int Mm1_PushKind(const uint8_t *body, int length)
{
    auto fn = Entries().pushKind;
    return fn ? fn(body, length) : 0;
}

// The three parsers share one pattern: 0 without the entry, and *out not touched. A caller that
// reads the record regardless should initialise it first.
int Mm1_ParseNotification(void *session, const uint8_t *body, int length, MM1_NOTIFICATION_INFO *out)
{
    auto fn = Entries().parseNotification;
    return fn ? fn(session, body, length, out) : 0;
}

int Mm1_ParseDeliveryReport(void *session, const uint8_t *body, int length, MM1_DELIVERY_REPORT_INFO *out)
{
    auto fn = Entries().parseDeliveryReport;
    return fn ? fn(session, body, length, out) : 0;
}

int Mm1_ParseReadReport(void *session, const uint8_t *body, int length, MM1_READ_REPORT_INFO *out)
{
    auto fn = Entries().parseReadReport;
    return fn ? fn(session, body, length, out) : 0;
}

// The callback and its context are handed on untouched. Without the entry nothing is registered
// and the callback is not called.
int Mm1_SetProgress(void *session, MM1_PROGRESS_PROC progress, void *context)
{
    auto fn = Entries().setProgress;
    return fn ? fn(session, progress, context) : 0;
}

int Mm1_Cancel(void *session)
{
    auto fn = Entries().cancel;
    return fn ? fn(session) : 0;
}
