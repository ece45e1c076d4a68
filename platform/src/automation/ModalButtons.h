// How a modal dialog offers the automation buttons that are no child
// controls of its own: a private message the modal automation sends it
// while describing it.
#pragma once

#include "platform/user.h"

namespace plat::automation {

// lParam: std::vector<plat::wm::ModalButton> * holding the buttons found so
// far; the dialog appends those it offers beside them.
constexpr UINT WM_AUTO_MODALBUTTONS = 0x03AF;

}  // namespace plat::automation
