// An MMS centre profile between its record (MM1_CONFIG) and its registry key.
// Texts are read from the record bounded by their fields, whether or not a
// NUL ends them, and written back always NUL-terminated.
#pragma once

#include <string>

#include "RegistryKey.h"
#include "tarvik/Tarvik.h"

namespace mm1 {

// The built-in profile of a network: what a profile key lacks takes these.
MM1_CONFIG DefaultProfile(DWORD network);

// The network a record belongs to: a record without one belongs to GSM.
DWORD ProfileNetwork(DWORD recordNetwork);

std::u16string ProfileId(const MM1_CONFIG &cfg);
std::u16string ProfileName(const MM1_CONFIG &cfg);
void SetProfileId(MM1_CONFIG *cfg, const std::u16string &id);

// Fills cfg from the key of profile id: the built-in defaults for the values
// the key lacks, the id as the name when it has none.
void ReadProfile(const RegistryKey &key, const std::u16string &id, MM1_CONFIG *cfg);
// Stores the record's values in the key; values it does not know are left.
bool WriteProfile(const RegistryKey &key, const MM1_CONFIG &cfg);

}  // namespace mm1
