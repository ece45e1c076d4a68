// The names and texts a node shows through the DOM, as BSTRs.
#pragma once

#include <libxml/tree.h>

#include "platform/com.h"

namespace plat::xmldom {

// E_POINTER without an out pointer, E_OUTOFMEMORY when the string cannot be
// made.
HRESULT GetNodeName(xmlNodePtr node, BSTR *name);
HRESULT GetNodeText(xmlNodePtr node, BSTR *text);

}  // namespace plat::xmldom
