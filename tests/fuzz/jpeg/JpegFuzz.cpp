// A received JPEG picture shown on its slide.
#include "PictureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzPicture(data, size, u"\\Fuzz\\picture.jpg", MEDIA_TYPE_JPEG);
    return 0;
}
