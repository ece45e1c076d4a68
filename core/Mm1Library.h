// The one binding of the MM1 protocol library. "Tarvik.dll" is loaded on
// first use and kept until this library unloads; when the library or an
// entry point is missing every call gives its failure value (null, 0).
#pragma once

#include "tarvik/Tarvik.h"

void *Mm1_OpenSession();
void Mm1_CloseSession(void *session);
int Mm1_SetNetwork(void *session, int network);
void *Mm1_GetStatusText(void *session);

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
