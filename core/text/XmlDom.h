// CXmlDom: loads an XML file into the platform's DOM document and walks the
// nodes an XPath expression selects. Nodes and lists handed out belong to the
// caller, who releases them. Every member answers 1 for success, 0 for
// failure.
#pragma once

#include "core/text/CString.h"
#include "platform/comref.h"
#include "platform/xmldom.h"

class CORE_EXPORT CXmlDom {
public:
    // Initialises COM on the calling thread; the destructor releases the
    // document and uninitialises it.
    CXmlDom();
    virtual ~CXmlDom();
    CXmlDom(const CXmlDom &) = delete;
    CXmlDom &operator=(const CXmlDom &) = delete;

    // A new document replaces (and releases) the one loaded before.
    int Load(CString path);
    int GetDocumentElement(IXMLDOMElement **out);
    int SelectNodes(IXMLDOMNode *node, CString xpath, IXMLDOMNodeList **out);
    int GetItem(IXMLDOMNodeList *list, int index, IXMLDOMNode **out);
    int GetText(IXMLDOMNode *node, CString &out);
    int GetNodeName(IXMLDOMNode *node, CString &out);
    // 1 only when the node has children; *count is their number.
    int GetChildNodes(IXMLDOMNode *node, IXMLDOMNodeList **out, long *count);
    // Loads the file and selects from its root element; 1 only when a node
    // matched. On 0 no list is handed out and *count is 0.
    int LoadAndSelect(CString path, CString xpath, IXMLDOMNodeList **out, long *count);

private:
    void SwitchSafetyOff();

    ComRef<IXMLDOMDocument2> m_document;
};
