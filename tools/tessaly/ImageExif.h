// tessaly image exif: what a JPEG picture's EXIF holds, and the values the
// picture details page shows of it.
#pragma once

#include <string>

#include "core/text/CString.h"

// Prints one "<TagName> <value>" line per tag the record holds, a blank line
// and the thirteen "<key>: <value>" lines of the details page. 1, after
// saying why, for a missing file, EXIF reading switched off or a picture
// without EXIF; typed is the path as the user gave it.
int Image_PrintExif(const CString &path, const std::string &typed);
