// A received QCP sound: the slide model asks the outside reader, through
// the system's stream calls, which codec it holds.
#include <cstdint>

#include "FuzzDevice.h"
#include "media/Qcp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    constexpr LPCWSTR kSound = u"\\Fuzz\\sound.qcp";
    if (FuzzDevice_WriteFile(kSound, data, size))
        Qcp_GetCodec(kSound);
    return 0;
}
