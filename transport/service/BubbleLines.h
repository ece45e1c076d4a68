// What the bubbles' code shares inside the transport: one bubble line
// made from outside text.
#pragma once

#include "core/framework/ResModule.h"
#include "core/text/CString.h"
#include "platform/windows.h"

// text cut to what Bubble_FitText lets stand behind the label, escaped, with
// "..." when it was cut.
CString Bubble_FitLine(const CString &text, int labelKind, BOOL narrow);
