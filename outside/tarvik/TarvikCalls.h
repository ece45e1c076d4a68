// Every entry point of the library. The ordinal table refers to them all;
// only the calls exported by name are visible outside (TARVIK_NAMED).
#pragma once

#include "tarvik/Tarvik.h"

#define TARVIK_NAMED __attribute__((visibility("default")))

extern "C" {
// Sessions.
void *Tarvik_OpenSession();
void Tarvik_CloseSession(void *session);
TARVIK_NAMED int Tarvik_SetCurrentSRNetwork(void *session, int network);
TARVIK_NAMED void *Tarvik_get_status_text(void *session);

// MIME packages.
void *Tarvik_MimeNewWriter();
int Tarvik_MimeAddRoot(void *writer, const WCHAR *folder, const WCHAR *fileName);
int Tarvik_MimeAddPart(void *writer, const MIME_PART_INFO *info);
int Tarvik_MimeWritePackage(void *writer, const WCHAR *packagePath, const char *appId, const char *replyAppId);
void Tarvik_MimeFree(void *handle);
void *Tarvik_MimeOpenReader(const WCHAR *packagePath);
int Tarvik_MimeExtractRoot(void *reader, const WCHAR *folder, const WCHAR *fileName, int reserved);
int Tarvik_MimePartCount(void *reader);
int Tarvik_MimeExtractPart(void *reader, int index, MIME_PART_INFO *info);
int Tarvik_MimeIsForwardLocked(void *reader);
TARVIK_NAMED int bmime_get_appid(const WCHAR *packagePath, char *appId, char *replyAppId);

// Encoded strings.
void *Tarvik_NewString(const uint8_t *bytes, int count, int mibenum);
void Tarvik_FreeString(void *s);
int Tarvik_StringCharset(void *s);
const uint8_t *Tarvik_StringBytes(void *s);
int Tarvik_StringLength(void *s);
int Tarvik_StringInsert(void *s, const uint8_t *bytes, int count, int atFront);

// Content types.
int Tarvik_ContentTypePart(const char *contentType, char *out, int outCapacity, const char *parameterName);

// MMS centre profiles.
int Tarvik_ProfileCount();
int Tarvik_LoadProfile(int index, MM1_CONFIG *cfg);
int Tarvik_SaveProfile(MM1_CONFIG *cfg, int makeCurrent);
int Tarvik_DeleteProfile(const MM1_CONFIG *cfg);
int Tarvik_GetCurrentProfileId(int network, WCHAR *out, int capacity);
TARVIK_NAMED int mm1_config_get_default(int network, MM1_CONFIG *cfg);
}
