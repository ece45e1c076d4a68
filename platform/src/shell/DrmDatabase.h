// The device's rights table, D/drm.db: one row per protected file with a
// remaining count per right (-1 unlimited, 0 none).
#pragma once

#include <string>

#include "platform/types.h"

struct sqlite3;

namespace plat {

enum class DrmRight { Play, Display, Forward };

// The right of a rights code (FDRRF_PLAY, FDRRF_DISPLAY, FDRRF_FORWARD).
bool DrmRightFromCode(DWORD code, DrmRight *right);

struct DrmCounts {
    int play = 0;
    int display = 0;
    int forward = 0;
    int Of(DrmRight right) const;
};

enum class DrmCommit { Committed, NoRights, NotProtected, Failed };

class DrmDatabase {
public:
    DrmDatabase() = default;
    ~DrmDatabase();
    DrmDatabase(const DrmDatabase &) = delete;
    DrmDatabase &operator=(const DrmDatabase &) = delete;

    // Opens the device's table, making it on first use.
    bool Open();
    // False when the lookup failed; `found` tells whether the file is protected.
    bool Find(const std::u16string &key, DrmCounts *counts, bool *found);
    bool Mark(const std::u16string &key, const DrmCounts &counts);
    // Takes one use of a counted right; an unlimited right stays.
    DrmCommit Consume(const std::u16string &key, DrmRight right);

private:
    bool Exec(const char *sql);

    sqlite3 *m_db = nullptr;
};

// The key of a device file in the table: its canonical device path (the
// existing names' case when the file exists), folded. False with the last
// error set for a path that names nothing the device could hold, or, when
// `mustExist`, for a missing file.
bool DrmKeyOf(LPCWSTR path, bool mustExist, std::u16string *key);

}  // namespace plat
