// tessaly image exif: what a JPEG picture's EXIF holds, and the values the
// picture details page shows of it.
#pragma once

#include <optional>
#include <string>

#include "platform/types.h"

struct IMAGE_EXIF_LINE {
    std::string file;
    // Opens the picture details dialog on the values.
    bool show = false;
    std::optional<SIZE> screen;
    std::optional<std::string> screenshots;
};

// Prints one "<TagName> <value>" line per tag the record holds, a blank line
// and the thirteen "<key>: <value>" lines of the details page; with show,
// then the text of each value the dialog shows. 1, after saying why, for a
// missing file, EXIF reading switched off or a picture without EXIF.
int Image_PrintExif(const IMAGE_EXIF_LINE &line);
// "shown <key>: <text>" for each of the thirteen values the open picture
// details dialog shows.
void Image_PrintShownExifValues(HWND dialog);
