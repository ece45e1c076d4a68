// The menus the device's host programs write into the device folder as they
// show them ("messaging.menu", "pim.menu"): one line per item, two blanks of
// indent per cascade level, "<label>\t<enabled|grey>[\tcascade]"; and where
// a label path ("Reply>MMS") leads in one.
#pragma once

#include <string>
#include <vector>

struct MenuLine {
    int depth = 0;
    std::string label;
    bool enabled = false;
    bool cascade = false;
};

// The file's lines as written; empty when it is missing.
std::vector<std::string> Menu_ReadFile(const std::string &path);
MenuLine Menu_ParseLine(const std::string &line);

enum class MenuPathState { Missing, Grey, Enabled };

// Where the path leads: to an enabled command, a grey one (or one under a
// grey cascade), or nowhere. Labels compare without case or '&' marks.
MenuPathState Menu_FindPath(const std::vector<MenuLine> &menu, const std::string &path);
// The path as compared: lower case, '&' marks dropped.
std::string Menu_Folded(const std::string &text);
