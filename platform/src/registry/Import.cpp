/*
 * Lays a parsed registry file into the database section by section, in file order, so a later
 * section sees what earlier ones made or deleted. Each step adds what it really changed to a list
 * the caller can report from. The first database error ends the work and is returned; nothing is
 * undone here, so the caller's transaction has to take back the sections already applied.
 */
#include "registry/Import.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "registry/Rows.h"

namespace plat::reg {

namespace {

LONG RemoveSection(Database &db, const RegFileSection &section, std::vector<Change> *changes)
{
    Walk walk;
    LONG e = Follow(db, RootRow(section.root), section.path, &walk);
    // A key that is not there needs no deleting, and no change is recorded for it.
    if (e == ERROR_FILE_NOT_FOUND)
        return ERROR_SUCCESS;
    if (e == ERROR_SUCCESS)
        e = DeleteTree(db, walk.id);
    // One change stands for the whole subtree; the keys below it are not listed by this function.
    if (e == ERROR_SUCCESS)
        changes->push_back({section.root, JoinKeyPath(walk.names), false, {}});
    return e;
}

LONG WriteSection(Database &db, const RegFileSection &section, std::vector<Change> *changes)
{
    std::vector<std::u16string> names;
    int64_t key = 0;
    bool created = false;
    // Keys made on the way go into changes here, ahead of the values written under them.
    LONG e = CreatePath(db, section.root, RootRow(section.root), section.path, &names, &key, &created, changes);
    if (e != ERROR_SUCCESS)
        return e;
    std::u16string keyPath = JoinKeyPath(names);
    for (const RegFileValue &value : section.values) {
        std::u16string stored;
        e = value.remove ? RemoveValue(db, key, value.name, &stored)
                         : PutValue(db, key, value.name, value.type, value.data, &stored);
        // Deleting a missing value is no error: the loop goes on to the next value without
        // recording a change.
        if (e == ERROR_FILE_NOT_FOUND)
            continue;
        if (e != ERROR_SUCCESS)
            return e;
        changes->push_back({section.root, keyPath, true, std::move(stored)});
    }
    return ERROR_SUCCESS;
}

std::string SeedPath()
{
    const char *path = std::getenv("TESSALY_REGISTRY_SEED");
    // A variable that is set but empty counts as unset.
    return path && *path ? path : TESSALY_DEFAULT_REGISTRY_SEED;
}

void ReportSeedLeftOut(const std::string &path, const RegFileError &error)
{
    std::string where = error.line ? path + ":" + std::to_string(error.line) : path;
    std::fprintf(stderr, "registry seed %s: %s; the device's registry starts without it\n", where.c_str(),
                 error.reason.c_str());
}

}  // namespace

LONG ApplyRegFile(Database &db, const RegFile &file, std::vector<Change> *changes)
{
    for (const RegFileSection &section : file) {
        LONG e = section.remove ? RemoveSection(db, section, changes) : WriteSection(db, section, changes);
        if (e != ERROR_SUCCESS)
            return e;
    }
    return ERROR_SUCCESS;
}

LONG ApplySeed(Database &db)
{
    std::string path = SeedPath();
    RegFile seed;
    RegFileError error;
    if (LoadRegFile(path, &seed, &error) != ERROR_SUCCESS) {
        ReportSeedLeftOut(path, error);
        // Success, so that the registry is still created without its seed. An error while applying
        // a seed that did load is returned to the caller.
        return ERROR_SUCCESS;
    }
    // Nobody has seen the registry before the seed: nothing to tell.
    std::vector<Change> unreported;
    return ApplyRegFile(db, seed, &unreported);
}

}  // namespace plat::reg
