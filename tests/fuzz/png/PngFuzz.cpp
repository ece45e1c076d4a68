// A received PNG picture shown on its slide.
#include "PictureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzPicture(data, size, u"\\Fuzz\\picture.png", MEDIA_TYPE_PNG);
    return 0;
}
