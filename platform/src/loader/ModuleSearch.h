// The folders the loader looks in, in order: those of TESSALY_MODULE_PATH
// (read at every load, so a test can point it elsewhere at any time), then the
// lib/ folder that holds libplatform.so.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plat {

std::vector<std::string> ModulePathFolders();
const std::string &PlatformLibFolder();
// Host path of libplatform.so itself.
const std::string &PlatformLibraryFile();

// The first folder holding a regular file of that name.
std::optional<std::string> FindInFolders(const std::vector<std::string> &folders, const std::string &file);
bool IsRegularFile(const std::string &path);
std::string FolderOf(const std::string &path);

}  // namespace plat
