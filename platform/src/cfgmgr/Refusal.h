// Why the configuration manager refused a document, as its one-line reason.
#pragma once

#include <libxml/tree.h>

#include <string>

#include "platform/types.h"

namespace plat::cfgmgr {

struct Refusal {
    HRESULT status = S_OK;
    std::string text;  // empty when the document was accepted
};

// The element's path from the root, each step with the attribute that names
// it: wap-provisioningdoc/characteristic(VelmoraMMS)/parm(Name). Control
// characters of names show as '?', so the reason stays one line.
std::string PathOf(xmlNodePtr element);

// "<where>: <why> (0x%08X)".
Refusal Refuse(const std::string &where, const std::string &why, HRESULT status);

}  // namespace plat::cfgmgr
