// Picture files: what the dispatchers (ImageDispatch.h) and the per-format
// drivers (JpegFile.h, PngFile.h, BmpFile.h, WbmpFile.h, GifStill.h) have in
// common: the types they take and give, the background of a decode, and
// holders that close a stream or free a bitmap on scope exit.
#pragma once

#include <memory>

#include "core/files/Stream.h"
#include "core/media/MediaTypes.h"
#include "media/Bitmap.h"

// The background colour callers pass to the decode dispatcher.
#define IMAGE_BACKGROUND_WHITE 0xFFFFFFu

struct StreamCloser {
    void operator()(IO_STREAM *stream) const { Stream_Close(stream); }
};
using StreamPtr = std::unique_ptr<IO_STREAM, StreamCloser>;

struct DibFreer {
    void operator()(PACKED_DIB *dib) const { Image_FreeDib(dib); }
};
using DibPtr = std::unique_ptr<PACKED_DIB, DibFreer>;
