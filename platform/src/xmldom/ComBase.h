// The life count of the XML DOM's server and the base of its objects.
#pragma once

#include "internal/ComServer.h"

namespace plat::xmldom {

// Objects and server locks alive in this server.
ServerLife &Life();

template <class... Interfaces>
using XmlObject = RefCounted<Life, Interfaces...>;

}  // namespace plat::xmldom
