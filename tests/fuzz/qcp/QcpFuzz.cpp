// A received QCP sound: the slide model asks the outside reader, through
// the system's stream calls, which codec it holds.
#include <cstdint>

#include "FuzzDevice.h"
#include "media/Qcp.h"
#include "platform/loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    constexpr LPCWSTR kSound = u"\\Fuzz\\sound.qcp";
    // The QCP reader is loaded and freed for every sound; one more load keeps
    // it for the run, as libFuzzer goes on counting in every library it saw.
    [[maybe_unused]] static const HMODULE reader = LoadLibraryW(u"Hadrel.dll");
    if (FuzzDevice_WriteFile(kSound, data, size))
        Qcp_GetCodec(kSound);
    return 0;
}
