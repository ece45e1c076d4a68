#include "xmldom/Node.h"

#include <libxml/entities.h>
#include <libxml/xpath.h>

#include <string>

#include "internal/Utf.h"
#include "xmldom/ComBase.h"
#include "xmldom/NodeText.h"

namespace plat::xmldom {

namespace {

class Node final : public XmlObject<IXMLDOMElement> {
public:
    Node(TreeRef tree, xmlNodePtr node) : m_tree(std::move(tree)), m_node(node) {}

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
