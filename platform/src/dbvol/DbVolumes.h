// How a database of the device becomes a volume that CeEnumDBVolumes lists
// and CeUnmountDBVol flushes and closes.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/types.h"

namespace plat::kernel {

struct VolumeEntry;

// Held by the owner of one database connection for as long as the owner
// lives. The owner marks the volume mounted when it opens its connection;
// unmount runs the owner's callback, which checkpoints, closes and marks the
// volume unmounted under the owner's own lock, so a reopen racing with it
// is never hidden.
class DbVolume {
public:
    // unmount returns ERROR_SUCCESS, or the Win32 code of why the database
    // could not be flushed and closed.
    DbVolume(std::u16string name, std::function<LONG()> unmount);
    // Waits for an unmount of this volume in progress.
    ~DbVolume();
    DbVolume(const DbVolume &) = delete;
    DbVolume &operator=(const DbVolume &) = delete;

    void SetMounted(bool mounted);

private:
    std::shared_ptr<VolumeEntry> m_entry;
};

}  // namespace plat::kernel
