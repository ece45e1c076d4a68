// The device's rights database, D/drm.db, keyed by content URI: a row per
// URI whose rights were installed and a row per right it grants, with its
// remaining count (-1 unlimited) and its window of dates. Every call reads
// the file afresh, so the device's processes share it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "internal/DeviceDb.h"
#include "shell/DrmRights.h"

namespace plat {

enum class DrmUse { Usable, NoRight, UsedUp, Failed };

class DrmDatabase {
public:
    // Opens the device's database, making it on first use.
    bool Open();
    // Records the grants of a URI seen for the first time; a URI already
    // known keeps its rights as they are.
    bool Install(const std::string &uri, const std::vector<DrmGrant> &grants);
    // Gives a URI exactly these grants.
    bool Replace(const std::string &uri, const std::vector<DrmGrant> &grants);
    // False when the lookup failed.
    bool IsKnown(const std::string &uri, bool *known);
    // Whether a right of a known URI is usable at `now`.
    DrmUse Check(const std::string &uri, DWORD right, int64_t now);
    // Takes one use of a counted right in one statement, so two processes
    // never both spend the last one; an unlimited right stays.
    DrmUse Consume(const std::string &uri, DWORD right, int64_t now);
    // The stored count of a right; false when the URI grants no such right.
    bool Remaining(const std::string &uri, DWORD right, int *remaining);

private:
    bool InsertGrants(const std::string &uri, const std::vector<DrmGrant> &grants);
    // Why a right is not usable at `now`.
    DrmUse Refusal(const std::string &uri, DWORD right);

    devicedb::Database m_db;
};

}  // namespace plat
