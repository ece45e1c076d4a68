/*
 * Turns untrusted XML bytes into a reduced SVG tree and back into text. ParseDrawing is the way
 * in: it checks the root, removes the nodes beside it, lets Clean walk the subtree, and drops the
 * DOCTYPE last, because the entity declarations that Clean looks up live there. The remaining
 * functions read and change attributes on such a tree, hiding libxml2's string type and its rule
 * that returned values must be freed.
 */
#include "SvgTree.h"

#include <libxml/parser.h>

#include <cstring>
#include <string>

namespace vextor {

namespace {

constexpr const char *kSvgNamespace = "http://www.w3.org/2000/svg";
constexpr const char *kXlinkNamespace = "http://www.w3.org/1999/xlink";

const char *Chars(const xmlChar *s) { return reinterpret_cast<const char *>(s); }
const xmlChar *XmlChars(const char *s) { return reinterpret_cast<const xmlChar *>(s); }

// The text an internal entity stands for; nothing for an external one or
// one that names further entities, so nothing is fetched and no value grows
// by nesting.
std::string EntityText(const xmlNode *reference)
{
    const xmlEntity *entity = xmlGetDocEntity(reference->doc, reference->name);
    // The content of an entity is taken as plain characters: markup inside it ends up as text that
    // is escaped on output, not as elements.
    if (!entity || entity->etype != XML_INTERNAL_GENERAL_ENTITY || !entity->content)
        return {};
    std::string text = Chars(entity->content);
    return text.find('&') == std::string::npos ? text : std::string();
}

// An attribute value holding entity references gets them expanded one
// level, so the serialised drawing needs no declarations.
void FlattenAttributes(xmlNode *element)
{
    // libxml2 keeps an attribute's value as a list of child nodes, so "a&x;b" is text, reference,
    // text. With x declared as "1" the pieces join to "a1b" and replace the list by one text node.
    for (xmlAttr *attr = element->properties; attr; attr = attr->next) {
        bool hasReference = false;
        std::string value;
        for (xmlNode *child = attr->children; child; child = child->next) {
            if (child->type == XML_ENTITY_REF_NODE) {
                hasReference = true;
                value += EntityText(child);
            } else if (child->content) {
                value += Chars(child->content);
            }
        }
        if (!hasReference)
            continue;
        xmlNode *node = reinterpret_cast<xmlNode *>(attr);
        xmlFreeNodeList(attr->children);
        // The old list has just been freed, and xmlAddChild looks at these pointers to link the
        // new node, so they must be cleared first.
        attr->children = attr->last = nullptr;
        xmlNode *text = xmlNewDocText(element->doc, XmlChars(value.c_str()));
        if (text)
            xmlAddChild(node, text);
    }
}

// An entity that gives no text makes the reference vanish. Both branches only detach the node,
// which is why it is freed here afterwards.
void ReplaceEntityReference(xmlNode *node)
{
    std::string text = EntityText(node);
    xmlNode *replacement = text.empty() ? nullptr : xmlNewDocText(node->doc, XmlChars(text.c_str()));
    if (replacement)
        xmlReplaceNode(node, replacement);
    else
        xmlUnlinkNode(node);
    xmlFreeNode(node);
}

// Keeps elements, text and CDATA; an internal entity becomes its text and
// every other node goes.
void Clean(xmlNode *first)
{
    for (xmlNode *node = first; node;) {
        // Taken before the switch, since the node may be freed in it.
        xmlNode *next = node->next;
        switch (node->type) {
        case XML_ELEMENT_NODE:
            FlattenAttributes(node);
            Clean(node->children);
            break;
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            break;
        // Not descended into: a reference's child pointer leads to the entity declaration, which
        // belongs to the DTD and not to this subtree.
        case XML_ENTITY_REF_NODE:
            ReplaceEntityReference(node);
            break;
        default:
            xmlUnlinkNode(node);
            xmlFreeNode(node);
            break;
        }
        node = next;
    }
}

void DropDocumentType(xmlDoc *doc)
{
    xmlDtd *dtd = xmlGetIntSubset(doc);
    if (!dtd)
        return;
    xmlUnlinkNode(reinterpret_cast<xmlNode *>(dtd));
    xmlFreeDtd(dtd);
    // xmlFreeDoc frees whatever intSubset points at, so it must not keep the freed DTD.
    doc->intSubset = nullptr;
}

}  // namespace

DocPtr ParseDrawing(const std::string &bytes)
{
    // xmlReadMemory takes its length as an int, so a larger size would not survive the cast below.
    if (bytes.size() > static_cast<size_t>(INT32_MAX))
        return nullptr;
    // No XML_PARSE_NOENT and no XML_PARSE_DTDLOAD: external entities stay
    // unresolved references and no external subset is fetched.
    int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
    DocPtr doc(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, options));
    if (!doc)
        return nullptr;
    xmlNode *root = xmlDocGetRootElement(doc.get());
    if (!IsSvgElement(root, "svg"))
        return nullptr;
    // Nodes beside the root element (comments, instructions) go; then the
    // root's own subtree is cleaned, while the entity declarations it may
    // still point at are alive.
    for (xmlNode *node = doc->children; node;) {
        xmlNode *next = node->next;
        // The DTD is spared here because Clean still needs its entities.
        if (node != root && node->type != XML_DTD_NODE) {
            xmlUnlinkNode(node);
            xmlFreeNode(node);
        }
        node = next;
    }
    Clean(root->children);
    DropDocumentType(doc.get());
    return doc;
}

// A deep copy, so a caller can hand it to something that alters the tree, as RenderFrame does, and
// keep the original.
DocPtr CopyDrawing(const xmlDoc *doc)
{
    return DocPtr(xmlCopyDoc(const_cast<xmlDoc *>(doc), 1));
}

std::string SerialiseDrawing(const xmlDoc *doc)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xmlNode *root = xmlDocGetRootElement(doc);
    xmlBuffer *buffer = xmlBufferCreate();
    if (!buffer || !root)
        return {};
    // Level and format are both 0, so no indentation is added that would change text content.
    int written = xmlNodeDump(buffer, const_cast<xmlDoc *>(doc), root, 0, 0);
    if (written >= 0)
        out.append(Chars(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    if (written < 0)
        return {};
    out += "\n";
    return out;
}

// Elements without a namespace are accepted too, so a drawing that lacks the xmlns declaration
// still works.
bool IsSvgElement(const xmlNode *node, const char *name)
{
    if (!node || node->type != XML_ELEMENT_NODE || std::strcmp(Chars(node->name), name) != 0)
        return false;
    return !node->ns || std::strcmp(Chars(node->ns->href), kSvgNamespace) == 0;
}

// Tells a missing attribute (nothing) from an empty one (an empty string). libxml2 returns an
// allocated copy, freed once it is in the string.
std::optional<std::string> Attribute(const xmlNode *node, const char *name)
{
    xmlChar *value = xmlGetNoNsProp(const_cast<xmlNode *>(node), XmlChars(name));
    if (!value)
        return std::nullopt;
    std::string text = Chars(value);
    xmlFree(value);
    return text;
}

// The XLink attribute wins when both are present, even if it is empty.
std::optional<std::string> Href(const xmlNode *node)
{
    xmlChar *value = xmlGetNsProp(const_cast<xmlNode *>(node), XmlChars("href"), XmlChars(kXlinkNamespace));
    if (!value)
        return Attribute(node, "href");
    std::string text = Chars(value);
    xmlFree(value);
    return text;
}

void SetAttribute(xmlNode *node, const char *name, const std::string &value)
{
    xmlSetProp(node, XmlChars(name), XmlChars(value.c_str()));
}

// Both forms are removed, since Href would otherwise fall back to the one left behind.
void RemoveHref(xmlNode *node)
{
    for (const char *ns : {kXlinkNamespace, static_cast<const char *>(nullptr)}) {
        xmlAttr *attr = xmlHasNsProp(node, XmlChars("href"), ns ? XmlChars(ns) : nullptr);
        if (attr)
            xmlRemoveProp(attr);
    }
}

}  // namespace vextor
