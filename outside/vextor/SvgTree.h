// A drawing's XML tree: parsed from memory without network, external DTD or
// external entity, cleaned of everything a packed drawing leaves out, and
// serialised back to UTF-8.
#pragma once

#include <libxml/tree.h>

#include <memory>
#include <optional>
#include <string>

namespace vextor {

struct DocFree {
    void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

// The parsed drawing with comments, processing instructions, the DOCTYPE
// and entity references gone (an internal entity's text stays as text);
// null when the bytes are no well-formed document with an "svg" root.
DocPtr ParseDrawing(const std::string &bytes);
DocPtr CopyDrawing(const xmlDoc *doc);
// The root element as a UTF-8 document with an XML declaration.
std::string SerialiseDrawing(const xmlDoc *doc);

bool IsSvgElement(const xmlNode *node, const char *name);
std::optional<std::string> Attribute(const xmlNode *node, const char *name);
// "href", in the XLink namespace or none.
std::optional<std::string> Href(const xmlNode *node);
void SetAttribute(xmlNode *node, const char *name, const std::string &value);
void RemoveHref(xmlNode *node);

}  // namespace vextor
