#include "cfgmgr/Refusal.h"

#include <cstdio>
#include <vector>

namespace plat::cfgmgr {

namespace {

// Longer names are cut in a reason; the document holds them whole.
constexpr size_t kMaxNameInReason = 64;

std::string Printable(const xmlChar *text)
{
    std::string out;
    for (const xmlChar *p = text; p && *p && out.size() < kMaxNameInReason; ++p)
        out += *p < 0x20 || *p == 0x7F ? '?' : char(*p);
    return out;
}

std::string Step(xmlNodePtr element)
{
    std::string step = Printable(element->name);
    for (const char *attribute : {"type", "name"}) {
        xmlChar *value = xmlGetProp(element, reinterpret_cast<const xmlChar *>(attribute));
        if (!value)
            continue;
        // Appended piece by piece: GCC 12 at -O3 cannot bound the length in
        // `"(" + string&&` (an insert at the front) and warns of an overflow.
        step += '(';
        step += Printable(value);
        step += ')';
        xmlFree(value);
        break;
    }
    return step;
}

}  // namespace

std::string PathOf(xmlNodePtr element)
{
    std::vector<std::string> steps;
    for (xmlNodePtr node = element; node && node->type == XML_ELEMENT_NODE; node = node->parent)
        steps.push_back(Step(node));
    std::string path;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        if (!path.empty())
            path += '/';
        path += *step;
    }
    return path;
}

Refusal Refuse(const std::string &where, const std::string &why, HRESULT status)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(status));
    return {status, where + ": " + why + " (" + code + ")"};
}

}  // namespace plat::cfgmgr
