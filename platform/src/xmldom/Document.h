// The DOMDocument object: loads a device file and answers as the document's
// own node.
#pragma once

#include "platform/xmldom.h"

namespace plat::xmldom {

// A new, empty document object; *out receives the interface asked for.
HRESULT NewDocument(REFIID iid, void **out);

}  // namespace plat::xmldom
