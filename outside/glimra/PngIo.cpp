/*
 * Creates libpng objects whose data and errors go through a PngChannel. The same channel serves as
 * error pointer and I/O pointer, so it must outlive the libpng object. A stream failure stores its
 * code in the channel and raises png_error, which jumps to the setjmp of the calling codec method.
 */
#include "PngIo.h"

namespace glimra {

namespace {

PngChannel *ChannelOf(png_structp png)
{
    return static_cast<PngChannel *>(png_get_io_ptr(png));
}

void OnError(png_structp png, png_const_charp)
{
    // Uses the error pointer because it is set at creation, before the I/O pointer is.
    auto *channel = static_cast<PngChannel *>(png_get_error_ptr(png));
    if (channel->code == GLIMRA_OK)
        channel->code = GLIMRA_E_FORMAT;
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void FailWith(png_structp png, int code)
{
    ChannelOf(png)->code = code;
    png_error(png, "stream");
}

void ReadData(png_structp png, png_bytep data, size_t length)
{
    // The callback has no return value, so a failed read can only be reported by jumping. Lengths
    // over 32 bits are refused because ReadAll takes a uint32_t.
    if (length > 0xFFFFFFFFu || !ChannelOf(png)->stream.ReadAll(data, static_cast<uint32_t>(length)))
        FailWith(png, GLIMRA_E_IO);
}

void WriteData(png_structp png, png_bytep data, size_t length)
{
    if (length > 0xFFFFFFFFu || !ChannelOf(png)->stream.WriteAll(data, static_cast<uint32_t>(length)))
        FailWith(png, GLIMRA_E_IO);
}

// Must exist even though it is empty: given a null flush function, libpng falls back on its own,
// which expects a FILE.
void FlushData(png_structp) {}

}  // namespace

png_structp PngCreateReader(PngChannel *channel)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, channel, OnError, OnWarning);
    if (!png)
        return nullptr;
    png_set_read_fn(png, channel, ReadData);
    return png;
}

png_structp PngCreateWriter(PngChannel *channel)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, channel, OnError, OnWarning);
    if (png)
        png_set_write_fn(png, channel, WriteData, FlushData);
    return png;
}

}  // namespace glimra
