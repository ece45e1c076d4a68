// tessaly bubbles: the device's notification bubbles, one line each, and
// pressing one of their commands as a user would.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/automation.h"
#include "tools/tessaly/Cli.h"
#include "tools/tessaly/Commands.h"

namespace {

// One field of a line: tabs and line breaks written as "\t" and "\n", so each
// bubble stays on one line of tab-separated fields.
std::string EscapedField(const std::u16string &text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u'\t')
            out += u"\\t";
        else if (c == u'\r' || c == u'\n') {
            out += u"\\n";
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else
            out += c;
    }
    return Narrow(out);
}

std::string GuidText(const CLSID &clsid)
{
    WCHAR text[GUID_STRING_CHARS] = {};
    StringFromGUID2(clsid, text, GUID_STRING_CHARS);
    return Narrow(text);
}

// A bubble sent off the screen by a dismissing key is not shown; it waits in
// the tray until removed.
const char *StateText(AUTO_BUBBLE_STATE state)
{
    return state == AUTO_BUBBLE_STATE::Shown ? "shown" : "tray";
}

std::string CommandList(const AUTO_BUBBLE &b)
{
    std::string out;
    // Appended piece by piece: gcc 12 at -O3 takes a literal put before a
    // temporary string for an overflowing copy.
    for (const AUTO_BUBBLE_COMMAND &c : b.commands) {
        if (!out.empty())
            out += ',';
        out += std::to_string(c.id);
    }
    return out;
}

int ListBubbles()
{
    for (const AUTO_BUBBLE &b : Auto_ListBubbles())
        std::printf("%lu\t%s\t%s\t%s\t%s\t%s\n", (unsigned long)b.id, GuidText(b.clsid).c_str(), StateText(b.state),
                    EscapedField(b.title).c_str(), EscapedField(b.html).c_str(), CommandList(b).c_str());
    return 0;
}

bool ParseNumber(const std::string &text, DWORD *value)
{
    char *end = nullptr;
    unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (text.empty() || text[0] == '-' || *end || v > 0xFFFFFFFFull)
        return false;
    *value = DWORD(v);
    return true;
}

// The newest bubble with that id, whatever its class.
const AUTO_BUBBLE *NewestWithId(const std::vector<AUTO_BUBBLE> &bubbles, DWORD id)
{
    for (auto it = bubbles.rbegin(); it != bubbles.rend(); ++it)
        if (it->id == id)
            return &*it;
    return nullptr;
}

int PressCommand(const std::string &idText, const std::string &commandText)
{
    DWORD id = 0;
    DWORD command = 0;
    std::vector<AUTO_BUBBLE> bubbles = Auto_ListBubbles();
    const AUTO_BUBBLE *b = ParseNumber(idText, &id) && ParseNumber(commandText, &command) ? NewestWithId(bubbles, id)
                                                                                         : nullptr;
    if (!b || !Auto_PressBubbleCommand(b->clsid, b->id, UINT(command))) {
        std::fprintf(stderr, "bubbles: no bubble %s with command %s\n", idText.c_str(), commandText.c_str());
        return 1;
    }
    std::printf("pressed %s\n", commandText.c_str());
    return 0;
}

}  // namespace

void AddBubblesCommand(Command &root)
{
    Command &bubbles = root.Add("bubbles", "lists the device's notification bubbles, one line each", {""},
                                [](const Command &) { return ListBubbles(); });
    auto press = std::make_shared<std::pair<std::string, std::string>>();
    bubbles
        .Add("press", "presses a command of the newest bubble with that id, as a user would", {"ID COMMAND"},
             [press](const Command &) { return PressCommand(press->first, press->second); })
        .Argument("ID", "the bubble's id", &press->first)
        .Argument("COMMAND", "the command's number", &press->second);
}
