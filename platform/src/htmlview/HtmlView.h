// How the automation reads an HTML view of its own process: private messages
// the view answers.
#pragma once

#include "platform/user.h"

namespace plat::htmlview {

// lParam: std::vector<AUTO_HTML_LINK> * to fill. TRUE from a view.
constexpr UINT WM_AUTO_HTMLLINKS = 0x03B0;
// lParam: std::u16string * for the text shown. TRUE from a view.
constexpr UINT WM_AUTO_HTMLTEXT = 0x03B1;
// lParam: std::vector<std::u16string> * for the URLs asked for. TRUE from a
// view.
constexpr UINT WM_AUTO_HTMLNAVIGATIONS = 0x03B2;

}  // namespace plat::htmlview
