// Device-independent bitmaps: a BITMAPINFOHEADER, its colour table or masks,
// then rows padded to 32 bits, bottom-up unless the height is negative.
#pragma once

#include <cstddef>

#include "gdi/Pixels.h"

namespace plat::gdi {

struct DibLayout {
    int width = 0;
    int height = 0;  // rows, positive
    bool topDown = false;
    PixelFormat format;
    size_t headerBytes = 0;  // header with colour table or masks: where the rows start in a packed DIB
    size_t imageBytes = 0;   // stride x rows
};

// Reads a header and what follows it from `available` bytes, field by field.
// Memory the caller vouches for passes SIZE_MAX. False for anything this
// platform cannot draw or that does not fit.
bool ParseDib(const BYTE *data, size_t available, DibLayout *out);

}  // namespace plat::gdi
