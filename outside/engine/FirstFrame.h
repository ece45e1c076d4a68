// A video's first decoded frame, fitted into a box and made into a 24-bit
// bitmap through the instance's callbacks.
#pragma once

#include "MediaInput.h"

// Null on failure or when the bitmap or colour-conversion callback is
// missing.
PACKED_DIB *FirstFrame_Load(MediaInput &input, const ENGINE_CALLBACKS &callbacks, int boxWidth, int boxHeight);
