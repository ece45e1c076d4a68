// The node objects of a parsed document and the lists they hand out.
#pragma once

#include <libxml/tree.h>

#include <vector>

#include "platform/xmldom.h"
#include "xmldom/Tree.h"

namespace plat::xmldom {

// A new node object with one reference, the caller's.
HRESULT NewNode(const TreeRef &tree, xmlNodePtr node, IXMLDOMNode **out);
// A new list of the given nodes; tree may be null for an empty list.
HRESULT NewNodeList(const TreeRef &tree, std::vector<xmlNodePtr> nodes, IXMLDOMNodeList **out);

// What every node answers, the document's own node included.
HRESULT ListChildren(const TreeRef &tree, xmlNodePtr node, IXMLDOMNodeList **out);
HRESULT SelectFrom(const TreeRef &tree, xmlNodePtr node, BSTR expression, IXMLDOMNodeList **out);

}  // namespace plat::xmldom
