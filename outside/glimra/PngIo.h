// libpng's hooks into the library: errors jump back into the entry (through
// png_jmpbuf) with a code, and data moves through the caller's stream.
#pragma once

#include <png.h>

#include "CodecStream.h"

namespace glimra {

// The user pointer of a libpng object.
struct PngChannel {
    CodecStream stream;
    int code = GLIMRA_OK;  // GLIMRA_E_* reported after a jump

    explicit PngChannel(GLIMRA_STREAM *s) : stream(s) {}
};

png_structp PngCreateReader(PngChannel *channel);
png_structp PngCreateWriter(PngChannel *channel);

}  // namespace glimra
