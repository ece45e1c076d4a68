// The device's push spool on the host: a folder of push files named by
// sequence number. Writers hold a lock file while they number, write and
// rename a push in, so names appear in the order of their numbers; routers
// take a push by renaming it to a hidden name, which only one of them can do.
// A taken push stays there, locked by its taker, until the taker has dealt
// with it: then it is removed, or put back under its own name. A push whose
// taker died first holds no lock any more, and the next router puts it back.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/HostFd.h"
#include "platform/types.h"

namespace plat::push {

// A push taken out of the spool: its spool name and the lock that says its
// taker still lives.
struct HeldPush {
    std::string name;
    HostFd lock;
};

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
    enum class Taking { Taken, Gone, Busy };
    // Renames the push out of everyone's way, held by this process. Gone:
    // another router took it first; Busy: a router is taking or putting it
    // back this moment, so it may be there for a later look.
    Taking Take(const std::string &name, std::optional<HeldPush> *held) const;
    // The taker is done with the push: it leaves the spool.
    void Remove(HeldPush held) const;
    // The taker did not deal with the push: it waits under its own name again.
    void PutBack(HeldPush held) const;
    // Puts back every taken push whose taker is gone.
    void Reclaim() const;
    void Discard(const std::string &name) const;

private:
    std::string Path(std::string_view name) const;
    unsigned long long NextNumber(int sequenceFd) const;

    std::string m_folder;
};

}  // namespace plat::push
