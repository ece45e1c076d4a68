#include "xmldom/NodeText.h"

#include <string>
#include <string_view>

#include "internal/Utf.h"

namespace plat::xmldom {

namespace {

bool IsXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsXmlSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsXmlSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view View(const xmlChar *text)
{
    return text ? std::string_view(reinterpret_cast<const char *>(text)) : std::string_view();
}

std::string QualifiedName(xmlNodePtr node)
{
    std::string name(View(node->name));
    bool prefixed = (node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE) && node->ns &&
                    node->ns->prefix;
    if (prefixed)
        return std::string(View(node->ns->prefix)) + ":" + name;
    return name;
}

std::string NameOf(xmlNodePtr node)
{
    switch (node->type) {
    case XML_TEXT_NODE:
        return "#text";
    case XML_CDATA_SECTION_NODE:
        return "#cdata-section";
    case XML_COMMENT_NODE:
        return "#comment";
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
        return "#document";
    case XML_DOCUMENT_FRAG_NODE:
        return "#document-fragment";
    default:
        return QualifiedName(node);
    }
}

HRESULT GiveString(std::string_view utf8, BSTR *out)
{
    std::u16string text = FromUtf8(utf8);
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

HRESULT GetNodeName(xmlNodePtr node, BSTR *name)
{
    if (!name)
        return E_POINTER;
    *name = nullptr;
    return GiveString(NameOf(node), name);
}

HRESULT GetNodeText(xmlNodePtr node, BSTR *text)
{
    if (!text)
        return E_POINTER;
    *text = nullptr;
    xmlChar *content = xmlNodeGetContent(node);
    HRESULT hr = GiveString(Trim(View(content)), text);
    xmlFree(content);
    return hr;
}

}  // namespace plat::xmldom
