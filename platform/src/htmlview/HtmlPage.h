// The page window: the view's child that draws the page and takes the keys
// and the pen. Its state lives in its window extra bytes, so a program may
// subclass it and keep what it likes in the user data.
#pragma once

#include <string>
#include <vector>

#include "htmlview/HtmlDocument.h"
#include "platform/automation.h"
#include "platform/user.h"

namespace plat::htmlview {

WNDCLASSW PageClass();

// Shows the page from its top, with no link focused.
void ShowPage(HWND pageWindow, Page page);
// What the automation reads; false for a window that is no page window.
bool DescribeLinks(HWND pageWindow, std::vector<AUTO_HTML_LINK> *links);
bool ShownText(HWND pageWindow, std::u16string *text);

}  // namespace plat::htmlview
