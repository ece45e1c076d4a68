// Installing received protected parts: a DRM message becomes a container of
// its plain content under a content URI whose rights go into the database;
// a container is kept as it is.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"
#include "shell/DrmContainer.h"
#include "shell/DrmDatabase.h"

namespace plat {

// `input` may start with a "Content-Type: ..." CR LF CR LF header. Fills the
// container and the exact bytes to keep; E_DRM_DAMAGED_CONTENT for input that
// is neither a message nor a container.
HRESULT InstallDrmInput(DrmDatabase &db, std::string_view input, DrmContainer *container, std::string *bytes);

// The rights a message grants: unlimited play and display for forward-lock,
// the rights object's permissions for combined delivery. False when its
// rights object does not parse.
bool DrmMessageGrants(std::string_view rightsXml, bool hasRights, std::vector<DrmGrant> *grants,
                      std::string *assetUid);

// A content URI of this device for content that names none of its own.
std::string LocalDrmUri(std::string_view seed);

}  // namespace plat
