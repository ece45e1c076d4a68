#include "xmldom/Node.h"

#include <libxml/entities.h>
#include <libxml/xpath.h>

#include <string>

#include "internal/Utf.h"
#include "xmldom/ComBase.h"
#include "xmldom/Document.h"
#include "xmldom/NodeText.h"

namespace plat::xmldom {

namespace {

BSTR AllocUtf8(const xmlChar *text)
{
    std::u16string wide = FromUtf8(text ? reinterpret_cast<const char *>(text) : "");
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

class Node final : public XmlObject<IXMLDOMElement>, public NodeHandle {
public:
    Node(TreeRef tree, xmlNodePtr node) : m_tree(std::move(tree)), m_node(node) {}

    TreeRef HandleTree() override { return m_tree; }
    xmlNodePtr HandleNode() override { return m_node; }

    HRESULT get_ownerDocument(IXMLDOMDocument **document) override
    {
        if (!document)
            return E_POINTER;
        return NewDocumentFor(m_tree, document);
    }
    HRESULT appendChild(IXMLDOMNode *child, IXMLDOMNode **appended) override
    {
        return AppendTo(m_tree, m_node, child, appended);
    }
    HRESULT get_xml(BSTR *xml) override { return GetXml(m_node, xml); }

    HRESULT getAttribute(BSTR name, VARIANT *value) override
    {
        if (!value)
            return E_POINTER;
        VariantInit(value);
        if (!name || !*name)
            return E_INVALIDARG;
        std::string key = ToUtf8(name);
        xmlChar *text = xmlGetProp(m_node, reinterpret_cast<const xmlChar *>(key.c_str()));
        if (!text) {
            value->vt = VT_NULL;
            return S_FALSE;
        }
        BSTR copy = AllocUtf8(text);
        xmlFree(text);
        if (!copy)
            return E_OUTOFMEMORY;
        value->vt = VT_BSTR;
        value->bstrVal = copy;
        return S_OK;
    }
    HRESULT setAttribute(BSTR name, VARIANT value) override
    {
        if (!name || !*name || value.vt != VT_BSTR)
            return E_INVALIDARG;
        std::string key = ToUtf8(name);
        if (xmlValidateName(reinterpret_cast<const xmlChar *>(key.c_str()), 0) != 0)
            return E_INVALIDARG;
        std::string text = ToUtf8(value.bstrVal);
        xmlAttrPtr attr = xmlSetProp(m_node, reinterpret_cast<const xmlChar *>(key.c_str()),
                                     reinterpret_cast<const xmlChar *>(text.c_str()));
        return attr ? S_OK : E_OUTOFMEMORY;
    }

    HRESULT get_nodeName(BSTR *name) override { return GetNodeName(m_node, name); }
    HRESULT get_text(BSTR *text) override { return GetNodeText(m_node, text); }
    HRESULT get_childNodes(IXMLDOMNodeList **children) override { return ListChildren(m_tree, m_node, children); }
    HRESULT selectNodes(BSTR expression, IXMLDOMNodeList **result) override
    {
        return SelectFrom(m_tree, m_node, expression, result);
    }

protected:
    void *Find(REFIID iid) override
    {
        bool element = m_node->type == XML_ELEMENT_NODE && iid == IID_IXMLDOMElement;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IXMLDOMNode || element)
            return static_cast<IXMLDOMElement *>(this);
        return nullptr;
    }

private:
    TreeRef m_tree;
    xmlNodePtr m_node;
};

class NodeList final : public XmlObject<IXMLDOMNodeList> {
public:
    NodeList(TreeRef tree, std::vector<xmlNodePtr> nodes) : m_tree(std::move(tree)), m_nodes(std::move(nodes)) {}

    HRESULT get_item(LONG index, IXMLDOMNode **item) override
    {
        if (!item)
            return E_POINTER;
        *item = nullptr;
        if (index < 0 || static_cast<size_t>(index) >= m_nodes.size())
            return S_FALSE;
        return NewNode(m_tree, m_nodes[static_cast<size_t>(index)], item);
    }
    HRESULT get_length(LONG *length) override
    {
        if (!length)
            return E_POINTER;
        *length = static_cast<LONG>(m_nodes.size());
        return S_OK;
    }

protected:
    void *Find(REFIID iid) override
    {
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IXMLDOMNodeList)
            return static_cast<IXMLDOMNodeList *>(this);
        return nullptr;
    }

private:
    TreeRef m_tree;
    std::vector<xmlNodePtr> m_nodes;
};

void Quiet(void *, xmlErrorPtr) {}

// An entity reference shows the nodes of its (internal) entity.
xmlNodePtr FirstChild(xmlNodePtr node)
{
    if (node->type != XML_ENTITY_REF_NODE)
        return node->children;
    xmlEntityPtr entity = xmlGetDocEntity(node->doc, node->name);
    return entity ? entity->children : nullptr;
}

class XPathContext {
public:
    XPathContext(xmlDocPtr doc, xmlNodePtr node) : m_ctx(xmlXPathNewContext(doc))
    {
        if (!m_ctx)
            return;
        m_ctx->node = node;
        m_ctx->error = &Quiet;
    }
    ~XPathContext() { xmlXPathFreeContext(m_ctx); }
    XPathContext(const XPathContext &) = delete;
    XPathContext &operator=(const XPathContext &) = delete;
    xmlXPathContextPtr Get() const { return m_ctx; }

private:
    xmlXPathContextPtr m_ctx;
};

class XPathResult {
public:
    explicit XPathResult(xmlXPathObjectPtr object) : m_object(object) {}
    ~XPathResult() { xmlXPathFreeObject(m_object); }
    XPathResult(const XPathResult &) = delete;
    XPathResult &operator=(const XPathResult &) = delete;
    xmlXPathObjectPtr Get() const { return m_object; }

private:
    xmlXPathObjectPtr m_object;
};

// The selected nodes are copied out before the result is freed. Namespace
// nodes are copies that die with the result, so they are not handed out.
std::vector<xmlNodePtr> CopyNodes(xmlNodeSetPtr set)
{
    std::vector<xmlNodePtr> nodes;
    for (int i = 0; set && i < set->nodeNr; ++i) {
        if (set->nodeTab[i]->type != XML_NAMESPACE_DECL)
            nodes.push_back(set->nodeTab[i]);
    }
    return nodes;
}

}  // namespace

bool Unwrap(IXMLDOMNode *node, TreeRef *tree, xmlNodePtr *raw)
{
    NodeHandle *handle = node ? dynamic_cast<NodeHandle *>(node) : nullptr;
    if (!handle)
        return false;
    *tree = handle->HandleTree();
    *raw = handle->HandleNode();
    return *tree && *raw;
}

HRESULT AppendTo(const TreeRef &tree, xmlNodePtr parent, IXMLDOMNode *child, IXMLDOMNode **appended)
{
    if (appended)
        *appended = nullptr;
    TreeRef childTree;
    xmlNodePtr raw = nullptr;
    if (!tree || !parent || !Unwrap(child, &childTree, &raw))
        return E_INVALIDARG;
    // Only elements move: libxml2 merges adjacent text nodes, which would
    // free a node another object still holds.
    if (childTree != tree || raw->type != XML_ELEMENT_NODE)
        return E_INVALIDARG;
    if (parent->type != XML_ELEMENT_NODE && parent->type != XML_DOCUMENT_NODE)
        return E_INVALIDARG;
    for (xmlNodePtr up = parent; up; up = up->parent) {
        if (up == raw)
            return E_INVALIDARG;
    }
    // A document holds one root element.
    if (parent->type == XML_DOCUMENT_NODE && xmlDocGetRootElement(tree->Doc()) &&
        xmlDocGetRootElement(tree->Doc()) != raw)
        return E_INVALIDARG;
    xmlUnlinkNode(raw);
    xmlAddChild(parent, raw);
    if (appended) {
        child->AddRef();
        *appended = child;
    }
    return S_OK;
}

HRESULT GetXml(xmlNodePtr node, BSTR *xml)
{
    if (!xml)
        return E_POINTER;
    *xml = nullptr;
    std::u16string text = node ? FromUtf8(Serialise(node)) : std::u16string();
    *xml = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *xml ? S_OK : E_OUTOFMEMORY;
}

HRESULT NewNode(const TreeRef &tree, xmlNodePtr node, IXMLDOMNode **out)
{
    *out = new Node(tree, node);
    return S_OK;
}

HRESULT NewNodeList(const TreeRef &tree, std::vector<xmlNodePtr> nodes, IXMLDOMNodeList **out)
{
    *out = new NodeList(tree, std::move(nodes));
    return S_OK;
}

HRESULT ListChildren(const TreeRef &tree, xmlNodePtr node, IXMLDOMNodeList **out)
{
    if (!out)
        return E_POINTER;
    std::vector<xmlNodePtr> children;
    for (xmlNodePtr child = node ? FirstChild(node) : nullptr; child; child = child->next)
        children.push_back(child);
    return NewNodeList(tree, std::move(children), out);
}

HRESULT SelectFrom(const TreeRef &tree, xmlNodePtr node, BSTR expression, IXMLDOMNodeList **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!expression)
        return E_INVALIDARG;
    if (!tree)
        return NewNodeList(tree, {}, out);
    XPathContext ctx(tree->Doc(), node);
    if (!ctx.Get())
        return E_OUTOFMEMORY;
    std::string text = ToUtf8(expression);
    XPathResult result(xmlXPathEvalExpression(reinterpret_cast<const xmlChar *>(text.c_str()), ctx.Get()));
    if (!result.Get() || result.Get()->type != XPATH_NODESET)
        return E_FAIL;
    return NewNodeList(tree, CopyNodes(result.Get()->nodesetval), out);
}

}  // namespace plat::xmldom
