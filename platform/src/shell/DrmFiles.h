// Whole-file reads and writes of device files for the file-DRM calls, and the
// read-only handles onto the plain content of a container.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/types.h"
#include "shell/DrmContainer.h"

namespace plat {

// Reads a device file whole; files larger than any protected part are refused.
HRESULT ReadDrmFile(LPCWSTR path, std::string *bytes);
// Reads at most `count` leading bytes of a device file of any size, and its size.
HRESULT ReadDrmFileHead(LPCWSTR path, size_t count, std::string *head, uint64_t *size);
// Writes (creates or replaces) a device file with these bytes.
HRESULT WriteDrmFile(LPCWSTR path, std::string_view bytes);
// The canonical device path of an existing file ("\My Documents\a.jpg").
bool CanonicalDrmPath(LPCWSTR path, std::u16string *canonical);

// A read-only handle whose reads, seeks and size see only the container's
// data; commits on it reach the container's URI.
HRESULT OpenDrmContent(const DrmContainer &container, const std::u16string &devicePath, HANDLE *handle);
// The content URI behind a handle of OpenDrmContent; false for any other handle.
bool DrmContentUriOf(HANDLE handle, std::string *uri);

}  // namespace plat
