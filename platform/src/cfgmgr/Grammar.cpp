/*
 * Checks a parsed provisioning document against a fixed grammar and gives the kind and attribute
 * lookups used when it is walked. CheckDocument bounds the nesting first, then refuses internal
 * subsets and top-level processing instructions, and last descends from the root through
 * CheckElement. One rule table drives both the naming of elements and the check of their
 * attributes. The first violation ends the check and comes back as a Refusal; empty text in it
 * means the document passed.
 */
#include "cfgmgr/Grammar.h"

#include <cstring>

#include "platform/cfgmgr.h"

namespace plat::cfgmgr {

namespace {

constexpr Kind kCharacteristicChildren[] = {Kind::Parm, Kind::ParmQuery, Kind::Characteristic,
                                            Kind::CharacteristicQuery, Kind::NoCharacteristic};

// Names end at the first null.
struct Rule {
    Kind kind;
    const char *name;
    const char *required[3];
    const char *optional[2];
};

// Each element kind that can be recognised needs a row here, since KindOf and RuleOf both search
// this table. Unfilled name slots are null. A new kind must also be admitted by MayHold, or it is
// refused wherever it stands.
const Rule kRules[] = {
    {Kind::Root, "wap-provisioningdoc", {}, {"version"}},
    {Kind::Characteristic, "characteristic", {"type"}, {}},
    {Kind::CharacteristicQuery, "characteristic-query", {"type"}, {}},
    {Kind::NoCharacteristic, "nocharacteristic", {"type"}, {}},
    {Kind::Parm, "parm", {"name", "datatype"}, {"value"}},
    {Kind::ParmQuery, "parm-query", {"name"}, {}},
};

// Null for Kind::Other, which has no row. CheckElement dereferences the result, so its callers
// rule that kind out first.
const Rule *RuleOf(Kind kind)
{
    for (const Rule &rule : kRules) {
        if (rule.kind == kind)
            return &rule;
    }
    return nullptr;
}

bool Named(const xmlChar *name, const char *expected)
{
    return name && std::strcmp(reinterpret_cast<const char *>(name), expected) == 0;
}

template <size_t N>
bool Listed(const char *const (&names)[N], const xmlChar *name)
{
    for (const char *candidate : names) {
        // Unused slots are null and must be skipped, because strcmp cannot take a null pointer.
        if (candidate && Named(name, candidate))
            return true;
    }
    return false;
}

// The root holds characteristics and their queries; a characteristic holds
// every kind but the root; the others hold no elements.
bool MayHold(Kind parent, Kind child)
{
    if (parent == Kind::Root)
        return child == Kind::Characteristic || child == Kind::CharacteristicQuery;
    if (parent != Kind::Characteristic)
        return false;
    for (Kind allowed : kCharacteristicChildren) {
        if (allowed == child)
            return true;
    }
    return false;
}

bool IsBlank(const xmlChar *text)
{
    // A null pointer counts as blank, like empty text.
    for (; text && *text; ++text) {
        if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n')
            return false;
    }
    return true;
}

Refusal Outside(xmlNodePtr element, const std::string &why)
{
    return Refuse(PathOf(element), why, CFGMGR_E_DOCUMENT);
}

Refusal CheckAttributes(xmlNodePtr element, const Rule &rule)
{
    for (xmlAttrPtr attr = element->properties; attr; attr = attr->next) {
        // A namespaced attribute such as xml:lang is refused even if its local name is listed.
        if (attr->ns || (!Listed(rule.required, attr->name) && !Listed(rule.optional, attr->name)))
            return Outside(element, std::string("attribute ") + reinterpret_cast<const char *>(attr->name) +
                                        " outside the grammar");
    }
    for (const char *name : rule.required) {
        // Only presence is checked: type="" passes here, and for a top-level element it is refused
        // later, when no provider is found for it.
        if (name && !xmlHasProp(element, reinterpret_cast<const xmlChar *>(name)))
            return Outside(element, std::string(rule.name) + " without " + name);
    }
    return {};
}

// Checks the element's attributes, then its children in order, recursing into each allowed
// element. Comments and blank text are skipped. The recursion has no limit of its own and relies
// on CheckDocument having bounded the depth.
Refusal CheckElement(xmlNodePtr element, Kind kind)
{
    Refusal refusal = CheckAttributes(element, *RuleOf(kind));
    if (!refusal.text.empty())
        return refusal;
    for (xmlNodePtr child = element->children; child; child = child->next) {
        switch (child->type) {
        case XML_COMMENT_NODE:
            continue;
        case XML_TEXT_NODE:
            if (IsBlank(child->content))
                continue;
            return Outside(element, "text outside the grammar");
        case XML_ELEMENT_NODE: {
            Kind childKind = KindOf(child);
            if (childKind == Kind::Other || childKind == Kind::Root || !MayHold(kind, childKind))
                return Outside(child, "element outside the grammar");
            refusal = CheckElement(child, childKind);
            if (!refusal.text.empty())
                return refusal;
            continue;
        }
        default:
            // Catches, among others, processing instructions inside elements; CheckDocument looks
            // only at those beside the root.
            return Outside(element, "node outside the grammar");
        }
    }
    return {};
}

// Deepest element nesting below node, the root counting 1; stops counting
// past the limit.
DWORD Depth(xmlNodePtr node, DWORD depth, xmlNodePtr *tooDeep)
{
    DWORD deepest = depth;
    for (xmlNodePtr child = node->children; child && !*tooDeep; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        // With a limit of 8, an element at depth 8 passes and its first child element is recorded
        // in tooDeep. That pointer also stops the loops of all outer calls, so the recursion never
        // goes past the limit.
        if (depth + 1 > CFGMGR_MAX_DEPTH) {
            *tooDeep = child;
            return depth + 1;
        }
        DWORD below = Depth(child, depth + 1, tooDeep);
        if (below > deepest)
            deepest = below;
    }
    return deepest;
}

// Whether the document's DOCTYPE has brackets, empty ones included: the
// parsed tree keeps no trace of "[]", so the prolog is read again. The text
// is known to be well-formed, so only comments, processing instructions,
// blanks and quoted literals can come before the bracket or the '>'.
bool DeclaresInternalSubset(std::string_view text)
{
    // Steps over a UTF-8 byte order mark.
    size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (at < text.size()) {
        char c = text[at];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            // The XML declaration begins with "<?" as well, so the next branch skips it along with
            // processing instructions.
            ++at;
        } else if (text.compare(at, 2, "<?") == 0) {
            size_t end = text.find("?>", at + 2);
            if (end == std::string_view::npos)
                return false;
            at = end + 2;
        } else if (text.compare(at, 4, "<!--") == 0) {
            size_t end = text.find("-->", at + 4);
            if (end == std::string_view::npos)
                return false;
            at = end + 3;
        } else if (text.compare(at, 9, "<!DOCTYPE") == 0) {
            for (at += 9; at < text.size(); ++at) {
                if (text[at] == '[')
                    return true;
                if (text[at] == '>')
                    return false;
                if (text[at] == '"' || text[at] == '\'') {
                    size_t close = text.find(text[at], at + 1);
                    if (close == std::string_view::npos)
                        return false;
                    // Resumes after the closing quote, so a bracket or '>' inside a literal is not
                    // taken for markup: in <!DOCTYPE a SYSTEM "x[y"> the scan passes over the
                    // literal, meets '>' and returns false.
                    at = close;
                }
            }
            return false;
        } else {
            // Anything else, normally the root's start tag, means that no DOCTYPE was found.
            return false;
        }
    }
    return false;
}

}  // namespace

Kind KindOf(xmlNodePtr element)
{
    // A namespace, even one from a default xmlns declaration, makes the element Other whatever its
    // name.
    if (element->ns)
        return Kind::Other;
    for (const Rule &rule : kRules) {
        if (Named(element->name, rule.name))
            return rule.kind;
    }
    return Kind::Other;
}

// Absent and empty attributes both give an empty string; present, which may be null, tells them
// apart. xmlGetProp returns an allocated copy, so it is freed once the text is taken.
std::string Attribute(xmlNodePtr element, const char *name, bool *present)
{
    xmlChar *value = xmlGetProp(element, reinterpret_cast<const xmlChar *>(name));
    if (present)
        *present = value != nullptr;
    std::string text(value ? reinterpret_cast<const char *>(value) : "");
    xmlFree(value);
    return text;
}

Refusal CheckDocument(xmlDocPtr doc, std::string_view text)
{
    xmlNodePtr root = xmlDocGetRootElement(doc);
    if (!root)
        return Refuse("document", "no root element", CFGMGR_E_DOCUMENT);
    xmlNodePtr tooDeep = nullptr;
    // Runs before CheckElement, whose recursion depends on this bound. Only tooDeep matters here;
    // the returned depth is not used.
    Depth(root, 1, &tooDeep);
    if (tooDeep)
        return Refuse(PathOf(tooDeep), "nested more than 8 elements deep", CFGMGR_E_DOCUMENT);
    // The grammar has no entities, so a document has no use for declarations.
    if (doc->intSubset && (doc->intSubset->children || DeclaresInternalSubset(text)))
        return Refuse("document", "DOCTYPE with an internal subset", CFGMGR_E_DOCUMENT);
    // These are the nodes beside the root, before or after it, which CheckElement does not visit.
    for (xmlNodePtr node = doc->children; node; node = node->next) {
        if (node->type == XML_PI_NODE)
            return Refuse("document", "processing instruction outside the grammar", CFGMGR_E_DOCUMENT);
    }
    if (KindOf(root) != Kind::Root)
        return Outside(root, "root element is not wap-provisioningdoc");
    return CheckElement(root, Kind::Root);
}

}  // namespace plat::cfgmgr
