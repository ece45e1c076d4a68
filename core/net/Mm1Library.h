// The one binding of the MM1 protocol library. "Tarvik.dll" is loaded on
// first use and kept until this library unloads; when the library or an
// entry point is missing every call gives its failure value (null, 0).
#pragma once

#include "tarvik/Tarvik.h"

void *Mm1_OpenSession();
void Mm1_CloseSession(void *session);
int Mm1_SetNetwork(void *session, int network);
void *Mm1_GetStatusText(void *session);

// MM1 transactions (job calls -1 and parses 0 when the library or the entry
// is missing). Out texts and record pointers belong to the session until its
// next transaction or parse, or its close.
int Mm1_Send(void *session, LPCWSTR packagePath, const MM1_SEND_INFO *info, char **messageId);
int Mm1_NotifyResponse(void *session, const char *contentLocation, const char *transactionId);
int Mm1_NotifyReject(void *session, const char *contentLocation, const char *transactionId);
int Mm1_NotifyExpired(void *session, const char *contentLocation, const char *transactionId);
int Mm1_Retrieve(void *session, const char *contentLocation, const char *transactionId, int reserved,
                 LPCWSTR packagePath, MM1_RETRIEVE_RESULT *result);
int Mm1_SendReadReport(void *session, const char *messageId, void *reserved, void *recipient, unsigned char status);
int Mm1_Forward(void *session, const char *contentLocation, const char *transactionId, const MM1_SEND_INFO *info,
                char **messageId);
int Mm1_PushKind(const uint8_t *body, int length);
int Mm1_ParseNotification(void *session, const uint8_t *body, int length, MM1_NOTIFICATION_INFO *out);
int Mm1_ParseDeliveryReport(void *session, const uint8_t *body, int length, MM1_DELIVERY_REPORT_INFO *out);
int Mm1_ParseReadReport(void *session, const uint8_t *body, int length, MM1_READ_REPORT_INFO *out);
int Mm1_SetProgress(void *session, MM1_PROGRESS_PROC progress, void *context);
int Mm1_Cancel(void *session);

int Mm1_ContentTypePart(const char *contentType, char *out, int outCapacity, const char *parameterName);

int Mm1_ProfileCount();
int Mm1_LoadProfile(int index, MM1_CONFIG *cfg);
int Mm1_SaveProfile(MM1_CONFIG *cfg, int makeCurrent);
int Mm1_DeleteProfile(const MM1_CONFIG *cfg);
int Mm1_GetCurrentProfileId(int network, WCHAR *out, int capacity);
int Mm1_GetDefaultConfig(int network, MM1_CONFIG *cfg);

void *Mm1_NewString(const uint8_t *bytes, int count, int mibenum);
void Mm1_FreeString(void *s);
int Mm1_StringCharset(void *s);
const uint8_t *Mm1_StringBytes(void *s);
int Mm1_StringLength(void *s);
int Mm1_StringInsert(void *s, const uint8_t *bytes, int count, int atFront);

// MIME packages (the package file's format is the library's). A writer or a
// reader is freed with Mm1_MimeFree; CMm1MimeHandle does it on scope exit.
void *Mm1_MimeNewWriter();
int Mm1_MimeAddRoot(void *writer, LPCWSTR folder, LPCWSTR fileName);
int Mm1_MimeAddPart(void *writer, const MIME_PART_INFO *info);
int Mm1_MimeWritePackage(void *writer, LPCWSTR packagePath, const char *appId, const char *replyAppId);
void Mm1_MimeFree(void *handle);
void *Mm1_MimeOpenReader(LPCWSTR packagePath);
int Mm1_MimeExtractRoot(void *reader, LPCWSTR folder, LPCWSTR fileName, int reserved);
int Mm1_MimePartCount(void *reader);
// The record's strings belong to the reader until its next extract or free.
int Mm1_MimeExtractPart(void *reader, int index, MIME_PART_INFO *info);
int Mm1_MimeIsForwardLocked(void *reader);
// appId and replyAppId (may be null) hold TARVIK_APPID_CAPACITY bytes; they
// are empty strings whenever the call gives 0.
int Mm1_MimeGetAppId(LPCWSTR packagePath, char *appId, char *replyAppId);

class CMm1MimeHandle {
public:
    explicit CMm1MimeHandle(void *handle) : m_handle(handle) {}
    ~CMm1MimeHandle() { Mm1_MimeFree(m_handle); }
    CMm1MimeHandle(const CMm1MimeHandle &) = delete;
    CMm1MimeHandle &operator=(const CMm1MimeHandle &) = delete;

    void *Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

private:
    void *m_handle;
};
