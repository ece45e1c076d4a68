// The DOMDocument object: loads a device file and answers as the document's
// own node.
#pragma once

#include "platform/xmldom.h"
#include "xmldom/Tree.h"

namespace plat::xmldom {

// A new, empty document object; *out receives the interface asked for.
HRESULT NewDocument(REFIID iid, void **out);
// Another document object over a tree already parsed: a node's owner.
HRESULT NewDocumentFor(const TreeRef &tree, IXMLDOMDocument **out);

}  // namespace plat::xmldom
