// The MMS centre profiles, one registry key each below
// HKLM "\SOFTWARE\Velmora\Tessaly\Config\mm1\MMSCSetting", named by the
// profile id and indexed in creation order. The current profile of each
// network is named by a text value of "\Config\mm1". Provisioning writes the
// same tree, so provisioned profiles load as they are.
#pragma once

#include <optional>
#include <string>

#include "tarvik/Tarvik.h"

namespace mm1 {

int StoredProfileCount();
// False with cfg zeroed for an index outside the store.
bool LoadProfileAt(int index, MM1_CONFIG *cfg);
// Stores the record; an empty id gets a new one, written back into cfg. With
// makeCurrent also the current profile of its network. Refuses an empty name.
bool SaveProfile(MM1_CONFIG *cfg, bool makeCurrent);
// Deletes the profile with cfg's id; a current profile hands "current" to the
// first remaining profile of its network.
bool DeleteProfile(const MM1_CONFIG &cfg);
// The id of the network's current profile, when that profile exists.
std::optional<std::u16string> CurrentProfileId(int network);
// Fills cfg from the network's current profile; false when it has none.
bool LoadCurrentProfile(int network, MM1_CONFIG *cfg);

}  // namespace mm1
