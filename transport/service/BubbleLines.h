// What the bubbles' code shares inside the transport: UI strings and one
// bubble line made from outside text.
#pragma once

#include "core/text/CString.h"
#include "platform/windows.h"

// The UI string of the resource module; empty without one.
CString Bubble_UiString(UINT id);
// text cut to what Bubble_FitText lets stand behind the label, escaped, with
// "..." when it was cut.
CString Bubble_FitLine(const CString &text, int labelKind, BOOL narrow);
