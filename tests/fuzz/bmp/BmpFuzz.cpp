// A received BMP picture shown on its slide.
#include "PictureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzPicture(data, size, u"\\Fuzz\\picture.bmp", MEDIA_TYPE_BMP);
    return 0;
}
