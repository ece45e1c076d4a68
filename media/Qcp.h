// The codec of a QCP sound, as the outside QCP reader ("Hadrel.dll") reports
// it. The slide model asks it whether a QCELP-typed sound is really EVRC.
#pragma once

#include "hadrel/Hadrel.h"
#include "platform/types.h"

// The codec code the reader reports (HADREL_CODEC_QCELP, _EVRC, _SMV), or
// HADREL_CODEC_QCELP on any failure: no library or entry, a path the ANSI
// code page cannot hold, a file the reader refuses.
int Qcp_GetCodec(LPCWSTR path);
