// The device's push spool on the host: a folder of push files named by
// sequence number. Writers hold a lock file while they number, write and
// rename a push in, so names appear in the order of their numbers; routers
// take a push by renaming it to a hidden name, which only one of them can do.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace plat::push {

class PushSpool {
public:
    // The spool of the device at that host folder.
    explicit PushSpool(const std::string &deviceRoot);

    const std::string &Folder() const { return m_folder; }
    // Makes the spool folder; a Win32 error code.
    DWORD Make() const;
    // Puts a push in under the next sequence name; a Win32 error code.
    DWORD Write(std::string_view push, std::string *name) const;
    // Pending push names, oldest first.
    std::vector<std::string> Pending() const;

    enum class Read { Ok, Gone, Unusable, Failed };
    // A push's octets. Gone: taken meanwhile. Unusable (to be discarded): a
    // link, not a regular file, or over PUSH_MAX_BYTES. Failed: the host
    // refused for now (no descriptors, no access); the push stays.
    Read Load(const std::string &name, std::string *bytes) const;
    // Renames the push out of everyone's way and deletes it; false when
    // another router got there first.
    bool Take(const std::string &name) const;
    void Discard(const std::string &name) const;

private:
    std::string Path(std::string_view name) const;
    unsigned long long NextNumber(int sequenceFd) const;

    std::string m_folder;
};

}  // namespace plat::push
