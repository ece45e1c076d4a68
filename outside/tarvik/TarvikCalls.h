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
