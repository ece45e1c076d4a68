// The device's XML document object model: the in-process class DOMDocument
// ("msxml3.dll"), over libxml2. A document loads a device file, and its nodes
// are walked by name, text, children and XPath 1.0 selection.
//
// A document never resolves external entities, never loads a DTD and never
// fetches anything: only the bytes of the loaded file are read, whatever the
// object safety options say. White-space-only text is not kept, so a child
// list holds elements, comments, CDATA sections and text with content.
//
// Every node and node list holds a reference on the parsed document, which
// lives until the last of them and the document object are released.
//
// A document may also be built and changed in memory: elements are created,
// given attributes and appended, and any node serialises itself and its
// children.
//
// Interfaces are abstract classes; their method order is this header's own.
#pragma once

#include "platform/com.h"
#include "platform/types.h"

constexpr CLSID CLSID_DOMDocument = {0x2933BF90, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
constexpr IID IID_IXMLDOMNode = {0x2933BF80, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
constexpr IID IID_IXMLDOMDocument = {0x2933BF81, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
constexpr IID IID_IXMLDOMNodeList = {0x2933BF82, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
constexpr IID IID_IXMLDOMElement = {0x2933BF86, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
constexpr IID IID_IXMLDOMDocument2 = {0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
constexpr IID IID_IObjectSafety = {0xCB5BDC81, 0x93C1, 0x11CF, {0x8F, 0x20, 0x00, 0x80, 0x5F, 0x2C, 0xD0, 0x64}};

// The module the class is registered with (HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32).
constexpr LPCWSTR XML_DOM_MODULE = u"msxml3.dll";

// Object safety options.
#define INTERFACESAFE_FOR_UNTRUSTED_CALLER 0x00000001u
#define INTERFACESAFE_FOR_UNTRUSTED_DATA 0x00000002u

class IXMLDOMNodeList;
class IXMLDOMDocument;

// A node of a document, or the document itself ("#document"). Strings come
// back as BSTRs the caller frees; objects with one reference the caller's.
class IXMLDOMNode : public IDispatch {
public:
    // The element's qualified name, an attribute's or processing
    // instruction's name, or "#text", "#comment", "#cdata-section",
    // "#document".
    virtual HRESULT get_nodeName(BSTR *name) = 0;
    // The text of the node and its descendants, leading and trailing white
    // space removed.
    virtual HRESULT get_text(BSTR *text) = 0;
    virtual HRESULT get_childNodes(IXMLDOMNodeList **children) = 0;
    // The nodes an XPath 1.0 expression selects with this node as context,
    // in document order; an empty list when none matches. E_FAIL for an
    // expression that does not parse or does not give nodes.
    virtual HRESULT selectNodes(BSTR expression, IXMLDOMNodeList **result) = 0;
    // The document the node belongs to; the document's own node has none
    // (S_FALSE and null).
    virtual HRESULT get_ownerDocument(IXMLDOMDocument **document) = 0;
    // Moves an element of the same document (a created one, or one from
    // elsewhere in the tree) to the end of this node's children. Other kinds
    // of node, an element of another document and one of this node's own
    // ancestors give E_INVALIDARG. *appended (may be null) receives the
    // child with a reference.
    virtual HRESULT appendChild(IXMLDOMNode *child, IXMLDOMNode **appended) = 0;
    // The node and its children as XML text; a document gives its children
    // one after the other, without an XML declaration.
    virtual HRESULT get_xml(BSTR *xml) = 0;
};

class IXMLDOMElement : public IXMLDOMNode {
public:
    // VT_BSTR with the attribute's text, or VT_NULL and S_FALSE when the
    // element has no such attribute.
    virtual HRESULT getAttribute(BSTR name, VARIANT *value) = 0;
    // Sets or replaces the attribute; value must be VT_BSTR (E_INVALIDARG
    // otherwise, and for an empty name).
    virtual HRESULT setAttribute(BSTR name, VARIANT value) = 0;
};

class IXMLDOMNodeList : public IDispatch {
public:
    // 0-based; past the end (or below 0) S_FALSE and a null node.
    virtual HRESULT get_item(LONG index, IXMLDOMNode **item) = 0;
    virtual HRESULT get_length(LONG *length) = 0;
};

class IXMLDOMDocument : public IXMLDOMNode {
public:
    // S_FALSE and null while nothing is loaded.
    virtual HRESULT get_documentElement(IXMLDOMElement **root) = 0;
    // Loading is always synchronous; the flag is kept for callers that ask.
    virtual HRESULT put_async(VARIANT_BOOL async) = 0;
    virtual HRESULT get_async(VARIANT_BOOL *async) = 0;
    // source: VT_BSTR with a device path. S_OK and *done VARIANT_TRUE when
    // the file was read and parsed; S_FALSE and VARIANT_FALSE for a missing,
    // unreadable or malformed file (the document is then empty);
    // E_ACCESSDENIED for a URL; E_INVALIDARG for another kind of source.
    virtual HRESULT load(VARIANT source, VARIANT_BOOL *done) = 0;
    // Parses the text itself, as load parses a file; a declared encoding is
    // ignored, since the characters are already decoded. Same results as
    // load (S_FALSE for text that is not well-formed).
    virtual HRESULT loadXML(BSTR xml, VARIANT_BOOL *done) = 0;
    // A new element of this document, not yet in its tree; E_INVALIDARG for
    // a name that is not an XML name. A document with nothing loaded gets an
    // empty tree first.
    virtual HRESULT createElement(BSTR name, IXMLDOMElement **element) = 0;
};

class IXMLDOMDocument2 : public IXMLDOMDocument {};

// Options of an interface of the object: the supported mask and the options
// enabled. Setting a bit outside the supported mask gives E_FAIL; an
// interface the object does not have, E_NOINTERFACE.
class IObjectSafety : public IUnknown {
public:
    virtual HRESULT GetInterfaceSafetyOptions(REFIID iid, DWORD *supported, DWORD *enabled) = 0;
    virtual HRESULT SetInterfaceSafetyOptions(REFIID iid, DWORD mask, DWORD enabled) = 0;
};
