// The transport's debug logs: text files of the debug folder to which the
// transport appends one line per event while the debug setting is on.
#pragma once

#include <cstdarg>

#include "platform/windows.h"

// The longest line in UTF-16 units, its terminator included; a longer line
// is dropped rather than cut.
constexpr int TRANSPORT_LOG_LINE_CHARS = 1024;

// Formats one line with the platform's printf rules and appends it, in the
// ANSI code page and ended with "\r\n", to the file of that name in folder
// setting DebugPath; startNew truncates the file first. Nothing is written
// while setting EnableDebug is 0. 1 when the line was written.
BOOL Transport_LogLineV(LPCWSTR fileName, BOOL startNew, LPCWSTR format, va_list args);
BOOL Transport_LogLine(LPCWSTR fileName, BOOL startNew, LPCWSTR format, ...);
