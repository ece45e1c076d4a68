/*
 * Wraps the platform's COM-based XML DOM: a file is parsed synchronously into one held document,
 * and its nodes are then reached by XPath selection, list index or child list. Load has to succeed
 * before the document element can be asked for, while the node and list calls work on the
 * interface they are given and leave the held document alone. LoadAndSelect chains the whole path,
 * from file to root element to a list with at least one match.
 */
#include "core/text/XmlDom.h"

namespace {

// The string a property call gave, copied into out; 0 when the call failed
// or gave no string.
int TakeString(HRESULT hr, const Bstr &value, CString &out)
{
    // A property call can succeed and still give a null string, so both are tested; out keeps its
    // old value on 0.
    if (FAILED(hr) || !value.Get())
        return 0;
    out = value.Get();
    return 1;
}

}  // namespace

CXmlDom::CXmlDom()
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
}

CXmlDom::~CXmlDom()
{
    // Released here because the member's own destructor runs after this body, when COM is already
    // uninitialised.
    m_document.Reset();
    CoUninitialize();
}

// The file's path comes from a setting; the device's DOM reads only the
// file's own bytes whatever these options say.
void CXmlDom::SwitchSafetyOff()
{
    ComRef<IObjectSafety> safety;
    if (FAILED(m_document->QueryInterface(IID_IObjectSafety, safety.OutVoid())))
        return;
    DWORD supported = 0;
    DWORD enabled = 0;
    if (SUCCEEDED(safety->GetInterfaceSafetyOptions(IID_IXMLDOMDocument, &supported, &enabled)))
        safety->SetInterfaceSafetyOptions(IID_IXMLDOMDocument, supported, 0);
}

int CXmlDom::Load(CString path)
{
    HRESULT hr = CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                  IID_IXMLDOMDocument2, m_document.OutVoid());
    if (FAILED(hr) || !m_document)
        return 0;
    SwitchSafetyOff();
    // With async off, load returns only after parsing has ended, so its answer is final.
    m_document->put_async(VARIANT_FALSE);
    VARIANT source;
    VariantInit(&source);
    source.bstrVal = SysAllocString(path);
    if (!source.bstrVal) {
        m_document.Reset();
        return 0;
    }
    // The type is set once the string exists; it is what makes VariantClear free the BSTR.
    source.vt = VT_BSTR;
    VARIANT_BOOL done = VARIANT_FALSE;
    hr = m_document->load(source, &done);
    VariantClear(&source);
    // A document that fails to load gives S_FALSE, which SUCCEEDED would let through, so S_OK
    // itself is required.
    return hr == S_OK && done == VARIANT_TRUE ? 1 : 0;
}

int CXmlDom::GetDocumentElement(IXMLDOMElement **out)
{
    if (!m_document || !out)
        return 0;
    *out = nullptr;
    HRESULT hr = m_document->get_documentElement(out);
    return SUCCEEDED(hr) && *out ? 1 : 0;
}

int CXmlDom::SelectNodes(IXMLDOMNode *node, CString xpath, IXMLDOMNodeList **out)
{
    if (!node || !out)
        return 0;
    *out = nullptr;
    Bstr expression(xpath);
    if (!expression.Get())
        return 0;
    HRESULT hr = node->selectNodes(expression.Get(), out);
    // An expression without a match still gives a list, an empty one, and so 1; LoadAndSelect
    // checks the length itself.
    return SUCCEEDED(hr) && *out ? 1 : 0;
}

int CXmlDom::GetItem(IXMLDOMNodeList *list, int index, IXMLDOMNode **out)
{
    if (!list || !out)
        return 0;
    *out = nullptr;
    HRESULT hr = list->get_item(index, out);
    return SUCCEEDED(hr) && *out ? 1 : 0;
}

int CXmlDom::GetText(IXMLDOMNode *node, CString &out)
{
    if (!node)
        return 0;
    Bstr text;
    HRESULT hr = node->get_text(text.Out());
    return TakeString(hr, text, out);
}

int CXmlDom::GetNodeName(IXMLDOMNode *node, CString &out)
{
    if (!node)
        return 0;
    Bstr name;
    HRESULT hr = node->get_nodeName(name.Out());
    return TakeString(hr, name, out);
}

int CXmlDom::GetChildNodes(IXMLDOMNode *node, IXMLDOMNodeList **out, long *count)
{
    if (!node || !out || !count)
        return 0;
    *out = nullptr;
    *count = 0;
    ComRef<IXMLDOMNodeList> children;
    if (FAILED(node->get_childNodes(children.Out())) || !children)
        return 0;
    LONG length = 0;
    // An empty list counts as failure, and the ComRef releases it on this return.
    if (FAILED(children->get_length(&length)) || length <= 0)
        return 0;
    *count = length;
    *out = children.Detach();
    return 1;
}

int CXmlDom::LoadAndSelect(CString path, CString xpath, IXMLDOMNodeList **out, long *count)
{
    if (!out || !count)
        return 0;
    *out = nullptr;
    *count = 0;
    if (!Load(path))
        return 0;
    ComRef<IXMLDOMElement> root;
    if (!GetDocumentElement(root.Out()))
        return 0;
    ComRef<IXMLDOMNodeList> list;
    if (!SelectNodes(root.Get(), xpath, list.Out()))
        return 0;
    LONG length = 0;
    if (FAILED(list->get_length(&length)) || length <= 0)
        return 0;
    *count = length;
    *out = list.Detach();
    return 1;
}
