// Every entry point of the library. The ordinal table refers to them all;
// only the calls exported by name are visible outside (TARVIK_NAMED). They are
// defined at global scope; the files defining them use the library's
// namespace, mm1.
#pragma once

#include "tarvik/Tarvik.h"

// Exports a symbol so that it can be looked up by name. The mark makes a difference when the build
// hides symbols by default; a call without it is then reached through its ordinal.
#define TARVIK_NAMED __attribute__((visibility("default")))

extern "C" {
// Sessions.
void *Tarvik_OpenSession();
// Null is accepted. Texts and strings the session kept for its callers die with it.
void Tarvik_CloseSession(void *session);
// Returns 1 when the network was set, 0 for a null session or a value other than 1 or 2.
TARVIK_NAMED int Tarvik_SetCurrentSRNetwork(void *session, int network);
TARVIK_NAMED void *Tarvik_get_status_text(void *session);
// Returns 0 only for a null session; a null callback is allowed and turns reporting off.
int Tarvik_SetProgress(void *session, MM1_PROGRESS_PROC progress, void *context);
int Tarvik_Cancel(void *session);

// MM1 transactions.
int Tarvik_Send(void *session, const WCHAR *packagePath, const MM1_SEND_INFO *info, char **messageId);
int Tarvik_NotifyResponse(void *session, const char *contentLocation, const char *transactionId);
// This call and the expired one share the signature of Tarvik_NotifyResponse, so one function
// pointer type serves all three.
TARVIK_NAMED int Tarvik_send_notification_reject(void *session, const char *contentLocation,
                                                 const char *transactionId);
TARVIK_NAMED int Tarvik_send_notification_expired(void *session, const char *contentLocation,
                                                  const char *transactionId);
int Tarvik_Retrieve(void *session, const char *contentLocation, const char *transactionId, int reserved,
                    const WCHAR *packagePath, MM1_RETRIEVE_RESULT *result);
// The recipient is an encoded string handle passed as void *. ReadReportPdu builds a report only
// for status 0x80 or 0x81.
TARVIK_NAMED int Tarvik_send_read_report(void *session, const char *messageId, void *reserved, void *recipient,
                                         unsigned char status);
TARVIK_NAMED int Tarvik_forward(void *session, const char *contentLocation, const char *transactionId,
                                const MM1_SEND_INFO *info, char **messageId);

// Pushed PDUs.
int Tarvik_PushKind(const uint8_t *body, int length);
int Tarvik_ParseNotification(void *session, const uint8_t *body, int length, MM1_NOTIFICATION_INFO *out);
int Tarvik_ParseDeliveryReport(void *session, const uint8_t *body, int length, MM1_DELIVERY_REPORT_INFO *out);
// Found by name, unlike the two parsers above, which have ordinals.
TARVIK_NAMED int Tarvik_get_read_report(void *session, const uint8_t *body, int length, MM1_READ_REPORT_INFO *out);

// MIME packages.
void *Tarvik_MimeNewWriter();
int Tarvik_MimeAddRoot(void *writer, const WCHAR *folder, const WCHAR *fileName);
int Tarvik_MimeAddPart(void *writer, const MIME_PART_INFO *info);
int Tarvik_MimeWritePackage(void *writer, const WCHAR *packagePath, const char *appId, const char *replyAppId);
// Takes a writer or a reader; both kinds of handle are released through this one call.
void Tarvik_MimeFree(void *handle);
void *Tarvik_MimeOpenReader(const WCHAR *packagePath);
int Tarvik_MimeExtractRoot(void *reader, const WCHAR *folder, const WCHAR *fileName, int reserved);
int Tarvik_MimePartCount(void *reader);
int Tarvik_MimeExtractPart(void *reader, int index, MIME_PART_INFO *info);
int Tarvik_MimeIsForwardLocked(void *reader);
// No capacity is passed: each buffer must hold TARVIK_APPID_CAPACITY (260) bytes, and replyAppId
// may be null.
TARVIK_NAMED int bmime_get_appid(const WCHAR *packagePath, char *appId, char *replyAppId);

// Encoded strings.
void *Tarvik_NewString(const uint8_t *bytes, int count, int mibenum);
void Tarvik_FreeString(void *s);
int Tarvik_StringCharset(void *s);
// Read the bytes together with Tarvik_StringLength and Tarvik_StringCharset, as UCS-2 text is held
// as UTF-16LE bytes.
const uint8_t *Tarvik_StringBytes(void *s);
int Tarvik_StringLength(void *s);
int Tarvik_StringInsert(void *s, const uint8_t *bytes, int count, int atFront);

// Content types.
int Tarvik_ContentTypePart(const char *contentType, char *out, int outCapacity, const char *parameterName);

// MMS centre profiles.
int Tarvik_ProfileCount();
int Tarvik_LoadProfile(int index, MM1_CONFIG *cfg);
// Unlike the delete call, this one takes a non-const record, so callers should not count on it
// staying unchanged.
int Tarvik_SaveProfile(MM1_CONFIG *cfg, int makeCurrent);
int Tarvik_DeleteProfile(const MM1_CONFIG *cfg);
// A profile id occupies up to 64 WCHARs in MM1_CONFIG, which is the size to plan the buffer for.
int Tarvik_GetCurrentProfileId(int network, WCHAR *out, int capacity);
TARVIK_NAMED int mm1_config_get_default(int network, MM1_CONFIG *cfg);
}
