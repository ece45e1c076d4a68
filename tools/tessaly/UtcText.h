// Times as the tool prints and reads them: UTC, "YYYY-MM-DDThh:mm:ssZ".
#pragma once

#include <string>

#include "platform/windows.h"

// Empty for a time that does not convert.
std::string UtcText(const FILETIME &time);
// The text as UtcText writes it, the "Z" optional; false for any other.
bool ParseUtcText(const std::string &text, FILETIME *time);
