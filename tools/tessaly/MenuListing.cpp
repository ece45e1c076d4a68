/*
 * Reads a menu listing, one item a line, and finds where a label path leads in it. The items stay
 * a flat list in file order: a cascade's contents are the deeper lines right after it, so the
 * search needs no tree, just a position moving forward. Labels and path segments are folded alike
 * before they are compared.
 */
#include "tools/tessaly/MenuListing.h"

#include <cctype>
#include <fstream>
#include <sstream>

std::vector<std::string> Menu_ReadFile(const std::string &path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

MenuLine Menu_ParseLine(const std::string &line)
{
    MenuLine parsed;
    size_t blanks = line.find_first_not_of(' ');
    blanks = blanks == std::string::npos ? line.size() : blanks;
    // Two blanks make a level: four give depth 2, and an odd one is rounded off.
    parsed.depth = int(blanks / 2);
    std::vector<std::string> fields;
    std::istringstream split(line.substr(blanks));
    for (std::string field; std::getline(split, field, '\t');)
        fields.push_back(field);
    parsed.label = fields.empty() ? "" : fields[0];
    parsed.enabled = fields.size() > 1 && fields[1] == "enabled";
    parsed.cascade = fields.size() > 2 && fields[2] == "cascade";
    return parsed;
}

std::string Menu_Folded(const std::string &text)
{
    std::string folded;
    for (char c : text)
        if (c != '&')
            folded += char(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

MenuPathState Menu_FindPath(const std::vector<MenuLine> &menu, const std::string &path)
{
    std::vector<std::string> segments;
    std::istringstream split(path);
    for (std::string segment; std::getline(split, segment, '>');)
        segments.push_back(Menu_Folded(segment));
    bool grey = false;
    size_t from = 0;
    for (size_t level = 0; level < segments.size(); ++level) {
        bool found = false;
        // Starts after the last match and ends at the first shallower item, which closes that
        // cascade, so an equal label further on cannot match.
        for (size_t i = from; i < menu.size() && menu[i].depth >= int(level); ++i) {
            if (menu[i].depth != int(level) || Menu_Folded(menu[i].label) != segments[level])
                continue;
            const bool last = level + 1 == segments.size();
            // Equal flags mean the wrong kind: the last segment must name a command, an earlier
            // one a cascade.
            if (last == menu[i].cascade)
                continue;
            // The walk goes on past a grey item, so a wrong path below it still answers Missing.
            grey = grey || !menu[i].enabled;
            from = i + 1;
            found = true;
            break;
        }
        if (!found)
            return MenuPathState::Missing;
    }
    return grey ? MenuPathState::Grey : MenuPathState::Enabled;
}
