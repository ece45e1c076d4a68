/*
 * Connects libjpeg to CodecStream and turns libjpeg's fatal errors into GLIMRA_E_* codes.
 * Compressed bytes pass through the fixed buffer of a JpegSource or JpegDestination, which libjpeg
 * has refilled or emptied through the callbacks here. A callback that cannot go on stores its code
 * in the trap and leaves by longjmp, so whoever drives libjpeg must first have called setjmp on
 * the trap's jump, in a function that is still running.
 */
#include "JpegIo.h"

#include <jerror.h>

namespace glimra {

namespace {

JpegErrorTrap *TrapOf(j_common_ptr info)
{
    return reinterpret_cast<JpegErrorTrap *>(info->err);
}

void JumpOnError(j_common_ptr info)
{
    JpegErrorTrap *trap = TrapOf(info);
    // A code already set by FailWith is more exact than libjpeg's message and is kept; otherwise
    // running out of memory is told apart and the rest counts as bad format.
    if (trap->code == GLIMRA_OK)
        trap->code = info->err->msg_code == JERR_OUT_OF_MEMORY ? GLIMRA_E_MEMORY : GLIMRA_E_FORMAT;
    longjmp(trap->jump, 1);
}

// Warnings about corrupt data are not printed: the caller sees the rows.
void KeepQuiet(j_common_ptr) {}

// Does not return: error_exit is JumpOnError, which jumps away. The code must be stored first, or
// JumpOnError would report GLIMRA_E_FORMAT.
void FailWith(j_common_ptr info, int code, int message)
{
    TrapOf(info)->code = code;
    info->err->msg_code = message;
    info->err->error_exit(info);
}

JpegSource *SourceOf(j_decompress_ptr info)
{
    return reinterpret_cast<JpegSource *>(info->src);
}

void InitSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr info)
{
    JpegSource *source = SourceOf(info);
    // A short read is fine, since bytes_in_buffer takes the real count; only zero bytes count as
    // the end of the data.
    uint32_t got = source->stream.Read(source->buffer, kJpegBufferBytes);
    if (got == 0)
        FailWith(reinterpret_cast<j_common_ptr>(info), GLIMRA_E_IO, JERR_INPUT_EOF);
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = got;
    return TRUE;
}

void SkipInput(j_decompress_ptr info, long count)
{
    jpeg_source_mgr &manager = SourceOf(info)->manager;
    // Skips may be longer than the buffer. With 1000 bytes left and count 10000, the steps are
    // 1000, 4096, 4096 and 808 if the reads come back full. At the end of the data FillInput jumps
    // out, so the loop cannot spin. A zero or negative count does nothing.
    while (count > 0) {
        if (manager.bytes_in_buffer == 0)
            FillInput(info);
        size_t step = static_cast<size_t>(count) < manager.bytes_in_buffer ? static_cast<size_t>(count)
                                                                             : manager.bytes_in_buffer;
        manager.next_input_byte += step;
        manager.bytes_in_buffer -= step;
        count -= static_cast<long>(step);
    }
}

void TermSource(j_decompress_ptr) {}

JpegDestination *DestinationOf(j_compress_ptr info)
{
    return reinterpret_cast<JpegDestination *>(info->dest);
}

void InitDestination(j_compress_ptr info)
{
    JpegDestination *destination = DestinationOf(info);
    destination->manager.next_output_byte = destination->buffer;
    destination->manager.free_in_buffer = kJpegBufferBytes;
}

boolean EmptyOutput(j_compress_ptr info)
{
    JpegDestination *destination = DestinationOf(info);
    // libjpeg calls this when the buffer is full, so the whole block is written and free_in_buffer
    // is not consulted.
    if (!destination->stream.WriteAll(destination->buffer, kJpegBufferBytes))
        FailWith(reinterpret_cast<j_common_ptr>(info), GLIMRA_E_IO, JERR_FILE_WRITE);
    InitDestination(info);
    return TRUE;
}

void TermDestination(j_compress_ptr info)
{
    JpegDestination *destination = DestinationOf(info);
    // Only the filled part of the last block goes out: with 4000 bytes free, 96 are written.
    auto used = static_cast<uint32_t>(kJpegBufferBytes - destination->manager.free_in_buffer);
    if (!destination->stream.WriteAll(destination->buffer, used))
        FailWith(reinterpret_cast<j_common_ptr>(info), GLIMRA_E_IO, JERR_FILE_WRITE);
}

}  // namespace

jpeg_error_mgr *JpegInstallTrap(JpegErrorTrap *trap)
{
    // jpeg_std_error fills in all the default handlers, so the two overrides must come after it.
    jpeg_error_mgr *manager = jpeg_std_error(&trap->manager);
    manager->error_exit = JumpOnError;
    manager->output_message = KeepQuiet;
    trap->code = GLIMRA_OK;
    return manager;
}

void JpegSource::Attach(j_decompress_ptr info)
{
    manager.init_source = InitSource;
    manager.fill_input_buffer = FillInput;
    manager.skip_input_data = SkipInput;
    manager.resync_to_restart = jpeg_resync_to_restart;
    manager.term_source = TermSource;
    manager.next_input_byte = buffer;
    // An empty buffer makes libjpeg call FillInput for its first byte. info->src points into this
    // object, which must therefore stay in place while libjpeg uses it.
    manager.bytes_in_buffer = 0;
    info->src = &manager;
}

void JpegDestination::Attach(j_compress_ptr info)
{
    manager.init_destination = InitDestination;
    manager.empty_output_buffer = EmptyOutput;
    manager.term_destination = TermDestination;
    info->dest = &manager;
}

}  // namespace glimra
