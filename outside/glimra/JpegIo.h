// libjpeg's hooks into the library: an error handler that jumps back into
// the entry instead of ending the process, and a source and a destination
// over the caller's stream.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "CodecStream.h"

namespace glimra {

// libjpeg calls back through `manager`, which must stay the first member.
struct JpegErrorTrap {
    jpeg_error_mgr manager;
    jmp_buf jump;
    int code;  // GLIMRA_E_* reported after the jump
};

// Installs the trap on a libjpeg object's error pointer.
jpeg_error_mgr *JpegInstallTrap(JpegErrorTrap *trap);

constexpr size_t kJpegBufferBytes = 4096;

// Reads the stream in blocks. When the data runs dry the read fails: a
// truncated picture is an error, not a picture padded with an end marker.
struct JpegSource {
    jpeg_source_mgr manager;
    CodecStream stream;
    JOCTET buffer[kJpegBufferBytes];

    explicit JpegSource(GLIMRA_STREAM *s) : manager{}, stream(s), buffer{} {}
    void Attach(j_decompress_ptr info);
};

struct JpegDestination {
    jpeg_destination_mgr manager;
    CodecStream stream;
    JOCTET buffer[kJpegBufferBytes];

    explicit JpegDestination(GLIMRA_STREAM *s) : manager{}, stream(s), buffer{} {}
    void Attach(j_compress_ptr info);
};

}  // namespace glimra
