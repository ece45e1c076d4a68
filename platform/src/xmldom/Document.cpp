#include "xmldom/Document.h"

#include <mutex>

#include "xmldom/ComBase.h"
#include "xmldom/Node.h"
#include "internal/Utf.h"
#include "xmldom/NodeText.h"
#include "xmldom/Tree.h"

namespace plat::xmldom {

namespace {

constexpr DWORD kSupportedSafety = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;

class Document final : public XmlObject<IXMLDOMDocument2, IObjectSafety>, public NodeHandle {
public:
    Document() = default;
    explicit Document(TreeRef tree) : m_tree(std::move(tree)) {}

    TreeRef HandleTree() override { return Current(); }
    xmlNodePtr HandleNode() override
    {
        TreeRef tree = Current();
        return tree ? DocNode(tree) : nullptr;
    }

    HRESULT get_ownerDocument(IXMLDOMDocument **document) override
    {
        if (!document)
            return E_POINTER;
        *document = nullptr;
        return S_FALSE;
    }
    HRESULT appendChild(IXMLDOMNode *child, IXMLDOMNode **appended) override
    {
        TreeRef tree = Current();
        return AppendTo(tree, tree ? DocNode(tree) : nullptr, child, appended);
    }
    HRESULT get_xml(BSTR *xml) override
    {
        TreeRef tree = Current();
        return GetXml(tree ? DocNode(tree) : nullptr, xml);
    }
    HRESULT loadXML(BSTR xml, VARIANT_BOOL *done) override
    {
        if (done)
            *done = VARIANT_FALSE;
        TreeRef tree;
        LoadOutcome outcome = ParseTree(ToUtf8(xml), &tree);
        Replace(tree);
        if (outcome != LoadOutcome::Loaded)
            return S_FALSE;
        if (done)
            *done = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT createElement(BSTR name, IXMLDOMElement **element) override
    {
        if (!element)
            return E_POINTER;
        *element = nullptr;
        if (!name)
            return E_INVALIDARG;
        TreeRef tree = Current();
        if (!tree) {
            tree = EmptyTree();
            if (!tree)
                return E_OUTOFMEMORY;
            Replace(tree);
        }
        xmlNodePtr raw = tree->NewElement(ToUtf8(name));
        if (!raw)
            return E_INVALIDARG;
        IXMLDOMNode *node = nullptr;
        HRESULT hr = NewNode(tree, raw, &node);
        if (FAILED(hr))
            return hr;
        hr = node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void **>(element));
        node->Release();
        return hr;
    }

    // The document's own node.
    HRESULT get_nodeName(BSTR *name) override
    {
        TreeRef tree = Current();
        if (tree)
            return GetNodeName(DocNode(tree), name);
        return GetEmptyName(name);
    }
    HRESULT get_text(BSTR *text) override
    {
        TreeRef tree = Current();
        if (tree)
            return GetNodeText(DocNode(tree), text);
        if (!text)
            return E_POINTER;
        *text = SysAllocString(u"");
        return *text ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT get_childNodes(IXMLDOMNodeList **children) override
    {
        TreeRef tree = Current();
        return ListChildren(tree, tree ? DocNode(tree) : nullptr, children);
    }
    HRESULT selectNodes(BSTR expression, IXMLDOMNodeList **result) override
    {
        TreeRef tree = Current();
        return SelectFrom(tree, tree ? DocNode(tree) : nullptr, expression, result);
    }

    HRESULT get_documentElement(IXMLDOMElement **root) override
    {
        if (!root)
            return E_POINTER;
        *root = nullptr;
        TreeRef tree = Current();
        xmlNodePtr element = tree ? xmlDocGetRootElement(tree->Doc()) : nullptr;
        if (!element)
            return S_FALSE;
        IXMLDOMNode *node = nullptr;
        HRESULT hr = NewNode(tree, element, &node);
        if (FAILED(hr))
            return hr;
        hr = node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void **>(root));
        node->Release();
        return hr;
    }
    HRESULT put_async(VARIANT_BOOL async) override
    {
        m_async = async;
        return S_OK;
    }
    HRESULT get_async(VARIANT_BOOL *async) override
    {
        if (!async)
            return E_POINTER;
        *async = m_async;
        return S_OK;
    }
    HRESULT load(VARIANT source, VARIANT_BOOL *done) override
    {
        if (done)
            *done = VARIANT_FALSE;
        if (source.vt != VT_BSTR)
            return E_INVALIDARG;
        TreeRef tree;
        LoadOutcome outcome = LoadTree(source.bstrVal, &tree);
        Replace(tree);
        if (outcome == LoadOutcome::Refused)
            return E_ACCESSDENIED;
        if (outcome != LoadOutcome::Loaded)
            return S_FALSE;
        if (done)
            *done = VARIANT_TRUE;
        return S_OK;
    }

    // The options are recorded for the callers that read them back; loading
    // is as closed with them as without them.
    HRESULT GetInterfaceSafetyOptions(REFIID iid, DWORD *supported, DWORD *enabled) override
    {
        if (!supported || !enabled)
            return E_POINTER;
        *supported = 0;
        *enabled = 0;
        if (!IsDocumentInterface(iid))
            return E_NOINTERFACE;
        *supported = kSupportedSafety;
        *enabled = m_safety;
        return S_OK;
    }
    HRESULT SetInterfaceSafetyOptions(REFIID iid, DWORD mask, DWORD enabled) override
    {
        if (!IsDocumentInterface(iid))
            return E_NOINTERFACE;
        if ((mask & ~kSupportedSafety) != 0)
            return E_FAIL;
        m_safety = (m_safety & ~mask) | (enabled & mask);
        return S_OK;
    }

protected:
    void *Find(REFIID iid) override
    {
        if (iid == IID_IObjectSafety)
            return static_cast<IObjectSafety *>(this);
        if (IsDocumentInterface(iid))
            return static_cast<IXMLDOMDocument2 *>(this);
        return nullptr;
    }

private:
    static bool IsDocumentInterface(REFIID iid)
    {
        return iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IXMLDOMNode || iid == IID_IXMLDOMDocument ||
               iid == IID_IXMLDOMDocument2;
    }
    static xmlNodePtr DocNode(const TreeRef &tree) { return reinterpret_cast<xmlNodePtr>(tree->Doc()); }
    static HRESULT GetEmptyName(BSTR *name)
    {
        if (!name)
            return E_POINTER;
        *name = SysAllocString(u"#document");
        return *name ? S_OK : E_OUTOFMEMORY;
    }

    TreeRef Current()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_tree;
    }
    void Replace(TreeRef tree)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_tree = std::move(tree);
    }

    std::mutex m_lock;
    TreeRef m_tree;
    VARIANT_BOOL m_async = VARIANT_TRUE;
    DWORD m_safety = kSupportedSafety;
};

}  // namespace

HRESULT NewDocument(REFIID iid, void **out)
{
    return Answer(new Document, iid, out);
}

HRESULT NewDocumentFor(const TreeRef &tree, IXMLDOMDocument **out)
{
    *out = nullptr;
    if (!tree)
        return E_INVALIDARG;
    return Answer(new Document(tree), IID_IXMLDOMDocument, reinterpret_cast<void **>(out));
}

}  // namespace plat::xmldom
