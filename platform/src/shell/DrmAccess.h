// The rights of protected files as the file-DRM calls answer them.
#pragma once

#include <string>

#include "platform/types.h"
#include "shell/DrmContainer.h"
#include "shell/DrmDatabase.h"

namespace plat {

struct DrmFile {
    bool isContainer = false;
    DrmContainer container;
    // The whole file, read only when its first bytes begin a container.
    std::string bytes;
};

// Tells whether a device file is a well-formed container, from its first
// bytes and, only when they begin one, from the whole file.
HRESULT InspectDrmFile(LPCWSTR path, DrmFile *file);

// One of the five rights codes.
bool IsDrmRightCode(DWORD right);

// Whether a right of a content URI is usable now (and, when `consume`, takes
// one use of it). A URI without installed rights came by separate delivery:
// it may be forwarded and nothing else.
DrmUse DrmUseOf(DrmDatabase &db, const std::string &uri, DWORD right, bool consume);

HRESULT DrmResultOf(DrmUse use);

}  // namespace plat
