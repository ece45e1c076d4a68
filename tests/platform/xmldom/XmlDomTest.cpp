// The DOM document class: activation, walking and selecting nodes, failed
// loads, and documents that try to pull in other files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestDevice.h"
#include "platform/comref.h"
#include "platform/windows.h"

namespace {

class XmlDom : public DeviceTest {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))); }
    void TearDown() override { CoUninitialize(); }

    ComRef<IXMLDOMDocument2> NewDocument()
    {
        ComRef<IXMLDOMDocument2> doc;
        EXPECT_EQ(S_OK, CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                                         doc.OutVoid()));
        return doc;
    }

    // Loads a device path; the HRESULT, with done reported through *done.
    static HRESULT Load(IXMLDOMDocument2 *doc, const char16_t *path, VARIANT_BOOL *done)
    {
        VARIANT source;
        VariantInit(&source);
        source.vt = VT_BSTR;
        source.bstrVal = SysAllocString(path);
        HRESULT hr = doc->load(source, done);
        VariantClear(&source);
        return hr;
    }

    ComRef<IXMLDOMDocument2> LoadText(const std::string &xml)
    {
        device.WriteFile("doc.xml", xml);
        ComRef<IXMLDOMDocument2> doc = NewDocument();
        VARIANT_BOOL done = VARIANT_FALSE;
        EXPECT_EQ(S_OK, Load(doc.Get(), u"\\doc.xml", &done));
        EXPECT_EQ(VARIANT_TRUE, done);
        return doc;
    }
};

std::u16string Name(IXMLDOMNode *node)
{
    Bstr name;
    EXPECT_EQ(S_OK, node->get_nodeName(name.Out()));
    return name.Text();
}

std::u16string Text(IXMLDOMNode *node)
{
    Bstr text;
    EXPECT_EQ(S_OK, node->get_text(text.Out()));
    return text.Text();
}

std::vector<std::u16string> Names(IXMLDOMNodeList *list)
{
    std::vector<std::u16string> names;
    LONG length = -1;
    EXPECT_EQ(S_OK, list->get_length(&length));
    for (LONG i = 0; i < length; ++i) {
        ComRef<IXMLDOMNode> node;
        EXPECT_EQ(S_OK, list->get_item(i, node.Out()));
        names.push_back(node ? Name(node.Get()) : u"<null>");
    }
    return names;
}

ComRef<IXMLDOMElement> Root(IXMLDOMDocument2 *doc)
{
    ComRef<IXMLDOMElement> root;
    EXPECT_EQ(S_OK, doc->get_documentElement(root.Out()));
    return root;
}

ComRef<IXMLDOMNodeList> Select(IXMLDOMNode *node, const char16_t *xpath)
{
    ComRef<IXMLDOMNodeList> list;
    EXPECT_EQ(S_OK, node->selectNodes(Bstr(xpath), list.Out()));
    return list;
}

const char kSample[] = "<?xml version=\"1.0\"?>\n"
                       "<!DOCTYPE root [<!ENTITY who \"world\">]>\n"
                       "<root>\n"
                       "  <a>  hello <b>big</b> and &who;  </a>\n"
                       "  <!-- note -->\n"
                       "  <![CDATA[ raw <x> ]]>\n"
                       "  <p:c xmlns:p=\"urn:p\">\n\t</p:c>\n"
                       "</root>\n";

TEST_F(XmlDom, RegisteredToTheModuleThatServesIt)
{
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CLASSES_ROOT,
                                           u"CLSID\\{2933BF90-7B36-11D2-B20E-00C04F983E60}\\InprocServer32", 0,
                                           KEY_QUERY_VALUE, &key));
    WCHAR server[64] = {};
    DWORD size = sizeof server - sizeof(WCHAR);
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE *>(server), &size));
    RegCloseKey(key);
    EXPECT_EQ(std::u16string(u"msxml3.dll"), server);

    HMODULE module = LoadLibraryW(u"MSXML3.DLL");
    ASSERT_NE(nullptr, module);
    auto canUnload = reinterpret_cast<PFN_DllCanUnloadNow>(reinterpret_cast<void *>(GetProcAddressA(module, "DllCanUnloadNow")));
    ASSERT_NE(nullptr, canUnload);
    ASSERT_NE(nullptr, GetProcAddressA(module, "DllGetClassObject"));
    {
        ComRef<IXMLDOMDocument2> doc = LoadText(kSample);
        ComRef<IXMLDOMNodeList> list = Select(Root(doc.Get()).Get(), u"//b");
        doc.Reset();
        EXPECT_EQ(S_FALSE, canUnload());
    }
    EXPECT_EQ(S_OK, canUnload());
    FreeLibrary(module);
}

TEST_F(XmlDom, ClassFactoriesAndServerLocksKeepTheModuleInUse)
{
    HMODULE module = LoadLibraryW(u"MSXML3.DLL");
    ASSERT_NE(nullptr, module);
    auto canUnload = ProcAs<PFN_DllCanUnloadNow>(GetProcAddressA(module, "DllCanUnloadNow"));
    auto getClass = ProcAs<PFN_DllGetClassObject>(GetProcAddressA(module, "DllGetClassObject"));
    ASSERT_NE(nullptr, canUnload);
    ASSERT_NE(nullptr, getClass);
    EXPECT_EQ(S_OK, canUnload());

    // The factory counts while any reference to it lives, and each server
    // lock until it is taken back, whichever factory took it.
    ComRef<IClassFactory> factory;
    ASSERT_EQ(S_OK, getClass(CLSID_DOMDocument, IID_IClassFactory, factory.OutVoid()));
    EXPECT_EQ(S_FALSE, canUnload());
    ComRef<IUnknown> unknown;
    ASSERT_EQ(S_OK, factory->QueryInterface(IID_IUnknown, unknown.OutVoid()));
    EXPECT_EQ(S_OK, factory->LockServer(TRUE));
    EXPECT_EQ(S_OK, factory->LockServer(TRUE));
    factory.Reset();
    EXPECT_EQ(S_FALSE, canUnload());
    unknown.Reset();
    EXPECT_EQ(S_FALSE, canUnload());

    ASSERT_EQ(S_OK, getClass(CLSID_DOMDocument, IID_IClassFactory, factory.OutVoid()));
    EXPECT_EQ(S_OK, factory->LockServer(FALSE));
    EXPECT_EQ(S_OK, factory->LockServer(FALSE));
    EXPECT_EQ(S_FALSE, canUnload());
    factory.Reset();
    EXPECT_EQ(S_OK, canUnload());
    FreeLibrary(module);
}

TEST_F(XmlDom, WalksNamesTextsAndChildrenWithoutBlankText)
{
    ComRef<IXMLDOMDocument2> doc = LoadText(kSample);
    EXPECT_EQ(u"#document", Name(doc.Get()));
    ComRef<IXMLDOMElement> root = Root(doc.Get());
    EXPECT_EQ(u"root", Name(root.Get()));

    ComRef<IXMLDOMNodeList> children;
    ASSERT_EQ(S_OK, root->get_childNodes(children.Out()));
    EXPECT_EQ((std::vector<std::u16string>{u"a", u"#comment", u"#cdata-section", u"p:c"}), Names(children.Get()));

    struct Case {
        LONG index;
        const char16_t *text;
    } cases[] = {{0, u"hello big and world"}, {1, u"note"}, {2, u"raw <x>"}, {3, u""}};
    for (const Case &c : cases) {
        ComRef<IXMLDOMNode> node;
        ASSERT_EQ(S_OK, children->get_item(c.index, node.Out()));
        EXPECT_EQ(c.text, Text(node.Get())) << c.index;
    }

    ComRef<IXMLDOMNode> a;
    ASSERT_EQ(S_OK, children->get_item(0, a.Out()));
    ComRef<IXMLDOMNodeList> inA;
    ASSERT_EQ(S_OK, a->get_childNodes(inA.Out()));
    EXPECT_EQ((std::vector<std::u16string>{u"#text", u"b", u"#text", u"who"}), Names(inA.Get()));
    EXPECT_TRUE(a.As<IXMLDOMElement>(IID_IXMLDOMElement));
    ComRef<IXMLDOMNode> comment;
    ASSERT_EQ(S_OK, children->get_item(1, comment.Out()));
    EXPECT_FALSE(comment.As<IXMLDOMElement>(IID_IXMLDOMElement));
}

TEST_F(XmlDom, SelectsWithXPath)
{
    ComRef<IXMLDOMDocument2> doc = LoadText(kSample);
    ComRef<IXMLDOMElement> root = Root(doc.Get());
    ComRef<IXMLDOMNode> a;
    ASSERT_EQ(S_OK, Select(root.Get(), u"a")->get_item(0, a.Out()));

    struct Case {
        IXMLDOMNode *context;
        const char16_t *xpath;
        std::vector<std::u16string> names;
    } cases[] = {
        {root.Get(), u"//b", {u"b"}},
        {root.Get(), u"*", {u"a", u"p:c"}},
        {root.Get(), u"node()", {u"a", u"#comment", u"#cdata-section", u"p:c"}},
        {a.Get(), u"b", {u"b"}},
        {a.Get(), u"..", {u"root"}},
        {doc.Get(), u"root/a/b/text()", {u"#text"}},
        {root.Get(), u"//nothing", {}},
        {root.Get(), u"c", {}},
    };
    for (const Case &c : cases) {
        ComRef<IXMLDOMNodeList> list = Select(c.context, c.xpath);
        ASSERT_TRUE(list) << &c - cases;
        EXPECT_EQ(c.names, Names(list.Get())) << &c - cases;
    }

    testing::internal::CaptureStderr();
    for (const char16_t *bad : {u"count(//a)", u"//[", u"q:c"}) {
        ComRef<IXMLDOMNodeList> list;
        EXPECT_EQ(E_FAIL, root->selectNodes(Bstr(bad), list.Out()));
        EXPECT_FALSE(list);
    }
    EXPECT_EQ("", testing::internal::GetCapturedStderr());

    ComRef<IXMLDOMNodeList> list = Select(root.Get(), u"*");
    for (LONG outside : {2, 3, -1}) {
        IXMLDOMNode *node = reinterpret_cast<IXMLDOMNode *>(1);
        EXPECT_EQ(S_FALSE, list->get_item(outside, &node)) << outside;
        EXPECT_EQ(nullptr, node);
    }
}

TEST_F(XmlDom, NodesAndListsOutliveTheirDocument)
{
    ComRef<IXMLDOMDocument2> doc = LoadText("<r><i>one</i><i>two</i></r>");
    ComRef<IXMLDOMNodeList> items = Select(Root(doc.Get()).Get(), u"i");
    ComRef<IXMLDOMNode> first;
    ASSERT_EQ(S_OK, items->get_item(0, first.Out()));

    // Another file in the same object, then the object gone: the old tree
    // stays with the nodes that point into it.
    device.WriteFile("other.xml", "<other/>");
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(S_OK, Load(doc.Get(), u"\\other.xml", &done));
    EXPECT_EQ(u"other", Name(Root(doc.Get()).Get()));
    doc.Reset();

    EXPECT_EQ(u"one", Text(first.Get()));
    ComRef<IXMLDOMNode> second;
    ASSERT_EQ(S_OK, items->get_item(1, second.Out()));
    items.Reset();
    first.Reset();
    EXPECT_EQ(u"two", Text(second.Get()));
}

TEST_F(XmlDom, FailedLoadsLeaveAnEmptyDocumentQuietly)
{
    device.WriteFile("good.xml", "<r/>");
    device.WriteFile("bad.xml", "<r><b></r>");
    device.WriteFile("empty.xml", "");
    device.WriteFile("garbage.xml", std::string("\0\1\2<r/>", 7));
    struct Case {
        const char16_t *path;
        HRESULT hr;
    } cases[] = {
        {u"\\missing.xml", S_FALSE},
        {u"\\bad.xml", S_FALSE},
        {u"\\empty.xml", S_FALSE},
        {u"\\garbage.xml", S_FALSE},
        {u"", S_FALSE},
        {u"file:///etc/hostname", E_ACCESSDENIED},
        {u"http://example.com/f.xml", E_ACCESSDENIED},
    };
    ComRef<IXMLDOMDocument2> doc = NewDocument();
    testing::internal::CaptureStderr();
    for (const Case &c : cases) {
        std::string label = std::to_string(&c - cases);
        VARIANT_BOOL done = VARIANT_TRUE;
        ASSERT_EQ(S_OK, Load(doc.Get(), u"\\good.xml", &done)) << label;
        EXPECT_EQ(c.hr, Load(doc.Get(), c.path, &done)) << label;
        EXPECT_EQ(VARIANT_FALSE, done) << label;
        IXMLDOMElement *root = reinterpret_cast<IXMLDOMElement *>(1);
        EXPECT_EQ(S_FALSE, doc->get_documentElement(&root)) << label;
        EXPECT_EQ(nullptr, root) << label;
    }
    VARIANT number;
    VariantInit(&number);
    number.vt = VT_I4;
    VARIANT_BOOL done = VARIANT_TRUE;
    EXPECT_EQ(E_INVALIDARG, doc->load(number, &done));
    EXPECT_EQ(VARIANT_FALSE, done);
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

TEST_F(XmlDom, ExternalResourcesAreNeverRead)
{
    // One secret in the device, one beside it on the host, each also as a
    // DTD that would declare the entity the document uses.
    device.WriteFile("secret.txt", "SECRET-IN-DEVICE");
    device.WriteFile("secret.dtd", "<!ENTITY leak \"SECRET-DTD-IN-DEVICE\">");
    std::string outside = device.Root() + "/outside.txt";
    std::string outsideDtd = device.Root() + "/outside.dtd";
    FILE *f = std::fopen(outside.c_str(), "w");
    ASSERT_NE(nullptr, f);
    std::fputs("SECRET-OUTSIDE", f);
    std::fclose(f);
    f = std::fopen(outsideDtd.c_str(), "w");
    ASSERT_NE(nullptr, f);
    std::fputs("<!ENTITY leak \"SECRET-DTD-OUTSIDE\">", f);
    std::fclose(f);
    std::string inDevice = "file://" + device.Host("secret.txt");
    std::string inDeviceDtd = "file://" + device.Host("secret.dtd");
    std::string outsideUrl = "file://" + outside;
    std::string outsideDtdUrl = "file://" + outsideDtd;

    const std::string documents[] = {
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + inDevice + "\">]><r>a&x;b</r>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + outsideUrl + "\">]><r>a&x;b</r>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + outside + "\">]><r>a&x;b</r>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + inDeviceDtd + "\"> %p;]><r>a&leak;b</r>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + outsideDtdUrl + "\"> %p;]><r>a&leak;b</r>",
        "<!DOCTYPE r SYSTEM \"" + outsideDtdUrl + "\"><r>a&leak;b</r>",
        "<r xmlns:xi=\"http://www.w3.org/2001/XInclude\">a<xi:include href=\"" + outsideUrl +
            "\" parse=\"text\"/>b</r>",
    };
    testing::internal::CaptureStderr();
    for (const std::string &xml : documents) {
        device.WriteFile("doc.xml", xml);
        ComRef<IXMLDOMDocument2> doc = NewDocument();
        // With the safety options off, as the folder file is loaded.
        ComRef<IObjectSafety> safety = doc.As<IObjectSafety>(IID_IObjectSafety);
        ASSERT_TRUE(safety);
        ASSERT_EQ(S_OK, safety->SetInterfaceSafetyOptions(IID_IXMLDOMDocument,
                                                          INTERFACESAFE_FOR_UNTRUSTED_CALLER |
                                                              INTERFACESAFE_FOR_UNTRUSTED_DATA,
                                                          0));
        VARIANT_BOOL done = VARIANT_FALSE;
        HRESULT hr = Load(doc.Get(), u"\\doc.xml", &done);
        ASSERT_TRUE(hr == S_OK || hr == S_FALSE) << xml;
        if (hr == S_FALSE)
            continue;
        std::u16string text = Text(doc.Get());
        EXPECT_EQ(u"ab", text) << xml;
        EXPECT_EQ(std::u16string::npos, text.find(u"SECRET")) << xml;
    }
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

TEST_F(XmlDom, SafetyOptionsAreRecorded)
{
    ComRef<IXMLDOMDocument2> doc = NewDocument();
    ComRef<IObjectSafety> safety = doc.As<IObjectSafety>(IID_IObjectSafety);
    ASSERT_TRUE(safety);
    const DWORD both = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
    DWORD supported = 0;
    DWORD enabled = 0;
    ASSERT_EQ(S_OK, safety->GetInterfaceSafetyOptions(IID_IXMLDOMDocument, &supported, &enabled));
    EXPECT_EQ(both, supported);
    EXPECT_EQ(both, enabled);

    EXPECT_EQ(S_OK, safety->SetInterfaceSafetyOptions(IID_IXMLDOMDocument, INTERFACESAFE_FOR_UNTRUSTED_DATA, 0));
    ASSERT_EQ(S_OK, safety->GetInterfaceSafetyOptions(IID_IXMLDOMDocument2, &supported, &enabled));
    EXPECT_EQ(INTERFACESAFE_FOR_UNTRUSTED_CALLER, enabled);

    EXPECT_EQ(E_FAIL, safety->SetInterfaceSafetyOptions(IID_IXMLDOMDocument, 0x4, 0));
    EXPECT_EQ(E_NOINTERFACE, safety->SetInterfaceSafetyOptions(IID_IStream, both, 0));
    EXPECT_EQ(E_NOINTERFACE, safety->GetInterfaceSafetyOptions(IID_IStream, &supported, &enabled));
}

}  // namespace
