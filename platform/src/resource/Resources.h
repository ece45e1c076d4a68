// Resource lookups for the platform's own readers of resources (strings,
// menus, icons, bitmaps, dialog templates). Read the bytes with ByteReader:
// they come from an image that may have been a device file.
#pragma once

#include <span>

#include "platform/resource.h"

namespace plat {

// The data of resource (type, name) of module (null: the program), type and
// name given as FindResourceW takes them. False with the last error set when
// there is none. The bytes belong to the module: valid while it stays loaded.
bool FindResourceBytes(HMODULE module, LPCWSTR type, LPCWSTR name, std::span<const BYTE> *out);

}  // namespace plat
