// The provisioning grammar the manager accepts, checked over the whole
// document before any provider is called.
#pragma once

#include <libxml/tree.h>

#include <string_view>

#include "cfgmgr/Refusal.h"

namespace plat::cfgmgr {

// The element kinds of the grammar.
enum class Kind { Root, Characteristic, CharacteristicQuery, NoCharacteristic, Parm, ParmQuery, Other };

Kind KindOf(xmlNodePtr element);

// Depth, DOCTYPE and grammar, in that order, of the document parsed from
// text; an empty text when the document may be walked.
Refusal CheckDocument(xmlDocPtr doc, std::string_view text);

// The attribute's text, empty when absent; *present tells which.
std::string Attribute(xmlNodePtr element, const char *name, bool *present = nullptr);

}  // namespace plat::cfgmgr
