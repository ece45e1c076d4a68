// tessaly image view: a picture, video or drawing in the viewer the read
// side shows it in, run in the tool's process and driven step by step as a
// person would, with what each step left said on a line.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"
#include "tools/tessaly/Cli.h"

struct IMAGE_VIEW_LINE {
    std::string file;
    std::optional<SIZE> screen;
    std::optional<std::string> screenshots;
    // {"--press", "pause"}, {"--wait", "1000"}, {"--rotate", ""} ..., in the
    // line's order; the answers among them go to message boxes in turn.
    std::vector<std::pair<std::string, std::string>> steps;
};

// The step options of the command line, each with its check.
std::vector<Command::StepOption> Image_ViewStepOptions();

// 0 when the viewer showed the file and every step could be taken; 1 for a
// missing file or one of no viewer's kind (before anything opens), a
// viewer that did not open or a step it had nothing for.
int Image_View(const IMAGE_VIEW_LINE &line);
