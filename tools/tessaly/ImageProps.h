// tessaly image properties and image wallpaper: the properties dialog the
// message objects dialog opens for a file, and the wallpaper dialog the
// picture preview opens, run in the tool's process and driven step by step
// as a person would, with what each shows said on lines.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"
#include "tools/tessaly/Cli.h"

struct IMAGE_PROPS_LINE {
    std::string file;
    // The size the object dialog shows; 0 for the file's own.
    DWORD size = 0;
    std::optional<SIZE> screen;
    std::optional<std::string> screenshots;
    // {"--press", "details"}, {"--rotate", ""} ..., in the line's order.
    std::vector<std::pair<std::string, std::string>> steps;
};

std::vector<Command::StepOption> Image_PropsStepOptions();

// 0 when the dialog showed the file and every step could be taken; 1 for a
// missing file (before anything opens) or a command the dialog does not
// offer.
int Image_ShowProperties(const IMAGE_PROPS_LINE &line);

struct IMAGE_WALLPAPER_LINE {
    std::string file;
    std::optional<SIZE> screen;
    std::optional<std::string> screenshots;
    // {"--transparency", "40"}, {"--key", "up"}, {"--tap", "120,150"} ...
    std::vector<std::pair<std::string, std::string>> steps;
    bool cancel = false;
};

std::vector<Command::StepOption> Image_WallpaperStepOptions();

// 0 when the wallpaper was saved; 1 for a missing file, a picture the
// preview does not offer as wallpaper, or a dialog that ended unsaved.
int Image_SetWallpaper(const IMAGE_WALLPAPER_LINE &line);
