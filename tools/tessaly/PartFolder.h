// The part files of a message folder as the commands read them.
#pragma once

#include <string>
#include <vector>

#include "platform/windows.h"

// The plain files of the folder (which ends in "\") other than the one named
// `except` (compared without case), sorted by name.
std::vector<std::u16string> PartFolder_Files(LPCWSTR folder, LPCWSTR except);
