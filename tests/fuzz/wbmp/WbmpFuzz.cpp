// A received WBMP picture shown on its slide.
#include "PictureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzPicture(data, size, u"\\Fuzz\\picture.wbmp", MEDIA_TYPE_WBMP);
    return 0;
}
