// A received JPEG's EXIF read for the picture details: the segment found in
// the file and parsed, and each of the page's values formatted from it. The
// same bytes are parsed as a bare TIFF block too, which reaches every entry
// without the marker search in front.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/files/Stream.h"
#include "media/Exif.h"

namespace {

void FormatValues(const EXIF_INFO *info)
{
    for (int value = 0; value < EXIF_VALUE_COUNT; ++value) {
        CString text;
        Exif_FormatValue(info, EXIF_VALUE(value), &text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
    if (IO_STREAM *stream = Stream_OpenMemory(bytes.data(), DWORD(bytes.size()))) {
        EXIF_INFO *info = nullptr;
        if (Exif_ReadJpeg(stream, &info, EXIF_KIND_TAGGED) == EXIF_READ_OK)
            FormatValues(info);
        Image_FreeExif(info);
        Stream_Close(stream);
    }
    auto *record = static_cast<EXIF_INFO_TAGGED *>(std::calloc(1, sizeof(EXIF_INFO_TAGGED)));
    if (!record)
        return 0;
    record->info.recordMark = 1;  // freed as a record even when nothing was parsed
    if (Exif_ParseTiff(bytes.data(), DWORD(bytes.size()), &record->info, &record->tagsPresent) == 0)
        FormatValues(&record->info);
    Exif_Free(&record->info);
    return 0;
}
