// The node objects of a parsed document and the lists they hand out.
#pragma once

#include <libxml/tree.h>

#include <vector>

#include "platform/xmldom.h"
#include "xmldom/Tree.h"

namespace plat::xmldom {

// What the node objects of this server know of themselves, so that one of
// them handed back (to appendChild) is recognised as a node of a tree.
class NodeHandle {
public:
    virtual ~NodeHandle() = default;
    virtual TreeRef HandleTree() = 0;
    virtual xmlNodePtr HandleNode() = 0;
};

// The tree and node behind an interface of this server; false for another
// object or a document with nothing loaded.
bool Unwrap(IXMLDOMNode *node, TreeRef *tree, xmlNodePtr *raw);

// A new node object with one reference, the caller's.
HRESULT NewNode(const TreeRef &tree, xmlNodePtr node, IXMLDOMNode **out);
// A new list of the given nodes; tree may be null for an empty list.
HRESULT NewNodeList(const TreeRef &tree, std::vector<xmlNodePtr> nodes, IXMLDOMNodeList **out);

// What every node answers, the document's own node included.
HRESULT ListChildren(const TreeRef &tree, xmlNodePtr node, IXMLDOMNodeList **out);
HRESULT SelectFrom(const TreeRef &tree, xmlNodePtr node, BSTR expression, IXMLDOMNodeList **out);
HRESULT AppendTo(const TreeRef &tree, xmlNodePtr parent, IXMLDOMNode *child, IXMLDOMNode **appended);
HRESULT GetXml(xmlNodePtr node, BSTR *xml);

}  // namespace plat::xmldom
