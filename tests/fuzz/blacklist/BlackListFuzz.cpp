// The black-list file as the device finds it: loaded, asked about senders,
// added to and written back, and the written file loaded again.
#include <cstdint>

#include "FuzzDevice.h"
#include "core/address/BlackList.h"

namespace {

constexpr LPCWSTR kListFile = u"\\Fuzz\\blacklist.dat";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!FuzzDevice_WriteFile(kListFile, data, size))
        return 0;
    {
        QVR_BlackList list(kListFile);
        list.Load();
        list.Contains(u"+15550100200");
        list.Contains(u"someone@example.com");
        auto *entry = new BLACKLIST_ENTRY;
        entry->address = u"+15550100999";
        entry->name = u"Fuzz";
        if (!list.AddEntry(entry))
            delete entry;
        list.Save();
    }
    QVR_BlackList again(kListFile);
    again.Load();
    return 0;
}
