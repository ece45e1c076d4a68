// Documents parsed from text and changed in memory: attributes, new
// elements appended, nodes serialised, and a node's owner document.
#include <gtest/gtest.h>

#include <string>

#include "platform/comref.h"
#include "platform/windows.h"
#include "support/TestDevice.h"

namespace {

class XmlBuild : public DeviceTest {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))); }
    void TearDown() override { CoUninitialize(); }

    static ComRef<IXMLDOMDocument> Parsed(const char16_t *xml, HRESULT expected = S_OK)
    {
        ComRef<IXMLDOMDocument> doc;
        EXPECT_EQ(S_OK, CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                         doc.OutVoid()));
        VARIANT_BOOL done = VARIANT_FALSE;
        EXPECT_EQ(expected, doc->loadXML(Bstr(xml), &done));
        EXPECT_EQ(expected == S_OK ? VARIANT_TRUE : VARIANT_FALSE, done);
        return doc;
    }
};

std::u16string XmlOf(IXMLDOMNode *node)
{
    Bstr xml;
    EXPECT_EQ(S_OK, node->get_xml(xml.Out()));
    return xml.Text();
}

ComRef<IXMLDOMElement> RootOf(IXMLDOMDocument *doc)
{
    ComRef<IXMLDOMElement> root;
    EXPECT_EQ(S_OK, doc->get_documentElement(root.Out()));
    return root;
}

// The attribute's text, or "<null>" for an absent one (S_FALSE).
std::u16string AttributeOf(IXMLDOMElement *element, const char16_t *name)
{
    VARIANT value;
    VariantInit(&value);
    HRESULT hr = element->getAttribute(Bstr(name), &value);
    std::u16string text = hr == S_OK && value.vt == VT_BSTR ? std::u16string(value.bstrVal) : u"<null>";
    EXPECT_EQ(hr == S_OK ? VT_BSTR : VT_NULL, value.vt);
    EXPECT_TRUE(hr == S_OK || hr == S_FALSE);
    VariantClear(&value);
    return text;
}

HRESULT SetAttributeOf(IXMLDOMElement *element, const char16_t *name, const char16_t *text)
{
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(text);
    HRESULT hr = element->setAttribute(Bstr(name), value);
    VariantClear(&value);
    return hr;
}

ComRef<IXMLDOMElement> NewElement(IXMLDOMDocument *doc, const char16_t *name)
{
    ComRef<IXMLDOMElement> element;
    EXPECT_EQ(S_OK, doc->createElement(Bstr(name), element.Out()));
    return element;
}

}  // namespace

TEST_F(XmlBuild, TextIsParsedAsGivenAndAttributesReadAndWritten)
{
    // The declaration claims Latin-1; the characters are taken as they are.
    ComRef<IXMLDOMDocument> doc =
        Parsed(u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"\u65E5\u00E9\" b=\"&lt;x&gt;\"/>");
    ComRef<IXMLDOMElement> root = RootOf(doc.Get());
    ASSERT_TRUE(root);
    EXPECT_EQ(u"\u65E5\u00E9", AttributeOf(root.Get(), u"a"));
    EXPECT_EQ(u"<x>", AttributeOf(root.Get(), u"b"));
    EXPECT_EQ(u"<null>", AttributeOf(root.Get(), u"missing"));

    EXPECT_EQ(S_OK, SetAttributeOf(root.Get(), u"a", u"new & \"quoted\""));
    EXPECT_EQ(S_OK, SetAttributeOf(root.Get(), u"c", u"3"));
    EXPECT_EQ(E_INVALIDARG, SetAttributeOf(root.Get(), u"bad name", u"x"));
    EXPECT_EQ(u"<r a=\"new &amp; &quot;quoted&quot;\" b=\"&lt;x&gt;\" c=\"3\"/>", XmlOf(root.Get()));
    EXPECT_EQ(XmlOf(root.Get()), XmlOf(doc.Get()));

    // Text that is not well-formed leaves the document empty.
    ComRef<IXMLDOMDocument> broken = Parsed(u"<r><open></r>", S_FALSE);
    ComRef<IXMLDOMElement> none;
    EXPECT_EQ(S_FALSE, broken->get_documentElement(none.Out()));
    // And loadXML is as closed to the outside as load.
    device.WriteFile("secret.txt", "SECRET");
    const std::string secret = device.Host("secret.txt");
    std::u16string leak = u"<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + std::u16string(secret.begin(), secret.end()) +
                          u"\">]><r>a&x;b</r>";
    ComRef<IXMLDOMDocument> closed = Parsed(leak.c_str());
    Bstr text;
    ASSERT_EQ(S_OK, closed->get_text(text.Out()));
    EXPECT_EQ(u"ab", text.Text());
}

TEST_F(XmlBuild, CreatedElementsAreAppendedAndKnowTheirDocument)
{
    ComRef<IXMLDOMDocument> doc = Parsed(u"<r><a/></r>");
    ComRef<IXMLDOMElement> root = RootOf(doc.Get());
    ComRef<IXMLDOMElement> parm = NewElement(doc.Get(), u"parm");
    ASSERT_TRUE(parm);
    ASSERT_EQ(S_OK, SetAttributeOf(parm.Get(), u"name", u"N"));
    ComRef<IXMLDOMElement> inner = NewElement(doc.Get(), u"inner");
    // An element built before it is placed goes with its parent.
    ASSERT_EQ(S_OK, parm->appendChild(inner.Get(), nullptr));
    ComRef<IXMLDOMNode> appended;
    ASSERT_EQ(S_OK, root->appendChild(parm.Get(), appended.Out()));
    EXPECT_EQ(static_cast<IXMLDOMNode *>(parm.Get()), appended.Get());
    EXPECT_EQ(u"<r><a/><parm name=\"N\"><inner/></parm></r>", XmlOf(doc.Get()));

    // A node's owner document is the same tree.
    ComRef<IXMLDOMDocument> owner;
    ASSERT_EQ(S_OK, inner->get_ownerDocument(owner.Out()));
    ASSERT_TRUE(owner);
    EXPECT_EQ(XmlOf(doc.Get()), XmlOf(owner.Get()));
    ComRef<IXMLDOMDocument> none;
    EXPECT_EQ(S_FALSE, doc->get_ownerDocument(none.Out()));
    EXPECT_FALSE(none);

    // An ancestor, another document's element and a text node do not move.
    EXPECT_EQ(E_INVALIDARG, inner->appendChild(root.Get(), nullptr));
    ComRef<IXMLDOMDocument> other = Parsed(u"<o/>");
    ComRef<IXMLDOMElement> stranger = NewElement(other.Get(), u"s");
    EXPECT_EQ(E_INVALIDARG, root->appendChild(stranger.Get(), nullptr));
    ComRef<IXMLDOMDocument> texts = Parsed(u"<t>words</t>");
    ComRef<IXMLDOMNodeList> children;
    ASSERT_EQ(S_OK, RootOf(texts.Get())->get_childNodes(children.Out()));
    ComRef<IXMLDOMNode> word;
    ASSERT_EQ(S_OK, children->get_item(0, word.Out()));
    EXPECT_EQ(E_INVALIDARG, RootOf(texts.Get())->appendChild(word.Get(), nullptr));
    ComRef<IXMLDOMElement> badName;
    EXPECT_EQ(E_INVALIDARG, doc->createElement(Bstr(u"no good"), badName.Out()));
    EXPECT_FALSE(badName);
    EXPECT_EQ(u"<r><a/><parm name=\"N\"><inner/></parm></r>", XmlOf(doc.Get()));

    // A document with nothing loaded is built from its first element.
    ComRef<IXMLDOMDocument> fresh;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                     fresh.OutVoid()));
    ComRef<IXMLDOMElement> top = NewElement(fresh.Get(), u"top");
    ASSERT_EQ(S_OK, fresh->appendChild(top.Get(), nullptr));
    EXPECT_EQ(E_INVALIDARG, fresh->appendChild(NewElement(fresh.Get(), u"second").Get(), nullptr));
    EXPECT_EQ(u"<top/>", XmlOf(fresh.Get()));
}
